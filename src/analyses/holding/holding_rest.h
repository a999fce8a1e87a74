#pragma once

#include "analyses/holding/holding_forms.h"

#include <QPoint>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace analyses::holding {

// The holding's open receivables and payables at two cut-off dates ("Emise pina la": documents
// issued up to; the second: receipts and payments counted up to), with a reference currency and
// rate for the ageing, and the seven summary lists of "Liste".
class HoldingRestForm : public HoldingAnalysisForm {
    Q_OBJECT
public:
    // The lists of "Liste", in the menu's order.
    static QStringList listItems();
    // The report project the lists print through, in the working folder's rpt_kuv.
    static QString listProject();

    ui::DateEdit *cxDateEdit1() const { return dateBoxes().value(0); }
    ui::DateEdit *cxDateEdit2() const { return dateBoxes().value(1); }
    QLineEdit *currencyBox() const { return m_currency; }
    QLineEdit *rateBox() const { return m_rate; }
    QPushButton *btnListe() const { return m_liste; }
    QMenu *listMenu() const { return m_menu; }
    // Where "Liste" opens its menu: the centre of the window.
    QPoint listMenuPoint() const;
    // Opens the menu of lists.
    void Liste();
    // Runs the list at a position of the menu; its failures are raised.
    void runList(int index);
    // The rows the last list read.
    const db::RowSet &listRows() const { return m_listRows; }

protected:
    HoldingRestForm(const AnalysisSpec &spec, const QString &currencyName, const QString &rateName);
    // The reference currency and the rate typed as a positive number ("." or the workstation's
    // decimal mark); after the form's message, nothing.
    std::optional<QString> checkedRate(const char *currencyMessage, const char *rateMessage) const;

private:
    QLineEdit *m_currency = nullptr;
    QLineEdit *m_rate = nullptr;
    QPushButton *m_liste = nullptr;
    QMenu *m_menu = nullptr;
    db::RowSet m_listRows;
};

// "Rest de incasat / plata la data": the open documents, or their ageing by due date in the
// reference currency, as the combo box chooses; the grid's columns are those of the result.
class TfrmHoldingRest : public HoldingRestForm {
    Q_OBJECT
public:
    TfrmHoldingRest();
    QComboBox *ComboBox2() const { return m_items; }
    // The items of the combo box, in order.
    static QStringList items();
    QString searchSql() const { return querySql(); }

protected:
    void applyPeriod() override;
    QString querySql() const override;
    db::Params queryParams() const override;
    void runSearch() override;

private:
    bool ageing() const;
    QComboBox *m_items = nullptr;
};

// "Rest de Incasat / Plata pe Scadente Cumulat": the ageing by due date in the reference currency,
// in the designed columns.
class TfrmHoldingRestDeIncasatPlataPeScadenteCumulat : public HoldingRestForm {
    Q_OBJECT
public:
    TfrmHoldingRestDeIncasatPlataPeScadenteCumulat();

protected:
    void applyPeriod() override;
    db::Params queryParams() const override;
    void runSearch() override;
};

inline constexpr const char *currencyMissingCumulatMessage = "Completati moneda de referinta!";
inline constexpr const char *rateInvalidCumulatMessage = "Completati cursul de referinta pozitiv!";

void registerHoldingRestForms();

} // namespace analyses::holding
