// The global-memory handle table. Handles are opaque numbers that index the table, so a handle
// the table does not know is refused instead of being dereferenced; the numbers only grow, so a
// handle is never given out twice. Blocks never move.
#include "platform/globalmem.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

// Per-handle record. data is the allocated storage. size is the byte count the caller asked for,
// which may be 0 even though one byte is held. locks counts globalLock calls not yet matched by
// globalUnlock.
struct Block {
    void* data = nullptr;
    size_t size = 0;
    unsigned locks = 0;
};

// byAddress maps each block's current address back to its handle for globalHandle, and must follow
// every move. Every function holds lock for its whole access.
struct Table {
    std::mutex lock;
    std::unordered_map<uintptr_t, Block> blocks;
    std::map<const void*, uintptr_t> byAddress;
    uintptr_t next = 0x10;  // never 0, never a plausible pointer into the heap's low page
};

Table& table()
{
    static Table t;
    return t;
}

HGLOBAL toHandle(uintptr_t id) { return reinterpret_cast<HGLOBAL>(id); }
uintptr_t toId(HGLOBAL h) { return reinterpret_cast<uintptr_t>(h); }

}  // namespace

HGLOBAL globalAlloc(unsigned flags, size_t bytes)
{
    // A zero-byte request still allocates one byte, so success always yields a non-null address to
    // key byAddress on, while the recorded size stays 0.
    size_t size = bytes ? bytes : 1;
    void* p = (flags & GMEM_ZEROINIT) ? std::calloc(1, size) : std::malloc(size);
    if (!p)
        return nullptr;
    Table& t = table();
    std::lock_guard guard(t.lock);
    // Handles step by 0x10: the first is 0x10, the next 0x20, and so on.
    uintptr_t id = t.next;
    t.next += 0x10;
    t.blocks.emplace(id, Block{p, bytes, 0});
    t.byAddress.emplace(p, id);
    return toHandle(id);
}

HGLOBAL globalReAlloc(HGLOBAL h, size_t bytes, unsigned flags)
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.blocks.find(toId(h));
    if (it == t.blocks.end())
        return nullptr;
    Block& b = it->second;
    size_t size = bytes ? bytes : 1;
    void* p = std::realloc(b.data, size);
    // realloc leaves the old storage in place on failure, so the handle and its data stay valid
    // when nullptr is returned.
    if (!p)
        return nullptr;
    // Only the grown tail is cleared: growing 10 bytes to 16 zeroes bytes 10 to 15.
    if ((flags & GMEM_ZEROINIT) && bytes > b.size)
        std::memset(static_cast<char*>(p) + b.size, 0, bytes - b.size);
    t.byAddress.erase(b.data);
    t.byAddress.emplace(p, it->first);
    b.data = p;
    b.size = bytes;
    return h;
}

void* globalLock(HGLOBAL h)
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.blocks.find(toId(h));
    if (it == t.blocks.end())
        return nullptr;
    ++it->second.locks;
    return it->second.data;
}

bool globalUnlock(HGLOBAL h)
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.blocks.find(toId(h));
    if (it == t.blocks.end() || it->second.locks == 0)
        return false;
    // True while locks remain. Two locks then one unlock gives true, and the second unlock gives
    // false.
    return --it->second.locks > 0;
}

size_t globalSize(HGLOBAL h)
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.blocks.find(toId(h));
    return it == t.blocks.end() ? 0 : it->second.size;
}

unsigned globalLockCount(HGLOBAL h)
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.blocks.find(toId(h));
    return it == t.blocks.end() ? 0 : it->second.locks;
}

HGLOBAL globalHandle(const void* p)
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.byAddress.find(p);
    return it == t.byAddress.end() ? nullptr : toHandle(it->second);
}

HGLOBAL globalFree(HGLOBAL h)
{
    Table& t = table();
    std::lock_guard guard(t.lock);
    auto it = t.blocks.find(toId(h));
    // An unknown handle comes back unchanged; a freed one gives nullptr. The lock count is not
    // consulted.
    if (it == t.blocks.end())
        return h;
    t.byAddress.erase(it->second.data);
    std::free(it->second.data);
    t.blocks.erase(it);
    return nullptr;
}

}  // namespace platform
