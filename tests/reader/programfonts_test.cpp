// The program fonts from the saved settings, the font chooser and the Set Font dialog.
#include "app/control/csetfontdialog.h"
#include "app/control/pointfont.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/programfonts.h"
#include "common/qvs_common.h"
#include "platform/qtstring.h"
#include "tests/support/settingsfile.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>

#include <optional>

#include <gtest/gtest.h>

namespace {

// Reads the face stored in the settings into a zero-filled buffer of the settings' text size, then
// converts it to a QString.
QString SavedFace()
{
    char16_t buffer[QV_SETTING_TEXT_SIZE] = {};
    qv_GetFontName(buffer);
    return platform::toQString(buffer);
}

// Starts from 0, so 0 is returned if the getter leaves the value untouched.
int SavedSize()
{
    int32_t size = 0;
    qv_GetFontSize(&size);
    return size;
}

// An installed face to type into the dialog.
QString InstalledFace()
{
    // The first family listed, or an empty string when none is installed; the Set Font tests
    // assert it is not empty before typing it.
    const QStringList families = QFontDatabase::families();
    return families.isEmpty() ? QString() : families.first();
}

// The application's fonts and font settings as they were before a test, put back after it: the
// tests here save faces and sizes, which every later start of the program in this binary would
// read, and rebuild the fonts every pane takes.
class KeepsTheFonts : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the captured values are still there. Only whether
    // a main font existed is kept, and the handle is aimed again at the restored main font rather
    // than at an old address.
    ~KeepsTheFonts() override
    {
        theApp.m_strFontFace = face;
        theApp.m_nFontPointSize = points;
        theApp.m_fontMain = main;
        theApp.m_font10pt = font10;
        theApp.m_font11pt = font11;
        theApp.m_font14ptBold = font14Bold;
        theApp.m_hMainFont = hadMainFont ? &*theApp.m_fontMain : nullptr;
        theApp.m_bMenuFont = menuFont;
        theApp.m_bSmallFont = smallFont;
        theApp.m_strFallbackFace = fallbackFace;
        theApp.m_bFallbackFaceFound = fallbackFound;
    }

    // Declared first, so it is constructed before the values below are captured and destroyed
    // after the destructor body has put them back.
    testsupport::SettingsFileKept settings;
    // Captured when the fixture is constructed, before SetUp and before the test changes theApp.
    QString face = theApp.m_strFontFace;
    int points = theApp.m_nFontPointSize;
    std::optional<QFont> main = theApp.m_fontMain;
    std::optional<QFont> font10 = theApp.m_font10pt;
    std::optional<QFont> font11 = theApp.m_font11pt;
    std::optional<QFont> font14Bold = theApp.m_font14ptBold;
    bool hadMainFont = theApp.m_hMainFont != nullptr;
    BOOL menuFont = theApp.m_bMenuFont;
    BOOL smallFont = theApp.m_bSmallFont;
    QString fallbackFace = theApp.m_strFallbackFace;
    BOOL fallbackFound = theApp.m_bFallbackFaceFound;
};

class ProgramFonts : public KeepsTheFonts {};

TEST_F(ProgramFonts, FromSavedSettings)
{
    // savedSize is what the settings hold after the fonts are built, so a corrected size is shown
    // to be written back.
    struct Case {
        const char16_t* face;
        int size;
        QString expectFace;
        int expectSize;
        int savedSize;
    };
    // The program's default face is not installed on a plain Debian desktop: the face fontconfig
    // draws for it is the one used and stored.
    const QString georgia = ::InstalledFace(QStringLiteral("Georgia"));
    ASSERT_TRUE(QFontDatabase::families().contains(georgia)) << georgia.toStdString();
    // Sizes 9 and 12 are kept, while 8, 13 and -10 fall back to 12; an empty face becomes the
    // installed georgia face, spaces around a face are trimmed and a leading @ is dropped.
    const Case cases[] = {
        {u"Serif", 8, "Serif", 12, 12},
        {u"Serif", 9, "Serif", 9, 9},
        {u"Serif", 12, "Serif", 12, 12},
        {u"Serif", 13, "Serif", 12, 12},
        {u"Serif", -10, "Serif", 12, 12},
        {u"", 10, georgia, 12, 12},
        {u"  Sans  ", 10, "Sans", 10, 10},
        {u"@Serif", 11, "Serif", 11, 11},
    };
    theApp.ProbeFallbackFace();
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.face).toStdString() + " " + std::to_string(c.size));
        qv_SetFontName(c.face);
        qv_SetFontSize(c.size);
        theApp.CreateProgramFonts();
        ASSERT_NE(theApp.m_hMainFont, nullptr);
        // The handle must point into m_fontMain itself, the same place the fixture's destructor
        // aims it at again.
        EXPECT_EQ(theApp.m_hMainFont, &*theApp.m_fontMain);
        EXPECT_EQ(theApp.m_strFontFace, c.expectFace);
        EXPECT_EQ(theApp.m_nFontPointSize, c.expectSize);
        EXPECT_EQ(SavedSize(), c.savedSize);
        // The pixel height follows the corrected size, not the stored one: for a stored 8 it is
        // computed from 12.
        EXPECT_EQ(theApp.m_fontMain->pixelSize(), PointFontPixelHeight(c.expectSize, ScreenDpiY()));
        EXPECT_EQ(theApp.m_font14ptBold->weight(), QFont::Bold);
        // The 10-point font keeps 10 points whatever the chosen size.
        EXPECT_EQ(theApp.m_font10pt->pixelSize(), PointFontPixelHeight(10, ScreenDpiY()));
        EXPECT_EQ(theApp.m_bMenuFont, 1);
    }
    // The empty face was replaced and written back.
    qv_SetFontName(u"");
    theApp.CreateProgramFonts();
    EXPECT_EQ(SavedFace(), georgia);
}

TEST_F(ProgramFonts, RebuildWithoutFaceLeavesNoFont)
{
    // A good rebuild followed by one with an empty face: the failing rebuild clears every font,
    // the handle and the face instead of keeping the earlier ones.
    ASSERT_TRUE(theApp.RebuildFonts(QStringLiteral("Serif"), 10));
    EXPECT_EQ(theApp.m_nFontPointSize, 10);
    EXPECT_FALSE(theApp.RebuildFonts(QString(), 11));
    EXPECT_EQ(theApp.m_hMainFont, nullptr);
    EXPECT_FALSE(theApp.m_fontMain || theApp.m_font10pt || theApp.m_font11pt || theApp.m_font14ptBold);
    EXPECT_TRUE(theApp.m_strFontFace.isEmpty());
    // A face over 31 characters is cut.
    ASSERT_TRUE(theApp.RebuildFonts(QString(40, u'F'), 10));
    EXPECT_EQ(theApp.m_strFontFace.size(), 31);
}

// The dialog stand-in: records what it was opened with and answers as set.
struct FakeFontDialog {
    static inline QFont opened;
    static inline bool accept = false;
    static inline QFont answer;
    // Stores the font the dialog would open with; writes the answer into chosen only when
    // accepting, so on a cancel chosen keeps what the caller passed.
    static bool Run(const QFont& initial, QWidget*, QFont& chosen)
    {
        opened = initial;
        if (accept)
            chosen = answer;
        return accept;
    }
};

class FontChooserTest : public KeepsTheFonts {
protected:
    // Swaps in the fake dialog and keeps the previous runner so TearDown can put it back.
    void SetUp() override { old = SetFontDialogRunner(&FakeFontDialog::Run); }
    void TearDown() override { SetFontDialogRunner(old); }
    FontDialogRunner old = nullptr;
};

TEST_F(FontChooserTest, PickFontSizesAndCancel)
{
    // Every PickFont call up to the switch below is cancelled.
    FakeFontDialog::accept = false;
    struct Case {
        int points;
        int opened;
    };
    // Sizes 8 and 12 open as given; 7 and 13 lie outside that range and open at 11.
    for (const Case& c : {Case{7, 11}, Case{13, 11}, Case{8, 8}, Case{12, 12}}) {
        QString face = QStringLiteral("Serif");
        // A cancel returns 0 and leaves the face as it was.
        EXPECT_EQ(theApp.PickFont(c.points, face, nullptr), 0);
        EXPECT_EQ(FakeFontDialog::opened.pointSize(), c.opened) << c.points;
        EXPECT_EQ(face, QStringLiteral("Serif"));
    }
    QString empty;
    // With no face the dialog opens on Arial.
    theApp.PickFont(10, empty, nullptr);
    EXPECT_EQ(FakeFontDialog::opened.family(), QStringLiteral("Arial"));

    FakeFontDialog::accept = true;
    FakeFontDialog::answer = QFont(QStringLiteral("Sans"));
    FakeFontDialog::answer.setPointSize(9);
    QString face = QStringLiteral("Serif");
    // An accepted choice returns its point size and replaces the face.
    EXPECT_EQ(theApp.PickFont(10, face, nullptr), 9);
    EXPECT_EQ(face, QStringLiteral("Sans"));
}

struct RecordedError {
    static inline QString text;
    static inline QString caption;
    static inline int count = 0;
    static void Show(QWidget*, const QString& t, const QString& c)
    {
        text = t;
        caption = c;
        ++count;
    }
};

class SetFontDialogTest : public FontChooserTest {
protected:
    void SetUp() override
    {
        // The base runs first so the font dialog is faked before the error runner is swapped;
        // TearDown undoes the two in the reverse order.
        FontChooserTest::SetUp();
        oldError = CSetFontDialog::SetErrorRunner(&RecordedError::Show);
        RecordedError::count = 0;
        // Makes the app's current face an installed one; the empty saved face in the cases below
        // is shown as this face.
        theApp.m_strFontFace = InstalledFace();
    }
    void TearDown() override
    {
        CSetFontDialog::SetErrorRunner(oldError);
        FontChooserTest::TearDown();
    }
    CSetFontDialog::ErrorRunner oldError = nullptr;
};

TEST_F(SetFontDialogTest, OpensWithSavedOrCorrectedValues)
{
    // A saved face that is not installed is shown as the face fontconfig draws for it.
    const QString installed = InstalledFace();
    const QString georgia = ::InstalledFace(QStringLiteral("Georgia"));
    struct Case {
        std::u16string face;
        int size;
        QString shownFace;
        int shownSize;
    };
    // Out-of-range sizes 7 and 13 show as 12, 9 is kept, padded names are trimmed, and Georgia
    // shows as the face it resolves to.
    const Case cases[] = {
        {u"", 7, installed, 12},
        {u" " + installed.toStdU16String() + u" ", 13, installed, 12},
        {installed.toStdU16String(), 9, installed, 9},
        {u"Georgia", 10, georgia, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.face).toStdString());
        qv_SetFontName(c.face.c_str());
        qv_SetFontSize(c.size);
        // Saved as 1, yet every case expects the dialog to show FALSE.
        qv_SetUseSystemFont(1);
        CSetFontDialog dialog;
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.m_strFaceName, c.shownFace);
        EXPECT_EQ(dialog.m_edtFace->text(), c.shownFace);
        EXPECT_EQ(dialog.m_nPointSize, c.shownSize);
        EXPECT_EQ(dialog.m_cboSize->currentText(), QString::number(c.shownSize));
        // The size list holds five entries in every case.
        EXPECT_EQ(dialog.m_cboSize->count(), 5);
        EXPECT_EQ(dialog.m_bUseSystemFont, FALSE);
    }
}

// On a first start nothing is saved: the dialog accepts the default it shows.
TEST_F(SetFontDialogTest, FirstStartDefaultIsAccepted)
{
    // Size 0 and an empty face stand for settings never written.
    qv_SetFontName(u"");
    qv_SetFontSize(0);
    theApp.ProbeFallbackFace();
    theApp.CreateProgramFonts();
    CSetFontDialog dialog;
    dialog.OnInitDialog();
    dialog.m_btnOk->setFocus();
    dialog.OnOK();
    EXPECT_EQ(RecordedError::count, 0) << RecordedError::text.toStdString();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(SavedFace(), theApp.m_strFontFace);
    // The face written is one the dialog itself accepts as existing.
    EXPECT_TRUE(CSetFontDialog::FontExists(SavedFace()));
}

TEST_F(SetFontDialogTest, OkChecksTheFaceAndWritesTrimmedSettings)
{
    const QString installed = InstalledFace();
    ASSERT_FALSE(installed.isEmpty());
    qv_SetFontName(u"Old");
    qv_SetFontSize(10);
    CSetFontDialog dialog;
    dialog.OnInitDialog();
    dialog.m_btnOk->setFocus();

    // An empty face is refused with one error, and the settings keep Old.
    dialog.m_edtFace->setText(QString());
    dialog.OnOK();
    EXPECT_EQ(RecordedError::count, 1);
    EXPECT_EQ(RecordedError::text, QStringLiteral("The font \"\" does not exist."));
    EXPECT_EQ(RecordedError::caption, QStringLiteral("Font Selection Error"));
    EXPECT_EQ(SavedFace(), QStringLiteral("Old"));

    // Picking 11 with a padded installed face is accepted without a second error; the face is
    // saved trimmed and use-system is written as 0.
    dialog.m_cboSize->setCurrentIndex(dialog.m_cboSize->findText(QStringLiteral("11")));
    dialog.m_edtFace->setText(QStringLiteral("  ") + installed + QStringLiteral(" "));
    dialog.OnOK();
    EXPECT_EQ(RecordedError::count, 1);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(SavedFace(), installed);
    EXPECT_EQ(SavedSize(), 11);
    int32_t useSystem = -1;
    qv_GetUseSystemFont(&useSystem);
    EXPECT_EQ(useSystem, 0);
}

TEST_F(SetFontDialogTest, CancelEmptiesAndChooserKeepsOutOfRangeSize)
{
    qv_SetFontName(u"Old");
    qv_SetFontSize(10);
    {
        CSetFontDialog dialog;
        dialog.OnInitDialog();
        // Cancel clears the face and sets the size to 0 without writing the settings.
        dialog.OnCancel();
        EXPECT_TRUE(dialog.m_strFaceName.isEmpty());
        EXPECT_EQ(dialog.m_nPointSize, 0);
        EXPECT_EQ(SavedFace(), QStringLiteral("Old"));
    }
    CSetFontDialog dialog;
    dialog.OnInitDialog();
    FakeFontDialog::accept = true;
    FakeFontDialog::answer = QFont(QStringLiteral("Chosen"));
    FakeFontDialog::answer.setPointSize(14);
    // The fake answers 14, outside the list, so the size stays at 10 while the face is taken; the
    // 8 answered next is taken and selected in the list.
    dialog.OnChooseFont();
    EXPECT_EQ(dialog.m_nPointSize, 10);
    EXPECT_EQ(dialog.m_strFaceName, QStringLiteral("Chosen"));
    EXPECT_EQ(dialog.m_edtFace->text(), QStringLiteral("Chosen"));
    FakeFontDialog::answer.setPointSize(8);
    dialog.OnChooseFont();
    EXPECT_EQ(dialog.m_nPointSize, 8);
    EXPECT_EQ(dialog.m_cboSize->currentText(), QStringLiteral("8"));
}

class BigFontSetting : public KeepsTheFonts {};

TEST_F(BigFontSetting, OnlyExactBigChoosesBigStyles)
{
    struct Case {
        const char16_t* value;
        BOOL small;
    };
    // Only the exact lower-case value picks the big styles (m_bSmallFont 0); other case, a leading
    // space, another word or nothing leaves it at 1.
    for (const Case& c : {Case{u"big", 0}, Case{u"Big", 1}, Case{u" big", 1}, Case{u"small", 1},
                          Case{u"", 1}}) {
        qv_SetBigFont(c.value);
        // Read again for each value, since the flag comes from this early read.
        theApp.ReadEarlySettings();
        EXPECT_EQ(theApp.m_bSmallFont, c.small) << QString::fromUtf16(c.value).toStdString();
    }
}

}  // namespace
