#include "shell/frm_menu_analiza.h"

#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "shell/login_state.h"
#include "shell/menu_dispatch.h"
#include "shell/startup.h"
#include "shell/traducere.h"
#include "ui/form_registry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace shell {

// One row per granted path from a top-level item down to a granted item without children (at most
// four levels), captions in the operator's language.
const char *const TfrmMenuAnaliza::dsMeniuSql =
    "select a.emitent, a.aplicatie, "
    "coalesce(lb.menukuv_lang, b.menukuv)::varchar(50) as nod_1, b.scv as scv_1, "
    "b.menukuv::varchar(50) as id_traducere, "
    "coalesce(lc.menukuv_lang, c.menukuv)::varchar(50) as nod_2, c.scv as scv_2, "
    "c.menukuv::varchar(50) as id_traducere_1, "
    "coalesce(ld.menukuv_lang, d.menukuv)::varchar(50) as nod_3, d.scv as scv_3, "
    "d.menukuv::varchar(50) as id_traducere_2, "
    "coalesce(le.menukuv_lang, e.menukuv)::varchar(50) as nod_4, e.scv as scv_4, "
    "e.menukuv::varchar(50) as id_traducere_3 "
    "from emitent_menukuv a "
    "inner join emitent em on em.emitent = a.emitent "
    "inner join menukuv b on b.menukuv = a.menukuv and b.aplicatie = a.aplicatie and b.menukuv_sup is null "
    "left outer join menukuv_lang lb on lb.menukuv = b.menukuv and lb.aplicatie = b.aplicatie and lb.lang = em.lang "
    "left outer join menukuv c on c.menukuv_sup = b.menukuv and c.aplicatie = b.aplicatie "
    "left outer join menukuv_lang lc on lc.menukuv = c.menukuv and lc.aplicatie = c.aplicatie and lc.lang = em.lang "
    "left outer join menukuv d on d.menukuv_sup = c.menukuv and d.aplicatie = c.aplicatie "
    "left outer join menukuv_lang ld on ld.menukuv = d.menukuv and ld.aplicatie = d.aplicatie and ld.lang = em.lang "
    "left outer join menukuv e on e.menukuv_sup = d.menukuv and e.aplicatie = d.aplicatie "
    "left outer join menukuv_lang le on le.menukuv = e.menukuv and le.aplicatie = e.aplicatie and le.lang = em.lang "
    "where a.emitent = :emitent and a.aplicatie = 'Analiza Afacere' "
    "and coalesce(e.menukuv, d.menukuv, c.menukuv, b.menukuv) in "
    "(select menukuv from emitent_menukuv where emitent = :emitent1) "
    "order by a.emitent, scv_1, nod_1, scv_2, nod_2, scv_3, nod_3, scv_4, nod_4";

CaptionPrefixHook::CaptionPrefixHook(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
    if (QWidget *active = QApplication::activeWindow())
        prefix(active);
}

bool CaptionPrefixHook::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (w->isWindow())
            prefix(w);
    }
    return false;
}

void CaptionPrefixHook::prefix(QWidget *window)
{
    const QString name = gl().glSchema.toUpper();
    const QString caption = window->windowTitle();
    if (!caption.contains(name))
        window->setWindowTitle(name + QStringLiteral(" - ") + caption);
}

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
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // a leaf of a form not built yet is greyed and does nothing
        if (item && !(item->flags() & Qt::ItemIsEnabled))
            return;
        platform::guarded([this] { TreeView1Click(); });
    });
    // Expanding or collapsing a node selects it.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) { m_tree->setCurrentItem(item); });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) { m_tree->setCurrentItem(item); });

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

QString TfrmMenuAnaliza::nodeId(const QTreeWidgetItem *item)
{
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

void TfrmMenuAnaliza::buildTree(QTreeWidget *tree, const db::RowSet &rows)
{
    static const char *const captions[] = {"nod_1", "nod_2", "nod_3", "nod_4"};
    static const char *const ids[] = {"id_traducere", "id_traducere_1", "id_traducere_2", "id_traducere_3"};
    int cCaption[4], cId[4];
    for (int k = 0; k < 4; ++k) {
        cCaption[k] = rows.require(QLatin1String(captions[k]));
        cId[k] = rows.require(QLatin1String(ids[k]));
    }
    auto addNode = [tree](QTreeWidgetItem *parent, const QString &caption, const QString &id) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, caption);
        item->setData(0, Qt::UserRole, id);
        return item;
    };

    // Each row is one granted path of menu ids from a top-level item down to a granted item. Nodes
    // are told apart by their menu id under the same parent, never by caption: two items whose
    // captions read the same (a shared translation, a leaf named like a group) are two nodes, so
    // no granted item is ever folded into another. Rows of the same item share its node.
    auto childById = [tree](QTreeWidgetItem *parent, const QString &id) -> QTreeWidgetItem * {
        const int n = parent ? parent->childCount() : tree->topLevelItemCount();
        for (int i = n - 1; i >= 0; --i) {
            QTreeWidgetItem *child = parent ? parent->child(i) : tree->topLevelItem(i);
            if (nodeId(child) == id)
                return child;
        }
        return nullptr;
    };
    for (int r = 0; r < rows.rowCount(); ++r) {
        QTreeWidgetItem *node = nullptr;
        for (int k = 0; k < 4; ++k) {
            if (rows.isNull(r, cId[k]))
                continue;
            const QString id = rows.text(r, cId[k]);
            QTreeWidgetItem *found = childById(node, id);
            node = found ? found : addNode(node, rows.text(r, cCaption[k]), id);
        }
    }
}

void TfrmMenuAnaliza::followUnbuiltLeaves()
{
    // A leaf whose form is not registered yet is greyed, and enables itself once it is. Leaves
    // without a form of the table stay as they are.
    auto update = [this](const QString &changedClass) {
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            QTreeWidgetItem *item = *it;
            if (item->childCount() > 0)
                continue;
            const QString formClass = formClassForMenuId(nodeId(item));
            if (formClass.isEmpty() || (!changedClass.isEmpty() && formClass != changedClass))
                continue;
            const bool built = ui::FormRegistry::instance().has(formClass);
            item->setFlags(built ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
        }
    };
    update(QString());
    connect(&ui::FormRegistry::instance().registrations(), &ui::FormRegistrations::changed, this,
            [update](const QString &className) { update(className); });
}

void TfrmMenuAnaliza::FormCreate()
{
    LoginState &s = gl();
    // 1. the tree starts empty
    m_tree->clear();

    // 2. the operator's language, read again
    {
        const db::RowSet lang = m_dm.open(db::TdmKUV::dsEmitentLang, {{QStringLiteral("emitent"), s.glUser}});
        s.glEmitent.sLang = lang.isEmpty() ? QString() : lang.text(0, QStringLiteral("lang")).left(15);
    }

    // 3. the menu query
    const db::RowSet menu = m_dm.query(db::Conn::conKUV, QString::fromUtf8(dsMeniuSql),
                                       {{QStringLiteral("emitent"), s.glUser}, {QStringLiteral("emitent1"), s.glUser}});
    if (menu.isEmpty()) {
        platform::showMessage(QString::fromUtf8(noRightsMessage));
        throw platform::SilentAbort{};
    }

    // 4. the tree
    buildTree(m_tree, menu);
    followUnbuiltLeaves();

    // 5. the caption prefix of every window
    m_hook = new CaptionPrefixHook(this);

    // 6. today's exchange rates
    try {
        m_dm.execute(db::TdmKUV::PgSQL_PreluareCursBNR);
    } catch (...) {
        platform::showMessage(QString::fromUtf8(rateErrorMessage) + platform::exceptionText(std::current_exception()));
    }
}

void TfrmMenuAnaliza::FormShow()
{
    if (!gl().glEmitent.sLang.isEmpty())
        platform::guarded([this] { frmTRaducere().Traducere(this); });

    // The tax agency's taxpayer service: its address from the reference database (which connects now).
    // When that database cannot be reached the error is shown and the program goes on without it.
    try {
        const db::RowSet rows = m_dm.open(db::TdmKUV::dsServiciiWebAnaf);
        if (!rows.isEmpty() && rows.toInt(0, QStringLiteral("nr")) == 1)
            gl().glUrlANAFContribuabili = rows.text(0, QStringLiteral("base_url_serviciu_web"));
    } catch (...) {
        platform::handleException(std::current_exception());
    }
}

void TfrmMenuAnaliza::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A restore from minimised is no show of the operator's: nothing is read again.
    if (!event->spontaneous())
        FormShow();
}

void TfrmMenuAnaliza::refreshAccountingDates()
{
    LoginState &s = gl();
    const db::RowSet rows = m_dm.open(db::TdmKUV::dsAplicatie);
    const int cApl = rows.require(QStringLiteral("aplicatie"));
    const int cData = rows.require(QStringLiteral("data_co"));
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString apl = rows.text(r, cApl);
        if (apl == QLatin1String("Contabilitate"))
            s.glData_co = rows.dateTime(r, cData);
        else if (apl == QLatin1String("Postcalcul"))
            s.glData_postc = rows.dateTime(r, cData);
    }
    s.glData_co_incep = s.glData_co;
    s.glData_co_sf = s.glData_co_incep.addMonths(1).addDays(-1);
}

void TfrmMenuAnaliza::TreeView1Click()
{
    refreshAccountingDates();
    platform::WaitCursor hourglass;
    const QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || item->childCount() > 0)
        return;
    const QString formClass = formClassForMenuId(nodeId(item));
    if (!formClass.isEmpty())
        ui::FormRegistry::instance().show(formClass);
}

void TfrmMenuAnaliza::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (m_closing)
        return; // a close while the logout is being written
    m_closing = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_closing};
    shutDown(m_dm, this);
}

} // namespace shell
