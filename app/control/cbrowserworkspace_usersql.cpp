// The queries behind a node's tabs: the node's own user-defined SQL and the node commands of its
// query children. Either runs on the first record's connection under the progress protocol, and
// the rows become the table pane's snapshot with the column settings prepared for them.
#include "app/control/cbrowserworkspace.h"

#include "app/control/cquorvanectrl.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/control/progress.h"
#include "app/panes/cdocpane.h"
#include "app/panes/ctablepane.h"
#include "app/panes/ctabletabwnd.h"
#include "platform/hooks.h"
#include "platform/qtstring.h"
#include "vdf/qvs_vdf.h"

namespace {

constexpr uint32_t kResultShown = 0x1000;

void freeText(char16_t*& text)
{
    qv_Free(text);
    text = nullptr;
}

// A common-heap list with the '[' ']' quotes taken off each name; the list passed in is freed.
char16_t* unquotedList(char16_t* list)
{
    char16_t* out = Remove_QuotationsFromIdentifierList(list, u'[', u']');
    qv_Free(list);
    return out;
}

// The item's node when it has an entry, after the shown result was dropped: flags cleared, the
// table closed and its column arrays freed. NULL (nothing changed) for an invalid item.
ViewTreeNode* BeginRun(CBrowserWorkspace* ws, HTREEITEM item)
{
    if (!ws->IsValidItem(item) || !ws->m_pTreeCtrl)
        return nullptr;
    ViewTreeNode* node = ws->m_pTreeCtrl->GetNodeParam(item);
    if (!node || !node->entry)
        return nullptr;
    ws->SetFlags(0);
    if (CTablePane* pane = ws->TablePane()) {
        pane->CloseTable();
        pane->FreeColumnArrays();
    }
    return node;
}

// The pane forgets the previous result before a new query: its snapshot, its shown entry and
// the column texts of the last node command.
void ResetTablePane(CTablePane* pane, tagDEF_ENTRY* shown)
{
    if (!pane)
        return;
    pane->SetAuxText(QString());
    pane->SetQueryEntryId(shown->ID);
    pane->SetOwnedBuffer(nullptr);
    pane->m_pShownEntry = shown;
    freeText(pane->m_pszKeyColumns);
    freeText(pane->m_pszOutputColumns);
    freeText(pane->m_pszColumnTypes);
    pane->SetSnapShot(nullptr);
}

// Shows the row list after the query for leaf bits 0x1 and 0x4, else the record list for 0x2.
void ShowResultList(CTablePane* pane, int32_t leaf)
{
    if (!pane)
        return;
    if (leaf & 0x5)
        pane->ShowSubPane(CTablePane::SubRowList);
    else if (leaf & 0x2)
        pane->ShowSubPane(CTablePane::SubRecordList);
}

// The query protocol on the first record's connection; the snapshot goes to the pane. A
// statement that failed gets the data source's message, so that an empty pane is not taken for
// an empty result.
void RunIntoPane(CBrowserWorkspace* ws, CTablePane* pane, const char16_t* sql)
{
    const int32_t connection = ws->m_Workspace[0].userConnection;
    if (!connection)
        return;
    const QString text = sql ? platform::toQString(sql) : QString();
    SnapShot* rows = RunQueryUnderProtocol(ws->m_pCtrl, connection, text, nullptr);
    if (rows)
        ws->SetFlags(kResultShown);
    if (pane)
        pane->SetSnapShot(rows);
    else
        qv_SnapShotRelease(rows);
    if (rows || text.trimmed().isEmpty())
        return;
    QString caption;
    const QString message = DataSourceMessage(&caption);
    if (message.isEmpty())
        return;
    if (ws->m_pCtrl)
        ws->m_pCtrl->ShowMessageBox(message, caption, platform::MB_OK | platform::MB_ICONERROR);
    else
        platform::showMessage(platform::u16ptr(message), platform::u16ptr(caption),
                              platform::MB_OK | platform::MB_ICONERROR);
}

// With no rows the record display follows the tree; otherwise the document pane follows the new
// result when the entry asks for it or the current row lies past the node's own row.
void FinishRun(CBrowserWorkspace* ws, CTablePane* pane, const tagDEF_ENTRY* entry)
{
    if (!pane || pane->GetRowCount() <= 0) {
        if (ws->m_pCtrl)
            ws->m_pCtrl->SyncRecordWithTree();
        return;
    }
    if ((entry->LeafNode & 0x4) || pane->GetCurrentRow() + 1 > pane->GetNodeRowNumber()) {
        CDocPane* doc = ws->m_pCtrl ? ws->m_pCtrl->DocPane() : nullptr;
        if (doc && doc->m_nBusy > 0)
            --doc->m_nBusy;
        pane->UpdateRecordDisplay();
    }
}

}  // namespace

BOOL CBrowserWorkspace::RunUserDefinedSql(HTREEITEM item)
{
    ViewTreeNode* node = BeginRun(this, item);
    if (!node)
        return FALSE;
    tagDEF_ENTRY* entry = node->entry;
    CTablePane* pane = TablePane();

    const QString flag = CViewDefinition::GetEntryProp_UserDefinedSQLFlag(entry).trimmed();
    const QString sql = CViewDefinition::GetEntryProp_UserDefinedSQL(entry).trimmed();
    const QString shownName = CViewDefinition::GetEntryProp_Definition(entry);
    if (!sql.isEmpty() && flag == QLatin1String("ON")) {
        ResetTablePane(pane, entry);
        // The statement is the view definition author's own and runs as written.
        RunIntoPane(this, pane, platform::u16ptr(sql));
        ShowResultList(pane, entry->LeafNode);
        if (pane && pane->GetSnapShot()) {
            pane->BuildColumnArray(nullptr, 0, nullptr, m_strColumnTexts);
            if (m_pCtrl)
                m_pCtrl->RefreshSearchResults();
            pane->SetShownEntryId(entry->ID);
            pane->SetShownEntryName(shownName);
        }
    }
    FinishRun(this, pane, entry);
    return TRUE;
}

BOOL CBrowserWorkspace::RunNodeCommand(HTREEITEM item, tagDEF_ENTRY* child)
{
    ViewTreeNode* node = BeginRun(this, item);
    if (!node)
        return FALSE;
    CTablePane* pane = TablePane();
    if (!child) {
        if (CTableTabWnd* tabs = TabWnd()) {
            tabs->SetTab(0, 0, QString());
            tabs->SetCurSel(0);
        }
        return FALSE;
    }

    // Identifiers are quoted by the database module's generator and the key values of the rows
    // above go in as literals formatted for their column types; no text is spliced here.
    char16_t* statement = GenerateSelectStmt(child, m_chQuote);
    if (statement)
        qv_StrRmLeadEndSpaces(statement);
    statement = qvwn_BuildCommand_NodeID(child, statement);
    statement = qvwt_BuildCommand(node, statement);

    ResetTablePane(pane, child);
    RunIntoPane(this, pane, statement);
    qv_Free(statement);
    ShowResultList(pane, child->LeafNode);

    if (pane && pane->GetSnapShot()) {
        char16_t* display = nullptr;
        if (GetEntryTypeID(child) == 1) {
            if (child->Definition && *child->Definition)
                display = qv_ConcatStr(child->Definition, nullptr, 0);
        } else {
            display = unquotedList(GetNames_DisplayColumns(child));
            pane->m_pszKeyColumns = unquotedList(GetNames_KeyColumns(child));
            pane->m_pszOutputColumns = unquotedList(GetNames_OutputColumns(child));
            pane->m_pszColumnTypes = unquotedList(GetTypes_OutputColumns(child));
        }
        pane->BuildColumnArray(nullptr, 0, display, m_strColumnTexts);
        if (m_pCtrl)
            m_pCtrl->RefreshSearchResults();
        pane->SetShownEntryId(child->ID);
        pane->SetShownEntryName(CViewDefinition::GetEntryProp_Name(child));
        qv_Free(display);
    }
    FinishRun(this, pane, child);
    return TRUE;
}
