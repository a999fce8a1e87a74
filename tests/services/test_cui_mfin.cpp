/*
 * Checks two lookups of a company by its fiscal code on a ministry's web pages, with a local
 * server in the site's place. The older lookup fetches a page, fills in its form, posts it and
 * reads the answer from the fifth table; the newer one puts the code in the address and reads the
 * same kind of page from a single request. The site's address is a shared setting, pointed at the
 * server before each test and put back afterwards. Values are found by their row in that table, so
 * the helpers build pages with a fixed row order.
 */
#include "fake_http_server.h"
#include "platform/errors.h"
#include "services/report/frm_procedures.h"

#include <QElapsedTimer>
#include <QStringEncoder>
#include <QUrlQuery>
#include <gtest/gtest.h>

using testing_support::FakeHttpServer;
using namespace Qt::StringLiterals;

namespace {

// Each field tests one rule of form submission: hidden ones are sent as they are, the token needs
// escaping, cod receives the code, and the unticked checkbox must be left out.
const QByteArray formPage = R"(<html><head><title>Informatii</title></head><body>
<table><tr><td>meniu</td></tr></table>
<form name="f" action="/infocodfiscal.html" method="post">
  <input type="hidden" name="pagina" value="domenii">
  <input type="hidden" name="__token" value="a b&c">
  <input type="text" name="cod" value="">
  <input type="checkbox" name="arhiva" value="1">
  <input type="submit" name="B1" value="VIZUALIZARE">
</form></body></html>)";

const QByteArray noCodPage = R"(<html><body><p>Serviciul este in mentenanta</p></body></html>)";

// A result page in Windows-1250: four tables before the answer's, whose rows hold the labels and values.
QByteArray resultPage(const QStringList &values)
{
    QString html = u"<html><head><meta charset=\"windows-1250\"></head><body>"_s;
    // These push the answer's table to fifth place, where the lookup reads it.
    for (int i = 0; i < 4; ++i)
        html += u"<table><tr><td>antet %1</td></tr></table>"_s.arg(i);
    html += u"<table>"_s;
    // The line break and blanks around each value must be trimmed by the reader.
    for (int i = 0; i < values.size(); ++i)
        html += u"<tr><td>Camp %1</td><td>\n  %2 </td></tr>"_s.arg(i).arg(values[i]);
    html += u"</table></body></html>"_s;
    // Serve sends no charset in its header, so the encoding is stated just by the page's meta tag.
    // The test texts use Ş and Ţ with a cedilla because Windows-1250 has no forms with a comma
    // below.
    QStringEncoder enc("windows-1250");
    return enc.encode(html);
}

QStringList fullAnswer()
{
    // The position is the row: 0 is the name, 5 the postal code, 8 the status. Rows 10 and 11 are
    // dates of declarations and processing, and taxes start at row 12.
    QStringList v{u"ŞTEFĂNESCU ŢESĂTURI SRL"_s, u"Str. Lungă nr. 5, Braşov"_s, u"BRAŞOV"_s, u"J08/345/2005"_s, u""_s,
                  u"500123"_s, u"0268123456"_s, u""_s, u"INREGISTRAT"_s, u""_s};
    v << u"15.02.2024"_s << u"20.02.2024"_s << u"01.01.2010"_s << u"NU"_s << u"NU"_s << u"01.03.2005"_s;
    // Fills rows 16 to 27, a date in the even ones and NU in the odd ones. Row 27 would get NU, so
    // the line after the loop gives it a date, to show that the last row is read.
    while (v.size() < 28)
        v << (v.size() % 2 ? u"NU"_s : u"01.07.2012"_s);
    v[27] = u"01.07.2012"_s;
    return v;
}

class Ministry : public ::testing::Test {
protected:
    FakeHttpServer server;
    QString previousSite;
    void SetUp() override
    {
        // Saved so that TearDown can restore it; otherwise later code would call a server that no
        // longer exists.
        previousSite = report::mfinanteSite();
        report::mfinanteSite() = server.baseUrl();
    }
    void TearDown() override { report::mfinanteSite() = previousSite; }
    // The form page for GET, the answer for the form's POST.
    void serve(const QByteArray &answer)
    {
        server.setResponder([answer](const FakeHttpServer::Request &r) {
            if (r.method == "GET")
                return FakeHttpServer::Answer{.contentType = "text/html; charset=utf-8", .body = formPage};
            return FakeHttpServer::Answer{.contentType = "text/html", .body = answer};
        });
    }
};

} // namespace

TEST_F(Ministry, TheFormIsSubmittedAsABrowserDoesAndTheFifthTableIsRead)
{
    serve(resultPage(fullAnswer()));
    report::CuiMfinRezultat r;
    r.accize = QDate(1999, 9, 9); // "NU" keeps what the caller had
    r.partener = u"vechi"_s;
    report::TfrmProcedures().CuiMfin(u"18598"_s, r);
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].target, "/infocodfiscal.html");
    const FakeHttpServer::Request &post = server.requests()[1];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.target, "/infocodfiscal.html");
    EXPECT_EQ(post.header("Content-Type"), "application/x-www-form-urlencoded");
    // The fields follow the order of the form. In the token "a b&c" the blank becomes %20 and the
    // ampersand %26, or the server would see a further field there. The button's own pair is sent,
    // and arhiva is absent.
    EXPECT_EQ(post.body, "pagina=domenii&__token=a%20b%26c&cod=18598&B1=VIZUALIZARE");

    EXPECT_EQ(r.errMsg, QString());
    EXPECT_TRUE(r.esteOk);
    EXPECT_EQ(r.partener, u"ŞTEFĂNESCU ŢESĂTURI SRL"_s);
    EXPECT_EQ(r.adresa, u"Str. Lungă nr. 5, Braşov"_s);
    EXPECT_EQ(r.judetul, u"BRAŞOV"_s);
    EXPECT_EQ(r.nrRegCom, u"J08/345/2005"_s);
    EXPECT_EQ(r.actAutorizatie, QString());
    EXPECT_EQ(r.codPostal, u"500123"_s);
    EXPECT_EQ(r.stareSocietate, u"INREGISTRAT"_s);
    EXPECT_EQ(r.dataInregistrariiUltimeiDeclaratii, QDate(2024, 2, 15));
    EXPECT_EQ(r.dataUltimeiPrelucrari, QDate(2024, 2, 20));
    EXPECT_EQ(r.impozitPeProfit, QDate(2010, 1, 1));
    // Row 13 says NU, and this date was empty before the call, so it stays invalid.
    EXPECT_FALSE(r.impozitPeVeniturileMicrointreprinderilor.isValid());
    EXPECT_EQ(r.accize, QDate(1999, 9, 9));
    EXPECT_EQ(r.taxaPeValoareaAdaugata, QDate(2005, 3, 1));
    EXPECT_EQ(r.redeventePetroliere, QDate(2012, 7, 1)); // row 27
}

TEST_F(Ministry, AnUnknownCodeIsReportedAfterTheAnswersWait)
{
    // The fifth table is there but has one row in place of the company's data.
    serve(resultPage({u"Nu exista date pentru codul fiscal"_s}));
    report::CuiMfinRezultat r;
    QElapsedTimer t;
    t.start();
    report::TfrmProcedures().CuiMfin(u"999"_s, r);
    // The lookup reports the code as not found after waiting at least this long for an answer.
    EXPECT_GE(t.elapsed(), report::cuiMfinAnswerMs);
    EXPECT_EQ(r.errMsg, u"CUI 999 negasit!"_s);
    EXPECT_FALSE(r.esteOk);
}

TEST_F(Ministry, APageWithoutTheCodeFieldIsAskedTwiceTwoAndAHalfSecondsApart)
{
    // The same page answers both requests, so the second attempt also finds no cod field and the
    // lookup gives up with a connection error.
    server.setAnswer({.contentType = "text/html", .body = noCodPage});
    report::CuiMfinRezultat r;
    QElapsedTimer t;
    t.start();
    report::TfrmProcedures().CuiMfin(u"18598"_s, r);
    EXPECT_GE(t.elapsed(), report::cuiMfinRetryMs);
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(r.errMsg, u"Conectarea la site-ul Ministerului de Finante a esuat!"_s);
    EXPECT_FALSE(r.esteOk);
}

TEST_F(Ministry, ADateThatIsNoDateRaises)
{
    QStringList v = fullAnswer();
    // Row 12 is a tax date. February has no 31st day, and as the text is not NU it is parsed; the
    // error must carry the text as it came.
    v[12] = u"31.02.2010"_s;
    serve(resultPage(v));
    report::CuiMfinRezultat r;
    try {
        report::TfrmProcedures().CuiMfin(u"18598"_s, r);
        FAIL() << "no error";
    } catch (const platform::KuvError &e) {
        EXPECT_EQ(e.message(), u"'31.02.2010' is not a valid date"_s);
    }
}

TEST_F(Ministry, TheNewLookupAsksOnceWithTheCodeInTheAddressAndNeverSetsOk)
{
    server.setAnswer({.contentType = "text/html", .body = resultPage(fullAnswer())});
    report::CuiMfinRezultat r;
    // Set to true beforehand so that the check below shows the lookup itself turns it off, even
    // when the company is found.
    r.esteOk = true;
    report::TfrmProcedures().CuiMfinNew(u"18598"_s, r);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/infocodfiscal.html?captcha=null&cod=18598");
    EXPECT_FALSE(r.esteOk);
    EXPECT_EQ(r.partener, u"ŞTEFĂNESCU ŢESĂTURI SRL"_s);

    server.setAnswer({.contentType = "text/html", .body = resultPage({u"Nu exista"_s})});
    QElapsedTimer t;
    t.start();
    report::TfrmProcedures().CuiMfinNew(u"999"_s, r);
    // Unlike the older lookup, this one reports an unknown code without the waiting time.
    EXPECT_LT(t.elapsed(), report::cuiMfinAnswerMs);
    EXPECT_EQ(r.errMsg, u"CUI 999 negasit!"_s);
    EXPECT_FALSE(r.esteOk);
}
