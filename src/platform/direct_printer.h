#pragma once

#include <QString>
#include <functional>
#include <memory>

class QPrinter;

namespace platform {

// The printer that a print without a dialog goes to: the workstation's default printer. Tests
// install another (a PDF file, a printer that fails). Returns the previous factory; an empty one
// restores the default printer.
using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
PrinterFactory setPrinterFactory(PrinterFactory factory);
std::unique_ptr<QPrinter> directPrinter();

// The operator's text for a print job that could not be started or written on a printer.
QString printFailedMessage(const QPrinter &printer);

} // namespace platform
