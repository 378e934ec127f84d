// The fetch loop: every row of a result set into a snapshot, each value as UTF-16 text packed row by
// row into the snapshot's blocks, long binary values beside the row.
#include "db/query.h"

#include "platform/globalmem.h"
#include "platform/u16.h"

#include "db/odbc.h"

#include <cstring>
#include <string>
#include <string_view>

namespace qvdb {
namespace {

constexpr int32_t kBufferBytes = 128000;
// Units of a text value that the buffer holds besides the terminator.
constexpr size_t kMaxTextUnits = kBufferBytes / sizeof(char16_t) - 1;
// Base64 text of a binary value is cut one unit shorter, as it always was.
constexpr size_t kMaxBase64Units = kMaxTextUnits - 1;

enum class Read { Done, RowEnded, Failed, Pending, NoMemory };

// The descriptors of the result's columns, one qv_Malloc block each. -1 (errors recorded) or -3.
int32_t describeColumns(SQLThreadContext* context, SQLConnection* record, SnapShot* snapshot)
{
    int32_t columns = snapshot->columnCount;
    snapshot->columns = static_cast<ColDesc**>(qv_Calloc(columns, sizeof(ColDesc*)));
    if (!snapshot->columns)
        return -3;
    for (int32_t i = 0; i < columns; ++i) {
        char16_t name[257] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLRETURN rc = SQLDescribeColW(record->statement, SQLUSMALLINT(i + 1),
                                       reinterpret_cast<SQLWCHAR*>(name), 257, &nameLength, &type,
                                       &size, &digits, &nullable);
        if (!SQL_SUCCEEDED(rc)) {
            collectErrors(context->environment, record->handle, record->statement);
            return -1;
        }
        name[256] = 0;
        if (name[0] == u'"')
            qv_StrRmLeadEndQuote(name);
        size_t length = platform::u16len(name);
        auto* desc = static_cast<ColDesc*>(qv_Calloc(1, int32_t(ColDescSize(length))));
        if (!desc)
            return -3;
        desc->sqlType = type;
        desc->columnSize = size > UINT32_MAX ? UINT32_MAX : uint32_t(size);
        desc->decimalDigits = digits;
        desc->nullable = nullable;
        std::memcpy(desc->name, name, (length + 1) * sizeof(char16_t));
        snapshot->columns[i] = desc;
    }
    return 0;
}

// Places a text with its terminator in the row and records its offset. False when no block can be
// had.
bool storeText(SnapShot* snapshot, SnapShotRow* row, int32_t column, const char16_t* text,
               size_t length, int32_t block)
{
    int32_t bytes = int32_t((length + 1) * sizeof(char16_t));
    auto* space = static_cast<BYTE*>(qv_GetSpace(snapshot, row, bytes, block));
    if (!space)
        return false;
    std::memcpy(space, text, length * sizeof(char16_t));
    reinterpret_cast<char16_t*>(space)[length] = 0;
    BYTE* rowStart = snapshot->lockedBase + row->rowOffset;
    reinterpret_cast<int32_t*>(rowStart)[column - 1] = int32_t(space - rowStart);
    return true;
}

// Size of a binary value, asked with an empty buffer; 0 when it has none or cannot be told.
// Drivers answer the empty buffer with SQL_SUCCESS_WITH_INFO (data left) or, like the SQLite
// driver, with SQL_SUCCESS and the whole length still unread; both give the size.
SQLLEN probeBinary(SQLHSTMT statement, int32_t column)
{
    unsigned char none = 0;
    SQLLEN length = 0;
    SQLRETURN rc = SQLGetData(statement, SQLUSMALLINT(column), SQL_C_DEFAULT, &none, 0, &length);
    return SQL_SUCCEEDED(rc) && length > 0 ? length : 0;
}

// A short binary value as base64 text; empty when any step fails.
std::u16string readBase64(SQLHSTMT statement, int32_t column)
{
    std::u16string text;
    SQLLEN length = probeBinary(statement, column);
    if (length <= 0 || length > INT32_MAX)
        return text;
    void* bytes = qv_Malloc(int32_t(length));
    if (!bytes)
        return text;
    SQLLEN got = 0;
    if (SQL_SUCCEEDED(SQLGetData(statement, SQLUSMALLINT(column), SQL_C_DEFAULT, bytes, length,
                                 &got))) {
        int32_t count = got >= 0 && got <= length ? int32_t(got) : int32_t(length);
        if (char* encoded = Base64Encode(bytes, count)) {
            for (const char* p = encoded; *p && text.size() < kMaxBase64Units; ++p)
                text += char16_t(static_cast<unsigned char>(*p));
            qv_Free(encoded);
        }
    }
    qv_Free(bytes);
    return text;
}

// A long binary value into a binary slot of the row: the first two such values take slots 1 and 2,
// every further one slot 3.
void readLongBinary(SQLHSTMT statement, SnapShotRow* row, int32_t column)
{
    SQLLEN length = probeBinary(statement, column);
    if (length <= 0 || length > INT32_MAX)
        return;
    SnapShotBinary* slot = &row->binary[2];
    for (int32_t i = 0; i < 2; ++i) {
        if (row->binary[i].binaryColumn == 0) {
            slot = &row->binary[i];
            break;
        }
    }
    qv_Free(slot->binaryData);
    slot->binaryColumn = column;
    slot->binarySize = int32_t(length);
    slot->binaryData = qv_Malloc(int32_t(length));
    if (!slot->binaryData)
        return;
    SQLLEN got = 0;
    if (!SQL_SUCCEEDED(SQLGetData(statement, SQLUSMALLINT(column), SQL_C_DEFAULT,
                                  slot->binaryData, length, &got))) {
        qv_Free(slot->binaryData);
        *slot = SnapShotBinary{};
    }
}

// A value read from the driver: where its text is and how many units it has. Text values stay in
// the fetch buffer, so that storing them copies each once; the other kinds are formed in scratch.
struct Value {
    const char16_t* text = u"";
    size_t length = 0;
};

// Units of a text value in the fetch buffer, from the driver's indicator: a value that did not fit
// fills the buffer and is cut to whole characters.
size_t bufferedLength(const char16_t* buffer, SQLRETURN rc, SQLLEN indicator)
{
    size_t length = kMaxTextUnits;
    if (indicator >= 0 && size_t(indicator) / sizeof(char16_t) <= kMaxTextUnits)
        length = size_t(indicator) / sizeof(char16_t);
    const bool cut = rc == SQL_SUCCESS_WITH_INFO &&
                     (indicator == SQL_NO_TOTAL ||
                      (indicator >= 0 && size_t(indicator) / sizeof(char16_t) > length));
    if (cut && length > 0 && buffer[length - 1] >= 0xD800 && buffer[length - 1] <= 0xDBFF)
        --length;
    return length;
}

// One column of the current row into value (which may point into scratch or the fetch buffer).
Read readColumn(SQLThreadContext* context, SQLConnection* record, int32_t column, int16_t type,
                std::u16string& scratch, Value& value)
{
    SQLHSTMT statement = record->statement;
    SQLRETURN rc;
    value = Value{};
    scratch.clear();
    switch (type) {
    case SQL_FLOAT:
    case SQL_DOUBLE: {
        double number = 0.0;
        rc = SQLGetData(statement, SQLUSMALLINT(column), SQL_C_DOUBLE, &number, sizeof number,
                        &record->indicator);
        if (rc == SQL_SUCCESS && record->indicator != SQL_NULL_DATA)
            scratch = platform::format16(u"%.15G", number);
        value = {scratch.c_str(), scratch.size()};
        break;
    }
    case SQL_REAL: {
        float number = 0.0f;
        rc = SQLGetData(statement, SQLUSMALLINT(column), SQL_C_FLOAT, &number, sizeof number,
                        &record->indicator);
        if (rc == SQL_SUCCESS && record->indicator != SQL_NULL_DATA)
            scratch = platform::format16(u"%.7G", double(number));
        value = {scratch.c_str(), scratch.size()};
        break;
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
        scratch = readBase64(statement, column);
        value = {scratch.c_str(), scratch.size()};
        return Read::Done;
    case SQL_LONGVARBINARY:
        readLongBinary(statement, record->currentRow, column);
        return Read::Done;
    default: {
        char16_t* buffer = record->statementText;
        buffer[0] = 0;
        while ((rc = SQLGetData(statement, SQLUSMALLINT(column), SQL_C_WCHAR, buffer,
                                kBufferBytes, &record->indicator)) == SQL_STILL_EXECUTING) {
            if (context->asynchronous) {
                record->pendingState = PENDING_READ;
                record->fetchColumn = column;
                return Read::Pending;
            }
        }
        record->pendingState = PENDING_NONE;
        if (SQL_SUCCEEDED(rc) && record->indicator != SQL_NULL_DATA)
            value = {buffer, bufferedLength(buffer, rc, record->indicator)};
        break;
    }
    }
    if (rc == SQL_NO_DATA)
        return Read::RowEnded;
    if (!SQL_SUCCEEDED(rc))
        return Read::Failed;
    return Read::Done;
}

// Trailing blanks go; a time of day stored as a timestamp on the base date shows as the time
// alone. Only that rare case copies the text (into scratch).
void tidyText(Value& value, int16_t type, std::u16string& scratch)
{
    if (type == SQL_TIMESTAMP) {
        std::u16string_view text(value.text, value.length);
        size_t at = text.find(u"1899-12-30 ");
        if (at != std::u16string_view::npos) {
            std::u16string copy(text);
            copy.erase(at, 11);
            size_t start = copy.find_first_not_of(u' ');
            copy.erase(0, start == std::u16string::npos ? copy.size() : start);
            scratch = std::move(copy);
            value = {scratch.c_str(), scratch.size()};
        }
    }
    while (value.length > 0 && value.text[value.length - 1] == u' ')
        --value.length;
}

// Reads the columns of the current row from record->fetchColumn on. 0 when the row is complete
// (or ended early), else a negative code.
int32_t readRow(SQLThreadContext* context, SQLConnection* record, SnapShot* snapshot,
                int32_t block)
{
    std::u16string scratch;
    Value value;
    for (int32_t column = record->fetchColumn; column <= snapshot->columnCount; ++column) {
        record->fetchColumn = column;
        const ColDesc* desc = snapshot->columns[column - 1];
        Read read = readColumn(context, record, column, desc->sqlType, scratch, value);
        if (read == Read::Pending)
            return -2;
        if (read == Read::RowEnded)
            return 0;
        if (read == Read::Failed) {
            collectErrors(context->environment, record->handle, record->statement);
            return -1;
        }
        tidyText(value, desc->sqlType, scratch);
        if (!storeText(snapshot, record->currentRow, column, value.text, value.length, block))
            return -3;
    }
    return 0;
}

// Frees the value buffer and hands the last block back, so that readers lock blocks on demand.
void endFetch(SQLConnection* record, SnapShot* snapshot)
{
    qv_Free(record->statementText);
    record->statementText = nullptr;
    if (snapshot && snapshot->lockedBlock) {
        platform::globalUnlock(snapshot->lockedBlock);
        snapshot->lockedBlock = nullptr;
        snapshot->lockedBase = nullptr;
    }
}

}  // namespace

int32_t fetchRows(SQLThreadContext* context, SQLConnection* record, int32_t limit, int32_t growth,
                  int32_t block)
{
    SnapShot* snapshot = record->result;
    bool resumeRead = false;
    switch (record->pendingState) {
    case PENDING_NONE: {
        snapshot = static_cast<SnapShot*>(qv_Calloc(1, sizeof(SnapShot)));
        if (!snapshot)
            return -3;
        snapshot->columnCount = record->columnCount;
        record->result = snapshot;
        record->resultOwner = nullptr;
        record->statementText = static_cast<char16_t*>(qv_Malloc(kBufferBytes));
        record->currentRow = nullptr;
        if (!record->statementText)
            return -3;
        int32_t described = describeColumns(context, record, snapshot);
        if (described < 0) {
            endFetch(record, snapshot);
            return described;
        }
        break;
    }
    case PENDING_FETCH:
        break;
    case PENDING_READ:
        resumeRead = true;
        break;
    default:
        return -4;
    }
    if (!snapshot || !record->statementText)
        return -3;

    int32_t rows = 0;
    startProgressClock();
    for (;;) {
        if (!resumeRead) {
            SQLRETURN rc;
            while ((rc = SQLFetch(record->statement)) == SQL_STILL_EXECUTING) {
                if (context->asynchronous) {
                    record->pendingState = PENDING_FETCH;
                    return -2;
                }
            }
            record->pendingState = PENDING_NONE;
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc)) {
                endFetch(record, snapshot);
                collectErrors(context->environment, record->handle, record->statement);
                return -1;
            }
            SnapShotRow fresh{};
            fresh.block = snapshot->lockedBlock;
            fresh.rowOffset = -1;
            Entry* grown = qv_EntryAdd(snapshot->rows, &fresh, sizeof fresh, growth);
            if (!grown) {
                endFetch(record, snapshot);
                return -3;
            }
            snapshot->rows = grown;
            record->currentRow = static_cast<SnapShotRow*>(
                qv_EntryGet(grown, qv_EntryGetTotalCount(grown) - 1));
            int32_t offsetBytes = int32_t(sizeof(int32_t)) * snapshot->columnCount;
            void* offsets = qv_GetSpace(snapshot, record->currentRow, offsetBytes, block);
            if (!offsets) {
                endFetch(record, snapshot);
                return -3;
            }
            std::memset(offsets, 0, size_t(offsetBytes));
            snapshot->rowCount += 1;
            record->fetchColumn = 1;
        }
        resumeRead = false;
        int32_t read = readRow(context, record, snapshot, block);
        if (read == -2)
            return -2;
        if (read < 0) {
            endFetch(record, snapshot);
            return read;
        }
        rows += 1;
        qv_SQLSetRowFetched(rows);
        if (limit > 0 && rows >= limit)
            break;
        tickProgress();
        if (qv_SQLGetQueryStatus() == QUERYSTATUS_STOP)
            break;
    }
    endFetch(record, snapshot);
    return 0;
}

}  // namespace qvdb
