// The test sandbox itself: real databases through unixODBC with the private driver list.
#include "platform/u16.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <string>

namespace {

// A connection through the driver manager, closed on scope exit.
class OdbcConnection {
public:
    // The ODBC 3 version is set on the environment before the connection handle is allocated from
    // it. The null window and SQL_DRIVER_NOPROMPT let the driver manager connect without a dialog.
    // On failure the first diagnostic record is kept for error().
    explicit OdbcConnection(const std::u16string& connect)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        // The u16string buffer is passed as SQLWCHAR text, which relies on SQLWCHAR being a 16-bit
        // unit, as it is under unixODBC.
        SQLRETURN rc = SQLDriverConnectW(m_dbc, nullptr,
                                         const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(connect.c_str())),
                                         SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        m_connected = SQL_SUCCEEDED(rc);
        if (!m_connected)
            m_error = diagnostics(SQL_HANDLE_DBC, m_dbc);
    }
    // The connection is disconnected only if it connected. It is then freed before the environment
    // that owns it.
    ~OdbcConnection()
    {
        if (m_connected)
            SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    bool connected() const { return m_connected; }
    const std::string& error() const { return m_error; }

    bool exec(const std::u16string& sql)
    {
        SQLHSTMT stmt = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt);
        SQLRETURN rc = SQLExecDirectW(stmt, const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(sql.c_str())), SQL_NTS);
        // SQL_NO_DATA counts as success, for example a statement that touches no rows. The
        // statement handle is freed on both paths.
        bool ok = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
        if (!ok)
            m_error = diagnostics(SQL_HANDLE_STMT, stmt);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return ok;
    }

    // The first column of the first row as UTF-16 text.
    std::u16string scalar(const std::u16string& sql)
    {
        SQLHSTMT stmt = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt);
        std::u16string out;
        if (SQL_SUCCEEDED(SQLExecDirectW(stmt, const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(sql.c_str())), SQL_NTS)) &&
            SQL_SUCCEEDED(SQLFetch(stmt))) {
            // SQLGetData takes the buffer length in bytes, hence sizeof. A longer value comes back
            // truncated to 511 units plus a terminator; SQL_SUCCEEDED accepts that result, so the
            // cut text is returned.
            char16_t buf[512] = {};
            SQLLEN len = 0;
            if (SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_WCHAR, buf, sizeof buf, &len)))
                out = buf;
        } else {
            // A failed execute or fetch, including a query with no rows, records diagnostics and
            // returns empty text. A failed SQLGetData returns empty text without recording
            // anything.
            m_error = diagnostics(SQL_HANDLE_STMT, stmt);
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return out;
    }

private:
    // Only the first diagnostic record is read: a five-character state plus terminator, and
    // message text cut at 511 units.
    static std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle)
    {
        char16_t state[6] = {}, text[512] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        if (SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, 1, reinterpret_cast<SQLWCHAR*>(state), &native,
                                         reinterpret_cast<SQLWCHAR*>(text), 511, &len)))
            return platform::toUtf8(state) + " " + platform::toUtf8(text);
        return "no diagnostics";
    }

    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
    bool m_connected = false;
    std::string m_error;
};

// The verse has no single quote, so the tests can splice it straight into an SQL string literal.
const std::u16string kVerse = u"起初，神創造天地。";

}  // namespace

// The table is created straight in the SQLite file and a user DSN is registered for it. The insert
// and select then go through the driver manager, so the Chinese text must survive writing and
// reading over ODBC.
TEST(OdbcSandbox, SqliteRoundTripOfChineseTextThroughUserDsn)
{
    auto dir = testsupport::makeTempDir("sqlite");
    auto db = dir / "verses.db";
    testsupport::sqliteExec(db, "CREATE TABLE Bible (ID INTEGER, TextData TEXT);");
    testsupport::registerSqliteDsn("Sandbox Verses", db);

    OdbcConnection conn(u"DSN=Sandbox Verses");
    ASSERT_TRUE(conn.connected()) << conn.error();
    ASSERT_TRUE(conn.exec(u"INSERT INTO Bible VALUES (1, '" + kVerse + u"')")) << conn.error();
    EXPECT_EQ(conn.scalar(u"SELECT TextData FROM Bible WHERE ID = 1"), kVerse) << conn.error();
}

TEST(OdbcSandbox, PostgresRoundTripOfChineseText)
{
    REQUIRE_POSTGRES();
    auto& cluster = testsupport::PostgresCluster::instance();
    std::string connect = cluster.createDatabase("sandbox");
    cluster.exec("sandbox", "CREATE TABLE bible (id integer, textdata text);");

    // The cluster gives its connection string in UTF-8, so it is widened for the wide connect
    // call.
    OdbcConnection conn(platform::fromUtf8(connect));
    ASSERT_TRUE(conn.connected()) << conn.error();
    ASSERT_TRUE(conn.exec(u"INSERT INTO bible VALUES (1, '" + kVerse + u"')")) << conn.error();
    EXPECT_EQ(conn.scalar(u"SELECT textdata FROM bible WHERE id = 1"), kVerse) << conn.error();
}
