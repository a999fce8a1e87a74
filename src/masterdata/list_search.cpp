#include "masterdata/list_search.h"

namespace masterdata {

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

} // namespace masterdata
