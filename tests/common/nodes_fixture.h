// Small fixtures for the node tests and the expansion benchmark: snapshots built the way the
// database module builds them, and view definition entries.
#pragma once

#include "common/qvs_common.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nodesfixture {

using Cell = std::optional<std::u16string>;  // nullopt: a NULL value
using Row = std::vector<Cell>;

// A snapshot of the columns and rows, packed into blocks of blockSize bytes (0: the default).
// Released with qv_SnapShotRelease; NULL when memory runs out.
inline SnapShot* makeSnapShot(const std::vector<std::u16string>& columns, const std::vector<Row>& rows,
                              int32_t blockSize = 0)
{
    auto* snapshot = static_cast<SnapShot*>(qv_Calloc(1, sizeof(SnapShot)));
    if (!snapshot)
        return nullptr;
    snapshot->columnCount = int32_t(columns.size());
    snapshot->columns = static_cast<ColDesc**>(qv_Calloc(int32_t(columns.size()) + 1, sizeof(ColDesc*)));
    for (size_t c = 0; c < columns.size(); ++c) {
        auto* desc = static_cast<ColDesc*>(qv_Calloc(1, int32_t(ColDescSize(columns[c].size()))));
        desc->sqlType = 12;  // SQL_VARCHAR
        desc->columnSize = 255;
        std::memcpy(desc->name, columns[c].c_str(), (columns[c].size() + 1) * sizeof(char16_t));
        snapshot->columns[c] = desc;
    }
    for (const Row& cells : rows) {
        SnapShotRow row{};
        row.rowOffset = -1;
        const int32_t tableBytes = int32_t(columns.size() * sizeof(int32_t));
        void* table = qv_GetSpace(snapshot, &row, tableBytes, blockSize);
        std::memset(table, 0, size_t(tableBytes));
        for (size_t c = 0; c < cells.size() && c < columns.size(); ++c) {
            if (!cells[c])
                continue;
            const int32_t bytes = int32_t((cells[c]->size() + 1) * sizeof(char16_t));
            void* space = qv_GetSpace(snapshot, &row, bytes, blockSize);
            std::memcpy(space, cells[c]->c_str(), size_t(bytes));
            BYTE* start = snapshot->lockedBase + row.rowOffset;
            reinterpret_cast<int32_t*>(start)[c] = int32_t(static_cast<BYTE*>(space) - start);
        }
        snapshot->rows = qv_EntryAdd(snapshot->rows, &row, sizeof(row), 100);
        ++snapshot->rowCount;
    }
    return snapshot;
}

struct SnapShotRelease {
    void operator()(SnapShot* s) const { qv_SnapShotRelease(s); }
};
using SnapShotPtr = std::unique_ptr<SnapShot, SnapShotRelease>;

struct HeapFree {
    void operator()(void* p) const { qv_Free(p); }
};
using Text = std::unique_ptr<char16_t, HeapFree>;  // a text the library handed out

// A text as an optional value, so that tables can expect NULL.
inline std::optional<std::u16string> str(const char16_t* s)
{
    return s ? std::optional<std::u16string>(s) : std::nullopt;
}

// A text expected of an entry and one of its snapshot's rows.
struct RowCase {
    const char* label;
    const tagDEF_ENTRY* entry;
    int32_t row;
    std::optional<std::u16string> expected;
};

inline char16_t* heapText(const char16_t* s)
{
    return s ? qv_ConcatStr(s, nullptr, 0) : nullptr;
}

// What a test says of an entry; the texts become owned copies.
struct EntrySpec {
    int32_t id = 0;
    int32_t type = NODETYPE_TABLENODE;
    int32_t fillMethod = METHOD_SQL;
    const char16_t* name = nullptr;
    const char16_t* displayColumns = nullptr;
    const char16_t* keyColumns = nullptr;
    const char16_t* definition = nullptr;
    int32_t leafNode = 0;
    const char16_t* documentKind = nullptr;
};

// A new entry appended under parent (NULL: a root). The tree is released with DEF_ReleaseEntries.
inline tagDEF_ENTRY* addEntry(tagDEF_ENTRY* parent, const EntrySpec& spec)
{
    tagDEF_ENTRY* entry = DEF_NewEntry();
    entry->ID = spec.id;
    entry->ParentID = parent ? parent->ID : 0;
    entry->Type = spec.type;
    entry->FillMethod = spec.fillMethod;
    entry->Name = heapText(spec.name);
    entry->DisplayColumns = heapText(spec.displayColumns);
    entry->KeyColumns = heapText(spec.keyColumns);
    entry->Definition = heapText(spec.definition);
    entry->LeafNode = spec.leafNode;
    entry->DocumentKind = heapText(spec.documentKind);
    if (parent)
        qv_AddTreeItem2(parent, nullptr, entry, 1);
    return entry;
}

struct EntriesRelease {
    void operator()(tagDEF_ENTRY* e) const { DEF_ReleaseEntries(e); }
};
using EntriesPtr = std::unique_ptr<tagDEF_ENTRY, EntriesRelease>;

}  // namespace nodesfixture
