// Hosts: their profile folder and host profile, the system connection string kept there, their
// array of view records and lock; and the module's own view and table profile files.
#include "db/profiles.h"

#include "platform/files.h"
#include "platform/u16.h"

#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>

namespace qvdb {

// The field owns a copy of text; null or empty text leaves the field null after the old copy is
// freed.
void replaceText(char16_t*& field, const char16_t* text)
{
    qv_Free(field);
    field = text && *text ? qv_ConcatStr(text, nullptr, 0) : nullptr;
}

// Rebuilds a connection string without its PWD and PASSWORD attributes. Keys are trimmed and
// compared case-insensitively. Braces stop ';' from ending an attribute, and nesting is not
// counted. For example, "DSN=a;PWD={x;y};UID=b;" gives "DSN=a;UID=b;".
std::u16string withoutPasswords(const char16_t* connect)
{
    std::u16string_view text(connect ? connect : u"");
    std::u16string kept;
    size_t start = 0;
    while (start < text.size()) {
        // An attribute ends at the first ';' outside braces.
        size_t end = start;
        bool braced = false;
        while (end < text.size() && (braced || text[end] != u';')) {
            if (text[end] == u'{')
                braced = true;
            else if (text[end] == u'}')
                braced = false;
            ++end;
        }
        std::u16string attribute(text.substr(start, end - start));
        std::u16string key = attribute.substr(0, attribute.find(u'='));
        // The trim works in the buffer, so the string is then cut at the new terminator.
        qv_StrRmLeadEndSpaces(key.data());
        key.resize(platform::u16len(key.c_str()));
        bool secret = qv_StrICompare(key.c_str(), u"PWD") == 0 ||
                      qv_StrICompare(key.c_str(), u"PASSWORD") == 0;
        if (!secret) {
            if (!kept.empty())
                kept += u';';
            kept += attribute;
        }
        // Skips the separator; past the last attribute, start exceeds the size and the loop ends.
        start = end + 1;
    }
    // Restores a trailing ';' that the input had.
    if (!text.empty() && text.back() == u';' && !kept.empty())
        kept += u';';
    return kept;
}

// Rejects empty, "." and "..", and any name with '/' or '\\'.
bool isPlainFileName(std::u16string_view name)
{
    if (name.empty() || name == u"." || name == u"..")
        return false;
    return name.find_first_of(u"/\\") == std::u16string_view::npos;
}

// Writes a UTF-16LE byte-order mark followed by "[Unicode]", replacing any existing file. Returns
// false for a null or empty path or a failed write.
bool createProfileFile(const char16_t* path)
{
    static const char16_t kHead[] = u"[Unicode]";
    std::string bytes("\xFF\xFE", 2);
    // std::size counts the terminator, so the file ends with two zero bytes.
    for (char16_t c : std::u16string_view(kHead, std::size(kHead))) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return path && *path && platform::replaceFile(platform::toUtf8(path), bytes);
}

// An explicit file wins, then the host's profile path, then an empty string.
const char16_t* profileFileOf(const Host* host, const char16_t* given)
{
    if (given)
        return given;
    return host && host->profilePath ? host->profilePath : u"";
}

}  // namespace qvdb

using namespace qvdb;

namespace {

// The module's load address, its instance in the sense of the system it was written for.
void* moduleAddress()
{
    // dladdr on a function of this module reports the base address of the object that contains it.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&qvh_NewHost), &info) && info.dli_fbase)
        return info.dli_fbase;
    return nullptr;
}

// The user's configuration folder, which stands in for the system folder of a per-machine host.
std::u16string userConfigFolder()
{
    // XDG_CONFIG_HOME first, then HOME plus "/.config". Empty when neither is set.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config)
        return platform::fromUtf8(config);
    const char* home = std::getenv("HOME");
    return home && *home ? platform::fromUtf8(home) + u"/.config" : std::u16string();
}

// A per-user host uses the config folder plus "/Quorvane", or empty when no config folder is
// known. Otherwise it uses the program folder with "config" appended.
std::u16string profileFolderFor(bool inUserFolder)
{
    if (inUserFolder) {
        std::u16string folder = userConfigFolder();
        return folder.empty() ? folder : folder + u"/Quorvane";
    }
    return platform::fromUtf8(platform::programFolder()) + u"config";
}

// Fills the caller's path and name, or local buffers when they are null, with a unique ".QVS" name
// carrying the prefix. It then creates that file with its Unicode header. Returns 1 only when the
// file was written.
int32_t uniqueProfile(Host* host, const char16_t* prefix, char16_t* path, char16_t* name)
{
    if (!host || !host->profileFolder || !*host->profileFolder)
        return 0;
    char16_t pathBuffer[QV_MAX_PATH];
    char16_t nameBuffer[QV_MAX_PATH];
    char16_t* fullPath = path ? path : pathBuffer;
    if (!qv_GetUniqueFileName(host->profileFolder, prefix, u".QVS", fullPath,
                              name ? name : nameBuffer))
        return 0;
    return createProfileFile(fullPath) ? 1 : 0;
}

}  // namespace

// Allocates a zeroed Host and initializes it with this module's address; the first argument is
// ignored. Returns null when allocation fails.
Host* qvh_NewHost(void*, int32_t treeMode, const char16_t* profileFile, BOOL inUserFolder)
{
    auto* host = static_cast<Host*>(qv_Calloc(1, sizeof(Host)));
    if (host)
        qvh_InitHost(host, moduleAddress(), treeMode, profileFile, inUserFolder);
    return host;
}

void qvh_InitHost(Host* host, void* module, int32_t treeMode, const char16_t* profileFile,
                  BOOL inUserFolder)
{
    if (!host)
        return;
    // Every field is zeroed, and pointers the host held before are overwritten, not freed.
    std::memset(static_cast<void*>(host), 0, sizeof(Host));
    host->module = module;
    host->treeMode = treeMode;
    std::u16string folder = profileFolderFor(inUserFolder);
    if (!folder.empty()) {
        // A folder that cannot be made is still used: the profile functions then fail quietly.
        std::error_code ignored;
        std::filesystem::create_directory(platform::toUtf8(folder), ignored);
        replaceText(host->profileFolder, folder.c_str());
        if (profileFile && *profileFile)
            replaceText(host->profilePath, (folder + u"/" + profileFile).c_str());
    }
    // Runs after profilePath is set, so the connection string is read from the host profile.
    qvh_LoadSystemConnectionStr(host, nullptr, 0);
    qv_InitDataSrcInfo(&host->registry);
}

void qvh_ReleaseHost(Host* host)
{
    if (!host)
        return;
    // Clears the connection before the owned strings and the registry are freed.
    qvh_CloseSystemConnection(host);
    for (char16_t** text : {&host->hostName, &host->profileFolder, &host->profilePath,
                            &host->systemConnectionString, &host->systemSourceName})
        replaceText(*text, nullptr);
    qv_ReleaseDataSrcInfo(&host->registry);
    qv_Free(host);
}

// Lock and unlock do nothing when the registry has no lock.
void qvh_LockHost(Host* host)
{
    if (host && host->registry.lock)
        host->registry.lock->lock();
}

void qvh_UnlockHost(Host* host)
{
    if (host && host->registry.lock)
        host->registry.lock->unlock();
}

// Builds one Workspace for each row of viewsSnapshot. Returns 0 when there is no host, no rows or
// no memory.
int32_t qvh_InitViews(Host* host)
{
    if (!host)
        return 0;
    int32_t rows = qv_SnapShotGetNbRows(host->viewsSnapshot);
    if (rows <= 0)
        return 0;
    auto* views = static_cast<Workspace*>(qv_Calloc(rows, sizeof(Workspace)));
    if (!views)
        return 0;
    for (int32_t i = 0; i < rows; ++i)
        qvw_Init(&views[i], host);
    host->views = views;
    host->viewCount = rows;
    return 1;
}

int32_t qvh_ViewsAvailable(Host* host)
{
    return host && qv_SnapShotGetNbRows(host->viewsSnapshot) > 0 ? 1 : 0;
}

Workspace* qvh_GetViewFromIndex(Host* host, int32_t index)
{
    if (!host || !host->views || index < 0 || index >= host->viewCount)
        return nullptr;
    return &host->views[index];
}

// The binary search needs views sorted by viewName in the order qv_StrICompare gives.
Workspace* qvh_GetView(Host* host, const char16_t* viewName)
{
    if (!host || !host->views || !viewName || !*viewName)
        return nullptr;
    auto compare = [](const void* key, const void* element) -> int32_t {
        return qv_StrICompare(static_cast<const char16_t*>(key),
                              static_cast<const Workspace*>(element)->viewName);
    };
    return static_cast<Workspace*>(
        qv_BinarySearch(viewName, host->views, host->viewCount, sizeof(Workspace), compare));
}

// A window the record owns is deleted with its lock; the call then returns 1 and leaves busy at 1.
// Otherwise it returns the window pointer as an integer, 0 when there is none.
intptr_t qvh_CloseView(Workspace* record)
{
    if (!record)
        return 0;
    qvw_TreeViewEmpty(record);
    qvw_CloseView(record, 1);
    record->busy = 0;
    if (record->treeWindow && record->ownsWindow) {
        record->busy = 1;
        delete record->treeWindow;
        delete record->lock;
        record->treeWindow = nullptr;
        record->ownsWindow = 0;
        record->lock = nullptr;
        return 1;
    }
    return reinterpret_cast<intptr_t>(record->treeWindow);
}

void qvh_ReleaseViews(Host* host)
{
    if (!host)
        return;
    // Each view is closed and then released before the array itself is freed.
    for (int32_t i = 0; host->views && i < host->viewCount; ++i) {
        qvh_CloseView(&host->views[i]);
        qvw_Release(&host->views[i]);
    }
    qv_Free(host->views);
    host->views = nullptr;
    host->viewCount = 0;
    host->openViewCount = 0;
}

// The views go first, since they were built from this snapshot's rows.
int32_t qvh_ReleaseViewsSnapShot(Host* host)
{
    if (!host || !host->viewsSnapshot)
        return 0;
    qvh_ReleaseViews(host);
    qv_SnapShotRelease(host->viewsSnapshot);
    host->viewsSnapshot = nullptr;
    return 1;
}

// Returns 1 only when a connection was open, and drops the repository with it.
int32_t qvh_CloseSystemConnection(Host* host)
{
    if (!host)
        return 0;
    int32_t had = host->systemConnection != 0 ? 1 : 0;
    host->systemConnection = 0;
    host->systemRepository = nullptr;
    return had;
}

Host* qvh_CloseSystemRepository(Host* host)
{
    if (host)
        host->systemRepository = nullptr;
    return host;
}

// With no out buffer, it returns a newly made copy. With one, the path must fit in QV_MAX_PATH
// units or null is returned. A null or empty file gives the folder followed by "/".
char16_t* qvh_GetProfile(Host* host, char16_t* out, const char16_t* file)
{
    if (!host || !host->profileFolder || !*host->profileFolder)
        return nullptr;
    // The name is a file of the profile folder: one that climbs out of it or names a sub-folder
    // is refused, as for the profile names read from the host profile.
    if (file && *file && !isPlainFileName(file))
        return nullptr;
    std::u16string path = std::u16string(host->profileFolder) + u"/" + (file ? file : u"");
    if (!out)
        return qv_ConcatStr(path.c_str(), nullptr, 0);
    if (path.size() >= QV_MAX_PATH)
        return nullptr;
    qv_StrCopy(out, path.c_str());
    return out;
}

int32_t qvh_GetUniqueViewProfile(Host* host, char16_t* path, char16_t* name)
{
    return uniqueProfile(host, u"V", path, name);
}

int32_t qvh_GetUniqueTableProfile(Host* host, char16_t* path, char16_t* name)
{
    return uniqueProfile(host, u"T", path, name);
}

// Reads at most 256 units, with an empty default, then derives the source name from the stored
// string.
void qvh_LoadSystemConnectionStr(Host* host, const char16_t* profileFile, int32_t)
{
    if (!host)
        return;
    char16_t value[256];
    qv_GetPrivateProfileValue(nullptr, profileFileOf(host, profileFile), 0, 0, u"CONNECTION",
                              u"SystemConnectionString", u"", value, 256);
    replaceText(host->systemConnectionString, value);
    qv_Free(host->systemSourceName);
    host->systemSourceName = qv_ConnectionStrExtractSourceName(host->systemConnectionString);
}

void qvh_SaveSystemConnectionStr(Host* host, const char16_t* profileFile, int32_t)
{
    if (!host || !host->systemConnectionString || !*host->systemConnectionString)
        return;
    // Password attributes never reach the profile file.
    std::u16string stored = withoutPasswords(host->systemConnectionString);
    qv_WritePrivateProfileValue(nullptr, profileFileOf(host, profileFile), 0, 0, u"CONNECTION",
                                u"SystemConnectionString", stored.c_str());
}

void qvh_SetHostName(Host* host, const char16_t* text)
{
    if (host)
        replaceText(host->hostName, text);
}

void qvh_SetSystemSourceName(Host* host, const char16_t* text)
{
    if (host)
        replaceText(host->systemSourceName, text);
}

void qvh_SetSystemConnectionStr(Host* host, const char16_t* text)
{
    if (host)
        replaceText(host->systemConnectionString, text);
}
