// The search pane end to end: statement, query through the database module, snapshot and hit
// list model, for a table of searches of the Zemora database; and the hit list of "the" (tens of
// thousands of rows) filled and its first screen drawn. Beside each search, the same statement
// through the SQLite C library with SQLite's own LIKE (which folds only A to Z): the peer that the
// program's LIKE, folding every letter, is held to.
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

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

int32_t g_connection = 0;
sqlite3* g_sqlite = nullptr;  // the same database through the C library, SQLite's own LIKE
int g_moduleToken;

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
};

void SearchEndToEnd(benchmark::State& state)
{
    const SearchCase& c = kCases[state.range(0)];
    CBibleSearchDialog pane;
    pane.QueryEdit()->setText(QString::fromUtf8(c.query));
    pane.FromBookCombo()->setCurrentIndex(c.from);
    pane.ToBookCombo()->setCurrentIndex(c.to);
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

// The statement the pane builds for a case, run through the SQLite C library with every column
// of every row read, as the fetch does.
void SameStatementThroughSqlite(benchmark::State& state)
{
    const SearchCase& c = kCases[state.range(0)];
    CBibleSearchDialog pane;
    pane.QueryEdit()->setText(QString::fromUtf8(c.query));
    pane.FromBookCombo()->setCurrentIndex(c.from);
    pane.ToBookCombo()->setCurrentIndex(c.to);
    const QByteArray sql = pane.BuildSearchQuery().toUtf8();
    int hits = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(g_sqlite, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(g_sqlite));
            return;
        }
        hits = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int col = 0; col < 5; ++col)
                benchmark::DoNotOptimize(sqlite3_column_text(st, col));
            ++hits;
        }
        sqlite3_finalize(st);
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
BENCHMARK(SameStatementThroughSqlite)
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
    sqlite3_open_v2(database.c_str(), &g_sqlite, SQLITE_OPEN_READONLY, nullptr);
    g_connection = qv_SQLConnect(nullptr, connect.c_str(), nullptr, 0, 0, 0);
    int rc = 0;
    if (!g_connection) {
        std::printf("search_bench: cannot connect\n");
        rc = 1;
    } else {
        benchmark::RunSpecifiedBenchmarks();
        qv_SQLDisconnect(g_connection);
    }
    sqlite3_close(g_sqlite);
    qv_SQLLibStop();
    WEP(0);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return rc;
}
