#pragma once

// What the courier operations of the library's host share: the courier account's settings, the
// request addresses built from them, the shipment bookkeeping in the company database and the
// three ways an operation reports a failure.

#include "platform/errors.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace services::couriers {

// The couriers' names, as `firma_servicii_web.firma` and as `firma_curier` of the bookkeeping.
inline const QString fanCourier = QStringLiteral("Fan Courier");
inline const QString dpd = QStringLiteral("DPD");
inline const QString urgentCurier = QStringLiteral("UrgentCurier");
inline const QString nemoExpres = QStringLiteral("NemoExpres");
inline const QString memex = QStringLiteral("Memex");

// A courier operation refused or failed; the message is the operator's text.
class CourierError : public platform::KuvError {
public:
    using KuvError::KuvError;
};

// The account's row of `firma_servicii_web`.
struct CourierSettings {
    QString courier;
    QString clientDen;
    QString userName;
    QString userPass;
    QString clientId;
    QString adresaIp;
    QString protocolTransmisie;

    // protocol_transmisie + "://" + adresa_ip + the operation's path (and query, when it has one).
    QUrl address(const QString &pathAndQuery) const;
    // The whole service address as the row holds it (Memex: adresa_ip, scheme included).
    QUrl serviceAddress() const;
};

// "Nu aveti configurat contul <account> la <courier> (tabela firma_servicii_web)"
QString missingSettingsMessage(const QString &clientDen, const QString &courier);

// The courier account's settings, read by courier and account. Raises CourierError with
// missingSettingsMessage when the account has no row: nothing may be sent then.
CourierSettings readSettings(const QString &courier, const QString &clientDen);

// One shipment as the bookkeeping records it.
struct Shipment {
    QString awb;
    QString firmaCurier;
    QDate dataDoc;
    QString tipDoc;
    QString nrDoc;
    QDate dataAwb;           // the day the shipment was made
    QString tipFluxAwb;      // "trimitere" or "aducere"
    QString tipAwb;          // the caller's type, or empty
    QString locEmitereAwb;   // the account used
};

inline const QString fluxTrimitere = QStringLiteral("trimitere");
inline const QString fluxAducere = QStringLiteral("aducere");

// Writes the `awb` row and one `awb_colete` row per parcel in one transaction on pgConn: all of it
// or, when the server refuses any statement, nothing (the server's error is raised).
void recordShipment(const Shipment &shipment, const QStringList &parcels = {});

// Unlinks the document lines of the shipment (`doc_poz.awb`, `doc_poz.firma_curier` set to null)
// and deletes its `awb` row, in one transaction on pgConn: both or neither.
void forgetShipment(const QString &courier, const QString &awb);

// How an operation tells its caller of a failure.
enum class FailureStyle {
    Raised,      // raises CourierError with the message
    MessageBox,  // shows the message and returns normally
    Output,      // hands the message back in the operation's error parameter
};

// Reports the message in that style; `errLog` is the error parameter of the Output style.
void reportFailure(FailureStyle style, const QString &message, QString *errLog = nullptr);

} // namespace services::couriers
