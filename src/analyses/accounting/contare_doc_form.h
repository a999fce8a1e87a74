#pragma once

#include "analyses/base/analysis_form.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace analyses::accounting {

// The accounting entries of one calendar month with their errors, the default and the
// company's own account assignment, and the correction window of an entry's document.
class TfrmContare_Doc : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmContare_Doc(QWidget *parent = nullptr);

    QPushButton *btnAtribuireImplicita() const { return m_implicit; }
    QPushButton *btnContarePersonalizata() const { return m_custom; }
    QPushButton *btnFiltruErori() const { return m_errors; }
    QPushButton *btnModificareDocument() const { return m_modif; }
    // The warning under the grid about invoices issued on the computer and never printed.
    QLabel *lblNelistate() const { return m_nelistate; }
    QLabel *lblHelp() const { return m_help; }

    void AtribuireConturiImplicite();
    void ContarePersonalizata();
    void FiltruErori();
    void ModificareDocument();

    // The company's own assignment function for a fiscal code, empty when it has none.
    static QString customFunction(const QString &codCci);
    // Whether "Contare Personalizata" is shown for a fiscal code.
    static bool customShown(const QString &codCci);

protected:
    void showEvent(QShowEvent *event) override;
    void checkSearch() override;
    void runSearch() override;

private:
    static QString companyField(const QString &field);

    QPushButton *m_implicit = nullptr;
    QPushButton *m_custom = nullptr;
    QPushButton *m_errors = nullptr;
    QPushButton *m_modif = nullptr;
    QLabel *m_nelistate = nullptr;
    QLabel *m_help = nullptr;
};

// The currencies and dates of the bank deposits of the month for which no rate is recorded.
class TfrmDepozit_bancar_curs_verif : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDepozit_bancar_curs_verif(QWidget *parent = nullptr);

    ui::DataGrid *grid() const { return m_grid; }
    const db::RowSet &rows() const { return m_rows; }
    // Reads the pairs again; returns how many there are.
    int requery();

private:
    ui::DataGrid *m_grid = nullptr;
    db::RowSet m_rows;
};

void registerContareDoc();

} // namespace analyses::accounting
