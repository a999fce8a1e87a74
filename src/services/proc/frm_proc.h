#pragma once

// The integration library's host: no window, one per process, made on first use. Besides the
// outside-service operations it offers two general routines: a dataset written out as a
// spreadsheet, and one row appended to the database action log.

#include "ui/grid_source.h"

#include <QDate>
#include <QString>
#include <QStringList>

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

    // One field of a comma-separated file: the text between double quotes, each double quote in it
    // doubled (`a"b` -> `"a""b"`, the empty text -> `""`).
    static QString fncKUVsirCSV(const QString &pSir);
    // The decimal digits "0" to "9" of the text, in order ("RO 12 345-6" -> "123456").
    static QString ExtrageNumarDinSir(const QString &unSir);

    // Asks the tax agency's VAT-payer service about the codes on that date in one request:
    // `[{"cui":123,"data":"2024-03-01"},...]`. Starts with ok false and both texts empty; then
    // errMsg is "fara mesaj", and on an answer with a success status raspuns_Anaf is its body and ok
    // true (the agency's own errors included). An empty list or a code not all digits, a failed
    // request or another status sets errMsg and raises it; nothing is sent for a bad list.
    void get_by_cif_anaf(const QStringList &cifList, const QDate &dataInterogare, bool &ok, QString &errMsg,
                         QString &raspuns_Anaf);

    // Searches the address service for the postal codes of a street, locality and county and
    // replaces dxMemDataCodPostal with the answer (ordered by locality, then address; every value
    // cut to 20 characters; sector empty). A failed request, another status or an answer that is
    // not an array of objects raises and keeps the rows as they were.
    void openapi_cauta_cod_postal(const QString &judet, const QString &localitate, const QString &strada);
    // The in-memory table (cod_postal, judet, localitate, sector, adresa) and the source of grids.
    const db::RowSet &dxMemDataCodPostal() const { return m_codPostal.rows(); }
    ui::RowSetSource &dsouMemDataCodPostal() { return m_codPostal; }

    // The hosts of the two services ("https://host[:port]"; set by the workstation's settings) and
    // the time-outs of their requests.
    QString anafVatBase = QStringLiteral("https://webservicesp.anaf.ro");
    QString postalBase;
    int anafVatTimeoutMs = 30'000;
    int postalTimeoutMs = 30'000;

private:
    TfrmProc();
    ui::RowSetSource m_codPostal;
    friend TfrmProc &frmProc();
};

// The one instance, made on first use.
TfrmProc &frmProc();

} // namespace services
