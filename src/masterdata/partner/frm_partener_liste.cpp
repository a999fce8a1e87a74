// The partner lists opened from the partner list's menu, the contacts and the article card: all
// partners' work points, commissions by days late, and the article groups of the partners' web
// sites.

#include "masterdata/article/side/article_side.h"
#include "masterdata/partner/frm_partener_list.h"
#include "masterdata/partner/frm_partener_rapoarte.h"

#include "platform/errors.h"
#include "ui/form_availability.h"
#include "ui/form_registry.h"
#include "ui/frm_export_grid.h"
#include "ui/nomenclature_decl.h"

#include <QHideEvent>
#include <QPushButton>

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::column;
using ui::keyedTable;
using ui::DatasetSpec;
using ui::NomenclatureColumn;
using ui::NomenclatureForm;
using ui::NomenclatureSpec;
using ui::pickerColumn;

namespace {

// The partner column's button opens the partner list; its choice is the partner the list hands
// over to the partner card.
void partnerButton(NomenclatureForm &form)
{
    // The handler runs long after this function has returned, so it copies the field name but
    // refers to the form itself; it must not be called once the form is gone.
    const QString field = u"partener"_s;
    form.grid()->setCellButton(field, [&form, field](int row) {
        // The clicked row becomes current before the list opens, so the choice is written to the
        // row whose button was pressed. A negative row leaves the current record as it is.
        if (row >= 0)
            form.dataset().setCurrent(row);
        // Leaving the list without "Ok" returns nothing and the field keeps its value. "Ok" on an
        // empty list returns a map without fields, so `value(field)` is an invalid QVariant and
        // that is what the field receives.
        if (const std::optional<QVariantMap> chosen = pickPartener(&form))
            form.dataset().setField(field, chosen->value(field));
    });
    ui::enableWhenRegistered(form.grid(), field, u"TfrmPartener"_s);
}

// The columns are collected in a list first because runs of plain fields, added by loops,
// alternate with picker columns. The order of the appends is the order of the list.
NomenclatureSpec punctLucruSpec()
{
    QList<NomenclatureColumn> columns;
    columns << column(u"partener"_s) << column(u"partener_punct_lucru"_s)
            << pickerColumn(u"localit_punct_lucru"_s, u"localit_punct_lucru"_s, u"TfrmLocalitate"_s, {u"localit"_s});
    // QLatin1String reads these names byte by byte, which is right only while they stay plain
    // ASCII.
    for (const char *f : {"cod_fiscal_partener_punct_lucru", "adresa_punct_lucru", "strada_pl", "nr_strada_pl",
                          "bloc_pl", "scara_pl", "etaj_pl", "apt_pl", "sector_pl", "cod_postal_adresa_pl",
                          "telefon_pl", "email_adr_pl", "gln_pl"})
        columns << column(QLatin1String(f));
    columns << pickerColumn(u"magazie_pl"_s, u"magazie_pl"_s, u"TfrmMagazie"_s, {u"magazie"_s})
            << column(u"comisionar"_s)
            << pickerColumn(u"gr_partener_pl"_s, u"gr_partener_pl"_s, u"TfrmGr_Partener"_s, {u"gr_partener"_s})
            << column(u"brand_fuziune"_s) << column(u"orar_receptie_marfa"_s)
            // the structured address: one choice fills locality, country code, county code and county
            << pickerColumn(u"adr_pl_localitate"_s, u"adr_pl_localitate"_s, u"Tfrmlocalitate_judet_tara"_s,
                            {u"localitate"_s, u"cod_iso_tara"_s, u"cod_judet"_s, u"judet"_s},
                            {u"adr_pl_localitate"_s, u"adr_pl_cod_iso_tara"_s, u"adr_pl_cod_iso_judet"_s, u"adr_pl_judet"_s});
    // County, county code and country code are written by the locality picker above, yet they are
    // listed as ordinary columns too. The picker pairs its two lists by position: the chosen
    // `cod_judet` goes to `adr_pl_cod_iso_judet` and `judet` to `adr_pl_judet`, so both lists must
    // be changed together.
    for (const char *f : {"adr_pl_judet", "adr_pl_cod_iso_judet", "adr_pl_cod_iso_tara", "adr_pl_strada",
                          "adr_pl_nr_strada", "adr_pl_adresa", "data_export", "data_import"})
        columns << column(QLatin1String(f));
    columns << column(u"discontinued"_s, u"inactiv"_s);
    // Designated initializers have to follow the order in which NomenclatureSpec declares its
    // members; a member left out keeps its default. The key is the pair of partner and work point,
    // so two partners may use the same work point name.
    return {
        .className = u"TfrmPartener_punct_lucru"_s,
        .caption = u"frmPartener_punct_lucru"_s,
        .data = keyedTable(u"partener_punct_lucru"_s, {u"partener"_s, u"partener_punct_lucru"_s},
                           u"select * from partener_punct_lucru order by partener, partener_punct_lucru"_s),
        .columns = columns,
        .filterRow = true,
        .exportButtons = true,
        .setup =
            [](NomenclatureForm &f) {
                partnerButton(f);
                // `findChild` gives null when the form has no export bar, and the captions are
                // then left alone. The bar is expected here because `exportButtons` is set above.
                if (auto *bar = f.findChild<ui::ExportBar *>()) {
                    bar->btnExportGrid()->setText(u"ExportGrid"_s);
                    bar->btnDeschide()->setText(u"Deschide"_s);
                }
            },
    };
}

// The number of days is the whole key, so each number of days has one commission percentage. With
// the "Ok" button hidden the window serves for viewing and editing, not for handing a row back.
NomenclatureSpec comisNrZileIntSpec()
{
    return {
        .className = u"TfrmComisNrZileInt"_s,
        .caption = u"frmComisNrZileInt"_s,
        .data = keyedTable(u"comis_nr_zile_int"_s, {u"nr_zile_int"_s},
                           u"select * from comis_nr_zile_int order by nr_zile_int ;"_s),
        .columns = {column(u"nr_zile_int"_s), column(u"proc_comis"_s), column(u"discontinued"_s)},
        .inactiveFilter = false,
        .translate = false,
        .guard = ui::CloseGuardKind::None,
        .filterRow = true,
        .setup = [](NomenclatureForm &f) { f.okButton()->hide(); },
    };
}

// The key is partner plus group, so one partner can have several groups. The partner comes from
// the partner list through `partnerButton`, while the group is a plain column. The article form
// below uses this list as its picker.
NomenclatureSpec grupaLaPartenerSpec()
{
    return {
        .className = u"TfrmGrupaLaPartener"_s,
        .caption = u"frmGrupaLaPartener"_s,
        .data = keyedTable(u"site_gr_art"_s, {u"partener"_s, u"gr_art"_s}, u"select * from site_gr_art"_s),
        .columns = {column(u"partener"_s, u"Partener"_s), column(u"gr_art"_s, u"GrupaArticol"_s)},
        .inactiveFilter = false,
        .guard = ui::CloseGuardKind::None,
        .setup = partnerButton,
    };
}

// The group stays outside the key of article and partner: an article can be in group G1 for
// partner P and in G2 for partner Q, but has only one row, hence one group, for P.
NomenclatureSpec articolGrupaLaPartenerSpec()
{
    return {
        .className = u"TfrmArticolGrupaLaPartener"_s,
        .caption = u"frmArticolGrupaLaPartener"_s,
        .data = keyedTable(u"articol_site_gr_art"_s, {u"articol"_s, u"partener"_s}, u"select * from articol_site_gr_art ;"_s),
        .columns = {column(u"partener"_s, u"Partener"_s), column(u"gr_art"_s, u"GrupaArticol"_s),
                    column(u"articol"_s, u"Articol"_s)},
        .inactiveFilter = false,
        .guard = ui::CloseGuardKind::None,
        .setup =
            [](NomenclatureForm &f) {
                // `cardArticol()` is called for each new record, not once at setup, so a row gets
                // the article it returns at that moment.
                f.dataset().onNewRecord = [](ui::EditableDataset &ds) { ds.setField(u"articol"_s, cardArticol()); };
                // the site and its group come together from the groups' list, which is closed after
                f.grid()->setCellButton(u"partener"_s, [&f](int row) {
                    if (row >= 0)
                        f.dataset().setCurrent(row);
                    // Without a form from the picker the handler stops before any write, and the
                    // record keeps both its partner and its group.
                    NomenclatureForm *groups = ui::openPicker(u"TfrmGrupaLaPartener"_s);
                    if (!groups)
                        return;
                    if (!groups->dataset().isOpen())
                        groups->dataset().open();
                    // Both values are copied out before the groups' dataset is closed, since its
                    // current row can't be counted on afterwards. They are written together, so
                    // the partner never ends up beside a group from an earlier choice.
                    const QVariant partener = groups->dataset().field(u"partener"_s);
                    const QVariant grArt = groups->dataset().field(u"gr_art"_s);
                    groups->dataset().close();
                    f.dataset().setField(u"partener"_s, partener);
                    f.dataset().setField(u"gr_art"_s, grArt);
                });
                ui::enableWhenRegistered(f.grid(), u"partener"_s, u"TfrmGrupaLaPartener"_s);
            },
    };
}

// Its rows are read again each time it is opened: closing it closes them.
class TfrmArticolGrupaLaPartener : public NomenclatureForm {
public:
    TfrmArticolGrupaLaPartener() : NomenclatureForm(articolGrupaLaPartenerSpec()) {}

protected:
    void hideEvent(QHideEvent *event) override
    {
        NomenclatureForm::hideEvent(event);
        // A spontaneous hide comes from the window system, for example when the window is
        // minimized, and must keep the rows. Only a hide made by the program, which includes
        // closing the window, closes the dataset.
        if (!event->spontaneous())
            dataset().close();
    }
};

} // namespace

// Three lists need nothing beyond their spec and are registered from it. The fourth is registered
// as a class because it overrides `hideEvent`. The names must match the strings used by
// `openPicker` and the picker columns.
void registerPartnerLists()
{
    ui::registerNomenclature(punctLucruSpec());
    ui::registerNomenclature(comisNrZileIntSpec());
    ui::registerNomenclature(grupaLaPartenerSpec());
    ui::registerForm<TfrmArticolGrupaLaPartener>(u"TfrmArticolGrupaLaPartener"_s);
}

} // namespace masterdata
