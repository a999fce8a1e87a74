#pragma once

#include "platform/errors.h"

#include <QString>
#include <functional>

namespace ui {

class DataGrid;

// A failed export. kind names what failed, shown to the operator with the message:
// "EFCreateError" the file could not be created or put in place, "EWriteError" writing it failed,
// "EExportError" the grid does not fit the format.
class ExportError : public platform::KuvError {
public:
    ExportError(QString kind, QString message) : KuvError(std::move(message)), m_kind(std::move(kind)) {}
    const QString &kind() const noexcept { return m_kind; }

private:
    QString m_kind;
};

// Called every few hundred lines of a long export (a chance for the busy bar to move).
using ExportProgress = std::function<void()>;

// Writers of a grid as shown: its visible columns in their order, the current filter, sort and
// grouping, the captions, group rows, group footers and the footer. With expandAll every group is
// written open; otherwise a collapsed group gives its group row only.
//
// Each writes to a temporary file in the target's folder and puts it in place only when complete,
// so a failure (raised as ExportError) leaves neither a partial file nor a changed old one.
//
// Spreadsheet: numbers as numbers and dates as dates in the grid's display formats, group rows
// grouped by level as the spreadsheet program's row outline.
void exportXlsx(const DataGrid &grid, const QString &path, bool expandAll, const ExportProgress &progress = {});
// The same, giving the number of texts longer than a spreadsheet cell holds (32767 characters),
// which were written cut to that length.
int exportXlsxCountingCutTexts(const DataGrid &grid, const QString &path, bool expandAll,
                               const ExportProgress &progress = {});
// The warning about texts cut by a spreadsheet export; empty for none.
QString cutTextsWarning(int count);
// A table with the captions, group rows, group footers and footer.
void exportHtml(const DataGrid &grid, const QString &path, bool expandAll, const ExportProgress &progress = {});
// The cells as shown, a tab between them, without quotes (UTF-8, lines ending in CR LF).
void exportText(const DataGrid &grid, const QString &path, bool expandAll, const ExportProgress &progress = {});
// A document of rows and fields, groups nesting their rows.
void exportXml(const DataGrid &grid, const QString &path, bool expandAll, const ExportProgress &progress = {});
// Each value in double quotes (a quote inside doubled), a tab between values.
void exportCsv(const DataGrid &grid, const QString &path, bool expandAll, const ExportProgress &progress = {});

// The spreadsheet number format for a grid display format ("#,##0.00", "dd.mm.yyyy hh:nn").
QString spreadsheetNumberFormat(const QString &gridFormat);
QString spreadsheetDateFormat(const QString &gridFormat);

} // namespace ui
