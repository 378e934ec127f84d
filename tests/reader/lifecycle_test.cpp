// The program's own start-up, main loop and shut-down on a runtime tree, offscreen: closing the
// frame ends the loop and saves the settings whatever else is shown, and the reader's clicks,
// keys and close requests during a long search neither start a second query nor take the rows
// or the connection of the running one away.
#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/control/progressdialogs.h"
#include "app/panes/chtmlpane.h"
#include "app/reader/cbiblesearchdialog.h"
#include "app/reader/cmainframe.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/cqvsbrowsercview.h"
#include "app/res/commandids.h"
#include "db/qvs_db.h"
#include "platform/hooks.h"
#include "tests/reader/qstring_print.h"
#include "tests/reader/search_fixture.h"
#include "tests/support/settingsfile.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

#include <functional>

namespace {

using searchtest::AllVerses;
using searchtest::LikeContains;

// The page in the settings file as it lies on the disk (a QSettings of the test could answer
// from its own cache).
QString SavedPage()
{
    return testsupport::SavedPageIn(qEnvironmentVariable("XDG_CONFIG_HOME"));
}

// A click as the window system delivers it: press and release in the middle of the widget.
void Click(QWidget* widget)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

void PressEnter(QWidget* widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(widget, &release);
}

// Alt+F4 and the title bar's close button: the window manager asks the window to close.
void RequestClose(QWidget* window)
{
    QCloseEvent close;
    QCoreApplication::sendEvent(window->windowHandle(), &close);
}

// The program's runtime tree with every verse of its Bible kept eight times over: a search of
// "the" then fetches over 200,000 rows, long enough for the fetch loop's progress hook (at most
// every 50 ms) to run many times on any machine.
constexpr int kCopies = 8;

const std::filesystem::path& LongTree()
{
    static const std::filesystem::path tree = [] {
        const std::filesystem::path made = testsupport::makeRuntimeTree();
        testsupport::sqliteExec(made / "Database" / "zem.db",
                                "WITH RECURSIVE copy(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM copy "
                                "WHERE n < " + std::to_string(kCopies - 1) + ") "
                                "INSERT INTO Bible (ID, Book, BookTitle, Verse, TextData) "
                                "SELECT ID + 100000 * n, Book, BookTitle, Verse, TextData FROM Bible, copy;");
        return made;
    }();
    return tree;
}

int HitsOfThe()
{
    int full = 0;
    for (const auto& v : AllVerses())
        full += LikeContains(v.text, "the");
    return full * kCopies;
}

using Script = std::function<void(CMainFrame* frame, CQuorvaneCtrl& ctrl)>;

// Runs the program as its main does (start-up, main loop, shut-down) and calls script once the
// frame and its control are up. FALSE when the main loop did not end by itself within five minutes.
bool RunProgram(const Script& script)
{
    setenv("VERSEHALL_HOME", LongTree().c_str(), 1);
    qv_SQLLibStart();
    bool watchdog = false;
    QTimer starter;
    starter.setInterval(20);
    QObject::connect(&starter, &QTimer::timeout, [&] {
        CMainFrame* frame = theApp.MainFrame();
        if (!frame || !frame->View() || !frame->View()->Control().HasWindow())
            return;
        starter.stop();
        script(frame, frame->View()->Control());
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        watchdog = true;
        theApp.EndMainLoop();
    });
    starter.start();
    guard.start(300000);
    EXPECT_EQ(theApp.Run(), 0);
    // The control's window ended ODBC for the process; the next case starts the module again.
    qv_SQLLibStart();
    return !watchdog;
}

// Calls action once, from inside the fetch of the running search (timers fire only in the fetch
// loop's progress hook while the search runs).
class DuringFetch {
public:
    DuringFetch(CQuorvaneCtrl& ctrl, std::function<void()> action) : m_action(std::move(action))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &ctrl] {
            if (!ctrl.IsProgressRunning() || qv_SQLGetRowFetched() <= 0)
                return;
            m_timer.stop();
            fired = true;
            m_action();
        });
        m_timer.start();
    }
    bool fired = false;

private:
    std::function<void()> m_action;
    QTimer m_timer;
};

// Runs the event loop until done() holds; FALSE when it still does not after five minutes (the
// program hangs).
bool WaitUntil(const std::function<bool()>& done)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { loop.quit(); });
    poll.start(10);
    guard.start(300000);
    // The program's own watchdog ends every running loop with the main one.
    loop.exec();
    return done();
}

// Shows page in the HTML pane and returns once the view has taken it up: its navigation has then
// passed the page capture, and no navigation started before it can record another page. The
// program's start page comes first, since shown later it would replace the page. (The load
// itself may go on: a read-aloud page holds its load event for its recording.)
bool ShowPageAndWait(CQuorvaneCtrl& ctrl, const QString& page)
{
    const auto started = [] { return theApp.MainFrame() && !theApp.MainFrame()->IsStartPagePending(); };
    if (!WaitUntil(started)) {
        ADD_FAILURE() << "the start page was never shown";
        return false;
    }
    CHtmlPane* html = ctrl.Workspace()->HtmlView();
    QWebEngineView* view = html ? html->Host().View() : nullptr;
    if (!view) {
        ADD_FAILURE() << "no HTML pane";
        return false;
    }
    ctrl.Workspace()->ShowChapterPage(page, 2);
    if (!WaitUntil([&] { return view->url().fileName() == page; })) {
        ADD_FAILURE() << "the HTML pane never took up " << page.toStdString();
        return false;
    }
    return true;
}

// Opens the search pane with "the" in the query box and page shown in the HTML pane; NULL when
// either fails.
CBibleSearchDialog* OpenSearchPane(CQuorvaneCtrl& ctrl, const QString& page)
{
    ctrl.ExecuteCommand(ID_VIEW_SEARCH_BIBLE);
    CBibleSearchDialog* pane = ctrl.SearchDialog();
    if (!pane || !ShowPageAndWait(ctrl, page))
        return nullptr;
    pane->QueryEdit()->setText(QStringLiteral("the"));
    return pane;
}

struct QuitCase {
    const char* name;
    void (*quit)(CMainFrame* frame);
};

TEST(Lifecycle, ClosingTheFrameWithTheSearchPaneOpenEndsTheProgramAndSavesTheSettings)
{
    const QuitCase cases[] = {
        {"File Exit", [](CMainFrame* frame) { frame->OnCommand(ID_APP_EXIT); }},
        {"close request of the window manager", [](CMainFrame* frame) { RequestClose(frame); }},
    };
    const QString pages[] = {QStringLiteral("B43C003.htm"), QStringLiteral("B19C023.htm")};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        bool rollupShown = false;
        const bool ended = RunProgram([&](CMainFrame* frame, CQuorvaneCtrl& ctrl) {
            OpenSearchPane(ctrl, pages[i]);
            rollupShown = ctrl.SearchRollup() && ctrl.SearchRollup()->isVisible();
            cases[i].quit(frame);
        });
        EXPECT_TRUE(rollupShown);
        EXPECT_TRUE(ended) << "the main loop went on after the frame closed";
        EXPECT_EQ(theApp.MainFrame(), nullptr);
        EXPECT_EQ(SavedPage(), pages[i]);
    }
}

TEST(Lifecycle, SearchClickedAndEnterPressedDuringAFetchStartNoSecondQuery)
{
    const int full = HitsOfThe();
    ASSERT_GT(full, 200000);
    bool stopClicked = false;
    int hits = 0;
    bool runningAfterClicks = false;
    const bool ended = RunProgram([&](CMainFrame* frame, CQuorvaneCtrl& ctrl) {
        CBibleSearchDialog* pane = OpenSearchPane(ctrl, QStringLiteral("B01C001.htm"));
        ASSERT_NE(pane, nullptr);
        ASSERT_NE(ctrl.Workspace()->m_Workspace[1].userConnection, 0);
        DuringFetch clicks(ctrl, [&] {
            const int32_t before = qv_SQLGetRowFetched();
            Click(pane->SearchButton());
            PressEnter(pane->QueryEdit());
            PressEnter(pane->QueryEdit());
            // A second query would have reset the count and ended with the status done.
            runningAfterClicks = qv_SQLGetQueryStatus() == QUERYSTATUS_RUNNING &&
                                 qv_SQLGetRowFetched() >= before && ctrl.IsProgressRunning();
        });
        // The Stop button of the progress dialog still takes its click.
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<CQueryProgressDialog*>(ctrl.ProgressDialog());
            if (dialog && clicks.fired && !stopClicked) {
                stopClicked = true;
                Click(dialog->StopButton());
            }
        });
        stopper.start(5);
        Click(pane->SearchButton());
        stopper.stop();
        EXPECT_TRUE(clicks.fired);
        hits = pane->HitCount();
        frame->close();
    });
    EXPECT_TRUE(ended);
    EXPECT_TRUE(runningAfterClicks);
    EXPECT_TRUE(stopClicked) << "the dialog showed once more than 2500 rows had come";
    EXPECT_GT(hits, 2500);
    EXPECT_LT(hits, full) << "the Stop click ended the fetch";
}

TEST(Lifecycle, WindowClosedDuringAFetchStopsTheQueryThenEndsTheProgram)
{
    const int full = HitsOfThe();
    int hits = -1;
    bool deferred = false;
    const bool ended = RunProgram([&](CMainFrame* frame, CQuorvaneCtrl& ctrl) {
        CBibleSearchDialog* pane = OpenSearchPane(ctrl, QStringLiteral("B40C005.htm"));
        ASSERT_NE(pane, nullptr);
        DuringFetch close(ctrl, [&] {
            RequestClose(frame);
            // The close waits for the query: the frame and the connection are still there.
            deferred = frame->isVisible() && ctrl.Workspace() &&
                       ctrl.Workspace()->m_Workspace[1].userConnection != 0;
        });
        pane->OnSearch();
        EXPECT_TRUE(close.fired);
        hits = pane->HitCount();
    });
    EXPECT_TRUE(deferred);
    EXPECT_TRUE(ended) << "the close request was not carried out after the query";
    EXPECT_LT(hits, full) << "the close request stopped the fetch";
    EXPECT_EQ(theApp.MainFrame(), nullptr);
    EXPECT_EQ(SavedPage(), QStringLiteral("B40C005.htm"));
}

TEST(Lifecycle, PageGeneratorStartedDuringAFetchDoesNotRun)
{
    const int full = HitsOfThe();
    int hits = 0;
    QStringList written;
    const QString folder = QString::fromStdString(testsupport::makeTempDir("pages").string()) + "/";
    const bool ended = RunProgram([&](CMainFrame* frame, CQuorvaneCtrl& ctrl) {
        CBibleSearchDialog* pane = OpenSearchPane(ctrl, QStringLiteral("B01C001.htm"));
        ASSERT_NE(pane, nullptr);
        theApp.m_strZemFolder = folder;
        DuringFetch generate(ctrl, [&] {
            pane->QueryEdit()->setText(QStringLiteral("convert to utf-8"));
            pane->OnSearch();
        });
        pane->OnSearch();
        EXPECT_TRUE(generate.fired);
        hits = pane->HitCount();
        written = QDir(folder).entryList(QDir::Files);
        frame->close();
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(hits, full) << "the running search went on to its end";
    EXPECT_TRUE(written.isEmpty()) << written.join(' ').toStdString();
}

QTimer* StartPageTimer(CMainFrame* frame)
{
    return frame ? frame->findChild<QTimer*>(QStringLiteral("startPageTimer")) : nullptr;
}

// The state of the document in the "bible" frame of the shown page and its page's name
// ("complete B19C023.htm"); empty when the shown page has no such frame.
const QString kBibleFrame = QStringLiteral(
    "(function(){var f=window.frames['bible'];if(!f||f===window)return '';"
    "try{return f.document.readyState+' '+f.location.pathname.split('/').pop();}"
    "catch(e){return 'unreadable';}})()");

// The start-page timer with a saved chapter and the two-frame contents: the contents page comes
// first, then the saved chapter in the contents' "bible" frame, and nothing after. On a busy
// machine the chapter is sent while the contents are still on their way, whose frames must not
// then load their own first chapter over it.
TEST(Lifecycle, StartPageTimerShowsTheContentsThenTheSavedChapter)
{
    char16_t index2[QV_SETTING_TEXT_SIZE] = {};
    qv_GetIndex2(index2);
    qv_SetCurrentURL(u"B19C023.htm");
    qv_SetIndex2(u"on");
    QStringList shown;
    // What the reader sees once the start has settled: both steps of the timer taken, nothing
    // loading, and the frame showing the page recorded (or no such frame).
    struct Seen {
        bool asking = false;
        bool settled = false;
        QString view;
        QString frame;
    } seen;
    const bool ended = RunProgram([&](CMainFrame* frame, CQuorvaneCtrl& ctrl) {
        CBrowserWorkspace* workspace = ctrl.Workspace();
        QWebEnginePage* page = workspace->HtmlView() ? workspace->HtmlView()->Host().Page() : nullptr;
        ASSERT_NE(page, nullptr);
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&, frame, workspace, page] {
            const QString current = workspace->m_strCurrentPage;
            if (!current.isEmpty() && (shown.isEmpty() || shown.back() != current))
                shown.push_back(current);
            if (seen.asking || StartPageTimer(frame)->isActive() || !theApp.m_strNextTargetFrame.isEmpty())
                return;
            seen.asking = true;
            page->runJavaScript(kBibleFrame, [&seen, workspace, page](const QVariant& answer) {
                seen.asking = false;
                const QString inFrame = answer.toString();
                if (!answer.isValid() || page->isLoading())
                    return;
                if (!inFrame.isEmpty() && inFrame != QStringLiteral("complete ") + workspace->m_strCurrentPage)
                    return;
                seen.view = page->url().fileName();
                seen.frame = inFrame.section(u' ', 1);
                seen.settled = true;
            });
        });
        watch.start(20);
        EXPECT_TRUE(WaitUntil([&] { return seen.settled; }));
        watch.stop();
        frame->close();
    });
    qv_SetIndex2(index2);
    EXPECT_TRUE(ended);
    EXPECT_EQ(seen.view.toStdString(), "index2.htm");
    EXPECT_EQ(seen.frame.toStdString(), "B19C023.htm");
    const qsizetype contents = shown.indexOf(QStringLiteral("index2.htm"));
    ASSERT_GE(contents, 0) << shown.join(' ').toStdString();
    EXPECT_EQ(shown.mid(contents), QStringList({QStringLiteral("index2.htm"), QStringLiteral("B19C023.htm")}))
        << shown.join(' ').toStdString();
    EXPECT_EQ(SavedPage(), QStringLiteral("B19C023.htm"));
}

// The reader reading a message box of the start: its own event loop runs until the start-page
// timer, if it was started, has fired.
int ReadTheMessageSlowly(const char16_t*, const char16_t*, unsigned)
{
    QTimer* timer = StartPageTimer(theApp.MainFrame());
    if (!timer || !timer->isActive())
        return platform::IDOK;
    // A modal box runs an event loop of its own, as this one does.
    QEventLoop reading;
    QObject::connect(timer, &QTimer::timeout, &reading, &QEventLoop::quit);
    reading.exec();
    return platform::IDOK;
}

// A start that showed none of the reader's pages keeps the saved page: a start without the Bible
// database, whose message boxes the reader reads while the start-page timer runs, closed once that
// timer has had its turn, and a close before that timer.
TEST(Lifecycle, AStartThatShowedNoPageKeepsTheSavedPage)
{
    const std::filesystem::path database = LongTree() / "Database" / "zem.db";
    const std::filesystem::path away = LongTree() / "Database" / "zem.db.away";
    struct Case {
        const char* name;
        bool databaseMissing;
        bool waitForTheStartPage;  // close once the start-page timer has fired, else at once
    };
    const Case cases[] = {
        {"the Bible database is missing", true, true},
        {"closed before the start page came", false, false},
    };
    char16_t index2[QV_SETTING_TEXT_SIZE] = {};
    qv_GetIndex2(index2);
    qv_SetIndex2(u"off");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv_SetCurrentURL(u"B12C018.htm");
        if (c.databaseMissing)
            std::filesystem::rename(database, away);
        const platform::MessageHook previous =
            platform::setMessageHook(c.databaseMissing ? ReadTheMessageSlowly : nullptr);
        bool timerFired = false;
        const bool ended = RunProgram([&](CMainFrame* frame, CQuorvaneCtrl&) {
            if (!c.waitForTheStartPage) {
                frame->close();
                return;
            }
            auto* watch = new QTimer(frame);
            QObject::connect(watch, &QTimer::timeout, [&, frame, watch] {
                if (StartPageTimer(frame) && !StartPageTimer(frame)->isActive()) {
                    watch->stop();
                    timerFired = true;
                    frame->close();
                }
            });
            watch->start(10);
        });
        platform::setMessageHook(previous);
        if (c.databaseMissing)
            std::filesystem::rename(away, database);
        EXPECT_TRUE(ended);
        EXPECT_EQ(timerFired, c.waitForTheStartPage);
        EXPECT_EQ(SavedPage(), QStringLiteral("B12C018.htm"));
    }
    qv_SetIndex2(index2);
}

}  // namespace
