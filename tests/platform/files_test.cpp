#include "platform/files.h"

#include "tests/platform/file_size_limit.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

std::string slurp(const fs::path& p)
{
    std::string bytes;
    EXPECT_TRUE(readFile(p.string(), bytes)) << p;
    return bytes;
}

size_t entries(const fs::path& dir)
{
    return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

}  // namespace

TEST(Files, ReplaceFileWritesNewAndReplacesOldKeepingItsPermissions)
{
    fs::path dir = testsupport::makeTempDir("replace");
    fs::path file = dir / "settings.ini";
    ASSERT_TRUE(replaceFile(file.string(), "first"));
    EXPECT_EQ(slurp(file), "first");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(replaceFile(file.string(), std::string("sec\0nd", 6)));
    EXPECT_EQ(slurp(file), std::string("sec\0nd", 6));
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(dir), 1u) << "a temporary file was left behind";
}

TEST(Files, FailedReplaceLeavesTheOldFileAndNoTemporary)
{
    fs::path dir = testsupport::makeTempDir("replace-fail");
    fs::path file = dir / "page.htm";
    ASSERT_TRUE(replaceFile(file.string(), "old content"));
    fs::create_directory(dir / "sub");

    struct {
        const char* name;
        std::string path;
        bool bigWrite;
    } const cases[] = {
        {"folder missing", (dir / "nowhere" / "x.htm").string(), false},
        {"target is a folder", (dir / "sub").string(), false},
        {"no name", dir.string() + "/", false},
        {"write fails midway", file.string(), true},
    };
    for (const auto& c : cases) {
        std::string error;
        bool ok;
        if (c.bigWrite) {
            FileSizeLimit limit(64);
            ok = replaceFile(c.path, std::string(4096, 'n'), &error);
        } else {
            ok = replaceFile(c.path, "new", &error);
        }
        EXPECT_FALSE(ok) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    EXPECT_EQ(slurp(file), "old content");
    EXPECT_TRUE(fs::is_directory(dir / "sub"));
    EXPECT_EQ(entries(dir), 2u) << "a temporary file was left behind";
}

TEST(Files, MakeTempFileCreatesUniqueFiles)
{
    fs::path dir = testsupport::makeTempDir("temp");
    std::string a = makeTempFile(dir.string(), "vdf", ".tmp");
    std::string b = makeTempFile(dir.string() + "/", "vdf", ".tmp");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(a).parent_path(), dir);
    EXPECT_EQ(fs::path(a).filename().string().substr(0, 3), "vdf");
    EXPECT_EQ(fs::path(a).extension(), ".tmp");
    EXPECT_TRUE(fs::is_regular_file(a));
    EXPECT_EQ(fs::file_size(a), 0u);
    EXPECT_EQ(makeTempFile((dir / "missing").string(), "x"), "");
}

TEST(Files, ProgramFolderFollowsTheEnvironmentAndEndsWithSlash)
{
    const char* saved = std::getenv("VERSEHALL_HOME");
    std::string savedValue = saved ? saved : "";

    setenv("VERSEHALL_HOME", "/opt/versehall", 1);
    EXPECT_EQ(programFolder(), "/opt/versehall/");
    setenv("VERSEHALL_HOME", "/opt/versehall/", 1);
    EXPECT_EQ(programFolder(), "/opt/versehall/");
    // A relative value is taken from the current folder: file URLs need absolute paths.
    const std::string cwd = fs::current_path().string() + "/";
    for (const auto& [value, expected] :
         {std::pair<const char*, std::string>{"tree", cwd + "tree/"}, {"./tree/", cwd + "tree/"},
          {".", cwd}}) {
        setenv("VERSEHALL_HOME", value, 1);
        EXPECT_EQ(programFolder(), expected) << value;
    }
    unsetenv("VERSEHALL_HOME");
    std::string own = programFolder();
    EXPECT_EQ(own, fs::canonical("/proc/self/exe").parent_path().string() + "/");

    if (saved)
        setenv("VERSEHALL_HOME", savedValue.c_str(), 1);
}

TEST(Files, ReadFileReportsWhy)
{
    fs::path dir = testsupport::makeTempDir("read");
    std::string bytes = "stale";
    errno = 0;
    EXPECT_FALSE(readFile((dir / "missing").string(), bytes));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(readFile(dir.string(), bytes));
    EXPECT_EQ(errno, EISDIR);
}
