// The one heap of the system: the C runtime's, which the program and every library share, so a
// block may be freed by another module than the one that allocated it.
#include "common/qvs_common.h"

#include <cstdlib>

void* qv_Malloc(int32_t size)
{
    if (size < 0)
        return nullptr;
    // A zero-byte request still gets a block of its own, so NULL always means "out of memory".
    return std::malloc(size ? size_t(size) : 1);
}

void* qv_Calloc(int32_t count, int32_t size)
{
    if (count < 0 || size < 0)
        return nullptr;
    if (count == 0 || size == 0)
        return std::calloc(1, 1);
    return std::calloc(size_t(count), size_t(size));
}

void* qv_Realloc(void* block, int32_t size)
{
    if (size < 0)
        return nullptr;
    return std::realloc(block, size ? size_t(size) : 1);
}

void qv_Free(void* block)
{
    std::free(block);
}
