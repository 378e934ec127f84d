// The control as a widget, offscreen: creation and destruction, pane creation from a style,
// splitter drags with the mouse, focus cycling, boxes that give the focus back, status messages
// and the settings read at construction.
#include "app/control/cquorvanectrl.h"

#include "app/control/pointfont.h"
#include "app/panes/cdocpane.h"
#include "app/panes/ctablepane.h"
#include "app/control/splittertracker.h"
#include "app/control/syscolors.h"
#include "db/qvs_db.h"
#include "platform/hooks.h"
#include "tests/control/rectprint.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds the event at the given local point, with the global point mapped from it, and delivers it
// with sendEvent. Delivery is synchronous, so the control's handler has finished when this returns
// and each test can check state on the next line.
void sendMouse(QWidget* w, QEvent::Type type, POINT p, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QPointF local(p.x, p.y);
    QMouseEvent e(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Press names the left button both as the cause and as held.
void press(QWidget* w, POINT p)
{
    sendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
}
// A move names no causing button but reports the left one held, so every move sent here looks like
// a drag to the control.
void move(QWidget* w, POINT p)
{
    sendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
}
// After a release no button is held any more.
void release(QWidget* w, POINT p)
{
    sendMouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

// A destroyed or absent pane gives a null rectangle, so a geometry check fails instead of
// dereferencing null.
QRect geometryOf(const QWidget* w)
{
    return w ? w->geometry() : QRect();
}

// The control reads the saved tree-pane and read-aloud states when it is made and saves its own
// when its window goes (a case that drags the tree away saves "off"): each case starts from both on.
struct PaneStatesOn {
    // Both saved texts are set before any control is built, so every case sees the tree pane shown
    // and reading aloud on.
    PaneStatesOn()
    {
        qv_SetTreeViewPaneStatus(u"on");
        qv_SetAudioState(u"on");
    }
};

// A shown, active top-level window holding a created control that fills it.
class ControlWindow : public testing::Test {
protected:
    // The control is placed by hand with setGeometry rather than by a layout. Showing, activating
    // and processing events lets the first layout and the initial focus change arrive before the
    // test body runs.
    void SetUp() override
    {
        top.resize(1000, 700);
        ASSERT_TRUE(ctrl.Create(&top, 610));
        ctrl.setGeometry(0, 0, 1000, 700);
        top.show();
        top.activateWindow();
        QApplication::processEvents();
    }
    // The window is destroyed explicitly while the top-level widget still exists; the members are
    // destroyed afterwards in reverse order, the control before top.
    void TearDown() override { ctrl.DestroyWindow(); }

    // The control's geometry must be set along with the window's, because nothing in top resizes
    // it.
    void resizeTo(int w, int h)
    {
        top.resize(w, h);
        ctrl.setGeometry(0, 0, w, h);
        QApplication::processEvents();
    }

    // Members are built in declaration order, so this runs before top and ctrl are constructed.
    PaneStatesOn states;  // before the control, which reads them
    QWidget top;
    CQuorvaneCtrl ctrl;
};

// Checks the defaults a control has before Create, then the windows it makes and what destruction
// removes.
TEST(CQuorvaneCtrlWindow, CreateAndDestroyWithoutAWorkspace)
{
    QWidget top;
    CQuorvaneCtrl ctrl;
    EXPECT_FALSE(ctrl.HasWindow());
    EXPECT_EQ(ctrl.RecalcLayout(), 0) << "no layout without a window";
    EXPECT_EQ(ctrl.GetPaneColor(), 0xFFE8C8u);
    EXPECT_EQ(ctrl.GetHighlightBrush().color(), ToQColor(0xC2EEFF));
    // Traced: 0x10000000 comes back as 0x12000000, so 0x02000000 is added and the given bits are
    // kept.
    EXPECT_EQ(ctrl.PreCreateWindow(0x10000000), 0x12000000u);
    // Without a program font face the captions use 8-point "MS Sans Serif".
    EXPECT_EQ(ctrl.CaptionFonts().GetFont(0).family(), QStringLiteral("MS Sans Serif"));
    // The pixel size comes from 8 points at the screen's vertical DPI, so the check holds on any
    // test display.
    EXPECT_EQ(ctrl.CaptionFonts().GetFont(0).pixelSize(), PointFontPixelHeight(8, ScreenDpiY()));

    ASSERT_TRUE(ctrl.Create(&top, 610));
    // A second Create on a control that already has a window fails and leaves the first window in
    // place.
    EXPECT_FALSE(ctrl.Create(&top, 610)) << "one window per control";
    EXPECT_TRUE(ctrl.HasWindow());
    EXPECT_EQ(ctrl.parentWidget(), &top);
    EXPECT_NE(ctrl.Workspace(), nullptr) << "the window makes its workspace controller";
    EXPECT_EQ(ctrl.PaneStyle(), NormalizePaneStyle(0x2083));
    EXPECT_NE(ctrl.TreeWindow(), nullptr);
    EXPECT_NE(ctrl.TabWindow(), nullptr);
    EXPECT_NE(ctrl.TablePaneWindow(), nullptr);
    EXPECT_EQ(ctrl.DocPaneWindow(), nullptr);
    EXPECT_EQ(ctrl.GetSlotWindow(PaneSlotLeft), ctrl.TreeWindow());
    EXPECT_EQ(ctrl.GetSlotWindow(PaneSlotSecond), ctrl.TabWindow());
    // The table pane lives inside the tab window, and no pane occupies the bottom slot in this
    // style.
    EXPECT_EQ(ctrl.GetSlotWindow(PaneSlotBottom), nullptr) << "the document pane gets no slot";
    // Slot 0 resolves to the control itself rather than to null.
    EXPECT_EQ(ctrl.GetSlotWindow(0), &ctrl);
    EXPECT_EQ(ctrl.CountSlotWindows(), 2);
    EXPECT_EQ(ctrl.GetPaneWindow(PaneKindTable), ctrl.TablePaneWindow());
    EXPECT_EQ(top.focusWidget(), ctrl.TreeWindow()) << "the tree takes the focus";

    // A QPointer becomes null when its widget is deleted, which is how the checks below prove that
    // DestroyWindow deleted the children.
    QPointer<QWidget> tree = ctrl.TreeWindow(), tab = ctrl.TabWindow();
    QPointer<QWidget> pane = ctrl.TablePaneWindow();
    EXPECT_TRUE(ctrl.DestroyWindow());
    EXPECT_FALSE(ctrl.HasWindow());
    EXPECT_TRUE(tree.isNull());
    EXPECT_TRUE(tab.isNull());
    EXPECT_TRUE(pane.isNull());
    // A second DestroyWindow reports false, and layout then stays a no-op.
    EXPECT_FALSE(ctrl.DestroyWindow());
    EXPECT_EQ(ctrl.RecalcLayout(), 0);
}

// The control goes out of scope while its parent lives, so its destructor alone must remove its
// window and panes.
TEST(CQuorvaneCtrlWindow, DestroyedWithItsWindowStillOpen)
{
    QWidget top;
    QPointer<QWidget> tree;
    {
        CQuorvaneCtrl ctrl;
        ASSERT_TRUE(ctrl.Create(&top, 610));
        tree = ctrl.TreeWindow();
    }
    EXPECT_TRUE(tree.isNull());
    // No child is left under top, not even the control itself.
    EXPECT_TRUE(top.children().isEmpty());
}

TEST(CQuorvaneCtrlWindow, HoldsTheSearchRollupWhileItsWindowExists)
{
    // The registration takes an address, and a static keeps that address valid for the whole
    // process.
    static int module;
    RollupRegister(&module);  // the common library's start registers the class
    QWidget top;
    CQuorvaneCtrl ctrl;
    ASSERT_TRUE(ctrl.Create(&top, 610));
    QPointer<QWidget> rollup = ctrl.SearchRollup();
    ASSERT_FALSE(rollup.isNull());
    EXPECT_FALSE(rollup->isVisible()) << "made hidden";
    // The rollup records its owner, takes the control's pane colour as its back colour and has no
    // close command.
    ASSERT_NE(RollupGetInfo(rollup), nullptr);
    EXPECT_EQ(RollupGetInfo(rollup)->owner, &ctrl);
    EXPECT_EQ(RollupGetInfo(rollup)->backColor, ctrl.GetPaneColor());
    EXPECT_EQ(RollupGetInfo(rollup)->closeCommand, 0);

    // The rollup's close box reaches the control as a command with the rollup as sender.
    rollup->show();
    // The rollup's window id goes in the low word and SC_CLOSE in the high word, with the rollup
    // pointer as lParam, the same way a close box reports it.
    const uint32_t id = uint32_t(platform::windowId(rollup));
    platform::sendMessage(&ctrl, platform::WM_COMMAND, platform::makeWParam(id, platform::SC_CLOSE),
                          reinterpret_cast<platform::LPARAM>(rollup.data()));
    EXPECT_FALSE(rollup->isVisible());

    // The rollup is owned by the control's window, so it goes when that window goes and the
    // accessor returns null afterwards.
    ctrl.DestroyWindow();
    EXPECT_TRUE(rollup.isNull()) << "destroyed with the control's window";
    EXPECT_EQ(ctrl.SearchRollup(), nullptr);
}

TEST_F(ControlWindow, FirstLayoutPlacesTheTreeAndTheTabWindow)
{
    // In a 1000 by 700 client the column band is 4 pixels wide and keeps a 1-pixel margin at the
    // top and bottom (1 to 699).
    EXPECT_EQ(ctrl.ColumnSplitter(), (RECT{283, 1, 287, 699}));
    EXPECT_EQ(ctrl.SavedColumnSplitter().left, 283);
    EXPECT_EQ(ctrl.SavedColumnSplitter().right, 287);
    // Traced: the tree spans x 5 to 280, leaving pixels 281 and 282 clear before the band at 283;
    // y runs from 3 to 696.
    EXPECT_EQ(geometryOf(ctrl.TreeWindow()), QRect(5, 3, 276, 694)) << "pane area less 2 pixels";
    // The tab window starts 2 pixels after the band's right edge (287 + 2 = 289) and ends at x
    // 994.
    EXPECT_EQ(geometryOf(ctrl.TabWindow()), QRect(289, 3, 706, 694));
    EXPECT_TRUE(ctrl.TreeWindow()->isVisible());
    EXPECT_TRUE(ctrl.TabWindow()->isVisible());
    EXPECT_TRUE(ctrl.TablePaneWindow()->isVisible());
    EXPECT_TRUE(ctrl.TabWindow()->geometry().contains(ctrl.TablePaneWindow()->geometry()));
    // A caption rectangle of zero height means that slot has no caption.
    EXPECT_EQ(ctrl.LeftCaptionRect().bottom, ctrl.LeftCaptionRect().top) << "no captions";
}

// Relaying out with a new style destroys the windows the style no longer wants instead of hiding
// them.
TEST_F(ControlWindow, LayoutPanesFollowsTheStyle)
{
    QPointer<QWidget> tab = ctrl.TabWindow(), pane = ctrl.TablePaneWindow();
    ctrl.LayoutPanes(0x1);
    EXPECT_TRUE(tab.isNull()) << "the tab window is no longer wanted";
    EXPECT_TRUE(pane.isNull());
    // With the tree alone the band collapses to zero width and the tree takes x 5 to 994.
    EXPECT_EQ(geometryOf(ctrl.TreeWindow()), QRect(5, 3, 990, 694));
    EXPECT_EQ(ctrl.ColumnSplitter().left, ctrl.ColumnSplitter().right);

    QPointer<QWidget> tree = ctrl.TreeWindow();
    // The tab window moves into the left slot once the tree is gone.
    ctrl.LayoutPanes(0x2);
    EXPECT_TRUE(tree.isNull());
    ASSERT_NE(ctrl.TabWindow(), nullptr);
    EXPECT_EQ(ctrl.GetSlotWindow(PaneSlotLeft), ctrl.TabWindow());

    // A style that wants nothing is normalized to the same value as NormalizePaneStyle(0x2043).
    ctrl.LayoutPanes(0);  // nothing wanted: the default arrangement
    EXPECT_EQ(ctrl.PaneStyle(), NormalizePaneStyle(0x2043));
    EXPECT_EQ(ctrl.GetSlotWindow(PaneSlotLeft), ctrl.TreeWindow());
    EXPECT_EQ(ctrl.GetSlotWindow(PaneSlotSecond), ctrl.TabWindow());
    EXPECT_EQ(ctrl.CountSlotWindows(), 2);

    ctrl.LayoutPanes(0x1203 | PaneStyleStacked);  // tree over a table below it, tree captioned
    EXPECT_EQ(ctrl.GetSlotWindow(PaneSlotBottom), ctrl.TabWindow());
    // Traced: the caption is 36 high; its text part runs from x 3 to 961 and the 36-wide image
    // area from 961 to 997. The row band sits at y 350 to 354 in the 700-high client.
    EXPECT_EQ(ctrl.LeftCaptionRect().bottom - ctrl.LeftCaptionRect().top, 36);
    RECT caption;
    EXPECT_TRUE(ctrl.GetCaptionRect(RECT{0, 0, 1000, 700}, &caption, PaneSlotLeft));
    EXPECT_EQ(caption, (RECT{3, 1, 961, 37})) << "short of the tree's image area";
    RECT image;
    EXPECT_TRUE(ctrl.GetTreeImageRect(RECT{0, 0, 1000, 700}, image, TRUE));
    EXPECT_EQ(image, (RECT{961, 1, 997, 37}));
    EXPECT_EQ(ctrl.RowSplitter(), (RECT{3, 350, 997, 354}));
}

// While the mouse is held only the inverted tracker band moves; the panes and the splitter change
// on release.
TEST_F(ControlWindow, OnlyTheTrackerMovesUntilTheRelease)
{
    const QRect tree = geometryOf(ctrl.TreeWindow());
    // Hovering over the band alone changes the cursor, before any press.
    move(&ctrl, POINT{285, 300});
    EXPECT_EQ(ctrl.cursor().shape(), Qt::SplitHCursor) << "over the column band";
    move(&ctrl, POINT{600, 300});
    EXPECT_EQ(ctrl.cursor().shape(), Qt::ArrowCursor);
    press(&ctrl, POINT{285, 300});
    // Track mode 1 is the column band.
    ASSERT_EQ(ctrl.TrackMode(), 1);
    EXPECT_EQ(InvertedTrackerRects(&ctrl), QList<QRect>{QRect(283, 1, 4, 698)});

    // The press at x 285 is 2 pixels inside the band at 283, and the tracker keeps that offset:
    // 402 - 2 = 400, giving a band from 400 to 404.
    move(&ctrl, POINT{402, 310});
    EXPECT_EQ(ctrl.TrackRect(), (RECT{400, 1, 404, 699}));
    EXPECT_EQ(InvertedTrackerRects(&ctrl), QList<QRect>{QRect(400, 1, 4, 698)})
        << "old band erased";
    EXPECT_EQ(geometryOf(ctrl.TreeWindow()), tree) << "the panes stay in place";
    EXPECT_EQ(ctrl.ColumnSplitter(), (RECT{283, 1, 287, 699}));

    // The release commits the tracked band. Traced: the tree becomes 393 wide (x 5 to 397), again
    // 2 pixels short of the band. The saved splitter follows, and the mouse grab is released.
    release(&ctrl, POINT{402, 310});
    EXPECT_EQ(ctrl.TrackMode(), 0);
    EXPECT_TRUE(InvertedTrackerRects(&ctrl).isEmpty());
    EXPECT_EQ(ctrl.ColumnSplitter(), (RECT{400, 1, 404, 699}));
    EXPECT_EQ(geometryOf(ctrl.TreeWindow()), QRect(5, 3, 393, 694));
    EXPECT_EQ(ctrl.SavedColumnSplitter(), (RECT{400, 1, 404, 699}));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    // A press and release without a move changes nothing.
    press(&ctrl, POINT{401, 100});
    release(&ctrl, POINT{401, 100});
    EXPECT_EQ(ctrl.ColumnSplitter(), (RECT{400, 1, 404, 699}));

    // A press away from the bands starts no drag.
    press(&ctrl, POINT{600, 100});
    EXPECT_EQ(ctrl.TrackMode(), 0);
    release(&ctrl, POINT{600, 100});
}

// A cancel mid-drag erases the tracker, drops the grab and keeps the splitter where it was before
// the press.
TEST_F(ControlWindow, CancelledDragLeavesTheBand)
{
    press(&ctrl, POINT{285, 300});
    move(&ctrl, POINT{500, 300});
    ctrl.OnCancelMode();
    EXPECT_EQ(ctrl.TrackMode(), 0);
    EXPECT_TRUE(InvertedTrackerRects(&ctrl).isEmpty());
    EXPECT_EQ(ctrl.ColumnSplitter(), (RECT{283, 1, 287, 699}));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// A band dragged past the right edge hides the second slot's window but keeps it, so the same
// pointer stays valid and the tree widens to x 990.
TEST_F(ControlWindow, SecondSlotDraggedToTheEdgeStaysHidden)
{
    QWidget* tab = ctrl.TabWindow();
    press(&ctrl, POINT{285, 300});
    move(&ctrl, POINT{2000, 300});
    release(&ctrl, POINT{2000, 300});
    EXPECT_EQ(ctrl.HiddenSlots(), uint32_t(PaneSlotSecond));
    EXPECT_FALSE(tab->isVisible()) << "hidden, not destroyed";
    EXPECT_EQ(ctrl.TabWindow(), tab);
    EXPECT_EQ(geometryOf(ctrl.TreeWindow()).right(), 990);

    // The second slot stays hidden after a resize, and the band is pinned 3 pixels from the new
    // right edge (1200 - 3 = 1197).
    resizeTo(1200, 800);
    EXPECT_EQ(ctrl.HiddenSlots(), uint32_t(PaneSlotSecond));
    EXPECT_FALSE(tab->isVisible());
    EXPECT_EQ(ctrl.ColumnSplitter(), (RECT{1193, 1, 1197, 799}));

    // Dragging the pinned band back into the client shows the second slot and its table pane
    // again.
    press(&ctrl, POINT{1195, 300});
    move(&ctrl, POINT{700, 300});
    release(&ctrl, POINT{700, 300});
    EXPECT_EQ(ctrl.HiddenSlots(), 0u);
    EXPECT_TRUE(tab->isVisible());
    EXPECT_TRUE(ctrl.TablePaneWindow()->isVisible());
}

// Dragging past the left edge hides the tree, yet the saved band is clamped to x 100, so showing
// the tree again gives it room; the band keeps its 4-pixel width.
TEST_F(ControlWindow, TreeDraggedAwayIsRememberedAtLeast100Wide)
{
    press(&ctrl, POINT{285, 300});
    move(&ctrl, POINT{-40, 300});
    release(&ctrl, POINT{-40, 300});
    EXPECT_FALSE(ctrl.IsTreePaneShown());
    EXPECT_EQ(ctrl.SavedColumnSplitter(), (RECT{100, 1, 104, 699}));
    EXPECT_EQ(ctrl.HiddenSlots(), uint32_t(PaneSlotLeft));
    EXPECT_FALSE(ctrl.TreeWindow()->isVisible());
}

TEST_F(ControlWindow, RowBandDraggedToTheBottomHidesTheBottomSlot)
{
    // The table sits below the tree, so a row band appears.
    ctrl.LayoutPanes(0x1003);  // the table below the tree
    ASSERT_EQ(ctrl.GetSlotWindow(PaneSlotBottom), ctrl.TabWindow());
    const RECT row = ctrl.RowSplitter();
    ASSERT_EQ(row, (RECT{3, 350, 997, 354}));
    press(&ctrl, POINT{500, 351});
    // Track mode 2 is the row band, picked because the press lands inside it at y 351.
    ASSERT_EQ(ctrl.TrackMode(), 2);
    move(&ctrl, POINT{500, 5000});
    // The tracker is clamped to the client: a move to y 5000 gives a band from 696 to 700.
    EXPECT_EQ(ctrl.TrackRect(), (RECT{3, 696, 997, 700}));
    release(&ctrl, POINT{500, 5000});
    EXPECT_EQ(ctrl.HiddenSlots(), uint32_t(PaneSlotBottom));
    EXPECT_FALSE(ctrl.TabWindow()->isVisible());
    // The committed row band ends one pixel above the tracked one, at 695 to 699, and the bottom
    // slot is hidden.
    EXPECT_EQ(ctrl.RowSplitter(), (RECT{3, 695, 997, 699}));
}

TEST_F(ControlWindow, FocusCyclesBetweenTheShownSlots)
{
    QWidget* tree = ctrl.TreeWindow();
    QWidget* pane = ctrl.TablePaneWindow();
    // The table pane does not take focus on its own, so it is given a policy that lets setFocus
    // land on it.
    pane->setFocusPolicy(Qt::StrongFocus);
    tree->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), tree);
    EXPECT_EQ(ctrl.GetFocusedSlot(), uint32_t(PaneSlotLeft));

    // The cycle skips the tab window and gives the focus to the table pane inside it.
    ctrl.FocusNextPane();
    EXPECT_EQ(QApplication::focusWidget(), pane) << "the table pane, not the tab window";
    EXPECT_EQ(ctrl.GetFocusedSlot(), uint32_t(PaneSlotSecond));
    ctrl.FocusNextPane();
    EXPECT_EQ(QApplication::focusWidget(), tree);
    ctrl.FocusPreviousPane();
    EXPECT_EQ(QApplication::focusWidget(), pane);
    ctrl.FocusPreviousPane();
    EXPECT_EQ(QApplication::focusWidget(), tree);

    // With the second slot hidden nothing else is shown: the focus stays.
    press(&ctrl, POINT{285, 300});
    move(&ctrl, POINT{2000, 300});
    release(&ctrl, POINT{2000, 300});
    // Once the second slot is hidden, no other shown slot is left to move to.
    ctrl.FocusNextPane();
    EXPECT_EQ(QApplication::focusWidget(), tree);
    EXPECT_EQ(ctrl.GetFocusTarget(), tree);
}

TEST_F(ControlWindow, ClickOnACaptionFocusesItsPane)
{
    // Both panes get captions, so the second slot has a caption to click.
    ctrl.LayoutPanes(0x2683);  // both panes captioned
    QWidget* pane = ctrl.TablePaneWindow();
    pane->setFocusPolicy(Qt::StrongFocus);
    // The focus is moved away from the tree and the control is made unable to take it, so only the
    // caption click can put focus into the pane.
    ctrl.TreeWindow()->clearFocus();
    ctrl.setFocusPolicy(Qt::NoFocus);
    top.setFocus();
    QApplication::processEvents();
    const RECT caption = ctrl.SecondCaptionRect();
    ASSERT_GT(caption.bottom, caption.top);
    press(&ctrl, POINT{caption.left + 10, caption.top + 5});
    release(&ctrl, POINT{caption.left + 10, caption.top + 5});
    EXPECT_EQ(QApplication::focusWidget(), pane);
}

TEST(CQuorvaneCtrlSettings, TreePaneAndReadAloudFollowTheSavedTexts)
{
    struct Case {
        const char16_t* tree;
        const char16_t* audio;
        bool treeShown, readAloud;
    };
    // Only the exact lowercase "off" turns a setting off; other letter cases or a trailing space
    // read as on.
    const Case cases[] = {
        {u"off", u"off", false, false},
        {u"OFF", u"Off", true, true},
        {u"on", u"", true, true},
        {u"off ", u"on", true, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(qv_SetTreeViewPaneStatus(c.tree));
        ASSERT_TRUE(qv_SetAudioState(c.audio));
        // A new control is built for each case because the settings are read only at construction.
        CQuorvaneCtrl ctrl;
        EXPECT_EQ(bool(ctrl.IsTreePaneShown()), c.treeShown);
        EXPECT_EQ(bool(ctrl.IsReadAloud()), c.readAloud);
    }
    ASSERT_TRUE(qv_SetCurrentURL(u"B01C002.htm"));
    EXPECT_EQ(CQuorvaneCtrl().CurrentPage(), QStringLiteral("B01C002.htm"));
    // Both settings are restored to on for the cases that follow.
    qv_SetTreeViewPaneStatus(u"on");
    qv_SetAudioState(u"on");
}

// Runs the action once the next modal widget is open.
void whenModal(std::function<void(QWidget*)> action)
{
    // A zero timer runs once the event loop turns. Until a modal loop has opened it reschedules
    // itself, so it must be armed before the blocking call that opens the modal.
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal)
            action(modal);
        else
            whenModal(action);
    });
}

TEST_F(ControlWindow, NestedMessageBoxesGiveTheFocusBack)
{
    QWidget* tree = ctrl.TreeWindow();
    tree->setFocus();
    QApplication::processEvents();
    QPointer<QWidget> seenInOuter, focusAfterInner, savedAfterInner, outerButton;
    int innerAnswer = 0;
    // This runs inside the outer box's event loop: it records the saved focus, moves the focus
    // into the outer box, then opens an inner box that blocks until its No button is clicked.
    whenModal([&](QWidget* outer) {
        seenInOuter = ctrl.FocusBeforeModal();
        outerButton = outer->findChild<QPushButton*>();
        outerButton->setFocus();
        whenModal([&](QWidget* inner) {
            static_cast<QMessageBox*>(inner)->button(QMessageBox::No)->click();
        });
        innerAnswer = ctrl.ShowMessageBox(QStringLiteral("inner"), QStringLiteral("Versehall"),
                                          platform::MB_YESNO);
        // Read after the inner box has returned, to see what the control restored.
        focusAfterInner = QApplication::focusWidget();
        savedAfterInner = ctrl.FocusBeforeModal();
        // Closing the outer box lets the outer ShowMessageBox call return.
        static_cast<QMessageBox*>(outer)->button(QMessageBox::Ok)->click();
    });
    int outerAnswer = ctrl.ShowMessageBox(QStringLiteral("outer"), QStringLiteral("Versehall"),
                                          platform::MB_OK | platform::MB_ICONINFORMATION);
    EXPECT_EQ(outerAnswer, platform::IDOK);
    EXPECT_EQ(innerAnswer, platform::IDNO);
    EXPECT_EQ(seenInOuter.data(), tree);
    // When the inner box ends, the saved window goes back to the outer box's value and the focus
    // goes back into the outer box. When the outer one ends, the saved window is cleared and the
    // tree has the focus again.
    EXPECT_EQ(savedAfterInner.data(), tree) << "the outer box's saved window is back";
    EXPECT_EQ(focusAfterInner.data(), outerButton.data()) << "back in the first box";
    EXPECT_EQ(ctrl.FocusBeforeModal(), nullptr);
    EXPECT_EQ(top.focusWidget(), tree);
}

TEST_F(ControlWindow, NestedModalDialogsClearTheSavedFocus)
{
    QWidget* tree = ctrl.TreeWindow();
    tree->setFocus();
    QApplication::processEvents();
    QDialog outer(&top), inner(&top);
    QPointer<QWidget> savedAfterInner = tree;
    // Unlike the message boxes, ending the inner dialog leaves no saved window. The focus still
    // returns to the tree when the outer dialog ends.
    whenModal([&](QWidget*) {
        whenModal([&](QWidget*) { inner.accept(); });
        EXPECT_EQ(ctrl.DoModalDialog(&inner), QDialog::Accepted);
        savedAfterInner = ctrl.FocusBeforeModal();
        outer.reject();
    });
    EXPECT_EQ(ctrl.DoModalDialog(&outer), QDialog::Rejected);
    EXPECT_EQ(savedAfterInner.data(), nullptr) << "not restored to the outer dialog's value";
    // Without a dialog the call returns 0.
    EXPECT_EQ(ctrl.DoModalDialog(nullptr), 0);
    EXPECT_EQ(top.focusWidget(), tree);
}

TEST(CQuorvaneCtrlStatus, StatusMessagesAndTheWaitCursor)
{
    // The control sits inside a main window so that its status calls have a status bar to show.
    QMainWindow frame;
    QStatusBar* bar = frame.statusBar();
    CQuorvaneCtrl ctrl;
    ASSERT_TRUE(ctrl.Create(&frame, 610));
    frame.setCentralWidget(&ctrl);

    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    // Even an empty message starts the wait cursor.
    ctrl.BeginStatusMessage(0, QString());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_TRUE(bar->currentMessage().isEmpty());
    ctrl.EndStatusMessage();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    ctrl.BeginStatusMessage(0, QStringLiteral("Opening ZEM"));
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("Opening ZEM"));
    // Traced: a nested begin with id 10011 shows "Data Source: ". The argument "ZEM" does not
    // appear in that text.
    ctrl.BeginStatusMessage(10011, QStringLiteral("ZEM"));  // nested
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("Data Source: "));
    ctrl.EndStatusMessage();
    EXPECT_TRUE(bar->currentMessage().isEmpty());
    // Begins are counted, so each begin needs its own end before the wait cursor goes.
    EXPECT_NE(QApplication::overrideCursor(), nullptr) << "one wait cursor still runs";
    ctrl.EndStatusMessage();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ctrl.EndStatusMessage();  // an extra end takes nothing away
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    ctrl.ShowStatusText(0, QStringLiteral("text"));
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("text"));
    // An id with no format yields an empty message.
    ctrl.ShowStatusText(99999, QStringLiteral("argument"));
    EXPECT_TRUE(bar->currentMessage().isEmpty()) << "an absent format formats to nothing";

    // The call returns the previous message id: 0 the first time, then 57665. A null text clears
    // the bar.
    EXPECT_EQ(ctrl.OnSetMessageString(57665, u"prompt"), 0u);
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("prompt"));
    EXPECT_EQ(ctrl.OnSetMessageString(0, nullptr), 57665u);
    EXPECT_TRUE(bar->currentMessage().isEmpty());
    // The control is taken back out of the frame before the stack objects are destroyed, because
    // setCentralWidget gave the frame ownership of it.
    frame.takeCentralWidget();
}

TEST_F(ControlWindow, CommandsAndNotificationsAnswerTrue)
{
    // An unhandled command id still returns 1.
    EXPECT_EQ(platform::sendMessage(&ctrl, platform::WM_COMMAND, platform::makeWParam(60000, 0), 0),
              1);
    platform::NMHDR header{ctrl.TabWindow(), 2, platform::TCN_SELCHANGE};
    platform::LRESULT result = 7;
    // A tab selection change and even a null header are both answered true, with the result set to
    // 0.
    EXPECT_TRUE(ctrl.OnNotify(2, &header, &result));
    EXPECT_EQ(result, 0);
    result = 7;
    EXPECT_TRUE(ctrl.OnNotify(0, nullptr, &result));
    EXPECT_EQ(result, 0);

    // A focus notification from the tab window puts the focus into the table pane.
    QWidget* pane = ctrl.TablePaneWindow();
    pane->setFocusPolicy(Qt::StrongFocus);
    // The notification comes from the tab window with code NM_SETFOCUS, as the tab control would
    // send it.
    platform::NMHDR focus{ctrl.TabWindow(), 2, platform::NM_SETFOCUS};
    platform::sendMessage(&ctrl, platform::WM_NOTIFY, 2,
                          reinterpret_cast<platform::LPARAM>(&focus));
    EXPECT_EQ(ctrl.LastFocus(), pane);
    EXPECT_EQ(QApplication::focusWidget(), pane);
}

TEST_F(ControlWindow, PaneColoursAndHighlight)
{
    // The highlight brush is derived from the pane colour. Traced: pane 0xB9FAE3 gives highlight
    // 0xFFE8BA, while the default pane 0xFFE8C8 gives 0xC2EEFF.
    ctrl.SetPaneColor(0xB9FAE3);
    EXPECT_EQ(ctrl.GetPaneColor(), 0xB9FAE3u);
    EXPECT_EQ(ctrl.GetPaneBrush().color(), ToQColor(0xB9FAE3));
    EXPECT_EQ(ctrl.GetHighlightBrush().color(), ToQColor(0xFFE8BA));
    EXPECT_EQ(ctrl.TreeWindow()->palette().color(QPalette::Base), ToQColor(0xB9FAE3));

    // grab renders the control offscreen. One pixel inside the band's left edge at y 300 shows the
    // band colour, and x 1 lies in the margin.
    QImage shot = ctrl.grab().toImage();
    const RECT band = ctrl.ColumnSplitter();
    EXPECT_EQ(shot.pixelColor(band.left + 1, 300), ToQColor(0xB9FAE3))
        << "the band has the pane colour";
    EXPECT_EQ(shot.pixelColor(1, 300), SysQColor(SysColor::BtnFace)) << "the margin";

    // With the system window colour as pane colour, the bands are painted with the button face
    // instead.
    ctrl.SetPaneColor(SysColorRef(SysColor::Window));
    shot = ctrl.grab().toImage();
    EXPECT_EQ(shot.pixelColor(band.left + 1, 300), SysQColor(SysColor::BtnFace))
        << "with the system colour the bands take the button face";
}

TEST_F(ControlWindow, PaneColourReachesTheItemViews)
{
    // Item views fill with their base colour: the row list and the record lists must get it.
    auto* pane = qobject_cast<CTablePane*>(ctrl.TablePaneWindow());
    ASSERT_NE(pane, nullptr);
    // The row list is made before the colour changes, so the new colour must reach views that
    // already exist.
    QWidget* rows = pane->CreateRowList();
    ASSERT_NE(rows, nullptr);
    ctrl.SetPaneColor(0x67FFFF);
    EXPECT_EQ(rows->palette().color(QPalette::Base), ToQColor(0x67FFFF));
    EXPECT_EQ(pane->palette().color(QPalette::Window), ToQColor(0x67FFFF));
    const QImage shot = rows->grab().toImage();
    // Sampled near the bottom of the empty list, where no row is drawn.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 5), ToQColor(0x67FFFF))
        << "the empty row list paints the pane colour";
}

TEST_F(ControlWindow, TreePaneHiddenAndShownAgain)
{
    // The band is more than 100 pixels from the left edge, so moving it to the edge can be seen.
    const RECT before = ctrl.ColumnSplitter();
    const LONG width = before.right - before.left;
    ASSERT_GT(before.left, 100);
    ctrl.ToggleTreePane();
    EXPECT_FALSE(ctrl.IsTreePaneShown());
    EXPECT_TRUE(ctrl.HiddenSlots() & PaneSlotLeft);
    EXPECT_FALSE(ctrl.HiddenSlots() & PaneSlotSecond);
    EXPECT_FALSE(ctrl.TreeWindow()->isVisible()) << "hidden, not destroyed";
    // Hiding keeps the band's width and moves it to the left edge, so the table side takes almost
    // the whole width.
    EXPECT_EQ(ctrl.ColumnSplitter().right - ctrl.ColumnSplitter().left, width);
    EXPECT_LE(ctrl.ColumnSplitter().left, 3) << "the band moved to the left edge";
    EXPECT_LT(ctrl.TabWindow()->geometry().left(), 10) << "the table pane takes the width";

    ctrl.ToggleTreePane();
    EXPECT_TRUE(ctrl.IsTreePaneShown());
    EXPECT_FALSE(ctrl.HiddenSlots() & PaneSlotLeft);
    // Showing the tree again puts the band back at its last shown position.
    EXPECT_EQ(ctrl.ColumnSplitter().left, before.left) << "back where it was last shown";
    EXPECT_TRUE(ctrl.TreeWindow()->isVisible());
}

TEST_F(ControlWindow, CollapsePanesToTheirCaptions)
{
    struct Case {
        const char* what;
        uint32_t kind;
        BOOL result;
        uint32_t bits;  // pane and slot bit set by the first call
    } cases[] = {
        {"tree in the left slot", PaneKindTree, TRUE, 0x200 | 0x20000},
        {"table in the second slot", PaneKindTable, TRUE, 0x400 | 0x40000},
        {"document pane in no slot", PaneKindDocument, FALSE, 0},
        {"a slot bit is no kind", 0x20000, FALSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t style = ctrl.PaneStyle();
        // Before the first call the case's bits must be clear. Traced: for bits 0 the mask is 1 &
        // ~1 = 0, so the assertion always holds, and for 0x200 | 0x20000 it checks those bits.
        ASSERT_EQ(style & (c.bits ? c.bits : 1u) & ~1u, 0u);
        EXPECT_EQ(ctrl.ToggleCollapsePane(c.kind), c.result);
        // A collapse flips exactly the pane bit and its slot bit, and a kind with no slot flips
        // nothing.
        EXPECT_EQ(ctrl.PaneStyle() ^ style, c.bits);
        ctrl.ToggleCollapsePane(c.kind);
        EXPECT_EQ(ctrl.PaneStyle(), style) << "a second call opens the pane again";
    }
    // Collapsed, the tree's slot shows its caption.
    ctrl.ToggleCollapsePane(PaneKindTree);
    EXPECT_GT(ctrl.LeftCaptionRect().bottom, ctrl.LeftCaptionRect().top);
}

TEST_F(ControlWindow, CaptionVariantGivesAndTakesTheIconArea)
{
    ctrl.LayoutPanes(0x1203);  // tree with its caption, table beside it
    const RECT client{0, 0, 1000, 700};
    RECT icon, caption;
    // With the variant on, a 36-wide icon area is cut from the right of the caption and the slot's
    // caption text stops at it.
    ctrl.SetCaptionVariant(TRUE);
    ASSERT_TRUE(ctrl.GetCaptionIconRect(client, icon, TRUE));
    EXPECT_EQ(icon.right - icon.left, 36);
    ASSERT_TRUE(ctrl.GetSlotRect(client, &caption, PaneSlotLeft));
    EXPECT_EQ(caption.right, icon.left) << "the caption text ends at the icon area";

    // With the variant off there is no icon area, and the caption runs to the full caption
    // rectangle's right edge.
    ctrl.SetCaptionVariant(FALSE);
    EXPECT_FALSE(ctrl.IsCaptionVariant());
    EXPECT_FALSE(ctrl.GetCaptionIconRect(client, icon, TRUE));
    ASSERT_TRUE(ctrl.GetSlotRect(client, &caption, PaneSlotLeft));
    EXPECT_EQ(caption.right, ctrl.LeftCaptionRect().right) << "the whole caption";
}

TEST_F(ControlWindow, FocusGivenToTheControlGoesToThePanes)
{
    auto* pane = qobject_cast<CTablePane*>(ctrl.TablePaneWindow());
    ASSERT_NE(pane, nullptr);
    QWidget* rows = pane->CreateRowList();
    // The empty row list is shown, so the table pane has a sub-pane but no rows.
    pane->ShowSubPane(CTablePane::SubRowList);
    // With no rows the control sends its focus to the tree.
    ctrl.OnSetFocus(nullptr);
    EXPECT_EQ(ctrl.LastFocus(), ctrl.TreeWindow()) << "an empty table pane: the tree";
    EXPECT_EQ(QApplication::focusWidget(), ctrl.TreeWindow());

    // The table pane holds rows: its row list takes the focus.
    const std::string db = testsupport::makeTempDir("focusrows").string() + "/rows.db";
    // A two-row table in a fresh SQLite file gives the pane rows to show.
    testsupport::sqliteExec(db, "CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1), (2);");
    if (!qv_SQLGetHENV()) {  // an earlier control's window ended the module for the process
        qv_SQLLibStop();
        qv_SQLLibStart();
    }
    // The connect string is built by widening the path one byte at a time.
    const std::u16string connect = u"Driver=SQLite3;Database=" + std::u16string(db.begin(), db.end());
    const int32_t conn = qv_SQLConnect(nullptr, connect.c_str(), nullptr, 0, 0, 0);
    ASSERT_GT(conn, 0);
    // After a snapshot of two rows, the same focus call picks the row list.
    pane->SetSnapShot(qv_SnapShotBuildFromQuery(conn, u"SELECT A FROM T", 0, 0, 0));
    ASSERT_EQ(pane->GetRowCount(), 2);
    ctrl.OnSetFocus(nullptr);
    EXPECT_EQ(ctrl.LastFocus(), rows) << "the row list is the target";

    // Filling the tree clears the table pane and drops its snapshot, so the connection can be
    // closed afterwards.
    ctrl.FillTree();
    EXPECT_EQ(pane->GetRowCount(), 0) << "filling the tree empties the table pane";
    EXPECT_EQ(pane->GetSnapShot(), nullptr);
    qv_SQLDisconnect(conn);
}

}  // namespace
