// The control's pane layout: pane creation from a style, slot windows, caption rectangles, the
// positioning of the pane windows, focus cycling and the pane colours.
#include "app/control/cquorvanectrl.h"

#include "app/control/cbrowserworkspace.h"
#include "app/control/paneframes.h"
#include "app/control/syscolors.h"
#include "app/panes/ctablepane.h"
#include "app/panes/ctabletabwnd.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/reader/cbiblesearchdialog.h"
#include "app/reader/cqvsbrowserapp.h"

#include <QApplication>
#include <QTabBar>
#include <QTreeWidget>

namespace {

// Every loop here uses this order: index 0 is the left slot, 1 the second and 2 the bottom. It
// matches windows[], m_bSlotShowsTree and the three caption rects.
constexpr uint32_t kSlots[3] = {PaneSlotLeft, PaneSlotSecond, PaneSlotBottom};

// Ids given by platform::setWindowId to the tree, the tab window and the table pane.
constexpr int kTreeWindowId = 1;
constexpr int kTabWindowId = 2;
constexpr int kTablePaneId = 111;

// Pane colours that 16- and 256-colour screens cannot show.
bool isPaletteScreen()
{
    int colors = qv_GetNumberOfSysColors();
    return colors == 16 || colors == 256;
}

}  // namespace

QWidget* CQuorvaneCtrl::TreeWindow() const
{
    return m_wndTree;
}

QWidget* CQuorvaneCtrl::TabWindow() const
{
    return m_wndTableTab;
}

QWidget* CQuorvaneCtrl::TablePaneWindow() const
{
    return m_wndTablePane;
}

RECT CQuorvaneCtrl::ClientRect() const
{
    return RECT{0, 0, width(), height()};
}

bool CQuorvaneCtrl::IsInsideControl(const QWidget* w) const
{
    if (!w)
        return false;
    // The document pane's window and its children count as inside even when they are not
    // descendants of the control.
    if (isAncestorOf(w))
        return true;
    QWidget* doc = DocPaneWindow();
    return doc && (w == doc || doc->isAncestorOf(w));
}

QWidget* CQuorvaneCtrl::FocusedWindow() const
{
    if (QWidget* f = QApplication::focusWidget())
        return f;
    // Without an active window (offscreen, or while another application is active) the window's
    // own focus widget is the one that gets the focus back.
    return window() ? window()->focusWidget() : nullptr;
}

void CQuorvaneCtrl::RememberFocus()
{
    QWidget* f = FocusedWindow();
    // Focus on the control itself, or outside it, leaves m_hLastFocus unchanged.
    if (f && f != this && IsInsideControl(f))
        m_hLastFocus = f;
}

// ---- Pane creation ------------------------------------------------------------------------------

void CQuorvaneCtrl::LayoutPanes(UINT style)
{
    if (IsDocPaneFloating())
        ExecuteDocPaneWindowCommand(593);

    SetWorkspaceOwner();
    // Every hidden-slot bit, splitter rect and track state is reset, so RecalcLayout below works
    // the splitters out afresh.
    m_dwPaneStyle = NormalizePaneStyle(style);
    m_dwHiddenSlots = 0;

    m_rcSavedColumnSplitter = RECT{};
    m_rcColumnSplitter = RECT{};
    m_rcRowSplitter = RECT{};
    m_rcTrack = RECT{};
    m_nTrackMode = TrackNone;

    // Panes the new style lacks are destroyed and their pointers cleared, because the steps below
    // test them for null to decide what to create.
    if (!(m_dwPaneStyle & PaneStyleTable) && m_wndTablePane) {
        delete m_wndTablePane;
        m_wndTablePane = nullptr;
        delete m_wndTableTab;
        m_wndTableTab = nullptr;
    }
    // This is read before the tree may be destroyed. Search results are refreshed only for a new
    // tab window when no tree existed before and none was created now.
    const bool treeExisted = m_wndTree != nullptr;
    if (!(m_dwPaneStyle & PaneStyleTree) && m_wndTree) {
        ClearTree();
        m_wndTree->DestroyTree();
        m_wndTree = nullptr;
    }
    if (!(m_dwPaneStyle & PaneStyleAltTable) && m_hAltTableWnd) {
        delete m_hAltTableWnd.data();
        m_hAltTableWnd = nullptr;
    }
    bool treeCreated = false;
    if ((m_dwPaneStyle & PaneStyleTree) && !m_wndTree) {
        CreateTreeWindow();
        treeCreated = m_wndTree != nullptr;
        // Images are set up only for a tree created here; an existing tree keeps its lists.
        if (treeCreated)
            InitTreeImages();
    }
    bool tabCreated = false;
    if ((m_dwPaneStyle & PaneStyleTable) && !m_wndTableTab) {
        CreateTabWindow();
        tabCreated = m_wndTableTab != nullptr;
    }
    // ---- docpane: the document pane's window as the style wants it ----
    LayoutDocPane(style);
    // ---- end docpane ----

    UpdatePaneColors();
    // This must come before RecalcLayout, which reads m_bSlotShowsTree for each slot's caption
    // height.
    UpdateCaptionHeights();
    RecalcLayout();

    if (tabCreated && !treeCreated && !treeExisted)
        RefreshSearchResults();

    if (m_pWorkspace && m_pWorkspace->HasOpenView() && m_wndTree)
        FillTree();

    // The saved splitter is the one RecalcLayout has just computed.
    m_rcSavedColumnSplitter = m_rcColumnSplitter;
    if (CTablePane* table = TablePane())
        table->InsertDefaultColumn();
    // Exported pages and record pages refer to the blank image of the export folder.
    theApp.ExtractClearGif();
}

void CQuorvaneCtrl::CreateTreeWindow()
{
    m_wndTree = new CWorkspaceTreeCtrl(this);
    m_wndTree->m_pOwner = this;
    m_wndTree->setHeaderHidden(true);
    m_wndTree->setRootIsDecorated(true);
    m_wndTree->setFrameShape(QFrame::NoFrame);
    platform::setWindowId(m_wndTree, kTreeWindowId);
    // The tree takes the main font only when one exists.
    if (theApp.m_hMainFont)
        m_wndTree->setFont(*theApp.m_hMainFont);
    m_wndTree->show();
}

void CQuorvaneCtrl::CreateTabWindow()
{
    // The tab window comes first because the table pane is taken from it. stackUnder then puts the
    // tab window below the pane where they overlap.
    auto* tabs = new CTableTabWnd(this);
    m_wndTableTab = tabs;
    tabs->m_pOwner = this;
    platform::setWindowId(tabs, kTabWindowId);
    tabs->setFocusPolicy(Qt::NoFocus);
    tabs->setFont(m_captionFonts.GetFont(0));
    tabs->setDrawBase(true);
    tabs->setExpanding(false);
    tabs->SetTab(0, 0, QString());
    tabs->SetCurSel(0);
    tabs->show();

    CTablePane* pane = tabs->TablePane();
    m_wndTablePane = pane;
    pane->m_pOwner = this;
    platform::setWindowId(pane, kTablePaneId);
    // OnCreate runs after the owner and id are set and before the pane is shown.
    pane->OnCreate();
    pane->show();
    tabs->stackUnder(pane);
}

void CQuorvaneCtrl::FitTablePane()
{
    // If the tab window is not a CTableTabWnd, the cast gives null and nothing is fitted.
    if (auto* tabs = qobject_cast<CTableTabWnd*>(m_wndTableTab))
        tabs->FitTablePane(GetPaneSlot(PaneKindTable), m_dwHiddenSlots);
}

void CQuorvaneCtrl::ApplyFonts()
{
    // Without a main font nothing changes, not even the caption fonts. Otherwise the layout is
    // recomputed, since caption heights come from those fonts.
    if (!theApp.m_hMainFont)
        return;
    if (CBibleSearchDialog* pane = SearchDialog())
        pane->ApplyGlobalFonts();
    if (m_wndTree)
        m_wndTree->setFont(*theApp.m_hMainFont);
    m_captionFonts.Create(10, theApp.m_strFontFace, 0);
    if (m_wndTableTab)
        m_wndTableTab->setFont(m_captionFonts.GetFont(0));
    RecalcLayout();
}

// ---- Slots and captions -------------------------------------------------------------------------

QWidget* CQuorvaneCtrl::GetSlotWindow(uint32_t slot) const
{
    // Slot 0 is the control itself. Content bits are tested tree, table, document, then
    // PaneStyleAltTable, so content with several bits yields the first match.
    if (slot == 0)
        return const_cast<CQuorvaneCtrl*>(this);
    uint32_t content = GetSlotContent(slot);
    if (content & PaneStyleTree)
        return m_wndTree;
    if (content & PaneStyleTable)
        return m_wndTableTab;
    if (content & PaneKindDocument)
        return DocPaneWindow();
    if (content & PaneStyleAltTable)
        return m_hAltTableWnd;
    return nullptr;
}

int CQuorvaneCtrl::CountSlotWindows() const
{
    int n = 0;
    for (uint32_t slot : kSlots) {
        // Only slots in the current style that have a window are counted.
        if ((m_dwPaneStyle & slot) && GetSlotWindow(slot))
            ++n;
    }
    return n;
}

QWidget* CQuorvaneCtrl::GetPaneWindow(uint32_t kind) const
{
    switch (kind) {
    case PaneKindTree:
        return m_wndTree;
    case PaneKindTable:
        return m_wndTablePane;
    case PaneKindDocument:
        return DocPaneWindow();
    default:
        return nullptr;
    }
}

BOOL CQuorvaneCtrl::GetSlotCaption(uint32_t slot, QString& text, BOOL secondLine) const
{
    text.clear();
    uint32_t content = GetSlotContent(slot);
    // Slot 0 has no caption. Only the tree has a second line, so a request for the second line of
    // any other pane returns FALSE.
    if (slot != 0 && (content & PaneKindTree))
        text = secondLine ? m_strTreeCaption2 : m_strTreeCaption;
    else if (slot != 0 && !secondLine && (content & PaneKindTable))
        text = m_strTableCaption;
    else if (slot != 0 && !secondLine && (content & PaneKindDocument))
        text = m_strDocCaption;
    return !text.isEmpty();
}

BOOL CQuorvaneCtrl::GetCaptionRect(const RECT& client, RECT* out, uint32_t slot) const
{
    // An unknown slot measures against the whole client area. CaptionRectOf decides whether the
    // caption shows, and out is filled either way.
    const RECT* stored = slot == PaneSlotLeft     ? &m_rcLeftCaption
                         : slot == PaneSlotSecond ? &m_rcSecondCaption
                         : slot == PaneSlotBottom ? &m_rcBottomCaption
                                                  : &client;
    bool shown = false;
    RECT r = CaptionRectOf(*stored, client, m_dwPaneStyle, slot, m_bTreeImageArea, &shown);
    if (out)
        *out = r;
    return shown;
}

BOOL CQuorvaneCtrl::GetDocButtonRect(const RECT& client, RECT& out, BOOL full) const
{
    out = RECT{};
    uint32_t slot = GetPaneSlot(PaneKindDocument);
    if (!slot)
        return FALSE;
    RECT caption;
    // Captions under 20 pixels wide or high get no button. The button is the caption's first 20
    // pixels: a caption {0,0,200,22} gives {0,0,20,22}, or {2,2,18,20} when full is FALSE.
    if (!GetCaptionRect(client, &caption, slot) || RectWidth(caption) < 20 ||
        RectHeight(caption) < 20)
        return FALSE;
    caption.right = caption.left + 20;
    out = full ? caption : InflatedRect(caption, -2, -2);
    return TRUE;
}

BOOL CQuorvaneCtrl::GetTreeImageRect(const RECT& client, RECT& out, BOOL full) const
{
    out = RECT{};
    uint32_t slot = GetPaneSlot(PaneKindTree);
    if (!m_bTreeImageArea || !slot)
        return FALSE;
    RECT shortened;
    BOOL shown = GetCaptionRect(client, &shortened, slot);
    const RECT& whole = slot == PaneSlotLeft     ? m_rcLeftCaption
                        : slot == PaneSlotSecond ? m_rcSecondCaption
                                                 : m_rcBottomCaption;
    // The area runs from the right end of the shortened caption to the right edge of the whole
    // stored caption. A stored right edge of 200 and a shortened one of 160 give x from 160 to
    // 200.
    out = RECT{shortened.right, shortened.top, whole.right, shortened.bottom};
    if (!full)
        out = InflatedRect(out, -2, -2);
    return shown;
}

BOOL CQuorvaneCtrl::UpdateTreeSlotFlags()
{
    return UpdateCaptionHeights();
}

BOOL CQuorvaneCtrl::GetSlotRect(const RECT& client, RECT* out, uint32_t slot) const
{
    return GetCaptionRect(client, out, slot);
}

BOOL CQuorvaneCtrl::GetCaptionIconRect(const RECT& client, RECT& out, BOOL full) const
{
    return GetTreeImageRect(client, out, full);
}

BOOL CQuorvaneCtrl::UpdateCaptionHeights()
{
    BOOL changed = FALSE;
    // The result is TRUE when any slot's tree flag changed; RecalcLayout sizes each caption by
    // these flags.
    for (int i = 0; i < 3; ++i) {
        BOOL showsTree = (GetSlotContent(kSlots[i]) & PaneStyleTree) ? 1 : 0;
        if (showsTree != m_bSlotShowsTree[i]) {
            m_bSlotShowsTree[i] = showsTree;
            changed = TRUE;
        }
    }
    return changed;
}

// ---- Layout -------------------------------------------------------------------------------------

int CQuorvaneCtrl::RecalcLayout()
{
    // Before the control has a window, nothing is laid out and 0 is returned; every other path
    // returns 1.
    if (!m_bHasWindow)
        return 0;
    RememberFocus();

    QWidget* windows[3];
    PaneLayoutInput in;
    in.style = m_dwPaneStyle;
    in.hiddenSlots = m_dwHiddenSlots;
    in.bottomArrangement = m_nBottomArrangement;
    in.splitterWidth = m_nSplitterWidth;
    in.client = ClientRect();
    in.docPaneFloating = IsDocPaneFloating();
    in.columnSplitter = m_rcColumnSplitter;
    in.rowSplitter = m_rcRowSplitter;
    for (int i = 0; i < 3; ++i) {
        windows[i] = GetSlotWindow(kSlots[i]);
        in.slotHasWindow[i] = windows[i] != nullptr;
        in.captionHeight[i] = m_captionFonts.GetCaptionHeight(m_bSlotShowsTree[i]);
    }
    // ComputePaneLayout may hide slots and change the bottom arrangement and the splitters. Its
    // results replace the stored ones before anything is placed.
    const PaneLayout out = ComputePaneLayout(in);
    m_dwHiddenSlots = out.hiddenSlots;
    m_nBottomArrangement = out.bottomArrangement;
    m_rcColumnSplitter = out.columnSplitter;
    m_rcRowSplitter = out.rowSplitter;
    m_rcLeftPane = out.leftPane;
    m_rcSecondPane = out.secondPane;
    m_rcBottomPane = out.bottomPane;
    m_rcLeftCaption = out.leftCaption;
    m_rcSecondCaption = out.secondCaption;
    m_rcBottomCaption = out.bottomCaption;

    // The new splitter and caption areas are repainted even when no pane window gets placed.
    for (const RECT* r : {&m_rcColumnSplitter, &m_rcRowSplitter, &m_rcLeftCaption,
                          &m_rcSecondCaption, &m_rcBottomCaption})
        InvalidatePaneArea(*r);

    int n = CountSlotWindows();
    // With a floating document pane, the bottom slot's window is not counted, bordered or placed.
    if (in.docPaneFloating && windows[2])
        --n;
    if (n < 1)
        return 1;

    InvalidateRectBorder(this, m_rcLeftPane, 2);
    InvalidateRectBorder(this, m_rcSecondPane, 2);
    if (!in.docPaneFloating)
        InvalidateRectBorder(this, m_rcBottomPane, 2);
    // Each window gets its area deflated twice and is hidden while its slot bit is in
    // m_dwHiddenSlots.
    auto place = [&](int i, const RECT& area) {
        if (!windows[i])
            return;
        RECT r;
        DeflateRectTwice(area, r);
        windows[i]->setGeometry(r.left, r.top, RectWidth(r), RectHeight(r));
        windows[i]->setVisible(!(m_dwHiddenSlots & kSlots[i]));
    };
    if (!in.docPaneFloating)
        place(2, m_rcBottomPane);
    place(0, m_rcLeftPane);
    place(1, m_rcSecondPane);
    // The table pane is fitted into the tab window after the slot windows have their final sizes.
    FitTablePane();
    return 1;
}

// ---- Focus --------------------------------------------------------------------------------------

void CQuorvaneCtrl::ResolveFocusWindow(QWidget*& window) const
{
    if (!window)
        return;
    // The tab window takes no focus, so the table pane takes it in its place.
    if (window == m_wndTableTab && m_wndTablePane)
        window = m_wndTablePane;
    // ---- docpane: the document pane's shown child stands for the pane ----
    ResolveDocPaneFocus(window);
    // ---- end docpane ----
}

uint32_t CQuorvaneCtrl::GetFocusedSlot()
{
    // The last focus is refreshed, mapped to its pane's widget and stored. Panes are then searched
    // as tree, table, document; a pane without a slot is skipped, and 0 means no pane holds the
    // focus.
    RememberFocus();
    QWidget* last = m_hLastFocus;
    ResolveFocusWindow(last);
    m_hLastFocus = last;
    if (!last)
        return 0;
    for (uint32_t kind : {PaneKindTree, PaneKindTable, PaneKindDocument}) {
        uint32_t slot = GetPaneSlot(kind);
        QWidget* pane = GetPaneWindow(kind);
        if (slot && pane && (pane == last || pane->isAncestorOf(last)))
            return slot;
    }
    return 0;
}

QWidget* CQuorvaneCtrl::GetFocusTarget()
{
    // Without a focused pane, the target is the left slot's window, mapped the same way.
    if (GetFocusedSlot())
        return m_hLastFocus;
    QWidget* w = GetSlotWindow(PaneSlotLeft);
    ResolveFocusWindow(w);
    return w;
}

void CQuorvaneCtrl::FocusSlot(uint32_t slot)
{
    if (!slot)
        return;
    QWidget* w = GetSlotWindow(slot);
    ResolveFocusWindow(w);
    if (w)
        w->setFocus();
}

uint32_t CQuorvaneCtrl::ShownSlots() const
{
    uint32_t shown = 0;
    for (uint32_t slot : kSlots) {
        // A slot counts as shown when it has a window and is not hidden.
        if (GetSlotWindow(slot) && !(m_dwHiddenSlots & slot))
            shown |= slot;
    }
    return shown;
}

void CQuorvaneCtrl::FocusNextPane()
{
    uint32_t cur = GetFocusedSlot();
    // FocusSlot ignores a 0 result, so the focus then stays where it is.
    FocusSlot(NextFocusSlot(cur, ShownSlots(), true));
}

void CQuorvaneCtrl::FocusPreviousPane()
{
    uint32_t cur = GetFocusedSlot();
    FocusSlot(NextFocusSlot(cur, ShownSlots(), false));
}

// ---- Colours ------------------------------------------------------------------------------------

void CQuorvaneCtrl::SetPaneColor(COLORREF color)
{
    // On 16- or 256-colour screens the requested colour is replaced by the system window colour
    // before it is stored.
    if (isPaletteScreen())
        color = SysColorRef(SysColor::Window);
    m_crPane = color;
    m_brPane = QBrush(ToQColor(color));
    m_brHighlight = QBrush(ToQColor(HighlightColorFor(color)));
    if (m_wndTree) {
        QPalette p = m_wndTree->palette();
        p.setColor(QPalette::Base, ToQColor(color));
        m_wndTree->setPalette(p);
    }
    UpdatePaneColors();
    if (CBibleSearchDialog* pane = SearchDialog())
        pane->UpdateListColors();
    update();
}

void CQuorvaneCtrl::UpdatePaneColors()
{
    // The brushes are rebuilt from the stored colour without the palette-screen check;
    // SetPaneColor applies that check before storing.
    m_brPane = QBrush(ToQColor(m_crPane));
    m_brHighlight = QBrush(ToQColor(HighlightColorFor(m_crPane)));
    if (m_wndTablePane) {
        // Item views (the row list, the record list) paint their base colour: the pane's
        // palette carries both roles down to them.
        QPalette p = m_wndTablePane->palette();
        p.setColor(QPalette::Window, ToQColor(m_crPane));
        p.setColor(QPalette::Base, ToQColor(m_crPane));
        m_wndTablePane->setPalette(p);
        if (CTablePane* pane = TablePane())
            pane->ApplyBackgroundColor();
    }
    // ---- docpane: the document pane takes the colour ----
    ApplyDocPaneColor();
    // ---- end docpane ----
}

void CQuorvaneCtrl::NotifyTablePane()
{
}

int CQuorvaneCtrl::OnPaneHook(intptr_t, intptr_t, intptr_t, intptr_t)
{
    return 0;
}

void CQuorvaneCtrl::InvalidatePaneArea(const RECT& rect)
{
    // Nothing is scheduled before the window exists or for an empty rect.
    if (m_bHasWindow && !IsRectEmpty(rect))
        update(rect.left, rect.top, RectWidth(rect), RectHeight(rect));
}
