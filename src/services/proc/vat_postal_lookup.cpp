// The VAT-payer lookup of a list of fiscal codes and the postal-code search of the library's host.

#include "platform/errors.h"
#include "services/http/http_client.h"
#include "services/proc/frm_proc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace services {

using namespace Qt::StringLiterals;

namespace {

bool allDigits(const QString &code)
{
    return !code.isEmpty() && std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString withoutTrailingSlash(QString base)
{
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

// The member's text: a string as it is, a number or Boolean as written, missing or null empty.
QString memberText(const QJsonObject &o, const QString &name)
{
    const QJsonValue v = o.value(name);
    if (v.isString())
        return v.toString();
    if (v.isDouble() || v.isBool())
        return v.toVariant().toString();
    return {};
}

constexpr qsizetype codPostalWidth = 20;

} // namespace

void TfrmProc::get_by_cif_anaf(const QStringList &cifList, const QDate &dataInterogare, bool &ok, QString &errMsg,
                               QString &raspuns_Anaf)
{
    ok = false;
    errMsg.clear();
    raspuns_Anaf.clear();
    const auto fail = [&](const QString &message) {
        errMsg = message;
        throw platform::KuvError(message);
    };
    if (cifList.isEmpty())
        fail(u"Nu exista CIF pentru interogarea ANAF."_s);
    for (const QString &cif : cifList)
        if (!allDigits(cif))
            fail(u"CIF-ul \"%1\" nu contine doar cifre."_s.arg(cif));

    errMsg = u"fara mesaj"_s;
    const QString day = dataInterogare.toString(u"yyyy-MM-dd"_s);
    QStringList objects;
    for (const QString &cif : cifList)
        objects << u"{\"cui\":"_s + cif + u",\"data\":\""_s + day + u"\"}"_s;

    http::Request request;
    request.method = "POST";
    request.url = QUrl(withoutTrailingSlash(anafVatBase) + u"/PlatitorTvaRest/api/v1/ws/tva"_s, QUrl::StrictMode);
    request.headers = {{"Content-Type", "application/json"}};
    request.body = (u'[' + objects.join(u',') + u']').toUtf8();
    request.timeoutMs = anafVatTimeoutMs;
    http::Reply reply;
    try {
        reply = http::send(request);
    } catch (const http::HttpError &e) {
        fail(e.message());
    }
    if (!reply.isSuccess())
        fail(u"Serviciul web %1 a raspuns cu eroarea HTTP %2"_s.arg(request.url.toDisplayString()).arg(reply.status));
    raspuns_Anaf = QString::fromUtf8(reply.body);
    ok = true;
}

void TfrmProc::openapi_cauta_cod_postal(const QString &judet, const QString &localitate, const QString &strada)
{
    if (postalBase.trimmed().isEmpty())
        throw platform::KuvError(u"Adresa serviciului de coduri postale nu este configurata."_s);
    http::Request request;
    request.method = "GET";
    request.url = http::withQuery(QUrl(withoutTrailingSlash(postalBase.trimmed()) + u"/api/addresses.json"_s),
                                  {{u"description"_s, strada}, {u"location"_s, localitate}, {u"county"_s, judet}});
    request.timeoutMs = postalTimeoutMs;
    const http::Reply reply = http::send(request);
    if (!reply.isSuccess())
        throw platform::KuvError(
            u"Serviciul web %1 a raspuns cu eroarea HTTP %2"_s.arg(request.url.toDisplayString()).arg(reply.status));

    // The answer is read under the member "informatii" of an object of its own.
    QJsonParseError error;
    const QJsonDocument wrapped = QJsonDocument::fromJson("{\"informatii\":" + reply.body + '}', &error);
    if (error.error != QJsonParseError::NoError || !wrapped.object().value(u"informatii"_s).isArray())
        throw platform::KuvError(u"Raspunsul serviciului de coduri postale nu este o lista: %1"_s
                                     .arg(error.error != QJsonParseError::NoError ? error.errorString() : u"alt tip"_s));
    const QJsonArray items = wrapped.object().value(u"informatii"_s).toArray();

    struct Row {
        QString cod_postal, judet, localitate, adresa;
    };
    QList<Row> rows;
    for (const QJsonValue &item : items) {
        if (!item.isObject())
            throw platform::KuvError(u"Raspunsul serviciului de coduri postale contine un element care nu este obiect."_s);
        const QJsonObject o = item.toObject();
        rows.append({memberText(o, u"zip"_s).left(codPostalWidth), memberText(o, u"county"_s).left(codPostalWidth),
                     memberText(o, u"location"_s).left(codPostalWidth),
                     memberText(o, u"description"_s).left(codPostalWidth)});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (const int c = QString::compare(a.localitate, b.localitate); c != 0)
            return c < 0;
        return QString::compare(a.adresa, b.adresa) < 0;
    });

    db::RowSet::Builder b;
    for (const char *name : {"cod_postal", "judet", "localitate", "sector", "adresa"})
        b.addColumn(QString::fromLatin1(name), db::ColType::Text);
    for (const Row &r : std::as_const(rows)) {
        const QString values[] = {r.cod_postal, r.judet, r.localitate, QString(), r.adresa};
        for (int c = 0; c < 5; ++c) {
            const QByteArray utf8 = values[c].toUtf8();
            b.setBuffer(c, std::string_view(utf8.constData(), size_t(utf8.size())));
        }
        b.endRow();
    }
    m_codPostal.setRows(b.finish());
}

} // namespace services
