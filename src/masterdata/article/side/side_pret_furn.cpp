// The article's prices at its suppliers.

#include "masterdata/article/price_calc.h"
#include "masterdata/article/side/article_side.h"

#include "platform/clock.h"
#include "shell/login_state.h"
#include "ui/data_grid.h"
#include "ui/form_availability.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::column;
using ui::EditableDataset;
using ui::NomenclatureColumn;
using ui::NomenclatureForm;
using ui::NomenclatureSpec;

namespace {

// The lei price: the price itself in lei, otherwise rate × price; to cents, halves to the even
// neighbour; an empty price or rate counts as 0.
void lei(EditableDataset &ds)
{
    // With price 0.05 and rate 2.5 in a foreign currency the product is 0.125, stored as 0.12.
    // With `moneda` equal to "Lei" the rate is ignored and 0.05 is stored. The comparison is
    // exact, so any other text, or an empty currency, goes through the rate.
    const Decimal price = Decimal::from(ds.field(u"pret_la_furnizor"_s)).value_or(Decimal());
    Decimal value = price;
    if (ds.field(u"moneda"_s).toString() != u"Lei"_s)
        value = Decimal::from(ds.field(u"curs"_s)).value_or(Decimal()) * price;
    ds.setField(u"pret_la_furnizor_lei"_s, roundDecimal(value.toString(), 2).value_or(u"0"_s));
}

// The query leaves out rows that have no lei price, so a stored supplier row without one does not
// appear in this window.
NomenclatureSpec pretLaFurnSpec()
{
    ui::DatasetSpec data = ui::table(
        u"partener_articol"_s,
        u"select * from partener_articol where pret_la_furnizor_lei is not null order by partener, articol"_s);
    // Partner and article together identify a price row.
    data.keys = {u"partener"_s, u"articol"_s};
    return {
        .className = u"TfrmArticolPretLaFurn"_s,
        .caption = u"frmArticolPretLaFurn"_s,
        .data = data,
        .columns = {column(u"partener"_s), column(u"cod_art_la_furnizor"_s, u"cod_art_la_furn"_s),
                    column(u"pret_la_furnizor"_s, u"pret_la_furn"_s), column(u"pret_la_furnizor_lei"_s, u"pret_la_furn_lei"_s),
                    ui::pickerColumn(u"um_la_furnizor"_s, u"um_la_furn"_s, u"TfrmUm"_s, {u"um"_s}, {u"um_la_furnizor"_s}),
                    column(u"coef_um_coresp_furn"_s), column(u"cod_bare"_s, u"cod2_art"_s),
                    ui::pickerColumn(u"moneda"_s, u"moneda"_s, u"TfrmMoneda"_s), column(u"curs"_s), column(u"data_pret"_s),
                    column(u"emitent"_s)},
        .inactiveFilter = false,
        .translate = false,
        .exportButtons = true,
        .showRead = ui::ShowRead::Reopen,
        .setup = [](NomenclatureForm &f) {
            EditableDataset &ds = f.dataset();
            // A new row starts in lei with rate 1, so its price and lei price agree until another
            // currency is chosen. The article comes from the card because the grid has no column
            // for it.
            ds.onNewRecord = [](EditableDataset &d) {
                d.setField(u"emitent"_s, shell::gl().glUser);
                d.setField(u"data_pret"_s, platform::today());
                d.setField(u"articol"_s, cardArticol());
                d.setField(u"moneda"_s, u"Lei"_s);
                d.setField(u"curs"_s, 1);
            };
            // Only the price and the rate start a recalculation. `lei` itself writes
            // `pret_la_furnizor_lei`, which must stay out of this test, or the write could call
            // the handler again without end.
            ds.onFieldChange = [](EditableDataset &d, const QString &field) {
                if (field == u"pret_la_furnizor"_s || field == u"curs"_s)
                    lei(d);
            };
            const QString field = u"partener"_s;
            f.grid()->setCellButton(field, [&f](int row) {
                if (row >= 0)
                    f.dataset().setCurrent(row);
                // The supplier source is asked for here, where the other lists pass an empty name.
                // Without a choice the row keeps its partner and currency.
                const std::optional<QVariantMap> partner = pickPartnerFor(&f, u"furnizor"_s);
                if (!partner)
                    return;
                f.dataset().setField(u"partener"_s, partner->value(u"partener"_s));
                const QVariant moneda = partner->value(u"moneda_default"_s);
                // The partner's default currency replaces the row's one only when there is one;
                // otherwise the present currency, such as the "Lei" of a new row, stays.
                if (!moneda.isNull() && moneda.isValid())
                    f.dataset().setField(u"moneda"_s, moneda);
            });
            ui::enableWhenRegistered(f.grid(), field, u"TfrmPartener"_s);
        },
    };
}

} // namespace

void registerArticlePriceAtSupplierForm()
{
    ui::registerNomenclature(pretLaFurnSpec());
}

} // namespace masterdata
