// SELECT generation from an entry's properties: the worked examples, which entries get a
// statement, filters and markers, aliases, the update functions, and generated statements run on
// SQLite through the database module.
#include "tests/vdf/sqlentry.h"

#include "db/qvs_db.h"

#include "platform/qtstring.h"
#include "platform/u16.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CVD = CViewDefinition;
using vdftest::makeEntry;
using vdftest::makeTableEntry;
using vdftest::Prop;

// A full table entry with DISTINCT, two fields with display names, two tables, a join condition, a
// plain filter, a tagged second filter with the _OR_ marker, and an ORDER BY clause.
const std::vector<Prop> kExample1 = {
    {&tagDEF_ENTRY::Distinct, "DISTINCT"},
    {&tagDEF_ENTRY::OutputFields, "Books.BookTitle,Verses.Chapter"},
    {&tagDEF_ENTRY::OutputColumns, "[Book Title : text],[Chapter : integer]"},
    {&tagDEF_ENTRY::Tables, "Books, Verses"},
    {&tagDEF_ENTRY::JoinConditions, "(Books.BookID = Verses.BookID)"},
    {&tagDEF_ENTRY::WhereClauseFilter, "Verses.Chapter > 1"},
    {&tagDEF_ENTRY::WhereClauseFilter2, "[Verses](Verses.Verse = 1_OR_Verses.Verse = 2)"},
    {&tagDEF_ENTRY::AdditionalClauses, "ORDER BY Books.BookTitle"},
};
// Verses.Chapter gets no alias because its display name "Chapter" equals the field's column name.
// Filter 2 loses its [Verses] tag and has _OR_ turned into " OR ". The conditions are joined with
// AND after the join condition.
const QString kExample1Sql =
    "SELECT DISTINCT Books.BookTitle AS [Book Title], Verses.Chapter FROM Books, Verses WHERE "
    "(Books.BookID = Verses.BookID) AND Verses.Chapter > 1 AND (Verses.Verse = 1 OR Verses.Verse "
    "= 2) ORDER BY Books.BookTitle";

// The FROM text depends on the two switches. Only UseAnsiJoin equal to exactly "ON" uses an ANSI
// join. NestedJoin "OFF" then picks AnsiJoin, and any other value picks AnsiJoinTables. Otherwise
// Tables is used, and JoinConditions moves into WHERE. LinkParameters holds the variable @[Book ID
// : integer].
std::vector<Prop> example2(const QString& useAnsiJoin, const QString& nestedJoin)
{
    return {
        {&tagDEF_ENTRY::OutputFields, "Verses.TextData"},
        {&tagDEF_ENTRY::Tables, "Books, Verses"},
        {&tagDEF_ENTRY::JoinConditions, "(Books.BookID = Verses.BookID)"},
        {&tagDEF_ENTRY::UseAnsiJoin, useAnsiJoin},
        {&tagDEF_ENTRY::NestedJoin, nestedJoin},
        {&tagDEF_ENTRY::AnsiJoin, "Books INNER JOIN Verses ON (Books.BookID = Verses.BookID)"},
        {&tagDEF_ENTRY::AnsiJoinTables, "(Books INNER JOIN Verses ON (Books.BookID = "
                                        "Verses.BookID))"},
        {&tagDEF_ENTRY::LinkParameters, "(Books.BookID = @[Book ID : integer])"},
    };
}

// props is taken by value, so the caller's list, such as minimal, stays unchanged for later cases.
std::vector<Prop> plus(std::vector<Prop> props, const std::vector<Prop>& more)
{
    props.insert(props.end(), more.begin(), more.end());
    return props;
}

// Table entries get a statement whatever their fill method. Tree entries get one unless filled
// statically, and label entries get none. An entry lacking OutputFields or Tables gives an empty
// string even when an ANSI join is set.
TEST(SelectGen, Statements)
{
    const std::vector<Prop> minimal = {{&tagDEF_ENTRY::OutputFields, "a"},
                                       {&tagDEF_ENTRY::Tables, "t"}};
    struct Case {
        const char* name;
        // type is a NODETYPE_ value and fill a METHOD_ value. convert is passed to
        // GenerateSelectStmt: with 1, @[Book ID : integer] becomes @Book_ID, and with 0 it stays
        // as written.
        int type, fill;
        std::vector<Prop> props;
        // In the fixed-order case, WHERE always lists join conditions, link conditions, link
        // parameters, then filters 1 to 8, whatever order the properties were set in. Only filter
        // 2 has a leading [tag] removed, together with the blank after it. The $AND$ and _OR_
        // markers become " AND " and " OR ", and a pilcrow in a field becomes a comma after the
        // field list is split.
        int convert;
        QString expected;
    } cases[] = {
        {"worked example 1", NODETYPE_TABLENODE, METHOD_SQL, kExample1, 0, kExample1Sql},
        {"worked example 2", NODETYPE_TABLENODE, METHOD_SQL, example2("ON", "OFF"), 1,
         "SELECT Verses.TextData FROM Books INNER JOIN Verses ON (Books.BookID = Verses.BookID) "
         "WHERE (Books.BookID = @Book_ID)"},
        {"nested join chosen unless OFF", NODETYPE_TABLENODE, METHOD_SQL, example2("ON", ""), 1,
         "SELECT Verses.TextData FROM (Books INNER JOIN Verses ON (Books.BookID = "
         "Verses.BookID)) WHERE (Books.BookID = @Book_ID)"},
        {"no ANSI join", NODETYPE_TABLENODE, METHOD_SQL, example2("", "OFF"), 1,
         "SELECT Verses.TextData FROM Books, Verses WHERE (Books.BookID = Verses.BookID) AND "
         "(Books.BookID = @Book_ID)"},
        {"lower-case on is not ON", NODETYPE_TABLENODE, METHOD_SQL, example2("on", "OFF"), 1,
         "SELECT Verses.TextData FROM Books, Verses WHERE (Books.BookID = Verses.BookID) AND "
         "(Books.BookID = @Book_ID)"},
        {"variables kept without conversion", NODETYPE_TABLENODE, METHOD_SQL,
         example2("ON", "OFF"), 0,
         "SELECT Verses.TextData FROM Books INNER JOIN Verses ON (Books.BookID = Verses.BookID) "
         "WHERE (Books.BookID = @[Book ID : integer])"},
        {"label entry", NODETYPE_LABELNODE, METHOD_SQL, kExample1, 0, ""},
        {"static tree entry", NODETYPE_TREENODE, METHOD_STATIC, kExample1, 0, ""},
        {"tree entry filled by SQL", NODETYPE_TREENODE, METHOD_SQL, minimal, 0,
         "SELECT a FROM t"},
        {"OLE DB entry", NODETYPE_TREENODE, METHOD_OLEDB, minimal, 0, "SELECT a FROM t"},
        {"stored procedure entry", NODETYPE_TREENODE, METHOD_STOREDPROCEDURE, minimal, 0,
         "SELECT a FROM t"},
        {"method entry", NODETYPE_TREENODE, METHOD_METHOD, minimal, 0, "SELECT a FROM t"},
        {"static table entry still a table", NODETYPE_TABLENODE, METHOD_STATIC, minimal, 0,
         "SELECT a FROM t"},
        {"no select list despite ANSI join", NODETYPE_TABLENODE, METHOD_SQL,
         {{&tagDEF_ENTRY::Tables, "Books, Verses"},
          {&tagDEF_ENTRY::UseAnsiJoin, "ON"},
          {&tagDEF_ENTRY::NestedJoin, "OFF"},
          {&tagDEF_ENTRY::AnsiJoin, "Books INNER JOIN Verses ON (x)"}},
         0, ""},
        {"no tables despite ANSI join", NODETYPE_TABLENODE, METHOD_SQL,
         {{&tagDEF_ENTRY::OutputFields, "a"},
          {&tagDEF_ENTRY::UseAnsiJoin, "ON"},
          {&tagDEF_ENTRY::NestedJoin, "OFF"},
          {&tagDEF_ENTRY::AnsiJoin, "Books INNER JOIN Verses ON (x)"}},
         0, ""},
        {"clauses without conditions", NODETYPE_TABLENODE, METHOD_SQL,
         plus(minimal, {{&tagDEF_ENTRY::AdditionalClauses, "ORDER BY a"}}), 0,
         "SELECT a FROM t ORDER BY a"},
        {"conditions in fixed order", NODETYPE_TABLENODE, METHOD_SQL,
         plus(minimal, {{&tagDEF_ENTRY::WhereClauseFilter8, "f8"},
                        {&tagDEF_ENTRY::WhereClauseFilter, "f1"},
                        {&tagDEF_ENTRY::LinkParameters, "p"},
                        {&tagDEF_ENTRY::LinkConditions, "l"},
                        {&tagDEF_ENTRY::WhereClauseFilter3, "f3"},
                        {&tagDEF_ENTRY::JoinConditions, "j"}}),
         0, "SELECT a FROM t WHERE j AND l AND p AND f1 AND f3 AND f8"},
        {"filter 1 keeps a leading bracket, filter 2 loses its tag", NODETYPE_TABLENODE,
         METHOD_SQL,
         plus(minimal, {{&tagDEF_ENTRY::WhereClauseFilter, "[Book Title] = 'x'"},
                        {&tagDEF_ENTRY::WhereClauseFilter2, "[Books] [Book Title] = 'y'"}}),
         0, "SELECT a FROM t WHERE [Book Title] = 'x' AND [Book Title] = 'y'"},
        {"markers opened", NODETYPE_TABLENODE, METHOD_SQL,
         plus(minimal, {{&tagDEF_ENTRY::WhereClauseFilter, "a = 1$AND$b = 2"},
                        {&tagDEF_ENTRY::WhereClauseFilter5, "[t]a = 1_OR_b = 2"}}),
         0, "SELECT a FROM t WHERE a = 1 AND b = 2 AND a = 1 OR b = 2"},
        {"pilcrow becomes a comma", NODETYPE_TABLENODE, METHOD_SQL,
         {{&tagDEF_ENTRY::OutputFields, QString::fromUtf16(u"CONCAT(a\u00B6b),c")},
          {&tagDEF_ENTRY::Tables, "t"}},
         0, "SELECT CONCAT(a,b), c FROM t"},
        {"tag-only filter 2 adds nothing", NODETYPE_TABLENODE, METHOD_SQL,
         plus(minimal, {{&tagDEF_ENTRY::WhereClauseFilter2, "[t]"}}), 0, "SELECT a FROM t"},
    };
    for (const Case& c : cases) {
        // makeEntry applies the property list to a new entry of the given type and fill. The
        // ASSERT stops before a null entry is used.
        auto entry = makeEntry(c.type, c.fill, c.props);
        ASSERT_TRUE(entry) << c.name;
        EXPECT_EQ(CVD::GenerateSelectStmt(entry.get(), u'[', c.convert), c.expected) << c.name;
    }
    // A null entry gives an empty statement.
    EXPECT_EQ(CVD::GenerateSelectStmt(nullptr, u'[', 1), "");
}

// Field i is paired with display name i from OutputColumns, and the ": type" part is dropped. AS
// is added unless the name is one character or equals the field's column after quote removal. An
// empty field still consumes a name, so "a.x,,b.y" with Pa, Qa, Ra gives Pa and Ra. Fields beyond
// the names stay bare.
TEST(SelectGen, Aliases)
{
    struct Case {
        const char* name;
        QString fields;
        QString columns;
        // The closing quote follows from the opening one: ] for [, and the same character for ", `
        // and '. With ' the dot in a.b becomes a blank, while with [ it stays. A doubled ]] in a
        // name is kept.
        char16_t quote;
        QString expected;
    } cases[] = {
        {"worked example", "Books.BookTitle,Verses.Chapter",
         "[Book Title : text],[Chapter : integer]", u'[', "Books.BookTitle AS [Book Title], "
                                                         "Verses.Chapter"},
        {"name equal after quote removal", "Books.[Book Title],\"Verses\".\"Chapter\"",
         "[Book Title : text],Chapter", u'[', "Books.[Book Title], \"Verses\".\"Chapter\""},
        {"double-quote aliases", "Books.BookTitle", "[Book Title : text]", u'"',
         "Books.BookTitle AS \"Book Title\""},
        {"back-quote aliases", "b.t", "[Book Title]", u'`', "b.t AS `Book Title`"},
        {"one-character alias bare", "t.x", "y", u'[', "t.x AS y"},
        {"plain name quoted", "Chapter", "[Chapter No : int]", u'[', "Chapter AS [Chapter No]"},
        {"names run out", "a.x,b.y,c.z", "[Pa : t]", u'[', "a.x AS [Pa], b.y, c.z"},
        {"empty field consumes its name", "a.x,,b.y", "Pa, Qa, Ra", u'[',
         "a.x AS [Pa], b.y AS [Ra]"},
        {"no names", "a.x , b.y", "", u'[', "a.x, b.y"},
        {"dotted name with a quote of no pair", "t.x", "[a.b : t]", u'\'', "t.x AS 'a b'"},
        {"dotted name in brackets stays dotted", "t.x", "[a.b : t]", u'[', "t.x AS [a.b]"},
        {"closing bracket in a display name", "t.x", "[a]]b : t]", u'[', "t.x AS [a]]b]"},
        {"no fields", "", "[P : t]", u'[', ""},
    };
    for (const Case& c : cases) {
        auto entry = makeTableEntry({{&tagDEF_ENTRY::OutputFields, c.fields},
                                     {&tagDEF_ENTRY::OutputColumns, c.columns}});
        EXPECT_EQ(CVD::GenerateAliasOutputFields(entry.get(), c.quote), c.expected) << c.name;
    }
    EXPECT_EQ(CVD::GenerateAliasOutputFields(nullptr, u'['), "");
}

TEST(SelectGen, ColumnNameGetters)
{
    // Each getter drops the ": type" suffix, keeps brackets, leaves plain names bare and joins
    // them with ", ". A missing property or a null entry gives an empty string.
    auto entry = makeTableEntry({{&tagDEF_ENTRY::OutputColumns, "[Book Title : text],ID"},
                                 {&tagDEF_ENTRY::KeyColumns, "[Book ID : integer],Chapter"},
                                 {&tagDEF_ENTRY::DisplayColumns, "[Verse Text : text]"}});
    EXPECT_EQ(CVD::GetNames_OutputColumns(entry.get()), "[Book Title], ID");
    EXPECT_EQ(CVD::GetNames_KeyColumns(entry.get()), "[Book ID], Chapter");
    EXPECT_EQ(CVD::GetNames_DisplayColumns(entry.get()), "[Verse Text]");

    auto empty = makeTableEntry({});
    EXPECT_EQ(CVD::GetNames_KeyColumns(empty.get()), "");
    EXPECT_EQ(CVD::GetNames_DisplayColumns(nullptr), "");
}

TEST(SelectGen, UpdatesStoreAndRegenerate)
{
    auto entry = makeTableEntry(example2("ON", "OFF"));
    // The update calls trim the new text, store it in the entry and return the regenerated
    // statement. That statement keeps @[Book ID : integer], so variables are not converted on this
    // path. The previously stored ORDER BY stays at the end.
    EXPECT_EQ(CVD::UpdateAdditionalClauses(entry.get(), "  ORDER BY Verses.ID  ", u'['),
              "SELECT Verses.TextData FROM Books INNER JOIN Verses ON (Books.BookID = "
              "Verses.BookID) WHERE (Books.BookID = @[Book ID : integer]) ORDER BY Verses.ID");
    EXPECT_EQ(CVD::GetEntryProp_AdditionalClauses(entry.get()), "ORDER BY Verses.ID");

    // The eight filter texts are filters 1 to 8 in order. Filter 2 is stored with its [Verses] tag
    // but appears untagged in the statement. Blank arguments leave their filters out.
    EXPECT_EQ(CVD::UpdateWhereClauseFilter(entry.get(), "f1", "[Verses]f2", "", "", "", "", "",
                                           " f8 ", u'['),
              "SELECT Verses.TextData FROM Books INNER JOIN Verses ON (Books.BookID = "
              "Verses.BookID) WHERE (Books.BookID = @[Book ID : integer]) AND f1 AND f2 AND f8 "
              "ORDER BY Verses.ID");
    EXPECT_EQ(CVD::GetEntryProp_WhereClauseFilter2(entry.get()), "[Verses]f2");
    // An empty argument is stored as a null pointer, not an empty string.
    EXPECT_EQ(entry->WhereClauseFilter3, nullptr);
    EXPECT_EQ(CVD::GetEntryProp_WhereClauseFilter8(entry.get()), "f8");

    // Clearing stores the property as absent.
    CVD::UpdateAdditionalClauses(entry.get(), "   ", u'[');
    EXPECT_EQ(entry->AdditionalClauses, nullptr);
    CVD::UpdateWhereClauseFilter(entry.get(), "", "", "", "", "", "", "", "", u'[');
    // Once every filter and the clauses are cleared, only the link parameter remains in WHERE.
    // Here it appears as @Book_ID because convert is 1.
    EXPECT_EQ(CVD::GenerateSelectStmt(entry.get(), u'[', 1),
              "SELECT Verses.TextData FROM Books INNER JOIN Verses ON (Books.BookID = "
              "Verses.BookID) WHERE (Books.BookID = @Book_ID)");
}

// ---- Generated statements on a real database ----------------------------------------------------

std::u16string u16(const QString& text)
{
    return platform::toU16(text);
}

std::string u8(const char16_t* text)
{
    // A null cell becomes "(null)" so it still shows up in the compared row text.
    return text ? platform::toUtf8(text) : std::string("(null)");
}

// The rows of a statement as "a|b|c" lines, row 0 (the column names) first.
std::vector<std::string> runRows(int32_t connection, const QString& sql)
{
    std::vector<std::string> rows;
    std::u16string text = u16(sql);
    SnapShot* snapshot = qv_SnapShotBuildFromQuery(connection, text.c_str(), 0, 0, 0);
    // On failure the module's error text is attached. An empty row list is returned, which then
    // fails the caller's comparison.
    EXPECT_NE(snapshot, nullptr) << sql.toStdString() << ": " << u8(qv_SQLErrorText(1));
    if (!snapshot)
        return rows;
    // The row index runs to rowCount inclusive because row 0 holds the column names. Columns are
    // numbered from 1.
    for (int32_t row = 0; row <= snapshot->rowCount; ++row) {
        std::string line;
        for (int32_t column = 1; column <= snapshot->columnCount; ++column)
            line += (column > 1 ? "|" : "") + u8(qv_SnapShotGetItem(snapshot, row, column));
        rows.push_back(line);
    }
    // The snapshot is released only after every item has been copied into std::string.
    qv_SnapShotRelease(snapshot);
    return rows;
}

// The same entry is run against a three-table SQLite file: first with a comma FROM list, then with
// ANSI join texts built from LinkPath and JoinPaths. Both forms must return the same rows.
TEST(SelectGen, GeneratedStatementsRunOnSqlite)
{
    auto file = testsupport::makeTempDir("selectgen") / "bible.sqlite";
    testsupport::sqliteExec(file, R"sql(
CREATE TABLE Books(BookID INTEGER, BookTitle TEXT);
INSERT INTO Books VALUES(1, 'Genesis');
INSERT INTO Books VALUES(2, 'Exodus');
CREATE TABLE Verses(VerseID INTEGER, BookID INTEGER, Chapter INTEGER, Verse INTEGER);
INSERT INTO Verses VALUES(10, 1, 1, 1);
INSERT INTO Verses VALUES(11, 1, 2, 1);
INSERT INTO Verses VALUES(12, 2, 3, 4);
INSERT INTO Verses VALUES(13, 2, 3, 5);
CREATE TABLE Notes(NoteID INTEGER, VerseID INTEGER, Note TEXT);
INSERT INTO Notes VALUES(100, 10, 'first chapter');
INSERT INTO Notes VALUES(101, 11, 'second chapter');
INSERT INTO Notes VALUES(102, 12, 'skip');
INSERT INTO Notes VALUES(103, 13, 'burning bush');
)sql");
    // The library must start before connecting. The connection string names the SQLite3 driver and
    // the temporary file.
    ASSERT_EQ(qv_SQLLibStart(), 1);
    std::u16string connect = u"DRIVER=SQLite3;Database=" + platform::fromUtf8(file.string());
    int32_t connection = qv_SQLConnect(nullptr, connect.c_str(), nullptr, 0, 0, 0);
    // A zero handle means the connection failed. The error text is attached to the failure
    // message.
    ASSERT_NE(connection, 0) << u8(qv_SQLErrorText(1));

    auto entry = makeTableEntry({
        {&tagDEF_ENTRY::PrimaryTable, "Books"},
        {&tagDEF_ENTRY::OutputFields, "Books.BookTitle,Verses.Chapter,Notes.Note"},
        {&tagDEF_ENTRY::OutputColumns, "[Book Title : text],[Chapter : integer],[Note Text]"},
        {&tagDEF_ENTRY::Tables, "Books, Verses, Notes"},
        {&tagDEF_ENTRY::JoinConditions,
         "(Books.BookID = Verses.BookID) AND (Verses.VerseID = Notes.VerseID)"},
        {&tagDEF_ENTRY::LinkPath, "Books => Verses"},
        {&tagDEF_ENTRY::JoinPaths, "Verses => Notes"},
        {&tagDEF_ENTRY::WhereClauseFilter, "Verses.Chapter > 1"},
        {&tagDEF_ENTRY::WhereClauseFilter2, "[Notes]Notes.Note <> 'skip'"},
        {&tagDEF_ENTRY::AdditionalClauses, "ORDER BY Notes.NoteID"},
    });
    // Chapter > 1 keeps verses 11, 12 and 13. Note <> 'skip' then drops verse 12. ORDER BY NoteID
    // puts note 101 (Genesis, chapter 2) before 103 (Exodus, chapter 3). Row 0 carries the aliases
    // as column names.
    const std::vector<std::string> expected = {
        "Book Title|Chapter|Note Text",
        "Genesis|2|second chapter",
        "Exodus|3|burning bush",
    };

    // With the double-quote style the aliases become the column names SQLite reports, matching row
    // 0 of expected. convert 0 is enough because the entry has no variables.
    QString plain = CVD::GenerateSelectStmt(entry.get(), u'"', 0);
    EXPECT_EQ(plain, "SELECT Books.BookTitle AS \"Book Title\", Verses.Chapter, Notes.Note AS "
                     "\"Note Text\" FROM Books, Verses, Notes WHERE (Books.BookID = "
                     "Verses.BookID) AND (Verses.VerseID = Notes.VerseID) AND Verses.Chapter > 1 "
                     "AND Notes.Note <> 'skip' ORDER BY Notes.NoteID");
    EXPECT_EQ(runRows(connection, plain), expected);

    // The join texts the designer would store run as FROM lists: flat and nested.
    QString flat = CVD::GenerateJoinTables(entry.get());
    // The ASSERT stops the test if no join text comes from the paths, since the FROM lists below
    // would then be empty.
    ASSERT_FALSE(flat.isEmpty());
    // AnsiJoin receives the flat join and AnsiJoinTables the GenerateANSIJoinTables form of it.
    // These are the two FROM sources that NestedJoin chooses between once UseAnsiJoin is "ON".
    CVD::SetEntryProp_AnsiJoin(entry.get(), platform::u16ptr(flat));
    CVD::SetEntryProp_AnsiJoinTables(entry.get(),
                                     platform::u16ptr(CVD::GenerateANSIJoinTables(flat)));
    CVD::SetEntryProp_UseAnsiJoin(entry.get(), u"ON");
    // "OFF" selects AnsiJoin and the empty value selects AnsiJoinTables, so both join forms run
    // against the same data.
    for (const char16_t* nested : {u"OFF", u""}) {
        CVD::SetEntryProp_NestedJoin(entry.get(), nested);
        QString sql = CVD::GenerateSelectStmt(entry.get(), u'"', 0);
        // Both FROM forms give the same rows, so this check is what shows the ANSI text was used
        // rather than the comma list.
        EXPECT_TRUE(sql.contains(" INNER JOIN ")) << sql.toStdString();
        EXPECT_EQ(runRows(connection, sql), expected) << sql.toStdString();
    }
    qv_SQLDisconnect(connection);
}

}  // namespace
