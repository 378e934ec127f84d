// Writing all 1,189 chapter pages of the Zemora text, as the maintenance word "convert to utf-8"
// does: once with the pages stored as the reader stores them (temporary files, one sync, renames),
// once with the pages only built, to tell the writing from the disk; and its peer, a plain loop
// that writes the same bytes over the same files (open, write, close; no sync). After the
// benchmarks a line gives the best time of each and the ratio; the goal is 1.5 or less.
#include "app/reader/chapterpage.h"
#include "platform/files.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Book {
    std::vector<ChapterPageRow> rows;
};

// The staged Zemora database's rows, book by book; empty when the data step has not run.
const std::vector<Book>& zemora()
{
    static const std::vector<Book> books = [] {
        std::vector<Book> result;
        const fs::path db = fs::path(VERSEHALL_STAGE_DIR) / "Database" / "zem.db";
        sqlite3* handle = nullptr;
        if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(handle);
            return result;
        }
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(handle,
                           "SELECT Book, BookTitle, Verse, TextData FROM Bible ORDER BY ID", -1,
                           &stmt, nullptr);
        result.resize(66);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            auto text = [stmt](int column) {
                return QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
            };
            const int book = text(0).toInt();
            if (book >= 1 && book <= 66)
                result[size_t(book - 1)].rows.push_back({text(1), text(2), text(3)});
        }
        sqlite3_finalize(stmt);
        sqlite3_close(handle);
        return result;
    }();
    return books;
}

int writeAll(const ChapterPageWriter& writer, const QString& folder)
{
    int pages = 0;
    for (size_t book = 0; book < zemora().size(); ++book) {
        ChapterPageResult result = writer.WriteChapterPages(zemora()[book].rows, true,
                                                            int(book + 1), folder,
                                                            kTranslationZem, false);
        pages += result.pagesWritten;
    }
    return pages;
}

// All pages as the maintenance words write them: one batch, committed once.
int writeAllInOneBatch(const QString& folder)
{
    platform::FileBatch batch;
    ChapterPageWriter writer(kPageUtf8);
    writer.SetPageBatch(&batch);
    const int pages = writeAll(writer, folder);
    return batch.commit() ? pages : -1;
}

// Every page's path and bytes, built once, for the plain loop.
struct BuiltPage {
    std::string path;
    std::string bytes;
};
std::vector<BuiltPage> builtPages(const fs::path& dir)
{
    std::vector<BuiltPage> pages;
    ChapterPageWriter writer(kPageUtf8);
    writer.SetPageSink([&pages](const QString& path, const std::string& bytes, std::string&) {
        pages.push_back({path.toStdString(), bytes});
        return true;
    });
    writeAll(writer, QString::fromStdString(dir.string()));
    return pages;
}

// The peer: the pages built, then each written over its file in place, as a plain program
// would, without any sync.
int plainWriteLoop(const fs::path& dir)
{
    int written = 0;
    for (const BuiltPage& page : builtPages(dir)) {
        int fd = ::open(page.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            continue;
        if (::write(fd, page.bytes.data(), page.bytes.size()) == ssize_t(page.bytes.size()))
            ++written;
        ::close(fd);
    }
    return written;
}

fs::path makeBenchDir()
{
    char tmpl[] = "/tmp/versehall-bench-XXXXXX";
    return mkdtemp(tmpl);
}

template <typename Run>
double bestMs(Run run)
{
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// Both ways over folders that already hold every page, as a regeneration finds them.
void printRatio()
{
    if (zemora().empty())
        return;
    const fs::path ours = makeBenchDir();
    const fs::path peer = makeBenchDir();
    writeAllInOneBatch(QString::fromStdString(ours.string()));
    plainWriteLoop(peer);
    int pages = 0;
    const double oursMs =
        bestMs([&] { pages = writeAllInOneBatch(QString::fromStdString(ours.string())); });
    const double peerMs = bestMs([&] { plainWriteLoop(peer); });
    std::printf("\nall %d pages: writer %.1f ms, plain write loop %.1f ms, ratio %.2fx%s\n", pages,
                oursMs, peerMs, oursMs / peerMs, oursMs / peerMs <= 1.5 ? "" : "  (goal 1.5x)");
    fs::remove_all(ours);
    fs::remove_all(peer);
}

// Every page written over and over into one folder by write, which gives the count of pages.
template <typename Write>
void writePagesRepeatedly(benchmark::State& state, Write write)
{
    if (zemora().empty()) {
        state.SkipWithError("no staged zem.db; build the data step first");
        return;
    }
    const fs::path dir = makeBenchDir();
    int pages = 0;
    for (auto _ : state)
        pages = write(dir);
    state.counters["pages"] = pages;
    fs::remove_all(dir);
}

void BM_WriteAllZemoraPages(benchmark::State& state)
{
    writePagesRepeatedly(state, [](const fs::path& dir) {
        return writeAllInOneBatch(QString::fromStdString(dir.string()));
    });
}
BENCHMARK(BM_WriteAllZemoraPages)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainWriteLoop(benchmark::State& state)
{
    writePagesRepeatedly(state, plainWriteLoop);
}
BENCHMARK(BM_PlainWriteLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildAllZemoraPages(benchmark::State& state)
{
    if (zemora().empty()) {
        state.SkipWithError("no staged zem.db; build the data step first");
        return;
    }
    ChapterPageWriter writer(kPageUtf8);
    size_t bytes = 0;
    writer.SetPageSink([&bytes](const QString&, const std::string& page, std::string&) {
        bytes += page.size();
        return true;
    });
    int pages = 0;
    for (auto _ : state)
        pages = writeAll(writer, QStringLiteral("/nonexistent"));
    state.counters["pages"] = pages;
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_BuildAllZemoraPages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printRatio();
    benchmark::Shutdown();
    return 0;
}
