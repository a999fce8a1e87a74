/*
 * Supplies what the courier modules share: account settings and the addresses built from them, the
 * stored record of a shipment, and one way of reporting errors. readSettings comes first, as the
 * addresses depend on its result. Writes to the shipment tables go through inOneTransaction, so
 * they take effect together or not at all.
 */
#include "services/couriers/courier_basis.h"

#include "db/dm_kuv.h"
#include "platform/messages.h"
#include "services/proc/frm_proc.h"

namespace services::couriers {

using namespace Qt::StringLiterals;

QUrl CourierSettings::address(const QString &pathAndQuery) const
{
    return QUrl(protocolTransmisie + u"://"_s + adresaIp + pathAndQuery, QUrl::TolerantMode);
}

QUrl CourierSettings::serviceAddress() const
{
    // Here adresaIp must hold the whole address with its scheme; a bare host would be parsed as a
    // relative path.
    return QUrl(adresaIp, QUrl::TolerantMode);
}

QString missingSettingsMessage(const QString &clientDen, const QString &courier)
{
    return u"Nu aveti configurat contul "_s + clientDen + u" la "_s + courier + u" (tabela firma_servicii_web)"_s;
}

CourierSettings readSettings(const QString &courier, const QString &clientDen)
{
    const db::RowSet rows =
        db::dmKUV().open(db::TdmKUV::dsFirmaServiciiWeb, {{u"firma"_s, courier}, {u"client_den"_s, clientDen}});
    // Without this check the reads of row 0 would have no row. If several rows match, only the
    // first counts.
    if (rows.isEmpty())
        throw CourierError(missingSettingsMessage(clientDen, courier));
    CourierSettings s;
    s.courier = courier;
    s.clientDen = clientDen;
    s.userName = rows.text(0, u"user_name"_s);
    s.userPass = rows.text(0, u"user_pass"_s);
    s.clientId = rows.text(0, u"client_id"_s);
    s.adresaIp = rows.text(0, u"adresa_ip"_s);
    s.protocolTransmisie = rows.text(0, u"protocol_transmisie"_s);
    return s;
}

namespace {

// Runs the statements as one transaction of pgConn; a failure rolls all of them back and is raised.
template <typename Work>
void inOneTransaction(Work work)
{
    db::TdmKUV &dm = db::dmKUV();
    const db::Conn c = db::Conn::pgConn;
    // Outside the try, since a failed begin leaves nothing to roll back.
    dm.exec(c, u"begin"_s);
    try {
        work(dm, c);
        dm.exec(c, u"commit"_s);
    } catch (...) {
        // A failing rollback is swallowed so that the rethrow below still raises the first error.
        try {
            dm.exec(c, u"rollback"_s);
        } catch (...) {
        }
        throw;
    }
}

QVariant dateValue(const QDate &d)
{
    // An invalid date becomes a null that keeps its date type, so the column gets NULL.
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

} // namespace

void recordShipment(const Shipment &shipment, const QStringList &parcels)
{
    inOneTransaction([&](db::TdmKUV &dm, db::Conn c) {
        dm.exec(c,
                u"insert into awb (awb, firma_curier, data_doc, tip_doc, nr_doc, data_awb, tip_flux_awb, tip_awb, "
                "loc_emitere_awb) values (:awb, :firma_curier, :data_doc, :tip_doc, :nr_doc, :data_awb, "
                ":tip_flux_awb, :tip_awb, :loc_emitere_awb)"_s,
                {{u"awb"_s, shipment.awb},
                 {u"firma_curier"_s, shipment.firmaCurier},
                 {u"data_doc"_s, dateValue(shipment.dataDoc)},
                 {u"tip_doc"_s, shipment.tipDoc},
                 {u"nr_doc"_s, shipment.nrDoc},
                 {u"data_awb"_s, dateValue(shipment.dataAwb)},
                 {u"tip_flux_awb"_s, shipment.tipFluxAwb},
                 {u"tip_awb"_s, shipment.tipAwb},
                 {u"loc_emitere_awb"_s, shipment.locEmitereAwb}});
        // Runs after the awb row is in; an empty list stores that row alone.
        for (const QString &parcel : parcels)
            dm.exec(c, u"insert into awb_colete (awb, firma_curier, nr_colet) values (:awb, :firma_curier, :nr_colet)"_s,
                    {{u"awb"_s, shipment.awb}, {u"firma_curier"_s, shipment.firmaCurier}, {u"nr_colet"_s, parcel}});
    });
}

void forgetShipment(const QString &courier, const QString &awb)
{
    const db::Params key{{u"firma_curier"_s, courier}, {u"awb"_s, awb}};
    inOneTransaction([&](db::TdmKUV &dm, db::Conn c) {
        // Clears the references in doc_poz before the awb row they name is deleted.
        dm.exec(c, u"update doc_poz set awb = null, firma_curier = null where firma_curier = :firma_curier and awb = :awb"_s,
                key);
        dm.exec(c, u"delete from awb where firma_curier = :firma_curier and awb = :awb"_s, key);
    });
}

// Only Raised leaves by exception; after the other styles the caller continues and must stop by
// itself.
void reportFailure(FailureStyle style, const QString &message, QString *errLog)
{
    switch (style) {
    case FailureStyle::Raised:
        throw CourierError(message);
    case FailureStyle::MessageBox:
        platform::showMessage(message);
        return;
    case FailureStyle::Output:
        // With a null errLog the message is dropped.
        if (errLog)
            *errLog = message;
        return;
    }
}

} // namespace services::couriers

// The host's text routines of the courier files.

namespace services {

using namespace Qt::StringLiterals;

QString TfrmProc::fncKUVsirCSV(const QString &pSir)
{
    QString quoted = pSir;
    // Doubling comes before wrapping, or the outer quotes would be doubled too: a"b becomes
    // "a""b".
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

// Joins all ASCII digits, so "12/34" gives "1234"; text without digits gives an empty string.
QString TfrmProc::ExtrageNumarDinSir(const QString &unSir)
{
    QString digits;
    for (const QChar ch : unSir)
        if (ch >= u'0' && ch <= u'9')
            digits += ch;
    return digits;
}

} // namespace services
