// The optional hook through which a fuzz target offers the driver valid inputs of its format to
// start mutating from (a libFuzzer build ignores it), and what the targets share to feed it.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct FuzzSeed {
    const uint8_t* data;
    size_t size;
};

// Sets *seeds to the target's seeds and returns how many there are.
extern "C" size_t FuzzDriverSeeds(const FuzzSeed** seeds);

// A target's seeds: byte strings added at start-up, handed to the driver as one table.
class FuzzSeedList {
public:
    void add(std::vector<uint8_t> bytes) { m_bytes.push_back(std::move(bytes)); }

    // The table over every seed added so far; it stays valid until the next add.
    size_t table(const FuzzSeed** seeds)
    {
        m_table.clear();
        for (const auto& bytes : m_bytes)
            m_table.push_back({bytes.data(), bytes.size()});
        *seeds = m_table.data();
        return m_table.size();
    }

private:
    std::vector<std::vector<uint8_t>> m_bytes;
    std::vector<FuzzSeed> m_table;
};

// The input as an anonymous file, for readers that only take a path: returns the descriptor
// (the caller closes it) and sets *path to "/proc/self/fd/<n>". Aborts when it can't be made.
inline int fuzzMemoryFile(const char* name, const uint8_t* data, size_t size, std::string* path)
{
    const int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0)
        std::abort();
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += size_t(n);
    }
    *path = "/proc/self/fd/" + std::to_string(fd);
    return fd;
}

// A private folder for the files a target writes, on a memory file system where there is one so
// that the runs stay quick; it is made once and removed at exit. Aborts when it can't be made.
inline const std::string& fuzzScratchDir(const char* name)
{
    static const std::string dir = [name] {
        const char* tmp = std::getenv("TMPDIR");
        const std::string base =
            access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp");
        std::string pattern = base + "/" + name + ".XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    static const bool removedAtExit = std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }) == 0;
    (void)removedAtExit;
    return dir;
}
