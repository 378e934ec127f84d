// The tree of a workspace record: the view-tree nodes built for the view, the display items that
// show them (through the common library's tree-view wrappers, so a record works with or without
// a tree window), and the array of view-definition entries linked into the root entry's tree.
#include "db/qvs_db.h"

namespace {

// The node a display item shows: the user pointer of a TreeItem, or the item's value in the tree
// window (no window while the record is busy).
ViewTreeNode* nodeOfItem(const Workspace* record, void* item)
{
    if (record->treeMode)
        return static_cast<ViewTreeNode*>(static_cast<TreeItem*>(item)->userData);
    QWidget* tree = record->busy ? nullptr : record->treeWindow;
    return reinterpret_cast<ViewTreeNode*>(
        TreeViewGetNodeParam(tree, static_cast<HTREEITEM>(item)));
}

tagDEF_ENTRY* viewNodeAt(const Entry* array, int32_t index)
{
    auto* slot = static_cast<tagDEF_ENTRY**>(qv_EntryGet(array, index));
    return slot ? *slot : nullptr;
}

bool isLinked(const tagDEF_ENTRY* entry)
{
    return entry && entry->parent;
}

// Puts a new node under the parent at the place given, or makes it the record's root.
ViewTreeNode* placeNode(Workspace* record, ViewTreeNode* parent, ViewTreeNode* node,
                        TreeItem* reference)
{
    if (!node)
        return nullptr;
    if (parent) {
        if (reference == TREEITEM_FIRST)
            qv_AddTreeItem(parent, reference, node, 0);
        else
            qv_AddTreeItem2(parent, reference, node, 0);
    } else {
        qvwt_ReleaseNode(record->rootNode);
        record->rootNode = node;
    }
    return node;
}

}  // namespace

int32_t qvw_IsViewItemValid(Workspace* record, void* item)
{
    if (!record || !item || record->openCount <= 0)
        return 0;
    if (record->treeMode == 0 && (record->busy || !record->treeWindow))
        return 0;
    return 1;
}

int32_t qvw_IsRootFolder(Workspace* record, void* item)
{
    if (!qvw_IsViewItemValid(record, item))
        return 0;
    ViewTreeNode* node = nodeOfItem(record, item);
    tagDEF_ENTRY* root = record->rootEntry;
    return node && node->row == -1 && root && node->entry == root && root->ParentID == -1 ? 1 : 0;
}

int32_t qvw_GetLevel(Workspace* record, ViewTreeNode* node)
{
    if (!record || record->openCount <= 0)
        return 0;
    return qvwt_GetTreeLevel(node);
}

void qvw_ExpandTableNode(Workspace* record, void* item)
{
    if (!qvw_IsViewItemValid(record, item))
        return;
    qvwt_ExpandTableNode(record->busy ? nullptr : record->treeWindow, item,
                         record->levelImageBase, record->treeMode);
}

ViewTreeNode* qvw_BuildValueNode(Workspace* record, ViewTreeNode* parent, tagDEF_ENTRY* entry,
                                 int32_t kind, int32_t row, const char16_t* text, int32_t sorted,
                                 const Entry* columns, int32_t unsorted)
{
    if (!record)
        return nullptr;
    ViewTreeNode* node = qvwt_NewNode(entry, kind, row, sizeof(ViewTreeNode));
    TreeItem* before = nullptr;
    if (node && parent && sorted && !unsorted)
        before = qvwt_GetChildNodeGTE(parent, columns, text);
    return placeNode(record, parent, node, before);
}

ViewTreeNode* qvw_BuildValueNodeWithFirstChild(Workspace* record, ViewTreeNode* parent,
                                               tagDEF_ENTRY* entry, int32_t kind, int32_t row,
                                               const char16_t*, int32_t, const Entry*)
{
    if (!record)
        return nullptr;
    return placeNode(record, parent, qvwt_NewNode(entry, kind, row, sizeof(ViewTreeNode)),
                     TREEITEM_FIRST);
}

void qvw_TreeViewEmpty(Workspace* record)
{
    if (!record)
        return;
    record->busy = 1;
    if (record->treeMode) {
        qv_ReleaseTreeItem(static_cast<TreeItem*>(record->rootItem));
    } else if (record->treeWindow && record->rootItem) {
        auto root = static_cast<HTREEITEM>(record->rootItem);
        TreeViewCollapseNode(record->treeWindow, root);
        TreeViewDeleteChildNodes(record->treeWindow, root);
        TreeViewDeleteNode(record->treeWindow, root);
    }
    record->busy = 0;
    record->rootItem = nullptr;
}

int32_t qvw_IsBuildViewNodesCompleted(Workspace* record)
{
    if (!record)
        return 0;
    int32_t count = qv_EntryGetTotalCount(record->viewNodes);
    for (int32_t i = 1; i < count; ++i) {
        if (!isLinked(viewNodeAt(record->viewNodes, i)))
            return 0;
    }
    return 1;
}

void qvw_RemoveUnwantedViewNodes(Workspace* record)
{
    if (!record)
        return;
    for (int32_t i = qv_EntryGetTotalCount(record->viewNodes) - 1; i >= 1; --i) {
        tagDEF_ENTRY* entry = viewNodeAt(record->viewNodes, i);
        if (isLinked(entry))
            continue;
        qv_EntryDelete(record->viewNodes, i);
        DEF_ReleaseEntries(entry);
    }
}

void qvw_BuildViewNodes(Workspace* record)
{
    if (!record)
        return;
    const Entry* array = record->viewNodes;
    int32_t count = qv_EntryGetTotalCount(array);
    tagDEF_ENTRY* root = viewNodeAt(array, 0);
    if (!root)
        return;
    // The array is sorted by ParentID: each run of one ParentID goes under the entry of that ID,
    // when the root's tree holds it by then.
    for (int32_t i = 1; i < count;) {
        tagDEF_ENTRY* first = viewNodeAt(array, i);
        int32_t end = i + 1;
        while (end < count && first && viewNodeAt(array, end) &&
               viewNodeAt(array, end)->ParentID == first->ParentID)
            ++end;
        tagDEF_ENTRY* parent = first ? qvwt_GetViewDefNode(root, first->ParentID) : nullptr;
        for (int32_t j = i; parent && j < end; ++j) {
            tagDEF_ENTRY* entry = viewNodeAt(array, j);
            if (entry && entry != root && !isLinked(entry))
                qv_AddTreeItem(parent, nullptr, entry, 0);
        }
        i = end;
    }
}
