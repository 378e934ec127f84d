// Entry-tree search, copy and building from stored entries.
#include "vdf/entrytree.h"

#include "vdf/qvs_vdf.h"
#include "vdf/textchars.h"

#include "platform/u16.h"

#include <algorithm>

namespace vdf {

// Each child subtree is searched completely before the next sibling, so the recursion goes as deep
// as the tree below start; every child is cast straight to an entry.
tagDEF_ENTRY* findEntry(tagDEF_ENTRY* start, long id)
{
    if (!start)
        return nullptr;
    if (start->ID == id)
        return start;
    for (TreeItem* child = start->firstChild; child; child = child->next)
        if (tagDEF_ENTRY* found = findEntry(static_cast<tagDEF_ENTRY*>(child), id))
            return found;
    return nullptr;
}

namespace {

// A NULL text gives NULL and leaves ok alone, so an absent text stays absent without counting as a
// failure; only a failed allocation clears ok. The terminating zero is copied too: for "ab" three
// units, six bytes, are allocated.
char16_t* copyText(const char16_t* text, bool& ok)
{
    if (!text)
        return nullptr;
    size_t length = platform::u16len(text);
    auto* copy = static_cast<char16_t*>(qv_Malloc(int32_t((length + 1) * sizeof(char16_t))));
    if (!copy) {
        ok = false;
        return nullptr;
    }
    std::copy(text, text + length + 1, copy);
    return copy;
}

tagDEF_ENTRY* cloneEntry(const tagDEF_ENTRY* from)
{
    tagDEF_ENTRY* to = DEF_NewEntry();
    if (!to)
        return nullptr;
    to->ID = from->ID;
    to->ParentID = from->ParentID;
    to->Type = from->Type;
    to->FillMethod = from->FillMethod;
    to->Reserved1 = from->Reserved1;
    to->Reserved2 = from->Reserved2;
    to->Reserved3 = from->Reserved3;
    to->Reserved4 = from->Reserved4;
    to->Reserved5 = from->Reserved5;
    to->SiblingIndex = from->SiblingIndex;
    to->Level = from->Level;
    to->LeafNode = from->LeafNode;
    // Every text is attempted even after one copy fails, and ok is tested once afterwards, so a
    // failure frees the entry together with whichever copies did succeed.
    bool ok = true;
#define QVS_VDF_COPY_TEXT(property, suffix, key) to->property = copyText(from->property, ok);
    QVS_VDF_TEXT_PROPERTIES(QVS_VDF_COPY_TEXT)
#undef QVS_VDF_COPY_TEXT
    to->DocumentKind = copyText(from->DocumentKind, ok);
    if (!ok) {
        DEF_ReleaseEntries(to);
        return nullptr;
    }
    return to;
}

}  // namespace

tagDEF_ENTRY* cloneEntryTree(const tagDEF_ENTRY* root)
{
    if (!root)
        return nullptr;
    tagDEF_ENTRY* copy = cloneEntry(root);
    if (!copy)
        return nullptr;
    for (const TreeItem* child = root->firstChild; child; child = child->next) {
        tagDEF_ENTRY* sub = cloneEntryTree(static_cast<const tagDEF_ENTRY*>(child));
        if (!sub) {
            DEF_ReleaseEntries(copy);
            return nullptr;
        }
        qv_AddTreeItem(copy, nullptr, sub, 0);
    }
    return copy;
}

tagDEF_ENTRY* attachEntries(std::vector<tagDEF_ENTRY*>& entries)
{
    // The comparator is handed the addresses of the two pointers; the stable sort keeps entries
    // that compare equal in their stored order.
    std::stable_sort(entries.begin(), entries.end(), [](tagDEF_ENTRY* const& a, tagDEF_ENTRY* const& b) {
        return DEF_EntrySortCompare(&a, &b) < 0;
    });
    tagDEF_ENTRY* root = entries.empty() ? nullptr : entries.front();
    size_t i = 1;
    while (i < entries.size()) {
        tagDEF_ENTRY* entry = entries[i];
        // A parent is looked for only in the tree built so far, so it must sort before its
        // children. Example: (ParentID, ID) pairs (0,1), (1,2), (1,3), (2,4) put 2 and 3 under 1,
        // then 4 under 2.
        tagDEF_ENTRY* parent = entry ? findEntry(root, entry->ParentID) : nullptr;
        if (!parent) {
            ++i;
            continue;
        }
        // The siblings follow one another in the sorted array: they share the parent found.
        int32_t parentId = entry->ParentID;
        // The whole run of entries with this ParentID is consumed here, so findEntry runs once per
        // run rather than once per entry; a null slot ends the run.
        for (; i < entries.size() && entries[i] && entries[i]->ParentID == parentId; ++i)
            if (!entries[i]->parent)
                qv_AddTreeItem(parent, nullptr, entries[i], 0);
    }
    // An entry that found no parent is not part of the definition; its record goes too.
    for (size_t k = 1; k < entries.size(); ++k)
        if (entries[k] && !entries[k]->parent)
            DEF_ReleaseEntries(entries[k]);
    entries.clear();
    return root;
}

}  // namespace vdf
