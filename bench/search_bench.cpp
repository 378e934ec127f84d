// The search pane end to end: statement, query through the database module, snapshot and hit
// list model, for a table of searches of the Zemora database; and the hit list of "the" (tens of
// thousands of rows) filled and its first screen drawn.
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

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

int32_t g_connection = 0;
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
    const std::u16string connect = platform::fromUtf8("DRIVER=SQLite3;Database=" + database.string());
    g_connection = qv_SQLConnect(nullptr, connect.c_str(), nullptr, 0, 0, 0);
    int rc = 0;
    if (!g_connection) {
        std::printf("search_bench: cannot connect\n");
        rc = 1;
    } else {
        benchmark::RunSpecifiedBenchmarks();
        qv_SQLDisconnect(g_connection);
    }
    qv_SQLLibStop();
    WEP(0);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return rc;
}
