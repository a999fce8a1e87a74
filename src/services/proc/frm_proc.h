#pragma once

// The integration library's host: no window, one per process, made on first use. Besides the
// outside-service operations it offers two general routines: a dataset written out as a
// spreadsheet, and one row appended to the database action log.

#include "services/soap/soap_client.h"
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

    // Fan Courier, older interface (multipart posts to the account's pages). Transport errors, an
    // answer outside 2xx and a missing settings row raise.
    // Creates a shipment from the comma-separated file it writes to the temporary folder (kept
    // there); returns the courier's answer unchanged.
    QString fncFanCourierScrieAWB(const QString &pTypeOfService, const QString &pBank, const QString &pIBAN,
                                  const QString &pNrOfEnvelopes, const QString &pNrOfParcels, const QString &pWeight,
                                  const QString &pPaymentOfShipment, const QString &pReimbursement,
                                  const QString &pReimbursementTransportPayment, const QString &pDeclaredValue,
                                  const QString &pContactPerson1, const QString &pObservations, const QString &pContains,
                                  const QString &pRecipientName, const QString &pContactPerson2, const QString &pPhone,
                                  const QString &pFax, const QString &pEmail, const QString &pCounty, const QString &pTown,
                                  const QString &pStreet, const QString &pNumber, const QString &pPostalCode,
                                  const QString &pBlockBuilding, const QString &pEntrance, const QString &pFloor,
                                  const QString &pFlat, const QString &pHeightOfPacket, const QString &pWidthOfPacket,
                                  const QString &pLenghtOfPacket, const QString &pClientDen);
    // Saves the shipment's label as "awb.pdf" in the temporary folder and returns that name.
    QString fncFanCourierPrintAWB(const QString &pNrAWB, const QString &pClientDen);
    // Deletes the shipment: on the courier's "<number> DELETED" unlinks its document lines and
    // deletes its `awb` row, returning "OK"; any other answer is shown and the error text returned.
    QString fncFanCourierStergeAWB(const QString &pNrAWB, const QString &pClientDen);

    // Fan Courier, REST interface: each operation logs in first (fanCourierLoginUrl).
    void GetTokenFanCourierApi(const QString &pUserName, const QString &pUserPass);
    QString fncFanCourierScrieAWBApi(const QString &pClientDen, const QString &pTipServiciu, const QString &pBanca,
                                     const QString &pIBAN, const QString &pPlataExpeditie, const QString &pPlataRambursLa,
                                     const QString &pObservatii, const QString &pContinut, const QString &pNumeDestinatar,
                                     const QString &pPersoanaContact, const QString &pTelefon, const QString &pEmail,
                                     const QString &pJudet, const QString &pLocalitatea, const QString &pStrada,
                                     const QString &pNr, const QString &pCodPostal, const QString &pRestituire,
                                     const QString &pCentruCost, const QString &pOptiuni, int pNrPlicuri, int pNrColete,
                                     double pGreutate, double pCod, double pValoareDeclarata, double pInaltimePachet,
                                     double pLatimePachet, double pLungimePachet);
    QString fncFanCourierPrintAWBApi(const QString &pNrAWB, const QString &pClientDen, const QString &pPageFormat);
    QString fncFanCourierStergeAWBApi(const QString &pNrAWB, const QString &pClientDen);

    // DPD. Each operation starts with its outputs cleared, reads the account's settings (none: the
    // "Nu aveti configurat contul" message, nothing sent) and sends the credentials both in the query
    // and as basic authentication; each query value is percent-encoded once as UTF-8. An answer
    // outside 2xx is an error carrying its status and body.
    // Creates a delivery shipment. The parameter checks (phone, name, weight, parcel count), a missing
    // account, a failed request and an answer whose first member is neither "error" nor "id" raise;
    // the courier's refusals and unreadable answers come back as status "error" and errLog. On
    // success records the shipment and its parcels, status "ok". country, remark, cod_* and hins_*
    // are accepted and not sent.
    void awbDPD_ins(const QString &clientDen, const QString &name1, QString name2, const QString &street,
                    const QString &city, const QString &country, const QString &pcode, const QString &email,
                    const QString &phone, const QString &remark, const QString &weight, const QString &num_of_parcel,
                    const QString &parcel_type, const QString &cod_amount, const QString &cod_purpose,
                    const QString &hins_amount, const QString &hins_currency, const QString &hins_content,
                    const QString &service_id, const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc,
                    QString &status, QString &errLog, QString &awb);
    // Orders a pickup and records it; never raises: every failure is shown and the call returns (awb
    // empty unless the courier gave a number).
    void awbDPD_ins_aducere(const QString &clientDen, const QString &partener, const QString &pcode,
                            const QString &country, const QString &city, const QString &street, const QString &phone,
                            const QString &email, const QString &info1, const QString &info2, const QString &rname,
                            const QString &rpcode, const QString &rcity, const QString &rstreet, const QDate &dataDoc,
                            const QString &tipDoc, const QString &nrDoc, QString &awb);
    // Cancels a shipment: on the courier's empty object deletes its parcel rows (the `awb` row stays).
    // Refusals come back in status and errLog; a failed request and an answer that is not a JSON
    // object raise.
    void awbDPD_del(const QString &clientDen, const QString &nrColet, QString &status, QString &errLog);
    // Sends the day's parcel data; status, errLog and the transferred count come from the answer.
    void awbDPD_dataSend(const QString &clientDen, QString &status, QString &errLog, QString &mesajNrColeteTransferate);
    // Saves the shipment's labels as "eticheteColetDPD" + number + ".pdf" in the temporary folder and
    // opens them; an answer that is the courier's error report ("{...}") raises it and writes no file.
    void awbDPD_print_colet(const QString &clientDen, const QString &nrColet);
    // The longest wait of every DPD request (to connect and send, then the longest silence).
    int dpdTimeoutMs = 120'000;

    // Urgent Curier (SOAP). Each operation reads the account's settings, logs in and makes one call
    // with the token; every call waits at most urgentCurierTimeoutMs to connect and send and as the
    // longest silence while answering.
    // Creates a shipment and records it (`awb` row, empty type). A refused login is only shown and
    // the shipment goes with an empty token; errors of the shipment, of its call and of the record
    // raise "Mesaj eroare de la UrgentCurier la generare AWB=" + the error. awb is cleared first.
    void awbUrgentCurier_ins(const QString &clientDen, const QString &partener, const QString &judet,
                             const QString &localitate, const QString &strada, const QString &nrStrada,
                             const QString &adresa, const QString &persoanaContact, const QString &persoanaContactTel,
                             const QString &persoanaContactEmail, int nrColete, int nrPlicuri, int greutateTotala,
                             double valoareDeclarata, double valoareRamburs, int cinePlateste, bool seLivreazaSambata,
                             const QString &obs, const QString &continutPachet, const QDate &dataDoc,
                             const QString &tipDoc, const QString &nrDoc, QString &awb);
    // Saves the label as "awb_urgent.pdf" in the temporary folder and opens it; errors are shown.
    void awbUrgentCurier_print(const QString &clientDen, const QString &awb);
    // Deletes the shipment; when the courier agrees unlinks its document lines and deletes its `awb`
    // row, else shows "UrgentCurier nu mai permite stergerea AWB=" + awb; errors are shown.
    void awbUrgentCurier_del(const QString &clientDen, const QString &awb);
    soap::Client HTTPRIO_UrgentCurier;
    int urgentCurierTimeoutMs = 60'000;

    // Memex (SOAP). Every message to and from the service is logged in `log_soap_memex`.
    // Creates a shipment with the "Vanzari" account: sets the package number and shows "AWB: " +
    // it. The numeric texts are read as integers or as decimals with "."; a failed call raises
    // "Eroare " + the error, a refusal "CodErr: " + code + ", DescriereErr: " + description. The
    // country codes given are not sent: both addresses go as "RO".
    void CreateShipment(const QString &pServiceId, const QString &pShipToName, const QString &pShipToAddress,
                        const QString &pShipToCity, const QString &pShipToPostCode, const QString &pShipToCountryCode,
                        const QString &pShipToPerson, const QString &pShipToContact, const QString &pShipToEmail,
                        const QString &pShipFromName, const QString &pShipFromAddress, const QString &pShipFromCity,
                        const QString &pShipFromPostCode, const QString &pShipFromCountryCode,
                        const QString &pShipFromPerson, const QString &pShipFromContact, const QString &pShipFromEmail,
                        const QString &pParcelWeight, const QString &pParcelD, const QString &pParcelW,
                        const QString &pParcelS, const QString &pNrParcels, const QString &pAmount,
                        const QString &pInsuranceAmount, const QString &pContentDescription);
    // Saves each label of the shipment as "awb_memex" + i + ".pdf" (i from 0) in the temporary
    // folder and opens it; errors and refusals are shown.
    void awbMemex_print(const QString &clientDen, const QString &awb);
    // The client's hooks: one `log_soap_memex` row each ("Request" or "Response", the whole
    // message), committed at once; a refused row stops the call.
    void HTTPRIO1_MemexBeforeExecute(const QString &MethodName, const QString &SOAPRequest);
    void HTTPRIO1_MemexAfterExecute(const QString &MethodName, const QString &SOAPResponse);
    // The package number of the last shipment created.
    const QString &packageNoMemex() const { return vPackageNoMemex; }
    soap::Client HTTPRIO1_Memex;
    int memexTimeoutMs = 60'000;

    // The courier's REST login address (configuration; none is built in) and the longest wait of
    // every Fan Courier request.
    QString fanCourierLoginUrl;
    int fanCourierTimeoutMs = 120'000;

    // The hosts of the two services ("https://host[:port]"; set by the workstation's settings) and
    // the time-outs of their requests.
    QString anafVatBase = QStringLiteral("https://webservicesp.anaf.ro");
    QString postalBase;
    int anafVatTimeoutMs = 30'000;
    int postalTimeoutMs = 30'000;

    // Nemo Expres. Each operation reads the account's settings (none: the "Nu aveti configurat
    // contul" message, nothing sent) and posts the form field "data" holding a one-element JSON array
    // to an address with the account's key; outputs change only on success. A failed request raises
    // its reason (the key hidden); an answer outside 2xx or of a shape the operation cannot read
    // raises the operation's text with the answer.
    // Creates a shipment: the 23 members as strings in their order, integers as decimal integers,
    // amounts with two decimals and ",". A refusal raises "Eroare de la Nemo: " + the courier's
    // messages as JSON text.
    void awbNemoExpres_ins(const QString &clientDen, const QString &recipient, const QString &contact_person,
                           int postal_code, const QString &address, const QString &phone, const QString &email,
                           const QString &service_type, int envelope_nr, int package_nr, int pallet_nr, int weight,
                           int volume, const QString &payer, const QString &cash_on_delivery_type,
                           double cash_on_delivery, const QString &bank, const QString &iban, double declared_value,
                           const QString &content, const QString &special_conditions, const QString &observations,
                           const QString &extra_1, const QString &extra_2, QString &awb);
    // Opens the shipment's label page in the browser (the address carries no key).
    void awbNemoExpres_print(const QString &clientDen, const QString &awb);
    // Deletes the shipment; a refusal raises "Mesaj de eroare=" + the courier's first message.
    void awbNemoExpres_del(const QString &clientDen, const QString &awb, QString &awb_status);
    // The shipment's status and its date; an answer without one raises
    // "Eroare continut Mesaj status NemoExpres: " + the answer.
    void awbNemoExpres_status(const QString &clientDen, const QString &awb, QString &awb_status,
                              QString &awb_status_date);
    // The longest wait of every Nemo Expres request (to connect and send, then the longest silence).
    int nemoTimeoutMs = 120'000;

    // The logistics partner (stock kept in its warehouses), over SFTP to the settings row's
    // adresa_ip with password login. The first connection to a server records its key in
    // dsvKnownHostsFile; a server whose key has changed is refused before the password is sent.
    // Once connected every failure is raised as "Err SFTP:" + its text and the connection is
    // closed; a failed connection or login raises the transport's own text.
    // Sends the document's delivery order (the text of o_externalizare_aviz_dsv, as UTF-8) to the
    // partner's inbox as a new file named by doc_id and the local time, and records the document in
    // doc_stoc_extern in the same transaction: the row is committed only once the file is there,
    // and a refused row sends nothing. The document, the warehouse's settings, the credentials and
    // the function's perr are checked, in that order, before connecting.
    void trimite_XML_comanda_livrare_DSV(const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc);
    // Moves every file of the partner's outbox into mesaje_externe (then to its archive folder on
    // the server), applies each pending delivery confirmation on its own (a refused one stays
    // pending, silently) and shows "Mesaje Preluate!".
    void preluare_mesaje_DSV();
    // The partner's SFTP port, the known-hosts file (empty: sftp_known_hosts in the client's
    // configuration folder) and the longest wait of each network step.
    int dsvSftpPort = 10023;
    QString dsvKnownHostsFile;
    int dsvSftpTimeoutSeconds = 30;

private:
    TfrmProc();
    QString vTokenFanCourier;
    QString vPackageNoMemex;
    ui::RowSetSource m_codPostal;
    friend TfrmProc &frmProc();
};

// The one instance, made on first use.
TfrmProc &frmProc();

} // namespace services
