// The program on an installed tree that its user cannot write, and the messages that reach the
// reader: each one a message box owned by the main window.
#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/reader/cbiblesearchdialog.h"
#include "app/reader/cmainframe.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/cqvsbrowsercview.h"
#include "app/reader/hitexport.h"
#include "app/reader/messagehook.h"
#include "db/qvs_db.h"
#include "platform/files.h"
#include "platform/hooks.h"
#include "platform/u16.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every file of a tree with its size and time, to show that a run left the tree as it was.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Listing(const fs::path& root)
{
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_symlink() || !entry.is_regular_file())
            continue;
        files[entry.path().lexically_relative(root).string()] = {entry.file_size(),
                                                                  entry.last_write_time()};
    }
    return files;
}

std::vector<std::u16string> g_caught;

int CatchMessage(const char16_t* text, const char16_t*, unsigned)
{
    g_caught.emplace_back(text ? text : u"");
    return platform::IDOK;
}

// A folder under the system's temporary folder that other users may enter.
fs::path MakeSharedDir(const std::string& prefix)
{
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return fs::path();
    ::chmod(pattern.c_str(), 0755);
    return pattern;
}

int RunAndWait(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& part : command)
        argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The start of a child run on the read-only install: messages are caught, the program starts.
void StartOnTheReadOnlyTree()
{
    ASSERT_FALSE(platform::folderAcceptsFiles(platform::programFolder()))
        << "the tree must be read-only here";
    g_caught.clear();
    platform::setMessageHook(CatchMessage);
    theApp.m_bCommandLineSet = true;
    theApp.m_commandLine = {};
    ASSERT_TRUE(theApp.InitInstance());
}

// The second half of ReadOnlyTree.RunsFromTheUsersCopy: run as the user who cannot write the
// tree, in a process of its own. Skipped in a normal run.
TEST(ReadOnlyTreeChild, StartsWritesAndChangesThemesWithoutAFailure)
{
    if (!std::getenv("VERSEHALL_READONLY_CHILD"))
        GTEST_SKIP() << "runs only inside ReadOnlyTree.RunsFromTheUsersCopy";
    ASSERT_NO_FATAL_FAILURE(StartOnTheReadOnlyTree());
    const fs::path copy = platform::userTreeFolder();
    EXPECT_EQ(theApp.m_strProgramFolder.toStdString(), copy.string());
    EXPECT_TRUE(fs::is_regular_file(copy / "config" / "zem.vdf"));
    EXPECT_TRUE(fs::is_regular_file(copy / "export" / "blank.gif"));
    EXPECT_TRUE(fs::is_regular_file(copy / "zem" / "B01C001.htm"));
    EXPECT_FALSE(fs::exists(copy / "Database"));

    CQuorvaneCtrl& ctrl = theApp.MainFrame()->View()->Control();
    ASSERT_NE(ctrl.TreeCtrl(), nullptr);
    EXPECT_GT(ctrl.TreeCtrl()->topLevelItemCount(), 0);
    // A theme change writes its files into the copy.
    ctrl.Workspace()->ApplyColorTheme(CBrowserWorkspace::ThemeIdOfName(
        QStringLiteral("QVS_IDM_COLOR_GREEN")));
    EXPECT_EQ(CBibleSearchDialog::GetExportFolder().toStdString(), (copy / "export").string() + "/");

    for (const std::u16string& text : g_caught)
        ADD_FAILURE() << "message: " << platform::toUtf8(text);
    theApp.ExitInstance();
    platform::setMessageHook(nullptr);
}

// Gives the owner back the right to write every folder of root and removes it.
void RemoveTree(const fs::path& root)
{
    std::error_code error;
    if (root.empty() || !fs::exists(root, error))
        return;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, error);
    for (auto entry = fs::recursive_directory_iterator(root, error);
         entry != fs::recursive_directory_iterator(); entry.increment(error))
        if (entry->is_directory(error) && !entry->is_symlink(error))
            fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(root, error);
}

// A folder that goes, with all it holds, when its owner goes, however the test ended.
struct RemovedAtEnd {
    fs::path path;
    ~RemovedAtEnd() { RemoveTree(path); }
};

// The leak checker's options for the other user: the suppressions file they name lies in the
// checkout, which that user may not be able to enter, so a copy in folder is named instead.
std::string LeakOptionsWithACopyIn(const fs::path& folder)
{
    const char* options = std::getenv("LSAN_OPTIONS");
    if (!options)
        return std::string();
    std::string text = options;
    const std::string key = "suppressions=";
    size_t at = text.find(key);
    while (at != std::string::npos && at != 0 && text[at - 1] != ':')
        at = text.find(key, at + 1);
    if (at == std::string::npos)
        return text;
    const size_t begin = at + key.size();
    const size_t end = std::min(text.find(':', begin), text.size());
    const fs::path copy = folder / "lsan.supp";
    std::error_code error;
    fs::copy_file(text.substr(begin, end - begin), copy, error);
    return text.replace(begin, end - begin, copy.string());
}

// An installed tree that its user cannot write, and a run of a child test of this binary on it
// as that user: "nobody" when the tests run as root (root ignores the mode bits), else this user
// with the tree's write bits taken away. The checkout may lie in a folder closed to other users
// (root's home, mode 0700), so the tree (its chapter pages copied, not linked back into the
// checkout), this binary with its libraries (in the tree, as the build lays them out) and the
// leak suppressions go to a folder open to all; the run gets a home folder of its own. Both
// folders go when the test ends, also when it fails or skips.
class ReadOnlyTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() == 0) {
            nobody = ::getpwnam("nobody");
            if (!nobody || ::access("/usr/sbin/runuser", X_OK) != 0)
                SKIP_FOR_MISSING_PART("running as root without the user \"nobody\" or runuser");
        }
        install.path = MakeSharedDir("versehall-install");
        home.path = MakeSharedDir("versehall-home");
        ASSERT_FALSE(install.path.empty());
        ASSERT_FALSE(home.path.empty());
        tree = install.path / "tree";
        fs::copy(testsupport::stageDir(), tree, fs::copy_options::recursive);
        const fs::path binary = QCoreApplication::applicationFilePath().toStdString();
        self = install.path / "bin" / binary.filename();
        fs::create_directories(self.parent_path());
        fs::copy_file(binary, self);
        fs::permissions(install.path / "bin", fs::perms(0755));
        leakOptions = LeakOptionsWithACopyIn(install.path);

        if (nobody) {
            ::chown(home.path.c_str(), nobody->pw_uid, nobody->pw_gid);
            ASSERT_EQ(RunAndWait({"/usr/sbin/runuser", "-u", "nobody", "--", "test", "-x",
                                  self.string()}),
                      0)
                << "the user \"nobody\" cannot run " << self
                << ": the temporary folder must be open to other users";
        } else {
            for (const auto& entry : fs::recursive_directory_iterator(tree))
                if (entry.is_directory() && !entry.is_symlink())
                    fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write |
                                                      fs::perms::others_write,
                                    fs::perm_options::remove);
            fs::permissions(tree, fs::perms::owner_write, fs::perm_options::remove);
        }
    }

    // Runs ReadOnlyTreeChild.<test> of the copied binary on the tree, with the environment given
    // besides the run's own; its exit code.
    int RunChild(const std::string& test, const std::vector<std::string>& environment)
    {
        std::vector<std::string> command;
        if (nobody)
            command = {"/usr/sbin/runuser", "-u", "nobody", "--"};
        command.insert(command.end(),
                       {"env", "VERSEHALL_HOME=" + tree.string(), "LD_LIBRARY_PATH=" + tree.string(),
                        "HOME=" + home.path.string(), "TMPDIR=" + home.path.string(),
                        "VERSEHALL_TEST_SANDBOX=" + home.path.string(), "QT_QPA_PLATFORM=offscreen",
                        "QTWEBENGINE_DISABLE_SANDBOX=1"});
        if (!leakOptions.empty())
            command.push_back("LSAN_OPTIONS=" + leakOptions);
        command.insert(command.end(), environment.begin(), environment.end());
        // One run of the child, whatever repeat the parent's environment asks for.
        command.insert(command.end(), {self.string(), "--gtest_repeat=1",
                                       "--gtest_filter=ReadOnlyTreeChild." + test});
        return RunAndWait(command);
    }

    const passwd* nobody = nullptr;
    RemovedAtEnd install, home;
    fs::path tree, self;
    std::string leakOptions;
};

TEST_F(ReadOnlyTree, RunsFromTheUsersCopy)
{
    const auto before = Listing(tree);
    EXPECT_EQ(RunChild("StartsWritesAndChangesThemesWithoutAFailure",
                       {"VERSEHALL_READONLY_CHILD=1",
                        "XDG_DATA_HOME=" + (home.path / "data").string()}),
              0)
        << "the run as another user failed; its output is above";

    // The installed tree is as it was; the user's copy holds what the program wrote.
    EXPECT_EQ(Listing(tree), before);
    EXPECT_TRUE(fs::is_regular_file(home.path / "data" / "Versehall" / "config" / "zem.vdf"));
}

TEST(UserTree, RefreshedWhereTheInstalledFileIsNewer)
{
    const fs::path program = testsupport::makeTempDir("installed");
    const fs::path copy = testsupport::makeTempDir("copy");
    fs::create_directories(program / "zem");
    fs::create_directories(program / "Database");
    { std::ofstream(program / "zem" / "css.css") << "installed v1"; }
    { std::ofstream(program / "zem" / "B01C001.htm") << "page v1"; }
    { std::ofstream(program / "Database" / "zem.db") << "db"; }
    { std::ofstream(program / "versehall") << "program"; }
    ASSERT_TRUE(platform::refreshUserTree(program.string() + "/", copy.string() + "/",
                                          CQvsBrowserApp::IsWrittenByTheProgram));
    EXPECT_TRUE(fs::is_regular_file(copy / "zem" / "css.css"));
    EXPECT_FALSE(fs::exists(copy / "Database"));
    EXPECT_FALSE(fs::exists(copy / "versehall"));

    // The program changed a theme file in the copy; the install brings a new page.
    const auto later = fs::file_time_type::clock::now() + std::chrono::seconds(10);
    { std::ofstream(copy / "zem" / "css.css") << "the reader's theme"; }
    fs::last_write_time(copy / "zem" / "css.css", later);
    { std::ofstream(program / "zem" / "B01C001.htm") << "page v2"; }
    fs::last_write_time(program / "zem" / "B01C001.htm", later);
    ASSERT_TRUE(platform::refreshUserTree(program.string() + "/", copy.string() + "/",
                                          CQvsBrowserApp::IsWrittenByTheProgram));
    std::string text;
    ASSERT_TRUE(platform::readFile((copy / "zem" / "css.css").string(), text));
    EXPECT_EQ(text, "the reader's theme");
    ASSERT_TRUE(platform::readFile((copy / "zem" / "B01C001.htm").string(), text));
    EXPECT_EQ(text, "page v2");
}

// An installed tree with one page longer than the room a full disk leaves (8,192 bytes).
constexpr uintmax_t kRoomLeft = 8192;

void MakeInstalledTree(const fs::path& program)
{
    fs::create_directories(program / "zem");
    fs::create_directories(program / "config");
    { std::ofstream(program / "zem" / "B12C017.htm") << "<p>17:1 In the third year</p>"; }
    {
        std::ofstream page(program / "zem" / "B12C018.htm");
        for (int verse = 1; page.tellp() < 9961; ++verse)
            page << "<p>18:" << verse << " Until I come and take you away to a land like your own "
                 << "land</p>\n";
    }
    { std::ofstream(program / "zem" / "css.css") << "installed sheet"; }
    { std::ofstream(program / "config" / "zem.vdf") << "installed tree"; }
}

// Files of a tree, relative, with their contents.
std::map<std::string, std::string> Contents(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::string bytes;
        platform::readFile(entry.path().string(), bytes);
        files[entry.path().lexically_relative(root).string()] = bytes;
    }
    return files;
}

TEST(UserTree, ACopyCutShortByAFullDiskLeavesNoCutFileAndIsCompletedLater)
{
    const fs::path program = testsupport::makeTempDir("installed");
    const fs::path copy = testsupport::makeTempDir("copy");
    MakeInstalledTree(program);
    ASSERT_GT(fs::file_size(program / "zem" / "B12C018.htm"), kRoomLeft);

    // The full disk: a file-size limit in a process of its own, which makes the write that
    // passes it fail (EFBIG) as a full disk does (ENOSPC).
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = kRoomLeft;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool copied =
            platform::refreshUserTree(program.string() + "/", copy.string() + "/",
                                      CQvsBrowserApp::IsWrittenByTheProgram, &error);
        ::_exit(copied ? 0 : error.find("B12C018.htm") != std::string::npos ? 1 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the copy did not fail, or not at the long page";

    // Each file of the copy is whole; no temporary file is left.
    const auto installed = Contents(program);
    for (const auto& [name, bytes] : Contents(copy)) {
        ASSERT_TRUE(installed.count(name)) << "left behind: " << name;
        EXPECT_EQ(bytes.size(), installed.at(name).size()) << name << " was left cut";
    }

    // With room again the next start completes the copy.
    ASSERT_TRUE(platform::refreshUserTree(program.string() + "/", copy.string() + "/",
                                          CQvsBrowserApp::IsWrittenByTheProgram));
    EXPECT_EQ(Contents(copy), installed);
}

TEST(UserTree, ACutFileIsRepairedAndTheProgramsOwnFilesAreKept)
{
    const fs::path program = testsupport::makeTempDir("installed");
    const fs::path copy = testsupport::makeTempDir("copy");
    MakeInstalledTree(program);
    ASSERT_TRUE(platform::refreshUserTree(program.string() + "/", copy.string() + "/",
                                          CQvsBrowserApp::IsWrittenByTheProgram));
    std::string page;
    ASSERT_TRUE(platform::readFile((program / "zem" / "B12C018.htm").string(), page));

    // What an earlier copy or the program left in the copy, written after the install.
    struct Case {
        const char* name;
        const char* file;
        std::string left;
        bool repaired;  // the installed file comes back; else what was left stays
    };
    const Case cases[] = {
        {"a page cut short by a full disk", "zem/B12C018.htm", page.substr(0, kRoomLeft), true},
        {"an empty page of a crash", "zem/B12C017.htm", "", true},
        {"the theme's style sheet", "zem/css.css", "the reader's green theme", false},
        {"the built-in tree", "config/zem.vdf", "the tree this program wrote", false},
    };
    const auto later = fs::file_time_type::clock::now() + std::chrono::seconds(10);
    for (const Case& c : cases) {
        { std::ofstream(copy / c.file, std::ios::binary | std::ios::trunc) << c.left; }
        fs::last_write_time(copy / c.file, later);
    }
    ASSERT_TRUE(platform::refreshUserTree(program.string() + "/", copy.string() + "/",
                                          CQvsBrowserApp::IsWrittenByTheProgram));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string now, installed;
        ASSERT_TRUE(platform::readFile((copy / c.file).string(), now));
        ASSERT_TRUE(platform::readFile((program / c.file).string(), installed));
        EXPECT_EQ(now, c.repaired ? installed : c.left);
    }
}

// The second half of ReadOnlyTree.ACopyThatCannotBeMadeIsReportedOnce, run as a user who cannot
// write the tree and whose data folder cannot be made. Skipped in a normal run.
TEST(ReadOnlyTreeChild, ReportsTheFailedCopyOnceAndRunsFromTheInstall)
{
    if (!std::getenv("VERSEHALL_COPY_FAILS_CHILD"))
        GTEST_SKIP() << "runs only inside ReadOnlyTree.ACopyThatCannotBeMadeIsReportedOnce";
    const std::string installed = platform::programFolder();
    ASSERT_NO_FATAL_FAILURE(StartOnTheReadOnlyTree());
    EXPECT_EQ(theApp.m_strProgramFolder.toStdString(), installed);
    std::string shown;
    for (const std::u16string& text : g_caught)
        shown += platform::toUtf8(text) + "\n";
    ASSERT_EQ(g_caught.size(), 1u) << shown;
    EXPECT_NE(platform::toUtf8(g_caught[0]).find(platform::userTreeFolder()), std::string::npos)
        << platform::toUtf8(g_caught[0]);
    theApp.ExitInstance();
    platform::setMessageHook(nullptr);
}

TEST_F(ReadOnlyTree, ACopyThatCannotBeMadeIsReportedOnce)
{
    // The data folder's parent is a file, so the copy cannot be made, for root too.
    { std::ofstream(home.path / "blocked") << "not a folder"; }
    EXPECT_EQ(RunChild("ReportsTheFailedCopyOnceAndRunsFromTheInstall",
                       {"VERSEHALL_COPY_FAILS_CHILD=1",
                        "XDG_DATA_HOME=" + (home.path / "blocked" / "data").string()}),
              0)
        << "the run as another user failed; its output is above";
}

// Message boxes shown while a trigger runs: their texts, each checked for its owner.
struct BoxCatcher {
    QStringList texts;
    int unowned = 0;
    void Run(const std::function<void()>& trigger, QWidget* owner)
    {
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts << box->text();
            if (box->parentWidget() != owner)
                ++unowned;
            box->done(QMessageBox::Ok);
        });
        timer.start(20);
        trigger();
    }
};

TEST(Messages, EachMessageTheReaderCanReachIsABoxOfTheMainWindow)
{
    const fs::path root = testsupport::makeRuntimeTree();
    theApp.m_bCommandLineSet = true;
    theApp.m_commandLine = {};
    ASSERT_TRUE(theApp.InitInstance());
    InstallMessageHooks();
    QWidget* frame = theApp.MainFrame();
    CQuorvaneCtrl& ctrl = theApp.MainFrame()->View()->Control();

    struct Case {
        const char* name;
        std::function<void()> trigger;
        const char* words;
    };
    const Case cases[] = {
        {"a database error",
         [] {
             qv_SQLConnect(nullptr, u"DSN=No Such Source Anywhere", nullptr, 0, 5, 0);
             qv_SQLErrorMsg(nullptr);
         },
         "Data source name not found"},
        {"page regeneration cannot write its file",
         [&] {
             ctrl.SearchDialog()->GenerateBookPages(
                 ctrl.Workspace()->m_Workspace[1].userConnection, 1,
                 QStringLiteral("/nonexistent-folder/zem/"), 2, 0);
         },
         "/nonexistent-folder/zem/"},
        {"the Bible database is missing",
         [&] {
             fs::rename(root / "Database" / "zem.db", root / "Database" / "zem.db.away");
             ctrl.RegisterBibleDataSource();
             fs::rename(root / "Database" / "zem.db.away", root / "Database" / "zem.db");
         },
         "is missing"},
        {"an exported page no browser opens",
         [] {
             hitexport::ShowExportedPage(QStringLiteral("/tmp/hits.htm"), true,
                                         [](const QUrl&) { return false; });
         },
         "were saved in /tmp/hits.htm"},
        {"an export that cannot be written",
         [] { hitexport::ShowExportedPage(QStringLiteral("/ro/hits.htm"), false, nullptr); },
         "could not be written to /ro/hits.htm"},
        {"a message from a worker thread",
         [] {
             std::atomic<bool> done{false};
             std::thread worker([&] {
                 platform::showMessage(u"from the worker", u"Versehall", platform::MB_OK);
                 done = true;
             });
             while (!done)
                 QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
             worker.join();
         },
         "from the worker"},
        {"the book tree cannot be loaded",
         [&] {
             fs::remove(root / "config" / "zem.vdf");
             ctrl.Workspace()->OpenDefaultView();
         },
         "zem.vdf cannot be loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxCatcher boxes;
        boxes.Run(c.trigger, frame);
        ASSERT_FALSE(boxes.texts.isEmpty());
        EXPECT_TRUE(boxes.texts.join(u'\n').contains(QString::fromUtf8(c.words)))
            << boxes.texts.join(u'\n').toStdString();
        EXPECT_EQ(boxes.unowned, 0);
    }
    RemoveMessageHooks();
    theApp.ExitInstance();
    theApp.m_bCommandLineSet = false;
}

}  // namespace
