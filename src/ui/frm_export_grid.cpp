/*
 * Lets the operator export a grid to a file in a chosen format and open the last file produced.
 * ExportBar lends its grid to the one shared dialog, runs it, and takes over the file name only if
 * the dialog was accepted. The dialog asks for a name, gives it the format's extension and runs
 * the writer on the calling thread, with a progress callback that keeps the window painted.
 * Failures are shown and leave the dialog open; success closes it. The formats() table ties
 * together the radio items, the extensions and the words used in messages.
 */
#include "ui/frm_export_grid.h"

#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "ui/busy_bar.h"
#include "ui/data_grid.h"
#include "ui/form_registry.h"
#include "ui/grid_export.h"
#include "ui/radio_group.h"
#include "ui/translation_hook.h"
#include "ui/window_fit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <new>

namespace ui {
namespace {

Tfrm_Export_Grid::SaveDialog &saveDialog()
{
    // One replacement for the whole process; while it is empty, askFileName uses Qt's own dialog.
    static Tfrm_Export_Grid::SaveDialog dialog;
    return dialog;
}

QString askFileName(QWidget *parent, const QString &filter, const QString &proposed)
{
    if (const auto &d = saveDialog())
        return d(parent, filter, proposed);
    // No overwrite question: the operator exports again and again under the proposed name.
    return QFileDialog::getSaveFileName(parent, QString(), proposed, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

// The name with its extension (the part of the file name from its last dot) replaced.
QString changeExtension(const QString &name, const QString &extension)
{
    // Both separators count, so a dot in a folder name is not taken for an extension: in
    // "/a.b/raport" the last slash is at 4 and the dot at 2, and the name is kept whole.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash + 1 ? name.left(dot) : name; // a leading dot names a hidden file
    return stem + QLatin1Char('.') + extension;
}

using Writer = void (*)(const DataGrid &, const QString &, bool, const ExportProgress &);

Writer writerOf(Tfrm_Export_Grid::Format format)
{
    switch (format) {
    case Tfrm_Export_Grid::Excel: return exportXlsx;
    case Tfrm_Export_Grid::Html: return exportHtml;
    case Tfrm_Export_Grid::Text: return exportText;
    case Tfrm_Export_Grid::Xml: return exportXml;
    case Tfrm_Export_Grid::Csv: return exportCsv;
    }
    // A value outside the enumeration falls back to Excel.
    return exportXlsx;
}

// The name of the last exported file: a place of its own on the bar, whatever the name's length,
// so the buttons beside it never move; a name too long for it shows its beginning and its end,
// and the whole name in the tooltip.
class ExportFileLabel : public QLabel {
public:
    explicit ExportFileLabel(QWidget *parent) : QLabel(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // Both hints take their width from the font and not from the text, so a new file name does not
    // shift the layout.
    QSize sizeHint() const override { return {fontMetrics().averageCharWidth() * 40, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {fontMetrics().averageCharWidth() * 12, QLabel::minimumSizeHint().height()}; }

protected:
    bool event(QEvent *e) override
    {
        // The tooltip is set just before QLabel handles the event, so it matches the current text.
        if (e->type() == QEvent::ToolTip)
            setToolTip(text());
        return QLabel::event(e);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect area = contentsRect();
        painter.setPen(palette().color(QPalette::WindowText));
        // The name is shortened only while painting, for the present width; text() keeps it whole,
        // and ExportBar::lastFile() depends on that.
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
    }
};

} // namespace

const std::array<Tfrm_Export_Grid::FormatInfo, 5> &Tfrm_Export_Grid::formats()
{
    // Entries are looked up by the value of Format and the radio items are filled in this order,
    // so the list must follow the enumeration.
    static const std::array<FormatInfo, 5> list{{
        {"Excel", "xlsx", "Excel"},
        {"Html", "html", "Html"},
        {"Text", "txt", "Txt"},
        {"Xml", "xml", "Xml"},
        {"Csv", "csv", "Csv"},
    }};
    return list;
}

QString Tfrm_Export_Grid::targetName(const QString &chosen, Format format)
{
    const QString extension = QLatin1String(formats()[size_t(format)].extension);
    // For Text the extension is added after the whole name, for the others it replaces the last
    // one: "raport.2" becomes "raport.2.txt" as Text but "raport.xlsx" as Excel.
    return format == Text ? changeExtension(chosen + QStringLiteral(".txt"), extension)
                          : changeExtension(chosen, extension);
}

Tfrm_Export_Grid::SaveDialog Tfrm_Export_Grid::setSaveDialog(SaveDialog dialog)
{
    // The previous dialog goes back to the caller, who can restore it with a second call.
    SaveDialog previous = std::move(saveDialog());
    saveDialog() = std::move(dialog);
    return previous;
}

Tfrm_Export_Grid::Tfrm_Export_Grid(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Export_Grid"));
    setWindowTitle(QStringLiteral("Export"));

    m_gbExport = new QGroupBox(QStringLiteral(" Export "), this);
    m_gbExport->setObjectName(QStringLiteral("GroupBox1"));
    QStringList items;
    for (const FormatInfo &f : formats())
        items << QLatin1String(f.item);
    m_rgTipFisier = new RadioGroup(QStringLiteral(" Tip Fisier "), items, m_gbExport);
    m_rgTipFisier->setObjectName(QStringLiteral("rgTipFisier"));
    m_rgTipFisier->setItemIndex(Excel);
    m_cbExpandat = new QCheckBox(QStringLiteral("Expandat"), m_gbExport);
    m_cbExpandat->setObjectName(QStringLiteral("cbExpandat"));
    m_cbExpandat->setChecked(true);
    m_btnExporta = new QPushButton(QStringLiteral("E&xporta"), m_gbExport);
    m_btnExporta->setObjectName(QStringLiteral("btnExporta"));
    m_btnExporta->setDefault(true);
    m_btnRenunta = new QPushButton(QStringLiteral("Renunta"), m_gbExport);
    m_btnRenunta->setObjectName(QStringLiteral("btnRenunta"));

    auto *box = new QVBoxLayout(m_gbExport);
    box->addWidget(m_rgTipFisier);
    box->addWidget(m_cbExpandat);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_btnExporta);
    buttons->addWidget(m_btnRenunta);
    box->addLayout(buttons);

    // The busy bar runs inside the panel's bevel while a file is written.
    m_pnlAnimatie = new QFrame(this);
    m_pnlAnimatie->setObjectName(QStringLiteral("pnlAnimatie"));
    m_pnlAnimatie->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pnlAnimatie->setLineWidth(1);
    m_pnlAnimatie->setFixedHeight(14);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_gbExport);
    layout->addWidget(m_pnlAnimatie);

    // Qt does not support exceptions that leave a slot, so the handler runs inside
    // platform::guarded.
    connect(m_btnExporta, &QPushButton::clicked, this, [this] { platform::guarded([this] { btnExportaClick(); }); });
    // Leaves without writing anything: the caller keeps its last file.
    connect(m_btnRenunta, &QPushButton::clicked, this, &QDialog::reject);

    translateForm(this);
    fitToContent(this);
}

void Tfrm_Export_Grid::btnExportaClick()
{
    const bool expand = m_cbExpandat->isChecked();
    const int bevel = m_pnlAnimatie->frameWidth();
    // The rectangle is drawn in by the frame's width on each side, so the bar does not cover the
    // bevel.
    auto *bar = new TAnimationThread(m_pnlAnimatie, m_pnlAnimatie->rect().adjusted(bevel, bevel, -bevel, -bevel),
                                     m_pnlAnimatie->palette().color(QPalette::Window), QColor(0, 0, 255), 25);
    m_btnExporta->setEnabled(false);
    // The destructor runs on every way out of the handler, be it a cancelled choice, an error or
    // success, so the button comes back and the bar is told to stop.
    struct Finally {
        QPushButton *button;
        TAnimationThread *bar;
        ~Finally()
        {
            button->setEnabled(true);
            bar->Terminate();
        }
    } finally{m_btnExporta, bar};

    // An index below the first format becomes Excel and one above the last becomes Csv, which
    // keeps the table lookup in range.
    const Format format = Format(std::clamp(m_rgTipFisier->itemIndex(), int(Excel), int(Csv)));
    const FormatInfo &info = formats()[size_t(format)];
    // Cleared first, so a cancelled choice leaves no name from an earlier export. During the
    // export, and after a failed one, it holds the name as chosen; the name with its final
    // extension is stored only on success.
    sFileName.clear();
    const QString chosen = askFileName(this, QStringLiteral("*.") + QLatin1String(info.extension),
                                       platform::tempFolder() + QStringLiteral("ExportGrid"));
    if (chosen.isEmpty())
        return;
    sFileName = chosen;
    const QString target = targetName(chosen, format);

    // The export runs here; now and then the window repaints and the bar moves (input waits).
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    const ExportProgress progress = [&sinceRepaint] {
        // Events are handled at most once in 25 ms, however often a writer calls this, so
        // repainting does not slow the export much. Clicks and keys stay queued, so nobody can
        // start a second export or close the dialog halfway.
        if (sinceRepaint.elapsed() >= 25) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceRepaint.restart();
        }
    };
    QString kind;
    QString text;
    int cutTexts = 0;
    try {
        // Thrown inside the try block, so a missing grid is reported like a failed export.
        if (!ExpGrid)
            throw platform::KuvError(QStringLiteral("Nu este data grila de exportat"));
        // Excel takes its own call because its count of cut texts is needed for the warning at the
        // end; for the other formats the count stays 0.
        if (format == Excel)
            cutTexts = exportXlsxCountingCutTexts(*ExpGrid, target, expand, progress);
        else
            writerOf(format)(*ExpGrid, target, expand, progress);
    } catch (const ExportError &e) {
        // An ExportError brings its own kind, such as "EWriteError"; the other handlers supply a
        // fixed one.
        kind = e.kind();
        text = e.message();
    } catch (const platform::KuvError &e) {
        kind = QStringLiteral("Exception");
        text = e.message();
    } catch (const std::bad_alloc &) {
        // std::bad_alloc derives from std::exception, so its handler has to stand before the
        // general one.
        kind = QStringLiteral("EOutOfMemory");
        text = QStringLiteral("Memorie insuficienta");
    } catch (const std::exception &e) {
        kind = QStringLiteral("Exception");
        text = QString::fromUtf8(e.what());
    }
    // A non-empty kind is the only sign of failure here, so every handler must set one. The
    // message then reads, for example, "Eroare la export in Excel EWriteError cu mesajul:"
    // followed by the text.
    if (!kind.isEmpty()) {
        platform::messages().show(QStringLiteral(" Eroare la export in ") + QLatin1String(info.word) + QLatin1Char(' ')
                                      + kind + QStringLiteral(" cu mesajul:  ") + text,
                                  platform::MessageKind::Error);
        return; // the dialog stays open for another try
    }

    sFileName = target;
    // This hides the dialog, but exec() returns only when the handler ends, so the messages below
    // come before ExportBar takes the name.
    accept();
    platform::showMessage(QStringLiteral(" Export reusit in ") + sFileName);
    // The file is complete and in place at this point; the warning only adds that some texts were
    // cut.
    if (cutTexts > 0)
        platform::messages().show(cutTextsWarning(cutTexts), platform::MessageKind::Warning);
}

Tfrm_Export_Grid *frm_Export_Grid()
{
    const QString name = QStringLiteral("Tfrm_Export_Grid");
    auto &registry = FormRegistry::instance();
    // Registered on first use, and only if absent: a second add() would replace the factory and
    // announce the class again.
    if (!registry.has(name))
        registry.add(name, [] { return new Tfrm_Export_Grid(); });
    // The registry keeps a single instance, so the format and the "Expandat" choice last from one
    // export to the next, whichever bar opens it.
    return registry.get<Tfrm_Export_Grid>(name);
}

void openExportedFile(QWidget *owner, const QString &fileName)
{
    // Nothing has been exported yet, so there is nothing to open and no error to raise.
    if (fileName.isEmpty())
        return;
    // An empty text means the shell accepted the request; any other is raised as an exception.
    const QString message = platform::shellErrorText(platform::shell().execute(owner, QStringLiteral("Open"), fileName));
    if (!message.isEmpty())
        throw platform::KuvError(message);
}

ExportBar::ExportBar(QWidget *parent, DataGrid *grid) : QWidget(parent), m_grid(grid)
{
    m_btnExportGrid = new QPushButton(QStringLiteral("E&xportGrid"), this);
    m_btnExportGrid->setObjectName(QStringLiteral("btnExportGrid"));
    m_lblCaption = new QLabel(QStringLiteral("Ultimul fisier exportat:"), this);
    m_lblCaption->setObjectName(QStringLiteral("lblUltimulFisier"));
    m_lblExportString = new ExportFileLabel(this);
    m_lblExportString->setObjectName(QStringLiteral("lblExportString"));
    m_lblExportString->setTextFormat(Qt::PlainText);
    m_lblExportString->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_btnDeschide = new QPushButton(QStringLiteral("&Deschide"), this);
    m_btnDeschide->setObjectName(QStringLiteral("btnDeschide"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_btnExportGrid);
    layout->addWidget(m_lblCaption);
    layout->addWidget(m_lblExportString, 1);
    layout->addWidget(m_btnDeschide);

    connect(m_btnExportGrid, &QPushButton::clicked, this, [this] { platform::guarded([this] { exportGrid(); }); });
    connect(m_btnDeschide, &QPushButton::clicked, this, [this] { platform::guarded([this] { openLastFile(); }); });
}

QString ExportBar::lastFile() const
{
    return m_lblExportString->text();
}

void ExportBar::exportGrid()
{
    Tfrm_Export_Grid *dialog = frm_Export_Grid();
    // Set before each run, since the shared dialog may still point to another bar's grid.
    dialog->ExpGrid = m_grid;
    if (dialog->exec() == QDialog::Accepted)
        m_lblExportString->setText(dialog->sFileName);
}

void ExportBar::openLastFile()
{
    openExportedFile(window(), lastFile());
}

} // namespace ui
