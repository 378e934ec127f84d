// Small helpers of the view definition tests: files, packed fixtures and tree shapes.
#pragma once

#include "vdf/qvs_vdf.h"

#include "platform/files.h"
#include "platform/qtstring.h"
#include "platform/u16.h"
#include "tests/support/sandbox.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vdftest {

namespace fs = std::filesystem;

inline QString q(const char16_t* s)
{
    return QString::fromUtf16(s);
}

inline QString qpath(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

inline std::string readBytes(const fs::path& path)
{
    std::string bytes;
    EXPECT_TRUE(platform::readFile(path.string(), bytes)) << path;
    return bytes;
}

inline void writeBytes(const fs::path& path, const std::string& bytes)
{
    ASSERT_TRUE(platform::replaceFile(path.string(), bytes)) << path;
}

// UTF-16LE bytes of a text.
inline std::string utf16le(const std::u16string& text)
{
    std::string bytes;
    for (char16_t c : text) {
        bytes.push_back(char(c & 0xFF));
        bytes.push_back(char(c >> 8));
    }
    return bytes;
}

// A plain INI-form file as the module writes it: byte-order mark, "[Unicode]" and a NUL, then
// the lines.
inline std::string iniForm(const std::u16string& body)
{
    return std::string("\xFF\xFE", 2) + utf16le(u"[Unicode]") + std::string(2, '\0') +
           utf16le(body);
}

// Packs the plain file at path into a "vdf" container in place.
inline void pack(const fs::path& path)
{
    CQvsCommonFile file;
    file.SetVDF_FileType();
    QString p = qpath(path);
    ASSERT_NE(file.SaveFile(platform::u16ptr(p)), 0) << path;
}

// The unpacked content of a container.
inline std::string unpack(const fs::path& path)
{
    CQvsCommonFile file;
    file.SetVDF_FileType();
    QString p = qpath(path);
    EXPECT_EQ(file.OpenFile(platform::u16ptr(p)), 1) << path;
    std::string bytes;
    platform::readFile(file.GetDestFile().toStdString(), bytes);
    fs::remove(file.GetDestFile().toStdString());
    return bytes;
}

inline tagDEF_ENTRY* firstChild(tagDEF_ENTRY* e)
{
    return static_cast<tagDEF_ENTRY*>(e->firstChild);
}

inline tagDEF_ENTRY* nextSibling(tagDEF_ENTRY* e)
{
    return static_cast<tagDEF_ENTRY*>(e->next);
}

// The entries of a tree in pre-order.
inline void preOrder(tagDEF_ENTRY* e, std::vector<tagDEF_ENTRY*>& out)
{
    for (; e; e = nextSibling(e)) {
        out.push_back(e);
        preOrder(firstChild(e), out);
    }
}

inline std::vector<tagDEF_ENTRY*> entriesOf(tagDEF_ENTRY* root)
{
    std::vector<tagDEF_ENTRY*> out;
    if (root) {
        out.push_back(root);
        preOrder(firstChild(root), out);
    }
    return out;
}

// A tree as "ID(child child ...)", e.g. "1(3(2))".
inline std::string shape(tagDEF_ENTRY* e)
{
    if (!e)
        return "-";
    std::string s = std::to_string(e->ID);
    if (e->firstChild) {
        s += "(";
        for (tagDEF_ENTRY* c = firstChild(e); c; c = nextSibling(c))
            s += (c == firstChild(e) ? "" : " ") + shape(c);
        s += ")";
    }
    return s;
}

// A fresh folder of the sandbox, with the process's temporary folder pointed into a folder of
// its own while the fixture lives, so that the files the module leaves there can be counted.
class TempFolder {
public:
    TempFolder()
        : m_dir(testsupport::makeTempDir("vdf")), m_tmp(m_dir / "tmp")
    {
        fs::create_directories(m_tmp);
        const char* old = std::getenv("TMPDIR");
        m_hadTmp = old != nullptr;
        if (old)
            m_oldTmp = old;
        setenv("TMPDIR", m_tmp.c_str(), 1);
    }
    ~TempFolder()
    {
        if (m_hadTmp)
            setenv("TMPDIR", m_oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    fs::path operator/(const std::string& name) const { return m_dir / name; }
    const fs::path& dir() const { return m_dir; }
    // Files in the redirected temporary folder.
    size_t tempFiles() const
    {
        size_t n = 0;
        for ([[maybe_unused]] const auto& item : fs::directory_iterator(m_tmp))
            ++n;
        return n;
    }
    // Files in the folder itself, the temporary folder not counted.
    size_t files() const
    {
        size_t n = 0;
        for (const auto& item : fs::directory_iterator(m_dir))
            n += item.path() != m_tmp;
        return n;
    }

private:
    fs::path m_dir;
    fs::path m_tmp;
    bool m_hadTmp = false;
    std::string m_oldTmp;
};

// The text every property of an entry gets in the round trips: markup characters, quotes and
// letters beyond ASCII, and a line break where the form can hold one.
inline QString valueFor(const char* property, const QString& tag, bool multiline)
{
    QString v = QString::fromLatin1(property) + QStringLiteral(" of ") + tag +
                QString::fromUtf16(u" <&> \"q\" 'a' \u00E9\u4E2D");
    if (multiline)
        v += QStringLiteral("\r\nsecond line");
    return v;
}

inline void fillEntry(tagDEF_ENTRY* e, const QString& tag, bool multiline)
{
#define QVS_TEST_FILL(property, suffix, key) \
    CViewDefinition::SetEntryProp_##property(e, platform::u16ptr(valueFor(#property, tag, multiline)));
    QVS_VDF_TEXT_PROPERTIES(QVS_TEST_FILL)
#undef QVS_TEST_FILL
}

// Every text as fillEntry gave it; SHM and DataSourceName are stored for the root only.
inline void expectFilled(tagDEF_ENTRY* e, const QString& tag, bool multiline, bool isRoot)
{
#define QVS_TEST_EXPECT(property, suffix, key)                                              \
    {                                                                                       \
        bool rootOnly = std::string(#key) == "SHM" || std::string(#key) == "DataSourceName"; \
        QString expected = rootOnly && !isRoot ? QString() : valueFor(#property, tag, multiline); \
        EXPECT_EQ(CViewDefinition::GetEntryProp_##property(e), expected)                    \
            << #property << " of " << tag.toStdString();                                    \
    }
    QVS_VDF_TEXT_PROPERTIES(QVS_TEST_EXPECT)
#undef QVS_TEST_EXPECT
}

// A definition that uses every property, every node type and fill method and a leaf value of
// 16: root 1 (label) with 2 (tree, SQL) holding 3 (table, leaf 16), 4 (tree, OLE DB, leaf 1) and
// 5 (label, method).
template <typename Filter>
void buildFull(Filter& def, bool multiline)
{
    ASSERT_EQ(def.NewViewDefinition(), 1);
    tagDEF_ENTRY* root = def.GetRootEntry();
    fillEntry(root, QStringLiteral("root"), multiline);
    struct Spec {
        int parent;
        int32_t type;
        int32_t method;
        int32_t leaf;
    } specs[] = {{1, NODETYPE_TREENODE, METHOD_SQL, 0},
                 {2, NODETYPE_TABLENODE, METHOD_STOREDPROCEDURE, 16},
                 {1, NODETYPE_TREENODE, METHOD_OLEDB, 1},
                 {1, NODETYPE_LABELNODE, METHOD_METHOD, 0}};
    for (const Spec& s : specs) {
        tagDEF_ENTRY* e = DEF_NewEntry();
        e->Type = s.type;
        e->FillMethod = s.method;
        e->LeafNode = s.leaf;
        ASSERT_EQ(def.AddEntry(def.GetEntry(s.parent, nullptr), nullptr, e, 0), 1);
        fillEntry(e, QStringLiteral("node %1").arg(e->ID), multiline);
    }
    def.SetDriverDesc(u"PostgreSQL Unicode");
    def.SetIdentifierCase(u"Lower");
    def.SetQuoteChar(u'`');
    def.SetDBMSName(u"POSTGRESQL");
    def.SetPassword(u"PWD=secret;");
    def.SetConnectString2(u"DSN=Bible;UID=me");
    def.SetConnectString(u"DSN=Bible;UID=me;PWD=secret;");
    def.SetDatabasePermission(0);
}

// What a load of buildFull's definition must give; the password is never stored.
template <typename Filter>
void expectFull(Filter& def, bool multiline)
{
    EXPECT_EQ(def.IsViewDefinitionLoaded(), 1);
    EXPECT_EQ(shape(def.GetRootEntry()), "1(2(3) 4 5)");
    EXPECT_EQ(def.m_nNextEntryID, 5);
    const int32_t types[] = {NODETYPE_LABELNODE, NODETYPE_TREENODE, NODETYPE_TABLENODE,
                             NODETYPE_TREENODE, NODETYPE_LABELNODE};
    const int32_t methods[] = {METHOD_STATIC, METHOD_SQL, METHOD_STOREDPROCEDURE, METHOD_OLEDB,
                               METHOD_METHOD};
    const int32_t leaves[] = {0, 0, 16, 1, 0};
    const int32_t parents[] = {0, 1, 2, 1, 1};
    for (int id = 1; id <= 5; ++id) {
        tagDEF_ENTRY* e = def.GetEntry(id, nullptr);
        ASSERT_NE(e, nullptr) << id;
        EXPECT_EQ(e->ParentID, parents[id - 1]) << id;
        EXPECT_EQ(e->Type, types[id - 1]) << id;
        EXPECT_EQ(e->FillMethod, methods[id - 1]) << id;
        EXPECT_EQ(e->LeafNode, leaves[id - 1]) << id;
        expectFilled(e, id == 1 ? QStringLiteral("root") : QStringLiteral("node %1").arg(id),
                     multiline, id == 1);
    }
    EXPECT_EQ(def.GetDatabasePermission(), 0);
    EXPECT_EQ(def.GetDriverDescription(), QStringLiteral("PostgreSQL Unicode"));
    EXPECT_EQ(def.GetIdentifierCase(), QStringLiteral("Lower"));
    EXPECT_EQ(def.GetIsCaseLower(), IdentifierCaseLower);
    EXPECT_EQ(def.GetTableQuote(), u'`');
    EXPECT_EQ(def.GetDBMSName(), QStringLiteral("POSTGRESQL"));
    EXPECT_EQ(def.GetConnectString2(), QStringLiteral("DSN=Bible;UID=me"));
    EXPECT_EQ(def.GetConnectString(), QStringLiteral("DSN=Bible;UID=me"));
    EXPECT_TRUE(def.GetPassword().isEmpty());
}

// True when the bytes hold the password "PWD=secret;" in UTF-8, in UTF-16 or in Base64.
inline bool holdsSecret(const std::string& bytes)
{
    for (const char16_t* form : {u"secret", u"UFdEPXNlY3JldDs"})
        if (bytes.find(platform::toUtf8(form)) != std::string::npos ||
            bytes.find(utf16le(form)) != std::string::npos)
            return true;
    return false;
}

}  // namespace vdftest
