#pragma once

#include "ui/grid_export.h"
#include "ui/grid_style.h"
#include "ui/pivot_engine.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QVariant>

class QListWidget;
class QPagedPaintDevice;
class QPainter;

namespace ui {

// The pivot as a table of texts: the column headers above, the row headers on the left, the cells.
struct PivotSheet {
    enum Role { Corner, FieldCaption, Header, TotalHeader, Cell, TotalCell };
    struct Item {
        QString text;
        QVariant value;  // cells: the sum
        db::ColType type = db::ColType::Text;
        QString format;  // cells: the data field's display format
        Role role = Corner;
    };
    int headerRows = 0;    // rows of column headers
    int headerColumns = 0; // columns of row headers
    std::vector<std::vector<Item>> rows;
    std::vector<int> widths; // by column, pixels at the screen's resolution
};

// A page of a printed pivot: the lines [firstRow, lastRow) and columns [firstColumn, lastColumn) of
// the body, printed under the column headers and beside the row headers.
struct PivotPage {
    int firstRow = 0, lastRow = 0;
    int firstColumn = 0, lastColumn = 0;
};

// A pivot table on screen: field headers in a filter band, a data band, a column band and a row band,
// dragged between them (or off the grid, to the field list) to move a field; a value filter behind
// the button of each header; groups opened and closed on their header; only the cells in sight painted.
class PivotGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PivotGrid(QWidget *parent = nullptr);

    PivotEngine &engine() { return m_engine; }
    const PivotEngine &engine() const { return m_engine; }
    void setSource(const GridSource *source);
    // Groups and sums again after the source or the fields changed.
    void refresh();

    void setStyleSheetName(const QString &name);
    QString styleSheetName() const { return m_styleName; }

    // Where each field header stands (empty for a hidden one), and the bands, in viewport coordinates.
    QRect fieldHeaderRect(int field) const;
    QRect filterButtonRect(int field) const;
    QRect areaRect(PivotArea area) const;
    // The rectangle of a body cell (line indices of the shown lines; data: position in the data area).
    QRect cellRect(int rowLine, int columnLine, int data) const;

    // Moves a field as a drop at a point of the viewport does: into the band under it, before the
    // headers right of it; off every band: out of the pivot, into the field list.
    void dropField(int field, const QPoint &at);

    // The focused cell: a row group and a column group (node 0, the root, for a total). A click on a
    // cell focuses it; regrouping focuses the grand total.
    int focusedRowNode() const { return m_focusRow; }
    int focusedColumnNode() const { return m_focusColumn; }
    void setFocusedCell(int rowNode, int columnNode);

    // The value filter of a field (modal when shown; the caller may also work it directly).
    class ValueFilter *valueFilter(int field);
    class FieldList *fieldList();

    // The pivot with every group open, for export and print.
    PivotSheet sheet() const;

    // Exports of the expanded pivot by the grid exports' staged files (a failure leaves no file).
    void exportXlsx(const QString &path) const;
    void exportText(const QString &path) const;
    void exportHtml(const QString &path) const;
    void exportXml(const QString &path) const;

    // The pages of the expanded pivot on a page of the given size in pixels of a device of the given
    // resolution: across the columns, then down the lines; headers repeated on every page.
    std::vector<PivotPage> planPages(const QSizeF &page, int dpi, const QString &title) const;
    void paintPage(QPainter &painter, const PivotSheet &sheet, const PivotPage &page, const QRectF &area, int dpi,
                   const QString &title) const;
    // Prints every page; gives the number of pages.
    int print(QPagedPaintDevice *device, const QString &title) const;

signals:
    void layoutChanged();
    void focusedCellChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int rowHeight() const;
    int bandHeight() const;
    int levelWidth() const { return 130; }
    int cellWidth() const { return 100; }
    int rowHeaderWidth() const;
    int columnHeaderRows() const;
    int bodyTop() const;
    int dataCount() const;
    void relayout();
    void updateScrollBars();
    QString axisHeaderText(PivotEngine::Axis axis, const std::vector<PivotLine> &lines, size_t i, int level) const;
    int fieldAt(const QPoint &p) const;
    const GridStyleSheet &style() const;

    PivotEngine m_engine;
    QString m_styleName;
    std::vector<PivotLine> m_rowLines, m_columnLines;
    int m_pressField = -1;
    QPoint m_pressAt;
    bool m_dragging = false;
    int m_focusRow = 0, m_focusColumn = 0;
    class ValueFilter *m_filter = nullptr;
    class FieldList *m_fieldList = nullptr;
};

// The values of one field with a check each: the unchecked ones are hidden by the pivot.
class ValueFilter : public QDialog {
    Q_OBJECT
public:
    ValueFilter(PivotGrid *grid, int field);
    QListWidget *list() const { return m_list; }
    // Checks or unchecks every value.
    void setAll(bool checked);
    // Applies the checks to the pivot.
    void apply();

private:
    PivotGrid *m_grid;
    int m_field;
    QListWidget *m_list;
    QVariantList m_values;
};

// The fields out of the pivot; a chosen one is put in an area.
class FieldList : public QDialog {
    Q_OBJECT
public:
    explicit FieldList(PivotGrid *grid);
    QListWidget *list() const { return m_list; }
    void reload();
    // Puts the field of the current item in an area.
    void addTo(PivotArea area);

private:
    PivotGrid *m_grid;
    QListWidget *m_list;
};

} // namespace ui
