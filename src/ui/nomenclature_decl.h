#pragma once

// The vocabulary in which nomenclature forms are declared, with designated initializers:
//
//     NomenclatureSpec{
//         .className = u"TfrmJudet"_s,
//         .caption = u"Judet"_s,
//         .data = table(u"judet"_s, u"select * from judet order by judet"_s),
//         .columns = {{.field = u"judet"_s, .caption = u"Judet"_s, .width = 140},
//                     pickerColumn(u"zona"_s, u"Zona"_s, u"TfrmZona"_s), inactiv()},
//         .searchColumns = {u"judet"_s, u"zona"_s},
//     }
//
// Every field left out keeps its default (editable columns, the inactive filter, translation, the
// standard close guard, "Ok", export and print buttons).

#include "ui/nomenclature_form.h"

namespace ui {

// An editable table of the company database keyed by the column named like the table; every
// insert and update reads the whole row back.
DatasetSpec table(const QString &name, const QString &selectSql);

// An editable table keyed otherwise than by the column named like it.
DatasetSpec keyedTable(const QString &name, const QStringList &keys, const QString &selectSql,
                       db::Conn conn = db::Conn::pgConn);

// A query only read, never written.
DatasetSpec readOnlyQuery(const QString &selectSql, db::Conn conn = db::Conn::pgConn);

// A plain column over `field`, captioned by `caption` or else by the field's own name.
NomenclatureColumn column(const QString &field, const QString &caption = {});

// The "Inactiv" column over `discontinued`.
NomenclatureColumn inactiv();

// A column whose "..." button opens a picker and copies the picker's `pickerFields` (default: the
// column's own field) into `targetFields` (default: the same names).
NomenclatureColumn pickerColumn(const QString &field, const QString &caption, const QString &picker,
                                const QStringList &pickerFields = {}, const QStringList &targetFields = {});

} // namespace ui
