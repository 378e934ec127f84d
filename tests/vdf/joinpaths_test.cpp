// Link paths and join paths: tables taken off either end, membership in table lists, adjacency,
// prefix and overlap tests, and the paths of ANSI join texts and join definitions.
#include "tests/vdf/sqlentry.h"

#include <gtest/gtest.h>

namespace {

using CVD = CViewDefinition;

// ExtractTableFromLinkPath takes the trimmed table at the front when fromFront is 1, or at the
// back when it is 0, and leaves the remaining path in its argument. Blanks around "=>" are
// optional. A single table leaves an empty rest, and "=> B" yields an empty table with rest "B".
TEST(JoinPaths, ExtractTableFromEitherEnd)
{
    struct Case {
        const char* name;
        QString path;
        int fromFront;
        QString table;
        QString rest;
    } cases[] = {
        {"front", "Books => Verses => Notes", 1, "Books", "Verses => Notes"},
        {"back", "Books => Verses => Notes", 0, "Notes", "Books => Verses"},
        {"no blanks", "A=>B", 1, "A", "B"},
        {"one table from the front", " A ", 1, "A", ""},
        {"one table from the back", "A", 0, "A", ""},
        {"empty path", "", 1, "", ""},
        {"empty table", "=> B", 1, "", "B"},
    };
    // The path is copied because the call rewrites its argument.
    for (const Case& c : cases) {
        QString path = c.path;
        EXPECT_EQ(CVD::ExtractTableFromLinkPath(path, c.fromFront), c.table) << c.name;
        EXPECT_EQ(path, c.rest) << c.name;
    }
}

TEST(JoinPaths, CountsAndTableLists)
{
    // An empty segment between two "=>" is not counted, so "A => => B" holds 2 tables.
    EXPECT_EQ(CVD::CountTablesInJoinPath("A => => B"), 2);
    EXPECT_EQ(CVD::CountTablesInJoinPath(""), 0);
    EXPECT_EQ(CVD::CountTablesInJoinPath("A"), 1);

    // IsLinkPathInOutputTables needs every non-empty table of the path in the list, matched
    // case-sensitively. IsJoinPathInLinkPathTables checks only the tables after the first, so "A
    // => B" against "B" gives 0 and 1 respectively.
    struct Case {
        const char* name;
        QString path;
        QString tables;
        int inOutputTables;
        int laterTableInList;
    } cases[] = {
        {"empty path", "", "A", 0, 0},
        {"every table listed", "A => B", "B, A", 1, 1},
        {"second table missing", "A => B", "A", 0, 0},
        {"only the later table listed", "A => B", "B", 0, 1},
        {"first table repeated later", "A => B => A", "A", 0, 0},
        {"case-sensitive", "A => B", "a, b", 0, 0},
        {"empty table skipped", "A => => B", "A,B", 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CVD::IsLinkPathInOutputTables(c.path, c.tables), c.inOutputTables) << c.name;
        EXPECT_EQ(CVD::IsJoinPathInLinkPathTables(c.path, c.tables), c.laterTableInList)
            << c.name;
    }

    EXPECT_EQ(CVD::IsTableInLinkPath("Verses", "Books => Verses"), 1);
    EXPECT_EQ(CVD::IsTableInLinkPath("verses", "Books => Verses"), 0);
    EXPECT_EQ(CVD::IsTableInLinkPath("Verses", ""), 0);

    // Only tables not yet present are appended, joined with ", ". A table repeated in the path is
    // added once, so "A => A => B" into an empty list gives "A, B".
    QString tables = "Books, Verses";
    CVD::AppendJoinPathToTableList("Verses => Notes => Words", tables);
    EXPECT_EQ(tables, "Books, Verses, Notes, Words");
    tables.clear();
    CVD::AppendJoinPathToTableList("A => A => B", tables);
    EXPECT_EQ(tables, "A, B");

    // This returns the tables joined with "," and no blank, with empty segments left out.
    EXPECT_EQ(CVD::GenerateTablesFromLinkPath("A => B =>  => C"), "A,B,C");
    EXPECT_EQ(CVD::GenerateTablesFromLinkPath(""), "");
}

TEST(JoinPaths, NeighboursPrefixesAndOverlaps)
{
    // This gives 1 when the first table directly follows the second in the chain. Books and Notes
    // are not adjacent, and a one-table path has no neighbours.
    const QString chain = "Books => Verses => Notes";
    EXPECT_EQ(CVD::IsLinkTablesInLinkPath("Verses", "Books", chain), 1);
    EXPECT_EQ(CVD::IsLinkTablesInLinkPath("Notes", "Verses", chain), 1);
    EXPECT_EQ(CVD::IsLinkTablesInLinkPath("Books", "Notes", chain), 0);
    EXPECT_EQ(CVD::IsLinkTablesInLinkPath("Books", "Verses", "Books"), 0);

    // Each pair fixes both results. A superset needs the join path to start with the reversed link
    // path and be at least as long. An empty or one-table join path still counts as overlapping,
    // while a one-table link path never does.
    struct Case {
        const char* name;
        QString joinPath;
        QString linkPath;
        int superset;
        int overlap;
    } cases[] = {
        {"join path extends the reversed link path", "Books => Verses => Notes => Words",
         "Notes => Verses => Books", 1, 1},
        {"join path shorter than the link path", "Books => Verses", "Notes => Verses => Books",
         0, 1},
        {"two tables each", "Books => Verses", "Verses => Books", 1, 1},
        {"link path of one table", "Books => Verses", "Books", 0, 0},
        {"join path of one table", "Books", "Books => Verses", 0, 1},
        {"empty join path", "", "Books => Verses", 0, 1},
        {"disjoint neighbours", "Verses => Notes", "Books => Verses", 0, 0},
        {"later neighbours overlap", "Words => Notes => Verses", "Books => Verses => Notes", 0,
         1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CVD::IsJoinPathSupersetOfLinkPath(c.joinPath, c.linkPath), c.superset)
            << c.name;
        EXPECT_EQ(CVD::IsJoinPathOverlapLinkPath(c.joinPath, c.linkPath), c.overlap) << c.name;
    }
}

// Leading tables of path that occur in other are dropped, stopping at the first one that does not.
// The first kept table is put back before the untouched rest with " => ". For example,
// "A=>B=>C=>D" minus "A" gives "B" + " => " + "C=>D".
TEST(JoinPaths, RemoveJoinPathFromLinkPath)
{
    struct Case {
        const char* name;
        QString path;
        QString other;
        QString expected;
    } cases[] = {
        {"leading tables dropped", "Books => Verses => Notes => Words", "Books => Verses",
         "Notes => Words"},
        {"every table occurs", "Books => Verses", "Verses => Books", ""},
        {"put back with blanks, rest as written", "A=>B=>C=>D", "A", "B => C=>D"},
        {"only leading tables go", "A => B => A", "A", "B => A"},
        {"last table put back alone", "A => B", "A", "B"},
        {"nothing to drop", "A => B", "C", "A => B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVD::RemoveJoinPathFromLinkPath(c.path, c.other), c.expected) << c.name;
}

// The table before the first JOIN and the table after each JOIN keyword (bare, INNER, LEFT, RIGHT,
// FULL or CROSS) are joined with " => ". Text without JOIN gives "".
TEST(JoinPaths, PathOfAnsiJoinText)
{
    struct Case {
        const char* name;
        QString ansiJoin;
        QString expected;
    } cases[] = {
        {"inner and left", "Books INNER JOIN Verses ON (Books.BookID = Verses.BookID) LEFT JOIN "
                           "Notes ON (Verses.VerseID = Notes.VerseID)",
         "Books => Verses => Notes"},
        {"no JOIN", "Books, Verses", ""},
        {"bare JOIN", "Books JOIN Verses ON (Books.BookID = Verses.BookID)", "Books => Verses"},
        {"cross join", "Books CROSS JOIN Verses", "Books => Verses"},
        {"right and full", "A RIGHT JOIN B ON (A.x = B.x) FULL JOIN C ON (B.y = C.y)",
         "A => B => C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVD::GenerateLinkPathFromAnsiJoin(c.ansiJoin), c.expected) << c.name;
}

// Items split on ';' give the names. The first item contributes both of its tables and each later
// item only its right table, so "A.x=B.x;B.y=C;C.z=D.z" gives "A / B / D". An item whose right
// side has no '.' adds no right table.
TEST(JoinPaths, FriendlyLinkPathName)
{
    struct Case {
        const char* name;
        QString definitions;
        QString expected;
    } cases[] = {
        {"chain", "Books.BookID=Verses.BookID;Verses.VerseID=Notes.VerseID",
         "Books / Verses / Notes"},
        {"right side without table separator", "Books.BookID=Verses", "Books / "},
        {"later item without right table skipped", "A.x=B.x;B.y=C;C.z=D.z", "A / B / D"},
        {"empty items skipped", ";;A.x=B.x;", "A / B"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVD::GetFriendlyLinkPathName(c.definitions, " / ", u'.', u'=', u';'),
                  c.expected)
            << c.name;
}

}  // namespace
