// Distinguished names: builders and parsers of relative names, the RdnKey record, comparisons,
// joining into distinguished names, and relative names of snapshot rows.
#include "common/qvs_common.h"

#include "tests/common/nodes_fixture.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using namespace nodesfixture;

using Record = std::unique_ptr<RdnKey, HeapFree>;

// Offsets count char16_t units from the start of the record, and each part is read as a
// zero-terminated text.
std::u16string part(const RdnKey* rdn, int32_t offset)
{
    return reinterpret_cast<const char16_t*>(rdn) + offset;
}

// For SCOPED_TRACE: the text in quotes, or NULL when it is absent.
std::string show(const std::optional<std::u16string>& s)
{
    return s ? "\"" + QString::fromStdU16String(*s).toStdString() + "\"" : "NULL";
}

}  // namespace

// Whitespace of any kind is removed from the name only; the value keeps its spaces. An absent
// value is written as a single space, while an empty value stays empty. An absent or empty key
// adds nothing; otherwise " {key}" follows. A name that is empty, blank or null gives null.
TEST(RdnText, BuildersRemoveWhiteSpaceFromTheNameOnly)
{
    const std::optional<std::u16string> none;
    struct Case {
        const char16_t *name, *value, *key;
        std::optional<std::u16string> expected;
    } cases[] = {
        {u"Table Name", u"Bible", nullptr, u"TableName=Bible"},
        {u"Table Name", nullptr, nullptr, u"TableName= "},
        {u"Book", u"Genesis", u"1", u"Book=Genesis {1}"},
        {u"Book", u"Genesis", u"", u"Book=Genesis"},
        {u"\tBook\n Title\r", u"The  Book ", u"7", u"BookTitle=The  Book  {7}"},
        {u"Book", nullptr, u"k", u"Book=  {k}"},
        {u"Book", u"", nullptr, u"Book="},
        {u"   ", u"x", nullptr, none},
        {u" \t", u"x", u"k", none},
        {u"", u"x", nullptr, none},
        {nullptr, u"x", u"k", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(str(c.name)) + " " + show(str(c.value)) + " " + show(str(c.key)));
        Text keyed(qv_RdnKeyStr_Create(c.name, c.value, c.key));
        EXPECT_EQ(str(keyed.get()), c.expected);
        // qv_RdnStr_Create takes no key, so it is checked only where the key is absent or empty,
        // against the same expectation.
        if (!c.key || !*c.key) {
            Text plain(qv_RdnStr_Create(c.name, c.value));
            EXPECT_EQ(str(plain.get()), c.expected);
        }
    }
}

// The name loses its whitespace, while the value and key are stored as given, an absent one as an
// empty text. In every case the name begins 8 units into the record. A blank or null name gives
// null.
TEST(RdnKeyRecord, CreateLaysOutTheThreeParts)
{
    struct Case {
        const char16_t *name, *value, *key;
        const char16_t *expectName, *expectValue, *expectKey;
    } cases[] = {
        {u"Book Title", u"Genesis", u"1", u"BookTitle", u"Genesis", u"1"},
        {u"View", nullptr, nullptr, u"View", u"", u""},
        {u"V", u" padded ", u" k ", u"V", u" padded ", u" k "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(str(c.name)));
        Record rdn(qv_RdnKey_Create(c.name, c.value, c.key));
        ASSERT_TRUE(rdn);
        EXPECT_EQ(rdn->nameOffset, 8);
        EXPECT_EQ(part(rdn.get(), rdn->nameOffset), c.expectName);
        EXPECT_EQ(part(rdn.get(), rdn->valueOffset), c.expectValue);
        EXPECT_EQ(part(rdn.get(), rdn->keyOffset), c.expectKey);
        EXPECT_EQ(rdn->recordLength, qv_StrLen(c.expectName) + qv_StrLen(c.expectValue) + qv_StrLen(c.expectKey) + 23);
    }
    EXPECT_EQ(qv_RdnKey_Create(u"  \t ", u"v", u"k"), nullptr);
    EXPECT_EQ(qv_RdnKey_Create(nullptr, u"v", u"k"), nullptr);
}

// The name and value are trimmed, but inner blanks stay. The first '=' splits the name from the
// value. A '{' opens the key, which runs to the last '}', or to the end without one, and is
// trimmed. Text after the closing brace is dropped, and a '}' with no '{' stays in the value. The
// record length follows the whole input text, not its parts.
TEST(RdnKeyRecord, ExtractParsesAndTrims)
{
    struct Case {
        const char16_t* text;
        bool parsed;
        const char16_t *name, *value, *key;
    } cases[] = {
        {u"Book = Genesis {12}", true, u"Book", u"Genesis", u"12"},
        {u"View=3", true, u"View", u"3", u""},
        {u"a=", true, u"a", u"", u""},
        {u" Table Name = x ", true, u"Table Name", u"x", u""},  // inner blanks of the name stay
        {u"a=b=c", true, u"a", u"b=c", u""},
        {u"k=v {a}b}", true, u"k", u"v", u"a}b"},               // the last "}" ends the key
        {u"k=v { open", true, u"k", u"v", u"open"},
        {u"k=v {x} tail", true, u"k", u"v", u"x"},
        {u"k=} v", true, u"k", u"} v", u""},
        {u"no equals sign", false, nullptr, nullptr, nullptr},
        {u"", false, nullptr, nullptr, nullptr},
        {nullptr, false, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(str(c.text)));
        Record rdn(qv_Rdn_Extract(c.text));
        ASSERT_EQ(rdn != nullptr, c.parsed);
        if (!rdn)
            continue;
        EXPECT_EQ(part(rdn.get(), rdn->nameOffset), c.name);
        EXPECT_EQ(part(rdn.get(), rdn->valueOffset), c.value);
        EXPECT_EQ(part(rdn.get(), rdn->keyOffset), c.key);
        EXPECT_EQ(rdn->recordLength, qv_StrLen(c.text) + 23);
    }
}

// Text built from the parts, once parsed, compares equal to the record built directly.
TEST(RdnKeyRecord, RoundTripThroughTextKeepsTheParts)
{
    Record made(qv_RdnKey_Create(u"Book", u"Genesis", u"1"));
    Text text(qv_RdnKeyStr_Create(u"Book", u"Genesis", u"1"));
    Record parsed(qv_Rdn_Extract(text.get()));
    EXPECT_EQ(qv_Rdn_Compare(made.get(), parsed.get()), 0);
}

TEST(RdnKeyRecord, ComparisonsAndValidation)
{
    Record genesis(qv_RdnKey_Create(u"Book", u"Genesis", u"1"));
    Record upper(qv_RdnKey_Create(u"Book", u"GENESIS", u"1"));
    Record exodus(qv_RdnKey_Create(u"Book", u"Exodus", u"2"));
    Record key2(qv_RdnKey_Create(u"Book", u"Genesis", u"2"));
    Record chapter(qv_RdnKey_Create(u"Chapter", u"A", u""));

    // qv_Rdn_Compare orders by name, then value, then key, and qv_Rdn_ICompare does the same
    // ignoring case. A null record sorts after any record. These cases all give -1, 0 or 1.
    struct Case {
        const char* label;
        const RdnKey *a, *b;
        int32_t sensitive, insensitive;
    } cases[] = {
        {"equal", genesis.get(), genesis.get(), 0, 0},
        {"value case only", genesis.get(), upper.get(), 1, 0},
        {"value", exodus.get(), genesis.get(), -1, -1},
        {"key decides last", genesis.get(), key2.get(), -1, -1},
        {"name first", chapter.get(), exodus.get(), 1, 1},
        {"NULL sorts last", nullptr, genesis.get(), 1, 1},
        {"record before NULL", genesis.get(), nullptr, -1, -1},
        {"two NULLs", nullptr, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qv_Rdn_Compare(c.a, c.b), c.sensitive) << c.label;
        EXPECT_EQ(qv_Rdn_ICompare(c.a, c.b), c.insensitive) << c.label;
    }

    // Each Validate call compares one part against a text, ignoring case. It returns 1 on a match
    // and 0 otherwise, including when either side is null.
    EXPECT_EQ(qv_Rdn_ValidateName(genesis.get(), u"BOOK"), 1);
    EXPECT_EQ(qv_Rdn_ValidateValue(genesis.get(), u"genesis"), 1);
    EXPECT_EQ(qv_Rdn_ValidateKey(genesis.get(), u"1"), 1);
    EXPECT_EQ(qv_Rdn_ValidateKey(genesis.get(), u"2"), 0);
    EXPECT_EQ(qv_Rdn_ValidateValue(genesis.get(), u"Book"), 0) << "each part on its own";
    EXPECT_EQ(qv_Rdn_ValidateName(genesis.get(), nullptr), 0);
    EXPECT_EQ(qv_Rdn_ValidateName(nullptr, u"Book"), 0);
    EXPECT_EQ(qv_Rdn_ValidateKey(chapter.get(), u""), 1) << "an absent key is the empty text";
}

// qv_Attr_Normalize removes whitespace; it gives null for an empty input but an empty text for a
// blanks-only one. qv_OC_Normalize removes whitespace in place and lowers a leading "PV" pair, as
// "P V x" becomes "pvx" and " PVDocument " becomes "pvDocument". It leaves "Pv" and "xPV" as they
// are.
TEST(RdnText, NormalizeNamesAndClasses)
{
    struct Case {
        const char16_t* in;
        std::optional<std::u16string> attr;  // qv_Attr_Normalize
        std::optional<std::u16string> oc;    // qv_OC_Normalize in place
    } cases[] = {
        {u"P V x", u"PVx", u"pvx"},
        {u"xPV", u"xPV", u"xPV"},
        {u" PVDocument ", u"PVDocument", u"pvDocument"},
        {u"Pv", u"Pv", u"Pv"},
        {u"P\tV", u"PV", u"pv"},
        {u"  ", u"", u""},
        {u"", std::nullopt, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(str(c.in)));
        Text attr(qv_Attr_Normalize(c.in));
        EXPECT_EQ(str(attr.get()), c.attr);
        std::u16string oc = c.in;
        qv_OC_Normalize(oc.data());
        // The text shrinks in place, so only the part up to its new terminator is compared, not
        // the whole std::u16string.
        EXPECT_EQ(std::u16string(oc.c_str()), c.oc);
    }
    EXPECT_EQ(qv_Attr_Normalize(nullptr), nullptr);
    // A null text is ignored.
    qv_OC_Normalize(nullptr);
}

TEST(DnText, AppendAndInsertJoinWithCommas)
{
    // The first argument is a heap text whose place the result takes, so each call gets its own
    // copy and only the result is freed. Relative names are joined by a comma, after the name for
    // Append and before it for Insert. An empty or absent part leaves no stray comma, and two
    // absent parts give null.
    struct Case {
        const char16_t *dn, *rdn;
        std::optional<std::u16string> appended, inserted;
    } cases[] = {
        {u"View=3", u"Book=Genesis", u"View=3,Book=Genesis", u"Book=Genesis,View=3"},
        {u"Testament=Old,View=3", u"Book=Exodus {2}", u"Testament=Old,View=3,Book=Exodus {2}",
         u"Book=Exodus {2},Testament=Old,View=3"},
        {nullptr, u"View=3", u"View=3", u"View=3"},
        {u"", u"View=3", u"View=3", u"View=3"},  // no empty relative name is left behind
        {u"View=3", u"", u"View=3", u"View=3"},
        {u"View=3", nullptr, u"View=3", u"View=3"},
        {nullptr, nullptr, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(str(c.dn)) + " + " + show(str(c.rdn)));
        Text appended(qv_Dn_Append(c.dn ? qv_ConcatStr(c.dn, nullptr, 0) : nullptr, c.rdn));
        EXPECT_EQ(str(appended.get()), c.appended);
        Text inserted(qv_Dn_Insert(c.dn ? qv_ConcatStr(c.dn, nullptr, 0) : nullptr, c.rdn));
        EXPECT_EQ(str(inserted.get()), c.inserted);
    }

    // Building a name from the root down: each level goes in front.
    char16_t* dn = nullptr;
    // Each level goes in front of the previous result, which is passed back as the next call's
    // first argument.
    for (const char16_t* rdn : {u"View=3", u"Testament=Old", u"Book=Genesis {1}"})
        dn = qv_Dn_Insert(dn, rdn);
    EXPECT_EQ(std::u16string(dn), u"Book=Genesis {1},Testament=Old,View=3");
    qv_Free(dn);
}

namespace {

// Books with a key column, a display column whose name needs brackets, and a NULL title.
SnapShotPtr books()
{
    // Row 3 has a null title, and row 4 has a null ID as well; rows are counted from 1.
    return SnapShotPtr(makeSnapShot({u"ID", u"Book Title", u"Verse"},
                                    {{u"1", u"Genesis", u"1:1"}, {u"2", u"Exodus", u"1:1"},
                                     {u"3", std::nullopt, u"1:1"}, {std::nullopt, std::nullopt, u"2:2"}}));
}

}  // namespace

// The display column's name has a blank, so it is bracketed, followed by ":Text". Without a
// display value the value is a space, and the key column still keys the row. Without key columns,
// the first column, ID, gives the key. The result is null when there is neither value nor key, for
// a nameless entry, for row 0, and for a null entry or a null snapshot. A label entry takes its
// definition as the key.
TEST(DnOfSnapShotRows, RelativeNameFromDisplayAndKeyColumns)
{
    SnapShotPtr snapshot = books();
    EntriesPtr keyed(addEntry(nullptr, {.id = 1, .name = u"Book", .displayColumns = u"[Book Title]:Text",
                                        .keyColumns = u"ID:Integer"}));
    EntriesPtr unkeyed(addEntry(nullptr, {.id = 2, .name = u"Book", .displayColumns = u"[Book Title]:Text"}));
    EntriesPtr star(addEntry(nullptr, {.id = 3, .name = u"Verse", .displayColumns = u"*"}));
    EntriesPtr unnamed(addEntry(nullptr, {.id = 4, .displayColumns = u"Verse"}));
    EntriesPtr label(addEntry(nullptr, {.id = 5, .type = NODETYPE_LABELNODE, .fillMethod = METHOD_STATIC,
                                        .name = u"Testament", .definition = u"Old"}));

    const RowCase cases[] = {
        {"display value and key column", keyed.get(), 1, u"Book=Genesis {1}"},
        {"second row", keyed.get(), 2, u"Book=Exodus {2}"},
        {"NULL display value keeps the key", keyed.get(), 3, u"Book=  {3}"},
        {"without key columns the first column keys the row", unkeyed.get(), 2, u"Book=Exodus {2}"},
        {"no value and no key", unkeyed.get(), 3, std::nullopt},
        {"no value, key column NULL too", keyed.get(), 4, std::nullopt},
        {"* shows column 1", star.get(), 1, u"Verse=1 {1}"},
        {"entry without a name", unnamed.get(), 1, std::nullopt},
        {"label entry: its text is the key", label.get(), 1, u"Testament=1 {Old}"},
        {"row 0", keyed.get(), 0, std::nullopt},
        {"NULL entry", nullptr, 1, std::nullopt},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.label);
        Text rdn(qv_BuildRdnFromSnapShot(c.entry, snapshot.get(), c.row));
        EXPECT_EQ(str(rdn.get()), c.expected);
    }
    EXPECT_EQ(qv_BuildRdnFromSnapShot(keyed.get(), nullptr, 1), nullptr);
}

// The row's relative name goes in front of the parent's name, joined by a comma; the parent text
// is only read and stays as it was. An empty or absent parent leaves the relative name alone, and
// a row past the fourth gives null.
TEST(DnOfSnapShotRows, DistinguishedNameGoesInFrontOfTheParents)
{
    SnapShotPtr snapshot = books();
    EntriesPtr entry(addEntry(nullptr, {.id = 1, .name = u"Book", .displayColumns = u"[Book Title]",
                                        .keyColumns = u"ID"}));
    const char16_t parent[] = u"Testament=Old,View=3";
    Text dn(qv_BuildDnFromSnapShot(entry.get(), parent, snapshot.get(), 2));
    EXPECT_EQ(str(dn.get()), u"Book=Exodus {2},Testament=Old,View=3");
    EXPECT_EQ(std::u16string(parent), u"Testament=Old,View=3");

    Text alone(qv_BuildDnFromSnapShot(entry.get(), u"", snapshot.get(), 1));
    EXPECT_EQ(str(alone.get()), u"Book=Genesis {1}");
    Text none(qv_BuildDnFromSnapShot(entry.get(), nullptr, snapshot.get(), 1));
    EXPECT_EQ(str(none.get()), u"Book=Genesis {1}");
    EXPECT_EQ(qv_BuildDnFromSnapShot(entry.get(), parent, snapshot.get(), 9), nullptr) << "past the last row";
}
