/*
 * Checks that captions on a form are replaced from the rows of den_frm_lang for the current
 * language, and that some widget kinds are left alone. The fixture fills the table in a test
 * database and sets the language in the shared gl() state; a test then builds a Form, runs the
 * translation and compares the texts. The lookup starts from the caption shown at that moment, so
 * a second pass works on the result of the first.
 */
#include "db/db_error.h"
#include "db/dm_kuv.h"
#include "shell/login_state.h"
#include "shell/traducere.h"
#include "test_support.h"
#include "ui/radio_group.h"
#include "ui/translation_hook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using shell::gl;
using testing_support::Harness;
using testing_support::pg;
using testing_support::sql;
using testing_support::TestDb;

namespace {

// Holds column titles in a plain list, so a test can read back what the translation wrote through
// setCaption(). The second title is empty to exercise the row whose key is the empty string.
class Columns : public QWidget, public ui::TranslatableColumns {
public:
    QStringList captions{QStringLiteral("Articol"), QString()};
    int captionCount() const override { return int(captions.size()); }
    QString caption(int c) const override { return captions[c]; }
    void setCaption(int c, const QString &t) override { captions[c] = t; }
};

// A form with one widget of every kind.
struct Form : QWidget {
    QPushButton *open = new QPushButton(QStringLiteral("&Deschide"), this);
    QToolButton *search = new QToolButton(this);
    QLabel *period = new QLabel(QStringLiteral("  PERIOADA  "), this);
    QGroupBox *filters = new QGroupBox(QStringLiteral("Filtre"), this);
    QCheckBox *expanded = new QCheckBox(QStringLiteral("Expandat"), this);
    QTabWidget *tabs = new QTabWidget(this);
    Columns *grid = new Columns;
    QLabel *untranslated = new QLabel(QStringLiteral("Fara traducere"), this);
    // never translated
    QLineEdit *edit = new QLineEdit(QStringLiteral("Articol"), this);
    QComboBox *combo = new QComboBox(this);
    ui::RadioGroup *radio = new ui::RadioGroup(QStringLiteral("Articol"), {QStringLiteral("Articol")}, this);
    QMenu *menu = new QMenu(this);

    // "Articol" has an EN row, and the widget kinds that must be skipped carry it: one translated
    // by mistake would show "Item".
    Form()
    {
        setWindowTitle(QStringLiteral("Articol"));
        // Columns has no constructor that takes a parent; this makes the form its parent and
        // owner.
        grid->setParent(this);
        search->setText(QStringLiteral("Cauta"));
        tabs->addTab(new QWidget, QStringLiteral("Date"));
        tabs->addTab(new QWidget, QStringLiteral("Grafic"));
        combo->addItem(QStringLiteral("Articol"));
        // Must come before setEditText(), which has no effect without the line edit of an editable
        // combo.
        combo->setEditable(true);
        combo->setEditText(QStringLiteral("Articol"));
        menu->addAction(QStringLiteral("Articol"));
    }
};

} // namespace

class Translation : public ::testing::Test {
protected:
    void SetUp() override
    {
        dm = std::make_unique<db::TdmKUV>();
        dm->configureConnections(pg().host, db.name(), pg().port);
        // Keys are stored in lower case and keep the ampersand. "grafic" exists only for DE, and
        // "period" is the lower-cased translation of "perioada", which makes a second pass
        // visible.
        sql(db.name(), QStringLiteral(
            "delete from den_frm_lang;"
            "insert into den_frm_lang(lang, den, den_lang) values"
            " ('EN', '&deschide', '&Open'), ('EN', 'cauta', 'Search'), ('EN', 'perioada', 'Period'),"
            " ('EN', 'filtre', 'Filters'), ('EN', 'expandat', 'Expanded'), ('EN', 'date', 'Data'),"
            " ('EN', 'articol', 'Item'), ('EN', '', '(empty)'), ('DE', 'grafic', 'Grafik'),"
            " ('EN', 'period', 'NOT TWICE')"));
        gl().glEmitent.sLang = QStringLiteral("EN");
    }
    Harness h;
    TestDb db;
    // Declared last, so destroyed first: dm goes before the test database it was configured for.
    std::unique_ptr<db::TdmKUV> dm;
};

TEST_F(Translation, EachKindOfCaptionAndTheKindsNeverTranslated)
{
    Form f;
    shell::frmTRaducere().Traducere(&f);
    EXPECT_EQ(f.open->text(), QStringLiteral("&Open"));
    EXPECT_EQ(f.search->text(), QStringLiteral("Search"));
    EXPECT_EQ(f.period->text(), QStringLiteral("Period"));       // trimmed, lower-cased key
    EXPECT_EQ(f.filters->title(), QStringLiteral("Filters"));
    EXPECT_EQ(f.expanded->text(), QStringLiteral("Expanded"));
    EXPECT_EQ(f.tabs->tabText(0), QStringLiteral("Data"));
    EXPECT_EQ(f.tabs->tabText(1), QStringLiteral("Grafic"));    // only another language has it
    EXPECT_EQ(f.grid->captions, (QStringList{"Item", "(empty)"})); // an empty title is a key too
    EXPECT_EQ(f.untranslated->text(), QStringLiteral("Fara traducere"));
    // Same text as grid column 0, which became "Item", so an unchanged value here means the kind
    // is skipped, not that a row is lacking.
    EXPECT_EQ(f.edit->text(), QStringLiteral("Articol"));
    EXPECT_EQ(f.combo->currentText(), QStringLiteral("Articol"));
    EXPECT_EQ(f.radio->title(), QStringLiteral("Articol"));
    EXPECT_EQ(f.radio->itemText(0), QStringLiteral("Articol"));
    EXPECT_EQ(f.menu->actions().at(0)->text(), QStringLiteral("Articol"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Articol"));

    // A second call looks up the translated captions: unchanged, unless a translation is itself a key.
    shell::frmTRaducere().Traducere(&f);
    // "&Open" is looked up as "&open", which has no row; "Period" is looked up as "period", which
    // has one.
    EXPECT_EQ(f.open->text(), QStringLiteral("&Open"));
    EXPECT_EQ(f.period->text(), QStringLiteral("NOT TWICE"));
}

TEST_F(Translation, ChangesToTheTableShowAtTheNextCall)
{
    Form f;
    shell::frmTRaducere().Traducere(&f);
    EXPECT_EQ(f.search->text(), QStringLiteral("Search"));
    // An edited translation is seen by the next form translated...
    sql(db.name(), QStringLiteral("update den_frm_lang set den_lang = 'Find' where lang = 'EN' and den = 'cauta'"));
    // Needs a fresh form: g still shows "Cauta", while f already shows "Search" and has lost that
    // key.
    Form g;
    shell::frmTRaducere().Traducere(&g);
    EXPECT_EQ(g.search->text(), QStringLiteral("Find"));
    // ...and a new row by a form translated already, at its next call.
    sql(db.name(), QStringLiteral("insert into den_frm_lang(lang, den, den_lang) values ('EN', '&open', 'Open it')"));
    shell::frmTRaducere().Traducere(&f);
    EXPECT_EQ(f.open->text(), QStringLiteral("Open it"));
    EXPECT_EQ(f.search->text(), QStringLiteral("Search")); // "search" is no key
}

TEST_F(Translation, NoLanguageMeansNoQueryAndADatabaseErrorKeepsTheCaptions)
{
    shell::installTranslator();
    // With the table gone under its name a query must fail, so a call that returns normally has
    // not read it.
    sql(db.name(), QStringLiteral("alter table den_frm_lang rename to den_frm_lang_mutat"));
    Form f;
    gl().glEmitent.sLang.clear();
    ui::translateForm(&f); // would fail if it read the table
    EXPECT_EQ(f.open->text(), QStringLiteral("&Deschide"));

    gl().glEmitent.sLang = QStringLiteral("EN");
    EXPECT_THROW(ui::translateForm(&f), db::DbError);
    EXPECT_EQ(f.open->text(), QStringLiteral("&Deschide"));
    EXPECT_EQ(f.grid->captions.at(0), QStringLiteral("Articol"));
    // The language is still EN and the table still renamed, so a query here would throw and fail
    // the test.
    shell::frmTRaducere().Traducere(nullptr); // nothing to do
}
