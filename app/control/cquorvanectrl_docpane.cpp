// The control's side of the document pane: its creation in the bottom slot, the commands and
// states the control passes on to it, and floating it in the rollup window and docking it again.
#include "app/control/cquorvanectrl.h"

#include "app/control/screenplacement.h"
#include "app/panes/cdocpane.h"

#include <QEvent>
#include <QTextEdit>

namespace {

// Child id passed to CDocPane::Create when the pane's window is made.
constexpr UINT kDocPaneId = 3;

// Command ids accepted by ExecuteDocPaneWindowCommand, which takes 590 to 596; 595 is handled only
// by that switch's default branch.
constexpr UINT kMaximize = 590, kRestore = 591, kHide = 592, kFloat = 593;
constexpr UINT kLayout2 = 594, kLayout8 = 596;

// Keeps a floating pane over the view area of the rollup that holds it: the rollup lays out only
// its first child (the search pane).
class RollupFollower : public QObject {
public:
    // Parented to the rollup, so deleting the rollup also deletes the follower. It places the pane
    // once at once, then again on every resize or show of the rollup.
    RollupFollower(QWidget* rollup, QWidget* pane) : QObject(rollup), m_rollup(rollup), m_pane(pane)
    {
        rollup->installEventFilter(this);
        Place();
    }

    void Place()
    {
        // Both members are weak pointers, so a rollup or pane deleted elsewhere turns placement
        // into a no-op. Negative sizes from the view rect are clamped to 0.
        if (!m_rollup || !m_pane)
            return;
        RECT r{};
        RollupGetViewRect(m_rollup, &r);
        m_pane->setGeometry(r.left, r.top, std::max(0, RectWidth(r)), std::max(0, RectHeight(r)));
        m_pane->raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_rollup && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
            Place();
        // Returning false lets the rollup still handle the resize or show itself.
        return false;
    }

private:
    QPointer<QWidget> m_rollup;
    QPointer<QWidget> m_pane;
};

}  // namespace

// ---- The pane object and its window ------------------------------------------------------------

CQuorvaneCtrl::DocPaneHolder::DocPaneHolder() : pane(new CDocPane()), alive(pane)
{
}

CQuorvaneCtrl::DocPaneHolder::~DocPaneHolder()
{
    // When alive is clear, the pane is neither touched nor deleted here.
    if (!alive)
        return;
    // The control is going away: the pane must not reach back into it while it is torn down.
    pane->m_pOwner = nullptr;
    pane->m_viewer.m_pOwner = nullptr;
    pane->m_htmlPane.m_pOwner = nullptr;
    delete pane;
}

// Returns the pane only while it is alive and has a window, so callers can test one pointer for
// null.
QWidget* CQuorvaneCtrl::DocPaneWindow() const
{
    CDocPane* pane = DocPane();
    return pane && m_wndDocPane.alive && pane->HasWindow() ? pane : nullptr;
}

// The owner pointers are set again on every layout because DestroyDocPaneWindow and the holder's
// destructor clear them. The window is wanted only when the style has either document bit and the
// document kind has a nonzero slot. It is made lazily, shown only if Create succeeds, and
// destroyed once unwanted; the HTML/record view is toggled in every case.
void CQuorvaneCtrl::LayoutDocPane(uint32_t requestedStyle)
{
    CDocPane* pane = DocPane();
    if (!pane || !m_wndDocPane.alive)
        return;
    pane->m_pOwner = this;
    pane->m_viewer.m_pOwner = this;
    pane->m_htmlPane.m_pOwner = this;
    const bool wanted = (requestedStyle & (PaneStyleDocument | PaneStyleAltDocument)) &&
                        GetPaneSlot(PaneKindDocument) != 0;
    if (wanted && !pane->HasWindow()) {
        if (pane->Create(this, kDocPaneId))
            pane->show();
    } else if (!wanted && pane->HasWindow()) {
        pane->DestroyWindow();
    }
    pane->ToggleHtmlAndRecordView();
}

// The follower is deleted and the float flag cleared before the window goes, so no placement runs
// on a destroyed window and the next layout starts docked. The owners are cleared last.
void CQuorvaneCtrl::DestroyDocPaneWindow()
{
    CDocPane* pane = DocPane();
    if (!pane || !m_wndDocPane.alive)
        return;
    pane->m_hModeWnd = nullptr;
    delete m_docPaneFollower.data();
    m_bDocPaneFloat = 0;
    pane->DestroyWindow();
    pane->m_pOwner = nullptr;
    pane->m_viewer.m_pOwner = nullptr;
    pane->m_htmlPane.m_pOwner = nullptr;
}

// ---- Commands and states passed on to the pane --------------------------------------------------

CQuorvaneCtrl::DocPaneFacts CQuorvaneCtrl::GetDocPaneFacts() const
{
    // Left default-constructed when there is no live pane, so every state test in GetCommandState
    // reads the defaults.
    DocPaneFacts facts;
    CDocPane* pane = DocPane();
    if (!pane || !m_wndDocPane.alive)
        return facts;
    facts.editable = pane->m_bEditable;
    facts.requestedMode = int(pane->m_nRequestedMode);
    facts.mode = pane->m_dwMode;
    facts.viewerWindow = pane->GetViewerWnd() != nullptr;
    facts.modified = pane->IsDocumentModified();
    facts.richEditWindow = pane->m_hRichEdit != nullptr;
    facts.htmlShown = pane->m_bHtmlShown;
    facts.viewerChosen = pane->m_bViewerChosen;
    return facts;
}

// With no live pane the command counts as handled. Ids 490 and 500 toggle views here; every other
// id goes to the pane, and its result is returned.
BOOL CQuorvaneCtrl::ExecuteDocPaneCommand(UINT id)
{
    CDocPane* pane = DocPane();
    if (!pane || !m_wndDocPane.alive)
        return TRUE;
    switch (id) {
    case 490:
        pane->ToggleHtmlAndRecordView();
        return TRUE;
    case 500:
        pane->ToggleHtmlAndViewer();
        return TRUE;
    default:
        return pane->ExecutePaneCommand(id);
    }
}

UINT CQuorvaneCtrl::GetDocPaneCommandState(UINT id)
{
    CDocPane* pane = DocPane();
    // Without a live pane the answer is 1, the disabled bit, so such commands show disabled.
    if (!pane || !m_wndDocPane.alive)
        return 1;
    return pane->GetPaneCommandState(id);
}

// ---- Floating and docking -----------------------------------------------------------------------

BOOL CQuorvaneCtrl::CanDocPaneFloat()
{
    // Floating needs the PaneSlotSecond bit in m_dwPaneStyle and the document pane in the bottom
    // slot. Otherwise the float flag is cleared as a side effect, so even a state query drops a
    // float the layout no longer allows.
    if ((m_dwPaneStyle & PaneSlotSecond) && GetPaneSlot(PaneKindDocument) == PaneSlotBottom)
        return TRUE;
    m_bDocPaneFloat = 0;
    return FALSE;
}

BOOL CQuorvaneCtrl::IsDocPaneFloating()
{
    // All three must hold: floating is possible, the flag is set, and a search rollup exists to
    // hold the pane.
    return CanDocPaneFloat() && m_bDocPaneFloat && m_hSearchRollup;
}

int CQuorvaneCtrl::ExecuteDocPaneWindowCommand(UINT id)
{
    // Returns 0 when floating is impossible, and 1 for ids outside 590–596 or without a live pane.
    // In both cases it returns before touching the layout.
    if (!CanDocPaneFloat())
        return 0;
    if (id < kMaximize || id > kLayout8)
        return 1;
    CDocPane* pane = DocPane();
    if (!pane || !m_wndDocPane.alive)
        return 1;

    // Captured before the switch so the code after it can tell a dock transition from a float
    // transition.
    const BOOL wasFloat = m_bDocPaneFloat;
    const bool floating = IsDocPaneFloating();
    QWidget* rollup = m_hSearchRollup;
    RECT& saved = pane->m_rcSavedSplitter;
    auto hideBottom = [&] {
        saved = m_rcRowSplitter;
        m_dwHiddenSlots |= PaneSlotBottom;
    };
    auto showBottom = [&] {
        m_rcRowSplitter = saved;
        m_dwHiddenSlots &= ~uint32_t(PaneSlotBottom);
    };

    switch (id) {
    case kMaximize:
        // While floating, maximise, restore and hide act on the rollup window and return early,
        // skipping the reparenting and RecalcLayout below. Maximise and restore report whether the
        // rollup was visible before.
        if (floating) {
            const bool wasVisible = rollup->isVisible();
            rollup->showMaximized();
            return wasVisible;
        }
        // The docked maximise saves the splitter and moves it up to the second caption's top with
        // its height kept. With top 300, bottom 304 and caption top 40, it becomes 40 and 44.
        saved = m_rcRowSplitter;
        {
            const int32_t height = RectHeight(m_rcRowSplitter);
            m_rcRowSplitter.top = m_rcSecondCaption.top;
            m_rcRowSplitter.bottom = m_rcRowSplitter.top + height;
        }
        m_dwHiddenSlots &= ~uint32_t(PaneSlotBottom);
        break;
    case kRestore:
        if (floating) {
            const bool wasVisible = rollup->isVisible();
            PlaceOnScreen(rollup);
            rollup->showNormal();
            return wasVisible;
        }
        if (m_rcRowSplitter.top > m_rcSecondCaption.top && !(m_dwHiddenSlots & PaneSlotBottom))
            m_rcRowSplitter = RECT{};  // the layout takes its default split
        else
            m_rcRowSplitter = saved;
        m_dwHiddenSlots &= ~uint32_t(PaneSlotBottom);
        break;
    case kHide:
        if (floating)
            return RollupHideView(rollup);
        hideBottom();
        break;
    case kFloat:
        // Float toggles only when a rollup exists; without one the flag is forced to 0. Floating
        // hides the bottom slot after saving the splitter, and docking restores both.
        m_bDocPaneFloat = m_hSearchRollup ? !m_bDocPaneFloat : 0;
        if (m_bDocPaneFloat)
            hideBottom();
        else
            showBottom();
        break;
    default:  // 594, 595, 596
        // A layout command first docks a floating pane. It then records 594 as BottomSpansBoth,
        // 596 as BottomUnderLeft and 595 as BottomUnderSecond.
        if (floating) {
            m_bDocPaneFloat = 0;
            showBottom();
        }
        m_nBottomArrangement = id == kLayout2 ? BottomSpansBoth
                               : id == kLayout8 ? BottomUnderLeft
                                                : BottomUnderSecond;
        break;
    }

    // On docking, the follower is removed before the pane leaves the rollup. The bottom slot's
    // window is placed 2 pixels inside m_rcBottomPane with its height kept, and the pane is
    // reparented to the control.
    if (wasFloat && !m_bDocPaneFloat) {
        delete m_docPaneFollower.data();
        if (rollup)
            RollupShow(rollup, FALSE);
        if (QWidget* bottom = GetSlotWindow(PaneSlotBottom)) {
            const RECT r = InflatedRect(m_rcBottomPane, -2, -2);
            bottom->setGeometry(r.left, r.top, std::max(0, RectWidth(r)), bottom->height());
        }
        if (pane->HasWindow()) {
            pane->setParent(this);
            pane->show();
        }
        if (rollup)
            RollupResize(rollup);
    } else if (!wasFloat && m_bDocPaneFloat && rollup) {
        // On floating, a follower is made only when the pane has a window, since it positions that
        // window over the rollup's view area.
        if (pane->HasWindow()) {
            pane->setParent(rollup);
            pane->show();
        }
        RollupResize(rollup);
        RollupShow(rollup, TRUE);
        RollupShowView(rollup);
        if (pane->HasWindow())
            m_docPaneFollower = new RollupFollower(rollup, pane);
    }
    // The result of RecalcLayout becomes the command's result.
    return RecalcLayout();
}

CQuorvaneCtrl::FindReplaceHolder::FindReplaceHolder()
{
    FindReplaceStateInit(this);
}

void CQuorvaneCtrl::ApplyDocPaneColor()
{
    if (CDocPane* pane = DocPane(); pane && m_wndDocPane.alive)
        pane->ApplyBackgroundColor();
}

// Replaces window with the pane's active child only when window is the pane window itself.
// DocPaneWindow returned non-null in that case, so DocPane() is not null there. If the pane has no
// active child, window is left unchanged.
void CQuorvaneCtrl::ResolveDocPaneFocus(QWidget*& window) const
{
    QWidget* pane = DocPaneWindow();
    if (!window || window != pane)
        return;
    if (QWidget* child = DocPane()->GetActiveChildWnd())
        window = child;
}

BOOL CQuorvaneCtrl::IsDocumentEditable() const
{
    // False whenever there is no live pane.
    const CDocPane* pane = DocPane();
    return pane && m_wndDocPane.alive && pane->m_bEditable;
}
