// Global-memory buffers: zero-filled blocks of the handle table handed out as locked addresses,
// found again by address (GlobalHandle: platform::globalHandle) whenever they are resized or
// freed. An address that the table does not know is ignored, so a stray pointer is never read.
#include "common/qvs_common.h"

#include "platform/globalmem.h"

#include <algorithm>

namespace {

// Below this many bytes a buffer is resized in place; from it on it is copied into a new one.
constexpr uint32_t kSmallLimit = 0xFFFF;

void* allocate(unsigned flags, uint32_t bytes)
{
    if (bytes == 0)
        return nullptr;
    HGLOBAL h = platform::globalAlloc(flags | platform::GMEM_ZEROINIT, bytes);
    if (!h)
        return nullptr;
    void* p = platform::globalLock(h);
    if (!p)
        platform::globalFree(h);
    return p;
}

unsigned char* copyForward(void* destination, const void* source, uint64_t count)
{
    auto* d = static_cast<unsigned char*>(destination);
    const auto* s = static_cast<const unsigned char*>(source);
    // One byte at a time, front to back: an overlapping destination above the source repeats
    // the leading bytes, as callers of the system's copy expect.
    for (uint64_t i = 0; i < count; ++i)
        d[i] = s[i];
    return d;
}

}  // namespace

void* AllocateMemory(uint32_t bytes)
{
    return allocate(platform::GMEM_FIXED, bytes);
}

void* AllocateSharedMemory(uint32_t bytes)
{
    return allocate(platform::GMEM_FIXED | platform::GMEM_DDESHARE, bytes);
}

void FreeMemory(void* buffer)
{
    HGLOBAL h = buffer ? platform::globalHandle(buffer) : nullptr;
    if (!h)
        return;
    platform::globalUnlock(h);
    platform::globalFree(h);
}

void* ReAllocateMemory(void* buffer, uint32_t oldLength, uint32_t newLength)
{
    HGLOBAL h = buffer ? platform::globalHandle(buffer) : nullptr;
    if (!h || newLength == 0)
        return nullptr;
    if (newLength < kSmallLimit) {
        platform::globalUnlock(h);
        HGLOBAL moved = platform::globalReAlloc(h, newLength, platform::GMEM_MOVEABLE | platform::GMEM_ZEROINIT);
        if (!moved) {
            // The old block is unchanged: lock it again so the caller's buffer stays valid.
            platform::globalLock(h);
            return nullptr;
        }
        return platform::globalLock(moved);
    }
    void* bigger = AllocateMemory(newLength);
    if (!bigger)
        return nullptr;
    // The caller's old length may exceed either block; copy only what both hold.
    const uint64_t oldSize = platform::globalSize(h);
    copyForward(bigger, buffer, std::min<uint64_t>({oldLength, oldSize, newLength}));
    FreeMemory(buffer);
    return bigger;
}

void* CopyHugeBuffer(void* destination, const void* source, uint32_t count)
{
    if (count == 0 || !destination || !source)
        return nullptr;
    return copyForward(destination, source, count);
}

void* CopySmallBuffer(void* destination, const void* source, uint32_t count)
{
    return CopyHugeBuffer(destination, source, count);
}

void* CopyBuffer(void* destination, const void* source, uint32_t size, uint32_t count)
{
    const uint64_t bytes = uint64_t(size) * count;
    if (bytes == 0 || !destination || !source)
        return nullptr;
    return copyForward(destination, source, bytes);
}

void InitBuffer(void* buffer, uint32_t bytes)
{
    if (!buffer || bytes == 0)
        return;
    std::fill_n(static_cast<unsigned char*>(buffer), bytes, 0);
}

uint16_t StrToWord(const char16_t* text)
{
    uint16_t value = 0;
    for (const char16_t* p = text; p && *p; ++p) {
        const uint16_t digit = (*p >= u'0' && *p <= u'9') ? uint16_t(*p - u'0') : 0;
        value = uint16_t(value * 10 + digit);
    }
    return value;
}

void lstrchrcut(char16_t* destination, const char16_t* source, char16_t ch)
{
    if (!destination)
        return;
    char16_t* d = destination;
    for (const char16_t* s = source; s && *s; ++s)
        if (*s != ch)
            *d++ = *s;
    *d = 0;
}
