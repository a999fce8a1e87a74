#pragma once

// The detail levels of a DataGrid, shared by the grid's own source files only: each level's rows
// grouped into blocks by their keys, the block of every row of the level above, and the lines of
// the blocks the tree has asked for so far.

#include "ui/data_grid.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <vector>

namespace ui {

struct GridDetails {
    struct Level {
        DetailLevel spec;
        std::unique_ptr<RowSetSource> source;
        GridEngine engine;          // the level's rows grouped by their keys: each leaf group is one block
        QList<int> shown;           // the level's declared columns shown, in order
        QList<int> sourceColumns;   // per declared column: its column in rows, -1 when absent
        std::vector<int> blockOf;   // per row of the level above: its block (a group of engine), -1 none
        bool sums = false;          // some column sums: each block ends in a summary line
        mutable QHash<quint64, QVariant> summaries; // by block and column
    };
    // One line of a block: its header (row = block), a row (row = the level's row) or its summary.
    struct Node {
        GridLine::Kind kind = GridLine::DetailData;
        int level = 0;
        int row = 0;
        int parent = -1;      // the node of the row above, -1: a row of the grid
        int anchor = -1;      // the grid's source row the block hangs under (through every level)
        int place = 0;        // its row under its parent in the tree
        mutable int first = -1; // its own block's first node once built
    };

    std::vector<std::unique_ptr<Level>> levels;
    mutable std::vector<Node> nodes;
    mutable QHash<int, int> anchorFirst; // grid source row -> first node of its block
    QSet<int> expanded;                  // grid source rows whose block is open

    // Links a level to the rows of the level above (the grid's source for level 0).
    void link(const DataGrid &grid, int level);
    // The lines of the block under a row of level `level - 1` (a grid source row for level 0).
    int lineCount(int level, int parentRow) const;
    // The first node of that block, built on first use.
    int firstNode(int level, int parentRow, int parentNode, int anchor) const;
    // The children of a tree item: a grid data line (node -1, source row) or a detail node.
    int childCount(int node, int sourceRow) const;
    int firstChild(int node, int sourceRow) const;
    void clearNodes()
    {
        nodes.clear();
        anchorFirst.clear();
    }
};

} // namespace ui
