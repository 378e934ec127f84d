// The row browser's record and the lists of records that a connection keeps (row browsers and
// node definitions), shared by the browser's files and the catalogue.
#pragma once

#include "db/connection.h"

#include <cstdint>

// One column of a browser; record 0 stands for the table.
struct SQLBrowserColumn {
    int16_t sqlType;          // ODBC SQL type of the column; 1 for record 0
    int16_t level;            // browse level, 0 when the column is not browsed
    int16_t selectPosition;   // place in the select list, 0 not selected
    int16_t op;               // SQLGenOperator of the condition, 0 none
    char16_t name[128];       // quoted column name; record 0: the quoted table alias
    char16_t* value;          // condition value; record 0: the quoted full table name when it
                              // differs from the alias; qv_Malloc block, NULL when never set
    char16_t* newValue;       // value for INSERT and UPDATE; NULL when never set
    int32_t valueUnits;       // units the value block holds
    int32_t newValueUnits;    // units the new-value block holds
};

// A browser: one qv_Calloc block of the header and columnCount + 1 column records.
struct SQLBrowser {
    SQLBrowser* next;         // next browser of the connection's list
    SQLBrowser* link;         // previous browser of the list; NULL for the first
    int32_t columnCount;      // n
    int32_t maxLevel;         // highest level of all columns
    int32_t connection;       // the connection the browser works on; 0 for none
    SnapShot* result;         // result of the latest statement; may be shared with the connection
    SQLBrowserColumn columns[1];  // n + 1 records
};

namespace qvdb {

// Texts of the keyword table that only the browser and the catalogue write.
enum : int32_t {
    KW_INSERT_INTO = 517,
    KW_DELETE_FROM = 518,
    KW_UPDATE = 519,
    KW_VALUES = 520,
    KW_SET = 528,
};

// A connection's doubly linked list of records whose first two fields are next and link, with its
// first and last record in two list slots of the connection record.
template <typename Item>
void listAppend(SQLConnection* record, int32_t firstSlot, int32_t lastSlot, Item* item)
{
    auto* last = static_cast<Item*>(connectionSlot(record, lastSlot));
    item->next = nullptr;
    item->link = last;
    if (last)
        last->next = item;
    else
        connectionSlot(record, firstSlot) = item;
    connectionSlot(record, lastSlot) = item;
}

// Takes the item out of its neighbours' links and, when the connection record is known, out of
// its slots.
template <typename Item>
void listRemove(SQLConnection* record, int32_t firstSlot, int32_t lastSlot, Item* item)
{
    if (item->link)
        item->link->next = item->next;
    else if (record && connectionSlot(record, firstSlot) == item)
        connectionSlot(record, firstSlot) = item->next;
    if (item->next)
        item->next->link = item->link;
    else if (record && connectionSlot(record, lastSlot) == item)
        connectionSlot(record, lastSlot) = item->link;
    item->next = nullptr;
    item->link = nullptr;
}

// The connection record of the calling thread that a browser or node definition names; NULL when
// there is none (the connection is closed or belongs to another thread).
SQLConnection* ownerRecord(int32_t connection);

// The quoted form of a name for the quote character ('[' stands for [ ], 0 leaves it as it is),
// in the manner of a column name ("owner.table" parts quoted apart).
std::u16string quotedName(const char16_t* name, char16_t quote);

}  // namespace qvdb
