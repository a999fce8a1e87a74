// The DPD operations of the library's host: shipments and their cancelling, labels and the daily
// parcel data over GET requests with the credentials in the query, pickups as multipart posts.

#include "services/couriers/dpd.h"

#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "services/couriers/courier_basis.h"
#include "services/http/http_client.h"
#include "services/proc/frm_proc.h"

namespace services {

using namespace Qt::StringLiterals;
using namespace couriers;

namespace couriers {

// Items keep their order and each value is percent-encoded, so username "ana" and password "x y"
// give "...?username=ana&password=***". The mask depends on the exact name "password": a secret
// sent under another name would be shown in full.
QString dpdShownAddress(const QUrl &address, const QueryItems &items)
{
    QString query;
    for (const auto &[name, value] : items) {
        if (!query.isEmpty())
            query += u'&';
        query += QString::fromLatin1(QUrl::toPercentEncoding(name)) + u'='
                 + (name == u"password"_s ? u"***"_s : QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    // A null query drops whatever query the address already has, so the text has one "?" followed
    // by just the items given here.
    QUrl bare = address;
    bare.setQuery(QString());
    return bare.toString(QUrl::FullyEncoded) + u'?' + query;
}

// The message is found by its place, not its name: an error object
// {"context":"c","message":"Adresa lipsa"} gives "Adresa lipsa". This holds only while the parser
// keeps the members in the order they arrived.
QString dpdErrorText(const http::JsonNode &error, const QString &answer)
{
    const auto *second = error.memberAt(1);
    return second ? second->second.scalarText() : answer;
}

// For {"id":"7","parcels":[{"id":"71"},{"id":"72"}]} the list becomes 71, 72. An empty array is
// accepted and leaves the list empty. On false the list may already hold the numbers read before
// the bad element, so the caller must not use it.
bool dpdParcels(const http::JsonNode &answer, QStringList &parcels)
{
    parcels.clear();
    const auto *second = answer.memberAt(1);
    if (!second || !second->second.isArray())
        return false;
    for (const http::JsonNode &parcel : second->second.items) {
        const auto *first = parcel.memberAt(0);
        if (!first)
            return false;
        parcels << first->second.scalarText();
    }
    return true;
}

// "Reference:123=OK" loses its first 10 characters, leaving "123=OK", and the cut at "=" gives
// "123". The caller checks the leading word first; here the text is cut without looking at it.
QString dpdPickupNumber(const QString &answer)
{
    const QString rest = answer.mid(10);
    const qsizetype equals = rest.indexOf(u'=');
    return equals < 0 ? rest : rest.left(equals);
}

} // namespace couriers

namespace {

// Put before an answer that is handed on whole because it does not have the expected form.
const QString fromDpd = u"Mesaj de la DPD:\r"_s;

// A GET of the address with the query, as the account (basic authentication); an answer outside
// 2xx raises with its status and body, as does a failed request.
QString dpdGet(const CourierSettings &s, const QString &path, const QueryItems &query, int timeoutMs,
               QByteArray *raw = nullptr)
{
    http::Request r;
    r.url = http::withQuery(s.address(path), query);
    r.headers = {{"Authorization", http::basicAuthorization(s.userName, s.userPass)}};
    r.timeoutMs = timeoutMs;
    http::Reply reply;
    try {
        reply = http::send(r);
    } catch (const http::HttpError &e) {
        // The failure names the address: without the password.
        QString message = e.message();
        // The message may spell the address with its escapes decoded or encoded, so both spellings
        // are searched for and replaced by the masked one. A new spelling in the HTTP client's
        // messages would need a replacement of its own here.
        for (const QUrl::FormattingOptions form : {QUrl::FormattingOptions(QUrl::PrettyDecoded),
                                                   QUrl::FormattingOptions(QUrl::FullyEncoded)})
            message.replace(r.url.toString(form), dpdShownAddress(r.url, query));
        message.replace(r.url.toDisplayString(), dpdShownAddress(r.url, query));
        throw CourierError(message);
    }
    // The address and the body go in through one two-argument arg call, which fills both places in
    // a single pass. Chained calls would take a "%2F" of the encoded address for a place marker
    // and put the body there.
    if (!reply.isSuccess())
        throw CourierError(u"DPD a raspuns cu eroarea HTTP %1 la %2: %3"_s.arg(reply.status)
                               .arg(dpdShownAddress(r.url, query), QString::fromUtf8(reply.body)));
    // The caller gets the bytes as they came, because decoding as UTF-8 replaces invalid sequences
    // and would ruin a binary answer such as a PDF.
    if (raw)
        *raw = reply.body;
    return QString::fromUtf8(reply.body);
}

// The answer as a JSON object with its members in order; anything else raises with the answer.
http::JsonNode dpdObject(const QString &answer)
{
    // The ordered parser is needed because callers look at the first and second member by
    // position. An empty object passes, and the cancelling operation relies on that.
    std::optional<http::JsonNode> doc = http::parseOrderedJson(answer.toUtf8());
    if (!doc || !doc->isObject())
        throw CourierError(fromDpd + answer);
    return *doc;
}

} // namespace

void TfrmProc::awbDPD_ins(const QString &clientDen, const QString &name1, QString name2, const QString &street,
                          const QString &city, const QString & /*country*/, const QString &pcode, const QString &email,
                          const QString &phone, const QString & /*remark*/, const QString &weight,
                          const QString &num_of_parcel, const QString &parcel_type, const QString & /*cod_amount*/,
                          const QString & /*cod_purpose*/, const QString & /*hins_amount*/,
                          const QString & /*hins_currency*/, const QString & /*hins_content*/,
                          const QString &service_id, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc,
                          QString &status, QString &errLog, QString &awb)
{
    // The outputs are emptied before anything can raise, so a caller never finds values of an
    // earlier call in them.
    status.clear();
    errLog.clear();
    awb.clear();
    // The required texts are checked before the settings are read or anything is sent. Only
    // emptiness is tested; the other texts, such as the postal code or e-mail, go out even when
    // empty.
    if (phone.isEmpty())
        throw CourierError(u"Parametrul phone trebuie completat"_s);
    if (name1.isEmpty())
        throw CourierError(u"Parametrul nume destinatar trebuie completat"_s);
    if (name2.isEmpty())
        name2 = name1;
    if (weight.isEmpty())
        throw CourierError(u"Parametrul greutate trebuie completat"_s);
    if (num_of_parcel.isEmpty())
        throw CourierError(u"Parametrul numar de colete trebuie completat"_s);

    const CourierSettings s = readSettings(dpd, clientDen);
    const QString path = u"/shipment"_s;
    const QueryItems query{{u"username"_s, s.userName},
                           {u"password"_s, s.userPass},
                           {u"sender_id"_s, s.clientId},
                           {u"recipient_name"_s, name1},
                           {u"recipient_contact"_s, name2},
                           {u"recipient_private_person"_s, u"true"_s},
                           {u"recipient_address_site_name"_s, city},
                           {u"recipient_address_note"_s, street},
                           {u"recipient_address_postcode"_s, pcode},
                           {u"recipient_email"_s, email},
                           {u"recipient_phone"_s, phone},
                           {u"service_id"_s, service_id},
                           {u"total_weight"_s, weight},
                           {u"parcels_count"_s, num_of_parcel},
                           {u"recipient_private_person"_s, u"False"_s},
                           {u"third_party_client_id"_s, s.clientId},
                           {u"contents"_s, u"box"_s},
                           {u"courier_service_payer"_s, u"THIRD_PARTY"_s},
                           {u"package"_s, u"box"_s}};
    // Set before the request, so that every exit below, by return or by exception, leaves "error"
    // in place; only the last line changes it to "ok".
    status = u"error"_s;
    const QString answer = dpdGet(s, path, query, dpdTimeoutMs);
    // An answer that is not a JSON object is taken as DPD's own message and passed to the operator
    // as it is.
    if (!answer.startsWith(u'{')) {
        errLog = fromDpd + answer;
        return;
    }
    const std::optional<http::JsonNode> doc = http::parseOrderedJson(answer.toUtf8());
    const auto *first = doc ? doc->memberAt(0) : nullptr;
    // Reached with JSON that cannot be parsed and with an empty object, since neither has a first
    // member to judge the outcome by.
    if (!first) {
        errLog = fromDpd + answer;
        return;
    }
    // The name of the first member decides the outcome: "error" is a refusal, "id" a created
    // shipment, and anything else raises.
    if (first->first == u"error"_s) {
        errLog = dpdErrorText(first->second, answer) + u'\r' + dpdShownAddress(s.address(path), query);
        return;
    }
    if (first->first != u"id"_s)
        throw CourierError(u"Raspuns json de la DPD trebuie sa fie error sau id. Acualmente este="_s + first->first);
    QStringList parcels;
    if (!dpdParcels(*doc, parcels)) {
        errLog = fromDpd + answer;
        return;
    }
    // The number is handed out before the bookkeeping is written. If recordShipment raises, the
    // caller has the number of a shipment that exists at DPD but has no rows here, with status
    // still "error".
    awb = first->second.scalarText();
    recordShipment({awb, dpd, dataDoc, tipDoc, nrDoc, platform::today(), fluxTrimitere, parcel_type, clientDen},
                   parcels);
    errLog.clear();
    status = u"ok"_s;
}

// Failures derived from KuvError end in a message box and a normal return, unlike in awbDPD_ins.
// The caller can judge by awb alone: it stays empty unless DPD accepted the pickup, and it is
// filled even when recording the pickup then fails.
void TfrmProc::awbDPD_ins_aducere(const QString &clientDen, const QString &partener, const QString &pcode,
                                  const QString &country, const QString &city, const QString &street,
                                  const QString &phone, const QString &email, const QString &info1,
                                  const QString &info2, const QString &rname, const QString &rpcode,
                                  const QString &rcity, const QString &rstreet, const QDate &dataDoc,
                                  const QString &tipDoc, const QString &nrDoc, QString &awb)
{
    awb.clear();
    try {
        const CourierSettings s = readSettings(dpd, clientDen);
        http::MultipartForm form;
        // The name is spread over four fields of 40 characters: one of 100 gives 40, 40, 20 and an
        // empty field. Anything past character 160 is not sent.
        form.addField(u"cname_0"_s, partener.mid(0, 40));
        form.addField(u"cname1_0"_s, partener.mid(40, 40));
        form.addField(u"cname2_0"_s, partener.mid(80, 40));
        form.addField(u"cname3_0"_s, partener.mid(120, 40));
        form.addField(u"cpostal_0"_s, pcode);
        form.addField(u"ccountry_0"_s, country);
        form.addField(u"ccity_0"_s, city);
        form.addField(u"cstreet_0"_s, street);
        form.addField(u"cphone_0"_s, phone);
        form.addField(u"cemail_0"_s, email);
        form.addField(u"info1_0"_s, info1);
        form.addField(u"info2_0"_s, info2);
        const std::pair<QString, QString> returnTo[] = {
            {u"rname_0"_s, rname}, {u"rpostal_0"_s, rpcode}, {u"rcity_0"_s, rcity}, {u"rstreet_0"_s, rstreet}};
        // The return address is sent only as far as it is filled in, while the pickup fields above
        // are sent even when empty.
        for (const auto &[name, value] : returnTo)
            if (!value.isEmpty())
                form.addField(name, value);

        http::Request r;
        r.method = "POST";
        r.url = s.address(u"/cr/cr_applet_upload.php?"_s);
        // The content type must come from the same form as the body, because it names the boundary
        // that separates the parts.
        r.headers = {{"Content-Type", form.contentType()},
                     {"Authorization", http::basicAuthorization(s.userName, s.userPass)},
                     {"Accept-Charset", "UTF-8"}};
        r.body = form.body();
        r.timeoutMs = dpdTimeoutMs;
        http::Reply reply;
        try {
            reply = http::send(r);
        } catch (const http::HttpError &e) {
            // Turned into a CourierError so that the outer handler shows it in the message box
            // like the other failures.
            throw CourierError(e.message());
        }
        const QString answer = QString::fromUtf8(reply.body);
        if (!reply.isSuccess())
            throw CourierError(u"DPD a raspuns cu eroarea HTTP %1 la %2: %3"_s.arg(reply.status)
                                   .arg(r.url.toString(QUrl::FullyEncoded), answer));
        // A 2xx status only means the request was received; acceptance shows in the text, which
        // must begin with "Reference".
        if (!answer.startsWith(u"Reference"_s))
            throw CourierError(fromDpd + answer);
        awb = dpdPickupNumber(answer);
        recordShipment({awb, dpd, dataDoc, tipDoc, nrDoc, platform::today(), fluxAducere, QString(), clientDen});
    } catch (const platform::KuvError &e) {
        reportFailure(FailureStyle::MessageBox, e.message());
    }
}

// DPD's verdict comes back in status and errLog, but missing settings, a failed request or an
// answer that is not an object raise instead, leaving both empty.
void TfrmProc::awbDPD_del(const QString &clientDen, const QString &nrColet, QString &status, QString &errLog)
{
    status.clear();
    errLog.clear();
    const CourierSettings s = readSettings(dpd, clientDen);
    const http::JsonNode answer = dpdObject(dpdGet(s, u"/shipment/cancel"_s,
                                                   {{u"username"_s, s.userName},
                                                    {u"password"_s, s.userPass},
                                                    {u"shipmentId"_s, nrColet},
                                                    {u"comment"_s, u"ne-am razgandit"_s}},
                                                   dpdTimeoutMs));
    const auto *first = answer.memberAt(0);
    // DPD confirms a cancelling with an empty object, so having no first member is the success
    // case here, the opposite of awbDPD_ins.
    if (!first) {
        status = u"ok"_s;
        db::dmKUV().exec(db::Conn::pgConn, u"delete from awb_colete where firma_curier = :firma_curier and awb = :awb"_s,
                         {{u"firma_curier"_s, dpd}, {u"awb"_s, nrColet}});
    } else if (first->first == u"error"_s) {
        status = u"error"_s;
        // With no second member in the error object errLog stays empty, so callers must test
        // status, not errLog.
        errLog = dpdErrorText(first->second, QString());
    } else {
        status = u"stare necunoscuta"_s;
        errLog = u"eroare necunoscuta"_s;
    }
}

void TfrmProc::awbDPD_dataSend(const QString &clientDen, QString &status, QString &errLog,
                               QString &mesajNrColeteTransferate)
{
    status.clear();
    errLog.clear();
    mesajNrColeteTransferate.clear();
    const CourierSettings s = readSettings(dpd, clientDen);
    const http::JsonNode answer = dpdObject(dpdGet(s, u"/parcel_interface/parcel_datasend.php"_s,
                                                   {{u"username"_s, s.userName}, {u"password"_s, s.userPass}},
                                                   dpdTimeoutMs));
    // Members are read by name here, so their order does not matter, and a missing one gives an
    // empty text instead of a failure.
    const auto text = [&](const QString &name) {
        const http::JsonNode *member = answer.member(name);
        return member ? member->scalarText() : QString();
    };
    status = text(u"status"_s);
    errLog = text(u"errlog"_s);
    // The message is filled only on "ok": with parcels 12 it reads "Au fost transferate 12
    // colete". Otherwise status and errlog pass through in DPD's words.
    if (status == u"ok"_s)
        mesajNrColeteTransferate = u"Au fost transferate "_s + text(u"parcels"_s) + u" colete"_s;
}

void TfrmProc::awbDPD_print_colet(const QString &clientDen, const QString &nrColet)
{
    const CourierSettings s = readSettings(dpd, clientDen);
    QByteArray labels;
    const QString answer = dpdGet(s, u"/print"_s,
                                  {{u"user_name"_s, s.userName},
                                   {u"password"_s, s.userPass},
                                   {u"paper_size"_s, u"A4"_s},
                                   {u"parcels"_s, nrColet}},
                                  dpdTimeoutMs, &labels);
    // A PDF begins with "%PDF", so a leading brace means DPD sent a JSON error with a 2xx status.
    // Raising here keeps it from being saved and opened as a label.
    if (labels.startsWith('{'))
        throw CourierError(answer);
    // The parcel number is part of the name, so labels of different parcels do not overwrite each
    // other while a viewer has one open.
    const QString fileName = platform::tempFolder() + u"eticheteColetDPD"_s + nrColet + u".pdf"_s;
    http::saveBody(labels, fileName);
    platform::shell().execute(nullptr, u"open"_s, fileName);
}

} // namespace services
