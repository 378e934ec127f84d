// What the view-node and view-tree-node functions share: the kind test on a node's module or
// document kind, and the joining of a snapshot row's key cells.
#pragma once

#include "common/qvs_common.h"

namespace viewkeys {

// Flags 0 or bit 0x1000: 1; bit 0x2000: kind is "Discussion"; bit 0x4000: kind is "Document"
// (without regard to case); else 0.
BOOL verifyKind(const char16_t* kind, uint32_t flags);

// The row's non-empty cells of the entry's key columns, each trimmed, joined by separator; a new
// qv_Malloc text, NULL when no cell was taken. The snapshot's cells are not changed.
char16_t* joinKeyCells(const tagDEF_ENTRY* entry, SnapShot* snapshot, int32_t row, const char16_t* separator);

}  // namespace viewkeys
