#include "app/control/bibledatabase.h"

#include "platform/u16.h"

#include <sql.h>
#include <sqlext.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first 16 bytes of every SQLite 3 database file.
constexpr char kSqliteHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                    'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// True when the diagnostic of a failed call says that the database is locked by someone else.
bool IsBusyDiagnostic(SQLSMALLINT type, SQLHANDLE handle)
{
    SQLCHAR state[6] = {};
    SQLCHAR text[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT i = 1;
         SQL_SUCCEEDED(SQLGetDiagRec(type, handle, i, state, &native, text, sizeof text, &length));
         ++i) {
        const std::string message(reinterpret_cast<const char*>(text));
        // SQLite's codes 5 (busy) and 6 (locked); the driver passes them as native errors.
        if (native == 5 || native == 6 || message.find("locked") != std::string::npos ||
            message.find("busy") != std::string::npos)
            return true;
    }
    return false;
}

BibleDatabaseState QueryThroughDriver(const std::string& file, const std::string& driver)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    BibleDatabaseState state = BibleDatabaseState::Unreadable;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return state;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        // The driver and the file, not the data source: the check reads no user's ODBC file,
        // and the attributes are those the data source is written with. The SQLite driver takes
        // values without braces, so the caller keeps ';' out of the path.
        std::string connect = "DRIVER=" + driver + ";Database=" + file + ";NoCreat=1;Timeout=" +
                              std::to_string(kBibleBusyTimeoutMs) + ";";
        if (SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()),
                                           SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))) {
            SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
            std::string sql = "SELECT ID FROM Bible LIMIT 1";
            if (SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS)))
                state = BibleDatabaseState::Ok;
            else
                state = IsBusyDiagnostic(SQL_HANDLE_STMT, stmt) ? BibleDatabaseState::Busy
                                                                 : BibleDatabaseState::Foreign;
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            SQLDisconnect(dbc);
        } else if (IsBusyDiagnostic(SQL_HANDLE_DBC, dbc)) {
            state = BibleDatabaseState::Busy;
        }
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return state;
}

}  // namespace

BibleDatabaseState CheckBibleDatabase(const std::string& file, const std::string& driver)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return errno == EACCES ? BibleDatabaseState::Unreadable : BibleDatabaseState::Missing;
    if (!S_ISREG(st.st_mode))
        return BibleDatabaseState::Missing;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return BibleDatabaseState::Unreadable;
    char header[sizeof kSqliteHeader] = {};
    const ssize_t n = ::read(fd, header, sizeof header);
    ::close(fd);
    if (n < 0)
        return BibleDatabaseState::Unreadable;
    if (n == 0)
        return BibleDatabaseState::Empty;
    if (size_t(n) < sizeof header || std::memcmp(header, kSqliteHeader, sizeof header) != 0)
        return BibleDatabaseState::Foreign;
    // A ';' would end the file's value in a connection string: such a path keeps the file checks.
    if (file.find(';') != std::string::npos || driver.find(';') != std::string::npos)
        return BibleDatabaseState::Ok;
    return QueryThroughDriver(file, driver);
}

std::u16string BibleDatabaseMessage(BibleDatabaseState state, const std::string& file)
{
    const std::u16string name = platform::fromUtf8(file);
    const std::u16string rebuild =
        u"\n\nBuild the Bible databases with the data step of tools/data "
        u"(cmake --build build --target versehall_data) and start Versehall again.";
    switch (state) {
    case BibleDatabaseState::Ok:
        return std::u16string();
    case BibleDatabaseState::Missing:
        return u"The Bible database " + name + u" is missing." + rebuild;
    case BibleDatabaseState::Unreadable:
        return u"The Bible database " + name + u" cannot be read: check its access rights." +
               rebuild;
    case BibleDatabaseState::Empty:
        return u"The Bible database " + name + u" is empty." + rebuild;
    case BibleDatabaseState::Foreign:
        return u"The file " + name + u" is not a Bible database of Versehall." + rebuild;
    case BibleDatabaseState::Busy:
        return u"The database is busy: another program holds " + name +
               u" locked. Close that program and try again.";
    }
    return std::u16string();
}
