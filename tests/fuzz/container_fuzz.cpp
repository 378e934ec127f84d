// Fuzz target of containers and of the view definition readers behind them. The first byte
// chooses: odd, the rest is a plain content that is packed, must unpack to the same bytes, and is
// loaded as a definition (XML form, else INI form); even, the rest is a container file, which
// either unpacks into at most the size its header states (and never more than the containers'
// limit) or is refused. Nothing may leave a
// temporary file behind.
#include "vdf/qvs_vdf.h"
#include "vdf/container.h"

#include "tests/fuzz/driver/fuzz_seeds.h"

#include "platform/files.h"
#include "platform/qtstring.h"

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string g_dir;
FuzzSeedList g_seeds;

size_t filesInDir()
{
    std::error_code ec;
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(g_dir, ec);
         it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}

std::vector<uint8_t> withMode(char mode, const std::string& bytes)
{
    std::vector<uint8_t> out(bytes.size() + 1);
    out[0] = uint8_t(mode);
    std::memcpy(out.data() + 1, bytes.data(), bytes.size());
    return out;
}

// A plain content, and the container the module makes of it.
void addSeed(const std::string& content)
{
    g_seeds.add(withMode(1, content));
    std::string path = g_dir + "/seed";
    platform::replaceFile(path, content);
    CQvsCommonFile file;
    file.SetVDF_FileType();
    QString qpath = QString::fromStdString(path);
    std::string bytes;
    if (file.SaveFile(platform::u16ptr(qpath)) && platform::readFile(path, bytes))
        g_seeds.add(withMode(0, bytes));
    std::filesystem::remove(path);
}

void writeInput(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || (size && std::fwrite(data, 1, size, out) != size) || std::fclose(out) != 0)
        std::abort();
}

// Unpacks the container; false when refused. The content goes to *content.
bool unpack(const QString& path, std::string* content)
{
    CQvsCommonFile file;
    file.SetVDF_FileType();
    if (!file.OpenFile(platform::u16ptr(path)))
        return false;
    if (!platform::readFile(file.GetDestFile().toStdString(), *content))
        std::abort();
    QFile::remove(file.GetDestFile());
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Packing allocates and frees zlib's large state every run; giving the memory back to the
    // system each time would cost more than the runs themselves.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    // Every run writes and reads several files.
    g_dir = fuzzScratchDir("container_fuzz");
    // Unpacked files go to the temporary folder: keep them where the target can count them.
    setenv("TMPDIR", g_dir.c_str(), 1);

    addSeed("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<dataroot>\r\n<View>\r\n"
            "<Version>1</Version>\r\n<FirstNode>1</FirstNode>\r\n<NumOfNodes>1</NumOfNodes>\r\n"
            "</View>\r\n<Node>\r\n<ID>1</ID>\r\n<ParentID>0</ParentID>\r\n<Name>x</Name>\r\n"
            "</Node>\r\n</dataroot>\r\n");
    static const char ini[] = "\xFF\xFE[\0U\0n\0i\0c\0o\0d\0e\0]\0\0\0[\0V\0i\0e\0w\0]\0\r\0\n\0"
                              "V\0e\0r\0s\0i\0o\0n\0=\0" "1\0\r\0\n\0";
    addSeed(std::string(ini, sizeof ini - 1));
    addSeed(std::string("[View]\r\nVersion=1\r\nFirstNode=1\r\nNumOfNodes=2\r\n[Node 1]\r\n"
                        "ParentID=0\r\nName=*x\r\n[Node 2]\r\nParentID=1\r\nLeafNode=16\r\n"));
    return 0;
}

extern "C" size_t FuzzDriverSeeds(const FuzzSeed** seeds)
{
    return g_seeds.table(seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool plain = data[0] & 1;
    ++data;
    --size;
    std::string input = g_dir + "/input.vdf";
    writeInput(input, data, size);
    QString path = QString::fromStdString(input);

    bool unpacked;
    std::string content;
    if (plain) {
        CQvsCommonFile file;
        file.SetVDF_FileType();
        bool packed = file.SaveFile(platform::u16ptr(path)) != 0;
        if (packed != (size > 0))
            std::abort();
        unpacked = unpack(path, &content);
        if (unpacked != packed || (packed && content != std::string(reinterpret_cast<const char*>(data), size)))
            std::abort();
    } else {
        unpacked = unpack(path, &content);
        uint32_t stated = 0;
        if (size >= 8)
            std::memcpy(&stated, data + 4, 4);
        if (unpacked && (content.size() > stated || content.size() > vdf::kMaxContainerContent))
            std::abort();
    }
    if (filesInDir() != 1)
        std::abort();

    // A container that unpacks is read as a definition in either form.
    if (unpacked) {
        CViewDefFilter_XML definition;
        definition.LoadViewDefinition(platform::u16ptr(path));
        if (filesInDir() != 1)
            std::abort();
    }
    return 0;
}
