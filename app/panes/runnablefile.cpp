#include "app/panes/runnablefile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QtEndian>

#include <iterator>

namespace {

// Enough of a file's start to tell it by its first bytes.
constexpr qint64 kSniffBytes = 512;

// Starts of programs and of the packages that install them, whatever the file is called: scripts,
// ELF and DOS/Windows executables, Debian and RPM packages, Java classes.
const char* const kRunnableMagic[] = {
    "#!", "\x7f" "ELF", "MZ", "!<arch>\ndebian-binary", "\xed\xab\xee\xdb", "\xca\xfe\xba\xbe",
};

// Types the desktop runs rather than opens (with their subtypes: scripts are executables).
const char* const kRunnableTypes[] = {
    "application/x-executable",
    "application/x-pie-executable",
    "application/x-sharedlib",
    "application/x-shellscript",
    "application/x-desktop",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/x-dosexec",
    "application/vnd.microsoft.portable-executable",
    "application/x-msi",
    "application/x-ms-shortcut",
    "application/x-java-archive",
    "application/x-java-jnlp-file",
    "application/x-java",
    "application/vnd.appimage",
    "application/x-iso9660-appimage",
    "application/vnd.flatpak",
    "application/vnd.flatpak.ref",
    "application/vnd.flatpak.repo",
    "application/vnd.snap",
    "application/vnd.debian.binary-package",
    "application/x-rpm",
};

// Office documents that are kept in compound files. Open-XML documents are zips, but one with a
// password is a compound file under the same name (its streams EncryptionInfo and
// EncryptedPackage).
const char* const kCompoundOfficeTypes[] = {
    "application/msword",
    "application/vnd.ms-excel",
    "application/vnd.ms-powerpoint",
    "application/vnd.visio",
    "application/vnd.ms-works",
    "application/vnd.ms-publisher",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
    "application/vnd.openxmlformats-officedocument.presentationml.presentation",
};

const char kCompoundMagic[] = "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1";
// The classes of an installer's root storage, {000C10xx-0000-0000-C000-000000000046} (packages,
// patches, transforms), as stored, less their first byte.
const QByteArray kInstallerClassTail("\x10\x0c\x00\x00\x00\x00\x00\xc0\x00\x00\x00\x00\x00\x00\x46", 15);

bool isType(const QMimeType& type, const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (type.inherits(QLatin1String(names[i])))
            return true;
    }
    return false;
}

bool isRunnableType(const QMimeType& type)
{
    return isType(type, kRunnableTypes, std::size(kRunnableTypes));
}

quint64 le(const QByteArray& bytes, qsizetype at, int size)
{
    if (at < 0 || at + size > bytes.size())
        return 0;
    const char* p = bytes.constData() + at;
    switch (size) {
    case 2: return qFromLittleEndian<quint16>(p);
    case 4: return qFromLittleEndian<quint32>(p);
    default: return qFromLittleEndian<quint64>(p);
    }
}

bool startsWithNoCase(const QByteArray& bytes, const char* start)
{
    const QByteArray wanted(start);
    return bytes.left(wanted.size()).compare(wanted, Qt::CaseInsensitive) == 0;
}

// A zip that the Java launcher runs: its first entry is the folder META-INF/, or the central
// directory (found the way the launcher finds it) names META-INF/MANIFEST.MF.
bool isJavaArchive(QFile& file, const QByteArray& head)
{
    if (startsWithNoCase(head.mid(30, qsizetype(le(head, 26, 2))), "META-INF/"))
        return true;
    // The end record is the one whose comment reaches the end of the file.
    const qint64 size = file.size();
    const qint64 tailAt = qMax<qint64>(0, size - (22 + 0xffff));
    if (!file.seek(tailAt))
        return false;
    const QByteArray tail = file.read(size - tailAt);
    const QByteArrayView endMagic("PK\x05\x06", 4);
    qsizetype end = tail.lastIndexOf(endMagic);
    while (end >= 0 && end + 22 + qsizetype(le(tail, end + 20, 2)) != tail.size())
        end = end > 0 ? tail.lastIndexOf(endMagic, end - 1) : -1;
    if (end < 0)
        return false;
    quint64 entries = le(tail, end + 10, 2);
    quint64 directoryAt = le(tail, end + 16, 4);
    if (entries == 0xffff || directoryAt == 0xffffffff) {
        // A zip64 archive: the end record's locator lies just before it.
        const qsizetype locator = end - 20;
        if (locator < 0 || !tail.mid(locator).startsWith("PK\x06\x07") ||
            !file.seek(qint64(le(tail, locator + 8, 8))))
            return false;
        const QByteArray record = file.read(56);
        if (record.size() != 56 || !record.startsWith("PK\x06\x06"))
            return false;
        entries = le(record, 32, 8);
        directoryAt = le(record, 48, 8);
    }
    if (directoryAt >= quint64(size) || !file.seek(qint64(directoryAt)))
        return false;
    for (quint64 i = 0; i < entries; ++i) {
        const QByteArray entry = file.read(46);
        if (entry.size() != 46 || !entry.startsWith("PK\x01\x02"))
            return false;
        const QByteArray name = file.read(qint64(le(entry, 28, 2)));
        if (name.compare(QByteArrayView("META-INF/MANIFEST.MF"), Qt::CaseInsensitive) == 0)
            return true;
        const qint64 rest = qint64(le(entry, 30, 2) + le(entry, 32, 2));
        if (file.skip(rest) != rest)
            return false;
    }
    return false;
}

// The same compound container holds office documents and installer packages. Under an office
// document's name, with a root that is not an installer's, it goes to the office program; any
// other one (a saved field's name tells nothing) may be an installer.
bool isRunnableCompound(QFile& file, const QByteArray& head, const QString& name)
{
    bool office = false;
    for (const QMimeType& type : QMimeDatabase().mimeTypesForFileName(name))
        office = office || isType(type, kCompoundOfficeTypes, std::size(kCompoundOfficeTypes));
    if (!office)
        return true;
    // The root storage is the first entry of the first directory sector; the header takes up the
    // sector before sector 0.
    const quint64 shift = le(head, 0x1e, 2);
    const quint64 directory = le(head, 0x30, 4);
    if ((shift != 9 && shift != 12) || directory >= 0xfffffffa ||
        !file.seek(qint64((directory + 1) << shift) + 0x50))
        return true;
    const QByteArray rootClass = file.read(16);
    return rootClass.size() != 16 || rootClass.mid(1) == kInstallerClassTail;
}

}  // namespace

bool IsRunnableFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isExecutable())
        return true;
    const QMimeDatabase types;
    if (isRunnableType(types.mimeTypeForFile(path, QMimeDatabase::MatchExtension)))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(kSniffBytes);
    for (const char* magic : kRunnableMagic) {
        if (head.startsWith(magic))
            return true;
    }
    if (head.trimmed().startsWith("[Desktop Entry]") || isRunnableType(types.mimeTypeForData(head)))
        return true;
    if (head.startsWith(kCompoundMagic))
        return isRunnableCompound(file, head, info.fileName());
    return head.startsWith("PK\x03\x04") && isJavaArchive(file, head);
}
