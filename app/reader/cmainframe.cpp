#include "app/reader/cmainframe.h"

#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/panes/chtmlpane.h"
#include "app/reader/cgui_toolbar.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/cqvsbrowsercview.h"
#include "app/reader/cqvsbrowserdoc.h"
#include "app/res/commandids.h"
#include "app/res/menus.h"
#include "app/res/stringtable.h"
#include "common/qvs_common.h"
#include "platform/qtstring.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QShortcut>
#include <QWebEnginePage>

namespace {

constexpr int kStartPageDelayMs = 2000;
constexpr int kChapterDelayMs = 500;
// How often the chapter step waits for the contents page: a page whose recording cannot start
// (no sound device) may never end its load, and the chapter then goes all the same.
constexpr int kMaxFrameWaits = 20;
constexpr int kIdleUpdateMs = 250;
constexpr int kMaxToolTip = 79;

bool HtmlPaneLoading(CQuorvaneCtrl& ctrl)
{
    CHtmlPane* html = ctrl.Workspace() ? ctrl.Workspace()->HtmlView() : nullptr;
    return html && html->Host().Page() && html->Host().Page()->isLoading();
}

}  // namespace

StartPageStep DecideStartPage(const QString& savedPage, bool index2, const QString& nextTarget,
                              int translation)
{
    StartPageStep step;
    if (savedPage.isEmpty())
        return step;
    if (index2) {
        if (nextTarget == QLatin1String("bible")) {
            step.kind = StartPageStep::ShowChapterInFrame;
            step.page = savedPage;
        } else if (savedPage.contains(u'B') && translation != 4) {
            step.kind = StartPageStep::ShowContentsFirst;
            step.page = QStringLiteral("index2.htm");
            step.nextTarget = QStringLiteral("bible");
            step.restartMs = kChapterDelayMs;
        } else {
            step.kind = StartPageStep::ShowSaved;
            step.page = savedPage;
        }
        return step;
    }
    if (savedPage != QLatin1String("index.htm") && !savedPage.contains(QLatin1String(".mp3"))) {
        step.kind = StartPageStep::ShowSaved;
        step.page = savedPage;
    }
    return step;
}

CMainFrame::CMainFrame()
{
    setObjectName(QStringLiteral("QvsBrowserFrame"));
    m_startPageTimer.setParent(this);
    m_startPageTimer.setObjectName(QStringLiteral("startPageTimer"));
    m_startPageTimer.setSingleShot(true);
    connect(&m_startPageTimer, &QTimer::timeout, this, &CMainFrame::OnStartPageTimer);
    connect(&m_idleTimer, &QTimer::timeout, this, [] { theApp.OnIdle(0); });
}

CMainFrame::~CMainFrame()
{
    m_startPageTimer.stop();
    m_idleTimer.stop();
    // The view (a child) goes before the frame's widgets: its destruction still routes commands.
    delete m_pView;
    m_pView = nullptr;
}

BOOL CMainFrame::Create(CQvsBrowserDoc* document)
{
    // Window placement: maximised once shown (showEvent), so the window manager fits the frame,
    // caption included, to the available screen; placing the client area on the whole screen
    // would push the caption above it. The normal size is what restoring gives.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        resize(available.size() * 3 / 4);
        move(available.center() - rect().center());
    } else {
        resize(1000, 700);
    }
    m_bFullScreen = 0;
    m_bMaximizedBefore = 0;

    m_wndToolBar = new CGUI_ToolBar(this);
    m_wndToolBar->setObjectName(QStringLiteral("QvsBrowserToolBar"));
    if (!m_wndToolBar->LoadTrueColorToolBar(22, 128, 0, 209))
        return FALSE;
    for (UINT id : ToolbarButtons()) {
        if (id == 0) {
            m_wndToolBar->AddSeparator(12);
            continue;
        }
        QAction* action = MakeAction(id, QString(), m_wndToolBar);
        action->setIcon(m_wndToolBar->ButtonIcon(id));
        m_wndToolBar->addAction(action);
    }
    m_wndToolBar->SetButtonSize(30, 30, 22);
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    for (const AcceleratorEntry& accel : AcceleratorTable()) {
        auto* shortcut = new QShortcut(QKeySequence(accel.key), this);
        const UINT id = accel.id;
        connect(shortcut, &QShortcut::activated, this, [this, id] { OnCommand(id); });
    }

    m_pView = new CQvsBrowserCView(this, document);
    setCentralWidget(m_pView);
    OnUpdateFrameTitle();

    m_startPageTimer.start(kStartPageDelayMs);
    m_idleTimer.start(kIdleUpdateMs);
    return TRUE;
}

QAction* CMainFrame::MakeAction(UINT id, const QString& text, QObject* parent)
{
    auto* action = new QAction(text, parent);
    action->setData(id);
    action->setStatusTip(GetMessageString(id));
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    return action;
}

QMenuBar* CMainFrame::BuildThemedMenu()
{
    // ---- menus: themed menu bar ----
    CThemedMenu::s_bXpStyleClassic = 1;
    CThemedMenu::s_bXpStyleThemed = 1;
    m_menu.LoadMenu(128);
    for (const MenuIconEntry& icon : MenuIconTable())
        m_menu.SetItemIcon(QString(), icon.id, int(icon.bitmap));
    auto* bar = qobject_cast<QMenuBar*>(m_menu.Detach());
    if (!bar)
        bar = new QMenuBar();
    connect(bar, &QMenuBar::triggered, this, [this](QAction* action) {
        if (const UINT id = CThemedMenu::ItemCommandId(action))
            OnCommand(id);
    });
    // Opening a popup: the command states first, then the records follow the items.
    auto prepare = [this](auto&& self, QWidget* menu) -> void {
        for (QAction* action : menu->actions()) {
            if (QMenu* popup = action->menu()) {
                connect(popup, &QMenu::aboutToShow, this, [this, popup] {
                    UpdateMenuStates(popup);
                    if (CThemedMenu::IsThemedPopup(popup))
                        CThemedMenu::UpdateMenu(popup);
                });
                self(self, popup);
            } else if (const UINT id = CThemedMenu::ItemCommandId(action)) {
                action->setStatusTip(GetMessageString(id));
            }
        }
    };
    prepare(prepare, bar);
    return bar;
    // ---- end menus ----
}

void CMainFrame::SetMenuBar(QMenuBar* bar)
{
    setMenuBar(bar);
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_bShown)
        return;
    m_bShown = true;
    // Window managers map a window at the size it asks for and ignore a maximised state given
    // before it is mapped; asked once the window is on the screen, they maximise it.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !m_bFullScreen)
            showMaximized();
    });
}

void CMainFrame::ToggleFullScreen()
{
    SetFullScreen(!IsFullScreen());
}

void CMainFrame::SetFullScreen(BOOL on)
{
    m_bFullScreen = on ? 1 : 0;
    if (on) {
        m_bMaximizedBefore = isMaximized() ? 1 : 0;
        if (!m_bMaximizedBefore)
            m_rcNormal = geometry();
        if (menuBar())
            menuBar()->hide();
        showFullScreen();
    } else {
        if (menuBar())
            menuBar()->show();
        if (m_bMaximizedBefore) {
            showMaximized();
        } else {
            showNormal();
            if (m_rcNormal.isValid())
                setGeometry(m_rcNormal);
        }
    }
}

BOOL CMainFrame::GetCommandText(UINT id, QString& text, BOOL forTooltip)
{
    text.clear();
    if (id < 400 || id > 599)
        return FALSE;
    if (m_pView && m_pView->Control().HasWindow())
        text = m_pView->Control().GetPromptString(id);
    const qsizetype brk = text.lastIndexOf(u'\n');
    if (text.isEmpty() || brk < 0)
        return TRUE;
    text = forTooltip ? text.mid(brk + 1) : text.left(brk);
    return TRUE;
}

QString CMainFrame::GetMessageString(UINT id)
{
    QString text;
    if (GetCommandText(id, text, FALSE))
        return text;
    // The framework's own: the part of the string before its first line break.
    LoadResString(id, text);
    const qsizetype brk = text.indexOf(u'\n');
    return brk >= 0 ? text.left(brk) : text;
}

QString CMainFrame::ToolTipOf(const QString& commandString)
{
    const qsizetype brk = commandString.lastIndexOf(u'\n');
    return (brk >= 0 ? commandString.mid(brk + 1) : commandString).left(kMaxToolTip);
}

QString CMainFrame::GetToolTipText(UINT id)
{
    QString text;
    if (id >= 400 && id <= 599) {
        if (m_pView && m_pView->Control().HasWindow())
            text = m_pView->Control().GetPromptString(id);
    } else {
        // Outside the control's range the tooltip control loads the string itself.
        LoadResString(id, text);
    }
    return ToolTipOf(text);
}

void CMainFrame::OnCommand(UINT id)
{
    if (m_pView && m_pView->OnCommand(id))
        return;
    switch (id) {
    case ID_APP_EXIT:
        close();
        return;
    case ID_VIEW_TOOLBAR:
        if (m_wndToolBar)
            m_wndToolBar->setVisible(!m_wndToolBar->isVisible());
        return;
    case ID_FILE_NEW:
        if (CQvsBrowserDoc* doc = m_pView ? m_pView->GetDocument() : nullptr; doc && doc->OnNewDocument())
            m_pView->OnInitialUpdate();
        return;
    case ID_FILE_OPEN:
        theApp.OnFileOpen();
        return;
    case ID_FILE_PRINT_SETUP: {
        QPrinter printer;
        QPageSetupDialog dialog(&printer, this);
        dialog.exec();
        return;
    }
    case ID_RESERVED_702:
        theApp.NoOpHandler0();
        return;
    default:
        if (id >= ID_WEB_PAGE_1 && id <= ID_WEB_PAGE_5)
            theApp.OpenWebPage(id);
        return;
    }
}

bool CMainFrame::CommandEnabled(UINT id, bool* checked)
{
    bool mark = false;
    bool enabled = false;
    const CommandUiState state = m_pView ? m_pView->OnUpdateCommand(id) : CommandUiState{};
    if (state.handled) {
        enabled = state.enabled;
        mark = state.checked;
    } else if (id == ID_VIEW_TOOLBAR) {
        enabled = true;
        mark = m_wndToolBar && m_wndToolBar->isVisible();
    } else {
        enabled = id == ID_APP_EXIT || id == ID_FILE_NEW || id == ID_FILE_OPEN ||
                  id == ID_FILE_PRINT_SETUP || id == ID_RESERVED_702 ||
                  (id >= ID_WEB_PAGE_1 && id <= ID_WEB_PAGE_5);
    }
    if (checked)
        *checked = mark;
    return enabled;
}

void CMainFrame::UpdateAction(QAction* action)
{
    bool ok = false;
    const UINT id = action->data().toUInt(&ok);
    if (!ok || id == 0)
        return;
    bool checked = false;
    const bool enabled = CommandEnabled(id, &checked);
    action->setEnabled(enabled);
    if (action->isCheckable() || checked) {
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

void CMainFrame::UpdateMenuStates(QMenu* menu)
{
    if (!menu)
        return;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (!action->menu())
            UpdateAction(action);
    }
}

void CMainFrame::UpdateToolbarStates()
{
    if (!m_wndToolBar)
        return;
    const QList<QAction*> actions = m_wndToolBar->actions();
    for (QAction* action : actions) {
        UpdateAction(action);
        // The texts come from the control, which exists only after the view's first update.
        if (const UINT id = action->data().toUInt())
            action->setToolTip(GetToolTipText(id));
    }
}

void CMainFrame::OnUpdateFrameTitle()
{
    if (m_pView && m_pView->GetDocument())
        m_pView->GetDocument()->SetMainWindowTitle();
}

void CMainFrame::OnStartPageTimer()
{
    m_startPageTimer.stop();
    if (!m_pView)
        return;
    // A message box of the start (a missing database) runs the timer inside the start, whose
    // theme step would then replace the saved page by the contents: it comes after the start.
    if (!theApp.m_bStartDone) {
        m_startPageTimer.start(kChapterDelayMs);
        return;
    }
    CQuorvaneCtrl& ctrl = m_pView->Control();
    // A page the reader went to before the timer came stays.
    if (!m_bStartPageBegun && ctrl.HasShownReaderPage())
        return;
    m_bStartPageBegun = true;
    ctrl.NoteReaderPageShown();
    const QString saved = ctrl.m_strStartPage;
    if (saved.isEmpty())
        return;
    char16_t buffer[QV_SETTING_TEXT_SIZE] = {};
    qv_GetIndex2(buffer);
    theApp.m_bIndex2 = platform::toQString(buffer) == QLatin1String("on") ? 1 : 0;
    const StartPageStep step =
        DecideStartPage(saved, theApp.m_bIndex2, theApp.m_strNextTargetFrame, theApp.m_nTranslation);
    if (step.kind == StartPageStep::Nothing)
        return;
    // The chapter goes into a frame of the contents page, which a busy machine may still be
    // loading after the delay: the frame would then be looked for in the page before, and the
    // contents' own frames would load their first chapter over the one sent.
    if (step.kind == StartPageStep::ShowChapterInFrame && HtmlPaneLoading(ctrl) &&
        m_nFrameWaits < kMaxFrameWaits) {
        ++m_nFrameWaits;
        m_startPageTimer.start(kChapterDelayMs);
        return;
    }
    ctrl.ShowWorkspacePage(step.page);
    theApp.m_strNextTargetFrame = step.nextTarget;
    if (step.restartMs > 0)
        m_startPageTimer.start(step.restartMs);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_pView) {
        // Closing the document now would disconnect under the running fetch: stop the query
        // and close once it has returned.
        QPointer<CMainFrame> self(this);
        if (m_pView->Control().DeferUntilProgressEnds([self] {
                if (self)
                    self->close();
            })) {
            event->ignore();
            return;
        }
    }
    m_bClosing = 1;
    if (m_pView) {
        CQuorvaneCtrl& ctrl = m_pView->Control();
        if (ctrl.HasWindow() && ctrl.IsDocPaneFloating())
            ctrl.ExecuteCommand(ID_DOC_PANE_FLOAT);
        if (CQvsBrowserDoc* doc = m_pView->GetDocument()) {
            if (!doc->SaveModified()) {
                m_bClosing = 0;
                event->ignore();
                return;
            }
            doc->OnCloseDocument();
        }
    }
    event->accept();
    // The frame is the program: rollups, dialogs and pop-ups that are still shown are separate
    // top-level windows and must not keep it running. The settings are saved when the main loop
    // has ended and the frame is destroyed.
    theApp.EndMainLoop();
}
