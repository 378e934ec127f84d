// The control's tree node operations: filling the tree from the open view, loading children on
// demand, expanding one node or all of them (stoppable), collapsing, clearing, the tree's images,
// and the handling of the tree pane's notifications.
#include "app/control/cquorvanectrl.h"

#include "app/control/cbrowserworkspace.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/panes/cdocpane.h"
#include "app/panes/ctablepane.h"
#include "platform/treenotify.h"

#include <QWidget>

#include <algorithm>
#include <chrono>

namespace {

constexpr int kLevelsPerCycle = 12;
constexpr auto kHookInterval = std::chrono::milliseconds(50);

// Per-thread state of the expansion's polling: the hook and its user value, the time of the last
// poll, and a flag that forces the next poll.
struct ExpandHook {
    CQuorvaneCtrl::ExpandProgressHook hook = nullptr;
    void* user = nullptr;
    std::chrono::steady_clock::time_point last{};
    bool due = true;  // the next item calls the hook whatever the time
};
// thread_local, so each thread keeps its own hook and timing.
thread_local ExpandHook t_expandHook;

// Keeps the interface alive and gives the thread's hook its turn, at most every 50 ms.
void pollExpandHook(CQuorvaneCtrl* ctrl)
{
    ExpandHook& h = t_expandHook;
    const auto now = std::chrono::steady_clock::now();
    // Polls run only when forced or once 50 ms have passed; e.g. calls at 0, 30 and 60 ms with due
    // set run at 0, skip 30 and run at 60.
    if (!h.due && now - h.last < kHookInterval)
        return;
    h.due = false;
    h.last = now;
    // Events are pumped before the hook runs, so the hook sees the interface already brought up to
    // date.
    ctrl->PumpProgress();
    if (h.hook)
        h.hook(ctrl, h.user);
}

}  // namespace

CQuorvaneCtrl::ExpandProgressHook CQuorvaneCtrl::SetExpandProgressHook(ExpandProgressHook hook,
                                                                       void* user)
{
    // Only the previous hook is returned, not its user value; setting a hook forces the next poll
    // to run at once.
    ExpandProgressHook previous = t_expandHook.hook;
    t_expandHook.hook = hook;
    t_expandHook.user = user;
    t_expandHook.due = true;
    return previous;
}

void CQuorvaneCtrl::SetWorkspaceOwner()
{
    if (m_pWorkspace)
        m_pWorkspace->m_pCtrl = this;
    if (m_wndTree)
        m_wndTree->m_pOwner = this;
}

HTREEITEM CQuorvaneCtrl::FillTree()
{
    if (CTablePane* pane = TablePane())
        pane->ClearContents(TRUE);
    ClearTree();
    if (!m_wndTree)
        return nullptr;
    // A tree is built only for an open view: the root comes from the selected query, the current
    // node is expanded, then the root's first three children.
    if (m_pWorkspace && m_pWorkspace->HasOpenView()) {
        m_hViewRootItem = m_pWorkspace->BuildSelectedQuery();
        ExpandSelectedNode(m_wndTree->GetCurrentNode(), FALSE);
        HTREEITEM child = m_wndTree->GetFirstChild(m_hViewRootItem);
        for (int i = 0; i < 3 && child; ++i) {
            ExpandSelectedNode(child, FALSE);
            child = m_wndTree->GetNextSiblingNode(child);
        }
    }
    m_wndTree->setFocus();
    return m_hViewRootItem;
}

void CQuorvaneCtrl::ClearTree()
{
    // Notifications raised while the tree collapses and empties are ignored, since their nodes are
    // being freed; the root handle is cleared afterwards.
    m_bIgnoreTreeNotify = 1;
    if (m_wndTree) {
        m_wndTree->CollapseNode(m_hViewRootItem);
        m_wndTree->EmptyTree();
    }
    m_bIgnoreTreeNotify = 0;
    m_hViewRootItem = nullptr;
}

void CQuorvaneCtrl::LoadChildNodes(HTREEITEM item, BOOL skipRows)
{
    // Nothing loads before a root exists.
    if (!item || !m_hViewRootItem)
        return;
    if (m_pWorkspace && m_pWorkspace->HasOpenView())
        m_pWorkspace->RunNodeQuery(item);
    else
        LoadBrowserChildNodes(item, skipRows);  // the drill-down tree of an open table
}

void CQuorvaneCtrl::ExpandSelectedNode(HTREEITEM item, BOOL skipRows)
{
    if (!item)
        return;
    if (m_wndTree && !m_wndTree->hasFocus())
        m_wndTree->setFocus();
    // Children are loaded only for a node that has none, so a node whose query gave no children is
    // queried again on each expansion.
    if (m_wndTree && !m_wndTree->GetFirstChild(item)) {
        LoadChildNodes(item, skipRows);
        if (m_pWorkspace)
            m_pWorkspace->ExpandTableNode(item);
    }
    if (m_wndTree)
        m_wndTree->ExpandNode(item);
    UpdateNodeLabel(item);
}

void CQuorvaneCtrl::CollapseSelectedNode()
{
    HTREEITEM item = m_wndTree ? m_wndTree->GetCurrentNode() : nullptr;
    if (!item)
        return;
    m_wndTree->CollapseNode(item);
    if (m_pWorkspace)
        m_pWorkspace->CollapseNode(item);
}

void CQuorvaneCtrl::ExpandAllNodes()
{
    // Does nothing while a progress run is active, so one expansion never nests inside another or
    // inside a fetch.
    if (IsProgressRunning())
        return;
    HTREEITEM current = m_wndTree ? m_wndTree->GetCurrentNode() : nullptr;
    DoWaitCursor(1);
    // The stop flag is cleared before the watcher starts, so a stop left by an earlier run does
    // not end this one at once; due makes the first node pump at once.
    m_bStopExpanding = 0;
    StartExpandProgress();
    t_expandHook.due = true;
    ExpandBranch(m_hViewRootItem);
    // The stop flag is raised before StopProgress waits for the watcher, so anything that reads
    // the flag sees the expansion as ended.
    RequestExpandStop();
    StopProgress();
    RequestExpandStop();
    DoWaitCursor(-1);
    if (current && m_wndTree) {
        // A fresh selection notification for the node that was current.
        m_wndTree->SelectNode(nullptr, TVGN_CARET);
        m_wndTree->SelectNode(current, TVGN_CARET);
    }
}

void CQuorvaneCtrl::ExpandBranch(HTREEITEM item)
{
    // Polls and checks for a stop at every node and every child, so a stop request ends the walk
    // within one node.
    pollExpandHook(this);
    if (IsExpandStopRequested() || !item || !m_wndTree)
        return;
    m_wndTree->ExpandNode(item);
    UpdateNodeLabel(item);
    for (HTREEITEM c = m_wndTree->GetFirstChild(item); c; c = m_wndTree->GetNextSiblingNode(c)) {
        pollExpandHook(this);
        if (IsExpandStopRequested())
            return;
        // Each child's children are loaded first with skipRows set, so no row fetches happen; the
        // walk then goes one level down in the second loop.
        ExpandSelectedNode(c, TRUE);
    }
    for (HTREEITEM c = m_wndTree->GetFirstChild(item); c; c = m_wndTree->GetNextSiblingNode(c)) {
        if (IsExpandStopRequested())
            return;
        ExpandBranch(c);
    }
}

BOOL CQuorvaneCtrl::OnTreeNotify(platform::WPARAM, platform::NMHDR* header,
                                 platform::LRESULT* result)
{
    using namespace platform;
    // The result defaults to 0 and the function always returns TRUE; notifications from other
    // windows, or ones arriving while the tree is being cleared, are dropped.
    if (result)
        *result = 0;
    if (!header || m_bIgnoreTreeNotify || !header->hwndFrom || header->hwndFrom != m_wndTree)
        return TRUE;
    const BOOL viewOpen = m_pWorkspace && m_pWorkspace->HasOpenView();

    switch (header->code) {
    case TVN_SELCHANGEDW: {
        HTREEITEM item = reinterpret_cast<NMTREEVIEWW*>(header)->itemNew.hItem;
        if (!item)
            break;
        m_wndTree->viewport()->update();
        m_szText[0] = 0;
        m_wndTree->GetItemLabel(item, m_szText, 511, viewOpen);
        const QString label = QString::fromUtf16(m_szText);
        SetTreeCaptionText(label);
        if (viewOpen)
            SetDocCaptionText(label);
        // The document pane must not refresh itself while the selection road runs.
        CDocPane* doc = DocPane();
        // The busy count is raised to at least 1 and later lowered to no less than 0; e.g. 0 goes
        // to 1 and back to 0.
        if (doc)
            doc->m_nBusy = std::max(doc->m_nBusy + 1, 1);
        if (m_pWorkspace)
            m_pWorkspace->OnNodeSelected(item);
        if (doc)
            doc->m_nBusy = std::max(doc->m_nBusy - 1, 0);
        if (!viewOpen)
            OnBrowserNodeSelected(item);  // tables: the table pane, its tab and the caption
        // Children of a non-root node load lazily on its first selection.
        if (item != m_hViewRootItem && !m_wndTree->GetFirstChild(item)) {
            LoadChildNodes(item, FALSE);
            UpdateNodeLabel(item);
        }
        m_wndTree->setFocus();
        break;
    }
    case TVN_GETDISPINFOW: {
        TVITEMW& it = reinterpret_cast<NMTVDISPINFOW*>(header)->item;
        // With a view open, lParam is a view tree node; for tables it holds the level number
        // instead.
        auto* node = reinterpret_cast<ViewTreeNode*>(it.lParam);
        if ((it.mask & TVIF_TEXT) && viewOpen) {
            const char16_t* label = qvwt_GetLabel(node);
            // A null label is shown as a single space.
            it.pszText = label ? label : u" ";
        }
        if (it.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE)) {
            // The level stays 1 when neither a view nor a row browser is open.
            int32_t level = 1;
            if (viewOpen)
                level = qvw_GetLevel(&m_pWorkspace->m_Workspace[0], node);
            else if (TablePane() && TablePane()->m_hBrowser)
                level = int32_t(it.lParam);  // tables: the item's level number
            const int32_t base = m_pWorkspace ? m_pWorkspace->GetImageBase() : 0;
            it.iImage = TreeViewLevelToImageIndex(level, 0, kLevelsPerCycle, base);
            // The selected image uses variant 1 when the item is selected, 0 otherwise.
            it.iSelectedImage = TreeViewLevelToImageIndex(
                level, (it.state & TVIS_SELECTED) ? 1 : 0, kLevelsPerCycle, base);
        }
        break;
    }
    case NM_RCLICK: {
        // A right-click first selects the node under the cursor so that the popup acts on it; the
        // popup appears even when no node was hit.
        if (HTREEITEM item = m_wndTree->HitTestCursor(nullptr)) {
            m_wndTree->SelectNode(item, TVGN_CARET);
            m_wndTree->viewport()->update();
        }
        ShowPopupMenu(2, 0);
        break;
    }
    case NM_DBLCLK: {
        HTREEITEM node = m_wndTree->GetCurrentNode();
        // A double-click loads children only for a node that has none yet.
        if (node && !m_wndTree->GetFirstChild(node)) {
            LoadChildNodes(node, FALSE);
            if (m_pWorkspace)
                m_pWorkspace->ExpandTableNode(node);
            UpdateNodeLabel(node);
        }
        break;
    }
    case TVN_KEYDOWN: {
        const auto* key = reinterpret_cast<NMTVKEYDOWN*>(header);
        HTREEITEM node = m_wndTree->GetCurrentNode();
        if (!node)
            break;
        if (key->wVKey == VK_RETURN) {
            // Return is marked handled; a childless node is loaded and expanded, any other node
            // toggles between expanded and collapsed.
            if (result)
                *result = 1;
            if (!m_wndTree->GetFirstChild(node))
                ExpandSelectedNode(node, FALSE);
            else if (node->isExpanded())
                m_wndTree->CollapseNode(node);
            else
                m_wndTree->ExpandNode(node);
        } else if (key->wVKey == VK_SPACE) {
            m_wndTree->EnsureNodeVisible(node);
            RECT text{};
            // The root gets no menu, and neither does a node whose text rectangle is not
            // available.
            if (node != m_hViewRootItem && m_wndTree->GetNodeRect(node, &text, TRUE)) {
                // The popup opens under the node's text, on the screen.
                const QPoint at = m_wndTree->viewport()->mapToGlobal(QPoint(text.left, text.bottom));
                if (at.x() >= 0 && at.y() >= 0)
                    ShowTreeLevelMenu(at.x(), at.y(), std::min(int(text.bottom - text.top) + 6, 48));
            }
        }
        break;
    }
    default:
        break;
    }
    return TRUE;
}
