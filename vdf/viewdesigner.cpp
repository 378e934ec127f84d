// CViewDesigner: the module's front that owns one view definition and its file.
#include "vdf/qvs_vdf.h"

#include "platform/qtstring.h"

namespace {

// Only the exact, case-sensitive type "VDF" is accepted. For any other type, loading, creating and
// saving return 0 and leave the held definition as it is.
bool isVdfType(const QString& type)
{
    return type == QLatin1String("VDF");
}

}  // namespace

CViewDesigner::CViewDesigner() = default;

CViewDesigner::~CViewDesigner()
{
    Release();
}

void CViewDesigner::ReleaseViewDefinition()
{
    // Entries are released before the filter is deleted. The pointer is then nulled, so a second
    // call does nothing.
    if (!m_pViewDefinition)
        return;
    m_pViewDefinition->ReleaseEntries();
    delete m_pViewDefinition;
    m_pViewDefinition = nullptr;
}

// Returns 1 on success and 0 for a wrong type or a failed load. A failed load has already dropped
// the previous definition and keeps the new, unloaded filter, while path and type keep their old
// values.
int CViewDesigner::LoadViewDefinition(const QString& path, const QString& type)
{
    if (!isVdfType(type))
        return 0;
    ReleaseViewDefinition();
    m_pViewDefinition = new CViewDefFilter_XML();
    if (m_pViewDefinition->LoadViewDefinition(platform::u16ptr(path)) <= 0)
        return 0;
    m_strVDFPath = path;
    m_strType = type;
    m_pViewDefinition->ResetIDsofViewDefinition();
    return 1;
}

// Reloads from the stored path and type, so it returns 0 after NewViewDefinition, which clears the
// path.
int CViewDesigner::LoadVeiwDefinition()
{
    if (m_strVDFPath.isEmpty() || m_strType.isEmpty())
        return 0;
    // The arguments are copied: loading replaces the members they would refer to.
    return LoadViewDefinition(QString(m_strVDFPath), QString(m_strType));
}

int CViewDesigner::NewViewDefinition(const QString& type)
{
    if (!isVdfType(type))
        return 0;
    ReleaseViewDefinition();
    auto* filter = new CViewDefFilter_XML();
    m_pViewDefinition = filter;
    int result = filter->NewViewDefinition();
    // With the path cleared, SaveViewDefinition hands the filter an empty file name until
    // SetVDFPath or SaveViewDefinitionAs supplies one.
    m_strVDFPath.clear();
    m_strType = type;
    filter->ResetIDsofViewDefinition();
    return result;
}

int CViewDesigner::SaveViewDefinition()
{
    return SaveViewDefinitionAs(m_strVDFPath);
}

int CViewDesigner::SaveViewDefinitionAs(const QString& path)
{
    if (!m_pViewDefinition)
        return 0;
    // IDs are reset even when the checks below then refuse to save.
    m_pViewDefinition->ResetIDsofViewDefinition();
    // Saving goes ahead only when the held definition is a CViewDefFilter_VDF and the stored type
    // is "VDF". The given path goes to the filter but is not stored in m_strVDFPath.
    auto* filter = dynamic_cast<CViewDefFilter_VDF*>(m_pViewDefinition);
    if (!isVdfType(m_strType) || !filter)
        return 0;
    filter->SetViewDefinitionFileName(platform::u16ptr(path));
    return filter->SaveViewDefinition();
}

int CViewDesigner::SetVDFPath(const QString& path, const QString& type)
{
    m_strVDFPath = path;
    m_strType = type;
    return 1;
}

int CViewDesigner::SetSHMPath(const QString& path)
{
    m_strSHMPath = path;
    return 1;
}

long CViewDesigner::GetSHMCount()
{
    return m_nSHMCount;
}

void CViewDesigner::Release()
{
    m_strVDFPath.clear();
    m_strType.clear();
    m_strSHMPath.clear();
    ReleaseViewDefinition();
}

tagDEF_ENTRY* CViewDesigner::NewDefEntry(tagDEF_ENTRY* parent, char16_t*, QString type)
{
    // Returns null when no definition is held, when the parent is null, or for any type string
    // other than the three node names.
    if (!m_pViewDefinition || !parent)
        return nullptr;
    int32_t nodeType;
    if (type == QLatin1String("NODETYPE_TREENODE"))
        nodeType = NODETYPE_TREENODE;
    else if (type == QLatin1String("NODETYPE_LABELNODE"))
        nodeType = NODETYPE_LABELNODE;
    else if (type == QLatin1String("NODETYPE_TABLENODE"))
        nodeType = NODETYPE_TABLENODE;
    else
        return nullptr;
    tagDEF_ENTRY* entry = DEF_NewEntry();
    if (!entry)
        return nullptr;
    entry->Type = nodeType;
    // Only table nodes get a preset LeafNode value.
    if (nodeType == NODETYPE_TABLENODE)
        entry->LeafNode = 16;
    // An entry the definition refuses is released here, so a null return leaves no allocated entry
    // behind; on success the entry is returned after being handed to AddEntry.
    if (!m_pViewDefinition->AddEntry(parent, nullptr, entry, 0)) {
        DEF_ReleaseEntries(entry);
        return nullptr;
    }
    return entry;
}

tagDEF_ENTRY* CViewDesigner::NewContainer(tagDEF_ENTRY* parent, char16_t* text)
{
    return NewDefEntry(parent, text, QStringLiteral("NODETYPE_TREENODE"));
}

tagDEF_ENTRY* CViewDesigner::NewContent(tagDEF_ENTRY* parent, char16_t* text)
{
    return NewDefEntry(parent, text, QStringLiteral("NODETYPE_TABLENODE"));
}

tagDEF_ENTRY* CViewDesigner::NewLabel(tagDEF_ENTRY* parent, char16_t* text)
{
    return NewDefEntry(parent, text, QStringLiteral("NODETYPE_LABELNODE"));
}
