/*
 * Searches partners over a period and clears da_nu_persoana_juridica on the rows the operator
 * selects. CautaClick runs a database function with the two dates, then readList loads corectie_pj
 * into m_ds, which feeds the grid. ModificaClick writes to the partener table row by row and
 * reloads the same list. Showing the window only sets the dates; the dataset is first opened by
 * one of the two buttons.
 */
#include "services/partner/partner_services.h"

#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "shell/login_state.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"
#include "ui/nomenclature_decl.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <optional>

namespace services {

using namespace Qt::StringLiterals;

namespace {

constexpr const char *question = "Sigur doriti updatarea da_nu_persoana_juridica la randurile selectate?";
constexpr const char *updatedMessage = "S-a updatat da_nu_persoana_juridica pentru partenerii selectati!";

} // namespace

TfrmCorectareDaNuPersoanaJuridica::TfrmCorectareDaNuPersoanaJuridica()
    : m_ds(ui::readOnlyQuery(u"select * from corectie_pj"_s))
{
    setObjectName(u"frmCorectareDaNuPersoanaJuridica"_s);
    setWindowTitle(u"frmCorectareDaNuPersoanaJuridica"_s);
    resize(800, 600);
    auto *layout = new QVBoxLayout(this);

    auto *period = new QGroupBox(u"Perioada"_s, this);
    auto *form = new QFormLayout(period);
    m_dataInceput = new ui::DateEdit(period);
    m_dataInceput->setObjectName(u"DataInceput"_s);
    m_dataSfirsit = new ui::DateEdit(period);
    m_dataSfirsit->setObjectName(u"DataSfirsit"_s);
    form->addRow(u"DataInceput"_s, m_dataInceput);
    form->addRow(u"Data de sfirsit"_s, m_dataSfirsit);
    auto *top = new QHBoxLayout;
    top->addWidget(period);
    m_cauta = new QPushButton(u"Cauta"_s, this);
    m_modifica = new QPushButton(u"Modifica"_s, this);
    top->addWidget(m_cauta);
    top->addWidget(m_modifica);
    top->addStretch(1);
    layout->addLayout(top);

    m_grid = new ui::DataGrid(this);
    m_grid->setStyleSheetName(u"StandardKUV"_s);
    m_grid->setColumns({ui::ColumnSpec(u"partener"_s), ui::ColumnSpec(u"cod_cci"_s),
                        ui::ColumnSpec(u"da_nu_persoana_juridica"_s)});
    m_grid->setFilterRowVisible(true);
    m_grid->setMultiSelect(true);
    m_grid->setSource(&m_ds);
    layout->addWidget(m_grid, 1);

    connect(m_cauta, &QPushButton::clicked, this, [this] { platform::guarded([this] { CautaClick(); }); });
    connect(m_modifica, &QPushButton::clicked, this, [this] { platform::guarded([this] { ModificaClick(); }); });
}

TfrmCorectareDaNuPersoanaJuridica::~TfrmCorectareDaNuPersoanaJuridica()
{
    // The grid is a child widget, deleted by the QWidget destructor after the member m_ds is
    // already gone, so it has to let go of the dataset here.
    m_grid->setSource(nullptr);
}

void TfrmCorectareDaNuPersoanaJuridica::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored; skipping them keeps the dates the operator has entered. A show from the program
    // sets both dates again.
    if (event->spontaneous())
        return;
    m_dataInceput->setDate(shell::gl().glData_co.date());
    m_dataSfirsit->setDate(platform::today());
}

void TfrmCorectareDaNuPersoanaJuridica::readList()
{
    if (m_ds.isOpen())
        m_ds.refresh();
    else
        m_ds.open();
}

void TfrmCorectareDaNuPersoanaJuridica::CautaClick()
{
    {
        platform::WaitCursor wait;
        try {
            db::dmKUV().query(db::Conn::pgConn, u"select o_corectare_da_nu_persoana_juridica(:pdata_incep, :pdata_sf)"_s,
                              {{u"pdata_incep"_s, m_dataInceput->date()}, {u"pdata_sf"_s, m_dataSfirsit->date()}});
        } catch (const platform::KuvError &e) {
            // A failed search is shown but does not end the call: readList still runs and the grid
            // gets what corectie_pj holds.
            platform::showMessage(u"Eroare"_s + e.message());
        }
    }
    readList();
}

void TfrmCorectareDaNuPersoanaJuridica::ModificaClick()
{
    if (!platform::askYesNo(QString::fromUtf8(question)))
        return;
    // The error text is kept until the block ends, so the WaitCursor is destroyed before a message
    // appears and the list is reloaded before the error is thrown.
    std::optional<QString> failure;
    {
        platform::WaitCursor wait;
        const int partener = m_ds.indexOf(u"partener"_s);
        // each update commits by itself: the rows updated before a failure stay updated
        for (int row : m_grid->selectedSourceRows()) {
            m_grid->setCurrentSourceRow(row);
            const QString name = m_ds.value(row, partener).toString();
            try {
                // The update goes straight to the partener table, finding the row by its name and
                // bypassing m_ds, so the grid shows the new flag only after readList.
                db::dmKUV().exec(db::Conn::pgConn,
                                 u"update partener set da_nu_persoana_juridica = false where partener = :partener"_s,
                                 {{u"partener"_s, name}});
            } catch (const platform::KuvError &e) {
                failure = u"Eroare:  "_s + name + e.message();
                // The first failure stops the run: with A, B and C selected and B refused, A stays
                // changed, C is not tried and the message names B.
                break;
            }
        }
    }
    if (!failure)
        platform::showMessage(QString::fromUtf8(updatedMessage));
    if (failure) {
        // The reload comes before the throw because rows updated ahead of the failure have already
        // changed in the table.
        platform::guarded([this] { readList(); });
        throw platform::KuvError(*failure);
    }
    readList();
}

} // namespace services
