/*
 * Tests CViewDesigner, which loads, creates and saves view definitions by path and type string,
 * and checks the built-in tree that the build packs. Each test writes a packed file into a
 * TempFolder with the fixture's writeBytes and pack. It loads that file through LoadViewDefinition
 * and then inspects m_pViewDefinition, m_strVDFPath and m_strType directly. Trees are compared
 * with shape, which prints IDs nested under their parents, so renumbering on load shows up as a
 * plain string. Saved files are read back by a second designer, or unpacked and searched as text.
 */
#include "vdf/qvs_vdf.h"

#include "tests/vdf/vdf_fixture.h"

#include "platform/qtstring.h"

#include <gtest/gtest.h>

namespace {

using namespace vdftest;

// This is the only type string accepted here; the comparison is case-sensitive, since the
// lower-case "vdf" below is refused.
const QString kVdf = QStringLiteral("VDF");

// The built-in tree packed from its source, as the build packs it.
fs::path builtInTree(const TempFolder& folder)
{
    // Copies the XML source under a .vdf name and packs it in place, so the load sees the same
    // container format as a file made by the build.
    fs::path path = folder / "zem.vdf";
    writeBytes(path, readBytes(fs::path(VERSEHALL_SOURCE_DIR) / "app/res/tree_zem.xml"));
    pack(path);
    return path;
}

TEST(ViewDesigner, LoadsOnlyTheVdfType)
{
    TempFolder folder;
    fs::path path = builtInTree(folder);
    CViewDesigner designer;
    // With no path stored, the parameterless load reports 0; once a load has succeeded, it reloads
    // from m_strVDFPath and reports 1.
    EXPECT_EQ(designer.LoadVeiwDefinition(), 0) << "no path yet";
    ASSERT_EQ(designer.LoadViewDefinition(qpath(path), kVdf), 1);
    // Kept so the refused type below can be shown to leave this very object in place, not a
    // replacement.
    CViewDefinition* loaded = designer.m_pViewDefinition;
    EXPECT_EQ(designer.m_strVDFPath, qpath(path));
    EXPECT_EQ(designer.m_strType, kVdf);

    EXPECT_EQ(designer.LoadViewDefinition(qpath(path), QStringLiteral("vdf")), 0);
    EXPECT_EQ(designer.m_pViewDefinition, loaded) << "a wrong type changes nothing";
    EXPECT_EQ(designer.LoadVeiwDefinition(), 1);

    // A missing file still leaves a CViewDefinition behind, but emptied: not loaded and with no
    // root, while the stored path stays as it was.
    EXPECT_EQ(designer.LoadViewDefinition(qpath(folder / "missing.vdf"), kVdf), 0);
    ASSERT_NE(designer.m_pViewDefinition, nullptr);
    EXPECT_EQ(designer.m_pViewDefinition->IsViewDefinitionLoaded(), 0);
    EXPECT_EQ(designer.m_pViewDefinition->GetRootEntry(), nullptr);
    EXPECT_EQ(designer.m_strVDFPath, qpath(path)) << "a failed load keeps the old path";

    // Release drops both the definition and the path, so SaveViewDefinition has nothing to write
    // and returns 0.
    designer.Release();
    EXPECT_EQ(designer.m_pViewDefinition, nullptr);
    EXPECT_TRUE(designer.m_strVDFPath.isEmpty());
    EXPECT_EQ(designer.SaveViewDefinition(), 0);
}

TEST(ViewDesigner, NewDefinitionAndTypedEntries)
{
    TempFolder folder;
    CViewDesigner designer;
    // Any type other than kVdf is refused. kVdf creates a one-entry tree whose root has the label
    // Untitled and the name View.
    EXPECT_EQ(designer.NewViewDefinition(QStringLiteral("XML")), 0);
    ASSERT_EQ(designer.NewViewDefinition(kVdf), 1);
    CViewDefinition* def = designer.m_pViewDefinition;
    tagDEF_ENTRY* root = def->GetRootEntry();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(CViewDefinition::GetEntryLabel(root), q(u"Untitled"));
    EXPECT_EQ(CViewDefinition::GetEntryProp_Name(root), q(u"View"));

    // The text argument is a mutable buffer; the check on the content entry shows its label does
    // not take this text.
    char16_t text[] = u"ignored";
    // IDs are given in creation order: root 1, container 2, label 3, content 4. That gives the
    // shape 1(2(3) 4), with the content entry added as root's last child.
    tagDEF_ENTRY* container = designer.NewContainer(root, text);
    tagDEF_ENTRY* label = designer.NewLabel(container, text);
    tagDEF_ENTRY* content = designer.NewContent(root, text);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(container->Type, NODETYPE_TREENODE);
    EXPECT_EQ(label->Type, NODETYPE_LABELNODE);
    EXPECT_EQ(content->Type, NODETYPE_TABLENODE);
    // NewContent makes a table node with LeafNode 16, and its ParentID is the parent's ID, 1 here.
    EXPECT_EQ(content->LeafNode, 16);
    EXPECT_EQ(content->ID, 4);
    EXPECT_EQ(content->ParentID, 1);
    EXPECT_EQ(CViewDefinition::GetLastChildEntry(root), content);
    EXPECT_TRUE(CViewDefinition::GetEntryLabel(content).isEmpty()) << "the text is not used";
    // A null parent yields no entry, rather than a new root.
    EXPECT_EQ(designer.NewLabel(nullptr, text), nullptr);
    EXPECT_EQ(shape(root), "1(2(3) 4)");

    // Saved elsewhere, then to its own path; the table entry keeps its leaf value.
    EXPECT_EQ(designer.SaveViewDefinition(), 0) << "a new definition has no path";
    // SaveViewDefinitionAs writes elsewhere without taking that path, so m_strVDFPath stays empty
    // until SetVDFPath gives the definition its own file.
    ASSERT_EQ(designer.SaveViewDefinitionAs(qpath(folder / "as.vdf")), 1);
    EXPECT_TRUE(designer.m_strVDFPath.isEmpty());
    designer.SetVDFPath(qpath(folder / "own.vdf"), kVdf);
    ASSERT_EQ(designer.SaveViewDefinition(), 1);
    EXPECT_TRUE(fs::exists(folder / "own.vdf"));

    CViewDesigner reader;
    ASSERT_EQ(reader.LoadViewDefinition(qpath(folder / "as.vdf"), kVdf), 1);
    // ID 4 is the table entry; the reload keeps its LeafNode of 16 and the whole tree shape.
    tagDEF_ENTRY* back = reader.m_pViewDefinition->GetEntry(4, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->LeafNode, 16);
    EXPECT_EQ(shape(reader.m_pViewDefinition->GetRootEntry()), "1(2(3) 4)");

    // The SHM path is accepted, and with no SHM entries the count stays 0.
    EXPECT_EQ(designer.SetSHMPath(QStringLiteral("/shm")), 1);
    EXPECT_EQ(designer.GetSHMCount(), 0);
}

TEST(ViewDesigner, LoadingRenumbersInPreOrder)
{
    TempFolder folder;
    fs::path path = folder / "ids.vdf";
    // Nodes arrive out of order with sparse IDs 9, 7, 2 and 5. FirstNode 2 picks the root, and the
    // ParentID links make 7 and 5 children of 2, and 9 a child of 7.
    writeBytes(path,
               "<?xml version=\"1.0\"?><dataroot><View><Version>1</Version><FirstNode>2</FirstNode>"
               "<NumOfNodes>4</NumOfNodes></View>"
               "<Node><ID>9</ID><ParentID>7</ParentID></Node>"
               "<Node><ID>7</ID><ParentID>2</ParentID></Node>"
               "<Node><ID>2</ID><ParentID>0</ParentID></Node>"
               "<Node><ID>5</ID><ParentID>2</ParentID></Node></dataroot>");
    pack(path);
    CViewDesigner designer;
    ASSERT_EQ(designer.LoadViewDefinition(qpath(path), kVdf), 1);
    tagDEF_ENTRY* root = designer.m_pViewDefinition->GetRootEntry();
    // Pre-order renumbering puts old 5 before old 7 here, so old 2, 5, 7 and 9 become 1, 2, 3 and
    // 4. ParentID follows the mapping: old 9 under old 7 becomes 4 under 3.
    EXPECT_EQ(shape(root), "1(2 3(4))");
    EXPECT_EQ(designer.m_pViewDefinition->GetEntry(4, nullptr)->ParentID, 3);
    // The next ID continues after the highest renumbered one. The test releases this entry itself.
    tagDEF_ENTRY* next = designer.m_pViewDefinition->NewEntry();
    EXPECT_EQ(next->ID, 5);
    DEF_ReleaseEntries(next);
}

TEST(BuiltInTree, LoadsAsTheBibleContents)
{
    // Book titles in tree order. The index also gives the URL number, book + 1 padded to two
    // digits, so Genesis maps to B01C001.htm.
    static const char* const kBooks[] = {
        "Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy", "Joshua", "Judges", "Ruth",
        "1st Samuel", "2nd Samuel", "1st Kings", "2nd Kings", "1st Chronicles", "2nd Chronicles",
        "Ezra", "Nehemiah", "Esther", "Job", "Psalms", "Proverbs", "Ecclesiastes",
        "Song of Solomon", "Isaiah", "Jeremiah", "Lamentations", "Ezekiel", "Daniel", "Hosea",
        "Joel", "Amos", "Obadiah", "Jonah", "Micah", "Nahum", "Habakkuk", "Zephaniah", "Haggai",
        "Zechariah", "Malachi", "Matthew", "Mark", "Luke", "John", "Acts", "Romans",
        "1st Corinthians", "2nd Corinthians", "Galatians", "Ephesians", "Philippians",
        "Colossians", "1st Thessalonians", "2nd Thessalonians", "1st Timothy", "2nd Timothy",
        "Titus", "Philemon", "Hebrews", "James", "1st Peter", "2nd Peter", "1st John", "2nd John",
        "3rd John", "Jude", "Revelation"};

    TempFolder folder;
    // The freshly packed source is always checked. The build's own container is added only when it
    // exists, and both are held to the same checks.
    std::vector<fs::path> sources{builtInTree(folder)};
    // The container the build made, when this build made one.
    fs::path generated = fs::path(VERSEHALL_STAGE_DIR) / ".." / "generated" / "tree_zem.vdf";
    if (fs::exists(generated))
        sources.push_back(generated);

    for (const fs::path& source : sources) {
        CViewDesigner designer;
        ASSERT_EQ(designer.LoadViewDefinition(qpath(source), kVdf), 1) << source;
        CViewDefinition* def = designer.m_pViewDefinition;
        std::vector<tagDEF_ENTRY*> all = entriesOf(def->GetRootEntry());
        // 69 entries: one root, two testament entries and 66 books.
        ASSERT_EQ(all.size(), 69u) << source;
        for (size_t i = 0; i < all.size(); ++i) {
            tagDEF_ENTRY* e = all[i];
            EXPECT_EQ(e->ID, int32_t(i + 1)) << "IDs in pre-order";
            EXPECT_EQ(e->Type, NODETYPE_LABELNODE);
            EXPECT_EQ(e->FillMethod, METHOD_STATIC);
            EXPECT_EQ(e->LeafNode, 0);
            EXPECT_EQ(CViewDefinition::GetEntryProp_Name(e), CViewDefinition::GetEntryLabel(e));
            // Only index 0, the root, carries a DataSourceName pointer.
            EXPECT_EQ(e->DataSourceName != nullptr, i == 0) << "only the root names its source";
        }
        tagDEF_ENTRY* root = all[0];
        EXPECT_EQ(CViewDefinition::GetEntryLabel(root), q(u"Zemora"));
        EXPECT_EQ(CViewDefinition::GetEntryProp_URL(root), q(u"index.htm"));
        EXPECT_EQ(CViewDefinition::GetEntryProp_DataSourceName(root), q(u"ZEM Access Bible"));

        tagDEF_ENTRY* oldT = firstChild(root);
        tagDEF_ENTRY* newT = nextSibling(oldT);
        ASSERT_NE(newT, nullptr);
        EXPECT_EQ(nextSibling(newT), nullptr);
        EXPECT_EQ(oldT->ID, 2);
        // The second testament gets ID 42 because pre-order counts the root, the first testament
        // and its 39 books first: 1 + 1 + 39 + 1 = 42.
        EXPECT_EQ(newT->ID, 42);
        EXPECT_EQ(CViewDefinition::GetEntryLabel(oldT), q(u"Old Testament"));
        EXPECT_EQ(CViewDefinition::GetEntryLabel(newT), q(u"New Testament"));
        EXPECT_EQ(CViewDefinition::GetEntryProp_URL(newT), q(u"index.htm"));

        int book = 0;
        int chapters = 0;
        for (tagDEF_ENTRY* testament : {oldT, newT}) {
            int inTestament = 0;
            // book runs on across both testaments, so it indexes kBooks from 0 to 65.
            for (tagDEF_ENTRY* b = firstChild(testament); b; b = nextSibling(b), ++book) {
                ++inTestament;
                // ASSERT stops the test before kBooks is read past its 66 names if a testament has
                // extra children.
                ASSERT_LT(book, 66);
                EXPECT_EQ(CViewDefinition::GetEntryLabel(b), QString::fromLatin1(kBooks[book]));
                EXPECT_EQ(CViewDefinition::GetEntryProp_URL(b),
                          QStringLiteral("B%1C001.htm").arg(book + 1, 2, 10, QLatin1Char('0')));
                // Each book's Description holds its chapter count as text. The sum must be 1189;
                // the first book, ID 3, holds 50 and the last entry, ID 69, holds 22.
                chapters += CViewDefinition::GetEntryProp_Description(b).toInt();
                EXPECT_EQ(b->firstChild, nullptr);
            }
            EXPECT_EQ(inTestament, testament == oldT ? 39 : 27);
        }
        EXPECT_EQ(book, 66);
        EXPECT_EQ(chapters, 1189) << "the chapter counts of the 66 books";
        EXPECT_EQ(CViewDefinition::GetEntryProp_Description(def->GetEntry(3, nullptr)), q(u"50"));
        EXPECT_EQ(CViewDefinition::GetEntryProp_Description(def->GetEntry(69, nullptr)), q(u"22"));

        EXPECT_EQ(def->GetDriverDescription(), q(u"Microsoft Access Driver"));
        // These header values come from the packed source: the table quote is '[', and the DBMS
        // name, connect string and password are all empty.
        EXPECT_EQ(def->GetTableQuote(), u'[');
        EXPECT_TRUE(def->GetDBMSName().isEmpty());
        EXPECT_TRUE(def->GetConnectString().isEmpty());
        EXPECT_TRUE(def->GetPassword().isEmpty());

        // Saved again: the same 69 nodes in pre-order.
        ASSERT_EQ(designer.SaveViewDefinitionAs(qpath(folder / "again.vdf")), 1);
        std::string text = unpack(folder / "again.vdf");
        size_t nodes = 0;
        // Counts each "<Node>" start tag, searching on from one past the previous hit; the save
        // writes one Node per entry.
        for (size_t at = text.find("<Node>"); at != std::string::npos; at = text.find("<Node>", at + 1))
            ++nodes;
        EXPECT_EQ(nodes, 69u);
        // The order of the names in the text shows the save walks the tree in pre-order: the last
        // Old Testament book comes before the New Testament entry.
        EXPECT_LT(text.find("<Name>Genesis</Name>"), text.find("<Name>Exodus</Name>"));
        EXPECT_LT(text.find("<Name>Malachi</Name>"), text.find("<Name>New Testament</Name>"));
    }
}

}  // namespace
