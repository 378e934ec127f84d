// The XML form of a view definition: the functions on a document and CViewDefFilter_XML.
#include "vdf/qvs_vdf.h"

#include "vdf/container.h"
#include "vdf/definitionkeys.h"
#include "vdf/entrytree.h"
#include "vdf/textchars.h"

#include "platform/qtstring.h"

#include <QFile>

#include <exception>
#include <vector>

namespace {

// The returned reader holds the document by reference, so it must not outlive it; each key is
// looked up with FindNextChild from the document's current position.
vdf::ValueReader childReader(CXmlDocument& document)
{
    return [&document](const char16_t* key) { return XML_ReadChildValue(document, key); };
}

// Adds the elements as children of the current element, one after the other.
int appendChildren(CXmlDocument& document, const vdf::KeyValues& values)
{
    // Stops at the first append that fails and returns 0, leaving the children already appended in
    // the document.
    for (const auto& [key, value] : values)
        if (!document.AppendElement(key, platform::u16ptr(value), true))
            return 0;
    return 1;
}

// Reads the next "Node" element after the one read last into the entry; false when there is
// none (the entry then keeps its ID and defaults).
bool readNextNode(CXmlDocument& document, long id, tagDEF_ENTRY& entry)
{
    // The position-based ID is set before the search, so an entry with no matching Node still
    // carries it.
    entry.ID = int32_t(id);
    if (!document.FindNextChild(u"Node"))
        return false;
    document.EnterElement();
    // A stored ID child overrides the position-based ID; the copied text is freed with qv_Free
    // once parsed.
    if (char16_t* stored = XML_ReadChildValue(document, u"ID")) {
        entry.ID = vdf::parseDecimal(stored);
        qv_Free(stored);
    }
    vdf::readEntry(childReader(document), entry);
    document.LeaveElement();
    return true;
}

const char16_t kDeclaration[] = u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n";

}  // namespace

// Gives nullptr when the child is absent or when the guarded call catches a failure; otherwise the
// caller owns the returned string and frees it with qv_Free.
char16_t* XML_ReadChildValue(CXmlDocument& document, const char16_t* key)
{
    return vdf::guarded<char16_t*>(nullptr, [&]() -> char16_t* {
        if (!document.FindNextChild(key))
            return nullptr;
        return vdf::storedValue(document.GetChildText());
    });
}

int XML_GetVDFHeader(CXmlDocument& document, tagDEF_Header& header)
{
    return vdf::guarded(0, [&]() {
        // Resetting the three positions to 0 restarts the search from the top, so the View element
        // is found whatever was read earlier.
        document.m_iParent = document.m_iCurrent = document.m_iChild = 0;
        bool inView = document.FindNextChild(u"View") && document.EnterElement();
        // Without a View element, readHeader still runs, but with a reader that yields null for
        // every key.
        int result = vdf::readHeader(
            [&](const char16_t* key) { return inView ? XML_ReadChildValue(document, key) : nullptr; },
            header);
        // Leaves only when the element was entered, keeping enter and leave calls balanced.
        if (inView)
            document.LeaveElement();
        return result;
    });
}

int XML_SetVDFHeader(CXmlDocument& document, const tagDEF_Header& header)
{
    return vdf::guarded(0, [&]() {
        if (!document.AppendElement(u"View", nullptr, true) || !document.EnterElement())
            return 0;
        int result = appendChildren(document, vdf::headerValues(header));
        document.LeaveElement();
        return result;
    });
}

int XML_GetEntry(CXmlDocument& document, long id, tagDEF_ENTRY& entry)
{
    return vdf::guarded(0, [&]() {
        // The result of readNextNode is dropped, so this returns 1 even when no Node is left and
        // the entry holds only its ID and defaults.
        readNextNode(document, id, entry);
        return 1;
    });
}

int XML_SetEntry(CXmlDocument& document, const tagDEF_ENTRY& entry)
{
    return vdf::guarded(0, [&]() {
        if (!document.AppendElement(u"Node", nullptr, true) || !document.EnterElement())
            return 0;
        // The ID goes first, as a decimal number; because of the short-circuit, the entry's values
        // are skipped when that append fails, but the Node element stays in the document.
        int result = appendChildren(document, {{u"ID", QString::number(entry.ID)}}) &&
                     appendChildren(document, vdf::entryValues(entry));
        document.LeaveElement();
        return result;
    });
}

int XML_BuildEntries(CXmlDocument& document, tagDEF_ENTRY*& root)
{
    // The old tree is released up front, so root is null on every failure path below.
    if (root) {
        DEF_ReleaseEntries(root);
        root = nullptr;
    }
    tagDEF_Header header;
    DEF_InitLVFHeader(&header);
    // NumOfNodes is copied before the header strings are freed; a failed header read or a count of
    // zero or less returns 0 without reading any Node.
    int ok = XML_GetVDFHeader(document, header) && header.NumOfNodes > 0;
    long count = header.NumOfNodes;
    vdf::freeHeaderStrings(header);
    if (!ok)
        return 0;

    std::vector<tagDEF_ENTRY*> entries;
    try {
        for (long i = 1; i <= count; ++i) {
            tagDEF_ENTRY* entry = DEF_NewEntry();
            // A failed allocation skips position i entirely, and the loop goes on to the next ID.
            if (!entry)
                continue;
            entries.push_back(entry);
            // Positions past the last Node read as empty entries with ParentID 0; all but the
            // first of them would be purged, so the first is the last one made.
            if (!readNextNode(document, i, *entry))
                break;
        }
    } catch (const std::exception&) {
        // Every entry made so far is released and root stays null.
        for (tagDEF_ENTRY* entry : entries)
            DEF_ReleaseEntries(entry);
        return 0;
    }
    root = vdf::attachEntries(entries);
    return 1;
}

void XML_SaveEntries(CXmlDocument& document, tagDEF_ENTRY* root)
{
    // The document travels through the void* argument; each tree item is treated as a tagDEF_ENTRY
    // and appended as a Node in walk order.
    qv_ProcessTree(root, &document, 1, [](TreeItem* item, void* data) -> int32_t {
        XML_SetEntry(*static_cast<CXmlDocument*>(data), *static_cast<tagDEF_ENTRY*>(item));
        return 0;
    });
}

// ---- CViewDefFilter_XML -------------------------------------------------------------------------

CViewDefFilter_XML::CViewDefFilter_XML() = default;

CViewDefFilter_XML::CViewDefFilter_XML(const CViewDefFilter_XML& other)
    : CViewDefFilter_VDF(other), m_XmlDocument(other.m_XmlDocument)
{
}

CViewDefFilter_XML& CViewDefFilter_XML::operator=(const CViewDefFilter_XML& other)
{
    CViewDefFilter_VDF::operator=(other);
    m_XmlDocument = other.m_XmlDocument;
    return *this;
}

// Frees the strings held in the header before the members are destroyed.
CViewDefFilter_XML::~CViewDefFilter_XML()
{
    FreeHeaderStrings();
}

int CViewDefFilter_XML::LoadViewDefinition(const char16_t* path, const char16_t* second)
{
    // Defining the one-argument overload here hides the base overloads, so the two-argument form
    // is forwarded to keep it callable.
    return CViewDefFilter_VDF::LoadViewDefinition(path, second);
}

int CViewDefFilter_XML::LoadViewDefinition(const char16_t* path)
{
    return LoadContainer(path, [this](const QString& unpacked) {
        // The document's text is let go however the reading ends.
        struct TextReleaser {
            CXmlDocument& document;
            ~TextReleaser() { document.SetText(nullptr); }
        } release{m_XmlDocument};
        // When the unpacked file does not load as XML, its content is read as the INI form
        // instead.
        if (!m_XmlDocument.LoadFromFile(platform::u16ptr(unpacked))) {
            // Not XML: the content is the INI form.
            m_XmlDocument.SetText(nullptr);
            return ReadIniForm(unpacked);
        }
        int result = 0;
        // The result stays 0 when there is no header or no nodes; the file name is cleared only
        // when building the entries fails.
        if (XML_GetVDFHeader(m_XmlDocument, m_Header) && m_Header.NumOfNodes > 0) {
            if (XML_BuildEntries(m_XmlDocument, m_pRootEntry)) {
                ApplyHeader();
                result = 1;
            } else {
                m_strFileName.clear();
            }
        }
        m_XmlDocument.SetText(nullptr);
        return result;
    });
}

int CViewDefFilter_XML::SaveViewDefinition()
{
    return SaveContainer([this](const QString& plain) {
        // The text starts with the declaration and then the dataroot element, followed by the View
        // header and the Node elements, in the order XML_BuildEntries reads them back.
        m_XmlDocument.SetText(kDeclaration);
        m_XmlDocument.AppendElement(u"dataroot", nullptr, false);
        XML_SetVDFHeader(m_XmlDocument, m_Header);
        XML_SaveEntries(m_XmlDocument, m_pRootEntry);
        // The result reports whether the file was written; the text is let go afterwards either
        // way.
        bool written = m_XmlDocument.SaveToFile(platform::u16ptr(plain));
        m_XmlDocument.SetText(nullptr);
        return written;
    });
}
