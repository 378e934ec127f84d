// CBrowserWorkspaceBase: the abstract workspace controller. It ties the controller to its owning
// control and to the control's tree pane and implements the tree operations that need no
// knowledge of the open view; the control and its tree reach the view only through its virtual
// operations, whose order is fixed.
#pragma once

#include "common/qvs_common.h"
#include "platform/types.h"

class CQuorvaneCtrl;
class CWorkspaceTreeCtrl;

class CBrowserWorkspaceBase {
public:
    CBrowserWorkspaceBase();
    CBrowserWorkspaceBase(const CBrowserWorkspaceBase&) = delete;
    CBrowserWorkspaceBase& operator=(const CBrowserWorkspaceBase&) = delete;

    // The virtual operations, in the order of their slots.
    virtual ~CBrowserWorkspaceBase();
    // The owner's tree pane (also kept in m_pTreeCtrl); NULL without an owner window or while the
    // owner ignores its tree.
    virtual CWorkspaceTreeCtrl* GetTreeCtrl();
    virtual BOOL IsValidItem(HTREEITEM item);
    virtual HTREEITEM GetSelectedItem();
    virtual BOOL HasFlag(DWORD mask);
    // The item's own entry (index -1) or its index-th query-tab child entry; NULL when none.
    virtual tagDEF_ENTRY* GetViewNode(HTREEITEM item, int index);
    virtual ViewTreeNode* GetSelectedItemData();
    virtual ViewTreeNode* GetSelectedItemDataIf(DWORD mask);
    virtual BOOL IsRootFolder(HTREEITEM item) = 0;
    // Builds the root of the open view's tree; its item, NULL when nothing was built.
    virtual HTREEITEM BuildSelectedQuery() = 0;
    virtual BOOL RefreshNode(HTREEITEM item) = 0;
    virtual BOOL OnNodeSelected(HTREEITEM item) = 0;
    // Loads the children of the item's node.
    virtual BOOL RunNodeQuery(HTREEITEM item) = 0;
    virtual BOOL SelectTab(int tab);
    virtual BOOL OpenNode(HTREEITEM item, int tab) = 0;
    virtual void CollapseNode(HTREEITEM item);
    virtual void ExpandTableNode(HTREEITEM item);
    virtual BOOL ReservedFalse() = 0;
    virtual BOOL CloseAll();
    virtual BOOL HasOpenView() = 0;
    virtual BOOL RenameView(int unused) = 0;
    virtual BOOL OpenViewDefinition() = 0;
    virtual BOOL OpenView() = 0;
    virtual int32_t CloseView(BOOL disconnect) = 0;
    virtual int GetImageBase();
    virtual DWORD GetFlags();
    virtual void SetImageBase(int base);
    virtual DWORD SetFlags(DWORD flags);

    // TRUE when the tree pane exists and holds the control's focus.
    BOOL IsTreeFocused();

    CQuorvaneCtrl* m_pCtrl;            // the owning control; set by its pane layout, may be NULL
    CWorkspaceTreeCtrl* m_pTreeCtrl;   // the tree pane as GetTreeCtrl last found it; may be NULL
    int32_t m_nImageBase;              // first image index of the tree images
    uint32_t m_dwFlags;                // workspace option bits
};
