/*
 * Lets the operator choose a chart analysis, runs its query and draws, prints or exports the
 * result. SeteazaRaport fills the boxes from the chosen analysis and must have run before
 * RuleazaClick, which writes the period, queries, and keeps the points in m_labels and m_values.
 * SetGraficData draws from those two members, so a change of marks, legend or chart kind needs no
 * new query. The lists for marks, kind, holding and custody are read by position, so their
 * captions must keep the order of the code that reads them.
 */
#include "analyses/charts/frm_analiza_grafice.h"

#include "analyses/base/analysis_form.h"
#include "db/dm_kuv.h"
#include "masterdata/article/frm_articol_list.h"
#include "platform/clock.h"
#include "platform/direct_printer.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "ui/chart_view.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_form.h"
#include "ui/radio_group.h"
#include "ui/translation_hook.h"

#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

namespace analyses::charts {

using namespace Qt::StringLiterals;

namespace {

// Start value of both the field and the scroll bar, so they agree when the form opens.
constexpr int defaultTopN = 15;
// Limits the scroll bar alone; a larger N can be typed into the field.
constexpr int maxTopBar = 30;

// Holds the replacement for the save dialog, one for all instances of the form. It starts empty,
// and askFileName then uses Qt's own dialog.
TfrmAnaliza_Grafice::SaveDialog &saveDialog()
{
    static TfrmAnaliza_Grafice::SaveDialog dialog;
    return dialog;
}

// An empty result means that no file was chosen; ExportClick then stops.
QString askFileName(QWidget *parent, const QString &filter, const QString &proposed)
{
    if (const auto &d = saveDialog())
        return d(parent, filter, proposed);
    return QFileDialog::getSaveFileName(parent, QString(), proposed, filter);
}

// Names the form class in which a value for the column can be picked. An empty result means there
// is none, and updateFilterPicker disables the button.
QString pickerOf(const QString &filterColumn)
{
    if (filterColumn == u"articol"_s)
        return u"TfrmArticol"_s;
    if (filterColumn == u"grupa_articol"_s)
        return u"TfrmGrupa_articol"_s;
    return {};
}

// Not editable, so the current text is one of the offered items or empty. This keeps the groupings
// and values within the lists chartQuery accepts.
QComboBox *pickList(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(false);
    c->setMinimumContentsLength(14);
    return c;
}

} // namespace

// Hands back the former dialog so that the caller can restore it later. Passing an empty one
// brings Qt's dialog back.
TfrmAnaliza_Grafice::SaveDialog TfrmAnaliza_Grafice::setSaveDialog(SaveDialog dialog)
{
    SaveDialog previous = std::move(saveDialog());
    saveDialog() = std::move(dialog);
    return previous;
}

// Builds the controls and gives them their start values first, and connects the signals last, so
// none of the handlers below runs on a half-built form.
TfrmAnaliza_Grafice::TfrmAnaliza_Grafice()
{
    setObjectName(u"frmAnaliza_Grafice"_s);
    setWindowTitle(u"Grafice"_s);
    resize(1200, 640);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *raportBox = new QGroupBox(u"Raport"_s, this);
    auto *rl = new QVBoxLayout(raportBox);
    m_raport = pickList(raportBox, u"cbRaport"_s);
    m_raport->setMinimumContentsLength(20);
    rl->addWidget(m_raport);
    top->addWidget(raportBox);

    m_period = new QGroupBox(u" Perioada "_s, this);
    auto *pl = new QHBoxLayout(m_period);
    m_start = new ui::DateEdit(m_period);
    m_start->setObjectName(u"dtpDataIncep"_s);
    m_end = new ui::DateEdit(m_period);
    m_end->setObjectName(u"dtpDataSf"_s);
    pl->addWidget(new QLabel(u"DataInceput"_s, m_period));
    pl->addWidget(m_start);
    pl->addWidget(new QLabel(u"DataSfarsit"_s, m_period));
    pl->addWidget(m_end);
    top->addWidget(m_period);

    auto *columns = new QGroupBox(u"Coloane"_s, this);
    auto *cl = new QHBoxLayout(columns);
    cl->addWidget(new QLabel(u"Grupare"_s, columns));
    m_grouping = pickList(columns, u"cbGrupare"_s);
    cl->addWidget(m_grouping);
    cl->addWidget(new QLabel(u"Valoare"_s, columns));
    m_value = pickList(columns, u"cbValoare"_s);
    cl->addWidget(m_value);
    top->addWidget(columns);

    m_relevanta = new QGroupBox(u"Relevanta"_s, this);
    auto *tl = new QHBoxLayout(m_relevanta);
    m_topN = new QLineEdit(QString::number(defaultTopN), m_relevanta);
    m_topN->setObjectName(u"edTopN"_s);
    m_topN->setMaximumWidth(50);
    // Narrows what can be typed, but a field left empty still yields its text, so topN() tests the
    // value again.
    m_topN->setValidator(new QIntValidator(1, 1000000, m_topN));
    m_topBar = new QScrollBar(Qt::Horizontal, m_relevanta);
    m_topBar->setRange(1, maxTopBar);
    m_topBar->setValue(defaultTopN);
    m_topBar->setMinimumWidth(90);
    m_altele = new QCheckBox(u"Altele"_s, m_relevanta);
    m_altele->setChecked(true);
    tl->addWidget(m_topN);
    tl->addWidget(m_topBar);
    tl->addWidget(m_altele);

    m_filter = new QGroupBox(u"Filtru"_s, this);
    auto *fl = new QHBoxLayout(m_filter);
    m_filterColumn = pickList(m_filter, u"cbFiltruColoana"_s);
    m_filterText = new QLineEdit(m_filter);
    m_filterText->setObjectName(u"edFiltru"_s);
    // Room for an article's name of the usual length (the picker writes it whole).
    m_filterText->setMinimumWidth(m_filterText->fontMetrics().averageCharWidth() * 40);
    m_filterPick = new QPushButton(u"..."_s, m_filter);
    m_filterPick->setObjectName(u"btnFiltru"_s);
    m_filterPick->setMaximumWidth(30);
    m_case = pickList(m_filter, u"cbCaseSensitive"_s);
    m_case->addItems({u"CaseSensitive"_s, u"CaseInsensitive"_s});
    fl->addWidget(m_filterColumn);
    fl->addWidget(m_filterText);
    fl->addWidget(m_filterPick);
    fl->addWidget(m_case);
    // No analysis is chosen yet; the top N box shows in this place until SeteazaRaport picks one
    // of the two.
    m_filter->setVisible(false);
    top->addStretch(1);
    layout->addLayout(top);

    // What the chosen analysis adds to the query (the top groups or the time series' filter) opens
    // the second row, so that the first one fits a small screen whichever analysis is chosen.
    auto *options = new QHBoxLayout;
    options->addWidget(m_relevanta);
    options->addWidget(m_filter);
    // SeteazaOptiuni reads these by position: 0 no restriction, 1 only holding, 2 without holding.
    m_holding = new ui::RadioGroup(u"DaNuHolding"_s, {u"tot"_s, u"numai holding"_s, u"fara holding"_s}, this);
    m_holding->setItemIndex(0);
    m_custody = new ui::RadioGroup(u"DaNuCustodii"_s, {u"tot"_s, u"fara custodii"_s}, this);
    m_custody->setItemIndex(0);
    options->addWidget(m_holding);
    options->addWidget(m_custody);
    auto *look = new QGroupBox(u"Grafic"_s, this);
    auto *ll = new QVBoxLayout(look);
    m_kind = pickList(look, u"cbTip"_s);
    // The order must match the kinds array in applyKind, which is indexed by the position in this
    // box.
    m_kind->addItems({u"VBar"_s, u"HBar"_s, u"Pie"_s, u"Line"_s});
    m_3d = new QCheckBox(u"3D"_s, look);
    m_legend = new QCheckBox(u"Legenda"_s, look);
    m_legend->setChecked(true);
    m_landscape = new QCheckBox(u"Landscape"_s, look);
    m_landscape->setChecked(true);
    ll->addWidget(m_kind);
    ll->addWidget(m_3d);
    ll->addWidget(m_legend);
    ll->addWidget(m_landscape);
    options->addWidget(look);
    // The order must match the styles array in SetGraficStyle.
    m_marks = new ui::RadioGroup(u"Afisare"_s, {u"Procent"_s, u"XVal"_s, u"Label"_s, u"Val"_s}, this);
    m_marks->setItemIndex(0);
    options->addWidget(m_marks);
    auto *buttons = new QVBoxLayout;
    m_run = new QPushButton(u"Ruleaza"_s, this);
    m_run->setObjectName(u"btnRuleaza"_s);
    m_run->setEnabled(false); // until an analysis is chosen
    m_print = new QPushButton(u"Listare"_s, this);
    m_print->setObjectName(u"btnListare"_s);
    m_export = new QPushButton(u"Export"_s, this);
    m_export->setObjectName(u"btnExport"_s);
    buttons->addWidget(m_run);
    buttons->addWidget(m_print);
    buttons->addWidget(m_export);
    options->addLayout(buttons);
    options->addStretch(1);
    layout->addLayout(options);

    m_chart = new ui::ChartView(this);
    m_chart->setObjectName(u"DbChGrafic"_s);
    m_chart->chart()->setTitle(u"Grafic"_s);
    layout->addWidget(m_chart, 1);

    // Read once for both boxes, so the period is a single day even if midnight falls between the
    // two calls.
    const QDate today = platform::today();
    m_start->setDate(today);
    m_end->setDate(today);

    // Qt emits activated for the operator's choice only, so the refill in showEvent does not run
    // SeteazaRaport and clear the boxes.
    connect(m_raport, &QComboBox::activated, this, [this] {
        platform::guarded([this] {
            platform::WaitCursor wait;
            SeteazaRaport(m_raport->currentText());
        });
    });
    // Works in one direction: moving the bar writes the field, while typing in the field leaves
    // the bar where it is. The query reads the field.
    connect(m_topBar, &QScrollBar::valueChanged, this, [this](int v) { m_topN->setText(QString::number(v)); });
    connect(m_case, &QComboBox::currentIndexChanged, this, [this](int i) { m_caseInsensitive = i > 0; });
    connect(m_filterColumn, &QComboBox::currentIndexChanged, this, [this] { updateFilterPicker(); });
    // The picker's form may be registered or removed while this form exists, so the button's state
    // is worked out again at each change.
    connect(&ui::FormRegistry::instance().registrations(), &ui::FormRegistrations::changed, this,
            [this] { updateFilterPicker(); });
    connect(m_holding, &ui::RadioGroup::itemIndexChanged, this, [this] { SeteazaOptiuni(); });
    connect(m_custody, &ui::RadioGroup::itemIndexChanged, this, [this] { SeteazaOptiuni(); });
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { platform::guarded([this] { applyKind(); }); });
    connect(m_3d, &QCheckBox::toggled, this, [this] { platform::guarded([this] { SetGraficStyle(); }); });
    connect(m_legend, &QCheckBox::toggled, this, [this] { platform::guarded([this] { SetGraficStyle(); }); });
    // Goes through SetGraficData, which hands the points over again before the style; legend, 3D
    // and kind set only the look.
    connect(m_marks, &ui::RadioGroup::itemIndexChanged, this, [this] { platform::guarded([this] { SetGraficData(); }); });
    connect(m_run, &QPushButton::clicked, this, [this] { RuleazaClick(); });
    connect(m_print, &QPushButton::clicked, this, [this] { ListareClick(); });
    connect(m_export, &QPushButton::clicked, this, [this] { ExportClick(); });
    connect(m_filterPick, &QPushButton::clicked, this, [this] { FiltruClick(); });
    // No filter column exists yet, so this starts the button disabled.
    updateFilterPicker();
}

void TfrmAnaliza_Grafice::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A restore from minimised was never hidden: nothing is read or reset again.
    if (event->spontaneous())
        return;
    platform::guarded([this] {
        platform::WaitCursor wait;
        // The list is filled again and nothing is chosen; what the last choice set stays.
        m_raport->clear();
        m_raport->addItems(chartAnalysisNames());
        // Filling an empty box makes Qt select the first item; -1 takes that back, so no analysis
        // looks chosen without its boxes being set.
        m_raport->setCurrentIndex(-1);
        ui::translateForm(this);
    });
}

// Sets the form up for one analysis. The boxes are emptied first, because the columns of one
// analysis need not exist in another and chartQuery would refuse them.
void TfrmAnaliza_Grafice::SeteazaRaport(const QString &name)
{
    m_grouping->clear();
    m_value->clear();
    m_filterColumn->clear();
    m_filterText->clear();
    const int index = StringCase(name, chartAnalysisNames());
    if (index < 0)
        return;
    const ChartAnalysis &a = chartAnalyses()[size_t(index)];
    // CreeazaSQL and RuleazaClick use this index, not the text of the report box, so a run still
    // works after showEvent has left that box without a choice.
    m_analysis = index;
    m_grouping->addItems(a.groupings);
    m_value->addItems(a.values);
    m_filterColumn->addItems(a.filterColumns);
    m_grouping->setCurrentIndex(0);
    m_value->setCurrentIndex(0);
    // Only the time series has filter columns; for the others the box stays empty and its text is
    // empty too.
    m_filterColumn->setCurrentIndex(a.filterColumns.isEmpty() ? -1 : 0);
    m_period->setVisible(a.period);
    // The box that goes is hidden first: the window never needs room for both at once (it would
    // grow to it and stay that wide).
    QGroupBox *shown = a.timeSeries() ? m_filter : m_relevanta;
    (shown == m_filter ? m_relevanta : m_filter)->setVisible(false);
    shown->setVisible(true);
    m_holding->setItemIndex(0);
    m_custody->setItemIndex(0);
    // Called directly, so the stored conditions match the two groups even if setting position 0
    // changed nothing and sent no signal.
    SeteazaOptiuni();
    if (a.name == u"Incasari in perioada"_s) {
        // Proposes the whole previous month: on 15 March 2024 first is 1 February, and one month
        // on less one day is 29 February. In January addMonths goes back to December of the year
        // before. The other analyses leave the dates as they are.
        const QDate first = QDate(platform::today().year(), platform::today().month(), 1).addMonths(-1);
        m_start->setDate(first);
        m_end->setDate(first.addMonths(1).addDays(-1));
    }
    // From here on m_analysis is a valid index. Nothing in this form's code disables the button
    // again.
    m_run->setEnabled(true);
    updateFilterPicker();
}

// Translates the positions of the two groups into the conditions for the query. A position not
// named here, such as -1 for none, means no restriction.
void TfrmAnaliza_Grafice::SeteazaOptiuni()
{
    const int h = m_holding->itemIndex();
    m_holdingCondition = h == 1 ? Holding::Only : h == 2 ? Holding::Without : Holding::All;
    m_custodyCondition = m_custody->itemIndex() == 1 ? Custody::Without : Custody::All;
}

// Gives N or throws: an empty field, a text that is no whole number, one too large for an int, and
// 0 are all refused with the same message. Blanks around the number are allowed.
int TfrmAnaliza_Grafice::topN() const
{
    bool ok = false;
    const int n = m_topN->text().trimmed().toInt(&ok);
    if (!ok || n < 1)
        throw platform::KuvError(QString::fromUtf8(topNInvalidMessage));
    return n;
}

// Collects the controls into a request; chartQuery does the checking, including the case where no
// analysis was chosen.
ChartQuery TfrmAnaliza_Grafice::CreeazaSQL() const
{
    ChartRequest r;
    r.analysis = m_analysis;
    r.grouping = m_grouping->currentText();
    r.value = m_value->currentText();
    r.holding = m_holdingCondition;
    r.custody = m_custodyCondition;
    // For a time series the field for N is hidden and is not read, so a bad number left in it
    // cannot stop the run.
    if (m_analysis >= 0 && !chartAnalyses()[size_t(m_analysis)].timeSeries()) {
        r.topN = topN();
        r.rest = m_altele->isChecked();
    }
    // Passed for each analysis; chartQuery uses the filter for the time series and ignores it for
    // the others.
    r.filterColumn = m_filterColumn->currentText();
    r.filterText = m_filterText->text();
    r.caseInsensitive = m_caseInsensitive;
    return chartQuery(r);
}

void TfrmAnaliza_Grafice::RuleazaClick()
{
    platform::guarded([this] {
        platform::WaitCursor wait;
        m_labels.clear();
        m_values.clear();
        // The old points go before anything can fail, so a refused or failed run leaves an empty
        // chart and not the result of earlier settings.
        m_chart->showPoints({}, {});
        SeteazaOptiuni();
        const ChartQuery q = CreeazaSQL();
        // The index is valid here because CreeazaSQL has already thrown when no analysis is
        // chosen.
        const ChartAnalysis &a = chartAnalyses()[size_t(m_analysis)];
        if (a.period) {
            if (!m_start->date().isValid())
                throw platform::KuvError(QString::fromUtf8(startDateMissingMessage));
            if (!m_end->date().isValid())
                throw platform::KuvError(QString::fromUtf8(endDateMissingMessage));
            // The query's text holds no dates: the period goes into this row instead, on the same
            // connection name, and so must be written before the query below runs.
            writeDataListRow(db::Conn::pgConn, {{u"data_incep"_s, m_start->date()}, {u"data_sf"_s, m_end->date()}});
        }
        const db::RowSet rows = db::dmKUV().query(db::Conn::pgConn, q.sql, q.params);
        // Set only after the query has succeeded; a failed run keeps the previous one.
        m_lastQuery = q;
        for (int r = 0; r < rows.rowCount(); ++r) {
            m_labels << rows.text(r, 0);
            // A null sum stays an empty point and is not turned into 0. The columns are read by
            // position: 0 is the group, 1 its value.
            m_values.push_back(rows.isNull(r, 1) ? std::nullopt : std::optional<double>(rows.toDouble(r, 1)));
        }
        SetGraficData();
    });
}

// Draws the stored points and then sets the look again. It can be called at any time, also with no
// points.
void TfrmAnaliza_Grafice::SetGraficData()
{
    m_chart->setCategoryTitle(m_grouping->currentText());
    m_chart->showPoints(m_labels, m_values);
    SetGraficStyle();
}

// Copies the look from the controls to the chart. With Label chosen, position 2, the style is
// styles[2], Marks::Label; a position outside the array falls back to Percent.
void TfrmAnaliza_Grafice::SetGraficStyle()
{
    using Marks = ui::ChartView::MarkStyle;
    static const Marks styles[] = {Marks::Percent, Marks::XValue, Marks::Label, Marks::Value};
    const int m = m_marks->itemIndex();
    m_chart->setLegendVisible(m_legend->isChecked());
    m_chart->setShaded(m_3d->isChecked());
    m_chart->setMarkStyle(m >= 0 && m < 4 ? styles[m] : Marks::Percent);
    applyKind();
}

// Kept apart from SetGraficStyle so that a change of kind alone sets nothing else. A position
// outside the array, such as -1 for no choice, gives vertical bars.
void TfrmAnaliza_Grafice::applyKind()
{
    using Kind = ui::ChartView::SeriesKind;
    static const Kind kinds[] = {Kind::VBar, Kind::HBar, Kind::Pie, Kind::Line};
    const int k = m_kind->currentIndex();
    m_chart->setSeriesKind(k >= 0 && k < 4 ? kinds[k] : Kind::VBar);
}

void TfrmAnaliza_Grafice::ListareClick()
{
    platform::guarded([this] {
        {
            // The inner block ends the wait cursor and releases the printer before the message
            // opens. If printing throws, the message that it has finished is skipped.
            platform::WaitCursor wait;
            const std::unique_ptr<QPrinter> printer = platform::directPrinter();
            printer->setDocName(u"Grafic"_s);
            m_chart->print(printer.get(), m_landscape->isChecked());
        }
        platform::showMessage(u"S-a terminat listarea la imprimanta"_s);
    });
}

void TfrmAnaliza_Grafice::ExportClick()
{
    platform::guarded([this] {
        const QString file = askFileName(this, u"*.bmp"_s, platform::mapFixedPath(u"C:\\Chart.bmp"_s));
        if (file.isEmpty())
            return;
        // Set after the file dialog has closed, so the wait cursor covers the saving and not the
        // operator's choice.
        platform::WaitCursor wait;
        m_chart->saveBitmap(file);
    });
}

// The button needs both a known picker for the column and its form in the registry; without either
// it stays disabled.
void TfrmAnaliza_Grafice::updateFilterPicker()
{
    const QString picker = pickerOf(m_filterColumn->currentText());
    m_filterPick->setEnabled(!picker.isEmpty() && ui::FormRegistry::instance().has(picker));
}

void TfrmAnaliza_Grafice::FiltruClick()
{
    platform::guarded([this] {
        const QString column = m_filterColumn->currentText();
        const QString picker = pickerOf(column);
        // Tested again here, so a call that does not depend on the button's state also ends
        // quietly when there is nothing to open.
        if (picker.isEmpty() || !ui::FormRegistry::instance().has(picker))
            return;
        // Articles have their own picking function. Without a choice it returns no value, and the
        // filter text stays as it was.
        if (picker == u"TfrmArticol"_s) {
            // The list, modal, hands the chosen article to its card (created first when absent).
            if (const std::optional<QString> articol = masterdata::pickArticol(this))
                m_filterText->setText(*articol);
            return;
        }
        // A null result leaves the filter text alone. Otherwise the dataset is opened if needed
        // and read under the filter column's own name, so pickerOf must pair a column with a form
        // whose data has a field of that name.
        if (ui::NomenclatureForm *chosen = ui::openPicker(picker)) {
            if (!chosen->dataset().isOpen())
                chosen->dataset().open();
            m_filterText->setText(chosen->dataset().field(column).toString());
        }
    });
}

// Must run before the form can be found in the registry by this class name.
void registerChartForms()
{
    ui::registerForm<TfrmAnaliza_Grafice>(u"TfrmAnaliza_Grafice"_s);
}

} // namespace analyses::charts
