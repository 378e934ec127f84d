// Registering and verifying ODBC data sources, and the data-source registry of a host.
#include "db/connection.h"

#include "platform/u16.h"

#include "db/odbc.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

// One pair of a parsed attribute text: the key without surrounding blanks, and the value with its
// braces removed.
struct Attribute {
    std::u16string key;
    std::u16string value;
};

// Strips only spaces and tabs, so other white space stays part of a key or value.
std::u16string_view trimBlanks(std::u16string_view text)
{
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t'))
        text.remove_suffix(1);
    return text;
}

// Splits "KEY=value;KEY={va;lue};..." into its pairs. A value in braces may hold ';' ("}}" stands
// for '}'), so a folder name survives whatever it contains. Items without '=' are skipped.
std::vector<Attribute> parseAttributes(std::u16string_view text)
{
    std::vector<Attribute> pairs;
    size_t i = 0;
    while (i < text.size()) {
        size_t equals = text.find(u'=', i);
        size_t semicolon = text.find(u';', i);
        // No '=' before the next ';' means the item has no value; it is skipped, and parsing ends
        // if no ';' follows.
        if (equals == std::u16string_view::npos || (semicolon != std::u16string_view::npos &&
                                                    semicolon < equals)) {
            if (semicolon == std::u16string_view::npos)
                break;
            i = semicolon + 1;
            continue;
        }
        Attribute pair;
        pair.key = trimBlanks(text.substr(i, equals - i));
        size_t j = equals + 1;
        while (j < text.size() && text[j] == u' ')
            ++j;
        // Inside braces every character is kept until a lone '}'. For example,
        // "DBQ={a;b}}c};UID=x" gives "a;b}c", and parsing goes on at "UID". An unclosed brace runs
        // to the end of the text.
        if (j < text.size() && text[j] == u'{') {
            ++j;
            while (j < text.size()) {
                if (text[j] == u'}') {
                    if (j + 1 < text.size() && text[j + 1] == u'}') {
                        pair.value += u'}';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                pair.value += text[j++];
            }
            // Whatever stands between the closing brace and the next ';' is dropped.
            j = text.find(u';', j);
        } else {
            size_t end = text.find(u';', j);
            // With no ';' left, npos as the length takes the rest of the text.
            pair.value = trimBlanks(text.substr(j, end == std::u16string_view::npos ? end : end - j));
            j = end;
        }
        // An item with an empty key, such as "=x", is dropped.
        if (!pair.key.empty())
            pairs.push_back(std::move(pair));
        if (j == std::u16string_view::npos)
            break;
        i = j + 1;
    }
    return pairs;
}

// Compares without regard to case; with duplicate keys the first pair wins.
const std::u16string* findAttribute(const std::vector<Attribute>& pairs, const char16_t* key)
{
    for (const Attribute& pair : pairs) {
        if (qv_StrICompare(pair.key.c_str(), key) == 0)
            return &pair.value;
    }
    return nullptr;
}

// Looks up the driver's section in ODBCINST.INI and requires a non-empty "Driver" entry, so a name
// that only appears as a section heading does not count.
bool driverInstalled(const std::string& driver)
{
    char path[1024] = {};
    return SQLGetPrivateProfileString(driver.c_str(), "Driver", "", path, sizeof path,
                                      "ODBCINST.INI") > 0 &&
           path[0] != 0;
}

// Writes the data source the way its setup routine would: Debian's drivers have none. The 8-bit
// installer functions take UTF-8; their wide forms cut non-ASCII text.
bool writeDataSource(const std::vector<Attribute>& pairs, const std::u16string& driver,
                     const std::u16string& dsn)
{
    std::string driver8 = platform::toUtf8(driver);
    std::string dsn8 = platform::toUtf8(dsn);
    if (!driverInstalled(driver8))
        return false;
    // Saves the installer's configuration mode and switches to user data sources, so the entries
    // go to the user's ODBC.INI; the saved mode is put back at the end, also after a failed write.
    UWORD mode = ODBC_BOTH_DSN;
    SQLGetConfigMode(&mode);
    SQLSetConfigMode(ODBC_USER_DSN);
    bool ok = SQLWriteDSNToIni(dsn8.c_str(), driver8.c_str());
    for (const Attribute& pair : pairs) {
        if (!ok)
            break;
        // DSN and DRIVER are already written by SQLWriteDSNToIni, so they are skipped; the other
        // pairs become keys of the data-source section, and writing stops at the first failure.
        if (qv_StrICompare(pair.key.c_str(), u"DSN") == 0 ||
            qv_StrICompare(pair.key.c_str(), u"DRIVER") == 0)
            continue;
        ok = SQLWritePrivateProfileString(dsn8.c_str(), platform::toUtf8(pair.key).c_str(),
                                          platform::toUtf8(pair.value).c_str(), "ODBC.INI");
    }
    SQLSetConfigMode(mode);
    return ok;
}

}  // namespace

// Returns 1 when the data source was made and 0 otherwise; DRIVER and DSN must both be present and
// non-empty. The driver's own setup routine is tried first, and the direct write is the fallback.
int32_t qv_DataSourceDefine(const char16_t* attributes)
{
    std::vector<Attribute> pairs = parseAttributes(attributes ? attributes : u"");
    const std::u16string* driver = findAttribute(pairs, u"DRIVER");
    const std::u16string* dsn = findAttribute(pairs, u"DSN");
    if (!driver || driver->empty() || !dsn || dsn->empty())
        return 0;
    // The installer's list: "KEY=value" pairs, each NUL-terminated, ended by an empty one.
    std::u16string list;
    // For example, "DRIVER=X;DSN=Y" becomes "DRIVER=X\0DSN=Y\0\0"; values lose their braces
    // because the NUL separators need no quoting.
    for (const Attribute& pair : pairs) {
        list += pair.key;
        list += u'=';
        list += pair.value;
        list += u'\0';
    }
    list += u'\0';
    if (SQLConfigDataSourceW(nullptr, ODBC_ADD_DSN, reinterpret_cast<LPCWSTR>(driver->c_str()),
                             reinterpret_cast<LPCWSTR>(list.c_str())))
        return 1;
    return writeDataSource(pairs, *driver, *dsn) ? 1 : 0;
}

// Returns 1 when some listed data source matches the name without regard to case, 0 when sources
// were listed but none matched, and -1 for a missing or empty name, no environment, or an empty
// list.
int32_t qv_DataSourceVerifyName(const char16_t* name)
{
    SQLHENV environment = qvdb::moduleEnvironment();
    if (!name || !*name || !environment)
        return -1;
    char16_t found[257];
    char16_t description[257];
    int32_t listed = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLSMALLINT foundLength = 0;
        SQLSMALLINT descriptionLength = 0;
        SQLRETURN rc = SQLDataSourcesW(environment, direction,
                                       reinterpret_cast<SQLWCHAR*>(found), 257, &foundLength,
                                       reinterpret_cast<SQLWCHAR*>(description), 257,
                                       &descriptionLength);
        if (!SQL_SUCCEEDED(rc))
            break;
        direction = SQL_FETCH_NEXT;
        // A name longer than the buffer is cut to 256 characters; this terminator makes sure the
        // compare stops there.
        found[256] = 0;
        ++listed;
        if (qv_StrICompare(found, name) == 0)
            return 1;
    }
    return listed > 0 ? 0 : -1;
}

namespace {

// Compares with '<' and '>' rather than by subtraction, which could overflow for ids far apart.
int32_t compareId(const void* key, const void* element)
{
    int32_t a = *static_cast<const int32_t*>(key);
    int32_t b = static_cast<const DataSrcInfoEntry*>(element)->dataSourceId;
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The binary search needs the entries sorted by ascending dataSourceId; an empty table gives NULL.
DataSrcInfoEntry* findEntry(DataSrcInfo* info, int32_t dataSourceId)
{
    if (info->count <= 0 || !info->entries)
        return nullptr;
    return static_cast<DataSrcInfoEntry*>(qv_BinarySearch(&dataSourceId, info->entries,
                                                          info->count, sizeof(DataSrcInfoEntry),
                                                          compareId));
}

// Drops one reference (force: all of them); disconnects when the last one goes. Returns the
// connection id the entry had.
int32_t dropReference(DataSrcInfoEntry* entry, bool force)
{
    // An entry without a connection has its count reset and returns 0.
    int32_t connection = entry->connection;
    if (!connection) {
        entry->refCount = 0;
        return 0;
    }
    // If the count is already 0 while a connection is set, the connection is returned and left
    // open. For example, a count of 2 drops to 1 with no disconnect; a count of 1 drops to 0 and
    // disconnects.
    if (force)
        entry->refCount = 0;
    else if (entry->refCount > 0)
        entry->refCount -= 1;
    else
        return connection;
    if (entry->refCount == 0) {
        // The id is cleared before disconnecting, so the entry reads as unconnected even when the
        // disconnect throws.
        entry->connection = 0;
        try {
            qvdb::disconnectWithDependents(connection);
        } catch (...) {
        }
    }
    return connection;
}

}  // namespace

// Must come before every other call on the registry, since each of them returns at once while the
// lock is NULL. Always returns 0.
int32_t qv_InitDataSrcInfo(DataSrcInfo* info)
{
    if (!info)
        return 0;
    info->lock = new std::recursive_mutex;
    info->count = 0;
    info->entries = nullptr;
    return 0;
}

void qv_ReleaseDataSrcInfo(DataSrcInfo* info)
{
    if (!info || !info->lock)
        return;
    {
        // The guard lives in its own scope so that it unlocks before the mutex is deleted.
        std::lock_guard<std::recursive_mutex> guard(*info->lock);
        for (int32_t i = 0; i < info->count; ++i) {
            DataSrcInfoEntry& entry = info->entries[i];
            dropReference(&entry, true);
            entry.connection = 0;
            qv_Free(entry.connectString);
            entry.connectString = nullptr;
        }
        qv_Free(info->entries);
        info->entries = nullptr;
        info->count = 0;
    }
    delete info->lock;
    info->lock = nullptr;
}

int32_t qv_DataSrcInfoConnect(DataSrcInfo* info, int32_t dataSourceId, QWidget* owner,
                              int32_t completion, int32_t loginTimeout, int32_t queryTimeout)
{
    if (!info || !info->lock)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(*info->lock);
    DataSrcInfoEntry* entry = findEntry(info, dataSourceId);
    if (!entry)
        return 0;
    // Connections are shared: a connected entry gains one reference and hands out the same id.
    if (entry->connection) {
        entry->refCount += 1;
        return entry->connection;
    }
    if (!entry->connectString || !*entry->connectString)
        return 0;
    int32_t connection = 0;
    // The lock is held for the whole connect, so other threads wait on this registry; an exception
    // counts as a failed connect and leaves the entry unconnected.
    try {
        connection = qv_SQLConnect(owner, entry->connectString, nullptr, completion, loginTimeout,
                                   queryTimeout);
    } catch (...) {
        connection = 0;
    }
    if (!connection)
        return 0;
    entry->connection = connection;
    entry->refCount += 1;
    return connection;
}

int32_t qv_DataSrcInfoDisconnect(DataSrcInfo* info, int32_t dataSourceId)
{
    if (!info || !info->lock)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(*info->lock);
    DataSrcInfoEntry* entry = findEntry(info, dataSourceId);
    // Returns the connection id the entry had, or 0 for an unknown id or an unconnected entry.
    return entry ? dropReference(entry, false) : 0;
}

int32_t qv_IsDataSourceConnected(DataSrcInfo* info, int32_t dataSourceId)
{
    if (!info || !info->lock)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(*info->lock);
    DataSrcInfoEntry* entry = findEntry(info, dataSourceId);
    return entry && entry->connection ? 1 : 0;
}

// Finds the entry whose whole connect string equals "DSN=" plus the trimmed name, without regard
// to case. For example, " Sales " matches "DSN=Sales", but not "DSN=Sales;UID=x".
int32_t qv_DataSrcInfoConnectDSN(DataSrcInfo* info, const char16_t* name, int32_t* dataSourceId,
                                 QWidget* owner, int32_t completion, int32_t loginTimeout,
                                 int32_t queryTimeout)
{
    if (dataSourceId)
        *dataSourceId = 0;
    if (!info || !info->lock || !name)
        return 0;
    // Trimmed on a copy: the caller's name may be a literal.
    std::u16string wanted(name);
    qv_StrRmLeadEndSpaces(wanted.data());
    // Trimming works in the buffer, so the string is cut back to its first NUL.
    wanted.resize(std::char_traits<char16_t>::length(wanted.c_str()));
    if (wanted.empty())
        return 0;
    wanted.insert(0, u"DSN=");
    bool found = false;
    int32_t id = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(*info->lock);
        for (int32_t i = 0; i < info->count && !found; ++i) {
            const DataSrcInfoEntry& entry = info->entries[i];
            found = entry.connectString && qv_StrICompare(entry.connectString, wanted.c_str()) == 0;
            // The loop stops after a match, so id ends up as the id of the matching entry.
            id = entry.dataSourceId;
        }
    }
    if (!found)
        return 0;
    if (dataSourceId)
        *dataSourceId = id;
    // The lock is taken again inside; *dataSourceId is set even when the connect fails.
    return qv_DataSrcInfoConnect(info, id, owner, completion, loginTimeout, queryTimeout);
}
