// The control's command table and state table on a control without a window (no workspace),
// and the command strings.
#include "app/control/ccmdui.h"
#include "app/control/cquorvanectrl.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/res/commandids.h"

#include <gtest/gtest.h>

namespace {

// theApp is shared by the whole binary: each test starts from the system's initial values.
class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theApp.m_nTranslation = 2;
        theApp.m_bSmallFont = 1;
        theApp.m_nCurrentColorCommand = ID_VIEW_COLOR_DEEP_BLUE1;
    }
    CQuorvaneCtrl ctrl;
};

TEST_F(CommandsTest, ResultsOfCommandsWithoutWorkspace)
{
    struct Case {
        UINT id;
        BOOL result;
    };
    // 409, 413, 414 and 415 need the workspace; 458 always fails; reserved ids are accepted; an
    // id outside the table is the document pane's, which accepts it without a window.
    const Case cases[] = {{409, FALSE}, {413, FALSE}, {414, FALSE}, {415, FALSE},
                          {458, FALSE}, {408, TRUE},  {422, TRUE},  {400, TRUE},
                          {505, TRUE},  {518, TRUE},  {65089, TRUE}, {479, TRUE}};
    for (const Case& c : cases)
        EXPECT_EQ(ctrl.ExecuteCommand(c.id), c.result) << "command " << c.id;
}

TEST_F(CommandsTest, ColourCommandRecordsItselfAndSetsThePaneColour)
{
    EXPECT_TRUE(ctrl.ExecuteCommand(ID_VIEW_COLOR_PURPLE));
    EXPECT_EQ(theApp.m_nCurrentColorCommand, ID_VIEW_COLOR_PURPLE);
    EXPECT_EQ(ctrl.GetPaneColor(), COLORREF(0xFFDDDD));

    // The text-size commands set the size and run the current theme again.
    ctrl.SetPaneColor(0x102030);
    EXPECT_TRUE(ctrl.ExecuteCommand(ID_VIEW_BIG_FONT));
    EXPECT_EQ(theApp.m_bSmallFont, 0);
    EXPECT_EQ(ctrl.GetPaneColor(), COLORREF(0xFFDDDD));
    EXPECT_TRUE(ctrl.ExecuteCommand(ID_VIEW_SMALL_FONT));
    EXPECT_EQ(theApp.m_bSmallFont, 1);
}

TEST_F(CommandsTest, TranslationCommandsRerunTextSizeAndTheme)
{
    struct Case {
        UINT id;
        int translation;
    };
    const Case cases[] = {{ID_VIEW_TRANSLATION_YLN, 1},
                          {ID_VIEW_TRANSLATION_ZEM, 2},
                          {ID_VIEW_TRANSLATION_WXDB, 3},
                          {ID_VIEW_COMPARE_TRANSLATIONS, 4}};
    for (const Case& c : cases) {
        theApp.m_bSmallFont = 0;
        theApp.m_nCurrentColorCommand = ID_VIEW_COLOR_SILVER;
        ctrl.SetPaneColor(0x102030);
        EXPECT_TRUE(ctrl.ExecuteCommand(c.id)) << c.id;
        EXPECT_EQ(theApp.m_nTranslation, c.translation) << c.id;
        // Big text stays big, and the silver theme ran again after the reload.
        EXPECT_EQ(theApp.m_bSmallFont, 0) << c.id;
        EXPECT_EQ(theApp.m_nCurrentColorCommand, ID_VIEW_COLOR_SILVER) << c.id;
        EXPECT_EQ(ctrl.GetPaneColor(), COLORREF(0xF1F1F1)) << c.id;
    }
}

TEST_F(CommandsTest, StateTable)
{
    struct Case {
        UINT id;
        int translation;
        BOOL smallFont;
        UINT colorCommand;
        UINT state;
    };
    const Case cases[] = {
        {50, 2, 1, 561, 0},     // no chosen column
        {350, 2, 1, 561, 0},    // the document pane without an editor answers 0
        {400, 2, 1, 561, 0},
        {597, 2, 1, 561, 0},
        {409, 2, 1, 561, 1},
        {419, 2, 1, 561, 1},    // no connection
        {415, 2, 1, 561, 1},
        {418, 2, 1, 561, 1},    // no view open
        {425, 2, 1, 561, 8},
        {426, 2, 1, 561, 0},
        {426, 1, 1, 561, 8},
        {427, 3, 1, 561, 8},
        {449, 4, 1, 561, 8},
        {449, 2, 1, 561, 0},
        {569, 2, 1, 561, 8},
        {570, 2, 1, 561, 0},
        {569, 2, 0, 561, 0},
        {570, 2, 0, 561, 8},
        {563, 2, 1, 563, 8},
        {560, 2, 1, 563, 0},
        {560, 2, 1, 560, 8},
        {521, 2, 1, 521, 0},    // menu themes are never marked
        {520, 2, 1, 520, 0},
        {479, 2, 1, 561, 1},    // the document pane cannot float
        {594, 2, 1, 561, 1},
        {515, 2, 1, 561, 1},    // no selected hit
        {493, 2, 1, 561, 1},    // no current node
    };
    for (const Case& c : cases) {
        theApp.m_nTranslation = c.translation;
        theApp.m_bSmallFont = c.smallFont;
        theApp.m_nCurrentColorCommand = c.colorCommand;
        EXPECT_EQ(ctrl.GetCommandState(c.id), c.state) << "command " << c.id;
    }
}

TEST_F(CommandsTest, UpdateCommandUiSetsCheckBeforeEnable)
{
    struct Recorder : CCmdUI {
        using CCmdUI::CCmdUI;
        void Enable(BOOL on) override { calls.push_back(on ? "enable" : "disable"); }
        void SetCheck(int check) override { calls.push_back(check ? "check" : "uncheck"); }
        std::vector<std::string> calls;
    };
    Recorder marked(ID_VIEW_TRANSLATION_ZEM);
    ctrl.UpdateCommandUI(&marked);
    EXPECT_EQ(marked.calls, (std::vector<std::string>{"check", "enable"}));
    Recorder disabled(ID_FILE_CLOSE_ALL);
    ctrl.UpdateCommandUI(&disabled);
    EXPECT_EQ(disabled.calls, (std::vector<std::string>{"uncheck", "disable"}));
}

TEST_F(CommandsTest, PromptAndItemStrings)
{
    EXPECT_EQ(ctrl.GetPromptString(ID_VIEW_TREE_PANE),
              QStringLiteral("Hide or show the tree pane\nToggle Tree Pane"));
    EXPECT_EQ(ctrl.GetPromptString(ID_RESERVED_416), QStringLiteral(" "));
    EXPECT_EQ(ctrl.GetMenuItemText(ID_SEARCH_COPY_VERSE), QStringLiteral("Copy This Verse"));
    EXPECT_EQ(ctrl.GetMenuItemText(ID_RESERVED_416), QStringLiteral(" "));
}

TEST(AppObject, SmallResourceAndCountingRules)
{
    char16_t buffer[8] = {u'x', u'x'};
    EXPECT_EQ(theApp.LoadResourceString(12345, buffer, 8), 0);
    EXPECT_EQ(buffer[0], u'\0');
    // A text longer than the buffer is cut, terminated.
    EXPECT_EQ(theApp.LoadResourceString(57344, buffer, 5), 4);
    EXPECT_EQ(QString::fromUtf16(buffer), QStringLiteral("Vers"));

    theApp.m_nEditorRefs = 0;
    theApp.AddEditorRef();
    EXPECT_EQ(theApp.m_hRichEditModule, 1);
    theApp.ReleaseEditorRef();
    theApp.ReleaseEditorRef();
    EXPECT_EQ(theApp.m_nEditorRefs, 0);
    EXPECT_EQ(theApp.m_hRichEditModule, 0);
}

}  // namespace
