#pragma once

#include "db/rowset.h"
#include "ui/nomenclature_form.h"

#include <QDate>
#include <QWidget>

class QComboBox;
class QPushButton;

namespace ui {
class DateEdit;
}

namespace analyses::bi {

// The filters typed for a report definition; an empty text or an invalid date is not filled.
struct BiFilters {
    QString view; // the definition's `view`, qualifying the article filters
    QDate start;
    QDate end;
    QString grupaArticol;
    QString articol;
    QString grupaPartener;
    QString partener;
};

// The report's title: the period (when a date is filled; the other side blank when only one is),
// then the article and partner filters that are filled.
QString biTitle(const BiFilters &f);
// The WHERE clause: six conditions joined by " and " between two blanks, "True" for each filter
// that is empty; texts are quoted as SQL literals, dates as 'dd.mm.yy'.
QString biWhere(const BiFilters &f);
// A name usable as the view of the article filters: letters, digits and "_", not starting with a digit.
bool isPlainIdentifier(const QString &name);

inline constexpr const char *biStartMissing = "Completati data de inceput!";
inline constexpr const char *biEndMissing = "Completati data de sfarsit!";
inline constexpr const char *biOrderWrong = "Data de inceput este mai mare decat data de sfarsit!";
// The refusal of a view that is no plain name (%1: the view).
inline constexpr const char *biViewInvalid =
    "View-ul raportului (\"%1\") trebuie sa fie un nume simplu: litere, cifre si _, fara a incepe cu o cifra!";

// The business-intelligence print form: the operator picks a report definition, fills the
// filters it asks for and prints it through the report server.
class TfrmBusinessIntelligence : public QWidget {
    Q_OBJECT
public:
    TfrmBusinessIntelligence();

    QComboBox *cbRaport() const { return m_raport; }
    ui::DateEdit *DataInceput() const { return m_start; }
    ui::DateEdit *DataSfarsit() const { return m_end; }
    QComboBox *GrupaArticol() const { return m_grupaArticol; }
    QComboBox *Articol() const { return m_articol; }
    QComboBox *GrupaPartener() const { return m_grupaPartener; }
    QComboBox *Partener() const { return m_partener; }
    QPushButton *btnPrint() const { return m_print; }

    // Sets the filters by the flags of the chosen definition.
    void RaportChange();
    void PrintClick();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int definitionRow() const;
    void setList(QComboBox *box, bool on, const QString &sql);

    QComboBox *m_raport = nullptr;
    ui::DateEdit *m_start = nullptr;
    ui::DateEdit *m_end = nullptr;
    QComboBox *m_grupaArticol = nullptr;
    QComboBox *m_articol = nullptr;
    QComboBox *m_grupaPartener = nullptr;
    QComboBox *m_partener = nullptr;
    QPushButton *m_print = nullptr;
    db::RowSet m_definitions;
};

// The report definitions in an editable grid; inactive ones hidden until the filter changes.
class TfrmAdministrareBusinessIntelligence : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmAdministrareBusinessIntelligence();
};

void registerBusinessIntelligenceForms();

} // namespace analyses::bi
