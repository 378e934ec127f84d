// Tables opened through the row browser: the control opens a table of its connection in the
// table pane, the row list lists its rows, sorts them by a header click, keeps check marks and
// steps through them; the drill-down tree narrows the rows by the picked columns.
#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/control/ctablechooserdialog.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/panes/columndialogs.h"
#include "app/panes/cdocpane.h"
#include "app/panes/cdocviewer.h"
#include "app/panes/ctablelist.h"
#include "app/panes/ctablepane.h"
#include "app/panes/listviewfuncs.h"
#include "app/reader/cqvsbrowserapp.h"
#include "db/qvs_db.h"
#include "platform/qtstring.h"
#include "tests/support/sandbox.h"
#include "tests/tables/tables_support.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using tablestest::closeNextMessage;
using tablestest::ensureOdbcStarted;
using tablestest::whenModal;

// The rows are fixed for the checks below. Items mixes a NULL id, a negative id, mixed-case names
// and a category written with doubled apostrophes, which is stored as O'Brien's. "My Table" has a
// blank in its name, [Odd"Name] holds a double quote, and Tags gets three binary values out of
// order. The sorting, stepping and drill-down checks depend on this insert order.
constexpr const char* kSchema =
    "CREATE TABLE Items (id INTEGER, name VARCHAR(40), price DOUBLE, category VARCHAR(20));\n"
    "INSERT INTO Items VALUES (10, 'pear', 2.5, 'fruit');\n"
    "INSERT INTO Items VALUES (9, 'Apple', 10.25, 'fruit');\n"
    "INSERT INTO Items VALUES (100, 'bread', 3, 'O''Brien''s');\n"
    "INSERT INTO Items VALUES (NULL, 'cheese', 12, 'O''Brien''s');\n"
    "INSERT INTO Items VALUES (-1, 'banana', 0.5, 'fruit');\n"
    "CREATE TABLE \"My Table\" (\"first col\" VARCHAR(10), n INTEGER);\n"
    "INSERT INTO \"My Table\" VALUES ('x', 1);\n"
    "INSERT INTO \"My Table\" VALUES ('y', 2);\n"
    "CREATE TABLE [Odd\"Name] (v INTEGER);\n"
    "INSERT INTO [Odd\"Name] VALUES (7);\n"
    "CREATE TABLE Tags (t VARBINARY(10));\n"
    "INSERT INTO Tags VALUES (X'0102');\n"
    "INSERT INTO Tags VALUES (X'0101');\n"
    "INSERT INTO Tags VALUES (X'0103');\n";

// Each test gets a fresh top-level widget holding the control. The workspace, table pane and row
// list pointers are borrowed from the control and stay valid until TearDown destroys its window.
class RowBrowserTest : public ::testing::Test {
protected:
    // Once per process: a data source name keeps its database, and a repeated run finds it made.
    static void SetUpTestSuite()
    {
        // The lambda in the function-local static runs only on the first call. So the database
        // file is made and the data source registered once per process, however often the suite
        // set-up runs.
        static const fs::path db = [] {
            const fs::path file = testsupport::makeTempDir("rowbrowser") / "items.db";
            testsupport::sqliteExec(file, kSchema);
            testsupport::registerSqliteDsn("Tables Items", file);
            return file;
        }();
    }
    void SetUp() override
    {
        // ODBC is started before the control is created. The asserts that follow stop the test
        // early, because every test dereferences ws, pane and list.
        ensureOdbcStarted();
        top.resize(900, 600);
        ASSERT_TRUE(ctrl.Create(&top, 610));
        ctrl.setGeometry(0, 0, 900, 600);
        ws = ctrl.Workspace();
        ASSERT_NE(ws, nullptr);
        pane = ctrl.TablePane();
        ASSERT_NE(pane, nullptr);
        list = pane->CreateRowList();
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override
    {
        // ODBC is started again after the control's window is gone, so the next test's set-up does
        // not depend on what this test left behind.
        ctrl.DestroyWindow();
        ensureOdbcStarted();
    }

    // Connects the first workspace record to the data source with the quote character.
    void connect(const QString& dsn, char16_t quote)
    {
        // Only workspace record 0 is filled, with the source name and a connection string built as
        // "DSN=" plus the name, e.g. "DSN=Tables Items".
        qvw_SetUserSourceName(&ws->m_Workspace[0], platform::u16ptr(dsn));
        qvw_SetUserConnectionStr(&ws->m_Workspace[0],
                                 platform::u16ptr(QStringLiteral("DSN=") + dsn));
        ASSERT_NE(ws->OpenUserConnection(0), 0);
        // The quote character is set after connecting. Tests change m_chQuote later to switch
        // between '"' and '[' quoting on the same connection.
        ws->m_chQuote = quote;
    }

    // The texts of a list column, in list order.
    QStringList column(int listColumn) const
    {
        QStringList out;
        // The texts are read from the model rather than the view, so rows scrolled out of sight
        // still count. An empty model gives an empty list.
        CTableListModel* model = pane->RowListModel();
        for (int r = 0; r < model->GetItemCount(); ++r)
            out << model->index(r, listColumn).data(Qt::DisplayRole).toString();
        return out;
    }
    int selectedRow() const
    {
        const QModelIndexList rows = list->selectionModel()->selectedRows();
        // Returns -1 when nothing is selected. Otherwise it returns the list index of the first
        // selected row, not its snapshot row.
        return rows.isEmpty() ? -1 : rows.constFirst().row();
    }

    QWidget top;
    CQuorvaneCtrl ctrl;
    CBrowserWorkspace* ws = nullptr;
    CTablePane* pane = nullptr;
    CTableList* list = nullptr;
};

TEST_F(RowBrowserTest, OpeningATableListsItsRows)
{
    connect(QStringLiteral("Tables Items"), u'"');
    // The name has blanks on both sides. Before any sort, the rows appear in insert order.
    ASSERT_TRUE(ctrl.OpenTable(u"  Items "));
    EXPECT_EQ(pane->GetTableName(), QStringLiteral("Items")) << "the name is trimmed";
    ASSERT_NE(pane->m_hBrowser, nullptr);
    EXPECT_EQ(pane->GetRowCount(), 5);
    EXPECT_EQ(pane->ColumnCount(), 4);
    ASSERT_EQ(pane->RowListModel()->GetColumnCount(), 4);
    EXPECT_EQ(pane->RowListModel()->GetColumnText(1), QStringLiteral("name"));
    EXPECT_EQ(column(1), (QStringList{"pear", "Apple", "bread", "cheese", "banana"}));
    EXPECT_EQ(selectedRow(), 0) << "the first row is selected";
    EXPECT_EQ(ws->m_strViewDefFile, QStringLiteral("Data Source: Tables Items"));

    // The drill-down tree has the table as its root, and the commands see the table.
    CWorkspaceTreeCtrl* tree = ctrl.TreeCtrl();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Items"));
    // GetCommandState returns 0 for a command that is enabled.
    EXPECT_EQ(ctrl.GetCommandState(420), 0u) << "Close Table is enabled";
    EXPECT_EQ(ctrl.GetCommandState(432), 0u) << "Pick Columns is enabled";

    SQLBrowser* open = pane->m_hBrowser;
    // While Items is open, the lowercase "items" is taken for the same table. The open is refused
    // and the browser handle is left unchanged.
    EXPECT_FALSE(pane->OpenTable(QStringLiteral("items"), FALSE)) << "the open table again";
    EXPECT_EQ(pane->m_hBrowser, open) << "and it stays open";

    // Closing clears the browser, the listed rows and the tree root. A second close then returns
    // FALSE.
    EXPECT_TRUE(ctrl.CloseTable());
    EXPECT_EQ(pane->m_hBrowser, nullptr);
    EXPECT_EQ(pane->RowListModel()->GetItemCount(), 0);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_FALSE(ctrl.CloseTable()) << "a second close finds no table";
}

TEST_F(RowBrowserTest, WithoutAConnectionNothingOpens)
{
    // connect is never called, so the workspace record has no connection. Both ways of opening
    // fail and no browser is made.
    EXPECT_FALSE(ctrl.OpenTable(u"Items"));
    EXPECT_FALSE(ctrl.OpenSourceTable());
    EXPECT_EQ(pane->m_hBrowser, nullptr);
}

TEST_F(RowBrowserTest, AnUnknownTableIsReportedAndLeavesNothingOpen)
{
    connect(QStringLiteral("Tables Items"), u'"');
    ASSERT_TRUE(ctrl.OpenTable(u"Items"));
    QString shown;
    // The next message box will be closed and its text stored in shown. The failure text can then
    // be checked without anyone clicking.
    closeNextMessage(&shown);
    EXPECT_FALSE(ctrl.OpenTable(u"Nowhere"));
    EXPECT_EQ(shown, QStringLiteral("Could not open Nowhere"));
    // Items was open before the failing call, so the open table is closed before the new name is
    // tried.
    EXPECT_EQ(pane->m_hBrowser, nullptr) << "the previous table was closed first";
}

TEST_F(RowBrowserTest, NamesWithBlanksAndQuotesAreQuoted)
{
    struct Case {
        const char* name;
        char16_t quote;
    };
    // There are four cases: the bare name with each quote character, and the name already wrapped
    // in the matching quotes. Each must store "My Table" without quotes and list both rows.
    const Case cases[] = {{"My Table", u'"'}, {"My Table", u'['}, {"[My Table]", u'['},
                          {"\"My Table\"", u'"'}};
    connect(QStringLiteral("Tables Items"), u'"');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ws->m_chQuote = c.quote;
        const QString name = QString::fromUtf8(c.name);
        ASSERT_TRUE(ctrl.OpenTable(platform::u16ptr(name)));
        EXPECT_EQ(pane->GetTableName(), QStringLiteral("My Table"));
        EXPECT_EQ(column(0), (QStringList{"x", "y"}));
        EXPECT_TRUE(ctrl.CloseTable());
    }
}

TEST_F(RowBrowserTest, ANameHoldingTheClosingQuoteIsNotSpliced)
{
    connect(QStringLiteral("Tables Items"), u'[');
    // With '[' quoting the name sits inside brackets, where its double quote is plain text.
    ASSERT_TRUE(ctrl.OpenTable(u"Odd\"Name")) << "inside [ ] a double quote is harmless";
    EXPECT_EQ(column(0), (QStringList{"7"}));
    ASSERT_TRUE(ctrl.CloseTable());

    ws->m_chQuote = u'"';
    QString shown;
    closeNextMessage(&shown);
    // With '"' quoting, the embedded double quote ends the quoted name early. The open must fail,
    // report the name as given and leave nothing open.
    EXPECT_FALSE(ctrl.OpenTable(u"Odd\"Name"));
    EXPECT_EQ(shown, QStringLiteral("Could not open Odd\"Name"));
    EXPECT_EQ(pane->m_hBrowser, nullptr);
}

TEST_F(RowBrowserTest, HeaderClicksSortAscendingThenDescending)
{
    connect(QStringLiteral("Tables Items"), u'"');
    ASSERT_TRUE(ctrl.OpenTable(u"Items"));
    struct Step {
        int listColumn;
        const char* why;
        QStringList expected;
    };
    // Numbers compare as numbers, texts without regard to case; a missing value comes first.
    const Step steps[] = {
        {0, "first click: ascending", {"", "-1", "9", "10", "100"}},
        {0, "second click: descending", {"100", "10", "9", "-1", ""}},
        {1, "another column: ascending", {"Apple", "banana", "bread", "cheese", "pear"}},
        {2, "real numbers", {"0.5", "2.5", "3.0", "10.25", "12.0"}},
    };
    // SortRows with FALSE sorts ascending on the first click of a column and descending on a
    // repeat click of the same column. A different column starts ascending again.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        pane->SortRows(s.listColumn, FALSE);
        QStringList got = column(s.listColumn);
        if (s.listColumn == 2) {
            // The driver may write whole numbers with or without ".0".
            for (QString& t : got)
                t = QString::number(t.toDouble());
            QStringList want;
            for (const QString& t : s.expected)
                want << QString::number(t.toDouble());
            EXPECT_EQ(got, want);
        } else {
            EXPECT_EQ(got, s.expected);
        }
    }
}

TEST_F(RowBrowserTest, CheckedRowsSortFirstWithControl)
{
    connect(QStringLiteral("Tables Items"), u'"');
    ASSERT_TRUE(ctrl.OpenTable(u"Items"));
    pane->SortRows(1, FALSE);  // Apple, banana, bread, cheese, pear
    const int before = selectedRow();
    pane->ToggleRowCheck(3, FALSE);  // cheese
    pane->ToggleRowCheck(4, FALSE);  // pear
    EXPECT_EQ(selectedRow(), before) << "checking a row does not select it";
    // A checked row has the top bit 0x80000000 set in its item data. Its state image is 2 when
    // checked and 1 when unchecked.
    EXPECT_TRUE(pane->RowListModel()->GetItemData(3) & 0x80000000u);
    EXPECT_EQ(pane->RowListModel()->GetStateImage(3), 2);

    // With TRUE, checked rows come first and each group is sorted by id. Checked cheese (NULL id)
    // comes before pear (10). Then come unchecked banana (-1), Apple (9) and bread (100).
    pane->SortRows(0, TRUE);  // by id, checked rows first
    EXPECT_EQ(column(1), (QStringList{"cheese", "pear", "banana", "Apple", "bread"}));

    // List row 0 is now cheese, so toggling it clears the mark set earlier.
    pane->ToggleRowCheck(0, FALSE);
    EXPECT_FALSE(pane->RowListModel()->GetItemData(0) & 0x80000000u) << "a second toggle clears";
    EXPECT_EQ(pane->RowListModel()->GetStateImage(0), 1);
}

TEST_F(RowBrowserTest, AClickInTheCheckAreaTogglesWithoutSelecting)
{
    connect(QStringLiteral("Tables Items"), u'"');
    ASSERT_TRUE(ctrl.OpenTable(u"Items"));
    top.show();
    QApplication::processEvents();
    // The widget must be shown and events processed first, so that visualRect has real geometry.
    const QRect second = list->visualRect(pane->RowListModel()->index(2, 0));
    ASSERT_TRUE(second.isValid());
    // An x of left+5 lands in the check area, so row 2 is toggled and the selection stays on row
    // 0. At left+30 the same row is selected instead and its mark is kept.
    pane->OnRowListClick(false, QPoint(second.left() + 5, second.center().y()));
    EXPECT_EQ(pane->RowListModel()->GetStateImage(2), 2);
    EXPECT_EQ(selectedRow(), 0);
    pane->OnRowListClick(false, QPoint(second.left() + 30, second.center().y()));
    EXPECT_EQ(pane->RowListModel()->GetStateImage(2), 2) << "beside the check area: no toggle";
    EXPECT_EQ(selectedRow(), 2);
    // The current row is the snapshot row, numbered by insert order from 1. List row 2 is bread,
    // the third inserted row, so the answer is 3.
    EXPECT_EQ(pane->GetCurrentRow(), 3) << "the current row follows the selection";
}

TEST_F(RowBrowserTest, SteppingMovesTheCurrentRow)
{
    connect(QStringLiteral("Tables Items"), u'"');
    ASSERT_TRUE(ctrl.OpenTable(u"Items"));
    // The numbers in parentheses are the snapshot rows, numbered 1 to 5 in insert order.
    pane->SortRows(1, FALSE);  // Apple(2), banana(5), bread(3), cheese(4), pear(1)
    ListViewSelectItem(list, 0);
    // StepRow with TRUE moves up, with FALSE moves down, and returns the list index reached. At an
    // end the index stays where it is.
    EXPECT_EQ(pane->StepRow(TRUE), 0) << "no row above the first";
    EXPECT_EQ(pane->StepRow(FALSE), 1);
    EXPECT_EQ(pane->GetCurrentRow(), 5) << "the snapshot row of banana";
    EXPECT_EQ(pane->StepRow(FALSE), 2);
    EXPECT_EQ(pane->StepRow(TRUE), 1);
    ListViewSelectItem(list, 4);
    EXPECT_EQ(pane->StepRow(FALSE), 4) << "no row below the last";
    EXPECT_EQ(pane->GetCurrentRow(), 1);
}

TEST_F(RowBrowserTest, PickedColumnsNarrowTheRowsThroughTheTree)
{
    connect(QStringLiteral("Tables Items"), u'"');
    ASSERT_TRUE(ctrl.OpenTable(u"Items"));
    int picked = 0, count = 0;
    // CopyColumnArray returns an array made with new[], which the caller frees with delete[]. It
    // also fills the picked and total column counts.
    tagCOLUMN_SETTING* layout = pane->CopyColumnArray(&picked, &count);
    ASSERT_EQ(count, 4);
    // The first slot's nPickOrder is set to column 4. The table columns are numbered from 1: id,
    // name, price, category.
    layout[0].nPickOrder = 4;  // category
    // Applying one picked column rebuilds the drill-down tree under the table root.
    ctrl.ApplyColumnLayout(layout, 1, count);
    delete[] layout;
    EXPECT_EQ(pane->GetPickedColumns(), 1);

    CWorkspaceTreeCtrl* tree = ctrl.TreeCtrl();
    HTREEITEM root = ctrl.BrowserRootItem();
    ASSERT_NE(root, nullptr);
    QStringList values;
    // The root's children are the distinct category values. The expected order puts the capital O
    // of O'Brien's ahead of the lowercase f of fruit.
    for (HTREEITEM c = tree->GetFirstChild(root); c; c = tree->GetNextSiblingNode(c))
        values << c->text(0);
    EXPECT_EQ(values, (QStringList{"O'Brien's", "fruit"})) << "the distinct values, sorted";

    // Selecting a value lists the rows under it, also for a value with apostrophes.
    HTREEITEM obriens = tree->GetFirstChild(root);
    // The node selection is handled through the event loop, hence processEvents. The filtered rows
    // are sorted before comparing because their order is not fixed.
    tree->SelectNode(obriens, TVGN_CARET);
    QApplication::processEvents();
    EXPECT_EQ(pane->GetRowCount(), 2);
    QStringList names = column(1);
    names.sort();
    EXPECT_EQ(names, (QStringList{"bread", "cheese"}));

    // The fruit node holds pear, Apple and banana, which makes 3 rows.
    tree->SelectNode(tree->GetNextSiblingNode(obriens), TVGN_CARET);
    QApplication::processEvents();
    EXPECT_EQ(pane->GetRowCount(), 3);
}

TEST_F(RowBrowserTest, PostgresTableWithMixedCaseAndBlank)
{
    // The test is skipped when no PostgreSQL server is available.
    REQUIRE_POSTGRES();
    auto& pg = testsupport::PostgresCluster::instance();
    // The static flag makes the database and its data source once per process, however many times
    // this test runs.
    static bool made = false;
    if (!made) {
        pg.createDatabase("tables_pg");
        pg.exec("tables_pg",
                "CREATE TABLE \"Price List\" (\"Item Name\" varchar(20), qty integer, "
                "cost double precision);"
                "INSERT INTO \"Price List\" VALUES ('b''s', 20, 1.5), ('a', 3, 10.0), "
                "('C', 100, 2.25);");
        pg.registerDsn("Tables PG", "tables_pg");
        made = true;
    }
    connect(QStringLiteral("Tables PG"), u'"');
    ASSERT_TRUE(ctrl.OpenTable(u"Price List"));
    EXPECT_EQ(pane->GetRowCount(), 3);
    pane->SortRows(1, FALSE);
    // qty sorts as numbers, 3, 20, 100, where text order would be 100, 20, 3.
    EXPECT_EQ(column(1), (QStringList{"3", "20", "100"}));
    pane->SortRows(2, FALSE);
    // cost ascending is 1.5, 2.25, 10.0, which lists b's, C, a.
    EXPECT_EQ(column(0), (QStringList{"b's", "C", "a"})) << "double precision sorts as numbers";
    pane->SortRows(0, FALSE);
    // The order C, a, b's shows a case-sensitive comparison here, unlike the SQLite names sorted
    // earlier as Apple, banana.
    EXPECT_EQ(column(0), (QStringList{"C", "a", "b's"})) << "Unicode text compares by case";
}

TEST_F(RowBrowserTest, TheChooserPicksTheDataSourceAndTheTable)
{
    // The data source: its connect string is "DSN=" and the chosen name.
    whenModal([](QWidget* modal) {
        // whenModal runs this callback on the next modal dialog, which picks the data source and
        // accepts it.
        auto* chooser = qobject_cast<CTableChooserDialog*>(modal);
        ASSERT_NE(chooser, nullptr);
        ListViewSelectItem(chooser->List(), ListViewFindItem(chooser->List(), "Tables Items", -1));
        chooser->OnOK();
    });
    QString name, connectString, description;
    ASSERT_TRUE(ctrl.ChooseDataSource(&name, &connectString, &description, 20023, 10012));
    EXPECT_EQ(name, QStringLiteral("Tables Items"));
    EXPECT_EQ(connectString, QStringLiteral("DSN=Tables Items"));
    EXPECT_EQ(description, QStringLiteral("SQLite3"));

    // A cancelled chooser changes nothing.
    whenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    // A rejected chooser returns FALSE and leaves the output strings as they were.
    EXPECT_FALSE(ctrl.ChooseDataSource(&name, &connectString, &description, 20023, 10012));
    EXPECT_EQ(name, QStringLiteral("Tables Items"));

    // The table, from the tables of the connection.
    connect(name, u'"');
    whenModal([](QWidget* modal) {
        auto* chooser = qobject_cast<CTableChooserDialog*>(modal);
        ASSERT_NE(chooser, nullptr);
        // The chooser is given the open connection, whose tables it lists.
        EXPECT_NE(chooser->m_hConnection, 0);
        ListViewSelectItem(chooser->List(), ListViewFindItem(chooser->List(), "My Table", -1));
        chooser->OnOK();
    });
    // Command 419 opens the table picked in the chooser.
    ASSERT_TRUE(ctrl.ExecuteCommand(419));
    EXPECT_EQ(pane->GetTableName(), QStringLiteral("My Table"));
    EXPECT_EQ(column(0), (QStringList{"x", "y"}));
}

TEST_F(RowBrowserTest, FoldedIdentifiersAreQuotedBeforeOpening)
{
    connect(QStringLiteral("Tables Items"), u'[');
    // With case setting 1 and '[' quoting, the name with a blank still opens. It is stored without
    // brackets. The setting is put back to 0 afterwards.
    ws->m_nCaseUpper = IdentifierCaseType(1);
    ASSERT_TRUE(ctrl.OpenTable(u"My Table"));
    EXPECT_EQ(pane->GetTableName(), QStringLiteral("My Table")) << "stored without its quotes";
    EXPECT_EQ(column(1), (QStringList{"1", "2"}));
    ws->m_nCaseUpper = IdentifierCaseType(0);

    QString blanks = QStringLiteral(" \t ");
    // TrimString removes blanks and tabs, leaving a blank-only string empty.
    CQuorvaneCtrl::TrimString(blanks);
    EXPECT_TRUE(blanks.isEmpty());
}

TEST_F(RowBrowserTest, PickDialogAndOrderDialogThroughTheCommands)
{
    connect(QStringLiteral("Tables Items"), u'"');
    ASSERT_TRUE(ctrl.OpenTable(u"Items"));

    // Command 432: category becomes the first browse level.
    whenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<CColumnPickDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // The first slot gets column-combo entry 4, which the comment above says is category.
        dialog->SlotCombo()->setCurrentIndex(0);
        dialog->ColumnCombo()->setCurrentIndex(4);
        dialog->OnOK();
    });
    // After the dialog returns, one column is picked and the root has value nodes.
    EXPECT_TRUE(ctrl.ExecuteCommand(432));
    EXPECT_EQ(pane->GetPickedColumns(), 1);
    CWorkspaceTreeCtrl* tree = ctrl.TreeCtrl();
    EXPECT_NE(tree->GetFirstChild(ctrl.BrowserRootItem()), nullptr) << "the values of category";

    // Command 433: the name column moves to the front of the row list.
    tree->SelectNode(tree->GetFirstChild(ctrl.BrowserRootItem()), TVGN_CARET);
    // Row 1 of the order dialog (name) is moved up to the front before accepting.
    whenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<CColumnOrderDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        ListViewSelectItem(dialog->m_hList, 1);
        dialog->OnMoveUp();
        dialog->m_btnOK->setFocus();
        dialog->OnOK();
    });
    ctrl.ExecuteCommand(433);
    EXPECT_EQ(pane->RowListModel()->GetColumnText(0), QStringLiteral("name"));
    EXPECT_EQ(pane->RowListModel()->GetColumnText(1), QStringLiteral("id"));
    // List column 0 now maps to table column 2, name.
    EXPECT_EQ(pane->GetListColumnNumber(0), 2);
    // The listed rows keep the O'Brien's filter of the selected node, so there are 2.
    EXPECT_EQ(pane->GetRowCount(), 2) << "the rows are listed again";
    QStringList names = column(0);
    names.sort();
    EXPECT_EQ(names, (QStringList{"bread", "cheese"}));
}

TEST_F(RowBrowserTest, TheHeaderSortsAndTheRowListShows)
{
    connect(QStringLiteral("Tables Items"), u'"');
    ASSERT_TRUE(ctrl.OpenTable(u"Items"));
    EXPECT_TRUE(ctrl.ExecuteCommand(435)) << "the row list is a sub-pane now";
    EXPECT_TRUE(list->isVisibleTo(pane));
    // Emitting sectionClicked runs the same sort as a real header click. The list column is 1, and
    // the stored sort column is the table's column 2, name.
    emit list->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(column(1).front(), QStringLiteral("Apple"));
    EXPECT_EQ(pane->GetSortColumn(), 2);

    // The check mark is drawn in the first 16 pixels of a marked row only.
    pane->ToggleRowCheck(1, FALSE);
    top.show();
    QApplication::processEvents();
    const QImage image = list->viewport()->grab().toImage();
    const QRect plain = list->visualRect(pane->RowListModel()->index(0, 0));
    const QRect marked = list->visualRect(pane->RowListModel()->index(1, 0));
    // Counts pixels with gray below 40 in the first 16 pixels of a row. The marked row must have
    // more of them than the unmarked one.
    auto darkPixels = [&](const QRect& row) {
        int dark = 0;
        for (int x = row.left(); x < row.left() + 16; ++x)
            for (int y = row.top(); y <= row.bottom(); ++y)
                dark += qGray(image.pixel(x, y)) < 40;
        return dark;
    };
    EXPECT_GT(darkPixels(marked), darkPixels(plain));
}

// Binary values come from the snapshot as base64 text: shown whole and sorted by the whole text.
TEST_F(RowBrowserTest, BinaryCellsShowAndSortWhole)
{
    connect(QStringLiteral("Tables Items"), u'"');
    ASSERT_TRUE(ctrl.OpenTable(u"Tags"));
    // The rows appear in insert order, then in ascending and descending text order on repeated
    // sorts.
    EXPECT_EQ(column(0), (QStringList{"AQI=", "AQE=", "AQM="}));
    pane->SortRows(0, FALSE);
    EXPECT_EQ(column(0), (QStringList{"AQE=", "AQI=", "AQM="}));
    pane->SortRows(0, FALSE);
    EXPECT_EQ(column(0), (QStringList{"AQM=", "AQI=", "AQE="}));
}

// A document viewer control that answers every message; the host then keeps a file open.
intptr_t AnsweringViewer(CDocViewer*, UINT, void*)
{
    // Returns 0 for every message, whatever the message is.
    return 0;
}

TEST_F(RowBrowserTest, TheViewersDocumentClosesWithTheRowsAndTheTable)
{
    // RegisterViewerClass returns the previous procedure. It is registered again at the end, so
    // later tests get the earlier viewer.
    const ViewerWndProc previous = RegisterViewerClass(&AnsweringViewer);
    CDocViewer& viewer = ctrl.DocPane()->m_viewer;
    ASSERT_TRUE(viewer.Create(&top, 129));
    connect(QStringLiteral("Tables Items"), u'"');
    // The path does not exist. The viewer still reports success because the answering viewer
    // handles every message.
    ASSERT_TRUE(viewer.ViewFile(QStringLiteral("/nonexistent/shown.doc")));
    ASSERT_TRUE(ctrl.OpenTable(u"Items"));
    EXPECT_FALSE(viewer.IsFileOpen()) << "refilling the rows closes the shown document";

    ASSERT_TRUE(viewer.ViewFile(QStringLiteral("/nonexistent/shown.doc")));
    pane->CloseTable();
    EXPECT_FALSE(viewer.IsFileOpen()) << "closing the table closes it";
    viewer.DestroyWindow();
    RegisterViewerClass(previous);
}

TEST_F(RowBrowserTest, ABrowserOfAClosedConnectionIsClosedWithoutIt)
{
    // With the workspace's flag set the browser is freed without asking its connection, and the
    // flag is cleared.
    connect(QStringLiteral("Tables Items"), u'"');
    ASSERT_TRUE(ctrl.OpenTable(u"Items"));
    // With the flag set, CloseTable must clear the browser, the flag and the table name. The table
    // can then be opened again.
    ws->m_bSystemBrowser = TRUE;
    pane->CloseTable();
    EXPECT_EQ(pane->m_hBrowser, nullptr);
    EXPECT_FALSE(ws->m_bSystemBrowser);
    EXPECT_EQ(pane->GetTableName(), QString());
    EXPECT_TRUE(ctrl.OpenTable(u"Items")) << "the table opens again";
}

TEST_F(RowBrowserTest, ClearingEmptiesTheRecordListsAndThePage)
{
    const fs::path config = testsupport::makeTempDir("rowbrowser-config");
    // The folder ends in '/', so the page paths are joined by plain concatenation.
    theApp.m_strConfigFolder = QString::fromStdString(config.string()) + QLatin1Char('/');
    theApp.m_strRecordPagePath = theApp.m_strConfigFolder + QStringLiteral("temp_form.htm");
    theApp.m_strBlankPagePath = theApp.m_strConfigFolder + QStringLiteral("blank.htm");
    ctrl.LayoutPanes(0x2087);
    CDocPane* doc = ctrl.DocPane();
    ASSERT_TRUE(doc->CreateRecordList());
    CRecordView2* docList = &doc->m_recordView;
    CRecordView2* records = pane->CreateRecordList();
    connect(QStringLiteral("Tables Items"), u'"');
    ASSERT_TRUE(ctrl.OpenTable(u"Items"));
    // Both record lists get the table's columns and all 5 rows.
    for (CRecordView2* l : {records, docList}) {
        pane->SetupRecordColumns(l, TRUE, 0);
        pane->FillRecordList(l, TRUE);
        ASSERT_EQ(l->GetLineCount(), 5);
    }
    doc->m_bHtmlShown = TRUE;
    // The record page is written with rows; its size is the reference for the check after
    // clearing.
    pane->RenderRecordHtml();
    const std::string page = theApp.m_strRecordPagePath.toStdString();
    ASSERT_TRUE(fs::exists(page));
    const auto withRows = fs::file_size(page);

    // Clearing with FALSE empties the lines but keeps the columns. It rewrites the page smaller
    // and drops the row count and the snapshot.
    pane->ClearContents(FALSE);
    for (CRecordView2* l : {records, docList}) {
        EXPECT_EQ(l->GetLineCount(), 0);
        EXPECT_EQ(l->GetColumnCount(), 2) << "the columns stay without reset";
    }
    EXPECT_LT(fs::file_size(page), withRows) << "the page is written again without rows";
    EXPECT_EQ(pane->GetRowCount(), 0);
    EXPECT_EQ(pane->GetSnapShot(), nullptr);
    // Clearing with TRUE also removes the record lists' columns. The row list keeps one default
    // column as wide as its viewport, at least 10 pixels.
    pane->ClearContents(TRUE);
    for (CRecordView2* l : {records, docList})
        EXPECT_EQ(l->GetColumnCount(), 0);
    ASSERT_EQ(pane->RowListModel()->GetColumnCount(), 1) << "one default column";
    EXPECT_EQ(list->columnWidth(0), std::max(list->viewport()->width(), 10));
    doc->m_bHtmlShown = FALSE;
}

TEST_F(RowBrowserTest, NotificationsNeedTheOwnerAndReachTheirList)
{
    connect(QStringLiteral("Tables Items"), u'"');
    ASSERT_TRUE(ctrl.OpenTable(u"Items"));
    // A width change of the header is kept, but not while the pane has no owner.
    pane->m_pOwner = nullptr;
    list->setColumnWidth(1, 77);
    EXPECT_NE(pane->GetWidth(1), 77);
    pane->m_pOwner = &ctrl;
    list->setColumnWidth(1, 88);
    EXPECT_EQ(pane->GetWidth(1), 88);

    // Tab in the record list shows the row list through the owner's command.
    CRecordView2* records = pane->CreateRecordList();
    // The mask after showing the record list is 13. The Tab notification must go through the
    // owner's command and change it to 14.
    ASSERT_TRUE(pane->ShowSubPane(CTablePane::SubRecordList));
    EXPECT_EQ(pane->GetHiddenMask(), 13);
    TablePaneNotify tab;
    tab.hdr = {records, CRecordView2::kControlId, LVN_KEYDOWN};
    tab.value = 9;
    EXPECT_TRUE(pane->OnNotify(tab));
    EXPECT_EQ(pane->GetHiddenMask(), 14);
    // A header click sorts the row list.
    TablePaneNotify click;
    // A column-click notification for list column 1 sorts the rows by name ascending.
    click.hdr = {list, CTableList::kControlId, LVN_COLUMNCLICK};
    click.item = 1;
    EXPECT_TRUE(pane->OnNotify(click));
    EXPECT_EQ(column(1), (QStringList{"Apple", "banana", "bread", "cheese", "pear"}));
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Paint events are only counted; returning false lets the widget still paint.
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

TEST_F(RowBrowserTest, AnotherRowRepaintsTheValuesOfBothRecordLists)
{
    ctrl.LayoutPanes(0x2087);
    CDocPane* doc = ctrl.DocPane();
    ASSERT_TRUE(doc->CreateRecordList());
    doc->SetMode(DocModeRecordList);
    CRecordView2* docList = &doc->m_recordView;
    connect(QStringLiteral("Tables Items"), u'"');
    ASSERT_TRUE(ctrl.OpenTable(u"Items"));
    pane->SetupRecordColumns(docList, TRUE, 0);
    pane->FillRecordList(docList, TRUE);
    top.show();
    // Several rounds of processEvents let showing and layout settle before counting.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    ASSERT_TRUE(docList->isVisible());
    PaintCounter counter;
    docList->viewport()->installEventFilter(&counter);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    // The count starts from zero after the first paints, so only paints caused by the new
    // selection count.
    counter.count = 0;
    // List row 3 is cheese, the fourth inserted row, hence current row 4.
    ListViewSelectItem(list, 3);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(pane->GetCurrentRow(), 4);
    EXPECT_GT(counter.count, 0) << "the document pane's record list shows the new row's values";
}

}  // namespace
