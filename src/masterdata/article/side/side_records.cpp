// The side windows that show one record in boxes: more of the card's own row, and an animal's details.

#include "masterdata/article/side/side_records.h"

#include "db/dm_kuv.h"
#include "masterdata/article/side/article_side.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "ui/card_form.h"
#include "ui/form_availability.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_form.h"
#include "ui/translation_hook.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::FieldKind;
using ui::RecordField;

namespace {

// The field names must exist in the article card's dataset, since the boxes are bound to it and
// not to a query of their own. Two boxes share the caption "Contract", the date and the number,
// and are told apart only by their field.
QList<RecordField> alteInformatiiFields()
{
    return {
        {.field = u"data_aparitie"_s, .caption = u"Data_aparitie"_s, .kind = FieldKind::Date},
        {.field = u"data_ins"_s, .caption = u"Data_ins"_s, .kind = FieldKind::Date},
        {.field = u"emitent"_s, .caption = u"Emitent"_s},
        {.field = u"an_aparitie_carte"_s, .caption = u"An_aparitie"_s, .kind = FieldKind::Integer},
        {.field = u"nr_pagini_carte"_s, .caption = u"Nr_pag_carte"_s, .kind = FieldKind::Integer},
        {.field = u"isbn_carte"_s, .caption = u"ISBN"_s},
        {.field = u"categorie"_s, .caption = u"ObsDistributie"_s},
        {.field = u"articol_corect"_s, .caption = u"articol_corect"_s},
        {.field = u"data_contract_drept_autor"_s, .caption = u"Contract"_s, .kind = FieldKind::Date},
        {.field = u"nr_contract_drept_autor"_s, .caption = u"Contract"_s},
        {.field = u"nr_ani_valabilitate_contract"_s, .caption = u"Durata_contract"_s, .kind = FieldKind::Integer},
        {.field = u"data_valabilitate_contract_drept_autor"_s, .caption = u"Data_expirare"_s, .kind = FieldKind::Date},
        {.field = u"da_nu_carte_electronica"_s, .caption = u"CarteElectronica"_s, .kind = FieldKind::Check},
        {.field = u"procent_drept_autor_carte"_s, .caption = u"% DA carte"_s, .kind = FieldKind::Number},
        {.field = u"procent_deducere_editor"_s, .caption = u"% Deducere editor"_s, .kind = FieldKind::Number},
    };
}

// The cast gives null both when the registry returns no form and when it returns one that is not a
// `CardForm`. Either case ends in the exception, so the caller can use the result without a test.
ui::CardForm *articleCard()
{
    auto *card = dynamic_cast<ui::CardForm *>(ui::FormRegistry::instance().get(u"TfrmArticolForma"_s));
    if (!card)
        throw platform::KuvError(u"Fereastra TfrmArticolForma nu exista"_s);
    return card;
}

// The object name is set from the caption as written in the code, so it does not depend on the
// language shown. The class name is captured by copy, and the form is asked for at each click, not
// when the button is made.
QPushButton *formButton(QWidget *parent, const QString &caption, const QString &formClass)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(caption);
    QObject::connect(b, &QPushButton::clicked, parent,
                     [formClass] { platform::guarded([&] { ui::FormRegistry::instance().show(formClass); }); });
    ui::enableWhenRegistered(b, formClass);
    return b;
}

} // namespace

// The binding works on the card's own dataset, so this window stores nothing itself and must not
// be used after the card is gone. If the card cannot be found, `articleCard` throws and the window
// is not created. `load` comes last, when the boxes exist, to fill them from the current row.
TfrmArticolAlteInformatii::TfrmArticolAlteInformatii()
{
    setObjectName(u"frmArticolAlteInformatii"_s);
    setWindowTitle(u"frmArticolAlteInformatii"_s);
    auto *layout = new QVBoxLayout(this);
    m_binding = new ui::RecordBinding(articleCard()->dataset(), alteInformatiiFields(), this, {.columns = 1});
    layout->addWidget(m_binding->widget());
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(formButton(this, u"Autori"_s, u"TfrmArtAutoriCarte"_s));
    buttons->addWidget(formButton(this, u"ComenziTipar"_s, u"TfrmArticolComInt"_s));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_binding->load();
}

void TfrmArticolAlteInformatii::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The event arrives both when the window gains and when it loses activation; `isActiveWindow`
    // keeps just the first case. The texts are therefore translated again whenever the user comes
    // back to the window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        platform::guarded([this] { ui::translateForm(this); });
}

TfrmArticolDetaliiAnimale::TfrmArticolDetaliiAnimale()
    : m_ds(std::make_unique<ui::EditableDataset>(ui::DatasetSpec{
          .selectSql = u"select * from articol_detalii_animale where articol = :articol"_s,
          .table = u"articol_detalii_animale"_s,
          .keys = {u"articol"_s},
      }))
{
    setObjectName(u"frmArticolDetaliiAnimale"_s);
    setWindowTitle(u"frmArticolDetaliiAnimale"_s);
    // The parameter starts as null, so opening the dataset before an article is named finds no
    // record.
    m_ds->setParam(u"articol"_s, QVariant());
    // The article has no box, so a new record takes it from the parameter. The hooks run later
    // than this code: `afterPost` uses `m_binding`, which is created further down, so nothing may
    // be posted before the constructor has finished.
    m_ds->onNewRecord = [](ui::EditableDataset &ds) { ds.setField(u"articol"_s, ds.param(u"articol"_s)); };
    // the category box shows the category as it was stored
    m_ds->afterPost = [this](ui::EditableDataset &) { m_binding->load(); };

    auto *layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName(u"lblArticol"_s);
    layout->addWidget(m_label);
    // The "sex" box is made without entries; `readSexes` fills it at each show. Both store boxes
    // use the same picker and name `magazie` as the field to take, as their own fields are called
    // otherwise.
    m_binding = new ui::RecordBinding(
        *m_ds,
        {
            {.field = u"sex"_s, .caption = u"sex"_s, .kind = FieldKind::List},
            {.field = u"categorie"_s, .caption = u"categorie"_s, .picker = u"TfrmCategorie"_s},
            {.field = u"magazie_sursa"_s, .caption = u"magazie_sursa"_s, .picker = u"TfrmMagazie"_s,
             .pickerFields = {u"magazie"_s}},
            {.field = u"magazie_curenta"_s, .caption = u"magazie_curenta"_s, .picker = u"TfrmMagazie"_s,
             .pickerFields = {u"magazie"_s}},
            {.field = u"data_nastere"_s, .caption = u"data_nastere"_s, .kind = FieldKind::Date},
            {.field = u"data_iesire"_s, .caption = u"data_iesire"_s, .kind = FieldKind::Date},
            {.field = u"tip_ies_mif"_s, .caption = u"tip_ies_mif"_s, .picker = u"TfrmTip_ies_mif"_s},
            {.field = u"explicatie"_s, .caption = u"explicatie"_s},
            {.field = u"informatii_generale"_s, .caption = u"informatii_generale"_s, .kind = FieldKind::Memo},
        },
        this, {.columns = 1});
    layout->addWidget(m_binding->widget());

    auto *nav = new QHBoxLayout;
    // The helper captures locals by reference and so may be used only inside the constructor. Each
    // button keeps its own copy of `slot`. The tip also makes the object name, for example
    // "nav_First", so changing a tip changes the name.
    auto navButton = [&](const QString &text, const QString &tip, std::function<void()> slot) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        b->setObjectName(u"nav_"_s + tip);
        b->setProperty("kuvNoTranslate", true);
        connect(b, &QToolButton::clicked, this, [slot] { platform::guarded(slot); });
        nav->addWidget(b);
    };
    // The target is brought into range, so Next on the last of 3 rows asks for 3 and gets 2, and
    // Prior on the first asks for -1 and gets 0. The row count is tested first because
    // `std::clamp` is undefined when its upper bound, here -1, is below the lower one.
    auto move = [this](int to) {
        if (m_ds->isOpen() && m_ds->rowCount() > 0)
            m_ds->setCurrent(std::clamp(to, 0, m_ds->rowCount() - 1));
    };
    navButton(u"|<"_s, u"First"_s, [move] { move(0); });
    navButton(u"<"_s, u"Prior"_s, [this, move] { move(m_ds->current() - 1); });
    navButton(u">"_s, u"Next"_s, [this, move] { move(m_ds->current() + 1); });
    navButton(u">|"_s, u"Last"_s, [this, move] { move(m_ds->rowCount() - 1); });
    navButton(u"+"_s, u"Adauga"_s, [this] { Adauga(); });
    navButton(u"-"_s, u"Sterge"_s, [this] { Sterge(); });
    navButton(u"Commit"_s, u"Commit"_s, [this] { Commit(); });
    navButton(u"RollBack"_s, u"RollBack"_s, [this] { RollBack(); });
    nav->addStretch(1);
    layout->addLayout(nav);

    // the label names the article whose details are shown
    auto label = [this] { m_label->setText(articol().toString()); };
    // The label is written again at each reset of the dataset, so it keeps up when the record
    // changes through the card and not just when this window is shown.
    connect(m_ds.get(), &ui::GridSource::reset, this, label);
}

// The link to the card's dataset is cut while this object still exists. The card's dataset can
// outlive the window, and `masterMayMove` holds `this`.
TfrmArticolDetaliiAnimale::~TfrmArticolDetaliiAnimale()
{
    m_ds->setMaster(nullptr, {});
}

QVariant TfrmArticolDetaliiAnimale::articol() const
{
    return m_ds->param(u"articol"_s);
}

// The dataset's parameter is the only place where the article is kept. Setting it reads nothing;
// the record is fetched in `showEvent`, so the card sets the property before showing the window.
void TfrmArticolDetaliiAnimale::setArticol(const QVariant &articol)
{
    m_ds->setParam(u"articol"_s, articol);
}

void TfrmArticolDetaliiAnimale::Commit()
{
    if (m_ds->isEditing())
        m_ds->post();
}

void TfrmArticolDetaliiAnimale::RollBack()
{
    if (m_ds->isEditing())
        m_ds->cancel();
}

// The dataset is opened first if need be, as a row can be appended only to an open one.
// `onNewRecord` then gives the row its article.
void TfrmArticolDetaliiAnimale::Adauga()
{
    if (!m_ds->isOpen())
        m_ds->open();
    m_ds->append();
}

void TfrmArticolDetaliiAnimale::Sterge()
{
    // A current index below 0 means there is no row to remove, as in an empty dataset; the button
    // then does nothing.
    if (m_ds->isOpen() && m_ds->current() >= 0)
        m_ds->remove();
}

// The cast to `QComboBox` is not tested, so the "sex" field must keep the kind that yields one.
// The list is read from the database at every show, and so includes values added since the last
// one.
void TfrmArticolDetaliiAnimale::readSexes()
{
    auto *box = qobject_cast<QComboBox *>(m_binding->editor(u"sex"_s));
    const db::RowSet sexes = db::dmKUV().query(db::Conn::pgConn, u"select * from sex order by sex"_s, {});
    QStringList items;
    for (int r = 0; r < sexes.rowCount(); ++r)
        items << sexes.text(r, u"sex"_s);
    // Clearing first keeps the entries from doubling at the next show, but it also loses the value
    // displayed. The `load` that follows puts the record's value back and must stay after
    // `addItems`.
    box->clear();
    box->addItems(items);
    m_binding->load();
}

// One rule serves three callers: closing by the window frame, ending the dialog through `done`,
// and the card moving to another article. While a record is in edit the user gets a message and
// each of them is refused.
bool TfrmArticolDetaliiAnimale::mayClose()
{
    if (m_ds->isEditing()) {
        platform::showMessage(QString::fromUtf8(ui::commitOrRollbackMessage));
        return false;
    }
    return true;
}

void TfrmArticolDetaliiAnimale::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as a restore after minimising, must not read again, since a record
    // may be in edit.
    if (event->spontaneous())
        return;
    platform::guarded([this] {
        // The label is set before any reading, so the window names its article even if the query
        // fails.
        m_label->setText(articol().toString());
        // from now on the details follow the card's article
        if (ui::EditableDataset *card = articleCardRow(); card && m_ds->master() != card) {
            // The veto is in place before the link is made, so the card cannot move away from a
            // record in edit at any time. The link is made once; a later show with the same card
            // row skips this.
            m_ds->masterMayMove = [this](ui::EditableDataset &) { return mayClose(); };
            m_ds->setMaster(card, {u"articol"_s});
        }
        // An open dataset is read again and a closed one is opened, so every show has fresh data.
        // The label is then repeated because linking to the card may have changed the article.
        // `readSexes` comes last, as it reloads the boxes from the record just read.
        if (m_ds->isOpen())
            m_ds->refresh();
        else
            m_ds->open();
        m_label->setText(articol().toString());
        readSexes();
    });
}

void TfrmArticolDetaliiAnimale::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        // Ignoring the event keeps the window open with the edit untouched.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape ends a `QDialog` through `reject` and `done` without a close event, so the test in
// `closeEvent` alone would let an edit be lost. A normal close passes both tests, but by then no
// record is in edit and no second message appears.
void TfrmArticolDetaliiAnimale::done(int result)
{
    if (mayClose())
        QDialog::done(result);
}

void registerArticleRecordForms()
{
    ui::registerForm<TfrmArticolAlteInformatii>(u"TfrmArticolAlteInformatii"_s);
    ui::registerForm<TfrmArticolDetaliiAnimale>(u"TfrmArticolDetaliiAnimale"_s);
}

} // namespace masterdata
