/*
 * Imports a medicine price list from a named range of an Excel workbook into cana_medicamente and
 * then copies its prices to the articles. The steps run in order: delete the old list, choose a
 * file, pick a range, transfer the prices. m_book holds the open workbook between choosing and
 * picking, and m_efectuatImport tells the transfer whether there is a list to work from. Import
 * and transfer each run in one transaction, so an error leaves the tables as they were.
 */
#include "masterdata/article/cana/frm_actualizare_cana.h"

#include "db/dm_kuv.h"
#include "formats/xls_reader.h"
#include "platform/clock.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace masterdata {
namespace {

TfrmActualizareCana::OpenDialog &openDialog()
{
    // One dialog function shared by all windows of this class. While it is empty, askWorkbook()
    // uses the Qt file dialog.
    static TfrmActualizareCana::OpenDialog dialog;
    return dialog;
}

QString askWorkbook(QWidget *parent, const QString &folder, const QString &filter)
{
    if (const auto &d = openDialog())
        return d(parent, folder, filter);
    // Cancelling gives an empty name, which AlegeFisierClick() takes as nothing to do.
    return QFileDialog::getOpenFileName(parent, QString(), folder, filter);
}

// The list is read only in the grid. Its rows change only through import and deletion, which is
// why both refresh the dataset afterwards.
ui::NomenclatureSpec canaSpec()
{
    QList<ui::NomenclatureColumn> columns;
    for (const QString &f : {u"cod_cnpm"_s, u"cod_cim"_s, u"den_produs"_s, u"forma"_s, u"concentr"_s, u"firma"_s,
                             u"tara"_s, u"dci"_s, u"ambalaj"_s, u"grupa"_s, u"pret_rid"_s, u"pret_am"_s})
        columns << ui::NomenclatureColumn{.field = f, .caption = f};
    return {
        .className = u"TfrmActualizareCana"_s,
        .caption = u"Actualizare CANA"_s,
        .data = ui::readOnlyQuery(u"select * from cana_medicamente order by cod_cnpm"_s),
        .columns = columns,
        .inactiveFilter = false,
        .translate = false,
        .guard = ui::CloseGuardKind::None,
    };
}

// The placeholders must be the same names as the column entries in mapped, since importRows()
// builds the parameters from those.
constexpr auto insertSql =
    u"insert into cana_medicamente (cod_cnpm, cod_cim, den_produs, forma, concentr, firma, dci, ambalaj, grupa, "
    "pret_rid, pret_am, tara) values (:cod_cnpm, :cod_cim, :den_produs, :forma, :concentr, :firma, :dci, :ambalaj, "
    ":grupa, :pret_rid, :pret_am, :tara)";

// The list's columns and the range's columns they come from.
struct Mapped {
    const char16_t *column;
    const char16_t *source;
    bool price;
};
// Most names are the same on both sides, but firma comes from firma_app, tara from tara_app and
// ambalaj from amb. The price flag sends pret_rid and pret_am through priceValue() and the others
// through textValue().
constexpr Mapped mapped[] = {
    {u"cod_cnpm", u"cod_cnpm", false}, {u"cod_cim", u"cod_cim", false},   {u"den_produs", u"den_produs", false},
    {u"forma", u"forma", false},       {u"concentr", u"concentr", false}, {u"firma", u"firma_app", false},
    {u"dci", u"dci", false},           {u"ambalaj", u"amb", false},       {u"grupa", u"grupa", false},
    {u"pret_rid", u"pret_rid", true},  {u"pret_am", u"pret_am", true},    {u"tara", u"tara_app", false},
};

// A text column's value: a number in its shortest form, empty as null.
QVariant textValue(const QVariant &cell)
{
    const QString text = formats::xlsCellText(cell);
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A price: a number as stored, a text through the number parser (one that is no number is an
// error, never a null or a zero), empty as null.
QVariant priceValue(const QVariant &cell)
{
    // An empty cell and a text of blanks both give null, and the price transfer later skips rows
    // with a null price. A text such as "abc" throws, which undoes the whole import.
    if (!cell.isValid() || cell.isNull())
        return {};
    if (cell.typeId() == QMetaType::Double)
        return cell;
    const QString text = cell.toString().trimmed();
    if (text.isEmpty())
        return {};
    const auto number = platform::readTypedNumber(text);
    if (!number)
        throw platform::KuvError(u"'%1' is not a valid floating point value"_s.arg(cell.toString()));
    return number->value;
}

// Runs fn inside one transaction of the connection: all of it or nothing.
template <typename Fn>
void inTransaction(db::Conn c, Fn &&fn)
{
    // fn must run its statements on the same connection c, or they fall outside the transaction.
    db::TdmKUV &dm = db::dmKUV();
    dm.exec(c, u"begin"_s);
    try {
        fn(dm);
        dm.exec(c, u"commit"_s);
    } catch (...) {
        // A failing rollback is swallowed so that the caller gets the error that caused it, not
        // the one from the rollback.
        try {
            dm.exec(c, u"rollback"_s);
        } catch (...) {
        }
        throw;
    }
}

} // namespace

// The column names expected in the range, in their exact order. The position matters twice: the
// heading check compares column by column, and importRows() uses the index to find the cell.
// pret_prod, statut_frm, statut_anm and stare are checked but not stored.
const QStringList &TfrmActualizareCana::fieldsCana()
{
    static const QStringList fields = {u"cod_cnpm"_s,  u"cod_cim"_s,    u"den_produs"_s, u"forma"_s,
                                       u"concentr"_s,  u"firma_app"_s,  u"tara_app"_s,   u"dci"_s,
                                       u"amb"_s,       u"grupa"_s,      u"pret_prod"_s,  u"pret_rid"_s,
                                       u"pret_am"_s,   u"statut_frm"_s, u"statut_anm"_s, u"stare"_s};
    return fields;
}

QString TfrmActualizareCana::ministryAddress()
{
    return u"https://www.ms.ro/ro/informatii-de-interes-public/canamed/"_s;
}

// The replacement stays in force for every window until the next call; an empty function brings
// the Qt dialog back.
void TfrmActualizareCana::setOpenDialog(OpenDialog dialog)
{
    openDialog() = std::move(dialog);
}

TfrmActualizareCana::TfrmActualizareCana() : NomenclatureForm(canaSpec())
{
    okButton()->hide();

    auto *top = new QHBoxLayout;
    auto *choose = new QPushButton(u"Alege fisier EXCEL"_s, this);
    choose->setObjectName(u"btnAlegeFisier"_s);
    top->addWidget(choose);
    top->addWidget(new QLabel(u"Selectati Sheet-ul excel dorit pentru import"_s, this));
    m_sheets = new QComboBox(this);
    m_sheets->setObjectName(u"cbSheet"_s);
    m_sheets->setMinimumWidth(200);
    top->addWidget(m_sheets, 1);
    mainLayout()->insertLayout(0, top);

    auto *erase = new QPushButton(u"Stergere"_s, this);
    auto *transfer = new QPushButton(u"Actualizare preturi in Articole"_s, this);
    buttonRow()->insertWidget(0, erase);
    buttonRow()->insertWidget(1, transfer);

    m_link = new QLabel(this);
    m_link->setObjectName(u"hlMinisterulSanatatii"_s);
    m_link->setText(u"<a href=\"%1\">%1</a>"_s.arg(ministryAddress()));
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With this on, Qt would open the link itself and linkActivated would not be emitted, so the
    // handler below would not run.
    m_link->setOpenExternalLinks(false);
    m_link->setToolTip(u"Ministerul Sanatatii - CANA"_s);
    mainLayout()->addWidget(m_link);

    // Each handler runs inside platform::guarded() because Qt does not support exceptions leaving
    // a slot through its event loop.
    connect(choose, &QPushButton::clicked, this, [this] { platform::guarded([this] { AlegeFisierClick(); }); });
    // activated comes only from a choice made by the user, so filling the box in
    // AlegeFisierClick() starts no import. It also comes when the current entry is chosen again,
    // which lets the preselected first range be imported.
    connect(m_sheets, &QComboBox::activated, this,
            [this](int index) { platform::guarded([this, index] { ImportSheet(m_sheets->itemText(index)); }); });
    connect(erase, &QPushButton::clicked, this, [this] { platform::guarded([this] { StergereClick(); }); });
    connect(transfer, &QPushButton::clicked, this, [this] { platform::guarded([this] { ActualizarePreturiClick(); }); });
    connect(m_link, &QLabel::linkActivated, this, [this](const QString &address) {
        platform::guarded([this, address] { platform::shell().execute(this, u"open"_s, address); });
    });
}

TfrmActualizareCana::~TfrmActualizareCana() = default;

void TfrmActualizareCana::FormShow()
{
    // Rows left from an earlier session count as an import, so prices can be transferred without
    // reading the file again.
    m_efectuatImport = hasRows();
}

bool TfrmActualizareCana::hasRows()
{
    return dataset().isOpen() && dataset().rowCount() > 0;
}

void TfrmActualizareCana::AlegeFisierClick()
{
    // Cleared before any check, so a refused or cancelled choice also blocks the price transfer
    // until an import succeeds or the window is shown again.
    m_efectuatImport = false;
    m_selectedSheet.clear();
    if (hasRows()) {
        platform::showMessage(u"Stergeti datele din tabela, pentru a efectua importul"_s);
        return;
    }
    const QString file = askWorkbook(this, platform::documentsFolder(),
                                     u"Excel files (*.xls);;Excel workbook files (*.xls)"_s);
    if (file.isEmpty())
        return;
    // Opened into a local first: if the file cannot be read, the exception leaves the previous
    // workbook and its ranges in place.
    auto book = std::make_unique<formats::XlsWorkbook>(file);
    m_sheets->clear();
    m_book = std::move(book);
    // the workbook's named ranges; its worksheets are no choice
    m_sheets->addItems(m_book->rangeNames());
    m_sheets->setCurrentIndex(m_sheets->count() ? 0 : -1);
}

void TfrmActualizareCana::ImportSheet(const QString &name)
{
    if (!m_book)
        return;
    // two lists never mix: a second import waits for "Stergere"
    if (db::dmKUV().query(db::Conn::pgConn, u"select exists (select 1 from cana_medicamente)"_s).value(0, 0).toBool()) {
        // The check before this asks the table and not the grid, so rows added since the last
        // refresh, by another user for instance, also stop the import.
        platform::showMessage(u"Stergeti datele din tabela, pentru a efectua importul"_s);
        return;
    }
    try {
        importRows(name);
    } catch (...) {
        // Kept before anything else runs, so that handleException() gets the error of the import
        // even if the refresh fails as well.
        const std::exception_ptr error = std::current_exception();
        platform::guarded([this] { dataset().refresh(); });
        platform::showMessage(u"Nu se pot citi datele din sheet-ul EXCEL selectat !"_s);
        platform::showMessage(u"Nu se poate deschide sheet-ul EXCEL selectat !"_s);
        platform::handleException(error);
        return;
    }
    dataset().refresh();
    platform::showMessage(u"S-a efectuat importul"_s);
    m_efectuatImport = true;
}

void TfrmActualizareCana::importRows(const QString &name)
{
    m_selectedSheet = u"SELECT * FROM ["_s + name + u"]"_s;
    const formats::XlsRange range = m_book->range(name);
    const QStringList &fields = fieldsCana();
    if (range.columns.size() > fields.size())
        throw platform::KuvError(u"Cimpurile din import au fost schimbate.\rContactati PROIECTANTUL."_s);
    // Names must match exactly and in order: a range starting with cod_cim instead of cod_cnpm is
    // refused. A range with fewer columns gets past this loop if those it has are right; with 15
    // of the 16, the first row then fails with "Field 'stare' not found".
    for (qsizetype i = 0; i < range.columns.size(); ++i)
        if (range.columns[i] != fields[i])
            throw platform::KuvError(u"Cimpurile din import au fost schimbate.\rContactati PROIECTANTUL."_s);

    // the whole range or nothing: an error leaves the list as it was
    inTransaction(db::Conn::pgConn, [&](db::TdmKUV &dm) {
        for (const QVariantList &row : range.rows) {
            // a range short of a column fails at its first row
            if (range.columns.size() < fields.size())
                throw platform::KuvError(u"Field '%1' not found"_s.arg(fields[range.columns.size()]));
            db::Params params;
            for (const Mapped &m : mapped) {
                // The cell is found by its place in fieldsCana(), which the heading check has made
                // the same as its place in the range: ambalaj reads amb at index 8, pret_rid reads
                // index 11.
                const QVariant cell = row.value(fields.indexOf(QString::fromUtf16(m.source)));
                params.insert(QString::fromUtf16(m.column), m.price ? priceValue(cell) : textValue(cell));
            }
            dm.exec(db::Conn::pgConn, QString::fromUtf16(insertSql), params);
        }
    });
}

// Empties the whole table, which is what allows the next import. The flag is then taken from the
// refreshed list, so the price transfer is refused once no rows are left.
void TfrmActualizareCana::StergereClick()
{
    if (!hasRows())
        return;
    db::dmKUV().exec(db::Conn::pgConn, u"delete from cana_medicamente;"_s);
    dataset().refresh();
    m_efectuatImport = hasRows();
}

void TfrmActualizareCana::ActualizarePreturiClick()
{
    if (!m_efectuatImport) {
        platform::showMessage(u"Efectuati importul pentru a actualiza preturile."_s);
        return;
    }
    // the copy and the new prices together or neither; a medicine whose list row lacks a price
    // keeps its prices and its detail
    inTransaction(db::Conn::pgConn, [](db::TdmKUV &dm) {
        dm.exec(db::Conn::pgConn, u"drop table if exists articol_copie_cana"_s);
        // The copy holds the articles as they were just before this transfer and replaces the one
        // from the transfer before, so only one step back is kept.
        dm.exec(db::Conn::pgConn, u"create table articol_copie_cana as select * from articol order by articol"_s);
        // Articles are matched by cod_cnpm; those without one, or not in the list, are left alone.
        // pret_rid goes to both pret_ridicata and pret_vanz_lei, pret_am to pret_amanunt, and
        // detaliu_articol becomes PAM followed by pret_am.
        dm.exec(db::Conn::pgConn,
                u"update articol set detaliu_articol = 'PAM' || c.pret_am, pret_ridicata = c.pret_rid, "
                "pret_vanz_lei = c.pret_rid, pret_amanunt = c.pret_am, data_pret = :pAzi "
                "from cana_medicamente c "
                "where articol.cod_cnpm = c.cod_cnpm and c.pret_rid is not null and c.pret_am is not null"_s,
                {{u"pAzi"_s, platform::today()}});
    });
    platform::showMessage(u"S-au actualizat preturile articolelor."_s);
}

void registerCanaForms()
{
    // Registered as a class, not as a spec like the plain lists, because the constructor adds
    // controls and handlers to the list window.
    ui::registerForm<TfrmActualizareCana>(u"TfrmActualizareCana"_s);
}

} // namespace masterdata
