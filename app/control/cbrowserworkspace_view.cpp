// The open view as the tree pane sees it: the selected item, the result flags, building the
// view's tree, re-reading a node, the tree images and closing the view.
#include "app/control/cbrowserworkspace.h"

#include "app/control/cquorvanectrl.h"
#include "app/control/cworkspacetreectrl.h"
#include "platform/qtstring.h"

HTREEITEM CBrowserWorkspace::GetSelectedItem()
{
    if (!HasOpenView())
        return nullptr;
    CWorkspaceTreeCtrl* tree = GetTreeCtrl();
    return tree ? tree->GetCurrentNode() : nullptr;
}

BOOL CBrowserWorkspace::HasFlag(DWORD mask)
{
    return HasOpenView() && (m_Workspace[0].resultFlags & mask) != 0;
}

HTREEITEM CBrowserWorkspace::BuildSelectedQuery()
{
    // GetTreeCtrl binds the first record to the tree pane, so the tree is built there.
    if (!GetTreeCtrl())
        return nullptr;
    return static_cast<HTREEITEM>(
        FillWorkspaceTree(&m_Workspace[0], m_chQuote, platform::u16ptr(m_strConstTable)));
}

BOOL CBrowserWorkspace::RefreshNode(HTREEITEM item)
{
    CWorkspaceTreeCtrl* tree = GetTreeCtrl();
    if (!item || !tree)
        return FALSE;
    if (!HasOpenView())
        return TRUE;
    ViewTreeNode* node = tree->GetNodeParam(item);
    tree->DeleteChildNodes(item);
    qvwt_ReleaseAllChildItems(node);
    if (!tree->GetFirstChild(item) && m_pCtrl)
        m_pCtrl->LoadChildNodes(item, FALSE);
    return TRUE;
}

void CBrowserWorkspace::RebuildTreeImages()
{
    // The tree shows the level images only: they start the list, so their base is 0.
    m_Workspace[0].levelImageBase = 0;
}

int32_t CBrowserWorkspace::CloseView(BOOL disconnect)
{
    m_Workspace[0].rootEntry = nullptr;
    if (m_pCtrl)
        m_pCtrl->m_bPrinting = 0;
    // The tree's items point at the view's nodes: they go before the nodes are released.
    if (HasOpenView() && m_pCtrl)
        m_pCtrl->ClearTree();
    m_bViewOpen = FALSE;
    const int32_t result = qvw_CloseView(&m_Workspace[0], disconnect);
    qvw_CloseView(&m_Workspace[1], disconnect);
    qvw_CloseView(&m_Workspace[2], disconnect);
    m_strViewDefPath.clear();
    m_strViewDefFile.clear();
    qvw_SetViewName(&m_Workspace[0], nullptr);
    UpdateFrameTitle();
    return result;
}
