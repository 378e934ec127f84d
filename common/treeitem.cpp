// Generic tree items: sibling lists with a parent link, an owned buffer and an optional block of
// children. Every placement keeps the parent's lastChildHint naming the last child or NULL, so an
// append through the hint never lands in the middle of the list.
#include "common/qvs_common.h"

#include <cstring>

namespace {

// Links item into parent's list right after `before` (NULL: first).
void linkAfter(TreeItem* parent, TreeItem* before, TreeItem* item)
{
    // When before is NULL the item goes in front, so its follower is the old first child.
    TreeItem* after = before ? before->next : parent->firstChild;
    item->prev = before;
    item->next = after;
    if (before)
        before->next = item;
    else
        parent->firstChild = item;
    // The old follower must point back at the new item, or walking the list backwards would skip
    // it.
    if (after)
        after->prev = item;
}

TreeItem* lastChild(const TreeItem* parent)
{
    // The hint, when it still names a last child of this parent, saves the walk: appending row
    // after row stays linear.
    TreeItem* hint = parent->lastChildHint;
    // The hint is used only if it has no follower, names this parent and is still linked (has a
    // previous sibling or is the first child). Anything else falls back to the walk.
    if (hint && !hint->next && hint->parent == parent && (hint->prev || parent->firstChild == hint))
        return hint;
    // Walks from the first child to the end. On a childless parent it returns NULL.
    TreeItem* c = parent->firstChild;
    while (c && c->next)
        c = c->next;
    return c;
}

// A linked child has its parent set and is either the first child or has a previous sibling; an
// item taken out of the list has neither, so the test needs no walk.
bool isChildOf(const TreeItem* parent, const TreeItem* ref)
{
    return ref->parent == parent && (ref->prev || parent->firstChild == ref);
}

// How a placement went, for the hint rules of qv_AddTreeItem2.
enum class Placed { OnlyChild, AtFirst, AfterFirst, BeforeOrAfterOther, AppendedByWalk };

// ref picks the spot. TREEITEM_FIRST, or the first child with after 0, puts item in front. The
// first child with after nonzero puts it second. Another linked child puts it right after ref when
// after is set, else right before. NULL or a foreign ref appends at the end.
Placed place(TreeItem* parent, TreeItem* ref, TreeItem* item, int32_t after)
{
    // Clears the old links first. The only-child branch sets none, so leftovers from an earlier
    // list would otherwise survive.
    item->next = nullptr;
    item->prev = nullptr;
    Placed how;
    // An empty list ignores ref and after alike.
    if (!parent->firstChild) {
        parent->firstChild = item;
        how = Placed::OnlyChild;
    } else if (ref == TREEITEM_FIRST || (ref == parent->firstChild && !after)) {
        linkAfter(parent, nullptr, item);
        how = Placed::AtFirst;
    } else if (ref == parent->firstChild) {
        linkAfter(parent, parent->firstChild, item);
        how = Placed::AfterFirst;
    } else if (ref && isChildOf(parent, ref)) {
        // Example: list A,B,C with ref B and after 0 links after A, giving A,item,B,C. With after
        // 1 it links after B, giving A,B,item,C.
        linkAfter(parent, after ? ref : ref->prev, item);
        how = Placed::BeforeOrAfterOther;
    } else {
        linkAfter(parent, lastChild(parent), item);
        how = Placed::AppendedByWalk;
    }
    // The parent and the TREEITEM_LINKED flag are set on every path. qv_MarkTreeItemDeleted is
    // what later clears that flag.
    item->parent = parent;
    item->flags |= TREEITEM_LINKED;
    return how;
}

// A hint that no longer names the last child now names the new last child, which can only be the
// item just placed.
void mendHint(TreeItem* parent, TreeItem* item)
{
    // A hint with no follower is kept. Placing an item before the hint leaves the last child
    // unchanged.
    if (parent->lastChildHint && parent->lastChildHint->next)
        parent->lastChildHint = item->next ? nullptr : item;
}

}  // namespace

TreeItem* qv_NewTreeItem(uint32_t size)
{
    // Every item is at least a full header. A larger size leaves room after the header for caller
    // data, zero-filled by qv_Calloc.
    if (size < sizeof(TreeItem))
        size = sizeof(TreeItem);
    // Refused because the size is handed to qv_Calloc as int32_t.
    if (size > uint32_t(INT32_MAX))
        return nullptr;
    auto* item = static_cast<TreeItem*>(qv_Calloc(1, int32_t(size)));
    if (!item)
        return nullptr;
    item->size = size;
    // TREEITEM_ALLOCATED is what lets qv_ReleaseTreeItem free the item itself.
    item->flags = TREEITEM_ALLOCATED;
    return item;
}

// Meant for storage the caller owns. Only the header is zeroed and no TREEITEM_ALLOCATED is set,
// so release frees the item's buffer but not the item. size is stored as given, with no minimum.
TreeItem* qv_InitTreeItem(TreeItem* item, uint32_t size)
{
    if (!item)
        return nullptr;
    std::memset(static_cast<void*>(item), 0, sizeof(TreeItem));
    item->size = size;
    return item;
}

void qv_ReleaseTreeItem(TreeItem* item)
{
    if (!item)
        return;
    // Unlinks the item from its siblings before anything is freed, so neighbours never keep a
    // pointer to it.
    if (item->prev)
        item->prev->next = item->next;
    if (item->next)
        item->next->prev = item->prev;
    if (TreeItem* parent = item->parent) {
        if (parent->firstChild == item)
            parent->firstChild = item->next;
        if (parent->lastChildHint == item)
            parent->lastChildHint = nullptr;
    }
    item->next = nullptr;
    item->prev = nullptr;

    // Each call unlinks the released child and moves firstChild on to the next one, so the loop
    // ends. Children go before the child block is freed, because block children live inside it.
    while (item->firstChild)
        qv_ReleaseTreeItem(item->firstChild);
    item->lastChildHint = nullptr;

    qv_Free(item->buffer);
    item->buffer = nullptr;
    if (item->flags & TREEITEM_CHILD_BLOCK) {
        qv_Free(item->childBlock);
        item->childBlock = nullptr;
    }
    // Items from a child block carry no TREEITEM_ALLOCATED flag, so they are not freed one by one
    // here; only their block is.
    if (item->flags & TREEITEM_ALLOCATED)
        qv_Free(item);
}

// Releases the whole subtree below item but keeps item, its buffer and any child block. A kept
// block still makes qv_AddTreeChildItemList refuse this parent.
void qv_ReleaseAllChildItems(TreeItem* item)
{
    if (!item)
        return;
    while (item->firstChild)
        qv_ReleaseTreeItem(item->firstChild);
    item->lastChildHint = nullptr;
}

int32_t qv_AddTreeItem(TreeItem* parent, TreeItem* reference, TreeItem* item, int32_t after)
{
    if (!parent || !item)
        return -1;
    // Returns -1 only for a NULL parent or item, else 0. The hint is only mended here, never set
    // to the new item.
    place(parent, reference, item, after);
    mendHint(parent, item);
    return 0;
}

int32_t qv_AddTreeItem2(TreeItem* parent, TreeItem* reference, TreeItem* item, int32_t after)
{
    if (!parent || !item)
        return -1;
    TreeItem* hint = parent->lastChildHint;
    // Fast append: with no reference, a hint and at least two children, the item is linked after
    // the hint with no walk, and it becomes the new hint.
    if (!reference && hint && parent->firstChild && parent->firstChild->next) {
        item->next = nullptr;
        linkAfter(parent, hint, item);
        item->parent = parent;
        item->flags |= TREEITEM_LINKED;
        parent->lastChildHint = item;
        return 0;
    }
    // After a walked append the hint names the item, so later appends take the fast path. An
    // insert beside another child drops the hint. Front placements leave the hint to mendHint.
    switch (place(parent, reference, item, after)) {
    case Placed::AppendedByWalk:
        parent->lastChildHint = item;
        break;
    case Placed::BeforeOrAfterOther:
        parent->lastChildHint = nullptr;
        break;
    default:
        break;
    }
    mendHint(parent, item);
    return 0;
}

int32_t qv_AddTreeChildItemList(TreeItem* parent, uint32_t count, uint32_t size)
{
    // Children or a child block already there would be lost: only a childless parent takes a list.
    if (!parent || count == 0 || parent->firstChild || parent->childBlock)
        return -1;
    if (size < sizeof(TreeItem))
        size = sizeof(TreeItem);
    // The product is taken in 64 bits so it cannot wrap. For example, 1000 items of 64 bytes need
    // 64000 bytes.
    uint64_t bytes = uint64_t(count) * size;
    if (bytes > uint64_t(INT32_MAX))
        return -1;
    auto* block = static_cast<char*>(qv_Calloc(1, int32_t(bytes)));
    if (!block)
        return -1;
    // Items sit size bytes apart and are linked in address order with their parent set. Their
    // flags stay zero, so they count neither as allocated nor as linked.
    for (uint32_t i = 0; i < count; ++i) {
        auto* it = reinterpret_cast<TreeItem*>(block + size_t(i) * size);
        it->size = size;
        it->parent = parent;
        it->prev = i ? reinterpret_cast<TreeItem*>(block + size_t(i - 1) * size) : nullptr;
        it->next = i + 1 < count ? reinterpret_cast<TreeItem*>(block + size_t(i + 1) * size) : nullptr;
    }
    // No hint is set, so the first lastChild call walks the list.
    parent->childBlock = block;
    parent->flags |= TREEITEM_CHILD_BLOCK;
    parent->firstChild = reinterpret_cast<TreeItem*>(block);
    return 0;
}

int32_t qv_TreeItemSwapSibling(TreeItem* a, TreeItem* b)
{
    // Returns 0 unless a directly precedes b and both links agree.
    if (!a || !b || a->next != b || b->prev != a)
        return 0;
    TreeItem* before = a->prev;
    TreeItem* after = b->next;
    b->prev = before;
    b->next = a;
    a->prev = b;
    a->next = after;
    if (before)
        before->next = b;
    if (after)
        after->prev = a;
    if (TreeItem* parent = b->parent) {
        // The parent is read from b. When b ends up first, the parent's first-child link moves to
        // it.
        if (!b->prev)
            parent->firstChild = b;
        // Example: with A,B and hint B, the swap gives B,A and the hint moves to A, the new last
        // child.
        if (parent->lastChildHint == b && !a->next)
            parent->lastChildHint = a;
    }
    return 1;
}

int32_t qv_TreeItemMoveUp(TreeItem* item)
{
    if (!item)
        return 0;
    // An item already at the top, or for MoveDown at the bottom, reports 1 with nothing changed.
    return item->prev ? qv_TreeItemSwapSibling(item->prev, item) : 1;
}

int32_t qv_TreeItemMoveDown(TreeItem* item)
{
    if (!item)
        return 0;
    return item->next ? qv_TreeItemSwapSibling(item, item->next) : 1;
}

int32_t qv_TreeItemIsFirstChild(const TreeItem* item)
{
    // NULL counts as both first and last.
    return !item || !item->prev ? 1 : 0;
}

int32_t qv_TreeItemIsLastChild(const TreeItem* item)
{
    return !item || !item->next ? 1 : 0;
}

TreeItem* qv_GetTreeItemLastChild(const TreeItem* item)
{
    return item ? lastChild(item) : nullptr;
}

int32_t qv_GetTreeLevel(const TreeItem* item)
{
    int32_t level = 0;
    // Counts the item itself: a root gives 1, its child 2, and NULL gives 0.
    for (; item; item = item->parent)
        ++level;
    return level;
}

int32_t qv_MarkTreeItemDeleted(TreeItem* item)
{
    // Only the TREEITEM_LINKED flag is cleared; the item stays in its sibling list.
    if (item)
        item->flags &= ~TREEITEM_LINKED;
    return 0;
}

void* qv_GetTreeItemBuffer(const TreeItem* item)
{
    return item ? item->buffer : nullptr;
}

void* qv_SetTreeItemBuffer(TreeItem* item, void* block, uint32_t length)
{
    if (!item)
        return nullptr;
    // Takes ownership of block. The old buffer is freed unless the same block is being set again.
    // A NULL block or zero length clears the buffer to NULL.
    bool take = block && length > 0;
    if (!(take && block == item->buffer))
        qv_Free(item->buffer);
    item->buffer = take ? block : nullptr;
    item->bufferLength = take ? int32_t(length) : 0;
    return item->buffer;
}

char16_t* qv_SetTreeItemText(TreeItem* item, char16_t* text)
{
    if (!item)
        return nullptr;
    // The length counts the terminator, so "ab" gives 3. NULL or empty text gives 0, which frees
    // the old buffer and takes no new one.
    uint32_t length = text && *text ? uint32_t(qv_StrLen(text)) + 1 : 0;
    return static_cast<char16_t*>(qv_SetTreeItemBuffer(item, text, length));
}

namespace {

int32_t walk(TreeItem* item, void* data, int32_t order, QV_TREEPROC callback)
{
    int32_t result = 0;
    // order 1 calls back before the children (pre-order) and order 0 after them (post-order).
    if (order == 1)
        result = callback(item, data);
    for (TreeItem* child = item->firstChild; child;) {
        int32_t r = walk(child, data, order, callback);
        // A child result of -1 or -2 stops the whole walk and is passed up. Any other child result
        // is dropped, and the item's own result is returned.
        if (r == -1 || r == -2)
            return r;
        // The child's next link is read after its visit, so the callback must leave that child in
        // the list.
        child = child->next;
    }
    if (order == 0)
        result = callback(item, data);
    return result;
}

}  // namespace

int32_t qv_ProcessTree(TreeItem* root, void* data, int32_t order, QV_TREEPROC callback)
{
    if (!root || !callback)
        return 0;
    // Returns 0 for a NULL root or callback, and -1 for an order other than 0 or 1.
    if (order != 0 && order != 1)
        return -1;
    return walk(root, data, order, callback);
}
