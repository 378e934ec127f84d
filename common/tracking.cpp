// Mouse tracking and sizing: what a widget calls from its mouse events to track a press on a
// button-like area, drag a window outline, follow or rubber-band a rectangle and size a rectangle
// by its borders, plus the label-edit filter, scroll positions and text extents. The state of each
// kind of drag is process-wide: one drag of each kind at a time, on the user-interface thread.
#include "common/qvs_common.h"

#include "common/gdi.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

using namespace qvgdi;
using platform::WM_LBUTTONDOWN;
using platform::WM_LBUTTONUP;
using platform::WM_MOUSEMOVE;

namespace {

// The rectangle is half open: right and bottom are outside, so in {0,0,10,10} the point x = 10
// misses.
bool inside(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void capture(QWidget* w)
{
    if (w)
        w->grabMouse();
}

// The grab is released only when this widget holds it, so another widget's grab is left alone.
void release(QWidget* w)
{
    if (w && QWidget::mouseGrabber() == w)
        w->releaseMouse();
}

// The left button counts as down while the application says so or while the window still holds
// the capture that its button-down message took.
bool leftButtonDown(QWidget* w)
{
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) || (w && QWidget::mouseGrabber() == w);
}

// ---- Offsets, thresholds and clamping shared by the outline and rectangle drags ---------------

struct DragState {
    // Only the outline drag sets and reads active. The rectangle tracking leaves it false.
    bool active = false;
    QRect r;        // the rectangle dragged, screen coordinates (its size is kept)
    QPoint offset;  // point minus the rectangle's top-left at button down
    QPoint last;    // the point the outline lies at
};

QRect outlineAt(const DragState& s, QPoint p)
{
    // Keeps the grab offset. With the rectangle at (100,50), an offset of (10,5) and p at
    // (150,80), the outline's top-left is (140,75).
    return QRect(p - s.offset, s.r.size());
}

// Moves the point on one axis so that the outline stays inside the bound; true when it moved.
// The low side wins when the outline is larger than the bound.
bool clampAxis(int& p, int offset, int size, int low, int high)
{
    const int start = p - offset;
    // With offset 10, size 200 and bound 0..300: p = 5 starts at -5 and becomes 10, and p = 150
    // would end at 340 and becomes 110.
    if (start < low) {
        p = low + offset;
        return true;
    }
    if (start + size > high) {
        p = high - size + offset;
        return true;
    }
    return false;
}

bool clampX(const DragState& s, QPoint& p, const RECT* b)
{
    int x = p.x();
    // A null bound means no clamp, and the result is false.
    const bool moved = b && clampAxis(x, s.offset.x(), s.r.width(), b->left, b->right);
    p.setX(x);
    return moved;
}

bool clampY(const DragState& s, QPoint& p, const RECT* b)
{
    int y = p.y();
    const bool moved = b && clampAxis(y, s.offset.y(), s.r.height(), b->top, b->bottom);
    p.setY(y);
    return moved;
}

// Applies the threshold to the point of a mouse move; false when nothing is to happen. With a
// threshold the move keeps to the axis of the larger distance and is clamped on that axis only.
bool applyThreshold(const DragState& s, QPoint& p, const RECT* bound, int threshold)
{
    const int dx = std::abs(p.x() - s.last.x()), dy = std::abs(p.y() - s.last.y());
    // With threshold 0 the test is never true, so every move passes with no axis lock and no
    // clamp. With threshold 4, last (100,100) and p (103,110), dy wins, so x returns to 100 and y
    // is clamped.
    if (dx < threshold && dy < threshold)
        return false;
    if (threshold != 0) {
        if (dy < dx) {
            p.setY(s.last.y());
            clampX(s, p, bound);
        } else {
            p.setX(s.last.x());
            clampY(s, p, bound);
        }
        // Clamping can pull the point back onto last, leaving nothing to move.
        if (p == s.last)
            return false;
    }
    return true;
}

// ---- Button tracking ----------------------------------------------------------------------------

bool g_buttonPressed = false;

// ---- Window outline drag ------------------------------------------------------------------------

DragState g_move;

void drawOutline(MoveWindowDrawProc draw, QWidget* drawWindow, const QRect& r)
{
    // A draw callback replaces DrawMovingFrame entirely.
    RECT rect = fromQRect(r);
    if (draw)
        draw(drawWindow, rect);
    else
        DrawMovingFrame(drawWindow, &rect);
}

int32_t notifyMove(MoveWindowNotifyProc notify, QWidget* w, int32_t code, int32_t* pair)
{
    // A missing notify callback counts as consent.
    return notify ? notify(w, code, pair) : 1;
}

// Moves the outline from the last point to p through the notify callback's check.
void moveOutline(MoveWindowNotifyProc notify, MoveWindowDrawProc draw, QWidget* w, QWidget* drawWindow,
                 QPoint p)
{
    int32_t delta[2] = {p.x() - g_move.last.x(), p.y() - g_move.last.y()};
    // delta goes by pointer, so the check call (code 3) may change the step, and returning 0
    // cancels it.
    if (!notifyMove(notify, w, 3, delta))
        return;
    // next uses the delta as the check left it, not the raw mouse step.
    const QPoint next = g_move.last + QPoint(delta[0], delta[1]);
    drawOutline(draw, drawWindow, outlineAt(g_move, g_move.last));
    drawOutline(draw, drawWindow, outlineAt(g_move, next));
    // The move notice comes after both draws and carries the final delta.
    if (notify)
        notify(w, WM_MOUSEMOVE, delta);
    g_move.last = next;
}

// ---- Rectangle tracking and selection -----------------------------------------------------------

DragState g_track;

// One rubber-band selection. frame is the rectangle as last drawn, in screen coordinates.
struct Selection {
    bool active = false;
    QPoint start;   // screen coordinates
    QRect client;   // the window's client area, screen coordinates
    RECT frame{0, 0, 0, 0};
};
Selection g_select;

// ---- Label edits ---------------------------------------------------------------------------------

// The virtual-key code of a Qt key, 0 for keys without one.
uint32_t virtualKey(int key)
{
    // Maps keys to Windows virtual-key values. Letters and digits keep their ASCII codes, and F1
    // onward counts up from 0x70, so F3 gives 0x72.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return uint32_t('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return uint32_t('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return uint32_t(0x70 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return: case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
    }
}

class LabelEditFilter : public QObject {
public:
    // Parented to the edit, so it is deleted with the edit.
    explicit LabelEditFilter(QWidget* edit) : QObject(edit) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Only the edit's own events go to LabelEditProc, and a true answer swallows the event.
        return watched == parent() && LabelEditProc(static_cast<QWidget*>(watched), e);
    }
};

// The sizing cursor of a border code: the library's when it has one, else Qt's.
QCursor sizingCursor(int32_t code, bool* known)
{
    // Codes other than the eight borders set known to false. Each border pair looks up one library
    // cursor id and falls back to Qt's matching shape when qv_GetCursor has none.
    uint32_t kind = 0;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (code) {
    case BORDER_TOP: case BORDER_BOTTOM: kind = 13; shape = Qt::SizeVerCursor; break;
    case BORDER_LEFT: case BORDER_RIGHT: kind = 14; shape = Qt::SizeHorCursor; break;
    case BORDER_TOPLEFT: case BORDER_BOTTOMRIGHT: kind = 15; shape = Qt::SizeFDiagCursor; break;
    case BORDER_TOPRIGHT: case BORDER_BOTTOMLEFT: kind = 16; shape = Qt::SizeBDiagCursor; break;
    default: *known = false; return QCursor(Qt::ArrowCursor);
    }
    *known = true;
    const QCursor* own = qv_GetCursor(kind);
    return own ? *own : QCursor(shape);
}

// A corner code counts for both of its edges, so BORDER_TOPLEFT is true for hasTop and hasLeft.
bool hasTop(int32_t code) { return code == BORDER_TOP || code == BORDER_TOPLEFT || code == BORDER_TOPRIGHT; }
bool hasBottom(int32_t code)
{
    return code == BORDER_BOTTOM || code == BORDER_BOTTOMLEFT || code == BORDER_BOTTOMRIGHT;
}
bool hasLeft(int32_t code) { return code == BORDER_LEFT || code == BORDER_TOPLEFT || code == BORDER_BOTTOMLEFT; }
bool hasRight(int32_t code)
{
    return code == BORDER_RIGHT || code == BORDER_TOPRIGHT || code == BORDER_BOTTOMRIGHT;
}

// Scroll position of a coordinate against its range: the rule of ScrollToObjectPos for one axis.
int scrollPosition(int start, int end, int from, int to)
{
    // limit is the last start that still shows the whole object. With from 0, to 100 and an object
    // spanning 30..50, limit is 80. A start at or past limit scrolls fully to to, a start at or
    // before from stays at from, and 30 maps to 100·30/80 before mulDiv rounds.
    const int limit = std::min(to, from + std::max(0, (to - from) - (end - start)));
    if (start >= limit)
        return to;
    if (start <= from)
        return from;
    return std::min(to, from + mulDiv(to - from, start - from, std::max(1, limit - from)));
}

}  // namespace

BOOL TrackMouseOnButton(HWND window, const RECT* button, uint32_t message, int32_t x, int32_t y,
                        TrackButtonProc callback)
{
    // Down inside takes the capture and reports a press. A move reports only when the pointer
    // crosses the button's edge. Up always releases the capture and reports. The return value is
    // whether the point is inside.
    const bool in = button && inside(*button, x, y);
    switch (message) {
    case WM_LBUTTONDOWN:
        g_buttonPressed = in;
        if (in) {
            capture(window);
            if (callback)
                callback(window, WM_LBUTTONDOWN, 1, 1, 1);
        }
        break;
    case WM_MOUSEMOVE:
        if (g_buttonPressed != in) {
            g_buttonPressed = in;
            if (callback)
                callback(window, WM_MOUSEMOVE, in, 1, in);
        }
        break;
    case WM_LBUTTONUP:
        release(window);
        if (callback)
            callback(window, WM_LBUTTONUP, in, in != g_buttonPressed, 0);
        g_buttonPressed = false;
        break;
    default:
        break;
    }
    return in;
}

int32_t MouseMoveWindow(MoveWindowNotifyProc notify, MoveWindowDrawProc draw, HWND window,
                        uint32_t message, int32_t x, int32_t y, HWND drawWindow, const RECT* bound,
                        int32_t threshold)
{
    if (!window)
        return 0;
    switch (message) {
    case WM_LBUTTONDOWN: {
        // The press records the window's screen rectangle and the grab offset, notifies with its
        // top-left, and draws the first outline.
        g_move.active = true;
        capture(window);
        g_move.r = windowRectOnScreen(window);
        const QPoint p = toScreen(window, x, y);
        g_move.offset = p - g_move.r.topLeft();
        g_move.last = p;
        int32_t topLeft[2] = {g_move.r.left(), g_move.r.top()};
        if (notify)
            notify(window, WM_LBUTTONDOWN, topLeft);
        drawOutline(draw, drawWindow, g_move.r);
        QPoint clamped = p;
        const bool movedX = clampX(g_move, clamped, bound);
        const bool movedY = clampY(g_move, clamped, bound);
        // When the press point needs no clamping, nothing more happens and the result is 0.
        // Otherwise the outline is moved into the bound at once.
        if (!movedX && !movedY)
            return 0;
        moveOutline(notify, draw, window, drawWindow, clamped);
        return 1;
    }
    case WM_MOUSEMOVE: {
        // Moves count only during a drag, with the button seen down or the capture still held.
        if (!g_move.active || !leftButtonDown(window))
            return 0;
        QPoint p = toScreen(window, x, y);
        if (!applyThreshold(g_move, p, bound, threshold))
            return 0;
        moveOutline(notify, draw, window, drawWindow, p);
        return 1;
    }
    case WM_LBUTTONUP: {
        if (!g_move.active)
            return 0;
        g_move.active = false;
        release(window);
        // The final outline is drawn once more at the last position. The notify answer on release
        // becomes the result, or 0 without a callback.
        const QRect last = outlineAt(g_move, g_move.last);
        drawOutline(draw, drawWindow, last);
        int32_t topLeft[2] = {last.left(), last.top()};
        return notify ? notify(window, WM_LBUTTONUP, topLeft) : 0;
    }
    default:
        return 0;
    }
}

int32_t MouseTrackRect(TrackRectProc callback, HWND window, const RECT* rect, uint32_t message,
                       int32_t x, int32_t y, const RECT* bound, int32_t threshold, intptr_t user,
                       BOOL screen)
{
    if (!callback || !window)
        return 0;
    // Screen coordinates are converted here. Otherwise x and y are taken as relative to the
    // bound's top-left.
    QPoint p = screen ? toScreen(window, x, y) : QPoint(x, y) + (bound ? QPoint(bound->left, bound->top) : QPoint());
    switch (message) {
    case WM_LBUTTONDOWN: {
        // The press sets no active flag and calls back only when the bound forces the rectangle to
        // move. shift tells the callback by how much.
        if (!rect)
            return 0;
        g_track.r = toQRect(*rect);
        g_track.offset = p - g_track.r.topLeft();
        g_track.last = p;
        QPoint clamped = p;
        const bool movedX = clampX(g_track, clamped, bound);
        const bool movedY = clampY(g_track, clamped, bound);
        if (!movedX && !movedY)
            return 0;
        RECT r = fromQRect(outlineAt(g_track, clamped));
        int32_t shift[2] = {clamped.x() - p.x(), clamped.y() - p.y()};
        // The rectangle now lies at the clamped point, so moves are measured from there.
        g_track.last = clamped;
        return callback(&r, shift, WM_LBUTTONDOWN, user);
    }
    case WM_MOUSEMOVE: {
        // There is no button-up case; any other message returns 0.
        if (!applyThreshold(g_track, p, bound, threshold))
            return 0;
        RECT r = fromQRect(outlineAt(g_track, g_track.last));
        int32_t delta[2] = {p.x() - g_track.last.x(), p.y() - g_track.last.y()};
        const int32_t answer = callback(&r, delta, WM_MOUSEMOVE, user);
        // The callback may edit delta, and the step counts only when it answers nonzero.
        if (answer)
            g_track.last += QPoint(delta[0], delta[1]);
        return answer;
    }
    default:
        return 0;
    }
}

int32_t MouseSelectRect(SelectRectProc callback, HWND window, uint32_t message, int32_t x, int32_t y,
                        const RECT* bound, intptr_t user)
{
    if (!window)
        return 0;
    switch (message) {
    case WM_LBUTTONDOWN: {
        // The frame starts with zero size at the press point, because SetRectFromTwoPoints with
        // equal points gives an empty rectangle.
        capture(window);
        g_select.active = true;
        g_select.start = toScreen(window, x, y);
        g_select.client = clientRectOnScreen(window);
        SetRectFromTwoPoints(&g_select.frame, g_select.start.x(), g_select.start.y(), g_select.start.x(),
                             g_select.start.y());
        DrawMovingFrame(window, &g_select.frame);
        return 1;
    }
    case WM_MOUSEMOVE: {
        if (!g_select.active || !leftButtonDown(window))
            return 0;
        if (bound) {
            // The upper limits are right - 1 and bottom - 1 because those edges are exclusive. The
            // max keeps the upper limit no lower than the lower one, as std::clamp requires.
            x = std::clamp(x, bound->left, std::max(bound->left, bound->right - 1));
            y = std::clamp(y, bound->top, std::max(bound->top, bound->bottom - 1));
        }
        const QPoint p = toScreen(window, x, y);
        const QRect& c = g_select.client;
        // QRect::right() and bottom() are the last pixel inside, so the band stays within the
        // client area.
        const int px = std::clamp(p.x(), c.left(), std::max(c.left(), c.right()));
        const int py = std::clamp(p.y(), c.top(), std::max(c.top(), c.bottom()));
        // The old frame is drawn, the rectangle is recomputed, and then the new frame is drawn.
        DrawMovingFrame(window, &g_select.frame);
        SetRectFromTwoPoints(&g_select.frame, g_select.start.x(), g_select.start.y(), px, py);
        DrawMovingFrame(window, &g_select.frame);
        return 1;
    }
    case WM_LBUTTONUP:
        if (g_select.active) {
            DrawMovingFrame(window, &g_select.frame);
            release(window);
            g_select.active = false;
        }
        // The callback gets g_select.frame as it stands at release.
        return callback ? callback(user, g_select.frame) : 0;
    default:
        return 0;
    }
}

QCursor SetSizeBorderCursor(int32_t code, const QCursor* defaultCursor, HWND window)
{
    bool known = false;
    QCursor c = sizingCursor(code, &known);
    // An unknown code with no default unsets the window's cursor so it inherits one. The result is
    // the cursor the window then shows, or an arrow without a window.
    if (!known) {
        if (!defaultCursor) {
            if (window)
                window->unsetCursor();
            return window ? window->cursor() : c;
        }
        c = *defaultCursor;
    }
    if (window)
        window->setCursor(c);
    return c;
}

int32_t GetBorderSizingDirection(const RECT* client, int32_t x, int32_t y, int32_t borderWidth)
{
    if (!client || borderWidth <= 0)
        return BORDER_NONE;
    // Both bands include their inner edge. Bottom is tested before top and right before left, so
    // these win in a rectangle narrower than two border widths. With client {0,0,100,50} and width
    // 4, the point (98,2) gives BORDER_TOPRIGHT.
    const bool rightBand = x >= client->right - borderWidth;
    const bool leftBand = x <= client->left + borderWidth;
    if (y >= client->bottom - borderWidth)
        return rightBand ? BORDER_BOTTOMRIGHT : !leftBand ? BORDER_BOTTOM : BORDER_BOTTOMLEFT;
    if (y <= client->top + borderWidth)
        return rightBand ? BORDER_TOPRIGHT : !leftBand ? BORDER_TOP : BORDER_TOPLEFT;
    if (rightBand)
        return BORDER_RIGHT;
    if (leftBand)
        return BORDER_LEFT;
    return BORDER_NONE;
}

BOOL CrossOppositeBorder(const RECT* rect, int32_t x, int32_t y, int32_t code, int32_t minWidth,
                         int32_t minHeight)
{
    if (!rect)
        return 0;
    // The result is true when dragging the named edge to the point would leave less than the
    // minimum size: with a top edge, bottom 100 and minHeight 20, y = 81 crosses.
    if (hasTop(code) && y > rect->bottom - minHeight)
        return 1;
    if (hasBottom(code) && y < rect->top + minHeight)
        return 1;
    if (hasLeft(code) && x > rect->right - minWidth)
        return 1;
    if (hasRight(code) && x < rect->left + minWidth)
        return 1;
    return 0;
}

void GetSizingRect(RECT* out, const RECT* rect, int32_t code, int32_t dx, int32_t dy)
{
    if (!out || !rect)
        return;
    RECT r = *rect;
    // The deltas are subtracted, and each moved edge stays at least one unit from its opposite.
    // With left 10 and right 50, dx = -5 gives left 15, while dx = -100 stops at 49.
    if (hasLeft(code))
        r.left = std::min(rect->left - dx, rect->right - 1);
    if (hasRight(code))
        r.right = std::max(rect->right - dx, rect->left + 1);
    if (hasTop(code))
        r.top = std::min(rect->top - dy, rect->bottom - 1);
    if (hasBottom(code))
        r.bottom = std::max(rect->bottom - dy, rect->top + 1);
    *out = r;
}

int32_t GetBorderSizeDirection(const RECT* oldRect, const RECT* newRect)
{
    if (!oldRect || !newRect)
        return BORDER_NONE;
    // When both edges on an axis changed, top wins over bottom and left wins over right. One edge
    // changed on each axis gives the matching corner code.
    const int vertical = oldRect->top != newRect->top ? BORDER_TOP
                         : oldRect->bottom != newRect->bottom ? BORDER_BOTTOM : 0;
    const int horizontal = oldRect->left != newRect->left ? BORDER_LEFT
                           : oldRect->right != newRect->right ? BORDER_RIGHT : 0;
    if (vertical && horizontal) {
        if (vertical == BORDER_TOP)
            return horizontal == BORDER_LEFT ? BORDER_TOPLEFT : BORDER_TOPRIGHT;
        return horizontal == BORDER_LEFT ? BORDER_BOTTOMLEFT : BORDER_BOTTOMRIGHT;
    }
    return vertical ? vertical : horizontal;
}

void GetReSizedRect(RECT* out, const RECT* rect, int32_t code, int32_t x, int32_t y)
{
    if (!out || !rect)
        return;
    RECT r = *rect;
    // The named edges go straight to x and y, with no order enforced, so a point past the opposite
    // edge leaves left greater than right.
    if (hasLeft(code))
        r.left = x;
    if (hasRight(code))
        r.right = x;
    if (hasTop(code))
        r.top = y;
    if (hasBottom(code))
        r.bottom = y;
    *out = r;
}

void MovePointToBorder(const RECT* rect, int32_t code, POINT* point)
{
    if (!rect || !point)
        return;
    // Only the coordinates of the named edges change. A corner sets both x and y.
    if (hasLeft(code))
        point->x = rect->left;
    if (hasRight(code))
        point->x = rect->right;
    if (hasTop(code))
        point->y = rect->top;
    if (hasBottom(code))
        point->y = rect->bottom;
}

BOOL SizeBorderTowards(const RECT* rect, const RECT* other, int32_t code)
{
    if (!rect || !other)
        return 0;
    // The result is 0 when any named edge of other lies outside the same edge of rect. It is 1
    // otherwise, including for codes that name no edge.
    if (hasTop(code) && other->top < rect->top)
        return 0;
    if (hasBottom(code) && other->bottom > rect->bottom)
        return 0;
    if (hasLeft(code) && other->left < rect->left)
        return 0;
    if (hasRight(code) && other->right > rect->right)
        return 0;
    return 1;
}

void SetRectFromTwoPoints(RECT* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (!out)
        return;
    out->left = std::min(x1, x2);
    // The two points are inclusive corners, so the larger coordinate gets + 1 to make the
    // rectangle half open, while equal coordinates give zero extent: (5,5) and (2,8) give
    // {2,5,6,9}.
    out->right = x1 == x2 ? x1 : std::max(x1, x2) + 1;
    out->top = std::min(y1, y2);
    out->bottom = y1 == y2 ? y1 : std::max(y1, y2) + 1;
}

BOOL InflateMargin(RECT* rect, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (!rect)
        return 0;
    // The rectangle only shrinks, and negative margins count as zero.
    const RECT r{rect->left + std::max(0, left), rect->top + std::max(0, top),
                 rect->right - std::max(0, right), rect->bottom - std::max(0, bottom)};
    if (!isEmpty(r)) {
        *rect = r;
        return 1;
    }
    // When the margins leave nothing, the rectangle collapses to its centre and the result is 0:
    // {0,0,10,10} with margins of 6 becomes {5,5,5,5}.
    const int32_t cx = rect->left + (rect->right - rect->left) / 2;
    const int32_t cy = rect->top + (rect->bottom - rect->top) / 2;
    *rect = RECT{cx, cy, cx, cy};
    return 0;
}

BOOL SubclassLabelEdit(HWND edit)
{
    if (!edit)
        return 0;
    // The "PrProc" property marks an installed filter, so a second call adds nothing. The result
    // is 1 either way.
    if (!edit->property("PrProc").isValid()) {
        auto* filter = new LabelEditFilter(edit);
        edit->installEventFilter(filter);
        edit->setProperty("PrProc", QVariant::fromValue(static_cast<QObject*>(filter)));
    }
    return 1;
}

BOOL LabelEditProc(HWND edit, QEvent* event)
{
    if (!edit || !event)
        return 0;
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::HoverMove:
        edit->setCursor(Qt::IBeamCursor);
        return 0;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys with Shift or Control pass through untouched.
        if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
            return 0;
        const platform::LRESULT answer =
            platform::sendMessage(edit->parentWidget(), platform::WM_COMMAND,
                                  platform::makeWParam(0x100, virtualKey(key->key())),
                                  reinterpret_cast<LPARAM>(edit));
        // The parent gets a WM_COMMAND carrying the key's virtual-key code and the edit. A zero
        // answer swallows the key.
        return answer == 0;
    }
    case QEvent::Destroy:
        // Clearing the property on destruction lets a later SubclassLabelEdit install again.
        edit->setProperty("PrProc", QVariant());
        return 0;
    default:
        return 0;
    }
}

int32_t ScrollToObjectPos(HWND window, const RECT* object, int32_t minX, int32_t maxX, int32_t minY,
                          int32_t maxY, BOOL)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(window);
    if (!area || !object)
        return 0;
    QScrollBar* h = area->horizontalScrollBar();
    QScrollBar* v = area->verticalScrollBar();
    // The vertical bar is set first. The result is the horizontal position from before both
    // changes.
    const int previous = h->value();
    v->setValue(scrollPosition(object->top, object->bottom, minY, maxY));
    h->setValue(scrollPosition(object->left, object->right, minX, maxX));
    return previous;
}

BOOL ComputeWindowTextExtent(HWND window, const char16_t* text, SIZE* extent, const QFont* font)
{
    if (!window || !extent)
        return 0;
    // The given font wins over the window's font.
    const QFontMetrics fm(font ? *font : window->font());
    const QString s = text ? QString::fromUtf16(text) : QString();
    extent->cx = fm.horizontalAdvance(s);
    // The height is one line of the font, whatever the text holds. A null text gives width 0.
    extent->cy = fm.height();
    return 1;
}
