// The open view as the tree pane sees it: the selected item, the result flags, building the
// view's tree, re-reading a node, the tree images and closing the view.
#include "app/control/cbrowserworkspace.h"

#include "app/control/cquorvanectrl.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/control/entryicon.h"
#include "vdf/qvs_vdf.h"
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
    if (!m_pCtrl) {
        m_Workspace[0].levelImageBase = 0;
        return;
    }
    // The old lists are forgotten, not destroyed, until the tree points to the new ones.
    const ImageListHandle oldSmall = m_pCtrl->m_imlSmall.GetHandle();
    const ImageListHandle oldLarge = m_pCtrl->m_imlLarge.GetHandle();
    m_pCtrl->m_imlSmall.Reset();
    m_pCtrl->m_imlLarge.Reset();
    m_pCtrl->CreateNodeImageLists(24);
    AssignEntryImages(m_Workspace[0].rootEntry);
    m_Workspace[0].levelImageBase = m_pCtrl->LoadNodeImages();
    m_pCtrl->SetLargeIcons(m_pCtrl->IsLargeIcons());
    for (const ImageListHandle& old : {oldSmall, oldLarge})
        if (old)
            old->images.clear();
}

void CBrowserWorkspace::AssignEntryImages(tagDEF_ENTRY* entry)
{
    if (!entry || !m_pCtrl)
        return;
    int image = -1;
    const QIcon icon = LoadEntryIcon(CViewDefinition::GetEntryProp_Icon(entry));
    if (!icon.isNull()) {
        const int large = m_pCtrl->m_imlLarge.AddIcon(icon.pixmap(m_pCtrl->m_imlLarge.Width(),
                                                                  m_pCtrl->m_imlLarge.Height()));
        if (large >= 0) {
            m_pCtrl->m_imlSmall.AddIcon(icon.pixmap(m_pCtrl->m_imlSmall.Width(), m_pCtrl->m_imlSmall.Height()));
            image = large;
        }
    }
    entry->Reserved1 = image;
    for (auto* child = static_cast<tagDEF_ENTRY*>(entry->firstChild); child;
         child = static_cast<tagDEF_ENTRY*>(child->next))
        AssignEntryImages(child);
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
