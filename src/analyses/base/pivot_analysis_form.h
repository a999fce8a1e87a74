#pragma once

#include "analyses/base/analysis_form.h"
#include "ui/pivot_grid.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QMenuBar;
class QPushButton;
class QTabWidget;

namespace ui {
class ChartView;
class DataGrid;
class DateEdit;
class RowSetSource;
} // namespace ui

namespace analyses {

// A field of a pivot analysis and the area it starts in (Hidden: in the field list).
struct PivotFieldDecl {
    QString column{};
    QString caption{};
    QString format{};
    ui::PivotArea area = ui::PivotArea::Hidden;
};

// The declaration of a pivot analysis, written with designated initializers in this order.
struct PivotSpec {
    QString className{};
    QString caption{};
    QString componentName{}; // empty: className without its "T"
    db::Conn conn = db::Conn::pgConn;
    QString sql{};
    // The period goes to the query as these parameters, and into data_list unless told otherwise.
    QString startParam{};
    QString endParam{};
    bool writeDataList = true;
    PeriodDefault period = PeriodDefault::None;
    bool monthBox = false;   // one "Luna" box: the period is its whole month
    QList<PivotFieldDecl> fields{};
    QString exportBase{};    // file name of the exports, without extension
    QString countText{};     // empty: no count shown
    bool levels = false;     // summary, chart and drill-down under the pivot
    QList<std::pair<QString, QString>> summaryFormats{}; // column, display format of the summary
    bool menus = true;       // the export and totals menus
    bool totalsMenu = true;
    bool designButton = true;
    bool printButton = true;
    QString printCaption = QStringLiteral("Print");
    QString designCaption = QStringLiteral("DesignReport");
    QString searchCaption = QStringLiteral("Cauta");
    QString styleSheet{};
    QString exportMessage = QStringLiteral("S-a creat fisierul  de export  ");
    bool keepResultOnHide = false;
};

inline constexpr const char *chartTitle = "Evolutie Vanzari";

// An analysis shown as a pivot: the period, a search that writes data_list and reads the form's
// query into the pivot, exports to fixed files, the totals' placement, print and, for some forms,
// a summary, a chart and a drill-down of the focused cell.
class PivotAnalysisForm : public QWidget {
    Q_OBJECT
public:
    enum class Export { Xlsx, Text, Html, Xml };

    explicit PivotAnalysisForm(const PivotSpec &spec, QWidget *parent = nullptr);
    ~PivotAnalysisForm() override;

    const PivotSpec &spec() const { return m_spec; }
    ui::PivotGrid *pivot() const { return m_pivot; }
    ui::DateEdit *dataIncep() const { return m_start; }
    ui::DateEdit *dataSf() const { return m_end; }
    QPushButton *btnCauta() const { return m_search; }
    QLabel *countLabel() const { return m_count; }
    QMenuBar *menu() const { return m_menu; }
    QTabWidget *levels() const { return m_levels; }
    ui::DataGrid *summaryTable() const { return m_summary; }
    ui::ChartView *chartView() const { return m_chart; }
    ui::DataGrid *drillDownTable() const { return m_drillDown; }
    const db::RowSet &rows() const { return m_rows; }
    // What the summary and the drill-down levels show.
    const db::RowSet &summaryRows() const { return m_summaryRows; }
    const db::RowSet &drillDownRows() const { return m_drillDownRows; }
    // The title a print gives its report: the form's name.
    QString printTitle() const { return m_spec.componentName; }

    // The search as the trigger runs it (errors are shown, not raised).
    void Cauta();
    // Writes the expanded pivot to the export folder and says where; gives the file's path.
    QString exportPivot(Export format);
    // Where an export of a format goes.
    QString exportPath(Export format) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    virtual db::Params queryParams() const;
    virtual void afterSearch() {}
    virtual void afterShow() {}
    virtual void afterClose() {}
    // The search proper (data_list, query, pivot); raises on failure.
    virtual void runSearch();
    void loadRows(const db::RowSet &rows);
    // The row of the period, the buttons and the count, for a form's own boxes.
    QHBoxLayout *topRow() const { return m_top; }

private:
    std::pair<QDate, QDate> period() const;
    void addMenus();
    void addLevels();
    void updateLevels();
    void print();
    void designReport();

    PivotSpec m_spec;
    QHBoxLayout *m_top = nullptr;
    ui::DateEdit *m_start = nullptr;
    ui::DateEdit *m_end = nullptr;
    QPushButton *m_search = nullptr;
    QLabel *m_count = nullptr;
    QMenuBar *m_menu = nullptr;
    ui::PivotGrid *m_pivot = nullptr;
    ui::RowSetSource *m_source = nullptr;
    QTabWidget *m_levels = nullptr;
    ui::DataGrid *m_summary = nullptr;
    ui::ChartView *m_chart = nullptr;
    ui::DataGrid *m_drillDown = nullptr;
    db::RowSet m_rows;
    db::RowSet m_summaryRows;
    db::RowSet m_drillDownRows;
    bool m_searching = false;
};

} // namespace analyses
