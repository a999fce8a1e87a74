#pragma once

#include "fake_http_server.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace testing_support {

// The Body's first element of a SOAP envelope as one line of text, for exact comparisons:
// a leaf is name=text, a parent name{child;child}; an element in a namespace is written
// {alias}name, an xsi:type as name<alias:type>, xsi:nil as name[nil], other attributes as
// name@attr=value (a QName value resolved like a type). Aliases: "xsd", "xsi", "enc" (either
// encoding), "env" (either envelope), plus the ones given; other namespaces appear in full.
// envelopeNs receives the envelope's namespace. Empty text when the XML is not well-formed.
QString describeBody(const QByteArray &envelope, const QMap<QString, QString> &aliases = {},
                     QString *envelopeNs = nullptr);

// A report server on 127.0.0.1: answers every operation of the report service as scripted.
class FakeReportServer {
public:
    enum class Mode {
        Pdf,           // "return" holds the bytes (the version text for "version")
        MissingReturn, // the response element has no "return"
        NilReturn,     // "return" is nil
        Fault,         // HTTP 500 with a SOAP fault whose detail is the service's Exception
        HttpError,     // HTTP 503 with an HTML page
        Silent,        // never answers
        // Answers that are not the operation's answer:
        OtherOperation, // the response element of another operation
        OtherNamespace, // the operation's response element, in another namespace
        TwoReturns,     // "return" twice, both with bytes
        TwoElements,    // the operation's response element twice in the Body
        Deep,           // "return" holds elements nested `depth` levels deep
    };

    FakeReportServer();

    Mode mode = Mode::Pdf;
    // Bytes that are not text: a NUL, high bytes, a CR LF, longer than a base64 line.
    QByteArray pdf = QByteArray("%PDF-1.4\n\0\xff\xfe\r\n", 14) + QByteArray(200, 'x') + QByteArray("%%EOF", 5);
    QString faultString = QStringLiteral("java.lang.Exception");
    QString faultMessage = QStringLiteral("Raportul nu exista: ART_ETICHETA");
    QString version = QStringLiteral("2.3"); // the text answered to "version"
    int depth = 200000;                       // for Mode::Deep

    FakeHttpServer http;
    QString hostPort() const { return http.hostPort(); }

    struct Call {
        QString envelopeNs;
        QString operation; // local name of the Body's element
        QString body;      // describeBody with the service namespace as "s"
        FakeHttpServer::Request request;
    };
    QList<Call> calls() const;
};

} // namespace testing_support
