// The ruler window: its class registration, its data and shared images, the window procedure
// with its messages, painting, and the tab slots.
#include "app/panes/ruler.h"

#include "app/control/pointfont.h"
#include "app/panes/rtfeditor.h"
#include "app/panes/ruler_drag.h"
#include "common/qvs_common.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr UINT WM_CREATE = 0x0001;
// Each marker is 7 by 12 pixels; painting moves a marker 3 pixels left so that its middle column
// sits on the position.
constexpr int kImageWidth = 7;
constexpr int kImageHeight = 12;

// RulerCreate refuses to make a window while this is false.
bool g_registered = false;

// Images and font shared by the live rulers; made by the first, dropped by the last.
struct RulerShared {
    // Entries 0 to 3 are the left-indent, right-indent, first-line and tab markers; entries 4 to 7
    // are the same markers in their pressed look.
    QImage images[8];
    QFont font;
};
RulerShared* g_shared = nullptr;
int g_rulerCount = 0;

// Kinds 0 to 2 are the indent markers and any other kind draws the tab corner; pressed only
// darkens the fill or the pen.
QImage drawMarker(int kind, bool pressed)
{
    QImage image(kImageWidth, kImageHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor fill = pressed ? QColor(96, 96, 96) : QColor(192, 192, 192);
    p.setPen(Qt::black);
    p.setBrush(fill);
    switch (kind) {
    case 0:  // left indent: a triangle over a box
        p.drawPolygon(QPolygon({QPoint(3, 0), QPoint(6, 3), QPoint(6, 5), QPoint(0, 5),
                                QPoint(0, 3)}));
        p.drawRect(0, 7, 6, 4);
        break;
    case 1:  // right indent: a triangle pointing up
        p.drawPolygon(QPolygon({QPoint(3, 0), QPoint(6, 3), QPoint(6, 5), QPoint(0, 5),
                                QPoint(0, 3)}));
        break;
    case 2:  // first line: a triangle pointing down
        p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(6, 0), QPoint(6, 2), QPoint(3, 5),
                                QPoint(0, 2)}));
        break;
    default:  // tab stop: a left-aligned corner
        p.setPen(QPen(pressed ? QColor(64, 64, 64) : Qt::black, 2));
        p.drawLine(1, 0, 1, 6);
        p.drawLine(1, 6, 6, 6);
        break;
    }
    return image;
}

// Every call adds to the count, but only the first builds the images and font. Calls come only
// from onCreate after its data is allocated, and releaseShared only from onDestroy when data
// exists, so the two stay paired.
void acquireShared()
{
    if (g_rulerCount++ == 0 && !g_shared) {
        g_shared = new RulerShared;
        for (int i = 0; i < 8; ++i)
            g_shared->images[i] = drawMarker(i % 4, i >= 4);
        g_shared->font = CreatePointFont(8, QString(), 10004, 400, 0);
    }
}

void releaseShared()
{
    // The guard keeps an extra release from driving the count below zero.
    if (g_rulerCount > 0 && --g_rulerCount == 0) {
        delete g_shared;
        g_shared = nullptr;
    }
}

RulerWindow* asRuler(QWidget* w)
{
    return qobject_cast<RulerWindow*>(w);
}

int toPixels(QWidget* ruler, int twips)
{
    return TwipsToPixels(ruler, twips, TRUE);
}

// Tabs are packed from the front and the first zero ends the list: {720, 1440, 0, 900} counts 2.
int countTabs(const RulerData* d)
{
    int n = 0;
    while (n < RULER_TAB_SLOTS && d->tabs[n])
        ++n;
    return n;
}

// Draws in layers: the face, the white page strip, the tick marks, the tab markers, the indent
// markers, and last the image that follows a drag. Without data or shared images only the face is
// drawn.
void paintRuler(RulerWindow* w)
{
    QPainter p(w);
    const QRect client = w->rect();
    p.fillRect(client, w->palette().color(QPalette::Button));
    RulerData* d = w->m_data;
    if (!d || !g_shared)
        return;
    p.setFont(g_shared->font);
    const int origin = RulerOrigin(w);
    const int pageLeft = toPixels(w, d->pageLeft) + origin;
    const int pageRight = toPixels(w, d->pageRight) + origin;
    p.fillRect(QRect(QPoint(pageLeft, 4), QPoint(pageRight, 19)), Qt::white);
    Frame3DBorder(&p, pageLeft, 4, pageRight + 1, 20, FALSE, 0);

    p.setPen(w->palette().color(QPalette::ButtonText));
    // A tick every 180 twips, which is an eighth of an inch. Every 8th tick is labelled with its
    // inch number (tick 8 is 1440 twips, label "1"), every 4th gets a longer line, and the rest
    // get a short one. Tick 0 is not drawn, and the loop stops at the client edge or at the page's
    // right edge.
    for (int tick = 0;; ++tick) {
        const int x = client.left() + origin + toPixels(w, tick * 180);
        if (x >= client.right() || x >= pageRight)
            break;
        if (tick > 0 && tick % 8 == 0)
            p.drawText(QRect(x - 32, 1, 64, 23), Qt::AlignCenter, QString::number(tick / 8));
        else if (tick % 4 == 0 && tick > 0)
            p.drawLine(x, 10, x, 14);
        else if (tick > 0)
            p.drawLine(x, 11, x, 12);
    }

    const int dragged = RulerDraggedItem(w);
    auto image = [&](int index, int item) {
        // The marker being dragged is shown from the pressed half of the images.
        return g_shared->images[dragged == item ? index + 4 : index];
    };
    for (int n = 0; n < RULER_TAB_SLOTS; ++n) {
        const int x = toPixels(w, d->tabs[n]) + origin;
        if (d->tabs[n] && x < pageRight)
            p.drawImage(x, 7, image(3, RULER_TAB0 + n));
    }
    p.drawImage(toPixels(w, d->leftIndent) + origin - 3, 12, image(0, RULER_LEFT));
    p.drawImage(toPixels(w, d->firstIndent) + origin - 3, 0, image(2, RULER_FIRST));
    p.drawImage(toPixels(w, d->rightIndent) + origin - 3, 12, image(1, RULER_RIGHT));

    // The image that follows the mouse while a marker is dragged.
    if (dragged != RULER_NONE && w->m_dragImageShown) {
        // Tabs use image 3 on row 7 and the first-line marker uses image 2 on row 0. Any other
        // dragged item is used as the image index itself, on row 12. These rows match where the
        // markers sit when not dragged.
        const int index = dragged >= RULER_TAB0 ? 3 : dragged == RULER_FIRST ? 2 : dragged;
        const int row = dragged >= RULER_TAB0 ? 7 : dragged == RULER_FIRST ? 0 : 12;
        p.drawImage(w->m_dragImageX, row, g_shared->images[index]);
    }
}

platform::LRESULT onCreate(RulerWindow* w)
{
    // The data is raw memory built with placement new. The shared images are acquired only after
    // the allocation succeeds, so a ruler without data never holds a count.
    auto* d = static_cast<RulerData*>(qv_Malloc(int32_t(sizeof(RulerData))));
    if (!d)
        return 0;  // the ruler lives on without data and paints only its face
    acquireShared();
    new (d) RulerData;
    // Each ruler starts from a copy of the global page settings.
    d->page = *PageGetGlobal();
    w->m_data = d;
    return 0;
}

platform::LRESULT onDestroy(RulerWindow* w)
{
    if (w->m_data) {
        // The destructor is called by hand to match the placement new, before the memory goes back
        // to qv_Free.
        w->m_data->~RulerData();
        qv_Free(w->m_data);
        w->m_data = nullptr;
        releaseShared();
    }
    return 0;
}

platform::LRESULT setIndents(RulerWindow* w, const RULERINDENTS* r)
{
    RulerData* d = w->m_data;
    if (!d || !r)
        return 0;
    // The message gives the right indent as a distance from the page's right edge; the ruler keeps
    // it as a position. A pageRight of 12240 and a right of 1440 store 10800. RM_GETINDENTS turns
    // it back.
    const int32_t right = r->pageRight - r->right;
    if (d->leftIndent != r->left || d->rightIndent != right || d->firstIndent != r->firstLine ||
        d->pageLeft != r->pageLeft || d->pageRight != r->pageRight) {
        d->leftIndent = r->left;
        d->rightIndent = right;
        d->firstIndent = r->firstLine;
        d->pageLeft = r->pageLeft;
        d->pageRight = r->pageRight;
        w->update();
    }
    // Returns 1 whenever both pointers exist, whether or not anything changed; only a change
    // repaints.
    return 1;
}

platform::LRESULT setTabs(RulerWindow* w, platform::WPARAM wParam, const int32_t* tabs)
{
    RulerData* d = w->m_data;
    if (!d)
        return 0;
    // wParam is the number of tabs, clamped to 0 through the slot count. A null array is treated
    // like an empty list and clears every slot. Returns 1 only when the stored tabs change.
    const intptr_t asked = intptr_t(wParam);
    const int count = int(std::clamp<intptr_t>(asked, 0, RULER_TAB_SLOTS));
    bool changed = false;
    for (int i = 0; i < count && tabs; ++i)
        changed = changed || tabs[i] != d->tabs[i];
    // A shorter list must clear the slots it no longer reaches.
    if (count < RULER_TAB_SLOTS && d->tabs[count])
        changed = true;
    if (!changed)
        return 0;
    std::memset(d->tabs, 0, sizeof d->tabs);
    for (int i = 0; i < count && tabs; ++i)
        d->tabs[i] = tabs[i];
    w->update();
    return 1;
}

}  // namespace

// ---- The window ----------------------------------------------------------------------------

RulerWindow::RulerWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QV_RTF_RULER"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setMinimumHeight(26);
    // The data and the shared images are made through the same dispatcher that handles every later
    // message.
    Ruler(this, WM_CREATE, 0, 0);
}

RulerWindow::~RulerWindow()
{
    Ruler(this, platform::WM_DESTROY, 0, 0);
}

QSize RulerWindow::sizeHint() const
{
    return QSize(200, 26);
}

bool RulerWindow::event(QEvent* e)
{
    // Platform messages sent to the widget go through Ruler, and their result is stored in the
    // message.
    if (platform::WindowMessage* m = platform::WindowMessage::from(e)) {
        m->result = Ruler(this, m->message, m->wParam, m->lParam);
        return true;
    }
    return QWidget::event(e);
}

void RulerWindow::paintEvent(QPaintEvent*)
{
    Ruler(this, platform::WM_PAINT, 0, 0);
}

void RulerWindow::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        const QPoint at = e->position().toPoint();
        Ruler(this, platform::WM_LBUTTONDOWN, 0, platform::makeLParam(at.x(), at.y()));
    }
}

void RulerWindow::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    Ruler(this, platform::WM_MOUSEMOVE, 0, platform::makeLParam(at.x(), at.y()));
}

void RulerWindow::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        const QPoint at = e->position().toPoint();
        Ruler(this, platform::WM_LBUTTONUP, 0, platform::makeLParam(at.x(), at.y()));
    }
}

void RulerWindow::focusInEvent(QFocusEvent*)
{
    // The ruler never keeps focus; Ruler hands it to the parent.
    Ruler(this, platform::WM_SETFOCUS, 0, 0);
}

BOOL RulerRegisterClass()
{
    g_registered = true;
    return TRUE;
}

BOOL RulerUnregisterClass()
{
    const bool was = g_registered;
    g_registered = false;
    return was ? TRUE : FALSE;
}

RulerWindow* RulerCreate(QWidget* parent, UINT id)
{
    // No window is made until RulerRegisterClass has run.
    if (!g_registered)
        return nullptr;
    auto* ruler = new RulerWindow(parent);
    // The id set here is the one RulerQueryEditable puts in its notification.
    platform::setWindowId(ruler, int32_t(id));
    return ruler;
}

RulerData* RulerGetData(QWidget* ruler)
{
    RulerWindow* w = asRuler(ruler);
    return w ? w->m_data : nullptr;
}

// x and y are decoded for every message but are used only by the mouse handlers. Any message the
// ruler does not know returns 0.
platform::LRESULT Ruler(QWidget* hwnd, UINT msg, platform::WPARAM wParam, platform::LPARAM lParam)
{
    RulerWindow* w = asRuler(hwnd);
    if (!w)
        return 0;
    const int x = platform::lParamX(lParam);
    const int y = platform::lParamY(lParam);
    RulerData* d = w->m_data;
    switch (msg) {
    case WM_CREATE:
        return onCreate(w);
    case platform::WM_DESTROY:
        return onDestroy(w);
    case platform::WM_PAINT:
        paintRuler(w);
        return 0;
    case platform::WM_ERASEBKGND:
        return 0;
    case platform::WM_SETFOCUS:
        if (w->parentWidget())
            w->parentWidget()->setFocus();
        return 0;
    case platform::WM_LBUTTONDOWN:
        return RulerOnLButtonDown(w, x, y);
    case platform::WM_MOUSEMOVE:
        return RulerOnMouseMove(w, x, y);
    case platform::WM_LBUTTONUP:
        return RulerOnLButtonUp(w, x, y);
    case RM_GETINDENTS:
        if (auto* r = reinterpret_cast<RULERINDENTS*>(lParam); d && r) {
            *r = RULERINDENTS{d->leftIndent, d->pageRight - d->rightIndent, d->firstIndent,
                              d->pageLeft, d->pageRight};
            return 1;
        }
        return 0;
    case RM_SETINDENTS:
        return setIndents(w, reinterpret_cast<const RULERINDENTS*>(lParam));
    case RM_GETTABCOUNT:
        return d ? countTabs(d) : 0;
    // At most wParam positions are copied, but the full count is returned, so a caller can pass 0
    // first to learn the size it needs.
    case RM_GETTABS: {
        if (!d)
            return 0;
        const int count = countTabs(d);
        auto* out = reinterpret_cast<int32_t*>(lParam);
        const int n = int(std::min<platform::WPARAM>(platform::WPARAM(count), wParam));
        for (int i = 0; i < n && out; ++i)
            out[i] = d->tabs[i];
        return count;
    }
    case RM_SETTABS:
        return setTabs(w, wParam, reinterpret_cast<const int32_t*>(lParam));
    default:
        return 0;
    }
}

// ---- Tab slots -----------------------------------------------------------------------------

int RulerAddTab(QWidget* ruler, int x)
{
    // Appends after the last tab without sorting, and RulerSortTabs puts them in order. The last
    // slot is never filled here, so at most RULER_TAB_SLOTS - 1 tabs can be added this way.
    // Returns the slot used or -1.
    RulerData* d = RulerGetData(ruler);
    if (!d)
        return -1;
    const int slot = countTabs(d);
    if (slot >= RULER_TAB_SLOTS - 1)
        return -1;
    // The pixel offset is taken from the ruler's origin and clamped at 0 before conversion to
    // twips.
    d->tabs[slot] = PixelsToTwips(ruler, std::max(x - RulerOrigin(ruler), 0), TRUE);
    return slot;
}

void RulerRemoveTab(QWidget* ruler, int index)
{
    RulerData* d = RulerGetData(ruler);
    if (!d || index < 0 || index >= RULER_TAB_SLOTS)
        return;
    // Later tabs move down one slot and the last slot is cleared, so the list stays packed.
    for (int i = index; i < RULER_TAB_SLOTS - 1; ++i)
        d->tabs[i] = d->tabs[i + 1];
    d->tabs[RULER_TAB_SLOTS - 1] = 0;
}

void RulerSortTabs(QWidget* ruler)
{
    RulerData* d = RulerGetData(ruler);
    if (!d)
        return;
    // A bubble sort that sinks the empty slots to the end and puts the rest in ascending order:
    // {0, 900, 450} becomes {450, 900, 0}. RULER_TAB_SLOTS - 1 passes are enough for any order.
    for (int pass = 0; pass < RULER_TAB_SLOTS - 1; ++pass) {
        for (int i = 0; i < RULER_TAB_SLOTS - 1; ++i) {
            int32_t& a = d->tabs[i];
            int32_t& b = d->tabs[i + 1];
            if ((a == 0 && b != 0) || (a != 0 && b != 0 && a > b))
                std::swap(a, b);
        }
    }
}

int RulerOrigin(QWidget* ruler)
{
    // Leaves an 8-pixel margin before position 0, but no margin on a ruler 8 pixels wide or
    // narrower.
    return ruler && ruler->width() > 8 ? 8 : 0;
}

BOOL RulerQueryEditable(QWidget* ruler)
{
    if (!ruler)
        return FALSE;
    // Asks the parent with an RN_QUERYEDIT notification; a nonzero reply means the ruler can be
    // edited.
    platform::NMHDR header{ruler, uintptr_t(platform::windowId(ruler)), RN_QUERYEDIT};
    return platform::sendMessage(ruler->parentWidget(), platform::WM_NOTIFY, header.idFrom,
                                 reinterpret_cast<platform::LPARAM>(&header)) != 0;
}

QImage RulerMarkerImage(int index)
{
    if (index < 0 || index > 7)
        return QImage();
    // Draws a new image on each call rather than using the shared ones; indices 4 to 7 give the
    // pressed look.
    return drawMarker(index % 4, index >= 4);
}
