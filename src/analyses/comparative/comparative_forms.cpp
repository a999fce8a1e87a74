/*
 * Describes four comparative sales analyses as data and registers a form for each. Small builders
 * put the column lists together from name tables, since the partner and article forms have over
 * forty columns each and share the same measures. A spec carries its query, formats and sums to
 * ComparativeForm, which adds just the visible group footers to the common AnalysisForm. The specs
 * are built during static initialisation, so registration has to run after it, from normal program
 * code.
 */
#include "analyses/comparative/comparative_forms.h"

#include "analyses/comparative/comparative_queries.h"
#include "ui/data_grid.h"
#include "ui/form_registry.h"

#include <QLabel>

namespace analyses::comparative {

namespace {

using db::Conn;
using ui::SummaryKind;

// Field names of the product view, which spells its months differently from the suffixes below:
// jan_01 here, ian there. They name result columns, so they must match the view.
const char *const monthsEn[] = {"jan_01", "feb_02", "mar_03", "apr_04", "may_05", "jun_06",
                                "jul_07", "aug_08", "sep_09", "oct_10", "nov_11", "dec_12"};
const char *const weekdays[] = {"luni", "marti", "miercuri", "joi", "vineri", "sambata", "duminica"};
// The month suffixes of the partner and article views, then the year's.
const char *const suffixes[] = {"ian", "feb", "mar", "apr", "mai", "jun", "jul", "aug", "sep", "oct", "noi", "dec", "total"};

const QString wholeSum = QStringLiteral(",#;-,#");
const QString sum2 = QStringLiteral(",0.00;-,0.00");

// Columns shown as they come; the year is a number written without a thousands separator.
QList<ColumnDecl> plain(std::initializer_list<const char *> fields)
{
    // The comparison is on the exact name: in plain({"produs", "an"}) the second column gets the
    // format "0", so 2024 is not shown as 2,024, and the first keeps an empty format.
    QList<ColumnDecl> out;
    for (const char *f : fields)
        out.append({.field = QLatin1String(f), .format = qstrcmp(f, "an") == 0 ? QStringLiteral("0") : QString()});
    return out;
}

// Amount columns summed in the group footers only.
template <std::size_t N>
QList<ColumnDecl> groupSummed(const char *const (&fields)[N])
{
    // N is deduced, so a table such as monthsEn or a braced list such as {"total"} needs no count.
    // No footer is set, so these columns carry no sum for the whole grid.
    QList<ColumnDecl> out;
    for (const char *f : fields)
        out.append({.field = QLatin1String(f), .groupFooter = {SummaryKind::Sum, wholeSum}});
    return out;
}

// The 39 measures of a form of the partner or article view, with their display and sums.
QList<ColumnDecl> measures(const QString &valueFormat, const QString &quantityFormat, const QString &footerFormat)
{
    // The prefix picks the cell format: cant_ian takes quantityFormat, val_vinz_ian and
    // val_stoc_ian take valueFormat. footerFormat reaches the grid footer alone; group footers use
    // sum2 whatever the caller passes.
    QList<ColumnDecl> out;
    for (const QString &field : measureFields())
        out.append({.field = field,
                    .format = field.startsWith(QLatin1String("cant_")) ? quantityFormat : valueFormat,
                    .footer = {SummaryKind::Sum, footerFormat},
                    .groupFooter = {SummaryKind::Sum, sum2}});
    return out;
}

// The column lists are computed when this array is initialised, so wholeSum and sum2 must stay
// above it; below it, they would be read before being constructed.
const AnalysisSpec declarations[] = {
    {
        .className = "TfrmAnaliza_comparativa_vanzari",
        .caption = "Analiza Comparativa Vanzari (pe luni)",
        .conn = Conn::pgConn,
        .sql = Comparativ_Produs_Query,
        .period = PeriodDefault::MonthsBack24,
        .search = SearchKind::Cursor,
        .layoutKey = "analiza comparativa vanzari",
        .quickFilterFields = {"produs", "cod", "grupa"},
        .translate = true,
        .closeQueryOnHide = true,
        .styleSheet = plainGridStyle,
        .columns = plain({"produs", "an"}) + groupSummed({"total"}) + groupSummed(monthsEn) + plain({"cod", "grupa"}),
        .countLabel = true,
    },
    {
        .className = "TfrmAnaliza_comparativa_vanzari_partener",
        .caption = "Analiza Comparativa Vanzari (pe luni si parteneri)",
        .conn = Conn::pgConn,
        .sql = Comparativ_Partener_Query,
        .period = PeriodDefault::MonthsBack24,
        .search = SearchKind::Cursor,
        .layoutKey = "analiza comparativa partener",
        .styleSheet = plainGridStyle,
        .periodCaption = " Perioada ",
        .columns = plain({"partener", "gr_partener", "comisionar"})
                   + measures(QStringLiteral("#,###,##0.00"), QString(), sum2) + plain({"data_ins", "an"}),
        .countLabel = false,
    },
    {
        .className = "TfrmAnaliza_comparativa_vanzari_articol",
        .caption = "Analiza Comparativa Vanzari (pe luni +val.stoc)",
        .conn = Conn::pgConn,
        .sql = Comparativ_Articol_Query,
        .period = PeriodDefault::MonthsBack24,
        .search = SearchKind::Cursor,
        .layoutKey = "analiza comparativa articol",
        .styleSheet = plainGridStyle,
        .periodCaption = " Perioada ",
        .columns = plain({"articol"})
                   + measures(QStringLiteral("#0.##"), QStringLiteral("#0.##"), QStringLiteral(",0.##;-,0.##"))
                   + plain({"an"}),
        .countLabel = false,
    },
    {
        .className = "TfrmAnaliza_comparativa_vanzari_ZileSaptamana",
        .caption = "Analiza Comparativa Vanzari (pe zilele saptamanii)",
        .conn = Conn::pgConn,
        .sql = Comparativ_Zile_Query,
        .period = PeriodDefault::MonthsBack24,
        .search = SearchKind::Cursor,
        .layoutKey = "analiza comparata vanz_zile",
        .quickFilterFields = {"produs", "cod", "grupa"},
        .translate = true,
        .closeQueryOnHide = true,
        .styleSheet = plainGridStyle,
        .columns = plain({"produs", "an", "luna", "saptamana"}) + groupSummed(weekdays) + groupSummed({"total"})
                   + plain({"cod", "grupa"}),
        .countLabel = true,
    },
};

} // namespace

// The suffix is the outer loop, so the three measures of a month stay together: 13 suffixes times
// 3 give 39 names, with val_vinz_feb at index 1 * 3 + 1 = 4 and the totals at 36 to 38.
QStringList measureFields()
{
    QStringList out;
    for (const char *s : suffixes)
        for (const char *measure : {"cant_", "val_vinz_", "val_stoc_"})
            out << QLatin1String(measure) + QLatin1String(s);
    return out;
}

// The span points into the static array, so it stays valid while the program runs and copies
// nothing.
std::span<const AnalysisSpec> comparativeAnalyses()
{
    return declarations;
}

ComparativeForm::ComparativeForm(const AnalysisSpec &spec, QWidget *parent) : AnalysisForm(spec, parent)
{
    grid()->setGroupFootersVisible(true);
}

// The lambda captures a copy of the spec, so a form created later does not depend on the loop's
// reference.
void registerComparativeForms()
{
    for (const AnalysisSpec &spec : comparativeAnalyses())
        ui::FormRegistry::instance().add(spec.className, [spec] { return new ComparativeForm(spec); });
}

} // namespace analyses::comparative
