#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>

namespace formats {

// The check of incompleteXlsxPart() made while a writer puts the package in place: a thread of its
// own reads each part back as it reaches the file and unpacks it, so that the check ends about when
// the writing does instead of unpacking the whole package after it. Start it before the writer
// writes the file at path (an existing file the writer truncates, or none yet); finish() once the
// writer has closed the file.
class XlsxWriteCheck {
public:
    explicit XlsxWriteCheck(QString path);
    ~XlsxWriteCheck();
    XlsxWriteCheck(const XlsxWriteCheck &) = delete;
    XlsxWriteCheck &operator=(const XlsxWriteCheck &) = delete;

    // What incompleteXlsxPart(path) gives: the first XML part cut short, empty when every part is
    // complete. A package the thread could not follow to its end is checked again after the writing.
    QString finish();
    // Whether finish() gave what the thread found while the file was written (else the check ran
    // again on the finished file).
    bool followed() const { return m_followed; }

private:
    struct Part {
        uint32_t crc = 0;
        uint64_t size = 0;
        bool complete = false;
    };
    void follow();

    QString m_path;
    std::atomic<bool> m_written{false};
    bool m_followed = false;             // every part up to the directory read (set by the thread)
    std::map<std::string, Part> m_parts; // by name (filled by the thread)
    std::thread m_thread;
};

} // namespace formats
