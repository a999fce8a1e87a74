#pragma once

#include "ui/nomenclature_form.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace ui {
class RadioGroup;
}

namespace masterdata {

// The order search of the order list and of the parent-order picker: a column chosen from the
// combo's own items, a match position ("Inceput", "Mijloc", "Sfarsit") and a text, over all orders
// or only those still open at the accounting date.
class OrderSearch {
public:
    // listColumns: what the list reads of each order; columns: the column box's items.
    OrderSearch(ui::NomenclatureForm &form, const QString &listColumns, const QStringList &columns);

    QGroupBox *box() const { return m_box; }
    QComboBox *columnCombo() const { return m_column; }
    QComboBox *matchCombo() const { return m_match; }
    QLineEdit *text() const { return m_text; }
    QPushButton *searchButton() const { return m_search; }
    ui::RadioGroup *status() const { return m_status; }

    // Reads the orders the boxes ask for; false (and nothing read) when the column is none of the
    // combo's items.
    bool run();

private:
    ui::NomenclatureForm &m_form;
    QString m_listColumns;
    QStringList m_columns;
    QGroupBox *m_box = nullptr;
    QComboBox *m_column = nullptr;
    QComboBox *m_match = nullptr;
    QLineEdit *m_text = nullptr;
    QPushButton *m_search = nullptr;
    ui::RadioGroup *m_status = nullptr;
};

// The internal orders: searched, edited and picked. Nothing is read until the first search.
class TfrmCom_int : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmCom_int();

    OrderSearch &search() { return m_search; }
    void cauta_com_int();
    // "Corectii Destinatii": the distinct destinations of the orders, to be corrected in bulk.
    void CorectiiDestinatii();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void readTransportModes();
    OrderSearch m_search;
};

// The parent-order picker: a read-only list with its own search.
class TfrmCom_int_sup : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmCom_int_sup();

    OrderSearch &search() { return m_search; }
    void cauta_com_int();

protected:
    void showEvent(QShowEvent *event) override;

private:
    OrderSearch m_search;
};

// A column outside the search combo's items.
inline constexpr const char *orderSearchColumnMessage = "Cautarea se face doar dupa coloanele din lista";

void registerInternalOrders();

} // namespace masterdata
