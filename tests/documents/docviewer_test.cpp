// The document viewer host: while no viewer window class is registered every operation finds no
// window; with one registered by the test, the records it sends and the status text it shows
// while the document pane shows the viewer.
#include "app/panes/cdocviewer.h"

#include "app/control/cquorvanectrl.h"
#include "app/panes/cdocpane.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A stand-in for the outside viewer control: records what it was sent and answers as told.
struct FakeViewer {
    struct Sent {
        UINT message;
        uint32_t size;
        uint32_t pathKind;
        std::string path;
    };
    static inline std::vector<Sent> sent;
    static inline intptr_t viewAnswer = 0;
    static inline std::string status = "Page 1 of 3";
    static inline bool fillStatusToTheEnd = false;

    static intptr_t proc(CDocViewer*, UINT message, void* record)
    {
        Sent s{message, 0, 0, {}};
        if (message == VIEWER_VIEWFILE) {
            auto* view = static_cast<ViewerViewRecord*>(record);
            s.size = view->size;
            s.pathKind = view->pathKind;
            s.path = view->path;
            sent.push_back(s);
            return viewAnswer;
        }
        if (message == VIEWER_GETSTATUS) {
            auto* st = static_cast<ViewerStatusRecord*>(record);
            s.size = st->size;
            sent.push_back(s);
            if (fillStatusToTheEnd)
                std::memset(st->text, 'x', sizeof(st->text));
            else
                std::strncpy(st->text, status.c_str(), sizeof(st->text) - 1);
            return 0;
        }
        sent.push_back(s);
        return 0;
    }

    static std::vector<UINT> messages()
    {
        std::vector<UINT> out;
        for (const Sent& s : sent)
            out.push_back(s.message);
        return out;
    }
};

// The control with the document pane in the bottom slot, made while the fake viewer's window
// class is registered, inside a main window whose status bar shows the control's status text.
class ViewerInPane : public testing::Test {
protected:
    void SetUp() override
    {
        FakeViewer::sent.clear();
        FakeViewer::viewAnswer = 0;
        FakeViewer::fillStatusToTheEnd = false;
        previous = RegisterViewerClass(&FakeViewer::proc);
        top.resize(900, 600);
        top.statusBar()->show();
        ASSERT_TRUE(ctrl.Create(&top, 610));
        ctrl.LayoutPanes(0x2087);
        pane = ctrl.DocPane();
        ASSERT_TRUE(pane && pane->HasWindow());
        viewer = &pane->m_viewer;
        ASSERT_NE(pane->GetViewerWnd(), nullptr);
    }
    void TearDown() override
    {
        ctrl.DestroyWindow();
        RegisterViewerClass(previous);
    }

    QString status() const { return top.statusBar()->currentMessage(); }

    ViewerWndProc previous = nullptr;
    QMainWindow top;
    CQuorvaneCtrl ctrl;
    CDocPane* pane = nullptr;
    CDocViewer* viewer = nullptr;
};

}  // namespace

TEST(DocViewerWithoutControl, EveryOperationFindsNoWindow)
{
    CDocViewer viewer;
    QWidget parent;
    EXPECT_FALSE(viewer.Create(&parent, 129)) << "\"SCCVIEWER\" is not registered";
    EXPECT_EQ(viewer.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(viewer.ViewFile(QStringLiteral("/tmp/some.doc")));
    EXPECT_FALSE(viewer.IsFileOpen());
    EXPECT_FALSE(viewer.CloseFile());
    viewer.ShowStatus();
    EXPECT_FALSE(viewer.DestroyWindow());
}

TEST(DocViewerWithoutControl, PaneInViewerModeShowsNothing)
{
    CQuorvaneCtrl ctrl;
    ctrl.LayoutPanes(0x2087);
    CDocPane* pane = ctrl.DocPane();
    ASSERT_TRUE(pane->HasWindow());
    EXPECT_EQ(pane->GetViewerWnd(), nullptr);
    EXPECT_FALSE(pane->CloseViewer());
    pane->SetMode(DocModeViewer);
    EXPECT_FALSE(pane->IsViewerActive());
    EXPECT_EQ(pane->GetActiveChildWnd(), nullptr);
    EXPECT_EQ(ctrl.GetCommandState(461), 1u) << "461 needs a shown viewer";
}

TEST_F(ViewerInPane, ViewRecordAndOpenFlag)
{
    const QString path = QStringLiteral("/tmp/d\u00e9j\u00e0 vu.doc");
    EXPECT_TRUE(viewer->ViewFile(path));
    ASSERT_EQ(FakeViewer::sent.size(), 1u) << "not in viewer mode: no status asked";
    EXPECT_EQ(FakeViewer::sent[0].message, UINT(VIEWER_VIEWFILE));
    EXPECT_EQ(FakeViewer::sent[0].size, 296u);
    EXPECT_EQ(FakeViewer::sent[0].pathKind, 2u);
    EXPECT_EQ(QString::fromStdString(FakeViewer::sent[0].path), path) << "the path as UTF-8";

    // Showing another file closes the first.
    FakeViewer::sent.clear();
    EXPECT_TRUE(viewer->ViewFile(QStringLiteral("/tmp/other.doc")));
    EXPECT_EQ(FakeViewer::messages(), (std::vector<UINT>{VIEWER_CLOSEFILE, VIEWER_VIEWFILE}));

    // A viewer that cannot show the file leaves the host closed.
    FakeViewer::viewAnswer = 1;
    EXPECT_FALSE(viewer->ViewFile(QStringLiteral("/tmp/bad.doc")));
    EXPECT_FALSE(viewer->IsFileOpen());
    EXPECT_FALSE(viewer->CloseFile());
    EXPECT_FALSE(viewer->ViewFile(QString()));
}

TEST_F(ViewerInPane, PathsThatDoNotFitAreRefused)
{
    const QString fits = QStringLiteral("/") + QString(CDocViewer::kMaxPathBytes - 2, QLatin1Char('a'));
    const QString tooLong = fits + QLatin1Char('a');
    EXPECT_TRUE(viewer->ViewFile(fits));
    FakeViewer::sent.clear();
    EXPECT_FALSE(viewer->ViewFile(tooLong)) << "a cut path would name another file";
    EXPECT_EQ(FakeViewer::messages(), (std::vector<UINT>{VIEWER_CLOSEFILE}));
    // Two-byte characters count as two.
    const QString wide = QStringLiteral("/") + QString(CDocViewer::kMaxPathBytes / 2, QChar(0xE9));
    EXPECT_FALSE(viewer->ViewFile(wide));
}

TEST_F(ViewerInPane, StatusTextWhileThePaneShowsTheViewer)
{
    pane->SetMode(DocModeViewer);
    ASSERT_TRUE(pane->IsViewerActive());
    EXPECT_EQ(pane->GetActiveChildWnd(), pane->GetViewerWnd());
    EXPECT_FALSE(pane->GetViewerWnd()->isHidden());
    EXPECT_EQ(pane->GetPaneCommandState(453), 0u);
    EXPECT_EQ(pane->GetPaneCommandState(451), 1u);

    EXPECT_TRUE(viewer->ViewFile(QStringLiteral("/tmp/report.doc")));
    EXPECT_EQ(FakeViewer::messages(), (std::vector<UINT>{VIEWER_VIEWFILE, VIEWER_GETSTATUS}));
    EXPECT_EQ(FakeViewer::sent[1].size, 608u);
    EXPECT_EQ(status(), QStringLiteral("Page 1 of 3"));

    FakeViewer::status = "Page 2 of 3";
    viewer->ShowStatus();
    EXPECT_EQ(status(), QStringLiteral("Page 2 of 3"));

    // A text that fills the record to its end is read no further.
    FakeViewer::fillStatusToTheEnd = true;
    viewer->ShowStatus();
    EXPECT_EQ(status(), QString(340, QLatin1Char('x')));

    FakeViewer::sent.clear();
    EXPECT_TRUE(viewer->CloseFile());
    EXPECT_EQ(FakeViewer::messages(), (std::vector<UINT>{VIEWER_CLOSEFILE}));
    EXPECT_EQ(status(), QString()) << "closing clears the status text";
    EXPECT_FALSE(viewer->CloseFile()) << "nothing open any more";

    EXPECT_TRUE(pane->CloseViewer());
    EXPECT_EQ(pane->GetViewerWnd(), nullptr);
    EXPECT_FALSE(pane->CloseViewer());
    FakeViewer::status = "Page 1 of 3";
}

TEST_F(ViewerInPane, WindowDestructionClosesTheFile)
{
    EXPECT_TRUE(viewer->ViewFile(QStringLiteral("/tmp/report.doc")));
    FakeViewer::sent.clear();
    ctrl.LayoutPanes(0x2083);  // the pane's window goes, and the viewer's with it
    EXPECT_FALSE(viewer->IsFileOpen());
    EXPECT_EQ(FakeViewer::messages(), (std::vector<UINT>{VIEWER_CLOSEFILE}));
}
