// Row browsers: opening one over a table's columns, the connection's list of browsers, the
// properties, levels and values of the columns, running a statement into the browser's result
// and reading it, and the heap blocks the program takes its SQL texts from.
#include "db/browser.h"

#include "platform/u16.h"

#include <cstddef>
#include <string>

namespace qvdb {

SQLConnection* ownerRecord(int32_t connection)
{
    if (connection == 0)
        return nullptr;
    SQLThreadContext* context = plainContext();
    return context ? findConnection(context, connection) : nullptr;
}

namespace {

char16_t closingQuote(char16_t quote)
{
    return quote == u'[' ? u']' : quote;
}

// A heap text of the common library taken over into a string (NULL gives "").
std::u16string takeText(char16_t* text)
{
    std::u16string result(text ? text : u"");
    qv_Free(text);
    return result;
}

}  // namespace

std::u16string quotedName(const char16_t* name, char16_t quote)
{
    if (!name || !*name)
        return {};
    if (!quote)
        return name;
    return takeText(Add_ColumnName_Quotations(name, quote, closingQuote(quote)));
}

// The name without the quote pair; the inverse of quotedName.
std::u16string unquotedName(const char16_t* name, char16_t quote)
{
    if (!name || !*name || !quote)
        return name ? name : u"";
    return takeText(Remove_ColumnName_Quotations(name, quote, closingQuote(quote)));
}

}  // namespace qvdb

using namespace qvdb;

namespace {

constexpr int32_t kNameUnits = 128;
// Value blocks hold at least 512 bytes, so that most values are stored without a new block.
constexpr int32_t kMinValueUnits = 256;

size_t browserBytes(int32_t columns)
{
    return offsetof(SQLBrowser, columns) + size_t(columns + 1) * sizeof(SQLBrowserColumn);
}

// Stores a text in a value block, growing it when the text does not fit; a NULL text empties an
// existing block. False (block unchanged) when no memory is left.
bool storeText(char16_t*& block, int32_t& units, const char16_t* text)
{
    if (!text) {
        if (block)
            block[0] = 0;
        return true;
    }
    int32_t needed = int32_t(platform::u16len(text)) + 1;
    if (!block || units < needed) {
        int32_t grown = needed < kMinValueUnits ? kMinValueUnits : needed;
        auto* bigger = static_cast<char16_t*>(qv_Realloc(block, grown * int32_t(sizeof(char16_t))));
        if (!bigger)
            return false;
        block = bigger;
        units = grown;
    }
    std::char_traits<char16_t>::copy(block, text, size_t(needed));
    return true;
}

// Puts a quoted name into a name field; false (field unchanged) when it does not fit.
bool storeName(SQLBrowserColumn& column, const std::u16string& name)
{
    if (name.size() >= size_t(kNameUnits))
        return false;
    std::char_traits<char16_t>::copy(column.name, name.c_str(), name.size() + 1);
    return true;
}

void freeColumns(SQLBrowser* browser)
{
    for (int32_t i = 0; i <= browser->columnCount; ++i) {
        qv_Free(browser->columns[i].value);
        qv_Free(browser->columns[i].newValue);
    }
}

// Lets the browser's result go: through the connection while the connection shares it (and no
// step of the connection is pending), else directly. The browser's result is NULL afterwards.
void releaseBrowserResult(SQLBrowser* browser)
{
    SQLConnection* record = ownerRecord(browser->connection);
    if (record && record->resultOwner == browser) {
        SnapShot* shared = record->result;
        if (record->pendingState == PENDING_NONE) {
            qv_SnapShotRelease(shared);
            record->result = nullptr;
        }
        // A fetch in progress keeps filling that snapshot: the connection alone owns it now.
        record->resultOwner = nullptr;
        if (browser->result != shared)
            qv_SnapShotRelease(browser->result);
    } else {
        qv_SnapShotRelease(browser->result);
    }
    browser->result = nullptr;
}

// Takes the browser out of any record of this thread that still names it, so that no list or
// result owner points at a browser that is about to be freed.
void forgetInThread(SQLBrowser* browser)
{
    SQLThreadContext* context = plainContext();
    if (!context)
        return;
    for (SQLConnection* record = context->connections; record; record = record->next) {
        if (record->resultOwner == browser) {
            if (record->result == browser->result)
                record->result = nullptr;
            record->resultOwner = nullptr;
        }
        for (SQLBrowser* item = static_cast<SQLBrowser*>(connectionSlot(record, SLOT_FIRST_BROWSER));
             item; item = item->next) {
            if (item == browser) {
                listRemove(record, SLOT_FIRST_BROWSER, SLOT_LAST_BROWSER_LINK, browser);
                break;
            }
        }
    }
}

// The columns that a level selects: every column above the column count, every column of level 0
// for level 0, else the first column of that level.
template <typename Apply>
void forLevel(SQLBrowser* browser, int32_t level, Apply apply)
{
    int32_t n = browser->columnCount;
    for (int32_t i = 1; i <= n; ++i) {
        SQLBrowserColumn& column = browser->columns[i];
        if (level > n || column.level == level) {
            apply(column);
            if (level > 0 && level <= n)
                return;
        }
    }
}

SQLBrowserColumn* firstOfLevel(SQLBrowser* browser, int32_t level)
{
    for (int32_t i = 1; i <= browser->columnCount; ++i) {
        if (browser->columns[i].level == level)
            return &browser->columns[i];
    }
    return nullptr;
}

void setLevel(SQLBrowser* browser, SQLBrowserColumn& column, int16_t level)
{
    column.level = level;
    if (level > browser->maxLevel) {
        browser->maxLevel = level;
        return;
    }
    int32_t highest = 0;
    for (int32_t i = 1; i <= browser->columnCount; ++i) {
        if (browser->columns[i].level > highest)
            highest = browser->columns[i].level;
    }
    browser->maxLevel = highest;
}

// Copies text (NULL: "") into out of units units (at least the terminator).
void copyText(void* out, const char16_t* text, int32_t units)
{
    if (out)
        qv_StrSetText(static_cast<char16_t*>(out), text ? text : u"", units > 0 ? units : 1);
}

void putNumber(void* out, int32_t value)
{
    if (out)
        *static_cast<int32_t*>(out) = value;
}

int32_t valueSize(const char16_t* value)
{
    return value ? int32_t(platform::u16len(value)) + 1 : 0;
}

// The decimal value of a catalogue item as the runtime's wtoi reads it; 1 for a missing item.
int16_t sqlTypeOf(const char16_t* item)
{
    if (!item || !*item)
        return 1;
    const char16_t* p = item;
    while (*p == u' ' || *p == u'\t')
        ++p;
    bool negative = *p == u'-';
    if (*p == u'-' || *p == u'+')
        ++p;
    int32_t value = 0;
    while (*p >= u'0' && *p <= u'9' && value < 100000)
        value = value * 10 + (*p++ - u'0');
    return int16_t(negative ? -value : value);
}

}  // namespace

SQLBrowser* qv_SQLBrowserOpen(int32_t connection, const char16_t* table, char16_t quote)
{
    int32_t items = qv_SQLGetSchema(connection, SQLSCHEMA_COLUMNS, table);
    Entry* list = qv_GetSchema(connection);
    if (items <= 0 || !list)
        return nullptr;
    SQLBrowser* browser = qv_SQLBrowserOpenGetSchemaItem(connection, list, items / 2, table, quote);
    if (!browser)
        return nullptr;
    if (SQLConnection* record = ownerRecord(connection))
        listAppend(record, SLOT_FIRST_BROWSER, SLOT_LAST_BROWSER_LINK, browser);
    return browser;
}

SQLBrowser* qv_SQLBrowserOpenGetSchemaItem(int32_t connection, const Entry* schema,
                                           int32_t columnCount, const char16_t* table,
                                           char16_t quote)
{
    if (columnCount <= 0)
        return nullptr;
    size_t bytes = browserBytes(columnCount);
    if (bytes > size_t(INT32_MAX))
        return nullptr;
    auto* browser = static_cast<SQLBrowser*>(qv_Calloc(1, int32_t(bytes)));
    if (!browser)
        return nullptr;
    browser->connection = connection;
    browser->columnCount = columnCount;

    // Record 0: the alias is the quoted name without the characters an alias cannot hold; the
    // full name is kept only when that removed something.
    SQLBrowserColumn& head = browser->columns[0];
    head.sqlType = 1;
    std::u16string full = quotedName(table, quote);
    std::u16string alias = full;
    bool fits = storeName(head, alias);
    if (fits && qv_SQLBuildAlias(head.name) > 0)
        fits = storeText(head.value, head.valueUnits, full.c_str());
    for (int32_t i = 1; fits && i <= columnCount; ++i) {
        SQLBrowserColumn& column = browser->columns[i];
        column.selectPosition = int16_t(i);
        fits = storeName(column, quotedName(qv_SQLGetSchemaItem(schema, 2 * i - 1), quote));
        column.sqlType = sqlTypeOf(qv_SQLGetSchemaItem(schema, 2 * i));
    }
    // A name too long for its field is refused rather than cut: a cut name would address
    // another table or column.
    if (!fits) {
        freeColumns(browser);
        qv_Free(browser);
        return nullptr;
    }
    return browser;
}

int32_t qv_SQLBrowserClose(SQLBrowser* browser)
{
    if (!browser)
        return 0;
    listRemove(ownerRecord(browser->connection), SLOT_FIRST_BROWSER, SLOT_LAST_BROWSER_LINK,
               browser);
    releaseBrowserResult(browser);
    freeColumns(browser);
    qv_Free(browser);
    return 1;
}

int32_t qv_SQLBrowserClose2(SQLBrowser* browser)
{
    if (!browser)
        return 0;
    forgetInThread(browser);
    qv_SnapShotRelease(browser->result);
    freeColumns(browser);
    qv_Free(browser);
    return 1;
}

int32_t qv_SQLBrowserCloseAll(int32_t connection)
{
    if (connection == 0)
        return 0;
    if (SQLConnection* record = ownerRecord(connection)) {
        while (auto* first = static_cast<SQLBrowser*>(connectionSlot(record, SLOT_FIRST_BROWSER)))
            qv_SQLBrowserClose(first);
    }
    return 1;
}

int32_t qv_SQLBrowserDisconnect(QWidget*, int32_t connection)
{
    if (connection == 0)
        return 0;
    qv_SQLBrowserCloseAll(connection);
    qv_SQLDisconnect(connection);
    return 1;
}

namespace qvdb {

void browserForgetResult(SQLBrowser* browser)
{
    // A browser without a connection keeps what it holds.
    if (browser && browser->connection)
        browser->result = nullptr;
}

}  // namespace qvdb

int32_t qv_SQLBrowserGetProperty(SQLBrowser* browser, int32_t id, int32_t index, void* out,
                                 char16_t quote)
{
    if (!browser)
        return 0;
    int32_t n = browser->columnCount;
    if (index < 0 || index > n)
        return 0;
    SQLBrowserColumn& column = browser->columns[index];
    switch (id) {
    case SQLBROWSER_PROP_NBCOLS:
        putNumber(out, n);
        break;
    case SQLBROWSER_PROP_TABLENAME:
        copyText(out, unquotedName(browser->columns[0].name, quote).c_str(), kNameUnits);
        break;
    case SQLBROWSER_PROP_COLNAME:
        copyText(out, unquotedName(column.name, quote).c_str(), kNameUnits);
        break;
    case SQLBROWSER_PROP_COLTYPE:
        if (index == 0)
            return 0;
        putNumber(out, column.sqlType);
        break;
    case SQLBROWSER_PROP_VALUE:
        copyText(out, column.value, valueSize(column.value));
        break;
    case SQLBROWSER_PROP_SELECTPOS:
        putNumber(out, column.selectPosition);
        break;
    case SQLBROWSER_PROP_LEVEL:
        putNumber(out, column.level);
        break;
    case SQLBROWSER_PROP_NEWVALUE:
        copyText(out, column.newValue, valueSize(column.newValue));
        break;
    case SQLBROWSER_PROP_MAXLEVEL:
        putNumber(out, browser->maxLevel);
        break;
    case SQLBROWSER_PROP_OPERATOR:
        putNumber(out, column.op);
        break;
    case SQLBROWSER_PROP_VALUESIZE:
        putNumber(out, valueSize(column.value));
        break;
    case SQLBROWSER_PROP_NEWVALUESIZE:
        putNumber(out, valueSize(column.newValue));
        break;
    default:
        return 0;
    }
    return n;
}

int32_t qv_SQLBrowserSetProperty(SQLBrowser* browser, int32_t id, int32_t index, const void* value,
                                 char16_t quote)
{
    if (!browser)
        return 0;
    int32_t n = browser->columnCount;
    switch (id) {
    case SQLBROWSER_PROP_TABLENAME:
    case SQLBROWSER_PROP_COLNAME:
    case SQLBROWSER_PROP_COLTYPE:
    case SQLBROWSER_PROP_VALUE:
    case SQLBROWSER_PROP_SELECTPOS:
    case SQLBROWSER_PROP_LEVEL:
    case SQLBROWSER_PROP_NEWVALUE:
    case SQLBROWSER_PROP_OPERATOR:
        break;
    default:
        return 0;
    }
    if (id == SQLBROWSER_PROP_TABLENAME)
        index = 0;
    if (index < 0 || index > n)
        return n;
    SQLBrowserColumn& column = browser->columns[index];
    const auto* text = static_cast<const char16_t*>(value);
    const auto* number = static_cast<const int16_t*>(value);
    switch (id) {
    case SQLBROWSER_PROP_TABLENAME:
    case SQLBROWSER_PROP_COLNAME:
        storeName(column, quotedName(text, quote));
        break;
    case SQLBROWSER_PROP_VALUE:
        storeText(column.value, column.valueUnits, text);
        break;
    case SQLBROWSER_PROP_NEWVALUE:
        storeText(column.newValue, column.newValueUnits, text);
        break;
    default:
        if (!number)
            break;
        if (id == SQLBROWSER_PROP_COLTYPE)
            column.sqlType = *number;
        else if (id == SQLBROWSER_PROP_SELECTPOS)
            column.selectPosition = *number;
        else if (id == SQLBROWSER_PROP_OPERATOR)
            column.op = *number;
        else
            setLevel(browser, column, *number);
        break;
    }
    return n;
}

int32_t qv_SQLBrowserColFromName(SQLBrowser* browser, const char16_t* name, char16_t quote)
{
    if (!browser || !name)
        return 0;
    for (int32_t i = 1; i <= browser->columnCount; ++i) {
        if (qv_StrICompare(unquotedName(browser->columns[i].name, quote).c_str(), name) == 0)
            return i;
    }
    return 0;
}

int32_t qv_SQLBrowserGetColumnFromLevel(SQLBrowser* browser, int32_t level)
{
    if (!browser || level < 1 || level > browser->maxLevel)
        return 0;
    for (int32_t i = 1; i <= browser->columnCount; ++i) {
        if (browser->columns[i].level == level)
            return i;
    }
    return 0;
}

int32_t qv_SQLBrowserSetValue(SQLBrowser* browser, int32_t level, const char16_t* text, int32_t op)
{
    if (!browser)
        return 0;
    forLevel(browser, level, [&](SQLBrowserColumn& column) {
        storeText(column.value, column.valueUnits, text);
        column.op = int16_t(op);
    });
    return browser->columnCount;
}

int32_t qv_SQLBrowserSetNewValue(SQLBrowser* browser, int32_t level, const char16_t* text)
{
    if (!browser)
        return 0;
    forLevel(browser, level, [&](SQLBrowserColumn& column) {
        storeText(column.newValue, column.newValueUnits, text);
    });
    return browser->columnCount;
}

namespace {

int32_t copyValueOfLevel(SQLBrowser* browser, int32_t level, char16_t* out, int32_t* op,
                         bool newValue)
{
    if (!browser || !out)
        return 0;
    out[0] = 0;
    if (level > browser->columnCount)
        return 0;
    SQLBrowserColumn* column = firstOfLevel(browser, level);
    if (!column)
        return 0;
    if (op)
        *op = column->op;
    const char16_t* text = newValue ? column->newValue : column->value;
    if (!text)
        return 0;
    qv_StrCopy(out, text);
    return int32_t(platform::u16len(out));
}

}  // namespace

int32_t qv_SQLBrowserGetValue(SQLBrowser* browser, int32_t level, char16_t* out, int32_t* op)
{
    return copyValueOfLevel(browser, level, out, op, false);
}

int32_t qv_SQLBrowserGetNewValue(SQLBrowser* browser, int32_t level, char16_t* out)
{
    return copyValueOfLevel(browser, level, out, nullptr, true);
}

int32_t qv_SQLBrowserExecCmd(SQLBrowser* browser, const char16_t* sql, int32_t growth,
                             int32_t block)
{
    if (!browser || !browser->connection)
        return 0;
    releaseBrowserResult(browser);
    int32_t result = qv_SQLQuery(browser->connection, sql, growth, block);
    if (SQLConnection* record = ownerRecord(browser->connection)) {
        browser->result = record->result;
        if (record->result)
            record->resultOwner = browser;
    }
    return result;
}

int32_t qv_SQLBrowserFlushResultSet(SQLBrowser* browser)
{
    if (browser)
        releaseBrowserResult(browser);
    return 0;
}

int32_t qv_SQLBrowserFlushResultSet2(SQLBrowser* browser)
{
    if (browser) {
        forgetInThread(browser);
        qv_SnapShotRelease(browser->result);
        browser->result = nullptr;
    }
    return 0;
}

int32_t qv_SQLBrowserGetNbRows(SQLBrowser* browser)
{
    return browser ? qv_SnapShotGetNbRows(browser->result) : 0;
}

int32_t qv_SQLBrowserGetNbCols(SQLBrowser* browser)
{
    return browser ? qv_SnapShotGetNbCols(browser->result) : 0;
}

const char16_t* qv_SQLBrowserGetColName(SQLBrowser* browser, int32_t column)
{
    return browser ? qv_SnapShotGetColName(browser->result, column) : nullptr;
}

const char16_t* qv_SQLBrowserGetItem(SQLBrowser* browser, int32_t row, int32_t column)
{
    return browser ? qv_SnapShotGetItem(browser->result, row, column) : nullptr;
}

int32_t qv_SQLBrowserGetItemSize(SQLBrowser* browser, int32_t row, int32_t column)
{
    return browser ? qv_SnapShotGetItemSize(browser->result, row, column) : 0;
}

ColDesc* qv_SQLBrowserGetColDesc(SQLBrowser* browser, int32_t column)
{
    return browser ? qv_SnapShotGetColDesc(browser->result, column) : nullptr;
}

int32_t qv_SQLBrowserGetColWidth(SQLBrowser* browser, int32_t column)
{
    return browser ? qv_SnapShotGetColWidth(browser->result, column) : 0;
}

void* BrowserAllocMem(int32_t size)
{
    return qv_Malloc(size);
}

void BrowserFreeMem(void* block)
{
    qv_Free(block);
}
