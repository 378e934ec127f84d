// The row browser on both databases: the texts it writes for a table whose name holds a blank and
// a dash, its properties and levels, the statements that must not go out without a condition,
// statements that change rows, the result it shares with its connection, and base64.
#include "tests/db/browse_fixture.h"

#include "db/odbc.h"

#include <cstring>
#include <random>
#include <vector>

namespace {

using browsetest::FreshDb;
using browsetest::Kind;
using dbtest::u16;
using dbtest::u8;

// One test parameter: the database kind and the quote character passed to every browser call. q()
// closes '[' with ']' and uses any other quote on both sides.
struct BrowserSetup {
    Kind kind;
    char16_t quote;
};

// googletest finds this overload to print the parameter in test names and failure messages. char()
// narrows the char16_t quote, which holds for '[' and '"'.
void PrintTo(const BrowserSetup& setup, std::ostream* os)
{
    *os << dbtest::kindName(setup.kind) << " quote " << char(setup.quote);
}

// The database of a kind with the tables of these tests, made once.
const FreshDb& database(Kind kind)
{
    // One database per kind is kept for the whole process, so every parameter and test of a kind
    // shares the same tables. made[i] is set before freshDb, so a database that came back with a
    // skip reason is not attempted again.
    static FreshDb dbs[2];
    static bool made[2] = {false, false};
    // SQLite uses slot 0 and every other kind uses slot 1.
    int i = kind == Kind::Sqlite ? 0 : 1;
    if (!made[i]) {
        made[i] = true;
        dbs[i] = browsetest::freshDb(kind, "dbbrowse_browser");
        // The tables are created only when the database is usable. Otherwise SKIP_IF_NO_DB in
        // SetUp skips each test.
        if (dbs[i].skipReason.empty()) {
            bool sqlite = kind == Kind::Sqlite;
            // The picture column is declared LONGVARBINARY on SQLite and BYTEA on PostgreSQL, and
            // the tests expect SQL_LONGVARBINARY for it on both. Three rows, two of them 'South',
            // give the counts checked below: two rows match 'South', and there are two distinct
            // names. The items table starts empty.
            dbs[i].exec(std::string("CREATE TABLE \"Order Details-X\"(ID INTEGER, Name VARCHAR(20), "
                                    "Qty INTEGER, Pic ") +
                        (sqlite ? "LONGVARBINARY" : "BYTEA") +
                        ");\n"
                        "INSERT INTO \"Order Details-X\" VALUES(1, 'North', 5, NULL);\n"
                        "INSERT INTO \"Order Details-X\" VALUES(2, 'South', 7, NULL);\n"
                        "INSERT INTO \"Order Details-X\" VALUES(3, 'South', 9, NULL);\n"
                        "CREATE TABLE items(ID INTEGER, Name VARCHAR(20), Pic " +
                        (sqlite ? "LONGVARBINARY" : "BYTEA") + ");\n");
        }
    }
    return dbs[i];
}

// Each TEST_P below runs once for each BrowserSetup listed in INSTANTIATE_TEST_SUITE_P.
class BrowserTest : public dbtest::DbTest, public ::testing::WithParamInterface<BrowserSetup> {
protected:
    void SetUp() override
    {
        const FreshDb& db = database(GetParam().kind);
        SKIP_IF_NO_DB(db);
        connection = browsetest::connect(db);
        ASSERT_NE(connection, 0);
    }
    void TearDown() override
    {
        // Closes every browser of the connection, including any a failing test left open. Tests
        // that close the connection themselves set connection to 0 first, and CloseAll(0) returns
        // 0.
        qv_SQLBrowserCloseAll(connection);
        DbTest::TearDown();
    }

    // The name quoted with the setup's quote pair.
    std::u16string q(const std::u16string& name) const
    {
        char16_t open = GetParam().quote;
        char16_t close = open == u'[' ? u']' : open;
        return open + name + close;
    }

    // The name of a column as the database stores the one written in upper case.
    std::u16string column(const std::u16string& name) const
    {
        // SQLite keeps the case as written. PostgreSQL folds unquoted names to lower case, so the
        // expected text uses "name" rather than "Name". std::tolower handles the ASCII names used
        // here.
        if (GetParam().kind == Kind::Sqlite)
            return name;
        std::u16string lower = name;
        for (char16_t& c : lower)
            c = char16_t(std::tolower(int(c)));
        return lower;
    }

    // Stays 0 until SetUp connects. 0 also marks a connection that a test has already closed.
    int32_t connection = 0;
};

TEST_P(BrowserTest, OpensATableWhoseNameHoldsABlankAndADash)
{
    const char16_t quote = GetParam().quote;
    // Open reads the table's columns. On failure it returns null, and error text 1 explains why.
    SQLBrowser* browser = qv_SQLBrowserOpen(connection, u"Order Details-X", quote);
    ASSERT_NE(browser, nullptr) << u8(qv_SQLErrorText(1));

    int32_t count = 0;
    // Each successful read here returns 4, including the name reads. A read returns 0 when the
    // index holds no typed column (0 and 5 for COLTYPE).
    EXPECT_EQ(qv_SQLBrowserGetProperty(browser, SQLBROWSER_PROP_NBCOLS, 0, &count, quote), 4);
    EXPECT_EQ(count, 4);
    char16_t name[128];
    // Column 0 is the table: its alias lost the dash, not the blank.
    ASSERT_EQ(qv_SQLBrowserGetProperty(browser, SQLBROWSER_PROP_COLNAME, 0, name, quote), 4);
    EXPECT_EQ(std::u16string(name), u"Order DetailsX");
    // The TABLENAME of column 3 is the same dash-less alias as the COLNAME of column 0.
    ASSERT_EQ(qv_SQLBrowserGetProperty(browser, SQLBROWSER_PROP_TABLENAME, 3, name, quote), 4);
    EXPECT_EQ(std::u16string(name), u"Order DetailsX");
    ASSERT_EQ(qv_SQLBrowserGetProperty(browser, SQLBROWSER_PROP_COLNAME, 2, name, quote), 4);
    EXPECT_EQ(std::u16string(name), column(u"Name"));
    int32_t type = -99;
    EXPECT_EQ(qv_SQLBrowserGetProperty(browser, SQLBROWSER_PROP_COLTYPE, 0, &type, quote), 0);
    // Column 4 is the picture: both LONGVARBINARY and BYTEA are reported as SQL_LONGVARBINARY.
    EXPECT_EQ(qv_SQLBrowserGetProperty(browser, SQLBROWSER_PROP_COLTYPE, 4, &type, quote), 4);
    EXPECT_EQ(type, SQL_LONGVARBINARY);
    EXPECT_EQ(qv_SQLBrowserGetProperty(browser, SQLBROWSER_PROP_COLTYPE, 5, &type, quote), 0);
    // "QTY" finds the column declared Qty, stored as qty on PostgreSQL, so the lookup ignores
    // case. An unknown name returns 0, the same number as the table entry.
    EXPECT_EQ(qv_SQLBrowserColFromName(browser, u"QTY", quote), 3);
    EXPECT_EQ(qv_SQLBrowserColFromName(browser, u"Missing", quote), 0);

    const std::u16string alias = q(u"Order DetailsX");
    // FROM names the real table first and then the alias. Each select item is alias.column,
    // separated by " , ".
    const std::u16string from = u" FROM " + q(u"Order Details-X") + u" " + alias;
    std::u16string sql;
    int32_t length = qv_SQLBrowserGenSelect(browser, sql, quote);
    EXPECT_EQ(sql, u"SELECT " + alias + u"." + q(column(u"ID")) + u" , " + alias + u"." +
                       q(column(u"Name")) + u" , " + alias + u"." + q(column(u"Qty")) + u" , " +
                       alias + u"." + q(column(u"Pic")) + from);
    // GenSelect writes the statement into sql and returns its length in char16_t units.
    EXPECT_EQ(length, int32_t(sql.size()));

    // A condition, and the select list in another order without the picture.
    int16_t position = 0;
    // Position 0 removes ID (1) and Pic (4) from the select list. Name (2) gets position 1, so it
    // comes before Qty.
    qv_SQLBrowserSetProperty(browser, SQLBROWSER_PROP_SELECTPOS, 1, &position, quote);
    qv_SQLBrowserSetProperty(browser, SQLBROWSER_PROP_SELECTPOS, 4, &position, quote);
    position = 1;
    qv_SQLBrowserSetProperty(browser, SQLBROWSER_PROP_SELECTPOS, 2, &position, quote);
    int16_t level = 1;
    // SetValue's index is a level. With Name at level 1, the condition 'South' lands on column 2.
    qv_SQLBrowserSetProperty(browser, SQLBROWSER_PROP_LEVEL, 2, &level, quote);
    qv_SQLBrowserSetValue(browser, 1, u"South", SQLOP_EQUAL);
    qv_SQLBrowserGenSelect(browser, sql, quote);
    // A text value is written in single quotes, with two blanks after "=" and a trailing blank.
    std::u16string where = u" WHERE " + alias + u"." + q(column(u"Name")) + u" =  'South' ";
    EXPECT_EQ(sql, u"SELECT " + alias + u"." + q(column(u"Name")) + u" , " + alias + u"." +
                       q(column(u"Qty")) + from + where);
    // ExecCmd returns more than 0 for a query with a result. Rows 2 and 3 match 'South', and item
    // (2,2) is the Qty of the second, 9.
    ASSERT_GT(qv_SQLBrowserExecCmd(browser, sql.c_str(), 0, 0), 0) << u8(qv_SQLErrorText(1));
    EXPECT_EQ(qv_SQLBrowserGetNbRows(browser), 2);
    EXPECT_EQ(browsetest::str(qv_SQLBrowserGetItem(browser, 2, 2)), u"9");

    // The drill-down of level 1 lists the distinct names.
    qv_SQLBrowserSetValue(browser, 1, nullptr, 0);
    // With the condition cleared there is no WHERE. The level's single column is grouped and
    // ordered by, giving North and South, so 2 rows.
    qv_SQLBrowserGenLevelSelect(browser, 1, sql, quote);
    std::u16string nameColumn = alias + u"." + q(column(u"Name"));
    EXPECT_EQ(sql, u"SELECT " + nameColumn + from + u" GROUP BY " + nameColumn + u" ORDER BY " +
                       nameColumn);
    ASSERT_GT(qv_SQLBrowserExecCmd(browser, sql.c_str(), 0, 0), 0) << u8(qv_SQLErrorText(1));
    EXPECT_EQ(qv_SQLBrowserGetNbRows(browser), 2);

    // DELETE and UPDATE of the whole table are never written.
    qv_SQLBrowserSetProperty(browser, SQLBROWSER_PROP_NEWVALUE, 3, u"1", quote);
    EXPECT_EQ(qv_SQLBrowserGenUpdate(browser, sql, quote), 0);
    EXPECT_EQ(sql, u"");
    EXPECT_EQ(qv_SQLBrowserGenDelete(browser, sql, quote), 0);
    EXPECT_EQ(sql, u"");
    qv_SQLBrowserSetValue(browser, 1, u"North", SQLOP_EQUAL);
    qv_SQLBrowserGenDelete(browser, sql, quote);
    // DELETE keeps the real table plus its alias, and the condition column goes through the alias.
    EXPECT_EQ(sql, u"DELETE FROM " + q(u"Order Details-X") + u" " + alias + u" WHERE " +
                       nameColumn + u" =  'North' ");
    // Close returns 1 for an open browser.
    EXPECT_EQ(qv_SQLBrowserClose(browser), 1);
}

TEST_P(BrowserTest, LevelsValuesAndProperties)
{
    const char16_t quote = GetParam().quote;
    // items has three columns: ID, Name and Pic.
    SQLBrowser* browser = qv_SQLBrowserOpen(connection, u"items", quote);
    ASSERT_NE(browser, nullptr) << u8(qv_SQLErrorText(1));
    // Both an accepted level, (1,3), and an index out of range, (9,5), return 3. The return value
    // therefore does not tell whether the level was set, so the tests read MAXLEVEL to see the
    // effect.
    auto setLevel = [&](int32_t index, int16_t level) {
        return qv_SQLBrowserSetProperty(browser, SQLBROWSER_PROP_LEVEL, index, &level, quote);
    };
    auto maxLevel = [&] {
        // Stays -1 if the read fails.
        int32_t value = -1;
        qv_SQLBrowserGetProperty(browser, SQLBROWSER_PROP_MAXLEVEL, 0, &value, quote);
        return value;
    };
    EXPECT_EQ(setLevel(1, 3), 3);
    EXPECT_EQ(maxLevel(), 3);
    setLevel(2, 1);
    EXPECT_EQ(maxLevel(), 3);
    // Lowering the deepest column recomputes the maximum from every column.
    setLevel(1, 2);
    EXPECT_EQ(maxLevel(), 2);
    // Level 2 maps to column 1. No column holds level 3 any more, so that lookup gives 0.
    EXPECT_EQ(qv_SQLBrowserGetColumnFromLevel(browser, 2), 1);
    EXPECT_EQ(qv_SQLBrowserGetColumnFromLevel(browser, 3), 0);
    EXPECT_EQ(setLevel(9, 5), 3) << "an index out of range changes nothing";
    EXPECT_EQ(maxLevel(), 2);
    // MAXLEVEL can be read but not set, and an unknown property number returns 0 without touching
    // the null pointer.
    EXPECT_EQ(qv_SQLBrowserSetProperty(browser, SQLBROWSER_PROP_MAXLEVEL, 0, nullptr, quote), 0);
    EXPECT_EQ(qv_SQLBrowserGetProperty(browser, 99, 0, nullptr, quote), 0);

    // A level above the column count sets every column.
    qv_SQLBrowserSetValue(browser, 4, u"7", SQLOP_GREATER);
    for (int32_t i = 1; i <= 3; ++i) {
        int32_t op = 0, size = 0;
        qv_SQLBrowserGetProperty(browser, SQLBROWSER_PROP_OPERATOR, i, &op, quote);
        qv_SQLBrowserGetProperty(browser, SQLBROWSER_PROP_VALUESIZE, i, &size, quote);
        EXPECT_EQ(op, SQLOP_GREATER) << i;
        // VALUESIZE reads 2 for the one-character value "7".
        EXPECT_EQ(size, 2) << i;
    }
    // The buffer starts as "x", so the test can see GetValue overwrite it. Index 4 returns 0 and
    // empties it.
    char16_t value[16] = u"x";
    int32_t op = 0;
    EXPECT_EQ(qv_SQLBrowserGetValue(browser, 1, value, &op), 1);
    EXPECT_EQ(std::u16string(value), u"7");
    EXPECT_EQ(op, SQLOP_GREATER);
    EXPECT_EQ(qv_SQLBrowserGetValue(browser, 4, value, &op), 0);
    EXPECT_EQ(std::u16string(value), u"");
    // A value longer than the first block grows it.
    std::u16string longValue(700, u'x');
    qv_SQLBrowserSetNewValue(browser, 1, longValue.c_str());
    // 701 units leave room for the 700 characters and their terminator. GetNewValue returns the
    // length without the terminator.
    std::vector<char16_t> out(701);
    EXPECT_EQ(qv_SQLBrowserGetNewValue(browser, 1, out.data()), 700);
    EXPECT_EQ(std::u16string(out.data()), longValue);

    // The drill-down of level 1 forgets the conditions of the deeper levels.
    std::u16string sql;
    qv_SQLBrowserGenLevelSelect(browser, 1, sql, quote);
    // ID holds level 2, deeper than 1, so generating level 1 resets its operator to 0. Name, at
    // level 1, keeps its "> '7'" condition in the WHERE.
    int32_t deeperOp = -1;
    qv_SQLBrowserGetProperty(browser, SQLBROWSER_PROP_OPERATOR, 1, &deeperOp, quote);
    EXPECT_EQ(deeperOp, 0);
    // items needs no alias, so its columns are qualified by the quoted table name itself.
    std::u16string nameColumn = q(u"items") + u"." + q(column(u"Name"));
    EXPECT_NE(sql.find(u" WHERE " + nameColumn + u" >  '7' "), std::u16string::npos) << u8(sql);
    EXPECT_EQ(sql.find(q(column(u"ID")) + u" > "), std::u16string::npos) << u8(sql);
    // Level 0 is refused: 0 and an empty statement.
    EXPECT_EQ(qv_SQLBrowserGenLevelSelect(browser, 0, sql, quote), 0);
    EXPECT_EQ(sql, u"");
    qv_SQLBrowserClose(browser);
}

TEST_P(BrowserTest, WritesRowsAndNeverFillsLongBinaryColumns)
{
    const char16_t quote = GetParam().quote;
    SQLBrowser* browser = qv_SQLBrowserOpen(connection, u"items", quote);
    ASSERT_NE(browser, nullptr) << u8(qv_SQLErrorText(1));
    std::u16string sql;
    // With no new value on any column, GenInsert returns 0.
    EXPECT_EQ(qv_SQLBrowserGenInsert(browser, sql, quote), 0) << "no new value";

    qv_SQLBrowserSetNewValue(browser, 4, u"41");
    // Empties items so the counts below start from none. The return value is not checked.
    qv_SQLBrowserExecCmd(browser, u"DELETE FROM items", 0, 0);
    // Column by column: the long binary column gets no item even with a new value.
    auto setNew = [&](int32_t index, const char16_t* text) {
        qv_SQLBrowserSetProperty(browser, SQLBROWSER_PROP_NEWVALUE, index, text, quote);
    };
    setNew(1, u"41");
    setNew(2, u"O'Brien");
    setNew(3, u"00ff");
    ASSERT_GT(qv_SQLBrowserGenInsert(browser, sql, quote), 0);
    // Only ID and Name are listed, so Pic is left out despite its "00ff". The number goes in
    // unquoted, and the apostrophe of O'Brien is doubled inside the quotes.
    EXPECT_EQ(sql, u"INSERT INTO " + q(u"items") + u" ( " + q(column(u"ID")) + u" , " +
                       q(column(u"Name")) + u" )  VALUES ( 41 ,  'O''Brien'  ) ");
    // ExecCmd returns 0 for a statement without a result set.
    EXPECT_EQ(qv_SQLBrowserExecCmd(browser, sql.c_str(), 0, 0), 0) << u8(qv_SQLErrorText(1));

    // UPDATE under a condition changes that row only.
    int16_t level = 1;
    qv_SQLBrowserSetProperty(browser, SQLBROWSER_PROP_LEVEL, 1, &level, quote);
    qv_SQLBrowserSetValue(browser, 1, u"41", SQLOP_EQUAL);
    // Clearing ID's new value leaves Name as the only SET item. The integer condition is unquoted,
    // with a single blank after "=".
    setNew(1, nullptr);
    setNew(2, u"Renamed");
    ASSERT_GT(qv_SQLBrowserGenUpdate(browser, sql, quote), 0);
    EXPECT_EQ(sql, u"UPDATE " + q(u"items") + u" SET " + q(column(u"Name")) +
                       u" =  'Renamed'  WHERE " + q(u"items") + u"." + q(column(u"ID")) +
                       u" = 41");
    EXPECT_EQ(qv_SQLBrowserExecCmd(browser, sql.c_str(), 0, 0), 0) << u8(qv_SQLErrorText(1));
    // The check reads back through the browser's own result.
    qv_SQLBrowserExecCmd(browser, u"SELECT Name FROM items WHERE ID = 41", 0, 0);
    EXPECT_EQ(browsetest::str(qv_SQLBrowserGetItem(browser, 1, 1)), u"Renamed");

    // A condition value that is not a number of the integer column refuses the statements
    // rather than dropping the condition.
    qv_SQLBrowserSetValue(browser, 1, u"41 OR 1=1", SQLOP_EQUAL);
    EXPECT_EQ(qv_SQLBrowserGenDelete(browser, sql, quote), 0);
    EXPECT_EQ(sql, u"");
    EXPECT_EQ(qv_SQLBrowserGenUpdate(browser, sql, quote), 0);
    // GenWhere reports the refused condition as -1, while GenSelect returns 0.
    EXPECT_EQ(qv_SQLBrowserGenWhere(browser, sql, quote), -1);
    EXPECT_EQ(qv_SQLBrowserGenSelect(browser, sql, quote), 0);

    qv_SQLBrowserSetValue(browser, 1, u"41", SQLOP_EQUAL);
    ASSERT_GT(qv_SQLBrowserGenDelete(browser, sql, quote), 0);
    EXPECT_EQ(qv_SQLBrowserExecCmd(browser, sql.c_str(), 0, 0), 0) << u8(qv_SQLErrorText(1));
    qv_SQLBrowserExecCmd(browser, u"SELECT COUNT(*) FROM items", 0, 0);
    // COUNT(*) is 0 once the only row is deleted.
    EXPECT_EQ(browsetest::str(qv_SQLBrowserGetItem(browser, 1, 1)), u"0");
    qv_SQLBrowserClose(browser);
}

TEST_P(BrowserTest, SharesItsResultWithTheConnectionUntilOneLetsGo)
{
    const char16_t quote = GetParam().quote;
    SQLBrowser* first = qv_SQLBrowserOpen(connection, u"Order Details-X", quote);
    SQLBrowser* second = qv_SQLBrowserOpen(connection, u"items", quote);
    // Several browsers can be open on one connection, two of them on the same table.
    SQLBrowser* third = qv_SQLBrowserOpen(connection, u"items", quote);
    ASSERT_TRUE(first && second && third);

    // The connection hands the shared result out: the browser no longer holds it.
    ASSERT_GT(qv_SQLBrowserExecCmd(first, u"SELECT ID FROM \"Order Details-X\"", 0, 0), 0);
    EXPECT_EQ(qv_SQLBrowserGetNbRows(first), 3);
    // SnapShotGet takes the result away from the first browser, which then counts 0 rows.
    // Releasing the handed snapshot frees it.
    SnapShot* handed = qv_SnapShotGet(connection);
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(qv_SQLBrowserGetNbRows(first), 0);
    qv_SnapShotRelease(handed);

    // A later query of the connection leaves the browser's result with the browser.
    ASSERT_GT(qv_SQLBrowserExecCmd(second, u"SELECT ID FROM \"Order Details-X\"", 0, 0), 0);
    ASSERT_GT(qv_SQLQuery(connection, u"SELECT 1", 0, 0), 0);
    // The connection's own SELECT 1 does not replace the second browser's three rows.
    EXPECT_EQ(qv_SQLBrowserGetNbRows(second), 3);

    // Closing the middle browser keeps the list whole; the connection's disconnect closes the
    // others together with the result they hold.
    EXPECT_EQ(qv_SQLBrowserClose(second), 1);
    ASSERT_GT(qv_SQLBrowserExecCmd(third, u"SELECT ID FROM \"Order Details-X\"", 0, 0), 0);
    // BrowserDisconnect closes the first and third browsers and the connection, returning 1. The
    // following -1 shows the connection is gone.
    EXPECT_EQ(qv_SQLBrowserDisconnect(nullptr, connection), 1);
    EXPECT_EQ(qv_SQLDropQuery(connection), -1) << "the connection is closed";
    // Reset so TearDown's CloseAll gets 0 and does nothing.
    connection = 0;
    // Null browsers and connection 0 return 0 rather than failing.
    EXPECT_EQ(qv_SQLBrowserClose(nullptr), 0);
    EXPECT_EQ(qv_SQLBrowserCloseAll(0), 0);
    EXPECT_EQ(qv_SQLBrowserExecCmd(nullptr, u"SELECT 1", 0, 0), 0);
}

TEST_P(BrowserTest, AClosedConnectionLeavesTheBrowserToClose2)
{
    const char16_t quote = GetParam().quote;
    SQLBrowser* browser = qv_SQLBrowserOpen(connection, u"items", quote);
    ASSERT_NE(browser, nullptr);
    ASSERT_GT(qv_SQLBrowserExecCmd(browser, u"SELECT ID FROM \"Order Details-X\"", 0, 0), 0);
    // The plain disconnect leaves browsers and the result they share to their owner.
    EXPECT_EQ(qv_SQLDisconnect(connection), 0);
    // Reset so TearDown does not close the browser a second time.
    connection = 0;
    EXPECT_EQ(qv_SQLBrowserGetNbRows(browser), 3);
    // Close2 closes a browser whose connection is already gone and returns 1. Null returns 0.
    EXPECT_EQ(qv_SQLBrowserClose2(browser), 1);
    EXPECT_EQ(qv_SQLBrowserClose2(nullptr), 0);
}

TEST_P(BrowserTest, UnknownTablesAndNamesTooLongAreRefused)
{
    const char16_t quote = GetParam().quote;
    // An unknown table and connection 0 both give null.
    EXPECT_EQ(qv_SQLBrowserOpen(connection, u"no_such_table", quote), nullptr);
    EXPECT_EQ(qv_SQLBrowserOpen(0, u"items", quote), nullptr);
    Entry* schema = nullptr;
    // GetSchemaString appends its text as an item of the schema list, returning 1. Item 1 is the
    // 130-character name and item 2 is "12".
    ASSERT_EQ(qv_GetSchemaString(&schema, std::u16string(130, u'c').c_str()), 1);
    ASSERT_EQ(qv_GetSchemaString(&schema, u"12"), 1);
    // A column name that does not fit its field would be cut into another name.
    EXPECT_EQ(qv_SQLBrowserOpenGetSchemaItem(connection, schema, 1, u"items", quote), nullptr);
    // Item 0 is refused as well.
    SQLBrowser* loose = qv_SQLBrowserOpenGetSchemaItem(connection, schema, 0, u"items", quote);
    EXPECT_EQ(loose, nullptr);
    qv_FreeSchema(schema);
}

// SQLite runs with both quote styles, PostgreSQL only with the double quote.
INSTANTIATE_TEST_SUITE_P(Databases, BrowserTest,
                         ::testing::Values(BrowserSetup{Kind::Sqlite, u'['},
                                           BrowserSetup{Kind::Sqlite, u'"'},
                                           BrowserSetup{Kind::Postgres, u'"'}));

TEST(Base64Test, RoundTripsOfRandomLengthsKeepLinesOf76)
{
    // A fixed seed makes the random lengths repeat on every run.
    std::mt19937 random(20240611);
    // The hand-picked lengths sit around 57 and its multiples: 57 bytes make 19 groups of 3 bytes,
    // which encode to exactly one 76-character line.
    std::vector<int32_t> lengths = {0, 1, 2, 3, 56, 57, 58, 114, 171};
    for (int i = 0; i < 40; ++i)
        lengths.push_back(int32_t(random() % 2000));
    for (int32_t length : lengths) {
        // One spare byte keeps the buffer non-empty at length 0. The encoder only sees length
        // bytes.
        std::vector<unsigned char> bytes(size_t(length) + 1);
        for (auto& b : bytes)
            b = static_cast<unsigned char>(random());
        char* text = Base64Encode(bytes.data(), length);
        ASSERT_NE(text, nullptr);
        std::string encoded(text);
        // Lines of 76 characters end with CR LF; the text ends with one exactly when the length
        // is a non-zero multiple of 57.
        bool endsWithBreak = encoded.size() >= 2 && encoded.compare(encoded.size() - 2, 2, "\r\n") == 0;
        // For example, 114 bytes give 152 characters, two full lines each ending in CR LF. 58
        // bytes give 76 characters, a CR LF, then 4 more, with no final break.
        EXPECT_EQ(endsWithBreak, length > 0 && length % 57 == 0) << length;
        // Each CR LF starts at 76, 154, and so on, so its end falls on a multiple of 78 (76
        // characters plus 2).
        for (size_t at = 0; (at = encoded.find("\r\n", at)) != std::string::npos; at += 2)
            EXPECT_EQ((at + 2) % 78, 0u) << length;

        // Passed in as the text length, returned as the decoded byte count.
        int32_t decodedLength = int32_t(encoded.size());
        auto* decoded = static_cast<unsigned char*>(Base64Decode(text, &decodedLength));
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decodedLength, length);
        EXPECT_EQ(std::memcmp(decoded, bytes.data(), size_t(length)), 0) << length;
        EXPECT_EQ(decoded[length], 0) << "a spare zero byte follows";
        qv_Free(decoded);
        qv_Free(text);
    }
}

// "TWE" is 3 characters, 18 bits, enough for 2 whole bytes. In "T*W\r\nF u" the '*', CR, LF and
// blank are skipped, leaving TWFu.
TEST(Base64Test, KnownTextsAndIncompleteGroups)
{
    struct Case {
        const char* text;
        const char* bytes;
    };
    const Case cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWE", "Ma"},  // a last incomplete group gives the whole bytes it fills
        {"T*W\r\nF u", "Man"},
        {"", ""},
    };
    for (const Case& c : cases) {
        int32_t length = int32_t(std::strlen(c.text));
        auto* decoded = static_cast<char*>(Base64Decode(c.text, &length));
        ASSERT_NE(decoded, nullptr) << c.text;
        EXPECT_EQ(std::string(decoded, size_t(length)), c.bytes) << c.text;
        qv_Free(decoded);
    }
    int32_t length = 3;
    // Null text returns null and sets the length to 0.
    EXPECT_EQ(Base64Decode(nullptr, &length), nullptr);
    EXPECT_EQ(length, 0);
    char* three = Base64Encode("Man", 3);
    EXPECT_STREQ(three, "TWFu");
    qv_Free(three);
}

TEST(BrowserMemoryTest, BlocksComeFromTheSharedHeap)
{
    // The whole 128000-byte block is written to show it is usable, and freeing null is accepted.
    void* block = BrowserAllocMem(128000);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, 128000);
    BrowserFreeMem(block);
    BrowserFreeMem(nullptr);
}

}  // namespace
