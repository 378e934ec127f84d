// The table chooser, driven without its modal loop: what each mode lists and what an OK or a
// Cancel hands back.
#include "app/control/ctablechooserdialog.h"

#include "app/control/cbrowserworkspace.h"
#include "app/panes/clistviewex.h"
#include "app/panes/listviewfuncs.h"
#include "db/qvs_db.h"
#include "platform/hooks.h"
#include "app/reader/cbiblesearchdialog.h"
#include "platform/qtstring.h"
#include "tests/support/sandbox.h"
#include "tests/tables/tables_support.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using tablestest::ensureOdbcStarted;

// Collects the column-0 text of every row in the dialog's list model, in model order. An empty
// model gives an empty list, which the system-table and blank name-list cases compare against.
QStringList firstColumn(const CTableChooserDialog& dialog)
{
    QStringList out;
    for (int r = 0; r < dialog.List()->model()->rowCount(); ++r)
        out << dialog.ItemText(r, 0);
    return out;
}

class TableChooserTest : public ::testing::Test {
protected:
    // Once per process: a data source name keeps its database, and a repeated run finds it made.
    static void SetUpTestSuite()
    {
        // The static local runs its lambda once per process. The database gets two tables, one
        // with a blank in its name, and a view. Two data source names point at the same file, so
        // the source list has two entries to choose between.
        static const fs::path db = [] {
            const fs::path file = testsupport::makeTempDir("chooser") / "chooser.db";
            testsupport::sqliteExec(file, "CREATE TABLE Alpha (a INTEGER);\n"
                                          "CREATE TABLE \"Beta Table\" (b INTEGER);\n"
                                          "CREATE VIEW Gamma AS SELECT a FROM Alpha;\n");
            testsupport::registerSqliteDsn("Chooser Source", file);
            testsupport::registerSqliteDsn("Chooser Other", file);
            return file;
        }();
    }
    // Each test restarts ODBC if a dialog destroyed earlier ended the environment.
    void SetUp() override { ensureOdbcStarted(); }
};

TEST_F(TableChooserTest, DataSourcesArePreselectedAndChosen)
{
    // A data-source template with no snapshot and no connection lists the registered data sources.
    CTableChooserDialog dialog(CTableChooserDialog::TemplateDataSource, nullptr);
    // The second name is preselected on purpose: OnOK below is called without selecting a row, so
    // getting "Chooser Other" back proves the preselection happened.
    dialog.m_strSourceName = QStringLiteral("Chooser Other");
    dialog.m_nCaptionId = 20023;
    dialog.OnInitDialog();
    const QStringList names = firstColumn(dialog);
    EXPECT_TRUE(names.contains(QStringLiteral("Chooser Source")));
    // This is an ASSERT because the OK step below needs that entry to be present and preselected.
    ASSERT_TRUE(names.contains(QStringLiteral("Chooser Other")));
    EXPECT_EQ(dialog.Tab()->tabText(0), QStringLiteral("Data Sources"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select User Data Source"));
    EXPECT_EQ(dialog.OkButton()->text(), QStringLiteral("Connect"));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());

    // No row is picked by hand here, so OnOK takes the preselected row.
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), platform::IDOK);
    EXPECT_EQ(dialog.m_strSelection, QStringLiteral("Chooser Other"));
    // In data-source mode an OK copies the selection into the source name and puts the driver's
    // description into m_strDescription.
    EXPECT_EQ(dialog.m_strSourceName, dialog.m_strSelection);
    EXPECT_EQ(dialog.m_strDescription, QStringLiteral("SQLite3")) << "the driver's description";
}

TEST_F(TableChooserTest, AnUnknownPreselectionSelectsNothingAndOkWaits)
{
    CTableChooserDialog dialog(CTableChooserDialog::TemplateDataSource, nullptr);
    dialog.m_strSourceName = QStringLiteral("No Such Source");
    dialog.OnInitDialog();
    // The -7 sentinel shows that OnOK with nothing selected leaves the result untouched. Accepting
    // or rejecting the dialog would overwrite it.
    dialog.setResult(-7);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), -7) << "no selection: the dialog stays open";
    EXPECT_TRUE(dialog.m_strSelection.isEmpty());
    // The source name is cleared even though this OK does not close the dialog.
    EXPECT_TRUE(dialog.m_strSourceName.isEmpty()) << "every OK empties the source name";
}

TEST_F(TableChooserTest, TablesOfAConnection)
{
    // This is a zero-filled 1025-unit buffer that the connect call can fill with the completed
    // connection string.
    char16_t completed[1025] = {};
    const int32_t connection =
        qv_SQLConnect(nullptr, u"DSN=Chooser Source", completed, 0, 0, 0);
    // A zero handle means the connect failed. Stopping here keeps the dialogs below from using it.
    ASSERT_NE(connection, 0);
    {
        // Each dialog lives in its own block, so it is destroyed before the next one is built and
        // before the disconnect at the end.
        CTableChooserDialog dialog(CTableChooserDialog::TemplateTable, nullptr);
        dialog.m_hConnection = connection;
        dialog.m_strSourceName = QStringLiteral("Chooser Source");
        dialog.OnInitDialog();
        QStringList names = firstColumn(dialog);
        // The order of the catalog listing is not asserted, so the names are sorted before
        // comparing.
        names.sort();
        EXPECT_EQ(names, (QStringList{"Alpha", "Beta Table", "Gamma"})) << "tables and views";
        EXPECT_EQ(dialog.Tab()->tabText(0), QStringLiteral("Tables"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Data Source: Chooser Source"));
        // Table mode shows one column. Snapshot mode below shows a second description column.
        EXPECT_EQ(dialog.List()->model()->columnCount(), 1);

        // The row is found by name because the listing order is not fixed.
        ListViewSelectItem(dialog.List(), int(firstColumn(dialog).indexOf("Beta Table")));
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), platform::IDOK);
        EXPECT_EQ(dialog.m_strSelection, QStringLiteral("Beta Table"));
        // With a connection, an OK leaves both the source name and the description empty.
        // Name-list mode without a connection instead copies the selection into the source name.
        EXPECT_TRUE(dialog.m_strSourceName.isEmpty());
        EXPECT_TRUE(dialog.m_strDescription.isEmpty());
    }
    {
        // System tables are listed only from a name list: here nothing, and OK stays off.
        CTableChooserDialog dialog(CTableChooserDialog::TemplateTable, nullptr);
        dialog.m_hConnection = connection;
        // System tables without name-list mode list nothing. The tab is renamed, and OK stays
        // disabled because no row exists.
        dialog.m_bSystemTables = TRUE;
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.Tab()->tabText(0), QStringLiteral("System Tables"));
        EXPECT_EQ(dialog.List()->model()->rowCount(), 0);
        EXPECT_FALSE(dialog.OkButton()->isEnabled());
    }
    qv_SQLDisconnect(connection);
}

TEST_F(TableChooserTest, NameLists)
{
    struct Case {
        const char* name;
        const char* list;
        QStringList expected;
    };
    // These cases check that each item is trimmed, that empty items are skipped, that the listed
    // order is kept unsorted (b before a), and that a single name without commas still forms one
    // row.
    const Case cases[] = {
        {"TrimmedInOrder", " b , ,a ,c", {"b", "a", "c"}},
        {"CommasAndBlanksOnly", " , ,, ", {}},
        {"OneName", "only", {"only"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTableChooserDialog dialog(CTableChooserDialog::TemplateTable, nullptr);
        // Name-list mode fills the list from m_strNameList. No connection handle is set here.
        dialog.m_bNameListMode = TRUE;
        dialog.m_strNameList = QString::fromUtf8(c.list);
        dialog.m_strSourceName = QStringLiteral("DB");
        dialog.OnInitDialog();
        EXPECT_EQ(firstColumn(dialog), c.expected);
        // OK is enabled exactly when at least one name was listed.
        EXPECT_EQ(dialog.OkButton()->isEnabled(), !c.expected.isEmpty());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("DBMS Name : DB"));
        // The empty case has no row to pick, so its OK step is skipped.
        if (c.expected.isEmpty())
            continue;
        ListViewSelectItem(dialog.List(), 0);
        dialog.OnOK();
        EXPECT_EQ(dialog.m_strSelection, c.expected.front());
        // With no connection set, an OK copies the chosen name into the source name as well. This
        // contrasts with the table-mode case above.
        EXPECT_EQ(dialog.m_strSourceName, c.expected.front()) << "no connection: the source too";
    }
}

TEST_F(TableChooserTest, ViewsFromASnapshot)
{
    char16_t completed[1025] = {};
    const int32_t connection =
        qv_SQLConnect(nullptr, u"DSN=Chooser Source", completed, 0, 0, 0);
    ASSERT_NE(connection, 0);
    // The query yields two rows, each with a name column and a description column. The list is
    // expected to show them in the order Books, Verses.
    SnapShot* views = qv_SnapShotBuildFromQuery(
        connection, u"SELECT 'Books' AS v, 'all books' AS d UNION SELECT 'Verses', 'the text'", 10, 0,
        0);
    ASSERT_NE(views, nullptr);
    CTableChooserDialog dialog(CTableChooserDialog::TemplateDataSource, nullptr);
    // Setting a snapshot switches the list to views, even though the template is the data-source
    // one.
    dialog.m_pSnapShot = views;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.Tab()->tabText(0), QStringLiteral("Views"));
    EXPECT_EQ(firstColumn(dialog), (QStringList{"Books", "Verses"}));
    // Row 1, column 1 holds the second query column, the description.
    EXPECT_EQ(dialog.ItemText(1, 1), QStringLiteral("the text"));
    ListViewSelectItem(dialog.List(), 1);
    dialog.OnOK();
    // In view mode an OK fills m_strViewName and empties the source name.
    EXPECT_EQ(dialog.m_strViewName, QStringLiteral("Verses"));
    EXPECT_TRUE(dialog.m_strSourceName.isEmpty());
    qv_SnapShotRelease(views);
    qv_SQLDisconnect(connection);
}

TEST_F(TableChooserTest, CancelAndAMissingTemplate)
{
    CTableChooserDialog dialog(CTableChooserDialog::TemplateTable, nullptr);
    dialog.m_bNameListMode = TRUE;
    dialog.m_strNameList = QStringLiteral("a,b");
    dialog.m_strSourceName = QStringLiteral("keep");
    dialog.OnInitDialog();
    // A row is selected before Cancel to show that Cancel ignores the selection.
    ListViewSelectItem(dialog.List(), 1);
    dialog.OnCancel();
    EXPECT_EQ(dialog.result(), platform::IDCANCEL);
    EXPECT_TRUE(dialog.m_strSelection.isEmpty());
    // Unlike OK, Cancel keeps the source name it was given.
    EXPECT_EQ(dialog.m_strSourceName, QStringLiteral("keep"));

    // 999 is not a template the dialog knows. DoModal returns -1 without entering a modal loop,
    // which is why no closing hook is needed here.
    CTableChooserDialog missing(999, nullptr);
    EXPECT_EQ(missing.DoModal(), -1) << "a template the program lacks";
}

}  // namespace

namespace {

// What a file dialog offered: its class, mode, folder, filters and chosen file.
struct OfferedDialog {
    // Set when the offered dialog is the COpenVDFDialog subclass.
    bool openVdf = false;
    // Set when the offered dialog is the CSaveXMLDialog subclass.
    bool saveXml = false;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString folder;
    QStringList filters;
    // For a save dialog this holds the proposed file name.
    QStringList selected;
    QString suffix;
};

// Cancels the next file dialog after noting what it offered.
void noteAndCancelNextFileDialog(OfferedDialog* offered)
{
    // whenModal retries on zero-delay timers until a modal widget exists. The hook must be set
    // before the call that blocks in the dialog's modal loop, where these timers fire.
    tablestest::whenModal([offered](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // Any other modal widget is closed without being recorded, so the offered fields keep
        // their defaults.
        if (!dialog) {
            modal->close();
            return;
        }
        offered->openVdf = qobject_cast<COpenVDFDialog*>(dialog) != nullptr;
        offered->saveXml = qobject_cast<CSaveXMLDialog*>(dialog) != nullptr;
        offered->mode = dialog->acceptMode();
        offered->folder = QDir(dialog->directory()).absolutePath();
        offered->filters = dialog->nameFilters();
        offered->selected = dialog->selectedFiles();
        offered->suffix = dialog->defaultSuffix();
        // Rejecting makes the function that opened the dialog see a cancel, so it returns an empty
        // string.
        dialog->reject();
    });
}

TEST(FileDialogs, ViewDefinitionsOpenThroughTheirDialog)
{
    CBrowserWorkspace workspace;
    OfferedDialog offered;
    noteAndCancelNextFileDialog(&offered);
    QString fileName;
    EXPECT_EQ(workspace.ChooseViewDefinitionFile(fileName), QString()) << "cancelled";
    EXPECT_TRUE(offered.openVdf);
    EXPECT_EQ(offered.mode, QFileDialog::AcceptOpen);
    // Both sides are absolute paths with one slash appended, so the folder must match the
    // view-definition folder exactly.
    EXPECT_EQ(offered.folder + u'/', QDir(workspace.GetViewDefFolder()).absolutePath() + u'/');
    EXPECT_EQ(offered.filters, QStringList{QStringLiteral("View Definition Files (*.vdf)")});
    EXPECT_EQ(offered.suffix, QStringLiteral("vdf"));
}

TEST(FileDialogs, HitsAreSavedThroughTheirDialog)
{
    CBibleSearchDialog search;
    OfferedDialog offered;
    noteAndCancelNextFileDialog(&offered);
    EXPECT_EQ(search.AskExportFile(QStringLiteral("Export")), QString()) << "cancelled";
    EXPECT_TRUE(offered.saveXml);
    EXPECT_EQ(offered.mode, QFileDialog::AcceptSave);
    EXPECT_EQ(offered.filters, QStringList{QStringLiteral("HTML Files (*.htm)")});
    // There must be exactly one proposed file before constFirst is read.
    ASSERT_EQ(offered.selected.size(), 1);
    EXPECT_EQ(QFileInfo(offered.selected.constFirst()).fileName(),
              QStringLiteral("search_results.htm"));
}

}  // namespace
