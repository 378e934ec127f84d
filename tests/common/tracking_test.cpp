// Mouse tracking and sizing: the border geometry as tables, and the drags fed message by message
// on offscreen widgets, as a widget's mouse events feed them.
#include "common/qvs_common.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::WM_LBUTTONDOWN;
using platform::WM_LBUTTONUP;
using platform::WM_MOUSEMOVE;

// Flattens a RECT into left, top, right, bottom so gtest can compare and print rectangles.
std::vector<int> sides(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A point within width of an edge takes that edge's code, and corners combine two edges. On the
// left, x = 4 still counts with width 4 while x = 5 does not. A width of 0 or less always gives
// BORDER_NONE.
TEST(BorderSizing, DirectionOfAPointOnA100By100Rectangle)
{
    const RECT r{0, 0, 100, 100};
    struct Case {
        int x, y, width, expected;
    } cases[] = {
        {50, 50, 4, BORDER_NONE},      {99, 99, 4, BORDER_BOTTOMRIGHT}, {2, 2, 4, BORDER_TOPLEFT},
        {50, 2, 4, BORDER_TOP},        {98, 2, 4, BORDER_TOPRIGHT},     {50, 97, 4, BORDER_BOTTOM},
        {3, 97, 4, BORDER_BOTTOMLEFT}, {98, 50, 4, BORDER_RIGHT},       {4, 50, 4, BORDER_LEFT},
        {5, 50, 4, BORDER_NONE},       {99, 99, 0, BORDER_NONE},        {2, 2, -1, BORDER_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetBorderSizingDirection(&r, c.x, c.y, c.width), c.expected) << c.x << "," << c.y << " w " << c.width;
}

TEST(BorderSizing, RectangleArithmeticOfEachBorderCode)
{
    // For each code, GetReSizedRect moves the coded edges to (50, 60). GetSizingRect moves each
    // coded edge by the negated delta: with (-5, 7) the left edge goes from 10 to 15 and the top
    // from 20 to 13. MovePointToBorder sets the coordinates that the code names onto those edges.
    const RECT r{10, 20, 110, 80};
    struct Case {
        int code;
        std::vector<int> resized;  // GetReSizedRect to (50, 60)
        std::vector<int> sized;    // GetSizingRect by (-5, 7)
        POINT onBorder;            // MovePointToBorder of (0, 0)
    } cases[] = {
        {BORDER_NONE, {10, 20, 110, 80}, {10, 20, 110, 80}, {0, 0}},
        {BORDER_TOP, {10, 60, 110, 80}, {10, 13, 110, 80}, {0, 20}},
        {BORDER_BOTTOM, {10, 20, 110, 60}, {10, 20, 110, 73}, {0, 80}},
        {BORDER_LEFT, {50, 20, 110, 80}, {15, 20, 110, 80}, {10, 0}},
        {BORDER_RIGHT, {10, 20, 50, 80}, {10, 20, 115, 80}, {110, 0}},
        {BORDER_TOPLEFT, {50, 60, 110, 80}, {15, 13, 110, 80}, {10, 20}},
        {BORDER_BOTTOMRIGHT, {10, 20, 50, 60}, {10, 20, 115, 73}, {110, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        RECT out{};
        GetReSizedRect(&out, &r, c.code, 50, 60);
        EXPECT_EQ(sides(out), c.resized);
        // GetBorderSizeDirection compares the old and new rectangles, so it returns BORDER_NONE
        // when resizing changed nothing.
        EXPECT_EQ(GetBorderSizeDirection(&r, &out), c.resized == sides(r) ? BORDER_NONE : c.code);
        GetSizingRect(&out, &r, c.code, -5, 7);
        EXPECT_EQ(sides(out), c.sized);
        POINT p{0, 0};
        MovePointToBorder(&r, c.code, &p);
        EXPECT_EQ(p.x, c.onBorder.x);
        EXPECT_EQ(p.y, c.onBorder.y);
    }
    // Sizing never brings an edge closer than a pixel to the opposite one.
    RECT out{};
    // The left edge would reach 510, so it is held at right - 1 = 109. Likewise the bottom would
    // fall to -420 and is held at top + 1 = 21.
    GetSizingRect(&out, &r, BORDER_LEFT, -500, 0);
    EXPECT_EQ(out.left, 109);
    GetSizingRect(&out, &r, BORDER_BOTTOM, 0, 500);
    EXPECT_EQ(out.bottom, 21);
}

// A dragged edge crosses once the point passes the opposite edge less a margin, 20 horizontally
// and 10 vertically. For BORDER_LEFT on a width of 100 the limit is 80, so 81 crosses and 79 does
// not; for BORDER_TOP the limit is 50 - 10 = 40.
TEST(BorderSizing, CrossingTheOppositeBorderAndSizingTowards)
{
    const RECT r{0, 0, 100, 50};
    struct Case {
        int x, y, code;
        BOOL crosses;
    } cases[] = {
        {0, 39, BORDER_TOP, 0}, {0, 41, BORDER_TOP, 1},     {0, 11, BORDER_BOTTOM, 0},
        {0, 9, BORDER_BOTTOM, 1}, {79, 0, BORDER_LEFT, 0},  {81, 0, BORDER_LEFT, 1},
        {19, 0, BORDER_RIGHT, 1}, {81, 0, BORDER_TOPLEFT, 1}, {50, 25, BORDER_NONE, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrossOppositeBorder(&r, c.x, c.y, c.code, 20, 10), c.crosses) << c.x << "," << c.y << " " << c.code;

    // SizeBorderTowards returns 1 when every coded edge moved inwards or stayed put, and 0 when
    // one moved out. BORDER_TOP against outwards gives 1 because that rectangle's top did not
    // change.
    const RECT inwards{5, 0, 100, 45}, outwards{-5, 0, 100, 55};
    EXPECT_EQ(SizeBorderTowards(&r, &inwards, BORDER_BOTTOMLEFT), 1);
    EXPECT_EQ(SizeBorderTowards(&r, &r, BORDER_TOPRIGHT), 1);
    EXPECT_EQ(SizeBorderTowards(&r, &outwards, BORDER_LEFT), 0);
    EXPECT_EQ(SizeBorderTowards(&r, &outwards, BORDER_BOTTOM), 0);
    EXPECT_EQ(SizeBorderTowards(&r, &outwards, BORDER_TOP), 1);
}

// The points are ordered, and right or bottom gets one added only where the two coordinates
// differ. That makes (10, 10)-(5, 20) span 5..11, while an equal x leaves an empty side.
TEST(Rectangles, FromTwoPointsAndShrunkByMargins)
{
    struct Points {
        int x1, y1, x2, y2;
        std::vector<int> expected;
    } points[] = {
        {10, 10, 5, 20, {5, 10, 11, 21}},
        {5, 20, 10, 10, {5, 10, 11, 21}},
        {3, 4, 3, 9, {3, 4, 3, 10}},  // equal x: an empty side
        {7, 7, 7, 7, {7, 7, 7, 7}},
    };
    for (const Points& p : points) {
        RECT r{};
        SetRectFromTwoPoints(&r, p.x1, p.y1, p.x2, p.y2);
        EXPECT_EQ(sides(r), p.expected) << p.x1 << "," << p.y1 << " " << p.x2 << "," << p.y2;
    }

    // Negative margins count as 0. When the margins meet or cross, the rectangle collapses to its
    // centre and the call returns 0. For example, 20..40 by 30..34 with vertical margins of 2 uses
    // up the whole height and becomes the point (30, 32).
    struct Margins {
        const char* name;
        RECT r;
        int l, t, rr, b;
        BOOL ok;
        std::vector<int> expected;
    } margins[] = {
        {"shrinks", {0, 0, 10, 10}, 1, 2, 3, 4, 1, {1, 2, 7, 6}},
        {"negative as 0", {0, 0, 10, 10}, -5, 0, -5, 0, 1, {0, 0, 10, 10}},
        {"collapses to the centre", {0, 0, 10, 10}, 6, 6, 6, 6, 0, {5, 5, 5, 5}},
        {"collapses off the origin", {20, 30, 40, 34}, 0, 2, 0, 2, 0, {30, 32, 30, 32}},
    };
    // Taken by value because InflateMargin writes into m.r.
    for (Margins m : margins) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(InflateMargin(&m.r, m.l, m.t, m.rr, m.b), m.ok);
        EXPECT_EQ(sides(m.r), m.expected);
    }
}

// One callback invocation, compared whole through the defaulted operator==.
struct ButtonCall {
    uint32_t message;
    BOOL inside, redraw, pressed;
    bool operator==(const ButtonCall&) const = default;
};
// Global because the callback is a plain function pointer with no user data.
std::vector<ButtonCall> g_buttonCalls;
void recordButton(HWND, uint32_t message, BOOL inside, BOOL redraw, BOOL pressed)
{
    g_buttonCalls.push_back({message, inside, redraw, pressed});
}

// A press outside the button reports nothing. A press inside reports pressed and inside. Leaving
// the button reports once (inside 0, redraw 1, pressed 0), and further moves outside add nothing.
// Coming back in reports pressed again. The release reports redraw 0 and pressed 0, with inside
// telling whether the pointer was over the button.
TEST(TrackMouseOnButton, PressMovesAndReleases)
{
    QWidget w;
    w.resize(100, 100);
    const RECT button{10, 10, 30, 30};
    struct Step {
        uint32_t message;
        int x, y;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<ButtonCall> expected;
    } cases[] = {
        {"down outside calls nothing", {{WM_LBUTTONDOWN, 5, 5}, {WM_MOUSEMOVE, 6, 6}}, {}},
        {"down in, out, up outside",
         {{WM_LBUTTONDOWN, 15, 15}, {WM_MOUSEMOVE, 40, 15}, {WM_MOUSEMOVE, 45, 15}, {WM_LBUTTONUP, 45, 15}},
         {{WM_LBUTTONDOWN, 1, 1, 1}, {WM_MOUSEMOVE, 0, 1, 0}, {WM_LBUTTONUP, 0, 0, 0}}},
        {"down in, out, back in, up inside",
         {{WM_LBUTTONDOWN, 15, 15}, {WM_MOUSEMOVE, 40, 15}, {WM_MOUSEMOVE, 20, 20}, {WM_LBUTTONUP, 20, 20}},
         {{WM_LBUTTONDOWN, 1, 1, 1}, {WM_MOUSEMOVE, 0, 1, 0}, {WM_MOUSEMOVE, 1, 1, 1}, {WM_LBUTTONUP, 1, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_buttonCalls.clear();
        for (const Step& s : c.steps)
            TrackMouseOnButton(&w, &button, s.message, s.x, s.y, recordButton);
        EXPECT_EQ(g_buttonCalls, c.expected);
        EXPECT_NE(QWidget::mouseGrabber(), &w) << "capture ends with the button";
        // Ends any press still in progress, since the first case has no button up, so the next
        // case starts afresh.
        TrackMouseOnButton(&w, &button, WM_LBUTTONUP, 0, 0, nullptr);
    }
    // With no press under way, a move reports whether the point is over the button; the right edge
    // is exclusive, so 29 is in and 30 is out.
    EXPECT_EQ(TrackMouseOnButton(&w, &button, WM_MOUSEMOVE, 29, 29, nullptr), 1);
    EXPECT_EQ(TrackMouseOnButton(&w, &button, WM_MOUSEMOVE, 30, 29, nullptr), 0);
}

// What a drag of the window outline reported.
struct MoveLog {
    // Each notification's code with the two values it was given.
    std::vector<std::pair<int, std::vector<int>>> notified;  // code, pair
    std::vector<std::vector<int>> drawn;
    // When set, code 3 is answered with 0.
    bool refuse = false;
    // Returned for WM_LBUTTONUP, and passed back out of MouseMoveWindow.
    int answer = 77;
};
MoveLog g_move;

// The answer to code 3 decides whether a move is drawn; the refusal case below shows that a 0
// draws nothing.
int32_t notifyMove(HWND, int32_t code, int32_t* pair)
{
    g_move.notified.push_back({code, {pair[0], pair[1]}});
    if (code == 3)
        return g_move.refuse ? 0 : 1;
    return code == WM_LBUTTONUP ? g_move.answer : 0;
}

// Erasing and drawing both arrive here, so the log records one entry per call, and an erase
// repeats the rectangle last drawn.
void drawMove(HWND, RECT r)
{
    g_move.drawn.push_back(sides(r));
}

class OutlineDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window spans 200, 100, 250, 140, which the expected outlines build on.
        g_move = MoveLog{};
        m_window.setGeometry(200, 100, 50, 40);
    }
    // A button up with null callbacks ends any drag a failed check left behind.
    void TearDown() override { MouseMoveWindow(nullptr, nullptr, &m_window, WM_LBUTTONUP, 0, 0, nullptr, nullptr, 0); }

    int drag(uint32_t message, int x, int y, const RECT* bound, int threshold)
    {
        return MouseMoveWindow(notifyMove, drawMove, &m_window, message, x, y, nullptr, bound, threshold);
    }

    QWidget m_window;
};

// With threshold 5, a move of (3, 2) draws nothing. At (8, 2) only the axis past the threshold
// moves, and the redraw adds two entries: the erase and the new outline. Button up returns the
// notify answer, reports the final corner, and erases the last outline.
TEST_F(OutlineDrag, ThresholdKeepsSmallMovesAndTheAxis)
{
    const RECT bound{0, 0, 800, 600};
    drag(WM_LBUTTONDOWN, 10, 10, &bound, 5);
    EXPECT_EQ(g_move.drawn, (std::vector<std::vector<int>>{{200, 100, 250, 140}}));
    drag(WM_MOUSEMOVE, 13, 12, &bound, 5);
    EXPECT_EQ(g_move.drawn.size(), 1u) << "3 right and 2 down is below the threshold";
    drag(WM_MOUSEMOVE, 18, 12, &bound, 5);
    ASSERT_EQ(g_move.drawn.size(), 3u);
    EXPECT_EQ(g_move.drawn[2], (std::vector<int>{208, 100, 258, 140})) << "8 right only";
    EXPECT_EQ(drag(WM_LBUTTONUP, 18, 12, &bound, 5), 77);
    EXPECT_EQ(g_move.notified.back(), (std::pair<int, std::vector<int>>{WM_LBUTTONUP, {208, 100}}));
    EXPECT_EQ(g_move.drawn.back(), g_move.drawn[2]) << "the outline is erased at the end";
}

// With threshold 0, the full delta is applied and a move is not clamped to the bound, so the
// outline ends past the bound's right edge. Code 3 is asked with the delta before WM_MOUSEMOVE
// reports the same delta.
TEST_F(OutlineDrag, ThresholdZeroFollowsThePointPastTheBound)
{
    const RECT bound{200, 100, 250, 140};
    drag(WM_LBUTTONDOWN, 10, 10, &bound, 0);
    drag(WM_MOUSEMOVE, 18, 12, &bound, 0);
    ASSERT_EQ(g_move.drawn.size(), 3u);
    EXPECT_EQ(g_move.drawn[2], (std::vector<int>{208, 102, 258, 142}));
    const std::pair<int, std::vector<int>> asked{3, {8, 2}}, told{WM_MOUSEMOVE, {8, 2}};
    EXPECT_EQ(g_move.notified[1], asked);
    EXPECT_EQ(g_move.notified[2], told);
}

TEST_F(OutlineDrag, BoundClampsOnButtonDownAndNotifyMayRefuse)
{
    // The window reaches past the bound's right edge: the outline is pulled inside at once.
    const RECT bound{0, 0, 240, 600};
    // The window's right edge of 250 exceeds the bound's 240, so on button down the outline is
    // drawn, erased, and drawn again 10 pixels to the left.
    drag(WM_LBUTTONDOWN, 10, 10, &bound, 5);
    ASSERT_EQ(g_move.drawn.size(), 3u);
    EXPECT_EQ(g_move.drawn[2], (std::vector<int>{190, 100, 240, 140}));

    drag(WM_LBUTTONUP, 10, 10, &bound, 5);
    g_move = MoveLog{};
    g_move.refuse = true;
    drag(WM_LBUTTONDOWN, 10, 10, nullptr, 0);
    drag(WM_MOUSEMOVE, 30, 10, nullptr, 0);
    EXPECT_EQ(g_move.drawn.size(), 1u) << "a refused move draws nothing";
}

// Without a preceding button down, neither callback runs and both calls return 0.
TEST_F(OutlineDrag, ButtonUpWithoutADragDoesNothing)
{
    EXPECT_EQ(drag(WM_LBUTTONUP, 5, 5, nullptr, 0), 0);
    EXPECT_EQ(drag(WM_MOUSEMOVE, 50, 50, nullptr, 0), 0);
    EXPECT_TRUE(g_move.notified.empty());
    EXPECT_TRUE(g_move.drawn.empty());
}

std::vector<std::pair<std::vector<int>, std::vector<int>>> g_tracked;  // rectangle, delta
int32_t g_trackAnswer = 1;
// Checks that the user value 99 is passed through, and returns g_trackAnswer as the step's
// verdict.
int32_t trackRect(RECT* r, int32_t* delta, uint32_t, intptr_t user)
{
    EXPECT_EQ(user, 99);
    g_tracked.push_back({sides(*r), {delta[0], delta[1]}});
    return g_trackAnswer;
}

// Each delta is measured from the last accepted point. A refused step keeps both the rectangle and
// the reference point, so the next delta is 7 from x = 25. After that step is accepted, the
// rectangle shifts to 27..47 and the delta 3, 2 counts from (32, 25). A press inside the bound
// calls nothing and returns 0.
TEST(MouseTrackRect, ReportsEachStepAndAdvancesOnlyWhenAccepted)
{
    QWidget w;
    const RECT rect{20, 20, 40, 30}, bound{0, 0, 100, 100};
    g_tracked.clear();
    // Points are relative to the bound; nothing to clamp at button down.
    EXPECT_EQ(MouseTrackRect(trackRect, &w, &rect, WM_LBUTTONDOWN, 25, 25, &bound, 0, 99, 0), 0);
    g_trackAnswer = 0;
    EXPECT_EQ(MouseTrackRect(trackRect, &w, &rect, WM_MOUSEMOVE, 30, 25, &bound, 0, 99, 0), 0);
    g_trackAnswer = 1;
    EXPECT_EQ(MouseTrackRect(trackRect, &w, &rect, WM_MOUSEMOVE, 32, 25, &bound, 0, 99, 0), 1);
    EXPECT_EQ(MouseTrackRect(trackRect, &w, &rect, WM_MOUSEMOVE, 35, 27, &bound, 0, 99, 0), 1);
    using Step = std::pair<std::vector<int>, std::vector<int>>;
    EXPECT_EQ(g_tracked, (std::vector<Step>{{{20, 20, 40, 30}, {5, 0}},
                                            {{20, 20, 40, 30}, {7, 0}},
                                            {{27, 20, 47, 30}, {3, 2}}}));

    // A rectangle pressed partly outside the bound is pulled in and the shift reported.
    g_tracked.clear();
    const RECT outside{90, 20, 110, 30};
    // The rectangle's right edge of 110 passes the bound's 100, so it is pulled back by 10, and
    // that shift is reported as the delta at button down.
    EXPECT_EQ(MouseTrackRect(trackRect, &w, &outside, WM_LBUTTONDOWN, 95, 25, &bound, 0, 99, 0), 1);
    EXPECT_EQ(g_tracked, (std::vector<Step>{{{80, 20, 100, 30}, {-10, 0}}}));
    EXPECT_EQ(MouseTrackRect(trackRect, &w, &outside, WM_LBUTTONUP, 95, 25, &bound, 0, 99, 0), 0);
}

std::vector<std::vector<int>> g_selected;
// Returns the user value, so the result of MouseSelectRect shows which user value was handed on.
int32_t selectRect(intptr_t user, RECT r)
{
    g_selected.push_back(sides(r));
    return int32_t(user);
}

// A button up with no selection under way still returns the user value. The press grabs the mouse,
// and moves return 1. The point (500, 500) is clamped to the bound at (150, 80). The final
// rectangle, (10, 10)-(150, 80), is offset by the widget's position (100, 50) into screen
// coordinates.
TEST(MouseSelectRect, SpansTheFrameFromThePressAndAlwaysAnswersButtonUp)
{
    QWidget w;
    w.setGeometry(100, 50, 200, 100);
    g_selected.clear();
    EXPECT_EQ(MouseSelectRect(selectRect, &w, WM_LBUTTONUP, 0, 0, nullptr, 5), 5) << "no selection under way";

    const RECT bound{0, 0, 150, 80};
    MouseSelectRect(selectRect, &w, WM_LBUTTONDOWN, 10, 10, &bound, 6);
    EXPECT_EQ(QWidget::mouseGrabber(), &w);
    EXPECT_EQ(MouseSelectRect(selectRect, &w, WM_MOUSEMOVE, 30, 20, &bound, 6), 1);
    MouseSelectRect(selectRect, &w, WM_MOUSEMOVE, 500, 500, &bound, 6);
    EXPECT_EQ(MouseSelectRect(selectRect, &w, WM_LBUTTONUP, 500, 500, &bound, 6), 6);
    EXPECT_NE(QWidget::mouseGrabber(), &w);
    EXPECT_EQ(g_selected.back(), (std::vector<int>{110, 60, 250, 130})) << "clamped to the bound, screen coordinates";
}

TEST(SetSizeBorderCursor, SizingCursorsByCodeAndTheDefaultOtherwise)
{
    QWidget w;
    const QCursor fallback(Qt::PointingHandCursor);
    // BORDER_NONE shows the fallback cursor; the loop then checks that each code from BORDER_TOP
    // to BORDER_BOTTOMRIGHT sets a shape of its own on the widget.
    EXPECT_EQ(SetSizeBorderCursor(BORDER_NONE, &fallback, &w).shape(), Qt::PointingHandCursor);
    EXPECT_EQ(w.cursor().shape(), Qt::PointingHandCursor);
    for (int code = BORDER_TOP; code <= BORDER_BOTTOMRIGHT; ++code) {
        const QCursor shown = SetSizeBorderCursor(code, &fallback, &w);
        EXPECT_NE(shown.shape(), Qt::PointingHandCursor) << code;
        EXPECT_EQ(w.cursor().shape(), shown.shape()) << code;
    }
    // With neither a fallback nor a widget, the top and bottom codes still give the same shape.
    EXPECT_EQ(SetSizeBorderCursor(BORDER_TOP, nullptr, nullptr).shape(),
              SetSizeBorderCursor(BORDER_BOTTOM, nullptr, nullptr).shape());
}

// A parent that answers the label edit's WM_COMMAND with a fixed value.
class LabelHost : public QWidget {
public:
    platform::LRESULT answer = 0;
    std::vector<platform::WPARAM> commands;

protected:
    // Every window message is consumed with answer as its result, and only WM_COMMAND's wParam is
    // recorded.
    bool event(QEvent* e) override
    {
        if (auto* m = platform::WindowMessage::from(e)) {
            if (m->message == platform::WM_COMMAND)
                commands.push_back(m->wParam);
            m->result = answer;
            return true;
        }
        return QWidget::event(e);
    }
};

// SubclassLabelEdit returns 1 and installs nothing more on a second call. Each unshifted key is
// sent to the parent once as a WM_COMMAND whose wParam is built from 0x100 and the key code. A 0
// answer swallows the key, and 1 lets it into the edit. Shifted keys reach the edit without
// asking, and a null edit gives 0.
TEST(LabelEdit, KeysGoToTheParentFirstAndAreSwallowedWhenItAnswersZero)
{
    LabelHost host;
    auto* edit = new QLineEdit(&host);
    ASSERT_EQ(SubclassLabelEdit(edit), 1);
    ASSERT_EQ(SubclassLabelEdit(edit), 1) << "a second call installs nothing more";

    // sendEvent delivers the key before returning, so the edit's text can be checked right after.
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(edit, &e);
    };
    press(Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(edit->text(), "") << "the parent answered 0";
    ASSERT_EQ(host.commands.size(), 1u) << "one message, not one per filter";
    EXPECT_EQ(host.commands[0], platform::makeWParam(0x100, 'A'));

    host.answer = 1;
    press(Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_EQ(edit->text(), "b");
    press(Qt::Key_C, Qt::ShiftModifier, "C");
    EXPECT_EQ(edit->text(), "bC");
    EXPECT_EQ(host.commands.size(), 2u) << "shifted keys are not asked about";
    EXPECT_EQ(SubclassLabelEdit(nullptr), 0);
}

// The call returns the scroll value it replaces and sets both bars. The expected values follow
// left × 100 / (100 − 20), held inside 0..100: 40 gives 50, and 90 would give 112, so it stops at
// 100.
TEST(ScrollToObjectPos, MapsTheObjectOntoTheRanges)
{
    QAbstractScrollArea area;
    area.horizontalScrollBar()->setRange(0, 100);
    area.verticalScrollBar()->setRange(0, 100);
    struct Case {
        int left;
        int expected;
    } cases[] = {{40, 50}, {90, 100}, {80, 100}, {-5, 0}, {0, 0}, {20, 25}};
    int previous = area.horizontalScrollBar()->value();
    for (const Case& c : cases) {
        const RECT object{c.left, c.left, c.left + 20, c.left + 20};
        EXPECT_EQ(ScrollToObjectPos(&area, &object, 0, 100, 0, 100, 1), previous) << c.left;
        EXPECT_EQ(area.horizontalScrollBar()->value(), c.expected) << c.left;
        EXPECT_EQ(area.verticalScrollBar()->value(), c.expected) << c.left;
        previous = c.expected;
    }
    QWidget plain;
    const RECT object{0, 0, 1, 1};
    // A widget that is not a scroll area gives 0.
    EXPECT_EQ(ScrollToObjectPos(&plain, &object, 0, 100, 0, 100, 1), 0);
}

// A null font measures with the widget's own font, so a 40-pixel font must come out wider and
// taller. A null widget gives 0.
TEST(ComputeWindowTextExtent, MeasuresInTheGivenOrTheWindowsFont)
{
    QWidget w;
    QFont big = w.font();
    big.setPixelSize(40);
    SIZE small{}, large{};
    ASSERT_EQ(ComputeWindowTextExtent(&w, u"Versehall", &small, nullptr), 1);
    ASSERT_EQ(ComputeWindowTextExtent(&w, u"Versehall", &large, &big), 1);
    EXPECT_GT(small.cx, 0);
    EXPECT_GT(large.cx, small.cx);
    EXPECT_GT(large.cy, small.cy);
    EXPECT_EQ(ComputeWindowTextExtent(nullptr, u"x", &small, nullptr), 0);
}

}  // namespace
