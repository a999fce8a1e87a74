/*
 * Builds a modeless window for correcting how one document is accounted: a header record bound to
 * boxes, and two grids with its lines and stored entries. Three editable datasets over doc,
 * doc_poz and doc_contare lie underneath, the last two being details of the first through the
 * document's three key columns. openDocument puts the key on the header dataset, has everything
 * read and then loads the boxes, so it must run before the window has anything to show. The
 * buttons act on the datasets directly, and those that move, post, cancel or refresh the header
 * load its boxes again afterwards.
 */
#include "analyses/accounting/frm_contare_modif.h"

#include "platform/errors.h"
#include "platform/messages.h"
#include "ui/data_grid.h"
#include "ui/form_registry.h"
#include "ui/record_binding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace analyses::accounting {

using namespace Qt::StringLiterals;

namespace {

// The three parameters bear the names of the key columns. openDocument sets them under these
// names, and the queries of the lines and entries use the same ones, so a rename has to reach all
// three texts and docKey.
const char *const docSql =
    "select data_doc, tip_doc, nr_doc, conts_doc, conta_doc, da_nu_contare, partener, com_int, reprezentind, loc, "
    "gr_chelt_ven_postc, conts_doc_tva, conta_doc_tva, conts_gar, conta_gar, conts_direct_coresp, conta_direct_coresp, "
    "da_nu_direct, conts_gar_tva, conta_gar_tva, emitent, conts_avans, conta_avans, moneda, activitate, tip_tratare_tva, "
    "nr_nir_client from doc where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc";
// data_expirare and locatie_magazie are read under the aliases data_tina and decont_tina, and the
// grid knows them by the aliases alone. The writtenAs map in the constructor turns them back into
// the table's columns when a line is posted, so an alias added here needs its pair there.
const char *const pozSql =
    "select data_doc, tip_doc, nr_doc, scv, articol, cant, pret, conts, conta, conts_venit, conta_venit, proc_tva, com_int, "
    "loc, gr_chelt_ven_postc, da_nu_repartizabil_marfa, tip_tratare_tva, activitate, lot, detaliu_articol, "
    "data_confirmare, data_sf, da_nu_avans, cod_rezervare_furn, val_furn_previz, furnizor, "
    "data_expirare as data_tina, locatie_magazie as decont_tina from doc_poz "
    "where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc order by scv";
// the entries have no key: each is found again by where it was read and its version
const char *const contareSql = "select ctid::text as ctid, xmin::text as xmin, * from doc_contare "
                               "where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc order by scv";

// Serves as the key of doc, as the first part of the key of doc_poz and as the link between the
// header and its two details.
const QStringList docKey{u"data_doc"_s, u"tip_doc"_s, u"nr_doc"_s};

// The button belongs to parent, which is also the context of the connection, so both end with the
// window. The action is moved into the lambda because it must outlive this call, and it runs
// guarded because a post or a refresh can fail on the server.
QPushButton *navButton(const QString &caption, QWidget *parent, QHBoxLayout *row, std::function<void()> action)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(caption);
    row->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, parent, [action = std::move(action)] { platform::guarded(action); });
    return b;
}

// A text box of the header; a pair of account boxes shares its caption with the first.
ui::RecordField box(const QString &field, const QString &caption, bool readOnly = false)
{
    return {.field = field, .caption = caption, .readOnly = readOnly};
}

// Fits fields whose column has the same name in the picker: with "loc" the picked row's loc goes
// into the header's loc. Where the names differ, the two lists must be written out as account
// does.
ui::RecordField picked(const QString &field, const QString &caption, const QString &picker)
{
    return {.field = field, .caption = caption, .picker = picker, .pickerFields = {field}, .targetFields = {field}};
}

// Both boxes of an account: the synthetic one with the caption and the "..." of the accounts,
// which fills the pair from one row of the picker.
QList<ui::RecordField> account(const QString &conts, const QString &conta, const QString &caption)
{
    // The two lists are matched by position: for the advance account, conts goes to conts_avans
    // and conta to conta_avans. The second box has neither caption nor picker, being filled from
    // the first one's.
    return {{.field = conts, .caption = caption, .picker = u"TfrmConta"_s, .pickerFields = {u"conts"_s, u"conta"_s},
             .targetFields = {conts, conta}},
            box(conta, QString())};
}

} // namespace

// The datasets come first because the header binding and the grids are built over them. Nothing is
// read here; the datasets wait for the parameters from openDocument.
TfrmContare_modif::TfrmContare_modif(QWidget *parent) : CorrectionDialog(parent)
{
    setObjectName(u"frmContare_modif"_s);
    setWindowTitle(u"frmContare_modif"_s);
    setModal(false);
    const db::Conn conn = db::Conn::conKUV;
    // A header can be corrected but neither added nor removed. Its key is read-only because the
    // lines and entries are attached through it.
    m_doc = dataset({.conn = conn, .selectSql = QLatin1String(docSql), .table = u"doc"_s, .keys = docKey,
                     .canInsert = false, .canDelete = false,
                     .readOnlyColumns = docKey + QStringList{u"partener"_s, u"reprezentind"_s, u"emitent"_s, u"moneda"_s}});
    // scv completes the document's key to that of one line. Deleting is switched off but inserting
    // is not, since the "+" button under the grid appends lines.
    m_poz = dataset({.conn = conn, .selectSql = QLatin1String(pozSql), .table = u"doc_poz"_s,
                     .keys = docKey + QStringList{u"scv"_s}, .canDelete = false,
                     .writtenAs = {{u"data_tina"_s, u"data_expirare"_s}, {u"decont_tina"_s, u"locatie_magazie"_s}},
                     .readOnlyColumns = {u"scv"_s, u"cant"_s, u"pret"_s}});
    // No key columns are given, as a row is identified by the ctid and xmin that contareSql
    // selects. PostgreSQL gives a row new values of both at every update, so a row changed
    // elsewhere since it was read is no longer found under the old ones.
    m_contare = dataset({.conn = conn, .selectSql = QLatin1String(contareSql), .table = u"doc_contare"_s,
                         .canDelete = false, .identity = {.byVersion = true}});
    // openDocument sets parameters on m_doc alone; the lines and entries get theirs through this
    // link.
    m_poz->setMaster(m_doc, docKey);
    m_contare->setMaster(m_doc, docKey);

    // The same seven columns are read-only in m_doc as well, so freeing one for correction takes a
    // change in both places. A box without caption stands beside the captioned one before it.
    QList<ui::RecordField> fields{box(u"data_doc"_s, u"Data_doc"_s, true), box(u"tip_doc"_s, u"Tip_doc"_s, true),
                                  box(u"nr_doc"_s, u"Nr_doc"_s, true),     box(u"partener"_s, u"Partener"_s, true),
                                  box(u"reprezentind"_s, QString(), true), box(u"emitent"_s, QString(), true),
                                  box(u"moneda"_s, QString(), true)};
    fields << account(u"conts_doc"_s, u"conta_doc"_s, u"Cont_doc"_s)
           << account(u"conts_doc_tva"_s, u"conta_doc_tva"_s, u"Cont_tva"_s)
           << account(u"conts_gar"_s, u"conta_gar"_s, u"Cont_gar"_s)
           << account(u"conts_gar_tva"_s, u"conta_gar_tva"_s, u"Cont_tva_gar"_s)
           << account(u"conts_direct_coresp"_s, u"conta_direct_coresp"_s, u"Cont_coresp"_s)
           << account(u"conts_avans"_s, u"conta_avans"_s, u"Cont_av"_s);
    fields << picked(u"com_int"_s, u"Comanda"_s, u"TfrmCom_int"_s) << picked(u"loc"_s, u"Loc"_s, u"TfrmLoc"_s)
           << picked(u"activitate"_s, u"Activitate"_s, u"TfrmActivitate"_s)
           << picked(u"tip_tratare_tva"_s, u"Tip_tva"_s, u"TfrmTip_tratare_tva"_s)
           << picked(u"gr_chelt_ven_postc"_s, u"GrChelt"_s, u"TfrmGr_Chelt_Ven_Postc"_s)
           << box(u"nr_nir_client"_s, u"MT940"_s)
           << ui::RecordField{.field = u"da_nu_contare"_s, .caption = u"D/N Contare"_s, .kind = ui::FieldKind::Check}
           << ui::RecordField{.field = u"da_nu_direct"_s, .caption = u"D/N Direct"_s, .kind = ui::FieldKind::Check};
    m_header = new ui::RecordBinding(*m_doc, fields, this, {.columns = 3, .topColumns = 3});

    // The parts of a CellPicker are the column that carries it, the picker, the picker's columns
    // and the grid columns they fill.
    const auto one = [](const QString &f, const QString &picker) { return CellPicker{f, picker, {f}, {f}}; };
    // The first list is what the grid shows, the second what may be typed in. They differ by scv,
    // cant and pret, the read-only columns of m_poz, and should stay in step with them.
    m_gridPoz = editGrid(m_poz,
                         {u"scv"_s, u"articol"_s, u"cant"_s, u"pret"_s, u"conts"_s, u"conta"_s, u"conts_venit"_s,
                          u"conta_venit"_s, u"proc_tva"_s, u"tip_tratare_tva"_s, u"da_nu_repartizabil_marfa"_s, u"com_int"_s,
                          u"loc"_s, u"gr_chelt_ven_postc"_s, u"activitate"_s, u"lot"_s, u"detaliu_articol"_s, u"data_sf"_s,
                          u"data_confirmare"_s, u"data_tina"_s, u"decont_tina"_s, u"da_nu_avans"_s, u"cod_rezervare_furn"_s,
                          u"val_furn_previz"_s, u"furnizor"_s},
                         {u"articol"_s, u"conts"_s, u"conta"_s, u"conts_venit"_s, u"conta_venit"_s, u"proc_tva"_s,
                          u"tip_tratare_tva"_s, u"da_nu_repartizabil_marfa"_s, u"com_int"_s, u"loc"_s, u"gr_chelt_ven_postc"_s,
                          u"activitate"_s, u"lot"_s, u"detaliu_articol"_s, u"data_sf"_s, u"data_confirmare"_s, u"data_tina"_s,
                          u"decont_tina"_s, u"da_nu_avans"_s, u"cod_rezervare_furn"_s, u"val_furn_previz"_s, u"furnizor"_s},
                         {{u"conts"_s, u"TfrmConta"_s, {u"conts"_s, u"conta"_s}, {u"conts"_s, u"conta"_s}},
                          {u"conts_venit"_s, u"TfrmConta"_s, {u"conts"_s, u"conta"_s}, {u"conts_venit"_s, u"conta_venit"_s}},
                          one(u"tip_tratare_tva"_s, u"TfrmTip_tratare_tva"_s), one(u"com_int"_s, u"TfrmCom_int"_s),
                          one(u"loc"_s, u"TfrmLoc"_s), one(u"gr_chelt_ven_postc"_s, u"TfrmGr_Chelt_Ven_Postc"_s)});
    // The columns are copied, changed and set back as a whole. The index is used unchecked because
    // data_sf is in the list above; taking it out there means taking this caption out too.
    QList<ui::ColumnSpec> pozColumns = m_gridPoz->columns();
    pozColumns[m_gridPoz->columnIndex(u"data_sf"_s)].caption = u"data_sf_bilet"_s;
    m_gridPoz->setColumns(pozColumns);
    // Passed both as the shown and as the editable columns, so even scv can be changed here; that
    // is possible because the entries are not found by it.
    const QStringList entries{u"scv"_s,       u"explicatie"_s, u"valoare_lei"_s, u"conts_db"_s,   u"conta_db"_s,
                              u"moneda_db"_s, u"valoare_db"_s, u"conts_cr"_s,    u"conta_cr"_s,   u"moneda_cr"_s,
                              u"valoare_cr"_s, u"jurnal"_s,    u"aplicatie"_s,   u"curs_db"_s,    u"curs_cr"_s,
                              u"proc_tva"_s,  u"com_int"_s,    u"loc"_s,         u"activitate"_s, u"gr_chelt_ven_postc"_s,
                              u"partener"_s};
    m_gridContare = editGrid(m_contare, entries, entries, {});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_header->widget());
    auto *nav = new QHBoxLayout;
    // A negative target means the last row, and one past the end stays on the last: with 4 rows,
    // ">" on row 3 asks for 4 and gets 3. Without rows only the boxes are loaded.
    const auto move = [this](int to) {
        if (m_doc->rowCount() > 0)
            m_doc->setCurrent(to < 0 ? m_doc->rowCount() - 1 : std::min(to, m_doc->rowCount() - 1));
        m_header->load();
    };
    navButton(u"|<"_s, this, nav, [move] { move(0); });
    // Held at 0 here, because from the first row the target would be -1, which move takes for the
    // last row.
    navButton(u"<"_s, this, nav, [this, move] { move(std::max(0, m_doc->current() - 1)); });
    navButton(u">"_s, this, nav, [this, move] { move(m_doc->current() + 1); });
    navButton(u">|"_s, this, nav, [move] { move(-1); });
    navButton(u"Edit"_s, this, nav, [this] { m_doc->edit(); });
    // If the post throws, the load is skipped and the boxes keep what the operator typed.
    navButton(u"Post"_s, this, nav, [this] { m_doc->post(); m_header->load(); });
    navButton(u"Cancel"_s, this, nav, [this] { m_doc->cancel(); m_header->load(); });
    navButton(u"Refresh"_s, this, nav, [this] { m_doc->refresh(); m_header->load(); });
    nav->addStretch(1);
    layout->addLayout(nav);
    // The buttons are added to the end of the layout, so it has to be called right after the grid
    // they belong to.
    const auto gridNavigator = [this, layout](ui::EditableDataset *ds) {
        auto *row = new QHBoxLayout;
        navButton(u"+"_s, this, row, [ds] { ds->append(); });
        navButton(u"Post"_s, this, row, [ds] { ds->post(); });
        navButton(u"Cancel"_s, this, row, [ds] { ds->cancel(); });
        navButton(u"Refresh"_s, this, row, [ds] { ds->refresh(); });
        row->addStretch(1);
        layout->addLayout(row);
    };
    layout->addWidget(m_gridPoz, 1);
    gridNavigator(m_poz);
    layout->addWidget(m_gridContare, 1);
    gridNavigator(m_contare);
    resize(1300, 640);
}

void TfrmContare_modif::openDocument(const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc)
{
    platform::guarded([&] {
        // a change not yet posted is the operator's: reading another document would drop or write it unseen
        for (const ui::EditableDataset *ds : std::as_const(m_datasets))
            if (ds->isEditing()) {
                platform::showMessage(QString::fromUtf8(masterdata::costing::pendingChangeMessage));
                // Leaves the guarded block before any parameter is touched, so the window stays on
                // the document it had.
                return;
            }
        m_doc->setParam(u"data_doc"_s, dataDoc);
        m_doc->setParam(u"tip_doc"_s, tipDoc);
        m_doc->setParam(u"nr_doc"_s, nrDoc);
        // Must come before the header is loaded, since the boxes take their values from the row
        // just read. The window is shown last, so a failed read does not bring up a window that
        // was hidden.
        readAll();
        m_header->load();
        ui::showWindow(this);
    });
}

void registerContareModif()
{
    // The name is the one other forms must use to reach this window.
    ui::registerForm<TfrmContare_modif>(u"TfrmContare_modif"_s);
}

} // namespace analyses::accounting
