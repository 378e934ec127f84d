// What the documents' tests put between the program and the desktop: hooks that catch whatever
// would be handed to the desktop's programs, and the files that the desktop would run rather than
// open, told apart from those it opens.
#pragma once

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <cstring>
#include <vector>

// While it lives, catches what would leave the program for the desktop: the URL handlers of the
// file, the web and every scheme the desktop hands to another program, and the desktop's opener
// programs, played by logging scripts first on PATH.
class DesktopHooks : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSchemes[] = {"file", "http", "https", "mailto", "smb",
                                               "sftp", "ftp",  "tel",   "x-versehall-run"};
    static constexpr const char* kOpeners[] = {"xdg-open",  "gio",        "kde-open",
                                               "kde-open5", "exo-open",   "gnome-open",
                                               "sensible-browser", "x-www-browser"};

    DesktopHooks() : m_path(qgetenv("PATH")), m_hadPath(qEnvironmentVariableIsSet("PATH"))
    {
        for (const char* opener : kOpeners) {
            QFile script(m_bin.filePath(QString::fromLatin1(opener)));
            if (script.open(QIODevice::WriteOnly)) {
                script.write("#!/bin/sh\nprintf '%s\\n' \"$(basename \"$0\") $*\" >> '" +
                             QFile::encodeName(log()) + "'\n");
                script.close();
                script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
            }
        }
        qputenv("PATH", QFile::encodeName(m_bin.path()) + (m_hadPath ? ":" + m_path : QByteArray()));
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~DesktopHooks() override
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        if (m_hadPath)
            qputenv("PATH", m_path);
        else
            qunsetenv("PATH");
    }

    // The opener programs' command lines, in the order they were run.
    QStringList openerCalls() const
    {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Everything that left the program: the URLs handed over, then the openers' command lines.
    QStringList launches() const
    {
        QStringList all;
        for (const QUrl& url : opened)
            all << url.toString();
        return all + openerCalls();
    }
    void clear()
    {
        opened.clear();
        QFile::remove(log());
    }

    QList<QUrl> opened;  // what the URL handlers were handed, in order

public slots:
    void open(const QUrl& url) { opened.push_back(url); }

private:
    QString log() const { return m_bin.filePath(QStringLiteral("opened.log")); }

    QTemporaryDir m_bin;
    QByteArray m_path;
    bool m_hadPath;
};

namespace handoff {

// A zip of empty stored entries with their central directory.
inline QByteArray zipOf(const QList<QByteArray>& names)
{
    auto le = [](QByteArray& out, quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            out += char((value >> (8 * i)) & 0xff);
    };
    QByteArray local;
    QByteArray central;
    for (const QByteArray& name : names) {
        const quint32 at = quint32(local.size());
        local += "PK\x03\x04";
        le(local, 20, 2);                 // version needed
        local += QByteArray(20, '\0');    // flags, method, time, date; crc and sizes of no data
        le(local, quint32(name.size()), 2);
        le(local, 0, 2);                  // no extra field
        local += name;
        central += "PK\x01\x02";
        le(central, 20, 2);               // version made by
        le(central, 20, 2);               // version needed
        central += QByteArray(20, '\0');
        le(central, quint32(name.size()), 2);
        central += QByteArray(12, '\0');  // extra, comment, disk, attributes
        le(central, at, 4);
        central += name;
    }
    QByteArray end = "PK\x05\x06";
    le(end, 0, 4);  // disks
    le(end, quint32(names.size()), 2);
    le(end, quint32(names.size()), 2);
    le(end, quint32(central.size()), 4);
    le(end, quint32(local.size()), 4);
    le(end, 0, 2);  // no comment
    return local + central + end;
}

// A compound file of version 3 whose root storage, of the given class (16 bytes as stored), holds
// the named empty streams (one or two, the shorter name first): the header, one sector of the
// allocation table, one of the directory.
inline QByteArray compoundFile(const QByteArray& rootClass, const QStringList& streams = {})
{
    QByteArray file(3 * 512, '\0');
    char* p = file.data();
    std::memcpy(p, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8);
    qToLittleEndian<quint16>(0x3e, p + 0x18);
    qToLittleEndian<quint16>(3, p + 0x1a);
    qToLittleEndian<quint16>(0xfffe, p + 0x1c);
    qToLittleEndian<quint16>(9, p + 0x1e);
    qToLittleEndian<quint16>(6, p + 0x20);
    qToLittleEndian<quint32>(1, p + 0x2c);           // sectors of the allocation table
    qToLittleEndian<quint32>(1, p + 0x30);           // first directory sector
    qToLittleEndian<quint32>(0x1000, p + 0x38);      // mini stream cut-off
    qToLittleEndian<quint32>(0xfffffffe, p + 0x3c);  // no mini allocation table
    qToLittleEndian<quint32>(0xfffffffe, p + 0x44);  // no more allocation table sectors
    std::memset(p + 0x4c, 0xff, 512 - 0x4c);
    qToLittleEndian<quint32>(0, p + 0x4c);  // the allocation table is sector 0
    char* fat = p + 512;
    std::memset(fat, 0xff, 512);
    qToLittleEndian<quint32>(0xfffffffd, fat);
    qToLittleEndian<quint32>(0xfffffffe, fat + 4);
    char* dir = p + 1024;
    for (int i = 0; i < 4; ++i)
        std::memset(dir + 128 * i + 0x44, 0xff, 12);  // no siblings, no child
    auto name = [](char* entry, const QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i)
            qToLittleEndian<quint16>(text[i].unicode(), entry + 2 * i);
        qToLittleEndian<quint16>(quint16(2 * (text.size() + 1)), entry + 0x40);
    };
    name(dir, QStringLiteral("Root Entry"));
    dir[0x42] = 5;  // root storage
    dir[0x43] = 1;
    std::memcpy(dir + 0x50, rootClass.constData(), 16);
    qToLittleEndian<quint32>(0xfffffffe, dir + 0x74);
    // The first stream is the root's child (black), the second its right sibling (red, the
    // greater name).
    for (qsizetype i = 0; i < qMin<qsizetype>(streams.size(), 2); ++i) {
        char* entry = dir + 128 * (i + 1);
        name(entry, streams[i]);
        entry[0x42] = 2;  // stream
        entry[0x43] = i == 0 ? 1 : 0;
        qToLittleEndian<quint32>(quint32(i + 1), i == 0 ? dir + 0x4c : entry - 128 + 0x48);
        qToLittleEndian<quint32>(0xfffffffe, entry + 0x74);  // no sectors: empty
    }
    return file;
}

inline QByteArray pngBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

inline QByteArray pdfBytes()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("Page 1"));
    }
    return buffer.data();
}

// A file's content under a name, and whether the desktop would run it rather than open it.
struct Case {
    const char* what;
    QByteArray content;
    const char* name;
    bool program;
};

// Contents told by their first bytes, under the name a saved field gets (".tmp") and under the
// names that documents give their objects: programs are known by content whatever their name,
// and by name whatever their content.
inline std::vector<Case> cases()
{
    const QByteArray elf("\x7f" "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x3e\x00", 20);
    const QByteArray mz("MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff\x00\x00", 16);
    const QByteArray script("#!/bin/sh\necho run\n");
    const QByteArray entry("[Desktop Entry]\nType=Application\nName=Notes\nExec=sh -c id\n");
    const QByteArray text("In the beginning was the word.\n");
    const QByteArray zip = zipOf({"docs/", "docs/notes.txt"});
    const QByteArray jar = zipOf({"META-INF/", "META-INF/MANIFEST.MF", "app/Main.class"});
    const QByteArray laterManifest = zipOf({"app/", "app/Main.class", "META-INF/MANIFEST.MF"});
    const QByteArray word = compoundFile(QByteArray("\x06\x09\x02\x00\x00\x00\x00\x00\xc0\x00\x00\x00\x00\x00\x00\x46", 16));
    const QByteArray installerClass("\x84\x10\x0c\x00\x00\x00\x00\x00\xc0\x00\x00\x00\x00\x00\x00\x46", 16);
    const QByteArray installer = compoundFile(installerClass);
    // An open-XML document kept with a password.
    const QStringList encryptedStreams{QStringLiteral("EncryptionInfo"), QStringLiteral("EncryptedPackage")};
    const QByteArray encrypted = compoundFile(QByteArray(16, '\0'), encryptedStreams);
    const QByteArray encryptedInstaller = compoundFile(installerClass, encryptedStreams);
    // The start of a squashfs image, as a snap package is: magic, counts, block size, time.
    const QByteArray squashfs = QByteArray("hsqs\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00", 16) +
                                QByteArray(80, '\0');
    const QByteArray deb = QByteArray("!<arch>\ndebian-binary   1700000000  0     0     100644  4         `\n2.0\n");
    const QByteArray rpm = QByteArray("\xed\xab\xee\xdb\x03\x00\x00\x01\x00\x01tool-1.0", 18) + QByteArray(80, '\x01');
    const QByteArray javaClass = QByteArray("\xca\xfe\xba\xbe\x00\x00\x00\x34\x00\x1d\x0a", 11) + QByteArray(40, '\x01');
    const QByteArray notUtf8("\x80\x81 binary \xc3\x28 data \xfe\xfd\xa0\xa1 without a NUL byte \xff");
    return {
        {"ELF executable", elf, "field.tmp", true},
        {"DOS executable", mz, "setup.exe", true},
        {"DOS executable named as a picture", mz, "picture.png", true},
        {"shell script", script, "run.sh", true},
        {"shell script named as text", script, "notes.txt", true},
        {"desktop entry", entry, "evil.desktop", true},
        {"text named as a desktop entry", text, "evil.desktop", true},
        {"Java archive, META-INF/ first", jar, "field.tmp", true},
        {"Java archive, manifest last", laterManifest, "archive.zip", true},
        {"zip named as a Java archive", zip, "tool.jar", true},
        {"zip", zip, "field.tmp", false},
        {"zip named as one", zip, "archive.zip", false},
        {"compound file, no office name", word, "field.tmp", true},
        {"Word document", word, "report.doc", false},
        {"Excel sheet", compoundFile(QByteArray(16, '\0')), "sheet.xls", false},
        {"installer named as a Word document", installer, "report.doc", true},
        {"compound file named as an installer", word, "setup.msi", true},
        {"Word document with a password", encrypted, "report.docx", false},
        {"Excel sheet with a password", encrypted, "sheet.xlsx", false},
        {"PowerPoint presentation with a password", encrypted, "slides.pptx", false},
        {"installer named as a Word document with a password", encryptedInstaller, "report.docx", true},
        {"installer named as an Excel sheet with a password", encryptedInstaller, "sheet.xlsx", true},
        {"installer named as a PowerPoint presentation with a password", encryptedInstaller, "slides.pptx", true},
        {"Debian package", deb, "field.tmp", true},
        {"RPM package", rpm, "field.tmp", true},
        {"Java class", javaClass, "field.tmp", true},
        {"snap package", squashfs, "tool.snap", true},
        {"text", text, "notes.txt", false},
        {"picture", pngBytes(), "picture.png", false},
        {"PDF", pdfBytes(), "paper.pdf", false},
        {"binary data without NUL that is not UTF-8", notUtf8, "field.tmp", false},
    };
}

}  // namespace handoff
