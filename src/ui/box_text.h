#pragma once

#include "db/rowset.h"

#include <QString>
#include <QVariant>

namespace ui {

// A stored value as an edit box shows it to the operator, in a form the box reads back when it
// is typed again: numbers with the operator's decimal mark and every digit the column stores (its
// scale), without thousands separators; dates as dd.mm.yyyy, with the time where the column has
// one; other values as they are. A null is an empty text.
QString boxText(const QVariant &value, db::ColType type);

// Exact decimal text ("4.9771", "-12.000000") with the operator's decimal mark.
QString decimalBoxText(const QString &decimal);

} // namespace ui
