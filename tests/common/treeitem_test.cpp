/*
 * Tests the tree-item functions: allocating and initialising items, the placements of
 * qv_AddTreeItem and qv_AddTreeItem2, the parent's last-child hint, sibling moves and swaps,
 * levels, buffers and texts, child blocks, and the walk of qv_ProcessTree. make lays a one-letter
 * name after the TreeItem header, so a list of children reads as a short string. children() checks
 * each list's next, prev and parent links against each other and returns that string. Family
 * builds a parent with children a, b, c and releases the parent when it goes out of scope, so each
 * loop case starts from a fresh tree.
 */
#include "common/qvs_common.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An item with a name, so that lists read as text.
struct Named : TreeItem {
    // One letter is enough to tell the items of any case apart, and it makes the expected lists
    // plain strings such as "axbc".
    char name;
};

Named* make(char name)
{
    // The size passed is that of the whole derived struct, so the name fits behind the header in
    // the same allocation.
    auto* n = static_cast<Named*>(qv_NewTreeItem(sizeof(Named)));
    n->name = name;
    return n;
}

// The children read along next, checked against prev backwards and against their parent link.
std::string children(const TreeItem* parent)
{
    std::string forward;
    const TreeItem* last = nullptr;
    // Walks forwards from firstChild and remembers the last item reached, so the backward walk can
    // start where this one stopped.
    for (const TreeItem* c = parent->firstChild; c; c = c->next) {
        forward += static_cast<const Named*>(c)->name;
        EXPECT_EQ(c->parent, parent);
        // Every item reached through the list must carry the linked flag; the child-block test
        // sets it by hand for exactly this reason.
        EXPECT_TRUE(c->flags & TREEITEM_LINKED);
        last = c;
    }
    std::string backward;
    for (const TreeItem* c = last; c; c = c->prev)
        backward.insert(backward.begin(), static_cast<const Named*>(c)->name);
    // A backward walk builds its string by inserting at the front, so equal strings mean every
    // prev link mirrors the next link before it.
    EXPECT_EQ(forward, backward) << "prev links disagree with next links";
    if (parent->firstChild) {
        // Guards the other end of the list: a first child with a prev link would go unnoticed by
        // the backward walk, which stops at the first null.
        EXPECT_EQ(parent->firstChild->prev, nullptr);
    }
    return forward;
}

// A parent with the children a, b, c.
struct Family {
    Named* parent = make('P');
    Named* a = make('a');
    Named* b = make('b');
    Named* c = make('c');
    Family()
    {
        // With no reference item each call appends, so the children read "abc".
        qv_AddTreeItem(parent, nullptr, a, 0);
        qv_AddTreeItem(parent, nullptr, b, 0);
        qv_AddTreeItem(parent, nullptr, c, 0);
    }
    // Only the parent is released; the children are left to go with it.
    ~Family() { qv_ReleaseTreeItem(parent); }
};

}  // namespace

TEST(TreeItem, NewAndInit)
{
    TreeItem* item = qv_NewTreeItem(0);
    ASSERT_NE(item, nullptr);
    // A size of 0 is expected to give an item exactly as large as the header.
    EXPECT_EQ(item->size, sizeof(TreeItem));
    EXPECT_EQ(item->flags, TREEITEM_ALLOCATED);
    qv_ReleaseTreeItem(item);

    Named embedded;
    // Filling the fields with junk first shows that the init call overwrites them rather than
    // relying on zeroed memory.
    embedded.flags = 0xFFFF;
    embedded.firstChild = &embedded;
    EXPECT_EQ(qv_InitTreeItem(&embedded, sizeof embedded), &embedded);
    EXPECT_EQ(embedded.size, sizeof embedded);
    // An embedded item was not allocated by the library, so it must not carry TREEITEM_ALLOCATED.
    EXPECT_EQ(embedded.flags, 0u);
    EXPECT_EQ(embedded.firstChild, nullptr);
    // A null item is handed back as null, not dereferenced.
    EXPECT_EQ(qv_InitTreeItem(nullptr, 0), nullptr);
}

// The five placements, each with both functions; the list must read the same both ways.
TEST(TreeItem, FivePlacementsReadForwardsAndBackwards)
{
    using Add = int32_t (*)(TreeItem*, TreeItem*, TreeItem*, int32_t);
    struct Case {
        const char* name;
        char reference;  // '-' none, 'F' first place, '?' not a child, else a child
        int32_t after;
        std::string expected;
    } cases[] = {
        {"append", '-', 0, "abcx"},
        {"first place, after ignored", 'F', 1, "xabc"},
        {"before the first child", 'a', 0, "xabc"},
        {"after the first child", 'a', 1, "axbc"},
        {"before a middle child", 'b', 0, "axbc"},
        {"after a middle child", 'b', 1, "abxc"},
        {"after the last child", 'c', 1, "abcx"},
        {"before the last child", 'c', 0, "abxc"},
        {"not a child: appended", '?', 0, "abcx"},
    };
    // Each case runs once through each function, so both are held to the same placement table.
    for (Add add : {Add(qv_AddTreeItem), Add(qv_AddTreeItem2)}) {
        for (const Case& k : cases) {
            // A fresh family per case keeps one insertion from affecting the next.
            Family f;
            // The stranger is never linked; it stands in as a reference item that is not a child
            // of the parent.
            Named* stranger = make('s');
            Named* x = make('x');
            TreeItem* ref = nullptr;
            switch (k.reference) {
            case '-': ref = nullptr; break;
            case 'F': ref = TREEITEM_FIRST; break;
            case '?': ref = stranger; break;
            case 'a': ref = f.a; break;
            case 'b': ref = f.b; break;
            case 'c': ref = f.c; break;
            }
            // A 0 return means the insertion was accepted, including when the reference is no
            // child at all.
            ASSERT_EQ(add(f.parent, ref, x, k.after), 0);
            EXPECT_EQ(children(f.parent), k.expected) << k.name;
            // The last child is x only when the expected string ends in 'x'; otherwise c remains
            // last, as in "axbc".
            EXPECT_EQ(qv_GetTreeItemLastChild(f.parent), k.expected.back() == 'x' ? x : f.c) << k.name;
            // Releasing either old neighbour keeps the inserted item in the list.
            TreeItem* neighbour = x->prev ? x->prev : x->next;
            // Whichever neighbour is released, its unlinking must reconnect x to the item on its
            // far side.
            qv_ReleaseTreeItem(neighbour);
            std::string left = children(f.parent);
            EXPECT_NE(left.find('x'), std::string::npos) << k.name;
            // Four children minus the released neighbour leaves three, x among them.
            EXPECT_EQ(left.size(), 3u) << k.name;
            // The stranger was never linked, so it is released on its own; x stays owned by the
            // family's parent.
            qv_ReleaseTreeItem(stranger);
        }
    }
    Named* lonely = make('y');
    Named* parent = make('P');
    // The first-place marker with an after flag of 1 still works on a parent that has no children
    // yet.
    EXPECT_EQ(qv_AddTreeItem(parent, TREEITEM_FIRST, lonely, 1), 0);
    EXPECT_EQ(children(parent), "y");
    // A null parent is refused with -1.
    EXPECT_EQ(qv_AddTreeItem(nullptr, nullptr, lonely, 0), -1);
    // A null item to insert is refused with -1 as well.
    EXPECT_EQ(qv_AddTreeItem2(parent, nullptr, nullptr, 0), -1);
    qv_ReleaseTreeItem(parent);
}

// The last-child hint must name the last child (or nothing) after appends, releases, swaps and
// insertions, so that the next append through it lands at the end.
TEST(TreeItem, LastChildHintStaysRight)
{
    struct Case {
        const char* name;
        // Each edit receives the parent and the three children a, b, c in that order.
        void (*edit)(Named* parent, Named* items[]);
        std::string expected;
    } cases[] = {
        {"release the hinted last child",
         [](Named*, Named* it[]) { qv_ReleaseTreeItem(it[2]); }, "abd"},
        {"move the last child up",
         [](Named*, Named* it[]) { qv_TreeItemMoveUp(it[2]); }, "acbd"},
        {"move the middle child down",
         [](Named*, Named* it[]) { qv_TreeItemMoveDown(it[1]); }, "acbd"},
        {"plain append after the hint",
         [](Named* p, Named* it[]) { qv_AddTreeItem(p, nullptr, make('e'), 0); (void)it; }, "abced"},
        {"insert after the hinted only child",
         [](Named* p, Named* it[]) {
             // Releasing a and b leaves c as the only child and still the hinted last child.
             qv_ReleaseTreeItem(it[0]);
             qv_ReleaseTreeItem(it[1]);
             // Inserting after c must move the hint on to e, or d would land before e.
             qv_AddTreeItem2(p, it[2], make('e'), 1);
         },
         "ced"},
        {"insert after the last child through a reference",
         [](Named* p, Named* it[]) { qv_AddTreeItem2(p, it[2], make('e'), 1); }, "abced"},
        {"release all children",
         [](Named* p, Named*[]) { qv_ReleaseAllChildItems(p); }, "d"},
    };
    // Each case appends d after its edit; if the hint still named an item that is no longer last,
    // d would land in the wrong place.
    for (const Case& k : cases) {
        Named* parent = make('P');
        Named* items[3] = {make('a'), make('b'), make('c')};
        // Building through qv_AddTreeItem2 with no reference exercises the hinted append path
        // three times.
        for (Named* it : items)
            qv_AddTreeItem2(parent, nullptr, it, 0);
        EXPECT_EQ(parent->lastChildHint, items[2]) << k.name;
        k.edit(parent, items);
        Named* d = make('d');
        qv_AddTreeItem2(parent, nullptr, d, 0);
        EXPECT_EQ(children(parent), k.expected) << k.name;
        // A hint may be cleared, but if it is set it must name an item with no next sibling.
        EXPECT_TRUE(parent->lastChildHint == nullptr || parent->lastChildHint->next == nullptr) << k.name;
        qv_ReleaseTreeItem(parent);
    }
}

TEST(TreeItem, SwapsAndMoves)
{
    Family f;
    // The return value of 1 also covers moves that change nothing, as the next two checks show.
    EXPECT_EQ(qv_TreeItemMoveUp(f.b), 1);
    EXPECT_EQ(children(f.parent), "bac");
    // Moving b to the front must also update the parent's firstChild link, not only the siblings'
    // links.
    EXPECT_EQ(f.parent->firstChild, f.b);
    EXPECT_EQ(qv_TreeItemMoveUp(f.b), 1);  // already first
    EXPECT_EQ(children(f.parent), "bac");
    EXPECT_EQ(qv_TreeItemMoveDown(f.c), 1);  // already last
    EXPECT_EQ(qv_TreeItemMoveDown(f.a), 1);
    EXPECT_EQ(children(f.parent), "bca");
    // b and a are not adjacent in that order, so the swap is refused with 0 and the list stays as
    // it was.
    EXPECT_EQ(qv_TreeItemSwapSibling(f.b, f.a), 0);  // not adjacent in that order
    EXPECT_EQ(children(f.parent), "bca");
    // Unlike a move that changes nothing, a null item gives 0.
    EXPECT_EQ(qv_TreeItemMoveUp(nullptr), 0);
    EXPECT_EQ(qv_TreeItemIsFirstChild(f.b), 1);
    EXPECT_EQ(qv_TreeItemIsFirstChild(f.c), 0);
    EXPECT_EQ(qv_TreeItemIsLastChild(f.a), 1);
    // A null item counts as last.
    EXPECT_EQ(qv_TreeItemIsLastChild(nullptr), 1);
}

TEST(TreeItem, LevelsAndDeletionMark)
{
    Family f;
    Named* grandchild = make('g');
    qv_AddTreeItem(f.b, nullptr, grandchild, 0);
    // Levels count from 1 at the item without a parent, so b is at 2 and its child at 3; null
    // gives 0.
    EXPECT_EQ(qv_GetTreeLevel(f.parent), 1);
    EXPECT_EQ(qv_GetTreeLevel(f.b), 2);
    EXPECT_EQ(qv_GetTreeLevel(grandchild), 3);
    EXPECT_EQ(qv_GetTreeLevel(nullptr), 0);
    EXPECT_EQ(qv_MarkTreeItemDeleted(grandchild), 0);
    // Marking clears only the linked flag; the allocation flag stays, so the item is still
    // recorded as allocated.
    EXPECT_FALSE(grandchild->flags & TREEITEM_LINKED);
    EXPECT_TRUE(grandchild->flags & TREEITEM_ALLOCATED);
}

TEST(TreeItem, BuffersAndTexts)
{
    Named* item = make('i');
    void* block = qv_Malloc(10);
    EXPECT_EQ(qv_SetTreeItemBuffer(item, block, 10), block);
    // The buffer length is the number passed in, here 10.
    EXPECT_EQ(item->bufferLength, 10);
    EXPECT_EQ(qv_SetTreeItemBuffer(item, block, 10), block);  // the same block is kept, not freed
    char16_t* text = qv_ConcatStr(u"label", nullptr, 0);
    // Setting a text replaces the earlier block, which the item had taken over.
    EXPECT_EQ(qv_SetTreeItemText(item, text), text);  // frees the old block
    // "label" has 5 characters; counting the terminator gives 6.
    EXPECT_EQ(item->bufferLength, 6);
    EXPECT_EQ(qv_GetTreeItemBuffer(item), text);
    char16_t none[] = u"";
    // An empty string is not stored: the call returns null and clears both buffer and length.
    EXPECT_EQ(qv_SetTreeItemText(item, none), nullptr);
    EXPECT_EQ(item->buffer, nullptr);
    EXPECT_EQ(item->bufferLength, 0);
    void* kept = qv_Malloc(4);
    EXPECT_EQ(qv_SetTreeItemBuffer(item, kept, 0), nullptr);  // not taken: still the caller's
    qv_Free(kept);
    // A null item gives null.
    EXPECT_EQ(qv_SetTreeItemBuffer(nullptr, nullptr, 0), nullptr);
    // The text is left on the item so that releasing the item has a buffer to free.
    qv_SetTreeItemText(item, qv_ConcatStr(u"freed with the item", nullptr, 0));
    qv_ReleaseTreeItem(item);
}

// Items of a child block are unlinked by their release but freed only with the block, once.
TEST(TreeItem, ChildBlock)
{
    Named* parent = make('P');
    // Three items of sizeof(Named) are created as one block and linked as the parent's children.
    ASSERT_EQ(qv_AddTreeChildItemList(parent, 3, sizeof(Named)), 0);
    EXPECT_TRUE(parent->flags & TREEITEM_CHILD_BLOCK);
    const char names[] = "xyz";
    int i = 0;
    for (TreeItem* c = parent->firstChild; c; c = c->next) {
        EXPECT_EQ(c->size, sizeof(Named));
        // Block items carry no flags, neither allocated nor linked, which is why the loop marks
        // them linked itself.
        EXPECT_EQ(c->flags, 0u);
        static_cast<Named*>(c)->name = names[i++];
        c->flags = TREEITEM_LINKED;  // so that children() reads it
    }
    // Exactly three items were reached by the walk.
    EXPECT_EQ(i, 3);
    EXPECT_EQ(children(parent), "xyz");
    TreeItem* middle = parent->firstChild->next;
    qv_SetTreeItemText(middle, qv_ConcatStr(u"owned", nullptr, 0));
    Named* grand = make('g');
    qv_AddTreeItem(middle, nullptr, grand, 0);
    // Releasing a block item still frees what it owns, its text and its grandchild, and unlinks it
    // from its siblings.
    qv_ReleaseTreeItem(middle);  // not freed: it lies in the block
    EXPECT_EQ(middle->buffer, nullptr);
    EXPECT_EQ(middle->firstChild, nullptr);
    // Only the middle item dropped out of the list; its neighbours are joined directly.
    EXPECT_EQ(children(parent), "xz");

    // A block can be added only to a parent without children; a count of 0 or a null parent fails
    // too.
    EXPECT_EQ(qv_AddTreeChildItemList(parent, 2, 0), -1);  // the parent has children
    EXPECT_EQ(qv_AddTreeChildItemList(nullptr, 2, 0), -1);
    Named* other = make('O');
    EXPECT_EQ(qv_AddTreeChildItemList(other, 0, 0), -1);
    // A size of 1 is too small for the header, so each item is given sizeof(TreeItem) instead.
    ASSERT_EQ(qv_AddTreeChildItemList(other, 2, 1), 0);
    EXPECT_EQ(other->firstChild->size, sizeof(TreeItem));  // raised to the header
    qv_ReleaseTreeItem(other);
    // The parent owns the block, so releasing the parent frees it.
    qv_ReleaseTreeItem(parent);  // frees the block once (checked under AddressSanitizer)
}

namespace {

struct Visit {
    std::string order;
    // A stopOn of 0 matches no letter name, so by default record always returns 0 and the walk
    // visits everything.
    char stopOn = 0;
    int32_t stopWith = 0;
};

int32_t record(TreeItem* item, void* data)
{
    auto* v = static_cast<Visit*>(data);
    char name = static_cast<Named*>(item)->name;
    v->order += name;
    // The callback's return steers the walk: 0 continues, and any other value is checked by the
    // table below.
    return name == v->stopOn ? v->stopWith : 0;
}

}  // namespace

TEST(TreeItem, ProcessTreeOrdersAndStops)
{
    // P(a(g, h), b, c)
    Family f;
    // Gives a two children so that pre-order ("Paghbc") and post-order ("ghabcP") differ in more
    // than where the root falls.
    qv_AddTreeItem(f.a, nullptr, make('g'), 0);
    qv_AddTreeItem(f.a, nullptr, make('h'), 0);
    struct Case {
        const char* name;
        int32_t order;
        char stopOn;
        int32_t stopWith;
        std::string visited;
        int32_t result;
    } cases[] = {
        {"pre-order", 1, 0, 0, "Paghbc", 0},
        {"post-order", 0, 0, 0, "ghabcP", 0},
        {"post-order, -2 on the first leaf", 0, 'g', -2, "g", -2},
        {"post-order, -1 on b", 0, 'b', -1, "ghab", -1},
        {"pre-order, -1 on a ends after its subtree", 1, 'a', -1, "Pagh", -1},
        {"pre-order, a result of the root is kept", 1, 'P', 5, "Paghbc", 5},
        {"another order", 2, 0, 0, "", -1},
    };
    for (const Case& k : cases) {
        Visit v;
        v.stopOn = k.stopOn;
        v.stopWith = k.stopWith;
        // Each case starts a fresh Visit, so the recorded order holds only that walk.
        EXPECT_EQ(qv_ProcessTree(f.parent, &v, k.order, record), k.result) << k.name;
        EXPECT_EQ(v.order, k.visited) << k.name;
    }
    // A null root visits nothing and returns 0.
    EXPECT_EQ(qv_ProcessTree(nullptr, nullptr, 1, record), 0);
}
