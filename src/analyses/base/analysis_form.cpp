#include "analyses/base/analysis_form.h"

#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "shell/frm_grid_style.h"
#include "shell/login_state.h"
#include "ui/busy_bar.h"
#include "ui/grid_handover.h"
#include "ui/date_edit.h"
#include "ui/frm_export_grid.h"
#include "ui/nomenclature_form.h"
#include "ui/translation_hook.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace analyses {

using shell::gl;

namespace {

QDate endOfMonth(const QDate &d)
{
    return QDate(d.year(), d.month(), 1).addMonths(1).addDays(-1);
}

} // namespace

std::pair<QDate, QDate> defaultPeriod(PeriodDefault variant)
{
    const QDate today = platform::today();
    const shell::LoginState &s = gl();
    switch (variant) {
    case PeriodDefault::None:
    case PeriodDefault::TodayEndOnly:
        return {QDate(), today};
    case PeriodDefault::AccountingMonthDb: {
        // The month of the accounting date; without one, the month after the opening balance.
        const db::RowSet rs = db::dmKUV().query(db::Conn::pgConn, QStringLiteral(
            "select data_co, data_sold_initial from aplicatie where aplicatie = 'Contabilitate'"));
        if (rs.isEmpty())
            return {};
        QDate start = rs.date(0, QStringLiteral("data_co"));
        if (!start.isValid() && rs.date(0, QStringLiteral("data_sold_initial")).isValid())
            start = rs.date(0, QStringLiteral("data_sold_initial")).addDays(1);
        return {start, start.isValid() ? endOfMonth(start) : QDate()};
    }
    case PeriodDefault::AccountingDates:
        return {s.glData_co.date(), s.glData_co_sf.date()};
    case PeriodDefault::AccountingDatesIncep:
        return {s.glData_co_incep.date(), s.glData_co_sf.date()};
    case PeriodDefault::MonthBeforeAccounting: {
        const QDate co = s.glData_co.date();
        return {QDate(co.year(), co.month(), 1).addDays(-1), co.addDays(-1)};
    }
    case PeriodDefault::YearToEndOfMonth:
        return {QDate(today.year(), 1, 1), endOfMonth(today)};
    case PeriodDefault::MonthToToday:
        return {QDate(today.year(), today.month(), 1), today};
    case PeriodDefault::YesterdayToday:
        return {today.addDays(-1), today};
    case PeriodDefault::TodayToday:
        return {today, today};
    case PeriodDefault::DaysBack30:
        return {today.addDays(-30), today};
    case PeriodDefault::DocumentDays:
        return {today.addDays(-s.glEmitent_select_zile_doc), today};
    }
    return {};
}

AnalysisForm::AnalysisForm(const AnalysisSpec &spec, QWidget *parent) : QWidget(parent), m_spec(spec)
{
    setObjectName(spec.componentName);
    setWindowTitle(spec.caption);
    resize(1000, 640);
    m_layout = new QVBoxLayout(this);

    m_top = new QHBoxLayout;
    auto *period = new QGroupBox(QStringLiteral(" Perioada contabila dorita "), this);
    auto *pl = new QHBoxLayout(period);
    pl->addWidget(new QLabel(QStringLiteral("Data de inceput"), period));
    m_start = new ui::DateEdit(period);
    m_start->setObjectName(QStringLiteral("DataInceput"));
    m_start->setDate(spec.initialStart);
    pl->addWidget(m_start);
    pl->addWidget(new QLabel(QStringLiteral("Data de sfirsit"), period));
    m_end = new ui::DateEdit(period);
    m_end->setObjectName(QStringLiteral("DataSfarsit"));
    pl->addWidget(m_end);
    m_search = new QPushButton(QStringLiteral("Cauta"), period);
    m_search->setToolTip(QStringLiteral("cauta"));
    pl->addWidget(m_search);
    m_top->addWidget(period);
    connect(m_search, &QPushButton::clicked, this, &AnalysisForm::Cauta);

    if (spec.currency) {
        auto *cur = new QGroupBox(this);
        auto *cl = new QHBoxLayout(cur);
        cl->addWidget(new QLabel(QStringLiteral("MonRef"), cur));
        m_currency = new QLineEdit(cur);
        m_currency->setObjectName(QStringLiteral("Edit2"));
        m_currency->setMaxLength(3);
        m_currency->setMaximumWidth(60);
        cl->addWidget(m_currency);
        auto *pick = new QPushButton(QStringLiteral("..."), cur);
        pick->setMaximumWidth(28);
        cl->addWidget(pick);
        cl->addWidget(new QLabel(QStringLiteral("Curs"), cur));
        m_rate = new QLineEdit(cur);
        m_rate->setObjectName(QStringLiteral("Edit3"));
        m_rate->setMaximumWidth(90);
        cl->addWidget(m_rate);
        m_top->addWidget(cur);
        connect(pick, &QPushButton::clicked, this, [this] { platform::guarded([this] { pickCurrency(); }); });
    }

    if (!spec.quickFilterFields.isEmpty()) {
        auto *filter = new QGroupBox(QStringLiteral("Filtru"), this);
        auto *fl = new QHBoxLayout(filter);
        m_quickField = new QComboBox(filter);
        m_quickField->setObjectName(QStringLiteral("ComboBox1"));
        m_quickField->addItems(spec.quickFilterFields);
        if (!spec.preselectedFilterField.isEmpty())
            m_quickField->setCurrentText(spec.preselectedFilterField);
        m_quickText = new QLineEdit(filter);
        m_quickText->setObjectName(QStringLiteral("Edit1"));
        fl->addWidget(m_quickField);
        fl->addWidget(m_quickText, 1);
        m_top->addWidget(filter, 1);
        connect(m_quickText, &QLineEdit::textChanged, this, [this] { platform::guarded([this] { quickFilter(); }); });
        connect(m_quickField, &QComboBox::currentTextChanged, this, [this] { platform::guarded([this] { quickFilter(); }); });
    } else {
        m_top->addStretch(1);
    }
    m_layout->addLayout(m_top);

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setStyleSheetName(spec.styleSheet);
    m_layout->addWidget(m_grid, 1);
    // Entering the grid while its group-by box shows makes its group footers always visible.
    m_grid->view()->installEventFilter(this);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_panel->setLineWidth(2);
    m_panel->setFixedHeight(18);
    m_panel->setVisible(false);
    m_layout->addWidget(m_panel);

    auto *bottom = new QHBoxLayout;
    if (spec.exportButtons) {
        m_exportBar = new ui::ExportBar(this, m_grid);
        bottom->addWidget(m_exportBar);
    }
    if (spec.printButton) {
        auto *print = new QPushButton(QStringLiteral("Print"), this);
        connect(print, &QPushButton::clicked, this, [this] {
            platform::guarded([this] {
                QPrinter printer(QPrinter::HighResolution);
                printer.setDocName(m_spec.componentName);
                m_grid->setPrintTitle(m_spec.componentName);
                QPrintDialog dialog(&printer, this);
                if (dialog.exec() == QDialog::Accepted)
                    m_grid->print(&printer);
            });
        });
        bottom->addWidget(print);
    }
    if (!spec.layoutKey.isEmpty()) {
        auto *layoutButton = new QPushButton(QStringLiteral("Salvare/Restaurare Mod Prezentare Grid"), this);
        connect(layoutButton, &QPushButton::clicked, this,
                [this] { platform::guarded([this] { shell::showGridStyle(m_spec.layoutKey, m_grid); }); });
        bottom->addWidget(layoutButton);
    }
    bottom->addStretch(1);
    m_labelNo = new QLabel(QStringLiteral("Nr.Inregistrari:"), this);
    m_labelNo->setObjectName(QStringLiteral("LabelNo"));
    bottom->addWidget(m_labelNo);
    m_layout->addLayout(bottom);
}

AnalysisForm::~AnalysisForm() = default;

void AnalysisForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A restore from minimised keeps the period and currency the operator typed.
    if (event->spontaneous())
        return;
    platform::guarded([this] {
        if (m_spec.period != PeriodDefault::None && (!m_spec.firstShowOnly || !m_shownOnce)) {
            const auto [start, end] = defaultPeriod(m_spec.period);
            if (m_spec.period != PeriodDefault::TodayEndOnly)
                m_start->setDate(start);
            m_end->setDate(end);
            if (m_spec.period == PeriodDefault::TodayEndOnly)
                m_start->setFocus();
        }
        m_shownOnce = true;
        if (m_currency) {
            m_currency->setText(QStringLiteral("Lei"));
            m_rate->setText(QStringLiteral("1"));
        }
    });
}

void AnalysisForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_spec.translate)
        platform::guarded([this] { ui::translateForm(this); });
}

bool AnalysisForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->view() && event->type() == QEvent::FocusIn) {
        auto *box = m_grid->findChild<QWidget *>(QStringLiteral("GroupByBox"));
        if (box && box->isVisible())
            m_grid->setGroupFootersVisible(true);
    }
    return QWidget::eventFilter(watched, event);
}

void AnalysisForm::closeEvent(QCloseEvent *event)
{
    // The window is only hidden; forms that close their query show an empty grid next time,
    // with the layout and the filter text kept.
    if (m_spec.closeQueryOnHide) {
        db::RowSet::Builder b;
        for (int c = 0; c < m_rows.columnCount(); ++c)
            b.addColumn(m_rows.columnName(c), m_rows.columnType(c), m_rows.columnScale(c));
        loadRows(b.finish());
    }
    QWidget::closeEvent(event);
}

void AnalysisForm::pickCurrency()
{
    if (ui::NomenclatureForm *picker = ui::openPicker(QStringLiteral("TfrmMoneda"))) {
        if (!picker->dataset().isOpen())
            picker->dataset().open();
        m_currency->setText(picker->dataset().field(QStringLiteral("moneda")).toString());
    }
}

void AnalysisForm::validate()
{
    if (!m_currency)
        return;
    if (m_currency->text().trimmed().isEmpty()) {
        platform::showMessage(QString::fromUtf8(currencyMissingMessage));
        throw platform::SilentAbort{};
    }
    // A rate that is not a number is refused like a zero or a negative one.
    bool ok = false;
    const double rate = QLocale().toDouble(m_rate->text().trimmed(), &ok);
    if (!ok || rate <= 0) {
        platform::showMessage(QString::fromUtf8(rateInvalidMessage));
        throw platform::SilentAbort{};
    }
}

db::Params AnalysisForm::queryParams() const
{
    db::Params p;
    if (!m_spec.startParam.isEmpty())
        p[m_spec.startParam] = m_start->date();
    if (!m_spec.endParam.isEmpty())
        p[m_spec.endParam] = m_end->date();
    return p;
}

void AnalysisForm::writeDataList(db::Conn conn)
{
    db::Params p{{QStringLiteral("pDataIncep"), m_start->date()}, {QStringLiteral("pDataSf"), m_end->date()}};
    QString sql = QStringLiteral("update data_list set data_incep = :pDataIncep, data_sf = :pDataSf");
    if (m_currency) {
        sql += QStringLiteral(", moneda_raportare = :pMoneda, curs_raportare = :pCurs");
        p[QStringLiteral("pMoneda")] = m_currency->text().trimmed();
        p[QStringLiteral("pCurs")] = QLocale().toDouble(m_rate->text().trimmed());
    }
    db::dmKUV().exec(conn, sql, p);
}

void AnalysisForm::loadRows(const db::RowSet &rows)
{
    m_rows = rows;
    ui::handOverRows(*m_grid, rows);
    for (const QString &field : m_spec.footerSums) {
        if (m_grid->columnIndex(field) < 0)
            continue;
        ui::ColumnSpec &c = m_grid->column(field);
        if (c.footer == ui::SummaryKind::None && c.footerFormat.isEmpty()) {
            c.footer = ui::SummaryKind::Sum;
            c.footerFormat = m_spec.sumFormat;
            c.groupFooter = ui::SummaryKind::Sum;
            c.groupFooterFormat = m_spec.sumFormat;
        }
    }
    if (m_spec.roleColumns)
        applyRoleColumns();
    m_grid->refreshSummaries();
    m_labelNo->setText(QStringLiteral("Nr.Inregistrari:") + QString::number(rows.rowCount()));
}

void AnalysisForm::runSearch()
{
    beforeSearch();
    if (m_spec.writeDataList)
        writeDataList(m_spec.dataListConn);
    loadRows(db::dmKUV().query(m_spec.conn, m_spec.sql, queryParams()));
    afterSearch();
}

void AnalysisForm::Cauta()
{
    // A second click while a search runs does nothing.
    if (m_searching)
        return;
    m_searching = true;
    m_search->setEnabled(false);
    struct Done {
        AnalysisForm *f;
        ~Done()
        {
            f->m_searching = false;
            f->m_search->setEnabled(true);
        }
    } done{this};

    platform::guarded([this] {
        switch (m_spec.search) {
        case SearchKind::Busy:
            validate();
            ui::withBusyBar(m_panel, [this] { runSearch(); });
            if (m_quickText)
                m_quickText->setFocus();
            break;
        case SearchKind::Cursor: {
            validate();
            platform::WaitCursor hourglass;
            runSearch();
            m_grid->view()->setFocus();
            break;
        }
        case SearchKind::Plain:
            validate();
            runSearch();
            break;
        case SearchKind::Transaction: {
            platform::WaitCursor hourglass;
            db::TdmKUV &dm = db::dmKUV();
            dm.exec(db::Conn::pgConn, QStringLiteral("begin"));
            try {
                beforeSearch();
                writeDataList(db::Conn::pgConn);
                const db::RowSet rows = dm.query(db::Conn::pgConn, m_spec.sql, queryParams());
                dm.exec(db::Conn::pgConn, QStringLiteral("commit"));
                loadRows(rows);
                afterSearch();
            } catch (...) {
                try {
                    dm.exec(db::Conn::pgConn, QStringLiteral("rollback"));
                } catch (...) {
                }
                platform::showMessage(platform::exceptionText(std::current_exception()));
            }
            break;
        }
        }
    });
}

void AnalysisForm::quickFilter()
{
    if (!m_quickText)
        return;
    const QString text = m_quickText->text().trimmed();
    // An empty text removes the filter, so rows whose column is empty stay visible.
    if (text.isEmpty())
        m_grid->setFilter({});
    else
        m_grid->setFilter({{m_quickField->currentText(), ui::FilterOp::Like, text + QLatin1Char('%')}});
}

void AnalysisForm::applyRoleColumns()
{
    const db::RowSet rs = db::dmKUV().open(db::TdmKUV::dsRolForma, {{QStringLiteral("pemitent"), gl().glUser},
                                                                  {QStringLiteral("pforma_win"), m_spec.componentName},
                                                                  {QStringLiteral("ptabela"), QStringLiteral("-")}});
    for (int r = 0; r < rs.rowCount(); ++r) {
        const int column = m_grid->columnIndex(rs.text(r, QStringLiteral("coloana")));
        if (column < 0)
            continue; // a column this grid does not have
        const bool visible = rs.toBool(r, QStringLiteral("vizibil"));
        m_grid->column(rs.text(r, QStringLiteral("coloana"))).visible = visible;
        m_grid->view()->setColumnHidden(column, !visible);
    }
}

} // namespace analyses
