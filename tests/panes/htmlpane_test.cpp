// The HTML pane's url rules: which page a navigation records, and which frame a navigation goes to.
#include "app/panes/chtmlpane.h"

#include <gtest/gtest.h>

namespace {

struct CaptureCase {
    const char* name;
    const char* folder;     // the folder of the program
    const char* url;
    const char* startPage;
    BOOL startIndex2;
    const char* page;       // the current page afterwards
    BOOL index2;
};

const CaptureCase kCaptureCases[] = {
    {"ChapterLinkWithForwardSlashes", "/opt/vh/", "file:///opt/vh/zem/B01C003.htm", "B01C002.htm", 0, "B01C003.htm", 0},
    {"FragmentAfterThePage", "/opt/vh/", "file:///opt/vh/zem/B01C003.htm#Top", "index.htm", 0, "B01C003.htm", 0},
    {"QueryAfterThePage", "/opt/vh/", "file:///opt/vh/yln/B40C005.htm?v=3", "index.htm", 0, "B40C005.htm", 0},
    {"PlainPathWithoutScheme", "/opt/vh/", "/opt/vh/wxdb/audio/B19C023.htm", "index.htm", 1, "B19C023.htm", 1},
    {"IndexHtmlChangesNothing", "/opt/vh/", "file:///opt/vh/zem/index.html", "B01C002.htm", 1, "B01C002.htm", 1},
    {"Index2SetsTheFlag", "/opt/vh/", "file:///opt/vh/zem/index2.htm", "B01C002.htm", 0, "index2.htm", 1},
    {"IndexClearsTheFlag", "/opt/vh/", "file:///opt/vh/zem/index.htm", "index2.htm", 1, "index.htm", 0},
    {"FramesetFirstChapterKeepsIndex2", "/opt/vh/", "file:///opt/vh/zem/B01C001.htm", "index2.htm", 1, "index2.htm", 1},
    {"LaterChapterReplacesIndex2", "/opt/vh/", "file:///opt/vh/zem/B01C002.htm", "index2.htm", 1, "B01C002.htm", 1},
    {"FirstChapterElsewhereIsRecorded", "/opt/vh/", "file:///opt/vh/zem/B01C001.htm", "index.htm", 0, "B01C001.htm", 0},
    {"Mp3RecordsFromTheLetters", "/opt/vh/", "file:///opt/vh/zem/audio/mp3/B01C001.mp3", "index2.htm", 1, "mp3/B01C001.mp3", 0},
    {"Mp3RuleComesBeforeTheIndexRules", "/opt/vh/", "file:///opt/vh/zem/audio/mp3/index2.htm", "B01C002.htm", 0, "B01C002.htm", 0},
    {"ParentFolderNamedBackup", "/srv/Backup/vh/", "file:///srv/Backup/vh/zem/B02C004.htm", "index.htm", 0, "B02C004.htm", 0},
    {"ParentFolderHoldingMp3", "/srv/mp3/vh/", "file:///srv/mp3/vh/zem/B02C004.htm", "index.htm", 0, "B02C004.htm", 0},
    {"ParentFolderWithABlank", "/srv/My Bible/", "file:///srv/My%20Bible/zem/B66C022.htm", "index.htm", 0, "B66C022.htm", 0},
    {"NameOfAnotherFormIsIgnored", "/opt/vh/", "file:///opt/vh/zem/BxxC001.htm", "B01C002.htm", 0, "B01C002.htm", 0},
    {"LongerNameIsIgnored", "/opt/vh/", "file:///opt/vh/zem/B01C0011.htm", "B01C002.htm", 0, "B01C002.htm", 0},
    {"PageOutsideTheProgramIsIgnored", "/opt/vh/", "file:///tmp/Books/B01C009.htm", "B01C002.htm", 0, "B01C002.htm", 0},
    {"NoPageNameAtAll", "/opt/vh/", "about:blank", "B01C002.htm", 0, "B01C002.htm", 0},
};

class PageCapture : public testing::TestWithParam<CaptureCase> {};

TEST_P(PageCapture, RecordsThePageReached)
{
    const CaptureCase& c = GetParam();
    QString page = QString::fromLatin1(c.startPage);
    BOOL index2 = c.startIndex2;
    CHtmlPane::CapturePage(
        CHtmlPane::RelativeToProgram(QString::fromUtf8(c.url), QString::fromUtf8(c.folder)), page,
        index2);
    EXPECT_EQ(page, QString::fromLatin1(c.page));
    EXPECT_EQ(index2, c.index2);
}

INSTANTIATE_TEST_SUITE_P(Urls, PageCapture, testing::ValuesIn(kCaptureCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FrameCase {
    const char* name;
    const char* url;
    const char* nextTarget;
    int translation;
    const char* frame;
    bool consumed;
};

const FrameCase kFrameCases[] = {
    {"OneShotFrameWins", "file:///opt/vh/zem/B01C001.htm", "bible", 2, "bible", true},
    {"OneShotFrameEvenForContents", "file:///opt/vh/books/index.htm", "bible", 4, "bible", true},
    {"ComparedChapterGoesToMainFrame", "file:///opt/vh/books/B01C002.htm", "", 4, "mainFrame", false},
    {"ComparedContentsGoToNoFrame", "file:///opt/vh/books/index.htm", "", 4, "", false},
    {"SingleTranslationGoesToNoFrame", "file:///opt/vh/zem/B01C002.htm", "", 2, "", false},
    {"ProgramFolderNamedVersehall", "file:///opt/versehall/books/index.htm", "", 4, "", false},
};

class TargetFrame : public testing::TestWithParam<FrameCase> {};

TEST_P(TargetFrame, ChoosesTheFrame)
{
    const FrameCase& c = GetParam();
    const QString folder = QString::fromLatin1(c.url).contains(QLatin1String("versehall"))
                               ? QStringLiteral("/opt/versehall/")
                               : QStringLiteral("/opt/vh/");
    bool consumed = false;
    const QString frame = CHtmlPane::ChooseTargetFrame(
        CHtmlPane::RelativeToProgram(QString::fromLatin1(c.url), folder),
        QString::fromLatin1(c.nextTarget), c.translation, &consumed);
    EXPECT_EQ(frame, QString::fromLatin1(c.frame));
    EXPECT_EQ(consumed, c.consumed);
}

INSTANTIATE_TEST_SUITE_P(Navigations, TargetFrame, testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SystemPageNames, OnlyTheSystemsFormsPass)
{
    for (const char* good : {"index.htm", "index2.htm", "B01C001.htm", "B66C150.htm", "mp3/B19C023.mp3"})
        EXPECT_TRUE(CHtmlPane::IsSystemPageName(QString::fromLatin1(good))) << good;
    for (const char* bad : {"", "../zem/B01C001.htm", "B01C001.htm/../../etc", "index.html",
                            "b01c001.htm", "B1C001.htm", "mp3/../B01C001.mp3", "javascript:x",
                            "B01C001.htm\n", "index.htm\n", "mp3/B19C023.mp3\n"})
        EXPECT_FALSE(CHtmlPane::IsSystemPageName(QString::fromLatin1(bad))) << bad;
}

TEST(HtmlPaneWithoutBrowser, NavigationReturnsMinusOne)
{
    CHtmlPane pane;
    EXPECT_EQ(pane.Navigate(QStringLiteral("/opt/vh/zem/B01C001.htm"), 0), -1);
    EXPECT_EQ(pane.GetLocationURL(), QString());
    EXPECT_FALSE(pane.ExecDocumentCommand(CBrowserHost::OLECMDID_COPY));
    EXPECT_FALSE(pane.MoveBrowser(nullptr, 0, 0, 5, 5, 0));
}

}  // namespace
