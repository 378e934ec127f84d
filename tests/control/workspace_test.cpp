// The workspace controller: the label groups' constant queries, opening the built-in book tree on
// SQLite through the ODBC sandbox, failing data sources, the SQL-92 flag, the per-driver table and
// the naming of an untitled view definition.
#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/control/ctablechooserdialog.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/panes/cdocpane.h"
#include "app/panes/ctablepane.h"
#include "app/panes/ctabletabwnd.h"
#include "app/res/commandids.h"
#include "app/reader/booknames.h"
#include "app/reader/cqvsbrowserapp.h"
#include "platform/files.h"
#include "platform/hooks.h"
#include "platform/qtstring.h"
#include "platform/treenotify.h"
#include "tests/support/fifo_watchdog.h"
#include "tests/support/sandbox.h"
#include "vdf/qvs_vdf.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A heap copy of the text exactly as given (entry setters trim; files may not).
char16_t* rawText(const char16_t* text)
{
    // The length leaves out the terminator, so n + 1 units are allocated and copied along with it.
    // The block comes from qv_Malloc, the same allocator whose qv_Free the tests use elsewhere on
    // library strings.
    const size_t n = std::char_traits<char16_t>::length(text);
    auto* s = static_cast<char16_t*>(qv_Malloc(int32_t((n + 1) * sizeof(char16_t))));
    std::char_traits<char16_t>::copy(s, text, n + 1);
    return s;
}

void setField(char16_t*& field, const char16_t* text)
{
    // The field is passed by reference, so the setter writes the entry's or pane's own pointer.
    CViewDefinition::SetEntryPropString(field, text);
}

struct EntryTree {
    tagDEF_ENTRY* root = nullptr;
    // Each loop iteration declares its own EntryTree, so its tree is released when that iteration
    // ends.
    ~EntryTree() { DEF_ReleaseEntries(root); }
};

// A static label entry with Name and Definition. Name may be null, in which case a case sets it
// later with rawText.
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
    // A null pointer gives a null QString without calling toQString.
    return s ? platform::toQString(s) : QString();
}

// The label of the node an item shows.
QString labelOf(QTreeWidget* tree, HTREEITEM item)
{
    // The tree stores a ViewTreeNode pointer as each item's parameter, and qvwt_GetLabel reads the
    // label from that node.
    return u(qvwt_GetLabel(reinterpret_cast<ViewTreeNode*>(TreeViewGetNodeParam(tree, item))));
}

void clearOdbcIni()
{
    // Truncates the file ODBCINI names, dropping every registered data source. Only the death-test
    // child calls it, so the parent process keeps its registrations.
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

// The counter is shared by every base name, so each call gives a new name. For example, after two
// earlier calls uniqueDsn("Connect") gives "Connect 3".
std::string uniqueDsn(const char* base)
{
    static int n = 0;
    return std::string(base) + " " + std::to_string(++n);
}

// ---- The label groups' constant query ------------------------------------------------------------

TEST(WorkspaceLabelCommand, QuoteCharactersTableAndName)
{
    // DISTINCT and FROM appear only with a non-empty table, and the AS alias only with a Name that
    // is not blank. Each identifier goes in the pair that belongs to the quote: [ ], "" or ``.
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
        // Created without a Name, so rawText can store the padded and blank names untrimmed and
        // BuildLabelCommand meets them as written.
        t.root = newLabel(nullptr, u"Label");
        if (c.name)
            t.root->Name = rawText(c.name);
        // The caller owns the returned text and frees it with qv_Free once it has been compared.
        char16_t* text = CBrowserWorkspace::BuildLabelCommand(t.root, c.quote, c.table);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(u(text).toStdString(), u(c.expected).toStdString());
        qv_Free(text);
        // Only the names that trim to Book are checked for trimming in place; the other cases have
        // no Name or a blank one.
        if (c.name && u(c.name).trimmed() == QLatin1String("Book")) {
            EXPECT_EQ(u(t.root->Name), QStringLiteral("Book")) << "the Name is trimmed in place";
        }
    }
}

TEST(WorkspaceLabelCommand, LongConstantTableNameIsNotCut)
{
    EntryTree t;
    t.root = newLabel(u"Book", u"Label");
    // A 600-character table name must come back whole between the brackets.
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
    // Each case gets a new name for a new database holding one empty table, T, so no earlier
    // registration can answer for it.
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
    // Closes whatever the case opened on the shared workspace.
    void TearDown() override { ws.CloseView(TRUE); }

    // The root entry's data source name, optionally followed by more text.
    void setSource(tagDEF_ENTRY* root, const char16_t* suffix)
    {
        // The suffix is appended to the registered name. For example, with "WS Groups 3" and "{"
        // the root names "WS Groups 3{".
        setField(root->DataSourceName, platform::u16ptr(dsnText + platform::toQString(suffix)));
    }

    fs::path dir, db;
    std::string dsn;
    QString dsnText;
    CBrowserWorkspace ws;
};

TEST_F(WorkspaceRecordTest, RootDataSourceNameDecidesWhetherTheRecordOpens)
{
    // Only the bare registered name opens. A name that starts with the registered one but adds a
    // semicolon and attributes, or a brace, is refused as a whole.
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
        // The trailing u'[' is the identifier quote; the other arguments are passed unchanged to
        // every case.
        const BOOL opened =
            ws.OpenWorkspaceRecord(ws.m_pHost[0], rec, nullptr, 1, 0, 0, u'[', nullptr);
        EXPECT_EQ(opened, c.opens);
        // userConnection must be non-zero exactly when the record opened.
        EXPECT_EQ(rec->userConnection != 0, c.opens == TRUE);
        // The record is closed and its root detached before this iteration's EntryTree releases
        // the entries.
        qvw_CloseView(rec, TRUE);
        rec->rootEntry = nullptr;
    }
}

TEST_F(WorkspaceRecordTest, AGroupWithRowsIsQueriedOnceAnEmptyGroupAgain)
{
    EntryTree t;
    t.root = newLabel(u"Root", u"Root");
    setSource(t.root, u"");
    // Alpha is a label group under the root; its row shows its Definition, as the check on the
    // child's label below confirms.
    addChild(t.root, newLabel(u"A", u"Alpha"));

    Workspace* rec = &ws.m_Workspace[0];
    rec->rootEntry = t.root;
    // u"T" is the constant table, so the group's query selects from T and returns a row only while
    // T holds one.
    ASSERT_TRUE(ws.OpenWorkspaceRecord(ws.m_pHost[0], rec, nullptr, 1, 0, 0, u'[', u"T"));
    ASSERT_NE(rec->treeWindow, nullptr) << "without a window the record gets a hidden tree";
    auto root = static_cast<HTREEITEM>(rec->rootItem);
    ASSERT_NE(root, nullptr);
    QWidget* tree = rec->treeWindow;
    // Two counts: items in the tree window and group nodes in the record's node list. A refill
    // that doubled either one would show up in its count.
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

    // One row in T lets the constant query return a row, so the refilled group gains its child.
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
    // Record 1 has a tree window and an open count but no root entry. Building the root and
    // filling the tree both return null and add nothing to the tree.
    EXPECT_EQ(ws.BuildRootNode(rec, u'[', nullptr), nullptr);
    EXPECT_EQ(rec->rootNode, nullptr);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(ws.FillWorkspaceTree(rec, u'[', nullptr), nullptr);
    // tree is declared after ws and is destroyed first, so the record's pointer to it and its
    // count are cleared here.
    rec->openCount = 0;
    rec->treeWindow = nullptr;
}

// ---- The SQL-92 Unicode string flag and the per-driver table ------------------------------------

TEST(WorkspaceSettings, Sql92FlagDecisionTable)
{
    // A non-empty DBMS name decides on its own, and only the upper-case spellings listed give 1.
    // With an empty DBMS name the driver description decides, matched with case: "sql server"
    // gives 0.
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
    // The flag belongs to the process, so it is put back to 0 for the tests that follow.
    qv_SQLSetSQL92UnicodeStringFlag(0);
}

TEST(WorkspaceSettings, PerDriverTable)
{
    // ApplyDriverSettings sets all three values from the description, overwriting whatever the
    // previous row left. For example, Anywhere 9.0 keeps brackets while 7.0 uses double quotes,
    // and FoxPro, FileMaker and Paradox take backquotes and need a table.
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
    // The DBMS name and the flag are set first, so that any change a failed load makes would show.
    CBrowserWorkspace ws;
    ws.m_strDBMSName = QStringLiteral("keep");
    qv_SQLSetSQL92UnicodeStringFlag(1);
    // An empty path returns false and leaves both the DBMS name and the flag as they were; a path
    // that does not exist returns false too.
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
        // IF NOT EXISTS keeps the statement harmless should the same file be reached a second
        // time.
        testsupport::sqliteExec(bibleDir / "zem.db", "CREATE TABLE IF NOT EXISTS Bible (ID INTEGER);");
        bibleDb = bibleDir / "zem.db";
    }
    void SetUp() override
    {
        ensureOdbcStarted();
        dir = testsupport::makeTempDir("wsctrl");
        // The application's view file is pointed into this case's folder, and ExtractBookTree
        // writes the built-in book tree there.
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
        // Destroying the window ends ODBC for the process, so it is started again for whatever
        // runs next.
        ensureOdbcStarted();
    }

    // Called by every case that needs it, always with the same file, so the registration never
    // changes once made.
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
    // The first 39 children sit under Old Testament and 27 under New Testament. Together, in
    // order, they must equal BookName(1) to BookName(66).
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

    // Closing the view must both clear the open state and empty the tree.
    ws->CloseView(TRUE);
    EXPECT_FALSE(ws->HasOpenView());
    EXPECT_EQ(tree->topLevelItemCount(), 0) << "closing the view empties the tree";
}

// In a process of its own, so that no data source read earlier is remembered.
TEST_F(WorkspaceControlTest, WithoutTheDataSourceTheTreeStaysEmpty)
{
    // The threadsafe style runs the test afresh in a child process, so only the child empties
    // odbc.ini and the parent's data sources stay registered.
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
        // _Exit skips destructors and exit handlers, so nothing torn down in the child can change
        // the code. EXPECT_EXIT matches the text written to stderr.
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
    // Builds a TVN_KEYDOWN notification as the tree would send it and returns what OnNotify set in
    // result. Starting result at -1 shows whether the handler wrote it.
    auto sendKey = [&](uint16_t key) {
        platform::NMTVKEYDOWN nm{};
        nm.hdr = platform::NMHDR{tree, 1, platform::TVN_KEYDOWN};
        nm.wVKey = key;
        platform::LRESULT result = -1;
        ctrl.OnNotify(1, &nm.hdr, &result);
        return result;
    };
    ASSERT_TRUE(ot->isExpanded());
    // Enter answers 1 and toggles a node with children: collapsed the first time, expanded again
    // the second.
    EXPECT_EQ(sendKey(platform::VK_RETURN), 1);
    EXPECT_FALSE(ot->isExpanded()) << "Enter toggles a node with children";
    EXPECT_EQ(sendKey(platform::VK_RETURN), 1);
    EXPECT_TRUE(ot->isExpanded());

    const int before = ot->childCount();
    EXPECT_EQ(sendKey(platform::VK_DELETE), 0);
    EXPECT_EQ(ot->childCount(), before) << "Delete does nothing";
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

    // The hook receives this state only through its user pointer; stop makes it ask the control to
    // end the walk.
    struct HookState {
        int calls = 0;
        bool stop = false;
    } state;
    // A lambda without captures converts to a plain function pointer, which is why the state
    // travels through the user pointer.
    auto hook = [](CQuorvaneCtrl* c, void* user) {
        auto* s = static_cast<HookState*>(user);
        ++s->calls;
        if (s->stop)
            c->RequestExpandStop();
    };
    // The hook is set on the class, not the control, so the case removes it at the end for the
    // cases that follow.
    CQuorvaneCtrl::SetExpandProgressHook(hook, &state);

    collapseAll();
    // With stop set, the hook asks to stop before the first item, so nothing is expanded.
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
    // The label's file part, with any extension replaced by .vdf, names the definition. For
    // example, ../../etc/passwd.txt loses its folders and then .txt, giving passwd.vdf, while
    // Untitled, an empty label and a label ending in .. keep the untitled name.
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
    // New names are placed in the program folder's vdf/ subfolder.
    EXPECT_EQ(folder, QString::fromStdString(platform::programFolder()) + "vdf/");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setField(root->Name, c.label);
        setField(root->Definition, c.label);
        // Every case starts untitled again, since a rename in the previous case changed both
        // fields.
        ws->m_strViewDefFile = QStringLiteral("Untitled View.vdf");
        ws->m_strViewDefPath = QStringLiteral("/somewhere/Untitled View.vdf");
        EXPECT_TRUE(ws->UpdateFrameTitle());
        EXPECT_EQ(ws->m_strViewDefFile, c.file);
        // When the name is kept, the old path stays and is not compared.
        if (c.file != QLatin1String("Untitled View.vdf")) {
            EXPECT_EQ(ws->m_strViewDefPath, folder + c.file);
        }
        EXPECT_EQ(top.windowTitle(), QStringLiteral("Versehall"))
            << "the frame shows the program's title, not the view";
    }
}

// The first bytes of a file; empty when it cannot be read.
std::string readHead(const fs::path& file, size_t n)
{
    std::ifstream in(file, std::ios::binary);
    std::string head(n, '\0');
    in.read(head.data(), std::streamsize(n));
    // gcount is the number of bytes actually read, so a short file gives a shorter string and an
    // unreadable one an empty string.
    head.resize(size_t(in.gcount()));
    return head;
}

// The name of the entry an item's node comes from.
QString entryNameOf(CWorkspaceTreeCtrl* tree, HTREEITEM item)
{
    ViewTreeNode* node = tree->GetNodeParam(item);
    // A missing node or entry gives a null QString rather than an entry name.
    return node && node->entry ? CViewDefinition::GetEntryProp_Name(node->entry) : QString();
}

// Calls act on every modal dialog or popup that shows up while it runs, then closes it.
class WindowWatch {
public:
    // Every 20 ms it looks for a popup first and then a modal widget, counts it, passes it to act,
    // and closes it. A dialog is closed by reject and anything else by close, and a window that
    // act already closed is left alone.
    explicit WindowWatch(std::function<void(QWidget*)> act) : m_act(std::move(act))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activePopupWidget();
            if (!w)
                w = QApplication::activeModalWidget();
            if (!w)
                return;
            ++count;
            m_act(w);
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
                dialog->reject();
            else if (w->isVisible())
                w->close();
        });
        m_poll.start(20);
    }
    // One for each tick that found a window open; the cases compare it with the number of dialogs
    // or popups they expect.
    int count = 0;

private:
    std::function<void(QWidget*)> m_act;
    QTimer m_poll;
};

TEST_F(WorkspaceControlTest, SelectionFillsBothCaptionLinesWhileTheDocumentPaneIsBusy)
{
    registerBible();
    ctrl.LayoutPanes(0xE07);  // tree, table and document pane, each with its caption
    top.show();
    QApplication::processEvents();
    ws->OpenDefaultView();
    CWorkspaceTreeCtrl* tree = ctrl.TreeCtrl();
    HTREEITEM ot = tree->GetFirstChild(ctrl.ViewRootItem());
    HTREEITEM book = tree->GetFirstChild(ot);
    ASSERT_NE(book, nullptr);
    // A book's entry is named as its label reads; another name tells the two lines apart.
    setField(tree->GetNodeParam(book)->entry->Name, u"Book");
    const QString name = entryNameOf(tree, book);
    const QString label = labelOf(tree, book);
    ASSERT_NE(name, label);

    // The caption icon repaints the control at once, inside the selection road.
    CDocPane* doc = ctrl.DocPane();
    ASSERT_NE(doc, nullptr);
    // Counts paints of the control, and how many of them happen while the document pane's busy
    // count is at least 1. It never consumes the event.
    struct BusyProbe : QObject {
        CDocPane* doc = nullptr;
        int paints = 0;
        int busyPaints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) {
                ++paints;
                busyPaints += doc->m_nBusy >= 1;
            }
            return false;
        }
    } probe;
    probe.doc = doc;
    // The filter is installed only around the selection, so paints from other causes are not
    // counted.
    ctrl.installEventFilter(&probe);
    tree->SelectNode(book, TVGN_CARET);
    ctrl.removeEventFilter(&probe);
    EXPECT_GE(probe.busyPaints, 1) << "the document pane is busy while the node is selected ("
                                   << probe.paints << " paints)";
    EXPECT_EQ(doc->m_nBusy, 0) << "and idle afterwards";

    QString first, second, docCaption;
    // The tree slot has two caption lines, read with FALSE for the first and TRUE for the second.
    const uint32_t treeSlot = ctrl.GetPaneSlot(PaneKindTree);
    ctrl.GetSlotCaption(treeSlot, first, FALSE);
    ctrl.GetSlotCaption(treeSlot, second, TRUE);
    ctrl.GetSlotCaption(ctrl.GetPaneSlot(PaneKindDocument), docCaption, FALSE);
    EXPECT_EQ(first, name) << "the first line names the entry";
    EXPECT_EQ(second, label) << "the second line is the node's label";
    EXPECT_EQ(docCaption, label);
}

TEST_F(WorkspaceControlTest, SpaceOpensTheLevelPopupUnderANodeButNotOnTheRoot)
{
    registerBible();
    top.show();
    ws->OpenDefaultView();
    CWorkspaceTreeCtrl* tree = ctrl.TreeCtrl();
    HTREEITEM root = ctrl.ViewRootItem();
    HTREEITEM book = tree->GetFirstChild(tree->GetFirstChild(root));
    ASSERT_NE(book, nullptr);
    // Sends the space key as a TVN_KEYDOWN notification and returns what the handler answered.
    auto space = [&] {
        platform::NMTVKEYDOWN nm{};
        nm.hdr = platform::NMHDR{tree, 1, platform::TVN_KEYDOWN};
        nm.wVKey = platform::VK_SPACE;
        platform::LRESULT result = -1;
        ctrl.OnNotify(1, &nm.hdr, &result);
        return result;
    };
    int items = 0;
    QPoint at;
    WindowWatch watch([&](QWidget* w) {
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            items = int(menu->actions().size());
            at = menu->pos();
        }
    });

    tree->SelectNode(root, TVGN_CARET);
    // Space on the root answers 0 and opens nothing.
    EXPECT_EQ(space(), 0);
    EXPECT_EQ(watch.count, 0) << "no popup on the root";

    tree->SelectNode(book, TVGN_CARET);
    EXPECT_EQ(space(), 0);
    ASSERT_EQ(watch.count, 1) << "the tree-level popup opens on another node";
    // The popup has as many items as the node's tree level.
    EXPECT_EQ(items, tree->GetItemLevel(book)) << "one item per level down to the node";
    RECT text{};
    ASSERT_TRUE(tree->GetNodeRect(book, &text, TRUE));
    // The node's text rectangle, mapped to global coordinates, gives its bottom-left corner, where
    // the popup must appear.
    const QPoint under = tree->viewport()->mapToGlobal(QPoint(text.left, text.bottom));
    EXPECT_EQ(at, under) << "under the node's text";
}

TEST_F(WorkspaceControlTest, NodeNamesPrefixTheLabelsAndComeOffAgain)
{
    registerBible();
    ws->OpenDefaultView();
    CWorkspaceTreeCtrl* tree = ctrl.TreeCtrl();
    HTREEITEM ot = tree->GetFirstChild(ctrl.ViewRootItem());
    HTREEITEM book = tree->GetFirstChild(ot);
    ASSERT_NE(book, nullptr);
    const QString label = labelOf(tree, book);
    const QString prefixed = entryNameOf(tree, book) + "=" + label;

    // With the switch on, every item shows its entry name, "=", and its label; for example, entry
    // N with label L shows as N=L.
    EXPECT_TRUE(ctrl.SetShowNodeNames(TRUE));
    EXPECT_EQ(book->text(0), prefixed) << "the tree shows name=label";
    EXPECT_EQ(ot->text(0), entryNameOf(tree, ot) + "=" + labelOf(tree, ot));
    char16_t buffer[128] = {};
    // The buffer starts zeroed and at most 127 units are asked for, so the last unit stays a
    // terminator.
    tree->GetItemLabel(book, buffer, 127, FALSE);
    EXPECT_EQ(QString::fromUtf16(buffer), label) << "the label reader drops the prefix";

    // Loading a node through any road labels it by the switch again.
    HTREEITEM other = tree->GetNextSiblingNode(book);
    ASSERT_NE(other, nullptr);
    struct Road {
        const char* what;
        std::function<void()> run;
    } roads[] = {
        {"Enter", [&] {
             platform::NMTVKEYDOWN nm{};
             nm.hdr = platform::NMHDR{tree, 1, platform::TVN_KEYDOWN};
             nm.wVKey = platform::VK_RETURN;
             platform::LRESULT result = 0;
             ctrl.OnNotify(1, &nm.hdr, &result);
         }},
        {"double click", [&] {
             platform::NMHDR nm{tree, 1, platform::NM_DBLCLK};
             platform::LRESULT result = 0;
             ctrl.OnNotify(1, &nm, &result);
         }},
        {"selection", [&] {
             tree->SelectNode(other, TVGN_CARET);
             tree->SelectNode(book, TVGN_CARET);
         }},
        {"expand command", [&] { ctrl.ExpandSelectedNode(book, FALSE); }},
        {"expand all", [&] { ctrl.ExpandAllNodes(); }},
    };
    // Each road starts from the plain label set by SetNodeText, so a prefixed text afterwards
    // shows that the road itself relabelled the node.
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        tree->SelectNode(book, TVGN_CARET);
        tree->SetNodeText(book, platform::u16ptr(label));
        ASSERT_EQ(book->text(0), label);
        road.run();
        EXPECT_EQ(book->text(0), prefixed);
    }

    EXPECT_TRUE(ctrl.SetShowNodeNames(FALSE));
    EXPECT_EQ(book->text(0), label) << "the node's own label again";
    // Switching off a second time still answers true and leaves the plain label.
    EXPECT_TRUE(ctrl.SetShowNodeNames(FALSE));
    EXPECT_EQ(book->text(0), label);
}

TEST_F(WorkspaceControlTest, RefreshNodeReloadsExpandsAndRelabels)
{
    registerBible();
    ws->OpenDefaultView();
    CWorkspaceTreeCtrl* tree = ctrl.TreeCtrl();
    HTREEITEM nt = tree->GetNextSiblingNode(tree->GetFirstChild(ctrl.ViewRootItem()));
    ASSERT_NE(nt, nullptr);
    // With names on and the node collapsed, the refresh must expand the node, load its 27 books
    // again and label them by the switch.
    ctrl.SetShowNodeNames(TRUE);
    tree->CollapseNode(nt);

    EXPECT_TRUE(ws->RefreshNode(nt));
    EXPECT_TRUE(nt->isExpanded());
    ASSERT_EQ(nt->childCount(), 27) << "the children are loaded again";
    HTREEITEM first = tree->GetFirstChild(nt);
    EXPECT_EQ(first->text(0), entryNameOf(tree, first) + "=" + labelOf(tree, first))
        << "the new items are labelled by the node-names switch";

    // A null item is refused.
    EXPECT_FALSE(ws->RefreshNode(nullptr));
}

TEST_F(WorkspaceControlTest, CloseViewResetsTheTablePaneTabsTreeAndCaptions)
{
    registerBible();
    ctrl.LayoutPanes(0x1203);
    ws->OpenDefaultView();
    CWorkspaceTreeCtrl* tree = ctrl.TreeCtrl();
    HTREEITEM book = tree->GetFirstChild(tree->GetFirstChild(ctrl.ViewRootItem()));
    tree->SelectNode(book, TVGN_CARET);
    CTablePane* pane = ctrl.TablePane();
    CTableTabWnd* tabs = ws->TabWnd();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(tabs, nullptr);
    // Every pane field and a tab with an image are filled in, so that the close has something to
    // reset. The column texts are qv_Malloc copies made by rawText.
    pane->m_pShownEntry = ws->GetRootEntry();
    pane->m_pszKeyColumns = rawText(u"ID");
    pane->m_pszOutputColumns = rawText(u"Book,Verse");
    pane->m_pszColumnTypes = rawText(u"4,12");
    pane->m_bHtmlViewShown = 1;
    tabs->SetTab(0, -1, QStringLiteral("page"));
    tabs->AddImage(QIcon(QPixmap(16, 16)));
    QString caption;
    // The caption exists while the view is open, so its absence afterwards comes from the close.
    ASSERT_TRUE(ctrl.GetSlotCaption(ctrl.GetPaneSlot(PaneKindTree), caption, TRUE));

    ws->CloseView(TRUE);
    EXPECT_FALSE(ws->HasOpenView());
    EXPECT_EQ(pane->m_pShownEntry, nullptr);
    EXPECT_EQ(pane->m_pszKeyColumns, nullptr);
    EXPECT_EQ(pane->m_pszOutputColumns, nullptr);
    EXPECT_EQ(pane->m_pszColumnTypes, nullptr);
    EXPECT_FALSE(pane->m_bHtmlViewShown);
    EXPECT_EQ(tabs->count(), 0) << "the tab window is emptied";
    EXPECT_EQ(tabs->ImageCount(), 0) << "and its images dropped";
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_FALSE(ctrl.GetSlotCaption(ctrl.GetPaneSlot(PaneKindTree), caption, FALSE));
    EXPECT_FALSE(ctrl.GetSlotCaption(ctrl.GetPaneSlot(PaneKindTree), caption, TRUE));
}

TEST_F(WorkspaceControlTest, SyncRecordWithTreeFollowsTheDocumentPane)
{
    registerBible();
    ws->OpenDefaultView();
    CWorkspaceTreeCtrl* tree = ctrl.TreeCtrl();
    HTREEITEM book = tree->GetFirstChild(tree->GetFirstChild(ctrl.ViewRootItem()));
    tree->SelectNode(book, TVGN_CARET);
    CDocPane* doc = ctrl.DocPane();
    CTablePane* pane = ctrl.TablePane();
    ASSERT_NE(pane, nullptr);
    // The pending row starts at 5 in every case. It drops to 0 only when the pane is idle in mode
    // 0x10, called directly or through tree focus; a busy count, the editor, the record-list mode
    // and 0x2000000 all leave it at 5.
    struct Case {
        const char* what;
        bool throughFocus;  // NM_SETFOCUS of the tree instead of a direct call
        DWORD mode;
        int busy;
        int pending;  // the record-row marker afterwards
    } cases[] = {
        {"idle, no record shown", false, 0x10, 0, 0},
        {"busy", false, 0x10, 1, 5},
        {"showing a record", false, DocModeEditor, 0, 5},
        {"tree focused", true, 0x10, 0, 0},
        {"tree focused in record-list mode", true, DocModeRecordList, 0, 5},
        {"tree focused in an HTML mode", true, 0x2000000, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DWORD mode = doc->m_dwMode;
        doc->m_dwMode = c.mode;
        doc->m_nBusy = c.busy;
        doc->m_nPendingRow = 5;
        if (c.throughFocus) {
            platform::NMHDR focus{tree, 1, platform::NM_SETFOCUS};
            platform::LRESULT result = 0;
            ctrl.OnNotify(1, &focus, &result);
        } else {
            ctrl.SyncRecordWithTree();
        }
        EXPECT_EQ(doc->m_nPendingRow, c.pending);
        // The mode and busy count are restored after each case, so the next case starts from the
        // pane's own mode, idle.
        doc->m_dwMode = mode;
        doc->m_nBusy = 0;
    }
    // The table pane's row follows the tree's node.
    EXPECT_EQ(pane->GetNodeRowNumber(), tree->GetItemLevel(book));
}

TEST_F(WorkspaceControlTest, ConnectOffersTheTablesAndCloseConnectionLetsGo)
{
    const std::string dsn = uniqueDsn("Connect");
    const fs::path db = dir / "connect.db";
    testsupport::sqliteExec(db, "CREATE TABLE Empty (A INTEGER);"
                                "CREATE TABLE One (A INTEGER); INSERT INTO One VALUES (1);");
    testsupport::registerSqliteDsn(dsn, db);
    const std::u16string source = platform::toU16(QString::fromStdString(dsn));
    // Record 0 is given the source name and a DSN= connection string for that name beforehand.
    qvw_SetUserSourceName(&ws->m_Workspace[0], source.c_str());
    qvw_SetUserConnectionStr(&ws->m_Workspace[0], (u"DSN=" + source).c_str());

    int choosers = 0;
    // The watch rejects every dialog, so each table chooser is counted and cancelled.
    WindowWatch watch([&](QWidget* w) { choosers += qobject_cast<CTableChooserDialog*>(w) != nullptr; });
    // The connect command asks for a data source first; cancelled, nothing changes.
    EXPECT_FALSE(ctrl.ExecuteCommand(ID_FILE_CONNECT));
    EXPECT_EQ(choosers, 1);
    EXPECT_EQ(ws->m_Workspace[0].userConnection, 0);
    choosers = 0;

    // Connect(FALSE) returns the new connection and stores it in record 0. The table chooser still
    // opens after it, and the definition file is named after the source.
    const int32_t conn = ws->Connect(FALSE);
    ASSERT_NE(conn, 0);
    EXPECT_EQ(conn, ws->m_Workspace[0].userConnection);
    EXPECT_EQ(choosers, 1) << "the table chooser follows the connection";
    EXPECT_EQ(ws->m_strViewDefFile, "Data Source: " + QString::fromStdString(dsn));

    // The catalogue and the one-row table of the connection.
    const QString tables = ws->GetSchemaList(conn, 779);
    EXPECT_TRUE(tables.split(',').contains("Empty")) << tables.toStdString();
    EXPECT_TRUE(tables.split(',').contains("One")) << tables.toStdString();
    // Connection 0 gives an empty list.
    EXPECT_TRUE(ws->GetSchemaList(0, 779).isEmpty());
    ws->m_strConstTable = QStringLiteral("before");
    // FindConstTable stops at the first listed table that passes and otherwise keeps the old
    // value. In this database only One, the table with a row, passes, so the first list fails and
    // the second picks One.
    EXPECT_FALSE(ws->FindConstTable(QStringLiteral("Empty,,Missing")));
    EXPECT_EQ(ws->m_strConstTable, "before") << "kept when no table passes";
    EXPECT_TRUE(ws->FindConstTable(QStringLiteral("Empty,,One,Empty")));
    EXPECT_EQ(ws->m_strConstTable, "One");
    EXPECT_FALSE(ws->FindConstTable(QString()));

    // Closing clears both the connection and the definition file name. A second close has nothing
    // left and answers false.
    EXPECT_TRUE(ws->CloseConnection());
    EXPECT_EQ(ws->m_Workspace[0].userConnection, 0);
    EXPECT_TRUE(ws->m_strViewDefFile.isEmpty());
    EXPECT_FALSE(ws->CloseConnection()) << "nothing left to close";
}

// Connecting again first closes the table opened through the connection before.
TEST_F(WorkspaceControlTest, ConnectClosesTheOpenTableFirst)
{
    const std::string dsn = uniqueDsn("Connect Close");
    const fs::path db = dir / "connect-close.db";
    testsupport::sqliteExec(db, "CREATE TABLE One (A INTEGER); INSERT INTO One VALUES (1);");
    testsupport::registerSqliteDsn(dsn, db);
    const std::u16string source = platform::toU16(QString::fromStdString(dsn));
    qvw_SetUserSourceName(&ws->m_Workspace[0], source.c_str());
    qvw_SetUserConnectionStr(&ws->m_Workspace[0], (u"DSN=" + source).c_str());
    CTablePane* pane = ctrl.TablePane();
    ASSERT_NE(pane, nullptr);
    // The pane needs its row list before OpenTable can show a table in it.
    ASSERT_NE(pane->CreateRowList(), nullptr);

    int choosers = 0;
    WindowWatch watch([&](QWidget* w) { choosers += qobject_cast<CTableChooserDialog*>(w) != nullptr; });
    ASSERT_NE(ws->Connect(FALSE), 0);
    ASSERT_TRUE(ctrl.OpenTable(u"One"));
    ASSERT_NE(pane->m_hBrowser, nullptr);
    ASSERT_EQ(ctrl.TreeCtrl()->topLevelItemCount(), 1);

    // The second Connect must close the table from the first connection and empty both the pane
    // and the tree.
    EXPECT_NE(ws->Connect(FALSE), 0);
    EXPECT_EQ(pane->m_hBrowser, nullptr) << "the table of the old connection is closed";
    EXPECT_TRUE(pane->GetTableName().isEmpty());
    EXPECT_EQ(pane->GetRowCount(), 0);
    EXPECT_EQ(ctrl.TreeCtrl()->topLevelItemCount(), 0);
    EXPECT_EQ(choosers, 2) << "each connection offers its tables";
    EXPECT_TRUE(ws->CloseConnection());
}

TEST_F(WorkspaceControlTest, AnOpenViewKeepsItsConnection)
{
    registerBible();
    ws->OpenDefaultView();
    ASSERT_TRUE(ws->HasOpenView());
    const int32_t conn = ws->m_Workspace[0].userConnection;
    ASSERT_NE(conn, 0);
    // While a view is open, neither the disconnect command nor CloseConnection gives up record 0's
    // connection.
    EXPECT_FALSE(ctrl.ExecuteCommand(ID_FILE_DISCONNECT));
    EXPECT_FALSE(ws->CloseConnection());
    EXPECT_EQ(ws->m_Workspace[0].userConnection, conn);
}

TEST_F(WorkspaceControlTest, OpenViewDefinitionCancelledOrChosen)
{
    registerBible();
    ws->OpenDefaultView();
    ASSERT_TRUE(ws->HasOpenView());
    const QString file = QString::fromStdString((dir / "zem.vdf").string());
    bool choose = false;
    WindowWatch watch([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog)
            return;
        if (choose) {
            // The dialog leaves its name box alone while the box has the focus, which it gets
            // once the window is active, sooner or later: the name goes in with no focus there.
            if (QWidget* focused = dialog->focusWidget())
                focused->clearFocus();
            dialog->selectFile(file);
            EXPECT_EQ(dialog->selectedFiles(), QStringList{file}) << "the name box took the file";
            static_cast<QDialog*>(dialog)->accept();  // public in QDialog
        }
    });
    // The blank image path is moved into this case's folder, so its writing can be checked, and it
    // is restored at the end.
    const QString savedGif = theApp.m_strBlankGifPath;
    const fs::path gif = dir / "export" / "clear.gif";
    fs::create_directories(gif.parent_path());
    theApp.m_strBlankGifPath = QString::fromStdString(gif.string());

    // First the watch only rejects the file dialog: nothing is opened, closed or written.
    EXPECT_FALSE(ws->OpenViewDefinition());
    EXPECT_EQ(watch.count, 1);
    EXPECT_FALSE(fs::exists(gif));
    EXPECT_TRUE(ws->HasOpenView()) << "cancelled: nothing is closed";
    EXPECT_NE(ctrl.ViewRootItem(), nullptr);

    choose = true;
    // This time the dialog accepts the zem.vdf that SetUp wrote, so the view is reopened on it and
    // the blank image is written.
    EXPECT_TRUE(ws->OpenViewDefinition());
    EXPECT_EQ(watch.count, 2);
    ASSERT_NE(ctrl.ViewRootItem(), nullptr);
    EXPECT_EQ(labelOf(ctrl.TreeCtrl(), ctrl.ViewRootItem()), QStringLiteral("Zemora"));
    EXPECT_EQ(readHead(gif, 4), "GIF8") << "the blank image is written anew";
    theApp.m_strBlankGifPath = savedGif;
}

TEST(ExtractClearGif, WritesTheBlankImageOverWhateverIsThere)
{
    const QString saved = theApp.m_strBlankGifPath;
    const fs::path gif = testsupport::makeTempDir("cleargif") / "clear.gif";
    // A file that is not an image comes first, so a GIF8 head afterwards shows the file was
    // overwritten.
    std::ofstream(gif) << "not an image";
    theApp.m_strBlankGifPath = QString::fromStdString(gif.string());
    theApp.ExtractClearGif();
    EXPECT_EQ(readHead(gif, 6).substr(0, 4), "GIF8");
    EXPECT_LT(fs::file_size(gif), 1000u) << "a small blank image";
    const auto size = fs::file_size(gif);
    theApp.ExtractClearGif();
    EXPECT_EQ(fs::file_size(gif), size) << "written whole again, not appended";

    theApp.m_strBlankGifPath.clear();  // no path: nothing is written anywhere
    theApp.ExtractClearGif();
    theApp.m_strBlankGifPath = saved;
}

TEST_F(WorkspaceControlTest, TabSteppingOpensTheNewTabOfTheNode)
{
    registerBible();
    ws->OpenDefaultView();
    CWorkspaceTreeCtrl* tree = ctrl.TreeCtrl();
    HTREEITEM book = tree->GetFirstChild(tree->GetFirstChild(ctrl.ViewRootItem()));
    tree->SelectNode(book, TVGN_CARET);
    tagDEF_ENTRY* entry = tree->GetNodeParam(book)->entry;
    CTableTabWnd* tabs = ws->TabWnd();
    ASSERT_NE(tabs, nullptr);

    tabs->SetTabCount(0);
    tabs->SetTab(0, -1, QStringLiteral("only"));
    tabs->SetCurSel(0);
    // 7 marks that no tab was opened. With a single tab, stepping keeps the selection and leaves
    // the mark alone.
    entry->Reserved4 = 7;
    EXPECT_TRUE(ctrl.SelectNextTab());
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(entry->Reserved4, 7) << "a single tab: nothing is opened";

    // The opened tab runs the node's command, which may rebuild the tabs: each step starts anew.
    struct Step {
        const char* what;
        int from;
        bool next;
        int opened;  // the tab the node remembers as opened
    } steps[] = {
        {"next", 0, true, 1},
        {"next wraps", 2, true, 0},
        {"previous", 2, false, 1},
        {"previous wraps", 0, false, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The three tabs and the mark are set again before every step, so each step's result comes
        // from that step alone.
        for (int i = 0; i < 3; ++i)
            tabs->SetTab(i, -1, QStringLiteral("tab %1").arg(i));
        tabs->SetTabCount(3);
        tabs->SetCurSel(step.from);
        entry->Reserved4 = 7;
        EXPECT_TRUE(step.next ? ctrl.SelectNextTab() : ctrl.SelectPreviousTab());
        EXPECT_EQ(entry->Reserved4, step.opened) << "the node's tab was opened";
    }
}

// The messages shown through the library hook while it lives.
class ShownMessages {
public:
    // Installs take as the message hook and empties the shared list. The destructor puts back
    // whichever hook was there before.
    ShownMessages() : m_old(platform::setMessageHook(&ShownMessages::take)) { texts().clear(); }
    ~ShownMessages() { platform::setMessageHook(m_old); }
    // take is a plain function with no user pointer, so the messages it records live in
    // function-local static storage.
    static std::vector<QString>& texts()
    {
        static std::vector<QString> shown;
        return shown;
    }

private:
    // Records the text, with null stored as a null QString, and answers IDOK so the caller goes on
    // as if OK had been pressed.
    static int take(const char16_t* text, const char16_t*, unsigned)
    {
        texts().push_back(text ? QString::fromUtf16(text) : QString());
        return platform::IDOK;
    }
    platform::MessageHook m_old;
};

TEST_F(WorkspaceControlTest, ABadViewDefinitionIsNamedWithTheReason)
{
    registerBible();
    ws->OpenDefaultView();
    ASSERT_TRUE(ws->HasOpenView());

    struct Case {
        const char* name;
        std::string file;
        std::string content;
        bool packed;
        const char* reason;  // words of the message besides the file's path
        bool fifo = false;   // a FIFO without a writer in place of the content
    };
    // Three bad files: plain text that was never packed, a packed container with no view in it,
    // and a FIFO that has no writer.
    const Case cases[] = {
        {"never packed", "plain.vdf", "[View]\r\nVersion=1\r\n", false, "not a view definition file"},
        {"packed, but no view", "other.vdf", "[Other]\r\nKey=1\r\n", true, "holds no view"},
        {"a FIFO without a writer", "pipe.vdf", "", false, "it is a pipe", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / c.file;
        if (c.fifo)
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else
            ASSERT_TRUE(platform::replaceFile(path.string(), c.content));
        // The same path is saved again as a view-definition container, so the packed case is no
        // longer plain text.
        if (c.packed) {
            CQvsCommonFile container;
            container.SetVDF_FileType();
            const QString packed = QString::fromStdString(path.string());
            ASSERT_NE(container.SaveFile(platform::u16ptr(packed)), 0);
        }
        const QString file = QString::fromStdString(path.string());
        // The watch accepts the file dialog with this case's path; the dialog gets the path only
        // once its name box has lost focus.
        WindowWatch watch([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog)
                return;
            // The dialog leaves its name box as it is while that box has the focus.
            if (QWidget* focused = dialog->focusWidget())
                focused->clearFocus();
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept();  // public in QDialog
        });
        ShownMessages messages;
        testsupport::FifoWatchdog watchdog(path);
        EXPECT_FALSE(ws->OpenViewDefinition());
        EXPECT_FALSE(watchdog.stop()) << "it waited on the FIFO until the watchdog released it";
        EXPECT_EQ(watch.count, 1);
        // A failed open reports exactly once, and the text must hold both the file's path and the
        // reason for that case.
        ASSERT_EQ(messages.texts().size(), 1u);
        const QString& text = messages.texts().front();
        EXPECT_TRUE(text.contains(file)) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.reason))) << text.toStdString();
    }
}

}  // namespace
