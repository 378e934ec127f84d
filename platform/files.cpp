// Files: replacing by rename, temporary files, the folder of the program.
#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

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
        size_t at = status.find("\nUmask:");
        if (at != std::string::npos)
            return mode_t(std::strtoul(status.c_str() + at + 7, nullptr, 8)) & 0777;
    }
    return 022;
}

void setError(std::string* error, const std::string& what, int err)
{
    if (error)
        *error = what + ": " + std::strerror(err);
}

}  // namespace

bool replaceFile(const std::string& path, std::string_view bytes, std::string* error)
{
    if (path.empty() || path.back() == '/') {
        setError(error, "no file name", EINVAL);
        return false;
    }
    std::string folder = folderOf(path);
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = makeTempFile(folder, "." + base + ".", ".tmp");
    if (temp.empty()) {
        setError(error, "cannot create a temporary file in " + folder, errno);
        return false;
    }
    int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        ::unlink(temp.c_str());
        setError(error, "cannot open " + temp, err);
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
    if (!ok) {
        ::unlink(temp.c_str());
        setError(error, "cannot write " + path, err);
        return false;
    }
    // Make the rename itself durable; a failure here no longer endangers either file.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::string makeTempFile(const std::string& folder, const std::string& prefix,
                         const std::string& suffix)
{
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
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
        if (n > 0) {
            folder.assign(buf.data(), size_t(n));
            size_t slash = folder.rfind('/');
            folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash + 1);
        } else {
            folder = ".";
        }
    }
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

bool folderAcceptsFiles(const std::string& folder)
{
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

bool refreshUserTree(const std::string& program, const std::string& target, std::string* error)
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
            } else if (it->is_regular_file(local)) {
                const auto installed = fs::last_write_time(it->path(), local);
                const auto copied = fs::last_write_time(dest, local);
                if (!local && copied >= installed)
                    continue;
                local.clear();
                fs::create_directories(dest.parent_path(), local);
                fs::copy_file(it->path(), dest, fs::copy_options::overwrite_existing, local);
                if (!local) {
                    // The installed file's time, so that only a newer install replaces it.
                    fs::permissions(dest, fs::perms::owner_read | fs::perms::owner_write,
                                    fs::perm_options::add, local);
                    fs::last_write_time(dest, installed, local);
                }
            }
            if (local) {
                setError(error, "cannot copy " + it->path().string() + " to " + dest.string(),
                         local.value());
                return false;
            }
        }
    }
    if (ec) {
        setError(error, "cannot read " + program, ec.value());
        return false;
    }
    return true;
}

std::string workingFolder()
{
    const std::string program = programFolder();
    if (folderAcceptsFiles(program) &&
        (!std::filesystem::is_directory(program + "config") || folderAcceptsFiles(program + "config")))
        return program;
    const std::string copy = userTreeFolder();
    if (copy.empty() || !refreshUserTree(program, copy))
        return program;
    return copy;
}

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
