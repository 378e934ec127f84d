#include "app/panes/cbrowserhost.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/winmsg.h"

CBrowserPage::CBrowserPage(QObject* parent) : QWebEnginePage(parent)
{
}

bool CBrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    if (m_onBeforeNavigate)
        m_onBeforeNavigate(url, isMainFrame);
    return true;
}

CBrowserHost::CBrowserHost() = default;

CBrowserHost::~CBrowserHost()
{
    delete m_view.data();
}

int CBrowserHost::CreateBrowser(QWidget* parent, const RECT& rect, UINT id)
{
    if (m_view)
        return 1;
    auto* view = new QWebEngineView(parent);
    auto* page = new CBrowserPage(view);
    // The read-aloud pages start their players without a click, as the system's pages expect.
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    view->setPage(page);
    view->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    platform::setWindowId(view, int32_t(id));
    view->show();
    m_view = view;
    m_page = page;
    m_nKind = 1;
    return 1;
}

void CBrowserHost::Navigate(const QString& url, UINT, const QString& targetFrame)
{
    if (!m_view)
        return;
    const QUrl target = url.contains(QLatin1String("://")) ? QUrl(url) : QUrl::fromLocalFile(url);
    if (targetFrame.isEmpty()) {
        m_view->load(target);
        return;
    }
    // The names travel as JSON literals, so no text of theirs can change the script.
    const QString args = QString::fromUtf8(
        QJsonDocument(QJsonArray{targetFrame, target.toString(QUrl::FullyEncoded)})
            .toJson(QJsonDocument::Compact));
    const QString script = QStringLiteral(
        "(function(a){var n=a[0],u=a[1];"
        "function f(w){var t;try{t=w.frames[n];}catch(e){}"
        "if(t&&t!==w){t.location.href=u;return true;}"
        "for(var i=0;i<w.frames.length;i++){if(f(w.frames[i]))return true;}return false;}"
        "return f(window);})(%1)").arg(args);
    QPointer<QWebEngineView> view = m_view;
    m_page->runJavaScript(script, [view, target](const QVariant& found) {
        if (view && !found.toBool())
            view->load(target);
    });
}

QString CBrowserHost::GetLocationURL() const
{
    return m_view ? m_view->url().toString() : QString();
}

void CBrowserHost::SetWidth(long width)
{
    if (m_view)
        m_view->resize(int(width), m_view->height());
}

void CBrowserHost::SetHeight(long height)
{
    if (m_view)
        m_view->resize(m_view->width(), int(height));
}

QWidget* CBrowserHost::GetBrowserWindow() const
{
    return m_view;
}

BOOL CBrowserHost::ExecCommand(UINT id)
{
    if (!m_view)
        return FALSE;
    switch (id) {
    case OLECMDID_COPY:
        m_page->triggerAction(QWebEnginePage::Copy);
        return TRUE;
    case OLECMDID_SELECTALL:
        m_page->triggerAction(QWebEnginePage::SelectAll);
        return TRUE;
    case OLECMDID_PAGESETUP: {
        if (!m_printer)
            m_printer = std::make_unique<QPrinter>();
        QPageSetupDialog dialog(m_printer.get(), m_view);
        dialog.exec();
        return TRUE;
    }
    case OLECMDID_PRINT: {
        if (!m_printer)
            m_printer = std::make_unique<QPrinter>();
        QPrintDialog dialog(m_printer.get(), m_view);
        if (dialog.exec() == QDialog::Accepted)
            m_view->print(m_printer.get());  // the engine prints asynchronously into the member
        return TRUE;
    }
    default:
        return FALSE;
    }
}
