// The DPD operations against a fake courier on 127.0.0.1, with their database effects.

#include "db/dm_kuv.h"
#include "fake_http_server.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/shell.h"
#include "services/proc/frm_proc.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using services::frmProc;
using testing_support::FakeHttpServer;
using namespace Qt::StringLiterals;

namespace {

// Takes the place of the system shell, so that opening a file starts no viewer. It notes each
// request and reports success, which lets the caller carry on as if the file had been opened.
class RecordingShell : public platform::Shell {
public:
    QStringList calls; // "verb|file"
    QList<QByteArray> contents;
    int execute(QWidget *, const QString &verb, const QString &file, const QString &) override
    {
        calls << verb + u'|' + file;
        // The file is read during the call because that is when it must be complete; a test may
        // delete it afterwards.
        QFile f(file);
        contents << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)"));
        return platform::shellcode::Success;
    }
};

// The header that HTTP Basic authentication requires: user and password joined by a colon, in
// Base64. The same pair is expected again as plain values in the query.
const QByteArray basicDemo = "Basic " + QByteArray("demo.dpd:parola-demo").toBase64();

// The query's pairs as sent, each value decoded once.
QStringList pairsOf(const QByteArray &target)
{
    QStringList out;
    const QString query = QString::fromLatin1(target.mid(target.indexOf('?') + 1));
    // The split comes before the decoding. Decoded first, the %26 in A%26B would become an
    // ampersand and cut the name in two.
    for (const QString &pair : query.split(u'&')) {
        const qsizetype eq = pair.indexOf(u'=');
        // Decoding once exposes a value encoded twice: A%2526B would show as A%26B and not as A&B.
        // A plus sign is left as it is, so a space sent as "+" would show too.
        out << pair.left(eq) + u'=' + QUrl::fromPercentEncoding(pair.mid(eq + 1).toLatin1());
    }
    return out;
}

QString pathOf(const QByteArray &target)
{
    return QString::fromLatin1(target.left(target.indexOf('?')));
}

// "name=value" of each multipart field, in order.
QStringList fieldsOf(const FakeHttpServer::Request &r)
{
    const QByteArray type = r.header("Content-Type");
    // In the body a delimiter is two dashes followed by the boundary from the header; 9 is the
    // length of "boundary=".
    const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9);
    QStringList out;
    QByteArray rest = r.body;
    // The last delimiter carries two more dashes at its end, and that ends the loop.
    while (rest.startsWith(boundary) && !rest.mid(boundary.size()).startsWith("--")) {
        // The 2 skips the CR LF that ends the delimiter line, leaving the part's headers in front.
        rest = rest.mid(boundary.size() + 2);
        // The CR LF before a delimiter belongs to the delimiter and not to the value, so it is
        // searched for together with it.
        const qsizetype end = rest.indexOf("\r\n" + boundary);
        const QByteArray part = rest.left(end);
        // An empty line separates the headers of a part from its value; the 4 added further down
        // is the length of that CR LF CR LF.
        const qsizetype split = part.indexOf("\r\n\r\n");
        const QByteArray headers = part.left(split);
        const qsizetype at = headers.indexOf("name=\"") + 6;
        out << QString::fromUtf8(headers.mid(at, headers.indexOf('"', at) - at)) + u'='
                   + QString::fromUtf8(part.mid(split + 4));
        // Steps over the CR LF so that rest begins with a delimiter again, as the loop condition
        // needs.
        rest = rest.mid(end + 2);
    }
    return out;
}

// Runs the real DPD calls against a local server. SetUp points the configured address at courier,
// sends temporary files to a folder of its own, fixes the clock and installs the recording shell.
// A test sets an answer, calls frmProc(), then looks at the requests received, the output values
// and the database rows.
class Dpd : public testing_support::ConnectedTest {
protected:
    QTemporaryDir temp;
    FakeHttpServer courier;
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
    std::shared_ptr<platform::Shell> oldShell;
    QByteArray oldTemp;
    // These start as "x" so that an output the call emptied can be told from one it never touched.
    QString status = u"x"_s, errLog = u"x"_s, awb = u"x"_s;

    void SetUp() override
    {
        ConnectedTest::SetUp();
        oldTemp = qgetenv("TEMP");
        // The labels are expected in this folder, so the files of a test go away with it.
        qputenv("TEMP", temp.path().toUtf8());
        oldShell = platform::setShell(shell);
        // Documents are dated 4 March and the clock says 5 March, so the document date and the
        // shipment date cannot be mixed up unnoticed.
        platform::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 0)); });
        // Must come after the base set-up, which provides the connection. With /api in the
        // configured address, a create arrives as /api/shipment.
        exec(u"update firma_servicii_web set adresa_ip = :a where firma = 'DPD'"_s,
             {{u"a"_s, courier.hostPort() + u"/api"_s}});
    }
    void TearDown() override
    {
        // A test may have lowered this to 300 ms, and the setting outlives the fixture because
        // frmProc() does.
        frmProc().dpdTimeoutMs = 120'000;
        platform::setClock({});
        platform::setShell(oldShell);
        qputenv("TEMP", oldTemp);
        ConnectedTest::TearDown();
    }
    // Runs on the pgConn connection of dm. A session setting made through exec, such as datestyle,
    // therefore stays in force for later statements on it.
    db::RowSet sql(const QString &text, const db::Params &p = {}) { return dm->query(db::Conn::pgConn, text, p); }
    void exec(const QString &text, const db::Params &p = {}) { dm->exec(db::Conn::pgConn, text, p); }
    int count(const QString &text) { return sql(text).value(0, 0).toInt(); }

    // The defaults form a valid shipment, so a case names just the fields it wants to break. The
    // name holds an ampersand, a space and a percent sign, which have to be encoded in a query.
    struct Recipient {
        QString name1 = u"A&B 50%"_s, name2, phone = u"0721 000 111"_s, weight = u"2.5"_s, parcels = u"2"_s;
        QString account = u"Vanzari"_s;
    };
    // Sends one shipment with fixed values for what Recipient does not hold. Results land in
    // status, errLog and awb, which also keep what was set when the call raises.
    void create(const Recipient &r)
    {
        frmProc().awbDPD_ins(r.account, r.name1, r.name2, u"Str. Lungă 5"_s, u"Brașov"_s, u"RO"_s, u"500001"_s,
                             u"a+b@c.ro"_s, r.phone, u"fragil"_s, r.weight, r.parcels, u"colet"_s, u"150"_s,
                             u"ramburs"_s, u"300"_s, u"RON"_s, u"carti"_s, u"2505"_s, QDate(2024, 3, 4), u"FactCI"_s,
                             u"F-77"_s, status, errLog, awb);
    }
    // Orders a collection from the partner; rname is left empty unless a test needs it. The
    // reference comes back in awb.
    void pickup(const QString &partener, const QString &rname = {})
    {
        frmProc().awbDPD_ins_aducere(u"Vanzari"_s, partener, u"500001"_s, u"RO"_s, u"Brașov"_s, u"Str. Lungă 5"_s,
                                     u"0721"_s, u"x@y.ro"_s, u"i1"_s, u"i2"_s, rname, u""_s, u"Cluj"_s, u""_s,
                                     QDate(2024, 3, 4), u"FactCI"_s, u"F-78"_s, awb);
    }
};

} // namespace

TEST_F(Dpd, CreateSendsThePairsInOrderEachValueOnceEncodedAndRecordsTheShipmentWithItsParcels)
{
    // The parcel array is known by its place only: its name sorts before "id".
    courier.setAnswer({200, "application/json",
                       R"({"id":"555000111","aparcels":[{"pid":"555000111001","w":1},{"pid":"555000111002"}]})"});
    exec(u"set datestyle to 'SQL, MDY'"_s); // the 4th of March must not become the 3rd of April
    // An empty initializer takes the defaults of Recipient.
    create({});
    EXPECT_EQ(status, u"ok"_s);
    EXPECT_EQ(errLog, u""_s);
    EXPECT_EQ(awb, u"555000111"_s);

    ASSERT_EQ(courier.requests().size(), 1u);
    const auto &r = courier.requests()[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(pathOf(r.target), u"/api/shipment"_s);
    EXPECT_EQ(r.header("Authorization"), basicDemo);
    // Looks at the raw text, since pairsOf would hide how it was encoded: "A&B 50%" must travel as
    // A%26B%2050%25.
    EXPECT_TRUE(r.target.contains("recipient_name=A%26B%2050%25&")) << r.target.toStdString();
    // Compared as an ordered list, so the order and the repeats count. recipient_private_person is
    // expected twice, first as true and later as False, and a map would lose one of them.
    EXPECT_EQ(pairsOf(r.target),
              (QStringList{u"username=demo.dpd"_s, u"password=parola-demo"_s, u"sender_id=200100300"_s,
                           u"recipient_name=A&B 50%"_s, u"recipient_contact=A&B 50%"_s,
                           u"recipient_private_person=true"_s, u"recipient_address_site_name=Brașov"_s,
                           u"recipient_address_note=Str. Lungă 5"_s, u"recipient_address_postcode=500001"_s,
                           u"recipient_email=a+b@c.ro"_s, u"recipient_phone=0721 000 111"_s, u"service_id=2505"_s,
                           u"total_weight=2.5"_s, u"parcels_count=2"_s, u"recipient_private_person=False"_s,
                           u"third_party_client_id=200100300"_s, u"contents=box"_s,
                           u"courier_service_payer=THIRD_PARTY"_s, u"package=box"_s}));

    // to_char fixes the form of the dates, so the month-first datestyle set above cannot alter
    // what is read here.
    const db::RowSet row = sql(u"select to_char(data_doc, 'YYYY-MM-DD'), tip_doc, nr_doc, to_char(data_awb, 'YYYY-MM-DD'), "
                               "tip_flux_awb, tip_awb, loc_emitere_awb from awb where firma_curier = 'DPD' and awb = '555000111'"_s);
    ASSERT_EQ(row.rowCount(), 1);
    QStringList values;
    for (int c = 0; c < 7; ++c)
        values << row.text(0, c);
    EXPECT_EQ(values, (QStringList{u"2024-03-04"_s, u"FactCI"_s, u"F-77"_s, u"2024-03-05"_s, u"trimitere"_s, u"colet"_s,
                                   u"Vanzari"_s}));
    const db::RowSet parcels =
        sql(u"select nr_colet from awb_colete where firma_curier = 'DPD' and awb = '555000111' order by 1"_s);
    // Asserted, because the two rows are indexed next.
    ASSERT_EQ(parcels.rowCount(), 2);
    EXPECT_EQ(parcels.text(0, 0), u"555000111001"_s);
    EXPECT_EQ(parcels.text(1, 0), u"555000111002"_s);
}

// A missing field or account raises before anything is sent. An HTML page or an error object comes
// back as status "error" with its text in errLog. A JSON member that is neither error nor id
// raises although the request went out. None of them may leave a shipment in the database.
TEST_F(Dpd, CreateFailuresRaiseOrComeBackInStatusAndErrLog)
{
    const QString shipments = u"select count(*) from awb where firma_curier = 'DPD'"_s;
    const int before = count(shipments);
    const struct {
        const char *label;
        Recipient who;
        FakeHttpServer::Answer answer;
        QString raised;   // the error raised, or empty
        QString errStart; // errLog's beginning when nothing is raised
        // Whether the request gets as far as the courier.
        bool sent;
    } cases[] = {
        {"no phone, no name", {.name1 = u""_s, .phone = u""_s}, {}, u"Parametrul phone trebuie completat"_s, {}, false},
        {"no name", {.name1 = u""_s}, {}, u"Parametrul nume destinatar trebuie completat"_s, {}, false},
        {"no weight", {.weight = u""_s}, {}, u"Parametrul greutate trebuie completat"_s, {}, false},
        {"no parcel count", {.parcels = u""_s}, {}, u"Parametrul numar de colete trebuie completat"_s, {}, false},
        {"no account", {.account = u"Nimeni"_s}, {}, u"Nu aveti configurat contul Nimeni la DPD (tabela firma_servicii_web)"_s, {}, false},
        {"html page", {}, {200, "text/html", "<html>Serviciu indisponibil</html>"}, {},
         u"Mesaj de la DPD:\r<html>Serviciu indisponibil</html>"_s, true},
        {"error object", {}, {200, "application/json", R"({"error":{"code":"E7","message":"Cod postal invalid"}})"}, {},
         u"Cod postal invalid\r"_s, true},
        {"another member", {}, {200, "application/json", R"({"foo":1})"},
         u"Raspuns json de la DPD trebuie sa fie error sau id. Acualmente este=foo"_s, {}, true},
    };
    for (const auto &c : cases) {
        courier.setAnswer(c.answer);
        // The server keeps the requests of the earlier cases, so the check is on the increase: 1
        // when sent, 0 when refused beforehand.
        const size_t sentBefore = courier.requests().size();
        // Set again for each case, so the empty awb checked below shows that create cleared it,
        // also on the paths that raise.
        status = errLog = awb = u"x"_s;
        try {
            create(c.who);
            // Reached only when nothing was raised, which is wrong for a case that names an
            // expected error.
            EXPECT_TRUE(c.raised.isEmpty()) << c.label;
            EXPECT_EQ(status, u"error"_s) << c.label;
            EXPECT_TRUE(errLog.startsWith(c.errStart)) << c.label << ": " << errLog.toStdString();
        } catch (const platform::KuvError &e) {
            // This also covers an error where none was expected: raised is then empty and the
            // comparison fails.
            EXPECT_EQ(e.message(), c.raised) << c.label;
        }
        EXPECT_EQ(awb, u""_s) << c.label;
        EXPECT_EQ(courier.requests().size(), sentBefore + (c.sent ? 1 : 0)) << c.label;
    }
    // The refusal names the request, the password hidden.
    courier.setAnswer({200, "application/json", R"({"error":{"code":"E7","message":"Cod postal invalid"}})"});
    create({});
    // The request is quoted in its encoded form, as it was sent, with the password replaced by
    // ***.
    EXPECT_TRUE(errLog.contains(u"/api/shipment?username=demo.dpd&password=***&sender_id=200100300&recipient_name=A%26B%2050%25"_s))
        << errLog.toStdString();
    EXPECT_FALSE(errLog.contains(u"parola-demo"_s));
    EXPECT_EQ(count(shipments), before);
}

// Both kinds of failure must end in a KuvError whose text does not contain the password: a reply
// with status 500, and a connection that stays silent until the time limit.
TEST_F(Dpd, ACreateAnsweredOutsideSuccessOrNotAtAllRaisesOnTime)
{
    courier.setAnswer({500, "text/plain", "internal"});
    try {
        create({});
        ADD_FAILURE() << "a 500 is no answer";
    } catch (const platform::KuvError &e) {
        EXPECT_TRUE(e.message().contains(u"500"_s) && e.message().contains(u"internal"_s)) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(u"parola-demo"_s));
    }
    // Lowered before the silent answer, otherwise the call would wait for the two minutes that
    // TearDown restores.
    frmProc().dpdTimeoutMs = 300;
    courier.setAnswer({.silent = true});
    QElapsedTimer clock;
    clock.start();
    try {
        create({});
        ADD_FAILURE() << "a stalled courier must end";
    } catch (const platform::KuvError &e) {
        EXPECT_TRUE(e.message().contains(u"password=***"_s)) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(u"parola-demo"_s)) << e.message().toStdString();
    }
    // Five seconds leaves a slow machine ample room over the 300 ms, yet is far below two minutes,
    // so a limit that was ignored would be noticed.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(status, u"error"_s);
}

// Unlike create, a pickup reports its failures through a message on screen and raises nothing to
// the caller.
TEST_F(Dpd, PickupPostsThePartnerInFourPiecesAndRecordsTheReferenceOrShowsTheError)
{
    // 200 characters in five blocks of 40. The form has four name fields, so blocks a to d are
    // sent and the e block must be missing from the request.
    const QString name = QString(40, u'a') + QString(40, u'b') + QString(40, u'c') + QString(40, u'd') + QString(40, u'e');
    // The reference is the part between the colon and the equals sign, here 4711. A later answer
    // with a space for the colon and no equals sign must give 4711 as well.
    courier.setAnswer({200, "text/plain", "Reference:4711=alte date"});
    pickup(name, u"Depozit Sud"_s);
    EXPECT_EQ(awb, u"4711"_s);
    EXPECT_TRUE(h.sink->shown.empty());
    ASSERT_EQ(courier.requests().size(), 1u);
    const auto &r = courier.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/cr/cr_applet_upload.php?");
    EXPECT_EQ(r.header("Authorization"), basicDemo);
    EXPECT_EQ(fieldsOf(r), (QStringList{u"cname_0="_s + QString(40, u'a'), u"cname1_0="_s + QString(40, u'b'),
                                        u"cname2_0="_s + QString(40, u'c'), u"cname3_0="_s + QString(40, u'd'),
                                        u"cpostal_0=500001"_s, u"ccountry_0=RO"_s, u"ccity_0=Brașov"_s,
                                        u"cstreet_0=Str. Lungă 5"_s, u"cphone_0=0721"_s, u"cemail_0=x@y.ro"_s,
                                        u"info1_0=i1"_s, u"info2_0=i2"_s, u"rname_0=Depozit Sud"_s, u"rcity_0=Cluj"_s}));
    const db::RowSet row = sql(u"select to_char(data_doc, 'YYYY-MM-DD'), nr_doc, to_char(data_awb, 'YYYY-MM-DD'), "
                               "tip_flux_awb, loc_emitere_awb from awb where firma_curier = 'DPD' and awb = '4711'"_s);
    ASSERT_EQ(row.rowCount(), 1);
    // The columns are joined into one string, so a mismatch shows the whole row.
    EXPECT_EQ(row.text(0, 0) + u'|' + row.text(0, 1) + u'|' + row.text(0, 2) + u'|' + row.text(0, 3) + u'|' + row.text(0, 4),
              u"2024-03-04|F-78|2024-03-05|aducere|Vanzari"_s);

    const struct {
        FakeHttpServer::Answer answer;
        QString awb, shown;
    } failures[] = {
        {{200, "text/plain", "Err"}, u""_s, u"Mesaj de la DPD:\rErr"_s},
        {{200, "text/plain", "Reference 4711"}, u"4711"_s, {}}, // recorded already: the server's refusal is shown
        {{503, "text/plain", "busy"}, u""_s, {}},
    };
    for (const auto &f : failures) {
        h.sink->shown.clear();
        courier.setAnswer(f.answer);
        // Counted before the call, because 4711 is recorded already: the repeated reference must
        // not add a second row.
        const int rows = count(u"select count(*) from awb where firma_curier = 'DPD'"_s);
        pickup(u"Scurt"_s);
        EXPECT_EQ(awb, f.awb) << f.answer.body.toStdString();
        ASSERT_EQ(h.sink->shown.size(), 1u) << f.answer.body.toStdString();
        // An empty text means that the wording is not compared, though one message must still have
        // appeared.
        if (!f.shown.isEmpty()) {
            EXPECT_EQ(h.sink->texts().value(0), f.shown);
        }
        EXPECT_EQ(count(u"select count(*) from awb where firma_curier = 'DPD'"_s), rows) << f.answer.body.toStdString();
    }
    // A short name fills the first field, and the other three are still sent, empty.
    EXPECT_EQ(fieldsOf(courier.requests().back()).mid(0, 4),
              (QStringList{u"cname_0=Scurt"_s, u"cname1_0="_s, u"cname2_0="_s, u"cname3_0="_s}));
    // The list was cleared at the start of the last round, so this is the message for the 503.
    EXPECT_TRUE(h.sink->texts().value(0).contains(u"503"_s));
}

// The cases go from refusal to success because success deletes: the two parcels of 09876543210
// must survive the error and the unknown reply, and go on "{}". The awb row itself stays.
TEST_F(Dpd, CancelDeletesOnlyTheShipmentsParcelsOnAnEmptyObject)
{
    // A second shipment with one parcel. It shows that the delete is limited to the shipment asked
    // for.
    exec(u"insert into awb (awb, firma_curier) values ('111', 'DPD')"_s);
    exec(u"insert into awb_colete (awb, firma_curier, nr_colet) values ('111', 'DPD', '111001')"_s);
    const struct {
        QByteArray answer;
        QString status, errLog;
        int parcelsLeft;
    } cases[] = {{R"({"error":{"code":"C1","message":"Expediere deja ridicata"}})", u"error"_s, u"Expediere deja ridicata"_s, 2},
                 {R"({"result":"?"})", u"stare necunoscuta"_s, u"eroare necunoscuta"_s, 2},
                 {"{}", u"ok"_s, u""_s, 0}};
    for (const auto &c : cases) {
        courier.setAnswer({200, "application/json", c.answer});
        frmProc().awbDPD_del(u"Vanzari"_s, u"09876543210"_s, status, errLog);
        EXPECT_EQ(status, c.status) << c.answer.toStdString();
        EXPECT_EQ(errLog, c.errLog) << c.answer.toStdString();
        EXPECT_EQ(count(u"select count(*) from awb_colete where firma_curier = 'DPD' and awb = '09876543210'"_s),
                  c.parcelsLeft);
    }
    EXPECT_EQ(count(u"select count(*) from awb where firma_curier = 'DPD' and awb = '09876543210'"_s), 1);
    // The parcel of the other shipment is still there after the successful cancel.
    EXPECT_EQ(count(u"select count(*) from awb_colete where awb = '111'"_s), 1);
    const auto &r = courier.requests().back();
    EXPECT_EQ(pathOf(r.target), u"/api/shipment/cancel"_s);
    EXPECT_EQ(pairsOf(r.target), (QStringList{u"username=demo.dpd"_s, u"password=parola-demo"_s,
                                              u"shipmentId=09876543210"_s, u"comment=ne-am razgandit"_s}));
    EXPECT_EQ(r.header("Authorization"), basicDemo);

    courier.setAnswer({200, "text/html", "<html>eroare</html>"});
    // A reply that is not JSON raises instead of filling status, and the parcel of 111 must stay.
    EXPECT_THROW(frmProc().awbDPD_del(u"Vanzari"_s, u"111"_s, status, errLog), platform::KuvError);
    EXPECT_EQ(count(u"select count(*) from awb_colete where awb = '111'"_s), 1);
}

// The count in the reply goes into the message: parcels 3 gives "Au fost transferate 3 colete". On
// an error the courier's errlog is passed on and the message is emptied, although it still held
// the text of the first call.
TEST_F(Dpd, TheDailyTransferReportsTheCourierStatusAndTheParcelCount)
{
    QString message = u"x"_s;
    courier.setAnswer({200, "application/json", R"({"status":"ok","errlog":"","parcels":3})"});
    frmProc().awbDPD_dataSend(u"Vanzari"_s, status, errLog, message);
    EXPECT_EQ(status, u"ok"_s);
    EXPECT_EQ(message, u"Au fost transferate 3 colete"_s);
    EXPECT_EQ(pathOf(courier.requests().back().target), u"/api/parcel_interface/parcel_datasend.php"_s);
    EXPECT_EQ(pairsOf(courier.requests().back().target),
              (QStringList{u"username=demo.dpd"_s, u"password=parola-demo"_s}));

    courier.setAnswer({200, "application/json", R"({"status":"error","errlog":"Nimic de transferat"})"});
    frmProc().awbDPD_dataSend(u"Vanzari"_s, status, errLog, message);
    EXPECT_EQ(status, u"error"_s);
    EXPECT_EQ(errLog, u"Nimic de transferat"_s);
    EXPECT_EQ(message, u""_s);
}

TEST_F(Dpd, LabelsAreSavedAndOpenedAnErrorReportOrAStalledCourierWritesNothing)
{
    // The file name is fixed text plus the shipment number, in the folder that TEMP points to.
    const QString file = temp.filePath(u"eticheteColetDPD09876543210.pdf"_s);
    courier.setAnswer({200, "application/pdf", "%PDF-1.4 etichete"});
    frmProc().awbDPD_print_colet(u"Vanzari"_s, u"09876543210"_s);
    EXPECT_EQ(pathOf(courier.requests().back().target), u"/api/print"_s);
    // The user goes as user_name here, while the shipment calls send it as username.
    EXPECT_EQ(pairsOf(courier.requests().back().target),
              (QStringList{u"user_name=demo.dpd"_s, u"password=parola-demo"_s, u"paper_size=A4"_s,
                           u"parcels=09876543210"_s}));
    ASSERT_EQ(shell->calls.size(), 1);
    // Everything after the first bar is the path. Both sides are cleaned so that a different
    // spelling of the separators does not matter.
    EXPECT_EQ(QDir::cleanPath(shell->calls[0].section(u'|', 1)), QDir::cleanPath(file));
    EXPECT_EQ(shell->calls[0].section(u'|', 0, 0).toLower(), u"open"_s);
    EXPECT_EQ(shell->contents[0], "%PDF-1.4 etichete");

    // Removed so that finding the file later would mean that a refusal had written it.
    QFile::remove(file);
    const FakeHttpServer::Answer refusals[] = {{200, "application/json", R"({"error":"Colet inexistent"})"},
                                               {404, "text/html", "<html>nu exista</html>"},
                                               {.silent = true}};
    // Needed for the silent answer, the third in the list; the other two reply at once.
    frmProc().dpdTimeoutMs = 300;
    for (const auto &a : refusals) {
        courier.setAnswer(a);
        QElapsedTimer clock;
        clock.start();
        try {
            frmProc().awbDPD_print_colet(u"Vanzari"_s, u"09876543210"_s);
            ADD_FAILURE() << a.body.toStdString();
        } catch (const platform::KuvError &e) {
            // The text is compared just for the JSON reply with status 200, whose whole body
            // becomes the message. The silent answer sets no status of its own, hence the second
            // condition.
            if (a.status == 200 && !a.silent) {
                EXPECT_EQ(e.message(), QString::fromUtf8(a.body));
            }
        }
        EXPECT_LT(clock.elapsed(), 5000);
        EXPECT_FALSE(QFile::exists(file)) << a.body.toStdString();
    }
    // Still the one call from the successful print: no refusal opened anything.
    EXPECT_EQ(shell->calls.size(), 1);
}
