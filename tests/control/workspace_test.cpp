// The workspace controller: the label groups' constant queries, opening the built-in book tree on
// SQLite through the ODBC sandbox, failing data sources, the SQL-92 flag, the per-driver table and
// the naming of an untitled view definition.
#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/reader/booknames.h"
#include "app/reader/cqvsbrowserapp.h"
#include "platform/files.h"
#include "platform/qtstring.h"
#include "platform/treenotify.h"
#include "tests/support/sandbox.h"
#include "vdf/qvs_vdf.h"

#include <QApplication>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A heap copy of the text exactly as given (entry setters trim; files may not).
char16_t* rawText(const char16_t* text)
{
    const size_t n = std::char_traits<char16_t>::length(text);
    auto* s = static_cast<char16_t*>(qv_Malloc(int32_t((n + 1) * sizeof(char16_t))));
    std::char_traits<char16_t>::copy(s, text, n + 1);
    return s;
}

void setField(char16_t*& field, const char16_t* text)
{
    CViewDefinition::SetEntryPropString(field, text);
}

struct EntryTree {
    tagDEF_ENTRY* root = nullptr;
    ~EntryTree() { DEF_ReleaseEntries(root); }
};

tagDEF_ENTRY* newLabel(const char16_t* name, const char16_t* definition)
{
    tagDEF_ENTRY* e = DEF_NewEntry();
    e->Type = NODETYPE_LABELNODE;
    e->FillMethod = METHOD_STATIC;
    setField(e->Name, name);
    setField(e->Definition, definition);
    return e;
}

void addChild(tagDEF_ENTRY* parent, tagDEF_ENTRY* child)
{
    qv_AddTreeItem(parent, nullptr, child, 0);
}

QString u(const char16_t* s)
{
    return s ? platform::toQString(s) : QString();
}

// The label of the node an item shows.
QString labelOf(QTreeWidget* tree, HTREEITEM item)
{
    return u(qvwt_GetLabel(reinterpret_cast<ViewTreeNode*>(TreeViewGetNodeParam(tree, item))));
}

void clearOdbcIni()
{
    std::ofstream(std::getenv("ODBCINI"), std::ios::trunc).flush();
}

// unixODBC keeps what it read of odbc.ini for a while, so a data source name is registered once
// per process with the same database and never changed afterwards; cases that need other data
// sources take new names.
// A control's window ends ODBC for the whole process when it goes, as the program does once at
// exit; a case that needs the database module starts it again when an earlier case ended it.
void ensureOdbcStarted()
{
    if (!qv_SQLGetHENV()) {
        qv_SQLLibStop();
        qv_SQLLibStart();
    }
}

std::string uniqueDsn(const char* base)
{
    static int n = 0;
    return std::string(base) + " " + std::to_string(++n);
}

// ---- The label groups' constant query ------------------------------------------------------------

TEST(WorkspaceLabelCommand, QuoteCharactersTableAndName)
{
    struct Case {
        const char* what;
        char16_t quote;
        const char16_t* table;
        const char16_t* name;
        const char16_t* expected;
    } cases[] = {
        {"bracket, table, name", u'[', u"Dual", u"Book",
         u"SELECT DISTINCT 'DDUMMYDUMMYY' AS [DDUMMYDUMMY] FROM [Dual]"},
        {"bracket, no table, name", u'[', nullptr, u"Book",
         u"SELECT 'DDUMMYDUMMYY' AS [DDUMMYDUMMY]"},
        {"bracket, empty table, no name", u'[', u"", nullptr, u"SELECT 'DDUMMYDUMMYY'"},
        {"double quote, table, name", u'"', u"One Row", u"Book",
         u"SELECT DISTINCT 'DDUMMYDUMMYY' AS \"DDUMMYDUMMY\" FROM \"One Row\""},
        {"double quote, no table, no name", u'"', nullptr, nullptr, u"SELECT 'DDUMMYDUMMYY'"},
        {"backquote, table, name", u'`', u"Dual", u"  Book  ",
         u"SELECT DISTINCT 'DDUMMYDUMMYY' AS `DDUMMYDUMMY` FROM `Dual`"},
        {"backquote, table, no name", u'`', u"Dual", nullptr,
         u"SELECT DISTINCT 'DDUMMYDUMMYY' FROM `Dual`"},
        {"blank name is no name", u'[', nullptr, u"   ", u"SELECT 'DDUMMYDUMMYY'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntryTree t;
        t.root = newLabel(nullptr, u"Label");
        if (c.name)
            t.root->Name = rawText(c.name);
        char16_t* text = CBrowserWorkspace::BuildLabelCommand(t.root, c.quote, c.table);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(u(text).toStdString(), u(c.expected).toStdString());
        qv_Free(text);
        if (c.name && u(c.name).trimmed() == QLatin1String("Book")) {
            EXPECT_EQ(u(t.root->Name), QStringLiteral("Book")) << "the Name is trimmed in place";
        }
    }
}

TEST(WorkspaceLabelCommand, LongConstantTableNameIsNotCut)
{
    EntryTree t;
    t.root = newLabel(u"Book", u"Label");
    const QString table = QString(600, u'x');
    char16_t* text = CBrowserWorkspace::BuildLabelCommand(t.root, u'[', platform::u16ptr(table));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(u(text), QStringLiteral("SELECT DISTINCT 'DDUMMYDUMMYY' AS [DDUMMYDUMMY] FROM [") +
                           table + QStringLiteral("]"));
    qv_Free(text);
}

// ---- Records on real data sources ---------------------------------------------------------------

class WorkspaceRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureOdbcStarted();
        dir = testsupport::makeTempDir("wsrec");
        db = dir / "groups.db";
        testsupport::sqliteExec(db, "CREATE TABLE T (x INTEGER);");
        dsn = uniqueDsn("WS Groups");
        testsupport::registerSqliteDsn(dsn, db);
        dsnText = QString::fromStdString(dsn);
    }
    void TearDown() override { ws.CloseView(TRUE); }

    // The root entry's data source name, optionally followed by more text.
    void setSource(tagDEF_ENTRY* root, const char16_t* suffix)
    {
        setField(root->DataSourceName, platform::u16ptr(dsnText + platform::toQString(suffix)));
    }

    fs::path dir, db;
    std::string dsn;
    QString dsnText;
    CBrowserWorkspace ws;
};

TEST_F(WorkspaceRecordTest, RootDataSourceNameDecidesWhetherTheRecordOpens)
{
    struct Case {
        const char* what;
        const char16_t* suffix;  // after the registered name; NULL: no name at all
        BOOL opens;
    } cases[] = {
        {"plain name", u"", TRUE},
        {"no name", nullptr, FALSE},
        {"semicolon adds attributes", u";DATABASE=/tmp/other.db", FALSE},
        {"opening brace", u"{", FALSE},
        {"closing brace", u"}", FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntryTree t;
        t.root = newLabel(u"Root", u"Root");
        if (c.suffix)
            setSource(t.root, c.suffix);
        Workspace* rec = &ws.m_Workspace[0];
        rec->rootEntry = t.root;
        // A string left in the profile must not stand in for a refused name.
        qvw_SetUserConnectionStr(rec, platform::u16ptr(QStringLiteral("DSN=") + dsnText));
        qv_Free(qvw_GetUserConnectionStr(rec));
        const BOOL opened =
            ws.OpenWorkspaceRecord(ws.m_pHost[0], rec, nullptr, 1, 0, 0, u'[', nullptr);
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(rec->userConnection != 0, c.opens == TRUE);
        qvw_CloseView(rec, TRUE);
        rec->rootEntry = nullptr;
    }
}

TEST_F(WorkspaceRecordTest, AGroupWithRowsIsQueriedOnceAnEmptyGroupAgain)
{
    EntryTree t;
    t.root = newLabel(u"Root", u"Root");
    setSource(t.root, u"");
    addChild(t.root, newLabel(u"A", u"Alpha"));

    Workspace* rec = &ws.m_Workspace[0];
    rec->rootEntry = t.root;
    ASSERT_TRUE(ws.OpenWorkspaceRecord(ws.m_pHost[0], rec, nullptr, 1, 0, 0, u'[', u"T"));
    ASSERT_NE(rec->treeWindow, nullptr) << "without a window the record gets a hidden tree";
    auto root = static_cast<HTREEITEM>(rec->rootItem);
    ASSERT_NE(root, nullptr);
    QWidget* tree = rec->treeWindow;
    auto childCount = [&] {
        int n = 0;
        for (HTREEITEM c = TreeViewGetFirstChild(tree, root); c; c = TreeViewGetNextSibling(tree, c))
            ++n;
        return n;
    };
    auto groupCount = [&] {
        int n = 0;
        for (TreeItem* g = rec->rootNode->firstChild; g; g = g->next)
            ++n;
        return n;
    };
    EXPECT_EQ(childCount(), 0) << "the constant query on an empty table gives no row";

    testsupport::sqliteExec(db, "INSERT INTO T VALUES (1);");
    ws.FillChildNodes(rec, root, u'[', u"T");
    ASSERT_EQ(childCount(), 1) << "an empty group is queried again";
    EXPECT_EQ(groupCount(), 1) << "the group is filled again, not doubled";
    auto* row = reinterpret_cast<ViewTreeNode*>(
        TreeViewGetNodeParam(tree, TreeViewGetFirstChild(tree, root)));
    EXPECT_EQ(u(qvwt_GetLabel(row)), QStringLiteral("Alpha")) << "the label is the Definition";

    testsupport::sqliteExec(db, "DELETE FROM T;");
    ws.FillChildNodes(rec, root, u'[', u"T");
    EXPECT_EQ(childCount(), 1) << "a group with rows keeps them and is not queried again";
    EXPECT_EQ(groupCount(), 1);
}

TEST(WorkspaceRecord, BuildRootNodeWithoutRootEntryIsNull)
{
    CBrowserWorkspace ws;
    QTreeWidget tree;
    Workspace* rec = &ws.m_Workspace[1];
    rec->treeWindow = &tree;
    rec->openCount = 1;
    EXPECT_EQ(ws.BuildRootNode(rec, u'[', nullptr), nullptr);
    EXPECT_EQ(rec->rootNode, nullptr);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(ws.FillWorkspaceTree(rec, u'[', nullptr), nullptr);
    rec->openCount = 0;
    rec->treeWindow = nullptr;
}

// ---- The SQL-92 Unicode string flag and the per-driver table ------------------------------------

TEST(WorkspaceSettings, Sql92FlagDecisionTable)
{
    struct Case {
        const char* what;
        const char* driver;
        const char* dbms;
        int32_t flag;
    } cases[] = {
        {"built-in book tree", "Microsoft Access Driver", "", 0},
        {"SQL Native Client driver", "SQL Native Client", "", 1},
        {"SQL Server driver", "SQL Server", "", 1},
        {"DBMS name decides alone, mixed case", "SQL Server", "Microsoft SQL Server", 0},
        {"DBMS MICROSOFT SQL SERVER", "", "MICROSOFT SQL SERVER", 1},
        {"DBMS SQL NATIVE CLIENT", "", "SQL NATIVE CLIENT", 1},
        {"DBMS SQL SERVER EXPRESS", "Access", "SQL SERVER EXPRESS", 1},
        {"other DBMS", "SQL Server", "PostgreSQL", 0},
        {"driver test is case-sensitive", "sql server", "", 0},
    };
    CBrowserWorkspace ws;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qv_SQLSetSQL92UnicodeStringFlag(1 - c.flag);  // the decision must change it
        ws.m_strDriverDescription = QString::fromLatin1(c.driver);
        ws.m_strDBMSName = QString::fromLatin1(c.dbms);
        ws.ApplySql92UnicodeFlag();
        EXPECT_EQ(qv_SQLGetSQL92UnicodeStringFlag(), c.flag);
    }
    qv_SQLSetSQL92UnicodeStringFlag(0);
}

TEST(WorkspaceSettings, PerDriverTable)
{
    struct Case {
        const char* driver;
        char16_t quote;
        BOOL needsTable;
        int32_t sql92;
    } cases[] = {
        {"Microsoft Access Driver", u'[', 0, 0},
        {"SQL Server", u'[', 0, 1},
        {"SQL Native Client", u'[', 0, 1},
        {"Adaptive Server Anywhere 9.0", u'[', 0, 0},
        {"Adaptive Server Anywhere 7.0", u'"', 0, 0},
        {"Adaptive Server Enterprise", u'"', 0, 0},
        {"Access and MySQL", u'[', 0, 0},
        {"MySQL ODBC 8.0", u'`', 0, 0},
        {"Microsoft FoxPro VFP Driver", u'`', 1, 0},
        {"FileMaker Pro", u'`', 1, 0},
        {"Paradox", u'`', 1, 0},
        {"SQLite3", u'"', 0, 0},
    };
    CBrowserWorkspace ws;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        ws.ApplyDriverSettings(QString::fromLatin1(c.driver));
        EXPECT_EQ(ws.m_chQuote, c.quote);
        EXPECT_EQ(ws.m_bConstNeedsTable, c.needsTable);
        EXPECT_EQ(qv_SQLGetSQL92UnicodeStringFlag(), c.sql92);
    }
    qv_SQLSetSQL92UnicodeStringFlag(0);
}

TEST(WorkspaceSettings, LoadDefinitionFileWithEmptyPathChangesNothing)
{
    CBrowserWorkspace ws;
    ws.m_strDBMSName = QStringLiteral("keep");
    qv_SQLSetSQL92UnicodeStringFlag(1);
    EXPECT_FALSE(ws.LoadDefinitionFile(QString()));
    EXPECT_EQ(ws.m_strDBMSName, QStringLiteral("keep"));
    EXPECT_EQ(qv_SQLGetSQL92UnicodeStringFlag(), 1);
    EXPECT_FALSE(ws.LoadDefinitionFile(QStringLiteral("/nonexistent/zem.vdf")));
    qv_SQLSetSQL92UnicodeStringFlag(0);
}

// ---- The control with its workspace --------------------------------------------------------------

class WorkspaceControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One Bible data source for every case: an empty SQLite file (the label groups need no
        // table).
        static const fs::path bibleDir = testsupport::makeTempDir("wsbible");
        testsupport::sqliteExec(bibleDir / "zem.db", "CREATE TABLE IF NOT EXISTS Bible (ID INTEGER);");
        bibleDb = bibleDir / "zem.db";
    }
    void SetUp() override
    {
        ensureOdbcStarted();
        dir = testsupport::makeTempDir("wsctrl");
        theApp.m_strZemViewFile = QString::fromStdString((dir / "zem.vdf").string());
        theApp.ExtractBookTree();
        ASSERT_TRUE(fs::exists(dir / "zem.vdf")) << "the built-in book tree is written";
        top.resize(800, 600);
        ASSERT_TRUE(ctrl.Create(&top, 610));
        ctrl.setGeometry(0, 0, 800, 600);
        ws = ctrl.Workspace();
        ASSERT_NE(ws, nullptr);
    }
    void TearDown() override
    {
        ctrl.DestroyWindow();
        ensureOdbcStarted();
    }

    void registerBible() { testsupport::registerSqliteDsn("ZEM Access Bible", bibleDb); }

    QStringList childLabels(HTREEITEM item)
    {
        QStringList out;
        CWorkspaceTreeCtrl* tree = ctrl.TreeCtrl();
        for (HTREEITEM c = tree->GetFirstChild(item); c; c = tree->GetNextSiblingNode(c))
            out << labelOf(tree, c);
        return out;
    }

    static inline fs::path bibleDb;
    fs::path dir;
    QWidget top;
    CQuorvaneCtrl ctrl;
    CBrowserWorkspace* ws = nullptr;
};

TEST_F(WorkspaceControlTest, DefaultViewShowsTheBookTree)
{
    registerBible();
    ws->OpenDefaultView();
    ASSERT_TRUE(ws->HasOpenView());
    CWorkspaceTreeCtrl* tree = ctrl.TreeCtrl();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    HTREEITEM root = ctrl.ViewRootItem();
    ASSERT_EQ(root, tree->topLevelItem(0));
    EXPECT_EQ(labelOf(tree, root), QStringLiteral("Zemora"));
    EXPECT_EQ(childLabels(root), (QStringList{"Old Testament", "New Testament"}));

    HTREEITEM ot = tree->GetFirstChild(root);
    HTREEITEM nt = tree->GetNextSiblingNode(ot);
    QStringList books = childLabels(ot) + childLabels(nt);
    ASSERT_EQ(childLabels(ot).size(), 39);
    ASSERT_EQ(childLabels(nt).size(), 27);
    for (int b = 1; b <= 66; ++b)
        EXPECT_EQ(books[b - 1], booknames::BookName(b)) << "book " << b;

    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(ot->isExpanded());
    EXPECT_TRUE(nt->isExpanded());
    EXPECT_FALSE(tree->GetFirstChild(ot)->isExpanded()) << "only the first three levels open";

    // The first two records connect to "ZEM Access Bible", the third finds no data source.
    EXPECT_NE(ws->m_Workspace[0].userConnection, 0);
    EXPECT_NE(ws->m_Workspace[1].userConnection, 0);
    EXPECT_EQ(ws->m_Workspace[2].userConnection, 0) << "WXDB Access Bible is not registered";
    EXPECT_EQ(u(ws->m_Workspace[0].viewName), QStringLiteral("Zemora"));

    ws->CloseView(TRUE);
    EXPECT_FALSE(ws->HasOpenView());
    EXPECT_EQ(tree->topLevelItemCount(), 0) << "closing the view empties the tree";
}

// In a process of its own, so that no data source read earlier is remembered.
TEST_F(WorkspaceControlTest, WithoutTheDataSourceTheTreeStaysEmpty)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [this] {
        clearOdbcIni();
        ws->OpenDefaultView();
        bool ok = !ws->HasOpenView() && ctrl.TreeCtrl()->topLevelItemCount() == 0 &&
                  ctrl.ViewRootItem() == nullptr && ws->m_Workspace[0].userConnection == 0;
        // A second attempt neither crashes nor leaves a count behind.
        ws->OpenDefaultView();
        ok = ok && ws->m_Workspace[0].openCount == 0 && ctrl.TreeCtrl()->topLevelItemCount() == 0;
        std::fprintf(stderr, ok ? "tree empty\n" : "tree not empty\n");
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "tree empty");
}

TEST_F(WorkspaceControlTest, EnterAndDeleteOnTheTree)
{
    registerBible();
    ws->OpenDefaultView();
    CWorkspaceTreeCtrl* tree = ctrl.TreeCtrl();
    HTREEITEM ot = tree->GetFirstChild(ctrl.ViewRootItem());
    ASSERT_NE(ot, nullptr);
    tree->SelectNode(ot, TVGN_CARET);
    ASSERT_EQ(tree->GetCurrentNode(), ot);
    auto sendKey = [&](uint16_t key) {
        platform::NMTVKEYDOWN nm{};
        nm.hdr = platform::NMHDR{tree, 1, platform::TVN_KEYDOWN};
        nm.wVKey = key;
        platform::LRESULT result = -1;
        ctrl.OnNotify(1, &nm.hdr, &result);
        return result;
    };
    ASSERT_TRUE(ot->isExpanded());
    EXPECT_EQ(sendKey(platform::VK_RETURN), 1);
    EXPECT_FALSE(ot->isExpanded()) << "Enter toggles a node with children";
    EXPECT_EQ(sendKey(platform::VK_RETURN), 1);
    EXPECT_TRUE(ot->isExpanded());

    const int before = ot->childCount();
    EXPECT_EQ(sendKey(platform::VK_DELETE), 0);
    EXPECT_EQ(ot->childCount(), before) << "Delete does nothing";
    EXPECT_EQ(sendKey(platform::VK_SPACE), 0);
}

TEST_F(WorkspaceControlTest, ExpandAllStoppedFromTheHook)
{
    registerBible();
    ws->OpenDefaultView();
    CWorkspaceTreeCtrl* tree = ctrl.TreeCtrl();
    HTREEITEM root = ctrl.ViewRootItem();
    ASSERT_NE(root, nullptr);
    HTREEITEM ot = tree->GetFirstChild(root);
    HTREEITEM nt = tree->GetNextSiblingNode(ot);
    ASSERT_NE(nt, nullptr);
    auto collapseAll = [&] {
        for (HTREEITEM i : {ot, nt, root})
            tree->CollapseNode(i);
    };

    struct HookState {
        int calls = 0;
        bool stop = false;
    } state;
    auto hook = [](CQuorvaneCtrl* c, void* user) {
        auto* s = static_cast<HookState*>(user);
        ++s->calls;
        if (s->stop)
            c->RequestExpandStop();
    };
    CQuorvaneCtrl::SetExpandProgressHook(hook, &state);

    collapseAll();
    state.stop = true;
    ctrl.ExpandAllNodes();
    EXPECT_GE(state.calls, 1) << "the hook runs before the first item";
    EXPECT_FALSE(root->isExpanded()) << "a stop from the hook ends the walk at the next item";
    EXPECT_FALSE(ot->isExpanded());

    state = HookState{};
    ctrl.ExpandAllNodes();
    EXPECT_GE(state.calls, 1);
    EXPECT_TRUE(root->isExpanded()) << "the stop flag is cleared at the start";
    EXPECT_TRUE(ot->isExpanded());
    EXPECT_TRUE(nt->isExpanded());

    CQuorvaneCtrl::SetExpandProgressHook(nullptr, nullptr);
}

TEST_F(WorkspaceControlTest, UpdateFrameTitleRenamesAnUntitledDefinition)
{
    struct Case {
        const char* what;
        const char16_t* label;
        QString file;  // expected m_strViewDefFile
    } cases[] = {
        {"extension replaced", u"Psalms.txt", "Psalms.vdf"},
        {"Untitled keeps the name", u"Untitled", "Untitled View.vdf"},
        {"empty label keeps the name", nullptr, "Untitled View.vdf"},
        {"leading dot kept", u".txt", ".txt.vdf"},
        {"no dot", u"Psalms", "Psalms.vdf"},
        {"separators dropped", u"../../etc/passwd.txt", "passwd.vdf"},
        {"backslashes dropped", u"..\\..\\secret.txt", "secret.vdf"},
        {"parent folder refused", u"a/..", "Untitled View.vdf"},
    };
    ASSERT_TRUE(ws->m_pDesigner->NewViewDefinition(QStringLiteral("VDF")));
    tagDEF_ENTRY* root = ws->GetRootEntry();
    ASSERT_NE(root, nullptr);
    const QString folder = ws->GetViewDefFolder();
    EXPECT_EQ(folder, QString::fromStdString(platform::programFolder()) + "vdf/");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setField(root->Name, c.label);
        setField(root->Definition, c.label);
        ws->m_strViewDefFile = QStringLiteral("Untitled View.vdf");
        ws->m_strViewDefPath = QStringLiteral("/somewhere/Untitled View.vdf");
        EXPECT_TRUE(ws->UpdateFrameTitle());
        EXPECT_EQ(ws->m_strViewDefFile, c.file);
        if (c.file != QLatin1String("Untitled View.vdf")) {
            EXPECT_EQ(ws->m_strViewDefPath, folder + c.file);
        }
        EXPECT_EQ(top.windowTitle(), QStringLiteral("Versehall"))
            << "the frame shows the program's title, not the view";
    }
}

}  // namespace
