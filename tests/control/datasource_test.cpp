// Registration of the Bible database as a user data source, in the test's own ODBC configuration,
// and a real query through the registered data source.
#include "app/control/bibledatabase.h"
#include "app/control/cquorvanectrl.h"
#include "app/control/odbcinstaller.h"
#include "tests/support/sandbox.h"

#include "platform/hooks.h"
#include "platform/u16.h"
#include "sqlitelike/foldlike.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

// unixODBC after the common header, and without its own HWND (the common header has one).
#ifndef _WINDOWS_
#define _WINDOWS_
#endif
#include <sql.h>
#include <sqlext.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The data source name the control registers; the tests look for it in odbc.ini as a "[name]"
// section header and connect through it by this name.
const char kDsn[] = "ZEM Access Bible";

// Returns the whole user ini file that the driver manager reads, named by the ODBCINI environment
// variable, so the tests can search it as plain text instead of parsing its sections.
std::string readOdbcIni()
{
    std::ifstream in(std::getenv("ODBCINI"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Removes every user data source, so that each case starts from an empty odbc.ini.
void clearOdbcIni()
{
    // Opening the file with trunc cuts it to zero length, and the temporary stream closes it at
    // the end of the statement, so the file is empty before the next step reads or writes it.
    std::ofstream(std::getenv("ODBCINI"), std::ios::trunc).flush();
}

// The first column of the first row of a query on a data source; empty with the reason in error.
std::string queryThroughDsn(const std::string& dsn, const std::string& sql, std::string* error)
{
    // The handles are freed in reverse order of allocation: the statement, then the connection
    // after it disconnects, then the environment.
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    SQLHSTMT stmt = nullptr;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // The ODBC 3 version must be set on the environment before a connection handle is allocated
    // from it, or the driver manager refuses that allocation.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    // The connection string names only the data source, so the driver, the database path and every
    // other option come from the odbc.ini entry under test.
    std::string connect = "DSN=" + dsn + ";";
    std::string value;
    // SQL_DRIVER_NOPROMPT makes a bad entry fail here with "cannot connect" instead of opening a
    // dialog.
    if (SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()),
                                       SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))) {
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        // The SQL is copied because SQLExecDirect takes a non-const SQLCHAR pointer.
        std::string text = sql;
        if (SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS)) &&
            SQL_SUCCEEDED(SQLFetch(stmt))) {
            // The column is read as NUL-terminated text into a zeroed 256-byte buffer, which is
            // enough for the short results used here ("Genesis", "1"). If SQLGetData fails, the
            // result is empty and error is left untouched.
            char buf[256] = {};
            SQLLEN len = 0;
            if (SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_CHAR, buf, sizeof buf, &len)))
                value = buf;
        } else {
            *error = "query failed";
        }
        // The statement is freed before disconnecting, and this happens only on the connected
        // path, which is the only path where a statement was allocated.
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        SQLDisconnect(dbc);
    } else {
        *error = "cannot connect";
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return value;
}

// A program folder with Database/zem.db holding one verse, VERSEHALL_HOME pointing at it.
fs::path programFolderWithDatabase(const std::string& name)
{
    // The database is placed at Database/zem.db under the folder, the place the registration and
    // the checks look for it.
    fs::path home = testsupport::makeTempDir(name);
    fs::create_directories(home / "Database");
    testsupport::sqliteExec(home / "Database" / "zem.db",
                            "CREATE TABLE Bible (ID INTEGER, Book TEXT, BookTitle TEXT, "
                            "Verse TEXT, TextData TEXT);\n"
                            "INSERT INTO Bible VALUES (1, '01', 'Genesis', '1:1', "
                            "'In the beginning God created the heaven and the earth.');");
    // Overwrite is set to 1, so each case replaces the VERSEHALL_HOME that an earlier case left
    // behind.
    setenv("VERSEHALL_HOME", home.c_str(), 1);
    return home;
}

// Each key=value pair ends with a NUL, and one more NUL ends the list; '#' is kept as is. The
// lengths are 10 + 21 + 14 + 1 = 46. The length is passed explicitly because the literal contains
// NULs. An empty list gives only the final NUL.
TEST(BuildDataSourceAttributes, PairsEndedByNulAndTheListByASecondNul)
{
    std::u16string list = BuildDataSourceAttributes(
        {{u"DSN", u"A # B"}, {u"Database", u"/x#y/zem.db"}, {u"FIL", u"MS Access"}});
    EXPECT_EQ(list, std::u16string(u"DSN=A # B\0Database=/x#y/zem.db\0FIL=MS Access\0\0", 46));
    EXPECT_EQ(BuildDataSourceAttributes({}), std::u16string(1, u'\0'));
}

// A list is refused when it has no pairs, when it has pairs but no DSN, or when the DSN is empty.
// With no '[' anywhere in the file, no section was written in any of these cases.
TEST(AddUserDataSource, RefusesAListWithoutADataSourceName)
{
    clearOdbcIni();
    EXPECT_FALSE(AddUserDataSource(u"SQLite3", {}));
    EXPECT_FALSE(AddUserDataSource(u"SQLite3", {{u"Database", u"/tmp/x.db"}}));
    EXPECT_FALSE(AddUserDataSource(u"SQLite3", {{u"DSN", u""}}));
    EXPECT_EQ(readOdbcIni().find('['), std::string::npos);
}

TEST(RegisterBibleDataSource, RegistersTheDatabaseBesideTheProgram)
{
    struct Case {
        const char* name;
        const char* folder;
    };
    // The folder names test '#', which can start a comment in ini files, and a name with two UTF-8
    // bytes outside ASCII.
    const Case cases[] = {
        {"plain folder", "program"},
        {"folder with # in its name", "prog#ram # 2"},
        {"folder with non-ASCII text", "Bibel-\xC3\x9C" "bersetzung"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is cleared in each case, so the section check cannot pass on an entry left by
        // the previous case.
        clearOdbcIni();
        fs::path home = programFolderWithDatabase(c.folder);
        CQuorvaneCtrl ctrl;
        ctrl.RegisterBibleDataSource();

        const std::string ini = readOdbcIni();
        EXPECT_NE(ini.find(std::string("[") + kDsn + "]"), std::string::npos) << ini;
        EXPECT_NE(ini.find((home / "Database" / "zem.db").string()), std::string::npos) << ini;
        std::string error;
        // The query proves that the entry works end to end, not just that it was written: the one
        // inserted row has BookTitle "Genesis".
        EXPECT_EQ(queryThroughDsn(kDsn, "SELECT BookTitle FROM Bible WHERE ID = 1", &error),
                  "Genesis")
            << error << "\n" << ini;
    }
}

TEST(RegisterBibleDataSource, RegistersAgainOverAnOlderEntry)
{
    clearOdbcIni();
    // An older entry with the same name points at a path that does not exist. Registering again
    // must replace it, not add to it. COUNT(*) gives "1" because the program folder holds one
    // verse.
    testsupport::registerSqliteDsn(kDsn, "/nonexistent/old.db");
    fs::path home = programFolderWithDatabase("again");
    CQuorvaneCtrl ctrl;
    ctrl.RegisterBibleDataSource();
    const std::string ini = readOdbcIni();
    EXPECT_EQ(ini.find("/nonexistent/old.db"), std::string::npos) << ini;
    std::string error;
    EXPECT_EQ(queryThroughDsn(kDsn, "SELECT COUNT(*) FROM Bible", &error), "1") << error;
}

// The data source loads the program's LIKE from the program's folder: every letter is compared
// without case, not only A to Z.
TEST(RegisterBibleDataSource, LoadsTheProgramsLike)
{
    clearOdbcIni();
    fs::path home = programFolderWithDatabase("like");
    // The LIKE library is copied into the program folder, and the registration must write its path
    // into the entry.
    fs::copy_file(testsupport::stageDir() / foldlike::kLibraryName, home / foldlike::kLibraryName);
    CQuorvaneCtrl ctrl;
    ctrl.RegisterBibleDataSource();
    EXPECT_NE(readOdbcIni().find((home / foldlike::kLibraryName).string()), std::string::npos);
    std::string error;
    // The pattern differs from the text only in the case of its letters, including a letter
    // written as two UTF-8 bytes. "1" means LIKE matched it without case, which the library has to
    // provide.
    EXPECT_EQ(queryThroughDsn(kDsn, "SELECT 'C\xC3\x86SAR' LIKE '%c\xC3\xa6sar%'", &error), "1")
        << error;
}

// The messages the data-source check shows, caught instead of printed.
std::vector<std::u16string> g_messages;

// It records the text (a null text becomes empty) and returns IDOK as if the user had confirmed,
// so the code under test continues without a dialog. The caption and flags are ignored.
int CatchMessage(const char16_t* text, const char16_t*, unsigned)
{
    g_messages.emplace_back(text ? text : u"");
    return platform::IDOK;
}

// It clears the recorded messages and installs the hook for its lifetime, then restores the
// previous hook. Declared before the control, it outlives it, so messages shown while the control
// is destroyed are still caught.
struct MessageCatcher {
    MessageCatcher() { g_messages.clear(); m_old = platform::setMessageHook(CatchMessage); }
    ~MessageCatcher() { platform::setMessageHook(m_old); }
    platform::MessageHook m_old;
};

TEST(RegisterBibleDataSource, ABadDatabaseIsReportedAndNeverCreated)
{
    struct Case {
        const char* name;
        // The make function prepares the bad file. The missing case creates nothing, and a folder
        // in the file's place still counts as Missing.
        void (*make)(const fs::path& db);
        BibleDatabaseState state;
        const char* words;  // part of the message besides the file's name
    };
    const Case cases[] = {
        {"missing file", [](const fs::path&) {}, BibleDatabaseState::Missing, "is missing"},
        {"a folder of that name", [](const fs::path& db) { fs::create_directories(db); },
         BibleDatabaseState::Missing, "is missing"},
        {"empty file", [](const fs::path& db) { std::ofstream(db).flush(); },
         BibleDatabaseState::Empty, "is empty"},
        {"text file", [](const fs::path& db) { std::ofstream(db) << "not a database at all"; },
         BibleDatabaseState::Foreign, "is not a Bible database"},
        {"SQLite file without the Bible table",
         [](const fs::path& db) { testsupport::sqliteExec(db, "CREATE TABLE Other (x INTEGER);"); },
         BibleDatabaseState::Foreign, "is not a Bible database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearOdbcIni();
        // An entry of an earlier run pointing at a folder the program has left.
        testsupport::registerSqliteDsn(kDsn, "/nonexistent/old/zem.db");
        fs::path home = testsupport::makeTempDir("bad");
        fs::create_directories(home / "Database");
        const fs::path db = home / "Database" / "zem.db";
        c.make(db);
        // This is recorded before anything connects, so the check below can prove that connecting
        // neither created nor removed the file.
        const bool existed = fs::exists(db);
        setenv("VERSEHALL_HOME", home.c_str(), 1);

        MessageCatcher catcher;
        CQuorvaneCtrl ctrl;
        ctrl.RegisterBibleDataSource();
        // Calling the check directly with the path and the "SQLite3" driver name gives the
        // classification that the message must match.
        EXPECT_EQ(CheckBibleDatabase(db.string(), "SQLite3"), c.state);

        // The entry points at the new folder and forbids creating the file.
        const std::string ini = readOdbcIni();
        EXPECT_EQ(ini.find("/nonexistent/old"), std::string::npos) << ini;
        EXPECT_NE(ini.find(db.string()), std::string::npos) << ini;
        EXPECT_NE(ini.find("NoCreat"), std::string::npos) << ini;

        // A connection through it (as the search makes) leaves no empty database behind.
        std::string error;
        // The result is ignored; for every bad state the query must fail with an error set.
        queryThroughDsn(kDsn, "SELECT COUNT(*) FROM Bible", &error);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(fs::exists(db), existed);

        // The ASSERT keeps front() below valid; exactly one message is shown per registration.
        ASSERT_EQ(g_messages.size(), 1u);
        const std::string message = platform::toUtf8(g_messages.front());
        EXPECT_NE(message.find(db.string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.words), std::string::npos) << message;
        // The message names the file, the words for its state, and "tools/data".
        EXPECT_NE(message.find("tools/data"), std::string::npos) << message;
    }
}

TEST(RegisterBibleDataSource, AGoodDatabaseShowsNothing)
{
    clearOdbcIni();
    fs::path home = programFolderWithDatabase("good");
    MessageCatcher catcher;
    CQuorvaneCtrl ctrl;
    ctrl.RegisterBibleDataSource();
    // A good database produces no message, and its check gives Ok.
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(CheckBibleDatabase((home / "Database" / "zem.db").string(), "SQLite3"),
              BibleDatabaseState::Ok);
}

TEST(RegisterBibleDataSource, ALockedDatabaseIsReportedBusyWithinTheShortTimeOut)
{
    clearOdbcIni();
    fs::path home = programFolderWithDatabase("locked");
    const fs::path db = home / "Database" / "zem.db";
    sqlite3* holder = nullptr;
    // A second connection takes an exclusive lock, so every other connection to this file gets
    // SQLITE_BUSY until the rollback.
    ASSERT_EQ(sqlite3_open(db.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    MessageCatcher catcher;
    // The timing covers both the construction and the registration, where the busy check runs.
    const auto start = std::chrono::steady_clock::now();
    CQuorvaneCtrl ctrl;
    ctrl.RegisterBibleDataSource();
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lock is released before the assertions, so a failed ASSERT cannot leave the holder open.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    // Not the driver's default of 100 s: the reader learns at once.
    EXPECT_LT(waited, std::chrono::seconds(30));
    ASSERT_EQ(g_messages.size(), 1u);
    const std::string message = platform::toUtf8(g_messages.front());
    EXPECT_NE(message.find("The database is busy"), std::string::npos) << message;
    EXPECT_NE(message.find(db.string()), std::string::npos) << message;
}

TEST(RunOdbcAdministrator, WithoutAFrontEndTheUserIsTold)
{
    // The driver manager loads the administrator's front end named here; this one does not exist.
    const char* previous = std::getenv("ODBCINSTUI");
    // The value is copied because the pointer from getenv may no longer be valid after setenv.
    const std::string saved = previous ? previous : "";
    setenv("ODBCINSTUI", "versehall-no-such-front-end", 1);
    CQuorvaneCtrl ctrl;
    QString text;
    int boxes = 0;
    // Every 20 ms the timer looks for a modal box. It fires inside the box's own event loop, so it
    // can count the box, keep its text and close it with Ok, which lets RunOdbcAdministrator
    // return.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            text = box->text();
            box->done(QMessageBox::Ok);
        }
    });
    poll.start(20);
    EXPECT_EQ(ctrl.RunOdbcAdministrator(), FALSE);
    poll.stop();
    EXPECT_EQ(boxes, 1) << "a message box says why nothing opened";
    EXPECT_TRUE(text.contains(QLatin1String("front end"))) << text.toStdString();
    // The environment is restored after plain EXPECTs, so this line is reached even when they
    // fail.
    if (previous)
        setenv("ODBCINSTUI", saved.c_str(), 1);
    else
        unsetenv("ODBCINSTUI");
}

}  // namespace
