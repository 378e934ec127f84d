/*
 * Maps the Win32-style system colour indexes that the themed menus use onto roles of the
 * application's palette. It also gives the pixel-exact drawing steps the menu painters build on.
 * FillRect is the only primitive that paints. FrameRect, Draw3dRect and DrawEtchedTop are each
 * made of one-pixel strips passed to it, so each of them inherits its rule of exclusive right and
 * bottom edges and its silent skip of empty rectangles.
 */
#include "app/reader/themedmenu_colors.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace menucolors {

// Nearly every index reads the Active colour group. Grey text instead reads the Disabled group's
// Text colour. COLOR_MENU and any unlisted index fall to the default and get the Window colour.
COLORREF SysColor(int index)
{
    const QPalette pal = QGuiApplication::palette();
    QColor c;
    switch (index) {
    case COLOR_WINDOWTEXT: c = pal.color(QPalette::Active, QPalette::WindowText); break;
    case COLOR_HIGHLIGHT: c = pal.color(QPalette::Active, QPalette::Highlight); break;
    case COLOR_HIGHLIGHTTEXT: c = pal.color(QPalette::Active, QPalette::HighlightedText); break;
    case COLOR_3DFACE: c = pal.color(QPalette::Active, QPalette::Button); break;
    case COLOR_3DSHADOW: c = pal.color(QPalette::Active, QPalette::Dark); break;
    case COLOR_GRAYTEXT: c = pal.color(QPalette::Disabled, QPalette::Text); break;
    case COLOR_BTNTEXT: c = pal.color(QPalette::Active, QPalette::ButtonText); break;
    case COLOR_3DHILIGHT: c = pal.color(QPalette::Active, QPalette::Light); break;
    default: c = pal.color(QPalette::Active, QPalette::Window); break;
    }
    // The alpha channel is dropped: a COLORREF holds only red, green and blue.
    return RGB(uint32_t(c.red()), uint32_t(c.green()), uint32_t(c.blue()));
}

QFont SystemMenuFont()
{
    return QApplication::font("QMenu");
}

// Right and bottom lie outside, so {0, 0, 10, 1} fills a 10 by 1 strip. A rectangle with zero or
// negative width or height paints nothing.
void FillRect(QPainter* p, const RECT& r, COLORREF colour)
{
    if (r.right > r.left && r.bottom > r.top)
        p->fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), ToQ(colour));
}

void FrameRect(QPainter* p, const RECT& r, COLORREF colour)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    // The four strips overlap at the corners, which are painted twice in the same colour.
    FillRect(p, RECT{r.left, r.top, r.right, r.top + 1}, colour);
    FillRect(p, RECT{r.left, r.bottom - 1, r.right, r.bottom}, colour);
    FillRect(p, RECT{r.left, r.top, r.left + 1, r.bottom}, colour);
    FillRect(p, RECT{r.right - 1, r.top, r.right, r.bottom}, colour);
}

void Draw3dRect(QPainter* p, const RECT& r, COLORREF topLeft, COLORREF bottomRight)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    // The topLeft strips stop one pixel short of the right and bottom edges, so the bottomRight
    // colour owns both far corners. On a 10 by 10 rectangle the top row covers x 0 to 8 and the
    // right column x 9.
    FillRect(p, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    FillRect(p, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    FillRect(p, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    FillRect(p, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

void DrawEtchedTop(QPainter* p, const RECT& r)
{
    // Has no emptiness check of its own: a rectangle narrower than one pixel is dropped by
    // FillRect.
    FillRect(p, RECT{r.left, r.top, r.right, r.top + 1}, SysColor(COLOR_3DSHADOW));
    FillRect(p, RECT{r.left, r.top + 1, r.right, r.top + 2}, SysColor(COLOR_3DHILIGHT));
}

}  // namespace menucolors
