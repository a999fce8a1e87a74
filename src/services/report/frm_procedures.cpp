/*
 * Fetches PDF reports and documents from the report web service, saves them and passes them to the
 * system shell to be opened or printed. The print routines run one chain: credentials from the
 * login state, a parameter record, the SOAP call, writePdf, then handOver. An exception ends the
 * chain where it occurs, so the shell gets a file only after it was written in full. The login
 * state must be filled before the first call. The printDocNume family uses its own SOAP client,
 * and the other print routines share the second one.
 */
#include "services/report/frm_procedures.h"

#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/shell.h"
#include "services/report/kuv_web_report.h"
#include "shell/login_state.h"
#include "ui/form_registry.h"

#include <QDir>
#include <QFileDialog>
#include <QSaveFile>

namespace report {

using namespace KuvWebReportService;

namespace {

constexpr soap::CallOptions longCall{reportTimeoutMs, reportTimeoutMs};
// The first wait stays at 20 minutes (1,200,000 ms) and the second drops to 10;
// printRaportDataList and printConfInstPlata use this pair.
constexpr soap::CallOptions listCall{reportTimeoutMs, reportListTimeoutMs};

// Built anew for each call, so a server changed in the login state takes effect with the next
// report.
QUrl reportAddress()
{
    const shell::LoginState &s = shell::gl();
    return QUrl(s.glJas_protocol + QStringLiteral("://") + s.glJas_ip + QLatin1String(servicePath));
}

// The signed-in user's name, password and schema travel in every print request. The "pdf" type has
// to agree with the ".pdf" names built below, because writePdf stores the answer's bytes without
// looking at them.
accessClass accessFor(const QString &pRptNume)
{
    const shell::LoginState &s = shell::gl();
    accessClass a;
    a.dataBase = s.glSchema;
    a.fileType = QStringLiteral("pdf");
    a.password = s.glUserPsw;
    a.reportName = pRptNume;
    a.user = s.glUser;
    return a;
}

KuvWebReport port(soap::Client &client, const soap::CallOptions &options)
{
    return KuvWebReport(client, reportAddress(), options);
}

// A date as its day's midnight or noon in UTC, whatever the local zone.
QDateTime midnightUtc(const QDate &d)
{
    return QDateTime(d, QTime(0, 0), Qt::UTC);
}

// Noon UTC is still the same calendar day for a reader anywhere from UTC-12 to just short of
// UTC+12. Midnight UTC is not: the 5th at 00:00 UTC reads as the 4th at 21:00 in UTC-3. Keep each
// routine on the helper it uses now, since the service sees the difference.
QDateTime noonUtc(const QDate &d)
{
    return QDateTime(d, QTime(12, 0), Qt::UTC);
}

// Shared by printDoc and the printDocNume family, which differ in the hour they choose for
// dataDoc; the caller therefore passes a finished date-time.
parametersClass documentParameters(const QDateTime &dataDoc, const QString &pTipDoc, const QString &pNrDoc,
                                   bool pDaNuMarcheazaListarea)
{
    parametersClass p;
    p.dataDoc = dataDoc;
    p.marcheazaListare = pDaNuMarcheazaListarea;
    p.nrDoc = pNrDoc;
    p.tipDoc = pTipDoc;
    return p;
}

// A caller's file name that would leave the temporary folder is cleaned; others stay as given.
QString namedFile(const QString &pFileName)
{
    const bool escapes = pFileName.contains(QLatin1Char('/')) || pFileName.contains(QLatin1Char('\\'))
                         || pFileName.contains(QLatin1String(".."));
    // "a/b" becomes "ab.pdf" and "../x" becomes "..x.pdf", both directly in the temporary folder.
    // The folder text already ends in a separator, so none is added.
    return platform::tempFolder() + (escapes ? cleanFileName(pFileName) : pFileName) + QStringLiteral(".pdf");
}

// One fixed name serves printDoc, printFoaieParcurs and printDocFaraTip, so each of them replaces
// the file the previous one left.
QString rptFile()
{
    return platform::tempFolder() + QStringLiteral("rpt.pdf");
}

// Writes the whole answer (an empty one gives an empty file) under a temporary name, then
// replaces the file; a failure leaves any earlier file as it was.
QString writePdf(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw platform::KuvError(
            QStringLiteral("Fisierul %1 nu poate fi creat: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    // A short write skips commit() through the ||, and the QSaveFile destructor then discards the
    // temporary file. The target changes only when commit() succeeds.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw platform::KuvError(
            QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return path;
}

} // namespace

// The hooks capture this, which holds because the clients are members and are destroyed with the
// form.
TfrmProcedures::TfrmProcedures(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmProcedures"));
    // OpenFile is a public, replaceable function, so a caller can supply the file choice without
    // showing a dialog.
    OpenFile = [](QWidget *parent) { return QFileDialog::getOpenFileName(parent); };
    m_HttprioStima.setAfterExecute(
        [this](const soap::Exchange &exchange, const QString &text) { HttprioStimaAfterExecute(exchange.operation, text); });
    // Both clients get the same pair of hooks, so a request is seen by the same code whichever
    // client carries it.
    for (soap::Client *client : {&m_HTTPRIO1, &m_HTTPRIOPrintDoc}) {
        client->setBeforeExecute([this](const soap::Exchange &e, const QString &t) { HTTPRIO1BeforeExecute(e, t); });
        client->setAfterExecute([this](const soap::Exchange &e, const QString &t) { HTTPRIO1AfterExecute(e, t); });
    }
}

// Calls the shell once per copy and keeps the text of the last refusal; a later success does not
// clear it. With three copies and codes 31, 42 and 5 the result is the text for 5; with 31, 42 and
// 42 it is still the text for 31. Zero or negative copies make no shell call and return an empty
// text, although the file has been written by then.
QString TfrmProcedures::handOver(const QString &file, const QString &verb, const QString &parameters, int copies,
                                 bool reportRefusals)
{
    QString result;
    for (int i = 0; i < copies; ++i) {
        const QString text = shellCodeText(platform::shell().execute(this, verb, QDir::toNativeSeparators(file), parameters));
        if (reportRefusals && !text.isEmpty())
            result = text;
    }
    return result;
}

QString TfrmProcedures::printRaportDoiParam(const QString &pTitluRaport, const QString &pWhere, const QString &pRptNume,
                                            const QString &pFileName, const QString &pPrintOpen, int pNrExemplare)
{
    // The service is called before the file is touched, so a failed call leaves an earlier PDF of
    // the same name in place.
    const QByteArray pdf = port(m_HTTPRIO1, longCall).printRaportDoiParam(accessFor(pRptNume), pTitluRaport, pWhere);
    return handOver(writePdf(namedFile(pFileName), pdf), pPrintOpen, {}, pNrExemplare, true);
}

QString TfrmProcedures::printRaportDataList(const QDate &pDataIncep, const QDate &pDataSf, const QDate &pDataIncepFin,
                                            const QDate &pDataSfFin, const QDate &pDataIncepBal, const QDate &pDataSfBal,
                                            const QString &pMonedaRaportare, double pCursRaportare,
                                            const QString &pTitluRaport, const QString &pWhere, const QString &pRptNume,
                                            const QString &pFileName, const QString &pPrintOpen, int pNrExemplare)
{
    paramDataList p;
    // All six dates must go through the same helper, so that the ends of each period keep the same
    // hour.
    p.dataIncep = noonUtc(pDataIncep);
    p.dataSf = noonUtc(pDataSf);
    p.dataIncepFin = noonUtc(pDataIncepFin);
    p.dataSfFin = noonUtc(pDataSfFin);
    p.dataIncepBal = noonUtc(pDataIncepBal);
    p.dataSfBal = noonUtc(pDataSfBal);
    p.monedaRaportare = pMonedaRaportare;
    p.cursRaportare = pCursRaportare;
    p.titluRaport = pTitluRaport;
    p.whereClause = pWhere;
    // A period report goes out with listCall, so its second wait is half that of the other
    // reports.
    const QByteArray pdf = port(m_HTTPRIO1, listCall).printRaportDataList(accessFor(pRptNume), p);
    return handOver(writePdf(namedFile(pFileName), pdf), pPrintOpen, {}, pNrExemplare, true);
}

QString TfrmProcedures::printDoc(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc,
                                 bool pDaNuMarcheazaListarea, const QString &pRptNume)
{
    const QByteArray pdf = port(m_HTTPRIO1, longCall)
                               .printDoc(accessFor(pRptNume), documentParameters(midnightUtc(pDataDoc), pTipDoc, pNrDoc,
                                                                                 pDaNuMarcheazaListarea));
    // The verb is always "open" with one copy; a caller that needs printing or several copies uses
    // printDocNume.
    return handOver(writePdf(rptFile(), pdf), QStringLiteral("open"), {}, 1, true);
}

QString TfrmProcedures::printDocNume(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc,
                                     bool pDaNuMarcheazaListarea, const QString &pRptNume, const QString &pFileName,
                                     const QString &pPrintOpen, int pNrExemplare)
{
    // The name is cleaned every time here, unlike in namedFile: "12/3" gives "123.pdf", so "12/3"
    // and "123" share one file.
    const QString file = platform::tempFolder() + cleanFileName(pFileName) + QStringLiteral(".pdf");
    const QByteArray pdf = port(m_HTTPRIOPrintDoc, longCall)
                               .printDoc(accessFor(pRptNume), documentParameters(noonUtc(pDataDoc), pTipDoc, pNrDoc,
                                                                                 pDaNuMarcheazaListarea));
    // With reportRefusals false the loop still makes every copy but drops the refusal texts.
    // Service and file errors are still raised, so an empty return does not tell that the shell
    // took the file.
    handOver(writePdf(file, pdf), pPrintOpen, {}, pNrExemplare, false);
    return {};
}

QString TfrmProcedures::printDocNumeDuplex(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc,
                                           bool pDaNuMarcheazaListarea, const QString &pRptNume,
                                           const QString &pFileName, const QString &pPrintOpen, int pNrExemplare)
{
    const QString file = platform::tempFolder() + cleanFileName(pFileName) + QStringLiteral(".pdf");
    // The document date goes out at midnight UTC here, while printDocNume sends noon.
    const QByteArray pdf = port(m_HTTPRIOPrintDoc, longCall)
                               .printDoc(accessFor(pRptNume), documentParameters(midnightUtc(pDataDoc), pTipDoc, pNrDoc,
                                                                                 pDaNuMarcheazaListarea));
    // The two-sided setting travels as the shell's parameter text, so it depends on the program
    // that handles the verb; the PDF itself is requested as for one-sided printing.
    handOver(writePdf(file, pdf), pPrintOpen, platform::duplexPrintParameters(), pNrExemplare, false);
    return {};
}

QString TfrmProcedures::printDocNumeSlv(const QDate &pDataDoc, const QString &pTipDoc, const QString &pNrDoc,
                                        bool pDaNuMarcheazaListarea, const QString &pRptNume, const QString &pFileName,
                                        const QString &pPrintOpen, int pNrExemplare)
{
    // The fixed Windows path goes through mapFixedPath before use. QSaveFile creates no folders,
    // so a missing invoice folder ends in writePdf's "nu poate fi creat" error, after the service
    // has already answered.
    const QString file =
        platform::mapFixedPath(QLatin1String(invoiceFolder) + cleanFileName(pFileName) + QStringLiteral(".pdf"));
    const QByteArray pdf = port(m_HTTPRIOPrintDoc, longCall)
                               .printDoc(accessFor(pRptNume), documentParameters(midnightUtc(pDataDoc), pTipDoc, pNrDoc,
                                                                                 pDaNuMarcheazaListarea));
    handOver(writePdf(file, pdf), pPrintOpen, {}, pNrExemplare, false);
    return {};
}

QString TfrmProcedures::printFoaieParcurs(const QDate &pDataDoc, const QString &pNrDoc, const QString &pRptNume)
{
    // tipDoc and marcheazaListare are not set and go out with the record's own defaults; this
    // operation is given just a date and a number.
    parametersClass p;
    p.dataDoc = noonUtc(pDataDoc);
    p.nrDoc = pNrDoc;
    const QByteArray pdf = port(m_HTTPRIO1, longCall).printFoaieParcurs(accessFor(pRptNume), p);
    return handOver(writePdf(rptFile(), pdf), QStringLiteral("open"), {}, 1, true);
}

QString TfrmProcedures::printDocFaraTip(const QDate &pDataDoc, const QString &pNrDoc, const QString &pRptNume)
{
    parametersClass p;
    p.dataDoc = noonUtc(pDataDoc);
    p.nrDoc = pNrDoc;
    // Takes the same two values as printFoaieParcurs but calls another operation, so the two are
    // not interchangeable.
    const QByteArray pdf = port(m_HTTPRIO1, longCall).printDocFaraTip(accessFor(pRptNume), p);
    return handOver(writePdf(rptFile(), pdf), QStringLiteral("open"), {}, 1, true);
}

QString TfrmProcedures::printRaportUnParam(const QString &pNrDoc, const QString &pRptNume, const QString &pFileName,
                                           const QString &pPrintOpen, int pNrExemplare)
{
    // Only the number is filled in; the date, type and listing mark keep the record's defaults.
    parametersClass p;
    p.nrDoc = pNrDoc;
    const QByteArray pdf = port(m_HTTPRIO1, longCall).printRaportUnParam(accessFor(pRptNume), p);
    return handOver(writePdf(namedFile(pFileName), pdf), pPrintOpen, {}, pNrExemplare, true);
}

QString TfrmProcedures::printConfInstPlata(const QDate &pData, const QString &pNumeLista, const QString &pPartener,
                                           const QString &pWhere, const QString &pRptNume, const QString &pFileName,
                                           const QString &pPrintOpen, int pNrExemplare)
{
    Q_UNUSED(pWhere);
    // This operation has its own record type, with a list name and a partner in place of a
    // document type and number.
    parametersClassListaDocCuData p;
    p.dataList = midnightUtc(pData);
    p.numeLista = pNumeLista;
    p.partener = pPartener;
    const QByteArray pdf = port(m_HTTPRIO1, listCall).printConfInstPlata(accessFor(pRptNume), p);
    return handOver(writePdf(namedFile(pFileName), pdf), pPrintOpen, {}, pNrExemplare, true);
}

// Registers the form on the first call and leaves an existing registration under this name alone.
// The form is a QWidget, so call this from the GUI thread once the application object exists.
TfrmProcedures &frmProcedures()
{
    const QString name = QStringLiteral("TfrmProcedures");
    ui::FormRegistry &registry = ui::FormRegistry::instance();
    if (!registry.has(name))
        ui::registerForm<TfrmProcedures>(name);
    return *registry.get<TfrmProcedures>(name);
}

// The codes are those of the Windows ShellExecute call, where a value above 32 means success. An
// unlisted low code, such as 4, also gives an empty text, so handOver does not count it as a
// refusal.
QString shellCodeText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("Insuficienta memorie sau insuficiente resurse pentru executarea operatiei");
    case 2:
        return QStringLiteral("Fisierul solicitat nu a fost transmis sau nu a fost salvat pe hard sau");
    case 3:
        return QStringLiteral("Calea specificata pentru a gasi fisierul nu exista");
    case 5:
        return QStringLiteral("Accesul la fisier nu este permis");
    case 8:
        return QStringLiteral("Memorie insuficienta pentru completarea operatiei solicitate");
    case 11:
        return QStringLiteral("Executabilul asociat tipului de raport solicitat nu exista");
    case 26:
        return QStringLiteral("Fisierul nu este partajabil intre aplicatii sau utilizatori");
    case 27:
        return QStringLiteral("Asocierea intre fisier si utilitarul ce il deschide este eronata sau incompleta");
    case 28:
        return QStringLiteral("Tranzactia DDE esuata pentru ca timpul in care trebuia sa se desfasoare a expirat");
    case 29:
        return QStringLiteral("Tranzactia DDE a esuat.");
    case 30:
        return QStringLiteral("Tranzactia DDE nu poate fi completata sau este in curs de desfasurare o alta tranzactie");
    case 31:
        return QStringLiteral("Nu exista nici o aplicatie asociata acestui tip de fisier\r"
                              "Aceasta eroare poate aparea si daca incercati sa tipariti un fisier ce nu este tiparibil");
    case 32:
        return QStringLiteral("DLL-ul asociat utilitarului nu exista");
    default:
        return {};
    }
}

// Works on its own copy and removes every occurrence: "F:12/3" becomes "F123". Spaces and dots
// stay, and a name made only of these characters becomes empty.
QString cleanFileName(QString name)
{
    for (const QChar c : {u'<', u'>', u':', u'"', u'/', u'\\', u'|', u'?', u'*'})
        name.remove(c);
    return name;
}

} // namespace report
