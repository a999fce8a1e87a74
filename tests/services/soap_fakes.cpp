/*
 * Plays a SOAP report server for tests and turns the requests it received into short text that can
 * be compared. The HTTP fake hands each request to the responder, which finds the operation name,
 * then builds a proper or a deliberately odd answer according to the current mode. Afterwards
 * calls() goes through the recorded requests and describes each body with prefixes replaced by
 * fixed names, so two clients that choose different prefixes give the same text. The responder
 * reads the mode and the answer data when a request arrives, so a test sets them before the client
 * calls.
 */
#include "soap_fakes.h"

#include <QHash>
#include <QList>
#include <QXmlStreamReader>

namespace testing_support {
namespace {

const QString xsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString serviceNs = QStringLiteral("http://kuvWebReport/");

// Writes an element as one line. With the service namespace aliased to s, a printDoc element
// holding an id of type xsd:int and text 5 becomes {s}printDoc{id<xsd:int>=5}. The stack in scopes
// has one prefix-to-namespace map for each open element, the innermost last.
struct Describer {
    QMap<QString, QString> aliases;
    QList<QHash<QString, QString>> scopes;

    QString alias(const QString &ns) const
    {
        if (ns == QLatin1String("http://www.w3.org/2001/XMLSchema"))
            return QStringLiteral("xsd");
        if (ns == xsiNs)
            return QStringLiteral("xsi");
        // The SOAP 1.1 and 1.2 namespaces share a name, here and for the envelope, so a
        // description does not depend on the SOAP version.
        if (ns == QLatin1String("http://schemas.xmlsoap.org/soap/encoding/")
            || ns == QLatin1String("http://www.w3.org/2003/05/soap-encoding"))
            return QStringLiteral("enc");
        if (ns == QLatin1String("http://schemas.xmlsoap.org/soap/envelope/")
            || ns == QLatin1String("http://www.w3.org/2003/05/soap-envelope"))
            return QStringLiteral("env");
        // A namespace without an alias stays in full, which makes an unexpected one stand out in a
        // comparison.
        return aliases.value(ns, ns);
    }
    // "p:name..." with the prefix replaced by the alias of its namespace.
    QString resolve(const QString &value) const
    {
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return value;
        const QString prefix = value.left(colon);
        // An undeclared prefix means the colon is plain text, so a value such as 12:30 stays as it
        // is. The lookup needs an open scope, which element() pushes before it resolves
        // attributes.
        if (!scopes.back().contains(prefix))
            return value;
        // All after the first colon is kept: x:string[2], with x bound to XML Schema, becomes
        // xsd:string[2].
        return alias(scopes.back().value(prefix)) + QLatin1Char(':') + value.mid(colon + 1);
    }

    // Reads one element (the reader is on its start) to its end.
    QString element(QXmlStreamReader &r)
    {
        // Starts from a copy of the parent's map, so inherited prefixes still resolve and a
        // redeclared one wins for this element and its children only. It is pushed before the
        // attributes are read, since a type may use a prefix declared on the same element.
        QHash<QString, QString> scope = scopes.isEmpty() ? QHash<QString, QString>() : scopes.back();
        for (const auto &d : r.namespaceDeclarations())
            scope.insert(d.prefix().toString(), d.namespaceUri().toString());
        scopes.append(scope);

        QString out;
        if (!r.namespaceUri().isEmpty())
            out += QLatin1Char('{') + alias(r.namespaceUri().toString()) + QLatin1Char('}');
        out += r.name().toString();
        // Plain attributes are held back so that type and nil come right after the name, wherever
        // they stood in the tag.
        QStringList others;
        for (const QXmlStreamAttribute &a : r.attributes()) {
            if (a.namespaceUri() == xsiNs && a.name() == QLatin1String("type"))
                out += QLatin1Char('<') + resolve(a.value().toString()) + QLatin1Char('>');
            else if (a.namespaceUri() == xsiNs && a.name() == QLatin1String("nil"))
                out += QStringLiteral("[nil=%1]").arg(a.value());
            else
                others << QLatin1Char('@')
                              + (a.namespaceUri().isEmpty() ? QString() : alias(a.namespaceUri().toString()) + QLatin1Char(':'))
                              + a.name().toString() + QLatin1Char('=') + resolve(a.value().toString());
        }
        out += others.join(QString());

        QString text;
        QStringList children;
        // Nested elements are read to their end by the recursive call, so the first end tag seen
        // here is this element's own. Broken XML makes atEnd() true and ends the loop as well.
        while (!r.atEnd()) {
            const auto t = r.readNext();
            if (t == QXmlStreamReader::StartElement)
                children << element(r);
            else if (t == QXmlStreamReader::Characters)
                text += r.text();
            else if (t == QXmlStreamReader::EndElement)
                break;
        }
        scopes.removeLast();
        // Text beside child elements is dropped, so indentation in a request makes no difference.
        // An element with neither gives its name and a bare equals sign.
        if (!children.isEmpty())
            return out + QLatin1Char('{') + children.join(QLatin1Char(';')) + QLatin1Char('}');
        return out + QLatin1Char('=') + text;
    }
};

// The body goes in as raw XML, so text placed in it has to be escaped by the caller.
QByteArray envelope(const QByteArray &body)
{
    return "<?xml version='1.0' encoding='UTF-8'?>"
           "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>"
        + body + "</S:Body></S:Envelope>";
}

// Base64 in lines of 76 characters, as some servers send it.
QByteArray wrappedBase64(const QByteArray &bytes)
{
    const QByteArray b64 = bytes.toBase64();
    QByteArray out;
    // 100 bytes give 136 characters, sent as a line of 76 and one of 60; the last line ends in
    // CRLF too.
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

// The local name of the Body's element.
QString operationOf(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    for (int depth = 0; !r.atEnd();) {
        const auto t = r.readNext();
        // Envelope is depth 1, Body 2 and the operation 3. If no element is that deep, the result
        // is empty.
        if (t == QXmlStreamReader::StartElement && ++depth == 3)
            return r.name().toString();
        if (t == QXmlStreamReader::EndElement)
            --depth;
    }
    return {};
}

QByteArray escaped(const QString &s)
{
    return s.toHtmlEscaped().toUtf8();
}

} // namespace

// Walks down to depth 3 and leaves that element to Describer. The envelope's namespace is returned
// through envelopeNs, which may be null, because the description itself hides the SOAP version.
QString describeBody(const QByteArray &xml, const QMap<QString, QString> &aliases, QString *envelopeNs)
{
    Describer d{aliases, {}};
    QXmlStreamReader r(xml);
    int depth = 0;
    QString out;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            QHash<QString, QString> scope = d.scopes.isEmpty() ? QHash<QString, QString>() : d.scopes.back();
            for (const auto &decl : r.namespaceDeclarations())
                scope.insert(decl.prefix().toString(), decl.namespaceUri().toString());
            if (depth == 1 && envelopeNs)
                *envelopeNs = r.namespaceUri().toString();
            if (depth == 3) {
                out = d.element(r);
                // element() has already consumed the end tag and popped its own scope, so the
                // depth is corrected here and no scope is pushed; otherwise the stack would no
                // longer match the open elements.
                --depth;
                continue;
            }
            d.scopes.append(scope);
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
            d.scopes.removeLast();
        }
    }
    // A parse error anywhere gives an empty string, not a partial description.
    return r.hasError() ? QString() : out;
}

FakeReportServer::FakeReportServer()
{
    // The lambda keeps this, so the server object must stay at its address while requests can
    // arrive.
    http.setResponder([this](const FakeHttpServer::Request &request) {
        FakeHttpServer::Answer a;
        const QString op = operationOf(request.body);
        const QByteArray response = "<ns2:" + op.toUtf8() + "Response xmlns:ns2=\"http://kuvWebReport/\">";
        const QByteArray end = "</ns2:" + op.toUtf8() + "Response>";
        switch (mode) {
        case Mode::Pdf:
            // The version operation answers with plain escaped text, the others with the PDF in
            // wrapped Base64.
            a.body = envelope(response + "<return>"
                              + (op == QLatin1String("version") ? escaped(version) : wrappedBase64(pdf)) + "</return>"
                              + end);
            break;
        case Mode::MissingReturn:
            a.body = envelope(response + end);
            break;
        case Mode::NilReturn:
            a.body = envelope(response + "<return xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\"/>"
                              + end);
            break;
        case Mode::Fault:
            // SOAP 1.1 over HTTP sends a fault with status 500, so the client has to read the body
            // despite the error status.
            a.status = 500;
            a.body = envelope("<S:Fault><faultcode>S:Server</faultcode><faultstring>" + escaped(faultString)
                              + "</faultstring><detail><ns2:Exception xmlns:ns2=\"http://kuvWebReport/\"><message>"
                              + escaped(faultMessage) + "</message></ns2:Exception></detail></S:Fault>");
            break;
        case Mode::HttpError:
            a.status = 503;
            a.contentType = "text/html";
            a.body = "<html><body>Service Unavailable</body></html>";
            break;
        case Mode::Silent:
            a.silent = true;
            break;
        case Mode::OtherOperation: {
            // Picks a name that differs from the request: printDoc is answered as version, and
            // anything else as printDoc.
            const QByteArray other = op == QLatin1String("printDoc") ? "version" : "printDoc";
            a.body = envelope("<ns2:" + other + "Response xmlns:ns2=\"http://kuvWebReport/\"><return>"
                              + wrappedBase64(pdf) + "</return></ns2:" + other + "Response>");
            break;
        }
        case Mode::OtherNamespace:
            // The element's local name is right and only its namespace differs.
            a.body = envelope("<o:" + op.toUtf8() + "Response xmlns:o=\"urn:altul\"><return>" + wrappedBase64(pdf)
                              + "</return></o:" + op.toUtf8() + "Response>");
            break;
        case Mode::TwoReturns:
            // The two values differ, so a test can tell which one a client took.
            a.body = envelope(response + "<return>" + wrappedBase64(pdf) + "</return><return>"
                              + wrappedBase64("alt continut") + "</return>" + end);
            break;
        case Mode::TwoElements:
            a.body = envelope(response + "<return>" + wrappedBase64(pdf) + "</return>" + end + response + "<return>"
                              + wrappedBase64("alt continut") + "</return>" + end);
            break;
        case Mode::Deep: {
            QByteArray nested;
            // Each level takes 7 bytes, 3 to open and 4 to close, so a depth of 1000 needs 7000.
            // The cast widens the product before it is computed.
            nested.reserve(qsizetype(depth) * 7);
            for (int i = 0; i < depth; ++i)
                nested += "<a>";
            for (int i = 0; i < depth; ++i)
                nested += "</a>";
            a.body = envelope(response + "<return>" + nested + "</return>" + end);
            break;
        }
        }
        return a;
    });
}

QList<FakeReportServer::Call> FakeReportServer::calls() const
{
    QList<Call> out;
    for (const FakeHttpServer::Request &request : http.requests()) {
        Call c;
        c.request = request;
        // The service namespace is shortened to s in the descriptions that tests compare.
        c.body = describeBody(request.body, {{serviceNs, QStringLiteral("s")}}, &c.envelopeNs);
        c.operation = operationOf(request.body);
        out.append(c);
    }
    return out;
}

} // namespace testing_support
