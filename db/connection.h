// A thread's record of one connection, the process-wide table that maps connection ids to ODBC
// handles, and the lookups of the statement functions.
#pragma once

#include "db/context.h"

#include "db/odbc.h"

#include <cstdint>

struct SQLBrowser;
struct NodeDef;

// Pending steps of a statement (asynchronous mode only); catalogue steps are above 20.
enum : int32_t {
    PENDING_NONE = 0,
    PENDING_PREPARE = 1,
    PENDING_EXECUTE = 2,
    PENDING_COLUMNS = 3,  // column count of a query, or parameter data
    PENDING_FETCH = 4,
    PENDING_READ = 5,     // reading a column value of the current row
    PENDING_CATALOGUE = 20,
};

// Indexes of the list slots of a record (the row browsers and node definitions that work on it).
enum : int32_t {
    SLOT_FIRST_BROWSER = 0,
    SLOT_LAST_BROWSER_LINK = 1,
    SLOT_FIRST_NODEDEF = 2,
    SLOT_LAST_NODEDEF_LINK = 3,
};

// One connection as one thread uses it (a qv_Calloc block); records of several threads may share
// one ODBC connection.
struct SQLConnection {
    SQLHDBC handle;            // the ODBC connection
    SQLHSTMT statement;        // made by the first statement function, kept for the record's life
    int32_t id;                // the module's connection id
    int32_t pendingState;      // PENDING_*; 21..53 catalogue steps
    char16_t* statementText;   // qv_Malloc copy of the text being prepared; during a fetch the
                               // 128000-byte value buffer
    SnapShotRow* currentRow;   // the row being filled while a fetch is in progress
    int16_t columnCount;       // columns of the latest result set
    int32_t fetchColumn;       // column being read when a fetch is pending (1-based)
    SQLLEN indicator;          // length or null indicator of the value being read
    SQLHSTMT catalogueStatement;  // statement of a catalogue step in progress
    int32_t queryTimeout;      // seconds; set on the statement before each query when above 0
    SnapShot* result;          // result of the latest query; NULL once handed out or dropped
    SQLBrowser* resultOwner;   // a row browser that holds the result too; may be NULL
    Entry* schemaList;         // qv_Malloc texts (one pointer per element); may be NULL
    void* links[4];            // SLOT_*: first browser, last browser link, first and last node
                               // definition link
    SQLConnection* next;       // next record of the thread
};

namespace qvdb {

// The record of the id in the thread's list, or NULL (no registration). A record whose connection
// was closed on another thread is dropped here.
SQLConnection* findConnection(SQLThreadContext* context, int32_t id);
// As findConnection; an id that the module handed out but this thread has not seen yet becomes a
// connection of this thread (query time-out inherited). NULL for an unknown id.
SQLConnection* findOrRegisterConnection(SQLThreadContext* context, int32_t id);
// Makes the id a connection of this thread with the query time-out (-1: inherit). The record (an
// existing one for an id already known), or NULL for id 0, an unknown id or no memory.
SQLConnection* registerConnection(SQLThreadContext* context, int32_t id, int32_t queryTimeout);

// Slot of the record's browser and node-definition lists, read and written by index.
void*& connectionSlot(SQLConnection* record, int32_t index);

// Releases the record's result unless a row browser holds it, and forgets result and owner.
void releaseResult(SQLConnection* record);
// Frees the texts of a schema list and the list; NULL is ignored.
void freeSchemaList(Entry* list);
// Frees what a record owns besides its connection and statement: pending text, catalogue
// statement (when live), result and schema list; then the record.
void freeConnectionRecord(SQLConnection* record, bool live);
// True while the record's id still maps to its handle (no thread has closed the connection).
bool isLive(const SQLConnection* record);

// The row browser's side of a result that the connection hands out: clears the browser's own link
// to it. Defined with the row browser.
void browserForgetResult(SQLBrowser* browser);
// Closes a connection together with the row browsers and node definitions that work on it; the
// catalogue's disconnect where the module has one. Returns what the disconnect returns.
int32_t disconnectWithDependents(int32_t connection);

// The module's table of connection ids (shared by all threads). add: a new id for the handle, 0
// when the module is not started or out of ids; handle: NULL for an unknown id.
int32_t addConnectionId(SQLHDBC handle);
SQLHDBC connectionHandle(int32_t id);
void removeConnectionId(int32_t id);

}  // namespace qvdb
