// Searches on the shipped Zemora database: the hits and their count against a plain scan of the
// same table, the count texts, and a query stopped while it fetches.
#include "app/control/progress.h"
#include "app/panes/ctablelist.h"
#include "app/reader/cbiblesearchdialog.h"
#include "app/reader/hitlistmodel.h"
#include "tests/reader/qstring_print.h"
#include "tests/reader/search_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

using searchtest::AllVerses;
using searchtest::LikeContains;

struct CountCase {
    const char* name;
    const char* query;
    bool andMode;
    int from;  // combo indices
    int to;
    std::vector<const char*> terms;  // what each verse must (AND) or may (OR) contain
};

// The IDs of the verses the search must find, by scanning every verse.
std::vector<int> expectedIds(const CountCase& c)
{
    const int first = std::min(c.from, c.to) + 1;
    const int last = std::max(c.from, c.to) + 1;
    std::vector<int> ids;
    for (const auto& v : AllVerses()) {
        if (v.book < first || v.book > last)
            continue;
        bool all = true;
        bool any = false;
        for (const char* t : c.terms) {
            const bool has = LikeContains(v.text, QString::fromUtf8(t));
            all = all && has;
            any = any || has;
        }
        if (c.andMode ? all : any)
            ids.push_back(v.id);
    }
    return ids;
}

std::vector<int> listedIds(const CBibleSearchDialog& pane)
{
    std::vector<int> ids;
    for (int row = 0; row < pane.HitModel()->rowCount(); ++row) {
        const int snapshotRow = int(pane.HitModel()->ItemData(row) & 0x7FFFFFFF);
        ids.push_back(QString::fromUtf16(qv_SnapShotGetItem(pane.Snapshot(), snapshotRow, 1)).toInt());
    }
    return ids;
}

TEST(SearchHits, CountsMatchAScanOfTheTable)
{
    ASSERT_GT(AllVerses().size(), 30000u);
    ASSERT_NE(searchtest::Connection(), 0);
    const CountCase cases[] = {
        {"one word", "faith", true, 0, 65, {"faith"}},
        {"and, new testament", "faith love", true, 39, 65, {"faith", "love"}},
        {"or, whole bible", "faith love", false, 0, 65, {"faith", "love"}},
        {"phrase", "\"Jesus Christ\"", true, 0, 65, {"Jesus Christ"}},
        {"phrase and word", "\"the Lord\" shepherd", true, 18, 18, {"the Lord", "shepherd"}},
        {"apostrophe", "Lord's", true, 0, 65, {"Lord's"}},
        {"swapped range", "Abraham", true, 65, 39, {"Abraham"}},
        {"single book", "Abraham", true, 0, 0, {"Abraham"}},
        {"nothing found", "zzqqxx", true, 0, 65, {"zzqqxx"}},
    };
    CBibleSearchDialog pane;
    for (const CountCase& c : cases) {
        pane.QueryEdit()->setText(QString::fromUtf8(c.query));
        c.andMode ? pane.OnAndClicked() : pane.OnOrClicked();
        pane.FromBookCombo()->setCurrentIndex(c.from);
        pane.ToBookCombo()->setCurrentIndex(c.to);
        const std::vector<int> expected = expectedIds(c);
        EXPECT_EQ(pane.SearchOnConnection(searchtest::Connection()), int(expected.size())) << c.name;
        EXPECT_EQ(listedIds(pane), expected) << c.name;
        EXPECT_EQ(pane.HitCount(), int(expected.size())) << c.name;
        EXPECT_EQ(pane.SelectedRow(), expected.empty() ? 0 : 1) << c.name;
    }
}

TEST(SearchHits, CountTexts)
{
    const struct {
        const char* query;
        int from;
        const char* text;
    } cases[] = {
        {"zzqqxx", 0, "No hits found"},
        {"\"In the beginning God created\"", 0, "1 hit found"},
        {"\"Jesus wept\"", 42, "1 hit found"},
        {"Abraham", 0, "nn hits found"},
    };
    CBibleSearchDialog pane;
    for (const auto& c : cases) {
        pane.QueryEdit()->setText(QString::fromUtf8(c.query));
        pane.FromBookCombo()->setCurrentIndex(c.from);
        pane.ToBookCombo()->setCurrentIndex(c.from);
        const int hits = pane.SearchOnConnection(searchtest::Connection());
        QString expected = QString::fromUtf8(c.text);
        expected.replace(QStringLiteral("nn"), QString::number(hits));
        EXPECT_EQ(pane.HitCountLabel()->text(), expected) << c.query;
    }
}

TEST(SearchHits, FailedQueryEmptiesTheListButKeepsTheCount)
{
    CBibleSearchDialog pane;
    pane.QueryEdit()->setText(QStringLiteral("faith"));
    ASSERT_GT(pane.SearchOnConnection(searchtest::Connection()), 0);
    const QString count = pane.HitCountLabel()->text();
    EXPECT_EQ(pane.SearchOnConnection(0), -1);
    EXPECT_EQ(pane.Snapshot(), nullptr);
    EXPECT_EQ(pane.HitModel()->rowCount(), 0);
    EXPECT_EQ(pane.SelectedRow(), 0);
    EXPECT_EQ(pane.HitCountLabel()->text(), count);
}

TEST(SearchHits, ClicksInTheCheckZoneDoNotSelect)
{
    CBibleSearchDialog pane;
    pane.resize(1000, 700);
    pane.QueryEdit()->setText(QStringLiteral("Abraham"));
    ASSERT_GT(pane.SearchOnConnection(searchtest::Connection()), 3);
    ASSERT_EQ(pane.SelectedRow(), 1);
    CTableList* list = pane.HitList();
    const QRect second = list->visualRect(pane.HitModel()->index(1, 0));
    // Within the first 16 pixels: the check mark flips, the current hit stays.
    pane.OnHitListClicked(false, QPoint(second.left() + 5, second.center().y()));
    EXPECT_EQ(pane.SelectedRow(), 1);
    EXPECT_EQ(pane.HitModel()->ItemData(1), 0x80000002u);
    // Further right the row becomes the current hit.
    pane.OnHitListClicked(false, QPoint(second.left() + 40, second.center().y()));
    EXPECT_EQ(pane.SelectedRow(), 2);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(1, QModelIndex()));
}

// Asks for the stop as soon as the fetch loop reports progress.
void stopAtOnce(void*)
{
    qv_SQLSetQueryStatus(QUERYSTATUS_STOP);
}

TEST(SearchHits, StoppedQueryKeepsTheRowsFetchedSoFar)
{
    const int32_t connection = searchtest::LongBookConnection();
    ASSERT_NE(connection, 0);
    const QString sql = QStringLiteral(
        "SELECT Bible.ID, Bible.Book, Bible.BookTitle, Bible.Verse, Bible.TextData FROM Bible "
        "WHERE (Bible.TextData LIKE '%the%' )  ORDER BY Bible.ID");
    const auto previous = qv_SQLSetProgressHook(&stopAtOnce, nullptr);
    bool stopped = false;
    SnapShot* rows = RunQueryUnderProtocol(nullptr, connection, sql, &stopped);
    qv_SQLSetProgressHook(previous, nullptr);
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(stopped);
    EXPECT_GT(qv_SnapShotGetNbRows(rows), 0);
    EXPECT_LT(qv_SnapShotGetNbRows(rows), 300000);
    EXPECT_EQ(qv_SQLGetQueryStatus(), QUERYSTATUS_DONE);
    EXPECT_EQ(qv_SQLGetRowFetched(), -1);
    qv_SnapShotRelease(rows);

    // The next query runs to its end.
    rows = RunQueryUnderProtocol(nullptr, connection, sql, &stopped);
    ASSERT_NE(rows, nullptr);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(qv_SnapShotGetNbRows(rows), 300000);
    qv_SnapShotRelease(rows);
}

}  // namespace
