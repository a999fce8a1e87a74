/*
 * Turns a tree of elements into the bytes of a SOAP envelope, and the bytes of an answer into a
 * tree of nodes. On the way out the Xsd writers give each scalar its text, and Request::envelope
 * has EnvelopeWriter lay out the tree, recoding the result when the binding asks for ISO-8859-1.
 * On the way in readResponse decodes and parses the answer, takes the Body's first element and
 * either raises its fault or wraps it in a Response. Nodes are handed round as plain pointers into
 * their Document, so whoever keeps one must keep the document too. Text of the wrong form raises
 * SoapError instead of becoming a default value.
 */
#include "services/soap/soap.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <limits>

namespace soap {
namespace {

QString envelopeNs(Version v)
{
    return QString::fromLatin1(v == Version::Soap11 ? soap11EnvelopeNs : soap12EnvelopeNs);
}

QString encodingNsOf(Version v)
{
    return QString::fromLatin1(v == Version::Soap11 ? soap11EncodingNs : soap12EncodingNs);
}

// Builds the error for the caller to throw. Both arguments are filled in one pass, so a "%1"
// inside the received text is shown as it arrived.
SoapError badValue(const char *type, const QString &text)
{
    return SoapError(QStringLiteral("Valoare %1 invalida in raspuns: \"%2\"").arg(QLatin1String(type), text));
}

// XML 1.0 cannot carry most control characters; a carriage return is written as a reference so
// that it survives the reader's line-end normalisation.
void writeText(QXmlStreamWriter &w, const QString &text)
{
    // Ordinary characters gather here and are flushed before each carriage return, which keeps the
    // order: "a\rb" goes out as "a", "&#13;", "b". Other control characters, U+FFFE and U+FFFF are
    // dropped without an error.
    QString chunk;
    chunk.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\r') {
            if (!chunk.isEmpty())
                w.writeCharacters(chunk);
            chunk.clear();
            w.writeEntityReference(QStringLiteral("#13"));
        } else if (u >= 0x20 || u == u'\t' || u == u'\n') {
            if (u != 0xFFFE && u != 0xFFFF)
                chunk += c;
        }
    }
    if (!chunk.isEmpty())
        w.writeCharacters(chunk);
}

// Writes one envelope into the caller's byte array, which must outlive the writer. Namespaces are
// gathered over the whole tree first and declared together on the Envelope, because prefixes also
// stand inside attribute values such as xsi:type, where QXmlStreamWriter does not manage them.
class EnvelopeWriter {
public:
    EnvelopeWriter(const Binding &binding, QByteArray *out) : m_binding(binding), m_buffer(out), m_w(&m_buffer)
    {
        // The stream writer already holds this buffer, but nothing may be written through it until
        // the buffer is open.
        m_buffer.open(QIODevice::WriteOnly);
    }

    // Meant for one call per object: the prefix tables and the buffer are not reset. The
    // well-known namespaces are declared before collect() runs, so that they get their fixed
    // prefixes and not a numbered one.
    void write(const Element &body)
    {
        const QString env = envelopeNs(m_binding.version);
        declare(env, QStringLiteral("SOAP-ENV"));
        declare(QString::fromLatin1(xsdNs), QStringLiteral("xsd"));
        declare(QString::fromLatin1(xsiNs), QStringLiteral("xsi"));
        if (m_binding.style == Style::RpcEncoded)
            declare(encodingNsOf(m_binding.version), QStringLiteral("SOAP-ENC"));
        collect(body);

        m_w.writeStartDocument();
        // No element is open yet, so the writer keeps these declarations for the next start tag,
        // the Envelope's. They follow the order in which the namespaces were found, which makes
        // the output the same on each run; iterating the hash would not.
        for (const auto &[ns, prefix] : m_order)
            m_w.writeNamespace(ns, prefix);
        m_w.writeStartElement(env, QStringLiteral("Envelope"));
        m_w.writeStartElement(env, QStringLiteral("Body"));
        writeElement(body, true);
        m_w.writeEndElement();
        m_w.writeEndElement();
        m_w.writeEndDocument();
    }

private:
    // The first prefix given to a namespace stays; a later declaration of the same one does
    // nothing. The hash answers look-ups and the list keeps the order.
    void declare(const QString &ns, const QString &prefix)
    {
        if (ns.isEmpty() || m_prefixes.contains(ns))
            return;
        m_prefixes.insert(ns, prefix);
        m_order.append({ns, prefix});
    }
    // The counter moves only for a namespace not seen before, so the prefixes run ns1, ns2 and so
    // on without gaps.
    void declareNext(const QString &ns)
    {
        if (!ns.isEmpty() && !m_prefixes.contains(ns))
            declare(ns, QStringLiteral("ns%1").arg(++m_next));
    }
    // Visits the same names that writeElement() will use: the element, its type, its array item
    // type and its attributes, then the children. A new QName member in Element has to be added
    // here as well, or its prefix will be missing.
    void collect(const Element &e)
    {
        declareNext(e.name.ns);
        declareNext(e.xsiType.ns);
        declareNext(e.arrayItemType.ns);
        for (const auto &a : e.attributes)
            declareNext(a.first.ns);
        for (const Element &c : e.children)
            collect(c);
    }
    // For names inside attribute values. The namespace must have been declared before: an unknown
    // one yields an empty prefix and a broken name such as ":int".
    QString qualified(const QName &n) const
    {
        return n.ns.isEmpty() ? n.name : m_prefixes.value(n.ns) + QLatin1Char(':') + n.name;
    }

    // Attributes must all be written before text, children or raw content, since the first content
    // closes the start tag. `operation` is true just for the Body's child, the one element that
    // carries encodingStyle.
    void writeElement(const Element &e, bool operation)
    {
        if (e.name.ns.isEmpty())
            m_w.writeStartElement(e.name.name);
        else
            m_w.writeStartElement(e.name.ns, e.name.name);
        const QString xsi = QString::fromLatin1(xsiNs);
        if (operation && m_binding.style == Style::RpcEncoded)
            m_w.writeAttribute(envelopeNs(m_binding.version), QStringLiteral("encodingStyle"),
                               encodingNsOf(m_binding.version));
        if (!e.xsiType.isEmpty())
            m_w.writeAttribute(xsi, QStringLiteral("type"), qualified(e.xsiType));
        if (!e.arrayItemType.isEmpty()) {
            const QString enc = encodingNsOf(m_binding.version);
            // SOAP 1.1 puts type and count in one attribute, for example
            // arrayType="xsd:string[3]"; SOAP 1.2 splits them into itemType="xsd:string" and
            // arraySize="3".
            if (m_binding.version == Version::Soap11) {
                m_w.writeAttribute(enc, QStringLiteral("arrayType"),
                                   qualified(e.arrayItemType) + QStringLiteral("[%1]").arg(e.arraySize));
            } else {
                m_w.writeAttribute(enc, QStringLiteral("itemType"), qualified(e.arrayItemType));
                m_w.writeAttribute(enc, QStringLiteral("arraySize"), QString::number(e.arraySize));
            }
        }
        for (const auto &[name, value] : e.attributes) {
            if (name.ns.isEmpty())
                m_w.writeAttribute(name.name, value);
            else
                m_w.writeAttribute(name.ns, name.name, value);
        }
        // A nil element keeps its attributes, but its text is left out.
        if (e.nil)
            m_w.writeAttribute(xsi, QStringLiteral("nil"), QStringLiteral("true"));
        else if (!e.text.isEmpty())
            writeText(m_w, e.text);
        for (const Element &c : e.children)
            writeElement(c, false);
        if (!e.raw.isEmpty()) {
            m_w.writeCharacters(QString()); // closes the start tag
            // Goes straight to the buffer beneath the writer, so nothing is escaped. The raw text
            // must therefore be well-formed content, and each prefix it uses must be declared
            // within it or on the Envelope.
            m_buffer.write(e.raw.toUtf8());
        }
        m_w.writeEndElement();
    }

    const Binding &m_binding;
    // Declared before m_w, which is constructed with its address and destroyed before it.
    QBuffer m_buffer;
    QXmlStreamWriter m_w;
    QHash<QString, QString> m_prefixes;
    QList<std::pair<QString, QString>> m_order;
    int m_next = 0;
};

// Maps each id to its node by address, so the tree must be complete and stay in place afterwards.
// When an id occurs twice, the later one in document order wins.
void indexIds(const Node &n, QHash<QString, const Node *> &ids)
{
    if (!n.id.isEmpty())
        ids.insert(n.id, &n);
    for (const Node &c : n.children)
        indexIds(c, ids);
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString Xsd<bool>::write(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

// Accepts both spellings of XML Schema, the words and the digits, in lower case only; "TRUE" or an
// empty text raises.
bool Xsd<bool>::read(const QString &text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    throw badValue("boolean", text);
}

QString Xsd<int>::write(int v)
{
    return QString::number(v);
}

// Empty text and values beyond 32 bits raise: "2147483648" is refused, not wrapped round.
int Xsd<int>::read(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw badValue("int", text);
    return v;
}

QString Xsd<qint64>::write(qint64 v)
{
    return QString::number(v);
}

qint64 Xsd<qint64>::read(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw badValue("long", text);
    return v;
}

// Infinity and not-a-number need the spelling of XML Schema, which differs from Qt's "inf" and
// "nan". Other values get the shortest text that reads back as the same double, so 0.1 is written
// "0.1".
QString Xsd<double>::write(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

double Xsd<double>::read(const QString &text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("INF"))
        return std::numeric_limits<double>::infinity();
    if (t == QLatin1String("-INF"))
        return -std::numeric_limits<double>::infinity();
    if (t == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        throw badValue("double", text);
    return v;
}

// An invalid value gives an empty text. A local time is first turned into one with a fixed offset,
// because Qt's ISO text of a local time names no zone: 10:00 at two hours ahead of UTC ends in
// "T10:00:00+02:00".
QString Xsd<QDateTime>::write(const QDateTime &v)
{
    if (!v.isValid())
        return {};
    // Local and zoned values go out with their offset, UTC ones with "Z".
    const QDateTime d = v.timeSpec() == Qt::UTC || v.timeSpec() == Qt::OffsetFromUTC
                            ? v
                            : v.toOffsetFromUtc(v.offsetFromUtc());
    // Milliseconds appear only when they are not zero.
    return d.toString(d.time().msec() ? Qt::ISODateWithMs : Qt::ISODate);
}

QDateTime Xsd<QDateTime>::read(const QString &text)
{
    const QDateTime d = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!d.isValid())
        throw badValue("dateTime", text);
    return d;
}

QString Xsd<QDate>::write(const QDate &v)
{
    return v.isValid() ? v.toString(Qt::ISODate) : QString();
}

QDate Xsd<QDate>::read(const QString &text)
{
    // The first ten characters are the calendar date, so "2024-05-01+02:00" is read as
    // "2024-05-01" and no time shift is applied.
    const QDate d = QDate::fromString(text.trimmed().left(10), Qt::ISODate);
    if (!d.isValid())
        throw badValue("date", text);
    return d;
}

QString Xsd<QByteArray>::write(const QByteArray &v)
{
    return QString::fromLatin1(v.toBase64());
}

// Services may wrap base64 over several lines, and the strict decoder would stop at a line break,
// so white space goes first. Any other foreign character raises; empty text gives an empty array.
QByteArray Xsd<QByteArray>::read(const QString &text)
{
    QByteArray compact = text.toLatin1();
    compact.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw badValue("base64Binary", text.left(80));
    // Cut to 80 characters, as the text may be a whole encoded file.
    return *decoded;
}

QString Xsd<quint8>::write(quint8 v)
{
    return QString::number(v);
}

// Read as a wider number and then checked, since a direct cast would turn 256 into 0.
quint8 Xsd<quint8>::read(const QString &text)
{
    bool ok = false;
    const uint v = text.trimmed().toUInt(&ok);
    if (!ok || v > 255)
        throw badValue("unsignedByte", text);
    return quint8(v);
}

// Takes an optional sign and digits with at most one point: "-12.5", "3." and ".5" pass, while
// "1e3", "1,5", a lone "." and empty text do not. Surrounding spaces fail too, so callers trim
// first.
bool Decimal::isDecimal(QStringView text)
{
    static const QRegularExpression form(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return form.match(text.toString()).hasMatch();
}

// Only the surrounding white space is removed; sign, leading zeros and trailing zeros stay as
// given.
Decimal Decimal::fromText(const QString &text)
{
    const QString t = text.trimmed();
    if (!isDecimal(t))
        throw platform::KuvError(QStringLiteral("Valoare zecimala invalida: \"%1\"").arg(text));
    Decimal d;
    d.m_text = t;
    return d;
}

// Checks the form itself before fromText(), so that a bad value in an answer raises SoapError like
// the other readers and not the plain KuvError.
Decimal Xsd<Decimal>::read(const QString &text)
{
    const QString t = text.trimmed();
    if (!Decimal::isDecimal(t))
        throw badValue("decimal", text);
    return Decimal::fromText(t);
}

void throwUnknownEnumText(const char *type, const QString &text)
{
    throw SoapError(QStringLiteral("Valoare necunoscuta pentru %1 in raspuns: \"%2\"").arg(QLatin1String(type), text));
}

void throwEnumValueOutOfRange(const char *type, int value)
{
    // The placeholders are numbered against their order in the sentence: the first arg() fills %1,
    // the type, and the second fills %2, the value.
    throw SoapError(QStringLiteral("Valoarea %2 nu exista in %1").arg(QLatin1String(type)).arg(value));
}

void Decoder::throwUnexpectedItem(const Node &array, const Node &item, const QString &expected)
{
    throw SoapError(QStringLiteral("Raspunsul contine elementul %1 in lista %2 in loc de %3")
                        .arg(item.name.name, array.name.name, expected));
}

// ---------------------------------------------------------------------------------------------

QString Encoder::encodingNs() const
{
    return encodingNsOf(m_binding.version);
}

Request::Request(Binding binding, QString operation) : m_binding(std::move(binding)), m_operation(std::move(operation))
{
    // Named from the members, because the parameters have already been moved from. The operation
    // element always takes the service namespace, whatever the binding's `qualified` says.
    m_body.name = {m_binding.ns, m_operation};
}

// Case and surrounding spaces do not matter. A name not listed here, "iso-8859-15" for instance,
// counts as not Latin-1 and the envelope is then left in UTF-8.
bool isLatin1(const QByteArray &charset)
{
    const QByteArray c = charset.trimmed().toLower();
    return c == "iso-8859-1" || c == "latin1" || c == "iso8859-1";
}

QByteArray Request::envelope() const
{
    QByteArray out;
    EnvelopeWriter(m_binding, &out).write(m_body);
    if (!isLatin1(m_binding.charset))
        return out;
    // Rewritten from UTF-8: the declaration names the character set, and what ISO-8859-1 cannot
    // hold travels as a numeric character reference (the writer leaves no such character in a name).
    QString text = QString::fromUtf8(out);
    // Skips the writer's own declaration, which names UTF-8; the one below takes its place.
    const qsizetype declEnd = text.startsWith(QLatin1String("<?xml")) ? text.indexOf(QLatin1String("?>")) + 2 : 0;
    QByteArray latin = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    latin.reserve(out.size() + 64);
    for (qsizetype i = declEnd; i < text.size(); ++i) {
        const char32_t u = text.at(i).unicode();
        // The first 256 code points of Unicode are those of ISO-8859-1, so "é" (U+00E9) becomes
        // the single byte E9. The euro sign (U+20AC) lies outside and is written "&#8364;".
        if (u < 0x100) {
            latin += char(u);
            continue;
        }
        char32_t code = u;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(text.at(i), text.at(++i));
        latin += "&#" + QByteArray::number(uint(code)) + ';';
    }
    return latin;
}

// The lenient decoder: a character set that Qt does not know falls back to UTF-8 without an error,
// whereas parsing an answer raises for it.
QString decodeXmlText(const QByteArray &xml, const QByteArray &charset)
{
    QByteArray name = charset.trimmed();
    if (name.isEmpty() && xml.startsWith("<?xml")) {
        const qsizetype end = xml.indexOf("?>");
        const QByteArray decl = xml.left(end < 0 ? 0 : end);
        const qsizetype at = decl.indexOf("encoding=");
        // "encoding=" is nine characters long, so the quote stands at `at + 9` and the name begins
        // at `at + 10`. The name ends at the next quote of the same kind; without one it stays
        // empty and UTF-8 is used.
        if (at >= 0 && at + 10 < decl.size()) {
            const char quote = decl.at(at + 9);
            const qsizetype close = decl.indexOf(quote, at + 10);
            if (close > at)
                name = decl.mid(at + 10, close - at - 10);
        }
    }
    if (!name.isEmpty()) {
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            return decoder.decode(xml);
    }
    return QString::fromUtf8(xml);
}

// ---------------------------------------------------------------------------------------------

const Node *Node::child(QStringView localName) const
{
    for (const Node &c : children)
        if (c.name.name == localName)
            return &c;
    return nullptr;
}

// Compares the local name only, so two children that differ just in namespace also count as
// repeated.
const Node *Node::onlyChild(QStringView localName) const
{
    const Node *found = nullptr;
    for (const Node &c : children) {
        if (c.name.name != localName)
            continue;
        if (found)
            throw SoapError(QStringLiteral("Raspunsul contine elementul %1 de mai multe ori in %2")
                                .arg(localName.toString(), name.name));
        found = &c;
    }
    return found;
}

// The pointers lead into this node's own children and last as long as they do. The order is that
// of the document.
QList<const Node *> Node::childrenNamed(QStringView localName) const
{
    QList<const Node *> out;
    for (const Node &c : children)
        if (c.name.name == localName)
            out.append(&c);
    return out;
}

// The answer's text: a byte-order mark, else the XML declaration's encoding, else UTF-8.
static QString decodeAnswer(const QByteArray &xml)
{
    // A byte-order mark wins over whatever the declaration says.
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(xml)) {
        QStringDecoder decoder(*bom);
        return decoder.decode(xml);
    }
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    // The declaration is plain ASCII, so reading the start as Latin-1 finds it without knowing the
    // encoding yet. It has to fit within the first 256 bytes.
    const QRegularExpressionMatch m = declaration.match(QString::fromLatin1(xml.left(256)));
    const QByteArray name = m.hasMatch() ? m.captured(1).toLatin1() : QByteArray("UTF-8");
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        throw SoapError(QStringLiteral("Raspunsul are o codificare necunoscuta: %1").arg(QString::fromLatin1(name)));
    // decode() returns a lazy object, and the conversion happens on assignment to the QString.
    // hasError() tells nothing useful before that.
    QString text = decoder.decode(xml);
    if (decoder.hasError())
        throw SoapError(QStringLiteral("Raspunsul nu este XML valid: caractere care nu sunt %1").arg(QString::fromLatin1(name)));
    return text;
}

std::shared_ptr<const Document> Document::parse(const QByteArray &xml)
{
    return parseText(decodeAnswer(xml));
}

// Builds the tree in one pass with a stack of open elements. Errors of the reader end the loop and
// are raised after it, so a partly built document never gets out.
std::shared_ptr<const Document> Document::parseText(const QString &xml)
{
    auto doc = std::make_shared<Document>();
    doc->m_source = xml;
    QXmlStreamReader r(xml);
    // Pointers into the children vectors, valid although those vectors grow: a vector grows only
    // when its owner is the innermost open element, and by then its earlier items are closed and
    // off this stack.
    std::vector<Node *> open;
    QList<QHash<QString, QString>> scopes; // prefix -> namespace, per open element
    bool rootSeen = false;
    const QString xsi = QString::fromLatin1(xsiNs);
    const QString enc12 = QString::fromLatin1(soap12EncodingNs);

    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            Node *n;
            if (open.empty()) {
                if (rootSeen)
                    throw SoapError(QStringLiteral("Raspunsul nu este XML valid: mai multe radacini"));
                rootSeen = true;
                n = &doc->m_root;
            } else {
                // Checked before the node is added: with 200 elements open, the next start tag
                // raises.
                if (open.size() >= size_t(maxAnswerDepth))
                    throw SoapError(QStringLiteral("Raspunsul are elemente imbricate pe mai mult de %1 de niveluri")
                                        .arg(maxAnswerDepth));
                open.back()->children.emplace_back();
                n = &open.back()->children.back();
            }
            // Starts from the parent's prefixes and lets the element's own declarations override
            // them. The map is kept because xsi:type holds a prefix inside its value, which the
            // reader does not resolve.
            QHash<QString, QString> scope = scopes.isEmpty() ? QHash<QString, QString>() : scopes.back();
            for (const QXmlStreamNamespaceDeclaration &d : r.namespaceDeclarations())
                scope.insert(d.prefix().toString(), d.namespaceUri().toString());
            scopes.append(scope);

            n->name = {r.namespaceUri().toString(), r.name().toString()};
            n->prefix = r.prefix().toString();
            n->contentBegin = n->contentEnd = r.characterOffset();
            for (const QXmlStreamAttribute &a : r.attributes()) {
                const QStringView name = a.name();
                const QString value = a.value().toString().trimmed();
                if (a.namespaceUri() == xsi && name == QLatin1String("type")) {
                    // "xsd:int" splits into the namespace bound to "xsd" and the name "int".
                    // Without a colon the default namespace applies, stored under the empty
                    // prefix; an unbound prefix gives an empty namespace.
                    const int colon = value.indexOf(QLatin1Char(':'));
                    const QString prefix = colon >= 0 ? value.left(colon) : QString();
                    n->xsiType = {scope.value(prefix), colon >= 0 ? value.mid(colon + 1) : value};
                } else if (a.namespaceUri() == xsi && name == QLatin1String("nil")) {
                    n->nil = value == QLatin1String("true") || value == QLatin1String("1");
                } else if (name == QLatin1String("id")) {
                    n->id = value;
                } else if (a.namespaceUri().isEmpty() && name == QLatin1String("href")) {
                    // SOAP 1.1 refers with href="#id1" and SOAP 1.2 with ref="id1". Both end up as
                    // the bare id, the form in which the ids are indexed.
                    n->href = value.startsWith(QLatin1Char('#')) ? value.mid(1) : value;
                } else if (a.namespaceUri() == enc12 && name == QLatin1String("ref")) {
                    n->href = value;
                }
            }
            open.push_back(n);
            break;
        }
        case QXmlStreamReader::EndElement: {
            // The reader stands after the end tag; an empty element has none.
            Node *n = open.back();
            const qsizetype after = r.characterOffset();
            // Looks back from the end tag for its "</". In "<a>hi</a>" the content begins at 3 and
            // the reader stands at 9, so the "</" found at 5 ends the content "hi".
            if (after != n->contentBegin)
                n->contentEnd = std::max(n->contentBegin, qsizetype(xml.lastIndexOf(QLatin1String("</"), after - 2)));
            open.pop_back();
            scopes.removeLast();
            break;
        }
        case QXmlStreamReader::Characters:
            // Appended, because character data may come in several pieces, for example around
            // child elements.
            if (!open.empty())
                open.back()->text += r.text();
            break;
        default:
            break;
        }
    }
    if (r.hasError())
        throw SoapError(QStringLiteral("Raspunsul nu este XML valid: %1 (linia %2)")
                            .arg(r.errorString())
                            .arg(r.lineNumber()));
    if (!rootSeen)
        throw SoapError(QStringLiteral("Raspunsul este gol"));
    // Only now are the nodes at their final addresses; during parsing a growing vector could still
    // move them.
    indexIds(doc->m_root, doc->m_ids);
    return doc;
}

// Follows references until a node has none. The hop count ends a circle of references: up to 33
// are followed and a further one raises, with the same message as an unknown id.
const Node &Document::resolve(const Node &node) const
{
    const Node *n = &node;
    for (int hops = 0; !n->href.isEmpty(); ++hops) {
        const Node *target = m_ids.value(n->href);
        if (!target || hops > 32)
            throw SoapError(QStringLiteral("Referinta inexistenta in raspuns: #%1").arg(n->href));
        n = target;
    }
    return *n;
}

const Node *Document::bodyElement() const
{
    const QString ns = m_root.name.ns;
    if (m_root.name.name != QLatin1String("Envelope")
        || (ns != QLatin1String(soap11EnvelopeNs) && ns != QLatin1String(soap12EnvelopeNs)))
        throw SoapError(QStringLiteral("Raspunsul nu este un mesaj SOAP (radacina %1)").arg(m_root.name.name));
    // The Body must share the Envelope's namespace, so a 1.2 Body inside a 1.1 Envelope is not
    // accepted.
    for (const Node &c : m_root.children)
        if (c.name.ns == ns && c.name.name == QLatin1String("Body"))
            return c.children.empty() ? nullptr : &c.children.front();
    throw SoapError(QStringLiteral("Raspunsul SOAP nu are Body"));
}

namespace {

// A null parent gives an empty text, which lets the nested look-ups of a 1.2 fault go on when Code
// or Reason is absent.
QString childText(const Node *parent, QStringView name)
{
    const Node *n = parent ? parent->child(name) : nullptr;
    return n ? n->text.trimmed() : QString();
}

bool isFaultElement(const Node &n, const QString &envNs)
{
    return n.name.ns == envNs && n.name.name == QLatin1String("Fault");
}

// The fault shares ownership of the document, so `detail` stays valid wherever the exception is
// caught. The element's namespace decides between the flat 1.1 layout and the nested 1.2 one.
Fault readFault(const std::shared_ptr<const Document> &doc, const Node &f)
{
    Fault fault;
    fault.document = doc;
    if (f.name.ns == QLatin1String(soap11EnvelopeNs)) {
        fault.code = childText(&f, u"faultcode");
        fault.text = childText(&f, u"faultstring");
        fault.actor = childText(&f, u"faultactor");
        fault.detail = f.child(u"detail");
    } else {
        fault.code = childText(f.child(u"Code"), u"Value");
        fault.text = childText(f.child(u"Reason"), u"Text");
        fault.actor = childText(&f, u"Role");
        fault.detail = f.child(u"Detail");
    }
    return fault;
}

} // namespace

// The element is looked up through m_document, since the parameter has been moved from by then;
// this relies on the order in which the members are declared.
Response::Response(Binding binding, std::shared_ptr<const Document> document)
    : m_binding(std::move(binding)), m_document(std::move(document)), m_element(m_document->bodyElement())
{
    if (!m_element)
        throw SoapError(QStringLiteral("Raspunsul SOAP are Body gol"));
}

Response readResponse(const Binding &binding, const QByteArray &xml)
{
    const std::shared_ptr<const Document> doc = Document::parse(xml);
    const Node *element = doc->bodyElement();
    if (element && isFaultElement(*element, doc->root().name.ns)) {
        // The binding's handler goes first and normally leaves by throwing. If it returns, because
        // it does not know the detail, the generic SoapFault follows, with the code as its message
        // when the fault has no text.
        const Fault fault = readFault(doc, *element);
        if (binding.raiseFault)
            binding.raiseFault(fault);
        throw SoapFault(fault.text.isEmpty() ? fault.code : fault.text, fault);
    }
    return Response(binding, doc);
}

// Runs the general reader first, so a fault is raised as a fault and not reported as an element of
// the wrong name. For an operation "getPrice" the element must be "getPriceResponse" in the
// binding's namespace.
Response readResponse(const Binding &binding, const QString &operation, const QByteArray &xml)
{
    Response response = readResponse(binding, xml);
    const Node &element = response.element();
    const QName expected{binding.ns, operation + QStringLiteral("Response")};
    const auto shown = [](const QName &n) {
        return n.ns.isEmpty() ? n.name : QLatin1Char('{') + n.ns + QLatin1Char('}') + n.name;
    };
    if (element.name != expected)
        throw SoapError(QStringLiteral("Raspunsul nu este al operatiei %1: elementul primit este %2, nu %3")
                            .arg(operation, shown(element.name), shown(expected)));
    // The encoded style is exempt, because there the Body may also hold the targets of references
    // beside the answer.
    if (binding.style == Style::DocumentLiteral) {
        const QString envNs = response.document().root().name.ns;
        for (const Node &c : response.document().root().children)
            if (c.name.ns == envNs && c.name.name == QLatin1String("Body") && c.children.size() > 1)
                throw SoapError(QStringLiteral("Raspunsul operatiei %1 contine %2 elemente in Body in loc de unul")
                                    .arg(operation)
                                    .arg(c.children.size()));
    }
    return response;
}

// References are followed before comparing, so the returned node is the target and not the element
// that points to it. It belongs to the fault's document and must not be used after that is gone.
// The first match wins.
const Node *faultDetailOfType(const Fault &fault, const QString &ns, const QString &typeName)
{
    if (!fault.detail)
        return nullptr;
    for (const Node &n : fault.detail->children) {
        const Node &target = fault.document->resolve(n);
        if ((target.name.ns == ns && target.name.name == typeName) || (target.xsiType.ns == ns && target.xsiType.name == typeName))
            return &target;
    }
    return nullptr;
}

} // namespace soap
