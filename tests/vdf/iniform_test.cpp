/*
 * Tests how CViewDefFilter_VDF and the VDF_ helper functions read and write the INI form of a view
 * definition file. The helpers below build UTF-16 INI text: one [View] section plus [Node n]
 * sections. Fixture helpers encode that text, write it, pack it and unpack it again, so each test
 * can load it, save it or inspect the raw bytes. The tests cover property round trips, values that
 * are refused, header parsing, older stored passwords, how entries attach to their parents, how
 * often a load reads the file, per-key value rules, load failures and running out of memory
 * mid-load. Each test works inside its own TempFolder.
 */
#include "vdf/qvs_vdf.h"

#include "tests/vdf/vdf_fixture.h"

#include "platform/qtstring.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <memory>
#include <new>

namespace {

using namespace vdftest;

// Widens each byte of s to one char16_t. This is only meaningful for ASCII text such as the
// decimal digits std::to_string produces.
std::u16string u(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// Builds the [View] section with Version 1, FirstNode 1 and NumOfNodes taken from nodes, then
// appends extra, all with CRLF line ends. For example, view(2) gives
// "[View]\r\nVersion=1\r\nFirstNode=1\r\nNumOfNodes=2\r\n".
std::u16string view(long nodes, const std::u16string& extra = u"")
{
    return u"[View]\r\nVersion=1\r\nFirstNode=1\r\nNumOfNodes=" + u(std::to_string(nodes)) +
           u"\r\n" + extra;
}

// Builds a label-node section whose Name is "n" followed by its ID, with any extra keys after
// Name. Tests that reload a tree check each entry's name against its ID this way, e.g. node(3, 2)
// carries Name=n3.
std::u16string node(int id, int parent, const std::u16string& extra = u"")
{
    return u"[Node " + u(std::to_string(id)) + u"]\r\nParentID=" + u(std::to_string(parent)) +
           u"\r\nType=NODETYPE_LABELNODE\r\nQueryMethod=METHOD_STATIC\r\nName=n" +
           u(std::to_string(id)) + u"\r\n" + extra;
}

// Releases the six text fields that VDF_GetVDFHeader fills. It runs once per loop case so that
// each header read is freed before the next one.
void freeHeader(tagDEF_Header& header)
{
    for (char16_t* text : {header.DriverDescription, header.IdentifierCase, header.DBMSName,
                           header.Password, header.FullConnectString, header.ConnectString})
        qv_Free(text);
}

// A packed INI-form definition file.
fs::path definitionFile(const TempFolder& folder, const std::u16string& body,
                        const std::string& name = "def.vdf")
{
    fs::path path = folder / name;
    writeBytes(path, iniForm(body));
    // Packs the file in place. LoadViewDefinition refuses the unpacked form, as LoadFailures
    // checks.
    pack(path);
    return path;
}

// buildFull sets every property and expectFull checks each one after a save and a reload. The test
// then unpacks the saved file to check its raw layout.
TEST(IniForm, EveryPropertyRoundTrips)
{
    TempFolder folder;
    CViewDefFilter_VDF def;
    buildFull(def, false);
    QString path = qpath(folder / "full.vdf");
    def.SetViewDefinitionFileName(platform::u16ptr(path));
    ASSERT_EQ(def.SaveViewDefinition(), 1);
    // A count of one means only full.vdf itself is in the folder after the save.
    EXPECT_EQ(folder.files(), 1u) << "no temporary file stays beside the definition";

    CViewDefFilter_VDF loaded;
    ASSERT_EQ(loaded.LoadViewDefinition(platform::u16ptr(path)), 1);
    expectFull(loaded, false);
    EXPECT_EQ(loaded.m_strFileName, path);
    EXPECT_EQ(folder.tempFiles(), 0u) << "the unpacked file is deleted";

    std::string plain = unpack(folder / "full.vdf");
    // The 32 bytes are the 2-byte mark, "[Unicode]" as 9 UTF-16 units (18 bytes), one NUL unit (2
    // bytes) and "[View" (10 bytes): 2 + 18 + 2 + 10 = 32.
    EXPECT_EQ(plain.substr(0, 32), std::string("\xFF\xFE", 2) + utf16le(u"[Unicode]") +
                                       std::string(2, '\0') + utf16le(u"[View"))
        << "byte-order mark, [Unicode] and a NUL, no line break";
    EXPECT_FALSE(holdsSecret(plain)) << "the password is not in the file";
    EXPECT_NE(plain.find(utf16le(u"LeafNode=16")), std::string::npos);
    EXPECT_NE(plain.find(utf16le(u"PrimaryTable=*PrimaryTable of")), std::string::npos);
}

TEST(IniForm, ValuesAreNeitherCutNorLost)
{
    TempFolder folder;
    CViewDefFilter_VDF def;
    ASSERT_EQ(def.NewViewDefinition(), 1);
    tagDEF_ENTRY* root = def.GetRootEntry();
    // 5000 'x' characters followed by "end" make 5003 characters. The trailing "end" shows that
    // nothing at the tail was dropped.
    QString longValue(5000, u'x');
    longValue += QStringLiteral("end");
    CViewDefinition::SetEntryProp_UserDefinedSQL(root, platform::u16ptr(longValue));
    tagDEF_ENTRY* odd = DEF_NewEntry();
    odd->Type = 7;           // no name for this type
    odd->FillMethod = 9;     // nor for this method
    ASSERT_EQ(def.AddEntry(root, nullptr, odd, 0), 1);
    CViewDefinition::SetEntryProp_Name(odd, u"kept");
    CViewDefinition::SetEntryProp_UserDefinedSQL(odd, u"SELECT 1");
    QString path = qpath(folder / "def.vdf");
    def.SetViewDefinitionFileName(platform::u16ptr(path));
    ASSERT_EQ(def.SaveViewDefinition(), 1);

    CViewDefFilter_VDF loaded;
    ASSERT_EQ(loaded.LoadViewDefinition(platform::u16ptr(path)), 1);
    EXPECT_EQ(CViewDefinition::GetEntryProp_UserDefinedSQL(loaded.GetRootEntry()), longValue);
    // The added child is looked up by ID 2.
    tagDEF_ENTRY* back = loaded.GetEntry(2, nullptr);
    ASSERT_NE(back, nullptr);
    // The type reads back as 0 because Type 7 has no name, yet the keys written after it (Name and
    // SQL) still come back.
    EXPECT_EQ(back->Type, 0) << "an unnamed type reads as none";
    EXPECT_EQ(CViewDefinition::GetEntryProp_Name(back), q(u"kept"))
        << "the keys after an unnamed type are written";
    EXPECT_EQ(CViewDefinition::GetEntryProp_UserDefinedSQL(back), q(u"SELECT 1"));
}

TEST(IniForm, ValueWithALineBreakIsRefused)
{
    // A profile line ends at a line break: such a value would come back cut or as keys of its
    // own. The save fails as a whole and the saved file stays as it was.
    TempFolder folder;
    QString path = qpath(folder / "def.vdf");
    CViewDefFilter_VDF def;
    ASSERT_EQ(def.NewViewDefinition(), 1);
    def.SetViewDefinitionFileName(platform::u16ptr(path));
    CViewDefinition::SetEntryProp_Name(def.GetRootEntry(), u"good");
    ASSERT_EQ(def.SaveViewDefinition(), 1);
    const std::string saved = readBytes(folder / "def.vdf");

    struct Case {
        const char* name;
        const char16_t* value;
    } cases[] = {
        {"line feed", u"first\nVersion=99"},
        {"carriage return and line feed", u"first\r\n[Node 9]"},
        {"carriage return alone", u"first\rsecond"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tagDEF_ENTRY* child = DEF_NewEntry();
        ASSERT_EQ(def.AddEntry(def.GetRootEntry(), nullptr, child, 0), 1);
        CViewDefinition::SetEntryProp_Description(child, c.value);
        // A save returns 0 when any value holds CR or LF. The file is compared byte for byte with
        // the copy read before the loop.
        EXPECT_EQ(def.SaveViewDefinition(), 0);
        EXPECT_EQ(readBytes(folder / "def.vdf"), saved) << "the saved file is untouched";
        EXPECT_EQ(folder.files(), 1u) << "no temporary file stays beside the definition";
        CViewDefinition::SetEntryProp_Description(child, u"one line");

        // The single-key setter of an unpacked file refuses it too and leaves the key alone.
        fs::path plain = folder / "plain.ini";
        // A fresh unpacked file is written for each case and removed at the end of it, so one
        // case's refused write cannot affect the next.
        writeBytes(plain, iniForm(view(1) + node(1, 0)));
        QString plainPath = qpath(plain);
        const QString section = QStringLiteral("Node 1");
        EXPECT_EQ(VDF_SetName(plainPath, section, c.value), 0);
        char16_t* name = VDF_GetName(plainPath, section);
        EXPECT_EQ(platform::toQString(name), q(u"n1"));
        qv_Free(name);
        fs::remove(plain);
    }
    // No save in the loop succeeded, so the file still holds only the root named "good".
    CViewDefFilter_VDF loaded;
    ASSERT_EQ(loaded.LoadViewDefinition(platform::u16ptr(path)), 1);
    EXPECT_EQ(CViewDefinition::GetEntryProp_Name(loaded.GetRootEntry()), q(u"good"));
}

TEST(IniForm, HeaderTextsReadBack)
{
    TempFolder folder;
    // Each case adds header keys to view(1). It gives the expected Permission (absent or UPDATE
    // gives 1; READONLY gives 0; lower-case "update" also gives 0) and the expected QuoteChar. The
    // letter B maps to a backtick, S to '[' and D to '"'. Any other letter, including lower-case
    // s, gives 0.
    struct Case {
        const char* name;
        std::u16string extra;
        int permission;
        char16_t quote;
    } cases[] = {
        {"no permission key", u"", 1, 0},
        {"read-only", u"Permission=READONLY\r\n", 0, 0},
        {"update in other case", u"Permission=update\r\n", 0, 0},
        {"update", u"Permission=UPDATE\r\nQuoteChar=B\r\n", 1, u'`'},
        {"square bracket", u"QuoteChar=S\r\n", 1, u'['},
        {"double quote", u"QuoteChar=D\r\n", 1, u'"'},
        {"unknown letter", u"QuoteChar=U\r\n", 1, 0},
        {"lower-case letter", u"QuoteChar=s\r\n", 1, 0},
    };
    for (const Case& c : cases) {
        writeBytes(folder / "plain.ini", iniForm(view(1, c.extra)));
        tagDEF_Header header;
        // Each case starts from the initialised header, so a key that is absent shows that field's
        // default.
        DEF_InitLVFHeader(&header);
        ASSERT_EQ(VDF_GetVDFHeader(qpath(folder / "plain.ini"), header), 1) << c.name;
        EXPECT_EQ(header.Permission, c.permission) << c.name;
        EXPECT_EQ(header.QuoteChar, c.quote) << c.name;
        EXPECT_EQ(header.NumOfNodes, 1) << c.name;
        freeHeader(header);
    }

    // This text has no FirstNode key, so the read must fail.
    writeBytes(folder / "plain.ini", iniForm(u"[View]\r\nVersion=1\r\nNumOfNodes=3\r\nDBMSName=X\r\n"));
    CViewDefFilter_VDF def;
    // These fields are set beforehand so the test can show the failed read resets them to the
    // defaults: Version 0, no DBMSName, Permission 1.
    def.SetDBMSName(u"OLD");
    def.m_Header.Version = 9;
    EXPECT_EQ(VDF_GetVDFHeader(qpath(folder / "plain.ini"), def.m_Header), 0)
        << "FirstNode is missing";
    EXPECT_EQ(def.m_Header.Version, 0) << "the header is reset";
    EXPECT_EQ(def.m_Header.DBMSName, nullptr);
    EXPECT_EQ(def.m_Header.Permission, 1);
}

TEST(IniForm, OlderFilesKeepTheirPasswordUntilSavedAgain)
{
    TempFolder folder;
    // "PWD=secret;" in Base64, as older files stored it.
    fs::path path = definitionFile(
        folder, view(1, u"Pw=UFdEPXNlY3JldDs=\r\nConnectString=DSN=Bible\r\n") + node(1, 0));
    CViewDefFilter_VDF def;
    QString p = qpath(path);
    ASSERT_EQ(def.LoadViewDefinition(platform::u16ptr(p)), 1);
    EXPECT_EQ(def.GetPassword(), q(u"PWD=secret;"));
    // The decoded password is appended to the stored connect string after a ';': "DSN=Bible" + ";"
    // + "PWD=secret;" gives "DSN=Bible;PWD=secret;". GetConnectString2 keeps the stored text.
    EXPECT_EQ(def.GetConnectString(), q(u"DSN=Bible;PWD=secret;"));
    EXPECT_EQ(def.GetConnectString2(), q(u"DSN=Bible"));
    EXPECT_EQ(platform::toQString(def.m_Header.FullConnectString), q(u"DSN=Bible;PWD=secret;"));

    // Saving writes no Pw key and no password, whether the password came from the decoded Pw key
    // or from a connect string.
    ASSERT_EQ(def.SaveViewDefinition(), 1);
    EXPECT_FALSE(holdsSecret(unpack(path)));

    // A connect string that carries a password of its own loses it in the file.
    def.SetConnectString2(u"DSN=Bible;PWD=secret;UID=me");
    ASSERT_EQ(def.SaveViewDefinition(), 1);
    std::string plain = unpack(path);
    EXPECT_FALSE(holdsSecret(plain));
    // The "PWD=secret;" part is cut out of the connect string, leaving "DSN=Bible;UID=me".
    EXPECT_NE(plain.find(utf16le(u"ConnectString=DSN=Bible;UID=me")), std::string::npos);
}

TEST(IniForm, StoredEntriesAttachUnderTheirParents)
{
    // Each case pairs stored sections with the expected tree, written in the fixture's shape
    // notation. An ID is followed by its children in parentheses, and siblings are separated by
    // blanks, e.g. "1(2 3 4)". A second root, an orphan whose parent ID 9 is absent, nodes beyond
    // NumOfNodes, and a NumOfNodes of two billion must not fail the load.
    struct Case {
        const char* name;
        std::u16string body;
        const char* shape;
    } cases[] = {
        {"in order", view(3) + node(1, 0) + node(2, 1) + node(3, 2), "1(2(3))"},
        {"stored out of order", view(3) + node(3, 1) + node(1, 0) + node(2, 3), "1(3(2))"},
        {"siblings in ID order", view(4) + node(1, 0) + node(4, 1) + node(2, 1) + node(3, 1),
         "1(2 3 4)"},
        {"parent sorts after its child", view(4) + node(1, 0) + node(2, 3) + node(3, 4) + node(4, 1),
         "1(4(3))"},
        {"two roots", view(3) + node(1, 0) + node(2, 0) + node(3, 2), "1"},
        {"orphan", view(3) + node(1, 0) + node(2, 9) + node(3, 1), "1(3)"},
        {"too few nodes", view(5) + node(1, 0) + node(2, 1), "1(2)"},
        {"first node missing", view(3) + node(2, 1) + node(3, 2), "1(2(3))"},
        {"node beyond the count", view(2) + node(1, 0) + node(2, 1) + node(3, 1), "1(2)"},
        {"count far beyond the nodes", view(2000000000) + node(1, 0) + node(2, 1), "1(2)"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        fs::path path = definitionFile(folder, c.body);
        CViewDefFilter_VDF def;
        QString p = qpath(path);
        ASSERT_EQ(def.LoadViewDefinition(platform::u16ptr(p)), 1) << c.name;
        EXPECT_EQ(shape(def.GetRootEntry()), c.shape) << c.name;
        // Every attached entry must carry the name stored for its ID.
        for (tagDEF_ENTRY* e : entriesOf(def.GetRootEntry())) {
            // When [Node 1] is missing, entry 1 exists without a stored name, so its name is not
            // checked.
            if (e->ID > 1 || std::string(c.name) != "first node missing") {
                EXPECT_EQ(CViewDefinition::GetEntryProp_Name(e), QStringLiteral("n%1").arg(e->ID))
                    << c.name;
            }
        }
    }
}

// Counts, through the kernel's file events, how often a file (or any file in a folder) was opened
// for reading only and closed again: the reads really made, whoever made them.
class ReadCounter {
public:
    // The inotify descriptor is non-blocking, so take() can drain the queue without waiting. If
    // inotify_init1 fails, m_watch stays -1 and watching() reports false.
    explicit ReadCounter(const fs::path& watched)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Opens are watched too: events alike that follow each other would be merged into one.
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, watched.c_str(), IN_OPEN | IN_CLOSE_NOWRITE);
    }
    // Closing the inotify descriptor also drops its watch.
    ~ReadCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Tests skip or stop when this is false; otherwise take() would count nothing.
    bool watching() const { return m_fd >= 0 && m_watch >= 0; }
    // The reads finished since the last call.
    int take()
    {
        // Reads until read() returns 0 or less, which happens once the queue is empty because the
        // descriptor is non-blocking. It counts the IN_CLOSE_NOWRITE events, one for each
        // read-only open that was closed.
        int reads = 0;
        // The buffer is aligned so the events can be viewed as inotify_event records in place.
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                return reads;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                reads += (event->mask & IN_CLOSE_NOWRITE) != 0;
                // Each record is a fixed header followed by len bytes of file name, so the offset
                // moves past both.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    // The inotify descriptor, or a negative value when initialisation failed.
    int m_fd;
    // The watch descriptor. It stays -1 unless the watch was added.
    int m_watch = -1;
};

TEST(IniForm, ALoadReadsTheFileOnceWhateverTheNumberOfNodes)
{
    TempFolder folder;
    // 300 nodes give a tree deep and wide enough that reading the file once per node would show up
    // as many reads.
    std::u16string body = view(300) + node(1, 0);
    // Each ID gets parent ID/2 by integer division, which builds a binary tree: 2 and 3 sit under
    // 1, 7 under 3, and 300 under 150.
    for (int id = 2; id <= 300; ++id)
        body += node(id, id / 2);
    fs::path plain = folder / "plain.ini";
    writeBytes(plain, iniForm(body));
    {
        ReadCounter reads(plain);
        // The test is skipped only here. The later ASSERT at 331 relies on inotify having worked
        // for this first watch.
        if (!reads.watching())
            SKIP_FOR_MISSING_PART("the kernel's file events (inotify)");
        tagDEF_ENTRY* root = nullptr;
        ASSERT_EQ(VDF_BuildEntries(qpath(plain), root), 1);
        EXPECT_EQ(entriesOf(root).size(), 300u);
        DEF_ReleaseEntries(root);
        EXPECT_EQ(reads.take(), 1);
    }

    // A load reads the unpacked file in the temporary folder once for each form it tries.
    fs::path packed = definitionFile(folder, body);
    QString p = qpath(packed);
    struct Case {
        const char* name;
        std::unique_ptr<CViewDefinition> definition;
        int reads;
    };
    // Per the case names, the INI filter reads the unpacked copy once. The XML filter tries the
    // XML form first and then reads the same copy again as INI, which makes two reads.
    Case cases[] = {
        {"INI form", std::make_unique<CViewDefFilter_VDF>(), 1},
        {"XML form tried first", std::make_unique<CViewDefFilter_XML>(), 2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unpacked copy appears in folder.dir()/tmp during the load, so that directory is
        // watched rather than the packed file.
        ReadCounter reads(folder.dir() / "tmp");
        ASSERT_TRUE(reads.watching());
        ASSERT_EQ(c.definition->LoadViewDefinition(platform::u16ptr(p)), 1);
        EXPECT_EQ(entriesOf(c.definition->GetRootEntry()).size(), 300u);
        EXPECT_EQ(reads.take(), c.reads);
    }
}

TEST(IniForm, ValueRulesOfTheFile)
{
    TempFolder folder;
    fs::path path = definitionFile(
        folder, view(2) +
                    node(1, 0, u"Filter=*x\r\nFilter2=*\r\nPrimaryTable=*Orders\r\nSHM=/shm\r\n"
                               u"DataSourceName=ZEM Access Bible\r\nLeafNode=yes\r\n") +
                    node(2, 1, u"SHM=/shm\r\nDataSourceName=other\r\nLeafNode=16\r\n"));
    CViewDefFilter_VDF def;
    QString p = qpath(path);
    ASSERT_EQ(def.LoadViewDefinition(platform::u16ptr(p)), 1);
    tagDEF_ENTRY* root = def.GetRootEntry();
    // A leading '*' is dropped from Filter ("*x" becomes "x") and from PrimaryTable ("*Orders"
    // becomes "Orders"), but a Filter2 that is a lone "*" stays as it is.
    EXPECT_EQ(CViewDefinition::GetEntryProp_WhereClauseFilter(root), q(u"x"));
    EXPECT_EQ(CViewDefinition::GetEntryProp_WhereClauseFilter2(root), q(u"*"));
    EXPECT_EQ(CViewDefinition::GetEntryProp_PrimaryTable(root), q(u"Orders"));
    // LeafNode "yes" is not a number and reads as 0; "16" reads as 16.
    EXPECT_EQ(root->LeafNode, 0);
    tagDEF_ENTRY* child = def.GetEntry(2, nullptr);
    EXPECT_EQ(child->LeafNode, 16);

    // Saved again, only the root keeps SHM and DataSourceName.
    ASSERT_EQ(def.SaveViewDefinition(), 1);
    CViewDefFilter_VDF again;
    ASSERT_EQ(again.LoadViewDefinition(platform::u16ptr(p)), 1);
    EXPECT_EQ(CViewDefinition::GetEntryProp_DataSourceName(again.GetRootEntry()),
              q(u"ZEM Access Bible"));
    // After the round trip, the child's ORG and DataSourceName come back empty, while its LeafNode
    // is kept.
    EXPECT_TRUE(CViewDefinition::GetEntryProp_ORG(again.GetEntry(2, nullptr)).isEmpty());
    EXPECT_TRUE(CViewDefinition::GetEntryProp_DataSourceName(again.GetEntry(2, nullptr)).isEmpty());
    EXPECT_EQ(again.GetEntry(2, nullptr)->LeafNode, 16);
}

// Each step checks a failed load or save. A file that was never packed fails but keeps its path in
// m_strFileName. NumOfNodes=0 fails with no root and no leftover temporary file. A definition with
// no file name and no root cannot be saved. A null path cannot be loaded.
TEST(IniForm, LoadFailures)
{
    TempFolder folder;
    writeBytes(folder / "plain.vdf", iniForm(view(1) + node(1, 0)));
    CViewDefFilter_VDF def;
    QString plain = qpath(folder / "plain.vdf");
    EXPECT_EQ(def.LoadViewDefinition(platform::u16ptr(plain)), 0) << "never packed";
    EXPECT_EQ(def.m_strFileName, plain) << "a failed load keeps the path";

    fs::path noNodes = definitionFile(folder, view(0) + node(1, 0), "none.vdf");
    QString none = qpath(noNodes);
    EXPECT_EQ(def.LoadViewDefinition(platform::u16ptr(none)), 0);
    EXPECT_EQ(def.GetRootEntry(), nullptr);
    EXPECT_EQ(folder.tempFiles(), 0u);

    CViewDefFilter_VDF empty;
    EXPECT_EQ(empty.SaveViewDefinition(), 0) << "no file name, no root";
    // This is the two-argument overload, called with null for both.
    EXPECT_EQ(empty.LoadViewDefinition(nullptr, nullptr), 0);
}

// A definition whose load runs out of memory once its entries are read (a real exhaustion
// cannot be brought about safely in a test).
class ExhaustedDefinition : public CViewDefFilter_VDF {
public:
    // LoadContainer passes the unpacked file's path to the callback. ReadIniForm reads the entries
    // first, so the bad_alloc is thrown only after entries exist, and the test can check that they
    // are released.
    int LoadRunningOutOfMemory(const char16_t* path)
    {
        return LoadContainer(path, [this](const QString& unpacked) -> int {
            // If ReadIniForm fails, the callback returns 0 without throwing.
            if (ReadIniForm(unpacked))
                throw std::bad_alloc();
            return 0;
        });
    }
};

// After the thrown bad_alloc, the load returns 0, the entries are released and m_strFileName is
// cleared. The following save therefore fails instead of overwriting the packed file, whose bytes
// stay the same.
TEST(IniForm, RunningOutOfMemoryWhileLoadingFailsAndLosesNothing)
{
    TempFolder folder;
    const fs::path file = definitionFile(folder, view(2) + node(1, 0) + node(2, 1));
    const std::string before = readBytes(file);
    const QString path = qpath(file);
    ExhaustedDefinition def;
    EXPECT_EQ(def.LoadRunningOutOfMemory(platform::u16ptr(path)), 0);
    EXPECT_EQ(def.GetRootEntry(), nullptr) << "what was read is let go (the leak check sees it)";
    EXPECT_TRUE(def.m_strFileName.isEmpty()) << "no later save can write over the file";
    EXPECT_EQ(def.SaveViewDefinition(), 0);
    EXPECT_EQ(folder.tempFiles(), 0u) << "the unpacked file is deleted";
    EXPECT_EQ(readBytes(file), before);

    // The file is whole: with memory enough it loads.
    EXPECT_EQ(def.LoadViewDefinition(platform::u16ptr(path)), 1);
    // The same object loads normally afterwards, which shows the failed load left no state behind
    // that blocks a later load.
    ASSERT_NE(def.GetRootEntry(), nullptr);
    EXPECT_EQ(entriesOf(def.GetRootEntry()).size(), 2u);
}

}  // namespace
