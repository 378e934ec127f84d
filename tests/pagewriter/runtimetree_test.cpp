// The runtime tree that the build's data step staged: the three databases, and the page folders
// with every file the reader expects in them. Read only.
#include "app/reader/booknames.h"
#include "app/reader/chapterpage.h"

#include "tests/support/sandbox.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QImage>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The six folders of the three databases' pages and read-aloud pages. "books" is handled on its
// own because its frameset names a different frame.
const char* const kPageFolders[] = {"zem", "zem/audio", "yln", "yln/audio", "wxdb", "wxdb/audio"};

// A missing file reads as an empty string, so later finds and substr calls fail the check instead
// of throwing.
std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One row of a query's answer, columns joined by "|".
std::vector<std::string> query(const fs::path& db, const std::string& sql)
{
    // Failures are reported with ADD_FAILURE, which lets the test go on and return what was read.
    std::vector<std::string> rows;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << db;
        sqlite3_close(handle);
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        ADD_FAILURE() << sqlite3_errmsg(handle) << " in " << sql;
    // If the prepare failed, stmt is null and the loop never steps.
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            const unsigned char* text = sqlite3_column_text(stmt, c);
            row += (c ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
        }
        rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    return rows;
}

// The first row, or an empty string when the query answers nothing or fails.
std::string one(const fs::path& db, const std::string& sql)
{
    std::vector<std::string> rows = query(db, sql);
    return rows.empty() ? std::string() : rows.front();
}

// The folder the build's data step staged. Every test here only reads from it.
fs::path stage()
{
    return testsupport::stageDir();
}

TEST(RuntimeTree, ZemoraIsTheWholeKingJamesText)
{
    const fs::path db = stage() / "Database" / "zem.db";
    ASSERT_TRUE(fs::exists(db)) << "the build's data step has not run";
    EXPECT_EQ(one(db, "SELECT COUNT(*), COUNT(DISTINCT Book), MAX(ID) FROM Bible"),
              "31102|66|31102");
    // substr up to the colon takes the chapter out of Verse. For example "22:21" gives "22". The
    // distinct book-and-chapter pairs must number 1,189.
    EXPECT_EQ(one(db, "SELECT COUNT(*) FROM (SELECT DISTINCT Book, "
                      "substr(Verse, 1, instr(Verse, ':') - 1) FROM Bible)"),
              "1189");
    EXPECT_EQ(one(db, "SELECT Book, BookTitle, Verse, TextData FROM Bible WHERE ID = 1"),
              "01|Genesis|1:1|In the beginning God created the heaven and the earth.");
    // In the real text the last verse is Revelation 22:21, unlike the test fixture's 19:26.
    EXPECT_EQ(one(db, "SELECT Book, BookTitle, Verse FROM Bible WHERE ID = 31102"),
              "66|Revelation|22:21");
}

TEST(RuntimeTree, EveryDatabaseHoldsTheSixtySixBooksAsTheReaderNamesThem)
{
    for (const char* name : {"zem.db", "yln.db", "wxdb.db"}) {
        const fs::path db = stage() / "Database" / name;
        ASSERT_TRUE(fs::exists(db)) << db;
        // With DISTINCT and ORDER BY ID, each book appears once in text order. Book 1 is expected
        // first.
        std::vector<std::string> books =
            query(db, "SELECT DISTINCT Book, BookTitle FROM Bible ORDER BY ID");
        ASSERT_EQ(books.size(), 66u) << name;
        for (int book = 1; book <= 66; ++book) {
            char key[4];
            // "%02d" pads the number to the stored key. For example book 9 gives "09".
            std::snprintf(key, sizeof key, "%02d", book);
            // Each stored title must equal the name the reader shows for that book number.
            EXPECT_EQ(books[size_t(book - 1)],
                      std::string(key) + "|" + booknames::BookName(book).toStdString())
                << name;
        }
        // IDs run without gaps; no verse is empty or carries markup, pilcrows or doubled blanks.
        EXPECT_EQ(one(db, "SELECT MAX(ID) = COUNT(*), MIN(ID) FROM Bible"), "1|1") << name;
        // The checks, in order: a blank-only verse, a '<', a pilcrow, two blanks in a row, leading
        // or trailing blanks, and a Verse without a character on each side of a colon.
        EXPECT_EQ(one(db, "SELECT COUNT(*) FROM Bible WHERE trim(TextData) = '' OR TextData "
                          "LIKE '%<%' OR TextData LIKE '%¶%' OR TextData LIKE '%  %' OR "
                          "TextData <> trim(TextData) OR Verse NOT LIKE '%_:_%'"),
                  "0")
            << name;
    }
}

TEST(RuntimeTree, EveryFolderHasTheFilesTheReaderExpects)
{
    const std::vector<std::string> pageFolderFiles = {
        "index.htm", "index2.htm", "css.css", "main.css", "Image1.jpg", "prev.gif", "up.gif",
        "next.gif",
        // Style sheets of the four families, small and big.
        "css-blue-win7-small.css", "css-blue-win7-big.css", "css-blue-white-win7-small.css",
        "css-blue-white-win7-big.css", "css-green-white-win7-small.css",
        "css-green-white-win7-big.css", "css-milky-yellow-small.css", "css-milky-yellow-big.css",
        // Contents pages of the themes.
        "index-light-purple.htm", "index-light-blue.htm", "index-green.htm", "index-yellow.htm",
        "index-pink.htm", "index-orange.htm", "index-blue.htm", "index-purple.htm",
        // Background images of the themes.
        "ImageDefault.jpg", "ImageBlue.jpg", "ImageGreen.jpg", "ImagePurple.jpg",
        "ImageYellow.jpg", "ImagePink.jpg", "ImageOrange.jpg", "ImageSilver.jpg",
        "Image-green-bird-1.jpg", "Image-green-bird-2.jpg", "Image-blue1-win7.jpg",
        "Image-blue2-win7.jpg", "Image-purple1-win7.jpg", "Image-purple2-win7.jpg",
        "Image-fruits-glassware.jpg", "Image-milky-yellow.jpg", "Image-milky-pink.jpg",
        "Image-purple-grape.jpg", "Image-watermelon-yellow.jpg", "Image-rice-white.jpg"};
    // Every folder in kPageFolders must hold every listed file.
    for (const char* folder : kPageFolders) {
        for (const std::string& file : pageFolderFiles) {
            const fs::path path = stage() / folder / file;
            ASSERT_TRUE(fs::exists(path)) << path;
            // QImage gives a null image for a file it cannot decode, so a truncated or misnamed
            // picture fails here.
            if (file.ends_with(".jpg") || file.ends_with(".gif")) {
                QImage image(QString::fromStdString(path.string()));
                EXPECT_FALSE(image.isNull()) << path;
                if (file.ends_with(".gif")) {
                    // up.gif must be 20×20 pixels. prev.gif and next.gif must be 70×20.
                    EXPECT_EQ(image.size(), file == "up.gif" ? QSize(20, 20) : QSize(70, 20))
                        << path;
                }
            }
        }
    }
    // The milky sheets keep the placeholder colour that the themes replace: twice in borders,
    // five times alone.
    const std::string milky = readText(stage() / "zem" / "css-milky-yellow-small.css");
    size_t placeholders = 0;
    // The search resumes one byte past each hit. "#000044;" cannot overlap itself, so each
    // occurrence is counted once.
    for (size_t at = milky.find("#000044;"); at != std::string::npos;
         at = milky.find("#000044;", at + 1))
        ++placeholders;
    EXPECT_EQ(placeholders, 7u);
    // Equal counts of '\n' and '\r' mean every line end carries its carriage return.
    EXPECT_EQ(std::count(milky.begin(), milky.end(), '\n'),
              std::count(milky.begin(), milky.end(), '\r'))
        << "line ends are CRLF";

    const char* const bibleSheets[] = {
        "bible.css", "bibleDefault.css", "bibleBlue.css", "bibleGreen.css", "biblePurple.css",
        "bibleYellow.css", "biblePink.css", "bibleOrange.css", "bibleSilver.css",
        "bibleDeepBlue.css", "bibleDeepPurple.css", "bibleMilkyYellow.css", "bibleMilkyPink.css",
        "bibleWatermelonYellow.css", "bibleRiceWhite.css"};
    // The Bible style sheets live once under books/style, not in each page folder.
    for (const char* sheet : bibleSheets)
        EXPECT_TRUE(fs::exists(stage() / "books" / "style" / sheet)) << sheet;
    EXPECT_TRUE(fs::exists(stage() / "config" / "blank.htm"));
    for (const char* folder : {"resource", "export"})
        EXPECT_TRUE(fs::is_directory(stage() / folder)) << folder;
}

TEST(RuntimeTree, TheReadingsOfAFewChaptersShip)
{
    // Three recordings, named by book and chapter: Genesis 1, Psalms 23 and John 1.
    for (const char* name : {"B01C001.mp3", "B19C023.mp3", "B43C001.mp3"}) {
        const fs::path mp3 = stage() / "zem" / "audio" / "mp3" / name;
        ASSERT_TRUE(fs::exists(mp3)) << mp3;
        const std::string head = readText(mp3).substr(0, 3);
        // An mp3 file starts either with an ID3 tag or with a frame whose first byte is 0xFF. The
        // size check rejects empty or stub files.
        EXPECT_TRUE(head == "ID3" || (head.size() == 3 && (unsigned char)head[0] == 0xFF))
            << mp3 << " is not an mp3 file";
        EXPECT_GT(fs::file_size(mp3), 20000u) << mp3;
    }
    // The Psalm 23 read-aloud page must point its EMBED at the recording with a path relative to
    // its folder.
    EXPECT_NE(readText(stage() / "zem" / "audio" / "B19C023.htm")
                  .find("<EMBED SRC=\"mp3/B19C023.mp3\""),
              std::string::npos);
}

// The links of a page that stay inside its folder (fragments and other frames' targets aside).
std::set<std::string> localLinks(const std::string& html)
{
    // Attributes are found in a lowercased copy, but the link is cut from the original at the same
    // offset. Lowercasing byte by byte keeps the offsets the same.
    std::string lower = html;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    std::set<std::string> links;
    for (const std::string attribute : {"href=\"", "src=\""}) {
        for (size_t at = lower.find(attribute); at != std::string::npos;
             at = lower.find(attribute, at + 1)) {
            const size_t start = at + attribute.size();
            // A link ends at its closing quote or its '#'. So "B01C003.htm#Top" yields
            // "B01C003.htm", and "#Top" alone yields an empty link.
            const size_t end = html.find_first_of("\"#", start);
            const std::string link = html.substr(start, end - start);
            // Empty links and any link with a ':' (a scheme such as http: or javascript:) are
            // skipped.
            if (!link.empty() && link.find(':') == std::string::npos)
                links.insert(link);
        }
    }
    return links;
}

// From the table of contents, the links of the pages lead to every chapter page of the folder,
// every link leads to a file that is there, and every chapter page leads back to the contents.
TEST(RuntimeTree, TheContentsLeadThroughEveryChapterAndBack)
{
    const std::regex chapterPage(R"(B\d\dC\d\d\d\.htm)");
    // "books" is included here: its compare pages must be reachable the same way.
    for (std::string folder : {"zem", "zem/audio", "yln", "yln/audio", "wxdb", "wxdb/audio",
                               "books"}) {
        const fs::path dir = stage() / folder;
        std::set<std::string> onDisk;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (std::regex_match(name, chapterPage))
                onDisk.insert(name);
        }
        // Each folder must hold one page per chapter, 1,189 in all.
        EXPECT_EQ(onDisk.size(), 1189u) << folder;

        std::set<std::string> reached;
        // queue is used as a stack, so the walk goes depth first. seen keeps each page from being
        // read twice.
        std::vector<std::string> queue = {"index.htm"};
        std::set<std::string> seen(queue.begin(), queue.end());
        while (!queue.empty()) {
            const std::string page = queue.back();
            queue.pop_back();
            const std::string html = readText(dir / page);
            if (std::regex_match(page, chapterPage)) {
                reached.insert(page);
                EXPECT_NE(html.find("href=\"index.htm\""), std::string::npos)
                    << folder << "/" << page << " has no way back to the contents";
            }
            for (const std::string& link : localLinks(html)) {
                // Most read-aloud pages have no recording; their players find nothing.
                if (link.starts_with("mp3/"))
                    continue;
                // A link to a missing file is reported here and is not followed further.
                EXPECT_TRUE(fs::exists(dir / link)) << folder << "/" << page << " -> " << link;
                // Only .htm pages that exist are followed. Style sheets and images are only
                // checked to exist.
                if (link.ends_with(".htm") && seen.insert(link).second && fs::exists(dir / link))
                    queue.push_back(link);
            }
        }
        // Every chapter page on disk must be reached from index.htm, and no other page may match
        // the chapter pattern.
        EXPECT_EQ(reached, onDisk) << folder;
    }
}

TEST(RuntimeTree, TheFramesetsNameTheFramesTheReaderNavigates)
{
    for (const char* folder : kPageFolders) {
        // In each page folder, the frameset's frame must be named "bible" and open at Genesis 1.
        const std::string html = readText(stage() / folder / "index2.htm");
        EXPECT_NE(html.find("<FRAME name=\"bible\" src=\"B01C001.htm\">"), std::string::npos)
            << folder;
    }
    // The compare folder names its frame "mainFrame". ChooseTargetFrame in the pane tests sends
    // compared chapters to that frame.
    EXPECT_NE(readText(stage() / "books" / "index.htm")
                  .find("<FRAME name=\"mainFrame\" src=\"B01C001.htm\">"),
              std::string::npos);
    // The compare page of a chapter holds its verse in each translation.
    const std::string john = readText(stage() / "books" / "B43C001.htm");
    for (const char* text : {"<td>In the beginning was the Word, and the Word was with God, and "
                             "the Word was God.</td>",
                             "<td lang=\"es\">EN el principio era el Verbo"})
        EXPECT_NE(john.find(text), std::string::npos) << text;
}

}  // namespace
