// The request bodies and answers of the plain HTTP client beyond JSON and XML: multipart and
// form-encoded bodies, basic authentication, an answer saved as a file, JSON read in its order.

#include "fake_http_server.h"
#include "platform/errors.h"
#include "services/http/http_client.h"
#include "services/http/ordered_json.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::FakeHttpServer;
using namespace Qt::StringLiterals;

// Sends the form through a real request and cuts the received body apart by hand, so the field
// order, the part headers and the bytes are checked as they arrive at a server.
TEST(HttpForms, MultipartKeepsTheFieldsInOrderAndCarriesTheFileAsGiven)
{
    http::MultipartForm form;
    form.addField(u"username"_s, u"Ștefan"_s);
    form.addField(u"client_id"_s, u"7001234"_s);
    // The literal has ten bytes, and the length 11 also takes in its closing zero. The content
    // thus has quotes, a byte that is not valid UTF-8, a line break and a NUL, all of which must
    // arrive unchanged.
    const QByteArray file("\"a\"\"b\",\xBA\r\n", 11);
    form.addFile(u"fisier"_s, u"eboda1awb.csv"_s, file, "text/csv");
    form.addField(u"user_pass"_s, u"p\"w"_s);

    FakeHttpServer server;
    server.setAnswer({200, "text/plain", "ok"});
    http::Request r;
    r.method = "POST";
    r.url = QUrl(server.baseUrl() + u"/import"_s);
    r.headers = {{"Content-Type", form.contentType()}};
    r.body = form.body();
    http::send(r);
    ASSERT_EQ(server.requests().size(), 1u);
    const auto &got = server.requests()[0];

    const QByteArray type = got.header("Content-Type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary="));
    const QByteArray boundary = "--" + type.mid(type.indexOf('=') + 1);
    QList<QByteArray> parts;
    // Every round must begin at a delimiter, so stray bytes between parts fail the test. The
    // closing delimiter ends with two dashes and a line break.
    for (QByteArray rest = got.body; !rest.isEmpty();) {
        ASSERT_TRUE(rest.startsWith(boundary)) << rest.left(80).toStdString();
        rest = rest.mid(boundary.size());
        if (rest == "--\r\n")
            break;
        const qsizetype next = rest.indexOf("\r\n" + boundary);
        ASSERT_GE(next, 0);
        // Skips the line break after the delimiter and stops before the one that introduces the
        // next, which leaves the headers and content of a single part.
        parts << rest.mid(2, next - 2);
        rest = rest.mid(next + 2);
    }
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], "Content-Disposition: form-data; name=\"username\"\r\n\r\n" + u"Ștefan"_s.toUtf8());
    EXPECT_EQ(parts[1], "Content-Disposition: form-data; name=\"client_id\"\r\n\r\n7001234");
    EXPECT_EQ(parts[2], "Content-Disposition: form-data; name=\"fisier\"; filename=\"eboda1awb.csv\"\r\n"
                        "Content-Type: text/csv\r\n\r\n" + file);
    EXPECT_EQ(parts[3], "Content-Disposition: form-data; name=\"user_pass\"\r\n\r\np\"w");
    EXPECT_EQ(got.header("Content-Length"), QByteArray::number(got.body.size()));
}

TEST(HttpForms, FormEncodingAndBasicAuthentication)
{
    // A space becomes "+", so a real plus has to be written as %2B. The letter ș is encoded as its
    // two UTF-8 bytes, %C8%99.
    EXPECT_EQ(http::formUrlEncoded({{u"json"_s, u"{\"a\":\"A&B 50%+ș\"}"_s}, {u"k"_s, u"x y=z"_s}}),
              "json=%7B%22a%22%3A%22A%26B+50%25%2B%C8%99%22%7D&k=x+y%3Dz");
    // Only the first colon separates the user from the password, so a colon inside the password
    // needs no escaping.
    EXPECT_EQ(http::basicAuthorization(u"demo.dpd"_s, u"pa:ș"_s), "Basic " + QByteArray("demo.dpd:pa:ș").toBase64());
    EXPECT_EQ(http::basicAuthorization(u"Aladdin"_s, u"open sesame"_s), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
}

TEST(HttpForms, AnAnswerSavedAsAFileReplacesTheOldOneWhole)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(u"awb.pdf"_s);
    // The first content is much longer than the second, 1000 bytes against 14, so a file that was
    // overwritten but not shortened would be noticed.
    http::saveBody(QByteArray(1000, 'x'), name);
    http::saveBody("%PDF-1.4 short", name);
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "%PDF-1.4 short");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"awb.pdf"_s}); // nothing staged is left

    // The folder lipsa does not exist. The save must raise an error naming the path, not create
    // the folder.
    const QString nowhere = dir.filePath(u"lipsa/awb.pdf"_s);
    try {
        http::saveBody("x", nowhere);
        FAIL() << "a missing folder cannot hold the file";
    } catch (const platform::KuvError &e) {
        EXPECT_TRUE(e.message().contains(nowhere)) << e.message().toStdString();
    }
}

TEST(HttpForms, OrderedJsonKeepsMembersWhereTheTextPutsThem)
{
    const auto doc = http::parseOrderedJson(R"( {"zid":"0981","parcels":[{"z":"09810001","a":2},{"y":"09810002"}],
        "error":null, "t":"\u0219\ud83d\ude00\n", "n":-1.50e3, "b":false} )");
    ASSERT_TRUE(doc && doc->isObject());
    ASSERT_EQ(doc->members.size(), 6u);
    // Position 0 is the first member in the text, although "zid" would come last in a sorted
    // object.
    EXPECT_EQ(doc->memberAt(0)->first, u"zid"_s);
    EXPECT_EQ(doc->memberAt(0)->second.scalarText(), u"0981"_s);
    const http::JsonNode &parcels = doc->memberAt(1)->second;
    ASSERT_TRUE(parcels.isArray());
    ASSERT_EQ(parcels.items.size(), 2u);
    // The two parcels name their first member differently, "z" and "y", so it is reached by
    // position and not by name.
    EXPECT_EQ(parcels.items[0].memberAt(0)->second.scalarText(), u"09810001"_s);
    EXPECT_EQ(parcels.items[1].memberAt(0)->second.scalarText(), u"09810002"_s);
    EXPECT_EQ(doc->member(u"error"_s)->kind, http::JsonNode::Kind::Null);
    EXPECT_EQ(doc->member(u"t"_s)->text, u"ș\U0001F600\n"_s);
    // A number keeps its spelling: -1.50e3 is not turned into -1500.
    EXPECT_EQ(doc->member(u"n"_s)->scalarText(), u"-1.50e3"_s);
    EXPECT_EQ(doc->member(u"b"_s)->scalarText(), u"false"_s);
    EXPECT_EQ(doc->member(u"lipsa"_s), nullptr);
    // The six members have positions 0 to 5, so 6 is the first one past the end and gives null, as
    // an unknown name does.
    EXPECT_EQ(doc->memberAt(6), nullptr);

    // Among the rejected texts are a trailing comma, text after the value, a leading zero, an
    // unquoted name, an unknown escape, a wrong hex digit and a cut-off word. A failed parse gives
    // an empty result and raises nothing.
    for (const char *bad : {"", "<html>", "{", "{\"a\":1,}", "[1] x", "01", "{a:1}", "\"\\x\"", "\"\\u12G4\"", "tru"})
        EXPECT_FALSE(http::parseOrderedJson(bad)) << bad;
    // Empty containers are valid documents and must stay distinguishable from a failed parse.
    EXPECT_TRUE(http::parseOrderedJson("{}"));
    EXPECT_TRUE(http::parseOrderedJson("[]"));
}
