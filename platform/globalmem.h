// Movable global-memory blocks behind a handle table. Blocks never move; lock counts are kept so
// callers written against movable memory behave. Every function fails on a handle the table does
// not know. Exported once from qvs_common.
#pragma once

#include "platform/export.h"
#include "platform/types.h"

#include <cstddef>

namespace platform {

enum : unsigned { GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040,
                  GMEM_DDESHARE = 0x2000 };

// A new block of at least one byte; NULL when memory runs out.
QVS_PLATFORM_SHARED_API HGLOBAL globalAlloc(unsigned flags, size_t bytes);
// Resizes keeping the content (new bytes zeroed with GMEM_ZEROINIT); the same handle, or NULL on
// failure (the block is then unchanged).
QVS_PLATFORM_SHARED_API HGLOBAL globalReAlloc(HGLOBAL h, size_t bytes, unsigned flags);
// The block's address and one more lock; NULL for an unknown handle.
QVS_PLATFORM_SHARED_API void* globalLock(HGLOBAL h);
// One lock fewer; true while the block stays locked, false when unlocked or unknown.
QVS_PLATFORM_SHARED_API bool globalUnlock(HGLOBAL h);
// The block's size in bytes; 0 for an unknown handle.
QVS_PLATFORM_SHARED_API size_t globalSize(HGLOBAL h);
// Lock count of the block; 0 for an unknown handle.
QVS_PLATFORM_SHARED_API unsigned globalLockCount(HGLOBAL h);
// The handle of a block given its locked address; NULL when no block starts there.
QVS_PLATFORM_SHARED_API HGLOBAL globalHandle(const void* p);
// Frees the block; NULL on success, the handle itself when it is unknown.
QVS_PLATFORM_SHARED_API HGLOBAL globalFree(HGLOBAL h);

}  // namespace platform
