// Connections on both real databases, connection ids across threads, transactions, connection
// strings, data sources in the sandbox's ODBC configuration, and the data-source registry.
#include "tests/db/db_fixture.h"

#include "db/odbc.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

using dbtest::Backend;
using dbtest::Kind;
using dbtest::u16;
using dbtest::u8;

// Parameterized on the database kind, so each TEST_P below runs once per value listed at the
// instantiation; b() fetches the binary's shared Backend for the current kind, which is created on
// first use.
class ConnectionTest : public dbtest::DbTest, public ::testing::WithParamInterface<Kind> {
protected:
    const Backend& b() const { return dbtest::backend(GetParam()); }
};

TEST_P(ConnectionTest, ConnectAndDisconnect)
{
    SKIP_IF_UNAVAILABLE(b());
    // The completed connection string is written into this zeroed buffer of 1025 code units, so
    // c_str() later stops where the written text ends.
    std::u16string completed(1025, u'\0');
    int32_t id = qv_SQLConnect(nullptr, u16(b().connect).c_str(), completed.data(), 7, 0, 0);
    ASSERT_GT(id, 0) << u8(qv_SQLErrorText(1));
    EXPECT_EQ(qv_SQLGetError(), 0);
    std::string full = u8(completed.c_str());
    // Lower-casing first lets the check accept the Database keyword in whatever case the driver
    // writes it back.
    std::transform(full.begin(), full.end(), full.begin(), ::tolower);
    EXPECT_NE(full.find("database="), std::string::npos) << full;
    int32_t second = qv_SQLConnect(nullptr, u16(b().connect).c_str(), nullptr, 0, 0, 0);
    ASSERT_GT(second, 0);
    EXPECT_NE(second, id);

    EXPECT_EQ(qv_SQLDisconnect(id), 0);
    // After one disconnect the id is forgotten: a second disconnect and a query on it both fail
    // with -1, and that failed query does not bring the id back.
    EXPECT_EQ(qv_SQLDisconnect(id), -1) << "closed ids are unknown";
    EXPECT_EQ(qv_SQLQuery(id, u"SELECT 1", 0, 0), -1);
    EXPECT_EQ(qv_SQLDisconnect(id), -1) << "a failed call registers nothing";
    EXPECT_EQ(qv_SQLGetRows(second), 0) << "the other connection is untouched";
    // DisconnectAll closes the remaining connection, so its id then fails like any closed one.
    EXPECT_EQ(qv_SQLDisconnectAll(), 0);
    EXPECT_EQ(qv_SQLDisconnect(second), -1);
}

TEST_P(ConnectionTest, TransactionsCommitAndRollBack)
{
    SKIP_IF_UNAVAILABLE(b());
    b().exec("CREATE TABLE ledger(n INTEGER);");
    int32_t id = dbtest::connectTo(b());
    ASSERT_NE(id, 0);
    // Counts through the same connection id, so rows inserted inside an open transaction are
    // visible to it; the holder releases each snapshot when the lambda returns.
    auto count = [id] {
        dbtest::SnapShotHolder rows(
            qv_SnapShotBuildFromQuery(id, u"SELECT n FROM ledger", 0, 0, 0));
        return qv_SnapShotGetNbRows(rows.get());
    };
    ASSERT_EQ(qv_SQLBeginTrans(id), 0) << u8(qv_SQLErrorText(1));
    ASSERT_EQ(qv_SQLQuery(id, u"INSERT INTO ledger VALUES (1)", 0, 0), 0);
    EXPECT_EQ(count(), 1);
    ASSERT_EQ(qv_SQLRollBack(id), 0) << u8(qv_SQLErrorText(1));
    EXPECT_EQ(count(), 0);

    ASSERT_EQ(qv_SQLBeginTrans(id), 0);
    ASSERT_EQ(qv_SQLQuery(id, u"INSERT INTO ledger VALUES (2)", 0, 0), 0);
    ASSERT_EQ(qv_SQLCommit(id), 0) << u8(qv_SQLErrorText(1));
    // After the commit auto-commit is on again: a rollback takes nothing back.
    ASSERT_EQ(qv_SQLQuery(id, u"INSERT INTO ledger VALUES (3)", 0, 0), 0);
    // Worked count: row 1 was rolled back, row 2 committed and row 3 auto-committed, so after this
    // rollback two rows remain.
    EXPECT_EQ(qv_SQLRollBack(id), 0);
    EXPECT_EQ(count(), 2);

    EXPECT_EQ(qv_SQLSetOption(id, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_ON), 0);
    // An option number the module does not handle fails with -1 and leaves records in the error
    // list.
    EXPECT_EQ(qv_SQLSetOption(id, 4242, 1), -1);
    EXPECT_GT(qv_SQLGetError(), 0);
    EXPECT_EQ(qv_SQLCommit(987654), -1);
    // The backend's database is shared by the whole binary, so the table is dropped before the
    // test ends.
    b().exec("DROP TABLE ledger;");
}

INSTANTIATE_TEST_SUITE_P(Databases, ConnectionTest,
                         ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const auto& info) { return dbtest::kindName(info.param); });

class ConnectionIdTest : public dbtest::DbTest {};

TEST_F(ConnectionIdTest, UnknownIdsFailAndAreNeverTakenForHandles)
{
    // Each call runs while the array is initialized, in the listed order, before any check;
    // disconnecting id 0 returns 0, while 12345 and -3 fail with -1 on each function listed.
    struct Case {
        const char* name;
        int32_t result;
        int32_t expected;
    } cases[] = {
        {"Disconnect", qv_SQLDisconnect(12345), -1},
        {"DisconnectZero", qv_SQLDisconnect(0), 0},
        {"Query", qv_SQLQuery(12345, u"SELECT 1", 0, 0), -1},
        {"Prepare", qv_SQLPrepare(12345, u"SELECT 1"), -1},
        {"Execute", qv_SQLExecute(12345), -1},
        {"BeginTrans", qv_SQLBeginTrans(12345), -1},
        {"SetOption", qv_SQLSetOption(12345, SQL_AUTOCOMMIT, 0), -1},
        {"Columns", qv_SQLGetColumns(12345), -1},
        {"Negative", qv_SQLQuery(-3, u"SELECT 1", 0, 0), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
    EXPECT_EQ(qv_SnapShotGet(12345), nullptr);
    EXPECT_EQ(qv_SnapShotBuildFromQuery(12345, u"SELECT 1", 0, 0, 0), nullptr);
}

TEST_F(ConnectionIdTest, FailedConnectRecordsTheDiagnostics)
{
    // IM002 is the ODBC state for a data source name that was not found; the failing connect
    // returns 0 and leaves that state in record 1.
    EXPECT_EQ(qv_SQLConnect(nullptr, u"DSN=No Such Source", nullptr, 2, 5, 0), 0);
    EXPECT_GT(qv_SQLGetError(), 0);
    EXPECT_EQ(u8(qv_SQLErrorClass(1)), "IM002");
    EXPECT_EQ(qv_SQLConnect(nullptr, nullptr, nullptr, 0, 0, 0), 0);
}

// A connection id handed out on one thread becomes a connection of another thread the first
// time that thread uses it; once closed, it is unknown everywhere.
TEST_F(ConnectionIdTest, IdsCrossThreads)
{
    const Backend& sqlite = dbtest::backend(Kind::Sqlite);
    sqlite.exec("CREATE TABLE shared(n INTEGER); INSERT INTO shared VALUES (7);");
    int32_t id = dbtest::connectTo(sqlite);
    ASSERT_NE(id, 0);
    std::u16string seen;
    int32_t adopted = 0;
    std::thread other([&] {
        // qv_SQLInit returns 1 when this thread takes over an id it did not create, after which
        // the snapshot query runs on it here.
        adopted = qv_SQLInit(id, -1);
        SnapShot* rows = qv_SnapShotBuildFromQuery(id, u"SELECT n FROM shared", 0, 0, 0);
        seen = dbtest::cell(rows, 1, 1);
        qv_SnapShotRelease(rows);
    });
    other.join();
    EXPECT_EQ(adopted, 1);
    EXPECT_EQ(u8(seen), "7");

    // A thread that took the id stays without a statement on it; the connection closed here is
    // unknown there afterwards, and its record there is dropped without touching the handle.
    int32_t before = 0, after = 0;
    std::mutex lock;
    std::condition_variable changed;
    int step = 0;
    // The holder takes the id, signals step 1, then blocks until step 2, so its query runs only
    // after the main thread has closed the connection.
    std::thread holder([&] {
        before = qv_SQLInit(id, -1);
        std::unique_lock<std::mutex> guard(lock);
        step = 1;
        changed.notify_all();
        changed.wait(guard, [&] { return step == 2; });
        after = qv_SQLQuery(id, u"SELECT n FROM shared", 0, 0);
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        // Waiting for step 1 makes sure the disconnect below happens after the holder has adopted
        // the id.
        changed.wait(guard, [&] { return step == 1; });
    }
    EXPECT_EQ(qv_SQLDisconnect(id), 0) << dbtest::u8(qv_SQLErrorText(1));
    {
        std::lock_guard<std::mutex> guard(lock);
        step = 2;
    }
    changed.notify_all();
    holder.join();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, -1);
    int32_t fresh = 0;
    // A thread that never held the id cannot adopt it once it is closed, so qv_SQLInit answers 0.
    std::thread late([&] { fresh = qv_SQLInit(id, -1); });
    late.join();
    EXPECT_EQ(fresh, 0);
    sqlite.exec("DROP TABLE shared;");
}

TEST(ConnectionStringTest, Extraction)
{
    // Keys are matched as written: lower-case dsn= gives no value, while FILEDSN=a still gives a;
    // values lose surrounding spaces but keep their braces, and DSN=; gives an empty value whereas
    // DSN= at the end or followed only by spaces gives none.
    struct Case {
        const char16_t* connect;
        char16_t* (*extract)(const char16_t*);
        const char* expected;  // NULL: no value
    } cases[] = {
        {u"DSN=Sales; UID=x", qv_ConnectionStrExtractSourceName, "Sales"},
        {u"DSN=Sales; UID=x", qv_ConnectionStrExtractUsedID, "x"},
        {u"  DSN = Sales;PWD= secret ;DRIVER={SQLite3}  ", qv_ConnectionStrExtractPassword,
         "secret"},
        {u"DRIVER={SQLite3};Database=/tmp/a.db", qv_ConnectionStrExtractDriver, "{SQLite3}"},
        {u"dsn=Sales", qv_ConnectionStrExtractSourceName, nullptr},
        {u"FILEDSN=a", qv_ConnectionStrExtractSourceName, "a"},
        {u"DSN=;", qv_ConnectionStrExtractSourceName, ""},
        {u"DSN=", qv_ConnectionStrExtractSourceName, nullptr},
        {u"DSN=   ", qv_ConnectionStrExtractSourceName, nullptr},
        {u"UID=x", qv_ConnectionStrExtractSourceName, nullptr},
        {u"   ", qv_ConnectionStrExtractSourceName, nullptr},
        {u"", qv_ConnectionStrExtractSourceName, nullptr},
        {nullptr, qv_ConnectionStrExtractSourceName, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(u8(c.connect));
        std::u16string before = c.connect ? c.connect : u"";
        char16_t* value = c.extract(c.connect);
        if (c.expected) {
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(u8(value), c.expected);
        } else {
            EXPECT_EQ(value, nullptr);
        }
        qv_Free(value);
        if (c.connect) {
            EXPECT_EQ(u8(c.connect), u8(before)) << "the caller's text stays as it was";
        }
    }
    // The general extractor takes the key with its '=' and returns the text up to the next ';'; a
    // null key gives null.
    char16_t* custom = qv_ConnectionStrExtract(u"Server=h;Port=5432;", u"Port=");
    EXPECT_EQ(u8(custom), "5432");
    qv_Free(custom);
    EXPECT_EQ(qv_ConnectionStrExtract(u"Server=h", nullptr), nullptr);
}

class DataSourceTest : public dbtest::DbTest {};

// Registers a data source whose database lies in a folder with '#' and ';' in its name, finds it
// by name and connects through it.
TEST_F(DataSourceTest, DefineVerifyAndConnect)
{
    auto folder = testsupport::makeTempDir("odd #1; folder");
    auto file = folder / "zem.db";
    testsupport::sqliteExec(file, "CREATE TABLE Bible(ID INTEGER); INSERT INTO Bible VALUES (31102);");
    // Braces around the Database value keep the ';' in the folder name from ending the attribute,
    // following ODBC's quoting of values in braces.
    std::u16string attributes = u"DRIVER=SQLite3;DSN=ZEM Test Bible;Database={" +
                                u16(file.string()) + u"};Description=The #1 test;";
    ASSERT_NE(qv_DataSourceDefine(attributes.c_str()), 0);

    // Name lookup ignores case; an empty or null name is answered with -1 instead of 0.
    EXPECT_EQ(qv_DataSourceVerifyName(u"ZEM Test Bible"), 1);
    EXPECT_EQ(qv_DataSourceVerifyName(u"zem TEST bible"), 1);
    EXPECT_EQ(qv_DataSourceVerifyName(u"No Such Bible"), 0);
    EXPECT_EQ(qv_DataSourceVerifyName(u""), -1);
    EXPECT_EQ(qv_DataSourceVerifyName(nullptr), -1);

    int32_t id = qv_SQLConnect(nullptr, u"DSN=ZEM Test Bible", nullptr, 0, 0, 0);
    ASSERT_NE(id, 0) << u8(qv_SQLErrorText(1));
    dbtest::SnapShotHolder rows(qv_SnapShotBuildFromQuery(id, u"SELECT ID FROM Bible", 0, 0, 0));
    ASSERT_NE(rows.get(), nullptr) << u8(qv_SQLErrorText(1));
    EXPECT_EQ(u8(dbtest::cell(rows.get(), 1, 1)), "31102");

    // Defining it again replaces it.
    auto other = testsupport::makeTempDir("second") / "wxdb.db";
    testsupport::sqliteExec(other, "CREATE TABLE Bible(ID INTEGER); INSERT INTO Bible VALUES (1);");
    ASSERT_NE(qv_DataSourceDefine((u"DRIVER=SQLite3;DSN=ZEM Test Bible;Database=" +
                                   u16(other.string())).c_str()),
              0);
    // A new connection reads 1 from the second file instead of 31102 from the first; the earlier
    // connection stays open until TearDown disconnects all.
    int32_t again = qv_SQLConnect(nullptr, u"DSN=ZEM Test Bible", nullptr, 0, 0, 0);
    ASSERT_NE(again, 0);
    dbtest::SnapShotHolder second(qv_SnapShotBuildFromQuery(again, u"SELECT ID FROM Bible", 0, 0, 0));
    EXPECT_EQ(u8(dbtest::cell(second.get(), 1, 1)), "1");
}

TEST_F(DataSourceTest, DefineNeedsDriverAndName)
{
    struct Case {
        const char16_t* attributes;
    } cases[] = {
        {u"DSN=Lonely;Database=/tmp/x.db"},
        {u"DRIVER=SQLite3;Database=/tmp/x.db"},
        {u"DRIVER=;DSN=Empty Driver"},
        {u"DRIVER=SQLite3;DSN=;"},
        {u"DRIVER=No Such Driver;DSN=Orphan"},
        {u""},
        {nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv_DataSourceDefine(c.attributes), 0) << u8(c.attributes);
    EXPECT_EQ(qv_DataSourceVerifyName(u"Orphan"), 0);
    EXPECT_EQ(qv_DataSourceVerifyName(u"Lonely"), 0);
}

class DataSrcInfoTest : public dbtest::DbTest {};

TEST_F(DataSrcInfoTest, ReferenceCountedConnections)
{
    auto file = testsupport::makeTempDir("registry") / "reg.db";
    testsupport::sqliteExec(file, "CREATE TABLE t(n INTEGER);");
    testsupport::registerSqliteDsn("Registry Source", file);

    DataSrcInfo info{};
    ASSERT_EQ(qv_InitDataSrcInfo(&info), 0);
    EXPECT_EQ(qv_DataSrcInfoConnect(&info, 5, nullptr, 0, 0, 0), 0) << "empty registry";

    // Nothing in the system adds entries; the registry is filled here by hand, sorted by id.
    info.count = 3;
    // Entries and texts are allocated with the module's qv_Calloc and qv_Malloc and are not freed
    // by the test itself; qv_ReleaseDataSrcInfo ends the registry at the end.
    info.entries = static_cast<DataSrcInfoEntry*>(qv_Calloc(3, sizeof(DataSrcInfoEntry)));
    auto text = [](const char16_t* s) {
        // The size is in bytes, two per char16_t plus the terminator: DSN=Registry Source has 19
        // units and takes 40 bytes.
        auto* copy = static_cast<char16_t*>(qv_Malloc(int32_t((platform::u16len(s) + 1) * 2)));
        qv_StrCopy(copy, s);
        return copy;
    };
    info.entries[0] = {0, 2, 0, text(u"DSN=No Such Source")};
    info.entries[1] = {0, 5, 0, text(u"DSN=Registry Source")};
    info.entries[2] = {0, 9, 0, nullptr};

    // Connecting to id 5 twice returns the same connection id and raises the entry's count to 2
    // instead of opening a second connection.
    int32_t id = qv_DataSrcInfoConnect(&info, 5, nullptr, 0, 0, 0);
    ASSERT_NE(id, 0);
    EXPECT_EQ(qv_DataSrcInfoConnect(&info, 5, nullptr, 0, 0, 0), id);
    EXPECT_EQ(info.entries[1].refCount, 2);
    EXPECT_EQ(qv_IsDataSourceConnected(&info, 5), 1);
    // Id 2's DSN does not exist, id 9 has no string and id 7 is not in the table; each yields 0.
    EXPECT_EQ(qv_DataSrcInfoConnect(&info, 2, nullptr, 0, 0, 0), 0) << "connection fails";
    EXPECT_EQ(qv_DataSrcInfoConnect(&info, 9, nullptr, 0, 0, 0), 0) << "no connection string";
    EXPECT_EQ(qv_DataSrcInfoConnect(&info, 7, nullptr, 0, 0, 0), 0) << "no such entry";

    // Each disconnect returns the shared id and drops one reference; only when the count reaches
    // zero is the connection closed, and a further disconnect returns 0.
    EXPECT_EQ(qv_DataSrcInfoDisconnect(&info, 5), id);
    EXPECT_EQ(qv_IsDataSourceConnected(&info, 5), 1);
    EXPECT_EQ(qv_DataSrcInfoDisconnect(&info, 5), id);
    EXPECT_EQ(qv_IsDataSourceConnected(&info, 5), 0);
    EXPECT_EQ(qv_SQLGetRows(id), -1) << "the last reference closed the connection";
    EXPECT_EQ(qv_DataSrcInfoDisconnect(&info, 5), 0);

    int32_t which = -1;
    // The name is matched after trimming and without regard to case, and which receives the
    // matching entry's id, 5.
    int32_t byName = qv_DataSrcInfoConnectDSN(&info, u"  registry source ", &which, nullptr, 0, 0, 0);
    EXPECT_NE(byName, 0);
    EXPECT_EQ(which, 5);
    EXPECT_EQ(qv_DataSrcInfoConnectDSN(&info, u"Elsewhere", &which, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(which, 0);
    EXPECT_EQ(qv_DataSrcInfoConnectDSN(&info, u"   ", &which, nullptr, 0, 0, 0), 0);

    // Releasing clears lock and count and closes the connection opened by name, which still holds
    // a reference.
    qv_ReleaseDataSrcInfo(&info);
    EXPECT_EQ(info.lock, nullptr);
    EXPECT_EQ(info.count, 0);
    EXPECT_EQ(qv_SQLGetRows(byName), -1) << "release closes what is still open";
}

}  // namespace
