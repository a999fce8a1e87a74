#pragma once

#include <QString>
#include <vector>

namespace formats {

enum class Symbology { Auto, Ean13, Ean8, Code128 };

// A symbology by its layout name ("auto", "ean13", "ean8", "code128"); Auto for an unknown one is
// never returned: the name must be one of these.
bool symbologyFromName(const QString &name, Symbology *out);
QString symbologyName(Symbology s); // "EAN-13", "EAN-8", "Code 128"

// One encoded code: the dark and light modules from the first bar to the last, and the light
// modules each side that a scanner needs before and after it.
struct Barcode {
    Symbology symbology = Symbology::Code128;
    QString text;
    std::vector<bool> modules; // true: a bar module
    int quietLeft = 10;
    int quietRight = 10;
    int totalModules() const { return quietLeft + int(modules.size()) + quietRight; }
};

// Turns a barcode text into modules. Auto: EAN-13 for 13 digits and EAN-8 for 8 digits whose
// last one is their check digit, Code 128 for anything else (code set C for runs of digits, B for
// the rest, with its checksum). A forced symbology that cannot carry the text, an empty text or a
// character Code 128 cannot print in code set B raises an error naming the code and the symbology.
class BarcodeEncoder {
public:
    static Barcode encode(const QString &text, Symbology symbology = Symbology::Auto);
    // Whether the digits end in their EAN check digit (8 or 13 digits only).
    static bool eanValid(const QString &digits);
    static int eanCheckDigit(const QString &digitsWithoutCheck);

private:
    static Barcode ean(const QString &digits);
    static Barcode code128(const QString &text);
};

} // namespace formats
