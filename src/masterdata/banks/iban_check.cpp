/*
 * Puts a server-side IBAN check in front of a dataset's field assignments: a negative answer only
 * shows a message, while an exception stops the assignment.
 */
#include "masterdata/banks/iban_check.h"

#include "db/dm_kuv.h"
#include "platform/messages.h"
#include "ui/editable_dataset.h"

namespace masterdata {

void verifIban(const QVariant &iban)
{
    const db::RowSet rs = db::dmKUV().query(db::Conn::pgConn, QStringLiteral("SELECT o_verif_iban(:piban)"),
                                            {{QStringLiteral("piban"), iban}});
    // Only a single, non-null true counts as valid; the size is tested before the cell is read.
    const bool valid = rs.rowCount() == 1 && rs.columnCount() == 1 && !rs.isNull(0, 0) && rs.toBool(0, 0);
    if (!valid)
        platform::showMessage(QString::fromUtf8(invalidIbanMessage));
}

void installIbanCheck(ui::EditableDataset &ds, const QString &field)
{
    // The earlier hook is kept as a copy inside the new one, so installing twice makes the check
    // run twice.
    auto previous = ds.beforeFieldChange;
    ds.beforeFieldChange = [previous, field](ui::EditableDataset &d, const QString &name, const QVariant &value) {
        if (previous)
            previous(d, name, value);
        if (name == field)
            verifIban(value); // a server error refuses the value: the field keeps the old one
    };
}

} // namespace masterdata
