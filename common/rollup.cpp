// Rollup windows: a QWidget with a caption bar of its own (frameless child or tool window) that
// rolls up to its caption and down again with a timer animation, is dragged by its caption and
// sized by its borders, keeps its first child (the view) in its view area, forwards commands and
// notifications to its owner and only tells the owner about a close request. The numeric window
// procedure RollupWndProc does the work; the Qt event handlers translate into it.
#include "common/qvs_common.h"

#include "common/gdi.h"
#include "common/module.h"

#include "platform/u16.h"

#include <QBrush>
#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>

using namespace qvgdi;
using platform::LRESULT;
using platform::WPARAM;

namespace {

// Caption blue fills the caption bar, the outer border, the gaps around the caption and the frame
// around the view area; kInnerColour is the one-pixel line just inside the outer border.
constexpr COLORREF kCaptionColour = RGB(13, 134, 255);
constexpr COLORREF kInnerColour = RGB(196, 219, 249);
// Width in pixels of the sizing band along each edge that hitTest reports as a border.
constexpr int kBorder = 4;
// Each caption button is at most this wide: the close button sits at the left end of the button
// area, the roll button at the right end.
constexpr int kButtonWidth = 15;
// The caption bitmap is drawn only when the caption is no wider than this.
constexpr int kBarMaxWidth = 1920;
// Interval of the animation timer; each tick moves the wipe line or takes one resize step.
constexpr int kTickMs = 15;
constexpr WPARAM kLeftButton = 0x0001;  // MK_LBUTTON
// Which caption button a press is being tracked on; kNoButton means none.
enum Button { kNoButton = 0, kRollButton = 1, kCloseButton = 2 };

// Process-wide: the caption font, the class registration, the caption button being tracked and
// the swallowed button-up after a caption double click.
struct Shared {
    // Set by RollupRegister and cleared by RollupUnRegister; RollupCreate returns null while it is
    // false.
    bool registered = false;
    // Created on first use by captionFont() and deleted by RollupUnRegister, after which the next
    // use creates it again.
    QFont* captionFont = nullptr;
    // The rollup whose caption button press is in progress, null otherwise; it is cleared on the
    // button-up and by the destructor of that rollup.
    QWidget* trackedWindow = nullptr;
    int trackedButton = kNoButton;
    // The last pressed state reported by the button tracking; paintCaptioned draws the tracked
    // button inverted while it is true.
    bool pressed = false;
    // Set when a caption double click has toggled the roll, so that the following left release
    // goes to WM_NCLBUTTONUP and not to the button tracking.
    bool swallowUp = false;
};
Shared g;

// The caption font: the library's face (string 2000), 8 points, semi-bold, a Swiss sans serif.
const QFont& captionFont()
{
    if (!g.captionFont) {
        g.captionFont = new QFont(QStringLiteral("MS Sans Serif"));
        QScreen* screen = QGuiApplication::primaryScreen();
        // Falls back to 96 dots per inch when there is no primary screen.
        const int dpi = screen ? int(screen->logicalDotsPerInchY()) : 96;
        // Converts points to pixels. At 144 dpi, 8 points become mulDiv(8, 144, 72) = 16 pixels.
        // The result is kept at 1 pixel or more.
        g.captionFont->setPixelSize(std::max(1, mulDiv(8, dpi, 72)));
        g.captionFont->setWeight(QFont::DemiBold);
        g.captionFont->setStyleHint(QFont::SansSerif);
    }
    return *g.captionFont;
}

// Maps a hit-test code to the border code used for sizing and the cursor; caption, client and any
// other code give BORDER_NONE.
int borderCodeOf(int hit)
{
    switch (hit) {
    case platform::HTTOP: return BORDER_TOP;
    case platform::HTBOTTOM: return BORDER_BOTTOM;
    case platform::HTLEFT: return BORDER_LEFT;
    case platform::HTRIGHT: return BORDER_RIGHT;
    case platform::HTTOPLEFT: return BORDER_TOPLEFT;
    case platform::HTTOPRIGHT: return BORDER_TOPRIGHT;
    case platform::HTBOTTOMLEFT: return BORDER_BOTTOMLEFT;
    case platform::HTBOTTOMRIGHT: return BORDER_BOTTOMRIGHT;
    default: return BORDER_NONE;
    }
}

// A side code sets one edge and a corner code sets two, so BORDER_TOPLEFT gives TopEdge|LeftEdge;
// BORDER_NONE gives no edges.
Qt::Edges edgesOf(int code)
{
    Qt::Edges e;
    if (code == BORDER_TOP || code == BORDER_TOPLEFT || code == BORDER_TOPRIGHT)
        e |= Qt::TopEdge;
    if (code == BORDER_BOTTOM || code == BORDER_BOTTOMLEFT || code == BORDER_BOTTOMRIGHT)
        e |= Qt::BottomEdge;
    if (code == BORDER_LEFT || code == BORDER_TOPLEFT || code == BORDER_BOTTOMLEFT)
        e |= Qt::LeftEdge;
    if (code == BORDER_RIGHT || code == BORDER_TOPRIGHT || code == BORDER_BOTTOMRIGHT)
        e |= Qt::RightEdge;
    return e;
}

// Half-open test: left and top are inside, right and bottom are not, so RECT{5,4,15,17} contains x
// = 5 but not x = 15.
bool contains(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void buttonTracked(HWND window, uint32_t message, BOOL inside, BOOL redraw, BOOL pressed);

// Holds the RollupInfo that the API functions read and write, plus the roll animation and drag
// state; its Qt handlers call RollupWndProc, which reaches these members again through rollupOf.
class RollupWindow : public QWidget {
public:
    RollupWindow(uint32_t style, QWidget* parent, const char16_t* title)
        : QWidget(parent, windowFlagsOf(style))
    {
        // This is a numeric comparison of the whole style word, not a bit test: any style at or
        // above WS_CHILD's value counts as captioned.
        const bool captioned = style >= WS_CHILD;
        info.owner = parent;
        info.style = style;
        // shown starts at 1, so rollUp works before any RollupShow call.
        info.shown = 1;
        info.backColor = fromQRgb(sysColor(COLOR_WINDOW).rgb());
        // The brush is owned here and freed in the destructor; RollupSetBackgroundColor assigns
        // into it in place, so the pointer returned for WM_CTLCOLOR keeps its address.
        info.backBrush = new QBrush(toQColor(info.backColor));
        storeTitle(title);
        if (captioned) {
            // The caption is at least 13 pixels high. With 13, the caption spans y 4 to 17, and
            // viewTop is 21, which leaves room for a 2-pixel gap and the 2-pixel view frame.
            info.captionHeight = std::max(13, QFontMetrics(captionFont()).height());
            info.viewTop = info.captionHeight + 8;
            info.viewLeft = info.viewRight = info.viewBottom = 6;
            // paintCaptioned paints the background itself, so Qt does not erase the widget first.
            setAttribute(Qt::WA_OpaquePaintEvent);
        }
        setAcceptDrops(true);
        // Tracking delivers moves with no button held, which mouseMoveEvent turns into
        // WM_SETCURSOR for the sizing cursors.
        setMouseTracking(true);
        setWindowTitle(QString::fromUtf16(info.title));
        applyBackground();
        m_timer.setInterval(kTickMs);
        // The single timer drives tick() for the wipe, shrink and grow phases alike.
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    ~RollupWindow() override
    {
        // The view and its list view are destroyed after this destructor: stop hearing of them.
        QObject::disconnect(m_ownerWatch);
        QObject::disconnect(m_listWatch);
        // Forgets a caption button press tracked in this window, so the shared state does not
        // point at a destroyed widget.
        if (g.trackedWindow == this) {
            g.trackedWindow = nullptr;
            g.trackedButton = kNoButton;
            g.pressed = false;
        }
        if (QWidget::mouseGrabber() == this)
            releaseMouse();
        setAcceptDrops(false);
        // Brush pointers handed out through WM_CTLCOLOR are invalid after this.
        delete info.backBrush;
    }

    bool captioned() const { return info.style >= WS_CHILD; }

    // Records the owner and forgets it when it is destroyed.
    void setOwner(QWidget* owner)
    {
        // The old watch is dropped first, so the destruction of a previous owner cannot clear the
        // new one.
        QObject::disconnect(m_ownerWatch);
        info.owner = owner;
        if (owner)
            m_ownerWatch = QObject::connect(owner, &QObject::destroyed, this, [this] { info.owner = nullptr; });
    }

    void setListView(QWidget* list, int extraWidth, int extraHeight)
    {
        // The extras are subtracted from the view's size in layout when the list view is resized.
        QObject::disconnect(m_listWatch);
        info.listView = list;
        info.listExtraWidth = extraWidth;
        info.listExtraHeight = extraHeight;
        if (list)
            m_listWatch = QObject::connect(list, &QObject::destroyed, this, [this] { info.listView = nullptr; });
    }

    // ---- Geometry, client coordinates ----

    RECT captionRect() const
    {
        const int w = width();
        // Inset 5 pixels left and right and 4 from the top, ending captionHeight + 4 down. For
        // width 200 and captionHeight 13 this gives {5,4,195,17}; a width under 10 collapses it to
        // zero width at x = 5.
        return RECT{5, 4, w < 10 ? 5 : w - 5, std::max(4, info.captionHeight + 4)};
    }

    RECT buttonArea() const
    {
        RECT c = captionRect();
        // Shrinks by 2 pixels on every side only when the caption is more than 3 pixels in both
        // directions, for example {7,6,193,15}.
        if (c.right - c.left > 3 && c.bottom - c.top > 3)
            c = RECT{c.left + 2, c.top + 2, c.right - 2, c.bottom - 2};
        return c;
    }

    RECT closeRect() const
    {
        const RECT a = buttonArea();
        // The close button takes the left end, for example {7,6,22,15}; the min keeps it inside a
        // narrow area.
        return RECT{a.left, a.top, std::min(a.left + kButtonWidth, a.right), a.bottom};
    }

    RECT rollRect() const
    {
        const RECT a = buttonArea();
        // The roll button takes the right end, for example {178,6,193,15}.
        return RECT{std::max(a.right - kButtonWidth, a.left), a.top, a.right, a.bottom};
    }

    // Any value other than kRollButton, kNoButton included, gives the close rectangle.
    RECT buttonRect(int button) const { return button == kRollButton ? rollRect() : closeRect(); }

    // The height is a parameter so that layout can place the view for a height the widget is being
    // given. Right and bottom are clamped, so a small window yields an empty area, never an
    // inverted one.
    RECT viewArea(int h) const
    {
        const int right = std::max(info.viewLeft, width() - info.viewRight);
        const int bottom = std::max(info.viewTop, h - info.viewBottom);
        return RECT{info.viewLeft, info.viewTop, right, bottom};
    }

    // Equals viewTop, so a rolled-up window keeps only its caption and frame; with captionHeight
    // 13 it is 21 pixels high.
    int rolledHeight() const { return info.captionHeight + 8; }

    // The buttons are tested first, so they count as client area and can be pressed. Then comes
    // the caption, then the 4-pixel bands, with corners before sides. In a 200×100 window,
    // (198,98) gives HTBOTTOMRIGHT and (100,50) gives HTCLIENT. A rollup without a caption is all
    // client area.
    int hitTest(QPoint p) const
    {
        if (!captioned())
            return platform::HTCLIENT;
        const int x = p.x(), y = p.y(), w = width(), h = height();
        if (contains(closeRect(), x, y) || contains(rollRect(), x, y))
            return platform::HTCLIENT;
        if (contains(captionRect(), x, y))
            return platform::HTCAPTION;
        const bool right = x >= w - kBorder, left = x < kBorder, bottom = y >= h - kBorder, top = y < kBorder;
        if (right && bottom) return platform::HTBOTTOMRIGHT;
        if (right && top) return platform::HTTOPRIGHT;
        if (right) return platform::HTRIGHT;
        if (left && bottom) return platform::HTBOTTOMLEFT;
        if (left && top) return platform::HTTOPLEFT;
        if (left) return platform::HTLEFT;
        if (bottom) return platform::HTBOTTOM;
        if (top) return platform::HTTOP;
        return platform::HTCLIENT;
    }

    // The first child widget: the view. Frame overlays of the drawing functions are no view.
    QWidget* firstChild() const
    {
        for (QObject* o : children()) {
            auto* w = qobject_cast<QWidget*>(o);
            // Top-level children and widgets named qvFrameOverlay are skipped; the first remaining
            // child in child order is taken.
            if (w && !w->isWindow() && w->objectName() != QLatin1String("qvFrameOverlay"))
                return w;
        }
        return nullptr;
    }

    // ---- State ----

    void storeTitle(const char16_t* title)
    {
        // The title is cut to 99 code units plus the terminator; a null title is stored as an
        // empty string.
        const size_t n = std::min<size_t>(title ? platform::u16len(title) : 0, 99);
        std::copy_n(title ? title : u"", n, info.title);
        info.title[n] = 0;
    }

    void applyBackground()
    {
        // The palette's Window colour follows backColor, so Qt's own background matches on rollups
        // without a caption.
        QPalette pal = palette();
        pal.setColor(QPalette::Window, toQColor(info.backColor));
        setPalette(pal);
    }

    // Lays the view into the view area for height h, then resizes the list view to the view size
    // minus its extras and 10 by 8. For a 180×70 view with extras 20 and 10, the list view becomes
    // 150×52. Finally it updates rolledUp from the height.
    void layout(int h)
    {
        h = std::max(h, 0);
        QWidget* view = firstChild();
        info.view = view;
        // While rolling, the small intermediate heights must not replace the height to roll back
        // down to.
        if (!info.rolling)
            info.openHeight = h;
        if (view) {
            const QRect area = toQRect(viewArea(h));
            // Setting the geometry only when it differs avoids extra resize events for the view.
            if (view->geometry() != area)
                view->setGeometry(area);
            if (info.listView)
                info.listView->resize(std::max(0, view->width() - info.listExtraWidth - 10),
                                      std::max(0, view->height() - info.listExtraHeight - 8));
        }
        if (captioned()) {
            // Any height up to rolledHeight counts as rolled up, so sizing the window down to its
            // caption also flips the arrow.
            const int rolled = h <= rolledHeight() ? 1 : 0;
            if (rolled != info.rolledUp) {
                info.rolledUp = rolled;
                update(toQRect(rollRect()));
            }
        }
    }

    void resizeClient(int h)
    {
        // The width is kept; only the height changes.
        resize(width(), h);
        // A hidden widget gets its resize event only when shown; lay it out now.
        if (!isVisible())
            layout(h);
    }

    // ---- Rolling ----

    enum Phase { kIdle, kWipe, kShrink, kGrow };

    // True in either phase of rolling up; RollupHideView and RollupShowView check it to avoid
    // restarting or to detect an interrupted roll.
    bool rollingUp() const { return m_phase == kWipe || m_phase == kShrink; }

    // rolling is cleared only when stopped during the shrink, because startShrink set it there;
    // the captured image is dropped in every phase.
    void stopAnimation()
    {
        m_timer.stop();
        if (m_phase == kShrink)
            info.rolling = 0;
        m_wipe = QPixmap();
        m_phase = kIdle;
    }

    // Does nothing while the rollup is not shown. The view area is captured before the view is
    // hidden, so the wipe can still draw it; the wipe line starts one row below the bottom, which
    // keeps the whole image.
    void rollUp(bool animate)
    {
        if (!info.shown)
            return;
        stopAnimation();
        QWidget* view = firstChild();
        info.view = view;
        m_target = rolledHeight();
        const RECT area = viewArea(height());
        if (animate && view && view->isVisible() && !isEmpty(area)) {
            m_wipeArea = toQRect(area);
            m_wipe = grab(m_wipeArea);
            m_wipeLine = m_wipeArea.bottom() + 1;
        }
        if (view)
            view->hide();
        if (!animate) {
            // rolling stays set during the resize so that layout leaves openHeight alone;
            // finishRollUp clears it.
            info.rolling = 1;
            resizeClient(m_target);
            finishRollUp();
            return;
        }
        // Without a capture (no view, a hidden view or an empty area), the roll goes straight to
        // shrinking.
        m_phase = m_wipe.isNull() ? kShrink : kWipe;
        if (m_phase == kShrink)
            startShrink();
        m_timer.start();
    }

    // The step is fixed for the whole shrink: from height 150 with target 21, the step is 50,
    // giving heights 100, 50 and 21 in three ticks.
    void startShrink()
    {
        m_phase = kShrink;
        m_wipe = QPixmap();
        info.rolling = 1;
        m_step = std::max(2, height() / 3);
    }

    // The view is shown again, but in a rolled-up window layout has placed it in a view area of
    // zero height.
    void finishRollUp()
    {
        info.rolling = 0;
        info.rolledUp = 1;
        if (info.view)
            info.view->show();
        update(toQRect(rollRect()));
    }

    void rollDown(bool animate)
    {
        stopAnimation();
        info.rolledUp = 0;
        update(toQRect(rollRect()));
        // The target is the saved open height when it is taller than the rolled height, else
        // captionHeight * 6 + 48 (126 for captionHeight 13).
        m_target = info.openHeight > rolledHeight() ? info.openHeight : info.captionHeight * 6 + 48;
        QWidget* view = firstChild();
        info.view = view;
        if (view)
            view->hide();
        // rolling is not set while growing, so layout stores each step's height as openHeight,
        // ending with the target.
        const int diff = m_target - height();
        if (!animate || diff <= 0) {
            resizeClient(m_target);
            if (view)
                view->show();
            return;
        }
        // Differences over 100 take two halves and smaller ones a single step, so 150 becomes two
        // steps of 75 and 60 becomes one step.
        m_step = diff > 100 ? diff / 2 : diff >= 2 ? diff : 2;
        m_phase = kGrow;
        m_timer.start();
    }

    void tick()
    {
        switch (m_phase) {
        case kWipe:
            // The kept part loses an eighth of the area's height per tick, at least 1 row: an
            // 80-row area needs 8 ticks before the shrink starts.
            m_wipeLine -= std::max(1, m_wipeArea.height() / 8);
            update(m_wipeArea);
            if (m_wipeLine <= m_wipeArea.top())
                startShrink();
            break;
        case kShrink: {
            // Clamping to the target makes the last step land exactly on it, which the equality
            // test below needs.
            const int h = std::max(m_target, height() - m_step);
            resizeClient(h);
            if (h == m_target) {
                m_timer.stop();
                m_phase = kIdle;
                finishRollUp();
            }
            break;
        }
        case kGrow: {
            const int h = std::min(m_target, height() + m_step);
            resizeClient(h);
            if (h == m_target) {
                m_timer.stop();
                m_phase = kIdle;
                if (QWidget* view = firstChild())
                    view->show();
            }
            break;
        }
        case kIdle:
            // A tick that arrives with no phase running just stops the timer.
            m_timer.stop();
            break;
        }
    }

    // ---- Painting ----

    void paintCaptioned(QPainter* p)
    {
        const int w = width(), h = height();
        // Drawing order matters: later fills cover earlier ones, and the view area, its frame, the
        // bitmap and the buttons are drawn last.
        FillBorder(p, 2, 2, w - 2, h - 2, 2, 2, kCaptionColour);
        const RECT cap = captionRect();
        FillRectWithColor(p, cap.left, cap.top, cap.right, cap.bottom, kCaptionColour);

        // The title, centred between the buttons (at least 2 pixels after the close button),
        // one pixel right and down.
        const RECT close = closeRect(), roll = rollRect();
        const QFontMetrics fm(captionFont());
        const QString title = QString::fromUtf16(info.title);
        const int textWidth = fm.horizontalAdvance(title);
        // Centres the text between the close button's right edge and the roll button's left edge,
        // but no nearer than 2 pixels to the close button. With 22, 178 and a width of 60: (22 +
        // 178 − 60) / 2 = 70, plus 1 gives 71.
        const int tx = std::max(close.right + 2, (close.right + roll.left - textWidth) / 2) + 1;
        const int ty = (cap.top + cap.bottom - fm.height()) / 2 + 1;
        p->save();
        // The clip keeps a long title off both buttons.
        p->setClipRect(QRect(QPoint(close.right, cap.top), QPoint(roll.left - 1, cap.bottom - 1)));
        p->setFont(captionFont());
        p->setPen(Qt::white);
        p->drawText(QRect(tx, ty, textWidth + 1, fm.height()), Qt::AlignLeft | Qt::AlignTop, title);
        p->restore();

        // Caption colour in the gaps between the caption and the view area's frame.
        const int below = info.viewTop - 2;
        FillRectWithColor(p, 4, 4, 5, below, kCaptionColour);
        FillRectWithColor(p, w - 5, 4, w - 4, below, kCaptionColour);
        FillRectWithColor(p, 4, cap.bottom, w - 4, below, kCaptionColour);

        FillBorder(p, 0, 0, w, h, 2, 2, kCaptionColour);
        const QColor inner = toQColor(kInnerColour);
        p->fillRect(QRect(1, 1, std::max(0, w - 2), 1), inner);
        p->fillRect(QRect(1, h - 2, std::max(0, w - 2), 1), inner);
        p->fillRect(QRect(1, 1, 1, std::max(0, h - 2)), inner);
        p->fillRect(QRect(w - 2, 1, 1, std::max(0, h - 2)), inner);

        const RECT va = viewArea(h);
        if (!isEmpty(va)) {
            p->fillRect(toQRect(va), *info.backBrush);
            if (m_phase == kWipe && !m_wipe.isNull()) {
                const int kept = std::max(0, m_wipeLine - m_wipeArea.top());
                p->drawPixmap(m_wipeArea.topLeft(), m_wipe, QRect(0, 0, m_wipeArea.width(), kept));
            }
            FillBorder(p, va.left - 2, va.top - 2, va.right + 2, va.bottom + 2, 2, 2, kCaptionColour);
        }

        const QImage* bar = qvcommon::moduleBitmap("BAR");
        // The bitmap is skipped when the module has none or the caption is wider than
        // kBarMaxWidth.
        const bool barDrawn = bar && cap.right - cap.left <= kBarMaxWidth;
        if (barDrawn)
            DrawBitmapX(p, bar, cap.left, cap.top, cap.right - cap.left, cap.bottom - cap.top);

        // A button looks pressed only in the tracked window, for the tracked button, while the
        // tracking reports the pointer pressed inside it.
        const bool rollPressed = g.trackedWindow == this && g.trackedButton == kRollButton && g.pressed;
        const bool closePressed = g.trackedWindow == this && g.trackedButton == kCloseButton && g.pressed;

        const RECT arrow = centred(roll, 8, 8);
        p->save();
        // The arrow's background is black when pressed, white over the bitmap, otherwise the
        // background colour; DrawArrow gets rolledUp to choose its direction.
        p->setBackground(rollPressed ? QColor(Qt::black) : barDrawn ? QColor(Qt::white) : toQColor(info.backColor));
        DrawArrow(p, &arrow, info.rolledUp ? 1 : 0);
        p->restore();

        const QRect box = toQRect(centred(close, 6, 3));
        p->fillRect(box, closePressed ? Qt::black : Qt::white);
        // A white box with a black inside, the colours swapped while pressed.
        p->fillRect(box.adjusted(1, 1, -1, -1), closePressed ? Qt::white : Qt::black);
    }

    static RECT centred(const RECT& r, int w, int h)
    {
        // Integer halves; the close rectangle {7,6,22,15} with 6×3 gives {11,9,17,12}.
        const int l = r.left + (r.right - r.left - w) / 2;
        const int t = r.top + (r.bottom - r.top - h) / 2;
        return RECT{l, t, l + w, t + h};
    }

    // ---- Dragging and sizing through the caption and the borders ----

    enum Drag { kNoDrag, kMoving, kSizing };

    // Moves and sizes are computed from the press position and the geometry at the press, not step
    // by step.
    void startDrag(Drag kind, int code, QPoint global)
    {
        m_drag = kind;
        m_dragCode = code;
        m_pressGlobal = global;
        m_startGeometry = geometry();
        m_systemTried = false;
    }

    void dragTo(QPoint global)
    {
        // A top-level rollup asks the window system to move or size it once the pointer moves
        // (not at the press, so that a caption double click still arrives); else it follows here.
        if (!m_systemTried && isWindow() && windowHandle()) {
            // Tried once per drag; when the window system accepts, the local drag ends, otherwise
            // the code below follows the pointer.
            m_systemTried = true;
            const bool system = m_drag == kMoving ? windowHandle()->startSystemMove()
                                                  : windowHandle()->startSystemResize(edgesOf(m_dragCode));
            if (system) {
                m_drag = kNoDrag;
                return;
            }
        }
        const QPoint d = global - m_pressGlobal;
        if (m_drag == kMoving) {
            move(m_startGeometry.topLeft() + d);
            return;
        }
        RECT r = fromQRect(m_startGeometry);
        const Qt::Edges e = edgesOf(m_dragCode);
        // The minimum height is the rolled height and the minimum width twice that (42 for 21);
        // each moved edge is clamped against the opposite edge of the starting geometry.
        const int minH = rolledHeight(), minW = 2 * minH;
        if (e & Qt::LeftEdge)
            r.left = std::min(r.left + d.x(), r.right - minW);
        if (e & Qt::RightEdge)
            r.right = std::max(r.right + d.x(), r.left + minW);
        if (e & Qt::TopEdge)
            r.top = std::min(r.top + d.y(), r.bottom - minH);
        if (e & Qt::BottomEdge)
            r.bottom = std::max(r.bottom + d.y(), r.top + minH);
        setGeometry(toQRect(r));
    }

    // ---- Qt events, translated into the window procedure ----

protected:
    bool event(QEvent* e) override
    {
        // Numeric messages wrapped in a Qt event are answered by the window procedure, and its
        // result is stored back in the event.
        if (auto* m = platform::WindowMessage::from(e)) {
            m->result = RollupWndProc(this, m->message, m->wParam, m->lParam);
            return true;
        }
        if (e->type() == QEvent::WindowTitleChange) {
            const QString t = windowTitle();
            // A title set through Qt is copied, truncated, into info.title and the caption is
            // repainted.
            storeTitle(reinterpret_cast<const char16_t*>(t.utf16()));
            update();
        }
        return QWidget::event(e);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The painter travels as wParam; WM_PAINT casts it back and does nothing with a null one.
        RollupWndProc(this, platform::WM_PAINT, reinterpret_cast<WPARAM>(&p), 0);
    }

    void resizeEvent(QResizeEvent*) override
    {
        // The height goes in the y half of lParam, from which WM_SIZE takes the height for layout.
        RollupWndProc(this, platform::WM_SIZE, platform::SIZE_RESTORED, platform::makeLParam(width(), height()));
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        // A new click: a double click's release that never came is not waited for any more.
        g.swallowUp = false;
        const QPoint p = e->position().toPoint();
        const int hit = hitTest(p);
        // The caption starts a move and a border starts a size; any other press goes to the window
        // procedure, which tracks only the caption buttons.
        if (hit == platform::HTCAPTION)
            startDrag(kMoving, 0, e->globalPosition().toPoint());
        else if (borderCodeOf(hit) != BORDER_NONE)
            startDrag(kSizing, borderCodeOf(hit), e->globalPosition().toPoint());
        else
            RollupWndProc(this, platform::WM_LBUTTONDOWN, kLeftButton, platform::makeLParam(p.x(), p.y()));
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPoint p = e->position().toPoint();
        // During a drag, moves follow the pointer; with the left button held they feed the button
        // tracking, otherwise they set the cursor for the hit area.
        if (m_drag != kNoDrag) {
            dragTo(e->globalPosition().toPoint());
        } else if (e->buttons() & Qt::LeftButton) {
            RollupWndProc(this, platform::WM_MOUSEMOVE, kLeftButton, platform::makeLParam(p.x(), p.y()));
        } else {
            RollupWndProc(this, platform::WM_SETCURSOR, reinterpret_cast<WPARAM>(this),
                          platform::makeLParam(hitTest(p), platform::WM_MOUSEMOVE));
        }
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        const QPoint p = e->position().toPoint();
        // The double click's second press began a caption drag; its release ends both.
        if (g.swallowUp) {
            m_drag = kNoDrag;
            RollupWndProc(this, platform::WM_NCLBUTTONUP, platform::HTCAPTION, 0);
        } else if (m_drag != kNoDrag) {
            m_drag = kNoDrag;
        } else {
            RollupWndProc(this, platform::WM_LBUTTONUP, 0, platform::makeLParam(p.x(), p.y()));
        }
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // Only a caption double click means something; elsewhere the second press is ignored.
        if (e->button() == Qt::LeftButton && hitTest(e->position().toPoint()) == platform::HTCAPTION)
            RollupWndProc(this, platform::WM_NCLBUTTONDBLCLK, platform::HTCAPTION, 0);
    }

    void closeEvent(QCloseEvent* e) override
    {
        RollupWndProc(this, platform::WM_CLOSE, 0, 0);
        // Ignored so that Qt does not close the widget; the owner gets the close command and
        // decides.
        e->ignore();
    }

    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::ActivationChange && isWindow()) {
            // lParam names a window losing the activation to us: none when the focus came from
            // outside, so that only then the view is focused.
            QWidget* focus = focusInside();
            // The low word of wParam carries the state, which the window procedure stores in
            // activation.
            RollupWndProc(this, platform::WM_ACTIVATE, isActiveWindow() ? platform::WA_ACTIVE : platform::WA_INACTIVE,
                          reinterpret_cast<LPARAM>(focus));
        }
        QWidget::changeEvent(e);
    }

    // Focus given to the rollup is passed on to its view when there is one.
    void focusInEvent(QFocusEvent*) override { RollupWndProc(this, platform::WM_SETFOCUS, 0, 0); }

private:
    static Qt::WindowFlags windowFlagsOf(uint32_t style)
    {
        // WS_POPUP is tested before WS_CHILD: a popup becomes a frameless tool window, a child a
        // plain child widget, anything else an ordinary framed window.
        if (style & WS_POPUP)
            return Qt::Tool | Qt::FramelessWindowHint;
        if (style & WS_CHILD)
            return Qt::Widget;
        return Qt::Window;
    }

    // The widget inside this rollup that has the focus, NULL when none.
    QWidget* focusInside() const
    {
        QWidget* f = focusWidget();
        // A focus widget outside this rollup counts as none.
        return f && isAncestorOf(f) ? f : nullptr;
    }

public:
    // Public so that the API functions and the window procedure can use it; RollupGetInfo returns
    // its address.
    RollupInfo info{};
    uint16_t activation = 0;  // the activation state, as the system keeps it in the window words

private:
    QTimer m_timer;
    Phase m_phase = kIdle;
    // Height the current shrink or grow ends at.
    int m_target = 0;
    // Pixels added or removed per tick, set by startShrink and rollDown.
    int m_step = 2;
    // The captured view area, drawn during the wipe and null otherwise.
    QPixmap m_wipe;
    QRect m_wipeArea;
    // Exclusive bottom of the part of the captured image still drawn, in client coordinates.
    int m_wipeLine = 0;
    Drag m_drag = kNoDrag;
    // Border code of a size drag; edgesOf turns it into the edges to move.
    int m_dragCode = 0;
    // Whether this drag has already asked the window system to take over.
    bool m_systemTried = false;
    QPoint m_pressGlobal;
    QRect m_startGeometry;
    // Connections that clear info.owner or info.listView when those widgets are destroyed.
    QMetaObject::Connection m_ownerWatch;
    QMetaObject::Connection m_listWatch;
};

RollupWindow* rollupOf(HWND w)
{
    // A null window, or any widget that is not a rollup, gives null, and every caller returns
    // early on it.
    return dynamic_cast<RollupWindow*>(w);
}

// The caption buttons' answer to the button tracking: repaint, and act on a release inside.
void buttonTracked(HWND window, uint32_t message, BOOL inside, BOOL redraw, BOOL pressed)
{
    RollupWindow* r = rollupOf(window);
    if (!r)
        return;
    const int button = g.trackedButton;
    // The state is stored before the repaint, so paintCaptioned draws the new look.
    g.pressed = pressed;
    if (redraw)
        r->update(toQRect(r->buttonRect(button)));
    // Moves and releases outside the button only repaint; a release inside acts.
    if (message != platform::WM_LBUTTONUP || !inside)
        return;
    if (button == kRollButton) {
        // The roll button toggles through the animated API calls.
        if (r->info.rolledUp)
            RollupShowView(r);
        else
            RollupHideView(r);
    } else if (r->info.closeCommand) {
        // A nonzero closeCommand is sent as a plain command id; otherwise the owner gets the
        // SC_CLOSE command that WM_CLOSE posts, but here it is sent at once, which is why
        // WM_LBUTTONUP checks that the rollup still exists.
        platform::sendMessage(r->info.owner, platform::WM_COMMAND, WPARAM(uint32_t(r->info.closeCommand)), 0);
    } else {
        platform::sendMessage(r->info.owner, platform::WM_COMMAND,
                              platform::makeWParam(uint32_t(platform::windowId(r)), platform::SC_CLOSE),
                              reinterpret_cast<LPARAM>(r));
    }
}

}  // namespace

BOOL RollupRegister(void*)
{
    // Only marks registration; the parameter is not used.
    g.registered = true;
    return 1;
}

BOOL RollupUnRegister(void*)
{
    // Frees the shared caption font; a later caption creates it again.
    delete g.captionFont;
    g.captionFont = nullptr;
    g.registered = false;
    return 1;
}

HWND RollupCreate(uint32_t style, HWND owner, HWND parent, const char16_t* title, int32_t x, int32_t y,
                  int32_t width, int32_t height, int32_t closeCommand, COLORREF background)
{
    if (!g.registered)
        return nullptr;
    const QRect screen = screenRect();
    // The position is clamped to 0 through the screen size minus 10 (1910 on a 1920-wide screen);
    // width and height are raised to at least 20.
    x = std::clamp(x, 0, std::max(0, screen.width() - 10));
    y = std::clamp(y, 0, std::max(0, screen.height() - 10));
    width = std::max(width, 20);
    height = std::max(height, 20);
    uint32_t s = style;
    // The style is rebuilt: a popup keeps only WS_POPUP and WS_CLIPCHILDREN, so it stays hidden
    // until shown, while a child is always made visible.
    if (style & WS_POPUP)
        s = WS_POPUP | WS_CLIPCHILDREN;
    else if (style & WS_CHILD)
        s = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    s |= WS_CLIPSIBLINGS;
    // A child rollup needs a parent; null is returned without one.
    if ((s & WS_CHILD) && !parent)
        return nullptr;

    auto* r = new RollupWindow(s, parent, title);
    r->setGeometry(x, y, width, height);
    r->setOwner(owner);
    r->info.closeCommand = closeCommand;
    // A zero background keeps the system window colour set by the constructor.
    if (background)
        RollupSetBackgroundColor(r, background);
    // Laying out at the requested height records it as openHeight before the window is shown.
    r->layout(height);
    if (s & WS_VISIBLE)
        r->show();
    return r;
}

RollupInfo* RollupGetInfo(HWND window)
{
    RollupWindow* r = rollupOf(window);
    return r ? &r->info : nullptr;
}

BOOL RollupSetListView(HWND window, HWND listView, int32_t extraWidth, int32_t extraHeight)
{
    RollupWindow* r = rollupOf(window);
    if (!r)
        return 0;
    // A null list view is accepted and stops any list resizing.
    r->setListView(listView, extraWidth, extraHeight);
    return 1;
}

void RollupGetViewRect(HWND window, RECT* rect)
{
    // A null rect is ignored; an unknown window yields an all-zero rectangle.
    if (!rect)
        return;
    RollupWindow* r = rollupOf(window);
    *rect = r ? r->viewArea(r->height()) : RECT{0, 0, 0, 0};
}

BOOL RollupBringToTop(HWND window)
{
    RollupWindow* r = rollupOf(window);
    if (!r)
        return 0;
    // A top-level rollup is restored, raised and activated; a child is shown and raised. The view
    // gets the focus only when the rollup is not rolled up.
    r->info.shown = 1;
    if (r->isWindow()) {
        r->showNormal();
        r->raise();
        r->activateWindow();
    } else {
        r->show();
        r->raise();
    }
    QWidget* view = r->firstChild();
    r->info.view = view;
    if (view) {
        view->show();
        if (!r->info.rolledUp)
            view->setFocus();
    }
    return 1;
}

BOOL RollupShow(HWND window, int32_t show)
{
    RollupWindow* r = rollupOf(window);
    if (!r)
        return 0;
    // Hiding only records shown = 0 and hides; later rollUp calls do nothing until it is shown
    // again.
    r->info.shown = show ? 1 : 0;
    if (show)
        return RollupBringToTop(r);
    r->hide();
    return 1;
}

void RollupSetBackgroundColor(HWND window, COLORREF color)
{
    RollupWindow* r = rollupOf(window);
    if (!r)
        return;
    // The brush is replaced in place, keeping its address valid for WM_CTLCOLOR callers.
    r->info.backColor = color;
    *r->info.backBrush = QBrush(toQColor(color));
    r->applyBackground();
    r->update(toQRect(r->viewArea(r->height())));
    if (QWidget* view = r->firstChild())
        view->update();
}

BOOL RollupHideView(HWND window)
{
    RollupWindow* r = rollupOf(window);
    if (!r)
        return 0;
    // Returns 1 only when the view is already rolled up and shown; otherwise it starts an animated
    // roll, unless one is under way, and returns 0.
    if (r->info.rolledUp && r->info.shown)
        return 1;
    if (!r->rollingUp())
        r->rollUp(true);
    return 0;
}

BOOL RollupShowView(HWND window)
{
    RollupWindow* r = rollupOf(window);
    if (!r)
        return 0;
    // Returns 1 when the view is open, shown and not rolling up; otherwise it restarts rolling
    // down, even one already growing, and returns 0.
    if (!r->info.rolledUp && r->info.shown && !r->rollingUp())
        return 1;
    r->rollDown(true);
    return 0;
}

void RollupResize(HWND window)
{
    // Lays out again at the current height, for example after the view or list view changed.
    if (RollupWindow* r = rollupOf(window))
        r->layout(r->height());
}

LRESULT RollupWndProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    RollupWindow* r = rollupOf(window);
    if (!r)
        return 0;
    RollupInfo& info = r->info;
    // Owner-defined messages, commands and notifications are sent straight to the owner; without
    // an owner the result is 0.
    if (message >= platform::WM_USER || message == platform::WM_COMMAND || message == platform::WM_NOTIFY)
        return info.owner ? platform::sendMessage(info.owner, message, wParam, lParam) : 0;

    switch (message) {
    case platform::WM_CLOSE:
        // Posted rather than sent, so the owner handles the close after this call returns.
        platform::postMessage(info.owner, platform::WM_COMMAND,
                              platform::makeWParam(uint32_t(platform::windowId(r)), platform::SC_CLOSE),
                              reinterpret_cast<LPARAM>(r));
        return 0;
    case platform::WM_CTLCOLOR:
    case platform::WM_CTLCOLORMSGBOX:
    case platform::WM_CTLCOLORMSGBOX + 1:
    case platform::WM_CTLCOLORMSGBOX + 2:
    case platform::WM_CTLCOLORMSGBOX + 3:
    case platform::WM_CTLCOLORMSGBOX + 4:
    case platform::WM_CTLCOLORMSGBOX + 5:
    case platform::WM_CTLCOLORSTATIC:
        // Colour requests from the children get the background colour on their painter and the
        // rollup's brush pointer as the result.
        if (auto* dc = reinterpret_cast<QPainter*>(wParam))
            dc->setBackground(toQColor(info.backColor));
        return reinterpret_cast<LRESULT>(info.backBrush);
    // The stored title is truncated to 99 code units; the result is always 1.
    case platform::WM_SETTEXT:
        r->storeTitle(reinterpret_cast<const char16_t*>(lParam));
        r->setWindowTitle(QString::fromUtf16(info.title));
        r->update();
        return 1;
    case platform::WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        // wParam is the buffer size including the terminator: a 12-unit title with wParam 5 copies
        // 4 units and returns 4.
        const size_t n = std::min<size_t>(platform::u16len(info.title), size_t(wParam) - 1);
        std::copy_n(info.title, n, buffer);
        buffer[n] = 0;
        return LRESULT(n);
    }
    case platform::WM_ACTIVATE: {
        r->activation = uint16_t(wParam & 0xFFFF);
        info.view = r->firstChild();
        // Only a captioned rollup activated from outside (lParam 0) moves the focus, to the view
        // or else to itself.
        if (r->captioned() && (wParam & 0xFFFF) != platform::WA_INACTIVE && lParam == 0) {
            if (info.view)
                info.view->setFocus();
            else
                r->setFocus();
        }
        return 0;
    }
    case platform::WM_SETFOCUS:
        if (QWidget* view = r->firstChild())
            view->setFocus();
        return 0;
    case platform::WM_ERASEBKGND:
        // Returning 1 reports the erase as done; painting covers the background.
        return 1;
    case platform::WM_PAINT: {
        auto* dc = reinterpret_cast<QPainter*>(wParam);
        if (!dc)
            return 0;
        if (r->captioned())
            r->paintCaptioned(dc);
        else
            dc->fillRect(r->rect(), *info.backBrush);
        return 0;
    }
    case platform::WM_SIZE:
        // Only restored and maximized sizes lay out again, using the height from lParam.
        if (wParam == platform::SIZE_RESTORED || wParam == platform::SIZE_MAXIMIZED)
            r->layout(std::max(0, platform::lParamY(lParam)));
        return 0;
    case platform::WM_NCHITTEST:
        // lParam carries global coordinates, mapped to the rollup before testing.
        return r->hitTest(r->mapFromGlobal(QPoint(platform::lParamX(lParam), platform::lParamY(lParam))));
    case platform::WM_SETCURSOR: {
        // Only a cursor request for this captioned rollup itself is handled; the low word of
        // lParam is the hit code, and non-border areas get the arrow cursor.
        if (!r->captioned() || reinterpret_cast<QWidget*>(wParam) != r)
            return 0;
        const QCursor arrow(Qt::ArrowCursor);
        SetSizeBorderCursor(borderCodeOf(int(lParam & 0xFFFF)), &arrow, r);
        return 1;
    }
    case platform::WM_NCLBUTTONDBLCLK:
        // A caption double click toggles the roll without animation, then marks the next release
        // to be swallowed.
        if (wParam == platform::HTCAPTION && r->captioned() && info.shown) {
            if (info.rolledUp)
                r->rollDown(false);
            else
                r->rollUp(false);
            g.swallowUp = true;
        }
        return 0;
    case platform::WM_NCLBUTTONUP:
        g.swallowUp = false;
        return 0;
    case platform::WM_LBUTTONDOWN: {
        if (!r->captioned())
            return 0;
        const int x = platform::lParamX(lParam), y = platform::lParamY(lParam);
        // The roll button is tested before the close button; a press elsewhere is ignored.
        const int button = contains(r->rollRect(), x, y)    ? kRollButton
                           : contains(r->closeRect(), x, y) ? kCloseButton
                                                            : kNoButton;
        if (button == kNoButton)
            return 0;
        g.trackedWindow = r;
        g.trackedButton = button;
        const RECT rect = r->buttonRect(button);
        // The tracking calls buttonTracked with the inside and pressed state it finds.
        TrackMouseOnButton(r, &rect, platform::WM_LBUTTONDOWN, x, y, buttonTracked);
        return 0;
    }
    case platform::WM_MOUSEMOVE: {
        // Only the window tracking a press, with the left button still held, follows moves.
        if (g.trackedWindow != r || !(wParam & kLeftButton))
            return 0;
        const RECT rect = r->buttonRect(g.trackedButton);
        TrackMouseOnButton(r, &rect, platform::WM_MOUSEMOVE, platform::lParamX(lParam), platform::lParamY(lParam),
                           buttonTracked);
        return 0;
    }
    case platform::WM_LBUTTONUP: {
        if (g.trackedWindow != r)
            return 0;
        const RECT rect = r->buttonRect(g.trackedButton);
        // The button's action may destroy the rollup (its owner closes it).
        QPointer<RollupWindow> alive(r);
        TrackMouseOnButton(r, &rect, platform::WM_LBUTTONUP, platform::lParamX(lParam), platform::lParamY(lParam),
                           buttonTracked);
        // The tracking is cleared only if the rollup survived the action and no new press took
        // over.
        if (alive && g.trackedWindow == r) {
            g.trackedWindow = nullptr;
            g.trackedButton = kNoButton;
            g.pressed = false;
        }
        return 0;
    }
    case platform::WM_CANCELMODE:
        // Repaints to drop any pressed look and releases a mouse grab held by this rollup.
        r->update();
        if (QWidget::mouseGrabber() == r)
            r->releaseMouse();
        return 0;
    default:
        return 0;
    }
}
