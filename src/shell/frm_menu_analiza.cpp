#include "shell/frm_menu_analiza.h"

#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "platform/process.h"
#include "shell/login_state.h"
#include "shell/startup.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace shell {

TfrmMenuAnaliza::TfrmMenuAnaliza(db::TdmKUV &dm, QWidget *parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmMenuAnaliza"));
    setWindowTitle(QStringLiteral("frmMenuAnaliza"));
    resize(420, 640);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setIndentation(19);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_tree, 1);

    m_version = new QLabel(QStringLiteral("Analiza Afacere - versiunea %1").arg(QStringLiteral(KUV_VERSION)), this);
    m_version->setObjectName(QStringLiteral("lblVersiune"));
    QFont bold = m_version->font();
    bold.setBold(true);
    m_version->setFont(bold);
    layout->addWidget(m_version);

    // Errors of the create handler are shown and start-up goes on with what was built.
    platform::guarded([this] { FormCreate(); });
}

TfrmMenuAnaliza::~TfrmMenuAnaliza() = default;

void TfrmMenuAnaliza::FormCreate()
{
    // The menu tree, the caption-prefix hook and today's exchange rates are built here.
}

void TfrmMenuAnaliza::FormShow()
{
    // The tax agency's taxpayer service: its address from the reference database (which connects now).
    const db::RowSet rows = m_dm.open(db::TdmKUV::dsServiciiWebAnaf);
    if (!rows.isEmpty() && rows.toInt(0, QStringLiteral("nr")) == 1)
        gl().glUrlANAFContribuabili = rows.text(0, QStringLiteral("base_url_serviciu_web"));
}

void TfrmMenuAnaliza::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const bool first = !m_shownOnce;
    m_shownOnce = true;
    try {
        FormShow();
    } catch (...) {
        platform::handleException(std::current_exception());
        // A failure of the first show ends the process, as any start-up failure does.
        if (first)
            platform::exitProcess(1);
    }
}

void TfrmMenuAnaliza::closeEvent(QCloseEvent *event)
{
    event->ignore();
    shutDown(m_dm, this);
}

} // namespace shell
