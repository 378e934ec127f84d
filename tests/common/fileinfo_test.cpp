/*
 * Tests the file helpers, each in a fresh temporary folder that it removes at the end.
 * qv_GetUniqueFileName builds an unused name and full path from a folder, prefix and extension.
 * qv_GetFileSize and qv_GetFileTime read a file's size and time stamp. qv_MoveFile copies a file,
 * leaving the source and any existing target untouched.
 */
#include "common/qvs_common.h"

#include "platform/u16.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::u16string u16(const fs::path& p)
{
    return platform::fromUtf8(p.string());
}

// Binary mode keeps the byte count exact, so the size checks below see 1234.
void write(const fs::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace

TEST(FileInfo, UniqueNames)
{
    fs::path dir = testsupport::makeTempDir("unique");
    std::u16string folder = u16(dir);
    char16_t path[QV_MAX_PATH];
    char16_t name[QV_MAX_PATH];

    ASSERT_EQ(qv_GetUniqueFileName(folder.c_str(), u"V", u".QVS", path, name), 1);
    std::string lower = platform::toUtf8(name);
    EXPECT_EQ(lower[0], 'v');
    EXPECT_EQ(lower.substr(lower.size() - 4), ".qvs");
    // With prefix V and extension .QVS, the whole returned name comes back lower-case.
    for (char c : lower)
        EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c))) << lower;
    EXPECT_EQ(platform::toUtf8(path), (dir / lower).string());

    // A name in use is skipped.
    write(dir / lower, "x");
    ASSERT_EQ(qv_GetUniqueFileName(folder.c_str(), u"V", u".QVS", path, name), 1);
    EXPECT_NE(platform::toUtf8(name), lower);
    // The name is only chosen, not created.
    EXPECT_FALSE(fs::exists(platform::toUtf8(path)));

    ASSERT_EQ(qv_GetUniqueFileName(folder.c_str(), u"T", u".txt", path, name), 1);
    std::string upper = platform::toUtf8(name);
    EXPECT_EQ(upper[0], 'T');
    EXPECT_EQ(upper.substr(upper.size() - 4), ".txt");
    // Between the one-unit prefix and the four-unit extension, only upper-case hex digits may
    // appear.
    std::string hex = upper.substr(1, upper.size() - 5);
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;

    // A folder too long for the caller's buffers gives 0 instead of overflowing them.
    std::u16string deep = folder + u"/" + std::u16string(300, u'd');
    EXPECT_EQ(qv_GetUniqueFileName(deep.c_str(), u"V", u".QVS", path, name), 0);
    fs::remove_all(dir);
}

TEST(FileInfo, CopySizeAndTime)
{
    fs::path dir = testsupport::makeTempDir("files");
    fs::path from = dir / "from.bin";
    write(from, std::string(1234, 'a'));
    std::u16string f = u16(from);

    int32_t size = -1;
    EXPECT_EQ(qv_GetFileSize(f.c_str(), &size), 1);
    EXPECT_EQ(size, 1234);
    EXPECT_EQ(qv_GetFileSize(u16(dir / "missing").c_str(), &size), 0);
    // A missing file also resets the size to 0.
    EXPECT_EQ(size, 0);
    EXPECT_EQ(qv_GetFileSize(u16(dir).c_str(), &size), 0);  // a folder is no file

    FILETIME ft{};
    ASSERT_EQ(qv_GetFileTime(f.c_str(), &ft), 1);
    uint64_t ticks = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // FILETIME counts 100-nanosecond ticks; dividing by 10^7 gives seconds, and the subtraction
    // moves the count to the Unix epoch, close to now for a file just written.
    uint64_t unixSeconds = ticks / 10000000ULL - 11644473600ULL;
    EXPECT_NEAR(double(unixSeconds), double(std::time(nullptr)), 120.0);
    EXPECT_EQ(qv_GetFileTime(u16(dir / "missing").c_str(), &ft), 0);

    fs::path to = dir / "to.bin";
    EXPECT_EQ(qv_MoveFile(f.c_str(), u16(to).c_str()), 1);
    EXPECT_TRUE(fs::exists(from));  // copied, not moved
    EXPECT_EQ(fs::file_size(to), 1234u);
    write(from, "changed");
    EXPECT_EQ(qv_MoveFile(f.c_str(), u16(to).c_str()), 1);  // the target exists: left alone
    EXPECT_EQ(fs::file_size(to), 1234u);
    EXPECT_EQ(qv_MoveFile(u16(dir / "missing").c_str(), u16(dir / "other").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "other"));
    size_t leftovers = 0;
    for (auto& entry : fs::directory_iterator(dir))
        leftovers += entry.path().filename().string().rfind(".qvmove", 0) == 0;
    EXPECT_EQ(leftovers, 0u);
    fs::remove_all(dir);
}
