// The mp3 probe on recordings made with lame, on the reader's own recordings, and on crafted files:
// truncated, garbage, tags before the audio, and variable-bitrate headers that lie.
#include "app/panes/mp3probe.h"

#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The folder is made on the first call and then shared by every test in this file.
const fs::path& Dir()
{
    static const fs::path dir = testsupport::makeTempDir("mp3probe");
    return dir;
}

// Truncates any earlier file of the same name. A failed ASSERT here only leaves the helper, and
// the calling test goes on.
void WriteBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// Most significant byte first: 0xFFFB9044 appends FF FB 90 44.
void Put32(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// Only the low 16 bits are written, most significant byte first.
void Put16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// ---- Crafted files --------------------------------------------------------------------------------

// Frame headers and their frame lengths in bytes.
struct Header {
    uint32_t word;
    size_t length;
};
// 417 is 144 × 128000 / 44100 = 417.96, cut to a whole byte, with no padding byte.
constexpr Header kStereo128{0xFFFB9004, 417};      // MPEG-1 Layer III, 128 kbit/s, 44100 Hz
constexpr Header kJoint128{0xFFFB9044, 417};       // the same, joint stereo
// 144 × 128000 / 48000 = 384 exactly.
constexpr Header kJoint128at48k{0xFFFB9444, 384};  // 48000 Hz
constexpr Header kMono128{0xFFFB90C4, 417};
constexpr Header kDual128{0xFFFB9084, 417};
constexpr Header kLayer2{0xFFFD8044, 417};         // MPEG-1 Layer II, 128 kbit/s
// MPEG-2 and 2.5 Layer III frames use 72 rather than 144: 72 × 64000 / 22050 and 72 × 32000 /
// 11025 both cut to 208.
constexpr Header kMpeg2{0xFFF38044, 208};          // MPEG-2 Layer III, 64 kbit/s, 22050 Hz
constexpr Header kMpeg25{0xFFE34044, 208};         // MPEG 2.5 Layer III, 32 kbit/s, 11025 Hz
constexpr Header kFreeFormat{0xFFFB0044, 417};
constexpr Header kReservedEmphasis{0xFFFB9046, 417};

// count frames of the header; the first carries body at bodyAt (after its header word).
Bytes Frames(Header h, int count, const Bytes& body = {}, size_t bodyAt = 36)
{
    // Each frame is its header word followed by zeros up to its length. Only frame 0 takes the
    // body, and body bytes that would pass that frame's end are dropped.
    Bytes out;
    for (int i = 0; i < count; ++i) {
        const size_t start = out.size();
        Put32(out, h.word);
        out.resize(start + h.length, 0);
        // bodyAt counts from the frame's first byte, so the default 36 leaves 32 bytes between the
        // word and the body.
        for (size_t k = 0; i == 0 && k < body.size() && bodyAt + k < h.length; ++k)
            out[start + bodyAt + k] = body[k];
    }
    return out;
}

// Audio followed by zeros up to size: a constant-bitrate file is judged by its size.
Bytes Padded(Bytes bytes, size_t size)
{
    // Never shrinks: a size below the audio's leaves the bytes as they are. At 128 kbit/s, which
    // is 16000 bytes a second, 640000 bytes make 40 s.
    bytes.resize(std::max(bytes.size(), size), 0);
    return bytes;
}

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An ID3v2 tag of size bytes in all (header included), its size in the tag's 7-bit form.
Bytes Id3Tag(size_t size)
{
    // The size counts the 10-byte header, so it must be at least 10. The size field holds only the
    // rest.
    const size_t body = size - 10;
    // Version 3, revision 0, no flags.
    Bytes out{'I', 'D', '3', 3, 0, 0};
    // Four 7-bit groups, most significant first. Id3Tag(1000) gives a body of 990 = 7 × 128 + 94,
    // written as 0, 0, 7, 94.
    for (int shift = 21; shift >= 0; shift -= 7)
        out.push_back(uint8_t((body >> shift) & 0x7F));
    out.resize(size, 'x');
    return out;
}

// The tag, then the flags word, then one field for each set flag, in this order: 1 the frame
// count, 2 the byte count, 4 a 100-byte table, 8 a quality word. A count whose flag is clear is
// not written at all.
Bytes Xing(const char* tag, uint32_t flags, uint32_t frames, uint32_t bytes)
{
    Bytes body(tag, tag + 4);
    Put32(body, flags);
    if (flags & 1)
        Put32(body, frames);
    if (flags & 2)
        Put32(body, bytes);
    if (flags & 4)
        for (int i = 0; i < 100; ++i)
            body.push_back(uint8_t(i));
    if (flags & 8)
        Put32(body, 55);
    return body;
}

// The VBRI fields in their order. The entry count is stored less one, and each value keeps only
// its low 16 or 32 bits.
Bytes Vbri(uint32_t bytes, uint32_t frames, uint32_t entries, uint32_t entryWidth)
{
    Bytes body{'V', 'B', 'R', 'I'};
    Put16(body, 1);           // version
    Put16(body, 576);         // delay
    Put16(body, 75);          // quality
    Put32(body, bytes);
    Put32(body, frames);
    Put16(body, entries - 1);
    Put16(body, 1);           // scale
    Put16(body, entryWidth);
    Put16(body, 50);          // frames per entry
    return body;              // the table itself is left to whatever follows
}

// Noise that holds no frame sync of its own.
Bytes Noise(size_t size)
{
    // A fixed linear congruential sequence, so every run writes the same bytes. Masking with 0x7F
    // keeps every byte below 0x80, so no byte is 0xFF, which a frame sync needs.
    Bytes out(size);
    uint32_t x = 12345;
    for (auto& b : out) {
        x = x * 1103515245u + 12345u;
        b = uint8_t((x >> 16) & 0x7F);
    }
    return out;
}

// 1531 frames of 1152 samples at 44100 Hz last 39 seconds.
constexpr uint32_t kFrames40s = 1531;
// 1531 × 417 = 638427 bytes, which at 16000 bytes a second is the same 39.99 s as 1531 × 1152 /
// 44100.
constexpr uint32_t kBytes40s = kFrames40s * 417;

// acceptable is what ProbeFile must answer for the file that make builds.
struct CraftedCase {
    const char* name;
    Bytes (*make)();
    bool acceptable;
};

// Sizes decide the constant-bitrate cases: 320000 bytes is 20 s and is refused, while 480000 is
// exactly 30 s and still passes. MPEG-2 at 64 kbit/s is 8000 bytes a second, so its 320000 bytes
// make 40 s.
const CraftedCase kCrafted[] = {
    {"StereoCbr40s", [] { return Padded(Frames(kStereo128, 2), 640000); }, true},
    {"JointCbr40s", [] { return Padded(Frames(kJoint128, 2), 640000); }, true},
    {"JointCbr20s", [] { return Padded(Frames(kJoint128, 2), 320000); }, false},
    {"JointCbr30sExactly", [] { return Padded(Frames(kJoint128, 2), 480000); }, true},
    {"JointCbr48kHz", [] { return Padded(Frames(kJoint128at48k, 2), 640000); }, true},
    {"Mono", [] { return Padded(Frames(kMono128, 2), 640000); }, false},
    {"DualChannel", [] { return Padded(Frames(kDual128, 2), 640000); }, false},
    {"LayerII", [] { return Padded(Frames(kLayer2, 2), 640000); }, false},
    {"Mpeg2At22050Hz40s", [] { return Padded(Frames(kMpeg2, 2), 320000); }, true},
    {"Mpeg25At11025Hz", [] { return Padded(Frames(kMpeg25, 2), 320000); }, false},
    {"FreeFormatBitrate", [] { return Padded(Frames(kFreeFormat, 2), 640000); }, false},
    {"ReservedEmphasis", [] { return Padded(Frames(kReservedEmphasis, 2), 640000); }, false},
    {"EmptyFile", [] { return Bytes(); }, false},
    {"NoiseOnly", [] { return Noise(100000); }, false},
    // One frame alone is no proof: a second header must follow exactly one frame length later.
    {"SingleFrameThenNoise", [] { return Concat(Frames(kJoint128, 1), Noise(640000)); }, false},
    {"TruncatedInsideFirstFrame",
     [] {
         Bytes frame = Frames(kJoint128, 1);
         // Cut to 40 bytes, well inside the 417 bytes of the first frame.
         frame.resize(40);
         return frame;
     },
     false},
    {"AccidentalSyncBeforeAudio",
     [] {
         Bytes noise = Noise(600);
         // A header word at byte 10 that matches kJoint128, but 417 bytes later lies noise. The
         // probe must pass over it to the real frames at 600.
         noise[10] = 0xFF, noise[11] = 0xFB, noise[12] = 0x90, noise[13] = 0x44;
         return Padded(Concat(noise, Frames(kJoint128, 2)), 640000);
     },
     true},
    {"SmallId3TagBeforeAudio", [] { return Padded(Concat(Id3Tag(1000), Frames(kJoint128, 2)), 640000); }, true},
    // The frame search reaches 16384 bytes: audio behind a larger tag is not found.
    {"Id3TagBeyondTheSearch", [] { return Padded(Concat(Id3Tag(17000), Frames(kJoint128, 2)), 640000); }, false},
    {"Id3TagOnly", [] { return Id3Tag(5000); }, false},
    // The VBR header's byte count stands for the file's size.
    {"XingVbr40s", [] { return Frames(kJoint128, 2, Xing("Xing", 0xF, kFrames40s, kBytes40s)); }, true},
    {"InfoTag40s", [] { return Frames(kJoint128, 2, Xing("Info", 3, kFrames40s, kBytes40s)); }, true},
    {"XingVbr20s", [] { return Frames(kJoint128, 2, Xing("Xing", 3, kFrames40s / 2, kBytes40s / 2)); }, false},
    // Without a byte count the header is incomplete: the file counts as constant bitrate.
    {"XingWithoutByteCountJudgedBySize",
     [] { return Padded(Frames(kJoint128, 2, Xing("Xing", 1, 100, 0)), 640000); },
     true},
    {"XingUnderOneSecond", [] { return Padded(Frames(kJoint128, 2, Xing("Xing", 3, 10, 4170)), 640000); }, false},
    {"Vbri40s", [] { return Frames(kJoint128, 2, Vbri(kBytes40s, kFrames40s, 4, 2)); }, true},
    // A table far larger than the file reads as zeros; the counts still decide.
    {"VbriTablePastTheEnd", [] { return Frames(kJoint128, 2, Vbri(kBytes40s, kFrames40s, 65535, 4)); }, true},
    {"VbriWithZeroFrames", [] { return Padded(Frames(kJoint128, 2, Vbri(kBytes40s, 0, 4, 2)), 640000); }, true},
    // Entries wider than four bytes are no header at all: judged by size.
    {"VbriWithBadEntryWidth",
     [] { return Padded(Frames(kJoint128, 2, Vbri(4170, 10, 4, 7)), 640000); },
     true},
};

class CraftedFile : public testing::TestWithParam<CraftedCase> {};

TEST_P(CraftedFile, IsJudged)
{
    // Each case writes its own file named after it, so the bytes of a failing case stay on disk.
    const CraftedCase& c = GetParam();
    const fs::path path = Dir() / (std::string(c.name) + ".mp3");
    WriteBytes(path, c.make());
    CMp3Probe probe;
    EXPECT_EQ(probe.ProbeFile(path.string()), c.acceptable ? TRUE : FALSE);
    // Only when a reader is left: its buffer must never hold more than the file.
    if (const CMpaFileReader* reader = probe.GetReader()) {
        EXPECT_LE(reader->GetBufferSize(), fs::file_size(path)) << "the buffer outgrew the file";
    }
}

// The cases take their names in the test output from the table.
INSTANTIATE_TEST_SUITE_P(Cases, CraftedFile, testing::ValuesIn(kCrafted),
                         [](const auto& info) { return std::string(info.param.name); });

// The reader's failures carry their index; only file-system failures carry the last-error flag.
TEST(Mp3Probe, ReaderFailuresRaiseTheirIndex)
{
    const fs::path noise = Dir() / "noise.bin";
    WriteBytes(noise, Noise(50000));
    // index is the CMPAException error index the reader must throw with, and lastError says
    // whether a system error goes with it.
    const struct {
        const char* name;
        fs::path path;
        int index;
        bool lastError;
    } cases[] = {
        {"MissingFile", Dir() / "no-such-file.mp3", CMPAException::ErrOpenFile, true},
        {"NoFrameInRange", noise, CMPAException::ErrNoFrame, false},
    };
    for (const auto& c : cases) {
        CMp3Probe probe;
        EXPECT_FALSE(probe.ProbeFile(c.path.string())) << c.name;
        EXPECT_EQ(probe.GetReader(), nullptr) << c.name;
        try {
            // Built directly, the reader throws instead of answering; getting a reader at all
            // counts as a failure.
            CMpaFileReader reader(c.path.string(), 0);
            ADD_FAILURE() << c.name << ": a reader was made";
        } catch (const CMPAException& e) {
            EXPECT_EQ(e.GetErrorIndex(), c.index) << c.name;
            EXPECT_EQ(e.HasLastError(), c.lastError) << c.name;
        }
    }
}

// A probe reused on a second file forgets the first.
TEST(Mp3Probe, EachProbeReplacesTheReader)
{
    const fs::path good = Dir() / "reuse-good.mp3";
    const fs::path bad = Dir() / "reuse-bad.mp3";
    WriteBytes(good, Padded(Frames(kJoint128, 2), 640000));
    WriteBytes(bad, Padded(Frames(kMono128, 2), 640000));
    CMp3Probe probe;
    // Accepted first, so a stale reader of good.mp3 would show up in the answers that follow.
    EXPECT_TRUE(probe.ProbeFile(good.string()));
    EXPECT_FALSE(probe.ProbeFile(bad.string()));
    EXPECT_FALSE(probe.IsAcceptable());
    // A missing file after a refused one must leave no reader behind.
    EXPECT_FALSE(probe.ProbeFile((Dir() / "gone.mp3").string()));
    EXPECT_FALSE(probe.IsAcceptable()) << "no reader after a failed probe";
}

// The Xing/Info tag stands at a place that depends on the version and the channel mode.
TEST(Mp3Probe, XingTagPlaceFollowsVersionAndChannels)
{
    struct {
        const char* name;
        Header header;
        size_t tagAt;
        bool vbr;
    } const cases[] = {
        {"Mpeg1StereoAt36", kJoint128, 36, true},
        {"Mpeg1MonoAt21", kMono128, 21, true},
        {"Mpeg1StereoNotAt21", kJoint128, 21, false},
        {"Mpeg2StereoAt21", kMpeg2, 21, true},
        {"Mpeg2MonoAt13", {0xFFF380C4, 208}, 13, true},
    };
    for (const auto& c : cases) {
        const fs::path path = Dir() / (std::string(c.name) + ".mp3");
        // The tag claims 2000 frames and 400000 bytes, far more than the two frames written.
        WriteBytes(path, Frames(c.header, 2, Xing("Xing", 3, 2000, 400000), c.tagAt));
        CMp3Probe probe;
        probe.ProbeFile(path.string());
        ASSERT_NE(probe.GetReader(), nullptr) << c.name;
        EXPECT_EQ(probe.GetReader()->IsVbr(), c.vbr) << c.name;
        if (c.vbr) {
            // The end offset comes from the tag's byte count, not from the file's size of two
            // frames.
            EXPECT_EQ(probe.GetReader()->GetEndOffset(), 400000) << c.name;
        }
    }
}

// ---- The reader and the frame header --------------------------------------------------------------

TEST(MpaFileReader, ReadsBigEndianWithinTheFile)
{
    // Two frames, then zeros up to 3000 bytes, with known bytes at 2000 to 2003 and at 2999.
    Bytes bytes = Frames(kJoint128, 2);
    bytes.resize(3000, 0);
    bytes[2000] = 0x12, bytes[2001] = 0x34, bytes[2002] = 0x56, bytes[2003] = 0x78;
    bytes[2999] = 0xAB;
    const fs::path path = Dir() / "reader.bin";
    WriteBytes(path, bytes);

    CMpaFileReader reader(path.string(), 0);
    ASSERT_NE(reader.GetFirstFrame(), nullptr);
    EXPECT_EQ(reader.GetFirstFrame()->m_dwOffset, 0);
    EXPECT_EQ(reader.GetFirstFrame()->m_dwNextFrameDistance, 417u);
    EXPECT_FALSE(reader.IsVbr());
    // 128 kbit/s is 128000 / 8 = 16000 bytes a second.
    EXPECT_EQ(reader.GetBytesPerSec(), 16000u);
    EXPECT_EQ(reader.GetEndOffset(), 3000);

    int64_t offset = 2000;
    // With advance set, the offset moves on by the 4 bytes read.
    EXPECT_EQ(reader.ReadBigEndian(offset, 4, true), 0x12345678u);
    EXPECT_EQ(offset, 2004);
    EXPECT_EQ(reader.ReadBigEndian(offset, 2, false), 0u);
    EXPECT_EQ(offset, 2004) << "without advance the offset stays";
    offset = 2999;
    // 0xAB, followed by two bytes past the end that read as zero.
    EXPECT_EQ(reader.ReadBigEndian(offset, 3, false), 0xAB0000u) << "bytes past the end read as 0";
    // An offset of 2^40 is far past the file and reads as 0.
    offset = int64_t(1) << 40;
    EXPECT_EQ(reader.ReadBigEndian(offset, 4, false), 0u);
    // Reads past the end do not grow the buffer beyond the file's 3000 bytes.
    EXPECT_EQ(reader.GetBufferSize(), 3000u) << "the buffer holds at most the file";
}

TEST(MpaFileReader, ReadsTheCallersHandleAndLeavesItOpen)
{
    const fs::path path = Dir() / "handle.mp3";
    WriteBytes(path, Padded(Frames(kJoint128, 2), 5000));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    {
        // An empty name and the caller's descriptor. The inner block destroys the reader before
        // the handle is checked.
        CMpaFileReader reader(std::string(), 0, fileno(file));
        EXPECT_EQ(reader.GetEndOffset(), 5000);
    }
    EXPECT_EQ(std::fseek(file, 0, SEEK_SET), 0) << "the handle is still open";
    std::fclose(file);
}

// The result codes, as the table uses them: 0 decoded, 1 no sync, 2 free-format bitrate, 3 a
// reserved or invalid field.
struct DecodeCase {
    const char* name;
    uint32_t word;
    bool basicOnly;
    int result;
    uint32_t frameLength;  // checked when the result is 0
};

const DecodeCase kDecode[] = {
    {"Mpeg1Layer3", 0xFFFB9044, false, 0, 417},
    {"Padded", 0xFFFB9244, false, 0, 418},
    {"Layer1Padding4", 0xFFFF9244, false, 0, 48 * 288000 / 44100 + 4},
    {"Mpeg2Layer3", 0xFFF38044, false, 0, 208},
    {"Mpeg25Layer3", 0xFFE34044, false, 0, 208},
    {"NoSync", 0x7FFB9044, false, 1, 0},
    {"ReservedVersion", 0xFFEB9044, false, 3, 0},
    {"ReservedLayer", 0xFFF99044, false, 3, 0},
    {"BadBitrate", 0xFFFBF044, false, 3, 0},
    {"FreeFormat", 0xFFFB0044, false, 2, 0},
    {"ReservedSampleRate", 0xFFFB9C44, false, 3, 0},
    {"ReservedEmphasis", 0xFFFB9046, false, 3, 0},
    {"ReservedEmphasisBasicOnly", 0xFFFB9046, true, 0, 417},
};

TEST(MpaFrameHeader, DecodesHeaderWords)
{
    const fs::path path = Dir() / "decode.mp3";
    WriteBytes(path, Frames(kJoint128, 3));
    CMpaFileReader reader(path.string(), 0);
    for (const DecodeCase& c : kDecode) {
        // A fresh header at offset 0 for each word, so no word's result carries over to the next.
        CMpaFrameHeader header(&reader, 0, true, false);
        EXPECT_EQ(header.Decode(c.word, c.basicOnly), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(header.m_dwFrameLength, c.frameLength) << c.name;
        }
    }
}

TEST(MpaFrameHeader, ExactSearchRaisesWhenNoFrameStandsThere)
{
    const fs::path path = Dir() / "exact.mp3";
    WriteBytes(path, Frames(kJoint128, 3));
    CMpaFileReader reader(path.string(), 0);
    try {
        // Offset 5 lies inside frame 0. The exact search throws ErrNoFrameInFile rather than
        // moving on.
        CMpaFrameHeader header(&reader, 5, true, false);
        FAIL() << "found a frame at offset 5";
    } catch (const CMPAException& e) {
        EXPECT_EQ(e.GetErrorIndex(), CMPAException::ErrNoFrameInFile);
    }
    // Searching back from 420, three bytes into frame 1, finds frame 1 at 417.
    CMpaFrameHeader backwards(&reader, 420, false, true);
    EXPECT_EQ(backwards.m_dwOffset, 417) << "a backwards search finds the frame before it";
}

// ---- Recordings -----------------------------------------------------------------------------------

// A 16-bit stereo WAV of two tones, seconds long at 32000 Hz.
fs::path ToneWav(int seconds)
{
    const fs::path path = Dir() / ("tone" + std::to_string(seconds) + ".wav");
    // Kept across tests: a tone of the same length is written once.
    if (fs::exists(path))
        return path;
    // frames counts sample pairs, 4 bytes each with two 16-bit channels.
    const uint32_t rate = 32000, frames = rate * uint32_t(seconds);
    Bytes out;
    auto le = [&out](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size is the file's size less 8: a 36-byte rest of header plus the data.
    le(36 + frames * 4, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // fmt chunk: 16 bytes, PCM (1), 2 channels, the rate, rate × 4 bytes a second, 4-byte blocks,
    // 16 bits.
    le(16, 4), le(1, 2), le(2, 2), le(rate, 4), le(rate * 4, 4), le(4, 2), le(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    le(frames * 4, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        // 440 Hz on the left and 550 Hz on the right, at amplitude 6000. The cast through int16_t
        // keeps the two's-complement bits of negative samples.
        le(uint16_t(int16_t(6000 * std::sin(2 * M_PI * 440 * i / rate))), 2);
        le(uint16_t(int16_t(6000 * std::sin(2 * M_PI * 550 * i / rate))), 2);
    }
    WriteBytes(path, out);
    return path;
}

struct LameCase {
    const char* name;
    const char* options;
    int seconds;
    bool acceptable;
};

const LameCase kLame[] = {
    {"JointStereo32s", "-b 128 -m j", 32, true},
    {"JointStereo20s", "-b 128 -m j", 20, false},
    {"Vbr32s", "-V 5", 32, true},
    {"Mono32s", "-b 64 -m m", 32, false},
    {"Mpeg2At16kHz32s", "--resample 16 -b 64 -m j", 32, true},
    {"Mpeg25At8kHz32s", "--resample 8 -b 32 -m j", 32, false},
    {"StereoWithoutInfoTag32s", "-t -b 128 -m s", 32, true},
    {"Id3v2Tag32s", "-b 128 --add-id3v2 --tt Psalm", 32, true},
};

class LameRecording : public testing::TestWithParam<LameCase> {};

TEST_P(LameRecording, IsJudged)
{
    const LameCase& c = GetParam();
    const fs::path wav = ToneWav(c.seconds);
    const fs::path mp3 = Dir() / (std::string(c.name) + ".mp3");
    // The paths are single-quoted for the shell. lame must be on PATH.
    const std::string command = std::string("lame --quiet ") + c.options + " '" + wav.string() +
                                "' '" + mp3.string() + "'";
    // std::system gives 0 only when the command ran and ended with success.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    CMp3Probe probe;
    EXPECT_EQ(probe.ProbeFile(mp3.string()), c.acceptable ? TRUE : FALSE);
}

INSTANTIATE_TEST_SUITE_P(Lame, LameRecording, testing::ValuesIn(kLame),
                         [](const auto& info) { return std::string(info.param.name); });

// The reader's own read-aloud recordings are single-channel: never offered as a player.
TEST(Mp3Probe, ReadAloudRecordingsAreMono)
{
    const fs::path tree = testsupport::makeRuntimeTree();
    int probed = 0;
    // Every file under the runtime tree's zem/audio/mp3 folder is probed.
    for (const auto& entry : fs::directory_iterator(tree / "zem" / "audio" / "mp3")) {
        CMp3Probe probe;
        EXPECT_FALSE(probe.ProbeFile(entry.path().string())) << entry.path();
        ASSERT_NE(probe.GetReader(), nullptr) << entry.path();
        // Channel mode 3 is single channel in an MPEG audio header.
        EXPECT_EQ(probe.GetReader()->GetFirstFrame()->m_nChannelMode, 3u) << entry.path();
        ++probed;
    }
    // Ensures the folder held at least one recording, so the loop checked something.
    EXPECT_GT(probed, 0);
}

}  // namespace
