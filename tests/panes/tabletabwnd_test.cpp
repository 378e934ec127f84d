// The table tab window: tab texts and images, the tab count, stepping, silent programmatic
// selection, and the table pane's place below the tabs.
#include "app/panes/ctablepane.h"
#include "app/panes/ctabletabwnd.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The tab window is a child of the fixture's own QWidget, so Qt's parent ownership deletes it with
// the fixture and no delete is needed.
class TabWindow : public testing::Test {
protected:
    QWidget parent;
    CTableTabWnd* tabs = new CTableTabWnd(&parent);
};

// After SetTab(0, …) the count is 1. SetTabCount(3) then adds two tabs with empty text and no
// icon. Asking for 0 trims every tab, and a negative count is treated like 0.
TEST_F(TabWindow, SetTabCountTrimsAndPadsWithEmptyTabs)
{
    tabs->SetTab(0, 0, QStringLiteral("Genesis"));
    tabs->SetTabCount(3);
    ASSERT_EQ(tabs->GetItemCount(), 3);
    QString text;
    // GetTabText succeeds for a padded tab and gives it empty text.
    EXPECT_TRUE(tabs->GetTabText(2, text));
    EXPECT_EQ(text, QString());
    EXPECT_TRUE(tabs->tabIcon(2).isNull());
    tabs->SetTabCount(0);
    EXPECT_EQ(tabs->GetItemCount(), 0);
    tabs->SetTabCount(-1);
    EXPECT_EQ(tabs->GetItemCount(), 0);
}

TEST_F(TabWindow, SetTabAppendsAtTheEndAndEmptyTextClearsTheImage)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    // The first image added gets index 0.
    const int image = tabs->AddImage(QIcon(pixmap));
    ASSERT_EQ(image, 0);
    tabs->SetTab(0, image, QStringLiteral("Rows"));
    EXPECT_EQ(tabs->GetItemCount(), 1);
    EXPECT_FALSE(tabs->tabIcon(0).isNull());
    // Only an index equal to the current count appends a tab. With one tab, index 5 is ignored.
    tabs->SetTab(5, image, QStringLiteral("Past the end"));  // neither the count nor a tab
    EXPECT_EQ(tabs->GetItemCount(), 1);
    // Empty text clears the icon even though a valid image index is passed.
    tabs->SetTab(0, image, QString());
    EXPECT_TRUE(tabs->tabIcon(0).isNull());
    EXPECT_EQ(tabs->tabText(0), QString());
}

// Each step returns the new index and wraps around. With 3 tabs, next from 2 gives 0, and previous
// from 0 gives 2. With one tab, both steps stay at 0.
TEST_F(TabWindow, StepsWrapAndASingleTabStays)
{
    tabs->SetTabCount(1);
    EXPECT_EQ(tabs->SelectNextTab(), 0);
    EXPECT_EQ(tabs->SelectPreviousTab(), 0);
    tabs->SetTabCount(3);
    tabs->SetCurSel(2);
    EXPECT_EQ(tabs->SelectNextTab(), 0);
    EXPECT_EQ(tabs->SelectPreviousTab(), 2);
    EXPECT_EQ(tabs->SelectPreviousTab(), 1);
}

// SetCurSel returns the selected index on success. It returns 0 for an index out of range, which
// leaves the selection unchanged at 1.
TEST_F(TabWindow, SetCurSelResultsAndNoNotification)
{
    tabs->SetTabCount(2);
    tabs->SetCurSel(0);
    int changes = 0;
    // The signal is connected after the setup selection, so only the calls below are counted: just
    // the move from 0 to 1 emits it.
    QObject::connect(tabs, &QTabBar::currentChanged, [&changes](int) { ++changes; });
    EXPECT_EQ(tabs->SetCurSel(0), 0) << "already selected: its own index";
    EXPECT_EQ(tabs->SetCurSel(1), 1);
    EXPECT_EQ(tabs->SetCurSel(-1), 0);
    EXPECT_EQ(tabs->SetCurSel(7), 0);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_EQ(changes, 1);
}

// QRect::right() is left + width - 1. The pane is inset 2 from the window's left and right edges
// (12 and 307) and 3 from its bottom, and its top lies below the tab row.
TEST_F(TabWindow, TablePaneLiesInTheDisplayArea)
{
    tabs->SetTab(0, 0, QStringLiteral("Genesis"));
    tabs->setGeometry(10, 20, 300, 200);
    parent.show();
    tabs->FitTablePane(0x2000000, 0);
    const QRect pane = tabs->TablePane()->geometry();
    EXPECT_EQ(pane.left(), 12);
    EXPECT_EQ(pane.right(), 10 + 300 - 1 - 2);
    EXPECT_GT(pane.top(), 20 + 3);
    EXPECT_EQ(pane.bottom(), 20 + 200 - 1 - 3);
    // With these arguments the pane's right edge lies 2 beyond the window's right edge instead of
    // 2 inside it.
    tabs->FitTablePane(0x1000000, 0x2000000);
    EXPECT_EQ(tabs->TablePane()->geometry().right(), 10 + 300 - 1 + 2);

    // This leaves only 5 pixels below the tab row's hinted height, less than the insets would
    // need; the pane keeps all 5.
    tabs->setGeometry(10, 20, 300, tabs->sizeHint().height() + 5);
    tabs->FitTablePane(0x2000000, 0);
    EXPECT_EQ(tabs->TablePane()->geometry().height(), 5) << "a small area is not shrunk";
}

}  // namespace
