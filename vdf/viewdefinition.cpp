// CViewDefinition: the header, the entry tree, entry kinds and labels.
#include "vdf/qvs_vdf.h"

#include "vdf/entrytree.h"
#include "vdf/textchars.h"

#include "platform/qtstring.h"

#include <cstring>

CViewDefinition::CViewDefinition()
    : m_strDriverDesc(QStringLiteral("None"))
{
    // The header's string pointers start as NULL, so ReleaseEntries can pass them to replaceOwned
    // before anything was ever loaded.
    std::memset(&m_Header, 0, sizeof m_Header);
}

CViewDefinition::CViewDefinition(const CViewDefinition& other)
{
    // Header fields that CopyFrom does not copy stay zero rather than undefined.
    std::memset(&m_Header, 0, sizeof m_Header);
    CopyFrom(other);
}

CViewDefinition& CViewDefinition::operator=(const CViewDefinition& other)
{
    // The self-check is needed because ReleaseEntries would otherwise free the very strings and
    // tree that CopyFrom then reads.
    if (this != &other) {
        ReleaseEntries();
        CopyFrom(other);
    }
    return *this;
}

// A copy owns its own header strings and entry tree: sharing them would free them twice.
void CViewDefinition::CopyFrom(const CViewDefinition& other)
{
    m_Header.Version = other.m_Header.Version;
    m_Header.FirstNode = other.m_Header.FirstNode;
    m_Header.NumOfNodes = other.m_Header.NumOfNodes;
    m_Header.Permission = other.m_Header.Permission;
    m_Header.QuoteChar = other.m_Header.QuoteChar;
    // heapCopy returns NULL for an empty string, so an empty source string is stored as NULL.
    m_Header.DriverDescription = vdf::heapCopy(platform::toQString(other.m_Header.DriverDescription));
    m_Header.IdentifierCase = vdf::heapCopy(platform::toQString(other.m_Header.IdentifierCase));
    m_Header.DBMSName = vdf::heapCopy(platform::toQString(other.m_Header.DBMSName));
    m_Header.Password = vdf::heapCopy(platform::toQString(other.m_Header.Password));
    m_Header.FullConnectString = vdf::heapCopy(platform::toQString(other.m_Header.FullConnectString));
    m_Header.ConnectString = vdf::heapCopy(platform::toQString(other.m_Header.ConnectString));
    m_pRootEntry = vdf::cloneEntryTree(other.m_pRootEntry);
    m_nNextEntryID = other.m_nNextEntryID;
    // The loaded flag is copied only when the clone produced a root, so a failed clone leaves the
    // copy unloaded.
    m_bLoaded = m_pRootEntry ? other.m_bLoaded : 0;
    m_strDBMSName = other.m_strDBMSName;
    m_strPassword = other.m_strPassword;
    m_strConnectString = other.m_strConnectString;
    m_strConnectString2 = other.m_strConnectString2;
    m_strDriverDesc = other.m_strDriverDesc;
    m_strIdentifierCase = other.m_strIdentifierCase;
    m_chTableQuote = other.m_chTableQuote;
    m_bConstNeedTable = other.m_bConstNeedTable;
    m_bSQL92UnicodeStringFlag = other.m_bSQL92UnicodeStringFlag;
    m_nIsCaseUpper = other.m_nIsCaseUpper;
    m_nIsCaseLower = other.m_nIsCaseLower;
}

CViewDefinition::~CViewDefinition()
{
    ReleaseEntries();
}

void CViewDefinition::ReleaseEntries()
{
    // Each owned header string is freed and set to NULL, so a second call frees nothing twice.
    for (char16_t** field : {&m_Header.DriverDescription, &m_Header.IdentifierCase,
                             &m_Header.DBMSName, &m_Header.Password,
                             &m_Header.FullConnectString, &m_Header.ConnectString})
        vdf::replaceOwned(*field, nullptr);
    if (m_pRootEntry) {
        DEF_ReleaseEntries(m_pRootEntry);
        m_pRootEntry = nullptr;
        m_bLoaded = 0;
    }
    // Releasing also resets the DBMS settings, identifier case, ID counter and Unicode flag.
    // Because of this, SetRootEntry and operator= both start from those defaults.
    ResetDbmsSettings();
    m_strIdentifierCase = QStringLiteral("Unknown");
    m_nNextEntryID = 0;
    SQLSetSQL92UnicodeStringFlag(0);
}

void CViewDefinition::ResetDbmsSettings()
{
    m_chTableQuote = u'"';
    m_bConstNeedTable = 0;
    m_nIsCaseUpper = IdentifierCaseNone;
    m_nIsCaseLower = IdentifierCaseNone;
    m_strDriverDesc = QStringLiteral("None");
    m_strDBMSName.clear();
    m_strPassword.clear();
    m_strConnectString.clear();
    m_strConnectString2.clear();
}

int CViewDefinition::IsViewDefinitionLoaded()
{
    return m_bLoaded;
}

tagDEF_ENTRY* CViewDefinition::NewEntry()
{
    tagDEF_ENTRY* entry = DEF_NewEntry();
    // After a reset the first ID is 1. When DEF_NewEntry fails, the counter does not move.
    if (entry)
        entry->ID = ++m_nNextEntryID;
    return entry;
}

tagDEF_ENTRY* CViewDefinition::GetRootEntry()
{
    return m_pRootEntry;
}

tagDEF_ENTRY* CViewDefinition::SetRootEntry(tagDEF_ENTRY* root)
{
    if (!root)
        return nullptr;
    // A null root is refused before anything is released, so the current tree survives. Otherwise
    // the old tree and the header strings are freed first.
    ReleaseEntries();
    m_pRootEntry = root;
    m_bLoaded = 1;
    return root;
}

int CViewDefinition::AddEntry(tagDEF_ENTRY* parent, tagDEF_ENTRY* after, tagDEF_ENTRY* entry,
                              int flag)
{
    if (!entry)
        return 0;
    // The ID is used up even if insertion fails, so IDs can have gaps. Top-level entries get
    // ParentID 0. A zero from qv_AddTreeItem is reported as 1.
    entry->ID = ++m_nNextEntryID;
    entry->ParentID = parent ? parent->ID : 0;
    return qv_AddTreeItem(parent, after, entry, flag) == 0 ? 1 : 0;
}

tagDEF_ENTRY* CViewDefinition::GetEntry(long id, tagDEF_ENTRY* start)
{
    // Searching begins at start when given, otherwise at the root.
    return vdf::findEntry(start ? start : m_pRootEntry, id);
}

int CViewDefinition::ReleaseEntry(tagDEF_ENTRY*& entry)
{
    if (!entry)
        return 0;
    // The root check must come before the release, since entry is cleared afterwards. Releasing
    // the root also clears the loaded flag.
    bool isRoot = entry == m_pRootEntry;
    DEF_ReleaseEntries(entry);
    entry = nullptr;
    if (isRoot) {
        m_pRootEntry = nullptr;
        m_bLoaded = 0;
    }
    return 1;
}

void CViewDefinition::ResetIDsofViewDefinition()
{
    if (!m_pRootEntry) {
        m_nNextEntryID = 0;
        return;
    }
    // The counter takes whatever DEF_ResetIDs returns so that later NewEntry calls go on from
    // there. Parent IDs are redone afterwards because they refer to the new IDs.
    m_nNextEntryID = DEF_ResetIDs(m_pRootEntry);
    DEF_ResetParentIDs(m_pRootEntry);
}

tagDEF_ENTRY* CViewDefinition::GetParentEntry(tagDEF_ENTRY* entry)
{
    return entry ? static_cast<tagDEF_ENTRY*>(entry->parent) : nullptr;
}

tagDEF_ENTRY* CViewDefinition::GetChildEntry(tagDEF_ENTRY* entry)
{
    return entry ? static_cast<tagDEF_ENTRY*>(entry->firstChild) : nullptr;
}

tagDEF_ENTRY* CViewDefinition::GetNextSiblingEntry(tagDEF_ENTRY* entry)
{
    return entry ? static_cast<tagDEF_ENTRY*>(entry->next) : nullptr;
}

tagDEF_ENTRY* CViewDefinition::GetPrevSiblingEntry(tagDEF_ENTRY* entry)
{
    return entry ? static_cast<tagDEF_ENTRY*>(entry->prev) : nullptr;
}

tagDEF_ENTRY* CViewDefinition::GetLastChildEntry(tagDEF_ENTRY* entry)
{
    // Unlike the accessors above, this passes entry on without checking it for null.
    return static_cast<tagDEF_ENTRY*>(qv_GetTreeItemLastChild(entry));
}

int CViewDefinition::IsFirstChildEntry(tagDEF_ENTRY* entry)
{
    return qv_TreeItemIsFirstChild(entry);
}

int CViewDefinition::IsLastChildEntry(tagDEF_ENTRY* entry)
{
    return qv_TreeItemIsLastChild(entry);
}

int CViewDefinition::MoveEntryUp(tagDEF_ENTRY* entry)
{
    return qv_TreeItemMoveUp(entry);
}

int CViewDefinition::MoveEntryDown(tagDEF_ENTRY* entry)
{
    return qv_TreeItemMoveDown(entry);
}

int CViewDefinition::GetEntryTypeID(tagDEF_ENTRY* entry)
{
    // The one kind rule of the system, kept by the common library.
    return ::GetEntryTypeID(entry);
}

QString CViewDefinition::GetEntryType(tagDEF_ENTRY* entry)
{
    switch (GetEntryTypeID(entry)) {
    case 2: return QStringLiteral("Table Node");
    case 1: return QStringLiteral("Label Node");
    default: return QStringLiteral("Tree Node");
    }
}

int CViewDefinition::IsLabelEntry(tagDEF_ENTRY* entry)
{
    return GetEntryTypeID(entry) == 1;
}

int CViewDefinition::IsContentEntry(tagDEF_ENTRY* entry)
{
    return GetEntryTypeID(entry) == 2;
}

QString CViewDefinition::GetEntryLabel(tagDEF_ENTRY* entry)
{
    if (!entry)
        return QString();
    // A kind-1 entry shows its Definition as its label; every other kind shows its Name.
    return GetEntryTypeID(entry) == 1 ? GetEntryProp_Definition(entry) : GetEntryProp_Name(entry);
}

// An empty label is refused. A kind-2 entry is marked as a leaf. A kind-1 entry gets the label in
// its definition and in its output, key and display columns. If its name was empty, it is named
// "Category" when it has a parent, else "View".
int CViewDefinition::SetEntryLabel(tagDEF_ENTRY* entry, QString label)
{
    if (!entry || label.isEmpty())
        return 0;
    int kind = GetEntryTypeID(entry);
    if (kind == 2)
        entry->LeafNode = 1;
    // Text points into the local copy label, which stays unchanged until the function returns.
    const char16_t* text = platform::u16ptr(label);
    if (kind == 1) {
        int changed = 0;
        if (!entry->Name || !*entry->Name) {
            SetEntryProp_Name(entry, entry->parent ? u"Category" : u"View");
            changed = 1;
        }
        QString old = GetEntryProp_Definition(entry);
        SetEntryProp_Definition(entry, text);
        SetEntryProp_OutputColumns(entry, text);
        SetEntryProp_KeyColumns(entry, text);
        SetEntryProp_DisplayColumns(entry, text);
        // Returns 1 when the name was filled in or the label differs from the old definition.
        return changed || old != label;
    }
    QString old = GetEntryProp_Name(entry);
    SetEntryProp_Name(entry, text);
    return old != label;
}

int CViewDefinition::IsEntryLabelUnique(tagDEF_ENTRY* entry, const char16_t* label)
{
    // An entry without a parent counts as unique. Otherwise its label, or the given label, is
    // compared with each sibling's label, ignoring case.
    if (!entry || !entry->parent)
        return 1;
    QString text = label ? platform::toQString(label) : GetEntryLabel(entry);
    for (TreeItem* sibling = entry->parent->firstChild; sibling; sibling = sibling->next) {
        if (sibling == entry)
            continue;
        if (vdf::equalsIgnoringCase(GetEntryLabel(static_cast<tagDEF_ENTRY*>(sibling)), text))
            return 0;
    }
    return 1;
}

int CViewDefinition::SetUniqueEntryLabel(tagDEF_ENTRY* entry)
{
    if (!entry)
        return 0;
    if (IsEntryLabelUnique(entry, nullptr))
        return 1;
    QString base = GetEntryLabel(entry);
    // Each attempt appends n to the original base, so the label goes "Sales 1", then "Sales 2",
    // and never "Sales 1 2". The loop runs until a unique label is found.
    for (long n = 1;; ++n) {
        SetEntryLabel(entry, base + QStringLiteral(" %1").arg(n));
        if (IsEntryLabelUnique(entry, nullptr))
            return 1;
    }
}
