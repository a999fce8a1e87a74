#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/qt_translations.h"
#include "platform/application.h"
#include "test_support.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QEvent>
#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

using testing_support::Harness;

namespace {

// An object whose event handler raises what it is told to.
class Thrower : public QObject {
public:
    std::function<void()> raise;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            raise();
        return QObject::event(e);
    }
};

struct EnvGuard {
    QByteArray name, old;
    bool had;
    EnvGuard(const char *n, const QByteArray &value) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n))
    {
        if (value.isNull())
            qunsetenv(n);
        else
            qputenv(n, value);
    }
    ~EnvGuard()
    {
        if (had)
            qputenv(name.constData(), old);
        else
            qunsetenv(name.constData());
    }
};

} // namespace

TEST(Errors, HandlerExceptionIsShownAndTheProgramGoesOn)
{
    Harness h;
    Thrower t;
    struct Case {
        std::function<void()> raise;
        QStringList expected;
    } cases[] = {
        {[] { throw platform::KuvError(QStringLiteral("Fisier Inexistent!")); }, {QStringLiteral("Fisier Inexistent!")}},
        {[] { throw std::runtime_error("eroare în ţară"); }, {QStringLiteral("eroare în ţară")}},
        {[] { throw platform::SilentAbort{}; }, {}},
    };
    for (const Case &c : cases) {
        h.sink->shown.clear();
        t.raise = c.raise;
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(&t, &e); // must not propagate
        EXPECT_EQ(h.sink->texts(), c.expected);
    }
    // The application still delivers events afterwards.
    t.raise = [] {};
    QEvent e(QEvent::User);
    EXPECT_TRUE(QCoreApplication::sendEvent(&t, &e));
}

TEST(Errors, GuardedReportsAndReturnsFalse)
{
    Harness h;
    EXPECT_TRUE(platform::guarded([] {}));
    EXPECT_FALSE(platform::guarded([] { throw platform::KuvError(QStringLiteral("x")); }));
    EXPECT_EQ(h.sink->texts(), QStringList{QStringLiteral("x")});
}

TEST(Folders, TempFolderFollowsTempThenTEMPThenSystem)
{
    {
        EnvGuard a("Temp", "/tmp/a"), b("TEMP", "/tmp/b");
        EXPECT_EQ(platform::tempFolder(), QStringLiteral("/tmp/a/"));
    }
    {
        EnvGuard a("Temp", QByteArray()), b("TEMP", "/tmp/b/");
        EXPECT_EQ(platform::tempFolder(), QStringLiteral("/tmp/b/"));
    }
    {
        EnvGuard a("Temp", QByteArray()), b("TEMP", QByteArray());
        EXPECT_TRUE(platform::tempFolder().endsWith(QLatin1Char('/')));
    }
}

TEST(Folders, FixedWindowsPathsMapIntoTheExportFolder)
{
    EnvGuard e("KUV_EXPORT_DIR", "/srv/export");
    const struct {
        const char *in, *out;
    } cases[] = {
        {"c:\\temp\\vanzari.xls", "/srv/export/vanzari.xls"},
        {"C:\\ExpFacturi\\F123.pdf", "/srv/export/F123.pdf"},
        {"c:\\temp\\sub\\a.html", "/srv/export/sub/a.html"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::mapFixedPath(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(Process, ExitGoesThroughTheHook)
{
    Harness h;
    platform::exitProcess(3);
    EXPECT_EQ(h.exits, std::vector<int>{3});
}

TEST(TypedNumbers, ReadStrictlyWithEitherDecimalMarkAndKeptExact)
{
    const struct {
        const char *typed;
        const char *decimal; // nullptr: refused
    } cases[] = {
        {"4.976", "4.976"},
        {"4,976", "4.976"},
        {"4.9765", "4.9765"},
        {" -0,50 ", "-0.50"},
        {"+3", "3"},
        {",5", "0.5"},
        {"12.", "12"},
        {"007", "7"},
        {"-0.0", "0.0"},
        {"1234567890123.4567", "1234567890123.4567"},
        {"1.234,5", nullptr},
        {"1,234.5", nullptr},
        {"1.234.567", nullptr},
        {"1 234", nullptr},
        {"1\u00a0234", nullptr},
        {"1e3", nullptr},
        {"0x10", nullptr},
        {"abc", nullptr},
        {"4,97 lei", nullptr},
        {"", nullptr},
        {"-", nullptr},
        {".", nullptr},
        {"--1", nullptr},
        {"\u0664\u0662", nullptr}, // digits of another script
    };
    for (const auto &c : cases) {
        const auto n = platform::readTypedNumber(QString::fromUtf8(c.typed), QStringLiteral(".,"));
        if (!c.decimal) {
            EXPECT_FALSE(n.has_value()) << c.typed << " read as " << (n ? n->decimal.toStdString() : "");
            continue;
        }
        ASSERT_TRUE(n.has_value()) << c.typed;
        EXPECT_EQ(n->decimal, QLatin1String(c.decimal)) << c.typed;
        EXPECT_DOUBLE_EQ(n->value, QByteArray(c.decimal).toDouble()) << c.typed;
    }
    // only the marks given stand for the decimal point
    EXPECT_FALSE(platform::readTypedNumber(QStringLiteral("4,5"), QStringLiteral(".")).has_value());
    // a point is always one; the desktop's separator and the grids' are too
    EXPECT_TRUE(platform::decimalMarks().contains(QLatin1Char('.')));
    EXPECT_TRUE(platform::decimalMarks().contains(QLocale::system().decimalPoint()));
    EXPECT_EQ(platform::readTypedNumber(QStringLiteral("4") + QLocale::system().decimalPoint() + QStringLiteral("25"))->decimal,
              QStringLiteral("4.25"));
}

TEST(Locale, CLibrariesWriteNumbersWithAPointWhateverTheDesktopUses)
{
    // The application object of this process has been made; the operator's locale stays with
    // what Qt shows, the C library keeps the point.
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", 100.15);
    EXPECT_STREQ(text, "100.15");
    EXPECT_DOUBLE_EQ(std::strtod("4.9765", nullptr), 4.9765);
    if (qEnvironmentVariable("LANG").startsWith(QLatin1String("ro_RO"))) {
        EXPECT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
    }
}

namespace {

// The texts of a dialog's push buttons, without their accelerator marks.
QStringList buttonTexts(const QWidget &dialog)
{
    QStringList texts;
    for (const QAbstractButton *b : dialog.findChildren<QAbstractButton *>())
        if (qobject_cast<const QPushButton *>(b))
            texts << b->text().remove(QLatin1Char('&'));
    return texts;
}

// Puts back the translations of the workstation's language when a test is done.
struct SystemTranslations {
    ~SystemTranslations() { platform::installQtTranslations(QLocale::system()); }
};

} // namespace

// Qt's own dialogs speak the language they are given: Romanian from the system's own texts (Qt
// ships none), another language from Qt's translations, and English where there is none.
TEST(QtTranslations, DialogButtonsInTheWorkstationsLanguageElseEnglish)
{
    const SystemTranslations restore;
    const struct {
        QLocale locale;
        QStringList yesNo, save, print; // save: the file dialog's accept button; print: its title and button
        QString cancel;
    } cases[] = {
        {QLocale(QLocale::Romanian, QLocale::Romania), {"Da", "Nu"}, {"Salvare"}, {"Imprimare", "Imprimare"}, "Renunta"},
        {QLocale(QLocale::German, QLocale::Germany), {"Ja", "Nein"}, {"Speichern"}, {"Drucken", "Drucken"}, "Abbrechen"},
        {QLocale(QLocale::Swahili, QLocale::Kenya), {"Yes", "No"}, {"Save"}, {"Print", "Print"}, "Cancel"},
    };
    for (const auto &c : cases) {
        const QString what = c.locale.name();
        const QStringList loaded = platform::installQtTranslations(c.locale);

        QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(buttonTexts(box), c.yesNo) << what.toStdString() << " loaded " << loaded.join(' ').toStdString();

        QFileDialog save(nullptr, QString(), QDir::tempPath(), QStringLiteral("Excel (*.xlsx)"));
        save.setOption(QFileDialog::DontUseNativeDialog);
        save.setAcceptMode(QFileDialog::AcceptSave);
        const QStringList saveButtons = buttonTexts(save);
        EXPECT_TRUE(saveButtons.contains(c.save[0])) << what.toStdString() << ": " << saveButtons.join('|').toStdString();
        EXPECT_TRUE(saveButtons.contains(c.cancel)) << what.toStdString() << ": " << saveButtons.join('|').toStdString();

        QPrinter printer;
        QPrintDialog print(&printer);
        EXPECT_EQ(print.windowTitle(), c.print[0]) << what.toStdString();
        EXPECT_TRUE(buttonTexts(print).contains(c.print[1])) << what.toStdString() << ": " << buttonTexts(print).join('|').toStdString();
    }
}

// The application as made at start-up takes the workstation's language.
TEST(QtTranslations, TheApplicationTakesTheSystemsLanguage)
{
    const bool romanian = QLocale::system().language() == QLocale::Romanian;
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), romanian ? QStringLiteral("&Da") : QStringLiteral("&Yes"))
        << QLocale::system().name().toStdString();
}

// Qt appends a display name set on the application to every window's title; the system's titles
// are the form's caption alone, so none is set, and message boxes carry the program's name.
TEST(WindowTitles, NoDisplayNameAppendedToCaptions)
{
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(platform::applicationTitle(), QStringLiteral("Analiza Afacere"));
}
