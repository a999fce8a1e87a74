#pragma once

#include "ui/nomenclature_form.h"

#include <functional>
#include <memory>

class QComboBox;
class QLabel;

namespace formats {
class XlsWorkbook;
}

namespace masterdata {

// The official list of maximal medicine prices: imported from a named range of an .xls workbook
// into cana_medicamente, and its wholesale and retail prices carried into the articles of the same
// medicine code, after a copy of the articles is kept.
class TfrmActualizareCana : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmActualizareCana();
    ~TfrmActualizareCana() override;

    // The columns a range must have, in this order.
    static const QStringList &fieldsCana();
    // The address of the ministry's page of the list.
    static QString ministryAddress();

    // The workbook chooser: the chosen file, empty when cancelled. Tests answer it instead of the
    // operator; an empty function restores the dialog.
    using OpenDialog = std::function<QString(QWidget *parent, const QString &folder, const QString &filter)>;
    static void setOpenDialog(OpenDialog dialog);

    bool efectuatImport() const { return m_efectuatImport; }
    QComboBox *sheetList() const { return m_sheets; }
    QLabel *ministryLink() const { return m_link; }

    // "Alege fisier EXCEL"
    void AlegeFisierClick();
    // A name chosen in the sheet list: its rows become the list.
    void ImportSheet(const QString &name);
    // "Stergere"
    void StergereClick();
    // "Actualizare preturi in Articole"
    void ActualizarePreturiClick();

protected:
    void FormShow() override;

private:
    void importRows(const QString &name);
    bool hasRows();

    std::unique_ptr<formats::XlsWorkbook> m_book;
    QComboBox *m_sheets = nullptr;
    QLabel *m_link = nullptr;
    bool m_efectuatImport = false;
    QString m_selectedSheet;
};

void registerCanaForms();

} // namespace masterdata
