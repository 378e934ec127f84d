/*
 * Tests the platform file helpers in fresh temporary folders. replaceFile and replaceFileIfChanged
 * write a single file, and FileBatch writes many files that only take their place on commit.
 * Further tests cover stale temporary cleanup, makeTempFile, programFolder and readFile. Most
 * tests count the folder's entries afterwards to show that no temporary file stays behind.
 * FileSizeLimit makes a write fail partway through, and folders placed in the way make a rename
 * fail.
 */
#include "platform/files.h"

#include "tests/platform/file_size_limit.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

// readFile failing counts as a test failure, but the bytes read so far, possibly none, are still
// returned.
std::string slurp(const fs::path& p)
{
    std::string bytes;
    EXPECT_TRUE(readFile(p.string(), bytes)) << p;
    return bytes;
}

// directory_iterator lists hidden entries too, so a leftover dot-named temporary file is counted.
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
    // The explicit length 6 keeps the bytes after the embedded NUL, so this checks that binary
    // content is written whole.
    ASSERT_TRUE(replaceFile(file.string(), std::string("sec\0nd", 6)));
    EXPECT_EQ(slurp(file), std::string("sec\0nd", 6));
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The 0640 mode set on the old file survives the replacement.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(dir), 1u) << "a temporary file was left behind";
}

TEST(Files, FailedReplaceLeavesTheOldFileAndNoTemporary)
{
    fs::path dir = testsupport::makeTempDir("replace-fail");
    fs::path file = dir / "page.htm";
    ASSERT_TRUE(replaceFile(file.string(), "old content"));
    // This folder serves as a target that is a directory.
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
            // With a 64-byte limit, writing 4096 bytes fails partway through. The limit only lasts
            // for this block, so the later cases and reads are not limited.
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
    // Only page.htm and the sub folder remain.
    EXPECT_EQ(entries(dir), 2u) << "a temporary file was left behind";
}

TEST(Files, ReplaceIfChangedLeavesAnEqualFileAlone)
{
    fs::path dir = testsupport::makeTempDir("replace-if-changed");
    fs::path file = dir / "css.css";
    ASSERT_TRUE(replaceFile(file.string(), "body { color: #000044; }"));
    struct stat before;
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    // An unchanged inode shows that equal content left the existing file in place.
    ASSERT_TRUE(replaceFileIfChanged(file.string(), "body { color: #000044; }"));
    struct stat after;
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "an equal file was replaced";

    ASSERT_TRUE(replaceFileIfChanged(file.string(), "body { color: #440000; }"));
    EXPECT_EQ(slurp(file), "body { color: #440000; }");
    // A target that does not exist yet is created.
    ASSERT_TRUE(replaceFileIfChanged((dir / "new.css").string(), "p {}"));
    EXPECT_EQ(slurp(dir / "new.css"), "p {}");
    EXPECT_EQ(entries(dir), 2u) << "a temporary file was left behind";
}

TEST(Files, BatchPutsEveryFileInPlaceAtCommit)
{
    fs::path dir = testsupport::makeTempDir("batch");
    // The second folder shows that one batch can hold targets in different folders.
    fs::path other = testsupport::makeTempDir("batch-other");
    ASSERT_TRUE(replaceFile((dir / "a.htm").string(), "old a"));
    ASSERT_EQ(::chmod((dir / "a.htm").c_str(), 0640), 0);
    {
        FileBatch batch;
        ASSERT_TRUE(batch.add((dir / "a.htm").string(), "new a"));
        ASSERT_TRUE(batch.add((dir / "b.htm").string(), "new b"));
        ASSERT_TRUE(batch.add((other / "c.htm").string(), "new c"));
        EXPECT_EQ(batch.size(), 3u);
        // Nothing is in place before the commit.
        EXPECT_EQ(slurp(dir / "a.htm"), "old a");
        EXPECT_FALSE(fs::exists(dir / "b.htm"));
        ASSERT_TRUE(batch.commit());
        // A successful commit empties the batch.
        EXPECT_EQ(batch.size(), 0u);
    }
    EXPECT_EQ(slurp(dir / "a.htm"), "new a");
    EXPECT_EQ(slurp(dir / "b.htm"), "new b");
    EXPECT_EQ(slurp(other / "c.htm"), "new c");
    struct stat st;
    ASSERT_EQ(::stat((dir / "a.htm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The first folder now holds a.htm and b.htm, and the second holds c.htm.
    EXPECT_EQ(entries(dir), 2u) << "a temporary file was left behind";
    EXPECT_EQ(entries(other), 1u) << "a temporary file was left behind";
}

TEST(Files, ABatchThatFailsLeavesOldFilesWholeAndNoTemporary)
{
    fs::path dir = testsupport::makeTempDir("batch-fail");
    ASSERT_TRUE(replaceFile((dir / "a.htm").string(), "old a"));
    ASSERT_TRUE(replaceFile((dir / "c.htm").string(), "old c"));
    // Writing b.htm's temporary file still succeeds; only its rename at commit fails.
    fs::create_directory(dir / "b.htm");  // a folder in the way of the second file

    // Not committed: the batch ends and the targets keep their content.
    {
        FileBatch batch;
        ASSERT_TRUE(batch.add((dir / "a.htm").string(), "new a"));
    }
    EXPECT_EQ(slurp(dir / "a.htm"), "old a");
    // The entries are a.htm, c.htm and the b.htm folder. A batch destroyed without commit removes
    // its temporary.
    EXPECT_EQ(entries(dir), 3u) << "a temporary file was left behind";

    // A write that fails adds nothing.
    {
        FileBatch batch;
        std::string error;
        FileSizeLimit limit(64);
        // The failed write adds no entry, so the batch stays empty and no temporary remains.
        EXPECT_FALSE(batch.add((dir / "a.htm").string(), std::string(4096, 'n'), &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(batch.size(), 0u);
    }
    EXPECT_EQ(entries(dir), 3u) << "a temporary file was left behind";

    // A rename that fails ends the commit there: the files before it are new, the rest old.
    FileBatch batch;
    ASSERT_TRUE(batch.add((dir / "a.htm").string(), "new a"));
    ASSERT_TRUE(batch.add((dir / "b.htm").string(), "new b"));
    ASSERT_TRUE(batch.add((dir / "c.htm").string(), "new c"));
    std::string error;
    std::string failed;
    // Commit renames in the order the files were added and stops at the first failure, naming that
    // target in failed. Here a.htm was renamed, b.htm failed, and c.htm was never reached, yet its
    // temporary is still removed.
    EXPECT_FALSE(batch.commit(&error, &failed));
    EXPECT_EQ(failed, (dir / "b.htm").string());
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(slurp(dir / "a.htm"), "new a");
    EXPECT_TRUE(fs::is_directory(dir / "b.htm"));
    EXPECT_EQ(slurp(dir / "c.htm"), "old c");
    EXPECT_EQ(entries(dir), 3u) << "a temporary file was left behind";
}

// The filter takes only base names longer than ".htm" that end with it, so ".htm" alone is
// refused.
bool pageBase(std::string_view base)
{
    return base.size() > 4 && base.substr(base.size() - 4) == ".htm";
}

// The cases show the naming rule: a leading dot, a target base the filter accepts, a unique part
// of letters and digits, and a ".tmp" ending.
TEST(Files, OnlyOurOwnStaleTemporaryFilesAreRemoved)
{
    fs::path dir = testsupport::makeTempDir("stale");
    const struct {
        const char* name;
        bool ours;
    } cases[] = {
        {".B01C001.htm.a1B2c3.tmp", true},
        {".index.htm.ZZZZZZ.tmp", true},
        {".settings.ini.a1B2c3.tmp", false},  // a target the filter does not take
        {".B01C001.htm.tmp", false},          // no unique part
        {".B01C001.htm.a1-2c3.tmp", false},   // not letters and digits
        {"B01C001.htm.a1B2c3.tmp", false},    // not hidden
        {".B01C001.htm.a1B2c3.bak", false},
        {"B01C001.htm", false},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / c.name) << "x";
        EXPECT_EQ(isTempFileOf(c.name, pageBase), c.ours) << c.name;
    }
    fs::create_directory(dir / ".B01C002.htm.a1B2c3.tmp");  // a folder is never ours
    // The return value is the number of files removed. The directory with a matching name is kept.
    EXPECT_EQ(removeStaleTempFiles(dir.string(), pageBase), 2);
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(dir / c.name), !c.ours) << c.name;
    EXPECT_TRUE(fs::is_directory(dir / ".B01C002.htm.a1B2c3.tmp"));
}

TEST(Files, MakeTempFileCreatesUniqueFiles)
{
    fs::path dir = testsupport::makeTempDir("temp");
    std::string a = makeTempFile(dir.string(), "vdf", ".tmp");
    // A trailing slash on the folder gives the same kind of name. Each name starts with the
    // prefix, ends with the suffix and is created as an empty file; a missing folder gives an
    // empty string.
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
    // The old value is copied into savedValue, because the pointer from getenv may not stay valid
    // after setenv. A value that was unset before is left unset by the unsetenv call below.
    const char* saved = std::getenv("VERSEHALL_HOME");
    std::string savedValue = saved ? saved : "";

    setenv("VERSEHALL_HOME", "/opt/versehall", 1);
    EXPECT_EQ(programFolder(), "/opt/versehall/");
    // A trailing slash that is already there is not doubled.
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
    // Without the variable, the result is the folder of the running executable, found through
    // Linux's /proc/self/exe.
    EXPECT_EQ(own, fs::canonical("/proc/self/exe").parent_path().string() + "/");

    if (saved)
        setenv("VERSEHALL_HOME", savedValue.c_str(), 1);
}

TEST(Files, ReadFileReportsWhy)
{
    fs::path dir = testsupport::makeTempDir("read");
    std::string bytes = "stale";
    // errno is cleared so the check sees the value that readFile's failure set. The stale bytes
    // are cleared on failure.
    errno = 0;
    EXPECT_FALSE(readFile((dir / "missing").string(), bytes));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(readFile(dir.string(), bytes));
    EXPECT_EQ(errno, EISDIR);
}
