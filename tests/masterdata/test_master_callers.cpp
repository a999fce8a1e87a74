// The code tables chosen from other windows: each caller's button opens the real list, copies what
// the caller takes, and writes nothing before "Commit".

#include "analyses/charts/frm_analiza_grafice.h"
#include "masterdata/article/frm_articol_forma.h"
#include "masterdata/article/frm_articol_list.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "shell/login_state.h"
#include "form_helpers.h"
#include "operator_input.h"
#include "test_support.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_form.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testing_support::rowOf;
using testing_support::scalar;
using testing_support::select;
using testing_support::shown;
using testing_support::sql;
using testing_support::whenModal;
using ui::EditableDataset;
using ui::NomenclatureForm;

namespace {

// Finds the window by class name in the shared registry and does not own it. A test that leaves a
// row in edit hands that state to the next user of the window, which is why the loops below roll
// back and close after each case.
NomenclatureForm *nomenclature(const QString &cls)
{
    return ui::FormRegistry::instance().get<NomenclatureForm>(cls);
}

// What the last modal window answered by these helpers was.
QString answeredBy;

// Answers the next modal list: notes which window it is, chooses the row whose field reads as
// value and presses "Ok" (or F2 when told).
void answer(const QString &field, const QString &value, bool f2 = false)
{
    // Emptied before the window opens: if no modal window appears, the caller compares against an
    // empty name and fails, instead of passing on the name left by the previous case.
    answeredBy.clear();
    // The three values are captured by copy because the handler runs later, when pickInto opens
    // the window, and by then the parameters of answer() no longer exist.
    whenModal([field, value, f2](QDialog *d) {
        answeredBy = d->objectName();
        auto *list = qobject_cast<NomenclatureForm *>(d);
        // A window that is not a code list has no row to select. Rejecting it ends its modal loop,
        // so the test fails on its expectations rather than waiting for an operator.
        if (!list) {
            d->reject();
            return;
        }
        select(list, field, value);
        if (f2) {
            // F2 is sent as a key press to the grid's view, so the list must be the active window
            // first.
            list->activateWindow();
            QTest::qWaitForWindowActive(list);
            testing_support::operatorKey(list->grid()->view(), Qt::Key_F2);
        } else {
            list->okButton()->click();
        }
        // An accepted choice has already closed the window. One still visible here would keep
        // pickInto waiting in its modal loop.
        if (d->isVisible())
            d->reject(); // refused: the test's expectations say so
    });
}

} // namespace

class MasterCallers : public testing_support::ConnectedTest {};

// Whichever button of an account pair is pressed, both fields must be written. Choosing the
// account row 482.02 through either conts or conta of TfrmEu_Banca leaves conts at 482 and conta
// at 482.02, in edit and not posted.
TEST_F(MasterCallers, AccountButtonsCopyTheSyntheticAndAnalyticAccountTogether)
{
    // button is the column whose picker is opened; conts and conta are the two columns checked
    // afterwards. A pair is listed twice when both of its buttons are tried.
    const struct {
        const char *caller, *button, *conts, *conta;
    } cases[] = {
        {"TfrmEu_Banca", "conts", "conts", "conta"},
        {"TfrmEu_Banca", "conta", "conts", "conta"},
        {"TfrmEu_punct_lucru", "conts_decontari", "conts_decontari", "conta_decontari"},
        {"TfrmEu_punct_lucru", "conta_decontari", "conts_decontari", "conta_decontari"},
        {"TfrmLoc", "conts_gest", "conts_gest", "conta_gest"},
        {"TfrmLoc", "conta_gest", "conts_gest", "conta_gest"},
        {"TfrmLoc_sup", "conta_gest", "conts_gest", "conta_gest"},
        {"TfrmGr_art_contare", "conts_cump", "conts_cump", "conta_cump"},
        {"TfrmGr_art_contare", "conts_chelt", "conts_chelt", "conta_chelt"},
        {"TfrmGr_art_contare", "conts_vanz", "conts_vanz", "conta_vanz"},
        {"TfrmAcciza", "conts", "conts", "conta"},
        {"TfrmAcciza", "conta", "conts", "conta"},
    };
    // Flipped before each use, so the first case answers by F2, the second by "Ok", and the twelve
    // cases split six and six.
    bool f2 = false;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.caller) + "." + c.button);
        NomenclatureForm *caller = nomenclature(QString::fromUtf8(c.caller));
        ASSERT_NE(caller, nullptr);
        caller->show();
        // A current row is required: on an empty grid a pick starts a new row, and the state
        // checked below would be Insert instead of Edit.
        ASSERT_GE(caller->dataset().current(), 0);
        EXPECT_TRUE(caller->grid()->cellButtonEnabled(QString::fromUtf8(c.button)));
        // Read before the pick, so that RollBack is measured against what the row really held and
        // not against a fixed value.
        const QVariantMap before{{u"s"_s, caller->dataset().field(QString::fromUtf8(c.conts))},
                                 {u"a"_s, caller->dataset().field(QString::fromUtf8(c.conta))}};
        answer(u"conta"_s, u"482.02"_s, f2 = !f2); // every other one by F2
        caller->pickInto(QString::fromUtf8(c.button));
        EXPECT_EQ(answeredBy, u"frmConta"_s);
        EXPECT_EQ(caller->dataset().field(QString::fromUtf8(c.conts)).toString(), u"482"_s);
        EXPECT_EQ(caller->dataset().field(QString::fromUtf8(c.conta)).toString(), u"482.02"_s);
        EXPECT_EQ(caller->dataset().state(), EditableDataset::State::Edit);
        // Rolled back before close, because a row still in edit can make the close guard refuse
        // and leave the window open for the next case.
        caller->RollBack();
        EXPECT_EQ(caller->dataset().field(QString::fromUtf8(c.conts)), before[u"s"_s]);
        EXPECT_EQ(caller->dataset().field(QString::fromUtf8(c.conta)), before[u"a"_s]);
        caller->close();
        EXPECT_FALSE(caller->isVisible());
    }
    EXPECT_TRUE(h.sink->shown.empty());
}

// Here a single key is copied, and its name may differ between list and caller: saft_acciza
// receives cod_imp 350, and the button banca_pl is checked through cont_banca_pl, which receives
// cont_banca.
TEST_F(MasterCallers, OtherCodeButtonsOpenTheirListsAndCopyTheirKey)
{
    // field and value find the row in the opened list; target is the caller's column that must
    // then hold the same value.
    const struct {
        const char *caller, *button, *list, *field, *value, *target;
    } cases[] = {
        {"TfrmEu_Banca", "jurnal", "frmJurnal", "jurnal", "BANCA", "jurnal"},
        {"TfrmMagazie", "jurnal", "frmJurnal", "jurnal", "BANCA", "jurnal"},
        {"TfrmAcciza", "um", "frmUm", "um", "kg", "um"},
        {"TfrmAcciza", "saft_acciza", "frmSaftTaxe", "cod_imp", "350", "saft_acciza"},
        {"TfrmEu_punct_lucru", "banca_pl", "frmEu_Banca", "cont_banca", "RO59BTRLEURCRT0012345601", "cont_banca_pl"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.caller) + "." + c.button);
        NomenclatureForm *caller = nomenclature(QString::fromUtf8(c.caller));
        ASSERT_NE(caller, nullptr);
        caller->show();
        ASSERT_GE(caller->dataset().current(), 0);
        EXPECT_TRUE(caller->grid()->cellButtonEnabled(QString::fromUtf8(c.button)));
        answer(QString::fromUtf8(c.field), QString::fromUtf8(c.value));
        caller->pickInto(QString::fromUtf8(c.button));
        EXPECT_EQ(answeredBy, QString::fromUtf8(c.list));
        EXPECT_EQ(caller->dataset().field(QString::fromUtf8(c.target)).toString(), QString::fromUtf8(c.value));
        caller->RollBack();
        caller->close();
    }
    EXPECT_TRUE(h.sink->shown.empty());
}

TEST_F(MasterCallers, AWorkPointTakesOneOfTheOperatorsOwnAccounts)
{
    // ANA is barred from the Brașov card-sales account: her list never offers it
    shell::gl().glUser = u"ANA"_s;
    NomenclatureForm *points = nomenclature(u"TfrmEu_punct_lucru"_s);
    points->show();
    select(points, u"eu_punct_lucru"_s, u"Magazin Brașov"_s);
    QStringList offered;
    // Capturing by reference works here because pickInto returns only after the modal window is
    // answered, while offered is still alive. The list is noted before a row is chosen, as the
    // window is closed afterwards.
    whenModal([&](QDialog *d) {
        auto *accounts = static_cast<NomenclatureForm *>(d);
        offered = shown(accounts, u"cont_banca"_s);
        select(accounts, u"cont_banca"_s, u"RO59BTRLEURCRT0012345601"_s);
        accounts->okButton()->click();
    });
    points->pickInto(u"banca_pl"_s);
    EXPECT_FALSE(offered.contains(u"RO48BTRL01301205H12345XX"_s));
    EXPECT_TRUE(offered.contains(u"RO59BTRLEURCRT0012345601"_s));
    EXPECT_EQ(points->dataset().field(u"banca_pl"_s).toString(), u"Banca Transilvania"_s);
    EXPECT_EQ(points->dataset().field(u"cont_banca_pl"_s).toString(), u"RO59BTRLEURCRT0012345601"_s);
    const QString stored = u"select coalesce(cont_banca_pl, '') from eu_punct_lucru where eu_punct_lucru = 'Magazin Brașov'"_s;
    // Read after the pick but before Commit: a value already equal to the chosen account would
    // mean that the pick itself had written to the database.
    const QString was = scalar(db.name(), stored).toString();
    EXPECT_NE(was, u"RO59BTRLEURCRT0012345601"_s);
    points->Commit();
    EXPECT_EQ(scalar(db.name(), stored).toString(), u"RO59BTRLEURCRT0012345601"_s);
}

// Three different callers go through their real lists: the article card by its binding, the
// article list by pickInto, the charts window by its filter button. Each part sets its own answer
// before it presses the button, since the call blocks until the list closes.
TEST_F(MasterCallers, TheArticleCardListAndChartsOpenTheRealLists)
{
    // This flag sits in the shared login state and outlives the forms, so the last line of the
    // test sets it to false again.
    shell::gl().glda_nu_adaugare_articol = true;
    auto *card = ui::FormRegistry::instance().get<masterdata::TfrmArticolForma>(u"TfrmArticolForma"_s);
    const QString name = u"Ceai de munte 'Bunica' 50 g"_s;
    ASSERT_TRUE(card->loadArticol(name, false));
    card->show();
    // targets and values run in parallel: targets[i] must read values[i]. Choosing account 623.01
    // fills three fields, 623 in conts_chelt, 623.01 in conta_chelt and REGIE in
    // gr_chelt_ven_postc. A null value marks a list that is only opened and cancelled.
    const struct {
        const char *button, *list, *field, *value;
        QStringList targets, values;
    } cases[] = {
        {"um", "frmUm", "um", "kg", {"um"}, {"kg"}},
        {"conts_chelt", "frmConta", "conta", "623.01", {"conts_chelt", "conta_chelt", "gr_chelt_ven_postc"}, {"623", "623.01", "REGIE"}},
        {"grupa_articol", "frmGrupa_articol_LookUp", "grupa_articol", "Cafea boabe", {"grupa_articol"}, {"Cafea boabe"}},
        {"gr_art_contare", "frmGr_art_contare", "gr_art_contare", nullptr, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_NE(card->binding().pickerButton(QString::fromUtf8(c.button)), nullptr);
        EXPECT_TRUE(card->binding().pickerButton(QString::fromUtf8(c.button))->isEnabled());
        if (!c.value) {
            // a list opened and left: nothing is copied
            answeredBy.clear();
            whenModal([](QDialog *d) {
                answeredBy = d->objectName();
                d->reject();
            });
        } else {
            answer(QString::fromUtf8(c.field), QString::fromUtf8(c.value));
        }
        card->binding().pickInto(QString::fromUtf8(c.button));
        EXPECT_EQ(answeredBy, QString::fromUtf8(c.list));
        for (int i = 0; i < c.targets.size(); ++i)
            EXPECT_EQ(card->dsArticol().field(c.targets[i]).toString(), c.values[i]) << c.targets[i].toStdString();
    }
    // The picks of the whole loop pile up in one card row, and this single RollBack drops them
    // together.
    card->RollBack();
    card->close();

    // the article list's deposit-guarantee column chooses among the "Garantie SGR" articles
    auto *list = ui::FormRegistry::instance().get<masterdata::TfrmArticol>(u"TfrmArticol"_s);
    list->show();
    list->cxTextEdit1()->setText(u"Ceai"_s);
    list->CautaArticol();
    // The search must leave an article as the current row, because the pick below writes into that
    // row.
    ASSERT_GE(list->dataset().current(), 0);
    QStringList offered;
    whenModal([&](QDialog *d) {
        answeredBy = d->objectName();
        auto *sgr = static_cast<NomenclatureForm *>(d);
        // The complete list is taken, not just the chosen row, so the comparison below also
        // catches an ordinary article slipping in or a change of order.
        offered = shown(sgr, u"articol"_s);
        select(sgr, u"articol"_s, u"Garantie SGR ambalaj PET"_s);
        sgr->okButton()->click();
    });
    list->pickInto(u"articol_gar_sgr"_s);
    EXPECT_EQ(answeredBy, u"frmGarantiiSGR"_s);
    EXPECT_EQ(offered, (QStringList{u"Garantie SGR ambalaj PET"_s, u"Garantie SGR ambalaj sticlă"_s}));
    EXPECT_EQ(list->dataset().field(u"articol_gar_sgr"_s).toString(), u"Garantie SGR ambalaj PET"_s);
    list->RollBack();
    list->close();

    // the charts' group button
    auto *charts = ui::FormRegistry::instance().get<analyses::charts::TfrmAnaliza_Grafice>(u"TfrmAnaliza_Grafice"_s);
    charts->show();
    const int report = charts->cbRaport()->findText(u"Vanzari in Timp"_s);
    // findText answers -1 when the report is missing; going on with that index would clear the
    // combo box.
    ASSERT_GE(report, 0);
    charts->cbRaport()->setCurrentIndex(report);
    // Qt sends activated only when a user chooses an item. setCurrentIndex alone does not send it,
    // so the test emits it to run what follows an operator's choice.
    emit charts->cbRaport()->activated(report);
    charts->cbFiltruColoana()->setCurrentText(u"grupa_articol"_s);
    EXPECT_TRUE(charts->btnFiltru()->isEnabled());
    answer(u"grupa_articol"_s, u"Farmacie"_s);
    charts->btnFiltru()->click();
    EXPECT_EQ(answeredBy, u"frmGrupa_articol"_s);
    EXPECT_EQ(charts->edFiltru()->text(), u"Farmacie"_s);
    shell::gl().glda_nu_adaugare_articol = false;
}
