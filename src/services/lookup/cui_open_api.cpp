/*
 * Looks up a company by fiscal code over HTTP and copies the XML answer into a CuiOpenApiRaspuns.
 * cuiOpenApi builds the address on openApiBase, which is empty until a caller assigns it, so that
 * has to happen before the first lookup. Elements are found by name through first; toBoolean and
 * firstOfYear convert the two fields that are not text and throw when they cannot.
 */
#include "services/lookup/cui_open_api.h"

#include "platform/errors.h"
#include "platform/messages.h"
#include "services/http/http_client.h"

#include <QDomDocument>
#include <QRegularExpression>

namespace lookup {

using namespace Qt::StringLiterals;

namespace {

// The text of the first element of that name in document order; nullopt when there is none.
std::optional<QString> first(const QDomDocument &doc, const QString &name)
{
    const QDomNodeList list = doc.elementsByTagName(name);
    if (list.isEmpty())
        return std::nullopt;
    // An element without content has no child node, so an empty phone element gives an empty
    // string, while a missing one gives nullopt and leaves the field untouched.
    const QDomNode child = list.item(0).firstChild();
    return child.isNull() ? QString() : child.nodeValue();
}

bool toBoolean(const QString &text)
{
    // Text other than true or false must be a number: "1" and "0.5" give true, "0" gives false,
    // and empty text throws.
    const QString t = text.trimmed();
    if (t.compare(u"true"_s, Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"false"_s, Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (!ok)
        throw platform::KuvError(u"'%1' is not a valid Boolean value"_s.arg(text));
    return n != 0;
}

QDate firstOfYear(const QString &year)
{
    static const QRegularExpression digits(u"^\\d{1,4}$"_s);
    // The pattern accepts "0" and "0000", so the second test refuses year 0, which QDate does not
    // have.
    if (!digits.match(year).hasMatch() || year.toInt() < 1)
        throw platform::KuvError(u"'%1-01-01' is not a valid date"_s.arg(year));
    return QDate(year.toInt(), 1, 1);
}

} // namespace

QString &openApiBase()
{
    static QString base;
    return base;
}

NrInmatriculare cutNrInmatriculare(const QString &text)
{
    const QStringList parts = text.split(u'/');
    return {parts.value(0), parts.value(1), parts.value(2)};
}

QString faraDiacritice(QString text)
{
    // The two strings pair up by position and must stay equally long: ț at index 12 becomes the t
    // at index 12.
    static const QString from = QString::fromUtf8("ĂÂÎȘŞȚŢăâîșşțţ");
    static const QString to = u"AAISSTTaaisstt"_s;
    for (QChar &c : text) {
        const qsizetype i = from.indexOf(c);
        if (i >= 0)
            c = to.at(i);
    }
    return text;
}

void cuiOpenApi(const QString &pCui, CuiOpenApiRaspuns &r)
{
    r = CuiOpenApiRaspuns{};
    QDomDocument doc;
    try {
        http::Request rq;
        rq.url = QUrl(openApiBase() + u"/api/companies/"_s + QString::fromLatin1(QUrl::toPercentEncoding(pCui))
                          + u".xml"_s,
                      QUrl::StrictMode);
        rq.timeoutMs = openApiTimeoutMs;
        const http::Reply reply = http::send(rq);
        // The empty error only jumps to the handler below, so a bad status or unreadable XML ends
        // like a failed request.
        if (!reply.isSuccess() || !doc.setContent(reply.body))
            throw platform::KuvError(QString());
    } catch (const platform::KuvError &) {
        r.raspunsMsgErr = u"CUI "_s + pCui + u" negasit!"_s;
        platform::showMessage(r.raspunsMsgErr);
        throw platform::SilentAbort{};
    }
    const auto take = [&](const char *name, QString &out) {
        if (const std::optional<QString> v = first(doc, QString::fromLatin1(name)))
            out = *v;
    };
    take("cif", r.raspunsCui);
    take("address", r.raspunsAdresa);
    take("city", r.raspunsLocalitate);
    take("name", r.raspunsNume);
    take("phone", r.raspunsTelefon);
    // From here on errors leave the function as they are: a bad year or vat throws with the fields
    // copied so far still in r.
    if (const std::optional<QString> reg = first(doc, u"registration-id"_s)) {
        r.raspunsNrInmatriculare = *reg;
        const NrInmatriculare parts = cutNrInmatriculare(*reg);
        if (!parts.j.isEmpty())
            r.raspunsJ = parts.j;
        if (!parts.nr.isEmpty())
            r.raspunsNr = parts.nr;
        if (!parts.an.isEmpty())
            r.raspunsData = firstOfYear(parts.an);
    }
    take("authorization-number", r.raspunsNrAutorizatie);
    take("state", r.raspunsJudet);
    if (const std::optional<QString> vat = first(doc, u"vat"_s))
        r.raspunsPlatitoareTVA = toBoolean(*vat);
    take("zip", r.raspunsCodPostal);
}

} // namespace lookup
