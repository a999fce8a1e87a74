#pragma once

#include <QWidget>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace db {
class RowSet;
class TdmKUV;
} // namespace db

namespace shell {

// Puts "<DATABASE> - " before the caption of every window that becomes active, once.
class CaptionPrefixHook : public QObject {
public:
    explicit CaptionPrefixHook(QObject *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;
    static void prefix(QWidget *window);
};

// The main window: the operator's menu tree. A click opens the form of the clicked item; closing
// the window is the system's shutdown.
class TfrmMenuAnaliza : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *noRightsMessage =
        "Nu aveti acordate drepturi detaliate pentru modulul Analiza Afacere !";
    static constexpr const char *rateErrorMessage =
        "o_curs_bnr - Nu se poate actualiza cursul BNR pentru ziua de azi. Eroare =  ";
    static constexpr const char *menuApplication = "Analiza Afacere";
    static const char *const dsMeniuSql;

    explicit TfrmMenuAnaliza(db::TdmKUV &dm, QWidget *parent = nullptr);
    ~TfrmMenuAnaliza() override;

    QTreeWidget *tree() const { return m_tree; }
    QLabel *versionLabel() const { return m_version; }
    bool hookInstalled() const { return m_hook != nullptr; }

    // The menu id of a node.
    static QString nodeId(const QTreeWidgetItem *item);
    // Builds the tree from the menu query's rows (captions nod_1..nod_4, menu ids id_traducere..
    // id_traducere_3): one node per menu item, placed by its ids.
    static void buildTree(QTreeWidget *tree, const db::RowSet &rows);

    // A click on the current node: accounting dates, then the node's form.
    void TreeView1Click();
    // Reads the accounting dates of table aplicatie into the login state.
    void refreshAccountingDates();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void followUnbuiltLeaves();

    db::TdmKUV &m_dm;
    QTreeWidget *m_tree = nullptr;
    QLabel *m_version = nullptr;
    CaptionPrefixHook *m_hook = nullptr;
    bool m_closing = false;
};

} // namespace shell
