// The tree pane: forwarders to the common library's tree-view functions, the key, focus and mouse
// handling, and the notifications the pane sends its parent.
#include "app/control/cworkspacetreectrl.h"

#include "app/control/cquorvanectrl.h"
#include "platform/treenotify.h"
#include "platform/winmsg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

// The control id carried in every NMHDR and passed as WM_NOTIFY's wParam.
constexpr uintptr_t kTreeId = 1;

HWND handleOf(CWorkspaceTreeCtrl* tree)
{
    return tree;  // NULL for a NULL object
}

// The virtual key of the three keys the pane reports; 0 for any other key.
uint16_t reportedKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return platform::VK_RETURN;
    case Qt::Key_Space:
        return platform::VK_SPACE;
    case Qt::Key_Delete:
        return platform::VK_DELETE;
    default:
        return 0;
    }
}

void fillItem(platform::TVITEMW& out, HWND tree, HTREEITEM item)
{
    // Zeroes the whole record, so all fields other than hItem and lParam are empty. A NULL item
    // gives lParam 0 without asking the library.
    std::memset(&out, 0, sizeof out);
    out.hItem = item;
    out.lParam = item ? TreeViewGetNodeParam(tree, item) : 0;
}

}  // namespace

CWorkspaceTreeCtrl::CWorkspaceTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every change of the current item reaches the parent as TVN_SELCHANGEDW.
    connect(this, &QTreeWidget::currentItemChanged, this,
            &CWorkspaceTreeCtrl::OnCurrentItemChanged);
    // Registers DispInfoProc with this object as context, so the library's display requests become
    // TVN_GETDISPINFOW notifications to the parent.
    TreeViewSetDispInfoProc(this, &CWorkspaceTreeCtrl::DispInfoProc, this);
}

CWorkspaceTreeCtrl::~CWorkspaceTreeCtrl()
{
    // Covers drag images left over when the pane is destroyed mid-drag.
    delete m_hDragImages;
}

// ---- Forwarders ----------------------------------------------------------------------------------

HIMAGELIST CWorkspaceTreeCtrl::SetNodeImageList(HIMAGELIST list, int kind)
{
    return TreeViewSetImageList(handleOf(this), list, kind);
}

void CWorkspaceTreeCtrl::DestroyTree()
{
    TreeViewDestroy(handleOf(this));
}

HTREEITEM CWorkspaceTreeCtrl::GetLevelParent(int wantedLevel, int itemLevel, HTREEITEM item)
{
    return TreeViewGetLevelParent(handleOf(this), wantedLevel, itemLevel, item);
}

int CWorkspaceTreeCtrl::GetItemLevel(HTREEITEM item)
{
    return TreeViewGetLevel(handleOf(this), item);
}

HTREEITEM CWorkspaceTreeCtrl::GetCurrentNode()
{
    return TreeViewGetCurrentNode(handleOf(this));
}

HTREEITEM CWorkspaceTreeCtrl::GetFirstChild(HTREEITEM item)
{
    return TreeViewGetFirstChild(handleOf(this), item);
}

HTREEITEM CWorkspaceTreeCtrl::GetParentNode(HTREEITEM item)
{
    return TreeViewGetParent(handleOf(this), item);
}

HTREEITEM CWorkspaceTreeCtrl::GetNextSiblingNode(HTREEITEM item)
{
    return TreeViewGetNextSibling(handleOf(this), item);
}

BOOL CWorkspaceTreeCtrl::SelectNode(HTREEITEM item, UINT flag)
{
    return TreeViewSelectNode(handleOf(this), item, flag);
}

BOOL CWorkspaceTreeCtrl::DeleteNode(HTREEITEM item)
{
    return TreeViewDeleteNode(handleOf(this), item);
}

BOOL CWorkspaceTreeCtrl::DeleteChildNodes(HTREEITEM item)
{
    return TreeViewDeleteChildNodes(handleOf(this), item);
}

HTREEITEM CWorkspaceTreeCtrl::CollapseNode(HTREEITEM item)
{
    return TreeViewCollapseNode(handleOf(this), item);
}

HTREEITEM CWorkspaceTreeCtrl::ExpandNode(HTREEITEM item)
{
    return TreeViewExpandNode(handleOf(this), item);
}

BOOL CWorkspaceTreeCtrl::EnsureNodeVisible(HTREEITEM item)
{
    return TreeViewEnsureVisible(handleOf(this), item);
}

BOOL CWorkspaceTreeCtrl::GetNodeRect(HTREEITEM item, RECT* out, BOOL textOnly)
{
    return TreeViewGetItemRect(handleOf(this), item, out, textOnly);
}

HTREEITEM CWorkspaceTreeCtrl::HitTestCursor(UINT* flags)
{
    int32_t f = 0;
    HTREEITEM item = TreeViewHitTest(handleOf(this), &f);
    // flags may be NULL when the caller wants only the item.
    if (flags)
        *flags = UINT(f);
    return item;
}

void CWorkspaceTreeCtrl::EmptyTree()
{
    TreeViewEmpty(handleOf(this));
}

HTREEITEM CWorkspaceTreeCtrl::InsertNode(HTREEITEM parent, HTREEITEM insertAfter, LPARAM param,
                                         const char16_t* text, int image, UINT stateBits)
{
    return TreeViewInsertNode(handleOf(this), parent, insertAfter, param, text, image, stateBits);
}

ViewTreeNode* CWorkspaceTreeCtrl::GetNodeParam(HTREEITEM item)
{
    return reinterpret_cast<ViewTreeNode*>(TreeViewGetNodeParam(handleOf(this), item));
}

BOOL CWorkspaceTreeCtrl::SetNodeText(HTREEITEM item, const char16_t* text)
{
    return TreeViewSetNodeText(handleOf(this), item, text);
}

BOOL CWorkspaceTreeCtrl::GetNodeText(HTREEITEM item, char16_t* buffer, int size)
{
    return TreeViewGetNodeText(handleOf(this), item, buffer, size);
}

// ---- Labels ---------------------------------------------------------------------------------------

BOOL CWorkspaceTreeCtrl::GetItemLabel(HTREEITEM item, char16_t* buffer, int max, BOOL fromNode)
{
    // max <= 0 is refused before anything is written to buffer.
    if (!buffer || max <= 0)
        return FALSE;
    if (fromNode) {
        // The buffer is emptied first, so a node without a label leaves an empty string behind.
        buffer[0] = 0;
        const char16_t* label = qvwt_GetLabel(GetNodeParam(item));
        if (!label)
            return FALSE;
        int n = 0;
        // The copy stops at max - 1 characters: with max 4, the label "alpha" becomes "alp".
        while (n < max - 1 && label[n]) {
            buffer[n] = label[n];
            ++n;
        }
        buffer[n] = 0;
        return TRUE;
    }
    const BOOL ok = TreeViewGetNodeText(handleOf(this), item, buffer, max);
    // Drops everything up to the first '=', so "size=12" becomes "12"; text without '=' is
    // unchanged. memmove handles the overlap, and the +1 copies the terminator.
    if (ok && m_pOwner && m_pOwner->ShowsNodeNames()) {
        // Node names are shown as "name=value"; the label is the value.
        char16_t* eq = buffer;
        while (*eq && *eq != u'=')
            ++eq;
        if (*eq == u'=')
            std::memmove(buffer, eq + 1,
                         (std::char_traits<char16_t>::length(eq + 1) + 1) * sizeof(char16_t));
    }
    return ok;
}

// ---- Notifications --------------------------------------------------------------------------------

intptr_t CWorkspaceTreeCtrl::SendNotify(void* header)
{
    // Sends the header synchronously as lParam, with kTreeId as wParam, and returns the parent's
    // answer.
    return platform::sendMessage(parentWidget(), platform::WM_NOTIFY, kTreeId,
                                 reinterpret_cast<platform::LPARAM>(header));
}

void CWorkspaceTreeCtrl::SendKeyNotify(uint16_t key)
{
    platform::NMTVKEYDOWN nm{};
    nm.hdr = platform::NMHDR{this, kTreeId, platform::TVN_KEYDOWN};
    nm.wVKey = key;
    nm.flags = 0;
    SendNotify(&nm);
}

void CWorkspaceTreeCtrl::OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    platform::NMTREEVIEWW nm{};
    nm.hdr = platform::NMHDR{this, kTreeId, platform::TVN_SELCHANGEDW};
    fillItem(nm.itemOld, this, previous);
    fillItem(nm.itemNew, this, current);
    SendNotify(&nm);
}

void CWorkspaceTreeCtrl::DispInfoProc(HWND, TreeViewDispInfo* info, void* context)
{
    auto* self = static_cast<CWorkspaceTreeCtrl*>(context);
    // A NULL context or request is ignored.
    if (!self || !info)
        return;
    // nm starts zeroed, so pszText stays NULL unless the parent fills it.
    platform::NMTVDISPINFOW nm{};
    nm.hdr = platform::NMHDR{self, kTreeId, platform::TVN_GETDISPINFOW};
    nm.item.mask = info->mask;
    nm.item.hItem = info->item;
    nm.item.state = info->state;
    nm.item.lParam = info->param;
    nm.item.iImage = info->image;
    nm.item.iSelectedImage = info->selectedImage;
    // The parent answers in nm during the send; only the text and the two image numbers are copied
    // back.
    self->SendNotify(&nm);
    info->text = nm.item.pszText;
    info->image = nm.item.iImage;
    info->selectedImage = nm.item.iSelectedImage;
}

// ---- Keys, focus and the mouse ----------------------------------------------------------------------

void CWorkspaceTreeCtrl::keyPressEvent(QKeyEvent* e)
{
    // While a drag runs, every key is swallowed.
    if (m_bDragging)
        return;
    const uint16_t key = reportedKey(e->key());
    // Return and Delete are reported on the press and kept from the tree's own handling.
    if (key == platform::VK_RETURN || key == platform::VK_DELETE) {
        SendKeyNotify(key);
        return;
    }
    // The Space press is swallowed; Space is reported on release instead.
    if (key == platform::VK_SPACE)
        return;
    QTreeWidget::keyPressEvent(e);
}

void CWorkspaceTreeCtrl::keyReleaseEvent(QKeyEvent* e)
{
    if (m_bDragging)
        return;
    const uint16_t key = reportedKey(e->key());
    if (key == platform::VK_SPACE) {
        // Held keys repeat their releases; the pane reports the one real key-up.
        if (!e->isAutoRepeat())
            SendKeyNotify(key);
        return;
    }
    // Releases of Return and Delete are swallowed, since their presses were already reported.
    if (key)
        return;
    QTreeWidget::keyReleaseEvent(e);
}

void CWorkspaceTreeCtrl::keyboardSearch(const QString& search)
{
    // Characters the pane swallows never start an incremental search.
    if (search == QLatin1String(".") || search == QLatin1String(" ") ||
        search == QLatin1String("\r"))
        return;
    QTreeWidget::keyboardSearch(search);
}

void CWorkspaceTreeCtrl::focusOutEvent(QFocusEvent* e)
{
    QTreeWidget::focusOutEvent(e);
    // The control passes its focus on to a pane; the tree keeps it rather than leave it there.
    if (parentWidget() && QApplication::focusWidget() == parentWidget()) {
        // Deferred until the current focus change has finished. The check is repeated because
        // focus may have moved elsewhere in the meantime.
        QTimer::singleShot(0, this, [this] {
            if (QApplication::focusWidget() == parentWidget())
                setFocus();
        });
    }
}

void CWorkspaceTreeCtrl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        // A left press during a drag cancels it, since (-1, -1) tells EndDrag to drop nothing.
        if (m_bDragging)
            EndDrag(-1, -1);
        m_ptLastClick = e->position().toPoint();
    } else if (e->button() == Qt::RightButton && m_bDragging) {
        return;
    }
    QTreeWidget::mousePressEvent(e);
}

void CWorkspaceTreeCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::LeftButton && m_bDragging) {
        // Clamping to 0 keeps a release above or left of the widget from reading as the (-1, -1)
        // cancel.
        EndDrag(std::max(p.x(), 0), std::max(p.y(), 0));
        return;
    }
    if (e->button() == Qt::RightButton) {
        if (m_bDragging)
            return;
        QTreeWidget::mouseReleaseEvent(e);
        // NM_RCLICK is sent after the tree has handled the release.
        platform::NMHDR nm{this, kTreeId, platform::NM_RCLICK};
        SendNotify(&nm);
        return;
    }
    QTreeWidget::mouseReleaseEvent(e);
}

void CWorkspaceTreeCtrl::mouseMoveEvent(QMouseEvent* e)
{
    if (m_bDragging) {
        const QPoint p = e->position().toPoint();
        DragMove(p.x(), p.y());
        return;
    }
    QTreeWidget::mouseMoveEvent(e);
}

void CWorkspaceTreeCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        // The parent hears of the double-click before the tree's own handling of it.
        platform::NMHDR nm{this, kTreeId, platform::NM_DBLCLK};
        SendNotify(&nm);
    }
    QTreeWidget::mouseDoubleClickEvent(e);
}

// ---- Drag and drop ------------------------------------------------------------------------------------

HTREEITEM CWorkspaceTreeCtrl::DragMove(int x, int y)
{
    if (!m_bDragging)
        return nullptr;
    HTREEITEM target = TreeViewGetItemFromPoint(this, x, y);
    // Bit 1 lets any item be the target. Otherwise only the dragged item's parent (bit 2) or an
    // item with the same parent (bit 4) qualifies. With rules 6, dragging a child of P accepts P
    // or another child of P; a dragged top-level item has no target. A target equal to the current
    // one is not checked again.
    if (target && target != m_hDropTarget && !(m_dwDropRules & 1)) {
        HTREEITEM p = GetParentNode(m_hDragItem);
        const bool parentOk = (m_dwDropRules & 2) && target == p;
        const bool siblingOk = (m_dwDropRules & 4) && GetParentNode(target) == p;
        if (!p || !(parentOk || siblingOk))
            target = nullptr;
    }
    // The drop highlight and repaint change only when the target changes.
    if (target != m_hDropTarget) {
        m_hDropTarget = target;
        SelectNode(target, TVGN_DROPHILITE);
        viewport()->update();
    }
    return target;
}

HTREEITEM CWorkspaceTreeCtrl::EndDrag(int x, int y)
{
    HTREEITEM result = nullptr;
    if (m_bDragging) {
        m_bDragging = 0;
        // The mouse is released only if this pane holds the grab.
        if (mouseGrabber() == this)
            releaseMouse();
        result = m_hDropTarget;
        // A cancel clears the target and the highlight, so no TVN_DROP is sent.
        if (x == -1 && y == -1 && result) {
            result = nullptr;
            m_hDropTarget = nullptr;
            SelectNode(nullptr, TVGN_DROPHILITE);
        }
    }
    // Drag images are deleted even when no drag was running.
    delete m_hDragImages;
    m_hDragImages = nullptr;
    if (result) {
        platform::NMTREEVIEWW nm{};
        // TVN_DROP carries the dragged item as itemOld and the target as itemNew.
        nm.hdr = platform::NMHDR{this, kTreeId, platform::TVN_DROP};
        fillItem(nm.itemOld, this, m_hDragItem);
        fillItem(nm.itemNew, this, m_hDropTarget);
        SendNotify(&nm);
        SelectNode(nullptr, TVGN_DROPHILITE);
    }
    // Resets the rules to "any item" and forgets both items, ready for the next drag.
    m_dwDropRules = 1;
    m_hDropTarget = nullptr;
    m_hDragItem = nullptr;
    return result;
}
