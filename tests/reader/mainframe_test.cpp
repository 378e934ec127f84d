// Decisions of the frame and the view: the start page shown after start-up, the saved theme name,
// tooltips, the view's edit keys and the web-page addresses.
#include "app/reader/cmainframe.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/cqvsbrowsercview.h"
#include "app/res/commandids.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Each row feeds DecideStartPage a saved page, whether index2 exists, a pending target and a
// translation number, and gives the step expected back. With index2, translation 2 and nothing
// pending, "B01C001.htm" first shows index2.htm with target "bible" and a 500 ms restart. The row
// with "bible" pending then shows the chapter in the frame. Translation 4 shows the saved chapter
// directly.
TEST(StartPage, DecisionTable)
{
    using K = StartPageStep;
    // nextAfter and restartMs are the nextTarget and restartMs expected in the returned step; an
    // empty page or target string means none is expected.
    struct Case {
        const char* saved;
        bool index2;
        const char* nextTarget;
        int translation;
        StartPageStep::Kind kind;
        const char* page;
        const char* nextAfter;
        int restartMs;
    };
    const Case cases[] = {
        {"", true, "", 2, K::Nothing, "", "", 0},
        {"B01C001.htm", true, "", 2, K::ShowContentsFirst, "index2.htm", "bible", 500},
        {"B01C001.htm", true, "bible", 2, K::ShowChapterInFrame, "B01C001.htm", "", 0},
        {"B01C001.htm", true, "", 4, K::ShowSaved, "B01C001.htm", "", 0},
        {"index.htm", true, "", 2, K::ShowSaved, "index.htm", "", 0},
        {"index.htm", false, "", 2, K::Nothing, "", "", 0},
        {"INDEX.htm", false, "", 2, K::ShowSaved, "INDEX.htm", "", 0},
        {"B01C001.mp3", false, "", 2, K::Nothing, "", "", 0},
        {"B40C005.htm", false, "", 1, K::ShowSaved, "B40C005.htm", "", 0},
    };
    for (const Case& c : cases) {
        const StartPageStep step = DecideStartPage(QString::fromLatin1(c.saved), c.index2,
                                                   QString::fromLatin1(c.nextTarget), c.translation);
        // The trace holds the saved page, the index2 flag and the target, so rows that differ only
        // in translation share the same trace text.
        SCOPED_TRACE(std::string(c.saved) + (c.index2 ? " index2" : "") + " " + c.nextTarget);
        EXPECT_EQ(step.kind, c.kind);
        EXPECT_EQ(step.page, QString::fromLatin1(c.page));
        EXPECT_EQ(step.nextTarget, QString::fromLatin1(c.nextAfter));
        EXPECT_EQ(step.restartMs, c.restartMs);
    }
}

// A name maps to its command id only when it matches exactly: lower case, an empty name or a
// leading space all give 561, the same id as QVS_IDM_COLOR_DEEP_BLUE1.
TEST(SavedTheme, NameTable)
{
    struct Case {
        const char* name;
        UINT id;
    };
    const Case cases[] = {
        {"QVS_IDM_COLOR_PURPLE", 523}, {"QVS_IDM_COLOR_SILVER", 527},
        {"QVS_IDM_COLOR_SYSTEM", 520}, {"QVS_IDM_COLOR_DEEP_GREEN3", 560},
        {"QVS_IDM_COLOR_WATERMELON_YELLOW", 575}, {"QVS_IDM_COLOR_DEEP_BLUE1", 561},
        {"qvs_idm_color_purple", 561}, {"", 561}, {" QVS_IDM_COLOR_PINK", 561},
        {"QVS_IDM_COLOR_PINK", 525},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CQvsBrowserCView::ThemeCommandOfName(QString::fromLatin1(c.name)), c.id) << c.name;
}

// ToolTipOf keeps the text after the last newline; text without a newline, such as a single space,
// comes back whole.
TEST(ToolTips, PartAfterTheLastBreakCutTo79)
{
    EXPECT_EQ(CMainFrame::ToolTipOf(QStringLiteral("Show or hide\nToggle Toolbar")),
              QStringLiteral("Toggle Toolbar"));
    EXPECT_EQ(CMainFrame::ToolTipOf(QStringLiteral("a\nb\nlast")), QStringLiteral("last"));
    EXPECT_EQ(CMainFrame::ToolTipOf(QStringLiteral(" ")), QStringLiteral(" "));
    const QString longTip(100, u'x');
    // A 100-character tip after the prompt comes back as its first 79 characters.
    EXPECT_EQ(CMainFrame::ToolTipOf(QStringLiteral("prompt\n") + longTip), QString(79, u'x'));
}

TEST(ViewKeys, EditKeysInOrder)
{
    constexpr UINT drop = CQvsBrowserCView::kDropKey;
    const auto shift = Qt::ShiftModifier;
    const auto ctrl = Qt::ControlModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        bool mouseDown;
        UINT id;
    };
    // Ctrl+Shift+Insert pastes rather than copies. With the mouse down, a plain Delete gives
    // kDropKey instead of ID_DOC_DELETE, and a plain A gives kDropKey instead of 0. Ctrl+V still
    // pastes with the mouse down.
    const Case cases[] = {
        {Qt::Key_Insert, ctrl, false, ID_DOC_COPY},
        {Qt::Key_Insert, shift, false, ID_DOC_PASTE},
        {Qt::Key_Insert, ctrl | shift, false, ID_DOC_PASTE},
        {Qt::Key_V, ctrl, true, ID_DOC_PASTE},
        {Qt::Key_Delete, shift, false, ID_DOC_CUT},
        {Qt::Key_X, ctrl, false, ID_DOC_CUT},
        {Qt::Key_Z, ctrl, false, ID_DOC_UNDO},
        {Qt::Key_Escape, Qt::NoModifier, false, ID_DOC_CLOSE},
        {Qt::Key_Delete, Qt::NoModifier, false, ID_DOC_DELETE},
        {Qt::Key_Delete, Qt::NoModifier, true, drop},
        {Qt::Key_A, Qt::NoModifier, false, 0},
        {Qt::Key_A, Qt::NoModifier, true, drop},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CQvsBrowserCView::KeyCommand(c.key, c.mods, c.mouseDown), c.id)
            << "key " << c.key << " mods " << int(c.mods) << " mouse " << c.mouseDown;
}

TEST(WebPages, SettingsOrDefaults)
{
    // Every id from ID_WEB_PAGE_1 to ID_WEB_PAGE_5 has a default https address when the settings
    // hold none; id 605 has no address and gives an empty string.
    for (UINT id = ID_WEB_PAGE_1; id <= ID_WEB_PAGE_5; ++id)
        EXPECT_TRUE(CQvsBrowserApp::WebPageAddress(id).startsWith(QLatin1String("https://"))) << id;
    EXPECT_TRUE(CQvsBrowserApp::WebPageAddress(605).isEmpty());

    // The values go into the user-scope INI store under these organisation and application names.
    // sync writes them out before WebPageAddress reads them.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Versehall"),
                       QStringLiteral("Settings"));
    settings.setValue(QStringLiteral("WebPage2"), QStringLiteral("https://example.org/zem"));
    settings.setValue(QStringLiteral("WebPage3"), QStringLiteral("file:///bin/sh"));
    settings.sync();
    EXPECT_EQ(CQvsBrowserApp::WebPageAddress(ID_WEB_PAGE_2), QStringLiteral("https://example.org/zem"));
    // Only web addresses are opened: a local program named in the settings is refused.
    EXPECT_FALSE(theApp.OpenWebPage(ID_WEB_PAGE_3));
    // Removing both keys after the checks leaves the defaults in place for any later test that
    // reads this store.
    settings.remove(QStringLiteral("WebPage2"));
    settings.remove(QStringLiteral("WebPage3"));
}

}  // namespace
