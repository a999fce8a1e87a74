#pragma once

#include "ui/nomenclature_form.h"

#include <QUrl>

class QLabel;
class QPushButton;

namespace masterdata {

// The bulk correction of the orders' destinations: one row per distinct group, country and city,
// corrected in the grid and applied to every order holding it.
class TfrmCorectieDestinatie : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmCorectieDestinatie();

    // Fills the work table afresh from the orders and reads it.
    void refill();
    // "Corecteaza": the orders take the corrections of the complete rows; the window closes.
    void Corecteaza();
    QPushButton *btnCorecteaza() const { return m_corecteaza; }

private:
    QPushButton *m_corecteaza = nullptr;
};

// The operation types of the bookings' to-do lists; editable only with the right to change them.
class TfrmToDoListTipOpRezervare : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmToDoListTipOpRezervare();

    QLabel *lblHelp() const { return m_help; }
    // The window's help page, as the company configured it (empty: none).
    QUrl helpAddress() const;

private:
    QLabel *m_help = nullptr;
};

// The transport modes not discontinued, by name: the drop-down of the order windows.
QStringList activeTransportModes(db::Conn conn);

// "Corectii Destinatii" of the order list: the work table made anew, the window shown.
void showDestinationCorrection();

inline constexpr const char *incompleteCorrectionMessage =
    "Trebuie sa corectati toate informatiile (DestinatieCorectata,TaraCorectata,OrasCorectat) !";
inline constexpr const char *noHelpAddressMessage = "Adresa paginii de ajutor nu este configurata";

void registerInternalOrderSideForms();

} // namespace masterdata
