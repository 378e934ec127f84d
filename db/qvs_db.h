// qvs_db: ODBC connections, queries into snapshots, SQL text generation, the row browser, the
// schema catalogue, hosts and workspace records.
//
// A connection is named by a connection id: a positive number that this module hands out and maps
// to its ODBC handle; an id the module does not know fails like any unknown connection.
// Connections, statements, results and the error list belong to the thread that made them. Every
// exported statement, query and catalogue call first clears the calling thread's error list.
// Integer results share these codes: 0 done (a query with a result set: its column count, above
// 0), -1 failed or not a connection of this thread, -2 still executing (asynchronous mode), -3 no
// thread context or out of memory, -4 another step of the connection is pending, -6 closing a
// statement or handle failed (the work was done all the same), 99 a statement waits for data.
#pragma once

#include "common/qvs_common.h"

#include <cstdint>
#include <mutex>
#include <string>

#if defined(QVS_DB_BUILD)
#define QVS_DB_API __attribute__((visibility("default")))
#else
#define QVS_DB_API
#endif

class QWidget;

extern "C++" {

// ---- Module, thread contexts and query status --------------------------------------------------

// The process-wide state of the query that runs on the user-interface thread.
enum QueryStatus : int32_t {
    QUERYSTATUS_IDLE = 0,     // no query (the value at start)
    QUERYSTATUS_RUNNING = 1,  // set by the program before a query
    QUERYSTATUS_STOP = 2,     // stop requested: the fetch loop ends after the row in hand
    QUERYSTATUS_DONE = 3,     // set by the program after a query; a stop request cannot replace it
};

// Starts the module: allocates the process's ODBC environment (rows fetched -1, status idle). The
// program's main and the test mains call it once before any other function of the module.
// Returns 1, or 0 when no ODBC environment can be had (the program must not go on). Starting a
// started module does nothing and returns 1.
QVS_DB_API int32_t qv_SQLLibStart();
// Stops the module: releases the calling thread's context and frees the ODBC environment. Contexts
// that other threads still hold forget the environment, so their later calls fail cleanly.
QVS_DB_API void qv_SQLLibStop();

// Creates the calling thread's context if it has none and, for a non-zero connection id that the
// module handed out (on any thread), makes it a connection of this thread with the query time-out
// (-1: that of the thread's first connection that has one). 1, or 0 when no context can be made
// or the id is unknown.
QVS_DB_API int32_t qv_SQLInit(int32_t connection, int32_t queryTimeout);
// Ends ODBC use for the whole process: releases the calling thread's connection records and error
// list (their connections are neither disconnected nor freed) and frees the environment. Returns
// the SQLFreeEnv result (0 when it succeeds, also when there was no environment or the thread has
// no context); -1 when the module is not started. Call once, after every connection is closed.
QVS_DB_API int32_t qv_SQLTerminate();
// The process's ODBC environment handle (an SQLHENV); NULL before start and after
// qv_SQLTerminate.
QVS_DB_API void* qv_SQLGetHENV();

// The query status, read and written under the status lock. Setting QUERYSTATUS_STOP while the
// status is QUERYSTATUS_DONE leaves DONE; the result is the value now stored.
QVS_DB_API int32_t qv_SQLGetQueryStatus();
QVS_DB_API int32_t qv_SQLSetQueryStatus(int32_t status);
// Rows fetched so far by the running query (-1 when none runs); the fetch loop stores it after
// every row. Set returns the count.
QVS_DB_API int32_t qv_SQLGetRowFetched();
QVS_DB_API int32_t qv_SQLSetRowFetched(int32_t count);
// Non-zero makes the value formatter write Unicode text literals as N'...'. Set returns the flag.
QVS_DB_API int32_t qv_SQLGetSQL92UnicodeStringFlag();
QVS_DB_API int32_t qv_SQLSetSQL92UnicodeStringFlag(int32_t flag);

// 0 switches the thread's asynchronous mode on (returns 1); a non-zero flag switches nothing and
// returns -4 when the mode is on and a connection of the thread has a step pending, else 1. -3
// without a thread context.
QVS_DB_API int32_t SQLSynchronize(int32_t flag);

// The hook a program installs per thread so that a long fetch keeps its user interface alive: the
// fetch loop calls it at most every 50 ms, between rows; it may request the stop with
// qv_SQLSetQueryStatus(QUERYSTATUS_STOP). NULL removes it. Returns the previous hook.
using QV_SQLPROGRESSHOOK = void (*)(void* user);
QVS_DB_API QV_SQLPROGRESSHOOK qv_SQLSetProgressHook(QV_SQLPROGRESSHOOK hook, void* user);

// A child window of the module's window class "QuorvaneSQL" under parent, with the title, at 0,0,
// 100 wide and as high as a caption with its frame. NULL for a NULL parent. The parent owns it.
QVS_DB_API QWidget* qv_SQLCreateWindow(QWidget* parent, const char16_t* title);
// The window procedure of the class: WM_NCDESTROY (0x82) counts the window out; every message
// gets 0.
QVS_DB_API intptr_t qv_SQLWndProc(QWidget* window, uint32_t message, uintptr_t wParam,
                                  intptr_t lParam);

// ---- Connections and data sources --------------------------------------------------------------

// Connects with an ODBC connection string ("DSN=...;UID=..." or "DRIVER=...;..."). The completed
// string is copied into completed when given (room for 1025 units). completion 0-3 chooses the
// driver's completion mode, but the module never lets a driver prompt: there is no owner window.
// loginTimeout 0 means 45 s; queryTimeout (s) is set on each statement when above 0. Returns the
// new connection id, 0 on failure (errors on the thread's list). qv_SQLBrowserConnect and
// qv_SchemaConnect are the same function.
QVS_DB_API int32_t qv_SQLConnect(QWidget* owner, const char16_t* connect, char16_t* completed,
                                 int32_t completion, int32_t loginTimeout, int32_t queryTimeout);
QVS_DB_API int32_t qv_SQLBrowserConnect(QWidget* owner, const char16_t* connect,
                                        char16_t* completed, int32_t completion,
                                        int32_t loginTimeout, int32_t queryTimeout);
QVS_DB_API int32_t qv_SchemaConnect(QWidget* owner, const char16_t* connect, char16_t* completed,
                                    int32_t completion, int32_t loginTimeout,
                                    int32_t queryTimeout);
// Disconnects and frees the connection and its record, its statement and its result (unless a
// row browser holds it). 0 done (also for id 0); -6 a step failed (the record is gone all the
// same); -1 not a connection of this thread; -3 no context.
QVS_DB_API int32_t qv_SQLDisconnect(int32_t connection);
// Disconnects every connection of the thread: 0, -6 when any step failed, -3 no context.
QVS_DB_API int32_t qv_SQLDisconnectAll();
// Transactions: BeginTrans switches auto-commit off; Commit and RollBack end the transaction and
// switch it on again. 0, or -1 (errors recorded), -3 no context.
QVS_DB_API int32_t qv_SQLBeginTrans(int32_t connection);
QVS_DB_API int32_t qv_SQLCommit(int32_t connection);
QVS_DB_API int32_t qv_SQLRollBack(int32_t connection);
// SQLSetConnectOptionW with the option and value: 0, or -1 (errors recorded), -3 no context.
QVS_DB_API int32_t qv_SQLSetOption(int32_t connection, int32_t option, uintptr_t value);

// The value after the first occurrence of key (case-sensitive, e.g. u"DSN=") in the connection
// string, up to the next ';', trimmed: a new qv_Malloc text the caller frees with qv_Free. NULL
// for a NULL or empty string, no key, or nothing after it. The caller's text is not changed.
QVS_DB_API char16_t* qv_ConnectionStrExtract(const char16_t* connect, const char16_t* key);
QVS_DB_API char16_t* qv_ConnectionStrExtractSourceName(const char16_t* connect);  // "DSN="
QVS_DB_API char16_t* qv_ConnectionStrExtractUsedID(const char16_t* connect);      // "UID="
QVS_DB_API char16_t* qv_ConnectionStrExtractPassword(const char16_t* connect);    // "PWD="
QVS_DB_API char16_t* qv_ConnectionStrExtractDriver(const char16_t* connect);      // "DRIVER="

// Registers a user data source from "DRIVER=...;DSN=...;KEY=value;..." (a value may be written
// {in braces} to hold ';'). Tries the driver's setup routine first; when that fails and the driver
// is installed, writes the data source into the ODBC configuration directly. Non-zero on success,
// 0 when DRIVER or DSN is missing or empty or nothing could be written.
QVS_DB_API int32_t qv_DataSourceDefine(const char16_t* attributes);
// 1 when a data source of that name exists (without regard to case), 0 when it does not, -1 for a
// NULL or empty name, without an environment or when none could be listed.
QVS_DB_API int32_t qv_DataSourceVerifyName(const char16_t* name);

// One data source of a host's registry.
struct DataSrcInfoEntry {
    int32_t refCount;       // references taken by qv_DataSrcInfoConnect
    int32_t dataSourceId;   // key of the registry, sorted ascending
    int32_t connection;     // connection id; 0 while not connected
    char16_t* connectString;  // qv_Malloc text; may be NULL
};

// A lock-guarded registry of data sources with reference-counted connections; a host embeds one
// and its lock is also the host's lock.
struct DataSrcInfo {
    std::recursive_mutex* lock;  // made by qv_InitDataSrcInfo, deleted by qv_ReleaseDataSrcInfo
    int32_t count;               // entries
    DataSrcInfoEntry* entries;   // qv_Malloc array sorted by dataSourceId; NULL when empty
};

// Makes an empty registry with its lock; returns 0.
QVS_DB_API int32_t qv_InitDataSrcInfo(DataSrcInfo* info);
// Disconnects and frees every entry and deletes the lock.
QVS_DB_API void qv_ReleaseDataSrcInfo(DataSrcInfo* info);
// The entry's connection id, connecting (qv_SQLConnect) on the first reference; 0 when there is
// no such entry, no connection string or the connection fails.
QVS_DB_API int32_t qv_DataSrcInfoConnect(DataSrcInfo* info, int32_t dataSourceId, QWidget* owner,
                                         int32_t completion, int32_t loginTimeout,
                                         int32_t queryTimeout);
// Drops one reference, disconnecting when the count reaches 0; the entry's connection id from
// before the call, or 0.
QVS_DB_API int32_t qv_DataSrcInfoDisconnect(DataSrcInfo* info, int32_t dataSourceId);
// 1 when the entry exists and is connected, else 0.
QVS_DB_API int32_t qv_IsDataSourceConnected(DataSrcInfo* info, int32_t dataSourceId);
// As qv_DataSrcInfoConnect for the first entry whose connection string is "DSN=" + the trimmed
// name (without regard to case); its id goes to *dataSourceId (0 when none). 0 when none.
QVS_DB_API int32_t qv_DataSrcInfoConnectDSN(DataSrcInfo* info, const char16_t* name,
                                            int32_t* dataSourceId, QWidget* owner,
                                            int32_t completion, int32_t loginTimeout,
                                            int32_t queryTimeout);

// ---- Error list --------------------------------------------------------------------------------
// The thread's list holds the ODBC diagnostics of its latest failing call, numbered from 1.
// Returned texts stay valid until the thread's next SQL call.

// Number of records; 0 after a call that succeeded; -3 without a thread context.
QVS_DB_API int32_t qv_SQLGetError();
// Empties the list: 0, or -3 without a thread context.
QVS_DB_API int32_t qv_SQLErrorFlush();
// Message, SQLSTATE and native code of record n; "" (0) for n out of range or no context.
QVS_DB_API const char16_t* qv_SQLErrorText(int32_t n);
QVS_DB_API const char16_t* qv_SQLErrorClass(int32_t n);
QVS_DB_API int32_t qv_SQLErrorCode(int32_t n);
// Shows the last record through the message hook (caption "Error <state> - <code>"), after a
// beep. Returns the record count, 0 when there is none (nothing shown), -3 without a context.
// qv_SQLBrowserErrorMsg is the same function.
QVS_DB_API int32_t qv_SQLErrorMsg(QWidget* owner);
QVS_DB_API int32_t qv_SQLBrowserErrorMsg(QWidget* owner);

// ---- Queries into snapshots --------------------------------------------------------------------
// growth: growth step of the row array (rows); block: bytes of a row block (2 or less: 32000).
// A query's rows stay on the connection until qv_SnapShotGet hands them out, qv_SQLDropQuery or
// qv_SQLGetFlush releases them, or the next statement replaces them.

// Runs the statement and fetches every row (at most limit when limit > 0; a stop request ends the
// fetch after the row in hand). The column count (> 0) with the rows kept on the connection; 0
// when the statement gave no result set; -1, -2, -3, -4. A NULL text drops the query.
QVS_DB_API int32_t qv_SQLQueryLimitRows(int32_t connection, const char16_t* sql, int32_t limit,
                                        int32_t growth, int32_t block);
QVS_DB_API int32_t qv_SQLQuery(int32_t connection, const char16_t* sql, int32_t growth,
                               int32_t block);
// Hands the connection's result to the caller, who releases it with qv_SnapShotRelease; NULL when
// there is none, a step is pending or the connection is unknown.
QVS_DB_API SnapShot* qv_SnapShotGet(int32_t connection);
// Runs the statement into a new snapshot that the caller releases with qv_SnapShotRelease; NULL for
// an empty text, a failure or no result set. The statement is dropped in every case. The exact
// statement "SELECT * FROM $$SQLTables" gives the catalogue of the connection's tables.
QVS_DB_API SnapShot* qv_SnapShotBuildFromQuery(int32_t connection, const char16_t* sql,
                                               int32_t growth, int32_t limit, int32_t block);
// All rows of a table (its name quoted with back quotes); NULL on failure. Caller releases it.
QVS_DB_API SnapShot* qv_SnapShotBuildFromTable(int32_t connection, const char16_t* table);
// The rows whose column equals value (formatted for the SQL type); NULL on failure or when the
// value is not of its type's form. Caller releases it.
QVS_DB_API SnapShot* qv_SnapShotBuildFromTableSubset(int32_t connection, const char16_t* table,
                                                     const char16_t* column, int32_t sqlType,
                                                     const char16_t* value);
// Ends the connection's statement and releases its result unless a row browser holds it: 0; -1
// unknown connection; -3 no context; -6 closing the statement failed.
QVS_DB_API int32_t qv_SQLDropQuery(int32_t connection);
// Prepares the statement (NULL: drops the query): 0; -1; -2; -3 (also no statement); -4; -6.
QVS_DB_API int32_t qv_SQLPrepare(int32_t connection, const char16_t* sql);
// Executes the prepared statement: 0; 99 it waits for parameter data; -1; -2; -3; -4.
QVS_DB_API int32_t qv_SQLExecute(int32_t connection);
// Executes the prepared statement with parameter 1 of sqlType sent at execution from data (NULL:
// a NULL value) of length bytes: 0; -1; -2; -3; -4.
QVS_DB_API int32_t qv_SQLExecWithParam(int32_t connection, int32_t sqlType, const void* data,
                                       int32_t length);
// Prepares and executes the statement with parameter 1 bound as a long binary input of length
// bytes (NULL text: drops the query): 0; -1; -3.
QVS_DB_API int32_t qv_SQLQueryWithParam(int32_t connection, const char16_t* sql, const void* data,
                                        int32_t length);
// Does nothing; returns 0.
QVS_DB_API int32_t qv_SQLBindParam(int32_t connection, void* reserved);
// Readers of the result a query left on the connection, as the snapshot readers of the same names.
// Row and column counts: -4 while a step is pending; -1 unknown connection; -3 no context.
QVS_DB_API int32_t qv_SQLGetRows(int32_t connection);
QVS_DB_API int32_t qv_SQLGetColumns(int32_t connection);
// "" (0, NULL) when the cell, the result or the connection is not available.
QVS_DB_API const char16_t* qv_SQLGetItemString(int32_t connection, int32_t row, int32_t column);
QVS_DB_API int32_t qv_SQLGetItemSize(int32_t connection, int32_t row, int32_t column);
QVS_DB_API ColDesc* qv_SQLGetColDesc(int32_t connection, int32_t column);
QVS_DB_API int32_t qv_SQLGetColWidth(int32_t connection, int32_t column);
QVS_DB_API const char16_t* qv_SQLGetColName(int32_t connection, int32_t column);
QVS_DB_API int32_t qv_SQLGetColNumber(int32_t connection, const char16_t* name);
// Releases the connection's result unless a row browser holds it: 1; -4 while a step is pending;
// -1; -3.
QVS_DB_API int32_t qv_SQLGetFlush(int32_t connection);

// Standard base64 of count bytes, in lines of 76 characters ended by CR LF: a new zero-filled
// qv_Malloc block with the NUL-terminated 8-bit text, which the caller frees with qv_Free. NULL
// when out of memory.
QVS_DB_API char* Base64Encode(const void* bytes, int32_t count);

// ---- SQL text generation -----------------------------------------------------------------------
// Every SQL word comes from the module's keyword table. The generators replace out with their
// text and return as each comment says; lengths are in UTF-16 units.

// Comparison codes of value generation and of the row browser's column conditions.
enum SQLGenOperator : int32_t {
    SQLOP_EQUAL = 1,
    SQLOP_NOTEQUAL = 2,
    SQLOP_GREATER = 3,
    SQLOP_GREATEREQUAL = 4,
    SQLOP_LESS = 5,
    SQLOP_LESSEQUAL = 6,
    SQLOP_IN = 7,
    SQLOP_NOTIN = 8,
    SQLOP_BETWEEN = 9,
    SQLOP_NOTBETWEEN = 10,
    SQLOP_STARTSWITH = 11,
    SQLOP_NOTSTARTSWITH = 12,
    SQLOP_ENDSWITH = 13,
    SQLOP_NOTENDSWITH = 14,
    SQLOP_CONTAINS = 15,
    SQLOP_NOTCONTAINS = 16,
    SQLOP_LIKE = 17,
    SQLOP_NOTLIKE = 18,
    SQLOP_ISNULL = 19,
    SQLOP_ISNOTNULL = 20,
    SQLOP_VALUE = 21,
    SQLOP_LISTITEM = 22,
};

// The keyword table's text of id (low 16 bits) in the thread's keyword buffer, overwritten by the
// thread's next call; "" for an id without text; NULL without a thread context.
QVS_DB_API const char16_t* qv_SQLGetKeyword(int32_t id);
// " \r\n WHERE column = ? " and " \r\n AND column = ? ": return 1.
QVS_DB_API int32_t qv_SQLGenWhereClause(std::u16string& out, const char16_t* column);
QVS_DB_API int32_t qv_SQLGenAndClause(std::u16string& out, const char16_t* column);
// " \r\n WHERE left = right " and " \r\n AND left = right ": return 0.
QVS_DB_API int32_t qv_SQLGenWhereJoinClause(std::u16string& out, const char16_t* left,
                                            const char16_t* right);
QVS_DB_API int32_t qv_SQLGenAndJoinClause(std::u16string& out, const char16_t* left,
                                          const char16_t* right);
// qualifier + separator + owner.table (each part only when given); returns 0.
QVS_DB_API int32_t qv_SQLGenTableName(std::u16string& out, const char16_t* qualifier,
                                      const char16_t* owner, const char16_t* table,
                                      const char16_t* separator);
// table.column, the column quoted with quote ('[' gives [ ]) when it is not a plain name; the
// column alone without a table. Returns the length.
QVS_DB_API int32_t qv_SQLGenColumnName(std::u16string& out, const char16_t* table,
                                       const char16_t* column, char16_t quote);
// column AS "title" (double quotes in the title doubled), or the column alone; returns 0.
QVS_DB_API int32_t qv_SQLGenColumnTitle(std::u16string& out, const char16_t* column,
                                        const char16_t* title);
// "SELECT " table.column " FROM " table; returns the length.
QVS_DB_API int32_t qv_SQLTableSelect(std::u16string& out, const char16_t* table,
                                     const char16_t* column, char16_t quote);
// "SELECT " columns " FROM " table; returns the length.
QVS_DB_API int32_t qv_SQLGenSelectFrom(std::u16string& out, const char16_t* table,
                                       const char16_t* columns, int32_t reserved);
// " ORDER BY ", " GROUP BY " or " , " followed by table.column; return the length.
QVS_DB_API int32_t qv_SQLTableOrderBy(std::u16string& out, const char16_t* table,
                                      const char16_t* column, char16_t quote);
QVS_DB_API int32_t qv_SQLTableGroupBy(std::u16string& out, const char16_t* table,
                                      const char16_t* column, char16_t quote);
QVS_DB_API int32_t qv_SQLTableAddColumnName(std::u16string& out, const char16_t* table,
                                            const char16_t* column, char16_t quote);
// " WHERE " (first) or " AND ", table.column, then the operator and value; an equality with an
// empty value gives " IS NULL ". The length; -1 (out empty) when the value is not of its type's
// form.
QVS_DB_API int32_t qv_SQLTableWhere(std::u16string& out, const char16_t* table,
                                    const char16_t* column, int32_t sqlType, const char16_t* value,
                                    int32_t op, int32_t first, char16_t quote);
// The operator's text and the value formatted as a literal of the SQL type (quotes doubled in
// texts; dates, times, GUIDs, hexadecimal and numbers only in their forms). The length; 0 without
// a thread context; -1 (out empty) when the value, or a line of it, is not of its type's form.
QVS_DB_API int32_t qv_SQLGenValue(std::u16string& out, const char16_t* value, int32_t sqlType,
                                  int32_t op);
// The text quoted in a style: 2 double quotes when it holds a blank or a double quote (doubled);
// 3 back quotes on table and column (empty for an empty text); 4 {?text}; 5 [text]; any other a
// text literal ' ' with quotes doubled. Returns the length.
QVS_DB_API int32_t qv_SQLQuoteString(std::u16string& out, const char16_t* text, int32_t style);
// Removes in place every character of \()|:;,=+-*/%^&!~'<>?@ from text; returns how many.
QVS_DB_API int32_t qv_SQLBuildAlias(char16_t* text);

// ---- Row browser -------------------------------------------------------------------------------
// A browser over one table of a connection: a browse level, a place in the select list, a
// condition and a new value per column, from which it writes SELECT, INSERT, UPDATE and DELETE
// texts. Column 0 stands for the table. Names are kept quoted with the caller's quote character
// ('[' stands for the pair [ ]; 0 for none). The record is the module's own.
struct SQLBrowser;

// Property ids of qv_SQLBrowserGetProperty and qv_SQLBrowserSetProperty. Numbers are read into and
// written from the caller's int32 slot by the getter, taken from an int16 by the setter.
enum SQLBrowserProperty : int32_t {
    SQLBROWSER_PROP_NBCOLS = 1,        // get: column count
    SQLBROWSER_PROP_TABLENAME = 2,     // table alias without quotes (128 units); set: quoted
    SQLBROWSER_PROP_COLNAME = 3,       // name of column 0..n without quotes (128 units)
    SQLBROWSER_PROP_COLTYPE = 4,       // ODBC SQL type of column 1..n
    SQLBROWSER_PROP_VALUE = 5,         // copy of the condition value
    SQLBROWSER_PROP_SELECTPOS = 6,     // place in the select list, 0 not selected
    SQLBROWSER_PROP_LEVEL = 7,         // browse level, 0 none; setting it updates the maximum
    SQLBROWSER_PROP_NEWVALUE = 8,      // copy of the value for INSERT and UPDATE
    SQLBROWSER_PROP_MAXLEVEL = 9,      // get: highest level of all columns
    SQLBROWSER_PROP_OPERATOR = 10,     // SQLGenOperator of the condition, 0 none
    SQLBROWSER_PROP_VALUESIZE = 11,    // get: length + 1 of the value in units, 0 when none
    SQLBROWSER_PROP_NEWVALUESIZE = 12, // get: the same for the new value
};

// A new browser over the table's columns (read through the catalogue), linked at the end of the
// connection's browser list; NULL when the table has no columns or memory runs out. Closed with
// qv_SQLBrowserClose (or with its connection by qv_SQLBrowserDisconnect / qv_SchemaDisconnect).
QVS_DB_API SQLBrowser* qv_SQLBrowserOpen(int32_t connection, const char16_t* table, char16_t quote);
// A browser of columnCount columns from a schema list of name and SQL-type items (two per
// column), not linked to the connection; NULL for no columns or no memory. Free it with
// qv_SQLBrowserClose2.
QVS_DB_API SQLBrowser* qv_SQLBrowserOpenGetSchemaItem(int32_t connection, const Entry* schema,
                                                      int32_t columnCount, const char16_t* table,
                                                      char16_t quote);
// Unlinks the browser from its connection, releases its result and frees it: 1; 0 for NULL.
QVS_DB_API int32_t qv_SQLBrowserClose(SQLBrowser* browser);
// Releases the browser's own result and frees it without unlinking it or asking its connection
// (for a browser whose connection is already closed): 1; 0 for NULL.
QVS_DB_API int32_t qv_SQLBrowserClose2(SQLBrowser* browser);
// Closes every browser of the connection on this thread: 1; 0 for id 0.
QVS_DB_API int32_t qv_SQLBrowserCloseAll(int32_t connection);
// Closes every browser of the connection, then the connection: 1; 0 for id 0.
QVS_DB_API int32_t qv_SQLBrowserDisconnect(QWidget* ignored, int32_t connection);
// Reads a property of column index into out (a text buffer or an int32 slot, see the ids). The
// column count; 0 for a NULL browser, an unknown id or an index out of range.
QVS_DB_API int32_t qv_SQLBrowserGetProperty(SQLBrowser* browser, int32_t id, int32_t index,
                                            void* out, char16_t quote);
// Sets a property of column index from value (a text or an int16, see the ids). The column count
// (also when the index is out of range and nothing changed); 0 for a NULL browser or an id that
// cannot be set.
QVS_DB_API int32_t qv_SQLBrowserSetProperty(SQLBrowser* browser, int32_t id, int32_t index,
                                            const void* value, char16_t quote);
// The first column whose unquoted name equals name without regard to case; 0 when none.
QVS_DB_API int32_t qv_SQLBrowserColFromName(SQLBrowser* browser, const char16_t* name,
                                            char16_t quote);
// The first column of that level; 0 when the level is not 1..maximum or no column has it.
QVS_DB_API int32_t qv_SQLBrowserGetColumnFromLevel(SQLBrowser* browser, int32_t level);
// Sets condition value (NULL empties it) and operator of the first column of that level (level
// 0: every column of level 0; a level above the column count: every column). The column count.
QVS_DB_API int32_t qv_SQLBrowserSetValue(SQLBrowser* browser, int32_t level, const char16_t* text,
                                         int32_t op);
// The same selection, for the new value. The column count.
QVS_DB_API int32_t qv_SQLBrowserSetNewValue(SQLBrowser* browser, int32_t level,
                                            const char16_t* text);
// Copies the condition value (new value) of the first column of that level into out, which holds
// the size that SQLBROWSER_PROP_VALUESIZE (NEWVALUESIZE) gives; the operator into *op when given.
// The length; 0 (out emptied) when no column has the level, the level is above the column count
// or out is NULL.
QVS_DB_API int32_t qv_SQLBrowserGetValue(SQLBrowser* browser, int32_t level, char16_t* out,
                                         int32_t* op);
QVS_DB_API int32_t qv_SQLBrowserGetNewValue(SQLBrowser* browser, int32_t level, char16_t* out);
// The generators replace out with their text and return its length. A condition value or a new
// value that is not of its column type's form makes them give 0 and an empty text: a statement
// is never written without one of its conditions.
// "SELECT alias.col , ... FROM [full name ]alias" and the conditions.
QVS_DB_API int32_t qv_SQLBrowserGenSelect(SQLBrowser* browser, std::u16string& out,
                                          char16_t quote);
// The values of the level's column under the conditions of the levels above it (the conditions
// of deeper levels are cleared): SELECT, FROM, WHERE, GROUP BY and ORDER BY that column. 0 for a
// level of 0 or less (the level is lowered to the maximum first).
QVS_DB_API int32_t qv_SQLBrowserGenLevelSelect(SQLBrowser* browser, int32_t level,
                                               std::u16string& out, char16_t quote);
// " WHERE alias.col op value AND ..." for the columns with an operator; "" when none; -1 (out
// empty) when a value is not of its type's form.
QVS_DB_API int32_t qv_SQLBrowserGenWhere(SQLBrowser* browser, std::u16string& out,
                                         char16_t quote);
// INSERT of the columns with a non-empty new value (long binary columns left out); 0 when none.
QVS_DB_API int32_t qv_SQLBrowserGenInsert(SQLBrowser* browser, std::u16string& out,
                                          char16_t quote);
// UPDATE of the columns with a non-empty new value (long binary columns left out) under the
// conditions; 0 and an empty text when no column has a new value or there is no condition.
QVS_DB_API int32_t qv_SQLBrowserGenUpdate(SQLBrowser* browser, std::u16string& out,
                                          char16_t quote);
// DELETE under the conditions; 0 and an empty text when there is no condition.
QVS_DB_API int32_t qv_SQLBrowserGenDelete(SQLBrowser* browser, std::u16string& out,
                                          char16_t quote);
// Runs the text on the browser's connection (qv_SQLQuery) and keeps the result as the browser's
// (shared with the connection until one of them lets it go). qv_SQLQuery's result; 0 for a NULL
// browser or one without a connection.
QVS_DB_API int32_t qv_SQLBrowserExecCmd(SQLBrowser* browser, const char16_t* sql, int32_t growth,
                                        int32_t block);
// Release the browser's result (through the connection while it shares it / directly): 0.
QVS_DB_API int32_t qv_SQLBrowserFlushResultSet(SQLBrowser* browser);
QVS_DB_API int32_t qv_SQLBrowserFlushResultSet2(SQLBrowser* browser);
// The snapshot readers of the same names on the browser's result; 0 or NULL for a NULL browser.
QVS_DB_API int32_t qv_SQLBrowserGetNbRows(SQLBrowser* browser);
QVS_DB_API int32_t qv_SQLBrowserGetNbCols(SQLBrowser* browser);
QVS_DB_API const char16_t* qv_SQLBrowserGetColName(SQLBrowser* browser, int32_t column);
QVS_DB_API const char16_t* qv_SQLBrowserGetItem(SQLBrowser* browser, int32_t row, int32_t column);
QVS_DB_API int32_t qv_SQLBrowserGetItemSize(SQLBrowser* browser, int32_t row, int32_t column);
QVS_DB_API ColDesc* qv_SQLBrowserGetColDesc(SQLBrowser* browser, int32_t column);
QVS_DB_API int32_t qv_SQLBrowserGetColWidth(SQLBrowser* browser, int32_t column);
// A block of the shared heap for SQL texts (NULL when out of memory); freed with BrowserFreeMem,
// which ignores NULL.
QVS_DB_API void* BrowserAllocMem(int32_t size);
QVS_DB_API void BrowserFreeMem(void* block);
// Decodes the first *length characters of base64 text (characters outside the alphabet are
// skipped) into a new zero-filled block of *length + 1 bytes, which the caller frees with qv_Free;
// *length becomes the decoded byte count. NULL (length 0) for NULL arguments or no memory.
QVS_DB_API void* Base64Decode(const char* text, int32_t* length);

// ---- Schema catalogue --------------------------------------------------------------------------
// The catalogue as a list of names kept per connection (the schema list: qv_Malloc texts, one
// pointer per element, items numbered from 1) and as catalogue snapshots that the caller owns.

// List kinds of qv_SQLGetSchema besides the ODBC information ids 2, 13, 16, 17, 39, 40, 42, 45, 47
// (data-source, server, database and DBMS name, owner, procedure, qualifier and table terms, user
// name), which give their one text.
enum SQLSchemaKind : int32_t {
    SQLSCHEMA_DATASOURCES = 778,   // every data-source name of the environment
    SQLSCHEMA_TABLES = 779,        // tables and views ("qualifier.owner" in the name narrows them)
    SQLSCHEMA_COLUMNS = 780,       // name and SQL type (decimal) of each column of the named table
    SQLSCHEMA_QUALIFIERS = 781,    // qualifiers of tables and views, duplicates removed
    SQLSCHEMA_OWNERS = 782,        // owners in the named qualifier, duplicates removed
    SQLSCHEMA_SYSTEMTABLES = 783,  // system tables
};

// A connection's node definition; nothing in the system makes one, they are only released.
struct NodeDef;

// Fills the connection's schema list (the previous list freed first): the item count (two per
// column for SQLSCHEMA_COLUMNS); -1 when the catalogue gave no row or the information text is
// empty; 0 for an ODBC error (on the error list) or a kind not listed; -2 pending; -3 no thread
// context or memory; -4 another step of the connection is pending.
QVS_DB_API int32_t qv_SQLGetSchema(int32_t connection, int32_t kind, const char16_t* name);
// qv_SQLGetSchema(connection, SQLSCHEMA_TABLES, name).
QVS_DB_API int32_t qv_SQLTableList(int32_t connection, const char16_t* name);
// The connection's schema list (owned by the connection), or NULL.
QVS_DB_API Entry* qv_GetSchema(int32_t connection);
// The text of item (1-based, low 16 bits used); "" (never NULL) out of range.
QVS_DB_API const char16_t* qv_SQLGetSchemaItem(const Entry* list, int32_t item);
// Copies the item of the connection's list (or "") into out (256 units); returns its length.
QVS_DB_API int32_t qv_SQLTableItem(int32_t connection, int32_t item, char16_t* out);
// Appends a qv_Malloc copy of text to *list: 1, or 0 when out of memory.
QVS_DB_API int32_t qv_GetSchemaString(Entry** list, const char16_t* text);
// Frees every item's text and the list.
QVS_DB_API void qv_FreeSchema(Entry* list);
// The driver's name of a type named as the keyword table names them ("integer", "varchar", ...)
// in the thread's text buffer (valid until the thread's next such call); "" for an unknown name
// or a failure.
QVS_DB_API const char16_t* qv_SQLGetTypeInfo(int32_t connection, const char16_t* typeName);
// The first (first != 0) or next data source of the environment: name into 33 units, description
// into 256 units when given. 1 when one was returned, else 0.
QVS_DB_API int32_t qv_GetDataSourceName(int32_t first, char16_t* name, char16_t* description);
// Splits "qualifier.owner.table" (from the right) into three buffers of 256 units; a part that
// does not fit is cut.
QVS_DB_API void qv_SplitTableName(const char16_t* name, char16_t* qualifier, char16_t* owner,
                                  char16_t* table);
// The result of a catalogue function as a snapshot the caller releases: kind 1 tables (second:
// table types), 2 columns (second: column), 3 procedures, 4 best row id, 5 primary keys, 6 foreign
// keys (second: the foreign-key table). NULL on failure or for a name part longer than 511 or a
// second text longer than 255 characters.
QVS_DB_API SnapShot* qv_SysSnapShotBuild(int32_t connection, int32_t kind, const char16_t* name,
                                         const char16_t* second);
QVS_DB_API SnapShot* qv_BuildTablesSnapShot(int32_t connection);
QVS_DB_API SnapShot* qv_BuildColumnsSnapShot(int32_t connection, const char16_t* table);
QVS_DB_API SnapShot* qv_BuildProceduresSnapShot(int32_t connection);
QVS_DB_API SnapShot* qv_BuildIndexesSnapShot(int32_t connection, const char16_t* table);
// Row counts of catalogue snapshots.
QVS_DB_API int32_t qv_GetNumberOfTables(const SnapShot* snapshot);
QVS_DB_API int32_t qv_GetNumberOfColumns(const SnapShot* snapshot);
QVS_DB_API int32_t qv_GetNumberOfProcedures(const SnapShot* snapshot);
QVS_DB_API int32_t qv_GetNumberOfIndexes(const SnapShot* snapshot);
// Cells of a row (valid as qv_SnapShotGetItem says): table name (column 3); column 4, which is
// the table type of a tables snapshot and the column name of a columns snapshot; qualifier, owner
// and remarks (columns 1, 2, 5; NULL for a row of 0 or less).
QVS_DB_API const char16_t* qv_GetTableName(SnapShot* snapshot, int32_t row);
QVS_DB_API const char16_t* qv_GetTableType(SnapShot* snapshot, int32_t row);
QVS_DB_API const char16_t* qv_GetColumnName(SnapShot* snapshot, int32_t row);
QVS_DB_API const char16_t* qv_GetTableQualifier(SnapShot* snapshot, int32_t row);
QVS_DB_API const char16_t* qv_GetTableOwner(SnapShot* snapshot, int32_t row);
QVS_DB_API const char16_t* qv_GetTableRemarks(SnapShot* snapshot, int32_t row);
// 1 when column 4 is "TABLE", "VIEW" or "SYSTEM TABLE" (without regard to case), else 0.
QVS_DB_API int32_t qv_IsTable(SnapShot* snapshot, int32_t row);
QVS_DB_API int32_t qv_IsView(SnapShot* snapshot, int32_t row);
QVS_DB_API int32_t qv_IsSystemTable(SnapShot* snapshot, int32_t row);
// In a columns snapshot, cells of the row of that column: type name, precision, size, required
// (nullable) and remarks (columns 6, 7, 8, 11, 12); NULL when there is no such row.
QVS_DB_API const char16_t* qv_GetColumnType(SnapShot* snapshot, const char16_t* column);
QVS_DB_API const char16_t* qv_GetColumnPrecision(SnapShot* snapshot, const char16_t* column);
QVS_DB_API const char16_t* qv_GetColumnSize(SnapShot* snapshot, const char16_t* column);
QVS_DB_API const char16_t* qv_GetColumnRequired(SnapShot* snapshot, const char16_t* column);
QVS_DB_API const char16_t* qv_GetColumnRemarks(SnapShot* snapshot, const char16_t* column);
// A procedure's name (column 3), cut in place at its first ";" or else at its first "(Para".
QVS_DB_API const char16_t* qv_GetProcedureName(SnapShot* snapshot, int32_t row);
// In a procedures snapshot, cells of the row of that procedure: qualifier, owner, remarks and type
// (columns 1, 2, 7, 8); NULL when there is no such row.
QVS_DB_API const char16_t* qv_GetProcedureQualifier(SnapShot* snapshot, const char16_t* procedure);
QVS_DB_API const char16_t* qv_GetProcedureOwner(SnapShot* snapshot, const char16_t* procedure);
QVS_DB_API const char16_t* qv_GetProcedureRemarks(SnapShot* snapshot, const char16_t* procedure);
QVS_DB_API const char16_t* qv_GetProcedureType(SnapShot* snapshot, const char16_t* procedure);
// Column 2 of a best-row-id snapshot.
QVS_DB_API const char16_t* qv_GetIndexName(SnapShot* snapshot, int32_t row);
// Release the snapshot: qv_SnapShotRelease's result, 0 for NULL.
QVS_DB_API int32_t qv_FreeTablesSnapShot(SnapShot* snapshot);
QVS_DB_API int32_t qv_FreeColumnsSnapShot(SnapShot* snapshot);
// Releases the connection's node definitions and row browsers, then disconnects it: 1; 0 for id
// 0.
QVS_DB_API int32_t qv_SchemaDisconnect(QWidget* ignored, int32_t connection);
// Unlinks the node definition from its connection, releases its snapshot, closes its browser and
// frees it: 1; 0 for NULL.
QVS_DB_API int32_t qv_NodeDefRelease(NodeDef* definition);
// Releases every node definition of the connection on this thread: 1; 0 for id 0.
QVS_DB_API int32_t qv_NodeDefReleaseAll(int32_t connection);
// Rows of the node definition's snapshot; 0 for NULL.
QVS_DB_API int32_t qv_NodeDefGetRow(const NodeDef* definition);

// ---- Hosts and profile files -------------------------------------------------------------------
// A host is a place views come from: a folder of profile files ("config" in the folder of the
// program), a host profile file in it, a system connection string kept there and a registry of
// data sources whose lock is the host's lock. The module's own view and table profile files are
// UTF-16 INI files named "v" or "t" + hexadecimal time + ".qvs" in the profile folder.
struct Workspace;

// One host (a qv_Malloc block from qvh_NewHost). The program reads openViewCount and changes it
// only between qvh_LockHost and qvh_UnlockHost; everything else goes through the qvh_ functions.
struct Host {
    void* module;                  // load address of the module that made the host
    int32_t spare;                 // 0
    int32_t treeMode;              // copied into each view record: 0 TreeView items, else TreeItems
    int32_t viewCount;             // records in views
    int32_t openViewCount;         // views opened on the host; 0 again when the views are released
    Workspace* views;              // qv_Malloc array of viewCount records; NULL when none
    void* systemRepository;        // forgotten, never set, by the module
    int32_t systemConnection;      // connection id; forgotten (not disconnected) by the module
    SnapShot* viewsSnapshot;       // one row per view; nothing in the system fills it
    char16_t* hostName;            // qv_Malloc texts, NULL when unset
    char16_t* profileFolder;       // folder of the host's profile files, without a final '/'
    char16_t* profilePath;         // profileFolder + "/" + the host profile file name
    char16_t* systemConnectionString;  // from the host profile ("CONNECTION" /
                                       // "SystemConnectionString")
    char16_t* systemSourceName;    // its "DSN=" value
    DataSrcInfo registry;          // the host's data sources; its lock is the host's lock
};

// A new host (qvh_InitHost with this module's load address as module), released with
// qvh_ReleaseHost; NULL when out of memory. profileFile names the host profile in the profile
// folder; the profile folder is the user's configuration folder ($XDG_CONFIG_HOME, else
// ~/.config) + "/Quorvane" when inUserFolder is set, else "config" in the folder of the program.
QVS_DB_API Host* qvh_NewHost(void* ignored, int32_t treeMode, const char16_t* profileFile,
                             BOOL inUserFolder);
// Sets the host up as qvh_NewHost describes (creating the profile folder when it is missing) and
// reads its system connection string; every other field 0.
QVS_DB_API void qvh_InitHost(Host* host, void* module, int32_t treeMode,
                             const char16_t* profileFile, BOOL inUserFolder);
// Forgets the system connection and repository (no disconnect), frees the texts and the registry
// and the host. Release its views first (qvh_ReleaseViews or qvh_ReleaseViewsSnapShot).
QVS_DB_API void qvh_ReleaseHost(Host* host);
// Take and leave the host's lock (the registry's), under which the program changes
// openViewCount. Nothing for NULL.
QVS_DB_API void qvh_LockHost(Host* host);
QVS_DB_API void qvh_UnlockHost(Host* host);
// One record per row of the views snapshot, each set up by qvw_Init: 1; 0 without snapshot or
// rows or memory.
QVS_DB_API int32_t qvh_InitViews(Host* host);
// 1 when the views snapshot has rows.
QVS_DB_API int32_t qvh_ViewsAvailable(Host* host);
// The record at index (from 0), or the record of that view name (records sorted by view name
// without regard to case); NULL when none.
QVS_DB_API Workspace* qvh_GetViewFromIndex(Host* host, int32_t index);
QVS_DB_API Workspace* qvh_GetView(Host* host, const char16_t* viewName);
// Empties the record's tree and closes its view and user connection. When the record owns its
// tree window, the window is deleted and the record's lock too: 1. Otherwise the tree window
// (as a number; 0 when none), which is left alone.
QVS_DB_API intptr_t qvh_CloseView(Workspace* record);
// qvh_CloseView and qvw_Release of every record, then the array is freed and the counts are 0.
QVS_DB_API void qvh_ReleaseViews(Host* host);
// With a views snapshot: qvh_ReleaseViews and the snapshot released: 1; else 0.
QVS_DB_API int32_t qvh_ReleaseViewsSnapShot(Host* host);
// Forgets the system connection and repository: 1 when there was a connection.
QVS_DB_API int32_t qvh_CloseSystemConnection(Host* host);
// Forgets the system repository; returns the host.
QVS_DB_API Host* qvh_CloseSystemRepository(Host* host);
// profileFolder + "/" + file (file may be empty) into out (QV_MAX_PATH units), or a new qv_Malloc
// text when out is NULL. NULL without a profile folder or when the path does not fit.
QVS_DB_API char16_t* qvh_GetProfile(Host* host, char16_t* out, const char16_t* file);
// Creates a new, empty view (table) profile file with a unique name in the profile folder; its
// full path and name go to path and name (QV_MAX_PATH units each). 1; 0 without a profile
// folder, when no free name was found or the file could not be created.
QVS_DB_API int32_t qvh_GetUniqueViewProfile(Host* host, char16_t* path, char16_t* name);
QVS_DB_API int32_t qvh_GetUniqueTableProfile(Host* host, char16_t* path, char16_t* name);
// Reads the system connection string and its source name from the profile file (NULL: the host
// profile).
QVS_DB_API void qvh_LoadSystemConnectionStr(Host* host, const char16_t* profileFile,
                                            int32_t ignored);
// Writes a non-empty system connection string to the profile file (NULL: the host profile),
// without its password attributes.
QVS_DB_API void qvh_SaveSystemConnectionStr(Host* host, const char16_t* profileFile,
                                            int32_t ignored);
// Replace a text with a copy; NULL or empty clears it.
QVS_DB_API void qvh_SetHostName(Host* host, const char16_t* text);
QVS_DB_API void qvh_SetSystemSourceName(Host* host, const char16_t* text);
QVS_DB_API void qvh_SetSystemConnectionStr(Host* host, const char16_t* text);

// ---- Workspace records -------------------------------------------------------------------------
// A workspace record holds one opened view: its texts and profile files, the user connection it
// reads data through, the root entry of its view definition, the tree of view-tree nodes built
// for it with the display items that show it (TreeView items of a tree window, or TreeItems), and
// a snapshot pool. The program embeds records and reads and writes some fields directly, so the
// field order is part of the interface. Texts are qv_Malloc blocks owned by the record, NULL when
// unset. The module takes no lock for a record: it is used on the user-interface thread.

// One {RDN text, row} pair of a pooled snapshot's index.
struct SnapPoolRdn {
    char16_t* rdn;  // qv_Malloc text owned by the pool; may be NULL
    int32_t row;    // 1-based row of the snapshot
};

// One element of a snapshot pool (the pool's array is sorted by node, then entry, as addresses).
struct SnapPoolEntry {
    int32_t refCount;       // requests not yet released
    ViewTreeNode* node;     // the node the snapshot belongs to (key); NULL once evicted
    ViewTreeNode* parent;   // the node's parent when loaded
    tagDEF_ENTRY* entry;    // the entry whose command was run (key)
    int32_t entryId;        // the entry's ID when loaded
    SnapShot* snapshot;     // owned by the pool; NULL while not loaded
    int32_t rows;           // of the snapshot
    int32_t columns;
    int32_t leafFlag;       // what qvwn_GetLeafNode_SnapShot reported
    uint64_t lastUse;       // the pool's use sequence number of the latest request
    SnapPoolRdn* rdnIndex;  // qv_Malloc array of rows pairs sorted by text; NULL without rows
};

// The snapshot cache of a record: snapshots of leaf nodes loaded on request, counted while used
// and evicted least recently used first once more than highWater are loaded.
struct SnapPoolInfo {
    std::recursive_mutex* lock;  // made by qv_InitSnapPoolInfo, deleted by qv_ReleaseSnapPoolInfo
    int32_t highWater;           // 20
    int32_t lowWater;            // 10
    int32_t loadedCount;         // snapshots loaded now
    int32_t entryCount;          // elements in entries
    Entry* entries;              // of SnapPoolEntry; NULL when empty
    uint64_t useSequence;        // last sequence number handed to a request
};

struct Workspace {
    std::recursive_mutex* lock;   // the program's, for a record without a tree window; deleted by
                                  // qvh_CloseView when the record owns its window; never entered
    int32_t ownsWindow;           // non-zero: qvh_CloseView deletes the tree window
    int32_t treeMode;             // 0: display items are TreeView items; else TreeItem records
    Host* host;                   // the record's host
    QWidget* programWindow;       // set by the program; not read by the module
    QWidget* treeWindow;          // the TreeView window (written by the program); may be NULL
    void* rootItem;               // display item of the root node (HTREEITEM or TreeItem*)
    int32_t busy;                 // 1 while the tree is emptied or the window destroyed
    int32_t openCount;            // views opened on the record (qvw_SetViewOpen only)
    int32_t spare10;              // cleared when the view closes
    int32_t viewId;               // the program sets 1 when it opens a view
    int32_t spare12;
    int32_t spare13;              // -1
    int32_t userConnection;       // connection id of the view's data; 0 when none
    int32_t viewKind;             // 4096 for a view opened from a view definition
    int32_t spare16;              // cleared when the view closes
    char16_t* viewProfilePath;    // full path of the view's profile file
    char16_t* tableProfilePath;   // full path of the data source's table profile file
    char16_t* viewName;
    char16_t* owner;
    char16_t* description;
    char16_t* viewType;
    char16_t* tableName;
    char16_t* userSourceName;     // data-source name of the user connection
    char16_t* userConnectionString;
    int32_t levelImageBase;       // first level image in the tree's image lists
    uint32_t resultFlags;         // the program's (0x1000 while the table pane shows node rows);
                                  // cleared when the view closes
    tagDEF_ENTRY* rootEntry;      // root entry of the view definition; not owned
    ViewTreeNode* rootNode;       // root of the view's tree; owned
    Entry* viewNodes;             // of tagDEF_ENTRY pointers; the array owned, the entries not
    int32_t spare31;
    int32_t spare32;
    int32_t spare33;
    SnapPoolInfo snapPool;        // the record's snapshot cache
};

// Every function does nothing and gives 0 or NULL for a NULL record.

// Sets every field to its start value, links the record to host (may be NULL), sets up the
// snapshot pool and loads the user profile from the host profile.
QVS_DB_API void qvw_Init(Workspace* record, Host* host);
// Frees the texts, the tree of view-tree nodes, the view-node array and the snapshot pool, and
// forgets the root entry. The user connection is not closed: close it first.
QVS_DB_API void qvw_Release(Workspace* record);
// Replace a text with a copy; NULL or empty clears it.
QVS_DB_API void qvw_SetViewName(Workspace* record, const char16_t* text);
QVS_DB_API void qvw_SetOwner(Workspace* record, const char16_t* text);
QVS_DB_API void qvw_SetDescription(Workspace* record, const char16_t* text);
QVS_DB_API void qvw_SetViewType(Workspace* record, const char16_t* text);
QVS_DB_API void qvw_SetTableName(Workspace* record, const char16_t* text);
QVS_DB_API void qvw_SetUserSourceName(Workspace* record, const char16_t* text);
QVS_DB_API void qvw_SetUserConnectionStr(Workspace* record, const char16_t* text);
QVS_DB_API void qvw_SetViewProfilePath(Workspace* record, const char16_t* text);
QVS_DB_API void qvw_SetTableProfilePath(Workspace* record, const char16_t* text);
// Reads (writes) the user profile, section "CONNECTION" keys "qvViewConnectionString",
// "qvViewName" and "qvTableName", of the profile file (NULL: the host profile). Saving needs a
// connection string (and, for the host profile, a view name); password attributes of the
// connection string are never written.
QVS_DB_API void qvw_LoadUserProfile(Workspace* record, const char16_t* profileFile);
QVS_DB_API void qvw_SaveUserProfile(Workspace* record, const char16_t* profileFile);
// The connection string to use, as a new qv_Malloc text the caller frees: with a root entry
// "DSN=" + its DataSourceName (also stored as the record's string; a name holding ';', '{' or '}'
// or too long for 255 units is refused), else the stored string. NULL when there is none.
QVS_DB_API char16_t* qvw_GetUserConnectionStr(Workspace* record);
// Connects (or reconnects) the user connection and keeps the completed connection string and the
// source name: the connection id, or 0 with *error -2001 (no connection string) or -2002 (the
// connection failed; the reason is on the thread's error list).
QVS_DB_API int32_t qvw_OpenUserConnection(Workspace* record, QWidget* owner, int32_t completion,
                                          int32_t loginTimeout, int32_t queryTimeout,
                                          int32_t ignored, int32_t* error);
// Disconnects (with its browsers) and forgets the user connection: 1 when one was closed.
QVS_DB_API int32_t qvw_CloseUserConnection(Workspace* record);
// open != 0: one opener more (a count of 0x7FFFFFFF or below 0 becomes 1); 0: one less, not
// below 0. The new count.
QVS_DB_API int32_t qvw_SetViewOpen(Workspace* record, int32_t open);
// Closes the view: counts and result flags 0, the user connection closed when disconnect is set,
// the tree of view-tree nodes and the view-node array released, pooled snapshots unloaded. The
// root entry stays. 1 when there was a root node.
QVS_DB_API int32_t qvw_CloseView(Workspace* record, int32_t disconnect);
// 1 when the item is not NULL, the view is open and, in TreeView mode, the record is not busy and
// has a tree window.
QVS_DB_API int32_t qvw_IsViewItemValid(Workspace* record, void* item);
// 1 when the item is valid and its node has no row and holds the record's root entry, whose
// ParentID is -1.
QVS_DB_API int32_t qvw_IsRootFolder(Workspace* record, void* item);
// Level of the node's entry while the view is open, else 0.
QVS_DB_API int32_t qvw_GetLevel(Workspace* record, ViewTreeNode* node);
// Shows the rows of the table node an item shows, when the record is usable.
QVS_DB_API void qvw_ExpandTableNode(Workspace* record, void* item);
// A new view-tree node under parent (NULL: the new root; the old root is released), placed before
// the first child whose display value over columns is not below text when sorted is set and
// unsorted is not, else last. NULL when it cannot be made. Released with its tree.
QVS_DB_API ViewTreeNode* qvw_BuildValueNode(Workspace* record, ViewTreeNode* parent,
                                            tagDEF_ENTRY* entry, int32_t kind, int32_t row,
                                            const char16_t* text, int32_t sorted,
                                            const Entry* columns, int32_t unsorted);
// The same, placed as the parent's first child.
QVS_DB_API ViewTreeNode* qvw_BuildValueNodeWithFirstChild(Workspace* record, ViewTreeNode* parent,
                                                          tagDEF_ENTRY* entry, int32_t kind,
                                                          int32_t row, const char16_t* ignored1,
                                                          int32_t ignored2,
                                                          const Entry* ignored3);
// Removes the display items of the record's tree (the root TreeItem in tree-item mode; the root
// tree item and its children in the tree window).
QVS_DB_API void qvw_TreeViewEmpty(Workspace* record);
// Runs "SELECT DISTINCT 'testdata' AS testalias FROM table" (without a table, no FROM) on the user
// connection: 1 when it gives exactly one row (the table has a row), 0 otherwise, -1 when it
// fails or there is no user connection.
QVS_DB_API int32_t qvw_TestConstTable(Workspace* record, char16_t quote, const char16_t* table);
// Find or create the profile file of the view (of the user data source) through the host
// profile; 1 when its path is set. A file name found in the host profile must be a plain name
// (no separator, not "." or ".."); a file that cannot be created gives 0.
QVS_DB_API int32_t qvw_GetViewProfile(Workspace* record);
QVS_DB_API int32_t qvw_GetTableProfile(Workspace* record);
// 1 when every entry of the view-node array after the first is linked into a tree (or the array
// has at most one element).
QVS_DB_API int32_t qvw_IsBuildViewNodesCompleted(Workspace* record);
// Removes and releases every entry after the first that is not linked into a tree.
QVS_DB_API void qvw_RemoveUnwantedViewNodes(Workspace* record);
// Links the array's entries (sorted by ParentID, then ID; the root entry first) under their
// parents in the root entry's tree.
QVS_DB_API void qvw_BuildViewNodes(Workspace* record);
// View type "View", view kind 4096; view name, owner, description and connection string cleared.
// Returns 0.
QVS_DB_API int32_t qvw_VerifyView(Workspace* record);
// Sets *id to 0 and returns 0.
QVS_DB_API int32_t qvw_GetDataSourceConnectionID(Workspace* record, int32_t ignored, int32_t* id);
// Do nothing: the caller keeps its own lock.
QVS_DB_API void qvw_Lock(Workspace* record);
QVS_DB_API void qvw_Unlock(Workspace* record);
QVS_DB_API void qvw_LockTreeView(Workspace* record);
QVS_DB_API void qvw_UnlockTreeView(Workspace* record);

// ---- Snapshot pool -----------------------------------------------------------------------------
// The pool's snapshots belong to the pool: callers do not release them. Every function holds the
// pool's lock while it works.

// Makes the lock, marks 20 and 10, an empty array: 0.
QVS_DB_API int32_t qv_InitSnapPoolInfo(SnapPoolInfo* pool);
// Unloads everything and deletes the lock.
QVS_DB_API void qv_ReleaseSnapPoolInfo(SnapPoolInfo* pool);
// The snapshot of (node, entry), loaded by the entry's node command on the record's user
// connection when needed; its reference count goes up; the leaf flag into *leaf when given. NULL
// when it cannot be loaded.
QVS_DB_API SnapShot* qv_SnapPoolGetSnapShot(SnapPoolInfo* pool, Workspace* record,
                                            ViewTreeNode* node, tagDEF_ENTRY* entry,
                                            int32_t* leaf, int32_t growth, char16_t quote);
// Lowers the reference count (not below 0) and returns the snapshot; NULL when there is no such
// element or it is not loaded.
QVS_DB_API SnapShot* qv_SnapPoolReleaseSnapShot(SnapPoolInfo* pool, ViewTreeNode* node,
                                                tagDEF_ENTRY* entry);
// Unloads the snapshot once nobody uses it, waiting 3 s between tries (at most 60): 1 when
// unloaded or not loaded, 0 when still in use.
QVS_DB_API int32_t qv_SnapPoolReloadSnapShot(SnapPoolInfo* pool, ViewTreeNode* node,
                                             tagDEF_ENTRY* entry, int32_t tries);
// Unloads every snapshot and empties the pool.
QVS_DB_API void qv_SnapPoolReleaseAllSnapShots(SnapPoolInfo* pool);
// The {RDN, row} pair of the pooled snapshot whose RDN equals rdn (case-sensitive); NULL when none.
QVS_DB_API SnapPoolRdn* qv_SnapPoolGetSnapShotRdnEntry(SnapPoolInfo* pool, ViewTreeNode* node,
                                                       tagDEF_ENTRY* entry, const char16_t* rdn);

// ---- SELECT generation from entries ------------------------------------------------------------
// Node commands: a statement's parameter markers {?Name} get the key values of the row nodes
// above a node. Every marker is filled in one pass over the statement; inserted values are never
// searched for markers again.

// The SELECT of an entry filled by SQL as a new qv_Malloc text the caller frees; NULL for a NULL
// or label entry, an empty select list or FROM list, or a statement longer than 8191 characters.
// The entry is not changed.
QVS_DB_API char16_t* GenerateSelectStmt(const tagDEF_ENTRY* entry, char16_t quote);
// Sets *out to 0, runs the entry's SELECT with the node's key values on the record's user
// connection and returns the snapshot (the caller releases it), or NULL.
QVS_DB_API SnapShot* qvwn_GetLeafNode_SnapShot(Workspace* record, ViewTreeNode* node,
                                               tagDEF_ENTRY* entry, int32_t* out, int32_t growth,
                                               char16_t quote);
// The command (a qv_Malloc text, consumed) with the key values of the node and of each row node
// above it filled in: a new text, or the one passed in when nothing applies.
QVS_DB_API char16_t* qvwt_BuildCommand(ViewTreeNode* node, char16_t* command);
// The command (consumed) with the key values of that row of the node's snapshot filled in.
QVS_DB_API char16_t* qvwt_BuildCommandWithRow(ViewTreeNode* node, char16_t* command, int32_t row);
// The command (consumed) with every {?name} replaced by value (NULL: empty); with isNull an "="
// right before the marker becomes "IS". A new text (also when no marker was found), or the one
// passed in for an empty name or command.
QVS_DB_API char16_t* qvwn_BuildCommand(void* ignored, char16_t* command, const char16_t* name,
                                       const char16_t* value, int32_t isNull);
// Returns command unchanged.
QVS_DB_API char16_t* qvwn_BuildCommand_NodeID(const tagDEF_ENTRY* entry, char16_t* command);
// A new ViewNode (qvwn_NewNode).
QVS_DB_API ViewNode* qvwn_SetNewViewNode(void* ignored1, void* ignored2);

}  // extern "C++"
