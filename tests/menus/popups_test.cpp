// The control's context menus built without being shown: the tree popup, the search-hit popup
// with and without a selected hit, kinds that show nothing, and the tree-level popup of the book
// tree with its items, sizes, drawing, placement and choice.
#include "tests/menus/menus_fixture.h"

#include "app/panes/ctablepane.h"
#include "app/reader/cbiblesearchdialog.h"
#include "platform/qtstring.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPainter>
#include <QStatusBar>

#include <string>
#include <vector>

namespace {

using menustest::BookTreeTest;

struct Item {
    UINT id;
    QString text;
    bool enabled;
    bool checked;
};

// The items of the built popup after its command states were applied.
std::vector<Item> popupItems(CQuorvaneCtrl& ctrl)
{
    ctrl.OnInitMenuPopup(&ctrl.m_popupMenu, 0, FALSE);
    std::vector<Item> items;
    for (QAction* action : ctrl.m_popupMenu.actions()) {
        if (action->isSeparator())
            continue;
        items.push_back({CThemedMenu::ItemCommandId(action), action->text(), action->isEnabled(),
                         action->isChecked()});
    }
    return items;
}

TEST_F(BookTreeTest, TreePopupHoldsLargeIconsMarkedByItsState)
{
    for (BOOL large : {FALSE, TRUE}) {
        SCOPED_TRACE(large);
        ctrl().SetLargeIcons(large);
        ASSERT_TRUE(ctrl().BuildPopupMenu(CQuorvaneCtrl::PopupTree));
        EXPECT_TRUE(ctrl().IsPopupActive());
        const std::vector<Item> items = popupItems(ctrl());
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].id, 476u);
        EXPECT_EQ(items[0].text, QStringLiteral("View &Large Icons"));
        EXPECT_TRUE(items[0].enabled);
        EXPECT_EQ(items[0].checked, bool(large));
        ctrl().EndThemedPopup();
        EXPECT_FALSE(ctrl().IsPopupActive());
        EXPECT_TRUE(ctrl().m_popupMenu.actions().isEmpty());
    }
}

// Without an open view a selected top item would offer command 416, but that command is never
// enabled, so the popup keeps its one item.
TEST_F(BookTreeTest, TreePopupWithoutViewStillHasOneItem)
{
    ws->CloseView(TRUE);
    ASSERT_FALSE(ws->HasOpenView());
    HTREEITEM top = tree->InsertNode(nullptr, nullptr, 0, u"Top", 0, 0);
    ASSERT_NE(top, nullptr);
    tree->setCurrentItem(top);
    ASSERT_TRUE(ctrl().GetCommandState(416) & 1);
    ASSERT_TRUE(ctrl().BuildPopupMenu(CQuorvaneCtrl::PopupTree));
    const std::vector<Item> items = popupItems(ctrl());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, 476u);
    ctrl().EndThemedPopup();
}

TEST_F(BookTreeTest, KindsWithoutItemsBuildAnEmptyPopup)
{
    for (int kind : {1, 4, 5, 6, 7, 8, 9}) {
        SCOPED_TRACE(kind);
        EXPECT_FALSE(ctrl().BuildPopupMenu(kind));
        EXPECT_TRUE(ctrl().m_popupMenu.actions().isEmpty());
        ctrl().EndThemedPopup();
    }
    // Showing one of them tracks nothing and sends no command.
    ctrl().ShowPopupMenu(7, 0);
    EXPECT_FALSE(ctrl().IsPopupActive());
}

int32_t bibleConnection()
{
    qv_SQLInit(0, 0);
    return qv_SQLConnect(nullptr, u"DSN=ZEM Access Bible", nullptr, 0, 0, 0);
}

TEST_F(BookTreeTest, SearchHitPopupIsEnabledOnlyWithASelectedHit)
{
    CBibleSearchDialog* pane = ctrl().SearchDialog();
    ASSERT_NE(pane, nullptr);
    const std::vector<std::pair<UINT, QString>> expected = {
        {515, QStringLiteral("Copy This Verse")},
        {516, QStringLiteral("Copy All Verses")},
        {517, QStringLiteral("Export search results to a HTML file")},
    };
    auto check = [&](bool enabled) {
        ASSERT_TRUE(ctrl().BuildPopupMenu(CQuorvaneCtrl::PopupSearchHits));
        const std::vector<Item> items = popupItems(ctrl());
        ASSERT_EQ(items.size(), expected.size());
        for (size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(items[i].id);
            EXPECT_EQ(items[i].id, expected[i].first);
            EXPECT_EQ(items[i].text, expected[i].second);
            EXPECT_EQ(items[i].enabled, enabled);
            EXPECT_FALSE(items[i].checked);
        }
        ctrl().EndThemedPopup();
    };
    {
        SCOPED_TRACE("no search yet");
        check(false);
    }
    const int32_t connection = bibleConnection();
    ASSERT_GT(connection, 0);
    pane->QueryEdit()->setText(QStringLiteral("light"));
    ASSERT_EQ(pane->SearchOnConnection(connection), 3);
    ASSERT_TRUE(pane->HasSelectedHit());
    {
        SCOPED_TRACE("a hit is selected");
        check(true);
    }
    qv_SQLDisconnect(connection);
}

// A result of three columns, the second binary, shown in the table pane's row list.
TEST_F(BookTreeTest, ColumnPopupListsTheColumnsAndNeverChoosesABinaryOne)
{
    auto* pane = qobject_cast<CTablePane*>(ctrl().TablePaneWindow());
    ASSERT_NE(pane, nullptr);
    const int32_t connection = bibleConnection();
    ASSERT_GT(connection, 0);
    SnapShot* rows = qv_SnapShotBuildFromQuery(connection, u"SELECT Name, Data, Note FROM Pics", 0, 0, 0);
    ASSERT_NE(rows, nullptr);
    pane->CreateRowList();
    pane->SetSnapShot(rows);
    QString texts[5];
    pane->BuildColumnArray(nullptr, 0, nullptr, texts);
    pane->InsertRowListColumns();
    ASSERT_EQ(pane->GetListColumnCount(), 3);
    const int blobType = pane->GetColumnType(2);
    ASSERT_TRUE(blobType == -2 || blobType == -3 || blobType == -4) << "a binary SQL type: " << blobType;
    pane->SetSelectedColumn(1);

    ASSERT_EQ(ctrl().BuildColumnMenu(), 3);
    EXPECT_TRUE(ctrl().IsPopupActive());
    EXPECT_EQ(theApp.m_bMenuFont, 1) << "the column popup draws with the program font";
    const std::vector<Item> items = popupItems(ctrl());
    ASSERT_EQ(items.size(), 3u);
    const char* names[] = {"Name", "Data", "Note"};
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(items[i].id, UINT(i + 1));
        EXPECT_EQ(items[i].text, QString::fromLatin1(names[i]));
        EXPECT_TRUE(items[i].enabled);
        EXPECT_EQ(items[i].checked, i == 0);
    }
    ctrl().EndThemedPopup();
    theApp.m_bMenuFont = 0;

    EXPECT_TRUE(ctrl().ChooseColumn(3));
    EXPECT_EQ(pane->GetSelectedColumn(), 3);
    EXPECT_FALSE(ctrl().ChooseColumn(2));
    EXPECT_EQ(pane->GetSelectedColumn(), 3) << "a binary column is never chosen";
    EXPECT_EQ(ctrl().GetCommandState(3), 8u);
    EXPECT_EQ(ctrl().GetCommandState(1), 0u);

    // The document pane has no rich edit window here, so the popup is not shown at all.
    ASSERT_FALSE(ctrl().GetDocPaneFacts().richEditWindow);
    ctrl().ShowPopupMenu(CQuorvaneCtrl::PopupTableColumns, 0);
    EXPECT_FALSE(ctrl().IsPopupActive());
    EXPECT_EQ(theApp.m_bMenuFont, 0);
    pane->SetSnapShot(nullptr);
    qv_SQLDisconnect(connection);
}

// While a themed popup is open, hovering an owner-drawn command item shows its prompt (the
// string before the tooltip); anything else clears the status text.
TEST_F(BookTreeTest, MenuSelectShowsThePromptOfCommandItems)
{
    auto* bar = new QStatusBar(&view);
    ASSERT_TRUE(ctrl().BuildPopupMenu(CQuorvaneCtrl::PopupTree));
    struct Case {
        const char* what;
        UINT id, flags;
        const char* status;
    } cases[] = {
        {"command item", 476, MF_OWNERDRAW, "View large icons"},
        {"tree level item", 301, MF_OWNERDRAW, ""},
        {"command without a prompt string", 516, MF_OWNERDRAW, " "},
        {"not owner-drawn", 476, 0, ""},
        {"menu closed", 0, 0xFFFF, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bar->showMessage(QStringLiteral("before"));
        ctrl().OnMenuSelect(c.id, c.flags, &ctrl().m_popupMenu);
        EXPECT_EQ(bar->currentMessage(), QString::fromLatin1(c.status));
    }
    ctrl().EndThemedPopup();
    bar->showMessage(QStringLiteral("before"));
    ctrl().OnMenuSelect(476, MF_OWNERDRAW, nullptr);
    EXPECT_EQ(bar->currentMessage(), QString()) << "no themed popup is open";
}

// ---- The live path: the popup is shown and an item chosen with the keyboard -----------------

// For as long as it lives: once the next popup is shown, presses Down `downs` times and then
// Return in it. Nothing of it outlives the case, so it never acts on a later case's popup. A popup
// still up after a minute is closed, so that one that never got its keys cannot hang the run.
class KeysForNextPopup : public QObject {
public:
    explicit KeysForNextPopup(int downs) : m_downs(downs)
    {
        qApp->installEventFilter(this);
        m_guard.setSingleShot(true);
        QObject::connect(&m_guard, &QTimer::timeout, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        m_guard.start(60000);
    }
    ~KeysForNextPopup() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = qobject_cast<QMenu*>(watched);
        if (event->type() != QEvent::Show || m_sent || !menu || !menu->isWindow())
            return false;
        m_sent = true;
        // A menu becomes the active popup after its show event: the keys come once it is.
        QMetaObject::invokeMethod(this, [this, target = QPointer<QMenu>(menu)] {
            if (!target)
                return;
            for (int i = 0; i < m_downs; ++i) {
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QApplication::sendEvent(target, &down);
            }
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
        }, Qt::QueuedConnection);
        return false;
    }

private:
    int m_downs;
    bool m_sent = false;
    QTimer m_guard;
};

TEST_F(BookTreeTest, ChoosingLargeIconsInTheShownTreePopupTogglesThem)
{
    ctrl().SetLargeIcons(FALSE);
    KeysForNextPopup keys(1);
    ctrl().ShowPopupMenu(CQuorvaneCtrl::PopupTree, 0);
    EXPECT_TRUE(ctrl().IsLargeIcons());
    EXPECT_FALSE(ctrl().IsPopupActive());
    EXPECT_TRUE(ctrl().m_popupMenu.actions().isEmpty()) << "the popup is destroyed after tracking";
}

TEST_F(BookTreeTest, ChoosingALevelInTheShownTreeLevelPopup)
{
    HTREEITEM book = genesis();
    tree->setCurrentItem(book);
    KeysForNextPopup keys(2);
    EXPECT_TRUE(ctrl().ShowTreeLevelMenu(-1, -1, 0));
    EXPECT_EQ(tree->currentItem(), book->parent());
}

// ---- The tree-level popup ----------------------------------------------------------------------

TEST_F(BookTreeTest, TreeLevelPopupHasOneItemPerAncestorOfTheSelection)
{
    HTREEITEM book = genesis();
    QMenu menu;
    ASSERT_TRUE(ctrl().BuildTreeLevelMenu(&menu, book));
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(CThemedMenu::ItemCommandId(actions[i]), UINT(301 + i));
        CQuorvaneCtrl::MeasureItemInfo info;
        info.itemId = UINT(301 + i);
        info.itemData = book;
        ctrl().OnMeasureItem(0, &info);
        EXPECT_EQ(info.itemWidth, 244u) << "36 x depth 3 + 136";
        EXPECT_EQ(info.itemHeight, 36u);
    }
    EXPECT_FALSE(ctrl().BuildTreeLevelMenu(&menu, nullptr));

    // Nothing selected: no popup.
    tree->setCurrentItem(nullptr);
    EXPECT_FALSE(ctrl().ShowTreeLevelMenu(-1, -1, 0));
}

TEST_F(BookTreeTest, TreeLevelPlacementMovesUpAtTheScreenBottom)
{
    struct Case {
        const char* what;
        int y, itemHeight;
        int expectedY;
    } cases[] = {
        {"fits", 100, 0, 100},
        {"just fits", 892, 0, 892},
        {"leaves the screen: up by the popup and a 22 pixel item", 950, 0, 950 - 108 - 22},
        {"given item height", 950, 30, 950 - 108 - 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const POINT p = CQuorvaneCtrl::PlaceTreeLevelMenu(10, c.y, c.itemHeight, 3, 32, 1000);
        EXPECT_EQ(p.x, 10);
        EXPECT_EQ(p.y, c.expectedY);
    }
}

TEST_F(BookTreeTest, ChoosingALevelSelectsThatAncestor)
{
    HTREEITEM book = genesis();
    HTREEITEM testament = book->parent();
    tree->setCurrentItem(book);
    EXPECT_FALSE(ctrl().ChooseTreeLevel(book, 304)) << "deeper than the node";
    EXPECT_FALSE(ctrl().ChooseTreeLevel(book, 300));
    EXPECT_EQ(tree->currentItem(), book);
    EXPECT_TRUE(ctrl().ChooseTreeLevel(book, 302));
    EXPECT_EQ(tree->currentItem(), testament);
    EXPECT_TRUE(ctrl().ChooseTreeLevel(testament, 301));
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
}

// Draws item `level` of the popup for the node into a fresh image of the item's size.
QImage drawLevelItem(CQuorvaneCtrl& ctrl, HTREEITEM node, int level, bool selected, int width = 244)
{
    QImage image(width, 36, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter dc(&image);
    CQuorvaneCtrl::DrawItemInfo info;
    info.itemId = UINT(300 + level);
    info.itemAction = CQuorvaneCtrl::ODA_DRAWENTIRE;
    info.itemState = selected ? ODS_SELECTED : 0;
    info.dc = &dc;
    info.rcItem = RECT{0, 0, width, 36};
    info.itemData = node;
    ctrl.OnDrawItem(0, &info);
    return image;
}

QColor paletteColor(QPalette::ColorRole role)
{
    return QApplication::palette().color(role);
}

// TRUE when the square (x, y, size) holds something other than the background.
bool drawnIn(const QImage& image, int x, int y, int size, const QColor& background)
{
    for (int j = y; j < y + size; ++j)
        for (int i = x; i < x + size; ++i)
            if (image.pixelColor(i, j) != background)
                return true;
    return false;
}

TEST_F(BookTreeTest, TreeLevelItemsDrawImagesConnectorsAndLabels)
{
    HTREEITEM book = genesis();
    const QColor text = paletteColor(QPalette::WindowText);
    const QColor window = paletteColor(QPalette::Base);

    // Depth 1: the root's image in the first 36-pixel cell (2 pixels in), no connector.
    QImage first = drawLevelItem(ctrl(), book, 1, false);
    EXPECT_TRUE(drawnIn(first, 2, 2, 32, window)) << "the root's image";
    for (int i = 0; i < 36; ++i) {
        EXPECT_EQ(first.pixelColor(i, 0), window) << "no connector, column " << i;
        EXPECT_EQ(first.pixelColor(0, i), window) << "indentation filled, row " << i;
    }

    // Depth 2: a dotted line down from the top at x = 36 - 18 to the middle, then right to the
    // cell at 36; the testament's image in the second cell.
    QImage second = drawLevelItem(ctrl(), book, 2, false);
    EXPECT_EQ(second.pixelColor(18, 0), text);
    EXPECT_EQ(second.pixelColor(18, 1), window);
    EXPECT_EQ(second.pixelColor(18, 16), text);
    EXPECT_EQ(second.pixelColor(18, 20), window) << "the line ends at the middle";
    EXPECT_EQ(second.pixelColor(20, 18), text);
    EXPECT_EQ(second.pixelColor(21, 18), window);
    EXPECT_EQ(second.pixelColor(34, 18), text);
    EXPECT_TRUE(drawnIn(second, 38, 2, 32, window)) << "the testament's image";
    EXPECT_FALSE(drawnIn(second, 2, 20, 14, window)) << "the first cell stays empty below";

    // The label area right of the indentation: background, or the highlight when selected.
    const QColor highlight = paletteColor(QPalette::Highlight);
    QImage selected = drawLevelItem(ctrl(), book, 3, true);
    EXPECT_EQ(selected.pixelColor(243, 1), highlight);
    EXPECT_EQ(selected.pixelColor(108, 1), window) << "the 2-pixel strip";
    QImage plain = drawLevelItem(ctrl(), book, 3, false);
    EXPECT_EQ(plain.pixelColor(243, 1), window);
    EXPECT_TRUE(drawnIn(plain, 110, 0, 36, window)) << "the book's label";
}

// The vertical extent of what is drawn from column `left` on, in rows.
int inkRows(const QImage& image, int left, const QColor& background)
{
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = left; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom < top ? 0 : bottom - top + 1;
}

// Without an open view the labels are the item texts and no images are drawn.
TEST_F(BookTreeTest, LongLabelWrapsOntoTwoLines)
{
    ws->CloseView(TRUE);
    ASSERT_FALSE(ws->HasOpenView());
    ctrl().ClearTree();
    HTREEITEM top = tree->InsertNode(nullptr, nullptr, 0, u"Top", 0, 0);
    HTREEITEM shortChild = tree->InsertNode(top, nullptr, 0, u"Short", 0, 0);
    HTREEITEM longChild = tree->InsertNode(top, nullptr, 0, u"Words words words words words", 0, 0);
    ASSERT_NE(longChild, nullptr);
    const QColor window = paletteColor(QPalette::Base);
    const QFontMetrics metrics(ctrl().CaptionFonts().GetFont(0));
    // Depth 2: the label area starts at 2 x 36 + 2 = 74 and is 100 pixels wide.
    const int width = 74 + 100;
    ASSERT_GT(metrics.horizontalAdvance(QStringLiteral("Words words words words words")), 100);

    const int oneLine = inkRows(drawLevelItem(ctrl(), shortChild, 2, false, width), 74, window);
    const int twoLines = inkRows(drawLevelItem(ctrl(), longChild, 2, false, width), 74, window);
    ASSERT_GT(oneLine, 0);
    EXPECT_LE(oneLine, metrics.height());
    EXPECT_GT(twoLines, metrics.height()) << "the text goes on on a second line";
    EXPECT_FALSE(drawnIn(drawLevelItem(ctrl(), longChild, 2, false, width), 2, 2, 32, window))
        << "no image without a view or a row browser";
}

}  // namespace
