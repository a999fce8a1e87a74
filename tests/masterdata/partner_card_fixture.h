/*
 * Drives the partner card through its bound editors and checks the outcome in the database. A test
 * gets the card from the form registry, types into fields, commits through the platform's guard
 * and reads the stored columns back with SQL. Partners can also be inserted directly, outside the
 * card. A recording shell and two ready JSON answers stand in for the desktop and the web service,
 * while the fixture sets and resets the process-wide state around each test.
 */
#pragma once

// The partner card's test fixture and the helpers its tests share.

#include "masterdata/partner/frm_partener_forma.h"
#include "masterdata/partner/frm_cui_lookup.h"
#include "masterdata/partner/frm_partener_list.h"
#include "services/report/cui_mfin.h"
#include "services/soap/soap_client.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/shell.h"
#include "shell/login_state.h"
#include "fake_http_server.h"
#include "form_helpers.h"
#include "test_support.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using masterdata::TfrmPartenerForma;
using testing_support::FakeHttpServer;
using testing_support::scalar;
using testing_support::sql;
using ui::EditableDataset;
using ui::NomenclatureForm;
using namespace Qt::StringLiterals;
using testing_support::whenModal;
using testing_support::select;

namespace partner_card_test {

// The result can be null: EXPECT marks the test as failed but does not stop it when the field has
// no line edit.
inline QLineEdit *box(TfrmPartenerForma *card, const QString &field)
{
    auto *le = qobject_cast<QLineEdit *>(card->binding().editor(field));
    EXPECT_NE(le, nullptr) << field.toStdString();
    return le;
}

// Types into a field's box as the operator does, replacing what it shows.
inline void type(TfrmPartenerForma *card, const QString &field, const QString &text)
{
    QLineEdit *le = box(card, field);
    le->setFocus();
    // With everything selected, the first key replaces the old text. An empty text sends no such
    // key, so Delete has to clear the selection.
    le->selectAll();
    if (text.isEmpty())
        QTest::keyClick(le, Qt::Key_Delete);
    for (const QChar ch : text) {
        // For "Ștefan" the first letter takes the event path below and the other five are ordinary
        // key clicks.
        if (ch.unicode() < 128) {
            QTest::keyClick(le, ch.toLatin1());
            continue;
        }
        // letters beyond ASCII come as the text of a key without a code, as from a Romanian keyboard
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        // sendEvent delivers before it returns, so events that live on the stack are enough here.
        QApplication::sendEvent(le, &press);
        QApplication::sendEvent(le, &release);
    }
}

// The navigator's "Commit": an error is shown as the platform shows it.
inline bool commit(TfrmPartenerForma *card)
{
    return platform::guarded([card] { card->Commit(); });
}

// Starts nothing: each call is kept as "verb file" and reported as a success. The parent widget
// and the last argument are not recorded.
struct RecordingShell : platform::Shell {
    QStringList opened;
    int execute(QWidget *, const QString &verb, const QString &file, const QString &) override
    {
        opened << verb + u" "_s + file;
        return platform::shellcode::Success;
    }
};

} // namespace partner_card_test

using namespace partner_card_test;

class PartnerCard : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        shell::gl().glda_nu_adaugare_partener = true;
    }
    void TearDown() override
    {
        // The clock and the flag live outside the fixture object and would otherwise carry over
        // into the next test.
        platform::setClock({});
        shell::gl().glda_nu_adaugare_partener = false;
        ConnectedTest::TearDown();
    }
    TfrmPartenerForma *card() { return ui::FormRegistry::instance().get<TfrmPartenerForma>(u"TfrmPartenerForma"_s); }
    QVariant stored(const QString &column, const QString &partener)
    {
        // A column name cannot be a bound parameter, so it goes into the SQL text; the partner's
        // name is bound and may hold quotes.
        return scalar(db.name(), u"select %1 from partener where partener = :p"_s.arg(column), {{u"p"_s, partener}});
    }
};

namespace partner_card_test {

// Calls of a server function recorded since the test began.
inline qint64 calls(const QString &database, const QString &function)
{
    return scalar(database, u"select count(*) from jurnal_apeluri_functii where functie = :f"_s, {{u"f"_s, function}})
        .toLongLong();
}

inline void addPartner(const QString &database, const QString &name, const QVariant &cod, const QVariant &tara, bool juridica,
                bool furnizor = false, bool client = true)
{
    // Writes straight to the table, so none of the card's own checks run. cod and tara are
    // QVariant, which lets a test store null.
    sql(database,
        u"insert into partener (partener, cod_cci, tara, da_nu_persoana_juridica, da_nu_furnizor, da_nu_client) "
        "values (:p, :c, :t, :j, :f, :cl)"_s,
        {{u"p"_s, name}, {u"c"_s, cod}, {u"t"_s, tara}, {u"j"_s, juridica}, {u"f"_s, furnizor}, {u"cl"_s, client}});
}

// The adjacent literals join into one JSON text. Both answers carry code 200, so only the "found"
// and "notFound" arrays tell a known fiscal code from an unknown one.
inline const QByteArray anafInserted = R"({"cod":200,"message":"SUCCESS","found":[{"date_generale":{"cui":12345674,)"
                                R"("denumire":"Ștefănescu Țesături SRL","nrRegCom":"J40/123/2005"},)"
                                R"("inregistrare_scop_Tva":{"scpTVA":true}}],"notFound":[]})";
inline const QByteArray anafNotFound = R"({"cod":200,"message":"SUCCESS","found":[],"notFound":[12345674]})";

} // namespace partner_card_test
