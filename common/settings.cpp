// User settings: the values of the reader's settings key, kept in the user's INI settings file
// (organisation "Versehall", application "Settings").
//
// The store keeps the registry's two value types apart: a number is written as "dword:" and eight
// hexadecimal digits, a text as itself. A text that would read like a typed value (it begins with
// "dword:" or "sz:") is written behind "sz:", so no text is ever taken for a number.
#include "common/qvs_common.h"

#include "platform/files.h"
#include "platform/qtstring.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QSettings>
#include <QString>

#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDwordPrefix = QStringLiteral("dword:");
const QString kTextPrefix = QStringLiteral("sz:");

// The values of this thread's batch (qv_BeginSettings to qv_EndSettings), by name, in their
// stored form; none outside a batch.
thread_local std::optional<QMap<QString, QString>> t_batch;

std::unique_ptr<QSettings> openSettings()
{
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                QStringLiteral("Versehall"), QStringLiteral("Settings"));
    settings->setFallbacksEnabled(false);
    return settings;
}

// The stored value of a name: the batch's when it holds one, else the file's; invalid when the
// value is missing or the file cannot be read.
QVariant readStored(const QString& name)
{
    if (t_batch) {
        const auto it = t_batch->constFind(name);
        if (it != t_batch->constEnd())
            return *it;
    }
    auto settings = openSettings();
    if (settings->status() != QSettings::NoError)
        return QVariant();
    return settings->value(name);
}

// A writer killed while it saved can leave its lock file behind, empty, and the lock then waits
// half a minute before it calls the file stale. A live writer holds an flock on its lock file as
// long as it writes, so a lock file that can be flocked has no writer left: it goes at once (the
// same inode only, in case a new writer has just made its own).
void takeOverStaleLock(const QString& lockFile)
{
    const QByteArray lock = QFile::encodeName(lockFile);
    const int fd = ::open(lock.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held, named;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
        ::stat(lock.constData(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev)
        ::unlink(lock.constData());
    ::close(fd);
}

bool isSettingsFile(std::string_view base)
{
    return base == "Settings.ini";
}

// Writes the settings file once with the changes over its present values, under the lock its
// other writers take. The INI text is made by the store's own writer in a scratch file, which
// counts only when it reads back whole (that writer does not notice a write cut short by a full
// disk); its bytes then replace the file through a synced temporary file and a rename, so the
// file is always its old or its new self. false when anything fails; the file is then unchanged.
bool writeSettings(const QMap<QString, QString>& changes)
{
    const QString path = openSettings()->fileName();
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        return false;
    const QString lockPath = path + QStringLiteral(".lock");
    takeOverStaleLock(lockPath);
    QLockFile lock(lockPath);
    if (!lock.lock())
        return false;
    // Scratch files of a writer that was killed; no writer is at work while the lock is held.
    platform::removeStaleTempFiles(QFile::encodeName(folder).toStdString(), isSettingsFile);

    QMap<QString, QVariant> values;
    {
        QSettings current(path, QSettings::IniFormat);
        if (current.status() != QSettings::NoError)
            return false;
        for (const QString& key : current.allKeys())
            values.insert(key, current.value(key));
    }
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        values.insert(it.key(), it.value());

    const std::string scratch =
        platform::makeTempFile(QFile::encodeName(folder).toStdString(), ".Settings.ini.", ".tmp");
    if (scratch.empty())
        return false;
    const QString scratchPath = QFile::decodeName(QByteArray::fromStdString(scratch));
    bool ok;
    {
        QSettings out(scratchPath, QSettings::IniFormat);
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            out.setValue(it.key(), it.value());
        out.sync();
        ok = out.status() == QSettings::NoError;
    }
    // The store keeps what its writer meant to write for each file name; under a second name of
    // the scratch file it reads what reached the disk.
    const std::string check = ok ? platform::makeTempFile(QFile::encodeName(folder).toStdString(),
                                                         ".Settings.ini.", ".tmp")
                                 : std::string();
    ok = !check.empty() && ::unlink(check.c_str()) == 0 && ::link(scratch.c_str(), check.c_str()) == 0;
    if (ok) {
        QSettings back(QFile::decodeName(QByteArray::fromStdString(check)), QSettings::IniFormat);
        ok = back.status() == QSettings::NoError && back.allKeys().size() == values.size();
        for (auto it = values.constBegin(); ok && it != values.constEnd(); ++it)
            ok = back.value(it.key()) == it.value();
    }
    std::string bytes;
    ok = ok && platform::readFile(scratch, bytes);
    if (!check.empty())
        ::unlink(check.c_str());
    ::unlink(scratch.c_str());
    return ok && platform::replaceFile(QFile::encodeName(path).toStdString(), bytes);
}

// The stored form of a value: the text as it is, or behind "sz:" where it would look typed.
QString encodeText(const QString& text)
{
    if (text.startsWith(kDwordPrefix) || text.startsWith(kTextPrefix))
        return kTextPrefix + text;
    return text;
}

// Reads a text value: true with the text when the value exists and is text.
bool readText(const QString& name, QString& text)
{
    const QVariant stored = readStored(name);
    if (!stored.isValid() || stored.typeId() != QMetaType::QString)
        return false;
    text = stored.toString();
    if (text.startsWith(kDwordPrefix))
        return false;
    if (text.startsWith(kTextPrefix))
        text.remove(0, kTextPrefix.size());
    return true;
}

BOOL getText(const char16_t* name, char16_t* buffer)
{
    if (!buffer)
        return 0;
    buffer[0] = 0;
    QString text;
    if (!readText(QString::fromUtf16(name), text) || text.size() >= QV_SETTING_TEXT_SIZE)
        return 0;
    std::copy_n(platform::u16ptr(text), text.size() + 1, buffer);
    return 1;
}

bool writeValue(const QString& name, const QString& stored)
{
    if (t_batch) {
        t_batch->insert(name, stored);
        return true;
    }
    return writeSettings({{name, stored}});
}

BOOL setText(const char16_t* name, const char16_t* text)
{
    const QString value = platform::toQString(text);
    if (value.size() >= QV_SETTING_TEXT_SIZE)
        return 0;
    return writeValue(QString::fromUtf16(name), encodeText(value)) ? 1 : 0;
}

BOOL getNumber(const char16_t* name, int32_t* value)
{
    if (!value)
        return 0;
    *value = 0;
    const QVariant stored = readStored(QString::fromUtf16(name));
    if (stored.typeId() != QMetaType::QString)
        return 0;
    const QString text = stored.toString();
    if (!text.startsWith(kDwordPrefix) || text.size() != kDwordPrefix.size() + 8)
        return 0;
    bool ok = false;
    const uint32_t number = text.mid(kDwordPrefix.size()).toUInt(&ok, 16);
    if (!ok)
        return 0;
    *value = int32_t(number);
    return 1;
}

BOOL setNumber(const char16_t* name, int32_t value)
{
    const QString stored = kDwordPrefix + QStringLiteral("%1").arg(uint32_t(value), 8, 16, QLatin1Char('0'));
    return writeValue(QString::fromUtf16(name), stored) ? 1 : 0;
}

}  // namespace

BOOL qv_GetFontName(char16_t* buffer) { return getText(u"Font Name", buffer); }
BOOL qv_GetBigFont(char16_t* buffer) { return getText(u"BigFont", buffer); }
BOOL qv_GetLanguage(char16_t* buffer) { return getText(u"Language", buffer); }
BOOL qv_GetColorName(char16_t* buffer) { return getText(u"Color Name", buffer); }
BOOL qv_GetTreeViewPaneStatus(char16_t* buffer) { return getText(u"TreeViewPaneStatus", buffer); }
BOOL qv_GetCurrentURL(char16_t* buffer) { return getText(u"szURL", buffer); }
BOOL qv_GetAudioState(char16_t* buffer) { return getText(u"szAudioState", buffer); }
BOOL qv_GetIndex2(char16_t* buffer) { return getText(u"index2", buffer); }

BOOL qv_GetFontSize(int32_t* value) { return getNumber(u"Font Size", value); }
BOOL qv_GetUseSystemFont(int32_t* value) { return getNumber(u"Use System Font", value); }

BOOL qv_SetFontName(const char16_t* text) { return setText(u"Font Name", text); }
BOOL qv_SetBigFont(const char16_t* text) { return setText(u"BigFont", text); }
BOOL qv_SetLanguage(const char16_t* text) { return setText(u"Language", text); }
BOOL qv_SetColorName(const char16_t* text) { return setText(u"Color Name", text); }
BOOL qv_SetTreeViewPaneStatus(const char16_t* text) { return setText(u"TreeViewPaneStatus", text); }
BOOL qv_SetCurrentURL(const char16_t* text) { return setText(u"szURL", text); }
BOOL qv_SetAudioState(const char16_t* text) { return setText(u"szAudioState", text); }
BOOL qv_SetIndex2(const char16_t* text) { return setText(u"index2", text); }

BOOL qv_SetFontSize(int32_t value) { return setNumber(u"Font Size", value); }
BOOL qv_SetUseSystemFont(int32_t value) { return setNumber(u"Use System Font", value); }

void qv_BeginSettings()
{
    if (!t_batch)
        t_batch.emplace();
}

BOOL qv_EndSettings()
{
    if (!t_batch)
        return 1;
    const QMap<QString, QString> changes = std::move(*t_batch);
    t_batch.reset();
    return changes.isEmpty() || writeSettings(changes) ? 1 : 0;
}
