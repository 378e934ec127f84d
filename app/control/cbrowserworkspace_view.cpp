// The open view as the tree pane sees it: the selected item, the result flags, building the
// view's tree, re-reading a node, the tree images and closing the view.
#include "app/control/cbrowserworkspace.h"

#include "app/control/cquorvanectrl.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/control/entryicon.h"
#include "app/panes/cdocpane.h"
#include "app/panes/ctablepane.h"
#include "app/panes/ctabletabwnd.h"
#include "app/reader/cqvsbrowserapp.h"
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
    // Only an open view's items carry nodes; a table's items carry level numbers.
    ViewTreeNode* node = HasOpenView() ? tree->GetNodeParam(item) : nullptr;
    tree->DeleteChildNodes(item);
    qvwt_ReleaseAllChildItems(node);
    if (!tree->GetFirstChild(item)) {
        if (m_pCtrl)
            m_pCtrl->LoadChildNodes(item, FALSE);
        ExpandTableNode(item);
    }
    tree->ExpandNode(item);
    if (m_pCtrl)
        m_pCtrl->UpdateNodeLabel(item);
    return TRUE;
}

void CBrowserWorkspace::RebuildTreeImages()
{
    if (!m_pCtrl) {
        m_Workspace[0].levelImageBase = 0;
        return;
    }
    // The old lists are forgotten, not destroyed, until the tree points to the new ones.
    const ImageListHandle oldSmall = m_pCtrl->m_imlTreeSmall.GetHandle();
    const ImageListHandle oldLarge = m_pCtrl->m_imlTreeLarge.GetHandle();
    m_pCtrl->m_imlTreeSmall.Reset();
    m_pCtrl->m_imlTreeLarge.Reset();
    m_pCtrl->CreateTreeImageLists();
    AssignEntryImages(m_Workspace[0].rootEntry);
    m_Workspace[0].levelImageBase = m_pCtrl->AddLevelImages();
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
        const int large = m_pCtrl->m_imlTreeLarge.AddIcon(icon.pixmap(m_pCtrl->m_imlTreeLarge.Width(),
                                                                  m_pCtrl->m_imlTreeLarge.Height()));
        if (large >= 0) {
            m_pCtrl->m_imlTreeSmall.AddIcon(icon.pixmap(m_pCtrl->m_imlTreeSmall.Width(), m_pCtrl->m_imlTreeSmall.Height()));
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
    CDocPane* doc = m_pCtrl ? m_pCtrl->DocPane() : nullptr;
    if (doc && doc->m_viewer.GetSafeHwnd())
        doc->m_viewer.CloseFile();
    CTablePane* pane = TablePane();
    if (pane) {
        pane->m_pShownEntry = nullptr;
        for (char16_t** text : {&pane->m_pszKeyColumns, &pane->m_pszOutputColumns,
                                &pane->m_pszColumnTypes}) {
            qv_Free(*text);
            *text = nullptr;
        }
        if (pane->m_bHtmlViewShown) {
            pane->m_bHtmlViewShown = 0;
            pane->ShowSubPane(CTablePane::SubRowList);
        }
    }
    if (doc && doc->HasHtmlView())
        doc->m_htmlPane.Navigate(theApp.m_strBlankPagePath, 0);
    // The tree's items point at the view's nodes: they go before the nodes are released.
    if (HasOpenView() && m_pCtrl) {
        m_pCtrl->CloseTableView();
        if (CTableTabWnd* tabs = TabWnd())
            tabs->SetTabCount(0);
    }
    m_bViewOpen = FALSE;
    const int32_t result = qvw_CloseView(&m_Workspace[0], disconnect);
    qvw_CloseView(&m_Workspace[1], disconnect);
    qvw_CloseView(&m_Workspace[2], disconnect);
    m_strViewDefPath.clear();
    m_strViewDefFile.clear();
    qvw_SetViewName(&m_Workspace[0], nullptr);
    if (CTableTabWnd* tabs = TabWnd())
        tabs->ResetImageList();
    UpdateFrameTitle();
    return result;
}
