// The entry-tree work that the model and both file forms share: search, copy, and building a tree
// from the entries a file stores.
#pragma once

#include "common/qvs_common.h"

#include <vector>

namespace vdf {

// The first entry with the ID in pre-order (the entry itself, then its children's subtrees in
// sibling order) from start; NULL when none.
tagDEF_ENTRY* findEntry(tagDEF_ENTRY* start, long id);

// A deep copy of the tree (numbers and every text); NULL for NULL or when out of memory (nothing
// is left allocated then). The caller releases it with DEF_ReleaseEntries.
tagDEF_ENTRY* cloneEntryTree(const tagDEF_ENTRY* root);

// Sorts the stored entries by ParentID then ID, makes the first the root, appends every entry
// under its parent when that parent was attached before it, and frees the entries that found no
// parent. Returns the root (NULL for an empty array); the array is left empty.
tagDEF_ENTRY* attachEntries(std::vector<tagDEF_ENTRY*>& entries);

}  // namespace vdf
