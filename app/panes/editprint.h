// Printing the editor's text: the printer dialog and the printer it leaves chosen for the run,
// the page layout from the ruler's margins, formatting the text page by page onto a printer (or
// the preview's painter), and the modeless abort dialog that stops a running job.
#pragma once

#include "app/panes/pagesetup.h"
#include "app/panes/rtfeditor.h"
#include "platform/types.h"
#include "platform/winmsg.h"

#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QPaintDevice;
class QPrinter;
class QTextEdit;
class QWidget;

// Print dialog flags as the job keeps them.
enum : DWORD {
    PD_SELECTION = 0x00000001,
    PD_PAGENUMS = 0x00000002,
    PD_COLLATE = 0x00000010,
    PD_PRINTTOFILE = 0x00000020,
    PD_PRINTSETUP = 0x00000040,
    PD_RETURNDC = 0x00000100,
};

// ---- Formatting a range of the text onto a page ----

// One page to format: the drawing painter (its world unit is twips), the device whose fonts
// lay out the text, the text and page rectangles (twips) and the characters.
struct FORMATRANGE {
    QPainter* hdc = nullptr;           // may be NULL when only measuring
    QPaintDevice* hdcTarget = nullptr; // the printer; NULL: the drawing painter's device
    RECT rc{};                         // where the text goes
    RECT rcPage{};                     // the whole page
    CHARRANGE chrg;                    // first character; cpMax -1: to the end
};

// Lays out the text from fr->chrg.cpMin into fr->rc and draws it when render is set. Returns the
// first character of the next page; cpMin itself when not even one line fits; one past the
// range's end when the rest of the range fitted. A NULL fr frees the editor's cached layout
// (returns 0). The layout is cached on the editor between calls.
LONG RtfFormatRange(QTextEdit* edit, BOOL render, const FORMATRANGE* fr);
// Draws the band measured by the last RtfFormatRange into rect (twips) of its painter. FALSE when
// nothing was measured.
BOOL RtfDisplayBand(QTextEdit* edit, const RECT* rect);

// ---- Page layout ----

// The page and text rectangles of a printer page in twips: the page is the printable area (the
// physical size less twice the unprintable offsets); the margins narrow the text rectangle only
// where the page is at least an inch wider (taller) than both margins together.
void RtfLayoutPage(const PageSetup* page, int32_t physicalWidth, int32_t physicalHeight,
                   int32_t offsetX, int32_t offsetY, RECT* pageRect, RECT* textRect);

// The page-break loop of a print job over the characters start..end. measure gives the next
// page's first character; the job draws the band, ends a page and starts the next one, and can be
// aborted. With page-range printing only pages from..to are drawn and broken. Returns the pages
// measured.
struct PrintPageOps {
    std::function<LONG(LONG start)> measure;
    std::function<void()> drawBand;
    std::function<void()> nextPage;  // end this page and start the next
    std::function<bool()> aborted;
};
int RtfRunPageLoop(LONG start, LONG end, BOOL pageRange, int fromPage, int toPage,
                   const PrintPageOps& ops);

// ---- The printer chosen for the run ----

// TRUE once a printer dialog was confirmed (or RtfSavePrinter ran).
BOOL RtfHasSavedPrinter();
// Keeps the printer's name, output file and page layout for the later dialogs of the run.
void RtfSavePrinter(const QPrinter* printer);
// A new printer set up as the saved one (high resolution); NULL when none was chosen.
std::unique_ptr<QPrinter> RtfCreateSavedPrinter();
// Forgets the saved printer (the editor's end).
void RtfFreePrinterSettings();
// The printer's device name, copied when its page format is applied; empty before.
QString RtfPrinterDeviceName();
// The saved dialog flags, from-page and to-page (0xFFFF until chosen).
DWORD RtfSavedPrintFlags();
int RtfSavedFromPage();
int RtfSavedToPage();

// ---- Printing ----

// The printer dialog (owner: the editor), then the job. 0 in every case.
int RtfPrint(QWidget* owner, QTextEdit* edit, QWidget* ruler, const QString& caption);
// The printer dialog in setup form; on OK the printer is kept and its page applied. 0.
int RtfPrintSetup(QWidget* owner, QTextEdit* edit, QWidget* ruler);
// The saved printer's paper and orientation into the printer's page record and, with an editor
// and a ruler, into the ruler's page and the editor's wrap width. A4 without a saved printer.
void RtfApplyPrinterPage(QTextEdit* edit, QWidget* ruler);
// Prints the text onto the printer, which it takes and deletes: the margins are the ruler's, the
// range the whole text or the selection, pages from..to with pageRange. A failure to start the
// job is shown in a message box with the caption. An aborted job leaves no output file (an
// existing one is kept whole). Returns the pages printed; 0 when nothing was printed.
int RtfPrintPages(QWidget* owner, QTextEdit* edit, QWidget* ruler, const QString& caption,
                  QPrinter* printer, BOOL pageRange, BOOL selection, BOOL collate, BOOL toFile,
                  int fromPage, int toPage, int copies);

// ---- The abort dialog ----

// The abort procedure of the running job: dispatches the waiting events; FALSE once the job is
// aborted. TRUE when no job runs.
BOOL AbortProc(QPainter* hdc, int code);
// The abort dialog's procedure: WM_INITDIALOG focuses Cancel (TRUE); WM_COMMAND aborts the job
// (TRUE); other messages FALSE.
platform::LRESULT AbortDlg(QWidget* dialog, UINT msg, platform::WPARAM wParam,
                           platform::LPARAM lParam);
// The running job's abort dialog; NULL when no job runs.
QWidget* RtfAbortDialog();
// TRUE after the running (or last) job was aborted.
BOOL RtfPrintAborted();
