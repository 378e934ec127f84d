// The exported hit page byte for byte, its row colours, the clipboard texts, and the chapter pages
// that the maintenance words write in Big5 and GB.
#include "app/control/cquorvanectrl.h"
#include "app/control/ctablechooserdialog.h"
#include "app/reader/cbiblesearchdialog.h"
#include "app/reader/chapterpage.h"
#include "app/reader/hitexport.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "tests/reader/qstring_print.h"
#include "tests/reader/search_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>

#include <filesystem>
#include <pwd.h>
#include <sys/fsuid.h>
#include <unistd.h>

namespace {


// Two verses with markup characters and a '*' of their own, in a database of their own.
int32_t twoVerseConnection()
{
    // The connection is made once and kept in a static; a later call reuses it as long as
    // qv_SQLInit on it reports true, and otherwise the lambda below builds the database and
    // connects again.
    static int32_t connection = 0;
    if (connection && qv_SQLInit(connection, 0))
        return connection;
    connection = [] {
        // Three rows, but only Genesis 1:1 and John 3:16 contain "faith" in some case; the Psalms
        // row is there for the apostrophe search, written with the SQL doubling as 'Lord''s'.
        const auto db = testsupport::makeTempDir("export") / "two.db";
        testsupport::sqliteExec(db,
                                "CREATE TABLE Bible (ID INTEGER, Book TEXT, BookTitle TEXT, "
                                "Verse TEXT, TextData TEXT);\n"
                                "INSERT INTO Bible VALUES (1, '01', 'Genesis', '1:1', "
                                "'a <b> & \"faith\" *');\n"
                                "INSERT INTO Bible VALUES (2, '43', 'John', '3:16', "
                                "'Faith is FAITH');\n"
                                "INSERT INTO Bible VALUES (3, '19', 'Psalms', '23:1', "
                                "'The Lord''s my shepherd');\n");
        // The DSN must be registered before qv_SQLConnect, which finds the database by this name
        // alone.
        testsupport::registerSqliteDsn("Export Test Bible", db);
        qv_SQLLibStart();
        qv_SQLInit(0, 0);
        return qv_SQLConnect(nullptr, u"DSN=Export Test Bible", nullptr, 0, 0, 0);
    }();
    return connection;
}

// Fixture shared by the export and clipboard tests: a pane attached to an owner control, already
// searched for "faith" on the two-verse database.
struct TwoHits {
    CQuorvaneCtrl owner;
    CBibleSearchDialog pane;
    TwoHits()
    {
        // The owner is set before the search runs; the destructor clears it again before the
        // members are destroyed.
        pane.SetOwner(&owner);
        pane.QueryEdit()->setText(QStringLiteral("faith"));
        // Two hits: rows 1 and 2 match case-insensitively, and row 3 has no "faith".
        EXPECT_EQ(pane.SearchOnConnection(twoVerseConnection()), 2);
    }
    ~TwoHits() { pane.SetOwner(nullptr); }
};

// Fixed start of every exported page, up to the colour rules that depend on the row scheme; every
// line ends in CRLF.
const char kHead[] =
    "<HTML>\r\n<HEAD><META HTTP-EQUIV=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
    "<TITLE>\r\n</TITLE>\r\n<STYLE type=text/css>\r\n<!--\r\n"
    "a:link {\r\n\tfont-family: Verdana, Arial, Helvetica, sans-serif;\r\n\tfont-size: 14px;\r\n"
    "\tcolor: #000000;\r\n}\r\n"
    "a:visited {\r\n\tfont-family: Verdana, Arial, Helvetica, sans-serif;\r\n\tfont-size: 14px;\r\n"
    "\tcolor: #000000;\r\n}\r\n"
    "a:hover {\r\n\tfont-family: Verdana, Arial, Helvetica, sans-serif;\r\n\tfont-size: 14px;\r\n"
    "\tcolor: #FFFFFF;\r\n\tbackground-color: #000000;\r\n}\r\n"
    "a:active {\r\n\tfont-family: Verdana, Arial, Helvetica, sans-serif;\r\n\tfont-size: 14px;\r\n"
    "\tcolor: #FFFFFF;\r\n\tbackground-color: #000000;\r\n}\r\n"
    ".DefaultTableStyle {\r\n\tfont-family: Georgia,Verdana,Arial;\r\n\tfont-size: 16px;\r\n"
    "\tBORDER-RIGHT: #000000 1px solid; BORDER-TOP: #000000 1px solid; BORDER-LEFT: #000000 1px "
    "solid; BORDER-BOTTOM: #000000 1px solid; BACKGROUND-COLOR: #ffffff;\r\n}\r\n";

// Closes the style block and opens the table with one header row naming the three columns, each
// cell padded to its width by blank.gif.
const char kTable[] =
    "// -->\r\n</STYLE></HEAD>\r\n"
    "<BODY LEFTMARGIN=6 RIGHTMARGIN=6 TOPMARGIN=6 BOTTOMMARGIN=6 MARGINWIDTH=6 MARGINHEIGHT=6 "
    "BGCOLOR=\"#EEEEEE\" TEXT=\"#000000\" >\r\n"
    "<TABLE class=DefaultTableStyle BORDER=0 CELLSPACING=1 CELLPADDING=3 WIDTH=\"900\">\r\n"
    "<TR>\r\n"
    "<TD class=NameText COLSPAN=1 ALIGN=LEFT VALIGN=TOP WIDTH=\"130\"><IMG SRC=\"blank.gif\" "
    "BORDER=0 WIDTH=\"130\" HEIGHT=1 HSPACE=\"0\" VSPACE=\"0\"><BR>BookTitle</TD>\r\n"
    "<TD class=NameText COLSPAN=1 ALIGN=LEFT VALIGN=TOP WIDTH=\"70\"><IMG SRC=\"blank.gif\" "
    "BORDER=0 WIDTH=\"70\" HEIGHT=1 HSPACE=\"0\" VSPACE=\"0\"><BR>Verse</TD>\r\n"
    "<TD class=NameText COLSPAN=1 ALIGN=LEFT VALIGN=TOP WIDTH=\"700\"><IMG SRC=\"blank.gif\" "
    "BORDER=0 WIDTH=\"700\" HEIGHT=1 HSPACE=\"0\" VSPACE=\"0\"><BR>TextData</TD>\r\n"
    "</TR>\r\n";

TEST(HitExport, PageBytesOfTwoHits)
{
    TwoHits hits;
    // Scheme 1231 with two-colour rows off: the expected style below has one TD.Row rule, and
    // every cell is class Row.
    hits.pane.m_nRowColor = 1231;
    hits.pane.m_bTwoColorRows = 0;
    const auto folder = testsupport::makeTempDir("page");
    const QString path = QString::fromStdString((folder / "hits.htm").string());
    ASSERT_TRUE(hits.pane.WriteHitsHtml(path));
    std::string bytes;
    ASSERT_TRUE(platform::readFile(path.toStdString(), bytes));
    // The page is UTF-8 with a byte order mark. The verse markup is written as entities, each
    // "faith" in any case is wrapped in a red font, the '*' stays as it is, and no CRLF follows
    // the closing HTML tag.
    const std::string expected =
        std::string("\xEF\xBB\xBF") + kHead +
        "TD.NameText {\r\n\tFONT-WEIGHT: bold; COLOR: white; BACKGROUND-COLOR: #7EA046;\r\n}\r\n"
        "TD.Row {\r\n BACKGROUND-COLOR: #D3FAB9;\r\n}\r\n" +
        kTable +
        "<TR>\r\n<TD class=Row ALIGN=LEFT VALIGN=TOP>Genesis</TD>\r\n"
        "<TD class=Row ALIGN=LEFT VALIGN=TOP>1:1</TD>\r\n"
        "<TD class=Row ALIGN=LEFT VALIGN=TOP>a &lt;b&gt; &amp; &quot;<font color=red>faith</font>"
        "&quot; *</TD>\r\n</TR>\r\n"
        "<TR>\r\n<TD class=Row ALIGN=LEFT VALIGN=TOP>John</TD>\r\n"
        "<TD class=Row ALIGN=LEFT VALIGN=TOP>3:16</TD>\r\n"
        "<TD class=Row ALIGN=LEFT VALIGN=TOP><font color=red>Faith</font> is "
        "<font color=red>FAITH</font></TD>\r\n</TR>\r\n"
        "</TABLE>\r\n</BODY>\r\n</HTML>";
    EXPECT_EQ(bytes, expected);
}

TEST(HitExport, ApostropheInATermReachesTheDatabaseDoubled)
{
    TwoHits hits;
    // The apostrophe must reach the SQL doubled, or the LIKE statement breaks; only the Psalms row
    // matches.
    hits.pane.QueryEdit()->setText(QStringLiteral("Lord's"));
    EXPECT_EQ(hits.pane.SearchOnConnection(twoVerseConnection()), 1);
    // The clipboard form is the book title and verse in 【】, a blank, then the verse text
    // unescaped.
    EXPECT_EQ(hits.pane.HitClipboardText(false), QStringLiteral("【Psalms 23:1】 The Lord's my shepherd"));
}

TEST(HitExport, RowSchemesAndTwoColors)
{
    // Each scheme gives a header colour and a Row1 colour; 0 and 1236 expect the same colours as
    // 1230.
    const struct {
        int color;
        const char* header;
        const char* row1;
    } cases[] = {{1230, "#013DA4", "#B8E8FF"}, {1233, "#FF9900", "#FFD8AD"},
                 {1235, "#9898FF", "#DDDDFF"}, {0, "#013DA4", "#B8E8FF"},
                 {1236, "#013DA4", "#B8E8FF"}};
    TwoHits hits;
    searchstatement::Terms terms;
    for (const auto& c : cases) {
        const QString page = hitexport::HitsPageHtml(hits.pane.Snapshot(), terms, true, c.color, true);
        EXPECT_TRUE(page.contains(QStringLiteral("BACKGROUND-COLOR: ") + c.header + ";")) << c.color;
        EXPECT_TRUE(page.contains(QStringLiteral("TD.Row1 {\r\n BACKGROUND-COLOR: ") + c.row1))
            << c.color;
        // Two hits of three columns each: with two-colour rows, the first hit's three cells are
        // Row1 and the second's are Row2.
        EXPECT_EQ(page.count(QStringLiteral("<TD class=Row1 ")), 3);
        EXPECT_EQ(page.count(QStringLiteral("<TD class=Row2 ")), 3);
    }
    // A null snapshot still gives a closed page that holds only the header row, so exactly one
    // <TR>.
    const QString empty = hitexport::HitsPageHtml(nullptr, terms, true, 1230, false);
    EXPECT_TRUE(empty.endsWith(QStringLiteral("</TR>\r\n</TABLE>\r\n</BODY>\r\n</HTML>")));
    EXPECT_EQ(empty.count(QStringLiteral("<TR>")), 1);
}

TEST(HitExport, UnwritablePathReportsFailure)
{
    TwoHits hits;
    // The missing parent folders are not made; the write reports false.
    EXPECT_FALSE(hits.pane.WriteHitsHtml(QStringLiteral("/nonexistent-folder/x/hits.htm")));
}

TEST(HitExport, BlankGifBesideThePageIsKept)
{
    const auto folder = testsupport::makeTempDir("gif");
    const auto gif = folder / "blank.gif";
    // A blank.gif already beside the page must survive CopyBlankGif byte for byte.
    ASSERT_TRUE(platform::replaceFile(gif.string(), "mine"));
    CBibleSearchDialog::CopyBlankGif(QString::fromStdString((folder / "page.htm").string()));
    std::string bytes;
    ASSERT_TRUE(platform::readFile(gif.string(), bytes));
    EXPECT_EQ(bytes, "mine");
}

TEST(HitExport, ExportFolderFallsBackToTheDocumentsFolder)
{
    const auto dir = testsupport::makeTempDir("exportfolder");
    const QString documents = QString::fromStdString((dir / "Documents").string());
    const QString writable = QString::fromStdString((dir / "tree" / "export").string());
    // A writable folder that does not exist yet is created and returned with a trailing '/'.
    EXPECT_EQ(hitexport::ChooseExportFolder(writable, documents), writable + u'/');
    EXPECT_TRUE(std::filesystem::is_directory(dir / "tree" / "export"));

    // A folder that cannot be made: a file stands where its parent should be.
    ASSERT_TRUE(platform::replaceFile((dir / "plainfile").string(), "x"));
    // Creating this path fails because "plainfile" is a regular file, so the documents folder is
    // offered instead.
    const QString impossible = QString::fromStdString((dir / "plainfile" / "export").string());
    EXPECT_EQ(hitexport::ChooseExportFolder(impossible, documents), documents + u'/');

    // An installed folder that refuses the user's files (checked as "nobody" where the test runs
    // as root, which the mode bits would not stop).
    const auto locked = dir / "installed" / "export";
    std::filesystem::create_directories(locked);
    // Read and enter only, with no write bit for anyone, so the user's files are refused.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_exec |
                                             std::filesystem::perms::others_read |
                                             std::filesystem::perms::others_exec);
    // Root ignores mode bits, so the check runs with the filesystem uid of "nobody"; without that
    // user the case is skipped.
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() == 0 && !nobody)
        GTEST_SKIP() << "running as root without a user \"nobody\" to check as";
    // The folders on the way must let that user through.
    for (auto p = locked.parent_path();
         p != p.root_path() && p != std::filesystem::temp_directory_path(); p = p.parent_path())
        std::filesystem::permissions(p, std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
    // setfsuid returns the previous filesystem uid, which is kept for the restore; a non-root run
    // is left as it is.
    const uid_t oldUid = ::geteuid() == 0 ? ::setfsuid(nobody->pw_uid) : 0;
    const QString chosen =
        hitexport::ChooseExportFolder(QString::fromStdString(locked.string()), documents);
    // The uid is restored before the expectation, so a failure cannot leave the process as
    // "nobody".
    if (::geteuid() == 0)
        ::setfsuid(oldUid);
    EXPECT_EQ(chosen, documents + u'/');
}

// The documents folder offered in place of a refused export folder exists and is named whole, so
// that the save dialog opens in it with the file's name alone.
TEST(HitExport, OfferedDocumentsFolderIsMadeAndNamedWhole)
{
    // Neither home nor Documents exists yet; ChooseExportFolder must create the documents folder
    // it offers.
    const auto dir = testsupport::makeTempDir("documents");
    ASSERT_TRUE(platform::replaceFile((dir / "plainfile").string(), "x"));
    const QString refused = QString::fromStdString((dir / "plainfile" / "export").string());
    const auto documents = dir / "home" / "Documents";
    const QString folder =
        hitexport::ChooseExportFolder(refused, QString::fromStdString(documents.string()));
    EXPECT_EQ(folder, QString::fromStdString(documents.string()) + u'/');
    EXPECT_TRUE(std::filesystem::is_directory(documents));

    // The dialog splits the full path it is given into its start directory and the name shown in
    // the file-name box.
    CSaveXMLDialog dialog(FALSE, QStringLiteral("htm"), folder + QStringLiteral("search_results.htm"),
                          OFN_HIDEREADONLY, QStringLiteral("HTML Files (*.htm)||"), nullptr);
    EXPECT_EQ(dialog.directory().absolutePath().toStdString(), documents.string());
    const auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text().toStdString(), "search_results.htm");
}

TEST(HitClipboard, OneHitAndAllHits)
{
    TwoHits hits;
    // The current hit after the search is the first one, Genesis.
    ASSERT_TRUE(hits.pane.CopyCurrentHit());
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("【Genesis 1:1】 a <b> & \"faith\" *"));
    hits.pane.CopyAllHits();
    // Each hit is followed by CRLF, the last one included.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("【Genesis 1:1】 a <b> & \"faith\" *\r\n【John 3:16】 Faith is FAITH\r\n"));
    // No current hit: nothing is copied.
    hits.pane.QueryEdit()->setText(QStringLiteral("zzqqxx"));
    // A term found nowhere leaves no current hit, so CopyCurrentHit returns false and leaves the
    // clipboard alone.
    hits.pane.SearchOnConnection(twoVerseConnection());
    QApplication::clipboard()->setText(QStringLiteral("old"));
    EXPECT_FALSE(hits.pane.CopyCurrentHit());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("old"));
}

TEST(MaintenanceWords, BookPagesInBig5AndGb)
{
    CBibleSearchDialog pane;
    const struct {
        int encoding;
        unsigned codePage;
    } cases[] = {{kPageBig5, platform::CP_BIG5}, {kPageGb, platform::CP_GBK}};
    for (const auto& c : cases) {
        // Each encoding writes into a fresh folder so that its files are checked alone.
        const auto folder = testsupport::makeTempDir("pages");
        pane.m_nPageEncoding = c.encoding;
        ASSERT_TRUE(pane.GenerateBookPages(searchtest::Connection(), 57,
                                           QString::fromStdString(folder.string()) + "/", 2, 0));
        std::string bytes;
        ASSERT_TRUE(platform::readFile((folder / "B57C001.htm").string(), bytes));
        // rfind at 0 is a starts-with test: these pages carry no byte order mark.
        EXPECT_EQ(bytes.rfind("<HTML>", 0), 0u) << "no byte order mark";
        std::string title;
        // The expected title is encoded with the same code page, so the search is over bytes and
        // not over decoded text.
        platform::encodeCodePage(u"《Zemora》《Philemon》", c.codePage, title);
        EXPECT_NE(bytes.find(title), std::string::npos) << c.codePage;
        // Only the first chapter page of book 57 is expected.
        EXPECT_FALSE(std::filesystem::exists(folder / "B57C002.htm"));
    }
}

// The progress hook asks the query to stop on its first call.
void stopAtOnce(void*)
{
    qv_SQLSetQueryStatus(QUERYSTATUS_STOP);
}

TEST(MaintenanceWords, StoppedBookIsNotWritten)
{
    const int32_t connection = searchtest::LongBookConnection();
    ASSERT_NE(connection, 0);

    CBibleSearchDialog pane;
    pane.m_nPageEncoding = kPageUtf8;
    const auto folder = testsupport::makeTempDir("stopped");
    const QString target = QString::fromStdString(folder.string()) + "/";
    // The previous hook is kept and put back after the stopped run, so the second, unstopped call
    // runs normally.
    const auto previous = qv_SQLSetProgressHook(&stopAtOnce, nullptr);
    EXPECT_FALSE(pane.GenerateBookPages(connection, 1, target, 2, 0));
    qv_SQLSetProgressHook(previous, nullptr);
    // A stopped book leaves the folder empty, with no partial page.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    // Not stopped, the same book is written.
    EXPECT_TRUE(pane.GenerateBookPages(connection, 1, target, 2, 0));
    EXPECT_TRUE(std::filesystem::exists(folder / "B01C001.htm"));
}

}  // namespace
