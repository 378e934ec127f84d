// User settings: the values of the reader's settings key, kept in the user's INI settings file
// (organisation "Versehall", application "Settings").
//
// The store keeps the registry's two value types apart: a number is written as "dword:" and eight
// hexadecimal digits, a text as itself. A text that would read like a typed value (it begins with
// "dword:" or "sz:") is written behind "sz:", so no text is ever taken for a number.
#include "common/qvs_common.h"

#include "platform/qtstring.h"

#include <QSettings>
#include <QString>

#include <memory>

namespace {

const QString kDwordPrefix = QStringLiteral("dword:");
const QString kTextPrefix = QStringLiteral("sz:");

std::unique_ptr<QSettings> openSettings()
{
    auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                QStringLiteral("Versehall"), QStringLiteral("Settings"));
    settings->setFallbacksEnabled(false);
    return settings;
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
    auto settings = openSettings();
    if (settings->status() != QSettings::NoError)
        return false;
    const QVariant stored = settings->value(name);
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
    auto settings = openSettings();
    if (settings->status() != QSettings::NoError)
        return false;
    settings->setValue(name, stored);
    settings->sync();
    return settings->status() == QSettings::NoError;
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
    auto settings = openSettings();
    if (settings->status() != QSettings::NoError)
        return 0;
    const QVariant stored = settings->value(QString::fromUtf16(name));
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
