// vdfpack <definition.xml> <output.vdf>: packs a view definition written in the XML form into a
// "vdf" container and checks that the container loads as a definition. Exit code 0 on success.
#include "vdf/qvs_vdf.h"

#include "platform/files.h"
#include "platform/qtstring.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vdfpack <definition.xml> <output.vdf>\n");
        return 2;
    }
    std::string content;
    if (!platform::readFile(argv[1], content)) {
        std::fprintf(stderr, "vdfpack: cannot read %s\n", argv[1]);
        return 1;
    }
    QString output = QString::fromLocal8Bit(argv[2]);
    std::string error;
    if (!platform::replaceFile(argv[2], content, &error)) {
        std::fprintf(stderr, "vdfpack: %s\n", error.c_str());
        return 1;
    }
    CQvsCommonFile container;
    container.SetVDF_FileType();
    if (!container.SaveFile(platform::u16ptr(output))) {
        QFile::remove(output);
        std::fprintf(stderr, "vdfpack: cannot pack %s\n", argv[2]);
        return 1;
    }
    CViewDefFilter_XML definition;
    if (!definition.LoadViewDefinition(platform::u16ptr(output))) {
        QFile::remove(output);
        std::fprintf(stderr, "vdfpack: %s does not load as a view definition\n", argv[1]);
        return 1;
    }
    return 0;
}
