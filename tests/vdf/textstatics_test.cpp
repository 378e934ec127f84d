/*
 * Checks the static text helpers of CViewDefinition, called through the alias V, against tables of
 * inputs and expected outputs built with q from the fixture. Several helpers take a QString by
 * reference and rewrite it, so the tests compare both the returned value and the argument
 * afterwards, such as a name trimmed in place, the rest left after a token is taken, or a trimmed
 * join condition. Each failure message prints the input text. No file or tree is involved; every
 * call works on plain text.
 */
#include "vdf/qvs_vdf.h"

#include "tests/vdf/vdf_fixture.h"

#include "platform/qtstring.h"

#include <gtest/gtest.h>

namespace {

using namespace vdftest;

using V = CViewDefinition;

// Both halves come back trimmed; text without the separator yields an empty type and the whole
// text as name, and a null text yields two empty strings. fromEnd picks the occurrence: for
// "a.b.c" with '.', 0 splits at the first dot into "a" and "b.c", and 1 splits at the last dot
// into "a.b" and "c".
TEST(TextStatics, AttributesSplitAtTheSeparator)
{
    struct Case {
        const char16_t* text;
        char16_t sep;
        int fromEnd;
        const char16_t* type;
        const char16_t* name;
    } cases[] = {
        {u"Name=Books", u'=', 0, u"Name", u"Books"},
        {u" Name = Books ", u'=', 0, u"Name", u"Books"},
        {u"=x", u'=', 0, u"", u"x"},
        {u"abc", u'=', 0, u"", u"abc"},
        {u"a.b.c", u'.', 1, u"a.b", u"c"},
        {u"a.b.c", u'.', 0, u"a", u"b.c"},
        {nullptr, u'=', 0, u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(V::Extract_AttrType(c.text, c.sep, c.fromEnd), q(c.type)) << q(c.text).toStdString();
        EXPECT_EQ(V::Extract_AttrName(c.text, c.sep, c.fromEnd), q(c.name)) << q(c.text).toStdString();
    }
    // The DN forms are checked only on '=' text, where they give the same split as the general
    // forms with fromEnd 0.
    EXPECT_EQ(V::ExtractDN_AttrType(u"Name=Books"), q(u"Name"));
    EXPECT_EQ(V::ExtractDN_AttrValue(u"Name=Books"), q(u"Books"));
}

TEST(TextStatics, QuotesComeOffNamesAndNotOffUnicodeLiterals)
{
    // A leading open or a trailing close comes off on its own, so "[x" and "x]" both give "x".
    // Outer spaces are trimmed first. "N]" keeps its bracket and a lone "[" is left as it is.
    struct Case {
        const char16_t* text;
        const char16_t* expected;
    } quotations[] = {
        {u"[x]", u"x"}, {u"[x", u"x"}, {u"x]", u"x"}, {u"N]", u"N]"}, {u"[]", u""},
        {u"[", u"["}, {u"  [Order Details]  ", u"Order Details"},
    };
    for (const Case& c : quotations)
        EXPECT_EQ(V::Remove_Quotations(c.text, u'[', u']'), q(c.expected)) << q(c.text).toStdString();
    // The text begins with the letter N rather than the quote, so it comes back unchanged.
    EXPECT_EQ(V::Remove_Quotations(u"N'abc'", u'\'', u'\''), q(u"N'abc'"));

    // Each case checks the returned name and also the caller's QString, which is trimmed in place.
    // So " [dbo].[Orders] " returns "dbo.Orders" and leaves "[dbo].[Orders]" in the argument. For
    // "[a.b].[c]" only the outermost brackets are expected to go, giving "a.b].[c".
    struct NameCase {
        const char16_t* name;
        bool column;
        const char16_t* expected;
        const char16_t* trimmed;
    } names[] = {
        {u" [dbo].[Orders] ", false, u"dbo.Orders", u"[dbo].[Orders]"},
        {u"[a.b].[c]", false, u"a.b].[c", u"[a.b].[c]"},
        {u"[Orders]", false, u"Orders", u"[Orders]"},
        {u"[dbo].[Orders].[ID]", true, u"dbo.Orders.ID", u"[dbo].[Orders].[ID]"},
        {u" [ID] ", true, u"ID", u"[ID]"},
    };
    for (const NameCase& c : names) {
        QString name = q(c.name);
        QString out = c.column ? V::Remove_ColumnName_Quotations(name, u'[', u']')
                               : V::Remove_TableName_Quotations(name, u'[', u']');
        EXPECT_EQ(out, q(c.expected)) << q(c.name).toStdString();
        EXPECT_EQ(name, q(c.trimmed)) << "the caller's name is trimmed in place";
    }
}

// The cases show codes 12 and -9, and ADO code 202, getting "(size)" for sizes up to 512. 513 and
// 0 give the bare name. Code 4 and ADO code 3 keep the bare name whatever the size.
TEST(TextStatics, TypeTextsCarrySizesOfCharacterAndBinaryTypes)
{
    EXPECT_EQ(V::FormatODBCType(12, q(u"varchar"), 50), q(u"varchar(50)"));
    EXPECT_EQ(V::FormatODBCType(-9, q(u"nvarchar"), 512), q(u"nvarchar(512)"));
    EXPECT_EQ(V::FormatODBCType(12, q(u"varchar"), 513), q(u"varchar"));
    EXPECT_EQ(V::FormatODBCType(12, q(u"varchar"), 0), q(u"varchar"));
    EXPECT_EQ(V::FormatODBCType(4, q(u"integer"), 10), q(u"integer"));
    EXPECT_EQ(V::FormatADOType(202, q(u"nvarchar"), 20), q(u"nvarchar(20)"));
    EXPECT_EQ(V::FormatADOType(3, q(u"int"), 4), q(u"int"));
}

TEST(TextStatics, VariablesAndJoinConditions)
{
    // Only the first "@x" is replaced. A name without the leading '@', or one that does not occur,
    // returns 0 and leaves the text alone.
    QString text = q(u"a = @x AND b = @x");
    EXPECT_EQ(V::SetVariable(text, q(u"x"), q(u"1")), 0) << "a variable begins with '@'";
    EXPECT_EQ(V::SetVariable(text, q(u"@y"), q(u"1")), 0);
    EXPECT_EQ(V::SetVariable(text, q(u"@x"), q(u"1")), 1);
    EXPECT_EQ(text, q(u"a = 1 AND b = @x"));

    // SameJoinTables accepts the pairs in swapped order but compares with case, and four empty
    // names are not a match.
    EXPECT_EQ(V::SameJoinTables(q(u"A"), q(u"B"), q(u"B"), q(u"A")), 1);
    EXPECT_EQ(V::SameJoinColumns(q(u"A"), q(u"B"), q(u"A"), q(u"B")), 1);
    EXPECT_EQ(V::SameJoinTables(q(u"A"), q(u"B"), q(u"a"), q(u"B")), 0);
    EXPECT_EQ(V::SameJoinTables(q(u""), q(u""), q(u""), q(u"")), 0);

    // The condition is trimmed and split at '=', and each side is split at its last dot into table
    // and column. A leading '(' is stripped, but the closing ')' stays on the second column, as in
    // "ID)". Table names differing only in case return 0 with the parts still filled. Text without
    // '=' puts the whole text in the second column.
    struct Case {
        const char16_t* condition;
        int result;
        const char16_t *t1, *t2, *c1, *c2;
    } cases[] = {
        {u" (Orders.CustomerID = Customers.ID) ", 1, u"Orders", u"Customers", u"CustomerID", u"ID)"},
        {u"Orders.A = orders.B", 0, u"Orders", u"orders", u"A", u"B"},
        {u"dbo.Orders.ID = dbo.Lines.OrderID", 1, u"dbo.Orders", u"dbo.Lines", u"ID", u"OrderID"},
        {u"x", 0, u"", u"", u"", u"x"},
        {u"", 0, u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        QString condition = q(c.condition);
        // t1 starts as "stale" so the checks prove that every call overwrites its outputs,
        // including calls that return 0.
        QString t1 = q(u"stale"), t2, c1, c2;
        EXPECT_EQ(V::ExtractTableColumnsFromJoinCondition(condition, t1, t2, c1, c2), c.result)
            << q(c.condition).toStdString();
        EXPECT_EQ(t1, q(c.t1));
        EXPECT_EQ(t2, q(c.t2));
        EXPECT_EQ(c1, q(c.c1));
        EXPECT_EQ(c2, q(c.c2));
        EXPECT_EQ(condition, q(c.condition).trimmed());
        // The two-table form runs on a fresh copy and must agree with the four-part form on the
        // result and the first table.
        QString again = q(c.condition);
        QString u1, u2;
        EXPECT_EQ(V::ExtractTablesFromJoinCondition(again, u1, u2), c.result);
        EXPECT_EQ(u1, q(c.t1));
    }

    // The table comes from the side that is not an '@' parameter: everything before its last dot,
    // with a leading '(' dropped. With no '@' side, or on empty text, the result is empty, and the
    // argument is always trimmed in place.
    struct Link {
        const char16_t* parameter;
        const char16_t* table;
    } links[] = {
        {u" Orders.CustomerID = @CustomerID ", u"Orders"},
        {u"@Id = (dbo.Customers.ID", u"dbo.Customers"},
        {u"Orders.A = Lines.B", u""},
        {u"", u""},
    };
    for (const Link& l : links) {
        QString parameter = q(l.parameter);
        EXPECT_EQ(V::ExtractTableFromLinkParameter(parameter), q(l.table)) << q(l.parameter).toStdString();
        EXPECT_EQ(parameter, q(l.parameter).trimmed());
    }
}

// fromFront 1 takes the token at the front and 0 takes the one at the back. The token comes back
// trimmed, and the trimmed rest stays in text. Without a separator the whole text is the token.
// "aaa" with "aa" from the back yields "a" and an empty rest. An empty separator returns an empty
// token and only trims.
TEST(TextStatics, TokensComeOffEitherEnd)
{
    struct Case {
        const char16_t* text;
        const char16_t* separator;  // one character or a string
        int fromFront;
        const char16_t* token;
        const char16_t* rest;
    } cases[] = {
        {u"a, b, c", u",", 1, u"a", u"b, c"},
        {u"a, b, c", u",", 0, u"c", u"a, b"},
        {u"abc", u",", 1, u"abc", u""},
        {u"  abc  ", u",", 0, u"abc", u""},
        {u"", u",", 1, u"", u""},
        {u"x AND y AND z", u" AND ", 0, u"z", u"x AND y"},
        {u"x AND y AND z", u" AND ", 1, u"x", u"y AND z"},
        {u"aaa", u"aa", 0, u"a", u""},
        {u" x y ", u"", 1, u"", u"x y"},
    };
    for (const Case& c : cases) {
        QString sep = q(c.separator);
        QString text = q(c.text);
        // A one-character separator exercises the char16_t overload and a longer one the QString
        // overload. The check after it confirms that both overloads give the same token.
        QString token = sep.size() == 1 ? V::ParseTokens(text, sep.at(0).unicode(), c.fromFront)
                                        : V::ParseTokens(text, sep, c.fromFront);
        EXPECT_EQ(token, q(c.token)) << q(c.text).toStdString() << " / " << sep.toStdString();
        EXPECT_EQ(text, q(c.rest)) << q(c.text).toStdString() << " / " << sep.toStdString();
        if (sep.size() == 1) {
            QString again = q(c.text);
            EXPECT_EQ(V::ParseTokens(again, sep, c.fromFront), q(c.token)) << "both forms agree";
        }
    }
}

// Items compare whole and with case. AddItemToList returns 0 with no change for an item already
// present or an empty item; otherwise it appends, with no separator when the list is empty.
TEST(TextStatics, ItemLists)
{
    QString list = q(u"A,B");
    EXPECT_EQ(V::IsItemInList(list, q(u"B"), q(u",")), 1);
    EXPECT_EQ(V::IsItemInList(list, q(u"b"), q(u",")), 0);
    EXPECT_EQ(V::AddItemToList(list, q(u"B"), q(u",")), 0);
    EXPECT_EQ(V::AddItemToList(list, q(u""), q(u",")), 0);
    EXPECT_EQ(V::AddItemToList(list, q(u"C"), q(u",")), 1);
    EXPECT_EQ(list, q(u"A,B,C"));
    QString empty;
    EXPECT_EQ(V::AddItemToList(empty, q(u"C"), q(u",")), 1);
    EXPECT_EQ(empty, q(u"C"));
    // With an empty separator the whole list is compared as a single item.
    EXPECT_EQ(V::IsItemInList(q(u"A B"), q(u"A B"), QString()), 1)
        << "without a separator the list is one item";

    // Every "B" and the empty item between the commas are removed, and the remaining items are
    // rejoined with ", ". Even a call that removes nothing and returns 0, as at the untouched
    // case, rewrites "A,C" as "A, C". The string-separator form rejoins with the separator itself.
    QString withChar = q(u"A,B,,B,C");
    EXPECT_EQ(V::RemoveItemFromList(withChar, q(u"B"), u','), 1);
    EXPECT_EQ(withChar, q(u"A, C"));
    QString withString = q(u"A AND B AND C");
    EXPECT_EQ(V::RemoveItemFromList(withString, q(u"B"), q(u" AND ")), 1);
    EXPECT_EQ(withString, q(u"A AND C"));
    QString untouched = q(u"A,C");
    EXPECT_EQ(V::RemoveItemFromList(untouched, q(u"B"), u','), 0);
    EXPECT_EQ(untouched, q(u"A, C"));

    // FindString returns the index of the first match or -1. A third argument of 1 compares with
    // case, and 0 ignores case.
    QStringList array{q(u"Alpha"), q(u"beta")};
    EXPECT_EQ(V::FindString(array, q(u"Beta"), 1), -1);
    EXPECT_EQ(V::FindString(array, q(u"Beta"), 0), 1);
    EXPECT_EQ(V::FindString(array, q(u"Alpha"), 1), 0);
}

TEST(TextStatics, CharacterTestsIgnoreTheLocale)
{
    // Only ASCII letters, digits and '#', '$', '_' pass. Space, '-', '.' and the non-ASCII
    // characters tested fail.
    for (char16_t c : {u'a', u'Z', u'0', u'#', u'$', u'_'})
        EXPECT_EQ(V::Char_IsSQL(c), 1) << char(c);
    for (char16_t c : {u' ', u'-', u'.', char16_t(0xE9), char16_t(0x4E2D)})
        EXPECT_EQ(V::Char_IsSQL(c), 0) << int(c);
    // String_IsUpper returns 1 when the text holds an ASCII capital, and É does not count.
    // String_IsLower mirrors this for small letters, and an empty string gives 0.
    EXPECT_EQ(V::String_IsUpper(q(u"abC")), 1);
    EXPECT_EQ(V::String_IsUpper(q(u"abc\u00C9")), 0) << "only ASCII letters have a case here";
    EXPECT_EQ(V::String_IsLower(q(u"ABc")), 1);
    EXPECT_EQ(V::String_IsLower(QString()), 0);
    // A space only at the start does not count; one between letters does.
    EXPECT_EQ(V::String_HasSpace(q(u" ab")), 0);
    EXPECT_EQ(V::String_HasSpace(q(u"a b")), 1);

    // A dot at the first position gives 0 and leaves the text alone. Otherwise the first dot
    // becomes a space, so "a.b.c" turns into "a b.c".
    QString dotFirst = q(u".x");
    EXPECT_EQ(V::String_HasDotChar(dotFirst), 0);
    EXPECT_EQ(dotFirst, q(u".x"));
    QString dots = q(u"a.b.c");
    EXPECT_EQ(V::String_HasDotChar(dots), 1);
    EXPECT_EQ(dots, q(u"a b.c"));

    // A NUL replacement leaves the text as it was, spaces included. A real character trims the
    // text and replaces every occurrence.
    QString text = q(u"  a-b-c  ");
    V::ReplaceChar(text, u'-', 0);
    EXPECT_EQ(text, q(u"  a-b-c  ")) << "nothing happens for a NUL";
    V::ReplaceChar(text, u'-', u'_');
    EXPECT_EQ(text, q(u"a_b_c"));
    EXPECT_EQ(V::ConvertToString(u'x'), q(u"x"));
}

TEST(TextStatics, FiltersAndConnectStringPairs)
{
    // The packed markers _AND_, $OR$, _OR_ and $AND$ become spaced keywords.
    EXPECT_EQ(V::GetWhereClauseFromFilter(q(u"a=1_AND_b=2$OR$c=3")), q(u"a=1 AND b=2 OR c=3"));
    EXPECT_EQ(V::GetWhereClauseFromFilter(q(u"x_OR_y$AND$z")), q(u"x OR y AND z"));
    // A bracketed table name after the leading spaces is dropped, and the space after it is kept.
    // Without a closing bracket only the leading spaces go.
    QString filter = q(u"  [Orders] x > 1");
    V::RemoveTableNameFromFilter(filter);
    EXPECT_EQ(filter, q(u" x > 1"));
    QString open = q(u"  [Orders");
    V::RemoveTableNameFromFilter(open);
    EXPECT_EQ(open, q(u"[Orders"));

    // The pair comes back with its terminating ';', and one is added when the pair ends the text.
    // An empty value or a missing key gives an empty string. RemoveSubString drops the pair with
    // its ';', and a missing key returns the text unchanged.
    const QString connect = q(u"DSN=Bible;PWD=secret;UID=me");
    EXPECT_EQ(V::GetSubString(connect, q(u"PWD=")), q(u"PWD=secret;"));
    EXPECT_EQ(V::GetSubString(q(u"DSN=x;PWD=;UID=u"), q(u"PWD=")), QString());
    EXPECT_EQ(V::GetSubString(q(u"DSN=x;PWD=s"), q(u"PWD=")), q(u"PWD=s;"));
    EXPECT_EQ(V::GetSubString(connect, q(u"pwd=")), QString()) << "keys compare with case";
    EXPECT_EQ(V::RemoveSubString(connect, q(u"PWD=")), q(u"DSN=Bible;UID=me"));
    EXPECT_EQ(V::RemoveSubString(q(u"DSN=x;PWD=s"), q(u"PWD=")), q(u"DSN=x;"));
    EXPECT_EQ(V::RemoveSubString(connect, q(u"XYZ=")), connect);
}

}  // namespace
