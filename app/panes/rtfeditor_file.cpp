// Opening and saving the editor's documents: rich text through our own reader and writer, plain
// text in UTF-8 or UTF-16 (kept as it was read), files replaced by rename so that a failed save
// leaves the old file whole.
#include "app/panes/rtfeditor.h"

#include "app/panes/rtfeditor_rtf.h"

#include "platform/files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// How a plain text document was stored, so that saving keeps it.
const char* const kEncodingProperty = "qvsPlainTextEncoding";
const char* const kCrLfProperty = "qvsPlainTextCrLf";

enum class TextEncoding { Utf8, Utf8Bom, Utf16Le, Utf16Be };

bool decodePlain(const QByteArray& bytes, QString* text, TextEncoding* encoding, bool* crlf,
                 QString* error)
{
    TextEncoding enc = TextEncoding::Utf8;
    QByteArray body = bytes;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        enc = TextEncoding::Utf8Bom;
        body = bytes.mid(3);
    } else if (bytes.startsWith("\xFF\xFE")) {
        enc = TextEncoding::Utf16Le;
        body = bytes.mid(2);
    } else if (bytes.startsWith("\xFE\xFF")) {
        enc = TextEncoding::Utf16Be;
        body = bytes.mid(2);
    }
    QString out;
    if (enc == TextEncoding::Utf16Le || enc == TextEncoding::Utf16Be) {
        QStringDecoder dec(enc == TextEncoding::Utf16Le ? QStringConverter::Utf16LE
                                                        : QStringConverter::Utf16BE);
        out = dec.decode(body);
    } else {
        if (body.contains('\0')) {
            if (error)
                *error = QStringLiteral("The file holds binary data, not text.");
            return false;
        }
        QStringDecoder dec(QStringConverter::Utf8);
        out = dec.decode(body);
        // Text that is not UTF-8 is taken as Windows' Western code page, the usual older one.
        if (dec.hasError())
            out = richedit::decodeBytes(body.toStdString(), 1252);
    }
    if (out.contains(QChar(0))) {
        if (error)
            *error = QStringLiteral("The file holds binary data, not text.");
        return false;
    }
    if (text)
        *text = out;
    if (encoding)
        *encoding = enc;
    if (crlf)
        *crlf = out.contains(QLatin1String("\r\n"));
    return true;
}

QByteArray encodePlain(const QTextDocument* doc)
{
    const auto enc = TextEncoding(doc->property(kEncodingProperty).toInt());
    const QString eol = doc->property(kCrLfProperty).toBool() ? QStringLiteral("\r\n")
                                                              : QStringLiteral("\n");
    QString text;
    const QString raw = doc->toRawText();
    text.reserve(raw.size());
    for (QChar c : raw) {
        if (c.unicode() == 0x2029 || c.unicode() == 0x2028)
            text.append(eol);
        else if (c.unicode() != 0xFFFC)
            text.append(c);
    }
    switch (enc) {
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: {
        QStringEncoder encoder(enc == TextEncoding::Utf16Le ? QStringConverter::Utf16LE
                                                            : QStringConverter::Utf16BE,
                               QStringConverter::Flag::WriteBom);
        return encoder.encode(text);
    }
    case TextEncoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    default:
        return text.toUtf8();
    }
}

void setPlainTextOf(QTextDocument* doc, const QString& text, TextEncoding enc, bool crlf)
{
    richedit::buildPlainDocument(text, doc);
    doc->setProperty(kEncodingProperty, int(enc));
    doc->setProperty(kCrLfProperty, crlf);
}

// The new content of a document, read but not yet put in place.
struct Loaded {
    bool rich = false;
    richedit::RtfContent content;
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    bool crlf = false;
};

// Reads bytes of the format: rich text, or plain text for SF_TEXT and for bytes that do not
// open as rich text (as the system's editor does). FALSE with *error when neither reads.
bool load(const QByteArray& bytes, int format, Loaded& out, QString* error)
{
    if (format == SF_RTF) {
        QString rtfError;
        if (richedit::readRtf(bytes, out.content, &rtfError)) {
            out.rich = true;
            return true;
        }
        if (bytes.trimmed().startsWith("{\\rtf")) {
            if (error)
                *error = rtfError;
            return false;
        }
    }
    return decodePlain(bytes, &out.text, &out.encoding, &out.crlf, error);
}

void place(const Loaded& in, QTextDocument* doc)
{
    if (in.rich) {
        richedit::buildDocument(in.content, doc);
        doc->setProperty(kEncodingProperty, QVariant());
        doc->setProperty(kCrLfProperty, QVariant());
    } else {
        setPlainTextOf(doc, in.text, in.encoding, in.crlf);
    }
}

FILETIME toFileTime(const QDateTime& t)
{
    // 100-nanosecond steps since 1601-01-01.
    const quint64 v = quint64(t.toMSecsSinceEpoch()) * 10000ULL + 116444736000000000ULL;
    return {uint32_t(v & 0xFFFFFFFFu), uint32_t(v >> 32)};
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// An open file's descriptor, closed with the object.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QString tooLargeText(const QString& path)
{
    return QStringLiteral("%1 is too large to open: the editor opens files of up to %2 MiB.")
        .arg(path)
        .arg(kRtfMaxFileBytes >> 20);
}

// Reads the open file fd, of size bytes when it was opened, whole when it holds no more than limit
// bytes. FALSE with *error when it holds more (then tooLarge is the error), when a read fails, or
// when a read would wait: the descriptor does not block, and a file whose data is still to come
// is one that cannot be read.
BOOL readOpenFile(int fd, uint64_t size, qint64 limit, const QString& path,
                  const QString& tooLargeError, QByteArray* bytes, QString* error)
{
    const auto tooLarge = [&]() {
        setError(error, tooLargeError);
        return FALSE;
    };
    if (size > uint64_t(limit))
        return tooLarge();
    // The file may grow while it is read: one byte beyond the limit is enough to refuse it.
    QByteArray read;
    char chunk[65536];
    while (read.size() <= limit) {
        const ssize_t got = ::read(fd, chunk, size_t(qMin<qint64>(limit + 1 - read.size(),
                                                                   qint64(sizeof chunk))));
        if (got == 0)
            break;
        if (got > 0) {
            read.append(chunk, got);
            continue;
        }
        const int err = errno;
        if (err == EINTR)
            continue;
        setError(error, err == EAGAIN || err == EWOULDBLOCK
                            ? QStringLiteral("Cannot read %1: it waits for data that may never "
                                             "come.")
                                  .arg(path)
                            : QStringLiteral("Cannot read %1: %2")
                                  .arg(path, QString::fromLocal8Bit(std::strerror(err))));
        return FALSE;
    }
    if (read.size() > limit)
        return tooLarge();
    if (bytes)
        *bytes = std::move(read);
    return TRUE;
}

}  // namespace

DWORD RtfStreamRead(QIODevice* cookie, char* buffer, LONG size, LONG* done)
{
    if (done)
        *done = 0;
    if (!cookie || !buffer || size <= 0 || !done || !cookie->isReadable())
        return 0;
    const qint64 n = cookie->read(buffer, size);
    if (n > 0)
        *done = LONG(n);
    return 0;
}

DWORD RtfStreamWrite(QIODevice* cookie, const char* buffer, LONG size, LONG* done)
{
    if (done)
        *done = 0;
    if (!cookie || !buffer || size < 0 || !done || !cookie->isWritable())
        return 0;
    const qint64 n = cookie->write(buffer, size);
    if (n > 0)
        *done = LONG(n);
    return 0;
}

BOOL RtfParse(const QByteArray& bytes, QTextDocument* doc, QString* error)
{
    if (!doc)
        return FALSE;
    richedit::RtfContent content;
    if (!richedit::readRtf(bytes, content, error)) {
        doc->clear();
        return FALSE;
    }
    richedit::buildDocument(content, doc);
    return TRUE;
}

BOOL RtfDecodePlainText(const QByteArray& bytes, QString* text, QString* error)
{
    return decodePlain(bytes, text, nullptr, nullptr, error);
}

int RtfStreamFormatOf(const QString& path)
{
    return path.size() > 3 && path.endsWith(QLatin1String("TXT"), Qt::CaseInsensitive) ? SF_TEXT
                                                                                        : SF_RTF;
}

BOOL RtfStreamIn(QTextEdit* edit, const QByteArray& bytes, int format, QString* error)
{
    if (!edit)
        return FALSE;
    Loaded loaded;
    if (!load(bytes, format, loaded, error))
        return FALSE;
    place(loaded, edit->document());
    return TRUE;
}

QByteArray RtfStreamOut(QTextEdit* edit, int format)
{
    if (!edit)
        return {};
    return format == SF_TEXT ? encodePlain(edit->document()) : RtfGenerate(edit->document());
}

BOOL RtfReadFile(const QString& path, QByteArray* bytes, QString* error)
{
    RtfFileReads reads;
    return RtfReadFileOnce(path, &reads, bytes, nullptr, error);
}

BOOL RtfReadFileOnce(const QString& path, RtfFileReads* reads, QByteArray* bytes, RtfFileId* file,
                     QString* error)
{
    assert(reads);
    if (bytes)
        bytes->clear();
    if (file)
        *file = {};
    const auto answer = [&](const RtfFileId& id, const RtfFileReads::Read& read) {
        if (file)
            *file = id;
        if (!read.ok) {
            setError(error, read.error);
            return FALSE;
        }
        if (bytes)
            *bytes = read.bytes;
        return TRUE;
    };
    // A file met before is known by its name's identity and is not opened again; a name that
    // leads to no file, or to no regular one, is refused by the open below without a read.
    const std::string native = QFile::encodeName(path).toStdString();
    struct stat st;
    if (::stat(native.c_str(), &st) == 0) {
        const RtfFileId id{quint64(st.st_dev), quint64(st.st_ino)};
        if (const auto known = reads->files.find(id); known != reads->files.end())
            return answer(id, known->second);
    }
    // Only a regular file is opened, and without waiting: a FIFO or a device has no size to
    // compare with the limit and may never end, or never start.
    uint64_t size = 0;
    std::string refused;
    const Descriptor opened{platform::openRegularFile(native, &size, &refused)};
    if (opened.fd < 0) {
        setError(error,
                 QStringLiteral("Cannot open %1: %2").arg(path, QString::fromLocal8Bit(refused)));
        return FALSE;
    }
    // The name may lead to another file by now: the open file is the one that counts.
    if (::fstat(opened.fd, &st) != 0) {
        setError(error, QStringLiteral("Cannot read %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        return FALSE;
    }
    const RtfFileId id{quint64(st.st_dev), quint64(st.st_ino)};
    if (const auto known = reads->files.find(id); known != reads->files.end())
        return answer(id, known->second);
    RtfFileReads::Read read;
    const qint64 limit = std::min(reads->left, kRtfMaxFileBytes);
    const QString tooLarge =
        limit == kRtfMaxFileBytes
            ? tooLargeText(path)
            : QStringLiteral("%1 is left out: with it, the files read together would hold more "
                             "than the %2 MiB the editor opens.")
                  .arg(path)
                  .arg(kRtfMaxFileBytes >> 20);
    read.ok = readOpenFile(opened.fd, size, limit, path, tooLarge, &read.bytes, &read.error);
    if (read.ok)
        reads->left -= read.bytes.size();
    return answer(id, reads->files.emplace(id, std::move(read)).first->second);
}

int RtfOpenFile(QString& path, QTextEdit* edit, const QString& title, FILETIME* lastWrite,
                RtfOleData* ole, QString* error)
{
    if (!edit)
        return 0;
    if (path.isEmpty() && !RtfFileDialog(edit->parentWidget(), path, TRUE, title))
        return 0;
    if (path.isEmpty())
        return 0;
    QByteArray bytes;
    if (!RtfReadFile(path, &bytes, error))
        return -1;
    if (lastWrite)
        *lastWrite = toFileTime(QFileInfo(path).lastModified());
    Loaded loaded;
    QString why;
    if (!load(bytes, RtfStreamFormatOf(path), loaded, &why)) {
        setError(error, QStringLiteral("%1 cannot be read: %2").arg(path, why));
        return -2;
    }
    const bool wasReadOnly = edit->isReadOnly();
    if (wasReadOnly)
        RtfSetEditable(edit, TRUE);
    if (ole)
        RtfOleNewDocument(ole);
    place(loaded, edit->document());
    QTextCursor c = edit->textCursor();
    c.setPosition(0);
    edit->setTextCursor(c);
    edit->document()->clearUndoRedoStacks();
    edit->document()->setModified(false);
    if (wasReadOnly)
        RtfSetEditable(edit, FALSE);
    return 1;
}

int RtfSaveFile(QWidget* owner, QTextEdit* edit, QString& path, const QString& title,
                RtfOleData* ole, QString* error)
{
    if (!edit)
        return 0;
    if (path.isEmpty() && !RtfFileDialog(owner, path, FALSE, title))
        return 0;
    if (path.isEmpty())
        return 0;
    if (ole)
        RtfOleBeforeSave(ole);
    const QByteArray bytes = RtfStreamOut(edit, RtfStreamFormatOf(path));
    // Written beside the old file and renamed over it: a failure leaves the old file whole.
    QSaveFile file(path);
    LONG written = 0;
    if (file.open(QIODevice::WriteOnly))
        RtfStreamWrite(&file, bytes.constData(), LONG(bytes.size()), &written);
    if (written != LONG(bytes.size()) || !file.commit()) {
        setError(error, QStringLiteral("Cannot save %1: %2").arg(path, file.errorString()));
        file.cancelWriting();
        return -1;
    }
    return 1;
}
