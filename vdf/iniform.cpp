// The INI form of a view definition: the functions on an unpacked profile file and
// CViewDefFilter_VDF. A load reads all sections in one pass over the file; whole sections are
// written in one pass each through the platform's profile functions; single keys through the
// per-key family.
#include "vdf/qvs_vdf.h"

#include "vdf/container.h"
#include "vdf/definitionkeys.h"
#include "vdf/entrytree.h"
#include "vdf/textchars.h"

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/qtstring.h"
#include "platform/u16.h"

#include <QFile>

#include <new>

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

QString viewSection()
{
    return QStringLiteral("View");
}

QString nodeSection(long id)
{
    return QStringLiteral("Node %1").arg(id);
}

// The lines of one section ("key=value", values trimmed but not unquoted), read in one pass.
std::vector<QString> sectionLines(const QString& file, const QString& section)
{
    std::vector<char16_t> buffer(16384);
    uint32_t copied = 0;
    for (;;) {
        copied = platform::getProfileSection(platform::u16ptr(section), buffer.data(),
                                             uint32_t(buffer.size()), platform::u16ptr(file));
        if (copied + 2 < buffer.size())
            break;
        buffer.resize(buffer.size() * 2);
    }
    std::vector<QString> lines;
    for (const char16_t* p = buffer.data(); *p; p += platform::u16len(p) + 1)
        lines.push_back(platform::toQString(p));
    return lines;
}

// The name of a "key=value" line.
QString lineKey(const QString& line)
{
    qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? line : line.left(eq);
}

// One section held in memory for reading its values the way the profile reader answers them:
// names without regard to case, the first line of a name, one pair of quotes around the value
// taken off.
class ProfileSection {
public:
    ProfileSection(const QString& file, const QString& section)
        : m_lines(sectionLines(file, section))
    {
    }
    explicit ProfileSection(std::vector<QString> lines) : m_lines(std::move(lines)) {}

    char16_t* read(const char16_t* key) const
    {
        QString name = platform::toQString(key);
        for (const QString& line : m_lines) {
            if (!vdf::equalsIgnoringCase(lineKey(line), name))
                continue;
            qsizetype eq = line.indexOf(u'=');
            QString value = eq < 0 ? QString() : line.mid(eq + 1);
            if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            return vdf::storedValue(value);
        }
        return nullptr;
    }

    vdf::ValueReader reader() const
    {
        return [this](const char16_t* key) { return read(key); };
    }

private:
    std::vector<QString> m_lines;
};

// A profile line ends at a line break: a value holding one would be cut there, the rest lost or
// read back as keys of its own. Such a value cannot be stored in this form.
bool storableValue(const QString& value)
{
    return !value.contains(u'\r') && !value.contains(u'\n');
}

// Writes the values into the section in one pass: keys already there keep their place and get
// the new value, other keys of the section stay, new keys follow.
int writeSection(const QString& file, const QString& section, const vdf::KeyValues& values)
{
    for (const auto& pair : values) {
        if (!storableValue(pair.second))
            return 0;
    }
    std::vector<QString> lines = sectionLines(file, section);
    for (const auto& [key, value] : values) {
        QString name = platform::toQString(key);
        QString line = name + QLatin1Char('=') + value;
        auto it = std::find_if(lines.begin(), lines.end(), [&](const QString& l) {
            return vdf::equalsIgnoringCase(lineKey(l), name);
        });
        if (it != lines.end())
            *it = line;
        else
            lines.push_back(line);
    }
    std::u16string list;
    for (const QString& line : lines) {
        list += platform::toU16(line);
        list.push_back(0);
    }
    list.push_back(0);
    return platform::writeProfileSection(platform::u16ptr(section), list.data(),
                                         platform::u16ptr(file))
               ? 1
               : 0;
}

char16_t* readKey(const QString& file, const QString& section, const char16_t* key)
{
    return vdf::guarded<char16_t*>(nullptr, [&]() -> char16_t* {
        char16_t* value = VDF_ReadProfileValue(file, section, platform::toQString(key));
        if (platform::u16cmp(key, u"Pw") != 0)
            return value;
        char16_t* password = vdf::decodePassword(value);
        if (value)
            qv_Free(value);
        return password;
    });
}

int writeKey(const QString& file, const QString& section, const char16_t* key,
             const char16_t* value)
{
    return vdf::guarded(0, [&]() {
        QString text = platform::toQString(value);
        // A password is never stored: Base64 would only hide it from the eye.
        if (platform::u16cmp(key, u"Pw") == 0)
            text.clear();
        else if (vdf::isStarredKey(key) && !text.isEmpty())
            text.prepend(u'*');
        if (!storableValue(text))
            return 0;
        return platform::writeProfileString(platform::u16ptr(section), key,
                                            platform::u16ptr(text), platform::u16ptr(file))
                   ? 1
                   : 0;
    });
}

// The sections a load reads, from one read of the unpacked file: a definition of some thousand
// nodes read section by section would read and parse the whole file once for every node.
struct IniSections {
    std::vector<QString> view;                    // lines of section "View"
    std::map<long, std::vector<QString>> nodes;  // lines of section "Node k", by k >= 1
};

std::vector<QString> toLines(const std::vector<std::u16string>& lines)
{
    std::vector<QString> out;
    out.reserve(lines.size());
    for (const std::u16string& line : lines)
        out.push_back(QString::fromStdU16String(line));
    return out;
}

IniSections readSections(const QString& file)
{
    IniSections out;
    bool viewSeen = false;
    for (const platform::ProfileSectionLines& section :
         platform::readProfileSections(platform::u16ptr(file))) {
        QString name = QString::fromStdU16String(section.name);
        if (!viewSeen && vdf::equalsIgnoringCase(name, viewSection())) {
            out.view = toLines(section.lines);
            viewSeen = true;
            continue;
        }
        if (name.size() < 6 || !vdf::equalsIgnoringCase(name.left(5), QStringLiteral("Node ")))
            continue;
        bool ok = false;
        long id = name.mid(5).toLong(&ok);
        if (ok && id >= 1 && vdf::equalsIgnoringCase(name, nodeSection(id)))
            out.nodes.emplace(id, toLines(section.lines));
    }
    return out;
}

int readHeaderFrom(const IniSections& sections, tagDEF_Header& header)
{
    ProfileSection view(sections.view);
    return vdf::readHeader(view.reader(), header);
}

// Nodes 1..count into a new tree (root must be NULL); 1.
int buildEntriesFrom(const IniSections& sections, long count, tagDEF_ENTRY*& root)
{
    std::set<long> ids;
    for (auto it = sections.nodes.begin(); it != sections.nodes.end() && it->first <= count; ++it)
        ids.insert(it->first);
    // Positions without a section read as empty entries with ParentID 0; all but the first of
    // them would be purged, so only the first is made (a lying NumOfNodes costs nothing).
    long firstMissing = 1;
    while (firstMissing <= count && ids.count(firstMissing))
        ++firstMissing;
    if (firstMissing <= count)
        ids.insert(firstMissing);

    std::vector<tagDEF_ENTRY*> entries;
    entries.reserve(ids.size());
    for (long id : ids) {
        tagDEF_ENTRY* entry = DEF_NewEntry();
        if (!entry)
            continue;
        entry->ID = int32_t(id);
        auto it = sections.nodes.find(id);
        ProfileSection node(it == sections.nodes.end() ? std::vector<QString>() : it->second);
        vdf::readEntry(node.reader(), *entry);
        entries.push_back(entry);
    }
    root = vdf::attachEntries(entries);
    return 1;
}

}  // namespace

char16_t* VDF_ReadProfileValue(const QString& file, const QString& section, const QString& key)
{
    return vdf::guarded<char16_t*>(nullptr, [&]() -> char16_t* {
        std::vector<char16_t> buffer(4096);
        uint32_t copied = 0;
        for (;;) {
            copied = platform::getProfileString(platform::u16ptr(section), platform::u16ptr(key),
                                                u"", buffer.data(), uint32_t(buffer.size()),
                                                platform::u16ptr(file));
            if (copied + 1 < buffer.size())
                break;
            buffer.resize(buffer.size() * 2);
        }
        return vdf::storedValue(QString(reinterpret_cast<const QChar*>(buffer.data()), copied));
    });
}

int VDF_GetVDFHeader(const QString& file, tagDEF_Header& header)
{
    return vdf::guarded(0, [&]() {
        ProfileSection view(file, viewSection());
        return vdf::readHeader(view.reader(), header);
    });
}

int VDF_SetVDFHeader(const QString& file, const tagDEF_Header& header)
{
    return vdf::guarded(0, [&]() { return writeSection(file, viewSection(), vdf::headerValues(header)); });
}

int VDF_GetEntry(const QString& file, const long& id, tagDEF_ENTRY& entry)
{
    return vdf::guarded(0, [&]() {
        entry.ID = int32_t(id);
        ProfileSection node(file, nodeSection(id));
        vdf::readEntry(node.reader(), entry);
        return 1;
    });
}

int VDF_SetEntry(const QString& file, const tagDEF_ENTRY& entry)
{
    return vdf::guarded(0, [&]() {
        return writeSection(file, nodeSection(entry.ID), vdf::entryValues(entry));
    });
}

int VDF_BuildEntries(const QString& file, tagDEF_ENTRY*& root)
{
    if (root) {
        DEF_ReleaseEntries(root);
        root = nullptr;
    }
    const IniSections sections = readSections(file);
    tagDEF_Header header;
    DEF_InitLVFHeader(&header);
    int ok = vdf::guarded(0, [&]() { return readHeaderFrom(sections, header); }) &&
             header.NumOfNodes > 0;
    long count = header.NumOfNodes;
    vdf::freeHeaderStrings(header);
    if (!ok)
        return 0;
    return buildEntriesFrom(sections, count, root);
}

void VDF_SaveEntries(const QString& file, tagDEF_ENTRY* const& root)
{
    qv_ProcessTree(root, const_cast<QString*>(&file), 1, [](TreeItem* item, void* data) -> int32_t {
        VDF_SetEntry(*static_cast<QString*>(data), *static_cast<tagDEF_ENTRY*>(item));
        return 0;
    });
}

#define QVS_VDF_DEFINE_HEADER_KEY(suffix, key)                                      \
    char16_t* VDF_Get##suffix(const QString& file)                                  \
    {                                                                               \
        return readKey(file, viewSection(), u"" #key);                               \
    }                                                                               \
    int VDF_Set##suffix(const QString& file, const char16_t* value)                 \
    {                                                                               \
        return writeKey(file, viewSection(), u"" #key, value);                       \
    }
QVS_VDF_HEADER_KEYS(QVS_VDF_DEFINE_HEADER_KEY)
#undef QVS_VDF_DEFINE_HEADER_KEY

#define QVS_VDF_DEFINE_NODE_KEY(suffix, key)                                                  \
    char16_t* VDF_Get##suffix(const QString& file, const QString& section)                    \
    {                                                                                         \
        return readKey(file, section, u"" #key);                                              \
    }                                                                                         \
    int VDF_Set##suffix(const QString& file, const QString& section, const char16_t* value)   \
    {                                                                                         \
        return writeKey(file, section, u"" #key, value);                                      \
    }
#define QVS_VDF_DEFINE_TEXT_KEY(property, suffix, key) QVS_VDF_DEFINE_NODE_KEY(suffix, key)
QVS_VDF_NUMBER_KEYS(QVS_VDF_DEFINE_NODE_KEY)
QVS_VDF_TEXT_PROPERTIES(QVS_VDF_DEFINE_TEXT_KEY)
QVS_VDF_DEFINE_NODE_KEY(LeafNode, LeafNode)
#undef QVS_VDF_DEFINE_TEXT_KEY
#undef QVS_VDF_DEFINE_NODE_KEY

// ---- CViewDefFilter_VDF -------------------------------------------------------------------------

CViewDefFilter_VDF::CViewDefFilter_VDF() = default;

CViewDefFilter_VDF::CViewDefFilter_VDF(const CViewDefFilter_VDF& other)
    : CViewDefinition(other), m_strFileName(other.m_strFileName)
{
}

CViewDefFilter_VDF& CViewDefFilter_VDF::operator=(const CViewDefFilter_VDF& other)
{
    CViewDefinition::operator=(other);
    m_strFileName = other.m_strFileName;
    return *this;
}

CViewDefFilter_VDF::~CViewDefFilter_VDF()
{
    FreeHeaderStrings();
}

void CViewDefFilter_VDF::FreeHeaderStrings()
{
    vdf::freeHeaderStrings(m_Header);
}

void CViewDefFilter_VDF::SetViewDefinitionFileName(const char16_t* path)
{
    m_strFileName = platform::toQString(path);
}

int CViewDefFilter_VDF::LoadViewDefinition(const char16_t*, const char16_t*)
{
    return 0;
}

// Installs the loaded header: the next ID, then the DBMS settings in the order whose effects
// build on one another.
void CViewDefFilter_VDF::ApplyHeader()
{
    m_nNextEntryID = m_Header.NumOfNodes;
    m_bLoaded = 1;
    SetDriverDesc(m_Header.DriverDescription);
    SetIdentifierCase(m_Header.IdentifierCase);
    SetQuoteChar(m_Header.QuoteChar);
    SetDBMSName(m_Header.DBMSName);
    SetPassword(m_Header.Password);
    SetConnectString(m_Header.FullConnectString);
    SetConnectString2(m_Header.ConnectString);
}

int CViewDefFilter_VDF::LoadContainer(const char16_t* path,
                                      const std::function<int(const QString&)>& read)
{
    m_strFileName = platform::toQString(path);
    CQvsCommonFile container;
    container.SetVDF_FileType();
    if (!container.OpenFile(path))
        return 0;
    QString unpacked = container.GetDestFile();
    int result = 0;
    try {
        result = read(unpacked);
    } catch (const std::bad_alloc&) {
        // A content too large for the memory at hand is refused like any unreadable one; what
        // the reader built so far is dropped.
        if (m_pRootEntry) {
            DEF_ReleaseEntries(m_pRootEntry);
            m_pRootEntry = nullptr;
        }
        m_strFileName.clear();
        result = 0;
    }
    QFile::remove(unpacked);
    return result;
}

int CViewDefFilter_VDF::ReadIniForm(const QString& unpacked)
{
    // The file is read once for the header and all the entries.
    const IniSections sections = readSections(unpacked);
    if (!vdf::guarded(0, [&]() { return readHeaderFrom(sections, m_Header); }) ||
        m_Header.NumOfNodes <= 0)
        return 0;
    if (m_pRootEntry) {
        DEF_ReleaseEntries(m_pRootEntry);
        m_pRootEntry = nullptr;
    }
    buildEntriesFrom(sections, m_Header.NumOfNodes, m_pRootEntry);
    ApplyHeader();
    return 1;
}

int CViewDefFilter_VDF::LoadViewDefinition(const char16_t* path)
{
    return LoadContainer(path, [this](const QString& unpacked) { return ReadIniForm(unpacked); });
}

int CViewDefFilter_VDF::SaveContainer(const std::function<bool(const QString&)>& write)
{
    if (m_strFileName.isEmpty() || !m_pRootEntry || m_nNextEntryID <= 0)
        return 0;
    qv_DoWaitCursor(1);
    int result = 0;
    // The old file stays until the new one is complete beside it.
    QString plain = vdf::siblingTempFile(m_strFileName);
    if (!plain.isEmpty()) {
        m_Header.NumOfNodes = m_nNextEntryID;
        m_Header.FirstNode = m_pRootEntry->ID;
        if (write(plain))
            result = vdf::packOver(plain, m_strFileName);
        else
            QFile::remove(plain);
    }
    qv_DoWaitCursor(-1);
    return result;
}

int CViewDefFilter_VDF::SaveViewDefinition()
{
    return SaveContainer([this](const QString& plain) {
        static const char marker[] = "\xFF\xFE[\0U\0n\0i\0c\0o\0d\0e\0]\0\0\0";
        if (!platform::replaceFile(plain.toStdString(), std::string_view(marker, sizeof marker - 1)))
            return false;
        if (!VDF_SetVDFHeader(plain, m_Header))
            return false;
        // Every entry must be stored whole: one that cannot be fails the save, and the old file
        // stays.
        struct Pass {
            const QString* file;
            bool stored;
        } pass{&plain, true};
        qv_ProcessTree(m_pRootEntry, &pass, 1, [](TreeItem* item, void* data) -> int32_t {
            auto* p = static_cast<Pass*>(data);
            if (VDF_SetEntry(*p->file, *static_cast<tagDEF_ENTRY*>(item)))
                return 0;
            p->stored = false;
            return -1;
        });
        return pass.stored;
    });
}

int CViewDefFilter_VDF::NewViewDefinition()
{
    if (m_pRootEntry) {
        DEF_ReleaseEntries(m_pRootEntry);
        m_pRootEntry = nullptr;
    }
    m_strFileName.clear();
    m_Header.Version = 1;
    m_Header.FirstNode = 0;
    m_Header.NumOfNodes = 0;
    m_Header.Permission = 1;
    m_nNextEntryID = 0;
    FreeHeaderStrings();
    m_bLoaded = 0;
    ResetDbmsSettings();

    tagDEF_ENTRY* root = DEF_NewEntry();
    if (!root)
        return 0;
    m_Header.FirstNode = 1;
    m_Header.NumOfNodes = 1;
    m_nNextEntryID = 1;
    m_bLoaded = 1;
    root->ParentID = 0;
    root->ID = 1;
    root->Type = NODETYPE_LABELNODE;
    root->FillMethod = METHOD_STATIC;
    SetEntryLabel(root, QStringLiteral("Untitled"));
    m_pRootEntry = root;
    return 1;
}
