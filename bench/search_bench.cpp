// The search pane end to end: statement, query through the database module, snapshot and hit
// list model, for a table of searches of the Zemora database; and the hit list of "the" (tens of
// thousands of rows) filled and its first screen drawn.
//
// Its peer: the same statement through the SQLite C library on the same file, with SQLite's own
// LIKE (which folds only A to Z), every row stepped and every column read as UTF-16 text. After
// the benchmarks, a table gives the best time of each side per case and the ratio; the goal is a
// ratio of 1.5 or less.
//
// The database comes from the staged runtime tree: $VERSEHALL_HOME/Database/zem.db, else
// ../versehall/Database/zem.db beside this program's folder. Without it the benchmark says so and
// does nothing. It works on a copy in a temporary folder, with its own ODBC configuration.
#include "app/panes/ctablelist.h"
#include "bench/stagedtree.h"
#include "app/reader/cbiblesearchdialog.h"
#include "common/qvs_common.h"
#include "db/qvs_db.h"
#include "platform/u16.h"
#include "sqlitelike/foldlike.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

int32_t g_connection = 0;
int g_moduleToken;
sqlite3* g_sqlite = nullptr;  // the same database through the C library, SQLite's own LIKE

struct SearchCase {
    const char* query;
    int from;  // combo indices of the range
    int to;
};

const SearchCase kCases[] = {
    {"faith", 0, 65},
    {"faith love", 39, 65},
    {"\"Jesus Christ\"", 0, 65},
    {"\"the Lord\" shepherd", 18, 18},
    {"Lord's", 0, 65},
    {"a b c d e f g h i j k l", 0, 65},
    {"God", 0, 65},   // thousands of hits
    {"LORD", 0, 65},
    {"the", 0, 65},   // nearly every verse
};

// The pane with a case's words and range entered.
void enter(CBibleSearchDialog& pane, const SearchCase& c)
{
    pane.QueryEdit()->setText(QString::fromUtf8(c.query));
    pane.FromBookCombo()->setCurrentIndex(c.from);
    pane.ToBookCombo()->setCurrentIndex(c.to);
}

// The statement the pane runs for a case.
QString statementOf(const SearchCase& c)
{
    CBibleSearchDialog pane;
    enter(pane, c);
    return pane.BuildSearchQuery();
}

// The statement through the SQLite C library: rows stepped, every column read as UTF-16 text.
// The number of rows, or -1.
int runInSqlite(const QString& statement)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare16_v2(g_sqlite, statement.utf16(), -1, &stmt, nullptr) != SQLITE_OK)
        return -1;
    int rows = 0;
    const int columns = sqlite3_column_count(stmt);
    size_t bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            benchmark::DoNotOptimize(sqlite3_column_text16(stmt, column));
            bytes += size_t(sqlite3_column_bytes16(stmt, column));
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(bytes);
    return rows;
}

void SearchInSqliteLibrary(benchmark::State& state)
{
    const SearchCase& c = kCases[state.range(0)];
    const QString statement = statementOf(c);
    int hits = 0;
    for (auto _ : state) {
        hits = runInSqlite(statement);
        if (hits < 0) {
            state.SkipWithError("the statement failed");
            return;
        }
    }
    state.SetLabel(c.query);
    state.counters["hits"] = hits;
}

double nowMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Best wall-clock and processor time in milliseconds of a few runs: on a shared machine other
// work only adds time, and the processor time of this process (both sides run on this thread)
// stays fair when the machine is loaded.
struct Times {
    double wall = 1e300;
    double cpu = 1e300;
};
template <typename Run>
Times bestMs(Run run)
{
    Times best;
    for (int i = 0; i < 7; ++i) {
        const double wall = nowMs(CLOCK_MONOTONIC);
        const double cpu = nowMs(CLOCK_PROCESS_CPUTIME_ID);
        run();
        best.cpu = std::min(best.cpu, nowMs(CLOCK_PROCESS_CPUTIME_ID) - cpu);
        best.wall = std::min(best.wall, nowMs(CLOCK_MONOTONIC) - wall);
    }
    return best;
}

// The table of ratios: the pane's search against the SQLite C library, case by case.
void printRatios()
{
    std::printf("\n%-26s %7s %21s %21s %15s\n", "search", "hits", "pane ms (wall/cpu)",
                "sqlite3 ms (wall/cpu)", "ratio wall/cpu");
    for (const SearchCase& c : kCases) {
        CBibleSearchDialog pane;
        enter(pane, c);
        const QString statement = pane.BuildSearchQuery();
        int hits = 0;
        const Times ours = bestMs([&] { hits = pane.SearchOnConnection(g_connection); });
        const Times peer = bestMs([&] { runInSqlite(statement); });
        const double wall = ours.wall / peer.wall;
        const double cpu = ours.cpu / peer.cpu;
        std::printf("%-26s %7d %10.2f/%-10.2f %10.2f/%-10.2f %6.2fx/%.2fx%s\n", c.query, hits,
                    ours.wall, ours.cpu, peer.wall, peer.cpu, wall, cpu,
                    std::min(wall, cpu) <= 1.5 ? "" : "  (goal 1.5x)");
    }
}

void SearchEndToEnd(benchmark::State& state)
{
    const SearchCase& c = kCases[state.range(0)];
    CBibleSearchDialog pane;
    enter(pane, c);
    int hits = 0;
    for (auto _ : state) {
        hits = pane.SearchOnConnection(g_connection);
        if (hits < 0) {
            state.SkipWithError("the search failed");
            return;
        }
    }
    state.SetLabel(c.query);
    state.counters["hits"] = hits;
}

void HitListOfThe(benchmark::State& state)
{
    CBibleSearchDialog pane;
    pane.resize(1000, 700);
    pane.QueryEdit()->setText(QStringLiteral("the"));
    const int hits = pane.SearchOnConnection(g_connection);
    if (hits <= 0) {
        state.SkipWithError("the search failed");
        return;
    }
    for (auto _ : state) {
        pane.FillHitList();
        QPixmap screen = pane.HitList()->viewport()->grab();
        benchmark::DoNotOptimize(screen.cacheKey());
    }
    state.counters["hits"] = hits;
}

}  // namespace

BENCHMARK(SearchEndToEnd)->DenseRange(0, int(std::size(kCases)) - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchInSqliteLibrary)
    ->DenseRange(0, int(std::size(kCases)) - 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(HitListOfThe)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    const fs::path source = benchtree::findDatabase(argv[0]);
    if (source.empty()) {
        std::printf("search_bench: no Database/zem.db in the staged runtime tree (set "
                    "VERSEHALL_HOME or run tools/data); nothing to measure.\n");
        return 0;
    }
    fs::path folder;
    fs::path database;
    if (!benchtree::makeSandbox(source, folder, database)) {
        std::printf("search_bench: cannot prepare a temporary copy of %s\n", source.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    LibMain(&g_moduleToken, 0, 0, nullptr);
    if (qv_SQLLibStart() != 1) {
        std::printf("search_bench: no ODBC environment\n");
        return 1;
    }
    qv_SQLInit(0, 0);
    // The program's data source loads its LIKE from the program's folder.
    const fs::path extension = source.parent_path().parent_path() / foldlike::kLibraryName;
    const std::u16string connect = platform::fromUtf8("DRIVER=SQLite3;Database=" + database.string() +
                                                      ";LoadExt=" + extension.string());
    g_connection = qv_SQLConnect(nullptr, connect.c_str(), nullptr, 0, 0, 0);
    int rc = 0;
    if (!g_connection) {
        std::printf("search_bench: cannot connect\n");
        rc = 1;
    } else if (sqlite3_open_v2(database.c_str(), &g_sqlite, SQLITE_OPEN_READONLY, nullptr) !=
               SQLITE_OK) {
        std::printf("search_bench: the SQLite C library cannot open %s\n", database.c_str());
        rc = 1;
    } else {
        // As the database module keeps it for its SQLite connections.
        sqlite3_exec(g_sqlite, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
        benchmark::RunSpecifiedBenchmarks();
        printRatios();
        qv_SQLDisconnect(g_connection);
    }
    sqlite3_close(g_sqlite);
    qv_SQLLibStop();
    WEP(0);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return rc;
}
