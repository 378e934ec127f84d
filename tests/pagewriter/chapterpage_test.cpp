// The chapter page writer: page names and links, the pages' bytes in the three encodings
// (golden files), escaping, and what a failed or refused book leaves behind.
#include "app/reader/chapterpage.h"

#include "platform/files.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& file)
{
    // The file is read in binary, so CRLF line ends and encoded bytes compare exactly. A file that
    // cannot be opened reads as an empty string.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeBytes(const fs::path& file, const std::string& bytes)
{
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the test goes on.
    std::ofstream(file, std::ios::binary) << bytes;
}

QString folderOf(const fs::path& dir)
{
    return QString::fromStdString(dir.string());
}

// A two-chapter book (Genesis) and a one-chapter book (Obadiah); the verses hold text to
// escape, Chinese text (which Big5 and GB hold) and an "é" (which Big5 does not).
const std::vector<ChapterPageRow> kGenesis = {
    {"Genesis", "1:1", "In the beginning God created the heaven and the earth."},
    {"Genesis", "1:2", "Tom & Jerry said \"<b>hello</b>\"."},
    {"Genesis", "2:1", QString::fromUtf8("起初神創造天地。 Café")},
    {"Genesis", "2:2", "Thus the heavens and the earth were finished."},
};
const std::vector<ChapterPageRow> kObadiah = {
    {"Obadiah", "1:1", "The vision of Obadiah."},
};

struct GoldenCase {
    const char* name;  // the folder of its golden files
    // One of kPageUtf8, kPageBig5 or kPageGb, passed to the writer's constructor.
    int encoding;
    bool audio;
};

class GoldenPages : public testing::TestWithParam<GoldenCase> {};

// Set VERSEHALL_UPDATE_GOLDEN=1 to write the golden files anew from the writer's output.
TEST_P(GoldenPages, MatchTheGoldenFiles)
{
    const GoldenCase& c = GetParam();
    // Each parameter gets its own temporary folder, so the directory walk below only sees this
    // case's pages.
    const fs::path out = testsupport::makeTempDir(c.name);
    const ChapterPageWriter writer(c.encoding);
    // The second argument says the rows are complete; the refused-book test shows that false makes
    // the writer refuse the book. Genesis is book 1, so its pages are B01C001 and B01C002.
    ChapterPageResult genesis = writer.WriteChapterPages(kGenesis, true, 1, folderOf(out),
                                                         kTranslationZem, c.audio);
    ChapterPageResult obadiah = writer.WriteChapterPages(kObadiah, true, 31, folderOf(out),
                                                         kTranslationZem, c.audio);
    ASSERT_TRUE(genesis.ok) << genesis.error.toStdString();
    ASSERT_TRUE(obadiah.ok) << obadiah.error.toStdString();
    // Genesis rows span chapters 1 and 2 and so make two pages; Obadiah's single row makes one.
    EXPECT_EQ(genesis.pagesWritten, 2);
    EXPECT_EQ(obadiah.pagesWritten, 1);

    const fs::path golden = testsupport::testDataDir() / "pagewriter" / "golden" / c.name;
    // Only the presence of the variable matters; any value turns updating on.
    const bool update = std::getenv("VERSEHALL_UPDATE_GOLDEN") != nullptr;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        ++files;
        const fs::path expected = golden / entry.path().filename();
        // In update mode the output is copied over the golden file before the comparison, so an
        // update run also passes.
        if (update) {
            fs::create_directories(golden);
            fs::copy_file(entry.path(), expected, fs::copy_options::overwrite_existing);
        }
        ASSERT_TRUE(fs::exists(expected)) << expected;
        EXPECT_EQ(readBytes(entry.path()), readBytes(expected)) << entry.path().filename();
    }
    // Exactly the three chapter pages, even with audio on. An extra or temporary file would fail
    // here.
    EXPECT_EQ(files, 3u);
}

INSTANTIATE_TEST_SUITE_P(Pages, GoldenPages,
                         testing::Values(GoldenCase{"utf8", kPageUtf8, false},
                                         GoldenCase{"utf8-audio", kPageUtf8, true},
                                         GoldenCase{"big5", kPageBig5, false},
                                         GoldenCase{"gb", kPageGb, false}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(ChapterPageNames, FollowTheNamingRule)
{
    struct Case {
        int book, chapter;
        bool mp3;
        const char* name;
    } cases[] = {
        {1, 1, false, "B01C001.htm"},      {19, 119, false, "B19C119.htm"},
        {19, 119, true, "B19C119.mp3"},    {66, 22, false, "B66C022.htm"},
        {1, 0, false, "B01C000.htm"},      {100, 1000, false, "B100C1000.htm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChapterPageWriter::ChapterPageName(c.book, c.chapter, c.mp3).toStdString(),
                  c.name);
}

TEST(ChapterPageNames, PreviousAndNextChapters)
{
    struct Case {
        const char* what;
        int book, last, chapter;
        const char* prev;
        const char* next;
    } cases[] = {
        {"first chapter of Genesis", 1, 50, 1, "B66C001.htm", "B01C002.htm"},
        {"last chapter of Revelation", 66, 22, 22, "B66C021.htm", "B01C001.htm"},
        {"one-chapter book", 31, 1, 1, "", ""},
        {"chapter 1 goes back to chapter 1 of the book before", 2, 40, 1, "B01C001.htm",
         "B02C002.htm"},
        {"last chapter goes on to the next book", 1, 50, 50, "B01C049.htm", "B02C001.htm"},
        {"a middle chapter", 19, 150, 119, "B19C118.htm", "B19C120.htm"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChapterPageWriter::PrevChapterPageName(c.book, c.last, c.chapter).toStdString(),
                  c.prev)
            << c.what;
        EXPECT_EQ(ChapterPageWriter::NextChapterPageName(c.book, c.last, c.chapter).toStdString(),
                  c.next)
            << c.what;
    }
}

TEST(ChapterPageNames, ChapterOfAVerseText)
{
    struct Case {
        const char* verse;
        int chapter;
    } cases[] = {{"3:16", 3}, {"119:176", 119}, {"16", 0}, {":5", 0}, {"", 0},
                 {"x:1", 0},  {" 7:1", 7},       {"12a:3", 12}};
    for (const Case& c : cases)
        EXPECT_EQ(ChapterPageWriter::ChapterOfRow(QString::fromUtf8(c.verse)), c.chapter)
            << c.verse;
}

TEST(ChapterPages, PsalmsNameTheirIndexAndOthersSayChapter)
{
    for (int book : {19, 20}) {
        QString page;
        // For 3 chapters with chapter 2 current, the current chapter is shown in red without a
        // link and the others are linked.
        ChapterPageWriter::WriteChapterIndex(page, book, 3, 2);
        EXPECT_TRUE(page.startsWith(QStringLiteral(
            "<table width=100%><tr><td class=\"chapter\">")
            + (book == 19 ? "Psalms" : "Chapter")))
            << book;
        EXPECT_TRUE(page.contains(QStringLiteral("color:#EE0000;font-family:Verdana,Arial;\">2</font>")));
        EXPECT_FALSE(page.contains(QStringLiteral("href=\"B%1C002.htm\"").arg(book)));
        EXPECT_TRUE(page.contains(QStringLiteral("<a href=\"B%1C003.htm\">3</a>&nbsp;").arg(book)));
    }
}

TEST(ChapterPages, DatabaseTextIsEscaped)
{
    const fs::path out = testsupport::makeTempDir("escape");
    const std::vector<ChapterPageRow> rows = {
        {"Book <i>&\"", "1:<1>", "a <script>alert(1)</script> & \"b\""},
    };
    // Book 5, so the one chapter page is B05C001.htm.
    ASSERT_TRUE(ChapterPageWriter().WriteChapterPages(rows, true, 5, folderOf(out),
                                                      kTranslationYln, false)
                    .ok);
    // A Verse text "1:<1>" is chapter 1.
    const std::string page = readBytes(out / "B05C001.htm");
    // The title puts the translation name and the escaped book name in 《》, so markup from the
    // database reaches the page only as entities.
    EXPECT_NE(page.find("<TITLE>《Yolathan》《Book &lt;i&gt;&amp;&quot;》 </TITLE>"),
              std::string::npos);
    EXPECT_NE(page.find("<span class=\"title\">Book &lt;i&gt;&amp;&quot;</span>"),
              std::string::npos);
    EXPECT_NE(page.find("<tr><td class=\"v\">1:&lt;1&gt;</td><td>a &lt;script&gt;alert(1)"
                        "&lt;/script&gt; &amp; &quot;b&quot;</td></tr>\r\n"),
              std::string::npos);
    // No raw "<script>" survives anywhere in the page.
    EXPECT_EQ(page.find("<script>"), std::string::npos);
}

// A row without a chapter (a NULL Verse reads as empty text) is left out and reported; the
// verses around it all stay on their chapter's page, and no page "000" is written.
TEST(ChapterPages, RowsWithoutAChapterAreSkippedAndNoVerseIsLost)
{
    const fs::path out = testsupport::makeTempDir("chapter0");
    const std::vector<ChapterPageRow> rows = {
        {"Job", "1:1", "first"}, {"Job", "1:2", "second"}, {"Job", "", "null verse"},
        {"Job", "note", "no chapter"}, {"Job", "1:3", "third"}, {"Job", "2:1", "next"}};
    ChapterPageResult result = ChapterPageWriter().WriteChapterPages(rows, true, 18, folderOf(out),
                                                                     kTranslationWxdb, false);
    ASSERT_TRUE(result.ok);
    // Two pages: chapter 1 with its three verses, including 1:3 after the skipped rows, and
    // chapter 2.
    EXPECT_EQ(result.pagesWritten, 2);
    // Skipped rows are numbered from 1: the third and fourth rows.
    EXPECT_EQ(result.skippedRows, (std::vector<int>{3, 4}));
    EXPECT_FALSE(fs::exists(out / "B18C000.htm"));
    const std::string one = readBytes(out / "B18C001.htm");
    for (const char* verse : {"<td class=\"v\">1:1</td><td>first</td>",
                              "<td class=\"v\">1:2</td><td>second</td>",
                              "<td class=\"v\">1:3</td><td>third</td>"})
        EXPECT_NE(one.find(verse), std::string::npos) << verse;
    EXPECT_EQ(one.find("no chapter"), std::string::npos);
    EXPECT_NE(readBytes(out / "B18C002.htm").find("<td class=\"v\">2:1</td><td>next</td>"),
              std::string::npos);
}

// The three text writers of the pages.
TEST(ChapterPages, TextWritersEncodeTheWholeText)
{
    using Writer = bool (*)(std::string&, const QString&);
    const struct {
        const char* name;
        Writer write;
        std::string expected;
    } cases[] = {
        {"UTF-8", WriteUtf8Text, "\xE7\xA5\x9E\xE6\x84\x9B\xE4\xB8\x96\xE4\xBA\xBA a&\xC3\xA9"},
        {"Big5", WriteBig5Text, "\xAF\xAB\xB7\x52\xA5\x40\xA4\x48 a&?"},
        {"GB", WriteGbText, "\xC9\xF1\x90\xDB\xCA\xC0\xC8\xCB a&\xA8\xA6"},
    };
    for (const auto& c : cases) {
        // The file starts with "<p>", which checks that the writers append to the text rather than
        // replacing it.
        std::string file = "<p>";
        // The writer returns true even when a character had to be replaced.
        EXPECT_TRUE(c.write(file, QString::fromUtf8("神愛世人 a&é"))) << c.name;
        EXPECT_EQ(file, "<p>" + c.expected) << c.name;
    }
}

// A writer killed during a page write leaves its hidden temporary file; the next write of the
// folder removes the writer's own and nothing else.
TEST(ChapterPages, StaleTemporaryPagesOfTheWriterAreRemoved)
{
    const fs::path out = testsupport::makeTempDir("stale");
    // These names have the hidden form "." + a chapter page name + "." + six characters + ".tmp".
    // The book 1 file is removed too, though only book 31 is written, so the clean-up is not
    // limited to the current book.
    const char* const ours[] = {".B31C001.htm.Ab12Cd.tmp", ".B01C002.htm.zzzzzz.tmp"};
    // These are kept: a hidden .tmp whose middle is not a chapter page name, a different suffix,
    // and a name that is not hidden.
    const char* const others[] = {".css.css.Ab12Cd.tmp", ".B31C001.htm.swp", "notes.tmp",
                                  ".index.htm.Ab12Cd.tmp"};
    for (const char* name : ours)
        writeBytes(out / name, "cut page");
    for (const char* name : others)
        writeBytes(out / name, "someone else's");
    ChapterPageResult result = ChapterPageWriter().WriteChapterPages(
        kObadiah, true, 31, folderOf(out), kTranslationZem, false);
    ASSERT_TRUE(result.ok);
    for (const char* name : ours)
        EXPECT_FALSE(fs::exists(out / name)) << name;
    for (const char* name : others)
        EXPECT_TRUE(fs::exists(out / name)) << name;
    EXPECT_TRUE(fs::exists(out / "B31C001.htm"));
}

// Pages already in the folder, as an earlier run left them.
void writeOldPages(const fs::path& out)
{
    writeBytes(out / "B01C001.htm", "old page one");
    writeBytes(out / "B01C002.htm", "old page two");
}

TEST(ChapterPages, RefusedBooksWriteNothing)
{
    struct Case {
        const char* what;
        int encoding;
        bool complete;
    } cases[] = {{"rows cut short", kPageUtf8, false}, {"unknown encoding", 4, true},
                 {"no encoding", 0, true}};
    for (const Case& c : cases) {
        const fs::path out = testsupport::makeTempDir("refused");
        writeOldPages(out);
        ChapterPageResult result = ChapterPageWriter(c.encoding).WriteChapterPages(
            kGenesis, c.complete, 1, folderOf(out), kTranslationZem, false);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_FALSE(result.error.isEmpty()) << c.what;
        // A refused book writes no page, and the pages from the earlier run stay byte for byte.
        EXPECT_EQ(result.pagesWritten, 0) << c.what;
        EXPECT_EQ(readBytes(out / "B01C001.htm"), "old page one") << c.what;
        EXPECT_EQ(readBytes(out / "B01C002.htm"), "old page two") << c.what;
    }
}

TEST(ChapterPages, NoRowsWriteNoPage)
{
    const fs::path out = testsupport::makeTempDir("empty");
    ChapterPageResult result =
        ChapterPageWriter().WriteChapterPages({}, true, 1, folderOf(out), kTranslationZem, false);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.pagesWritten, 0);
    // No page and no temporary file is left, and the result is still ok.
    EXPECT_TRUE(fs::is_empty(out));
}

// A write that fails part-way (the file size limit of the process stops it, also for root)
// leaves the old page whole, reports the page, and ends the book.
TEST(ChapterPages, AFailedWriteLeavesTheOldPage)
{
    const fs::path out = testsupport::makeTempDir("failed");
    writeOldPages(out);
    std::vector<ChapterPageRow> rows = kGenesis;
    // A 20000-character first verse makes page one larger than the 4096-byte limit set below, so
    // the very first page write fails.
    rows[0].text = QString(20000, QLatin1Char('x'));

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring it
    // first makes the write fail with an error instead, and the limit is only lowered after that.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ChapterPageResult result =
        ChapterPageWriter().WriteChapterPages(rows, true, 1, folderOf(out), kTranslationZem, false);
    // The limit and the handler are restored right after the call, before any check, so the test's
    // own later writes are not capped.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failedPath.toStdString(), (out / "B01C001.htm").string());
    EXPECT_FALSE(result.error.isEmpty());
    // Page two is never attempted once page one fails, so nothing was written.
    EXPECT_EQ(result.pagesWritten, 0);
    EXPECT_EQ(readBytes(out / "B01C001.htm"), "old page one");
    EXPECT_EQ(readBytes(out / "B01C002.htm"), "old page two");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out))
        ++files;
    // Only the two old pages remain, so the failed write's temporary file was removed.
    EXPECT_EQ(files, 2u) << "a temporary file was left behind";
}

// Many books into one batch: nothing is in place until the batch commits.
TEST(ChapterPages, PagesOfABatchAppearAtItsCommit)
{
    const fs::path out = testsupport::makeTempDir("batch");
    writeOldPages(out);
    platform::FileBatch batch;
    ChapterPageWriter writer;
    // The writer puts its pages into this batch instead of the folder, so the batch has to outlive
    // both writes.
    writer.SetPageBatch(&batch);
    ASSERT_TRUE(writer.WriteChapterPages(kGenesis, true, 1, folderOf(out), kTranslationZem, false)
                    .ok);
    ASSERT_TRUE(writer.WriteChapterPages(kObadiah, true, 31, folderOf(out), kTranslationZem, false)
                    .ok);
    // Before the commit the old page is unchanged and the new book's page does not exist yet.
    EXPECT_EQ(readBytes(out / "B01C001.htm"), "old page one");
    EXPECT_FALSE(fs::exists(out / "B31C001.htm"));
    ASSERT_TRUE(batch.commit());
    // After the commit page two holds the new Genesis text.
    EXPECT_NE(readBytes(out / "B01C002.htm").find("Thus the heavens"), std::string::npos);
    EXPECT_TRUE(fs::exists(out / "B31C001.htm"));
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out))
        ++files;
    // B01C001, B01C002 and B31C001, with no temporary files left.
    EXPECT_EQ(files, 3u) << "a temporary file was left behind";
}

}  // namespace
