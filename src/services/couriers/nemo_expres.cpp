// The Nemo Expres operations of the library's host: a shipment document posted as the form field
// "data" with the account's key in the address, its label opened in the browser, its deletion and
// its status. Every request is made afresh: nothing of another courier's calls goes with it.

#include "services/couriers/nemo_expres.h"

#include "platform/shell.h"
#include "services/couriers/courier_basis.h"
#include "services/http/http_client.h"
#include "services/proc/frm_proc.h"

namespace services {

using namespace Qt::StringLiterals;
using namespace couriers;

namespace couriers {

namespace {

// A JSON string literal, quotes included. The quotation mark, the backslash and five control
// characters get their short escapes, other characters below U+0020 a four-digit one, and the
// rest, "/" and letters with diacritics included, is copied as it stands: a"b comes out as "a\"b".
QString jsonString(const QString &text)
{
    QString out = u"\""_s;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += u"\\\""_s; break;
        case '\\': out += u"\\\\"_s; break;
        case '\b': out += u"\\b"_s; break;
        case '\f': out += u"\\f"_s; break;
        case '\n': out += u"\\n"_s; break;
        case '\r': out += u"\\r"_s; break;
        case '\t': out += u"\\t"_s; break;
        default:
            if (c.unicode() < 0x20)
                out += u"\\u%1"_s.arg(uint(c.unicode()), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    return out + u'"';
}

// These open the errors for an answer that arrived but can't be used. The operations below pass
// nemoPost the same texts for an HTTP failure, so both kinds of error begin alike as long as the
// two places are changed together.
const QString createRefused = u"Eroare de la Nemo: "_s;
const QString deleteRefused = u"Mesaj de eroare="_s;
const QString statusRefused = u"Eroare continut Mesaj status NemoExpres: "_s;

} // namespace

// QString::number ignores the locale and groups no thousands, so 1234.5 becomes "1234.50" and then
// "1234,50".
QString nemoAmount(double value)
{
    QString text = QString::number(value, 'f', 2);
    // A small negative such as -0.001 rounds to "-0.00"; dropping the sign gives zero one
    // spelling, "0,00". The test has to come before the point is replaced, since it compares with
    // a point.
    if (text == u"-0.00"_s)
        text = u"0.00"_s;
    return text.replace(u'.', u',');
}

// Names and values both go through jsonString, so a quote or line break in a value can't end it
// early. One member awb with 123 gives [{"awb":"123"}], and an empty list gives [{}].
QString nemoDocument(const QList<std::pair<QString, QString>> &members)
{
    QString out = u"[{"_s;
    for (const auto &[name, value] : members) {
        // The opening "[{" is two characters long, so anything longer means a member is already
        // written and a comma is due.
        if (out.size() > 2)
            out += u',';
        out += jsonString(name) + u':' + jsonString(value);
    }
    return out + u"}]"_s;
}

// Rebuilds the text from the parsed tree, calling itself for array items and member values, so
// nested messages come out whole. Numbers and booleans return the text their node holds, with no
// conversion that could change a digit.
QString nemoJsonText(const http::JsonNode &value)
{
    using Kind = http::JsonNode::Kind;
    switch (value.kind) {
    case Kind::Null: return u"null"_s;
    case Kind::Bool:
    case Kind::Number: return value.text;
    case Kind::String: return jsonString(value.text);
    case Kind::Array: {
        QStringList items;
        for (const http::JsonNode &item : value.items)
            items << nemoJsonText(item);
        return u'[' + items.join(u',') + u']';
    }
    case Kind::Object: {
        QStringList members;
        for (const auto &[name, member] : value.members)
            members << jsonString(name) + u':' + nemoJsonText(member);
        return u'{' + members.join(u',') + u'}';
    }
    }
    // Reached only if kind holds none of the enumerators handled above.
    return {};
}

// Checks from the outside in: isError must be a JSON boolean, then a refusal is looked for, then
// the number is taken from the first of results. {"isError":false,"results":[{"awb":"123"}]} gives
// 123.
QString nemoCreatedAwb(const QString &answer)
{
    const std::optional<http::JsonNode> doc = http::parseOrderedJson(answer.toUtf8());
    const http::JsonNode *isError = doc ? doc->member(u"isError"_s) : nullptr;
    // Text that doesn't parse ends here too, as does an isError sent as the string "true": only a
    // real boolean decides between success and refusal.
    if (!isError || isError->kind != http::JsonNode::Kind::Bool)
        throw CourierError(createRefused + answer);
    const http::JsonNode *messages = doc->member(u"messages"_s);
    const http::JsonNode *results = doc->member(u"results"_s);
    // An explicit null in results is a refusal even when isError is false. A results member that
    // is absent isn't one: it fails further down, where the whole answer is quoted instead of
    // messages.
    const bool refused = isError->text == u"true"_s || (results && results->kind == http::JsonNode::Kind::Null);
    if (refused)
        throw CourierError(createRefused + (messages ? nemoJsonText(*messages) : answer));
    // Stays null when results is absent, not an array or empty, so the one test below covers these
    // cases. The pointer leads into doc, which must outlive it.
    const http::JsonNode *awb = results && results->isArray() && !results->items.empty()
                                    ? results->items.front().member(u"awb"_s)
                                    : nullptr;
    // A blank number raises as well, so a caller that gets a result has a number to keep.
    if (!awb || awb->scalarText().isEmpty())
        throw CourierError(createRefused + answer);
    return awb->scalarText();
}

// Success depends on position as well as name: data counts only as the second member, as in
// {"isError":false,"data":[{"status":"ok"}]}, which gives ok. With data in another place the
// answer is treated as a refusal.
QString nemoDeletedStatus(const QString &answer)
{
    const std::optional<http::JsonNode> doc = http::parseOrderedJson(answer.toUtf8());
    const auto *second = doc ? doc->memberAt(1) : nullptr;
    if (second && second->first == u"data"_s) {
        const http::JsonNode &data = second->second;
        const http::JsonNode *status =
            data.isArray() && !data.items.empty() ? data.items.front().member(u"status"_s) : nullptr;
        // A nested value can't serve as a status text. An empty status is accepted, unlike the
        // empty number in nemoCreatedAwb.
        if (!status || status->isArray() || status->isObject())
            throw CourierError(deleteRefused + answer);
        return status->scalarText();
    }
    // From here on every path raises; what remains is to choose between the first message and the
    // whole answer as its text.
    const http::JsonNode *messages = doc ? doc->member(u"messages"_s) : nullptr;
    if (!messages || !messages->isArray() || messages->items.empty())
        throw CourierError(deleteRefused + answer);
    const http::JsonNode &first = messages->items.front();
    throw CourierError(deleteRefused
                       + (first.isArray() || first.isObject() ? nemoJsonText(first) : first.scalarText()));
}

// The element must exist, its two members need not. The exception comes before either assignment,
// so a failed read leaves the caller's strings as they were.
void nemoReadStatus(const QString &answer, QString &status, QString &statusDate)
{
    const std::optional<http::JsonNode> doc = http::parseOrderedJson(answer.toUtf8());
    const http::JsonNode *data = doc ? doc->member(u"data"_s) : nullptr;
    if (!data || !data->isArray() || data->items.empty() || !data->items.front().isObject())
        throw CourierError(statusRefused + answer);
    const http::JsonNode &first = data->items.front();
    const http::JsonNode *s = first.member(u"status"_s);
    const http::JsonNode *d = first.member(u"date"_s);
    // A missing member gives a null string and no error; callers must be ready for an empty status
    // or date.
    status = s ? s->scalarText() : QString();
    statusDate = d ? d->scalarText() : QString();
}

} // namespace couriers

namespace {

// The address of an operation with the key where it goes: in the query ("?key=") or as the last
// step of the path.
enum class KeyIn { Query, Path };
QUrl nemoAddress(const CourierSettings &s, const QString &path, KeyIn keyIn, const QString &key)
{
    if (keyIn == KeyIn::Query)
        return http::withQuery(s.address(path), {{u"key"_s, key}});
    // Percent-encoding turns a "/" in the key into "%2F", so the key stays a single step of the
    // path. The encoded bytes are ASCII, so reading them as Latin-1 loses nothing.
    return s.address(path + QString::fromLatin1(QUrl::toPercentEncoding(key)));
}

// Posts the form field "data" holding the document to the operation's address; the answer's text
// (UTF-8). A failed request raises its reason, the address shown with "***" for the key; an
// answer outside 2xx raises the operation's text, the status and the body.
QString nemoPost(const CourierSettings &s, const QString &path, KeyIn keyIn, const QString &document,
                 const QString &refused, int timeoutMs)
{
    // Kept for the whole function: the handler below needs this exact address to find it in the
    // error text.
    const QUrl address = nemoAddress(s, path, keyIn, s.userPass);
    http::Request r;
    r.method = "POST";
    r.url = address;
    r.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // Form encoding keeps an "&", "=" or "+" inside the document from being read as form syntax.
    r.body = http::formUrlEncoded({{u"data"_s, document}});
    r.timeoutMs = timeoutMs;
    http::Reply reply;
    try {
        reply = http::send(r);
    } catch (const http::HttpError &e) {
        const QString shown = s.address(path).toDisplayString() + (keyIn == KeyIn::Query ? u"?key=***"_s : u"***"_s);
        QString message = e.message();
        // The message may quote the address decoded for display or fully encoded, and the two
        // differ once the key holds an escaped character, so both spellings are replaced.
        message.replace(address.toDisplayString(), shown);
        message.replace(address.toString(QUrl::FullyEncoded), shown);
        throw CourierError(message);
    }
    const QString answer = QString::fromUtf8(reply.body);
    if (!reply.isSuccess())
        throw CourierError(refused + u"HTTP %1 "_s.arg(reply.status) + answer);
    return answer;
}

// The one-member document that deletion and status both send.
QString awbDocument(const QString &awb)
{
    return nemoDocument({{u"awb"_s, awb}});
}

} // namespace

// Reads the account for clientDen, builds the document, posts it and takes the number from the
// answer. A failure at any step leaves as an exception, before awb is assigned.
void TfrmProc::awbNemoExpres_ins(const QString &clientDen, const QString &recipient, const QString &contact_person,
                                 int postal_code, const QString &address, const QString &phone, const QString &email,
                                 const QString &service_type, int envelope_nr, int package_nr, int pallet_nr,
                                 int weight, int volume, const QString &payer, const QString &cash_on_delivery_type,
                                 double cash_on_delivery, const QString &bank, const QString &iban,
                                 double declared_value, const QString &content, const QString &special_conditions,
                                 const QString &observations, const QString &extra_1, const QString &extra_2,
                                 QString &awb)
{
    const CourierSettings s = readSettings(nemoExpres, clientDen);
    // Every value travels as a JSON string, counts and weights included: a package_nr of 2 is sent
    // as "2", and a cash_on_delivery of 12.5 as "12,50".
    const QString document = nemoDocument({{u"recipient"_s, recipient},
                                           {u"contact_person"_s, contact_person},
                                           {u"postal_code"_s, QString::number(postal_code)},
                                           {u"address"_s, address},
                                           {u"phone"_s, phone},
                                           {u"email"_s, email},
                                           {u"service_type"_s, service_type},
                                           {u"envelope_nr"_s, QString::number(envelope_nr)},
                                           {u"package_nr"_s, QString::number(package_nr)},
                                           {u"pallet_nr"_s, QString::number(pallet_nr)},
                                           {u"weight"_s, QString::number(weight)},
                                           {u"volume"_s, QString::number(volume)},
                                           {u"payer"_s, payer},
                                           {u"cash_on_delivery_type"_s, cash_on_delivery_type},
                                           {u"cash_on_delivery"_s, nemoAmount(cash_on_delivery)},
                                           {u"bank"_s, bank},
                                           {u"iban"_s, iban},
                                           {u"declared_value"_s, nemoAmount(declared_value)},
                                           {u"content"_s, content},
                                           {u"special_conditions"_s, special_conditions},
                                           {u"observations"_s, observations},
                                           {u"extra_1"_s, extra_1},
                                           {u"extra_2"_s, extra_2}});
    awb = nemoCreatedAwb(nemoPost(s, u"/newawb.php"_s, KeyIn::Query, document, u"Eroare de la Nemo: "_s,
                                  nemoTimeoutMs));
}

// Sends no request of its own: it builds the label's address, without the account's key, and hands
// it to the shell to open. A refusal by the courier therefore doesn't come back here as an
// exception.
void TfrmProc::awbNemoExpres_print(const QString &clientDen, const QString &awb)
{
    const CourierSettings s = readSettings(nemoExpres, clientDen);
    const QUrl label = http::withQuery(s.address(u"/label.php"_s),
                                       {{u"code"_s, awb}, {u"awb-only"_s, u"true"_s}, {u"output"_s, u"pdf"_s}});
    platform::shell().execute(nullptr, u"open"_s, label.toString(QUrl::FullyEncoded));
}

// awb_status changes only when the answer holds a status; a refusal or a failed request raises
// first.
void TfrmProc::awbNemoExpres_del(const QString &clientDen, const QString &awb, QString &awb_status)
{
    const CourierSettings s = readSettings(nemoExpres, clientDen);
    awb_status = nemoDeletedStatus(
        nemoPost(s, u"/deleteawb.php"_s, KeyIn::Query, awbDocument(awb), u"Mesaj de eroare="_s, nemoTimeoutMs));
}

void TfrmProc::awbNemoExpres_status(const QString &clientDen, const QString &awb, QString &awb_status,
                                    QString &awb_status_date)
{
    const CourierSettings s = readSettings(nemoExpres, clientDen);
    const QString answer = nemoPost(s, u"/statusawb/"_s, KeyIn::Path, awbDocument(awb),
                                    u"Eroare continut Mesaj status NemoExpres: "_s, nemoTimeoutMs);
    // Read into locals, so the caller's two strings are set together and only after the answer has
    // been accepted.
    QString status, date;
    nemoReadStatus(answer, status, date);
    awb_status = status;
    awb_status_date = date;
}

} // namespace services
