// Workspace trees: opening a record's view on its user connection, binding it to a tree window
// and building its view-tree nodes and tree items from the view definition's entries. Each label
// group is filled by a one-row constant query whose row shows the entry's label text.
#include "app/control/cbrowserworkspace.h"

#include "app/control/cworkspacetreectrl.h"
#include "platform/qtstring.h"

#include <QTreeWidget>

#include <cstring>
#include <mutex>
#include <string>

namespace {

// Opens a workspace record's view on its user connection, binds the record to a tree window, and
// builds view-tree nodes and tree items from the view definition's entries. Control runs
// OpenWorkspaceRecord, BindWorkspaceWindow, FillWorkspaceTree, BuildRootNode, FillChildNodes, then
// BuildStaticChildNodes or QueryNodeRows, and finally InsertRowItemsFirst or AppendRowItems. A
// group node (kind 1) keeps the snapshot of its query, and each row with text becomes a value node
// and a tree item. The record's treeMode chooses between TreeItem links and the tree window's
// calls, and every item insert is bracketed by qvw_LockTreeView and qvw_UnlockTreeView.
constexpr int32_t kLabelBlock = 256;
// Block sizes passed to qv_SQLQuery: kLabelBlock for label commands, kSelectBlock for generated
// SELECT statements.
constexpr int32_t kSelectBlock = 3072;
// From this many snapshot rows on, QueryNodeRows shows the wait cursor while it builds items, and
// resets it with -1 at the end.
constexpr int32_t kWaitCursorRows = 2000;

// A qv_Malloc copy of the text (the caller frees it with qv_Free); NULL when out of memory.
char16_t* heapCopy(const std::u16string& text)
{
    // The size counts the terminating zero, so the copy is a complete string.
    auto* out = static_cast<char16_t*>(qv_Malloc(int32_t((text.size() + 1) * sizeof(char16_t))));
    if (out)
        std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return out;
}

// Null and "" count alike here, for connection strings, names, commands and table names.
bool isEmpty(const char16_t* s)
{
    return !s || !*s;
}

// The tree window of a record in TreeView mode; NULL while the record is busy.
QWidget* recordTree(const Workspace* rec)
{
    return rec->busy ? nullptr : rec->treeWindow;
}

uint32_t rowStateBits(const ViewTreeNode* node)
{
    // Nodes whose containerId is -1 get state 0x1000 and all others 0x2000; the value goes to
    // TreeViewInsertNode as the item's state.
    return node->containerId == -1 ? 0x1000 : 0x2000;
}

// Items ask their parent for the text while the tree has one to ask.
const char16_t* itemText(QWidget* tree, const char16_t* text)
{
    // With no tree, or a tree without a parent widget, the literal text is stored instead of the
    // callback marker.
    return tree && tree->parentWidget() ? LPSTR_TEXTCALLBACK : text;
}

void setNodeKey(ViewTreeNode* node, const char16_t* name, const char16_t* value,
                const char16_t* key)
{
    // The key is freed here only when the node does not take it, so a failed buffer set leaks
    // nothing.
    RdnKey* rdn = qv_RdnKey_Create(name, value, key);
    if (rdn && !qv_SetTreeItemBuffer(node, rdn, uint32_t(rdn->recordLength)))
        qv_Free(rdn);
}

ViewTreeNode* nodeOfItem(Workspace* rec, void* item)
{
    // In treeMode the node hangs on the TreeItem's userData; otherwise it is the item's param in
    // the tree window.
    if (rec->treeMode)
        return static_cast<ViewTreeNode*>(static_cast<TreeItem*>(item)->userData);
    return reinterpret_cast<ViewTreeNode*>(
        TreeViewGetNodeParam(rec->treeWindow, static_cast<HTREEITEM>(item)));
}

// Inserts one row node's item below parentItem after insertAfter; the item or NULL.
HTREEITEM insertRowItem(Workspace* rec, ViewTreeNode* group, ViewTreeNode* node, const char16_t* text,
                        HTREEITEM parentItem, HTREEITEM insertAfter)
{
    // The row node's key takes the group entry's Name as its name and the row text as its value.
    setNodeKey(node, group->entry ? group->entry->Name : nullptr, text, nullptr);
    QWidget* tree = recordTree(rec);
    qvw_LockTreeView(rec);
    HTREEITEM item = TreeViewInsertNode(tree, parentItem, insertAfter,
                                        reinterpret_cast<LPARAM>(node), itemText(tree, text),
                                        group->entry ? group->entry->Reserved1 : -1,
                                        rowStateBits(node));
    qvw_UnlockTreeView(rec);
    // displayItem is set even when the insert gave NULL, so a failed row leaves no stale item on
    // its node.
    node->displayItem = item;
    return item;
}

}  // namespace

BOOL CBrowserWorkspace::OpenWorkspaceRecord(Host* host, Workspace* rec, QWidget* window,
                                            int completion, int loginTimeout, int queryTimeout,
                                            char16_t quote, const char16_t* constTable)
{
    if (!rec)
        return FALSE;
    // An already open record is only marked open again: no reconnect, and no rebuild of its tree.
    if (rec->openCount > 0) {
        qvw_SetViewOpen(rec, TRUE);
        return TRUE;
    }
    // A fresh open drops any earlier view, clears busy and the table name, and takes the source
    // name again from the connection string; both strings are freed after use.
    qvh_CloseView(rec);
    rec->busy = 0;
    qvw_SetTableName(rec, nullptr);
    char16_t* s = qvw_GetUserConnectionStr(rec);
    char16_t* src = qv_ConnectionStrExtractSourceName(s);
    qvw_SetUserSourceName(rec, src);
    qv_Free(src);
    qv_Free(s);
    qvw_SetViewOpen(rec, TRUE);
    rec->spare16 = 0;

    int32_t connection = 0;
    // A user connection is opened here only when m_strConnectString is empty; a record without a
    // connection string of its own is closed and FALSE returned.
    if (m_strConnectString.isEmpty()) {
        s = qvw_GetUserConnectionStr(rec);
        const bool none = isEmpty(s);
        qv_Free(s);
        if (none) {
            qvw_SetViewOpen(rec, FALSE);
            return FALSE;
        }
        connection = qvw_OpenUserConnection(rec, nullptr, completion, loginTimeout, queryTimeout, 1,
                                            nullptr);
    }
    if (!connection) {
        qvw_SetViewOpen(rec, FALSE);
    } else if (!BindWorkspaceWindow(host, rec, window, quote, constTable)) {
        qvw_SetViewOpen(rec, FALSE);
    } else {
        // If binding left openCount at zero or below, the view is marked open again before the
        // host's count goes up.
        if (rec->openCount <= 0)
            qvw_SetViewOpen(rec, TRUE);
        qvh_LockHost(host);
        if (host)
            ++host->openViewCount;
        qvh_UnlockHost(host);
    }
    // The result is the record's open state, so a failed connection or bind gives FALSE.
    return rec->openCount > 0;
}

BOOL CBrowserWorkspace::BindWorkspaceWindow(Host* host, Workspace* rec, QWidget* window,
                                            char16_t quote, const char16_t* constTable)
{
    (void)host;
    // A NULL window keeps whatever tree window the record already had.
    rec->ownsWindow = 0;
    rec->lock = nullptr;
    rec->programWindow = window;
    if (window)
        rec->treeWindow = window;
    // Only window-mode records need a widget; with none given, a hidden QTreeWidget stands in.
    if (!rec->treeWindow && rec->treeMode == 0) {
        // Kept for the program's life: the record does not own it, so closing the view leaves it.
        auto* hidden = new (std::nothrow) QTreeWidget();
        if (!hidden)
            return FALSE;
        hidden->hide();
        rec->treeWindow = hidden;
    }
    // Old view nodes are freed before the fill, so nodes from an earlier bind do not stay beside
    // the new ones.
    if (rec->viewNodes) {
        qv_EntryFree(rec->viewNodes);
        rec->viewNodes = nullptr;
    }
    // Indexes and levels are renumbered first, so the nodes built from the entries see current
    // values.
    if (rec->rootEntry) {
        qvwt_UpdateNodeIndexes(rec->rootEntry);
        qvwt_UpdateNodeLevels(rec->rootEntry);
    }
    FillWorkspaceTree(rec, quote, constTable);
    return TRUE;
}

void* CBrowserWorkspace::FillWorkspaceTree(Workspace* rec, char16_t quote, const char16_t* constTable)
{
    if (!rec)
        return nullptr;
    // In window mode a busy record has no tree, so nothing is filled and NULL returned.
    if (rec->treeMode == 0 && !recordTree(rec))
        return nullptr;
    // The tree is emptied on every call; it is refilled only while the record is open.
    qvw_TreeViewEmpty(rec);
    if (rec->openCount > 0) {
        rec->rootItem = BuildRootNode(rec, quote, constTable);
        // BuildRootNode has usually filled the root already, so this call finds a child and
        // returns; it fills only a root that got no children.
        FillItemIfEmpty(rec, static_cast<HTREEITEM>(rec->rootItem), quote, constTable);
    }
    return rec->rootItem;
}

void CBrowserWorkspace::FillItemIfEmpty(Workspace* rec, HTREEITEM item, char16_t quote,
                                        const char16_t* constTable)
{
    if (!rec || !item)
        return;
    // The child test follows the same mode split as nodeOfItem.
    const bool hasChild = rec->treeMode
                              ? reinterpret_cast<TreeItem*>(item)->firstChild != nullptr
                              : TreeViewGetFirstChild(rec->treeWindow, item) != nullptr;
    if (hasChild)
        return;
    FillChildNodes(rec, item, quote, constTable);
    // The item is expanded only after its children exist.
    qvw_ExpandTableNode(rec, item);
}

void* CBrowserWorkspace::BuildRootNode(Workspace* rec, char16_t quote, const char16_t* constTable)
{
    if (!rec || !rec->host)
        return nullptr;
    QWidget* tree = nullptr;
    if (rec->treeMode == 0) {
        tree = recordTree(rec);
        if (!tree)
            return nullptr;
    }
    // viewId is reset to 1 on every build, so the root key's text is "1".
    rec->viewId = 1;
    // A record opened only for its connection has no view definition and so no root to show.
    if (!rec->rootEntry)
        return nullptr;
    ViewTreeNode* node = qvw_BuildValueNode(rec, nullptr, rec->rootEntry, 0, -1, nullptr, 0,
                                            nullptr, 0);
    if (!node)
        return nullptr;
    const std::u16string id = platform::toU16(QString::number(rec->viewId));
    // The root key is named "View" and carries the view name with the viewId text as its key.
    setNodeKey(node, u"View", rec->viewName, id.c_str());
    qvw_LockTreeView(rec);
    if (rec->treeMode) {
        // If qv_NewTreeItem fails, displayItem is NULL, the validity check below fails and no
        // children are filled.
        TreeItem* display = qv_NewTreeItem(0);
        if (display)
            display->userData = node;
        node->displayItem = display;
    } else {
        // The root shows its own icon or, like every other item, the image of its level: a fixed
        // image 0 would be another entry's icon once entry icons start the list.
        node->displayItem = TreeViewInitRoot(tree, reinterpret_cast<LPARAM>(node),
                                             itemText(tree, nullptr), rec->rootEntry->Reserved1,
                                             node->containerId == -1 ? 0 : 0x2000);
    }
    qvw_UnlockTreeView(rec);
    if (qvw_IsViewItemValid(rec, node->displayItem))
        FillChildNodes(rec, static_cast<HTREEITEM>(node->displayItem), quote, constTable);
    return node->displayItem;
}

void CBrowserWorkspace::FillChildNodes(Workspace* rec, HTREEITEM item, char16_t quote,
                                       const char16_t* constTable)
{
    if (!qvw_IsViewItemValid(rec, item))
        return;
    ViewTreeNode* node = nodeOfItem(rec, item);
    if (!node || !node->entry)
        return;
    // A group's rows sit beside it under its parent item, so the query is given the parent rather
    // than the group's own item.
    if (node->kind == 1) {
        void* parent = rec->treeMode ? static_cast<void*>(reinterpret_cast<TreeItem*>(item)->parent)
                                     : TreeViewGetParent(rec->treeWindow, item);
        QueryNodeRows(rec, node, static_cast<HTREEITEM>(parent), quote, constTable);
    } else if (node->entry->firstChild) {
        BuildStaticChildNodes(rec, node, item, quote, constTable);
    }
}

void CBrowserWorkspace::BuildStaticChildNodes(Workspace* rec, ViewTreeNode* node, HTREEITEM item,
                                              char16_t quote, const char16_t* constTable)
{
    if (!rec || !node || !node->entry)
        return;
    for (TreeItem* c = node->entry->firstChild; c; c = c->next) {
        auto* child = static_cast<tagDEF_ENTRY*>(c);
        // Leaf children get no tree nodes here; OnNodeSelected lays them out as tabs instead.
        if (child->LeafNode)
            continue;
        // A group made by an earlier fill is filled again rather than doubled: one group per
        // child entry, so its rows are queried once and an empty group is asked again.
        ViewTreeNode* group = nullptr;
        for (TreeItem* g = node->firstChild; g; g = g->next) {
            auto* existing = static_cast<ViewTreeNode*>(g);
            if (existing->kind == 1 && existing->entry == child) {
                group = existing;
                break;
            }
        }
        if (!group)
            group = qvw_BuildValueNode(rec, node, child, 1, 0, nullptr, 0, nullptr, 0);
        if (group)
            QueryNodeRows(rec, group, item, quote, constTable);
    }
}

char16_t* CBrowserWorkspace::BuildLabelCommand(tagDEF_ENTRY* entry, char16_t quote,
                                               const char16_t* constTable)
{
    if (!entry)
        return nullptr;
    const bool withTable = !isEmpty(constTable);
    const char16_t open = quote;
    // '[' closes with ']', any other quote closes with itself: quote '"' gives "DDUMMYDUMMY" as
    // the alias.
    const char16_t close = quote == u'[' ? u']' : quote;
    // With a constant table, DISTINCT keeps the constant to one row however many rows the table
    // has; without one the SELECT has no FROM clause.
    std::u16string text = withTable ? u"SELECT DISTINCT '" : u"SELECT '";
    text += u"DDUMMYDUMMYY'";
    // The entry's Name is trimmed in place, so the entry itself changes as well as the command.
    if (entry->Name)
        qv_StrRmLeadEndSpaces(entry->Name);
    // The alias is added only for a name left non-empty after trimming.
    if (!isEmpty(entry->Name)) {
        text += u" AS ";
        text += open;
        text += u"DDUMMYDUMMY";
        text += close;
    }
    if (withTable) {
        char16_t* quoted = Add_ColumnName_Quotations(constTable, open, close);
        // If quoting the table fails, no command is returned and the group gets no snapshot.
        if (!quoted)
            return nullptr;
        text += u" FROM ";
        text += quoted;
        qv_Free(quoted);
    }
    return heapCopy(text);
}

void CBrowserWorkspace::QueryNodeRows(Workspace* rec, ViewTreeNode* group, HTREEITEM parentItem,
                                      char16_t quote, const char16_t* constTable)
{
    // Leaf entries, non-groups and groups that already have row nodes are skipped, so a group's
    // rows are queried once.
    if (!group || group->kind != 1 || !rec || !parentItem || !group->entry ||
        group->entry->LeafNode || group->firstChild)
        return;
    tagDEF_ENTRY* entry = group->entry;
    const int kind = GetEntryTypeID(entry);
    char16_t* command = nullptr;
    int32_t block = kSelectBlock;
    if (kind == 1) {
        command = BuildLabelCommand(entry, quote, constTable);
        block = kLabelBlock;
    } else {
        command = GenerateSelectStmt(entry, quote);
    }
    SnapShot* snapshot = nullptr;
    if (!isEmpty(command)) {
        // The built command replaces the first one and is what is freed below.
        command = qvwt_BuildCommand(group, command);
        // Without a user connection, or when the query gives no rows, the snapshot stays NULL and
        // is still set on the group, clearing an earlier one.
        if (rec->userConnection && qv_SQLQuery(rec->userConnection, command, 0, block) > 0) {
            snapshot = qv_SnapShotGet(rec->userConnection);
            qv_SQLDropQuery(rec->userConnection);
        }
    }
    qv_Free(command);
    qvwt_SetNodeSnapShot(group, snapshot);
    const int32_t rows = snapshot ? qv_SnapShotGetNbRows(snapshot) : 0;
    // A group with no rows keeps no row nodes, so a later fill asks it again.
    if (rows <= 0)
        return;

    Entry* displayColumns = qvwt_GetDispColumnIDs(group);
    // If the allocation fails, no items are built, but the display columns are still freed and the
    // wait cursor reset.
    auto* items = static_cast<RowItem*>(qv_Malloc(int32_t(sizeof(RowItem)) * rows));
    const bool wait = rows >= kWaitCursorRows;
    if (wait)
        qv_DoWaitCursor(1);
    if (items) {
        // Snapshot rows are 1-based: items[r - 1] holds row r.
        for (int32_t r = 1; r <= rows; ++r) {
            RowItem& it = items[r - 1];
            it.row = r;
            // A label entry without display columns shows its Definition text on every row; the
            // copy is freed below like the others.
            if (!displayColumns && kind == 1)
                it.text = isEmpty(entry->Definition)
                              ? nullptr
                              : heapCopy(std::u16string(entry->Definition));
            else
                it.text = qvwt_GetDispValue(group, displayColumns, r);
        }
        // A parent that already has children gets rows placed by their node neighbours; an empty
        // parent gets them in front.
        if (TreeViewGetFirstChild(rec->treeWindow, parentItem))
            AppendRowItems(rec, group, rows, items, displayColumns, parentItem);
        else
            InsertRowItemsFirst(rec, group, rows, items, displayColumns, parentItem);
        for (int32_t r = 0; r < rows; ++r)
            qv_Free(items[r].text);
        qv_Free(items);
    }
    qv_EntryFree(displayColumns);
    if (wait)
        qv_DoWaitCursor(-1);
}

void CBrowserWorkspace::InsertRowItemsFirst(Workspace* rec, ViewTreeNode* group, int rows,
                                            RowItem* items, Entry* displayColumns,
                                            HTREEITEM parentItem)
{
    // Inserting at TVI_FIRST from the last row back keeps snapshot order: rows 3, 2, 1 inserted in
    // turn show as 1, 2, 3.
    for (int r = rows; r >= 1; --r) {
        const RowItem& it = items[r - 1];
        // A row without text gets neither a node nor an item.
        if (!it.text)
            continue;
        ViewTreeNode* node = qvw_BuildValueNodeWithFirstChild(rec, group, group->entry, 0, it.row,
                                                              it.text, 1, displayColumns);
        // A failed node build or insert stops the remaining rows; those already inserted stay.
        if (!node)
            return;
        if (!insertRowItem(rec, group, node, it.text, parentItem, TVI_FIRST))
            return;
    }
}

void CBrowserWorkspace::AppendRowItems(Workspace* rec, ViewTreeNode* group, int rows,
                                       RowItem* items, Entry* displayColumns,
                                       HTREEITEM parentItem)
{
    for (int r = 1; r <= rows; ++r) {
        const RowItem& it = items[r - 1];
        if (!it.text)
            continue;
        ViewTreeNode* node = qvw_BuildValueNode(rec, group, group->entry, 0, it.row, it.text, 1,
                                                displayColumns, 1);
        if (!node)
            return;
        // The node's neighbours in the group's node list decide its place: after the previous
        // node's item, else before the next node's item, which is TVI_FIRST when that item has no
        // previous sibling.
        HTREEITEM after = nullptr;
        auto* prev = static_cast<ViewTreeNode*>(node->prev);
        auto* next = static_cast<ViewTreeNode*>(node->next);
        if (prev) {
            after = static_cast<HTREEITEM>(prev->displayItem);
        } else if (next) {
            after = TreeViewGetPrevSibling(rec->treeWindow, static_cast<HTREEITEM>(next->displayItem));
            if (!after)
                after = TVI_FIRST;
        }
        if (!insertRowItem(rec, group, node, it.text, parentItem, after))
            return;
    }
}
