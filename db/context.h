// The module's per-thread state and the lookups through which every function reaches it.
#pragma once

#include "db/qvs_db.h"

#include "db/odbc.h"

#include <cstdint>

struct SQLConnection;

// One ODBC diagnostic of the thread's latest failing call (a qv_Malloc block).
struct SQLErrorRecord {
    char16_t state[8];       // SQLSTATE: five characters and the terminator
    int32_t nativeError;     // the driver's native code
    char16_t message[512];   // NUL-terminated; longer messages are cut
    SQLErrorRecord* next;    // NULL for the last record
};

// The state of one thread that uses the module; made on first use, released at thread end or by
// qv_SQLLibStop. Buffers are handed to callers as pointers and stay valid until the same thread
// writes the same buffer again.
struct SQLThreadContext {
    char16_t keyword[256];        // the text returned by qv_SQLGetKeyword
    char16_t text[1025];          // completed connection strings and the empty text of readers
    int32_t asynchronous;         // non-zero: still-executing steps return -2 instead of waiting
    int32_t errorCount;           // records in errors
    SQLHENV environment;          // the module's environment when the context was made; NULL
                                  // once the module freed it
    SQLConnection* connections;   // the thread's connection records, in order of registration
    SQLErrorRecord* errors;       // diagnostics of the latest failing call
};

namespace qvdb {

// The calling thread's context, made on first use; NULL when the module is not started or no
// memory is left.
SQLThreadContext* plainContext();
// The same, with its error list emptied first: every exported call that talks to ODBC or reads a
// connection begins with it, so the list describes the latest failing call only.
SQLThreadContext* cleanContext();
// Releases the context's connection records (dropping their statements, not their connections)
// and its error list.
void releaseContextContents(SQLThreadContext* context);
void freeErrorList(SQLThreadContext* context);

// Reads every diagnostic of the most specific handle given into the thread's error list (which it
// replaces). Returns the last SQLErrorW result.
SQLRETURN collectErrors(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement);

// The environment shared by all threads; NULL before start and after qv_SQLTerminate.
SQLHENV moduleEnvironment();

// Calls the thread's progress hook when one is installed and 50 ms have passed since its last
// call (or since startProgressClock).
void startProgressClock();
void tickProgress();

}  // namespace qvdb
