/*
 * Tests the entry tree of CViewDefFilter_VDF: settings before and after release, IDs and sibling
 * links, lookup, release of single entries, entry kinds and labels, unique labels, and deep
 * copies. Tree builds a definition without loading a file, and its add links children through
 * AddEntry so that they receive IDs. shape from the fixture prints a tree as "ID(children)", so
 * order and nesting compare as one string. Entries created with DEF_NewEntry that end up unlinked
 * are freed by the test itself with DEF_ReleaseEntries.
 */
#include "vdf/qvs_vdf.h"

#include "tests/vdf/vdf_fixture.h"

#include "platform/qtstring.h"

#include <gtest/gtest.h>

namespace {

using namespace vdftest;

// A definition with a root and children built through the model's own operations.
struct Tree {
    CViewDefFilter_VDF def;
    tagDEF_ENTRY* root;

    // The root made by NewEntry has ID 1 in every shape below. Setting the counter to 1 makes
    // AddEntry number the children from 2.
    Tree()
    {
        root = def.NewEntry();
        def.SetRootEntry(root);
        def.m_nNextEntryID = 1;
    }
    // The entry is named while still loose and then appended as the parent's last child, receiving
    // the next ID. EXPECT lets the test go on if linking fails.
    tagDEF_ENTRY* add(tagDEF_ENTRY* parent, int32_t type, const char16_t* name)
    {
        tagDEF_ENTRY* e = DEF_NewEntry();
        e->Type = type;
        CViewDefinition::SetEntryProp_Name(e, name);
        EXPECT_EQ(def.AddEntry(parent, nullptr, e, 0), 1);
        return e;
    }
};

// A fresh filter uses '[' as quote, "None" as driver, an empty identifier case and no root.
// ReleaseEntries does not restore these defaults: afterwards the quote is '"', the identifier case
// is "Unknown", the password storage is null, there is no root and the ID counter is 0.
TEST(ViewDefinition, StartsAndReleasesWithTheirOwnSettings)
{
    CViewDefFilter_VDF def;
    EXPECT_EQ(def.GetTableQuote(), u'[');
    EXPECT_EQ(def.GetDriverDescription(), q(u"None"));
    EXPECT_TRUE(def.GetIdentifierCase().isEmpty());
    EXPECT_EQ(def.IsViewDefinitionLoaded(), 0);
    EXPECT_EQ(def.GetRootEntry(), nullptr);

    def.SetDriverDesc(u"SQL Server");
    def.SetIdentifierCase(u"Upper");
    def.SetPassword(u"PWD=x;");
    def.SetRootEntry(def.NewEntry());
    def.ReleaseEntries();
    EXPECT_EQ(def.GetTableQuote(), u'"');
    EXPECT_EQ(def.GetDriverDescription(), q(u"None"));
    EXPECT_EQ(def.GetIdentifierCase(), q(u"Unknown"));
    EXPECT_EQ(def.GetIsCaseUpper(), IdentifierCaseNone);
    EXPECT_EQ(def.SQLGetSQL92UnicodeStringFlag(), 0);
    EXPECT_TRUE(def.GetPassword().isEmpty());
    EXPECT_EQ(def.m_Header.Password, nullptr);
    EXPECT_EQ(def.GetRootEntry(), nullptr);
    EXPECT_EQ(def.IsViewDefinitionLoaded(), 0);
    EXPECT_EQ(def.m_nNextEntryID, 0);
    EXPECT_EQ(def.SetRootEntry(nullptr), nullptr);
}

// A root alone counts as loaded. IDs follow the order of adding rather than position: a=2, b=3,
// and a1=4 under a.
TEST(ViewDefinition, EntriesGetIdsAndLinks)
{
    Tree t;
    EXPECT_EQ(t.def.IsViewDefinitionLoaded(), 1);
    tagDEF_ENTRY* a = t.add(t.root, NODETYPE_TREENODE, u"a");
    tagDEF_ENTRY* b = t.add(t.root, NODETYPE_TREENODE, u"b");
    tagDEF_ENTRY* a1 = t.add(a, NODETYPE_TABLENODE, u"a1");
    EXPECT_EQ(a->ID, 2);
    EXPECT_EQ(b->ID, 3);
    EXPECT_EQ(a1->ID, 4);
    EXPECT_EQ(a1->ParentID, 2);
    EXPECT_EQ(shape(t.root), "1(2(4) 3)");

    // Without a parent AddEntry returns 0 and leaves the entry unlinked, yet the counter has
    // advanced, so loose must be freed here. A null entry returns 0 without using an ID.
    tagDEF_ENTRY* loose = DEF_NewEntry();
    EXPECT_EQ(t.def.AddEntry(nullptr, nullptr, loose, 0), 0) << "no parent, no link";
    EXPECT_EQ(loose->ID, 5) << "the ID is used up all the same";
    EXPECT_EQ(loose->ParentID, 0);
    DEF_ReleaseEntries(loose);
    EXPECT_EQ(t.def.AddEntry(t.root, nullptr, nullptr, 0), 0);
    EXPECT_EQ(t.def.m_nNextEntryID, 5) << "a NULL entry uses no ID";

    EXPECT_EQ(CViewDefinition::GetParentEntry(a1), a);
    EXPECT_EQ(CViewDefinition::GetChildEntry(t.root), a);
    EXPECT_EQ(CViewDefinition::GetNextSiblingEntry(a), b);
    EXPECT_EQ(CViewDefinition::GetPrevSiblingEntry(b), a);
    EXPECT_EQ(CViewDefinition::GetLastChildEntry(t.root), b);
    EXPECT_EQ(CViewDefinition::IsFirstChildEntry(a), 1);
    EXPECT_EQ(CViewDefinition::IsLastChildEntry(a), 0);
    // MoveEntryDown swaps a with the sibling after it. MoveEntryUp on an entry that is already
    // first still returns 1, while a null entry returns 0.
    EXPECT_EQ(CViewDefinition::MoveEntryDown(a), 1);
    EXPECT_EQ(shape(t.root), "1(3 2(4))");
    EXPECT_EQ(CViewDefinition::MoveEntryUp(b), 1) << "already first";
    EXPECT_EQ(CViewDefinition::MoveEntryUp(nullptr), 0);
    EXPECT_EQ(CViewDefinition::GetParentEntry(nullptr), nullptr);

    // After the move, renumbering in pre-order gives b ID 2 and a ID 3, and a1 gets ID 4 with
    // ParentID 3. The counter ends at 4, so NewEntry returns an unlinked entry with ID 5.
    t.def.ResetIDsofViewDefinition();
    EXPECT_EQ(shape(t.root), "1(2 3(4))");
    EXPECT_EQ(a1->ParentID, 3);
    EXPECT_EQ(t.def.m_nNextEntryID, 4);
    tagDEF_ENTRY* next = t.def.NewEntry();
    EXPECT_EQ(next->ID, 5) << "new entries follow the renumbered ones";
    EXPECT_EQ(next->parent, nullptr);
    DEF_ReleaseEntries(next);
}

// deep sits under a and is met before b in pre-order, so it wins the duplicate ID. Passing b as
// the second argument yields b. A definition without a root finds nothing.
TEST(ViewDefinition, GetEntrySearchesInPreOrder)
{
    Tree t;
    tagDEF_ENTRY* a = t.add(t.root, NODETYPE_TREENODE, u"a");
    tagDEF_ENTRY* deep = t.add(a, NODETYPE_TREENODE, u"deep");
    tagDEF_ENTRY* b = t.add(t.root, NODETYPE_TREENODE, u"b");
    b->ID = deep->ID;  // two entries of one ID, as before renumbering
    EXPECT_EQ(t.def.GetEntry(deep->ID, nullptr), deep) << "the first met in pre-order";
    EXPECT_EQ(t.def.GetEntry(b->ID, b), b);
    EXPECT_EQ(t.def.GetEntry(99, nullptr), nullptr);

    CViewDefFilter_VDF empty;
    EXPECT_EQ(empty.GetEntry(1, nullptr), nullptr);
}

// ReleaseEntry takes the pointer by reference and nulls it, removing a together with its child so
// that b (ID 4) becomes the first child. Releasing the root leaves the definition unloaded. A null
// pointer returns 0.
TEST(ViewDefinition, ReleaseEntryUnlinksAndForgetsTheRoot)
{
    Tree t;
    tagDEF_ENTRY* a = t.add(t.root, NODETYPE_TREENODE, u"a");
    t.add(a, NODETYPE_TREENODE, u"a1");
    tagDEF_ENTRY* b = t.add(t.root, NODETYPE_TREENODE, u"b");
    EXPECT_EQ(t.def.ReleaseEntry(a), 1);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(shape(t.root), "1(4)");
    EXPECT_EQ(CViewDefinition::GetChildEntry(t.root), b);
    tagDEF_ENTRY* none = nullptr;
    EXPECT_EQ(t.def.ReleaseEntry(none), 0);
    tagDEF_ENTRY* root = t.def.GetRootEntry();
    EXPECT_EQ(t.def.ReleaseEntry(root), 1);
    EXPECT_EQ(t.def.GetRootEntry(), nullptr);
    EXPECT_EQ(t.def.IsViewDefinitionLoaded(), 0);
}

TEST(ViewDefinition, KindsAndLabels)
{
    Tree t;
    t.root->Type = NODETYPE_LABELNODE;
    tagDEF_ENTRY* label = t.add(t.root, NODETYPE_LABELNODE, nullptr);
    tagDEF_ENTRY* table = t.add(t.root, NODETYPE_TABLENODE, u"t");
    tagDEF_ENTRY* tree = t.add(t.root, NODETYPE_TREENODE, u"x");
    tree->FillMethod = METHOD_SQL;
    tagDEF_ENTRY* staticTree = t.add(t.root, NODETYPE_TREENODE, u"s");
    staticTree->FillMethod = METHOD_STATIC;

    // Tree nodes filled by METHOD_STATIC report "Label Node" like real labels, and a null entry
    // reports "Tree Node".
    EXPECT_EQ(CViewDefinition::GetEntryType(table), q(u"Table Node"));
    EXPECT_EQ(CViewDefinition::GetEntryType(label), q(u"Label Node"));
    EXPECT_EQ(CViewDefinition::GetEntryType(staticTree), q(u"Label Node"));
    EXPECT_EQ(CViewDefinition::GetEntryType(tree), q(u"Tree Node"));
    EXPECT_EQ(CViewDefinition::GetEntryType(nullptr), q(u"Tree Node"));
    EXPECT_EQ(CViewDefinition::IsContentEntry(table), 1);
    EXPECT_EQ(CViewDefinition::IsLabelEntry(label), 1);
    EXPECT_EQ(CViewDefinition::IsLabelEntry(nullptr), 0);

    // On a label with an empty Name, the Name becomes "Category", the label text is stored in
    // KeyColumns, and the call returns 1. The same text again returns 0. Untrimmed " Books "
    // counts as a change, yet it reads back trimmed. The root label's Name becomes "View".
    CViewDefinition::SetEntryProp_Definition(label, u"Books");
    EXPECT_EQ(CViewDefinition::SetEntryLabel(label, q(u"Books")), 1)
        << "an empty Name is filled, which counts as a change";
    EXPECT_EQ(CViewDefinition::GetEntryProp_Name(label), q(u"Category"));
    EXPECT_EQ(CViewDefinition::GetEntryProp_KeyColumns(label), q(u"Books"));
    EXPECT_EQ(CViewDefinition::SetEntryLabel(label, q(u"Books")), 0);
    EXPECT_EQ(CViewDefinition::SetEntryLabel(label, q(u" Books ")), 1)
        << "the untrimmed label differs";
    EXPECT_EQ(CViewDefinition::GetEntryLabel(label), q(u"Books"));
    EXPECT_EQ(CViewDefinition::SetEntryLabel(t.root, q(u"Top")), 1);
    EXPECT_EQ(CViewDefinition::GetEntryProp_Name(t.root), q(u"View"));

    // A new label on a table entry also sets LeafNode to 1. An unchanged label, an empty label or
    // a null entry returns 0.
    EXPECT_EQ(CViewDefinition::SetEntryLabel(table, q(u"Orders")), 1);
    EXPECT_EQ(table->LeafNode, 1);
    EXPECT_EQ(CViewDefinition::GetEntryLabel(table), q(u"Orders"));
    EXPECT_EQ(CViewDefinition::SetEntryLabel(tree, q(u"x")), 0);
    EXPECT_EQ(CViewDefinition::SetEntryLabel(tree, QString()), 0);
    EXPECT_EQ(CViewDefinition::SetEntryLabel(nullptr, q(u"x")), 0);
}

TEST(ViewDefinition, UniqueLabelsCountOnFromTheFirstBase)
{
    Tree t;
    tagDEF_ENTRY* first = t.add(t.root, NODETYPE_TREENODE, u"Books");
    t.add(t.root, NODETYPE_TREENODE, u"Books");
    tagDEF_ENTRY* third = t.add(t.root, NODETYPE_TREENODE, u"books");
    // With nullptr the entry's own label is compared against its siblings, ignoring case. A root
    // and a null entry always count as unique.
    EXPECT_EQ(CViewDefinition::IsEntryLabelUnique(third, nullptr), 0) << "case is ignored";
    EXPECT_EQ(CViewDefinition::IsEntryLabelUnique(third, u"Other"), 1);
    EXPECT_EQ(CViewDefinition::IsEntryLabelUnique(t.root, u"Books"), 1) << "a root is unique";
    EXPECT_EQ(CViewDefinition::IsEntryLabelUnique(nullptr, u"x"), 1);

    // "books" clashes, so " 1" is appended. Once first holds "Books 1", a second pass on "Books"
    // skips that number and gives "Books 2" instead of extending the taken label.
    EXPECT_EQ(CViewDefinition::SetUniqueEntryLabel(third), 1);
    EXPECT_EQ(CViewDefinition::GetEntryLabel(third), q(u"books 1"));
    CViewDefinition::SetEntryProp_Name(third, u"Books");
    CViewDefinition::SetEntryProp_Name(first, u"Books 1");
    EXPECT_EQ(CViewDefinition::SetUniqueEntryLabel(third), 1);
    EXPECT_EQ(CViewDefinition::GetEntryLabel(third), q(u"Books 2")) << "never 'Books 1 2'";
    EXPECT_EQ(CViewDefinition::SetUniqueEntryLabel(nullptr), 0);
}

TEST(ViewDefinition, CopiesOwnTheirTreeAndHeader)
{
    Tree t;
    tagDEF_ENTRY* a = t.add(t.root, NODETYPE_TREENODE, u"a");
    CViewDefinition::SetEntryProp_URL(a, u"page.htm");
    // Eight bytes hold the three characters of "Doc" and the terminator, copied by hand because no
    // setter is used for this field.
    a->DocumentKind = static_cast<char16_t*>(qv_Malloc(8));
    std::u16string kind = u"Doc";
    std::copy(kind.c_str(), kind.c_str() + 4, a->DocumentKind);
    t.def.SetDriverDesc(u"PostgreSQL Unicode");
    t.def.SetConnectString2(u"DSN=x");
    t.def.m_strFileName = q(u"/somewhere.vdf");

    // The copy constructor duplicates the tree and the header: the root, the URL text and the
    // ConnectString sit at new addresses, while the driver description and the file name carry
    // over. Changing the copy's URL leaves the original's untouched.
    CViewDefFilter_VDF copy(t.def);
    ASSERT_NE(copy.GetRootEntry(), t.def.GetRootEntry());
    EXPECT_EQ(shape(copy.GetRootEntry()), shape(t.root));
    tagDEF_ENTRY* copied = firstChild(copy.GetRootEntry());
    EXPECT_EQ(CViewDefinition::GetEntryProp_URL(copied), q(u"page.htm"));
    EXPECT_NE(copied->URL, a->URL);
    EXPECT_EQ(platform::toQString(copied->DocumentKind), q(u"Doc"));
    EXPECT_NE(copy.m_Header.ConnectString, t.def.m_Header.ConnectString);
    EXPECT_EQ(copy.GetDriverDescription(), q(u"PostgreSQL Unicode"));
    EXPECT_EQ(copy.m_strFileName, q(u"/somewhere.vdf"));

    CViewDefinition::SetEntryProp_URL(copied, u"other.htm");
    EXPECT_EQ(CViewDefinition::GetEntryProp_URL(a), q(u"page.htm"));

    // Assigning through the CViewDefFilter_VDF base replaces the tree that NewViewDefinition gave
    // the XML filter with a copy of t.def's tree.
    CViewDefFilter_XML assigned;
    assigned.NewViewDefinition();
    static_cast<CViewDefFilter_VDF&>(assigned) = t.def;
    EXPECT_EQ(shape(assigned.GetRootEntry()), shape(t.root));
}

}  // namespace
