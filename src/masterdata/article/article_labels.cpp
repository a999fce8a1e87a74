/*
 * Prints an article label by using the template chooser window as a source of data: its dataset is
 * filtered by kind, has to give exactly one row, and that row names the service report. The
 * article reaches the report as an SQL condition.
 */
#include "masterdata/article/article_labels.h"

#include "masterdata/article/frm_articol_list.h"
#include "platform/errors.h"
#include "platform/wait_cursor.h"
#include "services/report/frm_procedures.h"
#include "ui/form_registry.h"

namespace masterdata {

using namespace Qt::StringLiterals;

QString singleTemplateMessage(const QString &tipizat)
{
    return u"In tabela raport_tipizate trebuie sa aveti un singur raport activ cu numele %1"_s.arg(tipizat);
}

QString quotedLiteral(const QString &text)
{
    QString t = text;
    // The name D'Or becomes 'D''Or'; left single, the inner quote would end the literal early.
    t.replace(u'\'', u"''"_s);
    return u'\'' + t + u'\'';
}

void printServiceLabel(const QString &tipizat, const QString &articol)
{
    auto *chooser = ui::FormRegistry::instance().get<TfrmAlegeTipizat>(u"TfrmAlegeTipizat"_s);
    if (!chooser)
        throw platform::KuvError(u"Fereastra TfrmAlegeTipizat nu exista"_s);
    ui::EditableDataset &ds = chooser->dataset();
    ds.setParam(u"pTipizat"_s, tipizat);
    ds.setParam(u"pMoneda"_s, false);
    // The chooser may still be open with the rows of an earlier kind, so new parameters need a
    // refresh.
    if (ds.isOpen())
        ds.refresh();
    else
        ds.open();
    // No template and several templates are refused alike.
    if (ds.rowCount() != 1)
        throw platform::KuvError(singleTemplateMessage(tipizat));
    const QString report = ds.value(0, ds.indexOf(u"r_java_service"_s)).toString().trimmed();
    if (report.isEmpty())
        throw platform::KuvError(
            u"Raportul %1 din tabela raport_tipizate nu are completat r_java_service"_s.arg(
                ds.value(0, ds.indexOf(u"raport"_s)).toString()));
    platform::WaitCursor hourglass;
    const QString where = u" where articol = "_s + quotedLiteral(articol) + u' ';
    report::frmProcedures().printRaportDoiParam(report, where, report, report, u"Open"_s, 1);
}

} // namespace masterdata
