/*
 * Narrows a report's query by what the operator ticks in selector windows, then opens its dataset.
 * The public builders differ only in the settings they pass to one shared routine, which shows the
 * selectors asked for, turns each accepted one into a condition, joins these with the caller's own
 * condition and sets the final SQL. Conditions refer to the selectors' temporary tables rather
 * than to pasted values, so selectors, period dates and dataset must all use the same connection.
 * The period dates are written just before the dataset opens.
 */
#include "shell/selectors/report_builders.h"

#include "analyses/base/analysis_form.h"
#include "platform/errors.h"
#include "shell/login_state.h"
#include "shell/selectors/selector_window.h"
#include "ui/editable_dataset.h"

#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

namespace shell::reports {

using namespace Qt::StringLiterals;
using namespace shell::selectors;

// Pairs each date with its data_list column and leaves the writing to the analyses' shared
// routine. The connection alone decides where the row goes; dm plays no part.
void scrie_data_list(db::TdmKUV &dm, const ReportDates &d, db::Conn conn)
{
    Q_UNUSED(dm);
    analyses::writeDataListRow(conn, {{u"data_incep"_s, d.vdata_incep},
                                      {u"data_sf"_s, d.vdata_sf},
                                      {u"data_incep_f"_s, d.vdata_incep_f},
                                      {u"data_sf_f"_s, d.vdata_sf_f},
                                      {u"data_incep_bal"_s, d.vdata_incep_bal},
                                      {u"data_sf_bal"_s, d.vdata_sf_bal}});
}

// The name must match exactly, case included. The answer decides both which groups the selector
// lists and how the query filters on them, so the two stay in step.
bool reportUsesRealGroups(const QString &report)
{
    static const QStringList real{u"CLFNeincGrup"_s, u"CLBalCContGrup"_s, u"CLBalDContGrup"_s, u"CLBalDGrup"_s};
    return real.contains(report);
}

namespace {

// The selectors are made on first use and kept.
template <typename Selector>
Selector &selector()
{
    // Each selector type gets its own pointer. QPointer turns null if the window is destroyed, so
    // the next call makes a new one instead of using a dangling pointer.
    static QPointer<Selector> window;
    if (!window)
        window = new Selector;
    return *window;
}

// One bit per selector, so that sets combine with | and are cut down with &. A new switch needs
// the next free power of two.
enum Switch : unsigned {
    Partners = 1,
    PartnerGroups = 2,
    Articles = 4,
    ArticleGroups = 8,
    Agents = 16,
    Places = 32,
};

struct Builder {
    unsigned switches = 0;      // the selectors this builder offers
    bool cancelEnds = false;    // a selector closed without OK ends the build with false
    bool notInvoiced = false;   // the cost-place builder's rule on invoiced lines
};

bool run(const Builder &b, const ReportQuery &q)
{
    // Both checks throw before the dataset is closed, so a rejected call leaves it as it was.
    if (!q.vds)
        throw platform::KuvError(u"Lipseste setul de date al raportului."_s);
    QString alias = q.vview.trimmed();
    if (!alias.isEmpty()) {
        // The alias is pasted into the SQL, so only a plain identifier passes. "v" becomes "v.",
        // and an empty alias leaves the columns unqualified.
        static const QRegularExpression identifier(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
        if (!identifier.match(alias).hasMatch())
            throw platform::KuvError(u"Alias invalid: "_s + alias);
        alias += u'.';
    }
    const QString vwhere = q.vwhere.trimmed();
    ui::EditableDataset &vds = *q.vds;
    vds.close();
    const db::Conn conn = vds.spec().conn;

    unsigned asked = 0;
    if (q.chp) asked |= Partners;
    if (q.chgrp) asked |= PartnerGroups;
    if (q.cha) asked |= Articles;
    if (q.chgra) asked |= ArticleGroups;
    if (q.chcom) asked |= Agents;
    if (q.chloc) asked |= Places;
    // Switches the builder does not offer are dropped silently: chp and cha give 1 + 4 = 5, and
    // CreateSql's mask 3 leaves 1, partners only.
    asked &= b.switches;

    // With no selector to show, vwhere goes in unchanged, so here it must bring its own "where";
    // the rule on invoiced lines is not applied either.
    if (asked == 0) {
        vds.setSelectSql(q.vsql + u' ' + vwhere + u' ' + q.vorder);
        scrie_data_list(db::dmKUV(), q.dates, conn);
        vds.open();
        return true;
    }

    QStringList conditions;
    if (!vwhere.isEmpty()) {
        // the caller's own condition keeps its meaning beside ours
        const bool hasWord = vwhere.startsWith(u"where"_s, Qt::CaseInsensitive)
                             && (vwhere.size() == 5 || vwhere.at(5).isSpace() || vwhere.at(5) == u'(');
        // "where a=1 or b=2" becomes "(a=1 or b=2)", the brackets keeping the "or" apart from the
        // conditions added later. A name such as where_x is not taken for the keyword, and a lone
        // "where" adds nothing.
        const QString condition = (hasWord ? vwhere.mid(5) : vwhere).trimmed();
        if (!condition.isEmpty())
            conditions << u'(' + condition + u')';
    }
    if (b.notInvoiced && q.report != u"CLAvExpNefacturate"_s)
        conditions << u"coalesce(tip_doc_factura,null) is null"_s;

    // Shows a prepared selector; false when it was closed without OK (its table dropped).
    auto ask = [&](SelectorWindow &w) {
        if (w.exec() == QDialog::Accepted)
            return true;
        w.dropTable();
        return false;
    };

    const bool realGroups = reportUsesRealGroups(q.report);
    bool groupsTicked = false;
    // Groups come before partners because the partner list below reads the groups' temporary
    // table, which is dropped when that selector is closed without OK; groupsTicked records that
    // it can be read.
    if (asked & PartnerGroups) {
        auto &w = selector<TfrmGrupe_partener_select>();
        // Both queries return the same column names, so one window serves either kind of group.
        w.prepare(conn, realGroups
                            ? u"select gr_partener, gr_partener_den as grupa_partener, false as da_nu_listare "
                              "from gr_partener order by gr_partener_den"_s
                            : u"select distinct partener_nou as gr_partener, partener_nou as grupa_partener, "
                              "false as da_nu_listare from partener_conversie order by 1"_s);
        if (ask(w)) {
            w.vGrPartener = w.tickedList(u"gr_partener"_s);
            w.vGrupaPartener = w.tickedList(u"grupa_partener"_s);
            conditions << (realGroups
                               ? alias + u"partener in (select partener from partener where gr_partener in "
                                         "(select gr_partener from temp_grupe_partener_listare where da_nu_listare))"_s
                               : alias + u"partener in (select partener_vechi from partener_conversie where partener_nou in "
                                         "(select gr_partener from temp_grupe_partener_listare where da_nu_listare))"_s);
            groupsTicked = true;
        } else if (b.cancelEnds) {
            // The dataset stays closed and the dates unwritten. Builders without cancelEnds carry
            // on without this condition.
            return false;
        }
    }
    if (asked & Partners) {
        auto &w = selector<TfrmPartener_select>();
        QString select = u"select partener, false as da_nu_listare, gr_partener, cod_cci, localit from partener "
                         "where not discontinued"_s;
        if (!q.partenerfiltru.trimmed().isEmpty())
            select += u" and ("_s + q.partenerfiltru + u')';
        // only the partners of the ticked groups, and those without a group
        if (groupsTicked)
            select += realGroups
                          ? u" and (gr_partener is null or gr_partener in "
                            "(select gr_partener from temp_grupe_partener_listare where da_nu_listare))"_s
                          : u" and (partener in (select c.partener_vechi from partener_conversie c "
                            "join temp_grupe_partener_listare g on g.gr_partener = c.partener_nou and g.da_nu_listare) "
                            "or not exists (select 1 from partener_conversie c where c.partener_vechi = partener.partener))"_s;
        w.prepare(conn, select + u" order by partener"_s);
        if (ask(w)) {
            w.vPartener = w.tickedList(u"partener"_s);
            // Only the partner conditions carry the alias; articol, comisionar and loc must be
            // unambiguous in the caller's query.
            conditions << alias + u"partener in (select partener from temp_partener_listare where da_nu_listare)"_s;
        } else if (b.cancelEnds) {
            return false;
        }
    }
    if (asked & ArticleGroups) {
        auto &w = selector<TfrmGrupe_articol_select>();
        w.prepare(conn, u"select grupa_articol, grupa_articol_sup, false as da_nu_listare from grupa_articol "
                        "order by grupa_articol"_s);
        if (ask(w))
            conditions << u"articol in (select articol from articol where articol.grupa_articol in "
                          "(select grupa_articol from temp_grupe_articol_listare where da_nu_listare)) "_s;
    }
    // Ticked article groups do not shorten this list; both conditions simply apply together.
    if (asked & Articles) {
        auto &w = selector<TfrmArticol_Select>();
        QString select = u"select articol, false as da_nu_listare, grupa_articol, cod_art from articol"_s;
        if (!q.articolfiltru.trimmed().isEmpty())
            select += u" where "_s + q.articolfiltru;
        w.prepare(conn, select + u" order by articol"_s);
        if (ask(w))
            conditions << u"articol in (select articol from temp_articol_listare where da_nu_listare)"_s;
    }
    if (asked & Agents) {
        auto &w = selector<TfrmComisionar_Select>();
        w.prepare(conn, u"select emitent as comisionar, false as da_nu_listare from emitent where este_comisionar "
                        "order by emitent"_s);
        if (ask(w))
            conditions << u"comisionar in (select comisionar from temp_comisionar_listare where da_nu_listare) "_s;
    }
    if (asked & Places) {
        auto &w = selector<TfrmLoc_select>();
        w.prepare(conn, u"select loc, false as da_nu_listare from loc where not discontinued order by loc"_s);
        if (ask(w))
            conditions << u" loc in (select loc from  temp_loc_listare where da_nu_listare) "_s;
    }

    // The first condition gets "where", later ones "and". With no conditions the clause stays
    // empty and the query runs unfiltered.
    QString clause;
    for (const QString &c : std::as_const(conditions))
        clause += (clause.isEmpty() ? u"where "_s : u" and "_s) + c;
    vds.setSelectSql(q.vsql + u' ' + clause + u' ' + q.vorder);
    // Written before opening, so a query that reads data_list sees this report's period.
    scrie_data_list(db::dmKUV(), q.dates, conn);
    vds.open();
    gl().glRpt_filtrat = u"(F)"_s;
    return true;
}

} // namespace

bool CreateSql(db::TdmKUV &, const ReportQuery &q)
{
    return run({.switches = Partners | PartnerGroups, .cancelEnds = true}, q);
}

bool CreateSqlArticol(db::TdmKUV &, const ReportQuery &q)
{
    return run({.switches = Articles | ArticleGroups}, q);
}

bool CreateSqlPartenerArticol(db::TdmKUV &, const ReportQuery &q)
{
    return run({.switches = Partners | PartnerGroups | Articles | ArticleGroups}, q);
}

bool CreateSqlComisionar(db::TdmKUV &, const ReportQuery &q)
{
    return run({.switches = Partners | PartnerGroups | Agents}, q);
}

// The only builder that sets notInvoiced; its mask is 1 + 2 + 4 + 8 + 32 = 47, everything but
// agents.
bool CreateSql1(db::TdmKUV &, const ReportQuery &q)
{
    return run({.switches = Partners | PartnerGroups | Articles | ArticleGroups | Places, .notInvoiced = true}, q);
}

} // namespace shell::reports
