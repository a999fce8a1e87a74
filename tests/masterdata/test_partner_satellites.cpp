/*
 * Drives the windows that the partner card opens, through the card's own buttons, and checks what
 * reaches the database, the message sink and the audit log. A test loads a partner into the card,
 * presses a button by its caption and works in the window that answers, either on a dataset of the
 * partner's rows or on the card's own row. The login state, the clock and the shell are shared by
 * the whole process, so the fixture sets them before a test and puts them back after it. Modal
 * windows need their work arranged before the click, since the click returns only once they close;
 * the fixture's helper takes care of that for the list windows.
 */
#include "masterdata/partner/frm_partener_forma.h"
#include "masterdata/partner/satellites/partner_satellites.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "shell/login_state.h"
#include "form_helpers.h"
#include "test_support.h"
#include "ui/data_grid.h"
#include "ui/editable_dataset.h"
#include "ui/form_registry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using masterdata::TfrmPartenerForma;
using testing_support::scalar;
using testing_support::sql;
using testing_support::whenModal;
using ui::EditableDataset;
using ui::NomenclatureForm;
using namespace Qt::StringLiterals;

namespace {

// The name carries Romanian letters, so saving, searching and renaming are tried with text outside
// ASCII as well.
const QString partner = u"Țesătoria Bună SRL"_s;

// A list window on the card's partner, the card's button that opens it, its table, and what a new row needs.
struct ListWindow {
    // Must equal the button's caption on the card letter for letter, because both the button and
    // its side window entry are found by it.
    const char *caption;
    // The key under which the form registry gives back the window's instance.
    const char *cls;
    // Goes into the SQL text as it stands, so it has to be a plain table name.
    const char *table;
    // The fields set on an appended row before its post. The partner is left out on purpose: the
    // window has to fill it in from the card.
    QList<std::pair<const char *, QVariant>> values;
};

const QList<ListWindow> &listWindows()
{
    // Built at the first call and kept, so the texts and dates are not created during static
    // initialization. The turnover window has to stay last, as the first test looks at it once its
    // loop has ended.
    static const QList<ListWindow> windows{
        {"Puncte de Lucru", "TfrmPartener_Punct_Lucru_Partener", "partener_punct_lucru", {{"partener_punct_lucru", u"Depozit Cluj"_s}}},
        {"Bonitate", "TfrmClienti_Nesolvabili", "clienti_nesolvabili", {{"obs", u"Întârzieri repetate"_s}}},
        {"Delegati", "TfrmPartener_delegat_Partener", "partener_delegat", {{"nume", u"Ion Țurcanu"_s}, {"ci_serie", u"CJ"_s}}},
        {"Banca mea la Partener", "TfrmPartener_Eu_Banca", "partener_eu_banca",
         {{"banca", u"Banca Demo București"_s}, {"cont_banca", u"RO49AAAA1B31007593840000"_s}}},
        {"Conturi Bancare", "TfrmPartener_Banca", "partener_banca", {{"banca", u"BRD"_s}, {"cont_banca", u"RO09BCYP0000001234567890"_s}}},
        {"Persoane de Contact", "TfrmPartenerContact", "partener_contact", {{"persoana_contact", u"Ana Mureșan"_s}}},
        {"Conturi Contabile", "TfrmPartenerConta", "part_mon_conta", {{"moneda", u"EUR"_s}}},
        {"Cifra de Afaceri", "TfrmPartenerCifraAfaceri", "partener_cifra_afaceri",
         {{"data_schimbare_plafon", QDate(2025, 1, 1)}, {"da_nu_tva_la_incasare", false}, {"cifra_afaceri", 1200000}}},
    };
    return windows;
}

QLineEdit *lineEdit(masterdata::CardRowWindow *w, const QString &field)
{
    // Gives null when the field's editor is not a QLineEdit, so a caller has to be sure of the
    // field or test the result.
    return qobject_cast<QLineEdit *>(w->binding().editor(field));
}

void typeText(QLineEdit *le, const QString &text)
{
    // The text goes in as key presses and not through setText, so the editor's input handling runs
    // as it does for an operator. Selecting the old content first makes the first key replace it
    // instead of adding to it.
    le->setFocus();
    le->selectAll();
    QTest::keyClicks(le, text);
}

// Takes the place of the desktop shell, so that a test starts no real program. It keeps the verb
// and the target as one text, such as "open Mailto:someone", and reports success so that the
// caller goes on as after a normal launch.
struct RecordingShell : platform::Shell {
    QStringList opened;
    int execute(QWidget *, const QString &verb, const QString &file, const QString &) override
    {
        opened << verb + u" "_s + file;
        return platform::shellcode::Success;
    }
};

} // namespace

class PartnerSatellites : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        // The card's windows accept changes only with this right. The test of the card row windows
        // switches it off for half of its passes, and TearDown clears it in either case.
        shell::gl().glda_nu_adaugare_partener = true;
        // The audit rows are expected to carry this work point in eu_punct_lucru.
        shell::gl().glPunctLucru = u"Sediu București"_s;
        // A fixed day lets the tests compare stamped dates exactly: a row stamped during a test
        // has to read 2031-03-04, whatever day the tests run.
        platform::setClock([] { return QDateTime(QDate(2031, 3, 4), QTime(10, 0)); });
        addPartner(partner);
    }
    void TearDown() override
    {
        // An empty function and a null shell take out what this test put in, so neither the fixed
        // day nor a recorder is left for the next one.
        platform::setClock({});
        platform::setShell(nullptr);
        shell::gl().glda_nu_adaugare_partener = false;
        shell::gl().glPunctLucru = QString();
        ConnectedTest::TearDown();
    }
    void addPartner(const QString &name)
    {
        // Only the name is given, so the other columns keep their defaults. The card row test
        // relies on this when it expects null in the fields it types into.
        sql(db.name(), u"insert into partener (partener) values (:p)"_s, {{u"p"_s, name}});
    }
    TfrmPartenerForma *card() { return ui::FormRegistry::instance().get<TfrmPartenerForma>(u"TfrmPartenerForma"_s); }
    TfrmPartenerForma *cardOn(const QString &name)
    {
        // The partner is loaded before the card is shown. Loops call this again with another name
        // to move the card on.
        TfrmPartenerForma *c = card();
        c->openPartner(name);
        c->show();
        return c;
    }
    int stored(const char *table, const QString &name)
    {
        // A table name cannot be a bound parameter, so it is put into the text, while the
        // partner's name is bound.
        return scalar(db.name(), u"select count(*) from %1 where partener = :p"_s.arg(QLatin1String(table)), {{u"p"_s, name}}).toInt();
    }
    // Opens a window with the card's button and works in it while it is shown; a modal one is closed afterwards.
    void side(TfrmPartenerForma *c, const QString &caption, const std::function<void(NomenclatureForm *)> &work)
    {
        // The window's entry tells how the click will behave. A modal window runs inside click(),
        // which returns when it closes; the other kind is simply there after click() returns.
        const ui::SideWindow *sw = nullptr;
        for (const ui::SideWindow &w : c->cardSpec().sideWindows)
            if (w.caption == caption)
                sw = &w;
        // A fatal assertion leaves this helper only. The calling test carries on with its next
        // statement, so later checks may fail as a consequence.
        ASSERT_TRUE(sw) << caption.toStdString();
        QPushButton *b = c->button(caption);
        ASSERT_TRUE(b && b->isEnabled()) << caption.toStdString();
        if (!sw->modal) {
            b->click();
            // The work gets null if the registry has no such window or it is of another type.
            work(qobject_cast<NomenclatureForm *>(ui::FormRegistry::instance().instanceOf(sw->className)));
            return;
        }
        // Without this flag a modal window that never opened would let the test pass, because none
        // of the checks inside the work would have run.
        bool worked = false;
        whenModal([&](QDialog *d) {
            work(qobject_cast<NomenclatureForm *>(d));
            worked = true;
            // The work may already have closed the window. If it has not, it must be closed here,
            // or click() would never return.
            if (d->isVisible())
                d->close();
        });
        b->click();
        EXPECT_TRUE(worked) << caption.toStdString();
    }
    static QStringList partners(NomenclatureForm *f)
    {
        // Reads the dataset and not the grid, one entry for each row, so comparing the list checks
        // the number of rows together with their partner.
        QStringList out;
        const EditableDataset &ds = f->dataset();
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.text(r, ds.indexOf(u"partener"_s));
        return out;
    }
    db::RowSet auditRows()
    {
        // The leading % lets both action texts through, the one for a post and the one for a
        // deletion, as both end in the table's name. Ordering by time puts the post before the
        // deletion that follows it.
        return sql(db.name(), u"select actiune, emitent, eu_punct_lucru, obs from actiuni_baza_date "
                              "where actiune like '%partener_cifra_afaceri' order by data_actiune"_s);
    }
};

TEST_F(PartnerSatellites, EveryListShowsTheCardsPartnerTakesItInNewRowsAndFollowsARename)
{
    // The test does not add this partner or its rows. What the lists should show for it is
    // therefore counted from the tables at run time.
    const QString other = u"Agro Market SRL"_s;
    for (const ListWindow &w : listWindows()) {
        TfrmPartenerForma *c = cardOn(partner);
        side(c, QLatin1String(w.caption), [&](NomenclatureForm *f) {
            ASSERT_TRUE(f) << w.cls;
            EXPECT_TRUE(f->isVisible()) << w.cls;
            EXPECT_EQ(partners(f), QStringList{}) << w.cls;
            EditableDataset &ds = f->dataset();
            // No partner is set on the new row. Finding it there after the post shows that the
            // window supplied it.
            ds.append();
            for (const auto &[field, value] : w.values)
                ds.setField(QLatin1String(field), value);
            f->Commit();
            // A row still in edit would mean that the post was refused, so this separates a failed
            // post from a wrong list.
            EXPECT_FALSE(ds.isEditing()) << w.cls;
            EXPECT_EQ(partners(f), QStringList{partner}) << w.cls;
        });
        EXPECT_EQ(stored(w.table, partner), 1) << w.cls;
        // A window that is not modal is still open here. Closing it makes the next click show it
        // afresh on the card's new partner.
        if (QWidget *open = ui::FormRegistry::instance().instanceOf(QLatin1String(w.cls)))
            open->close();
        // another partner's rows, not this one's
        c = cardOn(other);
        side(c, QLatin1String(w.caption), [&](NomenclatureForm *f) {
            // This constructor repeats the name as many times as the table has rows for it: two
            // stored rows give a list of two equal names, none gives an empty list.
            EXPECT_EQ(partners(f), QStringList(stored(w.table, other), other)) << w.cls;
        });
        if (QWidget *open = ui::FormRegistry::instance().instanceOf(QLatin1String(w.cls)))
            open->close();
    }
    // The loop ended on the turnover window with the other partner in the card, so its partner box
    // must show that one, and must be closed to typing.
    auto *cifra = ui::FormRegistry::instance().get<masterdata::TfrmPartenerCifraAfaceri>(u"TfrmPartenerCifraAfaceri"_s);
    EXPECT_EQ(cifra->edtPartener()->text(), other);
    EXPECT_FALSE(cifra->edtPartener()->isEnabled());
    EXPECT_EQ(h.sink->texts(), QStringList{});

    // The longer name still begins with the old one, but the counts below compare whole names, so
    // rows left under the old name are told apart.
    const QString renamed = partner + u" (fostă Țesătoria Veche)"_s;
    TfrmPartenerForma *c = cardOn(partner);
    c->dsPartener().setField(u"partener"_s, renamed);
    c->Commit();
    // Stops here if the rename was refused, since every check below depends on it.
    ASSERT_FALSE(c->dsPartener().isEditing());
    for (const ListWindow &w : listWindows()) {
        // The satellite tables hold the partner's name itself, so a rename has to reach each of
        // them: one row under the new name, none under the old.
        EXPECT_EQ(stored(w.table, renamed), 1) << w.cls;
        EXPECT_EQ(stored(w.table, partner), 0) << w.cls;
        side(c, QLatin1String(w.caption), [&](NomenclatureForm *f) { EXPECT_EQ(partners(f), QStringList{renamed}) << w.cls; });
        if (QWidget *open = ui::FormRegistry::instance().instanceOf(QLatin1String(w.cls)))
            open->close();
    }
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

TEST_F(PartnerSatellites, AContactIsNumberedOnePastTheHighestLoadedHiddenOnesIncluded)
{
    // Number 3 belongs to a discontinued contact, which the grid hides. Numbering from the visible
    // rows alone would give 3 again, so the expected next number is 4.
    sql(db.name(), u"insert into partener_contact (partener, scv, persoana_contact, discontinued) values "
                   "(:p, 1, 'Ana', false), (:p, 2, 'Barbu', false), (:p, 3, 'Costin', true)"_s, {{u"p"_s, partner}});
    TfrmPartenerForma *c = cardOn(partner);
    side(c, u"Persoane de Contact"_s, [&](NomenclatureForm *f) {
        EditableDataset &ds = f->dataset();
        EXPECT_EQ(testing_support::shown(f, u"persoana_contact"_s), (QStringList{u"Ana"_s, u"Barbu"_s}));
        ds.append();
        EXPECT_EQ(ds.field(u"scv"_s).toInt(), 4);
        EXPECT_EQ(ds.field(u"data_ins"_s).toDate(), QDate(2031, 3, 4));
        // Drops the appended row, so that the deletion below starts from stored rows only.
        ds.cancel();
        testing_support::select(f, u"scv"_s, u"2"_s);
        // The answer waits in the sink for the question that Delete asks, so it must be set before
        // the call.
        h.sink->answers = {true};
        f->Delete();
        // With number 2 gone, 1 and 3 are left. Counting rows would give 3, which is taken; one
        // past the highest gives 4, and the gap at 2 stays open.
        ds.append();
        EXPECT_EQ(ds.field(u"scv"_s).toInt(), 4);
        ds.setField(u"persoana_contact"_s, u"Dan"_s);
        f->Commit();
        EXPECT_FALSE(ds.isEditing());
    });
    EXPECT_EQ(scalar(db.name(), u"select string_agg(scv::text, ',' order by scv) from partener_contact where partener = :p"_s,
                     {{u"p"_s, partner}}).toString(),
              u"1,3,4"_s);
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

TEST_F(PartnerSatellites, TheContactsHideInactivePeopleAtEveryShowAndTheEmailPictureWrites)
{
    sql(db.name(), u"insert into partener_contact (partener, scv, persoana_contact, email_adr, discontinued) values "
                   "(:p, 1, 'Ana', 'ana@tesatoria.ro', false), (:p, 2, 'Barbu', null, true)"_s, {{u"p"_s, partner}});
    // The test keeps its own pointer to the recorder so that it can read the launches after the
    // windows have closed.
    auto shell = std::make_shared<RecordingShell>();
    platform::setShell(shell);
    TfrmPartenerForma *c = cardOn(partner);
    // Two passes are needed because the filter lifted in the first must be back in the second. The
    // pass number is printed with a failure.
    for (int show = 0; show < 2; ++show)
        side(c, u"Persoane de Contact"_s, [&](NomenclatureForm *f) {
            EXPECT_EQ(testing_support::shown(f, u"persoana_contact"_s), QStringList{u"Ana"_s}) << show;
            // the operator lifts the filter; the next show hides the inactive person again
            f->grid()->setFilterActive(false);
            EXPECT_EQ(testing_support::shown(f, u"persoana_contact"_s), (QStringList{u"Ana"_s, u"Barbu"_s}));
            // The picture writes to the contact on the current row, so Ana is made current first.
            // Barbu has no address.
            testing_support::select(f, u"persoana_contact"_s, u"Ana"_s);
            f->findChild<QToolButton *>(u"imgEmail"_s)->click();
        });
    // One entry for each pass, so a click that launched twice or not at all would show here.
    EXPECT_EQ(shell->opened, (QStringList{u"open Mailto:ana@tesatoria.ro"_s, u"open Mailto:ana@tesatoria.ro"_s}));
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

TEST_F(PartnerSatellites, AWorkPointPostReadsTheListAgainAndTheStructuredAddressCopiesFourColumns)
{
    TfrmPartenerForma *c = cardOn(partner);
    side(c, u"Puncte de Lucru"_s, [&](NomenclatureForm *f) {
        EditableDataset &ds = f->dataset();
        // Inserted behind the window's back, after its list was loaded. It can appear in the list
        // only if the post reads the table again.
        sql(db.name(), u"insert into partener_punct_lucru (partener, partener_punct_lucru) values (:p, 'Adăugat de alt operator')"_s,
            {{u"p"_s, partner}});
        ds.append();
        ds.setField(u"partener_punct_lucru"_s, u"Depozit Cluj"_s);
        // Filled while the picker is open and compared after it has closed, so the expected values
        // come from the chosen row and not from fixed names.
        QVariantList chosen;
        whenModal([&](QDialog *d) {
            auto *picker = qobject_cast<NomenclatureForm *>(d);
            ASSERT_TRUE(picker && picker->dataset().rowCount() > 0);
            const EditableDataset &p = picker->dataset();
            // Ends on the last locality that has a county code, or on row 0 if there is none. In
            // that case the check below for a non-empty code fails, instead of four empty values
            // agreeing with each other.
            int row = 0;
            for (int r = 0; r < p.rowCount(); ++r)
                if (!p.isNull(r, p.indexOf(u"cod_judet"_s)))
                    row = r;
            picker->grid()->setCurrentSourceRow(row);
            // The order here must match that of the target names below, since the two are compared
            // by position: cod_judet, the third, goes to adr_pl_cod_iso_judet.
            for (const char *field : {"localitate", "cod_iso_tara", "cod_judet", "judet"})
                chosen << p.field(QLatin1String(field));
            picker->okButton()->click();
        });
        f->pickInto(u"adr_pl_localitate"_s);
        // An assertion that fails inside the callback leaves only the callback, so the list may be
        // short. This keeps the loop below from reading past its end.
        ASSERT_EQ(chosen.size(), 4);
        const char *targets[] = {"adr_pl_localitate", "adr_pl_cod_iso_tara", "adr_pl_cod_iso_judet", "adr_pl_judet"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ds.field(QLatin1String(targets[i])), chosen[i]) << targets[i];
        EXPECT_FALSE(chosen[2].toString().isEmpty());
        f->Commit();
        // Two rows now, the one posted here and the one inserted meanwhile.
        EXPECT_EQ(partners(f), (QStringList{partner, partner}));
        EXPECT_EQ(testing_support::shown(f, u"partener_punct_lucru"_s),
                  (QStringList{u"Adăugat de alt operator"_s, u"Depozit Cluj"_s}));
    });
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

TEST_F(PartnerSatellites, TheAccountButtonsOfferTheRowsCurrencyAndCopyTheAccountPair)
{
    struct Case {
        // The column whose button is pressed. It may be either half of the pair, as conts_furn in
        // the second case shows, and both halves must still be filled.
        const char *field;
        const char *pattern; // every synthetic account offered starts so
        const char *conts;
        const char *conta;
        // The two columns that receive the choice, first the conts value and then the conta value.
        const char *target[2];
    };
    // The pattern may be wider than the account chosen: the second and third cases both offer
    // accounts starting with 40, and pick 401 and 408 from them.
    const Case cases[] = {
        {"conta_client", "411", "411", "411.02", {"conts_client", "conta_client"}},
        {"conts_furn", "40", "401", "401.02", {"conts_furn", "conta_furn"}},
        {"conta_avzf", "40", "408", "408.01", {"conts_avzf", "conta_avzf"}},
    };
    TfrmPartenerForma *c = cardOn(partner);
    side(c, u"Conturi Contabile"_s, [&](NomenclatureForm *f) {
        EditableDataset &ds = f->dataset();
        ds.append();
        // The currency has to be set before the buttons are used, since the picker offers only
        // accounts in the row's currency or in Lei.
        ds.setField(u"moneda"_s, u"EUR"_s);
        for (const Case &k : cases) {
            whenModal([&](QDialog *d) {
                auto *picker = qobject_cast<NomenclatureForm *>(d);
                ASSERT_TRUE(picker);
                const EditableDataset &p = picker->dataset();
                ASSERT_GT(p.rowCount(), 0) << k.field;
                for (int r = 0; r < p.rowCount(); ++r) {
                    EXPECT_TRUE(p.text(r, p.indexOf(u"conts"_s)).startsWith(QLatin1String(k.pattern))) << k.field;
                    EXPECT_TRUE(QStringList({u"EUR"_s, u"Lei"_s}).contains(p.text(r, p.indexOf(u"moneda"_s)))) << k.field;
                }
                testing_support::select(picker, u"conta"_s, QLatin1String(k.conta));
                picker->okButton()->click();
            });
            f->pickInto(QLatin1String(k.field));
            EXPECT_EQ(ds.field(QLatin1String(k.target[0])).toString(), QLatin1String(k.conts)) << k.field;
            EXPECT_EQ(ds.field(QLatin1String(k.target[1])).toString(), QLatin1String(k.conta)) << k.field;
        }
        // One post stores the three pairs together, because the row stayed in edit through the
        // picks.
        f->Commit();
    });
    // In SQL, joining with null gives null, so a single column left empty would spoil the whole
    // text and fail the comparison.
    EXPECT_EQ(sql(db.name(), u"select conts_client || ' ' || conta_client || ' ' || conts_furn || ' ' || conta_furn || ' ' || "
                             "conts_avzf || ' ' || conta_avzf as t from part_mon_conta where partener = :p"_s,
                  {{u"p"_s, partner}}).text(0, u"t"_s),
              u"411 411.02 401 401.02 408 408.01"_s);
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

TEST_F(PartnerSatellites, AnInsolvencyRemarkIsStampedWithTheOperatorAndTheDayAtEveryPost)
{
    // Another operator and an old day are stored first, so that a post which leaves the stamp
    // alone can be told from one which renews it.
    sql(db.name(), u"insert into clienti_nesolvabili (partener, obs, emitent, data_ins) values (:p, 'Vechi', 'ALTUL', '2020-01-01')"_s,
        {{u"p"_s, partner}});
    TfrmPartenerForma *c = cardOn(partner);
    side(c, u"Bonitate"_s, [&](NomenclatureForm *f) {
        testing_support::select(f, u"obs"_s, u"Vechi"_s);
        f->dataset().setField(u"obs"_s, u"Vechi, reverificat"_s);
        f->Commit();
        // The second post is of a new row, so both ways of writing a remark are covered: changing
        // an old one and adding one.
        f->dataset().append();
        f->dataset().setField(u"obs"_s, u"Nou"_s);
        f->Commit();
    });
    EXPECT_EQ(sql(db.name(), u"select string_agg(obs || ' ' || emitent || ' ' || data_ins::text, ';' order by obs) as t "
                             "from clienti_nesolvabili where partener = :p"_s,
                  {{u"p"_s, partner}}).text(0, u"t"_s),
              u"Nou KUV 2031-03-04;Vechi, reverificat KUV 2031-03-04"_s);
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

TEST_F(PartnerSatellites, ATurnoverPostAndAConfirmedDeleteWriteTheAuditRowsWithTheRowsValues)
{
    const QString longName = u"Societatea Comercială de Producție și Distribuție a Țesăturilor din Nord-Vestul României S.R.L."_s;
    // Makes sure that the name alone is longer than the 50 characters the log's text keeps, or the
    // second case would not test the cut.
    ASSERT_EQ(longName.size(), 95);
    addPartner(longName);
    struct Case {
        QString partener;
        QString obs;
    };
    // The first text has 45 characters, 18 for the name and 27 for the day, the flag and the
    // amount with their spaces, so it is logged whole. In the second the name fills the 50
    // characters and the rest is lost.
    const Case cases[] = {
        {partner, partner + u" 15.03.2024 True 3000000000"_s},
        {longName, longName.left(50)},
    };
    for (const Case &k : cases) {
        // Empties the log, so that each case counts only its own two rows.
        sql(db.name(), u"delete from actiuni_baza_date"_s);
        TfrmPartenerForma *c = cardOn(k.partener);
        side(c, u"Cifra de Afaceri"_s, [&](NomenclatureForm *f) {
            EditableDataset &ds = f->dataset();
            ds.append();
            ds.setField(u"data_schimbare_plafon"_s, QDate(2024, 3, 15));
            ds.setField(u"da_nu_tva_la_incasare"_s, true);
            // Three billion is more than a signed 32-bit integer holds (2,147,483,647), so the
            // amount must be carried in 64 bits all the way to the log.
            ds.setField(u"cifra_afaceri"_s, qlonglong(3000000000));
            f->Commit();
            // a change not posted is dropped: the deletion logs the stored row
            ds.setField(u"cifra_afaceri"_s, 7);
            ds.setField(u"da_nu_tva_la_incasare"_s, false);
            h.sink->answers = {true};
            f->Delete();
            EXPECT_EQ(ds.rowCount(), 0);
        });
        const db::RowSet rows = auditRows();
        ASSERT_EQ(rows.rowCount(), 2) << k.partener.toStdString();
        // In the order of the log's rows, so the row number is also the index of the expected
        // action.
        const QString actiuni[] = {u"adaugare/modificare in partener_cifra_afaceri"_s, u"stergere in partener_cifra_afaceri"_s};
        for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(rows.text(r, u"actiune"_s), actiuni[r]);
            EXPECT_EQ(rows.text(r, u"emitent"_s), u"KUV"_s);
            EXPECT_EQ(rows.text(r, u"eu_punct_lucru"_s), u"Sediu București"_s);
            EXPECT_EQ(rows.text(r, u"obs"_s), k.obs);
        }
        // Closed so that the next case opens the window on its own partner.
        if (QWidget *open = ui::FormRegistry::instance().instanceOf(u"TfrmPartenerCifraAfaceri"_s))
            open->close();
    }
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

TEST_F(PartnerSatellites, ARefusedDeleteLogsNothingAndAFailedAuditIsShownWithTheRowKept)
{
    // No columns are named, so the values follow the table's column order: partner, day, flag,
    // amount.
    sql(db.name(), u"insert into partener_cifra_afaceri values (:p, '2024-01-01', false, 5000)"_s, {{u"p"_s, partner}});
    TfrmPartenerForma *c = cardOn(partner);
    side(c, u"Cifra de Afaceri"_s, [&](NomenclatureForm *f) {
        EditableDataset &ds = f->dataset();
        ASSERT_EQ(ds.rowCount(), 1);
        // Refuses the question. Both the row and the empty log must then be as they were.
        h.sink->answers = {false};
        f->Delete();
        EXPECT_EQ(ds.rowCount(), 1);
        EXPECT_EQ(auditRows().rowCount(), 0);

        // the log refuses a work point longer than it keeps
        shell::gl().glPunctLucru = QString(51, u'P');
        ds.setField(u"cifra_afaceri"_s, 6000);
        // The post stores the changed amount although its log entry fails: the row is out of edit
        // afterwards and the table ends with 6000. The guard turns the error into a message, so
        // the test can go on.
        platform::guarded([&] { f->Commit(); });
        EXPECT_FALSE(ds.isEditing());
        h.sink->answers = {true};
        platform::guarded([&] { f->Delete(); });
        // A deletion behaves the other way round from a post: when its log entry fails, the row is
        // kept.
        EXPECT_EQ(ds.rowCount(), 1);
    });
    EXPECT_EQ(auditRows().rowCount(), 0);
    EXPECT_EQ(scalar(db.name(), u"select string_agg(cifra_afaceri::text, ',') from partener_cifra_afaceri where partener = :p"_s,
                     {{u"p"_s, partner}}).toString(),
              u"6000"_s);
    const QStringList texts = h.sink->texts();
    // One message for the failed post and one for the failed deletion. The deletion's questions
    // are not among these texts.
    ASSERT_EQ(texts.size(), 2);
    for (const QString &t : texts)
        EXPECT_TRUE(t.contains(u"character varying(50)"_s)) << t.toStdString();
}

TEST_F(PartnerSatellites, TheCardRowWindowsEditTheCardsRowAndARightlessCardRefusesThem)
{
    struct Case {
        const char *caption;
        const char *cls;
        const char *field;
        const char *typed;
        // The value as the dataset holds it, which may differ in type from the typed text: "45"
        // becomes the number 45.
        QVariant value;
    };
    const Case cases[] = {
        {"Limita de Creditare", "TfrmPartener_LimitaCreditare", "nr_zile_intirz_admise", "45", 45},
        {"Alte Informatii", "Tfrmpartener_AlteInformatii", "cod_incasare_non_cash", "NC7", u"NC7"_s},
        {"Partener Raportare", "TfrmPartenerRaportare", "partener_corect", "Agro", u"Agro"_s},
    };
    for (const Case &k : cases) {
        for (const bool right : {true, false}) {
            // The pass with the right comes first and is rolled back, so the pass without it
            // starts from an untouched row.
            shell::gl().glda_nu_adaugare_partener = right;
            TfrmPartenerForma *c = cardOn(partner);
            QPushButton *b = c->button(QLatin1String(k.caption));
            ASSERT_TRUE(b && b->isEnabled()) << k.cls;
            // The messages are compared after each pass, so those of the pass before must not be
            // counted.
            h.sink->shown.clear();
            auto work = [&](QDialog *d) {
                auto *w = dynamic_cast<masterdata::CardRowWindow *>(d);
                ASSERT_TRUE(w) << k.cls;
                QLineEdit *le = lineEdit(w, QLatin1String(k.field));
                ASSERT_TRUE(le) << k.field;
                // Without the right a single key is typed, because exactly one refusal message is
                // expected below.
                typeText(le, right ? QLatin1String(k.typed) : QLatin1String(k.typed).left(1));
                QApplication::processEvents();
                if (d->isModal() && d->isVisible())
                    d->close();
            };
            // The fixture's helper hands its work a NomenclatureForm, while these windows are
            // CardRowWindow ones, so the choice between modal and not is made here by hand.
            bool modal = false;
            for (const ui::SideWindow &sw : c->cardSpec().sideWindows)
                if (sw.caption == QLatin1String(k.caption))
                    modal = sw.modal;
            if (modal) {
                whenModal(work);
                b->click();
            } else {
                b->click();
                work(qobject_cast<QDialog *>(ui::FormRegistry::instance().instanceOf(QLatin1String(k.cls))));
            }
            // What was typed lives only in the card's dataset until the card itself is committed,
            // so the table must still hold null, with or without the right.
            const QVariant storedValue =
                scalar(db.name(), u"select %1 from partener where partener = :p"_s.arg(QLatin1String(k.field)), {{u"p"_s, partner}});
            EXPECT_TRUE(storedValue.isNull()) << k.cls;
            if (right) {
                EXPECT_EQ(c->dsPartener().state(), EditableDataset::State::Edit) << k.cls;
                EXPECT_EQ(c->dsPartener().field(QLatin1String(k.field)), k.value) << k.cls;
                EXPECT_EQ(h.sink->texts(), QStringList{}) << k.cls;
                c->RollBack();
            } else {
                EXPECT_FALSE(c->dsPartener().isEditing()) << k.cls;
                EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(ui::readOnlyMessage)}) << k.cls;
            }
            if (QWidget *open = ui::FormRegistry::instance().instanceOf(QLatin1String(k.cls)))
                open->close();
        }
    }
}

TEST_F(PartnerSatellites, TheOtherInformationButtonsPutTheCardRowInEditAndCopyTheChoice)
{
    // Any existing group will do, so the smallest is taken from the table. On an empty table min
    // gives null, which the next line catches.
    const QString grupa = scalar(db.name(), u"select min(gr_art_contare) from gr_art_contare"_s).toString();
    ASSERT_FALSE(grupa.isEmpty());
    TfrmPartenerForma *c = cardOn(partner);
    // This window is not modal: the click returns and the window stays open beside the card for
    // the rest of the test.
    c->button(u"Alte Informatii"_s)->click();
    auto *w = ui::FormRegistry::instance().get<masterdata::Tfrmpartener_AlteInformatii>(u"Tfrmpartener_AlteInformatii"_s);
    EXPECT_TRUE(w->binding().pickerButton(u"tip_benef_taxe"_s)->isEnabled());
    const struct {
        // The two names differ because the group fields are filled from a picker whose own column
        // is called gr_art_contare.
        const char *field, *pickerKey;
        QString choice;
    } buttons[] = {
        {"gr_art_contare_client_default", "gr_art_contare", grupa},
        {"gr_art_contare_furnizor_default", "gr_art_contare", grupa},
        {"tip_benef_taxe", "tip_benef_taxe", u"Nerezident"_s},
    };
    for (const auto &b : buttons) {
        const QString field = QLatin1String(b.field);
        // Arranged before the button is clicked, as the picker holds that click until it is
        // closed.
        whenModal([&](QDialog *d) {
            auto *picker = qobject_cast<NomenclatureForm *>(d);
            ASSERT_TRUE(picker);
            testing_support::select(picker, QLatin1String(b.pickerKey), b.choice);
            picker->okButton()->click();
        });
        w->binding().pickerButton(field)->click();
        EXPECT_EQ(c->dsPartener().state(), EditableDataset::State::Edit) << b.field;
        EXPECT_EQ(c->dsPartener().field(field).toString(), b.choice) << b.field;
        EXPECT_EQ(lineEdit(w, field)->text(), b.choice) << b.field;
        // The choice reaches the card and the window's editor at once, but the table only at the
        // card's commit after the loop.
        EXPECT_TRUE(scalar(db.name(), u"select %1 from partener where partener = :p"_s.arg(field), {{u"p"_s, partner}}).isNull())
            << b.field;
    }
    c->Commit();
    EXPECT_EQ(scalar(db.name(), u"select gr_art_contare_client_default || '/' || gr_art_contare_furnizor_default "
                                "from partener where partener = :p"_s, {{u"p"_s, partner}}).toString(),
              grupa + u"/"_s + grupa);
    EXPECT_EQ(scalar(db.name(), u"select tip_benef_taxe from partener where partener = :p"_s, {{u"p"_s, partner}}).toString(),
              u"Nerezident"_s);
    EXPECT_EQ(h.sink->texts(), QStringList{});
}
