#pragma once

// The two company lookup dialogs of the partner card: they show what a public source says of a
// company and let the operator tick what the card takes over.

#include "services/lookup/cui_open_api.h"
#include "services/report/cui_mfin.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace masterdata {

// The rows both dialogs share: a read-only box per value and its take-over tick.
class CuiLookupDialog : public QDialog {
    Q_OBJECT
public:
    // The caller's form name; the dialog reads the caller's answer only for "frmPartenerForma".
    QString frm;

    QLineEdit *cxTextEdit1Cui = nullptr;
    QLineEdit *cxTextEdit2Adresa = nullptr;
    QLineEdit *cxTextEdit3Localitate = nullptr; // the company-data dialog only
    QLineEdit *cxTextEdit4Nume = nullptr;
    QLineEdit *cxTextEdit5Telefon = nullptr;
    QLineEdit *cxTextEdit6NrInmatriculare = nullptr;
    QLineEdit *cxTextEdit6_1J = nullptr;
    QLineEdit *cxTextEdit6_2Nr = nullptr;
    QLineEdit *cxDateEdit6_3Data = nullptr; // "dd.MM.yyyy" or empty
    QLineEdit *cxTextEdit7NrAutorizatie = nullptr;
    QLineEdit *cxTextEdit8Judet = nullptr;
    QLineEdit *cxTextEdit10CodPostal = nullptr;
    QCheckBox *cxCheckBox2Adresa = nullptr;
    QCheckBox *cxCheckBox3Localitate = nullptr;
    QCheckBox *cxCheckBox4Nume = nullptr;
    QCheckBox *cxCheckBox5Telefon = nullptr;
    QCheckBox *cxCheckBox6NrInmatriculare = nullptr;
    QCheckBox *cxCheckBox7NrAutorizatie = nullptr;
    QCheckBox *cxCheckBox8Judet = nullptr;
    QCheckBox *cxCheckBox9DaNuPlatitoareTVA = nullptr; // the VAT-payer indicator (disabled)
    QCheckBox *cxCheckBox9PlatitoareTVA = nullptr;
    QCheckBox *cxCheckBox10CodPostal = nullptr;
    QPushButton *cxButton2 = nullptr;

    // The registration date shown (invalid when the box is empty).
    QDate registrationDate() const;
    void setRegistrationDate(const QDate &date);

protected:
    CuiLookupDialog(const QString &name, bool withLocality);
    // Empties every box and the indicator; the ticks stay as the operator left them.
    void clearBoxes();
};

class TfrmCuiOpenApi : public CuiLookupDialog {
    Q_OBJECT
public:
    TfrmCuiOpenApi();
    // The company-data lookup: fills r (see lookup::cuiOpenApi).
    void CuiOpenAPI(const QString &pCui, lookup::CuiOpenApiRaspuns &r) { lookup::cuiOpenApi(pCui, r); }

protected:
    void showEvent(QShowEvent *event) override;
};

class TfrmCuiMinisterulFinantelorPublice : public CuiLookupDialog {
    Q_OBJECT
public:
    TfrmCuiMinisterulFinantelorPublice();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};

void registerCuiLookupDialogs();

} // namespace masterdata
