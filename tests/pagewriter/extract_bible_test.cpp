// The data step's extraction (tools/data/extract_bible.py), run on diatheke output from a stand-in
// diatheke: how it reads the raw module text, and that a text failing its checks stops the step
// loudly and writes no database.
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// SWORD's English book names as diatheke prints them, in canonical order.
const char* const kSwordBooks[66] = {
    "Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy", "Joshua", "Judges", "Ruth",
    "I Samuel", "II Samuel", "I Kings", "II Kings", "I Chronicles", "II Chronicles", "Ezra",
    "Nehemiah", "Esther", "Job", "Psalms", "Proverbs", "Ecclesiastes", "Song of Solomon",
    "Isaiah", "Jeremiah", "Lamentations", "Ezekiel", "Daniel", "Hosea", "Joel", "Amos",
    "Obadiah", "Jonah", "Micah", "Nahum", "Habakkuk", "Zephaniah", "Haggai", "Zechariah",
    "Malachi", "Matthew", "Mark", "Luke", "John", "Acts", "Romans", "I Corinthians",
    "II Corinthians", "Galatians", "Ephesians", "Philippians", "Colossians", "I Thessalonians",
    "II Thessalonians", "I Timothy", "II Timothy", "Titus", "Philemon", "Hebrews", "James",
    "I Peter", "II Peter", "I John", "II John", "III John", "Jude", "Revelation of John",
};

// The three modules the build reads. The failure cases below tie engKJV2006eb to messages starting
// "Zemora", engWEB2015eb to "Yolathan" and spaRV1909eb to "Wuxandi".
const char* const kModules[] = {"engKJV2006eb", "engWEB2015eb", "spaRV1909eb"};
// wholeText gives every module this verse at Genesis 1:1. The script compares the Zemora text
// against it, as the "Genesis 1:1 differs" case shows, and it must come out of the database
// unchanged.
const std::string kFirstVerse = "In the beginning God created the heaven and the earth.";

// The lines diatheke prints for each module.
using Fixture = std::map<std::string, std::vector<std::string>>;

// A whole text with the Zemora shape: 66 books, 1,189 chapters (18 a book, 19 in the last) and
// 31,102 verses (27 in the first 188 chapters, 26 in the others).
std::vector<std::string> wholeText()
{
    // Worked count: 65 books of 18 chapters plus 19 in the last gives 1,189 chapters. The first
    // 188 chapters hold 27 verses each (5,076) and the other 1,001 hold 26 each (26,026), 31,102
    // in all.
    std::vector<std::string> lines;
    // chapterIndex runs across books, not within one, so the 27-verse chapters are the first 188
    // of the whole text. These cover Genesis through part of book 11.
    int chapterIndex = 0;
    for (int book = 0; book < 66; ++book) {
        const int chapters = book == 65 ? 19 : 18;
        for (int chapter = 1; chapter <= chapters; ++chapter, ++chapterIndex) {
            // The last chapter, Revelation of John 19, has chapterIndex 1188 and so 26 verses.
            // That is why the database test expects 19:26 as ID 31102.
            const int verses = chapterIndex < 188 ? 27 : 26;
            for (int verse = 1; verse <= verses; ++verse) {
                std::ostringstream line;
                // Each line starts with the "Book chapter:verse: " prefix that the script splits
                // on. For example "I Samuel 3:7: ".
                line << kSwordBooks[book] << ' ' << chapter << ':' << verse << ": ";
                // Every other verse is wrapped in a <w> tag that the script must strip, leaving
                // "Verse chapter.verse". Genesis 1:2 is stored as "Verse 1.2".
                if (book == 0 && chapter == 1 && verse == 1)
                    line << kFirstVerse;
                else
                    line << "<w savlm=\"strong:H0001\">Verse</w> " << chapter << '.' << verse;
                lines.push_back(line.str());
            }
        }
    }
    return lines;
}

// Every module gets its own copy of the same text, so a failure case can change one module and
// leave the other two valid.
Fixture wholeFixture()
{
    Fixture fixture;
    for (const char* module : kModules)
        fixture[module] = wholeText();
    return fixture;
}

// exitCode stays -1 when the script timed out or did not exit normally, which keeps those outcomes
// apart from the script's own codes 0 and 1.
struct ScriptRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Starts the extraction script with a stand-in diatheke that prints the fixture's lines.
std::unique_ptr<QProcess> startExtract(const Fixture& fixture, const QStringList& arguments)
{
    // Each call gets a fresh folder, so the failing cases, which run at the same time, never share
    // a diatheke program or module texts.
    const fs::path dir = testsupport::makeTempDir("diatheke");
    const fs::path program = dir / "diatheke";
    // The shell program skips every argument except the value after -b and cats <module>.txt from
    // its own folder. A module with no file makes cat fail, and through exec the program's exit
    // status is cat's. The "diatheke fails" case relies on this.
    std::ofstream(program) << "#!/bin/sh\n"
                              "while [ $# -gt 0 ]; do\n"
                              "  case \"$1\" in -b) module=$2; shift 2;; *) shift;; esac\n"
                              "done\n"
                              "exec cat \"$(dirname \"$0\")/$module.txt\"\n";
    // owner_all replaces the permissions with read, write and execute for the owner, which the
    // script needs to run the program.
    fs::permissions(program, fs::perms::owner_all);
    for (const auto& [module, lines] : fixture) {
        std::ofstream text(dir / (module + ".txt"));
        for (const std::string& line : lines)
            text << line << '\n';
        // Each text ends with the module name in parentheses. ReadsTheRawModuleText strips that
        // line from its data file, so the line is not doubled.
        text << '(' << module << ")\n";
    }
    // The system's interpreter, as the build uses it (a python3 earlier in PATH may be a slow
    // wrapper).
    const QString python = fs::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                          : QStringLiteral("python3");
    // The process only starts here and keeps running in the background. The caller must pass it to
    // finish, and must keep the returned pointer alive until then.
    auto process = std::make_unique<QProcess>();
    // The argument order is: script path, the test's arguments, then --diatheke with this folder's
    // program.
    process->start(python,
                   QStringList{QString::fromStdString(
                       (testsupport::sourceDir() / "tools" / "data" / "extract_bible.py").string())}
                       + arguments
                       + QStringList{QStringLiteral("--diatheke"),
                                     QString::fromStdString(program.string())});
    return process;
}

// Waits at most 300,000 ms (five minutes). After a timeout it returns the default run with exit
// code -1 and no output.
ScriptRun finish(QProcess& process)
{
    ScriptRun run;
    if (!process.waitForFinished(300000))
        return run;
    // A crash counts as -1, not as the exit code Qt reports for it.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// The temporary QProcess lives until the end of this full expression, so it is still alive while
// finish waits on it.
ScriptRun extract(const Fixture& fixture, const QStringList& arguments)
{
    return finish(*startExtract(fixture, arguments));
}

// The build arguments with --force. The second run in WritesTheThreeDatabases leaves --force out
// to check that current databases are kept.
QStringList buildInto(const fs::path& out)
{
    return {QStringLiteral("build"), QStringLiteral("--force"), QStringLiteral("--out"),
            QString::fromStdString(out.string())};
}

// Binary mode keeps the bytes exact for the comparison with the expected file. A missing file
// reads as an empty string.
std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every row ends in a newline and its columns are joined by "|", with NULL shown as empty. If the
// open or the prepare fails, the result is an empty string, so the comparison fails instead of the
// test crashing.
std::string queryText(const fs::path& db, const char* sql)
{
    sqlite3* handle = nullptr;
    std::string result;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                    const unsigned char* text = sqlite3_column_text(stmt, c);
                    result += (c ? "|" : "") + std::string(text ? (const char*)text : "");
                }
                result += '\n';
            }
        }
        // This also runs when the prepare failed, with stmt still null. SQLite treats finalizing a
        // null statement as a no-op.
        sqlite3_finalize(stmt);
    }
    // The handle is closed even when the open failed, because sqlite3_open_v2 can still hand back
    // a handle that must be released.
    sqlite3_close(handle);
    return result;
}

// Headings, psalm titles, notes, speakers, pilcrows, a verse over two lines, a book outside the
// canon, a key with nothing after it and the glossary after the last verse.
TEST(ExtractBible, ReadsTheRawModuleText)
{
    const fs::path data = testsupport::testDataDir() / "pagewriter" / "diatheke";
    std::istringstream lines(readText(data / "engKJV2006eb.txt"));
    Fixture fixture;
    // The trailer line is dropped because startExtract appends it again.
    for (std::string line; std::getline(lines, line);) {
        if (line != "(engKJV2006eb)")
            fixture["engKJV2006eb"].push_back(line);
    }
    // dump prints one tab-separated row per verse: two-digit book number, chapter, verse and
    // cleaned text, as the expected rows in CleansTheVerseText show.
    ScriptRun run = extract(fixture, {QStringLiteral("dump"), QStringLiteral("--module"),
                                QStringLiteral("engKJV2006eb")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, readText(data / "engKJV2006eb.expected.tsv"));
}

// Markers of the source format that leak into the text go, with the blank of an opening one;
// both typographic single quotes are stored as the keyboard apostrophe, the double ones kept.
TEST(ExtractBible, CleansTheVerseText)
{
    const struct {
        const char* raw;
        const char* text;
    } cases[] = {
        {"Exodus 32:14: And the \\nd <w savlm=\"strong:H3068\">LORD</w></divineName> "
         "<w savlm=\"strong:H5162\">repented</w> of the evil.",
         "02\t32\t14\tAnd the LORD repented of the evil."},
        {"Exodus 6:3: but by my <w>name</w> \\nd <w>JEHOVAH</w></divineName> was I not known.",
         "02\t6\t3\tbut by my name JEHOVAH was I not known."},
        {"Leviticus 1:1: an \\add opening\\add* and a \\+wj closing\\+wj* marker.",
         "03\t1\t1\tan opening and a closing marker."},
        {"Matthew 1:1: the Lord\u2019s house, the servants\u2019 wages.",
         "40\t1\t1\tthe Lord's house, the servants' wages."},
        {"Matthew 1:2: He said, \u201cIt is written, \u2018You shall not.\u2019\u201d",
         "40\t1\t2\tHe said, \u201cIt is written, 'You shall not.'\u201d"},
    };
    Fixture fixture;
    // The expected rows keep the order the lines were given in: Exodus 32:14 comes before Exodus
    // 6:3. So dump does not sort by chapter.
    std::string expected;
    for (const auto& c : cases) {
        fixture["engKJV2006eb"].push_back(c.raw);
        expected += std::string(c.text) + "\n";
    }
    ScriptRun run = extract(fixture, {QStringLiteral("dump"), QStringLiteral("--module"),
                                      QStringLiteral("engKJV2006eb")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, expected);
}

TEST(ExtractBible, WritesTheThreeDatabases)
{
    // Each build writes its three databases into its own temporary folder.
    const fs::path out = testsupport::makeTempDir("databases");
    ScriptRun run = extract(wholeFixture(), buildInto(out));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* db : {"zem.db", "yln.db", "wxdb.db"}) {
        // Each database must hold 31,102 rows over 66 books, with IDs from 1 to 31,102. These are
        // the numbers wholeText was shaped to give.
        EXPECT_EQ(queryText(out / db, "SELECT COUNT(*), COUNT(DISTINCT Book), MIN(ID), MAX(ID) "
                                      "FROM Bible"),
                  "31102|66|1|31102\n")
            << db;
        // The columns are ID, Book, BookTitle, Verse and TextData. Book is zero-padded text, Verse
        // is "chapter:verse", and the SWORD name "Revelation of John" is stored as "Revelation".
        EXPECT_EQ(queryText(out / db, "SELECT * FROM Bible WHERE ID IN (1, 2, 31102)"),
                  "1|01|Genesis|1:1|" + kFirstVerse + "\n2|01|Genesis|1:2|Verse 1.2\n"
                  "31102|66|Revelation|19:26|Verse 19.26\n")
            << db;
        // Books 09, 62 and 64 are "I Samuel", "I John" and "III John" in kSwordBooks. Their titles
        // must come out with ordinals. The zero padding lets ORDER BY Book sort them numerically.
        EXPECT_EQ(queryText(out / db, "SELECT DISTINCT BookTitle FROM Bible WHERE Book IN "
                                      "('09', '62', '64') ORDER BY Book"),
                  "1st Samuel\n1st John\n3rd John\n")
            << db;
    }
    // The search and the book statement read the rows in ID order without a sort.
    const std::string select = "EXPLAIN QUERY PLAN SELECT Bible.ID, Bible.Book, Bible.BookTitle, "
                               "Bible.Verse, Bible.TextData FROM Bible WHERE ";
    const struct {
        const char* what;
        const char* where;
    } statements[] = {
        {"search of every book", "((Bible.Book >= '01') AND (Bible.Book <= '66'))  AND "
                                 "((Bible.TextData LIKE '%the%' )) ORDER BY Bible.ID"},
        {"search of some books", "((Bible.Book >= '40') AND (Bible.Book <= '66'))  AND "
                                 "((Bible.TextData LIKE '%faith%' )) ORDER BY Bible.ID"},
        {"book", "((Bible.Book = '19'))  ORDER BY Bible.ID"},
    };
    for (const auto& statement : statements) {
        // The plan is checked only on zem.db. queryText joins each plan row's columns, so a search
        // for the plan text works across them.
        const std::string plan = queryText(out / "zem.db", (select + statement.where).c_str());
        // A TEMP B-TREE in the plan would mean ORDER BY Bible.ID needs a separate sort. It must be
        // absent, so the scan itself yields rows in ID order.
        EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << statement.what << ": " << plan;
        EXPECT_NE(plan.find("SCAN Bible"), std::string::npos) << statement.what << ": " << plan;
    }
    // Databases newer than their inputs are left alone.
    const auto written = fs::last_write_time(out / "zem.db");
    // This run writes new module texts in a new folder and passes no --force. The test still
    // expects zem.db to keep its time.
    ScriptRun again = extract(wholeFixture(), {QStringLiteral("build"), QStringLiteral("--out"),
                                         QString::fromStdString(out.string())});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(fs::last_write_time(out / "zem.db"), written);
}

TEST(ExtractBible, ATextFailingItsChecksStopsTheStep)
{
    using Change = std::function<void(Fixture&)>;
    struct Case {
        const char* what;
        Change change;
        const char* message;
    };
    // Replaces every line that begins with key. The keys end in ':', so "Genesis 1:1:" does not
    // also hit "Genesis 1:10:".
    auto replaceLine = [](std::vector<std::string>& lines, const std::string& key,
                          const std::string& line) {
        for (std::string& l : lines) {
            if (l.rfind(key, 0) == 0)
                l = line;
        }
    };
    const Case cases[] = {
        {"Zemora one verse short", [](Fixture& f) { f["engKJV2006eb"].pop_back(); },
         "Zemora: 31101 verses, expected 31102"},
        {"Zemora one chapter short",
         [](Fixture& f) {
             // Each "Revelation of John 19:v" becomes "18:1v". For example 19:5 turns into 18:15.
             // Chapter 19 disappears, so 1,188 chapters remain while the line count stays the
             // same.
             for (std::string& l : f["engKJV2006eb"]) {
                 const std::string last = "Revelation of John 19:";
                 if (l.rfind(last, 0) == 0)
                     l = "Revelation of John 18:1" + l.substr(last.size());
             }
         },
         "Zemora: 1188 chapters, expected 1189"},
        {"Genesis 1:1 differs",
         [&](Fixture& f) {
             // Only the Zemora text has its first verse compared, so the changed wording must be
             // reported under that name.
             replaceLine(f["engKJV2006eb"], "Genesis 1:1:", "Genesis 1:1: In the beginning.");
         },
         "Zemora: Genesis 1:1 reads \"In the beginning.\""},
        {"a book missing",
         [](Fixture& f) {
             auto& lines = f["spaRV1909eb"];
             // Removes every line starting "Jude ". The message must give the count found (65) and
             // name the missing book.
             std::erase_if(lines, [](const std::string& l) { return l.rfind("Jude ", 0) == 0; });
         },
         "Wuxandi: 65 of 66 books found; missing: Jude"},
        {"a verse that comes out empty",
         [&](Fixture& f) {
             // Once the note is removed the verse has no text left, which the script must report.
             replaceLine(f["engWEB2015eb"], "Genesis 1:2:",
                         "Genesis 1:2: <note type=\"x\">only a note</note>");
         },
         "Yolathan: Genesis 1:2 is empty"},
        {"a verse twice",
         [](Fixture& f) {
             auto& lines = f["engWEB2015eb"];
             // Inserts a copy of the third line, Genesis 1:3, right after it.
             lines.insert(lines.begin() + 3, lines[2]);
         },
         "Yolathan: Genesis 1:3 appears twice"},
        {"an escaped angle bracket left in a verse",
         [&](Fixture& f) {
             // The message quotes "<", so the entity has been turned back into the character
             // before the markup check finds it.
             replaceLine(f["engWEB2015eb"], "Genesis 1:2:", "Genesis 1:2: a &lt;b&gt; c");
         },
         "Yolathan: Genesis 1:2 holds markup \"<\""},
        {"a backslash that is no marker",
         [&](Fixture& f) {
             // A lone backslash not followed by a marker name must be reported as markup, not
             // dropped.
             replaceLine(f["spaRV1909eb"], "Genesis 1:3:", "Genesis 1:3: a \\ b");
         },
         "Wuxandi: Genesis 1:3 holds markup \"\\\""},
        {"a brace",
         [&](Fixture& f) {
             replaceLine(f["engKJV2006eb"], "Genesis 1:4:", "Genesis 1:4: a {b} c");
         },
         "Zemora: Genesis 1:4 holds markup \"{\""},
        {"diatheke fails", [](Fixture& f) { f.erase("spaRV1909eb"); },
         "Wuxandi: diatheke failed for spaRV1909eb"},
    };
    // The cases run side by side.
    std::vector<std::pair<fs::path, std::unique_ptr<QProcess>>> runs;
    // Every case is started before any is waited on. Each has its own output folder and diatheke
    // folder.
    for (const Case& c : cases) {
        Fixture fixture = wholeFixture();
        c.change(fixture);
        const fs::path out = testsupport::makeTempDir("failing");
        runs.emplace_back(out, startExtract(fixture, buildInto(out)));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const fs::path& out = runs[i].first;
        // runs[i] was added in the same order as cases[i], so the index pairs each process with
        // its case.
        ScriptRun run = finish(*runs[i].second);
        // Every failing text must end the script with exit status 1, not 0 and not a crash.
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ":\n" << run.err;
        // The folder must stay empty: no database, not even for the two modules that passed their
        // checks.
        EXPECT_TRUE(fs::is_empty(out)) << c.what << ": a database was written";
    }
}

}  // namespace
