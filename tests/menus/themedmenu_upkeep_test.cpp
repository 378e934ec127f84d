#include "app/reader/cthemedmenu.h"
#include "app/reader/themedmenu_live.h"
#include "app/res/commandids.h"
#include "tests/menus/themedmenu_fixture.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

using themedmenutest::ThemedMenuTest;

// A command no other case gives an icon, shown as "E&xit".
constexpr UINT kExitItem = ID_FILE_CLOSE_ALL;

// A popup with Open, a separator, E&xit and a submenu "&More" holding Purple.
struct SmallMenu {
    CThemedMenu menu;
    CThemedMenu* more = nullptr;
    SmallMenu()
    {
        menu.CreatePopupMenu();
        menu.AppendMenu(0, ID_VIEW_TREE_PANE, QStringLiteral("&Open"));
        menu.AppendMenu(0, 0, QString());
        menu.AppendMenu(0, kExitItem, QStringLiteral("E&xit"));
        more = new CThemedMenu;
        more->CreatePopupMenu();
        more->AppendMenu(0, ID_VIEW_COLOR_PURPLE, QStringLiteral("Purple"));
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(more), QStringLiteral("&More"));
    }
    // The appended popup belongs to the menu, which deletes it when torn down.
};

TEST_F(ThemedMenuTest, AppendMenuMakesOwnerDrawnItems)
{
    SmallMenu m;
    ASSERT_EQ(m.menu.m_arrItems.size(), 4);
    struct Case {
        const char* name;
        int pos;
        UINT flags;
        UINT_PTR id;
        const char* text;
    } cases[] = {
        {"command", 0, MF_OWNERDRAW, ID_VIEW_TREE_PANE, "&Open"},
        {"separator", 1, 0x900, 0, ""},
        {"exit", 2, MF_OWNERDRAW, kExitItem, "E&xit"},
        {"popup", 3, MF_POPUP | MF_OWNERDRAW, reinterpret_cast<UINT_PTR>(m.more), "&More"},
    };
    for (const Case& c : cases) {
        const ThemedMenuItem* record = m.menu.m_arrItems[c.pos];
        EXPECT_EQ(record->m_nFlags, c.flags) << c.name;
        EXPECT_EQ(record->m_nID, c.id) << c.name;
        EXPECT_EQ(record->m_pszText, QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(record->m_nIconIndex, -1) << c.name;
        // The live item carries the record as its data.
        EXPECT_EQ(menulive::ItemData(m.menu.actions().at(c.pos)), record) << c.name;
    }
    EXPECT_TRUE(CThemedMenu::IsThemedPopup(m.more));
    EXPECT_FALSE(CThemedMenu::IsThemedPopup(nullptr));

    // Id 0 is a separator whatever the flags; MF_BYPOSITION survives as 0xD00.
    CThemedMenu other;
    other.CreatePopupMenu();
    other.AppendMenu(MF_CHECKED | MF_POPUP, 0, QStringLiteral("ignored"));
    other.AppendMenu(MF_BYPOSITION | MF_GRAYED, 0, QString());
    EXPECT_EQ(other.m_arrItems[0]->m_nFlags, 0x900u);
    EXPECT_EQ(other.m_arrItems[1]->m_nFlags, 0xD00u);
    EXPECT_TRUE(other.actions().at(0)->isSeparator());
    EXPECT_FALSE(CThemedMenu::IsThemedPopup(&other) && other.m_arrSubMenus.size() > 0);
}

TEST_F(ThemedMenuTest, UpdateMenuFollowsTheLiveItems)
{
    SmallMenu m;
    CThemedMenu& menu = m.menu;
    const QList<ThemedMenuItem*> before = menu.m_arrItems;

    // The framework's command-state update checks one item and disables another.
    QAction* open = menu.actions().at(0);
    QAction* exit = menu.actions().at(2);
    open->setCheckable(true);
    open->setChecked(true);
    exit->setEnabled(false);
    CThemedMenu::UpdateMenu(&menu);
    EXPECT_EQ(menu.m_arrItems, before);  // same records, same order
    EXPECT_EQ(menu.m_arrItems[0]->m_nFlags, MF_CHECKED | MF_BYPOSITION | MF_OWNERDRAW);
    EXPECT_EQ(menu.m_arrItems[2]->m_nFlags, MF_GRAYED | MF_DISABLED | MF_BYPOSITION | MF_OWNERDRAW);
    EXPECT_EQ(menu.m_arrItems[0]->m_pszText, QStringLiteral("&Open"));

    // Twice in a row changes nothing.
    const UINT flags0 = menu.m_arrItems[0]->m_nFlags;
    CThemedMenu::UpdateMenu(&menu);
    EXPECT_EQ(menu.m_arrItems, before);
    EXPECT_EQ(menu.m_arrItems[0]->m_nFlags, flags0);
    EXPECT_TRUE(open->isChecked());
    EXPECT_FALSE(exit->isEnabled());

    // A text changed by someone else reaches the record; unchanged items keep theirs.
    open->setText(QStringLiteral("&Open Again"));
    CThemedMenu::UpdateMenu(&menu);
    EXPECT_EQ(menu.m_arrItems[0]->m_pszText, QStringLiteral("&Open Again"));
    EXPECT_EQ(menu.m_arrItems[2]->m_pszText, QStringLiteral("E&xit"));

    // Items moved, added and removed behind the menu's back: records in menu order, new items
    // owner-drawn with records, records of vanished items gone.
    menu.removeAction(exit);
    menu.insertAction(open, exit);
    auto* added = new QAction(QStringLiteral("Added"), &menu);
    added->setData(ID_VIEW_SET_FONT);
    menu.addAction(added);
    QAction* separator = menu.actions().at(2);
    ASSERT_TRUE(separator->isSeparator());
    menu.removeAction(separator);
    CThemedMenu::UpdateMenu(&menu);
    ASSERT_EQ(menu.m_arrItems.size(), menulive::ItemCount(&menu));
    for (int pos = 0; pos < menu.m_arrItems.size(); ++pos) {
        EXPECT_EQ(menulive::ItemData(menu.actions().at(pos)), menu.m_arrItems[pos]) << pos;
        EXPECT_TRUE(menu.m_arrItems[pos]->m_nFlags & MF_OWNERDRAW) << pos;
    }
    EXPECT_EQ(menu.m_arrItems[0]->m_nID, UINT_PTR(kExitItem));
    EXPECT_EQ(menu.m_arrItems[1]->m_nID, UINT_PTR(ID_VIEW_TREE_PANE));
    EXPECT_EQ(menu.m_arrItems[2]->m_nID, reinterpret_cast<UINT_PTR>(m.more));
    EXPECT_EQ(menu.m_arrItems[3]->m_nID, UINT_PTR(ID_VIEW_SET_FONT));
    EXPECT_EQ(menu.m_arrItems[3]->m_pszText, QStringLiteral("Added"));

    // A null or unknown menu is ignored.
    CThemedMenu::UpdateMenu(nullptr);
    QMenu plain;
    CThemedMenu::UpdateMenu(&plain);
    EXPECT_TRUE(plain.actions().isEmpty());
}

TEST_F(ThemedMenuTest, MenuCharChoosesTheItemWithTheMnemonic)
{
    SmallMenu m;
    struct Case {
        const char* name;
        UINT ch;
        UINT flags;
        HMENU menu;
        platform::LRESULT expected;
    } cases[] = {
        {"x of E&xit", 'x', MF_POPUP, &m.menu, platform::LRESULT(2 | (MNC_EXECUTE << 16))},
        {"upper case X", 'X', MF_POPUP, &m.menu, platform::LRESULT(2 | (MNC_EXECUTE << 16))},
        {"o of &Open", 'o', MF_POPUP, &m.menu, platform::LRESULT(0 | (MNC_EXECUTE << 16))},
        {"m of the popup", 'm', MF_POPUP, &m.menu, platform::LRESULT(3 | (MNC_EXECUTE << 16))},
        {"e follows no ampersand", 'e', MF_POPUP, &m.menu, 0},
        {"not a popup", 'x', 0, &m.menu, 0},
        {"null menu", 'x', MF_POPUP, nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CThemedMenu::OnMenuChar(c.ch, c.flags, c.menu), c.expected) << c.name;

    // Records out of step with the items are synchronised first.
    auto* extra = new QAction(QStringLiteral("&Zoom"), &m.menu);
    m.menu.insertAction(m.menu.actions().at(0), extra);
    EXPECT_EQ(CThemedMenu::OnMenuChar('z', MF_POPUP, &m.menu), platform::LRESULT(0 | (MNC_EXECUTE << 16)));
    EXPECT_EQ(m.menu.m_arrItems.size(), 5);
    EXPECT_EQ(CThemedMenu::OnMenuChar('x', MF_POPUP, &m.menu), platform::LRESULT(3 | (MNC_EXECUTE << 16)));
}

TEST_F(ThemedMenuTest, TypedMnemonicTriggersTheItem)
{
    SmallMenu m;
    QList<UINT> chosen;
    QObject::connect(&m.menu, &QMenu::triggered, [&chosen](QAction* action) {
        chosen << CThemedMenu::ItemCommandId(action);
    });
    m.menu.popup(QPoint(10, 10));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(&m.menu, &key);
    EXPECT_EQ(chosen, (QList<UINT>{kExitItem}));
    m.menu.hide();
}

TEST_F(ThemedMenuTest, SetItemIconReachesEveryItemOfTheCommand)
{
    CThemedMenu menu;
    ASSERT_TRUE(menu.LoadMenu(128));
    // The about box's icon: resource 156, drawn by the program.
    EXPECT_TRUE(menu.SetItemIcon(QString(), ID_HELP_ABOUT, 156));
    QString text;
    auto* bar = qobject_cast<QMenuBar*>(menu.GetSafeHmenu());
    auto* help = qobject_cast<CThemedMenu*>(bar->actions().at(2)->menu());
    ASSERT_NE(help, nullptr);
    const int index = help->m_arrItems[0]->m_nIconIndex;
    ASSERT_GE(index, 0);
    EXPECT_EQ(index, CThemedMenu::FindIconIndex(ID_HELP_ABOUT));
    EXPECT_TRUE(CThemedMenu::HasDerivedImages(index));
    EXPECT_EQ(help->m_arrItems[0]->m_nFlags & MF_OWNERDRAW, MF_OWNERDRAW);
    EXPECT_EQ(help->m_arrItems[0]->m_nFlags & MF_BYPOSITION, 0u);
    EXPECT_TRUE(CThemedMenu::s_bPlainBitmapsLoaded);

    // A second assignment replaces the four images in place, with a new text this time.
    const qsizetype images = CThemedMenu::s_arrIconCommandIds.size();
    EXPECT_TRUE(menu.SetItemIcon(QStringLiteral("&About"), ID_HELP_ABOUT, 156));
    EXPECT_EQ(help->m_arrItems[0]->m_nIconIndex, index);
    EXPECT_EQ(CThemedMenu::s_arrIconCommandIds.size(), images);
    EXPECT_EQ(help->m_arrItems[0]->m_pszText, QStringLiteral("&About"));
    EXPECT_EQ(help->actions().at(0)->text(), QStringLiteral("&About"));

    // A command no item carries: the images go into the shared list, a record is kept, and the
    // answer is FALSE; a context menu item of that command appended later shows the icon.
    const qsizetype records = menu.m_arrItems.size();
    EXPECT_FALSE(menu.SetItemIcon(QString(), ID_WEB_PAGE_2, 207));
    EXPECT_EQ(menu.m_arrItems.size(), records + 1);
    const int web = CThemedMenu::FindIconIndex(ID_WEB_PAGE_2);
    ASSERT_GE(web, 0);
    CThemedMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(0, ID_WEB_PAGE_2, QStringLiteral("Web"), -1);
    EXPECT_EQ(popup.m_arrItems[0]->m_nIconIndex, web);

    // A bitmap that does not exist leaves the icon as it was.
    EXPECT_TRUE(menu.SetItemIcon(QString(), ID_HELP_ABOUT, 9999));
    EXPECT_EQ(help->m_arrItems[0]->m_nIconIndex, index);
}

}  // namespace
