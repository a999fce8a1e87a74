#pragma once

#include <QString>
#include <QStringList>

class QWidget;
namespace ui {
class HandOverCard;
}

namespace masterdata {

// What the server-search lists (partners, articles) share: the searched column is one of the
// list's own columns and never the operator's text, and the typed text becomes a pattern bound as
// a value, matched without an escape character ("%" and "_" are wildcards, a backslash is plain).

// The list's column named by `typed` (letter case aside); empty when it is none of `allowed`.
QString searchColumn(const QString &typed, const QStringList &allowed);

// The pattern for a position: 0 "Inceput" text%, 1 "Mijloc" %text%, 2 "Sfarsit" %text; any other
// position gives an empty pattern.
QString searchPattern(const QString &text, int position);

// Opens a list modally (centred over parent's window unless already shown) and, when its "Ok"
// handed a row over, returns the card that now holds it; null on cancel.
ui::HandOverCard *pickThroughCard(const QString &listClass, const QString &cardClass, QWidget *parent);

} // namespace masterdata
