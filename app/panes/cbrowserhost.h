// CBrowserHost: the web engine view that shows the program's HTML pages, with the few browser
// members the panes use. CBrowserPage is its page: every navigation the view starts, in the main
// frame or in a sub-frame, passes its page-capture callback before it proceeds.
#pragma once

#include "platform/types.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <memory>

class QMenu;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;

class CBrowserPage : public QWebEnginePage {
    Q_OBJECT

public:
    explicit CBrowserPage(QObject* parent);
    // Called with the url of every navigation request, whether it is the main frame's and
    // whether the reader asked for it (a link, a form, back or forward), before it proceeds;
    // never cancels it.
    std::function<void(const QUrl&, bool isMainFrame, bool byReader)> m_onBeforeNavigate;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};

class CBrowserHost {
public:
    // Document commands of the browser, numbered as the system numbers them.
    enum : UINT {
        OLECMDID_PRINT = 6,
        OLECMDID_PRINTPREVIEW = 7,
        OLECMDID_PAGESETUP = 8,
        OLECMDID_COPY = 12,
        OLECMDID_SELECTALL = 17,
    };

    CBrowserHost();
    virtual ~CBrowserHost();
    CBrowserHost(const CBrowserHost&) = delete;
    CBrowserHost& operator=(const CBrowserHost&) = delete;

    // Creates the view as a child of parent with the geometry and control id; nonzero on success
    // (m_nKind becomes 1), 0 when the engine cannot be created. An existing view is kept.
    virtual int CreateBrowser(QWidget* parent, const RECT& rect, UINT id);
    // Loads url into the view, or into the frame named targetFrame of the shown page (searched
    // through nested frames) when one is given; the view's own page when no such frame exists.
    void Navigate(const QString& url, UINT flags, const QString& targetFrame);
    // The url the view shows; empty without a view.
    QString GetLocationURL() const;
    void SetWidth(long width);
    void SetHeight(long height);
    // The view's window; NULL without one.
    QWidget* GetBrowserWindow() const;
    QWebEngineView* View() const { return m_view; }
    CBrowserPage* Page() const { return m_page; }
    // Runs a document command of the enum above; FALSE without a view or for another id.
    BOOL ExecCommand(UINT id);
    // The view's context menu: the engine's own menu for the point last clicked, less the
    // actions this program does not carry out (saving the page, its source, downloads, the
    // inspector). The caller owns the menu; NULL without a view.
    QMenu* CreateContextMenu() const;
    // True for the engine's actions that work in the view.
    static bool IsWorkingAction(QWebEnginePage::WebAction action);

    // Runs the print preview modally; tests replace it.
    using PreviewRunner = void (*)(QPrintPreviewDialog& dialog);
    static PreviewRunner SetPreviewRunner(PreviewRunner runner);

    // The line shown in place of a read-aloud player whose recording does not exist.
    static QString NoRecordingText();

    int m_nKind = 0;          // 0 no view, 1 the web engine view
    int m_bPreferMozilla = 0;  // kept for the callers; there is one engine only

private:
    void ShowContextMenu(const QPoint& pos);
    void RenderForPreview(QPrinter* printer);

    QPointer<QWebEngineView> m_view;
    QPointer<CBrowserPage> m_page;
    std::unique_ptr<QPrinter> m_printer;  // page setup and printing; made on first use
};
