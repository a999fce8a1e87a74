/*
 * Shows the list of public entities kept in the kuv_gen database beside the partners with the same
 * fiscal code, and sets da_nu_bugetar on those partners. linkConnection takes the host and port
 * from config_kuv, and kuvGenLinkConnection turns them into the text both SQL statements hand to
 * dblink as :pLegatura. When the program shows the window, readList sets that parameter, opens
 * m_ds and fills the title label with the publication date. ActualizareClick updates the partener
 * table and then reloads. ListaClick instead queries over the pgConKuvGen connection and opens the
 * address it finds.
 */
#include "services/partner/partner_services.h"

#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "ui/data_grid.h"
#include "ui/nomenclature_decl.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace services {

using namespace Qt::StringLiterals;

namespace {

// The list of the reference database beside the company's partners of the same fiscal code.
const QString entitatiSql =
    u"with ep as (select cif, data_publicare "
    "              from dblink(:pLegatura, 'select cif, data_publicare from anaf_entitati_publice') "
    "                   as t(cif text, data_publicare date)) "
    "select ep.cif, ep.data_publicare, partener.partener::varchar(100) as partener, partener.da_nu_bugetar "
    "  from ep left outer join partener on ep.cif = partener.cod_cci "
    " order by ep.cif"_s;

// Marks every partner whose fiscal code is on the list (an unset flag too); a partner already marked
// is not written.
const QString actualizareSql =
    u"update partener set da_nu_bugetar = true "
    " where cod_cci in (select cif from dblink(:pLegatura, 'select cif from anaf_entitati_publice') as t(cif text)) "
    "   and da_nu_bugetar is not true"_s;

constexpr const char *noDateTitle = "Data publicare necompletata, contactati KUV.";
constexpr const char *dateTitle = "Entitati publice la data ";
constexpr const char *updatedMessage = "Partenerii au fost actualizati.";

QString connValue(const QString &value)
{
    QString v = value;
    // Backslashes are doubled before quotes are escaped; in the other order the backslash added
    // for a quote would itself be doubled and the quote would end the value early. So a'b becomes
    // 'a\'b' and a\b becomes 'a\\b'.
    v.replace(u"\\"_s, u"\\\\"_s);
    v.replace(u"'"_s, u"\\'"_s);
    // The outer quotes let an empty value, or one with spaces, still count as a single value in
    // the connection string.
    return u"'"_s + v + u"'"_s;
}

// The link to the reference database, where config_kuv says it is.
QString linkConnection()
{
    const db::RowSet config =
        db::dmKUV().query(db::Conn::pgConn, u"select ip_kuv_gen, port_kuv_gen from config_kuv limit 1"_s);
    // Without a settings row there is no host to link to, so the call stops here before row 0 is
    // read.
    if (config.isEmpty())
        throw platform::KuvError(u"config_kuv nu are nici o inregistrare"_s);
    return kuvGenLinkConnection(config.text(0, u"ip_kuv_gen"_s), config.text(0, u"port_kuv_gen"_s));
}

} // namespace

QString kuvGenLinkConnection(const QString &host, const QString &port)
{
    // a reference server that does not answer is given up after ten seconds
    return u"dbname=kuv_gen host="_s + connValue(host) + u" port="_s + connValue(port) +
           u" user=kuv password=tizvab connect_timeout=10"_s;
}

TfrmEntitatiPublice::TfrmEntitatiPublice()
    : m_ds(ui::readOnlyQuery(entitatiSql))
{
    setObjectName(u"frmEntitatiPublice"_s);
    setWindowTitle(u"frmEntitatiPublice"_s);
    resize(700, 600);
    auto *layout = new QVBoxLayout(this);

    m_titlu = new QLabel(this);
    m_titlu->setObjectName(u"lblTitlu"_s);
    QFont f = m_titlu->font();
    f.setBold(true);
    m_titlu->setFont(f);
    layout->addWidget(m_titlu);

    auto *top = new QHBoxLayout;
    m_actualizare = new QPushButton(u"Actualizare da_nu_bugetar in tabela partener"_s, this);
    top->addWidget(m_actualizare);
    top->addStretch(1);
    m_lista = new QLabel(u"Lista entitatilor publice (ANAF)"_s, this);
    m_lista->setObjectName(u"lblLista"_s);
    m_lista->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so the label's mouse events are caught in eventFilter, which
    // calls ListaClick.
    m_lista->installEventFilter(this);
    QFont lf = m_lista->font();
    lf.setUnderline(true);
    m_lista->setFont(lf);
    top->addWidget(m_lista);
    layout->addLayout(top);

    m_grid = new ui::DataGrid(this);
    m_grid->setStyleSheetName(u"StandardKUV"_s);
    m_grid->setColumns({ui::ColumnSpec(u"cif"_s), ui::ColumnSpec(u"partener"_s), ui::ColumnSpec(u"da_nu_bugetar"_s)});
    m_grid->setFilterRowVisible(true);
    m_grid->setGroupByBoxVisible(false);
    m_grid->setSource(&m_ds);
    layout->addWidget(m_grid, 1);

    // the navigator: the list is only read, so it cancels and filters
    auto *nav = new QHBoxLayout;
    auto navButton = [&](const QString &text, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        b->setObjectName(u"nav_"_s + tip);
        b->setProperty("kuvNoTranslate", true);
        nav->addWidget(b);
        return b;
    };
    QToolButton *cancel = navButton(u"Cancel"_s, u"Cancel"_s);
    connect(cancel, &QToolButton::clicked, this, [this] {
        platform::guarded([this] {
            if (m_ds.isEditing())
                m_ds.cancel();
        });
    });
    QToolButton *filter = navButton(u"Filter"_s, u"Filter"_s);
    filter->setCheckable(true);
    // Set before toggled is connected, so this initial state does not call setFilterActive; only
    // later toggles do.
    filter->setChecked(true);
    connect(filter, &QToolButton::toggled, this, [this](bool on) { m_grid->setFilterActive(on); });
    nav->addStretch(1);
    layout->addLayout(nav);

    connect(m_actualizare, &QPushButton::clicked, this, [this] { platform::guarded([this] { ActualizareClick(); }); });
}

TfrmEntitatiPublice::~TfrmEntitatiPublice()
{
    // m_ds is destroyed before the QWidget base deletes the child grid, so the grid must drop its
    // source first.
    m_grid->setSource(nullptr);
}

void TfrmEntitatiPublice::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    platform::guarded([this] { readList(); });
}

bool TfrmEntitatiPublice::eventFilter(QObject *watched, QEvent *event)
{
    // The release of any mouse button counts as a click, and returning true keeps the event from
    // the label itself.
    if (watched == m_lista && event->type() == QEvent::MouseButtonRelease) {
        platform::guarded([this] { ListaClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmEntitatiPublice::readList()
{
    // The old rows and title go first, so if linkConnection or the opening throws, no earlier list
    // stays under an outdated date.
    m_ds.close();
    m_titlu->clear();
    m_ds.setParam(u"pLegatura"_s, linkConnection());
    m_ds.open();
    const int data = m_ds.indexOf(u"data_publicare"_s);
    // Rows are ordered by cif, and the date of the first one stands for the whole list.
    const QVariant publicare = m_ds.rowCount() > 0 ? m_ds.value(0, data) : QVariant();
    // An empty list and a first row without a valid date end the same way: the dataset is closed,
    // so no undated list is shown, and the title says so.
    if (publicare.isNull() || !publicare.toDate().isValid()) {
        m_ds.close();
        m_titlu->setText(QString::fromUtf8(noDateTitle));
        return;
    }
    m_titlu->setText(QString::fromUtf8(dateTitle) + publicare.toDate().toString(u"dd.MM.yyyy"_s));
}

void TfrmEntitatiPublice::ActualizareClick()
{
    db::dmKUV().exec(db::Conn::pgConn, actualizareSql, {{u"pLegatura"_s, linkConnection()}});
    // An open dataset already has its link parameter and title, so rereading its rows is enough.
    // After an undated list or a failed readList it is closed, and the whole of readList is
    // needed.
    if (m_ds.isOpen())
        m_ds.refresh();
    else
        readList();
    // Reached only when both the update and the reload went through without an exception.
    platform::showMessage(QString::fromUtf8(updatedMessage));
}

void TfrmEntitatiPublice::ListaClick()
{
    const db::RowSet page = db::dmKUV().query(
        db::Conn::pgConKuvGen,
        u"select base_url_serviciu_web from servicii_web_anaf where serviciu_web = 'entitati_publice' and not discontinued"_s);
    // With no active address in the table the click does nothing and shows no message.
    if (page.isEmpty())
        return;
    platform::shell().execute(this, u"open"_s, page.text(0, 0));
}

} // namespace services
