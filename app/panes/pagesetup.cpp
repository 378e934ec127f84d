// The page record and its measures: unit conversions, standard paper sizes, the printable size,
// and reading and showing the margins as the page setup sheet does.
#include "app/panes/pagesetup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kCmPerInch = 2.53995;
constexpr double kMmPerInch = 25.3995;
constexpr int32_t kMinPaper = 1440;
constexpr int32_t kMaxPaper = 144000;
constexpr int32_t kMinMargin = 360;

PageSetup g_page;

void setMeasure(PageMeasure* m, int32_t unit, int32_t integer, int32_t fraction)
{
    m->unit = unit;
    m->integer = integer;
    m->fraction = fraction;
    m->twips = 0;
}

// Rounds the fraction to hundredths and moves any carry into the whole part, away from zero. For
// example, 1.996 gives 1000, which becomes fraction 0 with a carry of 1, so the measure reads
// 2.000. The twips field is not touched, so it keeps the unrounded length.
void roundMargin(PageMeasure* m)
{
    int32_t carry = RoundFractionDigits(&m->fraction);
    m->integer += m->integer < 0 ? -carry : carry;
}

// Only the four margins are rounded; the paper measures keep their thousandths.
void roundMargins(PageSetup* page)
{
    roundMargin(&page->top);
    roundMargin(&page->bottom);
    roundMargin(&page->left);
    roundMargin(&page->right);
}

// Maps 0..7 to the record's eight measures in declaration order: paper width, paper height, the
// two extras, then top, bottom, left and right. Callers loop i from 0 to 7, and the index must
// stay in that range.
PageMeasure* measures(PageSetup* page, int i)
{
    PageMeasure* all[] = {&page->paperWidth, &page->paperHeight, &page->extra1, &page->extra2,
                          &page->top,        &page->bottom,      &page->left,   &page->right};
    return all[i];
}

// Each measure makes a round trip through twips. The twips value carries over unchanged because
// TwipsToMeasure stores it; only unit, integer and fraction are recomputed. For example, a left
// margin of 1.250 in is 1800 twips, and 1800 * 2.53995 / 1440 = 3.1749375 cm. That gives fraction
// 174, which rounds to 170, so the margin shows as 3.17 cm.
void pageToUnit(PageSetup* page, int32_t unit)
{
    for (int i = 0; i < 8; ++i) {
        PageMeasure* m = measures(page, i);
        TwipsToMeasure(m, MeasureToTwips(m), unit);
    }
    roundMargins(page);
}

// Standard papers by their DMPAPER numbers: width and height in inches or millimetres, the
// fraction in thousandths.
struct Paper {
    int32_t code;
    // Either PAGE_UNIT_INCHES or PAGE_UNIT_MM. The w and h fields are the whole parts and wf and
    // hf the thousandths, in the order setMeasure takes them.
    int32_t unit;
    int32_t w, wf, h, hf;
};
// Searched linearly by PageKnowsPaper and PageSetPaper. The codes 1 to 41 each appear once, and
// any other code leaves A4.
constexpr Paper kPapers[] = {
    {1, PAGE_UNIT_INCHES, 8, 500, 11, 0},     {2, PAGE_UNIT_INCHES, 8, 500, 11, 0},
    {3, PAGE_UNIT_INCHES, 11, 0, 17, 0},      {4, PAGE_UNIT_INCHES, 17, 0, 11, 0},
    {5, PAGE_UNIT_INCHES, 8, 500, 14, 0},     {6, PAGE_UNIT_INCHES, 5, 500, 8, 500},
    {7, PAGE_UNIT_INCHES, 7, 250, 10, 500},   {8, PAGE_UNIT_MM, 297, 0, 420, 0},
    {9, PAGE_UNIT_MM, 210, 0, 297, 0},        {10, PAGE_UNIT_MM, 210, 0, 297, 0},
    {11, PAGE_UNIT_MM, 148, 0, 210, 0},       {12, PAGE_UNIT_MM, 250, 0, 354, 0},
    {13, PAGE_UNIT_MM, 182, 0, 257, 0},       {14, PAGE_UNIT_INCHES, 8, 500, 13, 0},
    {15, PAGE_UNIT_MM, 215, 0, 275, 0},       {16, PAGE_UNIT_INCHES, 10, 0, 14, 0},
    {17, PAGE_UNIT_INCHES, 11, 0, 17, 0},     {18, PAGE_UNIT_INCHES, 8, 500, 11, 0},
    {19, PAGE_UNIT_INCHES, 3, 875, 8, 875},   {20, PAGE_UNIT_INCHES, 4, 125, 9, 500},
    {21, PAGE_UNIT_INCHES, 4, 500, 10, 375},  {22, PAGE_UNIT_INCHES, 4, 750, 11, 0},
    {23, PAGE_UNIT_INCHES, 5, 0, 11, 500},    {24, PAGE_UNIT_INCHES, 17, 0, 22, 0},
    {25, PAGE_UNIT_INCHES, 22, 0, 34, 0},     {26, PAGE_UNIT_INCHES, 34, 0, 44, 0},
    {27, PAGE_UNIT_MM, 110, 0, 220, 0},       {28, PAGE_UNIT_MM, 162, 0, 229, 0},
    {29, PAGE_UNIT_MM, 324, 0, 458, 0},       {30, PAGE_UNIT_MM, 229, 0, 324, 0},
    {31, PAGE_UNIT_MM, 114, 0, 162, 0},       {32, PAGE_UNIT_MM, 114, 0, 229, 0},
    {33, PAGE_UNIT_MM, 250, 0, 353, 0},       {34, PAGE_UNIT_MM, 176, 0, 250, 0},
    {35, PAGE_UNIT_MM, 176, 0, 125, 0},       {36, PAGE_UNIT_MM, 110, 0, 230, 0},
    {37, PAGE_UNIT_INCHES, 3, 875, 7, 500},   {38, PAGE_UNIT_INCHES, 3, 625, 6, 500},
    {39, PAGE_UNIT_INCHES, 14, 875, 11, 0},   {40, PAGE_UNIT_INCHES, 8, 500, 12, 0},
    {41, PAGE_UNIT_INCHES, 8, 500, 13, 0},
};

// Holds a length within 1440..144000 twips. A negative printable length, from margins larger than
// the paper, becomes 1440.
int32_t clampLength(int32_t twips)
{
    return twips < kMinPaper ? kMinPaper : twips > kMaxPaper ? kMaxPaper : twips;
}

}  // namespace

// ---- Measures --------------------------------------------------------------------------------

void MeasureInit(PageMeasure* m)
{
    setMeasure(m, PAGE_UNIT_TWIPS, 0, 0);
}

// A negative whole part has the fraction subtracted, so integer -2 with fraction 500 reads -2.5.
double MeasureValue(const PageMeasure* m)
{
    const double fraction = m->fraction / 1000.0;
    return m->integer < 0 ? m->integer - fraction : m->integer + fraction;
}

void MeasureSet(PageMeasure* m, double value)
{
    // The sign goes only on integer; the fraction is taken from the magnitude, so it stays within
    // 0..999. Unit and twips are left as they were.
    const double magnitude = std::fabs(value);
    const double whole = std::floor(magnitude);
    // Five digits first, as the value may carry float noise; the cut to thousandths truncates.
    const int32_t digits = int32_t(std::floor((magnitude - whole) * 100000.0));
    m->integer = value < 0 ? -int32_t(whole) : int32_t(whole);
    m->fraction = digits / 100;
}

// The cast truncates toward zero. For example, 1.25 in gives exactly 1800 twips, and 1 cm gives
// 1440 / 2.53995 = 566.94, stored as 566. The twips unit, and any unknown unit, takes integer as
// is and ignores the fraction.
int32_t MeasureToTwips(PageMeasure* m)
{
    const double value = MeasureValue(m);
    double twips;
    switch (m->unit) {
    case PAGE_UNIT_INCHES:
        twips = value * kTwipsPerInch;
        break;
    case PAGE_UNIT_CM:
        twips = value * kTwipsPerInch / kCmPerInch;
        break;
    case PAGE_UNIT_MM:
        twips = value * kTwipsPerInch / kMmPerInch;
        break;
    default:
        twips = m->integer;
        break;
    }
    // Typed lengths can be absurd; they stay representable (and larger than any paper).
    m->twips = int32_t(std::clamp(twips, -2e9, 2e9));
    return m->twips;
}

// A unit other than inches, centimetres or millimetres is normalised to PAGE_UNIT_TWIPS. The
// fraction is not rounded here; pageToUnit rounds the margins afterwards.
void TwipsToMeasure(PageMeasure* m, int32_t twips, int32_t unit)
{
    m->unit = unit;
    m->twips = twips;
    switch (unit) {
    case PAGE_UNIT_INCHES:
        MeasureSet(m, twips / kTwipsPerInch);
        break;
    case PAGE_UNIT_CM:
        MeasureSet(m, twips * kCmPerInch / kTwipsPerInch);
        break;
    case PAGE_UNIT_MM:
        MeasureSet(m, twips * kMmPerInch / kTwipsPerInch);
        break;
    default:
        m->unit = PAGE_UNIT_TWIPS;
        m->integer = twips;
        m->fraction = 0;
        break;
    }
}

// Only the last digit of the thousandths is rounded: 174 becomes 170, 175 becomes 180, and 995
// becomes 1000. That last case is returned as a carry with the fraction set to 0. A negative
// fraction counts as 0, and a value of 1000 or more is reduced modulo 1000 first.
int32_t RoundFractionDigits(int32_t* fraction)
{
    int32_t f = *fraction < 0 ? 0 : *fraction % 1000;
    f = (f + 5) / 10 * 10;
    if (f >= 1000) {
        *fraction = 0;
        return 1;
    }
    *fraction = f;
    return 0;
}

// ---- The page record -------------------------------------------------------------------------

PageSetup* PageGetGlobal()
{
    return &g_page;
}

// The paper is set in millimetres and the margins in inches. PageToTwips then fills every twips
// field: the paper is 11905 by 16838 twips, the margins are 1440, 1440, 1800 and 1800.
void PageSetupInit(PageSetup* page)
{
    page->reserved1 = 300;
    page->reserved2 = 300;
    page->orientation = PAGE_PORTRAIT;
    setMeasure(&page->paperWidth, PAGE_UNIT_MM, 210, 0);
    setMeasure(&page->paperHeight, PAGE_UNIT_MM, 297, 0);
    setMeasure(&page->extra1, PAGE_UNIT_MM, 0, 0);
    setMeasure(&page->extra2, PAGE_UNIT_MM, 0, 0);
    setMeasure(&page->top, PAGE_UNIT_INCHES, 1, 0);
    setMeasure(&page->bottom, PAGE_UNIT_INCHES, 1, 0);
    setMeasure(&page->left, PAGE_UNIT_INCHES, 1, 250);
    setMeasure(&page->right, PAGE_UNIT_INCHES, 1, 250);
    PageToTwips(page);
}

// Only the paper changes; margins, orientation and the extras keep their values. The twips of both
// paper measures are refreshed.
void PageSetA4(PageSetup* page)
{
    setMeasure(&page->paperWidth, PAGE_UNIT_MM, 210, 0);
    setMeasure(&page->paperHeight, PAGE_UNIT_MM, 297, 0);
    MeasureToTwips(&page->paperWidth);
    MeasureToTwips(&page->paperHeight);
}

BOOL PageKnowsPaper(int32_t paper)
{
    for (const Paper& p : kPapers) {
        if (p.code == paper)
            return TRUE;
    }
    return FALSE;
}

// Starting from A4 means an unknown code leaves A4 in place. A custom length becomes the height
// and a custom width the width, and a custom size wins over the code. The final check catches
// sizes out of range: a custom 10 by 10 mm paper is 566 twips a side, below 1440, so A4 is
// restored.
void PageSetPaper(int32_t paper, int32_t length, int32_t width, PageSetup* page)
{
    PageSetA4(page);
    if (length > 0 && width > 0) {
        setMeasure(&page->paperWidth, PAGE_UNIT_MM, width, 0);
        setMeasure(&page->paperHeight, PAGE_UNIT_MM, length, 0);
    } else {
        for (const Paper& p : kPapers) {
            if (p.code == paper) {
                setMeasure(&page->paperWidth, p.unit, p.w, p.wf);
                setMeasure(&page->paperHeight, p.unit, p.h, p.hf);
                break;
            }
        }
    }
    const int32_t w = MeasureToTwips(&page->paperWidth);
    const int32_t h = MeasureToTwips(&page->paperHeight);
    if (w < kMinPaper || w > kMaxPaper || h < kMinPaper || h > kMaxPaper)
        PageSetA4(page);
}

// Units and shown values are kept; only the twips fields are recomputed. The margins are rounded
// afterwards, and that rounding does not feed back into twips.
void PageToTwips(PageSetup* page)
{
    for (int i = 0; i < 8; ++i)
        MeasureToTwips(measures(page, i));
    roundMargins(page);
}

void PageToInches(PageSetup* page)
{
    pageToUnit(page, PAGE_UNIT_INCHES);
}

void PageToCentimetres(PageSetup* page)
{
    pageToUnit(page, PAGE_UNIT_CM);
}

void PageGetPrintableSize(const PageSetup* page, SIZE* size)
{
    // Reads the cached twips, so the record must first have been through PageToTwips or a
    // conversion. Landscape swaps only the paper sides; left and right still come off the new
    // width. For example, A4 landscape with the default margins gives 16838 - 3600 = 13238 by
    // 11905 - 2880 = 9025.
    int32_t width = page->paperWidth.twips;
    int32_t height = page->paperHeight.twips;
    if (page->orientation == PAGE_LANDSCAPE)
        std::swap(width, height);
    size->cx = clampLength(width - page->left.twips - page->right.twips);
    size->cy = clampLength(height - page->top.twips - page->bottom.twips);
}

// ---- Margin texts ----------------------------------------------------------------------------

QString PageFormatMargin(const PageMeasure* m)
{
    // Rounds a copy, so m is left unchanged. Dividing the fraction by 10 gives hundredths printed
    // as two digits: 1.250 in shows as 1.25" and fraction 174 in cm as 3.17 cm.
    int32_t integer = m->integer;
    int32_t fraction = m->fraction;
    integer += RoundFractionDigits(&fraction);
    const QString suffix = m->unit == PAGE_UNIT_CM ? QStringLiteral(" cm") : QStringLiteral("\"");
    return QStringLiteral("%1.%2%3")
        .arg(integer)
        .arg(fraction / 10, 2, 10, QLatin1Char('0'))
        .arg(suffix);
}

int32_t PageReadMargin(const QString& input, PageMeasure* m, int32_t defaultUnit, int32_t largest)
{
    const QString text = input.left(255);
    // The result is built in a local measure and written to m only at the end, so the previous
    // value stays available as the fallback.
    const PageMeasure previous = *m;
    PageMeasure read;
    setMeasure(&read, defaultUnit, 0, 0);

    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isDigit = [&](qsizetype k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };
    auto skipBlanks = [&] {
        while (i < n && (text[i] == u' ' || text[i] == u'\t'))
            ++i;
    };
    // Every leading non-digit is skipped, including a minus sign or a full stop, so the value is
    // never negative and ".5" reads as a whole 5.
    while (i < n && !isDigit(i))
        ++i;
    // The whole part saturates: anything that long is larger than any paper anyway.
    while (isDigit(i)) {
        // The whole part stops accumulating once it reaches 1000000, so it stays below 10000000
        // and cannot overflow.
        if (read.integer < 1000000)
            read.integer = read.integer * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        // Blanks are allowed between the full stop and the digits, so "1. 5" reads as 1.500.
        skipBlanks();
        // Thousandths from the first three digits, the fourth rounds.
        int32_t count = 0;
        int32_t thousandths = 0;
        bool roundUp = false;
        while (isDigit(i)) {
            const int32_t d = text[i].unicode() - u'0';
            if (count < 3)
                thousandths = thousandths * 10 + d;
            else if (count == 3)
                roundUp = d >= 5;
            ++count;
            ++i;
        }
        // Pads the fraction to three digits: ".5" gives 500 and ".05" gives 50.
        for (; count < 3; ++count)
            thousandths *= 10;
        // The fourth digit can carry into the whole part: "1.9996" gives 999 + 1 = 1000, so the
        // fraction becomes 0 and the integer 2.
        if (roundUp && ++thousandths >= 1000) {
            thousandths = 0;
            ++read.integer;
        }
        read.fraction = thousandths;
    }
    skipBlanks();
    // Only the inch mark, or those three spellings of cm right after optional blanks, changes the
    // unit. Anything else, such as "mm" or "in", keeps defaultUnit.
    if (i < n && text[i] == u'"')
        read.unit = PAGE_UNIT_INCHES;
    else if (text.mid(i, 2) == u"cm" || text.mid(i, 2) == u"Cm" || text.mid(i, 2) == u"CM")
        read.unit = PAGE_UNIT_CM;

    MeasureToTwips(&read);
    // The fallback measure keeps the previous value's unit, which may differ from the unit typed.
    // If the previous value is also above largest, it becomes zero in that unit.
    if (read.twips > largest) {
        read = previous;
        if (MeasureToTwips(&read) > largest)
            setMeasure(&read, read.unit, 0, 0);
    }
    // This also raises the zero fallback. The minimum is stored in the measure's unit: 0.250 in
    // inches, or 360 * 2.53995 / 1440 = 0.6349875, fraction 634, in centimetres.
    if (read.twips < kMinMargin)
        TwipsToMeasure(&read, kMinMargin, read.unit);
    *m = read;
    return m->twips;
}
