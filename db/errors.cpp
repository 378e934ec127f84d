// The thread's list of ODBC diagnostics of its latest failing call, and its readers.
#include "db/context.h"

#include "platform/hooks.h"
#include "platform/u16.h"

#include "db/odbc.h"

namespace qvdb {

// Frees the records one by one, reading each next pointer before its record is freed, then resets
// the head and the count so every reader sees an empty list.
void freeErrorList(SQLThreadContext* context)
{
    SQLErrorRecord* record = context->errors;
    while (record) {
        SQLErrorRecord* next = record->next;
        qv_Free(record);
        record = next;
    }
    context->errors = nullptr;
    context->errorCount = 0;
}

// Calls SQLErrorW repeatedly, and each successful call yields the next diagnostic record; the loop
// ends on the first other result or when allocation fails. The old list is freed only when the
// first new record arrives, so a call that yields nothing leaves the previous list and count in
// place. Returns the last result, normally SQL_NO_DATA, or SQL_ERROR without a thread context.
SQLRETURN collectErrors(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement)
{
    SQLThreadContext* context = plainContext();
    if (!context)
        return SQL_ERROR;
    int32_t count = 0;
    SQLErrorRecord* last = nullptr;
    SQLRETURN rc = SQL_NO_DATA;
    for (;;) {
        auto* record = static_cast<SQLErrorRecord*>(qv_Calloc(1, sizeof(SQLErrorRecord)));
        if (!record)
            break;
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        rc = SQLErrorW(environment, connection, statement,
                       reinterpret_cast<SQLWCHAR*>(record->state), &native,
                       reinterpret_cast<SQLWCHAR*>(record->message), 512, &length);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
            qv_Free(record);
            break;
        }
        // Terminates the last unit of each buffer in case the driver filled it completely; 511 is
        // the last index of the 512 units passed.
        record->state[7] = 0;
        record->message[511] = 0;
        record->nativeError = native;
        if (count == 0) {
            freeErrorList(context);
            context->errors = record;
        } else {
            last->next = record;
        }
        last = record;
        ++count;
    }
    // When nothing was collected, errorCount keeps its previous value.
    if (count > 0)
        context->errorCount = count;
    return rc;
}

}  // namespace qvdb

namespace {

// Indexes are 1-based: n = 1 gives the head, and n = 3 follows next twice. An n past the end gives
// null.
const SQLErrorRecord* recordAt(int32_t n)
{
    SQLThreadContext* context = qvdb::plainContext();
    if (!context || n <= 0)
        return nullptr;
    const SQLErrorRecord* record = context->errors;
    while (record && --n > 0)
        record = record->next;
    return record;
}

}  // namespace

int32_t qv_SQLGetError()
{
    SQLThreadContext* context = qvdb::plainContext();
    return context ? context->errorCount : -3;
}

int32_t qv_SQLErrorFlush()
{
    SQLThreadContext* context = qvdb::plainContext();
    if (!context)
        return -3;
    qvdb::freeErrorList(context);
    return 0;
}

const char16_t* qv_SQLErrorText(int32_t n)
{
    const SQLErrorRecord* record = recordAt(n);
    // An empty text for a missing record, so the result can always be shown.
    return record ? record->message : u"";
}

const char16_t* qv_SQLErrorClass(int32_t n)
{
    const SQLErrorRecord* record = recordAt(n);
    return record ? record->state : u"";
}

int32_t qv_SQLErrorCode(int32_t n)
{
    const SQLErrorRecord* record = recordAt(n);
    return record ? record->nativeError : 0;
}

// Shows the last record, which is at index count. Without a context, count is -3 and last is 0, so
// the box shows empty text and code 0.
int32_t qv_SQLErrorMsg(QWidget*)
{
    SQLThreadContext* context = qvdb::plainContext();
    int32_t count = context ? context->errorCount : -3;
    if (count == 0)
        return 0;
    int32_t last = count > 0 ? count : 0;
    std::u16string caption = platform::format16(u"Error %s - %ld", qv_SQLErrorClass(last),
                                                long(qv_SQLErrorCode(last)));
    if (caption.size() > 99)
        caption.resize(99);
    platform::beep(0);
    platform::showMessage(qv_SQLErrorText(last), caption.c_str(), platform::MB_OK);
    return count;
}

int32_t qv_SQLBrowserErrorMsg(QWidget* owner)
{
    return qv_SQLErrorMsg(owner);
}
