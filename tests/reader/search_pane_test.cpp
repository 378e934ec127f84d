// The search pane inside the running control, offscreen: a search of the New Testament with its
// hits drawn, Go to Chapter, a long query stopped from its progress dialog, and the settings
// saved when the control's window goes and read at the next start.
#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/control/pointfont.h"
#include "app/control/progressdialogs.h"
#include "app/panes/ctablelist.h"
#include "app/reader/cbiblesearchdialog.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/hitlistmodel.h"
#include "app/reader/programfonts.h"
#include "platform/qtstring.h"
#include "tests/platform/file_size_limit.h"
#include "tests/reader/qstring_print.h"
#include "tests/reader/search_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace {

using searchtest::AllVerses;
using searchtest::LikeContains;

QString settingText(BOOL (*getter)(char16_t*))
{
    char16_t buffer[QV_SETTING_TEXT_SIZE] = {};
    return getter(buffer) ? platform::toQString(buffer) : QStringLiteral("<unset>");
}

class SearchPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Another suite may have pointed the program at a tree of its own since the tree was made.
        setenv("VERSEHALL_HOME", searchtest::RuntimeTree().c_str(), 1);
        const QString program = QString::fromStdString(searchtest::RuntimeTree().string()) + "/";
        theApp.m_strProgramFolder = program;
        theApp.m_strZemFolder = program + QStringLiteral("zem/");
        theApp.m_strZemAudioFolder = program + QStringLiteral("zem/audio/");
        theApp.m_strZemViewFile = program + QStringLiteral("config/zem.vdf");
        theApp.ExtractBookTree();
        top.resize(1000, 700);
        ASSERT_TRUE(ctrl.Create(&top, 610));
        ctrl.setGeometry(0, 0, 1000, 700);
        ws = ctrl.Workspace();
        ASSERT_NE(ws, nullptr);
        ws->OpenDefaultView();
        pane = ctrl.SearchDialog();
        ASSERT_NE(pane, nullptr);
        RollupShow(ctrl.SearchRollup(), TRUE);
    }
    void TearDown() override
    {
        if (ctrl.HasWindow())
            ctrl.DestroyWindow();
        // The window ended ODBC for the process; the next case starts the module again.
        qv_SQLLibStart();
    }

    QWidget top;
    CQuorvaneCtrl ctrl;
    CBrowserWorkspace* ws = nullptr;
    CBibleSearchDialog* pane = nullptr;
};

TEST_F(SearchPaneTest, FaithAndLoveInTheNewTestament)
{
    std::vector<const searchtest::Verse*> expected;
    for (const auto& v : AllVerses())
        if (v.book >= 40 && LikeContains(v.text, "faith") && LikeContains(v.text, "love"))
            expected.push_back(&v);
    ASSERT_FALSE(expected.empty());
    ASSERT_NE(ws->m_Workspace[1].userConnection, 0) << "ZEM Access Bible is connected";

    pane->QueryEdit()->setText(QStringLiteral("faith love"));
    pane->OnAndClicked();
    pane->FromBookCombo()->setCurrentIndex(39);
    pane->ToBookCombo()->setCurrentIndex(65);
    pane->OnSearch();
    ASSERT_EQ(pane->HitCount(), int(expected.size()));
    EXPECT_EQ(pane->HitCountLabel()->text(), QString::number(expected.size()) + " hits found");
    ASSERT_EQ(pane->HitModel()->columnCount(), 3);
    EXPECT_EQ(pane->HitModel()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("TextData"));
    EXPECT_EQ(pane->HitModel()->index(0, 0).data().toString(), expected[0]->title);
    EXPECT_EQ(pane->HitModel()->index(0, 1).data().toString(), expected[0]->verse);
    EXPECT_EQ(pane->HitModel()->index(0, 2).data().toString(), expected[0]->text);
    EXPECT_EQ(pane->HitList()->columnWidth(2), 550);
    EXPECT_FALSE(ctrl.IsProgressRunning());

    // The terms are drawn in red, the rest in black.
    pane->resize(1000, 600);
    QCoreApplication::processEvents();
    const QImage shot = pane->HitList()->viewport()->grab().toImage();
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_GT(red, 50);
    const QString build = QCoreApplication::applicationDirPath() + "/../search_pane.png";
    EXPECT_TRUE(pane->grab().save(build));

    // Go to Chapter opens the chapter of the current hit.
    const searchtest::Verse& second = *expected[std::min<size_t>(1, expected.size() - 1)];
    pane->SetSelectedRow(std::min(2, pane->HitCount()));
    pane->OnGoToChapter();
    const QString chapter = second.verse.section(':', 0, 0);
    EXPECT_EQ(ws->m_strCurrentPage, QStringLiteral("B%1C%2.htm")
                                        .arg(second.book, 2, 10, QLatin1Char('0'))
                                        .arg(chapter.toInt(), 3, 10, QLatin1Char('0')));
}

// The program's fonts and the application font as a screen of dpi draws them, put back as they
// were at the end.
class ProgramFontsAt {
public:
    explicit ProgramFontsAt(int dpi)
    {
        const QString face = InstalledFace(QStringLiteral("Georgia"));
        EXPECT_TRUE(theApp.RebuildFonts(face, 12));
        const struct {
            std::optional<QFont>& font;
            int points;
        } fonts[] = {{theApp.m_fontMain, 12},
                     {theApp.m_font10pt, 10},
                     {theApp.m_font11pt, 11},
                     {theApp.m_font14ptBold, 14}};
        for (const auto& f : fonts)
            f.font->setPixelSize(PointFontPixelHeight(f.points, dpi));
        QFont app = m_savedAppFont;
        if (app.pointSizeF() > 0)
            app.setPointSizeF(app.pointSizeF() * dpi / 96);
        else
            app.setPixelSize(app.pixelSize() * dpi / 96);
        QApplication::setFont(app);
    }
    ~ProgramFontsAt()
    {
        theApp.RebuildFonts(m_savedFace, m_savedPoints);
        QApplication::setFont(m_savedAppFont);
    }

private:
    QString m_savedFace = theApp.m_strFontFace;
    int m_savedPoints = theApp.m_nFontPointSize;
    QFont m_savedAppFont = QApplication::font();
};

// A count with its note reads whole in the pane at the size the control opens it, on a screen of
// 96 dpi and of 144 dpi, where the fonts and the floating window are half as big again.
TEST_F(SearchPaneTest, TheWholeCountShowsAtTheDefaultSize)
{
    QWidget* rollup = ctrl.SearchRollup();
    const QSize opened = rollup->size();
    const struct {
        const char* name;
        int dpi;
    } screens[] = {{"96 dpi", 96}, {"144 dpi", 144}};
    for (const auto& s : screens) {
        ProgramFontsAt fonts(s.dpi);
        rollup->resize(opened * s.dpi / 96);
        pane->ApplyGlobalFonts();
        pane->QueryEdit()->setText(
            QStringLiteral("the and of to in that he shall unto for his I them"));
        pane->OnSearch();
        QCoreApplication::processEvents();
        const QLabel* label = pane->HitCountLabel();
        ASSERT_TRUE(label->text().endsWith(QStringLiteral("(only the first 12 terms were searched)")))
            << s.name << ": " << label->text().toStdString();
        pane->grab().save(QDir(QString::fromStdString(testing::TempDir()))
                              .filePath(QStringLiteral("versehall-search-count-%1dpi.png")
                                            .arg(s.dpi)));

        // The text as the label lays it out in its own room.
        const QRect room = label->contentsRect();
        const int flags = Qt::AlignCenter | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000),
                                                                flags, label->text());
        EXPECT_LE(needed.width(), room.width()) << s.name;
        EXPECT_LE(needed.height(), room.height()) << s.name;
        EXPECT_TRUE(pane->rect().contains(label->geometry()))
            << s.name << ": the count at " << label->x() << ".." << label->geometry().right()
            << " in a pane " << pane->width() << " wide";
        for (const QWidget* other : pane->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other != label && other->isVisibleTo(pane))
                EXPECT_FALSE(other->geometry().intersects(label->geometry()))
                    << s.name << ": over " << other->objectName().toStdString();
        }
    }
    rollup->resize(opened);
}

// The program's own data source loads the program's LIKE: letters beyond A to Z are found in
// any case.
TEST_F(SearchPaneTest, TheProgramsDataSourceFoldsEveryLetter)
{
    size_t expected = 0;
    for (const auto& v : AllVerses())
        expected += LikeContains(v.text, QStringLiteral("cæsar"));
    ASSERT_GT(expected, 0u);
    for (const char* query : {"CÆSAR", "cæsar"}) {
        pane->QueryEdit()->setText(QString::fromUtf8(query));
        pane->OnSearch();
        EXPECT_EQ(pane->HitCount(), int(expected)) << query;
    }
}

TEST_F(SearchPaneTest, StopInTheProgressDialogEndsTheFetch)
{
    // A table long enough that the fetch outlasts the watcher's first looks on any machine.
    const int32_t connection = searchtest::LongBookConnection();
    ASSERT_NE(connection, 0);
    const int full = 300000;
    bool clicked = false;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<CQueryProgressDialog*>(ctrl.ProgressDialog())) {
            if (!clicked) {
                clicked = true;
                dialog->StopButton()->click();
            }
        }
    });
    stopper.start(5);
    // The control's own progress, on a connection of the test: the fetch is long enough to stop.
    pane->QueryEdit()->setText(QStringLiteral("the"));
    pane->SearchOnConnection(connection);
    stopper.stop();
    EXPECT_TRUE(clicked) << "the dialog showed once more than 2500 rows had come";
    EXPECT_GT(pane->HitCount(), 2500);
    EXPECT_LT(pane->HitCount(), full);
    EXPECT_EQ(ctrl.ProgressDialog(), nullptr);
    EXPECT_EQ(qv_SQLGetQueryStatus(), QUERYSTATUS_IDLE);
    EXPECT_EQ(qv_SQLGetRowFetched(), -1);

    // The next search runs to its end.
    pane->SearchOnConnection(connection);
    EXPECT_EQ(pane->HitCount(), full);
}

// Puts the settings back as they were, for the tests that start the program after this one.
struct SettingsKeeper {
    struct Value {
        BOOL (*get)(char16_t*);
        BOOL (*set)(const char16_t*);
        QString text;
    };
    std::vector<Value> values{{qv_GetColorName, qv_SetColorName, {}},
                              {qv_GetLanguage, qv_SetLanguage, {}},
                              {qv_GetTreeViewPaneStatus, qv_SetTreeViewPaneStatus, {}},
                              {qv_GetCurrentURL, qv_SetCurrentURL, {}},
                              {qv_GetAudioState, qv_SetAudioState, {}},
                              {qv_GetIndex2, qv_SetIndex2, {}},
                              {qv_GetBigFont, qv_SetBigFont, {}}};
    SettingsKeeper()
    {
        for (Value& v : values)
            v.text = settingText(v.get);
    }
    ~SettingsKeeper()
    {
        for (const Value& v : values)
            v.set(v.text == QStringLiteral("<unset>") ? u"" : platform::u16ptr(v.text));
    }
};

TEST_F(SearchPaneTest, SettingsSavedAtCloseAreReadAtTheNextStart)
{
    SettingsKeeper keep;
    ws->ShowChapterPage(QStringLiteral("B19C023.htm"), 2);
    ctrl.ToggleTreePane();
    ctrl.ToggleReadAloud();
    theApp.m_strColorName.clear();
    theApp.m_bIndex2 = 1;
    theApp.m_bSmallFont = 0;
    ASSERT_FALSE(ctrl.IsTreePaneShown());
    ASSERT_FALSE(ctrl.IsReadAloud());
    ctrl.DestroyWindow();

    EXPECT_EQ(settingText(qv_GetColorName), QStringLiteral("  "));
    EXPECT_EQ(settingText(qv_GetLanguage), QStringLiteral("zem"));
    EXPECT_EQ(settingText(qv_GetIndex2), QStringLiteral("on"));
    EXPECT_EQ(settingText(qv_GetBigFont), QStringLiteral("big"));
    CQuorvaneCtrl next;
    EXPECT_FALSE(next.IsTreePaneShown());
    EXPECT_FALSE(next.IsReadAloud());
    EXPECT_EQ(next.CurrentPage(), QStringLiteral("B19C023.htm"));

    theApp.m_bSmallFont = 1;
    theApp.m_bIndex2 = 0;
}

// The settings file as it lies on the disk.
QString SettingsFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Versehall"),
                     QStringLiteral("Settings"))
        .fileName();
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(SearchPaneTest, ACloseThatCannotWriteTheSettingsLeavesTheOldFileWhole)
{
    SettingsKeeper keep;
    ws->ShowChapterPage(QStringLiteral("B19C023.htm"), 2);
    theApp.m_strColorName = QStringLiteral("QVS_IDM_COLOR_BLUE");
    theApp.m_bIndex2 = 0;
    theApp.m_bSmallFont = 1;
    // The stored values: the first the close writes is shorter, the last ones longer, so the
    // new file needs two bytes more than the old one, which is all the disk has room for.
    qv_SetColorName(u"QVS_IDM_COLOR_GREEN");
    qv_SetLanguage(u"zem");
    qv_SetTreeViewPaneStatus(ctrl.IsTreePaneShown() ? u"on" : u"off");
    qv_SetCurrentURL(u"B01C001.htm");
    qv_SetAudioState(ctrl.IsReadAloud() ? u"on" : u"off");
    qv_SetIndex2(u"on");
    qv_SetBigFont(u"big");
    const QByteArray before = FileBytes(SettingsFile());
    ASSERT_FALSE(before.isEmpty());
    {
        FileSizeLimit full(rlim_t(before.size()));
        pane->SaveSettings();
    }
    EXPECT_EQ(FileBytes(SettingsFile()), before) << "the close left a part of its settings";
    const QStringList left = QFileInfo(SettingsFile()).dir().entryList(
        {QFileInfo(SettingsFile()).fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();

    // With room the same close writes them all.
    pane->SaveSettings();
    EXPECT_EQ(settingText(qv_GetColorName), QStringLiteral("QVS_IDM_COLOR_BLUE"));
    EXPECT_EQ(settingText(qv_GetCurrentURL), QStringLiteral("B19C023.htm"));
    EXPECT_EQ(settingText(qv_GetBigFont), QStringLiteral("small"));
}

TEST_F(SearchPaneTest, ACloseWritesEveryKeyAndTakesOverALockLeftByAKilledWriter)
{
    SettingsKeeper keep;
    ws->ShowChapterPage(QStringLiteral("B19C023.htm"), 2);
    QFile::remove(SettingsFile());
    // A writer killed between making its lock file and filling it leaves it empty; the store
    // would wait half a minute before it calls such a lock stale.
    const QString lock = SettingsFile() + QStringLiteral(".lock");
    QDir().mkpath(QFileInfo(lock).path());
    {
        QFile planted(lock);
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    }
    QElapsedTimer close;
    close.start();
    ctrl.DestroyWindow();
    EXPECT_LT(close.elapsed(), 15000) << "the close waited for the left lock";
    EXPECT_FALSE(QFile::exists(lock));

    QStringList keys;
    for (const QByteArray& line : FileBytes(SettingsFile()).split('\n'))
        if (line.contains('='))
            keys << QString::fromUtf8(line.left(line.indexOf('=')));
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"BigFont", "Color%20Name", "Language", "TreeViewPaneStatus",
                                 "index2", "szAudioState", "szURL"}));
}

}  // namespace
