// Files: replacing by rename, temporary files, the folder of the program.
#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
