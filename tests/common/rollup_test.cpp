// Rollup windows on the offscreen platform: creation, rolling up and down (animated and by a
// caption double click), sizing and dragging through the mouse, the caption buttons, and the
// messages that go on to the owner.
#include "common/qvs_common.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::LRESULT;
using platform::WPARAM;

// Records the window messages it receives; answers WM_USER messages with 77.
class Owner : public QWidget {
public:
    // One message as it reached the owner, without its result, so tests check replies through the
    // return value of platform::sendMessage.
    struct Message {
        uint32_t message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Every recorded message in arrival order, commands or not; tests clear it when they need a
    // fresh count.
    std::vector<Message> received;

    // Filters the received messages down to WM_COMMAND in their order and returns a new copy, so a
    // later call also sees messages that arrived since.
    std::vector<Message> commands() const
    {
        std::vector<Message> out;
        for (const Message& m : received)
            if (m.message == platform::WM_COMMAND)
                out.push_back(m);
        return out;
    }

protected:
    bool event(QEvent* e) override
    {
        // Only events that WindowMessage::from recognises are recorded and answered; all others go
        // on to QWidget::event, so painting, showing and input still work on the owner.
        if (auto* m = platform::WindowMessage::from(e)) {
            received.push_back({m->message, m->wParam, m->lParam});
            // A reply of 77 lets a test tell the owner's answer from the 0 given when nothing is
            // forwarded; WM_USER + 3 comes back as 77, while WM_NOTIFY, below WM_USER, comes back
            // as 0.
            m->result = m->message >= platform::WM_USER ? 77 : 0;
            return true;
        }
        return QWidget::event(e);
    }
};

// Waits for an animation by running the event loop until the condition holds.
bool waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    // Gives up after 5000 ms; the result is the final done() call, so a condition that turns true
    // during the last pass still counts.
    while (!done() && t.elapsed() < 5000) {
        // Each pass runs pending events and timers for at most 20 ms, and the 2 ms sleep keeps the
        // loop from spinning when nothing is pending.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

// Delivers the event synchronously with sendEvent, so the rollup has handled it when this returns;
// buttons is the held-button state, and callers pass Qt::NoButton for a release.
void mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons = Qt::LeftButton)
{
    // A move names no causing button, as Qt reports it, while press, release and double click all
    // name the left button.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // The global position is mapped from the widget's current place, so after a drag has moved the
    // window later events map through its new position.
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Press at one point and release at another with one move between; equal points send no move, so a
// plain click never looks like a drag.
void click(QWidget* w, QPoint press, QPoint release)
{
    mouse(w, QEvent::MouseButtonPress, press);
    if (press != release)
        mouse(w, QEvent::MouseMove, release);
    mouse(w, QEvent::MouseButtonRelease, release, Qt::NoButton);
}

// Integer midpoint; for example left 278 and right 293 give x 285.
QPoint centre(const RECT& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

class Rollup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // LibMain is given the address of this static, which stays the same for every test in the
        // process.
        static int module;
        LibMain(&module, 0, 0, nullptr);  // the caption's bar bitmap
        // Creation fails while the class is unregistered, so every test registers it first and
        // expects 1.
        ASSERT_EQ(RollupRegister(nullptr), 1);
        // The parent is shown so that a child rollup made visible actually reports isVisible();
        // its fixed geometry keeps global mapping predictable.
        m_parent.setGeometry(50, 50, 700, 600);
        m_parent.show();
    }

    // A captioned child rollup of the shown parent with a view, 300 x height.
    HWND child(int height, int closeCommand = 1234)
    {
        // Placed at 10,20 inside the parent with a zero background colour; closeCommand is what
        // the close button sends as the WM_COMMAND wParam, and 0 makes it send an SC_CLOSE request
        // instead.
        HWND r = RollupCreate(WS_CHILD, &m_owner, &m_parent, u"Search", 10, 20, 300, height, closeCommand, 0);
        EXPECT_NE(r, nullptr);
        // The view is a child widget of the rollup, so Qt deletes it with the rollup; RollupResize
        // after adding it lays it into the view area.
        m_view = new QWidget(r);
        m_view->show();
        RollupResize(r);
        return r;
    }

    int captionHeight(HWND r) { return RollupGetInfo(r)->captionHeight; }

    // The caption's geometry as the window lays it out (client coordinates).
    static RECT captionRect(HWND r) { return RECT{5, 4, r->width() - 5, RollupGetInfo(r)->captionHeight + 4}; }
    // A box 15 wide and captionHeight - 4 tall, 2 pixels inside the caption's left end; at width
    // 300 the caption spans x 5 to 295 and the box x 7 to 22.
    static RECT closeRect(HWND r)
    {
        const RECT c = captionRect(r);
        return RECT{c.left + 2, c.top + 2, c.left + 17, c.bottom - 2};
    }
    // The mirror box at the caption's right end; at width 300 it spans x 278 to 293.
    static RECT rollRect(HWND r)
    {
        const RECT c = captionRect(r);
        return RECT{c.right - 17, c.top + 2, c.right - 2, c.bottom - 2};
    }

    Owner m_owner;
    QWidget m_parent;
    // Points into the rollup last made by child(); it dangles once that rollup is destroyed, and
    // only tests that use child() may touch it.
    QWidget* m_view = nullptr;
};

TEST_F(Rollup, CreationKeepsThePositionOnTheScreenAndAMinimumSize)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct Case {
        const char* name;
        int x, y, w, h;
        QRect expected;
    } cases[] = {
        {"left of the screen", -50, 30, 100, 80, QRect(0, 30, 100, 80)},
        {"beyond the right", screen.width() + 40, 30, 100, 80, QRect(screen.width() - 10, 30, 100, 80)},
        {"above the top", 30, -7, 100, 80, QRect(30, 0, 100, 80)},
        {"beyond the bottom", 30, screen.height() + 1, 100, 80, QRect(30, screen.height() - 10, 100, 80)},
        {"too small", 30, 30, 5, 3, QRect(30, 30, 20, 20)},
    };
    // Left and top are clamped to 0, right and bottom so that 10 pixels stay on the screen, and a
    // width or height under 20 becomes 20; a popup starts hidden though its info says shown.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> r(RollupCreate(WS_POPUP, &m_owner, nullptr, u"x", c.x, c.y, c.w, c.h, 0, 0));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->geometry(), c.expected);
        EXPECT_FALSE(r->isVisible()) << "a popup starts hidden";
        EXPECT_EQ(RollupGetInfo(r.get())->shown, 1);
    }
}

TEST_F(Rollup, StyleChoosesTheForm)
{
    struct Case {
        const char* name;
        uint32_t style;
        uint32_t kept;
        bool captioned, visible;
    } cases[] = {
        {"popup", WS_POPUP | WS_VISIBLE, WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, true, false},
        {"child", WS_CHILD, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, true, true},
        {"plain", WS_VISIBLE, WS_VISIBLE | WS_CLIPSIBLINGS, false, true},
    };
    // WS_VISIBLE is dropped from a popup and added to a child, both gain both clip flags, and a
    // window with neither style only gains WS_CLIPSIBLINGS and gets no caption.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> r(RollupCreate(c.style, &m_owner, &m_parent, u"x", 0, 0, 200, 150, 0, 0));
        ASSERT_TRUE(r);
        const RollupInfo* info = RollupGetInfo(r.get());
        EXPECT_EQ(info->style, c.kept);
        EXPECT_EQ(r->isVisible(), c.visible);
        EXPECT_EQ(info->owner, &m_owner);
        if (c.captioned) {
            EXPECT_GE(info->captionHeight, 13);
            // The view area begins 8 pixels below the caption's height and 6 in from the left.
            EXPECT_EQ(info->viewTop, info->captionHeight + 8);
            EXPECT_EQ(info->viewLeft, 6);
        } else {
            EXPECT_EQ(info->captionHeight, 0);
            EXPECT_EQ(info->viewTop, 0);
        }
    }
    // Creation fails for a child without a parent and for any style while the class is
    // unregistered; registering again leaves the class as SetUp made it.
    EXPECT_EQ(RollupCreate(WS_CHILD, &m_owner, nullptr, u"x", 0, 0, 50, 50, 0, 0), nullptr) << "a child needs a parent";
    RollupUnRegister(nullptr);
    EXPECT_EQ(RollupCreate(WS_POPUP, &m_owner, nullptr, u"x", 0, 0, 50, 50, 0, 0), nullptr) << "class not registered";
    RollupRegister(nullptr);
    QWidget plain;
    // A widget that no rollup made has no info, and the window procedure answers it with 0.
    EXPECT_EQ(RollupGetInfo(&plain), nullptr);
    EXPECT_EQ(RollupWndProc(&plain, platform::WM_USER, 0, 0), 0);
}

TEST_F(Rollup, ViewFillsTheViewAreaAndTheListViewFollows)
{
    std::unique_ptr<QWidget> r(child(250));
    const int ch = captionHeight(r.get());
    RECT area{};
    RollupGetViewRect(r.get(), &area);
    // For 300 x 250 the area runs from x 6 to 300 - 6 and from y ch + 8 to 250 - 6, so the view is
    // 288 wide and 244 - (ch + 8) = 236 - ch tall.
    EXPECT_EQ(std::vector<int>({area.left, area.top, area.right, area.bottom}),
              std::vector<int>({6, ch + 8, 294, 244}));
    EXPECT_EQ(m_view->geometry(), QRect(6, ch + 8, 288, 236 - ch));
    EXPECT_EQ(RollupGetInfo(r.get())->view, m_view);

    auto* list = new QWidget(m_view);
    // After the rollup is resized, the list view is re-laid out 30 narrower and 18 shorter than
    // the view.
    ASSERT_EQ(RollupSetListView(r.get(), list, 20, 10), 1);
    r->resize(320, 260);
    EXPECT_EQ(list->size(), QSize(m_view->width() - 30, m_view->height() - 18));
    // m_parent is no rollup, so setting its list view fails with 0.
    EXPECT_EQ(RollupSetListView(&m_parent, list, 0, 0), 0);
}

TEST_F(Rollup, RollsUpAndBackDownToItsLastHeight)
{
    std::unique_ptr<QWidget> r(child(200));
    RollupInfo* info = RollupGetInfo(r.get());
    const int ch = info->captionHeight;
    // ShowView and HideView return 1 when there is nothing to do and 0 when they start a roll.
    EXPECT_EQ(RollupShowView(r.get()), 1) << "already open";

    EXPECT_EQ(RollupHideView(r.get()), 0);
    ASSERT_TRUE(waitUntil([&] { return info->rolledUp && !info->rolling; }));
    // The rolled-up height is the caption with 4 pixels above it and 4 below it.
    EXPECT_EQ(r->height(), ch + 8);
    EXPECT_EQ(info->openHeight, 200) << "rolling keeps the height to come back to";
    EXPECT_EQ(RollupHideView(r.get()), 1) << "already rolled up";

    EXPECT_EQ(RollupShowView(r.get()), 0);
    // rolledUp is cleared as soon as the roll down begins, before the animation has restored the
    // height.
    EXPECT_EQ(info->rolledUp, 0);
    ASSERT_TRUE(waitUntil([&] { return r->height() == 200 && m_view->isVisible(); }));
    // The view keeps a 6 pixel margin at the bottom: 200 - 6 - (ch + 8).
    EXPECT_EQ(m_view->geometry().height(), 200 - 6 - (ch + 8));
}

TEST_F(Rollup, OneNeverTallerThanItsCaptionRollsDownToSixCaptions)
{
    std::unique_ptr<QWidget> r(child(20));
    RollupInfo* info = RollupGetInfo(r.get());
    // With a caption at least 13 tall, caption plus 8 is at least 21, so a window 20 tall starts
    // rolled up and has no open height to return to.
    EXPECT_EQ(info->rolledUp, 1);
    RollupShowView(r.get());
    ASSERT_TRUE(waitUntil([&] { return r->height() == info->captionHeight * 6 + 48; }));
}

TEST_F(Rollup, CaptionDoubleClickRollsAtOnceAndSwallowsTheRelease)
{
    std::unique_ptr<QWidget> r(child(200));
    RollupInfo* info = RollupGetInfo(r.get());
    const QPoint caption(150, 8);
    // A caption double click rolls without animation: the height is already changed when the send
    // returns.
    mouse(r.get(), QEvent::MouseButtonDblClick, caption);
    EXPECT_EQ(r->height(), info->captionHeight + 8);
    EXPECT_EQ(info->rolledUp, 1);
    // This release belongs to the double click and is swallowed, so the next double click acts and
    // rolls back to 200.
    mouse(r.get(), QEvent::MouseButtonRelease, caption, Qt::NoButton);
    mouse(r.get(), QEvent::MouseButtonDblClick, caption);
    EXPECT_EQ(r->height(), 200);
    EXPECT_TRUE(m_view->isVisible());
}

// Qt delivers a double click as press, release, press, double click, release, and the caption's
// second press begins a drag: the release after the double click is swallowed and nothing later.
TEST_F(Rollup, AfterACaptionDoubleClickTheNextButtonClickActs)
{
    std::unique_ptr<QWidget> r(child(200));
    RollupInfo* info = RollupGetInfo(r.get());
    const QPoint caption(150, 8);
    // The first click, then the second press, which starts a caption drag, then the double click
    // and its release, as Qt orders them.
    click(r.get(), caption, caption);
    mouse(r.get(), QEvent::MouseButtonPress, caption);
    mouse(r.get(), QEvent::MouseButtonDblClick, caption);
    mouse(r.get(), QEvent::MouseButtonRelease, caption, Qt::NoButton);
    // The double click has rolled it up; the roll button's click that follows must act, not be
    // swallowed.
    ASSERT_EQ(info->rolledUp, 1);
    const QPoint button = centre(rollRect(r.get()));
    click(r.get(), button, button);
    EXPECT_TRUE(waitUntil([&] { return r->height() == 200; })) << "the roll button rolls it down";

    // A double click whose release never came (its window went first) swallows no later click.
    {
        std::unique_ptr<QWidget> gone(child(200));
        mouse(gone.get(), QEvent::MouseButtonDblClick, caption);
    }
    // The pending swallow of the destroyed window does not carry over, so this click on the roll
    // button rolls r up again.
    click(r.get(), button, button);
    EXPECT_TRUE(waitUntil([&] { return info->rolledUp && !info->rolling; }));
}

// White pixels of one row of the roll button's arrow (the bar makes the arrow white).
int arrowWidth(const QImage& look, const RECT& roll, int row)
{
    // The arrow is an 8 x 8 square centred in the roll button; for a button from x 278 to 293 it
    // starts at x 278 + 3 = 281.
    const int left = roll.left + (roll.right - roll.left - 8) / 2;
    const int top = roll.top + (roll.bottom - roll.top - 8) / 2;
    int n = 0;
    for (int x = left; x < left + 8; ++x)
        n += look.pixel(x, top + row) == 0xFFFFFFFF;
    return n;
}

TEST_F(Rollup, SizingByTheBorderDownToTheCaptionRollsItUpAndTurnsTheArrow)
{
    std::unique_ptr<QWidget> r(child(200));
    RollupInfo* info = RollupGetInfo(r.get());
    const int ch = info->captionHeight;
    QImage look = r->grab().toImage();
    // One white pixel in row 2 and seven in row 5 make a triangle with its point at the top.
    EXPECT_EQ(arrowWidth(look, rollRect(r.get()), 2), 1) << "open: the arrow points up";
    EXPECT_EQ(arrowWidth(look, rollRect(r.get()), 5), 7);

    // The press lands 2 pixels above the bottom edge, on the sizing border; the first move shrinks
    // the height by 200 - (ch + 8), down to ch + 8.
    mouse(r.get(), QEvent::MouseButtonPress, QPoint(150, 198));
    mouse(r.get(), QEvent::MouseMove, QPoint(150, 198 - (200 - (ch + 8))));
    mouse(r.get(), QEvent::MouseMove, QPoint(150, 0));  // never smaller than the caption
    mouse(r.get(), QEvent::MouseButtonRelease, QPoint(150, 0), Qt::NoButton);
    EXPECT_EQ(r->height(), ch + 8);
    // Sizing down to the caption height counts as rolling up, and the arrow turns to match.
    EXPECT_EQ(info->rolledUp, 1);
    look = r->grab().toImage();
    EXPECT_EQ(arrowWidth(look, rollRect(r.get()), 2), 7) << "rolled up: the arrow points down";
    EXPECT_EQ(arrowWidth(look, rollRect(r.get()), 5), 1);
}

TEST_F(Rollup, CaptionDragMovesTheWindow)
{
    std::unique_ptr<QWidget> r(child(200));
    const QPoint start = r->pos();
    mouse(r.get(), QEvent::MouseButtonPress, QPoint(150, 8));
    // Global positions drive the drag; the rollup moves under the pointer.
    QMouseEvent move(QEvent::MouseMove, QPointF(180, 28), QPointF(r->mapToGlobal(QPoint(180, 28))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(r.get(), &move);
    mouse(r.get(), QEvent::MouseButtonRelease, QPoint(150, 8), Qt::NoButton);
    // The window moved by the pointer's offset from the press, 30 across and 20 down.
    EXPECT_EQ(r->pos(), start + QPoint(30, 20));
}

TEST_F(Rollup, HitTestOfTheCaptionButtonsAndBorders)
{
    std::unique_ptr<QWidget> r(child(200));
    struct Case {
        const char* name;
        QPoint p;
        int expected;
    } cases[] = {
        {"caption", QPoint(150, 8), platform::HTCAPTION},
        {"close button", centre(closeRect(r.get())), platform::HTCLIENT},
        {"roll button", centre(rollRect(r.get())), platform::HTCLIENT},
        {"view area", QPoint(150, 100), platform::HTCLIENT},
        {"bottom right", QPoint(298, 198), platform::HTBOTTOMRIGHT},
        {"top right", QPoint(298, 1), platform::HTTOPRIGHT},
        {"right", QPoint(297, 100), platform::HTRIGHT},
        {"bottom left", QPoint(1, 198), platform::HTBOTTOMLEFT},
        {"top left", QPoint(0, 0), platform::HTTOPLEFT},
        {"left", QPoint(3, 100), platform::HTLEFT},
        {"bottom", QPoint(150, 196), platform::HTBOTTOM},
        {"top", QPoint(150, 2), platform::HTTOP},
    };
    for (const Case& c : cases) {
        // WM_NCHITTEST takes screen coordinates packed into lParam, so each client point is mapped
        // first; the caption buttons answer HTCLIENT so their clicks reach the rollup's own mouse
        // handling.
        const QPoint g = r->mapToGlobal(c.p);
        EXPECT_EQ(RollupWndProc(r.get(), platform::WM_NCHITTEST, 0, platform::makeLParam(g.x(), g.y())), c.expected)
            << c.name;
    }
}

TEST_F(Rollup, CloseButtonActsOnlyOnAReleaseInsideIt)
{
    std::unique_ptr<QWidget> r(child(200, 1234));
    const QPoint inside = centre(closeRect(r.get()));
    // The press is inside the close box and the release is in the view area, so nothing is sent.
    click(r.get(), inside, QPoint(150, 100));
    EXPECT_TRUE(m_owner.commands().empty()) << "released outside";

    click(r.get(), inside, inside);
    ASSERT_EQ(m_owner.commands().size(), 1u);
    EXPECT_EQ(m_owner.commands()[0].wParam, 1234u);
    EXPECT_EQ(m_owner.commands()[0].lParam, 0);

    // Without a close command the button asks the owner as a close request would.
    std::unique_ptr<QWidget> plain(child(200, 0));
    platform::setWindowId(plain.get(), 9);
    m_owner.received.clear();
    // Both rollups are 300 wide, so the close box of r has the same client point here.
    click(plain.get(), inside, inside);
    ASSERT_EQ(m_owner.commands().size(), 1u);
    // The request carries the window id 9 with SC_CLOSE, and lParam names the rollup.
    EXPECT_EQ(m_owner.commands()[0].wParam, platform::makeWParam(9, platform::SC_CLOSE));
    EXPECT_EQ(m_owner.commands()[0].lParam, reinterpret_cast<LPARAM>(plain.get()));
}

TEST_F(Rollup, RollButtonRollsUp)
{
    std::unique_ptr<QWidget> r(child(200));
    RollupInfo* info = RollupGetInfo(r.get());
    const QPoint button = centre(rollRect(r.get()));
    click(r.get(), button, button);
    ASSERT_TRUE(waitUntil([&] { return info->rolledUp && !info->rolling; }));
    click(r.get(), button, button);
    ASSERT_TRUE(waitUntil([&] { return r->height() == 200; }));
}

TEST_F(Rollup, ACloseRequestOnlyTellsTheOwner)
{
    std::unique_ptr<QWidget> r(child(200));
    platform::setWindowId(r.get(), 5);
    // close() is refused and the rollup stays; the owner is told through a posted command that
    // arrives only once events run.
    EXPECT_FALSE(r->close());
    EXPECT_TRUE(r->isVisible());
    EXPECT_TRUE(m_owner.commands().empty()) << "posted, not sent";
    QCoreApplication::processEvents();
    ASSERT_EQ(m_owner.commands().size(), 1u);
    EXPECT_EQ(m_owner.commands()[0].wParam, platform::makeWParam(5, platform::SC_CLOSE));
    EXPECT_EQ(m_owner.commands()[0].lParam, reinterpret_cast<LPARAM>(r.get()));
    // The rollup keeps its info, since the refused close has not destroyed it.
    EXPECT_NE(RollupGetInfo(r.get()), nullptr);
}

TEST_F(Rollup, CommandsNotificationsAndUserMessagesGoToTheOwner)
{
    std::unique_ptr<QWidget> r(child(200));
    EXPECT_EQ(platform::sendMessage(r.get(), platform::WM_USER + 3, 1, 2), 77);
    EXPECT_EQ(platform::sendMessage(r.get(), platform::WM_NOTIFY, 4, 5), 0);
    // The view tells its parent, the rollup, which passes it on.
    platform::sendMessage(m_view->parentWidget(), platform::WM_COMMAND, 6, reinterpret_cast<LPARAM>(m_view));
    // The user message, the notification and the view's command each reached the owner once, in
    // that order.
    ASSERT_EQ(m_owner.received.size(), 3u);
    EXPECT_EQ(m_owner.received[0].message, platform::WM_USER + 3);
    EXPECT_EQ(m_owner.received[1].message, platform::WM_NOTIFY);
    EXPECT_EQ(m_owner.received[2].wParam, 6u);

    std::unique_ptr<QWidget> ownerless(RollupCreate(WS_CHILD, nullptr, &m_parent, u"x", 0, 0, 100, 100, 0, 0));
    // Without an owner a user message is answered with 0.
    EXPECT_EQ(platform::sendMessage(ownerless.get(), platform::WM_USER, 0, 0), 0);
}

TEST_F(Rollup, OwnerGoneStopsTheForwarding)
{
    auto* owner = new Owner;
    std::unique_ptr<QWidget> r(RollupCreate(WS_CHILD, owner, &m_parent, u"x", 0, 0, 100, 100, 0, 0));
    delete owner;
    // Deleting the owner clears the rollup's owner, after which messages are answered with 0.
    EXPECT_EQ(RollupGetInfo(r.get())->owner, nullptr);
    EXPECT_EQ(platform::sendMessage(r.get(), platform::WM_USER, 0, 0), 0);
}

TEST_F(Rollup, TitleIsKeptToNinetyNineCharacters)
{
    std::unique_ptr<QWidget> r(child(200));
    const std::u16string longTitle(150, u'T');
    // The setter reports success for 150 characters but keeps only the first 99.
    EXPECT_EQ(platform::sendMessage(r.get(), platform::WM_SETTEXT, 0, reinterpret_cast<LPARAM>(longTitle.c_str())), 1);
    EXPECT_EQ(std::u16string(RollupGetInfo(r.get())->title), std::u16string(99, u'T'));
    char16_t small[10];
    // WM_GETTEXT copies at most 9 characters and a terminator into a buffer of 10 and returns the
    // count copied.
    EXPECT_EQ(platform::sendMessage(r.get(), platform::WM_GETTEXT, 10, reinterpret_cast<LPARAM>(small)), 9);
    EXPECT_EQ(std::u16string(small), std::u16string(9, u'T'));
    // Setting the widget title also updates the rollup's stored title.
    r->setWindowTitle("Hits");
    EXPECT_EQ(std::u16string(RollupGetInfo(r.get())->title), u"Hits");
}

TEST_F(Rollup, BackgroundColourFillsTheViewAreaAndAnswersControlColours)
{
    std::unique_ptr<QWidget> r(RollupCreate(WS_CHILD, &m_owner, &m_parent, u"x", 0, 0, 200, 150, 0, RGB(1, 2, 3)));
    EXPECT_EQ(RollupGetInfo(r.get())->backColor, RGB(1, 2, 3));
    // With no view, the background colour shows at (100, 100) in the view area.
    EXPECT_EQ(r->grab().toImage().pixel(100, 100), qRgb(1, 2, 3));
    RollupSetBackgroundColor(r.get(), RGB(200, 100, 50));
    EXPECT_EQ(r->grab().toImage().pixel(100, 100), qRgb(200, 100, 50));

    QImage image(1, 1, QImage::Format_RGB32);
    QPainter p(&image);
    // The painter travels in wParam; the reply is the rollup's background brush, and the painter's
    // background takes the colour.
    const LRESULT brush = RollupWndProc(r.get(), platform::WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&p), 0);
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(RollupGetInfo(r.get())->backBrush));
    EXPECT_EQ(p.background().color(), QColor(200, 100, 50));
}

TEST_F(Rollup, ShowAndHideKeepTheShownState)
{
    std::unique_ptr<QWidget> r(RollupCreate(WS_POPUP, &m_owner, &m_parent, u"x", 300, 100, 200, 150, 0, 0));
    auto* view = new QWidget(r.get());
    // RollupShow returns 1 both for showing and for hiding, and showing also shows the view
    // inside.
    EXPECT_EQ(RollupShow(r.get(), 1), 1);
    EXPECT_TRUE(r->isVisible());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(RollupShow(r.get(), 0), 1);
    EXPECT_FALSE(r->isVisible());
    EXPECT_EQ(RollupGetInfo(r.get())->shown, 0);
    // On a hidden rollup HideView reports that it started, yet rolledUp stays 0.
    EXPECT_EQ(RollupHideView(r.get()), 0);
    EXPECT_EQ(RollupGetInfo(r.get())->rolledUp, 0) << "a hidden rollup does not roll up";
    // m_parent is no rollup, so RollupBringToTop returns 0.
    EXPECT_EQ(RollupBringToTop(&m_parent), 0);
}

}  // namespace
