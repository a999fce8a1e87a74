/*
 * Keeps the rows of one query in memory and writes them back to a table one row at a time. open()
 * and refresh() run the select and hand it to load(); from then on a row is read through m_map,
 * either from the result in m_base or from its own copy in m_changed. setField() converts the
 * value, enters Edit or Insert through edit() or append(), and changes the copy. post() turns the
 * differences into an insert or update, cancel() drops them and remove() deletes the row.
 * m_original must be taken before a row's first change, since post() and cancel() work from it.
 */
#include "ui/editable_dataset.h"

#include "db/db_error.h"
#include "db/dm_kuv.h"
#include "platform/convert.h"
#include "platform/errors.h"

#include <QLocale>
#include <QRegularExpression>

namespace ui {

using db::ColType;

bool sameFieldValue(const QVariant &a, const QVariant &b)
{
    // An invalid QVariant and a typed null count as the same null, so two nulls are equal whatever
    // their types.
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    return aNull || bNull ? aNull == bNull : a == b;
}

EditableDataset::EditableDataset(const DatasetSpec &spec, QObject *parent) : GridSource(parent), m_spec(spec) {}

// Quotes an identifier for SQL, doubling the quotes inside it: a"b becomes "a""b". A quoted name
// is matched with its exact case by PostgreSQL, so the spec must spell tables and keys as the
// database does.
QString EditableDataset::quoted(const QString &identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Matches columns by name, not by position, since a returning list may order them differently from
// the select. A column the result lacks stays an invalid QVariant, which reads as null.
QVector<QVariant> EditableDataset::rowFromResult(const db::RowSet &rs, int r) const
{
    QVector<QVariant> row(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c) {
        const int from = rs.indexOf(m_columns[c]);
        if (from >= 0)
            row[c] = rs.value(r, from);
    }
    return row;
}

// Starts from what the write returned, then fetches the columns the table does not have by running
// the dataset's select as a subquery filtered on the returned key. Any obstacle on the way ends
// with the row as the table returned it, its joined columns null.
QVector<QVariant> EditableDataset::writtenRow(const db::RowSet &back) const
{
    QVector<QVariant> row = rowFromResult(back, 0);
    QList<int> joined;
    for (int c = 0; c < m_columns.size(); ++c)
        if (back.indexOf(m_columns[c]) < 0)
            joined << c;
    if (joined.isEmpty() || m_spec.keys.isEmpty())
        return row;
    // The select goes inside parentheses, where a closing semicolon would be a syntax error.
    QString select = m_spec.selectSql.trimmed();
    while (select.endsWith(QLatin1Char(';')))
        select = select.chopped(1).trimmed();
    // The select still needs its own parameters; the key values are added to a copy under wk0, wk1
    // and so on, so those names must not be used in the select.
    db::Params params = m_params;
    QStringList where;
    for (int k = 0; k < m_spec.keys.size(); ++k) {
        const int from = back.indexOf(m_spec.keys[k]);
        if (from < 0)
            return row;
        const QString p = QStringLiteral("wk%1").arg(k);
        where << QStringLiteral("q.") + quoted(m_spec.keys[k]) + QStringLiteral(" = :") + p;
        params[p] = back.value(0, from);
    }
    db::RowSet rs;
    try {
        rs = db::dmKUV().query(m_spec.conn,
                               QStringLiteral("select * from (%1) as q where %2").arg(select, where.join(QStringLiteral(" and "))), params);
    } catch (const db::DbError &) {
        return row; // the row is written: it shows what the table returned
    }
    // The written row may no longer meet the select's own conditions, for instance after a change
    // to a column it filters on.
    if (rs.isEmpty())
        return row;
    for (int c : joined) {
        const int from = rs.indexOf(m_columns[c]);
        if (from >= 0)
            row[c] = rs.value(0, from);
    }
    return row;
}

// Replaces the rows and drops all changed copies, with m_map starting as 0, 1, 2 and so on. It
// leaves m_current, m_original and the state alone, so the caller has to set them to fit the new
// rows.
void EditableDataset::load(const db::RowSet &rs)
{
    m_base = rs;
    m_columns = rs.columnNames();
    m_types.clear();
    for (int c = 0; c < rs.columnCount(); ++c)
        m_types << rs.columnType(c);
    m_changed.clear();
    m_map.resize(size_t(rs.rowCount()));
    for (int r = 0; r < rs.rowCount(); ++r)
        m_map[size_t(r)] = r;
}

QVariant EditableDataset::cell(int row, int col) const
{
    const int b = baseRow(row);
    // A negative entry is the complement of an index in m_changed: -1 stands for copy 0 and -3 for
    // copy 2. The complement is used because a plain minus could not mark index 0.
    return b >= 0 ? m_base.value(b, col) : m_changed[~b][col];
}

QVector<QVariant> EditableDataset::rowValues(int row) const
{
    const int b = baseRow(row);
    if (b < 0)
        return m_changed[~b];
    QVector<QVariant> values(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        values[c] = m_base.value(b, c);
    return values;
}

// Gives the row its own copy on first use and points m_map at it; later calls return the same
// copy. The reference holds only until m_changed grows again, so use it at once and do not keep it
// across append() or another row's first change.
QVector<QVariant> &EditableDataset::changedRow(int row)
{
    const int b = baseRow(row);
    if (b < 0)
        return m_changed[~b];
    m_changed.append(rowValues(row));
    m_map[size_t(row)] = ~int(m_changed.size() - 1);
    return m_changed.last();
}

void EditableDataset::open()
{
    // The query runs before anything is replaced, so when it raises, the rows and state from
    // before are still there.
    const db::RowSet rs = db::dmKUV().query(m_spec.conn, m_spec.selectSql, m_params);
    load(rs);
    m_current = m_map.empty() ? -1 : 0;
    m_original.clear();
    setState(State::Browse);
    emit reset();
    emit currentChanged(m_current);
}

void EditableDataset::close()
{
    m_base = db::RowSet();
    m_map.clear();
    m_changed.clear();
    m_current = -1;
    m_original.clear();
    setState(State::Inactive);
    emit reset();
}

void EditableDataset::refresh()
{
    if (!isOpen()) {
        open();
        return;
    }
    if (isEditing())
        return; // the operator's change stays until it is posted or dropped
    // The key is taken before load(), which replaces the values it is read from.
    const QVariantMap key = m_current >= 0 ? keyOf(rowValues(m_current)) : QVariantMap();
    const db::RowSet rs = db::dmKUV().query(m_spec.conn, m_spec.selectSql, m_params);
    load(rs);
    const int found = key.isEmpty() ? -1 : findKey(key);
    // Falls back to the first row when the old one is gone or has no key, and to -1 when there are
    // no rows.
    m_current = found >= 0 ? found : (m_map.empty() ? -1 : 0);
    emit reset();
    emit currentChanged(m_current);
}

// Key columns that the select does not read are left out, so findKey() then matches on the
// remaining ones.
QVariantMap EditableDataset::keyOf(const QVector<QVariant> &row) const
{
    QVariantMap key;
    for (const QString &k : m_spec.keys) {
        const int c = indexOf(k);
        if (c >= 0)
            key[k] = row[c];
    }
    return key;
}

int EditableDataset::findKey(const QVariantMap &key) const
{
    // Column positions are looked up once, not for each row. A name the dataset lacks gives -1,
    // which makes every row fail the comparison below.
    QList<std::pair<int, QVariant>> wanted;
    for (auto it = key.cbegin(); it != key.cend(); ++it)
        wanted.append({indexOf(it.key()), it.value()});
    for (int r = 0; r < rowCount(); ++r) {
        bool same = true;
        for (const auto &[c, v] : wanted)
            if (c < 0 || cell(r, c) != v) {
                same = false;
                break;
            }
        if (same)
            return r;
    }
    return -1;
}

void EditableDataset::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

void EditableDataset::setParam(const QString &name, const QVariant &value)
{
    for (auto it = m_params.begin(); it != m_params.end();) {
        // Erases the spellings that differ only in case; the exact name is kept and overwritten
        // below. Otherwise "ppartener" and "pPartener" could both be present, and param() would
        // return whichever comes first.
        if (it.key() != name && it.key().compare(name, Qt::CaseInsensitive) == 0)
            it = m_params.erase(it);
        else
            ++it;
    }
    m_params[name] = value;
}

QVariant EditableDataset::param(const QString &name) const
{
    for (auto it = m_params.begin(); it != m_params.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

void EditableDataset::setReadOnly(bool readOnly)
{
    if (readOnly == m_spec.readOnly)
        return;
    if (isEditing())
        throw platform::KuvError(QStringLiteral("Dataset is in edit"));
    m_spec.readOnly = readOnly;
}

bool EditableDataset::modified() const
{
    // A new row counts as modified even before a field is filled in.
    if (m_state == State::Insert)
        return true;
    if (m_state != State::Edit || m_current < 0)
        return false;
    for (int c = 0; c < m_original.size(); ++c)
        if (!sameFieldValue(cell(m_current, c), m_original[c]))
            return true;
    return false;
}

void EditableDataset::setCurrent(int row)
{
    if (row == m_current || row < 0 || row >= rowCount())
        return;
    // Both steps can raise, and they come before m_current changes, so a refused move leaves the
    // current row where it was. The details go first because their rows belong to the row being
    // left.
    detailsLetMasterMove();
    if (isEditing())
        post();
    m_current = row;
    emit currentChanged(row);
}

QVariant EditableDataset::field(const QString &name) const
{
    // An unknown name raises even when there is no current row; a known one then gives null.
    const int c = indexOf(name);
    if (c < 0)
        throw platform::KuvError(QStringLiteral("Field '%1' not found").arg(name));
    return m_current < 0 ? QVariant() : cell(m_current, c);
}

// Turns a value into the type of its column, or raises with the value and column named. Null stays
// null, and an empty text becomes null for numbers and dates, while a text column keeps it as an
// empty text.
QVariant EditableDataset::converted(int col, const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    const QString text = v.toString().trimmed();
    bool ok = true;
    QVariant out;
    switch (m_types[col]) {
    case ColType::Bool:
        return v.toBool();
    case ColType::Int:
        if (v.metaType().id() == QMetaType::QString) {
            if (text.isEmpty())
                return QVariant();
            out = text.toLongLong(&ok);
        } else
            out = v.toLongLong(&ok);
        break;
    case ColType::Double:
    case ColType::Decimal:
        if (v.metaType().id() == QMetaType::QString) {
            if (text.isEmpty())
                return QVariant();
            // the operator types with the decimal separator of the desktop or with a point; a
            // numeric column gets the typed digits exactly
            const std::optional<platform::TypedNumber> n = platform::readTypedNumber(text);
            ok = n.has_value();
            if (n)
                out = m_types[col] == ColType::Decimal ? QVariant(n->decimal) : QVariant(n->value);
        } else if (m_types[col] == ColType::Decimal) {
            const int type = v.metaType().id();
            // The shortest form that reads back as the same double is taken, so 0.1 is stored as
            // 0.1 and not with its binary tail.
            if (type == QMetaType::Double || type == QMetaType::Float)
                out = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
            else
                out = v.toString();
            // Large or tiny doubles come out with an exponent, such as 1e+20, and are accepted
            // through the second test.
            ok = platform::readTypedNumber(out.toString(), QStringLiteral(".")).has_value()
                || out.toString().contains(QLatin1Char('e'), Qt::CaseInsensitive);
        } else
            out = v.toDouble(&ok);
        break;
    case ColType::Date:
        out = v.toDate();
        // QVariant reads a text as an ISO date, so 2026-11-05 has already passed. 05.11.2026 is
        // read here, and 31.02.2026 fails each attempt and raises below.
        if (!out.toDate().isValid() && v.metaType().id() == QMetaType::QString) {
            out = QLocale().toDate(text, QStringLiteral("dd.MM.yyyy"));
            if (!out.toDate().isValid())
                out = QDate::fromString(text, Qt::ISODate);
        }
        ok = out.toDate().isValid() || text.isEmpty();
        if (text.isEmpty())
            return QVariant();
        break;
    case ColType::DateTime:
        out = v.toDateTime();
        ok = out.toDateTime().isValid();
        break;
    case ColType::Bytes:
        return v.toByteArray();
    default:
        return v.toString();
    }
    if (!ok)
        throw platform::KuvError(QStringLiteral("'%1' is not a valid value for %2").arg(v.toString(), m_columns[col]));
    return out;
}

void EditableDataset::setField(const QString &name, const QVariant &value)
{
    const int c = indexOf(name);
    if (c < 0)
        throw platform::KuvError(QStringLiteral("Field '%1' not found").arg(name));
    if (m_state == State::Inactive)
        throw platform::KuvError(QStringLiteral("Dataset not open"));
    if (m_spec.readOnlyColumns.contains(m_columns[c]))
        throw platform::KuvError(QStringLiteral("Field '%1' cannot be modified").arg(m_columns[c]));
    // Conversion and the hook both come before edit() or append(), so a value refused by either
    // leaves the row and the state untouched.
    const QVariant typed = converted(c, value);
    if (beforeFieldChange)
        beforeFieldChange(*this, m_columns[c], typed);
    if (m_current < 0)
        append();
    else if (m_state == State::Browse)
        edit();
    // By now the row is in Edit or Insert and m_original holds its old values; changing the copy
    // earlier would hide the change from post().
    changedRow(m_current)[c] = typed;
    emit rowChanged(m_current);
    if (onFieldChange)
        onFieldChange(*this, m_columns[c]);
}

void EditableDataset::setInsertCompanion(const QString &sql, const db::Params &params)
{
    m_companionSql = sql;
    m_companionParams = params;
}

void EditableDataset::edit()
{
    if (m_spec.readOnly || m_spec.table.isEmpty())
        throw platform::KuvError(QString::fromUtf8(readOnlyMessage));
    if (isEditing())
        return;
    // With no row to edit, a new one is started, and that needs canInsert as well.
    if (m_current < 0) {
        append();
        return;
    }
    // The snapshot serves post() for finding the row and spotting changed columns, modified() for
    // its comparison, and cancel() for putting the values back.
    m_original = rowValues(m_current);
    setState(State::Edit);
}

void EditableDataset::append()
{
    if (m_spec.readOnly || m_spec.table.isEmpty() || !m_spec.canInsert)
        throw platform::KuvError(QString::fromUtf8(readOnlyMessage));
    // What is still pending is settled before the new row exists: the details of the row being
    // left, then the master's own unposted row, then this dataset's row. A failure in any of them
    // raises with no row added.
    detailsLetMasterMove();
    postPendingMaster();
    if (isEditing())
        post();
    m_changed.append(QVector<QVariant>(m_columns.size()));
    m_map.push_back(~int(m_changed.size() - 1));
    m_current = rowCount() - 1;
    m_original = m_changed.last();
    // The state is set before the master key and the defaults are filled in, so that setField()
    // called from onNewRecord writes straight into the new row and does not call edit().
    setState(State::Insert);
    takeMasterKey();
    if (onNewRecord)
        onNewRecord(*this);
    emit reset();
    emit currentChanged(m_current);
}

void EditableDataset::post()
{
    if (!isEditing())
        return;
    // The hook runs before the values are copied, so fields it sets are part of this write. If it
    // raises, the row stays in edit.
    if (beforePost)
        beforePost(*this);
    const QVector<QVariant> row = rowValues(m_current);
    QStringList columns, values, sets;
    db::Params params;
    for (int c = 0; c < m_columns.size(); ++c) {
        // An insert leaves null columns out, so the table's own defaults apply to them. An edit
        // takes only the columns that differ from m_original; when none do, no statement is sent
        // and the row simply returns to browse.
        const bool changed = m_state == State::Insert ? !(row[c].isNull() || !row[c].isValid()) : !sameFieldValue(row[c], m_original[c]);
        if (!changed || !isWritten(c))
            continue;
        const QString p = QStringLiteral("p%1").arg(c);
        // An invalid QVariant is bound as a null text, so the parameter still carries a type.
        params[p] = row[c].isValid() ? row[c] : QVariant(QMetaType::fromType<QString>());
        columns << quoted(tableColumn(c));
        values << QLatin1Char(':') + p;
        sets << quoted(tableColumn(c)) + QStringLiteral(" = :") + p;
    }
    db::RowSet back;
    if (m_state == State::Insert) {
        // An insert needs at least one column in its list, so a row with nothing filled in uses
        // the "default values" form.
        const QString sql = columns.isEmpty()
            ? QStringLiteral("insert into %1 default values returning %2").arg(quoted(m_spec.table), returnedColumns())
            : QStringLiteral("insert into %1 (%2) values (%3) returning %4").arg(quoted(m_spec.table), columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), returnedColumns());
        if (m_companionSql.isEmpty())
            back = db::dmKUV().query(m_spec.conn, sql, params);
        else {
            // A companion parameter replaces one of the same name, so companions must not use p0,
            // p1 and the like, which hold the row's values.
            for (auto it = m_companionParams.cbegin(); it != m_companionParams.cend(); ++it)
                params[it.key()] = it.value();
            // Both inserts are parts of one statement, so an error in the companion undoes the row
            // as well. PostgreSQL runs the companion although the final select reads just new_row,
            // which hands back the inserted row.
            back = db::dmKUV().query(m_spec.conn,
                                     QStringLiteral("with new_row as (%1), companion as (%2) select * from new_row").arg(sql, m_companionSql),
                                     params);
        }
        // Reached only when the insert did not raise, so a failed one keeps its companion for the
        // next try.
        m_companionSql.clear();
        m_companionParams.clear();
    } else if (!sets.isEmpty()) {
        // the row is found by the key it had when it was read
        QStringList where;
        if (m_spec.identity.byVersion)
            where << versionCondition(m_original, params);
        for (int k = 0; k < m_spec.keys.size(); ++k) {
            const int c = indexOf(m_spec.keys[k]);
            const QString p = QStringLiteral("k%1").arg(k);
            where << quoted(m_spec.keys[k]) + QStringLiteral(" = :") + p;
            // If the key itself is edited from 5 to 7, the set part carries 7 and this condition
            // 5.
            params[p] = m_original[c];
        }
        if (where.isEmpty())
            throw platform::KuvError(QStringLiteral("Tabela %1 nu are cheie").arg(m_spec.table));
        // Adds the old value of each changed column to the condition. With a name changed from A
        // to B, the update needs the name to be still A, while another user's new phone number in
        // the same row does not stop it. "is not distinct from" also matches null with null, which
        // "=" would not.
        if (m_spec.optimistic)
            for (int c = 0; c < m_columns.size(); ++c) {
                if (!isWritten(c) || sameFieldValue(row[c], m_original[c]))
                    continue;
                const QString p = QStringLiteral("o%1").arg(c);
                where << quoted(tableColumn(c)) + QStringLiteral(" is not distinct from :") + p;
                params[p] = m_original[c].isValid() ? m_original[c] : QVariant(QMetaType::fromType<QString>());
            }
        const QString sql = QStringLiteral("update %1 set %2 where %3 returning %4")
                                .arg(quoted(m_spec.table), sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" and ")), returnedColumns());
        back = db::dmKUV().query(m_spec.conn, sql, params);
        // No returned row means that no row met the conditions. Raising here skips the change of
        // state below, so the row stays in edit with the operator's values.
        if (back.isEmpty() && !m_spec.identity.changedMessage.isEmpty())
            throw platform::KuvError(m_spec.identity.changedMessage);
        if (back.isEmpty())
            throw platform::KuvError(m_spec.optimistic ? QString::fromUtf8(changedSinceReadMessage)
                                                       : QStringLiteral("Inregistrarea nu mai exista in baza de date"));
    }
    // The result is empty when an edit changed nothing; the row then keeps the values it has.
    if (m_spec.refreshAfterPost && !back.isEmpty())
        changedRow(m_current) = writtenRow(back);
    m_original.clear();
    // The row is back in browse before the signal and afterPost, so the hook can start another
    // edit without posting this one again.
    setState(State::Browse);
    emit rowChanged(m_current);
    if (afterPost)
        afterPost(*this);
}

void EditableDataset::cancel()
{
    if (m_state == State::Insert) {
        m_companionSql.clear();
        m_companionParams.clear();
        // Only the entry in m_map goes. The copy stays in m_changed until the next load(), because
        // removing it would shift the indexes that other rows hold. With three rows and a new one
        // at index 3, the current row becomes 2.
        m_map.erase(m_map.begin() + m_current);
        m_current = m_map.empty() ? -1 : std::min(m_current, rowCount() - 1);
        m_original.clear();
        setState(State::Browse);
        emit reset();
        emit currentChanged(m_current);
        return;
    }
    if (m_state == State::Edit) {
        // The row keeps its own copy, now with the old values, and does not go back to reading
        // from m_base.
        changedRow(m_current) = m_original;
        m_original.clear();
        setState(State::Browse);
        emit rowChanged(m_current);
    }
}

void EditableDataset::remove()
{
    if (m_current < 0)
        return;
    // A row not yet posted is not in the table, so dropping it is enough and beforeDelete is not
    // called.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_spec.readOnly || m_spec.table.isEmpty() || !m_spec.canDelete)
        throw platform::KuvError(QString::fromUtf8(readOnlyMessage));
    // Pending changes are dropped first so that the condition below is built from the values as
    // read, not from an edited key.
    if (m_state == State::Edit)
        cancel();
    if (beforeDelete)
        beforeDelete(*this);
    QStringList where;
    db::Params params;
    if (m_spec.identity.byVersion)
        where << versionCondition(rowValues(m_current), params);
    for (int k = 0; k < m_spec.keys.size(); ++k) {
        const QString p = QStringLiteral("k%1").arg(k);
        where << quoted(m_spec.keys[k]) + QStringLiteral(" = :") + p;
        params[p] = cell(m_current, indexOf(m_spec.keys[k]));
    }
    // With neither a version nor a key the delete would have no condition and could empty the
    // table.
    if (where.isEmpty())
        throw platform::KuvError(QStringLiteral("Tabela %1 nu are cheie").arg(m_spec.table));
    const qint64 removed = db::dmKUV().exec(m_spec.conn, QStringLiteral("delete from %1 where %2").arg(quoted(m_spec.table), where.join(QStringLiteral(" and "))), params);
    // refresh() does nothing for a row in edit; the cancel() above has already put the dataset in
    // browse, so the rows are read again before the error is raised.
    if (removed == 0) {
        // changed or deleted by someone else since it was read: the operator sees the table as it is now
        refresh();
        throw platform::KuvError(m_spec.identity.changedMessage.isEmpty() ? QString::fromUtf8(rowGoneMessage)
                                                                           : m_spec.identity.changedMessage);
    }
    m_map.erase(m_map.begin() + m_current);
    // The same index now shows the row that followed. Deleting index 2 of three rows moves to 1,
    // and deleting the last one left gives -1.
    m_current = m_map.empty() ? -1 : std::min(m_current, rowCount() - 1);
    emit reset();
    emit currentChanged(m_current);
}

// Columns with these names are special only in a dataset that finds its rows by version; elsewhere
// they are ordinary columns.
bool EditableDataset::isVersionColumn(int col) const
{
    return m_spec.identity.byVersion
        && (m_columns[col] == QLatin1String("ctid") || m_columns[col] == QLatin1String("xmin"));
}

// readOnlyColumns holds names as the select gives them, not the table's names, so it is compared
// before any renaming by tableColumn().
bool EditableDataset::isWritten(int col) const
{
    return !isVersionColumn(col) && !m_spec.readOnlyColumns.contains(m_columns[col]);
}

QString EditableDataset::tableColumn(int col) const
{
    // A column without an entry in writtenAs is written under its own name.
    return m_spec.writtenAs.value(m_columns[col], m_columns[col]);
}

// Returns the condition and adds its two values to params, so both must go into the same
// statement. The row passed in must hold the values as read.
QString EditableDataset::versionCondition(const QVector<QVariant> &row, db::Params &params) const
{
    const int ctid = indexOf(QStringLiteral("ctid"));
    const int xmin = indexOf(QStringLiteral("xmin"));
    // Both are needed: PostgreSQL can give the place named by ctid to another row later, and xmin
    // tells the two apart.
    if (ctid < 0 || xmin < 0)
        throw platform::KuvError(QStringLiteral("Tabela %1 nu are cheie").arg(m_spec.table));
    params[QStringLiteral("vctid")] = row[ctid].toString();
    params[QStringLiteral("vxmin")] = row[xmin].toString();
    return QStringLiteral("ctid = cast(:vctid as tid) and xmin = cast(:vxmin as xid)");
}

QString EditableDataset::returnedColumns() const
{
    // a row written by version is read back with where it is now and its new version; a column read
    // under another name comes back under that name
    QString returned = m_spec.identity.byVersion ? QStringLiteral("ctid::text as ctid, xmin::text as xmin, *") : QStringLiteral("*");
    for (auto it = m_spec.writtenAs.cbegin(); it != m_spec.writtenAs.cend(); ++it)
        returned += QStringLiteral(", ") + quoted(it.value()) + QStringLiteral(" as ") + quoted(it.key());
    return returned;
}

bool EditableDataset::isNull(int row, int col) const
{
    // A row without a copy is asked in the result itself, with no QVariant made for the cell.
    const int b = baseRow(row);
    if (b >= 0)
        return m_base.isNull(b, col);
    const QVariant &v = m_changed[~b][col];
    return !v.isValid() || v.isNull();
}

QVariant EditableDataset::value(int row, int col) const
{
    return cell(row, col);
}

// Gives a cell as a whole number, for a row as read straight from the result's integer column. For
// a row with its own copy the value is computed: 01.01.1970 gives Julian day 2440588, one second
// past the 1970 epoch in UTC gives 1000, and the time 00:01 gives 60000.
int64_t EditableDataset::integer(int row, int col) const
{
    const int b = baseRow(row);
    if (b >= 0) {
        // a row as read keeps these types the way the result stores them (endless dates included)
        switch (m_types[col]) {
        case ColType::Bool:
        case ColType::Int:
        case ColType::Date:
        case ColType::DateTime:
        case ColType::Time:
            return m_base.column(col).ints[size_t(b)];
        default:
            break;
        }
    }
    const QVariant v = cell(row, col);
    // An endless date has no calendar day to convert, so its sign is tested first and its stored
    // marker returned.
    if (m_types[col] == ColType::Date || m_types[col] == ColType::DateTime)
        if (const int sign = db::infinitySign(v))
            return sign > 0 ? db::infinityStored : db::minusInfinityStored;
    switch (m_types[col]) {
    case ColType::Date: return v.toDate().toJulianDay();
    case ColType::DateTime: return v.toDateTime().toMSecsSinceEpoch();
    case ColType::Time: return v.toTime().msecsSinceStartOfDay();
    case ColType::Bool: return v.toBool() ? 1 : 0;
    default: return v.toLongLong();
    }
}

double EditableDataset::number(int row, int col) const
{
    const int b = baseRow(row);
    if (b >= 0 && (m_types[col] == ColType::Decimal || m_types[col] == ColType::Double || m_types[col] == ColType::Int))
        return m_base.toDouble(b, col);
    // A null in a row's own copy comes out as 0 here; isNull() tells it from a real zero.
    return cell(row, col).toDouble();
}

QString EditableDataset::text(int row, int col) const
{
    const int b = baseRow(row);
    // Text and decimals come directly from the result; other types go through QVariant, which
    // writes a date in ISO form, such as 2026-11-05.
    if (b >= 0 && (m_types[col] == ColType::Text || m_types[col] == ColType::Decimal))
        return m_base.text(b, col);
    return cell(row, col).toString();
}

// The row plays no part in the answer. A column outside the range, such as -1, asks about the
// dataset as a whole.
bool EditableDataset::isEditable(int, int col) const
{
    return !m_spec.readOnly && !m_spec.table.isEmpty()
        && (col < 0 || col >= m_columns.size() || !m_spec.readOnlyColumns.contains(m_columns[col]));
}

bool EditableDataset::setValue(int row, int col, const QVariant &value)
{
    if (!isEditable(row, col))
        return false;
    // Moving to the row may first post another one, and a failure there raises before this value
    // is set. A value that cannot be converted raises from setField(); false is returned just for
    // a cell that may not be edited.
    setCurrent(row);
    setField(m_columns[col], value);
    return true;
}

} // namespace ui
