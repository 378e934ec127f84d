/*
 * Tests CQvsCommonFile, which packs a plain file in place into a container and unpacks a container
 * into a temporary file that GetDestFile names. A container is a four-byte magic, the content size
 * and the compressed size as little-endian 32-bit values, then one zlib stream. The helpers read
 * and write those header fields directly, so cases can forge damaged or lying headers. openWith
 * runs one unpack, reads its result and deletes the temporary file. The tests cover the header
 * layout, the magic and temporary name each type picks, refusal of damaged, special, oversized and
 * lying files without leaving files behind or reading the body, and the 64 MiB content limit.
 */
#include "vdf/qvs_vdf.h"

#include "tests/support/fifo_watchdog.h"
#include "tests/vdf/vdf_fixture.h"

#include "platform/qtstring.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <sys/stat.h>

namespace {

using namespace vdftest;

// Reads four bytes at at as a little-endian value. The loop starts at the last byte, so that byte
// ends up highest: bytes 01 02 00 00 give 0x0201 = 513. The caller must keep at + 4 within the
// string.
uint32_t le32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(bytes[at + size_t(i)]);
    return v;
}

// Overwrites four existing bytes at at, lowest byte first. It never grows the string, so callers
// first append the eight header bytes as zeros.
void setLe32(std::string& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// 20000 CRLF lines whose numbers cycle with period 1000, because 7919 shares no factor with 1000.
// The text is large and repetitive, so the packed file comes out smaller than the content.
std::string sampleContent()
{
    std::string s;
    for (int i = 0; i < 20000; ++i)
        s += "line " + std::to_string(i * 7919 % 1000) + "\r\n";
    return s;
}

// Unpacks with an object of the given type; the unpacked bytes, or nothing.
bool openWith(const fs::path& path, void (CQvsCommonFile::*setType)(), std::string& content,
              std::string* tempName = nullptr)
{
    CQvsCommonFile file;
    // A null member pointer leaves the object's default type.
    if (setType)
        (file.*setType)();
    QString p = qpath(path);
    // On failure this returns before any temporary name is known, so a temporary file found
    // afterwards can only have been left by OpenFile itself.
    if (!file.OpenFile(platform::u16ptr(p)))
        return false;
    fs::path dest = file.GetDestFile().toStdString();
    content = readBytes(dest);
    if (tempName)
        *tempName = dest.filename().string();
    // Removing the unpacked copy after a success means later tempFiles counts see only what failed
    // unpacks leave.
    fs::remove(dest);
    return true;
}

// Packing rewrites the same path. The header is bytes 0-3 magic, 4-7 content size and 8-11 stream
// size, and the stream starts with the zlib header 0x78 0x9C of default compression.
TEST(ContainerFile, PacksInPlaceAndUnpacksTheSameBytes)
{
    TempFolder folder;
    const std::string content = sampleContent();
    writeBytes(folder / "def.vdf", content);
    pack(folder / "def.vdf");

    std::string packed = readBytes(folder / "def.vdf");
    ASSERT_GT(packed.size(), 14u);
    EXPECT_EQ(std::memcmp(packed.data(), "vdf\0", 4), 0);
    EXPECT_EQ(le32(packed, 4), content.size());
    // The stated stream size plus the 12 header bytes must equal the file length; for example, a
    // 5000-byte container states 4988.
    EXPECT_EQ(le32(packed, 8) + 12, packed.size()) << "the file ends right after the stream";
    EXPECT_EQ(uint8_t(packed[12]), 0x78);
    EXPECT_EQ(uint8_t(packed[13]), 0x9C);
    EXPECT_LT(packed.size(), content.size());
    EXPECT_EQ(folder.files(), 1u) << "nothing is left beside the container";

    std::string unpacked;
    std::string tempName;
    ASSERT_TRUE(openWith(folder / "def.vdf", &CQvsCommonFile::SetVDF_FileType, unpacked, &tempName));
    EXPECT_EQ(unpacked, content);
    // rfind(prefix, 0) == 0 is a starts-with test: a vdf-typed unpack names its temporary file
    // with a "vdf" prefix.
    EXPECT_EQ(tempName.rfind("vdf", 0), 0u) << tempName;
    EXPECT_EQ(folder.tempFiles(), 0u);
}

// The type decides only which magic SaveFile writes and which prefix the temporary name gets.
// OpenFile accepts a container of any type whatever its own type is, and an untyped object writes
// "shm".
TEST(ContainerFile, TypeChoosesMagicAndTemporaryNameOnly)
{
    TempFolder folder;
    writeBytes(folder / "font.dat", "not really a font");
    {
        CQvsCommonFile file;
        file.SetOTF_FileType();
        QString p = qpath(folder / "font.dat");
        // SaveFile returns nonzero on success.
        ASSERT_NE(file.SaveFile(platform::u16ptr(p)), 0);
    }
    EXPECT_EQ(readBytes(folder / "font.dat").substr(0, 4), std::string("otf\0", 4));

    std::string content;
    std::string tempName;
    ASSERT_TRUE(openWith(folder / "font.dat", &CQvsCommonFile::SetVDF_FileType, content, &tempName))
        << "any of the three magics unpacks";
    EXPECT_EQ(content, "not really a font");
    EXPECT_EQ(tempName.rfind("vdf", 0), 0u);
    ASSERT_TRUE(openWith(folder / "font.dat", &CQvsCommonFile::SetOTF_FileType, content, &tempName));
    EXPECT_EQ(tempName.rfind("~ot", 0), 0u);

    writeBytes(folder / "plain.bin", "abc");
    {
        CQvsCommonFile untyped;
        QString p = qpath(folder / "plain.bin");
        ASSERT_NE(untyped.SaveFile(platform::u16ptr(p)), 0);
    }
    EXPECT_EQ(readBytes(folder / "plain.bin").substr(0, 4), std::string("shm\0", 4));

    // b is copy-constructed from a and c is assigned from b, so the magic that c writes shows the
    // OTF type passed through both.
    CQvsCommonFile a;
    a.SetOTF_FileType();
    CQvsCommonFile b(a);
    CQvsCommonFile c;
    c = b;
    writeBytes(folder / "copied.bin", "xyz");
    QString p = qpath(folder / "copied.bin");
    ASSERT_NE(c.SaveFile(platform::u16ptr(p)), 0);
    EXPECT_EQ(readBytes(folder / "copied.bin").substr(0, 4), std::string("otf\0", 4))
        << "copies keep the type";
}

// Each case overwrites the same bad.vdf. The cases are truncations, one extra byte, each size
// field off by one, an impossible size and one altered byte in the middle of the stream.
TEST(ContainerFile, RefusesDamagedContainersAndLeavesNoTemporaryFile)
{
    TempFolder folder;
    writeBytes(folder / "good.vdf", sampleContent());
    pack(folder / "good.vdf");
    const std::string good = readBytes(folder / "good.vdf");

    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty file", ""});
    cases.push_back({"shorter than a header", good.substr(0, 5)});
    cases.push_back({"header only", good.substr(0, 12)});
    std::string badMagic = good;
    badMagic[0] = 'x';
    cases.push_back({"unknown magic", badMagic});
    cases.push_back({"one byte too many", good + "x"});
    cases.push_back({"one byte missing", good.substr(0, good.size() - 1)});
    std::string compressedLies = good;
    // The stream size is one less than the real stream, so the header and the file length disagree
    // by one byte.
    setLe32(compressedLies, 8, le32(good, 8) - 1);
    cases.push_back({"compressed size lies", compressedLies});
    std::string tooSmall = good;
    // The stated content size is one below what the stream inflates to, so inflating yields more
    // than stated.
    setLe32(tooSmall, 4, le32(good, 4) - 1);
    cases.push_back({"content larger than stated", tooSmall});
    std::string impossible = good;
    // A 4 GiB stated size from a file this small, which is also far above the content limit.
    setLe32(impossible, 4, 0xFFFFFFFFu);
    cases.push_back({"stated size deflate cannot reach", impossible});
    std::string damaged = good;
    // XOR with 0x55 changes a byte in the middle of the compressed data, so inflating it fails.
    damaged[good.size() / 2] = char(damaged[good.size() / 2] ^ 0x55);
    cases.push_back({"damaged stream", damaged});

    for (const Case& c : cases) {
        writeBytes(folder / "bad.vdf", c.bytes);
        std::string content;
        EXPECT_FALSE(openWith(folder / "bad.vdf", &CQvsCommonFile::SetVDF_FileType, content))
            << c.name;
        EXPECT_EQ(folder.tempFiles(), 0u) << c.name << ": a failed unpack keeps no file";
    }
    std::string content;
    EXPECT_FALSE(openWith(folder / "missing.vdf", &CQvsCommonFile::SetVDF_FileType, content));
    EXPECT_EQ(folder.tempFiles(), 0u);

    std::string letter = good;
    // Only byte 3 of the magic changes, and the file still unpacks, so only the first three magic
    // bytes decide.
    letter[3] = 'Z';
    writeBytes(folder / "letter.vdf", letter);
    EXPECT_TRUE(openWith(folder / "letter.vdf", &CQvsCommonFile::SetVDF_FileType, content))
        << "the fourth magic byte is not compared";
}

// Special files must be refused, not opened and read. A FIFO with no writer would block an open,
// and /dev/zero never reaches end of file. Packing is tried only where its scratch file would land
// inside the test folder.
TEST(ContainerFile, SpecialFilesAreRefusedWithoutWaitingOrLeavingFiles)
{
    TempFolder folder;
    const fs::path fifo = folder / "pipe.vdf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The link points outside the folder, so refusing it means the target is checked, not just the
    // link itself.
    fs::create_symlink("/dev/zero", folder / "zero.vdf");
    fs::create_directory(folder / "folder.vdf");
    struct Case {
        const char* name;
        fs::path path;
        bool pack;  // packing it too: its scratch file would go beside it, into the test's folder
    };
    const Case cases[] = {
        {"FIFO without a writer", fifo, true},
        {"device", "/dev/zero", false},
        {"link to a device", folder / "zero.vdf", true},
        {"folder", folder / "folder.vdf", true},
    };
    // The count is taken after the FIFO, the link and the folder exist, so each case must leave it
    // unchanged.
    const size_t files = folder.files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own watchdog on the FIFO. stop() returns true only if it had to
        // release an open blocked on it.
        testsupport::FifoWatchdog watchdog(fifo);
        std::string content;
        EXPECT_FALSE(openWith(c.path, &CQvsCommonFile::SetVDF_FileType, content));
        const QString path = qpath(c.path);
        CViewDefFilter_XML definition;
        // LoadViewDefinition returns 0 when it refuses the file.
        EXPECT_EQ(definition.LoadViewDefinition(platform::u16ptr(path)), 0);
        if (c.pack) {
            CQvsCommonFile file;
            file.SetVDF_FileType();
            EXPECT_EQ(file.SaveFile(platform::u16ptr(path)), 0);
        }
        EXPECT_FALSE(watchdog.stop()) << "it waited on the FIFO until the watchdog released it";
        EXPECT_EQ(folder.tempFiles(), 0u);
        EXPECT_EQ(folder.files(), files) << "nothing is left beside it";
    }
    // The FIFO and the link must still be there, neither replaced by a packed file nor followed.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(folder / "zero.vdf"));
}

// A "vdf" container whose one zlib stream inflates to size zero bytes: a small file with a huge
// content, made without holding the content.
std::string zeroBomb(uint64_t size)
{
    // The stream is built from 1 MiB slices of one zero buffer, so memory grows only with the
    // compressed output and not with size.
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, Z_DEFAULT_COMPRESSION), Z_OK);
    const std::string zeros(1 << 20, '\0');
    std::string stream;
    char out[1 << 16];
    uint64_t left = size;
    int flush = Z_NO_FLUSH;
    do {
        // Each slice is min(left, 1 MiB). For size = 65 MiB that is 65 slices, and only the last
        // one is deflated with Z_FINISH.
        const size_t chunk = size_t(std::min<uint64_t>(left, zeros.size()));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = uInt(chunk);
        left -= chunk;
        flush = left ? Z_NO_FLUSH : Z_FINISH;
        // deflate is called again while it fills the whole 64 KiB output buffer. A partly filled
        // buffer means the slice is consumed, or after Z_FINISH that the stream has ended.
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, flush);
            stream.append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    std::string file("vdf\0", 4);
    file.append(8, '\0');
    // The size is cast to 32 bits; callers pass at most 65 MiB, so nothing is lost.
    setLe32(file, 4, uint32_t(size));
    setLe32(file, 8, uint32_t(stream.size()));
    return file + stream;
}

TEST(ContainerFile, ContentBeyondTheLimitIsRefusedBeforeItIsUnpacked)
{
    TempFolder folder;
    // Well within deflate's ratio, so only the content limit stops it; the file is some tens of
    // kilobytes. The definition loaders refuse it as well and keep no file.
    const uint64_t limit = 64u << 20;
    // The stated content is limit + 1 MiB = 65 MiB of zeros, yet the file stays under 200000
    // bytes, so only the content limit can refuse it.
    writeBytes(folder / "bomb.vdf", zeroBomb(limit + (1u << 20)));
    EXPECT_LT(fs::file_size(folder / "bomb.vdf"), 200'000u);
    std::string content;
    EXPECT_FALSE(openWith(folder / "bomb.vdf", &CQvsCommonFile::SetVDF_FileType, content));
    EXPECT_EQ(folder.tempFiles(), 0u);
    QString bomb = qpath(folder / "bomb.vdf");
    CViewDefFilter_XML definition;
    // The definition loader must refuse the same file and build no root entry.
    EXPECT_EQ(definition.LoadViewDefinition(platform::u16ptr(bomb)), 0);
    EXPECT_EQ(definition.GetRootEntry(), nullptr);
    EXPECT_EQ(folder.tempFiles(), 0u);

    // A content at the limit still unpacks whole.
    writeBytes(folder / "full.vdf", zeroBomb(limit));
    // A content of exactly the limit unpacks, so the limit is inclusive.
    ASSERT_TRUE(openWith(folder / "full.vdf", &CQvsCommonFile::SetVDF_FileType, content));
    EXPECT_EQ(content.size(), limit);
    // Frees the 64 MiB buffer before the next step.
    content.clear();
    content.shrink_to_fit();

    // Nothing larger is packed: the plain file stays as it was.
    fs::path big = folder / "big.ini";
    writeBytes(big, "");
    // resize_file extends the empty file with zeros to limit + 1 bytes, one past what may be
    // packed.
    fs::resize_file(big, limit + 1);
    CQvsCommonFile file;
    file.SetVDF_FileType();
    QString bigPath = qpath(big);
    EXPECT_EQ(file.SaveFile(platform::u16ptr(bigPath)), 0);
    EXPECT_EQ(fs::file_size(big), limit + 1);
    // The first four bytes are still zero, so no magic was written over the file.
    EXPECT_EQ(readBytes(big).substr(0, 4), std::string(4, '\0'));
}

// The bytes this process has read through read() and its kin so far.
uint64_t bytesReadSoFar()
{
    std::string io;
    // A read failure returns 0, and the test below treats 0 as the counter being unavailable.
    if (!platform::readFile("/proc/self/io", io))
        return 0;
    const size_t at = io.find("rchar:");
    // stoull skips the spaces after "rchar:" and stops at the end of the number.
    return at == std::string::npos ? 0 : std::stoull(io.substr(at + 6));
}

// A file of the given length whose first bytes are head, the rest a hole: large on paper, small
// on disk and quick to make.
void writeSparse(const fs::path& path, const std::string& head, uint64_t length)
{
    writeBytes(path, head);
    // Extending with resize_file adds zeros after head without writing them.
    fs::resize_file(path, length);
}

TEST(ContainerFile, HugeFilesAndLyingHeadersAreRefusedBeforeTheBodyIsRead)
{
    // With no counter, the "nothing read" checks could not tell anything, so the test is skipped.
    if (bytesReadSoFar() == 0)
        SKIP_FOR_MISSING_PART("the kernel's count of bytes read (/proc/self/io)");
    TempFolder folder;
    const uint64_t limit = 64u << 20;
    // A container of the largest content may be a little longer than it; this one is longer
    // than any, whatever its header states.
    std::string head("vdf\0", 4);
    head.append(8, '\0');
    // 66 MiB is longer than any container of at most 64 MiB of content may be.
    const uint64_t huge = limit + (2u << 20);
    setLe32(head, 4, 1000);
    // The stream size matches the file length, so only the file length itself can refuse it.
    setLe32(head, 8, uint32_t(huge - 12));
    writeSparse(folder / "huge.vdf", head, huge);

    CQvsCommonFile file;
    file.SetVDF_FileType();
    QVSFILEHEADER header{};
    // size starts at 99, so the check below shows a refusal resets it to 0.
    unsigned long size = 99;
    const QString hugePath = qpath(folder / "huge.vdf");
    uint64_t before = bytesReadSoFar();
    EXPECT_EQ(file.GetSourceBuffer(platform::u16ptr(hugePath), size, &header), nullptr);
    EXPECT_EQ(size, 0u);
    // Less than 1 MiB of the 66 MiB file may be read during the call.
    EXPECT_LT(bytesReadSoFar() - before, 1u << 20) << "nothing of the file is read";

    std::string content;
    before = bytesReadSoFar();
    EXPECT_FALSE(openWith(folder / "huge.vdf", &CQvsCommonFile::SetVDF_FileType, content));
    EXPECT_LT(bytesReadSoFar() - before, 1u << 20);
    EXPECT_EQ(folder.tempFiles(), 0u);

    // Within the length a container may have, a header that does not fit the file stops the
    // reading after its twelve bytes.
    struct Case {
        const char* name;
        uint32_t stated;      // uncompressed size
        uint32_t compressed;  // compressed size
    };
    // 32 MiB is within the allowed container length, so these refusals must come from the header
    // alone.
    const uint64_t length = limit / 2;
    // The first states 1000 stream bytes in a 32 MiB file. The second has a stream size that fits
    // the file but states one byte more content than the limit.
    const Case cases[] = {
        {"compressed size not the file's", 1000, 1000},
        {"content beyond the limit", uint32_t(limit + 1), uint32_t(length - 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same twelve-byte head is rewritten with each case's sizes.
        setLe32(head, 4, c.stated);
        setLe32(head, 8, c.compressed);
        writeSparse(folder / "lying.vdf", head, length);
        before = bytesReadSoFar();
        EXPECT_FALSE(openWith(folder / "lying.vdf", &CQvsCommonFile::SetVDF_FileType, content));
        EXPECT_LT(bytesReadSoFar() - before, 1u << 20) << "the body is never read";
        EXPECT_EQ(folder.tempFiles(), 0u);
    }
}

TEST(ContainerFile, FailedPackLeavesThePlainFile)
{
    TempFolder folder;
    writeBytes(folder / "empty.ini", "");
    CQvsCommonFile file;
    file.SetVDF_FileType();
    QString empty = qpath(folder / "empty.ini");
    // SaveFile returns 0 and leaves the empty file as it was.
    EXPECT_EQ(file.SaveFile(platform::u16ptr(empty)), 0) << "an empty file cannot be packed";
    EXPECT_TRUE(fs::exists(folder / "empty.ini"));
    EXPECT_EQ(fs::file_size(folder / "empty.ini"), 0u);
    EXPECT_EQ(folder.files(), 1u) << "no temporary file stays beside it";

    QString missing = qpath(folder / "missing.ini");
    // A missing source is not packed, and SaveFile does not create it.
    EXPECT_EQ(file.SaveFile(platform::u16ptr(missing)), 0);
    EXPECT_FALSE(fs::exists(folder / "missing.ini"));
    EXPECT_EQ(folder.files(), 1u);
}

// GetSourceBuffer returns the whole file in a buffer the caller frees with std::free, and sets
// size to the byte count. It copies the 12-byte header into the record only when the file is
// longer than 12 bytes.
TEST(ContainerFile, SourceBufferCopiesTheHeaderOfLongerFiles)
{
    TempFolder folder;
    CQvsCommonFile file;
    QVSFILEHEADER header;
    // Marker values make it visible whether the record was overwritten.
    std::memcpy(header.magic, "xxx", 4);
    header.uncompressedSize = 7;
    header.compressedSize = 7;
    unsigned long size = 99;

    // Magic followed by sizes 1 and 2, and no body.
    writeBytes(folder / "twelve", std::string("vdf\0\1\0\0\0\2\0\0\0", 12));
    QString twelve = qpath(folder / "twelve");
    unsigned char* data = file.GetSourceBuffer(platform::u16ptr(twelve), size, &header);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(header.uncompressedSize, 7u) << "a file of exactly 12 bytes leaves the record";
    std::free(data);

    writeBytes(folder / "thirteen", std::string("vdf\0\1\0\0\0\2\0\0\0!", 13));
    QString thirteen = qpath(folder / "thirteen");
    data = file.GetSourceBuffer(platform::u16ptr(thirteen), size, &header);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(header.uncompressedSize, 1u);
    EXPECT_EQ(header.compressedSize, 2u);
    std::free(data);

    writeBytes(folder / "zero", "");
    QString zero = qpath(folder / "zero");
    // An empty file gives null and size 0, and the record may be null.
    EXPECT_EQ(file.GetSourceBuffer(platform::u16ptr(zero), size, nullptr), nullptr);
    EXPECT_EQ(size, 0u);
}

}  // namespace
