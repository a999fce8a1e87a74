#pragma once

// The windows around the partner on the partner card: lists of the partner's own rows (work
// points, contact persons, delegates, bank accounts, accounts, turnover, insolvency remarks) and
// windows with more boxes on the card's own row.

#include "ui/nomenclature_form.h"
#include "ui/record_binding.h"

#include <QDialog>

class QLineEdit;

namespace masterdata {

// The partner card's row, when the card has been built; nullptr otherwise.
ui::EditableDataset *partnerCardRow();
// The partner on the card (null when the card has no row).
QVariant cardPartener();

// The turnover history of the card's partner, with an audit row for every change and deletion.
class TfrmPartenerCifraAfaceri : public ui::NomenclatureForm {
    Q_OBJECT
    Q_PROPERTY(QString frm READ frm WRITE setFrm)
public:
    TfrmPartenerCifraAfaceri();
    QString frm() const { return m_frm; }
    void setFrm(const QString &frm) { m_frm = frm; }
    // The disabled box naming the partner.
    QLineEdit *edtPartener() const { return m_partener; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void audit(const QString &actiune);

    QString m_frm;
    QLineEdit *m_partener = nullptr;
};

// More boxes on the card's own row: an edit shows on the card too and the card's "Commit" stores it;
// the card's right to change partners and its close guard apply.
class CardRowWindow : public QDialog {
    Q_OBJECT
public:
    ui::RecordBinding &binding() { return *m_binding; }

protected:
    CardRowWindow(const QString &name, const QList<ui::RecordField> &fields, bool translate);
    void changeEvent(QEvent *event) override;

private:
    ui::RecordBinding *m_binding = nullptr;
    bool m_translate = false;
};

class TfrmPartener_LimitaCreditare : public CardRowWindow {
    Q_OBJECT
public:
    TfrmPartener_LimitaCreditare();
};

class Tfrmpartener_AlteInformatii : public CardRowWindow {
    Q_OBJECT
public:
    Tfrmpartener_AlteInformatii();
};

class TfrmPartenerRaportare : public CardRowWindow {
    Q_OBJECT
public:
    TfrmPartenerRaportare();
};

void registerPartnerSatellites();
// Its parts.
void registerPartnerSatelliteLists();
void registerPartnerTurnover();
void registerPartnerCardRowWindows();

} // namespace masterdata
