// The Bible database beside the program: its data source, and a check that it can be read before
// the tree and the search rely on it. Without the check the SQLite driver would make an empty file
// where the database is missing, and every search would then fail without a word.
#pragma once

#include <string>

// What the check found for the Bible database.
enum class BibleDatabaseState {
    Ok,          // a SQLite file with the Bible table, answering a query
    Missing,     // no file at the path (or something other than a file)
    Unreadable,  // the file exists but cannot be opened for reading
    Empty,       // a file of 0 bytes
    Foreign,     // not a SQLite file, or one without the Bible table
    Busy,        // another process holds the database locked
};

// The attributes of the data source besides DSN: the file, no creation of a missing file, and a
// busy time-out in milliseconds short enough that a locked database is reported, not waited for.
constexpr int kBibleBusyTimeoutMs = 2000;

// Checks the database file and then a query on it through the ODBC driver of that name (with the
// data source's attributes). Opens no window.
BibleDatabaseState CheckBibleDatabase(const std::string& file, const std::string& driver);

// The message for the reader about a state other than Ok: which file, what is wrong and what to
// run; empty for Ok.
std::u16string BibleDatabaseMessage(BibleDatabaseState state, const std::string& file);
