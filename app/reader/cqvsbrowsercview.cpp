/*
 * Hosts the browser control as a child widget that fills the view, and sends menu commands, keys
 * and focus on to it. The constructor registers the view with its document. OnInitialUpdate then
 * makes the control once through InitControl, applies the saved colour theme and restores the tree
 * pane. OnCommand handles a few commands itself and forwards listed id ranges unchanged.
 * OnUpdateCommand turns the control's flag bits into menu and toolbar state. Printing the tree
 * pane runs RunPrintJob, which calls OnPreparePrinting for the page count, then OnBeginPrinting,
 * OnPrint once per page and OnEndPrinting, with m_pPrintTree re-read from the control at each
 * stage.
 */
#include "app/reader/cqvsbrowsercview.h"

#include "app/reader/cmainframe.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/cqvsbrowserdoc.h"
#include "app/control/cbrowserworkspace.h"
#include "app/res/commandids.h"
#include "common/qvs_common.h"
#include "platform/qtstring.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
// ---- popups: printing the tree pane ----
#include "app/control/syscolors.h"

#include <QFontMetrics>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTreeWidget>
#include <memory>
// ---- end popups ----

#include <algorithm>
#include <iterator>

namespace {

// Child id passed to the control's Create.
constexpr UINT kControlId = 610;

// Bounds are inclusive at both ends, so {439, 439} is the single id 439.
struct IdRange {
    UINT first;
    UINT last;
};

// True when id lies in any range of [begin, end), false for an empty table; 450 fails kForwarded
// because it falls between {449, 449} and {451, 457}.
bool InRanges(UINT id, const IdRange* begin, const IdRange* end)
{
    return std::any_of(begin, end, [id](const IdRange& r) { return id >= r.first && id <= r.last; });
}

// Ids the view passes unchanged to the control.
constexpr IdRange kForwarded[] = {
    {401, 403}, {408, 428}, {430, 431}, {439, 439}, {445, 447}, {449, 449}, {451, 457},
    {460, 472}, {476, 489}, {491, 493}, {495, 495}, {501, 507}, {509, 517}, {520, 527},
    {530, 540}, {551, 553}, {555, 555}, {558, 570}, {574, 576}, {581, 584}, {680, 682},
};

// Ids whose state the control answers.
constexpr IdRange kControlStates[] = {
    {1, 99}, {400, 403}, {408, 428}, {430, 437}, {439, 440}, {443, 457}, {460, 517},
    {520, 527}, {530, 540}, {551, 553}, {555, 555}, {558, 570}, {574, 576}, {581, 584},
    {590, 596}, {598, 598}, {680, 682},
};

// Pairs a theme name as stored in the settings with the command id that applies that theme.
struct ThemeName {
    const char* name;
    UINT id;
};

constexpr ThemeName kThemeNames[] = {
    {"QVS_IDM_COLOR_DEEP_BLUE1", 561}, {"QVS_IDM_COLOR_DEEP_BLUE2", 562},
    {"QVS_IDM_COLOR_DEEP_BLUE3", 563}, {"QVS_IDM_COLOR_DEEP_GREEN1", 558},
    {"QVS_IDM_COLOR_DEEP_GREEN2", 559}, {"QVS_IDM_COLOR_DEEP_GREEN3", 560},
    {"QVS_IDM_COLOR_DEEP_PURPLE1", 564}, {"QVS_IDM_COLOR_DEEP_PURPLE2", 565},
    {"QVS_IDM_COLOR_APPLE_GREEN", 566}, {"QVS_IDM_COLOR_MILKY_YELLOW", 567},
    {"QVS_IDM_COLOR_RICE_WHITE", 576}, {"QVS_IDM_COLOR_WATERMELON_YELLOW", 575},
    {"QVS_IDM_COLOR_DEEP_PURPLE_GRAPE", 574}, {"QVS_IDM_COLOR_MILKY_PINK", 568},
    {"QVS_IDM_COLOR_BLUE", 521}, {"QVS_IDM_COLOR_GREEN", 522},
    {"QVS_IDM_COLOR_PURPLE", 523}, {"QVS_IDM_COLOR_SILVER", 527},
    {"QVS_IDM_COLOR_YELLOW", 524}, {"QVS_IDM_COLOR_PINK", 525},
    {"QVS_IDM_COLOR_ORANGE", 526}, {"QVS_IDM_COLOR_SYSTEM", 520},
};

}  // namespace

// StrongFocus lets the view take focus by click or tab; focusInEvent then passes that focus on to
// the control.
CQvsBrowserCView::CQvsBrowserCView(CMainFrame* frame, CQvsBrowserDoc* document)
    : QWidget(frame), m_pFrame(frame), m_pDocument(document)
{
    setObjectName(QStringLiteral("QvsBrowserView"));
    setFocusPolicy(Qt::StrongFocus);
    if (m_pDocument)
        m_pDocument->AddView(this);
}

// RemoveView comes last so the document keeps its link to the view while the control shuts down.
CQvsBrowserCView::~CQvsBrowserCView()
{
    // The view's destruction closes the table and the view once more, then the control's window.
    ForwardCommand(ID_FILE_CLOSE_ALL);
    if (m_ctrl.HasWindow())
        m_ctrl.DestroyWindow();
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

// Exact, case-sensitive linear search; any unknown or empty name falls back to the deep blue 1
// command.
UINT CQvsBrowserCView::ThemeCommandOfName(const QString& name)
{
    for (const ThemeName& theme : kThemeNames) {
        if (name == QLatin1String(theme.name))
            return theme.id;
    }
    return ID_VIEW_COLOR_DEEP_BLUE1;
}

BOOL CQvsBrowserCView::ForwardCommand(UINT id)
{
    return m_ctrl.ExecuteCommand(id);
}

// A second call only clears the document's modified flag and returns TRUE. The first call clears
// the flag even when creation fails. Theme, default view and tree pane are set up only when the
// control's window exists. The result is always what Create returned.
BOOL CQvsBrowserCView::InitControl()
{
    if (m_ctrl.HasWindow()) {
        if (m_pDocument)
            m_pDocument->SetModifiedFlag(FALSE);
        return TRUE;
    }
    const BOOL created = m_ctrl.Create(this, kControlId);
    if (created) {
        m_ctrl.setGeometry(rect());
        m_ctrl.show();
    }
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(FALSE);
    m_pPrintTree = m_ctrl.TreeWindow();
    if (!m_ctrl.HasWindow())
        return created;

    char16_t buffer[QV_SETTING_TEXT_SIZE] = {};
    qv_GetColorName(buffer);
    // The chosen command is stored in theApp before it runs, so the rest of the program sees the
    // current theme.
    theApp.m_nCurrentColorCommand = ThemeCommandOfName(platform::toQString(buffer));
    if (CBrowserWorkspace* workspace = m_ctrl.Workspace())
        workspace->OpenDefaultView();
    // Applied after OnDefaultView has opened, so the theme reaches that view as well.
    m_ctrl.ExecuteCommand(theApp.m_nCurrentColorCommand);
    m_ctrl.RestoreTreePaneState();
    return created;
}

void CQvsBrowserCView::ResizeControl()
{
    if (m_ctrl.HasWindow())
        m_ctrl.resize(size());
}

// The title is reset before the control exists, so the document title is set even when creation
// fails.
void CQvsBrowserCView::OnInitialUpdate()
{
    if (m_pDocument)
        m_pDocument->ResetTitle();
    InitControl();
}

// True means the command was handled here; false lets the caller offer it elsewhere. For example,
// 410 is forwarded (range 408–428) but 429 returns false. ID_HELP_FILE is taken and does nothing.
bool CQvsBrowserCView::OnCommand(UINT id)
{
    if (id == ID_HELP_ABOUT) {
        theApp.OnAppAbout();
        return true;
    }
    if (id == ID_VIEW_SET_FONT) {
        theApp.OnSetFont();
        return true;
    }
    if (id == ID_FILE_PRINT || id == 443 || id == 444) {
        m_ctrl.PrintTreePane(id);
        return true;
    }
    if (id == ID_VIEW_MAXIMIZE_WORK_AREA) {
        if (m_pFrame)
            m_pFrame->ToggleFullScreen();
        return true;
    }
    if (id == ID_HELP_FILE)
        return true;
    if (id == ID_VIEW_ESCAPE) {
        OnEscape();
        return true;
    }
    if (InRanges(id, std::begin(kForwarded), std::end(kForwarded))) {
        ForwardCommand(id);
        return true;
    }
    return false;
}

// Ids that none of the branches name get a default-constructed state. For an id in kControlStates,
// a flag value of 9 gives disabled and checked: bit 1 set disables, bit 8 set checks.
CommandUiState CQvsBrowserCView::OnUpdateCommand(UINT id)
{
    CommandUiState state;
    if ((id >= ID_TREE_LEVEL_FIRST && id <= ID_TREE_LEVEL_LAST) || id == ID_VIEW_ESCAPE) {
        state = {true, true, false};
    } else if (id == ID_VIEW_MAXIMIZE_WORK_AREA) {
        state = {true, true, m_pFrame && m_pFrame->IsFullScreen()};
    } else if (id == ID_FILE_PRINT) {
        // Print follows the enabled bit of command 443, one of the two tree-print commands
        // OnCommand sends to PrintTreePane.
        state = {true, (m_ctrl.GetCommandState(443) & 1) == 0, false};
    } else if (InRanges(id, std::begin(kControlStates), std::end(kControlStates))) {
        const UINT flags = m_ctrl.GetCommandState(id);
        state = {true, (flags & 1) == 0, (flags & 8) != 0};
    }
    return state;
}

// An editable document is closed first; only without one does Escape leave full screen. Otherwise
// it does nothing.
void CQvsBrowserCView::OnEscape()
{
    if (m_ctrl.HasWindow() && m_ctrl.IsDocumentEditable())
        ForwardCommand(ID_DOC_CLOSE);
    else if (m_pFrame && m_pFrame->IsFullScreen())
        m_pFrame->ToggleFullScreen();
}

// Skipped while minimised so the control is not shrunk to a collapsed size.
void CQvsBrowserCView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!isMinimized())
        ResizeControl();
}

// Paints the background only before the control exists; once it does, the control covers the whole
// view.
void CQvsBrowserCView::OnDraw(QPainter* dc)
{
    if (!m_ctrl.HasWindow())
        dc->fillRect(rect(), palette().color(QPalette::Base));
}

void CQvsBrowserCView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    OnDraw(&painter);
}

void CQvsBrowserCView::focusInEvent(QFocusEvent* event)
{
    if (m_ctrl.HasWindow())
        m_ctrl.setFocus();
    else
        QWidget::focusInEvent(event);
}

// Clipboard and undo shortcuts are tested first, so they still work while a mouse button is held.
// Every other key then maps to kDropKey. Shift+Delete must come before plain Delete.
// Ctrl+Shift+Insert matches paste first.
UINT CQvsBrowserCView::KeyCommand(int key, Qt::KeyboardModifiers modifiers, bool mouseDown)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    if ((shift && key == Qt::Key_Insert) || (ctrl && key == Qt::Key_V))
        return ID_DOC_PASTE;
    if ((ctrl && key == Qt::Key_C) || (ctrl && key == Qt::Key_Insert))
        return ID_DOC_COPY;
    if ((shift && key == Qt::Key_Delete) || (ctrl && key == Qt::Key_X))
        return ID_DOC_CUT;
    if (ctrl && key == Qt::Key_Z)
        return ID_DOC_UNDO;
    if (mouseDown)
        return kDropKey;
    if (key == Qt::Key_Escape)
        return ID_DOC_CLOSE;
    if (key == Qt::Key_Delete)
        return ID_DOC_DELETE;
    return 0;
}

// Unmapped keys get the widget's default handling; kDropKey is swallowed.
void CQvsBrowserCView::keyPressEvent(QKeyEvent* event)
{
    const bool mouseDown = QApplication::mouseButtons() & (Qt::LeftButton | Qt::RightButton);
    const UINT id = KeyCommand(event->key(), event->modifiers(), mouseDown);
    if (id == 0)
        QWidget::keyPressEvent(event);
    else if (id != kDropKey)
        ForwardCommand(id);
}

// ---- popups: printing the tree pane ----

namespace {

// Returns a*b/c rounded half away from zero, using a 64-bit product; -1 when c is 0. For example,
// (5, 3, 2) gives 8, (-5, 3, 2) gives -8, and (16, 600, 96) gives 100.
int printMulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long p = static_cast<long long>(a) * b;
    const long long half = (c < 0 ? -c : c) / 2;
    return static_cast<int>(((p < 0) != (c < 0)) ? (p - half) / c : (p + half) / c);
}

// The tree's font for a printer of dpiY dots per inch: its pixel height plus 2, scaled from 96.
QFont printFontOf(const QWidget* tree, int dpiY)
{
    // A font sized in points is turned into pixels first. For example, 9 pt on a 96 dpi screen is
    // 12 px; adding 2 gives 14, which becomes 88 px at 600 dpi. max(1, …) guards the -1 or 0 that
    // printMulDiv can return.
    QFont font = tree->font();
    int pixels = font.pixelSize();
    if (pixels <= 0)
        pixels = qRound(font.pointSizeF() * tree->logicalDpiY() / 72.0);
    font.setPixelSize(std::max(1, printMulDiv(std::abs(pixels) + 2, dpiY, 96)));
    return font;
}

// 16 pixels per line at 96 dpi, so 100 at 600 dpi.
int lineHeightOf(int dpiY)
{
    return printMulDiv(16, dpiY, 96);
}

}  // namespace

// Two lines are subtracted because OnPrint leaves row 0 blank and puts the footer on the last
// line; a 6600-pixel area with 100-pixel lines gives 64. A height of zero or less returns 1 before
// any division.
int CQvsBrowserCView::LinesPerPage(const RECT& area, int lineHeight)
{
    if (lineHeight <= 0)
        return 1;
    // An area lower than three lines still prints one item per page.
    return std::max(std::abs((area.bottom - area.top) / lineHeight) - 2, 1);
}

// Rejects a missing or invalid printer with a message. The page count rounds up: 130 items at 64
// per page gives 3 pages, and an empty tree gives 0. Direct and preview jobs skip the dialog, and
// the dialog's maximum is never below its minimum.
BOOL CQvsBrowserCView::OnPreparePrinting(CPrintInfo* info)
{
    if (!info)
        return FALSE;
    m_pPrintTree = m_ctrl.TreeWindow();
    auto* tree = qobject_cast<QTreeWidget*>(m_pPrintTree);
    const int items = CountTreeItems(tree);
    QPrinter* printer = info->m_pPrinter;
    if (!printer || !printer->isValid()) {
        m_ctrl.ShowMessageBox(
            QStringLiteral("Failed to create printer DC, have you got a default printer setup?"),
            QString(), 0);
        return FALSE;
    }
    const int lineHeight = lineHeightOf(printer->logicalDpiY());
    info->m_rectDraw = RECT{0, 0, printer->width(), printer->height()};
    const int perPage = LinesPerPage(info->m_rectDraw, lineHeight);
    info->m_nMaxPage = UINT(items / perPage + (items % perPage ? 1 : 0));

    if (info->m_bDirect || info->m_bPreview)
        return TRUE;
    QPrintDialog dialog(printer, this);
    dialog.setMinMax(int(info->m_nMinPage), std::max(int(info->m_nMaxPage), int(info->m_nMinPage)));
    return m_ctrl.DoModalDialog(&dialog) == QDialog::Accepted ? TRUE : FALSE;
}

// m_pPrintTree is re-read after print mode has begun on the control.
void CQvsBrowserCView::OnBeginPrinting(QPainter*, CPrintInfo*)
{
    m_ctrl.BeginTreePrint();
    m_pPrintTree = m_ctrl.TreeWindow();
}

void CQvsBrowserCView::OnPrepareDC(QPainter*, CPrintInfo*)
{
}

// Each page draws the footer on its last line, then its share of items from row 1, indented two
// 'A' widths on each side. Each line is filled with the tree's base colour before PrintItem draws
// on it. save/restore keep the font and background mode from leaking into the next page.
void CQvsBrowserCView::OnPrint(QPainter* dc, CPrintInfo* info)
{
    if (!dc || !info || !dc->device())
        return;
    m_pPrintTree = m_ctrl.TreeWindow();
    auto* tree = qobject_cast<QTreeWidget*>(m_pPrintTree);
    if (!tree)
        return;
    const int items = CountTreeItems(tree);
    dc->save();
    dc->setBackgroundMode(Qt::TransparentMode);

    const int dpiY = dc->device()->logicalDpiY();
    const QFont font = printFontOf(tree, dpiY);
    dc->setFont(font);
    const int lineHeight = lineHeightOf(dpiY);
    const RECT& area = info->m_rectDraw;

    const QString footer = QStringLiteral("Page %1 of %2").arg(info->m_nCurPage).arg(info->m_nMaxPage);
    dc->drawText(QRect(area.left, area.bottom - lineHeight, area.right - area.left, lineHeight),
                 Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, footer);

    const int charWidth = QFontMetrics(font, dc->device()).horizontalAdvance(QLatin1Char('A'));
    const int perPage = LinesPerPage(area, lineHeight);
    // 64-bit so a large page number times the lines per page cannot overflow; page 3 at 64 per
    // page skips the first 128 items.
    const long long first = static_cast<long long>(perPage) * (info->m_nCurPage - 1);
    const long long end = first + perPage;
    HTREEITEM item = tree->topLevelItem(0);
    long long index = 0;
    for (; item && index < first; ++index)
        item = GetNextPrintItem(tree, item);

    const COLORREF background = ToColorRef(tree->palette().color(QPalette::Base));
    for (int row = 1; item && index < items && index < end; ++index, ++row) {
        const RECT line{area.left + 2 * charWidth, area.top + row * lineHeight,
                        area.right - 2 * charWidth, area.top + (row + 1) * lineHeight};
        FillRectWithColor(dc, line.left, line.top, line.right, line.bottom, background);
        PrintItem(tree, item, dc, line, this);
        item = GetNextPrintItem(tree, item);
    }
    dc->restore();
}

void CQvsBrowserCView::OnEndPrinting(QPainter*, CPrintInfo*)
{
    m_ctrl.EndTreePrint();
}

// OnPreparePrinting has already rejected a null or invalid printer, so printer is dereferenced
// only after that check. fromPage 0 means no start was chosen and becomes 1; toPage 0 means print
// to the end. An empty range, such as a tree with 0 pages, returns TRUE without printing.
BOOL CQvsBrowserCView::RunPrintJob(CPrintInfo* info)
{
    if (!OnPreparePrinting(info))
        return FALSE;
    QPrinter* printer = info->m_pPrinter;
    UINT first = std::max(info->m_nMinPage, UINT(std::max(printer->fromPage(), 1)));
    UINT last = info->m_nMaxPage;
    if (printer->toPage() > 0)
        last = std::min(last, UINT(printer->toPage()));
    if (first > last)
        return TRUE;
    QPainter dc;
    if (!dc.begin(printer))
        return FALSE;
    OnBeginPrinting(&dc, info);
    for (UINT page = first; page <= last; ++page) {
        // Every page after the first starts a new sheet, and the draw area is reset because
        // OnPrint reads it.
        if (page != first)
            printer->newPage();
        info->m_nCurPage = page;
        info->m_rectDraw = RECT{0, 0, printer->width(), printer->height()};
        OnPrepareDC(&dc, info);
        OnPrint(&dc, info);
    }
    OnEndPrinting(&dc, info);
    dc.end();
    return TRUE;
}

// High-resolution printer for the system default; null when there is none.
std::unique_ptr<QPrinter> CQvsBrowserCView::CreatePrinterDC()
{
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (defaultPrinter.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(defaultPrinter, QPrinter::HighResolution);
}

// With no printer, OnPreparePrinting shows its message and the job ends; the unique_ptr owns the
// printer until the job is done.
void CQvsBrowserCView::OnFilePrint()
{
    const std::unique_ptr<QPrinter> printer = CreatePrinterDC();
    CPrintInfo info;
    info.m_pPrinter = printer.get();
    RunPrintJob(&info);
}

void CQvsBrowserCView::OnFilePrintPreview()
{
    const std::unique_ptr<QPrinter> printer = CreatePrinterDC();
    // Called only for its message about the missing printer.
    if (!printer) {
        CPrintInfo info;
        OnPreparePrinting(&info);
        return;
    }
    QPrintPreviewDialog dialog(printer.get(), this);
    // Each repaint of the preview reruns the whole job; m_bPreview makes it skip the print dialog.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
        CPrintInfo info;
        info.m_pPrinter = target;
        info.m_bPreview = 1;
        RunPrintJob(&info);
    });
    m_ctrl.DoModalDialog(&dialog);
}

// ---- end popups ----
