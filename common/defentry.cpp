// View definition entries: creation with default values, release, renumbering and ordering.
#include "common/qvs_common.h"

#include <algorithm>
#include <iterator>

namespace {

using Text = char16_t* tagDEF_ENTRY::*;

// The 37 owned texts of an entry.
constexpr Text kTexts[] = {
    &tagDEF_ENTRY::Icon, &tagDEF_ENTRY::Name, &tagDEF_ENTRY::Description, &tagDEF_ENTRY::URL,
    &tagDEF_ENTRY::Definition, &tagDEF_ENTRY::ORG, &tagDEF_ENTRY::DataSourceName,
    &tagDEF_ENTRY::Distinct, &tagDEF_ENTRY::OutputFields, &tagDEF_ENTRY::PrimaryTable,
    &tagDEF_ENTRY::Tables, &tagDEF_ENTRY::JoinConditions, &tagDEF_ENTRY::LinkConditions,
    &tagDEF_ENTRY::JoinPaths, &tagDEF_ENTRY::LinkPath, &tagDEF_ENTRY::UseAnsiJoin,
    &tagDEF_ENTRY::AnsiJoin, &tagDEF_ENTRY::AnsiJoinTables, &tagDEF_ENTRY::NestedJoin,
    &tagDEF_ENTRY::LinkParameters, &tagDEF_ENTRY::WhereClauseFilter,
    &tagDEF_ENTRY::WhereClauseFilter2, &tagDEF_ENTRY::WhereClauseFilter3,
    &tagDEF_ENTRY::WhereClauseFilter4, &tagDEF_ENTRY::WhereClauseFilter5,
    &tagDEF_ENTRY::WhereClauseFilter6, &tagDEF_ENTRY::WhereClauseFilter7,
    &tagDEF_ENTRY::WhereClauseFilter8, &tagDEF_ENTRY::AdditionalClauses, &tagDEF_ENTRY::KeyFields,
    &tagDEF_ENTRY::DisplayFields, &tagDEF_ENTRY::OutputColumns, &tagDEF_ENTRY::KeyColumns,
    &tagDEF_ENTRY::DisplayColumns, &tagDEF_ENTRY::UserDefinedSQLFlag,
    &tagDEF_ENTRY::UserDefinedSQL, &tagDEF_ENTRY::DocumentKind,
};
// DEF_InitEntry and DEF_ReleaseEntry walk this list, so a text member left out of it is neither
// nulled nor freed by them; the count must change along with the list.
static_assert(std::size(kTexts) == 37);

// Shared by DEF_InitEntry and DEF_ReleaseEntry, so a released entry's numbers match a new one's:
// level 1, sibling index 0, and the reserved numbers alternate -1 and 0.
void resetNumbers(tagDEF_ENTRY* e)
{
    e->Reserved1 = -1;
    e->Reserved2 = 0;
    e->Reserved3 = -1;
    e->Reserved4 = 0;
    e->Reserved5 = -1;
    e->SiblingIndex = 0;
    e->Level = 1;
    e->LeafNode = 0;
}

// The tree functions walk TreeItems; an item too small to be an entry is passed over.
tagDEF_ENTRY* asEntry(TreeItem* item)
{
    // The cast is made only when the item's recorded size covers a whole entry; a null item also
    // gives null.
    return item && item->size >= sizeof(tagDEF_ENTRY) ? static_cast<tagDEF_ENTRY*>(item) : nullptr;
}

// DEF_ReleaseEntry answers -1, which would end the walk after the first entry: the walk goes on.
int32_t releaseOne(TreeItem* item, void*)
{
    DEF_ReleaseEntry(asEntry(item));
    return 0;
}

int32_t numberOne(TreeItem* item, void* counter)
{
    // Pre-increment numbers from 1 in walk order: three entries get 1, 2 and 3, and the counter
    // ends at 3. A skipped item uses no number.
    if (tagDEF_ENTRY* e = asEntry(item))
        e->ID = ++*static_cast<int32_t*>(counter);
    return 0;
}

int32_t parentOne(TreeItem* item, void*)
{
    if (tagDEF_ENTRY* e = asEntry(item)) {
        // Reads the parent's ID, so DEF_ResetIDs must run first for that ID to be current; a root,
        // or a parent too small to be an entry, gives 0.
        tagDEF_ENTRY* parent = asEntry(e->parent);
        e->ParentID = parent ? parent->ID : 0;
    }
    return 0;
}

}  // namespace

tagDEF_ENTRY* DEF_NewEntry()
{
    TreeItem* item = qv_NewTreeItem(sizeof(tagDEF_ENTRY));
    return item ? DEF_InitEntry(static_cast<tagDEF_ENTRY*>(item)) : nullptr;
}

tagDEF_ENTRY* DEF_InitEntry(tagDEF_ENTRY* entry)
{
    if (!entry)
        return nullptr;
    entry->ID = 0;
    entry->ParentID = 0;
    entry->Type = 0;
    entry->FillMethod = 0;
    resetNumbers(entry);
    // The pointers are overwritten without being freed, so this suits fresh memory; an entry still
    // holding texts goes through DEF_ReleaseEntry first.
    for (Text t : kTexts)
        entry->*t = nullptr;
    return entry;
}

tagDEF_Header* DEF_InitLVFHeader(tagDEF_Header* header)
{
    if (!header)
        return nullptr;
    *header = tagDEF_Header{};
    // The whole header is value-initialised first, which leaves Permission 1 as the only non-zero
    // default.
    header->Permission = 1;
    return header;
}

int32_t DEF_ReleaseEntry(tagDEF_ENTRY* entry)
{
    if (!entry)
        return -1;
    for (Text t : kTexts) {
        qv_Free(entry->*t);
        // Nulling each pointer right after it is freed leaves the entry holding no freed text.
        entry->*t = nullptr;
    }
    resetNumbers(entry);
    return -1;
}

void DEF_ReleaseEntries(tagDEF_ENTRY* root)
{
    if (!root)
        return;
    qv_ProcessTree(root, nullptr, 0, releaseOne);
    // The texts of each walked entry are freed first; only after that is the root item itself
    // handed to qv_ReleaseTreeItem.
    qv_ReleaseTreeItem(root);
}

int32_t DEF_ResetIDs(tagDEF_ENTRY* root)
{
    int32_t counter = 0;
    qv_ProcessTree(root, &counter, 1, numberOne);
    return counter;
}

void DEF_ResetParentIDs(tagDEF_ENTRY* root)
{
    qv_ProcessTree(root, nullptr, 0, parentOne);
}

int32_t DEF_EntrySortCompare(const void* a, const void* b)
{
    // Arguments are pointers to entry pointers, qsort style; a null argument or a null entry sorts
    // after every non-null one.
    if (!a)
        return b ? 1 : 0;
    if (!b)
        return -1;
    auto* x = *static_cast<const tagDEF_ENTRY* const*>(a);
    auto* y = *static_cast<const tagDEF_ENTRY* const*>(b);
    if (!x)
        return y ? 1 : 0;
    if (!y)
        return -1;
    // Sorts by ParentID, then by ID. The difference is taken in 64 bits and clamped, because a
    // 32-bit INT32_MIN minus 1 would overflow and flip the sign. With equal ParentIDs and IDs 5
    // and 3, d is 2 and x sorts after y.
    int64_t d = x->ParentID != y->ParentID ? int64_t(x->ParentID) - y->ParentID
                                           : int64_t(x->ID) - y->ID;
    return int32_t(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
}

int32_t GetEntryProp_ID(const tagDEF_ENTRY* entry)
{
    return entry ? entry->ID : 0;
}

int32_t GetEntryProp_ParentID(const tagDEF_ENTRY* entry)
{
    return entry ? entry->ParentID : 0;
}

int32_t GetEntryProp_Type(const tagDEF_ENTRY* entry)
{
    return entry ? entry->Type : 0;
}

int32_t GetEntryProp_FillMethod(const tagDEF_ENTRY* entry)
{
    return entry ? entry->FillMethod : 0;
}

int32_t GetEntryTypeID(const tagDEF_ENTRY* entry)
{
    if (!entry)
        return 0;
    // The table test comes first, so a table node with static fill still answers 2.
    if (entry->Type == NODETYPE_TABLENODE)
        return 2;
    if (entry->Type == NODETYPE_LABELNODE || entry->FillMethod == METHOD_STATIC)
        return 1;
    return 0;
}
