/*
 * Builds a pivot window from a declaration and runs its life cycle: show, search, browse, export,
 * print, close. A search takes the period from the date boxes, queries the database and hands the
 * result to loadRows, which feeds the grid source, the count and the optional levels. Those levels
 * are recomputed from the pivot engine whenever the focused cell or the layout changes. m_rows is
 * the shared state: drill-down row numbers index into it, so it has to match what the grid source
 * holds. Subclasses join in through the virtual hooks around search, show and close.
 */
#include "analyses/base/pivot_analysis_form.h"

#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "ui/chart_view.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"
#include "ui/grid_source.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace analyses {

namespace {

PivotSpec completed(PivotSpec spec)
{
    // "TStocuri" gives "Stocuri"; a name set in the declaration is kept, and a class name without
    // a leading T leaves it empty.
    if (spec.componentName.isEmpty() && spec.className.startsWith(QLatin1Char('T')))
        spec.componentName = spec.className.mid(1);
    return spec;
}

// The rows of a result with the given numbers, in that order.
db::RowSet subset(const db::RowSet &rows, const std::vector<int> &which)
{
    // Columns are copied before any row, so an empty list of numbers still gives a result with the
    // full column layout and no rows.
    db::RowSet::Builder b;
    for (int c = 0; c < rows.columnCount(); ++c)
        b.addColumn(rows.columnName(c), rows.columnType(c), rows.columnScale(c));
    b.reserve(which.size());
    for (int r : which) {
        // Nulls are carried over through setNull, so a null stays distinct from an empty or zero
        // value in the copy.
        for (int c = 0; c < rows.columnCount(); ++c) {
            if (rows.isNull(r, c))
                b.setNull(c);
            else
                b.set(c, rows.value(r, c));
        }
        b.endRow();
    }
    return b.finish();
}

// The values of a group and of the groups above it, by column.
QList<std::pair<QString, QVariant>> groupPath(const ui::PivotEngine &engine, ui::PivotEngine::Axis axis, int node)
{
    QList<std::pair<QString, QVariant>> path;
    const std::vector<ui::PivotNode> &nodes = engine.nodes(axis);
    // Node 0 ends the climb and adds nothing, so a focused grand total gives an empty path. The
    // upper bound also stops a node number left from an earlier layout.
    while (node > 0 && size_t(node) < nodes.size()) {
        const ui::PivotNode &n = nodes[size_t(node)];
        // The climb goes from the inner group outwards, so prepending puts the outermost group
        // first.
        path.prepend({engine.field(n.field).column, n.value});
        node = n.parent;
    }
    return path;
}

const char *extension(PivotAnalysisForm::Export format)
{
    switch (format) {
    case PivotAnalysisForm::Export::Xlsx: return "xlsx";
    case PivotAnalysisForm::Export::Text: return "txt";
    case PivotAnalysisForm::Export::Html: return "html";
    case PivotAnalysisForm::Export::Xml: return "xml";
    }
    // Reached just for a value outside the enum, since each declared format returns above.
    return "";
}

} // namespace

// m_spec is completed before the body runs, so the object name and printTitle see the derived
// component name. The widgets are built from m_spec, not from the declaration passed in.
PivotAnalysisForm::PivotAnalysisForm(const PivotSpec &declared, QWidget *parent)
    : QWidget(parent), m_spec(completed(declared))
{
    setObjectName(m_spec.componentName);
    setWindowTitle(m_spec.caption);
    resize(1000, 640);
    auto *layout = new QVBoxLayout(this);
    m_menu = new QMenuBar(this);
    // Keeps the menu inside this window on platforms that would otherwise move it to a global menu
    // bar.
    m_menu->setNativeMenuBar(false);
    layout->setMenuBar(m_menu);
    if (m_spec.menus)
        addMenus();
    else
        m_menu->hide();

    // Kept in m_top so that subclasses can add their own boxes to this row through topRow.
    auto *top = m_top = new QHBoxLayout;
    auto *periodBox = new QGroupBox(QStringLiteral(" Perioada "), this);
    periodBox->setObjectName(QStringLiteral("Perioada"));
    auto *pl = new QHBoxLayout(periodBox);
    // With a month box m_start stays null and m_end is the single date box; period and showEvent
    // depend on this.
    if (m_spec.monthBox) {
        pl->addWidget(new QLabel(QStringLiteral("Luna"), periodBox));
        m_end = new ui::DateEdit(periodBox);
        m_end->setMonthFormat(true);
        m_end->setObjectName(QStringLiteral("Luna"));
        pl->addWidget(m_end);
    } else {
        pl->addWidget(new QLabel(QStringLiteral("DataInceput"), periodBox));
        m_start = new ui::DateEdit(periodBox);
        m_start->setObjectName(QStringLiteral("DataInceput"));
        pl->addWidget(m_start);
        pl->addWidget(new QLabel(QStringLiteral("DataSfarsit"), periodBox));
        m_end = new ui::DateEdit(periodBox);
        m_end->setObjectName(QStringLiteral("DataSfarsit"));
        pl->addWidget(m_end);
        connect(m_start, &QLineEdit::returnPressed, this, &PivotAnalysisForm::Cauta);
    }
    connect(m_end, &QLineEdit::returnPressed, this, &PivotAnalysisForm::Cauta);
    m_search = new QPushButton(m_spec.searchCaption, periodBox);
    m_search->setObjectName(QStringLiteral("btnCauta"));
    m_search->setToolTip(QStringLiteral("cauta"));
    pl->addWidget(m_search);
    connect(m_search, &QPushButton::clicked, this, &PivotAnalysisForm::Cauta);
    top->addWidget(periodBox);
    if (m_spec.printButton) {
        auto *print = new QPushButton(m_spec.printCaption, this);
        print->setObjectName(QStringLiteral("btnPrint"));
        connect(print, &QPushButton::clicked, this, [this] { platform::guarded([this] { this->print(); }); });
        top->addWidget(print);
    }
    if (m_spec.designButton) {
        auto *design = new QPushButton(m_spec.designCaption, this);
        design->setObjectName(QStringLiteral("btnDesignReport"));
        connect(design, &QPushButton::clicked, this, [this] { platform::guarded([this] { designReport(); }); });
        top->addWidget(design);
    }
    top->addStretch(1);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    // The label exists even when no count is wanted, so countLabel never gives null; it is merely
    // hidden.
    m_count->setVisible(!m_spec.countText.isEmpty());
    top->addWidget(m_count);
    layout->addLayout(top);

    m_source = new ui::RowSetSource(this);
    m_pivot = new ui::PivotGrid(this);
    m_pivot->setObjectName(QStringLiteral("cxDBPivotGrid1"));
    if (!m_spec.styleSheet.isEmpty())
        m_pivot->setStyleSheetName(m_spec.styleSheet);
    // A field without a caption shows its column name. The fields are in the engine before the
    // source is attached below.
    for (const PivotFieldDecl &f : m_spec.fields)
        m_pivot->engine().addField({.column = f.column, .caption = f.caption.isEmpty() ? f.column : f.caption,
                                    .format = f.format, .area = f.area});
    m_pivot->setSource(m_source);
    if (m_spec.levels) {
        // The pivot takes the window's height; the levels wait under the splitter with only their
        // tabs in sight, and the operator drags them up.
        auto *split = new QSplitter(Qt::Vertical, this);
        split->setObjectName(QStringLiteral("splitLevels"));
        split->setChildrenCollapsible(false);
        split->addWidget(m_pivot);
        // Has to come after m_pivot is created, because addLevels connects to its signals.
        addLevels();
        split->addWidget(m_levels);
        // Together with the non-collapsible panes, this minimum keeps the tab bar in sight: a size
        // of 0 below is raised to the tab bar's height.
        m_levels->setMinimumHeight(m_levels->tabBar()->sizeHint().height());
        // Extra height from resizing the window goes to the pivot; the levels keep the height the
        // operator gave them.
        split->setStretchFactor(0, 1);
        split->setStretchFactor(1, 0);
        split->setSizes({QWIDGETSIZE_MAX, 0});
        layout->addWidget(split, 1);
    } else {
        layout->addWidget(m_pivot, 1);
    }
}

PivotAnalysisForm::~PivotAnalysisForm() = default;

// Runs before the constructor has created m_pivot, so the actions may reach the pivot only inside
// their triggered handlers, never while the menu is being built.
void PivotAnalysisForm::addMenus()
{
    QMenu *exports = m_menu->addMenu(QStringLiteral("Export "));
    const auto exportItem = [this, exports](const QString &caption, Export format) {
        QAction *a = exports->addAction(caption);
        connect(a, &QAction::triggered, this, [this, format] { exportPivot(format); });
    };
    exportItem(QStringLiteral("Excel"), Export::Xlsx);
    exportItem(QStringLiteral("Text"), Export::Text);
    exportItem(QStringLiteral("Html"), Export::Html);
    exportItem(QStringLiteral("Xml"), Export::Xml);
    if (!m_spec.totalsMenu)
        return;
    QMenu *totals = m_menu->addMenu(QStringLiteral("LocatieTotaluri"));
    const auto placement = [this](QMenu *menu, ui::PivotEngine::Axis axis) {
        const auto item = [this, menu, axis](const QString &caption, ui::TotalsPlacement where) {
            QAction *a = menu->addAction(caption);
            // Axis and placement are captured by value because the handler outlives both helper
            // lambdas. The engine takes the setting first, then the grid is refreshed to show it.
            connect(a, &QAction::triggered, this, [this, axis, where] {
                m_pivot->engine().setTotals(axis, where);
                m_pivot->refresh();
            });
        };
        item(QStringLiteral("Departe"), ui::TotalsPlacement::Far);
        item(QStringLiteral("Aproape"), ui::TotalsPlacement::Near);
    };
    placement(totals->addMenu(QStringLiteral("TotalColoane")), ui::PivotEngine::Columns);
    placement(totals->addMenu(QStringLiteral("TotalRanduri")), ui::PivotEngine::Rows);
}

void PivotAnalysisForm::addLevels()
{
    m_levels = new QTabWidget(this);
    m_levels->setObjectName(QStringLiteral("cxGrid1"));
    m_summary = new ui::DataGrid(m_levels);
    m_chart = new ui::ChartView(m_levels);
    m_chart->setCategoryTitle(QString::fromUtf8(chartTitle));
    m_drillDown = new ui::DataGrid(m_levels);
    m_levels->addTab(m_summary, QStringLiteral("Summary Table"));
    m_levels->addTab(m_chart, QStringLiteral("Chart"));
    m_levels->addTab(m_drillDown, QStringLiteral("DrillDown Table"));
    // Both signals are needed: moving the focus picks another cell, while a changed layout can
    // give the same node numbers a different meaning.
    connect(m_pivot, &ui::PivotGrid::focusedCellChanged, this, [this] { platform::guarded([this] { updateLevels(); }); });
    connect(m_pivot, &ui::PivotGrid::layoutChanged, this, [this] { platform::guarded([this] { updateLevels(); }); });
}

// Rebuilds the summary, the chart and the drill-down for the focused cell. Called by the grid's
// signals and at the end of loadRows, so it has to cope with having no result yet.
void PivotAnalysisForm::updateLevels()
{
    // Forms declared without levels get here too, through loadRows, and have none of the three
    // views.
    if (!m_levels)
        return;
    const ui::PivotEngine &engine = m_pivot->engine();
    const int rowNode = m_pivot->focusedRowNode(), columnNode = m_pivot->focusedColumnNode();
    // The cast turns a negative node into a huge number, so "no focus" fails the same test as a
    // node beyond the current layout.
    if (m_rows.columnCount() == 0 || size_t(rowNode) >= engine.nodes(ui::PivotEngine::Rows).size()
        || size_t(columnNode) >= engine.nodes(ui::PivotEngine::Columns).size()) {
        // The summary loses its columns as well, while the drill-down keeps the columns of the
        // result and shows no rows.
        m_summaryRows = {};
        m_drillDownRows = subset(m_rows, {});
        m_summary->setRows(m_summaryRows);
        m_chart->clear();
        m_drillDown->setRows(m_drillDownRows);
        return;
    }
    // The summary: the cells shown under the focused cell.
    const db::RowSet all = engine.summary();
    // Pairs a summary column's index with the value it must hold. With the focus on row group
    // Region=Nord, Oras=Cluj and column group An=2023, three pairs are built and a row has to meet
    // them all.
    QList<std::pair<int, QVariant>> match;
    for (const auto &[column, value] : groupPath(engine, ui::PivotEngine::Rows, rowNode)
                                             + groupPath(engine, ui::PivotEngine::Columns, columnNode))
        match.append({all.indexOf(column), value});
    std::vector<int> kept;
    for (int r = 0; r < all.rowCount(); ++r) {
        bool ok = true;
        // A negative index means the summary lacks that column, so the pair filters nothing. A
        // null cell matches only a null group value, which keeps the group of nulls selectable.
        for (const auto &[col, value] : match)
            if (col >= 0 && (all.isNull(r, col) ? !value.isNull() : all.value(r, col) != value)) {
                ok = false;
                break;
            }
        if (ok)
            kept.push_back(r);
    }
    m_summaryRows = subset(all, kept);
    m_summary->setRows(m_summaryRows);
    // Applied again after each setRows, to the columns present now; a format whose column is
    // missing from the summary is skipped.
    for (const auto &[column, format] : m_spec.summaryFormats)
        if (m_summary->columnIndex(column) >= 0) {
            ui::ColumnSpec &c = m_summary->column(column);
            c.displayFormat = format;
            c.footer = ui::SummaryKind::Sum;
            c.footerFormat = format;
        }
    // The footers were given their sums after the rows were set, so the totals are worked out once
    // more here.
    m_summary->refreshSummaries();
    m_chart->showPivot(engine, rowNode, columnNode);
    // drillDown gives row numbers of the loaded result, which is why they are looked up in m_rows
    // and not in the filtered summary.
    m_drillDownRows = subset(m_rows, engine.drillDown(rowNode, columnNode));
    m_drillDown->setRows(m_drillDownRows);
}

// With a month box, 15 February 2024 gives 1 to 29 February; otherwise both dates are taken as
// typed, with no check of their order.
std::pair<QDate, QDate> PivotAnalysisForm::period() const
{
    if (m_spec.monthBox)
        return {firstOfMonth(m_end->date()), lastOfMonth(m_end->date())};
    return {m_start->date(), m_end->date()};
}

// A parameter whose name is empty in the declaration is left out, so a query may take both dates,
// one or none. Subclasses override this to add their own.
db::Params PivotAnalysisForm::queryParams() const
{
    db::Params p;
    const auto [start, end] = period();
    if (!m_spec.startParam.isEmpty())
        p[m_spec.startParam] = start;
    if (!m_spec.endParam.isEmpty())
        p[m_spec.endParam] = end;
    return p;
}

void PivotAnalysisForm::loadRows(const db::RowSet &rows)
{
    // Replaced before the grid is refreshed, so an updateLevels set off by a grid signal during
    // the refresh already reads the new rows.
    m_rows = rows;
    m_source->setRows(rows);
    m_pivot->refresh();
    if (!m_spec.countText.isEmpty())
        m_count->setText(m_spec.countText + QString::number(rows.rowCount()));
    // Called directly as well, so that the levels follow the new rows even if the refresh leaves
    // the focus where it was.
    updateLevels();
}

void PivotAnalysisForm::runSearch()
{
    const auto [start, end] = period();
    // When both dates are missing, the start date is the one reported. Returning here leaves the
    // old result on screen and skips afterSearch.
    if (!start.isValid() || !end.isValid()) {
        platform::showMessage(QString::fromUtf8(start.isValid() ? endDateMissingMessage : startDateMissingMessage));
        return;
    }
    // This row goes through pgConn even when the query uses another connection, and it is written
    // before the query runs.
    if (m_spec.writeDataList)
        writeDataListRow(db::Conn::pgConn, {{QStringLiteral("data_incep"), start}, {QStringLiteral("data_sf"), end}});
    // Lets pending repaints happen before the query blocks the window. It can also deliver another
    // click on the search button, which m_searching in Cauta turns away.
    QApplication::processEvents();
    loadRows(db::dmKUV().query(m_spec.conn, m_spec.sql, queryParams()));
    // Not reached when the query or the loading throws, so an override can count on m_rows holding
    // the new result.
    afterSearch();
    QApplication::processEvents();
}

// Entry point for the button and for Enter in the date boxes. The flag drops a second search that
// starts while runSearch is processing events.
void PivotAnalysisForm::Cauta()
{
    if (m_searching)
        return;
    m_searching = true;
    platform::guarded([this] {
        // Lives inside the guarded lambda, so unwinding restores the cursor before an error is
        // handled.
        platform::WaitCursor hourglass;
        runSearch();
    });
    // Relies on guarded returning normally after an error; an exception passing through it would
    // leave the search locked.
    m_searching = false;
}

QString PivotAnalysisForm::exportPath(Export format) const
{
    // Folder and name are joined without a separator, so exportFolder has to end in one. A base of
    // "Stocuri" gives "Stocuri.xlsx", and repeated exports of one format share the same path.
    return platform::exportFolder() + m_spec.exportBase + QLatin1Char('.') + QLatin1String(extension(format));
}

QString PivotAnalysisForm::exportPivot(Export format)
{
    const QString path = exportPath(format);
    // Caught here and not through guarded, so that the message can add the target path and the
    // caller gets an empty string as the sign of failure.
    try {
        // The folder is made when it is missing; the writers leave no partial file behind.
        if (!QDir().mkpath(platform::exportFolder()))
            throw platform::KuvError(QStringLiteral("Nu se poate crea directorul %1").arg(platform::exportFolder()));
        switch (format) {
        case Export::Xlsx: m_pivot->exportXlsx(path); break;
        case Export::Text: m_pivot->exportText(path); break;
        case Export::Html: m_pivot->exportHtml(path); break;
        case Export::Xml: m_pivot->exportXml(path); break;
        }
    } catch (...) {
        platform::messages().show(platform::exceptionText(std::current_exception()) + QLatin1Char('\n') + path,
                                  platform::MessageKind::Error);
        return {};
    }
    platform::showMessage(m_spec.exportMessage + path);
    return path;
}

void PivotAnalysisForm::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(printTitle());
    QPrintDialog dialog(&printer, this);
    // Cancelling the dialog prints nothing; on acceptance the printer carries the operator's
    // choices into the pivot's print.
    if (dialog.exec() == QDialog::Accepted)
        m_pivot->print(&printer, printTitle());
}

void PivotAnalysisForm::designReport()
{
    // No report designer here: the page is set up, then the report previewed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(printTitle());
    // The setup changes the printer itself, and the preview below uses the same one, so the chosen
    // page carries over. Cancelling skips the preview.
    QPageSetupDialog setup(&printer, this);
    if (setup.exec() != QDialog::Accepted)
        return;
    QPrintPreviewDialog preview(&printer, this);
    // The preview asks for its pages through this signal, possibly several times, for instance
    // after a page change, so the handler must be able to render the whole report again.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *p) { m_pivot->print(p, printTitle()); });
    preview.exec();
}

void PivotAnalysisForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimized window;
    // ignoring them keeps the dates the operator has typed.
    if (event->spontaneous())
        return;
    platform::guarded([this] {
        // Each show made by the program sets the default period again, overwriting earlier dates.
        // With None the boxes are left alone, but afterShow still runs.
        if (m_spec.period != PeriodDefault::None) {
            const auto [start, end] = defaultPeriod(m_spec.period);
            if (m_start)
                m_start->setDate(start);
            // The month box takes the start of the period, so a default of 1 to 31 March puts 1
            // March in it.
            m_end->setDate(m_spec.monthBox ? start : end);
        }
        afterShow();
    });
}

void PivotAnalysisForm::closeEvent(QCloseEvent *event)
{
    // The window is only hidden; most forms close their query, the fields keep their places.
    if (!m_spec.keepResultOnHide)
        loadRows(subset(m_rows, {}));
    // Runs after the rows are dropped, so an override sees an empty m_rows unless keepResultOnHide
    // is set. Errors are shown here, and the close then goes on.
    platform::guarded([this] { afterClose(); });
    QWidget::closeEvent(event);
}

} // namespace analyses
