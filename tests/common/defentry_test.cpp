/*
 * Exercises the definition-entry tree. It covers how DEF_NewEntry fills a fresh entry and how
 * GetEntryTypeID derives a kind from Type and FillMethod. It checks that releasing one entry
 * clears its texts but keeps its numbers, and that releasing a root returns the whole tree to the
 * heap, measured through the address sanitizer's byte count. Entries are linked with
 * qv_AddTreeItem through child(), renumbered in pre-order by DEF_ResetIDs and DEF_ResetParentIDs,
 * and ordered by DEF_EntrySortCompare through qv_QuickSort.
 */
#include "common/qvs_common.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer through this macro and Clang through __has_feature. The nested #if
// keeps __has_feature(...) from being evaluated by a preprocessor that lacks it.
#define QVS_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QVS_TEST_ASAN 1
#endif
#endif
#ifdef QVS_TEST_ASAN
// The sanitizer runtime's count of the bytes in live heap blocks.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

char16_t* heap(const char16_t* s)
{
    // Copies s into a new heap text with nothing appended, so the entry releases can free it like
    // any text the code builds.
    return qv_ConcatStr(s, nullptr, 0);
}

// Bytes the process holds in heap blocks now, as the sanitizer's allocator counts them.
size_t heapBytesInUse()
{
#ifdef QVS_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    // Without the sanitizer there is no count, and the test that reads it skips itself in that
    // build.
    return 0;
#endif
}

tagDEF_ENTRY* child(tagDEF_ENTRY* parent)
{
    // The parent takes the new entry as its child, so DEF_ReleaseEntries on the root also frees
    // it.
    tagDEF_ENTRY* e = DEF_NewEntry();
    qv_AddTreeItem(parent, nullptr, e, 0);
    return e;
}

}  // namespace

TEST(DefEntry, NewEntryDefaultsAndKinds)
{
    tagDEF_ENTRY* e = DEF_NewEntry();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->size, sizeof(tagDEF_ENTRY));
    EXPECT_TRUE(e->flags & TREEITEM_ALLOCATED);
    EXPECT_EQ(GetEntryTypeID(e), 0);
    EXPECT_EQ(GetEntryProp_ID(e), 0);
    EXPECT_EQ(e->Level, 1);
    EXPECT_EQ(e->Reserved1, -1);
    EXPECT_EQ(e->Reserved2, 0);
    EXPECT_EQ(e->Reserved3, -1);
    EXPECT_EQ(e->Reserved5, -1);
    EXPECT_EQ(e->DocumentKind, nullptr);

    // The kind depends on both fields. Type 1 gives kind 1 with FillMethod 1 but 0 with FillMethod
    // 32, and Type 32 gives 2 with either. Both fields read back unchanged through their getters.
    struct Case {
        int32_t type, fillMethod, kind;
    } cases[] = {{32, 1, 2}, {1, 1, 1}, {1024, 32, 1}, {1, 32, 0}, {32, 32, 2}, {0, 0, 0}};
    for (const Case& c : cases) {
        e->Type = c.type;
        e->FillMethod = c.fillMethod;
        EXPECT_EQ(GetEntryTypeID(e), c.kind) << c.type << '/' << c.fillMethod;
        EXPECT_EQ(GetEntryProp_Type(e), c.type);
        EXPECT_EQ(GetEntryProp_FillMethod(e), c.fillMethod);
    }
    // A null entry reads as 0.
    EXPECT_EQ(GetEntryTypeID(nullptr), 0);
    EXPECT_EQ(GetEntryProp_ParentID(nullptr), 0);
    DEF_ReleaseEntries(e);

    tagDEF_Header h;
    // Set to non-default values first so the reset is visible; DEF_InitLVFHeader returns the
    // header it was given.
    h.Version = 9;
    h.QuoteChar = u'[';
    EXPECT_EQ(DEF_InitLVFHeader(&h), &h);
    EXPECT_EQ(h.Version, 0);
    EXPECT_EQ(h.Permission, 1);
    EXPECT_EQ(h.QuoteChar, 0);
    EXPECT_EQ(h.ConnectString, nullptr);
}

TEST(DefEntry, ReleaseEntryKeepsNumbersAndFreesTexts)
{
    tagDEF_ENTRY* e = DEF_NewEntry();
    e->ID = 7;
    e->ParentID = 3;
    e->Type = 32;
    e->Level = 4;
    e->LeafNode = 16;
    e->Reserved4 = 2;
    e->Icon = heap(u"icon.ico");
    e->WhereClauseFilter8 = heap(u"x = 1");
    e->DocumentKind = heap(u"Document");
    // Returns -1 here and for null. The texts are freed and set to null; Level goes back to 1 and
    // LeafNode and Reserved4 to 0. ID, ParentID and Type are kept, and the entry itself stays
    // allocated until qv_ReleaseTreeItem.
    EXPECT_EQ(DEF_ReleaseEntry(e), -1);
    EXPECT_EQ(e->ID, 7);
    EXPECT_EQ(e->ParentID, 3);
    EXPECT_EQ(e->Type, 32);
    EXPECT_EQ(e->Level, 1);
    EXPECT_EQ(e->LeafNode, 0);
    EXPECT_EQ(e->Reserved4, 0);
    EXPECT_EQ(e->Icon, nullptr);
    EXPECT_EQ(e->WhereClauseFilter8, nullptr);
    EXPECT_EQ(e->DocumentKind, nullptr);
    EXPECT_EQ(DEF_ReleaseEntry(nullptr), -1);
    qv_ReleaseTreeItem(e);
}

// Every entry's texts are freed, not only the first leaf's (checked by the leak checker).
TEST(DefEntry, ReleaseEntriesFreesTheWholeTree)
{
    // Every entry of every level and every text of each goes back to the heap: what the tree
    // held is in use before the release and nothing of it after.
#ifndef QVS_TEST_ASAN
    GTEST_SKIP() << "the heap's own count holds freed blocks in its caches; the sanitizer build "
                    "counts exactly";
#endif
    // Counted before building, so the count after the release can be compared with it exactly.
    const size_t before = heapBytesInUse();
    tagDEF_ENTRY* root = DEF_NewEntry();
    root->Name = heap(u"root");
    for (int i = 0; i < 3; ++i) {
        tagDEF_ENTRY* c = child(root);
        c->Name = heap(u"child");
        c->URL = heap(u"B01C001.htm");
        tagDEF_ENTRY* g = child(c);
        g->Definition = heap(u"label");
        child(g)->Description = heap(u"third level");
    }
    const size_t built = heapBytesInUse();
    DEF_ReleaseEntries(root);
    const size_t released = heapBytesInUse();
    DEF_ReleaseEntries(nullptr);
    const size_t afterNull = heapBytesInUse();
    // The tree holds ten entries, the root and three branches of three levels each, so at least
    // ten entry structures are in use, besides their texts.
    EXPECT_GE(built, before + 10 * sizeof(tagDEF_ENTRY));
    // Equal to the count before the build, so every entry and every text went back. Releasing null
    // afterwards changes nothing.
    EXPECT_EQ(released, before);
    EXPECT_EQ(afterNull, before);
}

TEST(DefEntry, RenumberingInPreOrder)
{
    // root(first(grandchild), second)
    tagDEF_ENTRY* root = DEF_NewEntry();
    // Children are added in call order, so first precedes second under root.
    tagDEF_ENTRY* first = child(root);
    tagDEF_ENTRY* second = child(root);
    tagDEF_ENTRY* grandchild = child(first);
    // Setting 99 everywhere makes any number left stale visible.
    for (tagDEF_ENTRY* e : {root, first, second, grandchild})
        e->ID = e->ParentID = 99;
    // Numbers in pre-order from 1 and returns the count: 4 here, for root, first, its grandchild,
    // then second. The expected parent IDs are these new numbers, which is why DEF_ResetParentIDs
    // runs after it. A null root gives 0.
    EXPECT_EQ(DEF_ResetIDs(root), 4);
    DEF_ResetParentIDs(root);
    struct Expect {
        tagDEF_ENTRY* entry;
        int32_t id, parentId;
    } expected[] = {{root, 1, 0}, {first, 2, 1}, {grandchild, 3, 2}, {second, 4, 1}};
    for (const Expect& x : expected) {
        EXPECT_EQ(GetEntryProp_ID(x.entry), x.id);
        EXPECT_EQ(GetEntryProp_ParentID(x.entry), x.parentId);
    }
    EXPECT_EQ(DEF_ResetIDs(nullptr), 0);
    DEF_ReleaseEntries(root);
}

TEST(DefEntry, SortCompareOrdersByParentThenId)
{
    // These entries live on the stack, so qv_InitTreeItem with their size and DEF_InitEntry set
    // them up instead of DEF_NewEntry, and they are never released.
    tagDEF_ENTRY e[3];
    const int32_t ids[3][2] = {{1, 5}, {0, 1}, {1, 2}};
    for (int i = 0; i < 3; ++i) {
        qv_InitTreeItem(&e[i], sizeof e[i]);
        DEF_InitEntry(&e[i]);
        e[i].ParentID = ids[i][0];
        e[i].ID = ids[i][1];
    }
    tagDEF_ENTRY* pointers[4] = {&e[0], &e[1], nullptr, &e[2]};
    // The comparator receives pointers to the array slots, as qsort comparators do. It orders by
    // ParentID, then ID, with null slots last: (0,1), (1,2), (1,5), then null.
    qv_QuickSort(pointers, 4, sizeof pointers[0], DEF_EntrySortCompare);
    EXPECT_EQ(pointers[0], &e[1]);
    EXPECT_EQ(pointers[1], &e[2]);
    EXPECT_EQ(pointers[2], &e[0]);
    EXPECT_EQ(pointers[3], nullptr);

    EXPECT_EQ(DEF_EntrySortCompare(nullptr, nullptr), 0);
    EXPECT_EQ(DEF_EntrySortCompare(nullptr, &pointers[0]), 1);
    EXPECT_EQ(DEF_EntrySortCompare(&pointers[0], nullptr), -1);
    EXPECT_EQ(DEF_EntrySortCompare(&pointers[0], &pointers[2]), -1);  // (0, 1) before (1, 5)
    // Equal parents give the ID difference, 5 - 2 = 3, not just a sign.
    EXPECT_EQ(DEF_EntrySortCompare(&pointers[2], &pointers[1]), 3);    // IDs 5 - 2
    // INT32_MIN minus INT32_MAX does not fit in int32_t.
    e[0].ParentID = INT32_MIN;
    e[1].ParentID = INT32_MAX;
    tagDEF_ENTRY* far[2] = {&e[0], &e[1]};
    EXPECT_LT(DEF_EntrySortCompare(&far[0], &far[1]), 0);  // no overflow in the difference
}
