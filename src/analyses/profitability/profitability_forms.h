#pragma once

#include "analyses/base/analysis_form.h"
#include "analyses/base/pivot_analysis_form.h"

#include <QElapsedTimer>
#include <span>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace ui {
class ChartView;
class PivotGrid;
class RowSetSource;
} // namespace ui

namespace analyses::profitability {

inline constexpr const char *anEmptyMessage = "Completati anul pentru care doriti sa faceti analiza!";
inline constexpr const char *anErrorPrefix = "Eroare = ";
inline constexpr const char *lunaNeinchisaMessage = "Nu puteti face verificari pe luni neinchise contabil!";
inline constexpr const char *startAfterEndMessage = "Data_incep este mai mare decat Data_sf!";
inline constexpr const char *endBeforeStartMessage = "Data_sf este mai mica decat Data_incep!";
inline constexpr const char *cursuriLipsaMessage =
    "Aveti cursuri lipsa in perioada ceruta! Completati cursurile lipsa si reveniti!";
inline constexpr const char *nrZileText = "Numar zile in Perioada de analiza :";

// The cost and result analyses that need no code of their own.
std::span<const AnalysisSpec> profitabilityAnalyses();

// Registers every cost and result analysis.
void registerProfitabilityForms();

// Post-calculation entries of a period, with a clock of the search's running time: shown at the
// first search, ticking each second while the search runs, then keeping the last time shown.
class TfrmAnaliza_Profitabilitate : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmAnaliza_Profitabilitate(QWidget *parent = nullptr);
    QLabel *clock() const { return m_clock; }
    QTimer *timer() const { return m_timer; }

protected:
    void runSearch() override;

private:
    void tick();
    QLabel *m_clock = nullptr;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_started;
};

// Profitability per cost centre by IFRS position: the server fills a table of the session's own,
// read on the same connection; "&Cumulat in perioada" opens its sums once a search succeeded.
class TfrmAnalizaProfitabilitateCentreCost : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmAnalizaProfitabilitateCentreCost(QWidget *parent = nullptr);
    QPushButton *btnCumulat() const { return m_cumulat; }

protected:
    void runSearch() override;

private:
    void showCumulat();
    QPushButton *m_cumulat = nullptr;
};

// The cost-centre table of the last search summed per IFRS position, read each time the
// profitability per cost centre shows it.
class TfrmAnalizaProfitabilitateCentrCostCumulat : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmAnalizaProfitabilitateCentrCostCumulat(QWidget *parent = nullptr);
    // Reads the sums (a failure is shown) and shows the window, modal.
    void showSums();
};

// Profit and loss of whole months with the consolidated value in EUR at the rate typed in "Curs"
// (the newest EUR rate on show; empty: no EUR value).
class TfrmAnalizaProfitSiPierdere : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmAnalizaProfitSiPierdere(QWidget *parent = nullptr);
    QLineEdit *Moneda() const { return m_moneda; }
    QLineEdit *Curs() const { return m_curs; }

protected:
    void showEvent(QShowEvent *event) override;
    void beforeSearch() override;
    void afterSearch() override;
    db::Params queryParams() const override;

private:
    QLineEdit *m_moneda = nullptr;
    QLineEdit *m_curs = nullptr;
    QVariant m_pCurs;
};

// Expenses of a typed year per account, month by month.
class TfrmAnalizaCheltuieliAnuale : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmAnalizaCheltuieliAnuale(QWidget *parent = nullptr);
    QLineEdit *Anul() const { return m_an; }

protected:
    void runSearch() override;
    db::Params queryParams() const override;

private:
    QLineEdit *m_an = nullptr;
    QDate m_incep, m_sf;
};

// Profitability per group, subgroup and brand over closed accounting months: leaving a period box
// checks it (a month not closed, then the order of the dates) and snaps it to its month's bound;
// a refusal keeps the focus in the box.
class TfrmAnalizaProfitabilitatePeGrupeSubgrupeBranduri : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmAnalizaProfitabilitatePeGrupeSubgrupeBranduri(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void runSearch() override;

private:
    // The check of a box as leaving it runs it; false when refused (said, focus back in the box).
    bool checkBox(ui::DateEdit *box);
    int m_checksPending = 0;
    bool m_refocusing = false; // a refusal takes the focus back: the box it leaves is not left
};

// Daily availability of banks and cash in a pivot, beside a pivot of the day's rates; the
// availability opens only when at most one weekday rate is missing.
class TfrmAnalizaDisponibilBancaCasa_PivotGrid : public PivotAnalysisForm {
    Q_OBJECT
public:
    explicit TfrmAnalizaDisponibilBancaCasa_PivotGrid(QWidget *parent = nullptr);
    ui::PivotGrid *ratesPivot() const { return m_rates; }
    const db::RowSet &rateRows() const;
    ui::ChartView *chart() const { return m_chart; }
    ui::ChartView *ratesChart() const { return m_ratesChart; }
    // The missing weekday rates the last search counted.
    qint64 missingRates() const { return m_missing; }

protected:
    void runSearch() override;
    void afterClose() override;

private:
    ui::PivotGrid *m_rates = nullptr;
    ui::RowSetSource *m_ratesSource = nullptr;
    ui::ChartView *m_chart = nullptr;
    ui::ChartView *m_ratesChart = nullptr;
    qint64 m_missing = -1;
};

} // namespace analyses::profitability
