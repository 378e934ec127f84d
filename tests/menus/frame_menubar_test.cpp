#include "app/reader/cmainframe.h"
#include "app/reader/cthemedmenu.h"
#include "app/res/commandids.h"
#include "tests/menus/themedmenu_fixture.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using themedmenutest::ThemedMenuTest;

CThemedMenu* PopupAt(QWidget* menu, int pos)
{
    return qobject_cast<CThemedMenu*>(menu->actions().at(pos)->menu());
}

TEST_F(ThemedMenuTest, FrameMenuBarCarriesIconsAndFollowsCommandStates)
{
    auto frame = std::make_unique<CMainFrame>();
    std::unique_ptr<QMenuBar> bar(frame->BuildThemedMenu());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(frame->m_menu.GetSafeHmenu(), nullptr);  // detached: the caller owns the bar
    ASSERT_EQ(bar->actions().size(), 3);

    CThemedMenu* file = PopupAt(bar.get(), 0);
    CThemedMenu* view = PopupAt(bar.get(), 1);
    CThemedMenu* help = PopupAt(bar.get(), 2);
    ASSERT_TRUE(file && view && help);
    EXPECT_GE(file->m_arrItems[0]->m_nIconIndex, 0) << "Exit";
    EXPECT_GE(help->m_arrItems[0]->m_nIconIndex, 0) << "About";
    EXPECT_EQ(view->m_arrItems[0]->m_nIconIndex, -1) << "Toolbar has none";
    CThemedMenu* colours = PopupAt(view, 7);
    ASSERT_NE(colours, nullptr);
    for (const ThemedMenuItem* record : colours->m_arrItems) {
        if (!(record->m_nFlags & MF_SEPARATOR)) {
            EXPECT_GE(record->m_nIconIndex, 0) << record->m_pszText.toStdString();
        }
    }
    // Milky Yellow and Yellow Watermelon share one bitmap, each with its own four images.
    EXPECT_NE(CThemedMenu::FindIconIndex(ID_VIEW_COLOR_MILKY_YELLOW),
              CThemedMenu::FindIconIndex(ID_VIEW_COLOR_WATERMELON_YELLOW));
    // Commands the menu bar lacks still have their images for later context menus.
    EXPECT_GE(CThemedMenu::FindIconIndex(ID_WEB_PAGE_5), 0);

    // Opening a popup: command states first (no view: only Exit and Toolbar are enabled), then
    // the records take the new states.
    emit view->aboutToShow();
    if (const char* shot = std::getenv("VERSEHALL_MENU_SHOT")) {
        view->adjustSize();
        view->grab().save(QString::fromUtf8(shot));
        colours->adjustSize();
        colours->grab().save(QString::fromUtf8(shot) + QStringLiteral(".colours.png"));
    }
    EXPECT_FALSE(view->actions().at(1)->isEnabled());
    EXPECT_TRUE(view->m_arrItems[1]->m_nFlags & MF_GRAYED) << "Tree Pane";
    EXPECT_FALSE(view->m_arrItems[0]->m_nFlags & MF_GRAYED) << "Toolbar";
    EXPECT_EQ(view->m_arrItems.size(), view->actions().size());
    EXPECT_TRUE(view->m_arrItems.last()->m_pszText.endsWith(QStringLiteral("\tF10")));

    // A command chosen in a popup opened from the bar reaches the bar, where the frame takes it.
    QWidget window;
    bar->setParent(&window);
    window.show();
    QList<UINT> chosen;
    QObject::connect(bar.get(), &QMenuBar::triggered, [&chosen](QAction* action) {
        chosen << CThemedMenu::ItemCommandId(action);
    });
    bar->setActiveAction(bar->actions().at(0));
    ASSERT_TRUE(file->isVisible());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(file, &key);
    EXPECT_EQ(chosen, (QList<UINT>{ID_APP_EXIT}));
    EXPECT_TRUE(frame->m_bClosing) << "the frame ran Exit";
    bar->setParent(nullptr);
}

}  // namespace
