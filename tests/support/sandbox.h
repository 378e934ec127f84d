// Test sandbox: every test binary runs with its own temporary folder, its own settings and its own
// ODBC configuration, against real SQLite and PostgreSQL through unixODBC.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The binary's temporary folder (removed at exit). XDG_CONFIG_HOME, ODBCINI and ODBCSYSINI point
// into it; the private odbcinst.ini names the drivers "SQLite3" and "PostgreSQL Unicode".
const std::filesystem::path& sandboxDir();

// Removes the sandbox folder (the test main calls it at exit).
void removeSandbox();

// A fresh, empty sub-folder of the sandbox.
std::filesystem::path makeTempDir(const std::string& prefix);

// Runs SQL statements (separated by ';' at the end of a line) on a SQLite database file,
// creating it; fails the current test on an error.
void sqliteExec(const std::filesystem::path& dbFile, const std::string& sql);

// Registers (or replaces) a user data source for a SQLite file with the "SQLite3" driver; it loads
// the program's LIKE extension from the staged folder, as the program's data source does.
void registerSqliteDsn(const std::string& dsn, const std::filesystem::path& dbFile);

// A temporary copy of the staged runtime tree (build/versehall/) with VERSEHALL_HOME set to it.
// Large read-only folders are linked rather than copied where the test does not write them.
std::filesystem::path makeRuntimeTree();

// A throwaway PostgreSQL 15 cluster on 127.0.0.1, started on first use and stopped when the
// binary ends. available() is false (with the reason) when the server binaries are missing or the
// server does not start.
struct PostgresCluster {
    static PostgresCluster& instance();
    // Stops the cluster if a test started it; a binary whose tests never asked for one starts
    // none (the test main calls it at exit).
    static void stopIfStarted();
    bool available() const { return m_ok; }
    const std::string& reason() const { return m_reason; }
    int port() const { return m_port; }
    // A new empty database; its ODBC connection string for the "PostgreSQL Unicode" driver.
    std::string createDatabase(const std::string& name);
    // Registers a user data source for a database of the cluster.
    void registerDsn(const std::string& dsn, const std::string& database);
    // Runs SQL through psql; fails the current test on an error.
    void exec(const std::string& database, const std::string& sql);

private:
    PostgresCluster();
    void stop();
    bool m_ok = false;
    std::string m_reason;
    int m_port = 0;
    std::filesystem::path m_dir;
};

// True when VERSEHALL_NO_SKIPS is set to a non-empty value other than "0" (CI sets it): a test
// that would skip for a part this machine lacks fails instead, so a run cannot pass by skipping.
bool noSkips();

// Skips the current test because this machine lacks a part (the reason is streamed, as for
// GTEST_SKIP); under VERSEHALL_NO_SKIPS it fails with the same reason.
#define SKIP_FOR_MISSING_PART(reason)                                                      \
    do {                                                                                   \
        if (::testsupport::noSkips())                                                      \
            FAIL() << "required part missing: " << reason;                                \
        else                                                                               \
            GTEST_SKIP() << reason;                                                        \
    } while (0)

// Skips the current test when no PostgreSQL cluster can run here (fails under VERSEHALL_NO_SKIPS).
#define REQUIRE_POSTGRES()                                                                 \
    do {                                                                                   \
        if (!::testsupport::PostgresCluster::instance().available())                       \
            SKIP_FOR_MISSING_PART("PostgreSQL not available: "                             \
                                  << ::testsupport::PostgresCluster::instance().reason()); \
    } while (0)

// The staged runtime tree of the build and the source tree.
std::filesystem::path stageDir();
std::filesystem::path sourceDir();
std::filesystem::path testDataDir();

}  // namespace testsupport
