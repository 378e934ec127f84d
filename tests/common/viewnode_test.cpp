// View nodes: defaults and release, the text setters, the kind test, the sort order of entries,
// searches in entry trees, and the container key of a snapshot row.
#include "common/qvs_common.h"

#include "tests/common/nodes_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace nodesfixture;


// Deleter that hands each node back to qvwn_ReleaseNode, so a failed ASSERT that leaves the test
// early still frees the node and any texts set on it.
struct ViewNodeRelease {
    void operator()(ViewNode* n) const { qvwn_ReleaseNode(n); }
};
using ViewNodePtr = std::unique_ptr<ViewNode, ViewNodeRelease>;

// Checks every field that a fresh node sets: the eleven numbers are compared as one vector so a
// failure prints them all at once, and then each text pointer must be NULL.
void expectDefaults(const ViewNode* node)
{
    const int32_t numbers[] = {node->ID, node->ParentID, node->Type, node->FillMethod, node->Reserved1,
                               node->Reserved2, node->Reserved3, node->Reserved4, node->Reserved5,
                               node->SiblingIndex, node->Level};
    // Reserved1, Reserved3 and Reserved5 start at -1 and Level starts at 1; every other number
    // starts at 0.
    EXPECT_EQ(std::vector<int32_t>(std::begin(numbers), std::end(numbers)),
              (std::vector<int32_t>{0, 0, 0, 0, -1, 0, -1, 0, -1, 0, 1}));
    // Steps through the char16_t* members from Name up to the end of the Spare array, so a text
    // field placed in that range is checked without being named here.
    for (char16_t* const* text = &node->Name; text != std::end(node->Spare); ++text)
        EXPECT_EQ(*text, nullptr);
}

}  // namespace

TEST(ViewNode, NewNodeHasTheDefaultsAndTheEntrySize)
{
    ViewNodePtr node(qvwn_NewNode());
    ASSERT_TRUE(node);
    // The node is sized as a full tagDEF_ENTRY and is flagged as allocated, unlike the embedded
    // node in the release test, which is reset there rather than freed.
    EXPECT_EQ(node->size, sizeof(tagDEF_ENTRY));
    EXPECT_TRUE(node->flags & TREEITEM_ALLOCATED);
    expectDefaults(node.get());
}

TEST(ViewNode, SettersCopyClearAndNormalise)
{
    ViewNodePtr node(qvwn_NewNode());
    using Setter = void (*)(ViewNode*, const char16_t*);
    // Pairs each setter with a pointer to the member it writes, so one loop runs the same checks
    // on all eleven text fields.
    struct Case {
        const char* name;
        Setter set;
        char16_t* ViewNode::*field;
    } cases[] = {
        {"Name", qvwn_SetName, &ViewNode::Name},
        {"DispAttr", qvwn_SetDispAttr, &ViewNode::DispAttr},
        {"ExtraAttr", qvwn_SetExtraAttr, &ViewNode::ExtraAttr},
        {"KeyAttr", qvwn_SetKeyAttr, &ViewNode::KeyAttr},
        {"KeyAttrType", qvwn_SetKeyAttrType, &ViewNode::KeyAttrType},
        {"Table", qvwn_SetTable, &ViewNode::Table},
        {"SQLSelect", qvwn_SetSQLSelect, &ViewNode::SQLSelect},
        {"SQLInsert", qvwn_SetSQLInsert, &ViewNode::SQLInsert},
        {"SQLDelete", qvwn_SetSQLDelete, &ViewNode::SQLDelete},
        {"SQLUpdate", qvwn_SetSQLUpdate, &ViewNode::SQLUpdate},
        {"Module", qvwn_SetModule, &ViewNode::Module},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The leading and trailing spaces are expected back unchanged: these setters do not trim,
        // unlike the NodeClass setter further down.
        std::u16string source = u" Book Title ";
        c.set(node.get(), source.c_str());
        source[1] = u'X';  // the node holds its own copy
        EXPECT_EQ(str(node.get()->*c.field), u" Book Title ");
        // Overwrites a field that already holds text.
        c.set(node.get(), u"second");
        EXPECT_EQ(str(node.get()->*c.field), u"second");
        // An empty string stores NULL, not an empty buffer.
        c.set(node.get(), u"");
        EXPECT_EQ(node.get()->*c.field, nullptr);
        c.set(node.get(), u"third");
        // NULL clears a field that holds text.
        c.set(node.get(), nullptr);
        EXPECT_EQ(node.get()->*c.field, nullptr);
        // A NULL node must be ignored without a crash.
        c.set(nullptr, u"ignored");
    }
    // The class text is trimmed and a leading "PV" is lowered, so " PVDocument " becomes
    // "pvDocument"; "xPV" has no leading PV and is kept as given.
    qvwn_SetNodeClass(node.get(), u" PVDocument ");
    EXPECT_EQ(str(node->NodeClass), u"pvDocument");
    qvwn_SetNodeClass(node.get(), u"xPV");
    EXPECT_EQ(str(node->NodeClass), u"xPV");
}

TEST(ViewNode, ReleaseFreesTheTextsOfTheWholeSubtree)
{
    // Texts on every level, spare fields included: the sanitizer run reports anything left over.
    ViewNode* root = qvwn_NewNode();
    qvwn_SetName(root, u"root");
    for (int i = 0; i < 3; ++i) {
        ViewNode* child = qvwn_NewNode();
        qvwn_SetSQLSelect(child, u"SELECT 1");
        // A spare field is filled directly with a heap string, so the release must also free spare
        // texts and not only the named ones.
        child->Spare[24] = qv_ConcatStr(u"spare", nullptr, 0);
        qv_AddTreeItem2(root, nullptr, child, 1);
        ViewNode* grandchild = qvwn_NewNode();
        qvwn_SetModule(grandchild, u"Document");
        qv_AddTreeItem2(child, nullptr, grandchild, 1);
    }
    // Frees the children and grandchildren but keeps the root and its own texts; both child links
    // must come back NULL so a later add does not follow a freed hint.
    qvwn_ReleaseAllChildItems(root);
    EXPECT_EQ(root->firstChild, nullptr);
    EXPECT_EQ(root->lastChildHint, nullptr);
    EXPECT_EQ(str(root->Name), u"root");
    qvwn_ReleaseNode(root);
    qvwn_ReleaseNode(nullptr);

    // An embedded node is emptied and reset, not freed.
    ViewNode embedded;
    // A stack node is prepared with the tree-item init and then the node init; ID is changed so
    // the defaults check afterwards proves that numbers are reset as well as texts.
    qv_InitTreeItem(&embedded, sizeof(embedded));
    qvwn_InitNode(&embedded);
    qvwn_SetTable(&embedded, u"Bible");
    embedded.ID = 9;
    qvwn_ReleaseNode(&embedded);
    expectDefaults(&embedded);
}

TEST(ViewNode, VerifyNodeTypeReadsTheModule)
{
    ViewNodePtr node(qvwn_NewNode());
    struct Case {
        const char16_t* module;
        uint32_t flags;
        BOOL expected;
    } cases[] = {
        {u"discussion", 0x2000, 1}, {u"discussion", 0x4000, 0}, {u"DOCUMENT", 0x4000, 1},
        {u"Document", 0x2000, 0},   {nullptr, 0, 1},            {nullptr, 0x1000, 1},
        {u"Other", 0x6000, 0},      {u"Discussion", 0x6000, 1}, {nullptr, 0x2000, 0},
    };
    // The cases show the rule: a module of "discussion", in any case, passes the 0x2000 bit;
    // "document" passes 0x4000; 0x6000 accepts either; no module passes only flags 0 and 0x1000;
    // any other module fails.
    for (const Case& c : cases) {
        // Each case sets the module, and NULL clears it, so no text carries over from the case
        // before.
        qvwn_SetModule(node.get(), c.module);
        EXPECT_EQ(qvwn_VerifyNodeType(node.get(), c.flags), c.expected)
            << (c.module ? "module set" : "no module") << " flags " << std::hex << c.flags;
    }
    EXPECT_EQ(qvwn_VerifyNodeType(nullptr, 0), 0);
}

TEST(ViewNode, SortOrderOfEntries)
{
    EntriesPtr root(addEntry(nullptr, {.id = 100}));
    struct Spec {
        const char* label;
        int32_t parentId, id, leaf;
        const char16_t *display, *name;
    };
    // Listed in the expected order.
    const Spec specs[] = {
        {"parent 0", 0, 50, 0, nullptr, u"zzz"},
        {"leaf with columns", 1, 40, 1, u"A", u"b"},
        {"leaf with columns, name after", 1, 41, 1, u"A", u"C"},
        {"leaf without columns", 1, 10, 1, nullptr, nullptr},
        {"no name: by ID", 1, 5, 0, nullptr, nullptr},
        {"no name: by ID, later", 1, 7, 0, nullptr, u"named"},
        {"parent 2", 2, 1, 0, nullptr, nullptr},
    };
    std::vector<tagDEF_ENTRY*> expected;
    for (const Spec& s : specs) {
        tagDEF_ENTRY* e = addEntry(root.get(), {.id = s.id, .name = s.name, .displayColumns = s.display,
                                                .leafNode = s.leaf});
        e->ParentID = s.parentId;
        expected.push_back(e);
    }
    // The same pointers are scrambled, with a NULL slot added, which must end up last.
    std::vector<tagDEF_ENTRY*> sorted = {expected[6], nullptr, expected[3], expected[5], expected[0],
                                         expected[2], expected[4], expected[1]};
    // The array holds pointers, so the comparer is given the addresses of its elements
    // (tagDEF_ENTRY**), which is why the direct calls below pass &a.
    qv_QuickSort(sorted.data(), uint32_t(sorted.size()), sizeof(tagDEF_ENTRY*), qvwn_ViewNodeSortCompare);
    expected.push_back(nullptr);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(sorted[i], expected[i]) << "place " << i << ": " << (i < std::size(specs) ? specs[i].label : "NULL");

    tagDEF_ENTRY* a = expected[1];
    EXPECT_EQ(qvwn_ViewNodeSortCompare(&a, nullptr), -1) << "a NULL address sorts last";
    EXPECT_EQ(qvwn_ViewNodeSortCompare(nullptr, &a), 1);
}

TEST(ViewNode, SearchesInAnEntryTree)
{
    EntriesPtr root(addEntry(nullptr, {.id = 1, .name = u"View"}));
    tagDEF_ENTRY* old = addEntry(root.get(), {.id = 2, .name = u"Testament"});
    tagDEF_ENTRY* book = addEntry(old, {.id = 3, .name = u"Book"});
    tagDEF_ENTRY* newer = addEntry(root.get(), {.id = 12, .name = u"Testament"});

    // Lookup by ID includes the root itself and reaches grandchildren; an unknown ID gives NULL,
    // and the search stays inside the subtree it is given.
    EXPECT_EQ(qvwn_GetViewNode(root.get(), 1), root.get());
    EXPECT_EQ(qvwn_GetViewNode(root.get(), 3), book);
    EXPECT_EQ(qvwn_GetViewNode(root.get(), 12), newer);
    EXPECT_EQ(qvwn_GetViewNode(root.get(), 99), nullptr);
    EXPECT_EQ(qvwn_GetViewNode(old, 12), nullptr) << "only the given subtree";
    EXPECT_EQ(qvwt_GetViewDefNode(root.get(), 3), book);

    // Name search compares names ignoring case and looks only at direct children; of the two
    // "Testament" children the first one added is returned.
    EXPECT_EQ(qvwn_SearchChildNode(root.get(), u"testament"), old);
    EXPECT_EQ(qvwn_SearchChildNode(root.get(), u"Book"), nullptr) << "children only";
    // With an ID text the child must also have that ID: "12" picks the second Testament; "3"
    // belongs to no Testament child, and NULL matches nothing.
    EXPECT_EQ(qvwn_SearchChild(root.get(), u"TESTAMENT", u"12"), newer);
    EXPECT_EQ(qvwn_SearchChild(root.get(), u"Testament", u"2"), old);
    EXPECT_EQ(qvwn_SearchChild(root.get(), u"Testament", u"3"), nullptr);
    EXPECT_EQ(qvwn_SearchChild(root.get(), u"Testament", nullptr), nullptr);
}

TEST(ViewNode, ContainerKeyOfASnapShotRow)
{
    // Header names, then rows that are read from 1; std::nullopt makes a NULL cell.
    SnapShotPtr sales(makeSnapShot({u"Region", u"Year", u"Total"},
                                   {{u"1", u"3", u"50"}, {u"1", u"", u"60"}, {u" 2 ", std::nullopt, u"70"},
                                    {u"4+5", u"a,b", u"80"}}));
    EntriesPtr region(addEntry(nullptr, {.id = 1, .name = u"Sales", .keyColumns = u"Region,Year"}));
    // Key columns may be bracketed and carry a ":Type" suffix, and may name columns that are not
    // in the snapshot.
    EntriesPtr quoted(addEntry(nullptr, {.id = 2, .name = u"Sales", .keyColumns = u"[Region]:Integer, Missing"}));
    EntriesPtr none(addEntry(nullptr, {.id = 3, .name = u"Sales"}));
    EntriesPtr label(addEntry(nullptr, {.id = 4, .type = NODETYPE_LABELNODE, .fillMethod = METHOD_STATIC,
                                        .definition = u"North"}));
    EntriesPtr emptyLabel(addEntry(nullptr, {.id = 5, .type = NODETYPE_LABELNODE}));

    // Key cells are joined with a comma: row 1 gives "1,3"; an empty or NULL cell is dropped and "
    // 2 " is trimmed to "2"; commas inside a cell are kept ("4+5,a,b"). A label entry uses its
    // Definition, and row 0, a NULL entry or missing key columns give NULL.
    const RowCase cases[] = {
        {"both cells", region.get(), 1, u"1,3"},
        {"empty second cell", region.get(), 2, u"1"},
        {"trimmed cell, NULL second", region.get(), 3, u"2"},
        {"separators are kept", region.get(), 4, u"4+5,a,b"},
        {"quoted and unknown key columns", quoted.get(), 1, u"1"},
        {"no key columns", none.get(), 1, std::nullopt},
        {"label entry", label.get(), 1, u"North"},
        {"label entry without text", emptyLabel.get(), 1, std::nullopt},
        {"row 0", region.get(), 0, std::nullopt},
        {"NULL entry", nullptr, 1, std::nullopt},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.label);
        Text key(qvwt_GetContainerKeyFromSnapShot(c.entry, sales.get(), c.row));
        EXPECT_EQ(str(key.get()), c.expected);
        // Both functions must agree on every case.
        Text same(qvwn_GetContainerKey(c.entry, sales.get(), c.row));
        EXPECT_EQ(str(same.get()), c.expected);
    }
    // Row 3, column 1 still reads " 2 ", so the trimming happened on a copy.
    EXPECT_EQ(std::u16string(qv_SnapShotGetItem(sales.get(), 3, 1)), u" 2 ") << "the row's cell is not changed";
    EXPECT_EQ(qvwt_GetContainerKeyFromSnapShot(region.get(), nullptr, 1), nullptr);
}
