#include "db/dm_kuv.h"
#include "masterdata/banks/frm_banks.h"
#include "masterdata/banks/iban_check.h"
#include "masterdata/partner/frm_partener_list.h"
#include "platform/errors.h"
#include "shell/login_state.h"
#include "form_helpers.h"
#include "test_support.h"
#include "ui/form_registry.h"
#include "ui/frm_export_grid.h"
#include "ui/grid_display_model.h"
#include "ui/nomenclature_decl.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace masterdata;
using namespace Qt::StringLiterals;
using testing_support::rowOf;
using testing_support::scalar;
using testing_support::select;
using testing_support::shown;
using testing_support::sql;
using testing_support::whenModal;
using testing_support::clickCellButton;
using testing_support::typeInto;
using ui::EditableDataset;
using ui::NomenclatureForm;

namespace {

NomenclatureForm *form(const QString &cls)
{
    return ui::FormRegistry::instance().get<NomenclatureForm>(cls);
}

// The own accounts window, as the operator opens it.
NomenclatureForm *ownAccounts()
{
    NomenclatureForm *f = form(u"TfrmEu_Banca"_s);
    f->show();
    return f;
}

QString ibanCalls(const QString &database)
{
    return scalar(database, u"select coalesce(string_agg(coalesce(piban, '<null>') || '=' || rezultat, ',' order by id_apel), '') "
                            "from o_verif_iban_apeluri"_s).toString();
}

} // namespace

class Banks : public testing_support::ConnectedTest {
protected:
    void TearDown() override
    {
        shell::gl().glPunctLucru = QString();
        ConnectedTest::TearDown();
    }
};

// Each form: what it shows, whether it takes edits and new rows, how its close guard answers, and
// what a modal "Ok" hands back.
TEST_F(Banks, TheFourForms)
{
    const QString guard = u"Apasati Commit sau RollBack.."_s;
    const struct {
        const char *cls, *caption, *key, *editField;
        const char *inactive; // a row of the table that the inactive filter hides; null: no filter
        const char *chosen;   // the row chosen in a modal showing
        const char *search;   // the search box's caption; null: none
        QStringList searchColumns;
        bool guarded;         // a row in edit keeps the window open
        bool exportButtons;
    } cases[] = {
        {"TfrmBanca_centrala", "frmBancaCentrala", "banca_centrala", "format_export_op", nullptr,
         "Banca Centrală Europeană", nullptr, {}, true, false},
        {"TfrmBanca", "frmBanca", "banca", "swift", "Casa d'Economii Ştefăneşti", "Trezoreria Sector 2",
         " Caut Banca ", {"banca"}, true, false},
        {"TfrmTip_cont_banca", "frmTip_cont_banca", "tip_cont_banca", "tip_cont_banca", "Colector", "Garanţie",
         nullptr, {}, false, false},
        {"TfrmEu_Banca", "frmEu_Banca", "cont_banca", "conta", "RO67TREZ7005069XXX012345", "RO59BTRLEURCRT0012345601",
         " Filtru ", {"banca", "cont_banca"}, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cls);
        h.sink->shown.clear();
        NomenclatureForm *f = form(QLatin1String(c.cls));
        ASSERT_NE(f, nullptr);
        f->show();
        EXPECT_EQ(f->windowTitle(), QLatin1String(c.caption));
        const QString key = QLatin1String(c.key);
        const QStringList rows = shown(f, key);
        EXPECT_EQ(rows.size(), c.inactive ? f->dataset().rowCount() - 1 : f->dataset().rowCount());
        if (c.inactive) {
            EXPECT_GE(rowOf(f, key, QString::fromUtf8(c.inactive)), 0);
            EXPECT_FALSE(rows.contains(QString::fromUtf8(c.inactive)));
        }

        ASSERT_EQ(f->searchBox() != nullptr, c.search != nullptr);
        if (c.search) {
            EXPECT_EQ(f->searchBox()->title(), QLatin1String(c.search));
            QStringList columns;
            for (int i = 0; i < f->searchCombo()->count(); ++i)
                columns << f->searchCombo()->itemText(i);
            EXPECT_EQ(columns, c.searchColumns);
            EXPECT_EQ(f->searchCombo()->isVisibleTo(f), c.searchColumns.size() > 1);
            EXPECT_EQ(f->focusWidget(), f->searchText());
        }
        auto *bar = f->findChild<ui::ExportBar *>();
        ASSERT_EQ(bar != nullptr, c.exportButtons);
        if (bar) {
            EXPECT_EQ(bar->btnExportGrid()->text(), u"ExportGrid"_s);
            EXPECT_EQ(bar->btnDeschide()->text(), u"Deschide"_s);
        }

        // An edit: refused closing or closed with the row still in edit.
        select(f, key, shown(f, key).constFirst());
        f->dataset().setField(QLatin1String(c.editField), u"X"_s);
        f->close();
        EXPECT_EQ(f->isVisible(), c.guarded);
        EXPECT_EQ(h.sink->texts(), c.guarded ? QStringList{guard} : QStringList{});
        EXPECT_EQ(f->dataset().state(), EditableDataset::State::Edit);
        f->RollBack();
        f->close();
        EXPECT_FALSE(f->isVisible());

        // A new row is taken.
        f->show();
        EXPECT_NO_THROW(f->dataset().append());
        EXPECT_EQ(f->dataset().state(), EditableDataset::State::Insert);
        f->RollBack();
        f->close();

        // "Ok" answers 1 with the chosen row.
        whenModal([&](QDialog *d) {
            auto *p = static_cast<NomenclatureForm *>(d);
            select(p, key, QString::fromUtf8(c.chosen));
            p->okButton()->click();
            if (p->isVisible())
                p->reject(); // refused: the test fails below instead of waiting
        });
        EXPECT_EQ(f->pick(), 1);
        EXPECT_EQ(f->dataset().field(key).toString(), QString::fromUtf8(c.chosen));
        f->close();
    }
}

// A barred account is never read for its operator; the bar list is read again at each show.
TEST_F(Banks, BarredAccountsAreNeverListedForTheirOperator)
{
    const QString barred = u"RO48BTRL01301205H12345XX"_s;
    const QString other = u"RO59BTRLEURCRT0012345601"_s;
    const struct {
        const char *user;
        bool seesBarred, seesOther;
    } shows[] = {{"ANA", false, true}, {"KUV", true, true}, {"ANA", false, true}};
    for (const auto &s : shows) {
        shell::gl().glUser = QLatin1String(s.user);
        NomenclatureForm *f = ownAccounts();
        EXPECT_EQ(rowOf(f, u"cont_banca"_s, barred) >= 0, s.seesBarred) << s.user;
        EXPECT_EQ(rowOf(f, u"cont_banca"_s, other) >= 0, s.seesOther) << s.user;
        f->close();
    }

    // A bar added while the window is open counts from its next showing.
    shell::gl().glUser = u"KUV"_s;
    NomenclatureForm *f = ownAccounts();
    sql(db.name(), u"insert into emitent_eu_banca_interzis (emitent, banca, cont_banca) values ('KUV', 'Banca Transilvania', :c)"_s,
        {{u"c"_s, other}});
    EXPECT_GE(rowOf(f, u"cont_banca"_s, other), 0);
    f->close();
    f = ownAccounts();
    EXPECT_EQ(rowOf(f, u"cont_banca"_s, other), -1);
    EXPECT_GE(rowOf(f, u"cont_banca"_s, barred), 0);

    // The bar goes with its account.
    sql(db.name(), u"delete from eu_banca where cont_banca = :c"_s, {{u"c"_s, other}});
    EXPECT_EQ(scalar(db.name(), u"select count(*) from emitent_eu_banca_interzis where cont_banca = :c"_s, {{u"c"_s, other}}).toInt(), 0);
    EXPECT_TRUE(h.sink->shown.empty());
}

// Every assignment of the account asks the server once; an invalid one is said, kept and posted.
TEST_F(Banks, EveryIbanTypedIsCheckedAndKept)
{
    const QString invalid = QString::fromUtf8(invalidIbanMessage);
    const struct {
        const char *typed;
        bool valid;
    } cases[] = {
        {"RO38RNCB0082044512340001", true},
        {"RO38RNCB0082044512340002", false}, // one digit changed
        {"", false},
    };
    NomenclatureForm *f = ownAccounts();
    for (const auto &c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(c.typed);
        sql(db.name(), u"truncate o_verif_iban_apeluri"_s);
        h.sink->shown.clear();
        f->dataset().append();
        f->dataset().setField(u"banca"_s, u"Banca Transilvania"_s);
        ASSERT_TRUE(typeInto(f, u"cont_banca"_s, typed));
        EXPECT_EQ(h.sink->texts(), c.valid ? QStringList{} : QStringList{invalid});
        EXPECT_EQ(ibanCalls(db.name()), typed + (c.valid ? u"=true"_s : u"=false"_s));
        EXPECT_EQ(f->dataset().field(u"cont_banca"_s).toString(), typed);
        f->Commit();
        EXPECT_EQ(f->dataset().state(), EditableDataset::State::Browse);
        EXPECT_EQ(scalar(db.name(), u"select count(*) from eu_banca where banca = 'Banca Transilvania' and cont_banca = :c"_s,
                         {{u"c"_s, typed}}).toInt(), 1);
    }

    // A check that fails on the server: its text, and the account keeps its old value.
    sql(db.name(), u"drop function o_verif_iban(text)"_s);
    h.sink->shown.clear();
    const QString old = u"RO59BTRLEURCRT0012345601"_s;
    select(f, u"cont_banca"_s, old);
    EXPECT_FALSE(typeInto(f, u"cont_banca"_s, u"RO48BTRL01301205H12345XX"_s));
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(u"o_verif_iban"_s)) << h.sink->shown[0].text.toStdString();
    EXPECT_EQ(f->dataset().field(u"cont_banca"_s).toString(), old);
    EXPECT_EQ(f->dataset().state(), EditableDataset::State::Browse);
    // the routine raises the server's error for its other callers
    EXPECT_THROW(verifIban(u"RO49AAAA1B31007593840000"_s), platform::KuvError);
}

// The work point chosen in its picker is copied only for an operator with the right to change it.
// The picker of work points belongs to the company structure's forms: a plain list of work points
// stands in for it while that family is not registered.
TEST_F(Banks, TheWorkPointIsCopiedOnlyWithTheRight)
{
    const QString picker = u"TfrmEu_punct_lucru"_s;
    struct StandIn {
        QString cls;
        bool registered = false;
        ~StandIn()
        {
            if (registered)
                ui::FormRegistry::instance().remove(cls);
        }
    } standIn{picker, !ui::FormRegistry::instance().has(picker)};
    if (standIn.registered)
        ui::registerNomenclature({.className = picker,
                                  .caption = u"frmEu_punct_lucru"_s,
                                  .data = ui::table(u"eu_punct_lucru"_s, u"select * from eu_punct_lucru order by eu_punct_lucru"_s),
                                  .columns = {{.field = u"eu_punct_lucru"_s, .caption = u"EuPunctLucru"_s}, ui::inactiv()}});
    sql(db.name(), u"update emitent set da_nu_schimbare_pl = true where emitent = 'LUNG'"_s);
    const QString noRight = QString::fromUtf8(noWorkPointRightMessage);
    const QString account = u"RO92AAAA1B310075938400EU"_s;
    const struct {
        const char *user;
        bool copies;
    } cases[] = {{"LUNG", true}, {"KUV", false}, {"NIMENI", false}}; // NIMENI has no operator row
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        h.sink->shown.clear();
        shell::gl().glUser = QLatin1String(c.user);
        NomenclatureForm *f = ownAccounts();
        select(f, u"cont_banca"_s, account);
        whenModal([](QDialog *d) {
            auto *p = static_cast<NomenclatureForm *>(d);
            select(p, u"eu_punct_lucru"_s, u"Magazin Cluj"_s);
            p->okButton()->click();
            if (p->isVisible())
                p->reject();
        });
        platform::guarded([&] { f->pickInto(u"eu_punct_lucru"_s); }); // as the cell's button does
        EXPECT_EQ(h.sink->texts(), c.copies ? QStringList{} : QStringList{noRight});
        EXPECT_EQ(f->dataset().field(u"eu_punct_lucru"_s).toString(), c.copies ? u"Magazin Cluj"_s : u"Sediu București"_s);
        EXPECT_EQ(f->dataset().state(), c.copies ? EditableDataset::State::Edit : EditableDataset::State::Browse);
        f->RollBack();
        f->close();
    }
}

// A new account starts at the operator's work point and is stored with it.
TEST_F(Banks, ANewAccountTakesTheOperatorsWorkPoint)
{
    shell::gl().glPunctLucru = u"Magazin Brașov"_s;
    NomenclatureForm *f = ownAccounts();
    f->dataset().append();
    EXPECT_EQ(f->dataset().field(u"eu_punct_lucru"_s).toString(), u"Magazin Brașov"_s);
    f->dataset().setField(u"banca"_s, u"Banca Transilvania"_s);
    f->dataset().setField(u"cont_banca"_s, u"RO38RNCB0082044512340001"_s);
    f->Commit();
    EXPECT_EQ(scalar(db.name(), u"select eu_punct_lucru from eu_banca where cont_banca = 'RO38RNCB0082044512340001'"_s).toString(),
              u"Magazin Brașov"_s);
}

// Columns with fixed values are edited in a list of them; a value chosen there is what posts.
TEST_F(Banks, DayBasisAndShiftAreChosenFromTheirValues)
{
    NomenclatureForm *f = ownAccounts();
    select(f, u"cont_banca"_s, u"RO49AAAA1B31007593840000"_s);
    const struct {
        const char *field;
        QStringList choices;
        const char *chosen;
    } cases[] = {
        {"nr_zile_medie_an_default", {"360", "365"}, "360"},
        {"zile_decalaj_dobinda_finala", {"0", "1", "-1"}, "-1"},
    };
    QTreeView *view = f->grid()->view();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        const int pos = f->grid()->engine().positionOf(f->dataset().current());
        const QModelIndex cell = f->grid()->model()->indexOfPosition(pos, f->grid()->columnIndex(QLatin1String(c.field)));
        view->setCurrentIndex(cell);
        view->edit(cell);
        QApplication::processEvents();
        auto *combo = view->findChild<QComboBox *>(u"choices"_s);
        ASSERT_NE(combo, nullptr);
        QStringList offered;
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        EXPECT_EQ(offered, c.choices);
        combo->setCurrentText(QLatin1String(c.chosen));
        QAbstractItemDelegate *delegate = view->itemDelegateForIndex(cell);
        emit delegate->commitData(combo);
        emit delegate->closeEditor(combo, QAbstractItemDelegate::NoHint);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    f->Commit();
    EXPECT_EQ(scalar(db.name(), u"select nr_zile_medie_an_default || '/' || zile_decalaj_dobinda_finala from eu_banca "
                                "where cont_banca = 'RO49AAAA1B31007593840000'"_s).toString(),
              u"360/-1"_s);
}

// The pickers of the banks and own accounts copy their key into the row, posted only by "Commit";
// a cancelled picker leaves the row as it was.
TEST_F(Banks, PickersCopyTheirKeyAndPostWithCommit)
{
    const struct {
        const char *caller, *key, *row, *column, *picker, *pickerKey, *chosen;
    } cases[] = {
        {"TfrmBanca", "banca", "Banca Transilvania", "banca_centrala", "TfrmBanca_centrala", "banca_centrala", "Banca Centrală Europeană"},
        {"TfrmBanca", "banca", "Banca Transilvania", "localit", "TfrmLocalitate", "localit", "Brașov"},
        {"TfrmEu_Banca", "cont_banca", "RO59BTRLEURCRT0012345601", "moneda", "TfrmMoneda", "moneda", "USD"},
        {"TfrmEu_Banca", "cont_banca", "RO59BTRLEURCRT0012345601", "tip_cont_banca", "TfrmTip_cont_banca", "tip_cont_banca", "Depozit"},
        {"TfrmEu_Banca", "cont_banca", "RO59BTRLEURCRT0012345601", "banca", "TfrmBanca", "banca", "Banca Demo București"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        NomenclatureForm *f = form(QLatin1String(c.caller));
        f->show();
        const QString key = QLatin1String(c.key), column = QLatin1String(c.column);
        const QString stored = u"select %1 from %2 where %3 = :k"_s.arg(column, f->dataset().spec().table, key);
        select(f, key, QString::fromUtf8(c.row));
        const QVariant before = f->dataset().field(column);
        for (const bool ok : {false, true}) {
            whenModal([&](QDialog *d) {
                auto *p = static_cast<NomenclatureForm *>(d);
                EXPECT_EQ(p->objectName(), QString::fromLatin1(c.picker).mid(1));
                select(p, QLatin1String(c.pickerKey), QString::fromUtf8(c.chosen));
                ok ? p->okButton()->click() : p->reject();
            });
            f->pickInto(column);
            EXPECT_EQ(f->dataset().state(), ok ? EditableDataset::State::Edit : EditableDataset::State::Browse);
            EXPECT_EQ(f->dataset().field(column), ok ? QVariant(QString::fromUtf8(c.chosen)) : before);
            EXPECT_EQ(scalar(db.name(), stored, {{u"k"_s, QString::fromUtf8(c.row)}}), before);
        }
        f->Commit();
        EXPECT_EQ(scalar(db.name(), stored, {{u"k"_s, QString::fromUtf8(c.row)}}).toString(), QString::fromUtf8(c.chosen));
        f->close();
    }
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u'|').toStdString();

    // The dividend partner comes from the partner list through its card.
    NomenclatureForm *f = ownAccounts();
    select(f, u"cont_banca"_s, u"RO92AAAA1B310075938400EU"_s);
    auto *list = ui::FormRegistry::instance().get<TfrmPartener>(u"TfrmPartener"_s);
    ASSERT_NE(list, nullptr);
    whenModal([&](QDialog *d) {
        auto *p = static_cast<NomenclatureForm *>(d);
        ASSERT_EQ(p, list);
        list->QueryClick();
        select(p, u"partener"_s, u"O'Hara Consulting SRL"_s);
        p->okButton()->click();
        if (p->isVisible())
            p->reject();
    });
    clickCellButton(f, u"partener_dividende"_s);
    EXPECT_EQ(f->dataset().field(u"partener_dividende"_s).toString(), u"O'Hara Consulting SRL"_s);
    f->Commit();
    EXPECT_EQ(scalar(db.name(), u"select partener_dividende from eu_banca where cont_banca = 'RO92AAAA1B310075938400EU'"_s).toString(),
              u"O'Hara Consulting SRL"_s);
}

// Names with both kinds of Romanian s and t and an apostrophe are written and read back as typed;
// a central bank renamed takes its banks along.
TEST_F(Banks, DiacriticsAndApostrophesRoundTrip)
{
    const QString name = u"Banca d'Ţara Şes-ș-ț"_s;
    NomenclatureForm *banca = form(u"TfrmBanca"_s);
    banca->show();
    banca->dataset().append();
    ASSERT_TRUE(typeInto(banca, u"banca"_s, name));
    ASSERT_TRUE(typeInto(banca, u"banca_centrala"_s, u"Banca Naţională a României"_s));
    banca->Commit();
    EXPECT_EQ(scalar(db.name(), u"select banca_centrala from banca where banca = :b"_s, {{u"b"_s, name}}).toString(),
              u"Banca Naţională a României"_s);
    banca->close();
    banca->show();
    EXPECT_TRUE(shown(banca, u"banca"_s).contains(name));

    NomenclatureForm *central = form(u"TfrmBanca_centrala"_s);
    central->show();
    select(central, u"banca_centrala"_s, u"Banca Naţională a României"_s);
    ASSERT_TRUE(typeInto(central, u"banca_centrala"_s, u"Banca Naţională a României – BNR"_s));
    central->Commit();
    EXPECT_EQ(scalar(db.name(), u"select count(*) from banca where banca_centrala = 'Banca Naţională a României – BNR'"_s).toInt(), 4);
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u'|').toStdString();
}
