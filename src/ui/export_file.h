#pragma once

#include "ui/grid_export.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>

struct lxw_workbook;

// The files of the exports: written under a temporary name beside the target and put in place
// only when complete.
namespace ui {

// The operator's words for a failed file operation (errno) on path.
QString reasonOf(int error, const QString &path);
ExportError createError(int error, const QString &target);
ExportError writeError(const QString &reason, const QString &target);

// The file being written: a hidden temporary file in the target's folder, renamed over the target
// by commit(); removed when the export ends any other way.
class StagedFile {
public:
    explicit StagedFile(const QString &target);
    ~StagedFile()
    {
        if (m_temp.isEmpty())
            return;
        m_file.close();
        QFile::remove(m_temp);
    }
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    const QString &target() const { return m_target; }

    void write(const QByteArray &bytes)
    {
        qint64 done = 0;
        while (done < bytes.size()) {
            errno = 0;
            const qint64 n = m_file.write(bytes.constData() + done, bytes.size() - done);
            if (n <= 0)
                throw writeError(reasonOf(n < 0 && errno ? errno : ENOSPC, m_target), m_target);
            done += n;
        }
    }

    // Closes the file for a library that writes it by name; returns that name.
    QString handOver()
    {
        m_file.close();
        return m_temp;
    }

    // Closes the file and puts it in place of the target.
    void commit();

private:
    QString m_target;
    QString m_temp;
    QFile m_file;
};

// Text output collected in blocks and written to the staged file.
class TextSink {
public:
    explicit TextSink(StagedFile &file) : m_file(file) {}
    TextSink &operator<<(const QString &text)
    {
        m_buffer += text.toUtf8();
        if (m_buffer.size() >= 256 * 1024)
            flush();
        return *this;
    }
    TextSink &operator<<(const char *text)
    {
        m_buffer += text;
        return *this;
    }
    void flush()
    {
        m_file.write(m_buffer);
        m_buffer.clear();
    }

private:
    StagedFile &m_file;
    QByteArray m_buffer;
};


// Text for XML content and attributes (control characters left out).
QString xmlEscaped(const QString &text);

// Closes a workbook written by the spreadsheet library to tempPath (the staged file handed over)
// and raises the export's error when the file is not complete; target names the file in messages.
void closeWorkbook(lxw_workbook *book, const QString &tempPath, const QString &target);

} // namespace ui
