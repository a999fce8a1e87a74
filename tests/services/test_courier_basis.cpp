// What the courier operations share: their text routines, the account's settings and addresses,
// and the shipment bookkeeping.

#include "db/db_error.h"
#include "db/dm_kuv.h"
#include "fake_http_server.h"
#include "services/couriers/courier_basis.h"
#include "services/http/http_client.h"
#include "services/proc/frm_proc.h"
#include "test_certificates.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace services::couriers;
using services::TfrmProc;
using testing_support::FakeHttpServer;
using namespace Qt::StringLiterals;

// Quotes inside a field are doubled and the whole field is wrapped, so a"b becomes "a""b". A null
// string still gives a pair of quotes, which keeps its column in the row, and a comma inside the
// quotes does not split the field.
TEST(CourierRoutines, CsvFieldsAndDigits)
{
    EXPECT_EQ(TfrmProc::fncKUVsirCSV(u"a\"b"_s), u"\"a\"\"b\""_s);
    EXPECT_EQ(TfrmProc::fncKUVsirCSV(QString()), u"\"\""_s);
    EXPECT_EQ(TfrmProc::fncKUVsirCSV(u"Ștefan, 1"_s), u"\"Ștefan, 1\""_s);

    // Digits are joined across whatever separates them, so "RO 12 345-6" gives 123456. Only ASCII
    // digits count: the Arabic-Indic three in the third case is dropped although Unicode calls it
    // a digit.
    const struct {
        QString in, out;
    } digits[] = {{u"RO 12 345-6"_s, u"123456"_s}, {u"abc"_s, QString()}, {u"٣x7"_s, u"7"_s}, {QString(), QString()}};
    for (const auto &c : digits)
        EXPECT_EQ(TfrmProc::ExtrageNumarDinSir(c.in), c.out) << c.in.toStdString();
}

namespace {

class CourierBasis : public testing_support::ConnectedTest {
protected:
    db::RowSet sql(const QString &text, const db::Params &p = {}) { return dm->query(db::Conn::pgConn, text, p); }
    void exec(const QString &text, const db::Params &p = {}) { dm->exec(db::Conn::pgConn, text, p); }
    int count(const QString &text, const db::Params &p = {}) { return sql(text, p).value(0, 0).toInt(); }
    // The CA file is a setting outside the fixture, so it is emptied here. Otherwise the path set
    // by the https test would stay in force for the tests after it.
    void TearDown() override
    {
        http::setCaCertificatesFile({});
        ConnectedTest::TearDown();
    }
};

Shipment shipment(const QString &awb)
{
    Shipment s;
    s.awb = awb;
    s.firmaCurier = dpd;
    // Day and month are both below 13 and differ, so a swapped reading gives 3 May, a valid but
    // wrong date, instead of an error that would hide which part was misread.
    s.dataDoc = QDate(2024, 3, 5);
    s.tipDoc = u"FactCI"_s;
    s.nrDoc = u"77"_s;
    s.dataAwb = QDate(2024, 3, 5);
    s.tipFluxAwb = fluxTrimitere;
    s.locEmitereAwb = u"Vanzari"_s;
    return s;
}

} // namespace

TEST_F(CourierBasis, SettingsOfAnAccountAndTheAddressesBuiltFromThem)
{
    const CourierSettings fan = readSettings(fanCourier, u"Vanzari"_s);
    EXPECT_EQ(fan.userName, u"demo.fan"_s);
    EXPECT_EQ(fan.clientId, u"7001234"_s);
    EXPECT_EQ(fan.address(u"/import_awb_integrat.php"_s).toString(), u"http://127.0.0.1:18081/import_awb_integrat.php"_s);
    const CourierSettings mx = readSettings(memex, u"Vanzari"_s);
    EXPECT_EQ(mx.serviceAddress().toString(), u"http://127.0.0.1:18085/ServiceObject.asmx"_s);

    // FAIL() leaves the test when nothing is thrown, and an exception of another type is not
    // caught here and fails the test too.
    try {
        readSettings(fanCourier, u"Nimeni"_s);
        FAIL() << "no row, no settings";
    } catch (const CourierError &e) {
        EXPECT_EQ(e.message(), u"Nu aveti configurat contul Nimeni la Fan Courier (tabela firma_servicii_web)"_s);
    }
    // The courier's name is part of the key: another courier's row of the account does not count.
    EXPECT_THROW(readSettings(u"Fan courier"_s, u"Vanzari"_s), CourierError);
}

TEST_F(CourierBasis, AnHttpsRowReachesTheServerAtItsSchemeHostAndPath)
{
    const auto &certs = testing_support::testCertificates();
    // The server's certificate is signed for the tests alone, so its CA has to be in place before
    // the request goes out.
    http::setCaCertificatesFile(certs.caFile);
    FakeHttpServer server(FakeHttpServer::Tls{certs.goodCertificate, certs.keyFile});
    server.setAnswer({200, "text/plain", "ok"});
    // The address column may hold host, port and a base path together. Here /api from the row and
    // /parcel/import from the call must join into /api/parcel/import.
    exec(u"update firma_servicii_web set protocol_transmisie = 'https', adresa_ip = :a where firma = 'DPD'"_s,
         {{u"a"_s, server.hostPort() + u"/api"_s}});

    const QUrl url = readSettings(dpd, u"Vanzari"_s).address(u"/parcel/import"_s);
    EXPECT_EQ(url.scheme(), u"https"_s);
    http::Request r;
    r.url = url;
    EXPECT_EQ(http::send(r).body, "ok");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/api/parcel/import");
}

TEST_F(CourierBasis, ShipmentDatesAreDatesWhateverTheServersDateStyle)
{
    for (const QString &style : {u"ISO, MDY"_s, u"ISO, DMY"_s, u"SQL, DMY"_s}) {
        // The last argument, false, makes the style hold for the session and not just for the
        // current transaction, so it still applies when the shipment is recorded.
        exec(u"select set_config('DateStyle', :s, false)"_s, {{u"s"_s, style}});
        // The style is part of the number, as in "D-ISO, MDY", which gives each pass a shipment of
        // its own.
        const QString awb = u"D-"_s + style;
        recordShipment(shipment(awb), {u"P1"_s});
        // to_char fixes the output format, so what is compared is the stored date and not its text
        // under the style being tried.
        const db::RowSet r = sql(u"select to_char(data_doc, 'YYYY-MM-DD'), to_char(data_awb, 'YYYY-MM-DD') from awb "
                                 "where firma_curier = 'DPD' and awb = :awb"_s,
                                 {{u"awb"_s, awb}});
        ASSERT_EQ(r.rowCount(), 1) << style.toStdString();
        EXPECT_EQ(r.text(0, 0), u"2024-03-05"_s) << style.toStdString();
        EXPECT_EQ(r.text(0, 1), u"2024-03-05"_s) << style.toStdString();
    }
}

TEST_F(CourierBasis, TextsAreStoredVerbatimAndAShipmentIsWrittenWholeOrNotAtAll)
{
    // Quotes, a backslash and a semicolon would end or change an SQL literal if the texts were
    // pasted into the statement. They must come back character for character.
    Shipment s = shipment(u"A'1"_s);
    s.locEmitereAwb = u"O'Brien"_s;
    s.tipAwb = u"x\\'; drop table awb; --"_s;
    recordShipment(s, {u"C'1"_s, u"C2"_s});
    const db::RowSet r = sql(u"select loc_emitere_awb, tip_awb, tip_flux_awb from awb where awb = :a"_s, {{u"a"_s, s.awb}});
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.text(0, 0), u"O'Brien"_s);
    EXPECT_EQ(r.text(0, 1), s.tipAwb);
    EXPECT_EQ(r.text(0, 2), u"trimitere"_s);
    EXPECT_EQ(count(u"select count(*) from awb_colete where awb = :a and firma_curier = 'DPD'"_s, {{u"a"_s, s.awb}}), 2);

    // The second parcel is refused (the same number twice): the shipment row goes too.
    EXPECT_THROW(recordShipment(shipment(u"B2"_s), {u"P"_s, u"P"_s}), db::DbError);
    EXPECT_EQ(count(u"select count(*) from awb where awb = 'B2'"_s), 0);
    EXPECT_EQ(count(u"select count(*) from awb_colete where awb = 'B2'"_s), 0);
}

TEST_F(CourierBasis, ForgettingAShipmentUnlinksItsLinesAndDeletesItOrDoesNeither)
{
    const QString linked = u"select count(*) from doc_poz where firma_curier = 'Fan Courier' and awb = '2345678901'"_s;
    // Without linked lines at the start, the zero expected at the end would prove nothing.
    ASSERT_GT(count(linked), 0) << "the demo links lines to this shipment";

    // The function lives in the session's temporary schema and has to be called with that schema's
    // name. Through the trigger it makes the delete from awb fail, so an unlinking already done
    // has to be undone with it.
    exec(u"create function pg_temp.refuz() returns trigger language plpgsql as "
         "$$ begin raise exception 'stergere refuzata'; end $$"_s);
    exec(u"create trigger refuz before delete on awb for each row execute function pg_temp.refuz()"_s);
    EXPECT_THROW(forgetShipment(fanCourier, u"2345678901"_s), db::DbError);
    EXPECT_GT(count(linked), 0);
    EXPECT_EQ(count(u"select count(*) from awb where awb = '2345678901'"_s), 1);

    // The trigger would refuse the second attempt as well, so it goes first.
    exec(u"drop trigger refuz on awb"_s);
    forgetShipment(fanCourier, u"2345678901"_s);
    EXPECT_EQ(count(linked), 0);
    EXPECT_EQ(count(u"select count(*) from awb where awb = '2345678901'"_s), 0);
    // The other courier's shipment keeps its lines.
    EXPECT_GT(count(u"select count(*) from doc_poz where firma_curier = 'DPD'"_s), 0);
}
