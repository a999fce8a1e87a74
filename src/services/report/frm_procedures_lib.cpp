// The procedure library's own routines beside printing: the temporary folder, the loader of a
// text file into a one-column table and the template combo.

#include "services/report/frm_procedures.h"

#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "services/report/kuv_contab_formulare.h"
#include "shell/login_state.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace report {

using namespace Qt::StringLiterals;

namespace {

// The ordering sets the order of the combo's entries, and so which template umpleComboBoxTipizate
// selects first.
const QString raportTipizateSql =
    u"select * from raport_tipizate where tipizat = :pTipizat and da_nu_valuta = :pDaNuValuta "
    "and not discontinued and da_nu_r_java_service order by den_raport"_s;
const QString raportTipizateLikeSql =
    u"select * from raport_tipizate where tipizat ilike :pTipizat and da_nu_valuta = :pDaNuValuta "
    "and not discontinued and da_nu_r_java_service order by den_raport"_s;

// The text of a file: the byte-order mark decides the encoding, else Windows-1250.
QString decodeText(const QByteArray &bytes)
{
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes)) {
        // ConvertInitialBom keeps the mark in the text as U+FEFF. It lands in the header line,
        // which the loader drops, so no stored row carries it.
        QStringDecoder decoder(*bom, QStringConverter::Flag::ConvertInitialBom);
        return decoder.decode(bytes);
    }
    QStringDecoder decoder("windows-1250");
    // Whether Qt knows this encoding depends on how it was built. Stopping here, before the table
    // is touched, keeps the old rows.
    if (!decoder.isValid())
        throw platform::KuvError(u"Codificarea Windows-1250 nu este disponibila"_s);
    return decoder.decode(bytes);
}

} // namespace

QString TfrmProcedures::fncGetTempDirectory()
{
    return platform::tempFolder();
}

bool TfrmProcedures::fncPreluareFisierTabDelimited(const QString &pNumeFisier, bool pDaNuDialog,
                                                   const QString &pNumeTabelaTmp)
{
    // A table name cannot be bound as a parameter and is joined into the SQL, so this check must
    // come before any statement. One leading character plus up to 62 more gives 63, PostgreSQL's
    // limit. The name is not quoted, so PostgreSQL folds "Tmp_A" to "tmp_a".
    static const QRegularExpression plainName(u"^[A-Za-z_][A-Za-z0-9_]{0,62}$"_s);
    if (!plainName.match(pNumeTabelaTmp).hasMatch())
        throw platform::KuvError(u"Numele tabelei \"%1\" nu este valid: se folosesc doar litere, cifre si _"_s.arg(pNumeTabelaTmp));
    QString file = pNumeFisier;
    if (pDaNuDialog) {
        // The dialog's choice replaces pNumeFisier. An unset OpenFile counts as a cancel.
        file = OpenFile ? OpenFile(this) : QString();
        if (file.isEmpty())
            return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw platform::KuvError(u"Fisierul %1 nu poate fi citit: %2"_s.arg(file, f.errorString()));
    const QString text = decodeText(f.readAll());
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // "h\r\na\r\nb\r\n" splits into h, a, b and an empty piece, which is removed here. Only one
    // piece goes, so a blank line before the end is still loaded as an empty row.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line
    // Skips the header; for an empty file or a lone header, mid(1) gives an empty list.
    const QStringList rows = lines.mid(1);

    db::TdmKUV &dm = db::dmKUV();
    const db::Conn c = db::Conn::pgConn;
    // PostgreSQL lets a rollback undo drop and create as well. Do not call this inside an open
    // transaction on the same connection, because the commit below would end that one too.
    dm.exec(c, u"begin"_s);
    try {
        dm.exec(c, u"drop table if exists "_s + pNumeTabelaTmp + u";"_s);
        dm.exec(c, u"CREATE  TABLE "_s + pNumeTabelaTmp + u"(rand text)"_s);
        const QString insert = u"insert into "_s + pNumeTabelaTmp + u" values(:pRand)"_s;
        // The line is bound as a value, so quotes need no escaping and tabs stay inside the single
        // column.
        for (const QString &row : rows)
            dm.exec(c, insert, {{u"pRand"_s, row}});
        dm.exec(c, u"commit"_s);
    } catch (...) {
        // A failing rollback is swallowed so that the caller gets the error that stopped the load.
        try {
            dm.exec(c, u"rollback"_s);
        } catch (...) {
        }
        throw;
    }
    if (rows.isEmpty()) {
        platform::showMessage(u"Fisierul nu contine date sau este intr-un format eronat."_s);
        return false;
    }
    return true;
}

bool TfrmProcedures::umpleComboBoxTipizate(QComboBox *pComboBox, const QString &pTipizat, bool pDaNuTipizatStrict,
                                           bool pDaNuValuta)
{
    // The query runs before the combo is cleared, so a database error leaves the old entries. In
    // the non-strict case "FACT" becomes "FACT_%", where _ demands one more character: "factura"
    // matches and "FACT" does not.
    const db::RowSet rows =
        pDaNuTipizatStrict
            ? db::dmKUV().query(db::Conn::pgConn, raportTipizateSql, {{u"pTipizat"_s, pTipizat}, {u"pDaNuValuta"_s, pDaNuValuta}})
            : db::dmKUV().query(db::Conn::pgConn, raportTipizateLikeSql,
                                {{u"pTipizat"_s, pTipizat + u"_%"_s}, {u"pDaNuValuta"_s, pDaNuValuta}});
    pComboBox->clear();
    for (int r = 0; r < rows.rowCount(); ++r)
        pComboBox->addItem(rows.value(r, u"r_java_service"_s).toString());
    if (rows.rowCount() > 0)
        pComboBox->setCurrentIndex(0);
    return rows.rowCount() > 0;
}

// Uses the same client as the report routines, so its hooks see this call too. The target file is
// opened only once the answer is in, so a failed call leaves an existing file unchanged.
bool TfrmProcedures::fisierBilantScurt(int pAn, const QString &pPerioada, const QString &pNumeFisier)
{
    using namespace KuvContabFormulareWebService1;
    const shell::LoginState &s = shell::gl();
    KuvContabFormulareWebService service(HTTPRIO1(), serviceAddress(), {reportTimeoutMs, reportTimeoutMs});
    const QByteArray bytes = service.bilantScurt(s.glUser, s.glUserPsw, s.glSchema, pAn, pPerioada);
    QSaveFile file(pNumeFisier);
    if (!file.open(QIODevice::WriteOnly))
        throw platform::KuvError(
            u"Fisierul %1 nu poate fi creat: %2"_s.arg(QDir::toNativeSeparators(pNumeFisier), file.errorString()));
    // If the write is short, commit() is not reached and QSaveFile drops its temporary file.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw platform::KuvError(
            u"Fisierul %1 nu poate fi scris: %2"_s.arg(QDir::toNativeSeparators(pNumeFisier), file.errorString()));
    return true;
}

} // namespace report
