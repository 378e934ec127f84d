// The page record: unit conversions, paper sizes, the printable size, margin texts, and the page
// setup sheet applied to a ruler and its editor.
#include "app/panes/pagesetup.h"

#include "app/panes/rtfeditor.h"
#include "app/panes/ruler.h"

#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The helper fills unit, integer part and fraction in thousandths. twips is set only by a later
// MeasureToTwips.
PageMeasure measure(int32_t unit, int32_t integer, int32_t fraction)
{
    PageMeasure m;
    m.unit = unit;
    m.integer = integer;
    m.fraction = fraction;
    return m;
}

TEST(PageMeasure, ConvertsEachUnitToTwipsAndBack)
{
    struct Case {
        const char* name;
        PageMeasure m;
        int32_t twips;
    };
    // An inch is 1440 twips, so 1.25 in gives 1440 + 250 × 1440 / 1000 = 1800. For 3.875 in it is
    // 4320 + 1260 = 5580. A fraction of 50 is 0.050, so 1.05 in gives 1440 + 72 = 1512.
    const Case cases[] = {
        {"one inch", measure(PAGE_UNIT_INCHES, 1, 0), 1440},
        {"1.25 inches", measure(PAGE_UNIT_INCHES, 1, 250), 1800},
        {"3.875 inches", measure(PAGE_UNIT_INCHES, 3, 875), 5580},
        {"2.54 cm", measure(PAGE_UNIT_CM, 2, 540), 1440},
        {"2.5 cm is cut, not rounded", measure(PAGE_UNIT_CM, 2, 500), 1417},
        {"210 mm", measure(PAGE_UNIT_MM, 210, 0), 11905},
        {"297 mm", measure(PAGE_UNIT_MM, 297, 0), 16838},
        {"twips are the integer part", measure(PAGE_UNIT_TWIPS, 720, 999), 720},
        {"1.05 inches keeps its leading zero", measure(PAGE_UNIT_INCHES, 1, 50), 1512},
    };
    for (const Case& c : cases) {
        PageMeasure m = c.m;
        EXPECT_EQ(MeasureToTwips(&m), c.twips) << c.name;
        // MeasureToTwips also stores its result in m.twips.
        EXPECT_EQ(m.twips, c.twips) << c.name;
    }

    struct Back {
        const char* name;
        int32_t twips;
        int32_t unit;
        int32_t integer;
        int32_t fraction;  // thousandths, before rounding
    };
    // Back conversion keeps thousandths unrounded. For 1417 twips in cm, 1417 × 2.54 / 1440 =
    // 2.4994, giving 2 and 499. Twips keep their value with a zero fraction, and m.twips keeps the
    // input.
    const Back back[] = {
        {"1800 twips in inches", 1800, PAGE_UNIT_INCHES, 1, 250},
        {"1417 twips in cm", 1417, PAGE_UNIT_CM, 2, 499},
        {"1512 twips in inches", 1512, PAGE_UNIT_INCHES, 1, 50},
        {"11905 twips in mm", 11905, PAGE_UNIT_MM, 209, 986},
        {"twips stay twips", 777, PAGE_UNIT_TWIPS, 777, 0},
    };
    for (const Back& b : back) {
        PageMeasure m;
        TwipsToMeasure(&m, b.twips, b.unit);
        EXPECT_EQ(m.unit, b.unit) << b.name;
        EXPECT_EQ(m.integer, b.integer) << b.name;
        EXPECT_EQ(m.fraction, b.fraction) << b.name;
        EXPECT_EQ(m.twips, b.twips) << b.name;
    }
}

TEST(PageMeasure, RoundsFractionsToHundredthsWithCarry)
{
    struct Case {
        int32_t in;
        int32_t out;
        int32_t carry;
    };
    // Thousandths are rounded half up to a multiple of ten: 875 gives 880 and 874 gives 870. At
    // 995 and above the result becomes 0 and the function returns 1 as a carry for the integer
    // part.
    const Case cases[] = {{875, 880, 0}, {874, 870, 0}, {499, 500, 0}, {50, 50, 0},
                          {4, 0, 0},     {995, 0, 1},   {999, 0, 1},   {0, 0, 0}};
    for (const Case& c : cases) {
        int32_t f = c.in;
        EXPECT_EQ(RoundFractionDigits(&f), c.carry) << c.in;
        EXPECT_EQ(f, c.out) << c.in;
    }
}

TEST(PageSetup, InitGivesA4WithTheDefaultMarginsAndItsPrintableSize)
{
    PageSetup page;
    PageSetupInit(&page);
    EXPECT_EQ(page.orientation, PAGE_PORTRAIT);
    EXPECT_EQ(page.paperWidth.twips, 11905);
    EXPECT_EQ(page.paperHeight.twips, 16838);
    EXPECT_EQ(page.top.twips, 1440);
    EXPECT_EQ(page.bottom.twips, 1440);
    EXPECT_EQ(page.left.twips, 1800);
    EXPECT_EQ(page.right.twips, 1800);
    SIZE size;
    PageGetPrintableSize(&page, &size);
    // The printable size is the paper less its margins. Width is 11905 − 1800 − 1800, and height
    // is 16838 − 1440 − 1440.
    EXPECT_EQ(size.cx, 11905 - 3600);
    EXPECT_EQ(size.cy, 16838 - 2880);
}

TEST(PageSetup, DerivesThePrintableSize)
{
    struct Case {
        const char* name;
        int32_t orientation;
        int32_t paperW, paperH, left, right, top, bottom;
        int32_t cx, cy;
    };
    // In landscape the paper's sides swap: cx = 15840 − 3600 = 12240 and cy = 12240 − 2880 = 9360.
    // Margins of 14000 on a 12240 width leave a negative width, which becomes 1440. A printable
    // side over 144000 twips (100 inches) is held at 144000.
    const Case cases[] = {
        {"portrait", PAGE_PORTRAIT, 12240, 15840, 1800, 1800, 1440, 1440, 8640, 12960},
        {"landscape swaps the paper", PAGE_LANDSCAPE, 12240, 15840, 1800, 1800, 1440, 1440,
         12240, 9360},
        {"margins wider than the paper give one inch", PAGE_PORTRAIT, 12240, 15840, 7000, 7000,
         1440, 1440, 1440, 12960},
        {"a huge paper is held at 100 inches", PAGE_PORTRAIT, 200000, 200000, 0, 0, 0, 0, 144000,
         144000},
    };
    for (const Case& c : cases) {
        PageSetup page;
        PageSetupInit(&page);
        page.orientation = c.orientation;
        page.paperWidth.twips = c.paperW;
        page.paperHeight.twips = c.paperH;
        page.left.twips = c.left;
        page.right.twips = c.right;
        page.top.twips = c.top;
        page.bottom.twips = c.bottom;
        SIZE size;
        PageGetPrintableSize(&page, &size);
        EXPECT_EQ(size.cx, c.cx) << c.name;
        EXPECT_EQ(size.cy, c.cy) << c.name;
    }
}

TEST(PageSetup, SetsStandardAndCustomPapers)
{
    struct Case {
        const char* name;
        int32_t code, length, width;
        int32_t twipsW, twipsH;
    };
    // The custom arguments are millimetres, length for height and width for width: 200 × 1440 /
    // 25.4 gives 11338 and 100 mm gives 5669. A nonzero custom size wins over the code. Custom
    // sizes out of range, and unknown codes, leave A4.
    const Case cases[] = {
        {"letter", 1, 0, 0, 12240, 15840},
        {"legal", 5, 0, 0, 12240, 20160},
        {"envelope #9 (thousandths)", 19, 0, 0, 5580, 12780},
        {"A3", 8, 0, 0, 16838, 23811},
        {"A5", 11, 0, 0, 8390, 11905},
        {"unknown code keeps A4", 70, 0, 0, 11905, 16838},
        {"custom millimetres", 0, 200, 100, 5669, 11338},
        {"custom size wins over a code", 1, 200, 100, 5669, 11338},
        {"custom paper too small gives A4", 0, 20, 20, 11905, 16838},
        {"custom paper too large gives A4", 0, 3000, 100, 11905, 16838},
    };
    for (const Case& c : cases) {
        PageSetup page;
        PageSetupInit(&page);
        PageSetPaper(c.code, c.length, c.width, &page);
        EXPECT_EQ(page.paperWidth.twips, c.twipsW) << c.name;
        EXPECT_EQ(page.paperHeight.twips, c.twipsH) << c.name;
        EXPECT_EQ(page.left.twips, 1800) << c.name << ": the margins stay";
    }
}

TEST(PageSetup, ExpressesThePageInInchesAndCentimetres)
{
    PageSetup page;
    PageSetupInit(&page);
    page.left = measure(PAGE_UNIT_INCHES, 3, 875);
    // Converting the page to inches rounds the shown value to hundredths, so 3.875 in shows as
    // 3.88.
    PageToInches(&page);
    EXPECT_EQ(PageFormatMargin(&page.left), QStringLiteral("3.88\""));
    EXPECT_EQ(PageFormatMargin(&page.top), QStringLiteral("1.00\""));
    PageToCentimetres(&page);
    EXPECT_EQ(PageFormatMargin(&page.top), QStringLiteral("2.54 cm"));
    // A change of unit keeps the twips, so 1440 shows as 2.54 cm and stays 1440 through
    // PageToTwips.
    EXPECT_EQ(page.top.twips, 1440);
    PageToTwips(&page);
    EXPECT_EQ(page.top.twips, 1440);
}

TEST(PageSetup, ReadsMarginTexts)
{
    struct Case {
        const char* name;
        const char* text;
        int32_t defaultUnit;
        int32_t twips;
        const char* shown;
    };
    // A unit typed in the text replaces the chosen unit, but only "cm" or "CM" count; "cM" falls
    // back to the chosen unit. Text before the number and a minus sign are skipped. Zero or empty
    // text becomes the 360-twip minimum. The fourth digit in 1.2495 rounds up to 1.250, giving
    // 1800.
    const Case cases[] = {
        {"2.5 cm typed while inches are chosen", "2.5 cm", PAGE_UNIT_INCHES, 1417, "2.50 cm"},
        {"plain number takes the chosen unit", "1.5", PAGE_UNIT_INCHES, 2160, "1.50\""},
        {"inch mark", "2\"", PAGE_UNIT_CM, 2880, "2.00\""},
        {"capital CM", "3 CM", PAGE_UNIT_INCHES, 1700, "3.00 cm"},
        {"mixed case cM is not a unit", "3 cM", PAGE_UNIT_INCHES, 4320, "3.00\""},
        {"blanks after the full stop", "1. 25", PAGE_UNIT_INCHES, 1800, "1.25\""},
        {"leading text is skipped", "left: 1.75\"", PAGE_UNIT_CM, 2520, "1.75\""},
        {"a fraction with a leading zero", "1.05", PAGE_UNIT_INCHES, 1512, "1.05\""},
        {"zero becomes the minimum", "0", PAGE_UNIT_INCHES, 360, "0.25\""},
        {"empty text becomes the minimum", "", PAGE_UNIT_CM, 360, "0.63 cm"},
        {"a negative sign is not read", "-1", PAGE_UNIT_INCHES, 1440, "1.00\""},
        {"fourth fraction digit rounds", "1.2495", PAGE_UNIT_INCHES, 1800, "1.25\""},
    };
    for (const Case& c : cases) {
        // The measure starts as a converted inch, since PageReadMargin can fall back to the
        // previous value; the last argument is the paper width in twips.
        PageMeasure m = measure(PAGE_UNIT_INCHES, 1, 0);
        MeasureToTwips(&m);
        EXPECT_EQ(PageReadMargin(QString::fromUtf8(c.text), &m, c.defaultUnit, 11905), c.twips)
            << c.name;
        EXPECT_EQ(PageFormatMargin(&m), QString::fromUtf8(c.shown)) << c.name;
    }
}

TEST(PageSetup, AMarginLargerThanThePaperKeepsThePreviousOne)
{
    PageMeasure m = measure(PAGE_UNIT_INCHES, 1, 500);
    MeasureToTwips(&m);
    // 99 inches exceeds the 11905-twip paper, so the previous 1.5 in (2160 twips) stays.
    EXPECT_EQ(PageReadMargin(QStringLiteral("99"), &m, PAGE_UNIT_INCHES, 11905), 2160);
    EXPECT_EQ(PageFormatMargin(&m), QStringLiteral("1.50\""));
    // When the previous one is too large as well, the minimum is taken.
    PageMeasure big = measure(PAGE_UNIT_INCHES, 20, 0);
    EXPECT_EQ(PageReadMargin(QStringLiteral("9999999999999"), &big, PAGE_UNIT_INCHES, 11905), 360);
}

// ---- The sheet ----

class PageSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global page record is reset before each test, so one test's applied margins do not
        // leak into the next. The ruler class is registered before the ruler is made.
        PageSetupInit(PageGetGlobal());
        RulerRegisterClass();
        host = std::make_unique<QWidget>();
        host->resize(800, 600);
        edit = RtfCreateEditor(host.get());
        ruler = RulerCreate(host.get(), 40);
        ASSERT_NE(ruler, nullptr);
        ruler->resize(700, 26);
    }

    template <typename T>
    T* item(QDialog* sheet, int id)
    {
        // Controls are found by their window id; null means the sheet has no such control.
        for (T* w : sheet->findChildren<T*>()) {
            if (platform::windowId(w) == id)
                return w;
        }
        return nullptr;
    }

    std::unique_ptr<QWidget> host;
    QTextEdit* edit = nullptr;
    RulerWindow* ruler = nullptr;
};

TEST_F(PageSheet, NeedsAnEditorAndARuler)
{
    // Without an editor or a ruler no sheet is made, and RtfPageSetupSheet returns 0.
    EXPECT_EQ(RtfCreatePageSetupSheet(host.get(), nullptr, ruler), nullptr);
    EXPECT_EQ(RtfCreatePageSetupSheet(host.get(), edit, nullptr), nullptr);
    EXPECT_EQ(RtfPageSetupSheet(host.get(), edit, nullptr), 0);
}

TEST_F(PageSheet, ShowsTheRulersMarginsAndAppliesTypedOnes)
{
    std::unique_ptr<QDialog> sheet(RtfCreatePageSetupSheet(host.get(), edit, ruler));
    ASSERT_NE(sheet, nullptr);
    auto* left = item<QLineEdit>(sheet.get(), IDC_PAGE_LEFT);
    auto* top = item<QLineEdit>(sheet.get(), IDC_PAGE_TOP);
    ASSERT_TRUE(left && top);
    // The sheet starts from the ruler's page: the default left margin of 1800 twips shows as
    // 1.25".
    EXPECT_EQ(left->text(), QStringLiteral("1.25\""));
    EXPECT_TRUE(item<QRadioButton>(sheet.get(), IDC_PAGE_INCHES)->isChecked());

    left->setText(QStringLiteral("2.5 cm"));
    top->setText(QStringLiteral("99"));  // larger than the paper: the old margin stays
    sheet->accept();
    // Applied, the margins are shown again in the chosen unit, in hundredths.
    EXPECT_EQ(left->text(), QStringLiteral("0.98\""));
    EXPECT_EQ(top->text(), QStringLiteral("1.00\""));
    RulerData* d = RulerGetData(ruler);
    EXPECT_NEAR(d->page.left.twips, 1417, 10);
    EXPECT_EQ(d->page.top.twips, 1440);
    EXPECT_EQ(d->page.right.twips, 1800);
}

TEST_F(PageSheet, SwitchingTheUnitRereadsAndShowsTheMargins)
{
    std::unique_ptr<QDialog> sheet(RtfCreatePageSetupSheet(host.get(), edit, ruler));
    auto* right = item<QLineEdit>(sheet.get(), IDC_PAGE_RIGHT);
    right->setText(QStringLiteral("2"));
    item<QRadioButton>(sheet.get(), IDC_PAGE_CM)->click();
    // The 2 typed in inches is 2880 twips, shown again as 5.08 cm once centimetres are chosen.
    EXPECT_EQ(right->text(), QStringLiteral("5.08 cm"));
    EXPECT_EQ(item<QLineEdit>(sheet.get(), IDC_PAGE_TOP)->text(), QStringLiteral("2.54 cm"));
    sheet->reject();
    EXPECT_EQ(RulerGetData(ruler)->page.right.twips, 1800) << "cancel keeps the ruler's page";
}

TEST_F(PageSheet, WordWrapPageSetsTheWrapMode)
{
    // This property on the host is what lets wrapping to the page take effect; the next test shows
    // that without it the editor keeps widget-width wrapping.
    host->setProperty("RTFTargetDC", true);
    std::unique_ptr<QDialog> sheet(RtfCreatePageSetupSheet(host.get(), edit, ruler));
    auto* tabs = sheet->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    // Tab index 1 holds the word-wrap choices, which start on wrapping to the window.
    tabs->setCurrentIndex(1);
    EXPECT_TRUE(item<QRadioButton>(sheet.get(), IDC_WRAP_WINDOW)->isChecked());
    item<QRadioButton>(sheet.get(), IDC_WRAP_PAGE)->click();
    sheet->accept();
    EXPECT_EQ(RulerGetData(ruler)->wrapToPage, 1);
    EXPECT_EQ(edit->lineWrapMode(), QTextEdit::FixedPixelWidth);
    // Wrapping to the page fixes the line width at the A4 printable width, 11905 − 3600 twips,
    // converted to pixels for the editor.
    EXPECT_EQ(edit->lineWrapColumnOrWidth(), TwipsToPixels(edit, 11905 - 3600, TRUE));
    EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(PageSheet, WrappingToThePageNeedsATargetDevice)
{
    RtfApplyTargetDevice(edit, ruler, TRUE);
    EXPECT_EQ(RulerGetData(ruler)->wrapToPage, 0);
    EXPECT_EQ(edit->lineWrapMode(), QTextEdit::WidgetWidth);
}

}  // namespace
