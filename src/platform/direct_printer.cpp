/*
 * Supplies the printer for jobs printed without a dialog and words the message when such a job
 * fails. An installed factory takes precedence over the default printer; setPrinterFactory swaps
 * it and hands the old one back, so a caller can restore it.
 */
#include "platform/direct_printer.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform {

namespace {

PrinterFactory &factory()
{
    static PrinterFactory f;
    return f;
}

} // namespace

PrinterFactory setPrinterFactory(PrinterFactory f)
{
    PrinterFactory previous = std::move(factory());
    factory() = std::move(f);
    return previous;
}

std::unique_ptr<QPrinter> directPrinter()
{
    if (const PrinterFactory &f = factory())
        return f();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    auto printer = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                                 : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (info.isNull()) {
        // No printer installed: the job has nowhere to go, which the print reports.
        printer->setOutputFormat(QPrinter::NativeFormat);
        // The empty name is what printFailedMessage later reads as no printer installed.
        printer->setPrinterName(QString());
    }
    return printer;
}

QString printFailedMessage(const QPrinter &printer)
{
    // The file case comes first: a PDF job may have an empty printer name and would otherwise be
    // reported as a missing printer.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return QStringLiteral("Listarea nu a reusit: fisierul %1 nu poate fi scris")
            .arg(QDir::toNativeSeparators(printer.outputFileName()));
    if (printer.printerName().isEmpty())
        return QStringLiteral("Listarea nu a reusit: nu este instalata nici o imprimanta");
    return QStringLiteral("Listarea nu a reusit la imprimanta %1").arg(printer.printerName());
}

} // namespace platform
