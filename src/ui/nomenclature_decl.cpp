/*
 * Short builders for dataset and column declarations; whatever they do not name keeps its default.
 */
#include "ui/nomenclature_decl.h"

namespace ui {

DatasetSpec table(const QString &name, const QString &selectSql)
{
    return {.selectSql = selectSql, .table = name, .keys = {name}};
}

DatasetSpec keyedTable(const QString &name, const QStringList &keys, const QString &selectSql, db::Conn conn)
{
    return {.conn = conn, .selectSql = selectSql, .table = name, .keys = keys};
}

NomenclatureColumn column(const QString &field, const QString &caption)
{
    // column("zona") without a caption is headed "zona".
    return {.field = field, .caption = caption.isEmpty() ? field : caption};
}

DatasetSpec readOnlyQuery(const QString &selectSql, db::Conn conn)
{
    // The form gives a read-only dataset no insert, delete, Commit or RollBack button, and no
    // editable column.
    return {.conn = conn, .selectSql = selectSql, .readOnly = true};
}

NomenclatureColumn inactiv()
{
    return {.field = QStringLiteral("discontinued"), .caption = QStringLiteral("Inactiv"), .width = 60};
}

NomenclatureColumn pickerColumn(const QString &field, const QString &caption, const QString &picker,
                                const QStringList &pickerFields, const QStringList &targetFields)
{
    // Empty field lists stay empty here; pickInto() replaces each with the column's own field.
    return {.field = field, .caption = caption, .picker = picker, .pickerFields = pickerFields, .targetFields = targetFields};
}

} // namespace ui
