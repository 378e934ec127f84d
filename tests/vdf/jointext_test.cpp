// Join text generation: an entry's FROM list along its link and join paths, join chains, the
// nested form of ANSI join texts, join conditions from column lists and condition list operations.
#include "tests/vdf/sqlentry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using CVD = CViewDefinition;
using vdftest::makeEntry;
using vdftest::makeTableEntry;
using vdftest::Prop;

// These conditions are written in the direction Books to Verses and Verses to Notes, the order the
// expected join texts use.
const QString kBooksVerses = "(Books.BookID = Verses.BookID)";
const QString kVersesNotes = "(Verses.VerseID = Notes.VerseID)";

// Each case builds a table entry from the listed properties and expects the FROM text or "". The
// result is "" when some listed table is reached by no path, when there is no primary table, or
// when a stored ANSI join uses a condition found in neither condition list.
TEST(JoinText, GenerateJoinTables)
{
    // Stored link conditions are turned around to follow the path (Verses = Books becomes Books =
    // Verses). Of two comma-separated join paths, the longer is used. A one-table join path is
    // added with CROSS JOIN.
    struct Case {
        const char* name;
        std::vector<Prop> props;
        QString expected;
    } cases[] = {
        {"worked example: link path, then join path appended",
         {{&tagDEF_ENTRY::PrimaryTable, "Books"},
          {&tagDEF_ENTRY::Tables, "Books, Verses, Notes"},
          {&tagDEF_ENTRY::JoinConditions, kBooksVerses + " AND " + kVersesNotes},
          {&tagDEF_ENTRY::LinkPath, "Books => Verses"},
          {&tagDEF_ENTRY::JoinPaths, "Verses => Notes"}},
         "Books INNER JOIN Verses ON (Books.BookID = Verses.BookID) INNER JOIN  Notes ON "
         "(Verses.VerseID = Notes.VerseID)"},
        {"link path alone, condition oriented",
         {{&tagDEF_ENTRY::PrimaryTable, "Books"},
          {&tagDEF_ENTRY::Tables, "Books, Verses"},
          {&tagDEF_ENTRY::LinkConditions, "(Verses.BookID = Books.BookID)"},
          {&tagDEF_ENTRY::LinkPath, "Books => Verses"}},
         "Books INNER JOIN Verses ON (Books.BookID = Verses.BookID)"},
        {"join path that extends the reversed link path replaces it",
         {{&tagDEF_ENTRY::PrimaryTable, "Books"},
          {&tagDEF_ENTRY::Tables, "Books, Verses, Notes"},
          {&tagDEF_ENTRY::JoinConditions, kBooksVerses + " AND " + kVersesNotes},
          {&tagDEF_ENTRY::LinkPath, "Verses => Books"},
          {&tagDEF_ENTRY::JoinPaths, "Books => Verses => Notes"}},
         "Books INNER JOIN Verses ON (Books.BookID = Verses.BookID) INNER JOIN Notes ON "
         "(Verses.VerseID = Notes.VerseID)"},
        {"longer of the first two join paths",
         {{&tagDEF_ENTRY::PrimaryTable, "Books"},
          {&tagDEF_ENTRY::Tables, "Books, Verses, Notes"},
          {&tagDEF_ENTRY::JoinConditions, kBooksVerses + " AND " + kVersesNotes},
          {&tagDEF_ENTRY::JoinPaths, "Books => Verses, Books => Verses => Notes"}},
         "Books INNER JOIN Verses ON (Books.BookID = Verses.BookID) INNER JOIN Notes ON "
         "(Verses.VerseID = Notes.VerseID)"},
        {"single-table join path cross joined",
         {{&tagDEF_ENTRY::PrimaryTable, "Books"},
          {&tagDEF_ENTRY::Tables, "Books, Verses, Words"},
          {&tagDEF_ENTRY::JoinConditions, kBooksVerses},
          {&tagDEF_ENTRY::LinkPath, "Books => Verses"},
          {&tagDEF_ENTRY::JoinPaths, "Words"}},
         "Books INNER JOIN Verses ON (Books.BookID = Verses.BookID) CROSS JOIN Words"},
        {"stored ANSI join that reaches every table",
         {{&tagDEF_ENTRY::PrimaryTable, "Books"},
          {&tagDEF_ENTRY::Tables, "Books, Verses, Notes"},
          {&tagDEF_ENTRY::JoinConditions, kBooksVerses},
          {&tagDEF_ENTRY::LinkConditions, kVersesNotes},
          {&tagDEF_ENTRY::AnsiJoin, "Books INNER JOIN Verses ON " + kBooksVerses +
                                        " LEFT JOIN Notes ON " + kVersesNotes}},
         "Books INNER JOIN Verses ON " + kBooksVerses + " LEFT JOIN Notes ON " + kVersesNotes},
        {"table that no path reaches",
         {{&tagDEF_ENTRY::PrimaryTable, "Books"},
          {&tagDEF_ENTRY::Tables, "Books, Verses, Words"},
          {&tagDEF_ENTRY::JoinConditions, kBooksVerses},
          {&tagDEF_ENTRY::LinkPath, "Books => Verses"}},
         ""},
        {"ANSI join missing a condition is not taken",
         {{&tagDEF_ENTRY::PrimaryTable, "Books"},
          {&tagDEF_ENTRY::Tables, "Books, Verses, Notes"},
          {&tagDEF_ENTRY::JoinConditions, kBooksVerses},
          {&tagDEF_ENTRY::AnsiJoin, "Books INNER JOIN Verses ON " + kBooksVerses +
                                        " INNER JOIN Notes ON " + kVersesNotes}},
         ""},
        {"tables without a path", {{&tagDEF_ENTRY::PrimaryTable, "Books"},
                                   {&tagDEF_ENTRY::Tables, "Books"}},
         ""},
        {"no primary table",
         {{&tagDEF_ENTRY::Tables, "Books, Verses"},
          {&tagDEF_ENTRY::JoinConditions, kBooksVerses},
          {&tagDEF_ENTRY::LinkPath, "Books => Verses"}},
         ""},
    };
    for (const Case& c : cases) {
        auto entry = makeTableEntry(c.props);
        EXPECT_EQ(CVD::GenerateJoinTables(entry.get()), c.expected) << c.name;
    }

    // The same properties on a label entry give "", as does a null entry.
    auto label = makeEntry(NODETYPE_LABELNODE, METHOD_SQL, cases[0].props);
    EXPECT_EQ(CVD::GenerateJoinTables(label.get()), "");
    EXPECT_EQ(CVD::GenerateJoinTables(nullptr), "");
}

// GenerateInnerJoinTables walks the path from the front or the back. It removes each joined table
// from tables and each used condition from conditions. It returns 0 for a single table, and it
// stops once tables is empty, leaving unused conditions in place.
TEST(JoinText, InnerJoinChains)
{
    struct Case {
        const char* name;
        QString tables, conditions, path;
        int fromFront;
        int result;
        QString joined, tablesAfter, conditionsAfter;
    } cases[] = {
        {"one table", "Books", kBooksVerses, "Books", 1, 0, "", "Books", kBooksVerses},
        {"no condition: cross join, tables stay", "A, B", "", "A => B", 1, 1, "A CROSS JOIN B",
         "A, B", ""},
        {"from the back, conditions oriented", "Books, Verses, Notes",
         kBooksVerses + " AND " + kVersesNotes, "Books => Verses => Notes", 0, 1,
         "Notes INNER JOIN Verses ON (Notes.VerseID = Verses.VerseID) INNER JOIN Books ON "
         "(Verses.BookID = Books.BookID)",
         "", ""},
        {"stops when the tables are used up", "Books, Verses",
         kBooksVerses + " AND " + kVersesNotes, "Books => Verses => Notes", 1, 1,
         "Books INNER JOIN Verses ON (Books.BookID = Verses.BookID)", "", kVersesNotes},
        {"unused conditions stay", "Books, Verses, Words",
         "(Words.ID = Notes.ID) AND " + kBooksVerses, "Books => Verses", 1, 1,
         "Books INNER JOIN Verses ON (Books.BookID = Verses.BookID)", "Words",
         "(Words.ID = Notes.ID)"},
    };
    for (const Case& c : cases) {
        QString tables = c.tables;
        QString conditions = c.conditions;
        // joined starts as "old" to show it is overwritten, even with "" when the result is 0.
        QString joined = "old";
        EXPECT_EQ(CVD::GenerateInnerJoinTables(tables, conditions, c.path, joined, c.fromFront),
                  c.result)
            << c.name;
        EXPECT_EQ(joined, c.joined) << c.name;
        EXPECT_EQ(tables, c.tablesAfter) << c.name;
        EXPECT_EQ(conditions, c.conditionsAfter) << c.name;
    }
}

TEST(JoinText, InnerJoinTableCondition)
{
    QString tables = "Books, Verses, Notes";
    QString conditions = "(Verses.BookID = Books.BookID) AND " + kVersesNotes +
                         " AND (Books.Lang = Verses.Lang)";
    QString result;
    // Every condition between the two tables is collected, in either direction. Each one is turned
    // to read Books first and they are joined with AND. Both tables and those conditions are then
    // removed from the inputs.
    EXPECT_EQ(CVD::GetInnerJoinTableCondition(tables, conditions, "Books", "Verses", result), 1);
    EXPECT_EQ(result, "(Books.BookID = Verses.BookID) AND (Books.Lang = Verses.Lang)");
    EXPECT_EQ(tables, "Notes");
    EXPECT_EQ(conditions, kVersesNotes);

    tables = "Books, Words";
    conditions = kVersesNotes;
    result = "old";
    // With no condition between the tables, the call returns 0, clears result and leaves tables
    // and conditions unchanged.
    EXPECT_EQ(CVD::GetInnerJoinTableCondition(tables, conditions, "Books", "Words", result), 0);
    EXPECT_EQ(result, "");
    EXPECT_EQ(tables, "Books, Words");
    EXPECT_EQ(conditions, kVersesNotes);
}

// Each later join is nested in parentheses as the right operand of the one before, and its ON
// clause moves after the group. For example, "A INNER JOIN B ON (c1) LEFT JOIN C ON (c2) RIGHT
// JOIN D ON (c3)" becomes "A INNER JOIN (B LEFT JOIN (C RIGHT JOIN D ON (c3)) ON (c2)) ON (c1)".
// Text containing CROSS JOIN is returned as written.
TEST(JoinText, NestedAnsiJoin)
{
    struct Case {
        const char* name;
        QString ansiJoin;
        QString expected;
    } cases[] = {
        {"worked example",
         "Books INNER JOIN Verses ON (Books.BookID = Verses.BookID) LEFT JOIN Notes ON "
         "(Verses.VerseID = Notes.VerseID)",
         "Books INNER JOIN (Verses LEFT JOIN Notes ON (Verses.VerseID = Notes.VerseID)) ON "
         "(Books.BookID = Verses.BookID)"},
        {"two tables", "A INNER JOIN B ON (A.x = B.x)", "A INNER JOIN B ON (A.x = B.x)"},
        {"four tables", "A INNER JOIN B ON (c1) LEFT JOIN C ON (c2) RIGHT JOIN D ON (c3)",
         "A INNER JOIN (B LEFT JOIN (C RIGHT JOIN D ON (c3)) ON (c2)) ON (c1)"},
        {"full join", "A FULL JOIN B ON (c1)", "A FULL JOIN B ON (c1)"},
        {"cross join kept as written", "A CROSS JOIN B INNER JOIN C ON (c2)",
         "A CROSS JOIN B INNER JOIN C ON (c2)"},
        {"no JOIN", "Books, Verses", ""},
        // A bare JOIN keeps its keyword instead of running the table names together.
        {"bare JOIN", "Books JOIN Verses ON (c1) JOIN Notes ON (c2)",
         "Books JOIN (Verses JOIN Notes ON (c2)) ON (c1)"},
        {"bare JOIN after a keyword", "A LEFT JOIN B ON (c1) JOIN C ON (c2)",
         "A LEFT JOIN (B JOIN C ON (c2)) ON (c1)"},
        // A keyword ending the last table joins nothing; the text stays as written.
        {"keyword ending the text", "Books INNER JOIN Verses ON (c1) INNER",
         "Books INNER JOIN Verses ON (c1) INNER"},
        {"keyword ending a longer text", "A INNER JOIN B ON (c1) LEFT JOIN C ON (c2) LEFT",
         "A INNER JOIN (B LEFT JOIN C ON (c2) LEFT) ON (c1)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVD::GenerateANSIJoinTables(c.ansiJoin), c.expected) << c.name;
}

TEST(JoinText, JoinConditionsFromColumns)
{
    const IdentifierCaseType none = IdentifierCaseNone;
    // Columns are paired by position from comma lists. Both lists need a comma, and surplus
    // columns are ignored, so "a,b,c" against "x,y" gives two conditions. Names with blanks are
    // wrapped in the quote character. Under the upper-case rule, "Books" is quoted while the
    // upper-case names VERSES, ID, LANG and BOOKID are not.
    struct Case {
        const char* name;
        QString tableA, tableB, columnsA, columnsB;
        char16_t quote;
        IdentifierCaseType upper;
        QString expected;
    } cases[] = {
        {"two columns", "Books", "Verses", "BookID,Lang", "BookID,Lang", u'[', none,
         "(Books.BookID = Verses.BookID) AND (Books.Lang = Verses.Lang)"},
        {"single columns belong to the other form", "Books", "Verses", "a", "b", u'[', none,
         ""},
        {"one list without comma", "Books", "Verses", "a,b", "c", u'[', none, ""},
        {"surplus columns ignored", "A", "B", "a,b,c", "x,y", u'[', none,
         "(A.a = B.x) AND (A.b = B.y)"},
        {"names quoted", "Book List", "Verses", "Book ID,Lang", "BookID,Lang", u'[', none,
         "([Book List].[Book ID] = Verses.BookID) AND ([Book List].Lang = Verses.Lang)"},
        {"case rule with double quotes", "Books", "VERSES", "ID,LANG", "BOOKID,LANG", u'"',
         IdentifierCaseUpper,
         "(\"Books\".ID = VERSES.BOOKID) AND (\"Books\".LANG = VERSES.LANG)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVD::GenerateJoinConditions(c.tableA, c.tableB, c.columnsA, c.columnsB,
                                              c.quote, c.upper, none),
                  c.expected)
            << c.name;

    // Items are split on ';', each in the form "Table.cols=Table.cols" with comma-separated
    // columns. The second item of the worked example pairs two columns and so adds two conditions.
    // Empty items are skipped.
    struct ListCase {
        const char* name;
        QString definitions;
        QString expected;
    } lists[] = {
        {"worked example", "Books.BookID=Verses.BookID;Verses.VerseID,Chapter=Notes.VerseID,Chapter",
         "(Books.BookID = Verses.BookID) AND (Verses.VerseID = Notes.VerseID) AND "
         "(Verses.Chapter = Notes.Chapter)"},
        {"single condition quoted", "Book List.Book ID=Verses.BookID",
         "([Book List].[Book ID] = Verses.BookID)"},
        {"empty items skipped", ";A.a=B.b;;", "(A.a = B.b)"},
        {"empty", "", ""},
    };
    for (const ListCase& c : lists)
        EXPECT_EQ(CVD::GenerateJoinConditions(c.definitions, u'[', none, none, u'.', u'=', u';'),
                  c.expected)
            << c.name;
}

TEST(JoinText, ConditionLists)
{
    const QString list = kBooksVerses + " AND " + kVersesNotes + " AND (Books.X = books.Y)";
    // Conditions between the two named tables are picked in either argument order and returned as
    // written, without turning them around. "(Books.X = books.Y)" never matches, because "books"
    // differs from "Books" in case.
    EXPECT_EQ(CVD::GetJoinTableConditions(list, "Verses", "Books"), kBooksVerses);
    EXPECT_EQ(CVD::GetJoinTableConditions(list, "Notes", "Verses"), kVersesNotes);
    EXPECT_EQ(CVD::GetJoinTableConditions(list, "Books", "Notes"), "");
    EXPECT_EQ(CVD::GetJoinTableConditions(list + " AND (Verses.Lang = Books.Lang)", "Books",
                                          "Verses"),
              kBooksVerses + " AND (Verses.Lang = Books.Lang)");

    // The two sides around '=' are swapped and the result is put in parentheses. Input without
    // '=', or with either side missing, comes back unchanged.
    struct Case {
        const char* name;
        QString condition;
        QString reversed;
    } reverses[] = {
        {"parenthesised", "(T2.b = T1.a)", "(T1.a = T2.b)"},
        // Without ')' the right side is taken whole, never cut to nothing.
        {"no parentheses", "T2.b = T1.a", "(T1.a = T2.b)"},
        {"no closing parenthesis", "(T2.b = T1.a", "(T1.a = T2.b)"},
        {"no equals sign", "x", "x"},
        {"left side missing", "= T1.a", "= T1.a"},
        {"right side missing", "T2.b =", "T2.b ="},
    };
    for (const Case& c : reverses)
        EXPECT_EQ(CVD::ReverseJoinCondition(c.condition), c.reversed) << c.name;

    // The argument is trimmed in place and then compared against the list. The same tables with
    // other columns, or other tables with the same columns, do not match, and a blank list holds
    // nothing.
    QString same = " (Books.BookID = Verses.BookID) ";
    EXPECT_EQ(CVD::IsJoinConditionInList(list, same), 1);
    EXPECT_EQ(same, kBooksVerses) << "the condition is trimmed in place";
    QString otherColumns = "(Books.Lang = Verses.Lang)";
    EXPECT_EQ(CVD::IsJoinConditionInList(list, otherColumns), 0);
    QString otherTables = "(Books.BookID = Notes.BookID)";
    EXPECT_EQ(CVD::IsJoinConditionInList(list, otherTables), 0);
    EXPECT_EQ(CVD::IsJoinConditionInList("  ", same), 0);

    const QString conditions = " (Books.BookID = Verses.BookID) AND (Books.Lang = Verses.Lang) ";
    // This returns the conditions of the second argument that are not already in the list. With an
    // empty list, the argument comes back untouched, blanks included. If every condition is
    // present, the result is "".
    EXPECT_EQ(CVD::GetSubJoinConditions("", conditions), conditions);
    EXPECT_EQ(CVD::GetSubJoinConditions(list, conditions), "(Books.Lang = Verses.Lang)");
    EXPECT_EQ(CVD::GetSubJoinConditions(list, kBooksVerses), "");

    // Table names are listed once each, in first-seen order and joined with ", "; "books" from the
    // lower-case condition is not listed on its own. The argument is trimmed in place.
    QString named = "  " + list + " AND (Notes.A = Words.A) ";
    EXPECT_EQ(CVD::ExtractTablesFromJoinCondition(named), "Books, Verses, Notes, Words");
    EXPECT_EQ(named, list + " AND (Notes.A = Words.A)");
    QString none;
    EXPECT_EQ(CVD::ExtractTablesFromJoinCondition(none), "");
}

}  // namespace
