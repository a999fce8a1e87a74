/*
 * Builds two read-only windows that show what a lookup returned for a company, next to ticks for
 * the values to take over. The base constructor lays out the rows, and each window refills them on
 * every show event from the answers held by the partner card, which it finds through the form
 * registry. The caller therefore sets frm and has the card's answer in place before showing the
 * window; otherwise the boxes come up empty. Nothing here writes back to the card: OK just accepts
 * the dialog, and boxes and ticks are public for the caller to read.
 */
#include "masterdata/partner/frm_cui_lookup.h"

#include "masterdata/partner/frm_partener_forma.h"
#include "platform/errors.h"
#include "platform/wait_cursor.h"
#include "ui/form_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace masterdata {

using namespace Qt::StringLiterals;

namespace {

// Marks "no date" in a source's answer; compared as text in the dd.MM.yyyy form, so both sides
// must use that format.
const QString zeroDate = u"30.12.1899"_s;

// The registry knows the card by its class name with the leading T, while frm is compared with the
// name without it. The cast gives null when the instance is absent or of another type, so callers
// test the result.
TfrmPartenerForma *partnerCard()
{
    return qobject_cast<TfrmPartenerForma *>(ui::FormRegistry::instance().instanceOf(u"TfrmPartenerForma"_s));
}

} // namespace

// With withLocality false, the locality box and its tick are not created and their pointers stay
// null. The lambdas share row, so the order of the calls below is the order on screen.
CuiLookupDialog::CuiLookupDialog(const QString &name, bool withLocality)
{
    setObjectName(name);
    setWindowTitle(name);
    auto *grid = new QGridLayout(this);
    int row = 0;
    // Every value box is made here with the dialog as parent, which owns it and lets clearBoxes()
    // find it by type.
    const auto box = [&](const QString &objectName) {
        auto *le = new QLineEdit(this);
        le->setObjectName(objectName);
        le->setReadOnly(true);
        le->setEnabled(false);
        QFont f = le->font();
        f.setBold(true);
        le->setFont(f);
        return le;
    };
    const auto tick = [&](const QString &objectName, const QString &caption, bool ticked) {
        auto *cb = new QCheckBox(caption, this);
        cb->setObjectName(objectName);
        cb->setChecked(ticked);
        return cb;
    };
    // The value spans columns 1 to 4, because the registration row further down needs four boxes
    // side by side in that space.
    const auto line = [&](QWidget *left, QWidget *value) {
        grid->addWidget(left, row, 0);
        grid->addWidget(value, row, 1, 1, 4);
        ++row;
    };
    cxTextEdit1Cui = box(u"cxTextEdit1Cui"_s);
    line(new QLabel(u"CUI"_s, this), cxTextEdit1Cui);
    cxTextEdit4Nume = box(u"cxTextEdit4Nume"_s);
    cxCheckBox4Nume = tick(u"cxCheckBox4Nume"_s, u"Nume"_s, true);
    line(cxCheckBox4Nume, cxTextEdit4Nume);
    cxTextEdit2Adresa = box(u"cxTextEdit2Adresa"_s);
    cxCheckBox2Adresa = tick(u"cxCheckBox2Adresa"_s, u"Adresa"_s, true);
    line(cxCheckBox2Adresa, cxTextEdit2Adresa);
    if (withLocality) {
        cxTextEdit3Localitate = box(u"cxTextEdit3Localitate"_s);
        cxCheckBox3Localitate = tick(u"cxCheckBox3Localitate"_s, u"Localitate"_s, false);
        line(cxCheckBox3Localitate, cxTextEdit3Localitate);
    }
    cxTextEdit5Telefon = box(u"cxTextEdit5Telefon"_s);
    cxCheckBox5Telefon = tick(u"cxCheckBox5Telefon"_s, u"Telefon"_s, true);
    line(cxCheckBox5Telefon, cxTextEdit5Telefon);
    cxTextEdit6NrInmatriculare = box(u"cxTextEdit6NrInmatriculare"_s);
    cxTextEdit6_1J = box(u"cxTextEdit6_1J"_s);
    cxTextEdit6_2Nr = box(u"cxTextEdit6_2Nr"_s);
    cxDateEdit6_3Data = box(u"cxDateEdit6_3Data"_s);
    cxCheckBox6NrInmatriculare = tick(u"cxCheckBox6NrInmatriculare"_s, u"NrInmatriculare"_s, true);
    // Placed by hand, not through line(): one tick governs the whole number, its two parts and the
    // date, so row has to be advanced here as well.
    grid->addWidget(cxCheckBox6NrInmatriculare, row, 0);
    grid->addWidget(cxTextEdit6NrInmatriculare, row, 1);
    grid->addWidget(cxTextEdit6_1J, row, 2);
    grid->addWidget(cxTextEdit6_2Nr, row, 3);
    grid->addWidget(cxDateEdit6_3Data, row, 4);
    ++row;
    cxTextEdit7NrAutorizatie = box(u"cxTextEdit7NrAutorizatie"_s);
    cxCheckBox7NrAutorizatie = tick(u"cxCheckBox7NrAutorizatie"_s, u"NrAutorizatie"_s, false);
    line(cxCheckBox7NrAutorizatie, cxTextEdit7NrAutorizatie);
    cxTextEdit8Judet = box(u"cxTextEdit8Judet"_s);
    cxCheckBox8Judet = tick(u"cxCheckBox8Judet"_s, u"Judet"_s, false);
    line(cxCheckBox8Judet, cxTextEdit8Judet);
    // Two check boxes carry the same caption: this disabled one displays the answer in the value
    // column, the other on the left is the operator's take-over tick.
    cxCheckBox9DaNuPlatitoareTVA = tick(u"cxCheckBox9DaNuPlatitoareTVA"_s, u"PlatitoareTVA"_s, false);
    cxCheckBox9DaNuPlatitoareTVA->setEnabled(false);
    cxCheckBox9PlatitoareTVA = tick(u"cxCheckBox9PlatitoareTVA"_s, u"PlatitoareTVA"_s, true);
    line(cxCheckBox9PlatitoareTVA, cxCheckBox9DaNuPlatitoareTVA);
    cxTextEdit10CodPostal = box(u"cxTextEdit10CodPostal"_s);
    cxCheckBox10CodPostal = tick(u"cxCheckBox10CodPostal"_s, u"CodPostal"_s, true);
    line(cxCheckBox10CodPostal, cxTextEdit10CodPostal);
    cxButton2 = new QPushButton(u"OK"_s, this);
    cxButton2->setObjectName(u"cxButton2"_s);
    cxButton2->setDefault(true);
    connect(cxButton2, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(cxButton2, row, 4);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// An empty box parses to an invalid QDate, so callers test isValid() before using the result.
QDate CuiLookupDialog::registrationDate() const
{
    return QDate::fromString(cxDateEdit6_3Data->text(), u"dd.MM.yyyy"_s);
}

// Writes the same format registrationDate() reads, so 5 March 2004 is stored as "05.03.2004" and
// comes back unchanged; an invalid date empties the box.
void CuiLookupDialog::setRegistrationDate(const QDate &date)
{
    cxDateEdit6_3Data->setText(date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : QString());
}

void CuiLookupDialog::clearBoxes()
{
    // Searching by type covers the locality box only where it was created, so no null check is
    // needed. The indicator is a check box and is reset separately.
    for (QLineEdit *le : findChildren<QLineEdit *>())
        le->clear();
    cxCheckBox9DaNuPlatitoareTVA->setChecked(false);
}

TfrmCuiOpenApi::TfrmCuiOpenApi() : CuiLookupDialog(u"frmCuiOpenApi"_s, true) {}

void TfrmCuiOpenApi::showEvent(QShowEvent *event)
{
    // nothing of an earlier company stays on screen
    clearBoxes();
    TfrmPartenerForma *card = partnerCard();
    if (frm == QLatin1String("frmPartenerForma") && card) {
        const lookup::CuiOpenApiRaspuns &r = card->raspunsuri().openApi;
        cxTextEdit1Cui->setText(r.raspunsCui);
        cxTextEdit2Adresa->setText(r.raspunsAdresa);
        cxTextEdit3Localitate->setText(r.raspunsLocalitate);
        cxTextEdit4Nume->setText(r.raspunsNume);
        cxTextEdit5Telefon->setText(r.raspunsTelefon);
        cxTextEdit6NrInmatriculare->setText(r.raspunsNrInmatriculare);
        cxTextEdit6_1J->setText(r.raspunsJ);
        cxTextEdit6_2Nr->setText(r.raspunsNr);
        // The date depends on the box filled just above: with that one empty, the date box keeps
        // the blank left by clearBoxes().
        if (!cxTextEdit6_1J->text().isEmpty())
            setRegistrationDate(r.raspunsData);
        cxTextEdit7NrAutorizatie->setText(r.raspunsNrAutorizatie);
        cxTextEdit8Judet->setText(r.raspunsJudet);
        cxCheckBox9DaNuPlatitoareTVA->setChecked(r.raspunsPlatitoareTVA);
        cxTextEdit10CodPostal->setText(r.raspunsCodPostal);
    }
    CuiLookupDialog::showEvent(event);
}

TfrmCuiMinisterulFinantelorPublice::TfrmCuiMinisterulFinantelorPublice()
    : CuiLookupDialog(u"frmCuiMinisterulFinantelorPublice"_s, false)
{
}

void TfrmCuiMinisterulFinantelorPublice::showEvent(QShowEvent *event)
{
    // Lasts to the end of the function, so the wait cursor also covers the base class's show
    // handling.
    platform::WaitCursor wait;
    clearBoxes();
    // OK is disabled first and enabled again as the last step of the fill. With another caller, no
    // card, or an error while reading the answer, it stays disabled and an incomplete answer can't
    // be accepted by the button.
    cxButton2->setEnabled(false);
    TfrmPartenerForma *card = partnerCard();
    if (frm == QLatin1String("frmPartenerForma") && card) {
        const TfrmPartenerForma::Raspunsuri &all = card->raspunsuri();
        const report::CuiMfinRezultat &r = all.mfin;
        cxTextEdit1Cui->setText(all.pCui);
        cxTextEdit2Adresa->setText(r.adresa);
        cxTextEdit4Nume->setText(r.partener);
        cxTextEdit5Telefon->setText(r.telefon);
        cxTextEdit6NrInmatriculare->setText(r.nrRegCom);
        // The source gives the number as one text; it is shown whole above and cut into parts
        // here. Parts that come back empty leave their boxes blank.
        const lookup::NrInmatriculare parts = lookup::cutNrInmatriculare(r.nrRegCom);
        if (!parts.j.isEmpty())
            cxTextEdit6_1J->setText(parts.j);
        if (!parts.nr.isEmpty())
            cxTextEdit6_2Nr->setText(parts.nr);
        // Only the year is known from the number, so 1 January stands in for the day: "2004"
        // becomes 2004-01-01 and is shown as "01.01.2004". A year part shorter than two characters
        // means no date; a longer one that makes no valid date raises an error naming the text.
        QDate data;
        if (parts.an.size() >= 2) {
            data = QDate::fromString(parts.an + u"-01-01"_s, u"yyyy-MM-dd"_s);
            if (!data.isValid())
                throw platform::KuvError(u"'%1-01-01' is not a valid date"_s.arg(parts.an));
        }
        if (!cxTextEdit6_1J->text().isEmpty() && data.isValid() && data.toString(u"dd.MM.yyyy"_s) != zeroDate)
            setRegistrationDate(data);
        cxTextEdit7NrAutorizatie->setText(r.actAutorizatie);
        cxTextEdit8Judet->setText(r.judetul);
        // The answer holds a date, not a yes or no, so the indicator is derived: 01.07.2010 ticks
        // it, while an invalid date or 30.12.1899 leaves it clear.
        const QDate tva = r.taxaPeValoareaAdaugata;
        cxCheckBox9DaNuPlatitoareTVA->setChecked(tva.isValid() && tva.toString(u"dd.MM.yyyy"_s) != zeroDate);
        cxTextEdit10CodPostal->setText(r.codPostal);
        cxButton2->setEnabled(true);
    }
    CuiLookupDialog::showEvent(event);
}

void TfrmCuiMinisterulFinantelorPublice::closeEvent(QCloseEvent *event)
{
    // Replaces the cursor on top of the override stack without popping it, so whoever set it can
    // still restore it in balance. With no override set there is nothing to change.
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(QCursor(Qt::ArrowCursor));
    CuiLookupDialog::closeEvent(event);
}

// The forms are registered under their class names, which differ from the object names passed to
// the constructors by the leading T.
void registerCuiLookupDialogs()
{
    ui::registerForm<TfrmCuiOpenApi>(u"TfrmCuiOpenApi"_s);
    ui::registerForm<TfrmCuiMinisterulFinantelorPublice>(u"TfrmCuiMinisterulFinantelorPublice"_s);
}

} // namespace masterdata
