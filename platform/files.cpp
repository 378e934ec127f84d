// Files: replacing by rename, temporary files, the folder of the program.
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Returns the folder part of a path without its trailing slash: "a/b.txt" gives "a", "/x" gives
// "/", and a bare "x" gives ".", so the result is never empty.
std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes the whole buffer, looping over short writes and retrying writes cut off by a signal
// (EINTR); on any other failure it returns false with errno as write left it.
bool writeAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

// The process's umask, read without changing it (umask() would race with other threads).
mode_t currentUmask()
{
    std::string status;
    if (readFile("/proc/self/status", status)) {
        // The pattern is searched with its leading newline so only a line that starts with
        // "Umask:" matches; the 7 skips those seven characters, and strtoul reads the octal digits
        // after the tab. Without /proc the usual 022 is assumed.
        size_t at = status.find("\nUmask:");
        if (at != std::string::npos)
            return mode_t(std::strtoul(status.c_str() + at + 7, nullptr, 8)) & 0777;
    }
    return 022;
}

// Does nothing when the caller passed no error string, so every caller may pass null.
void setError(std::string* error, const std::string& what, int err)
{
    if (error)
        *error = what + ": " + std::strerror(err);
}

// The part after the last slash, or the whole path when it has none; "a/b.txt" gives "b.txt".
std::string baseOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates the temporary file of a target in its folder, open for writing; -1 with errno.
int createTemp(const std::string& folder, const std::string& base, std::string& temp)
{
    // The name is "<folder>/.<base>.XXXXXX.tmp"; mkostemps is told the last 4 characters (".tmp")
    // are a fixed suffix and fills in the six X's. The callers pass folderOf's result, which is
    // never empty, so back() is valid.
    std::string pattern = folder;
    if (pattern.back() != '/')
        pattern += '/';
    pattern += "." + base + ".XXXXXX.tmp";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    // temp is set only when the file was made; on failure it stays untouched and errno tells why.
    int fd = ::mkostemps(buf.data(), 4, O_CLOEXEC);
    if (fd >= 0)
        temp.assign(buf.data());
    return fd;
}

// Failures to open or sync the folder are ignored: by then the files themselves are already in
// place.
void syncFolder(const std::string& folder)
{
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

// An unchanged file is not rewritten, so its time and inode stay as they were; a file that cannot
// be read is simply replaced.
bool replaceFileIfChanged(const std::string& path, std::string_view bytes, std::string* error)
{
    std::string old;
    if (readFile(path, old) && old == bytes)
        return true;
    return replaceFile(path, bytes, error);
}

// Removes the temporary files of a batch that was never committed; after commit the list is empty,
// so nothing is removed here.
FileBatch::~FileBatch()
{
    for (const Pending& file : m_files)
        ::unlink(file.temp.c_str());
}

bool FileBatch::add(const std::string& path, std::string_view bytes, std::string* error)
{
    if (path.empty() || path.back() == '/') {
        setError(error, "no file name", EINVAL);
        return false;
    }
    const std::string folder = folderOf(path);
    // The first file added in a folder clears the stale temporary files there that m_isOurs
    // claims, once per folder for the batch's lifetime.
    if (std::find(m_folders.begin(), m_folders.end(), folder) == m_folders.end()) {
        if (m_isOurs)
            removeStaleTempFiles(folder, m_isOurs);
        m_folders.push_back(folder);
    }
    std::string temp;
    int fd = createTemp(folder, baseOf(path), temp);
    if (fd < 0) {
        setError(error, "cannot create a temporary file in " + folder, errno);
        return false;
    }
    // As replaceFile: the permissions of the file it replaces, else 0666 less the umask.
    struct stat st;
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // m_umask below zero means the umask has not been read yet; it is read once and kept for
        // the rest of the batch.
        if (m_umask < 0)
            m_umask = int(currentUmask());
        mode = 0666 & ~mode_t(m_umask);
    }
    // Short-circuits: fchmod runs only after a complete write, and errno is taken before close can
    // change it.
    bool ok = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0;
    int err = errno;
    // The disk starts on this file while the next ones are written; commit waits for all.
    if (ok)
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    // A failing close counts as a write failure, since delayed write errors may surface only
    // there.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        setError(error, "cannot write " + temp, err);
        return false;
    }
    // From here the temporary file belongs to the batch: commit renames it, or the destructor
    // removes it.
    m_files.push_back({path, std::move(temp)});
    return true;
}

bool FileBatch::commit(std::string* error, std::string* failedPath)
{
    // Swapping empties m_files whatever happens next, so the destructor never unlinks a file
    // commit has already handled.
    std::vector<Pending> files;
    files.swap(m_files);
    std::vector<std::string> folders;
    for (const Pending& file : files) {
        std::string folder = folderOf(file.path);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }
    // Removes the temporary files from index first on; files before it have already been renamed
    // into place and are left alone.
    auto dropFrom = [&files](size_t first) {
        for (size_t i = first; i < files.size(); ++i)
            ::unlink(files[i].temp.c_str());
    };
    // One sync of each file system holding the files, instead of one per file: the new
    // contents are on the disk before any of them is renamed into place.
    for (const std::string& folder : folders) {
        int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // errno is saved at once so that a failed open reports its own cause even though syncfs is
        // skipped.
        int err = errno;
        // syncfs flushes the whole file system under the folder; a failure here means nothing has
        // been renamed, so every temporary file is dropped and the first file is reported.
        if (dir < 0 || ::syncfs(dir) != 0) {
            if (dir >= 0) {
                err = errno;
                ::close(dir);
            }
            dropFrom(0);
            if (failedPath)
                *failedPath = files.empty() ? std::string() : files.front().path;
            setError(error, "cannot sync " + folder, err);
            return false;
        }
        ::close(dir);
    }
    bool ok = true;
    // Renames go in the order of add; when one fails, the files before it are already replaced,
    // the rest keep their old contents and their temporary files are removed.
    for (size_t i = 0; i < files.size(); ++i) {
        if (::rename(files[i].temp.c_str(), files[i].path.c_str()) != 0) {
            int err = errno;
            dropFrom(i);
            if (failedPath)
                *failedPath = files[i].path;
            setError(error, "cannot replace " + files[i].path, err);
            ok = false;
            break;
        }
    }
    // Make the renames durable, one sync per folder.
    for (const std::string& folder : folders)
        syncFolder(folder);
    return ok;
}

// For ".page.html.a1B2c3.tmp" (21 characters) kTail is 11, dot is 10, the six characters after it
// are alphanumeric, and isOurs is asked about "page.html".
bool isTempFileOf(const std::string& name, bool (*isOurs)(std::string_view base))
{
    // "." + base + "." + 6 characters + ".tmp"
    constexpr size_t kTail = 1 + 6 + 4;
    // At least 13 characters: the leading dot, a base of one character or more, and the tail;
    // compare returns non-zero when the suffix differs.
    if (name.size() < 1 + 1 + kTail || name[0] != '.' || name.compare(name.size() - 4, 4, ".tmp"))
        return false;
    const size_t dot = name.size() - kTail;
    if (name[dot] != '.')
        return false;
    for (size_t i = dot + 1; i < dot + 7; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (!(std::isalnum(c)))
            return false;
    }
    // Without an isOurs predicate no file is ever claimed.
    return isOurs && isOurs(std::string_view(name).substr(1, dot - 1));
}

int removeStaleTempFiles(const std::string& folder, bool (*isOurs)(std::string_view base))
{
    // An empty folder name means the current folder; a folder that cannot be opened removes
    // nothing and returns 0.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // DT_UNKNOWN is let through because some file systems do not fill in d_type; unlinkat then
        // works relative to the open folder.
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        if (isTempFileOf(name, isOurs) && ::unlinkat(::dirfd(dir), name.c_str(), 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

bool replaceFile(const std::string& path, std::string_view bytes, std::string* error)
{
    if (path.empty() || path.back() == '/') {
        setError(error, "no file name", EINVAL);
        return false;
    }
    std::string folder = folderOf(path);
    std::string temp;
    int fd = createTemp(folder, baseOf(path), temp);
    if (fd < 0) {
        setError(error, "cannot create a temporary file in " + folder, errno);
        return false;
    }
    // The new file takes over the permissions of the one it replaces (mkstemps makes it 0600);
    // a new file gets the usual 0666 less the umask.
    struct stat st;
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode = 0666 & ~currentUmask();
    }
    // fsync before rename puts the new contents on the disk before the name points at them, so a
    // crash leaves either the old file or the new one.
    bool ok = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    // Only a failed step leaves the temporary file behind; after a successful rename its name no
    // longer exists.
    if (!ok) {
        ::unlink(temp.c_str());
        setError(error, "cannot write " + path, err);
        return false;
    }
    // Make the rename itself durable; a failure here no longer endangers either file.
    syncFolder(folder);
    return true;
}

std::string makeTempFile(const std::string& folder, const std::string& prefix,
                         const std::string& suffix)
{
    // An empty folder means the current folder. The file is left on disk, empty and closed, for
    // the caller to use and remove; an empty string means it could not be made.
    std::string pattern = folder.empty() ? std::string(".") : folder;
    if (pattern.back() != '/')
        pattern += '/';
    pattern += prefix + "XXXXXX" + suffix;
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = ::mkstemps(buf.data(), int(suffix.size()));
    if (fd < 0)
        return std::string();
    ::close(fd);
    return std::string(buf.data());
}

std::string programFolder()
{
    std::string folder;
    // A relative VERSEHALL_HOME is joined to the working folder after its leading "./" parts are
    // stripped: with the working folder "/opt" and "./app" the result is "/opt/app/", and "."
    // gives "/opt/". If getcwd fails the relative value is kept.
    const char* home = std::getenv("VERSEHALL_HOME");
    if (home && *home) {
        folder = home;
        // Pages are opened as file URLs, which the web engine loads only from absolute paths.
        if (folder.front() != '/') {
            std::vector<char> cwd(4096);
            if (::getcwd(cwd.data(), cwd.size())) {
                std::string base = cwd.data();
                if (base.back() != '/')
                    base += '/';
                while (folder.rfind("./", 0) == 0)
                    folder.erase(0, 2);
                folder = folder == "." ? base : base + folder;
            }
        }
    } else {
        std::vector<char> buf(4096);
        // readlink does not end the name with a null, so only n bytes are taken; the program's own
        // name is cut off after its last slash.
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
        if (n > 0) {
            folder.assign(buf.data(), size_t(n));
            size_t slash = folder.rfind('/');
            folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash + 1);
        } else {
            folder = ".";
        }
    }
    // The result always ends with a slash, so callers append names directly.
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

bool folderAcceptsFiles(const std::string& folder)
{
    // The only sure test of writing is to make a file, so a probe file is created and removed at
    // once.
    const std::string probe = makeTempFile(folder, ".probe");
    if (probe.empty())
        return false;
    ::unlink(probe.c_str());
    return true;
}

std::string userTreeFolder()
{
    std::string base;
    const char* data = std::getenv("XDG_DATA_HOME");
    // XDG_DATA_HOME counts only when absolute; otherwise HOME/.local/share is used, and with no
    // HOME there is no user folder (empty result).
    if (data && *data == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home)
            return std::string();
        base = std::string(home) + "/.local/share";
    }
    if (base.back() != '/')
        base += '/';
    return base + "Versehall/";
}

namespace {

// Copies the installed file to dest through a temporary file beside dest that is renamed over it
// once whole; it takes the installed file's time, so that only a newer install replaces it. On
// failure the temporary file is removed and dest is as it was.
bool copyWhole(const std::string& from, const std::string& dest, std::string* error)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (in < 0 || ::fstat(in, &st) != 0) {
        setError(error, "cannot read " + from, errno);
        if (in >= 0)
            ::close(in);
        return false;
    }
    std::string temp;
    const int out = createTemp(folderOf(dest), baseOf(dest), temp);
    if (out < 0) {
        setError(error, "cannot copy " + from + " to " + dest, errno);
        ::close(in);
        return false;
    }
    bool ok = true;
    int err = 0;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A read of 0 is the end of the file and ends the copy as a success; a negative one is
            // an error whose errno is kept.
            ok = n == 0;
            err = errno;
            break;
        }
        if (!writeAll(out, std::string_view(buf, size_t(n)))) {
            ok = false;
            err = errno;
            break;
        }
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    // The copy keeps the installed mode but is always readable and writable by its owner, and it
    // takes the installed file's access and change times so the mtime test of refreshUserTree
    // finds them equal.
    if (ok && (::fchmod(out, (st.st_mode & 07777) | S_IRUSR | S_IWUSR) != 0 ||
               ::futimens(out, times) != 0)) {
        ok = false;
        err = errno;
    }
    if (::close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    ::close(in);
    if (ok && ::rename(temp.c_str(), dest.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        setError(error, "cannot copy " + from + " to " + dest, err);
    }
    return ok;
}

}  // namespace

bool refreshUserTree(const std::string& program, const std::string& target,
                     bool (*isProgramFile)(std::string_view relative), std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path from(program);
    const fs::path to(target);
    fs::create_directories(to, ec);
    if (ec) {
        setError(error, "cannot make " + target, ec.value());
        return false;
    }
    // Only the folders at the top of the program folder are copied, never its top-level files nor
    // the Database folder; an error left in ec by the listing ends the whole refresh as a failure.
    for (const fs::directory_entry& top : fs::directory_iterator(from, ec)) {
        if (!top.is_directory(ec) || top.path().filename() == "Database")
            continue;
        for (auto it = fs::recursive_directory_iterator(top.path(), ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const fs::path relative = it->path().lexically_relative(from);
            const fs::path dest = to / relative;
            std::error_code local;
            if (it->is_directory(local)) {
                fs::create_directories(dest, local);
                if (local) {
                    setError(error, "cannot make " + dest.string(), local.value());
                    return false;
                }
                continue;
            }
            if (!it->is_regular_file(local))
                continue;
            struct stat installed, copied;
            if (::stat(it->path().c_str(), &installed) != 0) {
                setError(error, "cannot read " + it->path().string(), errno);
                return false;
            }
            if (::stat(dest.c_str(), &copied) == 0) {
                // Times are compared by seconds, then nanoseconds: a copy at 100.5 s against an
                // install at 100.7 s is older and is copied again.
                const bool older = copied.st_mtim.tv_sec < installed.st_mtim.tv_sec ||
                                   (copied.st_mtim.tv_sec == installed.st_mtim.tv_sec &&
                                    copied.st_mtim.tv_nsec < installed.st_mtim.tv_nsec);
                // A copy cut short by a full disk is newer than the installed file: its size
                // gives it away. The program's own files differ from the installed ones by design.
                const bool cut = copied.st_size != installed.st_size &&
                                 !(isProgramFile && isProgramFile(relative.string()));
                // A destination that is missing, older or of a different size is copied again; any
                // other is kept as it is.
                if (!older && !cut)
                    continue;
            }
            fs::create_directories(dest.parent_path(), local);
            if (local) {
                setError(error, "cannot make " + dest.parent_path().string(), local.value());
                return false;
            }
            if (!copyWhole(it->path().string(), dest.string(), error))
                return false;
        }
    }
    if (ec) {
        setError(error, "cannot read " + program, ec.value());
        return false;
    }
    return true;
}

std::string workingFolder(bool (*isProgramFile)(std::string_view relative), std::string* failure)
{
    if (failure)
        failure->clear();
    const std::string program = programFolder();
    // The program folder is used when it, and its config folder when there is one, accept new
    // files; otherwise the user copy is refreshed and used.
    if (folderAcceptsFiles(program) &&
        (!std::filesystem::is_directory(program + "config") || folderAcceptsFiles(program + "config")))
        return program;
    const std::string copy = userTreeFolder();
    // Without a user folder, or when the refresh fails, the program folder is still returned;
    // failure then holds the refresh's reason, if any.
    if (copy.empty() || !refreshUserTree(program, copy, isProgramFile, failure))
        return program;
    return copy;
}

namespace {

// Why a file of this kind is not read as a file; nullptr for a regular file.
const char* notRegular(mode_t mode)
{
    if (S_ISREG(mode))
        return nullptr;
    if (S_ISDIR(mode))
        return "it is a folder, not a file.";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a file.";
    if (S_ISFIFO(mode))
        return "it is a pipe, not a file.";
    if (S_ISSOCK(mode))
        return "it is a socket, not a file.";
    return "it is not a regular file.";
}

// Closes any descriptor, writes the reason (or the system's text for err), and sets errno back to
// err, since close may change it.
int refuseOpen(int fd, int err, const char* why, std::string* error)
{
    if (fd >= 0)
        ::close(fd);
    if (error)
        *error = why ? why : std::string(std::strerror(err)) + ".";
    errno = err;
    return -1;
}

}  // namespace

int openRegularFile(const std::string& path, uint64_t* size, std::string* error)
{
    // Looking first spares devices an open (some act on one); the descriptor is looked at again,
    // as the path may name another file by then.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return refuseOpen(-1, errno, nullptr, error);
    if (const char* why = notRegular(st.st_mode))
        return refuseOpen(-1, S_ISDIR(st.st_mode) ? EISDIR : EINVAL, why, error);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return refuseOpen(fd, errno, nullptr, error);
    if (const char* why = notRegular(st.st_mode))
        return refuseOpen(fd, S_ISDIR(st.st_mode) ? EISDIR : EINVAL, why, error);
    // The descriptor stays non-blocking: some regular files wait in read() for data that may
    // never come (the kernel's log in /proc/kmsg); for them a read fails with EAGAIN instead.
    if (size)
        *size = uint64_t(st.st_size);
    // The caller owns the descriptor and must close it; size is the length at the time of fstat.
    return fd;
}

// Reads the whole file in 64 KiB pieces; an empty file gives true with no bytes, and on a read
// error the bytes are cleared and errno is kept for the caller.
bool readFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            bytes.clear();
            errno = err;
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buf, size_t(n));
    }
    ::close(fd);
    return true;
}

}  // namespace platform
