#pragma once

#include "ui/nomenclature_form.h"

#include <QVariantMap>
#include <optional>

class QMenu;

namespace ui {
class RadioGroup;
}

namespace masterdata {

// The partner list and the partner picker of the system. The server search loads the partners
// whose name or fiscal code matches; a local filter narrows the loaded rows by name. "Ok" hands
// the chosen partner to the partner card's hidden dataset (`TfrmPartenerForma`), where callers
// read it. Windows that work on one partner are reached by class and opened through their
// invokable `showForPartner(const QString &partener)`.
class TfrmPartener : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmPartener();

    // Search group " Cauta ".
    QLineEdit *cxTextEdit_CautaPartener() const { return m_cauta; }
    QComboBox *cxComboBox_Cauta() const { return m_pozitie; }      // "Inceput", "Mijloc", "Sfarsit"
    QComboBox *cxComboBox_Partener() const { return m_coloana; }   // "partener", "cod_cci"
    ui::RadioGroup *rgPartener() const { return m_stare; }         // "Activ", "Discontinued"
    // Filter group " Filtru ".
    QLineEdit *cxTextEdit_FiltruPartener() const { return m_filtru; }
    // Set by the callers to say who opened the list.
    QLabel *lblSourceForm() const { return m_lblSourceForm; }
    QLabel *lblMeniu() const { return m_lblMeniu; }
    QMenu *popupMenu() const { return m_menu; }
    QPushButton *btnQuery() const { return m_query; }
    QPushButton *btnDetaliu() const { return m_detaliu; }
    QPushButton *btnExportDate() const { return m_exportDate; }

    // The server search by the search group.
    void CautaPartener();
    // Reads the last search again, or every partner before any search; a row in edit is written
    // first.
    void QueryClick();
    // Narrows the loaded rows to names holding the filter text.
    void FiltruPartener();
    // Opens the card on the current partner (an empty card when the list has no row).
    void DetaliuAdaugareClick();
    // Where the popup menu opens: the window's left edge + 500, at the menu label's top.
    QPoint menuPosition() const;
    void showMenu();
    // The current row's partner; empty without a row.
    QString currentPartener() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_cauta = nullptr;
    QComboBox *m_pozitie = nullptr;
    QComboBox *m_coloana = nullptr;
    ui::RadioGroup *m_stare = nullptr;
    QLineEdit *m_filtru = nullptr;
    QLabel *m_lblSourceForm = nullptr;
    QLabel *m_lblMeniu = nullptr;
    QMenu *m_menu = nullptr;
    QPushButton *m_query = nullptr;
    QPushButton *m_detaliu = nullptr;
    QPushButton *m_exportDate = nullptr;
};

// The card that receives the list's choice.
inline constexpr const char *partnerCardClass = "TfrmPartenerForma";

// A search column other than "partener" and "cod_cci".
inline constexpr const char *searchColumnMessage = "Cautarea se face doar dupa partener sau cod_cci";

// Opens the partner list modally; on "Ok" the chosen partner's row as the card holds it (no
// fields when the list had no row), otherwise nothing.
std::optional<QVariantMap> pickPartener(QWidget *parent);

void registerPartnerList();

} // namespace masterdata
