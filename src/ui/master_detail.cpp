// Master-detail between two editing datasets: the detail follows the master's current row.

#include "ui/editable_dataset.h"

#include "platform/errors.h"

namespace ui {

// Ties this dataset to a master, or unties it when master is null. Empty detailFields mean that
// both sides use the same names.
void EditableDataset::setMaster(EditableDataset *master, const QStringList &masterFields, const QStringList &detailFields)
{
    if (master == this)
        throw platform::KuvError(QStringLiteral("A dataset cannot be its own master"));
    // The same pairing set again keeps its connections and only takes over the master's present
    // values.
    if (m_master == master && m_masterFields == masterFields
        && m_detailFields == (detailFields.isEmpty() ? masterFields : detailFields)) {
        followMaster(false);
        return;
    }
    for (const QMetaObject::Connection &c : std::as_const(m_masterConnections))
        disconnect(c);
    m_masterConnections.clear();
    if (m_master)
        m_master->m_details.removeAll(QPointer<EditableDataset>(this));
    m_master = master;
    m_masterFields = masterFields;
    m_detailFields = detailFields.isEmpty() ? masterFields : detailFields;
    if (!master)
        return;
    if (m_detailFields.size() != m_masterFields.size())
        throw platform::KuvError(QStringLiteral("Master and detail fields do not pair"));
    master->m_details << QPointer<EditableDataset>(this);

    // A failed read empties the detail rather than leave it on the rows of another master row.
    auto follow = [this](bool moved) {
        try {
            followMaster(moved);
        } catch (...) {
            close();
            platform::handleException(std::current_exception());
        }
    };
    m_masterConnections << connect(master, &EditableDataset::currentChanged, this, [follow] { follow(true); })
                        << connect(master, &EditableDataset::stateChanged, this, [follow] { follow(false); })
                        << connect(master, &GridSource::rowChanged, this, [follow] { follow(false); });
    // Called directly and not through follow, so an error of this first reading reaches the
    // caller.
    followMaster(false);
}

// Copies the master's key values into the parameters and rereads an open detail after a move or a
// changed value. A key going from 5 to 7 rereads; a master signal that leaves it at 5 does not,
// unless the row moved.
void EditableDataset::followMaster(bool moved)
{
    if (!m_master || m_master->state() == State::Edit)
        return; // a change of the master's row counts once it is posted
    // A master row still being inserted counts as no row, so the detail's parameters become null.
    const bool hasRow = m_master->isOpen() && m_master->current() >= 0 && m_master->state() != State::Insert;
    bool changed = false;
    for (int i = 0; i < m_detailFields.size(); ++i) {
        const QVariant v = hasRow ? m_master->field(m_masterFields[i]) : QVariant();
        const QVariant was = m_params.value(m_detailFields[i]);
        // An invalid QVariant and a typed null count as the same, so passing from one to the other
        // causes no reading.
        const bool wasNull = was.isNull() || !was.isValid();
        const bool isNull = v.isNull() || !v.isValid();
        if (!m_params.contains(m_detailFields[i]) || wasNull != isNull || (!isNull && was != v))
            changed = true;
        m_params[m_detailFields[i]] = v;
    }
    if ((moved || changed) && isOpen())
        refresh();
}

// Each detail's guard is asked before its row is posted, and a refusal throws, which stops the
// master's move. A detail destroyed meanwhile has a null QPointer and is skipped.
void EditableDataset::detailsLetMasterMove()
{
    for (const QPointer<EditableDataset> &d : std::as_const(m_details)) {
        if (!d)
            continue;
        if (d->masterMayMove && !d->masterMayMove(*d))
            throw platform::SilentAbort{}; // the guard has said why
        if (d->isEditing())
            d->post();
    }
}

void EditableDataset::postPendingMaster()
{
    // the new row belongs to a master row the server knows
    if (m_master && m_master->isEditing())
        m_master->post();
}

// Fills the key fields of the current detail row from the master. Unlike in followMaster(), a
// master row in insert counts here. A paired field that is no column of the detail is passed over.
void EditableDataset::takeMasterKey()
{
    if (!m_master || m_current < 0)
        return;
    const bool hasRow = m_master->isOpen() && m_master->current() >= 0;
    for (int i = 0; i < m_detailFields.size(); ++i) {
        const int c = indexOf(m_detailFields[i]);
        if (c >= 0)
            changedRow(m_current)[c] = hasRow ? m_master->field(m_masterFields[i]) : QVariant();
    }
}

} // namespace ui
