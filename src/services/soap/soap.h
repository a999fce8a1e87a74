#pragma once

// The SOAP message layer: bindings declare their namespace, envelope version and style, and their
// records as lists of fields; this layer writes the request envelope and reads the answer.
//
// A record is a struct with
//     static constexpr const char *soapType = "accessClass";
//     static constexpr auto soapFields = std::make_tuple(soap::field("user", &accessClass::user), ...);
// whose fields are scalars (QString, bool, int, qint64, quint8, double, soap::Decimal, QDate, QDateTime,
// QByteArray, an enumeration declared with soapEnum), other records, QLists of those, soap::Array<>
// of any of them (a wrapped array), soap::Optional<> or soap::Nillable<> of any of them,
// soap::Object<> of a record (which may be the record's own type) or one soap::RawXml.
//
// An enumeration travels as its text; its first value is the default of an unset field:
//     enum class Format { PDF, ZPL };
//     constexpr auto soapEnum(Format) { return soap::enumeration("Format", {"PDF", "ZPL"}); }
//
// A derived record lists its base's fields first:
//     static constexpr auto soapFields = soap::extend<base>(soap::field("role", &derived::role), ...);

#include "platform/errors.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

namespace soap {

inline constexpr const char *soap11EnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char *soap12EnvelopeNs = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr const char *soap11EncodingNs = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr const char *soap12EncodingNs = "http://www.w3.org/2003/05/soap-encoding";
inline constexpr const char *xsdNs = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char *xsiNs = "http://www.w3.org/2001/XMLSchema-instance";

enum class Version { Soap11, Soap12 };
enum class Style { DocumentLiteral, RpcEncoded };

struct QName {
    QString ns; // empty: no namespace
    QString name;
    bool isEmpty() const { return name.isEmpty(); }
    bool operator==(const QName &) const = default;
};

// ---------------------------------------------------------------------------------------------
// Errors

// The answer is not a SOAP message this layer can read (not XML, no body, a value of the wrong form).
class SoapError : public platform::KuvError {
public:
    using KuvError::KuvError;
};

class Document;
struct Node;

// A SOAP fault as it arrived.
struct Fault {
    QString code;  // faultcode (1.1) or Code/Value (1.2), as written
    QString text;  // faultstring (1.1) or the first Reason/Text (1.2)
    QString actor; // faultactor (1.1) or Role (1.2)
    std::shared_ptr<const Document> document;
    const Node *detail = nullptr; // the detail element, or null
};

// A fault answered by the service; its message is the fault's text unless the binding raises its
// own class for the fault's detail.
class SoapFault : public platform::KuvError {
public:
    SoapFault(QString message, Fault fault) : KuvError(std::move(message)), m_fault(std::move(fault)) {}
    const Fault &fault() const { return m_fault; }

private:
    Fault m_fault;
};

// ---------------------------------------------------------------------------------------------
// Declarations

// How one service is called.
struct Binding {
    QString ns; // the service namespace: operation elements and record types
    Version version = Version::Soap11;
    Style style = Style::DocumentLiteral;
    // Parameters and record fields are written in the service namespace (elementFormDefault
    // "qualified"); otherwise without one.
    bool qualified = false;
    // Called for every fault before the generic SoapFault is raised; raises the binding's own class.
    std::function<void(const Fault &)> raiseFault;
    // The character set of the request (declaration, bytes and Content-Type): "utf-8" or
    // "ISO-8859-1"; characters outside ISO-8859-1 then travel as numeric references.
    QByteArray charset = "utf-8";
};

// An optional field: written only once assigned (a value or nil); read as unset when missing.
template <typename T>
class Optional {
public:
    Optional() = default;
    Optional(T value) : m_value(std::move(value)), m_state(State::Value) {}
    Optional &operator=(T value)
    {
        m_value = std::move(value);
        m_state = State::Value;
        return *this;
    }
    void setNil()
    {
        m_value = T{};
        m_state = State::Nil;
    }
    void clear()
    {
        m_value = T{};
        m_state = State::Unset;
    }
    bool specified() const { return m_state != State::Unset; }
    bool isNil() const { return m_state == State::Nil; }
    // T{} while unset or nil.
    const T &value() const { return m_value; }
    const T &operator*() const { return m_value; }
    const T *operator->() const { return &m_value; }

private:
    enum class State { Unset, Value, Nil };
    T m_value{};
    State m_state = State::Unset;
};

// A field always written: its value (T{} until assigned) or, once set so, xsi:nil; read as nil
// only when the element says so.
template <typename T>
class Nillable {
public:
    Nillable() = default;
    Nillable(T value) : m_value(std::move(value)) {}
    Nillable &operator=(T value)
    {
        m_value = std::move(value);
        m_nil = false;
        return *this;
    }
    void setNil()
    {
        m_value = T{};
        m_nil = true;
    }
    bool isNil() const { return m_nil; }
    // T{} while nil.
    const T &value() const { return m_value; }
    const T &operator*() const { return m_value; }
    const T *operator->() const { return &m_value; }

private:
    T m_value{};
    bool m_nil = false;
};

// A wrapped array: one element holding the items, each named after the item type ("string",
// "int", a record's type, "ArrayOf..." for an array of arrays).
template <typename T>
class Array : public QList<T> {
public:
    using QList<T>::QList;
    Array() = default;
    Array(const QList<T> &items) : QList<T>(items) {}
};

// xsd:decimal kept as its text, so that no digit is lost to binary floating point: written as it
// was given and read as it arrived ("12.50" stays "12.50"); the separator is always ".".
class Decimal {
public:
    Decimal() = default; // 0
    Decimal(int value) : m_text(QString::number(value)) {}
    Decimal(qint64 value) : m_text(QString::number(value)) {}
    // Raises platform::KuvError when the text is not a plain decimal ("-12.5", ".5", "3").
    static Decimal fromText(const QString &text);
    static bool isDecimal(QStringView text);

    const QString &text() const { return m_text; }
    double toDouble() const { return m_text.toDouble(); }
    bool operator==(const Decimal &) const = default;

private:
    QString m_text = QStringLiteral("0");
};

// The texts of an enumeration, in the order of its values.
template <std::size_t N>
struct EnumDecl {
    const char *type;
    std::array<const char *, N> texts;
};

template <std::size_t N>
constexpr EnumDecl<N> enumeration(const char *type, const char *const (&texts)[N])
{
    EnumDecl<N> d{type, {}};
    for (std::size_t i = 0; i < N; ++i)
        d.texts[i] = texts[i];
    return d;
}

template <typename T>
concept SoapEnum = std::is_enum_v<T> && requires(T v) { soapEnum(v); };

template <typename Record, typename T>
struct FieldDecl {
    const char *name;
    T Record::*member;
};

template <typename Record, typename T>
constexpr FieldDecl<Record, T> field(const char *name, T Record::*member)
{
    return {name, member};
}

// A record field owned by its record: unset (not written), nil or a record. It may hold the
// record's own type (a company's branches are companies); copies are deep.
template <typename T>
class Object {
public:
    Object() = default;
    Object(const T &value) : m_value(std::make_unique<T>(value)) {}
    Object(const Object &o) : m_value(o.m_value ? std::make_unique<T>(*o.m_value) : nullptr), m_nil(o.m_nil) {}
    Object(Object &&) noexcept = default;
    Object &operator=(const Object &o)
    {
        if (this != &o) {
            m_value = o.m_value ? std::make_unique<T>(*o.m_value) : nullptr;
            m_nil = o.m_nil;
        }
        return *this;
    }
    Object &operator=(Object &&) noexcept = default;
    Object &operator=(const T &value)
    {
        m_value = std::make_unique<T>(value);
        m_nil = false;
        return *this;
    }
    void setNil()
    {
        m_value.reset();
        m_nil = true;
    }
    void clear()
    {
        m_value.reset();
        m_nil = false;
    }
    bool specified() const { return m_value || m_nil; }
    bool isNil() const { return m_nil; }
    // The record, created empty on first use.
    T &get()
    {
        if (!m_value) {
            m_value = std::make_unique<T>();
            m_nil = false;
        }
        return *m_value;
    }
    // Null while unset or nil.
    const T *operator->() const { return m_value.get(); }
    const T *ptr() const { return m_value.get(); }

private:
    std::unique_ptr<T> m_value;
    bool m_nil = false;
};

// The whole content of a record's element as it stands (elements, text, prefixes), written back
// unchanged. A record with such a field has no other.
struct RawXml {
    QString xml;
    bool operator==(const RawXml &) const = default;
};

template <typename T>
struct IsObject : std::false_type {};
template <typename T>
struct IsObject<Object<T>> : std::true_type {};

// The fields of a derived record: the base's first, then its own.
template <typename Base, typename... Fields>
constexpr auto extend(Fields... own)
{
    return std::tuple_cat(Base::soapFields, std::make_tuple(own...));
}

template <typename T>
concept SoapRecord = requires {
    { T::soapType } -> std::convertible_to<const char *>;
    T::soapFields;
};

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<Optional<T>> : std::true_type {};

template <typename T>
struct IsNillable : std::false_type {};
template <typename T>
struct IsNillable<Nillable<T>> : std::true_type {};

template <typename T>
struct IsArray : std::false_type {};
template <typename T>
struct IsArray<Array<T>> : std::true_type {};

template <typename T>
struct IsList : std::false_type {};
template <typename T>
struct IsList<QList<T>> : std::true_type {};

// XML Schema scalars: the type name and the lexical form.
template <typename T>
struct Xsd;

template <>
struct Xsd<QString> {
    static constexpr const char *type = "string";
    static QString write(const QString &v) { return v; }
    static QString read(const QString &text) { return text; }
};
template <>
struct Xsd<bool> {
    static constexpr const char *type = "boolean";
    static QString write(bool v);
    static bool read(const QString &text);
};
template <>
struct Xsd<int> {
    static constexpr const char *type = "int";
    static QString write(int v);
    static int read(const QString &text);
};
template <>
struct Xsd<qint64> {
    static constexpr const char *type = "long";
    static QString write(qint64 v);
    static qint64 read(const QString &text);
};
template <>
struct Xsd<double> {
    static constexpr const char *type = "double";
    static QString write(double v);
    static double read(const QString &text);
};
// dateTime: UTC values end in "Z", others carry their offset; a value read without a zone is local.
template <>
struct Xsd<QDateTime> {
    static constexpr const char *type = "dateTime";
    static QString write(const QDateTime &v);
    static QDateTime read(const QString &text);
};
// date: the calendar date; a zone suffix on reading is ignored.
template <>
struct Xsd<QDate> {
    static constexpr const char *type = "date";
    static QString write(const QDate &v);
    static QDate read(const QString &text);
};
template <>
struct Xsd<QByteArray> {
    static constexpr const char *type = "base64Binary";
    static QString write(const QByteArray &v);
    static QByteArray read(const QString &text);
};

template <>
struct Xsd<quint8> {
    static constexpr const char *type = "unsignedByte";
    static QString write(quint8 v);
    static quint8 read(const QString &text);
};
template <>
struct Xsd<Decimal> {
    static constexpr const char *type = "decimal";
    static QString write(const Decimal &v) { return v.text(); }
    static Decimal read(const QString &text);
};

// Raises SoapError naming the enumeration and the text.
[[noreturn]] void throwUnknownEnumText(const char *type, const QString &text);
[[noreturn]] void throwEnumValueOutOfRange(const char *type, int value);

template <SoapEnum T>
struct Xsd<T> {
    static constexpr auto decl = soapEnum(T{});
    static constexpr const char *type = decl.type;
    static QString write(T v)
    {
        const auto i = std::size_t(v);
        if (i >= decl.texts.size())
            throwEnumValueOutOfRange(decl.type, int(v));
        return QString::fromLatin1(decl.texts[i]);
    }
    static T read(const QString &text)
    {
        const QString t = text.trimmed();
        for (std::size_t i = 0; i < decl.texts.size(); ++i)
            if (t == QLatin1String(decl.texts[i]))
                return T(i);
        throwUnknownEnumText(decl.type, text);
    }
};

// The element name of an array's items and the array's own type name.
template <typename T>
QString arrayTypeName();

template <typename T>
QString itemName()
{
    if constexpr (SoapRecord<T>)
        return QString::fromLatin1(T::soapType);
    else if constexpr (IsArray<T>::value)
        return arrayTypeName<typename T::value_type>();
    else
        return QString::fromLatin1(Xsd<T>::type);
}

template <typename T>
QString arrayTypeName()
{
    QString item = itemName<T>();
    if (!item.isEmpty())
        item[0] = item[0].toUpper();
    return QStringLiteral("ArrayOf") + item;
}

// ---------------------------------------------------------------------------------------------
// Writing

// One element of the request body.
struct Element {
    QName name;
    QName xsiType; // written under the encoded style
    QString text;
    bool nil = false;
    QList<std::pair<QName, QString>> attributes;
    // An encoded array: the items' type and count.
    QName arrayItemType;
    qsizetype arraySize = -1;
    std::vector<Element> children;
    QString raw; // written as it stands after the children
};

class Encoder {
public:
    explicit Encoder(const Binding &binding) : m_binding(binding) {}

    // Appends name := value to parent: nothing for an unset Optional, xsi:nil for a nil one.
    template <typename T>
    void add(Element &parent, const QString &name, const T &value) const
    {
        if constexpr (IsOptional<T>::value) {
            if (!value.specified())
                return;
            if (value.isNil()) {
                Element e;
                e.name = childName(name);
                e.nil = true;
                parent.children.push_back(std::move(e));
                return;
            }
            add(parent, name, value.value());
        } else if constexpr (IsObject<T>::value) {
            if (!value.specified())
                return;
            if (value.isNil()) {
                Element e;
                e.name = childName(name);
                e.nil = true;
                parent.children.push_back(std::move(e));
                return;
            }
            add(parent, name, *value.ptr());
        } else if constexpr (IsNillable<T>::value) {
            if (value.isNil()) {
                Element e;
                e.name = childName(name);
                e.nil = true;
                parent.children.push_back(std::move(e));
                return;
            }
            add(parent, name, value.value());
        } else if constexpr (IsArray<T>::value) {
            using Item = typename T::value_type;
            Element array;
            array.name = childName(name);
            if (encoded())
                array.xsiType = {m_binding.ns, arrayTypeName<Item>()};
            const QString item = itemName<Item>();
            for (const Item &i : value)
                add(array, item, i);
            parent.children.push_back(std::move(array));
        } else if constexpr (IsList<T>::value) {
            using Item = typename T::value_type;
            if (encoded()) {
                Element array;
                array.name = childName(name);
                array.xsiType = {encodingNs(), QStringLiteral("Array")};
                array.arrayItemType = typeOf<Item>();
                array.arraySize = value.size();
                for (const Item &item : value)
                    add(array, QStringLiteral("item"), item);
                parent.children.push_back(std::move(array));
            } else {
                for (const Item &item : value)
                    add(parent, name, item);
            }
        } else {
            Element e;
            e.name = childName(name);
            if (encoded())
                e.xsiType = typeOf<T>();
            if constexpr (SoapRecord<T>) {
                std::apply([&](const auto &...f) { (addField(e, f.name, value.*(f.member)), ...); }, T::soapFields);
            } else {
                e.text = Xsd<T>::write(value);
            }
            parent.children.push_back(std::move(e));
        }
    }

    template <typename T>
    void addField(Element &e, const char *name, const T &value) const
    {
        if constexpr (std::is_same_v<T, RawXml>)
            e.raw += value.xml;
        else
            add(e, QString::fromLatin1(name), value);
    }

    template <typename T>
    QName typeOf() const
    {
        if constexpr (IsOptional<T>::value)
            return typeOf<std::remove_cvref_t<decltype(std::declval<T>().value())>>();
        else if constexpr (IsObject<T>::value)
            return typeOf<std::remove_cvref_t<decltype(*std::declval<T>().ptr())>>();
        else if constexpr (IsNillable<T>::value)
            return typeOf<std::remove_cvref_t<decltype(std::declval<T>().value())>>();
        else if constexpr (IsArray<T>::value)
            return {m_binding.ns, arrayTypeName<typename T::value_type>()};
        else if constexpr (SoapRecord<T>)
            return {m_binding.ns, QString::fromLatin1(T::soapType)};
        else if constexpr (SoapEnum<T>)
            return {m_binding.ns, QString::fromLatin1(Xsd<T>::type)};
        else if constexpr (IsList<T>::value)
            return {encodingNs(), QStringLiteral("Array")};
        else
            return {QString::fromLatin1(xsdNs), QString::fromLatin1(Xsd<T>::type)};
    }

private:
    bool encoded() const { return m_binding.style == Style::RpcEncoded; }
    QString encodingNs() const;
    QName childName(const QString &name) const
    {
        return {m_binding.qualified && !encoded() ? m_binding.ns : QString(), name};
    }

    const Binding &m_binding;
};

// One operation call: the body element named after the operation and its parameters in order.
class Request {
public:
    Request(Binding binding, QString operation);

    template <typename T>
    Request &add(const QString &name, const T &value)
    {
        Encoder(m_binding).add(m_body, name, value);
        return *this;
    }

    const Binding &binding() const { return m_binding; }
    const QString &operation() const { return m_operation; }
    const Element &body() const { return m_body; }
    // The SOAPAction of the call (1.1 header, 1.2 content-type parameter); empty by default.
    QString soapAction;

    // The whole envelope in the binding's character set.
    QByteArray envelope() const;

private:
    Binding m_binding;
    QString m_operation;
    Element m_body;
};

// ---------------------------------------------------------------------------------------------
// Reading

struct Node {
    QName name;
    QString prefix; // as written
    QName xsiType; // resolved against the namespaces in scope
    bool nil = false;
    QString id;   // encoded multi-reference target
    QString href; // encoded reference, without the '#'
    QString text; // character data directly inside
    std::vector<Node> children;
    // Where the content (between the start and the end tag) stands in the document's text.
    qsizetype contentBegin = 0;
    qsizetype contentEnd = 0;

    // "prefix:name", or the name without a prefix.
    QString qualifiedName() const { return prefix.isEmpty() ? name.name : prefix + QLatin1Char(':') + name.name; }

    // The first child of that local name, whatever its namespace.
    const Node *child(QStringView localName) const;
    // The one child of that local name, or null; raises SoapError when there are several.
    const Node *onlyChild(QStringView localName) const;
    QList<const Node *> childrenNamed(QStringView localName) const;
};

// The deepest nesting of elements an answer may have (the envelope counts as the first level).
// A service's records nest a handful of levels; anything far deeper is refused before it is kept.
inline constexpr int maxAnswerDepth = 200;

// A parsed answer; nodes stay valid as long as the document lives.
class Document {
public:
    // Raises SoapError when the text is not well-formed XML or nests deeper than maxAnswerDepth.
    static std::shared_ptr<const Document> parse(const QByteArray &xml);
    // The same for text already decoded (an encoding declaration inside is not looked at).
    static std::shared_ptr<const Document> parseText(const QString &xml);

    // The element's content as it stands in the document.
    QString innerXml(const Node &node) const { return m_source.mid(node.contentBegin, node.contentEnd - node.contentBegin); }

    const Node &root() const { return m_root; }
    // The element a reference points to (itself when it is none; raises on a dangling reference).
    const Node &resolve(const Node &node) const;

    // The Body's first element (null for an empty Body). Raises SoapError without Envelope/Body.
    const Node *bodyElement() const;

private:
    QString m_source;
    Node m_root;
    QHash<QString, const Node *> m_ids;
};

class Decoder {
public:
    Decoder(const Binding &binding, const Document &document) : m_binding(binding), m_document(document) {}

    // Reads parent's child `name` into out: a missing element leaves an Optional unset and gives
    // T{} otherwise; nil gives a nil Optional or T{}.
    template <typename T>
    void field(const Node &parent, const QString &name, T &out) const
    {
        if constexpr (IsList<T>::value) {
            using Item = typename T::value_type;
            out.clear();
            if (encoded()) {
                if (const Node *array = parent.child(name))
                    out = value<T>(m_document.resolve(*array));
            } else {
                for (const Node *n : parent.childrenNamed(name))
                    out.append(value<Item>(m_document.resolve(*n)));
            }
        } else {
            // A single value is one element: a second one of the same name is not guessed away.
            const Node *n = parent.onlyChild(name);
            if constexpr (IsOptional<T>::value) {
                out.clear();
                if (!n)
                    return;
                const Node &target = m_document.resolve(*n);
                if (target.nil)
                    out.setNil();
                else
                    out = value<std::remove_cvref_t<decltype(out.value())>>(target);
            } else if constexpr (IsObject<T>::value) {
                out.clear();
                if (!n)
                    return;
                const Node &target = m_document.resolve(*n);
                if (target.nil)
                    out.setNil();
                else
                    out = value<std::remove_cvref_t<decltype(*out.ptr())>>(target);
            } else if constexpr (IsNillable<T>::value) {
                out = T();
                if (!n)
                    return;
                const Node &target = m_document.resolve(*n);
                if (target.nil)
                    out.setNil();
                else
                    out = value<std::remove_cvref_t<decltype(out.value())>>(target);
            } else {
                out = n ? value<T>(m_document.resolve(*n)) : T{};
            }
        }
    }

    template <typename T>
    T value(const Node &n) const
    {
        if (n.nil)
            return T{};
        if constexpr (SoapRecord<T>) {
            T record{};
            std::apply([&](const auto &...f) { (readField(n, f.name, record.*(f.member)), ...); }, T::soapFields);
            return record;
        } else if constexpr (IsArray<T>::value) {
            using Item = typename T::value_type;
            T list;
            const QString item = itemName<Item>();
            for (const Node &c : n.children) {
                if (c.name.name != item)
                    throwUnexpectedItem(n, c, item);
                list.append(value<Item>(m_document.resolve(c)));
            }
            return list;
        } else if constexpr (IsList<T>::value) {
            T list;
            for (const Node &item : n.children)
                list.append(value<typename T::value_type>(m_document.resolve(item)));
            return list;
        } else {
            return Xsd<T>::read(n.text);
        }
    }

private:
    [[noreturn]] static void throwUnexpectedItem(const Node &array, const Node &item, const QString &expected);

    template <typename T>
    void readField(const Node &n, const char *name, T &out) const
    {
        if constexpr (std::is_same_v<T, RawXml>)
            out.xml = m_document.innerXml(n);
        else
            field(n, QString::fromLatin1(name), out);
    }

    bool encoded() const { return m_binding.style == Style::RpcEncoded; }
    const Binding &m_binding;
    const Document &m_document;
};

// The answer to one call: the Body's element.
class Response {
public:
    Response(Binding binding, std::shared_ptr<const Document> document);

    const Node &element() const { return *m_element; }
    const Document &document() const { return *m_document; }

    // The answer's child `name` ("return"): missing or nil give T{}.
    template <typename T>
    T result(const QString &name = QStringLiteral("return")) const
    {
        T out{};
        Decoder(m_binding, *m_document).field(*m_element, name, out);
        return out;
    }

private:
    Binding m_binding;
    std::shared_ptr<const Document> m_document;
    const Node *m_element;
};

// The text of an XML message: in the charset given (an HTTP header's), else the one its
// declaration names, else UTF-8.
QString decodeXmlText(const QByteArray &xml, const QByteArray &charset = {});
// Whether the binding writes ISO-8859-1.
bool isLatin1(const QByteArray &charset);

// The answer's text as a response: raises the binding's fault class or SoapFault for a fault,
// SoapError when it is no SOAP message.
Response readResponse(const Binding &binding, const QByteArray &xml);
// The same for the answer to `operation`: also raises SoapError when the Body's element is not
// "<operation>Response" in the service namespace, and under the document style when the Body holds
// anything besides that element.
Response readResponse(const Binding &binding, const QString &operation, const QByteArray &xml);

// The fault's detail of the given type in namespace ns, found by element name or by xsi:type;
// null when the fault has no such detail.
const Node *faultDetailOfType(const Fault &fault, const QString &ns, const QString &typeName);

} // namespace soap
