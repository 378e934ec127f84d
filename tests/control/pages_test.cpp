// Pages: the folder a page comes from, the tabs a selected node gets, and the whole road from the
// book tree through the web view, its links and a theme change on a temporary runtime tree.
#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/panes/chtmlpane.h"
#include "app/panes/ctablepane.h"
#include "app/panes/ctabletabwnd.h"
#include "app/reader/cqvsbrowserapp.h"
#include "tests/control/pagefolders.h"
#include "tests/support/sandbox.h"
#include "vdf/qvs_vdf.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QThread>
#include <QTreeWidgetItemIterator>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// It polls done, processing events for up to 50 ms and sleeping 5 ms on each pass, until done is
// true or ms have passed (20 s by default). It calls done once more at the end, so a condition met
// at the deadline still counts.
bool WaitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return done();
}

struct FolderCase {
    const char* name;
    int translation;
    BOOL readAloud;
    const char* folder;
};

// Translations 1, 2 and 3 map to yln, zem and wxdb, with audio/ added for read-aloud. Translation
// 4 uses books/ either way. Out-of-range 0 and 5 fall back to translation 1.
const FolderCase kFolderCases[] = {
    {"Yolathan", 1, 0, "yln/"},         {"YolathanAloud", 1, 1, "yln/audio/"},
    {"Zemora", 2, 0, "zem/"},           {"ZemoraAloud", 2, 1, "zem/audio/"},
    {"Wuxandi", 3, 0, "wxdb/"},         {"WuxandiAloud", 3, 1, "wxdb/audio/"},
    {"Compared", 4, 0, "books/"},       {"ComparedAloud", 4, 1, "books/"},
    {"ZeroIsYolathan", 0, 0, "yln/"},   {"FiveIsYolathanAloud", 5, 1, "yln/audio/"},
};

class PageFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(PageFolder, FollowsTranslationAndReadAloud)
{
    // No files are needed, because PageFolder only joins strings from the application's folder
    // settings.
    SetPageFolders(QStringLiteral("/opt/vh/"));
    const FolderCase& c = GetParam();
    EXPECT_EQ(CBrowserWorkspace::PageFolder(c.translation, c.readAloud),
              QStringLiteral("/opt/vh/") + QLatin1String(c.folder));
}

INSTANTIATE_TEST_SUITE_P(Translations, PageFolder, testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChapterPage, ComparedTranslationsStayComparedAndForeignNamesAreIgnored)
{
    CBrowserWorkspace workspace;
    // With translation 4 the chapter keeps translation 4 despite the 2 passed in. With translation
    // 1 the passed 3 is taken. A name with path parts is ignored and changes neither the page nor
    // the translation.
    theApp.m_nTranslation = 4;
    workspace.ShowChapterPage(QStringLiteral("B02C003.htm"), 2);
    EXPECT_EQ(theApp.m_nTranslation, 4);
    EXPECT_EQ(workspace.m_strCurrentPage, QStringLiteral("B02C003.htm"));
    theApp.m_nTranslation = 1;
    workspace.ShowChapterPage(QStringLiteral("B02C004.htm"), 3);
    EXPECT_EQ(theApp.m_nTranslation, 3);
    workspace.ShowChapterPage(QStringLiteral("../../etc/passwd"), 2);
    EXPECT_EQ(workspace.m_strCurrentPage, QStringLiteral("B02C004.htm"));
    EXPECT_EQ(theApp.m_nTranslation, 3);
    // theApp is global, so the translation is set back to 2 for the tests that follow.
    theApp.m_nTranslation = 2;
}

// ---- The tabs of a selected node -----------------------------------------------------------------

struct ChildSpec {
    // These are copied into the child entry's LeafNode. The cases show that 0 gives no tab, while
    // 1, 4 and 0x11 do.
    int leaf;
    // An empty value gives no tab, as the NoColumns child shows.
    const char16_t* displayColumns;
    const char16_t* name;
};

// Each case describes one parent node. rememberedTab goes into the entry's Reserved4, and
// selection is the tab index expected to be current, counting the reserved page tab.
struct TabCase {
    const char* name;
    const char16_t* url;
    const char16_t* flag;
    const char16_t* sql;
    int rememberedTab;
    std::vector<ChildSpec> children;
    std::vector<QString> tabs;  // the texts from the first tab after the reserved one
    bool reserved;              // tab 0 is the page's
    int selection;
};

// The cases show these rules. A trimmed "ON" flag with non-blank SQL gives a "User-Defined SQL"
// tab before the child tabs; lowercase "on" gives none. A remembered tab past the end selects the
// last one: 5 with two tabs gives 1. A leaf of 0x11 is the default (2 with the reserved tab), but
// a remembered tab beats it.
const TabCase kTabCases[] = {
    {"PageAndQueryChildren", u"B01C001.htm", u"", u"", 0,
     {{1, u"a", u"Rows"}, {0, u"a", u"NoLeaf"}, {2, u"", u"NoColumns"}, {4, u"b", u"More"}},
     {"Rows", "More"}, true, 0},
    {"UserSqlTrimmedFlag", u"", u" ON ", u" select 1 ", 0, {}, {"User-Defined SQL"}, false, 0},
    {"LowerCaseFlagGivesNoTab", u"", u"on", u"select 1", 0, {}, {}, false, 0},
    {"EmptySqlGivesNoTab", u"", u"ON", u"   ", 0, {}, {}, false, 0},
    {"RememberedTabPastTheEnd", u"", u"", u"", 5, {{1, u"a", u"A"}, {1, u"b", u"B"}},
     {"A", "B"}, false, 1},
    {"DefaultTabWhenTheSelectionIsZero", u"B01C001.htm", u"", u"", 0,
     {{1, u"a", u"A"}, {0x11, u"b", u"B"}}, {"A", "B"}, true, 2},
    {"RememberedTabBeatsTheDefault", u"B01C001.htm", u"", u"", 1,
     {{1, u"a", u"A"}, {0x11, u"b", u"B"}}, {"A", "B"}, true, 1},
    {"SqlTabThenChildTab", u"", u"ON", u"select 2", 0, {{1, u"a", u"A"}},
     {"User-Defined SQL", "A"}, false, 0},
};

// A control with its workspace and tree; nodes are made from entries and put in the tree.
class NodeTabs : public testing::TestWithParam<TabCase> {
protected:
    // The control is created in a parent widget with id 610 and given a size. m_bViewOpen is set
    // to TRUE as an open view would be, and TearDown clears it again.
    void SetUp() override
    {
        SetPageFolders(QString::fromStdString(testsupport::makeTempDir("tabs").string()) + '/');
        ASSERT_TRUE(ctrl.Create(&top, 610));
        top.resize(800, 500);
        ctrl.setGeometry(0, 0, 800, 500);
        workspace = ctrl.Workspace();
        ASSERT_NE(workspace, nullptr);
        workspace->m_bViewOpen = TRUE;
        tree = static_cast<CWorkspaceTreeCtrl*>(ctrl.TreeWindow());
        tabs = workspace->TabWnd();
        ASSERT_NE(tabs, nullptr);
    }
    // Tree items hold node pointers as item data, so the tree is cleared first. Nodes are made
    // from entries, so nodes are released before the entries.
    void TearDown() override
    {
        if (workspace)
            workspace->m_bViewOpen = FALSE;
        if (tree)
            tree->clear();
        for (ViewTreeNode* n : nodes)
            qvwt_ReleaseNode(n);
        for (tagDEF_ENTRY* e : entries)
            DEF_ReleaseEntries(e);
    }

    // It builds a parent entry named "Parent" from the case, with one child entry per ChildSpec.
    // It keeps both for TearDown and inserts a root item whose data is the node pointer.
    HTREEITEM MakeNode(const TabCase& c)
    {
        tagDEF_ENTRY* entry = DEF_NewEntry();
        CViewDefinition::SetEntryProp_Name(entry, u"Parent");
        CViewDefinition::SetEntryProp_URL(entry, c.url);
        CViewDefinition::SetEntryProp_UserDefinedSQLFlag(entry, c.flag);
        CViewDefinition::SetEntryProp_UserDefinedSQL(entry, c.sql);
        entry->Reserved4 = c.rememberedTab;
        for (const ChildSpec& s : c.children) {
            tagDEF_ENTRY* child = DEF_NewEntry();
            CViewDefinition::SetEntryProp_Name(child, s.name);
            CViewDefinition::SetEntryProp_DisplayColumns(child, s.displayColumns);
            child->LeafNode = s.leaf;
            qv_AddTreeItem(entry, nullptr, child, 0);
        }
        entries.push_back(entry);
        ViewTreeNode* node = qvwt_NewNode(entry, 0, -1, 0);
        nodes.push_back(node);
        return tree->InsertNode(TVI_ROOT, TVI_LAST, reinterpret_cast<LPARAM>(node), u"Parent", 0,
                                0);
    }

    QWidget top;
    CQuorvaneCtrl ctrl;
    CBrowserWorkspace* workspace = nullptr;
    CWorkspaceTreeCtrl* tree = nullptr;
    CTableTabWnd* tabs = nullptr;
    std::vector<tagDEF_ENTRY*> entries;
    std::vector<ViewTreeNode*> nodes;
};

TEST_P(NodeTabs, BuildsTheNodesTabs)
{
    const TabCase& c = GetParam();
    HTREEITEM item = MakeNode(c);
    ASSERT_NE(item, nullptr);
    // A sentinel page lets the check below tell whether selecting the node changed the page; only
    // an entry with a URL does.
    workspace->m_strCurrentPage = QStringLiteral("B09C009.htm");
    ASSERT_TRUE(workspace->OnNodeSelected(item));

    // The child tabs start after the page's tab only when the entry has a URL.
    const int first = c.reserved ? 1 : 0;
    ASSERT_EQ(tabs->GetItemCount(), first + int(c.tabs.size()));
    if (c.reserved) {
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("Parent")) << "the page's tab names the node";
    }
    for (size_t i = 0; i < c.tabs.size(); ++i)
        EXPECT_EQ(tabs->tabText(first + int(i)), c.tabs[i]) << i;
    // The selection is only meaningful when at least one tab exists.
    if (tabs->GetItemCount() > 0) {
        EXPECT_EQ(tabs->GetCurSel(), c.selection);
    }
    const bool hasUrl = c.url[0] != 0;
    EXPECT_EQ(workspace->m_strCurrentPage,
              hasUrl ? QString::fromUtf16(c.url) : QStringLiteral("B09C009.htm"))
        << "an entry without a url leaves the current page";
    EXPECT_EQ(workspace->m_Workspace[0].resultFlags, 0u);
}

INSTANTIATE_TEST_SUITE_P(Layouts, NodeTabs, testing::ValuesIn(kTabCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first node has the reserved tab plus Rows and More, 3 in all. Selecting the second node must
// drop the stale tabs and leave only its SQL tab. Selecting a null item fails.
TEST_F(NodeTabs, SecondNodeWithFewerTabsLeavesOnlyItsTabs)
{
    HTREEITEM many = MakeNode(kTabCases[0]);
    HTREEITEM few = MakeNode(kTabCases[1]);
    ASSERT_TRUE(workspace->OnNodeSelected(many));
    EXPECT_EQ(tabs->GetItemCount(), 3);
    ASSERT_TRUE(workspace->OnNodeSelected(few));
    ASSERT_EQ(tabs->GetItemCount(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("User-Defined SQL"));
    EXPECT_FALSE(workspace->OnNodeSelected(nullptr));
}

// ---- The whole road on a temporary runtime tree ------------------------------------------------

// The item whose node is labelled text (the tree shows view labels as callback text).
QTreeWidgetItem* FindItem(QTreeWidget* tree, const QString& text)
{
    // The iterator visits nested items too. An item with no node data is skipped.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        auto* node = reinterpret_cast<ViewTreeNode*>(TreeViewGetNodeParam(tree, *it));
        const char16_t* label = node ? qvwt_GetLabel(node) : nullptr;
        if (label && QString::fromUtf16(label) == text)
            return *it;
    }
    return nullptr;
}

// Each step that loads a page raises loads by one, and the next wait expects the new count. So the
// steps must stay in this order, and each must cause exactly one load.
void RunEndToEnd()
{
    const fs::path home = testsupport::makeRuntimeTree();
    SetPageFolders(QString::fromStdString(home.string()) + '/');
    // Translation 2 serves pages from zem/, which the URL checks below expect.
    theApp.m_nTranslation = 2;
    theApp.m_bSmallFont = 1;
    theApp.m_strNextTargetFrame.clear();
    theApp.ExtractBookTree();
    testsupport::registerSqliteDsn("ZEM Access Bible", home / "Database/zem.db");

    QWidget top;
    top.resize(1000, 640);
    CQuorvaneCtrl ctrl;
    ASSERT_TRUE(ctrl.Create(&top, 610));
    ctrl.setGeometry(0, 0, 1000, 640);
    top.show();
    CBrowserWorkspace* workspace = ctrl.Workspace();
    ASSERT_NE(workspace, nullptr);
    // Read-aloud is turned off so the first page comes from zem/, not zem/audio/.
    if (ctrl.IsReadAloud())
        ctrl.ToggleReadAloud();
    CHtmlPane* pane = workspace->HtmlView();
    ASSERT_NE(pane, nullptr);
    QWebEngineView* view = pane->Host().View();
    ASSERT_NE(view, nullptr);
    int loads = 0;
    QObject::connect(view, &QWebEngineView::loadFinished, [&loads](bool) { ++loads; });

    // The control registered the data source again; unixODBC keeps the odbc.ini it read while the
    // file's time stamp (whole seconds) is unchanged, so the stamp moves on.
    const char* ini = std::getenv("ODBCINI");
    ASSERT_NE(ini, nullptr);
    // The time stamp is set an hour ahead, so it differs in whole seconds even when the control
    // wrote the file within the same second.
    fs::last_write_time(ini, fs::file_time_type::clock::now() + std::chrono::hours(1));
    workspace->OpenDefaultView();
    auto* tree = static_cast<QTreeWidget*>(ctrl.TreeWindow());
    QTreeWidgetItem* genesis = FindItem(tree, QStringLiteral("Genesis"));
    ASSERT_NE(genesis, nullptr) << "the book tree is filled: view open " << workspace->HasOpenView()
                                << ", items " << tree->topLevelItemCount() << ", vdf "
                                << fs::exists(theApp.m_strZemViewFile.toStdString()) << "\n"
                                << std::ifstream(ini).rdbuf();

    // Selecting the Genesis item loads its chapter 1 page and one tab named after the book.
    tree->setCurrentItem(genesis);
    ASSERT_TRUE(WaitFor([&] { return loads >= 1; }));
    EXPECT_TRUE(view->url().toLocalFile().endsWith(QLatin1String("/zem/B01C001.htm")))
        << view->url().toString().toStdString();
    EXPECT_EQ(workspace->m_strCurrentPage, QStringLiteral("B01C001.htm"));
    // The tab above the page names the book shown.
    ASSERT_NE(workspace->TabWnd(), nullptr);
    EXPECT_EQ(workspace->TabWnd()->GetItemCount(), 1);
    EXPECT_EQ(workspace->TabWnd()->tabText(0), QStringLiteral("Genesis"));

    // The chapter page's own link to chapter 2, followed inside the engine.
    view->page()->runJavaScript(QStringLiteral(
        "document.querySelector('a[href=\"B01C002.htm\"]').click()"));
    ASSERT_TRUE(WaitFor([&] { return loads >= 2; }));
    EXPECT_EQ(workspace->m_strCurrentPage, QStringLiteral("B01C002.htm"));
    EXPECT_TRUE(view->url().toLocalFile().endsWith(QLatin1String("/zem/B01C002.htm")));

    // Blue: the Zemora sheet is generated with the accent colour, and index.htm is shown again.
    workspace->ApplyColorTheme(521);
    ASSERT_TRUE(WaitFor([&] { return loads >= 3; }));
    EXPECT_EQ(workspace->m_strCurrentPage, QStringLiteral("index.htm"));
    EXPECT_TRUE(view->url().toLocalFile().endsWith(QLatin1String("/zem/index.htm")));
    // It runs the script asynchronously and waits for its callback. If no answer arrives within
    // the wait, the value is empty.
    const auto style = [&](const QString& script) {
        QString value;
        bool answered = false;
        view->page()->runJavaScript(script, [&](const QVariant& v) {
            value = v.toString();
            answered = true;
        });
        EXPECT_TRUE(WaitFor([&] { return answered; }));
        return value;
    };
    EXPECT_EQ(style(QStringLiteral("getComputedStyle(document.querySelector('h1')).color")),
              QStringLiteral("rgb(0, 102, 221)"))
        << "the theme's table of contents";
    // The chapter is shown again so the generated sheet's link and border colours can be read on a
    // chapter page.
    workspace->ShowChapterPage(QStringLiteral("B01C002.htm"), 2);
    ASSERT_TRUE(WaitFor([&] { return loads >= 4; }));
    EXPECT_EQ(style(QStringLiteral(
                  "getComputedStyle(document.querySelector('a[href=\"B01C003.htm\"]')).color")),
              QStringLiteral("rgb(0, 102, 221)"))
        << "#0066DD from the generated sheet";
    EXPECT_EQ(style(QStringLiteral(
                  "getComputedStyle(document.querySelector('td.v') || document.body).borderTopColor")),
              QStringLiteral("rgb(0, 51, 221)"))
        << "#0033DD in the borders";

    // Read-aloud mode shows the same page from the audio folder.
    ctrl.ToggleReadAloud();
    ASSERT_TRUE(WaitFor([&] { return loads >= 5; }));
    EXPECT_TRUE(view->url().toLocalFile().endsWith(QLatin1String("/zem/audio/B01C002.htm")));
    EXPECT_EQ(workspace->m_strCurrentPage, QStringLiteral("B01C002.htm"));
    // Turning read-aloud off again loads the page from zem/, the sixth load.
    ctrl.ToggleReadAloud();
    ASSERT_TRUE(WaitFor([&] { return loads >= 6; }));

    // A reload shows the current page again, from the folder of the translation set now.
    theApp.m_nTranslation = 1;
    // The reload uses the translation set just before it, so the page comes from yln/. Translation
    // 2 is restored afterwards.
    EXPECT_TRUE(ctrl.ReloadPage());
    ASSERT_TRUE(WaitFor([&] { return loads >= 7; }));
    EXPECT_TRUE(view->url().toLocalFile().endsWith(QLatin1String("/yln/B01C002.htm")))
        << view->url().toString().toStdString();
    EXPECT_EQ(workspace->m_strCurrentPage, QStringLiteral("B01C002.htm"));
    theApp.m_nTranslation = 2;

    // The short sleep and event pass let the view paint before it is grabbed. The screenshot is
    // saved beside the stage folder.
    QThread::msleep(300);
    QCoreApplication::processEvents();
    const QImage shot = top.grab().toImage();
    const fs::path out = fs::path(VERSEHALL_STAGE_DIR).parent_path() / "pages_screenshot.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(out.string()))) << out;

    // Compared translations: the frameset of the books folder; a chapter then goes to its
    // "mainFrame" and the one-shot frame name serves a single navigation.
    theApp.m_nTranslation = 4;
    workspace->m_strCurrentPage = QStringLiteral("index.htm");
    // With translation 4 and index.htm, the books/ frameset is loaded into the view.
    workspace->ShowCurrentPage(FALSE);
    ASSERT_TRUE(WaitFor([&] { return loads >= 8; }));
    EXPECT_TRUE(view->url().toLocalFile().endsWith(QLatin1String("/books/index.htm")));
    workspace->ShowChapterPage(QStringLiteral("B02C005.htm"), 2);
    // This waits on the current page instead of on loads, because the chapter goes into a frame of
    // the frameset.
    ASSERT_TRUE(WaitFor([&] { return workspace->m_strCurrentPage == QLatin1String("B02C005.htm"); }));
    EXPECT_EQ(theApp.m_nTranslation, 4);
    // It reads a named frame's location through script and waits for the answer. Inside WaitFor it
    // is evaluated again on each poll.
    const auto frameHref = [&](const char* frame) {
        QString href;
        bool answered = false;
        view->page()->runJavaScript(
            QStringLiteral("window.frames['%1'].location.href").arg(QLatin1String(frame)),
            [&](const QVariant& v) {
                href = v.toString();
                answered = true;
            });
        EXPECT_TRUE(WaitFor([&] { return answered; }));
        return href;
    };
    EXPECT_TRUE(WaitFor([&] { return frameHref("mainFrame").endsWith(QLatin1String("/books/B02C005.htm")); }));
    EXPECT_TRUE(view->url().toLocalFile().endsWith(QLatin1String("/books/index.htm")))
        << "the frameset stays";

    // The frame name makes Navigate load into "contents". Navigate returns 1 and clears the name,
    // so the next navigation goes to the default frame again. mainFrame keeps chapter 5.
    theApp.m_strNextTargetFrame = QStringLiteral("contents");
    EXPECT_EQ(pane->Navigate(theApp.m_strBooksFolder + QStringLiteral("B03C001.htm"), 0), 1);
    EXPECT_TRUE(theApp.m_strNextTargetFrame.isEmpty()) << "the frame name serves once";
    EXPECT_TRUE(WaitFor([&] { return frameHref("contents").endsWith(QLatin1String("/books/B03C001.htm")); }));
    EXPECT_TRUE(frameHref("mainFrame").endsWith(QLatin1String("/books/B02C005.htm")));
    theApp.m_nTranslation = 2;
    // The translation goes back to 2 and the view is closed before the child process exits.
    workspace->CloseView(TRUE);
}

// unixODBC keeps what it read of its ini files for the life of the process, and earlier tests
// register the data source for other folders: the road runs in a process of its own.
TEST(PagesEndToEnd, TreeLinksAndThemeOnARuntimeTree)
{
    // The "threadsafe" style runs this test in a freshly started copy of the test binary. _Exit
    // ends it at once with 1 if any check failed, skipping destructors and exit handlers. An empty
    // pattern accepts any output.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RunEndToEnd();
            std::_Exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
