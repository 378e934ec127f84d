// Fuzz target of the profile (INI) file reader and the view definition's INI form on top of it:
// any bytes read as a profile give the same sections whole as one by one, read as a definition
// give a tree or a refusal, and a key written into them reads back while every other section
// stays as it was.
#include "vdf/qvs_vdf.h"

#include "tests/fuzz/driver/fuzz_seeds.h"

#include "platform/profile.h"
#include "platform/u16.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string g_dir;
FuzzSeedList g_seeds;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void addSeed(const std::string& bytes)
{
    g_seeds.add(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::string utf16le(const std::u16string& text)
{
    std::string bytes("\xFF\xFE", 2);
    for (char16_t c : text) {
        bytes.push_back(char(c & 0xFF));
        bytes.push_back(char(c >> 8));
    }
    return bytes;
}

// A list of NUL-terminated strings as the profile functions return it.
std::vector<std::u16string> splitList(const std::vector<char16_t>& buffer)
{
    std::vector<std::u16string> items;
    for (const char16_t* p = buffer.data(); *p; p += platform::u16len(p) + 1)
        items.emplace_back(p);
    return items;
}

// Room for any list read from a file of size bytes: its text, one NUL a line and the last NUL.
std::vector<char16_t> listBuffer(size_t size)
{
    return std::vector<char16_t>(2 * size + 16);
}

std::vector<std::u16string> sectionByName(const std::u16string& name, const std::u16string& file,
                                          size_t size)
{
    std::vector<char16_t> buffer = listBuffer(size);
    platform::getProfileSection(name.c_str(), buffer.data(), uint32_t(buffer.size()), file.c_str());
    return splitList(buffer);
}

// The sections other than the one the target writes, in their order.
std::vector<platform::ProfileSectionLines> others(
    const std::vector<platform::ProfileSectionLines>& all)
{
    std::vector<platform::ProfileSectionLines> out;
    for (const platform::ProfileSectionLines& section : all)
        if (platform::u16icmp(section.name.c_str(), u"Fuzz Section") != 0)
            out.push_back(section);
    return out;
}

void writeInput(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || (size && std::fwrite(data, 1, size, out) != size) || std::fclose(out) != 0)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every run writes a file and replaces it.
    g_dir = fuzzScratchDir("profile_fuzz");

    addSeed(utf16le(std::u16string(u"[Unicode]") + char16_t(0) +
                    u"[View]\r\nVersion=1\r\nFirstNode=1\r\nNumOfNodes=3\r\nPermission=UPDATE\r\n"
                    u"DBMSName=\"SQLite\"\r\n[Node 1]\r\nParentID=0\r\nType=NODETYPE_LABELNODE\r\n"
                    u"Name=*Zemora\r\nDataSourceName=ZEM Access Bible\r\n[Node 2]\r\nParentID=1\r\n"
                    u"LeafNode=16\r\nFilter='x = 1'\r\n[node 3]\r\nParentID=2\r\n"));
    addSeed("[View]\nVersion=1\nFirstNode=1\nNumOfNodes=2\n; comment\n[Node 1]\nParentID=0\n"
            "Name=\xC3\xA9t\xE9\n  [ Node 2 ]  \nParentID = 1\n=no name\nlonely\n[View]\nVersion=9\n");
    static const char marked[] = "\xEF\xBB\xBF[a]\r\nk=v\r[b]\nk2='q'\0[c]\r\nx=\"y\"";
    addSeed(std::string(marked, sizeof marked - 1));
    return 0;
}

extern "C" size_t FuzzDriverSeeds(const FuzzSeed** seeds)
{
    return g_seeds.table(seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = g_dir + "/input.ini";
    writeInput(path, data, size);
    const std::u16string file(path.begin(), path.end());

    // The sections read whole are those read one by one. A name holding bytes that are not UTF-8
    // reaches callers with U+FFFD in their place: it cannot be asked for by name, and the list of
    // names cannot tell such names apart.
    const std::vector<platform::ProfileSectionLines> sections =
        platform::readProfileSections(file.c_str());
    bool askable = true;
    for (const platform::ProfileSectionLines& section : sections)
        askable = askable && section.name.find(u'\uFFFD') == std::u16string::npos;
    if (askable) {
        std::vector<char16_t> names = listBuffer(size);
        platform::getProfileSectionNames(names.data(), uint32_t(names.size()), file.c_str());
        const std::vector<std::u16string> listed = splitList(names);
        // An empty name ends the list early; the rest come in the same order.
        for (size_t i = 0; i < listed.size(); ++i)
            check(i < sections.size() && sections[i].name == listed[i]);
        for (const platform::ProfileSectionLines& section : sections)
            if (!section.name.empty())
                check(sectionByName(section.name, file, size) == section.lines);
    }

    // The INI form of a view definition reads a tree or nothing.
    const QString qpath = QString::fromStdString(path);
    tagDEF_Header header;
    DEF_InitLVFHeader(&header);
    const bool headed = VDF_GetVDFHeader(qpath, header) && header.NumOfNodes > 0;
    for (char16_t* text : {header.DriverDescription, header.IdentifierCase, header.DBMSName,
                           header.Password, header.FullConnectString, header.ConnectString})
        qv_Free(text);
    tagDEF_ENTRY* root = nullptr;
    check(VDF_BuildEntries(qpath, root) == (headed ? 1 : 0));
    check((root != nullptr) == headed);
    DEF_ReleaseEntries(root);

    // A key written reads back; every other section keeps its lines.
    const std::u16string value = u"value \u00E9";
    if (platform::writeProfileString(u"Fuzz Section", u"FuzzKey", value.c_str(), file.c_str())) {
        std::vector<char16_t> read(1024);
        platform::getProfileString(u"Fuzz Section", u"FuzzKey", u"", read.data(),
                                   uint32_t(read.size()), file.c_str());
        check(std::u16string(read.data()) == value);
        const std::vector<platform::ProfileSectionLines> before = others(sections);
        const std::vector<platform::ProfileSectionLines> after =
            others(platform::readProfileSections(file.c_str()));
        check(before.size() == after.size());
        for (size_t i = 0; i < before.size(); ++i)
            check(before[i].name == after[i].name && before[i].lines == after[i].lines);
    }
    return 0;
}
