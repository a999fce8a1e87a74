#include "masterdata/geo/frm_geo.h"

#include "platform/errors.h"
#include "platform/shell.h"
#include "ui/form_registry.h"

#include <QHBoxLayout>
#include <QLabel>

namespace masterdata {

using ui::CloseGuardKind;
using ui::NomenclatureColumn;
using ui::NomenclatureSpec;

namespace {

NomenclatureSpec table(const char *className, const char *caption, const char *tableName, const char *selectSql)
{
    NomenclatureSpec s;
    s.className = QLatin1String(className);
    s.caption = QString::fromUtf8(caption);
    s.data.selectSql = QString::fromUtf8(selectSql);
    s.data.table = QLatin1String(tableName);
    s.data.keys = {QLatin1String(tableName)};
    return s;
}

NomenclatureColumn inactiv()
{
    return {QStringLiteral("discontinued"), QStringLiteral("Inactiv"), true, true, 60};
}

NomenclatureColumn pickerColumn(const char *field, const char *caption, const char *picker)
{
    NomenclatureColumn c{QLatin1String(field), QLatin1String(caption)};
    c.picker = QLatin1String(picker);
    return c;
}

NomenclatureSpec zonaSpec()
{
    NomenclatureSpec s = table("TfrmZona", "frmZona", "zona", "select * from zona order by zona");
    s.columns = {{QStringLiteral("zona"), QStringLiteral("Zona"), true, true, 160}, inactiv()};
    s.guard = CloseGuardKind::None;
    return s;
}

NomenclatureSpec judetSpec()
{
    NomenclatureSpec s = table("TfrmJudet", "Judet", "judet", "select * from judet order by judet");
    s.columns = {{QStringLiteral("judet"), QStringLiteral("Judet"), true, true, 140},
                 pickerColumn("zona", "Zona", "TfrmZona"),
                 {QStringLiteral("cod_judet"), QStringLiteral("CodJudet")},
                 {QStringLiteral("cod_postal_judet"), QStringLiteral("CodPostalJudet")},
                 {QStringLiteral("cod_numeric_judet"), QString()},
                 {QStringLiteral("reges_cod_judet"), QString()},
                 inactiv()};
    s.searchColumns = {QStringLiteral("judet"), QStringLiteral("zona")};
    return s;
}

NomenclatureSpec localitateSpec()
{
    NomenclatureSpec s = table("TfrmLocalitate", "Localitate", "localit", "select * from localit order by localit");
    s.columns = {{QStringLiteral("localit"), QStringLiteral("Localitate"), true, true, 200},
                 pickerColumn("judet", "Judet", "TfrmJudet"), inactiv()};
    s.searchColumns = {QStringLiteral("localit"), QStringLiteral("judet")};
    s.filterRow = true;
    return s;
}

NomenclatureSpec localitateJudetTaraSpec()
{
    NomenclatureSpec s;
    s.className = QStringLiteral("Tfrmlocalitate_judet_tara");
    s.caption = QStringLiteral("frmlocalitate_judet_tara");
    // The county code of each locality: one active county of the same name, in any letter case.
    s.data.selectSql = QStringLiteral(
        "select localitate_judet_tara.localitate, localitate_judet_tara.judet, "
        "localitate_judet_tara.cod_postal_localitate, localitate_judet_tara.cod_iso_tara, judet.cod_judet "
        "from localitate_judet_tara left join (select distinct on (upper(judet)) * from judet where not discontinued) "
        "as judet on upper(localitate_judet_tara.judet) = upper(judet.judet) order by localitate");
    s.data.readOnly = true;
    s.columns = {{QStringLiteral("localitate"), QStringLiteral("Localitate"), false, true, 200},
                 {QStringLiteral("judet"), QStringLiteral("Judet"), false},
                 {QStringLiteral("cod_postal_localitate"), QStringLiteral("CodPostal"), false},
                 {QStringLiteral("cod_iso_tara"), QStringLiteral("Cod ISO Tara"), false},
                 {QStringLiteral("cod_judet"), QStringLiteral("CodJudet"), false}};
    s.inactiveFilter = false;
    s.guard = CloseGuardKind::None;
    s.filterRow = true;
    return s;
}

NomenclatureSpec taraSpec()
{
    NomenclatureSpec s = table("TfrmTara", "Tara", "tara", "select * from  tara order by tara");
    s.data.refreshAfterPost = false;
    s.columns = {{QStringLiteral("tara"), QStringLiteral("Tara (3)")},
                 {QStringLiteral("da_nu_ue"), QStringLiteral("    UE"), true, true, 50},
                 {QStringLiteral("den_tara"), QStringLiteral("DenumireTara"), true, true, 200},
                 {QStringLiteral("tara_2"), QStringLiteral("Tara (2)")},
                 {QStringLiteral("cod_tara"), QStringLiteral("CodTara")},
                 inactiv()};
    s.searchColumns = {QStringLiteral("tara"), QStringLiteral("den_tara")};
    s.guard = CloseGuardKind::SharedCheck;
    s.filterRow = true;
    return s;
}

NomenclatureSpec isoTaraSpec()
{
    NomenclatureSpec s;
    s.className = QStringLiteral("TfrmIsoTara");
    s.caption = QStringLiteral("frmIsoTara");
    s.data.conn = db::Conn::pgConKuvGen;
    s.data.selectSql = QStringLiteral("select tara, cod_tara from iso_tara order by tara");
    s.data.readOnly = true;
    s.columns = {{QStringLiteral("tara"), QStringLiteral("Tara"), false}, {QStringLiteral("cod_tara"), QStringLiteral("CodTara"), false}};
    s.inactiveFilter = false;
    s.translate = false;
    s.guard = CloseGuardKind::None;
    s.okCaption = QStringLiteral("OK");
    s.filterRow = true;
    return s;
}

} // namespace

TfrmZona::TfrmZona() : NomenclatureForm(zonaSpec()) {}
TfrmJudet::TfrmJudet() : NomenclatureForm(judetSpec()) {}
TfrmLocalitate::TfrmLocalitate() : NomenclatureForm(localitateSpec()) {}
Tfrmlocalitate_judet_tara::Tfrmlocalitate_judet_tara() : NomenclatureForm(localitateJudetTaraSpec()) {}
TfrmIsoTara::TfrmIsoTara() : NomenclatureForm(isoTaraSpec()) {}

const char *const TfrmTara::helpAddress = "http://localhost/help/frmTara.html";
const char *const TfrmTara::isoAddress = "https://www.iso.org/iso-3166-country-codes.html";

TfrmTara::TfrmTara() : NomenclatureForm(taraSpec())
{
    // Two links handed to the shell's "open".
    auto link = [this](const QString &caption, const char *address) {
        auto *l = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(QLatin1String(address), caption.toHtmlEscaped()), this);
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        connect(l, &QLabel::linkActivated, this, [this](const QString &url) {
            platform::shell().execute(this, QStringLiteral("open"), url);
        });
        return l;
    };
    buttonRow()->insertWidget(0, link(QStringLiteral(" help "), helpAddress));
    buttonRow()->insertWidget(1, link(QStringLiteral(" Codificare ISO a tarilor "), isoAddress));
}

void registerGeoForms()
{
    ui::registerForm<TfrmZona>(QStringLiteral("TfrmZona"));
    ui::registerForm<TfrmJudet>(QStringLiteral("TfrmJudet"));
    ui::registerForm<TfrmLocalitate>(QStringLiteral("TfrmLocalitate"));
    ui::registerForm<Tfrmlocalitate_judet_tara>(QStringLiteral("Tfrmlocalitate_judet_tara"));
    ui::registerForm<TfrmTara>(QStringLiteral("TfrmTara"));
    ui::registerForm<TfrmIsoTara>(QStringLiteral("TfrmIsoTara"));
}

} // namespace masterdata
