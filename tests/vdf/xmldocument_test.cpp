/*
 * Tests CXmlDocument, the in-memory XML parser and editor, through XmlProbe, a subclass that
 * exposes its protected text, status and record positions. Setting text parses it at once into
 * element records. m_strStatus is empty on success, or names the fault and its offset, and after a
 * failure no element can be found. A walk moves forward with FindNextElement and FindNextChild,
 * steps down with EnterElement and back up with LeaveElement, and reads values through
 * GetElementText or GetChildText. AppendElement edits m_strText in place and keeps the positions
 * in step, so later finds see new elements without a second parse.
 */
#include "vdf/qvs_vdf.h"

#include "tests/vdf/vdf_fixture.h"

#include "platform/qtstring.h"

#include <gtest/gtest.h>

namespace {

using namespace vdftest;

// The document's text, status and positions, which its users never need to see.
class XmlProbe : public CXmlDocument {
public:
    using CXmlDocument::GetElementName;
    using CXmlDocument::m_iChild;
    using CXmlDocument::m_iCurrent;
    using CXmlDocument::m_strStatus;
    using CXmlDocument::m_strText;

    // Parses the given text at construction. Without text the document stays empty, ready for
    // LoadFromFile or SaveToFile.
    explicit XmlProbe(const char16_t* text = nullptr)
    {
        if (text)
            SetText(text);
    }
};

std::u16string u16(const QString& s)
{
    // Converts to std::u16string so gtest can compare the result with the char16_t literals in the
    // cases.
    return platform::toU16(s);
}

TEST(XmlDocument, ParseFailuresReportWhatAndWhere)
{
    // Each case pairs an input with its exact status text. Offsets count UTF-16 units from the
    // start: in <a><b></a>, <b> starts at 3 and </a> at 7.
    struct Case {
        const char* name;
        const char16_t* text;
        const char16_t* status;
    } cases[] = {
        {"empty", u"", u"Empty document"},
        {"declaration only", u"<?xml version=\"1.0\"?>\r\n", u"Root element not found"},
        {"mismatched end tag", u"<a><b></a>",
         u"End tag 'a' at offset 7 does not match start tag 'b' at offset 3"},
        {"second root", u"<a></a><b/>", u"Element 'b' at offset 7 is sibling to root"},
        {"end tag alone", u"</a>", u"No start tag for end tag 'a' at offset 0"},
        {"open element", u"<a><b>", u"Element 'b' at offset 3 not ended"},
        {"digit as name", u"<a><1/></a>", u"Incorrect tag name character at offset 3"},
        {"open comment", u"<a><!-- x", u"Comment at offset 3 unterminated"},
        {"open CDATA", u"<a><![CDATA[x", u"CDATA Section at offset 3 unterminated"},
        {"half comment", u"<a><!-x--></a>", u"Incorrect comment tag at offset 3"},
        {"unknown declaration", u"<a><!x></a>", u"Incorrect ! tag at offset 3"},
        {"bracket without CDATA", u"<a><![x]]></a>", u"Incorrect tag at offset 3"},
        {"open instruction", u"<a><?pi x", u"Processing instruction at offset 3 unterminated"},
        {"quote keeps tag open", u"<a b='>", u"Element tag at offset 0 unterminated"},
        {"open end tag", u"<a></a", u"Element end tag at offset 3 unterminated"},
        {"open doctype", u"<!DOCTYPE a [<!ELEMENT a ANY>", u"Doctype at offset 0 unterminated"},
        {"lone bracket", u"<a><", u"tag at offset 3 unterminated"},
        {"declaration outside doctype", u"<a><!ELEMENT x></a>", u""},
    };
    // Every failure keeps the text exactly as given and drops only the records. The element
    // declaration outside a doctype sets no status at all.
    for (const Case& c : cases) {
        XmlProbe doc(c.text);
        EXPECT_EQ(u16(doc.m_strStatus), std::u16string(c.status)) << c.name;
        EXPECT_FALSE(doc.FindNextElement(nullptr)) << c.name << ": no records after a failure";
        EXPECT_EQ(u16(doc.m_strText), std::u16string(c.text)) << c.name << ": text is kept";
    }
}

TEST(XmlDocument, SkipsWhatItDoesNotNeed)
{
    struct Case {
        const char* name;
        const char16_t* text;
    } cases[] = {
        {"quoted greater-than in attribute", u"<a x=\"1>2\" y='\"'><b/></a>"},
        {"doctype with internal subset", u"<!DOCTYPE a [<!ELEMENT a ANY><!ATTLIST a x CDATA #IMPLIED>]><a><b/></a>"},
        {"declaration, comments, instruction", u"<?xml version=\"1.0\"?><!-- c --><a><?pi?><b/><!--d--></a>"},
        {"byte-order mark and text around", u"\uFEFF<a> <b/> tail </a> trailing"},
        {"end tag name continues", u"<a=x><b/></a>"},
    };
    // Each input wraps a b element in material the parser must step over: quoted '>' in attribute
    // values, a doctype internal subset, declarations, comments, instructions, a byte-order mark
    // and loose text. Finding b and reading its name back shows the records stay aligned.
    for (const Case& c : cases) {
        XmlProbe doc(c.text);
        EXPECT_TRUE(doc.m_strStatus.isEmpty()) << c.name << ": " << doc.m_strStatus.toStdString();
        ASSERT_TRUE(doc.FindNextChild(u"b")) << c.name;
        // GetElementName takes a record index; m_iChild is the index that FindNextChild just set.
        EXPECT_EQ(doc.GetElementName(doc.m_iChild), QStringLiteral("b")) << c.name;
    }
}

TEST(XmlDocument, ElementTextUnescapesAndJoinsCData)
{
    struct Case {
        const char* name;
        const char16_t* text;
        std::u16string expected;
    } cases[] = {
        {"entities and numeric references", u"<v>a &amp; b &#65;&#x42;</v>", u"a & b AB"},
        {"quotes", u"<v>&lt;&gt;&apos;&quot;</v>", u"<>'\""},
        {"zero reference stays", u"<v>&#0;</v>", u"&#0;"},
        {"unknown entity stays", u"<v>&bogus;</v>", u"&bogus;"},
        {"reference without semicolon stays", u"<v>&#65</v>", u"&#65"},
        {"CDATA as it stands", u"<v><![CDATA[<x>]]> y</v>", u"<x> y"},
        {"comment dropped", u"<v>a<!-- c -->b</v>", u"ab"},
        {"greater-than in text", u"<v>a > b</v>", u"a > b"},
        {"white space only", u"<v>  </v>", u"  "},
        {"empty element", u"<v/>", u""},
        {"element with children", u"<v>x<c/></v>", u""},
        {"beyond U+FFFF in hex is a surrogate pair", u"<v>&#x1F600;</v>", u"\U0001F600"},
        {"beyond U+FFFF in decimal is a surrogate pair", u"<v>&#128512;!</v>", u"\U0001F600!"},
        {"beyond Unicode stays", u"<v>&#x110000;</v>", u"&#x110000;"},
    };
    // Only the five predefined entities and numeric references are unescaped. Unknown names, a
    // zero reference, a missing semicolon or a code point past U+10FFFF stay as written. Above
    // U+FFFF the result is a surrogate pair: &#x1F600; gives D83D DE00. An element with child
    // elements reads as empty text, CDATA is joined as it stands, and comments are dropped.
    for (const Case& c : cases) {
        XmlProbe doc(c.text);
        ASSERT_TRUE(doc.FindNextElement(nullptr)) << c.name;
        EXPECT_EQ(u16(doc.GetElementText(doc.m_iCurrent)), c.expected) << c.name;
    }
    XmlProbe doc(u"<v>x</v>");
    // Record 0 is the document record, and an index past the last record is out of range; both
    // give empty text rather than failing.
    EXPECT_TRUE(doc.GetElementText(0).isEmpty()) << "the document record has no text";
    EXPECT_TRUE(doc.GetElementText(99).isEmpty()) << "an unknown record has no text";
}

TEST(XmlDocument, AppendElementEditsTheTextInPlace)
{
    XmlProbe doc(u"<r/>");
    ASSERT_TRUE(doc.FindNextElement(nullptr));
    // With true, the element is added as the last child of the current element. The self-closing
    // <r/> is opened into start and end tags, each element gets its own CRLF line, and '<' in the
    // value is escaped.
    ASSERT_TRUE(doc.AppendElement(u"a", u"1<2", true));
    EXPECT_EQ(u16(doc.m_strText), u"<r>\r\n<a>1&lt;2</a>\r\n</r>");
    // A null value writes a self-closing tag. The new element becomes the child position, so
    // GetChildText reads its empty text.
    ASSERT_TRUE(doc.AppendElement(u"b", nullptr, true));
    EXPECT_EQ(u16(doc.m_strText), u"<r>\r\n<a>1&lt;2</a>\r\n<b/>\r\n</r>");
    EXPECT_TRUE(doc.GetChildText().isEmpty());

    // The edited text is a document of its own.
    XmlProbe again(platform::u16ptr(doc.m_strText));
    ASSERT_TRUE(again.FindNextChild(u"a"));
    EXPECT_EQ(again.GetChildText(), QStringLiteral("1<2"));
    ASSERT_TRUE(again.FindNextChild(u"b"));
}

TEST(XmlDocument, AppendElementBuildsADocumentLineByLine)
{
    XmlProbe doc(u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n");
    // After only a declaration there is no current element, so a child append fails. With false,
    // an element is added after the current one; at top level that makes the root, and a second
    // root is refused.
    EXPECT_FALSE(doc.AppendElement(u"x", u"1", true)) << "no current element";
    ASSERT_TRUE(doc.AppendElement(u"dataroot", nullptr, false));
    EXPECT_FALSE(doc.AppendElement(u"second", nullptr, false)) << "one root only";
    ASSERT_TRUE(doc.AppendElement(u"View", nullptr, true));
    // EnterElement makes the appended child current, so later appends nest under it; LeaveElement
    // returns to the parent.
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AppendElement(u"Version", u"1", true));
    // An empty value is written as <Pw/>, the same as a null one.
    ASSERT_TRUE(doc.AppendElement(u"Pw", u"", true));
    ASSERT_TRUE(doc.AppendElement(u"Name", u"a & b", true));
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.AppendElement(u"Node", nullptr, true));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AppendElement(u"ID", u"1", true));
    ASSERT_TRUE(doc.LeaveElement());
    // A null or empty name is refused and leaves the text untouched, as the full comparison below
    // confirms.
    EXPECT_FALSE(doc.AppendElement(nullptr, u"x", true));
    EXPECT_FALSE(doc.AppendElement(u"", u"x", true));
    EXPECT_EQ(u16(doc.m_strText),
              u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<dataroot>\r\n<View>\r\n"
              u"<Version>1</Version>\r\n<Pw/>\r\n<Name>a &amp; b</Name>\r\n</View>\r\n<Node>\r\n"
              u"<ID>1</ID>\r\n</Node>\r\n</dataroot>\r\n");

    // Without a parse in between, the walk reads what was appended.
    XmlProbe fresh(platform::u16ptr(doc.m_strText));
    ASSERT_TRUE(fresh.FindNextChild(u"View"));
    ASSERT_TRUE(fresh.EnterElement());
    ASSERT_TRUE(fresh.FindNextChild(u"Name"));
    EXPECT_EQ(fresh.GetChildText(), QStringLiteral("a & b"));
}

TEST(XmlDocument, AppendElementAfterTheCurrentElement)
{
    XmlProbe doc(u"<r>\r\n<a>1</a>\r\n<c>3</c>\r\n</r>");
    ASSERT_TRUE(doc.FindNextChild(u"a"));
    ASSERT_TRUE(doc.EnterElement());  // a is current
    // With false, the new element goes directly after the current one, ahead of its later
    // siblings, and becomes current itself.
    ASSERT_TRUE(doc.AppendElement(u"b", u"2", false));
    EXPECT_EQ(u16(doc.m_strText), u"<r>\r\n<a>1</a>\r\n<b>2</b>\r\n<c>3</c>\r\n</r>");
    EXPECT_EQ(doc.GetElementText(doc.m_iCurrent), QStringLiteral("2"));
    // The later sibling moved with the text.
    ASSERT_TRUE(doc.FindNextElement(u"c"));
    EXPECT_EQ(doc.GetElementText(doc.m_iCurrent), QStringLiteral("3"));
}

TEST(XmlDocument, SearchGoesForwardOnly)
{
    XmlProbe doc(u"<r><Icon>i</Icon><Name>n</Name><Filter>f</Filter><Filter2>g</Filter2></r>");
    // The child search runs forward from the child position and matches the whole name, case
    // included; a miss leaves the position where it was.
    EXPECT_FALSE(doc.FindNextChild(u"Nam")) << "a shorter name is another name";
    EXPECT_FALSE(doc.FindNextChild(u"name")) << "names compare with case";
    ASSERT_TRUE(doc.FindNextChild(u"Name"));
    EXPECT_EQ(doc.GetChildText(), QStringLiteral("n"));
    EXPECT_FALSE(doc.FindNextChild(u"Icon")) << "Icon stands before the child position";
    ASSERT_TRUE(doc.FindNextChild(u"Filter2")) << "a failed search leaves the position";
    EXPECT_EQ(doc.GetChildText(), QStringLiteral("g"));

    XmlProbe again(u"<r><Name>n</Name><Filter>f</Filter><Filter2>g</Filter2></r>");
    // A '[' may follow the element name in the search name, and the search still matches Name.
    ASSERT_TRUE(again.FindNextChild(u"Name[2]")) << "a name may go on with '['";
    ASSERT_TRUE(again.FindNextChild(u"Filter"));
    EXPECT_EQ(again.GetChildText(), QStringLiteral("f"));
    // A null name takes the next child of any name, so after Filter it finds Filter2, and after
    // that nothing.
    ASSERT_TRUE(again.FindNextChild(nullptr));
    EXPECT_EQ(again.GetChildText(), QStringLiteral("g"));
    EXPECT_FALSE(again.FindNextChild(nullptr));
}

TEST(XmlDocument, EnterAndLeaveWalkTheLevels)
{
    XmlProbe doc(u"<r><a><x>1</x></a><b><x>2</x></b></r>");
    // EnterElement needs a current element set by a find, and LeaveElement needs a level saved by
    // EnterElement. Leaving restores the child position at b, so a, which comes before b, cannot
    // be found again.
    EXPECT_FALSE(doc.EnterElement()) << "no current element yet";
    EXPECT_FALSE(doc.LeaveElement());
    ASSERT_TRUE(doc.FindNextChild(u"b"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindNextChild(u"x"));
    EXPECT_EQ(doc.GetChildText(), QStringLiteral("2"));
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_FALSE(doc.LeaveElement()) << "back at the root, which has no parent position";
    EXPECT_FALSE(doc.FindNextChild(u"a")) << "a stands before b";
}

TEST(XmlDocument, FilesAreUtf8)
{
    TempFolder folder;
    // The body is UTF-8 for two accented e letters and a euro sign. It is stored with and without
    // a UTF-8 byte-order mark, and both files must decode alike.
    const std::string body = "<a>\xC3\xA9t\xC3\xA9 \xE2\x82\xAC</a>";
    writeBytes(folder / "bom.xml", "\xEF\xBB\xBF" + body);
    writeBytes(folder / "plain.xml", body);
    for (const char* name : {"bom.xml", "plain.xml"}) {
        XmlProbe doc;
        QString path = qpath(folder / name);
        ASSERT_TRUE(doc.LoadFromFile(platform::u16ptr(path))) << name;
        ASSERT_TRUE(doc.FindNextElement(u"a")) << name;
        EXPECT_EQ(u16(doc.GetElementText(doc.m_iCurrent)), u"\u00E9t\u00E9 \u20AC") << name;
    }

    XmlProbe doc(u"<a>\u00E9</a>");
    QString out = qpath(folder / "out.xml");
    // SaveToFile writes UTF-8 without a byte-order mark. An empty document writes an empty file
    // rather than failing.
    ASSERT_TRUE(doc.SaveToFile(platform::u16ptr(out)));
    EXPECT_EQ(readBytes(folder / "out.xml"), "<a>\xC3\xA9</a>") << "no byte-order mark";

    XmlProbe empty;
    QString emptyPath = qpath(folder / "empty.xml");
    ASSERT_TRUE(empty.SaveToFile(platform::u16ptr(emptyPath)));
    EXPECT_EQ(readBytes(folder / "empty.xml"), "");

    XmlProbe missing;
    QString none = qpath(folder / "missing.xml");
    // A missing file fails the load and sets a status message.
    EXPECT_FALSE(missing.LoadFromFile(platform::u16ptr(none)));
    EXPECT_FALSE(missing.m_strStatus.isEmpty());
}

TEST(XmlDocument, CopiesAreIndependent)
{
    XmlProbe doc(u"<r><a>1</a></r>");
    // Copy construction duplicates the text and records, so the later append on doc does not show
    // in copy.
    CXmlDocument copy(doc);
    ASSERT_TRUE(doc.FindNextElement(nullptr));
    ASSERT_TRUE(doc.AppendElement(u"b", u"2", true));
    ASSERT_TRUE(copy.FindNextChild(u"a"));
    EXPECT_FALSE(copy.FindNextChild(u"b")) << "the copy keeps its own text and records";
    CXmlDocument assigned;
    // Assignment copies the walk positions too. The child position still points at the b just
    // appended, and a further append changes only assigned.
    assigned = doc;
    EXPECT_EQ(assigned.GetChildText(), QStringLiteral("2")) << "positions are copied too";
    ASSERT_TRUE(assigned.AppendElement(u"c", u"3", true));
    EXPECT_EQ(assigned.GetChildText(), QStringLiteral("3"));
    EXPECT_FALSE(doc.FindNextChild(u"c"));
}

}  // namespace
