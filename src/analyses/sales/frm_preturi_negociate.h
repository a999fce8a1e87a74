#pragma once

#include "analyses/base/analysis_form.h"

class QPushButton;

namespace analyses::sales {

// The last invoice price of every legal-person customer and article since a date, beside the
// price negotiated in partener_articol; the last prices become negotiated ones where none exists.
class TfrmAnalizaVanzariCuPreturiNegociate : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmAnalizaVanzariCuPreturiNegociate(QWidget *parent = nullptr);

    QPushButton *btnAdaugareGlobala() const { return m_addAll; }

    // "Adaugare globala preturi negociate": the last invoice prices of the analysis date of the
    // current row, for the pairs without a negotiated price (raises the message without a row).
    void adaugareGlobala();

private:
    QPushButton *m_addAll = nullptr;
};

inline constexpr const char *noAnalysisRowMessage = "Nu aveti date in gridul de Analiza. Apasati butonul \"Cauta\"!";

// The last invoice price per customer and article (the grid query) and the insert of the missing
// negotiated prices, both for :pDataIncep.
extern const char *const PreturiNegociate_Query;
extern const char *const PreturiNegociate_Insert;

void registerNegotiatedPriceForm();

} // namespace analyses::sales
