// Identifier quoting of the view definition module: when names get quotes, how they are added
// (closing quotes inside a name doubled), and the list and word utilities.
#include "tests/vdf/sqlentry.h"

#include "platform/qtstring.h"

#include <gtest/gtest.h>

namespace {

using CVD = CViewDefinition;

// Case rules passed as the upper and lower arguments. kNone checks no case. kUpper makes a
// lower-case letter count as special, so "Books" and "books" give 1 and "BOOKS" gives 0. kLower
// does the reverse.
const IdentifierCaseType kNone = IdentifierCaseNone;
const IdentifierCaseType kUpper = IdentifierCaseUpper;
const IdentifierCaseType kLower = IdentifierCaseLower;

// Wraps Add_Quotations so the cases can hold QStrings. text is the caller's string, so the pointer
// from u16ptr refers to a string that outlives the call.
QString addQuotes(const QString& text, char16_t open, char16_t close)
{
    return CVD::Add_Quotations(platform::u16ptr(text), open, close);
}

// Add_Quotations trims the text first. It leaves results under two characters bare, and it
// completes a lone open or close quote. A close quote that is not already doubled is doubled. So
// "[a]; DROP TABLE t; --[b]" keeps its outer pair but becomes "[a]]; ...", while "[a]]b]" comes
// back unchanged.
TEST(Quoting, AddQuotationsCompletesAndEscapes)
{
    struct Case {
        const char* name;
        QString text;
        char16_t open, close;
        QString expected;
    } cases[] = {
        {"one character stays bare", "x", u'[', u']', "x"},
        {"blank padded", "  Book Title  ", u'[', u']', "[Book Title]"},
        {"open only is completed", "[Book Title", u'[', u']', "[Book Title]"},
        {"close only is completed", "Book Title]", u'[', u']', "[Book Title]"},
        {"already quoted is unchanged", "[Book Title]", u'[', u']', "[Book Title]"},
        {"empty stays empty", "", u'[', u']', ""},
        {"blank only", "   ", u'[', u']', ""},
        {"two characters", "ab", u'"', u'"', "\"ab\""},
        {"empty quoted pair", "[]", u'[', u']', "[]"},
        // A closing quote inside the name is doubled so the identifier cannot end early.
        {"inner close bracket doubled", "Book]Title", u'[', u']', "[Book]]Title]"},
        {"inner double quote doubled", "a\"b", u'"', u'"', "\"a\"\"b\""},
        {"inner back quote doubled", "a`b", u'`', u'`', "`a``b`"},
        {"already doubled stays", "[a]]b]", u'[', u']', "[a]]b]"},
        {"statement cannot break out", "[a]; DROP TABLE t; --[b]", u'[', u']',
         "[a]]; DROP TABLE t; --[b]"},
        {"open bracket inside needs nothing", "a[b", u'[', u']', "[a[b]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(addQuotes(c.text, c.open, c.close), c.expected) << c.name;

    // A null pointer gives an empty result.
    EXPECT_EQ(CVD::Add_Quotations(nullptr, u'[', u']'), QString());
}

// Unlike Add_Quotations, this wraps every non-empty trimmed text, even one character or text
// already in brackets. For "[a]", the inner close is doubled to "[a]]" and a new pair is added,
// giving "[[a]]]".
TEST(Quoting, AddQuotations2AlwaysQuotes)
{
    struct Case {
        const char* name;
        QString text;
        QString expected;
    } cases[] = {
        {"one character", "a", "[a]"},
        {"trimmed", " Book Title ", "[Book Title]"},
        {"already quoted text gets another pair", "[a]", "[[a]]]"},
        {"empty", "", ""},
        {"inner close doubled", "x]y", "[x]]y]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVD::Add_Quotations2(platform::u16ptr(c.text), u'[', u']'), c.expected)
            << c.name;
}

// In these cases String_IsSQL gives 1 only for ASCII letters, digits and _ $ #. A blank, a dot or
// a letter above U+007F gives 0. Empty text counts as SQL.
TEST(Quoting, SqlSafeNamesAndCaseRules)
{
    struct Case {
        const char* name;
        QString text;
        int isSql;
        int special[3];  // String_HasSpecialChar with no case rule, upper, lower
    } cases[] = {
        {"empty", "", 1, {0, 0, 0}},
        {"plain mixed case", "Books", 1, {0, 1, 1}},
        {"upper case", "BOOKS", 1, {0, 0, 1}},
        {"lower case", "books", 1, {0, 1, 0}},
        {"digits and signs", "_1$#", 1, {0, 0, 0}},
        {"blank", "Book Title", 0, {1, 1, 1}},
        {"letter above U+00FF", QString::fromUtf16(u"Bo\u0100k"), 0, {1, 1, 1}},
        {"Latin-1 letter is not plain", QString::fromUtf16(u"Caf\u00E9"), 0, {1, 1, 1}},
        {"dot", "a.b", 0, {1, 1, 1}},
        {"scan stops at NUL", QString("ab") + QChar(0) + QString(" c"), 1, {0, 1, 0}},
    };
    // String_HasSpecialChar with no case rule is the opposite of String_IsSQL here. A rule also
    // flags letters of the barred case. With "ab", NUL, " c", the scan stops at the NUL, so the
    // blank is never seen, but kUpper still flags "ab".
    for (const Case& c : cases) {
        EXPECT_EQ(CVD::String_IsSQL(c.text), c.isSql) << c.name;
        EXPECT_EQ(CVD::String_HasSpecialChar(c.text, kNone, kNone), c.special[0]) << c.name;
        EXPECT_EQ(CVD::String_HasSpecialChar(c.text, kUpper, kNone), c.special[1]) << c.name;
        EXPECT_EQ(CVD::String_HasSpecialChar(c.text, kNone, kLower), c.special[2]) << c.name;
    }
}

// Table names split at the first dot and column names at the last. Each part is quoted only when
// String_HasSpecialChar flags it under the given rules. So "a.b.c" as a table becomes "a.[b.c]",
// while "o.t.c d" as a column becomes "o.t.[c d]". An empty owner before a leading dot is dropped.
TEST(Quoting, TableAndColumnNames)
{
    struct Case {
        const char* name;
        bool column;
        QString text;
        IdentifierCaseType upper, lower;
        QString expected;
    } cases[] = {
        {"blank needs quotes", false, "Book Titles", kNone, kNone, "[Book Titles]"},
        {"plain owner.table stays", false, "dbo.Books", kNone, kNone, "dbo.Books"},
        {"upper rule quotes mixed case", false, "dbo.Books", kUpper, kNone, "[dbo].[Books]"},
        {"upper rule leaves upper case", false, "DBO.BOOKS", kUpper, kNone, "DBO.BOOKS"},
        {"lower rule quotes Books", false, "Books", kNone, kLower, "[Books]"},
        {"lower rule leaves books", false, "books", kNone, kLower, "books"},
        {"no rule leaves Books", false, "Books", kNone, kNone, "Books"},
        {"dot first drops the owner", false, ".Books", kNone, kNone, "Books"},
        {"quoted name unchanged", false, "[Book Titles]", kNone, kNone, "[Book Titles]"},
        {"owner quoted too", false, "my db.Books", kNone, kNone, "[my db].Books"},
        {"split at the first dot", false, "a.b.c", kNone, kNone, "a.[b.c]"},
        {"closing bracket in a table name", false, "x] ; DROP TABLE y --", kNone, kNone,
         "[x]] ; DROP TABLE y --]"},
        {"column with blank", true, "Books.Book Title", kNone, kNone, "Books.[Book Title]"},
        {"qualified column stays", true, "dbo.Books.Chapter", kNone, kNone,
         "dbo.Books.Chapter"},
        {"qualified column with upper rule", true, "dbo.Books.Chapter", kUpper, kNone,
         "[dbo].[Books].[Chapter]"},
        {"bare column", true, "Chapter", kNone, kNone, "Chapter"},
        {"column split at the last dot", true, "o.t.c d", kNone, kNone, "o.t.[c d]"},
    };
    for (const Case& c : cases) {
        // Two leading blanks and one trailing blank are added so that both the result and the
        // non-const argument must come back without them.
        QString name = QStringLiteral("  ") + c.text + QStringLiteral(" ");
        QString quoted = c.column
                             ? CVD::Add_ColumnName_Quotations(name, c.upper, c.lower, u'[', u']')
                             : CVD::Add_TableName_Quotations(name, c.upper, c.lower, u'[', u']');
        EXPECT_EQ(quoted, c.expected) << c.name;
        EXPECT_EQ(name, c.text) << c.name << ": the argument is trimmed in place";
    }

    QString name = "Book Titles";
    // Back quotes serve as both open and close. The blank in "Book Titles" makes the pair
    // required.
    EXPECT_EQ(CVD::Add_TableName_Quotations(name, kNone, kNone, u'`', u'`'), "`Book Titles`");
}

// Each comma-separated item loses one outer open/close pair. Items empty after trimming or
// stripping are dropped, and the rest are joined with ", ". The qualified variant also unquotes
// every dotted part. An item such as N'abc' does not start with the open quote, so it keeps its
// quotes.
TEST(Quoting, RemoveQuotationsFromIdentifierLists)
{
    struct Case {
        const char* name;
        bool qualified;
        QString list;
        char16_t open, close;
        QString expected;
    } cases[] = {
        {"brackets", false, "[Book Title],[Chapter]", u'[', u']', "Book Title, Chapter"},
        {"empty items dropped", false, " , [] ,x,", u'[', u']', "x"},
        {"one pair only", false, "[[a]]", u'[', u']', "[a]"},
        {"unicode literal keeps its close", false, "N'abc', 'd'", u'\'', u'\'', "N'abc', d"},
        {"empty list", false, "", u'[', u']', ""},
        {"qualified parts", true, "[dbo].[Books].[ID], [Chapter]", u'[', u']',
         "dbo.Books.ID, Chapter"},
        {"qualified with double quotes", true, "\"Books\".\"Book Title\"", u'"', u'"',
         "Books.Book Title"},
    };
    for (const Case& c : cases) {
        const char16_t* list = platform::u16ptr(c.list);
        EXPECT_EQ(c.qualified ? CVD::Remove_QuotationsFromIdentifierList2(list, c.open, c.close)
                              : CVD::Remove_QuotationsFromIdentifierList(list, c.open, c.close),
                  c.expected)
            << c.name;
    }
}

// Only spaces separate words, and runs of them count as one. The first character of each word is
// upper-cased, including é to É, and the words are joined with nothing between them. The rest of a
// word is kept, so "bOOK tITLE" gives "BOOKTITLE".
TEST(Quoting, JoinTextFirstUpperCase)
{
    struct Case {
        const char* name;
        QString text;
        QString expected;
    } cases[] = {
        {"two words", "book title", "BookTitle"},
        {"all blank", "    ", ""},
        {"runs of blanks", "  a   b  c ", "ABC"},
        {"tab does not separate", "book\ttitle", "Book\ttitle"},
        {"non-ASCII letter", QString::fromUtf16(u"\u00E9lan vital"),
         QString::fromUtf16(u"\u00C9lanVital")},
        {"rest of a word kept", "bOOK tITLE", "BOOKTITLE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVD::JoinTextFirstUpperCase(c.text), c.expected) << c.name;
}

// Items are split on the separator, trimmed and dropped when empty. Later exact repeats are
// removed, and the result is rejoined with the separator itself. For "b , a,b,, a" with ",", the
// items b, a, b, (empty), a reduce to "b,a".
TEST(Quoting, RemoveDuplicateItems)
{
    struct Case {
        const char* name;
        QString list;
        QString separator;
        QString expected;
    } cases[] = {
        {"comma", "b,a,b", ",", "b,a"},
        {"comma and blank", "b, a, b", ", ", "b, a"},
        {"rejoined with the separator", "b , a,b,, a", ",", "b,a"},
        {"exact comparison", "a,A,a", ",", "a,A"},
        {"empty list", "", ",", ""},
        {"string separator", "x AND y AND x", " AND ", "x AND y"},
    };
    for (const Case& c : cases) {
        // A copy is taken because RemoveDuplicateItems rewrites the list it is given.
        QString list = c.list;
        CVD::RemoveDuplicateItems(list, c.separator);
        EXPECT_EQ(list, c.expected) << c.name;
    }
}

}  // namespace
