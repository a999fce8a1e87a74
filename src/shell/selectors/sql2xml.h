#pragma once

#include "db/connections.h"

#include <QString>

namespace shell::reports {

// Writes the result of a query to an XML file of ours:
//   <resultset>
//     <columns><column name="..." type="text|integer|boolean|number|decimal|date|datetime|time|bytes"/>...</columns>
//     <rows><row><v>value</v><v null="true"/>...</row>...</rows>
//   </resultset>
// Dates are yyyy-mm-dd, date-times ISO 8601, numbers with a decimal point, bytes in base64.
class TSql2Xml {
public:
    db::Conn Connection = db::Conn::pgConn;
    QString sSql;

    // The file is sFile followed by ".xml".
    void setSFile(const QString &file) { m_file = file; }
    const QString &sFile() const { return m_file; }
    QString fileName() const { return m_file + QStringLiteral(".xml"); }

    // Runs sSql and writes the file: a missing file is created, an existing one replaced whole.
    // A query that fails raises and leaves the file as it was.
    void ExportSql2Xml();

private:
    QString m_file;
};

// The one instance of the process.
TSql2Xml &sql2Xml();

} // namespace shell::reports
