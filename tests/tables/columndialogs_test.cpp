// The column pick and column order dialogs on a copy of the column settings, driven without
// their modal loops; refusals show a message box that the test closes.
#include "app/panes/columndialogs.h"

#include "app/panes/clistviewex.h"
#include "app/panes/listviewfuncs.h"
#include "db/qvs_db.h"
#include "tests/support/sandbox.h"
#include "tests/tables/tables_support.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using tablestest::closeNextMessage;
using tablestest::ensureOdbcStarted;

// Builds count settings with new[]. Entry i starts unpicked, with list place and record place i +
// 1 and shown in the list, as the tests read them back through nPickOrder, nListColumn,
// nRecordColumn and bListVisible.
tagCOLUMN_SETTING* defaults(int count)
{
    auto* columns = new tagCOLUMN_SETTING[size_t(count)];
    for (int i = 0; i < count; ++i)
        columns[i] = {0, i + 1, 0, 1, i + 1, 1};
    return columns;
}

// Each test opens its own connection and browser on the Wide table; the table and its data source
// are made once for the suite.
class ColumnDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Static, so the folder is made only once. CREATE TABLE IF NOT EXISTS lets a second run
        // over the same file go through.
        static const fs::path dir = testsupport::makeTempDir("columns");
        // The comma goes before every column but the first, giving "c1 INTEGER, c2 INTEGER, …, c15
        // INTEGER": fifteen columns, more than the ten pick slots.
        std::string create = "CREATE TABLE IF NOT EXISTS Wide (";
        for (int i = 1; i <= 15; ++i)
            create += (i > 1 ? ", c" : "c") + std::to_string(i) + " INTEGER";
        create += ");\n";
        testsupport::sqliteExec(dir / "columns.db", create);
        testsupport::registerSqliteDsn("Columns Source", dir / "columns.db");
    }
    void SetUp() override
    {
        ensureOdbcStarted();
        // A zeroed buffer of 1025 UTF-16 units for the connection string the driver hands back.
        char16_t completed[1025] = {};
        connection = qv_SQLConnect(nullptr, u"DSN=Columns Source", completed, 0, 0, 0);
        ASSERT_NE(connection, 0);
        // Opens a browser on Wide, quoting names with a double quote; the dialogs read their
        // column names from it.
        browser = qv_SQLBrowserOpen(connection, u"Wide", u'"');
        ASSERT_NE(browser, nullptr);
    }
    void TearDown() override
    {
        qv_SQLBrowserClose(browser);
        qv_SQLDisconnect(connection);
    }

    // Chooses column for slot in the pick dialog as the user would.
    static void pick(CColumnPickDialog& dialog, int slot, int column)
    {
        // The slot is set first, because the column change applies to whichever slot is current.
        // The change goes through the dialog's own handlers, which check the pick and store it.
        dialog.SlotCombo()->setCurrentIndex(slot);
        dialog.ColumnCombo()->setCurrentIndex(column);
    }

    int32_t connection = 0;
    SQLBrowser* browser = nullptr;
};

TEST_F(ColumnDialogTest, PickOffersTenSlotsOfTheBrowsersColumns)
{
    CColumnPickDialog dialog(nullptr);
    dialog.m_hBrowser = browser;
    dialog.m_nColumns = 15;
    dialog.m_pColumns = defaults(15);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.SlotCombo()->count(), 10);
    // Index 0 is "(none)", so index n stands for column cn, as itemText(3) being "c3" shows.
    EXPECT_EQ(dialog.ColumnCombo()->count(), 16) << "\"none\" and the 15 columns";
    EXPECT_EQ(dialog.ColumnCombo()->itemText(3), QStringLiteral("c3"));
    EXPECT_EQ(dialog.SlotCombo()->itemText(0), QStringLiteral("Level 1: (none)"));
    EXPECT_TRUE(dialog.m_btnOK->isEnabled());

    pick(dialog, 0, 7);
    pick(dialog, 1, 2);
    EXPECT_EQ(dialog.SlotCombo()->itemText(0), QStringLiteral("Level 1: c7"));
    // The entry at the slot's index takes the column number: slot 0 holds 7 and slot 1 holds 2.
    EXPECT_EQ(dialog.m_pColumns[0].nPickOrder, 7);
    EXPECT_EQ(dialog.m_pColumns[1].nPickOrder, 2);
    // With two levels filled, OK accepts with result 1 and counts two picked columns.
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(dialog.m_nPickedColumns, 2);
}

TEST_F(ColumnDialogTest, PickRefusesGapsAndRepeats)
{
    CColumnPickDialog dialog(nullptr);
    dialog.m_hBrowser = browser;
    dialog.m_nColumns = 15;
    dialog.m_pColumns = defaults(15);
    dialog.OnInitDialog();
    pick(dialog, 0, 5);

    QString message;
    // Arms the closing of the next message box and keeps its text; it is armed before the pick
    // that raises the box.
    closeNextMessage(&message);
    // Slot 2 is level 3, and level 2 (slot 1) has no column yet.
    pick(dialog, 2, 4);  // level 2 is still empty
    EXPECT_EQ(message, QStringLiteral("Pick a column for level 2 first."));
    EXPECT_EQ(dialog.m_pColumns[2].nPickOrder, 0) << "the slot stays as it was";
    EXPECT_EQ(dialog.SlotCombo()->itemText(2), QStringLiteral("Level 3: (none)"));

    message.clear();
    closeNextMessage(&message);
    // Column 5 is already on level 1, so the same column for level 2 is refused.
    pick(dialog, 1, 5);  // level 1 has c5
    EXPECT_EQ(message, QStringLiteral("The column c5 is picked for level 1 already."));
    EXPECT_EQ(dialog.m_pColumns[1].nPickOrder, 0);

    // The slot comes first and the column second, with column 0 meaning "(none)". The slots -1 and
    // 15 lie outside the ten slots and are refused.
    EXPECT_EQ(dialog.ValidatePick(4, 0), 1) << "\"none\" is always accepted";
    EXPECT_EQ(dialog.ValidatePick(-1, 3), 0);
    EXPECT_EQ(dialog.ValidatePick(15, 3), 0);
}

class ColumnOrderTest : public ColumnDialogTest {
protected:
    // Four columns with widths 10, 20, 30 and 40, so a width that moves can be told from its
    // neighbours. Mode 1 edits the row list's places and mode 0 the record places.
    void open(CColumnOrderDialog& dialog, int mode)
    {
        dialog.m_hBrowser = browser;
        dialog.m_nColumns = 4;
        dialog.m_pColumns = defaults(4);
        for (int i = 0; i < 4; ++i)
            dialog.m_pColumns[i].nWidth = 10 * (i + 1);
        dialog.m_nMode = mode;
        dialog.OnInitDialog();
    }
    // The row texts from top to bottom, as the list shows them.
    static QStringList items(const CColumnOrderDialog& dialog)
    {
        QStringList out;
        for (int r = 0; r < dialog.m_hList->model()->rowCount(); ++r)
            out << dialog.ItemText(r);
        return out;
    }
};

TEST_F(ColumnOrderTest, MovesExchangeThePlacesAndResetRestoresThem)
{
    CColumnOrderDialog dialog(nullptr);
    open(dialog, 1);
    EXPECT_EQ(items(dialog), (QStringList{"c1", "c2", "c3", "c4"}));
    // Nothing is selected at first, so both move buttons are off.
    EXPECT_FALSE(dialog.m_btnMoveUp->isEnabled());
    EXPECT_FALSE(dialog.m_btnMoveDown->isEnabled());

    ListViewSelectItem(dialog.m_hList, 0);
    EXPECT_FALSE(dialog.m_btnMoveUp->isEnabled()) << "the first item cannot move up";
    EXPECT_TRUE(dialog.m_btnMoveDown->isEnabled());
    dialog.OnMoveUp();
    EXPECT_EQ(items(dialog), (QStringList{"c1", "c2", "c3", "c4"}));

    // Two exchanges take c1 from place 0 to place 2: c2 c1 c3 c4, then c2 c3 c1 c4. The selection
    // goes with it.
    dialog.OnMoveDown();
    dialog.OnMoveDown();
    EXPECT_EQ(items(dialog), (QStringList{"c2", "c3", "c1", "c4"}));
    EXPECT_EQ(dialog.SelectedItem(), 2);
    // Entry 2 now carries c1's list place 1 and width 10, while its record place 3 is untouched.
    EXPECT_EQ(dialog.m_pColumns[2].nListColumn, 1);
    EXPECT_EQ(dialog.m_pColumns[2].nWidth, 10) << "the width moves with its column";
    EXPECT_EQ(dialog.m_pColumns[2].nRecordColumn, 3) << "the record places stay";

    ListViewSelectItem(dialog.m_hList, 3);
    EXPECT_FALSE(dialog.m_btnMoveDown->isEnabled()) << "the last item cannot move down";
    dialog.OnMoveDown();
    EXPECT_EQ(items(dialog).back(), QStringLiteral("c4"));

    // Reset gives the list places back as 1 to 4.
    dialog.OnResetOrder();
    EXPECT_EQ(items(dialog), (QStringList{"c1", "c2", "c3", "c4"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(dialog.m_pColumns[i].nListColumn, i + 1);
}

TEST_F(ColumnOrderTest, RecordModeEditsTheRecordPlaces)
{
    CColumnOrderDialog dialog(nullptr);
    open(dialog, 0);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Record Columns"));
    ListViewSelectItem(dialog.m_hList, 1);
    dialog.OnMoveUp();
    // In record mode, moving item 1 up exchanges record places: entry 0 gets record place 2 and
    // keeps list place 1.
    EXPECT_EQ(dialog.m_pColumns[0].nRecordColumn, 2);
    EXPECT_EQ(dialog.m_pColumns[0].nListColumn, 1) << "the row list's places stay";
}

TEST_F(ColumnOrderTest, EveryPlaceOffIsRefused)
{
    CColumnOrderDialog dialog(nullptr);
    open(dialog, 1);
    // The dialog is shown at a size so that visualRect gives real cells. A click 4 pixels in from
    // a cell's left edge toggles that row's check.
    dialog.resize(300, 300);
    dialog.show();
    QApplication::processEvents();
    for (int r = 0; r < 4; ++r) {
        const QRect cell = dialog.m_hList->visualRect(dialog.m_hList->model()->index(r, 0));
        dialog.OnListClick(false, QPoint(cell.left() + 4, cell.center().y()));
        EXPECT_FALSE(dialog.IsItemChecked(r));
        EXPECT_EQ(dialog.m_pColumns[r].bListVisible, 0);
    }
    // No dialog path sets this value, so a refused OnOK shows as the result staying at -7.
    dialog.setResult(-7);
    dialog.m_btnOK->setFocus();
    QString message;
    closeNextMessage(&message);
    dialog.OnOK();
    EXPECT_EQ(message, QStringLiteral("Check at least one column."));
    EXPECT_EQ(dialog.result(), -7) << "the dialog stays open";

    const QRect cell = dialog.m_hList->visualRect(dialog.m_hList->model()->index(2, 0));
    // Checking row 2 again leaves one shown column, which is enough for OnOK to accept with 1.
    dialog.OnListClick(false, QPoint(cell.left() + 4, cell.center().y()));
    EXPECT_EQ(dialog.m_pColumns[2].bListVisible, 1);
    dialog.m_btnOK->setFocus();
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), 1);
}

}  // namespace
