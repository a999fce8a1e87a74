#pragma once

#include <QStringList>
#include <QTableView>
#include <vector>

namespace ui {

// The cells of a loaded sheet as text: the column headers and the data rows (a null text is an
// empty cell).
struct SheetTable {
    QStringList headers;
    std::vector<QStringList> rows;
};

// A loaded sheet shown read-only: one grid column per header, the rows numbered from 1.
class SheetView : public QTableView {
    Q_OBJECT
public:
    explicit SheetView(QWidget *parent = nullptr);

    void setSheet(SheetTable table);
    const SheetTable &sheet() const;
    // Makes the data row `row` (1 = the first) the current one and scrolls to it.
    void moveToRow(qint64 row);
    // The current data row (1 = the first), 0 when none.
    qint64 currentRow() const;

private:
    class Model;
    Model *m_model;
};

} // namespace ui
