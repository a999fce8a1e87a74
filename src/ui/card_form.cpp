/*
 * Runs a card described by a CardSpec: a dataset opened by key, bound to the boxes, and buttons
 * that open other windows for its row. openKey feeds the key parameter, the navigator methods
 * drive the edit, and after a post the parameter follows the stored key before rowPosted runs.
 * Side windows come from FormRegistry and are prepared as their hand-over says before they are
 * shown. closeEvent and done run the same sequence: dependent windows closed, mayClose asked,
 * further windows hidden, cardClosed called.
 */
#include "ui/card_form.h"

#include "platform/errors.h"
#include "platform/messages.h"
#include "ui/form_availability.h"
#include "ui/form_registry.h"
#include "ui/translation_hook.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

// The dataset is built from m_spec, not from spec, which has been moved from by then. This relies
// on m_spec being declared before m_ds in the class.
CardForm::CardForm(CardSpec spec, QWidget *parent)
    : QDialog(parent), m_spec(std::move(spec)), m_ds(std::make_unique<EditableDataset>(m_spec.data))
{
    setObjectName(m_spec.objectName);
    setWindowTitle(m_spec.objectName);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1100, 660); // fits a 1366x768 screen with its title bar and a taskbar; the boxes scroll
    // Gives the parameter a value for an open that comes before any openKey, as Adauga can do.
    m_ds->setParam(m_spec.keyParam, QString());
    m_ds->afterPost = [this](EditableDataset &ds) {
        // the key may be a name the operator changed: the row is read again under the key it now has
        ds.setParam(m_spec.keyParam, ds.field(keyField()));
        rowPosted();
    };

    m_layout = new QVBoxLayout(this);
    m_binding = new RecordBinding(*m_ds, m_spec.fields, this, m_spec.layout);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("cardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_binding->widget());
    m_layout->addWidget(scroll, 1);
}

CardForm::~CardForm()
{
    // the dataset's hooks and signals point back into the card
    m_ds->afterPost = nullptr;
    if (m_binding)
        m_binding->disconnect(this);
    m_ds->disconnect(this);
}

QString CardForm::keyField() const
{
    return m_spec.data.keys.value(0);
}

QVariant CardForm::currentKey() const
{
    // An open dataset may still have no current row, so both conditions are tested before the
    // field is read.
    return m_ds->isOpen() && m_ds->current() >= 0 ? m_ds->field(keyField()) : QVariant();
}

void CardForm::openKey(const QVariant &key, bool readOnly)
{
    // Closed first, so that the new key and the read-only state are in place before the select
    // runs again.
    m_ds->close();
    // A null or invalid key is passed as an empty text, the same value the constructor sets.
    m_ds->setParam(m_spec.keyParam, key.isNull() || !key.isValid() ? QVariant(QString()) : key);
    m_ds->setReadOnly(readOnly);
    m_ds->open();
}

void CardForm::Commit()
{
    m_ds->post();
}

void CardForm::RollBack()
{
    m_ds->cancel();
}

void CardForm::Adauga()
{
    // A card whose row was not opened yet is opened first, so that the append works on an open
    // dataset.
    if (!m_ds->isOpen())
        m_ds->open();
    m_ds->append();
}

void CardForm::Editare()
{
    m_ds->edit();
}

void CardForm::Sterge()
{
    if (platform::askYesNo(QStringLiteral("Stergeti inregistrarea?")))
        m_ds->remove();
}

void CardForm::requireChangeRight() const
{
    if (m_ds->isReadOnly())
        throw platform::KuvError(QString::fromUtf8(readOnlyMessage));
}

bool CardForm::notEditing() const
{
    if (!m_ds->isEditing())
        return true;
    platform::showMessage(QString::fromUtf8(commitOrRollbackMessage));
    return false;
}

QPushButton *CardForm::button(const QString &caption) const
{
    return findChild<QPushButton *>(caption);
}

QPushButton *CardForm::addButton(const QString &caption, QWidget *parent, std::function<void()> slot)
{
    auto *b = new QPushButton(caption, parent);
    // button() finds the button by this name, so captions must be unique within a card.
    b->setObjectName(caption);
    // Push buttons in a QDialog are auto-default, and Enter typed in a box could otherwise press
    // one of them.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [slot = std::move(slot)] { platform::guarded(slot); });
    return b;
}

// Climbs from the field's editor to the first widget that a form layout places directly, then puts
// a box holding that widget and the extra in its position. If no form layout is found, nothing is
// changed.
void CardForm::placeBeside(const QString &field, QWidget *extra)
{
    // the box, or the box with its "..." button, is a field of a form layout of its parent
    QWidget *cell = m_binding->editor(field);
    QFormLayout *form = nullptr;
    int row = -1;
    QFormLayout::ItemRole role;
    while (cell && cell->parentWidget() && !form) {
        for (QFormLayout *fl : cell->parentWidget()->findChildren<QFormLayout *>()) {
            // getWidgetPosition sets row to -1 when the layout does not hold the widget, which is
            // what the next test relies on.
            fl->getWidgetPosition(cell, &row, &role);
            if (row >= 0) {
                form = fl;
                break;
            }
        }
        if (!form)
            cell = cell->parentWidget();
    }
    if (!form)
        return;
    auto *box = new QWidget(cell->parentWidget());
    auto *hl = new QHBoxLayout(box);
    hl->setContentsMargins(0, 0, 0, 0);
    // The old widget must leave the layout first, because QFormLayout does not accept a widget in
    // an occupied cell.
    form->removeWidget(cell);
    cell->setParent(box);
    extra->setParent(box);
    hl->addWidget(cell, 1);
    hl->addWidget(extra);
    form->setWidget(row, QFormLayout::FieldRole, box);
}

QGridLayout *CardForm::addSideWindowButtons(int perRow)
{
    auto *grid = new QGridLayout;
    // Raised to at least 1, because perRow is a divisor below. With 3 to a row the fifth button (i
    // = 4) lands in row 1, column 1, counted from 0.
    perRow = std::max(1, perRow);
    int i = 0;
    for (const SideWindow &s : std::as_const(m_spec.sideWindows)) {
        const QString caption = s.caption;
        QPushButton *b = addButton(caption, this, [this, caption] { openSideWindow(caption); });
        enableWhenRegistered(b, s.className);
        grid->addWidget(b, i / perRow, i % perRow);
        ++i;
    }
    // The empty column after the last button takes the spare width, so the buttons stay together
    // on the left.
    grid->setColumnStretch(perRow, 1);
    m_layout->addLayout(grid);
    return grid;
}

QHBoxLayout *CardForm::addNavigator(const QList<NavButton> &buttons)
{
    auto *nav = new QHBoxLayout;
    QList<QToolButton *> editOnly;
    for (const NavButton &n : buttons) {
        auto *b = new QToolButton(this);
        b->setText(n.text);
        b->setToolTip(n.tip);
        b->setObjectName(QStringLiteral("nav_") + n.tip);
        b->setProperty("kuvNoTranslate", true);
        connect(b, &QToolButton::clicked, this, [slot = n.slot] { platform::guarded(slot); });
        nav->addWidget(b);
        // The tip decides which buttons follow the edit state, so it must be spelt exactly like
        // this.
        if (n.tip == QLatin1String("Commit") || n.tip == QLatin1String("RollBack"))
            editOnly << b;
    }
    nav->addStretch(1);
    m_layout->addLayout(nav);
    auto update = [this, editOnly] {
        for (QToolButton *b : editOnly)
            b->setEnabled(m_ds->isEditing());
    };
    connect(m_ds.get(), &EditableDataset::stateChanged, this, update);
    // Sets the first state by hand, since the signal reports only later changes.
    update();
    return nav;
}

void CardForm::openSideWindow(const QString &caption)
{
    const SideWindow *side = nullptr;
    // The loop does not stop at a match, so of two side windows with the same caption the last one
    // is used.
    for (const SideWindow &s : std::as_const(m_spec.sideWindows))
        if (s.caption == caption)
            side = &s;
    if (!side || !FormRegistry::instance().has(side->className))
        return;
    // Posted before the key is read below, because the post may change the key and the window must
    // get the stored one.
    if (m_spec.postBeforeSideWindow && m_ds->isEditing())
        m_ds->post();
    QWidget *w = FormRegistry::instance().get(side->className);
    if (!w)
        throw platform::KuvError(QStringLiteral("Fereastra %1 nu exista").arg(side->className));
    const QString key = keyField();
    const QVariant value = currentKey();
    auto *list = qobject_cast<NomenclatureForm *>(w);
    switch (side->handOver) {
    case SideHandOver::Master:
        // A list receives the dataset itself and can follow it as it moves; another window
        // receives only the key's value at this moment.
        if (list)
            list->followMaster(*m_ds, {key});
        else
            w->setProperty(key.toUtf8().constData(), value);
        break;
    case SideHandOver::Query:
        if (list) {
            // Unlike Param, this case reopens the list itself, once both the query and its
            // parameter are in place.
            list->dataset().close();
            list->dataset().setSelectSql(side->text);
            list->dataset().setParam(key, value);
            list->dataset().open();
        }
        break;
    case SideHandOver::Param:
        if (list)
            list->dataset().setParam(key, value);
        else
            w->setProperty(key.toUtf8().constData(), value);
        break;
    case SideHandOver::Property:
        w->setProperty(side->text.toUtf8().constData(), value);
        break;
    case SideHandOver::Frm:
        w->setProperty("frm", objectName());
        break;
    case SideHandOver::Nothing:
        break;
    }
    auto *dialog = qobject_cast<QDialog *>(w);
    // A window marked modal that is not a QDialog cannot be run with exec and takes the ordinary
    // show.
    if (side->modal && dialog)
        dialog->exec();
    else
        FormRegistry::instance().show(side->className);
}

void CardForm::closeWindows(const QStringList &classes, bool hideOnly)
{
    for (const QString &cls : classes) {
        QWidget *w = hideOnly && FormRegistry::instance().has(cls) ? FormRegistry::instance().get(cls)
                                                                     : FormRegistry::instance().instanceOf(cls);
        if (!w)
            continue;
        // Hiding asks nothing of the window. close() sends it a close event it may refuse, and the
        // card goes on either way.
        if (hideOnly)
            w->hide();
        else if (w->isVisible())
            w->close();
    }
}

bool CardForm::mayClose()
{
    return notEditing();
}

void CardForm::closeEvent(QCloseEvent *event)
{
    closeWindows(m_spec.closedWithCard, false);
    if (!mayClose()) {
        event->ignore();
        return;
    }
    closeWindows(m_spec.hiddenOnClose, true);
    cardClosed();
    QDialog::closeEvent(event);
}

// Accept, reject and the Escape key end a QDialog through done, so the close guard has to stand
// here as well as in closeEvent. Returning before QDialog::done leaves the card open.
void CardForm::done(int result)
{
    closeWindows(m_spec.closedWithCard, false);
    if (!mayClose())
        return;
    closeWindows(m_spec.hiddenOnClose, true);
    cardClosed();
    QDialog::done(result);
}

void CardForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // ActivationChange also arrives when the card loses activation; the second test limits the
    // translation to gaining it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        platform::guarded([this] { translateForm(this); });
}

} // namespace ui
