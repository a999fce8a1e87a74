/*
 * Writes an export under a temporary name beside its target and turns failures into messages in
 * the operator's language. StagedFile creates the temporary file and either takes bytes itself or
 * is handed over by name to the spreadsheet library; commit() then renames it over the target. For
 * a workbook, closeWorkbook() has to succeed before commit(), because closing is what produces the
 * file. The system's error code is picked up right after a failing step, worded by reasonOf() and
 * wrapped in an ExportError.
 */
#include "ui/export_file.h"

#include "formats/xlsx_reader.h"
#include "formats/xlsx_write_check.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <xlsxwriter.h>

namespace ui {
namespace {

QString folderOf(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    // encodeName gives the same bytes QFile uses for the name, so the rename finds the file that
    // was opened through Qt.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace

// The operator's words for a failed file operation.
QString reasonOf(int error, const QString &path)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("directorul \"%1\" nu exista").arg(folderOf(path));
    case EACCES:
    case EPERM:
        return QStringLiteral("nu aveti drept de scriere in directorul \"%1\"").arg(folderOf(path));
    case EROFS:
        return QStringLiteral("directorul \"%1\" este doar pentru citire").arg(folderOf(path));
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("discul este plin");
    case EFBIG:
        return QStringLiteral("fisierul depaseste marimea permisa");
    case ENAMETOOLONG:
        return QStringLiteral("numele \"%1\" este prea lung pentru sistemul de fisiere")
            .arg(QFileInfo(path).fileName());
    case EINVAL:
    case EILSEQ:
        return QStringLiteral("numele \"%1\" nu este acceptat de sistemul de fisiere").arg(QFileInfo(path).fileName());
    case EISDIR:
        return QStringLiteral("\"%1\" este un director").arg(QDir::toNativeSeparators(path));
    case EIO:
        return QStringLiteral("eroare de intrare/iesire a discului");
    default:
        return QString::fromStdString(std::generic_category().message(error));
    }
}

ExportError createError(int error, const QString &target)
{
    // Both values go into one arg() call, which fills the places in a single pass: a "%2" inside a
    // file name stays as it is.
    return ExportError(QStringLiteral("EFCreateError"),
                       QStringLiteral("Nu se poate crea fisierul \"%1\": %2")
                           .arg(QDir::toNativeSeparators(target), reasonOf(error, target)));
}

ExportError writeError(const QString &reason, const QString &target)
{
    return ExportError(QStringLiteral("EWriteError"), QStringLiteral("Eroare la scrierea fisierului \"%1\": %2")
                                                          .arg(QDir::toNativeSeparators(target), reason));
}

QString xmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        // Each character is judged once, so an added "&" is not escaped again: "a<b&c" becomes
        // "a&lt;b&amp;c".
        switch (ch.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\t':
        case '\n':
        case '\r': out += ch; break;
        default:
            if (ch.unicode() >= 0x20 && ch.unicode() != 0xFFFE && ch.unicode() != 0xFFFF)
                out += ch; // control characters have no place in XML
            break;
        }
    }
    return out;
}

// The absolute path is fixed here, so a later change of the working directory cannot move the
// target.
StagedFile::StagedFile(const QString &target) : m_target(QFileInfo(target).absoluteFilePath())
{
    // Staying in the target's folder keeps both names on one file system, where a rename needs no
    // copying.
    const QString folder = QFileInfo(m_target).absolutePath();
    for (int attempt = 0;; ++attempt) {
        m_temp = folder + QStringLiteral("/.kuv-export-")
            + QString::number(QRandomGenerator::global()->generate64(), 36) + QStringLiteral(".tmp");
        m_file.setFileName(m_temp);
        errno = 0;
        // NewOnly refuses a name that already exists instead of overwriting it; Unbuffered makes a
        // failed write show at the write itself.
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        const int error = errno;
        // A name already taken is replaced by a new random one; attempts 0 to 9 may go on, so the
        // eleventh collision is raised as an error.
        if (error == EEXIST && attempt < 10)
            continue;
        m_temp.clear();
        throw createError(error, m_target);
    }
}

void StagedFile::commit()
{
    // A file handed over is already closed. An error on closing is raised before the target is
    // touched, and m_temp is still set, so the destructor removes the temporary file.
    if (m_file.isOpen()) {
        errno = 0;
        m_file.close();
        if (m_file.error() != QFileDevice::NoError)
            throw writeError(errno ? reasonOf(errno, m_target) : m_file.errorString(), m_target);
    }
    std::error_code ec;
    // Unlike QFile::rename, this replaces an existing target.
    std::filesystem::rename(fsPath(m_temp), fsPath(m_target), ec);
    if (ec)
        throw createError(ec.value(), m_target);
    // An empty m_temp tells the destructor that nothing is left to remove.
    m_temp.clear();
}

void closeWorkbook(lxw_workbook *book, const QString &tempPath, const QString &target)
{
    // the parts are checked as they are written, on a thread of their own
    formats::XlsxWriteCheck check(tempPath);
    errno = 0;
    // This writes the file and frees the workbook even when it fails, so book must not be used
    // afterwards.
    const lxw_error error = workbook_close(book);
    const int systemError = errno;
    // The library does not report every failed write of its own; the system's error, when it is one
    // of writing, names the cause better than the library's text.
    const bool writing = systemError == ENOSPC || systemError == EFBIG || systemError == EIO
#ifdef EDQUOT
        || systemError == EDQUOT
#endif
        ;
    const auto reason = [&](const QString &otherwise) {
        return writing ? reasonOf(systemError, target) : otherwise;
    };
    if (error == LXW_ERROR_CREATING_XLSX_FILE)
        throw ExportError(QStringLiteral("EFCreateError"),
                          QStringLiteral("Nu se poate crea fisierul \"%1\": %2")
                              .arg(QDir::toNativeSeparators(target), reason(QString::fromUtf8(lxw_strerror(error)))));
    if (error != LXW_NO_ERROR)
        throw writeError(reason(QString::fromUtf8(lxw_strerror(error))), target);
    // Reached only when the library reported success; a part named here still makes the export
    // fail.
    const QString part = check.finish();
    if (!part.isEmpty())
        throw writeError(reason(QStringLiteral("foaia de calcul a ramas incompleta (%1): discul este plin sau "
                                               "fisierul depaseste marimea permisa")
                                    .arg(part)),
                         target);
}

} // namespace ui
