// The search road: statements over the 31,102 verses of Database/zem.db run into a snapshot
// through the database module (unixODBC and the SQLite3 driver), beside the same statement run
// through the SQLite C library with every value read as UTF-16 text: a LIKE search with a few
// hundred hits, and every one of the 31,102 rows. Prints the ratio of the two per case.
//
// The database comes from the staged runtime tree: $VERSEHALL_HOME/Database/zem.db, else
// ../versehall/Database/zem.db beside this program's folder. Without it the benchmark says so and
// does nothing. It works on a copy in a temporary folder, with its own ODBC configuration.
#include "db/qvs_db.h"

#include "platform/u16.h"
#include "bench/stagedtree.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct QueryCase {
    const char* name;
    const char* statement;
};
const QueryCase kCases[] = {
    {"love", "SELECT ID, Book, BookTitle, Verse, TextData FROM Bible WHERE TextData LIKE '%love%' "
             "ORDER BY ID"},
    {"all 31102 rows", "SELECT ID, Book, BookTitle, Verse, TextData FROM Bible ORDER BY ID"},
};

fs::path g_database;
int32_t g_connection = 0;

void SnapshotThroughTheModule(benchmark::State& state)
{
    const QueryCase& c = kCases[state.range(0)];
    state.SetLabel(c.name);
    std::u16string sql = platform::fromUtf8(c.statement);
    int64_t rows = 0;
    for (auto _ : state) {
        SnapShot* snapshot = qv_SnapShotBuildFromQuery(g_connection, sql.c_str(), 500, 0, 0);
        if (!snapshot) {
            state.SkipWithError("the query failed");
            return;
        }
        rows = qv_SnapShotGetNbRows(snapshot);
        benchmark::DoNotOptimize(qv_SnapShotGetItem(snapshot, int32_t(rows), 5));
        qv_SnapShotRelease(snapshot);
    }
    state.counters["rows"] = double(rows);
}

void SameStatementThroughSqlite(benchmark::State& state)
{
    const QueryCase& c = kCases[state.range(0)];
    state.SetLabel(c.name);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(g_database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the database");
        sqlite3_close(db);
        return;
    }
    int64_t rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, c.statement, -1, &statement, nullptr);
        std::vector<std::u16string> values;
        int columns = sqlite3_column_count(statement);
        rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c) {
                const void* text = sqlite3_column_text16(statement, c);
                int bytes = sqlite3_column_bytes16(statement, c);
                values.emplace_back(static_cast<const char16_t*>(text),
                                    size_t(bytes) / sizeof(char16_t));
            }
        }
        sqlite3_finalize(statement);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["rows"] = double(rows);
    sqlite3_close(db);
}

// Keeps the mean real time of each benchmark to print their ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

BENCHMARK(SnapshotThroughTheModule)->DenseRange(0, int(std::size(kCases)) - 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SameStatementThroughSqlite)->DenseRange(0, int(std::size(kCases)) - 1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    fs::path source = benchtree::findDatabase(argv[0]);
    if (source.empty()) {
        std::printf("db_query_bench: no Database/zem.db in the staged runtime tree (set "
                    "VERSEHALL_HOME or run tools/data); nothing to measure.\n");
        return 0;
    }
    fs::path folder;
    if (!benchtree::makeSandbox(source, folder, g_database)) {
        std::printf("db_query_bench: cannot prepare a temporary copy of %s\n", source.c_str());
        return 1;
    }
    if (qv_SQLLibStart() != 1) {
        std::printf("db_query_bench: no ODBC environment\n");
        return 1;
    }
    std::u16string connect = platform::fromUtf8("DRIVER=SQLite3;Database=" + g_database.string());
    g_connection = qv_SQLConnect(nullptr, connect.c_str(), nullptr, 0, 0, 0);
    int rc = 0;
    if (!g_connection) {
        std::printf("db_query_bench: cannot connect: %s\n",
                    platform::toUtf8(qv_SQLErrorText(1)).c_str());
        rc = 1;
    } else {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        for (size_t i = 0; i < std::size(kCases); ++i) {
            const std::string arg = "/" + std::to_string(i);
            auto module = reporter.times.find("SnapshotThroughTheModule" + arg);
            auto direct = reporter.times.find("SameStatementThroughSqlite" + arg);
            if (module != reporter.times.end() && direct != reporter.times.end() &&
                direct->second > 0)
                std::printf("%s: ratio (module / SQLite C library): %.2f\n", kCases[i].name,
                            module->second / direct->second);
        }
        qv_SQLDisconnect(g_connection);
    }
    qv_SQLLibStop();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return rc;
}
