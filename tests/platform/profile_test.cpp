/*
 * Exercises the INI-style profile reader and writer against real files in temporary directories,
 * going by returned counts, buffer contents and the exact bytes left on disk. Helpers write raw
 * bytes with spill, read them back with slurp and turn paths into the UTF-16 strings the API
 * takes. Read cases run against one text in three encodings. Each write case starts from a fresh
 * file so no case sees another's edits. Directory counts after writes, failed or not, check that
 * only the expected files remain.
 */
#include "platform/profile.h"

#include "platform/files.h"
#include "platform/u16.h"
#include "tests/platform/file_size_limit.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Builds a little-endian UTF-16 file image: the FF FE byte-order mark, then each code unit low
// byte first, so u"A" becomes the four bytes FF FE 41 00; units of a surrogate pair pass through
// as two separate units.
std::string utf16Bytes(std::u16string_view text)
{
    std::string bytes("\xFF\xFE", 2);
    for (char16_t c : text) {
        bytes.push_back(char(c & 0xFF));
        bytes.push_back(char(c >> 8));
    }
    return bytes;
}

// A failed read is recorded as a non-fatal failure, and the test goes on with whatever readFile
// left in the string.
std::string slurp(const fs::path& p)
{
    std::string bytes;
    EXPECT_TRUE(readFile(p.string(), bytes)) << p;
    return bytes;
}

// ASSERT_TRUE in a void helper returns only from this helper, so a failed write does not stop the
// calling test; its later checks then fail on their own.
void spill(const fs::path& p, const std::string& bytes)
{
    ASSERT_TRUE(replaceFile(p.string(), bytes)) << p;
}

// The profile API takes UTF-16 paths, so each filesystem path goes through its UTF-8 string form.
std::u16string u16path(const fs::path& p) { return fromUtf8(p.string()); }

// Renders a UTF-16 buffer as UTF-8 with each NUL spelled as \0, so NUL-separated lists compare as
// text and show every terminator in failure messages.
std::string show(std::u16string_view s)
{
    std::string out;
    for (char16_t c : s)
        out += c == 0 ? std::string("\\0") : toUtf8(std::u16string_view(&c, 1));
    return out;
}

// The text every read case runs against, in each encoding the reader accepts.
const std::u16string kReadFixture =
    u"; host profile\n"
    u"[CONNECTION]\n"
    u"SystemConnectionString = DSN=ZEM Access Bible;UID=reader \n"
    u"qvViewName=  Genesis Study  \n"
    u"Quoted=\"  spaced  \"\n"
    u"Single='x'\n"
    u"Empty=\n"
    u"  Indented  =  value with blanks  \n"
    u"; a comment is no key\n"
    u"\n"
    u"[General]\n"
    u"View Name=創世記\n";

// Puts a CR before every LF, so "a\nb" becomes "a\r\nb"; read cases use it to check that CR LF
// files give the same values as LF-only ones.
std::u16string withCrLf(std::u16string_view text)
{
    std::u16string out;
    for (char16_t c : text) {
        if (c == u'\n')
            out += u'\r';
        out += c;
    }
    return out;
}

}  // namespace

// Every case runs against every encoding of kReadFixture. The expected text is compared only over
// its own length, and the unit at index size must still be '#', which shows the call wrote nothing
// past the length it was given.
TEST(Profile, ReadsValuesAndListsInEveryEncoding)
{
    using namespace std::string_literals;
    struct {
        const char* name;
        const char16_t* section;
        const char16_t* key;
        const char16_t* def;
        // The buffer length passed to getProfileString, in UTF-16 units and terminators included.
        uint32_t size;
        std::u16string expected;  // the buffer's start, terminators included
        // The returned count excludes the final NUL: a cut value gives size minus 1 (5 gives
        // "Gene", 4), a cut list gives size minus 2 (8 gives "CONNEC\0\0", 6). A missing key gives
        // the default with trailing blanks dropped, so "  Bible  " comes back as "  Bible", 7.
        uint32_t result;
    } const cases[] = {
        {"value with = and blanks", u"CONNECTION", u"SystemConnectionString", u"", 100,
         u"DSN=ZEM Access Bible;UID=reader\0"s, 31},
        {"names in other case", u"connection", u"SYSTEMCONNECTIONSTRING", u"", 100,
         u"DSN=ZEM Access Bible;UID=reader\0"s, 31},
        {"blanks around names given", u" Connection ", u" qvviewname", u"", 100,
         u"Genesis Study\0"s, 13},
        {"double quotes removed, inner blanks kept", u"CONNECTION", u"Quoted", u"", 100,
         u"  spaced  \0"s, 10},
        {"single quotes removed", u"CONNECTION", u"Single", u"", 100, u"x\0"s, 1},
        {"empty value is not the default", u"CONNECTION", u"Empty", u"dflt", 100, u"\0"s, 0},
        {"indented key", u"CONNECTION", u"indented", u"", 100, u"value with blanks\0"s, 17},
        {"comment is no key", u"CONNECTION", u"; a comment is no key", u"d", 100, u"d\0"s, 1},
        {"non-ascii value", u"General", u"View Name", u"", 100, u"創世記\0"s, 3},
        {"missing key gives the default", u"CONNECTION", u"qvTableName", u"  Bible  ", 100,
         u"  Bible\0"s, 7},
        {"missing section gives the default", u"Nowhere", u"qvViewName", u"d", 100, u"d\0"s, 1},
        {"null default", u"CONNECTION", u"qvTableName", nullptr, 100, u"\0"s, 0},
        {"too small buffer cuts the value", u"CONNECTION", u"qvViewName", u"", 5, u"Gene\0"s, 4},
        {"buffer of one", u"CONNECTION", u"qvViewName", u"", 1, u"\0"s, 0},
        {"section names", nullptr, nullptr, u"", 100, u"CONNECTION\0General\0\0"s, 19},
        {"key names", u"connection", nullptr, u"", 100,
         u"SystemConnectionString\0qvViewName\0Quoted\0Single\0Empty\0Indented\0\0"s, 63},
        {"section names cut", nullptr, nullptr, u"", 8, u"CONNEC\0\0"s, 6},
        {"key names cut", u"CONNECTION", nullptr, u"", 26, u"SystemConnectionString\0q\0\0"s,
         24},
        {"keys of a missing section", u"Nowhere", nullptr, u"d", 100, u"\0\0"s, 0},
    };

    fs::path dir = testsupport::makeTempDir("profile-read");
    struct {
        const char* name;
        std::string bytes;
    } const files[] = {
        {"utf-8", toUtf8(kReadFixture)},
        {"utf-8 with BOM and CR LF", "\xEF\xBB\xBF" + toUtf8(withCrLf(kReadFixture))},
        {"utf-16", utf16Bytes(withCrLf(kReadFixture))},
    };
    for (const auto& f : files) {
        fs::path file = dir / (std::string(f.name) + ".ini");
        spill(file, f.bytes);
        std::u16string path = u16path(file);
        for (const auto& c : cases) {
            // 128 units of '#' is more than the largest size used (100), so buf[c.size] always
            // lies inside the string and can show an overrun.
            std::u16string buf(128, u'#');
            // A null section asks for the section names and a null key for the key names of one
            // section, each as a list ended by an empty entry.
            uint32_t n = getProfileString(c.section, c.key, c.def, buf.data(), c.size, path.c_str());
            EXPECT_EQ(n, c.result) << f.name << ": " << c.name;
            EXPECT_EQ(show(buf.substr(0, c.expected.size())), show(c.expected))
                << f.name << ": " << c.name;
            // buf[c.size] is the first unit outside the buffer the callee was told it had.
            EXPECT_EQ(buf[c.size], u'#') << f.name << ": " << c.name << ": wrote past the buffer";
        }
    }

    // A path written the Windows way names the same file.
    std::u16string winPath = u16path(dir) + u"\\utf-16.ini";
    // Only the separator before the file name is a backslash; the call must still find utf-16.ini
    // and return its 3-unit value.
    char16_t buf[32];
    EXPECT_EQ(getProfileString(u"General", u"View Name", u"", buf, 32, winPath.c_str()), 3u);
    // A missing file reads as an empty one.
    std::u16string missing = u16path(dir / "missing.ini");
    // The default "d " comes back as "d", count 1, so a missing file gives defaults just as an
    // empty one does.
    EXPECT_EQ(getProfileString(u"General", u"View Name", u"d ", buf, 32, missing.c_str()), 1u);
    EXPECT_EQ(getProfileSectionNames(buf, 32, missing.c_str()), 0u);
}

// Key lookup is case-insensitive and the first match wins, so "Hex" finds hex=0x1F (31) and not
// HEX=0XfF. Values with no digits read as 0, while an empty value gives the default. Results are
// unsigned 32-bit: -7 compares as uint32_t(-7), and 4294967297 (2^32 + 1) wraps to 1.
TEST(Profile, ReadsIntegersAndWholeSections)
{
    fs::path file = testsupport::makeTempDir("profile-int") / "n.ini";
    spill(file, "[N]\nplain=42\nblanks=  -7  \nhex=0x1F\nHEX=0XfF\ntext=abc\nlead=12abc\n"
                "empty=\nplus=+5\nwrap=4294967297\n");
    std::u16string path = u16path(file);
    struct {
        const char16_t* key;
        uint32_t expected;
    } const cases[] = {
        {u"plain", 42},  {u"blanks", uint32_t(-7)}, {u"hex", 31},       {u"Hex", 31},
        {u"text", 0},    {u"lead", 12},             {u"empty", 99},     {u"missing", 99},
        {u"plus", 5},    {u"wrap", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getProfileInt(u"n", c.key, 99, path.c_str()), c.expected) << toUtf8(c.key);
    // The default -3 comes back through uint32_t, so it compares as uint32_t(-3).
    EXPECT_EQ(getProfileInt(u"Other", u"plain", -3, path.c_str()), uint32_t(-3));

    // The section reader drops the comment and the blank line, trims " a = 1 " to "a=1", keeps
    // "bare" although it has no '=', and stops at [T].
    spill(file, "[S]\n; note\n a = 1 \nbare\n\n[T]\nx=y\n");
    std::u16string buf(64, u'#');
    using namespace std::string_literals;
    // 9 counts "a=1\0bare\0": 4 units plus 5, the final NUL excluded.
    EXPECT_EQ(getProfileSection(u"s", buf.data(), 64, path.c_str()), 9u);
    EXPECT_EQ(show(buf.substr(0, 10)), show(u"a=1\0bare\0\0"s));
    // A buffer of 6 leaves no room after "a=1\0" for any character of bare plus two terminators;
    // only NULs follow, and the count is size minus 2, that is 4.
    EXPECT_EQ(getProfileSection(u"S", buf.data(), 6, path.c_str()), 4u);
    EXPECT_EQ(show(buf.substr(0, 6)), show(u"a=1\0\0\0"s));
}

// readProfileSections must agree line for line with getProfileSection. Its list of names shows
// which headers count: text before the first header belongs to no section, an empty section is
// still listed, and UTF-8 section names are decoded.
TEST(Profile, AllSectionsReadAtOnceAreThoseReadOneByOne)
{
    fs::path file = testsupport::makeTempDir("profile-all") / "all.ini";
    spill(file, "; head\nloose=1\n[S]\n a = 1 \nq=\"x\"\n;c\n=no name\n[T]\nx=y\n"
                "[ s ]\nlater=2\n[Empty]\n\n[\xC3\xA9t\xC3\xA9]\nk=v\n");
    const std::u16string path = u16path(file);
    const std::vector<ProfileSectionLines> sections = readProfileSections(path.c_str());
    std::vector<std::u16string> names;
    for (const ProfileSectionLines& section : sections) {
        names.push_back(section.name);
        // The lines as the section reader gives them.
        std::u16string buf(256, u'#');
        getProfileSection(section.name.c_str(), buf.data(), 256, path.c_str());
        std::vector<std::u16string> lines;
        // Walks the NUL-separated list: each entry ends at its own NUL, and the empty entry formed
        // by the final NUL ends the loop.
        for (const char16_t* p = buf.data(); *p; p += u16len(p) + 1)
            lines.emplace_back(p);
        EXPECT_EQ(section.lines, lines) << toUtf8(section.name);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"S", u"T", u"Empty", u"\u00E9t\u00E9"}))
        << "a name met again keeps its first section";
    // Quotes stay in whole-section lines, unlike single-value reads, and "=no name" has no key, so
    // it is dropped.
    EXPECT_EQ(sections.front().lines, (std::vector<std::u16string>{u"a=1", u"q=\"x\""}));
    // A missing file yields no sections at all, not an error.
    EXPECT_TRUE(readProfileSections(u16path(file.parent_path() / "missing.ini").c_str()).empty());
}

// Writes replace, add or delete only the lines concerned. A replaced line keeps its stored key
// name but loses its blanks. A new key goes after the section's last line and before the blank
// line. A refused write returns false and leaves the file unchanged.
TEST(Profile, WritesChangeOnlyTheirLines)
{
    const std::string fixture =
        "; host profile\n"
        "[CONNECTION]\n"
        "qvViewName=Genesis\n"
        "qvTableName = Bible \n"
        "\n"
        "[General]\n"
        "View Name=Genesis\n";
    using Op = std::function<bool(const char16_t*)>;
    // op gets the path. ok is what op must return, and expected is the whole file afterwards,
    // compared byte for byte.
    struct {
        const char* name;
        Op op;
        bool ok;
        std::string expected;
        std::string start = "";  // a fixture of its own when not empty
    } const cases[] = {
        {"replace keeps the stored name",
         [](auto p) { return writeProfileString(u"connection", u"QVVIEWNAME", u"Exodus", p); }, true,
         "; host profile\n[CONNECTION]\nqvViewName=Exodus\nqvTableName = Bible \n\n[General]\n"
         "View Name=Genesis\n"},
        {"replace a key written with blanks",
         [](auto p) { return writeProfileString(u"CONNECTION", u"qvTableName", u"Verses", p); }, true,
         "; host profile\n[CONNECTION]\nqvViewName=Genesis\nqvTableName=Verses\n\n[General]\n"
         "View Name=Genesis\n"},
        {"new key after the section's last line",
         [](auto p) { return writeProfileString(u"CONNECTION", u"New", u"1", p); }, true,
         "; host profile\n[CONNECTION]\nqvViewName=Genesis\nqvTableName = Bible \nNew=1\n\n"
         "[General]\nView Name=Genesis\n"},
        {"new section at the end",
         [](auto p) { return writeProfileString(u"Extra", u"k", u"v", p); }, true,
         fixture + "[Extra]\nk=v\n"},
        {"value with = and blanks",
         [](auto p) { return writeProfileString(u"General", u"Filter", u" Book = '01' AND x=1", p); },
         true, fixture + "Filter= Book = '01' AND x=1\n"},
        {"value cut at a line break",
         [](auto p) { return writeProfileString(u"General", u"Pw", u"QUJD\r\n[Evil]\r\nx=1", p); },
         true, fixture + "Pw=QUJD\n"},
        {"delete a key",
         [](auto p) { return writeProfileString(u"CONNECTION", u"qvtablename", nullptr, p); }, true,
         "; host profile\n[CONNECTION]\nqvViewName=Genesis\n\n[General]\nView Name=Genesis\n"},
        {"delete a section",
         [](auto p) { return writeProfileString(u"connection", nullptr, nullptr, p); }, true,
         "; host profile\n[General]\nView Name=Genesis\n"},
        {"delete a missing key",
         [](auto p) { return writeProfileString(u"General", u"nope", nullptr, p); }, true, fixture},
        {"delete a missing section",
         [](auto p) { return writeProfileString(u"Nope", nullptr, nullptr, p); }, true, fixture},
        {"replace a whole section",
         [](auto p) { return writeProfileSection(u"CONNECTION", u"a=1\0b = 2\r\n[X]\0", p); }, true,
         "; host profile\n[CONNECTION]\na=1\nb = 2\n\n[General]\nView Name=Genesis\n"},
        {"whole section that is new",
         [](auto p) { return writeProfileSection(u"Extra", u"a=1\0", p); }, true,
         fixture + "[Extra]\na=1\n"},
        {"section name with a line break is refused",
         [](auto p) { return writeProfileString(u"A]\n[B", u"k", u"v", p); }, false, fixture},
        {"key name with a line break is refused",
         [](auto p) { return writeProfileString(u"General", u"k\nx", u"v", p); }, false, fixture},
        {"null section is refused",
         [](auto p) { return writeProfileString(nullptr, u"k", u"v", p); }, false, fixture},
        {"last line without a line break",
         [](auto p) { return writeProfileString(u"S", u"n", u"w", p); }, true,
         "[S]\r\nk=v\r\nn=w\r\n", "[S]\r\nk=v"},
        {"duplicate sections: first is read, key deleted from both",
         [](auto p) { return writeProfileString(u"S", u"k", nullptr, p); }, true,
         "[S]\nj=1\n[S]\n", "[S]\nk=1\nj=1\n[S]\nk=2\n"},
    };
    fs::path dir = testsupport::makeTempDir("profile-write");
    int i = 0;
    for (const auto& c : cases) {
        fs::path file = dir / ("case" + std::to_string(i++) + ".ini");
        // Each case writes a fresh file, from its own start text or from the shared fixture.
        spill(file, c.start.empty() ? fixture : c.start);
        std::u16string path = u16path(file);
        EXPECT_EQ(c.op(path.c_str()), c.ok) << c.name;
        EXPECT_EQ(slurp(file), c.expected) << c.name;
    }
    // Only the case files may remain, one per case, refused writes included.
    size_t files = size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    EXPECT_EQ(files, size_t(i)) << "a temporary file was left behind";
}

// Files keep the form they were found in: UTF-16, UTF-8 with its BOM, or bytes that are not valid
// UTF-8, which pass through unchanged. The encoding argument only decides the form of a file the
// write creates, and new files get CR LF line ends.
TEST(Profile, FilesKeepTheirEncodingAndNewFilesTakeTheOneAsked)
{
    fs::path dir = testsupport::makeTempDir("profile-encoding");
    struct {
        const char* name;
        std::string start;  // empty: no file yet
        ProfileEncoding newFile;
        std::string expected;
    } const cases[] = {
        {"utf-16 stays utf-16", utf16Bytes(u"[S]\r\nk=神\r\n"), ProfileEncoding::Utf8,
         utf16Bytes(u"[S]\r\nk=神\r\nv=a = b\r\n")},
        {"utf-8 with BOM keeps it", "\xEF\xBB\xBF[S]\nk=1\n", ProfileEncoding::Utf16,
         "\xEF\xBB\xBF[S]\nk=1\nv=a = b\n"},
        {"bytes that are not utf-8 survive", "; caf\xE9\n[S]\n", ProfileEncoding::Utf16,
         "; caf\xE9\n[S]\nv=a = b\n"},
        {"new file in utf-16", "", ProfileEncoding::Utf16, utf16Bytes(u"[S]\r\nv=a = b\r\n")},
        {"new file in utf-8", "", ProfileEncoding::Utf8, "[S]\r\nv=a = b\r\n"},
    };
    int i = 0;
    for (const auto& c : cases) {
        fs::path file = dir / ("e" + std::to_string(i++) + ".ini");
        if (!c.start.empty())
            spill(file, c.start);
        std::u16string path = u16path(file);
        // The inner blanks of "a = b" are kept, since no quotes are needed to keep them.
        ASSERT_TRUE(writeProfileString(u"S", u"v", u"a = b", path.c_str(), c.newFile)) << c.name;
        EXPECT_EQ(slurp(file), c.expected) << c.name;
        char16_t buf[16];
        // Section and key are looked up in the other case, and 5 counts the units of "a = b".
        EXPECT_EQ(getProfileString(u"s", u"V", u"", buf, 16, path.c_str()), 5u) << c.name;
        EXPECT_EQ(std::u16string(buf), u"a = b") << c.name;
    }

    // A byte that is not UTF-8 reaches callers as U+FFFD.
    fs::path latin = dir / "latin.ini";
    // The LF-only file still holds the non-UTF-8 byte.
    spill(latin, "[S]\nk=caf\xE9\n");
    char16_t buf[16];
    std::u16string path = u16path(latin);
    // The read path replaces the byte, while the write cases above kept such bytes in the file.
    getProfileString(u"S", u"k", u"", buf, 16, path.c_str());
    EXPECT_EQ(std::u16string(buf), u"caf\uFFFD");
}

// The file starts as exactly [Unicode] plus a NUL unit in UTF-16. Writes go after that NUL and
// stay UTF-16, even when Utf8 is asked for. The marker still reads as a section named Unicode.
TEST(Profile, UnicodeMarkerFileTakesSectionsAfterItsNul)
{
    using namespace std::string_literals;
    fs::path file = testsupport::makeTempDir("profile-unicode") / "v5496a2f3.qvs";
    const std::string marker = utf16Bytes(u"[Unicode]\0"s);
    // 22 bytes: the 2-byte BOM plus ten units of two bytes each, nine for [Unicode] and one NUL.
    ASSERT_EQ(marker.size(), 22u);
    spill(file, marker);
    std::u16string path = u16path(file);
    ASSERT_TRUE(writeProfileString(u"View", u"Version", u"1", path.c_str(), ProfileEncoding::Utf8));
    ASSERT_TRUE(writeProfileString(u"Node 1", u"Name", u"創世記", path.c_str()));
    // FirstNode goes into the existing [View] after Version, not into a new section at the end.
    ASSERT_TRUE(writeProfileString(u"View", u"FirstNode", u"1", path.c_str()));
    EXPECT_EQ(slurp(file), utf16Bytes(u"[Unicode]\0[View]\r\nVersion=1\r\nFirstNode=1\r\n"
                                      u"[Node 1]\r\nName=創世記\r\n"s));

    char16_t buf[64];
    EXPECT_EQ(getProfileString(u"node 1", u"name", u"", buf, 64, path.c_str()), 3u);
    EXPECT_EQ(std::u16string(buf), u"創世記");
    EXPECT_EQ(getProfileInt(u"View", u"Version", 0, path.c_str()), 1u);
    // n excludes the final NUL, so n + 1 units take in the whole list.
    uint32_t n = getProfileSectionNames(buf, 64, path.c_str());
    EXPECT_EQ(show(std::u16string(buf, n + 1)), show(u"Unicode\0View\0Node 1\0\0"s));
}

// Every case must return false, leave dummy.ini exactly as it was, create nothing at the folder
// path or in the missing folder, and leave no extra file behind.
TEST(Profile, FailedWriteLeavesTheOldFileWhole)
{
    fs::path dir = testsupport::makeTempDir("profile-fail");
    fs::path file = dir / "dummy.ini";
    const std::string old = "[CONNECTION]\nqvViewName=Genesis\n";
    spill(file, old);
    fs::create_directory(dir / "folder.ini");
    std::u16string path = u16path(file);
    std::u16string folderPath = u16path(dir / "folder.ini");
    std::u16string missingFolder = u16path(dir / "nowhere" / "x.ini");
    // 1000 units is far past the limit of 20 held in the first two cases, so the new content
    // cannot be written whole.
    std::u16string big(1000, u'x');

    struct {
        const char* name;
        std::function<bool()> op;
    } const cases[] = {
        {"write fails midway", [&] {
             // The limit object lives until the lambda returns, so it covers just this one write.
             FileSizeLimit limit(20);
             return writeProfileString(u"CONNECTION", u"qvViewName", big.c_str(), path.c_str());
         }},
        {"section rewrite fails midway", [&] {
             FileSizeLimit limit(20);
             return writeProfileSection(u"CONNECTION", u"a=1\0b=2\0c=3\0d=4\0e=5\0", path.c_str());
         }},
        {"path is a folder",
         [&] { return writeProfileString(u"S", u"k", u"v", folderPath.c_str()); }},
        {"folder missing",
         [&] { return writeProfileString(u"S", u"k", u"v", missingFolder.c_str()); }},
        {"empty path", [&] { return writeProfileString(u"S", u"k", u"v", u""); }},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(c.op()) << c.name;
    EXPECT_EQ(slurp(file), old);
    EXPECT_TRUE(fs::is_directory(dir / "folder.ini"));
    // The missing folder must not be created to make room for the file.
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    size_t files = size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    // 2 is dummy.ini plus folder.ini.
    EXPECT_EQ(files, 2u) << "a temporary file was left behind";
}

// Four threads each add 25 distinct keys to one section of the same file, which does not exist
// yet. Each write rewrites the whole file, so a write racing another could drop that one's keys;
// all 100 must read back afterwards.
TEST(Profile, ConcurrentWritersLoseNoKey)
{
    fs::path file = testsupport::makeTempDir("profile-threads") / "shared.ini";
    std::u16string path = u16path(file);
    constexpr int kThreads = 4;
    constexpr int kKeys = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < kKeys; ++k) {
                // Keys run t0k0 to t3k24, so no two threads write the same key.
                std::u16string key = format16(u"t%dk%d", t, k);
                writeProfileString(u"S", key.c_str(), u"v", path.c_str());
            }
        });
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeys; ++k) {
            std::u16string key = format16(u"t%dk%d", t, k);
            // Four units hold "v" and its NUL. A count of 1 shows the key was found, since the
            // empty default would give 0.
            char16_t buf[4];
            EXPECT_EQ(getProfileString(u"S", key.c_str(), u"", buf, 4, path.c_str()), 1u)
                << toUtf8(key);
        }
}
