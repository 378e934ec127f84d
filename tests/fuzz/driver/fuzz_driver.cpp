// A small stand-in for libFuzzer's main: runs a target's LLVMFuzzerTestOneInput on the files given
// as arguments, on the target's own seeds, and on -runs=N inputs made by mutating them (or made
// up at random when there is nothing to mutate). -seed=S picks the random sequence, -max_len=L
// caps the size of made-up inputs. A crash or an abort of the target fails the run.
// -write_seeds=DIR only writes the target's seeds into DIR, one file each, as a corpus to start
// libFuzzer from (tools/fuzz).
#include "tests/fuzz/driver/fuzz_seeds.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

// A target may offer seeds (valid inputs of its format) through this optional hook.
extern "C" __attribute__((weak)) size_t FuzzDriverSeeds(const FuzzSeed** seeds);

namespace {

using Bytes = std::vector<uint8_t>;

struct Random {
    uint64_t state;
    uint64_t next()
    {
        // splitmix64
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t below(size_t n) { return n == 0 ? 0 : size_t(next() % n); }
};

// Bytes that structured formats give meaning to; inserting them reaches more of a parser than
// random bytes do.
const char kSpecial[] = "<>/&;#\"'=!?[]-xX0123456789 \r\n\t\0\xFF\x80";

Bytes mutate(const Bytes& input, const std::vector<Bytes>& corpus, Random& rnd, size_t maxLen)
{
    Bytes out = input;
    size_t steps = 1 + rnd.below(4);
    for (size_t s = 0; s < steps; ++s) {
        switch (rnd.below(8)) {
        case 0:  // flip a bit
            if (!out.empty())
                out[rnd.below(out.size())] ^= uint8_t(1u << rnd.below(8));
            break;
        case 1:  // set a byte
            if (!out.empty())
                out[rnd.below(out.size())] = uint8_t(rnd.next());
            break;
        case 2:  // insert a special byte
            out.insert(out.begin() + ptrdiff_t(rnd.below(out.size() + 1)),
                       uint8_t(kSpecial[rnd.below(sizeof kSpecial - 1)]));
            break;
        case 3: {  // erase a range
            if (out.empty())
                break;
            size_t at = rnd.below(out.size());
            size_t n = 1 + rnd.below(std::min<size_t>(16, out.size() - at));
            out.erase(out.begin() + ptrdiff_t(at), out.begin() + ptrdiff_t(at + n));
            break;
        }
        case 4: {  // duplicate a range
            if (out.empty())
                break;
            size_t at = rnd.below(out.size());
            size_t n = 1 + rnd.below(std::min<size_t>(32, out.size() - at));
            Bytes piece(out.begin() + ptrdiff_t(at), out.begin() + ptrdiff_t(at + n));
            out.insert(out.begin() + ptrdiff_t(rnd.below(out.size() + 1)), piece.begin(),
                       piece.end());
            break;
        }
        case 5: {  // splice in a piece of another input
            const Bytes& other = corpus[rnd.below(corpus.size())];
            if (other.empty())
                break;
            size_t at = rnd.below(other.size());
            size_t n = 1 + rnd.below(other.size() - at);
            out.insert(out.begin() + ptrdiff_t(rnd.below(out.size() + 1)),
                       other.begin() + ptrdiff_t(at), other.begin() + ptrdiff_t(at + n));
            break;
        }
        case 6:  // cut the tail
            if (!out.empty())
                out.resize(rnd.below(out.size()));
            break;
        default: {  // overwrite a 32-bit value (sizes, counts)
            if (out.size() < 4)
                break;
            size_t at = rnd.below(out.size() - 3);
            uint32_t v = rnd.below(3) == 0 ? uint32_t(rnd.next()) : uint32_t(rnd.below(4096));
            std::memcpy(out.data() + at, &v, 4);
            break;
        }
        }
    }
    if (out.size() > maxLen)
        out.resize(maxLen);
    return out;
}

bool readFile(const std::filesystem::path& path, Bytes& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeSeeds(const std::filesystem::path& dir, const FuzzSeed* seeds, size_t count)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (size_t i = 0; i < count; ++i) {
        const std::filesystem::path path = dir / ("seed-" + std::to_string(i));
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seeds[i].data), std::streamsize(seeds[i].size));
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

void run(const Bytes& input)
{
    LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
}

}  // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    long runs = 1000;
    uint64_t seed = 1;
    size_t maxLen = 4096;
    std::string seedsDir;
    std::vector<Bytes> corpus;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("-runs=", 0) == 0) {
            runs = std::strtol(arg.c_str() + 6, nullptr, 10);
        } else if (arg.rfind("-seed=", 0) == 0) {
            seed = std::strtoull(arg.c_str() + 6, nullptr, 10);
        } else if (arg.rfind("-max_len=", 0) == 0) {
            maxLen = size_t(std::strtoull(arg.c_str() + 9, nullptr, 10));
        } else if (arg.rfind("-write_seeds=", 0) == 0) {
            seedsDir = arg.substr(13);
        } else if (arg.rfind("-", 0) == 0) {
            // other libFuzzer options do not apply here
        } else {
            std::filesystem::path path(arg);
            std::error_code ec;
            if (std::filesystem::is_directory(path, ec)) {
                for (const auto& item : std::filesystem::directory_iterator(path, ec)) {
                    Bytes bytes;
                    if (item.is_regular_file() && readFile(item.path(), bytes))
                        corpus.push_back(std::move(bytes));
                }
            } else {
                Bytes bytes;
                if (!readFile(path, bytes)) {
                    std::fprintf(stderr, "cannot read %s\n", arg.c_str());
                    return 1;
                }
                corpus.push_back(std::move(bytes));
            }
        }
    }
    if (FuzzDriverSeeds) {
        const FuzzSeed* seeds = nullptr;
        size_t count = FuzzDriverSeeds(&seeds);
        for (size_t i = 0; i < count; ++i)
            corpus.emplace_back(seeds[i].data, seeds[i].data + seeds[i].size);
        if (!seedsDir.empty())
            return writeSeeds(seedsDir, seeds, count) ? 0 : 1;
    }
    if (!seedsDir.empty()) {
        std::fprintf(stderr, "this target has no seeds\n");
        return 0;
    }
    for (const Bytes& input : corpus)
        run(input);

    Random rnd{seed};
    std::vector<Bytes> pool = corpus;
    for (long r = 0; r < runs; ++r) {
        Bytes input;
        if (pool.empty() || rnd.below(8) == 0) {
            input.resize(rnd.below(std::min<size_t>(maxLen, 256) + 1));
            for (uint8_t& b : input)
                b = uint8_t(rnd.next());
        } else {
            input = mutate(pool[rnd.below(pool.size())], pool, rnd, maxLen);
        }
        run(input);
        // Mutations build on one another through a small pool of recent inputs.
        if (rnd.below(4) == 0) {
            if (pool.size() < 64 + corpus.size())
                pool.push_back(input);
            else
                pool[corpus.size() + rnd.below(64)] = input;
        }
    }
    std::printf("Done %ld runs (%zu inputs given or seeded)\n", runs, corpus.size());
    return 0;
}
