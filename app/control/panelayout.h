// The pane layout of the control as pure functions: which pane sits in which slot, where the slot
// captions, panes and splitter bands lie, how the focus steps between slots and how a splitter
// drag ends. CQuorvaneCtrl applies the results to its windows.
#pragma once

#include "platform/types.h"

#include <cstdint>

// A slot of the control; single bits so that they combine with the pane style.
enum PaneSlot : uint32_t {
    PaneSlotLeft = 0x1000000,    // left slot
    PaneSlotSecond = 0x2000000,  // second slot, right of the left slot
    PaneSlotBottom = 0x4000000,  // bottom slot
};

// A kind of pane shown in a slot.
enum PaneKind : uint32_t {
    PaneKindTree = 0x4000,       // the tree pane
    PaneKindTable = 0x8000,      // the tab window with the table pane
    PaneKindDocument = 0x10000,  // the document pane
};

// Bits of the control's pane style word.
enum PaneStyle : uint32_t {
    PaneStyleTree = 0x1,
    PaneStyleTable = 0x2,
    PaneStyleDocument = 0x4,
    PaneStyleAltTable = 0x8,
    PaneStyleAltDocument = 0x40,
    PaneStyleTreeCaption = 0x200,
    PaneStyleTableCaption = 0x400,
    PaneStyleDocumentCaption = 0x800,
    PaneStyleStacked = 0x1000,
    PaneStyleSideBySide = 0x2000,
    PaneStyleLeftCaption = 0x20000,
    PaneStyleSecondCaption = 0x40000,
    PaneStyleBottomCaption = 0x80000,
};

// Bottom slot arrangements (m_nBottomArrangement).
enum : int32_t {
    BottomSpansBoth = 2,       // under both upper slots
    BottomUnderSecond = 4,     // under the second slot; the left slot runs to the bottom
    BottomUnderLeft = 8,       // under the left slot; the second slot runs to the bottom
};

// Splitter drag kinds (m_nTrackMode); -1 marks the release after a double click.
enum : int32_t { TrackNone = 0, TrackColumn = 1, TrackRow = 2, TrackSwallowRelease = -1 };

// ---- Rectangles ---------------------------------------------------------------------------------

inline int32_t RectWidth(const RECT& r) { return r.right - r.left; }
inline int32_t RectHeight(const RECT& r) { return r.bottom - r.top; }
// True when the rectangle has no area (width or height not above 0).
inline bool IsRectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool EqualRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Right and bottom edges are outside the rectangle.
inline bool PtInRect(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
inline RECT InflatedRect(RECT r, int32_t dx, int32_t dy)
{
    return RECT{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}

// ---- Slot contents ------------------------------------------------------------------------------

// The first pane bit of the priority list 1, 2, 8, 64, 4 that the mask holds; 0 when none.
uint32_t PickContentKindOf(uint32_t mask);

// The content of a slot under a style: the pane bit(s) together with the PaneKind; the style
// itself for 0 and for left and second together; 0 for any other value.
uint32_t SlotContentOf(uint32_t style, uint32_t slot);

// The first of left, second, bottom whose content holds the kind; 0 when none or when kind is not
// a PaneKind.
uint32_t PaneSlotOf(uint32_t style, uint32_t kind);

// The style word that the pane layout keeps for a requested style: the exclusive bits resolved,
// the slot contents and slot bits added, and the caption bits of the slots whose panes were asked
// to show captions. A style that gives no slot a pane becomes 0x2043 first.
uint32_t NormalizePaneStyle(uint32_t requested);

// ---- Captions -----------------------------------------------------------------------------------

// The caption bit of a slot (PaneStyleLeftCaption ...); 0 for other values.
uint32_t SlotCaptionBit(uint32_t slot);

// The caption rectangle the control shows for a slot: the stored caption, shortened by the
// 36-pixel image area when it is the tree's caption and large enough. *shown tells whether the
// caption is shown with an area.
RECT CaptionRectOf(const RECT& stored, const RECT& client, uint32_t style, uint32_t slot,
                   bool treeImageArea, bool* shown);

// ---- Layout -------------------------------------------------------------------------------------

struct PaneLayoutInput {
    uint32_t style = 0;                   // m_dwPaneStyle, slot and caption bits included
    uint32_t hiddenSlots = 0;             // m_dwHiddenSlots before the layout
    int32_t bottomArrangement = BottomUnderSecond;
    int32_t splitterWidth = 4;
    RECT client{};                        // the control's client rectangle, not deflated
    bool slotHasWindow[3] = {};           // left, second, bottom
    bool docPaneFloating = false;
    int32_t captionHeight[3] = {};        // left, second, bottom
    RECT columnSplitter{};                // the bands as the last layout left them
    RECT rowSplitter{};
};

struct PaneLayout {
    uint32_t hiddenSlots = 0;
    int32_t bottomArrangement = BottomUnderSecond;
    RECT columnSplitter{};
    RECT rowSplitter{};
    RECT leftPane{}, secondPane{}, bottomPane{};
    RECT leftCaption{}, secondCaption{}, bottomCaption{};
};

// Computes every rectangle of the layout. A band keeps its place between layouts; an empty band
// is placed anew, and a band at the far edge hides the slot behind it.
PaneLayout ComputePaneLayout(const PaneLayoutInput& in);

// ---- Focus and colours --------------------------------------------------------------------------

// The slot that FocusNextPane (forward) or FocusPreviousPane moves to from the current slot,
// chosen among the shown slots; the left slot when no slot holds the focus; 0 when there is none.
uint32_t NextFocusSlot(uint32_t current, uint32_t shownSlots, bool forward);

// The highlight colour that goes with a pane colour.
COLORREF HighlightColorFor(COLORREF pane);

// ---- Splitter drag ------------------------------------------------------------------------------

// The band of a drag at point p: the band moved by the pointer, kept inside the client area
// (not deflated) and, for the row band, not above the left caption's top.
RECT TrackBandAt(int32_t kind, const RECT& band, int32_t offset, POINT p, const RECT& client,
                 int32_t leftCaptionTop);

struct SplitterDragEnd {
    bool changed = false;          // the band moved: the layout runs again
    RECT band{};                   // the new column or row band
    uint32_t hiddenSlots = 0;
    bool treePaneShown = true;     // column drags only
    RECT savedColumnSplitter{};    // column drags only
    bool dockDocPane = false;      // row drags only: a floating document pane docks
};

// What the release of a drag does: kind TrackColumn or TrackRow, the tracked band, the band the
// layout holds, the client rectangle (not deflated) and the hidden slots.
SplitterDragEnd EndSplitterDragOf(int32_t kind, const RECT& track, const RECT& current,
                                  const RECT& client, uint32_t hiddenSlots, bool docPaneFloating,
                                  bool treePaneShown, const RECT& savedColumnSplitter);
