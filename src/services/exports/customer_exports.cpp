/*
 * Runs the PostgreSQL queries behind two export windows and one log window. Both exports query
 * first, ask for a file name, then write and report; an empty name stops them before anything is
 * written. They share one replaceable save dialog and one write routine. The receipts' JSON is
 * reshaped into lines on the way, while the XML bytes gain only a closing line end. The log window
 * queries on request, and its form must be registered before the XML window can open it by name.
 */
#include "services/exports/customer_exports.h"

#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "shell/login_state.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"
#include "ui/radio_group.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace services::exports {

using namespace Qt::StringLiterals;

namespace {

// One JSON object per receipt, numbered over the whole day by work point, then document number.
// The extra columns tell whether the four-digit numbers of the identifiers suffice.
constexpr const char *receiptsSql = R"(
with b as (
    select d.data_doc, d.tip_doc, d.nr_doc, d.eu_punct_lucru, d.data_crono,
           row_number() over (order by d.eu_punct_lucru, d.nr_doc) as nr
      from doc d
     where d.tip_doc = 'B_Casa' and d.data_doc = :pDataDoc
), u as (
    select b.*, '020069' || to_char(b.data_doc, 'YYYYMMDD') || to_char(b.nr, 'FM0000') as uuid
      from b
)
select (select json_agg(r.o order by r.uuid)
          from (select u.uuid,
                       json_build_object(
                           'uuid', u.uuid,
                           'ocrStore', pl.bloc,
                           'ocrDate', to_char(u.data_crono, 'YYYYMMDDHH24MISS'),
                           'lines', (select json_agg(json_build_object(
                                                'uuid', u.uuid,
                                                'lineUuid', u.uuid || '_' || to_char(dp.scv, 'FM0000'),
                                                'gduuid', a.cod_bare,
                                                'qty', dp.cant,
                                                'rtlPrc', dp.pret_mon,
                                                'total', dp.cant * dp.pret_mon) order by dp.scv)
                                       from (select 1) one
                                       left join doc_poz dp
                                              on (dp.data_doc, dp.tip_doc, dp.nr_doc) = (u.data_doc, u.tip_doc, u.nr_doc)
                                       left join articol a on a.articol = dp.articol)) as o
                  from u
                  left join eu_punct_lucru pl on pl.eu_punct_lucru = u.eu_punct_lucru) r) as js,
       (select count(*) from b) as nr_bonuri,
       (select max(dp.scv)
          from b
          join doc_poz dp on (dp.data_doc, dp.tip_doc, dp.nr_doc) = (b.data_doc, b.tip_doc, b.nr_doc)) as scv_max
)";

// OkClick reads pnumefisier (the proposed name) and pbyteaxml (the document) from row 0. The
// placeholder names must stay equal to the keys bound there.
constexpr const char *dizeruzuSql = "SELECT * FROM o_gen_xml_dizeruzu(:pdatavanz, :pziluna)";

constexpr const char *logSql =
    "select * from log_cron where aplic = :aplic and data_log >= :pData order by data_log desc";

constexpr int maxNumber = 9999;

// Empty until setSaveDialog fills it, in which case askFileName uses the Qt dialog. Returned by
// reference so that the stored function can be swapped in place.
SaveDialog &saveDialog()
{
    static SaveDialog dialog;
    return dialog;
}

QString askFileName(QWidget *parent, const QString &proposed, const QString &defaultSuffix)
{
    if (const auto &d = saveDialog())
        return d(parent, proposed, defaultSuffix);
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Replaces the whole content of an existing file. Without QIODevice::Text the bytes go out
// untranslated, so CR LF pairs stay as they are. A failure leaves as a KuvError, which keeps the
// callers from reporting success.
void writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw platform::KuvError(u"Fisierul %1 nu poate fi scris: %2"_s.arg(fileName, f.errorString()));
    if (f.write(bytes) != bytes.size())
        throw platform::KuvError(u"Fisierul %1 nu poate fi scris: %2"_s.arg(fileName, f.errorString()));
    // QFile buffers, so a full disk may show only when the buffer is flushed. The destructor
    // closes the file without reporting an error, which makes this the last chance to notice.
    if (!f.flush())
        throw platform::KuvError(u"Fisierul %1 nu poate fi scris: %2"_s.arg(fileName, f.errorString()));
}

QDate yesterday() { return platform::today().addDays(-1); }

} // namespace

// Returns the dialog in force until now, so a caller can restore it later. An empty function
// brings back the Qt dialog.
SaveDialog setSaveDialog(SaveDialog dialog)
{
    return std::exchange(saveDialog(), std::move(dialog));
}

// Makes one pass with a flag for being inside a string. [{"a" : [1]}, {"a" : [2]}] becomes
// {"a":[1]}, CR LF, {"a":[2]}, with no line end after the last object. The split relies on the
// lines array being the last key of a receipt: the "}, " between two receipt lines has no "]"
// before it and causes no break.
QString receiptsJsonLines(const QString &js)
{
    if (js.size() < 2)
        return {};
    const QStringView body = QStringView(js).mid(1, js.size() - 2);
    QString out;
    out.reserve(body.size() + body.size() / 16);
    bool inString = false;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (inString) {
            out += c;
            // An escaped character is copied together with its backslash. The quote in \"
            // therefore does not end the string, while in \\" the backslashes form a pair and the
            // quote does.
            if (c == u'\\' && i + 1 < body.size())
                out += body[++i];
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c == u'"') {
            inString = true;
            out += c;
        } else if (body.mid(i, 3) == u" : ") {
            out += u':';
            i += 2;
        } else if (body.mid(i, 4) == u"]}, ") {
            out += u"]}\r\n"_s;
            i += 3;
        } else {
            out += c;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

TfrmRizadeJsonVanzariZilnice::TfrmRizadeJsonVanzariZilnice()
{
    setObjectName(u"frmRizadeJsonVanzariZilnice"_s);
    setWindowTitle(u"frmRizadeJsonVanzariZilnice"_s);
    resize(560, 160);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_data = new ui::DateEdit(this);
    m_data->setObjectName(u"DataRaportarii"_s);
    form->addRow(u"Data raportarii"_s, m_data);
    layout->addLayout(form);
    m_creeaza = new QPushButton(u"Creeaza JSon vanzari zilnice"_s, this);
    layout->addWidget(m_creeaza, 0, Qt::AlignLeft);
    auto *fileForm = new QFormLayout;
    m_fisier = new QLineEdit(this);
    m_fisier->setObjectName(u"FisierCreat"_s);
    fileForm->addRow(u"Fisier creat in :"_s, m_fisier);
    layout->addLayout(fileForm);
    layout->addStretch(1);
    connect(m_creeaza, &QPushButton::clicked, this, [this] { platform::guarded([this] { CreeazaClick(); }); });
}

void TfrmRizadeJsonVanzariZilnice::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, and keep the chosen date. A show made by the program sets it back to yesterday.
    if (!event->spontaneous())
        m_data->setDate(yesterday());
}

// Gives up without writing when the numbers do not fit or the dialog is cancelled. A day whose
// text comes back empty is still offered for saving, as an empty file.
void TfrmRizadeJsonVanzariZilnice::CreeazaClick()
{
    const db::RowSet rs = db::dmKUV().query(db::Conn::pgConn, QString::fromUtf8(receiptsSql),
                                            {{u"pDataDoc"_s, m_data->date()}});
    // 9999 receipts still pass, 10000 do not; the highest scv of the day has the same limit.
    if (rs.toInt(0, u"nr_bonuri"_s) > maxNumber || rs.toInt(0, u"scv_max"_s) > maxNumber) {
        platform::showMessage(u"Ziua are peste %1 de bonuri sau o linie de bon cu scv peste %1: identificatorii de patru cifre nu ajung. Nu s-a creat fisierul."_s
                                  .arg(maxNumber));
        return;
    }
    const QString text = receiptsJsonLines(rs.text(0, u"js"_s));
    // The folder is joined without a separator, so it has to end in one. The time down to the
    // millisecond keeps successive proposals apart.
    const QString proposed = platform::tempFolder() + u"rizade/retailbill$"_s
                             + platform::now().toString(u"yyyyMMddhhmmsszzz"_s) + u".txt"_s;
    const QString fileName = askFileName(this, proposed, QString());
    if (fileName.isEmpty())
        return;
    writeFile(fileName, text.toUtf8());
    platform::showMessage(u"S-a salvat in "_s + fileName);
    // Reached only after a successful write; a cancel or a failure leaves the previous content.
    m_fisier->setText(fileName);
}

// ---------------------------------------------------------------------------------------------

TfrmExportXML_Dizeruzu::TfrmExportXML_Dizeruzu()
{
    setObjectName(u"frmExportXML_Dizeruzu"_s);
    setWindowTitle(u"frmExportXML_Dizeruzu"_s);
    resize(420, 220);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_data = new ui::DateEdit(this);
    m_data->setObjectName(u"DataExport"_s);
    form->addRow(u"Data export: "_s, m_data);
    layout->addLayout(form);
    // These captions are also data: OkClick sends the selected text to the server as pziluna, so
    // rewording or translating them changes the query.
    m_tip = new ui::RadioGroup(u"TipExport"_s, {u"zi"_s, u"luna"_s}, this);
    m_tip->setObjectName(u"TipExport"_s);
    m_tip->setItemIndex(0);
    layout->addWidget(m_tip);
    auto *buttons = new QHBoxLayout;
    m_ok = new QPushButton(u"Ok"_s, this);
    m_log = new QPushButton(u"Vizualizare Log"_s, this);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_log);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
    connect(m_ok, &QPushButton::clicked, this, [this] { platform::guarded([this] { OkClick(); }); });
    connect(m_log, &QPushButton::clicked, this,
            [] { platform::guarded([] { ui::FormRegistry::instance().show(u"TfrmVoveruLogCron"_s); }); });
}

void TfrmExportXML_Dizeruzu::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_data->setDate(yesterday());
}

// Shows its errors itself, unlike CreeazaClick, so a KuvError or standard exception from the query
// or the write does not reach platform::guarded.
void TfrmExportXML_Dizeruzu::OkClick()
{
    try {
        db::RowSet rs;
        {
            // The inner block ends the wait cursor's life before the save dialog opens; rs is
            // declared outside it because the result is needed afterwards.
            platform::WaitCursor wait;
            rs = db::dmKUV().query(db::Conn::pgConn, QString::fromUtf8(dizeruzuSql),
                                   {{u"pdatavanz"_s, m_data->date()},
                                    {u"pziluna"_s, m_tip->itemText(m_tip->itemIndex())}});
        }
        const QString fileName = askFileName(this, rs.text(0, u"pnumefisier"_s), u"xml"_s);
        if (fileName.isEmpty())
            return;
        // The document as the server made it: its declared encoding stays true.
        writeFile(fileName, rs.value(0, u"pbyteaxml"_s).toByteArray() + "\r\n");
        platform::showMessage(u"s-a salvat in "_s + fileName);
    } catch (const platform::KuvError &e) {
        platform::showMessage(e.message());
    } catch (const std::exception &e) {
        platform::showMessage(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------------------------------------

TfrmVoveruLogCron::TfrmVoveruLogCron()
    : m_zilnic(ui::readOnlyQuery(QString::fromUtf8(logSql))), m_lunar(ui::readOnlyQuery(QString::fromUtf8(logSql)))
{
    setObjectName(u"frmVoveruLogCron"_s);
    setWindowTitle(u"frmVoveruLogCron"_s);
    resize(900, 600);
    // The program name is fixed here once for each dataset, while pData is bound on every search.
    // No query runs until CautaClick opens the datasets.
    m_zilnic.setParam(u"aplic"_s, QString::fromUtf8(dailyJobName));
    m_lunar.setParam(u"aplic"_s, QString::fromUtf8(monthlyJobName));

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"Data de Inceput : "_s, this));
    m_data = new ui::DateEdit(this);
    m_data->setObjectName(u"DataInceput"_s);
    top->addWidget(m_data);
    m_cauta = new QToolButton(this);
    m_cauta->setObjectName(u"cauta"_s);
    m_cauta->setText(u"cauta"_s);
    m_cauta->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_cauta->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_cauta->setToolTip(u"cauta"_s);
    top->addWidget(m_cauta);
    top->addStretch(1);
    layout->addLayout(top);

    const auto makeGrid = [this](ui::EditableDataset &ds) {
        auto *g = new ui::DataGrid(this);
        g->setStyleSheetName(u"StandardKUV"_s);
        g->setColumns({ui::ColumnSpec(u"data_log"_s), ui::ColumnSpec(u"tip_mesaj"_s), ui::ColumnSpec(u"mesaj"_s)});
        g->setFilterRowVisible(true);
        g->setSource(&ds);
        return g;
    };
    m_gridZilnic = makeGrid(m_zilnic);
    m_gridLunar = makeGrid(m_lunar);
    layout->addWidget(m_gridZilnic, 1);
    layout->addWidget(m_gridLunar, 1);

    connect(m_cauta, &QToolButton::clicked, this, [this] { platform::guarded([this] { CautaClick(); }); });
}

TfrmVoveruLogCron::~TfrmVoveruLogCron()
{
    // The dataset members are destroyed before the QWidget base deletes its child widgets.
    // Clearing the sources first keeps the grids from holding pointers to destroyed datasets in
    // between.
    m_gridZilnic->setSource(nullptr);
    m_gridLunar->setSource(nullptr);
}

void TfrmVoveruLogCron::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_data->setDate(shell::gl().glData_co_incep.date());
}

void TfrmVoveruLogCron::closeEvent(QCloseEvent *event)
{
    // A closed window may be shown again; the datasets then stay closed until the next search.
    m_zilnic.close();
    m_lunar.close();
    QWidget::closeEvent(event);
}

void TfrmVoveruLogCron::CautaClick()
{
    // Both datasets are closed before the new date is bound and opened after it, so the two grids
    // answer for the same start date, that day included.
    m_zilnic.close();
    m_lunar.close();
    m_zilnic.setParam(u"pData"_s, m_data->date());
    m_lunar.setParam(u"pData"_s, m_data->date());
    m_zilnic.open();
    m_lunar.open();
}

void registerCustomerExports()
{
    ui::registerForm<TfrmRizadeJsonVanzariZilnice>(u"TfrmRizadeJsonVanzariZilnice"_s);
    ui::registerForm<TfrmExportXML_Dizeruzu>(u"TfrmExportXML_Dizeruzu"_s);
    ui::registerForm<TfrmVoveruLogCron>(u"TfrmVoveruLogCron"_s);
}

} // namespace services::exports
