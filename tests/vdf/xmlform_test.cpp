/*
 * Tests the XML form of definition files, through CViewDefFilter_XML and the XML_ functions that
 * write and read headers and entries in a CXmlDocument. Definitions are written as packed files in
 * a TempFolder, either by a filter's save or from raw text with xmlDefinition. They are then
 * loaded and checked with the fixture's buildFull and expectFull, or with shape. The reader
 * searches each View and Node element forward only, so keys out of the written order are lost, and
 * missing Node elements still count toward NumOfNodes. Neither save nor load may leave temporary
 * files behind, and an INI-form file loads and is rewritten as XML.
 */
#include "vdf/qvs_vdf.h"

#include "tests/vdf/vdf_fixture.h"

#include "platform/qtstring.h"

#include <gtest/gtest.h>

namespace {

using namespace vdftest;

// A packed XML-form definition file from its text.
fs::path xmlDefinition(const TempFolder& folder, const std::string& text,
                       const std::string& name = "def.vdf")
{
    // The text is written as given and then packed; the filter refuses an unpacked file, as
    // LoadAndSaveFailures shows.
    fs::path path = folder / name;
    writeBytes(path, text);
    pack(path);
    return path;
}

std::string header(int nodes, const std::string& extra = "")
{
    // Builds the declaration and a View with Version 1, FirstNode 1 and the given NumOfNodes.
    // extra goes inside View before its end tag, and callers close dataroot themselves.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<dataroot>\r\n<View>\r\n<Version>1</Version>"
           "<FirstNode>1</FirstNode><NumOfNodes>" +
           std::to_string(nodes) + "</NumOfNodes>" + extra + "</View>\r\n";
}

TEST(XmlForm, EveryPropertyRoundTripsWithMarkupAndLineBreaks)
{
    TempFolder folder;
    CViewDefFilter_XML def;
    // buildFull and expectFull take the same flag, so the loaded definition is checked against
    // what was built.
    buildFull(def, true);
    QString path = qpath(folder / "full.vdf");
    def.SetViewDefinitionFileName(platform::u16ptr(path));
    ASSERT_EQ(def.SaveViewDefinition(), 1);
    EXPECT_EQ(folder.files(), 1u) << "no temporary file stays beside the definition";

    CViewDefFilter_XML loaded;
    ASSERT_EQ(loaded.LoadViewDefinition(platform::u16ptr(path)), 1);
    expectFull(loaded, true);
    EXPECT_EQ(folder.tempFiles(), 0u) << "the unpacked file is deleted";

    std::string text = unpack(folder / "full.vdf");
    // holdsSecret must find nothing readable in the saved text; the table entry's LeafNode is
    // written as 16 on its own CRLF line.
    EXPECT_FALSE(holdsSecret(text));
    EXPECT_NE(text.find("<LeafNode>16</LeafNode>\r\n"), std::string::npos);
    EXPECT_NE(text.find("&lt;&amp;&gt;"), std::string::npos);
    EXPECT_EQ(text.find("\xEF\xBB\xBF"), std::string::npos) << "no byte-order mark";
}

TEST(XmlForm, WritesOneElementPerLine)
{
    TempFolder folder;
    CViewDefFilter_XML def;
    // The exact text of a new definition fixes the key order the reader searches in. Header keys
    // come first, then every Node key, one per CRLF line, with empty values as self-closing tags.
    ASSERT_EQ(def.NewViewDefinition(), 1);
    QString path = qpath(folder / "new.vdf");
    def.SetViewDefinitionFileName(platform::u16ptr(path));
    ASSERT_EQ(def.SaveViewDefinition(), 1);
    EXPECT_EQ(unpack(folder / "new.vdf"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
              "<dataroot>\r\n"
              "<View>\r\n"
              "<Version>1</Version>\r\n"
              "<FirstNode>1</FirstNode>\r\n"
              "<NumOfNodes>1</NumOfNodes>\r\n"
              "<Permission>UPDATE</Permission>\r\n"
              "<DriverDescription>None</DriverDescription>\r\n"
              "<DBMSName/>\r\n"
              "<Pw/>\r\n"
              "<ConnectString/>\r\n"
              "<IdentifierCase>Unknown</IdentifierCase>\r\n"
              "<QuoteChar>U</QuoteChar>\r\n"
              "</View>\r\n"
              "<Node>\r\n"
              "<ID>1</ID>\r\n"
              "<ParentID>0</ParentID>\r\n"
              "<Type>NODETYPE_LABELNODE</Type>\r\n"
              "<QueryMethod>METHOD_STATIC</QueryMethod>\r\n"
              "<Icon/>\r\n"
              "<Name>View</Name>\r\n"
              "<Description/>\r\n"
              "<URL/>\r\n"
              "<Value>Untitled</Value>\r\n"
              "<SHM/>\r\n"
              "<DataSourceName/>\r\n"
              "<Distinct/>\r\n"
              "<PrimaryTable/>\r\n"
              "<Tables/>\r\n"
              "<InnerJoinConditions/>\r\n"
              "<InnerJoinConditionsFromPath/>\r\n"
              "<JoinPaths/>\r\n"
              "<LinkPath/>\r\n"
              "<UseAnsiJoin/>\r\n"
              "<AnsiJoin/>\r\n"
              "<AnsiJoinTables/>\r\n"
              "<NestedJoin/>\r\n"
              "<Parameters/>\r\n"
              "<Filter/>\r\n"
              "<Filter2/>\r\n"
              "<Filter3/>\r\n"
              "<Filter4/>\r\n"
              "<Filter5/>\r\n"
              "<Filter6/>\r\n"
              "<Filter7/>\r\n"
              "<Filter8/>\r\n"
              "<AdditionalClauses/>\r\n"
              "<OutputFields/>\r\n"
              "<KeyFields/>\r\n"
              "<DisplayFields/>\r\n"
              "<OutputColumns>Untitled</OutputColumns>\r\n"
              "<KeyColumns>Untitled</KeyColumns>\r\n"
              "<DisplayColumns>Untitled</DisplayColumns>\r\n"
              "<UserDefinedSQLFlag/>\r\n"
              "<UserDefinedSQL/>\r\n"
              "</Node>\r\n"
              "</dataroot>\r\n");
}

TEST(XmlForm, ReaderGoesForwardThroughTheKeyOrder)
{
    TempFolder folder;
    // Each quirk exercises the forward-only reader. The first Node has Name before Icon, Filter
    // values with a leading '*', and a lower-case name key; the second Node lacks an ID and has an
    // unknown type.
    fs::path path = xmlDefinition(
        folder,
        header(3, "<ConnectString>DSN=x</ConnectString><DBMSName>M</DBMSName><ODBCPw/>"
                  "<ODBCConnectString/><QuoteChar>B</QuoteChar>") +
            "<Node><ID>1</ID><ParentID>0</ParentID><Name>late</Name><Icon>i.ico</Icon>"
            "<Filter>*x</Filter><Filter2>*</Filter2><name>lower</name></Node>\r\n"
            "<Node><ParentID>1</ParentID><Type>NODETYPE_UNKNOWN</Type><URL>u.htm</URL></Node>\r\n"
            "<Node><ID>3</ID><ParentID>1</ParentID><Value>three</Value></Node>\r\n"
            "</dataroot>\r\n");
    CViewDefFilter_XML def;
    QString p = qpath(path);
    ASSERT_EQ(def.LoadViewDefinition(platform::u16ptr(p)), 1);
    tagDEF_ENTRY* root = def.GetRootEntry();
    EXPECT_EQ(CViewDefinition::GetEntryProp_Icon(root), q(u"i.ico"));
    EXPECT_TRUE(CViewDefinition::GetEntryProp_Name(root).isEmpty())
        << "Name stood before Icon and the search never goes back; 'name' is another key";
    // The leading '*' is dropped from "*x", but a filter that is only "*" stays as written.
    EXPECT_EQ(CViewDefinition::GetEntryProp_WhereClauseFilter(root), q(u"x"));
    EXPECT_EQ(CViewDefinition::GetEntryProp_WhereClauseFilter2(root), q(u"*"));
    // The Node without an ID takes ID 2 from its position, and NODETYPE_UNKNOWN reads as type 0.
    EXPECT_EQ(shape(root), "1(2 3)") << "a Node without ID takes its position";
    EXPECT_EQ(def.GetEntry(2, nullptr)->Type, 0);
    EXPECT_EQ(CViewDefinition::GetEntryProp_URL(def.GetEntry(2, nullptr)), q(u"u.htm"));
    // ConnectString stood before DBMSName: once DBMSName is read it is behind the reader.
    EXPECT_EQ(def.GetDBMSName(), q(u"M"));
    EXPECT_TRUE(def.GetConnectString2().isEmpty());
    // The reader passes over the ODBC elements and reaches QuoteChar B, which gives a backtick as
    // the table quote.
    EXPECT_EQ(def.GetTableQuote(), u'`') << "unknown elements are passed over";

    // The Pw value is Base64 split by a CRLF; the reader must join the lines before decoding.
    fs::path pw = xmlDefinition(folder, header(1, "<Pw>UFdEPXNl\r\nY3JldDs=</Pw>") +
                                            "<Node><ID>1</ID></Node></dataroot>",
                                "pw.vdf");
    CViewDefFilter_XML withPassword;
    QString pwPath = qpath(pw);
    ASSERT_EQ(withPassword.LoadViewDefinition(platform::u16ptr(pwPath)), 1);
    EXPECT_EQ(withPassword.GetPassword(), q(u"PWD=secret;"))
        << "Base64 broken into lines reads back whole";
}

TEST(XmlForm, MissingNodesAreEmptyEntriesThatFindNoParent)
{
    TempFolder folder;
    // NumOfNodes claims 6, but only two Node elements exist. The missing positions become empty
    // entries that attach nowhere, so the tree stays 1(2) and m_nNextEntryID is 6.
    fs::path path = xmlDefinition(
        folder, header(6) + "<Node><ID>1</ID><ParentID>0</ParentID></Node>"
                            "<Node><ID>2</ID><ParentID>1</ParentID></Node></dataroot>");
    CViewDefFilter_XML def;
    QString p = qpath(path);
    ASSERT_EQ(def.LoadViewDefinition(platform::u16ptr(p)), 1);
    EXPECT_EQ(shape(def.GetRootEntry()), "1(2)");
    EXPECT_EQ(def.m_nNextEntryID, 6);

    // With no Node at all, the first missing position becomes the root, ID 1, on its own.
    fs::path none = xmlDefinition(folder, header(2) + "</dataroot>", "none.vdf");
    QString nonePath = qpath(none);
    ASSERT_EQ(def.LoadViewDefinition(platform::u16ptr(nonePath)), 1);
    EXPECT_EQ(shape(def.GetRootEntry()), "1") << "the first missing position is the root";
}

TEST(XmlForm, LoadsTheIniFormAndSavesItAsXml)
{
    TempFolder folder;
    // CViewDefFilter_VDF writes the INI form. The XML filter loads it, and its own save rewrites
    // the same file as XML.
    CViewDefFilter_VDF ini;
    buildFull(ini, false);
    QString path = qpath(folder / "old.vdf");
    ini.SetViewDefinitionFileName(platform::u16ptr(path));
    ASSERT_EQ(ini.SaveViewDefinition(), 1);

    CViewDefFilter_XML def;
    ASSERT_EQ(def.LoadViewDefinition(platform::u16ptr(path)), 1);
    expectFull(def, false);
    ASSERT_EQ(def.SaveViewDefinition(), 1);
    // rfind at position 0 only checks for a prefix: the rewritten text must begin with <?xml.
    EXPECT_EQ(unpack(folder / "old.vdf").rfind("<?xml", 0), 0u);
    CViewDefFilter_XML again;
    ASSERT_EQ(again.LoadViewDefinition(platform::u16ptr(path)), 1);
    expectFull(again, false);
    EXPECT_EQ(folder.tempFiles(), 0u);
}

TEST(XmlForm, LoadAndSaveFailures)
{
    TempFolder folder;
    writeBytes(folder / "plain.xml", header(1) + "<Node><ID>1</ID></Node></dataroot>");
    CViewDefFilter_XML def;
    QString plain = qpath(folder / "plain.xml");
    // A file that was never packed is refused.
    EXPECT_EQ(def.LoadViewDefinition(platform::u16ptr(plain)), 0) << "never packed";

    fs::path zero = xmlDefinition(folder, header(0) + "<Node><ID>1</ID></Node></dataroot>", "zero.vdf");
    CViewDefFilter_XML fresh;
    QString zeroPath = qpath(zero);
    // NumOfNodes 0 fails the load and leaves no root; a file with no View element fails as well.
    EXPECT_EQ(fresh.LoadViewDefinition(platform::u16ptr(zeroPath)), 0);
    EXPECT_EQ(fresh.GetRootEntry(), nullptr);

    fs::path noView = xmlDefinition(folder, "<dataroot><Node><ID>1</ID></Node></dataroot>", "nv.vdf");
    QString noViewPath = qpath(noView);
    EXPECT_EQ(fresh.LoadViewDefinition(platform::u16ptr(noViewPath)), 0);
    EXPECT_EQ(folder.tempFiles(), 0u);

    // A save that cannot replace its target leaves it, and nothing beside it.
    fs::create_directory(folder / "target.vdf");
    writeBytes(folder / "target.vdf" / "inside", "x");
    CViewDefFilter_XML blocked;
    ASSERT_EQ(blocked.NewViewDefinition(), 1);
    QString target = qpath(folder / "target.vdf");
    blocked.SetViewDefinitionFileName(platform::u16ptr(target));
    size_t before = folder.files();
    // A directory at the target path makes the save fail. Its contents and the folder's file count
    // stay unchanged, so no temporary file is left behind.
    EXPECT_EQ(blocked.SaveViewDefinition(), 0);
    EXPECT_EQ(readBytes(folder / "target.vdf" / "inside"), "x");
    EXPECT_EQ(folder.files(), before);

    CViewDefFilter_XML unnamed;
    ASSERT_EQ(unnamed.NewViewDefinition(), 1);
    EXPECT_EQ(unnamed.SaveViewDefinition(), 0) << "a new definition has no file name";
}

TEST(XmlForm, DocumentFunctionsReadWhatTheyWrite)
{
    CXmlDocument doc;
    // Builds a document as a save would and reads it back with the matching getters, without
    // touching files.
    doc.SetText(u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n");
    ASSERT_TRUE(doc.AppendElement(u"dataroot", nullptr, false));
    tagDEF_Header out;
    DEF_InitLVFHeader(&out);
    out.Version = 1;
    out.FirstNode = 1;
    out.NumOfNodes = 1;
    out.Permission = 0;
    out.QuoteChar = u'"';
    // Permission 0 and the '"' quote are written and come back unchanged; DriverDescription, never
    // set here, reads back as None.
    EXPECT_EQ(XML_SetVDFHeader(doc, out), 1);
    tagDEF_ENTRY* entry = DEF_NewEntry();
    entry->ID = 1;
    entry->Type = NODETYPE_TABLENODE;
    entry->LeafNode = 3;
    CViewDefinition::SetEntryProp_Tables(entry, u"Bible");
    EXPECT_EQ(XML_SetEntry(doc, *entry), 1);
    DEF_ReleaseEntries(entry);

    tagDEF_Header in;
    DEF_InitLVFHeader(&in);
    EXPECT_EQ(XML_GetVDFHeader(doc, in), 1);
    EXPECT_EQ(in.Permission, 0);
    EXPECT_EQ(in.QuoteChar, u'"');
    EXPECT_EQ(platform::toQString(in.DriverDescription), q(u"None"));
    // The header getter fills these strings, and the test frees each one with qv_Free.
    for (char16_t* text : {in.DriverDescription, in.IdentifierCase, in.DBMSName, in.Password,
                           in.FullConnectString, in.ConnectString})
        qv_Free(text);

    tagDEF_ENTRY* root = nullptr;
    // root is passed by reference and comes back set to the built tree, which the caller releases
    // with DEF_ReleaseEntries.
    ASSERT_EQ(XML_BuildEntries(doc, root), 1);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Type, NODETYPE_TABLENODE);
    EXPECT_EQ(root->LeafNode, 3);
    EXPECT_EQ(CViewDefinition::GetEntryProp_Tables(root), q(u"Bible"));
    DEF_ReleaseEntries(root);
}

}  // namespace
