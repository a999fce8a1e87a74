#pragma once

// The windows reached from the partner list that work on one partner (the client sheet, the
// products sold) or on all of them (the export of the partners with their bank accounts), and
// the smaller partner lists: all partners' work points, commissions by days late, and the
// article groups of the partners' web sites.

#include "ui/editable_dataset.h"
#include "ui/nomenclature_form.h"

#include <QDialog>
#include <functional>

class QPushButton;

namespace masterdata {

// The client sheet of one partner, built on the server for this client program.
class TfrmFisaClientS : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmFisaClientS();
    // Builds the partner's sheet, reads it and shows it modally.
    Q_INVOKABLE void showForPartner(const QString &partener);
};

// The stock articles one partner received, bought or sent back, line by line.
class TfrmProduseVandute : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmProduseVandute();
    // Reads the partner's lines and shows them modally.
    Q_INVOKABLE void showForPartner(const QString &partener);
};

// The active partners with their bank accounts, written to a spreadsheet.
class TfrmPartenerExportDate : public QDialog {
    Q_OBJECT
public:
    TfrmPartenerExportDate();

    QPushButton *btnExport() const { return m_export; }
    ui::EditableDataset &dataset() { return m_ds; }

    // The button: asks for the file, writes the partners and tells how it went.
    void ExportClick();

    // The save-file dialog: the chosen name, empty when cancelled. Tests install a stand-in; an
    // empty function restores the file dialog. Returns the previous one.
    using SaveDialog = std::function<QString(QWidget *parent, const QString &filter, const QString &proposed)>;
    static SaveDialog setSaveDialog(SaveDialog dialog);

private:
    ui::EditableDataset m_ds;
    QPushButton *m_export = nullptr;
};

// Every active partner once per bank account (once, with empty bank columns, without one),
// ordered by partner, bank and currency.
extern const char *const partenerExportSql;

// All the windows above.
void registerPartnerReports();
// Their lists (in frm_partener_liste.cpp).
void registerPartnerLists();

} // namespace masterdata
