// The Fan Courier operations: the older multipart pages and the REST interface, against fake
// servers on 127.0.0.1, with their database effects.

#include "db/dm_kuv.h"
#include "fake_http_server.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "services/couriers/courier_basis.h"
#include "services/proc/frm_proc.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using services::frmProc;
using testing_support::FakeHttpServer;
using namespace Qt::StringLiterals;

namespace {

// One part as raw bytes: the header lines without the blank line that ends them, and the content
// without the line break that belongs to the next delimiter.
struct Part {
    QByteArray headers;
    QByteArray content;
};

// The parts of a multipart body, in order.
QList<Part> partsOf(const FakeHttpServer::Request &r)
{
    const QByteArray type = r.header("Content-Type");
    // Takes everything after "boundary=" (9 characters), so it expects an unquoted boundary as the
    // last parameter. In the body each delimiter is the boundary with two more dashes in front.
    const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9);
    QList<Part> parts;
    QByteArray rest = r.body;
    // A delimiter followed by "--" closes the body and ends the loop, as does text that does not
    // begin with a delimiter.
    while (rest.startsWith(boundary) && !rest.mid(boundary.size()).startsWith("--")) {
        rest = rest.mid(boundary.size() + 2);
        // The line break before a delimiter is part of the delimiter. Searching for both together
        // keeps a line break that ends the content itself, as the CSV file has.
        const qsizetype end = rest.indexOf("\r\n" + boundary);
        const QByteArray part = rest.left(end);
        const qsizetype split = part.indexOf("\r\n\r\n");
        // The first blank line separates headers from content, so later blank lines stay in the
        // content. The 4 skips its two CR LF pairs.
        parts << Part{part.left(split), part.mid(split + 4)};
        // Skips only the line break, so the rest starts with the next delimiter, as the loop
        // condition needs.
        rest = rest.mid(end + 2);
    }
    return parts;
}

// "name=value" of each plain field, in order; a file field as "name=<file>".
QStringList fieldsOf(const FakeHttpServer::Request &r)
{
    QStringList out;
    for (const Part &p : partsOf(r)) {
        // Finds the first name=" and steps over its 6 characters. As filename=" contains the same
        // text, this relies on the field's name being written before the file name.
        const qsizetype at = p.headers.indexOf("name=\"") + 6;
        const QString name = QString::fromUtf8(p.headers.mid(at, p.headers.indexOf('"', at) - at));
        out << name + u'=' + (p.headers.contains("filename=") ? u"<file>"_s : QString::fromUtf8(p.content));
    }
    return out;
}

// Two fake servers take the place of the courier: login hands out the token for the REST calls,
// courier receives the operations themselves. SetUp directs the account row, the login address,
// the TEMP folder and the clock to the test's own values, so requests, files and names can be
// compared exactly.
class FanCourier : public testing_support::ConnectedTest {
protected:
    QTemporaryDir temp;
    FakeHttpServer courier;
    FakeHttpServer login;
    QByteArray oldTemp;

    void SetUp() override
    {
        ConnectedTest::SetUp();
        // TEMP belongs to the whole process, so the old value is kept for TearDown to put back.
        oldTemp = qgetenv("TEMP");
        qputenv("TEMP", temp.path().toUtf8());
        // The 7 milliseconds show the padding in file names: the moment is written as
        // 20240305143015007.
        platform::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15, 7)); });
        exec(u"update firma_servicii_web set adresa_ip = :a where firma = 'Fan Courier'"_s, {{u"a"_s, courier.hostPort()}});
        frmProc().fanCourierLoginUrl = login.baseUrl() + u"/login"_s;
        // The token T0K is what the tests later look for in the Authorization header.
        login.setAnswer({200, "application/json", R"({"status":"success","data":{"token":"T0K"}})"});
    }
    void TearDown() override
    {
        qputenv("TEMP", oldTemp);
        platform::setClock({});
        frmProc().fanCourierLoginUrl.clear();
        ConnectedTest::TearDown();
    }
    db::RowSet sql(const QString &text, const db::Params &p = {}) { return dm->query(db::Conn::pgConn, text, p); }
    void exec(const QString &text, const db::Params &p = {}) { dm->exec(db::Conn::pgConn, text, p); }
    int count(const QString &text) { return sql(text).value(0, 0).toInt(); }

    // The first 30 arguments are the columns of the CSV row in their order; the account comes last
    // and is not a column. Several values are awkward on purpose: quotes inside a text, a decimal
    // comma, Romanian letters and an Ω that Windows-1250 does not have.
    QString create(const QString &county, const QString &town, const QString &account = u"Vanzari"_s)
    {
        return frmProc().fncFanCourierScrieAWB(
            u"Standard"_s, u"Banca \"Unu\""_s, u"RO49AAAA"_s, u"0"_s, u"1"_s, u"2,5"_s, u"destinatar"_s, u"100"_s,
            u"expeditor"_s, u"0"_s, u"Ion"_s, u"fragil"_s, u"cărți"_s, u"Ștefan Ţeposu"_s, u"Ana"_s, u"0721"_s, u""_s,
            u"a@b.ro"_s, county, town, u"Lalelelor"_s, u"5"_s, u"010101"_s, u"B1"_s, u"A"_s, u"2"_s, u"7"_s, u"10"_s,
            u"20"_s, u"Ω30"_s, account);
    }
    // The values are repeated in the SQL call that builds the expected JSON, so both must change
    // together. The order differs there: the 0 and 2 passed here after "X,Y" appear as 2, 0.
    QString restCreate(const QString &county, const QString &town)
    {
        return frmProc().fncFanCourierScrieAWBApi(u"Vanzari"_s, u"Standard"_s, u"BT"_s, u"RO49"_s, u"destinatar"_s,
                                                  u"expeditor"_s, u"O'bs"_s, u"carti"_s, u"Ștefan"_s, u"Ana"_s,
                                                  u"0721"_s, u"a@b.ro"_s, county, town, u"Lalelelor"_s, u"5"_s,
                                                  u"010101"_s, u""_s, u"CC1"_s, u"X,Y"_s, 0, 2, 2.5, 100.25, 0, 10,
                                                  20, 30.5);
    }
    QString fileText(const QString &name)
    {
        QFile f(temp.filePath(name));
        // Latin-1 maps each byte to one character, so any file can be read without loss. A file
        // that cannot be opened gives an empty text, which then fails the caller's comparison.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
};

} // namespace

TEST_F(FanCourier, OlderCreatePostsTheAccountAndAWindows1250FileKeptInTheTemporaryFolder)
{
    courier.setAnswer({200, "text/plain", "1,2345678901,ok"});
    EXPECT_EQ(create(u"Cluj"_s, u"Cluj-Napoca"_s), u"1,2345678901,ok"_s);
    ASSERT_EQ(courier.requests().size(), 1u);
    const auto &r = courier.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/import_awb_integrat.php");
    EXPECT_EQ(fieldsOf(r), (QStringList{u"username=demo.fan"_s, u"client_id=7001234"_s, u"user_pass=parola-demo"_s,
                                        u"fisier=<file>"_s}));

    // The first line is 29 commas, thus 30 empty columns, followed by the quoted row with inner
    // quotes doubled. Windows-1250 has only the cedilla forms of ș and ț, so the comma-below
    // letters become 0xAA and 0xFE, and Ω becomes "?". The literal is split after \xDE because the
    // "e" that follows would be read as another hex digit.
    const QByteArray expected =
        QByteArray(29, ',') + "\r\n"
        "\"Standard\",\"Banca \"\"Unu\"\"\",\"RO49AAAA\",\"0\",\"1\",\"2,5\",\"destinatar\",\"100\",\"expeditor\","
        "\"0\",\"Ion\",\"fragil\",\"c\xE3r\xFEi\",\"\xAA" "tefan \xDE" "eposu\",\"Ana\",\"0721\",\"\",\"a@b.ro\","
        "\"Cluj\",\"Cluj-Napoca\",\"Lalelelor\",\"5\",\"010101\",\"B1\",\"A\",\"2\",\"7\",\"10\",\"20\",\"?30\"\r\n";
    const QList<Part> parts = partsOf(r);
    ASSERT_EQ(parts.size(), 4);
    EXPECT_TRUE(parts[3].headers.contains("filename=\"eboda20240305143015007awb.csv\"")) << parts[3].headers.toStdString();
    EXPECT_EQ(parts[3].content, expected);
    // The same bytes must remain on disk after the request, under the name that was sent.
    QFile kept(temp.filePath(u"eboda20240305143015007awb.csv"_s));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), expected);
}

TEST_F(FanCourier, BucharestIsTheTownWhateverTownIsGivenForTheCountyHoweverWritten)
{
    courier.setAnswer({200, "application/json", "{}"});
    // Three spellings of the county replace the town by Bucuresti. Ilfov is the counter-example,
    // where the given town passes through.
    const struct {
        QString county, town, sent;
    } cases[] = {{u"bucuresti"_s, u"Sector 3"_s, u"Bucuresti"_s},
                 {u"BUCUREȘTI"_s, u"Sector 3"_s, u"Bucuresti"_s},
                 {u"București"_s, u"Popești"_s, u"Bucuresti"_s},
                 {u"Ilfov"_s, u"Voluntari"_s, u"Voluntari"_s}};
    for (const auto &c : cases) {
        // With the clock stopped each round writes the same file name. Emptying the folder keeps a
        // file of the previous round from being read as this one's. The removal takes the folder
        // too, so it is created again.
        QDir(temp.path()).removeRecursively();
        QDir().mkpath(temp.path());
        create(c.county, c.town);
        const QStringList lines = fileText(u"eboda20240305143015007awb.csv"_s).split(u"\r\n"_s);
        ASSERT_GE(lines.size(), 2) << c.county.toStdString();
        EXPECT_EQ(lines[1].split(u"\",\""_s).value(19), c.sent) << c.county.toStdString();

        restCreate(c.county, c.town);
        // The login goes to the other server, so the courier's last request is the shipment
        // itself.
        const QJsonDocument body = QJsonDocument::fromJson(courier.requests().back().body);
        EXPECT_EQ(body[u"shipments"_s][0][u"recipient"_s][u"address"_s][u"locality"_s].toString(), c.sent)
            << c.county.toStdString();
    }
}

TEST_F(FanCourier, RestCreateLogsInAndPostsTheServersJsonWithTheBearerToken)
{
    courier.setAnswer({200, "application/json", R"({"response":[{"awbNumber":"7000001"}]})"});
    EXPECT_EQ(restCreate(u"Cluj"_s, u"Cluj-Napoca"_s), uR"({"response":[{"awbNumber":"7000001"}]})"_s);

    ASSERT_EQ(login.requests().size(), 1u);
    EXPECT_EQ(login.requests()[0].target, "/login");
    // The login form calls the password field "password", while the older pages call it
    // "user_pass".
    EXPECT_EQ(fieldsOf(login.requests()[0]), (QStringList{u"username=demo.fan"_s, u"password=parola-demo"_s}));
    ASSERT_EQ(courier.requests().size(), 1u);
    const auto &r = courier.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/intern-awb");
    EXPECT_EQ(r.header("Authorization"), "Bearer T0K");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    // The database function called with the same values gives the expected body, so the JSON must
    // be sent exactly as the database builds it. O''bs is SQL's way of writing O'bs.
    const QString expected =
        sql(u"select pjson from o_awb_fan_v2_genereaza('7001234', 'Standard', 'BT', 'RO49', 2, 0, 2.5, 100.25, 0, "
            "'destinatar', '', 'expeditor', 'O''bs', 'carti', 30.5, 10, 20, 'CC1', 'X,Y', 'Ștefan', 'Ana', '0721', "
            "'a@b.ro', 'Cluj', 'Cluj-Napoca', 'Lalelelor', '5', '010101')"_s)
            .text(0, 0);
    EXPECT_EQ(QString::fromUtf8(r.body), expected);
}

TEST_F(FanCourier, DeletesUnlinkTheLinesAndDropTheShipmentOnlyWhenTheCourierConfirms)
{
    // On the older page only the capitals of DELETED confirm, so "123 deleted" is a refusal. The
    // order matters: a refused case leaves its line linked and the confirmed case after it clears
    // both, whereas two refusals in a row would leave two lines and break the expected count of 1.
    const struct {
        bool rest;
        QByteArray answer;
        bool confirmed;
    } cases[] = {{false, "123 DELETED", true},
                 {false, "123 deleted", false},
                 {true, R"({"STATUS":"SUCCESS","data":[]})", true},
                 {true, R"({"status":"error","message":"nu"})", false}};
    for (const auto &c : cases) {
        const std::string label = c.answer.toStdString();
        // After a refused case the shipment row is still there, hence the insert that tolerates a
        // conflict.
        exec(u"insert into awb (awb, firma_curier) values ('123', 'Fan Courier') on conflict do nothing"_s);
        // PostgreSQL's UPDATE has no LIMIT, so the subquery picks one line without a shipment by
        // its physical row address, ctid.
        exec(u"update doc_poz set awb = '123', firma_curier = 'Fan Courier' where ctid = "
             "(select ctid from doc_poz where awb is null order by data_doc, nr_doc, scv limit 1)"_s);
        h.sink->shown.clear();
        courier.setAnswer({200, "text/plain", c.answer});
        // The fake server keeps all requests, so only the difference shows that this case made
        // exactly one.
        const size_t before = courier.requests().size();
        const QString result = c.rest ? frmProc().fncFanCourierStergeAWBApi(u"123"_s, u"Vanzari"_s)
                                      : frmProc().fncFanCourierStergeAWB(u"123"_s, u"Vanzari"_s);
        ASSERT_EQ(courier.requests().size(), before + 1) << label;
        const auto &r = courier.requests().back();
        if (c.rest) {
            EXPECT_EQ(r.method, "DELETE") << label;
            EXPECT_EQ(r.target, "/awb?clientId=7001234&awb=123") << label;
            EXPECT_EQ(r.header("Authorization"), "Bearer T0K") << label;
        } else {
            EXPECT_EQ(r.target, "/delete_awb_integrat.php") << label;
            EXPECT_EQ(fieldsOf(r), (QStringList{u"AWB=123"_s, u"username=demo.fan"_s, u"user_pass=parola-demo"_s,
                                                u"client_id=7001234"_s}))
                << label;
        }
        const int lines = count(u"select count(*) from doc_poz where awb = '123' and firma_curier = 'Fan Courier'"_s);
        const int rows = count(u"select count(*) from awb where awb = '123' and firma_curier = 'Fan Courier'"_s);
        if (c.confirmed) {
            EXPECT_EQ(result, u"OK"_s) << label;
            EXPECT_EQ(lines, 0) << label;
            EXPECT_EQ(rows, 0) << label;
            EXPECT_TRUE(h.sink->shown.empty()) << label;
        } else {
            // After a refusal the result names only the shipment, while the courier's own answer
            // goes to the user as a message.
            EXPECT_EQ(result, u"Eroare la stergere AWB = 123"_s) << label;
            EXPECT_EQ(lines, 1) << label;
            EXPECT_EQ(rows, 1) << label;
            EXPECT_EQ(h.sink->texts(), QStringList{u"mesaj de la FanCourier la stergerea AWB="_s + QString::fromUtf8(c.answer)})
                << label;
        }
    }
}

TEST_F(FanCourier, ATokenAnswerWithoutATokenStopsBeforeTheCourier)
{
    // Three kinds of bad answer: not JSON at all, no token member, and an empty token, which is
    // treated like a missing one.
    const struct {
        QByteArray answer;
        QString error;
    } cases[] = {{"<html>login</html>", u"(GetTokenFanCourierApi) - Eroare obtinere token. Json invalid"_s},
                 {R"({"data":{}})", u"(GetTokenFanCourierApi) - Eroare obtinere token. Raspunsul nu contine data.token"_s},
                 {R"({"data":{"token":""}})", u"(GetTokenFanCourierApi) - Eroare obtinere token. Raspunsul nu contine data.token"_s}};
    for (const auto &c : cases) {
        login.setAnswer({200, "text/html", c.answer});
        try {
            frmProc().fncFanCourierStergeAWBApi(u"2345678901"_s, u"Vanzari"_s);
            // Reached only if the call returns normally. It records a failure and lets the
            // remaining answers be tried.
            ADD_FAILURE() << c.answer.toStdString();
        } catch (const platform::KuvError &e) {
            EXPECT_EQ(e.message(), c.error);
        }
    }
    EXPECT_TRUE(courier.requests().empty());
    // The shipment's row must survive, since the courier was never asked to delete it.
    EXPECT_EQ(count(u"select count(*) from awb where awb = '2345678901'"_s), 1);
}

TEST_F(FanCourier, LabelsAreSavedAsAwbPdfAndARefusedLabelWritesNoFile)
{
    const QString pdf = temp.filePath(u"awb.pdf"_s);
    courier.setAnswer({200, "application/pdf", "%PDF-older"});
    // cleanPath() evens out separators, so only the location itself is compared.
    EXPECT_EQ(QDir::cleanPath(frmProc().fncFanCourierPrintAWB(u"2345678901"_s, u"Vanzari"_s)), pdf);
    EXPECT_EQ(courier.requests().back().target, "/view_awb_integrat_pdf.php");
    EXPECT_EQ(fieldsOf(courier.requests().back()).value(0), u"nr=2345678901"_s);
    EXPECT_EQ(fileText(u"awb.pdf"_s), u"%PDF-older"_s);

    courier.setAnswer({200, "application/pdf", "%PDF-rest"});
    EXPECT_EQ(QDir::cleanPath(frmProc().fncFanCourierPrintAWBApi(u"2345678901"_s, u"Vanzari"_s, u"A6"_s)), pdf);
    // %5B%5D is the encoded pair of square brackets, so the parameter's name is awbs[].
    EXPECT_EQ(courier.requests().back().target,
              "/awb/label?clientId=7001234&awbs%5B%5D=2345678901&pdf=1&language=ro&format=A6");
    EXPECT_EQ(courier.requests().back().header("Authorization"), "Bearer T0K");
    EXPECT_EQ(fileText(u"awb.pdf"_s), u"%PDF-rest"_s);

    // The successful labels above left the file in place. Without removing it the check that a
    // refusal writes nothing could not pass.
    QFile::remove(pdf);
    courier.setAnswer({404, "text/html", "<html>nu exista</html>"});
    for (const bool rest : {false, true}) {
        try {
            rest ? frmProc().fncFanCourierPrintAWBApi(u"1"_s, u"Vanzari"_s, u"A4"_s)
                 : frmProc().fncFanCourierPrintAWB(u"1"_s, u"Vanzari"_s);
            ADD_FAILURE() << "a 404 is no label";
        } catch (const platform::KuvError &e) {
            EXPECT_TRUE(e.message().contains(u"404"_s) && e.message().contains(u"nu exista"_s)) << e.message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

TEST_F(FanCourier, AnAccountWithoutSettingsIsRefusedBeforeAnythingIsSent)
{
    for (const bool rest : {false, true}) {
        try {
            rest ? frmProc().fncFanCourierStergeAWBApi(u"2345678901"_s, u"Nimeni"_s)
                 : frmProc().fncFanCourierStergeAWB(u"2345678901"_s, u"Nimeni"_s);
            ADD_FAILURE() << "no account, no request";
        } catch (const platform::KuvError &e) {
            EXPECT_EQ(e.message(), u"Nu aveti configurat contul Nimeni la Fan Courier (tabela firma_servicii_web)"_s);
        }
    }
    // Both servers stay untouched: for the REST call the account is looked up before a token is
    // requested.
    EXPECT_TRUE(courier.requests().empty());
    EXPECT_TRUE(login.requests().empty());
    EXPECT_EQ(count(u"select count(*) from doc_poz where awb = '2345678901'"_s) > 0, true);
}
