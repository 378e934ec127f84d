// The schema catalogue: list kinds on a SQLite database of two tables and a view and on
// PostgreSQL with its system tables, the list readers, table-name parts, catalogue snapshots and
// their readers, type names and the disconnect that takes the row browsers along.
#include "tests/db/browse_fixture.h"

#include "db/odbc.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

using browsetest::FreshDb;
using browsetest::Kind;
using browsetest::str;
using dbtest::SnapShotHolder;
using dbtest::u16;
using dbtest::u8;

// orders has five columns, so its COLUMNS list has ten items. The view counts alongside the tables
// in the TABLES list.
const char* const kSchema =
    "CREATE TABLE orders(ID INTEGER, Customer VARCHAR(40), Placed DATE, Total DECIMAL(10,2), "
    "Note VARCHAR(200));\n"
    "CREATE TABLE customers(ID INTEGER, Name VARCHAR(40));\n"
    "CREATE VIEW big_orders AS SELECT ID, Total FROM orders WHERE Total > 100;\n";

// Made once per kind, as in the browser tests, but under its own database name.
const FreshDb& database(Kind kind)
{
    static FreshDb dbs[2];
    static bool made[2] = {false, false};
    int i = kind == Kind::Sqlite ? 0 : 1;
    if (!made[i]) {
        made[i] = true;
        dbs[i] = browsetest::freshDb(kind, "dbbrowse_catalog");
        if (dbs[i].skipReason.empty())
            dbs[i].exec(kSchema);
    }
    return dbs[i];
}

// Reads the connection's most recent schema list, whose items run from 1 to the total count.
std::vector<std::u16string> items(int32_t connection)
{
    std::vector<std::u16string> list;
    Entry* schema = qv_GetSchema(connection);
    for (int32_t i = 1; i <= qv_EntryGetTotalCount(schema); ++i)
        list.push_back(qv_SQLGetSchemaItem(schema, i));
    return list;
}

// Catalogue names are compared in lower case, because PostgreSQL lowers unquoted names while
// SQLite keeps them.
std::u16string lower(std::u16string text)
{
    for (char16_t& c : text)
        c = char16_t(std::tolower(int(c)));
    return text;
}

class CatalogTest : public dbtest::DbTest, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override
    {
        const FreshDb& db = database(GetParam());
        SKIP_IF_NO_DB(db);
        connection = browsetest::connect(db);
        ASSERT_NE(connection, 0);
    }
    int32_t connection = 0;
};

TEST_P(CatalogTest, TablesViewsAndColumns)
{
    int32_t count = qv_SQLGetSchema(connection, SQLSCHEMA_TABLES, nullptr);
    ASSERT_EQ(count, 3) << u8(qv_SQLErrorText(1));
    std::vector<std::u16string> names = items(connection);
    // Lowered and sorted so the comparison does not depend on case or on the order the driver
    // returns.
    std::transform(names.begin(), names.end(), names.begin(), lower);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"big_orders", u"customers", u"orders"}));
    EXPECT_EQ(qv_SQLTableList(connection, nullptr), 3);

    // Two items per column: the name, then the SQL type in decimal.
    ASSERT_EQ(qv_SQLGetSchema(connection, SQLSCHEMA_COLUMNS, u"orders"), 10);
    std::vector<std::u16string> columns = items(connection);
    EXPECT_EQ(lower(columns[0]), u"id");
    // 4 is the ODBC code of SQL_INTEGER, written in decimal.
    EXPECT_EQ(columns[1], u"4");
    EXPECT_EQ(lower(columns[8]), u"note");
    // Note's VARCHAR may come back as SQL_VARCHAR (12) or SQL_WVARCHAR (-9), depending on the
    // driver.
    const std::set<std::u16string> textTypes = {u"12", u"-9"};
    EXPECT_TRUE(textTypes.count(columns[9])) << u8(columns[9]);
    char16_t out[256] = u"x";
    // TableItem counts over the same list: 9 is Note's name, and 11 is past the ten items.
    EXPECT_EQ(qv_SQLTableItem(connection, 9, out), 4);
    EXPECT_EQ(lower(out), u"note");
    EXPECT_EQ(qv_SQLTableItem(connection, 11, out), 0);
    EXPECT_EQ(qv_SQLGetSchemaItem(qv_GetSchema(connection), 0), std::u16string(u""));
    // Only the low 16 bits of the number count.
    EXPECT_EQ(str(qv_SQLGetSchemaItem(qv_GetSchema(connection), 0x10001)), columns[0]);

    // An unknown table gives -1 and also empties the list.
    EXPECT_EQ(qv_SQLGetSchema(connection, SQLSCHEMA_COLUMNS, u"no_such_table"), -1);
    EXPECT_EQ(qv_EntryGetTotalCount(qv_GetSchema(connection)), 0);
}

TEST_P(CatalogTest, InformationOwnersAndUnknownKinds)
{
    ASSERT_EQ(qv_SQLGetSchema(connection, SQL_DBMS_NAME, nullptr), 1);
    std::u16string dbms = items(connection)[0];
    EXPECT_EQ(dbms, GetParam() == Kind::Sqlite ? u"SQLite" : u"PostgreSQL");
    // An unknown kind gives 0 and an empty list, while connection 0 gives -1.
    EXPECT_EQ(qv_SQLGetSchema(connection, 12345, nullptr), 0);
    EXPECT_EQ(qv_EntryGetTotalCount(qv_GetSchema(connection)), 0);
    EXPECT_EQ(qv_SQLGetSchema(0, SQLSCHEMA_TABLES, nullptr), -1);

    if (GetParam() == Kind::Postgres) {
        // The owners of the tables, each once.
        int32_t owners = qv_SQLGetSchema(connection, SQLSCHEMA_OWNERS, u"dbbrowse_catalog");
        ASSERT_GT(owners, 0) << u8(qv_SQLErrorText(1));
        std::vector<std::u16string> list = items(connection);
        EXPECT_EQ(std::set<std::u16string>(list.begin(), list.end()).size(), list.size());
        EXPECT_NE(std::find(list.begin(), list.end(), u"public"), list.end());
    }
    int32_t qualifiers = qv_SQLGetSchema(connection, SQLSCHEMA_QUALIFIERS, nullptr);
    ASSERT_GE(qualifiers, 1) << u8(qv_SQLErrorText(1));
    std::vector<std::u16string> list = items(connection);
    EXPECT_EQ(std::set<std::u16string>(list.begin(), list.end()).size(), list.size())
        << "duplicates removed";
}

TEST_P(CatalogTest, SystemTables)
{
    // SQLite reports -1. On PostgreSQL the list holds pg_class and leaves out user tables such as
    // orders.
    int32_t count = qv_SQLGetSchema(connection, SQLSCHEMA_SYSTEMTABLES, nullptr);
    if (GetParam() == Kind::Sqlite) {
        EXPECT_EQ(count, -1) << "a database without system tables";
        return;
    }
    ASSERT_GT(count, 0) << u8(qv_SQLErrorText(1));
    std::vector<std::u16string> names = items(connection);
    EXPECT_NE(std::find(names.begin(), names.end(), u"pg_class"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), u"orders"), names.end());
}

TEST_P(CatalogTest, CatalogueSnapshotsAndTheirReaders)
{
    // The holder owns the tables snapshot. Rows outside the three names, such as PostgreSQL system
    // tables, are skipped rather than counted.
    SnapShotHolder tables(qv_BuildTablesSnapShot(connection));
    ASSERT_NE(tables.get(), nullptr) << u8(qv_SQLErrorText(1));
    int32_t seenTables = 0, seenViews = 0;
    for (int32_t row = 1; row <= qv_GetNumberOfTables(tables.get()); ++row) {
        std::u16string name = lower(str(qv_GetTableName(tables.get(), row)));
        if (name == u"orders" || name == u"customers") {
            EXPECT_EQ(qv_IsTable(tables.get(), row), 1);
            EXPECT_EQ(qv_IsView(tables.get(), row), 0);
            ++seenTables;
        } else if (name == u"big_orders") {
            EXPECT_EQ(qv_IsView(tables.get(), row), 1);
            EXPECT_EQ(str(qv_GetTableType(tables.get(), row)), u"VIEW");
            ++seenViews;
        }
    }
    EXPECT_EQ(seenTables, 2);
    EXPECT_EQ(seenViews, 1);
    // Row 0 and row -1 are out of range and read as null.
    EXPECT_EQ(qv_GetTableQualifier(tables.get(), 0), nullptr);
    EXPECT_EQ(qv_GetTableRemarks(tables.get(), -1), nullptr);

    // On PostgreSQL the table is named with its public owner part.
    std::u16string table = GetParam() == Kind::Sqlite ? u"orders" : u"public.orders";
    SnapShot* columns = qv_BuildColumnsSnapShot(connection, table.c_str());
    ASSERT_NE(columns, nullptr) << u8(qv_SQLErrorText(1));
    EXPECT_EQ(qv_GetNumberOfColumns(columns), 5);
    // Column lookup by name uses the stored case, lower on PostgreSQL.
    std::u16string customer = GetParam() == Kind::Sqlite ? u"Customer" : u"customer";
    EXPECT_EQ(lower(str(qv_GetColumnName(columns, 2))), u"customer");
    EXPECT_NE(str(qv_GetColumnType(columns, customer.c_str())), u"(null)");
    // The precision of Customer comes from VARCHAR(40).
    EXPECT_EQ(str(qv_GetColumnPrecision(columns, customer.c_str())), u"40");
    EXPECT_EQ(qv_GetColumnType(columns, u"missing"), nullptr);
    EXPECT_EQ(qv_FreeColumnsSnapShot(columns), 1);
    EXPECT_EQ(qv_FreeTablesSnapShot(nullptr), 0);

    // Texts longer than the work buffers are refused rather than cut.
    std::u16string longName(600, u'o');
    // Kind 2 with a 600-character name, or a 256-character second text, is refused. Kind 7 is
    // refused as well.
    EXPECT_EQ(qv_SysSnapShotBuild(connection, 2, longName.c_str(), nullptr), nullptr);
    std::u16string longSecond(256, u'c');
    EXPECT_EQ(qv_SysSnapShotBuild(connection, 2, u"orders", longSecond.c_str()), nullptr);
    EXPECT_EQ(qv_SysSnapShotBuild(connection, 7, u"orders", nullptr), nullptr);
    // The connection is usable after the catalogue.
    EXPECT_GT(qv_SQLQuery(connection, u"SELECT 1", 0, 0), 0);
}

TEST_P(CatalogTest, TypeNamesOfTheDriver)
{
    std::u16string integer = qv_SQLGetTypeInfo(connection, u"INTEGER");
    EXPECT_FALSE(integer.empty()) << u8(qv_SQLErrorText(1));
    // An unknown type name or a null name gives empty text.
    EXPECT_EQ(std::u16string(qv_SQLGetTypeInfo(connection, u"no type")), u"");
    EXPECT_EQ(std::u16string(qv_SQLGetTypeInfo(connection, nullptr)), u"");
}

TEST_P(CatalogTest, SchemaDisconnectClosesTheBrowsersFirst)
{
    SQLBrowser* browser = qv_SQLBrowserOpen(connection, u"orders", u'"');
    ASSERT_NE(browser, nullptr);
    ASSERT_GT(qv_SQLBrowserExecCmd(browser, u"SELECT 1", 0, 0), 0);
    // SchemaDisconnect closes the open browser and its result before the connection and returns 1.
    // After it, DropQuery sees no connection.
    EXPECT_EQ(qv_SchemaDisconnect(nullptr, connection), 1);
    EXPECT_EQ(qv_SQLDropQuery(connection), -1);
    EXPECT_EQ(qv_SchemaDisconnect(nullptr, 0), 0);
    EXPECT_EQ(qv_NodeDefReleaseAll(0), 0);
    EXPECT_EQ(qv_NodeDefRelease(nullptr), 0);
    EXPECT_EQ(qv_NodeDefGetRow(nullptr), 0);
}

// Names the instances after the kind rather than an index.
INSTANTIATE_TEST_SUITE_P(Databases, CatalogTest, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const auto& info) { return dbtest::kindName(info.param); });

class CatalogSourceTest : public dbtest::DbTest {};

TEST_F(CatalogSourceTest, TheDataSourceNameOfARegisteredSource)
{
    auto file = testsupport::makeTempDir("dsn") / "named.sqlite";
    testsupport::sqliteExec(file, "CREATE TABLE t(a INTEGER);");
    // The source is registered under a name with blanks, then reached through a DSN= connection
    // string.
    testsupport::registerSqliteDsn("Catalogue Named Source", file);
    int32_t id = qv_SQLConnect(nullptr, u"DSN=Catalogue Named Source", nullptr, 0, 0, 0);
    ASSERT_NE(id, 0) << u8(qv_SQLErrorText(1));
    ASSERT_EQ(qv_SQLGetSchema(id, SQL_DATA_SOURCE_NAME, nullptr), 1);
    EXPECT_EQ(str(qv_SQLGetSchemaItem(qv_GetSchema(id), 1)), u"Catalogue Named Source");

    // The environment lists it too.
    ASSERT_GT(qv_SQLGetSchema(id, SQLSCHEMA_DATASOURCES, nullptr), 0);
    std::vector<std::u16string> sources = items(id);
    EXPECT_NE(std::find(sources.begin(), sources.end(), u"Catalogue Named Source"), sources.end());
    char16_t name[33];
    char16_t description[256];
    bool found = false;
    // A first argument of 1 starts from the first source and 0 continues. The loop ends when 0
    // comes back. Later calls pass no description buffer.
    for (int32_t more = qv_GetDataSourceName(1, name, description); more;
         more = qv_GetDataSourceName(0, name, nullptr))
        found = found || std::u16string(name) == u"Catalogue Named Source";
    EXPECT_TRUE(found);
}

TEST(SplitTableNameTest, PartsFromTheRight)
{
    struct Case {
        const char16_t* name;
        const char16_t* qualifier;
        const char16_t* owner;
        const char16_t* table;
    };
    // Parts are taken from the right: the last is the table and the one before it the owner.
    // Everything further left, dots included, is the qualifier.
    const Case cases[] = {
        {u"q.o.t", u"q", u"o", u"t"},
        {u"o.t", u"", u"o", u"t"},
        {u"t", u"", u"", u"t"},
        {u"a.b.o.t", u"a.b", u"o", u"t"},
        {u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        char16_t qualifier[256] = u"x", owner[256] = u"x", table[256] = u"x";
        qv_SplitTableName(c.name, qualifier, owner, table);
        EXPECT_EQ(std::u16string(qualifier), c.qualifier) << u8(c.name);
        EXPECT_EQ(std::u16string(owner), c.owner) << u8(c.name);
        EXPECT_EQ(std::u16string(table), c.table) << u8(c.name);
    }
    // A part longer than its buffer is cut, never written past it.
    std::vector<char16_t> table(300, u'#');
    std::u16string longName(400, u't');
    qv_SplitTableName(longName.c_str(), nullptr, nullptr, table.data());
    EXPECT_EQ(std::u16string(table.data()).size(), 255u);
    EXPECT_EQ(table[256], u'#');
}

TEST_F(CatalogSourceTest, ProcedureNamesAreCutAtTheirNumber)
{
    const FreshDb& db = database(Kind::Sqlite);
    int32_t id = browsetest::connect(db);
    // The query builds rows shaped like a procedure list. Names are cut at ';' and '(', and
    // remarks and type are then looked up by the cut name.
    SnapShotHolder procedures(qv_SnapShotBuildFromQuery(
        id,
        u"SELECT 'q' AS PROCEDURE_QUALIFIER, 'o' AS PROCEDURE_OWNER, 'MyProc;1' AS PROCEDURE_NAME,"
        u" 0, 0, 0, 'remark' AS REMARKS, 1 AS PROCEDURE_TYPE UNION ALL SELECT 'q', 'o',"
        u" 'Other(Param)', 0, 0, 0, '', 2",
        0, 0, 0));
    ASSERT_NE(procedures.get(), nullptr) << u8(qv_SQLErrorText(1));
    EXPECT_EQ(str(qv_GetProcedureName(procedures.get(), 1)), u"MyProc");
    EXPECT_EQ(str(qv_GetProcedureName(procedures.get(), 2)), u"Other");
    EXPECT_EQ(str(qv_GetProcedureRemarks(procedures.get(), u"MyProc")), u"remark");
    EXPECT_EQ(str(qv_GetProcedureType(procedures.get(), u"MyProc")), u"1");
    EXPECT_EQ(qv_GetProcedureOwner(procedures.get(), u"Nope"), nullptr);
}

}  // namespace
