#pragma once

#include <QWidget>

class QLabel;
class QTreeWidget;

namespace db {
class TdmKUV;
}

namespace shell {

// The main window: the operator's menu tree. Closing it is the system's shutdown.
class TfrmMenuAnaliza : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMenuAnaliza(db::TdmKUV &dm, QWidget *parent = nullptr);
    ~TfrmMenuAnaliza() override;

    QTreeWidget *tree() const { return m_tree; }
    QLabel *versionLabel() const { return m_version; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();

    db::TdmKUV &m_dm;
    QTreeWidget *m_tree = nullptr;
    QLabel *m_version = nullptr;
    bool m_shownOnce = false;
};

} // namespace shell
