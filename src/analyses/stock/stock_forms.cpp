/*
 * Describes five stock screens as constant AnalysisSpec values and adds, in small AnalysisForm
 * subclasses, what a declaration cannot express. registerStockForms ties each class name to a
 * factory, and stockSpec finds a declaration by the same name. At a search the overrides supply
 * the SQL text or its parameters, and afterSearch lets the depletion screen refill its second
 * grid. Field names in the specs, combo boxes and lookups must match the column names returned by
 * the queries in stock_queries.cpp.
 */
#include "analyses/stock/stock_forms.h"

#include "analyses/stock/stock_queries.h"
#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "platform/wait_cursor.h"
#include "ui/article_picture_panel.h"
#include "ui/form_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace analyses::stock {

namespace {

using db::Conn;
using ui::SummaryKind;

// Shared by three of the specs below. It must stay above them, because objects in one source file
// are initialized from top to bottom and the specs copy this list.
const QStringList quickFields = {"articol", "magazie_sursa", "conts_doc", "tip_doc", "cod_bare"};

// The sql given here is the ordinary list; querySql swaps in the zero-stock query when the box is
// ticked. Both return the same columns, so the footers and captions fit either result.
const AnalysisSpec stocMap = {
    .className = "TfrmAnaliza_Stoc_map",
    .caption = "frmAnaliza_Stoc_Curent_map",
    .sql = TfrmAnaliza_Stoc_map_Query,
    .writeDataList = false,
    .search = SearchKind::Busy,
    .layoutKey = "stoc_curent_map",
    .footerSums = {"cant", "cant_sold", "valoare_sold", "valoare_vanz_lei", "valoare_vanz_lei_tva"},
    .quickFilterFields = quickFields,
    .translate = true,
    .roleColumns = true,
    .searchCaption = "&Cauta",
    .dates = DateBoxes{},
    .columns = {{.field = "pret", .caption = "pret achizitie"}, {.field = "partener", .caption = "furnizor"}},
    .expandGroups = true,
    .columnsInResultOrder = true,
};

// The one spec here that does not turn writeDataList off: its query takes no parameter, so the
// chosen end date has to reach it through data_list.
const AnalysisSpec stocLaData = {
    .className = "TfrmAnaliza_Stoc_La_Data_PM",
    .caption = "Stoc la Data in Pret Mediu",
    .sql = TfrmAnaliza_Stoc_La_Data_PM_Query,
    .period = PeriodDefault::TodayToday,
    .search = SearchKind::Busy,
    .layoutKey = "stoc_la_data_PM",
    .footerSums = {"valoare_sold", "valoare_vanz_lei", "valoare_adaos", "valoare_sold_tva", "valoare_vanz_lei_tva"},
    .sumFormat = "###,##0.00",
    .quickFilterFields = quickFields,
    // Only the end date, bound: the client's own data_list row keeps other clients apart.
    .dates = DateBoxes{{.caption = "Data", .dataList = {"data_sf"}}},
    .periodCaption = "Data",
    .translateOnShow = true,
};

// Opened as a PictureStockForm, so its query has to keep returning cod_imagine.
const AnalysisSpec stocPretVanzare = {
    .className = "TfrmAnalizaStocCurentInPretDeVanzare",
    .caption = "Analiza stoc curent in pret de vanzare",
    .conn = Conn::pgConn,
    .sql = TfrmAnalizaStocCurentInPretDeVanzare_Query,
    .writeDataList = false,
    .search = SearchKind::Cursor,
    .layoutKey = "stoc_curent_map_pv",
    .quickFilterFields = quickFields,
    .printButton = false,
    .searchCaption = "&Cauta",
    .dates = DateBoxes{},
    // the quantity in the footer only
    .columns = {{.field = "cant_sold", .footer = {.kind = SummaryKind::Sum, .format = "###,###"}}},
    .columnsInResultOrder = true,
    .translateOnShow = true,
};

// Declares neither columns nor footers for the main grid; TfrmAnalizaEpuizareStoc adds the batch
// grid and its columns itself.
const AnalysisSpec epuizare = {
    .className = "TfrmAnalizaEpuizareStoc",
    .caption = "Analiza epuizare stoc",
    .conn = Conn::pgConn,
    .sql = TfrmAnalizaEpuizareStoc_Query,
    .writeDataList = false,
    .search = SearchKind::Cursor,
    .printButton = false,
    .dates = DateBoxes{},
};

// Whole-number sum used for both grid and group footers. It has to precede ujStocCurent, which
// copies it during initialization.
const Summary wholeSum{.kind = SummaryKind::Sum, .format = "#,###"};

// There is no search button, since showForArticle starts the search once it knows the article. The
// two hidden columns exist for grouping: holder first, then the holder's working point. The
// discount is a percentage, so its group footer averages it while the values are summed.
const AnalysisSpec ujStocCurent = {
    .className = "TfrmUJ_Stoc_Curent",
    .caption = "Stoc Curent",
    .conn = Conn::pgConn,
    .sql = TfrmUJ_Stoc_Curent_Query,
    .writeDataList = false,
    .translate = true,
    .searchButton = false,
    .dates = DateBoxes{},
    .columns = {{.field = "custodie", .caption = "Custodie", .hidden = true, .groupLevel = 1},
                {.field = "custodie_pl", .caption = "CustodiePL", .hidden = true, .groupLevel = 2},
                {.field = "magazie_sursa", .caption = "Magazie"},
                {.field = "cod_art", .caption = "CodArt"},
                {.field = "articol", .caption = "Articol"},
                {.field = "cant_sold", .caption = "Cant", .format = "#,##0.##", .footer = wholeSum},
                {.field = "pret_amanunt", .caption = "PretAm", .format = "#,##0.00"},
                {.field = "rabat", .caption = "Rabat", .groupFooter = {.kind = SummaryKind::Average, .format = "##.##"}},
                {.field = "pret", .caption = "Pret", .format = "#,##0.00"},
                {.field = "val", .caption = "Val", .footer = wholeSum, .groupFooter = wholeSum},
                {.field = "isbn_carte", .caption = "ISBN"},
                {.field = "grupa_articol", .caption = "GrupaArticol"},
                {.field = "um", .caption = "UM"}},
    .printCaption = "PRINT",
};

} // namespace

// Returns a copy, so a caller may change it without touching the registered forms. A new spec must
// be added to this list as well as to registerStockForms.
AnalysisSpec stockSpec(const QString &className)
{
    // The list holds pointers, so the search itself copies no spec.
    for (const AnalysisSpec *s : {&stocMap, &stocLaData, &stocPretVanzare, &epuizare, &ujStocCurent})
        if (s->className == className)
            return *s;
    return {};
}

// Forms with a class of their own are registered by type, the other two by a factory that passes
// the spec. The factories need no captures because the specs live as long as the program. The
// names written out here must equal the className of the matching spec, or stockSpec will not find
// it.
void registerStockForms()
{
    ui::registerForm<TfrmAnaliza_Stoc_map>(QStringLiteral("TfrmAnaliza_Stoc_map"));
    ui::FormRegistry::instance().add(stocLaData.className, [] { return new AnalysisForm(stocLaData); });
    ui::FormRegistry::instance().add(stocPretVanzare.className, [] { return new PictureStockForm(stocPretVanzare); });
    ui::registerForm<TfrmAnalizaEpuizareStoc>(QStringLiteral("TfrmAnalizaEpuizareStoc"));
    ui::registerForm<TfrmUJ_Stoc_Curent>(QStringLiteral("TfrmUJ_Stoc_Curent"));
}

// Adds the button to the row supplied by the base form, so the base constructor must have run
// first. Both widgets have the form as parent and are deleted with it.
PictureStockForm::PictureStockForm(const AnalysisSpec &spec, QWidget *parent) : AnalysisForm(spec, parent)
{
    auto *imagine = new QPushButton(QStringLiteral("Imagine"), this);
    imagine->setObjectName(QStringLiteral("btnImagine"));
    topRow()->addWidget(imagine);
    m_picture = new ui::ArticlePicturePanel(this);
    // The panel is put in no layout; the fixed position lets it lie over the grid instead of
    // taking space from it.
    m_picture->move(40, 80);
    connect(imagine, &QPushButton::clicked, this, [this] { platform::guarded([this] { Imagine(); }); });
}

// Passes the picture code of the current row to the panel. With no current row, or a result
// without cod_imagine, the code stays an invalid QVariant and the panel is still called with it.
void PictureStockForm::Imagine()
{
    // The source row indexes rows() directly, which a row position on screen need not do once the
    // grid is sorted or filtered.
    const int row = grid()->currentSourceRow();
    const int column = rows().indexOf(QStringLiteral("cod_imagine"));
    const QVariant code = row >= 0 && column >= 0 ? rows().value(row, column) : QVariant();
    m_picture->showPicture(code);
}

// The check box has no signal connected, so ticking it changes nothing until querySql is asked
// again.
TfrmAnaliza_Stoc_map::TfrmAnaliza_Stoc_map(QWidget *parent) : PictureStockForm(stocMap, parent)
{
    m_stocZero = new QCheckBox(QStringLiteral("Stoc zero"), this);
    m_stocZero->setObjectName(QStringLiteral("cbStocZero"));
    topRow()->insertWidget(0, m_stocZero);

    auto *box = new QGroupBox(this);
    auto *bl = new QHBoxLayout(box);
    m_containsField = new QComboBox(box);
    // These texts double as field names: containsFilter passes the chosen one to the grid
    // unchanged, so they cannot be translated or reworded.
    m_containsField->addItems({QStringLiteral("articol"), QStringLiteral("pret"), QStringLiteral("cod_bare"),
                               QStringLiteral("cod_art")});
    m_containsText = new QLineEdit(box);
    auto *cauta = new QPushButton(QStringLiteral("cauta"), box);
    bl->addWidget(m_containsField);
    bl->addWidget(m_containsText, 1);
    bl->addWidget(cauta);
    mainLayout()->insertWidget(1, box);
    connect(cauta, &QPushButton::clicked, this, [this] { platform::guarded([this] { containsFilter(); }); });
}

// Reads the box at the moment of the search, so the SQL follows its current state and not the
// spec.
QString TfrmAnaliza_Stoc_map::querySql() const
{
    return QString::fromUtf8(m_stocZero->isChecked() ? TfrmAnaliza_Stoc_map_StocZero_Query : TfrmAnaliza_Stoc_map_Query);
}

// Filters the rows already loaded and starts no search. Typing " abc " gives the pattern "%abc%";
// blank text gives "%", which replaces the previous pattern.
void TfrmAnaliza_Stoc_map::containsFilter()
{
    const QString text = m_containsText->text().trimmed();
    const QString pattern = text.isEmpty() ? QStringLiteral("%") : QLatin1Char('%') + text + QLatin1Char('%');
    grid()->setFilter({{m_containsField->currentText(), ui::FilterOp::Like, pattern}});
}

// Places the batch grid in the main layout and reloads it whenever another row becomes current in
// the main grid.
TfrmAnalizaEpuizareStoc::TfrmAnalizaEpuizareStoc(QWidget *parent) : AnalysisForm(epuizare, parent)
{
    m_detail = new ui::DataGrid(this);
    m_detail->setObjectName(QStringLiteral("cxGrid2"));
    // The batch's quantity left, lot, expiry and its receipt line.
    QList<ui::ColumnSpec> batchColumns;
    // Names of columns in the detail query; its other columns are not declared for this grid.
    for (const char *field : {"cant_sold", "lot", "data_expirare", "data_doc", "tip_doc", "nr_doc", "scv"})
        batchColumns << ui::ColumnSpec(QString::fromLatin1(field));
    m_detail->setColumns(batchColumns);
    mainLayout()->insertWidget(2, m_detail, 1);
    connect(grid(), &ui::DataGrid::currentRowChanged, this,
            [this](int row) { platform::guarded([this, row] { showBatches(row); }); });
}

// A new result can put another article on the same row number, so the batches are reloaded here
// without relying on a row change signal.
void TfrmAnalizaEpuizareStoc::afterSearch()
{
    showBatches(grid()->currentSourceRow());
}

// Runs one query per call. The row is checked against the current result first; when it is out of
// range, both keys stay invalid, become empty text, and the query still runs, so the grid's
// previous rows are replaced.
void TfrmAnalizaEpuizareStoc::showBatches(int sourceRow)
{
    const db::RowSet &master = rows();
    QVariant magazie, articol;
    if (sourceRow >= 0 && sourceRow < master.rowCount()) {
        magazie = master.value(sourceRow, master.indexOf(QStringLiteral("magazie_sursa")));
        articol = master.value(sourceRow, master.indexOf(QStringLiteral("articol")));
    }
    platform::WaitCursor hourglass;
    // Parameter names go without the colon that marks them in the SQL text.
    m_detail->setRows(db::dmKUV().query(Conn::pgConn, QString::fromUtf8(TfrmAnalizaEpuizareStoc_Detail_Query),
                                        {{QStringLiteral("magazie_sursa"), magazie.toString()},
                                         {QStringLiteral("articol"), articol.toString()}}));
}

TfrmUJ_Stoc_Curent::TfrmUJ_Stoc_Curent(QWidget *parent) : AnalysisForm(ujStocCurent, parent) {}

// Binds the article stored by showForArticle to :pArticol, so m_articol must be set before a
// search runs.
db::Params TfrmUJ_Stoc_Curent::queryParams() const
{
    return {{QStringLiteral("pArticol"), m_articol}};
}

// The order matters: runSearch reads the article through queryParams, so it is stored first.
// Calling this again on an open form replaces the article and searches anew.
void TfrmUJ_Stoc_Curent::showForArticle(const QString &articol)
{
    platform::guarded([&] {
        m_articol = articol;
        // Ends with the enclosing lambda, before the window is shown.
        platform::WaitCursor hourglass;
        runSearch();
    });
    // opened from a modal list, it takes input beside it
    ui::showWindow(this);
}

} // namespace analyses::stock
