#pragma once

// A JSON reader that keeps the members of an object in the order the text gives them, for answers
// whose members are known by their place rather than by their name.

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace http {

struct JsonNode {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    QString text; // a string's value, a number as written, "true"/"false"
    std::vector<JsonNode> items;                      // an array's elements, in order
    std::vector<std::pair<QString, JsonNode>> members; // an object's members, in order

    bool isObject() const { return kind == Kind::Object; }
    bool isArray() const { return kind == Kind::Array; }
    // The first member of that name, or nullptr (also when this is not an object).
    const JsonNode *member(const QString &name) const;
    // The member at that place (0 the first), or nullptr.
    const std::pair<QString, JsonNode> *memberAt(std::size_t index) const;
    // A string, number or Boolean as text; null, arrays and objects give the empty text.
    QString scalarText() const;
};

// The value the whole UTF-8 text holds; nullopt when the text is not JSON (blanks around it allowed).
std::optional<JsonNode> parseOrderedJson(const QByteArray &text);

} // namespace http
