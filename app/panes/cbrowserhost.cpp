#include "app/panes/cbrowserhost.h"

#include <QContextMenuEvent>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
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

namespace {

void RunPreview(QPrintPreviewDialog& dialog)
{
    dialog.exec();
}

CBrowserHost::PreviewRunner g_previewRunner = RunPreview;

// The read-aloud pages carry their recording as an EMBED of an mp3, which the engine shows as a
// bare, broken plug-in box. Each such element becomes an audio player with its own controls;
// when the recording cannot be loaded (the chapter was never recorded) the player gives way to
// a short line. The pages themselves stay as written.
QString PlayerScript()
{
    const QString text = QString::fromUtf8(
        QJsonDocument(QJsonArray{CBrowserHost::NoRecordingText()}).toJson(QJsonDocument::Compact));
    return QStringLiteral(R"JS(
(function (texts) {
  function isTrue(e, name) { return (e.getAttribute(name) || '').toLowerCase() === 'true'; }
  function noRecording(audio) {
    var line = document.createElement('div');
    line.className = 'qvs-no-recording';
    line.textContent = texts[0];
    line.style.cssText = 'font: italic 90% sans-serif; margin: 4px auto;';
    if (audio.parentNode) audio.parentNode.replaceChild(line, audio);
  }
  function makePlayer(embed) {
    var src = embed.getAttribute('src') || '';
    if (!/\.mp3([?#].*)?$/i.test(src)) return;
    var audio = document.createElement('audio');
    audio.className = 'qvs-player';
    audio.controls = true;
    audio.preload = 'metadata';
    audio.autoplay = isTrue(embed, 'autostart') || isTrue(embed, 'autoplay');
    audio.loop = isTrue(embed, 'loop');
    audio.style.cssText = 'display: block; margin: 4px auto; width: 360px; max-width: 100%;';
    audio.addEventListener('error', function () { noRecording(audio); });
    audio.src = new URL(src, document.baseURI).href;
    embed.parentNode.replaceChild(audio, embed);
  }
  var embeds = document.querySelectorAll('embed');
  for (var i = 0; i < embeds.length; ++i) makePlayer(embeds[i]);
})(%1);
)JS").arg(text);
}

}  // namespace

QString CBrowserHost::NoRecordingText()
{
    return QStringLiteral("This chapter has no recording.");
}

CBrowserHost::PreviewRunner CBrowserHost::SetPreviewRunner(PreviewRunner runner)
{
    PreviewRunner old = g_previewRunner;
    g_previewRunner = runner ? runner : RunPreview;
    return old;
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
    QWebEngineScript player;
    player.setName(QStringLiteral("qvs-player"));
    player.setInjectionPoint(QWebEngineScript::DocumentReady);
    player.setWorldId(QWebEngineScript::ApplicationWorld);
    player.setRunsOnSubFrames(true);
    player.setSourceCode(PlayerScript());
    page->scripts().insert(player);
    // A link that asks for a new window opens in this view: the program has no other window
    // for pages.
    QObject::connect(page, &QWebEnginePage::newWindowRequested, page,
                     [page](QWebEngineNewWindowRequest& request) {
                         page->load(request.requestedUrl());
                     });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, view,
                     [this](const QPoint& pos) { ShowContextMenu(pos); });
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
        // The engine also answers, with no value, while it destroys the page: the view is then
        // half gone, its pointer not yet cleared, and must not even be looked at.
        if (found.isValid() && !found.toBool() && view)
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
    case OLECMDID_PRINTPREVIEW: {
        if (!m_printer)
            m_printer = std::make_unique<QPrinter>();
        QPrintPreviewDialog dialog(m_printer.get(), m_view);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [this](QPrinter* printer) { RenderForPreview(printer); });
        g_previewRunner(dialog);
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

void CBrowserHost::RenderForPreview(QPrinter* printer)
{
    // The preview paints synchronously, the engine prints asynchronously: wait for it here.
    if (!m_view)
        return;
    QEventLoop loop;
    QObject::connect(m_view, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
    m_view->print(printer);
    loop.exec();
}

bool CBrowserHost::IsWorkingAction(QWebEnginePage::WebAction action)
{
    switch (action) {
    case QWebEnginePage::Back:
    case QWebEnginePage::Forward:
    case QWebEnginePage::Stop:
    case QWebEnginePage::Reload:
    case QWebEnginePage::ReloadAndBypassCache:
    case QWebEnginePage::Cut:
    case QWebEnginePage::Copy:
    case QWebEnginePage::Paste:
    case QWebEnginePage::PasteAndMatchStyle:
    case QWebEnginePage::Undo:
    case QWebEnginePage::Redo:
    case QWebEnginePage::SelectAll:
    case QWebEnginePage::Unselect:
    case QWebEnginePage::OpenLinkInThisWindow:
    case QWebEnginePage::OpenLinkInNewWindow:
    case QWebEnginePage::OpenLinkInNewTab:
    case QWebEnginePage::CopyLinkToClipboard:
    case QWebEnginePage::CopyImageToClipboard:
    case QWebEnginePage::CopyImageUrlToClipboard:
    case QWebEnginePage::CopyMediaUrlToClipboard:
    case QWebEnginePage::ToggleMediaControls:
    case QWebEnginePage::ToggleMediaLoop:
    case QWebEnginePage::ToggleMediaPlayPause:
    case QWebEnginePage::ToggleMediaMute:
        return true;
    default:
        return false;
    }
}

QMenu* CBrowserHost::CreateContextMenu() const
{
    if (!m_view || !m_view->lastContextMenuRequest())
        return nullptr;
    QMenu* menu = m_view->createStandardContextMenu();
    // Actions the engine offers but nothing here serves (no downloads, no second window for
    // the source, no inspector) are taken out.
    QList<QAction*> working;
    for (int i = 0; i < QWebEnginePage::WebActionCount; ++i) {
        const auto action = QWebEnginePage::WebAction(i);
        if (IsWorkingAction(action))
            working << m_page->action(action);
    }
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && !working.contains(action))
            menu->removeAction(action);
    }
    // No separator at either end or next to another.
    bool previousSeparator = true;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() && previousSeparator)
            menu->removeAction(action);
        else
            previousSeparator = action->isSeparator();
    }
    const QList<QAction*> left = menu->actions();
    if (!left.isEmpty() && left.last()->isSeparator())
        menu->removeAction(left.last());
    return menu;
}

void CBrowserHost::ShowContextMenu(const QPoint& pos)
{
    QMenu* menu = CreateContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (menu->actions().isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(m_view->mapToGlobal(pos));
}
