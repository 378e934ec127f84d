/*
 * Tests the binary searches of qvs_common over sorted int arrays in three ways: a table of cases
 * on one array with a run of duplicates, the found flag of the GTE search together with
 * zero-length arrays, and a sweep that checks GTE, LT and LLT against a linear scan. Each search
 * gets a key, the base, the count, the element size and compareInt. indexOf turns the returned
 * address into an index, so the expected results are plain numbers.
 */
#include "common/qvs_common.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Orders ints by value and returns -1, 0 or 1, with the key as the first argument and the array
// element as the second.
int32_t compareInt(const void* key, const void* element)
{
    int a = *static_cast<const int*>(key);
    int b = *static_cast<const int*>(element);
    return a < b ? -1 : (a > b ? 1 : 0);
}

using Search = void* (*)(const void*, const void*, int32_t, uint32_t, QV_KEYCOMPARE);

// Adapts qv_BinarySearchGTE to the Search signature by passing NULL as its found flag, so it fits
// in the same case table as the other searches.
void* gte(const void* key, const void* base, int32_t count, uint32_t size, QV_KEYCOMPARE c)
{
    return qv_BinarySearchGTE(key, base, count, size, c, nullptr);
}

// Index of the result in the array, -1 for NULL, count for the end address.
int indexOf(const void* result, const std::vector<int>& a)
{
    // Pointer difference counted in elements, so the one-past-end address of the five-element
    // array gives 5.
    return result ? int(static_cast<const int*>(result) - a.data()) : -1;
}

}  // namespace

// The five searches over one array with a run of duplicates: every search lands on the element
// its name promises.
TEST(BinarySearch, FiveSearchesOverOneArray)
{
    const std::vector<int> a = {1, 2, 2, 2, 5};
    struct Case {
        const char* name;
        Search search;
        int key;
        int expected;  // index, -1 NULL, 5 the end address
    } cases[] = {
        {"GTE 4 -> the 5", gte, 4, 4},
        {"LT 4 -> last 2", qv_BinarySearchLT, 4, 3},
        {"LTE 4 -> last 2", qv_BinarySearchLTE, 4, 3},
        {"LLT 4 -> first 2", qv_BinarySearchLLT, 4, 1},
        {"LT 1 -> NULL", qv_BinarySearchLT, 1, -1},
        {"LTE 1 -> the 1", qv_BinarySearchLTE, 1, 0},
        {"LLT 1 -> NULL", qv_BinarySearchLLT, 1, -1},
        {"GTE 0 -> first", gte, 0, 0},
        {"GTE 9 -> end", gte, 9, 5},
        {"LT 9 -> the 5", qv_BinarySearchLT, 9, 4},
        {"LLT 9 -> the 5", qv_BinarySearchLLT, 9, 4},
        {"LTE 5 -> the 5", qv_BinarySearchLTE, 5, 4},
        {"exact 3 -> NULL", qv_BinarySearch, 3, -1},
        {"exact 5", qv_BinarySearch, 5, 4},
        {"exact 1", qv_BinarySearch, 1, 0},
    };
    // The case name is streamed with each check, so a failure names the row that broke.
    for (const Case& c : cases)
        EXPECT_EQ(indexOf(c.search(&c.key, a.data(), 5, sizeof(int), compareInt), a), c.expected) << c.name;

    // An exact search for 2 may land on any of the three equal elements, so only the range 1 to 3
    // is checked.
    int two = 2;
    int hit = indexOf(qv_BinarySearch(&two, a.data(), 5, sizeof(int), compareInt), a);
    EXPECT_TRUE(hit >= 1 && hit <= 3);
}

TEST(BinarySearch, FoundFlagAndEmptyArrays)
{
    const std::vector<int> a = {1, 2, 2, 2, 5};
    struct Case {
        int key;
        int index;
        int32_t found;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, -2, 1}, {3, 4, 0}, {4, 4, 0}, {5, 4, 1}, {6, 5, 0}};
    // An index of -2 marks a key that may match any of the duplicate 2s. found starts at 7, so
    // each case shows that the search wrote 0 for a miss or 1 for a hit.
    for (const Case& c : cases) {
        int32_t found = 7;
        int i = indexOf(qv_BinarySearchGTE(&c.key, a.data(), 5, sizeof(int), compareInt, &found), a);
        if (c.index == -2)
            EXPECT_TRUE(i >= 1 && i <= 3) << c.key;
        else
            EXPECT_EQ(i, c.index) << c.key;
        EXPECT_EQ(found, c.found) << c.key;
    }

    int key = 1;
    int32_t found = 7;
    // With a count of zero, GTE returns NULL rather than the base address, and it still clears
    // found.
    EXPECT_EQ(qv_BinarySearchGTE(&key, a.data(), 0, sizeof(int), compareInt, &found), nullptr);
    EXPECT_EQ(found, 0);
    for (Search s : {Search(qv_BinarySearch), Search(qv_BinarySearchLT), Search(qv_BinarySearchLTE),
                     Search(qv_BinarySearchLLT)})
        EXPECT_EQ(s(&key, a.data(), 0, sizeof(int), compareInt), nullptr);
}

// Every key between and around the elements of arrays of every length up to 40, checked against
// the obvious linear answer.
TEST(BinarySearch, AgreesWithLinearScan)
{
    for (int n = 1; n <= 40; ++n) {
        std::vector<int> a;
        for (int i = 0; i < n; ++i)
            a.push_back((i / 3) * 2);  // runs of three equal values, gaps between them
        // Keys run from one below the smallest value to one above the largest, so every gap, every
        // run and both ends are tried; for example, n = 7 gives 0,0,0,2,2,2,4 and keys -1 to 5.
        for (int key = -1; key <= a.back() + 1; ++key) {
            // The linear answer: the first index whose value is not below the key, or n when there
            // is none.
            int firstGE = 0;
            while (firstGE < n && a[firstGE] < key)
                ++firstGE;
            bool equal = firstGE < n && a[firstGE] == key;
            int32_t found;
            int gteIndex = indexOf(qv_BinarySearchGTE(&key, a.data(), n, sizeof(int), compareInt, &found), a);
            EXPECT_EQ(found, equal ? 1 : 0) << n << ' ' << key;
            // When the key is present, GTE may return any equal element, so only its value is
            // compared.
            if (equal)
                EXPECT_EQ(a[gteIndex], key);
            else
                EXPECT_EQ(gteIndex, firstGE) << n << ' ' << key;
            int lt = indexOf(qv_BinarySearchLT(&key, a.data(), n, sizeof(int), compareInt), a);
            // LT is expected one index below GTE's result, which gives -1 (NULL) when GTE lands on
            // the first element.
            EXPECT_EQ(lt, gteIndex - 1) << n << ' ' << key;
            int llt = indexOf(qv_BinarySearchLLT(&key, a.data(), n, sizeof(int), compareInt), a);
            // LLT must give the first element of the run of equal values that ends just before
            // gteIndex, or NULL when nothing lies below the key.
            if (gteIndex == 0) {
                EXPECT_EQ(llt, -1);
            } else {
                int first = gteIndex - 1;
                while (first > 0 && a[first - 1] == a[gteIndex - 1])
                    --first;
                EXPECT_EQ(llt, first) << n << ' ' << key;
            }
        }
    }
}
