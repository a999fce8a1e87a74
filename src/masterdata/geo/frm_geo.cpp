/*
 * Declares the list windows for zones, counties, localities, countries and two reference lists.
 * Each window is described by a spec function that gives its query, columns and options, and its
 * constructor passes that spec to NomenclatureForm, which supplies the behaviour. The country
 * window alone builds widgets of its own, two links in the button row. Windows refer to each other
 * by registered name, not by type, so the strings in the picker columns must match those in
 * registerGeoForms().
 */
#include "masterdata/geo/frm_geo.h"

#include "platform/errors.h"
#include "platform/shell.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"

#include <QHBoxLayout>
#include <QLabel>

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::CloseGuardKind;
using ui::inactiv;
using ui::NomenclatureSpec;
using ui::pickerColumn;
using ui::readOnlyQuery;
using ui::table;

namespace {

// The table is both read and written through the spec made by table(), in contrast to the lists
// built on readOnlyQuery() below. The class name given here is also the name the county list uses
// to open this window as a picker.
NomenclatureSpec zonaSpec()
{
    return {
        .className = u"TfrmZona"_s,
        .caption = u"frmZona"_s,
        .data = table(u"zona"_s, u"select * from zona order by zona"_s),
        .columns = {{.field = u"zona"_s, .caption = u"Zona"_s, .width = 160}, inactiv()},
        .guard = CloseGuardKind::None,
        .exportButtons = true,
        .printButton = true,
    };
}

// The zona column is filled by picking a row in TfrmZona, so that name must stay registered for
// the picker to have a window to open. The two columns without a caption give only their field
// name.
NomenclatureSpec judetSpec()
{
    return {
        .className = u"TfrmJudet"_s,
        .caption = u"Judet"_s,
        .data = table(u"judet"_s, u"select * from judet order by judet"_s),
        .columns = {{.field = u"judet"_s, .caption = u"Judet"_s, .width = 140},
                    pickerColumn(u"zona"_s, u"Zona"_s, u"TfrmZona"_s),
                    {.field = u"cod_judet"_s, .caption = u"CodJudet"_s},
                    {.field = u"cod_postal_judet"_s, .caption = u"CodPostalJudet"_s},
                    {.field = u"cod_numeric_judet"_s},
                    {.field = u"reges_cod_judet"_s},
                    inactiv()},
        .searchColumns = {u"judet"_s, u"zona"_s},
        .exportButtons = true,
        .printButton = true,
    };
}

// Works like the county list one level down: the judet column is picked from TfrmJudet, and the
// search covers both the locality and its county.
NomenclatureSpec localitateSpec()
{
    return {
        .className = u"TfrmLocalitate"_s,
        .caption = u"Localitate"_s,
        .data = table(u"localit"_s, u"select * from localit order by localit"_s),
        .columns = {{.field = u"localit"_s, .caption = u"Localitate"_s, .width = 200},
                    pickerColumn(u"judet"_s, u"Judet"_s, u"TfrmJudet"_s),
                    inactiv()},
        .searchColumns = {u"localit"_s, u"judet"_s},
        .filterRow = true,
        .exportButtons = true,
        .printButton = true,
    };
}

// The left join keeps a locality whose county has no match, with cod_judet null. The distinct on
// keeps one county row per upper-case name, so the join cannot repeat a locality: with active
// counties "Cluj" and "CLUJ", a locality of "cluj" still appears once. The query yields no
// discontinued column, which fits inactiveFilter being off.
NomenclatureSpec localitateJudetTaraSpec()
{
    return {
        .className = u"Tfrmlocalitate_judet_tara"_s,
        .caption = u"frmlocalitate_judet_tara"_s,
        // The county code of each locality: one active county of the same name, in any letter case.
        .data = readOnlyQuery(
            u"select localitate_judet_tara.localitate, localitate_judet_tara.judet, "
            "localitate_judet_tara.cod_postal_localitate, localitate_judet_tara.cod_iso_tara, judet.cod_judet "
            "from localitate_judet_tara left join (select distinct on (upper(judet)) * from judet where not discontinued) "
            "as judet on upper(localitate_judet_tara.judet) = upper(judet.judet) order by localitate"_s),
        .columns = {{.field = u"localitate"_s, .caption = u"Localitate"_s, .editable = false, .width = 200},
                    {.field = u"judet"_s, .caption = u"Judet"_s, .editable = false},
                    {.field = u"cod_postal_localitate"_s, .caption = u"CodPostal"_s, .editable = false},
                    {.field = u"cod_iso_tara"_s, .caption = u"Cod ISO Tara"_s, .editable = false},
                    {.field = u"cod_judet"_s, .caption = u"CodJudet"_s, .editable = false}},
        .inactiveFilter = false,
        .guard = CloseGuardKind::None,
        .filterRow = true,
        .exportButtons = true,
        .printButton = true,
    };
}

// The dataset is written out member by member, where the other editable lists here use table(),
// because it also sets refreshAfterPost to false. The key is tara, the same column the operator
// sees and can edit as "Tara (3)".
NomenclatureSpec taraSpec()
{
    return {
        .className = u"TfrmTara"_s,
        .caption = u"Tara"_s,
        .data = {.selectSql = u"select * from  tara order by tara"_s, .table = u"tara"_s, .keys = {u"tara"_s}, .refreshAfterPost = false},
        .columns = {{.field = u"tara"_s, .caption = u"Tara (3)"_s},
                    {.field = u"da_nu_ue"_s, .caption = u"    UE"_s, .width = 50},
                    {.field = u"den_tara"_s, .caption = u"DenumireTara"_s, .width = 200},
                    {.field = u"tara_2"_s, .caption = u"Tara (2)"_s},
                    {.field = u"cod_tara"_s, .caption = u"CodTara"_s},
                    inactiv()},
        .searchColumns = {u"tara"_s, u"den_tara"_s},
        .guard = CloseGuardKind::SharedCheck,
        .filterRow = true,
        .exportButtons = true,
        .printButton = true,
    };
}

// This list reads over the pgConKuvGen connection, named explicitly because the other lists here
// leave the connection at its default. Its query returns just the two columns shown, so there is
// nothing for an inactive filter to work on.
NomenclatureSpec isoTaraSpec()
{
    return {
        .className = u"TfrmIsoTara"_s,
        .caption = u"frmIsoTara"_s,
        .data = readOnlyQuery(u"select tara, cod_tara from iso_tara order by tara"_s, db::Conn::pgConKuvGen),
        .columns = {{.field = u"tara"_s, .caption = u"Tara"_s, .editable = false},
                    {.field = u"cod_tara"_s, .caption = u"CodTara"_s, .editable = false}},
        .inactiveFilter = false,
        .translate = false,
        .guard = CloseGuardKind::None,
        .okCaption = u"OK"_s,
        .filterRow = true,
        .exportButtons = true,
        .printButton = true,
    };
}

} // namespace

// The spec is built as a temporary and handed to the base constructor, so the whole description
// exists before any part of the window does.
TfrmZona::TfrmZona() : NomenclatureForm(zonaSpec()) {}
TfrmJudet::TfrmJudet() : NomenclatureForm(judetSpec()) {}
TfrmLocalitate::TfrmLocalitate() : NomenclatureForm(localitateSpec()) {}
Tfrmlocalitate_judet_tara::Tfrmlocalitate_judet_tara() : NomenclatureForm(localitateJudetTaraSpec()) {}
TfrmIsoTara::TfrmIsoTara() : NomenclatureForm(isoTaraSpec()) {}

// The header only declares these pointers; this is their single definition. They go into the href
// of a link as they are, so they must not contain a double quote.
const char *const TfrmTara::helpAddress = "http://localhost/help/frmTara.html";
const char *const TfrmTara::isoAddress = "https://www.iso.org/iso-3166-country-codes.html";

// The base constructor must have run first, because the links are inserted in the button row it
// provides.
TfrmTara::TfrmTara() : NomenclatureForm(taraSpec())
{
    // Two links handed to the shell's "open".
    auto link = [this](const QString &caption, const char *address) {
        // The two-argument arg() fills both markers in one pass, so a "%2" occurring in the
        // address would not be taken for a marker. Only the caption is HTML-escaped, since the
        // label shows rich text.
        auto *l = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(QLatin1String(address), caption.toHtmlEscaped()), this);
        // A QLabel does not open external links by itself unless told to, so a click emits
        // linkActivated and the handler below decides what happens.
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        connect(l, &QLabel::linkActivated, this, [this](const QString &url) {
            platform::shell().execute(this, QStringLiteral("open"), url);
        });
        return l;
    };
    // Positions 0 and 1 put the links ahead of whatever the row already holds, help first.
    buttonRow()->insertWidget(0, link(QStringLiteral(" help "), helpAddress));
    buttonRow()->insertWidget(1, link(QStringLiteral(" Codificare ISO a tarilor "), isoAddress));
}

// Each name is the same as the className in the matching spec. Renaming a form means changing
// both, and also any pickerColumn that opens it.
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
