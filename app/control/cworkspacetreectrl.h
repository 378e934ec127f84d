// CWorkspaceTreeCtrl: the tree pane of the control. Every tree operation goes through one
// forwarder to the common library's tree-view functions; Enter, Space and Delete reach the parent
// as TVN_KEYDOWN notifications instead of the tree's own key handling; selection, display
// requests, clicks and drops reach the parent as WM_NOTIFY. Each item's value is the
// ViewTreeNode it shows while a view is open.
#pragma once

#include "common/qvs_common.h"
#include "platform/types.h"

#include <QPoint>
#include <QTreeWidget>

class CQuorvaneCtrl;

class CWorkspaceTreeCtrl : public QTreeWidget {
    Q_OBJECT

public:
    explicit CWorkspaceTreeCtrl(QWidget* parent = nullptr);
    ~CWorkspaceTreeCtrl() override;

    // ---- Forwarders: each passes this window (NULL for a NULL object) to the library ------------
    HIMAGELIST SetNodeImageList(HIMAGELIST list, int kind);
    void DestroyTree();
    HTREEITEM GetLevelParent(int wantedLevel, int itemLevel, HTREEITEM item);
    int GetItemLevel(HTREEITEM item);
    HTREEITEM GetCurrentNode();
    HTREEITEM GetFirstChild(HTREEITEM item);
    HTREEITEM GetParentNode(HTREEITEM item);
    HTREEITEM GetNextSiblingNode(HTREEITEM item);
    BOOL SelectNode(HTREEITEM item, UINT flag);
    BOOL DeleteNode(HTREEITEM item);
    BOOL DeleteChildNodes(HTREEITEM item);
    HTREEITEM CollapseNode(HTREEITEM item);
    HTREEITEM ExpandNode(HTREEITEM item);
    BOOL EnsureNodeVisible(HTREEITEM item);
    BOOL GetNodeRect(HTREEITEM item, RECT* out, BOOL textOnly);
    HTREEITEM HitTestCursor(UINT* flags);
    void EmptyTree();
    HTREEITEM InsertNode(HTREEITEM parent, HTREEITEM insertAfter, LPARAM param, const char16_t* text,
                         int image, UINT stateBits);
    // The item's value: the ViewTreeNode it shows while a view is open; NULL when none.
    ViewTreeNode* GetNodeParam(HTREEITEM item);
    // The item's text: LPSTR_TEXTCALLBACK makes the tree ask the owner whenever it shows the item,
    // any other text ends that. 0 when accepted.
    BOOL SetNodeText(HTREEITEM item, const char16_t* text);
    // The text the item shows (the owner's answer for a callback item), cut to size - 1.
    BOOL GetNodeText(HTREEITEM item, char16_t* buffer, int size);

    // The item's label into buffer (at most max characters): from its node's key value when
    // fromNode is set (TRUE when the node has a label), else its text, without a "name=" prefix
    // while the owner shows node names (the text reader's result).
    BOOL GetItemLabel(HTREEITEM item, char16_t* buffer, int max, BOOL fromNode);
    // Sends TVN_KEYDOWN with the key to the parent window.
    void SendKeyNotify(uint16_t key);
    // Drag and drop: the drop target under the point, and the end of a drag (-1, -1 cancels).
    HTREEITEM DragMove(int x, int y);
    HTREEITEM EndDrag(int x, int y);

    CQuorvaneCtrl* m_pOwner = nullptr;     // set by the control's pane layout
    QPoint m_ptLastClick;                  // where the left button last went down
    BOOL m_bDragging = 0;                  // a drag is in progress
    QWidget* m_hDragWnd = nullptr;         // window showing the drag image
    HIMAGELIST m_hDragImages = nullptr;    // destroyed when a drag ends; owned
    uint32_t m_dwDropRules = 1;            // 1 any item, 2 the parent, 4 a sibling is a target
    HTREEITEM m_hDropTarget = nullptr;
    HTREEITEM m_hDragItem = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyboardSearch(const QString& search) override;

private:
    intptr_t SendNotify(void* header);
    void OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    static void DispInfoProc(HWND tree, TreeViewDispInfo* info, void* context);
};
