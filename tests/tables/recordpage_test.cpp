// The record page and the record list of the table pane's current row, on a real SQLite table read
// through unixODBC: text with markup, numbers, NULL, long binary values (a document and an mp3
// recording) and a short binary value.
#include "app/panes/recordpage.h"

#include "app/control/cquorvanectrl.h"
#include "app/panes/cdocpane.h"
#include "app/panes/crecordview2.h"
#include "app/panes/cviewercontrol.h"
#include "app/panes/ctablelist.h"
#include "app/panes/ctablepane.h"
#include "app/reader/cqvsbrowserapp.h"
#include "db/qvs_db.h"
#include "tests/support/sandbox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QString>
#include <QUrl>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A crafted 40-second MPEG-1 Layer III joint-stereo stream: two frames, then silence.
Bytes StereoRecording()
{
    // The same two-frame stream as the probe's crafted cases. 640000 bytes at 16000 bytes a second
    // are 40 s, so the probe accepts it and the page offers a player.
    Bytes out;
    for (int frame = 0; frame < 2; ++frame) {
        const size_t start = out.size();
        for (uint8_t b : {0xFF, 0xFB, 0x90, 0x44})
            out.push_back(b);
        out.resize(start + 417, 0);
    }
    out.resize(640000, 0);
    return out;
}

// Bytes no mp3 probe takes for audio.
Bytes Document(size_t size)
{
    // The letters A to Z repeating. Every byte is below 0x80, so no frame sync can turn up.
    Bytes out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = uint8_t('A' + i % 26);
    return out;
}

// A null pointer binds SQL NULL. SQLITE_TRANSIENT makes SQLite copy the bytes at binding time.
void BindBlob(sqlite3_stmt* st, int index, const Bytes* bytes)
{
    if (bytes)
        sqlite3_bind_blob(st, index, bytes->data(), int(bytes->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(st, index);
}

// Static, so the bytes compared with the saved file are the very ones inserted.
const Bytes& DocumentBytes()
{
    static const Bytes bytes = Document(3001);
    return bytes;
}

const Bytes& RecordingBytes()
{
    static const Bytes bytes = StereoRecording();
    return bytes;
}

// items: row 1 has markup in its text, a NULL note, a 3001-byte document and a 3000-byte value;
// row 2 has an mp3 recording.
int32_t Connection()
{
    static int32_t connection = 0;
    // A kept connection is reused while qv_SQLInit on it answers nonzero. Otherwise the source is
    // registered again and a new connection is made.
    if (connection && qv_SQLInit(connection, 0))
        return connection;
    // The lambda builds the database once for the binary, even when the connection is made again.
    static const fs::path db = [] {
        const fs::path file = testsupport::makeTempDir("recordpage-db") / "items.db";
        testsupport::sqliteExec(file,
                                "CREATE TABLE items (id INTEGER, name TEXT, price REAL, note TEXT, "
                                "doc LONGVARBINARY, tiny LONGVARBINARY, tag VARBINARY(10));\n");
        sqlite3* handle = nullptr;
        EXPECT_EQ(sqlite3_open(file.c_str(), &handle), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(handle, "INSERT INTO items VALUES (?, ?, ?, ?, ?, ?, ?)", -1,
                                     &st, nullptr),
                  SQLITE_OK);
        // One byte shorter than the 3001-byte document. The tests show the 3001-byte value saved
        // to a file and the 3000-byte one not.
        const Bytes tiny = Document(3000);
        // The two bytes 1 and 2 are "AQI=" in base64, as the page and the list show them.
        const Bytes tag{1, 2};
        sqlite3_bind_int(st, 1, 1);
        sqlite3_bind_text(st, 2, "<b>Tom & \"Jerry\"</b>", -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 3, 12.5);
        sqlite3_bind_null(st, 4);
        BindBlob(st, 5, &DocumentBytes());
        BindBlob(st, 6, &tiny);
        BindBlob(st, 7, &tag);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        // Reset keeps the bindings, but every column is bound again for row 2.
        sqlite3_reset(st);
        sqlite3_bind_int(st, 1, 2);
        sqlite3_bind_text(st, 2, "plain", -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 3, 3);
        sqlite3_bind_text(st, 4, "n", -1, SQLITE_STATIC);
        BindBlob(st, 5, &RecordingBytes());
        BindBlob(st, 6, nullptr);
        BindBlob(st, 7, nullptr);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(handle);
        return file;
    }();
    testsupport::registerSqliteDsn("Record Page Items", db);
    qv_SQLLibStart();
    qv_SQLInit(0, 0);
    connection = qv_SQLConnect(nullptr, u"DSN=Record Page Items", nullptr, 0, 0, 0);
    return connection;
}

// files: one long binary column whose rows hold an archive, a program and an archive again, all
// of types the viewer cannot show.
int32_t UnknownFilesConnection()
{
    static int32_t connection = 0;
    if (connection && qv_SQLInit(connection, 0))
        return connection;
    static const fs::path db = [] {
        const fs::path file = testsupport::makeTempDir("recordpage-unknown") / "files.db";
        testsupport::sqliteExec(file, "CREATE TABLE files (id INTEGER, doc LONGVARBINARY);\n");
        sqlite3* handle = nullptr;
        EXPECT_EQ(sqlite3_open(file.c_str(), &handle), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(handle, "INSERT INTO files VALUES (?, ?)", -1, &st, nullptr),
                  SQLITE_OK);
        // Each head is zero-padded to 4000 bytes. The loop copies each head, so the resize leaves
        // the array as it is.
        const Bytes heads[] = {{'P', 'K', 3, 4}, {0x7f, 'E', 'L', 'F', 2, 1, 1}, {'P', 'K', 3, 4}};
        int id = 0;
        for (Bytes bytes : heads) {
            bytes.resize(4000, 0);
            sqlite3_bind_int(st, 1, ++id);
            BindBlob(st, 2, &bytes);
            EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_close(handle);
        return file;
    }();
    // No library start here: its one caller runs after the fixture's SetUp has made Connection().
    testsupport::registerSqliteDsn("Record Page Unknown Files", db);
    connection = qv_SQLConnect(nullptr, u"DSN=Record Page Unknown Files", nullptr, 0, 0, 0);
    return connection;
}

// Receives what would go to the desktop's program, for every scheme that leads out, while it
// lives.
class DesktopCatcher : public QObject {
    Q_OBJECT
public:
    DesktopCatcher()
    {
        // While the object lives, any URL on these schemes that would go to the desktop's program
        // arrives at open instead.
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~DesktopCatcher() override
    {
        // Unset on destruction, so a later test never reaches a destroyed handler.
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url); }

private:
    static constexpr const char* kSchemes[] = {"file", "http", "https"};
};

QString ReadPage(const fs::path& path, bool* bom = nullptr)
{
    // Returns an empty string when the file cannot be opened; the tests check for that with
    // isEmpty.
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    if (bom)
        *bom = bytes.startsWith("\xFF\xFE");
    // The first two bytes are dropped whether or not they are a byte order mark; the mark itself
    // is reported through bom.
    const QByteArray body = bytes.mid(2);
    QString text;
    // Little-endian pairs: byte i is the low half and byte i + 1 the high half. An odd last byte
    // is left out.
    for (qsizetype i = 0; i + 1 < body.size(); i += 2)
        text += QChar(char16_t(uint8_t(body[i]) | uint8_t(body[i + 1]) << 8));
    return text;
}

Bytes ReadBytes(const fs::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    // An empty vector on failure, which then differs from the expected bytes.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return Bytes(bytes.begin(), bytes.end());
}

class RecordPage : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp skips the test's body.
        ASSERT_NE(Connection(), 0);
        m_config = testsupport::makeTempDir("recordpage-config");
        // Ends with a slash, so the page and the saved files are named by plain joining.
        theApp.m_strConfigFolder = QString::fromStdString(m_config.string()) + QLatin1Char('/');
        theApp.m_strRecordPagePath = theApp.m_strConfigFolder + QStringLiteral("temp_form.htm");
        theApp.m_strBlankPagePath = theApp.m_strConfigFolder + QStringLiteral("blank.htm");
        // 12 points give the 11 pt style, as the first test reads it.
        theApp.m_nFontPointSize = 12;

        // All seven columns in table order, with the rows sorted by id as 1 and 2.
        SnapShot* rows = qv_SnapShotBuildFromQuery(
            Connection(), u"SELECT id, name, price, note, doc, tiny, tag FROM items ORDER BY id", 0,
            0, 0);
        ASSERT_NE(rows, nullptr);
        m_pane.SetSnapShot(rows);
        m_pane.m_pOwner = &m_ctrl;
        ShowRecordPlaces(QString(), QString());
    }

    void TearDown() override
    {
        // The owner is cleared before the snapshot is released.
        m_pane.m_pOwner = nullptr;
        m_pane.SetSnapShot(nullptr);
    }

    // Record places from texts (empty: the defaults), then the field index.
    void ShowRecordPlaces(const QString& columns, const QString& visible)
    {
        // Seven entries in each of the first three texts, one for each column. An empty columns or
        // visible text leaves the defaults.
        QString texts[5] = {QStringLiteral("1 2 3 4 5 6 7"), QStringLiteral("0 0 0 0 0 0 0"),
                            QStringLiteral("1 1 1 1 1 1 1"), columns, visible};
        m_pane.BuildColumnArray(nullptr, 0, nullptr, texts);
        // Built after the column array, since the field index is derived from the record places.
        m_pane.BuildFieldIndex(nullptr);
    }

    void Render(int row, bool recordMode = true)
    {
        // The flag chooses record mode: the page is written only while it is on, but long binary
        // values are saved either way.
        m_ctrl.DocPane()->m_bHtmlShown = recordMode ? TRUE : FALSE;
        // The same row in both arguments.
        m_pane.SetCurrentRecord(row, row);
        m_pane.RenderRecordHtml();
    }

    fs::path Config(const char* name) const { return m_config / name; }

    fs::path m_config;
    CQuorvaneCtrl m_ctrl;
    CTablePane m_pane;
};

TEST_F(RecordPage, WritesTheRowAsEscapedUtf16Html)
{
    Render(1);
    bool bom = false;
    const QString page = ReadPage(Config("temp_form.htm"), &bom);
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(bom);
    EXPECT_TRUE(page.startsWith(QStringLiteral("<HTML>\r\n<HEAD><META HTTP-EQUIV=\"Content-Type\" "
                                               "content=\"text/html; charset=UTF-16\">")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</TABLE>\r\n</BODY></HTML>")));
    // The fixture's 12 points give the 11 pt style.
    EXPECT_TRUE(page.contains(QStringLiteral("font-size: 11 pt;")));
    // No HTML view to measure: the narrowest table.
    EXPECT_TRUE(page.contains(QStringLiteral("CELLPADDING=3 WIDTH=\"300\">")));

    const struct {
        const char* name;
        const char* value;
    } lines[] = {
        {"id", "1"},
        {"name", "&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt;"},
        {"price", "12.5"},
        {"note", "&nbsp"},
        {"doc", "<A href=\"tmp1_document1.tmp\">Right click to save a copy.</A>"},
        {"tiny", "image data"},
        {"tag", "(base64Binary)AQI="},
    };
    for (const auto& line : lines) {
        // Each field is one row with CRLF line ends, its name on the left and its value on the
        // right.
        const QString row = QStringLiteral("<TR>\r\n<TD class=NameText ALIGN=LEFT VALIGN=TOP>%1</TD>\r\n"
                                           "<TD class=ValueText ALIGN=LEFT VALIGN=TOP>%2</TD>\r\n</TR>\r\n")
                                .arg(QLatin1String(line.name), QString::fromUtf8(line.value));
        EXPECT_TRUE(page.contains(row)) << line.name;
    }
    // The [Row] line's two widths, 160 and 140, add up to the table's 300.
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<TD class=NameText COLSPAN=1 ALIGN=LEFT VALIGN=TOP WIDTH=\"160\"><IMG SRC=\"blank.gif\" "
        "BORDER=0 WIDTH=\"160\" HEIGHT=1 HSPACE=\"0\" VSPACE=\"0\"><BR>[Row]</TD>\r\n"
        "<TD class=ValueText COLSPAN=1 ALIGN=LEFT VALIGN=TOP WIDTH=\"140\"><IMG SRC=\"blank.gif\" "
        "BORDER=0 WIDTH=\"140\" HEIGHT=1 HSPACE=\"0\" VSPACE=\"0\"><BR>1 of 2</TD>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<b>"))) << "database text must not become markup";
}

TEST_F(RecordPage, SavesLongBinaryValuesBesideThePage)
{
    Render(1);
    EXPECT_EQ(ReadBytes(Config("tmp1_document1.tmp")), DocumentBytes());
    // The 3000-byte value stays below the size that is saved to a file.
    EXPECT_FALSE(fs::exists(Config("tmp1_document2.tmp"))) << "3000 bytes are not saved";
    EXPECT_FALSE(fs::exists(Config("tmp1_image1.tmp"))) << "the temporary name is gone";

    // The even row writes tmp_ files: the odd row's file stays.
    Render(2);
    // The recording passes the probe, so it is saved with the mp3 extension and offered in a
    // player.
    EXPECT_EQ(ReadBytes(Config("tmp_document1.mp3")), RecordingBytes());
    // Odd and even rows use different prefixes, so each row's saved value is left in place.
    EXPECT_TRUE(fs::exists(Config("tmp1_document1.tmp")));
    const QString page = ReadPage(Config("temp_form.htm"));
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<embed src=\"tmp_document1.mp3\" controller=\"true\" autoplay=\"false\" loop=\"false\" "
        "height=\"45\" width=\"170\"><BR><A href=\"tmp_document1.mp3\">Right click to save a "
        "copy.</A>")));
    EXPECT_TRUE(page.contains(QStringLiteral("2 of 2")));
}

TEST_F(RecordPage, WithTheRecordModeOffOnlyTheBinaryValuesAreSaved)
{
    Render(2, false);
    EXPECT_TRUE(fs::exists(Config("tmp_document1.mp3")));
    EXPECT_FALSE(fs::exists(Config("temp_form.htm")));
    // Row 0 is no row: with record mode off, not even a page is written.
    m_pane.SetCurrentRecord(0, 0);
    m_pane.RenderRecordHtml();  // no current row: nothing at all
    EXPECT_FALSE(fs::exists(Config("temp_form.htm")));
}

TEST_F(RecordPage, WithoutARowThePageHasNoLines)
{
    // In record mode a page is still written for row 0, with no lines at all.
    Render(0);
    const QString page = ReadPage(Config("temp_form.htm"));
    ASSERT_FALSE(page.isEmpty());
    EXPECT_FALSE(page.contains(QStringLiteral("<TR>")));
    EXPECT_FALSE(fs::exists(Config("tmp_document1.mp3")));
}

TEST_F(RecordPage, SmallFontsGetTheTenPointStyle)
{
    // 10 points give the 10 pt style, and anything above 10 the 11 pt style.
    for (int points : {10, 11}) {
        theApp.m_nFontPointSize = points;
        Render(1);
        const QString page = ReadPage(Config("temp_form.htm"));
        EXPECT_TRUE(page.contains(points > 10 ? QStringLiteral("font-size: 11 pt;")
                                              : QStringLiteral("font-size: 10 pt;")))
            << points;
    }
}

TEST_F(RecordPage, HiddenPlacesAreLeftOutInPlaceOrder)
{
    // Record places put name before id, and only the first two are shown. Field 0 maps to column 2
    // (name), field 1 to column 1 (id), and field 2 to 0, no column.
    ShowRecordPlaces(QStringLiteral("2 1 3 4 5 6 7"), QStringLiteral("1 1 0 0 0 0 0"));
    EXPECT_EQ(m_pane.GetFieldColumn(0), 2);
    EXPECT_EQ(m_pane.GetFieldColumn(1), 1);
    EXPECT_EQ(m_pane.GetFieldColumn(2), 0);
    Render(1);
    const QString page = ReadPage(Config("temp_form.htm"));
    EXPECT_LT(page.indexOf(QStringLiteral(">name</TD>")), page.indexOf(QStringLiteral(">id</TD>")));
    EXPECT_FALSE(page.contains(QStringLiteral(">price</TD>")));
    // The hidden doc column is not saved.
    EXPECT_FALSE(fs::exists(Config("tmp1_document1.tmp"))) << "a hidden binary field is not saved";
}

TEST_F(RecordPage, SavedFilesStayInTheConfigFolder)
{
    BOOL mp3 = TRUE;
    // A parent folder, an absolute path, a subfolder and an empty prefix are all refused.
    for (const char* prefix : {"../escape", "/tmp/x", "a/b", ""}) {
        EXPECT_TRUE(m_pane.SaveBlobToTempFile(&mp3, QString::fromUtf8(prefix), 1,
                                              m_pane.GetSnapShot(), 1, 5)
                        .isEmpty())
            << prefix;
        // Each refusal also clears the mp3 flag that came in set.
        EXPECT_FALSE(mp3);
    }
    EXPECT_FALSE(fs::exists(m_config.parent_path() / "escape_image1.tmp"));
    EXPECT_FALSE(fs::exists(m_config.parent_path() / "escape_document1.tmp"));
}

TEST_F(RecordPage, AnUnwritablePageLeavesTheOldOne)
{
    Render(1);
    const QString before = ReadPage(Config("temp_form.htm"));
    // The page's folder does not exist, and rendering does not create it.
    theApp.m_strRecordPagePath = QString::fromStdString((m_config / "missing" / "p.htm").string());
    Render(2);
    EXPECT_FALSE(fs::exists(m_config / "missing"));
    theApp.m_strRecordPagePath = QString::fromStdString(Config("temp_form.htm").string());
    // The first page stays byte for byte as row 1 wrote it.
    EXPECT_EQ(ReadPage(Config("temp_form.htm")), before);
}

TEST_F(RecordPage, RecordListShowsNamesAndValues)
{
    CRecordView2 list;
    list.resize(400, 300);
    // The width given to the field column, never below 85.
    const int width = m_pane.SetupRecordColumns(&list, TRUE, 0);
    EXPECT_GE(width, 85);
    m_pane.FillRecordList(&list, TRUE);
    m_pane.SetCurrentRecord(1, 1);
    ASSERT_EQ(list.GetColumnCount(), 2);
    EXPECT_EQ(list.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Field"));
    EXPECT_EQ(list.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
    EXPECT_EQ(list.columnWidth(0), width);
    // Eight lines: the [Row] line plus seven fields, while GetRecordLines counts only the fields.
    ASSERT_EQ(list.GetLineCount(), 8);
    EXPECT_EQ(m_pane.GetRecordLines(), 7);

    const struct {
        int line;
        const char* name;
        const char* value;
    } lines[] = {
        {0, "[Row]", "1 of 2"},
        {1, "id", "1"},
        {2, "name", "<b>Tom & \"Jerry\"</b>"},
        {3, "price", "12.5"},
        {4, "note", ""},
        {5, "doc", "image data"},
        {7, "tag", "AQI="},
    };
    for (const auto& l : lines) {
        // GetItemText counts columns from 1: its column 2 is model column 1, as the next check
        // reads.
        EXPECT_EQ(list.GetItemText(l.line, 1), QString::fromUtf8(l.name)) << l.line;
        EXPECT_EQ(list.GetItemText(l.line, 2), QString::fromUtf8(l.value)) << l.line;
        EXPECT_EQ(list.model()->index(l.line, 1).data().toString(), QString::fromUtf8(l.value))
            << "the list draws the same text";
    }
    // The texts follow the current row.
    m_pane.SetCurrentRecord(2, 2);
    EXPECT_EQ(list.GetItemText(0, 2), QStringLiteral("2 of 2"));
    EXPECT_EQ(list.GetItemText(2, 2), QStringLiteral("plain"));
}

// Record places that show no field still leave the "[Row]" line in the list and on the page.
TEST_F(RecordPage, WithoutShownFieldsTheRowLineStays)
{
    // Positional settings; the fifth value of each, zeroed here, is read as no record place per
    // the comment on the following line.
    std::vector<CTablePane::tagCOLUMN_SETTING> none(7);
    for (int i = 0; i < 7; ++i)
        none[size_t(i)] = {0, i + 1, 0, 1, 0, 1};  // every record place without a column
    QString texts[5];
    // Empty texts: the given settings are used as they are.
    m_pane.BuildColumnArray(none.data(), 7, nullptr, texts);
    CRecordView2 list;
    list.resize(400, 300);
    m_pane.SetupRecordColumns(&list, TRUE, 0);
    m_pane.FillRecordList(&list, TRUE);
    m_pane.SetCurrentRecord(2, 2);
    // No field lines; only the [Row] line is in the list.
    EXPECT_EQ(m_pane.GetRecordLines(), 0);
    ASSERT_EQ(list.GetLineCount(), 1);
    EXPECT_EQ(list.GetItemText(0, 1), QStringLiteral("[Row]"));
    EXPECT_EQ(list.GetItemText(0, 2), QStringLiteral("2 of 2"));

    Render(2);
    const QString page = ReadPage(Config("temp_form.htm"));
    // The only table row left on the page is the [Row] line.
    EXPECT_EQ(page.count(QStringLiteral("<TR>")), 1);
    EXPECT_TRUE(page.contains(QStringLiteral("[Row]")));
}

// Page Down, End, Page Up and Home in the record list move the row list's current row.
TEST_F(RecordPage, PagingKeysOfTheRecordListMoveTheRow)
{
    m_pane.resize(400, 300);
    // The paging keys move the row list's current row, so a row list is needed.
    ASSERT_NE(m_pane.CreateRowList(), nullptr);
    m_pane.InsertRowListColumns();
    m_pane.FillRowList();
    CRecordView2 list;
    // The pane sends paging keys from this list. The pointer is cleared before the local list is
    // destroyed.
    m_pane.m_hRecordList = &list;
    m_pane.SetupRecordColumns(&list, TRUE, 0);
    m_pane.FillRecordList(&list, TRUE);
    ASSERT_EQ(m_pane.GetCurrentRow(), 1);

    const struct {
        Qt::Key key;
        int row;
    } steps[] = {{Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 2}, {Qt::Key_Home, 1},
                 {Qt::Key_End, 2},      {Qt::Key_PageUp, 1}};
    for (const auto& step : steps) {
        QKeyEvent press(QEvent::KeyPress, step.key, Qt::NoModifier);
        QApplication::sendEvent(&list, &press);
        EXPECT_EQ(m_pane.GetCurrentRow(), step.row) << step.key;
    }
    // The record list follows the row list back to row 1.
    EXPECT_EQ(list.GetItemText(0, 2), QStringLiteral("1 of 2"));
    m_pane.m_hRecordList = nullptr;
}

// With the document pane's HTML view the page is shown there, sized to the view; without a row
// the view gets the blank page.
TEST_F(RecordPage, TheHtmlViewShowsThePage)
{
    // The blank page the view gets for row 0.
    QFile blank(theApp.m_strBlankPagePath);
    ASSERT_TRUE(blank.open(QIODevice::WriteOnly));
    blank.write("<html></html>");
    blank.close();
    CDocPane* doc = m_ctrl.DocPane();
    doc->m_htmlPane.resize(700, 400);
    if (!doc->m_htmlPane.CreateBrowserControl(32))
        SKIP_FOR_MISSING_PART("the web engine cannot run here");
    doc->m_hHtmlView = &doc->m_htmlPane;
    // The view loads pages asynchronously, so this polls its URL for up to 20 s, handling events
    // 50 ms at a time.
    auto shows = [doc](const QString& path) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            if (doc->m_htmlPane.GetLocationURL().endsWith(path))
                return true;
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return false;
    };

    Render(1);
    // Sized to the 700-pixel view, the table gets 640 instead of the narrowest 300.
    EXPECT_TRUE(ReadPage(Config("temp_form.htm")).contains(QStringLiteral("CELLPADDING=3 WIDTH=\"640\">")));
    EXPECT_TRUE(shows(QStringLiteral("/temp_form.htm"))) << doc->m_htmlPane.GetLocationURL().toStdString();
    Render(0);
    EXPECT_TRUE(shows(QStringLiteral("/blank.htm"))) << doc->m_htmlPane.GetLocationURL().toStdString();
    // Cleared so that later renders do not reach this view.
    doc->m_hHtmlView = nullptr;
}

TEST_F(RecordPage, RecordListWithoutAResultHasNoColumns)
{
    m_pane.SetSnapShot(nullptr);
    CRecordView2 list;
    // Without a result no columns are added, and the given 120 comes back as it is.
    EXPECT_EQ(m_pane.SetupRecordColumns(&list, TRUE, 120), 120);
    EXPECT_EQ(list.GetColumnCount(), 0);
    // With no fields, the width falls back to the 85 floor.
    EXPECT_EQ(m_pane.BuildFieldIndex(nullptr), 85);
    EXPECT_EQ(m_pane.GetFieldCount(), 0);
}

TEST_F(RecordPage, BinaryColumnKinds)
{
    SnapShot* rows = m_pane.GetSnapShot();
    // Column numbers count from 1 in query order: 5 is doc, 7 is tag, 2 is name and 3 is price. 99
    // lies past the last column.
    EXPECT_TRUE(CTablePane::IsBinaryColumn(rows, 5));
    EXPECT_FALSE(CTablePane::IsBase64Column(rows, 5));
    EXPECT_TRUE(CTablePane::IsBase64Column(rows, 7));
    EXPECT_FALSE(CTablePane::IsBinaryColumn(rows, 2));
    EXPECT_FALSE(CTablePane::IsBinaryColumn(rows, 99));
    QString name;
    EXPECT_TRUE(m_pane.GetColumnName(3, name));
    EXPECT_EQ(name, QStringLiteral("price"));
    EXPECT_FALSE(m_pane.GetColumnName(99, name));
}

// Without a row list every row command is disabled.
TEST_F(RecordPage, CommandsNeedTheRowList)
{
    // 1 is the disabled state for each of these command ids.
    for (UINT id : {497u, 498u, 499u, 507u, 512u, 580u, 581u, 582u, 583u, 584u})
        EXPECT_EQ(m_pane.GetCommandState(id), 1u) << id;
}

}  // namespace

TEST_F(RecordPage, WithAViewerTheFirstDocumentIsShownAndOffered)
{
    // The viewer class is set for this test; the one it replaces is put back at the end.
    const ViewerWndProc previous = RegisterViewerClass(&CViewerControl::WndProc);
    QWidget top;
    ASSERT_TRUE(m_ctrl.Create(&top, 610));
    m_ctrl.LayoutPanes(0x2087);
    CDocPane* doc = m_ctrl.DocPane();
    ASSERT_NE(doc->GetViewerWnd(), nullptr);

    Render(1);
    // With a viewer, the link holds the saved file's full path.
    const QString saved = QString::fromStdString(Config("tmp1_document1.tmp").string());
    const QString page = ReadPage(Config("temp_form.htm"));
    EXPECT_TRUE(page.contains(QStringLiteral("<A href=\"%1\">Right click to save a copy.</A> Click "
                                             "<IMG SRC=\"viewer.gif\" BORDER=0 WIDTH=\"15\" HEIGHT=\"16\"> "
                                             "to view the document.").arg(saved)))
        << page.toStdString();
    EXPECT_TRUE(doc->m_viewer.IsFileOpen()) << "the viewer shows the saved document";
    auto* viewer = doc->GetViewerWnd()->findChild<CViewerControl*>();
    ASSERT_NE(viewer, nullptr);
    // The document's repeating letters are shown as plain text.
    EXPECT_EQ(viewer->ShownKind(), CViewerControl::FileKind::PlainText);

    // The recording of row 2 is no document: the viewer lets the shown one go.
    Render(2);
    EXPECT_FALSE(doc->m_viewer.IsFileOpen());

    m_ctrl.DestroyWindow();
    m_ctrl.setParent(nullptr);  // the fixture owns the control, not the local window
    // Puts back the viewer class that was registered before.
    RegisterViewerClass(previous);
}

// Stepping through rows shows each row's document in the viewer; rows it cannot show get the
// offer to open them, and no outside program starts.
TEST_F(RecordPage, SteppingOverRowsTheViewerCannotShowStartsNothing)
{
    // Made after the fixture's SetUp, which has started the library.
    ASSERT_NE(UnknownFilesConnection(), 0);
    // Set up before anything could hand a URL to the desktop.
    DesktopCatcher desktop;
    const ViewerWndProc previous = RegisterViewerClass(&CViewerControl::WndProc);
    QWidget top;
    ASSERT_TRUE(m_ctrl.Create(&top, 610));
    m_ctrl.LayoutPanes(0x2087);
    CDocPane* doc = m_ctrl.DocPane();
    ASSERT_NE(doc->GetViewerWnd(), nullptr);
    // Record mode off: stepping only saves the values and passes them to the viewer.
    doc->m_bHtmlShown = FALSE;

    SnapShot* rows = qv_SnapShotBuildFromQuery(UnknownFilesConnection(),
                                               u"SELECT id, doc FROM files ORDER BY id", 0, 0, 0);
    ASSERT_NE(rows, nullptr);
    // Replaces the items snapshot of the fixture with the three files.
    m_pane.SetSnapShot(rows);
    // Two columns, id and doc, both shown.
    QString texts[5] = {QStringLiteral("1 2"), QStringLiteral("0 0"), QStringLiteral("1 1"),
                        QString(), QString()};
    m_pane.BuildColumnArray(nullptr, 0, nullptr, texts);
    m_pane.BuildFieldIndex(nullptr);
    m_pane.resize(400, 300);
    ASSERT_NE(m_pane.CreateRowList(), nullptr);
    m_pane.InsertRowListColumns();
    // The GoTo steps move the row list, so it must exist and be filled.
    m_pane.FillRowList();

    auto* viewer = doc->GetViewerWnd()->findChild<CViewerControl*>();
    const struct {
        void (CTablePane::*step)();
        int row;
    } steps[] = {{&CTablePane::GoToNextRow, 2}, {&CTablePane::GoToNextRow, 3},
                 {&CTablePane::GoToPreviousRow, 2}, {&CTablePane::GoToFirstRow, 1},
                 {&CTablePane::GoToLastRow, 3}};
    for (const auto& s : steps) {
        (m_pane.*s.step)();
        SCOPED_TRACE(s.row);
        ASSERT_EQ(m_pane.GetCurrentRow(), s.row);
        // Found again at each step, since the viewer control may be replaced as rows change.
        viewer = doc->GetViewerWnd()->findChild<CViewerControl*>();
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(doc->m_viewer.IsFileOpen());
        // The file is open in the viewer, but of a kind it can only offer to open.
        EXPECT_EQ(viewer->ShownKind(), CViewerControl::FileKind::Other) << "offered, not opened";
        EXPECT_TRUE(desktop.opened.isEmpty());
    }

    m_ctrl.DestroyWindow();
    m_ctrl.setParent(nullptr);  // the fixture owns the control, not the local window
    RegisterViewerClass(previous);
}

#include "recordpage_test.moc"
