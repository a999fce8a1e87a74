/*
 * Runs one query and writes its whole result, column descriptions first and rows after, to an XML
 * file. The caller sets the connection, the SQL and the file name on the shared instance, then
 * calls ExportSql2Xml(). The result is held in memory, and the target file is replaced only by the
 * final commit.
 */
#include "shell/selectors/sql2xml.h"

#include "db/dm_kuv.h"
#include "db/rowset.h"
#include "platform/errors.h"

#include <QSaveFile>
#include <QXmlStreamWriter>

namespace shell::reports {

using namespace Qt::StringLiterals;

namespace {

// The names are part of the file format, so readers of the file depend on them. A value outside
// the listed cases is described as text.
QString typeName(db::ColType t)
{
    switch (t) {
    case db::ColType::Bool: return u"boolean"_s;
    case db::ColType::Int: return u"integer"_s;
    case db::ColType::Double: return u"number"_s;
    case db::ColType::Decimal: return u"decimal"_s;
    case db::ColType::Text: return u"text"_s;
    case db::ColType::Date: return u"date"_s;
    case db::ColType::DateTime: return u"datetime"_s;
    case db::ColType::Time: return u"time"_s;
    case db::ColType::Bytes: return u"bytes"_s;
    }
    return u"text"_s;
}

// Nulls must be sorted out by the caller: here a null boolean would come out as "false" and a null
// double as 0.
QString valueText(const db::RowSet &rs, int r, int c)
{
    const QVariant v = rs.value(r, c);
    switch (rs.columnType(c)) {
    case db::ColType::Bool: return v.toBool() ? u"true"_s : u"false"_s;
    case db::ColType::Date:
        // A value not held as a QDate keeps its own text, because converting it could give an
        // invalid date, whose text is empty.
        return v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
    case db::ColType::DateTime:
        return v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODateWithMs) : v.toString();
    case db::ColType::Time:
        return v.typeId() == QMetaType::QTime ? v.toTime().toString(Qt::ISODateWithMs) : v.toString();
    // 17 significant digits let a reader get the same double back; 0.1 is written as
    // 0.10000000000000001.
    case db::ColType::Double: return QString::number(v.toDouble(), 'g', 17);
    case db::ColType::Bytes: return QString::fromLatin1(v.toByteArray().toBase64());
    default: return rs.text(r, c);
    }
}

} // namespace

void TSql2Xml::ExportSql2Xml()
{
    // the query first: a failing one leaves the file as it was
    const db::RowSet rs = db::dmKUV().query(Connection, sSql);

    // QSaveFile writes to a temporary file, so leaving by an exception before commit() keeps the
    // old file.
    QSaveFile file(fileName());
    if (!file.open(QIODevice::WriteOnly))
        throw platform::KuvError(u"Nu se poate scrie fisierul "_s + fileName() + u": "_s + file.errorString());
    QXmlStreamWriter w(&file);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(u"resultset"_s);
    w.writeStartElement(u"columns"_s);
    for (int c = 0; c < rs.columnCount(); ++c) {
        w.writeEmptyElement(u"column"_s);
        w.writeAttribute(u"name"_s, rs.columnName(c));
        w.writeAttribute(u"type"_s, typeName(rs.columnType(c)));
    }
    w.writeEndElement();
    w.writeStartElement(u"rows"_s);
    for (int r = 0; r < rs.rowCount(); ++r) {
        w.writeStartElement(u"row"_s);
        for (int c = 0; c < rs.columnCount(); ++c) {
            // The attribute tells a null from an empty text, which is written as a v element
            // without it.
            if (rs.isNull(r, c)) {
                w.writeEmptyElement(u"v"_s);
                w.writeAttribute(u"null"_s, u"true"_s);
            } else {
                w.writeTextElement(u"v"_s, valueText(rs, r, c));
            }
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    // A writer error skips the commit, so a partly written document never replaces the file.
    if (w.hasError() || !file.commit())
        throw platform::KuvError(u"Nu se poate scrie fisierul "_s + fileName() + u": "_s + file.errorString());
}

TSql2Xml &sql2Xml()
{
    // Settings stay from one export to the next, so each caller has to set its own.
    static TSql2Xml instance;
    return instance;
}

} // namespace shell::reports
