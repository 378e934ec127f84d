// Printing the editor's text: the printer chosen for the run, the printer dialogs, the page layout
// from the ruler's margins and the page-by-page job.
#include "app/panes/editprint.h"

#include "app/panes/editprint_abort.h"
#include "app/panes/ruler.h"
#include "app/res/stringtable.h"
#include "platform/files.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Resource ids of the job's document name and of the text shown when the job cannot start; resText
// falls back to the built-in text when the lookup returns 0.
constexpr UINT IDS_PRINT_DOCNAME = 10027;
constexpr UINT IDS_PRINT_STARTDOC = 10035;

// What the last confirmed printer dialog chose: the stand-in of its DEVMODE and DEVNAMES.
struct SavedPrinter {
    QString printerName;  // empty: the PDF writer
    QString outputFile;
    QPrinter::OutputFormat format = QPrinter::NativeFormat;
    QPageLayout layout;
};

// Null until a printer dialog is confirmed or RtfSavePrinter runs; applyPaper and
// RtfCreateSavedPrinter dereference it only after checking it.
std::unique_ptr<SavedPrinter> g_saved;
DWORD g_flags = PD_RETURNDC;
// 0xFFFF in both pages means no range was chosen; RtfPrint pre-fills the dialog's range only when
// both differ from it.
int g_fromPage = 0xFFFF;
int g_toPage = 0xFFFF;
// Empty until RtfApplyPrinterPage runs with a saved printer. It then holds the printer's name, or
// "PDF" when the saved name is empty.
QString g_deviceName;

// 1440 twips per inch, with the dpi clamped to at least 1 and rounded to the nearest twip.
// Example: 4960 px at 600 dpi gives 4960 * 1440 / 600 = 11904 twips.
int32_t toTwips(qreal pixels, int dpi)
{
    return int32_t(pixels * 1440.0 / std::max(1, dpi) + 0.5);
}

// The paper of a page size as the page record takes it: a standard code the record knows, else
// the size in millimetres (a printer reports tenths of millimetres).
void paperOf(const QPageSize& size, int32_t* code, int32_t* length, int32_t* width)
{
    *code = size.windowsId();
    *length = 0;
    *width = 0;
    // A paper id the page record knows is passed alone, with length and width 0; any other size
    // goes by code 0 and whole millimetres.
    if (PageKnowsPaper(*code))
        return;
    *code = 0;
    const QSizeF mm = size.size(QPageSize::Millimeter);
    // The size is taken in tenths of a millimetre, rounded, then truncated to millimetres.
    // Example: 210.0 x 297.0 mm gives 2100 and 2970 tenths, so width 210 and length 297. Sizes of
    // 1 mm or less leave both at 0.
    const int32_t lengthTenths = int32_t(mm.height() * 10 + 0.5);
    const int32_t widthTenths = int32_t(mm.width() * 10 + 0.5);
    if (lengthTenths > 10 && widthTenths > 10) {
        *length = lengthTenths / 10;
        *width = widthTenths / 10;
    }
}

// withPrinter must only be true while g_saved is set, because that branch reads its layout.
void applyPaper(PageSetup* page, bool withPrinter)
{
    if (!withPrinter) {
        PageSetPaper(9, 0, 0, page);
    } else {
        int32_t code, length, width;
        paperOf(g_saved->layout.pageSize(), &code, &length, &width);
        PageSetPaper(code, length, width, page);
        page->orientation = g_saved->layout.orientation() == QPageLayout::Landscape
                                ? PAGE_LANDSCAPE
                                : PAGE_PORTRAIT;
    }
    PageToTwips(page);
}

QString resText(UINT id, const char* fallback)
{
    QString text;
    if (LoadResString(id, text) == 0)
        text = QString::fromUtf8(fallback);
    return text;
}

// Restores the override cursor on every way out.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    void restore()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = true;
};

}  // namespace

// ---- Page layout ---------------------------------------------------------------------------

void RtfLayoutPage(const PageSetup* page, int32_t physicalWidth, int32_t physicalHeight,
                   int32_t offsetX, int32_t offsetY, RECT* pageRect, RECT* textRect)
{
    // Negative offsets count as 0. The page is the paper less an equal unprintable strip on each
    // side, and the margins are shifted by the offset because the rectangles are measured from the
    // printable corner. Example: width 11906, offsetX 340 and 1440 margins give page width 11226
    // and text from 1100 to 10126.
    offsetX = std::max(0, offsetX);
    offsetY = std::max(0, offsetY);
    const int32_t width = physicalWidth - 2 * offsetX;
    const int32_t height = physicalHeight - 2 * offsetY;
    *pageRect = RECT{0, 0, width, height};
    *textRect = *pageRect;
    const int32_t left = page->left.twips, right = page->right.twips;
    const int32_t top = page->top.twips, bottom = page->bottom.twips;
    // When the page is not at least an inch wider than both margins together, the text keeps the
    // full page width; the same holds for the height below.
    if (width > left + right + 1440) {
        textRect->left = std::max(0, left - offsetX);
        textRect->right = std::min(width, width - right + offsetX);
    }
    if (height > top + bottom + 1440) {
        textRect->top = std::max(0, top - offsetY);
        textRect->bottom = std::min(height, height - bottom + offsetY);
    }
}

// Pages before fromPage are measured but neither drawn nor broken, so the first printed page lands
// on the painter's first sheet. Example: from 2 to 3 over five pages draws page 2, breaks, draws
// page 3, then stops with 3 measured.
int RtfRunPageLoop(LONG start, LONG end, BOOL pageRange, int fromPage, int toPage,
                   const PrintPageOps& ops)
{
    int page = 1;
    int measured = 0;
    for (;;) {
        const LONG next = ops.measure(start);
        ++measured;
        const bool advanced = next > start;
        if (advanced) {
            if (!pageRange || page >= fromPage)
                ops.drawBand();
            // No break follows the last page of the range or the end of the text, so no blank
            // sheet trails the job.
            if (next < end && (!pageRange || (page >= fromPage && page <= toPage - 1)))
                ops.nextPage();
        }
        start = next;
        ++page;
        // Stopping when measure makes no progress keeps a line that fits no page from looping
        // forever.
        if ((pageRange && page > toPage) || !advanced || start >= end || ops.aborted())
            break;
    }
    return measured;
}

// ---- The printer chosen for the run --------------------------------------------------------

BOOL RtfHasSavedPrinter()
{
    return g_saved != nullptr;
}

void RtfSavePrinter(const QPrinter* printer)
{
    if (!printer)
        return;
    // The new record replaces the old one only once it is complete; a NULL printer leaves the old
    // one.
    auto saved = std::make_unique<SavedPrinter>();
    saved->printerName = printer->printerName();
    saved->outputFile = printer->outputFileName();
    saved->format = printer->outputFormat();
    saved->layout = printer->pageLayout();
    g_saved = std::move(saved);
}

std::unique_ptr<QPrinter> RtfCreateSavedPrinter()
{
    if (!g_saved)
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // An empty name or PDF format selects the PDF writer with the saved file. A named printer gets
    // an output file only when one was saved.
    if (g_saved->format == QPrinter::PdfFormat || g_saved->printerName.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(g_saved->outputFile);
    } else {
        printer->setPrinterName(g_saved->printerName);
        if (!g_saved->outputFile.isEmpty())
            printer->setOutputFileName(g_saved->outputFile);
    }
    printer->setPageLayout(g_saved->layout);
    return printer;
}

void RtfFreePrinterSettings()
{
    g_saved.reset();
}

QString RtfPrinterDeviceName()
{
    return g_deviceName;
}

DWORD RtfSavedPrintFlags()
{
    return g_flags;
}
int RtfSavedFromPage()
{
    return g_fromPage;
}
int RtfSavedToPage()
{
    return g_toPage;
}

// ---- Dialogs -------------------------------------------------------------------------------

void RtfApplyPrinterPage(QTextEdit* edit, QWidget* ruler)
{
    const bool withPrinter = g_saved != nullptr;
    // Without a saved printer, g_deviceName keeps whatever it held before.
    if (withPrinter)
        g_deviceName = g_saved->printerName.isEmpty() ? QStringLiteral("PDF") : g_saved->printerName;
    applyPaper(PageGetGlobal(), withPrinter);
    RulerData* data = RulerGetData(ruler);
    if (edit && data) {
        applyPaper(&data->page, withPrinter);
        RtfApplyTargetDevice(edit, ruler, data->wrapToPage);
    }
}

int RtfPrint(QWidget* owner, QTextEdit* edit, QWidget* ruler, const QString& caption)
{
    std::unique_ptr<QPrinter> printer = RtfCreateSavedPrinter();
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (g_fromPage != 0xFFFF && g_toPage != 0xFFFF)
        printer->setFromTo(g_fromPage, g_toPage);
    // The dialog's parent is the editor when there is one, else the owner.
    QPrintDialog dialog(printer.get(), edit ? static_cast<QWidget*>(edit) : owner);
    QAbstractPrintDialog::PrintDialogOptions options =
        QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile |
        QAbstractPrintDialog::PrintCollateCopies;
    if (RtfHasSelection(edit, nullptr))
        options |= QAbstractPrintDialog::PrintSelection;
    dialog.setOptions(options);
    dialog.setMinMax(1, 0xFFFF);
    if (dialog.exec() != QDialog::Accepted)
        return 0;

    // The choice is saved before the job runs, so a job that fails to start still leaves it for
    // the next dialog.
    RtfSavePrinter(printer.get());
    const bool pageRange = printer->printRange() == QPrinter::PageRange;
    const bool selection = printer->printRange() == QPrinter::Selection;
    // The flags are rebuilt on every run, so a range or selection from an earlier run does not
    // carry over.
    g_flags = PD_RETURNDC;
    if (pageRange)
        g_flags |= PD_PAGENUMS;
    if (selection)
        g_flags |= PD_SELECTION;
    if (printer->collateCopies())
        g_flags |= PD_COLLATE;
    if (printer->outputFormat() == QPrinter::PdfFormat)
        g_flags |= PD_PRINTTOFILE;
    // Resetting to 0xFFFF when no range was printed makes the next dialog open without one.
    g_fromPage = pageRange ? printer->fromPage() : 0xFFFF;
    g_toPage = pageRange ? printer->toPage() : 0xFFFF;
    RtfApplyPrinterPage(edit, ruler);
    // release() hands the printer to RtfPrintPages, which deletes it.
    RtfPrintPages(owner, edit, ruler, caption, printer.release(), pageRange, selection,
                  (g_flags & PD_COLLATE) != 0, (g_flags & PD_PRINTTOFILE) != 0, g_fromPage,
                  g_toPage, 1);
    return 0;
}

int RtfPrintSetup(QWidget* owner, QTextEdit* edit, QWidget* ruler)
{
    std::unique_ptr<QPrinter> printer = RtfCreateSavedPrinter();
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The margins have one place, the ruler's page (which the page setup sheet edits and the
    // job prints with): the printer's page shows them, and what is typed there goes back to it.
    RulerData* data = RulerGetData(ruler);
    QMarginsF shown;
    if (data) {
        // Twips / 20 = points; a 1440-twip margin shows as 72 pt.
        printer->setPageMargins(QMarginsF(data->page.left.twips, data->page.top.twips,
                                          data->page.right.twips, data->page.bottom.twips) /
                                    20.0,
                                QPageLayout::Point);
        // This reads back what the printer holds after setting them, and the later comparison is
        // against these values. A dialog confirmed without edits therefore leaves the ruler's
        // twips untouched.
        shown = printer->pageLayout().margins(QPageLayout::Point);
    }
    // The printer dialog, so that the printer itself can be chosen; no range to print.
    QPrintDialog dialog(printer.get(), owner);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    const QMarginsF typed = printer->pageLayout().margins(QPageLayout::Point);
    if (data && typed != shown) {
        const auto keep = [](PageMeasure* m, qreal points) {
            // Points * 20 back to twips, keeping each measure's own unit; 72 pt becomes 1440
            // twips.
            TwipsToMeasure(m, int32_t(std::lround(points * 20.0)), m->unit);
        };
        keep(&data->page.left, typed.left());
        keep(&data->page.top, typed.top());
        keep(&data->page.right, typed.right());
        keep(&data->page.bottom, typed.bottom());
    }
    RtfSavePrinter(printer.get());
    RtfApplyPrinterPage(edit, ruler);
    return 0;
}

// ---- The job -------------------------------------------------------------------------------

int RtfPrintPages(QWidget* owner, QTextEdit* edit, QWidget* ruler, const QString& caption,
                  QPrinter* printerDC, BOOL pageRange, BOOL selection, BOOL, BOOL, int fromPage,
                  int toPage, int)
{
    // The printer is owned from the first line, so every early return deletes it.
    std::unique_ptr<QPrinter> printer(printerDC);
    RulerData* data = RulerGetData(ruler);
    // A non-null abort dialog means a job is already running, and a second one is refused.
    if (!printer || !edit || RtfAbortDialog() || !data)
        return 0;

    WaitCursor cursor;
    RtfClearAbort();
    printer->setDocName(resText(IDS_PRINT_DOCNAME, "Document"));
    // With the full page, the painter's origin is the paper's corner; the translate below moves it
    // to the printable area.
    printer->setFullPage(true);

    // A file is written under a temporary name and renamed over the target once the job is
    // complete, so that an aborted or failed job leaves no half-written file.
    const QString target = printer->outputFileName();
    QString temporary;
    // The temporary sits in the target's own directory so the final std::rename does not cross
    // filesystems.
    if (!target.isEmpty()) {
        const QFileInfo info(target);
        temporary = QString::fromStdString(platform::makeTempFile(
            info.absolutePath().toStdString(), "." + info.fileName().toStdString() + ".",
            ".part"));
        if (!temporary.isEmpty())
            printer->setOutputFileName(temporary);
    }
    auto dropTemporary = [&] {
        if (!temporary.isEmpty())
            std::remove(temporary.toLocal8Bit().constData());
    };

    QPainter painter;
    // A file target without a temporary refuses to start rather than write over the target
    // directly.
    if ((!target.isEmpty() && temporary.isEmpty()) || !painter.begin(printer.get())) {
        cursor.restore();
        const QString device = target.isEmpty() ? printer->printerName() : target;
        QString text = resText(IDS_PRINT_STARTDOC, "Printing could not start on %s.");
        // For file output the message names the target file, not the printer.
        text.replace(QStringLiteral("%s"), device);
        QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner);
        box.exec();
        dropTemporary();
        return 0;
    }

    QWidget* abortDialog = RtfCreateAbortDialog(owner);
    if (!abortDialog) {
        // The job already began on the painter, so it is aborted before end() and the temporary
        // removed.
        printer->abort();
        painter.end();
        dropTemporary();
        return 0;
    }
    abortDialog->show();
    cursor.restore();

    const int dpiX = printer->resolution();
    const int dpiY = printer->resolution();
    QPageLayout layout = printer->pageLayout();
    layout.setUnits(QPageLayout::Point);
    const QMarginsF unprintable = layout.minimumMargins();
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    // Points * 20 = twips; an 18 pt unprintable strip gives an offset of 360.
    const int32_t offsetX = int32_t(unprintable.left() * 20);
    const int32_t offsetY = int32_t(unprintable.top() * 20);
    RECT pageRect, textRect;
    RtfLayoutPage(&data->page, toTwips(paper.width(), dpiX), toTwips(paper.height(), dpiY),
                  offsetX, offsetY, &pageRect, &textRect);
    // World coordinates in twips from the printable area's corner.
    painter.scale(dpiX / 1440.0, dpiY / 1440.0);
    // Applied after the scale, so the shift is in twips.
    painter.translate(std::max(0, offsetX), std::max(0, offsetY));

    FORMATRANGE fr;
    fr.hdc = &painter;
    fr.hdcTarget = printer.get();
    fr.rcPage = pageRect;
    fr.chrg.cpMin = 0;
    fr.chrg.cpMax = -1;
    LONG end = RtfGetTextLength(edit);
    CHARRANGE sel;
    // With a selection, the range is narrowed to it; otherwise cpMax -1 and end cover the whole
    // text.
    if (selection && RtfHasSelection(edit, &sel) && sel.cpMin <= sel.cpMax) {
        // The selection alone, not the text from its start up to the selection's end.
        fr.chrg.cpMin = sel.cpMin;
        fr.chrg.cpMax = sel.cpMax;
        end = sel.cpMax;
    }

    int printed = 0;
    bool aborted = false;
    PrintPageOps ops;
    ops.measure = [&](LONG start) {
        // Every page starts from the full text rectangle; only the first character changes.
        fr.rc = textRect;
        fr.chrg.cpMin = start;
        return RtfFormatRange(edit, FALSE, &fr);
    };
    ops.drawBand = [&] {
        RtfDisplayBand(edit, &fr.rc);
        ++printed;
    };
    ops.nextPage = [&] {
        printer->newPage();
        // Events are dispatched after every page break, so Cancel in the abort dialog is seen
        // between pages.
        aborted = !AbortProc(&painter, 0);
    };
    ops.aborted = [&] { return aborted || RtfPrintAborted(); };
    RtfRunPageLoop(fr.chrg.cpMin, end, pageRange, fromPage, toPage, ops);
    // Frees the layout cached on the editor during measuring.
    RtfFormatRange(edit, TRUE, nullptr);

    // One more pass catches a Cancel pressed during the last page.
    aborted = aborted || !AbortProc(&painter, 0);
    if (aborted)
        printer->abort();
    painter.end();
    if (!temporary.isEmpty()) {
        // On abort or a failed rename the partial file is removed and the count becomes 0. An
        // existing target is replaced only by a successful rename.
        if (aborted || std::rename(temporary.toLocal8Bit().constData(),
                                   target.toLocal8Bit().constData()) != 0) {
            dropTemporary();
            printed = 0;
        }
    }
    RtfDestroyAbortDialog();
    return aborted ? 0 : printed;
}
