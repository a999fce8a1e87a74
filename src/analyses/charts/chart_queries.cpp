/*
 * Builds the SQL behind the charts from a fixed table of analyses and the operator's request.
 * chartQuery checks the request against the chosen analysis, then fills one of three templates:
 * the time series when the analysis has no source, else the top N groups with or without a
 * remainder point. Column names and conditions are put into the text, while N and the filter text
 * travel as bound parameters. An analysis is known by its position in the table, so the names
 * list, StringCase and ChartRequest::analysis all depend on one order.
 */
#include "analyses/charts/chart_queries.h"

#include "platform/errors.h"

namespace analyses::charts {

using namespace Qt::StringLiterals;

namespace {

// The collections of the period with their partner's group and holding flag and their
// document's kind.
const QString collectionsSource = uR"( (select f.partener, f.val_mon, p.gr_partener, p.da_nu_holding, td.tip_doc_fel
           from view_analiza_doc_fin f
           left join partener p on p.partener = f.partener
           left join doc d on d.data_doc = f.data_doc and d.tip_doc = f.tip_doc and d.nr_doc = f.nr_doc
           left join tip_doc td on td.tip_doc = d.tip_doc
          where f.incasare and f.tip_doc <> 'Reg_INC') as incas_in_perioada )"_s;

// The ranked groups: every group (null and empty as one) with its sum, numbered from the
// largest sum down (ties by the group's text); the first N are points of their own, the others
// make one "ALTELE" point, present only when there are others.
const QString topWithRest = uR"(with g as (
    select coalesce(%1, '') as grp, sum(%2) as val
      from %3
     where %4 and %5
     group by 1),
r as (
    select grp, val, row_number() over (order by val desc nulls last, grp) as rn
      from g)
select cast(x.grp as varchar(30)) as %1, cast(x.val as numeric(18,0)) as %2
  from (select grp, val, rn from r where rn <= :pN
        union all
        select 'ALTELE', coalesce(sum(val), 0), :pN + 1 from r where rn > :pN having count(*) > 0) x
 order by x.rn)"_s;

// The first N groups by their sum (ties by the group's text); null and empty groups apart.
const QString topOnly = uR"(select %1, cast(sum(%2) as numeric(18,0)) as %2
  from %3
 where %4 and %5
 group by %1
 order by sum(%2) desc nulls last, %1
 limit :pN)"_s;

// Sales by month or by day of the period.
const QString timeSeries = uR"(select %1, cast(sum(%2) as numeric(18,0)) as %2
  from (select articol, grupa_articol, cast(to_char(data_doc, '%3') as varchar(10)) as %1, %2
          from view_doc_poz
         where %4 and %5 and urm_incasare and data_listare is not null%6) as v%1
 group by %1
 order by %1)"_s;

} // namespace

// The table is built once and shared by reference. An entry's source stands after "from" in the
// templates, so it is either a view's name or a bracketed select with an alias. The entry that
// names no source is thereby the time series.
const std::array<ChartAnalysis, 6> &chartAnalyses()
{
    static const std::array<ChartAnalysis, 6> list{{
        {.name = u"Vanzari Produse"_s,
         .groupings = {u"articol"_s, u"cod_art"_s, u"cod_bare"_s, u"grupa_articol"_s, u"partener"_s, u"comisionar"_s,
                       u"furnizor"_s, u"eu_punct_lucru"_s},
         .values = {u"val_stoc_pret_vinzare_lei"_s, u"val_adaos_lei"_s, u"val_stoc_pret_intrare_lei"_s},
         .source = u"view_adaos_sum_art"_s},
        {.name = u"Cumparari Produse"_s,
         .groupings = {u"articol"_s, u"grupa_articol"_s, u"partener"_s, u"eu_punct_lucru"_s},
         .values = {u"val_poz_lei"_s, u"cant"_s},
         .source = u"view_doc_poz"_s},
        {.name = u"Rest de Incasat"_s,
         .period = false,
         .groupings = {u"partener"_s},
         .values = {u"rest_mon_com_lei"_s},
         .source = u" (select * from view_doc_com_rest_curent where urm_incasare) as incas "_s},
        {.name = u"Rest de Plata"_s,
         .period = false,
         .groupings = {u"partener"_s},
         .values = {u"rest_mon_com_lei"_s},
         .source = u" (select * from view_doc_com_rest_curent where urm_plata) as plata "_s},
        {.name = u"Vanzari in Timp"_s,
         .groupings = {u"luna"_s, u"zi"_s},
         .values = {u"val_poz_lei"_s},
         .filterColumns = {u"articol"_s, u"grupa_articol"_s}},
        {.name = u"Incasari in perioada"_s,
         .groupings = {u"partener"_s, u"gr_partener"_s},
         .values = {u"val_mon"_s},
         .source = collectionsSource},
    }};
    return list;
}

// Keeps the table's order, so an index found in this list is valid for chartAnalyses() as well.
QStringList chartAnalysisNames()
{
    QStringList names;
    for (const ChartAnalysis &a : chartAnalyses())
        names << a.name;
    return names;
}

int StringCase(const QString &text, const QStringList &list)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].compare(text, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Each result is a complete condition, with True for no restriction, so the templates can join two
// of them by "and" without special cases. The coalesce makes a null flag count as False: Without
// keeps such a row and Only drops it.
QString holdingCondition(Holding holding)
{
    switch (holding) {
    case Holding::Only: return u" coalesce(da_nu_holding, False) = True "_s;
    case Holding::Without: return u" coalesce(da_nu_holding, False) = False "_s;
    case Holding::All: break;
    }
    return u" True "_s;
}

// The null test is needed because "not like" on a null gives null, which would drop documents
// without a kind. The pattern has no wildcard, so only the exact text Custodie is left out.
QString custodyCondition(Custody custody)
{
    return custody == Custody::Without ? u" (tip_doc_fel not like 'Custodie' or tip_doc_fel is null) "_s : u" True "_s;
}

ChartQuery chartQuery(const ChartRequest &request)
{
    // Refuses the default -1 and any index past the table before it is used below.
    if (request.analysis < 0 || request.analysis >= int(chartAnalyses().size()))
        throw platform::KuvError(u"Alegeti un raport!"_s);
    const ChartAnalysis &a = chartAnalyses()[size_t(request.analysis)];
    // Column names reach the text only from the analysis' own lists.
    if (!a.groupings.contains(request.grouping))
        throw platform::KuvError(u"Gruparea %1 nu este oferita de raportul %2"_s.arg(request.grouping, a.name));
    if (!a.values.contains(request.value))
        throw platform::KuvError(u"Valoarea %1 nu este oferita de raportul %2"_s.arg(request.value, a.name));
    const QString h = holdingCondition(request.holding);
    const QString c = custodyCondition(request.custody);
    ChartQuery q;
    if (a.timeSeries()) {
        QString filter;
        // The parameter is added only together with its condition, so the statement and its
        // parameters match. The text acts as a LIKE pattern: without a % it must equal the whole
        // value, while abc% finds values that start with abc.
        if (!request.filterText.isEmpty()) {
            if (!a.filterColumns.contains(request.filterColumn))
                throw platform::KuvError(u"Filtrul %1 nu este oferit de raportul %2"_s.arg(request.filterColumn, a.name));
            filter = u" and "_s + request.filterColumn + (request.caseInsensitive ? u" ilike "_s : u" like "_s)
                     + u":pFiltru"_s;
            q.params[u"pFiltru"_s] = request.filterText;
        }
        // For 15 March 2024 the month grouping gives 24/03 and the day grouping 03/15. The parts
        // are padded with zeros, so sorting as text puts month 02 before month 10.
        const QString format = request.grouping == u"luna"_s ? u"yy/mm"_s : u"mm/dd"_s;
        // One arg() call with all the texts replaces the places in a single pass, so a % inside an
        // inserted text is not taken for a place. N and the remainder option play no part here.
        q.sql = timeSeries.arg(request.grouping, request.value, format, h, c, filter);
        return q;
    }
    // Tested after the time series has returned, so an N below 1 does not stop an analysis that
    // has no use for it.
    if (request.topN < 1)
        throw platform::KuvError(QString::fromUtf8(topNInvalidMessage));
    q.params[u"pN"_s] = request.topN;
    // With N = 2 and sums A 50, B 30, C 15, D 5, the first template gives A 50, B 30 and ALTELE
    // 20; the second gives A and B alone. Both templates name the same :pN, so one parameter
    // serves either.
    q.sql = (request.rest ? topWithRest : topOnly).arg(request.grouping, request.value, a.source, h, c);
    return q;
}

} // namespace analyses::charts
