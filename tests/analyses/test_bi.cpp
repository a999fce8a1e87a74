/*
 * Drives the report printing form and its administration form against a test database, a fake
 * report server and a replaced shell, and checks what leaves the form. A test picks a report,
 * fills the filters that report takes and clicks print; the form then sends one call carrying a
 * title and a WHERE clause, and hands a PDF to the shell. Refusals end up in h.sink instead. The
 * fixture changes process-wide state (shell, Temp, login data) before it fetches the form and puts
 * it back afterwards, so a test must not skip the base SetUp and TearDown.
 */
#include "../services/soap_fakes.h"
#include "analyses/bi/frm_business_intelligence.h"
#include "form_helpers.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/shell.h"
#include "services/report/frm_procedures.h"
#include "shell/login_state.h"
#include "shell/menu_dispatch.h"
#include "test_support.h"
#include "ui/date_edit.h"
#include "ui/editable_dataset.h"
#include "ui/form_registry.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

using analyses::bi::TfrmAdministrareBusinessIntelligence;
using analyses::bi::TfrmBusinessIntelligence;
using testing_support::FakeReportServer;
using testing_support::scalar;
using testing_support::sql;
using namespace Qt::StringLiterals;

namespace {

// Records the hand-overs and answers them with a chosen code.
class StandInShell : public platform::Shell {
public:
    QStringList calls; // "verb|file name"
    // Read at each hand-over, so a test can change it between two prints.
    int code = platform::shellcode::Success;
    int execute(QWidget *, const QString &verb, const QString &file, const QString &) override
    {
        // The folder is dropped, so a check does not depend on where the file was written: a path
        // ending in /BI_Topuri_Anuale.pdf is recorded as Open|BI_Topuri_Anuale.pdf.
        calls << verb + u'|' + QFileInfo(file).fileName();
        return code;
    }
};

// A definition that takes only a start date, one that takes only an end date, one whose view is
// no plain name.
const char *const definitions = R"sql(
insert into raport_bi (raport_bi, view, da_nu_data_incep, da_nu_data_sf, da_nu_articol) values
    ('BI_Doar_Inceput', 'v', true, false, false),
    ('BI_Doar_Sfarsit', 'v', false, true, false),
    ('BI_View_Gresit', 'v; delete from doc', false, false, true);
insert into partener (partener) values ('O''Brien');
)sql";

} // namespace

// Fixture that has the form on screen before a test body starts. The database db and the message
// sink in h come from the base class; f is a borrowed pointer got from the form registry and is
// not deleted here.
class BusinessIntelligence : public testing_support::ConnectedTest {
protected:
    QTemporaryDir dir;
    FakeReportServer server;
    // Shared with the platform through setShell, while the test keeps this handle to read the
    // calls and to choose the answer.
    std::shared_ptr<StandInShell> standIn = std::make_shared<StandInShell>();
    // What setShell returned in SetUp; TearDown installs it again.
    std::shared_ptr<platform::Shell> previousShell;
    QByteArray previousTemp;
    TfrmBusinessIntelligence *f = nullptr;

    void SetUp() override
    {
        // The base class goes first, because the lines below work on its database.
        ConnectedTest::SetUp();
        sql(db.name(), QString::fromUtf8(definitions));
        previousTemp = qgetenv("Temp");
        qputenv("Temp", QFile::encodeName(dir.path()));
        previousShell = platform::setShell(standIn);
        shell::LoginState &g = shell::gl();
        // The apostrophe is deliberate input: access() expects password=p'w, so the password must
        // reach the server without being doubled or escaped.
        g.glUserPsw = u"p'w"_s;
        g.glSchema = db.name();
        g.glJas_protocol = u"http"_s;
        g.glJas_ip = server.hostPort();
        f = ui::FormRegistry::instance().get<TfrmBusinessIntelligence>(u"TfrmBusinessIntelligence"_s);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use f without
        // checking it.
        ASSERT_NE(f, nullptr);
        f->show();
    }
    void TearDown() override
    {
        ui::FormRegistry::instance().remove(u"TfrmProcedures"_s);
        platform::setShell(previousShell);
        qputenv("Temp", previousTemp);
        // Takes out the fixed clock that the administration test puts in.
        platform::setClock({});
        ConnectedTest::TearDown();
        shell::resetLoginState();
        // The reset above wipes the login data and SetUp does not fill in the user, so it is set
        // again here; access() expects user=KUV in the next test.
        shell::gl().glUser = u"KUV"_s;
    }
    void choose(const QString &report)
    {
        const int i = f->cbRaport()->findText(report);
        ASSERT_GE(i, 0) << report.toStdString();
        f->cbRaport()->setCurrentIndex(i);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is raised by hand to make the form react.
        emit f->cbRaport()->activated(i);
    }
    QString access(const QString &report) const
    {
        // The two-argument arg() fills both places in one pass, so a percent sign inside a name is
        // not taken for a further placeholder.
        return u"accessPoint{dataBase=%1;fileType=pdf;password=p'w;reportName=%2;user=KUV}"_s.arg(db.name(), report);
    }
    // The call the report server received: the title and the WHERE clause.
    QString sent(const QString &report, const QString &title, const QString &where) const
    {
        // The whole body is compared verbatim, so the leading and trailing blanks of title and
        // where count as well.
        return u"{s}printRaportDoiParam{"_s + access(report) + u";pTitluRaport="_s + title + u";pWhere="_s + where + u'}';
    }
    void print()
    {
        // Messages of an earlier print would otherwise mix with those of this one; after the call
        // the sink holds just what this click produced.
        h.sink->shown.clear();
        f->btnPrint()->click();
    }
    db::RowSet dataList() { return db::dmKUV().query(db::Conn::pgConn, u"select data_incep, data_sf from data_list"_s); }
};

TEST_F(BusinessIntelligence, TheMenuRowsOpenBothForms)
{
    EXPECT_EQ(shell::formClassForMenuId(u"Raportari BI"_s), u"TfrmBusinessIntelligence"_s);
    EXPECT_EQ(shell::formClassForMenuId(u"Administrare rapoarte BI"_s), u"TfrmAdministrareBusinessIntelligence"_s);
    const QStringList unbuilt = shell::unbuiltMenuIds();
    EXPECT_FALSE(unbuilt.contains(u"Raportari BI"_s));
    EXPECT_FALSE(unbuilt.contains(u"Administrare rapoarte BI"_s));
}

// The WHERE clause has six places in a fixed order: start date, end date, article group, article,
// partner group, partner. A filter that is not used puts True in its place, so the clause stays
// valid SQL for each combination.
TEST_F(BusinessIntelligence, ADefinitionWithoutFiltersPrintsSixTrueConditionsAndNoTitle)
{
    // the inactive definition is not offered
    EXPECT_EQ(f->cbRaport()->findText(u"BI_Vechi_Comisioane"_s), -1);
    // No report has been chosen yet, so none of the six filters may be open for input.
    for (QWidget *w : std::initializer_list<QWidget *>{f->DataInceput(), f->DataSfarsit(), f->GrupaArticol(), f->Articol(),
                                                        f->GrupaPartener(), f->Partener()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    choose(u"BI_Topuri_Anuale"_s);
    print();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u'|').toStdString();
    ASSERT_EQ(server.calls().size(), 1);
    EXPECT_EQ(server.calls()[0].body,
              sent(u"BI_Topuri_Anuale"_s, {}, u" True and True and True and True and True and True "_s));
    EXPECT_EQ(standIn->calls, QStringList{u"Open|BI_Topuri_Anuale.pdf"_s});
    // A null override cursor shows that a wait cursor set during the print was restored.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The same input is written in two ways. The title has four-digit years and the partner as typed
// (01.03.2024, O'Brien), while the WHERE clause has two-digit years and the apostrophe doubled for
// SQL ('01.03.24', 'O''Brien').
TEST_F(BusinessIntelligence, DatesAndAQuotedPartnerMakeTheTitleAndWhereAndWriteDataList)
{
    choose(u"BI_Vanzari_Client"_s);
    EXPECT_TRUE(f->DataInceput()->isEnabled());
    EXPECT_TRUE(f->Partener()->isEnabled());
    EXPECT_FALSE(f->Articol()->isEnabled());
    EXPECT_GE(f->Partener()->findText(u"O'Brien"_s), 0);
    f->DataInceput()->setDate({2024, 3, 1});
    f->DataSfarsit()->setDate({2024, 3, 31});
    f->Partener()->setEditText(u"O'Brien"_s);
    print();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u'|').toStdString();
    ASSERT_EQ(server.calls().size(), 1);
    EXPECT_EQ(server.calls()[0].body,
              sent(u"BI_Vanzari_Client"_s, u" IN PERIOADA 01.03.2024 - 31.03.2024, PARTENER = O'Brien"_s,
                   u" data_incep_list = '01.03.24' and data_sf_list = '31.03.24' and True and True and True"
                   u" and partener ilike 'O''Brien' "_s));
    // With both dates given, printing also stores the period in the data_list table.
    const db::RowSet dl = dataList();
    EXPECT_EQ(dl.date(0, 0), QDate(2024, 3, 1));
    EXPECT_EQ(dl.date(0, 1), QDate(2024, 3, 31));
}

TEST_F(BusinessIntelligence, ArticleFiltersAreQualifiedByTheViewAndAnotherReportClearsWhatItDoesNotTake)
{
    choose(u"BI_Vanzari_Perioada"_s);
    EXPECT_GT(f->Articol()->count(), 0);
    EXPECT_GT(f->GrupaArticol()->count(), 0);
    f->DataInceput()->setDate({2024, 1, 1});
    f->DataSfarsit()->setDate({2024, 1, 31});
    // The percent sign passes through unchanged and works as the wildcard of ilike, so a filter
    // can be a pattern as well as an exact name. The two article conditions carry the prefix v.,
    // the partner group does not.
    f->GrupaArticol()->setEditText(u"Băut%"_s);
    f->Articol()->setEditText(u"Caiet_A%"_s);
    f->GrupaPartener()->setEditText(u"Clienți"_s);
    print();
    ASSERT_EQ(server.calls().size(), 1);
    EXPECT_EQ(server.calls()[0].body,
              sent(u"BI_Vanzari_Perioada"_s,
                   u" IN PERIOADA 01.01.2024 - 31.01.2024, GRUPA ARTICOL = Băut%, ARTICOL = Caiet_A%, GRUPA PARTENER = Clienți"_s,
                   u" data_incep_list = '01.01.24' and data_sf_list = '31.01.24' and v.grupa_articol ilike 'Băut%'"
                   u" and v.articol ilike 'Caiet_A%' and gr_partener ilike 'Clienți' and True "_s));

    // a report with only an end date and an article group
    choose(u"BI_Stoc_Grupe"_s);
    EXPECT_FALSE(f->DataInceput()->isEnabled());
    EXPECT_TRUE(f->DataInceput()->text().isEmpty());
    EXPECT_TRUE(f->DataSfarsit()->isEnabled());
    // The end date and the article group are taken by both reports, so their values survive the
    // switch, while the start date was emptied.
    EXPECT_EQ(f->DataSfarsit()->date(), QDate(2024, 1, 31));
    EXPECT_EQ(f->GrupaArticol()->currentText(), u"Băut%"_s);
    for (QComboBox *off : {f->Articol(), f->GrupaPartener(), f->Partener()}) {
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
        EXPECT_TRUE(off->currentText().isEmpty()) << off->objectName().toStdString();
        // A filter the report does not take loses its list of choices too, not just its text.
        EXPECT_EQ(off->count(), 0) << off->objectName().toStdString();
    }
    // the chosen report and the typed filters stay across shows
    f->close();
    f->show();
    EXPECT_EQ(f->cbRaport()->currentText(), u"BI_Stoc_Grupe"_s);
    EXPECT_EQ(f->GrupaArticol()->currentText(), u"Băut%"_s);
}

TEST_F(BusinessIntelligence, OneDatePrintsWithTheOtherSideOfThePeriodBlank)
{
    // An invalid QDate stands for a date that is not given. Its side of the title stays blank and
    // its condition becomes True: with only 31 March 2024 as end the title reads " IN PERIOADA  -
    // 31.03.2024", with two blanks before the dash.
    const struct {
        QString report;
        QDate start, end;
        QString title, where;
    } cases[] = {
        {u"BI_Doar_Inceput"_s, {2024, 3, 1}, {}, u" IN PERIOADA 01.03.2024 - "_s,
         u" data_incep_list = '01.03.24' and True and True and True and True and True "_s},
        {u"BI_Doar_Sfarsit"_s, {}, {2024, 3, 31}, u" IN PERIOADA  - 31.03.2024"_s,
         u" True and data_sf_list = '31.03.24' and True and True and True and True "_s},
    };
    // A known period that differs from the dates of both cases, so that a write to data_list would
    // show at the end.
    db::dmKUV().exec(db::Conn::pgConn, u"update data_list set data_incep = '2020-05-01', data_sf = '2020-05-31'"_s);
    for (const auto &c : cases) {
        choose(c.report);
        if (c.start.isValid())
            f->DataInceput()->setDate(c.start);
        if (c.end.isValid())
            f->DataSfarsit()->setDate(c.end);
        print();
        EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u'|').toStdString();
        ASSERT_FALSE(server.calls().isEmpty());
        // The server keeps the calls of both cases, so the latest one is compared.
        EXPECT_EQ(server.calls().back().body, sent(c.report, c.title, c.where));
    }
    // one date is no period: data_list keeps its own
    const db::RowSet dl = dataList();
    EXPECT_EQ(dl.date(0, 0), QDate(2020, 5, 1));
    EXPECT_EQ(dl.date(0, 1), QDate(2020, 5, 31));
}

TEST_F(BusinessIntelligence, TheRefusalsSendNothing)
{
    // The rows cover a missing start, a missing end, a start one day after the end, and a view
    // text that is no plain name although the article filter needs it as a prefix.
    const struct {
        QString report;
        QDate start, end;
        QString articol;
        QString message;
    } cases[] = {
        {u"BI_Vanzari_Client"_s, {}, {2024, 3, 31}, {}, u"Completati data de inceput!"_s},
        {u"BI_Vanzari_Client"_s, {2024, 3, 1}, {}, {}, u"Completati data de sfarsit!"_s},
        {u"BI_Vanzari_Client"_s, {2024, 3, 2}, {2024, 3, 1}, {}, u"Data de inceput este mai mare decat data de sfarsit!"_s},
        {u"BI_View_Gresit"_s, {}, {}, u"Caiet"_s,
         QString::fromUtf8(analyses::bi::biViewInvalid).arg(u"v; delete from doc"_s)},
    };
    for (const auto &c : cases) {
        choose(c.report);
        // Three cases in a row choose the same report, which keeps its dates, so the previous
        // case's dates must be cleared by hand.
        f->DataInceput()->clear();
        f->DataSfarsit()->clear();
        if (c.start.isValid())
            f->DataInceput()->setDate(c.start);
        if (c.end.isValid())
            f->DataSfarsit()->setDate(c.end);
        f->Articol()->setEditText(c.articol);
        print();
        EXPECT_EQ(h.sink->texts(), QStringList{c.message});
        // The calls add up over the loop, so an empty list here also vouches for the cases before.
        EXPECT_TRUE(server.calls().isEmpty());
        EXPECT_TRUE(standIn->calls.isEmpty());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // the same view with no article filter typed is not used, and prints
    f->Articol()->setEditText(QString());
    print();
    // This is the first call to arrive, since the four refusals sent none.
    EXPECT_EQ(server.calls().size(), 1);
}

TEST_F(BusinessIntelligence, ARefusedOpeningIsShownAndNoChoiceSendsAnEmptyName)
{
    standIn->code = platform::shellcode::NoAssociation;
    choose(u"BI_Topuri_Anuale"_s);
    print();
    EXPECT_EQ(h.sink->texts(), QStringList{report::shellCodeText(platform::shellcode::NoAssociation)});
    // Guards the comparison above, which would also hold if the code had an empty text.
    EXPECT_FALSE(h.sink->texts().value(0).isEmpty());

    standIn->code = platform::shellcode::Success;
    // Index -1 takes the choice out of the combo box; the form then sends an empty report name and
    // six True conditions.
    f->cbRaport()->setCurrentIndex(-1);
    print();
    EXPECT_TRUE(h.sink->shown.empty());
    // The first print counts too: its PDF was fetched before the shell refused to open it.
    ASSERT_EQ(server.calls().size(), 2);
    EXPECT_EQ(server.calls()[1].body, sent({}, {}, u" True and True and True and True and True and True "_s));
}

TEST_F(BusinessIntelligence, TheAdministrationHidesInactiveDefinitionsAndFillsANewOne)
{
    // Fixes the day, so that the stored data_raport can be compared with 3 June 2024.
    platform::setClock([] { return QDateTime(QDate(2024, 6, 3), QTime(14, 20)); });
    auto *admin = ui::FormRegistry::instance().get<TfrmAdministrareBusinessIntelligence>(
        u"TfrmAdministrareBusinessIntelligence"_s);
    ASSERT_NE(admin, nullptr);
    admin->show();
    const QStringList names = testing_support::shown(admin, u"raport_bi"_s);
    EXPECT_TRUE(names.contains(u"BI_Topuri_Anuale"_s));
    EXPECT_FALSE(names.contains(u"BI_Vechi_Comisioane"_s));

    ui::EditableDataset &ds = admin->dataset();
    // Appending already fills in the company, the issuer and the discontinued flag, before
    // anything is committed.
    ds.append();
    EXPECT_EQ(ds.field(u"firma"_s).toString(), u"SC Exemplu Distribuție SRL"_s);
    EXPECT_EQ(ds.field(u"emitent"_s).toString(), u"KUV"_s);
    EXPECT_FALSE(ds.field(u"discontinued"_s).toBool());
    ds.setField(u"raport_bi"_s, u"BI_Nou"_s);
    ds.setField(u"view"_s, u"vanzari poz"_s);
    h.sink->shown.clear();
    // The blank in the view name makes the commit fail; run through guarded, the refusal is found
    // as a message in the sink and the test goes on.
    platform::guarded([&] { admin->Commit(); });
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(analyses::bi::biViewInvalid).arg(u"vanzari poz"_s)});
    EXPECT_EQ(scalar(db.name(), u"select count(*) from raport_bi where raport_bi = 'BI_Nou'"_s).toInt(), 0);
    // The refused row is still being edited, so correcting the one field and committing again is
    // enough.
    ds.setField(u"view"_s, u"view_vanzari_poz"_s);
    h.sink->shown.clear();
    platform::guarded([&] { admin->Commit(); });
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u'|').toStdString();
    const db::RowSet row = testing_support::sql(
        db.name(), u"select data_raport, firma, emitent, view, discontinued from raport_bi where raport_bi = 'BI_Nou'"_s);
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.date(0, 0), QDate(2024, 6, 3));
    EXPECT_EQ(row.text(0, 1), u"SC Exemplu Distribuție SRL"_s);
    EXPECT_EQ(row.text(0, 2), u"KUV"_s);
    EXPECT_EQ(row.text(0, 3), u"view_vanzari_poz"_s);
    EXPECT_FALSE(row.toBool(0, 4));

    // the print form offers the new definition at its next show
    f->close();
    f->show();
    EXPECT_GE(f->cbRaport()->findText(u"BI_Nou"_s), 0);
}

// Needs no database and so does without the fixture. In these samples a name starts with a letter
// or an underscore and goes on with letters, digits or underscores; an empty text, a dotted name
// and a quoted name are refused.
TEST(BusinessIntelligenceText, PlainIdentifiers)
{
    for (const char *ok : {"v", "view_adaos_sum_art", "_x1", "V2"})
        EXPECT_TRUE(analyses::bi::isPlainIdentifier(QString::fromLatin1(ok))) << ok;
    for (const char *bad : {"", "1v", "v.x", "v x", "v;", "\"v\"", "v--"})
        EXPECT_FALSE(analyses::bi::isPlainIdentifier(QString::fromLatin1(bad))) << bad;
}
