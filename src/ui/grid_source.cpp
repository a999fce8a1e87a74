/*
 * Looks columns up by name, the first of equal names winning, and replaces a read-only source's
 * rows.
 */
#include "ui/grid_source.h"

namespace ui {

int GridSource::indexOf(const QString &name) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (columnName(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void RowSetSource::setRows(const db::RowSet &rows)
{
    m_rows = rows;
    emit reset();
}

} // namespace ui
