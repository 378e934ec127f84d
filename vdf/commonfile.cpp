// CQvsCommonFile: containers of a 12-byte header and one zlib stream, packed and unpacked file to
// file through temporary files.
#include "vdf/qvs_vdf.h"

#include "vdf/container.h"

#include "platform/files.h"
#include "platform/qtstring.h"
#include "platform/u16.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr unsigned long kHeaderSize = 12;
// Deflate cannot expand data more than 1032-fold; a header that claims more lies.
constexpr uint64_t kMaxInflateRatio = 1032;

std::string pathOf(const char16_t* path)
{
    return path ? platform::toUtf8(path) : std::string();
}

std::string pathOf(const QString& path)
{
    return path.toStdString();
}

bool writeAll(int fd, const unsigned char* data, size_t length)
{
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        length -= size_t(n);
    }
    return true;
}

// Renames a finished temporary file over the target, giving it the target's permissions (a new
// target gets 0644); on failure the temporary file is removed and the target stays as it was.
bool renameOver(const std::string& temp, const std::string& target)
{
    struct stat st;
    ::chmod(temp.c_str(), ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool isMagic(const char magic[4], const char* name)
{
    return std::memcmp(magic, name, 4) == 0;
}

// The longest file a container may be: the largest content, packed by a compress() that may make
// it a little longer, behind the header. Nothing longer is read, as container or as content.
uint64_t maxSourceLength()
{
    return kHeaderSize + compressBound(vdf::kMaxContainerContent);
}

// Opens a regular, non-empty file no longer than maxSourceLength(), without reading any of it
// and without waiting on a FIFO; the descriptor with *length set, or -1.
int openSource(const std::string& file, size_t* length)
{
    if (file.empty())
        return -1;
    uint64_t size = 0;
    int fd = platform::openRegularFile(file, &size);
    if (fd < 0)
        return -1;
    if (size == 0 || size > maxSourceLength()) {
        ::close(fd);
        return -1;
    }
    *length = size_t(size);
    return fd;
}

// Reads exactly length bytes from the file's position; false on an error or a file cut short.
bool readExactly(int fd, unsigned char* buffer, size_t length)
{
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::read(fd, buffer + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

void readHeader(const unsigned char* bytes, QVSFILEHEADER* header)
{
    std::memcpy(header->magic, bytes, 4);
    header->uncompressedSize = qFromLittleEndian<uint32_t>(bytes + 4);
    header->compressedSize = qFromLittleEndian<uint32_t>(bytes + 8);
}

}  // namespace

CQvsCommonFile::CQvsCommonFile()
    : m_strFileType(QStringLiteral("shm"))
{
}

CQvsCommonFile::CQvsCommonFile(const CQvsCommonFile& other) = default;
CQvsCommonFile& CQvsCommonFile::operator=(const CQvsCommonFile& other) = default;
CQvsCommonFile::~CQvsCommonFile() = default;

void CQvsCommonFile::SetSHM_FileType()
{
    m_strFileType = QStringLiteral("shm");
}

void CQvsCommonFile::SetVDF_FileType()
{
    m_strFileType = QStringLiteral("vdf");
}

void CQvsCommonFile::SetOTF_FileType()
{
    m_strFileType = QStringLiteral("otf");
}

QString CQvsCommonFile::GetDestFile()
{
    return m_strDestPath;
}

unsigned char* CQvsCommonFile::GetSourceBuffer(const char16_t* path, unsigned long& size,
                                               QVSFILEHEADER* header)
{
    size = 0;
    size_t length = 0;
    int fd = openSource(pathOf(path), &length);
    if (fd < 0)
        return nullptr;
    auto* buffer = static_cast<unsigned char*>(std::malloc(length));
    const bool read = buffer && readExactly(fd, buffer, length);
    ::close(fd);
    if (!read) {
        std::free(buffer);
        return nullptr;
    }
    size = length;
    if (header && length > kHeaderSize)
        readHeader(buffer, header);
    return buffer;
}

int CQvsCommonFile::SaveDestBuffer(const char16_t* type, const char16_t* path, unsigned char* data,
                                   unsigned long dataLength, unsigned long contentLength)
{
    std::string file = pathOf(path);
    if (file.empty() || (dataLength > 0 && !data))
        return 0;
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return 0;
    bool ok = true;
    if (type) {
        unsigned char head[kHeaderSize];
        const char* magic = "vdf";
        if (platform::u16cmp(type, u"otf") == 0)
            magic = "otf";
        else if (platform::u16cmp(type, u"shm") == 0)
            magic = "shm";
        std::memcpy(head, magic, 4);
        qToLittleEndian<uint32_t>(uint32_t(contentLength), head + 4);
        qToLittleEndian<uint32_t>(uint32_t(dataLength), head + 8);
        ok = writeAll(fd, head, kHeaderSize);
    }
    ok = ok && writeAll(fd, data, dataLength);
    // A container is about to replace a file: it must be on disk first. Unpacked content is a
    // temporary file read back at once.
    if (ok && type)
        ok = ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    return ok ? 1 : 0;
}

int CQvsCommonFile::CompressData()
{
    unsigned long length = 0;
    unsigned char* source = GetSourceBuffer(platform::u16ptr(m_strSourcePath), length, nullptr);
    if (!source)
        return 0;
    // A content larger than any container may unpack to is not packed: the plain file stays.
    if (length > vdf::kMaxContainerContent) {
        std::free(source);
        return 0;
    }
    uLongf bound = compressBound(uLong(length));
    auto* packed = static_cast<unsigned char*>(std::malloc(bound));
    if (!packed) {
        std::free(source);
        return 0;
    }
    int rc = compress(packed, &bound, source, uLong(length));
    std::free(source);
    if (rc != Z_OK) {
        std::free(packed);
        return 0;
    }
    int result = SaveDestBuffer(platform::u16ptr(m_strFileType), platform::u16ptr(m_strDestPath),
                                packed, bound, length);
    std::free(packed);
    return result;
}

int CQvsCommonFile::UnCompressData()
{
    size_t length = 0;
    int fd = openSource(pathOf(m_strSourcePath), &length);
    if (fd < 0)
        return 0;
    // The header is read and checked before anything is allocated for the body: the stream must
    // fill the file exactly, and a claimed content that deflate could never produce, or that is
    // larger than any container's content, is refused.
    unsigned char head[kHeaderSize];
    QVSFILEHEADER header;
    if (length <= kHeaderSize || !readExactly(fd, head, kHeaderSize)) {
        ::close(fd);
        return 0;
    }
    readHeader(head, &header);
    header.magic[3] = 0;
    bool known = isMagic(header.magic, "vdf") || isMagic(header.magic, "shm") ||
                 isMagic(header.magic, "otf");
    if (!known || length != uint64_t(header.compressedSize) + kHeaderSize ||
        uint64_t(header.uncompressedSize) > uint64_t(header.compressedSize) * kMaxInflateRatio ||
        header.uncompressedSize > vdf::kMaxContainerContent) {
        ::close(fd);
        return 0;
    }
    auto* source = static_cast<unsigned char*>(std::malloc(header.compressedSize));
    const bool read = source && readExactly(fd, source, header.compressedSize);
    ::close(fd);
    if (!read) {
        std::free(source);
        return 0;
    }
    uLongf unpackedLength = header.uncompressedSize;
    auto* unpacked = static_cast<unsigned char*>(std::malloc(unpackedLength ? unpackedLength : 1));
    if (!unpacked) {
        std::free(source);
        return 0;
    }
    int rc = uncompress(unpacked, &unpackedLength, source, header.compressedSize);
    std::free(source);
    int result = 0;
    if (rc == Z_OK)
        result = SaveDestBuffer(nullptr, platform::u16ptr(m_strDestPath), unpacked, unpackedLength,
                                0);
    std::free(unpacked);
    return result;
}

int CQvsCommonFile::GetTempFileIn(const QString& folder)
{
    m_strTempPath.clear();
    std::string prefix = m_strFileType == QLatin1String("otf") ? std::string("~ot")
                                                                 : m_strFileType.left(3).toStdString();
    std::string made = platform::makeTempFile(folder.toStdString(), prefix, ".tmp");
    if (made.empty())
        return 0;
    m_strTempPath = QString::fromStdString(made);
    return 1;
}

int CQvsCommonFile::GetTempFile()
{
    return GetTempFileIn(QDir::tempPath());
}

int CQvsCommonFile::OpenFile(const char16_t* path)
{
    if (!GetTempFile())
        return 0;
    m_strSourcePath = platform::toQString(path);
    m_strDestPath = m_strTempPath;
    if (UnCompressData())
        return 1;
    // Nothing was unpacked: the caller gets no file to delete.
    ::unlink(pathOf(m_strDestPath).c_str());
    return 0;
}

int CQvsCommonFile::SaveFile(const char16_t* path)
{
    QString target = platform::toQString(path);
    if (target.isEmpty())
        return 0;
    // The container is made beside the file and renamed over it, so the plain file stays whole
    // until the packed one is complete.
    if (!GetTempFileIn(QFileInfo(target).absolutePath()))
        return 0;
    m_strSourcePath = target;
    m_strDestPath = m_strTempPath;
    std::string temp = pathOf(m_strTempPath);
    if (!CompressData()) {
        ::unlink(temp.c_str());
        return 0;
    }
    return renameOver(temp, pathOf(target)) ? 1 : 0;
}

namespace vdf {

QString siblingTempFile(const QString& target)
{
    QFileInfo info(target);
    std::string made = platform::makeTempFile(info.absolutePath().toStdString(),
                                              "." + info.fileName().toStdString() + ".", ".tmp");
    return QString::fromStdString(made);
}

int packOver(const QString& plain, const QString& target)
{
    CQvsCommonFile file;
    file.SetVDF_FileType();
    std::string from = pathOf(plain);
    if (!file.SaveFile(platform::u16ptr(plain))) {
        ::unlink(from.c_str());
        return 0;
    }
    return renameOver(from, pathOf(target)) ? 1 : 0;
}

}  // namespace vdf
