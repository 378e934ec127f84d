// The real program on an X server with a window manager: the main window opens maximised with
// its caption on the screen. A screenshot of the screen is kept for people to look at.
#include "tests/support/sandbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

QString RunTool(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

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

TEST(MainWindowOnX, OpensMaximisedWithItsCaptionOnTheScreen)
{
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "import"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    }
    const QString program = QStringLiteral(VERSEHALL_STAGE_DIR "/versehall");
    ASSERT_TRUE(QFileInfo::exists(program));
    const std::filesystem::path home = testsupport::makeRuntimeTree();

    QProcess xvfb;
    Stopper stopXvfb{xvfb};
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                        QStringLiteral("-screen"), QStringLiteral("0"),
                                        QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp")});
    ASSERT_TRUE(xvfb.waitForReadyRead(15000)) << "Xvfb gave no display";
    const QString display = QStringLiteral(":") + QString::fromUtf8(xvfb.readLine()).trimmed();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("VERSEHALL_HOME"), QString::fromStdString(home.string()));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"),
               QString::fromStdString(testsupport::makeTempDir("xconfig").string()));

    QProcess openbox;
    Stopper stopOpenbox{openbox};
    openbox.setProcessEnvironment(env);
    openbox.start(QStringLiteral("openbox"), {});
    ASSERT_TRUE(openbox.waitForStarted(5000));
    QThread::msleep(500);

    QProcess app;
    Stopper stopApp{app};
    app.setProcessEnvironment(env);
    app.start(program, {});
    ASSERT_TRUE(app.waitForStarted(10000));

    // The window, once the window manager has maximised it.
    QString window;
    QString state;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 40000) {
        window = RunTool(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--name"), QStringLiteral("^Versehall$")},
                     env).section(QLatin1Char('\n'), 0, 0).trimmed();
        if (!window.isEmpty()) {
            state = RunTool(QStringLiteral("xprop"),
                        {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")}, env);
            if (state.contains(QLatin1String("MAXIMIZED_HORZ")))
                break;
        }
        QThread::msleep(250);
    }
    QThread::msleep(1500);  // the first page paints
    const QString shot = QDir(QString::fromStdString(testing::TempDir()))
                             .filePath(QStringLiteral("versehall-main-window.png"));
    RunTool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot}, env);
    ASSERT_FALSE(window.isEmpty()) << "no window appeared; program output: "
                                   << app.readAllStandardError().left(2000).toStdString();
    EXPECT_TRUE(state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT")) &&
                state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ")))
        << state.toStdString();

    // The client area lies below the caption, and the window within the screen.
    const QString info = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}, env);
    const int top = WinInfoValue(info, QStringLiteral("Absolute upper-left Y"));
    const int left = WinInfoValue(info, QStringLiteral("Absolute upper-left X"));
    const int height = WinInfoValue(info, QStringLiteral("Height"));
    const int width = WinInfoValue(info, QStringLiteral("Width"));
    EXPECT_GT(top, 0) << "the caption lies above the screen\n" << info.toStdString();
    EXPECT_GE(left, 0);
    EXPECT_LE(top + height, 800);
    EXPECT_LE(left + width, 1280);
    EXPECT_GT(width, 1280 * 3 / 4) << "maximised, not at its normal size";
}

}  // namespace
