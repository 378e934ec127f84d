// Binary searches over sorted arrays of fixed-size elements. Every derived search starts from the
// insertion point that qv_BinarySearchGTE finds.
#include "common/qvs_common.h"

namespace {

// Address of element `index`; widening to size_t before multiplying keeps a large index times
// element size from overflowing 32 bits.
const char* at(const void* base, int32_t index, uint32_t size)
{
    return static_cast<const char*>(base) + size_t(index) * size;
}

}  // namespace

// Exact-match search: returns the address of some element that compares equal, or nullptr for an
// empty array, a null base or comparer, or no match.
void* qv_BinarySearch(const void* key, const void* base, int32_t count, uint32_t size,
                      QV_KEYCOMPARE compare)
{
    if (count <= 0 || !base || !compare)
        return nullptr;
    int32_t lo = 0;
    int32_t hi = count - 1;
    while (lo <= hi) {
        // Midpoint taken as lo plus half the gap, so lo + hi cannot overflow.
        int32_t mid = lo + (hi - lo) / 2;
        int32_t r = compare(key, at(base, mid, size));
        if (r == 0)
            return const_cast<char*>(at(base, mid, size));
        if (r > 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

// Returns a matching element with *found = 1, otherwise the insertion point: the first element
// greater than the key, or the address one past the end, which must not be dereferenced. Example:
// for 10, 20, 30 and key 25, the window narrows to index 2 and 30 is returned; key 35 gives index
// 3.
void* qv_BinarySearchGTE(const void* key, const void* base, int32_t count, uint32_t size,
                         QV_KEYCOMPARE compare, int32_t* found)
{
    if (found)
        *found = 0;
    if (count <= 0 || !base || !compare)
        return nullptr;
    if (compare(key, at(base, 0, size)) < 0)
        return const_cast<void*>(base);
    if (compare(key, at(base, count - 1, size)) > 0)
        return const_cast<char*>(at(base, count, size));

    int32_t lo = 0;
    int32_t hi = count - 1;
    // The loop stops at a window of one or two elements; hi = mid keeps the element at hi no
    // smaller than the key.
    while (hi - lo > 1) {
        int32_t mid = lo + (hi - lo) / 2;
        int32_t r = compare(key, at(base, mid, size));
        if (r == 0) {
            if (found)
                *found = 1;
            return const_cast<char*>(at(base, mid, size));
        }
        if (r > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    int32_t e = compare(key, at(base, lo, size));
    int32_t a = compare(key, at(base, hi, size));
    // If the key is above both remaining candidates, the answer is the element after hi.
    int32_t pick = hi + 1;
    if (e == 0 || a == 0) {
        if (found)
            *found = 1;
        pick = e == 0 ? lo : hi;
    } else if (e < 0) {
        pick = lo;
    } else if (a < 0) {
        pick = hi;
    }
    return const_cast<char*>(at(base, pick, size));
}

// The element just before the one qv_BinarySearchGTE returns, or nullptr when that is the first
// element.
void* qv_BinarySearchLT(const void* key, const void* base, int32_t count, uint32_t size,
                        QV_KEYCOMPARE compare)
{
    if (count <= 0)
        return nullptr;
    char* p = static_cast<char*>(qv_BinarySearchGTE(key, base, count, size, compare, nullptr));
    return p && p > base ? p - size : nullptr;
}

// A matching element itself, otherwise the element before the insertion point.
void* qv_BinarySearchLTE(const void* key, const void* base, int32_t count, uint32_t size,
                         QV_KEYCOMPARE compare)
{
    if (count <= 0)
        return nullptr;
    int32_t found = 0;
    char* p = static_cast<char*>(qv_BinarySearchGTE(key, base, count, size, compare, &found));
    if (!p)
        return nullptr;
    if (found)
        return p;
    return p > base ? p - size : nullptr;
}

// Starts at the element before the insertion point and walks back over neighbours that compare
// equal, returning the first of that run. Example: for 1, 2, 2, 2, 5 and key 4, it starts at the
// last 2 and returns the first 2.
void* qv_BinarySearchLLT(const void* key, const void* base, int32_t count, uint32_t size,
                         QV_KEYCOMPARE compare)
{
    if (count <= 0)
        return nullptr;
    char* p = static_cast<char*>(qv_BinarySearchGTE(key, base, count, size, compare, nullptr));
    if (!p || p <= base)
        return nullptr;
    // The key comparison is called with two elements here: the later one in the key's place.
    char* q = p - size;
    // q > base stops the walk at the first element, so q - size never goes before the array.
    while (q > base && compare(q, q - size) == 0)
        q -= size;
    return q;
}
