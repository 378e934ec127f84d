/*
 * Tests the CViewDefinition accessors for tagDEF_ENTRY fields and the VDF_Get and VDF_Set
 * functions that keep the same properties as keys of a profile file. The row tables are expanded
 * from the QVS_VDF_TEXT_PROPERTIES, QVS_VDF_HEADER_KEYS and QVS_VDF_NUMBER_KEYS macros, so each
 * row pairs one field or key with its generated functions and one loop checks them all. Text
 * setters trim their input and store null for blank text. The file getters return strings the
 * caller releases, which take does.
 */
#include "vdf/qvs_vdf.h"

#include "tests/vdf/vdf_fixture.h"

#include "platform/profile.h"
#include "platform/qtstring.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace vdftest;

struct EntryDeleter {
    // EntryPtr releases an entry from DEF_NewEntry through DEF_ReleaseEntries when it goes out of
    // scope.
    void operator()(tagDEF_ENTRY* e) const { DEF_ReleaseEntries(e); }
};
using EntryPtr = std::unique_ptr<tagDEF_ENTRY, EntryDeleter>;

// Copies a string returned by a file getter and then frees it with qv_Free, so the caller owns the
// copy only.
QString take(char16_t* text)
{
    QString s = platform::toQString(text);
    qv_Free(text);
    return s;
}

// One row of the property table with every function it generates.
struct TextRow {
    const char* property;
    const char16_t* key;
    // A pointer to member, so one loop can read whichever field the row names.
    char16_t* tagDEF_ENTRY::*field;
    QString (*get)(tagDEF_ENTRY*);
    QString (*set)(tagDEF_ENTRY*, const char16_t*);
    char16_t* (*fileGet)(const QString&, const QString&);
    int (*fileSet)(const QString&, const QString&, const char16_t*);
};

// Each macro entry becomes the property name, the key as a UTF-16 literal built by u"" #key
// concatenation, the field pointer and the four generated functions.
const TextRow kTextRows[] = {
#define ROW(property, suffix, key)                                                           \
    {#property, u"" #key, &tagDEF_ENTRY::property, &CViewDefinition::GetEntryProp_##property, \
     &CViewDefinition::SetEntryProp_##property, &VDF_Get##suffix, &VDF_Set##suffix},
    QVS_VDF_TEXT_PROPERTIES(ROW)
#undef ROW
};

struct HeaderRow {
    const char16_t* key;
    char16_t* (*fileGet)(const QString&);
    int (*fileSet)(const QString&, const char16_t*);
};

const HeaderRow kHeaderRows[] = {
#define ROW(suffix, key) {u"" #key, &VDF_Get##suffix, &VDF_Set##suffix},
    QVS_VDF_HEADER_KEYS(ROW)
#undef ROW
};

struct NumberRow {
    const char16_t* key;
    char16_t* (*fileGet)(const QString&, const QString&);
    int (*fileSet)(const QString&, const QString&, const char16_t*);
};

// LeafNode is added by hand after the macro's keys.
const NumberRow kNumberRows[] = {
#define ROW(suffix, key) {u"" #key, &VDF_Get##suffix, &VDF_Set##suffix},
    QVS_VDF_NUMBER_KEYS(ROW) ROW(LeafNode, LeafNode)
#undef ROW
};

// The raw line value the profile file holds for a key.
QString rawValue(const QString& file, const QString& section, const char16_t* key)
{
    char16_t buffer[512];
    // The u"" default makes an absent key read as empty.
    platform::getProfileString(platform::u16ptr(section), key, u"", buffer, 512,
                               platform::u16ptr(file));
    return platform::toQString(buffer);
}

TEST(EntryProperties, TextsAreTrimmedAndEmptyMeansAbsent)
{
    // Each case first stores "old", so an absent result shows the old string was replaced by null.
    EntryPtr entry(DEF_NewEntry());
    struct Case {
        const char16_t* text;
        const char16_t* stored;  // NULL: absent
    } cases[] = {
        {u"  Books  ", u"Books"},
        {u"\tx = 1\r\n", u"x = 1"},
        {u"a\n  b", u"a\n  b"},
        {u"\u3000x\u00A0", u"x"},
        {u"   ", nullptr},
        {u"", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        CViewDefinition::SetEntryProp_Name(entry.get(), u"old");
        QString returned = CViewDefinition::SetEntryProp_Name(entry.get(), c.text);
        std::string name = q(c.text).toStdString();
        if (c.stored) {
            EXPECT_EQ(returned, q(c.stored)) << name;
            EXPECT_EQ(platform::toQString(entry->Name), q(c.stored)) << name;
        } else {
            EXPECT_TRUE(returned.isEmpty()) << name;
            EXPECT_EQ(entry->Name, nullptr) << name << ": an empty text is never stored";
        }
        EXPECT_EQ(CViewDefinition::GetEntryProp_Name(entry.get()), q(c.stored)) << name;
    }

    CViewDefinition::SetEntryProp_URL(entry.get(), u" B01C001.htm ");
    // Passing the field's own string back in must still store the trimmed value.
    EXPECT_EQ(CViewDefinition::SetEntryProp_URL(entry.get(), entry->URL), q(u"B01C001.htm"))
        << "the field's own string may be passed in";

    char16_t* field = nullptr;
    // On a bare field, SetEntryPropString returns the pointer it stored, and null clears the
    // field.
    EXPECT_EQ(CViewDefinition::SetEntryPropString(field, u" v "), field);
    EXPECT_EQ(platform::toQString(field), q(u"v"));
    EXPECT_EQ(CViewDefinition::SetEntryPropString(field, nullptr), nullptr);
    EXPECT_EQ(field, nullptr);

    // A null entry gives an empty result for both get and set.
    EXPECT_TRUE(CViewDefinition::SetEntryProp_Name(nullptr, u"x").isEmpty());
    EXPECT_TRUE(CViewDefinition::GetEntryProp_Name(nullptr).isEmpty());
}

TEST(EntryProperties, Numbers)
{
    EntryPtr entry(DEF_NewEntry());
    // Setters return the value they stored, and any access on a null entry gives 0.
    EXPECT_EQ(CViewDefinition::SetEntryProp_ID(nullptr, 7), 0);
    EXPECT_EQ(CViewDefinition::GetEntryProp_ID(nullptr), 0);
    EXPECT_EQ(CViewDefinition::SetEntryProp_ID(entry.get(), -5), -5);
    EXPECT_EQ(entry->ID, -5);
    EXPECT_EQ(CViewDefinition::SetEntryProp_ParentID(entry.get(), 3), 3);
    // NODETYPE_TABLENODE and METHOD_SQL both have the value 32 here.
    EXPECT_EQ(CViewDefinition::SetEntryProp_Type(entry.get(), NODETYPE_TABLENODE), 32);
    EXPECT_EQ(CViewDefinition::SetEntryProp_FillMethod(entry.get(), METHOD_SQL), 32);
    EXPECT_EQ(CViewDefinition::GetEntryProp_ParentID(entry.get()), 3);
    EXPECT_EQ(CViewDefinition::GetEntryProp_Type(entry.get()), 32);
    EXPECT_EQ(CViewDefinition::GetEntryProp_FillMethod(entry.get()), 32);
    entry->LeafNode = 16;
    EXPECT_EQ(CViewDefinition::GetEntryProp_LeafNode(entry.get()), 16);
    EXPECT_EQ(CViewDefinition::GetEntryProp_LeafNode(nullptr), 0);
}

// Every row of the one property table: its accessor pair reaches its own field, and its key
// pair writes and reads its own key of a profile file.
TEST(EntryProperties, EveryRowOfTheTableRoundTrips)
{
    TempFolder folder;
    const QString file = qpath(folder / "def.ini");
    writeBytes(folder / "def.ini", iniForm(u""));
    const QString section = q(u"Node 7");
    EntryPtr entry(DEF_NewEntry());

    // The table must have 36 rows, so a dropped or extra macro entry fails here.
    ASSERT_EQ(std::size(kTextRows), 36u);
    for (const TextRow& row : kTextRows) {
        // The property's own name goes into the value, so each field holds a distinct string, and
        // the é checks non-ASCII text round-trips.
        QString value = QString::fromLatin1(row.property) + q(u" \u00E9 value");
        EXPECT_EQ(row.set(entry.get(), platform::u16ptr(value)), value) << row.property;
        EXPECT_EQ(platform::toQString(entry.get()->*row.field), value) << row.property;
        EXPECT_EQ(row.get(entry.get()), value) << row.property;

        ASSERT_NE(row.fileSet(file, section, platform::u16ptr(value)), 0) << row.property;
        EXPECT_EQ(take(row.fileGet(file, section)), value) << row.property;
        // PrimaryTable and Tables are written with a leading '*' in the raw file, but every getter
        // returns the value without it.
        bool starred = std::u16string(row.key) == u"PrimaryTable" ||
                       std::u16string(row.key) == u"Tables";
        EXPECT_EQ(rawValue(file, section, row.key), (starred ? q(u"*") : QString()) + value)
            << row.property << " is stored under its own key";
        EXPECT_EQ(take(VDF_ReadProfileValue(file, section, platform::toQString(row.key))), value);
    }
    // The fields did not overwrite one another.
    for (const TextRow& row : kTextRows)
        EXPECT_EQ(row.get(entry.get()), QString::fromLatin1(row.property) + q(u" \u00E9 value"));

    for (const NumberRow& row : kNumberRows) {
        ASSERT_NE(row.fileSet(file, section, u"42"), 0);
        EXPECT_EQ(take(row.fileGet(file, section)), q(u"42"));
        EXPECT_EQ(rawValue(file, section, row.key), q(u"42"));
    }

    // Header keys take only the file and are written to the "View" section. The password key "Pw"
    // is never written, so both the raw value and the getter come back empty.
    for (const HeaderRow& row : kHeaderRows) {
        ASSERT_NE(row.fileSet(file, u"7 header"), 0);
        bool password = std::u16string(row.key) == u"Pw";
        EXPECT_EQ(rawValue(file, q(u"View"), row.key), password ? QString() : q(u"7 header"))
            << "a password is never written";
        EXPECT_EQ(take(row.fileGet(file)), password ? QString() : q(u"7 header"));
    }
    // An absent section and a missing file both give null rather than an empty string.
    EXPECT_EQ(VDF_GetName(file, q(u"Node 99")), nullptr);
    EXPECT_EQ(VDF_GetVersion(qpath(folder / "missing.ini")), nullptr);
}

}  // namespace
