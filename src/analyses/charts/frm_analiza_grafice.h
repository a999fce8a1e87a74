#pragma once

#include "analyses/charts/chart_queries.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace ui {
class ChartView;
class DateEdit;
class RadioGroup;
} // namespace ui

namespace analyses::charts {

// The charts analysis: one of six predefined analyses of the company database drawn as a chart
// (top groups with the rest as "ALTELE", or sales by month or day), printed or saved as a bitmap.
// The chosen analysis, its conditions and the time-series mode stay between runs and shows.
class TfrmAnaliza_Grafice : public QWidget {
    Q_OBJECT
public:
    TfrmAnaliza_Grafice();

    QComboBox *cbRaport() const { return m_raport; }
    ui::DateEdit *dtpDataIncep() const { return m_start; }
    ui::DateEdit *dtpDataSf() const { return m_end; }
    QGroupBox *gbPerioada() const { return m_period; }
    QComboBox *cbGrupare() const { return m_grouping; }
    QComboBox *cbValoare() const { return m_value; }
    QGroupBox *gbRelevanta() const { return m_relevanta; }
    QLineEdit *edTopN() const { return m_topN; }
    QScrollBar *sbTopN() const { return m_topBar; }
    QCheckBox *cbAltele() const { return m_altele; }
    QGroupBox *gbFiltru() const { return m_filter; }
    QComboBox *cbFiltruColoana() const { return m_filterColumn; }
    QLineEdit *edFiltru() const { return m_filterText; }
    QPushButton *btnFiltru() const { return m_filterPick; }
    QComboBox *cbCaseSensitive() const { return m_case; }
    ui::RadioGroup *DaNuHolding() const { return m_holding; }
    ui::RadioGroup *DaNuCustodii() const { return m_custody; }
    QComboBox *cbTip() const { return m_kind; }
    QCheckBox *cb3D() const { return m_3d; }
    QCheckBox *cbLegenda() const { return m_legend; }
    QCheckBox *cbLandscape() const { return m_landscape; }
    ui::RadioGroup *Afisare() const { return m_marks; }
    QPushButton *btnRuleaza() const { return m_run; }
    QPushButton *btnListare() const { return m_print; }
    QPushButton *btnExport() const { return m_export; }
    ui::ChartView *DbChGrafic() const { return m_chart; }

    // The query of the last run (empty before the first).
    const ChartQuery &lastQuery() const { return m_lastQuery; }

    void SeteazaRaport(const QString &name);
    void SeteazaOptiuni();
    ChartQuery CreeazaSQL() const;
    void RuleazaClick();
    void ListareClick();
    void ExportClick();
    void FiltruClick();

    // The save dialog of "Export": the chosen file, empty when cancelled. Tests install a
    // stand-in; an empty function restores the file dialog. Returns the previous one.
    using SaveDialog = std::function<QString(QWidget *parent, const QString &filter, const QString &proposed)>;
    static SaveDialog setSaveDialog(SaveDialog dialog);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetGraficData();
    void SetGraficStyle();
    void applyKind();
    void updateFilterPicker();
    int topN() const;

    QComboBox *m_raport = nullptr;
    QGroupBox *m_period = nullptr;
    ui::DateEdit *m_start = nullptr;
    ui::DateEdit *m_end = nullptr;
    QComboBox *m_grouping = nullptr;
    QComboBox *m_value = nullptr;
    QGroupBox *m_relevanta = nullptr;
    QLineEdit *m_topN = nullptr;
    QScrollBar *m_topBar = nullptr;
    QCheckBox *m_altele = nullptr;
    QGroupBox *m_filter = nullptr;
    QComboBox *m_filterColumn = nullptr;
    QLineEdit *m_filterText = nullptr;
    QPushButton *m_filterPick = nullptr;
    QComboBox *m_case = nullptr;
    ui::RadioGroup *m_holding = nullptr;
    ui::RadioGroup *m_custody = nullptr;
    QComboBox *m_kind = nullptr;
    QCheckBox *m_3d = nullptr;
    QCheckBox *m_legend = nullptr;
    QCheckBox *m_landscape = nullptr;
    ui::RadioGroup *m_marks = nullptr;
    QPushButton *m_run = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_export = nullptr;
    ui::ChartView *m_chart = nullptr;

    // Kept between runs and shows; choosing an analysis again resets them.
    int m_analysis = -1;
    Holding m_holdingCondition = Holding::All;
    Custody m_custodyCondition = Custody::All;
    bool m_caseInsensitive = false;
    ChartQuery m_lastQuery;
    QStringList m_labels;
    std::vector<std::optional<double>> m_values;
};

void registerChartForms();

} // namespace analyses::charts
