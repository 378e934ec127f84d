// The LIKE extension that the Bible data sources load, on a plain SQLite connection: the
// wildcards, ESCAPE, every letter compared without case, and the errors SQLite's own LIKE gives.
// Where a case holds only ASCII, SQLite's own LIKE must give the same answer.
#include "sqlitelike/foldlike.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

// Each Db owns one connection and closes it when it goes out of scope. The extension is loaded
// only when withExtension is true, so one test can set the extension's LIKE beside SQLite's
// built-in one.
struct Db {
    sqlite3* handle = nullptr;
    explicit Db(bool withExtension)
    {
        // ":memory:" gives every Db its own empty database, so the two connections in a test share
        // no tables or state.
        sqlite3_open(":memory:", &handle);
        if (!withExtension)
            return;
        // Loading extensions is off on a new connection, and sqlite3_load_extension fails until it
        // is turned on. The library is looked up in the staging directory under
        // foldlike::kLibraryName.
        sqlite3_enable_load_extension(handle, 1);
        char* error = nullptr;
        const std::string library = (testsupport::stageDir() / foldlike::kLibraryName).string();
        // A failed load is only recorded, and the constructor carries on. The cases then fail one
        // by one as mismatches, with the loader's message reported first.
        if (sqlite3_load_extension(handle, library.c_str(), nullptr, &error) != SQLITE_OK)
            ADD_FAILURE() << library << ": " << (error ? error : "?");
        // sqlite3_free does nothing on a null pointer, so this line is also fine after a load that
        // succeeded.
        sqlite3_free(error);
    }
    ~Db() { sqlite3_close(handle); }

    // "1", "0", "NULL", or "error: <message>".
    std::string like(const char* text, const char* pattern, const char* escape)
    {
        // The ESCAPE clause is written only when an escape string is given, so a null escape tests
        // the two-argument form of LIKE. sqlite3_bind_text with a null pointer binds SQL NULL, and
        // that is how the "null text" case yields "NULL".
        const std::string sql =
            escape ? "SELECT ?1 LIKE ?2 ESCAPE ?3" : std::string("SELECT ?1 LIKE ?2");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(handle, sql.c_str(), -1, &st, nullptr);
        sqlite3_bind_text(st, 1, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, pattern, -1, SQLITE_TRANSIENT);
        if (escape)
            sqlite3_bind_text(st, 3, escape, -1, SQLITE_TRANSIENT);
        std::string result;
        // A row gives "NULL" when LIKE returned SQL NULL, and otherwise its 0 or 1 as text. A
        // failed step gives the connection's message. For example, an ESCAPE of "!!" ends up here
        // as "error: ESCAPE expression must be a single character".
        if (sqlite3_step(st) == SQLITE_ROW)
            result = sqlite3_column_type(st, 0) == SQLITE_NULL
                         ? "NULL"
                         : std::to_string(sqlite3_column_int(st, 0));
        else
            result = std::string("error: ") + sqlite3_errmsg(handle);
        sqlite3_finalize(st);
        return result;
    }
};

// Returns true for a null or empty string. Any byte of 0x80 or more makes it false, and every byte
// of a multi-byte UTF-8 character is in that range. For example, "Cæsar" gives false because both
// bytes of æ are 0x80 or more.
bool ascii(const char* s)
{
    for (; s && *s; ++s)
        if (static_cast<unsigned char>(*s) >= 0x80)
            return false;
    return true;
}

TEST(SearchLike, FoldsEveryLetterAndKeepsTheWildcards)
{
    const struct {
        const char* name;
        const char* text;
        const char* pattern;
        const char* escape;  // NULL: no ESCAPE clause
        const char* expected;
    } cases[] = {
        {"substring, other case", "And the LORD repented", "%the lord%", nullptr, "1"},
        {"substring missing", "And the LORD repented", "%moses%", nullptr, "0"},
        {"whole text", "Amen", "amen", nullptr, "1"},
        {"whole text, longer", "Amen.", "amen", nullptr, "0"},
        {"anchored start", "faith and love", "faith%", nullptr, "1"},
        {"anchored start missed", "a faith", "faith%", nullptr, "0"},
        {"anchored end", "faith and love", "%LOVE", nullptr, "1"},
        {"anchored end missed", "love and faith", "%love", nullptr, "0"},
        {"runs in order", "a b c", "%a%c%", nullptr, "1"},
        {"runs out of order", "a b c", "%c%a%", nullptr, "0"},
        {"start and end overlap", "aba", "ab%ba", nullptr, "0"},
        {"underscore", "cat", "c_t", nullptr, "1"},
        {"underscore needs a character", "ct", "c_t", nullptr, "0"},
        {"underscore at the end", "faith", "%fait_", nullptr, "1"},
        {"underscore leads a run", "xyz", "%_z", nullptr, "1"},
        {"percent alone", "", "%", nullptr, "1"},
        {"empty pattern", "a", "", nullptr, "0"},
        {"escaped percent", "100% sure", "%100!%%", "!", "1"},
        {"escaped percent is no wildcard", "100 sure", "%100!%%", "!", "0"},
        {"escaped underscore", "a_b", "%a!_b%", "!", "1"},
        {"escaped underscore is no wildcard", "axb", "%a!_b%", "!", "0"},
        {"escaped escape", "x!", "%x!!%", "!", "1"},
        {"escape at the end matches nothing", "x!", "%x!", "!", "0"},
        {"backslash escape", "50%", "%50\\%", "\\", "1"},
        {"ae ligature, upper pattern", "Cæsar", "%CÆSAR%", nullptr, "1"},
        {"ae ligature, upper text", "CÆSAR", "%cæsar%", nullptr, "1"},
        {"non-ASCII after a long ASCII stretch", "In the days of CÆSAR Augustus", "%cæsar aug%",
         nullptr, "1"},
        {"upper case deep in a long ASCII text", "and he said unto them, GO YE INTO ALL THE WORLD",
         "%go ye into all the world", nullptr, "1"},
        {"accented upper pattern", "Jesús dijo", "%JESÚS%", nullptr, "1"},
        {"accented lower pattern", "JESÚS DIJO", "%jesús%", nullptr, "1"},
        {"accent is not the bare letter", "Jesús", "%jesus%", nullptr, "0"},
        {"greek", "ΣΟΦΙΑ", "%σοφια%", nullptr, "1"},
        {"underscore takes one whole character", "Ñu", "_u", nullptr, "1"},
        {"underscore takes only one character", "Ñu", "__u", nullptr, "0"},
        {"null text", nullptr, "%a%", nullptr, "NULL"},
        {"escape of two characters", "a", "a", "!!", "error: ESCAPE expression must be a single character"},
    };
    // The same cases run on a connection with the extension and on one without it, so the test can
    // compare the extension with SQLite's own LIKE.
    Db ours(true);
    Db sqlite(false);
    for (const auto& c : cases) {
        EXPECT_EQ(ours.like(c.text, c.pattern, c.escape), c.expected) << c.name;
        // SQLite's built-in LIKE folds case only for ASCII letters, so it is held to the expected
        // answer only when the text, pattern and escape are all ASCII. A null string counts as
        // ASCII here, so "null text" and the two-character ESCAPE error are also checked against
        // SQLite's own LIKE.
        if (ascii(c.text) && ascii(c.pattern) && ascii(c.escape)) {
            EXPECT_EQ(sqlite.like(c.text, c.pattern, c.escape), c.expected)
                << c.name << " (SQLite's own LIKE)";
        }
    }
}

// The compiled pattern is kept for a statement: rows of different texts and a pattern that
// changes from row to row are each matched on their own.
TEST(SearchLike, PatternsPerRow)
{
    Db ours(true);
    sqlite3_exec(ours.handle,
                 "CREATE TABLE t (text TEXT, pattern TEXT);"
                 "INSERT INTO t VALUES ('Cæsar', '%CÆS%'), ('JESÚS', 'jes_s'), ('faith', '%x%'),"
                 " ('ÆÆÆ', '%æ');",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    // group_concat with an empty separator joins the rows' 0s and 1s into one string. The first
    // column uses each row's own pattern, and the second uses one fixed pattern for every row.
    ASSERT_EQ(sqlite3_prepare_v2(ours.handle,
                                 "SELECT group_concat(text LIKE pattern, ''),"
                                 " group_concat(text LIKE '%Æ%', '') FROM t",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // '%CÆS%' on 'Cæsar' gives 1. 'jes_s' on 'JESÚS' gives 1, because _ takes Ú as one character.
    // '%x%' on 'faith' gives 0, and '%æ' on 'ÆÆÆ' gives 1.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "1101");
    // '%Æ%' matches 'Cæsar' and 'ÆÆÆ' but not 'JESÚS' or 'faith'.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "1001");
    sqlite3_finalize(st);
}

}  // namespace
