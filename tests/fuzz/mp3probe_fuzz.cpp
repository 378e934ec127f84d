// Fuzz target of the mp3 probe: any bytes are probed as a file. The probe must answer without
// reading outside its buffer, must never hold more bytes than the file has, and a file it
// accepts must have a first frame of an accepted kind.
#include "app/panes/mp3probe.h"
#include "tests/fuzz/driver/fuzz_seeds.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

FuzzSeedList g_seeds;

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// frames frames of MPEG-1 Layer III, 128 kbit/s, 44100 Hz, joint stereo (417 bytes each), the
// first one carrying the given header bytes after its side information.
std::vector<uint8_t> stream(int frames, const std::vector<uint8_t>& firstBody, size_t bodyAt)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < frames; ++i) {
        const size_t start = out.size();
        put32(out, 0xFFFB9044);
        out.resize(start + 417, 0);
        if (i == 0)
            for (size_t k = 0; k < firstBody.size() && bodyAt + k < 417; ++k)
                out[start + bodyAt + k] = firstBody[k];
    }
    return out;
}

std::vector<uint8_t> xing()
{
    std::vector<uint8_t> body{'X', 'i', 'n', 'g'};
    put32(body, 0xF);
    put32(body, 2000);      // frames
    put32(body, 834000);    // bytes
    for (int i = 0; i < 100; ++i)
        body.push_back(uint8_t(i * 2));
    put32(body, 60);        // quality
    return body;
}

std::vector<uint8_t> vbri()
{
    std::vector<uint8_t> body{'V', 'B', 'R', 'I'};
    put16(body, 1);
    put16(body, 576);
    put16(body, 75);
    put32(body, 834000);
    put32(body, 2000);
    put16(body, 3);  // four entries
    put16(body, 1);
    put16(body, 2);
    put16(body, 500);
    for (int i = 0; i < 4; ++i)
        put16(body, 1000);
    return body;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_seeds.add(stream(4, {}, 0));
    g_seeds.add(stream(4, xing(), 36));
    g_seeds.add(stream(4, vbri(), 36));
    std::vector<uint8_t> id3{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20};
    id3.resize(30, 0);
    const std::vector<uint8_t> audio = stream(3, {}, 0);
    id3.insert(id3.end(), audio.begin(), audio.end());
    g_seeds.add(id3);
    return 0;
}

extern "C" size_t FuzzDriverSeeds(const FuzzSeed** seeds)
{
    return g_seeds.table(seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path;
    const int fd = fuzzMemoryFile("mp3probe_fuzz", data, size, &path);
    CMp3Probe probe;
    const BOOL accepted = probe.ProbeFile(path);
    if (const CMpaFileReader* reader = probe.GetReader()) {
        if (reader->GetBufferSize() > size)
            std::abort();
        const CMpaFrameHeader* first = reader->GetFirstFrame();
        if (accepted && (!first || first->m_nLayer != 2 || first->m_nChannelMode > 1))
            std::abort();
    } else if (accepted) {
        std::abort();
    }
    close(fd);
    return 0;
}
