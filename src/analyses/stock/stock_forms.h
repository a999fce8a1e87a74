#pragma once

#include "analyses/base/analysis_form.h"

#include <span>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace ui {
class ArticlePicturePanel;
}

namespace analyses::stock {

// The declaration of a stock form by class (an empty one for another class).
AnalysisSpec stockSpec(const QString &className);
// Registers every stock form in ui::FormRegistry.
void registerStockForms();

// A stock form with "Imagine": the current row's article picture in a panel over the grid.
class PictureStockForm : public AnalysisForm {
    Q_OBJECT
public:
    explicit PictureStockForm(const AnalysisSpec &spec, QWidget *parent = nullptr);
    ui::ArticlePicturePanel *picturePanel() const { return m_picture; }
    // "Imagine".
    void Imagine();

private:
    ui::ArticlePicturePanel *m_picture = nullptr;
};

// Current stock by batch; "Stoc zero" lists the exhausted batches instead, from the next search.
class TfrmAnaliza_Stoc_map : public PictureStockForm {
    Q_OBJECT
public:
    explicit TfrmAnaliza_Stoc_map(QWidget *parent = nullptr);
    QCheckBox *stocZero() const { return m_stocZero; }
    QLineEdit *containsText() const { return m_containsText; }
    QComboBox *containsField() const { return m_containsField; }
    // The contains-filter: one LIKE '%text%' condition on the chosen column.
    void containsFilter();

protected:
    QString querySql() const override;

private:
    QCheckBox *m_stocZero = nullptr;
    QLineEdit *m_containsText = nullptr;
    QComboBox *m_containsField = nullptr;
};

// Stock against recent sales, with the open batches of the selected row below.
class TfrmAnalizaEpuizareStoc : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmAnalizaEpuizareStoc(QWidget *parent = nullptr);
    ui::DataGrid *detailGrid() const { return m_detail; }
    // Shows the batches of the master's source row.
    void showBatches(int sourceRow);

protected:
    void afterSearch() override;

private:
    ui::DataGrid *m_detail = nullptr;
};

// The stock of one article per consignment holder, opened from the article list. Modeless.
class TfrmUJ_Stoc_Curent : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmUJ_Stoc_Curent(QWidget *parent = nullptr);
    const QString &articol() const { return m_articol; }

public slots:
    // The article list's "Stoc Curent": the article's stock, then the window.
    // Reachable by name: QMetaObject::invokeMethod(form, "showForArticle", Q_ARG(QString, a)).
    void showForArticle(const QString &articol);

protected:
    db::Params queryParams() const override;

private:
    QString m_articol;
};

} // namespace analyses::stock
