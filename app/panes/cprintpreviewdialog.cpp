// The print preview: pages formatted against the chosen printer and drawn zoomed to fit.
#include "app/panes/cprintpreviewdialog.h"

#include "app/control/cquorvanectrl.h"
#include "app/panes/ruler.h"
#include "common/qvs_common.h"

#include <QApplication>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTextEdit>

#include <algorithm>

namespace {

constexpr int kMargin = 4;
constexpr int kShadow = 4;

// Builds an 8 by 8 one-bit image with colour 1 black and colour 0 white, setting the pixels where
// x + y is odd, so tiling it shades the page shadow at half density.
QBrush greyPatternBrush()
{
    // 8 by 8, rows alternating 0x55 and 0xAA: every other pixel set.
    QImage pattern(8, 8, QImage::Format_Mono);
    pattern.setColorCount(2);
    pattern.setColor(0, qRgb(255, 255, 255));
    pattern.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            pattern.setPixel(x, y, ((x + y) % 2) ? 1 : 0);
    }
    // If the image could not be made, an empty brush is returned and the shadow fill then paints
    // nothing.
    if (pattern.isNull())
        return QBrush();
    return QBrush(QPixmap::fromImage(pattern));
}

// The printer's page in twips: the paper and the unprintable offsets.
void printerPage(QPrinter* printer, int32_t* width, int32_t* height, int32_t* offsetX,
                 int32_t* offsetY)
{
    // Paper pixels become twips as pixels * 1440 / dpi, rounded: 5100 pixels at 600 dpi give 12240
    // twips.
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    // The resolution is kept at 1 or more so the division cannot be by zero.
    const int dpi = std::max(1, printer->resolution());
    QPageLayout layout = printer->pageLayout();
    // Minimum margins are read in points; one point is 20 twips, hence the factor 20 below, with
    // negative results clamped to 0.
    layout.setUnits(QPageLayout::Point);
    const QMarginsF unprintable = layout.minimumMargins();
    *width = int32_t(paper.width() * 1440.0 / dpi + 0.5);
    *height = int32_t(paper.height() * 1440.0 / dpi + 0.5);
    *offsetX = std::max(0, int32_t(unprintable.left() * 20));
    *offsetY = std::max(0, int32_t(unprintable.top() * 20));
}

}  // namespace

CPrintPreviewDialog::CPrintPreviewDialog(CQuorvaneCtrl* owner)
    : QDialog(owner), m_pOwner(owner), m_brGrey(greyPatternBrush())
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setMinimumSize(150, 200);
    // paintEvent fills the whole client itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

CPrintPreviewDialog::~CPrintPreviewDialog()
{
    // EndFormatting runs before the page list is freed because it may still call into the editor
    // when a page was formatted.
    EndFormatting();
    m_pPageStarts = qv_EntryFree(m_pPageStarts);
}

BOOL CPrintPreviewDialog::OnInitDialog()
{
    // The dialog covers the primary screen from its top-left corner.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QRect(QPoint(0, 0), screen->size()));
    // Uses the editor, ruler and printer the caller set; with any of them missing StartFormatting
    // fails, m_nState stays 0 and every paint shows a blank white client.
    StartFormatting(m_hRichEdit, m_hRuler, nullptr, m_pPrinterDC, FALSE);
    UpdateCaption();
    setFocus();
    return FALSE;
}

BOOL CPrintPreviewDialog::StartFormatting(QTextEdit* edit, QWidget* ruler, QPainter* drawing,
                                          QPrinter* printer, BOOL selectionOnly)
{
    RulerData* data = RulerGetData(ruler);
    if (!edit || !printer || !data)
        return 0;
    m_hRichEdit = edit;
    m_hRuler = ruler;
    m_pPrinterDC = printer;
    // m_nEnd bounds the valid page starts; a selection-only preview lowers it to the selection's
    // end below.
    m_nEnd = RtfGetTextLength(edit);
    m_fr = FORMATRANGE{};
    m_fr.hdc = drawing;
    m_fr.hdcTarget = printer;
    int32_t width, height, offsetX, offsetY;
    printerPage(printer, &width, &height, &offsetX, &offsetY);
    // The text and page rectangles come from the ruler's page data laid onto the printer page in
    // twips.
    RtfLayoutPage(&data->page, width, height, offsetX, offsetY, &m_fr.rcPage, &m_rcText);
    m_fr.rc = m_rcText;
    m_fr.chrg.cpMin = 0;
    m_fr.chrg.cpMax = -1;
    CHARRANGE sel;
    if (selectionOnly && RtfHasSelection(edit, &sel)) {
        m_fr.chrg = sel;
        m_nEnd = sel.cpMax;
    }
    // Current and next start are equal, so CanGoNext stays false until the first paint has
    // formatted page 1 and learnt where page 2 begins.
    m_nCurrentStart = m_nNextStart = m_fr.chrg.cpMin;
    m_nPage = 1;
    m_nPagesKnown = 1;
    m_pPageStarts = qv_EntryFree(m_pPageStarts);
    const int32_t first = m_fr.chrg.cpMin;
    // Entry k of m_pPageStarts holds the first character of page k + 1; PreviousPage depends on
    // this numbering.
    m_pPageStarts = qv_EntryAdd(nullptr, &first, sizeof first, 20);
    m_nState = 1;
    return 1;
}

BOOL CPrintPreviewDialog::FormatPage(BOOL render)
{
    if (m_nState == 0 || m_nCurrentStart < 0 || m_nCurrentStart > m_nEnd)
        return 0;
    m_fr.chrg.cpMin = m_nCurrentStart;
    // m_pDrawDC is set only inside paintEvent, so a call from elsewhere measures the page without
    // drawing it.
    m_fr.hdc = m_pDrawDC;
    // State 2 tells EndFormatting that the editor must be told formatting has ended.
    m_nState = 2;
    if (m_pOwner)
        m_pOwner->DoWaitCursor(1);
    // The result is the first character of the following page.
    m_nNextStart = RtfFormatRange(m_hRichEdit, render && m_pDrawDC, &m_fr);
    // When a page consumes no text, m_nEnd drops to that point, so CanGoNext turns false and
    // paging cannot loop on an empty page.
    if (m_nNextStart <= m_nCurrentStart) {
        m_nEnd = m_nNextStart;
        QApplication::beep();
    }
    // Each page starts again from the full text rectangle, whatever the call left in m_fr.rc.
    m_fr.rc = m_rcText;
    if (m_pOwner)
        m_pOwner->DoWaitCursor(-1);
    return 1;
}

void CPrintPreviewDialog::EndFormatting()
{
    // Only state 2 needs the closing call; resetting to 0 turns off paging and blanks the preview.
    if (m_nState == 2 && m_hRichEdit)
        RtfFormatRange(m_hRichEdit, TRUE, nullptr);
    m_nState = 0;
}

BOOL CPrintPreviewDialog::CanGoNext() const
{
    // For example current start 0, next start 1800, end 5000: true; equal starts mean the page
    // made no progress.
    return m_nState != 0 && m_nNextStart >= 0 && m_nNextStart <= m_nEnd &&
           m_nNextStart != m_nCurrentStart;
}

BOOL CPrintPreviewDialog::CanGoPrevious() const
{
    return m_nState != 0 && m_pPageStarts && m_nPage > 1;
}

void CPrintPreviewDialog::NextPage()
{
    if (!CanGoNext()) {
        QApplication::beep();
        return;
    }
    ++m_nPage;
    m_nCurrentStart = m_nNextStart;
    // A start is recorded only the first time a page is reached: with three pages known, stepping
    // from page 1 to 2 adds nothing.
    if (m_nPage > m_nPagesKnown) {
        ++m_nPagesKnown;
        const int32_t start = m_nCurrentStart;
        // If the list cannot grow, the old list is kept.
        if (Entry* grown = qv_EntryAdd(m_pPageStarts, &start, sizeof start, 20))
            m_pPageStarts = grown;
    }
    UpdateCaption();
    // The synchronous repaint formats the new page and so finds the start of the page after it.
    repaint();
}

void CPrintPreviewDialog::PreviousPage()
{
    if (!CanGoPrevious()) {
        QApplication::beep();
        return;
    }
    // On page 3 this reads entry 1, the start of page 2.
    const auto* start = static_cast<const int32_t*>(qv_EntryGet(m_pPageStarts, m_nPage - 2));
    if (!start) {
        QApplication::beep();
        return;
    }
    --m_nPage;
    // The page being left becomes the next start, so Next is usable again before any repaint.
    m_nNextStart = m_nCurrentStart;
    m_nCurrentStart = *start;
    UpdateCaption();
    repaint();
}

BOOL CPrintPreviewDialog::OnCommand(UINT id)
{
    switch (id) {
    // Command 2 closes with result 0 and 443 with 443, letting the caller tell a print request
    // from a close; formatting ends first in both cases.
    case 2:
        EndFormatting();
        done(0);
        break;
    case ID_PRINT:
        EndFormatting();
        done(int(ID_PRINT));
        break;
    case IDC_PREVIOUS:
        PreviousPage();
        break;
    case IDC_NEXT:
        NextPage();
        break;
    default:
        break;
    }
    return TRUE;
}

UINT CPrintPreviewDialog::GetCommandState(UINT id) const
{
    switch (id) {
    case IDC_PREVIOUS:
        return CanGoPrevious() ? 0 : 1;
    case IDC_NEXT:
        return CanGoNext() ? 0 : 1;
    case ID_PRINT:
        return 0;
    default:
        return 1;
    }
}

QString CPrintPreviewDialog::Caption() const
{
    return QStringLiteral("Preview page %1 of '%2'").arg(m_nPage).arg(m_strTitle);
}

void CPrintPreviewDialog::UpdateCaption()
{
    setWindowTitle(Caption());
}

int CPrintPreviewDialog::ZoomPercent(int pageWidth, int pageHeight, int clientWidth,
                                     int clientHeight)
{
    const int availableWidth = std::max(clientWidth - 2 * kMargin, kMargin);
    const int availableHeight = std::max(clientHeight - 2 * kMargin, kMargin);
    if (pageWidth < 1 || pageHeight < 1)
        return 5;
    // Example: a page of 850 by 1100 pixels in a 600 by 800 client leaves 592 by 792; 592*100/850
    // = 69 and 792*100/1100 = 72, so 69; the 64-bit products cannot overflow.
    const int zoom = std::min(int(int64_t(availableWidth) * 100 / pageWidth),
                              int(int64_t(availableHeight) * 100 / pageHeight));
    return std::max(zoom, 5);
}

// ---- Events --------------------------------------------------------------------------------

void CPrintPreviewDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Initialisation waits for the first show so that the members the caller set after
    // construction are in place.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CPrintPreviewDialog::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // The zoom and the centring depend on the client size, so the page is drawn again.
    update();
    if (m_pOwner)
        m_pOwner->UpdateTopLevelWindow();
}

void CPrintPreviewDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect client = rect();
    p.fillRect(client, palette().color(QPalette::Dark));
    if (m_nState == 0 || !m_pPrinterDC) {
        p.fillRect(client, Qt::white);
        return;
    }
    int32_t width, height, offsetX, offsetY;
    printerPage(m_pPrinterDC, &width, &height, &offsetX, &offsetY);
    const int dpiX = std::max(1, logicalDpiX());
    const int dpiY = std::max(1, logicalDpiY());
    // Twips become screen pixels: 12240 twips at 96 dpi give 816 pixels.
    const int pageWidthPx = int(int64_t(width) * dpiX / 1440);
    const int pageHeightPx = int(int64_t(height) * dpiY / 1440);
    const int zoom = ZoomPercent(pageWidthPx, pageHeightPx, client.width(), client.height());
    const int w = pageWidthPx * zoom / 100;
    const int h = pageHeightPx * zoom / 100;
    const QRect page((client.width() - w) / 2, (client.height() - h) / 2, w, h);

    // The shadow is offset down and right by kShadow and the white page covers the rest, so only
    // its right and bottom strips show.
    p.fillRect(page.translated(kShadow, kShadow), m_brGrey);
    p.fillRect(page, Qt::white);
    // The border is drawn two pixels outside the page on every side.
    Frame3DBorder(&p, page.left() - 2, page.top() - 2, page.right() + 3, page.bottom() + 3, TRUE,
                  0);

    p.save();
    p.setClipRect(page);
    p.translate(page.topLeft());
    // Printer twips onto the zoomed page, from the printable area's corner.
    p.scale(qreal(w) / width, qreal(h) / height);
    p.translate(offsetX, offsetY);
    // The page is formatted anew on each paint, which also refreshes m_nNextStart for the paging
    // tests.
    m_pDrawDC = &p;
    FormatPage(TRUE);
    m_pDrawDC = nullptr;
    p.restore();
}

void CPrintPreviewDialog::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_End:
    case Qt::Key_Home:
        // Tab, End and Home are swallowed rather than passed to the dialog.
        return;
    case Qt::Key_PageUp:
        PreviousPage();
        return;
    case Qt::Key_PageDown:
        NextPage();
        return;
    case Qt::Key_P:
    case Qt::Key_F1:
        if (e->modifiers() & Qt::ControlModifier) {
            // The print command is queued, so the dialog closes only after this key event has
            // returned; Ctrl+F1 acts like Ctrl+P.
            QMetaObject::invokeMethod(this, [this] { OnCommand(ID_PRINT); }, Qt::QueuedConnection);
            return;
        }
        break;
    case Qt::Key_Escape:
        OnCommand(2);
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(e);
}

void CPrintPreviewDialog::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu menu(this);
    QAction* next = menu.addAction(QStringLiteral("Next Page\tPage Down"));
    next->setEnabled(CanGoNext());
    QAction* previous = menu.addAction(QStringLiteral("Previous Page\tPage Up"));
    previous->setEnabled(CanGoPrevious());
    menu.addSeparator();
    QAction* print = menu.addAction(QStringLiteral("Print...\tCtrl+P"));
    // The shortcut texts are labels only; the keys themselves are handled in keyPressEvent. Print
    // is always enabled, as GetCommandState reports.
    QAction* chosen = menu.exec(e->globalPos());
    if (chosen == next)
        OnCommand(IDC_NEXT);
    else if (chosen == previous)
        OnCommand(IDC_PREVIOUS);
    else if (chosen == print)
        OnCommand(ID_PRINT);
}

void CPrintPreviewDialog::reject()
{
    // Any other close, such as the title bar button, ends formatting and returns 0 in the same way
    // as Escape.
    OnCommand(2);
}
