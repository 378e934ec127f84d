/*
 * Holds rectangle helpers and the 3-D frame painting around the panes. BorderStripsOf cuts a frame
 * into four strips, and InvalidateRectBorder repaints them one by one. Draw3DFrame picks system
 * colours from raised, flat and style, then paints an outer ring and, when there is room, an inner
 * ring inset by one pixel, both through drawRing.
 */
#include "app/control/paneframes.h"

#include "app/control/panelayout.h"
#include "app/control/syscolors.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

void DeflateRectTwice(const RECT& in, RECT& out)
{
    out = in;
    for (int step = 0; step < 2; ++step) {
        // The size is checked again before each step. A 3x3 rectangle shrinks once to 1x1 and
        // stops; a 4x4 rectangle ends at 0x0.
        if (RectWidth(out) >= 2 && RectHeight(out) >= 2)
            out = RECT{out.left + 1, out.top + 1, out.right - 1, out.bottom - 1};
    }
}

BorderStrips BorderStripsOf(const RECT& r, int width)
{
    BorderStrips b;
    const int w = std::max(width, 0);
    if (w == 0)
        return b;
    b.count = 4;
    // Each strip is clamped to the opposite edge, so an oversized width covers the whole rectangle
    // instead of crossing it. For example, width 20 on a 10-pixel-high rectangle gives a top strip
    // 10 high. The strips overlap at the corners.
    b.strips[0] = RECT{r.left, r.top, r.right, std::min(r.top + w, r.bottom)};
    b.strips[1] = RECT{r.left, std::max(r.top, r.bottom - w), r.right, r.bottom};
    b.strips[2] = RECT{std::max(r.left, r.right - w), r.top, r.right, r.bottom};
    b.strips[3] = RECT{r.left, r.top, std::min(r.left + w, r.right), r.bottom};
    return b;
}

void InvalidateRectBorder(QWidget* window, const RECT& rect, int width)
{
    if (!window)
        return;
    const BorderStrips b = BorderStripsOf(rect, width);
    for (int i = 0; i < b.count; ++i) {
        const RECT& s = b.strips[size_t(i)];
        // Empty strips are skipped, for example every strip of a zero-height rectangle.
        if (!IsRectEmpty(s))
            window->update(s.left, s.top, RectWidth(s), RectHeight(s));
    }
}

namespace {

// One ring as GDI draws it with MoveTo/LineTo, whose lines leave out their end point: the first
// colour along the top and down the left, the second down the right and back along the bottom.
void drawRing(QPainter* dc, int l, int t, int r, int b, const QColor& first, const QColor& second)
{
    // A ring needs at least one pixel in each direction.
    if (r - 1 < l || b - 1 < t)
        return;
    dc->setPen(QPen(first, 1));
    dc->drawLine(l, t, r - 1, t);
    dc->drawLine(l, t, l, b - 1);
    dc->setPen(QPen(second, 1));
    // The right edge stops one pixel above the bottom line, which is drawn from right to left and
    // covers the corner itself.
    if (b - 2 >= t)
        dc->drawLine(r - 1, t, r - 1, b - 2);
    dc->drawLine(r - 1, b - 1, l, b - 1);
}

}  // namespace

int Draw3DFrame(QPainter* dc, int left, int top, int right, int bottom, BOOL flat, BOOL raised,
                int style)
{
    // A zero-size frame returns 0 even without a painter; a null painter with a real size returns
    // 1 without painting.
    if (left == right || top == bottom)
        return 0;
    if (!dc)
        return 1;
    SysColor outer1, outer2, inner1, inner2;
    if (raised) {
        outer1 = style == 2 ? SysColor::BtnHighlight : SysColor::BtnFace;
        outer2 = SysColor::WindowFrame;
        inner1 = style == 2 ? SysColor::BtnFace : SysColor::BtnHighlight;
        inner2 = SysColor::BtnShadow;
    } else {
        outer1 = SysColor::BtnShadow;
        outer2 = flat ? SysColor::BtnFace : SysColor::BtnHighlight;
        inner1 = SysColor::WindowFrame;
        inner2 = SysColor::BtnFace;
    }
    dc->save();
    // Antialiasing is switched off so that the 1-pixel lines land on whole pixels and the rings do
    // not blur into each other.
    dc->setRenderHint(QPainter::Antialiasing, false);
    drawRing(dc, left, top, right, bottom, SysQColor(outer1), SysQColor(outer2));
    if (right - left >= 4 && bottom - top >= 4)
        drawRing(dc, left + 1, top + 1, right - 1, bottom - 1, SysQColor(inner1),
                 SysQColor(inner2));
    dc->restore();
    return 1;
}
