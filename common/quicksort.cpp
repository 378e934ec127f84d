// In-place quick sort without recursion: pending ranges wait on an integer stack, the larger part
// deferred so that the stack stays logarithmic in the count.
#include "common/qvs_common.h"

#include <cstring>

namespace {

struct Array {
    char* base;
    uint32_t size;
    QV_ELEMCOMPARE compare;
    char* pivot;

    char* at(int32_t i) const { return base + size_t(i) * size; }
    void copy(int32_t to, int32_t from) const { std::memmove(at(to), at(from), size); }

    // Hoare-style partition with a hole: returns the pivot's final index.
    int32_t partition(int32_t lo, int32_t hi) const
    {
        std::memcpy(pivot, at(lo), size);
        while (lo < hi) {
            while (lo < hi && compare(pivot, at(hi)) <= 0)
                --hi;
            if (lo != hi)
                copy(lo, hi);
            while (lo < hi && compare(pivot, at(lo)) >= 0)
                ++lo;
            if (lo != hi)
                copy(hi, lo);
        }
        std::memcpy(at(lo), pivot, size);
        return lo;
    }
};

// Pushes a range as the pair (hi, then lo); when the second push fails the first is taken back,
// so the stack always holds whole pairs and that range simply stays unsorted.
void pushRange(Stack* stack, int32_t lo, int32_t hi)
{
    int32_t dropped;
    if (qv_StackPush(hi, stack) && !qv_StackPush(lo, stack))
        qv_StackPop(stack, &dropped);
}

}  // namespace

void qv_QuickSort(void* base, uint32_t count, uint32_t size, QV_ELEMCOMPARE compare)
{
    if (count <= 1 || !base || !compare || size == 0 || size >= uint32_t(INT32_MAX) ||
        count > uint32_t(INT32_MAX))
        return;
    char* scratch = static_cast<char*>(qv_Malloc(int32_t(size + 1)));
    if (!scratch)
        return;
    Array a{static_cast<char*>(base), size, compare, scratch};

    Stack stack;
    qv_StackInit(&stack);
    pushRange(&stack, 0, int32_t(count - 1));
    int32_t lo = 0;
    int32_t hi = 0;
    while (!qv_StackEmpty(&stack)) {
        qv_StackPop(&stack, &lo);
        if (!qv_StackPop(&stack, &hi))
            break;
        while (lo < hi) {
            int32_t p = a.partition(lo, hi);
            if (p - lo > hi - p) {
                if (p - 1 > lo)
                    pushRange(&stack, lo, p - 1);
                lo = p + 1;
            } else {
                if (hi > p + 1)
                    pushRange(&stack, p + 1, hi);
                hi = p - 1;
            }
        }
    }
    qv_StackDestroy(&stack);
    qv_Free(scratch);
}
