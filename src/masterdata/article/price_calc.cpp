/*
 * Recomputes an article's prices on exact decimals and writes them back to the record being
 * edited. exitField picks one rule for the box just left, while CalculPret works from the entry
 * prices; both read through get, which gives nothing for a null so that the dependent price is
 * skipped. Each rule reads its roundings first, because a bad one raises and no price may have
 * been assigned by then. Precision is given up only in Decimal::rounded.
 */
#include "masterdata/article/price_calc.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "ui/editable_dataset.h"

#include <QLocale>
#include <QRegularExpression>

namespace masterdata {

using namespace Qt::StringLiterals;

namespace {

// n must not be negative, as the cast would make a huge exponent of it; callers pass a positive
// difference or a negated negative.
mpz_class pow10(int n)
{
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(n));
    return p;
}

const QString fPfaLei = u"pret_fara_adaos_lei"_s;
const QString fPfaMon = u"pret_fara_adaos_mon"_s;
const QString fPvl = u"pret_vanz_lei"_s;
const QString fPvm = u"pret_vanz_mon"_s;
const QString fPil = u"pret_intrare_lei"_s;
const QString fPim = u"pret_intrare_mon"_s;
const QString fAdaos = u"proc_adaos"_s;
const QString fCurs = u"curs_de_schimb"_s;
const QString fRotLei = u"rotunjire_lei"_s;
const QString fRotMon = u"rotunjire_mon"_s;
const QString fDataPret = u"data_pret"_s;

} // namespace

// The digits on both sides of the point become one integer, and the scale counts those after it,
// less the exponent: "1e-05" is 1 with scale 5. A scale below zero is multiplied out, so "1.5e3"
// goes from 15 with scale -2 to 1500 with scale 0.
std::optional<Decimal> Decimal::parse(const QString &text)
{
    static const QRegularExpression re(u"^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d{1,4}))?\\s*$"_s);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    const QString digits = m.captured(2) + m.captured(3);
    Decimal d;
    // Base 10 is given explicitly because "0.5" yields the digits "05", which GMP would read as
    // octal if left to detect the base.
    d.m_mantissa = mpz_class(digits.isEmpty() ? std::string("0") : digits.toStdString(), 10);
    if (m.captured(1) == u"-"_s)
        d.m_mantissa = -d.m_mantissa;
    d.m_scale = int(m.captured(3).size());
    if (!m.captured(4).isEmpty()) {
        const int exp = m.captured(4).toInt();
        d.m_scale -= exp;
        if (d.m_scale < 0) {
            d.m_mantissa *= pow10(-d.m_scale);
            d.m_scale = 0;
        }
    }
    return d;
}

std::optional<Decimal> Decimal::from(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest text that reads back as the same double gives 2.675 instead of its binary
        // expansion; it may carry an exponent, which parse accepts.
        return parse(QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
    default:
        return parse(value.toString());
    }
}

// Only the operand with the smaller scale is scaled up, so no digit is lost: for 1.5 + 0.25 the
// mantissa 15 becomes 150 and the sum is 175 with scale 2.
void Decimal::align(Decimal &a, Decimal &b) const
{
    if (a.m_scale < b.m_scale) {
        a.m_mantissa *= pow10(b.m_scale - a.m_scale);
        a.m_scale = b.m_scale;
    } else if (b.m_scale < a.m_scale) {
        b.m_mantissa *= pow10(a.m_scale - b.m_scale);
        b.m_scale = a.m_scale;
    }
}

Decimal Decimal::operator+(const Decimal &o) const
{
    Decimal a = *this, b = o;
    align(a, b);
    a.m_mantissa += b.m_mantissa;
    return a;
}

Decimal Decimal::operator-(const Decimal &o) const
{
    Decimal a = *this, b = o;
    align(a, b);
    a.m_mantissa -= b.m_mantissa;
    return a;
}

Decimal Decimal::operator*(const Decimal &o) const
{
    Decimal r;
    r.m_mantissa = m_mantissa * o.m_mantissa;
    r.m_scale = m_scale + o.m_scale;
    return r;
}

Decimal Decimal::percent() const
{
    Decimal r = *this;
    r.m_scale += 2;
    return r;
}

Decimal Decimal::rounded(int d) const
{
    // x·10^d = mantissa / 10^(scale - d)
    const int shift = m_scale - d;
    if (shift <= 0)
        return *this; // already exact at d decimals
    const mpz_class divisor = pow10(shift);
    mpz_class q, r;
    // With a floored quotient one test serves both signs. 2.675 at 2 decimals gives q 267 and r 5,
    // a tie with an odd q, so 268; 2.665 stays at 266; -2.675 gives q -268 and r 5, already even,
    // so -2.68.
    mpz_fdiv_qr(q.get_mpz_t(), r.get_mpz_t(), m_mantissa.get_mpz_t(), divisor.get_mpz_t());
    // floor division: 0 <= r < divisor
    const int half = cmp(mpz_class(r * 2), divisor);
    if (half > 0 || (half == 0 && mpz_odd_p(q.get_mpz_t())))
        q += 1;
    Decimal out;
    if (d >= 0) {
        out.m_mantissa = q;
        out.m_scale = d;
    } else {
        out.m_mantissa = q * pow10(-d);
        out.m_scale = 0;
    }
    return out;
}

QString Decimal::toString(int minDecimals) const
{
    mpz_class m = m_mantissa;
    int scale = m_scale;
    if (scale < minDecimals) {
        m *= pow10(minDecimals - scale);
        scale = minDecimals;
    }
    const bool negative = m < 0;
    if (negative)
        m = -m;
    std::string digits = m.get_str(10);
    if (scale > 0) {
        // Zeros are added until one digit stands before the point: 5 with scale 2 becomes "005"
        // and then "0.05".
        if (int(digits.size()) <= scale)
            digits.insert(0, std::string(size_t(scale) - digits.size() + 1, '0'));
        digits.insert(digits.size() - size_t(scale), 1, '.');
    }
    return (negative ? u"-"_s : QString()) + QString::fromStdString(digits);
}

std::optional<QString> roundDecimal(const QString &x, int d)
{
    if (d < minRounding || d > maxRounding)
        return std::nullopt;
    const std::optional<Decimal> v = Decimal::parse(x);
    if (!v)
        return std::nullopt;
    return v->rounded(d).toString(std::max(d, 0));
}

QString priceFieldCaption(const QString &field)
{
    if (field == fRotLei)
        return u"Rotunjire_lei"_s;
    if (field == fRotMon)
        return u"Rotunjire_valuta"_s;
    return field;
}

bool PriceCalc::hasExitRule(const QString &field)
{
    // These are the fields exitField has a branch for; a new rule needs its field in both places.
    static const QStringList fields{fAdaos, u"gr_articol_pret"_s, fRotLei, fPfaMon, fPvl, fPvm, fCurs};
    return fields.contains(field);
}

std::optional<Decimal> PriceCalc::get(const QString &field) const
{
    const QVariant v = m_ds.field(field);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    std::optional<Decimal> d = Decimal::from(v);
    if (!d)
        throw platform::KuvError(u"'%1' nu este un numar (%2)"_s.arg(v.toString(), field));
    return d;
}

void PriceCalc::set(const QString &field, const Decimal &value, int decimals)
{
    m_ds.setField(field, value.toString(std::max(decimals, 0)));
}

int PriceCalc::rounding(const QString &field, int whenNull) const
{
    const QVariant v = m_ds.field(field);
    if (!v.isValid() || v.isNull())
        return whenNull;
    bool ok = false;
    // Parsed as a whole number, so "2.5" is refused like a value out of range; the range is
    // checked before narrowing to int.
    const qlonglong d = v.toString().trimmed().toLongLong(&ok);
    if (!ok || d < minRounding || d > maxRounding)
        throw platform::KuvError(u"%1 trebuie sa fie intre %2 si %3."_s.arg(priceFieldCaption(field)).arg(minRounding).arg(maxRounding));
    return int(d);
}

Decimal PriceCalc::exitRate() const
{
    const std::optional<Decimal> k = get(fCurs);
    return k && !k->isZero() ? *k : Decimal(1);
}

void PriceCalc::exitField(const QString &field)
{
    if (!m_ds.isEditing())
        return; // a browsed card only shows its prices
    if (field == fAdaos || field == u"gr_articol_pret"_s)
        adaosExit();
    else if (field == fRotLei)
        rotunjireLeiExit();
    else if (field == fPfaMon)
        pretFaraAdaosValutaExit();
    else if (field == fPvl)
        pretVanzLeiExit();
    else if (field == fPvm)
        pretVanzValutaExit();
    else if (field == fCurs)
        cursExit();
}

// no markup + M percent of it
static Decimal withMarkup(const Decimal &price, const Decimal &m)
{
    return price + (price * m).percent();
}

// sale price less M percent of it
static Decimal withoutMarkup(const Decimal &price, const Decimal &m)
{
    return price - (price * m).percent();
}

void PriceCalc::adaosExit()
{
    const int dL = rounding(fRotLei, 2);
    const int dV = rounding(fRotMon, 2);
    const std::optional<Decimal> m = get(fAdaos);
    if (!m)
        return;
    if (const auto pfa = get(fPfaLei))
        set(fPvl, withMarkup(*pfa, *m).rounded(dL), dL);
    if (const auto pfa = get(fPfaMon))
        set(fPvm, withMarkup(*pfa, *m).rounded(dV), dV);
    // Read again after the assignment above, so the new currency price counts, and it overrides
    // the lei price set from the lei base. With bases 100 lei and 30 in currency, markup 20 and
    // rate 5, lei is first 120.00, currency becomes 36.00 and lei ends at 180.00.
    if (const auto pvm = get(fPvm))
        set(fPvl, (*pvm * exitRate()).rounded(dL), dL);
}

void PriceCalc::rotunjireLeiExit()
{
    const int dL = rounding(fRotLei, 2);
    const auto m = get(fAdaos);
    const auto pfa = get(fPfaLei);
    if (m && pfa)
        set(fPvl, withMarkup(*pfa, *m).rounded(dL), dL);
}

void PriceCalc::pretFaraAdaosValutaExit()
{
    // A null rounding counts as 0 here, not 2: 10.40 with markup 10 is 11.44 and is stored as
    // "11".
    const int d0 = rounding(fRotMon, 0);
    const auto m = get(fAdaos);
    const auto pfa = get(fPfaMon);
    if (m && pfa)
        set(fPvm, withMarkup(*pfa, *m).rounded(d0), d0);
}

// The percentage is taken of the sale price, not of the base: 120.00 with markup 20 gives a base
// of 96.00.
void PriceCalc::pretVanzLeiExit()
{
    const int dL = rounding(fRotLei, 2);
    const auto m = get(fAdaos);
    const auto pvl = get(fPvl);
    if (m && pvl)
        set(fPfaLei, withoutMarkup(*pvl, *m).rounded(dL), dL);
}

void PriceCalc::pretVanzValutaExit()
{
    const int dL = rounding(fRotLei, 2);
    const int dV = rounding(fRotMon, 2);
    const auto m = get(fAdaos);
    const auto pvm = get(fPvm);
    if (!m || !pvm)
        return;
    // The rate is read before the first assignment, so a rate that is not a number raises with
    // both prices unchanged.
    const Decimal k = exitRate();
    set(fPfaMon, withoutMarkup(*pvm, *m).rounded(dV), dV);
    set(fPvl, (*pvm * k).rounded(dL), dL);
}

void PriceCalc::cursExit()
{
    const int dL = rounding(fRotLei, 2);
    const auto m = get(fAdaos);
    const auto pvm = get(fPvm);
    if (m && pvm)
        set(fPvl, (*pvm * exitRate()).rounded(dL), dL);
}

void PriceCalc::CalculPret()
{
    // the roundings are checked before anything changes: no prices are half applied
    const int dL = rounding(fRotLei, 2);
    const int dV = rounding(fRotMon, 2);
    if (!m_ds.isEditing())
        m_ds.edit();
    if (m_ds.field(fRotLei).isNull())
        m_ds.setField(fRotLei, 2);
    if (m_ds.field(fRotMon).isNull())
        m_ds.setField(fRotMon, 2);
    const auto m = get(fAdaos);
    const auto curs = get(fCurs); // the rate as it stands: 0 gives 0
    // A null currency entry price decides the case; a 0 counts as bought in currency.
    if (!get(fPim)) {
        // bought in lei
        if (curs)
            if (const auto pvm = get(fPvm))
                set(fPvl, (*pvm * *curs).rounded(dL), dL);
        // The later assignment wins: a lei entry price of 80 with markup 25 gives 100.00, whatever
        // the currency price gave.
        if (const auto pil = get(fPil); pil && m)
            set(fPvl, (*pil * (Decimal(1) + m->percent())).rounded(dL), dL);
    } else {
        const Decimal pim = *get(fPim);
        if (m)
            set(fPvm, (pim * (Decimal(1) + m->percent())).rounded(dV), dV);
        if (curs)
            set(fPil, (pim * *curs).rounded(dL), dL);
    }
    // The date is stamped even when no price could be computed, and the record stays in edit.
    m_ds.setField(fDataPret, platform::today());
}

} // namespace masterdata
