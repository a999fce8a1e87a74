#include "analyses/sales/frm_preturi_negociate.h"

#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "shell/login_state.h"
#include "ui/data_grid.h"
#include "ui/form_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace analyses::sales {

// "art": per customer and article, the newest line of a lei invoice (not cancelled) of a legal
// person dated on or after the analysis date, with a positive quantity. On the same day the
// larger number wins, compared as a number of up to 15 digits.
#define KUV_ULTIMA_FACTURA_CTE                                                                                     \
    "with art as ("                                                                                                \
    " select distinct on (d.partener, dp.articol)"                                                                 \
    "        d.partener, dp.articol, p.da_nu_persoana_juridica, p.politica_pret,"                                  \
    "        d.emitent, d.operator, d.comisionar, d.data_doc, d.tip_doc, d.nr_doc, dp.scv,"                        \
    "        dp.pret as pret_ultima_fact, cast(:pDataIncep as date) as data_analiza"                                \
    "   from doc d"                                                                                                \
    "   join doc_poz dp on dp.data_doc = d.data_doc and dp.tip_doc = d.tip_doc and dp.nr_doc = d.nr_doc"           \
    "   join partener p on p.partener = d.partener"                                                                \
    "  where d.tip_doc = 'FactCI' and d.moneda = 'Lei' and d.data_doc >= cast(:pDataIncep as date)"                 \
    "    and d.data_anulare is null and dp.cant > 0 and p.da_nu_persoana_juridica"                                 \
    "  order by d.partener, dp.articol, d.data_doc desc, d.tip_doc, lpad(d.nr_doc, 15, '0') desc, dp.scv)"

const char *const PreturiNegociate_Query =
    KUV_ULTIMA_FACTURA_CTE
    " select art.*, pa.pret_la_client_lei as pret_negociat"
    "   from art"
    "   left join partener_articol pa on pa.partener = art.partener and pa.articol = art.articol"
    "  where art.pret_ultima_fact is distinct from pa.pret_la_client_lei"
    "  order by art.partener, art.articol";

// A pair whose row holds no price gets the price, the operator and the date on that row (its
// currency and rate stay); a pair without a row gets one.
const char *const PreturiNegociate_Insert =
    KUV_ULTIMA_FACTURA_CTE
    " insert into partener_articol (partener, articol, pret_la_client_lei, emitent, data_pret, moneda, curs)"
    " select art.partener, art.articol, art.pret_ultima_fact, :pEmitent, current_date, 'Lei'::varchar(3), 1::double precision"
    "   from art"
    "   left join partener_articol pa on pa.partener = art.partener and pa.articol = art.articol"
    "  where pa.pret_la_client_lei is null"
    "  order by art.partener, art.articol"
    " on conflict (partener, articol) do update"
    "    set pret_la_client_lei = excluded.pret_la_client_lei, emitent = excluded.emitent, data_pret = excluded.data_pret"
    "  where partener_articol.pret_la_client_lei is null";

#undef KUV_ULTIMA_FACTURA_CTE

namespace {

const AnalysisSpec negotiatedSpec = {
    .className = "TfrmAnalizaVanzariCuPreturiNegociate",
    .caption = "Analiza Vanzari cu Preturi Negociate",
    .conn = db::Conn::pgConn,
    .sql = PreturiNegociate_Query,
    .writeDataList = false,
    .period = PeriodDefault::DaysBack30,
    .periodAtCreation = true,
    .printButton = false,
    .dates = DateBoxes{{.caption = "Vanzari incepand cu data:", .param = "pDataIncep"}},
    .periodCaption = "",
    .countLabel = false,
};

} // namespace

TfrmAnalizaVanzariCuPreturiNegociate::TfrmAnalizaVanzariCuPreturiNegociate(QWidget *parent) : AnalysisForm(negotiatedSpec, parent)
{
    auto *heading = new QLabel(
        QStringLiteral("Analiza Vanzari pe Clienti(persoane juridice) si Articole, comparata cu Preturi Negociate"), this);
    heading->setObjectName(QStringLiteral("lblTitlu"));
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    mainLayout()->insertWidget(0, heading);

    m_addAll = new QPushButton(QStringLiteral("Adaugare globala preturi negociate"), this);
    m_addAll->setObjectName(QStringLiteral("btnAdaugareGlobala"));
    m_addAll->setToolTip(QStringLiteral("Adauga politica de pret cu ultimul pret de vanzare, unde nu exista preturi negociate"));
    topRow()->insertWidget(1, m_addAll);
    connect(m_addAll, &QPushButton::clicked, this, [this] { platform::guarded([this] { adaugareGlobala(); }); });
}

void TfrmAnalizaVanzariCuPreturiNegociate::adaugareGlobala()
{
    // The analysis date of the grid's current row (the first one while the operator has chosen
    // none, where the query's cursor rests after opening): a date typed since is not used.
    int row = grid()->currentSourceRow();
    if (row < 0 && rows().rowCount() > 0)
        row = 0;
    const int col = rows().indexOf(QStringLiteral("data_analiza"));
    if (row < 0 || row >= rows().rowCount() || col < 0 || rows().isNull(row, col))
        throw platform::KuvError(QString::fromUtf8(noAnalysisRowMessage));
    db::dmKUV().exec(spec().conn, QString::fromUtf8(PreturiNegociate_Insert),
                     {{QStringLiteral("pDataIncep"), rows().date(row, col)}, {QStringLiteral("pEmitent"), shell::gl().glUser}});
}

void registerNegotiatedPriceForm()
{
    ui::registerForm<TfrmAnalizaVanzariCuPreturiNegociate>(QStringLiteral("TfrmAnalizaVanzariCuPreturiNegociate"));
}

} // namespace analyses::sales
