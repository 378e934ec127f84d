// Workspace records: which connection string a record uses and the errors of opening it, the user
// profile (never with a password), the open count, the constant test on both databases, the
// view's and data source's profile files, the view-node array, and the tree of view-tree nodes
// with and without a tree window.
#include "tests/db/browse_fixture.h"

#include "platform/files.h"

#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>

namespace {

using browsetest::EntryPtr;
using browsetest::FreshDb;
using browsetest::HeapText;
using browsetest::Kind;
using browsetest::setField;
using browsetest::str;
using dbtest::u16;
using dbtest::u8;
namespace fs = std::filesystem;

// A host in a temporary program folder and one record of it, released at the end.
class WorkspaceTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        // Each test gets its own program folder, found through VERSEHALL_HOME. The previous value
        // is saved so TearDown can restore it, or unset it if there was none.
        m_dir = testsupport::makeTempDir("wsprogram");
        const char* old = std::getenv("VERSEHALL_HOME");
        m_old = old ? old : "";
        setenv("VERSEHALL_HOME", m_dir.c_str(), 1);
        fs::create_directories(m_dir / "config");
        // The host profile must exist before the host and record are made, because qvw_Init loads
        // the user profile from it. The view name is padded with blanks to show that it is trimmed
        // on load.
        writeHostProfile("[CONNECTION]\nqvViewConnectionString=DSN=Profile Source;UID=me\n"
                         "qvViewName=  Bible  \nqvTableName=Verses\n");
        host = qvh_NewHost(nullptr, 0, u"dummy.ini", FALSE);
        ASSERT_NE(host, nullptr);
        qvw_Init(&record, host);
    }
    void TearDown() override
    {
        // The connection is closed before the record is released, and the record before the host
        // it points to.
        qvw_CloseUserConnection(&record);
        qvw_Release(&record);
        qvh_ReleaseHost(host);
        if (m_old.empty())
            unsetenv("VERSEHALL_HOME");
        else
            setenv("VERSEHALL_HOME", m_old.c_str(), 1);
        DbTest::TearDown();
    }
    void writeHostProfile(const std::string& text)
    {
        ASSERT_TRUE(platform::replaceFile((m_dir / "config" / "dummy.ini").string(), text));
    }
    fs::path hostProfile() const { return m_dir / "config" / "dummy.ini"; }

    std::u16string read(const fs::path& file, const char16_t* section, const char16_t* key)
    {
        char16_t value[256];
        // The value is read straight from the file with an empty default, so a missing key reads
        // as an empty text, at most 255 characters plus the terminator.
        qv_GetPrivateProfileValue(nullptr, u16(file.string()).c_str(), 0, 0, section, key, u"",
                                  value, 256);
        return value;
    }

    // A registered SQLite source.
    static const char16_t* source()
    {
        // The data source is created and registered once per process, and later calls just return
        // its name.
        static bool made = false;
        if (!made) {
            made = true;
            auto file = testsupport::makeTempDir("wsdb") / "books.sqlite";
            testsupport::sqliteExec(file, "CREATE TABLE books(a INTEGER);\n");
            testsupport::registerSqliteDsn("Workspace Books", file);
        }
        return u"Workspace Books";
    }

    Host* host = nullptr;
    Workspace record{};
    fs::path m_dir;
    std::string m_old;
};

TEST_F(WorkspaceTest, InitLoadsTheUserProfileOfTheHost)
{
    EXPECT_EQ(record.host, host);
    EXPECT_EQ(record.spare13, -1);
    // The source name is the DSN part of the connection string from the profile, and the padded
    // view name comes back trimmed to "Bible".
    EXPECT_EQ(str(record.userConnectionString), u"DSN=Profile Source;UID=me");
    EXPECT_EQ(str(record.userSourceName), u"Profile Source");
    EXPECT_EQ(str(record.viewName), u"Bible");
    EXPECT_EQ(str(record.tableName), u"Verses");
    // The pool gets a high water mark of 20 and a low water mark of 10.
    EXPECT_EQ(record.snapPool.highWater, 20);
    EXPECT_EQ(record.snapPool.lowWater, 10);
}

TEST_F(WorkspaceTest, TheRootEntryChoosesTheConnectionString)
{
    struct Case {
        const char* name;
        bool withRoot;
        const char16_t* dataSourceName;  // of the root entry
        const char16_t* expected;        // NULL: no connection string
    };
    // At 252 characters the name is refused, as the case "name too long" below expects.
    std::u16string longName(252, u'n');
    const Case cases[] = {
        {"root entry over profile", true, u"ZEM Access Bible", u"DSN=ZEM Access Bible"},
        {"root without source", true, nullptr, nullptr},
        {"attribute smuggled in", true, u"x;DRIVER=/tmp/evil.so", nullptr},
        {"braces", true, u"{x}", nullptr},
        {"name too long", true, longName.c_str(), nullptr},
        {"profile without root", false, nullptr, u"DSN=Profile Source;UID=me"},
    };
    for (const Case& c : cases) {
        // The profile is reloaded on each pass so that one case's connection string does not carry
        // over into the next.
        qvw_LoadUserProfile(&record, nullptr);
        EntryPtr root(DEF_NewEntry());
        setField(root->DataSourceName, c.dataSourceName);
        // A root entry takes precedence over the profile, even without a source name, in which
        // case there is no string at all. A name with ';', braces or too many characters is
        // refused and also clears the stored string.
        record.rootEntry = c.withRoot ? root.get() : nullptr;
        HeapText connect(qvw_GetUserConnectionStr(&record));
        if (c.expected) {
            EXPECT_EQ(str(connect.get()), c.expected) << c.name;
            EXPECT_EQ(str(record.userConnectionString), c.expected) << c.name;
        } else {
            EXPECT_EQ(connect, nullptr) << c.name;
            EXPECT_EQ(record.userConnectionString, nullptr) << c.name;
        }
        // The pointer is cleared before root frees the entry at the end of the pass.
        record.rootEntry = nullptr;
    }
}

TEST_F(WorkspaceTest, OpeningTheUserConnection)
{
    int32_t error = 1;
    qvw_SetUserConnectionStr(&record, nullptr);
    // -2001: there is no connection string to open.
    EXPECT_EQ(qvw_OpenUserConnection(&record, nullptr, 0, 0, 0, 0, &error), 0);
    EXPECT_EQ(error, -2001);

    EntryPtr root(DEF_NewEntry());
    setField(root->DataSourceName, u"No Such Source Here");
    record.rootEntry = root.get();
    EXPECT_EQ(qvw_OpenUserConnection(&record, nullptr, 0, 0, 0, 0, &error), 0);
    // -2002: the string names an unknown source, and the driver's reason is left on the error
    // list.
    EXPECT_EQ(error, -2002);
    EXPECT_GT(qv_SQLGetError(), 0) << "the reason stays on the error list";

    setField(root->DataSourceName, source());
    int32_t first = qvw_OpenUserConnection(&record, nullptr, 0, 0, 0, 0, &error);
    ASSERT_NE(first, 0) << u8(qv_SQLErrorText(1));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(record.userConnection, first);
    EXPECT_EQ(str(record.userSourceName), source());
    EXPECT_NE(str(record.userConnectionString).find(u"DSN=Workspace Books"), std::u16string::npos);

    // Opening again replaces the connection; the old one is closed.
    int32_t second = qvw_OpenUserConnection(&record, nullptr, 0, 0, 0, 0, nullptr);
    ASSERT_NE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(qv_SQLDropQuery(first), -1);
    EXPECT_EQ(qvw_CloseUserConnection(&record), 1);
    EXPECT_EQ(record.userConnection, 0);
    // Closing a record that has no connection returns 0.
    EXPECT_EQ(qvw_CloseUserConnection(&record), 0);
    record.rootEntry = nullptr;
}

TEST_F(WorkspaceTest, TheUserProfileIsNeverWrittenWithAPassword)
{
    qvw_SetUserConnectionStr(&record, u"DSN=Books;UID=me;PWD=secret");
    qvw_SetViewName(&record, u"Psalms");
    qvw_SetTableName(&record, u"Verses");
    qvw_SaveUserProfile(&record, nullptr);
    // The PWD part is dropped from what is written, while UID stays.
    EXPECT_EQ(read(hostProfile(), u"CONNECTION", u"qvViewConnectionString"), u"DSN=Books;UID=me");
    EXPECT_EQ(read(hostProfile(), u"CONNECTION", u"qvViewName"), u"Psalms");
    std::string bytes;
    ASSERT_TRUE(platform::readFile(hostProfile().string(), bytes));
    EXPECT_EQ(bytes.find("secret"), std::string::npos);

    // Without a view name the host profile is left alone; another file is written all the same.
    qvw_SetViewName(&record, nullptr);
    qvw_SetUserConnectionStr(&record, u"DSN=Other");
    qvw_SaveUserProfile(&record, nullptr);
    EXPECT_EQ(read(hostProfile(), u"CONNECTION", u"qvViewConnectionString"), u"DSN=Books;UID=me");
    fs::path other = m_dir / "other.ini";
    qvw_SaveUserProfile(&record, u16(other.string()).c_str());
    EXPECT_EQ(read(other, u"CONNECTION", u"qvViewConnectionString"), u"DSN=Other");

    qvw_LoadUserProfile(&record, u16(other.string()).c_str());
    EXPECT_EQ(str(record.userSourceName), u"Other");
    // The other file has no view name, so loading from it leaves viewName null.
    EXPECT_EQ(record.viewName, nullptr);
}

TEST_F(WorkspaceTest, OpenCountAndClosingTheView)
{
    struct Case {
        int32_t before;
        int32_t open;
        int32_t after;
    };
    const Case cases[] = {
        {0, 0, 0}, {0, 1, 1}, {3, 1, 4}, {3, 0, 2}, {0x7FFFFFFF, 1, 1}, {-5, 1, 1}, {-5, 0, 0},
    };
    for (const Case& c : cases) {
        record.openCount = c.before;
        EXPECT_EQ(qvw_SetViewOpen(&record, c.open), c.after) << c.before << " " << c.open;
        EXPECT_EQ(record.openCount, c.after);
    }

    record.openCount = 2;
    record.resultFlags = 0x1000;
    // With no root node the view still closes, returns 0 and clears both the open count and the
    // result flags.
    EXPECT_EQ(qvw_CloseView(&record, 0), 0) << "no root node";
    EXPECT_EQ(record.openCount, 0);
    EXPECT_EQ(record.resultFlags, 0u);

    EntryPtr root(DEF_NewEntry());
    record.rootEntry = root.get();
    ASSERT_NE(qvw_BuildValueNode(&record, nullptr, root.get(), 0, -1, nullptr, 0, nullptr, 0),
              nullptr);
    // With a root node built, closing returns 1 and drops the node, but rootEntry stays set.
    EXPECT_EQ(qvw_CloseView(&record, 1), 1);
    EXPECT_EQ(record.rootNode, nullptr);
    EXPECT_EQ(record.rootEntry, root.get()) << "the program clears the root entry";
    record.rootEntry = nullptr;

    // On a record with no view name, verifying fills in the default type "View" and kind 4096 and
    // returns 0.
    EXPECT_EQ(qvw_VerifyView(&record), 0);
    EXPECT_EQ(str(record.viewType), u"View");
    EXPECT_EQ(record.viewKind, 4096);
    EXPECT_EQ(record.viewName, nullptr);
    EXPECT_EQ(record.userConnectionString, nullptr);
    int32_t id = 5;
    // There is no connection, so the id is overwritten with 0 and the call returns 0.
    EXPECT_EQ(qvw_GetDataSourceConnectionID(&record, 0, &id), 0);
    EXPECT_EQ(id, 0);
}

class ConstTableTest : public WorkspaceTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(ConstTableTest, ADistinctConstantQueryFindsATableWithRows)
{
    FreshDb db = browsetest::freshDb(GetParam(), "dbbrowse_const");
    SKIP_IF_NO_DB(db);
    db.exec("CREATE TABLE one(a INTEGER);\nINSERT INTO one VALUES(1);\n"
            "CREATE TABLE three(a INTEGER);\nINSERT INTO three VALUES(1);\n"
            "INSERT INTO three VALUES(2);\nINSERT INTO three VALUES(3);\n"
            "CREATE TABLE empty_rows(a INTEGER);\n");
    // Without a user connection the test gives -1 before any table is looked at.
    EXPECT_EQ(qvw_TestConstTable(&record, u'"', u"one"), -1) << "no user connection";
    record.userConnection = browsetest::connect(db);
    ASSERT_NE(record.userConnection, 0);
    struct Case {
        const char16_t* table;
        int32_t expected;
    };
    // DISTINCT folds the constant rows of a table into one: every table with a row passes.
    const Case cases[] = {
        {u"one", 1}, {u"three", 1}, {u"empty_rows", 0}, {nullptr, 1}, {u"missing", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qvw_TestConstTable(&record, u'"', c.table), c.expected) << u8(c.table);
    std::u16string longName(320, u't');
    // A 320-character name is refused with -1, and a null record gives 0.
    EXPECT_EQ(qvw_TestConstTable(&record, u'"', longName.c_str()), -1);
    EXPECT_EQ(qvw_TestConstTable(nullptr, u'"', u"one"), 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, ConstTableTest, ::testing::Values(Kind::Sqlite, Kind::Postgres),
                         [](const auto& info) { return dbtest::kindName(info.param); });

TEST_F(WorkspaceTest, ProfileFilesOfTheViewAndTheDataSource)
{
    qvw_SetViewName(&record, u"Psalms");
    ASSERT_EQ(qvw_GetViewProfile(&record), 1);
    std::u16string path = str(record.viewProfilePath);
    ASSERT_TRUE(fs::exists(u8(path)));
    // The file name is recorded in the host profile under a section named after the view, with the
    // key View(<name>), and the file lies in the host's profile folder.
    std::u16string name = read(hostProfile(), u"Psalms", u"View(Psalms)");
    EXPECT_EQ(path, str(host->profileFolder) + u"/" + name);
    EXPECT_EQ(read(u8(path), u"General", u"View Name"), u"Psalms");
    // The second time the host profile names the file.
    ASSERT_EQ(qvw_GetViewProfile(&record), 1);
    // The second call finds the name recorded in the host profile and returns the same path.
    EXPECT_EQ(str(record.viewProfilePath), path);

    // A named file that is missing is made anew.
    qv_WritePrivateProfileValue(nullptr, u16(hostProfile().string()).c_str(), 0, 0, u"Psalms",
                                u"View(Psalms)", u"named.qvs");
    ASSERT_EQ(qvw_GetViewProfile(&record), 1);
    EXPECT_TRUE(fs::exists(fs::path(u8(host->profileFolder)) / "named.qvs"));

    // A name that leaves the profile folder is refused.
    for (const char16_t* bad : {u"../escape.qvs", u"sub/inner.qvs", u"..", u"..\\win.qvs"}) {
        qv_WritePrivateProfileValue(nullptr, u16(hostProfile().string()).c_str(), 0, 0,
                                    u"Psalms", u"View(Psalms)", bad);
        EXPECT_EQ(qvw_GetViewProfile(&record), 0) << u8(bad);
        EXPECT_EQ(record.viewProfilePath, nullptr);
    }
    EXPECT_FALSE(fs::exists(m_dir / "escape.qvs"));

    // The data source's table profile; the section tells ODBC and OLE DB sources apart.
    qvw_SetUserSourceName(&record, nullptr);
    // With no source name there is no table profile.
    EXPECT_EQ(qvw_GetTableProfile(&record), 0);
    qvw_SetUserSourceName(&record, u"Books");
    ASSERT_EQ(qvw_GetTableProfile(&record), 1);
    // "Books" is recorded under the OLE DB section, and the file it names has that source as its
    // DSN.
    std::u16string table = read(hostProfile(), u"OLE DB Data Sources", u"Books");
    EXPECT_EQ(str(record.tableProfilePath), str(host->profileFolder) + u"/" + table);
    EXPECT_EQ(read(u8(record.tableProfilePath), u"General", u"DSN"), u"Books");

    // A profile file that cannot be made is a failure.
    fs::remove_all(u8(host->profileFolder));
    qvw_SetViewName(&record, u"Proverbs");
    EXPECT_EQ(qvw_GetViewProfile(&record), 0);
    EXPECT_EQ(record.viewProfilePath, nullptr);
}

TEST_F(WorkspaceTest, TheViewNodeArrayIsLinkedUnderItsParents)
{
    // Entries (ID, ParentID) sorted by ParentID then ID; 5 names a parent that is not there.
    EntryPtr root(DEF_NewEntry());
    root->ID = 1;
    auto add = [&](int32_t id, int32_t parentId) {
        // Entry 1 is the root owned by the test, and the others are plain new entries.
        tagDEF_ENTRY* entry = id == 1 ? root.get() : DEF_NewEntry();
        entry->ID = id;
        entry->ParentID = parentId;
        // The array holds pointers to entries (sizeof entry is the size of a pointer), added in
        // ParentID then ID order.
        record.viewNodes = qv_EntryAdd(record.viewNodes, &entry, sizeof entry, 0);
        return entry;
    };
    add(1, 0);
    tagDEF_ENTRY* two = add(2, 1);
    tagDEF_ENTRY* three = add(3, 1);
    tagDEF_ENTRY* four = add(4, 3);
    add(5, 9);
    EXPECT_EQ(qvw_IsBuildViewNodesCompleted(&record), 0);
    // The build links each entry to its parent and its next sibling: 2 and 3 under 1 in ID order,
    // and 4 under 3.
    qvw_BuildViewNodes(&record);
    EXPECT_EQ(two->parent, root.get());
    EXPECT_EQ(three->parent, root.get());
    EXPECT_EQ(two->next, three);
    EXPECT_EQ(four->parent, three);
    // Entry 5 names a parent, 9, that is not in the array, so the build is not complete until that
    // entry is removed.
    EXPECT_EQ(qvw_IsBuildViewNodesCompleted(&record), 0) << "entry 5 has no parent";
    qvw_RemoveUnwantedViewNodes(&record);
    // Only entry 5 was dropped, which leaves 4 of the 5.
    EXPECT_EQ(qv_EntryGetTotalCount(record.viewNodes), 4);
    EXPECT_EQ(qvw_IsBuildViewNodesCompleted(&record), 1);
}

TEST_F(WorkspaceTest, TheTreeWithAndWithoutATreeWindow)
{
    EntryPtr root(DEF_NewEntry());
    root->ParentID = -1;
    record.rootEntry = root.get();
    ViewTreeNode* rootNode =
        qvw_BuildValueNode(&record, nullptr, root.get(), 0, -1, nullptr, 0, nullptr, 0);
    ASSERT_NE(rootNode, nullptr);

    // TreeView mode: nothing is valid without a tree window.
    qvw_SetViewOpen(&record, 1);
    QTreeWidget tree;
    auto item = TreeViewInitRoot(&tree, reinterpret_cast<LPARAM>(rootNode), u"root", 0, 0);
    // No tree window is set yet, so the item is neither valid nor the root folder, and expanding
    // it does nothing the test can see.
    EXPECT_EQ(qvw_IsViewItemValid(&record, item), 0);
    EXPECT_EQ(qvw_IsRootFolder(&record, item), 0);
    qvw_ExpandTableNode(&record, item);
    record.treeWindow = &tree;
    record.rootItem = item;
    EXPECT_EQ(qvw_IsViewItemValid(&record, item), 1);
    // With the window and root item set, the item whose entry has ParentID -1 is the root folder,
    // at level 1.
    EXPECT_EQ(qvw_IsRootFolder(&record, item), 1);
    EXPECT_EQ(qvw_GetLevel(&record, rootNode), 1);
    root->ParentID = 0;
    // A ParentID of 0 is enough to stop it counting as the root folder.
    EXPECT_EQ(qvw_IsRootFolder(&record, item), 0);
    record.busy = 1;
    // While the record is busy no item counts as valid.
    EXPECT_EQ(qvw_IsViewItemValid(&record, item), 0);
    record.busy = 0;
    qvw_TreeViewEmpty(&record);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(record.rootItem, nullptr);
    qvw_SetViewOpen(&record, 0);
    // Once the view is closed the node's level reads 0.
    EXPECT_EQ(qvw_GetLevel(&record, rootNode), 0);

    // Tree-item mode needs no window.
    record.treeWindow = nullptr;
    record.treeMode = 1;
    qvw_SetViewOpen(&record, 1);
    // In tree-item mode the root item is a plain TreeItem whose userData points at the view node.
    TreeItem* display = qv_NewTreeItem(sizeof(TreeItem));
    display->userData = rootNode;
    record.rootItem = display;
    root->ParentID = -1;
    EXPECT_EQ(qvw_IsRootFolder(&record, display), 1);
    qvw_TreeViewEmpty(&record);
    EXPECT_EQ(record.rootItem, nullptr);
    qvw_CloseView(&record, 0);
    record.rootEntry = nullptr;
}

TEST_F(WorkspaceTest, SortedValueNodesGoBeforeTheFirstNotBelowThem)
{
    // An in-memory SQLite database is enough here, since the rows come from a constant query.
    int32_t id = qv_SQLConnect(nullptr, u"DRIVER=SQLite3;Database=:memory:", nullptr, 0, 0, 0);
    ASSERT_NE(id, 0);
    SnapShot* rows = qv_SnapShotBuildFromQuery(
        id, u"SELECT 'beta' AS Name UNION ALL SELECT 'Alpha' UNION ALL SELECT 'gamma'", 0, 0, 0);
    ASSERT_NE(rows, nullptr);
    EntryPtr entry = browsetest::sqlEntry(2);
    ViewTreeNode* parent =
        qvw_BuildValueNode(&record, nullptr, entry.get(), 1, -1, nullptr, 0, nullptr, 0);
    // The parent node takes the three rows beta, Alpha and gamma as its snapshot.
    ASSERT_EQ(qvwt_SetNodeSnapShot(parent, rows), 1);
    int32_t nameColumn = 1;
    // A one-item list naming column 1 is passed with each value node.
    Entry* columns = qv_EntryAdd(nullptr, &nameColumn, sizeof nameColumn, 0);
    const char16_t* texts[] = {u"beta", u"Alpha", u"gamma"};
    // The sorted inserts go through a worked order: beta first, then Alpha before beta, the first
    // node not below it, then gamma at the end. That gives rows 2, 1, 3.
    for (int32_t row = 1; row <= 3; ++row)
        qvw_BuildValueNode(&record, parent, entry.get(), 0, row, texts[row - 1], 1, columns, 0);
    // Unsorted: appended last; first child: put first.
    qvw_BuildValueNode(&record, parent, entry.get(), 0, 1, u"aaa", 1, columns, 1);
    qvw_BuildValueNodeWithFirstChild(&record, parent, entry.get(), 0, 3, nullptr, 0, nullptr);
    std::vector<int32_t> order;
    for (TreeItem* child = parent->firstChild; child; child = child->next)
        order.push_back(static_cast<ViewTreeNode*>(child)->row);
    // After the sorted inserts, "aaa" with the last flag set goes at the end even though it would
    // sort first. The first-child call puts row 3 at the front, so the order is 3, 2, 1, 3, 1.
    EXPECT_EQ(order, (std::vector<int32_t>{3, 2, 1, 3, 1}));
    qv_EntryFree(columns);
    qvw_CloseView(&record, 0);
}

}  // namespace
