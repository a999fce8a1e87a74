#pragma once

#include <QAbstractItemModel>
#include <QFont>
#include <optional>
#include <vector>

namespace ui {

// One line of the grid as shown (or as it would be shown with every group expanded).
struct GridLine {
    // Detail lines: a detail level's header, data and summary lines (see DataGrid::setDetailLevels).
    enum Kind { Group, Data, GroupFooter, DetailHeader, DetailData, DetailSummary } kind = Data;
    int index = 0; // Group/GroupFooter: index into groups(); Data: position in the engine's rows(); detail: its node
    int level = 0; // nesting depth (0 at the top)
};

class DataGrid;

// The model behind the grid's tree: group rows, data rows and group footers.
class GridDisplayModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit GridDisplayModel(DataGrid *grid);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The roles a cell is drawn from, its line looked up once.
    void multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    GridLine line(const QModelIndex &index) const;
    QModelIndex indexOfGroup(int group, int column = 0) const;
    QModelIndex indexOfPosition(int position, int column = 0) const;
    QModelIndex indexOfDetail(int node, int column = 0) const;

    void resetAll();
    void refreshRow(int position);

private:
    QVariant data(const QModelIndex &index, const GridLine &l, int role) const;
    // The font of data rows, even or odd: made once for the grid's font and style sheet.
    const QFont &rowFont(bool even) const;
    int leafGroupOf(int position) const;
    int groupChildCount(int group) const;
    DataGrid *m_grid;
    std::vector<int> m_leafGroups; // leaf groups in order (for data rows' parents)
    struct RowFonts {
        QFont base;
        const void *sheet = nullptr;
        QFont even, odd;
    };
    mutable std::optional<RowFonts> m_rowFonts;
};

} // namespace ui
