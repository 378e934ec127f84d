// The queries behind a node's tabs on a real SQLite database through unixODBC: a view whose
// author rows carry their own user-defined SQL and a node command per query child, the rows handed
// to the table pane, the result flags, the previous result released, a failing statement and
// author names that try to break out of their literal.
#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/panes/cdocpane.h"
#include "app/panes/ctablepane.h"
#include "app/panes/ctabletabwnd.h"
#include "platform/globalmem.h"
#include "platform/qtstring.h"
#include "tests/support/sandbox.h"
#include "vdf/qvs_vdf.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The value the cases expect in resultFlags once a query has put a result in the table pane, even
// one with no rows. After a failed statement, a label tab or no query at all they expect 0
// instead.
constexpr uint32_t kResultShown = 0x1000;

// Tabs of an author row, counted as the selection lays them out (no page tab).
enum AuthorTab { TabOwnSql = 0, TabBooks = 1, TabBroken = 2, TabLabel = 3, AuthorTabCount = 4 };

// SetUpTestSuite registers this name for the whole process. BuildView also writes the same text as
// a literal into the root entry's data source name, so the two spellings must stay equal or
// OpenView in SetUp fails.
const char kDsn[] = "Usersql Library";

// A null pointer gives a null QString without calling toQString. That lets the cases compare
// absent cells or unset pane texts with QString() directly.
QString u(const char16_t* s)
{
    return s ? platform::toQString(s) : QString();
}

// The values of one column of a snapshot, top to bottom.
QStringList columnOf(SnapShot* rows, int column)
{
    QStringList out;
    // Snapshot rows are 1-based and run up to qv_SnapShotGetNbRows inclusive. A null snapshot
    // gives an empty list, so a case can pass the pane's snapshot without checking it first.
    for (int r = 1; rows && r <= qv_SnapShotGetNbRows(rows); ++r)
        out << u(qv_SnapShotGetItem(rows, r, column));
    return out;
}

// Answers every message box that opens while it lives, keeping what the boxes said.
struct MessageBoxes {
    // The timer only fires while a Qt event loop runs. It therefore answers boxes that a call
    // under test opens with its own modal loop, and records each box before done(Ok) ends that
    // loop.
    MessageBoxes()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // activeModalWidget may be any modal dialog. The cast limits the answer to message
            // boxes and leaves other modal windows open.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                captions << box->windowTitle();
                box->done(QMessageBox::Ok);
            }
        });
        timer.start();
    }
    QTimer timer;
    // Box texts in the order the boxes appeared. captions has the same index for the same box,
    // which is how the failing-statement case pairs texts[0] with captions[0].
    QStringList texts;
    QStringList captions;
};

// The SQL pieces of a query entry.
struct QueryPieces {
    // Each piece is handed unchanged to its entry setter in newQueryEntry. The Broken child passes
    // null for the pieces it does not need.
    const char16_t* name;
    // Copied into the entry's LeafNode. Books uses 1 and Broken uses 2, and the busy-count case
    // later switches bit 0x4 of the Books value on and off.
    int32_t leaf;
    const char16_t* outputFields;
    const char16_t* outputColumns;
    const char16_t* tables;
    const char16_t* displayColumns;
    const char16_t* keyColumns;
    const char16_t* linkParameters;
    const char16_t* additionalClauses;
};

// Builds an SQL-filled tree-node entry from the pieces and appends it under parent. The fixture
// keeps the returned pointer to compare with pane->m_pShownEntry and to change the entry's
// properties in place.
tagDEF_ENTRY* newQueryEntry(tagDEF_ENTRY* parent, const QueryPieces& q)
{
    tagDEF_ENTRY* e = DEF_NewEntry();
    e->Type = NODETYPE_TREENODE;
    e->FillMethod = METHOD_SQL;
    e->LeafNode = q.leaf;
    CViewDefinition::SetEntryProp_Name(e, q.name);
    CViewDefinition::SetEntryProp_OutputFields(e, q.outputFields);
    CViewDefinition::SetEntryProp_OutputColumns(e, q.outputColumns);
    CViewDefinition::SetEntryProp_Tables(e, q.tables);
    CViewDefinition::SetEntryProp_DisplayColumns(e, q.displayColumns);
    CViewDefinition::SetEntryProp_KeyColumns(e, q.keyColumns);
    CViewDefinition::SetEntryProp_LinkParameters(e, q.linkParameters);
    CViewDefinition::SetEntryProp_AdditionalClauses(e, q.additionalClauses);
    // Children are appended in call order. The order of the calls in BuildView matches the
    // AuthorTab numbering that the first case checks by tab text.
    qv_AddTreeItem(parent, nullptr, e, 0);
    return e;
}

// Each author's books are found by the author's name, a text key: the name goes into the book
// query as a literal.
class UserSqlView : public testing::Test {
protected:
    // Runs once for the suite, so every case reads the same SQLite file under the same data source
    // name. No case writes to the data, which the final AllTitles check in the literal-names case
    // depends on.
    static void SetUpTestSuite()
    {
        const fs::path dir = testsupport::makeTempDir("usersql");
        db = dir / "library.db";
        // Book.Author repeats the author's name text, so a book is reached only by comparing with
        // the name as a literal. Book 6 belongs to 'O', the part of O'Brien before its quote, so a
        // literal cut at the quote would wrongly return Fir.
        testsupport::sqliteExec(db,
            "CREATE TABLE Author (ID INTEGER, Name VARCHAR(80));\n"
            "CREATE TABLE Book (ID INTEGER, Author VARCHAR(80), Title VARCHAR(80), Year INTEGER);\n"
            "INSERT INTO Author VALUES (1, 'O''Brien');\n"
            "INSERT INTO Author VALUES (2, 'x''); DROP TABLE Book; --');\n"
            "INSERT INTO Author VALUES (3, '{?Name}');\n"
            "INSERT INTO Author VALUES (4, 'Zoë \"Quill\"');\n"
            "INSERT INTO Author VALUES (5, 'Nobody');\n"
            "INSERT INTO Book VALUES (1, 'O''Brien', 'Birch', 1990);\n"
            "INSERT INTO Book VALUES (2, 'O''Brien', 'Ash', 1985);\n"
            "INSERT INTO Book VALUES (3, 'x''); DROP TABLE Book; --', 'Cedar', 2001);\n"
            "INSERT INTO Book VALUES (4, '{?Name}', 'Dune', 1965);\n"
            "INSERT INTO Book VALUES (5, 'Zoë \"Quill\"', 'Elm', 2011);\n"
            "INSERT INTO Book VALUES (6, 'O', 'Fir', 1970);\n");
        // From here on the data source name resolves to this file for the rest of the process.
        testsupport::registerSqliteDsn(kDsn, db);
    }

    void SetUp() override
    {
        // A control's window ends ODBC for the process when it goes; the next case starts it.
        if (!qv_SQLGetHENV()) {
            qv_SQLLibStop();
            qv_SQLLibStart();
        }
        // The control needs a parent and a size before Create so that its panes exist. The size is
        // set again on the control itself after creation.
        top.resize(900, 600);
        ASSERT_TRUE(ctrl.Create(&top, 610));
        ctrl.setGeometry(0, 0, 900, 600);
        ws = ctrl.Workspace();
        ASSERT_NE(ws, nullptr);
        pane = ws->TablePane();
        tabs = ws->TabWnd();
        ASSERT_NE(pane, nullptr);
        ASSERT_NE(tabs, nullptr);
        // A new view definition supplies the root entry BuildView fills in. It must come first,
        // since BuildView asserts the root is not null.
        ASSERT_TRUE(ws->m_pDesigner->NewViewDefinition(QStringLiteral("VDF")));
        BuildView(ws->GetRootEntry());
        // Record 0 is given the root entry directly, so OpenView connects through the root's data
        // source name rather than through a stored connection string.
        Workspace* rec = &ws->m_Workspace[0];
        rec->rootEntry = ws->GetRootEntry();
        qv_Free(qvw_GetUserConnectionStr(rec));  // made from the root's data source name
        // Every case starts from an open view with a root item, under which SelectAuthor looks for
        // the author rows.
        ASSERT_TRUE(ws->OpenView()) << "the view opens on " << kDsn;
        ASSERT_NE(ctrl.ViewRootItem(), nullptr);
    }

    void TearDown() override
    {
        // The view is closed while the control and its workspace still exist; only then is the
        // window destroyed.
        ws->CloseView(TRUE);
        ctrl.DestroyWindow();
    }

    // Builds a root named Library with one SQL child, Authors. Authors has four kinds of tab: its
    // own statement, Books linked to the author by name, Broken which selects a column Book does
    // not have, and a static Label.
    void BuildView(tagDEF_ENTRY* root)
    {
        ASSERT_NE(root, nullptr);
        CViewDefinition::SetEntryProp_Name(root, u"Library");
        CViewDefinition::SetEntryProp_DataSourceName(root, u"Usersql Library");

        // Authors lists ID and Name in ID order, so the author rows appear in insert order. Name
        // is both the shown column and the key column, and Books links to it.
        authors = newQueryEntry(root, {u"Authors", 0, u"Author.ID, Author.Name",
                                       u"[ID : integer], [Name : text]", u"Author", u"Name",
                                       u"[Name : text]", nullptr, u"ORDER BY Author.ID"});
        // With the flag ON and a statement set, the Authors entry carries its own SQL as the first
        // tab. The statement ignores the selected author and returns all six books sorted by
        // title.
        CViewDefinition::SetEntryProp_Definition(authors, u"Every book");
        CViewDefinition::SetEntryProp_UserDefinedSQLFlag(authors, u"ON");
        CViewDefinition::SetEntryProp_UserDefinedSQL(authors,
                                                     u"SELECT Title, Year FROM Book ORDER BY Title");
        // Books takes the parent row's Name through the @[Name : text] link parameter and sorts by
        // title. For O'Brien that gives Ash before Birch, and not Fir.
        books = newQueryEntry(authors, {u"Books", 1, u"Book.Title, Book.Year",
                                        u"[Title : text], [Year : integer]", u"Book", u"[Title]",
                                        u"[Title : text]", u"Book.Author = @[Name : text]",
                                        u"ORDER BY Book.Title"});
        // Broken selects a column that Book does not have, so running it makes the data source
        // fail with a message naming that column.
        newQueryEntry(authors, {u"Broken", 2, u"Book.NoSuchColumn", nullptr, u"Book",
                                u"NoSuchColumn", nullptr, nullptr, nullptr});

        // A static label leaf carries no SQL pieces. Its tab closes the table and runs no
        // statement.
        tagDEF_ENTRY* label = DEF_NewEntry();
        label->Type = NODETYPE_LABELNODE;
        label->FillMethod = METHOD_STATIC;
        label->LeafNode = 1;
        CViewDefinition::SetEntryProp_Name(label, u"Label");
        CViewDefinition::SetEntryProp_DisplayColumns(label, u"Title");
        qv_AddTreeItem(authors, nullptr, label, 0);
    }

    // The author row labelled name, selected in the tree; NULL when the tree has no such row.
    HTREEITEM SelectAuthor(const QString& name)
    {
        CWorkspaceTreeCtrl* tree = ctrl.TreeCtrl();
        // Only the direct children of the view root are searched, and each is matched on the label
        // shown for its node, which is the author's Name.
        for (HTREEITEM c = tree->GetFirstChild(ctrl.ViewRootItem()); c;
             c = tree->GetNextSiblingNode(c)) {
            if (u(qvwt_GetLabel(tree->GetNodeParam(c))) != name)
                continue;
            // Selecting with TVGN_CARET runs the control's selection handling, which lays out the
            // tabs. If the tree does not take the selection, the caller gets null and its ASSERT
            // ends the case.
            tree->SelectNode(c, TVGN_CARET);
            if (tree->GetCurrentNode() != c)
                return nullptr;
            return c;
        }
        return nullptr;
    }

    // O'Brien's books in the table pane; *block gets the global-memory block of their rows.
    void ShowBooksOfOBrien(HGLOBAL* block)
    {
        // Callers wrap this in ASSERT_NO_FATAL_FAILURE, because a failed ASSERT here only leaves
        // this helper and not the case.
        ASSERT_NE(SelectAuthor(QStringLiteral("O'Brien")), nullptr);
        ASSERT_TRUE(ws->SelectTab(TabBooks));
        SnapShot* rows = pane->GetSnapShot();
        ASSERT_NE(rows, nullptr);
        // Ash is the first of O'Brien's two books by title, which shows the Books command ran for
        // this author.
        ASSERT_EQ(u(qv_SnapShotGetItem(rows, 1, 1)), QStringLiteral("Ash"));
        *block = rows->lockedBlock;
        // The caller keeps this block and later checks with platform::globalSize that it has been
        // freed.
        ASSERT_NE(*block, nullptr);
    }

    // Every title of the book table, straight from the data source.
    QStringList AllTitles()
    {
        // Queries through record 0's own connection, bypassing the table pane, so the pane's state
        // is not touched by the check.
        SnapShot* rows = qv_SnapShotBuildFromQuery(ws->m_Workspace[0].userConnection,
                                                   u"SELECT Title FROM Book ORDER BY Title", 10,
                                                   0, 0);
        const QStringList titles = columnOf(rows, 1);
        // Only the titles are kept, so the snapshot is released at once.
        qv_SnapShotRelease(rows);
        return titles;
    }

    // Shared by every case; SetUpTestSuite sets it once.
    static inline fs::path db;
    QWidget top;
    CQuorvaneCtrl ctrl;
    CBrowserWorkspace* ws = nullptr;
    CTablePane* pane = nullptr;
    CTableTabWnd* tabs = nullptr;
    // Set by BuildView in every SetUp. The cases compare these with pane->m_pShownEntry to tell
    // which entry's rows are in the pane.
    tagDEF_ENTRY* authors = nullptr;
    tagDEF_ENTRY* books = nullptr;
};

// Selecting a row only lays out the tabs: four of them, with no page tab, and no rows shown yet.
TEST_F(UserSqlView, AuthorRowsGetTheirSqlTabAndQueryTabs)
{
    ASSERT_NE(SelectAuthor(QStringLiteral("O'Brien")), nullptr);
    ASSERT_EQ(tabs->GetItemCount(), int(AuthorTabCount));
    EXPECT_EQ(tabs->tabText(TabOwnSql), QStringLiteral("User-Defined SQL"));
    EXPECT_EQ(tabs->tabText(TabBooks), QStringLiteral("Books"));
    EXPECT_EQ(tabs->tabText(TabLabel), QStringLiteral("Label"));
    EXPECT_EQ(ws->m_Workspace[0].resultFlags, 0u) << "selection shows no rows yet";
}

// Runs the Authors entry's own statement rather than a node command. It expects six rows and two
// columns, no key or column texts, no message, and the query machinery back at rest afterwards.
TEST_F(UserSqlView, OwnSqlRunsAsWrittenIntoTheTablePane)
{
    MessageBoxes boxes;
    ASSERT_NE(SelectAuthor(QStringLiteral("O'Brien")), nullptr);
    ASSERT_TRUE(ws->SelectTab(TabOwnSql));

    SnapShot* rows = pane->GetSnapShot();
    ASSERT_NE(rows, nullptr);
    // Cedar through Fir belong to other authors, which shows the statement ran as written and not
    // filtered by the selected author.
    EXPECT_EQ(columnOf(rows, 1), (QStringList{"Ash", "Birch", "Cedar", "Dune", "Elm", "Fir"}));
    EXPECT_EQ(qv_SnapShotGetNbCols(rows), 2);
    EXPECT_EQ(pane->GetRowCount(), 6);
    EXPECT_EQ(pane->ColumnCount(), 2) << "the column array is built for the result";
    EXPECT_EQ(ws->m_Workspace[0].resultFlags, kResultShown);
    EXPECT_TRUE(ws->HasFlag(kResultShown));
    // The rows are attributed to the Authors entry, the one that carries the statement, not to a
    // child.
    EXPECT_EQ(pane->m_pShownEntry, authors);
    EXPECT_EQ(pane->m_pszKeyColumns, nullptr) << "only node commands fill the column texts";
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(qv_SQLGetRowFetched(), -1) << "the protocol ends with the count reset";
    EXPECT_NE(qv_SQLGetQueryStatus(), QUERYSTATUS_RUNNING);
    EXPECT_FALSE(ctrl.IsProgressRunning());
}

// The author's name is a key value of the row above the book query: it goes in as a literal,
// quotes doubled, and a value that looks like a marker stays a value.
TEST_F(UserSqlView, NodeCommandTakesHostileNamesAsLiterals)
{
    // Each list holds only that author's titles. O'Brien's list lacks Fir, and Nobody's is empty
    // yet still counts as a result.
    const struct Case {
        QString author;
        QStringList titles;
    } cases[] = {
        {"O'Brien", {"Ash", "Birch"}},
        {"x'); DROP TABLE Book; --", {"Cedar"}},
        {"{?Name}", {"Dune"}},
        {"Zoë \"Quill\"", {"Elm"}},
        {"Nobody", {}},
    };
    MessageBoxes boxes;
    // All five names run in turn on the same fixture, so each run also replaces the rows the
    // previous name left in the pane.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.author.toStdString());
        ASSERT_NE(SelectAuthor(c.author), nullptr);
        ASSERT_TRUE(ws->SelectTab(TabBooks));
        SnapShot* rows = pane->GetSnapShot();
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(columnOf(rows, 1), c.titles);
        EXPECT_EQ(ws->m_Workspace[0].resultFlags, kResultShown)
            << "a result without rows is still a result";
        EXPECT_EQ(pane->m_pShownEntry, books);
        // The column texts come from the Books entry's pieces: key Title, output columns Title and
        // Year, types text and integer.
        EXPECT_EQ(u(pane->m_pszKeyColumns), QStringLiteral("Title"));
        EXPECT_EQ(u(pane->m_pszOutputColumns), QStringLiteral("Title, Year"));
        EXPECT_EQ(u(pane->m_pszColumnTypes), QStringLiteral("text, integer"));
        EXPECT_EQ(pane->ColumnCount(), 2);
    }
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
    // After all five names, all six titles are still in Book.
    EXPECT_EQ(AllTitles(), (QStringList{"Ash", "Birch", "Cedar", "Dune", "Elm", "Fir"}))
        << "no name changed the data";
}

// Books first, then the own-SQL tab: the node command's row block must be freed before the new
// rows arrive, and the column texts it set must be cleared.
TEST_F(UserSqlView, EachRunReleasesThePreviousResultFirst)
{
    MessageBoxes boxes;
    HGLOBAL firstBlock = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowBooksOfOBrien(&firstBlock));
    ASSERT_NE(pane->m_pszKeyColumns, nullptr);

    ASSERT_TRUE(ws->SelectTab(TabOwnSql));
    // A size of 0 is taken to mean the block is no longer allocated.
    EXPECT_EQ(platform::globalSize(firstBlock), 0u) << "the node command's rows were released";
    ASSERT_NE(pane->GetSnapShot(), nullptr);
    EXPECT_EQ(pane->GetRowCount(), 6);
    EXPECT_EQ(pane->m_pShownEntry, authors);
    EXPECT_EQ(pane->m_pszKeyColumns, nullptr);
    EXPECT_EQ(pane->m_pszOutputColumns, nullptr);
    EXPECT_EQ(pane->m_pszColumnTypes, nullptr);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// After a good Books result, the Broken tab fails. Exactly one box must appear, carrying the data
// source's text that names the column, and no rows, flag or running query may remain.
TEST_F(UserSqlView, FailingStatementShowsTheDataSourceMessageAndNoRows)
{
    MessageBoxes boxes;
    HGLOBAL beforeBlock = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowBooksOfOBrien(&beforeBlock));

    // EXPECT rather than ASSERT, so the remaining checks on what the failure left behind still run
    // if this one does not hold.
    EXPECT_TRUE(ws->SelectTab(TabBroken));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QLatin1String("NoSuchColumn"), Qt::CaseInsensitive))
        << boxes.texts[0].toStdString();
    // The caption must begin with "Error " followed by more text.
    EXPECT_TRUE(boxes.captions[0].startsWith(QLatin1String("Error ")))
        << boxes.captions[0].toStdString();
    EXPECT_EQ(pane->GetSnapShot(), nullptr);
    EXPECT_EQ(pane->GetRowCount(), 0);
    EXPECT_EQ(platform::globalSize(beforeBlock), 0u) << "the earlier rows are gone too";
    EXPECT_EQ(pane->m_pszKeyColumns, nullptr);
    EXPECT_EQ(ws->m_Workspace[0].resultFlags, 0u);
    EXPECT_FALSE(ws->HasFlag(kResultShown));
    EXPECT_FALSE(ctrl.IsProgressRunning());
    EXPECT_NE(qv_SQLGetQueryStatus(), QUERYSTATUS_RUNNING);
}

// Going from Books to the label tab closes the earlier table and runs no statement, so no box
// appears either.
TEST_F(UserSqlView, LabelChildRunsNoQuery)
{
    MessageBoxes boxes;
    ASSERT_NE(SelectAuthor(QStringLiteral("O'Brien")), nullptr);
    ASSERT_TRUE(ws->SelectTab(TabBooks));
    ASSERT_TRUE(ws->SelectTab(TabLabel));
    EXPECT_EQ(pane->GetSnapShot(), nullptr);
    EXPECT_EQ(pane->m_pszKeyColumns, nullptr);
    EXPECT_EQ(ws->m_Workspace[0].resultFlags, 0u);
    EXPECT_TRUE(boxes.texts.isEmpty()) << "no statement is no failure";
}

// A new result with rows lets the document pane follow it: its busy count drops by one, never
// below 0; an empty result leaves the count alone.
TEST_F(UserSqlView, RowsLowerTheDocumentPaneBusyCount)
{
    CDocPane* doc = ctrl.DocPane();
    ASSERT_NE(doc, nullptr);
    // The selection makes the node stand for the row of its tree level (2 for an author); the
    // count is lowered when the rows' current row passes it, or always when the tab's entry
    // has 0x4.
    const struct Case {
        const char* author;
        bool leaf4;
        int before;
        int after;
    } cases[] = {{"O'Brien", false, 2, 2}, {"O'Brien", true, 2, 1}, {"O'Brien", true, 0, 0},
                 {"Nobody", true, 2, 2}};
    // Each case searches the selected author node's own entry children for Books, so the bit is
    // changed on the entry the tab actually runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.author) + (c.leaf4 ? " with 0x4" : ""));
        HTREEITEM item = SelectAuthor(QString::fromUtf8(c.author));
        ASSERT_NE(item, nullptr);
        tagDEF_ENTRY* books = nullptr;
        for (auto* e = static_cast<tagDEF_ENTRY*>(ctrl.TreeCtrl()->GetNodeParam(item)->entry->firstChild);
             e; e = static_cast<tagDEF_ENTRY*>(e->next))
            if (CViewDefinition::GetEntryProp_Name(e) == QLatin1String("Books"))
                books = e;
        ASSERT_NE(books, nullptr);
        const int32_t leaf = books->LeafNode;
        // Only bit 0x4 is switched. The original LeafNode is restored after the run, so the next
        // case and later tests see the entry as BuildView made it.
        books->LeafNode = c.leaf4 ? (leaf | 0x4) : (leaf & ~0x4);
        // The busy count is set just before the run so its change can be read off directly. The
        // case starting at 0 checks that the count does not go below zero.
        doc->m_nBusy = c.before;
        ASSERT_TRUE(ws->SelectTab(TabBooks));
        EXPECT_EQ(doc->m_nBusy, c.after);
        books->LeafNode = leaf;
    }
    // Leaves the document pane idle for TearDown.
    doc->m_nBusy = 0;
}

// The flag must be exactly "ON" after trimming and the text not empty; there is no row limit.
TEST_F(UserSqlView, OwnSqlFlagTextAndRowLimit)
{
    // The first three cases leave the Authors entry in a state where RunUserDefinedSql runs
    // nothing. The last must deliver all 3000 rows, and its row 3000 must hold 3000, so nothing
    // was cut off.
    const struct Case {
        const char* what;
        const char16_t* flag;
        const char16_t* sql;
        int rows;  // -1: no query
    } cases[] = {
        {"lower case flag", u"on", u"SELECT 1", -1},
        {"mixed case flag", u"On", u"SELECT 1", -1},
        {"flag on, no text", u"ON", u"   ", -1},
        {"every row of a large result",
         u"ON", u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                u"SELECT i FROM n",
         3000},
    };
    MessageBoxes boxes;
    HTREEITEM item = SelectAuthor(QStringLiteral("O'Brien"));
    ASSERT_NE(item, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case first shows Books. A null snapshot afterwards then proves the run closed a
        // table, rather than that none was open.
        ASSERT_TRUE(ws->SelectTab(TabBooks));
        ASSERT_NE(pane->GetSnapShot(), nullptr);
        // The Authors entry is changed in place. SetUp builds a new view definition for every
        // case, so nothing is restored here.
        CViewDefinition::SetEntryProp_UserDefinedSQLFlag(authors, c.flag);
        CViewDefinition::SetEntryProp_UserDefinedSQL(authors, c.sql);
        // True is expected even in the cases where no statement runs.
        EXPECT_TRUE(ws->RunUserDefinedSql(item));
        if (c.rows < 0) {
            EXPECT_EQ(pane->GetSnapShot(), nullptr) << "the table is closed all the same";
            EXPECT_EQ(ws->m_Workspace[0].resultFlags, 0u);
        } else {
            ASSERT_NE(pane->GetSnapShot(), nullptr);
            EXPECT_EQ(pane->GetRowCount(), c.rows);
            EXPECT_EQ(u(qv_SnapShotGetItem(pane->GetSnapShot(), c.rows, 1)),
                      QString::number(c.rows));
            EXPECT_EQ(ws->m_Workspace[0].resultFlags, kResultShown);
        }
    }
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(UserSqlView, WithoutConnectionNoQueryRuns)
{
    MessageBoxes boxes;
    HTREEITEM item = SelectAuthor(QStringLiteral("O'Brien"));
    ASSERT_NE(item, nullptr);
    Workspace* rec = &ws->m_Workspace[0];
    const int32_t connection = rec->userConnection;
    // With userConnection at 0, both entry points still report true but show nothing and raise no
    // box. The connection is put back before any check, so TearDown closes a normal record.
    rec->userConnection = 0;
    EXPECT_TRUE(ws->RunUserDefinedSql(item));
    EXPECT_TRUE(ws->RunNodeCommand(item, books));
    rec->userConnection = connection;
    EXPECT_EQ(pane->GetSnapShot(), nullptr);
    EXPECT_EQ(rec->resultFlags, 0u);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(UserSqlView, MissingItemNodeOrChild)
{
    HTREEITEM item = SelectAuthor(QStringLiteral("O'Brien"));
    ASSERT_NE(item, nullptr);
    // A null item is refused by both entry points before anything else happens.
    EXPECT_FALSE(ws->RunUserDefinedSql(nullptr));
    EXPECT_FALSE(ws->RunNodeCommand(nullptr, books));

    // Books is shown first, so the null snapshot after the failing call can only come from that
    // call closing it.
    ASSERT_TRUE(ws->SelectTab(TabBooks));
    ASSERT_NE(pane->GetSnapShot(), nullptr);
    EXPECT_FALSE(ws->RunNodeCommand(item, nullptr));
    EXPECT_EQ(pane->GetSnapShot(), nullptr) << "the table is closed before the child is looked at";
    EXPECT_EQ(ws->m_Workspace[0].resultFlags, 0u);
    EXPECT_EQ(tabs->tabText(0), QString()) << "tab 0 is cleared";
    EXPECT_EQ(tabs->GetCurSel(), 0);

    ASSERT_NE(SelectAuthor(QStringLiteral("Nobody")), nullptr);
    // Nobody has the same four tabs as the other authors, so AuthorTabCount + 2 is past the last
    // one.
    EXPECT_FALSE(ws->SelectTab(AuthorTabCount + 2)) << "a tab past the query children";
}

// With a page the selection reserves tab 0 for it; the later tabs keep their meaning.
TEST_F(UserSqlView, PageTabComesFirst)
{
    MessageBoxes boxes;
    // Giving the Authors entry a URL puts a page tab at 0 and moves every AuthorTab index up by
    // one.
    CViewDefinition::SetEntryProp_URL(authors, u"B01C001.htm");
    ASSERT_NE(SelectAuthor(QStringLiteral("O'Brien")), nullptr);
    ASSERT_EQ(tabs->GetItemCount(), int(AuthorTabCount) + 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("O'Brien")) << "the page's tab names the node";
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("User-Defined SQL"));
    EXPECT_EQ(tabs->tabText(1 + TabBooks), QStringLiteral("Books"));

    ASSERT_TRUE(ws->SelectTab(1 + TabOwnSql));
    EXPECT_EQ(pane->m_pShownEntry, authors);
    EXPECT_EQ(pane->GetRowCount(), 6);
    ASSERT_TRUE(ws->SelectTab(1 + TabBooks));
    EXPECT_EQ(pane->m_pShownEntry, books);
    EXPECT_EQ(columnOf(pane->GetSnapShot(), 1), (QStringList{"Ash", "Birch"}));

    // The page tab replaces whatever page is current with the entry's URL.
    ws->m_strCurrentPage = QStringLiteral("index.htm");
    EXPECT_TRUE(ws->SelectTab(0));
    EXPECT_EQ(ws->m_strCurrentPage, QStringLiteral("B01C001.htm"));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

}  // namespace
