// Colour themes: which of the theme's files lands on which fixed name in every page folder, the
// generated sheets, and the built-in sheet writer's two replacement passes.
#include "app/control/cbrowserworkspace.h"
#include "app/reader/cbiblesearchdialog.h"
#include "app/reader/cqvsbrowserapp.h"
#include "tests/control/pagefolders.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The check in the theme table treats the first four folders as the ones that get a generated
// sheet, so their order matters.
const char* const kFolders[] = {"zem/audio", "yln/audio", "zem", "yln", "wxdb", "wxdb/audio"};
// Every folder holds all of these sources, so any theme can copy from any folder.
const char* const kFolderFiles[] = {
    "css-blue-win7-small.css", "css-blue-win7-big.css", "css-blue-white-win7-small.css",
    "css-blue-white-win7-big.css", "css-green-white-win7-small.css", "css-green-white-win7-big.css",
    "css-milky-yellow-small.css", "css-milky-yellow-big.css", "index-light-purple.htm",
    "index-light-blue.htm", "index-green.htm", "index-yellow.htm", "index-pink.htm",
    "index-orange.htm", "index-blue.htm", "index-purple.htm", "ImageDefault.jpg", "ImageBlue.jpg",
    "ImageGreen.jpg", "ImagePurple.jpg", "ImageYellow.jpg", "ImagePink.jpg", "ImageOrange.jpg",
    "ImageSilver.jpg", "Image-green-bird-1.jpg", "Image-green-bird-2.jpg", "Image-blue1-win7.jpg",
    "Image-blue2-win7.jpg", "Image-purple1-win7.jpg", "Image-purple2-win7.jpg",
    "Image-fruits-glassware.jpg", "Image-milky-yellow.jpg", "Image-milky-pink.jpg",
    "Image-purple-grape.jpg", "Image-watermelon-yellow.jpg", "Image-rice-white.jpg"};
// Sources for books/style/bible.css.
const char* const kBibleSheets[] = {
    "bibleDefault.css", "bibleBlue.css", "bibleGreen.css", "biblePurple.css", "bibleYellow.css",
    "biblePink.css", "bibleOrange.css", "bibleSilver.css", "bibleDeepBlue.css",
    "bibleDeepPurple.css", "bibleMilkyYellow.css", "bibleMilkyPink.css",
    "bibleWatermelonYellow.css", "bibleRiceWhite.css"};

// Reads the whole file as raw bytes, with no line-end conversion.
std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const fs::path& p, const std::string& text)
{
    // Creates the file or truncates it, writing the bytes as they are.
    std::ofstream(p, std::ios::binary) << text;
}

// Each search restarts one character after the last match, so overlapping matches count: "aa"
// occurs twice in "aaa".
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Six page folders and the books folder in which every source file holds "folder|name", so the
// copied files tell where they came from; the fixed names start as "old".
class Themes : public testing::Test {
protected:
    void SetUp() override
    {
        root = testsupport::makeTempDir("themes");
        for (const char* folder : kFolders) {
            fs::create_directories(root / folder);
            for (const char* file : kFolderFiles)
                WriteText(root / folder / file, std::string(folder) + "|" + file);
            for (const char* fixed : {"css.css", "index.htm", "Image1.jpg"})
                WriteText(root / folder / fixed, "old");
        }
        fs::create_directories(root / "books/style");
        for (const char* sheet : kBibleSheets)
            WriteText(root / "books/style" / sheet, std::string("books|") + sheet);
        WriteText(root / "books/style/bible.css", "old");
        // The root with a trailing slash becomes the base of the page folders.
        SetPageFolders(QString::fromStdString(root.string()) + QLatin1Char('/'));
        // Small text selects the small sheets in the table's sheet column.
        theApp.m_bSmallFont = 1;
    }

    // Builds the expected generated sheet from the built-in one: the border placeholder is
    // replaced first, since the accent pass would otherwise also take the "#000044;" inside every
    // border.
    std::string Sheet(const char* name, const std::string& border, const std::string& accent)
    {
        QByteArray text = CBibleSearchDialog::LoadThemeResource(QString::fromLatin1(name));
        text.replace("solid #000044;", QByteArray::fromStdString(border));
        text.replace("#000044;", QByteArray::fromStdString(accent));
        return text.toStdString();
    }

    fs::path root;
    // The object under test; each test gets a new one with the fixture.
    CBrowserWorkspace workspace;
};

// The files a theme should land on the fixed names, by theme id and the name it records.
struct ThemeCase {
    UINT id;
    const char* name;
    const char* sheet;  // small text
    const char* accent;  // nullptr: no generated sheet
    const char* border;
    const char* index;
    const char* image;
    const char* bible;  // nullptr: books/style/bible.css stays
};

// clang-format off
const ThemeCase kThemeCases[] = {
    {520, "QVS_IDM_COLOR_SYSTEM", "css-milky-yellow-small.css", "#0066DD;", "solid #0033DD;", "index-light-purple.htm", "ImageDefault.jpg", "bibleDefault.css"},
    {521, "QVS_IDM_COLOR_BLUE", "css-milky-yellow-small.css", "#0066DD;", "solid #0033DD;", "index-light-blue.htm", "ImageBlue.jpg", "bibleBlue.css"},
    {522, "QVS_IDM_COLOR_GREEN", "css-milky-yellow-small.css", "#007700;", "solid #7EA046;", "index-green.htm", "ImageGreen.jpg", "bibleGreen.css"},
    {523, "QVS_IDM_COLOR_PURPLE", "css-milky-yellow-small.css", "#00006A;", "solid #8181FF;", "index-light-purple.htm", "ImagePurple.jpg", "biblePurple.css"},
    {524, "QVS_IDM_COLOR_YELLOW", "css-milky-yellow-small.css", "#727200;", "solid #B2B200;", "index-yellow.htm", "ImageYellow.jpg", "bibleYellow.css"},
    {525, "QVS_IDM_COLOR_PINK", "css-milky-yellow-small.css", "#6D1D55;", "solid #E86FA2;", "index-pink.htm", "ImagePink.jpg", "biblePink.css"},
    {526, "QVS_IDM_COLOR_ORANGE", "css-milky-yellow-small.css", "#BF6300;", "solid #FF9900;", "index-orange.htm", "ImageOrange.jpg", "bibleOrange.css"},
    {527, "QVS_IDM_COLOR_SILVER", "css-milky-yellow-small.css", nullptr, nullptr, "index-light-purple.htm", "ImageSilver.jpg", "bibleSilver.css"},
    {558, "QVS_IDM_COLOR_DEEP_GREEN1", "css-blue-win7-small.css", nullptr, nullptr, "index-green.htm", "Image-green-bird-1.jpg", nullptr},
    {559, "QVS_IDM_COLOR_DEEP_GREEN2", "css-blue-win7-small.css", nullptr, nullptr, "index-green.htm", "Image-green-bird-2.jpg", nullptr},
    {560, "QVS_IDM_COLOR_DEEP_GREEN3", "css-green-white-win7-small.css", nullptr, nullptr, "index-green.htm", "ImageDefault.jpg", nullptr},
    {561, "QVS_IDM_COLOR_DEEP_BLUE1", "css-blue-win7-small.css", nullptr, nullptr, "index-blue.htm", "Image-blue1-win7.jpg", nullptr},
    {562, "QVS_IDM_COLOR_DEEP_BLUE2", "css-blue-win7-small.css", nullptr, nullptr, "index-blue.htm", "Image-blue2-win7.jpg", "bibleDeepBlue.css"},
    {563, "QVS_IDM_COLOR_DEEP_BLUE3", "css-blue-white-win7-small.css", nullptr, nullptr, "index-blue.htm", "ImageDefault.jpg", nullptr},
    {564, "QVS_IDM_COLOR_DEEP_PURPLE1", "css-blue-win7-small.css", nullptr, nullptr, "index-purple.htm", "Image-purple1-win7.jpg", nullptr},
    {565, "QVS_IDM_COLOR_DEEP_PURPLE2", "css-blue-win7-small.css", nullptr, nullptr, "index-purple.htm", "Image-purple2-win7.jpg", "bibleDeepPurple.css"},
    {566, "QVS_IDM_COLOR_APPLE_GREEN", "css-milky-yellow-small.css", "#008800;", "solid #008200;", "index-green.htm", "Image-fruits-glassware.jpg", nullptr},
    {567, "QVS_IDM_COLOR_MILKY_YELLOW", "css-milky-yellow-small.css", "#C29200;", "solid #C29200;", "index-yellow.htm", "Image-milky-yellow.jpg", "bibleMilkyYellow.css"},
    {568, "QVS_IDM_COLOR_MILKY_PINK", "css-milky-yellow-small.css", "#6D1D55;", "solid #C80000;", "index-pink.htm", "Image-milky-pink.jpg", "bibleMilkyPink.css"},
    {574, "QVS_IDM_COLOR_DEEP_PURPLE_GRAPE", "css-blue-win7-small.css", nullptr, nullptr, "index-purple.htm", "Image-purple-grape.jpg", nullptr},
    {575, "QVS_IDM_COLOR_WATERMELON_YELLOW", "css-milky-yellow-small.css", "#457A00;", "solid #457A00;", "index-yellow.htm", "Image-watermelon-yellow.jpg", "bibleWatermelonYellow.css"},
    {576, "QVS_IDM_COLOR_RICE_WHITE", "css-milky-yellow-small.css", "#858787;", "solid #858787;", "index-light-purple.htm", "Image-rice-white.jpg", "bibleRiceWhite.css"},
};
// clang-format on

void PrintTo(const ThemeCase& c, std::ostream* out)
{
    *out << c.id;
}

// Runs the fixture once per row of kThemeCases.
class ThemeTable : public Themes, public testing::WithParamInterface<ThemeCase> {};

TEST_P(ThemeTable, CopiesAndGeneratesTheThemesFiles)
{
    const ThemeCase& c = GetParam();
    // The current page is set first to show that applying a theme moves it back to index.htm.
    workspace.m_strCurrentPage = QStringLiteral("B01C002.htm");
    workspace.ApplyColorTheme(c.id);

    EXPECT_EQ(theApp.m_strColorName, QString::fromLatin1(c.name));
    EXPECT_EQ(workspace.m_strCurrentPage, QStringLiteral("index.htm"));
    // Every page folder gets the theme's index page and image, and a sheet either generated or
    // copied.
    for (int i = 0; i < 6; ++i) {
        const std::string folder = kFolders[i];
        SCOPED_TRACE(folder);
        EXPECT_EQ(ReadText(root / folder / "index.htm"), folder + "|" + c.index);
        EXPECT_EQ(ReadText(root / folder / "Image1.jpg"), folder + "|" + c.image);
        const bool generated = c.accent && i < 4;  // the Wuxandi folders keep the plain copy
        EXPECT_EQ(ReadText(root / folder / "css.css"),
                  generated ? Sheet(c.sheet, c.border, c.accent) : folder + "|" + c.sheet);
    }
    // A theme without a bible sheet leaves "old" in place.
    EXPECT_EQ(ReadText(root / "books/style/bible.css"),
              c.bible ? std::string("books|") + c.bible : std::string("old"));
}

// A start applies the saved theme again: what already holds the theme's files is neither written
// nor replaced, and no sheet is written twice on the way. Each file is held by a second link, so a
// replaced file cannot come back under its old inode.
TEST_P(ThemeTable, ApplyingTheThemeAgainReplacesNoFile)
{
    // The first application brings every target to the theme's files.
    workspace.ApplyColorTheme(GetParam().id);
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    // held lies under root too, but the file list was gathered before it existed.
    const fs::path held = root / "held";
    fs::create_directory(held);
    // A hard link keeps each file's inode alive, so a replacement made later gets a different one.
    for (size_t i = 0; i < files.size(); ++i)
        fs::create_hard_link(files[i], held / std::to_string(i));

    workspace.ApplyColorTheme(GetParam().id);
    // equivalent holds only if the path still names the linked file, that is, if it was not
    // replaced by another.
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(fs::equivalent(files[i], held / std::to_string(i))) << files[i];
}

// Test names carry the theme id, as PrintTo does for messages.
INSTANTIATE_TEST_SUITE_P(AllThemes, ThemeTable, testing::ValuesIn(kThemeCases),
                         [](const auto& info) { return std::to_string(info.param.id); });

TEST_F(Themes, BigTextCopiesTheBigSheetsAndGeneratesTheBigSheet)
{
    // Big text switches every sheet to the big variant.
    theApp.m_bSmallFont = 0;
    workspace.ApplyColorTheme(563);
    EXPECT_EQ(ReadText(root / "zem/css.css"), "zem|css-blue-white-win7-big.css");
    workspace.ApplyColorTheme(521);
    const std::string big = ReadText(root / "yln/css.css");
    // The generated big sheet carries the theme's border and accent colours.
    EXPECT_EQ(big, Sheet("css-milky-yellow-big.css", "solid #0033DD;", "#0066DD;"));
    EXPECT_NE(big.find("Times New Roman"), std::string::npos);
    // The wxdb folder gets the plain big copy.
    EXPECT_EQ(ReadText(root / "wxdb/css.css"), "wxdb|css-milky-yellow-big.css");
}

TEST_F(Themes, DeepThemeLeavesTheLastBooksSheet)
{
    // The first theme writes a books sheet; the second has none and leaves it.
    workspace.ApplyColorTheme(568);
    workspace.ApplyColorTheme(561);
    EXPECT_EQ(ReadText(root / "books/style/bible.css"), "books|bibleMilkyPink.css");
    // The recorded name still follows the last theme applied.
    EXPECT_EQ(theApp.m_strColorName, QStringLiteral("QVS_IDM_COLOR_DEEP_BLUE1"));
}

// Runs body with this thread's file accesses checked as the user "nobody", so that the mode bits
// bite even where the tests run as root (a changed file-system id drops root's override of them).
// The folders on the way to root must let that user through.
template <typename Body>
void AsUnprivilegedUser(const passwd& user, const fs::path& root, Body body)
{
    // Each folder from root upward gets execute for group and others so the other user can pass
    // through; the walk stops before the temporary folder or at the file-system root.
    for (fs::path p = root; p != p.root_path(); p = p.parent_path()) {
        if (p == fs::temp_directory_path())
            break;
        fs::permissions(p, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    }
    // Each call returns the previous id, which is set back after body in the reverse order.
    const uid_t oldUid = ::setfsuid(user.pw_uid);
    const gid_t oldGid = ::setfsgid(user.pw_gid);
    body();
    ::setfsgid(oldGid);
    ::setfsuid(oldUid);
}

TEST_F(Themes, ReadOnlyTargetIsReplaced)
{
    // The folder belongs to the writer; the old file is someone else's and read-only: only a
    // replacement by rename succeeds, a write into the file is refused.
    const passwd* nobody = getpwnam("nobody");
    // Running as root without a user "nobody" skips the test, since there is no other user to
    // write as; as a non-root user the test writes as itself.
    if (::geteuid() == 0 && !nobody)
        SKIP_FOR_MISSING_PART("running as root without a user \"nobody\" to write as");
    if (::geteuid() == 0) {
        // As root, the whole tree and root itself go to nobody, except the target, which is given
        // to root.
        for (const auto& entry : fs::recursive_directory_iterator(root))
            ::chown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid);
        ::chown(root.c_str(), nobody->pw_uid, nobody->pw_gid);
        ::chown((root / "wxdb/css.css").c_str(), 0, 0);
    }
    // Only read bits remain, so writing into the file fails for whoever applies the theme.
    fs::permissions(root / "wxdb/css.css", fs::perms::owner_read | fs::perms::group_read);
    if (::geteuid() == 0)
        AsUnprivilegedUser(*nobody, root, [this] { workspace.ApplyColorTheme(527); });
    else
        workspace.ApplyColorTheme(527);
    // Theme 527 has no generated sheet, so wxdb gets the plain small copy.
    EXPECT_EQ(ReadText(root / "wxdb/css.css"), "wxdb|css-milky-yellow-small.css");
}

TEST_F(Themes, MissingSourceLeavesThatFoldersTarget)
{
    // One folder's image and the theme's books sheet are removed before the Blue theme is applied.
    fs::remove(root / "yln/ImageBlue.jpg");
    fs::remove(root / "books/style/bibleBlue.css");
    workspace.ApplyColorTheme(521);
    // Only the folder without the source keeps "old"; other folders still get their copies.
    EXPECT_EQ(ReadText(root / "yln/Image1.jpg"), "old");
    EXPECT_EQ(ReadText(root / "zem/Image1.jpg"), "zem|ImageBlue.jpg");
    EXPECT_EQ(ReadText(root / "books/style/bible.css"), "old");
    // CopyThemeFile reports failure for a source that does not exist.
    EXPECT_FALSE(CBrowserWorkspace::CopyThemeFile(
        QString::fromStdString((root / "nowhere.css").string()),
        QString::fromStdString((root / "zem/css.css").string())));
}

TEST(ThemeNames, MapBothWays)
{
    // Every theme id maps to its name and back.
    for (const ThemeCase& c : kThemeCases) {
        EXPECT_EQ(CBrowserWorkspace::ThemeName(c.id), QString::fromLatin1(c.name));
        EXPECT_EQ(CBrowserWorkspace::ThemeIdOfName(QString::fromLatin1(c.name)), c.id);
    }
    // An unknown name gives id 0, and an id outside the table gives an empty name.
    EXPECT_EQ(CBrowserWorkspace::ThemeIdOfName(QStringLiteral("QVS_IDM_COLOR_PLAID")), 0u);
    EXPECT_EQ(CBrowserWorkspace::ThemeName(569), QString());
}

class SheetWriter : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test writes into its own css.css, which starts as "old".
        target = testsupport::makeTempDir("sheets") / "css.css";
        WriteText(target, "old");
    }
    QString Target() const { return QString::fromStdString(target.string()); }
    fs::path target;
};

TEST_F(SheetWriter, BuiltInSheetsHoldTheirPlaceholders)
{
    // The upper-case name is found too; each sheet holds 7 accent placeholders, 2 of them inside a
    // border, with CRLF line ends, no byte order mark and no NUL byte.
    for (const char* name : {"css-milky-yellow-small.css", "CSS-MILKY-YELLOW-BIG.CSS"}) {
        const QByteArray text = CBibleSearchDialog::LoadThemeResource(QString::fromLatin1(name));
        ASSERT_FALSE(text.isEmpty()) << name;
        EXPECT_EQ(text.count("#000044;"), 7) << name;
        EXPECT_EQ(text.count("solid #000044;"), 2) << name;
        EXPECT_EQ(text.count("\r\n"), text.count('\n')) << "CRLF line ends";
        EXPECT_FALSE(text.startsWith("\xEF\xBB\xBF"));
        EXPECT_FALSE(text.contains('\0'));
    }
}

TEST_F(SheetWriter, BorderPairFirstGivesBordersAndAccents)
{
    // The border pair first turns the 2 borders, then the accent pair the 5 remaining
    // placeholders, leaving none.
    CBibleSearchDialog::WriteThemeResource(QStringLiteral("css-milky-yellow-small.css"), Target(),
                                           "solid #000044;", "solid #0033DD;", "#000044;",
                                           "#0066DD;");
    const std::string text = ReadText(target);
    EXPECT_EQ(Count(text, "solid #0033DD;"), 2u);
    EXPECT_EQ(Count(text, "#0066DD;"), 5u);
    EXPECT_EQ(Count(text, "#000044;"), 0u);
    // rfind from position 0 matches only at the very start.
    EXPECT_EQ(text.rfind(".indexTD {", 0), 0u) << "the first rule starts the file";
}

TEST_F(SheetWriter, AccentPairFirstLeavesNothingForTheBorderPair)
{
    // The accent pass also rewrites the 2 placeholders after "solid ", so the border pass finds
    // nothing to replace.
    CBibleSearchDialog::WriteThemeResource(QStringLiteral("css-milky-yellow-small.css"), Target(),
                                           "#000044;", "#0066DD;", "solid #000044;",
                                           "solid #0033DD;");
    const std::string text = ReadText(target);
    // All 7 placeholders take the accent colour.
    EXPECT_EQ(Count(text, "#0066DD;"), 7u);
    EXPECT_EQ(Count(text, "#0033DD;"), 0u);
}

TEST_F(SheetWriter, ReplacementAtTheVeryStartAndEmptySearchText)
{
    // The sheet's first characters are its first rule's selector.
    CBibleSearchDialog::WriteThemeResource(QStringLiteral("css-milky-yellow-big.css"), Target(),
                                           ".indexTD", ".first", "", "never");
    const std::string text = ReadText(target);
    // A match at offset 0 is replaced, and an empty search text replaces nothing.
    EXPECT_EQ(text.rfind(".first {", 0), 0u);
    EXPECT_EQ(Count(text, "never"), 0u);
}

TEST_F(SheetWriter, UnknownSheetLeavesTheTarget)
{
    CBibleSearchDialog::WriteThemeResource(QStringLiteral("css-plaid.css"), Target(), "a", "b",
                                           "c", "d");
    // An unknown sheet name writes nothing.
    EXPECT_EQ(ReadText(target), "old");
    const QString missingFolder =
        QString::fromStdString((target.parent_path() / "no-such-folder/css.css").string());
    CBibleSearchDialog::WriteThemeResource(QStringLiteral("css-milky-yellow-small.css"),
                                           missingFolder, "a", "b", "c", "d");
    // A missing folder is not created.
    EXPECT_FALSE(fs::exists(missingFolder.toStdString()));
}

}  // namespace
