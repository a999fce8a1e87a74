/*
 * Reduces a fiscal code to its digits, posts it with today's date as JSON to the configured
 * address and returns the answer undecoded. Both outputs are cleared first: a rejected code fills
 * only msgStatus, a good answer only raspunsANAF, and an exception leaves both empty.
 */
#include "services/anaf/proc_verif_anaf.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "services/http/http_client.h"
#include "shell/login_state.h"

#include <QRegularExpression>
#include <atomic>

namespace anaf {
namespace {
// Atomic, so it can be changed from another thread; each request reads it once.
std::atomic<int> g_timeoutMs{30'000};
}

int verifAnafTimeoutMs()
{
    return g_timeoutMs.load();
}

void setVerifAnafTimeoutMs(int ms)
{
    g_timeoutMs.store(ms);
}

void proc_VerifANAF(QString &msgStatus, QString &raspunsANAF, const QString &pCIF)
{
    msgStatus.clear();
    raspunsANAF.clear();
    const QString data = platform::today().toString(QStringLiteral("yyyy-MM-dd"));
    static const QRegularExpression nonDigit(QStringLiteral("\\D"));
    // "RO 1234567" becomes "1234567", so the value can stand in the JSON as a bare number.
    const QString cif = QString(pCIF).remove(nonDigit);
    if (cif.size() > 10) {
        msgStatus = QStringLiteral("(proc_VerifANAF) - CIF-ul are mai mult de 10 cifre.");
        return;
    }
    if (cif.size() < 2) {
        msgStatus = QStringLiteral("(proc_VerifANAF) - Nu exista CIF pentru verificare.");
        return;
    }

    http::Request request;
    request.method = "POST";
    request.url = QUrl(shell::gl().glUrlANAFContribuabili, QUrl::StrictMode);
    request.body = (QStringLiteral("[{\"cui\":") + cif + QStringLiteral(", \"data\":\"") + data + QStringLiteral("\" }]")).toUtf8();
    // The length counts UTF-8 bytes, so the body must be set before the headers.
    request.headers = {{"Content-Type", "application/json"}, {"Content-Length", QByteArray::number(request.body.size())}};
    request.timeoutMs = verifAnafTimeoutMs();
    const http::Reply reply = http::send(request);

    const QString body = QString::fromUtf8(reply.body);
    if (!reply.isSuccess())
        throw platform::KuvError(QStringLiteral("EROARE - Raspuns ANAF (HTTP %1) = %2").arg(reply.status).arg(body));
    if (reply.mediaType() != "application/json")
        throw platform::KuvError(QStringLiteral("EROARE - Raspuns ANAF = ") + body);
    raspunsANAF = body;
}

} // namespace anaf
