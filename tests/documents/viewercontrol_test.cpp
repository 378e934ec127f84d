// The program's own document viewer in the document pane: real files of each kind it shows (a
// PDF written by Qt, an image, rich text, HTML, plain text, most under the ".tmp" names record
// pages give saved fields), the view each one gets, the status text, and what it hands to the
// desktop's program instead.
#include "app/panes/cviewercontrol.h"

#include "app/control/cquorvanectrl.h"
#include "app/panes/cdocpane.h"
#include "tests/documents/desktophooks.h"

#include <QDesktopServices>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfView>
#include <QPdfWriter>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void writePdf(const QString& path, int pages)
{
    QPdfWriter writer(path);
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.drawText(100, 100, QStringLiteral("Page %1").arg(i + 1));
    }
}

void writePng(const QString& path)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(path, "PNG"));
}

// Runs the event loop until done() holds; false when it still does not after a minute, which only
// a broken engine takes.
bool waitFor(const std::function<bool()>& done)
{
    const QDeadlineTimer guard(60000);
    while (!done() && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    return done();
}

// What a case's page gets, as the window system delivers it: a click in the middle of the widget
// and an arrow key, the key alone, or Tab to the page's first link or field and Return (the
// keyboard's way to follow a link or send a form). The arrow activates nothing on its own, so
// that each page makes its one request.
enum class Input { Click, Arrow, TabReturn };

void pressKey(QWidget* widget, Qt::Key key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

void handle(QWidget* widget, Input input)
{
    if (input == Input::TabReturn) {
        pressKey(widget, Qt::Key_Tab, QStringLiteral("\t"));
        pressKey(widget, Qt::Key_Return, QStringLiteral("\r"));
        return;
    }
    if (input == Input::Click) {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        const QPointF global = widget->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &release);
    }
    pressKey(widget, Qt::Key_Down);
}

// The answer of a script run in the engine's own script world (the page's is off); "?" when none
// comes.
QString ask(QWebEngineView* view, const QString& script)
{
    auto answer = std::make_shared<QString>(QStringLiteral("?"));
    auto answered = std::make_shared<bool>(false);
    view->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [answer, answered](const QVariant& v) {
        *answer = v.toString();
        *answered = true;
    });
    waitFor([&] { return *answered; });
    return *answer;
}

// The control with the document pane in the bottom slot, made while the viewer's window class
// is registered, inside a shown main window whose status bar shows the control's status text.
class ViewerControlInPane : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = RegisterViewerClass(&CViewerControl::WndProc);
        top.resize(900, 600);
        top.statusBar()->show();
        ASSERT_TRUE(ctrl.Create(&top, 610));
        top.setCentralWidget(&ctrl);
        ctrl.LayoutPanes(0x2087);
        pane = ctrl.DocPane();
        ASSERT_TRUE(pane && pane->HasWindow());
        ASSERT_NE(pane->GetViewerWnd(), nullptr) << "the registered class gives the pane a viewer";
        pane->SetMode(DocModeViewer);
        ASSERT_TRUE(pane->IsViewerActive());
        top.show();
    }
    void TearDown() override
    {
        top.takeCentralWidget();
        ctrl.DestroyWindow();
        RegisterViewerClass(previous);
    }

    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    CViewerControl* control() const
    {
        return pane->GetViewerWnd()->findChild<CViewerControl*>(QString(), Qt::FindDirectChildrenOnly);
    }
    QString status() const { return top.statusBar()->currentMessage(); }

    QTemporaryDir dir;
    ViewerWndProc previous = nullptr;
    DesktopHooks desktop;
    QMainWindow top;
    CQuorvaneCtrl ctrl;
    CDocPane* pane = nullptr;
};

}  // namespace

TEST_F(ViewerControlInPane, ShowsEachKindInItsViewWithNameTypeAndPages)
{
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        CViewerControl::FileKind kind;
        const char* viewClass;
        QString status;
    } cases[] = {
        {"report.pdf", [](const QString& p) { writePdf(p, 3); }, CViewerControl::FileKind::Pdf,
         "QPdfView", QStringLiteral("report.pdf \u2014 PDF document, 3 pages")},
        {"tmp_document1.tmp", [](const QString& p) { writePdf(p, 1); }, CViewerControl::FileKind::Pdf,
         "QPdfView", QStringLiteral("tmp_document1.tmp \u2014 PDF document, 1 page")},
        {"tmp_document2.tmp", writePng, CViewerControl::FileKind::Image, "QScrollArea",
         QStringLiteral("tmp_document2.tmp \u2014 Image, 1 page")},
        {"letter.tmp",
         [](const QString& p) { writeBytes(p, "{\\rtf1\\ansi{\\fonttbl{\\f0 Serif;}}\\f0 Dear {\\b friend}\\par}"); },
         CViewerControl::FileKind::RichText, "QTextEdit",
         QStringLiteral("letter.tmp \u2014 Rich text document, 1 page")},
        {"page.tmp",
         [](const QString& p) { writeBytes(p, "<!DOCTYPE html><html><body><p>Hello</p></body></html>"); },
         CViewerControl::FileKind::Html, "QWebEngineView", QStringLiteral("page.tmp \u2014 HTML page, 1 page")},
        {"notes.txt", [](const QString& p) { writeBytes(p, "In the beginning\nwas the word \xc3\xa9\n"); },
         CViewerControl::FileKind::PlainText, "QPlainTextEdit",
         QStringLiteral("notes.txt \u2014 Text document, 1 page")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(c.name);
        c.make(path);
        EXPECT_EQ(CViewerControl::KindOf(path), c.kind);
        EXPECT_TRUE(pane->m_viewer.ViewFile(path));
        EXPECT_TRUE(pane->m_viewer.IsFileOpen());
        ASSERT_NE(control(), nullptr);
        QCoreApplication::processEvents();
        QWidget* view = control()->CurrentView();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->inherits(c.viewClass)) << view->metaObject()->className();
        EXPECT_TRUE(view->isVisible());
        EXPECT_GT(view->width(), 100) << "the view fills the viewer's window";
        EXPECT_EQ(status(), c.status);
    }
    EXPECT_TRUE(desktop.opened.isEmpty());

    EXPECT_TRUE(pane->m_viewer.CloseFile());
    EXPECT_EQ(control()->CurrentView(), nullptr);
    EXPECT_EQ(status(), QString());
}

TEST_F(ViewerControlInPane, AManyPageRichTextIsCountedInPages)
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 200; ++i)
        rtf += "Line of the letter\\par ";
    rtf += "}";
    writeBytes(file("long.rtf"), rtf);
    ASSERT_TRUE(pane->m_viewer.ViewFile(file("long.rtf")));
    EXPECT_GT(control()->PageCount(), 2);
    EXPECT_TRUE(status().endsWith(QStringLiteral("%1 pages").arg(control()->PageCount()))) << status().toStdString();
}

// Nothing leaves the program while files are shown: what the viewer cannot show is named with
// its type and offered, and only the offer's button hands it to the desktop, never a program.
TEST_F(ViewerControlInPane, WhatItCannotShowIsOfferedAndOpenedOnlyOnAClick)
{
    const QByteArray zip("PK\x03\x04\x00\x01\x02\x03\xff\xfe", 10);
    struct Case {
        const char* name;
        QByteArray bytes;
        bool executableBit;
        bool offered;  // the button is there and hands the file on
    } cases[] = {
        {"archive.tmp", zip, false, true},
        {"broken.pdf", QByteArray("%PDF-1.4\nthis is no PDF at all"), false, true},
        {"broken.rtf", QByteArray("{\\rtf1 ") + QByteArray(1200, '{'), false, true},
        {"program.tmp", QByteArray("\x7f" "ELF\x02\x01\x01\x00\x00\x00\x00\xff", 13), false, false},
        {"setup.tmp", QByteArray("MZ\x90\x00\x03\x00\x00\x00\x04\x00\xff", 11), false, false},
        {"tool.jar", zip, false, false},
        {"marked.tmp", zip, true, false},
        // Binary data is not taken for text because it has no NUL byte.
        {"binary.tmp", QByteArray("\x80\x81 binary \xc3\x28 data \xfe\xfd without a NUL byte"), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.opened.clear();
        const QString path = file(c.name);
        writeBytes(path, c.bytes);
        if (c.executableBit)
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        EXPECT_TRUE(pane->m_viewer.ViewFile(path));
        EXPECT_EQ(control()->ShownKind(), CViewerControl::FileKind::Other);
        EXPECT_TRUE(desktop.opened.isEmpty()) << "showing a file starts no outside program";
        QCoreApplication::processEvents();

        QWidget* offer = control()->CurrentView();
        ASSERT_NE(offer, nullptr);
        EXPECT_TRUE(offer->isVisible());
        auto* line = offer->findChild<QLabel*>(QStringLiteral("offerLine"));
        auto* button = offer->findChild<QPushButton*>(QStringLiteral("offerOpen"));
        ASSERT_TRUE(line && button);
        EXPECT_TRUE(line->text().startsWith(QString::fromUtf8(c.name))) << line->text().toStdString();
        const QString type = QMimeDatabase().mimeTypeForFile(path).comment();
        EXPECT_TRUE(line->text().contains(type)) << line->text().toStdString();
        EXPECT_EQ(status(), QStringLiteral("%1 \u2014 %2").arg(QString::fromUtf8(c.name), type));
        EXPECT_EQ(button->isVisible(), c.offered);
        EXPECT_EQ(CViewerControl::IsRunnable(path), !c.offered);

        button->click();
        EXPECT_EQ(control()->OpenWithDesktop(), c.offered);
        if (c.offered) {
            ASSERT_EQ(desktop.opened.size(), 2);
            EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(path));
        } else {
            EXPECT_TRUE(desktop.opened.isEmpty()) << "a program is never handed on";
        }
    }

    // A file that is not there is neither shown nor offered.
    desktop.opened.clear();
    EXPECT_FALSE(pane->m_viewer.ViewFile(file("missing.pdf")));
    EXPECT_EQ(control()->CurrentView(), nullptr);
    EXPECT_TRUE(desktop.opened.isEmpty());
}

// Programs are known by their content and by their name: under a saved field's name as under an
// object's, a file the desktop would run is not offered, and its button hands nothing on; the
// viewer shows or offers the others, and the offer's button hands the file to the desktop.
TEST_F(ViewerControlInPane, WhatTheDesktopWouldRunIsNeverHandedOn)
{
    for (const handoff::Case& c : handoff::cases()) {
        SCOPED_TRACE(c.what);
        desktop.clear();
        const QString path = file(c.name);
        writeBytes(path, c.content);
        EXPECT_EQ(CViewerControl::IsRunnable(path), c.program);
        ASSERT_TRUE(pane->m_viewer.ViewFile(path));
        QCoreApplication::processEvents();
        if (control()->ShownKind() == CViewerControl::FileKind::Other) {
            auto* button = control()->CurrentView()->findChild<QPushButton*>(QStringLiteral("offerOpen"));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->isVisible(), !c.program);
            button->click();
            const QStringList handed = c.program ? QStringList() : QStringList{QUrl::fromLocalFile(path).toString()};
            EXPECT_EQ(desktop.launches(), handed) << desktop.launches().join(QLatin1Char(' ')).toStdString();
        } else {
            EXPECT_FALSE(control()->OpenWithDesktop()) << "only what is offered is handed on";
            EXPECT_TRUE(desktop.launches().isEmpty()) << desktop.launches().join(QLatin1Char(' ')).toStdString();
        }
    }
}

// A shown HTML field runs no script and reaches neither local files nor the network: a script
// that would retitle the page and fetch a local file, and images on a (local stand-in for a)
// remote server and in a local file, both as a saved field and as an HTML file.
TEST_F(ViewerControlInPane, HtmlRunsNoScriptAndFetchesNothing)
{
    QTcpServer remote;
    ASSERT_TRUE(remote.listen(QHostAddress::LocalHost));
    int requests = 0;
    QObject::connect(&remote, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = remote.nextPendingConnection()) {
            ++requests;
            socket->abort();
            socket->deleteLater();
        }
    });
    writePng(file("local.png"));
    writeBytes(file("secret.txt"), "secret");
    const QString server = QStringLiteral("http://127.0.0.1:%1/").arg(remote.serverPort());
    const QString local = QUrl::fromLocalFile(file("local.png")).toString();
    const QByteArray page =
        QStringLiteral("<!DOCTYPE html><html><head><title>Field</title>"
                       "<link rel=\"stylesheet\" href=\"%1style.css\"></head><body>"
                       "<img id=\"remote\" src=\"%1picture.png\"><img id=\"local\" src=\"%2\">"
                       "<img id=\"beside\" src=\"local.png\">"
                       "<script>document.title = 'ran';"
                       "fetch('%3').then(r => r.text()).then(t => document.title = t);"
                       "new Image().src = '%1script';</script></body></html>")
            .arg(server, local, QUrl::fromLocalFile(file("secret.txt")).toString())
            .toUtf8();

    for (const char* name : {"field.tmp", "page.htm"}) {
        SCOPED_TRACE(name);
        writeBytes(file(name), page);
        ASSERT_TRUE(pane->m_viewer.ViewFile(file(name)));
        ASSERT_EQ(control()->ShownKind(), CViewerControl::FileKind::Html);
        auto* view = qobject_cast<QWebEngineView*>(control()->CurrentView());
        ASSERT_NE(view, nullptr);
        QEventLoop loop;
        bool loaded = false;
        QObject::connect(view, &QWebEngineView::loadFinished, &loop, [&] {
            loaded = true;
            loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // only a broken engine takes this long
        loop.exec();
        ASSERT_TRUE(loaded);
        EXPECT_EQ(view->title(), QStringLiteral("Field")) << "no script ran";

        // How far each image got, asked in the engine's own script world (the page's is off).
        QVariant widths;
        view->page()->runJavaScript(
            QStringLiteral("[...document.images].map(i => i.id + ':' + i.naturalWidth).join(' ')"),
            QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
                widths = v;
                loop.quit();
            });
        loop.exec();
        EXPECT_EQ(widths.toString(), QStringLiteral("remote:0 local:0 beside:0"));
        QCoreApplication::processEvents();
        EXPECT_FALSE(remote.hasPendingConnections());
        EXPECT_EQ(requests, 0) << "nothing went out to the network";
    }
    EXPECT_TRUE(desktop.opened.isEmpty());
}

// A shown HTML field starts no outside program and leaves its data for nothing: links to the
// schemes the desktop hands to other programs, to the web and to files, laid over the whole page,
// and forms sent to such places, each clicked and sent a key or reached with Tab and sent Return.
// Blank, error and blocked pages the engine goes to without asking (about: targets, invalid URLs,
// relative and oddly written links on a page given as data) are left for the field again, which
// then stays. Refreshes are not followed at all: AFieldsFramesStayStill counts what they do.
TEST_F(ViewerControlInPane, HtmlStartsNoOutsideProgram)
{
    const QString cover = QStringLiteral("position:fixed;left:0;top:0;width:100%;height:100%;display:block;margin:0");
    auto link = [&](const QString& url, const char* target = "_self") {
        return QStringLiteral("<!DOCTYPE html><html><body><a target=\"%3\" href=\"%1\" style=\"%2\">"
                              "open</a></body></html>")
            .arg(url, cover, QString::fromLatin1(target));
    };
    auto form = [&](const QString& action, const char* method) {
        return QStringLiteral("<!DOCTYPE html><html><body><form action=\"%1\" method=\"%3\"><input name=\"q\" "
                              "value=\"1\"><input type=\"submit\" value=\"Send\" style=\"%2\"></form>"
                              "</body></html>")
            .arg(action, cover, QString::fromLatin1(method));
    };
    const QString web = QStringLiteral("http://127.0.0.1:9/");
    const QString local = QUrl::fromLocalFile(file("secret.txt")).toString();
    writeBytes(file("secret.txt"), "secret");
    struct Case {
        const char* what;
        QString page;
        QString target;        // where the page leads, as the engine tells it
        Input input;
        bool blank = false;    // the engine goes there, and the field is put back
        const char* name = "field.tmp";
    } cases[] = {
        {"mail link", link(QStringLiteral("mailto:someone@example.org")), QStringLiteral("mailto:"), Input::Click},
        {"share link", link(QStringLiteral("smb://host/share")), QStringLiteral("smb://host"), Input::Click},
        {"sftp link", link(QStringLiteral("sftp://host/file")), QStringLiteral("sftp://host"), Input::Click},
        {"ftp link", link(QStringLiteral("ftp://host/file")), QStringLiteral("ftp://host"), Input::Click},
        {"phone link", link(QStringLiteral("tel:+15550100")), QStringLiteral("tel:"), Input::Click},
        {"custom scheme link", link(QStringLiteral("x-versehall-run:link")), QStringLiteral("x-versehall-run:link"),
         Input::Click},
        {"custom scheme link, new window", link(QStringLiteral("x-versehall-run:window"), "_blank"),
         QStringLiteral("x-versehall-run:window"), Input::Click},
        {"web link", link(web + QStringLiteral("page")), web, Input::Click},
        {"file link", link(local), local, Input::Click},
        {"form to a custom scheme", form(QStringLiteral("x-versehall-run:form"), "get"),
         QStringLiteral("x-versehall-run:form"), Input::Click},
        {"form posted to the web", form(web + QStringLiteral("post"), "post"), web, Input::Click},
        {"blank page link", link(QStringLiteral("about:blank")), QStringLiteral("about:blank"), Input::Click, true},
        {"blank page link, keyboard", link(QStringLiteral("about:blank")), QStringLiteral("about:blank"),
         Input::TabReturn, true},
        {"source document link", link(QStringLiteral("about:srcdoc")), QStringLiteral("about:srcdoc"), Input::Click,
         true},
        {"invalid link", link(QStringLiteral("http://[::1")), QStringLiteral("about:blank#blocked"), Input::Click, true},
        {"relative link", link(QStringLiteral("other.html")), QStringLiteral("about:blank#blocked"), Input::Click, true},
        {"relative link, keyboard", link(QStringLiteral("other.html")), QStringLiteral("about:blank#blocked"),
         Input::TabReturn, true},
        {"link to a percent-encoded scheme", link(QStringLiteral("x%2Dfoo:run")), QStringLiteral("about:blank#blocked"),
         Input::Click, true},
        {"form to a blank page", form(QStringLiteral("about:blank"), "get"), QStringLiteral("about:blank"),
         Input::Click, true},
        {"form to a source document, keyboard", form(QStringLiteral("about:srcdoc"), "get"),
         QStringLiteral("about:srcdoc"), Input::TabReturn, true},
        {"form posted to an invalid URL", form(QStringLiteral("http://[::1"), "post"),
         QStringLiteral("about:blank#blocked"), Input::Click, true},
        {"blank page link on an HTML file", link(QStringLiteral("about:blank")), QStringLiteral("about:blank"),
         Input::Click, true, "page.htm"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desktop.clear();
        // Each page is told from the last by its title: a request the last one made may still end
        // after the new page began, and the engine then reports no end of the new load.
        const QString title = QStringLiteral("case %1").arg(++index);
        const QString path = file(c.name);
        writeBytes(path, QString(c.page).replace(QStringLiteral("<html>"),
                                                 QStringLiteral("<html><title>%1</title>").arg(title)).toUtf8());
        ASSERT_TRUE(pane->m_viewer.ViewFile(path));
        ASSERT_EQ(control()->ShownKind(), CViewerControl::FileKind::Html);
        auto* view = qobject_cast<QWebEngineView*>(control()->CurrentView());
        ASSERT_NE(view, nullptr);
        // What the engine tells of the page's requests to go elsewhere, and how often the page
        // showed something other than its data, while this case runs.
        QObject watching;
        QStringList requests;
        int left = 0;
        QObject::connect(view->page(), &QWebEnginePage::loadingChanged, &watching,
                         [&](const QWebEngineLoadingInfo& info) { requests << info.url().toString(); });
        QObject::connect(view->page(), &QWebEnginePage::navigationRequested, &watching,
                         [&](QWebEngineNavigationRequest& request) { requests << request.url().toString(); });
        QObject::connect(view->page(), &QWebEnginePage::newWindowRequested, &watching,
                         [&](QWebEngineNewWindowRequest& request) { requests << request.requestedUrl().toString(); });
        const auto isField = [&](const QUrl& url) {
            return url.scheme() == u"data" || url.adjusted(QUrl::RemoveFragment) == QUrl::fromLocalFile(path);
        };
        QObject::connect(view->page(), &QWebEnginePage::urlChanged, &watching,
                         [&](const QUrl& url) { left += !isField(url); });
        // Clicked once the page has been shown and laid out at the view's width: before that the
        // engine drops input.
        const QString ready = QStringLiteral("%1 %2").arg(title).arg(view->width());
        QString seen;
        // The field's URL is taken while the field is shown: a page that refreshes at once may
        // already have left it again, and been put back, by the time the answer comes.
        QUrl shown;
        ASSERT_TRUE(waitFor([&] {
            if (seen != ready)
                seen = ask(view, QStringLiteral("document.title + ' ' + window.innerWidth"));
            shown = view->url();
            return seen == ready && isField(shown);
        })) << seen.toStdString();

        view->setFocus();
        handle(view->focusProxy() ? view->focusProxy() : view, c.input);
        EXPECT_TRUE(waitFor([&] {
            return !desktop.launches().isEmpty() ||
                   std::any_of(requests.begin(), requests.end(), [&](const QString& r) { return r.startsWith(c.target); });
        })) << "the engine never told of the request: " << requests.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(desktop.launches().isEmpty()) << "started: " << desktop.launches().join(QLatin1Char(' ')).toStdString();
        if (c.blank) {
            // Once the engine has shown the page it went to, the field comes back, whole: asked of
            // the page shown after the last time it left.
            ASSERT_TRUE(waitFor([&] { return left > 0; })) << "the engine showed no other page";
            EXPECT_TRUE(waitFor([&] {
                const int before = left;
                seen = ask(view, QStringLiteral("document.title + ' ' + document.readyState"));
                return left == before && view->url() == shown && seen == title + QStringLiteral(" complete");
            })) << seen.toStdString() << " at " << view->url().toString().left(80).toStdString();
            // Put back once, and it stays: the page put back does not leave again.
            const int putBack = left;
            EXPECT_EQ(ask(view, QStringLiteral("document.title")), title);
            EXPECT_EQ(left, putBack);
        }
        EXPECT_EQ(view->url(), shown) << "the page stays on its data";
    }
}

namespace {

// The documents the engine makes in a page, told by a script of the test's own that each new
// document, in any frame, runs and writes to the console. While it lives, the console's lines are
// counted here and all other messages go on as before.
class DocumentsMade {
public:
    explicit DocumentsMade(QWebEnginePage* page) : m_page(page)
    {
        s_count = 0;
        s_previous = qInstallMessageHandler(&DocumentsMade::heard);
        m_probe.setName(QStringLiteral("documentsMade"));
        m_probe.setWorldId(QWebEngineScript::ApplicationWorld);
        m_probe.setInjectionPoint(QWebEngineScript::DocumentCreation);
        m_probe.setRunsOnSubFrames(true);
        m_probe.setSourceCode(QStringLiteral("console.error('%1 ' + location.href);").arg(QLatin1String(kMark)));
        page->scripts().insert(m_probe);
    }
    ~DocumentsMade()
    {
        if (m_page)
            m_page->scripts().remove(m_probe);
        qInstallMessageHandler(s_previous);
    }
    DocumentsMade(const DocumentsMade&) = delete;
    DocumentsMade& operator=(const DocumentsMade&) = delete;

    int count() const { return s_count; }
    void reset() { s_count = 0; }

private:
    static constexpr const char* kMark = "versehall-test: document made";
    static void heard(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (text.startsWith(QLatin1String(kMark))) {
            ++s_count;
            return;
        }
        s_previous(type, context, text);
    }

    static inline std::atomic<int> s_count = 0;
    static inline QtMessageHandler s_previous = nullptr;  // the handler before this counter's
    QPointer<QWebEnginePage> m_page;
    QWebEngineScript m_probe;
};

}  // namespace

// A shown field's page and its frames stay as they were loaded: refreshes in the page, in frames
// given as source or as data and in an HTML file, at once, after a while and nested, to the page
// itself and to the web, custom schemes, blank and invalid pages, are not followed. Once the page
// has loaded the engine is asked for nothing more and makes no document, so that a field left on
// screen costs nothing: counted over a few seconds of idle after the load.
TEST_F(ViewerControlInPane, AFieldsFramesStayStill)
{
    // A frame whose document is written into its srcdoc attribute.
    auto frame = [](const QString& html) {
        return QStringLiteral("<iframe srcdoc=\"%1\"></iframe>").arg(html.toHtmlEscaped());
    };
    auto refresh = [](int seconds, const QString& url = QString()) {
        return QStringLiteral("<meta http-equiv=\"refresh\" content=\"%1%2\"><p>A moment</p>")
            .arg(seconds)
            .arg(url.isEmpty() ? QString() : QStringLiteral(";url=") + url);
    };
    auto data = [](const QString& html) {
        return QStringLiteral("data:text/html,") + QString::fromLatin1(QUrl::toPercentEncoding(html));
    };
    const QString web = QStringLiteral("http://127.0.0.1:9/");
    struct Case {
        const char* what;
        QString body;
        const char* name = "field.tmp";
    } cases[] = {
        {"a frame that refreshes at once", frame(refresh(0))},
        {"a frame that refreshes after a second", frame(refresh(1))},
        {"a frame in a frame that refreshes at once", frame(frame(refresh(0)))},
        {"frames that refresh to a blank page, a source document and the web",
         frame(refresh(0, QStringLiteral("about:blank"))) + frame(refresh(0, QStringLiteral("about:srcdoc"))) +
             frame(refresh(1, web))},
        {"a refresh late in the body of a frame and of the page",
         frame(QStringLiteral("<p>text</p>") + refresh(0)) + QStringLiteral("<p>text</p>") + refresh(1)},
        {"a frame and an object given as data that refresh at once",
         QStringLiteral("<iframe src=\"%1\"></iframe><object data=\"%1\"></object>").arg(data(refresh(0)))},
        {"a page that refreshes at once", refresh(0)},
        {"a page that refreshes to a custom scheme", refresh(1, QStringLiteral("x-versehall-run:refresh"))},
        {"a page that refreshes to the web", refresh(1, web + QStringLiteral("refresh"))},
        {"a page that refreshes to a blank page at once", refresh(0, QStringLiteral("about:blank"))},
        {"a page that refreshes to a source document", refresh(1, QStringLiteral("about:srcdoc"))},
        {"a page that refreshes to an invalid URL", refresh(1, QStringLiteral("http://[::1"))},
        {"an HTML file with a frame that refreshes at once", frame(refresh(0)), "page.htm"},
        {"an HTML file that refreshes to a blank page", refresh(0, QStringLiteral("about:blank")), "page.htm"},
        {"an HTML file that refreshes itself", refresh(1), "page.htm"},
    };

    // The web view is made with the first page it shows.
    writeBytes(file("first.tmp"), "<!DOCTYPE html><html><body><p>first</p></body></html>");
    ASSERT_TRUE(pane->m_viewer.ViewFile(file("first.tmp")));
    auto* view = qobject_cast<QWebEngineView*>(control()->CurrentView());
    ASSERT_NE(view, nullptr);
    DocumentsMade made(view->page());

    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desktop.clear();
        const QString title = QStringLiteral("still %1").arg(++index);
        const QString path = file(c.name);
        writeBytes(path, QStringLiteral("<!DOCTYPE html><html><head><title>%1</title></head><body>%2</body></html>")
                             .arg(title, c.body)
                             .toUtf8());
        made.reset();
        ASSERT_TRUE(pane->m_viewer.ViewFile(path));
        ASSERT_EQ(control()->CurrentView(), view);
        // What the engine tells of the page's requests and loads, in the page and its frames.
        QObject watching;
        QStringList told;
        QObject::connect(view->page(), &QWebEnginePage::navigationRequested, &watching,
                         [&](QWebEngineNavigationRequest& request) {
                             told << QStringLiteral("%1 %2").arg(request.isMainFrame() ? "page" : "frame",
                                                                  request.url().toString().left(60));
                         });
        QObject::connect(view->page(), &QWebEnginePage::loadingChanged, &watching,
                         [&](const QWebEngineLoadingInfo& info) {
                             told << QStringLiteral("load %1").arg(info.url().toString().left(60));
                         });
        QString seen;
        ASSERT_TRUE(waitFor([&] {
            seen = ask(view, QStringLiteral("document.title + ' ' + document.readyState"));
            return seen == title + QStringLiteral(" complete");
        })) << seen.toStdString();
        ASSERT_GT(made.count(), 0) << "the count hears the page's own documents";
        const QUrl shown = view->url();

        told.clear();
        made.reset();
        const QDeadlineTimer idle(3000);
        while (!idle.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_EQ(told.size(), 0) << told.mid(0, 8).join(QLatin1String(" | ")).toStdString();
        EXPECT_EQ(made.count(), 0) << "documents made while the field stood shown";
        EXPECT_EQ(view->url(), shown);
        EXPECT_EQ(ask(view, QStringLiteral("document.title")), title);
        EXPECT_TRUE(desktop.launches().isEmpty()) << desktop.launches().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(ViewerControlInPane, ANewFileReplacesTheShownOne)
{
    writePdf(file("a.pdf"), 2);
    writePng(file("b.png"));
    ASSERT_TRUE(pane->m_viewer.ViewFile(file("a.pdf")));
    ASSERT_TRUE(pane->m_viewer.ViewFile(file("b.png")));
    EXPECT_TRUE(control()->CurrentView()->inherits("QScrollArea"));
    EXPECT_EQ(status(), QStringLiteral("b.png \u2014 Image, 1 page"));

    // The pane's window goes and comes back: the viewer's window is made again and still shows.
    ctrl.LayoutPanes(0x2083);
    EXPECT_FALSE(pane->m_viewer.IsFileOpen());
    ctrl.LayoutPanes(0x2087);
    pane = ctrl.DocPane();
    ASSERT_NE(pane->GetViewerWnd(), nullptr);
    pane->SetMode(DocModeViewer);
    EXPECT_TRUE(pane->m_viewer.ViewFile(file("a.pdf")));
    EXPECT_EQ(control()->PageCount(), 2);
}

// The hooks are shared with the other documents' tests; their meta-object is built here.
#include "moc_desktophooks.cpp"
