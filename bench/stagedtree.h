// For the benchmarks: the staged Zemora database and a private ODBC sandbox with a copy of it,
// so that a benchmark never reads the user's ODBC files or writes into the staged tree.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace benchtree {

// $VERSEHALL_HOME/Database/zem.db, else ../versehall/Database/zem.db beside the program; empty
// when neither exists.
inline std::filesystem::path findDatabase(const char* argv0)
{
    namespace fs = std::filesystem;
    if (const char* home = std::getenv("VERSEHALL_HOME")) {
        fs::path candidate = fs::path(home) / "Database" / "zem.db";
        if (fs::exists(candidate))
            return candidate;
    }
    std::error_code ec;
    fs::path self = fs::canonical(fs::path(argv0), ec);
    if (!ec) {
        fs::path candidate = self.parent_path().parent_path() / "versehall" / "Database" / "zem.db";
        if (fs::exists(candidate))
            return candidate;
    }
    return {};
}

// A new temporary folder with an odbcinst.ini naming the SQLite3 driver, an empty odbc.ini and a
// copy of source; ODBCSYSINI, ODBCINI and XDG_CONFIG_HOME point into it. False on failure.
inline bool makeSandbox(const std::filesystem::path& source, std::filesystem::path& folder,
                        std::filesystem::path& database)
{
    char pattern[] = "/tmp/versehall-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    folder = pattern;
    std::ofstream(folder / "odbcinst.ini")
        << "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
    std::ofstream(folder / "odbc.ini").flush();
    setenv("ODBCSYSINI", folder.c_str(), 1);
    setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    database = folder / "zem.db";
    std::error_code ec;
    std::filesystem::copy_file(source, database, ec);
    return !ec;
}

}  // namespace benchtree
