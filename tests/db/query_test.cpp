// Queries into snapshots on both real databases: one table of fetch cases, the catalogue
// statement, statement steps with parameters, the readers of a connection's result, the progress
// hook, and a query on a second thread.
#include "tests/db/db_fixture.h"

#include "db/odbc.h"

#include <chrono>
#include <clocale>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using dbtest::Backend;
using dbtest::cell;
using dbtest::Kind;
using dbtest::SnapShotHolder;
using dbtest::u16;
using dbtest::u8;

// Each table feeds one fetch case or one QueryTest. SQLite keeps CHAR values as written, so the
// trailing spaces of 'abc   ' are inserted explicitly. pairs holds 63998 'a' followed by a code
// point above 0xFFFF, which takes two UTF-16 units at positions 63999 and 64000. shortbin exists
// only here, which is why its case is marked sqliteOnly. inbox starts empty and is filled by
// PrepareExecuteAndParameters.
const char* const kSqliteSchema = R"sql(
CREATE TABLE nulls(a INTEGER, b VARCHAR(10), c DOUBLE);
INSERT INTO nulls VALUES(NULL, NULL, NULL);
CREATE TABLE nums(d DOUBLE, r REAL);
INSERT INTO nums VALUES(0.1, 1.5);
CREATE TABLE chars(c CHAR(10));
INSERT INTO chars VALUES('abc   ');
CREATE TABLE longtext(t TEXT);
INSERT INTO longtext VALUES(printf('%.*c', 70000, 'x'));
CREATE TABLE pairs(t TEXT);
INSERT INTO pairs VALUES(printf('%.*c', 63998, 'a') || char(128512) || 'tail');
CREATE TABLE blobs(b1 LONGVARBINARY, b2 LONGVARBINARY, b3 LONGVARBINARY, b4 LONGVARBINARY);
INSERT INTO blobs VALUES(x'01', x'0202', x'030303', x'04040404');
CREATE TABLE numbers(n INTEGER);
WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100)
  INSERT INTO numbers SELECT x FROM c;
CREATE TABLE stamps(ts TIMESTAMP);
INSERT INTO stamps VALUES('1899-12-30 08:15:00');
CREATE TABLE shortbin(b BLOB);
INSERT INTO shortbin VALUES(x'010203');
CREATE TABLE verses(ID INTEGER, TextData VARCHAR(200));
INSERT INTO verses VALUES(1, 'In the beginning');
CREATE TABLE inbox(ID INTEGER, b LONGVARBINARY);
)sql";

// Same tables and values for PostgreSQL, without shortbin. CHAR(10) pads on its own here, so 'abc'
// needs no spaces, and BYTEA takes the hex literals with their leading \x.
const char* const kPostgresSchema = R"sql(
CREATE TABLE nulls(a INTEGER, b VARCHAR(10), c DOUBLE PRECISION);
INSERT INTO nulls VALUES(NULL, NULL, NULL);
CREATE TABLE nums(d DOUBLE PRECISION, r REAL);
INSERT INTO nums VALUES(0.1, 1.5);
CREATE TABLE chars(c CHAR(10));
INSERT INTO chars VALUES('abc');
CREATE TABLE longtext(t TEXT);
INSERT INTO longtext VALUES(repeat('x', 70000));
CREATE TABLE pairs(t TEXT);
INSERT INTO pairs VALUES(repeat('a', 63998) || chr(128512) || 'tail');
CREATE TABLE blobs(b1 BYTEA, b2 BYTEA, b3 BYTEA, b4 BYTEA);
INSERT INTO blobs VALUES('\x01', '\x0202', '\x030303', '\x04040404');
CREATE TABLE numbers(n INTEGER);
INSERT INTO numbers SELECT generate_series(1, 100);
CREATE TABLE stamps(ts TIMESTAMP);
INSERT INTO stamps VALUES('1899-12-30 08:15:00');
CREATE TABLE verses(ID INTEGER, TextData VARCHAR(200));
INSERT INTO verses VALUES(1, 'In the beginning');
CREATE TABLE inbox(ID INTEGER, b BYTEA);
)sql";

// The backend with the schema above in place.
const Backend& prepared(Kind kind)
{
    // One static flag per kind, so each schema runs at most once per process and later tests find
    // the tables already in place. A backend with a skip reason never gets its schema, and its
    // tests skip.
    static bool done[2] = {false, false};
    const Backend& b = dbtest::backend(kind);
    bool& flag = done[kind == Kind::Sqlite ? 0 : 1];
    if (!flag && b.skipReason.empty()) {
        b.exec(kind == Kind::Sqlite ? kSqliteSchema : kPostgresSchema);
        flag = true;
    }
    return b;
}

// Switches LC_NUMERIC for a scope, when the locale is installed.
struct NumericLocale {
    bool active = false;
    // setlocale returns null when the named locale is not installed, and active records that for
    // the caller. The destructor resets to "C" in either case.
    explicit NumericLocale(const char* name) { active = std::setlocale(LC_NUMERIC, name) != nullptr; }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, "C"); }
};

// One row of the fetch table, run against each database.
struct FetchCase {
    const char* name;
    const char* sql;
    bool sqliteOnly;
    // limit and block are passed as the third and fifth arguments of qv_SQLQueryLimitRows.
    int32_t limit;
    int32_t block;
    bool stopFirst;               // the stop is requested before the call
    const char* numericLocale;    // LC_NUMERIC while the query runs, or NULL
    // Also the column count of the snapshot, since Case checks both against this value.
    int32_t result;               // of qv_SQLQueryLimitRows
    int32_t rows;                 // of the snapshot; -1: no snapshot
    // Extra checks on the snapshot; null where there is nothing more to check.
    std::function<void(SnapShot*)> check;
};

const FetchCase kFetchCases[] = {
    {"NullIsEmptyText", "SELECT a, b, c FROM nulls", false, 0, 0, false, nullptr, 3, 1,
     [](SnapShot* s) {
         // Every column reads as empty text for a NULL, whatever its type.
         for (int32_t c = 1; c <= 3; ++c)
             EXPECT_EQ(cell(s, 1, c), u"") << c;
     }},
    {"DoubleUnderGermanNumbers", "SELECT d FROM nums", false, 0, 0, false, "de_DE.UTF-8", 1, 1,
     [](SnapShot* s) { EXPECT_EQ(u8(cell(s, 1, 1)), "0.1"); }},
    {"Real", "SELECT r FROM nums", false, 0, 0, false, nullptr, 1, 1,
     [](SnapShot* s) { EXPECT_EQ(u8(cell(s, 1, 1)), "1.5"); }},
    {"CharPaddingRemoved", "SELECT c FROM chars", false, 0, 0, false, nullptr, 1, 1,
     [](SnapShot* s) { EXPECT_EQ(u8(cell(s, 1, 1)), "abc"); }},
    {"LongTextCutAndKept", "SELECT t FROM longtext", false, 0, 0, false, nullptr, 1, 1,
     [](SnapShot* s) {
         std::u16string text = cell(s, 1, 1);
         // The 70000 characters come back cut to 63999, all of them 'x'.
         EXPECT_EQ(text.size(), 63999u);
         EXPECT_EQ(text.find_first_not_of(u'x'), std::u16string::npos);
     }},
    {"CutNeverSplitsASurrogatePair", "SELECT t FROM pairs", false, 0, 0, false, nullptr, 1, 1,
     [](SnapShot* s) {
         std::u16string text = cell(s, 1, 1);
         // A cut at 63999 would keep only the first half of the pair, so the cut falls one unit
         // earlier: 63998 'a' and nothing else.
         EXPECT_EQ(text.size(), 63998u);
         EXPECT_EQ(text.find_first_not_of(u'a'), std::u16string::npos);
     }},
    {"FourLongBinariesFillThreeSlots", "SELECT b1, b2, b3, b4 FROM blobs", false, 0, 0, false,
     nullptr, 4, 1,
     [](SnapShot* s) {
         // Expected slots: column 1 holds one byte, column 2 holds two, and column 4 holds four,
         // while column 3 stays empty (checked below).
         struct Slot {
             int32_t column;
             std::vector<unsigned char> bytes;
         } filled[] = {{1, {1}}, {2, {2, 2}}, {4, {4, 4, 4, 4}}};
         for (const Slot& slot : filled) {
             SCOPED_TRACE(slot.column);
             ASSERT_EQ(qv_SnapShotGetItemSize(s, 1, slot.column), int32_t(slot.bytes.size()));
             const void* data = qv_SnapShotGetItem(s, 1, slot.column);
             ASSERT_NE(data, nullptr);
             EXPECT_EQ(std::memcmp(data, slot.bytes.data(), slot.bytes.size()), 0);
         }
         // The fourth value took the third slot: the third column is left with its empty text.
         EXPECT_EQ(qv_SnapShotGetItemSize(s, 1, 3), 0);
         EXPECT_EQ(cell(s, 1, 3), u"");
     }},
    {"TimeOfDayTimestamp", "SELECT ts FROM stamps", false, 0, 0, false, nullptr, 1, 1,
     [](SnapShot* s) { EXPECT_EQ(u8(cell(s, 1, 1)), "08:15:00"); }},
    {"ShortBinaryAsBase64", "SELECT b FROM shortbin", true, 0, 0, false, nullptr, 1, 1,
     [](SnapShot* s) { EXPECT_EQ(u8(cell(s, 1, 1)), "AQID"); }},
    {"UpdateGivesNoSnapshot", "UPDATE numbers SET n = n WHERE n = 1", false, 0, 0, false,
     nullptr, 0, -1, nullptr},
    {"EmptyResultKeepsDescriptors", "SELECT a, b FROM nulls WHERE 1 = 0", false, 0, 0, false,
     nullptr, 2, 0,
     [](SnapShot* s) {
         EXPECT_EQ(qv_SnapShotGetNbCols(s), 2);
         EXPECT_EQ(u8(qv_SnapShotGetColName(s, 1)), "a");
         EXPECT_EQ(u8(qv_SnapShotGetColName(s, 2)), "b");
         ASSERT_NE(qv_SnapShotGetColDesc(s, 1), nullptr);
         EXPECT_EQ(qv_SnapShotGetColDesc(s, 1)->sqlType, SQL_INTEGER);
         int16_t textType = qv_SnapShotGetColDesc(s, 2)->sqlType;
         EXPECT_TRUE(textType == SQL_VARCHAR || textType == SQL_WVARCHAR) << textType;
         // columnSize is the declared length of VARCHAR(10).
         EXPECT_EQ(qv_SnapShotGetColDesc(s, 2)->columnSize, 10u);
     }},
    {"RowLimit", "SELECT n FROM numbers ORDER BY n", false, 10, 0, false, nullptr, 1, 10,
     [](SnapShot* s) {
         // Limit 10 stops the fetch at ten rows, and the fetched counter agrees.
         EXPECT_EQ(qv_SQLGetRowFetched(), 10);
         EXPECT_EQ(u8(cell(s, 10, 1)), "10");
     }},
    {"StopBeforeTheCallGivesOneRow", "SELECT n FROM numbers ORDER BY n", false, 0, 0, true,
     nullptr, 1, 1,
     [](SnapShot* s) {
         // A stop already requested when the call starts still lets the first row through: one
         // row, value 1.
         EXPECT_EQ(qv_SQLGetRowFetched(), 1);
         EXPECT_EQ(u8(cell(s, 1, 1)), "1");
     }},
    {"RowsMoveToNewBlocks", "SELECT n, 'row' AS label FROM numbers ORDER BY n", false, 0, 40,
     false, nullptr, 2, 100,
     [](SnapShot* s) {
         // With block 40 the 100 rows need more than one block. Rows 1, 2, 57 and 100 check that
         // rows moved between blocks keep their values and order.
         EXPECT_EQ(qv_SQLGetRowFetched(), 100);
         for (int32_t row : {1, 2, 57, 100}) {
             EXPECT_EQ(u8(cell(s, row, 1)), std::to_string(row));
             EXPECT_EQ(u8(cell(s, row, 2)), "row");
         }
     }},
};

// gtest prints the parameter with this overload, found by argument-dependent lookup in this
// namespace, so only the case name is shown instead of the struct's bytes.
void PrintTo(const FetchCase& c, std::ostream* os)
{
    *os << c.name;
}

class FetchTest : public dbtest::DbTest,
                  public ::testing::WithParamInterface<std::tuple<Kind, FetchCase>> {};

TEST_P(FetchTest, Case)
{
    auto [kind, c] = GetParam();
    const Backend& b = prepared(kind);
    SKIP_IF_UNAVAILABLE(b);
    if (c.sqliteOnly && kind != Kind::Sqlite)
        GTEST_SKIP() << "no such column type in " << b.name;
    int32_t id = dbtest::connectTo(b);
    ASSERT_NE(id, 0);

    // A case without a named locale runs under "C", so every case starts from the same numeric
    // format.
    NumericLocale locale(c.numericLocale ? c.numericLocale : "C");
    if (c.numericLocale && !locale.active)
        SKIP_FOR_MISSING_PART(c.numericLocale << " is not installed");
    // The counter and status are module-wide, so both are reset before each query; otherwise they
    // would carry over from the last test.
    qv_SQLSetRowFetched(0);
    // stopFirst requests the stop before the call; all other cases run with status RUNNING.
    qv_SQLSetQueryStatus(c.stopFirst ? QUERYSTATUS_STOP : QUERYSTATUS_RUNNING);
    int32_t result = qv_SQLQueryLimitRows(id, u16(c.sql).c_str(), c.limit, 500, c.block);
    // Set back after the query so that no later code sees a leftover RUNNING or STOP.
    qv_SQLSetQueryStatus(QUERYSTATUS_DONE);
    // On failure the connection's error text is printed.
    ASSERT_EQ(result, c.result) << u8(qv_SQLErrorText(1));
    EXPECT_EQ(qv_SQLGetError(), 0);

    // qv_SnapShotGet hands the connection's result over to the holder.
    SnapShotHolder snapshot(qv_SnapShotGet(id));
    if (c.rows < 0) {
        EXPECT_EQ(snapshot.get(), nullptr);
        return;
    }
    ASSERT_NE(snapshot.get(), nullptr);
    EXPECT_EQ(qv_SnapShotGetNbRows(snapshot.get()), c.rows);
    EXPECT_EQ(qv_SnapShotGetNbCols(snapshot.get()), c.result);
    if (c.check)
        c.check(snapshot.get());
    // The result was handed out: nothing is left on the connection.
    EXPECT_EQ(qv_SnapShotGet(id), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Databases, FetchTest,
    ::testing::Combine(::testing::Values(Kind::Sqlite, Kind::Postgres),
                       ::testing::ValuesIn(kFetchCases)),
    [](const auto& info) {
        // Test names read as the kind name, "_", and the case name.
        return dbtest::kindName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

class QueryTest : public dbtest::DbTest, public ::testing::WithParamInterface<Kind> {
protected:
    // prepared() runs the schema on the first call only, so calling it in every test is cheap.
    const Backend& b() const { return prepared(GetParam()); }
};

TEST_P(QueryTest, OnlyTheExactCatalogueStatementListsTables)
{
    SKIP_IF_UNAVAILABLE(b());
    int32_t id = dbtest::connectTo(b());
    ASSERT_NE(id, 0);
    // The spaces around the statement still leave it the catalogue statement. Its rows are the
    // table list, with a TABLE_NAME column.
    SnapShotHolder catalogue(qv_SnapShotBuildFromQuery(id, u" SELECT * FROM $$SQLTables ", 0, 0, 0));
    ASSERT_NE(catalogue.get(), nullptr) << u8(qv_SQLErrorText(1));
    int32_t tableColumn = qv_SnapShotGetColNumber(catalogue.get(), u"TABLE_NAME");
    ASSERT_GT(tableColumn, 0);
    bool found = false;
    // Rows are numbered from 1 up to the row count.
    for (int32_t row = 1; row <= qv_SnapShotGetNbRows(catalogue.get()); ++row)
        found = found || cell(catalogue.get(), row, tableColumn) == u"verses";
    EXPECT_TRUE(found);

    // A search term that holds the word is just text of the statement.
    SnapShotHolder search(qv_SnapShotBuildFromQuery(
        id, u"SELECT TextData FROM verses WHERE TextData LIKE '%$$SQLTables%'", 500, 0, 0));
    ASSERT_NE(search.get(), nullptr) << u8(qv_SQLErrorText(1));
    // No verse holds the word, yet the empty result keeps its one column.
    EXPECT_EQ(qv_SnapShotGetNbRows(search.get()), 0);
    EXPECT_EQ(qv_SnapShotGetNbCols(search.get()), 1);
}

// Sorting the many hits of a search must not spill to temporary files.
TEST_P(QueryTest, SqliteConnectionsKeepTheirTemporaryStoreInMemory)
{
    SKIP_IF_UNAVAILABLE(b());
    if (GetParam() != Kind::Sqlite)
        GTEST_SKIP() << "an SQLite setting";
    int32_t id = dbtest::connectTo(b());
    ASSERT_NE(id, 0);
    SnapShotHolder store(qv_SnapShotBuildFromQuery(id, u"PRAGMA temp_store", 500, 0, 0));
    ASSERT_NE(store.get(), nullptr) << u8(qv_SQLErrorText(1));
    EXPECT_EQ(cell(store.get(), 1, 1), u"2");  // MEMORY
}

TEST_P(QueryTest, BuildFromQueryDropsTheStatementAndKeepsErrors)
{
    SKIP_IF_UNAVAILABLE(b());
    int32_t id = dbtest::connectTo(b());
    ASSERT_NE(id, 0);
    // The 5 limits the snapshot to five of the hundred rows.
    SnapShotHolder rows(qv_SnapShotBuildFromQuery(id, u"SELECT n FROM numbers ORDER BY n", 500,
                                                  5, 0));
    ASSERT_NE(rows.get(), nullptr);
    EXPECT_EQ(qv_SnapShotGetNbRows(rows.get()), 5);
    // Building the snapshot leaves no rows behind on the connection.
    EXPECT_EQ(qv_SQLGetRows(id), 0);  // nothing left on the connection

    // A failing query gives null and leaves an error code above 0. An empty or null text, or a
    // statement without rows, also gives null.
    EXPECT_EQ(qv_SnapShotBuildFromQuery(id, u"SELECT nothing FROM nowhere", 500, 0, 0), nullptr);
    EXPECT_GT(qv_SQLGetError(), 0);
    EXPECT_EQ(qv_SnapShotBuildFromQuery(id, u"", 500, 0, 0), nullptr);
    EXPECT_EQ(qv_SnapShotBuildFromQuery(id, nullptr, 500, 0, 0), nullptr);
    EXPECT_EQ(qv_SnapShotBuildFromQuery(id, u"UPDATE numbers SET n = n WHERE n = 0", 500, 0, 0),
              nullptr);
}

TEST_P(QueryTest, ReadersOfTheConnectionsResult)
{
    SKIP_IF_UNAVAILABLE(b());
    int32_t id = dbtest::connectTo(b());
    ASSERT_NE(id, 0);
    // Returns the column count of the result, which stays on the connection for the readers below.
    ASSERT_EQ(qv_SQLQuery(id, u"SELECT ID, TextData FROM verses", 0, 0), 2);
    EXPECT_EQ(qv_SQLGetRows(id), 1);
    EXPECT_EQ(qv_SQLGetColumns(id), 2);
    EXPECT_EQ(u8(qv_SQLGetItemString(id, 1, 2)), "In the beginning");
    // Rows outside 1 up to the row count, here 2 and -1, read as empty text.
    EXPECT_EQ(u8(qv_SQLGetItemString(id, 2, 2)), "");
    EXPECT_EQ(u8(qv_SQLGetItemString(id, -1, 2)), "");
    EXPECT_EQ(qv_SQLGetItemSize(id, 0, 2), 8);  // row 0: length of the name
    EXPECT_EQ(qv_StrICompare(qv_SQLGetColName(id, 2), u"TextData"), 0);  // PostgreSQL: textdata
    EXPECT_EQ(qv_SQLGetColNumber(id, u"textdata"), 2);
    ASSERT_NE(qv_SQLGetColDesc(id, 1), nullptr);
    EXPECT_EQ(qv_SQLGetColWidth(id, 2), 30);
    // Flushing returns 1 and clears the rows, so reads afterwards find nothing.
    EXPECT_EQ(qv_SQLGetFlush(id), 1);
    EXPECT_EQ(qv_SQLGetRows(id), 0);
    EXPECT_EQ(u8(qv_SQLGetItemString(id, 1, 2)), "");
    EXPECT_EQ(qv_SQLDropQuery(id), 0);
    // Unknown connections.
    EXPECT_EQ(qv_SQLGetRows(987654), -1);
    EXPECT_EQ(qv_SQLGetFlush(987654), -1);
    EXPECT_EQ(qv_SQLDropQuery(987654), -1);
    EXPECT_EQ(u8(qv_SQLGetItemString(987654, 1, 1)), "");
}

TEST_P(QueryTest, PrepareExecuteAndParameters)
{
    SKIP_IF_UNAVAILABLE(b());
    int32_t id = dbtest::connectTo(b());
    ASSERT_NE(id, 0);
    // Empties inbox so that the four rows counted at the end are only the ones this test inserts.
    ASSERT_EQ(qv_SQLQuery(id, u"DELETE FROM inbox", 0, 0), 0);

    // Nothing is prepared on this second connection, so Execute has no statement to run.
    int32_t fresh = dbtest::connectTo(b());
    EXPECT_EQ(qv_SQLExecute(fresh), -1) << "nothing was prepared on it";
    ASSERT_EQ(qv_SQLPrepare(id, u"INSERT INTO inbox(ID) VALUES (1)"), 0);
    EXPECT_EQ(qv_SQLExecute(id), 0) << u8(qv_SQLErrorText(1));
    // Depending on the driver, the missing table is found at prepare or at execute; either way one
    // of the calls is negative.
    EXPECT_EQ(qv_SQLPrepare(id, u"INSERT INTO nowhere VALUES (1)") < 0 ||
                  qv_SQLExecute(id) < 0,
              true);
    EXPECT_GT(qv_SQLGetError(), 0);

    // A large value goes in pieces of data at execution.
    std::vector<unsigned char> big(150001);
    // 150001 bytes, each the low byte of i * 7, so a shifted or cut piece would not match.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<unsigned char>(i * 7);
    ASSERT_EQ(qv_SQLPrepare(id, u"INSERT INTO inbox(ID, b) VALUES (2, ?)"), 0);
    EXPECT_EQ(qv_SQLExecWithParam(id, SQL_LONGVARBINARY, big.data(), int32_t(big.size())), 0)
        << u8(qv_SQLErrorText(1));
    ASSERT_EQ(qv_SQLPrepare(id, u"INSERT INTO inbox(ID, b) VALUES (3, ?)"), 0);
    // A null pointer with length 0 stores NULL, which is read back below as size 0.
    EXPECT_EQ(qv_SQLExecWithParam(id, SQL_LONGVARBINARY, nullptr, 0), 0) << u8(qv_SQLErrorText(1));

    // The zero in the middle checks that the value is not cut at a zero byte.
    const unsigned char small[] = {9, 8, 7, 0, 6};
    EXPECT_EQ(qv_SQLQueryWithParam(id, u"INSERT INTO inbox(ID, b) VALUES (4, ?)", small, 5), 0);
    EXPECT_EQ(qv_SQLBindParam(id, nullptr), 0);

    SnapShotHolder rows(qv_SnapShotBuildFromQuery(id, u"SELECT ID, b FROM inbox ORDER BY ID", 0,
                                                  0, 0));
    ASSERT_NE(rows.get(), nullptr);
    ASSERT_EQ(qv_SnapShotGetNbRows(rows.get()), 4);
    // ID 1 was inserted without b, so its size is 0.
    EXPECT_EQ(qv_SnapShotGetItemSize(rows.get(), 1, 2), 0);
    ASSERT_EQ(qv_SnapShotGetItemSize(rows.get(), 2, 2), int32_t(big.size()));
    EXPECT_EQ(std::memcmp(qv_SnapShotGetItem(rows.get(), 2, 2), big.data(), big.size()), 0);
    EXPECT_EQ(qv_SnapShotGetItemSize(rows.get(), 3, 2), 0);  // NULL
    ASSERT_EQ(qv_SnapShotGetItemSize(rows.get(), 4, 2), 5);
    EXPECT_EQ(std::memcmp(qv_SnapShotGetItem(rows.get(), 4, 2), small, 5), 0);
}

TEST_P(QueryTest, TableSnapshotsQuoteTheirNamesAndRefuseBadValues)
{
    SKIP_IF_UNAVAILABLE(b());
    if (GetParam() != Kind::Sqlite)
        GTEST_SKIP() << "table names are quoted with back quotes, which " << b().name
                     << " does not take";
    int32_t id = dbtest::connectTo(b());
    ASSERT_NE(id, 0);
    SnapShotHolder all(qv_SnapShotBuildFromTable(id, u"numbers"));
    ASSERT_NE(all.get(), nullptr) << u8(qv_SQLErrorText(1));
    EXPECT_EQ(qv_SnapShotGetNbRows(all.get()), 100);

    SnapShotHolder subset(qv_SnapShotBuildFromTableSubset(id, u"verses", u"TextData", SQL_VARCHAR,
                                                          u"In the beginning"));
    ASSERT_NE(subset.get(), nullptr) << u8(qv_SQLErrorText(1));
    EXPECT_EQ(qv_SnapShotGetNbRows(subset.get()), 1);
    // The quote in the value stays inside the compared text, so no row matches.
    SnapShotHolder quoted(qv_SnapShotBuildFromTableSubset(id, u"verses", u"TextData", SQL_VARCHAR,
                                                          u"x' OR '1'='1"));
    ASSERT_NE(quoted.get(), nullptr);
    EXPECT_EQ(qv_SnapShotGetNbRows(quoted.get()), 0);
    // A value that is not a number for an integer column is refused, and no snapshot is made.
    EXPECT_EQ(qv_SnapShotBuildFromTableSubset(id, u"numbers", u"n", SQL_INTEGER, u"1 OR 1=1"),
              nullptr);
    EXPECT_EQ(qv_SnapShotBuildFromTable(id, u"nowhere"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Databases, QueryTest, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const auto& info) { return dbtest::kindName(info.param); });

class QueryProgressTest : public dbtest::DbTest {};

// Counts hook calls and records the times of the first two.
struct StopAfterCalls {
    int calls = 0;
    std::chrono::steady_clock::time_point first, second;
};

void stopOnSecondCall(void* user)
{
    auto* state = static_cast<StopAfterCalls*>(user);
    (++state->calls == 1 ? state->first : state->second) = std::chrono::steady_clock::now();
    // Outlasting the hook's interval on the first call makes the next row's call due, however
    // fast the driver hands out the rows.
    if (state->calls == 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    if (state->calls == 2)
        qv_SQLSetQueryStatus(QUERYSTATUS_STOP);
}

TEST_F(QueryProgressTest, HookRunsDuringTheFetchAndCanStopIt)
{
    const Backend& b = prepared(Kind::Sqlite);
    int32_t id = dbtest::connectTo(b);
    ASSERT_NE(id, 0);
    StopAfterCalls state;
    // Setting the hook returns the one it replaces: none at first, and stopOnSecondCall when it is
    // removed below.
    EXPECT_EQ(qv_SQLSetProgressHook(stopOnSecondCall, &state), nullptr);
    qv_SQLSetQueryStatus(QUERYSTATUS_RUNNING);
    // Far more rows than a tenth of a second reads.
    SnapShotHolder rows(qv_SnapShotBuildFromQuery(
        id,
        u"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000) "
        u"SELECT x FROM c",
        500, 0, 0));
    qv_SQLSetQueryStatus(QUERYSTATUS_DONE);
    EXPECT_EQ(qv_SQLSetProgressHook(nullptr, nullptr), &stopOnSecondCall);
    ASSERT_NE(rows.get(), nullptr);
    EXPECT_EQ(state.calls, 2);
    // The second call comes after the 60 ms slept in the first, so the gap clears 50 ms with 10 ms
    // of margin.
    EXPECT_GE(state.second - state.first, std::chrono::milliseconds(50));
    int32_t fetched = qv_SnapShotGetNbRows(rows.get());
    EXPECT_GT(fetched, 0);
    // The stop came well before the end of the million rows.
    EXPECT_LT(fetched, 1000000);
    EXPECT_EQ(qv_SQLGetRowFetched(), fetched);
    // x counts from 1, so the last row holds the number of rows fetched.
    EXPECT_EQ(u8(cell(rows.get(), fetched, 1)), std::to_string(fetched));
}

TEST_F(QueryProgressTest, QueryOnASecondThread)
{
    const Backend& b = prepared(Kind::Sqlite);
    std::string connect = b.connect;
    int32_t rowsSeen = 0;
    std::u16string lastCell;
    int32_t disconnected = -99;
    std::thread worker([&] {
        // Each thread needs its own context from qv_SQLInit before it connects. An ASSERT here
        // leaves only the lambda, and the checks after join then fail.
        ASSERT_EQ(qv_SQLInit(0, 0), 1);
        int32_t id = qv_SQLConnect(nullptr, u16(connect).c_str(), nullptr, 0, 0, 0);
        ASSERT_NE(id, 0);
        SnapShot* rows = qv_SnapShotBuildFromQuery(id, u"SELECT n FROM numbers ORDER BY n", 500, 0, 0);
        ASSERT_NE(rows, nullptr);
        rowsSeen = qv_SnapShotGetNbRows(rows);
        lastCell = cell(rows, rowsSeen, 1);
        qv_SnapShotRelease(rows);
        // A statement left open on the connection goes with the thread's context.
        qv_SQLQuery(id, u"SELECT n FROM numbers", 0, 0);
        // Disconnecting with that statement still open returns 0.
        disconnected = qv_SQLDisconnect(id);
    });
    worker.join();
    EXPECT_EQ(rowsSeen, 100);
    EXPECT_EQ(u8(lastCell), "100");
    EXPECT_EQ(disconnected, 0);
}

}  // namespace
