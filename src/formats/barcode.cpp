/*
 * Turns a text into an EAN-13, EAN-8 or Code 128 barcode as a row of modules, true for a bar and
 * false for a space. encode picks the symbology and does the EAN checks, then ean copies fixed bit
 * patterns per digit, while code128 first builds a list of symbol numbers and then expands their
 * widths. Text that does not fit the symbology ends in an exception from refuse, so no partial
 * barcode is returned. The tables are indexed without bounds checks and rely on that earlier
 * checking.
 */
#include "formats/barcode.h"

#include "platform/errors.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace formats {

namespace {

// Left-hand odd-parity patterns of EAN; the right-hand ones are their complement and the even
// (G) ones the complement reversed.
constexpr std::array<const char *, 10> eanL = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                               "0110001", "0101111", "0111011", "0110111", "0001011"};
// Parity of the six left digits of EAN-13, chosen by its first digit (0: L, 1: G).
constexpr std::array<const char *, 10> eanParity = {"000000", "001011", "001101", "001110", "010011",
                                                    "011001", "011100", "010101", "010110", "011010"};

// Bar and space widths of the Code 128 symbols 0 .. 106 (106: the stop, with its final bar).
constexpr std::array<const char *, 107> code128Widths = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// These numbers index code128Widths like data symbols do. In code set C the value 99 would be the
// digit pair 99, so codeC is emitted only while in set B, and codeB only while in set C.
constexpr int codeC = 99, codeB = 100, startB = 104, startC = 105, stop = 106;

// Accepts ASCII digits only, because callers subtract '0' and use the result as a table index. An
// empty string is refused.
bool allDigits(const QString &s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return !s.isEmpty();
}

void append(std::vector<bool> &out, const char *bits)
{
    for (const char *p = bits; *p; ++p)
        out.push_back(*p == '1');
}

// Right-hand pattern of digit d, by inverting eanL: 0 gives 0001101, hence 1110010. Reversed by
// ean, it also yields the G pattern. d must be 0 to 9.
QString eanR(int d)
{
    QString r = QString::fromLatin1(eanL[size_t(d)]);
    for (QChar &c : r)
        c = c == u'0' ? u'1' : u'0';
    return r;
}

// Never returns, so callers can go on after it as if the text were valid.
[[noreturn]] void refuse(const QString &text, Symbology s)
{
    throw platform::KuvError(u"Codul de bare \"%1\" nu poate fi scris in %2"_s.arg(text, symbologyName(s)));
}

// Digits from `at` on in a row.
int digitRun(const QString &s, int at)
{
    int n = 0;
    while (at + n < s.size() && s[at + n] >= u'0' && s[at + n] <= u'9')
        ++n;
    return n;
}

} // namespace

// Ignores case and surrounding spaces; an empty name means Auto. On an unknown name it returns
// false and leaves *out untouched.
bool symbologyFromName(const QString &name, Symbology *out)
{
    const QString n = name.trimmed().toLower();
    if (n.isEmpty() || n == u"auto")
        *out = Symbology::Auto;
    else if (n == u"ean13")
        *out = Symbology::Ean13;
    else if (n == u"ean8")
        *out = Symbology::Ean8;
    else if (n == u"code128")
        *out = Symbology::Code128;
    else
        return false;
    return true;
}

QString symbologyName(Symbology s)
{
    switch (s) {
    case Symbology::Ean13:
        return u"EAN-13"_s;
    case Symbology::Ean8:
        return u"EAN-8"_s;
    case Symbology::Code128:
        return u"Code 128"_s;
    // Auto has no name of its own and gets the generic text below.
    case Symbology::Auto:
        break;
    }
    return u"cod de bare"_s;
}

// Expects the digits without their check digit. For 7351353 the sum is 9+5+9+1+15+3+21 = 63, so
// the check digit is 7. The outer % 10 turns the 10 of a sum ending in 0 into 0.
int BarcodeEncoder::eanCheckDigit(const QString &digits)
{
    // Weights 3, 1, 3, ... from the rightmost data digit.
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i) {
        const int d = digits[digits.size() - 1 - i].unicode() - '0';
        sum += d * (i % 2 == 0 ? 3 : 1);
    }
    return (10 - sum % 10) % 10;
}

bool BarcodeEncoder::eanValid(const QString &digits)
{
    if ((digits.size() != 13 && digits.size() != 8) || !allDigits(digits))
        return false;
    return eanCheckDigit(digits.left(digits.size() - 1)) == digits.back().unicode() - '0';
}

Barcode BarcodeEncoder::encode(const QString &text, Symbology symbology)
{
    switch (symbology) {
    case Symbology::Auto:
        // A text of 8 or 13 digits with a wrong check digit is not an error here: it is written as
        // Code 128.
        return eanValid(text) ? ean(text) : code128(text);
    case Symbology::Ean13:
        // eanValid accepts both lengths, so the length this symbology needs is tested separately.
        if (text.size() != 13 || !eanValid(text))
            refuse(text, symbology);
        return ean(text);
    case Symbology::Ean8:
        if (text.size() != 8 || !eanValid(text))
            refuse(text, symbology);
        return ean(text);
    case Symbology::Code128:
        return code128(text);
    }
    return code128(text);
}

// Needs 8 or 13 digits already passed by eanValid. The result has 95 modules for 13 digits (3 + 42
// + 5 + 42 + 3) and 67 for 8 (3 + 28 + 5 + 28 + 3).
Barcode BarcodeEncoder::ean(const QString &digits)
{
    Barcode b;
    b.text = digits;
    auto d = [&](int i) { return digits[i].unicode() - '0'; };
    std::vector<bool> &m = b.modules;
    append(m, "101");
    if (digits.size() == 13) {
        b.symbology = Symbology::Ean13;
        b.quietLeft = 11;
        b.quietRight = 7;
        // The first digit gets no bars of its own; it shows only in the L and G choice of the next
        // six. A leading 5 gives 011001, so the digits at 2, 3 and 6 use G.
        const char *parity = eanParity[size_t(d(0))];
        for (int i = 1; i <= 6; ++i) {
            if (parity[i - 1] == '0') {
                append(m, eanL[size_t(d(i))]);
            } else {
                QString g = eanR(d(i));
                std::reverse(g.begin(), g.end());
                append(m, g.toLatin1().constData());
            }
        }
        append(m, "01010");
        for (int i = 7; i <= 12; ++i)
            append(m, eanR(d(i)).toLatin1().constData());
    } else {
        b.symbology = Symbology::Ean8;
        b.quietLeft = 7;
        b.quietRight = 7;
        for (int i = 0; i < 4; ++i)
            append(m, eanL[size_t(d(i))]);
        append(m, "01010");
        for (int i = 4; i < 8; ++i)
            append(m, eanR(d(i)).toLatin1().constData());
    }
    append(m, "101");
    return b;
}

Barcode BarcodeEncoder::code128(const QString &text)
{
    if (text.isEmpty())
        refuse(text, Symbology::Code128);
    // Code set B is written as the character minus 32, so this range keeps those symbols within 0
    // to 94.
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            refuse(text, Symbology::Code128);

    // Code set C carries two digits in one symbol: it starts the code when four or more digits
    // lead (or the whole code is an even run of digits), and is entered for a run of six or more
    // inside, four or more at the end; an odd run leaves its first digit in code set B.
    std::vector<int> symbols;
    int at = 0;
    const int lead = digitRun(text, 0);
    bool inC = lead >= 4 || (lead == text.size() && lead % 2 == 0);
    symbols.push_back(inC ? startC : startB);
    while (at < text.size()) {
        if (inC) {
            // A pair is taken only when two digits remain. Otherwise the code switches to set B
            // and falls through to write the current character in the same pass; 12345 becomes 12,
            // 34, codeB, 5.
            if (digitRun(text, at) >= 2) {
                symbols.push_back((text[at].unicode() - '0') * 10 + (text[at + 1].unicode() - '0'));
                at += 2;
                continue;
            }
            symbols.push_back(codeB);
            inC = false;
        }
        const int run = digitRun(text, at);
        const bool atEnd = at + run == text.size();
        // The switch must pay for itself: six digits inside cost codeC, three pairs and codeB,
        // five symbols instead of six, while four at the end need no way back and cost three
        // instead of four.
        if (run >= 6 || (atEnd && run >= 4)) {
            // Writing the odd digit first leaves an even run of at least four, so set C can
            // consume it whole.
            if (run % 2 == 1) {
                symbols.push_back(text[at].unicode() - 32);
                ++at;
            }
            symbols.push_back(codeC);
            inC = true;
            continue;
        }
        symbols.push_back(text[at].unicode() - 32);
        ++at;
    }
    // The start symbol counts once, and each later one is multiplied by its position. For 1234:
    // 105 + 12*1 + 34*2 = 185, and 185 % 103 = 82. The stop is added afterwards, as it is not part
    // of the sum.
    int sum = symbols.front();
    for (size_t i = 1; i < symbols.size(); ++i)
        sum += symbols[i] * int(i);
    symbols.push_back(sum % 103);
    symbols.push_back(stop);

    Barcode b;
    b.symbology = Symbology::Code128;
    b.text = text;
    for (int s : symbols) {
        // Every symbol starts with a bar, and its width digits then alternate bar and space:
        // 212222 begins with two bar modules, one space and two bars.
        bool bar = true;
        for (const char *w = code128Widths[size_t(s)]; *w; ++w) {
            for (int k = 0; k < *w - '0'; ++k)
                b.modules.push_back(bar);
            bar = !bar;
        }
    }
    return b;
}

} // namespace formats
