// Tree-view wrappers over QTreeWidget: item values and images live in data roles of the items,
// callback texts and images are asked of the tree's owner when an item is shown, and the per-tree
// state (image lists, display procedure, lookup hints) lives in a hidden child object of the tree.
#include "common/qvs_common.h"

#include "platform/qtstring.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

// All wrapper data is kept in column 0 under these roles.
enum ItemRole {
    kParamRole = Qt::UserRole + 0x5100,  // LPARAM as qlonglong
    kImageRole,                          // normal and selected image; I_IMAGECALLBACK asks the owner
    kStateRole,                          // state-image bits
    kTextCallbackRole,                   // true while the text is LPSTR_TEXTCALLBACK
};

// The type of every CallbackItem.
constexpr int kItemType = QTreeWidgetItem::UserType + 0x5100;
// The object name that findState looks up among the tree's direct children.
const char kStateObjectName[] = "qvs_treeview_state";

// What the wrappers keep per tree. A child of the tree, so it goes with it.
class TreeState : public QObject {
public:
    explicit TreeState(QTreeWidget* tree) : QObject(tree) { setObjectName(kStateObjectName); }

    // The image lists are not owned here. TreeViewSetImageList only swaps the pointers and hands
    // back the old one.
    HIMAGELIST normalList = nullptr;
    HIMAGELIST stateList = nullptr;
    TreeViewDispInfoProc dispInfo = nullptr;
    void* dispInfoContext = nullptr;
    // Cleared when its item is deleted or the tree is emptied, so it never keeps a deleted item.
    HTREEITEM dropHighlight = nullptr;
    // Where the last item looked up or inserted sat among its siblings: consecutive inserts and
    // sibling walks then find their place without scanning the sibling list.
    int rowHint = 0;
};

QTreeWidget* asTree(HWND window)
{
    // A window that is not a QTreeWidget gives NULL, and each wrapper then returns its failure
    // value.
    return qobject_cast<QTreeWidget*>(window);
}

TreeState* findState(QTreeWidget* tree)
{
    return static_cast<TreeState*>(tree->findChild<QObject*>(kStateObjectName, Qt::FindDirectChildrenOnly));
}

TreeState* state(QTreeWidget* tree)
{
    TreeState* s = findState(tree);
    // Created on first use. The const paths of CallbackItem call findState instead, so painting
    // never creates state.
    return s ? s : new TreeState(tree);
}

// Every item the wrappers made that still exists: a handle kept after its item was deleted is
// refused instead of followed.
QSet<const QTreeWidgetItem*>& liveItems()
{
    // Only CallbackItem registers here, so items made any other way are refused by ownItem.
    static QSet<const QTreeWidgetItem*> items;
    return items;
}

bool isSentinel(HTREEITEM item)
{
    return item == TVI_ROOT || item == TVI_FIRST || item == TVI_LAST;
}

// The item when it is a real item of this tree, else NULL.
HTREEITEM ownItem(QTreeWidget* tree, HTREEITEM item)
{
    // Also refuses an item that lives in a different tree.
    if (!item || isSentinel(item) || !liveItems().contains(item) || item->treeWidget() != tree)
        return nullptr;
    return item;
}

// The window as a tree and the item as one of that tree's own; either NULL when it is not.
struct Target {
    QTreeWidget* tree;
    HTREEITEM item;
};

Target target(HWND window, HTREEITEM item)
{
    QTreeWidget* t = asTree(window);
    return {t, t ? ownItem(t, item) : nullptr};
}

// The item's sibling list: its parent, or the tree's invisible root for a top item.
QTreeWidgetItem* container(QTreeWidget* tree, HTREEITEM item)
{
    return item->parent() ? item->parent() : tree->invisibleRootItem();
}

// The item's row among its siblings, trying the hint and its neighbours before a scan.
int rowOf(QTreeWidget* tree, HTREEITEM item)
{
    TreeState* s = state(tree);
    QTreeWidgetItem* parent = container(tree, item);
    int row = -1;
    // Tries the hint first, then the next row (for forward sibling walks), then the one before
    // (for backward walks). Example: after row 4, asking for the next sibling at row 5 hits the
    // second guess. One hint is shared by every sibling list in the tree, and each guess is
    // confirmed by comparing the child.
    for (int guess : {s->rowHint, s->rowHint + 1, s->rowHint - 1}) {
        if (guess >= 0 && guess < parent->childCount() && parent->child(guess) == item) {
            row = guess;
            break;
        }
    }
    if (row < 0)
        row = parent->indexOfChild(item);
    // Whatever the search found becomes the next first guess.
    s->rowHint = row;
    return row;
}

// An item whose text and image may be answered by the tree's owner when it is shown.
class CallbackItem : public QTreeWidgetItem {
public:
    // Registering in the constructor and destructor keeps liveItems exact. This includes children
    // deleted by clear() or by their parent's destructor.
    CallbackItem() : QTreeWidgetItem(kItemType) { liveItems().insert(this); }
    ~CallbackItem() override { liveItems().remove(this); }

    QVariant data(int column, int role) const override
    {
        // With the callback flag set the stored text is empty, and the owner is asked each time
        // the text is read. This includes reads through text(0), which goes through this virtual
        // data().
        if (column == 0 && role == Qt::DisplayRole && QTreeWidgetItem::data(0, kTextCallbackRole).toBool()) {
            TreeViewDispInfo info = ask(TVIF_TEXT);
            return info.text ? platform::toQString(info.text) : QString();
        }
        // The icon always comes from the image index and the normal list, so a plain setIcon would
        // have no effect.
        if (column == 0 && role == Qt::DecorationRole)
            return icon();
        return QTreeWidgetItem::data(column, role);
    }

private:
    TreeViewDispInfo ask(uint32_t mask) const
    {
        // Both image fields start as I_IMAGECALLBACK, so a field the procedure does not answer
        // keeps that value.
        TreeViewDispInfo info{};
        info.item = const_cast<CallbackItem*>(this);
        info.param = LPARAM(QTreeWidgetItem::data(0, kParamRole).toLongLong());
        info.mask = mask;
        info.state = isSelected() ? uint32_t(TVIS_SELECTED) : 0u;
        info.image = I_IMAGECALLBACK;
        info.selectedImage = I_IMAGECALLBACK;
        QTreeWidget* tree = treeWidget();
        TreeState* s = tree ? findState(tree) : nullptr;
        // With no procedure set, the info goes back unanswered, and a NULL text shows as empty.
        if (s && s->dispInfo)
            s->dispInfo(tree, &info, s->dispInfoContext);
        return info;
    }

    QVariant icon() const
    {
        QTreeWidget* tree = treeWidget();
        TreeState* s = tree ? findState(tree) : nullptr;
        if (!s || !s->normalList)
            return QVariant();
        int image = QTreeWidgetItem::data(0, kImageRole).toInt();
        if (image == I_IMAGECALLBACK) {
            const bool selected = isSelected();
            // A selected item asks for its selected image, any other item for its normal one.
            TreeViewDispInfo info = ask(selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE);
            image = selected ? info.selectedImage : info.image;
        }
        // An index outside the list shows no icon.
        if (image < 0 || image >= s->normalList->icons.size())
            return QVariant();
        return s->normalList->icons.at(image);
    }
};

void setItemText(HTREEITEM item, const char16_t* text)
{
    // LPSTR_TEXTCALLBACK is recognised by comparing the pointer, not the text.
    const bool callback = text == LPSTR_TEXTCALLBACK;
    item->setData(0, kTextCallbackRole, callback);
    item->setText(0, callback ? QString() : platform::toQString(text));
}

// The item's cell rectangle (after the indentation) and its text part, in viewport coordinates.
bool itemRects(QTreeWidget* tree, HTREEITEM item, QRect& cell, QRect& text)
{
    cell = tree->visualItemRect(item);
    // Invalid for an item that has no place in the current layout.
    if (!cell.isValid())
        return false;
    QStyleOptionViewItem option;
    option.initFrom(tree->viewport());
    option.rect = cell;
    option.font = tree->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.text = item->text(0);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.decorationSize = tree->iconSize();
    const QVariant icon = item->data(0, Qt::DecorationRole);
    if (icon.canConvert<QIcon>() && !icon.value<QIcon>().isNull()) {
        option.icon = icon.value<QIcon>();
        option.features |= QStyleOptionViewItem::HasDecoration;
    }
    // The style works out where the text starts after any icon.
    QRect label = tree->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, tree);
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    const int width = option.fontMetrics.horizontalAdvance(option.text) + 2 * margin;
    // The label is cut to the text width plus focus margins. Space right of the text then counts
    // as TVHT_ONITEMRIGHT in TreeViewHitTest.
    label.setWidth(std::min(label.width(), width));
    text = label;
    return true;
}

RECT toRect(const QRect& r)
{
    // A QRect's right and bottom are inclusive while RECT's are exclusive. A cell at 0,0 of size
    // 10x20 has right() 9 and becomes {0,0,10,20}.
    return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

QRect wholeRow(QTreeWidget* tree, const QRect& cell)
{
    // Spans the whole viewport width, so the indentation left of the cell and the space right of
    // it also belong to the row.
    return QRect(0, cell.top(), tree->viewport()->width(), cell.height());
}

HTREEITEM firstVisibleItem(QTreeWidget* tree)
{
    // Probes the top of the viewport at column 0's position, clamped to 0 when the column is
    // scrolled left.
    const int x = std::max(0, tree->columnViewportPosition(0));
    return tree->itemAt(QPoint(x, 0));
}

HTREEITEM insertItem(QTreeWidget* tree, HTREEITEM parent, HTREEITEM after, LPARAM value,
                     const char16_t* text, int32_t image, uint32_t stateBits)
{
    QTreeWidgetItem* home = nullptr;
    // A NULL or TVI_ROOT parent inserts at top level. Any other parent must be a live item of this
    // tree.
    if (!parent || parent == TVI_ROOT)
        home = tree->invisibleRootItem();
    else
        home = ownItem(tree, parent);
    if (!home)
        return nullptr;

    // The default is to append. TVI_FIRST goes to row 0, and a live sibling under the same parent
    // puts the item right after it. TVI_LAST, a foreign item or another parent's child all append.
    int row = home->childCount();
    if (after == TVI_FIRST) {
        row = 0;
    } else if (after && after != TVI_LAST && ownItem(tree, after) && container(tree, after) == home) {
        row = rowOf(tree, after) + 1;
    }

    auto* item = new CallbackItem;
    item->setData(0, kParamRole, qlonglong(value));
    // A negative image index is stored as I_IMAGECALLBACK, so the owner is asked for it.
    item->setData(0, kImageRole, image < 0 ? I_IMAGECALLBACK : image);
    // Only the state-image bits of stateBits are kept, here and in TreeViewSetNodeState.
    item->setData(0, kStateRole, uint(stateBits & TVIS_STATEIMAGEMASK));
    setItemText(item, text);
    home->insertChild(row, item);
    // Recording the row means a following insert after this item finds it on the first guess in
    // rowOf.
    state(tree)->rowHint = row;
    return item;
}

}  // namespace

void TreeViewSetDispInfoProc(HWND tree, TreeViewDispInfoProc proc, void* context)
{
    QTreeWidget* t = asTree(tree);
    if (!t)
        return;
    TreeState* s = state(t);
    s->dispInfo = proc;
    s->dispInfoContext = context;
    // The repaint makes callback items ask the new procedure.
    t->viewport()->update();
}

int32_t TreeViewLevelToImageIndex(int32_t level, BOOL selected, int32_t levelsPerCycle, int32_t base)
{
    const int32_t n = std::max(levelsPerCycle, 1);
    // Two images per level, cycling every n levels. Example with n 3 and base 10: level 5 gives k
    // = 4 % 3 + 1 = 2, so unselected is 12 and selected 13. Level 0 or below is treated as level
    // 1.
    int32_t k = level > n ? (level - 1) % n + 1 : level;
    if (k < 1)
        k = 1;
    return selected ? base + 2 * k - 1 : base + 2 * k - 2;
}

HIMAGELIST TreeViewSetImageList(HWND tree, HIMAGELIST list, int32_t kind)
{
    QTreeWidget* t = asTree(tree);
    if (!t || (kind != TVSIL_NORMAL && kind != TVSIL_STATE))
        return nullptr;
    TreeState* s = state(t);
    HIMAGELIST& slot = kind == TVSIL_NORMAL ? s->normalList : s->stateList;
    HIMAGELIST previous = slot;
    slot = list;
    // Only the normal list sets the icon size, and only when the list has a valid size.
    if (kind == TVSIL_NORMAL && list && list->imageSize.isValid())
        t->setIconSize(list->imageSize);
    t->viewport()->update();
    return previous;
}

void TreeViewRemoveImageList(HWND tree, int32_t kind)
{
    TreeViewSetImageList(tree, nullptr, kind);
}

HTREEITEM TreeViewGetCurrentNode(HWND tree)
{
    QTreeWidget* t = asTree(tree);
    return t ? t->currentItem() : nullptr;
}

HTREEITEM TreeViewGetFirstChild(HWND tree, HTREEITEM item)
{
    QTreeWidget* t = asTree(tree);
    if (!t)
        return nullptr;
    // TVI_ROOT gives the first top-level item. NULL and foreign items give NULL.
    QTreeWidgetItem* home = item == TVI_ROOT ? t->invisibleRootItem() : ownItem(t, item);
    return home && home->childCount() > 0 ? home->child(0) : nullptr;
}

HTREEITEM TreeViewGetParent(HWND tree, HTREEITEM item)
{
    auto [t, own] = target(tree, item);
    return own ? own->parent() : nullptr;
}

HTREEITEM TreeViewGetNextSibling(HWND tree, HTREEITEM item)
{
    auto [t, own] = target(tree, item);
    if (!own)
        return nullptr;
    const int row = rowOf(t, own);
    QTreeWidgetItem* home = container(t, own);
    return row + 1 < home->childCount() ? home->child(row + 1) : nullptr;
}

HTREEITEM TreeViewGetPrevSibling(HWND tree, HTREEITEM item)
{
    auto [t, own] = target(tree, item);
    if (!own)
        return nullptr;
    const int row = rowOf(t, own);
    return row > 0 ? container(t, own)->child(row - 1) : nullptr;
}

BOOL TreeViewSelectNode(HWND tree, HTREEITEM item, uint32_t flag)
{
    QTreeWidget* t = asTree(tree);
    if (!t)
        return 0;
    HTREEITEM own = ownItem(t, item);
    // A NULL item is accepted (it clears the caret or the drop highlight), but a non-NULL item
    // that is not this tree's is refused.
    if (item && !own)
        return 0;
    switch (flag) {
    case TVGN_CARET:
        if (!own) {
            t->clearSelection();
            t->setCurrentItem(nullptr);
            return 1;
        }
        t->setCurrentItem(own);
        t->scrollToItem(own);
        return 1;
    case TVGN_DROPHILITE:
        state(t)->dropHighlight = own;
        t->viewport()->update();
        return 1;
    case TVGN_FIRSTVISIBLE:
        if (!own)
            return 0;
        // Scrolls so the item becomes the top row.
        t->scrollToItem(own, QAbstractItemView::PositionAtTop);
        return 1;
    default:
        return 0;
    }
}

BOOL TreeViewDeleteNode(HWND tree, HTREEITEM item)
{
    QTreeWidget* t = asTree(tree);
    if (!t || !item)
        return 0;
    // TVI_ROOT empties the whole tree.
    if (item == TVI_ROOT) {
        t->clear();
        return 1;
    }
    HTREEITEM own = ownItem(t, item);
    if (!own)
        return 0;
    TreeState* s = state(t);
    if (s->dropHighlight == own)
        s->dropHighlight = nullptr;
    // Deleting removes the item from its parent and deletes its subtree. Each destructor leaves
    // liveItems, so old handles are then refused.
    delete own;
    return 1;
}

BOOL TreeViewDeleteChildNodes(HWND tree, HTREEITEM item)
{
    auto [t, own] = target(tree, item);
    if (!own)
        return 0;
    // Collapses first, then takes the children out of the item before deleting them.
    own->setExpanded(false);
    const QList<QTreeWidgetItem*> children = own->takeChildren();
    qDeleteAll(children);
    return 1;
}

HTREEITEM TreeViewCollapseNode(HWND tree, HTREEITEM item)
{
    auto [t, own] = target(tree, item);
    if (!own)
        return nullptr;
    own->setExpanded(false);
    return own;
}

HTREEITEM TreeViewExpandNode(HWND tree, HTREEITEM item)
{
    QTreeWidget* t = asTree(tree);
    if (!t)
        return nullptr;
    // A NULL item means the current item.
    HTREEITEM own = item ? ownItem(t, item) : t->currentItem();
    if (!own)
        return nullptr;
    // An item with no children is left collapsed but still returned.
    if (own->childCount() > 0)
        own->setExpanded(true);
    return own;
}

BOOL TreeViewEnsureVisible(HWND tree, HTREEITEM item)
{
    auto [t, own] = target(tree, item);
    if (!own)
        return 0;
    bool expanded = false;
    // Every collapsed ancestor is opened so the item can be shown.
    for (QTreeWidgetItem* p = own->parent(); p; p = p->parent()) {
        if (!p->isExpanded()) {
            p->setExpanded(true);
            expanded = true;
        }
    }
    const int v = t->verticalScrollBar()->value();
    const int h = t->horizontalScrollBar()->value();
    t->scrollToItem(own);
    const bool scrolled = v != t->verticalScrollBar()->value() || h != t->horizontalScrollBar()->value();
    // Returns 1 only when the view scrolled and no ancestor had to be expanded.
    return scrolled && !expanded ? 1 : 0;
}

BOOL TreeViewGetItemRect(HWND tree, HTREEITEM item, RECT* rect, BOOL textOnly)
{
    auto [t, own] = target(tree, item);
    if (!own || !rect)
        return 0;
    QRect cell, text;
    if (!itemRects(t, own, cell, text))
        return 0;
    *rect = toRect(textOnly ? text : wholeRow(t, cell));
    return 1;
}

HTREEITEM TreeViewGetItemFromPoint(HWND tree, int32_t x, int32_t y)
{
    QTreeWidget* t = asTree(tree);
    if (!t)
        return nullptr;
    const QPoint point(x, y);
    const int bottom = t->viewport()->height();
    // Walks visible rows down from the top of the viewport and stops once a row reaches its bottom
    // edge. The point is in viewport coordinates.
    for (HTREEITEM item = firstVisibleItem(t); item; item = t->itemBelow(item)) {
        const QRect cell = t->visualItemRect(item);
        if (!cell.isValid())
            break;
        if (wholeRow(t, cell).contains(point))
            return item;
        if (cell.bottom() + 1 >= bottom)
            break;
    }
    return nullptr;
}

HTREEITEM TreeViewHitTest(HWND tree, int32_t* flags)
{
    if (flags)
        *flags = 0;
    QTreeWidget* t = asTree(tree);
    if (!t)
        return nullptr;
    // The cursor position is read now and mapped into the viewport, rather than taken from any
    // event.
    const QPoint point = t->viewport()->mapFromGlobal(QCursor::pos());
    const QRect client = t->viewport()->rect();
    uint32_t hit = 0;
    HTREEITEM item = nullptr;
    // A point outside the viewport gets only TVHT_ABOVE/BELOW/TOLEFT/TORIGHT bits, with no item.
    if (point.y() < client.top())
        hit |= TVHT_ABOVE;
    else if (point.y() > client.bottom())
        hit |= TVHT_BELOW;
    if (point.x() < client.left())
        hit |= TVHT_TOLEFT;
    else if (point.x() > client.right())
        hit |= TVHT_TORIGHT;
    if (!hit) {
        item = t->itemAt(point);
        QRect cell, text;
        if (item && itemRects(t, item, cell, text)) {
            // Zones left to right: indentation before the cell, the icon before the text, the
            // label itself, then anything right of the text.
            if (point.x() < cell.left())
                hit = TVHT_ONITEMINDENT;
            else if (point.x() < text.left())
                hit = TVHT_ONITEMICON;
            else if (point.x() <= text.right())
                hit = TVHT_ONITEMLABEL;
            else
                hit = TVHT_ONITEMRIGHT;
        } else {
            item = nullptr;
            hit = TVHT_NOWHERE;
        }
    }
    // A point right of a narrow column holds no cell, yet it is on the item's row.
    if (!item && hit == TVHT_NOWHERE)
        item = TreeViewGetItemFromPoint(tree, point.x(), point.y());
    if (flags)
        *flags = int32_t(hit);
    return item;
}

void TreeViewEmpty(HWND tree)
{
    QTreeWidget* t = asTree(tree);
    if (!t || t->topLevelItemCount() == 0)
        return;
    // Does nothing on an empty tree. Otherwise it collapses the first top item, then drops the
    // drop highlight before clearing.
    t->topLevelItem(0)->setExpanded(false);
    state(t)->dropHighlight = nullptr;
    t->clear();
}

HTREEITEM TreeViewInitRoot(HWND tree, LPARAM value, const char16_t* text, int32_t image, uint32_t stateBits)
{
    QTreeWidget* t = asTree(tree);
    if (!t)
        return nullptr;
    // Empties the tree first, so the new item is the only top-level item, and it is then made
    // current.
    TreeViewEmpty(tree);
    HTREEITEM root = insertItem(t, TVI_ROOT, TVI_FIRST, value, text, image, stateBits);
    if (root)
        TreeViewSelectNode(tree, root, TVGN_CARET);
    return root;
}

HTREEITEM TreeViewInsertNode(HWND tree, HTREEITEM parent, HTREEITEM insertAfter, LPARAM value,
                             const char16_t* text, int32_t image, uint32_t stateBits)
{
    QTreeWidget* t = asTree(tree);
    return t ? insertItem(t, parent, insertAfter, value, text, image, stateBits) : nullptr;
}

BOOL TreeViewSetNodeState(HWND tree, HTREEITEM item, uint32_t stateBits)
{
    if (!tree || !item)
        return 0;
    auto [t, own] = target(tree, item);
    if (!own)
        return 1;
    // Only the state-image bits are stored.
    own->setData(0, kStateRole, uint(stateBits & TVIS_STATEIMAGEMASK));
    return 0;
}

uint32_t TreeViewGetNodeState(HWND tree, HTREEITEM item)
{
    auto [t, own] = target(tree, item);
    return own ? own->data(0, kStateRole).toUInt() & TVIS_STATEIMAGEMASK : 0;
}

BOOL TreeViewSetNodeText(HWND tree, HTREEITEM item, const char16_t* text)
{
    if (!tree || !item)
        return 0;
    auto [t, own] = target(tree, item);
    if (!own)
        return 1;
    setItemText(own, text);
    return 0;
}

BOOL TreeViewGetNodeText(HWND tree, HTREEITEM item, char16_t* buffer, int32_t size)
{
    auto [t, own] = target(tree, item);
    if (!own || !buffer || size <= 0)
        return 0;
    const QString text = own->text(0);
    // Copies at most size - 1 units plus a terminator. Example: size 4 with "abcdef" gives "abc".
    // A callback item returns the owner's answer.
    const int n = std::min<int>(int(text.size()), size - 1);
    std::copy_n(platform::u16ptr(text), n, buffer);
    buffer[n] = 0;
    return 1;
}

BOOL TreeViewSetNodeParam(HWND tree, HTREEITEM item, LPARAM value)
{
    if (!tree || !item)
        return 0;
    auto [t, own] = target(tree, item);
    if (!own)
        return 1;
    own->setData(0, kParamRole, qlonglong(value));
    return 0;
}

LPARAM TreeViewGetNodeParam(HWND tree, HTREEITEM item)
{
    auto [t, own] = target(tree, item);
    return own ? LPARAM(own->data(0, kParamRole).toLongLong()) : 0;
}

int32_t TreeViewGetNodeImage(HWND tree, HTREEITEM item)
{
    auto [t, own] = target(tree, item);
    if (!own)
        return -1;
    const QVariant image = own->data(0, kImageRole);
    // Items made by insertItem always hold an image value, so the I_IMAGECALLBACK fallback covers
    // only a missing role.
    return image.isValid() ? image.toInt() : I_IMAGECALLBACK;
}

HTREEITEM TreeViewFindText(HWND tree, HTREEITEM item, const char16_t* text, int32_t direction, int32_t)
{
    auto [t, own] = target(tree, item);
    if (!own || !text || !*text)
        return nullptr;
    HTREEITEM (*step)(HWND, HTREEITEM) = nullptr;
    HTREEITEM current = own;
    // Direction 1 scans forward and 2 backward through the siblings, starting with the item
    // itself. Direction 4 scans the item's children. The last argument is not used.
    switch (direction) {
    case 1:
        step = TreeViewGetNextSibling;
        break;
    case 2:
        step = TreeViewGetPrevSibling;
        break;
    case 4:
        step = TreeViewGetNextSibling;
        current = TreeViewGetFirstChild(tree, own);
        break;
    default:
        return nullptr;
    }
    // Texts are compared through a 256-unit buffer, so only their first 255 units count. A match
    // is StrICompare returning 0.
    char16_t buffer[256];
    for (; current; current = step(tree, current)) {
        if (TreeViewGetNodeText(tree, current, buffer, 256) && StrICompare(buffer, text) == 0)
            return current;
    }
    return nullptr;
}

void TreeViewDestroy(HWND tree)
{
    QTreeWidget* t = asTree(tree);
    if (!t)
        return;
    // Both image list slots are emptied before the tree, and the state object with it, is deleted.
    TreeViewRemoveImageList(tree, TVSIL_STATE);
    TreeViewRemoveImageList(tree, TVSIL_NORMAL);
    delete t;
}

HTREEITEM TreeViewGetLevelParent(HWND tree, int32_t wantedLevel, int32_t itemLevel, HTREEITEM item)
{
    auto [t, own] = target(tree, item);
    if (!own || wantedLevel <= 0 || itemLevel <= 0 || itemLevel < wantedLevel)
        return nullptr;
    // Climbs itemLevel - wantedLevel parents, trusting the caller's itemLevel. Example: itemLevel
    // 4 and wantedLevel 2 climb two steps.
    for (int32_t level = itemLevel; level > wantedLevel && own; --level)
        own = own->parent();
    return own;
}

int32_t TreeViewGetLevel(HWND tree, HTREEITEM item)
{
    auto [t, own] = target(tree, item);
    if (!own)
        return 0;
    // A top-level item is level 1.
    int32_t level = 1;
    for (QTreeWidgetItem* p = own->parent(); p; p = p->parent())
        ++level;
    return level;
}

BOOL TreeViewSetBoldText(HWND tree, HTREEITEM item, BOOL bold)
{
    auto [t, own] = target(tree, item);
    if (!own)
        return 0;
    if (bold)
        return 1;
    return TreeViewSetNodeState(tree, own, TreeViewGetNodeState(tree, own));
}
