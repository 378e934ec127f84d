// Opening a view and its connections: the default view at start, a chosen view definition, the
// three workspace records on their data sources, the manual connect with its per-driver settings,
// closing the user connection, and the search for a one-row table for constant queries.
#include "app/control/cbrowserworkspace.h"

#include "app/control/cquorvanectrl.h"
#include "app/panes/ctablepane.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/res/commandids.h"
#include "app/res/stringtable.h"
#include "platform/files.h"
#include "platform/hooks.h"
#include "platform/qtstring.h"
#include "vdf/qvs_vdf.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Resource ids of the messages and the caption shown below; their texts come from the string
// table.
constexpr UINT kMsgConnectFailed = 22003;
constexpr UINT kMsgConnecting = 23001;
constexpr UINT kMsgOpeningView = 23002;
constexpr UINT kCaptionProgram = 4;
constexpr UINT kDataSourcePrefix = 10011;
constexpr UINT kIconError = 0x10;
// Schema kinds passed to qv_SQLGetSchema. FindConstTableForConnection searches ordinary tables
// first and falls back to system tables.
constexpr uint16_t kSchemaTables = 779;
constexpr uint16_t kSchemaSystemTables = 783;

// Fixed source names and connection strings for records 1 and 2, which each OpenView opens beside
// the view.
const char16_t kZemSource[] = u"ZEM Access Bible";
const char16_t kZemConnect[] = u"DSN=ZEM Access Bible";
const char16_t kWxdbSource[] = u"WXDB Access Bible";
const char16_t kWxdbConnect[] = u"DSN=WXDB Access Bible";

// Why a view definition file did not load, as the end of a sentence. Asked only after a failed
// load: the file is looked at again, one step of the load after the other.
QString whyNotLoaded(const QString& path)
{
    // Looked at without waiting: the path may name a FIFO that no one writes to.
    std::string refused;
    const int fd = platform::openRegularFile(QFile::encodeName(path).toStdString(), nullptr,
                                             &refused);
    // errno is saved at once, before close or the later checks can change it. On EISDIR or EINVAL
    // the reason text filled by openRegularFile is returned; other errors give the system's text.
    const int err = errno;
    if (fd < 0)
        return err == EISDIR || err == EINVAL
                   ? QString::fromLocal8Bit(refused)
                   : QStringLiteral("it cannot be read (%1).")
                         .arg(QString::fromLocal8Bit(std::strerror(err)));
    ::close(fd);
    // The file can be opened, so the next step of the load is tried alone: the container check. If
    // that passes, the load failed on the view content itself.
    CQvsCommonFile container;
    container.SetVDF_FileType();
    if (!container.OpenFile(platform::u16ptr(path)))
        return QStringLiteral("it is not a view definition file, or it is damaged or too large.");
    // The file named by GetDestFile after opening is removed, so this diagnosis leaves no file
    // behind.
    QFile::remove(container.GetDestFile());
    return QStringLiteral("it holds no view: the header or the nodes of a view definition are "
                          "missing.");
}

}  // namespace

QWidget* CBrowserWorkspace::OwnerParentWindow() const
{
    return m_pCtrl ? m_pCtrl->parentWidget() : nullptr;
}

void CBrowserWorkspace::OpenDefaultView()
{
    // Permission is reset first. The close commands then run in the order view, table, connection.
    m_nDatabasePermission = 0;
    if (m_pCtrl) {
        m_pCtrl->ExecuteCommand(ID_FILE_CLOSE_VIEW);
        m_pCtrl->ExecuteCommand(ID_FILE_CLOSE_TABLE);
        m_pCtrl->ExecuteCommand(ID_FILE_DISCONNECT);
    }
    // On failure, record 0 is marked not open and the method returns before OpenView, so no
    // connection is tried.
    if (!LoadDefinitionFile(theApp.m_strZemViewFile)) {
        qvw_SetViewOpen(&m_Workspace[0], FALSE);
        // Without the tree the window would stay empty and the reader would not know why.
        const QString text = QStringLiteral("The book tree %1 cannot be loaded: the file is "
                                            "missing or damaged. Reinstall Versehall or build its "
                                            "runtime tree again.")
                                 .arg(theApp.m_strZemViewFile);
        platform::showMessage(platform::u16ptr(text), u"Versehall",
                              platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    m_Workspace[0].rootEntry = GetRootEntry();
    // With a root entry this rebuilds the stored string from its data source name (refused when
    // the name could change the meaning of the connection string).
    qv_Free(qvw_GetUserConnectionStr(&m_Workspace[0]));
    // If OpenView succeeds but record 0's open count is still 0 or below, the record is forced
    // open so HasOpenView reports it. On failure, CloseView(TRUE) undoes the partial open.
    if (OpenView()) {
        if (m_Workspace[0].openCount <= 0)
            qvw_SetViewOpen(&m_Workspace[0], TRUE);
    } else {
        CloseView(TRUE);
    }
}

BOOL CBrowserWorkspace::OpenViewDefinition()
{
    QString name;
    const QString path = ChooseViewDefinitionFile(name);
    // A cancelled dialog returns FALSE before anything is closed, so the current view survives.
    if (path.isEmpty())
        return FALSE;
    if (m_pCtrl) {
        m_pCtrl->ExecuteCommand(ID_FILE_CLOSE_TABLE);
        m_pCtrl->ExecuteCommand(ID_FILE_CLOSE_VIEW);
        m_pCtrl->ExecuteCommand(ID_FILE_DISCONNECT);
    }
    // The table name and permission are reset before loading, so a failed load leaves neither from
    // the previous view.
    qvw_SetTableName(&m_Workspace[0], nullptr);
    m_nDatabasePermission = 0;
    if (!LoadDefinitionFile(path)) {
        qvw_SetViewOpen(&m_Workspace[0], FALSE);
        // The user chose this file: an empty tree alone would not tell what went wrong.
        const QString text = QStringLiteral("The view definition %1 cannot be opened: %2")
                                 .arg(path, whyNotLoaded(path));
        platform::showMessage(platform::u16ptr(text), u"Versehall",
                              platform::MB_OK | platform::MB_ICONERROR);
        // The result reports whether a view is still open after the close commands, rather than
        // FALSE outright.
        return HasOpenView();
    }
    theApp.ExtractClearGif();
    m_Workspace[0].rootEntry = GetRootEntry();
    qv_Free(qvw_GetUserConnectionStr(&m_Workspace[0]));
    if (OpenView()) {
        if (m_Workspace[0].openCount <= 0)
            qvw_SetViewOpen(&m_Workspace[0], TRUE);
    } else {
        // The connect-failed message appears only when the definition carries no connection string
        // of its own.
        if (m_strConnectString.isEmpty() && m_pCtrl)
            m_pCtrl->ShowResMessageBox(kMsgConnectFailed,
                                       platform::toQString(m_Workspace[0].userSourceName),
                                       kCaptionProgram, kIconError);
        CloseView(TRUE);
    }
    return HasOpenView();
}

void CBrowserWorkspace::OpenBibleRecord(int index, const char16_t* source, const char16_t* connect,
                                        QWidget* window)
{
    // Each Bible record gets its fixed source name and connection string and opens with the
    // current quote and constant table. The open's return value is ignored; the record is forced
    // open whenever it holds a user connection.
    Workspace* rec = &m_Workspace[index];
    qvw_SetUserSourceName(rec, source);
    qvw_SetUserConnectionStr(rec, connect);
    OpenWorkspaceRecord(m_pHost[index], rec, window, 1, 0, 0, m_chQuote,
                        platform::u16ptr(m_strConstTable));
    if (rec->userConnection && rec->openCount <= 0)
        qvw_SetViewOpen(rec, TRUE);
}

BOOL CBrowserWorkspace::OpenView()
{
    // Record 0 opens first, and its result r is what the method returns. Records 1 and 2 open
    // afterwards whatever r is.
    Workspace* first = &m_Workspace[0];
    if (m_pCtrl) {
        m_pCtrl->BeginStatusMessage(kMsgOpeningView, platform::toQString(first->viewName));
        if (m_pCtrl->UpdateCaptionHeights())
            m_pCtrl->RecalcLayout();
        m_pCtrl->UpdateTopLevelWindow();
    }
    QWidget* window = OwnerParentWindow();
    qvw_SetViewType(first, u"View");
    first->viewKind = 0x1000;
    first->rootEntry = GetRootEntry();
    const BOOL r = OpenWorkspaceRecord(m_pHost[0], first, window, 1, 0, 0, m_chQuote,
                                       platform::u16ptr(m_strConstTable));
    OpenBibleRecord(1, kZemSource, kZemConnect, window);
    OpenBibleRecord(2, kWxdbSource, kWxdbConnect, window);
    // Record 0's viewNodes are freed once the records are open, and the pointer is cleared so they
    // are not freed twice.
    if (first->viewNodes) {
        qv_EntryFree(first->viewNodes);
        first->viewNodes = nullptr;
    }
    // The constant-table search runs only for a definition without its own connection string,
    // after a successful open, and for a driver whose constant queries need a table.
    if (m_strConnectString.isEmpty() && r && m_bConstNeedsTable)
        FindConstTableForConnection(first->userConnection);
    // Indexes and levels are recomputed before the images are rebuilt and the tree is filled.
    if (first->rootEntry) {
        qvwt_UpdateNodeIndexes(first->rootEntry);
        qvwt_UpdateNodeLevels(first->rootEntry);
    }
    RebuildTreeImages();
    if (m_pCtrl) {
        m_pCtrl->FillTree();
        m_pCtrl->EndStatusMessage();
    }
    return r;
}

int32_t CBrowserWorkspace::Connect(BOOL ask)
{
    QString driver;
    // With ask FALSE no dialog is shown and driver stays empty. ApplyDriverSettings then falls to
    // its defaults: '"', no table, flag 0.
    if (ask && !ChooseDataSource(driver))
        return 0;
    if (m_pCtrl) {
        if (const CTablePane* pane = m_pCtrl->TablePane(); pane && pane->m_hBrowser)
            m_pCtrl->ExecuteCommand(ID_FILE_CLOSE_TABLE);
        if (HasOpenView())
            m_pCtrl->ExecuteCommand(ID_FILE_CLOSE_VIEW);
    }
    // CloseConnection returns FALSE while HasOpenView holds, so the close-view command just before
    // comes first.
    CloseConnection();
    // Every per-definition setting is wiped, so the new connection starts from the driver's
    // settings alone.
    m_strDriverDescription = driver;
    m_strDBMSName.clear();
    m_strConnectString.clear();
    m_strTableList.clear();
    m_strSourceTableList.clear();
    m_nCaseUpper = IdentifierCaseNone;
    m_nCaseLower = IdentifierCaseNone;
    ApplyDriverSettings(m_strDriverDescription);
    const int32_t conn = OpenUserConnection(0);
    // Success is judged by record 0's userConnection, not by conn.
    if (m_Workspace[0].userConnection) {
        SetViewDefPath(nullptr);
        const char16_t* prefix = FindResString(kDataSourcePrefix);
        // The path is cleared above. The frame's file name becomes the string-table prefix, or the
        // built-in one when the table has none, followed by the source name.
        m_strViewDefFile = (prefix ? platform::toQString(prefix) : QStringLiteral("Data Source: ")) +
                           platform::toQString(m_Workspace[0].userSourceName);
        UpdateFrameTitle();
        m_chSourceQuote = m_chQuote;
        // The new connection is put to use at once: the user picks one of its tables.
        if (m_pCtrl)
            m_pCtrl->ExecuteCommand(ID_FILE_OPEN_TABLE);
    }
    return conn;
}

void CBrowserWorkspace::ApplyDriverSettings(const QString& d)
{
    // Tests run in order and the first match wins. An unmatched description keeps '"', FALSE and
    // 0. Example: a description containing "Adaptive", "Anywhere" and " 7" gives '"', while
    // "Adaptive" alone gives '['.
    auto has = [&d](const char* text) { return d.contains(QLatin1String(text)); };
    char16_t quote = u'"';
    BOOL needsTable = FALSE;
    int32_t sql92 = 0;
    if (has("Access")) {
        quote = u'[';
    } else if (has("SQL Server") || has("SQL Native Client")) {
        quote = u'[';
        sql92 = 1;
    } else if (has("Adaptive")) {
        const bool oldAnywhere = has("Anywhere") && (has(" 7") || has(" 6"));
        quote = (has("Enterprise") || oldAnywhere) ? u'"' : u'[';
    } else if (has("MySQL")) {
        quote = u'`';
    } else if (has("FoxPro") || has("FileMaker Pro") || has("Paradox")) {
        quote = u'`';
        needsTable = TRUE;
    }
    m_chQuote = quote;
    m_bConstNeedsTable = needsTable;
    // Unlike ApplySql92UnicodeFlag, this looks only at the driver description.
    qv_SQLSetSQL92UnicodeStringFlag(sql92);
    theApp.SetSql92UnicodeFlag(sql92);
}

BOOL CBrowserWorkspace::CloseConnection()
{
    // m_bPrinting is cleared on every call, also when nothing is closed.
    if (m_pCtrl)
        m_pCtrl->m_bPrinting = 0;
    // With no connection, or while a view is open, the result is FALSE and no other state changes.
    if (!m_Workspace[0].userConnection || HasOpenView())
        return FALSE;
    if (m_pCtrl)
        m_pCtrl->CloseTable();
    m_strViewDefPath.clear();
    m_strViewDefFile.clear();
    UpdateFrameTitle();
    // The table is closed and the file names cleared before the connection itself is closed.
    qvw_CloseUserConnection(&m_Workspace[0]);
    return TRUE;
}

int32_t CBrowserWorkspace::OpenUserConnection(int32_t extra)
{
    Workspace* first = &m_Workspace[0];
    // The string is fetched only to test whether it is empty, and is freed at once. Without one,
    // the user must pick a data source or the method returns 0 without connecting.
    char16_t* s = qvw_GetUserConnectionStr(first);
    const bool none = !s || !*s;
    qv_Free(s);
    if (none) {
        QString driver;
        if (!ChooseDataSource(driver))
            return 0;
    }
    if (m_pCtrl) {
        m_pCtrl->BeginStatusMessage(kMsgConnecting, platform::toQString(first->userSourceName));
        m_pCtrl->UpdateTopLevelWindow();
    }
    int32_t error = 0;
    const int32_t conn =
        qvw_OpenUserConnection(first, OwnerParentWindow(), 1, 0, 0, extra, &error);
    if (m_pCtrl)
        m_pCtrl->EndStatusMessage();
    if (!conn) {
        // Only error -2002 shows the failure message; other failures return 0 with no message.
        if (error == -2002 && m_pCtrl)
            m_pCtrl->ShowResMessageBox(kMsgConnectFailed,
                                       platform::toQString(first->userSourceName),
                                       kCaptionProgram, kIconError);
        return 0;
    }
    // Returns record 0's stored connection rather than conn.
    return first->userConnection;
}

QString CBrowserWorkspace::GetSchemaList(int32_t connection, uint16_t kind)
{
    QString list;
    if (!connection)
        return list;
    // qv_SQLGetSchema gives the item count, and items are read from 1 to n. NULL or empty items
    // are skipped.
    const int32_t n = qv_SQLGetSchema(connection, kind, nullptr);
    for (int32_t i = 1; i <= n; ++i) {
        const char16_t* item = qv_SQLGetSchemaItem(qv_GetSchema(connection), i);
        if (!item || !*item)
            continue;
        AppendListItem(list, platform::toQString(item), QStringLiteral(","));
    }
    return list;
}

// Example: list "a", item "b" and separator "," give "a,b". An empty item leaves the list
// unchanged and returns FALSE.
BOOL CBrowserWorkspace::AppendListItem(QString& list, const QString& item, const QString& separator)
{
    if (item.isEmpty())
        return FALSE;
    if (!list.isEmpty())
        list += separator;
    list += item;
    return TRUE;
}

// list is a copy that ParseTokens consumes token by token. The first table for which
// qvw_TestConstTable returns above 0 is stored. Example: "T1,T2" tests T1, then T2.
BOOL CBrowserWorkspace::FindConstTable(QString list)
{
    while (!list.isEmpty()) {
        const QString token = CViewDefinition::ParseTokens(list, u',', TRUE);
        if (token.isEmpty())
            continue;
        if (qvw_TestConstTable(&m_Workspace[0], m_chQuote, platform::u16ptr(token)) > 0) {
            m_strConstTable = token;
            return TRUE;
        }
    }
    return FALSE;
}

void CBrowserWorkspace::FindConstTableForConnection(int32_t connection)
{
    if (!connection)
        return;
    // System tables are tried only when no ordinary table passes. If neither passes,
    // m_strConstTable keeps its earlier value.
    if (!FindConstTable(GetSchemaList(connection, kSchemaTables)))
        FindConstTable(GetSchemaList(connection, kSchemaSystemTables));
}
