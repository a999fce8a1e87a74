/*
 * Translates the captions of a form in place, using the dictionary rows of the operator's
 * language. installTranslator() hooks this into the ui layer; a call then loads the dictionary,
 * walks the child widgets and replaces each caption it finds there. Captions are read as they
 * stand, so a form translated before is looked up by its translated texts.
 */
#include "shell/traducere.h"

#include "db/dm_kuv.h"
#include "shell/login_state.h"
#include "ui/radio_group.h"
#include "ui/translation_hook.h"

#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace shell {
namespace {

// Widgets whose inner parts are never translated (edit boxes, combo boxes, calendars, menus, tabs'
// own buttons) or that ask to be left alone.
bool insideUntranslated(const QWidget *w, const QWidget *form)
{
    // The walk stops below the form, so a kuvNoTranslate set on the form itself has no effect
    // here.
    for (const QWidget *p = w->parentWidget(); p && p != form; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p)
            || qobject_cast<const QCalendarWidget *>(p) || qobject_cast<const QTabBar *>(p)
            || qobject_cast<const QMenu *>(p) || qobject_cast<const QLineEdit *>(p)
            || p->property("kuvNoTranslate").toBool())
            return true;
    }
    return w->property("kuvNoTranslate").toBool();
}

} // namespace

void TTraducere::Traducere(QWidget *lclForma)
{
    if (!lclForma)
        return;
    const QString lang = gl().glEmitent.sLang;
    QHash<QString, QString> table;
    {
        const db::RowSet rows = db::dmKUV().open(db::TdmKUV::dsTraducerePg);
        const int cLang = rows.require(QStringLiteral("lang"));
        const int cDen = rows.require(QStringLiteral("den"));
        const int cDenLang = rows.require(QStringLiteral("den_lang"));
        // The first row wins when a den occurs twice for the language.
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.text(r, cLang) == lang && !table.contains(rows.text(r, cDen)))
                table.insert(rows.text(r, cDen), rows.text(r, cDenLang));
    }
    const auto translated = [&table](const QString &caption, bool *found) {
        // The caption is trimmed and lowered but den is used as stored, so only a den in lower
        // case without outer spaces can match: " Accepta " looks for "accepta".
        const auto it = table.constFind(caption.trimmed().toLower());
        *found = it != table.constEnd();
        return *found ? *it : caption;
    };
    // The setter runs only on a match, so an unknown caption stays untouched.
    const auto apply = [&](const QString &caption, const std::function<void(const QString &)> &set) {
        bool found = false;
        const QString t = translated(caption, &found);
        if (found)
            set(t);
    };

    // The search goes through all levels but leaves out the form itself, so its window title is
    // not translated.
    const auto widgets = lclForma->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (insideUntranslated(w, lclForma))
            continue;
        if (auto *b = qobject_cast<QToolButton *>(w)) {
            apply(b->text(), [b](const QString &t) { b->setText(t); });
        } else if (auto *b = qobject_cast<QPushButton *>(w)) {
            apply(b->text(), [b](const QString &t) { b->setText(t); });
        } else if (auto *grid = dynamic_cast<ui::TranslatableColumns *>(w)) {
            for (int c = 0; c < grid->captionCount(); ++c)
                apply(grid->caption(c), [grid, c](const QString &t) { grid->setCaption(c, t); });
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            apply(l->text(), [l](const QString &t) { l->setText(t); });
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            // A RadioGroup also passes the cast to QGroupBox; this test leaves its title alone.
            if (!qobject_cast<ui::RadioGroup *>(g))
                apply(g->title(), [g](const QString &t) { g->setTitle(t); });
        } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
            apply(c->text(), [c](const QString &t) { c->setText(t); });
        } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            // Tab titles are set through the tab widget. The widgets on its pages come up in the
            // walk by themselves.
            for (int i = 0; i < tabs->count(); ++i)
                apply(tabs->tabText(i), [tabs, i](const QString &t) { tabs->setTabText(i, t); });
        }
    }
}

TTraducere &frmTRaducere()
{
    static TTraducere instance;
    return instance;
}

void installTranslator()
{
    ui::setTranslator([](QWidget *form) {
        // Tested on each call, because startUp() installs the translator before it reads the
        // language. While the language is empty, no dictionary is loaded.
        if (!gl().glEmitent.sLang.isEmpty())
            frmTRaducere().Traducere(form);
    });
}

} // namespace shell
