// The pane layout as pure functions: slot assignment, style normalisation, rectangles, focus
// cycling, highlight colours and the rules of a splitter drag.
#include "app/control/panelayout.h"

#include "tests/control/rectprint.h"

#include <gtest/gtest.h>

namespace {

// Each expected slot content is a pane's style bit together with its kind flag, the form in which
// SlotContentOf reports a pane.
constexpr uint32_t kTree = 0x1 | PaneKindTree;
constexpr uint32_t kTable = 0x2 | PaneKindTable;
constexpr uint32_t kDoc = 0x4 | PaneKindDocument;

// Side by side, a second pane goes to the second slot and a third to the bottom; stacked with two
// panes, the second goes to the bottom slot and the second slot stays empty, while three panes
// fill the same slots either way.
TEST(SlotContent, StyleAgainstArrangement)
{
    struct Case {
        const char* name;
        uint32_t style;
        uint32_t left, second, bottom;
    };
    const Case cases[] = {
        {"tree table doc", 0x7, kTree, kTable, kDoc},
        {"tree table doc stacked", 0x7 | PaneStyleStacked, kTree, kTable, kDoc},
        {"tree table", 0x3, kTree, kTable, 0},
        {"tree table stacked", 0x3 | PaneStyleStacked, kTree, 0, kTable},
        {"tree doc", 0x5, kTree, kDoc, 0},
        {"tree doc stacked", 0x5 | PaneStyleStacked, kTree, 0, kDoc},
        {"table doc", 0x6, kTable, kDoc, 0},
        {"table doc stacked", 0x6 | PaneStyleStacked, kTable, 0, kDoc},
        {"tree only", 0x1, kTree, 0, 0},
        {"table only stacked", 0x2 | PaneStyleStacked, kTable, 0, 0},
        {"doc only", 0x4, kDoc, 0, 0},
        {"second doc bit", 0x41, kTree, 0x40 | PaneKindDocument, 0},
        {"alt table", 0x9, kTree, 0x8 | PaneKindTable, 0},
        {"table wins over alt", 0xB, kTree, kTable, 0},
        {"nothing", 0x2000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SlotContentOf(c.style, PaneSlotLeft), c.left);
        EXPECT_EQ(SlotContentOf(c.style, PaneSlotSecond), c.second);
        EXPECT_EQ(SlotContentOf(c.style, PaneSlotBottom), c.bottom);
    }
    // A slot of 0 or a combination of slots gives the whole style back, and an unknown slot bit
    // gives 0.
    EXPECT_EQ(SlotContentOf(0x7, 0), 0x7u);
    EXPECT_EQ(SlotContentOf(0x7, PaneSlotLeft | PaneSlotSecond), 0x7u);
    EXPECT_EQ(SlotContentOf(0x7, 0x8000000), 0u);
    // PaneSlotOf answers for a kind flag; a bare style bit without its kind is not recognised and
    // gives 0.
    EXPECT_EQ(PaneSlotOf(0x7, PaneKindDocument), uint32_t(PaneSlotBottom));
    EXPECT_EQ(PaneSlotOf(0x7, 0x4), 0u) << "not a pane kind";
}

// Normalisation adds each present pane's kind flag and slot bit, fills an empty style with three
// default panes, keeps one bit where two conflict, and turns a pane's caption bit into its slot's
// caption bit only when the pane has a slot.
TEST(NormalizePaneStyle, Table)
{
    struct Case {
        const char* name;
        uint32_t requested;
        uint32_t expected;
    };
    const Case cases[] = {
        {"the control's style", 0x2083,
         0x2080 | kTree | PaneSlotLeft | kTable | PaneSlotSecond},
        {"empty style becomes 0x2043", 0,
         0x2040 | kTree | PaneSlotLeft | kTable | PaneSlotSecond | 0x40 | PaneKindDocument |
             PaneSlotBottom},
        {"table wins over alt table", 0x0B, kTree | PaneSlotLeft | kTable | PaneSlotSecond},
        {"stacked wins over side by side", 0x3003,
         PaneStyleStacked | kTree | PaneSlotLeft | kTable | PaneSlotBottom},
        {"tree caption", 0x2283,
         0x2080 | kTree | PaneSlotLeft | kTable | PaneSlotSecond | PaneStyleTreeCaption |
             PaneStyleLeftCaption},
        {"table caption in the bottom slot", 0x1403,
         PaneStyleStacked | kTree | PaneSlotLeft | kTable | PaneSlotBottom |
             PaneStyleTableCaption | PaneStyleBottomCaption},
        {"caption of a pane without a slot", 0x0803,
         PaneStyleDocumentCaption | kTree | PaneSlotLeft | kTable | PaneSlotSecond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On failure the actual value is printed in hex so the differing bits can be read off.
        EXPECT_EQ(NormalizePaneStyle(c.requested), c.expected)
            << std::hex << NormalizePaneStyle(c.requested);
    }
}

// A layout with the slots of a style, each slot with a window.
PaneLayoutInput inputFor(uint32_t requested, int width, int height)
{
    PaneLayoutInput in;
    // The style is normalised first, as the control would before laying out, and every slot is
    // given a window so none counts as empty.
    in.style = NormalizePaneStyle(requested);
    in.client = RECT{0, 0, width, height};
    for (int i = 0; i < 3; ++i)
        in.slotHasWindow[i] = true;
    return in;
}

TEST(ComputePaneLayout, FirstLayoutOfAllThreePanes)
{
    PaneLayoutInput in = inputFor(0x7, 1000, 700);
    PaneLayout out = ComputePaneLayout(in);
    EXPECT_EQ(out.bottomArrangement, BottomUnderSecond);
    // The deflated area runs from (3,1) to (997,699); the column band is 4 wide and starts 243
    // right of its left edge.
    EXPECT_EQ(out.columnSplitter, (RECT{3 + 243, 1, 3 + 243 + 4, 699}));
    // Half the deflated height below the left caption's top, under the second slot only.
    EXPECT_EQ(out.rowSplitter, (RECT{250, 1 + 349, 997, 1 + 349 + 4}));
    // Each pane ends where a band begins: the left pane at 246, the second pane at the row band's
    // top 350, and the bottom pane starts at the band's bottom 354, all reaching down to 699.
    EXPECT_EQ(out.leftPane, (RECT{3, 1, 246, 699}));
    EXPECT_EQ(out.secondPane, (RECT{250, 1, 997, 350}));
    EXPECT_EQ(out.bottomPane, (RECT{250, 354, 997, 699}));
    // No slot is hidden on a first layout with every slot filled.
    EXPECT_EQ(out.hiddenSlots, 0u);
}

TEST(ComputePaneLayout, ArrangementsAndCaptions)
{
    PaneLayoutInput in = inputFor(0x7 | PaneStyleTreeCaption | PaneStyleDocumentCaption, 1000, 700);
    in.captionHeight[0] = 36;
    in.captionHeight[2] = 20;
    in.bottomArrangement = BottomUnderLeft;
    PaneLayout out = ComputePaneLayout(in);
    // The left caption runs its 36 rows from 1 to 37, and the left pane starts under it.
    EXPECT_EQ(out.leftCaption, (RECT{3, 1, 283, 37}));
    EXPECT_EQ(out.secondCaption, (RECT{287, 1, 997, 1})) << "no caption: zero height";
    EXPECT_EQ(out.columnSplitter, (RECT{283, 1, 287, 699}));
    // Under the left slot, the row band spans only the left column, 3 to 283, and the bottom
    // caption's 20 rows run from 354 to 374.
    EXPECT_EQ(out.rowSplitter, (RECT{3, 350, 283, 354}));
    EXPECT_EQ(out.leftPane, (RECT{3, 37, 283, 350}));
    EXPECT_EQ(out.secondPane, (RECT{287, 1, 997, 699}));
    EXPECT_EQ(out.bottomCaption, (RECT{3, 354, 283, 374}));
    EXPECT_EQ(out.bottomPane, (RECT{3, 374, 283, 699}));

    // Spanning both columns, the row band crosses the full width, and the column band and the
    // second pane stop at the band's top, 350.
    in.bottomArrangement = BottomSpansBoth;
    out = ComputePaneLayout(in);
    EXPECT_EQ(out.rowSplitter, (RECT{3, 350, 997, 354}));
    EXPECT_EQ(out.columnSplitter.bottom, 350);
    EXPECT_EQ(out.secondPane.bottom, 350);
}

// At 150 high, half the deflated height would be 74; the band is held 100 below the top instead,
// so it runs from 101 to 105.
TEST(ComputePaneLayout, LowControlPlacesTheRowBandAtLeast100Down)
{
    PaneLayout out = ComputePaneLayout(inputFor(0x7, 600, 150));
    EXPECT_EQ(out.rowSplitter.top, 1 + 100);
    EXPECT_EQ(out.rowSplitter.bottom, 105);
}

// At 90 high a band 100 down would leave the area, so it sits at the bottom, 85 to 89, with the
// bottom slot still counted as shown.
TEST(ComputePaneLayout, RowBandThatWouldLeaveTheAreaSitsAtTheBottom)
{
    PaneLayoutInput in = inputFor(0x7 | PaneStyleTreeCaption, 600, 90);
    in.captionHeight[0] = 36;
    PaneLayout out = ComputePaneLayout(in);
    EXPECT_EQ(out.rowSplitter, (RECT{250, 85, 597, 89}));
    EXPECT_EQ(out.hiddenSlots, 0u);
}

// With only the tree, both bands collapse to zero width or height on the deflated right and bottom
// edges, 997 and 699.
TEST(ComputePaneLayout, TreeOnlyFillsTheClientArea)
{
    PaneLayout out = ComputePaneLayout(inputFor(0x1, 1000, 700));
    EXPECT_EQ(out.columnSplitter.left, 997);
    EXPECT_EQ(out.columnSplitter.right, 997);
    EXPECT_EQ(out.leftPane, (RECT{3, 1, 997, 699}));
    EXPECT_EQ(out.bottomArrangement, BottomSpansBoth);
    EXPECT_EQ(out.rowSplitter.top, 699);
    EXPECT_EQ(out.rowSplitter.bottom, 699);
}

// A slot without a window counts as empty, so the left pane spreads to the right edge as if the
// tree were alone.
TEST(ComputePaneLayout, SecondSlotWithoutWindowCountsAsEmpty)
{
    PaneLayoutInput in = inputFor(0x3, 800, 600);
    in.slotHasWindow[1] = false;
    PaneLayout out = ComputePaneLayout(in);
    EXPECT_EQ(out.columnSplitter.left, 797);
    EXPECT_EQ(out.leftPane.right, 797);
}

// The cases show clients 6 wide or 2 high left as they are, while 7 by 3 loses 3 columns and 1 row
// on each side and ends as a single pixel.
TEST(ComputePaneLayout, SmallClientIsNotDeflated)
{
    struct Case {
        const char* name;
        int width, height;
        RECT left;
    };
    const Case cases[] = {
        {"6 wide", 6, 100, RECT{0, 0, 6, 100}},
        {"2 high", 100, 2, RECT{0, 0, 100, 2}},
        {"7 by 3", 7, 3, RECT{3, 1, 4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComputePaneLayout(inputFor(0x1, c.width, c.height)).leftPane, c.left);
    }
}

// Drags the column band to a new left edge and lays out again, as the control does.
PaneLayoutInput dragColumn(const PaneLayoutInput& previous, const PaneLayout& laid, int left)
{
    RECT track = laid.columnSplitter;
    // Offset 0 puts the band's left edge at the given x, clamped inside the client area.
    track = TrackBandAt(TrackColumn, track, 0, POINT{left, 10}, previous.client,
                        laid.leftCaption.top);
    SplitterDragEnd e = EndSplitterDragOf(TrackColumn, track, laid.columnSplitter, previous.client,
                                          laid.hiddenSlots, false, true, RECT{});
    // The next input keeps the previous one and takes the band and hidden bits from the drag end,
    // and the row band and arrangement from the laid-out result, so that only the column changes.
    PaneLayoutInput next = previous;
    next.columnSplitter = e.band;
    next.hiddenSlots = e.hiddenSlots;
    next.bottomArrangement = laid.bottomArrangement;
    next.rowSplitter = laid.rowSplitter;
    return next;
}

TEST(ComputePaneLayout, SlotDraggedToTheEdgeStaysHidden)
{
    PaneLayoutInput in = inputFor(0x3, 1000, 700);
    PaneLayout out = ComputePaneLayout(in);
    ASSERT_EQ(out.columnSplitter.left, 283);

    in = dragColumn(in, out, 5000);  // as far right as the band goes
    // Tracked to 5000 the band is held at the client's right, and the layout places it at the
    // deflated right edge, 993 to 997, with the second slot hidden.
    out = ComputePaneLayout(in);
    EXPECT_EQ(out.hiddenSlots, uint32_t(PaneSlotSecond));
    EXPECT_EQ(out.columnSplitter, (RECT{993, 1, 997, 699}));

    // A resize keeps the slot hidden and the band at the new right edge.
    in.client = RECT{0, 0, 1200, 800};
    // The band and the hidden bits are fed back as the control keeps them between layouts; the new
    // right edge is 1200-3=1197.
    in.columnSplitter = out.columnSplitter;
    in.hiddenSlots = out.hiddenSlots;
    out = ComputePaneLayout(in);
    EXPECT_EQ(out.hiddenSlots, uint32_t(PaneSlotSecond));
    EXPECT_EQ(out.columnSplitter, (RECT{1193, 1, 1197, 799}));
    in.columnSplitter = out.columnSplitter;
    out = ComputePaneLayout(in);
    EXPECT_EQ(out.hiddenSlots, uint32_t(PaneSlotSecond)) << "a second layout changes nothing";

    // A drag that ends away from the edge shows it again.
    in = dragColumn(in, out, 400);
    // Released at 400, away from both edges, the band stays there and the second slot shows again.
    out = ComputePaneLayout(in);
    EXPECT_EQ(out.hiddenSlots, 0u);
    EXPECT_EQ(out.columnSplitter.left, 400);

    // Dragged to the left edge, the left slot hides instead.
    in = dragColumn(in, out, -50);
    // At -50 the band is clamped to the left and laid out at the deflated left edge 3, hiding the
    // left slot.
    out = ComputePaneLayout(in);
    EXPECT_EQ(out.hiddenSlots, uint32_t(PaneSlotLeft));
    EXPECT_EQ(out.columnSplitter, (RECT{3, 1, 7, 799}));
}

TEST(ComputePaneLayout, FloatingDocumentPaneHidesTheBottomSlot)
{
    PaneLayoutInput in = inputFor(0x7, 1000, 700);
    in.docPaneFloating = true;
    // A floating document pane empties the bottom slot, and the row band drops to the deflated
    // bottom, 695 to 699.
    PaneLayout out = ComputePaneLayout(in);
    EXPECT_EQ(out.hiddenSlots, uint32_t(PaneSlotBottom));
    EXPECT_EQ(out.rowSplitter, (RECT{250, 695, 997, 699}));
}

TEST(ComputePaneLayout, RowBandAtTheBottomEdgeHidesTheBottomSlot)
{
    PaneLayoutInput in = inputFor(0x7, 1000, 700);
    PaneLayout out = ComputePaneLayout(in);
    // Tracking clamps to the client's bottom 700, not the deflated 699; the next layout then hides
    // the bottom slot and brings the band back to 699.
    RECT track = TrackBandAt(TrackRow, out.rowSplitter, 0, POINT{500, 5000}, in.client,
                             out.leftCaption.top);
    EXPECT_EQ(track.bottom, 700);
    SplitterDragEnd e = EndSplitterDragOf(TrackRow, track, out.rowSplitter, in.client,
                                          out.hiddenSlots, false, true, RECT{});
    EXPECT_TRUE(e.changed);
    EXPECT_EQ(e.hiddenSlots, 0u) << "a drag to the edge clears no hidden bit";
    in.rowSplitter = e.band;
    in.columnSplitter = out.columnSplitter;
    out = ComputePaneLayout(in);
    EXPECT_EQ(out.hiddenSlots, uint32_t(PaneSlotBottom));
    EXPECT_EQ(out.rowSplitter.bottom, 699);
}

// With the image area the tree caption loses 36 columns, 200 becoming 164 and 44 becoming 8; the
// cases show a caption 40 wide or 4 high keeping its width.
TEST(CaptionRectOf, ShortenedTreeCaptionAndSmallCaptions)
{
    const RECT client{0, 0, 500, 400};
    const uint32_t style = NormalizePaneStyle(0x283);
    struct Case {
        const char* name;
        RECT stored;
        bool imageArea;
        RECT expected;
        bool shown;
    };
    const Case cases[] = {
        {"tree caption loses its image area", RECT{3, 1, 200, 37}, true, RECT{3, 1, 164, 37}, true},
        {"no image area", RECT{3, 1, 200, 37}, false, RECT{3, 1, 200, 37}, true},
        {"41 wide is shortened", RECT{3, 1, 44, 37}, true, RECT{3, 1, 8, 37}, true},
        {"40 wide keeps its width", RECT{3, 1, 43, 37}, true, RECT{3, 1, 43, 37}, true},
        {"4 high keeps its width", RECT{3, 1, 200, 5}, true, RECT{3, 1, 200, 5}, true},
        {"zero height is not shown", RECT{3, 1, 200, 1}, true, RECT{3, 1, 200, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool shown = false;
        EXPECT_EQ(CaptionRectOf(c.stored, client, style, PaneSlotLeft, c.imageArea, &shown),
                  c.expected);
        EXPECT_EQ(shown, c.shown);
    }
    // Starting as true shows that the call sets the flag to false rather than leaving it.
    bool shown = true;
    EXPECT_EQ(CaptionRectOf(RECT{287, 1, 497, 21}, client, style, PaneSlotSecond, true, &shown),
              (RECT{287, 1, 497, 21}));
    EXPECT_FALSE(shown) << "the second slot has no caption bit";
    // Slot 0 gives a zero-height strip across the client's top, not shown.
    EXPECT_EQ(CaptionRectOf(RECT{}, client, style, 0, true, &shown), (RECT{0, 0, 500, 0}));
    EXPECT_FALSE(shown);
}

// Forward goes left, second, bottom and round, backward the other way, skipping slots not shown;
// with only the current slot shown the answer is 0, with no current slot both directions give the
// left slot, and from a slot not shown the one shown slot comes next.
TEST(NextFocusSlot, Table)
{
    constexpr uint32_t L = PaneSlotLeft, S = PaneSlotSecond, B = PaneSlotBottom;
    struct Case {
        uint32_t current, shown, next, previous;
    };
    const Case cases[] = {
        {L, L | S | B, S, B}, {S, L | S | B, B, L}, {B, L | S | B, L, S},
        {L, L | S, S, S},     {S, L | S, L, L},     {L, L, 0, 0},
        {B, L | B, L, L},     {0, 0, L, L},         {S, B, B, B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.current << " among " << c.shown);
        EXPECT_EQ(NextFocusSlot(c.current, c.shown, true), c.next);
        EXPECT_EQ(NextFocusSlot(c.current, c.shown, false), c.previous);
    }
}

// Each row pairs a pane colour with the highlight expected for it; three of them, white and black
// among them, share one highlight.
TEST(HighlightColorFor, Table)
{
    const struct {
        COLORREF pane, highlight;
    } cases[] = {
        {0x67FFFF, 0x94FFDA}, {0xB9FAE3, 0xFFE8BA}, {0xD7F6F5, 0xFFE8BA},
        {0xFFE8C8, 0xC2EEFF}, {0xFFFFFF, 0xC2EEFF}, {0x000000, 0xC2EEFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HighlightColorFor(c.pane), c.highlight) << std::hex << c.pane;
}

// A column band moves to the point's x less the offset, 400-2=398, and stays 4 wide between 0 and
// 800; a row band moves to y less the offset, 300-1=299, not above the caption top passed in, 21,
// and not below 600.
TEST(TrackBandAt, KeepsTheBandInsideTheClientArea)
{
    const RECT client{0, 0, 800, 600};
    const RECT column{280, 1, 284, 599};
    struct Case {
        const char* name;
        int kind;
        POINT p;
        int offset;
        RECT expected;
    };
    const Case cases[] = {
        {"column follows", TrackColumn, {400, 50}, 2, RECT{398, 1, 402, 599}},
        {"column at the left", TrackColumn, {-30, 50}, 2, RECT{0, 1, 4, 599}},
        {"column at the right", TrackColumn, {900, 50}, 2, RECT{796, 1, 800, 599}},
        {"row follows", TrackRow, {10, 300}, 1, RECT{3, 299, 797, 303}},
        {"row not above the caption", TrackRow, {10, -40}, 1, RECT{3, 21, 797, 25}},
        {"row at the bottom", TrackRow, {10, 900}, 1, RECT{3, 596, 797, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT band = c.kind == TrackColumn ? column : RECT{3, 200, 797, 204};
        EXPECT_EQ(TrackBandAt(c.kind, band, c.offset, c.p, client, 21), c.expected);
    }
}

TEST(EndSplitterDragOf, Rules)
{
    const RECT client{0, 0, 800, 600};
    const RECT column{280, 1, 284, 599};
    const RECT hiddenBoth = RECT{};

    // Released where it started: nothing changes and the layout does not run again.
    SplitterDragEnd e = EndSplitterDragOf(TrackColumn, column, column, client,
                                          PaneSlotSecond | PaneSlotLeft, false, true, hiddenBoth);
    EXPECT_FALSE(e.changed);
    EXPECT_EQ(e.hiddenSlots, uint32_t(PaneSlotSecond | PaneSlotLeft));

    // All the way to the left: the tree pane counts as switched off and comes back at 100.
    e = EndSplitterDragOf(TrackColumn, RECT{0, 1, 4, 599}, column, client, PaneSlotSecond, false,
                          true, hiddenBoth);
    EXPECT_TRUE(e.changed);
    EXPECT_FALSE(e.treePaneShown);
    // The saved band is placed at 100 with the dragged band's width and height.
    EXPECT_EQ(e.savedColumnSplitter, (RECT{100, 1, 104, 599}));
    EXPECT_EQ(e.hiddenSlots, 0u) << "the right edge is not reached: the second slot shows";

    // To the right edge: the second slot's bit is kept; the left slot's cleared.
    e = EndSplitterDragOf(TrackColumn, RECT{796, 1, 800, 599}, column, client, PaneSlotLeft, false,
                          false, hiddenBoth);
    // Ending on the right edge keeps the tree pane shown and saves the dragged band as it is.
    EXPECT_TRUE(e.treePaneShown);
    EXPECT_EQ(e.savedColumnSplitter, (RECT{796, 1, 800, 599}));
    EXPECT_EQ(e.hiddenSlots, 0u);

    // A row drag above the bottom edge docks a floating document pane and shows the slot.
    const RECT row{3, 400, 797, 404};
    e = EndSplitterDragOf(TrackRow, RECT{3, 300, 797, 304}, row, client, PaneSlotBottom, true,
                          true, hiddenBoth);
    // A floating pane is docked and its hidden bottom bit cleared.
    EXPECT_TRUE(e.dockDocPane);
    EXPECT_EQ(e.hiddenSlots, 0u);
    e = EndSplitterDragOf(TrackRow, RECT{3, 300, 797, 304}, row, client, PaneSlotBottom, false,
                          true, hiddenBoth);
    EXPECT_FALSE(e.dockDocPane) << "a docked pane stays as it is";
}

}  // namespace
