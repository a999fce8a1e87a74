// The logistics partner's exchange against a real OpenSSH server on 127.0.0.1, with its database
// effects: delivery orders sent to the inbox, the outbox fetched into mesaje_externe.

#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "services/proc/frm_proc.h"
#include "sshd_server.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

using services::frmProc;
using testing_support::SshdServer;
using namespace Qt::StringLiterals;

namespace {

// These two values plus a number such as DSV-1 identify a document for send() and aviz(). The SQL
// texts below spell the same values out as '2022-06-15' and 'AVZ_C', so a change here has to be
// made there too.
const QDate dsvDay(2022, 6, 15);
const QString avz = u"AVZ_C"_s;

// The operation's error text; empty when it did not raise.
template <typename Fn>
QString errorOf(Fn fn)
{
    try {
        fn();
    } catch (const platform::KuvError &e) {
        // Only KuvError is turned into text. Any other exception passes through and fails the
        // test, and an error raised with an empty message would look like success.
        return e.message();
    }
    return {};
}

// Each test gets its own SSH server, a fresh known-hosts location and a stopped clock. SetUp
// points the settings of frmProc() and the partner's row in firma_servicii_web at that server; the
// tests then run the operation and compare the server's folders with the database rows. TearDown
// puts the settings back, because they persist from one frmProc() call to the next.
class DsvSftp : public testing_support::ConnectedTest {
protected:
    // Stays null when SetUp leaves early, so only code that runs after a complete SetUp may use
    // it.
    std::unique_ptr<SshdServer> server;
    QTemporaryDir config;

    void SetUp() override
    {
        ConnectedTest::SetUp();
        // Where the server is required its absence fails the test, elsewhere it only skips it.
        // Both macros return from SetUp at once, so nothing below them runs, but TearDown still
        // does.
        const QString reason = SshdServer::unavailableReason();
        if (!reason.isEmpty()) {
            if (SshdServer::required())
                GTEST_FAIL() << reason.toStdString();
            GTEST_SKIP() << reason.toStdString();
        }
        server = std::make_unique<SshdServer>();
        frmProc().dsvSftpPort = server->port();
        // The folder cfg does not exist in the fresh directory and nothing here creates it, so the
        // first connection has to make both the folder and the file. No server key is known before
        // that.
        frmProc().dsvKnownHostsFile = config.path() + u"/cfg/known_hosts"_s;
        frmProc().dsvSftpTimeoutSeconds = 10;
        exec(u"update firma_servicii_web set user_name = :u, user_pass = :p where firma = 'DSV'"_s,
             {{u"u"_s, SshdServer::user()}, {u"p"_s, SshdServer::password()}});
        // In early March Bucharest is two hours ahead of UTC, so this moment is 12:07:09 UTC. The
        // zone is given explicitly to make the instant the same on every machine.
        setClock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone("Europe/Bucharest")));
    }
    void TearDown() override
    {
        // The port and timeout are written back as literals, which also undoes what a test changed
        // midway, such as the port of the silent server.
        frmProc().dsvSftpPort = 10023;
        frmProc().dsvKnownHostsFile.clear();
        frmProc().dsvSftpTimeoutSeconds = 30;
        platform::setClock({});
        // Resetting an empty pointer does nothing, which matters because TearDown also runs after
        // a skipped SetUp.
        server.reset();
        ConnectedTest::TearDown();
    }
    static void setClock(const QDateTime &at)
    {
        // The lambda holds a copy of the moment, so time stands still until the next setClock().
        // Tests can therefore work out a file name after the operation has run.
        platform::setClock([at] { return at; });
    }
    db::RowSet sql(const QString &text, const db::Params &p = {}) { return dm->query(db::Conn::pgConn, text, p); }
    void exec(const QString &text, const db::Params &p = {}) { dm->exec(db::Conn::pgConn, text, p); }
    int count(const QString &text) { return sql(text).value(0, 0).toInt(); }
    // The log grows over the server's whole life, so the number means something only when compared
    // with one taken earlier.
    int connections() { return int(server->log().count(u"Connection from"_s)); }

    void send(const QString &nr = u"DSV-1"_s) { frmProc().trimite_XML_comanda_livrare_DSV(dsvDay, avz, nr); }
    QString aviz(const QString &nr = u"DSV-1"_s)
    {
        // Asks the database function for the order's XML directly, which gives the tests an
        // expected text that has not been through the upload.
        return sql(u"select aviz_xml_dsv from o_externalizare_aviz_dsv(:d, :t, :n)"_s,
                   {{u"d"_s, dsvDay}, {u"t"_s, avz}, {u"n"_s, nr}})
            .text(0, 0);
    }
    // The order's file name for doc_id 77 at the clock's moment, in the process's local time.
    static QString orderName(const QDateTime &at)
    {
        // The doc_id stands in the name twice, around the time. In a process running on UTC, the
        // fixture's moment gives DSV_INSDES0100_77_20240305120709_77.xml.
        return u"DSV_INSDES0100_77_"_s + at.toLocalTime().toString(u"yyyyMMddHHmmss"_s) + u"_77.xml"_s;
    }
    void giveDocId77()
    {
        // A document that already has the id 77 is moved to -77 first, otherwise two documents
        // would share the id once DSV-1 takes it.
        exec(u"update doc set doc_id = -doc_id where doc_id = 77"_s);
        exec(u"update doc set doc_id = 77 where data_doc = '2022-06-15' and tip_doc = 'AVZ_C' and nr_doc = 'DSV-1'"_s);
    }
};

TEST_F(DsvSftp, SendUploadsTheOrderNamedByDocIdAndLocalTimeAsUtf8)
{
    giveDocId77();
    send();

    // The clock has not moved since send(), so this is the very moment that went into the file
    // name.
    const QDateTime at = platform::now();
    ASSERT_EQ(server->entries(u"/inbox"_s), QStringList{orderName(at)});
    // The literal name holds only in this zone. Elsewhere the check rests on orderName(), which
    // converts to the process's own zone.
    if (QTimeZone::systemTimeZoneId() == "Europe/Bucharest") {
        EXPECT_EQ(orderName(at), u"DSV_INSDES0100_77_20240305140709_77.xml"_s);
    }
    const QByteArray bytes = server->read(u"/inbox/"_s + orderName(at));
    EXPECT_EQ(bytes, aviz().toUtf8());
    EXPECT_TRUE(bytes.contains("\xc4\x83")) << bytes.toStdString(); // "ă" as UTF-8
    EXPECT_TRUE(bytes.startsWith("<?xml")) << "no byte-order mark";
    const db::RowSet row = sql(u"select firma_externalizare_stoc, data_comanda_livrare from doc_stoc_extern"_s);
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.text(0, 0), u"DSV"_s);
    // Only the presence of the date is checked, not its value.
    EXPECT_FALSE(row.isNull(0, 1));
}

TEST_F(DsvSftp, ResendKeepsOneRowAndNeverOverwritesAnOrder)
{
    giveDocId77();
    const QDateTime first = platform::now();
    send();
    const QByteArray firstBytes = server->read(u"/inbox/"_s + orderName(first));
    // Changing the quantity after the first bytes were saved is meant to give later orders a
    // different content, so that an overwrite of the first file would show in the comparison
    // below.
    exec(u"update doc_poz set cant = cant + 1 where tip_doc = 'AVZ_C' and nr_doc = 'DSV-1'"_s);

    // The name resolves whole seconds, so one second is the smallest step that gives a new one:
    // 140709 becomes 140710 in Bucharest time.
    const QDateTime second = first.addSecs(1);
    setClock(second);
    send();
    EXPECT_EQ(server->entries(u"/inbox"_s), (QStringList{orderName(first), orderName(second)}));
    EXPECT_EQ(count(u"select count(*) from doc_stoc_extern"_s), 1);

    // the same second again: the name is taken, the order already there stays as it was
    setClock(first);
    const QString error = errorOf([&] { send(); });
    EXPECT_TRUE(error.startsWith(u"Err SFTP:"_s)) << error.toStdString();
    EXPECT_EQ(server->read(u"/inbox/"_s + orderName(first)), firstBytes);
    EXPECT_EQ(server->entries(u"/inbox"_s).size(), 2);
    EXPECT_EQ(count(u"select count(*) from doc_stoc_extern"_s), 1);
}

// Each case breaks one precondition, expects the exact message and is then repaired. The counters
// after the loop show that none of the refusals reached the server or left a row.
TEST_F(DsvSftp, SendChecksComeBeforeAnyConnection)
{
    struct Case {
        const char *name;
        std::function<void()> prepare;
        QString nr;
        QString expected;
    };
    // The two spaces after "i s-a" belong to the expected text, since the comparison is exact.
    const QString credentials = u"Nu aveti completate credentialele de acces pentru partenerul caruia i s-a  "
                                "externalizat stocul (tabela firma_servicii_web)"_s;
    // The first and last cases prepare nothing: they rely on the test data having no DSV-9 and
    // having a DSV-2 without lines.
    const std::vector<Case> cases{
        {"no document", [] {}, u"DSV-9"_s,
         u"(TfrmProc.trimite_XML_comanda_livrare_DSV) Documentul nu a fost gasit!"_s},
        {"warehouse without settings",
         [this] { exec(u"update doc set magazie_sursa = 'M01' where nr_doc = 'DSV-1'"_s); }, u"DSV-1"_s,
         u"La firma externalizatoare DSV (tabela firma_servicii_web) nu aveti configurata magazia M01"_s},
        {"no password", [this] { exec(u"update firma_servicii_web set user_pass = null where firma = 'DSV'"_s); },
         u"DSV-1"_s, credentials},
        {"document without lines", [] {}, u"DSV-2"_s,
         u"Eroare din procedura =Documentul AVZ_C DSV-2 din 2022-06-15 nu are pozitii"_s},
    };
    const int before = connections();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        EXPECT_EQ(errorOf([&] { send(c.nr); }), c.expected);
        // Both repairs run after every case, whichever value it changed, so the next case fails
        // for its own reason and not for a leftover one.
        exec(u"update doc set magazie_sursa = 'M02' where nr_doc = 'DSV-1'"_s);
        exec(u"update firma_servicii_web set user_pass = :p where firma = 'DSV'"_s, {{u"p"_s, SshdServer::password()}});
    }
    EXPECT_EQ(connections(), before);
    EXPECT_TRUE(server->entries(u"/inbox"_s).isEmpty());
    EXPECT_EQ(count(u"select count(*) from doc_stoc_extern"_s), 0);
}

// Covers both directions of the tie between the row and the file: a refused insert must leave the
// inbox empty, and a refused upload must leave doc_stoc_extern empty.
TEST_F(DsvSftp, AFailedRecordSendsNothingAndAFailedUploadRecordsNothing)
{
    giveDocId77();
    // The function lives in the session's temporary schema and goes away with the session. Its
    // exception makes every insert into doc_stoc_extern fail while the trigger exists.
    exec(u"create function pg_temp.no_orders() returns trigger language plpgsql as $$ "
         "begin raise exception 'comenzile de livrare sunt blocate'; end $$"_s);
    exec(u"create trigger no_orders before insert on doc_stoc_extern for each row execute function pg_temp.no_orders()"_s);
    QString error = errorOf([&] { send(); });
    EXPECT_TRUE(error.startsWith(u"Err SFTP:"_s) && error.contains(u"comenzile de livrare sunt blocate"_s))
        << error.toStdString();
    EXPECT_TRUE(server->entries(u"/inbox"_s).isEmpty());
    // The trigger has to go before the second half, otherwise that send would fail on the insert
    // again and say nothing about the upload.
    exec(u"drop trigger no_orders on doc_stoc_extern"_s);

    // an order already under that name: the upload fails and the document is not recorded
    const QString name = u"/inbox/"_s + orderName(platform::now());
    // The stopped clock makes this name collide exactly with the one the next send() uses. The
    // different content would reveal an overwrite.
    server->write(name, "alta comanda");
    error = errorOf([&] { send(); });
    EXPECT_TRUE(error.startsWith(u"Err SFTP:"_s)) << error.toStdString();
    EXPECT_EQ(server->read(name), QByteArray("alta comanda"));
    EXPECT_EQ(count(u"select count(*) from doc_stoc_extern"_s), 0);
}

TEST_F(DsvSftp, FetchStoresArchivesAndAppliesTheConfirmations)
{
    // The characters outside ASCII take several bytes in UTF-8, so a wrong decoding on the way
    // into the database or a changed byte in the archive would show.
    const QByteArray plain = "<Inventar>Stoc la zi: 5 × cutie, ambalaj nou – ăîșțâ</Inventar>\n";
    const QByteArray desadv = "<DESADV><Livrat>DSV-1</Livrat></DESADV>";
    server->write(u"/outbox/a.xml"_s, plain);
    server->write(u"/outbox/INV_desadv_1.xml"_s, desadv);

    frmProc().preluare_mesaje_DSV();

    // The row numbers below rely on capitals sorting before small letters, as in byte order: "I"
    // (0x49) comes before "a" (0x61). A language-aware collation would swap the two rows.
    const db::RowSet rows = sql(u"select nume_fisier, continut_fisier, de_la_cine, data_preluare_in_kuv is not null "
                                "from mesaje_externe order by nume_fisier"_s);
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.text(0, 0), u"INV_desadv_1.xml"_s);
    EXPECT_EQ(rows.text(0, 1), QString::fromUtf8(desadv));
    EXPECT_EQ(rows.text(0, 2), u"DSV"_s);
    // A filled data_preluare_in_kuv marks a message as applied. The confirmation has it after the
    // same call that fetched it, while the plain inventory message further down stays without it.
    EXPECT_TRUE(rows.value(0, 3).toBool());
    EXPECT_EQ(rows.text(1, 0), u"a.xml"_s);
    EXPECT_EQ(rows.text(1, 1), QString::fromUtf8(plain));
    EXPECT_FALSE(rows.value(1, 3).toBool());
    EXPECT_TRUE(server->entries(u"/outbox"_s).isEmpty());
    // Fetched files are moved rather than deleted: the outbox is empty and the archive holds both.
    EXPECT_EQ(server->entries(u"/outbox_archive"_s), (QStringList{u"INV_desadv_1.xml"_s, u"a.xml"_s}));
    EXPECT_EQ(server->read(u"/outbox_archive/a.xml"_s), plain);
    EXPECT_EQ(h.sink->texts(), QStringList{u"Mesaje Preluate!"_s});
}

TEST_F(DsvSftp, ARefusedConfirmationStaysPendingAndTheNextIsApplied)
{
    // The rows are inserted directly and the outbox is empty, so the call has only messages that
    // were already waiting to work on. The first is the one that gets refused.
    exec(u"insert into mesaje_externe (de_la_cine, nume_fisier, continut_fisier) values "
         "('DSV', 'X_DESADV_1.xml', '<DESADV>EROARE de livrare</DESADV>')"_s);
    exec(u"insert into mesaje_externe (de_la_cine, nume_fisier, continut_fisier) values "
         "('DSV', 'X_DESADV_2.xml', '<DESADV>livrat</DESADV>')"_s);

    // Called without errorOf(), so an error raised because of the refused message would fail the
    // test.
    frmProc().preluare_mesaje_DSV();

    EXPECT_EQ(h.sink->texts(), QStringList{u"Mesaje Preluate!"_s});
    const db::RowSet rows = sql(u"select nume_fisier, data_preluare_in_kuv is not null from mesaje_externe "
                                "order by nume_fisier"_s);
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_FALSE(rows.value(0, 1).toBool()) << "the refused one stays pending";
    EXPECT_TRUE(rows.value(1, 1).toBool());
}

TEST_F(DsvSftp, FailedConnectionsRecordNothing)
{
    // the first contact records the server's key
    frmProc().preluare_mesaje_DSV();
    QFile known(frmProc().dsvKnownHostsFile);
    ASSERT_TRUE(known.open(QIODevice::ReadOnly));
    // For a port other than 22 the known-hosts format puts the host in brackets, followed by the
    // port.
    EXPECT_TRUE(known.readAll().contains("[127.0.0.1]:" + QByteArray::number(server->port())));
    // Written only after the first successful fetch, which would have archived it. From here on it
    // shows that no failed attempt touched the outbox.
    server->write(u"/outbox/INV_DESADV_9.xml"_s, "<DESADV/>");

    QTcpServer silent; // connections wait in its queue, never greeted
    struct Case {
        const char *name;
        std::function<void()> prepare;
        bool transferError; // "Err SFTP:" rather than the transport's own text
    };
    // The cases build on each other and nothing is undone between them. The wrong password stays
    // in force while the host key changes, so an accepted key would lead to a second failed login
    // in the log.
    const std::vector<Case> cases{
        {"wrong password",
         [this] { exec(u"update firma_servicii_web set user_pass = 'gresita' where firma = 'DSV'"_s); },
         false},
        {"changed host key", [this] { server->replaceHostKey(); }, true},
        {"server down", [this] { server->stop(); }, false},
        {"server that never answers",
         [&] {
             // The system completes the TCP connection from the listen queue, so connecting works
             // and only the greeting never comes. A failed ASSERT here leaves just the lambda, not
             // the test.
             ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
             frmProc().dsvSftpPort = silent.serverPort();
             frmProc().dsvSftpTimeoutSeconds = 1;
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Messages collected in the previous case are dropped, so the check below speaks for this
        // case alone.
        h.sink->shown.clear();
        c.prepare();
        QElapsedTimer waited;
        waited.start();
        const QString error = errorOf([] { frmProc().preluare_mesaje_DSV(); });
        // A ceiling against hanging, well above the configured timeouts of 10 seconds and, in the
        // last case, 1 second.
        EXPECT_LT(waited.elapsed(), 20'000);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(error.startsWith(u"Err SFTP:"_s), c.transferError) << error.toStdString();
        EXPECT_TRUE(h.sink->texts().isEmpty());
        EXPECT_EQ(count(u"select count(*) from mesaje_externe"_s), 0);
        EXPECT_EQ(server->entries(u"/outbox"_s), QStringList{u"INV_DESADV_9.xml"_s});
    }
    // the changed key was refused before the password was sent
    EXPECT_EQ(server->log().count(u"Failed password"_s), 1) << server->log().toStdString();
}

} // namespace
