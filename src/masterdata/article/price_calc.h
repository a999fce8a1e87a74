#pragma once

// The price rules of the article card, without widgets: leaving a price box recomputes the prices
// that follow from it, and "&Calcul" recomputes the sale prices from the entry prices. All
// arithmetic is done on exact decimals (the values as the server prints them), never on binary
// floating point, so that a half is a half: 2.675 rounded to cents is 2.68.

#include <QString>
#include <QVariant>
#include <gmpxx.h>
#include <optional>

namespace ui {
class EditableDataset;
}

namespace masterdata {

// An exact decimal: mantissa × 10^-scale.
class Decimal {
public:
    Decimal() = default;
    Decimal(long value) : m_mantissa(value) {}
    // The decimal text of a field's value ("12.5", "-0.47", "1e-05"); nothing for a null or
    // anything else. A double is taken by its shortest decimal form.
    static std::optional<Decimal> from(const QVariant &value);
    static std::optional<Decimal> parse(const QString &text);

    Decimal operator+(const Decimal &o) const;
    Decimal operator-(const Decimal &o) const;
    Decimal operator*(const Decimal &o) const;
    Decimal percent() const; // this ÷ 100
    bool isZero() const { return m_mantissa == 0; }

    // x·10^d rounded to the nearest integer, halves to the even neighbour, then ÷10^d.
    Decimal rounded(int d) const;
    // Plain decimal text with at least `minDecimals` decimals ("125.00", "1240").
    QString toString(int minDecimals = 0) const;

private:
    void align(Decimal &a, Decimal &b) const;
    mpz_class m_mantissa = 0;
    int m_scale = 0;
};

// R(x, d) on decimal texts; d outside −20..20 gives nothing.
std::optional<QString> roundDecimal(const QString &x, int d);

inline constexpr int minRounding = -20;
inline constexpr int maxRounding = 20;

// The rules, working on the card's record.
class PriceCalc {
public:
    explicit PriceCalc(ui::EditableDataset &ds) : m_ds(ds) {}

    // The focus left the box of `field`: its rule runs when the record is in edit or insert.
    // Fields without a rule do nothing. Raises (naming the field) when a rounding is out of range,
    // before anything is assigned.
    void exitField(const QString &field);
    // "&Calcul": puts the record into edit, fills missing roundings with 2, recomputes and stamps
    // the price date.
    void CalculPret();

    // Whether leaving this field runs a rule.
    static bool hasExitRule(const QString &field);

private:
    std::optional<Decimal> get(const QString &field) const;
    void set(const QString &field, const Decimal &value, int decimals);
    // The rounding of a field, `whenNull` when it is null; raises when outside −20..20.
    int rounding(const QString &field, int whenNull) const;
    // The exit rate: the rate, or 1 when it is null or 0.
    Decimal exitRate() const;

    void adaosExit();
    void rotunjireLeiExit();
    void pretFaraAdaosValutaExit();
    void pretVanzLeiExit();
    void pretVanzValutaExit();
    void cursExit();

    ui::EditableDataset &m_ds;
};

// The field's caption in messages ("Rotunjire_lei").
QString priceFieldCaption(const QString &field);

} // namespace masterdata
