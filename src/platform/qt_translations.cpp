/*
 * Chooses and installs the translators that give Qt's own texts in the language of a locale. A Qt
 * catalogue is loaded from Qt's translations folder, and for Romanian a built-in table stands
 * behind it. Qt asks the translators one by one, and a null answer passes the question on, so a
 * text found nowhere stays in English. The translators live in one unlocked static list that each
 * install empties and refills, so calls must not overlap. The application object must exist before
 * the install, since Qt registers translators with it.
 */
#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>
#include <vector>

namespace platform {
namespace {

// Qt's texts that the operator meets, in Romanian as the system writes its own (no diacritics).
// Keyed by Qt's context and English text.
const QHash<QString, QString> &romanianTexts()
{
    // The table is built once, on the first lookup, and the same object is handed out afterwards.
    // The initialisation of a local static is thread-safe, and nothing changes the hash later, so
    // the returned reference stays valid and constant.
    static const QHash<QString, QString> texts = [] {
        struct Entry {
            const char *context;
            const char *source;
            const char *text;
        };
        // The source column has to equal Qt's English text to the letter, with its "&", dots and
        // line breaks. An entry that differs raises no error: it is never found and the text stays
        // in English. Placeholders such as %1 must be kept in the translation, since Qt puts the
        // file name there. The "&" marks the shortcut letter and may move, as in "Cu&t" and
        // "&Decupare".
        static const Entry entries[] = {
            // the buttons of every dialog and message box
            {"QPlatformTheme", "OK", "OK"},
            {"QPlatformTheme", "Save", "Salvare"},
            {"QPlatformTheme", "Save All", "Salvare toate"},
            {"QPlatformTheme", "Open", "Deschidere"},
            {"QPlatformTheme", "&Yes", "&Da"},
            {"QPlatformTheme", "Yes to &All", "Da la &toate"},
            {"QPlatformTheme", "&No", "&Nu"},
            {"QPlatformTheme", "N&o to All", "N&u la toate"},
            {"QPlatformTheme", "Abort", "Abandon"},
            {"QPlatformTheme", "Retry", "Reincercare"},
            {"QPlatformTheme", "Ignore", "Ignorare"},
            {"QPlatformTheme", "Close", "Inchidere"},
            {"QPlatformTheme", "Cancel", "Renunta"},
            {"QPlatformTheme", "Discard", "Abandonare"},
            {"QPlatformTheme", "Help", "Ajutor"},
            {"QPlatformTheme", "Apply", "Aplicare"},
            {"QPlatformTheme", "Reset", "Resetare"},
            {"QPlatformTheme", "Restore Defaults", "Valori implicite"},
            {"QMessageBox", "Show Details...", "Detalii..."},
            {"QMessageBox", "Hide Details...", "Ascunde detaliile..."},
            // the file dialog
            {"QFileDialog", "Save As", "Salvare ca"},
            {"QFileDialog", "Open", "Deschidere"},
            {"QFileDialog", "&Save", "&Salvare"},
            {"QFileDialog", "&Open", "&Deschidere"},
            {"QFileDialog", "&Choose", "&Alege"},
            {"QFileDialog", "Look in:", "Cauta in:"},
            {"QFileDialog", "File &name:", "&Nume fisier:"},
            {"QFileDialog", "Files of type:", "Tip fisiere:"},
            {"QFileDialog", "Directory:", "Dosar:"},
            {"QFileDialog", "Back", "Inapoi"},
            {"QFileDialog", "Go back", "Inapoi"},
            {"QFileDialog", "Forward", "Inainte"},
            {"QFileDialog", "Go forward", "Inainte"},
            {"QFileDialog", "Parent Directory", "Dosarul parinte"},
            {"QFileDialog", "Go to the parent directory", "Dosarul parinte"},
            {"QFileDialog", "Create New Folder", "Dosar nou"},
            {"QFileDialog", "Create a New Folder", "Dosar nou"},
            {"QFileDialog", "List View", "Lista"},
            {"QFileDialog", "Change to list view mode", "Afisare ca lista"},
            {"QFileDialog", "Detail View", "Detalii"},
            {"QFileDialog", "Change to detail view mode", "Afisare cu detalii"},
            {"QFileDialog", "Sidebar", "Locuri"},
            {"QFileDialog", "List of places and bookmarks", "Locuri si semne de carte"},
            {"QFileDialog", "Files", "Fisiere"},
            {"QFileDialog", "All Files (*)", "Toate fisierele (*)"},
            {"QFileDialog", "&Rename", "&Redenumire"},
            {"QFileDialog", "&Delete", "&Stergere"},
            {"QFileDialog", "Show &hidden files", "Fisiere &ascunse"},
            {"QFileDialog", "&New Folder", "Dosar &nou"},
            {"QFileDialog", "New Folder", "Dosar nou"},
            {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "%1 exista deja.\nIl inlocuiti?"},
            {"QFileDialog", "Are you sure you want to delete '%1'?", "Sigur stergeti '%1'?"},
            {"QFileSystemModel", "Name", "Nume"},
            {"QFileSystemModel", "Size", "Marime"},
            {"QFileSystemModel", "Type", "Tip"},
            {"QFileSystemModel", "Date Modified", "Data modificarii"},
            {"QFileSystemModel", "Computer", "Calculator"},
            {"QFileSystemModel", "My Computer", "Calculatorul meu"},
            {"QAbstractFileIconProvider", "Folder", "Dosar"},
            {"QAbstractFileIconProvider", "Drive", "Unitate"},
            {"QAbstractFileIconProvider", "File", "Fisier"},
            // the print dialog
            {"QPrintDialog", "Print", "Imprimare"},
            {"QPrintDialog", "&Print", "&Imprimare"},
            {"QPrintDialog", "&Options >>", "&Optiuni >>"},
            {"QPrintDialog", "&Options <<", "&Optiuni <<"},
            {"QPrintDialog", "All Pages", "Toate paginile"},
            {"QPrintDialog", "Odd Pages", "Paginile impare"},
            {"QPrintDialog", "Even Pages", "Paginile pare"},
            {"QPrintDialog", "Print to File (PDF)", "Imprimare in fisier (PDF)"},
            {"QPrintDialog", "Local file", "Fisier local"},
            {"QPrintDialog", "Write PDF file", "Scrie un fisier PDF"},
            {"QPrintDialog", "Print all", "Imprimare tot"},
            {"QPrintDialog", "Print selection", "Imprimare selectie"},
            {"QPrintDialog", "Print current page", "Imprimare pagina curenta"},
            {"QPrintDialog", "Print range", "Imprimare interval"},
            {"QPrintWidget", "Printer", "Imprimanta"},
            {"QPrintWidget", "&Name:", "&Nume:"},
            {"QPrintWidget", "P&roperties", "P&roprietati"},
            {"QPrintWidget", "Location:", "Locatie:"},
            {"QPrintWidget", "Preview", "Previzualizare"},
            {"QPrintWidget", "Type:", "Tip:"},
            {"QPrintWidget", "Output &file:", "&Fisier:"},
            {"QPrintSettingsOutput", "Print range", "Ce se imprima"},
            {"QPrintSettingsOutput", "Print all", "Tot"},
            {"QPrintSettingsOutput", "Pages from", "Paginile de la"},
            {"QPrintSettingsOutput", "to", "la"},
            {"QPrintSettingsOutput", "Pages", "Paginile"},
            {"QPrintSettingsOutput", "Current Page", "Pagina curenta"},
            {"QPrintSettingsOutput", "Selection", "Selectia"},
            {"QPrintSettingsOutput", "Page Set:", "Setul de pagini:"},
            {"QPrintSettingsOutput", "Output Settings", "Iesire"},
            {"QPrintSettingsOutput", "Copies:", "Exemplare:"},
            {"QPrintSettingsOutput", "Collate", "Asamblare"},
            {"QPrintSettingsOutput", "Reverse", "Ordine inversa"},
            {"QPrintSettingsOutput", "Copies", "Exemplare"},
            {"QPrintSettingsOutput", "Color Mode", "Culori"},
            {"QPrintSettingsOutput", "Color", "Color"},
            {"QPrintSettingsOutput", "Grayscale", "Tonuri de gri"},
            {"QPrintSettingsOutput", "Double Sided Printing", "Imprimare fata-verso"},
            {"QPrintSettingsOutput", "Off", "Nu"},
            {"QPrintSettingsOutput", "Long side binding", "Legare pe latura lunga"},
            {"QPrintSettingsOutput", "Short side binding", "Legare pe latura scurta"},
            {"QPrintSettingsOutput", "Options", "Optiuni"},
            // the print preview
            {"QPrintPreviewDialog", "Print Preview", "Previzualizare imprimare"},
            {"QPrintPreviewDialog", "Print", "Imprimare"},
            {"QPrintPreviewDialog", "Page setup", "Configurare pagina"},
            {"QPrintPreviewDialog", "Next page", "Pagina urmatoare"},
            {"QPrintPreviewDialog", "Previous page", "Pagina anterioara"},
            {"QPrintPreviewDialog", "First page", "Prima pagina"},
            {"QPrintPreviewDialog", "Last page", "Ultima pagina"},
            {"QPrintPreviewDialog", "Fit width", "Pe latime"},
            {"QPrintPreviewDialog", "Fit page", "Pagina intreaga"},
            {"QPrintPreviewDialog", "Zoom in", "Marire"},
            {"QPrintPreviewDialog", "Zoom out", "Micsorare"},
            {"QPrintPreviewDialog", "Portrait", "Portret"},
            {"QPrintPreviewDialog", "Landscape", "Peisaj"},
            {"QPrintPreviewDialog", "Show single page", "O pagina"},
            {"QPrintPreviewDialog", "Show facing pages", "Doua pagini fata in fata"},
            {"QPrintPreviewDialog", "Show overview of all pages", "Toate paginile"},
            {"QPrintPreviewDialog", "Close", "Inchidere"},
            {"QPrintPreviewDialog", "Export to PDF", "Export in PDF"},
            // the pop-up menu of edit boxes
            {"QLineEdit", "&Undo", "&Anulare"},
            {"QLineEdit", "&Redo", "&Refacere"},
            {"QLineEdit", "Cu&t", "&Decupare"},
            {"QLineEdit", "&Copy", "&Copiere"},
            {"QLineEdit", "&Paste", "&Lipire"},
            {"QLineEdit", "Delete", "Stergere"},
            {"QLineEdit", "Select All", "Selectare tot"},
            {"QWidgetTextControl", "&Undo", "&Anulare"},
            {"QWidgetTextControl", "&Redo", "&Refacere"},
            {"QWidgetTextControl", "Cu&t", "&Decupare"},
            {"QWidgetTextControl", "&Copy", "&Copiere"},
            {"QWidgetTextControl", "&Paste", "&Lipire"},
            {"QWidgetTextControl", "Delete", "Stergere"},
            {"QWidgetTextControl", "Select All", "Selectare tot"},
        };
        // The key joins context and source with the control character 0x1f, which occurs in
        // neither, so the two parts cannot run into each other. The context has to be part of it
        // because one English text may have two translations: "Print range" is "Imprimare
        // interval" under QPrintDialog but "Ce se imprima" under QPrintSettingsOutput. For a key
        // entered twice the later entry would win, as insert() replaces the value.
        QHash<QString, QString> h;
        for (const Entry &e : entries)
            h.insert(QString::fromLatin1(e.context) + QLatin1Char('\x1f') + QString::fromUtf8(e.source),
                     QString::fromUtf8(e.text));
        return h;
    }();
    return texts;
}

// The system's own Romanian for Qt's texts, where Qt's translations have no Romanian.
class RomanianQtTexts : public QTranslator {
public:
    // Builds the same key as romanianTexts(), so the two expressions must change together. The
    // disambiguation text and the plural number are ignored: one source text in one context has
    // one translation. A key that is not in the table gives a null string, which makes Qt go on to
    // the next translator and in the end to the English source.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // QString would take a null pointer as an empty text; leaving here avoids a pointless
        // lookup and gives the same "not translated" answer.
        if (!context || !sourceText)
            return {};
        return romanianTexts().value(QString::fromLatin1(context) + QLatin1Char('\x1f') + QString::fromUtf8(sourceText));
    }
    // The base class judges by the catalogue data it has loaded, and this class loads none.
    // Without the override Qt would take the translator for an empty one and send no
    // LanguageChange event when it is installed.
    bool isEmpty() const override { return false; }
};

// Owns the translators, because QCoreApplication keeps only bare pointers to them. They have to
// live as long as they are installed, hence the static list. Its order is the order of
// installation, the reverse of the order in which Qt searches.
std::vector<std::unique_ptr<QTranslator>> &installed()
{
    static std::vector<std::unique_ptr<QTranslator>> list;
    return list;
}

} // namespace

// Works in three steps: take out the old translators, collect the new ones in the list, then
// install them in list order. For a German locale with Qt's catalogue present the result is
// {"qtbase_de"}; for Romanian without one it is {"ro"}; for a language with no catalogue it is
// empty, and the texts stay in English.
QStringList installQtTranslations(const QLocale &locale)
{
    // Each translator leaves the application before clear() destroys it, so Qt does not hold a
    // pointer to a deleted object.
    for (const auto &t : installed())
        QCoreApplication::removeTranslator(t.get());
    installed().clear();

    // Installed later is searched first: the system's own texts fill only what Qt's catalogue lacks.
    QStringList names;
    // Only the language is compared, not the country, so ro_RO and ro_MD both get the table.
    if (locale.language() == QLocale::Romanian) {
        installed().push_back(std::make_unique<RomanianQtTexts>());
        // Names are put in front while translators are appended, so the returned list reads in
        // search order although the vector is in installation order.
        names.prepend(QStringLiteral("ro"));
    }
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The first catalogue that loads ends the search, so at most one of the two is installed; "qt"
    // is tried only when "qtbase" is missing for this locale.
    for (const QString &catalogue : {QStringLiteral("qtbase"), QStringLiteral("qt")}) {
        auto qt = std::make_unique<QTranslator>();
        // load() goes from the full locale name to shorter ones, so de_DE is also served by
        // qtbase_de. After a failed load the translator is destroyed at the end of the pass.
        if (qt->load(locale, catalogue, QStringLiteral("_"), folder)) {
            // Reports the file really found, without folder and suffix: qtbase_de.qm gives
            // "qtbase_de". It has to be read before the next line moves the pointer away.
            names.prepend(QFileInfo(qt->filePath()).completeBaseName());
            installed().push_back(std::move(qt));
            break;
        }
    }
    // Installed only now, when the list is complete; the table goes in first and Qt's catalogue
    // last.
    for (const auto &t : installed())
        QCoreApplication::installTranslator(t.get());
    return names;
}

} // namespace platform
