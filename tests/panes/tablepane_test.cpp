// The table pane: its one child (the HTML view) and the column settings of a shown result.
#include "app/panes/ctablepane.h"

#include "app/panes/chtmlpane.h"

#include "common/qvs_common.h"

#include <gtest/gtest.h>

namespace {

TEST(TablePaneChildren, OnlyTheHtmlViewExists)
{
    CTablePane pane;
    pane.resize(200, 100);
    EXPECT_EQ(pane.GetHiddenMask(), 14);
    EXPECT_FALSE(pane.ShowSubPane(CTablePane::SubRowList));
    EXPECT_FALSE(pane.ShowSubPane(CTablePane::SubRecordList));
    EXPECT_FALSE(pane.ShowSubPane(CTablePane::SubHtmlView)) << "no view before creation";
    pane.OnCreate();
    ASSERT_NE(pane.HtmlPane(), nullptr);
    EXPECT_TRUE(pane.ShowSubPane(CTablePane::SubHtmlView));
    EXPECT_EQ(pane.GetHiddenMask(), 7);
    EXPECT_EQ(pane.HtmlPane()->geometry(), pane.rect());
    EXPECT_FALSE(pane.ShowSubPane(CTablePane::SubRowList));
    EXPECT_EQ(pane.GetHiddenMask(), 7);
}

struct ListCase {
    const char* name;
    const char* text;
    int count;
    bool zeroEnds;
    bool valid;
};

const ListCase kListCases[] = {
    {"Permutation", "2, 1 3", 3, false, true},
    {"Repeated", "1,1,3", 3, false, false},
    {"OutOfRange", "1 2 4", 3, false, false},
    {"TooShort", "1 2", 3, false, false},
    {"FurtherNumbersAreNotRead", "3 1 2 9 9", 3, false, true},
    {"ZeroEndsWhenAllowed", "2 0", 3, true, true},
    {"ZeroIsBadOtherwise", "2 0", 3, false, false},
    {"Empty", "", 3, false, false},
    {"NotANumber", "1 x 3", 3, false, false},
};

class ColumnList : public testing::TestWithParam<ListCase> {};

TEST_P(ColumnList, Validates)
{
    const ListCase& c = GetParam();
    QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(CTablePane::ValidateColumnList(text, c.count, c.zeroEnds), c.valid);
    if (!c.valid) {
        EXPECT_TRUE(text.isEmpty()) << "an invalid list is emptied";
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, ColumnList, testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A result of three columns and no rows, enough for the column array.
SnapShot* ThreeColumnResult()
{
    auto* snapshot = static_cast<SnapShot*>(qv_Malloc(sizeof(SnapShot)));
    *snapshot = SnapShot{};
    snapshot->columnCount = 3;
    return snapshot;
}

TEST(ColumnArray, TextsOverrideTheDefaults)
{
    CTablePane pane;
    pane.SetSnapShot(ThreeColumnResult());
    QString texts[5] = {QStringLiteral("2, 1, 3"), QStringLiteral("50 -4 0"),
                        QStringLiteral("1 0 1"), QStringLiteral("3 2 1"), QStringLiteral("1 0 1")};
    pane.BuildColumnArray(nullptr, 0, nullptr, texts);
    ASSERT_EQ(pane.ColumnCount(), 3);
    const CTablePane::tagCOLUMN_SETTING* c = pane.Columns();
    EXPECT_EQ(c[0].nListColumn, 2);
    EXPECT_EQ(c[1].nListColumn, 1);
    EXPECT_EQ(c[2].nListColumn, 3);
    EXPECT_EQ(c[0].nWidth, 50);
    EXPECT_EQ(c[1].nWidth, 0) << "a negative width reads as 0";
    EXPECT_EQ(c[1].bListVisible, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c[i].nRecordColumn, 3 - i);
    EXPECT_EQ(c[1].bRecordVisible, 0);

    QString hidden[5] = {QStringLiteral("1 2 3"), QStringLiteral("0 0 0"), QStringLiteral("1 1 1"),
                         QStringLiteral("3 2 1"), QStringLiteral("0 0 0")};
    pane.BuildColumnArray(nullptr, 0, nullptr, hidden);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pane.Columns()[i].bRecordVisible, 1) << "all hidden: every place is shown";
        EXPECT_EQ(pane.Columns()[i].nRecordColumn, i + 1) << "with the default columns";
    }
}

TEST(ColumnArray, InvalidListGivesTheDefaults)
{
    CTablePane pane;
    pane.SetSnapShot(ThreeColumnResult());
    QString texts[5] = {QStringLiteral("1 1 3"), QStringLiteral("9 9 9"), QStringLiteral("0 0 1"),
                        QString(), QString()};
    pane.BuildColumnArray(nullptr, 0, nullptr, texts);
    ASSERT_EQ(pane.ColumnCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pane.Columns()[i].nListColumn, i + 1);
        EXPECT_EQ(pane.Columns()[i].nWidth, 0);
        EXPECT_EQ(pane.Columns()[i].bListVisible, 1);
    }
    EXPECT_TRUE(texts[0].isEmpty());
    EXPECT_TRUE(texts[1].isEmpty());
    EXPECT_TRUE(texts[2].isEmpty());

    int picked = -1, count = -1;
    CTablePane::tagCOLUMN_SETTING* copy = pane.CopyColumnArray(&picked, &count);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(picked, 0);
    copy[0].nWidth = 77;
    QString none[5];
    pane.BuildColumnArray(copy, 3, nullptr, none);
    EXPECT_EQ(pane.Columns()[0].nWidth, 77) << "a previous array of the same count is kept";
    delete[] copy;
}

}  // namespace
