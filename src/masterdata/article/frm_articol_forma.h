#pragma once

#include "masterdata/article/label_renderer.h"
#include "masterdata/article/price_calc.h"
#include "ui/card_form.h"

class QFrame;
class QPushButton;
class QToolButton;

namespace ui {
class ArticlePicturePanel;
}

namespace masterdata {

// The article card: one row of `articol` over the ODBC connection, written with an optimistic
// check, or read only for an operator who may not change articles. It is also where the article
// list hands its choice over: callers read `articol` from its dataset.
class TfrmArticolForma : public ui::CardForm {
    Q_OBJECT
public:
    TfrmArticolForma();
    ~TfrmArticolForma() override;

    ui::EditableDataset &dsArticol() { return dataset(); }
    ui::EditableDataset &dsouArticol() { return dataset(); }
    PriceCalc &priceCalc() { return m_prices; }
    ui::ArticlePicturePanel *picturePanel() const { return m_picture; }
    QFrame *colourPanel() const { return m_colour; }

    // Loads an article, read only when asked. Refused with the close guard's message while the
    // card's row is not posted (returns false); otherwise returns whether the article was found.
    Q_INVOKABLE bool loadArticol(const QString &articol, bool readOnly);

    // Buttons (found by caption with button()); the navigator is the base's.
    void QueryClick();
    void CopiereClick();
    void GenereazaClick();
    void PreluareDinCatalogClick();
    void AfiseazaClick();
    void CalculClick();
    // "PrintCodB" and "PrintEticheta": the article's label through the report service, from the
    // stored row (refused with the close guard's message while changes are not posted).
    void PrintEtichetaArtClick();
    // The images "Print Cod_bare" and "Print Eticheta": the article's labels on the local printer.
    void PrintCodBareLocalClick();
    void PrintEtichetaLocalClick();
    // The label records of the last local print.
    const LabelData &dsCod_Bare() const { return m_labels; }
    // The side windows of the article open by their buttons' captions ("Cheltuieli", "Tip_Dealer", ...)
    // with openSideWindow().

    // The colour of the colour panel now.
    QColor panelColour() const;

protected:
    void showEvent(QShowEvent *event) override;
    void cardClosed() override;

private:
    void applyPriceRight();
    // Colours the panel after cod_culoare; a code that is no colour gives the button face, and
    // is said when `tell`.
    void colourPanel(bool tell);
    void fieldLeft(const QString &field);
    // Fills the label records with `copies` labels of the card's article; `withPrice` adds the
    // price without VAT and the unit.
    void fillLabels(int copies, bool withPrice);

    PriceCalc m_prices;
    ui::ArticlePicturePanel *m_picture = nullptr;
    QFrame *m_colour = nullptr;
    bool m_quietColour = false;
    LabelData m_labels;
};

void registerArticleCard();

} // namespace masterdata
