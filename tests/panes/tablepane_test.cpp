// The table pane: its children (the reader makes only the HTML view) in their places, the
// splitter bar between the lists, the painting, and the column settings of a shown result.
#include "app/panes/ctablepane.h"

#include "app/control/splittertracker.h"
#include "app/control/syscolors.h"
#include "app/panes/chtmlpane.h"

#include "common/qvs_common.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Before OnCreate no child exists, so every ShowSubPane call fails. Afterwards only the HTML view
// can be shown, and it then fills the whole pane rect. Asking for the row list still fails and
// leaves the hidden mask as it was.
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

// A pane of 300 by 200 with both lists (which the reader never makes) and a splitter bar of 6.
class TablePaneSplit : public testing::Test {
protected:
    // Both lists are created before the first resize. With a pane 200 high and a bar of 6, a
    // single shown list gets 194 rows and the bar sits at 194.
    void SetUp() override
    {
        pane.SetSashSize(6);
        rows = pane.CreateRowList();
        records = pane.CreateRecordList();
        pane.resize(300, 200);
        pane.show();
    }

    // Every event lands at x = 150, well inside the 300-wide bar, so only y decides whether the
    // bar is hit. A release carries no held buttons; a press or move carries the given button.
    void mouse(QEvent::Type type, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPointF at(150, y);
        QMouseEvent e(type, at, pane.mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                      Qt::NoModifier);
        QApplication::sendEvent(&pane, &e);
    }
    // A whole drag of the bar, sent synchronously. The bar follows the press's offset inside it:
    // pressing at 196 on a bar at 194 and moving to 100 puts the bar's top at 98.
    void drag(int from, int to)
    {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }

    CTablePane pane;
    CTableList* rows = nullptr;
    CRecordView2* records = nullptr;
};

// Each case shows one list and checks that the other is hidden. The shown list keeps 200 - 6 = 194
// of the height, and the bar stays on its side of that list.
TEST_F(TablePaneSplit, ShowingOneChildGivesItThePane)
{
    EXPECT_TRUE(pane.HasSubPane(CTablePane::SubRecordList));
    // Only the row and record lists were made, so the third child can be neither found nor shown.
    EXPECT_FALSE(pane.HasSubPane(CTablePane::SubThird)) << "the third child is never made";
    EXPECT_FALSE(pane.ShowSubPane(CTablePane::SubThird));
    struct Case {
        UINT id;
        int mask;
        QWidget* shown;
        QWidget* hidden;
    } cases[] = {
        {CTablePane::SubRecordList, 13, records, rows},
        {CTablePane::SubRowList, 14, rows, records},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(pane.ShowSubPane(c.id));
        EXPECT_EQ(pane.GetHiddenMask(), c.mask);
        EXPECT_FALSE(c.shown->isHidden());
        EXPECT_TRUE(c.hidden->isHidden());
        // The bar keeps its place beside the shown list: below the row list, above the record
        // list.
        EXPECT_EQ(pane.GetSplitterRect().height(), 6);
        EXPECT_EQ(c.shown->geometry().height(), 194);
        EXPECT_EQ(c.shown->geometry().top(), c.id == CTablePane::SubRowList ? 0 : 6);
    }
}

// The steps run in order, each starting where the last one left the bar. In the fourth step, 196
// is 2 below the bar at 194, so moving to -50 clamps the bar to 0.
TEST_F(TablePaneSplit, DraggingTheBarSetsWhichListsShow)
{
    // Only the row list at first; the bar lies at the bottom.
    ASSERT_EQ(pane.GetHiddenMask(), 14);
    ASSERT_EQ(pane.GetSplitterRect(), QRect(0, 194, 300, 6));
    // `split` is the expected top of the bar after the drag. Moves past either end clamp it to 0
    // or 194; otherwise it equals `to` minus the press's offset into the bar. For example, the
    // drag from 3 to 60 starts with the bar at 0 and ends with it at 57.
    struct Step {
        const char* why;
        int from, to;
        int mask;
        int split;
    } steps[] = {
        {"into the middle: both lists", 196, 100, 0, 98},
        {"a press beside the bar does nothing", 50, 150, 0, 98},
        {"down to the bottom: only the row list", 100, 400, 14, 194},
        {"to the top with the HTML view hidden: the record list", 196, -50, 9, 0},
        {"down again: both lists", 3, 60, 0, 57},
        {"to the top with the HTML view shown: the HTML view", 60, -50, 7, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        drag(s.from, s.to);
        // After the release, tracking has ended and no inverted tracker rectangle is left on the
        // pane.
        EXPECT_EQ(pane.GetTrackState(), 0);
        EXPECT_TRUE(InvertedTrackerRects(&pane).isEmpty()) << "the tracker is erased";
        EXPECT_EQ(pane.GetHiddenMask(), s.mask);
        EXPECT_EQ(pane.GetSplitterRect().top(), s.split);
    }
    // With both lists shown, the row list lies above the bar and the record list below it.
    drag(3, 120);
    ASSERT_EQ(pane.GetHiddenMask(), 0);
    // The drag from 3 to 120 puts the bar at 117. The row list takes 0 to 117, the bar 117 to 123,
    // and the record list the remaining 200 - 123 = 77.
    EXPECT_EQ(rows->geometry(), QRect(0, 0, 300, 117));
    EXPECT_EQ(records->geometry(), QRect(0, 123, 300, 77));
    EXPECT_FALSE(rows->isHidden());
    EXPECT_FALSE(records->isHidden());

    // A new size keeps the lower list's height.
    pane.resize(300, 300);
    // At a height of 300 the record list keeps its 77 rows and moves to 223, with the bar 6 above
    // it at 217.
    EXPECT_EQ(records->geometry(), QRect(0, 223, 300, 77));
    EXPECT_EQ(pane.GetSplitterRect().top(), 217);
}

// The bar starts at 194, so the press at 196 hits it 2 rows in. Moving to 80 draws the tracker at
// 78.
TEST_F(TablePaneSplit, ACancelledDragChangesNothing)
{
    mouse(QEvent::MouseButtonPress, 196);
    mouse(QEvent::MouseMove, 80);
    EXPECT_EQ(pane.GetTrackState(), 2);
    EXPECT_EQ(InvertedTrackerRects(&pane), QList<QRect>{QRect(0, 78, 300, 6)});
    // A second button pressed mid-drag neither ends nor cancels the drag.
    mouse(QEvent::MouseButtonPress, 80, Qt::RightButton);
    EXPECT_EQ(pane.GetTrackState(), 2) << "a right press is swallowed during a drag";
    // Cancelling erases the tracker at once. The later release then finds no drag, so the mask and
    // the bar stay as set up.
    pane.CancelSplitterDrag();
    EXPECT_EQ(pane.GetTrackState(), 0);
    EXPECT_TRUE(InvertedTrackerRects(&pane).isEmpty());
    mouse(QEvent::MouseButtonRelease, 80);
    EXPECT_EQ(pane.GetHiddenMask(), 14);
    EXPECT_EQ(pane.GetSplitterRect().top(), 194);
}

// With a sash size of 0, a recalculated layout gives the bar no height. The ys tried include both
// edges and one row past the pane.
TEST_F(TablePaneSplit, WithoutASashTheBarIsNeverHit)
{
    // The reader's pane: the bar has no height, so no press starts a drag.
    pane.SetSashSize(0);
    pane.RecalcLayout(TRUE);
    EXPECT_EQ(pane.GetSplitterRect().height(), 0);
    for (int y : {0, 199, 200}) {
        mouse(QEvent::MouseButtonPress, y);
        EXPECT_EQ(pane.GetTrackState(), 0) << y;
        mouse(QEvent::MouseButtonRelease, y);
    }
    EXPECT_EQ(pane.GetHiddenMask(), 14);
}

// No lists are made here. Pixel (150, 197) lies in the bottom six rows, where the bar of 6 sits.
// The rest is checked against the system colours: the two outer rings at the top-left corner, the
// highlight at the bottom-right corner, and the window fill in the middle.
TEST(TablePanePainting, BarInTheFaceColourAndSunkenFrames)
{
    CTablePane pane;
    pane.SetSashSize(6);
    pane.resize(300, 200);
    const QImage image = pane.grab().toImage();
    EXPECT_EQ(image.pixel(150, 197), SysQColor(SysColor::BtnFace).rgb()) << "the bar";
    EXPECT_EQ(image.pixel(0, 0), SysQColor(SysColor::BtnShadow).rgb()) << "outer ring";
    EXPECT_EQ(image.pixel(1, 1), SysQColor(SysColor::WindowFrame).rgb()) << "inner ring";
    EXPECT_EQ(image.pixel(299, 199), SysQColor(SysColor::BtnHighlight).rgb());
    EXPECT_EQ(image.pixel(150, 100), pane.palette().window().color().rgb()) << "the fill";
}

// One case of ValidateColumnList: the text, the number of columns, whether a 0 may end the list
// early, and the expected verdict.
struct ListCase {
    const char* name;
    const char* text;
    int count;
    bool zeroEnds;
    bool valid;
};

// The list must be a permutation of 1..count, separated by commas or spaces. Numbers after the
// first `count` are not read. A 0 ends the list early only when zeroEnds is set.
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
    // On failure the text is cleared in place, not just reported invalid.
    if (!c.valid) {
        EXPECT_TRUE(text.isEmpty()) << "an invalid list is emptied";
    }
}

// Each instance is named after its case, so a failing text shows up by name.
INSTANTIATE_TEST_SUITE_P(Texts, ColumnList, testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A result of three columns and no rows, enough for the column array.
SnapShot* ThreeColumnResult()
{
    // The block is value-initialised by the next line, so every field except the column count of 3
    // is zero. It is then handed to SetSnapShot.
    auto* snapshot = static_cast<SnapShot*>(qv_Malloc(sizeof(SnapShot)));
    *snapshot = SnapShot{};
    snapshot->columnCount = 3;
    return snapshot;
}

TEST(ColumnArray, TextsOverrideTheDefaults)
{
    CTablePane pane;
    pane.SetSnapShot(ThreeColumnResult());
    // Read by the checks below, the five texts give: list order, list widths, list visibility,
    // record order, and record visibility.
    QString texts[5] = {QStringLiteral("2, 1, 3"), QStringLiteral("50 -4 0"),
                        QStringLiteral("1 0 1"), QStringLiteral("3 2 1"), QStringLiteral("1 0 1")};
    pane.BuildColumnArray(nullptr, 0, nullptr, texts);
    ASSERT_EQ(pane.ColumnCount(), 3);
    const CTablePane::tagCOLUMN_SETTING* c = pane.Columns();
    EXPECT_EQ(c[0].nListColumn, 2);
    EXPECT_EQ(c[1].nListColumn, 1);
    EXPECT_EQ(c[2].nListColumn, 3);
    EXPECT_EQ(c[0].nWidth, 50);
    // The width of 0 given for column 3 reads as 0 as well.
    EXPECT_EQ(c[1].nWidth, 0) << "a negative width reads as 0";
    EXPECT_EQ(c[1].bListVisible, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c[i].nRecordColumn, 3 - i);
    EXPECT_EQ(c[1].bRecordVisible, 0);

    // Every record column is marked hidden here, even though a record order of "3 2 1" is given.
    QString hidden[5] = {QStringLiteral("1 2 3"), QStringLiteral("0 0 0"), QStringLiteral("1 1 1"),
                         QStringLiteral("3 2 1"), QStringLiteral("0 0 0")};
    pane.BuildColumnArray(nullptr, 0, nullptr, hidden);
    for (int i = 0; i < 3; ++i) {
        // All hidden is taken as none hidden, and the record order falls back to 1..3.
        EXPECT_EQ(pane.Columns()[i].bRecordVisible, 1) << "all hidden: every place is shown";
        EXPECT_EQ(pane.Columns()[i].nRecordColumn, i + 1) << "with the default columns";
    }
}

TEST(ColumnArray, InvalidListGivesTheDefaults)
{
    CTablePane pane;
    pane.SetSnapShot(ThreeColumnResult());
    // The list order repeats 1, so it fails validation. Even so, the widths "9 9 9" are not
    // applied, and "0 0 1" still leaves every column visible.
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

    // Both outputs start at -1, so the checks show that CopyColumnArray wrote them.
    int picked = -1, count = -1;
    CTablePane::tagCOLUMN_SETTING* copy = pane.CopyColumnArray(&picked, &count);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(picked, 0);
    copy[0].nWidth = 77;
    QString none[5];
    // With no texts, a passed array of the same count as the result is used as it stands, so the
    // edited width of 77 survives.
    pane.BuildColumnArray(copy, 3, nullptr, none);
    EXPECT_EQ(pane.Columns()[0].nWidth, 77) << "a previous array of the same count is kept";
    // The copy belongs to the caller and is released with delete[].
    delete[] copy;
}

}  // namespace
