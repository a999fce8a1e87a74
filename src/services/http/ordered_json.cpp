/*
 * Turns UTF-8 JSON text into a tree of JsonNode in a single recursive descent, and answers lookups
 * on that tree. The Reader's methods share one cursor, p: each reads from there and moves it past
 * what it accepts. A false from any grammar rule is passed up to document(), which drops the
 * half-built tree, so rules need not undo their work. Only literal() is tried speculatively, and
 * it leaves p alone when it fails.
 */
#include "services/http/ordered_json.h"

namespace http {

// A linear scan from the front. The reader keeps duplicate names, so {"a":1,"a":2} gives 1 here,
// while memberAt still reaches both. The pointer leads into this node's own vector and holds only
// while that vector is unchanged.
const JsonNode *JsonNode::member(const QString &name) const
{
    for (const auto &[key, value] : members)
        if (key == name)
            return &value;
    return nullptr;
}

const std::pair<QString, JsonNode> *JsonNode::memberAt(std::size_t index) const
{
    // The index is unsigned, so this one comparison covers every bad value.
    return index < members.size() ? &members[index] : nullptr;
}

// A JSON null and an empty string both come out as the empty text; a caller that must tell them
// apart has to look at kind.
QString JsonNode::scalarText() const
{
    return kind == Kind::String || kind == Kind::Number || kind == Kind::Bool ? text : QString();
}

namespace {

// Borrows the bytes, so the array must outlive the Reader. The cursor is never reset, which makes
// each Reader good for one document.
class Reader {
public:
    explicit Reader(const QByteArray &text) : s(text) {}

    std::optional<JsonNode> document()
    {
        JsonNode v;
        if (!value(v, 0))
            return std::nullopt;
        // Trailing blanks are allowed but nothing else: for "{} x" the cursor stops at the x and
        // the text is refused.
        blanks();
        if (p != s.size())
            return std::nullopt;
        return v;
    }

private:
    // Bounds the recursion so that deeply nested input cannot exhaust the stack. The outermost
    // value has depth 0, so values at depth 512 are still read and one at 513 is refused.
    static constexpr int maxDepth = 512;
    const QByteArray &s;
    qsizetype p = 0;

    void blanks()
    {
        while (p < s.size() && (s[p] == ' ' || s[p] == '\t' || s[p] == '\n' || s[p] == '\r'))
            ++p;
    }
    bool literal(const char *word)
    {
        // Near the end mid() returns a shorter piece, which simply compares unequal. What follows
        // the word is left to the caller: in "truex" the x is neither a separator nor the end, and
        // is refused there.
        const qsizetype n = qstrlen(word);
        if (s.mid(p, n) != word)
            return false;
        p += n;
        return true;
    }
    bool hex4(char16_t &out)
    {
        if (p + 4 > s.size())
            return false;
        // Builds one UTF-16 unit, high digit first: "00e9" runs through 0, 0, 14 and 14*16+9 =
        // 233. The cursor moves only after all four digits are valid.
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s[p + i];
            const int digit = c >= '0' && c <= '9' ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return false;
            value = value * 16 + unsigned(digit);
        }
        out = char16_t(value);
        p += 4;
        return true;
    }
    bool string(QString &out)
    {
        if (p >= s.size() || s[p] != '"')
            return false;
        ++p;
        // Plain bytes gather in raw and are decoded as a run, because decoding them one at a time
        // would break multi-byte UTF-8 characters.
        QByteArray raw;
        QString text;
        const auto flush = [&] {
            text += QString::fromUtf8(raw);
            raw.clear();
        };
        while (p < s.size()) {
            const char c = s[p++];
            if (c == '"') {
                flush();
                out = text;
                return true;
            }
            // The cast matters where char is signed: bytes from 0x80 up would be negative and pass
            // for control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                raw += c;
                continue;
            }
            if (p >= s.size())
                return false;
            const char e = s[p++];
            switch (e) {
            case '"': raw += '"'; break;
            case '\\': raw += '\\'; break;
            case '/': raw += '/'; break;
            case 'b': raw += '\b'; break;
            case 'f': raw += '\f'; break;
            case 'n': raw += '\n'; break;
            case 'r': raw += '\r'; break;
            case 't': raw += '\t'; break;
            case 'u': {
                char16_t unit = 0;
                if (!hex4(unit))
                    return false;
                // The pending bytes must be decoded first to keep the order. The unit then goes
                // straight into the UTF-16 text, so an escaped surrogate pair joins up as two
                // neighbouring units.
                flush();
                text += QChar(unit);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }
    bool number(QString &out)
    {
        const qsizetype start = p;
        if (p < s.size() && s[p] == '-')
            ++p;
        const auto digits = [&] {
            const qsizetype from = p;
            while (p < s.size() && s[p] >= '0' && s[p] <= '9')
                ++p;
            return p - from;
        };
        const qsizetype whole = p;
        // Refuses a missing whole part and leading zeros: "007" has three digits starting with 0,
        // while "0" and "0.5" pass.
        if (digits() == 0 || (s[whole] == '0' && p - whole > 1))
            return false;
        if (p < s.size() && s[p] == '.') {
            ++p;
            if (digits() == 0)
                return false;
        }
        if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
            ++p;
            if (p < s.size() && (s[p] == '+' || s[p] == '-'))
                ++p;
            if (digits() == 0)
                return false;
        }
        // Kept as written and never converted, so "1.50" and very long numbers lose nothing.
        out = QString::fromLatin1(s.mid(start, p - start));
        return true;
    }
    bool value(JsonNode &v, int depth)
    {
        if (depth > maxDepth)
            return false;
        blanks();
        if (p >= s.size())
            return false;
        const char c = s[p];
        if (c == '{') {
            ++p;
            v.kind = JsonNode::Kind::Object;
            blanks();
            // The empty object is settled before the loop, since the loop demands a key after
            // every comma and thereby refuses {"a":1,}.
            if (p < s.size() && s[p] == '}') {
                ++p;
                return true;
            }
            for (;;) {
                blanks();
                QString key;
                if (!string(key))
                    return false;
                blanks();
                if (p >= s.size() || s[p] != ':')
                    return false;
                ++p;
                JsonNode member;
                if (!value(member, depth + 1))
                    return false;
                v.members.emplace_back(key, std::move(member));
                blanks();
                if (p < s.size() && s[p] == ',') {
                    ++p;
                    continue;
                }
                if (p < s.size() && s[p] == '}') {
                    ++p;
                    return true;
                }
                return false;
            }
        }
        if (c == '[') {
            ++p;
            v.kind = JsonNode::Kind::Array;
            blanks();
            if (p < s.size() && s[p] == ']') {
                ++p;
                return true;
            }
            // A comma must be followed by another value: in "[1,]" the bracket reaches number(),
            // which finds no digit and fails.
            for (;;) {
                JsonNode item;
                if (!value(item, depth + 1))
                    return false;
                v.items.push_back(std::move(item));
                blanks();
                if (p < s.size() && s[p] == ',') {
                    ++p;
                    continue;
                }
                if (p < s.size() && s[p] == ']') {
                    ++p;
                    return true;
                }
                return false;
            }
        }
        if (c == '"') {
            v.kind = JsonNode::Kind::String;
            return string(v.text);
        }
        if (literal("true")) {
            v.kind = JsonNode::Kind::Bool;
            v.text = QStringLiteral("true");
            return true;
        }
        if (literal("false")) {
            v.kind = JsonNode::Kind::Bool;
            v.text = QStringLiteral("false");
            return true;
        }
        if (literal("null")) {
            v.kind = JsonNode::Kind::Null;
            return true;
        }
        // Whatever matched nothing above is tried as a number, so stray characters are refused
        // there.
        v.kind = JsonNode::Kind::Number;
        return number(v.text);
    }
};

} // namespace

std::optional<JsonNode> parseOrderedJson(const QByteArray &text)
{
    return Reader(text).document();
}

} // namespace http
