// SELECT generation from view-definition entries and node commands: the table of entries and the
// statements they give, the entry left as it was, key values put into parameter markers (quotes,
// NULL, values that look like markers, the path of row nodes), and node commands run on both
// databases.
#include "tests/db/browse_fixture.h"

#include <vector>

namespace {

using browsetest::EntryPtr;
using browsetest::FreshDb;
using browsetest::HeapText;
using browsetest::Kind;
using browsetest::setField;
using browsetest::str;
using dbtest::SnapShotHolder;
using dbtest::u16;
using dbtest::u8;

// The texts of an entry that a case sets; NULL leaves a text unset.
struct EntryTexts {
    // The defaults make the smallest entry that gives a statement, so an empty EntryTexts yields
    // SELECT A.Name FROM A.
    const char16_t* outputFields = u"A.Name";
    const char16_t* tables = u"A";
    const char16_t* distinct = nullptr;
    const char16_t* joins = nullptr;
    const char16_t* links = nullptr;
    const char16_t* parameters = nullptr;
    const char16_t* filter = nullptr;
    const char16_t* filter2 = nullptr;
    const char16_t* filter3 = nullptr;
    const char16_t* filter8 = nullptr;
    const char16_t* additional = nullptr;
    const char16_t* useAnsiJoin = nullptr;
    const char16_t* ansiJoin = nullptr;
    const char16_t* ansiJoinTables = nullptr;
    const char16_t* nestedJoin = nullptr;
};

EntryPtr makeEntry(const EntryTexts& t)
{
    // Starts from browsetest::sqlEntry(1) and sets each text of the case on it.
    EntryPtr entry = browsetest::sqlEntry(1);
    setField(entry->OutputFields, t.outputFields);
    setField(entry->Tables, t.tables);
    setField(entry->Distinct, t.distinct);
    setField(entry->JoinConditions, t.joins);
    setField(entry->LinkConditions, t.links);
    setField(entry->LinkParameters, t.parameters);
    setField(entry->WhereClauseFilter, t.filter);
    setField(entry->WhereClauseFilter2, t.filter2);
    setField(entry->WhereClauseFilter3, t.filter3);
    setField(entry->WhereClauseFilter8, t.filter8);
    setField(entry->AdditionalClauses, t.additional);
    setField(entry->UseAnsiJoin, t.useAnsiJoin);
    setField(entry->AnsiJoin, t.ansiJoin);
    setField(entry->AnsiJoinTables, t.ansiJoinTables);
    setField(entry->NestedJoin, t.nestedJoin);
    return entry;
}

// Every text of an entry, to see that generating a statement changes none.
std::vector<std::u16string> textsOf(const tagDEF_ENTRY* entry)
{
    std::vector<std::u16string> texts;
    // The walk relies on every member from Icon to DocumentKind being a char16_t pointer laid out
    // one after another, so the vector holds each text in member order.
    for (const char16_t* const* field = &entry->Icon; field <= &entry->DocumentKind; ++field)
        texts.push_back(str(*field));
    return texts;
}

struct SelectCase {
    const char* name;
    EntryTexts texts;
    const char16_t* expected;  // NULL: no statement
};

TEST(GenerateSelectStmtTest, EntriesAndTheirStatements)
{
    EntryTexts ansi;
    ansi.outputFields = u"A.Name, B.Note";
    ansi.tables = u"A, B";
    ansi.joins = u"A.ID = B.AID";
    ansi.useAnsiJoin = u"ON";
    ansi.ansiJoinTables = u"A INNER JOIN B ON A.ID = B.AID";
    ansi.ansiJoin = u"A LEFT JOIN B ON A.ID = B.AID";
    // nested and ansiOff copy ansi and change one text each, so any difference in their statements
    // comes from that text alone.
    EntryTexts nested = ansi;
    nested.nestedJoin = u"OFF";
    EntryTexts ansiOff = ansi;
    ansiOff.useAnsiJoin = u"on";
    EntryTexts all;
    all.distinct = u"DISTINCT";
    // The join text carries spaces at both ends; the expected statement shows them trimmed.
    all.joins = u" A.ID = B.AID ";
    all.links = u"B.K = C.K";
    // The link parameter @[X : integer] becomes the marker {?X} in the WHERE clause.
    all.parameters = u"C.X = @[X : integer]";
    all.filter = u"A.N > 0";
    // Filter 3 loses its leading spaces and its [C] tag, while a tag at the start of the first
    // filter stays, as the firstTag case shows.
    all.filter3 = u"  [C] C.M < 5 ";
    all.additional = u" ORDER BY A.Name";
    EntryTexts tagOnly;
    tagOnly.filter2 = u"[B]";
    EntryTexts firstTag;
    firstTag.filter = u"[B] x = 1";
    EntryTexts markers;
    // Worked example: _AND_ becomes " AND ", keeping the spaces around it so two spaces appear,
    // and $OR$ becomes " OR ".
    markers.filter8 = u"A.X = 1 _AND_ A.Y = 2$OR$A.Z = 3";
    EntryTexts pilcrow;
    // The pilcrow separates output fields and is written as a comma.
    pilcrow.outputFields = u"A\u00B6B";
    pilcrow.tables = u"T";
    EntryTexts noTables;
    noTables.tables = u"  ";
    EntryTexts noFields;
    noFields.outputFields = nullptr;
    // 8200 code units of filter push the statement past the 8191 the case name gives as the limit,
    // so no statement is made.
    std::u16string hugeFilter(8200, u'x');
    EntryTexts huge;
    huge.filter = hugeFilter.c_str();

    const SelectCase cases[] = {
        {"plain", {}, u"SELECT A.Name FROM A"},
        {"ansi join replaces tables and join conditions", ansi,
         u"SELECT A.Name, B.Note FROM A INNER JOIN B ON A.ID = B.AID"},
        {"nested join off takes the plain ansi join", nested,
         u"SELECT A.Name, B.Note FROM A LEFT JOIN B ON A.ID = B.AID"},
        {"ansi join only for exactly ON", ansiOff,
         u"SELECT A.Name, B.Note FROM A, B WHERE A.ID = B.AID"},
        {"conditions in order", all,
         u"SELECT DISTINCT A.Name FROM A WHERE A.ID = B.AID AND B.K = C.K AND C.X = {?X} AND "
         u"A.N > 0 AND C.M < 5 ORDER BY A.Name"},
        {"a filter of a tag alone keeps the tag", tagOnly, u"SELECT A.Name FROM A WHERE [B]"},
        {"the first filter keeps its bracket", firstTag, u"SELECT A.Name FROM A WHERE [B] x = 1"},
        {"filter markers", markers,
         u"SELECT A.Name FROM A WHERE A.X = 1  AND  A.Y = 2 OR A.Z = 3"},
        {"pilcrow", pilcrow, u"SELECT A,B FROM T"},
        {"no tables", noTables, nullptr},
        {"no output fields", noFields, nullptr},
        {"longer than 8191", huge, nullptr},
    };
    for (const SelectCase& c : cases) {
        EntryPtr entry = makeEntry(c.texts);
        std::vector<std::u16string> before = textsOf(entry.get());
        // Each case gets a fresh entry; its texts are copied before and compared after to show
        // that generation only reads the entry.
        HeapText sql(GenerateSelectStmt(entry.get(), u'['));
        if (c.expected)
            EXPECT_EQ(str(sql.get()), c.expected) << c.name;
        else
            EXPECT_EQ(sql, nullptr) << c.name;
        EXPECT_EQ(textsOf(entry.get()), before) << c.name << ": the entry is not changed";
    }

    EntryPtr label = makeEntry({});
    // A label node gives no statement even with valid texts, and a null entry gives none.
    label->Type = NODETYPE_LABELNODE;
    EXPECT_EQ(GenerateSelectStmt(label.get(), u'['), nullptr);
    EXPECT_EQ(GenerateSelectStmt(nullptr, u'['), nullptr);
}

struct CommandCase {
    const char16_t* command;
    const char16_t* value;
    int32_t isNull;
    const char16_t* expected;
};

TEST(NodeCommandTest, OneMarkerReplacedEverywhereInOnePass)
{
    // With isNull set, an = before the marker becomes IS, spaced or not, but >= and IN keep their
    // operator; every occurrence is replaced, a value holding the marker text is not scanned
    // again, {?XY} is not the marker of X, and a null value leaves the marker out.
    const CommandCase cases[] = {
        {u"B.X = {?X}", u"  NULL", 1, u"B.X IS  NULL"},
        {u"B.X={?X}", u"  NULL", 1, u"B.X IS  NULL"},
        {u"B.X >= {?X}", u"  NULL", 1, u"B.X >=   NULL"},
        {u"A.K = 1 AND B.X IN ({?X})", u"  NULL", 1, u"A.K = 1 AND B.X IN (  NULL)"},
        {u"{?X} + {?X}", u" 5", 0, u" 5 +  5"},
        {u"B.X = {?X}", u" '{?X}' ", 0, u"B.X =  '{?X}' "},
        {u"B.X = {?XY}", u" 5", 0, u"B.X = {?XY}"},
        {u"B.X = {?X}", nullptr, 0, u"B.X = "},
    };
    for (const CommandCase& c : cases) {
        // Each command is a heap copy from qv_ConcatStr handed to BuildCommand; the loop frees
        // only the returned text.
        char16_t* command = qv_ConcatStr(c.command, nullptr, 0);
        HeapText result(qvwn_BuildCommand(nullptr, command, u"X", c.value, c.isNull));
        EXPECT_EQ(str(result.get()), c.expected) << u8(c.command);
    }
    char16_t* command = qv_ConcatStr(u"B.X = {?X}", nullptr, 0);
    // With an empty name, and for BuildCommand_NodeID with no node, the command comes back as the
    // same pointer, so it is freed once after both calls.
    EXPECT_EQ(qvwn_BuildCommand(nullptr, command, u"", u"1", 0), command);
    EXPECT_EQ(qvwn_BuildCommand_NodeID(nullptr, command), command);
    qv_Free(command);
    EXPECT_EQ(qvwn_BuildCommand(nullptr, nullptr, u"X", u"1", 0), nullptr);
    // qvwn_SetNewViewNode with both arguments null still makes a node, at level 1.
    ViewNode* node = qvwn_SetNewViewNode(nullptr, nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Level, 1);
    qvwn_ReleaseNode(node);
}

// A kind-1 node holding rows and a row node under it, released with the group.
struct RowTree {
    ViewTreeNode* group = nullptr;
    std::vector<ViewTreeNode*> rows;
    RowTree(tagDEF_ENTRY* entry, SnapShot* snapshot, int32_t rowCount)
    {
        // The group is a kind-1 node with row -1 holding the snapshot, which the test does not
        // release itself; row nodes are kind 0 and numbered from 1 to match snapshot rows.
        group = qvwt_NewNode(entry, 1, -1, sizeof(ViewTreeNode));
        qvwt_SetNodeSnapShot(group, snapshot);
        for (int32_t row = 1; row <= rowCount; ++row) {
            ViewTreeNode* node = qvwt_NewNode(entry, 0, row, sizeof(ViewTreeNode));
            qv_AddTreeItem2(group, nullptr, node, 0);
            rows.push_back(node);
        }
    }
    ~RowTree() { qvwt_ReleaseNode(group); }
};

class NodeCommandDbTest : public dbtest::DbTest, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override
    {
        // Each kind gets its own fresh database named dbbrowse_nodes; SKIP_IF_NO_DB leaves the
        // test when that kind is unavailable.
        db = browsetest::freshDb(GetParam(), "dbbrowse_nodes");
        SKIP_IF_NO_DB(db);
        // Row 1's name holds a quote, row 2's name looks like the {?ID} marker and row 3's Code is
        // NULL, one awkward value per row for the marker tests.
        db.exec("CREATE TABLE A(ID INTEGER, Name VARCHAR(20), Code INTEGER);\n"
                "INSERT INTO A VALUES(1, 'O''Brien', 2);\n"
                "INSERT INTO A VALUES(2, '{?ID}', 1);\n"
                "INSERT INTO A VALUES(3, 'Plain', NULL);\n"
                "CREATE TABLE B(AID INTEGER, Note VARCHAR(20), Code INTEGER);\n"
                "INSERT INTO B VALUES(1, 'first', 2);\n"
                "INSERT INTO B VALUES(1, 'second', 7);\n"
                "INSERT INTO B VALUES(2, 'third', 1);\n"
                "INSERT INTO B VALUES(3, 'fourth', NULL);\n");
        connection = browsetest::connect(db);
        ASSERT_NE(connection, 0);
        // The workspace record carries the connection that leaf-node queries run on.
        qvw_Init(&record, nullptr);
        record.userConnection = connection;
    }
    void TearDown() override
    {
        // The record is released before DbTest::TearDown disconnects every connection.
        qvw_Release(&record);
        DbTest::TearDown();
    }
    SnapShot* rowsOfA()
    {
        // Ordering by ID makes snapshot row n hold ID n, which the cases below rely on.
        SnapShot* s = qv_SnapShotBuildFromQuery(connection, u"SELECT ID, Name, Code FROM A ORDER BY ID",
                                                0, 0, 0);
        EXPECT_NE(s, nullptr) << u8(qv_SQLErrorText(1));
        return s;
    }
    FreshDb db;
    int32_t connection = 0;
    Workspace record{};
};

TEST_P(NodeCommandDbTest, KeyValuesOfARowGoIntoTheMarkers)
{
    EntryPtr entryA = browsetest::sqlEntry(1);
    // Name before ID: a name holding "{?ID}" must not get the ID's value afterwards.
    setField(entryA->KeyColumns, u"[Name : varchar], ID : integer, Code : integer");
    RowTree tree(entryA.get(), rowsOfA(), 3);
    const char16_t* kCommand = u"SELECT * FROM B WHERE B.Name = {?Name} AND B.AID = {?ID} AND "
                               u"B.Code = {?Code}";
    struct Case {
        int32_t row;
        const char16_t* expected;
    };
    // Worked row 1: the name is quoted with its apostrophe doubled and padded by spaces, and the
    // integers get a leading space; row 3's NULL Code turns = into IS.
    const Case cases[] = {
        {1, u"SELECT * FROM B WHERE B.Name =   'O''Brien'  AND B.AID =  1 AND B.Code =  2"},
        {2, u"SELECT * FROM B WHERE B.Name =   '{?ID}'  AND B.AID =  2 AND B.Code =  1"},
        {3, u"SELECT * FROM B WHERE B.Name =   'Plain'  AND B.AID =  3 AND B.Code IS  NULL"},
    };
    for (const Case& c : cases) {
        ViewTreeNode* node = tree.rows[size_t(c.row - 1)];
        // Building by explicit row and by walking the node path must give the same text; each call
        // takes a fresh heap copy of the command.
        HeapText byRow(qvwt_BuildCommandWithRow(node, qv_ConcatStr(kCommand, nullptr, 0), c.row));
        EXPECT_EQ(str(byRow.get()), c.expected) << c.row;
        HeapText byPath(qvwt_BuildCommand(node, qv_ConcatStr(kCommand, nullptr, 0)));
        EXPECT_EQ(str(byPath.get()), c.expected) << c.row;
    }
    // Not a row node: nothing to fill in.
    char16_t* command = qv_ConcatStr(kCommand, nullptr, 0);
    // The group node and row number 0 both return the very same pointer, so the command is freed
    // once at the end.
    EXPECT_EQ(qvwt_BuildCommand(tree.group, command), command);
    EXPECT_EQ(qvwt_BuildCommandWithRow(tree.rows[0], command, 0), command);
    qv_Free(command);
}

TEST_P(NodeCommandDbTest, TheNearestRowNodeGivesAValueAndTheLeafNodeRuns)
{
    // A's row 1, under it B's rows for that A: B's own Code wins over A's for {?Code}.
    EntryPtr entryA = browsetest::sqlEntry(1);
    setField(entryA->KeyColumns, u"ID : integer, Code : integer");
    EntryPtr entryB = browsetest::sqlEntry(2);
    setField(entryB->OutputFields, u"B.Note, B.Code");
    setField(entryB->Tables, u"B");
    // The link parameter takes ID from the row above; for A's row 1 this selects B's rows with AID
    // 1, ordered by Note.
    setField(entryB->LinkParameters, u"B.AID = @[ID : integer]");
    setField(entryB->AdditionalClauses, u"ORDER BY B.Note");
    setField(entryB->KeyColumns, u"Code : integer");

    RowTree treeA(entryA.get(), rowsOfA(), 3);
    ViewTreeNode* rowA1 = treeA.rows[0];
    // leaf starts at 9 so the check below shows that the call wrote 0 into it.
    int32_t leaf = 9;
    SnapShot* rowsOfB = qvwn_GetLeafNode_SnapShot(&record, rowA1, entryB.get(), &leaf, 0, u'"');
    ASSERT_NE(rowsOfB, nullptr) << u8(qv_SQLErrorText(1));
    EXPECT_EQ(leaf, 0);
    // Worked result: B has two rows with AID 1, first with Code 2 and second with Code 7.
    ASSERT_EQ(qv_SnapShotGetNbRows(rowsOfB), 2);
    EXPECT_EQ(dbtest::cell(rowsOfB, 1, 1), u"first");
    EXPECT_EQ(dbtest::cell(rowsOfB, 2, 1), u"second");

    // B's rows hang under A's row: the path gives {?ID} from A and {?Code} from B.
    ViewTreeNode* groupB = qvwt_NewNode(entryB.get(), 1, -1, sizeof(ViewTreeNode));
    qv_AddTreeItem2(rowA1, nullptr, groupB, 0);
    qvwt_SetNodeSnapShot(groupB, rowsOfB);
    ViewTreeNode* rowB2 = qvwt_NewNode(entryB.get(), 0, 2, sizeof(ViewTreeNode));
    qv_AddTreeItem2(groupB, nullptr, rowB2, 0);
    // The group node has no row, so the walk stops there: only B's own value is filled in.
    HeapText stopped(qvwt_BuildCommand(rowB2, qv_ConcatStr(u"{?Code}/{?ID}", nullptr, 0)));
    // Row 2 of B has Code 7, which wins over A's Code 2; with the group's row at -1 the walk ends
    // there and {?ID} stays as it was.
    EXPECT_EQ(str(stopped.get()), u" 7/{?ID}");
    // Setting the group's row to 0 lets the walk pass it and reach A's row 1, which supplies ID 1.
    groupB->row = 0;
    HeapText both(qvwt_BuildCommand(rowB2, qv_ConcatStr(u"{?Code}/{?ID}", nullptr, 0)));
    EXPECT_EQ(str(both.get()), u" 7/ 1");

    // A null entry gives no snapshot, and neither does a record whose connection is 0.
    EXPECT_EQ(qvwn_GetLeafNode_SnapShot(&record, rowA1, nullptr, &leaf, 0, u'"'), nullptr);
    record.userConnection = 0;
    EXPECT_EQ(qvwn_GetLeafNode_SnapShot(&record, rowA1, entryB.get(), &leaf, 0, u'"'), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Databases, NodeCommandDbTest,
                         ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const auto& info) { return dbtest::kindName(info.param); });

}  // namespace
