// The HTML pane's url rules: which page a navigation records, and which frame a navigation goes to.
#include "app/panes/chtmlpane.h"

#include "app/control/cquorvanectrl.h"
#include "app/reader/chapterpage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One case for CapturePage. startPage and startIndex2 give the state before the navigation; page
// and index2 give the state expected after it.
struct CaptureCase {
    const char* name;
    const char* folder;     // the folder of the program
    const char* url;
    const char* startPage;
    BOOL startIndex2;
    const char* page;       // the current page afterwards
    BOOL index2;
};

const CaptureCase kCaptureCases[] = {
    {"ChapterLinkWithForwardSlashes", "/opt/vh/", "file:///opt/vh/zem/B01C003.htm", "B01C002.htm", 0, "B01C003.htm", 0},
    {"FragmentAfterThePage", "/opt/vh/", "file:///opt/vh/zem/B01C003.htm#Top", "index.htm", 0, "B01C003.htm", 0},
    {"QueryAfterThePage", "/opt/vh/", "file:///opt/vh/yln/B40C005.htm?v=3", "index.htm", 0, "B40C005.htm", 0},
    {"PlainPathWithoutScheme", "/opt/vh/", "/opt/vh/wxdb/audio/B19C023.htm", "index.htm", 1, "B19C023.htm", 1},
    {"IndexHtmlChangesNothing", "/opt/vh/", "file:///opt/vh/zem/index.html", "B01C002.htm", 1, "B01C002.htm", 1},
    {"Index2SetsTheFlag", "/opt/vh/", "file:///opt/vh/zem/index2.htm", "B01C002.htm", 0, "index2.htm", 1},
    {"IndexClearsTheFlag", "/opt/vh/", "file:///opt/vh/zem/index.htm", "index2.htm", 1, "index.htm", 0},
    {"FramesetFirstChapterKeepsIndex2", "/opt/vh/", "file:///opt/vh/zem/B01C001.htm", "index2.htm", 1, "index2.htm", 1},
    {"LaterChapterReplacesIndex2", "/opt/vh/", "file:///opt/vh/zem/B01C002.htm", "index2.htm", 1, "B01C002.htm", 1},
    {"FirstChapterElsewhereIsRecorded", "/opt/vh/", "file:///opt/vh/zem/B01C001.htm", "index.htm", 0, "B01C001.htm", 0},
    {"Mp3RecordsFromTheLetters", "/opt/vh/", "file:///opt/vh/zem/audio/mp3/B01C001.mp3", "index2.htm", 1, "mp3/B01C001.mp3", 0},
    {"Mp3RuleComesBeforeTheIndexRules", "/opt/vh/", "file:///opt/vh/zem/audio/mp3/index2.htm", "B01C002.htm", 0, "B01C002.htm", 0},
    {"ParentFolderNamedBackup", "/srv/Backup/vh/", "file:///srv/Backup/vh/zem/B02C004.htm", "index.htm", 0, "B02C004.htm", 0},
    {"ParentFolderHoldingMp3", "/srv/mp3/vh/", "file:///srv/mp3/vh/zem/B02C004.htm", "index.htm", 0, "B02C004.htm", 0},
    {"ParentFolderWithABlank", "/srv/My Bible/", "file:///srv/My%20Bible/zem/B66C022.htm", "index.htm", 0, "B66C022.htm", 0},
    {"NameOfAnotherFormIsIgnored", "/opt/vh/", "file:///opt/vh/zem/BxxC001.htm", "B01C002.htm", 0, "B01C002.htm", 0},
    {"LongerNameIsIgnored", "/opt/vh/", "file:///opt/vh/zem/B01C0011.htm", "B01C002.htm", 0, "B01C002.htm", 0},
    {"PageOutsideTheProgramIsIgnored", "/opt/vh/", "file:///tmp/Books/B01C009.htm", "B01C002.htm", 0, "B01C002.htm", 0},
    {"NoPageNameAtAll", "/opt/vh/", "about:blank", "B01C002.htm", 0, "B01C002.htm", 0},
};

class PageCapture : public testing::TestWithParam<CaptureCase> {};

TEST_P(PageCapture, RecordsThePageReached)
{
    // RelativeToProgram turns the url into a path relative to the program folder. CapturePage then
    // updates page and index2 in place.
    const CaptureCase& c = GetParam();
    QString page = QString::fromLatin1(c.startPage);
    BOOL index2 = c.startIndex2;
    CHtmlPane::CapturePage(
        CHtmlPane::RelativeToProgram(QString::fromUtf8(c.url), QString::fromUtf8(c.folder)), page,
        index2);
    EXPECT_EQ(page, QString::fromLatin1(c.page));
    EXPECT_EQ(index2, c.index2);
}

// Each test is named after its case, so the names must be unique and fit for test names.
INSTANTIATE_TEST_SUITE_P(Urls, PageCapture, testing::ValuesIn(kCaptureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One case for ChooseTargetFrame. nextTarget is the one-shot frame waiting to be used, and
// consumed says whether it was used up.
struct FrameCase {
    const char* name;
    const char* url;
    const char* nextTarget;
    int translation;
    const char* frame;
    bool consumed;
};

// A waiting one-shot target is returned and used up whatever the page. Without one, a books
// chapter with translation 4 goes to "mainFrame", while the books contents or translation 2 go to
// no frame.
const FrameCase kFrameCases[] = {
    {"OneShotFrameWins", "file:///opt/vh/zem/B01C001.htm", "bible", 2, "bible", true},
    {"OneShotFrameEvenForContents", "file:///opt/vh/books/index.htm", "bible", 4, "bible", true},
    {"ComparedChapterGoesToMainFrame", "file:///opt/vh/books/B01C002.htm", "", 4, "mainFrame", false},
    {"ComparedContentsGoToNoFrame", "file:///opt/vh/books/index.htm", "", 4, "", false},
    {"SingleTranslationGoesToNoFrame", "file:///opt/vh/zem/B01C002.htm", "", 2, "", false},
    {"ProgramFolderNamedVersehall", "file:///opt/versehall/books/index.htm", "", 4, "", false},
};

class TargetFrame : public testing::TestWithParam<FrameCase> {};

TEST_P(TargetFrame, ChoosesTheFrame)
{
    const FrameCase& c = GetParam();
    // The versehall case gets its own program folder, so only the path after that folder decides.
    // Its books/index.htm must get no frame, the same as with "/opt/vh/".
    const QString folder = QString::fromLatin1(c.url).contains(QLatin1String("versehall"))
                               ? QStringLiteral("/opt/versehall/")
                               : QStringLiteral("/opt/vh/");
    bool consumed = false;
    const QString frame = CHtmlPane::ChooseTargetFrame(
        CHtmlPane::RelativeToProgram(QString::fromLatin1(c.url), folder),
        QString::fromLatin1(c.nextTarget), c.translation, &consumed);
    EXPECT_EQ(frame, QString::fromLatin1(c.frame));
    EXPECT_EQ(consumed, c.consumed);
}

INSTANTIATE_TEST_SUITE_P(Navigations, TargetFrame, testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SystemPageNames, OnlyTheSystemsFormsPass)
{
    // Accepted forms: the two contents pages, B-number-C-number pages with exactly two and three
    // digits, and recordings under mp3/.
    for (const char* good : {"index.htm", "index2.htm", "B01C001.htm", "B66C150.htm", "mp3/B19C023.mp3"})
        EXPECT_TRUE(CHtmlPane::IsSystemPageName(QString::fromLatin1(good))) << good;
    // Rejected: empty names, paths with "..", the wrong case or digit count, index.html, a scheme,
    // and a trailing newline on any otherwise valid name.
    for (const char* bad : {"", "../zem/B01C001.htm", "B01C001.htm/../../etc", "index.html",
                            "b01c001.htm", "B1C001.htm", "mp3/../B01C001.mp3", "javascript:x",
                            "B01C001.htm\n", "index.htm\n", "mp3/B19C023.mp3\n"})
        EXPECT_FALSE(CHtmlPane::IsSystemPageName(QString::fromLatin1(bad))) << bad;
}

// ---- The pane in the real web engine ---------------------------------------------------------------

bool WaitFor(const std::function<bool()>& done, int ms = 20000)
{
    // Polls done, handling events for up to 50 ms between checks. Returns false once more than ms
    // milliseconds (20 s by default) have passed.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// The script's result, waited for.
QVariant RunScript(QWebEnginePage* page, const QString& script)
{
    QVariant result;
    bool done = false;
    // runJavaScript answers later through the callback. WaitFor keeps events flowing until it has
    // run, and an invalid QVariant is returned if it never does.
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    WaitFor([&] { return done; });
    return result;
}

void WritePage(const QString& path, const QString& body)
{
    // The ASSERT can only end this helper. A caller that goes on after a failed write gets no page
    // to load.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The body goes before a fixed Psalm paragraph, which the engine tests look for as "my
    // shepherd".
    file.write(QStringLiteral("<HTML><HEAD><TITLE>Psalms</TITLE></HEAD><BODY>%1"
                              "<P>The LORD is my shepherd.</P></BODY></HTML>")
                   .arg(body)
                   .toUtf8());
}

// A pane with its browser on a temporary read-aloud folder: chapter 23 of the Psalms has its
// recording, chapter 24 has none. The pages carry the page writer's own player markup.
class HtmlPaneInEngine : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The staged tree must already hold the Psalm 23 recording. No B19C024.mp3 is ever copied,
        // so that page's player finds nothing.
        const QString recording =
            QStringLiteral(VERSEHALL_STAGE_DIR "/zem/audio/mp3/B19C023.mp3");
        ASSERT_TRUE(QFileInfo::exists(recording)) << "the staged tree has no recordings";
        QDir(dir.path()).mkpath(QStringLiteral("mp3"));
        ASSERT_TRUE(QFile::copy(recording, dir.filePath(QStringLiteral("mp3/B19C023.mp3"))));
        WritePage(dir.filePath(QStringLiteral("B19C023.htm")),
                  ChapterPageWriter::AudioEmbedHtml(true, QStringLiteral("B19C023.mp3")));
        WritePage(dir.filePath(QStringLiteral("B19C024.htm")),
                  ChapterPageWriter::AudioEmbedHtml(true, QStringLiteral("B19C024.mp3")));
        pane.resize(800, 500);
        pane.show();
        // The browser must exist before Host().View() is asked for.
        ASSERT_TRUE(pane.CreateBrowserControl(32));
        view = pane.Host().View();
        // Counts every finished load, successful or not. Load compares against this count.
        QObject::connect(view, &QWebEngineView::loadFinished, [this](bool) { ++loads; });
    }

    void Load(const QString& name)
    {
        // The count is taken before Navigate, so a load that finishes during the call is still
        // counted.
        const int before = loads;
        // Navigate answers 1 when the navigation was started. Without a browser it answers -1, as
        // the last test shows.
        ASSERT_EQ(pane.Navigate(dir.filePath(name), 0), 1);
        ASSERT_TRUE(WaitFor([&] { return loads > before; })) << name.toStdString();
    }

    // The player's state as the page sees it.
    QJsonObject Player()
    {
        // The whole state comes back as one JSON string. Every field has a default when the page
        // has no audio element, and "a.duration || 0" turns the NaN of unknown metadata into 0.
        const QVariant json = RunScript(view->page(), QStringLiteral(R"JS(
            (function () {
              var a = document.querySelector('audio');
              var line = document.querySelector('.qvs-no-recording');
              var box = a ? a.getBoundingClientRect() : {width: 0, height: 0};
              return JSON.stringify({
                embeds: document.querySelectorAll('embed').length,
                audio: !!a, controls: a ? a.controls : false,
                ready: a ? a.readyState : 0, duration: a ? (a.duration || 0) : 0,
                paused: a ? a.paused : true, time: a ? a.currentTime : 0,
                width: box.width, height: box.height,
                line: line ? line.textContent : '', text: document.body.innerText });
            })())JS"));
        return QJsonDocument::fromJson(json.toString().toUtf8()).object();
    }

    // QTemporaryDir removes the folder and its pages when the fixture is destroyed.
    QTemporaryDir dir;
    CHtmlPane pane;
    QWebEngineView* view = nullptr;
    int loads = 0;
};

TEST_F(HtmlPaneInEngine, RecordedChapterGetsAPlayer)
{
    Load(QStringLiteral("B19C023.htm"));
    QJsonObject state;
    // A duration above zero means the recording's metadata has loaded into the player.
    ASSERT_TRUE(WaitFor([&] {
        state = Player();
        return state[QLatin1String("duration")].toDouble() > 0;
    })) << QJsonDocument(state).toJson().toStdString();
    // The page carries EMBED markup, but the page as the engine shows it must have no embed left,
    // only an audio element with controls.
    EXPECT_EQ(state[QLatin1String("embeds")].toInt(), 0);
    EXPECT_TRUE(state[QLatin1String("controls")].toBool());
    EXPECT_GE(state[QLatin1String("width")].toDouble(), 300) << "room for position and volume";
    EXPECT_GT(state[QLatin1String("height")].toDouble(), 0);
    EXPECT_EQ(state[QLatin1String("line")].toString(), QString());
    EXPECT_TRUE(state[QLatin1String("text")].toString().contains(QLatin1String("my shepherd")));

    // Pause holds the position it was moved to.
    RunScript(view->page(), QStringLiteral(
        "var a = document.querySelector('audio'); a.pause(); a.currentTime = 5; 0"));
    ASSERT_TRUE(WaitFor([&] {
        state = Player();
        return state[QLatin1String("time")].toDouble() >= 4.9;
    })) << QJsonDocument(state).toJson().toStdString();
    EXPECT_TRUE(state[QLatin1String("paused")].toBool());
}

TEST_F(HtmlPaneInEngine, UnrecordedChapterSaysSo)
{
    Load(QStringLiteral("B19C024.htm"));
    QJsonObject state;
    ASSERT_TRUE(WaitFor([&] {
        state = Player();
        return !state[QLatin1String("line")].toString().isEmpty();
    })) << QJsonDocument(state).toJson().toStdString();
    // With no recording, no audio element is shown. The page instead carries the host's
    // no-recording line in place of the player.
    EXPECT_EQ(state[QLatin1String("line")].toString(), CBrowserHost::NoRecordingText());
    EXPECT_FALSE(state[QLatin1String("audio")].toBool());
    EXPECT_EQ(state[QLatin1String("embeds")].toInt(), 0);
    EXPECT_TRUE(state[QLatin1String("text")].toString().contains(QLatin1String("my shepherd")));
}

TEST_F(HtmlPaneInEngine, LinkForANewWindowOpensInTheView)
{
    WritePage(dir.filePath(QStringLiteral("B19C022.htm")),
              QStringLiteral("<A id=\"next\" target=\"_blank\" href=\"B19C024.htm\">next</A>"));
    Load(QStringLiteral("B19C022.htm"));
    RunScript(view->page(), QStringLiteral("document.getElementById('next').click(); 0"));
    EXPECT_TRUE(WaitFor([&] { return view->url().path().endsWith(QLatin1String("B19C024.htm")); }))
        << view->url().toString().toStdString();
}

TEST_F(HtmlPaneInEngine, PageLoadClearsTheStatusText)
{
    QMainWindow top;
    // setCentralWidget gives ctrl to top, which destroys it at the end of the test.
    auto* ctrl = new CQuorvaneCtrl();
    top.setCentralWidget(ctrl);
    top.statusBar()->showMessage(QStringLiteral("Searching..."));
    // The owner is set only for this load and reset before top and ctrl are destroyed, because the
    // pane belongs to the fixture and outlives them.
    pane.m_pOwner = ctrl;
    Load(QStringLiteral("B19C024.htm"));
    pane.m_pOwner = nullptr;
    EXPECT_EQ(top.statusBar()->currentMessage(), QString());
}

TEST_F(HtmlPaneInEngine, ContextMenuOffersOnlyWorkingActions)
{
    Load(QStringLiteral("B19C024.htm"));
    // The right click goes to the view's focus proxy, the widget that takes the engine's mouse
    // input.
    QWidget* input = view->focusProxy();
    ASSERT_NE(input, nullptr);
    const QPoint at(40, 40);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, input->mapToGlobal(at), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(input, &event);
    }
    // CreateContextMenu is called only after the engine has recorded the request it builds from.
    ASSERT_TRUE(WaitFor([&] { return view->lastContextMenuRequest() != nullptr; }));
    std::unique_ptr<QMenu> menu(pane.Host().CreateContextMenu());
    ASSERT_NE(menu, nullptr);
    QWebEnginePage* page = view->page();
    EXPECT_FALSE(menu->actions().isEmpty());
    // Save, view source, inspect and the two downloads must not be offered.
    for (QWebEnginePage::WebAction dead :
         {QWebEnginePage::SavePage, QWebEnginePage::ViewSource, QWebEnginePage::InspectElement,
          QWebEnginePage::DownloadLinkToDisk, QWebEnginePage::DownloadMediaToDisk})
        EXPECT_FALSE(menu->actions().contains(page->action(dead))) << int(dead);
    for (QAction* action : menu->actions())
        EXPECT_FALSE(action->text().isEmpty() && !action->isSeparator());
    EXPECT_FALSE(menu->actions().first()->isSeparator());
    EXPECT_FALSE(menu->actions().last()->isSeparator());
}

// The preview renders the page: its painting request prints the page into the printer given.
TEST_F(HtmlPaneInEngine, PrintPreviewRendersThePage)
{
    Load(QStringLiteral("B19C024.htm"));
    // Statics, because the runner is a lambda that captures nothing.
    static QString pdf;
    static bool previewed = false;
    pdf = dir.filePath(QStringLiteral("preview.pdf"));
    previewed = false;
    // The runner replaces the preview dialog's own run: it prints the page into a PDF file without
    // showing anything. The previous runner is put back afterwards.
    const auto old = CBrowserHost::SetPreviewRunner([](QPrintPreviewDialog& dialog) {
        previewed = true;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        emit dialog.paintRequested(&printer);
    });
    // ExecDocumentCommand answers true when the print preview command was carried out. The PDF's
    // size shows the page was painted.
    EXPECT_TRUE(pane.ExecDocumentCommand(CBrowserHost::OLECMDID_PRINTPREVIEW));
    CBrowserHost::SetPreviewRunner(old);
    EXPECT_TRUE(previewed);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

// A navigation into a named frame waits for the page's answer; a pane closed before it comes
// takes the navigation with it instead of loading into its half-destroyed view.
TEST_F(HtmlPaneInEngine, PaneClosedWhileANavigationLooksForItsFrame)
{
    auto closing = std::make_unique<CHtmlPane>();
    closing->resize(400, 300);
    closing->show();
    // A second pane, apart from the fixture's, so it can be destroyed in the middle of the test.
    ASSERT_TRUE(closing->CreateBrowserControl(33));
    bool loaded = false;
    QObject::connect(closing->Host().View(), &QWebEngineView::loadFinished,
                     [&](bool) { loaded = true; });
    ASSERT_EQ(closing->Navigate(dir.filePath(QStringLiteral("B19C024.htm")), 0), 1);
    ASSERT_TRUE(WaitFor([&] { return loaded; }));
    // Navigating into the "bible" frame first waits for the page's answer. The pane is destroyed
    // before that answer arrives.
    closing->Host().Navigate(dir.filePath(QStringLiteral("B19C023.htm")), 0,
                             QStringLiteral("bible"));
    // The test passes if destroying the pane with the navigation still waiting neither crashes nor
    // loads into the destroyed view.
    closing.reset();
}

TEST(HtmlPaneWithoutBrowser, NavigationReturnsMinusOne)
{
    // No browser is created here. Each call must report failure rather than touch a view that does
    // not exist.
    CHtmlPane pane;
    EXPECT_EQ(pane.Navigate(QStringLiteral("/opt/vh/zem/B01C001.htm"), 0), -1);
    EXPECT_EQ(pane.GetLocationURL(), QString());
    EXPECT_FALSE(pane.ExecDocumentCommand(CBrowserHost::OLECMDID_COPY));
    EXPECT_FALSE(pane.MoveBrowser(nullptr, 0, 0, 5, 5, 0));
}

}  // namespace
