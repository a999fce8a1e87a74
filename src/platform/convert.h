#pragma once

#include <QString>
#include <optional>

namespace platform {

// Text to integer as the platform converts it: the whole text must be a number in the base, else
// the conversion error "'<text>' is not a valid integer value" is raised.
int strToInt(const QString &text, int base = 10);

// A number as the operator typed it: `decimal` is its exact text with "." as the decimal point and
// no thousands separators ("-1234.50"), for numeric columns; `value` is the nearest double.
struct TypedNumber {
    QString decimal;
    double value = 0;
};

// The marks that stand for the decimal point in what the operator types: "." always, and the
// decimal separator of the operator's system and of what the grids show.
QString decimalMarks();

// Reads a typed number strictly: an optional sign, digits and at most one decimal mark (any of
// `marks`; decimalMarks() when empty). Thousands separators, exponents, spaces inside, letters or
// an empty text: no number.
std::optional<TypedNumber> readTypedNumber(const QString &text, const QString &marks = {});

} // namespace platform
