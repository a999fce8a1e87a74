#pragma once

#include "ui/nomenclature_form.h"

class QMenu;

namespace ui {
class RadioGroup;
}

namespace masterdata {

// The article list and the article picker of the system. The server search loads the articles
// whose chosen column matches the typed pattern; "Ok" hands the chosen article to the article
// card (`TfrmArticolForma`), where callers read it. Windows that work on one article are reached
// by class and opened through their invokable `showForArticle(const QString &articol)`.
class TfrmArticol : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmArticol();

    // Search group " Articol ".
    QComboBox *cxComboBox_Criteriu() const { return m_criteriu; } // the searched column
    QComboBox *cxComboBox_Cauta() const { return m_pozitie; }     // "Inceput", "Mijloc", "Sfarsit"
    QLineEdit *cxTextEdit1() const { return m_text; }
    ui::RadioGroup *cxRadioGroup_Produse() const { return m_produse; } // "active", "inactive", "toate"
    QPushButton *btnCauta() const { return m_cauta; }
    QPushButton *btnActualizareDetaliata() const { return m_detaliata; }
    QPushButton *btnActualizarePersonalizata() const { return m_personalizata; }
    QPushButton *btnPersonalizareCautare() const { return m_personalizareCautare; }
    QPushButton *btnPrintCodBare() const { return m_printCodBare; }
    QLabel *lblSourceForm() const { return m_lblSourceForm; }
    QLabel *lblMeniu() const { return m_lblMeniu; }
    QMenu *popupMenu() const { return m_menu; }
    // The popup entry of a caption; nullptr when there is none.
    QAction *menuAction(const QString &caption) const;

    // The server search by the search group.
    void CautaArticol();
    // "Cauta", the default button: the search, then the filter row's box of the second column
    // shown takes the focus.
    void CautaClick();
    // "Ok": the card holds the article the operator sees; a modal list then closes with 1.
    void OkClick();
    // "ActualizareDetaliata": the card on the current article, modally, read-only without the right.
    void ActualizareDetaliataClick();
    void ActualizarePersonalizataClick();
    void PersonalizareCautareClick();
    void PrintCodBareClick();
    void ActualizarePreturiLaCursClick();
    void ExportGridClick();
    // The article of the row the operator sees; empty when the grid shows none.
    QString currentArticol() const;
    QPoint menuPosition() const;
    void showMenu();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Loads the card on the article the operator sees; false (with the reason shown) when the
    // card does not hold it.
    bool loadCard(bool readOnly);
    void setArticolLangVisible(bool visible);
    // The filter row's box of a column (an index into the grid's columns); nullptr when none.
    QLineEdit *filterRowBox(int column) const;

    QComboBox *m_criteriu = nullptr;
    QComboBox *m_pozitie = nullptr;
    QLineEdit *m_text = nullptr;
    ui::RadioGroup *m_produse = nullptr;
    QPushButton *m_cauta = nullptr;
    QPushButton *m_detaliata = nullptr;
    QPushButton *m_personalizata = nullptr;
    QPushButton *m_personalizareCautare = nullptr;
    QPushButton *m_printCodBare = nullptr;
    QLabel *m_lblSourceForm = nullptr;
    QLabel *m_lblMeniu = nullptr;
    QMenu *m_menu = nullptr;
};

// The print-template chooser over `raport_tipizate`: the caller sets `pTipizat` and `pMoneda` and
// opens its dataset; it keeps its last parameters and rows.
class TfrmAlegeTipizat : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmAlegeTipizat();
};

// The card that receives the list's choice.
inline constexpr const char *articleCardClass = "TfrmArticolForma";

// The criterion box's items: the only columns a search may look in.
QStringList articleSearchCriteria();

// The grid's columns in their order, and the caption each shows.
QStringList articleListFields();
QString articleListCaption(const QString &field);

// Opens the article list modally; on "Ok" the chosen article as the card holds it (empty when the
// list had no row), otherwise nothing.
std::optional<QString> pickArticol(QWidget *parent);

void registerArticleList();

} // namespace masterdata
