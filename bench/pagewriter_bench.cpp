// Writing all 1,189 chapter pages of the Zemora text, as the maintenance word "convert to utf-8"
// does: once with the pages stored as the reader stores them (temporary file, flush, rename),
// once with the pages only built, to tell the writing from the disk.
#include "app/reader/chapterpage.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QString>

#include <cstdlib>
#include <filesystem>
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

void BM_WriteAllZemoraPages(benchmark::State& state)
{
    if (zemora().empty()) {
        state.SkipWithError("no staged zem.db; build the data step first");
        return;
    }
    char tmpl[] = "/tmp/versehall-bench-XXXXXX";
    const fs::path dir = mkdtemp(tmpl);
    const ChapterPageWriter writer(kPageUtf8);
    int pages = 0;
    for (auto _ : state)
        pages = writeAll(writer, QString::fromStdString(dir.string()));
    state.counters["pages"] = pages;
    fs::remove_all(dir);
}
BENCHMARK(BM_WriteAllZemoraPages)->Unit(benchmark::kMillisecond)->Iterations(3);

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

BENCHMARK_MAIN();
