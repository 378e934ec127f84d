/*
 * Checks how the themed menu measures and draws its items: each item record is drawn into an
 * image, and single pixels are compared with the theme colours, the classic colours, check marks,
 * icons and accelerator text. The fixture hands DrawItem or DrawItemClassic a DRAWITEMSTRUCT whose
 * hDC is a QPainter on a black-filled image, and it keeps the item state as the drawing left it.
 * It also builds a red test icon in the shared icon list. Each test sets
 * theApp.m_nCurrentColorCommand before drawing, because the theme colours are read from it at draw
 * time. The last case paints a real menu through Qt to check that the same measures and colours
 * reach the widget.
 */
#include "app/reader/cthemedmenu.h"
#include "app/reader/themedmenu_colors.h"
#include "app/res/commandids.h"
#include "tests/menus/themedmenu_fixture.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

using namespace themedmenutest;

// The default item rectangle; 23 is also the least height MeasureItem gives a text item, as the
// measuring test expects.
constexpr int kWidth = 200;
constexpr int kHeight = 23;

class ThemedMenuDrawTest : public ThemedMenuTest {
protected:
    // Draws the record with the state into a fresh image of w x h (the item's rectangle).
    QImage Draw(ThemedMenuItem* record, UINT state, int w = kWidth, int h = kHeight, bool classicOnly = false,
                const QImage* checkBitmap = nullptr)
    {
        // Black is not a colour the menu paints, so a black pixel afterwards marks a place the
        // drawing left untouched, as the classic check-mark case tests at (20, 11).
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        DRAWITEMSTRUCT draw;
        draw.itemState = state;
        // The device context here is the painter itself, not a handle.
        draw.hDC = &painter;
        draw.rcItem = RECT{0, 0, w, h};
        draw.itemData = record;
        // A non-null checked bitmap makes a checked item draw a radio dot instead of the tick.
        draw.hbmpChecked = checkBitmap;
        // classicOnly runs only the classic pass, which draws with the plain menu colours and not
        // the theme's.
        if (classicOnly)
            m_menu.DrawItemClassic(&draw);
        else
            m_menu.DrawItem(&draw);
        // Ending the painter before returning releases the image it paints on.
        painter.end();
        // The drawing may change itemState; the disabled case reads this to see that ODS_SELECTED
        // was dropped.
        m_lastState = draw.itemState;
        return image;
    }
    // An icon of a red 8 x 8 square in the shared list, its derived images made for the current
    // palette and visual style (a second call replaces them in place).
    static int RedIcon()
    {
        // The red square fills 4..11 of a face-coloured 16 x 16 image; drawn at offset 4, it
        // covers 8..15 of the item.
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Q(kFace));
        for (int x = 4; x < 12; ++x)
            for (int y = 4; y < 12; ++y)
                image.setPixel(x, y, qRgb(200, 0, 0));
        CImageListEx source(16, 16);
        source.Create(1);
        source.AddBitmap(QPixmap::fromImage(image), 1, kFace, nullptr);
        // Returns the icon's index in the shared list; callers require it to be non-negative.
        return CThemedMenu::AddCommandIcon(&source, 0, 65002);
    }
    // Counts pure white pixels in the half-open box [x0, x1) x [y0, y1); the tests use this to
    // find white menu text.
    static int WhitePixels(const QImage& image, int x0, int x1, int y0, int y1)
    {
        int count = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                count += PixelAt(image, x, y) == RGB(255, 255, 255);
        return count;
    }

    CThemedMenu m_menu;
    UINT m_lastState = 0;
};

// A separator measures 3 pixels high and 0 wide; a text item is its whole text (tab and
// accelerator included) plus 31 pixels wide.
TEST_F(ThemedMenuDrawTest, MeasuresSeparatorsAndTexts)
{
    ThemedMenuItem separator;
    separator.m_nFlags = MF_SEPARATOR | MF_OWNERDRAW;
    MEASUREITEMSTRUCT measure;
    measure.itemData = &separator;
    m_menu.MeasureItem(&measure);
    EXPECT_EQ(measure.itemWidth, 0u);
    EXPECT_EQ(measure.itemHeight, 3u);

    ThemedMenuItem item;
    item.m_pszText = QStringLiteral("Maximize Work Area\tF10");
    item.m_nFlags = MF_OWNERDRAW;
    measure = MEASUREITEMSTRUCT{};
    measure.itemData = &item;
    m_menu.MeasureItem(&measure);
    const int text = QFontMetrics(menucolors::SystemMenuFont()).horizontalAdvance(item.m_pszText);
    EXPECT_EQ(int(measure.itemWidth), text + 31);
    EXPECT_EQ(int(measure.itemHeight), std::max(CThemedMenu::SystemMenuLineHeight(), 23));

    // With the program font in force the text is measured in it.
    const std::optional<QFont> savedFont = theApp.m_fontMain;
    // The program font state is saved so that it can be put back once the font test is done.
    const QFont* savedHandle = theApp.m_hMainFont;
    QFont big(menucolors::SystemMenuFont());
    big.setPixelSize(40);
    theApp.m_fontMain = big;
    // The handle points into the optional's stored font, so it stays valid only while m_fontMain
    // holds a value.
    theApp.m_hMainFont = &*theApp.m_fontMain;
    theApp.m_bMenuFont = 1;
    m_menu.MeasureItem(&measure);
    EXPECT_EQ(int(measure.itemWidth), QFontMetrics(big).horizontalAdvance(item.m_pszText) + 31);
    theApp.m_bMenuFont = 0;
    theApp.m_fontMain = savedFont;
    // The handle is re-pointed into the restored optional, or left null if it was null before.
    theApp.m_hMainFont = savedHandle ? &*theApp.m_fontMain : nullptr;
}

// Several colour commands give the same triple: green and deep green 3 share one, and system and
// apple green share the deep blue one.
TEST_F(ThemedMenuDrawTest, ThemeColoursFollowTheColourCommand)
{
    struct Case {
        UINT command;
        COLORREF dark, medium, light;
    } cases[] = {
        {ID_VIEW_COLOR_GREEN, RGB(0, 84, 0), RGB(10, 145, 10), RGB(209, 255, 236)},
        {ID_VIEW_COLOR_DEEP_GREEN3, RGB(0, 84, 0), RGB(10, 145, 10), RGB(209, 255, 236)},
        {ID_VIEW_COLOR_DEEP_PURPLE_GRAPE, RGB(40, 46, 98), RGB(125, 125, 255), RGB(215, 224, 255)},
        {ID_VIEW_COLOR_ORANGE, RGB(117, 110, 9), RGB(168, 158, 12), RGB(245, 246, 215)},
        {ID_VIEW_COLOR_MILKY_PINK, RGB(125, 0, 106), RGB(158, 25, 151), RGB(255, 219, 251)},
        {ID_VIEW_COLOR_SYSTEM, RGB(0, 0, 97), RGB(52, 153, 255), RGB(209, 236, 255)},
        {ID_VIEW_COLOR_APPLE_GREEN, RGB(0, 0, 97), RGB(52, 153, 255), RGB(209, 236, 255)},
    };
    for (const Case& c : cases) {
        theApp.m_nCurrentColorCommand = c.command;
        EXPECT_EQ(CThemedMenu::ThemeMenuColorDark(), c.dark) << c.command;
        EXPECT_EQ(CThemedMenu::ThemeMenuColorMedium(), c.medium) << c.command;
        EXPECT_EQ(CThemedMenu::ThemeMenuColorLight(), c.light) << c.command;
    }
}

// Sample points: the row right of the text at x = 150, the icon bar at x = 10, and the right frame
// in the last column, all on the middle row 11.
TEST_F(ThemedMenuDrawTest, ThemedRowsInTheThemeColours)
{
    ThemedMenuItem item;
    item.m_pszText = QStringLiteral("Item");
    item.m_nFlags = MF_OWNERDRAW;
    struct Case {
        const char* name;
        UINT command;
        UINT state;
        COLORREF row;   // right of the text
        COLORREF bar;   // the icon bar
        COLORREF edge;  // the right frame
    } cases[] = {
        {"deep blue", ID_VIEW_COLOR_DEEP_BLUE1, 0, RGB(52, 153, 255), RGB(209, 236, 255), RGB(52, 153, 255)},
        {"deep blue selected", ID_VIEW_COLOR_DEEP_BLUE1, ODS_SELECTED, RGB(0, 0, 97), RGB(0, 0, 97),
         RGB(52, 153, 255)},
        {"green", ID_VIEW_COLOR_GREEN, 0, RGB(10, 145, 10), RGB(209, 255, 236), RGB(10, 145, 10)},
        {"green selected", ID_VIEW_COLOR_GREEN, ODS_SELECTED, RGB(0, 84, 0), RGB(0, 84, 0), RGB(10, 145, 10)},
        // A disabled item never shows the dark row.
        {"disabled selected", ID_VIEW_COLOR_DEEP_BLUE1, ODS_SELECTED | ODS_GRAYED, RGB(52, 153, 255),
         RGB(209, 236, 255), RGB(52, 153, 255)},
    };
    // Selecting switches both the row and the bar to the dark colour; the frame keeps the medium
    // colour in every state.
    for (const Case& c : cases) {
        theApp.m_nCurrentColorCommand = c.command;
        const QImage image = Draw(&item, c.state);
        EXPECT_EQ(PixelAt(image, 150, 11), c.row) << c.name;
        EXPECT_EQ(PixelAt(image, 10, 11), c.bar) << c.name;
        EXPECT_EQ(PixelAt(image, kWidth - 1, 11), c.edge) << c.name;
        // A greyed item is drawn as unselected, and its text is not white.
        if (c.state & ODS_GRAYED) {
            EXPECT_EQ(m_lastState & ODS_SELECTED, 0u) << c.name;
            EXPECT_EQ(WhitePixels(image, 31, 100, 1, 22), 0) << c.name;
        } else {
            EXPECT_GT(WhitePixels(image, 31, 100, 1, 22), 0) << c.name << ": white text";
        }
    }
}

// The themed separator is an etched line, a shadow row over a highlight row, starting at x = 30;
// left of it is the light icon bar, and the other rows are the medium colour.
TEST_F(ThemedMenuDrawTest, SeparatorsAreEtchedLines)
{
    ThemedMenuItem separator;
    separator.m_nFlags = MF_SEPARATOR | MF_OWNERDRAW;
    theApp.m_nCurrentColorCommand = ID_VIEW_COLOR_DEEP_BLUE1;
    QImage image = Draw(&separator, 0, kWidth, 3);
    EXPECT_EQ(PixelAt(image, 30, 1), kShadow);
    EXPECT_EQ(PixelAt(image, 30, 2), kHilight);
    EXPECT_EQ(PixelAt(image, 29, 1), RGB(52, 153, 255));
    EXPECT_EQ(PixelAt(image, 150, 0), RGB(52, 153, 255));
    EXPECT_EQ(PixelAt(image, 5, 1), RGB(209, 236, 255));

    // The classic separator runs from x = 0 over the plain menu colour.
    image = Draw(&separator, 0, kWidth, 3, true);
    EXPECT_EQ(PixelAt(image, 0, 1), kShadow);
    EXPECT_EQ(PixelAt(image, 0, 2), kHilight);
    EXPECT_EQ(PixelAt(image, 150, 0), kMenu);
}

TEST_F(ThemedMenuDrawTest, CheckMarksWithoutIcons)
{
    ThemedMenuItem item;
    item.m_pszText = QStringLiteral("Toolbar");
    item.m_nFlags = MF_OWNERDRAW;
    theApp.m_nCurrentColorCommand = ID_VIEW_COLOR_DEEP_BLUE1;
    // Themed: box (1, 1, 21, 22), tick at (8, 8) one pixel shorter: column 8 holds rows 10 and 11.
    QImage image = Draw(&item, ODS_CHECKED);
    // The face of the checked box is a light blue, and its border at (1, 1) is the theme's medium
    // colour.
    EXPECT_EQ(PixelAt(image, 2, 2), RGB(224, 239, 255));
    EXPECT_EQ(PixelAt(image, 1, 1), RGB(52, 153, 255));
    EXPECT_EQ(PixelAt(image, 8, 10), kWindowText);
    EXPECT_EQ(PixelAt(image, 8, 11), kWindowText);
    EXPECT_EQ(PixelAt(image, 8, 12), RGB(224, 239, 255));
    EXPECT_EQ(PixelAt(image, 14, 8), kWindowText);
    image = Draw(&item, ODS_CHECKED | ODS_SELECTED);
    // Selected and checked, the box face turns a darker blue.
    EXPECT_EQ(PixelAt(image, 2, 2), RGB(163, 209, 255));

    // Classic: box (1, 3, 17, 19) sunken, full tick at (5, 7): column 5 holds rows 9 to 11.
    image = Draw(&item, ODS_CHECKED, kWidth, kHeight, true);
    // The sunken classic box has its shadow at the top left and its highlight at the bottom right,
    // around a face lightened by 0.6.
    EXPECT_EQ(PixelAt(image, 1, 3), kShadow);
    EXPECT_EQ(PixelAt(image, 16, 18), kHilight);
    EXPECT_EQ(PixelAt(image, 3, 5), CThemedMenu::LightenColor(kMenu, 0.6));
    EXPECT_EQ(PixelAt(image, 5, 11), kWindowText);
    EXPECT_EQ(PixelAt(image, 5, 12), CThemedMenu::LightenColor(kMenu, 0.6));
    // Selected and checked: the highlight starts at 21, the box keeps its unlightened face.
    image = Draw(&item, ODS_CHECKED | ODS_SELECTED, kWidth, kHeight, true);
    EXPECT_EQ(PixelAt(image, 150, 11), kHighlight);
    EXPECT_EQ(PixelAt(image, 3, 5), kMenu);
    EXPECT_EQ(PixelAt(image, 20, 11), RGB(0, 0, 0));  // left untouched

    // A radio item shows a dot instead of the tick.
    const QImage bullet(8, 8, QImage::Format_Mono);
    // The bitmap's contents play no part; its presence alone chooses the dot.
    image = Draw(&item, ODS_CHECKED, kWidth, kHeight, false, &bullet);
    EXPECT_EQ(PixelAt(image, 10, 10), kWindowText);  // the dot's centre, (8, 8) to (13, 13)
    EXPECT_EQ(PixelAt(image, 14, 8), RGB(224, 239, 255)) << "no tick";
}

// Icon states: at rest the icon is lightened by 0.3 on the light bar; selected, it is raised one
// pixel up and left over its shadow on the dark bar; greyed, it becomes a lightened shadow shape;
// checked, it sits raised in the check box with no tick drawn.
TEST_F(ThemedMenuDrawTest, IconsInEachState)
{
    const int icon = RedIcon();
    ASSERT_GE(icon, 0);
    ThemedMenuItem item;
    item.m_pszText = QStringLiteral("Search Bible");
    item.m_nFlags = MF_OWNERDRAW;
    item.m_nIconIndex = icon;
    theApp.m_nCurrentColorCommand = ID_VIEW_COLOR_DEEP_BLUE1;
    const COLORREF red = RGB(200, 0, 0);
    const COLORREF light = RGB(209, 236, 255);
    const COLORREF dark = RGB(0, 0, 97);
    // Images at dx = 4, dy = 4: the square covers (8..15, 8..15).
    QImage image = Draw(&item, 0);
    EXPECT_EQ(PixelAt(image, 2, 2), light);
    EXPECT_EQ(PixelAt(image, 10, 10), CThemedMenu::LightenColor(red, 0.3)) << "faded at rest";

    image = Draw(&item, ODS_SELECTED);
    EXPECT_EQ(PixelAt(image, 2, 2), dark);
    EXPECT_EQ(PixelAt(image, 7, 7), red) << "raised one pixel up and left";
    EXPECT_EQ(PixelAt(image, 16, 16), CThemedMenu::LightenColor(kShadow, 0.49)) << "its shadow";

    image = Draw(&item, ODS_GRAYED);
    EXPECT_EQ(PixelAt(image, 10, 10), CThemedMenu::LightenColor(kShadow, 66 / 255.0)) << "greyed";

    image = Draw(&item, ODS_CHECKED);
    EXPECT_EQ(PixelAt(image, 2, 2), RGB(224, 239, 255));
    EXPECT_EQ(PixelAt(image, 7, 7), red);
    EXPECT_EQ(PixelAt(image, 8, 11), red) << "no tick over a checked icon";

    // Classic, disabled with plain bitmaps loaded: the greyed icon over the menu colour at (2, 3).
    CThemedMenu::s_bPlainBitmapsLoaded = TRUE;
    // With plain bitmaps loaded, a disabled classic icon is drawn one pixel lower, over the menu
    // colour.
    image = Draw(&item, ODS_GRAYED, kWidth, kHeight, true);
    EXPECT_EQ(PixelAt(image, 2, 3), kMenu);
    EXPECT_EQ(PixelAt(image, 8, 9), CThemedMenu::LightenColor(kShadow, 66 / 255.0));
    // Without plain bitmaps: embossed, shadow shape with its light edge.
    CThemedMenu::s_bPlainBitmapsLoaded = FALSE;
    image = Draw(&item, ODS_GRAYED, kWidth, kHeight, true);
    EXPECT_EQ(PixelAt(image, 8, 9), kShadow);
    EXPECT_EQ(PixelAt(image, 14, 15), kHilight);
}

// Once the shell type makes IsXpVisualStyle true, DrawItem draws the classic pass over the themed
// one, so the classic highlight and raised icon box cover the themed colours.
TEST_F(ThemedMenuDrawTest, XpStyleDrawsClassicOverThemed)
{
    CThemedMenu::s_nShellType = 7;
    ASSERT_TRUE(CThemedMenu::IsXpVisualStyle());
    ThemedMenuItem item;
    item.m_pszText = QStringLiteral("Search Bible");
    item.m_nFlags = MF_OWNERDRAW;
    item.m_nIconIndex = RedIcon();
    theApp.m_nCurrentColorCommand = ID_VIEW_COLOR_DEEP_BLUE1;
    const QImage image = Draw(&item, ODS_SELECTED);
    EXPECT_EQ(PixelAt(image, 150, 11), kHighlight);
    EXPECT_EQ(PixelAt(image, 0, 1), kHilight) << "raised box of the hot icon";
    // What the classic pass leaves alone keeps the themed colours beneath.
    EXPECT_EQ(PixelAt(image, 5, 21), RGB(0, 0, 97));
    EXPECT_EQ(PixelAt(image, 5, 22), RGB(52, 153, 255));
}

// The accelerator ends 16 pixels before the right edge, and the gap between the label and the
// accelerator stays empty. At width 300, the F10 text lies within [284 - advance, 284).
TEST_F(ThemedMenuDrawTest, AcceleratorIsRightAlignedBeforeTheEdge)
{
    ThemedMenuItem item;
    item.m_pszText = QStringLiteral("Maximize Work Area\tF10");
    item.m_nFlags = MF_OWNERDRAW;
    theApp.m_nCurrentColorCommand = ID_VIEW_COLOR_DEEP_BLUE1;
    const int width = 300;
    const QImage image = Draw(&item, 0, width);
    const int f10 = QFontMetrics(menucolors::SystemMenuFont()).horizontalAdvance(QStringLiteral("F10"));
    EXPECT_GT(WhitePixels(image, width - 16 - f10, width - 16, 1, 22), 0);
    EXPECT_EQ(WhitePixels(image, width - 16, width - 1, 1, 22), 0);
    EXPECT_EQ(WhitePixels(image, 200, width - 16 - f10 - 2, 1, 22), 0);
    EXPECT_GT(WhitePixels(image, 31, 120, 1, 22), 0);
}

// A real CThemedMenu is laid out and grabbed by Qt. An empty append becomes the 3-pixel separator,
// and the MF_POPUP entry carries the submenu pointer as its id.
TEST_F(ThemedMenuDrawTest, QtMenuPaintsThroughTheMenu)
{
    theApp.m_nCurrentColorCommand = ID_VIEW_COLOR_GREEN;
    CThemedMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(0, ID_VIEW_TREE_PANE, QStringLiteral("Tree Pane"));
    menu.AppendMenu(0, 0, QString());
    menu.AppendMenu(0, ID_APP_EXIT, QStringLiteral("E&xit"));
    auto* more = new CThemedMenu;
    more->CreatePopupMenu();
    more->AppendMenu(0, ID_VIEW_COLOR_BLUE, QStringLiteral("Blue"));
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(more), QStringLiteral("More"));
    menu.adjustSize();
    const QRect item = menu.actionGeometry(menu.actions().at(0));
    const QRect separator = menu.actionGeometry(menu.actions().at(1));
    MEASUREITEMSTRUCT measure;
    measure.itemData = menu.m_arrItems[0];
    menu.MeasureItem(&measure);
    // Qt's item geometry must match MeasureItem exactly, in both height and width.
    EXPECT_EQ(item.height(), int(measure.itemHeight));
    EXPECT_EQ(separator.height(), 3);
    const QImage image = menu.grab().toImage();
    // Between the icon bar and the text: the theme's medium colour; the item is exactly as wide as
    // its measure, the text reaching the right edge.
    EXPECT_EQ(PixelAt(image, item.left() + 26, item.center().y()), RGB(10, 145, 10));
    EXPECT_EQ(item.width(), int(measure.itemWidth));
    EXPECT_EQ(PixelAt(image, item.left() + 10, item.center().y()), RGB(209, 255, 236));
    EXPECT_EQ(PixelAt(image, separator.left() + 30, separator.top() + 1), kShadow);
    // The popup item gets the submenu arrow after its own drawing, light (antialiased white) on
    // the theme's green.
    const QRect popup = menu.actionGeometry(menu.actions().at(3));
    int white = 0;
    // Any pixel with a red channel above 150 counts. The green theme's medium colour has red 10,
    // so only the antialiased light arrow can pass, and an exact-white test would miss the blended
    // edges.
    for (int x = popup.right() - 13; x < popup.right() - 3; ++x)
        for (int y = popup.top(); y <= popup.bottom(); ++y)
            white += GetRValue(PixelAt(image, x, y)) > 150;
    EXPECT_GT(white, 0);
}

}  // namespace
