/*
 * Paints owner-drawn menu items in two looks. The themed look takes a dark, medium and light
 * colour triple from the current colour command and puts a light icon bar down the left side. The
 * classic look takes system colours and 3-D edges. MeasureItem sizes each item. DrawItem paints
 * only the classic look on devices of 8 bits or less. Otherwise it paints the themed look and
 * then, under the XP visual style, paints the classic look over it. Icons come from the shared
 * image list CThemedMenu::s_imageListIcons. Grayed themed items are drawn off-screen through
 * CMenuMemDC and copied to the target in one piece.
 */
#include "app/reader/cthemedmenu.h"

#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/themedmenu_colors.h"
#include "app/res/commandids.h"

#include <QFontMetrics>
#include <optional>
#include <QPaintDevice>
#include <QPainter>

using namespace menucolors;

namespace {

constexpr int kIcon = 16;
constexpr int kIconPadding = 7;  // the XP layout's space around the icon
// The width of the icon bar, 16 + 7 = 23 pixels. MeasureItem also uses it as the minimum item
// height.
constexpr int kBar = kIcon + kIconPadding;

struct ThemeColours {
    COLORREF dark;
    COLORREF medium;
    COLORREF light;
};

// Groups the colour commands into four triples. Any command not listed, including an unset one,
// gets the last triple.
ThemeColours ThemeOf(UINT command)
{
    switch (command) {
    case ID_VIEW_COLOR_GREEN:
    case ID_VIEW_COLOR_DEEP_GREEN1:
    case ID_VIEW_COLOR_DEEP_GREEN2:
    case ID_VIEW_COLOR_DEEP_GREEN3:
        return {RGB(0, 84, 0), RGB(10, 145, 10), RGB(209, 255, 236)};
    case ID_VIEW_COLOR_PURPLE:
    case ID_VIEW_COLOR_DEEP_PURPLE1:
    case ID_VIEW_COLOR_DEEP_PURPLE2:
    case ID_VIEW_COLOR_DEEP_PURPLE_GRAPE:
        return {RGB(40, 46, 98), RGB(125, 125, 255), RGB(215, 224, 255)};
    case ID_VIEW_COLOR_YELLOW:
    case ID_VIEW_COLOR_ORANGE:
    case ID_VIEW_COLOR_MILKY_YELLOW:
    case ID_VIEW_COLOR_WATERMELON_YELLOW:
        return {RGB(117, 110, 9), RGB(168, 158, 12), RGB(245, 246, 215)};
    case ID_VIEW_COLOR_PINK:
    case ID_VIEW_COLOR_MILKY_PINK:
        return {RGB(125, 0, 106), RGB(158, 25, 151), RGB(255, 219, 251)};
    default:
        return {RGB(0, 0, 97), RGB(52, 153, 255), RGB(209, 236, 255)};
    }
}

// The program font when the menus may use it, else null.
const QFont* ProgramMenuFont()
{
    // All three conditions must hold. RebuildFonts sets m_fontMain, m_hMainFont and m_bMenuFont
    // together, and it clears the font and the handle whenever a rebuild fails.
    return theApp.m_bMenuFont && theApp.m_hMainFont && theApp.m_fontMain ? &*theApp.m_fontMain : nullptr;
}

// Draws the image of the shared list at (x, y), transparent; nothing for a missing image.
void DrawListImage(QPainter* p, int index, int x, int y)
{
    const CImageListEx* list = CThemedMenu::s_imageListIcons;
    // The index is checked against the list's image count, so a derived offset such as icon + 3
    // past the end of the list draws nothing.
    if (!list || !list->GetHandle() || index < 0 || index >= list->GetHandle()->images.size())
        return;
    p->drawPixmap(x, y, list->GetHandle()->images[index]);
}

// The item's text split at its tabs: left part, right part (after the last tab), and whether
// there was a tab.
struct SplitText {
    QString left;
    QString right;
    bool tab = false;
};

// "Open\tCtrl+O" gives left "Open", right "Ctrl+O" and tab true. With several tabs, "a\tb\tc"
// gives left "a" and right "c", and the middle part is not drawn.
SplitText Split(const QString& text)
{
    SplitText split;
    const qsizetype first = text.indexOf(u'\t');
    if (first < 0) {
        split.left = text;
        return split;
    }
    split.tab = true;
    split.left = text.left(first);
    split.right = text.mid(text.lastIndexOf(u'\t') + 1);
    return split;
}

// Both parts are drawn in the same rectangle, the left part left-aligned and the right part
// right-aligned. TextShowMnemonic turns '&' into an underline of the next character instead of
// drawing it.
void DrawTextParts(QPainter* p, const SplitText& split, const RECT& rect, COLORREF colour)
{
    const QRect r(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    p->setPen(ToQ(colour));
    const int line = Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::AlignVCenter;
    p->drawText(r, line | Qt::AlignLeft, split.left);
    if (split.tab)
        p->drawText(r, line | Qt::AlignRight, split.right);
}

// Off-screen drawing of one item: the image takes the item's rectangle in the target's
// coordinates and is copied to the target in one piece when the object goes away. A printing
// target is drawn on directly.
class CMenuMemDC {
public:
    CMenuMemDC(QPainter* target, const RECT& rect)
        : m_pTarget(target), m_rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top)
    {
        // The off-screen image is used only for a non-printing target and a non-empty rectangle.
        // Otherwise dc() returns the target itself.
        m_bMemDC = !(target->device() && target->device()->devType() == QInternal::Printer) &&
                   !m_rect.isEmpty();
        if (m_bMemDC) {
            m_bitmap = QImage(m_rect.size(), QImage::Format_RGB32);
            m_bitmap.fill(Qt::black);
            m_painter.begin(&m_bitmap);
            // Translating by the rectangle's top-left corner lets callers keep drawing in the
            // target's coordinates: the item's corner lands at (0, 0) of the image.
            m_painter.translate(-m_rect.topLeft());
            // The image painter starts with the target's font so that text drawn off-screen
            // matches the target unless the caller changes it.
            m_painter.setFont(target->font());
        }
    }
    ~CMenuMemDC()
    {
        if (!m_bMemDC)
            return;
        // The image painter is ended before the image is read, so every stroke is in the image
        // when it is copied.
        m_painter.end();
        m_pTarget->drawImage(m_rect.topLeft(), m_bitmap);
    }
    CMenuMemDC(const CMenuMemDC&) = delete;
    CMenuMemDC& operator=(const CMenuMemDC&) = delete;

    QPainter* dc() { return m_bMemDC ? &m_painter : m_pTarget; }

private:
    QImage m_bitmap;
    QPainter m_painter;
    QPainter* m_pTarget;
    QRect m_rect;
    bool m_bMemDC = false;
};

}  // namespace

// Each call looks up the whole triple and returns one part of it.
COLORREF CThemedMenu::ThemeMenuColorDark(UINT colorCommand) { return ThemeOf(colorCommand).dark; }
COLORREF CThemedMenu::ThemeMenuColorMedium(UINT colorCommand) { return ThemeOf(colorCommand).medium; }
COLORREF CThemedMenu::ThemeMenuColorLight(UINT colorCommand) { return ThemeOf(colorCommand).light; }
// These forms read the application's current colour command on every call, so a colour change
// shows at the next paint.
COLORREF CThemedMenu::ThemeMenuColorDark() { return ThemeMenuColorDark(theApp.m_nCurrentColorCommand); }
COLORREF CThemedMenu::ThemeMenuColorMedium() { return ThemeMenuColorMedium(theApp.m_nCurrentColorCommand); }
COLORREF CThemedMenu::ThemeMenuColorLight() { return ThemeMenuColorLight(theApp.m_nCurrentColorCommand); }

int CThemedMenu::SystemMenuLineHeight()
{
    // The system menu font's line height plus 6 pixels of padding.
    return QFontMetrics(SystemMenuFont()).height() + 6;
}

// Returns without touching the structure when it or its item data is null.
void CThemedMenu::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    if (!lpMeasureItemStruct || !lpMeasureItemStruct->itemData)
        return;
    UseXpLayout();
    const ThemedMenuItem* record = lpMeasureItemStruct->itemData;
    // A separator is 3 pixels high and adds no width of its own.
    if (record->m_nFlags & MF_SEPARATOR) {
        lpMeasureItemStruct->itemWidth = 0;
        lpMeasureItemStruct->itemHeight = 3;
        return;
    }
    const QFont* font = ProgramMenuFont();
    const QFontMetrics metrics(font ? *font : SystemMenuFont());
    const int width = metrics.horizontalAdvance(record->m_pszText);
    // Icon, padding, text and 8 pixels. A text 100 pixels wide gives 16 + 7 + 100 + 8 = 131. The
    // text is measured in the font the item is drawn with.
    lpMeasureItemStruct->itemWidth = UINT(kIcon + kIconPadding + width + 8);
    // At least the 23-pixel icon bar, so a small system font never squeezes the icon.
    lpMeasureItemStruct->itemHeight = UINT(std::max(SystemMenuLineHeight(), kBar));
}

void CThemedMenu::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!lpDrawItemStruct || !lpDrawItemStruct->hDC || !lpDrawItemStruct->itemData)
        return;
    const QPaintDevice* device = lpDrawItemStruct->hDC->device();
    // A palette device of 8 bits or less gets only the classic look, which needs no blended
    // colours.
    if (device && device->depth() <= 8) {
        DrawItemClassic(lpDrawItemStruct);
        return;
    }
    DrawItemThemed(lpDrawItemStruct);
    if (IsXpVisualStyle())
        DrawItemClassic(lpDrawItemStruct);
}

void CThemedMenu::DrawItemClassic(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    QPainter* p = lpDrawItemStruct->hDC;
    const ThemedMenuItem* record = lpDrawItemStruct->itemData;
    const RECT rc = lpDrawItemStruct->rcItem;
    const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
    // COLOR_MENU has no case of its own in SysColor, so outside the XP style the background is the
    // palette's Window colour.
    const COLORREF bg = SysColor(IsXpVisualStyle() ? COLOR_3DFACE : COLOR_MENU);
    const COLORREF shadow = SysColor(COLOR_3DSHADOW);
    const COLORREF hilight = SysColor(COLOR_3DHILIGHT);
    COLORREF text = SysColor(COLOR_WINDOWTEXT);

    if (record->m_nFlags & MF_SEPARATOR) {
        FillRect(p, rc, bg);
        DrawEtchedTop(p, RECT{L, T + (B - T) / 2, R, B});
        return;
    }
    const UINT state = lpDrawItemStruct->itemState;
    const bool selected = state & ODS_SELECTED;
    const bool grayed = state & ODS_GRAYED;
    const bool checked = state & ODS_CHECKED;
    const bool hasIcon = record->m_nIconIndex >= 0;
    // The raised hover frame is shown only for an icon on a selected, enabled item.
    const bool hot = hasIcon && selected && !grayed;
    const bool disabledIcon = hasIcon && grayed;

    if (selected) {
        // With an icon or a check, the highlight starts at L + 21, so the 20-pixel icon column
        // keeps its own frame.
        FillRect(p, (hasIcon || checked) ? RECT{L + 21, T, R, B} : rc, SysColor(COLOR_HIGHLIGHT));
        text = SysColor(COLOR_HIGHLIGHTTEXT);
    } else {
        FillRect(p, rc, bg);
        Draw3dRect(p, rc, bg, bg);
    }
    // Centres the 16-pixel icon in the item with 4 pixels taken off for the frame. An item 24
    // pixels high gives (24 - 4 - 16) / 2 = 2.
    const int dy = std::max((B - T - 4 - kIcon) / 2, 0);

    if (hasIcon) {
        // The box is 20 by 20 at the item's left. The inner rectangle lies one pixel inside it,
        // and the icon sits at (L + 2, T + dy + 2).
        const RECT inner{L + 1, T + dy + 1, L + 19, T + dy + 19};
        const RECT box{L, T + dy, L + 20, T + dy + 20};
        Draw3dRect(p, inner, bg, bg);
        // A disabled icon is turned into a bitmap and drawn one of three ways. m_bEmbossDisabled
        // comes first, then whether the plain bitmaps were loaded.
        if (disabledIcon) {
            QImage bitmap;
            IconToBitmap(p, s_imageListIcons, record->m_nIconIndex, &bitmap);
            Draw3dRect(p, box, bg, bg);
            if (m_bEmbossDisabled)
                DrawEmbossedMono(p, L + 2, T + dy + 2, kIcon, kIcon, &bitmap, 0, 0, bg);
            else if (s_bPlainBitmapsLoaded)
                DrawDisabledGreyed(p, L + 2, T + dy + 2, kIcon, kIcon, &bitmap, bg);
            else
                DrawDisabledEmbossed(p, L + 2, T + dy + 2, kIcon, kIcon, &bitmap, 0, 0, bg);
        } else if (hot) {
            FillRect(p, inner, bg);
            // A checked icon shows sunken, with the shadow at the top and left. An unchecked one
            // shows raised.
            if (checked)
                Draw3dRect(p, box, shadow, hilight);
            else
                Draw3dRect(p, box, hilight, shadow);
            DrawListImage(p, record->m_nIconIndex, L + 2, T + dy + 2);
        } else {
            if (checked) {
                // A checked icon that is not hovered gets a background lightened by 0.6 and a
                // sunken box.
                FillRect(p, inner, LightenColor(bg, 0.6));
                Draw3dRect(p, box, shadow, hilight);
            } else {
                FillRect(p, inner, bg);
                Draw3dRect(p, box, bg, bg);
            }
            DrawListImage(p, record->m_nIconIndex, L + 2, T + dy + 2);
        }
    } else if (checked) {
        // Without an icon, the check mark gets its own 16 by 16 box.
        const RECT box{L + 1, T + dy + 2, L + 17, T + dy + 18};
        DrawCheckClassic(p, &box, selected, lpDrawItemStruct->hbmpChecked);
    }

    if (!record->m_pszText.isEmpty()) {
        const SplitText split = Split(record->m_pszText);
        // The text starts 25 pixels in, past the icon column, and is raised one pixel. When there
        // is a shortcut part, 16 pixels are kept free on the right.
        RECT rect{L + 25, T - 1, R, B - 1};
        if (split.tab)
            rect.right -= 16;
        if (!grayed) {
            DrawTextParts(p, split, rect, text);
        } else if (!selected) {
            DrawTextParts(p, split, RECT{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1}, hilight);
            DrawTextParts(p, split, rect, SysColor(COLOR_GRAYTEXT));
        } else {
            // A grayed item that is still selected draws its text in the background colour.
            DrawTextParts(p, split, rect, bg);
        }
    }
}

// DrawItem checks the structure, its painter and its item data before calling this.
void CThemedMenu::DrawItemThemed(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    const ThemedMenuItem* record = lpDrawItemStruct->itemData;
    const RECT rc = lpDrawItemStruct->rcItem;
    const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
    const COLORREF dark = ThemeMenuColorDark();
    const COLORREF medium = ThemeMenuColorMedium();
    const COLORREF light = ThemeMenuColorLight();

    const bool grayed = lpDrawItemStruct->itemState & ODS_GRAYED;
    // A disabled item never shows the highlight, in this pass nor in a classic one after it.
    if (grayed)
        lpDrawItemStruct->itemState &= ~ODS_SELECTED;
    std::optional<CMenuMemDC> memDC;
    QPainter* p = lpDrawItemStruct->hDC;
    // The target's state is saved here and restored on hDC at the end rather than on p, because p
    // may be the off-screen painter.
    p->save();
    if (grayed) {
        // Grayed items are drawn off-screen. The font is then set to the system menu font,
        // overriding the target's font that the image painter copied.
        memDC.emplace(p, rc);
        p = memDC->dc();
        p->setFont(SystemMenuFont());
    }
    const UINT state = lpDrawItemStruct->itemState;
    const bool selected = state & ODS_SELECTED;
    const bool checked = state & ODS_CHECKED;
    const RECT bar{L, T, L + kBar, B};

    if (record->m_nFlags & MF_SEPARATOR) {
        FillRect(p, rc, medium);
        // The separator's etched line starts at L + 30, past the icon bar, while the bar keeps the
        // light colour.
        DrawEtchedTop(p, RECT{L + 30, T + (B - T) / 2, R, B});
        FillRect(p, bar, light);
        FrameRect(p, bar, light);
    } else {
        if (selected) {
            FillRect(p, rc, dark);
            FrameRect(p, rc, medium);
        } else {
            FillRect(p, rc, medium);
            FillRect(p, bar, light);
            FrameRect(p, rc, medium);
            FrameRect(p, bar, light);
        }
        // Rounded centring. With an item 23 pixels high, (23 - 16) / 2 = 3.5 plus 0.5 gives 4. dx
        // on the 23-pixel bar is likewise 4.
        const int dy = std::max(int((B - T - kIcon) / 2.0 + 0.5), 0);
        const int dx = int((kBar - kIcon) / 2.0 + 0.5);
        // A 20-pixel-wide box inset one pixel from the top, bottom and left of the item.
        const RECT iconBox{L + 1, T + 1, L + 21, B - 1};
        const int icon = record->m_nIconIndex;
        if (icon >= 0) {
            // When the icon has derived images, icon + 1 is drawn unselected, icon + 2 behind a
            // selected unchecked icon and icon + 3 for a grayed item.
            const bool derived = HasDerivedImages(icon);
            if (grayed) {
                DrawListImage(p, derived ? icon + 3 : icon, L + dx, T + dy);
            } else if (selected) {
                if (checked) {
                    FillRect(p, iconBox, LightenColor(medium, 0.55));
                    FrameRect(p, iconBox, medium);
                } else {
                    FillRect(p, iconBox, dark);
                    // The derived image goes one pixel down and right while the icon itself goes
                    // one pixel up and left, leaving them two pixels apart.
                    if (derived)
                        DrawListImage(p, icon + 2, L + dx + 1, T + dy + 1);
                }
                // A selected icon is drawn one pixel up and to the left of its resting place.
                DrawListImage(p, icon, L + dx - 1, T + dy - 1);
            } else if (checked) {
                FillRect(p, iconBox, LightenColor(medium, 0.85));
                FrameRect(p, iconBox, medium);
                DrawListImage(p, icon, L + dx - 1, T + dy - 1);
            } else {
                FillRect(p, iconBox, light);
                FrameRect(p, iconBox, light);
                DrawListImage(p, derived ? icon + 1 : icon, L + dx, T + dy);
            }
        } else if (checked) {
            DrawCheckThemed(p, &iconBox, lpDrawItemStruct->hbmpChecked, &medium, selected);
        }

        if (!record->m_pszText.isEmpty()) {
            const SplitText split = Split(record->m_pszText);
            RECT rect{L + 31, T - 1, R, B - 1};
            if (split.tab)
                rect.right -= 16;
            if (!grayed) {
                const QFont previous = p->font();
                if (const QFont* font = ProgramMenuFont())
                    p->setFont(*font);
                // Enabled text is white in the program font when the menus may use it. The
                // painter's previous font is put back afterwards.
                DrawTextParts(p, split, rect, RGB(255, 255, 255));
                p->setFont(previous);
            } else {
                const COLORREF gray = SysColor(COLOR_GRAYTEXT);
                // Outside the XP style the grey text is lightened by 0.4.
                DrawTextParts(p, split, rect, IsXpVisualStyle() ? gray : LightenColor(gray, 0.4));
            }
        }
    }
    // Copies the off-screen image onto the target before the target's saved state is restored.
    memDC.reset();
    lpDrawItemStruct->hDC->restore();
}

// Always returns TRUE. An unselected item gets a background lightened by 0.6, and the box is drawn
// sunken. A non-null hbmCheck draws a radio dot, a null one a tick.
BOOL CThemedMenu::DrawCheckClassic(QPainter* pDC, const RECT* pRect, BOOL bSelected, const QImage* hbmCheck)
{
    COLORREF bg = SysColor(IsXpVisualStyle() ? COLOR_3DFACE : COLOR_MENU);
    if (!bSelected)
        bg = LightenColor(bg, 0.6);
    FillRect(pDC, *pRect, bg);
    Draw3dRect(pDC, *pRect, SysColor(COLOR_3DSHADOW), SysColor(COLOR_3DHILIGHT));
    const COLORREF ink = SysColor(COLOR_WINDOWTEXT);
    if (hbmCheck)
        DrawRadioDot(pDC, pRect->left + 5, pRect->top + 4, ink);
    else
        DrawCheckTick(pDC, pRect->left + 4, pRect->top + 4, ink, FALSE);
    return TRUE;
}

BOOL CThemedMenu::DrawCheckThemed(QPainter* pDC, const RECT* pRect, const QImage* hbmCheck,
                                  const COLORREF* pMedium, BOOL bSelected)
{
    // Centres a mark about 6 pixels wide: a 20-pixel-wide box gives 20 / 2 - 3 = 7. A box narrower
    // than 6 pixels clamps the offset to 0.
    const int ox = std::max((pRect->right - pRect->left) / 2 - 3, 0);
    const int oy = std::max((pRect->bottom - pRect->top) / 2 - 3, 0);
    // The fill is lightened by 0.55 when selected and by 0.85 otherwise, inside a frame in the
    // medium colour.
    FillRect(pDC, *pRect, LightenColor(*pMedium, bSelected ? 0.55 : 0.85));
    FrameRect(pDC, *pRect, *pMedium);
    const COLORREF ink = SysColor(COLOR_WINDOWTEXT);
    if (hbmCheck)
        DrawRadioDot(pDC, pRect->left + ox, pRect->top + oy, ink);
    else
        DrawCheckTick(pDC, pRect->left + ox, pRect->top + oy, ink, TRUE);
    return TRUE;
}

void CThemedMenu::DrawRadioDot(QPainter* pDC, int x, int y, COLORREF colour)
{
    pDC->save();
    // Antialiasing is off so that the dot covers whole pixels, matching the pixel-filled tick.
    pDC->setRenderHint(QPainter::Antialiasing, false);
    pDC->setPen(QPen(ToQ(colour), 1));
    pDC->setBrush(ToQ(colour));
    // With its one-pixel pen the ellipse covers x to x + 5, the cells of (x, y, x + 6, y + 6).
    pDC->drawEllipse(QRect(x, y, 5, 5));
    pDC->restore();
}

void CThemedMenu::DrawCheckTick(QPainter* pDC, int x, int y, COLORREF colour, BOOL bShorter)
{
    // Column i of the tick starts kStart[i] rows down. Column 0 covers y + 2 to y + 4, column 2 is
    // lowest at y + 4 to y + 6, and column 6 rises to y to y + 2, which gives a V with its short
    // arm on the left.
    static constexpr int kStart[7] = {2, 3, 4, 3, 2, 1, 0};
    // The shorter tick used by the themed look is 2 pixels tall per column instead of 3.
    const int cut = bShorter ? 1 : 0;
    for (int i = 0; i < 7; ++i)
        FillRect(pDC, RECT{x + i, y + kStart[i], x + i + 1, y + kStart[i] + 3 - cut}, colour);
}
