#pragma once

#include "services/lookup/cui_open_api.h"
#include "services/report/cui_mfin.h"
#include "ui/card_form.h"

class QPushButton;
class QToolButton;

namespace masterdata {

// The partner card: one row of `partener`, read only unless the operator may add and change
// partners. It is also where the partner list hands its choice over: callers read `partener`
// (and `moneda_default`) from its dataset, loaded whether the card is on screen or not.
class TfrmPartenerForma : public ui::CardForm {
    Q_OBJECT
public:
    TfrmPartenerForma();
    ~TfrmPartenerForma() override;

    // The card's row; the master of the partner's satellite windows.
    ui::EditableDataset &dsPartener() { return dataset(); }
    ui::EditableDataset &dsouPartener() { return dataset(); }

    // Loads a partner (an empty key: no row, the operator appends a new partner), read only
    // unless the operator has the right to add and change partners. The caller then shows the card.
    void openPartner(const QVariant &partener);
    // Loads a partner as above and shows the card modally: the partner list's "Detaliu/Adaugare".
    Q_INVOKABLE void showForPartner(const QString &partener);

    // Buttons and links are found by caption with button() ("Detalii", "Puncte de Lucru", "mFinante", ...);
    // the e-mail picture.
    QToolButton *imgEmail() const { return m_email; }

    // The answers of the company lookups, read by their dialogs: the company-data service's, the
    // ministry's, and the numeric code of the last lookup. Each lookup starts from empty answers.
    struct Raspunsuri {
        lookup::CuiOpenApiRaspuns openApi;
        report::CuiMfinRezultat mfin;
        QString pCui;
    };
    const Raspunsuri &raspunsuri() const { return m_raspunsuri; }

    // The two company lookups behind the hidden buttons "OpenApi" and "M. FinanteVechi": the
    // dialog shows the answer, and after "OK" the ticked values go into the row (not posted).
    void OpenApiClick();
    void MFinanteVechiClick();

    // The colour of the fiscal-code box after the last check: true when it is red (not valid).
    bool codCciRed() const { return m_codCciRed; }

    // The authorities' public pages: host per authority (the paths are fixed).
    struct AuthorityHosts {
        QString mFinante = QStringLiteral("https://mfinante.gov.ro");
        QString onrc = QStringLiteral("https://portal.onrc.ro");
        QString anaf = QStringLiteral("https://www.anaf.ro");
    };
    static AuthorityHosts &authorityHosts();

protected:
    void rowPosted() override;

    // Fiscal-code work on the card's row: the check of the code when a row becomes current (also
    // while the card is hidden) and when the fiscal-code box is left; the VAT-at-collection check
    // after every post; the taxpayer lookup ("ANAF") and the VAT-at-collection view ("KUV").
public:
    void VerificareCodCCI();
    void VerificareTvaLaIncasare();
    void AnafClick();
    void KuvClick();

private:
    bool startLookup();
    QString cuiNumeric(const QString &codTastat);
    void openLink(const QString &address);

    QToolButton *m_email = nullptr;
    bool m_codCciRed = false;
    Raspunsuri m_raspunsuri;
};

void registerPartnerCard();

} // namespace masterdata
