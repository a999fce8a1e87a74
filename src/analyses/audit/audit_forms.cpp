/*
 * Declares two journals of changes as plain data and a small launcher window. Each declaration
 * gives the generic analysis form its query, a single date box and the columns to show.
 * registerAuditForms hands the declarations over and registers the launcher, whose button opens
 * the partner journal through the form registry by class name, so the names must agree.
 */
#include "analyses/audit/audit_forms.h"

#include "analyses/audit/audit_queries.h"
#include "analyses/base/analysis_registry.h"
#include "platform/errors.h"
#include "ui/form_availability.h"
#include "ui/form_registry.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace analyses::audit {

namespace {

using db::Conn;

// "De la" is a day: the journal starts at its first moment in the client's zone, today by default.
const DateBoxes deLa = {{.caption = "De la", .param = "pDataIncep", .start = true}};

const QString partenerMoment = QStringLiteral("yyyy.mm.dd hh:nn:ss.zzz");
const QString pretMoment = QStringLiteral("dd.MM.yyyy HH:mm:ss");

// Both queries take the day as :pDataIncep, so data_list is not written. The single box of deLa
// becomes the base form's m_end, with no m_start, and TodayToday puts today into it. The base form
// appends result columns that are not listed here and shows them, which is why id_jurnal__partener
// is declared just to be hidden. The partner query selects j.*, so a column added to
// jurnal__partener would appear after the listed ones. Closing the window empties the grid.
const AnalysisSpec declarations[] = {
    {
        .className = "TfrmJurnalPartener",
        .caption = "Jurnal parteneri",
        .conn = Conn::pgConn,
        .sql = TfrmJurnalPartener_Query,
        .writeDataList = false,
        .period = PeriodDefault::TodayToday,
        .exportButtons = false,
        .printButton = false,
        .closeQueryOnHide = true,
        .dates = deLa,
        .periodCaption = "",
        .columns = {{.field = "id_jurnal__partener", .hidden = true},
                    {.field = "cand", .caption = "cand", .format = partenerMoment},
                    {.field = "cine_inet_client_adr", .caption = "ip"},
                    {.field = "cine_inet_client_port", .caption = "port"},
                    {.field = "sql_op", .caption = "actiune"},
                    {.field = "partener", .caption = "partener"},
                    {.field = "limita_creditare_la_client_old", .caption = "limitaCreditareLaClientOld"},
                    {.field = "limita_creditare_la_client_new", .caption = "limitaCreditareLaClientNew"},
                    {.field = "nr_zile_intirz_admise_old", .caption = "nrZileIntarzAdmiseOld"},
                    {.field = "nr_zile_intirz_admise_new", .caption = "nrZileIntarzAdmiseNew"},
                    {.field = "nr_zile_scadenta_default_old", .caption = "nrZileScadentaDefaultOld"},
                    {.field = "nr_zile_scadenta_default_new", .caption = "nrZileScadentaDefaultNew"},
                    {.field = "utiliz", .caption = "utilizator"},
                    {.field = "aplic", .caption = "aplicatie"},
                    {.field = "cand_login", .caption = "candLogin"},
                    {.field = "cand_logout", .caption = "candLogout"}},
        .countLabel = false,
    },
    {
        .className = "TfrmJurnalPoliticaPretClient",
        .caption = "Jurnal modificari preturi in Politica pret Client",
        .conn = Conn::pgConn,
        .sql = TfrmJurnalPoliticaPretClient_Query,
        .writeDataList = false,
        .period = PeriodDefault::TodayToday,
        .search = SearchKind::Cursor,
        .printButton = false,
        .closeQueryOnHide = true,
        .dates = deLa,
        .periodCaption = "",
        .columns = {{.field = "cand", .caption = "Cand", .format = pretMoment},
                    {.field = "utiliz", .caption = "Utilizator"},
                    {.field = "aplic", .caption = "Aplicatie"},
                    {.field = "cine_inet_client_adr", .caption = "IP"},
                    {.field = "cine_inet_client_port", .caption = "Port"},
                    {.field = "sql_op", .caption = "Actiune"},
                    {.field = "partener", .caption = "Partener"},
                    {.field = "articol", .caption = "Articol"},
                    {.field = "pret_client_lei_old", .caption = "PretClientLeiOld"},
                    {.field = "pret_client_lei_new", .caption = "PretClientLeiNew"},
                    {.field = "cand_login", .caption = "CandLogin", .format = pretMoment},
                    {.field = "cand_logout", .caption = "CandLogout", .format = pretMoment}},
        .countLabel = false,
    },
};

} // namespace

// The span points into a static array, so it stays valid as long as the program runs and can be
// kept without copying.
std::span<const AnalysisSpec> auditAnalyses()
{
    return declarations;
}

void registerAuditForms()
{
    // Takes the span rather than the array, so a journal added to the declarations is registered
    // without a change here.
    registerAnalyses(auditAnalyses());
    ui::registerForm<TfrmJurnaleModificari>(QStringLiteral("TfrmJurnaleModificari"));
}

// The window holds no data of its own; it only asks the registry for a form.
TfrmJurnaleModificari::TfrmJurnaleModificari(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmJurnaleModificari"));
    setWindowTitle(QStringLiteral("Jurnale modificari"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Jurnale modificari"), this);
    title->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(title);
    m_parteneri = new QPushButton(QStringLiteral("Jurnal parteneri"), this);
    m_parteneri->setObjectName(QStringLiteral("btnJurnalParteneri"));
    layout->addWidget(m_parteneri);
    // Takes up the spare height, which keeps the title and the button at the top.
    layout->addStretch(1);
    // One partner journal, created at the first press and shown again at the next ones.
    connect(m_parteneri, &QPushButton::clicked, this,
            [] { platform::guarded([] { ui::FormRegistry::instance().show(QStringLiteral("TfrmJurnalPartener")); }); });
    // The string has to equal both the className in the declaration and the name passed to show
    // above. A mismatch would tie the button's state to a form other than the one it opens.
    ui::enableWhenRegistered(m_parteneri, QStringLiteral("TfrmJurnalPartener"));
}

} // namespace analyses::audit
