#pragma once

#include "ui/close_guard.h"
#include "ui/editable_dataset.h"
#include "ui/record_binding.h"

#include <QDialog>
#include <memory>

class QLabel;

namespace ui {
class CardForm;
}

namespace masterdata {

// More of the article card's own row: book, rights and appearance data, in boxes over the card's
// dataset, so that an edit shows on both and the card's "Commit" stores it. "Autori" and
// "ComenziTipar" open the book's authors and print runs.
class TfrmArticolAlteInformatii : public QDialog {
    Q_OBJECT
public:
    TfrmArticolAlteInformatii();
    ui::RecordBinding &binding() { return *m_binding; }

protected:
    void changeEvent(QEvent *event) override;

private:
    ui::RecordBinding *m_binding = nullptr;
};

// The details of an animal kept as an article, one record in boxes, for the article named by the
// property `articol` (set by the card) and then for the card's current article.
class TfrmArticolDetaliiAnimale : public QDialog, public ui::CloseGuard {
    Q_OBJECT
    Q_PROPERTY(QVariant articol READ articol WRITE setArticol)
public:
    TfrmArticolDetaliiAnimale();
    ~TfrmArticolDetaliiAnimale() override;

    QVariant articol() const;
    void setArticol(const QVariant &articol);

    ui::EditableDataset &dataset() { return *m_ds; }
    ui::RecordBinding &binding() { return *m_binding; }
    QLabel *lblArticol() const { return m_label; }

    void Commit();
    void RollBack();
    void Adauga();
    void Sterge();

    bool mayClose() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void readSexes();

    std::unique_ptr<ui::EditableDataset> m_ds;
    ui::RecordBinding *m_binding = nullptr;
    QLabel *m_label = nullptr;
};

void registerArticleRecordForms();

} // namespace masterdata
