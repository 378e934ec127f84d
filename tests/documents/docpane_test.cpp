// The document pane: its answers without an editor, its modes and the child each shows, the
// editor's commands and tooltips, status prompts, floating and docking in the control, and a
// document saved and opened again through its file commands.
#include "app/panes/cdocpane.h"

#include "app/control/cquorvanectrl.h"
#include "app/panes/rtfeditor.h"
#include "app/panes/ruler.h"
#include "tests/documents/dialogdriver.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Tests switch between this style and 0x2083, which leaves the bottom slot empty, to destroy the
// pane's window and create it again.
constexpr uint32_t kStyleWithDocument = 0x2087;  // tree, table and the document pane below

void selectAll(QTextEdit* edit)
{
    edit->selectAll();
}

// Builds a notification header that names the format bar as sender, with the given id and code,
// passes it to the pane's OnNotify and returns whatever text the pane put in lpszText; with
// QVSN_SHOWPROMPT the tests read the status bar as well, and the result value is ignored.
QString tooltipOf(CDocPane& pane, UINT id, UINT code = platform::TTN_NEEDTEXTW)
{
    // Zero-initialised so that any field the pane does not fill holds no stale value.
    TOOLTIPTEXTW tip{};
    tip.hdr = platform::NMHDR{&pane.m_wndFormatBar, id, code};
    platform::LRESULT result = 0;
    pane.OnNotify(id, &tip.hdr, &result);
    return QString::fromUtf16(tip.lpszText);
}

// A shown main window with a status bar around a created control whose pane style gives the
// document pane the bottom slot.
class DocPaneInControl : public testing::Test {
protected:
    void SetUp() override
    {
        RulerRegisterClass();
        top.resize(1000, 700);
        top.statusBar()->show();
        // A fatal failure here skips the test body, but gtest still runs TearDown.
        ASSERT_TRUE(ctrl.Create(&top, 610));
        ctrl.setGeometry(0, 0, 1000, 650);
        ctrl.LayoutPanes(kStyleWithDocument);
        // Showing the window and processing events lets the layout settle before any test reads a
        // width or geometry.
        top.show();
        QApplication::processEvents();
        pane = ctrl.DocPane();
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(pane->HasWindow());
    }
    // Also runs after a test has already destroyed the window itself, as
    // FloatingPaneSurvivesTheControlWindow does.
    void TearDown() override { ctrl.DestroyWindow(); }

    // The text that QVSN_SHOWPROMPT notifications set or clear.
    QString status() const { return top.statusBar()->currentMessage(); }

    // Members are destroyed in reverse order, so ctrl goes before the window it was created in.
    QMainWindow top;
    CQuorvaneCtrl ctrl;
    // Owned by ctrl, not by the fixture.
    CDocPane* pane = nullptr;
};

}  // namespace

// ---- A pane without an editor (the reader's pane) -----------------------------------------------

TEST(DocPaneWithoutEditor, HandlesEveryCommandWithoutEffect)
{
    // Default-constructed: no window, no editor.
    CDocPane pane;
    // The ids span 0 to 65535 and include ones the editor tests act on; each one answers 1 and
    // leaves the mode at DocModeEditor.
    for (UINT id : {0u, 100u, 442u, 443u, 457u, 496u, 500u, 680u, 682u, 683u, 65535u}) {
        EXPECT_EQ(pane.ExecutePaneCommand(id), 1) << id;
        EXPECT_EQ(pane.GetMode(), DocModeEditor) << id;
    }
    EXPECT_EQ(pane.m_bLiveSizeTips, 0) << "471 has no effect without an editor";
}

TEST(DocPaneWithoutEditor, CommandStates)
{
    // Each case sets a mode, then asks one id's state; 471 and 472, for example, read 0 in mode
    // 0x1 but 1 in mode 0x1000000.
    struct Case { DWORD mode; UINT id; UINT state; } cases[] = {
        {0x1, 451, 1}, {0x1, 452, 1}, {0x1, 454, 1}, {0x1, 455, 1}, {0x1, 456, 1}, {0x1, 464, 1},
        {0x1, 453, 1},  // the editor's own answer, asked without an editor
        {0x1, 471, 0}, {0x1, 472, 0}, {0x1, 495, 0}, {0x1, 496, 0},
        {0x1, 457, 0}, {0x1, 460, 0}, {0x1, 530, 0}, {0x1, 680, 0}, {0x1, 350, 0},
        {0x1000000, 471, 1}, {0x1000000, 472, 1}, {0x1000000, 453, 1},
        {0x1000, 453, 0},   // HTML mode copies through the browser
        {0x10, 453, 1},     // a mode window has nothing to copy
    };
    // A fresh pane for each case, so no mode or flag carries over from the one before.
    for (const Case& c : cases) {
        CDocPane pane;
        pane.SetMode(c.mode);
        EXPECT_EQ(pane.GetPaneCommandState(c.id), c.state) << "mode " << c.mode << " id " << c.id;
    }
    CDocPane pane;
    // With both flags set, 471 and 472 answer 8, the value the editor tests read as checked.
    pane.m_bLiveSizeTips = 1;
    pane.m_bOption472 = 1;
    EXPECT_EQ(pane.GetPaneCommandState(471), 8u);
    EXPECT_EQ(pane.GetPaneCommandState(472), 8u);
}

TEST(DocPaneModes, ValidModesAndRequests)
{
    // A mode made of two others is refused: 0x1 and 0x2 are each valid, but 0x3 is not, and
    // likewise 0x6000000; 0 and 0x100 are refused too.
    struct Case { DWORD mode; BOOL valid; } cases[] = {
        {0x1, 1}, {0x2, 1}, {0x3, 0}, {0x10, 1}, {0x40, 1}, {0x70, 0}, {0x1000, 1},
        {0xF03000, 1}, {0xF00000, 0}, {0x2000000, 1}, {0x6000000, 0}, {0x1000000, 1},
        {0x80000000, 1}, {0x4000, 1}, {0x80000, 1}, {0x100, 0}, {0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidPaneMode(c.mode), c.valid) << std::hex << c.mode;
        CDocPane pane;
        // An invalid mode is ignored, so GetMode keeps the default DocModeEditor; for 0x3 it reads
        // 0x1.
        pane.SetMode(c.mode);
        EXPECT_EQ(pane.GetMode(), c.valid ? c.mode : DWORD(DocModeEditor)) << std::hex << c.mode;
    }

    CDocPane pane;
    // RequestMode answers true only when the request changes; a valid request also sets the mode,
    // which is why the mode reads DocModeRecordList below.
    EXPECT_TRUE(pane.RequestMode(DocModeRecordList));
    EXPECT_EQ(pane.m_nRequestedMode, DWORD(DocModeRecordList));
    EXPECT_FALSE(pane.RequestMode(DocModeRecordList)) << "no change the second time";
    // 0x70 is refused but still stored, so requesting 0x70 again would count as no change.
    EXPECT_FALSE(pane.RequestMode(0x70));
    EXPECT_EQ(pane.m_nRequestedMode, 0x70u) << "the request is kept even when refused";

    // A pane with its own HTML view keeps its mode; the toggles decide it.
    QWidget html;
    pane.m_hHtmlView = &html;
    // With an HTML view set, a request answers false and leaves the mode as it is.
    EXPECT_FALSE(pane.RequestMode(DocModeEditor));
    EXPECT_EQ(pane.GetMode(), DWORD(DocModeRecordList));
    pane.ToggleHtmlAndRecordView();
    EXPECT_EQ(pane.GetMode(), DWORD(DocModeHtml));
    EXPECT_TRUE(pane.m_bHtmlShown);
    // Choosing the viewer clears m_bHtmlShown, which the previous toggle set.
    pane.ToggleHtmlAndViewer();
    EXPECT_EQ(pane.GetMode(), DWORD(DocModeViewer));
    EXPECT_TRUE(pane.m_bViewerChosen);
    EXPECT_FALSE(pane.m_bHtmlShown);
}

TEST(DocPaneText, CachedTextIsACopy)
{
    CDocPane pane;
    char16_t text[] = u"first";
    // The pane keeps its own copy, so the change to text[0] below must not show through.
    pane.SetCachedText(text);
    const char16_t* kept = pane.CachedText();
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, text);
    text[0] = u'F';
    EXPECT_EQ(QString::fromUtf16(pane.CachedText()), QStringLiteral("first"));
    pane.SetCachedText(u"first");
    // Setting an equal text keeps the same pointer rather than copying again.
    EXPECT_EQ(pane.CachedText(), kept) << "an equal text keeps the copy";
    pane.SetCachedText(u"second");
    EXPECT_EQ(QString::fromUtf16(pane.CachedText()), QStringLiteral("second"));
    // An empty text frees the copy: CachedText then answers nullptr, not an empty string.
    pane.SetCachedText(u"");
    EXPECT_EQ(pane.CachedText(), nullptr);
}

// ---- The pane in the control --------------------------------------------------------------------

TEST_F(DocPaneInControl, WindowFollowsThePaneStyle)
{
    // kStyleWithDocument puts the document pane in the bottom slot, and the pane and its viewer
    // both take the control as owner.
    EXPECT_EQ(ctrl.GetPaneSlot(PaneKindDocument), uint32_t(PaneSlotBottom));
    EXPECT_EQ(ctrl.DocPaneWindow(), pane);
    EXPECT_EQ(pane->parentWidget(), &ctrl);
    EXPECT_EQ(pane->m_pOwner, &ctrl);
    EXPECT_EQ(pane->m_viewer.m_pOwner, &ctrl);
    EXPECT_GT(pane->width(), 0);

    // 0x2083 destroys the pane's window, yet DocPane still answers the same object.
    ctrl.LayoutPanes(0x2083);
    EXPECT_FALSE(pane->HasWindow()) << "the reader's style leaves the bottom slot empty";
    EXPECT_EQ(ctrl.DocPaneWindow(), nullptr);
    EXPECT_EQ(ctrl.DocPane(), pane) << "the pane object lives as long as the control";
}

TEST_F(DocPaneInControl, EditorSurvivesTheWindowCreatedAgain)
{
    // A pane-style change destroys the pane's window with its editor and creates it again; the
    // new editor must not touch what the old one left behind.
    ASSERT_TRUE(pane->CreateEditor());
    // Text in the first editor, so any leftover from it would show up in the second.
    pane->m_hRichEdit->setPlainText(QStringLiteral("first"));
    ctrl.LayoutPanes(0x2083);
    ASSERT_FALSE(pane->HasWindow());
    // The editor pointer is cleared when the window goes, so CreateEditor below builds a new
    // editor rather than reusing the old one.
    EXPECT_EQ(pane->m_hRichEdit, nullptr);
    ctrl.LayoutPanes(kStyleWithDocument);
    ASSERT_TRUE(pane->HasWindow());
    ASSERT_TRUE(pane->CreateEditor());
    ASSERT_NE(pane->m_hRichEdit, nullptr);
    // The editor's data must point at the new editor, not the destroyed one.
    auto* data = static_cast<RtfOleData*>(pane->m_pEditorData);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->hwndEdit, pane->m_hRichEdit);
    pane->m_hRichEdit->setPlainText(QStringLiteral("second"));
    EXPECT_EQ(pane->m_hRichEdit->toPlainText(), QStringLiteral("second"));
}

TEST_F(DocPaneInControl, RulerPageEdgeFollowsTheEditorsWidth)
{
    ASSERT_TRUE(pane->CreateEditor());
    QApplication::processEvents();
    RulerData* ruler = RulerGetData(pane->m_hRuler);
    ASSERT_NE(ruler, nullptr);
    // The expected edge is the viewport width in twips, never below 720 twips, half an inch; a
    // very narrow editor still gets a ruler edge of 720.
    auto edgeOfEditor = [this] {
        return std::max(720, PixelsToTwips(pane->m_hRichEdit, pane->m_hRichEdit->viewport()->width(), TRUE));
    };
    // Narrower, then wider, so the ruler has to follow the width both ways.
    for (int width : {700, 400, 900}) {
        SCOPED_TRACE(width);
        ctrl.setGeometry(0, 0, width, 650);
        QApplication::processEvents();
        // The caret has not moved: the ruler follows the resize alone.
        EXPECT_EQ(ruler->pageRight, edgeOfEditor());
    }
}

TEST_F(DocPaneInControl, ModeSwitchShowsTheRightChild)
{
    ASSERT_TRUE(pane->CreateEditor());
    ASSERT_TRUE(pane->CreateRecordList());
    auto* modeWindow = new QWidget(pane);
    auto* htmlView = new QWidget(pane);
    pane->m_hModeWnd = modeWindow;
    pane->m_hHtmlView = htmlView;
    QWidget* edit = pane->m_hRichEdit;
    QWidget* list = pane->m_hRecordList;

    // 0x20 and 0x10 both show the mode window, and 0x1000 and 0x4000000 both show the HTML view;
    // 0x4000 and 0x80000000 show no child at all, and the final case returns to the record list
    // after every other child was shown.
    struct Case { DWORD mode; QWidget* active; } cases[] = {
        {0x1000000, list}, {0x1, edit}, {0x20, modeWindow}, {0x2, edit}, {0x1000, htmlView},
        {0x4000000, htmlView}, {0x4000, nullptr}, {0x80000000, nullptr}, {0x10, modeWindow},
        {0x1000000, list},
    };
    for (const Case& c : cases) {
        pane->SetMode(c.mode);
        QApplication::processEvents();
        SCOPED_TRACE(testing::Message() << "mode " << std::hex << c.mode);
        EXPECT_EQ(pane->GetActiveChildWnd(), c.active);
        // Exactly one child is shown at a time: the active one, or none.
        for (QWidget* child : {edit, list, modeWindow, htmlView})
            EXPECT_EQ(!child->isHidden(), child == c.active) << child->metaObject()->className();
        EXPECT_EQ(!pane->m_wndFormatBar.isHidden(), c.active == edit) << "the toolbar goes with the editor";
        // Every active child but the editor fills the pane's whole rectangle; the editor shares it
        // with the format bar.
        if (c.active && c.active != edit) {
            EXPECT_EQ(c.active->geometry(), pane->rect());
        }
    }
}

TEST_F(DocPaneInControl, EditorCommandsAndStates)
{
    ASSERT_TRUE(pane->CreateEditor());
    QTextEdit* edit = pane->m_hRichEdit;
    edit->setPlainText(QStringLiteral("word"));
    // Selected so that the format commands below act on the word.
    selectAll(edit);

    // Each of these ids answers 0 once an editor exists, where a pane without one answers 1.
    for (UINT id : {442u, 447u, 458u, 496u, 683u, 700u})
        EXPECT_EQ(pane->ExecutePaneCommand(id), 0) << id;
    EXPECT_EQ(pane->ExecutePaneCommand(495), 0) << "495 without its flag";

    // Through the control, as the menus send them.
    ctrl.ExecuteCommand(535);
    CHARFORMAT cf;
    RtfGetSelCharFormat(edit, &cf);
    EXPECT_EQ(RtfGetEffectState(edit, &cf, CFM_BOLD, CFE_BOLD), 0) << "bold on";
    EXPECT_EQ(ctrl.GetCommandState(535), 8u) << "checked while the selection is bold";
    ctrl.ExecuteCommand(535);
    RtfGetSelCharFormat(edit, &cf);
    EXPECT_EQ(RtfGetEffectState(edit, &cf, CFM_BOLD, CFE_BOLD), 1) << "bold off again";

    // 552 centres the paragraph, and the two alignment buttons report the new state.
    ctrl.ExecuteCommand(552);
    EXPECT_EQ(RtfGetParaAlignment(edit), WORD(PFA_CENTER));
    EXPECT_EQ(pane->AlignmentButtonStates()[0], 0x40002u);
    EXPECT_EQ(pane->AlignmentButtonStates()[1], 0x50002u);

    EXPECT_EQ(ctrl.GetCommandState(457), 0u) << "select all: the editor's answer";
    // The editor is not editable, so undo answers 1.
    EXPECT_EQ(ctrl.GetCommandState(451), 1u) << "not editable: no undo";

    // In editor mode 471 sets the flag and its state reads 8; outside the editor the same command
    // clears it and the state reads 1.
    ctrl.ExecuteCommand(471);
    EXPECT_EQ(pane->GetPaneCommandState(471), 8u);
    pane->SetMode(DocModeRecordList);
    ctrl.ExecuteCommand(471);
    EXPECT_EQ(pane->m_bLiveSizeTips, 0) << "outside the editor 471 clears the flag";
    EXPECT_EQ(pane->GetPaneCommandState(471), 1u);
}

TEST_F(DocPaneInControl, SizeTooltips)
{
    ASSERT_TRUE(pane->CreateEditor());
    QTextEdit* edit = pane->m_hRichEdit;
    edit->setPlainText(QStringLiteral("word"));
    // 533 grows the size and 532 shrinks it: 127 grows to 128, but 128 stays at 128, and 3 shrinks
    // to 2 while 12 shrinks to 10.
    struct Case { UINT id; int points; const char* text; } cases[] = {
        {533, 127, "127 pts. -> 128 pts."},
        {533, 128, "128 pts. -> 128 pts."},
        {532, 3, "3 pts. -> 2 pts."},
        {532, 12, "12 pts. -> 10 pts."},
    };
    for (const Case& c : cases) {
        // Selected again in every round before the font is set and the tooltip asked for.
        selectAll(edit);
        RtfSetSelFont(edit, QStringLiteral("DejaVu Sans"), c.points, 0);
        EXPECT_EQ(tooltipOf(*pane, c.id), QString::fromLatin1(c.text)) << c.id << " " << c.points;
    }
    selectAll(edit);
    RtfSetSelFont(edit, QStringLiteral("DejaVu Sans"), 12, 0);
    // The tooltip starts with a space where the font button's own text would stand.
    EXPECT_EQ(tooltipOf(*pane, 530), QStringLiteral(" (DejaVu Sans,12 pts.)"))
        << "the font button's text (absent here) with the selection's face and size";
}

TEST_F(DocPaneInControl, StatusPromptsAndTooltipsFromStrings)
{
    EXPECT_EQ(tooltipOf(*pane, 400), QStringLiteral("About Versehall"));
    // QVSN_SHOWPROMPT also writes the string's first line to the status bar.
    EXPECT_TRUE(tooltipOf(*pane, 400, QVSN_SHOWPROMPT).startsWith(QStringLiteral("Display program")));
    EXPECT_EQ(status(), QStringLiteral("Display program information, version number and copyright"));
    tooltipOf(*pane, 4, QVSN_SHOWPROMPT);
    EXPECT_EQ(status(), QStringLiteral("Versehall")) << "a string without a line feed is shown whole";
    // 530 has no string, so the status bar is cleared rather than left showing the prompt before.
    tooltipOf(*pane, 530, QVSN_SHOWPROMPT);
    EXPECT_EQ(status(), QString()) << "an absent string clears the status text";
}

TEST_F(DocPaneInControl, FloatAndDock)
{
    // The docked splitter, kept so that later steps can check the pane returns to it.
    const RECT docked = ctrl.RowSplitter();
    ASSERT_FALSE(IsRectEmpty(docked));
    ASSERT_TRUE(ctrl.CanDocPaneFloat());

    // Floating moves the pane into the search rollup, hides the bottom slot and saves the splitter
    // rectangle in the pane.
    EXPECT_EQ(ctrl.ExecuteDocPaneWindowCommand(593), 1);
    EXPECT_TRUE(ctrl.IsDocPaneFloating());
    EXPECT_EQ(pane->parentWidget(), ctrl.SearchRollup());
    EXPECT_TRUE(ctrl.SearchRollup()->isVisible());
    EXPECT_TRUE(ctrl.HiddenSlots() & PaneSlotBottom);
    EXPECT_TRUE(EqualRect(pane->m_rcSavedSplitter, docked));
    EXPECT_EQ(ctrl.GetCommandState(479) & 1, 1u) << "no maximise toggle while floating";

    // The same command docks the pane again and restores the saved splitter.
    EXPECT_EQ(ctrl.ExecuteDocPaneWindowCommand(593), 1);
    EXPECT_FALSE(ctrl.IsDocPaneFloating());
    EXPECT_EQ(pane->parentWidget(), &ctrl);
    EXPECT_FALSE(ctrl.SearchRollup()->isVisible());
    EXPECT_FALSE(ctrl.HiddenSlots() & PaneSlotBottom);
    EXPECT_TRUE(EqualRect(ctrl.RowSplitter(), docked)) << "the splitter is back where it was";
    EXPECT_FALSE(pane->isHidden());

    // Maximise and restore while docked.
    ctrl.ExecuteDocPaneWindowCommand(590);
    // Maximising moves the splitter up to or above the top of the left pane; 591 restores it.
    EXPECT_LE(ctrl.RowSplitter().top, ctrl.LeftPaneRect().top);
    ctrl.ExecuteDocPaneWindowCommand(591);
    EXPECT_EQ(ctrl.RowSplitter().top, docked.top);

    // Hide and restore.
    ctrl.ExecuteDocPaneWindowCommand(592);
    EXPECT_TRUE(ctrl.HiddenSlots() & PaneSlotBottom);
    ctrl.ExecuteDocPaneWindowCommand(591);
    EXPECT_FALSE(ctrl.HiddenSlots() & PaneSlotBottom);
    EXPECT_EQ(ctrl.RowSplitter().top, docked.top);

    // An arrangement command docks a floating pane first.
    struct Case { UINT id; int32_t arrangement; } cases[] = {{594, 2}, {596, 8}, {595, 4}};
    // Each round floats the pane, then sends an arrangement command, which docks it and sets the
    // bottom arrangement: 594 gives 2, 596 gives 8, 595 gives 4.
    for (const Case& c : cases) {
        ctrl.ExecuteDocPaneWindowCommand(593);
        ASSERT_TRUE(ctrl.IsDocPaneFloating());
        ctrl.ExecuteDocPaneWindowCommand(c.id);
        EXPECT_FALSE(ctrl.IsDocPaneFloating()) << c.id;
        EXPECT_EQ(ctrl.BottomArrangement(), c.arrangement) << c.id;
        EXPECT_EQ(pane->parentWidget(), &ctrl) << c.id;
    }
    // 589 is outside 590..596 yet still answers 1.
    EXPECT_EQ(ctrl.ExecuteDocPaneWindowCommand(589), 1) << "ids outside 590..596 do nothing";
}

TEST_F(DocPaneInControl, NoFloatingWithoutTheBottomSlot)
{
    ctrl.LayoutPanes(0x2083);
    // Without the bottom slot the pane cannot float, and 593 answers 0.
    EXPECT_FALSE(ctrl.CanDocPaneFloat());
    EXPECT_EQ(ctrl.ExecuteDocPaneWindowCommand(593), 0);
    EXPECT_FALSE(ctrl.IsDocPaneFloating());
}

TEST_F(DocPaneInControl, FloatingPaneSurvivesTheControlWindow)
{
    ctrl.ExecuteDocPaneWindowCommand(593);
    ASSERT_TRUE(ctrl.IsDocPaneFloating());
    // Destroying the window takes the rollup with it while the pane is still inside it; the pane
    // then has no parent and no owner.
    ctrl.DestroyWindow();
    ASSERT_EQ(ctrl.DocPane(), pane) << "the rollup went, the pane stayed";
    EXPECT_FALSE(pane->HasWindow());
    EXPECT_EQ(pane->parentWidget(), nullptr);
    EXPECT_EQ(pane->m_pOwner, nullptr);
}

TEST_F(DocPaneInControl, LayoutPanesDocksAFloatingPane)
{
    ctrl.ExecuteDocPaneWindowCommand(593);
    ASSERT_TRUE(ctrl.IsDocPaneFloating());
    // Laying out the panes again docks a floating pane back into the control.
    ctrl.LayoutPanes(kStyleWithDocument);
    EXPECT_FALSE(ctrl.IsDocPaneFloating());
    EXPECT_EQ(pane->parentWidget(), &ctrl);
}

TEST(DocPaneWithoutRollup, FloatCommandDocks)
{
    // Never created, so there is no rollup: 593 leaves the pane docked and the bottom slot shown.
    CQuorvaneCtrl ctrl;  // no window: no rollup
    ctrl.LayoutPanes(kStyleWithDocument);
    ASSERT_TRUE(ctrl.CanDocPaneFloat());
    ctrl.ExecuteDocPaneWindowCommand(593);
    EXPECT_FALSE(ctrl.IsDocPaneFloating());
    EXPECT_FALSE(ctrl.HiddenSlots() & PaneSlotBottom);
    ASSERT_NE(ctrl.DocPane(), nullptr);
    EXPECT_EQ(ctrl.DocPane()->parentWidget(), &ctrl);
}

// ---- Files through the editor -------------------------------------------------------------------

TEST_F(DocPaneInControl, SaveAndOpenRoundTrip)
{
    ASSERT_TRUE(pane->CreateEditor());
    QTextEdit* edit = pane->m_hRichEdit;
    edit->setPlainText(QStringLiteral("Bold and plain \u00e9"));
    QTextCursor c = edit->textCursor();
    // Selects the first four characters, "Bold", and makes them bold.
    c.setPosition(0);
    c.setPosition(4, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    ctrl.ExecuteCommand(535);

    const QString dir = QString::fromStdString(testsupport::makeTempDir("docpane").string());
    const QString path = dir + QStringLiteral("/letter.rtf");
    // Queued before the command, because the dialog is modal: ExecuteCommand returns only once the
    // dialog's own event loop has run the timer that answers it.
    dialogdriver::answerFileDialog(path);
    ctrl.ExecuteCommand(681);
    ASSERT_TRUE(QFile::exists(path));

    // Replaced and marked unmodified, so the text and the modified flag checked after opening can
    // come only from the file.
    edit->setPlainText(QStringLiteral("something else"));
    RtfSetModified(edit, FALSE);
    dialogdriver::answerFileDialog(path);
    ctrl.ExecuteCommand(680);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("Bold and plain \u00e9"));
    EXPECT_TRUE(RtfIsModified(edit)) << "an opened document counts as modified";
    c = edit->textCursor();
    c.setPosition(0);
    c.setPosition(4, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    CHARFORMAT cf;
    RtfGetSelCharFormat(edit, &cf);
    // The formatting survived the round trip through the file, not just the text.
    EXPECT_EQ(RtfGetEffectState(edit, &cf, CFM_BOLD, CFE_BOLD), 0) << "the bold word came back bold";
}

TEST_F(DocPaneInControl, UnreadableDocumentIsReportedAndLosesNothing)
{
    ASSERT_TRUE(pane->CreateEditor());
    QTextEdit* edit = pane->m_hRichEdit;
    edit->setPlainText(QStringLiteral("keep me"));

    const QString dir = QString::fromStdString(testsupport::makeTempDir("docpane").string());
    // Named like a document so that the dialog's filter shows it.
    const QString path = dir + QStringLiteral("/broken.rtf");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because of the NULs: built from the literal alone, the array would end
    // at the first NUL.
    f.write(QByteArray("text\0\0\0binary", 13));  // NULs: no text file
    f.close();

    dialogdriver::answerFileDialog(path);
    // Both helpers poll at once; the file dialog is answered first, then the box that reports the
    // unreadable file is closed and its text kept.
    dialogdriver::closeNextMessageBox();
    ctrl.ExecuteCommand(680);
    // The failed open leaves the editor's text as it was.
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("keep me"));
    EXPECT_TRUE(dialogdriver::lastMessageBoxText().contains(QStringLiteral("broken.rtf")))
        << dialogdriver::lastMessageBoxText().toStdString();
}
