// Connection records of a thread, connecting and disconnecting, transactions and options.
#include "db/connection.h"

#include "db/odbc.h"

#include <string_view>

namespace qvdb {

bool isLive(const SQLConnection* record)
{
    // A record is live only while its id still maps to its handle; once the id is removed, a stale
    // record fails this test. A null handle is never live.
    return record->handle && connectionHandle(record->id) == record->handle;
}

void*& connectionSlot(SQLConnection* record, int32_t index)
{
    // Returns a reference, so callers can both read and set the slot.
    return record->links[index];
}

void releaseResult(SQLConnection* record)
{
    // A result that has an owner belongs to that owner and is only forgotten here.
    if (record->result && !record->resultOwner)
        qv_SnapShotRelease(record->result);
    record->result = nullptr;
    record->resultOwner = nullptr;
}

void freeSchemaList(Entry* list)
{
    // Every item's string is freed before the list itself.
    int32_t count = qv_EntryGetTotalCount(list);
    for (int32_t i = 0; i < count; ++i) {
        auto* item = static_cast<char16_t**>(qv_EntryGet(list, i));
        if (item)
            qv_Free(*item);
    }
    qv_EntryFree(list);
}

void freeConnectionRecord(SQLConnection* record, bool live)
{
    qv_Free(record->statementText);
    record->statementText = nullptr;
    // The catalogue statement is dropped only while the handle is live and the pending state is
    // above PENDING_CATALOGUE; record->statement is left to the caller.
    if (live && record->pendingState > PENDING_CATALOGUE && record->catalogueStatement)
        SQLFreeStmt(record->catalogueStatement, SQL_DROP);
    record->catalogueStatement = nullptr;
    releaseResult(record);
    freeSchemaList(record->schemaList);
    qv_Free(record);
}

namespace {

void unlink(SQLThreadContext* context, SQLConnection* record)
{
    // Walks the links by address, so the head needs no special case; a record that is not in the
    // list is left alone.
    for (SQLConnection** link = &context->connections; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            record->next = nullptr;
            return;
        }
    }
}

// Steps 2 to 4 of closing a connection; the record is already unlinked. 0 or -6.
int32_t closeRecord(SQLThreadContext* context, SQLConnection* record)
{
    // Taken before anything changes, because removing the id below would make the record look
    // stale.
    bool live = isLive(record);
    int32_t result = 0;
    qv_Free(record->statementText);
    record->statementText = nullptr;
    if (live && record->pendingState > PENDING_CATALOGUE && record->catalogueStatement)
        SQLFreeStmt(record->catalogueStatement, SQL_DROP);
    record->catalogueStatement = nullptr;
    if (live) {
        SQLHENV environment = context->environment;
        SQLHDBC handle = record->handle;
        // When a step fails, the later ones still run so the handle is freed; the result is then
        // -6.
        if (record->statement && SQLFreeStmt(record->statement, SQL_DROP) != SQL_SUCCESS) {
            collectErrors(environment, handle, record->statement);
            SQLDisconnect(handle);
            SQLFreeConnect(handle);
            result = -6;
        } else if (SQLDisconnect(handle) != SQL_SUCCESS) {
            collectErrors(environment, handle, nullptr);
            SQLFreeConnect(handle);
            result = -6;
        } else if (SQLFreeConnect(handle) != SQL_SUCCESS) {
            collectErrors(environment, handle, nullptr);
            result = -6;
        }
        // The id is removed even when closing failed, so it no longer leads to the freed handle.
        removeConnectionId(record->id);
    }
    record->statement = nullptr;
    // false: both statements were dropped or given up above.
    freeConnectionRecord(record, false);
    return result;
}

}  // namespace

SQLConnection* findConnection(SQLThreadContext* context, int32_t id)
{
    for (SQLConnection* record = context->connections; record; record = record->next) {
        if (record->id != id)
            continue;
        if (isLive(record))
            return record;
        // Another thread closed this connection: its handles are gone, only the memory is ours.
        unlink(context, record);
        freeConnectionRecord(record, false);
        return nullptr;
    }
    return nullptr;
}

SQLConnection* registerConnection(SQLThreadContext* context, int32_t id, int32_t queryTimeout)
{
    // Id 0 never names a connection.
    if (id == 0)
        return nullptr;
    if (SQLConnection* known = findConnection(context, id))
        return known;
    // Any id known to the handle table can be registered, so a connection made on another thread
    // gets its own record here.
    SQLHDBC handle = connectionHandle(id);
    if (!handle)
        return nullptr;
    auto* record = static_cast<SQLConnection*>(qv_Calloc(1, sizeof(SQLConnection)));
    if (!record)
        return nullptr;
    record->handle = handle;
    record->id = id;
    // -1 takes the timeout of the first other record that is not -1. With no records it becomes 0;
    // if every record has -1 it stays -1.
    if (queryTimeout == -1) {
        queryTimeout = context->connections ? -1 : 0;
        for (SQLConnection* other = context->connections; other; other = other->next) {
            if (other->queryTimeout != -1) {
                queryTimeout = other->queryTimeout;
                break;
            }
        }
    }
    record->queryTimeout = queryTimeout;
    // Appended at the end, so records keep their order of registration.
    SQLConnection** link = &context->connections;
    while (*link)
        link = &(*link)->next;
    *link = record;
    return record;
}

SQLConnection* findOrRegisterConnection(SQLThreadContext* context, int32_t id)
{
    if (SQLConnection* record = findConnection(context, id))
        return record;
    return registerConnection(context, id, -1);
}

void releaseContextContents(SQLThreadContext* context)
{
    // The list is detached first; each record's statements are dropped only while it is live. The
    // connection handles are not disconnected here.
    SQLConnection* record = context->connections;
    context->connections = nullptr;
    while (record) {
        SQLConnection* next = record->next;
        bool live = isLive(record);
        if (live && record->statement)
            SQLFreeStmt(record->statement, SQL_DROP);
        freeConnectionRecord(record, live);
        record = next;
    }
    freeErrorList(context);
}

}  // namespace qvdb

using namespace qvdb;

namespace {

// SQLite sorts and groups in temporary B-trees that would otherwise spill to temporary files;
// every SQLite connection of the module keeps them in memory, whatever its data source says.
void keepSqliteTempStoreInMemory(SQLHDBC handle)
{
    char16_t name[64] = {};
    SQLSMALLINT length = 0;
    // The length is in bytes and one unit short, so the zeroed last unit always ends the text;
    // only an exact "SQLite" matches.
    if (!SQL_SUCCEEDED(SQLGetInfoW(handle, SQL_DBMS_NAME, name, sizeof name - sizeof name[0],
                                   &length)) ||
        std::u16string_view(name) != u"SQLite")
        return;
    SQLHSTMT statement = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, handle, &statement)))
        return;
    static const char16_t pragma[] = u"PRAGMA temp_store = MEMORY";
    // Its result is ignored; the connection is used either way.
    SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(pragma)), SQL_NTS);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

}  // namespace

int32_t qv_SQLConnect(QWidget*, const char16_t* connect, char16_t* completed, int32_t completion,
                      int32_t loginTimeout, int32_t queryTimeout)
{
    // 0 stands for 45 seconds.
    if (loginTimeout == 0)
        loginTimeout = 45;
    SQLThreadContext* context = cleanContext();
    if (!context || !context->environment)
        return 0;
    // The completion modes 0-3 (any other: 1) would let a driver ask for missing values; the
    // module has no window to ask under, so it always connects without prompting.
    (void)completion;
    SQLHENV environment = context->environment;
    SQLHDBC handle = nullptr;
    if (SQLAllocConnect(environment, &handle) != SQL_SUCCESS) {
        collectErrors(environment, nullptr, nullptr);
        return 0;
    }
    // The timeout has to be set before connecting to take effect.
    SQLRETURN rc = SQLSetConnectOptionW(handle, SQL_LOGIN_TIMEOUT, SQLULEN(loginTimeout));
    if (SQL_SUCCEEDED(rc)) {
        static const char16_t empty[] = u"";
        SQLSMALLINT length = 0;
        context->text[0] = 0;
        // The completed connection string goes into the thread's text buffer with a limit of 1024
        // characters, and index 1024 is then set to 0; completed must hold 1025 units.
        rc = SQLDriverConnectW(handle, nullptr,
                               reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(connect ? connect : empty)),
                               SQL_NTS, reinterpret_cast<SQLWCHAR*>(context->text), 1024, &length,
                               SQL_DRIVER_NOPROMPT);
        context->text[1024] = 0;
    }
    if (!SQL_SUCCEEDED(rc)) {
        collectErrors(environment, handle, nullptr);
        SQLFreeConnect(handle);
        return 0;
    }
    if (completed)
        qv_StrSetText(completed, context->text, 1025);
    // Runs only after a successful connect and before the id is handed out.
    keepSqliteTempStoreInMemory(handle);
    int32_t id = addConnectionId(handle);
    // Any failure here undoes both the id and the connection, so no handle is left
    // half-registered.
    if (!id || !registerConnection(context, id, queryTimeout)) {
        if (id)
            removeConnectionId(id);
        SQLDisconnect(handle);
        SQLFreeConnect(handle);
        return 0;
    }
    return id;
}

int32_t qv_SQLBrowserConnect(QWidget* owner, const char16_t* connect, char16_t* completed,
                             int32_t completion, int32_t loginTimeout, int32_t queryTimeout)
{
    return qv_SQLConnect(owner, connect, completed, completion, loginTimeout, queryTimeout);
}

int32_t qv_SchemaConnect(QWidget* owner, const char16_t* connect, char16_t* completed,
                         int32_t completion, int32_t loginTimeout, int32_t queryTimeout)
{
    return qv_SQLConnect(owner, connect, completed, completion, loginTimeout, queryTimeout);
}

int32_t qv_SQLDisconnect(int32_t connection)
{
    // Returns 0 for id 0, -3 without a thread context, -1 for an unknown or stale id, and
    // otherwise 0 or -6 from closing.
    if (connection == 0)
        return 0;
    SQLThreadContext* context = cleanContext();
    if (!context)
        return -3;
    SQLConnection* record = findConnection(context, connection);
    if (!record)
        return -1;
    unlink(context, record);
    return closeRecord(context, record);
}

int32_t qv_SQLDisconnectAll()
{
    SQLThreadContext* context = cleanContext();
    if (!context)
        return -3;
    int32_t result = 0;
    // Every record is closed even after a failure; a single failure makes the result -6.
    while (SQLConnection* record = context->connections) {
        context->connections = record->next;
        record->next = nullptr;
        if (closeRecord(context, record) != 0)
            result = -6;
    }
    return result;
}

namespace {

// unixODBC hands the wide form of this call only to drivers that have it; the SQLite driver has
// only the 8-bit one. Values are numbers except for the few text options, whose text must be
// UTF-16, so only those take the wide form.
SQLRETURN setConnectOption(SQLHDBC handle, SQLUSMALLINT option, SQLULEN value)
{
    switch (option) {
    case SQL_OPT_TRACEFILE:
    case SQL_TRANSLATE_DLL:
    case SQL_CURRENT_QUALIFIER:
        return SQLSetConnectOptionW(handle, option, value);
    default:
        return SQLSetConnectOption(handle, option, value);
    }
}

// Runs one connection-level call; only SQL_SUCCESS counts. 0, -1 (errors recorded) or -3. The
// diagnostics are those of the connection handle: the record's statement would hide them.
template <typename Call>
int32_t connectionCall(int32_t connection, Call call)
{
    SQLThreadContext* context = cleanContext();
    if (!context)
        return -3;
    // The record may be created here for an id made on another thread.
    SQLConnection* record = findOrRegisterConnection(context, connection);
    if (!record)
        return -1;
    // SQL_SUCCESS_WITH_INFO counts as a failure too.
    if (call(context->environment, record->handle) != SQL_SUCCESS) {
        collectErrors(context->environment, record->handle, nullptr);
        return -1;
    }
    return 0;
}

SQLRETURN endTransaction(SQLHENV environment, SQLHDBC handle, SQLUSMALLINT type)
{
    SQLRETURN rc = SQLTransact(environment, handle, type);
    // Autocommit is turned back on only after an end that gave SQL_SUCCESS; the result of that
    // call is not checked.
    if (rc == SQL_SUCCESS)
        setConnectOption(handle, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_ON);
    return rc;
}

}  // namespace

int32_t qv_SQLBeginTrans(int32_t connection)
{
    return connectionCall(connection, [](SQLHENV, SQLHDBC handle) {
        // Turning autocommit off starts the transaction that qv_SQLCommit or qv_SQLRollBack ends.
        return setConnectOption(handle, SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF);
    });
}

int32_t qv_SQLCommit(int32_t connection)
{
    return connectionCall(connection, [](SQLHENV environment, SQLHDBC handle) {
        return endTransaction(environment, handle, SQL_COMMIT);
    });
}

int32_t qv_SQLRollBack(int32_t connection)
{
    return connectionCall(connection, [](SQLHENV environment, SQLHDBC handle) {
        return endTransaction(environment, handle, SQL_ROLLBACK);
    });
}

int32_t qv_SQLSetOption(int32_t connection, int32_t option, uintptr_t value)
{
    return connectionCall(connection, [option, value](SQLHENV, SQLHDBC handle) {
        // The value passes through unchanged: a number, or for the text options a pointer to
        // UTF-16 text.
        return setConnectOption(handle, SQLUSMALLINT(option), SQLULEN(value));
    });
}
