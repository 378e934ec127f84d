// The reader's settings: every value round-trips, absent and mistyped values read as nothing, and
// the longest text a setter accepts is read back whole.
#include "common/qvs_common.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <string>

namespace {

using TextGetter = BOOL (*)(char16_t*);
using TextSetter = BOOL (*)(const char16_t*);
using NumberGetter = BOOL (*)(int32_t*);
using NumberSetter = BOOL (*)(int32_t);

struct TextValue {
    const char* name;  // the value's name in the store
    TextGetter get;
    TextSetter set;
};

const TextValue kTextValues[] = {
    {"Font Name", qv_GetFontName, qv_SetFontName},
    {"BigFont", qv_GetBigFont, qv_SetBigFont},
    {"Language", qv_GetLanguage, qv_SetLanguage},
    {"Color Name", qv_GetColorName, qv_SetColorName},
    {"TreeViewPaneStatus", qv_GetTreeViewPaneStatus, qv_SetTreeViewPaneStatus},
    {"szURL", qv_GetCurrentURL, qv_SetCurrentURL},
    {"szAudioState", qv_GetAudioState, qv_SetAudioState},
    {"index2", qv_GetIndex2, qv_SetIndex2},
};

struct NumberValue {
    const char* name;
    NumberGetter get;
    NumberSetter set;
};

const NumberValue kNumberValues[] = {
    {"Font Size", qv_GetFontSize, qv_SetFontSize},
    {"Use System Font", qv_GetUseSystemFont, qv_SetUseSystemFont},
};

QSettings store()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Versehall", "Settings");
}

// Each test starts without a settings file.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { removeStore(); }
    void TearDown() override { removeStore(); }

    static void removeStore()
    {
        QSettings s = store();
        s.clear();
        s.sync();
        QFile::remove(s.fileName());
    }

    // A buffer filled with garbage, to see that getters empty it.
    static std::u16string dirtyBuffer() { return std::u16string(QV_SETTING_TEXT_SIZE + 8, u'#'); }
};

TEST_F(SettingsTest, AbsentStoreGivesNothingAndFirstSetterCreatesIt)
{
    for (const TextValue& v : kTextValues) {
        SCOPED_TRACE(v.name);
        std::u16string buf = dirtyBuffer();
        EXPECT_EQ(v.get(buf.data()), 0);
        EXPECT_EQ(buf[0], u'\0');
        EXPECT_EQ(v.get(nullptr), 0);
    }
    for (const NumberValue& v : kNumberValues) {
        SCOPED_TRACE(v.name);
        int32_t value = 77;
        EXPECT_EQ(v.get(&value), 0);
        EXPECT_EQ(value, 0);
        EXPECT_EQ(v.get(nullptr), 0);
    }

    ASSERT_EQ(qv_SetLanguage(u"zem"), 1);
    EXPECT_TRUE(QFile::exists(store().fileName()));
    char16_t buf[QV_SETTING_TEXT_SIZE];
    EXPECT_EQ(qv_GetLanguage(buf), 1);
    EXPECT_EQ(std::u16string(buf), u"zem");
}

TEST_F(SettingsTest, EveryTextValueRoundTripsOnItsOwnName)
{
    // Texts that an INI file could take apart: separators, quotes, escapes, non-ASCII, blanks.
    const std::u16string texts[] = {
        u"QVS_IDM_COLOR_BLUE", u"B01C001.htm", u"a, b; c = d", u"\"quoted\"", u"@at start",
        u"back\\slash", u"  padded  ", u"\u5275\u4E16\u8A18 \u00E9t\u00E9", u"dword:0000000c",
        u"sz:literal", u"line\nbreak", u"",
    };
    for (const TextValue& v : kTextValues) {
        for (const std::u16string& text : texts) {
            SCOPED_TRACE(std::string(v.name) + " <- " + QString::fromStdU16String(text).toStdString());
            ASSERT_EQ(v.set(text.c_str()), 1);
            std::u16string buf = dirtyBuffer();
            ASSERT_EQ(v.get(buf.data()), 1);
            EXPECT_EQ(std::u16string(buf.c_str()), text);
        }
    }
    // Each setter wrote its own value: set them all apart, then read them all.
    for (size_t i = 0; i < std::size(kTextValues); ++i)
        kTextValues[i].set(std::u16string(1, char16_t(u'A' + i)).c_str());
    for (size_t i = 0; i < std::size(kTextValues); ++i) {
        char16_t buf[QV_SETTING_TEXT_SIZE];
        ASSERT_EQ(kTextValues[i].get(buf), 1);
        EXPECT_EQ(std::u16string(buf), std::u16string(1, char16_t(u'A' + i))) << kTextValues[i].name;
    }
}

TEST_F(SettingsTest, EveryNumberValueRoundTrips)
{
    const int32_t numbers[] = {0, 1, 12, -1, INT32_MIN, INT32_MAX};
    for (const NumberValue& v : kNumberValues) {
        for (int32_t n : numbers) {
            SCOPED_TRACE(std::string(v.name) + " <- " + std::to_string(n));
            ASSERT_EQ(v.set(n), 1);
            int32_t value = 5;
            ASSERT_EQ(v.get(&value), 1);
            EXPECT_EQ(value, n);
        }
    }
}

TEST_F(SettingsTest, NullSetterTextStoresEmptyText)
{
    ASSERT_EQ(qv_SetLanguage(u"yln"), 1);
    ASSERT_EQ(qv_SetLanguage(nullptr), 1);
    std::u16string buf = dirtyBuffer();
    EXPECT_EQ(qv_GetLanguage(buf.data()), 1);
    EXPECT_EQ(buf[0], u'\0');
}

TEST_F(SettingsTest, StoredValuesOfAnotherTypeAreRefused)
{
    // What a setter or a hand edit left in the file, and what each getter makes of it.
    struct Case {
        const char* label;
        const char* name;
        QVariant stored;
        bool asNumber;  // read with the number getter of that name, else with the text getter
        BOOL result;
        int32_t number;
        std::u16string text;
    };
    const Case cases[] = {
        {"number written by its setter", "Font Size", "dword:0000000c", true, 1, 12, u""},
        {"digits as text are no number", "Font Size", "12", true, 0, 0, u""},
        {"short hex is no number", "Use System Font", "dword:1", true, 0, 0, u""},
        {"bad hex is no number", "Use System Font", "dword:0000000g", true, 0, 0, u""},
        {"number read as text", "Font Name", "dword:00000010", false, 0, 0, u""},
        {"a list is no text", "BigFont", QStringList{"big", "small"}, false, 0, 0, u""},
        {"digits are a text", "Language", "12", false, 1, 0, u"12"},
        {"escaped text", "Language", "sz:dword:1", false, 1, 0, u"dword:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        {
            QSettings s = store();
            s.setValue(c.name, c.stored);
            s.sync();
        }
        if (c.asNumber) {
            int32_t value = 99;
            BOOL r = QString(c.name) == "Font Size" ? qv_GetFontSize(&value) : qv_GetUseSystemFont(&value);
            EXPECT_EQ(r, c.result);
            EXPECT_EQ(value, c.number);
        } else {
            TextGetter get = nullptr;
            for (const TextValue& v : kTextValues)
                if (QString(v.name) == c.name)
                    get = v.get;
            std::u16string buf = dirtyBuffer();
            EXPECT_EQ(get(buf.data()), c.result);
            EXPECT_EQ(std::u16string(buf.c_str()), c.text);
        }
    }
}

TEST_F(SettingsTest, LongestSavedTextIsReadBackWhole)
{
    const std::u16string longest(QV_SETTING_TEXT_SIZE - 1, u'x');
    const std::u16string tooLong(QV_SETTING_TEXT_SIZE, u'y');

    ASSERT_EQ(qv_SetCurrentURL(longest.c_str()), 1);
    std::u16string buf = dirtyBuffer();
    ASSERT_EQ(qv_GetCurrentURL(buf.data()), 1);
    EXPECT_EQ(std::u16string(buf.c_str()), longest);
    EXPECT_EQ(buf[QV_SETTING_TEXT_SIZE], u'#') << "the getter wrote past the caller's buffer";

    // A text that could not be read back is refused, and the saved value stays.
    EXPECT_EQ(qv_SetCurrentURL(tooLong.c_str()), 0);
    EXPECT_EQ(qv_SetCurrentURL(std::u16string(200, u'z').c_str()), 0);
    buf = dirtyBuffer();
    ASSERT_EQ(qv_GetCurrentURL(buf.data()), 1);
    EXPECT_EQ(std::u16string(buf.c_str()), longest);

    // A longer text put into the file by hand reads as nothing rather than cut.
    {
        QSettings s = store();
        s.setValue("szURL", QString(200, 'w'));
        s.sync();
    }
    buf = dirtyBuffer();
    EXPECT_EQ(qv_GetCurrentURL(buf.data()), 0);
    EXPECT_EQ(buf[0], u'\0');
}

TEST_F(SettingsTest, SettingsSavedTogetherReachTheFileAtTheEndInOneWrite)
{
    ASSERT_EQ(qv_SetLanguage(u"yln"), 1);
    const QString path = store().fileName();
    auto bytes = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytes();

    qv_BeginSettings();
    EXPECT_EQ(qv_SetLanguage(u"zem"), 1);
    EXPECT_EQ(qv_SetFontSize(14), 1);
    EXPECT_EQ(qv_SetCurrentURL(std::u16string(QV_SETTING_TEXT_SIZE, u'x').c_str()), 0);
    // The batch reads its own values; the file holds none of them yet.
    char16_t buf[QV_SETTING_TEXT_SIZE];
    ASSERT_EQ(qv_GetLanguage(buf), 1);
    EXPECT_EQ(std::u16string(buf), u"zem");
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(qv_EndSettings(), 1);

    EXPECT_NE(bytes(), before);
    ASSERT_EQ(qv_GetLanguage(buf), 1);
    EXPECT_EQ(std::u16string(buf), u"zem");
    int32_t size = 0;
    ASSERT_EQ(qv_GetFontSize(&size), 1);
    EXPECT_EQ(size, 14);
    // Without a batch the end has nothing to write.
    EXPECT_EQ(qv_EndSettings(), 1);
}

}  // namespace
