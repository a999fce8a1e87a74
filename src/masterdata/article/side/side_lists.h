#pragma once

#include "ui/nomenclature_form.h"

namespace masterdata {

// The extra EAN codes of the article named by `pArticol`, set by the card before it shows the window.
class TfrmArticolCodEAN : public ui::NomenclatureForm {
    Q_OBJECT
    Q_PROPERTY(QString pArticol READ pArticol WRITE setPArticol)
public:
    TfrmArticolCodEAN();
    QString pArticol() const { return m_pArticol; }
    // A window already shown reads the new article's codes at once (a row in edit is kept).
    void setPArticol(const QString &articol);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QString m_pArticol;
};

// The authors of the card's book; the rows are read anew at every show and let go on close.
class TfrmArtAutoriCarte : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmArtAutoriCarte();

protected:
    void hideEvent(QHideEvent *event) override;
};

} // namespace masterdata
