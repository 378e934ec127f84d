// Unique file names, copying a file into a new name, and a file's size and time.
#include "common/qvs_common.h"

#include "platform/files.h"
#include "platform/u16.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string utf8(const char16_t* s)
{
    return s ? platform::toUtf8(s) : std::string();
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The whole file's status when it is a regular file that can be opened for reading.
bool readableFile(const char16_t* file, struct stat& st)
{
    if (!file || !*file)
        return false;
    std::string path = utf8(file);
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

}  // namespace

int32_t qv_GetUniqueFileName(const char16_t* folder, const char16_t* prefix, const char16_t* extension,
                             char16_t* path, char16_t* name)
{
    std::u16string dir = folder ? folder : u"";
    if (!dir.empty() && dir.back() != u'/' && dir.back() != u'\\')
        dir += u'/';
    bool lower = extension && (qv_StrCompare(extension, u".QVS") == 0 || qv_StrCompare(extension, u".qvs") == 0);
    uint32_t t = uint32_t(std::time(nullptr));
    for (uint32_t i = 0; i < 100; ++i) {
        std::u16string file = platform::format16(u"%s%X%s", prefix ? prefix : u"", t + i,
                                                 extension ? extension : u"");
        if (lower)
            qv_StrLower(file.data());
        std::u16string full = dir + file;
        if (exists(platform::toUtf8(full)))
            continue;
        if (full.size() >= QV_MAX_PATH)
            return 0;
        if (path)
            qv_StrCopy(path, full.c_str());
        if (name)
            qv_StrCopy(name, file.c_str());
        return 1;
    }
    return 0;
}

int32_t qv_MoveFile(const char16_t* existing, const char16_t* newFile)
{
    if (!existing || !newFile || !*existing || !*newFile)
        return 0;
    std::string to = utf8(newFile);
    if (exists(to))
        return 1;
    // The copy is made under a temporary name and renamed, so a failed copy leaves no partial file
    // that a later call would take for a finished one.
    fs::path target(to);
    std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    std::string temp = platform::makeTempFile(folder, ".qvmove");
    if (temp.empty())
        return 0;
    std::error_code ec;
    fs::copy_file(utf8(existing), temp, fs::copy_options::overwrite_existing, ec);
    if (!ec)
        fs::rename(temp, to, ec);
    if (ec) {
        fs::remove(temp, ec);
        return 0;
    }
    return 1;
}

int32_t qv_GetFileSize(const char16_t* file, int32_t* size)
{
    if (size)
        *size = 0;
    struct stat st;
    if (!readableFile(file, st))
        return 0;
    if (size)
        *size = int32_t(uint32_t(uint64_t(st.st_size) & 0xFFFFFFFFu));
    return 1;
}

int32_t qv_GetFileTime(const char16_t* file, FILETIME* time)
{
    struct stat st;
    if (!time || !readableFile(file, st))
        return 0;
    // 100-ns intervals since 1601-01-01 UTC.
    constexpr uint64_t kEpochDelta = 11644473600ULL;
    uint64_t ticks = (uint64_t(st.st_mtim.tv_sec) + kEpochDelta) * 10000000ULL +
                     uint64_t(st.st_mtim.tv_nsec) / 100;
    time->dwLowDateTime = uint32_t(ticks);
    time->dwHighDateTime = uint32_t(ticks >> 32);
    return 1;
}
