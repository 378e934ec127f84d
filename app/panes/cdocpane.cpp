// The document pane: its window, its children and the switching between them by the mode word.
#include "app/panes/cdocpane.h"

#include "app/control/cquorvanectrl.h"
#include "app/control/paneframes.h"
#include "app/control/syscolors.h"
#include "app/panes/ctablepane.h"
#include "app/panes/findreplace.h"
#include "app/panes/rtfeditor.h"
#include "app/panes/ruler.h"
#include "common/qvs_common.h"

#include <QPainter>
#include <QTextEdit>

#include <unistd.h>

namespace {

// Exact mode words, not masks: IsValidPaneMode compares for equality, so a combination such as 0x3
// is rejected although 0x1 and 0x2 are both listed, while 0xF03000 is accepted whole beside its
// single bits 0x1000 and 0x2000.
constexpr DWORD kValidModes[] = {
    0x1,      0x2,      0x10,     0x20,     0x40,      0x1000,    0x2000,    0x100000,
    0x200000, 0x400000, 0x800000, 0xF03000, 0x2000000, 0x4000000, 0x1000000, 0x80000000,
    0x4000,   0x8000,   0x10000,  0x20000,  0x40000,   0x80000,
};

// Only the left 8 pixels of the border strip are painted, and only when it has that much.
bool HasBorderStrip(const RECT& r)
{
    // Needs a height of at least 1 and a width above 8: a strip 8 pixels wide fails, one 9 wide
    // passes.
    return r.bottom - r.top >= 1 && r.right - r.left > 8;
}

// Control ids given to the viewer's window in OnCreate and to the ruler in CreateEditor.
constexpr UINT kViewerId = 129;
constexpr UINT kRulerId = 130;

// Always 8 pixels wide from the strip's left edge at its full height; callers check HasBorderStrip
// first.
QRect BorderStripRect(const RECT& r)
{
    return QRect(r.left, r.top, 8, r.bottom - r.top);
}

}  // namespace

BOOL IsValidPaneMode(DWORD mode)
{
    // Linear search of the table above; 1 on the first exact match, 0 otherwise.
    for (DWORD valid : kValidModes) {
        if (mode == valid)
            return 1;
    }
    return 0;
}

// ---- Construction and the window ----------------------------------------------------------------

CDocPane::CDocPane()
{
    // The children live inside the pane's window; until it exists they are hidden.
    for (QWidget* child : {static_cast<QWidget*>(&m_htmlPane), static_cast<QWidget*>(&m_recordView),
                           static_cast<QWidget*>(&m_viewer), static_cast<QWidget*>(&m_wndFormatBar)}) {
        child->setParent(this);
        child->hide();
    }
    setFocusPolicy(Qt::ClickFocus);
    // Each construction stores the registered find-and-replace message id in the shared global.
    g_nFindReplaceMessage = RegisterFindReplaceMessage();
}

CDocPane::~CDocPane()
{
    // Order matters: the cached copy goes first, then DestroyWindow runs OnDestroy (which destroys
    // the editor and its data) while the pane still has its window; the descriptor and any editor
    // data left are released last.
    SetCachedText(nullptr);
    DestroyWindow();
    m_viewer.m_pOwner = nullptr;
    if (m_hFile != -1) {
        ::close(m_hFile);
        m_hFile = -1;
    }
    if (m_pEditorData) {
        FreeGlobalPointer(m_pEditorData);
        m_pEditorData = nullptr;
    }
}

BOOL CDocPane::Create(QWidget* parent, UINT id)
{
    if (m_bHasWindow)
        return FALSE;
    setParent(parent);
    platform::setWindowId(this, int32_t(id));
    // Set before OnCreate so that code reached from it sees a window (CreateEditor and
    // CreateRecordList refuse without one); on refusal OnDestroy undoes what was made and the flag
    // is cleared.
    m_bHasWindow = true;
    if (OnCreate() == -1) {
        OnDestroy();
        m_bHasWindow = false;
        return FALSE;
    }
    return TRUE;
}

BOOL CDocPane::DestroyWindow()
{
    if (!m_bHasWindow)
        return FALSE;
    OnDestroy();
    m_bHasWindow = false;
    hide();
    // A pane floating in the rollup must not go down with it.
    setParent(nullptr);
    return TRUE;
}

int CDocPane::OnCreate()
{
    // The editor's target device: the ruler and page setup wrap the text to the printable width
    // of a pane that carries it.
    setProperty("RTFTargetDC", true);
    // The viewer gets a window only while its window class is registered, as the program does at
    // start with its own viewer control.
    m_viewer.Create(this, kViewerId);
    return 0;
}

void CDocPane::OnDestroy()
{
    // Tears down the children but keeps the member objects; the record view is only hidden and
    // unlinked, while the ruler window is deleted and the format bar pointer cleared.
    if (m_pOwner)
        FindReplaceClose(&m_pOwner->m_findReplace.hDlg);
    CloseViewer();
    m_hRecordList = nullptr;
    m_recordView.hide();
    DestroyEditor();
    m_hFormatBar = nullptr;
    delete m_hRuler.data();
    m_hRuler = nullptr;
    setProperty("RTFTargetDC", QVariant());
}

BOOL CDocPane::CreateEditor()
{
    if (!m_bHasWindow)
        return FALSE;
    // A second call keeps the existing editor and reports success.
    if (m_hRichEdit)
        return TRUE;
    QTextEdit* edit = RtfCreateEditor(this);
    if (!edit)
        return FALSE;
    m_hRichEdit = edit;
    // DestroyEditor has released and freed the data of an earlier editor.
    m_pEditorData = RtfOleDataCreate(edit, this);
    // The filters on the editor and its viewport route its mouse and drop events to eventFilter.
    edit->installEventFilter(this);
    edit->viewport()->installEventFilter(this);
    edit->setAcceptDrops(m_bEditable != 0);
    // Queued: the editor reports selection changes in the middle of replacing its document,
    // when its cursor cannot be read yet.
    auto selectionChanged = [this] {
        // A queued call can arrive after DestroyEditor has cleared the pointer; then the
        // notification is dropped.
        if (!m_hRichEdit)
            return;
        platform::NMHDR header{m_hRichEdit, 0, EN_SELCHANGE};
        platform::LRESULT result = 0;
        OnNotify(0, &header, &result);
    };
    connect(edit, &QTextEdit::selectionChanged, this, selectionChanged, Qt::QueuedConnection);
    connect(edit, &QTextEdit::cursorPositionChanged, this, selectionChanged, Qt::QueuedConnection);

    // The toolbar object outlives each editor, so its buttons are added only by the first
    // CreateEditor.
    if (m_wndFormatBar.actions().isEmpty()) {
        struct Button { UINT id; const char* label; };
        static const Button kButtons[] = {
            {530, "Font"}, {531, "Color"}, {532, "A-"}, {533, "A+"}, {535, "B"}, {536, "I"},
            {537, "U"},    {538, "S"},     {539, "x2"}, {540, "x^2"}, {551, "Left"},
            {552, "Center"}, {553, "Right"}, {555, "Bullets"},
        };
        for (const Button& b : kButtons)
            m_wndFormatBar.AddCommandButton(b.id, QString::fromLatin1(b.label));
    }
    m_hFormatBar = &m_wndFormatBar;
    // The ruler is kept across editors and made only when none exists yet.
    if (!m_hRuler)
        m_hRuler = RulerCreate(this, kRulerId);
    PlaceEditor();
    ApplyBackgroundColor();
    UpdateFormatBar();
    UpdateAlignmentButtons();
    LayoutChildren(TRUE);
    return TRUE;
}

void CDocPane::DestroyEditor()
{
    QTextEdit* edit = m_hRichEdit;
    // Cleared before anything is freed, so queued selection callbacks and other code stop using
    // the editor at once.
    m_hRichEdit = nullptr;
    // The data names the editor: it goes with it, so that a later editor starts its own.
    if (m_pEditorData) {
        RtfOleRelease(static_cast<RtfOleData*>(m_pEditorData));
        FreeGlobalPointer(m_pEditorData);
        m_pEditorData = nullptr;
    }
    if (edit) {
        edit->setAcceptDrops(false);
        delete edit;
    }
    // The toolbar is hidden, not destroyed; OnDestroy clears its pointer.
    if (m_hFormatBar)
        m_wndFormatBar.hide();
}

BOOL CDocPane::CreateRecordList()
{
    if (!m_bHasWindow)
        return FALSE;
    // Reuses the member record view; the list is only linked and given its id, so repeated calls
    // keep succeeding.
    m_hRecordList = &m_recordView;
    platform::setWindowId(&m_recordView, CRecordView2::kControlId);
    ApplyBackgroundColor();
    LayoutChildren(TRUE);
    return TRUE;
}

// ---- Modes and children -------------------------------------------------------------------------

bool CDocPane::IsViewerActive() const
{
    return (m_dwMode & m_dwViewerModes) && GetViewerWnd();
}

BOOL CDocPane::RequestMode(DWORD mode)
{
    const DWORD old = m_dwMode;
    if (!HasHtmlView())
        SetMode(mode);
    m_nRequestedMode = mode;
    return m_dwMode != old;
}

DWORD CDocPane::SetMode(DWORD mode)
{
    // Returns the current word unchanged for an invalid or equal mode.
    if (mode == m_dwMode || !IsValidPaneMode(mode))
        return m_dwMode;
    const DWORD old = m_dwMode;
    constexpr DWORD kHtml = DocModeHtml | DocModeHtmlAltMask;
    // Within one kind of view the same child stays in front: no new layout is needed.
    const bool sameView =
        ((old & m_dwViewerModes) && (mode & m_dwViewerModes) && GetViewerWnd()) ||
        ((old & DocModeEditorMask) && (mode & DocModeEditorMask)) ||
        ((mode & DocModeHtmlAltMask) && (old & kHtml)) ||
        ((old & DocModeWindowMask) && (mode & DocModeWindowMask));
    m_dwMode = mode;
    if (!sameView) {
        if (m_pOwner)
            InvalidateRectBorder(m_pOwner, m_pOwner->BottomPaneRect(), 2);
        LayoutChildren(FALSE);
    }
    return m_dwMode;
}

QWidget* CDocPane::GetActiveChildWnd() const
{
    // Precedence when several tests could apply: viewer, editor, record list, mode window, HTML
    // view. A viewer mode without a viewer window matches none of the others and yields NULL.
    if (IsViewerActive())
        return GetViewerWnd();
    if (IsEditorMode())
        return m_hRichEdit;
    if (m_dwMode & DocModeRecordList)
        return m_hRecordList;
    if (IsWindowMode())
        return m_hModeWnd;
    if (IsHtmlMode())
        return m_hHtmlView;
    return nullptr;
}

BOOL CDocPane::SetFocusToChild(QWidget* window)
{
    if (!window)
        return 0;
    window->setFocus();
    return 1;
}

void CDocPane::ToggleHtmlAndViewer()
{
    if (!HasHtmlView())
        return;
    // The two flags stay opposite: from both 0, the first call chooses the viewer and the next the
    // HTML page. SetMode is called directly, bypassing the HTML guard of RequestMode.
    m_bViewerChosen = !m_bViewerChosen;
    m_bHtmlShown = !m_bViewerChosen;
    if (m_bHtmlShown) {
        SetMode(DocModeHtml);
        RenderRecordPage();
    } else {
        SetMode(DocModeViewer);
        m_viewer.ShowStatus();
    }
}

void CDocPane::ToggleHtmlAndRecordView()
{
    if (!HasHtmlView())
        return;
    // Clears the viewer choice, so the alternative to the HTML page is now the record list.
    m_bViewerChosen = 0;
    m_bHtmlShown = !m_bHtmlShown;
    if (m_bHtmlShown) {
        SetMode(DocModeHtml);
        RenderRecordPage();
    } else {
        SetMode(DocModeRecordList);
    }
}

void CDocPane::RenderRecordPage()
{
    if (!m_pOwner)
        return;
    // Nothing happens unless the owner's table pane window is a CTablePane.
    if (auto* table = qobject_cast<CTablePane*>(m_pOwner->TablePaneWindow()))
        table->RenderRecordHtml();
}

BOOL CDocPane::CloseViewer()
{
    if (!GetViewerWnd())
        return 0;
    m_viewer.DestroyWindow();
    return 1;
}

void CDocPane::LayoutChildren(BOOL)
{
    if (!m_pOwner)
        return;
    // The argument is ignored; every call lays out all children the same way.
    QWidget* active = GetActiveChildWnd();
    const QRect client = rect();
    // Every child of another mode is moved to the client area and hidden, so that switching
    // back needs no new placement and nothing of the old view shows beside the new one.
    auto place = [&](QWidget* child) {
        // The editor is left to PlaceEditor, which stacks it below the toolbar and ruler.
        if (!child || child == m_hRichEdit.data())
            return;
        child->setGeometry(client);
        child->setVisible(child == active);
    };
    place(m_hModeWnd);
    place(GetViewerWnd());
    place(m_hHtmlView);
    place(m_hRecordList);
    PlaceEditor();
    if (active)
        active->update();
}

void CDocPane::PlaceEditor()
{
    // Toolbar, ruler and editor are stacked from the top, and a height counts only while shown.
    // Example: pane 300 high, bar 30, ruler 20 gives the editor a top of 50 and a height of 250;
    // outside editor mode all three are hidden.
    const bool shown = IsEditorMode() && m_hRichEdit;
    int top = 0;
    if (m_hFormatBar) {
        const int h = m_hFormatBar->sizeHint().height();
        m_hFormatBar->setGeometry(0, top, width(), h);
        m_hFormatBar->setVisible(shown);
        if (shown)
            top += h;
    }
    if (m_hRuler) {
        const int h = m_hRuler->sizeHint().height();
        m_hRuler->setGeometry(0, top, width(), h);
        m_hRuler->setVisible(shown);
        if (shown)
            top += h;
    }
    if (m_hRichEdit) {
        // Clamped at 0 so that a pane lower than the bars does not give a negative height.
        m_hRichEdit->setGeometry(0, top, width(), std::max(0, height() - top));
        m_hRichEdit->setVisible(shown);
    }
}

// ---- Colours and texts --------------------------------------------------------------------------

void CDocPane::ApplyBackgroundColor()
{
    if (!m_pOwner)
        return;
    const QColor pane = ToQColor(m_pOwner->GetPaneColor());
    if (m_hRichEdit) {
        if (HasBorderStrip(m_rcBorderStrip))
            update(BorderStripRect(m_rcBorderStrip));
        // The rollup takes the system window colour, not the pane colour.
        if (QWidget* rollup = m_pOwner->SearchRollup())
            RollupSetBackgroundColor(rollup, SysColorRef(SysColor::Window));
        QPalette pal = m_hRichEdit->palette();
        pal.setColor(QPalette::Base, pane);
        m_hRichEdit->setPalette(pal);
    }
    if (m_hRecordList) {
        QPalette pal = m_hRecordList->palette();
        pal.setColor(QPalette::Base, pane);
        pal.setColor(QPalette::Window, pane);
        m_hRecordList->setPalette(pal);
        m_hRecordList->update();
    }
}

void CDocPane::SetCachedText(const char16_t* text)
{
    // An equal non-empty text keeps the existing copy without reallocating.
    if (text && *text && m_pszCachedText && qv_StrCompare(text, m_pszCachedText) == 0)
        return;
    qv_Free(m_pszCachedText);
    m_pszCachedText = nullptr;
    if (!text || !*text)
        return;
    const int32_t length = qv_StrLen(text);
    // One extra unit for the terminator; if allocation fails the pane simply holds no copy.
    auto* copy = static_cast<char16_t*>(qv_Malloc(int32_t((length + 1) * sizeof(char16_t))));
    if (copy)
        qv_StrCopy(copy, text);
    m_pszCachedText = copy;
}

// ---- Qt events ----------------------------------------------------------------------------------

void CDocPane::OnSize()
{
    LayoutChildren(TRUE);
}

void CDocPane::OnPaint()
{
    QPainter painter(this);
    // With an active child only the border strip is painted in the pane colour; with none, the
    // whole client area takes the system window colour.
    if (GetActiveChildWnd()) {
        if (m_pOwner && HasBorderStrip(m_rcBorderStrip))
            painter.fillRect(BorderStripRect(m_rcBorderStrip), ToQColor(m_pOwner->GetPaneColor()));
    } else {
        painter.fillRect(rect(), SysQColor(SysColor::Window));
    }
}

void CDocPane::OnSetFocus()
{
    if (m_pOwner) {
        QWidget* saved = m_pOwner->FocusBeforeModal();
        // Focus saved before a modal is given back first, if it lies inside the owner and is not
        // the pane itself; then the active child; otherwise the owner is told.
        if (saved && saved != this && m_pOwner->isAncestorOf(saved)) {
            saved->setFocus();
            return;
        }
    }
    if (SetFocusToChild(GetActiveChildWnd()))
        return;
    if (m_pOwner)
        m_pOwner->OnChildFocus(this, TRUE);
}

void CDocPane::resizeEvent(QResizeEvent*)
{
    OnSize();
}

void CDocPane::paintEvent(QPaintEvent*)
{
    OnPaint();
}

void CDocPane::focusInEvent(QFocusEvent*)
{
    OnSetFocus();
}

void CDocPane::mousePressEvent(QMouseEvent*)
{
    // The pane only takes focus on click; focusInEvent then passes it on to the active child.
    setFocus();
}
