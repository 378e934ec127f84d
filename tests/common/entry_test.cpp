/*
 * Exercises the chunked Entry array through its C interface. qv_EntryAdd appends fixed-size
 * elements: it grows a chunk by the growth step, then chains new chunks through nextChunk, while
 * Get, Set, Delete, Push, Sort, Search and Compact take global indexes across that chain. The
 * helpers build 1000 records of 100 bytes whose ids equal their index, so reading an index back
 * checks its position. Several tests also check that each chunk's totalCount equals the elements
 * in that chunk and every later one.
 */
#include "common/qvs_common.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A 100-byte record; the static_assert pins the size that the growth overflow in the push test
// multiplies by.
struct Big {
    int32_t id;
    char filler[96];
};
static_assert(sizeof(Big) == 100);

Big big(int32_t id)
{
    Big b{};
    b.id = id;
    // Fills the rest of the record from the id, so elements differ in all their bytes and not just
    // the first four.
    std::memset(b.filler, id & 0x7F, sizeof b.filler);
    return b;
}

int32_t idAt(const Entry* a, int32_t i)
{
    auto* b = static_cast<const Big*>(qv_EntryGet(a, i));
    // -999 marks a NULL from qv_EntryGet; no id stored in these tests takes that value.
    return b ? b->id : -999;
}

// 1000 elements of 100 bytes with growth 20, ids 0..999.
Entry* thousand()
{
    Entry* a = nullptr;
    for (int32_t i = 0; i < 1000; ++i) {
        Big b = big(i);
        Entry* next = qv_EntryAdd(a, &b, sizeof b, 20);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions
        // returning void.
        EXPECT_NE(next, nullptr);
        a = next;
    }
    return a;
}

std::vector<uint32_t> capacities(const Entry* a)
{
    std::vector<uint32_t> caps;
    for (; a; a = a->nextChunk)
        caps.push_back(a->capacity);
    return caps;
}

// Compares instead of subtracting, so x - y cannot overflow for extreme values.
int32_t compareInt(const void* a, const void* b)
{
    int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

TEST(EntryArray, GrowsThenChainsChunks)
{
    Entry* a = nullptr;
    std::vector<uint32_t> seen;
    for (int32_t i = 0; i < 100; ++i) {
        Big b = big(i);
        a = qv_EntryAdd(a, &b, sizeof b, 20);
        ASSERT_NE(a, nullptr);
        // Records the capacity only when it changes: with growth 20 the first chunk goes 20, 40,
        // 60, 80, 100 as elements 21, 41, 61 and 81 arrive.
        if (seen.empty() || seen.back() != a->capacity)
            seen.push_back(a->capacity);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{20, 40, 60, 80, 100}));
    a = qv_EntryFree(a);
    EXPECT_EQ(a, nullptr);

    a = thousand();
    EXPECT_EQ(qv_EntryGetTotalCount(a), 1000);
    EXPECT_EQ(a->capacity, 100u);  // the first chunk stays at 100 elements
    std::vector<uint32_t> caps = capacities(a);
    EXPECT_GT(caps.size(), 1u);
    int32_t sum = 0;
    for (const Entry* c = a; c; c = c->nextChunk) {
        // totalCount counts a chunk and every chunk after it: with 100 elements in the first
        // chunk, the second must report 900.
        EXPECT_EQ(c->totalCount, 1000 - sum);
        sum += int32_t(c->count);
    }
    EXPECT_EQ(sum, 1000);
    // 99, 100 and 101 straddle the end of the 100-element first chunk.
    for (int32_t i : {0, 99, 100, 101, 500, 999})
        EXPECT_EQ(idAt(a, i), i);
    EXPECT_EQ(qv_EntryGet(a, 1000), nullptr);
    EXPECT_EQ(qv_EntryGet(a, -1), nullptr);
    qv_EntryFree(a);
}

TEST(EntryArray, ElementsOfAnotherSizeAreIgnored)
{
    int32_t v = 1;
    Entry* a = qv_EntryAdd(nullptr, &v, sizeof v, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->growth, 20);
    int64_t other = 2;
    EXPECT_EQ(qv_EntryAdd(a, &other, sizeof other, 0), a);
    EXPECT_EQ(qv_EntryAdd(a, nullptr, sizeof v, 0), a);
    EXPECT_EQ(qv_EntryAdd(a, &v, 0, 0), a);
    EXPECT_EQ(qv_EntryGetTotalCount(a), 1);
    EXPECT_EQ(qv_EntryPush(a, &other, sizeof other, 0), a);
    EXPECT_EQ(qv_EntryGetTotalCount(a), 1);
    qv_EntryFree(a);
}

// Deleting anywhere in a chained array moves the later elements down across chunk boundaries.
TEST(EntryArray, DeleteAcrossChunkBoundaries)
{
    // 0 and 999 are the two ends, 99 and 100 sit on either side of the first chunk's end, and 150
    // and 198 lie further in.
    struct Case {
        int32_t index;
    } cases[] = {{150}, {0}, {99}, {100}, {999}, {198}};
    for (const Case& c : cases) {
        Entry* a = thousand();
        ASSERT_EQ(qv_EntryDelete(a, c.index), 1) << c.index;
        EXPECT_EQ(qv_EntryGetTotalCount(a), 999);
        for (int32_t i = 0; i < 999; ++i)
            ASSERT_EQ(idAt(a, i), i < c.index ? i : i + 1) << "deleted " << c.index << " read " << i;
        EXPECT_EQ(qv_EntryGet(a, 999), nullptr);
        int32_t sum = 0;
        for (const Entry* k = a; k; k = k->nextChunk) {
            EXPECT_EQ(k->totalCount, 999 - sum);
            sum += int32_t(k->count);
        }
        // Appending after a delete continues at the end.
        Big b = big(5000);
        a = qv_EntryAdd(a, &b, sizeof b, 20);
        // 999 is the new last index, since one element was deleted before the append.
        EXPECT_EQ(idAt(a, 999), 5000);
        qv_EntryFree(a);
    }
}

TEST(EntryArray, DeleteOutOfRangeChangesNothing)
{
    Entry* a = thousand();
    // Below zero, exactly at the count, and far past it.
    for (int32_t bad : {-1, 1000, 5000}) {
        EXPECT_EQ(qv_EntryDelete(a, bad), 0) << bad;
        int32_t sum = 0;
        for (const Entry* k = a; k; k = k->nextChunk) {
            EXPECT_EQ(k->totalCount, 1000 - sum) << bad;
            sum += int32_t(k->count);
        }
    }
    EXPECT_EQ(qv_EntryDelete(nullptr, 0), 0);
    qv_EntryFree(a);
}

TEST(EntryArray, SetOverwritesInPlace)
{
    Entry* a = thousand();
    Big b = big(-7);
    // The returned pointer is the slot itself, the same address qv_EntryGet gives for index 555.
    void* p = qv_EntrySet(a, 555, &b);
    EXPECT_EQ(p, qv_EntryGet(a, 555));
    EXPECT_EQ(idAt(a, 555), -7);
    EXPECT_EQ(qv_EntrySet(a, 1000, &b), nullptr);
    qv_EntryFree(a);
}

TEST(EntryArray, PushPrependsAndKeepsOldArrayOnFailure)
{
    Entry* a = thousand();
    Big first = big(-1);
    Entry* pushed = qv_EntryPush(a, &first, sizeof first, 20);
    ASSERT_NE(pushed, nullptr);
    EXPECT_EQ(qv_EntryGetTotalCount(pushed), 1001);
    EXPECT_EQ(idAt(pushed, 0), -1);
    EXPECT_EQ(idAt(pushed, 1000), 999);

    // A growth too large to allocate: the push fails and the old array must stay whole (it was
    // freed before the new one was known to be complete).
    Entry* failed = qv_EntryPush(pushed, &first, sizeof first, INT32_MAX / int32_t(sizeof first) + 1);
    // The growth above is 21474837 elements; times 100 bytes that is 2147483700, past INT32_MAX.
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(qv_EntryGetTotalCount(pushed), 1001);
    EXPECT_EQ(idAt(pushed, 500), 499);
    qv_EntryFree(pushed);

    // Pushing onto NULL starts a new one-element array.
    Entry* fresh = qv_EntryPush(nullptr, &first, sizeof first, 0);
    EXPECT_EQ(qv_EntryGetTotalCount(fresh), 1);
    qv_EntryFree(fresh);
}

TEST(EntryArray, CompactSortAndSearch)
{
    Entry* a = nullptr;
    std::vector<int32_t> values;
    for (int32_t i = 0; i < 3000; ++i) {
        int32_t v = (i * 7919) % 3001;  // distinct, unordered
        values.push_back(v);
        a = qv_EntryAdd(a, &v, sizeof v, 50);
    }
    // 3000 ints with growth 50 cannot fit one chunk, so the sort and search below run over a
    // chain.
    ASSERT_NE(a->nextChunk, nullptr);

    // Sorted chunk by chunk, a search still finds any element at its global index.
    EXPECT_EQ(qv_EntrySort(a, compareInt), nullptr);
    for (int32_t key : {values[0], values[1500], values[2999]}) {
        int32_t i = qv_EntrySearch(a, &key, compareInt);
        ASSERT_GE(i, 0);
        EXPECT_EQ(*static_cast<int32_t*>(qv_EntryGet(a, i)), key);
    }

    // Compacting puts all 3000 elements into a single chunk of exactly that capacity, with growth
    // 20.
    Entry* single = qv_EntryCompact(a, 0);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->nextChunk, nullptr);
    EXPECT_EQ(single->capacity, 3000u);
    EXPECT_EQ(single->growth, 20);
    qv_EntrySort(single, compareInt);
    std::sort(values.begin(), values.end());
    for (int32_t i : {0, 1, 1234, 2999})
        EXPECT_EQ(*static_cast<int32_t*>(qv_EntryGet(single, i)), values[size_t(i)]);
    int32_t key = values[1234];
    EXPECT_EQ(qv_EntrySearch(single, &key, compareInt), 1234);
    int32_t missing = 3001;
    // Every stored value is taken modulo 3001, so 3001 itself is never stored.
    EXPECT_EQ(qv_EntrySearch(single, &missing, compareInt), -1);
    EXPECT_EQ(qv_EntrySearch(nullptr, &missing, compareInt), -1);

    EXPECT_EQ(qv_EntryCompact(single, 0), single);  // one chunk: unchanged

    // A compacted array grows again by chaining.
    int32_t extra = 99999;
    single = qv_EntryAdd(single, &extra, sizeof extra, 0);
    EXPECT_EQ(qv_EntryGetTotalCount(single), 3001);
    EXPECT_EQ(*static_cast<int32_t*>(qv_EntryGet(single, 3000)), extra);
    qv_EntryFree(single);
    EXPECT_EQ(qv_EntryCompact(nullptr, 0), nullptr);
}
