#pragma once

#include <QString>
#include <QVariant>

namespace ui {
class EditableDataset;
}

namespace masterdata {

// The answer of the server's check to an IBAN that it does not find valid.
inline constexpr const char *invalidIbanMessage = "IBAN-ul introdus este incorect!";

// Asks the server whether the account is a valid IBAN; when it is not (false or no answer) the
// operator is told, and the value may still be kept and posted. A server error propagates.
void verifIban(const QVariant &iban);

// Every assignment of the dataset's `field` (typed, pasted or copied) is checked first: an invalid
// IBAN is said and kept; a failing check refuses the assignment with the server's text, the old value
// stays. A hook the dataset already holds still runs, before the check.
void installIbanCheck(ui::EditableDataset &ds, const QString &field = QStringLiteral("cont_banca"));

} // namespace masterdata
