// The program started offscreen on a temporary runtime tree: the built-in tree is written, the
// main window shows its menus, toolbar and the book tree; a screenshot is kept for people.
#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/reader/cgui_toolbar.h"
#include "app/reader/cmainframe.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/cqvsbrowsercview.h"
#include "app/reader/cqvsbrowserdoc.h"
#include "app/res/commandids.h"
#include "common/qvs_common.h"
#include "db/qvs_db.h"
#include "tests/support/sandbox.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList MenuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

TEST(StartUp, MainWindowWithBuiltInTree)
{
    const std::filesystem::path root = testsupport::makeRuntimeTree();
    ASSERT_TRUE(std::filesystem::exists(root / "Database" / "zem.db"))
        << "the staged runtime tree has no Bible database: build the data step first";
    const std::filesystem::path vdf = root / "config" / "zem.vdf";
    std::filesystem::create_directories(vdf.parent_path());
    { std::ofstream(vdf) << "changed by the user"; }
    // Settings of an earlier run in this binary must not hide the tree pane.
    qv_SetTreeViewPaneStatus(u"on");
    qv_SetColorName(u"QVS_IDM_COLOR_BLUE");
    // As the program's main: the database module is started before the application.
    qv_SQLLibStart();

    // A file name on the command line opens the document with it (which only resets it).
    theApp.m_bCommandLineSet = true;
    theApp.m_commandLine = {QStringLiteral("notes/reading-plan.txt")};
    ASSERT_TRUE(theApp.InitInstance());
    CMainFrame* frame = theApp.MainFrame();
    ASSERT_NE(frame, nullptr);
    // Maximised once shown, so the window manager keeps the caption on the screen; restoring
    // gives a smaller window.
    QApplication::processEvents();
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_LT(frame->normalGeometry().width(), frame->screen()->availableGeometry().width());
    ASSERT_NE(theApp.m_pDocument, nullptr);
    EXPECT_EQ(theApp.m_pDocument->GetTitle(), QStringLiteral("reading-plan.txt"));
    // The pane layout wrote the blank image that exported pages refer to.
    EXPECT_EQ(ReadAll(QString::fromStdString((root / "export" / "blank.gif").string())),
              ReadAll(QStringLiteral(":/res/CLEARGIF")));
    EXPECT_EQ(theApp.m_strBlankGifPath,
              QString::fromStdString((root / "export" / "blank.gif").string()));

    // The staged tree ships the built-in tree, so that a read-only install has it unwritten.
    EXPECT_EQ(ReadAll(QString::fromStdString((testsupport::stageDir() / "config" / "zem.vdf").string())),
              ReadAll(QStringLiteral(":/res/TREE_ZEM")));
    // The built-in tree replaced the user's file.
    const QByteArray written = ReadAll(QString::fromStdString(vdf.string()));
    EXPECT_EQ(written, ReadAll(QStringLiteral(":/res/TREE_ZEM")));
    EXPECT_FALSE(written.isEmpty());
    EXPECT_EQ(theApp.m_strZemViewFile, QString::fromStdString(vdf.string()));
    EXPECT_TRUE(std::filesystem::exists(root / "export"));
    EXPECT_TRUE(theApp.m_strConfigFolder.endsWith(QLatin1String("config/")));

    // Menus from menu 128.
    QMenuBar* bar = frame->menuBar();
    ASSERT_NE(bar, nullptr);
    QStringList top;
    for (QAction* action : bar->actions())
        top << action->text();
    EXPECT_EQ(top, (QStringList{"&File", "&View", "&Help"}));
    QMenu* view = bar->actions().at(1)->menu();
    EXPECT_EQ(MenuTexts(view),
              (QStringList{"Toolbar", "Tree Pane", "-", "Search Bible", "-", "Read Aloud", "-",
                           "Background Color", "-", "Set Font...", "-", "Maximize Work Area"}));
    EXPECT_EQ(bar->actions().at(2)->menu()->actions().at(0)->text(),
              QStringLiteral("About Versehall..."));

    // The toolbar's five buttons; tooltips from the string table once the states refresh.
    CGUI_ToolBar* toolbar = frame->ToolBar();
    ASSERT_NE(toolbar, nullptr);
    QList<UINT> ids;
    for (QAction* action : toolbar->actions())
        if (UINT id = action->data().toUInt())
            ids << id;
    EXPECT_EQ(ids, (QList<UINT>{430, 428, 470, 597, 400}));
    frame->UpdateToolbarStates();
    EXPECT_EQ(toolbar->actions().at(0)->toolTip(), QStringLiteral("Search Bible Verses"));

    // States as the menu shows them: the tree pane is marked, the font items enabled.
    EXPECT_EQ(theApp.m_nCurrentColorCommand, ID_VIEW_COLOR_BLUE);
    emit view->aboutToShow();
    for (QAction* action : view->actions()) {
        const UINT id = action->data().toUInt();
        if (id == ID_VIEW_TREE_PANE || id == ID_VIEW_TOOLBAR) {
            EXPECT_TRUE(action->isChecked()) << id;
        }
    }

    // The book tree is filled from the built-in view definition.
    CQvsBrowserCView* mainView = frame->View();
    ASSERT_NE(mainView, nullptr);
    ASSERT_TRUE(mainView->Control().HasWindow());
    CWorkspaceTreeCtrl* tree = mainView->Control().TreeCtrl();
    ASSERT_NE(tree, nullptr);
    EXPECT_GT(tree->topLevelItemCount(), 0);

    // Full-screen mode through the accelerator's command; the menu bar hides meanwhile.
    frame->OnCommand(ID_VIEW_MAXIMIZE_WORK_AREA);
    EXPECT_TRUE(frame->IsFullScreen());
    EXPECT_TRUE(frame->menuBar()->isHidden());
    frame->OnCommand(ID_VIEW_ESCAPE);
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_FALSE(frame->menuBar()->isHidden());

    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    const QString shot = QCoreApplication::applicationDirPath() + QStringLiteral("/reader_mainwindow.png");
    EXPECT_TRUE(frame->grab().save(shot));

    EXPECT_EQ(theApp.ExitInstance(), 0);
    EXPECT_EQ(theApp.MainFrame(), nullptr);
    theApp.m_bCommandLineSet = false;
}

TEST(CommandLine, ParsedIntoTheStandardRecord)
{
    using C = CCommandLineInfo;
    struct Case {
        const char* name;
        QStringList arguments;
        C::ShellCommand command;
        const char* file;
        const char* printer;
        const char* port;
        BOOL embedded;
    };
    const Case cases[] = {
        {"nothing", {}, C::FileNew, "", "", "", 0},
        {"a file", {"genesis.htm"}, C::FileOpen, "genesis.htm", "", "", 0},
        {"only the first file counts", {"a.htm", "b.htm"}, C::FileOpen, "a.htm", "", "", 0},
        {"print", {"/p", "a.htm"}, C::FilePrint, "a.htm", "", "", 0},
        {"print with a dash, any case", {"-P", "a.htm"}, C::FilePrint, "a.htm", "", "", 0},
        {"print to", {"/pt", "a.htm", "Office", "drv", "lpt1"}, C::FilePrintTo, "a.htm", "Office",
         "lpt1", 0},
        {"dde", {"/dde"}, C::FileDDE, "", "", "", 0},
        {"register", {"/RegServer"}, C::AppRegister, "", "", "", 0},
        {"unregister", {"/unregister"}, C::AppUnregister, "", "", "", 0},
        {"embedded, then a file", {"/Embedding", "x.htm"}, C::FileOpen, "x.htm", "", "", 1},
        {"unknown flags are ignored", {"--gtest_color=no", "/nologo"}, C::FileNew, "", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const C info = CQvsBrowserApp::ParseCommandLine(c.arguments);
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_EQ(info.m_strFileName, QString::fromLatin1(c.file));
        EXPECT_EQ(info.m_strPrinterName, QString::fromLatin1(c.printer));
        EXPECT_EQ(info.m_strPortName, QString::fromLatin1(c.port));
        EXPECT_EQ(info.m_bRunEmbedded, c.embedded);
        EXPECT_EQ(info.m_bShowSplash, c.embedded ? 0 : 1);
    }
}

TEST(CommandLine, PrintAndRegistrationEndTheProgram)
{
    testsupport::makeRuntimeTree();
    for (const QStringList& arguments :
         {QStringList{"/unregserver"}, QStringList{"/register"}, QStringList{"/p", "a.htm"}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        theApp.m_bCommandLineSet = true;
        theApp.m_commandLine = arguments;
        EXPECT_FALSE(theApp.InitInstance());
        EXPECT_EQ(theApp.ExitInstance(), 0);
        EXPECT_EQ(theApp.MainFrame(), nullptr);
    }
    theApp.m_bCommandLineSet = false;
}

}  // namespace
