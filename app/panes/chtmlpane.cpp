/*
 * Hosts the web engine view in the pane and turns each navigation into an update of the
 * workspace's current page. CreateBrowserControl wires the host page's before-navigate callback to
 * OnBeforeNavigate2 and the view's loadFinished signal to OnNavigateComplete. Navigate sizes and
 * shows the browser on first use and picks a target frame with ChooseTargetFrame, clearing
 * theApp's one-shot frame name once it is used. RelativeToProgram, IsContentsPage,
 * ChooseTargetFrame, IsSystemPageName and CapturePage work only on their arguments, so the capture
 * rules can be traced without a browser.
 */
#include "app/panes/chtmlpane.h"

#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/reader/cqvsbrowserapp.h"
#include "platform/files.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QUrl>
#include <QWebEngineView>

namespace {

// The folder kept in theApp wins; the platform's program folder is used only while that one is
// empty.
QString ProgramFolder()
{
    if (!theApp.m_strProgramFolder.isEmpty())
        return theApp.m_strProgramFolder;
    return QString::fromStdString(platform::programFolder());
}

}  // namespace

CHtmlPane::CHtmlPane(QWidget* parent) : QWidget(parent)
{
}

CHtmlPane::~CHtmlPane() = default;

BOOL CHtmlPane::CreateBrowserControl(UINT id)
{
    // A second call keeps the existing browser and reports success without wiring the callbacks
    // again.
    if (m_browserHost.GetBrowserWindow())
        return TRUE;
    const RECT rect{0, 0, width(), height()};
    if (!m_browserHost.CreateBrowser(this, rect, id))
        return FALSE;
    m_browserHost.Page()->m_onBeforeNavigate = [this](const QUrl& url, bool isMainFrame,
                                                      bool byReader) {
        // The engine may start loading a page's EMBED recording as a frame of its own before
        // the host's player script replaces it; that is no page the reader reached, so only the
        // main frame records a recording's name.
        if (!isMainFrame && url.path().endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
            return;
        // A navigation the reader made is noted on the owner before the capture runs, so the owner
        // sees it ahead of the workspace's page update.
        if (byReader && m_pOwner)
            m_pOwner->NoteReaderPageShown();
        OnBeforeNavigate2(url.toString(QUrl::FullyEncoded));
    };
    connect(m_browserHost.View(), &QWebEngineView::loadFinished, this,
            [this](bool) { OnNavigateComplete(); });
    return TRUE;
}

int CHtmlPane::Navigate(const QString& url, int flags)
{
    QWidget* browser = m_browserHost.GetBrowserWindow();
    if (!browser)
        return -1;
    // Only the first navigation sizes the browser to the pane and shows it; later calls skip this.
    if (!m_bActivated) {
        m_bActivated = true;
        MoveBrowser(nullptr, 0, 0, width(), height(), 0);
        ShowBrowser(1);
    }
    bool consumed = false;
    // Example: with no one-shot name, translation 4 and ".../B01C001.htm" the frame is
    // "mainFrame"; for a text holding "index.htm" it is empty. The one-shot name is cleared only
    // when it was used, so it applies to this navigation alone.
    const QString frame = ChooseTargetFrame(RelativeToProgram(url, ProgramFolder()),
                                            theApp.m_strNextTargetFrame, theApp.m_nTranslation,
                                            &consumed);
    if (consumed)
        theApp.m_strNextTargetFrame.clear();
    m_browserHost.Navigate(url, UINT(flags), frame);
    return 1;
}

BOOL CHtmlPane::MoveBrowser(QWidget* insertAfter, int, int, int cx, int cy, UINT)
{
    QWidget* browser = m_browserHost.GetBrowserWindow();
    if (!browser)
        return FALSE;
    // Each side is at least 10 pixels: a 0 x 300 size gives 10 x 300, and the host is told the
    // same clamped size.
    browser->setGeometry(0, 0, std::max(cx, 10), std::max(cy, 10));
    // Restacking happens only when insertAfter is another child of this pane.
    if (insertAfter && insertAfter->parentWidget() == this)
        browser->stackUnder(insertAfter);
    m_browserHost.SetWidth(std::max(cx, 10));
    m_browserHost.SetHeight(std::max(cy, 10));
    return TRUE;
}

BOOL CHtmlPane::ShowBrowser(int showCommand)
{
    QWidget* browser = m_browserHost.GetBrowserWindow();
    if (!browser)
        return FALSE;
    browser->setVisible(showCommand != 0);
    return TRUE;
}

BOOL CHtmlPane::ExecDocumentCommand(UINT id)
{
    return m_browserHost.ExecCommand(id);
}

void CHtmlPane::OnBeforeNavigate2(const QString& url)
{
    if (!m_pOwner || !m_pOwner->Workspace())
        return;
    // CapturePage updates the workspace's current page and theApp.m_bIndex2 in place.
    CapturePage(RelativeToProgram(url, ProgramFolder()), m_pOwner->Workspace()->m_strCurrentPage,
                theApp.m_bIndex2);
}

void CHtmlPane::OnNavigateComplete()
{
    if (m_pOwner)
        m_pOwner->ShowStatusText(0, QString());
}

void CHtmlPane::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    MoveBrowser(nullptr, 0, 0, e->size().width(), e->size().height(), 0);
}

void CHtmlPane::focusInEvent(QFocusEvent* e)
{
    // Focus goes to a widget saved before a modal inside the owner first, else to the browser
    // view, and only without either is the owner told that the pane itself has focus.
    if (m_pOwner) {
        QWidget* saved = m_pOwner->FocusBeforeModal();
        if (saved && saved != this && m_pOwner->isAncestorOf(saved)) {
            saved->setFocus();
            return;
        }
    }
    if (QWidget* browser = m_browserHost.GetBrowserWindow()) {
        browser->setFocus();
        return;
    }
    if (m_pOwner)
        m_pOwner->OnChildFocus(this, TRUE);
    QWidget::focusInEvent(e);
}

QString CHtmlPane::RelativeToProgram(const QString& url, const QString& programFolder)
{
    QString text = url;
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl u(url);
        text = u.path(QUrl::FullyDecoded);
        if (u.hasQuery())
            text += QLatin1Char('?') + u.query(QUrl::FullyDecoded);
        if (u.hasFragment())
            text += QLatin1Char('#') + u.fragment(QUrl::FullyDecoded);
    }
    QString folder = programFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The folder comparison is case-sensitive; a text outside the folder is returned whole.
    if (!folder.isEmpty() && text.startsWith(folder))
        text.remove(0, folder.size());
    return text;
}

bool CHtmlPane::IsContentsPage(const QString& relative)
{
    // "index2.htm" does not contain "index.htm", so it is no table of contents here;
    // "versehall/index.htm" is excluded by its second test.
    return relative.contains(QLatin1String("index.htm")) &&
           !relative.contains(QLatin1String("versehall"));
}

QString CHtmlPane::ChooseTargetFrame(const QString& relative, const QString& nextTarget,
                                     int translation, bool* consumed)
{
    if (consumed)
        *consumed = false;
    // The one-shot name overrides every other rule, tables of contents included.
    if (!nextTarget.isEmpty()) {
        if (consumed)
            *consumed = true;
        return nextTarget;
    }
    if (!IsContentsPage(relative) && translation == 4)
        return QStringLiteral("mainFrame");
    return QString();
}

bool CHtmlPane::IsSystemPageName(const QString& name)
{
    // Anchored at the true end of the text: "$" alone would let a trailing line break through.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("index\\.htm|index2\\.htm|B\\d\\dC\\d\\d\\d\\.htm|mp3/B\\d\\dC\\d\\d\\d\\.mp3")));
    // "B01C001.htm" matches; "B1C001.htm" or "B01C001.htm#v2" does not, since the pattern must
    // cover the whole name.
    return form.match(name).hasMatch();
}

bool CHtmlPane::CapturePage(const QString& text, QString& page, BOOL& index2)
{
    const QString oldPage = page;
    const BOOL oldIndex2 = index2;
    // "index.html" also contains "index.htm", so it is rejected first and leaves page and index2
    // as they were.
    if (text.contains(QLatin1String("index.html")))
        return false;
    // The name runs from the first "mp3" to the end: ".../mp3/B01C001.mp3" gives
    // "mp3/B01C001.mp3", which matches and clears index2.
    if (const qsizetype mp3 = text.indexOf(QLatin1String("mp3")); mp3 >= 0) {
        // Recordings outside the system's forms are ignored, as any other foreign name.
        const QString name = text.mid(mp3);
        if (IsSystemPageName(name)) {
            page = name;
            index2 = 0;
        }
    } else if (text.contains(QLatin1String("index2.htm"))) {
        page = QStringLiteral("index2.htm");
        index2 = 1;
    } else if (text.contains(QLatin1String("index.htm"))) {
        page = QStringLiteral("index.htm");
        index2 = 0;
    } else {
        // The marker must lie after the first character. Example: "book/B01C002.htm#v5" gives pos
        // 4, name "B01C002.htm#v5", end 7.
        qsizetype pos = text.indexOf(QLatin1String("\\B"));
        if (pos <= 0)
            pos = text.indexOf(QLatin1String("/B"));
        if (pos <= 0 || text.indexOf(QLatin1String(".htm"), 1) < 0)
            return false;
        QString name = text.mid(pos + 1);
        const qsizetype end = name.indexOf(QLatin1String(".htm"));
        if (end <= 0)
            return false;
        // Keeps ".htm" and drops any anchor: "B01C002.htm#v5" becomes "B01C002.htm".
        name.truncate(end + 4);
        if (!IsSystemPageName(name) || !name.startsWith(QLatin1Char('B')))
            return false;
        // The index2.htm frameset opens the first chapter in its own frame.
        if (!(page == QLatin1String("index2.htm") && name == QLatin1String("B01C001.htm")))
            page = name;
    }
    // True only when page or index2 differs from its value on entry; a repeat of the same page
    // returns false.
    return page != oldPage || index2 != oldIndex2;
}
