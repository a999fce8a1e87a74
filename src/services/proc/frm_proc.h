#pragma once

// The integration library's host: no window, one per process, made on first use. Besides the
// outside-service operations it offers two general routines: a dataset written out as a
// spreadsheet, and one row appended to the database action log.

#include <QDate>
#include <QString>

namespace ui {
class GridSource;
}

namespace services {

// The name a dataset export writes: the last suffix of the file's name becomes ".xlsx", a name
// without one gets ".xlsx" appended ("a.csv" -> "a.xlsx", "out.v2/c" -> "out.v2/c.xlsx").
QString xlsxFileName(const QString &fileName);

class TfrmProc {
public:
    TfrmProc(const TfrmProc &) = delete;
    TfrmProc &operator=(const TfrmProc &) = delete;

    // Every row of an open dataset, every field in its order under its name, as typed spreadsheet
    // cells, written to xlsxFileName(fileName). Errors reach the caller; a failed export leaves no
    // file (nor a changed old one).
    void dsouToExcel(ui::GridSource &dsou, const QString &fileName);

    // Appends one row to `actiuni_baza_date` in a single insert: the action, operator and work point
    // always, the note, document type and number only when not empty, the document date only when
    // given (valid); `emitent_ip` is the login's client address and `data_actiune` the table's own.
    // The server's errors (a text too long for its column) reach the caller; no row is written then.
    void InsertActiuneBD(const QString &actiune, const QString &emitent, const QString &eu_punct_lucru,
                         const QString &obs, const QDate &data_doc, const QString &tip_doc, const QString &nr_doc);

private:
    TfrmProc() = default;
    friend TfrmProc &frmProc();
};

// The one instance, made on first use.
TfrmProc &frmProc();

} // namespace services
