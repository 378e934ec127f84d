// Searches on the shipped databases: the hits and their count against a plain scan of the same
// table (every letter folded, the single quotes one), every verse copied from its page, the count
// texts, a failed search, and a query stopped while it fetches.
#include "app/control/progress.h"
#include "app/panes/ctablelist.h"
#include "app/reader/cbiblesearchdialog.h"
#include "app/reader/hitlistmodel.h"
#include "platform/hooks.h"
#include "sqlitelike/foldlike.h"
#include "tests/reader/qstring_print.h"
#include "tests/reader/search_fixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocumentFragment>

#include <map>
#include <memory>

namespace {

using searchtest::AllVerses;
using searchtest::LikeContains;

// One search to run through the pane and the plain scan it must agree with. The combo indices
// count from 0 and stand for books index + 1, so 0 to 65 covers books 1 to 66.
struct CountCase {
    const char* name;
    const char* db;  // "zem", "yln" or "wxdb"
    const char* query;
    bool andMode;
    int from;  // combo indices
    int to;
    std::vector<const char*> terms;  // what each verse must (AND) or may (OR) contain
};

// The IDs of the verses the search must find, by scanning every verse.
std::vector<int> expectedIds(const CountCase& c)
{
    // Turns combo indices into the table's book numbers and orders them, so the swapped case (65,
    // 39) scans the same books as (39, 65): books 40 to 66.
    const int first = std::min(c.from, c.to) + 1;
    const int last = std::max(c.from, c.to) + 1;
    std::vector<int> ids;
    // AllVerses yields the rows in ID order, so the expected list is in ID order and is compared
    // with the listed hits in order, not as a set.
    for (const auto& v : AllVerses(c.db)) {
        if (v.book < first || v.book > last)
            continue;
        // all starts true and any false, so with AND each term can only drop the verse, and with
        // OR each term can only add it.
        bool all = true;
        bool any = false;
        for (const char* t : c.terms) {
            const bool has = LikeContains(v.text, QString::fromUtf8(t));
            all = all && has;
            any = any || has;
        }
        // AND keeps a verse only when every term was found in it; OR keeps it when at least one
        // was.
        if (c.andMode ? all : any)
            ids.push_back(v.id);
    }
    return ids;
}

// Reads the verse ID from column 1 of the pane's snapshot for each listed row, so the test checks
// what the list shows, not only how many rows it has.
std::vector<int> listedIds(const CBibleSearchDialog& pane)
{
    std::vector<int> ids;
    for (int row = 0; row < pane.HitModel()->rowCount(); ++row) {
        // The top bit of the item data is the row's check mark (see the click test below); masking
        // it off leaves the snapshot row, e.g. 0x80000002 & 0x7FFFFFFF = 2.
        const int snapshotRow = int(pane.HitModel()->ItemData(row) & 0x7FFFFFFF);
        ids.push_back(QString::fromUtf16(qv_SnapShotGetItem(pane.Snapshot(), snapshotRow, 1)).toInt());
    }
    return ids;
}

TEST(SearchHits, CountsMatchAScanOfTheTable)
{
    // AllVerses returns an empty vector when the file will not open, so more than 30000 verses
    // shows the table was really read; every connection is opened before any case runs.
    for (const char* db : {"zem", "yln", "wxdb"}) {
        ASSERT_GT(AllVerses(db).size(), 30000u) << db;
        ASSERT_NE(searchtest::Connection(db), 0) << db;
    }
    const CountCase cases[] = {
        {"one word", "zem", "faith", true, 0, 65, {"faith"}},
        {"and, new testament", "zem", "faith love", true, 39, 65, {"faith", "love"}},
        {"or, whole bible", "zem", "faith love", false, 0, 65, {"faith", "love"}},
        {"phrase", "zem", "\"Jesus Christ\"", true, 0, 65, {"Jesus Christ"}},
        {"phrase and word", "zem", "\"the Lord\" shepherd", true, 18, 18, {"the Lord", "shepherd"}},
        {"word before a phrase", "zem", "love \"Jesus Christ\" faith", true, 0, 65,
         {"love", "Jesus Christ", "faith"}},
        {"empty quotes between phrases", "zem", "\"the LORD\" \"\" \"Moses\"", true, 0, 65,
         {"the LORD", "Moses"}},
        {"phrase over a former source marker", "zem", "\"the LORD repented\"", true, 0, 65,
         {"the LORD repented"}},
        {"divine name after a former marker", "zem", "\"name JEHOVAH\"", true, 0, 65,
         {"name JEHOVAH"}},
        {"apostrophe", "zem", "Lord's", true, 0, 65, {"Lord's"}},
        {"typographic apostrophe typed", "zem", "Lord\u2019s", true, 0, 65, {"Lord's"}},
        {"apostrophes in the other English text", "yln", "\"Lord\u2019s house\"", true, 0, 65,
         {"Lord's house"}},
        {"opening quote copied from a page", "yln", "\"\u2018You shall\"", true, 0, 65,
         {"\u2018You shall"}},
        {"thirteen words, the first twelve searched", "zem",
         "the and of to in that he shall unto for his I them", true, 0, 65,
         {"the", "and", "of", "to", "in", "that", "he", "shall", "unto", "for", "his", "I"}},
        {"letters beyond A to Z, upper", "zem", "CÆSAR", true, 0, 65, {"CÆSAR"}},
        {"letters beyond A to Z, lower", "zem", "cæsar", true, 0, 65, {"cæsar"}},
        {"accented, as written", "wxdb", "Jesús", true, 0, 65, {"Jesús"}},
        {"accented, upper", "wxdb", "JESÚS", true, 0, 65, {"JESÚS"}},
        {"accented, two words or", "wxdb", "ÁNGEL Señor", false, 39, 65, {"ÁNGEL", "Señor"}},
        {"percent is a character", "zem", "%", true, 0, 65, {"%"}},
        {"underscore is a character", "zem", "_", true, 0, 65, {"_"}},
        {"percent inside a word", "zem", "Lo%d", true, 0, 65, {"Lo%d"}},
        {"the escape character itself", "zem", "!", true, 0, 65, {"!"}},
        {"no markup left", "zem", "\\", true, 0, 65, {"\\"}},
        {"swapped range", "zem", "Abraham", true, 65, 39, {"Abraham"}},
        {"single book", "zem", "Abraham", true, 0, 0, {"Abraham"}},
        {"nothing found", "zem", "zzqqxx", true, 0, 65, {"zzqqxx"}},
    };
    // One pane serves every case, so each search must replace the previous case's hits, count and
    // selection; the per-case checks would catch anything left over.
    CBibleSearchDialog pane;
    for (const CountCase& c : cases) {
        pane.QueryEdit()->setText(QString::fromUtf8(c.query));
        // The conditional is used only to pick which mode button handler runs.
        c.andMode ? pane.OnAndClicked() : pane.OnOrClicked();
        pane.FromBookCombo()->setCurrentIndex(c.from);
        pane.ToBookCombo()->setCurrentIndex(c.to);
        const std::vector<int> expected = expectedIds(c);
        // SearchOnConnection returns the number of hits. Connection() connects again if an earlier
        // test ended ODBC for the process.
        EXPECT_EQ(pane.SearchOnConnection(searchtest::Connection(c.db)), int(expected.size()))
            << c.name;
        EXPECT_EQ(listedIds(pane), expected) << c.name;
        EXPECT_EQ(pane.HitCount(), int(expected.size())) << c.name;
        // SelectedRow counts hits from 1 and is 0 when there is no current hit. After a search
        // with hits, the first hit becomes the current one.
        EXPECT_EQ(pane.SelectedRow(), expected.empty() ? 0 : 1) << c.name;
    }
}

// What the scan above rests on: the faults of the old text and search are gone.
TEST(SearchHits, KnownCountsOfTheShippedText)
{
    // Fixed counts for the scan itself. A scan that agreed with a wrong search, or ran over a
    // wrong text, would still fail here.
    const struct {
        const char* name;
        const char* db;
        const char* term;
        size_t count;
    } cases[] = {
        {"Lord's", "zem", "Lord's", 131},
        {"Cæsar in any case", "zem", "CÆSAR", 38},
        {"a phrase over a former marker", "zem", "the LORD repented", 6},
    };
    for (const auto& c : cases) {
        size_t found = 0;
        for (const auto& v : AllVerses(c.db))
            found += LikeContains(v.text, QString::fromUtf8(c.term));
        EXPECT_EQ(found, c.count) << c.name;
    }
    // The shipped texts must hold no typographic single quote and no backslash at all. The
    // LikeContains folding of quotes therefore matters only for what is typed into the box.
    for (const char* db : {"zem", "yln", "wxdb"}) {
        for (const auto& v : AllVerses(db)) {
            EXPECT_FALSE(v.text.contains(QChar(0x2018)) || v.text.contains(QChar(0x2019)) ||
                         v.text.contains(QLatin1Char('\\')))
                << db << " " << v.id << ": " << v.text.toStdString();
        }
    }
}

// A verse copied from its chapter page, quotes and all, and pasted into the box as a phrase finds
// that verse: its terms clause holds for the verse's row, under the LIKE the data sources load.
TEST(SearchHits, AVerseCopiedFromItsPageFindsItself)
{
    // Chapter pages are named B, a two-digit book, C, then a three-digit chapter, e.g.
    // B01C001.htm. Capture 1 gives book 1, which is matched against the verse's Book column.
    const QRegularExpression pageName(QStringLiteral("^B(\\d\\d)C\\d\\d\\d\\.htm$"));
    // Capture 1 is the verse label cell, matched against the Verse column. Capture 2 is the verse
    // text cell. The lazy match keeps each table row separate.
    const QRegularExpression row(
        QStringLiteral("<tr><td class=\"v\">([^<]*)</td><td>(.*?)</td></tr>"));
    CBibleSearchDialog pane;
    for (const char* db : {"zem", "yln", "wxdb"}) {
        // Maps (book, verse label) to the row ID, so each page row can be tied to its table row.
        std::map<std::pair<int, QString>, int> ids;
        for (const auto& v : AllVerses(db))
            ids[{v.book, v.verse}] = v.id;
        ASSERT_GT(ids.size(), 30000u) << db;
        sqlite3* handle = nullptr;
        const auto file = searchtest::RuntimeTree() / "Database" / (std::string(db) + ".db");
        ASSERT_EQ(sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(handle, sqlite3_close);
        // Extension loading has to be switched on for this handle before sqlite3_load_extension
        // can load the LIKE library.
        sqlite3_enable_load_extension(handle, 1);
        const std::string library = (testsupport::stageDir() / foldlike::kLibraryName).string();
        ASSERT_EQ(sqlite3_load_extension(handle, library.c_str(), nullptr, nullptr), SQLITE_OK);
        // shown counts verse rows found on pages. missed counts verses whose clause did not match;
        // only the first five are reported, to keep the output short.
        size_t shown = 0;
        int missed = 0;
        const QDir folder(QString::fromStdString((searchtest::RuntimeTree() / db).string()));
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            const QRegularExpressionMatch page = pageName.match(name);
            if (!page.hasMatch())
                continue;
            QFile html(folder.filePath(name));
            ASSERT_TRUE(html.open(QIODevice::ReadOnly)) << name.toStdString();
            const QString text = QString::fromUtf8(html.readAll());
            for (const QRegularExpressionMatch& verse : row.globalMatch(text)) {
                ++shown;
                const auto id = ids.find({page.captured(1).toInt(), verse.captured(1)});
                ASSERT_NE(id, ids.end()) << db << " " << name.toStdString() << " "
                                         << verse.captured(1).toStdString();
                // What a reader copies: the cell's text as the page shows it.
                const QString copied =
                    QTextDocumentFragment::fromHtml(verse.captured(2)).toPlainText();
                // Wrapping the copied text in double quotes makes the whole of it one phrase term.
                pane.QueryEdit()->setText(QLatin1Char('"') + copied + QLatin1Char('"'));
                // The terms clause is appended after "ID = ?1 AND", so it must stand alone as a
                // boolean expression. A row comes back only when the clause holds for that one
                // verse.
                const QString sql = QStringLiteral("SELECT 1 FROM Bible WHERE ID = ?1 AND ") +
                                    pane.BuildTermsClause();
                sqlite3_stmt* st = nullptr;
                ASSERT_EQ(sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &st, nullptr),
                          SQLITE_OK)
                    << sql.toStdString();
                sqlite3_bind_int(st, 1, id->second);
                const bool found = sqlite3_step(st) == SQLITE_ROW;
                sqlite3_finalize(st);
                if (!found && ++missed <= 5)
                    ADD_FAILURE() << db << " " << name.toStdString() << " "
                                  << verse.captured(1).toStdString() << ": " << copied.toStdString();
            }
        }
        // Every page row was found in the map, so equal counts mean the pages hold as many verse
        // rows as the table has distinct (book, verse) keys.
        EXPECT_EQ(shown, ids.size()) << db << ": every verse stands on a page";
        EXPECT_EQ(missed, 0) << db;
    }
}

// From and To are set to the same index, so each case searches one book; index 42 is book 43. The
// "nn" in a text is replaced by the count the search returned. The last case adds an empty phrase
// as the thirteenth term and expects no note, because only twelve real terms remain.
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
        {"the and of to in that he shall unto for his I them", 0,
         "nn hits found (only the first 12 terms were searched)"},
        {"the and of to in that he shall unto for his I \"\"", 0, "nn hits found"},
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
        // The whole text shows, over no other control.
        const QLabel* label = pane.HitCountLabel();
        // A label narrower than its size hint would cut off the end of the longer texts.
        EXPECT_GE(label->width(), label->sizeHint().width()) << c.query;
        // Only visible direct children of the pane are checked; none may overlap the label's
        // rectangle.
        for (const QWidget* other : pane.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other != label && other->isVisibleTo(&pane))
                EXPECT_FALSE(other->geometry().intersects(label->geometry()))
                    << c.query << ": " << other->objectName().toStdString();
        }
    }
}

// A search with nothing to search for empties the list, so no earlier hits stand under a count
// that this search did not make, and the count says why.
TEST(SearchHits, NothingToSearchForIsSaid)
{
    CBibleSearchDialog pane;
    // Empty text, blanks only, and empty quotes all leave no term. Each query first runs a real
    // search, so there are hits for the empty search to clear.
    for (const char* query : {"", "   ", "\"\""}) {
        pane.QueryEdit()->setText(QStringLiteral("Abraham"));
        ASSERT_GT(pane.SearchOnConnection(searchtest::Connection()), 0) << query;
        pane.QueryEdit()->setText(QString::fromUtf8(query));
        // -1 marks a search that was not run, apart from 0, which is a search that ran and found
        // nothing.
        EXPECT_EQ(pane.SearchOnConnection(searchtest::Connection()), -1) << query;
        EXPECT_EQ(pane.HitCountLabel()->text(), QStringLiteral("Nothing to search for")) << query;
        EXPECT_EQ(pane.HitModel()->rowCount(), 0) << query;
        EXPECT_EQ(pane.HitCount(), 0) << query;
        EXPECT_EQ(pane.SelectedRow(), 0) << query;
        EXPECT_EQ(pane.Snapshot(), nullptr) << query;
    }
}

// What the message hook received. It is global because the hook is a plain function that is given
// no context.
struct ShownMessage {
    int calls = 0;
    QString text;
};
ShownMessage g_shown;

// Installed as the platform message hook: it counts each call, keeps the text and answers IDOK.
int captureMessage(const char16_t* text, const char16_t*, unsigned)
{
    g_shown.calls += 1;
    g_shown.text = QString::fromUtf16(text);
    return platform::IDOK;
}

// A failed search says so with the driver's text, empties the list and clears the count.
TEST(SearchHits, FailedSearchIsReported)
{
    // The connection to this file succeeds, but any query on Bible fails with the driver's "no
    // such table: Bible".
    const auto noBible = testsupport::makeTempDir("nobible") / "empty.db";
    testsupport::sqliteExec(noBible, "CREATE TABLE Other (x TEXT);");
    testsupport::registerSqliteDsn("No Bible", noBible);
    const int32_t broken = qv_SQLConnect(nullptr, u"DSN=No Bible", nullptr, 0, 0, 0);
    ASSERT_NE(broken, 0);
    const struct {
        const char* name;
        int32_t connection;
        const char* message;
    } cases[] = {
        {"statement the driver rejects", broken, "no such table: Bible"},
        {"no connection", 0, "no connection"},
    };
    // The hook is in place only for the loop; the previous one is put back afterwards.
    const auto previous = platform::setMessageHook(captureMessage);
    for (const auto& c : cases) {
        CBibleSearchDialog pane;
        pane.QueryEdit()->setText(QStringLiteral("faith"));
        // A successful search first, so the failed one has real hits, a snapshot and a count to
        // clear.
        ASSERT_GT(pane.SearchOnConnection(searchtest::Connection()), 0) << c.name;
        // Reset just before the failing call, so exactly one message from that call is counted.
        g_shown = ShownMessage{};
        EXPECT_EQ(pane.SearchOnConnection(c.connection), -1) << c.name;
        EXPECT_EQ(pane.Snapshot(), nullptr) << c.name;
        EXPECT_EQ(pane.HitModel()->rowCount(), 0) << c.name;
        EXPECT_EQ(pane.SelectedRow(), 0) << c.name;
        // After a failure the count label is empty, not "No hits found".
        EXPECT_EQ(pane.HitCountLabel()->text(), QString()) << c.name;
        EXPECT_EQ(g_shown.calls, 1) << c.name;
        EXPECT_TRUE(g_shown.text.contains(QString::fromUtf8(c.message))) << c.name << ": "
                                                                          << g_shown.text.toStdString();
    }
    platform::setMessageHook(previous);
    qv_SQLDisconnect(broken);
}

TEST(SearchHits, ClicksInTheCheckZoneDoNotSelect)
{
    CBibleSearchDialog pane;
    pane.resize(1000, 700);
    pane.QueryEdit()->setText(QStringLiteral("Abraham"));
    ASSERT_GT(pane.SearchOnConnection(searchtest::Connection()), 3);
    ASSERT_EQ(pane.SelectedRow(), 1);
    CTableList* list = pane.HitList();
    // visualRect of list row 1, the second hit; the clicks below are aimed inside it.
    const QRect second = list->visualRect(pane.HitModel()->index(1, 0));
    // Within the first 16 pixels: the check mark flips, the current hit stays.
    pane.OnHitListClicked(false, QPoint(second.left() + 5, second.center().y()));
    EXPECT_EQ(pane.SelectedRow(), 1);
    // The top bit is now set as the check mark. The low bits keep 2, the snapshot row of list row
    // 1.
    EXPECT_EQ(pane.HitModel()->ItemData(1), 0x80000002u);
    // Further right the row becomes the current hit.
    pane.OnHitListClicked(false, QPoint(second.left() + 40, second.center().y()));
    // SelectedRow 2 is list row 1, so the click made the second hit the current one.
    EXPECT_EQ(pane.SelectedRow(), 2);
    EXPECT_TRUE(list->selectionModel()->isRowSelected(1, QModelIndex()));
}

// Space scrolls the selected hit wholly into view, from above and from below.
TEST(SearchHits, SpaceScrollsTheSelectedHitIntoView)
{
    CBibleSearchDialog pane;
    pane.resize(900, 600);
    // Shown, so layout runs and the viewport and row rectangles have real sizes.
    pane.show();
    pane.QueryEdit()->setText(QStringLiteral("Abraham"));
    ASSERT_GT(pane.SearchOnConnection(searchtest::Connection()), 100);
    CTableList* list = pane.HitList();
    QCoreApplication::processEvents();
    // Room for five rows, however high the program fonts make them.
    const int rowHeight = list->visualRect(pane.HitModel()->index(0, 0)).height();
    ASSERT_GT(rowHeight, 0);
    // The pane's height less the viewport's height is everything that is not list area. Adding
    // five rows leaves a viewport of exactly five rows, e.g. 100 pixels for 20-pixel rows.
    pane.resize(900, pane.height() - list->viewport()->height() + 5 * rowHeight);
    QCoreApplication::processEvents();
    const auto whollyShown = [&](int row) {
        return list->viewport()->rect().contains(
            list->visualRect(pane.HitModel()->index(row, 0)));
    };
    // Row 60 is out of sight below when the list is scrolled to the top. Row 3 is out of sight
    // above when it is scrolled to the bottom, since there are over 100 hits and only five rows
    // show.
    for (const int row : {60, 3}) {
        list->selectionModel()->setCurrentIndex(pane.HitModel()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
        // The other end of the list is shown, with the selected row out of sight.
        list->verticalScrollBar()->setValue(row > 10 ? 0 : list->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        ASSERT_FALSE(whollyShown(row)) << row;
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        // sendEvent delivers the key to the list at once, before the check.
        QCoreApplication::sendEvent(list, &space);
        QCoreApplication::processEvents();
        EXPECT_TRUE(whollyShown(row)) << row;
        EXPECT_TRUE(list->selectionModel()->isRowSelected(row, QModelIndex())) << row;
    }
}

// Asks for the stop as soon as the fetch loop reports progress.
void stopAtOnce(void*)
{
    // As a progress hook, this asks for a stop on the first progress report, while rows are still
    // being fetched.
    qv_SQLSetQueryStatus(QUERYSTATUS_STOP);
}

TEST(SearchHits, StoppedQueryKeepsTheRowsFetchedSoFar)
{
    // 300000 rows, each with the text "In the beginning", so every row matches '%the%' and a full
    // fetch returns all of them.
    const int32_t connection = searchtest::LongBookConnection();
    ASSERT_NE(connection, 0);
    const QString sql = QStringLiteral(
        "SELECT Bible.ID, Bible.Book, Bible.BookTitle, Bible.Verse, Bible.TextData FROM Bible "
        "WHERE (Bible.TextData LIKE '%the%' )  ORDER BY Bible.ID");
    // The hook is in place only for the first query. Putting the previous one back lets the second
    // query run to its end.
    const auto previous = qv_SQLSetProgressHook(&stopAtOnce, nullptr);
    bool stopped = false;
    // RunQueryUnderProtocol sets stopped and returns a snapshot holding the rows fetched before
    // the stop.
    SnapShot* rows = RunQueryUnderProtocol(nullptr, connection, sql, &stopped);
    qv_SQLSetProgressHook(previous, nullptr);
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(stopped);
    EXPECT_GT(qv_SnapShotGetNbRows(rows), 0);
    EXPECT_LT(qv_SnapShotGetNbRows(rows), 300000);
    // After a stop, the query status is back to DONE and the fetched-row counter is -1, so the
    // next query starts from a clear state.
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
