// View-tree nodes (qvwt_): the nodes of a workspace tree with the rows behind them, their display
// texts and keys, the display items that show them (tree-view items, or TreeItems of a display
// tree in tree-item mode), and the numbering of a view definition's entries for the tree images.
#include "common/qvs_common.h"

#include "common/rdnkey.h"
#include "common/viewkeys.h"

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace {

ViewTreeNode* asNode(TreeItem* item)
{
    return static_cast<ViewTreeNode*>(item);
}

tagDEF_ENTRY* asEntry(TreeItem* item)
{
    return static_cast<tagDEF_ENTRY*>(item);
}

bool isEmpty(const char16_t* s)
{
    return !s || !*s;
}

// A display item, as opposed to 0 or the -1 that also stands for none.
bool isItem(const void* item)
{
    // Both null and -1 stand for no display item, so every link is tested through this rather than
    // against null alone.
    return item && item != reinterpret_cast<const void*>(intptr_t(-1));
}

char16_t* heapCopy(const char16_t* s)
{
    return qv_ConcatStr(s, nullptr, 0);
}

char16_t* heapCopy(const std::u16string& s)
{
    return qv_ConcatStr(s.c_str(), nullptr, 0);
}

// Trims a copy in place, then cuts the length back to where the trimmed text now ends.
std::u16string trimmed(std::u16string_view s)
{
    std::u16string t(s);
    qv_StrRmLeadEndSpaces(t.data());
    t.resize(size_t(qv_StrLen(t.c_str())));
    return t;
}

// Per-item release callback. It only forgets the display item without removing it from the
// display, then gives up the node's snapshot.
int32_t releaseOne(TreeItem* item, void*)
{
    ViewTreeNode* node = asNode(item);
    node->displayItem = nullptr;
    qvwt_ReleaseNodeSnapShot(node);
    return 0;
}

// The display items of the node's subtree, descendants before their ancestors, each link cleared.
// A display item always lies under the display item of an ancestor node, so removing them in this
// order never meets an item that went with an earlier one.
void takeDisplayItems(ViewTreeNode* node, std::vector<void*>& items)
{
    // Children are collected before their parent, giving the descendants-first order.
    for (TreeItem* child = node->firstChild; child; child = child->next)
        takeDisplayItems(asNode(child), items);
    if (isItem(node->displayItem))
        items.push_back(node->displayItem);
    node->displayItem = nullptr;
}

// In tree-item mode the display item is a TreeItem and is released; otherwise it is a tree-view
// item and is deleted from tree.
void removeDisplayItem(void* item, HWND tree, BOOL treeItemMode)
{
    if (treeItemMode)
        qv_ReleaseTreeItem(static_cast<TreeItem*>(item));
    else
        TreeViewDeleteNode(tree, static_cast<HTREEITEM>(item));
}

// Shows one child: its display item when it has none yet, and its RdnKey rebuilt from the text
// when it has a container key.
void showChild(ViewTreeNode* child, void* under, void* after, const char16_t* text, HWND tree, BOOL treeItemMode)
{
    // A child that already has a display item keeps it, but its RdnKey is rebuilt from the new
    // text all the same.
    if (!child->displayItem) {
        if (treeItemMode) {
            TreeItem* item = qv_NewTreeItem(0);
            if (item) {
                item->userData = child;
                // A nonzero result is taken as failure, and the new item is released instead of
                // linked to the child.
                if (qv_AddTreeItem(static_cast<TreeItem*>(under), static_cast<TreeItem*>(after), item, 1) == 0)
                    child->displayItem = item;
                else
                    qv_ReleaseTreeItem(item);
            }
        } else {
            // The tree image comes from the entry's Reserved1, which qvwt_UpdateNodeLevels does
            // not set. A child without an entry gets -1.
            const int32_t image = child->entry ? child->entry->Reserved1 : -1;
            child->displayItem = TreeViewInsertNode(tree, static_cast<HTREEITEM>(under), static_cast<HTREEITEM>(after),
                                                    LPARAM(child), text, image, 0x1000);
        }
    }
    // qvwt_GetContainerKey returns the key of an existing RdnKey first, so a rebuild keeps the
    // previous key.
    if (char16_t* key = qvwt_GetContainerKey(child)) {
        RdnKey* rdn = qv_RdnKey_Create(child->entry ? child->entry->Name : nullptr, text, key);
        // When the buffer is set, the node's buffer holds the record, which qvwt_GetRDN later
        // reads. When it is not set, the record is freed here. The key text is freed either way.
        if (rdn && !qv_SetTreeItemBuffer(child, rdn, uint32_t(rdn->recordLength)))
            qv_Free(rdn);
        qv_Free(key);
    }
}

// The display item of the group's last row that has one; fallback when none has.
void* lastShownRow(const ViewTreeNode* group, void* fallback)
{
    // Starts from fallback, so a group with no shown rows leaves the insertion point at the
    // group's own item.
    void* last = fallback;
    for (TreeItem* row = group->firstChild; row; row = row->next) {
        if (isItem(asNode(row)->displayItem))
            last = asNode(row)->displayItem;
    }
    return last;
}

// Callback for qvwt_UpdateNodeLevels. Each visit overwrites *last, so the walk yields the level of
// the last entry it visited.
int32_t setLevel(TreeItem* item, void* last)
{
    tagDEF_ENTRY* entry = asEntry(item);
    entry->Level = qvwt_GetNodeLevel(entry);
    *static_cast<int32_t*>(last) = entry->Level;
    return 0;
}

// Only non-leaf children advance the index, and leaves take the next group's number. Children
// [group, leaf, group] get 0, 1, 1.
int32_t setChildIndexes(TreeItem* item, void*)
{
    int32_t index = 0;
    for (TreeItem* child = item->firstChild; child; child = child->next) {
        asEntry(child)->SiblingIndex = index;
        if (asEntry(child)->LeafNode == 0)
            ++index;
    }
    return 0;
}

bool isDocumentKind(const tagDEF_ENTRY* entry)
{
    return entry->LeafNode != 0 && (qv_StrICompare(entry->DocumentKind, u"Discussion") == 0 ||
                                    qv_StrICompare(entry->DocumentKind, u"Document") == 0);
}

}  // namespace

ViewTreeNode* qvwt_NewNode(tagDEF_ENTRY* entry, int32_t kind, int32_t row, uint32_t size)
{
    // The requested size is raised to at least a ViewTreeNode, so larger sizes give room after the
    // node's own fields.
    auto* node = asNode(qv_NewTreeItem(std::max<uint32_t>(size, sizeof(ViewTreeNode))));
    return node ? qvwt_InitNode(node, entry, kind, row) : nullptr;
}

ViewTreeNode* qvwt_InitNode(ViewTreeNode* node, tagDEF_ENTRY* entry, int32_t kind, int32_t row)
{
    if (!node)
        return nullptr;
    node->entry = entry;
    node->snapshot = nullptr;
    node->kind = kind;
    node->containerStatus = 0;
    // containerId starts at -1 and containerStatus at 0. The node starts with no snapshot and no
    // display item.
    node->containerId = -1;
    node->row = row;
    node->displayItem = nullptr;
    return node;
}

void qvwt_ReleaseNode(ViewTreeNode* node)
{
    if (!node)
        return;
    // Display items are only unlinked, not removed, so they must be taken off the display first,
    // for example by qvwt_Collapse on the parent.
    qv_ProcessTree(node, nullptr, 0, releaseOne);
    qv_ReleaseTreeItem(node);
}

void qvwt_ReleaseAllChildItems(ViewTreeNode* node)
{
    if (!node)
        return;
    while (node->firstChild)
        qvwt_ReleaseNode(asNode(node->firstChild));
    // The hint is cleared so that it does not keep pointing at a released child.
    node->lastChildHint = nullptr;
}

void qvwt_ReleaseNodeSnapShot(ViewTreeNode* node)
{
    if (!node || !node->snapshot)
        return;
    // The entry is cleared only when a snapshot was held, so a node without a snapshot keeps its
    // entry.
    node->entry = nullptr;
    qv_SnapShotRelease(node->snapshot);
    node->snapshot = nullptr;
}

BOOL qvwt_SetNodeSnapShot(ViewTreeNode* node, SnapShot* snapshot)
{
    // Only kind-1 nodes hold a snapshot. Other nodes return 0 and do not take the given one.
    if (!node || node->kind != 1)
        return 0;
    // The node keeps its entry: it goes on showing the new rows.
    if (node->snapshot != snapshot) {
        qv_SnapShotRelease(node->snapshot);
        node->snapshot = snapshot;
    }
    return 1;
}

SnapShot* qvwt_GetNodeSnapShot(const ViewTreeNode* node)
{
    if (!node)
        return nullptr;
    // A kind-1 node reads its own snapshot. Its row children read their parent's, and any other
    // node gets NULL.
    if (node->kind == 1)
        return node->snapshot;
    const ViewTreeNode* parent = asNode(node->parent);
    return parent && parent->kind == 1 ? parent->snapshot : nullptr;
}

const char16_t* qvwt_GetItemWithColumnID(const ViewTreeNode* node, int32_t row, int32_t column)
{
    SnapShot* snapshot = qvwt_GetNodeSnapShot(node);
    // Rows and columns are numbered from 1, so 0 or a negative value gives NULL.
    if (!snapshot || row <= 0 || column <= 0)
        return nullptr;
    return qv_SnapShotGetItem(snapshot, row, column);
}

const char16_t* qvwt_GetItemWithColumnName(const ViewTreeNode* node, int32_t row, const char16_t* column)
{
    const int32_t number = qvwt_GetColumnIDFromName(node, column);
    return number > 0 ? qvwt_GetItemWithColumnID(node, row, number) : nullptr;
}

int32_t qvwt_GetColumnIDFromName(const ViewTreeNode* node, const char16_t* column)
{
    SnapShot* snapshot = qvwt_GetNodeSnapShot(node);
    return snapshot ? qv_SnapShotGetColNumber(snapshot, column) : 0;
}

// Table nodes, and non-label nodes not filled statically, list their display columns by name.
// Other nodes use their Definition text. Names are split at commas and trimmed, and names the
// snapshot lacks are dropped. A last name of "*" replaces the whole list with every column from 1
// on. So "[Name], Missing, Code" gives the numbers of Name and Code, and "Name, *" gives all
// columns. NULL when no column is left.
Entry* qvwt_GetDispColumnIDs(const ViewTreeNode* node)
{
    SnapShot* snapshot = qvwt_GetNodeSnapShot(node);
    if (!snapshot || !node->entry)
        return nullptr;
    const tagDEF_ENTRY* entry = node->entry;
    char16_t* list = nullptr;
    if (entry->Type == NODETYPE_TABLENODE || (entry->Type != NODETYPE_LABELNODE && entry->FillMethod != METHOD_STATIC)) {
        char16_t* names = GetNames_DisplayColumns(entry);
        list = names ? Remove_QuotationsFromIdentifierList(names, u'[', u']') : nullptr;
        qv_Free(names);
    } else if (!isEmpty(entry->Definition)) {
        list = heapCopy(entry->Definition);
    }
    if (isEmpty(list)) {
        qv_Free(list);
        return nullptr;
    }
    const std::u16string_view names(list);
    std::vector<int32_t> columns;
    size_t start = 0;
    for (size_t comma; (comma = names.find(u',', start)) != std::u16string_view::npos; start = comma + 1) {
        const int32_t number = qv_SnapShotGetColNumber(snapshot, trimmed(names.substr(start, comma - start)).c_str());
        if (number > 0)
            columns.push_back(number);
    }
    const std::u16string last = trimmed(names.substr(start));
    qv_Free(list);
    // "*" counts only as the final name. Earlier in the list it is looked up like any name.
    if (last == u"*") {
        columns.clear();
        for (int32_t c = 1; c <= qv_SnapShotGetNbCols(snapshot); ++c)
            columns.push_back(c);
    } else if (const int32_t number = qv_SnapShotGetColNumber(snapshot, last.c_str()); number > 0) {
        columns.push_back(number);
    }

    Entry* array = nullptr;
    for (int32_t number : columns) {
        Entry* grown = qv_EntryAdd(array, &number, sizeof(number), 20);
        // On a failed grow, the partial array is freed and the whole result is NULL.
        if (!grown) {
            qv_EntryFree(array);
            return nullptr;
        }
        array = grown;
    }
    return array;
}

// Joins the row's non-empty cells in the listed column order with " :: "; for example, cells "a",
// empty, "c" give "a :: c". NULL when every cell is empty.
char16_t* qvwt_GetDispValue(const ViewTreeNode* node, const Entry* columns, int32_t row)
{
    if (!node || !columns || row <= 0)
        return nullptr;
    const int32_t count = qv_EntryGetTotalCount(columns);
    std::u16string text;
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        const auto* number = static_cast<const int32_t*>(qv_EntryGet(columns, i));
        const char16_t* cell = number ? qvwt_GetItemWithColumnID(node, row, *number) : nullptr;
        if (isEmpty(cell))
            continue;
        text += cell;
        if (i != count - 1)
            text += u" :: ";
        any = true;
    }
    return any ? heapCopy(text) : nullptr;
}

// Returns the first child, in child order, whose display value is greater than or equal to text
// case-insensitively. Children with no display value are skipped. The children are not checked for
// sortedness.
ViewTreeNode* qvwt_GetChildNodeGTE(const ViewTreeNode* node, const Entry* columns, const char16_t* text)
{
    if (!node || isEmpty(text))
        return nullptr;
    for (TreeItem* item = node->firstChild; item; item = item->next) {
        ViewTreeNode* child = asNode(item);
        char16_t* value = qvwt_GetDispValue(child, columns, child->row);
        if (!value)
            continue;
        const int32_t order = qv_StrICompare(value, text);
        qv_Free(value);
        if (order >= 0)
            return child;
    }
    return nullptr;
}

RdnKey* qvwt_GetRDN(const ViewTreeNode* node)
{
    return node ? static_cast<RdnKey*>(node->buffer) : nullptr;
}

const char16_t* qvwt_GetLabel(const ViewTreeNode* node)
{
    const RdnKey* rdn = qvwt_GetRDN(node);
    return rdn ? rdnkey::value(rdn) : nullptr;
}

const char16_t* qvwt_GetKey(const ViewTreeNode* node)
{
    const RdnKey* rdn = qvwt_GetRDN(node);
    return rdn ? rdnkey::key(rdn) : nullptr;
}

// NULL unless the node holds an RdnKey whose name is non-empty.
char16_t* qvwt_BuildRDN_Str(const ViewTreeNode* node)
{
    const RdnKey* rdn = qvwt_GetRDN(node);
    if (!rdn || isEmpty(rdnkey::name(rdn)))
        return nullptr;
    return qv_RdnKeyStr_Create(rdnkey::name(rdn), rdnkey::value(rdn), rdnkey::key(rdn));
}

// The node must have an entry, a snapshot through qvwt_GetNodeSnapShot and a row of 1 or more. The
// key is then taken, in order, from the held RdnKey, from the Definition of a type-1 entry, or
// from the row's key cells joined with "~" and passed through qv_RemoveDN_Separators.
char16_t* qvwt_GetContainerKey(const ViewTreeNode* node)
{
    SnapShot* snapshot = qvwt_GetNodeSnapShot(node);
    if (!snapshot || !node->entry || node->row <= 0)
        return nullptr;
    if (const char16_t* key = qvwt_GetKey(node); !isEmpty(key))
        return heapCopy(key);
    if (GetEntryTypeID(node->entry) == 1)
        return isEmpty(node->entry->Definition) ? nullptr : heapCopy(node->entry->Definition);
    char16_t* key = viewkeys::joinKeyCells(node->entry, snapshot, node->row, u"~");
    qv_RemoveDN_Separators(key);
    return key;
}

ViewTreeNode* qvwt_SetContainerStatus(ViewTreeNode* node, int32_t status)
{
    if (node)
        node->containerStatus = status;
    return node;
}

ViewTreeNode* qvwt_SetContainerID(ViewTreeNode* node, int32_t id)
{
    if (node)
        node->containerId = id;
    return node;
}

// Trims the caller's text in place, then accepts an optional sign followed by one or more digits
// only, clamping to the int32 range. "99999999999" stores INT32_MAX and "-99999999999" stores
// INT32_MIN. "+" or "12a" returns 0 and leaves containerId unchanged. With a null node, the text
// is still checked and the result can be 1.
BOOL qvwt_SetContainerIDFromStr(ViewTreeNode* node, char16_t* text)
{
    if (!text)
        return 0;
    qv_StrRmLeadEndSpaces(text);
    const char16_t* p = text;
    const bool negative = *p == u'-';
    if (*p == u'+' || *p == u'-')
        ++p;
    if (!*p)
        return 0;
    int64_t value = 0;
    for (; *p; ++p) {
        if (*p < u'0' || *p > u'9')
            return 0;
        // Capping each step at INT32_MAX + 1 keeps the int64 from overflowing on long digit runs,
        // while still reaching INT32_MIN after negation.
        value = std::min<int64_t>(value * 10 + (*p - u'0'), int64_t(INT32_MAX) + 1);
    }
    value = negative ? -value : std::min<int64_t>(value, INT32_MAX);
    if (node)
        node->containerId = int32_t(std::max<int64_t>(value, INT32_MIN));
    return 1;
}

// Forgets, without removing, the display items of the whole subtree. It returns the last node in
// preorder, which is the node itself when it has no children.
ViewTreeNode* qvwt_ResetTreeItem(ViewTreeNode* node)
{
    if (!node)
        return nullptr;
    node->displayItem = nullptr;
    ViewTreeNode* last = node;
    for (TreeItem* child = node->firstChild; child; child = child->next)
        last = qvwt_ResetTreeItem(asNode(child));
    return last;
}

// The node's own display item stays. Only the items of its children and their descendants are
// removed.
void qvwt_Collapse(ViewTreeNode* node, HWND tree, BOOL treeItemMode)
{
    if (!node)
        return;
    // Beside each child's own item go those of its descendants: a group's rows sit beside the
    // group's item, not under it, and would stay behind in the tree otherwise.
    std::vector<void*> items;
    for (TreeItem* child = node->firstChild; child; child = child->next) {
        items.clear();
        takeDisplayItems(asNode(child), items);
        for (void* item : items)
            removeDisplayItem(item, tree, treeItemMode);
    }
}

// A non-kind-1 node puts its children under its own display item, at the end of the list. Children
// are shown only while the insertion point is an item, and each child is then expanded in turn.
// Nothing is shown when the place to put the children has no display item.
void qvwt_Expand(ViewTreeNode* node, HWND tree, int32_t ignored, BOOL treeItemMode)
{
    if (!node || !node->firstChild)
        return;
    void* under = nullptr;
    void* after = nullptr;
    Entry* columns = nullptr;
    if (node->kind == 1) {
        // The rows go beside the node's own item, right after it.
        const ViewTreeNode* parent = asNode(node->parent);
        if (!parent)
            return;
        under = parent->displayItem;
        after = node->displayItem;
        columns = qvwt_GetDispColumnIDs(node);
        if (!columns)
            return;
    } else {
        under = node->displayItem;
        // In tree-item mode a null insertion point is passed instead of TVI_LAST.
        after = treeItemMode ? nullptr : static_cast<void*>(TVI_LAST);
    }
    if (!isItem(under)) {
        qv_EntryFree(columns);
        return;
    }
    for (TreeItem* item = node->firstChild; item; item = item->next) {
        ViewTreeNode* child = asNode(item);
        if (isItem(after)) {
            char16_t* text = nullptr;
            // A group child shows its entry's name, and a row child shows its display value from
            // the parent group's columns.
            if (child->kind == 1)
                text = child->entry && child->entry->Name ? heapCopy(child->entry->Name) : nullptr;
            else
                text = qvwt_GetDispValue(child, columns, child->row);
            showChild(child, under, after, text, tree, treeItemMode);
            qv_Free(text);
            after = child->displayItem;
        }
        qvwt_Expand(child, tree, ignored, treeItemMode);
        // A group's rows follow its item: the next child goes after the last of them.
        if (child->kind == 1 && isItem(after) && after == child->displayItem)
            after = lastShownRow(child, after);
    }
    qv_EntryFree(columns);
}

// Expands a kind-1 node found from its display item, through userData in tree-item mode and
// through the tree-view item's parameter otherwise. Expansion happens only while its first row has
// no display item, so repeated calls do not insert the rows twice.
void qvwt_ExpandTableNode(HWND tree, void* item, int32_t ignored, BOOL treeItemMode)
{
    if (!isItem(item))
        return;
    ViewTreeNode* node = nullptr;
    if (treeItemMode)
        node = static_cast<ViewTreeNode*>(static_cast<TreeItem*>(item)->userData);
    else if (tree)
        node = reinterpret_cast<ViewTreeNode*>(TreeViewGetNodeParam(tree, static_cast<HTREEITEM>(item)));
    if (!node || !node->entry || node->kind != 1 || !node->firstChild)
        return;
    if (!asNode(node->firstChild)->displayItem)
        qvwt_Expand(node, tree, ignored, treeItemMode);
}

void qvwt_ToggleExpand(ViewTreeNode*, HWND)
{
}

void qvwt_TraceViewNode(const ViewTreeNode* node, int32_t depth)
{
    if (!node)
        return;
    for (TreeItem* child = node->firstChild; child; child = child->next)
        qvwt_TraceViewNode(asNode(child), depth + 1);
}

int32_t qvwt_GetTreeLevel(const ViewTreeNode* node)
{
    return node && node->entry ? node->entry->Level : 0;
}

// Levels cycle through count icons from 1: with count 3, level 1 gives 0 and level 5 gives 1. An
// unset or non-positive level, or a count of 0, gives 0.
int32_t qvwt_GetIconIndex(const tagDEF_ENTRY* entry, int32_t count)
{
    if (!entry || count <= 0 || entry->Level <= 0)
        return 0;
    return (entry->Level - 1) % count;
}

// An index of -1 gives the node's own entry. Otherwise it picks, counting from 0, among the
// entry's leaf children that have display columns.
tagDEF_ENTRY* qvwt_GetViewNode(const ViewTreeNode* node, int32_t index)
{
    if (!node || !node->entry || index < -1)
        return nullptr;
    if (index == -1)
        return node->entry;
    for (TreeItem* item = node->entry->firstChild; item; item = item->next) {
        tagDEF_ENTRY* child = asEntry(item);
        if (child->LeafNode != 0 && !isEmpty(child->DisplayColumns) && index-- == 0)
            return child;
    }
    return nullptr;
}

// Steps through the entry's document-kind leaf children. A null previous gives the first one, and
// each later call gives the next one after previous. A previous that is not among the children
// gives NULL.
tagDEF_ENTRY* qvwt_GetDocumentViewNode(const ViewTreeNode* node, const tagDEF_ENTRY* previous)
{
    if (!node || !node->entry)
        return nullptr;
    bool passed = previous == nullptr;
    for (TreeItem* item = node->entry->firstChild; item; item = item->next) {
        tagDEF_ENTRY* child = asEntry(item);
        if (passed && isDocumentKind(child))
            return child;
        if (child == previous)
            passed = true;
    }
    return nullptr;
}

BOOL qvwt_VerifyNodeType(const tagDEF_ENTRY* entry, uint32_t flags)
{
    return entry ? viewkeys::verifyKind(entry->DocumentKind, flags) : 0;
}

// The root is level 1, and a child of the root is at SiblingIndex + 2. A deeper entry counts on
// from the level of its grandparent's last child, so each generation continues the numbers of the
// one above. With root children A (index 0, level 2) and B (index 1, level 3), A's first child
// gets 0 + 1 + 3 = 4.
int32_t qvwt_GetNodeLevel(const tagDEF_ENTRY* entry)
{
    if (!entry)
        return 0;
    if (!entry->parent)
        return 1;
    const TreeItem* grandparent = entry->parent->parent;
    if (!grandparent)
        return entry->SiblingIndex + 2;
    return entry->SiblingIndex + 1 + qvwt_GetNodeLevel(asEntry(qv_GetTreeItemLastChild(grandparent)));
}

int32_t qvwt_UpdateNodeLevels(tagDEF_ENTRY* root)
{
    int32_t last = 0;
    // The levels read SiblingIndex, so qvwt_UpdateNodeIndexes must run first for them to follow
    // the current tree. The result is the level of the last entry visited.
    qv_ProcessTree(root, &last, 1, setLevel);
    return last;
}

void qvwt_UpdateNodeIndexes(tagDEF_ENTRY* root)
{
    qv_ProcessTree(root, nullptr, 1, setChildIndexes);
}

tagDEF_ENTRY* qvwt_GetViewDefNode(tagDEF_ENTRY* tree, int32_t id)
{
    return qvwn_GetViewNode(tree, id);
}

// Depth-first preorder search for the node whose entry is this exact pointer. The root itself is
// checked first.
ViewTreeNode* qvwt_GetViewDefNode(ViewTreeNode* tree, const tagDEF_ENTRY* entry)
{
    if (!tree)
        return nullptr;
    if (tree->entry == entry)
        return tree;
    for (TreeItem* child = tree->firstChild; child; child = child->next) {
        if (ViewTreeNode* found = qvwt_GetViewDefNode(asNode(child), entry))
            return found;
    }
    return nullptr;
}
