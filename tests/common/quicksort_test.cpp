#include "common/qvs_common.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Elements of any size: the key in the first four bytes, then filler bytes that must travel with
// their element.
int32_t compareElement(const void* a, const void* b)
{
    int32_t x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Sorts byte images of `count` elements of `size` bytes and checks them against std::sort: the
// same multiset of whole elements in key order.
void checkSort(uint32_t size, uint32_t count, int keyRange, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<unsigned char> bytes(size_t(size) * count);
    for (uint32_t i = 0; i < count; ++i) {
        int32_t key = int32_t(rng() % uint32_t(keyRange));
        std::memcpy(&bytes[size_t(i) * size], &key, sizeof key);
        for (uint32_t b = sizeof key; b < size; ++b)
            bytes[size_t(i) * size + b] = (unsigned char)((key * 7 + b) & 0xFF);
    }
    std::vector<std::vector<unsigned char>> expected;
    for (uint32_t i = 0; i < count; ++i)
        expected.emplace_back(bytes.begin() + long(i) * size, bytes.begin() + long(i + 1) * size);
    auto keyOf = [](const std::vector<unsigned char>& e) {
        int32_t k;
        std::memcpy(&k, e.data(), sizeof k);
        return k;
    };
    std::sort(expected.begin(), expected.end(),
              [&](const auto& a, const auto& b) { return keyOf(a) < keyOf(b) || (keyOf(a) == keyOf(b) && a < b); });

    qv_QuickSort(bytes.data(), count, size, compareElement);

    std::vector<std::vector<unsigned char>> got;
    for (uint32_t i = 0; i < count; ++i)
        got.emplace_back(bytes.begin() + long(i) * size, bytes.begin() + long(i + 1) * size);
    for (uint32_t i = 1; i < count; ++i)
        ASSERT_LE(keyOf(got[i - 1]), keyOf(got[i])) << "size " << size << " at " << i;
    // The sort is not stable; equal keys carry equal tails here, so whole elements compare.
    std::sort(got.begin(), got.end(),
              [&](const auto& a, const auto& b) { return keyOf(a) < keyOf(b) || (keyOf(a) == keyOf(b) && a < b); });
    EXPECT_EQ(got, expected) << "size " << size << " count " << count;
}

}  // namespace

TEST(QuickSort, MatchesStdSortForOddSizesAndDuplicates)
{
    struct Case {
        uint32_t size;
        uint32_t count;
        int keyRange;
    } cases[] = {
        {4, 2, 2},     {5, 3, 1},      {7, 100, 3},  {13, 257, 1000}, {4, 1000, 2},
        {9, 1000, 50}, {33, 300, 300}, {6, 5000, 7}, {4, 4096, 1},
    };
    unsigned seed = 1;
    for (const Case& c : cases)
        checkSort(c.size, c.count, c.keyRange, seed++);
}

TEST(QuickSort, SortedAndReversedInputs)
{
    for (bool reversed : {false, true}) {
        std::vector<int32_t> a(2000);
        for (int i = 0; i < 2000; ++i)
            a[size_t(i)] = reversed ? 2000 - i : i;
        qv_QuickSort(a.data(), uint32_t(a.size()), sizeof(int32_t), compareElement);
        EXPECT_TRUE(std::is_sorted(a.begin(), a.end())) << reversed;
    }
}

TEST(QuickSort, NothingHappensForTinyOrMissingArrays)
{
    int32_t one[1] = {5};
    int calls = 0;
    static int* counter;
    counter = &calls;
    auto counting = [](const void*, const void*) -> int32_t {
        ++*counter;
        return 0;
    };
    qv_QuickSort(one, 1, sizeof one[0], counting);
    qv_QuickSort(one, 0, sizeof one[0], counting);
    qv_QuickSort(nullptr, 10, 4, counting);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(one[0], 5);
}

TEST(Stack, PushPopReusesNodes)
{
    Stack s;
    ASSERT_EQ(qv_StackInit(&s), &s);
    int32_t out = 42;
    EXPECT_EQ(qv_StackEmpty(&s), 1);
    EXPECT_EQ(qv_StackPop(&s, &out), 0);
    EXPECT_EQ(out, 42);  // untouched

    for (int32_t v : {1, 2, 3})
        ASSERT_EQ(qv_StackPush(v, &s), 1);
    StackNode* bottom = s.top->below->below;
    StackNode* top = s.top;
    for (int32_t v : {3, 2, 1}) {
        ASSERT_EQ(qv_StackPop(&s, &out), 1);
        EXPECT_EQ(out, v);
    }
    EXPECT_EQ(qv_StackEmpty(&s), 1);
    EXPECT_EQ(qv_StackPop(&s, &out), 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(s.top, bottom);  // the bottom node stays

    // Pushing again reuses the kept nodes in order: no new node is made.
    for (int32_t v : {7, 8, 9})
        ASSERT_EQ(qv_StackPush(v, &s), 1);
    EXPECT_EQ(s.top, top);
    EXPECT_EQ(s.top->below->below, bottom);
    ASSERT_EQ(qv_StackPop(&s, &out), 1);
    EXPECT_EQ(out, 9);
    ASSERT_EQ(qv_StackPush(10, &s), 1);
    EXPECT_EQ(s.top, top);

    qv_StackDestroy(&s);  // frees every node, also those kept above the top (leak-checked)
    EXPECT_EQ(s.top, nullptr);
    qv_StackDestroy(&s);
}
