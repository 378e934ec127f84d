#include "app/reader/cthemedmenu.h"
#include "app/reader/themedmenu_colors.h"
#include "app/res/commandids.h"
#include "app/res/menutemplate.h"
#include "tests/menus/themedmenu_fixture.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

using themedmenutest::ThemedMenuTest;

QStringList RecordTexts(const CThemedMenu* menu)
{
    QStringList texts;
    for (const ThemedMenuItem* record : menu->m_arrItems)
        texts << (record->m_nFlags & MF_SEPARATOR ? QStringLiteral("-") : record->m_pszText);
    return texts;
}

WORD WordAt(const QByteArray& data, qsizetype at)
{
    return WORD(uint8_t(data[at]) | (uint8_t(data[at + 1]) << 8));
}

TEST(MenuTemplate, StandardLayoutWithEndMarks)
{
    const QByteArray data = MenuTemplate(128);
    ASSERT_GE(data.size(), 8);
    EXPECT_EQ(WordAt(data, 0), 0);  // version
    EXPECT_EQ(WordAt(data, 2), 0);  // offset
    // "&File": a popup (no id), not the last top-level item.
    EXPECT_EQ(WordAt(data, 4), 0x10);
    EXPECT_EQ(WordAt(data, 6), u'&');
    // "E&xit" right after "&File\0": the last item of its level, with its id.
    const qsizetype exit = 4 + 2 + 2 * 6;
    EXPECT_EQ(WordAt(data, exit), 0x80);
    EXPECT_EQ(WordAt(data, exit + 2), ID_APP_EXIT);
    EXPECT_TRUE(FindMenuResource(QStringLiteral("#128")) == data);
    EXPECT_TRUE(FindMenuResource(QStringLiteral("#129")).isEmpty());
    EXPECT_TRUE(FindMenuResource(QStringLiteral("MAINMENU")).isEmpty());
}

TEST_F(ThemedMenuTest, LoadsMenu128AsTextBarWithThemedPopups)
{
    CThemedMenu menu;
    ASSERT_TRUE(menu.LoadMenu(128));
    EXPECT_TRUE(menu.m_bMenuBar);
    auto* bar = qobject_cast<QMenuBar*>(menu.GetSafeHmenu());
    ASSERT_NE(bar, nullptr);

    // The menu bar: three plain text items whose records carry MF_BYPOSITION | MF_POPUP.
    QStringList top;
    for (QAction* action : bar->actions())
        top << action->text();
    EXPECT_EQ(top, (QStringList{"&File", "&View", "&Help"}));
    ASSERT_EQ(menu.m_arrItems.size(), 3);
    for (const ThemedMenuItem* record : menu.m_arrItems)
        EXPECT_EQ(record->m_nFlags, 0x410u) << record->m_pszText.toStdString();
    EXPECT_EQ(menu.m_arrSubMenus.size(), 3);

    auto* view = qobject_cast<CThemedMenu*>(bar->actions().at(1)->menu());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(CThemedMenu::IsThemedPopup(view));
    EXPECT_EQ(CThemedMenu::FromHandle(view), view);
    EXPECT_EQ(CThemedMenu::FromHandle(bar), &menu);
    const QStringList texts = RecordTexts(view);
    ASSERT_EQ(texts.size(), 12);
    EXPECT_EQ(texts.mid(0, 9), (QStringList{"Toolbar", "Tree Pane", "-", "Search Bible", "-", "Read Aloud", "-",
                                            "Background Color", "-"}));
    EXPECT_EQ(texts[9], QStringLiteral("Set Font..."));
    EXPECT_EQ(texts[10], QStringLiteral("-"));

    // Records follow the items: owner-drawn, ids, separators 0x900, the popup by its handle.
    EXPECT_EQ(view->m_arrItems[0]->m_nID, UINT_PTR(ID_VIEW_TOOLBAR));
    EXPECT_EQ(view->m_arrItems[0]->m_nFlags, MF_OWNERDRAW);
    EXPECT_EQ(view->m_arrItems[2]->m_nFlags, 0x900u);
    EXPECT_EQ(view->m_arrItems[2]->m_nID, 0u);
    QMenu* colours = view->actions().at(7)->menu();
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(view->m_arrItems[7]->m_nID, reinterpret_cast<UINT_PTR>(colours));
    EXPECT_EQ(view->m_arrItems[7]->m_nFlags, MF_POPUP | MF_OWNERDRAW);
    EXPECT_TRUE(CThemedMenu::IsThemedPopup(colours));

    // The colour popup ends after "Purple"; the View popup goes on with a separator.
    const QStringList colourTexts = RecordTexts(qobject_cast<CThemedMenu*>(colours));
    ASSERT_EQ(colourTexts.size(), 15);
    EXPECT_EQ(colourTexts.first(), QStringLiteral("Deep Blue"));
    EXPECT_EQ(colourTexts[6], QStringLiteral("-"));
    EXPECT_EQ(colourTexts.last(), QStringLiteral("Purple"));

    // Qt sees the items as actions: command ids, separators, readable texts.
    EXPECT_EQ(CThemedMenu::ItemCommandId(view->actions().at(1)), ID_VIEW_TREE_PANE);
    EXPECT_TRUE(view->actions().at(2)->isSeparator());
    EXPECT_EQ(view->actions().at(11)->text(), QStringLiteral("Maximize Work Area"));
}

TEST_F(ThemedMenuTest, AcceleratorTextIsPaddedToTheWidestLeftPart)
{
    CThemedMenu menu;
    ASSERT_TRUE(menu.LoadMenu(128));
    auto* bar = qobject_cast<QMenuBar*>(menu.GetSafeHmenu());
    auto* view = qobject_cast<CThemedMenu*>(bar->actions().at(1)->menu());
    ASSERT_NE(view, nullptr);
    const QFontMetrics metrics(menucolors::SystemMenuFont());
    int widest = 0;
    for (const ThemedMenuItem* record : view->m_arrItems) {
        QString left = record->m_pszText.section(u'\t', 0, 0);
        while (left.endsWith(u' '))
            left.chop(1);
        widest = std::max(widest, metrics.horizontalAdvance(left + u' '));
    }

    const QString text = view->m_arrItems.last()->m_pszText;
    ASSERT_TRUE(text.endsWith(QStringLiteral("\tF10"))) << text.toStdString();
    const QString left = text.section(u'\t', 0, 0);
    EXPECT_TRUE(left.startsWith(QStringLiteral("Maximize Work Area")));
    EXPECT_GE(metrics.horizontalAdvance(left), widest);
    // One blank less would be narrower: the padding stops at the widest width.
    EXPECT_LT(metrics.horizontalAdvance(left.chopped(1)), widest);
    // Texts without a tab keep their text.
    EXPECT_EQ(view->m_arrItems[9]->m_pszText, QStringLiteral("Set Font..."));

    QString found;
    EXPECT_TRUE(menu.GetItemText(ID_VIEW_MAXIMIZE_WORK_AREA, found, MF_BYCOMMAND));
    EXPECT_EQ(found, text);
    EXPECT_TRUE(menu.GetItemText(ID_VIEW_COLOR_PURPLE, found, MF_BYCOMMAND));
    EXPECT_EQ(found, QStringLiteral("Purple"));
    EXPECT_TRUE(menu.GetItemText(2, found, MF_BYPOSITION));
    EXPECT_EQ(found, QStringLiteral("&Help"));
    EXPECT_FALSE(menu.GetItemText(3, found, MF_BYPOSITION));
    EXPECT_FALSE(menu.GetItemText(4242, found, MF_BYCOMMAND));
}

TEST_F(ThemedMenuTest, UnknownResourceLeavesTheMenuAlone)
{
    CThemedMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(0, 401, QStringLiteral("Kept")));
    EXPECT_FALSE(menu.LoadMenu(129));
    EXPECT_FALSE(menu.LoadMenu(QStringLiteral("NOSUCHMENU")));
    EXPECT_EQ(menu.GetSafeHmenu(), &menu);
    ASSERT_EQ(menu.m_arrItems.size(), 1);
    EXPECT_EQ(menu.m_arrItems[0]->m_pszText, QStringLiteral("Kept"));
}

TEST_F(ThemedMenuTest, TearingDownForgetsEveryPopup)
{
    const qsizetype before = CThemedMenu::s_arrThemedPopups.size();
    {
        CThemedMenu menu;
        ASSERT_TRUE(menu.LoadMenu(128));
        // Three top-level popups and the colour popup.
        EXPECT_EQ(CThemedMenu::s_arrThemedPopups.size(), before + 4);
        // Loading again tears the old menu down first.
        ASSERT_TRUE(menu.LoadMenu(128));
        EXPECT_EQ(CThemedMenu::s_arrThemedPopups.size(), before + 4);
        EXPECT_TRUE(menu.DestroyMenu());
        EXPECT_EQ(CThemedMenu::s_arrThemedPopups.size(), before);
        EXPECT_TRUE(menu.m_arrItems.isEmpty());
        EXPECT_TRUE(menu.m_arrSubMenus.isEmpty());
        EXPECT_FALSE(menu.DestroyMenu());
    }
    {
        // A detached menu bar keeps working after its menu object is gone: the frame owns it.
        auto* menu = new CThemedMenu;
        ASSERT_TRUE(menu->LoadMenu(128));
        auto* bar = qobject_cast<QMenuBar*>(menu->Detach());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->actions().size(), 3);
        EXPECT_FALSE(menu->DestroyMenu());  // no handle left to destroy
        EXPECT_EQ(CThemedMenu::s_arrThemedPopups.size(), before);
        // The popups went with their menu object, and their items with them.
        EXPECT_EQ(bar->actions().size(), 0);
        delete menu;
        delete bar;
    }
}

}  // namespace
