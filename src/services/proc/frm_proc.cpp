/*
 * Exports a grid source to an .xlsx file and appends rows to the action log, both through the
 * single TfrmProc that frmProc makes. dsouToExcel borrows the caller's source for one export, with
 * xlsxFileName settling the name; InsertActiuneBD sends one insert and keeps nothing in the
 * object.
 */
#include "services/proc/frm_proc.h"

#include "db/dm_kuv.h"
#include "shell/login_state.h"
#include "ui/data_grid.h"
#include "ui/grid_export.h"
#include "ui/grid_source.h"

namespace services {

QString xlsxFileName(const QString &fileName)
{
    // the suffix is looked for in the last part of the path only
    const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // In "out.v2/c" the dot is at 3 and the slash at 6, so nothing is cut. With neither present
    // both are -1 and the name stays whole.
    const QString stem = dot > slash ? fileName.left(dot) : fileName;
    return stem + QStringLiteral(".xlsx");
}

TfrmProc::TfrmProc()
{
    m_codPostal.setObjectName(QStringLiteral("dsouMemDataCodPostal"));
}

TfrmProc &frmProc()
{
    // A local static is constructed once, on the first call, even when several threads arrive
    // together.
    static TfrmProc instance;
    return instance;
}

void TfrmProc::dsouToExcel(ui::GridSource &dsou, const QString &fileName)
{
    // A grid of the call's own, never shown: every field as a column under its name, every row,
    // then gone with the call.
    ui::DataGrid grid;
    grid.setObjectName(QStringLiteral("cxGrid1"));
    QList<ui::ColumnSpec> columns;
    for (int c = 0; c < dsou.columnCount(); ++c)
        columns << ui::ColumnSpec(dsou.columnName(c), dsou.columnName(c));
    grid.setColumns(columns);
    grid.setSource(&dsou);
    try {
        ui::exportXlsx(grid, xlsxFileName(fileName), true);
    } catch (...) {
        // The source belongs to the caller and outlives the local grid, so it is detached on the
        // error path as well before the exception goes on.
        grid.setSource(nullptr);
        throw;
    }
    grid.setSource(nullptr);
}

void TfrmProc::InsertActiuneBD(const QString &actiune, const QString &emitent, const QString &eu_punct_lucru,
                               const QString &obs, const QDate &data_doc, const QString &tip_doc, const QString &nr_doc)
{
    // Empty text becomes a null that still carries the string type. Only obs, tip_doc and nr_doc
    // pass through here; actiune, emitent and eu_punct_lucru are sent as given, even when empty.
    auto textOrNull = [](const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); };
    db::dmKUV().exec(db::Conn::pgConn,
                     QStringLiteral("insert into actiuni_baza_date (actiune, emitent, eu_punct_lucru, obs, emitent_ip, data_doc, tip_doc, nr_doc) "
                                    "values (:actiune, :emitent, :eu_punct_lucru, :obs, :emitent_ip, :data_doc, :tip_doc, :nr_doc)"),
                     {{QStringLiteral("actiune"), actiune},
                      {QStringLiteral("emitent"), emitent},
                      {QStringLiteral("eu_punct_lucru"), eu_punct_lucru},
                      {QStringLiteral("obs"), textOrNull(obs)},
                      {QStringLiteral("emitent_ip"), shell::gl().glPgClientIP},
                      {QStringLiteral("data_doc"), data_doc.isValid() ? QVariant(data_doc) : QVariant(QMetaType(QMetaType::QDate))},
                      {QStringLiteral("tip_doc"), textOrNull(tip_doc)},
                      {QStringLiteral("nr_doc"), textOrNull(nr_doc)}});
}

} // namespace services
