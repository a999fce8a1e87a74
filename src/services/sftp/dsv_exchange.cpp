// The logistics partner's exchange: delivery orders to its inbox, its messages from its outbox.

#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "services/proc/frm_proc.h"
#include "services/sftp/sftp_session.h"

#include <QStandardPaths>

#include <memory>

namespace services {

using namespace Qt::StringLiterals;

namespace {

// One value serves three purposes: it selects the settings row, marks a document as handed over
// and tags the stored messages. Changing it would cut the code off from rows already written.
const QString dsv = u"DSV"_s;

const QString credentialsMessage =
    u"Nu aveti completate credentialele de acces pentru partenerul caruia i s-a  externalizat stocul "
    "(tabela firma_servicii_web)"_s;

// Being noreturn, it lets callers use it as a guard: the code after a failed check may assume that
// the check held.
[[noreturn]] void failWith(const QString &message)
{
    throw platform::KuvError(message);
}

// The prefix sets errors of the exchange apart from the configuration errors that failWith raises
// directly.
[[noreturn]] void raiseSftp(const QString &message)
{
    failWith(u"Err SFTP:"_s + message);
}

// The connection of a settings row (first row of rows), checked for its credentials.
sftp::Endpoint endpointOf(const db::RowSet &rows, const TfrmProc &proc)
{
    // Null is what counts as missing here. The check runs before any connection is tried, so an
    // incomplete row gives the user the configuration message instead of a login error.
    if (rows.isNull(0, u"adresa_ip"_s) || rows.isNull(0, u"user_name"_s) || rows.isNull(0, u"user_pass"_s))
        failWith(credentialsMessage);
    sftp::Endpoint e;
    e.host = rows.text(0, u"adresa_ip"_s);
    e.user = rows.text(0, u"user_name"_s);
    e.password = rows.text(0, u"user_pass"_s);
    e.port = proc.dsvSftpPort;
    e.timeoutSeconds = proc.dsvSftpTimeoutSeconds;
    e.knownHostsFile = proc.dsvKnownHostsFile;
    // Without a configured file the server keys are kept in the application's own configuration
    // folder. The path must stay the same between runs, or the server would look new each time.
    if (e.knownHostsFile.isEmpty())
        e.knownHostsFile =
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + u"/sftp_known_hosts"_s;
    return e;
}

// Connects; only a changed server key is reported as a transfer error (nothing was sent).
std::unique_ptr<sftp::Session> openSession(const sftp::Endpoint &endpoint)
{
    // A ConnectError, from a failed connection or login, is not caught here and reaches the caller
    // without the "Err SFTP:" prefix.
    try {
        return std::make_unique<sftp::Session>(endpoint);
    } catch (const sftp::HostKeyError &e) {
        raiseSftp(e.message());
    }
}

void rollback(db::TdmKUV &dm)
{
    // Called while another exception is being handled, so a failure of the rollback itself is
    // swallowed; otherwise it would replace the error that explains what went wrong.
    try {
        dm.exec(db::Conn::pgConn, u"rollback"_s);
    } catch (...) {
    }
}

} // namespace

// Everything that can be checked without the partner's server comes first: the document, the
// settings of its warehouse, the credentials and the generated XML. Only then is the connection
// opened, and the database transaction after that.
void TfrmProc::trimite_XML_comanda_livrare_DSV(const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc)
{
    db::TdmKUV &dm = db::dmKUV();
    const db::Params key{{u"data_doc"_s, dataDoc}, {u"tip_doc"_s, tipDoc}, {u"nr_doc"_s, nrDoc}};
    const db::RowSet doc = dm.query(
        db::Conn::pgConn,
        u"select magazie_sursa, doc_id from doc where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc"_s,
        key);
    if (doc.isEmpty())
        failWith(u"(TfrmProc.trimite_XML_comanda_livrare_DSV) Documentul nu a fost gasit!"_s);
    const QString magazie = doc.text(0, u"magazie_sursa"_s);
    const QString docId = doc.text(0, u"doc_id"_s);

    // The settings row is chosen by the document's source warehouse, whereas preluare_mesaje_DSV
    // picks its row by firm.
    const db::RowSet settings = dm.open(db::TdmKUV::dsFirmaServiciiWebExternalizare, {{u"pmagazie"_s, magazie}});
    if (settings.isEmpty())
        failWith(u"La firma externalizatoare DSV (tabela firma_servicii_web) nu aveti configurata magazia "_s + magazie);
    const sftp::Endpoint endpoint = endpointOf(settings, *this);

    const db::RowSet aviz = dm.query(db::Conn::pgConn,
                                     u"SELECT * FROM o_externalizare_aviz_dsv(:pdatadoc, :ptipdoc, :pnrdoc)"_s,
                                     {{u"pdatadoc"_s, dataDoc}, {u"ptipdoc"_s, tipDoc}, {u"pnrdoc"_s, nrDoc}});
    // The database function reports its own failure in the perr column, not as an SQL error, so a
    // non-null value has to stop the sending here.
    if (!aviz.isEmpty() && !aviz.isNull(0, u"perr"_s))
        failWith(u"Eroare din procedura ="_s + aviz.text(0, u"perr"_s));
    const QByteArray content = aviz.isEmpty() ? QByteArray() : aviz.text(0, u"aviz_xml_dsv"_s).toUtf8();

    // For doc_id 42 the name is "/inbox/DSV_INSDES0100_42_", then 14 digits of local time, then
    // "_42.xml". The time gives a later resend a new name, which matters because uploadNew refuses
    // a name that already exists.
    const QString fileName = u"/inbox/DSV_INSDES0100_"_s + docId + u'_'
                             + platform::now().toLocalTime().toString(u"yyyyMMddHHmmss"_s) + u'_' + docId
                             + u".xml"_s;

    // Connecting before "begin" means that no transaction stays open while the network is slow,
    // and that a failed connection leaves nothing to roll back.
    std::unique_ptr<sftp::Session> session = openSession(endpoint);
    // The document is recorded as handed over in the same transaction as the upload: a refused row
    // sends nothing, a failed upload leaves no row.
    try {
        dm.exec(db::Conn::pgConn, u"begin"_s);
        try {
            // Sending the same document again meets the existing row and only updates its firm, so
            // a repeat is not refused as a duplicate.
            dm.exec(db::Conn::pgConn,
                    u"insert into doc_stoc_extern (data_doc, tip_doc, nr_doc, firma_externalizare_stoc) "
                    "values (:data_doc, :tip_doc, :nr_doc, :firma) "
                    "on conflict (data_doc, tip_doc, nr_doc) "
                    "do update set firma_externalizare_stoc = excluded.firma_externalizare_stoc"_s,
                    {{u"data_doc"_s, dataDoc}, {u"tip_doc"_s, tipDoc}, {u"nr_doc"_s, nrDoc}, {u"firma"_s, dsv}});
            session->start();
            session->uploadNew(fileName, content);
            // The commit must stay after the upload: an exception from start or uploadNew then
            // still finds the transaction open for the rollback.
            dm.exec(db::Conn::pgConn, u"commit"_s);
        } catch (...) {
            // The inner handler undoes the transaction for every kind of exception, then passes it
            // on unchanged; the outer one only rewords a KuvError.
            rollback(dm);
            throw;
        }
    } catch (const platform::KuvError &e) {
        // The connection is closed before the error travels up, so it isn't held while a caller
        // deals with the message.
        session.reset();
        raiseSftp(e.message());
    }
}

// Works in two stages: the files are first copied from the partner's outbox into mesaje_externe,
// then the delivery confirmations among the stored rows are processed. The second stage reads the
// table, so it also picks up confirmations left pending by earlier runs.
void TfrmProc::preluare_mesaje_DSV()
{
    db::TdmKUV &dm = db::dmKUV();
    const db::RowSet settings = dm.query(
        db::Conn::pgConn,
        u"select * from firma_servicii_web where firma = :pFirma order by id_firma_servicii_web limit 1"_s,
        {{u"pFirma"_s, dsv}});
    if (settings.isEmpty())
        failWith(u"La firma externalizatoare DSV (tabela firma_servicii_web) nu aveti firma DSV."_s);
    const sftp::Endpoint endpoint = endpointOf(settings, *this);

    {
        // The enclosing block ends the session before the confirmations are processed, as that
        // stage needs only the database.
        std::unique_ptr<sftp::Session> session = openSession(endpoint);
        try {
            session->start();
            // the names first, so that the folder's handle is closed before the files move
            const QStringList names = session->list(u"/outbox"_s);
            for (const QString &name : names) {
                // The order is download, store, move. A file whose download or insert fails is
                // still in /outbox for the next fetch, and files handled before it stay archived.
                const QString text = QString::fromUtf8(session->download(u"/outbox/"_s + name));
                dm.exec(db::Conn::pgConn,
                        u"insert into mesaje_externe (nume_fisier, continut_fisier, de_la_cine) "
                        "values (:nume_fisier, :continut_fisier, :de_la_cine)"_s,
                        {{u"nume_fisier"_s, name}, {u"continut_fisier"_s, text}, {u"de_la_cine"_s, dsv}});
                session->rename(u"/outbox/"_s + name, u"/outbox_archive/"_s + name);
            }
        } catch (const platform::KuvError &e) {
            session.reset();
            raiseSftp(e.message());
        }
    }

    // Each pending delivery confirmation on its own: a refused one stays pending for the next fetch.
    const db::RowSet pending = dm.query(db::Conn::pgConn,
                                        u"select data_preluare_fisier from mesaje_externe "
                                        "where de_la_cine = :de_la_cine and data_preluare_in_kuv is null "
                                        "and nume_fisier ilike '%DESADV%' order by data_preluare_fisier"_s,
                                        {{u"de_la_cine"_s, dsv}});
    // Nothing in this loop sets data_preluare_in_kuv, the column that decides what is pending; it
    // relies on the database for that. The message is identified by its data_preluare_fisier
    // value, handed over as text.
    for (int r = 0; r < pending.rowCount(); ++r) {
        try {
            dm.exec(db::Conn::pgConn, u"SELECT * FROM o_dsv_preluare_xml_conf_livrare(:pdatapreluarefisier)"_s,
                    {{u"pdatapreluarefisier"_s, pending.text(r, u"data_preluare_fisier"_s)}});
        } catch (const platform::KuvError &) {
        }
    }
    // Reached only if the transfer stage raised no error; an empty outbox or a refused
    // confirmation does not suppress it.
    platform::showMessage(u"Mesaje Preluate!"_s);
}

} // namespace services
