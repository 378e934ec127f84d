// Fuzz target of the XML document: parsing any text, walking it, reading element texts, appending
// an element (whose text must read back unchanged), and reading it as a view definition.
#include "vdf/qvs_vdf.h"

#include "tests/fuzz/driver/fuzz_seeds.h"

#include "platform/qtstring.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Three seed texts: a view definition as XML, one with a document type, entities, CDATA, a comment
// and a processing instruction, and nested elements holding escaped characters.
const char* const kSeeds[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<dataroot>\r\n<View>\r\n<Version>1</Version>\r\n"
    "<FirstNode>1</FirstNode>\r\n<NumOfNodes>2</NumOfNodes>\r\n<Permission>UPDATE</Permission>\r\n"
    "</View>\r\n<Node>\r\n<ID>1</ID>\r\n<ParentID>0</ParentID>\r\n<Type>NODETYPE_LABELNODE</Type>\r\n"
    "<Name>Zemora</Name>\r\n<Value>*Zemora</Value>\r\n</Node>\r\n<Node>\r\n<ID>2</ID>\r\n"
    "<ParentID>1</ParentID>\r\n<LeafNode>16</LeafNode>\r\n</Node>\r\n</dataroot>\r\n",
    "<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY x \"y\">]><r a=\"1>2\" b='\"'><![CDATA[<x>]]> t &amp; "
    "&#65;&#x1F600;&bogus;<!-- c --><?pi x?></r>",
    "<a><b/><c>text</c><d><e>&lt;&gt;&apos;&quot;</e></d></a>",
};

// Filled on each FuzzDriverSeeds call with pointers into the literals of kSeeds, which live for
// the whole run.
FuzzSeed g_seeds[sizeof kSeeds / sizeof kSeeds[0]];

void walk(CXmlDocument& doc, int depth)
{
    // At most 256 children a level and 16 levels deep, so a wide or deeply nested input still ends
    // quickly; each entered element is left again before the next sibling is sought.
    for (int n = 0; n < 256 && doc.FindNextChild(nullptr); ++n) {
        doc.GetChildText();
        if (depth < 16 && doc.EnterElement()) {
            walk(doc, depth + 1);
            doc.LeaveElement();
        }
    }
}

}  // namespace

extern "C" size_t FuzzDriverSeeds(const FuzzSeed** seeds)
{
    for (size_t i = 0; i < sizeof kSeeds / sizeof kSeeds[0]; ++i)
        g_seeds[i] = {reinterpret_cast<const uint8_t*>(kSeeds[i]), std::strlen(kSeeds[i])};
    *seeds = g_seeds;
    return sizeof kSeeds / sizeof kSeeds[0];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Bytes that are not UTF-8 become replacement characters, so any input gives some text.
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    CXmlDocument doc;
    doc.SetText(platform::u16ptr(text));
    walk(doc, 0);

    CXmlDocument copy(doc);
    walk(copy, 0);

    tagDEF_ENTRY* root = nullptr;
    // The result is not checked: only that building and releasing entries runs through on any
    // text.
    XML_BuildEntries(copy, root);
    DEF_ReleaseEntries(root);

    // Appending keeps the records in step with the text: the new element reads back its data.
    CXmlDocument edit;
    edit.SetText(platform::u16ptr(text));
    if (edit.FindNextElement(nullptr)) {
        // At most 64 UTF-16 units of the input, cut before its first NUL, which would end the
        // string passed as a pointer: "ab\0cd" gives "ab".
        QString value = text.left(64);
        qsizetype nul = value.indexOf(QChar(0));
        if (nul >= 0)
            value.truncate(nul);
        // Three appends in a row, so each one is checked against records already changed by the
        // earlier ones.
        for (int i = 0; i < 3; ++i) {
            if (!edit.AppendElement(u"k", platform::u16ptr(value), true))
                std::abort();
            if (edit.GetChildText() != value)
                std::abort();
        }
        walk(edit, 0);
    }
    return 0;
}
