// The editor's page: a page record (paper, orientation, four margins) whose lengths are measures
// in inches, centimetres, millimetres or twips, the rules that derive the printable size from it,
// and the two-page page setup sheet (margins; word wrap). Printing, the preview and the ruler read
// the same records.
#pragma once

#include "platform/types.h"
#include "platform/winmsg.h"

#include <QString>

class QDialog;
class QTextEdit;
class QWidget;

// ---- Measures ----

enum : int32_t {
    PAGE_UNIT_INCHES = 1,
    PAGE_UNIT_CM = 2,
    PAGE_UNIT_MM = 3,
    PAGE_UNIT_TWIPS = 4,
};

// One length as the user sees it and in twips. The fraction is kept in thousandths (250 = .25,
// 875 = .875, 50 = .05), so that a fraction with leading zeros survives; shown, it is rounded to
// hundredths.
struct PageMeasure {
    int32_t unit = PAGE_UNIT_TWIPS;  // PAGE_UNIT_*
    int32_t integer = 0;             // whole part, carries the sign
    int32_t fraction = 0;            // thousandths, 0..999
    int32_t twips = 0;               // the length in twips (set by MeasureToTwips/TwipsToMeasure)
};

// Twips unit, every field 0.
void MeasureInit(PageMeasure* m);
// The measure's value in its unit: integer part and fraction.
double MeasureValue(const PageMeasure* m);
// Sets integer and fraction from a value in the measure's unit (the fraction cut to thousandths).
void MeasureSet(PageMeasure* m, double value);
// Stores and returns the measure's length in twips (inches * 1440, centimetres * 1440 / 2.53995,
// millimetres * 1440 / 25.3995, cut to whole twips; twips: the integer part).
int32_t MeasureToTwips(PageMeasure* m);
// Expresses twips in the unit: sets unit, integer, fraction (unrounded) and twips.
void TwipsToMeasure(PageMeasure* m, int32_t twips, int32_t unit);
// Rounds a fraction in thousandths to hundredths (a last digit of 5 or more rounds up); returns
// the carry into the integer part (1 when the fraction reached a whole, which then becomes 0).
int32_t RoundFractionDigits(int32_t* fraction);

// ---- The page record ----

enum : int32_t { PAGE_PORTRAIT = 1, PAGE_LANDSCAPE = 2 };

struct PageSetup {
    int32_t reserved1 = 300;   // no reader
    int32_t reserved2 = 300;   // no reader
    int32_t orientation = PAGE_PORTRAIT;
    PageMeasure paperWidth;    // of the paper as it lies in portrait
    PageMeasure paperHeight;
    PageMeasure extra1;        // 0 mm, no reader
    PageMeasure extra2;        // 0 mm, no reader
    PageMeasure top;
    PageMeasure bottom;
    PageMeasure left;
    PageMeasure right;
};

// The printer's page record, shared by the editors of the process; PageSetupInit it at start.
PageSetup* PageGetGlobal();
// A4 portrait with top and bottom margins of 1 inch, left and right 1.25 inches, in twips.
void PageSetupInit(PageSetup* page);
// The paper of a printer: custom length and width (millimetres) when both are positive, else the
// standard size of the paper code (the DMPAPER numbers); unknown codes and sizes outside 1..100
// inches give A4. Margins and orientation are kept.
void PageSetPaper(int32_t paper, int32_t length, int32_t width, PageSetup* page);
// TRUE for the paper codes PageSetPaper knows.
BOOL PageKnowsPaper(int32_t paper);
// 210 by 297 mm, in twips.
void PageSetA4(PageSetup* page);
// Every measure gets its twips; the margins' fractions are rounded to hundredths.
void PageToTwips(PageSetup* page);
// Every measure converted to twips and expressed in inches (centimetres); margins rounded.
void PageToInches(PageSetup* page);
void PageToCentimetres(PageSetup* page);
// Paper width and height (swapped in landscape) less the margins, each held within 1440..144000
// twips.
void PageGetPrintableSize(const PageSetup* page, SIZE* size);

// ---- Margin texts of the sheet ----

// A margin as the sheet shows it: "%d.%02d" and the unit's suffix (" cm", or the inch mark ").
QString PageFormatMargin(const PageMeasure* m);
// Reads a margin typed by the user into m: the first number in the text, an optional fraction
// after a full stop, and an optional unit (" for inches, cm/Cm/CM for centimetres; else the
// default unit). A value above largest (twips) keeps the previous measure, or 0 when that is too
// large as well; below 360 twips it becomes 360. Returns the twips stored.
int32_t PageReadMargin(const QString& text, PageMeasure* m, int32_t defaultUnit, int32_t largest);

// ---- The page setup sheet ----

// Control ids of the sheet's pages.
enum : int32_t {
    IDC_PAGE_INCHES = 731,
    IDC_PAGE_CM = 732,
    IDC_PAGE_LEFT = 733,
    IDC_PAGE_RIGHT = 734,
    IDC_PAGE_TOP = 735,
    IDC_PAGE_BOTTOM = 736,
    IDC_WRAP_WINDOW = 737,
    IDC_WRAP_PAGE = 738,
};

// Property sheet notifications the pages receive as WM_NOTIFY.
enum : UINT {
    PSN_SETACTIVE = UINT(-200),
    PSN_KILLACTIVE = UINT(-201),
    PSN_APPLY = UINT(-202),
};

// The sheet for an editor and its ruler, not yet shown; NULL without either. It works on a copy of
// the ruler's page; OK applies it (margins to the ruler, wrap style and target device to the
// editor). Deleted by the caller.
QDialog* RtfCreatePageSetupSheet(QWidget* owner, QTextEdit* edit, QWidget* ruler);
// Runs the sheet modally; 0 without editor or ruler, else 1 (also when cancelled).
BOOL RtfPageSetupSheet(QWidget* owner, QTextEdit* edit, QWidget* ruler);
// The dialog procedures of the two pages (margins; word wrap). The page's controls are its
// children with the ids above. Both return 0.
platform::LRESULT PageMarginsDlg(QWidget* page, UINT msg, platform::WPARAM wParam,
                                 platform::LPARAM lParam);
platform::LRESULT WordWrapDlg(QWidget* page, UINT msg, platform::WPARAM wParam,
                              platform::LPARAM lParam);
