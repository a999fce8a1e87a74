/*
 * Builds the list of accounting entries for one calendar month and lets the operator fill in
 * missing accounts, filter the faulty rows and open a document for correction. A search passes the
 * month check, writes the period to the database, tops up the bank deposits, has the server create
 * the entries and then loads them into the grid. The order matters because the later statements
 * read what the earlier ones wrote. The buttons work beside the search: two run assignment
 * functions on the server without reloading the grid, and two work on the rows already loaded. A
 * small dialog, fetched through the form registry, interrupts the search when deposits lack an
 * exchange rate.
 */
#include "analyses/accounting/contare_doc_form.h"

#include "analyses/accounting/contare_doc_queries.h"
#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "platform/wait_cursor.h"
#include "shell/login_state.h"
#include "ui/date_edit.h"
#include "ui/form_availability.h"
#include "ui/form_registry.h"
#include "ui/grid_handover.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace analyses::accounting {

using db::Conn;

namespace {

// Names a form that is registered elsewhere, so the code here reaches it through the registry and
// must cope with its absence.
const QString correctionClass = QStringLiteral("TfrmContare_modif");
const QString checkClass = QStringLiteral("TfrmDepozit_bancar_curs_verif");
const char *const monthMessage =
    "Pentru a obtine situatii coerente alegeti o perioada care sa apartina aceleiasi luni calendaristice";
const char *const nelistateWarning = "--ATENTIE aveti Facturi emise pe calculator Nelistate ! ";
// Compared whole with the company's tip_contabilitate, so a different spelling or spacing in the
// database switches the extra step of runSearch off.
const char *const notaIfnAccounting = "Ordin BNR 27/2011";

// The company's own assignment functions by fiscal code, in the order they are tried; whether a
// true result says so in a fixed message or shows the result as text.
struct CustomAssignment {
    // Rows with fewer than three codes leave the remaining places null, and a search must test for
    // null before comparing.
    std::array<const char *, 3> codes;
    // The bare name that customFunction returns; sql calls the same function, so the two have to
    // change together.
    const char *function;
    // Must name its single column "result", because ContarePersonalizata reads it by that name.
    const char *sql;
    bool resultAsText;
};

// No code stands in two rows, so the order does not decide which function runs. A new row also
// needs a larger array size here and its codes in customShownCodes, or the button stays hidden for
// that company.
constexpr std::array<CustomAssignment, 10> customAssignments{{
    {{"RO9919750", "35249170", "23791087"}, "o_zeradadari_update_conturi", "select o_zeradadari_update_conturi() as result", false},
    {{"RO16128511"}, "z_odize_vazer_azodir_evavizo", "select z_odize_vazer_azodir_evavizo() as result", false},
    {{"RO16838691"}, "d_azar_uzuza_zuvazor_udadad_uzazira", "select d_azar_uzuza_zuvazor_udadad_uzazira() as result", false},
    {{"RO17011969"}, "o_zadaza_update_conturi", "select o_zadaza_update_conturi() as result", false},
    {{"RO17043146"}, "d_oder_urudoz_avuviro", "select d_oder_urudoz_avuviro() as result", false},
    {{"RO28256271"}, "o_virez_ezude_update_conturi", "select o_virez_ezude_update_conturi() as result", true},
    {{"RO15279540"}, "o_vuzazurarod_update_conturi", "select o_vuzazurarod_update_conturi() as result", true},
    {{"RO32429907"}, "o_abc_update_conturi", "select o_abc_update_conturi() as result", true},
    {{"RO9638020", "9638020"}, "r_uvurarudo_zaroru_vurazav", "select r_uvurarudo_zaroru_vurazav() as result", true},
    {{"RO6842431", "6842431"}, "o_contab_contare_implicita_happy", "select o_contab_contare_implicita_happy() as result", true},
}};

// The codes for which the button is shown: those of the table but 6842431 without its prefix.
constexpr std::array<const char *, 13> customShownCodes{
    "RO9919750",  "35249170",   "23791087",   "RO16128511", "RO16838691", "RO17011969", "RO17043146",
    "RO28256271", "RO15279540", "RO32429907", "RO9638020",  "9638020",    "RO6842431"};

// Leaves the caption an empty string when none is given, so col("casa") sets the field alone while
// col("conts", "conts_db") sets both.
const ColumnDecl col(const char *field, const char *caption = nullptr)
{
    return {.field = QString::fromLatin1(field), .caption = caption ? QString::fromLatin1(caption) : QString()};
}

// The query takes no parameters: the period reaches it through what Contare_Doc_Creare prepares.
// writeDataList is off because runSearch writes that row itself, at the point where the deposits'
// check needs it. The hidden columns still have to come from the query, since FiltruErori filters
// on filtru_erori, and ModificareDocument likewise depends on data_doc, tip_doc and nr_doc.
AnalysisSpec contareSpec()
{
    return {
        .className = QStringLiteral("TfrmContare_Doc"),
        .caption = QStringLiteral("Contare Documente"),
        .conn = Conn::pgConnGrid,
        .sql = QString::fromUtf8(Contare_Doc_Query),
        .writeDataList = false,
        .period = PeriodDefault::AccountingDatesIncep,
        .search = SearchKind::Busy,
        .layoutKey = QStringLiteral("contare_documente_primare"),
        .footerSums = {QStringLiteral("valoare_lei"), QStringLiteral("valoare"), QStringLiteral("valoare_coresp")},
        .quickFilterFields = {QStringLiteral("conts"), QStringLiteral("conts_coresp"), QStringLiteral("tip_doc"),
                              QStringLiteral("partener"), QStringLiteral("articol"), QStringLiteral("casa"),
                              QStringLiteral("deb_cred"), QStringLiteral("banca_eu")},
        .preselectedFilterField = QStringLiteral("conts"),
        .translate = true,
        .searchButton = false,
        .columns = {col("conts", "conts_db"), col("conta", "conta_db"), col("conts_coresp", "conts_cr"),
                    col("conta_coresp", "conta_cr"), col("valoare_lei"), col("reprezentind"), col("data_doc"),
                    col("tip_doc"), col("nr_doc"), col("com_int"), col("grupa_articol"), col("loc"), col("jurnal"),
                    col("moneda", "moneda_db"), col("valoare", "valoare_db"), col("moneda_coresp", "moneda_cr"),
                    col("valoare_coresp", "valoare_cr"), col("aplicatie"), col("scv"), col("articol"),
                    col("detaliu_articol"), col("partener"), col("imp_taxa"), col("activitate"), col("lot"),
                    col("magazie_sursa"), col("da_nu_contare"), col("da_nu_validat_contabil"),
                    col("da_nu_in_postcalcul"), col("nr_obiect"), col("gr_chelt_ven_postc"), col("casa"),
                    col("banca_eu"), col("cont_banca_eu"), col("deb_cred"), col("eu_punct_lucru"), col("eroare1"),
                    col("eroare2"), col("eroare3"), col("data_contare"), col("data_incep"), col("data_sf"),
                    col("capitol_bugetar"), col("traducere_engleza"), col("den_capitol_bugetar"),
                    col("cont_db_ext"), col("den_cont_db_ext"), col("cont_cr_ext"), col("den_cont_cr_ext"),
                    col("canal_vanzare"), col("tara_vanzare"), col("gr_canal_vanzare"),
                    {.field = QStringLiteral("explicatie"), .hidden = true},
                    {.field = QStringLiteral("eu_punct_lucru_procesare"), .hidden = true},
                    {.field = QStringLiteral("filtru_erori"), .hidden = true}},
    };
}

} // namespace

TfrmContare_Doc::TfrmContare_Doc(QWidget *parent) : AnalysisForm(contareSpec(), parent)
{
    setObjectName(QStringLiteral("frmContare_Doc"));
    auto *box = new QGroupBox(this);
    auto *bl = new QHBoxLayout(box);
    m_implicit = new QPushButton(QStringLiteral("Atribuire conturi implicite"), box);
    m_implicit->setObjectName(QStringLiteral("btnAtribuireImplicita"));
    m_implicit->setToolTip(QStringLiteral("Atribuie conturile implicite documentelor care au conturile necompletate"));
    m_custom = new QPushButton(QStringLiteral("Contare Personalizata"), box);
    m_custom->setObjectName(QStringLiteral("btnContarePersonalizata"));
    m_errors = new QPushButton(QStringLiteral("Filtru Erori"), box);
    m_errors->setObjectName(QStringLiteral("btnFiltruErori"));
    m_modif = new QPushButton(QStringLiteral("Modificare document"), box);
    m_modif->setObjectName(QStringLiteral("btnModificareDocument"));
    for (QPushButton *b : {m_implicit, m_custom, m_errors, m_modif})
        bl->addWidget(b);
    topRow()->addWidget(box);
    ui::enableWhenRegistered(m_modif, correctionClass);
    connect(m_implicit, &QPushButton::clicked, this, &TfrmContare_Doc::AtribuireConturiImplicite);
    connect(m_custom, &QPushButton::clicked, this, &TfrmContare_Doc::ContarePersonalizata);
    connect(m_errors, &QPushButton::clicked, this, &TfrmContare_Doc::FiltruErori);
    connect(m_modif, &QPushButton::clicked, this, &TfrmContare_Doc::ModificareDocument);

    // The window's help page, under the workstation's help address.
    m_help = new QLabel(QStringLiteral("<a href=\"help\">help</a>"), this);
    m_help->setObjectName(QStringLiteral("lblHelp"));
    topRow()->addWidget(m_help);
    // The href is a mere placeholder. QLabel does not open links by itself unless told to, so it
    // emits linkActivated and the real address is put together at the click.
    connect(m_help, &QLabel::linkActivated, this, [this] {
        platform::guarded([this] {
            platform::shell().execute(this, QStringLiteral("open"), platform::helpRoot() + QStringLiteral("TfrmContare_Doc.html"));
        });
    });

    m_nelistate = new QLabel(this);
    m_nelistate->setObjectName(QStringLiteral("lblNelistate"));
    // Placed right after the grid in the main layout, so the warning about unlisted invoices
    // appears directly beneath the entries.
    mainLayout()->insertWidget(mainLayout()->indexOf(grid()) + 1, m_nelistate);
}

// Compares the code exactly, prefix included, so "RO9638020" and "9638020" need separate places in
// the table. An unknown code gives an empty string.
QString TfrmContare_Doc::customFunction(const QString &codCci)
{
    for (const CustomAssignment &a : customAssignments)
        for (const char *code : a.codes)
            if (code && codCci == QLatin1String(code))
                return QString::fromLatin1(a.function);
    return {};
}

bool TfrmContare_Doc::customShown(const QString &codCci)
{
    return std::any_of(customShownCodes.cbegin(), customShownCodes.cend(),
                       [&codCci](const char *code) { return codCci == QLatin1String(code); });
}

// Uses the cached record if it has a row and knows the field, and otherwise queries the database,
// so a call can throw. With no company record at all the result is empty, which matches none of
// the assignment codes.
QString TfrmContare_Doc::companyField(const QString &field)
{
    // The company record read at start-up; a window opened without it reads it now.
    const db::RowSet &eu = db::dmKUV().dsEuRows;
    if (!eu.isEmpty() && eu.indexOf(field) >= 0)
        return eu.text(0, field);
    const db::RowSet rows = db::dmKUV().open(db::TdmKUV::dsEuPg);
    return rows.isEmpty() ? QString() : rows.text(0, field);
}

void TfrmContare_Doc::showEvent(QShowEvent *event)
{
    AnalysisForm::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; the company has not changed then, so the lookup is skipped.
    if (event->spontaneous())
        return;
    platform::guarded([this] { m_custom->setVisible(customShown(companyField(QStringLiteral("cod_cci")))); });
}

// Accepts 1 to 31 January of one year and refuses 31 January to 1 February. The year is compared
// too, as January of two different years would pass on the month alone. The exception is what
// stops the search after the message; runSearch does not repeat the test.
void TfrmContare_Doc::checkSearch()
{
    const QDate start = dataIncep()->date();
    const QDate end = dataSf()->date();
    if (start.year() != end.year() || start.month() != end.month()) {
        platform::showMessage(QString::fromUtf8(monthMessage));
        throw platform::SilentAbort{};
    }
}

void TfrmContare_Doc::runSearch()
{
    db::TdmKUV &dm = db::dmKUV();
    const QDate start = dataIncep()->date();
    const QDate end = dataSf()->date();
    const db::Params period{{QStringLiteral("data_incep"), start}, {QStringLiteral("data_sf"), end}};

    // The entries are read again from nothing: a step that fails leaves the grid empty, never the
    // rows of another period under this one.
    loadRows(db::RowSet::Builder().finish());

    // The period first, on the connection the deposits' check reads it from.
    writeDataListRow(Conn::conKUV, {{QStringLiteral("data_incep"), start}, {QStringLiteral("data_sf"), end}});

    // Deposit entries are generated just for companies with a row in depozit_bancar_fond, and
    // before the entries are created further down.
    if (!dm.query(Conn::pgConn, QStringLiteral("select * from depozit_bancar_fond")).isEmpty()) {
        dm.exec(Conn::pgConn, QStringLiteral("select o_gen_genereaza_depozite_ist_dob()"));
        auto *check = ui::FormRegistry::instance().get<TfrmDepozit_bancar_curs_verif>(checkClass);
        // requery fills the dialog and counts its rows in one step, so it opens already filled and
        // stays away when there is nothing to correct. exec blocks the search until the operator
        // closes it; the search then goes on whatever the dialog returned.
        if (check && check->requery() > 0)
            check->exec();
    }

    // Runs ahead of Contare_Doc_Creare and, unlike the other steps, passes the current user along
    // with the period.
    if (companyField(QStringLiteral("tip_contabilitate")) == QLatin1String(notaIfnAccounting))
        dm.exec(Conn::pgConn, QStringLiteral("SELECT o_contab_notaIFN(:pdata_incep, :pdata_sf, :pemitent)"),
                {{QStringLiteral("pdata_incep"), start},
                 {QStringLiteral("pdata_sf"), end},
                 {QStringLiteral("pemitent"), shell::gl().glUser}});

    // A failure here shows the server's text with the warning cleared.
    try {
        // Has to precede the query below, which receives no dates and would otherwise not reflect
        // the period just entered.
        dm.exec(Conn::pgConn, QString::fromUtf8(Contare_Doc_Creare), period);
        loadRows(dm.query(spec().conn, querySql(), {}));
        // Comes after loadRows, so if this query fails the entries of the new period have already
        // been handed over and the catch clears the label alone.
        const db::RowSet nelistate = dm.query(Conn::pgConn, QString::fromUtf8(Contare_Doc_Nelistate), period);
        m_nelistate->setText(nelistate.isEmpty() ? QString() : QString::fromUtf8(nelistateWarning));
    } catch (...) {
        m_nelistate->clear();
        throw;
    }
}

// Both functions are run for their effect and their rows are dropped; the second alone receives
// the period from the form. The grid keeps its old rows, which is why the message asks for a new
// search.
void TfrmContare_Doc::AtribuireConturiImplicite()
{
    platform::guarded([this] {
        {
            // The inner block ends the wait cursor before the message box opens.
            platform::WaitCursor hourglass;
            db::TdmKUV &dm = db::dmKUV();
            dm.query(Conn::pgConn, QStringLiteral("select * from o_contab_contare_implicita()"));
            dm.query(Conn::pgConn, QStringLiteral("select * from o_zizin_cont_upd(:data_incep,:data_sf)"),
                     {{QStringLiteral("data_incep"), dataIncep()->date()},
                      {QStringLiteral("data_sf"), dataSf()->date()}});
        }
        platform::showMessage(
            QStringLiteral("Documentele au fost contate cu valorile implicite. Rulati din nou functia de cautare"));
    });
}

// Repeats the match of customFunction because it needs the whole table row, for the statement and
// the kind of message.
void TfrmContare_Doc::ContarePersonalizata()
{
    platform::guarded([this] {
        const QString code = companyField(QStringLiteral("cod_cci"));
        const auto found = std::find_if(customAssignments.cbegin(), customAssignments.cend(), [&code](const CustomAssignment &a) {
            return std::any_of(a.codes.cbegin(), a.codes.cend(),
                               [&code](const char *c) { return c && code == QLatin1String(c); });
        });
        if (found == customAssignments.cend()) {
            platform::showMessage(QStringLiteral("Nu aveti contare personalizata!"));
            return;
        }
        bool result = false;
        try {
            platform::WaitCursor hourglass;
            const db::RowSet rows = db::dmKUV().query(Conn::pgConn, QString::fromLatin1(found->sql));
            // No row, or a null result, counts as false, and the method then ends without a
            // message.
            result = !rows.isEmpty() && rows.value(0, QStringLiteral("result")).toBool();
        } catch (...) {
            // The wait cursor is already gone here, since leaving the try block destroyed it.
            // Handling the error here shows the text as an error and skips the success message.
            platform::messages().show(platform::exceptionText(std::current_exception()), platform::MessageKind::Error);
            return;
        }
        if (!result)
            return;
        platform::showMessage(found->resultAsText ? QStringLiteral("True")
                                                  : QStringLiteral("S-a realizat contarea personalizata!"));
    });
}

// Works on the rows in the grid without a new search, relying on the hidden filtru_erori column
// computed by the query.
void TfrmContare_Doc::FiltruErori()
{
    // A row without a journal or with any of the three errors.
    grid()->setFilter({{QStringLiteral("filtru_erori"), ui::FilterOp::Equal, true}});
    grid()->setFilterActive(true);
}

void TfrmContare_Doc::ModificareDocument()
{
    platform::guarded([this] {
        // The row the operator sees as current, however the grid is sorted, filtered or grouped.
        const int r = grid()->currentSourceRow();
        // A negative index means there is no current row, as in an empty grid; the upper bound
        // keeps the reads below inside the loaded rows.
        if (r < 0 || r >= rows().rowCount())
            return;
        QWidget *w = ui::FormRegistry::instance().get(correctionClass);
        if (!w)
            return;
        // Called by name through Qt's meta-object system, so this code needs no header of the
        // correction form. The compiler checks neither the name nor the arguments: openDocument
        // must stay a slot or invokable taking a QDate and two QStrings, in the order date, type,
        // number.
        QMetaObject::invokeMethod(w, "openDocument", Qt::DirectConnection,
                                  Q_ARG(QDate, rows().date(r, QStringLiteral("data_doc"))),
                                  Q_ARG(QString, rows().text(r, QStringLiteral("tip_doc"))),
                                  Q_ARG(QString, rows().text(r, QStringLiteral("nr_doc"))));
    });
}

TfrmDepozit_bancar_curs_verif::TfrmDepozit_bancar_curs_verif(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDepozit_bancar_curs_verif"));
    setWindowTitle(QStringLiteral("Verificare cursuri depozite bancare"));
    auto *layout = new QVBoxLayout(this);
    auto *l1 = new QLabel(QStringLiteral("Pentru inregistrarea corecta a depozite bancare actualizati cursurile:"), this);
    l1->setObjectName(QStringLiteral("Label1"));
    auto *l2 = new QLabel(
        QStringLiteral("Exista inregistrari depozite pentru care nu  se pot calcula valori in lei (valoare_lei =0) "), this);
    l2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(l1);
    layout->addWidget(l2);
    m_grid = new ui::DataGrid(this);
    layout->addWidget(m_grid, 1);
    resize(520, 360);
}

// Reads through conKUV, the connection on which runSearch has just written the period, so that row
// must be written first. The returned count decides whether runSearch opens the dialog.
int TfrmDepozit_bancar_curs_verif::requery()
{
    m_rows = db::dmKUV().query(Conn::conKUV, QString::fromUtf8(Depozit_Bancar_Curs_Verif_Query));
    ui::handOverRows(*m_grid, m_rows);
    return m_rows.rowCount();
}

void registerContareDoc()
{
    ui::registerForm<TfrmContare_Doc>(QStringLiteral("TfrmContare_Doc"));
    // Uses the same constant as the lookup in runSearch; under another name the lookup would find
    // nothing and the rate check would be skipped silently.
    ui::registerForm<TfrmDepozit_bancar_curs_verif>(checkClass);
}

} // namespace analyses::accounting
