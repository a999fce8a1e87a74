#pragma once

#include "analyses/base/analysis_form.h"

#include <span>

class QLabel;

namespace analyses::receivables {

// The receivables analyses that are declarations alone, registered with registerAnalyses.
std::span<const AnalysisSpec> receivablesAnalyses();
// The declaration of a receivables form by class (the two forms with code included); an empty
// one for another class.
AnalysisSpec receivablesSpec(const QString &className);

// Registers every form of the family in ui::FormRegistry.
void registerReceivablesForms();

inline constexpr const char *rateHintLabel =
    "Apasati butonul Cauta dupa ce setati moneda si cursul  de referinta dorite pentru reevaluare";

// The open and settled documents of one partner, opened from the partner list. Modal.
class TfrmRestIncPlCrt : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmRestIncPlCrt(QWidget *parent = nullptr);
    const QString &partener() const { return m_partener; }
    QLabel *hintLabel() const { return m_hint; }

public slots:
    // The partner list's "RestDeIncasatCurent": the partner's documents in lei at rate 1 (written
    // into data_list first, so the figures are in the currency the boxes show), then the window,
    // modal. Reachable by name: QMetaObject::invokeMethod(form, "showForPartner", Q_ARG(QString, p)).
    void showForPartner(const QString &partener);

protected:
    db::Params queryParams() const override;

private:
    QString m_partener;
    QLabel *m_hint = nullptr;
};

// Credit limits against exposure: read on every show, an error shown in a message box.
class TfrmAnalizaLimitaCreditare : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmAnalizaLimitaCreditare(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace analyses::receivables
