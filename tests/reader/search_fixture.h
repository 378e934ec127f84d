// A runtime tree with the shipped databases, connections to them through the database module,
// and a plain reading of a whole verse table to check searches against.
#pragma once

#include "db/qvs_db.h"
#include "tests/support/sandbox.h"

#include <QString>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace searchtest {

struct Verse {
    int id;
    int book;
    QString title;
    QString verse;
    QString text;
};

// The runtime tree of this binary, made once.
inline const std::filesystem::path& RuntimeTree()
{
    static const std::filesystem::path tree = testsupport::makeRuntimeTree();
    return tree;
}

// Every row of table Bible of Database/<name>.db ("zem", "yln", "wxdb") in ID order, read with
// SQLite itself.
inline const std::vector<Verse>& AllVerses(const std::string& name = "zem")
{
    static std::map<std::string, std::vector<Verse>> tables;
    if (const auto found = tables.find(name); found != tables.end())
        return found->second;
    std::vector<Verse>& out = tables[name];
    sqlite3* db = nullptr;
    const std::string file = (RuntimeTree() / "Database" / (name + ".db")).string();
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, Book, BookTitle, Verse, TextData FROM Bible ORDER BY ID",
                       -1, &st, nullptr);
    auto text = [st](int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
    };
    while (st && sqlite3_step(st) == SQLITE_ROW)
        out.push_back({sqlite3_column_int(st, 0), text(1).toInt(), text(2), text(3), text(4)});
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// A connection of this thread to the tree's <name>.db under the data source "<name> Test
// Bible". Made again when a control's window has ended ODBC for the process in between.
inline int32_t Connection(const std::string& name = "zem")
{
    static std::map<std::string, int32_t> connections;
    int32_t& connection = connections[name];
    if (connection && qv_SQLInit(connection, 0))
        return connection;
    const std::string dsn = name + " Test Bible";
    testsupport::registerSqliteDsn(dsn, RuntimeTree() / "Database" / (name + ".db"));
    qv_SQLLibStart();
    qv_SQLInit(0, 0);
    const std::u16string connect = u"DSN=" + QString::fromStdString(dsn).toStdU16String();
    connection = qv_SQLConnect(nullptr, connect.c_str(), nullptr, 0, 0, 0);
    return connection;
}

// A database whose one book has so many verses (all in chapter 1) that fetching it outlasts the
// first call of the fetch loop's progress hook.
inline int32_t LongBookConnection()
{
    static int32_t connection = 0;
    if (connection && qv_SQLInit(connection, 0))
        return connection;
    static const std::filesystem::path db = [] {
        const auto file = testsupport::makeTempDir("longbook") / "long.db";
        testsupport::sqliteExec(
            file,
            "CREATE TABLE Bible (ID INTEGER, Book TEXT, BookTitle TEXT, Verse TEXT, TextData TEXT);\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
            "INSERT INTO Bible SELECT i, '01', 'Genesis', '1:' || i, 'In the beginning' FROM n;\n");
        return file;
    }();
    testsupport::registerSqliteDsn("Long Book Bible", db);
    qv_SQLLibStart();
    qv_SQLInit(0, 0);
    connection = qv_SQLConnect(nullptr, u"DSN=Long Book Bible", nullptr, 0, 0, 0);
    return connection;
}

// The scan a search must agree with: the term stands in the text, every letter compared without
// case (Unicode case folding) and the typographic single quotes (U+2018, U+2019) taken as the
// keyboard apostrophe.
inline bool LikeContains(const QString& text, const QString& term)
{
    auto fold = [](QString s) {
        s.replace(QChar(0x2018), QLatin1Char('\'')).replace(QChar(0x2019), QLatin1Char('\''));
        return s.toCaseFolded();
    };
    return fold(text).contains(fold(term));
}

}  // namespace searchtest
