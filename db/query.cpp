// Running statements on a connection of the calling thread: the steps of a query with their
// resumable states, snapshots of results, parameters, and readers of the result a query left.
#include "db/query.h"

#include "db/keywords.h"

#include "platform/u16.h"

#include "db/odbc.h"

#include <string>
#include <string_view>

namespace qvdb {
namespace {

// Codes of a new statement's failures, which differ between the query and qv_SQLPrepare.
struct NewStatementCodes {
    // Returned when SQLAllocStmt fails: the queries pass -1 here, qv_SQLPrepare passes -3.
    int32_t allocFailed;
    // Returned when closing the previous cursor fails: -1 from the queries, -6 from qv_SQLPrepare.
    int32_t closeFailed;
};

// Releases the previous result and gives the record an open statement with a copy of the text.
int32_t newStatement(SQLThreadContext* context, SQLConnection* record, const char16_t* sql,
                     NewStatementCodes codes)
{
    // The old snapshot goes first, so even a failed new statement leaves no earlier result for the
    // readers to find.
    releaseResult(record);
    // A record keeps one statement handle across queries. It is allocated on first use and
    // afterwards only has its cursor closed before reuse.
    if (!record->statement) {
        if (SQLAllocStmt(record->handle, &record->statement) != SQL_SUCCESS) {
            // Reset so that no half-made handle is kept; the next call tries the allocation again.
            record->statement = nullptr;
            // No statement exists yet, so the diagnostics are read from the connection handle
            // alone.
            collectErrors(context->environment, record->handle, nullptr);
            return codes.allocFailed;
        }
    } else if (SQLFreeStmt(record->statement, SQL_CLOSE) != SQL_SUCCESS) {
        collectErrors(context->environment, record->handle, record->statement);
        return codes.closeFailed;
    }
    // Text left by an earlier statement that was never prepared is discarded here.
    qv_Free(record->statementText);
    // The unit count includes the terminator, so the copy carries it along: u"ab" gives 3 units
    // and 6 bytes.
    int32_t units = int32_t(platform::u16len(sql)) + 1;
    record->statementText = static_cast<char16_t*>(qv_Malloc(units * int32_t(sizeof(char16_t))));
    // On this failure the statement stays open with no text, so a later prepareStep returns -1.
    if (!record->statementText)
        return -3;
    std::char_traits<char16_t>::copy(record->statementText, sql, size_t(units));
    return 0;
}

// Prepares the record's statement text. asyncAllowed: a still-executing driver leaves the step
// pending (-2) in asynchronous mode instead of being asked again.
int32_t prepareStep(SQLThreadContext* context, SQLConnection* record, bool setTimeout,
                    bool asyncAllowed)
{
    // The text is consumed by the first prepare that finishes, so preparing again needs a new
    // statement.
    if (!record->statementText)
        return -1;
    // The timeout is set only when the caller asks for it and a positive value was registered;
    // zero or less leaves the driver's own setting.
    if (setTimeout && record->queryTimeout > 0)
        SQLSetStmtOption(record->statement, SQL_QUERY_TIMEOUT, SQLULEN(record->queryTimeout));
    SQLRETURN rc;
    // In synchronous mode this loops and calls the driver again at once for as long as it reports
    // still executing.
    while ((rc = SQLPrepareW(record->statement,
                             reinterpret_cast<SQLWCHAR*>(record->statementText), SQL_NTS)) ==
           SQL_STILL_EXECUTING) {
        // The text is kept, so the next call on the connection re-enters at this step and calls
        // SQLPrepareW again.
        if (asyncAllowed && context->asynchronous) {
            record->pendingState = PENDING_PREPARE;
            return -2;
        }
    }
    // Once the driver has finished, the text is freed whether or not the prepare succeeded.
    qv_Free(record->statementText);
    record->statementText = nullptr;
    record->pendingState = PENDING_NONE;
    // Only SQL_SUCCESS counts here; SQL_SUCCESS_WITH_INFO also ends in -1 with its diagnostics
    // collected.
    if (rc != SQL_SUCCESS) {
        collectErrors(context->environment, record->handle, record->statement);
        return -1;
    }
    return 0;
}

// Executes the prepared statement; SQL_NEED_DATA is returned as it is for the caller to decide.
SQLRETURN executeStep(SQLThreadContext* context, SQLConnection* record, bool* pending)
{
    SQLRETURN rc;
    *pending = false;
    // Unlike prepareStep there is no opt-out here: any asynchronous context leaves the execution
    // pending. *pending tells that case apart from the driver's own codes.
    while ((rc = SQLExecute(record->statement)) == SQL_STILL_EXECUTING) {
        if (context->asynchronous) {
            record->pendingState = PENDING_EXECUTE;
            *pending = true;
            return rc;
        }
    }
    // Cleared for every finished outcome, including SQL_NEED_DATA and errors; collecting the
    // errors is left to the caller.
    record->pendingState = PENDING_NONE;
    return rc;
}

// Reads the column count of the executed statement into the record.
int32_t columnsStep(SQLThreadContext* context, SQLConnection* record)
{
    SQLSMALLINT columns = 0;
    SQLRETURN rc;
    while ((rc = SQLNumResultCols(record->statement, &columns)) == SQL_STILL_EXECUTING) {
        if (context->asynchronous) {
            record->pendingState = PENDING_COLUMNS;
            return -2;
        }
    }
    record->pendingState = PENDING_NONE;
    if (rc != SQL_SUCCESS) {
        collectErrors(context->environment, record->handle, record->statement);
        return -1;
    }
    // A count of 0 means the statement produced no result set, and the query then closes it.
    record->columnCount = columns;
    return 0;
}

// Only the exact catalogue statement asks for the catalogue: search terms and other user text go
// into statements, and may contain anything.
bool isTablesCatalogueStatement(const char16_t* sql)
{
    // The check works on a copy, so the caller's text stays as it is; only surrounding spaces are
    // ignored before the comparison.
    std::u16string text(sql);
    qv_StrRmLeadEndSpaces(text.data());
    return qv_StrICompare(text.c_str(), u"SELECT * FROM $$SQLTables") == 0;
}

// The thread's context and the record of the connection for a statement call; code -3 (no
// context) or -1 (no such connection) when the record is missing.
struct StatementCall {
    SQLThreadContext* context = nullptr;
    SQLConnection* record = nullptr;
    int32_t code = 0;
};

StatementCall statementCall(int32_t connection)
{
    StatementCall call;
    // cleanContext clears the thread's error list, so each statement call starts with only its own
    // diagnostics.
    call.context = cleanContext();
    if (!call.context) {
        call.code = -3;
        return call;
    }
    call.record = findOrRegisterConnection(call.context, connection);
    if (!call.record)
        call.code = -1;
    return call;
}

}  // namespace

int32_t dropQuery(SQLThreadContext* context, SQLConnection* record)
{
    // The result is released first. Parameters are reset only when the cursor closed cleanly.
    releaseResult(record);
    int32_t result = 0;
    if (record->statement) {
        if (SQLFreeStmt(record->statement, SQL_CLOSE) != SQL_SUCCESS) {
            collectErrors(context->environment, record->handle, record->statement);
            result = -6;
        } else {
            SQLFreeStmt(record->statement, SQL_RESET_PARAMS);
        }
    }
    qv_Free(record->statementText);
    record->statementText = nullptr;
    // The catalogue statement is dropped only when the pending state lies beyond
    // PENDING_CATALOGUE. pendingState itself is left unchanged here.
    if (record->pendingState > PENDING_CATALOGUE && record->catalogueStatement) {
        SQLFreeStmt(record->catalogueStatement, SQL_DROP);
        record->catalogueStatement = nullptr;
    }
    return result;
}

}  // namespace qvdb

using namespace qvdb;

int32_t qv_SQLQueryLimitRows(int32_t connection, const char16_t* sql, int32_t limit,
                             int32_t growth, int32_t block)
{
    // A NULL text means: drop the query and return that result.
    if (!sql)
        return qv_SQLDropQuery(connection);
    auto [context, record, code] = statementCall(connection);
    if (!record)
        return code;
    // A state left by an earlier pending step decides where this call re-enters. Each step runs
    // for that state and for every later one, so PENDING_EXECUTE skips the new statement and the
    // prepare and retries SQLExecute. When resuming, sql is not read.
    int32_t state = record->pendingState;
    // States after PENDING_READ belong to other operations on the record.
    if (state > PENDING_READ)
        return -4;
    int32_t result;
    if (state == PENDING_NONE && (result = newStatement(context, record, sql, {-1, -1})) != 0)
        return result;
    if (state <= PENDING_PREPARE && (result = prepareStep(context, record, true, true)) != 0)
        return result;
    if (state <= PENDING_EXECUTE) {
        bool pending = false;
        SQLRETURN rc = executeStep(context, record, &pending);
        if (pending)
            return -2;
        // SQL_NEED_DATA and SQL_SUCCESS_WITH_INFO both count as failures of a plain query.
        if (rc != SQL_SUCCESS) {
            collectErrors(context->environment, record->handle, record->statement);
            return -1;
        }
    }
    if (state <= PENDING_COLUMNS) {
        if ((result = columnsStep(context, record)) != 0)
            return result;
        // A statement without columns is closed and returns 0 with no snapshot, which callers
        // testing for > 0 treat as no result.
        if (record->columnCount <= 0) {
            SQLFreeStmt(record->statement, SQL_CLOSE);
            return 0;
        }
    }
    // When the state was PENDING_READ, only this step runs, and it continues the fetch that was
    // left pending.
    if ((result = fetchRows(context, record, limit, growth, block)) < 0)
        return result;
    SnapShot* snapshot = record->result;
    // The pointer qv_EntryCompact returns replaces the row table.
    snapshot->rows = qv_EntryCompact(snapshot->rows, 0);
    return snapshot->columnCount;
}

int32_t qv_SQLQuery(int32_t connection, const char16_t* sql, int32_t growth, int32_t block)
{
    // A limit of 0 means no row limit.
    return qv_SQLQueryLimitRows(connection, sql, 0, growth, block);
}

SnapShot* qv_SnapShotGet(int32_t connection)
{
    auto [context, record, code] = statementCall(connection);
    // Nothing is handed out while a step is pending.
    if (!record || record->pendingState != PENDING_NONE)
        return nullptr;
    // Ownership passes to the caller. The record forgets the snapshot, and any row browser holding
    // it is told to forget it, so no release from this side touches it later.
    SnapShot* snapshot = record->result;
    record->result = nullptr;
    if (record->resultOwner)
        browserForgetResult(record->resultOwner);
    record->resultOwner = nullptr;
    return snapshot;
}

SnapShot* qv_SnapShotBuildFromQuery(int32_t connection, const char16_t* sql, int32_t growth,
                                    int32_t limit, int32_t block)
{
    // Null or empty text returns NULL without touching the connection.
    if (!sql || !*sql)
        return nullptr;
    SnapShot* snapshot = nullptr;
    // A query that fails or returns no columns leaves snapshot NULL.
    if (isTablesCatalogueStatement(sql))
        snapshot = qv_SysSnapShotBuild(connection, 1, nullptr, nullptr);
    else if (qv_SQLQueryLimitRows(connection, sql, limit, growth, block) > 0)
        snapshot = qv_SnapShotGet(connection);
    // The statement goes in every case; a failure's diagnostics stay on the error list.
    if (SQLThreadContext* context = plainContext()) {
        // plainContext and findConnection are used instead of the statement-call helper, so the
        // error list survives and no connection is registered here.
        if (SQLConnection* record = findConnection(context, connection))
            dropQuery(context, record);
    }
    return snapshot;
}

SnapShot* qv_SnapShotBuildFromTable(int32_t connection, const char16_t* table)
{
    std::u16string quoted;
    qv_SQLQuoteString(quoted, table, 3);
    // The quoted table is the format's one argument.
    std::u16string sql = platform::format16(keyword(KW_SELECT_ALL), quoted.c_str());
    if (qv_SQLQuery(connection, sql.c_str(), 200, 0) > 0)
        return qv_SnapShotGet(connection);
    return nullptr;
}

SnapShot* qv_SnapShotBuildFromTableSubset(int32_t connection, const char16_t* table,
                                          const char16_t* column, int32_t sqlType,
                                          const char16_t* value)
{
    std::u16string quotedTable, quotedColumn, condition;
    qv_SQLQuoteString(quotedTable, table, 3);
    qv_SQLQuoteString(quotedColumn, column, 3);
    // A non-positive result from qv_SQLGenValue means no condition could be made, so no query
    // runs.
    if (qv_SQLGenValue(condition, value, sqlType, SQLOP_EQUAL) <= 0)
        return nullptr;
    // The arguments go in the order table, column, condition.
    std::u16string sql = platform::format16(keyword(KW_SELECT_ALL_WHERE), quotedTable.c_str(),
                                            quotedColumn.c_str(), condition.c_str());
    if (qv_SQLQuery(connection, sql.c_str(), 0, 0) > 0)
        return qv_SnapShotGet(connection);
    return nullptr;
}

int32_t qv_SQLDropQuery(int32_t connection)
{
    auto [context, record, code] = statementCall(connection);
    return record ? dropQuery(context, record) : code;
}

int32_t qv_SQLPrepare(int32_t connection, const char16_t* sql)
{
    if (!sql)
        return qv_SQLDropQuery(connection);
    auto [context, record, code] = statementCall(connection);
    if (!record)
        return code;
    // Only an idle record starts a new statement; a pending prepare is resumed, and any other
    // pending step gives -4.
    if (record->pendingState == PENDING_NONE) {
        int32_t result = newStatement(context, record, sql, {-3, -6});
        if (result != 0)
            return result;
    } else if (record->pendingState != PENDING_PREPARE) {
        return -4;
    }
    // Unlike the query, no query timeout is set here.
    return prepareStep(context, record, false, true);
}

int32_t qv_SQLExecute(int32_t connection)
{
    auto [context, record, code] = statementCall(connection);
    if (!record)
        return code;
    if (record->pendingState == PENDING_NONE) {
        // Executing needs a statement that an earlier prepare or query left on the record.
        if (!record->statement) {
            collectErrors(context->environment, record->handle, nullptr);
            return -1;
        }
    } else if (record->pendingState != PENDING_EXECUTE) {
        return -4;
    }
    bool pending = false;
    SQLRETURN rc = executeStep(context, record, &pending);
    if (pending)
        return -2;
    // 99 reports that data-at-execution parameters are waiting for their data.
    if (rc == SQL_NEED_DATA)
        return 99;
    if (rc != SQL_SUCCESS) {
        collectErrors(context->environment, record->handle, record->statement);
        return -1;
    }
    return 0;
}

int32_t qv_SQLExecWithParam(int32_t connection, int32_t sqlType, const void* data, int32_t length)
{
    auto [context, record, code] = statementCall(connection);
    if (!record)
        return code;
    SQLHSTMT statement = record->statement;
    SQLRETURN rc;
    int32_t state = record->pendingState;
    // The parameter is bound only on the first call. A resumed call reuses the binding and the
    // indicator kept on the record.
    if (state == PENDING_NONE) {
        if (!statement) {
            collectErrors(context->environment, record->handle, nullptr);
            return -1;
        }
        // Data at execution with its length announced: the SQLite driver needs the length to
        // take the pieces, and every driver accepts this form. The value only goes in: bound
        // as input and output (what SQLSetParam asks for), the PostgreSQL driver now and then
        // refuses a binary value.
        record->indicator = data ? SQL_LEN_DATA_AT_EXEC(SQLLEN(length)) : SQL_NULL_DATA;
        // The buffer pointer is null, so SQLParamData's token gives nothing back; the data is sent
        // by SQLPutData below.
        SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_DEFAULT, SQLSMALLINT(sqlType), 0,
                         0, nullptr, 0, &record->indicator);
    } else if (state != PENDING_EXECUTE && state != PENDING_COLUMNS) {
        return -4;
    }
    // This function reuses PENDING_COLUMNS to mark a pending SQLParamData, so resuming from it
    // skips the execution.
    if (state != PENDING_COLUMNS) {
        // The execution is retried synchronously, whatever the thread's mode.
        while ((rc = SQLExecute(statement)) == SQL_STILL_EXECUTING) {
        }
        record->pendingState = PENDING_NONE;
        // A NULL value (data NULL) asks for no data, so execution finishes here.
        if (SQL_SUCCEEDED(rc))
            return 0;
        if (rc != SQL_NEED_DATA) {
            collectErrors(context->environment, record->handle, statement);
            return -1;
        }
    }
    SQLPOINTER token = nullptr;
    while ((rc = SQLParamData(statement, &token)) == SQL_STILL_EXECUTING) {
        if (context->asynchronous) {
            record->pendingState = PENDING_COLUMNS;
            return -2;
        }
    }
    record->pendingState = PENDING_NONE;
    if (rc == SQL_SUCCESS)
        return 0;
    if (rc != SQL_NEED_DATA) {
        collectErrors(context->environment, record->handle, statement);
        return -1;
    }
    // The data goes in pieces of 64000 bytes, the last one holding the rest.
    constexpr int32_t kPiece = 64000;
    const auto* bytes = static_cast<const unsigned char*>(data);
    int32_t sent = 0;
    // For a length of 150000, two pieces of 64000 go out, then the rest of 22000. A length of
    // exactly 64000 goes in a single call.
    while (length - sent > kPiece) {
        while (SQLPutData(statement, const_cast<unsigned char*>(bytes + sent), kPiece) ==
               SQL_STILL_EXECUTING) {
        }
        sent += kPiece;
    }
    while (SQLPutData(statement, const_cast<unsigned char*>(bytes + sent), length - sent) ==
           SQL_STILL_EXECUTING) {
    }
    // One parameter takes data at execution: a further request for data is a failure.
    while ((rc = SQLParamData(statement, &token)) == SQL_STILL_EXECUTING) {
    }
    // SQL_NEED_DATA is not a success, so a second parameter asking for data ends in -1.
    if (!SQL_SUCCEEDED(rc)) {
        collectErrors(context->environment, record->handle, statement);
        return -1;
    }
    return 0;
}

int32_t qv_SQLQueryWithParam(int32_t connection, const char16_t* sql, const void* data,
                             int32_t length)
{
    if (!sql)
        return qv_SQLDropQuery(connection);
    auto [context, record, code] = statementCall(connection);
    if (!record)
        return code;
    // A new statement is started on every call, whatever step the record had pending.
    int32_t result = newStatement(context, record, sql, {-1, -1});
    if (result != 0)
        return result;
    // Asynchronous mode is not allowed here, so the prepare waits until the driver finishes.
    if ((result = prepareStep(context, record, true, false)) != 0)
        return result;
    // The buffer is bound with its exact byte length, which is also passed as the column size.
    record->indicator = length;
    SQLBindParameter(record->statement, 1, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                     SQLULEN(length), 0, const_cast<void*>(data), length, &record->indicator);
    SQLRETURN rc;
    while ((rc = SQLExecute(record->statement)) == SQL_STILL_EXECUTING) {
    }
    record->pendingState = PENDING_NONE;
    // Resetting drops the binding to the caller's buffer, so the statement keeps no pointer into
    // it after the return.
    SQLFreeStmt(record->statement, SQL_RESET_PARAMS);
    // Any result set the statement produced is not fetched; only SQL_SUCCESS gives 0.
    return rc == SQL_SUCCESS ? 0 : -1;
}

int32_t qv_SQLBindParam(int32_t, void*)
{
    return 0;
}

namespace {

// The result a query left on the connection for the readers; NULL into *snapshot when there is
// none. The code: 0, -1 unknown connection, -3 no context, -4 a step is pending.
int32_t resultOf(int32_t connection, SnapShot** snapshot)
{
    *snapshot = nullptr;
    auto [context, record, code] = statementCall(connection);
    if (!record)
        return code;
    // Readers get -4 while a step is pending, so they never see a snapshot still being built.
    if (record->pendingState != PENDING_NONE)
        return -4;
    *snapshot = record->result;
    // The code can be 0 with a NULL snapshot, for instance after a statement without columns; the
    // readers check for it.
    return 0;
}

const char16_t* textOrEmpty(const char16_t* text)
{
    // The literal is static, so callers always get a readable, terminated string.
    return text ? text : u"";
}

}  // namespace

int32_t qv_SQLGetRows(int32_t connection)
{
    SnapShot* snapshot;
    int32_t code = resultOf(connection, &snapshot);
    // A NULL snapshot is passed on as it is.
    return code < 0 ? code : qv_SnapShotGetNbRows(snapshot);
}

int32_t qv_SQLGetColumns(int32_t connection)
{
    SnapShot* snapshot;
    int32_t code = resultOf(connection, &snapshot);
    return code < 0 ? code : qv_SnapShotGetNbCols(snapshot);
}

const char16_t* qv_SQLGetItemString(int32_t connection, int32_t row, int32_t column)
{
    SnapShot* snapshot;
    // An error and a missing result both give the empty string.
    if (resultOf(connection, &snapshot) < 0 || !snapshot)
        return u"";
    return textOrEmpty(qv_SnapShotGetItem(snapshot, row, column));
}

int32_t qv_SQLGetItemSize(int32_t connection, int32_t row, int32_t column)
{
    SnapShot* snapshot;
    if (resultOf(connection, &snapshot) < 0 || !snapshot)
        return 0;
    return qv_SnapShotGetItemSize(snapshot, row, column);
}

ColDesc* qv_SQLGetColDesc(int32_t connection, int32_t column)
{
    SnapShot* snapshot;
    if (resultOf(connection, &snapshot) < 0 || !snapshot)
        return nullptr;
    return qv_SnapShotGetColDesc(snapshot, column);
}

int32_t qv_SQLGetColWidth(int32_t connection, int32_t column)
{
    SnapShot* snapshot;
    if (resultOf(connection, &snapshot) < 0 || !snapshot)
        return 0;
    return qv_SnapShotGetColWidth(snapshot, column);
}

const char16_t* qv_SQLGetColName(int32_t connection, int32_t column)
{
    SnapShot* snapshot;
    if (resultOf(connection, &snapshot) < 0 || !snapshot)
        return u"";
    return textOrEmpty(qv_SnapShotGetColName(snapshot, column));
}

int32_t qv_SQLGetColNumber(int32_t connection, const char16_t* name)
{
    SnapShot* snapshot;
    if (resultOf(connection, &snapshot) < 0 || !snapshot)
        return 0;
    return qv_SnapShotGetColNumber(snapshot, name);
}

int32_t qv_SQLGetFlush(int32_t connection)
{
    auto [context, record, code] = statementCall(connection);
    if (!record)
        return code;
    if (record->pendingState != PENDING_NONE)
        return -4;
    // Only the result is released; unlike dropQuery, this leaves the statement and its text as
    // they are.
    releaseResult(record);
    return 1;
}
