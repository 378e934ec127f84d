// Tables opened through the row browser: choosing a data source or a table, opening it in the
// table pane, setting the panes and the drill-down tree up from its columns, picking the browse
// columns, and closing it again; and the table pane's commands and command states.
#include "app/control/cquorvanectrl.h"

#include "app/control/cbrowserworkspace.h"
#include "app/control/ctablechooserdialog.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/panes/cdocpane.h"
#include "app/panes/columndialogs.h"
#include "app/panes/ctablepane.h"
#include "app/panes/ctabletabwnd.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/res/commandids.h"
#include "app/res/stringtable.h"
#include "db/qvs_db.h"
#include "platform/hooks.h"
#include "platform/qtstring.h"
#include "vdf/qvs_vdf.h"

#include <string>
#include <vector>

namespace {

constexpr UINT kOpenTableStatusId = 23003;
constexpr UINT kDataSourcePrefixId = 10011;
constexpr UINT kBrowserRootTitleId = 10024;
constexpr int kLevelsPerCycle = 12;
constexpr int kLabelUnits = 356;
constexpr int kRowGrowth = 500;
constexpr int kLevelBlock = 3072;

// Opens a table, chosen in the chooser when name is NULL, as a user or a system table.
BOOL OpenTableOf(CQuorvaneCtrl* ctrl, const char16_t* name, BOOL systemTable)
{
    // The first workspace entry needs a user connection; without one nothing is closed and FALSE
    // is returned.
    CBrowserWorkspace* ws = ctrl->Workspace();
    if (!ws || !ws->m_Workspace[0].userConnection)
        return FALSE;
    Workspace* first = &ws->m_Workspace[0];
    QString table;
    // With no name given, the chooser lists either the source-table list or the user-table list;
    // cancelling or an empty selection returns FALSE before the open table is touched.
    if (!name) {
        CTableChooserDialog chooser(CTableChooserDialog::TemplateTable, ctrl);
        chooser.m_hConnection = first->userConnection;
        chooser.m_strSourceName = platform::toQString(first->userSourceName);
        chooser.m_strNameList = systemTable ? ws->m_strSourceTableList : ws->m_strTableList;
        chooser.m_bSystemTables = systemTable;
        if (ctrl->DoModalDialog(&chooser) != platform::IDOK || chooser.m_strSelection.isEmpty())
            return FALSE;
        table = chooser.m_strSelection;
    } else {
        table = platform::toQString(name);
    }

    // The current table and view are closed only once a name is known, so a cancelled chooser
    // leaves the open table as it was.
    ctrl->ExecuteCommand(ID_FILE_CLOSE_TABLE);
    ws->CloseView(FALSE);
    ctrl->UpdateTopLevelWindow();

    // The name is trimmed before the status message and the quoting, so blanks around it never end
    // up inside the quoted identifier.
    CQuorvaneCtrl::TrimString(table);
    ctrl->BeginStatusMessage(kOpenTableStatusId, table);
    // Quoting applies only in these two case modes; a '[' quote is closed by ']', and any other
    // quote character closes with itself, e.g. '"' gives "name".
    if (ws->m_nCaseUpper == IdentifierCaseType(1) || ws->m_nCaseLower == IdentifierCaseType(2)) {
        const char16_t open = ws->m_chQuote;
        const char16_t close = open == u'[' ? u']' : open;
        table = CViewDefinition::Add_TableName_Quotations(table, ws->m_nCaseUpper, ws->m_nCaseLower,
                                                          open, close);
    }
    CTablePane* pane = ctrl->TablePane();
    // A missing table pane counts as not opened; the tree slot flags are updated in either case.
    const BOOL opened = pane ? pane->OpenTable(table, systemTable) : FALSE;
    ctrl->UpdateTreeSlotFlags();
    // On success the view name is cleared, the view definition file text becomes the data-source
    // prefix text followed by the source name, and the panes are laid out with no column settings
    // and six empty texts.
    if (opened) {
        qvw_SetViewName(first, nullptr);
        ws->m_strViewDefFile = ResText(kDataSourcePrefixId) +
                               platform::toQString(first->userSourceName);
        ws->UpdateFrameTitle();
        QString texts[6];
        ctrl->ShowTableInPanes(nullptr, 0, 0, texts);
    }
    // Runs on both paths, so every BeginStatusMessage above is paired with an end.
    ctrl->EndStatusMessage();
    return opened;
}

}  // namespace

CTablePane* CQuorvaneCtrl::TablePane() const
{
    // qobject_cast yields null when no pane exists or the widget is of another type; every caller
    // checks for that.
    return qobject_cast<CTablePane*>(m_wndTablePane);
}

void CQuorvaneCtrl::TrimString(QString& text)
{
    text = text.trimmed();
}

// ---- Data sources -------------------------------------------------------------------------------

BOOL CQuorvaneCtrl::ChooseDataSource(QString* name, QString* connectString, QString* description,
                                     UINT captionId, UINT okTextId)
{
    CTableChooserDialog chooser(CTableChooserDialog::TemplateDataSource, this);
    chooser.m_nCaptionId = captionId;
    chooser.m_nOkTextId = okTextId;
    // A given name also seeds the chooser's initial source, so the current source can be
    // preselected.
    if (name)
        chooser.m_strSourceName = *name;
    // The out-parameters are written only on OK with a non-empty selection; on FALSE they keep
    // their old values.
    if (DoModalDialog(&chooser) != platform::IDOK || chooser.m_strSelection.isEmpty())
        return FALSE;
    if (name)
        *name = chooser.m_strSelection;
    if (description)
        *description = chooser.m_strDescription;
    if (connectString)
        *connectString = QStringLiteral("DSN=") + chooser.m_strSelection;
    return TRUE;
}

// ---- Opening and closing ------------------------------------------------------------------------

BOOL CQuorvaneCtrl::OpenTable(const char16_t* name)
{
    return OpenTableOf(this, name, FALSE);
}

BOOL CQuorvaneCtrl::OpenSourceTable()
{
    if (!m_pWorkspace || !m_pWorkspace->m_Workspace[0].userConnection)
        return FALSE;
    // The source-table list and its quote character are fetched only while the list is empty, so
    // later calls reuse the first result.
    if (m_pWorkspace->m_strSourceTableList.isEmpty()) {
        char16_t quote = 0;
        m_pWorkspace->GetQuoteDefaults(&m_pWorkspace->m_strSourceTableList, &quote);
        m_pWorkspace->m_chSourceQuote = quote;
    }
    return OpenTableOf(this, nullptr, TRUE);
}

BOOL CQuorvaneCtrl::CloseTable()
{
    // The HTML view goes to the blank page before the checks, so it is cleared even when no table
    // is open and FALSE is returned.
    if (CDocPane* doc = DocPane(); doc && doc->HasHtmlView())
        doc->m_htmlPane.Navigate(theApp.m_strBlankPagePath, 0);
    CTablePane* pane = TablePane();
    if (!pane || !pane->m_hBrowser)
        return FALSE;
    CloseTableView();
    return TRUE;
}

void CQuorvaneCtrl::CloseTableView()
{
    // The tree and the captions are cleared even without a table pane; only the pane's own cleanup
    // depends on it.
    CTablePane* pane = TablePane();
    if (pane)
        pane->CloseTable();
    ClearTree();
    ClearCaptions();
    if (pane) {
        pane->FreeColumnArrays();
        pane->ClearPickedColumns();
    }
    SetCaptionIcon(-1);
}

void CQuorvaneCtrl::ApplyColumnLayout(const tagCOLUMN_SETTING* columns, int pickedCount,
                                      int columnCount)
{
    // Lays the panes out with the given columns and six empty texts.
    QString texts[6];
    ShowTableInPanes(columns, pickedCount, columnCount, texts);
}

void CQuorvaneCtrl::ShowTableInPanes(const tagCOLUMN_SETTING* columns, int pickedCount,
                                     int columnCount, QString texts[6])
{
    CTablePane* pane = TablePane();
    // The early return comes before DoWaitCursor(1), so the wait cursor stays balanced with the
    // DoWaitCursor(-1) at the end.
    if (!pane || !pane->m_hBrowser || !m_pWorkspace)
        return;
    SQLBrowser* browser = pane->m_hBrowser;
    const char16_t quote = m_pWorkspace->m_chQuote;
    DoWaitCursor(1);
    int32_t n = 0;
    // Reads the column count n, resets the level of each column 1..n to 0, then clears the value
    // and new value of slot n+1, one past the last column.
    qv_SQLBrowserGetProperty(browser, SQLBROWSER_PROP_NBCOLS, 0, &n, quote);
    const int16_t none = 0;
    for (int32_t c = 1; c <= n; ++c)
        qv_SQLBrowserSetProperty(browser, SQLBROWSER_PROP_LEVEL, c, &none, quote);
    qv_SQLBrowserSetValue(browser, n + 1, nullptr, 0);
    qv_SQLBrowserSetNewValue(browser, n + 1, nullptr);
    pane->SetupColumns(columns, pickedCount, columnCount, texts, texts[5]);
    // Row-list columns are inserted only when the row list exists.
    if (pane->RowList())
        pane->InsertRowListColumns();
    // FillTree empties the tree and clears the root handle; it builds a tree only for an open
    // view, so the table's root is inserted below only when no view is open.
    FillTree();
    // The drill-down tree gets its root: the table, level 1, whose children are the values of
    // the first browse column (or, without one, whose rows are the table's).
    if (m_wndTree && !m_pWorkspace->HasOpenView()) {
        // The 1 is stored as the node's parameter, its level number, which OnBrowserNodeSelected
        // and the image lookup read back.
        m_hViewRootItem = m_wndTree->InsertNode(nullptr, TVI_LAST, 1,
                                                platform::u16ptr(pane->GetTableName()), -1, 0);
        if (m_hViewRootItem) {
            m_wndTree->SelectNode(m_hViewRootItem, TVGN_CARET);
            // The root has depth 0, so expanding it either lists the first browse column's values
            // or, with no picked columns, fetches the rows.
            ExpandSelectedNode(m_hViewRootItem, FALSE);
        }
    }
    DoWaitCursor(-1);
}

// ---- The drill-down tree of the table ----------------------------------------------------------

int CQuorvaneCtrl::RunSelect(SQLBrowser* browser, int growth, char16_t quote, int block)
{
    std::u16string statement;
    // Returns -1 when no statement is generated; otherwise the result of executing it, with growth
    // and block passed through.
    if (qv_SQLBrowserGenSelect(browser, statement, quote) <= 0)
        return -1;
    return qv_SQLBrowserExecCmd(browser, statement.c_str(), growth, block);
}

int CQuorvaneCtrl::RunLevelSelect(SQLBrowser* browser, int level, char16_t quote, int block)
{
    std::u16string statement;
    // Like RunSelect, but builds the select for one level and executes it with growth 0.
    if (qv_SQLBrowserGenLevelSelect(browser, level, statement, quote) <= 0)
        return -1;
    return qv_SQLBrowserExecCmd(browser, statement.c_str(), 0, block);
}

void CQuorvaneCtrl::SetBrowserPathValues(HTREEITEM item, int* depth)
{
    CTablePane* pane = TablePane();
    // Depth is set to -1 first, so every early return reports -1, which LoadBrowserChildNodes
    // takes as a signal to stop.
    if (depth)
        *depth = -1;
    if (!item || !m_wndTree || !pane || !pane->m_hBrowser)
        return;
    std::vector<HTREEITEM> path;
    for (HTREEITEM at = item; at; at = m_wndTree->GetParentNode(at))
        path.push_back(at);
    // path.back() is the root (depth 0); the item's depth is the path's length less one.
    const BOOL viewOpen = m_pWorkspace && m_pWorkspace->HasOpenView();
    char16_t label[kLabelUnits];
    // The root (k = 0) sets no value; the ancestor at depth k sets browse column k equal to its
    // label. Example: for an item at depth 2 the path is [item, parent, root]; k=1 gives column 1
    // = parent's label, k=2 gives column 2 = item's label, and depth is 2.
    for (size_t k = 1; k < path.size(); ++k) {
        HTREEITEM at = path[path.size() - 1 - k];
        // The label is cleared first, so a failed read sets an empty value rather than stale text.
        label[0] = 0;
        // At most kLabelUnits-1 units are read, leaving room for the terminator.
        m_wndTree->GetItemLabel(at, label, kLabelUnits - 1, viewOpen);
        qv_SQLBrowserSetValue(pane->m_hBrowser, int32_t(k), label, SQLOP_EQUAL);
        qv_SQLBrowserSetNewValue(pane->m_hBrowser, int32_t(k), label);
    }
    if (depth)
        *depth = int(path.size()) - 1;
}

void CQuorvaneCtrl::FillLevelItems(HTREEITEM parent, int levelNumber, BOOL replace)
{
    CTablePane* pane = TablePane();
    if (!m_wndTree || !parent || !pane || !pane->m_hBrowser)
        return;
    // With replace the old children are dropped; without it, a parent that already has children is
    // left untouched.
    if (replace)
        m_wndTree->DeleteChildNodes(parent);
    else if (m_wndTree->GetFirstChild(parent))
        return;
    // Rows are walked from last to first and each is inserted first, so the tree keeps row order:
    // rows 3, 2, 1 inserted end up as 1, 2, 3. Each label is the row's column 1, with null giving
    // an empty label.
    for (int32_t r = qv_SQLBrowserGetNbRows(pane->m_hBrowser); r >= 1; --r) {
        const char16_t* text = qv_SQLBrowserGetItem(pane->m_hBrowser, r, 1);
        m_wndTree->InsertNode(parent, TVI_FIRST, levelNumber, text ? text : u"", -1, 0);
    }
}

void CQuorvaneCtrl::LoadBrowserChildNodes(HTREEITEM item, BOOL skipRows)
{
    CTablePane* pane = TablePane();
    if (!item || !m_hViewRootItem || !pane || !pane->m_hBrowser || !m_pWorkspace)
        return;
    SQLBrowser* browser = pane->m_hBrowser;
    const char16_t quote = m_pWorkspace->m_chQuote;
    int depth = 0;
    // The root keeps depth 0 and sets no path values; any other node filters columns 1..depth by
    // its ancestors' labels.
    if (item != m_hViewRootItem)
        SetBrowserPathValues(item, &depth);
    const int picked = pane->GetPickedColumns();
    // Columns deeper than the node are cleared so a filter left by a deeper node selected earlier
    // does not narrow this query.
    for (int k = depth + 1; k <= picked; ++k) {
        qv_SQLBrowserSetValue(browser, k, nullptr, 0);
        qv_SQLBrowserSetNewValue(browser, k, nullptr);
    }
    if (depth < 0)
        return;
    // Rows are fetched at the last picked column's depth, or at any depth when nothing is picked.
    // Example with 2 picked: the root (depth 0) lists column 1 values; depth 1 lists column 2
    // values; depth 2 fetches rows.
    if ((depth == picked && picked > 0) || picked == 0) {
        if (skipRows)
            return;
        // Status and progress are set up before the fetch and torn down after it; StopProgress
        // also runs any request deferred until the query ended.
        pane->ClearContents(FALSE);
        SetRowFetched(0);
        SetQueryStatus(QUERYSTATUS_RUNNING);
        StartQueryProgress();
        const int result = QueryBrowserRows(browser, kRowGrowth, quote, 0);
        SetRowFetched(-1);
        SetQueryStatus(QUERYSTATUS_DONE);
        StopProgress();
        // The snapshot is taken and the row list filled only when the fetch returned a positive
        // result.
        if (result > 0) {
            pane->SetSnapShot(qv_SnapShotGet(m_pWorkspace->m_Workspace[0].userConnection));
            pane->FillRowList();
        }
        return;
    }
    // Children get level depth+2 because the root is level 1, so a node at depth d has level d+1.
    if (QueryBrowserLevel(browser, depth + 1, quote, kLevelBlock) > 0)
        FillLevelItems(item, depth + 2, TRUE);
}

void CQuorvaneCtrl::OnBrowserNodeSelected(HTREEITEM item)
{
    CTablePane* pane = TablePane();
    if (!item || !pane || !pane->m_hBrowser || !m_wndTree || !m_pWorkspace)
        return;
    pane->ClearContents(FALSE);
    if (auto* tabs = qobject_cast<CTableTabWnd*>(m_wndTableTab)) {
        tabs->SetTab(0, 0, pane->GetTableName());
        tabs->SetCurSel(0);
    }
    // The level is the number stored as the node's parameter when it was inserted.
    const int level = int(reinterpret_cast<intptr_t>(m_wndTree->GetNodeParam(item)));
    SetCaptionIcon(TreeViewLevelToImageIndex(level, 0, kLevelsPerCycle, m_pWorkspace->GetImageBase()));
    QString title;
    // Level 1 is the table root; level L of 2 or more is named after browse column L-1, i.e.
    // Columns()[L-2], whose pick order gives the column number. Example: level 3 reads
    // Columns()[1]. Any other level leaves the title empty.
    if (level == 1) {
        title = ResText(kBrowserRootTitleId);
    } else if (level >= 2 && pane->Columns() && level - 1 <= pane->ColumnCount()) {
        m_szText[0] = 0;
        qv_SQLBrowserGetProperty(pane->m_hBrowser, SQLBROWSER_PROP_COLNAME,
                                 pane->Columns()[level - 2].nPickOrder, m_szText,
                                 m_pWorkspace->m_chQuote);
        title = QString::fromUtf16(m_szText);
    }
    SetTreeCaptionTitle(title);
}

void CQuorvaneCtrl::PickTableColumns()
{
    CTablePane* pane = TablePane();
    // Column picking is not available while a view is open.
    if (!pane || !pane->m_hBrowser || (m_pWorkspace && m_pWorkspace->HasOpenView()))
        return;
    CColumnPickDialog dialog(this);
    dialog.m_hBrowser = pane->m_hBrowser;
    dialog.m_pOwner = this;
    int picked = 0, count = 0;
    // The dialog edits a copy of the column array; the layout is applied only on OK, so Cancel
    // leaves the pane's columns unchanged.
    dialog.m_pColumns = pane->CopyColumnArray(&picked, &count);
    dialog.m_nPickedColumns = picked;
    dialog.m_nColumns = count;
    if (DoModalDialog(&dialog) == platform::IDOK) {
        UpdateTopLevelWindow();
        ApplyColumnLayout(dialog.m_pColumns, dialog.m_nPickedColumns, dialog.m_nColumns);
    }
}

// ---- The table pane's commands --------------------------------------------------------------

CQuorvaneCtrl::TablePaneFacts CQuorvaneCtrl::GetTablePaneFacts() const
{
    // Without a table pane the default-constructed facts are returned.
    TablePaneFacts facts;
    if (const CTablePane* pane = TablePane()) {
        facts.hasRowBrowser = pane->m_hBrowser != nullptr;
        facts.hasSnapshot = pane->GetSnapShot() != nullptr;
        facts.columnCount = pane->ColumnCount();
        facts.selectedColumn = pane->GetSelectedColumn();
    }
    return facts;
}

BOOL CQuorvaneCtrl::ExecuteTablePaneCommand(UINT id)
{
    CTablePane* pane = TablePane();
    if (!pane)
        return id >= ID_TABLE_SHOW_ROW_LIST && id <= ID_TABLE_SHOW_HTML ? FALSE : TRUE;
    switch (id) {
    case ID_TABLE_ORDER_COLUMNS:
        pane->RunColumnOrderDialog(pane->RowList());
        break;
    case ID_TABLE_RELOAD_TAB:
        pane->ReloadCurrentTab();
        break;
    case ID_TABLE_PREV_ROW:
    case ID_TABLE_PREV_ROW2:
        pane->GoToPreviousRow();
        break;
    case ID_TABLE_NEXT_ROW:
    case ID_TABLE_NEXT_ROW2:
        pane->GoToNextRow();
        break;
    case ID_TABLE_FIRST_ROW:
        pane->GoToFirstRow();
        break;
    case ID_TABLE_LAST_ROW:
        pane->GoToLastRow();
        break;
    case ID_TABLE_SHOW_ROW_LIST:
    case ID_TABLE_SHOW_RECORD_LIST:
    case ID_TABLE_SHOW_PANE3:
    case ID_TABLE_SHOW_HTML:
        // The show commands return the pane's own result; every other id, unknown ones included,
        // returns TRUE.
        return pane->ShowSubPane(id);
    default:
        break;
    }
    return TRUE;
}

UINT CQuorvaneCtrl::GetTablePaneCommandState(UINT id)
{
    CTablePane* pane = TablePane();
    return pane ? pane->GetCommandState(id) : 1;
}

BOOL CQuorvaneCtrl::RunTableOperation(UINT id)
{
    switch (id) {
    case ID_FILE_OPEN_SOURCE_TABLE:
        return OpenSourceTable();
    case ID_FILE_OPEN_TABLE:
        return OpenTable(nullptr);
    case ID_TABLE_PICK_COLUMNS:
        PickTableColumns();
        return TRUE;
    default:
        // Any id other than these three returns FALSE.
        return FALSE;
    }
}
