/*
 * Builds the two modal windows in which the cost attributes of a document or of a fixed asset are
 * corrected. The shared base keeps a list of every dataset and grid made through dataset() and
 * editGrid(), and the close check, posting, cancelling and reading all loop over these lists. The
 * constructors only set up datasets, header and grids. openDocument() or openAsset() then supplies
 * the key, reads the data and fills the header, and must run before the window is shown. Edits
 * stay pending in their dataset until a Post or Cancel button ends them, and closing is refused
 * until then.
 */
#include "masterdata/costing_run/postcalc_modif.h"

#include "platform/errors.h"
#include "platform/messages.h"
#include "ui/data_grid.h"
#include "ui/form_availability.h"
#include "ui/nomenclature_form.h"
#include "ui/record_binding.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace masterdata::costing {

namespace {

const char *const docSql = "select data_doc, tip_doc, nr_doc, partener, com_int, reprezentind, loc, gr_chelt_ven_postc, "
                           "emitent, nr_obiect from doc "
                           "where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc";
const char *const pozSql = "select data_doc, tip_doc, nr_doc, scv, articol, cant, pret, com_int, loc, nr_obiect, "
                           "gr_chelt_ven_postc from doc_poz "
                           "where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc order by scv";
// ctid and xmin are PostgreSQL's physical row position and the transaction that wrote the row
// version. They are read as text because the dataset made from this query identifies its rows by
// version instead of by key columns.
const char *const contareSql = "select ctid::text as ctid, xmin::text as xmin, data_doc, tip_doc, nr_doc, scv, explicatie, "
                               "valoare_lei, com_int, loc, gr_chelt_ven_postc, nr_obiect from doc_contare "
                               "where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc order by scv";
// The distribution of a single line: scv is part of the condition, and its value comes from the
// current row of the lines' dataset.
const char *const detSql = "select * from doc_poz_det_postc where data_doc = :data_doc and tip_doc = :tip_doc "
                           "and nr_doc = :nr_doc and scv = :scv order by scv_det";
// The inventory number arrives as text and is cast, so the comparison is between exact numerics:
// "007" finds asset 7. Text that is not a number makes the statement fail instead of finding
// nothing.
const char *const mifixSql = "select nr_inv, den_mif, com_int, loc_chelt_postcalc, gr_chelt_ven_postc from mifix "
                             "where nr_inv = cast(:nr_inv as numeric)";
const char *const mifPostcSql = "select * from mif_postc where nr_inv = cast(:nr_inv as numeric) "
                                "order by data_aplicare, loc, gr_chelt_ven_postc, com_int";

// The three columns that identify a document. They serve both as update keys and as the link from
// the header to its lines and entries, so a change here affects both.
const QStringList docKey{QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")};

// Adds a button to the row and runs its action through platform::guarded on each click. The parent
// is also the connection's context, so the action, which usually captures the window, cannot be
// called once the window is gone.
QPushButton *navButton(const QString &caption, QWidget *parent, QHBoxLayout *row, std::function<void()> action)
{
    auto *b = new QPushButton(caption, parent);
    row->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, parent, [action = std::move(action)] { platform::guarded(action); });
    return b;
}

} // namespace

// Grids and datasets are both children of the window, and QObject deletes them only after this
// body has run. The datasets are created first and may go first, so each grid lets go of its
// source here while both still exist.
CorrectionDialog::~CorrectionDialog()
{
    for (ui::DataGrid *g : std::as_const(m_grids))
        g->setSource(nullptr);
}

// The first dataset found in edit is enough to refuse. The message is shown once, however many
// datasets have pending changes.
bool CorrectionDialog::mayClose()
{
    for (const ui::EditableDataset *ds : std::as_const(m_datasets)) {
        if (ds->isEditing()) {
            platform::showMessage(QString::fromUtf8(pendingChangeMessage));
            return false;
        }
    }
    return true;
}

// accept(), reject() and the Escape key all end up here, so a pending change also blocks these
// ways out. When refused, the base is not called and exec() keeps running.
void CorrectionDialog::done(int result)
{
    if (mayClose())
        QDialog::done(result);
}

// The event is ignored before QDialog sees it. When nothing is pending, the base handler calls
// reject() on a visible dialog, which comes back through done() and repeats the check without a
// message.
void CorrectionDialog::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The order of these calls is the order in which postAll(), cancelAll() and readAll() work. A
// master dataset must therefore be created before its details.
ui::EditableDataset *CorrectionDialog::dataset(const ui::DatasetSpec &spec)
{
    auto *ds = new ui::EditableDataset(spec, this);
    m_datasets << ds;
    return ds;
}

// Copies fields from the picker's current record into the dataset's current row. Without a picker
// the row stays untouched. The caller must already have made the intended row current.
void CorrectionDialog::pickInto(ui::EditableDataset &ds, const CellPicker &p)
{
    ui::NomenclatureForm *picker = ui::openPicker(p.picker);
    if (!picker)
        return;
    if (!picker->dataset().isOpen())
        picker->dataset().open();
    // All source values are collected before the first one is written to the target row.
    QList<QVariant> values;
    for (const QString &f : p.pickerFields)
        values << picker->dataset().field(f);
    // Source and target fields are paired by position. If pickerFields is shorter than
    // targetFields, value(i) returns an invalid QVariant for the surplus targets instead of
    // reading past the end.
    for (int i = 0; i < p.targetFields.size(); ++i)
        ds.setField(p.targetFields[i], values.value(i));
}

// The columns appear in the order of `shown`, and only those also named in `editable` accept
// typing. The dataset must outlive the grid's use of it, which the destructor ensures by clearing
// the source.
ui::DataGrid *CorrectionDialog::editGrid(ui::EditableDataset *ds, const QStringList &shown, const QStringList &editable,
                                         const QList<CellPicker> &pickers)
{
    auto *grid = new ui::DataGrid(this);
    grid->setStyleSheetName(QStringLiteral("StandardKUV"));
    QList<ui::ColumnSpec> columns;
    for (const QString &f : shown) {
        ui::ColumnSpec c(f);
        c.editable = editable.contains(f);
        columns << c;
    }
    grid->setColumns(columns);
    grid->setSource(ds);
    for (const CellPicker &p : pickers) {
        // The clicked row is made current first, because pickInto() writes to the current row and
        // would otherwise change another one. The picker description is captured by copy, since
        // the caller's list is gone by the time of a click.
        grid->setCellButton(p.field, [ds, p](int row) {
            ds->setCurrent(row);
            pickInto(*ds, p);
        });
        ui::enableWhenRegistered(grid, p.field, p.picker);
    }
    m_grids << grid;
    return grid;
}

// Only datasets in edit are posted, one after the other. If a post throws, the loop ends there:
// the earlier ones have already been posted and the later ones have not been reached.
void CorrectionDialog::postAll()
{
    // the header first: its lines and entries hang on its key
    for (ui::EditableDataset *ds : std::as_const(m_datasets))
        if (ds->isEditing())
            ds->post();
}

// Drops only what is still pending; rows posted earlier are not taken back.
void CorrectionDialog::cancelAll()
{
    for (ui::EditableDataset *ds : std::as_const(m_datasets))
        if (ds->isEditing())
            ds->cancel();
}

// The same window can be filled repeatedly, so datasets still open from the last time are
// refreshed with the new parameters. Those parameters must be set before this call.
void CorrectionDialog::readAll()
{
    for (ui::EditableDataset *ds : std::as_const(m_datasets)) {
        if (ds->isOpen())
            ds->refresh();
        else
            ds->open();
    }
}

// Creates the datasets from header to distribution, links them, then builds the header fields and
// three grids on top of them. No data is read here; that waits for openDocument().
TfrmPostc_modif::TfrmPostc_modif(QWidget *parent) : CorrectionDialog(parent)
{
    setObjectName(QStringLiteral("frmPostc_modif"));
    setWindowTitle(QStringLiteral("frmPostc_modif"));
    setModal(true);
    const db::Conn conn = db::Conn::pgConnGrid;
    m_doc = dataset({.conn = conn, .selectSql = QLatin1String(docSql), .table = QStringLiteral("doc"), .keys = docKey,
                     .canInsert = false, .canDelete = false});
    m_poz = dataset({.conn = conn, .selectSql = QLatin1String(pozSql), .table = QStringLiteral("doc_poz"),
                     .keys = docKey + QStringList{QStringLiteral("scv")}, .canInsert = false, .canDelete = false});
    // No key columns are given: an entry is found by the ctid and xmin that its query selects, so
    // both must stay in that query.
    m_contare = dataset({.conn = conn, .selectSql = QLatin1String(contareSql), .table = QStringLiteral("doc_contare"),
                         .canInsert = false, .canDelete = false, .identity = {.byVersion = true}});
    // Unlike the three datasets above, this one does not switch off inserting and deleting.
    m_det = dataset({.conn = conn, .selectSql = QLatin1String(detSql), .table = QStringLiteral("doc_poz_det_postc"),
                     .keys = docKey + QStringList{QStringLiteral("scv"), QStringLiteral("scv_det")}});
    // Lines and entries follow the document, while the distribution follows the current line. This
    // is why openDocument() sets parameters on the header alone.
    m_poz->setMaster(m_doc, docKey);
    m_contare->setMaster(m_doc, docKey);
    m_det->setMaster(m_poz, docKey + QStringList{QStringLiteral("scv")});

    // an internal order brings its location along
    const QStringList orderFields{QStringLiteral("com_int"), QStringLiteral("loc")};
    // Describes one header field, with defaults for the picker lists. "loc" with TfrmLoc and no
    // lists reads loc from the picker and writes loc. "com_int" passes orderFields, so it reads
    // com_int and loc and, with no targets given, writes the same two.
    const auto field = [](const char *f, const char *caption, bool readOnly, const char *picker = nullptr,
                          QStringList pickerFields = {}, QStringList targetFields = {}) {
        ui::RecordField r{.field = QLatin1String(f), .caption = QLatin1String(caption), .readOnly = readOnly};
        if (picker) {
            r.picker = QLatin1String(picker);
            r.pickerFields = pickerFields.isEmpty() ? QStringList{r.field} : pickerFields;
            r.targetFields = targetFields.isEmpty() ? r.pickerFields : targetFields;
        }
        return r;
    };
    m_header = new ui::RecordBinding(
        *m_doc,
        {field("data_doc", "DataDoc", true), field("tip_doc", "TipDoc", true), field("nr_doc", "NrDoc", true),
         field("partener", "Partener", true), field("reprezentind", "Explicatie", true),
         field("com_int", "ComInt", false, "TfrmCom_int", orderFields),
         field("loc", "Loc", false, "TfrmLoc"),
         field("gr_chelt_ven_postc", "GrChelt", false, "TfrmGr_Chelt_Ven_Postc"),
         field("nr_obiect", "NrObiect", false, "TfrmObiect_urm_chelt")},
        this, {.columns = 2, .topColumns = 2});

    // Shared by all three grids, so every target field named here must be selected by the lines,
    // the entries and the distribution alike.
    const QList<CellPicker> pickers{
        {QStringLiteral("com_int"), QStringLiteral("TfrmCom_int"), orderFields, orderFields},
        {QStringLiteral("loc"), QStringLiteral("TfrmLoc"), {QStringLiteral("loc")}, {QStringLiteral("loc")}},
        {QStringLiteral("gr_chelt_ven_postc"), QStringLiteral("TfrmGr_Chelt_Ven_Postc"),
         {QStringLiteral("gr_chelt_ven_postc")}, {QStringLiteral("gr_chelt_ven_postc")}},
        {QStringLiteral("nr_obiect"), QStringLiteral("TfrmObiect_urm_chelt"), {QStringLiteral("nr_obiect")},
         {QStringLiteral("nr_obiect")}}};
    // Only these cost attributes can be edited in lines and entries; quantities, prices and
    // amounts are there to be read.
    const QStringList attributes{QStringLiteral("com_int"), QStringLiteral("loc"), QStringLiteral("nr_obiect"),
                                 QStringLiteral("gr_chelt_ven_postc")};
    m_gridPoz = editGrid(m_poz,
                         {QStringLiteral("scv"), QStringLiteral("articol"), QStringLiteral("cant"), QStringLiteral("pret"),
                          QStringLiteral("com_int"), QStringLiteral("loc"), QStringLiteral("nr_obiect"),
                          QStringLiteral("gr_chelt_ven_postc")},
                         attributes, pickers);
    m_gridContare = editGrid(m_contare,
                             {QStringLiteral("scv"), QStringLiteral("explicatie"), QStringLiteral("valoare_lei"),
                              QStringLiteral("com_int"), QStringLiteral("loc"), QStringLiteral("gr_chelt_ven_postc"),
                              QStringLiteral("nr_obiect")},
                             attributes, pickers);
    const QStringList detShown{QStringLiteral("scv_det"), QStringLiteral("val_mon"), QStringLiteral("com_int"),
                               QStringLiteral("loc"), QStringLiteral("gr_chelt_ven_postc"), QStringLiteral("nr_obiect"),
                               QStringLiteral("proc")};
    // The same list is passed twice, which makes every column shown in the distribution editable,
    // including scv_det and the amount.
    m_gridDet = editGrid(m_det, detShown, detShown, pickers);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_header->widget());
    auto *nav = new QHBoxLayout;
    m_post = navButton(QStringLiteral("Post"), this, nav, [this] { postAll(); });
    // The header is loaded after the cancel, so that it takes the values left once the edits are
    // dropped.
    navButton(QStringLiteral("Cancel"), this, nav, [this] {
        cancelAll();
        m_header->load();
    });
    navButton(QStringLiteral("Refresh"), this, nav, [this] { m_doc->refresh(); });
    nav->addStretch(1);
    layout->addLayout(nav);
    layout->addWidget(new QLabel(QStringLiteral("Pozitii"), this));
    layout->addWidget(m_gridPoz, 1);
    layout->addWidget(new QLabel(QStringLiteral("Contare"), this));
    layout->addWidget(m_gridContare, 1);
    layout->addWidget(new QLabel(QStringLiteral("Repartizare"), this));
    layout->addWidget(m_gridDet, 1);
    resize(1000, 680);
}

// The key goes to the header dataset before readAll(), and the line is located only once the rows
// are there. The header fields are filled last.
void TfrmPostc_modif::openDocument(const QVariant &dataDoc, const QVariant &tipDoc, const QVariant &nrDoc,
                                   const QVariant &scv)
{
    m_doc->setParam(QStringLiteral("data_doc"), dataDoc);
    m_doc->setParam(QStringLiteral("tip_doc"), tipDoc);
    m_doc->setParam(QStringLiteral("nr_doc"), nrDoc);
    readAll();
    // the lines' grid starts on the row's line, its distribution under it
    int scvColumn = -1;
    // Rows are read by column index, so the index of scv is looked up by name. If it stays -1, the
    // search below does not run.
    for (int c = 0; c < m_poz->columnCount(); ++c)
        if (m_poz->columnName(c) == QLatin1String("scv"))
            scvColumn = c;
    for (int r = 0; scvColumn >= 0 && r < m_poz->rowCount(); ++r) {
        if (m_poz->value(r, scvColumn).toInt() == scv.toInt()) {
            m_poz->setCurrent(r);
            break;
        }
    }
    m_header->load();
}

// Unlike the document window, the two datasets here are not linked as master and detail. Each
// receives the inventory number separately in openAsset().
Tfrmpostc_modif_mifix::Tfrmpostc_modif_mifix(QWidget *parent) : CorrectionDialog(parent)
{
    setObjectName(QStringLiteral("frmpostc_modif_mifix"));
    setWindowTitle(QStringLiteral("frmpostc_modif_mifix"));
    setModal(true);
    const db::Conn conn = db::Conn::pgConnGrid;
    m_mifix = dataset({.conn = conn, .selectSql = QLatin1String(mifixSql), .table = QStringLiteral("mifix"),
                       .keys = {QStringLiteral("nr_inv")}, .canInsert = false, .canDelete = false});
    // One asset can have many history rows, so the inventory number alone does not identify one;
    // the date and the three cost attributes complete the key.
    m_history = dataset({.conn = conn, .selectSql = QLatin1String(mifPostcSql), .table = QStringLiteral("mif_postc"),
                         .keys = {QStringLiteral("nr_inv"), QStringLiteral("data_aplicare"), QStringLiteral("loc"),
                                  QStringLiteral("gr_chelt_ven_postc"), QStringLiteral("com_int")},
                         .canInsert = false, .canDelete = false});
    // The picker's column may be named differently from the field it fills: loc_chelt_postcalc
    // takes its value from the picker's loc. A call that names a picker must also name its column,
    // as there is no default here.
    const auto field = [](const char *f, const char *caption, bool readOnly, const char *picker = nullptr,
                          const char *pickerField = nullptr) {
        ui::RecordField r{.field = QLatin1String(f), .caption = QLatin1String(caption), .readOnly = readOnly};
        if (picker) {
            r.picker = QLatin1String(picker);
            r.pickerFields = {QLatin1String(pickerField)};
            r.targetFields = {r.field};
        }
        return r;
    };
    // an internal order chosen here leaves the location as it is
    m_header = new ui::RecordBinding(
        *m_mifix,
        {field("nr_inv", "NrINV", true), field("den_mif", "DenMIF", false),
         field("com_int", "ComINT", false, "TfrmCom_int", "com_int"),
         field("loc_chelt_postcalc", "LocChelt", false, "TfrmLoc", "loc"),
         field("gr_chelt_ven_postc", "GrChelt", false, "TfrmGr_Chelt_Ven_Postc", "gr_chelt_ven_postc")},
        this, {.columns = 2, .topColumns = 2});
    const QStringList shown{QStringLiteral("data_aplicare"), QStringLiteral("loc"), QStringLiteral("gr_chelt_ven_postc"),
                            QStringLiteral("com_int"), QStringLiteral("proc_cota_amortizare")};
    m_gridHistory = editGrid(
        m_history, shown, shown,
        {{QStringLiteral("com_int"), QStringLiteral("TfrmCom_int"), {QStringLiteral("com_int")}, {QStringLiteral("com_int")}},
         {QStringLiteral("loc"), QStringLiteral("TfrmLoc"), {QStringLiteral("loc")}, {QStringLiteral("loc")}},
         {QStringLiteral("gr_chelt_ven_postc"), QStringLiteral("TfrmGr_Chelt_Ven_Postc"),
          {QStringLiteral("gr_chelt_ven_postc")}, {QStringLiteral("gr_chelt_ven_postc")}}});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_header->widget());
    auto *nav = new QHBoxLayout;
    // Asset and history are posted by separate buttons, so saving one leaves the other pending.
    // The close check still covers both.
    m_post = navButton(QStringLiteral("Post"), this, nav, [this] { m_mifix->post(); });
    navButton(QStringLiteral("Cancel"), this, nav, [this] { m_mifix->cancel(); m_header->load(); });
    nav->addStretch(1);
    layout->addLayout(nav);
    layout->addWidget(m_gridHistory, 1);
    auto *historyNav = new QHBoxLayout;
    m_postHistory = navButton(QStringLiteral("Post"), this, historyNav, [this] { m_history->post(); });
    navButton(QStringLiteral("Cancel"), this, historyNav, [this] { m_history->cancel(); });
    // This `shown` is the closure's own flag, not the column list of the same name above. It
    // starts as false and is flipped before use, so the first click shows the filter row.
    navButton(QStringLiteral("Filtru"), this, historyNav, [this, shown = false]() mutable {
        shown = !shown;
        m_gridHistory->setFilterRowVisible(shown);
    });
    historyNav->addStretch(1);
    layout->addLayout(historyNav);
    resize(900, 560);
}

// Both datasets need the number before readAll(), since neither passes it on to the other. It
// stays text up to the query, which does the cast.
void Tfrmpostc_modif_mifix::openAsset(const QString &nrInv)
{
    m_mifix->setParam(QStringLiteral("nr_inv"), nrInv);
    m_history->setParam(QStringLiteral("nr_inv"), nrInv);
    readAll();
    m_header->load();
}

} // namespace masterdata::costing
