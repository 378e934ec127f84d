#include "app/panes/cviewercontrol.h"

#include "app/panes/rtfeditor_rtf.h"
#include "app/panes/runnablefile.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <cstring>
#include <memory>

namespace {

// Enough of a file's start to tell its kind.
constexpr qint64 kSniffBytes = 512;
// Rich text, HTML and plain text above this size are only offered to the desktop's program: the
// views here read the whole file into memory.
constexpr qint64 kMaxTextBytes = 64 * 1024 * 1024;
// The engine takes HTML given as content through a base64 data URL of at most 2 MB.
constexpr qint64 kMaxInlineHtmlBytes = 1536 * 1024 - 1024;
// An A4 page at 96 pixels per inch, less 2 cm margins: how text documents are counted in pages.
const QSizeF kTextPage(718, 1047);

bool startsWith(const QByteArray& head, const char* magic)
{
    return head.startsWith(QByteArray(magic));
}

// Text with no NUL byte that decodes as UTF-8 without a fault.
bool looksLikeText(const QByteArray& head)
{
    if (head.contains('\0'))
        return false;
    // Stateful: a sniffed head that ends inside a character keeps the rest as state, not as a
    // fault. The decoder converts only when its result is taken.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(head);
    return !decoder.hasError();
}

bool looksLikeHtml(const QByteArray& head, const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"htm" || suffix == u"html")
        return true;
    const QByteArray lower = head.trimmed().left(64).toLower();
    return lower.startsWith("<!doctype html") || lower.startsWith("<html");
}

QString kindName(CViewerControl::FileKind kind)
{
    switch (kind) {
    case CViewerControl::FileKind::Pdf: return QStringLiteral("PDF document");
    case CViewerControl::FileKind::RichText: return QStringLiteral("Rich text document");
    case CViewerControl::FileKind::Html: return QStringLiteral("HTML page");
    case CViewerControl::FileKind::Image: return QStringLiteral("Image");
    case CViewerControl::FileKind::PlainText: return QStringLiteral("Text document");
    case CViewerControl::FileKind::Other:
    case CViewerControl::FileKind::Unreadable: break;
    }
    return QString();
}

// Pages of the document laid out on the counting page; the view's own layout follows its width.
int PagesOf(const QTextDocument& shown)
{
    std::unique_ptr<QTextDocument> copy(shown.clone());
    copy->setPageSize(kTextPage);
    return qMax(1, copy->pageCount());
}

// Reads the whole file when it is no larger than the views here take; empty on failure.
QByteArray readSmallFile(const QString& path, bool* ok)
{
    QFile file(path);
    *ok = false;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTextBytes)
        return QByteArray();
    QByteArray bytes = file.readAll();
    *ok = file.error() == QFileDevice::NoError;
    return bytes;
}

// The 8-bit status text of the record: whole UTF-8 characters only, always terminated.
void copyStatus(const QString& text, char* out, size_t capacity)
{
    QByteArray bytes = text.toUtf8();
    qsizetype length = qMin<qsizetype>(bytes.size(), qsizetype(capacity) - 1);
    while (length > 0 && length < bytes.size() && (uchar(bytes[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(out, bytes.constData(), size_t(length));
    out[length] = '\0';
}

}  // namespace

// The shown page's only way out: it may load its own data (the shown file, or the data URL that
// carries a saved field) and nothing else, neither local files nor anything on the network.
class ShownDataOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        if (url.scheme() == u"data" || (!m_allowed.isEmpty() && url == m_allowed))
            return;
        info.block(true);
    }
    QUrl m_allowed;  // the shown file's URL; empty for a page given as content
};

namespace {

// The shown page stays on the data the viewer gave it. The engine asks here before a request is
// made or a scheme it does not know (mail, shares, custom ones) is handed to the desktop, so the
// page's own ways of leaving, its links, forms and redirects, are refused here, as are new
// windows. Blank, error and blocked pages (about: targets, invalid URLs, links that lead nowhere
// from a page given as data) need no request and are shown without asking: when the page has gone
// to one of those, the viewer's data is loaded again. Refreshes run in no frame: a frame given as
// source reloads itself without asking here, and one that refreshes at once would do so for as
// long as it is shown.
class ShownDataPage : public QWebEnginePage {
public:
    ShownDataPage(QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent)
    {
        // Runs in the load event of every document, in the page and in each of its frames: a
        // refresh's timer starts only once the load event is over, and stopping the document
        // there drops it. Nothing else is left to stop, and the page's own scripts, which could
        // add a refresh later, do not run.
        m_stopRefresh.setName(QStringLiteral("stopRefresh"));
        m_stopRefresh.setWorldId(QWebEngineScript::ApplicationWorld);
        m_stopRefresh.setInjectionPoint(QWebEngineScript::DocumentCreation);
        m_stopRefresh.setRunsOnSubFrames(true);
        m_stopRefresh.setSourceCode(QStringLiteral("window.addEventListener('load', () => window.stop());"));
        scripts().insert(m_stopRefresh);
        // Queued: the engine is still committing the page that was left for.
        connect(this, &QWebEnginePage::urlChanged, this, &ShownDataPage::PutBack, Qt::QueuedConnection);
    }

    // Shows the viewer's own data: the file at the URL, or the HTML when there is no URL.
    void ShowData(const QUrl& file, const QByteArray& html)
    {
        m_file = file;
        m_html = html;
        m_shown.clear();
        LoadData();
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // The base tells whoever listens for requests; only the viewer's own loads are taken.
        const bool heard = QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
        const bool own = heard && isMainFrame && type == NavigationTypeTyped;
        if (own)
            m_shown = url;
        return own;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    void LoadData()
    {
        if (m_file.isEmpty())
            setContent(m_html, QStringLiteral("text/html;charset=UTF-8"));
        else
            load(m_file);
    }
    void PutBack()
    {
        // The page's own anchors move within the shown data.
        if (m_shown.isEmpty() || url().adjusted(QUrl::RemoveFragment) == m_shown.adjusted(QUrl::RemoveFragment))
            return;
        LoadData();
    }

    QUrl m_file;        // the shown file; empty for HTML given as content
    QByteArray m_html;  // the HTML given as content
    QUrl m_shown;       // where the viewer's own load went, as the engine names it; empty until then
    QWebEngineScript m_stopRefresh;
};

ShownDataPage* shownPage(QWebEngineView* view)
{
    return static_cast<ShownDataPage*>(view->page());
}

}  // namespace

CViewerControl::CViewerControl(QWidget* host)
    : QWidget(host)
{
    setObjectName(QStringLiteral("SCCVIEWER"));
    m_pStack = new QStackedWidget(this);
    m_pStack->addWidget(new QWidget(m_pStack));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pStack);

    // The control fills its host, whose size the document pane sets.
    auto* hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->addWidget(this);
    show();
}

CViewerControl::~CViewerControl()
{
    // The engine wants a page gone before its profile.
    delete m_pStack->findChild<QWebEngineView*>();
}

CViewerControl::FileKind CViewerControl::KindOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileKind::Unreadable;
    const QByteArray head = file.read(kSniffBytes);
    if (startsWith(head, "%PDF-"))
        return FileKind::Pdf;
    if (startsWith(head, "{\\rtf"))
        return FileKind::RichText;
    file.seek(0);
    if (!QImageReader::imageFormat(&file).isEmpty())
        return FileKind::Image;
    if (looksLikeText(head))
        return looksLikeHtml(head, path) ? FileKind::Html : FileKind::PlainText;
    return FileKind::Other;
}

QWidget* CViewerControl::CurrentView() const
{
    return m_strPath.isEmpty() ? nullptr : m_pStack->currentWidget();
}

void CViewerControl::Show(QWidget* view, FileKind kind, int pages)
{
    if (m_pStack->indexOf(view) < 0)
        m_pStack->addWidget(view);
    m_pStack->setCurrentWidget(view);
    m_kind = kind;
    m_nPages = pages;
}

bool CViewerControl::ShowPdf(const QString& path)
{
    if (!m_pPdf)
        m_pPdf = new QPdfDocument(this);
    if (m_pPdf->load(path) != QPdfDocument::Error::None || m_pPdf->pageCount() < 1) {
        m_pPdf->close();
        return false;
    }
    auto* view = m_pStack->findChild<QPdfView*>();
    if (!view) {
        view = new QPdfView(m_pStack);
        view->setPageMode(QPdfView::PageMode::MultiPage);
        view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        view->setDocument(m_pPdf);
    }
    Show(view, FileKind::Pdf, m_pPdf->pageCount());
    return true;
}

bool CViewerControl::ShowRichText(const QString& path)
{
    bool ok = false;
    const QByteArray bytes = readSmallFile(path, &ok);
    richedit::RtfContent content;
    if (!ok || !richedit::readRtf(bytes, content, nullptr))
        return false;
    auto* view = m_pStack->findChild<QTextEdit*>(QStringLiteral("richText"));
    if (!view) {
        view = new QTextEdit(m_pStack);
        view->setObjectName(QStringLiteral("richText"));
        view->setReadOnly(true);
    }
    richedit::buildDocument(content, view->document());
    Show(view, FileKind::RichText, PagesOf(*view->document()));
    return true;
}

QWebEngineView* CViewerControl::HtmlView()
{
    if (auto* view = m_pStack->findChild<QWebEngineView*>())
        return view;
    // A profile of its own, off the record, so that these settings bind no other page.
    m_pWebProfile = new QWebEngineProfile(this);
    // A child of the profile: it outlives the profile's own teardown.
    m_pWebGuard = new ShownDataOnly(m_pWebProfile);
    m_pWebProfile->setHttpCacheType(QWebEngineProfile::NoCache);
    m_pWebProfile->setUrlRequestInterceptor(m_pWebGuard);
    QWebEngineSettings* settings = m_pWebProfile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    auto* view = new QWebEngineView(m_pStack);
    view->setPage(new ShownDataPage(m_pWebProfile, view));
    return view;
}

bool CViewerControl::ShowHtml(const QString& path)
{
    QWebEngineView* view = HtmlView();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"htm" || suffix == u"html") {
        m_pWebGuard->m_allowed = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        shownPage(view)->ShowData(m_pWebGuard->m_allowed, QByteArray());
    } else {
        // A saved field has no telling name: give the engine the text as HTML, with no base from
        // which its relative names would reach the files beside it.
        bool ok = false;
        const QByteArray bytes = readSmallFile(path, &ok);
        if (!ok || bytes.size() > kMaxInlineHtmlBytes)
            return false;
        m_pWebGuard->m_allowed = QUrl();
        shownPage(view)->ShowData(QUrl(), bytes);
    }
    Show(view, FileKind::Html, 1);
    return true;
}

bool CViewerControl::ShowImage(const QString& path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    auto* area = m_pStack->findChild<QScrollArea*>(QStringLiteral("image"));
    if (!area) {
        area = new QScrollArea(m_pStack);
        area->setObjectName(QStringLiteral("image"));
        area->setAlignment(Qt::AlignCenter);
        area->setWidget(new QLabel(area));
    }
    auto* label = static_cast<QLabel*>(area->widget());
    label->setPixmap(QPixmap::fromImage(image));
    label->adjustSize();
    Show(area, FileKind::Image, qMax(1, reader.imageCount()));
    return true;
}

bool CViewerControl::ShowPlainText(const QString& path)
{
    bool ok = false;
    const QByteArray bytes = readSmallFile(path, &ok);
    if (!ok)
        return false;
    auto* view = m_pStack->findChild<QPlainTextEdit*>();
    if (!view) {
        view = new QPlainTextEdit(m_pStack);
        view->setReadOnly(true);
    }
    view->setPlainText(QString::fromUtf8(bytes));
    Show(view, FileKind::PlainText, PagesOf(*view->document()));
    return true;
}

bool CViewerControl::IsRunnable(const QString& path)
{
    return IsRunnableFile(path);
}

void CViewerControl::ShowOffer(const QString& path)
{
    if (!m_pOffer) {
        m_pOffer = new QWidget(m_pStack);
        m_pOffer->setObjectName(QStringLiteral("offer"));
        m_pOfferLine = new QLabel(m_pOffer);
        m_pOfferLine->setObjectName(QStringLiteral("offerLine"));
        m_pOfferLine->setWordWrap(true);
        m_pOfferLine->setTextFormat(Qt::PlainText);
        m_pOfferButton = new QPushButton(QStringLiteral("Open with the desktop's program"), m_pOffer);
        m_pOfferButton->setObjectName(QStringLiteral("offerOpen"));
        connect(m_pOfferButton, &QPushButton::clicked, this, [this] { OpenWithDesktop(); });
        auto* layout = new QVBoxLayout(m_pOffer);
        layout->addWidget(m_pOfferLine);
        layout->addWidget(m_pOfferButton, 0, Qt::AlignLeft);
        layout->addStretch(1);
    }
    const QString name = QFileInfo(path).fileName();
    m_strTypeName = QMimeDatabase().mimeTypeForFile(path).comment();
    if (m_strTypeName.isEmpty())
        m_strTypeName = QStringLiteral("unknown type");
    const bool runnable = IsRunnable(path);
    m_pOfferLine->setText(
        runnable ? QStringLiteral("%1 holds a program (%2): it is not opened from here.").arg(name, m_strTypeName)
                 : QStringLiteral("%1 holds data of the type \u201c%2\u201d, which cannot be shown here.")
                       .arg(name, m_strTypeName));
    m_pOfferButton->setVisible(!runnable);
    Show(m_pOffer, FileKind::Other, 0);
}

bool CViewerControl::ShowFile(const QString& path)
{
    CloseFile();
    const FileKind kind = KindOf(path);
    bool shown = false;
    switch (kind) {
    case FileKind::Pdf: shown = ShowPdf(path); break;
    case FileKind::RichText: shown = ShowRichText(path); break;
    case FileKind::Html: shown = ShowHtml(path); break;
    case FileKind::Image: shown = ShowImage(path); break;
    case FileKind::PlainText: shown = ShowPlainText(path); break;
    case FileKind::Unreadable: return false;
    case FileKind::Other: break;
    }
    // The rows of a table are stepped through one after another: what cannot be shown here waits
    // for the user to ask for the desktop's program.
    if (!shown)
        ShowOffer(path);
    m_strPath = path;
    return true;
}

bool CViewerControl::OpenWithDesktop()
{
    // The file is looked at again: it may have been replaced since it was offered.
    if (m_kind != FileKind::Other || m_strPath.isEmpty() || !QFileInfo::exists(m_strPath) ||
        IsRunnable(m_strPath))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_strPath).absoluteFilePath()));
}

void CViewerControl::CloseFile()
{
    m_strPath.clear();
    m_strTypeName.clear();
    m_kind = FileKind::Unreadable;
    m_nPages = 0;
    m_pStack->setCurrentIndex(0);
    if (m_pPdf)
        m_pPdf->close();
    if (auto* web = m_pStack->findChild<QWebEngineView*>()) {
        m_pWebGuard->m_allowed = QUrl();
        shownPage(web)->ShowData(QUrl(), QByteArray());
    }
}

QString CViewerControl::StatusText() const
{
    if (m_strPath.isEmpty())
        return QString();
    if (m_kind == FileKind::Other)
        return QStringLiteral("%1 \u2014 %2").arg(QFileInfo(m_strPath).fileName(), m_strTypeName);
    const QString pages = m_nPages == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(m_nPages);
    return QStringLiteral("%1 \u2014 %2, %3").arg(QFileInfo(m_strPath).fileName(), kindName(m_kind), pages);
}

intptr_t CViewerControl::WndProc(CDocViewer* window, UINT message, void* record)
{
    auto* control = window->findChild<CViewerControl*>(QString(), Qt::FindDirectChildrenOnly);
    if (!control)
        control = new CViewerControl(window);
    switch (message) {
    case VIEWER_VIEWFILE: {
        const auto* view = static_cast<const ViewerViewRecord*>(record);
        if (!view || view->size != sizeof(ViewerViewRecord) || !view->path)
            return 1;
        return control->ShowFile(QString::fromUtf8(view->path)) ? 0 : 1;
    }
    case VIEWER_CLOSEFILE:
        control->CloseFile();
        return 0;
    case VIEWER_GETSTATUS: {
        auto* status = static_cast<ViewerStatusRecord*>(record);
        if (!status || status->size != sizeof(ViewerStatusRecord))
            return 1;
        const QString text = control->StatusText();
        if (text.isEmpty())
            return 1;
        copyStatus(text, status->text, sizeof(status->text));
        return 0;
    }
    default:
        return 1;
    }
}

void RegisterDocumentViewer()
{
    RegisterViewerClass(&CViewerControl::WndProc);
}
