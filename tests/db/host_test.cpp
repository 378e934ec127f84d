// Hosts in a temporary folder of the program: the profile folder and host profile, the system
// connection string (never stored with its password), the module's own profile files, the view
// records of a views snapshot, and closing a record's view with or without its tree window.
#include "tests/db/browse_fixture.h"

#include "platform/files.h"

#include <QPointer>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <regex>

namespace {

using browsetest::HeapText;
using browsetest::str;
using dbtest::u16;
using dbtest::u8;
namespace fs = std::filesystem;

// VERSEHALL_HOME pointed at a new folder for the scope of a test.
class ProgramFolder {
public:
    // Creates a fresh folder and points VERSEHALL_HOME at it, first saving any earlier value so
    // the destructor can put it back.
    ProgramFolder() : m_dir(testsupport::makeTempDir("program"))
    {
        const char* old = std::getenv("VERSEHALL_HOME");
        // m_hadOld tells an unset variable apart from one set to an empty text, so the destructor
        // can restore exactly the earlier state.
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        // The last argument 1 overwrites a value already present; with 0 the earlier folder would
        // stay in effect.
        setenv("VERSEHALL_HOME", m_dir.c_str(), 1);
    }
    // Restores the saved value, or removes the variable when it was not set before the constructor
    // ran.
    ~ProgramFolder()
    {
        if (m_hadOld)
            setenv("VERSEHALL_HOME", m_old.c_str(), 1);
        else
            unsetenv("VERSEHALL_HOME");
    }
    const fs::path& dir() const { return m_dir; }

private:
    // Folder named by VERSEHALL_HOME; the tests look for the config folder below it.
    fs::path m_dir;
    std::string m_old;
    bool m_hadOld = false;
};

// Deleter for HostPtr: it drops the views snapshot before the host. qvh_ReleaseViewsSnapShot
// returns 0 on a host without a snapshot, so the same deleter serves every test here.
struct HostRelease {
    void operator()(Host* host) const
    {
        qvh_ReleaseViewsSnapShot(host);
        qvh_ReleaseHost(host);
    }
};
using HostPtr = std::unique_ptr<Host, HostRelease>;

// Reads one key of a profile file with an empty default, so a missing key or section gives u"".
// The 256-unit buffer bounds the value, and the returned text ends at its first zero unit.
std::u16string readValue(const fs::path& file, const char16_t* section, const char16_t* key)
{
    char16_t value[256];
    qv_GetPrivateProfileValue(nullptr, u16(file.string()).c_str(), 0, 0, section, key, u"", value,
                              256);
    return value;
}

// Raw bytes of a file. A failed read is recorded as a test failure and yields an empty text.
std::string fileBytes(const fs::path& file)
{
    std::string bytes;
    EXPECT_TRUE(platform::readFile(file.string(), bytes)) << file;
    return bytes;
}

class HostTest : public dbtest::DbTest {
protected:
    // As a fixture member it gives each test its own program folder, and the variable is restored
    // when the test object is destroyed.
    ProgramFolder program;
};

TEST_F(HostTest, ANewHostKeepsItsProfilesInTheConfigFolderOfTheProgram)
{
    // The second argument ends up in treeMode: 0 here, 1 in the connection-string test below.
    HostPtr host(qvh_NewHost(nullptr, 0, u"dummy.ini", FALSE));
    ASSERT_NE(host, nullptr);
    fs::path config = program.dir() / "config";
    EXPECT_TRUE(fs::is_directory(config));
    EXPECT_EQ(str(host->profileFolder), u16(config.string()));
    EXPECT_EQ(str(host->profilePath), u16((config / "dummy.ini").string()));
    EXPECT_EQ(host->systemConnectionString, nullptr) << "the file has no SystemConnectionString";
    EXPECT_EQ(host->treeMode, 0);
    EXPECT_NE(host->module, nullptr);

    // With no buffer the path comes back on the heap, owned by HeapText. An empty name gives the
    // folder with a trailing "/".
    HeapText folder(qvh_GetProfile(host.get(), nullptr, u""));
    EXPECT_EQ(str(folder.get()), u16(config.string()) + u"/");
    char16_t path[QV_MAX_PATH];
    // With a buffer the function fills it and returns that same pointer.
    EXPECT_EQ(qvh_GetProfile(host.get(), path, u"view.qvs"), path);
    EXPECT_EQ(std::u16string(path), u16((config / "view.qvs").string()));
    std::u16string longName(QV_MAX_PATH, u'n');
    // QV_MAX_PATH name characters plus the folder prefix cannot fit in a QV_MAX_PATH buffer, so no
    // path is given.
    EXPECT_EQ(qvh_GetProfile(host.get(), path, longName.c_str()), nullptr);
    // A name that leaves the profile folder or names a sub-folder gives no path.
    for (const char16_t* name : {u"../view.qvs", u"..", u"sub/view.qvs", u"..\\view.qvs"}) {
        EXPECT_EQ(qvh_GetProfile(host.get(), path, name), nullptr);
        EXPECT_EQ(qvh_GetProfile(host.get(), nullptr, name), nullptr);
    }

    // The program raises the open-view counter inside the host's lock.
    qvh_LockHost(host.get());
    ++host->openViewCount;
    qvh_UnlockHost(host.get());
    EXPECT_EQ(host->openViewCount, 1);
    // A null host must be accepted, because the test only passes if this call returns.
    qvh_LockHost(nullptr);
}

TEST_F(HostTest, TheSystemConnectionStringIsStoredWithoutItsPassword)
{
    fs::path config = program.dir() / "config";
    // The config folder and file must exist before the host is made, since qvh_NewHost reads the
    // connection string from the file.
    fs::create_directories(config);
    ASSERT_TRUE(platform::replaceFile((config / "dummy.ini").string(),
                                      "[CONNECTION]\nSystemConnectionString=DSN=Books;UID=me\n"));
    HostPtr host(qvh_NewHost(nullptr, 1, u"dummy.ini", FALSE));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(str(host->systemConnectionString), u"DSN=Books;UID=me");
    // The source name is the DSN value of the connection string: "DSN=Books;UID=me" gives "Books".
    EXPECT_EQ(str(host->systemSourceName), u"Books");
    EXPECT_EQ(host->treeMode, 1);

    struct Case {
        const char16_t* connect;
        const char16_t* stored;
    };
    // Each pair is what was set and what is stored. Both PWD and Password are removed, in any case
    // and with spaces around the key. A braced value goes whole with its inner ";", so
    // "DSN=Books;Password={se;cret};UID=me;" becomes "DSN=Books;UID=me;". A PWD inside the braces
    // of another key is only text of that value and stays.
    const Case cases[] = {
        {u"DSN=Books;UID=me;PWD=secret", u"DSN=Books;UID=me"},
        {u"DSN=Books;Password={se;cret};UID=me;", u"DSN=Books;UID=me;"},
        {u" pwd = secret;DSN=Books", u"DSN=Books"},
        {u"DRIVER={x;PWD=y};DSN=Books", u"DRIVER={x;PWD=y};DSN=Books"},
        {u"DSN=Books", u"DSN=Books"},
    };
    fs::path saved = config / "saved.ini";
    for (const Case& c : cases) {
        qvh_SetSystemConnectionStr(host.get(), c.connect);
        qvh_SaveSystemConnectionStr(host.get(), u16(saved.string()).c_str(), 0);
        EXPECT_EQ(readValue(saved, u"CONNECTION", u"SystemConnectionString"), c.stored)
            << u8(c.connect);
        // Also checks the raw file, so the secret is not kept under any other key either.
        EXPECT_EQ(fileBytes(saved).find("secret"), std::string::npos);
    }
    // Loading from another file replaces both texts.
    qvh_LoadSystemConnectionStr(host.get(), u16(saved.string()).c_str(), 0);
    EXPECT_EQ(str(host->systemSourceName), u"Books");
    // An empty text clears the string to null rather than storing "".
    qvh_SetSystemConnectionStr(host.get(), u"");
    EXPECT_EQ(host->systemConnectionString, nullptr);
}

TEST_F(HostTest, NewProfileFilesAreTheTwentyTwoBytesOfAnEmptyUnicodeProfile)
{
    HostPtr host(qvh_NewHost(nullptr, 0, u"dummy.ini", FALSE));
    ASSERT_NE(host, nullptr);
    char16_t path[QV_MAX_PATH], name[QV_MAX_PATH];
    // Returns 1 on success. name is the file name alone, and path is the folder, "/" and the name.
    ASSERT_EQ(qvh_GetUniqueViewProfile(host.get(), path, name), 1);
    EXPECT_TRUE(std::regex_match(u8(name), std::regex("v[0-9a-f]+\\.qvs"))) << u8(name);
    EXPECT_EQ(std::u16string(path), str(host->profileFolder) + u"/" + name);
    // The length 22 is given because the literal holds zero bytes; without it the std::string
    // would end at the first zero after "[".
    const std::string expected("\xFF\xFE[\0U\0n\0i\0c\0o\0d\0e\0]\0\0\0", 22);
    EXPECT_EQ(fileBytes(u8(path)), expected);

    ASSERT_EQ(qvh_GetUniqueTableProfile(host.get(), path, name), 1);
    EXPECT_TRUE(std::regex_match(u8(name), std::regex("t[0-9a-f]+\\.qvs"))) << u8(name);
    // The profile functions write into it as into any UTF-16 profile.
    ASSERT_EQ(qv_WritePrivateProfileValue(nullptr, path, 0, 0, u"General", u"DSN", u"Books"), 1);
    EXPECT_EQ(readValue(u8(path), u"General", u"DSN"), u"Books");

    // A file that cannot be created is a failure, not a name of a file that is not there.
    fs::remove_all(u8(host->profileFolder));
    EXPECT_EQ(qvh_GetUniqueViewProfile(host.get(), path, name), 0);
    // A zero-initialised Host has no profile folder, so both calls fail instead of building a
    // path.
    Host empty{};
    EXPECT_EQ(qvh_GetUniqueViewProfile(&empty, path, name), 0);
    EXPECT_EQ(qvh_GetProfile(&empty, nullptr, u"x"), nullptr);
}

TEST_F(HostTest, ViewRecordsOfAViewsSnapshot)
{
    HostPtr host(qvh_NewHost(nullptr, 0, u"dummy.ini", FALSE));
    ASSERT_NE(host, nullptr);
    // Without a snapshot, InitViews, ViewsAvailable and ReleaseViewsSnapShot all report 0.
    EXPECT_EQ(qvh_InitViews(host.get()), 0) << "no views snapshot";
    EXPECT_EQ(qvh_ViewsAvailable(host.get()), 0);
    EXPECT_EQ(qvh_ReleaseViewsSnapShot(host.get()), 0);

    // An SQLite file in the program folder. The query below needs no table; it only yields two
    // rows, one per view record.
    int32_t id = qv_SQLConnect(nullptr, u16("DRIVER=SQLite3;Database=" +
                                            (program.dir() / "views.db").string())
                                           .c_str(),
                               nullptr, 0, 0, 0);
    ASSERT_NE(id, 0);
    host->viewsSnapshot =
        qv_SnapShotBuildFromQuery(id, u"SELECT 'Alpha' UNION ALL SELECT 'beta'", 0, 0, 0);
    ASSERT_EQ(qvh_ViewsAvailable(host.get()), 1);
    ASSERT_EQ(qvh_InitViews(host.get()), 1);
    ASSERT_EQ(host->viewCount, 2);
    Workspace* first = qvh_GetViewFromIndex(host.get(), 0);
    Workspace* second = qvh_GetViewFromIndex(host.get(), 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->host, host.get());
    EXPECT_EQ(qvh_GetViewFromIndex(host.get(), 2), nullptr);
    EXPECT_EQ(qvh_GetViewFromIndex(host.get(), -1), nullptr);
    qvw_SetViewName(first, u"Alpha");
    qvw_SetViewName(second, u"beta");
    // Name lookup ignores case: "BETA" finds the record named "beta".
    EXPECT_EQ(qvh_GetView(host.get(), u"BETA"), second);
    EXPECT_EQ(qvh_GetView(host.get(), u"alpha"), first);
    EXPECT_EQ(qvh_GetView(host.get(), u"gamma"), nullptr);
    EXPECT_EQ(qvh_GetView(host.get(), u""), nullptr);
    // Set to a nonzero count so the release can be seen resetting it to 0.
    host->openViewCount = 2;
    EXPECT_EQ(qvh_ReleaseViewsSnapShot(host.get()), 1);
    EXPECT_EQ(host->views, nullptr);
    EXPECT_EQ(host->viewCount, 0);
    EXPECT_EQ(host->openViewCount, 0);
    EXPECT_EQ(host->viewsSnapshot, nullptr);
}

TEST_F(HostTest, ClosingAViewDeletesOnlyATreeWindowTheRecordOwns)
{
    HostPtr host(qvh_NewHost(nullptr, 0, u"dummy.ini", FALSE));
    Workspace record;
    qvw_Init(&record, host.get());

    auto* programTree = new QTreeWidget;
    QPointer<QTreeWidget> watchProgram(programTree);
    record.treeWindow = programTree;
    record.rootItem = TreeViewInitRoot(programTree, 0, u"root", 0, 0);
    TreeViewInsertNode(programTree, static_cast<HTREEITEM>(record.rootItem), nullptr, 0,
                       u"child", 0, 0);
    qvw_SetViewOpen(&record, 1);
    // When the record does not own its window, closing empties the tree, leaves the widget alive
    // and returns the window pointer as the integer result.
    EXPECT_EQ(qvh_CloseView(&record), reinterpret_cast<intptr_t>(programTree));
    EXPECT_FALSE(watchProgram.isNull());
    EXPECT_EQ(programTree->topLevelItemCount(), 0) << "the tree was emptied";
    EXPECT_EQ(record.openCount, 0);
    EXPECT_EQ(record.busy, 0);

    auto* ownTree = new QTreeWidget;
    QPointer<QTreeWidget> watchOwn(ownTree);
    record.treeWindow = ownTree;
    // With ownsWindow set, closing deletes the widget, frees the record's lock, clears all three
    // fields and returns 1.
    record.ownsWindow = 1;
    record.lock = new std::recursive_mutex;
    EXPECT_EQ(qvh_CloseView(&record), 1);
    // QPointer turns null once its QObject is deleted, which shows that the close removed the
    // window.
    EXPECT_TRUE(watchOwn.isNull());
    EXPECT_EQ(record.treeWindow, nullptr);
    EXPECT_EQ(record.lock, nullptr);
    EXPECT_EQ(record.ownsWindow, 0);

    record.treeWindow = nullptr;
    // With no window, or no record, there is nothing to close and the result is 0.
    EXPECT_EQ(qvh_CloseView(&record), 0);
    EXPECT_EQ(qvh_CloseView(nullptr), 0);
    qvw_Release(&record);
    // The record never owned programTree, so the test deletes it itself.
    delete programTree;
}

}  // namespace
