// The program's own fonts: containers in resource/ unpacked and added for this run only, and the
// packing of the medium fonts. Nothing is written outside the program's folder except the
// unpacked files, which are new files of their own that the close deletes.
#include "app/reader/cbiblesearchdialog.h"

#include "app/reader/cqvsbrowserapp.h"
#include "platform/files.h"
#include "platform/qtstring.h"
#include "vdf/qvs_vdf.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStandardPaths>

namespace {

// Pairs a container file in resource/ with the font file it unpacks to or is packed from.
struct FontSlot {
    const char* container;
    const char* fontFile;
};

// Slots 0 and 1 are the bold fonts and 2 and 3 the medium ones. Slots 2 and 3 are also the only
// ones PackFonts packs.
constexpr FontSlot kFontSlots[4] = {
    {"resource1.dat", "CXingKaiHK-Bold.otf"},
    {"resource2.dat", "CXingKaiHKS-Bold.otf"},
    {"resource3.dat", "CXingHK-Medium.otf"},
    {"resource4.dat", "CXingHKS-Medium.otf"},
};

QString resourceFolder()
{
    return QString::fromStdString(platform::programFolder()) + QStringLiteral("resource/");
}

// An installed font of that file name in the system's font folders; empty when none.
QString systemFontPath(const QString& fileName)
{
    // Searched in order: the user's font locations, then two fixed system folders, each with its
    // subfolders. The first file with that name wins.
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    folders << QStringLiteral("/usr/share/fonts") << QStringLiteral("/usr/local/share/fonts");
    for (const QString& folder : folders) {
        QDirIterator it(folder, {fileName}, QDir::Files, QDirIterator::Subdirectories);
        if (it.hasNext())
            return it.next();
    }
    return QString();
}

}  // namespace

// Unpacks the container first, then prefers an installed copy of the same font. If the system copy
// registers, the freshly unpacked file is deleted at once. Otherwise the unpacked file is
// registered, and it is deleted if that fails. A missing container leaves the slot unchanged.
void CBibleSearchDialog::InstallFontSlot(int slot)
{
    const QString container = resourceFolder() + QString::fromLatin1(kFontSlots[slot].container);
    if (!QFileInfo::exists(container))
        return;
    CQvsCommonFile file;
    file.SetOTF_FileType();
    file.OpenFile(platform::u16ptr(container));
    const QString unpacked = file.GetDestFile();
    const QString system = systemFontPath(QString::fromLatin1(kFontSlots[slot].fontFile));
    const int systemId = system.isEmpty() ? -1 : QFontDatabase::addApplicationFont(system);
    if (systemId >= 0) {
        if (!unpacked.isEmpty())
            QFile::remove(unpacked);
        m_astrSystemFont[slot] = system;
        m_anSystemFontId[slot] = systemId;
        return;
    }
    const int unpackedId = unpacked.isEmpty() ? -1 : QFontDatabase::addApplicationFont(unpacked);
    if (unpackedId < 0) {
        if (!unpacked.isEmpty())
            QFile::remove(unpacked);
        return;
    }
    // A second install of the slot replaces the first: the old unpacked font is unregistered and
    // its file deleted before the new one is recorded.
    if (!m_astrUnpackedFont[slot].isEmpty()) {
        QFontDatabase::removeApplicationFont(m_anFontId[slot]);
        QFile::remove(m_astrUnpackedFont[slot]);
        m_astrUnpackedFont[slot].clear();
    }
    m_astrUnpackedFont[slot] = unpacked;
    m_anFontId[slot] = unpackedId;
}

// ProbeFallbackFace runs only after both bold slots have been tried.
void CBibleSearchDialog::InstallBoldFonts()
{
    InstallFontSlot(0);
    InstallFontSlot(1);
    theApp.ProbeFallbackFace();
}

void CBibleSearchDialog::InstallMediumFonts()
{
    InstallFontSlot(2);
    InstallFontSlot(3);
    theApp.ProbeFallbackFace();
}

// One packer serves both medium fonts. Font files missing from resource/ are skipped without a
// message.
void CBibleSearchDialog::PackFonts()
{
    CQvsCommonFile file;
    file.SetOTF_FileType();
    for (int slot : {2, 3}) {
        const QString font = resourceFolder() + QString::fromLatin1(kFontSlots[slot].fontFile);
        if (QFileInfo::exists(font))
            file.SaveFile(platform::u16ptr(font));
    }
}

// System registrations are undone first, then each unpacked font is unregistered and its file
// deleted. Ids set to -1 and cleared paths make a second call do nothing.
void CBibleSearchDialog::RemovePrivateFonts()
{
    for (int slot = 0; slot < 4; ++slot) {
        if (!m_astrSystemFont[slot].isEmpty() && m_anSystemFontId[slot] >= 0) {
            QFontDatabase::removeApplicationFont(m_anSystemFontId[slot]);
            m_anSystemFontId[slot] = -1;
        }
    }
    for (int slot = 0; slot < 4; ++slot) {
        if (m_astrUnpackedFont[slot].isEmpty())
            continue;
        QFontDatabase::removeApplicationFont(m_anFontId[slot]);
        QFile::remove(m_astrUnpackedFont[slot]);
        m_astrUnpackedFont[slot].clear();
        m_anFontId[slot] = -1;
    }
}
