/*
 * Lists the customer prices that no recent sale supports and deletes them from partener_articol on
 * request. Two dates steer everything: one limits how new a price may be, the other says from when
 * a sale counts. Searching checks the dates and reads the list; deleting needs such a list with
 * rows in it, asks for confirmation, reads the list again and removes the rows the grid shows one
 * at a time. The dataset is only for reading, so the deletes go through the database module and
 * the list is refreshed afterwards.
 */
#include "masterdata/partner/frm_partener_articol_stergere.h"

#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"
#include "ui/translation_hook.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeView>
#include <QVBoxLayout>

namespace masterdata {

using namespace Qt::StringLiterals;

// uv keeps the newest qualifying sale per partner and article, through distinct on with the dates
// in descending order. The outer join then leaves its columns null where no such sale exists, and
// just those rows are marked, so the uv columns are empty in the result. With 31.12.2023 and
// 01.01.2024 as the dates, a price of 10.06.2023 last sold on 05.11.2023 is listed; a sale on
// 01.02.2024 keeps it off the list. A price without a date fails the comparison and is not listed
// either.
const char *const stergerePreturiSql =
    "with pa_max as (select :pDataInsArt::date as data_pret_max), "
    "uv_min as (select :pDataVanz::date as data_doc_uv_min), "
    "uv as (select distinct on (doc.partener, doc_poz.articol) doc.partener, doc_poz.articol, "
    "              doc.data_doc as data_doc_uv, doc.tip_doc as tip_doc_uv, doc.nr_doc as nr_doc_uv, doc_poz.pret as pret_uv "
    "         from doc left outer join doc_poz "
    "              on doc.data_doc = doc_poz.data_doc and doc.tip_doc = doc_poz.tip_doc and doc.nr_doc = doc_poz.nr_doc, uv_min "
    "        where doc.data_doc >= uv_min.data_doc_uv_min and doc.tip_doc in ('FactCI', 'B_Casa') "
    "          and doc.moneda = 'Lei' and doc.partener is not null "
    "        order by doc.partener, doc_poz.articol, doc.data_doc desc, doc.tip_doc desc, doc.nr_doc desc) "
    "select * from ("
    "select partener_articol.partener, partener_articol.articol, partener_articol.data_pret, "
    "       partener_articol.pret_la_client_lei, partener_articol.emitent, "
    "       uv.data_doc_uv, uv.tip_doc_uv, uv.nr_doc_uv, uv.pret_uv, "
    "       case when partener_articol.data_pret <= pa_max.data_pret_max and uv.data_doc_uv is null "
    "            then 'se sterge'::text end as se_sterge, "
    "       pa_max.data_pret_max, uv_min.data_doc_uv_min "
    "  from partener_articol left outer join uv "
    "       on uv.partener = partener_articol.partener and uv.articol = partener_articol.articol "
    "  cross join pa_max cross join uv_min) as lista "
    "where se_sterge = 'se sterge' order by partener, articol";

namespace {

constexpr const char *noDataInsArtMessage =
    "Va rugam sa completati data pana la care s-au inserat articolele in Partener Articlol!";
constexpr const char *noDataVanzMessage = "Va rugam sa completati data pana la care articolele au avut vanzari!";
constexpr const char *nothingToDeleteMessage = "Nu exista articole de sters!";
// The chosen date is appended to this text, hence the colon and space at its end.
constexpr const char *deleteQuestion = "Sigur doriti stergerea preturilor inserate in tabela partener_articol pana la data  : ";
constexpr const char *deletedMessage = "Articolele s-au sters cu succes!";

} // namespace

// The query is prepared here but not opened, since both of its parameters come from the date
// boxes.
TfrmPartenerArticol_StergerePreturi::TfrmPartenerArticol_StergerePreturi()
    : m_ds(ui::readOnlyQuery(QString::fromUtf8(stergerePreturiSql)))
{
    setObjectName(u"frmPartenerArticol_StergerePreturi"_s);
    setWindowTitle(u"frmPartenerArticol_StergerePreturi"_s);
    resize(1000, 600);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(u"Stergere Preturi din Tabela Partener Articol"_s, this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);

    auto *period = new QGroupBox(u" Perioada  dorita "_s, this);
    auto *form = new QFormLayout(period);
    m_dataInsArt = new ui::DateEdit(period);
    m_dataInsArt->setObjectName(u"edDataInsArt"_s);
    m_dataVanz = new ui::DateEdit(period);
    m_dataVanz->setObjectName(u"edDataVanz"_s);
    form->addRow(u"Articole Inserate Pana La Data :"_s, m_dataInsArt);
    form->addRow(u"Vanzari Pana La Data:"_s, m_dataVanz);
    auto *top = new QHBoxLayout;
    top->addWidget(period);
    m_cauta = new QPushButton(u"Cauta"_s, this);
    m_cauta->setDefault(true);
    m_sterge = new QPushButton(u"Sterge Preturi"_s, this);
    top->addWidget(m_cauta);
    top->addWidget(m_sterge);
    top->addStretch(1);
    layout->addLayout(top);

    m_grid = new ui::DataGrid(this);
    m_grid->setStyleSheetName(u"StandardKUV"_s);
    QList<ui::ColumnSpec> columns;
    // These names match the columns the query returns; a column renamed in the SQL has to be
    // renamed here too.
    for (const char *c : {"partener", "articol", "data_pret", "pret_la_client_lei", "emitent", "data_doc_uv", "tip_doc_uv",
                          "nr_doc_uv", "pret_uv", "se_sterge", "data_pret_max", "data_doc_uv_min"})
        columns << ui::ColumnSpec(QString::fromLatin1(c));
    m_grid->setColumns(columns);
    m_grid->setFilterRowVisible(true);
    m_grid->setSource(&m_ds);
    layout->addWidget(m_grid, 1);

    // Both handlers stop by throwing, so each runs inside guarded() to keep the exception from
    // travelling out of the slot into Qt.
    connect(m_cauta, &QPushButton::clicked, this, [this] { platform::guarded([this] { CautaClick(); }); });
    connect(m_sterge, &QPushButton::clicked, this, [this] { platform::guarded([this] { StergePreturiClick(); }); });
}

TfrmPartenerArticol_StergerePreturi::~TfrmPartenerArticol_StergerePreturi()
{
    // Members are destroyed before the QWidget base deletes its children, so without this the grid
    // would for a while outlive the dataset it points to.
    m_grid->setSource(nullptr);
}

void TfrmPartenerArticol_StergerePreturi::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored; the dates typed in are kept then. A show requested by the program empties them, so
    // the operator has to enter both anew.
    if (event->spontaneous())
        return;
    m_dataInsArt->setDate({});
    m_dataVanz->setDate({});
}

// Returns only when both dates are usable. Otherwise it names the first one missing and throws, so
// the callers need no result to test and nothing after the call runs.
void TfrmPartenerArticol_StergerePreturi::checkDates()
{
    if (m_dataInsArt->date().isNull() || !m_dataInsArt->date().isValid()) {
        platform::showMessage(QString::fromUtf8(noDataInsArtMessage));
        throw platform::SilentAbort{};
    }
    if (m_dataVanz->date().isNull() || !m_dataVanz->date().isValid()) {
        platform::showMessage(QString::fromUtf8(noDataVanzMessage));
        throw platform::SilentAbort{};
    }
}

void TfrmPartenerArticol_StergerePreturi::readList(const QDate &dataInsArt, const QDate &dataVanz)
{
    // Closed first so that open() runs the query with the new dates instead of keeping rows read
    // by the earlier ones.
    m_ds.close();
    m_ds.setParam(u"pDataInsArt"_s, dataInsArt);
    m_ds.setParam(u"pDataVanz"_s, dataVanz);
    m_ds.open();
}

void TfrmPartenerArticol_StergerePreturi::CautaClick()
{
    checkDates();
    readList(m_dataInsArt->date(), m_dataVanz->date());
}

void TfrmPartenerArticol_StergerePreturi::StergePreturiClick()
{
    checkDates();
    // A search must have been run before, and have found something; an unopened list is treated
    // like an empty one.
    if (!m_ds.isOpen() || m_ds.rowCount() == 0) {
        platform::showMessage(QString::fromUtf8(nothingToDeleteMessage));
        throw platform::SilentAbort{};
    }
    // Held in a local so that the question and the second reading use the same date, whatever the
    // box contains by then.
    const QDate dataInsArt = m_dataInsArt->date();
    if (!platform::askYesNo(QString::fromUtf8(deleteQuestion) + dataInsArt.toString(u"dd.MM.yyyy"_s)))
        return;
    // The list is read again by the dates the question named, so only what was confirmed goes.
    readList(dataInsArt, m_dataVanz->date());
    m_grid->view()->expandAll();
    // Looked up once after the list has been reopened; the loop uses both positions for every row.
    const int partener = m_ds.indexOf(u"partener"_s);
    const int articol = m_ds.indexOf(u"articol"_s);
    try {
        // each delete is a statement of its own: a failure stops here, what went before stays deleted
        for (int row : m_grid->shownSourceRows()) {
            db::dmKUV().exec(db::Conn::pgConn, u"delete from partener_articol where partener = :pPartener and articol = :pArticol"_s,
                             {{u"pPartener"_s, m_ds.value(row, partener)}, {u"pArticol"_s, m_ds.value(row, articol)}});
            // Lets the window repaint during a long run while holding back clicks and keys, so
            // neither button can start a second pass in the middle of this one.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    } catch (...) {
        // The refresh shows what is left after a partial run. It has its own guard so that a
        // second failure does not replace the first, which is then passed on to the caller.
        platform::guarded([this] { m_ds.refresh(); });
        throw;
    }
    // Reached only when every delete went through, so the success message is not shown after a
    // partial run.
    m_ds.refresh();
    platform::showMessage(QString::fromUtf8(deletedMessage));
}

void registerPartnerArticlePriceCleanup()
{
    ui::registerForm<TfrmPartenerArticol_StergerePreturi>(u"TfrmPartenerArticol_StergerePreturi"_s);
}

} // namespace masterdata
