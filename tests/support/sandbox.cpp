/*
 * Gives each test binary one temporary sandbox, made on the first call to sandboxDir(), and points
 * configuration, ODBC, HOME and runtime variables into it. It writes a private odbcinst.ini there,
 * and data sources are added to or replaced in the sandbox's odbc.ini. makeRuntimeTree copies the
 * staged tree into the sandbox and sets VERSEHALL_HOME to the copy. PostgresCluster is a lazily
 * built singleton: its constructor runs initdb and pg_ctl on a free loopback port or records why
 * it could not. exec and createDatabase then go through psql, and stopIfStarted tears the cluster
 * down only if instance() was ever called.
 */
#include "tests/support/sandbox.h"

#include "sqlitelike/foldlike.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;

namespace testsupport {
namespace {

constexpr const char* kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
constexpr const char* kPostgresDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";
constexpr const char* kPostgresBin = "/usr/lib/postgresql/15/bin";

fs::path createSandbox()
{
    // A death test's child process runs this main again and ends without cleaning up: its
    // sandbox goes inside the parent's, which the parent removes.
    std::string pattern = "/tmp/versehall-test-XXXXXX";
    // The first process exports this variable below, so a death-test child inherits it and nests
    // its folder inside the parent's, which the parent's removeSandbox deletes.
    if (const char* parent = std::getenv("VERSEHALL_TEST_SANDBOX"); parent && fs::is_directory(parent))
        pattern = std::string(parent) + "/child-XXXXXX";
    // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable, NUL-terminated buffer
    // rather than the string's data.
    std::vector<char> tmpl(pattern.begin(), pattern.end());
    tmpl.push_back('\0');
    char* dir = mkdtemp(tmpl.data());
    if (!dir) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    fs::path root(dir);
    // Set only when not inherited, so a child's variable keeps naming the parent's sandbox.
    if (!std::getenv("VERSEHALL_TEST_SANDBOX"))
        setenv("VERSEHALL_TEST_SANDBOX", root.c_str(), 1);
    fs::create_directories(root / "config");
    fs::create_directories(root / "odbc");
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("ODBCSYSINI", (root / "odbc").c_str(), 1);
    setenv("ODBCINI", (root / "odbc" / "odbc.ini").c_str(), 1);
    // unixODBC keeps user data sources in $HOME/.odbc.ini unless ODBCINI says otherwise; HOME is
    // pointed at the sandbox too so nothing of the user's is read or written.
    setenv("HOME", root.c_str(), 1);
    fs::create_directories(root / "runtime");
    // The XDG base directory rules expect the runtime folder to have mode 0700; replace sets
    // exactly owner read, write and execute.
    fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);

    std::ofstream inst(root / "odbc" / "odbcinst.ini");
    // The section names "SQLite3" and "PostgreSQL Unicode" are what the Driver= lines written by
    // registerSqliteDsn and registerDsn refer to.
    inst << "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" << kSqliteDriver
         << "\nSetup=" << kSqliteDriver << "\nUsageCount=1\n\n"
         << "[PostgreSQL Unicode]\nDescription=PostgreSQL ODBC driver (Unicode version)\nDriver="
         << kPostgresDriver << "\nDebug=0\nCommLog=0\nUsageCount=1\n\n"
         << "[ODBC]\nTrace=No\n";
    // An empty odbc.ini exists from the start, so ODBCINI names a real file before any data source
    // is added.
    std::ofstream(root / "odbc" / "odbc.ini").flush();
    return root;
}

void appendDsn(const std::string& dsn, const std::string& body)
{
    fs::path ini = sandboxDir() / "odbc" / "odbc.ini";
    // Replace an existing section of the same name.
    std::ifstream in(ini);
    std::stringstream kept;
    std::string line;
    bool skipping = false;
    // Every header line switches skipping on or off, so only the block of the same name is
    // dropped. With sections [a] and [b], appendDsn("a", ...) keeps [b] and writes the new [a] at
    // the end.
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[')
            skipping = line == "[" + dsn + "]";
        if (!skipping)
            kept << line << "\n";
    }
    in.close();
    std::ofstream out(ini, std::ios::trunc);
    out << kept.str() << "[" << dsn << "]\n" << body << "\n";
}

int runCommand(const std::string& command)
{
    int rc = std::system(command.c_str());
    // std::system returns a wait status; a command ended by a signal maps to -1, never to a real
    // exit code.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Wraps the text in single quotes and turns each embedded quote into '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string shellQuote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

int freePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    // Binding to port 0 lets the kernel choose a free port; getsockname reads it back. When bind
    // or getsockname fails, the result stays 0.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Commands of the cluster run as the postgres user when we are root (the server refuses root).
std::string asPostgres(const std::string& command)
{
    if (geteuid() == 0)
        return "runuser -u postgres -- sh -c " + shellQuote(command);
    return command;
}

}  // namespace

const fs::path& sandboxDir()
{
    // A function-local static, so the sandbox is created once, on the first call, and the same
    // path is returned after that.
    static fs::path dir = createSandbox();
    return dir;
}

void removeSandbox()
{
    std::error_code ec;
    fs::remove_all(sandboxDir(), ec);
}

fs::path makeTempDir(const std::string& prefix)
{
    // The counter makes each folder name unique within the process, such as runtime-1 and then
    // runtime-2; remove_all clears anything left under that name.
    static int counter = 0;
    fs::path dir = sandboxDir() / (prefix + "-" + std::to_string(++counter));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void sqliteExec(const fs::path& dbFile, const std::string& sql)
{
    sqlite3* db = nullptr;
    // sqlite3_open can hand back a handle even when it fails, so the message is read from it and
    // the handle is closed before returning.
    if (sqlite3_open(dbFile.c_str(), &db) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << dbFile << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return;
    }
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        ADD_FAILURE() << "SQLite: " << (error ? error : "?") << " in: " << sql;
        sqlite3_free(error);
    }
    sqlite3_close(db);
}

void registerSqliteDsn(const std::string& dsn, const fs::path& dbFile)
{
    // The program's own LIKE, as the program's data source loads it.
    appendDsn(dsn, "Driver=SQLite3\nDatabase=" + dbFile.string() + "\nLoadExt=" +
                       (stageDir() / foldlike::kLibraryName).string() + "\n");
}

fs::path stageDir() { return VERSEHALL_STAGE_DIR; }
fs::path sourceDir() { return VERSEHALL_SOURCE_DIR; }
fs::path testDataDir() { return VERSEHALL_TEST_DATA_DIR; }

// Chapter pages and recordings are many and never written by the tests: they are linked. Every
// other file (databases, theme sheets, images, contents pages, settings) is copied, so a test may
// replace it.
static bool linkedInRuntimeCopy(const fs::path& file)
{
    const std::string name = file.filename().string();
    const bool chapterPage = name.size() == 11 && name[0] == 'B' && name[3] == 'C' &&
                             name.compare(7, 4, ".htm") == 0;
    return chapterPage || file.extension() == ".mp3";
}

static void copyRuntimeFolder(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        const fs::path target = to / entry.path().filename();
        if (entry.is_directory())
            copyRuntimeFolder(entry.path(), target);
        else if (linkedInRuntimeCopy(entry.path()))
            fs::create_symlink(entry.path(), target);
        else
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
}

fs::path makeRuntimeTree()
{
    fs::path tree = makeTempDir("runtime");
    copyRuntimeFolder(stageDir(), tree);
    // Each call makes a new copy and points VERSEHALL_HOME at it, replacing the value from any
    // earlier call.
    setenv("VERSEHALL_HOME", tree.c_str(), 1);
    return tree;
}

bool noSkips()
{
    const char* value = std::getenv("VERSEHALL_NO_SKIPS");
    // An unset, empty or "0" value leaves skipping allowed.
    return value && *value && std::string_view(value) != "0";
}

// The cluster once a test asked for it; at exit only a made cluster is stopped.
static PostgresCluster* g_madeCluster = nullptr;

PostgresCluster& PostgresCluster::instance()
{
    static PostgresCluster cluster;
    // Set after the static has been constructed, even when setup failed; stop() then only removes
    // whatever folder was made.
    g_madeCluster = &cluster;
    return cluster;
}

void PostgresCluster::stopIfStarted()
{
    if (g_madeCluster)
        g_madeCluster->stop();
}

PostgresCluster::PostgresCluster()
{
    std::string bin = kPostgresBin;
    // On each early return m_ok stays false and m_reason says why, which available() and reason()
    // report.
    if (!fs::exists(bin + "/initdb") || !fs::exists(bin + "/pg_ctl")) {
        m_reason = "no server binaries in " + bin;
        return;
    }
    if (!fs::exists(kPostgresDriver)) {
        m_reason = std::string("no psqlODBC driver at ") + kPostgresDriver;
        return;
    }
    if (geteuid() == 0 && runCommand("id postgres >/dev/null 2>&1") != 0) {
        m_reason = "running as root without a postgres user";
        return;
    }
    char tmpl[] = "/tmp/versehall-pg-XXXXXX";
    if (!mkdtemp(tmpl)) {
        m_reason = "cannot make a cluster folder";
        return;
    }
    m_dir = tmpl;
    // The server runs as postgres, so that user must own the folder holding the data, the log and
    // the socket.
    if (geteuid() == 0)
        runCommand("chown postgres: " + shellQuote(m_dir.string()));
    m_port = freePort();
    std::string data = (m_dir / "data").string();
    std::string log = (m_dir / "log").string();
    // Trust authentication lets the postgres role connect without a password, which matches the
    // empty Pwd and Password in the connection strings.
    if (runCommand(asPostgres(bin + "/initdb -A trust -U postgres -E UTF8 --locale=C.UTF-8 -D " +
                              shellQuote(data) + " >" + shellQuote(log) + " 2>&1")) != 0) {
        m_reason = "initdb failed (see " + log + ")";
        return;
    }
    // -k puts the Unix socket in the cluster folder; fsync=off skips disk flushes, as a throwaway
    // cluster needs no durability.
    std::string options = "-p " + std::to_string(m_port) + " -k " + shellQuote(m_dir.string()) +
                          " -c listen_addresses=127.0.0.1 -c fsync=off";
    // -w makes pg_ctl wait up to 60 seconds until the server accepts connections, so a zero exit
    // means it is ready.
    if (runCommand(asPostgres(bin + "/pg_ctl -w -t 60 -D " + shellQuote(data) + " -l " +
                              shellQuote(log) + " -o " + shellQuote(options) +
                              " start >/dev/null 2>&1")) != 0) {
        m_reason = "the server did not start (see " + log + ")";
        return;
    }
    m_ok = true;
}

void PostgresCluster::stop()
{
    // stop() can be called more than once: it clears m_dir, and the next call returns here.
    if (m_dir.empty())
        return;
    if (m_ok) {
        runCommand(asPostgres(std::string(kPostgresBin) + "/pg_ctl -w -m immediate -D " +
                              shellQuote((m_dir / "data").string()) + " stop >/dev/null 2>&1"));
        m_ok = false;
    }
    std::error_code ec;
    fs::remove_all(m_dir, ec);
    m_dir.clear();
}

void PostgresCluster::exec(const std::string& database, const std::string& sql)
{
    if (!m_ok) {
        ADD_FAILURE() << "PostgreSQL is not running: " << m_reason;
        return;
    }
    // Each call overwrites the same script file. With ON_ERROR_STOP, psql exits non-zero at the
    // first failing statement.
    fs::path script = m_dir / "script.sql";
    {
        std::ofstream out(script, std::ios::trunc);
        out << sql << "\n";
    }
    if (geteuid() == 0)
        runCommand("chown postgres: " + shellQuote(script.string()));
    std::string command = "PGOPTIONS='-c client_min_messages=warning' " + std::string(kPostgresBin) + "/psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p " +
                          std::to_string(m_port) + " -U postgres -d " + shellQuote(database) +
                          " -f " + shellQuote(script.string()) + " >/dev/null";
    if (runCommand(asPostgres(command)) != 0)
        ADD_FAILURE() << "psql failed on: " << sql;
}

std::string PostgresCluster::createDatabase(const std::string& name)
{
    // Dropping the database first means that calling this again with the same name gives an empty
    // database; the name is quoted as an identifier.
    exec("postgres", "DROP DATABASE IF EXISTS \"" + name + "\"; CREATE DATABASE \"" + name +
                         "\" ENCODING 'UTF8' TEMPLATE template0;");
    return "Driver=PostgreSQL Unicode;Server=127.0.0.1;Port=" + std::to_string(m_port) +
           ";Database=" + name + ";Uid=postgres;Pwd=;";
}

void PostgresCluster::registerDsn(const std::string& dsn, const std::string& database)
{
    appendDsn(dsn, "Driver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=" +
                       std::to_string(m_port) + "\nDatabase=" + database +
                       "\nUsername=postgres\nPassword=\n");
}

}  // namespace testsupport
