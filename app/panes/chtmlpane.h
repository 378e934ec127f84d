// CHtmlPane: the child window that shows the program's HTML pages (chapter pages, tables of
// contents, read-aloud pages) in the web engine, and records the page the reader reaches through
// the pages' links as the workspace's current page.
#pragma once

#include "app/panes/cbrowserhost.h"
#include "platform/types.h"

#include <QString>
#include <QWidget>

class CQuorvaneCtrl;

class CHtmlPane : public QWidget {
    Q_OBJECT

public:
    explicit CHtmlPane(QWidget* parent = nullptr);
    ~CHtmlPane() override;

    // Creates the browser view with the child id; TRUE when it exists afterwards, FALSE when the
    // engine could not be made (every navigation then returns -1).
    BOOL CreateBrowserControl(UINT id);
    // Loads url (a path or a file:// url); 1 when the browser was told to navigate, -1 without a
    // browser. The target frame is the one-shot theApp.m_strNextTargetFrame, else "mainFrame" for
    // pages other than tables of contents while the translations are compared, else none.
    int Navigate(const QString& url, int flags);
    QString GetLocationURL() const { return m_browserHost.GetLocationURL(); }
    // Places the browser at (0, 0) with at least 10 x 10 pixels; 0 without a browser.
    BOOL MoveBrowser(QWidget* insertAfter, int x, int y, int cx, int cy, UINT flags);
    BOOL ShowBrowser(int showCommand);
    QWidget* GetBrowserHwnd() const { return m_browserHost.GetBrowserWindow(); }
    // Copy, select all, print, print preview and page setup of the shown document; FALSE
    // without a browser or for another command.
    BOOL ExecDocumentCommand(UINT id);
    // The page capture, called for every navigation of the view and its frames.
    void OnBeforeNavigate2(const QString& url);
    // A page finished loading: the owner's status text is cleared.
    void OnNavigateComplete();

    CBrowserHost& Host() { return m_browserHost; }

    // ---- The rules, as plain functions for the workspace and the tests ----

    // The url's text with "file://" and the folder of the program taken off its front (decoded);
    // the whole text when it does not lie in that folder.
    static QString RelativeToProgram(const QString& url, const QString& programFolder);
    // True for a table of contents: the text holds "index.htm" and not "versehall".
    static bool IsContentsPage(const QString& relative);
    // The frame a navigation goes to (empty: none) by the one-shot frame name, the translation
    // and the kind of page; *consumed tells whether the one-shot name was used.
    static QString ChooseTargetFrame(const QString& relative, const QString& nextTarget,
                                     int translation, bool* consumed);
    // Applies the capture rules to the relative text: page and index2 are updated in place;
    // returns true when either changed.
    static bool CapturePage(const QString& relative, QString& page, BOOL& index2);
    // True for the page names the system uses: "index.htm", "index2.htm", B01C001.htm-like
    // chapter pages and mp3/B01C001.mp3-like recordings.
    static bool IsSystemPageName(const QString& name);

    CQuorvaneCtrl* m_pOwner = nullptr;  // set by the control's layout; NULL until then

protected:
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    CBrowserHost m_browserHost;
    bool m_bActivated = false;
};
