// The abstract workspace controller: the owner and tree pane links and the tree operations that
// need no knowledge of the open view.
#include "app/control/cbrowserworkspacebase.h"

#include "app/control/cquorvanectrl.h"
#include "app/control/cworkspacetreectrl.h"

#include <QApplication>

CBrowserWorkspaceBase::CBrowserWorkspaceBase()
    : m_pCtrl(nullptr), m_pTreeCtrl(nullptr), m_nImageBase(0), m_dwFlags(0)
{
}

CBrowserWorkspaceBase::~CBrowserWorkspaceBase() = default;

CWorkspaceTreeCtrl* CBrowserWorkspaceBase::GetTreeCtrl()
{
    // Without an owner window the cached pointer is cleared too, so later direct reads of
    // m_pTreeCtrl see NULL.
    if (!m_pCtrl || !m_pCtrl->HasWindow()) {
        m_pTreeCtrl = nullptr;
        return nullptr;
    }
    // The pointer is cached even while the owner ignores tree notifications, so code that reads
    // m_pTreeCtrl directly still reaches the tree while this returns NULL.
    m_pTreeCtrl = m_pCtrl->TreeCtrl();
    if (m_pCtrl->IsIgnoringTreeNotify())
        return nullptr;
    return m_pTreeCtrl;
}

BOOL CBrowserWorkspaceBase::IsValidItem(HTREEITEM item)
{
    // Also refreshes m_pTreeCtrl, which GetViewNode, CollapseNode and ExpandTableNode read
    // directly right after this check.
    return GetTreeCtrl() && item;
}

HTREEITEM CBrowserWorkspaceBase::GetSelectedItem()
{
    CWorkspaceTreeCtrl* tree = GetTreeCtrl();
    return tree ? tree->GetCurrentNode() : nullptr;
}

BOOL CBrowserWorkspaceBase::HasFlag(DWORD mask)
{
    return (GetFlags() & mask) != 0;
}

tagDEF_ENTRY* CBrowserWorkspaceBase::GetViewNode(HTREEITEM item, int index)
{
    if (!IsValidItem(item))
        return nullptr;
    return qvwt_GetViewNode(m_pTreeCtrl->GetNodeParam(item), index);
}

ViewTreeNode* CBrowserWorkspaceBase::GetSelectedItemData()
{
    HTREEITEM item = GetSelectedItem();
    if (!item || !m_pTreeCtrl)
        return nullptr;
    return m_pTreeCtrl->GetNodeParam(item);
}

ViewTreeNode* CBrowserWorkspaceBase::GetSelectedItemDataIf(DWORD mask)
{
    // Only bit 0x1000 of the mask yields the node: mask 0x1001 returns the selected item's node,
    // mask 0x0001 returns NULL.
    return (mask & 0x1000) ? GetSelectedItemData() : nullptr;
}

BOOL CBrowserWorkspaceBase::SelectTab(int tab)
{
    if (tab < 0)
        return FALSE;
    // The selected item may be NULL here; the derived OpenNode decides what that means.
    return OpenNode(GetSelectedItem(), tab);
}

void CBrowserWorkspaceBase::CollapseNode(HTREEITEM item)
{
    if (!IsValidItem(item))
        return;
    ViewTreeNode* node = m_pTreeCtrl->GetNodeParam(item);
    // Only nodes of kind 1 that carry an entry are handed to the view module to collapse.
    if (node && node->entry && node->kind == 1)
        qvwt_Collapse(node, m_pTreeCtrl, 0);
}

void CBrowserWorkspaceBase::ExpandTableNode(HTREEITEM item)
{
    if (!IsValidItem(item) || !m_pTreeCtrl)
        return;
    qvwt_ExpandTableNode(m_pTreeCtrl, item, GetImageBase(), 0);
}

BOOL CBrowserWorkspaceBase::CloseAll()
{
    // The table closes before the view and its connections; CloseView's result is dropped and TRUE
    // is always returned.
    if (m_pCtrl)
        m_pCtrl->CloseTable();
    CloseView(TRUE);
    return TRUE;
}

int CBrowserWorkspaceBase::GetImageBase()
{
    return m_nImageBase;
}

DWORD CBrowserWorkspaceBase::GetFlags()
{
    return m_dwFlags;
}

void CBrowserWorkspaceBase::SetImageBase(int base)
{
    m_nImageBase = base;
}

DWORD CBrowserWorkspaceBase::SetFlags(DWORD flags)
{
    m_dwFlags = flags;
    return m_dwFlags;
}

BOOL CBrowserWorkspaceBase::IsTreeFocused()
{
    CWorkspaceTreeCtrl* tree = GetTreeCtrl();
    if (!tree)
        return FALSE;
    QWidget* focus = QApplication::focusWidget();
    // Compares with the pointer GetTreeCtrl has just refreshed.
    return focus && focus == m_pTreeCtrl;
}
