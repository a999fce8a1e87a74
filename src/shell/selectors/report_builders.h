#pragma once

#include "db/connections.h"
#include "db/dm_kuv.h"

#include <QDate>
#include <QString>

namespace ui {
class EditableDataset;
}

namespace shell::reports {

// The six period dates of data_list.
struct ReportDates {
    QDate vdata_incep;
    QDate vdata_sf;
    QDate vdata_incep_f;
    QDate vdata_sf_f;
    QDate vdata_incep_bal;
    QDate vdata_sf_bal;
};

// Writes the six dates into the caller's data_list row, on `conn` (bound, never pasted).
void scrie_data_list(db::TdmKUV &dm, const ReportDates &dates, db::Conn conn = db::Conn::conKUV);

// A report query to narrow with the selectors and open.
//
// `partenerfiltru`, `articolfiltru`, `vsql`, `vwhere` and `vorder` are SQL fragments written by the
// code that prepares the report, never text typed by the operator; `vview` (the listing's alias) must
// be an identifier. The scratch tables of the selectors are temporary tables of `vds`'s connection,
// which reads them.
struct ReportQuery {
    QString report;          // the name of the report being prepared
    QString partenerfiltru;  // a condition on partener for the partner selector
    QString articolfiltru;   // a condition on articol for the article selector
    bool chp = false;        // partners
    bool chgrp = false;      // partner groups
    bool cha = false;        // articles
    bool chgra = false;      // article groups
    bool chcom = false;      // commission agents (CreateSqlComisionar)
    bool chloc = false;      // cost places (CreateSql1)
    QString vview;
    QString vsql;
    QString vwhere;
    QString vorder;
    ui::EditableDataset *vds = nullptr;
    ReportDates dates;
};

// The reports whose partner groups are the real groups of gr_partener; every other report groups
// partners by partener_conversie.
bool reportUsesRealGroups(const QString &report);

// Each builder asks for the selectors of its switches, narrows the query by the ticks, writes the
// dates and opens `vds`; true when `vds` was opened.
// CreateSql: partners and partner groups; a selector closed without OK ends the build (false).
bool CreateSql(db::TdmKUV &dm, const ReportQuery &q);
// CreateSqlArticol: articles and article groups.
bool CreateSqlArticol(db::TdmKUV &dm, const ReportQuery &q);
// CreateSqlPartenerArticol: partners, partner groups, articles and article groups.
bool CreateSqlPartenerArticol(db::TdmKUV &dm, const ReportQuery &q);
// CreateSqlComisionar: partners, partner groups and commission agents.
bool CreateSqlComisionar(db::TdmKUV &dm, const ReportQuery &q);
// CreateSql1: partners, partner groups, articles, article groups and cost places; with a selector,
// only lines not yet invoiced unless the report is "CLAvExpNefacturate".
bool CreateSql1(db::TdmKUV &dm, const ReportQuery &q);

} // namespace shell::reports
