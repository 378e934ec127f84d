// View-tree nodes: their snapshots, display columns and values, keys and names, expansion and
// collapse in tree-item mode and on a real tree pane, and the numbering of entries for the images.
#include "common/qvs_common.h"

#include "platform/globalmem.h"
#include "tests/common/nodes_fixture.h"

#include <QString>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace nodesfixture;


// Deleter through qvwt_ReleaseNode; the tests below rely on it releasing the node's whole subtree
// and a group's snapshot.
struct NodeRelease {
    void operator()(ViewTreeNode* n) const { qvwt_ReleaseNode(n); }
};
using NodePtr = std::unique_ptr<ViewTreeNode, NodeRelease>;

// A node made the way the database module makes them: its RdnKey holds the entry's name, the
// label and the key.
ViewTreeNode* addNode(ViewTreeNode* parent, tagDEF_ENTRY* entry, int32_t kind, int32_t row,
                      const char16_t* label = nullptr, const char16_t* key = nullptr)
{
    // The size argument is a requested node size; the first test checks that a size too small for
    // the fields is raised.
    ViewTreeNode* node = qvwt_NewNode(entry, kind, row, 72);
    if (label) {
        // A node gets an RdnKey only when it has a label: the name part falls back to "Node" when
        // the entry or its name is missing, and the buffer length comes from the key's
        // recordLength.
        RdnKey* rdn = qv_RdnKey_Create(entry && entry->Name ? entry->Name : u"Node", label, key);
        qv_SetTreeItemBuffer(node, rdn, uint32_t(rdn->recordLength));
    }
    // Once added, the node belongs to the parent's tree and is released with it, so callers keep
    // only raw pointers to children.
    if (parent)
        qv_AddTreeItem2(parent, nullptr, node, 1);
    return node;
}

// The block that holds a snapshot's first row: unknown to the handle table once it is released.
HGLOBAL firstBlock(const SnapShot* snapshot)
{
    // Element 0 of the rows list is cast to a SnapShotRow to reach the memory block that holds the
    // first row.
    return static_cast<const SnapShotRow*>(qv_EntryGet(snapshot->rows, 0))->block;
}

bool released(HGLOBAL block)
{
    // A size of zero from the handle table is taken to mean the block has been freed.
    return platform::globalSize(block) == 0;
}

SnapShot* salesSnapShot()
{
    // Row 3 has a NULL Total and row 4 a NULL Region; the display-value tests depend on both gaps.
    return makeSnapShot({u"Region", u"Year", u"Total"},
                        {{u"North", u"2001", u"50"}, {u"South", u"2002", u"70"}, {u"West", u"2003", std::nullopt},
                         {std::nullopt, u"2004", u"90"}});
}

std::vector<int32_t> numbers(const Entry* columns)
{
    std::vector<int32_t> out;
    // Each element of the column list is read as one int32 column ID, in list order.
    for (int32_t i = 0; i < qv_EntryGetTotalCount(columns); ++i)
        out.push_back(*static_cast<const int32_t*>(qv_EntryGet(columns, i)));
    return out;
}

// A view with one table group of three rows and one static child with a child of its own.
struct View {
    EntriesPtr entries;
    tagDEF_ENTRY* sales;
    tagDEF_ENTRY* notes;
    NodePtr root;
    ViewTreeNode* group;
    std::vector<ViewTreeNode*> rows;
    ViewTreeNode* notesNode;
    ViewTreeNode* noteChild;

    // Builds a root (kind 0, row -1, label "Bible", key "1"), a group (kind 1) that owns a
    // three-row snapshot, three row nodes with placeholder labels, and a static notes node with
    // one child.
    View()
    {
        entries.reset(addEntry(nullptr, {.id = 1, .type = NODETYPE_TREENODE, .fillMethod = METHOD_STATIC,
                                         .name = u"View"}));
        sales = addEntry(entries.get(), {.id = 2, .name = u"Sales", .displayColumns = u"Region:Text, Total",
                                         .keyColumns = u"Region"});
        notes = addEntry(entries.get(), {.id = 3, .type = NODETYPE_LABELNODE, .fillMethod = METHOD_STATIC,
                                         .name = u"Notes", .definition = u"Notes"});
        root.reset(addNode(nullptr, entries.get(), 0, -1, u"Bible", u"1"));
        group = addNode(root.get(), sales, 1, 0);
        // The group takes ownership of this snapshot; it is freed when the root is released.
        qvwt_SetNodeSnapShot(group, makeSnapShot({u"Region", u"Total"},
                                                 {{u"North", u"50"}, {u"South", u"70"}, {u"West", u"80"}}));
        for (int32_t r = 1; r <= 3; ++r)
            rows.push_back(addNode(group, sales, 0, r, u"placeholder"));
        notesNode = addNode(root.get(), notes, 0, -1, u"Notes");
        noteChild = addNode(notesNode, notes, 0, -1, u"child");
    }
};

std::vector<std::u16string> itemTexts(QTreeWidgetItem* parent)
{
    std::vector<std::u16string> texts;
    for (int i = 0; i < parent->childCount(); ++i)
        texts.push_back(parent->child(i)->text(0).toStdU16String());
    return texts;
}

// Labels of the nodes a display TreeItem's children show.
std::vector<std::u16string> displayLabels(const TreeItem* parent)
{
    std::vector<std::u16string> labels;
    for (const TreeItem* item = parent->firstChild; item; item = item->next) {
        const auto* node = static_cast<const ViewTreeNode*>(item->userData);
        const char16_t* label = node->kind == 1 ? node->entry->Name : qvwt_GetLabel(node);
        labels.push_back(label ? label : u"<none>");
    }
    return labels;
}

}  // namespace

TEST(ViewTreeNode, NewNodeFieldsAndSize)
{
    EntriesPtr entry(addEntry(nullptr, {.id = 1}));
    NodePtr node(qvwt_NewNode(entry.get(), 1, 0, 72));
    ASSERT_TRUE(node);
    // The default containerId is -1, and the display item starts out NULL.
    EXPECT_GE(node->size, sizeof(ViewTreeNode)) << "a size too small for the fields is raised";
    EXPECT_EQ(node->entry, entry.get());
    EXPECT_EQ(node->snapshot, nullptr);
    EXPECT_EQ(node->kind, 1);
    EXPECT_EQ(node->containerStatus, 0);
    EXPECT_EQ(node->containerId, -1);
    EXPECT_EQ(node->row, 0);
    EXPECT_EQ(node->displayItem, nullptr);
    // A requested size above the minimum is kept as given.
    NodePtr big(qvwt_NewNode(nullptr, 0, -1, sizeof(ViewTreeNode) + 64));
    EXPECT_EQ(big->size, sizeof(ViewTreeNode) + 64);
}

TEST(ViewTreeNode, SnapShotsAreKeptByGroupsAndReleasedOnce)
{
    EntriesPtr entry(addEntry(nullptr, {.id = 1, .name = u"Sales"}));
    NodePtr row(qvwt_NewNode(entry.get(), 0, 1, 0));
    SnapShotPtr refused(salesSnapShot());
    // A row node (kind 0) refuses a snapshot: the call returns 0, the field stays NULL, and the
    // caller keeps ownership, which is why refused stays in a SnapShotPtr.
    EXPECT_EQ(qvwt_SetNodeSnapShot(row.get(), refused.get()), 0);
    EXPECT_EQ(row->snapshot, nullptr);
    EXPECT_EQ(qvwt_SetNodeSnapShot(nullptr, refused.get()), 0);

    NodePtr group(qvwt_NewNode(entry.get(), 1, 0, 0));
    SnapShot* first = salesSnapShot();
    SnapShot* second = salesSnapShot();
    const HGLOBAL firstRows = firstBlock(first);
    const HGLOBAL secondRows = firstBlock(second);
    ASSERT_EQ(qvwt_SetNodeSnapShot(group.get(), first), 1);
    // Passing the snapshot the group already holds succeeds and must not free it.
    ASSERT_EQ(qvwt_SetNodeSnapShot(group.get(), first), 1) << "the same snapshot again";
    EXPECT_FALSE(released(firstRows));
    EXPECT_EQ(str(qvwt_GetItemWithColumnID(group.get(), 1, 1)), u"North");

    // Replacing it with a different snapshot frees the first one's rows.
    ASSERT_EQ(qvwt_SetNodeSnapShot(group.get(), second), 1);
    EXPECT_TRUE(released(firstRows));
    EXPECT_EQ(group->entry, entry.get()) << "a group keeps its entry when its rows are replaced";

    // Row nodes read their group's rows.
    ViewTreeNode* child = addNode(group.get(), entry.get(), 0, 2);
    EXPECT_EQ(qvwt_GetNodeSnapShot(child), second);
    // Column names match ignoring case and surrounding quotes, so "\"total\"" finds Total: row 2
    // gives "70".
    EXPECT_EQ(str(qvwt_GetItemWithColumnName(child, 2, u"\"total\"")), u"70");
    // Rows and columns both count from 1: Year is column 2, and row 0 or column 0 gives NULL.
    EXPECT_EQ(qvwt_GetColumnIDFromName(child, u"Year"), 2);
    EXPECT_EQ(qvwt_GetItemWithColumnID(child, 0, 1), nullptr);
    EXPECT_EQ(qvwt_GetItemWithColumnID(child, 1, 0), nullptr);
    EXPECT_EQ(qvwt_GetItemWithColumnName(child, 1, u"Missing"), nullptr);
    EXPECT_EQ(qvwt_GetNodeSnapShot(row.get()), nullptr) << "no group above";

    // Releasing the tree releases the snapshot; the sanitizer run would catch a second release.
    group.reset();
    EXPECT_TRUE(released(secondRows));

    NodePtr dropped(qvwt_NewNode(entry.get(), 1, 0, 0));
    SnapShot* third = salesSnapShot();
    const HGLOBAL thirdRows = firstBlock(third);
    qvwt_SetNodeSnapShot(dropped.get(), third);
    // Frees the rows and clears both the snapshot and the entry; the second call, with nothing
    // left, must be harmless.
    qvwt_ReleaseNodeSnapShot(dropped.get());
    EXPECT_TRUE(released(thirdRows));
    EXPECT_EQ(dropped->snapshot, nullptr);
    EXPECT_EQ(dropped->entry, nullptr) << "a node let go of its rows forgets its entry";
    qvwt_ReleaseNodeSnapShot(dropped.get());
}

TEST(ViewTreeNode, DisplayColumnsFollowTheEntryKind)
{
    SnapShotPtr snapshot(salesSnapShot());
    struct Case {
        const char* label;
        EntrySpec spec;
        std::vector<int32_t> expected;  // empty: NULL
    } cases[] = {
        {"table entry", {.type = NODETYPE_TABLENODE, .displayColumns = u"[Region]:Text, Total:Integer"}, {1, 3}},
        {"last name * takes every column", {.displayColumns = u"Region, *"}, {1, 2, 3}},
        {"unknown names are left out", {.displayColumns = u"Nope, Total, Missing"}, {3}},
        {"tree entry filled by a query", {.type = NODETYPE_TREENODE, .fillMethod = METHOD_SQL,
                                          .displayColumns = u"Year"}, {2}},
        {"label entry reads its Definition", {.type = NODETYPE_LABELNODE, .fillMethod = METHOD_STATIC,
                                              .displayColumns = u"Year", .definition = u"Total"}, {3}},
        {"static tree entry is a label", {.type = NODETYPE_TREENODE, .fillMethod = METHOD_STATIC,
                                          .displayColumns = u"Year", .definition = u"Region"}, {1}},
        {"no columns", {.type = NODETYPE_TABLENODE}, {}},
        {"label without Definition", {.type = NODETYPE_LABELNODE, .displayColumns = u"Year"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EntriesPtr entry(addEntry(nullptr, c.spec));
        NodePtr group(qvwt_NewNode(entry.get(), 1, 0, 0));
        // The snapshot is assigned directly, not through the setter, so one snapshot serves every
        // case; it is set back to NULL before the group is released so the group does not free it.
        group->snapshot = snapshot.get();
        Entry* columns = qvwt_GetDispColumnIDs(group.get());
        EXPECT_EQ(numbers(columns), c.expected);
        // When there are no columns the result is NULL, not an empty list, and it is freed either
        // way.
        EXPECT_EQ(columns == nullptr, c.expected.empty());
        qv_EntryFree(columns);
        group->snapshot = nullptr;
    }
    NodePtr orphan(qvwt_NewNode(nullptr, 1, 0, 0));
    orphan->snapshot = snapshot.get();
    EXPECT_EQ(qvwt_GetDispColumnIDs(orphan.get()), nullptr) << "no entry";
    orphan->snapshot = nullptr;
}

TEST(ViewTreeNode, DisplayValuesJoinNonEmptyCells)
{
    SnapShotPtr snapshot(salesSnapShot());
    EntriesPtr entry(addEntry(nullptr, {.id = 1, .name = u"Sales", .displayColumns = u"Region, Total"}));
    NodePtr group(qvwt_NewNode(entry.get(), 1, 0, 0));
    group->snapshot = snapshot.get();
    Entry* columns = qvwt_GetDispColumnIDs(group.get());

    struct Case {
        int32_t row;
        std::optional<std::u16string> expected;
    } cases[] = {
        {1, u"North :: 50"},
        {3, u"West :: "},  // an empty last cell leaves its separator
        {4, u"90"},
        {5, std::nullopt},
        {0, std::nullopt},
    };
    for (const Case& c : cases) {
        Text value(qvwt_GetDispValue(group.get(), columns, c.row));
        EXPECT_EQ(str(value.get()), c.expected) << "row " << c.row;
    }
    EXPECT_EQ(qvwt_GetDispValue(group.get(), nullptr, 1), nullptr);

    // The first child whose value is not below the text, passing over children without a value.
    std::vector<ViewTreeNode*> children;
    // The children go in as rows 5, 1, 2 and 4; row 5 lies past the snapshot, so it has no value
    // and is passed over.
    for (int32_t r : {5, 1, 2, 4})
        children.push_back(addNode(group.get(), entry.get(), 0, r));
    // The comparison ignores case and follows child order: for "O", "North :: 50" is below and
    // "South :: 70" is the first that is not; for "a", "North" already qualifies. Nothing reaches
    // "zzz", and empty text matches nothing.
    EXPECT_EQ(qvwt_GetChildNodeGTE(group.get(), columns, u"north"), children[1]);
    EXPECT_EQ(qvwt_GetChildNodeGTE(group.get(), columns, u"O"), children[2]);
    EXPECT_EQ(qvwt_GetChildNodeGTE(group.get(), columns, u"a"), children[1]);
    EXPECT_EQ(qvwt_GetChildNodeGTE(group.get(), columns, u"zzz"), nullptr);
    EXPECT_EQ(qvwt_GetChildNodeGTE(group.get(), columns, u""), nullptr);
    qv_EntryFree(columns);
    group->snapshot = nullptr;
}

TEST(ViewTreeNode, NamesKeysAndContainerIds)
{
    SnapShotPtr snapshot(makeSnapShot({u"Region", u"Year"},
                                      {{u"4+5", u"a,b;c"}, {u" North ", u""}, {std::nullopt, std::nullopt}}));
    EntriesPtr entry(addEntry(nullptr, {.id = 1, .name = u"Sales", .keyColumns = u"Region, Year"}));
    EntriesPtr label(addEntry(nullptr, {.id = 2, .type = NODETYPE_LABELNODE, .name = u"Testament",
                                        .definition = u"Old"}));
    NodePtr group(qvwt_NewNode(entry.get(), 1, 0, 0));
    group->snapshot = snapshot.get();
    // plain has an RdnKey without a key, keyed has an RdnKey with the key "K,1", trimmed and empty
    // have no RdnKey, and noRow has row -1 with a key.
    ViewTreeNode* plain = addNode(group.get(), entry.get(), 0, 1, u"Row one");
    ViewTreeNode* keyed = addNode(group.get(), entry.get(), 0, 2, u"Row two", u"K,1");
    ViewTreeNode* trimmed = addNode(group.get(), entry.get(), 0, 2);
    ViewTreeNode* empty = addNode(group.get(), entry.get(), 0, 3);
    ViewTreeNode* labelled = addNode(group.get(), label.get(), 0, 1);
    ViewTreeNode* noRow = addNode(group.get(), entry.get(), 0, -1, u"x", u"kept");

    struct Case {
        const char* label;
        ViewTreeNode* node;
        std::optional<std::u16string> expected;
    } cases[] = {
        {"key cells joined by ~, separators neutralised", plain, u"4-5~a b c"},
        {"the RdnKey's key comes first", keyed, u"K,1"},
        {"cells trimmed, empty ones left out", trimmed, u"North"},
        {"no cell", empty, std::nullopt},
        {"label entry", labelled, u"Old"},
        {"not a row", noRow, std::nullopt},
        {"group itself", group.get(), std::nullopt},
    };
    for (const Case& c : cases) {
        Text key(qvwt_GetContainerKey(c.node));
        EXPECT_EQ(str(key.get()), c.expected) << c.label;
    }

    EXPECT_EQ(str(qvwt_GetLabel(keyed)), u"Row two");
    EXPECT_EQ(str(qvwt_GetKey(keyed)), u"K,1");
    // An RdnKey with no key gives an empty string, while a node without an RdnKey gives NULL for
    // the RDN, the label and the built string.
    EXPECT_EQ(str(qvwt_GetKey(plain)), u"");
    EXPECT_EQ(qvwt_GetRDN(trimmed), nullptr);
    EXPECT_EQ(qvwt_GetLabel(trimmed), nullptr);
    Text rdn(qvwt_BuildRDN_Str(keyed));
    // The built string has the form name=label {key}.
    EXPECT_EQ(str(rdn.get()), u"Sales=Row two {K,1}");
    EXPECT_EQ(qvwt_BuildRDN_Str(trimmed), nullptr);

    struct IdCase {
        const char16_t* text;
        BOOL result;
        int32_t id;  // the node's container id afterwards
    } ids[] = {
        {u"-12", 1, -12},          {u"12a", 0, -12},     {u" +7 ", 1, 7},  {u"", 0, 7},
        {u"+", 0, 7},              {u"1 2", 0, 7},       {u"0042", 1, 42}, {u"99999999999", 1, INT32_MAX},
        {u"-99999999999", 1, INT32_MIN},
    };
    for (const IdCase& c : ids) {
        // A mutable copy is made because the function takes a non-const pointer.
        std::u16string text = c.text;
        EXPECT_EQ(qvwt_SetContainerIDFromStr(plain, text.data()), c.result) << QString::fromStdU16String(c.text).toStdString();
        EXPECT_EQ(plain->containerId, c.id);
    }
    std::u16string five = u"5";
    // Valid text is accepted even without a node, while NULL text is rejected.
    EXPECT_EQ(qvwt_SetContainerIDFromStr(nullptr, five.data()), 1) << "accepted without a node";
    EXPECT_EQ(qvwt_SetContainerIDFromStr(plain, nullptr), 0);
    // Both setters return the node so calls can be chained; setting the id keeps the status.
    EXPECT_EQ(qvwt_SetContainerStatus(plain, 3), plain);
    EXPECT_EQ(qvwt_SetContainerID(plain, 8)->containerId, 8);
    EXPECT_EQ(plain->containerStatus, 3);
    group->snapshot = nullptr;
}

TEST(ViewTreeNode, ExpandAndCollapseInTreeItemMode)
{
    View view;
    TreeItem* rootItem = qv_NewTreeItem(0);
    // The item points to its node through userData and the node back to its item through
    // displayItem; expansion uses both links.
    rootItem->userData = view.root.get();
    view.root->displayItem = rootItem;

    // Children of a node that holds no rows have no place in tree-item mode: nothing is shown.
    qvwt_Expand(view.root.get(), nullptr, 0, 1);
    EXPECT_EQ(rootItem->firstChild, nullptr);

    // The group shown by hand, its rows follow it under the root's item.
    TreeItem* groupItem = qv_NewTreeItem(0);
    groupItem->userData = view.group;
    qv_AddTreeItem(rootItem, nullptr, groupItem, 1);
    view.group->displayItem = groupItem;
    // With no window, the rows are added under the root's item right after the group's item, as
    // siblings rather than children, and each row is labelled with its display value.
    qvwt_ExpandTableNode(nullptr, groupItem, 0, 1);
    EXPECT_EQ(displayLabels(rootItem),
              (std::vector<std::u16string>{u"Sales", u"North :: 50", u"South :: 70", u"West :: 80"}));
    for (ViewTreeNode* row : view.rows) {
        ASSERT_NE(row->displayItem, nullptr);
        EXPECT_EQ(static_cast<TreeItem*>(row->displayItem)->userData, row);
    }
    EXPECT_EQ(str(qvwt_GetKey(view.rows[1])), u"South") << "rebuilt with the row's container key";

    qvwt_ExpandTableNode(nullptr, groupItem, 0, 1);
    EXPECT_EQ(displayLabels(rootItem).size(), 4u) << "a second expansion adds nothing";

    // Collapsing removes only the row items and clears each row's displayItem; the row nodes stay
    // under the group.
    qvwt_Collapse(view.group, nullptr, 1);
    EXPECT_EQ(displayLabels(rootItem), (std::vector<std::u16string>{u"Sales"}));
    for (ViewTreeNode* row : view.rows)
        EXPECT_EQ(row->displayItem, nullptr);
    EXPECT_EQ(view.group->firstChild, view.rows[0]) << "the nodes stay";

    qvwt_ExpandTableNode(nullptr, groupItem, 0, 1);
    EXPECT_EQ(displayLabels(rootItem).size(), 4u);

    const HGLOBAL rows = firstBlock(view.group->snapshot);
    // Releasing the node tree frees the snapshot; the TreeItem list is released separately, after
    // the nodes.
    view.root.reset();
    EXPECT_TRUE(released(rows));
    qv_ReleaseTreeItem(rootItem);
}

TEST(ViewTreeNode, ExpandAndCollapseOnATreePane)
{
    View view;
    QTreeWidget tree;
    // HTREEITEM is used as a QTreeWidgetItem pointer here, and the root node is stored as the
    // item's parameter.
    HTREEITEM rootItem = TreeViewInitRoot(&tree, LPARAM(view.root.get()), u"Bible", 0, 0);
    view.root->displayItem = rootItem;

    // A group shows its entry's name; a node without rows has no display value, so no text.
    const std::vector<std::u16string> shown = {u"Sales", u"North :: 50", u"South :: 70", u"West :: 80", u""};
    // On a real pane the whole tree is filled: group, rows as the group's siblings, then the notes
    // node with its child one level deeper, and every node records its item.
    qvwt_Expand(view.root.get(), &tree, 0, 0);
    EXPECT_EQ(itemTexts(rootItem), shown);
    EXPECT_EQ(rootItem->child(4), view.notesNode->displayItem);
    EXPECT_EQ(rootItem->child(4)->childCount(), 1);
    HTREEITEM groupItem = static_cast<HTREEITEM>(view.group->displayItem);
    ASSERT_EQ(groupItem, rootItem->child(0));
    EXPECT_EQ(TreeViewGetNodeParam(&tree, rootItem->child(1)), LPARAM(view.rows[0]));
    EXPECT_EQ(TreeViewGetNodeImage(&tree, rootItem->child(1)), I_IMAGECALLBACK) << "the entry's image index";
    // The row item's state is expected to be exactly 0x1000.
    EXPECT_EQ(TreeViewGetNodeState(&tree, rootItem->child(1)), 0x1000u);
    EXPECT_EQ(view.noteChild->displayItem, rootItem->child(4)->child(0));

    qvwt_Expand(view.root.get(), &tree, 0, 0);
    EXPECT_EQ(itemTexts(rootItem), shown) << "a second expansion adds nothing";

    // Collapsing the group removes its three sibling row items and leaves the notes item in place.
    qvwt_Collapse(view.group, &tree, 0);
    EXPECT_EQ(itemTexts(rootItem), (std::vector<std::u16string>{u"Sales", u""}));
    qvwt_ExpandTableNode(&tree, groupItem, 0, 0);
    EXPECT_EQ(itemTexts(rootItem), shown);
    qvwt_ExpandTableNode(&tree, groupItem, 0, 0);
    EXPECT_EQ(itemTexts(rootItem), shown);
    // The root's node is not a group, so its item gains no rows.
    qvwt_ExpandTableNode(&tree, rootItem, 0, 0);  // not a group: nothing
    EXPECT_EQ(itemTexts(rootItem), shown);

    // Collapsing the root takes the group's rows too, though they sit beside the group's item.
    qvwt_Collapse(view.root.get(), &tree, 0);
    EXPECT_EQ(rootItem->childCount(), 0);
    EXPECT_EQ(view.noteChild->displayItem, nullptr);
    qvwt_Expand(view.root.get(), &tree, 0, 0);
    EXPECT_EQ(itemTexts(rootItem), shown) << "shown again once, no duplicates";

    // A window that is not a tree shows nothing and breaks nothing.
    QWidget plain;
    qvwt_Collapse(view.root.get(), &tree, 0);
    // The QTreeWidget is collapsed first so the later child count shows that the plain widget
    // received nothing.
    qvwt_Expand(view.root.get(), &plain, 0, 0);
    EXPECT_EQ(rootItem->childCount(), 0);
    qvwt_ExpandTableNode(&plain, groupItem, 0, 0);
}

TEST(ViewTreeNode, ResetReleaseAndSearch)
{
    View view;
    // The display items are dummy values that are only cleared, never read, which is enough to
    // check the reset.
    view.root->displayItem = reinterpret_cast<void*>(1);
    view.rows[2]->displayItem = reinterpret_cast<void*>(2);
    view.noteChild->displayItem = reinterpret_cast<void*>(3);
    // The reset clears the node and its whole subtree and returns what the last child's call
    // returned: noteChild, the last node in depth-first order. A node without children returns
    // itself.
    EXPECT_EQ(qvwt_ResetTreeItem(view.root.get()), view.noteChild) << "what the last child's call gave";
    EXPECT_EQ(view.root->displayItem, nullptr);
    EXPECT_EQ(view.rows[2]->displayItem, nullptr);
    EXPECT_EQ(view.noteChild->displayItem, nullptr);
    EXPECT_EQ(qvwt_ResetTreeItem(view.rows[0]), view.rows[0]);

    EXPECT_EQ(qvwt_GetViewDefNode(view.root.get(), view.notes), view.notesNode);
    // The search returns the first node with the given entry in depth-first order, so the group
    // comes before its rows that share the Sales entry; it stays inside the subtree it is given.
    EXPECT_EQ(qvwt_GetViewDefNode(view.root.get(), view.sales), view.group);
    EXPECT_EQ(qvwt_GetViewDefNode(view.notesNode, view.sales), nullptr);

    const HGLOBAL rows = firstBlock(view.group->snapshot);
    // Releasing the children also frees the group's snapshot, and the root is left with no
    // children.
    qvwt_ReleaseAllChildItems(view.root.get());
    EXPECT_EQ(view.root->firstChild, nullptr);
    EXPECT_TRUE(released(rows));
    // These calls on NULL, on an emptied root and with no window must return without a crash.
    qvwt_ReleaseNode(nullptr);
    qvwt_TraceViewNode(view.root.get(), 0);
    qvwt_ToggleExpand(view.root.get(), nullptr);
}

TEST(ViewTreeNode, EntryQueriesAndKinds)
{
    EntriesPtr root(addEntry(nullptr, {.id = 1, .name = u"View"}));
    tagDEF_ENTRY* branch = addEntry(root.get(), {.id = 2, .name = u"Branch"});
    tagDEF_ENTRY* tab1 = addEntry(root.get(), {.id = 3, .displayColumns = u"A", .leafNode = 1});
    tagDEF_ENTRY* doc1 = addEntry(root.get(), {.id = 4, .leafNode = 1, .documentKind = u"discussion"});
    tagDEF_ENTRY* noLeaf = addEntry(root.get(), {.id = 5, .displayColumns = u"B", .documentKind = u"Document"});
    tagDEF_ENTRY* tab2 = addEntry(root.get(), {.id = 6, .displayColumns = u"C", .leafNode = 0x10});
    tagDEF_ENTRY* doc2 = addEntry(root.get(), {.id = 7, .leafNode = 1, .documentKind = u"DOCUMENT"});
    (void)branch;
    (void)noLeaf;
    NodePtr node(qvwt_NewNode(root.get(), 0, -1, 0));

    // -1 gives the node's own entry; 0 and 1 count only children that have display columns and a
    // non-zero leafNode (tab1, then tab2 with 0x10), so noLeaf and doc1 are skipped, and any other
    // index gives NULL.
    EXPECT_EQ(qvwt_GetViewNode(node.get(), -1), root.get());
    EXPECT_EQ(qvwt_GetViewNode(node.get(), 0), tab1);
    EXPECT_EQ(qvwt_GetViewNode(node.get(), 1), tab2);
    EXPECT_EQ(qvwt_GetViewNode(node.get(), 2), nullptr);
    EXPECT_EQ(qvwt_GetViewNode(node.get(), -2), nullptr);

    // Walks leaf children that have a document kind: NULL starts from the beginning, and the entry
    // passed in is the point to continue after, so passing tab1, which comes before doc1, still
    // yields doc1; after doc2 nothing remains.
    EXPECT_EQ(qvwt_GetDocumentViewNode(node.get(), nullptr), doc1);
    EXPECT_EQ(qvwt_GetDocumentViewNode(node.get(), doc1), doc2);
    EXPECT_EQ(qvwt_GetDocumentViewNode(node.get(), tab1), doc1);
    EXPECT_EQ(qvwt_GetDocumentViewNode(node.get(), doc2), nullptr);

    struct Case {
        const tagDEF_ENTRY* entry;
        uint32_t flags;
        BOOL expected;
    } cases[] = {
        {doc1, 0x2000, 1}, {doc1, 0x4000, 0}, {doc2, 0x4000, 1}, {doc2, 0x1000, 1},
        {tab1, 0, 1},      {tab1, 0x2000, 0}, {nullptr, 0, 0},
    };
    // Entry kinds follow the same rule as the module check on view nodes; note that doc2
    // ("DOCUMENT") also passes 0x1000, and tab1, which has no kind, passes only 0.
    for (const Case& c : cases)
        EXPECT_EQ(qvwt_VerifyNodeType(c.entry, c.flags), c.expected) << "entry " << (c.entry ? c.entry->ID : 0)
                                                                      << " flags " << std::hex << c.flags;
}

TEST(ViewTreeNode, LevelsAndIconsOfEntries)
{
    // root -> A (branch), L (leaf), B (branch); A -> A1, A2; B -> B1.
    EntriesPtr root(addEntry(nullptr, {.id = 1}));
    tagDEF_ENTRY* a = addEntry(root.get(), {.id = 2});
    tagDEF_ENTRY* leaf = addEntry(root.get(), {.id = 3, .leafNode = 1});
    tagDEF_ENTRY* b = addEntry(root.get(), {.id = 4});
    tagDEF_ENTRY* a1 = addEntry(a, {.id = 5});
    tagDEF_ENTRY* a2 = addEntry(a, {.id = 6});
    tagDEF_ENTRY* b1 = addEntry(b, {.id = 7});

    // Each expected SiblingIndex equals the number of earlier siblings that are not leaves: the
    // leaf gets 1 because of A, and B also gets 1 because the leaf is not counted.
    qvwt_UpdateNodeIndexes(root.get());
    EXPECT_EQ(std::vector<int32_t>({a->SiblingIndex, leaf->SiblingIndex, b->SiblingIndex, a1->SiblingIndex,
                                    a2->SiblingIndex, b1->SiblingIndex}),
              std::vector<int32_t>({0, 1, 1, 0, 1, 0}));

    // The return value is the last level written.
    EXPECT_EQ(qvwt_UpdateNodeLevels(root.get()), 4) << "B1 is set last";
    EXPECT_EQ(std::vector<int32_t>({root->Level, a->Level, leaf->Level, b->Level, a1->Level, a2->Level, b1->Level}),
              std::vector<int32_t>({1, 2, 3, 3, 4, 5, 4}));
    EXPECT_EQ(qvwt_GetNodeLevel(a2), 5);
    EXPECT_EQ(qvwt_UpdateNodeLevels(nullptr), 0);

    NodePtr node(qvwt_NewNode(a2, 0, -1, 0));
    // A tree node reports the level of its entry, and NULL gives 0.
    EXPECT_EQ(qvwt_GetTreeLevel(node.get()), 5);
    EXPECT_EQ(qvwt_GetTreeLevel(nullptr), 0);

    struct Case {
        int32_t level, count, expected;
    } cases[] = {{7, 3, 0}, {5, 3, 1}, {1, 3, 0}, {3, 3, 2}, {5, 0, 0}, {0, 3, 0}, {-4, 3, 0}, {5, -1, 0}};
    for (const Case& c : cases) {
        // Level is overwritten directly to drive the cases. A level of 0 or below, a count of 0 or
        // below, or a NULL entry all give icon 0.
        a->Level = c.level;
        EXPECT_EQ(qvwt_GetIconIndex(a, c.count), c.expected) << "level " << c.level << " count " << c.count;
    }
    EXPECT_EQ(qvwt_GetIconIndex(nullptr, 3), 0);
}
