// Workspace records: their texts, the user profile in the host profile, the user connection, the
// open count, closing a view, the constant test and the view's and data source's profile files.
#include "db/browser.h"
#include "db/profiles.h"

#include "platform/u16.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

using namespace qvdb;

namespace {

// Size of every profile value buffer, and the limit passed to the profile reader.
constexpr int32_t kProfileUnits = 256;
// "DSN=" + name goes into a connection string buffer of 256 units.
constexpr size_t kMaxConnectUnits = 255;
// The constant query's buffer holds 312 units.
constexpr size_t kMaxConstQueryUnits = 311;

// Reads a value of the user profile section into text (NULL when empty), trimmed when asked.
void loadValue(const char16_t* file, const char16_t* key, bool trim, char16_t*& field)
{
    char16_t value[kProfileUnits];
    qv_GetPrivateProfileValue(nullptr, file, 0, 0, u"CONNECTION", key, u"", value, kProfileUnits);
    if (trim)
        qv_StrRmLeadEndSpaces(value);
    replaceText(field, value);
}

// A data-source name from a view definition goes into "DSN=" + name: a name that could end the
// attribute and add others (a driver library among them) is refused, as is one that does not fit.
bool acceptableSourceName(const char16_t* name)
{
    // Example: a 251-unit name makes 255 units with "DSN=" and fits, while a 252-unit name is
    // refused.
    std::u16string_view text(name);
    return text.find_first_of(u";{}") == std::u16string_view::npos &&
           text.size() + 4 <= kMaxConnectUnits;
}

bool fileExists(const char16_t* path)
{
    std::error_code error;
    // Passing an error_code means a path that cannot be checked counts as missing rather than
    // throwing.
    return std::filesystem::exists(platform::toUtf8(path), error);
}

// What one kind of profile file is looked up and made with.
struct ProfileKind {
    const char16_t* section;       // in the host profile
    const char16_t* key;           // in the host profile
    uint32_t units;                // of the value read
    // Fills path and the name to record in the host profile. Zero means it failed.
    int32_t (*makeUnique)(Host*, char16_t*, char16_t*);
    const char16_t* generalKey;    // written into a new file's section "General"
    const char16_t* generalValue;
};

// Finds the profile file named in the host profile, or makes a new one and names it there. The
// path goes to *field; 1 when it is set.
int32_t findOrMakeProfile(Workspace* record, char16_t*& field, const ProfileKind& kind)
{
    Host* host = record->host;
    // The field is cleared first, so on any failure it is left null.
    replaceText(field, nullptr);
    const char16_t* hostProfile = host->profilePath;
    char16_t value[kProfileUnits];
    qv_GetPrivateProfileValue(nullptr, hostProfile, 0, 0, kind.section, kind.key, u"", value,
                              kind.units);
    qv_StrRmLeadEndSpaces(value);
    // A name already registered in the host profile is reused. Otherwise a new file is made below.
    if (value[0]) {
        // The name comes from a file that others may write: it must name a file of the folder.
        if (!isPlainFileName(value))
            return 0;
        // qvh_GetProfile hands back an allocated path. On success the field takes it over, and on
        // failure it is freed here.
        char16_t* path = qvh_GetProfile(host, nullptr, value);
        if (!path)
            return 0;
        // Only paths containing ".qvs" are created when missing. Others are used as named.
        if (std::u16string_view(path).find(u".qvs") != std::u16string_view::npos &&
            !fileExists(path) && !createProfileFile(path)) {
            qv_Free(path);
            return 0;
        }
        field = path;
        return 1;
    }
    char16_t path[QV_MAX_PATH];
    char16_t name[QV_MAX_PATH];
    // The host picks a new unique file. Its name is recorded in the host profile, and its General
    // section gets the identifying key.
    if (!kind.makeUnique(host, path, name))
        return 0;
    replaceText(field, path);
    qv_WritePrivateProfileValue(nullptr, hostProfile, 0, 0, kind.section, kind.key, name);
    qv_WritePrivateProfileValue(nullptr, path, 0, 0, u"General", kind.generalKey,
                                kind.generalValue);
    return field ? 1 : 0;
}

}  // namespace

void qvw_Init(Workspace* record, Host* host)
{
    if (!record)
        return;
    // Zeroing first sets every text and pointer to null before the profile values are loaded.
    std::memset(static_cast<void*>(record), 0, sizeof(Workspace));
    record->treeMode = host ? host->treeMode : 0;
    record->host = host;
    record->spare13 = -1;
    qv_InitSnapPoolInfo(&record->snapPool);
    // Loads after host is set, because qvw_LoadUserProfile returns early without one. A null file
    // selects profileFileOf's default.
    qvw_LoadUserProfile(record, nullptr);
}

void qvw_Release(Workspace* record)
{
    if (!record)
        return;
    for (char16_t** text :
         {&record->viewProfilePath, &record->tableProfilePath, &record->viewName, &record->owner,
          &record->description, &record->viewType, &record->tableName, &record->userSourceName,
          &record->userConnectionString})
        replaceText(*text, nullptr);
    // The tree is released before its pointers are nulled. rootEntry is only set to null here, not
    // freed.
    qvwt_ReleaseNode(record->rootNode);
    record->rootNode = nullptr;
    record->rootEntry = nullptr;
    record->viewNodes = qv_EntryFree(record->viewNodes);
    qv_ReleaseSnapPoolInfo(&record->snapPool);
}

void qvw_SetViewName(Workspace* record, const char16_t* text)
{
    if (record)
        replaceText(record->viewName, text);
}

void qvw_SetOwner(Workspace* record, const char16_t* text)
{
    if (record)
        replaceText(record->owner, text);
}

void qvw_SetDescription(Workspace* record, const char16_t* text)
{
    if (record)
        replaceText(record->description, text);
}

void qvw_SetViewType(Workspace* record, const char16_t* text)
{
    if (record)
        replaceText(record->viewType, text);
}

void qvw_SetTableName(Workspace* record, const char16_t* text)
{
    if (record)
        replaceText(record->tableName, text);
}

void qvw_SetUserSourceName(Workspace* record, const char16_t* text)
{
    if (record)
        replaceText(record->userSourceName, text);
}

void qvw_SetUserConnectionStr(Workspace* record, const char16_t* text)
{
    if (record)
        replaceText(record->userConnectionString, text);
}

void qvw_SetViewProfilePath(Workspace* record, const char16_t* text)
{
    if (record)
        replaceText(record->viewProfilePath, text);
}

void qvw_SetTableProfilePath(Workspace* record, const char16_t* text)
{
    if (record)
        replaceText(record->tableProfilePath, text);
}

void qvw_LoadUserProfile(Workspace* record, const char16_t* profileFile)
{
    if (!record || !record->host)
        return;
    const char16_t* file = profileFileOf(record->host, profileFile);
    // The source name is cleared and then taken from the connection string loaded just below, so
    // that string must be loaded first.
    replaceText(record->userSourceName, nullptr);
    loadValue(file, u"qvViewConnectionString", false, record->userConnectionString);
    loadValue(file, u"qvViewName", true, record->viewName);
    loadValue(file, u"qvTableName", true, record->tableName);
    record->userSourceName = qv_ConnectionStrExtractSourceName(record->userConnectionString);
}

void qvw_SaveUserProfile(Workspace* record, const char16_t* profileFile)
{
    // Nothing is saved without a connection string. With the default file, a view name is also
    // required.
    if (!record || !record->host || !record->userConnectionString ||
        !*record->userConnectionString)
        return;
    if (!profileFile && (!record->viewName || !*record->viewName))
        return;
    const char16_t* file = profileFileOf(record->host, profileFile);
    // A completed connection string may carry the password: it is never stored in the clear.
    std::u16string connect = withoutPasswords(record->userConnectionString);
    qv_WritePrivateProfileValue(nullptr, file, 0, 0, u"CONNECTION", u"qvViewConnectionString",
                                connect.c_str());
    qv_WritePrivateProfileValue(nullptr, file, 0, 0, u"CONNECTION", u"qvViewName",
                                record->viewName);
    qv_WritePrivateProfileValue(nullptr, file, 0, 0, u"CONNECTION", u"qvTableName",
                                record->tableName);
}

char16_t* qvw_GetUserConnectionStr(Workspace* record)
{
    if (!record)
        return nullptr;
    // With a root entry, the string is rebuilt from the entry's data source name on every call and
    // replaces the loaded one. Example: "Sales" gives "DSN=Sales". An empty or refused name clears
    // it.
    if (record->rootEntry) {
        const char16_t* name = record->rootEntry->DataSourceName;
        if (name && *name && acceptableSourceName(name))
            replaceText(record->userConnectionString, (u"DSN=" + std::u16string(name)).c_str());
        else
            replaceText(record->userConnectionString, nullptr);
    }
    const char16_t* connect = record->userConnectionString;
    // Returns a fresh copy, or null when the string is empty. qvw_OpenUserConnection frees it with
    // qv_Free.
    return connect && *connect ? qv_ConcatStr(connect, nullptr, 0) : nullptr;
}

int32_t qvw_OpenUserConnection(Workspace* record, QWidget* owner, int32_t completion,
                               int32_t loginTimeout, int32_t queryTimeout, int32_t,
                               int32_t* error)
{
    if (error)
        *error = 0;
    if (!record)
        return 0;
    char16_t* connect = qvw_GetUserConnectionStr(record);
    // Any previous connection is closed first, even when no new one can be made.
    if (int32_t previous = record->userConnection) {
        record->userConnection = 0;
        qv_SchemaDisconnect(nullptr, previous);
    }
    if (!connect) {
        // -2001 means there was no connection string, and -2002 below means the connect failed.
        if (error)
            *error = -2001;
        return 0;
    }
    // Zero-filled so that a buffer the connect leaves untouched reads as empty and the stored
    // string is kept.
    char16_t completed[1025] = {};
    int32_t connection =
        qv_SchemaConnect(owner, connect, completed, completion, loginTimeout, queryTimeout);
    qv_Free(connect);
    record->userConnection = connection;
    if (!connection) {
        if (error)
            *error = -2002;
        return 0;
    }
    // The completed string replaces the stored one. qvw_SaveUserProfile removes passwords from it
    // before writing.
    if (completed[0])
        replaceText(record->userConnectionString, completed);
    // The returned count is passed as the item index for reading the data source name.
    int32_t items = qv_SQLGetSchema(connection, SQL_DATA_SOURCE_NAME, nullptr);
    if (items > 0)
        replaceText(record->userSourceName, qv_SQLGetSchemaItem(qv_GetSchema(connection), items));
    return connection;
}

int32_t qvw_CloseUserConnection(Workspace* record)
{
    if (!record)
        return 0;
    int32_t connection = record->userConnection;
    // The field is cleared before disconnecting so it never names a closed connection. The result
    // is 1 only when the disconnect reports 1.
    record->userConnection = 0;
    return connection && qv_SchemaDisconnect(nullptr, connection) == 1 ? 1 : 0;
}

int32_t qvw_SetViewOpen(Workspace* record, int32_t open)
{
    if (!record)
        return 0;
    if (open) {
        // Opening resets the count to 1 at INT32_MAX or when it is negative, so it never
        // overflows. Closing stops at 0.
        if (record->openCount == INT32_MAX || record->openCount < 0)
            record->openCount = 1;
        else
            ++record->openCount;
    } else {
        record->openCount = record->openCount > 0 ? record->openCount - 1 : 0;
    }
    return record->openCount;
}

int32_t qvw_CloseView(Workspace* record, int32_t disconnect)
{
    if (!record)
        return 0;
    // Returns 1 when a tree was open. rootEntry is left as it is, so qvw_GetUserConnectionStr can
    // still rebuild from it.
    int32_t hadRoot = record->rootNode ? 1 : 0;
    record->openCount = 0;
    record->spare10 = 0;
    record->resultFlags = 0;
    record->spare16 = 0;
    if (disconnect)
        qvw_CloseUserConnection(record);
    qvwt_ReleaseNode(record->rootNode);
    record->rootNode = nullptr;
    record->viewNodes = qv_EntryFree(record->viewNodes);
    // The snapshots are released but the pool itself is kept. qvw_Release frees the pool.
    qv_SnapPoolReleaseAllSnapShots(&record->snapPool);
    return hadRoot;
}

int32_t qvw_TestConstTable(Workspace* record, char16_t quote, const char16_t* table)
{
    if (!record)
        return 0;
    std::u16string sql;
    if (table && *table)
        sql = u"SELECT DISTINCT 'testdata' AS testalias FROM " + quotedName(table, quote);
    else
        sql = u"SELECT 'testdata' AS testalias";
    // A name too long for the query's buffer is refused rather than cut to another name.
    int32_t connection = record->userConnection;
    // Also gives -1 when no connection is open.
    if (sql.size() > kMaxConstQueryUnits || !connection)
        return -1;
    // A failed query gives -1.
    if (qv_SQLQuery(connection, sql.c_str(), 0, 256) <= 0)
        return -1;
    // The snapshot is taken before the query is dropped. Exactly one row gives 1, and any other
    // count gives 0.
    SnapShot* snapshot = qv_SnapShotGet(connection);
    qv_SQLDropQuery(connection);
    int32_t rows = qv_SnapShotGetNbRows(snapshot);
    qv_SnapShotRelease(snapshot);
    return rows == 1 ? 1 : 0;
}

int32_t qvw_GetViewProfile(Workspace* record)
{
    if (!record || !record->host || !record->host->profilePath || !*record->host->profilePath)
        return 0;
    // The section is the view name and the key is "View(name)". For view "Sales", the key
    // "View(Sales)" is read from section "Sales". key lives until return, which covers kind's use
    // of it.
    const char16_t* view = record->viewName ? record->viewName : u"";
    std::u16string key = u"View(" + std::u16string(view) + u")";
    ProfileKind kind{view, key.c_str(), kProfileUnits, qvh_GetUniqueViewProfile, u"View Name",
                     record->viewName};
    return findOrMakeProfile(record, record->viewProfilePath, kind);
}

int32_t qvw_GetTableProfile(Workspace* record)
{
    if (!record || !record->host || !record->host->profilePath || !*record->host->profilePath)
        return 0;
    if (!record->userSourceName || !*record->userSourceName)
        return 0;
    // The section depends on whether a user connection is open. The key is the source name and the
    // value is read up to 32 units. New files get DSN set to the source name.
    ProfileKind kind{record->userConnection ? u"ODBC Data Sources" : u"OLE DB Data Sources",
                     record->userSourceName, 32, qvh_GetUniqueTableProfile, u"DSN",
                     record->userSourceName};
    return findOrMakeProfile(record, record->tableProfilePath, kind);
}

int32_t qvw_VerifyView(Workspace* record)
{
    if (!record)
        return 0;
    // Resets the record to a plain view with kind 4096 and clears its texts. The result is always
    // 0.
    replaceText(record->viewType, u"View");
    record->viewKind = 4096;
    for (char16_t** text : {&record->viewName, &record->owner, &record->description,
                            &record->userConnectionString})
        replaceText(*text, nullptr);
    return 0;
}

int32_t qvw_GetDataSourceConnectionID(Workspace* record, int32_t, int32_t* id)
{
    // Always returns 0. id is set to 0 only when a record is given.
    if (record && id)
        *id = 0;
    return 0;
}

// These lock calls do nothing, so calling them in pairs gives no exclusion.
void qvw_Lock(Workspace*)
{
}

void qvw_Unlock(Workspace*)
{
}

void qvw_LockTreeView(Workspace*)
{
}

void qvw_UnlockTreeView(Workspace*)
{
}
