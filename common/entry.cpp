// Chunked arrays of fixed-size elements. A chunk grows by reallocation until it passes the chunk
// bound; further elements go into chained chunks, so a large array never needs one huge block.
#include "common/qvs_common.h"

#include <cstring>

namespace {

// A chunk whose full storage plus header passes this many bytes is never grown again.
constexpr size_t kChunkBound = 8999;
constexpr int32_t kMinGrowth = 20;

char* storage(const Entry* chunk)
{
    return reinterpret_cast<char*>(const_cast<Entry*>(chunk)) + sizeof(Entry);
}

char* element(const Entry* chunk, uint32_t k)
{
    return storage(chunk) + size_t(k) * chunk->elementSize;
}

// Bytes of a chunk with room for capacity elements; -1 when it does not fit the heap's int32 size.
int32_t chunkBytes(uint64_t capacity, uint64_t size)
{
    uint64_t bytes = sizeof(Entry) + capacity * size;
    return bytes > uint64_t(INT32_MAX) ? -1 : int32_t(bytes);
}

bool pastBound(const Entry* chunk)
{
    return uint64_t(chunk->capacity) * chunk->elementSize + sizeof(Entry) > kChunkBound;
}

Entry* newChunk(uint32_t capacity, uint32_t size, int32_t growth)
{
    int32_t bytes = chunkBytes(capacity, size);
    auto* chunk = static_cast<Entry*>(bytes < 0 ? nullptr : qv_Calloc(1, bytes));
    if (!chunk)
        return nullptr;
    chunk->capacity = capacity;
    chunk->elementSize = size;
    chunk->growth = growth;
    return chunk;
}

// Room for growth more elements; the grown chunk (maybe moved), or NULL with the chunk unchanged.
Entry* growChunk(Entry* chunk, int32_t growth)
{
    uint64_t capacity = uint64_t(chunk->capacity) + uint32_t(growth);
    int32_t bytes = capacity > UINT32_MAX ? -1 : chunkBytes(capacity, chunk->elementSize);
    auto* grown = static_cast<Entry*>(bytes < 0 ? nullptr : qv_Realloc(chunk, bytes));
    if (!grown)
        return nullptr;
    std::memset(element(grown, grown->capacity), 0, size_t(growth) * grown->elementSize);
    grown->capacity = uint32_t(capacity);
    return grown;
}

// Takes the count of an element that was not added back from the chunks before stop.
void uncount(Entry* array, const Entry* stop)
{
    for (Entry* c = array; c && c != stop; c = c->nextChunk)
        --c->totalCount;
}

}  // namespace

Entry* qv_EntryAdd(Entry* array, const void* elem, uint32_t size, int32_t growth)
{
    if (size == 0 || !elem)
        return array;
    if (growth <= kMinGrowth)
        growth = kMinGrowth;
    if (!array) {
        array = newChunk(uint32_t(growth), size, growth);
        if (!array)
            return nullptr;
    }
    if (size != array->elementSize)
        return array;

    // Find the chunk that takes the element: full chunks past the bound pass it on to the next
    // chunk, which grows by the growth stored in the chunk before it. Every chunk passed counts
    // the new element on the way, so that a long array is walked once per element, not twice.
    Entry* prev = nullptr;
    Entry* chunk = array;
    int32_t step = growth;
    while (chunk->count >= chunk->capacity && pastBound(chunk)) {
        chunk->count = chunk->capacity;
        Entry* next = chunk->nextChunk;
        if (!next) {
            next = newChunk(uint32_t(chunk->growth), size, chunk->growth);
            if (!next) {
                uncount(array, chunk);
                return nullptr;
            }
            chunk->nextChunk = next;
        } else if (next->elementSize != size) {
            uncount(array, chunk);
            return array;
        }
        ++chunk->totalCount;
        step = chunk->growth;
        prev = chunk;
        chunk = next;
    }
    if (chunk->count >= chunk->capacity) {
        chunk->count = chunk->capacity;
        Entry* grown = growChunk(chunk, step);
        if (!grown) {
            uncount(array, chunk);
            return nullptr;
        }
        chunk = grown;
        if (prev)
            prev->nextChunk = chunk;
        else
            array = chunk;
    }
    std::memcpy(element(chunk, chunk->count), elem, size);
    ++chunk->count;
    ++chunk->totalCount;
    return array;
}

int32_t qv_EntryGetTotalCount(const Entry* array)
{
    return array ? array->totalCount : 0;
}

void* qv_EntryGet(const Entry* array, int32_t index)
{
    if (index < 0)
        return nullptr;
    uint32_t i = uint32_t(index);
    for (const Entry* chunk = array; chunk && chunk->count; chunk = chunk->nextChunk) {
        if (i < chunk->count)
            return element(chunk, i);
        i -= chunk->count;
    }
    return nullptr;
}

void* qv_EntrySet(Entry* array, int32_t index, const void* elem)
{
    void* p = qv_EntryGet(array, index);
    if (!p || !elem)
        return nullptr;
    std::memcpy(p, elem, array->elementSize);
    return p;
}

int32_t qv_EntryDelete(Entry* array, int32_t index)
{
    // The index is checked before any count is lowered: out of range changes nothing.
    if (!qv_EntryGet(array, index))
        return 0;
    uint32_t i = uint32_t(index);
    Entry* chunk = array;
    while (i >= chunk->count) {
        i -= chunk->count;
        --chunk->totalCount;
        chunk = chunk->nextChunk;
    }
    for (;;) {
        size_t size = chunk->elementSize;
        std::memmove(element(chunk, i), element(chunk, i + 1), size_t(chunk->count - 1 - i) * size);
        --chunk->totalCount;
        Entry* next = chunk->nextChunk;
        if (!next || next->count == 0) {
            --chunk->count;
            std::memset(element(chunk, chunk->count), 0, size);
            return 1;
        }
        std::memcpy(element(chunk, chunk->count - 1), element(next, 0), size);
        chunk = next;
        i = 0;
    }
}

Entry* qv_EntrySort(Entry* array, QV_ELEMCOMPARE compare)
{
    for (Entry* chunk = array; chunk; chunk = chunk->nextChunk)
        if (chunk->count > 1 && chunk->elementSize)
            qv_QuickSort(storage(chunk), chunk->count, chunk->elementSize, compare);
    return nullptr;
}

int32_t qv_EntrySearch(const Entry* array, const void* key, QV_KEYCOMPARE compare)
{
    if (!array)
        return -1;
    for (const Entry* chunk = array; chunk; chunk = chunk->nextChunk) {
        if (!chunk->count || !chunk->elementSize)
            continue;
        auto* hit = static_cast<char*>(
            qv_BinarySearch(key, storage(chunk), int32_t(chunk->count), chunk->elementSize, compare));
        if (hit) {
            int32_t before = array->totalCount - chunk->totalCount;
            return before + int32_t((hit - storage(chunk)) / chunk->elementSize);
        }
    }
    return -1;
}

Entry* qv_EntryPush(Entry* array, const void* elem, uint32_t size, int32_t growth)
{
    if (array && array->totalCount > 0 && size != array->elementSize)
        return array;  // an element of another size is ignored, as by qv_EntryAdd
    Entry* result = qv_EntryAdd(nullptr, elem, size, growth);
    if (!result)
        return nullptr;
    int32_t total = qv_EntryGetTotalCount(array);
    for (int32_t k = 0; k < total; ++k) {
        Entry* grown = qv_EntryAdd(result, qv_EntryGet(array, k), size, growth);
        if (!grown) {
            // The old array is freed only once the new one is whole.
            qv_EntryFree(result);
            return nullptr;
        }
        result = grown;
    }
    qv_EntryFree(array);
    return result;
}

Entry* qv_EntryCompact(Entry* array, int32_t growth)
{
    if (!array || !array->nextChunk || array->totalCount <= 1)
        return array;
    uint32_t total = uint32_t(array->totalCount);
    Entry* chunk = newChunk(total, array->elementSize, growth < kMinGrowth ? kMinGrowth : growth);
    if (!chunk)
        return array;
    chunk->count = total;
    chunk->totalCount = int32_t(total);
    char* out = storage(chunk);
    for (Entry* c = array; c; c = c->nextChunk) {
        size_t bytes = size_t(c->count) * c->elementSize;
        std::memcpy(out, storage(c), bytes);
        out += bytes;
    }
    qv_EntryFree(array);
    return chunk;
}

Entry* qv_EntryFree(Entry* array)
{
    while (array) {
        Entry* next = array->nextChunk;
        qv_Free(array);
        array = next;
    }
    return nullptr;
}
