// Shared pieces of the database module's tests: the module started once per binary, the two real
// databases (SQLite through the SQLite3 driver, PostgreSQL through psqlODBC), text helpers.
#pragma once

#include "db/qvs_db.h"

#include "platform/u16.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace dbtest {

inline std::u16string u16(const std::string& text)
{
    return platform::fromUtf8(text);
}

inline std::string u8(const char16_t* text)
{
    return text ? platform::toUtf8(text) : std::string("(null)");
}

inline std::string u8(const std::u16string& text)
{
    return platform::toUtf8(text);
}

// Every test of the module runs with the module started; starting again is harmless.
class DbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(qv_SQLLibStart(), 1); }
    void TearDown() override
    {
        qv_SQLDisconnectAll();
        qv_SQLSetQueryStatus(QUERYSTATUS_IDLE);
    }
};

// One real database with a fresh, empty schema for the binary.
struct Backend {
    std::string name;
    std::string connect;  // ODBC connection string
    std::string skipReason;
    std::function<void(const std::string& sql)> exec;  // runs setup SQL outside the module
};

enum class Kind { Sqlite, Postgres };

inline std::string kindName(Kind kind)
{
    return kind == Kind::Sqlite ? "SQLite" : "PostgreSQL";
}

inline void PrintTo(Kind kind, std::ostream* os)
{
    *os << kindName(kind);
}

// The binary's database of that kind, made on first use.
inline const Backend& backend(Kind kind)
{
    if (kind == Kind::Sqlite) {
        static const Backend sqlite = [] {
            Backend b;
            b.name = "SQLite";
            auto file = testsupport::makeTempDir("sqlite") / "db.sqlite";
            b.connect = "DRIVER=SQLite3;Database=" + file.string();
            b.exec = [file](const std::string& sql) { testsupport::sqliteExec(file, sql); };
            return b;
        }();
        return sqlite;
    }
    static const Backend postgres = [] {
        Backend b;
        b.name = "PostgreSQL";
        auto& cluster = testsupport::PostgresCluster::instance();
        if (!cluster.available()) {
            b.skipReason = cluster.reason();
            return b;
        }
        // Long binary values come as SQL_LONGVARBINARY, as the module's binary slots expect.
        b.connect = cluster.createDatabase("dbcore") + "ByteaAsLongVarBinary=1;";
        b.exec = [](const std::string& sql) {
            testsupport::PostgresCluster::instance().exec("dbcore", sql);
        };
        return b;
    }();
    return postgres;
}

// Connects to the backend; 0 (with a failure) when that does not work.
inline int32_t connectTo(const Backend& b)
{
    int32_t id = qv_SQLConnect(nullptr, u16(b.connect).c_str(), nullptr, 0, 0, 0);
    EXPECT_NE(id, 0) << b.name << ": " << u8(qv_SQLErrorText(1));
    return id;
}

// Skips the test when the backend cannot run here (fails under VERSEHALL_NO_SKIPS).
#define SKIP_IF_UNAVAILABLE(b)                                                           \
    do {                                                                                 \
        if (!(b).skipReason.empty())                                                     \
            SKIP_FOR_MISSING_PART((b).name << " not available: " << (b).skipReason);    \
    } while (0)

// Releases a snapshot at the end of a scope.
struct SnapShotHolder {
    SnapShot* snapshot = nullptr;
    explicit SnapShotHolder(SnapShot* s) : snapshot(s) {}
    ~SnapShotHolder() { qv_SnapShotRelease(snapshot); }
    SnapShotHolder(const SnapShotHolder&) = delete;
    SnapShotHolder& operator=(const SnapShotHolder&) = delete;
    SnapShot* get() const { return snapshot; }
};

inline std::u16string cell(SnapShot* snapshot, int32_t row, int32_t column)
{
    const char16_t* text = qv_SnapShotGetItem(snapshot, row, column);
    return text ? std::u16string(text) : std::u16string(u"(null)");
}

}  // namespace dbtest
