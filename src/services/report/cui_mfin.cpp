#include "services/report/cui_mfin.h"

#include "platform/errors.h"
#include "platform/pause.h"
#include "services/http/http_client.h"

#include <QStringEncoder>
#include <QUrlQuery>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <memory>
#include <vector>

namespace report {

using namespace Qt::StringLiterals;

namespace {

const QString conectareEsuata = u"Conectarea la site-ul Ministerului de Finante a esuat!"_s;
constexpr int pageTimeoutMs = 30'000;

struct DocDeleter {
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocDeleter>;

QString str(const xmlChar *s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char *>(s)) : QString();
}

QString attr(xmlNode *n, const char *name)
{
    xmlChar *v = xmlGetProp(n, reinterpret_cast<const xmlChar *>(name));
    const QString out = str(v);
    xmlFree(v);
    return out;
}

bool isElement(xmlNode *n, const char *tag)
{
    return n->type == XML_ELEMENT_NODE && QString::fromUtf8(reinterpret_cast<const char *>(n->name)).toUpper()
                                               == QLatin1String(tag);
}

// The elements of a tag, in document order.
void collect(xmlNode *n, const char *tag, std::vector<xmlNode *> &out)
{
    for (; n; n = n->next) {
        if (isElement(n, tag))
            out.push_back(n);
        collect(n->children, tag, out);
    }
}

std::vector<xmlNode *> elements(xmlNode *root, const char *tag)
{
    std::vector<xmlNode *> out;
    collect(root, tag, out);
    return out;
}

// The text a browser shows for an element: its text with runs of white space made one blank.
QString innerText(xmlNode *n)
{
    xmlChar *c = xmlNodeGetContent(n);
    QString t = str(c);
    xmlFree(c);
    return t.simplified();
}

struct Page {
    Doc doc;
    QUrl url;
    QByteArray charset; // of the page, for the form's data
};

// The page read with the HTML parser, in the charset the server declared (else the page's own
// declaration, else the parser's guess).
Page parse(const http::Reply &reply)
{
    Page p;
    p.url = reply.url;
    p.charset = reply.charset();
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    p.doc.reset(htmlReadMemory(reply.body.constData(), int(reply.body.size()), p.url.toString().toUtf8().constData(),
                               p.charset.isEmpty() ? nullptr : p.charset.constData(), options));
    if (p.doc && p.charset.isEmpty() && p.doc->encoding)
        p.charset = QByteArray(reinterpret_cast<const char *>(p.doc->encoding)).toLower();
    return p;
}

std::optional<Page> fetch(http::Session &session, const QUrl &url)
{
    try {
        http::Request rq;
        rq.url = url;
        rq.timeoutMs = pageTimeoutMs;
        const http::Reply reply = session.send(rq);
        if (!reply.isSuccess())
            return std::nullopt;
        Page p = parse(reply);
        if (!p.doc)
            return std::nullopt;
        return p;
    } catch (const http::HttpError &) {
        return std::nullopt; // the page did not come: as a page without the form
    }
}

xmlNode *root(const Page &p)
{
    return xmlDocGetRootElement(p.doc.get());
}

xmlNode *firstInput(const Page &p, const std::function<bool(xmlNode *)> &match)
{
    for (xmlNode *n : elements(root(p), "INPUT"))
        if (match(n))
            return n;
    return nullptr;
}

bool isCod(xmlNode *n)
{
    return attr(n, "name").toUpper() == QLatin1String("COD");
}

bool isSubmit(xmlNode *n)
{
    return attr(n, "type").toUpper() == QLatin1String("SUBMIT");
}

xmlNode *formOf(xmlNode *n)
{
    for (xmlNode *p = n->parent; p; p = p->parent)
        if (isElement(p, "FORM"))
            return p;
    return nullptr;
}

QByteArray encodeValue(const QString &value, const QByteArray &charset)
{
    QByteArray bytes = value.toUtf8();
    if (!charset.isEmpty() && charset != "utf-8") {
        QStringEncoder enc(charset.constData());
        if (enc.isValid())
            bytes = enc.encode(value);
    }
    return bytes.toPercentEncoding();
}

// Submits the code's form as a browser does when its send button is clicked: the form's
// successful controls (the code in COD, the clicked button by its name), to its action by its method.
http::Reply submit(http::Session &session, const Page &page, xmlNode *cod, xmlNode *button, const QString &pCui)
{
    xmlNode *form = formOf(cod);
    QList<std::pair<QString, QString>> fields;
    if (form) {
        for (xmlNode *n : elements(form->children, "INPUT")) {
            const QString name = attr(n, "name");
            const QString type = attr(n, "type").toLower();
            if (name.isEmpty() || xmlHasProp(n, reinterpret_cast<const xmlChar *>("disabled")))
                continue;
            if (n == cod) {
                fields.append({name, pCui});
                continue;
            }
            if (type == u"submit"_s || type == u"image"_s || type == u"button"_s || type == u"reset"_s
                || type == u"file"_s) {
                if (n == button)
                    fields.append({name, attr(n, "value")});
                continue;
            }
            if ((type == u"checkbox"_s || type == u"radio"_s) && !xmlHasProp(n, reinterpret_cast<const xmlChar *>("checked")))
                continue;
            fields.append({name, (type == u"checkbox"_s || type == u"radio"_s) && !xmlHasProp(n, reinterpret_cast<const xmlChar *>("value"))
                                     ? u"on"_s
                                     : attr(n, "value")});
        }
        for (xmlNode *n : elements(form->children, "SELECT")) {
            const QString name = attr(n, "name");
            if (name.isEmpty())
                continue;
            const std::vector<xmlNode *> options = elements(n->children, "OPTION");
            xmlNode *chosen = options.empty() ? nullptr : options.front();
            for (xmlNode *o : options)
                if (xmlHasProp(o, reinterpret_cast<const xmlChar *>("selected"))) {
                    chosen = o;
                    break;
                }
            if (chosen)
                fields.append({name, xmlHasProp(chosen, reinterpret_cast<const xmlChar *>("value")) ? attr(chosen, "value")
                                                                                                     : innerText(chosen)});
        }
        for (xmlNode *n : elements(form->children, "TEXTAREA"))
            if (!attr(n, "name").isEmpty())
                fields.append({attr(n, "name"), innerText(n)});
    } else {
        fields.append({attr(cod, "name"), pCui});
        if (!attr(button, "name").isEmpty())
            fields.append({attr(button, "name"), attr(button, "value")});
    }
    QByteArray data;
    for (const auto &[name, value] : fields) {
        if (!data.isEmpty())
            data += '&';
        data += encodeValue(name, page.charset) + '=' + encodeValue(value, page.charset);
    }
    const QString action = form ? attr(form, "action") : QString();
    const QUrl target = action.isEmpty() ? page.url : page.url.resolved(QUrl(action));
    const bool post = form && attr(form, "method").toLower() == u"post"_s;

    http::Request rq;
    rq.timeoutMs = pageTimeoutMs;
    if (post) {
        rq.method = "POST";
        rq.url = target;
        rq.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        rq.body = data;
    } else {
        QUrl url = target;
        url.setQuery(QString::fromLatin1(data), QUrl::StrictMode);
        rq.url = url;
    }
    rq.headers.append({"Referer", page.url.toEncoded()});
    return session.send(rq);
}

// The result table: the fifth table of the page.
xmlNode *resultTable(const Page &p)
{
    const std::vector<xmlNode *> tables = elements(root(p), "TABLE");
    if (tables.size() < 5)
        throw platform::KuvError(u"Pagina Ministerului de Finante nu contine tabelul cu datele firmei"_s);
    return tables[4];
}

// The rows of a table, its own only (not those of a table inside it).
std::vector<xmlNode *> rowsOf(xmlNode *table)
{
    std::vector<xmlNode *> rows;
    const std::function<void(xmlNode *)> walk = [&](xmlNode *n) {
        for (; n; n = n->next) {
            if (isElement(n, "TR"))
                rows.push_back(n);
            else if (!isElement(n, "TABLE"))
                walk(n->children);
        }
    };
    walk(table->children);
    return rows;
}

QString secondCell(xmlNode *row)
{
    int i = 0;
    for (xmlNode *n = row->children; n; n = n->next)
        if (isElement(n, "TD") || isElement(n, "TH")) {
            if (i++ == 1)
                return innerText(n);
        }
    return {};
}

void readRows(const std::vector<xmlNode *> &rows, CuiMfinRezultat &r)
{
    QString *texts[] = {&r.partener, &r.adresa, &r.judetul, &r.nrRegCom, &r.actAutorizatie, &r.codPostal,
                        &r.telefon, &r.fax, &r.stareSocietate, &r.observatiiPrivindSocietateaComerciala};
    QDate *dates[] = {&r.dataInregistrariiUltimeiDeclaratii,
                      &r.dataUltimeiPrelucrari,
                      &r.impozitPeProfit,
                      &r.impozitPeVeniturileMicrointreprinderilor,
                      &r.accize,
                      &r.taxaPeValoareaAdaugata,
                      &r.contributiaDeAsigurariSociale,
                      &r.contributiaDeAsigurarePentruAccidenteDeMuncaSiBoliProfesionale,
                      &r.contributiaDeAsigurariPentruSomaj,
                      &r.contributiaAngajatorilorPentruFondulDeGarantarePentruPlataCreantelorSociale,
                      &r.contributiaPentruAsigurariDeSanatate,
                      &r.contributiiPentruConcediiSiIndemnizatiiDeLaPersoaneJuridiceSauFizice,
                      &r.taxaJocuriDeNoroc,
                      &r.impozitPeVeniturileDinSalariiSiAsimilateSalariilor,
                      &r.impozitPeConstructii,
                      &r.impozitLaTiteiulSiLaGazeleNaturaleDinProductiaInterna,
                      &r.redeventeMiniereVenituriDinConcesiuniSiInchirieri,
                      &r.redeventePetroliere};
    for (int i = 0; i < 28 && i < int(rows.size()); ++i) {
        const QString text = secondCell(rows[i]).trimmed();
        if (i < 10) {
            *texts[i] = text;
            continue;
        }
        if (text == QLatin1String("NU"))
            continue;
        const QDate d = QDate::fromString(text, u"dd.MM.yyyy"_s);
        if (!d.isValid())
            throw platform::KuvError(u"'%1' is not a valid date"_s.arg(text));
        *dates[i - 10] = d;
    }
}

void clearTexts(CuiMfinRezultat &r)
{
    for (QString *s : {&r.partener, &r.adresa, &r.judetul, &r.nrRegCom, &r.actAutorizatie, &r.codPostal, &r.telefon,
                       &r.fax, &r.stareSocietate, &r.observatiiPrivindSocietateaComerciala})
        s->clear();
}

QUrl pageUrl()
{
    return QUrl(mfinanteSite() + u"/infocodfiscal.html"_s);
}

} // namespace

QString &mfinanteSite()
{
    static QString site = u"https://mfinante.gov.ro"_s;
    return site;
}

void cuiMfin(const QString &pCui, CuiMfinRezultat &r)
{
    clearTexts(r);
    r.errMsg.clear();
    r.esteOk = false;
    http::Session session;

    // the form: the code field and the send button, looked for twice
    std::optional<Page> page;
    xmlNode *cod = nullptr;
    xmlNode *button = nullptr;
    for (int attempt = 0; attempt < 2 && !(cod && button); ++attempt) {
        if (attempt > 0)
            platform::pause(cuiMfinRetryMs);
        page = fetch(session, pageUrl());
        cod = page ? firstInput(*page, isCod) : nullptr;
        button = page ? firstInput(*page, isSubmit) : nullptr;
    }
    if (!cod || !button) {
        r.errMsg = conectareEsuata;
        return;
    }
    r.esteOk = true;

    const http::Reply reply = submit(session, *page, cod, button, pCui);
    const Page answer = parse(reply);
    if (!answer.doc)
        throw platform::KuvError(u"Raspunsul Ministerului de Finante nu poate fi citit"_s);
    std::vector<xmlNode *> rows = rowsOf(resultTable(answer));
    if (rows.size() == 1) {
        platform::pause(cuiMfinAnswerMs);
        rows = rowsOf(resultTable(answer));
        if (rows.size() == 1) {
            r.esteOk = false;
            r.errMsg = u"CUI "_s + pCui + u" negasit!"_s;
            return;
        }
    }
    readRows(rows, r);
}

void cuiMfinNew(const QString &pCui, CuiMfinRezultat &r)
{
    clearTexts(r);
    r.errMsg.clear();
    r.esteOk = false;
    http::Session session;
    QUrl url = pageUrl();
    url.setQuery(u"captcha=null&cod="_s + QString::fromLatin1(QUrl::toPercentEncoding(pCui)));
    http::Request rq;
    rq.url = url;
    rq.timeoutMs = pageTimeoutMs;
    const Page answer = parse(session.send(rq));
    if (!answer.doc)
        throw platform::KuvError(u"Raspunsul Ministerului de Finante nu poate fi citit"_s);
    const std::vector<xmlNode *> rows = rowsOf(resultTable(answer));
    if (rows.size() == 1) {
        r.errMsg = u"CUI "_s + pCui + u" negasit!"_s;
        return;
    }
    readRows(rows, r);
}

} // namespace report
