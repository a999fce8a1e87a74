#pragma once

#include "ui/grid_display_model.h"
#include "ui/grid_engine.h"
#include "ui/grid_style.h"
#include "ui/translation_hook.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QItemSelection;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QTimer;
class QToolButton;
class QTreeView;

namespace ui {

// A column of a grid: which source column it shows, how, and what it sums.
struct ColumnSpec {
    ColumnSpec() = default;
    ColumnSpec(const QString &f, const QString &c = {}) : field(f), caption(c) {}

    QString field;
    QString caption;           // empty: the field name
    bool visible = true;
    // Hidden by the operator's role: never shown, offered or exported, whatever a layout says.
    bool roleHidden = false;
    // 0: as wide as the caption and the values of the first page, up to autoWidthLimit.
    int width = 0;
    QString displayFormat;     // "#,##0.00", "dd.mm.yyyy", ...
    SummaryKind footer = SummaryKind::None;
    QString footerFormat;
    SummaryKind groupFooter = SummaryKind::None;
    QString groupFooterFormat;
    bool editable = false;
    // The values an editable cell offers in a drop-down list; empty: typed freely.
    QStringList choices;
    // The columns of the ratio summary (SummaryKind::Ratio): the sum of ratioNumerator over the sum
    // of ratioDenominator, times ratioFactor (100 for a percentage).
    QString ratioNumerator;
    QString ratioDenominator;
    int ratioFactor = 1;
};

// A detail level: rows shown in blocks under the rows of the level above (the grid's own rows for
// the first level), each block with its own header line and, when any column sums, a summary line.
// A row of the level above owns the rows whose detailKeys equal its masterKeys (pairwise; a null
// key links nothing). Linking is done in memory once per level, by hashing the keys.
struct DetailLevel {
    db::RowSet rows;
    QList<ColumnSpec> columns;   // empty: one per column of rows; footer/footerFormat give the block's sums
    QStringList masterKeys;      // columns of the level above
    QStringList detailKeys;      // columns of this level; empty: the same names as masterKeys
};

struct GridDetails;

// How a grid goes on paper. Widths are in screen pixels (96 to the inch). The grid keeps the chosen
// orientation while it fits its width at no less than the smallest font; a wider grid turns to
// landscape, and one that would still need a smaller font is printed at the smallest font over
// several pages across, each headed by the fixed columns (unless they take more than half a page).
struct PrintPagePlan {
    bool landscape = false;
    double scale = 1.0;              // printed size over screen size, for widths and the font
    QList<QList<int>> pagesAcross;   // per page across, the indices of the columns printed on it
};
PrintPagePlan planPrintPages(const QList<int> &widths, int fixedCount, double portraitWidth, double landscapeWidth,
                             bool landscapeChosen, double fontPoints, double minFontPoints);

// The one grid widget of the system: a source's rows with sorting, a filter row and a filter panel,
// grouping with group rows and group footers, footer summaries, a column chooser, incremental
// search, in-place editing, popup menus, printing, named style sheets, and a layout that saves to
// and restores from one text.
class DataGrid : public QWidget, public TranslatableColumns {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // The rows: either a query result (the grid keeps it) or a source owned elsewhere.
    void setRows(const db::RowSet &rows);
    void setSource(GridSource *source);
    GridSource *source() const { return m_source; }
    const GridEngine &engine() const { return m_engine; }

    // Columns: set explicitly, or one per source column when none is set.
    void setColumns(const QList<ColumnSpec> &columns);
    const QList<ColumnSpec> &columns() const { return m_columns; }
    int columnIndex(const QString &field) const; // index into columns(), -1 when absent
    ColumnSpec &column(const QString &field);
    QString captionOf(const QString &field) const;
    // Hides a column from an operator whose role may not see it (or gives it back); such a column
    // is left out of the column chooser, of a restored layout and of every export.
    void setColumnHiddenByRole(const QString &field, bool hidden);
    // The widest a column gets by itself (width 0); a wider one is the operator's doing.
    static constexpr int autoWidthLimit = 300;
    // Columns in the order shown, visible ones only.
    QList<int> visibleColumnOrder() const;
    // The source column a grid column shows, -1 when the source has none of that name.
    int sourceColumn(int column) const;

    void setStyleSheetName(const QString &name);
    QString styleSheetName() const { return m_styleName; }
    const GridStyleSheet &styleSheet() const;

    // Sorting, filtering, grouping (each rebuilds the view).
    void setSort(const QList<SortKey> &sort);
    void setFilter(const QList<FilterCondition> &filter);
    void setFilterActive(bool active);
    void setGroupBy(const QStringList &fields);
    void groupBy(const QString &field);      // adds a grouping level
    void ungroup(const QString &field);
    void setFooterVisible(bool visible);
    bool footerVisible() const { return m_footerVisible; }
    void setGroupFootersVisible(bool visible); // group footers "always visible"
    bool groupFootersVisible() const { return m_groupFootersVisible; }
    void setGroupByBoxVisible(bool visible);
    void setFilterRowVisible(bool visible);
    // Puts the focus into the filter row's box of the n-th shown column (a shown filter row only).
    void focusFilterRow(int shownColumn = 0);
    void setFixedColumnCount(int count);     // the first columns stay at the left edge
    int fixedColumnCount() const { return m_fixedColumns; }

    void expandAll();
    void collapseAll();
    // The pause after the last key typed in the filter row before the grid filters, in ms.
    static constexpr int filterTypingPause = 200;
    // Sizes every column to its caption and the texts of at most the first maxRows rows shown.
    void bestFitColumns(int maxRows = 25);
    bool isGroupExpanded(int group) const;

    // The lines as shown now, or with every group expanded.
    std::vector<GridLine> lines(bool expandAll) const;
    // A data line's cell as shown.
    QString cellText(int position, int column) const;
    QVariant cellValue(int position, int column) const;
    // A group row's text: "<caption> : <value>".
    QString groupText(int group) const;
    // A footer's or group footer's summary of a column as shown (empty when none).
    QString footerText(int column) const;
    QString groupFooterText(int group, int column) const;
    QVariant footerValue(int column) const;
    QVariant groupFooterValue(int group, int column) const;

    // The current data row (source row), -1 when none; moving it selects the row.
    int currentSourceRow() const;
    void setCurrentSourceRow(int row);
    int visibleRowCount() const { return int(m_engine.rows().size()); }
    // The source rows the grid shows through its filters, in the order shown, as if every group
    // were open.
    QList<int> shownSourceRows() const;

    // Several rows chosen at once (Ctrl and Shift with the mouse or the keys); off: the current row
    // is the only one chosen. Rows a filter hides are no longer chosen.
    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }
    // The chosen rows (source rows) in the order the operator chose them; without multiple choice,
    // the current row.
    QList<int> selectedSourceRows() const;
    // Chooses a row besides the chosen ones (as Ctrl and a click do), or as the only one.
    void selectSourceRow(int row, bool add);
    void clearSelection();

    // Layout: column order, widths, visibility, grouping, sorting, filter, summaries.
    QByteArray saveLayout() const;
    // Restores a layout; columns missing from it keep their place, unknown ones are left out.
    // Raises on a text that is not a layout of this grid.
    void restoreLayout(const QByteArray &layout);

    // Printing the grid as shown (groups as expanded on screen unless expandAll), laid out on the
    // printer's pages as planPrintPages() says; the printer's orientation is set accordingly.
    void print(QPrinter *printer, bool expandAll = false) const;
    PrintPagePlan printPlan(QPrinter *printer) const;
    // The smallest font a grid is printed with, in points.
    static constexpr double minPrintFontPoints = 7.0;
    // The title printed above the grid on every page; empty: the caption of the grid's window.
    void setPrintTitle(const QString &title) { m_printTitle = title; }
    QString printTitle() const;
    // Repaints footers and group footers after their summaries were changed through column().
    void refreshSummaries();
    // Works out the footer's summaries over every row now (on several threads where it can), so
    // that the footer's next paint only shows them. Pending work of a search calls it while its
    // busy bar still runs.
    void computeFooterSummaries();
    void printPreview();

    // A text shown under each data row across the grid (the preview), from a column; empty: none.
    void setPreviewField(const QString &field);
    const QString &previewField() const { return m_previewField; }
    // The text typed into the grid's incremental search, empty when none is going on.
    QString incrementalSearchText() const;

    // Popup menu of data rows: forms add their own actions to it.
    QMenu *rowMenu() const { return m_rowMenu; }
    // A button "..." in the cells of a column; the handler gets the source row.
    void setCellButton(const QString &field, std::function<void(int sourceRow)> handler);
    // A column's "..." buttons shown disabled: drawn greyed, a click does nothing.
    void setCellButtonEnabled(const QString &field, bool enabled);
    bool cellButtonEnabled(const QString &field) const { return !m_disabledCellButtons.contains(field); }

    QTreeView *view() const;
    GridDisplayModel *model() const { return m_model; }

    // Detail levels: levels[0] under the grid's rows, levels[i] under the rows of levels[i - 1].
    // A row with detail rows shows an expander; its block follows it through sorting, filtering
    // and grouping. An empty list takes the levels away.
    void setDetailLevels(const QList<DetailLevel> &levels);
    // The same for rows given next (setRows or the source's reset): the first level is linked to
    // them then, in the one rebuild they cause, not to the rows shown now.
    void setDetailLevelsForNextRows(const QList<DetailLevel> &levels);
    // New rows for one level (0-based), as after a new search; the levels below relink to them.
    void setDetailRows(int level, const db::RowSet &rows);
    int detailLevelCount() const;
    const DetailLevel &detailLevel(int level) const;
    // The rows of a level under one row of the level above (a source row of the grid for level 0),
    // in the level's own order; empty when none link to it.
    std::vector<int> detailRowsOf(int level, int parentRow) const;
    // Shows or hides the block under a source row of the grid.
    void setDetailsExpanded(int sourceRow, bool expanded);
    bool detailsExpanded(int sourceRow) const;
    // Detail lines of lines(): the level's shown columns (indices into its columns), a cell's
    // text and value by its place among them, and the level's source type of that column.
    QList<int> detailColumnOrder(int level) const;
    QString detailText(const GridLine &line, int place) const;
    QVariant detailValue(const GridLine &line, int place) const;
    db::ColType detailColumnType(int level, int place) const;
    int detailColumnScale(int level, int place) const;
    // The level (0-based) of a detail line.
    int detailLevelOf(const GridLine &line) const;

    // TranslatableColumns
    int captionCount() const override { return int(m_columns.size()); }
    QString caption(int column) const override;
    void setCaption(int column, const QString &caption) override;

signals:
    void currentRowChanged(int sourceRow);
    void rowDoubleClicked(int sourceRow);
    void layoutChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class GridDisplayModel;
    friend class GridDelegate;
    friend class GridFooter;
    friend struct GridDetails;
    void rebuild();
    void appendDetailLines(std::vector<GridLine> &out, int position, int level, bool expandAll) const;
    void sourceReset();
    void mapSourceColumns();
    QVariant cachedSummary(int group, int column, SummaryKind kind) const;
    QVariant summary(int group, int column, SummaryKind kind) const; // worked out, not kept
    QString previewText(int position) const;
    void syncFrozen();
    void updateFrozenGeometry();
    void applyColumnsToView();
    void updateFilterRow();
    void updateFilterPanel();
    void updateGroupByBox();
    void showHeaderMenu(const QPoint &pos);
    void showFooterMenu(const QPoint &pos);
    void showRowMenu(const QPoint &pos);
    // The summaries the operator may choose for a column's footer (groupFooter: its group footers).
    void fillSummaryMenu(QMenu *menu, int column, bool groupFooter);
    void sectionClicked(int logical);
    void endHeaderDragInPlace();
    void filterRowEdited(int column, const QString &text);
    void makeFilterEdits();
    void applyTypedFilter();
    // Columns without a width of their own: fitted to the caption and the first page's values
    // when rows come (an empty result keeps the last fit), the tree's indentation added where the
    // first shown column draws it.
    void fitAutoColumns();
    void applyAutoWidths();
    int contentWidth(int column, int rows) const;

    GridSource *m_source = nullptr;
    std::unique_ptr<RowSetSource> m_ownSource;
    GridEngine m_engine;
    QList<ColumnSpec> m_columns;
    QList<int> m_sourceColumns; // source column of each grid column
    mutable QHash<quint64, QVariant> m_summaryCache; // by group, column and kind
    bool m_columnsExplicit = false;
    QString m_styleName = QStringLiteral("StandardKUV");
    const GridStyleSheet *m_styleSheet = nullptr; // the sheet of m_styleName, looked up once
    bool m_footerVisible = true;
    bool m_groupFootersVisible = false;
    int m_fixedColumns = 0;
    QHash<QString, std::function<void(int)>> m_cellButtons;
    QSet<QString> m_disabledCellButtons;

    GridDisplayModel *m_model = nullptr;
    class GridTreeView *m_view = nullptr;
    QTreeView *m_frozen = nullptr; // the fixed columns
    class GridFooter *m_footer = nullptr;
    QWidget *m_groupByBox = nullptr;
    QWidget *m_filterRow = nullptr;
    // multiple choice: the chosen source rows in the order chosen
    bool m_multiSelect = false;
    QList<int> m_selectionOrder;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void reapplySelection();
    QList<QLineEdit *> m_filterEdits;
    QTimer *m_filterTimer = nullptr; // the filter row takes what is typed after a short pause
    int m_filterPending = -1;              // the box typed into, while the pause runs
    int m_filterTyped = -1;                // the box whose typed text is being applied
    QList<int> m_fitWidths;                // per column, the fitted width without indentation
    bool m_autoFitting = false;
    QWidget *m_filterPanel = nullptr;
    QCheckBox *m_filterPanelCheck = nullptr;
    QLabel *m_filterPanelText = nullptr;
    QMenu *m_rowMenu = nullptr;
    bool m_rebuilding = false;
    int m_headerPressed = -1;   // the header section a mouse press picked up
    QPoint m_headerPressAt;
    bool m_finishingHeaderDrag = false;
    QString m_printTitle;
    QString m_previewField;
    std::unique_ptr<GridDetails> m_details;
};

} // namespace ui
