// Dragging on the ruler: the hit tests of a click, the limits a dragged marker keeps, the value it
// takes when released, and the notifications that let the parent draw a guide line.
#include "app/panes/ruler_drag.h"

#include "app/panes/rtfeditor.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <cstdlib>

namespace {

// One drag at a time in the whole program.
struct DragState {
    // Cleared at every button-down; the move and button-up handlers act only while it is set and
    // `ruler` is the window they were called for.
    bool dragging = false;
    // RULER_TAB0 + n stands for tab slot n, so any value of RULER_TAB0 or more is a tab stop.
    int item = RULER_NONE;
    int offset = 0;           // hot spot of the drag image
    int row = 0;              // y of the drag image
    // A QPointer, so a ruler destroyed mid-drag compares as null rather than dangling.
    QPointer<QWidget> ruler;
};
DragState g_drag;

// Pixel x positions in ruler client coordinates, each already shifted by the origin.
struct Markers {
    int origin;
    int left;
    int right;
    int first;
    int pageRight;
};

Markers markersOf(RulerWindow* w, const RulerData* d)
{
    const int origin = RulerOrigin(w);
    auto px = [&](int twips) { return TwipsToPixels(w, twips, TRUE) + origin; };
    return Markers{origin, px(d->leftIndent), px(d->rightIndent), px(d->firstIndent),
                   px(d->pageRight)};
}

void notifyTrack(RulerWindow* w, UINT code, int x, int y, uint32_t flags)
{
    NMRULERTRACK nm{};
    nm.hdr = platform::NMHDR{w, uintptr_t(platform::windowId(w)), code};
    nm.x = x;
    nm.y = y;
    nm.offset = g_drag.offset;
    nm.flags = flags;
    platform::sendMessage(w->parentWidget(), platform::WM_NOTIFY, nm.hdr.idFrom,
                          reinterpret_cast<platform::LPARAM>(&nm));
}

void notifyIndents(RulerWindow* w, const RulerData* d)
{
    NMRULERINDENTS nm{};
    nm.hdr = platform::NMHDR{w, uintptr_t(platform::windowId(w)), RN_INDENTS};
    nm.left = d->leftIndent;
    // The parent gets the right indent as a distance back from the page's right edge, as
    // RULERINDENTS defines it.
    nm.right = d->pageRight - d->rightIndent;
    nm.firstLine = d->firstIndent;
    platform::sendMessage(w->parentWidget(), platform::WM_NOTIFY, nm.hdr.idFrom,
                          reinterpret_cast<platform::LPARAM>(&nm));
}

// x held within the limits of the dragged item.
int holdX(int item, int x, const Markers& m)
{
    // Limits apply in order: not below 0, then the item's own range, then not left of the origin.
    // With origin 8, left 50, right 400 and pageRight 450, the right marker dragged to 20 stops at
    // 50 and dragged to 500 stops at 450. Tab stops get only the 0 and origin limits.
    x = std::max(x, 0);
    if (item == RULER_LEFT || item == RULER_FIRST)
        x = std::min(x, m.right);
    else if (item == RULER_RIGHT)
        x = std::clamp(x, std::min(m.left, m.pageRight), m.pageRight);
    // Applied last, so the origin wins over every other limit.
    return std::max(x, m.origin);
}

bool onRuler(int y)
{
    // Rows 0 to 24; a tab stop released outside them is removed.
    return y >= 0 && y <= 24;
}

void endDrag(RulerWindow* w)
{
    g_drag.dragging = false;
    g_drag.item = RULER_NONE;
    g_drag.ruler = nullptr;
    w->m_dragImageShown = false;
    // Restores a visible cursor after the blank one set when the drag began.
    w->unsetCursor();
    w->setCursor(Qt::ArrowCursor);
    w->update();
}

}  // namespace

int RulerDraggedItem(const QWidget* ruler)
{
    return g_drag.dragging && g_drag.ruler == ruler ? g_drag.item : RULER_NONE;
}

platform::LRESULT RulerOnLButtonDown(RulerWindow* w, int x, int y)
{
    // Cleared before the checks, so a refused click leaves no drag running.
    g_drag.dragging = false;
    RulerData* d = w->m_data;
    if (!d || !RulerQueryEditable(w))
        return 0;
    x = std::max(x, 0);
    const Markers m = markersOf(w, d);
    // Clicks more than 3 pixels left of the origin are ignored, but only when the origin is at
    // least 4 pixels in.
    if (m.origin >= 4 && x < m.origin - 3)
        return 0;
    // Focus moves to the parent unless it already sits in the parent or below it.
    if (QWidget* parent = w->parentWidget()) {
        QWidget* focus = QApplication::focusWidget();
        if (focus != parent && !parent->isAncestorOf(focus))
            parent->setFocus();
    }

    // A marker is hit within 3 pixels on either side.
    auto near = [&](int marker) { return std::abs(x - marker) <= 3; };
    const bool lower = y >= 12 && y <= 24;
    int item = RULER_NONE;
    int imageX = 0;
    int row = 0;
    if (near(m.left) && lower) {
        item = RULER_LEFT;
        x = m.left;
        imageX = m.left - 3;
        row = 12;
    }
    // When the left indent is 0 and the click also lies near the right marker, the right marker
    // takes the drag.
    if ((item == RULER_NONE || (item == RULER_LEFT && d->leftIndent == 0)) && near(m.right) &&
        lower) {
        item = RULER_RIGHT;
        x = m.right;
        imageX = m.right - 3;
        row = 12;
    }
    if (item == RULER_NONE && near(m.first) && y >= 0 && y <= 11) {
        item = RULER_FIRST;
        x = m.first;
        imageX = m.first - 3;
        row = 0;
    }
    // A tab's column runs from its x to x + 6. A click there outside rows 12 to 20 neither drags
    // that tab nor adds a new one.
    bool inTabColumn = false;
    for (int n = 0; item == RULER_NONE && n < RULER_TAB_SLOTS; ++n) {
        if (!d->tabs[n])
            continue;
        const int tab = TwipsToPixels(w, d->tabs[n], TRUE) + m.origin;
        if (x >= tab && x <= tab + 6 && onRuler(y)) {
            inTabColumn = true;
            if (y >= 12 && y <= 20) {
                item = RULER_TAB0 + n;
                x = tab;
                imageX = tab;
                row = 7;
            }
        }
    }
    // A click on an empty spot in the lower rows adds a tab; when RulerAddTab returns -1 no drag
    // starts.
    if (item == RULER_NONE && y >= 13 && !inTabColumn) {
        const int n = RulerAddTab(w, x);
        if (n >= 0) {
            item = RULER_TAB0 + n;
            // The image goes where the stored value converts back to, which may differ from the
            // clicked pixel.
            imageX = TwipsToPixels(w, d->tabs[n], TRUE) + m.origin;
            row = 7;
        }
    }
    if (item == RULER_NONE)
        return 0;

    g_drag.dragging = true;
    g_drag.item = item;
    g_drag.offset = 0;
    g_drag.row = row;
    g_drag.ruler = w;
    // The cursor is hidden while the marker's image follows the mouse.
    w->setCursor(Qt::BlankCursor);
    w->m_dragImageX = imageX;
    w->m_dragImageShown = true;
    w->update();
    notifyTrack(w, RN_BEGINDRAG, x, y, 1);
    return 0;
}

platform::LRESULT RulerOnMouseMove(RulerWindow* w, int x, int y)
{
    RulerData* d = w->m_data;
    if (!g_drag.dragging || g_drag.ruler != w || !d)
        return 0;
    const Markers m = markersOf(w, d);
    x = holdX(g_drag.item, x, m);
    const bool tab = g_drag.item >= RULER_TAB0;
    uint32_t flags = 1;
    if (tab && !onRuler(y)) {
        // A tab stop dragged off the ruler goes when it is released there.
        w->m_dragImageShown = false;
        flags = 0;
    } else {
        // Indent images are 7 pixels wide and centred on x; a tab's image starts at x.
        w->m_dragImageX = tab ? x : x - 3;
        w->m_dragImageShown = true;
    }
    w->update();
    notifyTrack(w, RN_DRAGMOVE, x, y, flags);
    return 0;
}

platform::LRESULT RulerOnLButtonUp(RulerWindow* w, int x, int y)
{
    RulerData* d = w->m_data;
    if (!g_drag.dragging || g_drag.ruler != w || !d)
        return 0;
    const int item = g_drag.item;
    // Editability is checked again at release; when refused, no value changes.
    if (!RulerQueryEditable(w)) {
        // The parent still takes its guide line away.
        notifyTrack(w, RN_ENDDRAG, x, y, 0);
        endDrag(w);
        return 0;
    }
    const Markers m = markersOf(w, d);
    x = holdX(item, x, m);
    // Exactly on a marker the marker's own value is kept, so that pixels do not round it away.
    int32_t twips;
    // Example: released exactly on the right marker's pixel, the right indent keeps its own twips
    // instead of a rounded conversion.
    if (x == m.pageRight)
        twips = d->pageRight;
    else if (x == m.right)
        twips = d->rightIndent;
    else if (x == m.left)
        twips = d->leftIndent;
    else
        twips = PixelsToTwips(w, x - m.origin, TRUE);

    // Sent before endDrag, so the parent removes the guide line while the drag is still described.
    notifyTrack(w, RN_ENDDRAG, x, y, item >= RULER_TAB0 && !onRuler(y) ? 0 : 1);
    endDrag(w);

    if (item == RULER_LEFT) {
        d->leftIndent = twips;
    } else if (item == RULER_RIGHT) {
        d->rightIndent = twips;
    } else if (item == RULER_FIRST) {
        d->firstIndent = twips;
    } else if (onRuler(y)) {
        // Sorting keeps set slots first and in increasing order after the moved tab takes its new
        // value.
        d->tabs[item - RULER_TAB0] = twips;
        RulerSortTabs(w);
    } else {
        RulerRemoveTab(w, item - RULER_TAB0);
    }
    w->update();
    // Sent last, after the data changed, so the parent receives the new values.
    notifyIndents(w, d);
    return 0;
}
