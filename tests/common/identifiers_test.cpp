/*
 * Table-driven checks of the UTF-16 identifier helpers. They cover adding and removing quote pairs
 * around names, table and column names with owner or table parts, splitting lists and tokens, and
 * classifying characters as SQL identifier characters. They also cover rewriting parameter markers
 * and select lists. Every returned text is heap memory that take converts and frees, and the
 * quoting table also checks that no function changed its argument.
 */
#include "common/qvs_common.h"

#include "platform/u16.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The text a function returned (freed here); "<NULL>" for NULL.
std::string take(char16_t* s)
{
    // Turning NULL into a string lets the tables expect no result like any other text.
    if (!s)
        return "<NULL>";
    // Converts before qv_Free, since the text cannot be read once freed.
    std::string r = platform::toUtf8(s);
    qv_Free(s);
    return r;
}

std::u16string w(const char* s)
{
    return platform::fromUtf8(s);
}

}  // namespace

TEST(Identifiers, QuotingTable)
{
    using Fn = char16_t* (*)(const char16_t*, int32_t, int32_t);
    struct Case {
        const char* name;
        Fn fn;
        const char* in;
        // The opening and closing quote units passed to the function under test.
        char16_t open, close;
        const char* expected;
    } cases[] = {
        {"add: one unit stays bare", Add_Quotations, "x", u'[', u']', "x"},
        {"add: opening there", Add_Quotations, "[ab", u'[', u']', "[ab]"},
        {"add: closing there", Add_Quotations, "ab]", u'[', u']', "[ab]"},
        {"add: trimmed", Add_Quotations, "  My Table ", u'"', u'"', "\"My Table\""},
        {"add: empty", Add_Quotations, "", u'[', u']', "<NULL>"},
        {"remove: brackets", Remove_Quotations, "[]", u'[', u']', ""},
        {"remove: open only", Remove_Quotations, "[a", u'[', u']', "a"},
        {"remove: one unit", Remove_Quotations, "[", u'[', u']', "["},
        {"remove: back quotes", RemoveQuotations, " `col` ", u'`', u'`', "col"},
        {"table: owner kept", Add_TableName_Quotations, "dbo.My Table", u'[', u']', "dbo.[My Table]"},
        {"table: first point", Add_TableName_Quotations, "owner.bb.cc", u'[', u']', "owner.[bb.cc]"},
        {"table: no owner", Add_TableName_Quotations, " Bible ", u'[', u']', "[Bible]"},
        {"table: unquote last part", Remove_TableName_Quotations, "aa.bb.[cc]", u'[', u']', "aa.bb.cc"},
        {"table: unquote alone", Remove_TableName_Quotations, "[Bible]", u'[', u']', "Bible"},
        {"column: three parts", Add_ColumnName_Quotations, "owner.tab.col", u'[', u']', "owner.[tab].[col]"},
        {"column: two parts", Add_ColumnName_Quotations, "Bible.TextData", u'"', u'"', "\"Bible\".\"TextData\""},
        {"column: no table", Add_ColumnName_Quotations, "TextData", u'[', u']', "[TextData]"},
        {"column: unquote", Remove_ColumnName_Quotations, "[tab].[col]", u'[', u']', "tab.col"},
        {"column: unquote three", Remove_ColumnName_Quotations, "o.[tab].[col]", u'[', u']', "o.tab.col"},
        {"list", Remove_QuotationsFromIdentifierList, "[a b], c ,, [d]", u'[', u']', "a b, c, d"},
        {"list: nothing left", Remove_QuotationsFromIdentifierList, " , [] ", u'[', u']', "<NULL>"},
    };
    for (const Case& c : cases) {
        std::u16string in = w(c.in);
        EXPECT_EQ(take(c.fn(in.c_str(), c.open, c.close)), c.expected) << c.name;
        EXPECT_EQ(in, w(c.in)) << c.name << ": the argument must stay as it was";
    }
    // For these four functions a NULL name gives NULL rather than a text.
    for (Fn fn : {Fn(Add_Quotations), Fn(Remove_Quotations), Fn(Add_TableName_Quotations),
                  Fn(Remove_ColumnName_Quotations)})
        EXPECT_EQ(fn(nullptr, u'[', u']'), nullptr);
    EXPECT_EQ(take(ConvertToString(u'[')), "[");
}

// Functions that trim or split a name may be handed a constant: they must not write into it.
TEST(Identifiers, ConstantArgumentsAreNotWritten)
{
    // A static const array: writing into it while trimming or splitting would be undefined
    // behaviour, so these results show each function works on a copy. The spaces around the point
    // are dropped from both parts.
    static const char16_t name[] = u"  dbo . My Table  ";
    EXPECT_EQ(take(Add_TableName_Quotations(name, u'[', u']')), "dbo.[My Table]");
    // The column form quotes the first part too, since two parts are read as table and column.
    EXPECT_EQ(take(Add_ColumnName_Quotations(name, u'[', u']')), "[dbo].[My Table]");
    EXPECT_EQ(take(Remove_TableName_Quotations(name, u'[', u']')), "dbo.My Table");
    EXPECT_EQ(take(Remove_ColumnName_Quotations(name, u'[', u']')), "dbo.My Table");
}

TEST(Identifiers, Tests)
{
    // Empty text counts as SQL, as does an accented Latin letter; a hyphen and a CJK character do
    // not.
    struct Case {
        const char* text;
        int32_t isSql, hasSpace;
    } cases[] = {{"Book_1", 1, 0}, {"Book Title", 0, 1}, {"#tmp$", 1, 0}, {"", 1, 0},
                 {"caf\xC3\xA9", 1, 0}, {"a-b", 0, 0}, {"\xE4\xB8\xAD", 0, 0}};
    for (const Case& c : cases) {
        std::u16string t = w(c.text);
        EXPECT_EQ(String_IsSQL(t.c_str()), c.isSql) << c.text;
        // For every case, HasSpecialChar gives exactly the opposite of IsSQL.
        EXPECT_EQ(String_HasSpecialChar(t.c_str()), 1 - c.isSql) << c.text;
        EXPECT_EQ(String_HasSpace(t.c_str()), c.hasSpace) << c.text;
    }
    EXPECT_EQ(String_IsSQL(nullptr), 1);
    EXPECT_EQ(Char_IsSQL(u'\u00D7'), 0);  // the multiplication sign is no letter
    EXPECT_EQ(Char_IsSQL(u'\u0100'), 0);  // letters from 256 on do not count
    // String_HasDotChar writes into its argument, turning the first point into a space, so it
    // needs a writable array.
    char16_t dotted[] = u"a.b.c";
    EXPECT_EQ(String_HasDotChar(dotted), 1);
    EXPECT_EQ(std::u16string(dotted), u"a b.c");
    char16_t plain[] = u"abc";
    EXPECT_EQ(String_HasDotChar(plain), 0);
}

TEST(Identifiers, AttributesAndColumnLists)
{
    // AttrType gives the trimmed part left of the separator, and AttrName the part right of it.
    EXPECT_EQ(take(Extract_AttrType(u" Name : Text ", u':', 0)), "Name");
    EXPECT_EQ(take(Extract_AttrName(u" Name : Text ", u':', 0)), "Text");
    // A third argument of 1 splits at the last separator (a:b | c); 0 splits at the first (a |
    // b:c).
    EXPECT_EQ(take(Extract_AttrType(u"a:b:c", u':', 1)), "a:b");
    EXPECT_EQ(take(Extract_AttrName(u"a:b:c", u':', 0)), "b:c");
    // With no separator there is no left part, while AttrName returns the whole trimmed text.
    EXPECT_EQ(take(Extract_AttrType(u"plain", u':', 0)), "<NULL>");
    EXPECT_EQ(take(Extract_AttrName(u" plain ", u':', 0)), "plain");
    EXPECT_EQ(take(Extract_AttrName(u"", u':', 0)), "<NULL>");

    // Names containing a space get brackets; Verse has no type, so it adds a name but no type.
    EXPECT_EQ(take(ExtractColumnNameList(u"ID:Integer, Book Title:Text, Verse")), "ID, [Book Title], Verse");
    EXPECT_EQ(take(ExtractColumnTypeList(u"ID:Integer, Book Title:Text, Verse")), "Integer, Text");
    EXPECT_EQ(take(ExtractColumnTypeList(u"A, B")), "<NULL>");
    EXPECT_EQ(take(ExtractColumnNameList(u" , ")), "<NULL>");
    EXPECT_EQ(take(ExtractColumnNameList(nullptr)), "<NULL>");
    // The type is the part after the separator outside the brackets; an empty name part before it
    // gives NULL.
    EXPECT_EQ(take(ExtractDataType(u"[Book Title]:Text", u':', u'[', u']')), "Text");
    EXPECT_EQ(take(ExtractDataType(u":Text", u':', u'[', u']')), "<NULL>");
    // ExtractColumnType returns the name part with its brackets kept.
    EXPECT_EQ(take(ExtractColumnType(u"[Book Title]:Text", u':', u'[', u']')), "[Book Title]");
    EXPECT_EQ(take(ExtractColumnName(u"Verse", u':', u'"', u'"')), "Verse");

    tagDEF_ENTRY* e = DEF_NewEntry();
    // Each column field gets its own heap copy; DEF_ReleaseEntries at the end releases the entry.
    e->DisplayColumns = qv_ConcatStr(u"Book:Text, Verse", nullptr, 0);
    e->KeyColumns = qv_ConcatStr(u"ID:Integer", nullptr, 0);
    e->OutputColumns = qv_ConcatStr(u"Text:Memo, Book Name:Text", nullptr, 0);
    EXPECT_EQ(take(GetNames_DisplayColumns(e)), "Book, Verse");
    EXPECT_EQ(take(GetNames_KeyColumns(e)), "ID");
    EXPECT_EQ(take(GetNames_OutputColumns(e)), "Text, [Book Name]");
    EXPECT_EQ(take(GetTypes_OutputColumns(e)), "Memo, Text");
    EXPECT_EQ(take(GetNames_KeyColumns(nullptr)), "<NULL>");
    DEF_ReleaseEntries(e);
}

// Splitting a text token by token always ends: an empty token is consumed too.
TEST(Identifiers, ParseTokens)
{
    // first = 1 takes tokens from the front and 0 from the back, shortening the text in place each
    // time. An empty token comes back as NULL from the front but as empty text from the back.
    struct Case {
        const char* text;
        int32_t first;
        std::vector<std::string> tokens;  // "<NULL>" for an empty token at the first separator
    } cases[] = {
        {"a, b, c", 1, {"a", "b", "c"}},
        {"a, b, c", 0, {"c", "b", "a"}},
        {"a,,b", 1, {"a", "<NULL>", "b"}},
        {",a", 1, {"<NULL>", "a"}},
        {"a,,b", 0, {"b", "", "a"}},
        {" solo ", 1, {"solo"}},
        {"a,", 1, {"a"}},
        {"  ,  ", 1, {"<NULL>"}},
    };
    for (const Case& c : cases) {
        std::u16string text = w(c.text);
        std::vector<std::string> got;
        // The guard stops after ten tokens, so a call that consumed nothing fails the test instead
        // of looping forever.
        for (int guard = 0; text[0] && guard < 10; ++guard) {
            got.push_back(take(ParseTokens(text.data(), u',', c.first)));
            // ParseTokens ends the remaining text with a terminator, so the string is cut to that
            // length before the text[0] check.
            text.resize(std::char_traits<char16_t>::length(text.c_str()));
        }
        EXPECT_EQ(got, c.tokens) << c.text << " first=" << c.first;
    }
    char16_t abc[] = u"a, b, c";
    EXPECT_EQ(take(ParseTokens(abc, u',', 1)), "a");
    // The taken token, its separator and the following space are gone from the array.
    EXPECT_EQ(std::u16string(abc), u"b, c");
    char16_t abc2[] = u"a, b, c";
    EXPECT_EQ(take(ParseTokens(abc2, u',', 0)), "c");
    EXPECT_EQ(std::u16string(abc2), u"a, b");
    char16_t none[] = u"";
    EXPECT_EQ(ParseTokens(none, u',', 1), nullptr);
    EXPECT_EQ(ParseTokens(nullptr, u',', 1), nullptr);
}

TEST(Identifiers, ReplaceParam)
{
    // Each @[Name : Type] marker becomes {?Name}, with the type dropped and the text trimmed; the
    // result is 1 when any marker was replaced. The rewrite happens in place, which works because
    // it only shortens: @[B:Integer] is 12 units and {?B} is 4.
    struct Case {
        const char* in;
        int32_t result;
        const char* out;
    } cases[] = {
        {"A = @[B : Integer] AND D = 1", 1, "A = {?B} AND D = 1"},
        {"A = @[B:Integer]", 1, "A = {?B}"},
        {"x = @[P1 : Text] OR y = @[P2:Integer]", 1, "x = {?P1} OR y = {?P2}"},
        {"  A = @[B]  ", 1, "A = {?B}"},          // a marker without a type
        {"A = 1", 0, "A = 1"},
        {"mail@", 0, "mail@"},                    // an '@' at the very end
        {"A = @[B AND C = @[D : Text]", 1, "A = @[B AND C = {?D}"},  // an unclosed marker stays
        {"A = @[B : Text", 0, "A = @[B : Text"},
        {"@]", 0, "@]"},
    };
    for (const Case& c : cases) {
        std::u16string text = w(c.in);
        EXPECT_EQ(ReplaceParam(text.data()), c.result) << c.in;
        EXPECT_EQ(platform::toUtf8(text.c_str()), c.out) << c.in;
    }
    EXPECT_EQ(ReplaceParam(nullptr), 0);
}

TEST(Identifiers, AliasOutputFields)
{
    // Each field gets AS and the column name at the same position in OutputColumns, without its
    // type. The quote unit picks brackets, double quotes, or, with 0, no quoting.
    tagDEF_ENTRY* e = DEF_NewEntry();
    e->OutputFields = qv_ConcatStr(u"Bible.TextData, Book", nullptr, 0);
    e->OutputColumns = qv_ConcatStr(u"Text:Memo, Book:Integer", nullptr, 0);
    EXPECT_EQ(take(GenerateAliasOutputFields(e, u'[')), "Bible.TextData AS [Text], Book");
    EXPECT_EQ(take(GenerateAliasOutputFields(e, u'"')), "Bible.TextData AS \"Text\", Book");
    EXPECT_EQ(take(GenerateAliasOutputFields(e, 0)), "Bible.TextData AS Text, Book");

    // Fewer names than fields: once the names run out, fields go without alias.
    qv_Free(e->OutputColumns);
    e->OutputColumns = qv_ConcatStr(u"Words", nullptr, 0);
    qv_Free(e->OutputFields);
    e->OutputFields = qv_ConcatStr(u"[Bible].[TextData], `Verse`, ID", nullptr, 0);
    EXPECT_EQ(take(GenerateAliasOutputFields(e, u'[')), "[Bible].[TextData] AS [Words], `Verse`, ID");

    // A select list far longer than 3072 units comes back whole.
    std::u16string fields, columns, expected;
    // 400 fields like T.Field0 with names like Name0:Text, so the expected list outgrows 3072
    // units.
    for (int i = 0; i < 400; ++i) {
        std::u16string n = w(std::to_string(i).c_str());
        fields += (i ? u", T.Field" : u"T.Field") + n;
        columns += (i ? u", Name" : u"Name") + n + u":Text";
        expected += (i ? u", T.Field" : u"T.Field") + n + u" AS [Name" + n + u"]";
    }
    ASSERT_GT(expected.size(), 3072u);
    qv_Free(e->OutputFields);
    qv_Free(e->OutputColumns);
    e->OutputFields = qv_ConcatStr(fields.c_str(), nullptr, 0);
    e->OutputColumns = qv_ConcatStr(columns.c_str(), nullptr, 0);
    EXPECT_EQ(take(GenerateAliasOutputFields(e, u'[')), platform::toUtf8(expected));

    qv_Free(e->OutputFields);
    e->OutputFields = nullptr;
    // Without OutputFields there is nothing to alias, so the result is NULL.
    EXPECT_EQ(GenerateAliasOutputFields(e, u'['), nullptr);
    EXPECT_EQ(GenerateAliasOutputFields(nullptr, u'['), nullptr);
    DEF_ReleaseEntries(e);
}
