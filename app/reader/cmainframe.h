// The reader's main window: menu bar, toolbar, accelerators, the start-page timer, full-screen
// mode and the command prompts and tooltips.
#pragma once

#include "app/reader/cthemedmenu.h"
#include "platform/types.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QTimer>

class CGUI_ToolBar;
class CQvsBrowserCView;
class CQvsBrowserDoc;
class QAction;
class QMenu;
class QMenuBar;

// What the start-page timer does when it fires.
struct StartPageStep {
    enum Kind {
        Nothing,          // show nothing; the HTML pane keeps its page
        ShowSaved,        // current page = the saved page, shown
        ShowContentsFirst,  // current page = "index2.htm", then the chapter 500 ms later
        ShowChapterInFrame  // second firing: the saved page into the contents page's "bible" frame
    };
    Kind kind = Nothing;
    QString page;          // the page to show
    QString nextTarget;    // the application's next target frame afterwards
    int restartMs = 0;     // > 0: start the timer again
};

// The start-page decision from the saved page, the "index2" flag, the pending target frame and
// the shown translation.
StartPageStep DecideStartPage(const QString& savedPage, bool index2, const QString& nextTarget,
                              int translation);

class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    CMainFrame();
    ~CMainFrame() override;

    // Builds the view, toolbar, accelerators and the start-page timer; FALSE when the toolbar or
    // its buttons cannot be made.
    BOOL Create(CQvsBrowserDoc* document);
    CQvsBrowserCView* View() const { return m_pView; }
    CGUI_ToolBar* ToolBar() const { return m_wndToolBar; }

    // A new menu bar from menu 128 with the command icons; the caller installs it.
    QMenuBar* BuildThemedMenu();
    // Installs the menu bar (the frame owns it from then on).
    void SetMenuBar(QMenuBar* bar);

    void ToggleFullScreen();
    BOOL IsFullScreen() const { return m_bFullScreen; }
    void SetFullScreen(BOOL on);
    BOOL IsMaximizedBefore() const { return m_bMaximizedBefore; }

    // The prompt (forTooltip FALSE) or tooltip of a command 400 to 599 from the control's
    // strings; FALSE for other ids.
    BOOL GetCommandText(UINT id, QString& text, BOOL forTooltip);
    // The status prompt of a command; the string table's text for ids outside 400 to 599.
    QString GetMessageString(UINT id);
    // The tooltip of a toolbar button, at most 79 characters.
    QString GetToolTipText(UINT id);
    // The tooltip part of a command string (after its last line break), cut to 79 characters.
    static QString ToolTipOf(const QString& commandString);

    // Runs a command from a menu, button or accelerator: the view first, then the application.
    void OnCommand(UINT id);
    // Refreshes the enabled and checked state of the actions of one menu, or of the toolbar.
    void UpdateMenuStates(QMenu* menu);
    void UpdateToolbarStates();
    // The state of one command as the frame shows it.
    bool CommandEnabled(UINT id, bool* checked = nullptr);
    // The title is the application name; the document's title is never added.
    void OnUpdateFrameTitle();
    // The start-page timer's work.
    void OnStartPageTimer();
    // True while the start-page timer has yet to show the saved page (or, with the two-frame
    // contents, the saved chapter after the contents): a page shown before then is replaced.
    bool IsStartPagePending() const { return m_startPageTimer.isActive(); }

    BOOL m_bClosing = 0;
    CGUI_ToolBar* m_wndToolBar = nullptr;
    // ---- menus: themed menu bar ----
    // Builds the menu bar and measures its items; its popups live as long as the frame.
    CThemedMenu m_menu;
    // ---- end menus ----

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void UpdateAction(QAction* action);
    QAction* MakeAction(UINT id, const QString& text, QObject* parent);

    CQvsBrowserCView* m_pView = nullptr;
    QTimer m_startPageTimer;  // a child named "startPageTimer"
    bool m_bStartPageBegun = false;  // the timer has taken its first step
    int m_nFrameWaits = 0;  // times the chapter step waited for the contents page to load
    QTimer m_idleTimer;
    BOOL m_bFullScreen = 0;
    BOOL m_bMaximizedBefore = 0;
    QRect m_rcNormal;
    bool m_bShown = false;  // set by the first show
};
