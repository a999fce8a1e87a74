// The Fan Courier operations of the library's host: the older interface of multipart posts and
// the REST interface with a bearer token.

#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "services/couriers/courier_basis.h"
#include "services/couriers/fan_courier.h"
#include "services/http/http_client.h"
#include "services/proc/frm_proc.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>

namespace services {

using namespace Qt::StringLiterals;
using namespace couriers;

namespace couriers {

// Works on a copy, one character for one, so the length stays the same: "Brașov" gives "Brasov".
// Letters outside the Romanian set, and accents stored as separate combining characters, stay as
// they are.
QString foldRomanian(const QString &text)
{
    QString out = text;
    for (QChar &ch : out) {
        switch (ch.unicode()) {
        case u'ă': case u'â': ch = u'a'; break;
        case u'Ă': case u'Â': ch = u'A'; break;
        case u'î': ch = u'i'; break;
        case u'Î': ch = u'I'; break;
        // Romanian text occurs with two encodings of these letters, comma below and cedilla. They
        // look alike but are different characters, so both must be listed.
        case u'ș': case u'ş': ch = u's'; break;
        case u'Ș': case u'Ş': ch = u'S'; break;
        case u'ț': case u'ţ': ch = u't'; break;
        case u'Ț': case u'Ţ': ch = u'T'; break;
        default: break;
        }
    }
    return out;
}

// For county "București" the folded, upper-case text equals "BUCURESTI", so town "Sector 3" is
// replaced by "Bucuresti". The comparison is exact: a county with a prefix or stray spaces leaves
// the town unchanged. The county itself is only compared, never altered.
QString fanCourierTown(const QString &county, const QString &town)
{
    return foldRomanian(county).toUpper() == u"BUCURESTI"_s ? u"Bucuresti"_s : town;
}

QByteArray fanCourierFileBytes(const QString &text)
{
    QString folded = text;
    // Windows-1250 has the cedilla forms of these letters but not the comma-below ones. Without
    // this step every "ș" and "ț" would end up as "?".
    folded.replace(u'ș', u'ş').replace(u'ț', u'ţ').replace(u'Ș', u'Ş').replace(u'Ț', u'Ţ');
    QStringEncoder whole("windows-1250");
    // Code pages requested by name depend on what Qt and the system provide, so the encoder may
    // not exist at all; nothing can be written then.
    if (!whole.isValid())
        throw CourierError(u"Codificarea Windows-1250 nu este disponibila"_s);
    const QByteArray bytes = whole.encode(folded);
    // The usual case: the whole text fits the code page and the slower pass below is not needed.
    if (!whole.hasError())
        return bytes;
    // A letter the code page lacks travels as "?" (the encoder stays in error after one).
    QByteArray out;
    for (const QChar ch : folded) {
        // A fresh encoder for each character keeps one failure from marking those after it, so
        // "Ω5" becomes "?5". Half of a surrogate pair can yield no bytes without an error, hence
        // the test for an empty result too.
        QStringEncoder one("windows-1250");
        const QByteArray b = one.encode(QString(ch));
        out += one.hasError() || b.isEmpty() ? QByteArray("?") : b;
    }
    return out;
}

} // namespace couriers

namespace {

const QString fanRefused = u"mesaj de la FanCourier la stergerea AWB="_s;
// Returned with the number appended when a deletion is refused; callers tell it from the "OK" of a
// successful one.
const QString fanDeleteError = u"Eroare la stergere AWB = "_s;

// Sends the request with the operations' time-out; an answer outside 2xx raises with its status and body.
http::Reply fanSend(http::Request request, int timeoutMs)
{
    // The request is taken by value, so setting the time-out does not touch the caller's object.
    request.timeoutMs = timeoutMs;
    http::Reply reply;
    try {
        reply = http::send(request);
    } catch (const http::HttpError &e) {
        throw CourierError(e.message());
    }
    // Only the HTTP status is judged here. A refusal that arrives with a 2xx status is left to the
    // caller, who knows the form of the answer.
    if (!reply.isSuccess())
        throw CourierError(u"Fan Courier a raspuns cu eroarea HTTP %1 la %2: %3"_s.arg(reply.status)
                               .arg(request.url.toDisplayString(), QString::fromUtf8(reply.body)));
    return reply;
}

// Header and body are taken from the same form because the content type carries the boundary used
// in the body. No authorization header is set: the older interface and the token login expect the
// credentials as form fields.
http::Request multipartPost(const QUrl &url, const http::MultipartForm &form)
{
    http::Request r;
    r.method = "POST";
    r.url = url;
    r.headers = {{"Content-Type", form.contentType()}};
    r.body = form.body();
    return r;
}

void addLogin(http::MultipartForm &form, const CourierSettings &s)
{
    form.addField(u"username"_s, s.userName);
    form.addField(u"user_pass"_s, s.userPass);
    form.addField(u"client_id"_s, s.clientId);
}

// A fixed name shared by both printing operations: a new label takes the place of the previous
// one, so a caller must use or copy the file before printing again.
QString labelFile()
{
    return platform::tempFolder() + u"awb.pdf"_s;
}

} // namespace

// Returns Fan Courier's answer as text and records nothing in the bookkeeping; reading the number
// from it and recording the shipment are up to the caller.
QString TfrmProc::fncFanCourierScrieAWB(
    const QString &pTypeOfService, const QString &pBank, const QString &pIBAN, const QString &pNrOfEnvelopes,
    const QString &pNrOfParcels, const QString &pWeight, const QString &pPaymentOfShipment, const QString &pReimbursement,
    const QString &pReimbursementTransportPayment, const QString &pDeclaredValue, const QString &pContactPerson1,
    const QString &pObservations, const QString &pContains, const QString &pRecipientName,
    const QString &pContactPerson2, const QString &pPhone, const QString &pFax, const QString &pEmail,
    const QString &pCounty, const QString &pTown, const QString &pStreet, const QString &pNumber,
    const QString &pPostalCode, const QString &pBlockBuilding, const QString &pEntrance, const QString &pFloor,
    const QString &pFlat, const QString &pHeightOfPacket, const QString &pWidthOfPacket,
    const QString &pLenghtOfPacket, const QString &pClientDen)
{
    // The order is the column order of the file. As the heading row carries no names, a value is
    // recognised by its position alone, and a new or moved field shifts all those after it.
    const QStringList fields{pTypeOfService,  pBank,          pIBAN,          pNrOfEnvelopes,
                             pNrOfParcels,    pWeight,        pPaymentOfShipment, pReimbursement,
                             pReimbursementTransportPayment, pDeclaredValue, pContactPerson1, pObservations,
                             pContains,       pRecipientName, pContactPerson2, pPhone,
                             pFax,            pEmail,         pCounty,        fanCourierTown(pCounty, pTown),
                             pStreet,         pNumber,        pPostalCode,    pBlockBuilding,
                             pEntrance,       pFloor,         pFlat,          pHeightOfPacket,
                             pWidthOfPacket,  pLenghtOfPacket};
    QStringList quoted;
    for (const QString &f : fields)
        quoted << fncKUVsirCSV(f);
    // 29 commas make a heading row of 30 empty columns, matching the 30 fields of the data row.
    // The two counts must change together.
    const QString text = QString(29, u',') + u"\r\n"_s + quoted.join(u',') + u"\r\n"_s;
    const QByteArray bytes = fanCourierFileBytes(text);
    // The time down to the millisecond keeps files of successive shipments apart.
    const QString shortName = u"eboda"_s + platform::now().toString(u"yyyyMMddhhmmsszzz"_s) + u"awb.csv"_s;
    const QString fileName = platform::tempFolder() + shortName;
    QFile file(fileName);
    // A short write counts as a failure too, and it raises before anything is sent to the courier.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw CourierError(u"Fisierul %1 nu poate fi scris: %2"_s.arg(fileName, file.errorString()));
    file.close();

    // Read after the file is written, so an account without settings still leaves its file in the
    // temporary folder.
    const CourierSettings s = readSettings(fanCourier, pClientDen);
    http::MultipartForm form;
    form.addField(u"username"_s, s.userName);
    form.addField(u"client_id"_s, s.clientId);
    form.addField(u"user_pass"_s, s.userPass);
    // The upload takes the bytes from memory, not from the disk, under the same short name as the
    // saved file.
    form.addFile(u"fisier"_s, shortName, bytes, "text/csv");
    return QString::fromUtf8(fanSend(multipartPost(s.address(u"/import_awb_integrat.php"_s), form), fanCourierTimeoutMs).body);
}

QString TfrmProc::fncFanCourierPrintAWB(const QString &pNrAWB, const QString &pClientDen)
{
    const CourierSettings s = readSettings(fanCourier, pClientDen);
    http::MultipartForm form;
    form.addField(u"nr"_s, pNrAWB);
    addLogin(form, s);
    const http::Reply reply = fanSend(multipartPost(s.address(u"/view_awb_integrat_pdf.php"_s), form), fanCourierTimeoutMs);
    // Reached only after a 2xx answer; a failed request raises earlier and leaves the last saved
    // label in place.
    http::saveBody(reply.body, labelFile());
    return labelFile();
}

QString TfrmProc::fncFanCourierStergeAWB(const QString &pNrAWB, const QString &pClientDen)
{
    const CourierSettings s = readSettings(fanCourier, pClientDen);
    http::MultipartForm form;
    form.addField(u"AWB"_s, pNrAWB);
    addLogin(form, s);
    const QString answer = QString::fromUtf8(
        fanSend(multipartPost(s.address(u"/delete_awb_integrat.php"_s), form), fanCourierTimeoutMs).body);
    // The confirmation must match in full: for number 123 only "123 DELETED" counts. Any other
    // text, even one with an added line break, is shown as a refusal.
    if (answer != pNrAWB + u" DELETED"_s) {
        reportFailure(FailureStyle::MessageBox, fanRefused + answer);
        return fanDeleteError + pNrAWB;
    }
    // The document lines are unlinked only once the courier has confirmed, so a refused deletion
    // leaves the bookkeeping as it was. If this step raises, the shipment is already gone at the
    // courier.
    forgetShipment(fanCourier, pNrAWB);
    return u"OK"_s;
}

void TfrmProc::GetTokenFanCourierApi(const QString &pUserName, const QString &pUserPass)
{
    // Emptied first, so a failed login cannot leave an earlier token behind for the next request.
    vTokenFanCourier.clear();
    if (fanCourierLoginUrl.isEmpty())
        throw CourierError(u"(GetTokenFanCourierApi) - Adresa de autentificare Fan Courier nu este configurata"_s);
    http::MultipartForm form;
    form.addField(u"username"_s, pUserName);
    form.addField(u"password"_s, pUserPass);
    // Strict mode makes a malformed address invalid instead of letting Qt try to repair it.
    const http::Reply reply = fanSend(multipartPost(QUrl(fanCourierLoginUrl, QUrl::StrictMode), form), fanCourierTimeoutMs);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &error);
    if (error.error != QJsonParseError::NoError)
        throw CourierError(u"(GetTokenFanCourierApi) - Eroare obtinere token. Json invalid"_s);
    // A missing level gives an undefined value or an empty object instead of an error, so the
    // single test below covers a missing "data", a missing "token" and a token that is not text.
    // {"data":{"token":"abc"}} gives "abc".
    const QJsonValue token = doc.object().value(u"data"_s).toObject().value(u"token"_s);
    if (!token.isString() || token.toString().isEmpty())
        throw CourierError(u"(GetTokenFanCourierApi) - Eroare obtinere token. Raspunsul nu contine data.token"_s);
    vTokenFanCourier = token.toString();
}

namespace {

// For the requests that create a shipment or fetch a label; the deletion has no body and sets only
// the authorization.
QList<std::pair<QByteArray, QByteArray>> bearer(const QString &token)
{
    return {{"Authorization", "Bearer " + token.toUtf8()}, {"Content-Type", "application/json"}};
}

} // namespace

QString TfrmProc::fncFanCourierScrieAWBApi(
    const QString &pClientDen, const QString &pTipServiciu, const QString &pBanca, const QString &pIBAN,
    const QString &pPlataExpeditie, const QString &pPlataRambursLa, const QString &pObservatii,
    const QString &pContinut, const QString &pNumeDestinatar, const QString &pPersoanaContact,
    const QString &pTelefon, const QString &pEmail, const QString &pJudet, const QString &pLocalitatea,
    const QString &pStrada, const QString &pNr, const QString &pCodPostal, const QString &pRestituire,
    const QString &pCentruCost, const QString &pOptiuni, int pNrPlicuri, int pNrColete, double pGreutate, double pCod,
    double pValoareDeclarata, double pInaltimePachet, double pLatimePachet, double pLungimePachet)
{
    const CourierSettings s = readSettings(fanCourier, pClientDen);
    // Leaves the token in vTokenFanCourier, from which the request headers are built below. It
    // must therefore run before them, and a failed login stops the operation before the database
    // is asked for anything.
    GetTokenFanCourierApi(s.userName, s.userPass);
    // The database function builds the request's JSON, so the format of the shipment is kept there
    // and not here. The casts fix each argument's type however the driver binds it. Values are
    // bound by name: parcels and envelopes stand in the opposite order in this method's
    // parameters.
    const db::RowSet json = db::dmKUV().query(
        db::Conn::pgConn,
        u"select pjson from o_awb_fan_v2_genereaza(cast(:pclientid as text), cast(:pservice as text), "
        "cast(:pbank as text), cast(:pbankaccount as text), cast(:pparcel as integer), cast(:penvelopes as integer), "
        "cast(:pweight as double precision), cast(:pcod as double precision), "
        "cast(:pdeclaredvalue as double precision), cast(:ppayment as text), cast(:prefund as text), "
        "cast(:preturnpayment as text), cast(:pobservation as text), cast(:pcontent as text), "
        "cast(:plength as double precision), cast(:pheight as double precision), cast(:pwidth as double precision), "
        "cast(:pcostcenter as text), cast(:poptions as text), cast(:pname as text), cast(:pcontactperson as text), "
        "cast(:pphone as text), cast(:pemail as text), cast(:pcounty as text), cast(:plocality as text), "
        "cast(:pstreet as text), cast(:pstreetno as text), cast(:pzipcode as text))"_s,
        {{u"pclientid"_s, s.clientId},
         {u"pservice"_s, pTipServiciu},
         {u"pbank"_s, pBanca},
         {u"pbankaccount"_s, pIBAN},
         {u"pparcel"_s, pNrColete},
         {u"penvelopes"_s, pNrPlicuri},
         {u"pweight"_s, pGreutate},
         {u"pcod"_s, pCod},
         {u"pdeclaredvalue"_s, pValoareDeclarata},
         {u"ppayment"_s, pPlataExpeditie},
         {u"prefund"_s, pRestituire},
         {u"preturnpayment"_s, pPlataRambursLa},
         {u"pobservation"_s, pObservatii},
         {u"pcontent"_s, pContinut},
         {u"plength"_s, pLungimePachet},
         {u"pheight"_s, pInaltimePachet},
         {u"pwidth"_s, pLatimePachet},
         {u"pcostcenter"_s, pCentruCost},
         {u"poptions"_s, pOptiuni},
         {u"pname"_s, pNumeDestinatar},
         {u"pcontactperson"_s, pPersoanaContact},
         {u"pphone"_s, pTelefon},
         {u"pemail"_s, pEmail},
         {u"pcounty"_s, pJudet},
         {u"plocality"_s, fanCourierTown(pJudet, pLocalitatea)},
         {u"pstreet"_s, pStrada},
         {u"pstreetno"_s, pNr},
         {u"pzipcode"_s, pCodPostal}});
    http::Request r;
    r.method = "POST";
    r.url = s.address(u"/intern-awb"_s);
    r.headers = bearer(vTokenFanCourier);
    // The first column of the first row is sent unchanged as the body.
    r.body = json.text(0, 0).toUtf8();
    // The answer is returned unread and no shipment is recorded here, as in the older interface.
    return QString::fromUtf8(fanSend(r, fanCourierTimeoutMs).body);
}

QString TfrmProc::fncFanCourierPrintAWBApi(const QString &pNrAWB, const QString &pClientDen, const QString &pPageFormat)
{
    const CourierSettings s = readSettings(fanCourier, pClientDen);
    GetTokenFanCourierApi(s.userName, s.userPass);
    http::Request r;
    // The parameters travel in the query and are encoded there; the token goes in the header, so
    // it does not appear in the address an error text shows.
    r.url = http::withQuery(s.address(u"/awb/label"_s), {{u"clientId"_s, s.clientId},
                                                          {u"awbs[]"_s, pNrAWB},
                                                          {u"pdf"_s, u"1"_s},
                                                          {u"language"_s, u"ro"_s},
                                                          {u"format"_s, pPageFormat}});
    r.headers = bearer(vTokenFanCourier);
    const http::Reply reply = fanSend(r, fanCourierTimeoutMs);
    http::saveBody(reply.body, labelFile());
    return labelFile();
}

QString TfrmProc::fncFanCourierStergeAWBApi(const QString &pNrAWB, const QString &pClientDen)
{
    const CourierSettings s = readSettings(fanCourier, pClientDen);
    GetTokenFanCourierApi(s.userName, s.userPass);
    http::Request r;
    r.method = "DELETE";
    r.url = http::withQuery(s.address(u"/awb"_s), {{u"clientId"_s, s.clientId}, {u"awb"_s, pNrAWB}});
    r.headers = {{"Authorization", "Bearer " + vTokenFanCourier.toUtf8()}};
    const QString answer = QString::fromUtf8(fanSend(r, fanCourierTimeoutMs).body);
    // The answer is searched as text, not parsed: {"status":"success"} matches in any letter case,
    // while a space after the colon would make it count as a refusal.
    if (!answer.contains(u"\"status\":\"success\""_s, Qt::CaseInsensitive)) {
        reportFailure(FailureStyle::MessageBox, fanRefused + answer);
        return fanDeleteError + pNrAWB;
    }
    // As in the older interface, the bookkeeping is touched only after the courier's confirmation.
    forgetShipment(fanCourier, pNrAWB);
    return u"OK"_s;
}

} // namespace services
