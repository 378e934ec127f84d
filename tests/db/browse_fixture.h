// Pieces of the tests of the row browser, the catalogue, hosts, workspace records, the snapshot
// pool and node commands: databases of their own (so that catalogue counts are exact), entries of
// a view definition, and holders that release what the module hands out.
#pragma once

#include "tests/db/db_fixture.h"

#include <memory>
#include <string>

namespace browsetest {

using dbtest::Kind;

// A database made for one test group: a new SQLite file or a new PostgreSQL database.
struct FreshDb {
    std::string connect;  // ODBC connection string
    std::string skipReason;
    std::function<void(const std::string& sql)> exec;
    std::string postgresName;  // the database's name on the cluster (PostgreSQL only)
    std::filesystem::path sqliteFile;  // the database file (SQLite only)
};

inline FreshDb freshDb(Kind kind, const std::string& name)
{
    FreshDb db;
    if (kind == Kind::Sqlite) {
        db.sqliteFile = testsupport::makeTempDir("sqlite-" + name) / "db.sqlite";
        db.connect = "DRIVER=SQLite3;Database=" + db.sqliteFile.string();
        auto file = db.sqliteFile;
        db.exec = [file](const std::string& sql) { testsupport::sqliteExec(file, sql); };
        // The file exists from the start, so that a connection to an empty database works.
        db.exec("PRAGMA user_version = 1;");
        return db;
    }
    auto& cluster = testsupport::PostgresCluster::instance();
    if (!cluster.available()) {
        db.skipReason = cluster.reason();
        return db;
    }
    db.postgresName = name;
    db.connect = cluster.createDatabase(name) + "ByteaAsLongVarBinary=1;";
    db.exec = [name](const std::string& sql) {
        testsupport::PostgresCluster::instance().exec(name, sql);
    };
    return db;
}

// Skips the test when the database cannot run here (fails under VERSEHALL_NO_SKIPS).
#define SKIP_IF_NO_DB(db)                                                                  \
    do {                                                                                   \
        if (!(db).skipReason.empty())                                                      \
            SKIP_FOR_MISSING_PART("database not available: " << (db).skipReason);          \
    } while (0)

inline int32_t connect(const FreshDb& db)
{
    int32_t id = qv_SQLConnect(nullptr, dbtest::u16(db.connect).c_str(), nullptr, 0, 0, 0);
    EXPECT_NE(id, 0) << dbtest::u8(qv_SQLErrorText(1));
    return id;
}

// A heap text of the modules, freed at the end of a scope.
struct TextFree {
    void operator()(char16_t* text) const { qv_Free(text); }
};
using HeapText = std::unique_ptr<char16_t, TextFree>;

inline std::u16string str(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string(u"(null)");
}

// Sets an owned text field of an entry or record.
inline void setField(char16_t*& field, const char16_t* text)
{
    qv_Free(field);
    field = text ? qv_ConcatStr(text, nullptr, 0) : nullptr;
}

struct EntryRelease {
    void operator()(tagDEF_ENTRY* entry) const { DEF_ReleaseEntries(entry); }
};
using EntryPtr = std::unique_ptr<tagDEF_ENTRY, EntryRelease>;

// A table entry filled by SQL with the given id.
inline EntryPtr sqlEntry(int32_t id)
{
    EntryPtr entry(DEF_NewEntry());
    entry->ID = id;
    entry->Type = NODETYPE_TABLENODE;
    entry->FillMethod = METHOD_SQL;
    return entry;
}

}  // namespace browsetest
