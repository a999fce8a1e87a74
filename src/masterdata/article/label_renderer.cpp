/*
 * Label records become pages, either in a PDF file or in a print preview. A print loads the
 * project, picks the report and checks every barcode at the resolution of the output before
 * anything is painted, so a code that does not fit stops the run instead of spoiling it halfway.
 * Painting then walks the records in order, asks the geometry for each label's place in
 * millimetres and converts it to device dots. One process-wide path decides between the two
 * outputs: while it is set, printing writes there and shows no preview.
 */
#include "masterdata/article/label_renderer.h"

#include "platform/errors.h"
#include "platform/input_box.h"
#include "platform/messages.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QApplication>
#include <cmath>

using namespace Qt::StringLiterals;

namespace masterdata {

namespace {

QString &pdfOutput()
{
    // One path for the whole process, handed out by reference so that the setter can assign to it.
    static QString path;
    return path;
}

// The horizontal resolution serves both directions, so boxes keep their proportions only on a
// device with equal resolution both ways. At 300 dpi this is about 11.81 dots per millimetre.
double dotsPerMm(const QPaintDevice &device) { return device.logicalDpiX() / 25.4; }

QPageLayout pageLayout(const LabelGeometry &g)
{
    const QSizeF size = g.pageSize();
    // An exact match keeps Qt from replacing the label's size with a standard paper size close to
    // it.
    const QPageSize pageSize(size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(pageSize, QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Increments a string of decimal digits by one unit in its last place.
QString incremented(QString digits)
{
    // The carry runs leftwards: "199" becomes "200". When every digit was a 9 the loop runs off
    // the front and a 1 is added, so "99" becomes "100" and the result is one digit longer.
    int i = int(digits.size()) - 1;
    for (; i >= 0; --i) {
        if (digits[i] == u'9') {
            digits[i] = u'0';
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            break;
        }
    }
    if (i < 0)
        digits.prepend(u'1');
    return digits;
}

QString fieldText(const LabelItem &item, const QVariantMap &record)
{
    const QVariant v = record.value(item.field);
    // A missing value prints nothing at all, not even the prefix and suffix.
    if (!v.isValid() || v.isNull())
        return {};
    const QString text = item.decimals >= 0 ? formatDecimal(v, item.decimals) : v.toString();
    return item.prefix + text + item.suffix;
}

// The modules of one dot width or more that fit the box, or 0 when the code does not fit.
int moduleDots(const formats::Barcode &code, double boxDots)
{
    // Rounded down to whole dots: 113 modules in a box of 400 dots get 3 dots each.
    return int(std::floor(boxDots / code.totalModules()));
}

void paintText(QPainter &p, const LabelItem &item, const QRectF &box, const QString &text)
{
    if (text.isEmpty())
        return;
    QFont font = item.font;
    int flags = int(item.align);
    // Shrinking also wraps, so a long text first uses the height of its box before the font has to
    // get smaller.
    if (item.fit != LabelItem::Fit::Clip)
        flags |= Qt::TextWordWrap;
    if (item.fit == LabelItem::Fit::Shrink) {
        // The whole text in its box: the font gets smaller, down to four points, until it fits.
        for (double size = font.pointSizeF(); size >= 4; size -= 0.5) {
            font.setPointSizeF(size);
            // Measured for the device being painted on, since the same font takes a different
            // number of dots on each. If even the smallest size is too large, that size stays and
            // the clip below cuts the text.
            const QRectF need = QFontMetricsF(font, p.device()).boundingRect(box, flags, text);
            if (need.height() <= box.height() + 0.5 && need.width() <= box.width() + 0.5)
                break;
        }
    }
    // Saving and restoring confines the clip to this item; otherwise the next items would be cut
    // to this box.
    p.save();
    p.setFont(font);
    p.setClipRect(box);
    p.drawText(box, flags, text);
    p.restore();
}

void paintBarcode(QPainter &p, const LabelItem &item, const QRectF &box, const formats::Barcode &code)
{
    // This relies on `check` having refused codes that do not fit: a module of 0 dots would give
    // bars without width.
    const int module = moduleDots(code, box.width());
    // Whole dots: every bar starts and ends on a dot of the printer.
    const int width = module * code.totalModules();
    // The code is centred together with its quiet zones, then the bars start after the left one.
    // For a box at 0 with 400 dots, 113 modules of 3 dots take 339, leaving 30 on the left; a
    // quiet zone of 11 modules adds 33, so the first bar starts at 63.
    const int left = int(std::round(box.left())) + (int(std::floor(box.width())) - width) / 2 + code.quietLeft * module;
    const int top = int(std::round(box.top()));
    int textHeight = 0;
    if (item.humanReadable)
        textHeight = int(std::ceil(QFontMetricsF(item.font, p.device()).height()));
    // The readable line takes its height from the bars, which keep at least one dot.
    const int barHeight = std::max(1, int(std::floor(box.height())) - textHeight);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const auto &m = code.modules;
    for (size_t i = 0; i < m.size();) {
        if (!m[i]) {
            ++i;
            continue;
        }
        // Neighbouring dark modules are drawn as one rectangle: dark, dark, light, dark gives one
        // bar of two modules and one of a single module.
        size_t j = i;
        while (j < m.size() && m[j])
            ++j;
        p.fillRect(QRect(left + int(i) * module, top, int(j - i) * module, barHeight), Qt::black);
        i = j;
    }
    p.restore();
    if (item.humanReadable) {
        p.save();
        p.setFont(item.font);
        p.setPen(Qt::black);
        p.drawText(QRectF(box.left(), top + barHeight, box.width(), textHeight), Qt::AlignHCenter | Qt::AlignTop,
                   code.text);
        p.restore();
    }
}

} // namespace

QString formatDecimal(const QVariant &value, int decimals)
{
    if (!value.isValid() || value.isNull())
        return {};
    QString text;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        // Fifteen significant digits bring back the decimal number that was meant: 1.005 is stored
        // slightly lower, but reads "1.005" here and so rounds to 1.01 with two decimals.
        text = QString::number(value.toDouble(), 'g', 15);
        // Very small or very large numbers come out with an exponent, which the digit handling
        // below cannot split.
        if (text.contains(u'e') || text.contains(u'E'))
            text = QString::number(value.toDouble(), 'f', 15);
    } else {
        text = value.toString().trimmed();
    }
    bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text.remove(0, 1);
    qsizetype dot = text.indexOf(u'.');
    QString whole = dot < 0 ? text : text.left(dot);
    QString frac = dot < 0 ? QString() : text.mid(dot + 1);
    // Text that is not a plain decimal number is returned as it came, without rounding.
    for (QChar c : whole + frac)
        if (!c.isDigit())
            return value.toString();
    if (whole.isEmpty())
        whole = u"0"_s;
    // Decided before the fraction is cut, from the first digit that will be dropped; a 5 rounds
    // away from zero.
    const bool up = frac.size() > decimals && frac[decimals] >= u'5';
    frac = frac.left(decimals).leftJustified(decimals, u'0');
    // Rounding works on all digits without the point, so that a carry can cross it: 9.995 with two
    // decimals gives "999", then "1000", then "10.00".
    QString digits = whole + frac;
    if (up)
        digits = incremented(digits);
    // Split from the right, because a carry may have made the whole part longer.
    whole = digits.left(digits.size() - decimals);
    frac = digits.right(decimals);
    QString out = decimals > 0 ? whole + u'.' + frac : whole;
    bool zero = true;
    for (QChar c : digits)
        zero = zero && c == u'0';
    // A negative number that rounds to zero loses its sign: -0.004 prints as "0.00", not "-0.00".
    return negative && !zero ? u'-' + out : out;
}

std::optional<int> askLabelCopies(const QString &prompt)
{
    const std::optional<QString> answer = platform::inputBox(u"Listare Cod Bare"_s, prompt, u"1"_s);
    // Cancelling ends quietly, a wrong number shows a warning; the caller gets no value in both
    // cases.
    if (!answer)
        return std::nullopt;
    bool ok = false;
    const int n = answer->trimmed().toInt(&ok);
    if (!ok || n < 1 || n > 9999) {
        platform::messages().show(u"Numarul de etichete trebuie sa fie intre 1 si 9999"_s,
                                  platform::MessageKind::Warning);
        return std::nullopt;
    }
    return n;
}

LabelRenderer::LabelRenderer(const LabelReport &report) : m_report(report) {}

int LabelRenderer::pageCount(int records) const
{
    const int per = m_report.geometry.labelsPerPage();
    // Rounds up: 25 records at 24 a page give (25 + 23) / 24 = 2 pages, and no records give 0.
    return (records + per - 1) / per;
}

void LabelRenderer::check(const LabelData &data, double dotsPerInch) const
{
    if (!data.connections.contains(m_report.connection))
        throw platform::KuvError(u"Raportul %1 citeste %2, pe care fereastra nu il ofera"_s.arg(m_report.name,
                                                                                                 m_report.connection));
    const double perMm = dotsPerInch / 25.4;
    for (const LabelItem &item : m_report.items) {
        if (item.kind != LabelItem::Kind::Barcode)
            continue;
        for (const QVariantMap &record : data.records) {
            const QString text = record.value(item.field).toString();
            const formats::Barcode code = formats::BarcodeEncoder::encode(text, item.symbology);
            // Bars narrower than a fifth of a millimetre are not read back reliably.
            const int narrowest = std::max(1, int(std::ceil(0.19 * perMm)));
            if (moduleDots(code, item.box.width() * perMm) < narrowest)
                throw platform::KuvError(u"Codul de bare \"%1\" nu incape in eticheta raportului %2"_s.arg(text, m_report.name));
        }
    }
}

void LabelRenderer::paint(QPagedPaintDevice &device, QPainter &p, const QVector<QVariantMap> &records) const
{
    const LabelGeometry &g = m_report.geometry;
    const double perMm = dotsPerMm(device);
    auto mm = [perMm](const QRectF &r) {
        return QRectF(r.left() * perMm, r.top() * perMm, r.width() * perMm, r.height() * perMm);
    };
    for (int i = 0; i < records.size(); ++i) {
        // The painter already stands on the first page, so a new one is started only before the
        // first label of each later page: with 6 labels a page, at records 6 and 12.
        if (i > 0 && i % g.labelsPerPage() == 0)
            device.newPage();
        const QRectF label = g.labelRect(i);
        for (const LabelItem &item : m_report.items) {
            // An item's box is measured from its label's corner, so it is moved to the label's
            // place first and scaled to dots after that.
            const QRectF box = mm(item.box.translated(label.topLeft()));
            switch (item.kind) {
            case LabelItem::Kind::Text:
                paintText(p, item, box, item.text);
                break;
            case LabelItem::Kind::Field:
                paintText(p, item, box, fieldText(item, records[i]));
                break;
            case LabelItem::Kind::Barcode:
                paintBarcode(p, item, box,
                             formats::BarcodeEncoder::encode(records[i].value(item.field).toString(), item.symbology));
                break;
            }
        }
    }
}

void LabelRenderer::writePdf(const LabelData &data, const QString &path, int dotsPerInch) const
{
    // Comes before the writer opens its file, so a refused run leaves an existing PDF untouched.
    check(data, dotsPerInch);
    {
        // The block ends the painter first and then the writer, which completes the file before it
        // is renamed below. Resolution and page layout are set before the painter starts, so that
        // they hold for the first page.
        QPdfWriter writer(path + u".part"_s);
        writer.setResolution(dotsPerInch);
        writer.setPageLayout(pageLayout(m_report.geometry));
        writer.setCreator(u"KUV"_s);
        QPainter painter(&writer);
        paint(writer, painter, data.records);
    }
    // `QFile::rename` does not overwrite, so the old file has to go first; if it cannot be
    // removed, the rename fails and raises the error.
    QFile::remove(path);
    if (!QFile::rename(path + u".part"_s, path))
        throw platform::KuvError(u"Fisierul %1 nu poate fi scris"_s.arg(path));
}

// An empty path brings the preview back.
void setLabelPdfOutput(const QString &path) { pdfOutput() = path; }

QString labelPdfOutput() { return pdfOutput(); }

namespace {

void print(const LabelProject &project, const LabelReport &report, const LabelData &data)
{
    Q_UNUSED(project);
    // A list report carries only the default geometry and no label items, so it has to be turned
    // away before rendering.
    if (report.kind != LabelReport::Kind::Labels)
        throw platform::KuvError(u"Raportul %1 este o lista, nu un raport de etichete"_s.arg(report.name));
    if (data.records.isEmpty())
        return;
    LabelRenderer renderer(report);
    if (!pdfOutput().isEmpty()) {
        renderer.writePdf(data, pdfOutput());
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout(report.geometry));
    // The label positions count from the edge of the sheet, not from the edge of the printable
    // area.
    printer.setFullPage(true);
    // Checked before the preview opens, so the error reaches the caller instead of being thrown
    // inside the paint handler.
    renderer.check(data, printer.logicalDpiX());
    QPrintPreviewDialog preview(&printer, QApplication::activeWindow());
    // The signal can come more than once, so each call paints the whole run with a painter of its
    // own. The captured references stay valid because `exec` returns only after the dialog has
    // closed.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&](QPrinter *target) {
        QPainter painter(target);
        renderer.paint(*target, painter, data.records);
    });
    preview.exec();
}

} // namespace

void printLabels(const QString &project, const QString &report, const LabelData &data)
{
    // The project is held in a local variable because the chosen report is a reference into it and
    // must live until printing ends.
    const LabelProject p = LabelProject::load(project);
    print(p, p.report(report), data);
}

void printLabelsAt(const QString &project, int reportIndex, const LabelData &data)
{
    const LabelProject p = LabelProject::load(project);
    print(p, p.reportAt(reportIndex), data);
}

} // namespace masterdata
