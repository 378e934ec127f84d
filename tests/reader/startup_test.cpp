// The program started offscreen on a temporary runtime tree: the built-in tree is written, the
// main window shows its menus, toolbar and the book tree; a screenshot is kept for people.
#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/reader/cgui_toolbar.h"
#include "app/reader/cmainframe.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/cqvsbrowsercview.h"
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

    ASSERT_TRUE(theApp.InitInstance());
    CMainFrame* frame = theApp.MainFrame();
    ASSERT_NE(frame, nullptr);
    // Maximised once shown, so the window manager keeps the caption on the screen; restoring
    // gives a smaller window.
    QApplication::processEvents();
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_LT(frame->normalGeometry().width(), frame->screen()->availableGeometry().width());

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
}

}  // namespace
