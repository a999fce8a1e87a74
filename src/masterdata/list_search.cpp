/*
 * Helpers for lists searched on the server: a checked column name, a LIKE pattern, and a modal
 * pick that delivers its row in a card.
 */
#include "masterdata/list_search.h"

#include "platform/errors.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_form.h"

#include <QWidget>

namespace masterdata {

// Returns the spelling from the allowed list, not the typed one: " Judet " against "judet" gives
// "judet".
QString searchColumn(const QString &typed, const QStringList &allowed)
{
    const QString t = typed.trimmed();
    for (const QString &c : allowed)
        if (t.compare(c, Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

QString searchPattern(const QString &text, int position)
{
    switch (position) {
    case 0: return text + u'%';
    case 1: return u'%' + text + u'%';
    case 2: return u'%' + text;
    }
    return {};
}

ui::HandOverCard *pickThroughCard(const QString &listClass, const QString &cardClass, QWidget *parent)
{
    ui::FormRegistry &registry = ui::FormRegistry::instance();
    // The cast gives null both for a missing window and for one that is not a HandOverCard, and
    // either fails before the list opens.
    auto *card = dynamic_cast<ui::HandOverCard *>(registry.get(cardClass));
    if (!card)
        throw platform::KuvError(QStringLiteral("Fereastra %1 nu exista").arg(cardClass));
    auto *list = registry.get<ui::NomenclatureForm>(listClass);
    if (!list)
        throw platform::KuvError(QStringLiteral("Fereastra %1 nu exista").arg(listClass));
    if (parent && !list->isVisible())
        list->move(parent->window()->frameGeometry().center() - list->rect().center());
    return list->pick() == 1 ? card : nullptr;
}

} // namespace masterdata
