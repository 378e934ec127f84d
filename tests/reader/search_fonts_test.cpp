// The font maintenance words: "SaveFonts" packs the program's medium fonts into containers,
// "InstallFonts" adds the containers' fonts for the run, and closing takes them away again.
#include "app/reader/cbiblesearchdialog.h"
#include "platform/files.h"
#include "tests/support/sandbox.h"

#include <QFileInfo>
#include <QFontDatabase>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const char kSampleFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Points the program folder at home for one test and back afterwards.
struct ProgramFolder {
    std::string old;
    bool had;
    explicit ProgramFolder(const fs::path& home)
    {
        const char* value = std::getenv("VERSEHALL_HOME");
        had = value != nullptr;
        old = value ? value : "";
        setenv("VERSEHALL_HOME", home.c_str(), 1);
    }
    ~ProgramFolder()
    {
        if (had)
            setenv("VERSEHALL_HOME", old.c_str(), 1);
        else
            unsetenv("VERSEHALL_HOME");
    }
};

TEST(SearchFonts, NoContainersInstallNothing)
{
    const ProgramFolder folder(testsupport::makeTempDir("nofonts"));
    CBibleSearchDialog pane;
    pane.RunMaintenanceWords(QStringLiteral("InstallFonts"));
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_TRUE(pane.UnpackedFont(slot).isEmpty()) << slot;
        EXPECT_TRUE(pane.SystemFont(slot).isEmpty()) << slot;
    }
}

TEST(SearchFonts, PackedFontIsInstalledForTheRunAndRemovedAtClose)
{
    if (!fs::exists(kSampleFont))
        GTEST_SKIP() << "no sample font";
    const fs::path home = testsupport::makeTempDir("fonts");
    fs::create_directories(home / "resource");
    const ProgramFolder folder(home);
    const fs::path plain = home / "resource" / "CXingHK-Medium.otf";
    fs::copy_file(kSampleFont, plain);
    std::string original;
    ASSERT_TRUE(platform::readFile(kSampleFont, original));

    CBibleSearchDialog pane;
    pane.RunMaintenanceWords(QStringLiteral("SaveFonts"));
    std::string packed;
    ASSERT_TRUE(platform::readFile(plain.string(), packed));
    EXPECT_NE(packed, original) << "the font was replaced by its container";
    fs::rename(plain, home / "resource" / "resource3.dat");

    pane.RunMaintenanceWords(QStringLiteral("InstallFonts"));
    const QString unpacked = pane.UnpackedFont(2);
    ASSERT_FALSE(unpacked.isEmpty());
    std::string bytes;
    ASSERT_TRUE(platform::readFile(unpacked.toStdString(), bytes));
    EXPECT_EQ(bytes, original);
    EXPECT_TRUE(pane.UnpackedFont(3).isEmpty()) << "no container for slot 3";

    // Installed again: the first unpacked copy is removed before the new one takes the slot.
    pane.InstallMediumFonts();
    EXPECT_FALSE(QFileInfo::exists(unpacked));
    const QString second = pane.UnpackedFont(2);
    ASSERT_FALSE(second.isEmpty());

    pane.RemovePrivateFonts();
    EXPECT_TRUE(pane.UnpackedFont(2).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(second));
}

}  // namespace
