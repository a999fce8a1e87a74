/*
 * Adds the flight schedule to the common import window: a fixed staging table of six text columns,
 * filled by position, and a button that has a server function work for the current user. The base
 * window's ImportaClick calls stagingColumns first, then the drop, create and copy statements. The
 * table is temporary, so the orders button needs an import made earlier in the same session. The
 * registration of both import windows also lives here.
 */
#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "services/imports/sheet_import.h"
#include "shell/login_state.h"
#include "ui/form_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace services::imports {

namespace {

// The create and copy statements below repeat these names in this order; all three must change
// together, because rows are cut to this count and copied by position.
const QStringList &flightColumns()
{
    static const QStringList columns = {u"zi"_s,   u"avion"_s,   u"nrcursa"_s,
                                        u"ruta"_s, u"plecare"_s, u"sosire"_s};
    return columns;
}

QString &modelAddressStore()
{
    // Set up on first use, so the help folder is not asked for at program start. One address
    // serves all windows.
    static QString address = platform::helpRoot() + u"ModelImportCurseAvioane.csv"_s;
    return address;
}

} // namespace

QString TfrmImportCurseAvioaneExcel::modelAddress() { return modelAddressStore(); }
void TfrmImportCurseAvioaneExcel::setModelAddress(const QString &address) { modelAddressStore() = address; }

TfrmImportCurseAvioaneExcel::TfrmImportCurseAvioaneExcel()
    : SheetImportWindow(u"TfrmImportCurseAvioaneExcel"_s, u"Nu s-a ales niciun fisier..."_s,
                        u"Fisierul a fost importat!"_s)
{
    m_orders = new QPushButton(u"Insereaza Comenzi"_s, this);
    m_orders->setObjectName(u"btnInsereazaComenzi"_s);
    // Place 1 is just after the import button and before the stretch that the base constructor
    // added.
    buttonRow()->insertWidget(1, m_orders);
    m_model = new QLabel(u"<a href=\"model\">Model Fisier</a>"_s, this);
    m_model->setObjectName(u"lblModelFisier"_s);
    m_model->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    buttonRow()->addWidget(m_model);
    connect(m_orders, &QPushButton::clicked, this, [this] { platform::guarded([this] { InsereazaComenziClick(); }); });
    connect(m_model, &QLabel::linkActivated, this, [this] {
        // The address is read at the click, so a change made after the window opened still counts.
        platform::guarded([this] { platform::shell().execute(this, u"open"_s, modelAddress()); });
    });
}

QStringList TfrmImportCurseAvioaneExcel::stagingColumns(ui::SheetTable &sheet)
{
    // the six columns by position, whatever their headers; more are not read
    if (sheet.headers.size() < flightColumns().size())
        throw platform::KuvError(u"Fisierul are %1 coloane; trebuie sa aiba sase: zi, avion, nrcursa, ruta, plecare, sosire."_s
                                     .arg(sheet.headers.size()));
    // The sheet's own headers stay on display. Of eight columns all are shown, but ImportaClick
    // copies only the first six.
    return flightColumns();
}

QString TfrmImportCurseAvioaneExcel::dropSql() const
{
    // The pg_temp prefix keeps the drop to this session's temporary table; a permanent table of
    // the same name is not touched.
    return u"drop table if exists pg_temp.acurse_avion"_s;
}

QString TfrmImportCurseAvioaneExcel::createSql(const QStringList &) const
{
    // Text columns take each cell as it stands, so an odd date or time does not stop the copy.
    return u"create temporary table acurse_avion (zi text, avion text, nrcursa text, ruta text, plecare text, sosire text)"_s;
}

QString TfrmImportCurseAvioaneExcel::copySql(const QStringList &) const
{
    return u"copy pg_temp.acurse_avion (zi, avion, nrcursa, ruta, plecare, sosire) from stdin"_s;
}

void TfrmImportCurseAvioaneExcel::InsereazaComenziClick()
{
    if (!stagingLoaded(u"acurse_avion"_s))
        return;
    try {
        db::dmKUV().query(db::Conn::pgConn, u"SELECT * FROM o_vovevidaze_import_curse_avion(:pemitent)"_s,
                          {{u"pemitent"_s, shell::gl().glUser}});
    } catch (const std::exception &) {
        // The text must be taken inside the handler, where current_exception still refers to the
        // failure. Returning here keeps the success message from following.
        platform::showMessage(u"Nu s-au inserat comenzile"_s + platform::exceptionText(std::current_exception()));
        return;
    }
    platform::showMessage(u"Comenzile au fost inserate!"_s);
}

void registerSheetImports()
{
    ui::registerForm<TfrmImportExcelCodLaProducator>(u"TfrmImportExcelCodLaProducator"_s);
    ui::registerForm<TfrmImportCurseAvioaneExcel>(u"TfrmImportCurseAvioaneExcel"_s);
}

} // namespace services::imports
