// The snapshot pool of a workspace record: snapshots of leaf nodes loaded by their node command on
// first request, counted while used, indexed by the relative names of their rows, and evicted
// least recently used first once too many are loaded.
#include "db/qvs_db.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>

namespace {

// Orders pointers by numeric value, so a null node sorts before any real node; returning -1, 0 or
// 1 avoids overflowing a 32-bit difference.
int32_t compareAddresses(const void* a, const void* b)
{
    auto x = reinterpret_cast<uintptr_t>(a);
    auto y = reinterpret_cast<uintptr_t>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Key order: by node (elements without a node first), then by entry.
int32_t compareKeys(const void* a, const void* b)
{
    const auto* x = static_cast<const SnapPoolEntry*>(a);
    const auto* y = static_cast<const SnapPoolEntry*>(b);
    int32_t byNode = compareAddresses(x->node, y->node);
    return byNode ? byNode : compareAddresses(x->entry, y->entry);
}

// Use order: loaded elements first, least recently used first; the others after them.
int32_t compareUse(const void* a, const void* b)
{
    const auto* x = static_cast<const SnapPoolEntry*>(a);
    const auto* y = static_cast<const SnapPoolEntry*>(b);
    // When exactly one of the two is loaded, that one sorts first; two unloaded elements are also
    // ordered by lastUse.
    if (!x->snapshot != !y->snapshot)
        return x->snapshot ? -1 : 1;
    return x->lastUse < y->lastUse ? -1 : (x->lastUse > y->lastUse ? 1 : 0);
}

// Sorting and searching both compare with qv_StrCompare; if they used different orders, the binary
// search would miss rows.
int32_t compareRdn(const void* a, const void* b)
{
    return qv_StrCompare(static_cast<const SnapPoolRdn*>(a)->rdn,
                         static_cast<const SnapPoolRdn*>(b)->rdn);
}

// The key comes first here, as a bare string, while the element is an index record.
int32_t searchRdn(const void* key, const void* element)
{
    return qv_StrCompare(static_cast<const char16_t*>(key),
                         static_cast<const SnapPoolRdn*>(element)->rdn);
}

// The pointer points into the array, so a sort, add or delete can leave it pointing at another
// element.
SnapPoolEntry* elementAt(SnapPoolInfo* pool, int32_t index)
{
    return static_cast<SnapPoolEntry*>(qv_EntryGet(pool->entries, index));
}

// Sorts the whole array (one chunk) by the comparison.
void sortPool(SnapPoolInfo* pool, QV_ELEMCOMPARE compare)
{
    // Compaction returns the array handle to use from then on, so it is stored back before
    // sorting, and the count is refreshed afterwards.
    pool->entries = qv_EntryCompact(pool->entries, 0);
    qv_EntrySort(pool->entries, compare);
    pool->entryCount = qv_EntryGetTotalCount(pool->entries);
}

// Only node and entry are filled in the key, because compareKeys reads nothing else; the array
// must be sorted by compareKeys, and callers treat a null result as not found.
SnapPoolEntry* find(SnapPoolInfo* pool, ViewTreeNode* node, tagDEF_ENTRY* entry)
{
    SnapPoolEntry key{};
    key.node = node;
    key.entry = entry;
    return elementAt(pool, qv_EntrySearch(pool->entries, &key, compareKeys));
}

// The element keeps its node and entry, so it stays findable and can be loaded again; loadedCount
// drops only if a snapshot was really held.
void unload(SnapPoolInfo* pool, SnapPoolEntry* element)
{
    if (element->snapshot) {
        qv_SnapShotRelease(element->snapshot);
        element->snapshot = nullptr;
        --pool->loadedCount;
    }
    // rdnIndex is tested on each pass because a failed allocation in buildRdnIndex leaves it null
    // while rows is still positive.
    for (int32_t i = 0; element->rdnIndex && i < element->rows; ++i)
        qv_Free(element->rdnIndex[i].rdn);
    qv_Free(element->rdnIndex);
    element->rdnIndex = nullptr;
    element->rows = 0;
    element->columns = 0;
    element->refCount = 0;
}

void buildRdnIndex(SnapPoolEntry* element)
{
    if (element->rows <= 0)
        return;
    // If the allocation fails, no index is built, and rdn lookups for this element return null.
    auto* index = static_cast<SnapPoolRdn*>(qv_Calloc(element->rows, sizeof(SnapPoolRdn)));
    if (!index)
        return;
    // Rows are 1-based: with rows = 3, rows 1, 2 and 3 go to slots 0, 1 and 2, and after sorting
    // each record still carries its own row number.
    for (int32_t row = 1; row <= element->rows; ++row)
        index[row - 1] = {qv_BuildRdnFromSnapShot(element->entry, element->snapshot, row), row};
    qv_QuickSort(index, uint32_t(element->rows), sizeof(SnapPoolRdn), compareRdn);
    element->rdnIndex = index;
}

// Unloads unused snapshots, least recently used first, until fewer than the low-water mark are
// loaded; a snapshot in use stops it. The unloaded elements leave the array.
void evict(SnapPoolInfo* pool)
{
    // Example with the defaults: loading a 21st snapshot triggers eviction, and if none of the
    // oldest are in use, 12 are unloaded, leaving 9. The element just loaded has refCount 1, so it
    // stops the loop before it can be unloaded.
    sortPool(pool, compareUse);
    for (int32_t i = 0; i < pool->entryCount; ++i) {
        SnapPoolEntry* element = elementAt(pool, i);
        if (!element->snapshot || element->refCount > 0)
            break;
        unload(pool, element);
        // Clearing node marks the element for removal; the unloaded elements sit at the front,
        // where the next loop deletes them.
        element->node = nullptr;
        if (pool->loadedCount < pool->lowWater)
            break;
    }
    while (pool->entryCount > 0) {
        SnapPoolEntry* front = elementAt(pool, 0);
        if (front->node || front->snapshot)
            break;
        qv_EntryDelete(pool->entries, 0);
        pool->entryCount = qv_EntryGetTotalCount(pool->entries);
    }
    // Restores key order so find works again; any element pointer taken before eviction is now
    // stale.
    sortPool(pool, compareKeys);
}

// Hands out the element's snapshot, loading it first when needed. The element may move when the
// pool evicts; the snapshot is returned.
SnapShot* getElement(SnapPoolInfo* pool, Workspace* record, SnapPoolEntry* element, int32_t* leaf,
                     int32_t growth, char16_t quote)
{
    // Already loaded: only the reference count and the recency stamp change.
    if (element->snapshot) {
        ++element->refCount;
        element->lastUse = ++pool->useSequence;
        if (leaf)
            *leaf = element->leafFlag;
        return element->snapshot;
    }
    int32_t flag = 0;
    SnapShot* snapshot = nullptr;
    // Any exception from the loader counts as a failed load; the element then stays unloaded and
    // its refCount is unchanged.
    try {
        snapshot = qvwn_GetLeafNode_SnapShot(record, element->node, element->entry, &flag, growth,
                                             quote);
    } catch (...) {
        snapshot = nullptr;
    }
    if (!snapshot)
        return nullptr;
    element->snapshot = snapshot;
    element->leafFlag = flag;
    ++pool->loadedCount;
    ++element->refCount;
    element->lastUse = ++pool->useSequence;
    element->parent = element->node ? static_cast<ViewTreeNode*>(element->node->parent) : nullptr;
    element->entryId = element->entry ? element->entry->ID : 0;
    element->columns = qv_SnapShotGetNbCols(snapshot);
    element->rows = qv_SnapShotGetNbRows(snapshot);
    buildRdnIndex(element);
    if (leaf)
        *leaf = flag;
    // Eviction runs after the new element has been counted and referenced, so that element is not
    // evicted; the saved snapshot pointer is returned because the element may have moved.
    if (pool->loadedCount > pool->highWater)
        evict(pool);
    return snapshot;
}

}  // namespace

// The lock is allocated without throwing; if allocation fails, it stays null and every other entry
// point returns early. The function returns 0 in both cases.
int32_t qv_InitSnapPoolInfo(SnapPoolInfo* pool)
{
    if (!pool)
        return 0;
    pool->lock = new (std::nothrow) std::recursive_mutex;
    pool->highWater = 20;
    pool->lowWater = 10;
    pool->loadedCount = 0;
    pool->entryCount = 0;
    pool->entries = nullptr;
    pool->useSequence = 0;
    return 0;
}

void qv_ReleaseSnapPoolInfo(SnapPoolInfo* pool)
{
    if (!pool)
        return;
    // Snapshots are released first, because that call takes the lock that is deleted next.
    qv_SnapPoolReleaseAllSnapShots(pool);
    delete pool->lock;
    pool->lock = nullptr;
}

SnapShot* qv_SnapPoolGetSnapShot(SnapPoolInfo* pool, Workspace* record, ViewTreeNode* node,
                                 tagDEF_ENTRY* entry, int32_t* leaf, int32_t growth,
                                 char16_t quote)
{
    if (!pool || !pool->lock)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(*pool->lock);
    if (SnapPoolEntry* element = find(pool, node, entry))
        return getElement(pool, record, element, leaf, 0, quote);
    SnapPoolEntry fresh{};
    fresh.node = node;
    fresh.parent = node ? static_cast<ViewTreeNode*>(node->parent) : nullptr;
    fresh.entry = entry;
    fresh.entryId = entry ? entry->ID : 0;
    fresh.lastUse = ++pool->useSequence;
    Entry* grown = qv_EntryAdd(pool->entries, &fresh, sizeof fresh, 0);
    if (!grown)
        return nullptr;
    pool->entries = grown;
    // Adding an element may hand back new storage and sorting moves elements, so the element is
    // looked up again. If its load fails, it stays in the array unloaded.
    sortPool(pool, compareKeys);
    SnapPoolEntry* element = find(pool, node, entry);
    return element ? getElement(pool, record, element, leaf, growth, quote) : nullptr;
}

// Only the count drops, and never below zero; the snapshot stays loaded and is returned still
// owned by the pool.
SnapShot* qv_SnapPoolReleaseSnapShot(SnapPoolInfo* pool, ViewTreeNode* node, tagDEF_ENTRY* entry)
{
    if (!pool || !pool->lock)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(*pool->lock);
    SnapPoolEntry* element = find(pool, node, entry);
    if (!element)
        return nullptr;
    if (!element->snapshot) {
        element->refCount = 0;
        return nullptr;
    }
    if (element->refCount > 0)
        --element->refCount;
    return element->snapshot;
}

int32_t qv_SnapPoolReloadSnapShot(SnapPoolInfo* pool, ViewTreeNode* node, tagDEF_ENTRY* entry,
                                  int32_t tries)
{
    if (!pool || !pool->lock)
        return 0;
    // With tries capped at 60, there are at most 61 attempts. Example: with tries = 2, attempts
    // run at 0, 3 and 6 seconds, then 0 is returned if the snapshot is still in use.
    if (tries > 60)
        tries = 60;
    for (;;) {
        int32_t result = 1;
        {
            std::lock_guard<std::recursive_mutex> guard(*pool->lock);
            SnapPoolEntry* element = find(pool, node, entry);
            if (element && element->snapshot) {
                if (element->refCount == 0)
                    unload(pool, element);
                else
                    result = 0;
            }
        }
        // 1 means not found, not loaded, or unloaded now; the element remains, so the next get
        // loads a fresh snapshot.
        if (result == 1 || tries <= 0)
            return result;
        // The lock is left meanwhile, so that the user can release the snapshot.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        --tries;
    }
}

void qv_SnapPoolReleaseAllSnapShots(SnapPoolInfo* pool)
{
    if (!pool || !pool->lock)
        return;
    std::lock_guard<std::recursive_mutex> guard(*pool->lock);
    // The total comes from the array itself rather than entryCount; useSequence and the lock are
    // kept.
    int32_t count = qv_EntryGetTotalCount(pool->entries);
    for (int32_t i = 0; i < count; ++i)
        unload(pool, elementAt(pool, i));
    pool->entries = qv_EntryFree(pool->entries);
    pool->entryCount = 0;
    pool->loadedCount = 0;
}

SnapPoolRdn* qv_SnapPoolGetSnapShotRdnEntry(SnapPoolInfo* pool, ViewTreeNode* node,
                                            tagDEF_ENTRY* entry, const char16_t* rdn)
{
    if (!pool || !pool->lock)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(*pool->lock);
    SnapPoolEntry* element = find(pool, node, entry);
    if (!element || !element->rdnIndex)
        return nullptr;
    // The result points into the element's index and lasts only until that element is unloaded; it
    // is null if no index was built.
    return static_cast<SnapPoolRdn*>(qv_BinarySearch(rdn, element->rdnIndex, element->rows,
                                                     sizeof(SnapPoolRdn), searchRdn));
}
