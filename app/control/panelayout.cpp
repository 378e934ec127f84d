/*
 * Turns the pane style word into slot contents and computes layout rectangles, focus steps and
 * splitter-drag results, all as pure functions. SlotContentOf decides which pane fills the left,
 * second and bottom slots; PaneSlotOf and NormalizePaneStyle build on it, and NormalizePaneStyle
 * writes slot and caption bits back into the style. ComputePaneLayout reads that style, places the
 * column band and then the row band, and derives captions and panes from them. Its returned bands
 * and hidden slots are what the next call takes as input. TrackBandAt and EndSplitterDragOf handle
 * dragging those bands.
 */
#include "app/control/panelayout.h"

#include <algorithm>

namespace {

// This is the scan order for PaneSlotOf and NormalizePaneStyle; index i lines up with contents[i].
constexpr uint32_t kSlots[3] = {PaneSlotLeft, PaneSlotSecond, PaneSlotBottom};

// The first placement of the column band, from the client area's left edge.
constexpr int32_t kColumnStartUnderSecond = 243;
constexpr int32_t kColumnStart = 280;
// The least distance of a first-placed row band from the left caption's top.
constexpr int32_t kMinRowStart = 100;
// The tree caption's image area at its right end.
constexpr int32_t kTreeImageWidth = 36;

// Collapses an inverted rectangle to zero width or height at its left or top edge. This is needed
// because bands clamped separately can cross.
void clampInverted(RECT& r)
{
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
}

}  // namespace

uint32_t PickContentKindOf(uint32_t mask)
{
    // The trailing zeros never match, since 0 & mask is 0. For example, mask 0x48 yields 8 because
    // 8 comes before 64.
    static constexpr uint32_t kPriority[8] = {1, 2, 8, 64, 4, 0, 0, 0};
    for (uint32_t kind : kPriority) {
        if (kind & mask)
            return kind;
    }
    return 0;
}

uint32_t SlotContentOf(uint32_t style, uint32_t slot)
{
    // The value 0 and left plus second together return the style unchanged.
    if (slot == 0 || slot == (PaneSlotLeft | PaneSlotSecond))
        return style;
    if (slot != PaneSlotLeft && slot != PaneSlotSecond && slot != PaneSlotBottom)
        return 0;

    const uint32_t tree = style & PaneStyleTree;
    // When both table bits are present, the plain table bit wins. Both document bits may stay.
    const uint32_t table = PickContentKindOf(style & (PaneStyleTable | PaneStyleAltTable));
    const uint32_t doc = style & (PaneStyleDocument | PaneStyleAltDocument);
    const bool stacked = style & PaneStyleStacked;
    // A content is the pane bit with its kind, and nothing without the pane bit.
    const uint32_t treeContent = tree ? (tree | PaneKindTree) : 0;
    const uint32_t tableContent = table ? (table | PaneKindTable) : 0;
    const uint32_t docContent = doc ? (doc | PaneKindDocument) : 0;

    // The left slot takes the tree, otherwise the table, otherwise the document.
    uint32_t left = treeContent ? treeContent : tableContent ? tableContent : docContent;
    const bool leftIsTree = treeContent && left == treeContent;
    const bool leftIsDoc = docContent && left == docContent;
    uint32_t second = 0;
    if (left) {
        // Tree and table stacked without a document leaves second empty, so the table drops to the
        // bottom. Tree and table side by side puts the table second and the document (if any) at
        // the bottom.
        if (leftIsTree && table)
            second = (stacked && !doc) ? 0 : tableContent;
        else if (!stacked && !leftIsDoc)
            second = docContent;
    }
    const bool secondIsDoc = docContent && second == docContent;
    uint32_t bottom = 0;
    // The bottom stays empty when the document already sits in the left or second slot.
    if (left && !leftIsDoc && !secondIsDoc) {
        if (!leftIsTree || second || doc)
            bottom = docContent;
        else
            bottom = tableContent;
    }
    switch (slot) {
    case PaneSlotLeft:
        return left;
    case PaneSlotSecond:
        return second;
    default:
        return bottom;
    }
}

uint32_t PaneSlotOf(uint32_t style, uint32_t kind)
{
    // A combined or foreign value returns 0 rather than matching part of a content.
    if (kind != PaneKindTree && kind != PaneKindTable && kind != PaneKindDocument)
        return 0;
    for (uint32_t slot : kSlots) {
        if (SlotContentOf(style, slot) & kind)
            return slot;
    }
    return 0;
}

uint32_t SlotCaptionBit(uint32_t slot)
{
    switch (slot) {
    case PaneSlotLeft:
        return PaneStyleLeftCaption;
    case PaneSlotSecond:
        return PaneStyleSecondCaption;
    case PaneSlotBottom:
        return PaneStyleBottomCaption;
    default:
        return 0;
    }
}

uint32_t NormalizePaneStyle(uint32_t requested)
{
    uint32_t style = requested;
    // When both exclusive bits are present, the table bit beats the alternative table bit, and
    // stacked beats side by side.
    if (style & PaneStyleTable)
        style &= ~uint32_t(PaneStyleAltTable);
    else if (style & PaneStyleAltTable)
        style &= ~uint32_t(PaneStyleTable);
    if (style & PaneStyleStacked)
        style &= ~uint32_t(PaneStyleSideBySide);
    else if (style & PaneStyleSideBySide)
        style &= ~uint32_t(PaneStyleStacked);

    uint32_t contents[3];
    // Recomputes all three contents for the current style and tags each non-empty one with its
    // slot bit. Returns whether any slot got a pane.
    auto ask = [&] {
        bool any = false;
        for (int i = 0; i < 3; ++i) {
            contents[i] = SlotContentOf(style, kSlots[i]);
            if (contents[i]) {
                contents[i] |= kSlots[i];
                any = true;
            }
        }
        return any;
    };
    if (!ask()) {
        // This is the fallback style used when the request fills no slot.
        style = 0x2043;
        ask();
    }
    // Clears the listed bits so the tagged contents can be ORed back in.
    style &= ~uint32_t(PaneStyleTree | PaneStyleTable | PaneStyleTableCaption | PaneKindTree |
                       PaneKindTable | PaneStyleLeftCaption | PaneStyleSecondCaption |
                       PaneSlotLeft | PaneSlotSecond);
    style |= contents[0] | contents[1] | contents[2];

    static constexpr struct {
        uint32_t captionBit;
        uint32_t kind;
    } kCaptions[] = {{PaneStyleTreeCaption, PaneKindTree},
                     {PaneStyleTableCaption, PaneKindTable},
                     {PaneStyleDocumentCaption, PaneKindDocument}};
    // Caption requests are read from requested because the table-caption bit was cleared above. A
    // caption whose pane got no slot is dropped; otherwise both the pane's caption bit and its
    // slot's caption bit are set.
    for (const auto& c : kCaptions) {
        if (!(requested & c.captionBit))
            continue;
        if (uint32_t slot = PaneSlotOf(style, c.kind))
            style |= c.captionBit | SlotCaptionBit(slot);
    }
    return style;
}

RECT CaptionRectOf(const RECT& stored, const RECT& client, uint32_t style, uint32_t slot,
                   bool treeImageArea, bool* shown)
{
    RECT r;
    bool hidden;
    // A value that is not a slot gives a zero-height rectangle at the client's top, and it is
    // hidden.
    if (uint32_t bit = SlotCaptionBit(slot)) {
        r = stored;
        hidden = (style & slot) && !(style & bit);
    } else {
        r = RECT{client.left, client.top, client.right, client.top};
        hidden = true;
    }
    // For example, a 200x20 tree caption loses its 36-pixel image area and becomes 164 wide.
    if (!hidden && treeImageArea && RectHeight(r) > 4 && RectWidth(r) > 40 &&
        slot == PaneSlotOf(style, PaneKindTree))
        r.right -= kTreeImageWidth;
    if (shown)
        *shown = !hidden && RectWidth(r) != 0 && RectHeight(r) != 0;
    return r;
}

PaneLayout ComputePaneLayout(const PaneLayoutInput& in)
{
    PaneLayout out;
    out.hiddenSlots = in.hiddenSlots;
    out.bottomArrangement = in.bottomArrangement;
    const int32_t w = in.splitterWidth;
    auto present = [&](uint32_t slot) { return (in.style & slot) != 0; };
    auto isHidden = [&](uint32_t slot) { return (out.hiddenSlots & slot) != 0; };
    auto hide = [&](uint32_t slot) { out.hiddenSlots |= slot; };
    auto show = [&](uint32_t slot) { out.hiddenSlots &= ~slot; };

    // The margin that the control paints itself: 3 pixels at the sides, 1 at top and bottom.
    RECT client = in.client;
    // The margin is skipped on a client no wider than 6 or no higher than 2.
    if (RectWidth(client) > 6 && RectHeight(client) > 2)
        client = RECT{client.left + 3, client.top + 1, client.right - 3, client.bottom - 1};

    RECT lc = client, sc = client;
    // Captions are clamped to the client's bottom. A slot without its caption bit gets a
    // zero-height caption at the top.
    lc.bottom = (in.style & PaneStyleLeftCaption)
                    ? std::min(lc.top + in.captionHeight[0], client.bottom) : lc.top;
    sc.bottom = (in.style & PaneStyleSecondCaption)
                    ? std::min(sc.top + in.captionHeight[1], client.bottom) : sc.top;
    // The row band is never pushed above the lowest caption edge.
    const int32_t captionBottom = std::max(lc.bottom, sc.bottom);

    if (!present(PaneSlotSecond) || !present(PaneSlotBottom))
        out.bottomArrangement = BottomSpansBoth;

    RECT c = in.columnSplitter;
    // With no second slot, or no window in it, the band collapses to zero width at the right edge,
    // and the left slot takes the whole width.
    if (!present(PaneSlotSecond) || !in.slotHasWindow[1]) {
        c.left = c.right = client.right;
    } else {
        // An empty band with top 0 is a first layout. For example, client left 3 with
        // BottomSpansBoth and width 4 places the band at 283..287.
        if (IsRectEmpty(c) && c.top == 0) {
            int32_t start = out.bottomArrangement == BottomUnderSecond ? kColumnStartUnderSecond
                                                                       : kColumnStart;
            c.left = std::min(client.left + start, client.right);
        } else if (!isHidden(PaneSlotSecond) && c.right < client.right) {
            // A band placed earlier stays put unless it sits at the left edge or the left slot is
            // hidden; then the left slot is hidden and the band moves to the left edge.
            if (!isHidden(PaneSlotLeft) && c.left > client.left) {
                c.left = std::min(c.left, client.right);
            } else {
                hide(PaneSlotLeft);
                show(PaneSlotSecond);
                c.left = client.left;
            }
        } else {
            // A band at the right edge, or a hidden second slot, hides the second slot and pins
            // the band against the right edge.
            hide(PaneSlotSecond);
            show(PaneSlotLeft);
            c.right = client.right;
            c.left = std::max(c.right - w, client.left);
        }
        c.right = std::min(c.left + w, client.right);
    }
    c.top = std::min(lc.top, sc.top);
    lc.left = client.left;
    lc.right = c.left;
    sc.left = c.right;
    sc.right = client.right;
    // Each pane starts under its own caption.
    RECT lp{client.left, lc.bottom, c.left, client.bottom};
    RECT sp{c.right, sc.bottom, client.right, client.bottom};

    RECT r = in.rowSplitter;
    if (!present(PaneSlotBottom) || !in.slotHasWindow[2]) {
        r.top = r.bottom = client.bottom;
    } else {
        // A floating document pane always hides the bottom slot.
        if (in.docPaneFloating)
            hide(PaneSlotBottom);
        if (isHidden(PaneSlotBottom)) {
            r.bottom = client.bottom;
            r.top = std::max(r.bottom - w, captionBottom);
        } else if (IsRectEmpty(r)) {
            // On first placement the band goes at half the client height, but at least 100 below
            // the left caption's top. A client 600 high gives 300; one 150 high gives 100.
            int32_t h = std::max(RectHeight(client) / 2, kMinRowStart);
            r.top = std::min(lc.top + h, client.bottom);
            r.bottom = std::min(r.top + w, client.bottom);
            if (r.bottom >= client.bottom) {
                r.bottom = client.bottom;
                r.top = std::max(client.bottom - w, captionBottom);
            }
        } else if (r.bottom < client.bottom) {
            // A band placed earlier keeps its place, though not above the left caption's top.
            r.top = std::min(std::max(r.top, lc.top), client.bottom);
        } else {
            hide(PaneSlotBottom);
            r.bottom = client.bottom;
            r.top = std::max(client.bottom - w, captionBottom);
        }
        // The band is w high. When the bottom clamp shortens it, its top follows so it never
        // inverts.
        r.bottom = std::min(r.top + w, client.bottom);
        r.top = std::min(r.top, r.bottom);
    }

    r.left = client.left;
    r.right = client.right;
    // The arrangement decides which band runs the full height. Under-second lets the column band
    // and left pane reach the bottom and starts the row band at the column band's right.
    switch (out.bottomArrangement) {
    case BottomUnderSecond:
        c.bottom = client.bottom;
        lp.bottom = client.bottom;
        sp.bottom = r.top;
        r.left = c.right;
        break;
    case BottomUnderLeft:
        c.bottom = client.bottom;
        sp.bottom = client.bottom;
        lp.bottom = r.top;
        r.right = c.left;
        break;
    default:
        // Spanning both stops the column band and both upper panes at the row band.
        c.bottom = r.top;
        lp.bottom = r.top;
        sp.bottom = r.top;
        break;
    }
    clampInverted(r);
    clampInverted(lp);
    clampInverted(sp);
    clampInverted(c);

    // The bottom caption starts under the row band and has zero height without its caption bit.
    RECT bc{r.left, r.bottom, r.right, r.bottom};
    if (in.style & PaneStyleBottomCaption)
        bc.bottom = std::min(bc.top + in.captionHeight[2], client.bottom);
    // The pane's bottom is at least the caption's bottom, so it never inverts.
    RECT bp{r.left, bc.bottom, r.right, std::max(client.bottom, bc.bottom)};

    out.columnSplitter = c;
    out.rowSplitter = r;
    out.leftPane = lp;
    out.secondPane = sp;
    out.bottomPane = bp;
    out.leftCaption = lc;
    out.secondCaption = sc;
    out.bottomCaption = bc;
    return out;
}

uint32_t NextFocusSlot(uint32_t current, uint32_t shownSlots, bool forward)
{
    auto first = [&](uint32_t a, uint32_t b) -> uint32_t {
        if (shownSlots & a)
            return a;
        if (shownSlots & b)
            return b;
        return 0;
    };
    constexpr uint32_t L = PaneSlotLeft, S = PaneSlotSecond, B = PaneSlotBottom;
    // Forward cycles left, second, bottom and skips slots that are not shown; backward runs the
    // other way. The result is 0 when neither other slot is shown, even if the current one is.
    switch (current) {
    case PaneSlotLeft:
        return forward ? first(S, B) : first(B, S);
    case PaneSlotSecond:
        return forward ? first(B, L) : first(L, B);
    case PaneSlotBottom:
        return forward ? first(L, S) : first(S, L);
    default:
        return PaneSlotLeft;
    }
}

COLORREF HighlightColorFor(COLORREF pane)
{
    // Three specific pane colours map to fixed highlights; every other colour gets the default.
    switch (pane) {
    case 0x67FFFF:
        return 0x94FFDA;
    case 0xB9FAE3:
    case 0xD7F6F5:
        return 0xFFE8BA;
    default:
        return 0xC2EEFF;
    }
}

RECT TrackBandAt(int32_t kind, const RECT& band, int32_t offset, POINT p, const RECT& client,
                 int32_t leftCaptionTop)
{
    RECT r = band;
    const int32_t bw = RectWidth(band), bh = RectHeight(band);
    if (kind == TrackColumn) {
        // The band follows the pointer minus the grab offset, clamped first to the left edge and
        // then to the right. For example, p.x 50, offset 2 and width 4 give 48..52. On a client
        // narrower than the band, the right clamp wins.
        int32_t left = std::max(p.x - offset, client.left);
        left = std::min(left, client.right - bw);
        r.left = left;
        r.right = left + bw;
    } else if (kind == TrackRow) {
        // The row band cannot rise above the left caption's top.
        int32_t top = std::max(p.y - offset, leftCaptionTop);
        top = std::min(top, client.bottom - bh);
        r.top = top;
        r.bottom = top + bh;
    }
    return r;
}

SplitterDragEnd EndSplitterDragOf(int32_t kind, const RECT& track, const RECT& current,
                                  const RECT& client, uint32_t hiddenSlots, bool docPaneFloating,
                                  bool treePaneShown, const RECT& savedColumnSplitter)
{
    SplitterDragEnd e;
    e.hiddenSlots = hiddenSlots;
    e.treePaneShown = treePaneShown;
    e.savedColumnSplitter = savedColumnSplitter;
    e.changed = !EqualRect(track, current);
    e.band = track;
    if (kind == TrackColumn) {
        // This tests track.left against 0, not against client.left.
        e.treePaneShown = track.left > 0;
        // The tree pane comes back at least 100 pixels wide.
        RECT saved = track;
        // For example, a track at left 30 that is 4 wide is saved as 100..104.
        saved.left = std::max(track.left, 100);
        saved.right = saved.left + RectWidth(track);
        e.savedColumnSplitter = saved;
        // Only a real move changes visibility: moving off the right edge shows the second slot,
        // and moving off the left edge shows the left slot.
        if (e.changed && track.right < client.right)
            e.hiddenSlots &= ~uint32_t(PaneSlotSecond);
        if (e.changed && track.left > client.left)
            e.hiddenSlots &= ~uint32_t(PaneSlotLeft);
    } else if (kind == TrackRow) {
        // Lifting the row band off the bottom shows the bottom slot and docks a floating document
        // pane.
        if (e.changed && track.bottom < client.bottom) {
            e.dockDocPane = docPaneFloating;
            e.hiddenSlots &= ~uint32_t(PaneSlotBottom);
        }
    }
    return e;
}
