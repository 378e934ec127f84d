// The real program on an X server with a window manager: the main window opens maximised with
// its caption on the screen, the floating search pane opens inside the screen even with a large
// font setting, and dialogs open centred over the main window. Screenshots of the screen are kept
// for people to look at.
#include "tests/support/sandbox.h"
#include "tests/support/settingsfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

// A number after "label:" in xwininfo's output; -1 when absent.
int WinInfoValue(const QString& info, const QString& label)
{
    for (const QString& line : info.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(label + QLatin1Char(':')))
            return trimmed.mid(label.size() + 1).trimmed().toInt();
    }
    return -1;
}

// A TCP port on the loopback that nothing listens on now.
int FreePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0;
}

// The addresses of the pages the web engine shows, as its debugging port lists them; empty while
// the port does not answer.
QStringList ShownPages(int port)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-s"), QStringLiteral("--max-time"), QStringLiteral("10"),
                QStringLiteral("http://127.0.0.1:%1/json/list").arg(port)});
    curl.waitForFinished(15000);
    QStringList urls;
    const QJsonArray pages = QJsonDocument::fromJson(curl.readAllStandardOutput()).array();
    for (const QJsonValue& page : pages)
        urls << page.toObject().value(QStringLiteral("url")).toString();
    return urls;
}

bool Shows(const QStringList& urls, const QString& page)
{
    for (const QString& url : urls)
        if (url.endsWith(QLatin1Char('/') + page))
            return true;
    return false;
}

struct Stopper {
    QProcess& process;
    ~Stopper()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000))
                process.kill();
            process.waitForFinished(2000);
        }
    }
};

// Xvfb, openbox and the program, stopped in reverse order when the test ends.
class ProgramOnX : public ::testing::Test {
protected:
    // Starts all three; the program with the extra environment. A test that lacks a tool skips.
    void Start(const QProcessEnvironment& extra = QProcessEnvironment())
    {
        StartDisplay();
        if (IsSkipped() || HasFatalFailure())
            return;
        StartProgram(extra);
    }

    // Xvfb and openbox on a temporary runtime tree.
    void StartDisplay()
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "import", "curl"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                SKIP_FOR_MISSING_PART(tool << " is not installed");
        }
        const std::filesystem::path home = testsupport::makeRuntimeTree();

        m_xvfb.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"),
                      QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ASSERT_TRUE(m_xvfb.waitForReadyRead(15000)) << "Xvfb gave no display";
        const QString display = QStringLiteral(":") + QString::fromUtf8(m_xvfb.readLine()).trimmed();

        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DISPLAY"), display);
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_env.insert(QStringLiteral("VERSEHALL_HOME"), QString::fromStdString(home.string()));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"),
                     QString::fromStdString(testsupport::makeTempDir("xconfig").string()));

        m_openbox.setProcessEnvironment(m_env);
        m_openbox.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(m_openbox.waitForStarted(5000));
        // The window manager is ready once it has claimed the screen.
        ASSERT_TRUE(WaitFor([&] {
            return Tool(QStringLiteral("xprop"), {QStringLiteral("-root"),
                                                  QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QLatin1String("window id"));
        })) << "openbox did not start";
    }

    // The program on the display, with the extra environment; again once it has ended.
    void StartProgram(const QProcessEnvironment& extra = QProcessEnvironment())
    {
        const QString program = QStringLiteral(VERSEHALL_STAGE_DIR "/versehall");
        ASSERT_TRUE(QFileInfo::exists(program));
        QProcessEnvironment appEnv = m_env;
        appEnv.insert(extra);
        m_app.setProcessEnvironment(appEnv);
        m_app.start(program, {});
        ASSERT_TRUE(m_app.waitForStarted(10000));
    }

    QString Tool(const QString& program, const QStringList& args) const
    {
        QProcess process;
        process.setProcessEnvironment(m_env);
        process.start(program, args);
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Polls until done() holds, for at most two minutes (a sanitizer build starting the web engine
    // on a busy machine); false when it never did.
    static bool WaitFor(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 120000) {
            if (done())
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    // The visible windows of the program.
    QStringList ProgramWindows() const
    {
        return Tool(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--pid"), QString::number(m_app.processId())})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The main window once the window manager has maximised it; empty when it never was.
    QString MaximisedMainWindow(QString* state)
    {
        QString window;
        WaitFor([&] {
            window = Tool(QStringLiteral("xdotool"),
                          {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--name"), QStringLiteral("^Versehall$")})
                         .section(QLatin1Char('\n'), 0, 0)
                         .trimmed();
            if (window.isEmpty())
                return false;
            *state = Tool(QStringLiteral("xprop"),
                          {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")});
            return state->contains(QLatin1String("MAXIMIZED_HORZ"));
        });
        return window;
    }

    // The window's frame on the screen (its own area, the caption and borders the window manager
    // drew around it included).
    QRect FrameOf(const QString& window) const
    {
        const QString info = Tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        QRect client(WinInfoValue(info, QStringLiteral("Absolute upper-left X")),
                     WinInfoValue(info, QStringLiteral("Absolute upper-left Y")),
                     WinInfoValue(info, QStringLiteral("Width")),
                     WinInfoValue(info, QStringLiteral("Height")));
        // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
        const QString extents = Tool(QStringLiteral("xprop"), {QStringLiteral("-id"), window,
                                                             QStringLiteral("_NET_FRAME_EXTENTS")});
        const QStringList parts = extents.section(QLatin1Char('='), 1).split(QLatin1Char(','));
        if (parts.size() == 4)
            client.adjust(-parts[0].trimmed().toInt(), -parts[2].trimmed().toInt(),
                          parts[1].trimmed().toInt(), parts[3].trimmed().toInt());
        return client;
    }

    QString Screenshot(const QString& name) const
    {
        const QString shot = QDir(QString::fromStdString(testing::TempDir())).filePath(name);
        Tool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
        return shot;
    }

    QProcessEnvironment m_env;
    QProcess m_xvfb;
    QProcess m_openbox;
    QProcess m_app;

private:
    // Declared after the processes, so destroyed before them: the program first, Xvfb last.
    Stopper m_stopXvfb{m_xvfb};
    Stopper m_stopOpenbox{m_openbox};
    Stopper m_stopApp{m_app};
};

TEST_F(ProgramOnX, MainWindowOpensMaximisedWithItsCaptionOnTheScreen)
{
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    QString state;
    const QString window = MaximisedMainWindow(&state);
    Screenshot(QStringLiteral("versehall-main-window.png"));
    ASSERT_FALSE(window.isEmpty()) << "no window appeared; program output: "
                                   << m_app.readAllStandardError().left(2000).toStdString();
    EXPECT_TRUE(state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT")) &&
                state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ")))
        << state.toStdString();

    // The client area lies below the caption, and the window within the screen.
    const QString info = Tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    const int top = WinInfoValue(info, QStringLiteral("Absolute upper-left Y"));
    const int left = WinInfoValue(info, QStringLiteral("Absolute upper-left X"));
    const int height = WinInfoValue(info, QStringLiteral("Height"));
    const int width = WinInfoValue(info, QStringLiteral("Width"));
    EXPECT_GT(top, 0) << "the caption lies above the screen\n" << info.toStdString();
    EXPECT_GE(left, 0);
    EXPECT_LE(top + height, kScreenHeight);
    EXPECT_LE(left + width, kScreenWidth);
    EXPECT_GT(width, kScreenWidth * 3 / 4) << "maximised, not at its normal size";
}

// With fonts set to 144 dpi every dialog unit is half as wide again, and the pane with them.
TEST_F(ProgramOnX, SearchPaneOpensInsideTheScreenWithALargeFont)
{
    QProcessEnvironment large;
    large.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("144"));
    Start(large);
    if (IsSkipped() || HasFatalFailure())
        return;
    QString state;
    const QString main = MaximisedMainWindow(&state);
    ASSERT_FALSE(main.isEmpty()) << "no window appeared; program output: "
                                 << m_app.readAllStandardError().left(2000).toStdString();

    // View > Search Bible, from the keyboard: the menu opens on its first item, "Toolbar".
    Tool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                     main});
    Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"),
                                     QStringLiteral("150"), QStringLiteral("alt+v"),
                                     QStringLiteral("Down"), QStringLiteral("Down"),
                                     QStringLiteral("Return")});
    // The pane's floating window is a utility window (the menu on the way is a popup menu).
    QString pane;
    const bool opened = WaitFor([&] {
        for (const QString& window : ProgramWindows()) {
            const QString type = Tool(QStringLiteral("xprop"),
                                      {QStringLiteral("-id"), window.trimmed(),
                                       QStringLiteral("_NET_WM_WINDOW_TYPE")});
            if (type.contains(QLatin1String("_NET_WM_WINDOW_TYPE_UTILITY"))) {
                pane = window.trimmed();
                return true;
            }
        }
        return false;
    });
    const QString shot = Screenshot(QStringLiteral("versehall-search-pane-144dpi.png"));
    ASSERT_TRUE(opened) << "the search pane did not open";
    const QRect frame = FrameOf(pane);
    const QRect screen(0, 0, kScreenWidth, kScreenHeight);
    EXPECT_TRUE(screen.contains(frame))
        << "pane at " << frame.x() << "," << frame.y() << " size " << frame.width() << "x"
        << frame.height() << "; see " << shot.toStdString();
}

// The About box and the Set Font dialog open with their frames centred over the main window's frame
// and wholly on the screen, at the usual font resolution and with a large one.
TEST_F(ProgramOnX, DialogsOpenCentredOverTheMainWindow)
{
    struct Case {
        const char* name;
        const char* dpi;
        QStringList keys;  // from the main window, through the menus
        const char* caption;
    };
    const QStringList about = {QStringLiteral("alt+h"), QStringLiteral("Return")};
    // The View menu opens on its first item; its last two are "Maximize Work Area" and
    // "Set Font...".
    const QStringList setFont = {QStringLiteral("alt+v"), QStringLiteral("Up"),
                                 QStringLiteral("Up"), QStringLiteral("Return")};
    const Case cases[] = {
        {"about", "96", about, "About Versehall"},
        {"about", "144", about, "About Versehall"},
        {"setfont", "96", setFont, "Set Font"},
        {"setfont", "144", setFont, "Set Font"},
    };
    // Before the window manager frames a dialog its frame is an estimate: the caption is known from
    // the main window's, the thin border and the resize handle below are not.
    constexpr int kTolerance = 8;
    StartDisplay();
    if (IsSkipped() || HasFatalFailure())
        return;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + c.dpi + " dpi");
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("QT_FONT_DPI"), QString::fromLatin1(c.dpi));
        StartProgram(extra);
        if (HasFatalFailure())
            return;
        QString state;
        const QString main = MaximisedMainWindow(&state);
        ASSERT_FALSE(main.isEmpty()) << "no window appeared; program output: "
                                     << m_app.readAllStandardError().left(2000).toStdString();
        Tool(QStringLiteral("xdotool"),
             {QStringLiteral("windowactivate"), QStringLiteral("--sync"), main});
        Tool(QStringLiteral("xdotool"),
             QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150")} +
                 c.keys);
        // The dialog once the window manager has framed it.
        QString dialog;
        const bool opened = WaitFor([&] {
            dialog = Tool(QStringLiteral("xdotool"),
                          {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--name"),
                           QLatin1Char('^') + QString::fromLatin1(c.caption) + QLatin1Char('$')})
                         .section(QLatin1Char('\n'), 0, 0)
                         .trimmed();
            return !dialog.isEmpty() &&
                   Tool(QStringLiteral("xprop"), {QStringLiteral("-id"), dialog,
                                                  QStringLiteral("_NET_FRAME_EXTENTS")})
                       .contains(QLatin1Char('='));
        });
        const QString shot = Screenshot(QStringLiteral("versehall-%1-%2dpi.png")
                                            .arg(QLatin1String(c.name), QLatin1String(c.dpi)));
        ASSERT_TRUE(opened) << "the dialog did not open; program output: "
                            << m_app.readAllStandardError().left(2000).toStdString();
        const QRect owner = FrameOf(main);
        const QRect frame = FrameOf(dialog);
        const auto text = [](const QRect& r) {
            return QStringLiteral("%1,%2 size %3x%4")
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height());
        };
        const std::string where = (QStringLiteral("dialog frame at ") + text(frame) +
                                   QStringLiteral(", main window frame at ") + text(owner) +
                                   QStringLiteral("; see ") + shot)
                                      .toStdString();
        // Twice the centres, so that odd sizes need no rounding.
        const QPoint offset = (frame.topLeft() * 2 + QPoint(frame.width(), frame.height())) -
                              (owner.topLeft() * 2 + QPoint(owner.width(), owner.height()));
        EXPECT_LE(std::abs(offset.x()), 2 * kTolerance) << "not centred across: " << where;
        EXPECT_LE(std::abs(offset.y()), 2 * kTolerance) << "not centred down: " << where;
        EXPECT_TRUE(QRect(0, 0, kScreenWidth, kScreenHeight).contains(frame))
            << "off the screen: " << where;

        m_app.terminate();
        ASSERT_TRUE(m_app.waitForFinished(120000)) << "the program did not end";
    }
}

// A logout, kill or Ctrl+C ends the program as its close button does: a reader who went from the
// saved chapter to Genesis 1 finds Genesis 1 at the next start, and the program ends with status 0,
// also with the About box open and with a second signal during the close.
TEST_F(ProgramOnX, QuitSignalsCloseTheProgramAndKeepTheReadersPlace)
{
    struct Case {
        const char* name;
        std::vector<int> sent;  // one after the other
        bool aboutOpen;
    };
    const Case cases[] = {
        {"SIGTERM", {SIGTERM}, false},
        {"SIGHUP with the About box open", {SIGHUP}, true},
        {"SIGINT", {SIGINT}, false},
        {"SIGTERM twice with the About box open", {SIGTERM, SIGTERM}, true},
    };
    StartDisplay();
    if (IsSkipped() || HasFatalFailure())
        return;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reader's place of the last run is John 3.
        const QString config = QString::fromStdString(testsupport::makeTempDir("quitconfig").string());
        QDir().mkpath(config + QStringLiteral("/Versehall"));
        QFile settings(config + QStringLiteral("/Versehall/Settings.ini"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[General]\nszURL=B43C003.htm\n");
        settings.close();
        const int port = FreePort();
        ASSERT_NE(port, 0);
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        extra.insert(QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING"),
                     QStringLiteral("127.0.0.1:%1").arg(port));
        StartProgram(extra);
        if (HasFatalFailure())
            return;

        QString state;
        const QString main = MaximisedMainWindow(&state);
        ASSERT_FALSE(main.isEmpty()) << "no window appeared; program output: "
                                     << m_app.readAllStandardError().left(2000).toStdString();
        // The start shows the saved chapter; the tree pane, which has the keys, then goes down
        // from its root to Genesis, which opens its first chapter.
        QStringList shown;
        ASSERT_TRUE(WaitFor([&] {
            shown = ShownPages(port);
            return Shows(shown, QStringLiteral("B43C003.htm"));
        })) << "the saved chapter was never shown: " << shown.join(' ').toStdString();
        Tool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), main});
        Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"),
                                         QStringLiteral("150"), QStringLiteral("Down"),
                                         QStringLiteral("Down")});
        ASSERT_TRUE(WaitFor([&] { return Shows(ShownPages(port), QStringLiteral("B01C001.htm")); }))
            << "the tree did not go to Genesis";
        if (c.aboutOpen) {
            Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--delay"),
                                             QStringLiteral("150"), QStringLiteral("alt+h"),
                                             QStringLiteral("Return")});
            ASSERT_TRUE(WaitFor([&] {
                return !Tool(QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), QStringLiteral("^About Versehall$")})
                            .trimmed()
                            .isEmpty();
            })) << "the About box did not open";
        }

        for (int signal : c.sent)
            ::kill(pid_t(m_app.processId()), signal);
        ASSERT_TRUE(m_app.waitForFinished(120000)) << "the program did not end";
        EXPECT_EQ(m_app.exitStatus(), QProcess::NormalExit) << "ended by the signal";
        EXPECT_EQ(m_app.exitCode(), 0);
        EXPECT_EQ(testsupport::SavedPageIn(config).toStdString(), "B01C001.htm");
    }
}

}  // namespace
