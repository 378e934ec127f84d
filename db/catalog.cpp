// The catalogue as lists of names kept per connection (qv_SQLGetSchema and its readers), type
// names, data sources, table-name parts, and closing a connection together with the row browsers
// and node definitions that work on it.
#include "db/browser.h"

#include "db/catalog.h"

#include "db/keywords.h"

#include "platform/u16.h"

#include <iterator>
#include <string>
#include <string_view>

// A connection's node definition: a snapshot and a row browser of one node. Nothing in the system
// makes one; the connection's list is released with the connection.
struct NodeDef {
    NodeDef* next;         // next of the connection's list
    NodeDef* link;         // previous of the list; NULL for the first
    void* spare;
    // The connection id; qv_NodeDefRelease looks up the owning record from it to unlink the
    // definition.
    int32_t connection;
    SnapShot* snapshot;    // owned; may be NULL
    SQLBrowser* browser;   // owned; may be NULL
};

using namespace qvdb;

namespace {

// Units in each item buffer, terminator included: every reader forces the last unit to 0, so a
// longer value keeps only its first 255 units. Where ODBC wants a length in bytes, the buffer goes
// in as sizeof, 512.
constexpr int32_t kItemUnits = 256;
// Type filter given to SQLTablesW for the qualifier, owner and table listings; only the
// system-table listing uses the next one.
const char16_t kTableTypes[] = u"'TABLE','VIEW'";
const char16_t kSystemTableTypes[] = u"'SYSTEM TABLE'";

// The ODBC information ids whose text qv_SQLGetSchema lists.
bool isInformationId(int32_t kind)
{
    // Each of these ids yields one text, which informationItem stores as a one-item list.
    switch (kind) {
    case SQL_DATA_SOURCE_NAME:
    case SQL_SERVER_NAME:
    case SQL_DATABASE_NAME:
    case SQL_DBMS_NAME:
    case SQL_OWNER_TERM:
    case SQL_PROCEDURE_TERM:
    case SQL_QUALIFIER_TERM:
    case SQL_TABLE_TERM:
    case SQL_USER_NAME:
        return true;
    default:
        return false;
    }
}

// The pending states of a catalogue listing are group * 10 + step: step 1 the catalogue call,
// 2 a fetch, 3 reading a column.
int32_t groupOf(int32_t kind)
{
    // Example: a table listing moves through states 41 (call), 42 (fetch) and 43 (read). Tables
    // and system tables share group 4, and 0 marks a kind that is not a catalogue listing.
    switch (kind) {
    case SQLSCHEMA_QUALIFIERS:
        return 2;
    case SQLSCHEMA_OWNERS:
        return 3;
    case SQLSCHEMA_TABLES:
    case SQLSCHEMA_SYSTEMTABLES:
        return 4;
    case SQLSCHEMA_COLUMNS:
        return 5;
    default:
        return 0;
    }
}

// The column a listing reads first.
SQLUSMALLINT firstColumnOf(int32_t kind)
{
    // Columns of the standard catalogue result sets: 1 and 2 are the qualifier and owner of an
    // SQLTables row, 3 its table name. 4 is COLUMN_NAME of SQLColumns, after which runListing also
    // reads 5, DATA_TYPE.
    switch (kind) {
    case SQLSCHEMA_QUALIFIERS:
        return 1;
    case SQLSCHEMA_OWNERS:
        return 2;
    case SQLSCHEMA_COLUMNS:
        return 4;
    default:
        return 3;
    }
}

// Points into the string's own buffer, so the string must outlive the ODBC call; the cast only
// fits the non-const ODBC prototypes.
SQLWCHAR* wide(const std::u16string& text)
{
    return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str()));
}

// A name part for a catalogue call: NULL (absent) when empty.
SQLWCHAR* part(const std::u16string& text)
{
    // A null part means the driver does not filter on it.
    return text.empty() ? nullptr : wide(text);
}

SQLSMALLINT partLength(const std::u16string& text)
{
    return text.empty() ? 0 : SQL_NTS;
}

// Ends any listing: with no pending state left, the next qv_SQLGetSchema starts afresh instead of
// resuming.
void dropCatalogueStatement(SQLConnection* record)
{
    if (record->catalogueStatement)
        SQLFreeStmt(record->catalogueStatement, SQL_DROP);
    record->catalogueStatement = nullptr;
    record->pendingState = PENDING_NONE;
}

// Records the diagnostics of the catalogue statement and ends the listing: 0.
int32_t failListing(SQLThreadContext* context, SQLConnection* record)
{
    // The diagnostics are read while the statement still exists; dropping it first would lose
    // them.
    collectErrors(context->environment, record->handle, record->catalogueStatement);
    dropCatalogueStatement(record);
    return 0;
}

// Removes later duplicates (case-sensitive, the first kept); the count left.
int32_t removeDuplicates(SQLConnection* record)
{
    // The compacted list may be a new block, so it is stored back before the scan.
    Entry* list = qv_EntryCompact(record->schemaList, 0);
    record->schemaList = list;
    // The total is read again on each pass, and i does not advance after a delete, because the
    // next item slides into its place. Example: a, b, a, a: index 2 goes, the last a moves to
    // index 2 and goes too, leaving 2.
    for (int32_t i = 1; i < qv_EntryGetTotalCount(list);) {
        auto* item = static_cast<char16_t**>(qv_EntryGet(list, i));
        bool seen = false;
        for (int32_t j = 0; j < i && !seen; ++j)
            seen = qv_StrCompare(*static_cast<char16_t**>(qv_EntryGet(list, j)), *item) == 0;
        if (seen) {
            // The slot holds only the pointer, so the string is freed before its slot is deleted.
            qv_Free(*item);
            qv_EntryDelete(list, i);
        } else {
            ++i;
        }
    }
    return qv_EntryGetTotalCount(list);
}

// The catalogue call of a listing on the record's catalogue statement.
SQLRETURN catalogueCall(SQLConnection* record, int32_t kind, const char16_t* name)
{
    SQLHSTMT statement = record->catalogueStatement;
    std::u16string text(name ? name : u"");
    // For columns the whole name is split as qualifier.owner.table; a null column pattern lists
    // every column of the table.
    if (kind == SQLSCHEMA_COLUMNS) {
        NameParts parts = splitName(text);
        return SQLColumnsW(statement, part(parts.qualifier), partLength(parts.qualifier),
                           part(parts.owner), partLength(parts.owner), part(parts.table),
                           partLength(parts.table), nullptr, 0);
    }
    std::u16string qualifier, owner;
    // The text before the first '.' is the qualifier and the rest is the owner: "db.dbo" gives db
    // and dbo, and "db" gives db with no owner. The qualifier listing passes no name parts at all.
    if (kind == SQLSCHEMA_TABLES || kind == SQLSCHEMA_SYSTEMTABLES) {
        size_t dot = text.find(u'.');
        qualifier = text.substr(0, dot);
        if (dot != std::u16string::npos)
            owner = text.substr(dot + 1);
    } else if (kind == SQLSCHEMA_OWNERS) {
        qualifier = text;
    }
    // The table-name part is always null, so every table of the type filter in that qualifier and
    // owner is listed.
    std::u16string types(kind == SQLSCHEMA_SYSTEMTABLES ? kSystemTableTypes : kTableTypes);
    return SQLTablesW(statement, part(qualifier), partLength(qualifier), part(owner),
                      partLength(owner), nullptr, 0, wide(types), SQL_NTS);
}

// Runs (or resumes) a listing from its state to the end. The item count, -1 for none, 0 on an
// ODBC error, -2 pending, -3 no memory.
int32_t runListing(SQLThreadContext* context, SQLConnection* record, int32_t kind,
                   const char16_t* name, int32_t state)
{
    int32_t base = groupOf(kind) * 10;
    // Records the step to resume at and reports -2; the statement keeps running until a later
    // qv_SQLGetSchema call repeats that step.
    auto pending = [&](int32_t step) {
        record->pendingState = base + step;
        return -2;
    };
    // Only a new listing starts here; a resumed one in step 2 or 3 skips the catalogue call.
    // Without asynchronous mode the loop repeats the call until the driver is done.
    if (state == base + 1) {
        SQLRETURN rc;
        while ((rc = catalogueCall(record, kind, name)) == SQL_STILL_EXECUTING) {
            if (context->asynchronous)
                return pending(1);
        }
        if (!SQL_SUCCEEDED(rc))
            return failListing(context, record);
        state = base + 2;
    }
    // Filled anew for each column read, so nothing in it has to survive a pending return.
    char16_t value[kItemUnits];
    for (;;) {
        if (state == base + 2) {
            SQLRETURN rc;
            while ((rc = SQLFetch(record->catalogueStatement)) == SQL_STILL_EXECUTING) {
                if (context->asynchronous)
                    return pending(2);
            }
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc))
                return failListing(context, record);
            // Each row starts at the listing's first column.
            record->fetchColumn = firstColumnOf(kind);
            state = base + 3;
        }
        SQLLEN indicator = 0;
        value[0] = 0;
        SQLRETURN rc;
        // The length is in bytes, 512. A truncated value still counts as success and is cut to 255
        // units below.
        while ((rc = SQLGetData(record->catalogueStatement, SQLUSMALLINT(record->fetchColumn),
                                SQL_C_WCHAR, value, sizeof value, &indicator)) ==
               SQL_STILL_EXECUTING) {
            if (context->asynchronous)
                return pending(3);
        }
        if (!SQL_SUCCEEDED(rc))
            return failListing(context, record);
        // A NULL cell becomes an empty item, so each row still adds its items.
        if (indicator == SQL_NULL_DATA)
            value[0] = 0;
        value[kItemUnits - 1] = 0;
        // The items read so far stay in schemaList; the listing ends with -3.
        if (!qv_GetSchemaString(&record->schemaList, value)) {
            dropCatalogueStatement(record);
            return -3;
        }
        // A column listing adds two items per row, name then type, so n columns give 2n items.
        // After column 5 the next fetch resets to column 4.
        if (kind == SQLSCHEMA_COLUMNS && record->fetchColumn == 4)
            record->fetchColumn = 5;
        else
            state = base + 2;
    }
    dropCatalogueStatement(record);
    int32_t count = qv_EntryGetTotalCount(record->schemaList);
    // Table rows repeat the same qualifier or owner, so only these two listings are made unique.
    if (count > 0 && (kind == SQLSCHEMA_QUALIFIERS || kind == SQLSCHEMA_OWNERS))
        count = removeDuplicates(record);
    // An empty listing reports -1, not 0, because 0 stands for an ODBC error.
    return count > 0 ? count : -1;
}

// Lists the names of the environment's data sources, starting from the first; the descriptions are
// read but not kept. The buffer lengths here count characters.
int32_t listDataSources(SQLThreadContext* context, SQLConnection* record)
{
    SQLHENV environment = context->environment;
    if (!environment)
        return 0;
    char16_t name[kItemUnits];
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLSMALLINT nameLength = 0, descriptionLength = 0;
        char16_t description[kItemUnits];
        SQLRETURN rc = SQLDataSourcesW(environment, direction, reinterpret_cast<SQLWCHAR*>(name),
                                       kItemUnits, &nameLength,
                                       reinterpret_cast<SQLWCHAR*>(description), kItemUnits,
                                       &descriptionLength);
        if (rc == SQL_NO_DATA)
            return qv_EntryGetTotalCount(record->schemaList);
        if (!SQL_SUCCEEDED(rc)) {
            collectErrors(environment, nullptr, nullptr);
            return 0;
        }
        name[kItemUnits - 1] = 0;
        // The names read so far stay in the list.
        if (!qv_GetSchemaString(&record->schemaList, name))
            return -3;
        direction = SQL_FETCH_NEXT;
    }
}

// Lists the one text of an information id: 1 for an item, -1 when the driver gives an empty text,
// 0 on an ODBC error, -3 without memory.
int32_t informationItem(SQLThreadContext* context, SQLConnection* record, int32_t id)
{
    char16_t text[kItemUnits] = {};
    SQLSMALLINT length = 0;
    // The length is in bytes, 512; the zeroed buffer leaves an empty text when the driver writes
    // nothing.
    SQLRETURN rc = SQLGetInfoW(record->handle, SQLUSMALLINT(id), text, sizeof text, &length);
    if (!SQL_SUCCEEDED(rc)) {
        collectErrors(context->environment, record->handle, nullptr);
        return 0;
    }
    text[kItemUnits - 1] = 0;
    if (!text[0])
        return -1;
    return qv_GetSchemaString(&record->schemaList, text) ? 1 : -3;
}

}  // namespace

int32_t qv_SQLGetSchema(int32_t connection, int32_t kind, const char16_t* name)
{
    SQLThreadContext* context = cleanContext();
    if (!context)
        return -3;
    SQLConnection* record = findOrRegisterConnection(context, connection);
    if (!record)
        return -1;
    int32_t state = record->pendingState;
    int32_t group = groupOf(kind);
    // A pending listing blocks every other request, information ids and data sources included.
    // Example: with state 42, kind TABLES resumes (42 / 10 is group 4), while kind COLUMNS gets
    // -4.
    if (state != PENDING_NONE) {
        // Only the listing that was left pending can be resumed.
        if (state <= PENDING_CATALOGUE || group == 0 || state / 10 != group)
            return -4;
        return runListing(context, record, kind, name, state);
    }
    // The previous list is freed here, so texts taken through qv_GetSchema or qv_SQLGetSchemaItem
    // from an earlier call must not be used after the next one.
    freeSchemaList(record->schemaList);
    record->schemaList = nullptr;
    if (isInformationId(kind))
        return informationItem(context, record, kind);
    if (kind == SQLSCHEMA_DATASOURCES)
        return listDataSources(context, record);
    if (group == 0)
        return 0;
    // Each listing gets its own statement, dropped when the listing ends; only SQL_SUCCESS counts.
    if (SQLAllocStmt(record->handle, &record->catalogueStatement) != SQL_SUCCESS) {
        record->catalogueStatement = nullptr;
        collectErrors(context->environment, record->handle, nullptr);
        return 0;
    }
    return runListing(context, record, kind, name, group * 10 + 1);
}

// The name gives "qualifier.owner", split as catalogueCall splits it.
int32_t qv_SQLTableList(int32_t connection, const char16_t* name)
{
    return qv_SQLGetSchema(connection, SQLSCHEMA_TABLES, name);
}

// The list stays owned by the record and lives until the next qv_SQLGetSchema on the connection or
// until the record is freed.
Entry* qv_GetSchema(int32_t connection)
{
    SQLThreadContext* context = plainContext();
    if (!context)
        return nullptr;
    SQLConnection* record = findOrRegisterConnection(context, connection);
    return record ? record->schemaList : nullptr;
}

const char16_t* qv_SQLGetSchemaItem(const Entry* list, int32_t item)
{
    // Items are numbered from 1, and only the low 16 bits count: 1 gives index 0, 65537 also gives
    // 0, and 0 gives -1. A missing entry or a null text gives the empty string.
    int32_t index = int32_t(uint16_t(item)) - 1;
    auto* text = static_cast<char16_t**>(qv_EntryGet(list, index));
    return text && *text ? *text : u"";
}

int32_t qv_SQLTableItem(int32_t connection, int32_t item, char16_t* out)
{
    if (!out)
        return 0;
    // out must hold kItemUnits units; the result is the copied length.
    qv_StrSetText(out, qv_SQLGetSchemaItem(qv_GetSchema(connection), item), kItemUnits);
    return qv_StrLen(out);
}

// Appends a copy of the text; the entry holds the pointer and the list owns it. Returns 1 on
// success, 0 on a null list or no memory.
int32_t qv_GetSchemaString(Entry** list, const char16_t* text)
{
    if (!list)
        return 0;
    int32_t units = qv_StrLen(text) + 1;
    auto* copy = static_cast<char16_t*>(qv_Malloc(units * int32_t(sizeof(char16_t))));
    if (!copy)
        return 0;
    qv_StrCopy(copy, text ? text : u"");
    // The list is replaced only on success, so a failed add leaves it as it was.
    Entry* grown = qv_EntryAdd(*list, &copy, sizeof copy, 0);
    if (!grown) {
        qv_Free(copy);
        return 0;
    }
    *list = grown;
    return 1;
}

void qv_FreeSchema(Entry* list)
{
    freeSchemaList(list);
}

const char16_t* qv_SQLGetTypeInfo(int32_t connection, const char16_t* typeName)
{
    // The ODBC SQL type codes passed to SQLGetTypeInfoW. Entry i belongs to the name keyword(100 +
    // i), so the two must stay in the same order.
    static constexpr SQLSMALLINT kTypes[] = {-5, -2, -7, 1, 9, 3, 8, 6, 4, -4,
                                             -1, 2,  7,  5, 10, 11, -6, -3, 12};
    int32_t found = -1;
    // A null or unknown name matches nothing and gives the empty string.
    for (int32_t i = 0; typeName && i < int32_t(std::size(kTypes)); ++i) {
        if (qv_StrICompare(keyword(100 + i), typeName) == 0) {
            found = i;
            break;
        }
    }
    SQLThreadContext* context = cleanContext();
    if (found < 0 || !context)
        return u"";
    SQLConnection* record = findOrRegisterConnection(context, connection);
    // Refused while a catalogue listing is pending on the connection.
    if (!record || record->pendingState != PENDING_NONE)
        return u"";
    SQLHSTMT statement = nullptr;
    if (SQLAllocStmt(record->handle, &statement) != SQL_SUCCESS) {
        collectErrors(context->environment, record->handle, nullptr);
        return u"";
    }
    SQLRETURN rc;
    // Waits here even in asynchronous mode.
    while ((rc = SQLGetTypeInfoW(statement, kTypes[found])) == SQL_STILL_EXECUTING) {
    }
    if (SQL_SUCCEEDED(rc))
        rc = SQLFetch(statement);
    SQLLEN indicator = 0;
    // The result lives in the thread's shared text buffer, which the next call that uses it,
    // qv_SQLConnect among them, overwrites.
    context->text[0] = 0;
    if (SQL_SUCCEEDED(rc))
        rc = SQLGetData(statement, 1, SQL_C_WCHAR, context->text, kItemUnits * sizeof(char16_t),
                        &indicator);
    if (!SQL_SUCCEEDED(rc)) {
        collectErrors(context->environment, record->handle, statement);
        context->text[0] = 0;
    } else if (indicator == SQL_NULL_DATA) {
        context->text[0] = 0;
    }
    context->text[kItemUnits - 1] = 0;
    // Dropped on every path once allocated; the text was copied out first.
    SQLFreeStmt(statement, SQL_DROP);
    return context->text;
}

// Walks the environment's data sources: a nonzero first restarts the walk, otherwise the next one
// comes. name must hold 33 units and description may be null. Returns 1 for a name, 0 at the end
// or on any error, with no diagnostics kept.
int32_t qv_GetDataSourceName(int32_t first, char16_t* name, char16_t* description)
{
    SQLThreadContext* context = plainContext();
    if (!context || !context->environment || !name)
        return 0;
    char16_t scratch[kItemUnits];
    SQLSMALLINT nameLength = 0, descriptionLength = 0;
    SQLRETURN rc = SQLDataSourcesW(context->environment, first ? SQL_FETCH_FIRST : SQL_FETCH_NEXT,
                                   reinterpret_cast<SQLWCHAR*>(name), 33, &nameLength,
                                   reinterpret_cast<SQLWCHAR*>(description ? description : scratch),
                                   kItemUnits, &descriptionLength);
    return SQL_SUCCEEDED(rc) ? 1 : 0;
}

namespace qvdb {

NameParts splitName(std::u16string_view name)
{
    // Example: "a.b.c" gives a, b, c; "a.b.c.d" gives qualifier "a.b", owner c, table d; "x."
    // gives owner x and an empty table.
    NameParts parts;
    size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos) {
        parts.table = name;
        return parts;
    }
    parts.table = name.substr(dot + 1);
    std::u16string_view rest = name.substr(0, dot);
    dot = rest.rfind(u'.');
    if (dot == std::u16string_view::npos) {
        parts.owner = rest;
    } else {
        parts.owner = rest.substr(dot + 1);
        parts.qualifier = rest.substr(0, dot);
    }
    return parts;
}

}  // namespace qvdb

void qv_SplitTableName(const char16_t* name, char16_t* qualifier, char16_t* owner,
                       char16_t* table)
{
    // A null name gives three empty parts; each non-null output receives at most kItemUnits units.
    NameParts parts = splitName(name ? name : u"");
    if (qualifier)
        qv_StrSetText(qualifier, parts.qualifier.c_str(), kItemUnits);
    if (owner)
        qv_StrSetText(owner, parts.owner.c_str(), kItemUnits);
    if (table)
        qv_StrSetText(table, parts.table.c_str(), kItemUnits);
}

namespace qvdb {

int32_t disconnectWithDependents(int32_t connection)
{
    // Node definitions go first, then browsers, then the connection; the result is that of
    // qv_SQLDisconnect.
    qv_NodeDefReleaseAll(connection);
    qv_SQLBrowserCloseAll(connection);
    return qv_SQLDisconnect(connection);
}

}  // namespace qvdb

int32_t qv_SchemaDisconnect(QWidget*, int32_t connection)
{
    if (connection == 0)
        return 0;
    // Definitions are released before the browser call disconnects.
    qv_NodeDefReleaseAll(connection);
    return qv_SQLBrowserDisconnect(nullptr, connection);
}

int32_t qv_NodeDefRelease(NodeDef* definition)
{
    if (!definition)
        return 0;
    // Unlinked before its memory is freed, so the connection's list never holds a freed
    // definition.
    listRemove(ownerRecord(definition->connection), SLOT_FIRST_NODEDEF, SLOT_LAST_NODEDEF_LINK,
               definition);
    qv_SnapShotRelease(definition->snapshot);
    qv_SQLBrowserClose(definition->browser);
    qv_Free(definition);
    return 1;
}

int32_t qv_NodeDefReleaseAll(int32_t connection)
{
    if (connection == 0)
        return 0;
    if (SQLConnection* record = ownerRecord(connection)) {
        // Each release unlinks the head, so the loop takes the new head until the slot is empty.
        // An unknown connection still returns 1.
        while (auto* first = static_cast<NodeDef*>(connectionSlot(record, SLOT_FIRST_NODEDEF)))
            qv_NodeDefRelease(first);
    }
    return 1;
}

int32_t qv_NodeDefGetRow(const NodeDef* definition)
{
    return definition ? qv_SnapShotGetNbRows(definition->snapshot) : 0;
}
