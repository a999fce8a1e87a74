#pragma once

// The procedure-library form's print routines: each asks the report web service for one document
// or report, writes the PDF and hands it to the shell as many times as copies are asked.

#include "services/report/cui_mfin.h"
#include "services/soap/soap_client.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;

namespace report {

// Time-outs of the report calls.
inline constexpr int reportTimeoutMs = 1'200'000;
inline constexpr int reportListTimeoutMs = 600'000;

// The invisible procedure-library form: it owns the two SOAP clients shared by its routines and
// is the owner window of the shell hand-overs.
class TfrmProcedures : public QWidget {
    Q_OBJECT

public:
    explicit TfrmProcedures(QWidget *parent = nullptr);
    ~TfrmProcedures() override;

    // The client of the report routines (and of the treasury export) and the client of the three
    // printDocNume routines. Hooks installed on them see the address of their own call.
    soap::Client &HTTPRIO1() { return m_HTTPRIO1; }
    soap::Client &HTTPRIOPrintDoc() { return m_HTTPRIOPrintDoc; }

    // Every routine returns the text of the last refused hand-over (empty when none) and raises
    // service, transport and file errors; after an error nothing is handed to the shell.

    // A named report with a title and a filter; the PDF is <temp>/<pFileName>.pdf.
    QString printRaportDoiParam(const QString &pTitluRaport, const QString &pWhere, const QString &pRptNume,
                                const QString &pFileName, const QString &pPrintOpen, int pNrExemplare);
    // A period report; the six dates go out at 12:00 UTC of their day.
    QString printRaportDataList(const QDate &pDataIncep, const QDate &pDataSf, const QDate &pDataIncepFin,
                                const QDate &pDataSfFin, const QDate &pDataIncepBal, const QDate &pDataSfBal,
                                const QString &pMonedaRaportare, double pCursRaportare, const QString &pTitluRaport,
                                const QString &pWhere, const QString &pRptNume, const QString &pFileName,
                                const QString &pPrintOpen, int pNrExemplare);
    // One document into <temp>/rpt.pdf, opened once.
    QString printDoc(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc, bool pDaNuMarcheazaListarea,
                     const QString &pRptNume);
    // One document into <temp>/<cleaned pFileName>.pdf; shell refusals are ignored (always empty).
    QString printDocNume(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc,
                         bool pDaNuMarcheazaListarea, const QString &pRptNume, const QString &pFileName,
                         const QString &pPrintOpen, int pNrExemplare);
    // As printDocNume, printed on both sides.
    QString printDocNumeDuplex(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc,
                               bool pDaNuMarcheazaListarea, const QString &pRptNume, const QString &pFileName,
                               const QString &pPrintOpen, int pNrExemplare);
    // As printDocNume, into the invoice folder (which must exist).
    QString printDocNumeSlv(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc,
                            bool pDaNuMarcheazaListarea, const QString &pRptNume, const QString &pFileName,
                            const QString &pPrintOpen, int pNrExemplare);
    QString printFoaieParcurs(const QDate &pDataDoc, const QString &pNrDoc, const QString &pRptNume);
    QString printDocFaraTip(const QDate &pDataDoc, const QString &pNrDoc, const QString &pRptNume);
    QString printRaportUnParam(const QString &pNrDoc, const QString &pRptNume, const QString &pFileName,
                               const QString &pPrintOpen, int pNrExemplare);
    // pWhere is accepted and not sent: the service's record has no field for it.
    QString printConfInstPlata(const QDate &pData, const QString &pNumeLista, const QString &pPartener,
                               const QString &pWhere, const QString &pRptNume, const QString &pFileName,
                               const QString &pPrintOpen, int pNrExemplare);

    // The temporary folder, with its trailing separator.
    QString fncGetTempDirectory();
    // Loads the lines of a text file after its header into a new one-column table `rand`
    // (pNumeTabelaTmp, a plain identifier), in one transaction: a failed load keeps the old table.
    // The encoding comes from a byte-order mark, else Windows-1250. With pDaNuDialog the operator
    // chooses the file (cancel: false). Only a header: a message and false, the new table empty.
    bool fncPreluareFisierTabDelimited(const QString &pNumeFisier, bool pDaNuDialog, const QString &pNumeTabelaTmp);
    // Fills the combo with the report-service names of the active templates of a kind (strict:
    // exactly pTipizat; else pTipizat followed by at least one more character, any letter case),
    // in display-name order, the first one chosen. Returns whether a template was found.
    bool umpleComboBoxTipizate(QComboBox *pComboBox, const QString &pTipizat, bool pDaNuTipizatStrict, bool pDaNuValuta);

    // The ministry's data of a company by fiscal code (see cui_mfin.h).
    void CuiMfin(const QString &pCui, CuiMfinRezultat &r) { cuiMfin(pCui, r); }
    void CuiMfinNew(const QString &pCui, CuiMfinRezultat &r) { cuiMfinNew(pCui, r); }

    // The short balance sheet of a year and period from the accounting-forms service, written to
    // pNumeFisier (under a temporary name, then renamed); true once written.
    bool fisierBilantScurt(int pAn, const QString &pPerioada, const QString &pNumeFisier);

    // The banking reports R38 and R39 up to pDataEnd into the table pNumeTabelaTemp (a plain
    // identifier, checked before anything is called), replaced on every run. Both reports are
    // fetched before the table is touched; the table is replaced in one transaction, so a fault, a
    // failed call or insert, or an answer of another layout keeps the previous table. An answer of
    // another layout is shown in a message box; everything else is raised.
    void StimaGetR38R39(const QDate &pDataEnd, const QString &pNumeTabelaTemp);
    // Inserts the rows of one raw answer (its text) into the table, dated pDataEnd. Raises
    // StimaStructureError for an answer of another layout; a fault answer inserts nothing.
    void FGCR_Stima_UmplereTabelaTemp(const QString &pXmlDoc, const QString &pNumeTabelaTemp, const QDate &pDataEnd);
    // The banking client's after-execute hook: keeps the raw answer of Get_R38 and Get_R39.
    void HttprioStimaAfterExecute(const QString &MethodName, const QString &SOAPResponse);
    soap::Client &HttprioStima() { return m_HttprioStima; }
    // The raw answers of the last calls.
    QString XMLDocStimaR38;
    QString XMLDocStimaR39;
    // Tells the treasury system about a receipt or payment that settles its invoices (an insert,
    // or a cancel when nothing of the kind is settled) and logs each document sent in
    // doc_web_service. Empty when nothing was sent or the last document was accepted, else the
    // message; database errors reach the caller.
    QString docFinUpdInsTina(const QDate &data_doc, const QString &tip_doc, const QString &nr_doc);
    // The workers of docFinUpdInsTina (receipts, payments) for the document it has read.
    QString fncIncasare();
    QString fncPlati();
    // The hooks of both clients: the raw request and answer of a treasury call go to the log.
    void HTTPRIO1BeforeExecute(const soap::Exchange &exchange, const QString &SOAPRequest);
    void HTTPRIO1AfterExecute(const soap::Exchange &exchange, const QString &SOAPResponse);

    // The open-file dialog of fncPreluareFisierTabDelimited: the chosen file, empty on cancel.
    std::function<QString(QWidget *parent)> OpenFile;

private:
    QString handOver(const QString &file, const QString &verb, const QString &parameters, int copies,
                     bool reportRefusals);

    QString tinaWorker(bool receipt);
    void logTina(const QString &kind, const QString &text);

    soap::Client m_HTTPRIO1;
    soap::Client m_HTTPRIOPrintDoc;
    soap::Client m_HttprioStima;

    // The document of the current treasury export, what docFinUpdInsTina read for it, and the
    // sign mode ("pozitiv" or "negativ").
    QDate lclDataDoc;
    QString lclTipDoc;
    QString lclNrDoc;
    QString sw_semn;
    struct TinaData;
    std::shared_ptr<TinaData> m_tina;
};

// A banking report answer whose layout is not the one read; the message names the node where the
// expected element is missing.
class StimaStructureError : public platform::KuvError {
public:
    using KuvError::KuvError;
};

// The banking import's time-out for each call.
inline constexpr int stimaTimeoutMs = 600'000;

// The treasury calls' time-out (connecting and sending; the longest silence while answering).
inline constexpr int tinaTimeoutMs = 120'000;

// The one instance, created on first use and kept until the process ends.
TfrmProcedures &frmProcedures();

// The text of a refused hand-over for a shell code; empty for success and for codes not listed.
QString shellCodeText(int code);

// The name without any of < > : " / \ | ? *.
QString cleanFileName(QString name);

// The invoice folder of printDocNumeSlv.
inline constexpr const char *invoiceFolder = "C:\\ExpFacturi\\";

} // namespace report
