#include "formats/xlsx_write_check.h"

#include "formats/xlsx_reader.h"

#include <QFile>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace formats {
namespace {

constexpr uint32_t localHeader = 0x04034b50;
constexpr uint32_t centralHeader = 0x02014b50;
constexpr uint32_t endOfDirectory = 0x06054b50;

uint32_t le16(const unsigned char *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const unsigned char *p) { return le16(p) | le16(p + 2) << 16; }

// Reads a file another thread is writing: at the end of what is there so far it waits for more
// until the writer is done.
class Growing {
public:
    Growing(int fd, const std::atomic<bool> &written) : m_fd(fd), m_written(written) {}

    // Up to size bytes at offset, at least one; 0 at the end of the finished file, -1 on an error.
    ssize_t some(uint64_t offset, void *to, size_t size) const
    {
        for (;;) {
            const bool done = m_written.load(std::memory_order_acquire); // before reading: nothing comes after it
            const ssize_t n = pread(m_fd, to, size, off_t(offset));
            if (n != 0 || done)
                return n;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Exactly size bytes at offset; false when the finished file ends before them.
    bool exactly(uint64_t offset, void *to, size_t size) const
    {
        auto *p = static_cast<unsigned char *>(to);
        while (size > 0) {
            const ssize_t n = some(offset, p, size);
            if (n <= 0)
                return false;
            p += n;
            offset += uint64_t(n);
            size -= size_t(n);
        }
        return true;
    }

private:
    int m_fd;
    const std::atomic<bool> &m_written;
};

} // namespace

XlsxWriteCheck::XlsxWriteCheck(QString path) : m_path(std::move(path))
{
    m_thread = std::thread([this] { follow(); });
}

XlsxWriteCheck::~XlsxWriteCheck()
{
    m_written.store(true, std::memory_order_release);
    if (m_thread.joinable())
        m_thread.join();
}

QString XlsxWriteCheck::finish()
{
    m_written.store(true, std::memory_order_release);
    if (m_thread.joinable())
        m_thread.join();
    if (!m_followed)
        return incompleteXlsxPart(m_path);
    // the package's directory must be sound and name just the parts read, with their sums and sizes
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(m_path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip)
        return incompleteXlsxPart(m_path);
    const std::unique_ptr<zip_t, void (*)(zip_t *)> guard(zip, zip_discard);
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count != zip_int64_t(m_parts.size()))
        return incompleteXlsxPart(m_path);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)
            || !(st.valid & ZIP_STAT_CRC) || !(st.valid & ZIP_STAT_SIZE))
            return incompleteXlsxPart(m_path);
        const auto it = m_parts.find(st.name);
        if (it == m_parts.end() || it->second.crc != st.crc || it->second.size != st.size)
            return incompleteXlsxPart(m_path);
        const QString name = QString::fromUtf8(st.name);
        if ((name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".rels"))) && !it->second.complete)
            return name;
    }
    return {};
}

// Each part as it is written: its local header, then its compressed data unpacked to the end of the
// stream (its head and tail kept for the test of the part, its check sum taken), up to the
// directory that follows the last part. Anything else (a part stored, encrypted or followed by a
// descriptor, an unreadable file) leaves m_followed false.
void XlsxWriteCheck::follow()
{
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    const std::unique_ptr<int, void (*)(int *)> closer(new int(fd), [](int *f) {
        ::close(*f);
        delete f;
    });
    const Growing file(fd, m_written);
    std::vector<unsigned char> in(256 * 1024), out(256 * 1024);
    uint64_t at = 0;
    for (;;) {
        unsigned char h[30];
        if (!file.exactly(at, h, 4))
            return;
        const uint32_t signature = le32(h);
        if (signature == centralHeader || signature == endOfDirectory) {
            m_followed = true;
            return;
        }
        if (signature != localHeader || !file.exactly(at, h, sizeof h))
            return;
        const uint32_t flags = le16(h + 6);
        const uint32_t method = le16(h + 8);
        const uint32_t nameLength = le16(h + 26);
        const uint32_t extraLength = le16(h + 28);
        if ((flags & 0x9) != 0 || method != Z_DEFLATED)
            return;
        std::string name(nameLength, '\0');
        if (!file.exactly(at + sizeof h, name.data(), nameLength))
            return;
        at += sizeof h + nameLength + extraLength;

        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return;
        const std::unique_ptr<z_stream, int (*)(z_stream *)> ender(&z, inflateEnd);
        Part part;
        QByteArray head;
        QByteArray tail;
        uLong crc = crc32(0, nullptr, 0);
        int status = Z_OK;
        while (status != Z_STREAM_END) {
            const ssize_t n = file.some(at, in.data(), in.size());
            if (n <= 0)
                return;
            z.next_in = in.data();
            z.avail_in = uInt(n);
            do {
                z.next_out = out.data();
                z.avail_out = uInt(out.size());
                status = inflate(&z, Z_NO_FLUSH);
                if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                    return;
                const size_t produced = out.size() - z.avail_out;
                const auto *bytes = reinterpret_cast<const char *>(out.data());
                crc = crc32(crc, out.data(), uInt(produced));
                if (head.size() < xmlPartHeadSize)
                    head.append(bytes, std::min<qsizetype>(qsizetype(produced), xmlPartHeadSize - head.size()));
                if (qsizetype(produced) >= xmlPartTailSize)
                    tail = QByteArray(bytes + produced - xmlPartTailSize, xmlPartTailSize);
                else
                    tail = (tail + QByteArray(bytes, qsizetype(produced))).right(xmlPartTailSize);
                part.size += produced;
            } while (status != Z_STREAM_END && z.avail_out == 0);
            at += uint64_t(n) - z.avail_in; // what the stream took of what was read
        }
        part.crc = uint32_t(crc);
        part.complete = completeXmlPart(head, tail, qint64(part.size));
        m_parts[name] = part;
    }
}

} // namespace formats
