#pragma once

// Windows that complete partner data: the public entities of the tax agency's list and the
// budget-funded flag they set, a partner's FTP accounts, and the correction of partners wrongly
// marked as legal persons.

#include "ui/editable_dataset.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace ui {
class DataGrid;
class DateEdit;
} // namespace ui

namespace services {

// The connection string of the reference database as the company database's dblink takes it:
// the host and port stored in config_kuv, each quoted as a connection-string value.
QString kuvGenLinkConnection(const QString &host, const QString &port);

// The tax agency's list of public entities, read from the reference database through the
// company database's link, beside the partners with the same fiscal code.
class TfrmEntitatiPublice : public QDialog {
    Q_OBJECT
public:
    TfrmEntitatiPublice();
    ~TfrmEntitatiPublice() override;

    ui::EditableDataset &dataset() { return m_ds; }
    ui::DataGrid *grid() const { return m_grid; }
    QLabel *lblTitlu() const { return m_titlu; }
    QLabel *lblLista() const { return m_lista; }
    QPushButton *btnActualizare() const { return m_actualizare; }

    // Reads the list again and titles it by its publication date.
    void readList();
    // "Actualizare da_nu_bugetar in tabela partener": marks the partners found on the list.
    void ActualizareClick();
    // The label: the agency's page of the list in the web browser.
    void ListaClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ui::EditableDataset m_ds;
    QLabel *m_titlu = nullptr;
    QLabel *m_lista = nullptr;
    QPushButton *m_actualizare = nullptr;
    ui::DataGrid *m_grid = nullptr;
};

// Partners marked as legal persons whose fiscal code is a personal code, found for a period, and
// the flag cleared on the rows the operator chooses.
class TfrmCorectareDaNuPersoanaJuridica : public QWidget {
    Q_OBJECT
public:
    TfrmCorectareDaNuPersoanaJuridica();
    ~TfrmCorectareDaNuPersoanaJuridica() override;

    ui::DateEdit *edDataInceput() const { return m_dataInceput; }
    ui::DateEdit *edDataSfirsit() const { return m_dataSfirsit; }
    ui::DataGrid *grid() const { return m_grid; }
    ui::EditableDataset &dataset() { return m_ds; }
    QPushButton *btnCauta() const { return m_cauta; }
    QPushButton *btnModifica() const { return m_modifica; }

    void CautaClick();
    void ModificaClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void readList();

    ui::EditableDataset m_ds;
    ui::DateEdit *m_dataInceput = nullptr;
    ui::DateEdit *m_dataSfirsit = nullptr;
    QPushButton *m_cauta = nullptr;
    QPushButton *m_modifica = nullptr;
    ui::DataGrid *m_grid = nullptr;
};

void registerPartnerServiceForms();

} // namespace services
