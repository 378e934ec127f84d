// The control's commands: what each command id does, whether it is enabled or marked, and the
// command strings of menus, tooltips and the status prompt.
#include "app/control/cquorvanectrl.h"

#include "app/control/cbrowserworkspace.h"
#include "app/control/ccmdui.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/control/syscolors.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/res/commandids.h"
#include "app/res/stringtable.h"
#include "common/qvs_common.h"
#include "platform/qtstring.h"

namespace {

// State bits returned by GetCommandState: 1 means disabled, 8 means marked, and 0 means enabled
// and unmarked. Results are built by OR-ing EnabledIf and MarkedIf, so EnabledIf(false) |
// MarkedIf(true) gives 9, a disabled but checked item.
constexpr UINT kDisabled = 1;
constexpr UINT kMarked = 8;

// Gives the disabled bit only when the condition fails, so a true condition adds nothing and the
// item stays enabled.
constexpr UINT EnabledIf(bool condition)
{
    return condition ? 0 : kDisabled;
}

constexpr UINT MarkedIf(bool condition)
{
    return condition ? kMarked : 0;
}

// One row of the theme table, pairing a command id with the pane colour that command applies.
struct ThemeColor {
    UINT id;
    COLORREF color;
};

// Pane colours of the colour themes; 520 follows the system and is answered apart.
constexpr ThemeColor kThemeColors[] = {
    {521, 0xFFE8C8}, {522, 0xB9FAE3}, {523, 0xFFDDDD}, {524, 0xD7F6F5}, {525, 0xF8C9FF},
    {526, 0xADDEFF}, {527, 0xF1F1F1}, {558, 0xB9FAE3}, {559, 0xB9FAE3}, {560, 0xB9FAE3},
    {561, 0xFFE4BD}, {562, 0xFFE4BD}, {563, 0xFFE4BD}, {564, 0xFFC9C9}, {565, 0xFFC9C9},
    {566, 0xB9FAE3}, {567, 0x67FFFF}, {568, 0xF8C9FF}, {574, 0xFFC9C9}, {575, 0x67FFFF},
    {576, 0xFAFAFA},
};

// Accepts the system-colour command and each of the 21 ids in kThemeColors, found by a linear
// scan. ExecuteCommand and GetCommandState call it only in their default branches, after every
// explicit case has been tried.
bool IsThemeCommand(UINT id)
{
    if (id == ID_VIEW_COLOR_SYSTEM)
        return true;
    for (const ThemeColor& theme : kThemeColors) {
        if (theme.id == id)
            return true;
    }
    return false;
}

}  // namespace

// The system-colour command is answered with the current system window colour instead of a fixed
// value, so that theme follows the platform. Ids not in the table give 0.
COLORREF CQuorvaneCtrl::ThemePaneColor(UINT id)
{
    if (id == ID_VIEW_COLOR_SYSTEM)
        return SysColorRef(SysColor::Window);
    for (const ThemeColor& theme : kThemeColors) {
        if (theme.id == id)
            return theme.color;
    }
    return 0;
}

// The buffer is zero-filled and sized by QV_SETTING_TEXT_SIZE. When qv_GetCurrentURL reports
// failure, an empty QString is returned instead of whatever the buffer holds.
QString CQuorvaneCtrl::ReadStartPageSetting()
{
    char16_t buffer[QV_SETTING_TEXT_SIZE] = {};
    if (!qv_GetCurrentURL(buffer))
        return QString();
    return platform::toQString(buffer);
}

// Returns TRUE unless a command's own step reports failure. Commands that only toggle state leave
// result at TRUE, and a few branches return the callee's value directly instead of reaching the
// end.
BOOL CQuorvaneCtrl::ExecuteCommand(UINT id)
{
    BOOL result = TRUE;
    switch (id) {
    case ID_HELP_ABOUT:
        break;
    case ID_TOOLS_ODBC_ADMIN:
        RunOdbcAdministrator();
        break;
    case ID_FILE_CLOSE_ALL:
        // Without a workspace this yields FALSE. The && also turns the workspace's answer into a
        // plain 0 or 1.
        result = m_pWorkspace && m_pWorkspace->CloseAll();
        break;
    case ID_FILE_OPEN_SOURCE_TABLE:
    case ID_FILE_OPEN_TABLE:
    case ID_TABLE_PICK_COLUMNS:
        result = RunTableOperation(id);
        break;
    case ID_FILE_CONNECT:
        // Connect's result is compared with 0, so any nonzero return counts as success.
        result = m_pWorkspace && m_pWorkspace->Connect(TRUE) != 0;
        break;
    case ID_FILE_DISCONNECT:
        result = m_pWorkspace && m_pWorkspace->CloseConnection();
        break;
    case ID_FILE_OPEN_VIEW_DEFINITION:
        result = m_pWorkspace ? m_pWorkspace->OpenViewDefinition() : FALSE;
        break;
    case ID_FILE_CLOSE_VIEW:
        // With no workspace there is nothing to close and the command still succeeds, unlike the
        // close-all and connect branches above.
        if (m_pWorkspace && !m_pWorkspace->CloseView(TRUE))
            result = FALSE;
        break;
    case ID_FILE_CLOSE_TABLE:
        if (!CloseTable())
            result = FALSE;
        break;
    case ID_RESERVED_414:
        result = m_pWorkspace ? m_pWorkspace->ReservedFalse() : FALSE;
        break;
    case ID_RESERVED_447:
        if (m_pWorkspace)
            m_pWorkspace->ReservedFalse();
        break;
    case ID_RESERVED_458:
        result = FALSE;
        break;
    case ID_VIEW_TRANSLATION_ZEM:
    case ID_VIEW_TRANSLATION_YLN:
    case ID_VIEW_TRANSLATION_WXDB:
    case ID_VIEW_COMPARE_TRANSLATIONS: {
        // Stores the number that GetCommandState compares again to mark the chosen entry. This
        // command gives 2, the next 1, the third 3, and the compare command 4.
        theApp.m_nTranslation = id == ID_VIEW_TRANSLATION_ZEM    ? 2
                                : id == ID_VIEW_TRANSLATION_YLN  ? 1
                                : id == ID_VIEW_TRANSLATION_WXDB ? 3
                                                                 : 4;
        // The compare command also points the workspace at index.htm before the reload, so the
        // reload shows that page rather than the current one.
        if (id == ID_VIEW_COMPARE_TRANSLATIONS)
            SetWorkspaceCurrentPage(QStringLiteral("index.htm"));
        result = ReloadPage();
        // Re-running the current font command runs the current colour command in turn. After a
        // translation switch the page is reloaded, then font and theme are applied again, and the
        // result of this re-run is ignored.
        ExecuteCommand(theApp.m_bSmallFont ? ID_VIEW_SMALL_FONT : ID_VIEW_BIG_FONT);
        break;
    }
    case ID_VIEW_READ_ALOUD:
        ToggleReadAloud();
        break;
    case ID_VIEW_SEARCH_BIBLE:
        ToggleSearchPane();
        break;
    case ID_TABLE_ORDER_COLUMNS:
    case ID_TABLE_RELOAD_TAB:
    case ID_TABLE_PREV_ROW:
    case ID_TABLE_PREV_ROW2:
    case ID_TABLE_NEXT_ROW:
    case ID_TABLE_NEXT_ROW2:
    case ID_TABLE_FIRST_ROW:
    case ID_TABLE_LAST_ROW:
        ExecuteTablePaneCommand(id);
        break;
    case ID_TABLE_SHOW_ROW_LIST:
    case ID_TABLE_SHOW_RECORD_LIST:
    case ID_TABLE_SHOW_PANE3:
    case ID_TABLE_SHOW_HTML:
        // These four return the table pane's answer directly, whereas the block above drops it and
        // reports TRUE.
        return ExecuteTablePaneCommand(id);
    case ID_DOC_DELETE:
        // The tree's Delete is swallowed; the table pane's row list keeps its own.
        if (m_pWorkspace && m_pWorkspace->IsTreeFocused())
            break;
        if (m_wndTablePane && m_wndTablePane->isAncestorOf(FocusedWindow()))
            break;
        // Reached only when neither the tree nor the table pane holds focus, matching
        // GetCommandState's answer for the same id.
        result = ExecuteDocPaneCommand(id);
        break;
    case ID_VIEW_TREE_PANE:
        ToggleTreePane();
        break;
    case ID_PANE_COLLAPSE_TREE:
        ToggleCollapsePane(PaneKindTree);
        break;
    case ID_PANE_COLLAPSE_TABLE:
        ToggleCollapsePane(PaneKindTable);
        break;
    case ID_VIEW_LARGE_ICONS:
        SetLargeIcons(!m_bLargeIcons);
        break;
    case ID_PANE_CAPTION_ALT:
        SetCaptionVariant(!IsCaptionVariant());
        break;
    case ID_DOC_PANE_MAXIMIZE_TOGGLE:
        // Only a docked pane that can float has a size to toggle. The splitter position picks the
        // direction: with the row splitter's top at or above the left pane's top the pane is
        // restored, otherwise it is maximised.
        if (CanDocPaneFloat() && !IsDocPaneFloating())
            ExecuteDocPaneWindowCommand(m_rcRowSplitter.top <= m_rcLeftPane.top ? ID_DOC_PANE_RESTORE
                                                                                 : ID_DOC_PANE_MAXIMIZE);
        break;
    case ID_DOC_PANE_SHOW_TOGGLE:
        if (CanDocPaneFloat() && !IsDocPaneFloating())
            ExecuteDocPaneWindowCommand((m_dwHiddenSlots & 0x4000000) ? ID_DOC_PANE_RESTORE
                                                                       : ID_DOC_PANE_HIDE);
        break;
    case ID_TREE_EXPAND_NODE:
        ExpandSelectedNode(m_wndTree ? m_wndTree->GetCurrentNode() : nullptr, FALSE);
        break;
    case ID_TREE_COLLAPSE_NODE:
        CollapseSelectedNode();
        break;
    case ID_TREE_EXPAND_ALL:
        ExpandAllNodes();
        break;
    case ID_VIEW_NODE_NAMES:
        SetShowNodeNames(!m_bShowNodeNames);
        break;
    case ID_DOC_SHOW_RECORD_LIST:
    case ID_DOC_SHOW_VIEWER:
        ExecuteDocPaneCommand(id);
        break;
    case ID_PANE_NEXT:
        FocusNextPane();
        break;
    case ID_PANE_PREVIOUS:
        FocusPreviousPane();
        break;
    case ID_TREE_REFRESH_NODE:
        // Without a workspace the refresh fails. Without a tree, a null node is passed to
        // RefreshNode.
        result = m_pWorkspace ? m_pWorkspace->RefreshNode(m_wndTree ? m_wndTree->GetCurrentNode() : nullptr)
                              : FALSE;
        break;
    case ID_TABLE_COLUMN_MENU:
        ShowPopupMenu(11, 0);
        break;
    case ID_RESERVED_494:
        ShowPopupMenu(9, 0);
        break;
    case ID_RESERVED_495:
    case ID_RESERVED_496:
        return ExecuteDocPaneCommand(id);
    case ID_SEARCH_COPY_VERSE:
    case ID_SEARCH_COPY_ALL:
    case ID_SEARCH_EXPORT_HTML:
        ExecuteSearchPaneCommand(id);
        break;
    case ID_VIEW_SMALL_FONT:
    case ID_VIEW_BIG_FONT:
        // Stores 1 for the small-font command and 0 for the big one, then re-runs the current
        // colour command so the theme is applied again after the font change.
        theApp.m_bSmallFont = id == ID_VIEW_SMALL_FONT ? 1 : 0;
        ExecuteCommand(theApp.m_nCurrentColorCommand);
        break;
    case ID_DOC_PANE_MAXIMIZE:
    case ID_DOC_PANE_RESTORE:
    case ID_DOC_PANE_HIDE:
    case ID_DOC_PANE_FLOAT:
    case ID_DOC_PANE_LAYOUT_2:
    case ID_DOC_PANE_LAYOUT_4:
    case ID_DOC_PANE_LAYOUT_8:
        ExecuteDocPaneWindowCommand(id);
        break;
    // These ids leave result at TRUE, so they never reach the default branch's theme test or the
    // document pane.
    case 401: case 403: case 408: case 410: case 412: case 416: case 421: case 422: case 423:
    case 424: case 431: case 434: case 439: case 448: case 459: case 461: case 462: case 465:
    case 466: case 467: case 468: case 469: case 478: case 486: case 487: case 488: case 489:
    case 501: case 502: case 503: case 504: case 505: case 506: case 507: case 508: case 509:
    case 510: case 511: case 512: case 513: case 514: case 599: case ID_RESERVED_65089:
        break;  // reserved: accepted without an effect
    default:
        // A theme command records itself as the current colour command, which the font commands
        // re-run later. It then sets the control's pane colour and passes the id on for the
        // workspace's own theme.
        if (IsThemeCommand(id)) {
            theApp.m_nCurrentColorCommand = id;
            SetPaneColor(ThemePaneColor(id));
            ApplyWorkspaceColorTheme(id);
            break;
        }
        // Every other id goes to the document pane, whose return value becomes the result.
        return ExecuteDocPaneCommand(id);
    }
    return result;
}

// Splits ids into three ranges. Below 100 an id is a column number, marked when it equals the
// table pane's selected column. Ids outside 400–682 are answered by the document pane, and the
// rest are answered here from facts gathered once per call. Example: id 3 with selectedColumn 3
// gives 8, enabled and marked.
UINT CQuorvaneCtrl::GetCommandState(UINT id)
{
    const TablePaneFacts table = GetTablePaneFacts();
    if (id < 100)
        return MarkedIf(int(id) == table.selectedColumn);
    if (id < 400 || id > 682)
        return GetDocPaneCommandState(id);

    const DocPaneFacts doc = GetDocPaneFacts();
    const bool viewOpen = m_pWorkspace && m_pWorkspace->HasOpenView();
    // The connection is read from the first workspace entry only, and a zero userConnection counts
    // as not connected.
    const bool connected = m_pWorkspace && m_pWorkspace->m_Workspace[0].userConnection != 0;
    const bool canFloat = CanDocPaneFloat();
    const bool floating = canFloat && IsDocPaneFloating();
    const bool hasColumns = table.columnCount > 0;
    // editorMode is set when either of the mode's two low bits is set. showsViewer needs the top
    // bit and also an existing viewer window.
    const bool editorMode = (doc.mode & 0x3) != 0;
    const bool showsViewer = (doc.mode & 0x80000000u) && doc.viewerWindow;
    const HTREEITEM current = m_wndTree ? m_wndTree->GetCurrentNode() : nullptr;

    switch (id) {
    case 400: case 401: case 408: case 413: case 414: case 435: case 436: case 437: case 450:
    case 491: case 492: case 597: case 598: case 402: case 403: case 410: case 412: case 447:
    case 422: case 417: case 459: case 494:
        // Fixed answer: enabled and unmarked, whatever the facts above say.
        return 0;
    case 409: case 416: case 421: case 423: case 431: case 458: case 510: case 511:
        return kDisabled;
    case ID_FILE_OPEN_SOURCE_TABLE:
    case ID_FILE_OPEN_TABLE:
        return EnabledIf(connected);
    case ID_FILE_DISCONNECT:
        // Disconnecting is offered only while connected and with no view open.
        return EnabledIf(connected && !viewOpen);
    case ID_FILE_CLOSE_VIEW:
    case 424:
        return EnabledIf(viewOpen);
    case ID_FILE_CLOSE_TABLE:
    case ID_TABLE_PICK_COLUMNS:
        // Needs a row browser in the table pane and no open view.
        return EnabledIf(table.hasRowBrowser && !viewOpen);
    case ID_VIEW_TRANSLATION_ZEM:
        return MarkedIf(theApp.m_nTranslation == 2);
    case ID_VIEW_TRANSLATION_YLN:
        return MarkedIf(theApp.m_nTranslation == 1);
    case ID_VIEW_TRANSLATION_WXDB:
        return MarkedIf(theApp.m_nTranslation == 3);
    case ID_VIEW_COMPARE_TRANSLATIONS:
        return MarkedIf(theApp.m_nTranslation == 4);
    case ID_VIEW_READ_ALOUD:
        return MarkedIf(m_bReadAloud);
    case ID_VIEW_SEARCH_BIBLE:
        return MarkedIf(m_bSearchPaneShown);
    case ID_VIEW_TREE_PANE:
        return MarkedIf(m_bTreePaneShown);
    case ID_VIEW_LARGE_ICONS:
        return MarkedIf(m_bLargeIcons);
    case ID_PANE_CAPTION_ALT:
        return MarkedIf(IsCaptionVariant());
    case ID_VIEW_NODE_NAMES:
        return MarkedIf(m_bShowNodeNames);
    case 473:
        // These three mark the pane-style bits 0x200, 0x400 and 0x800, which ToggleCollapsePane
        // sets and clears together with a slot bit.
        return MarkedIf(m_dwPaneStyle & 0x200);
    case 474:
        return MarkedIf(m_dwPaneStyle & 0x400);
    case 475:
        return MarkedIf(m_dwPaneStyle & 0x800);
    case 478:
        // Marked while bit 0x1000000 of m_dwHiddenSlots is clear. ToggleTreePane clears that bit
        // when it shows the tree pane and sets it when it hides it, so the mark follows the tree
        // pane.
        return MarkedIf(!(m_dwHiddenSlots & 0x1000000));
    case ID_DOC_PANE_MAXIMIZE_TOGGLE:
        // A floating (or fixed) pane has no size to toggle: disabled and unmarked.
        if (!canFloat || floating)
            return kDisabled;
        return MarkedIf(m_rcRowSplitter.top > m_rcLeftPane.top);
    case ID_DOC_PANE_SHOW_TOGGLE:
        // Both bits are combined. A pane that can float, is not floating and has bit 0x4000000
        // clear gives 0 | 8 = 8, enabled and marked; a floating pane with the bit set gives 1 | 0
        // = 1.
        return EnabledIf(canFloat && !floating) | MarkedIf(!(m_dwHiddenSlots & 0x4000000));
    case 590: case 591: case 592:
        return EnabledIf(canFloat);
    case ID_DOC_PANE_FLOAT:
        return EnabledIf(canFloat) | MarkedIf(floating);
    case ID_DOC_PANE_LAYOUT_2:
    case ID_DOC_PANE_LAYOUT_4:
    case ID_DOC_PANE_LAYOUT_8: {
        // A layout is marked only for a docked pane whose m_nBottomArrangement equals 2, 4 or 8
        // for the three commands. While floating, none is marked, though all three stay enabled.
        const int arrangement = id == ID_DOC_PANE_LAYOUT_2 ? 2 : id == ID_DOC_PANE_LAYOUT_4 ? 4 : 8;
        return EnabledIf(canFloat) |
               MarkedIf(canFloat && !floating && m_nBottomArrangement == arrangement);
    }
    case ID_VIEW_SMALL_FONT:
        return MarkedIf(theApp.m_bSmallFont != 0);
    case ID_VIEW_BIG_FONT:
        return MarkedIf(theApp.m_bSmallFont == 0);
    case ID_VIEW_COLOR_DEEP_BLUE3:
    case ID_VIEW_COLOR_DEEP_GREEN3:
        // Marked by comparing the id with the stored current colour command.
        return MarkedIf(theApp.m_nCurrentColorCommand == id);
    case 443: case 444:
        return EnabledIf(table.hasRowBrowser || viewOpen);
    case 446:
        // The states from here to 681 all need a nonzero requested mode in the document pane. Each
        // then narrows it by editor mode, viewer display or editability.
        return EnabledIf(doc.requestedMode != 0 || editorMode);
    case 448:
        return EnabledIf(doc.requestedMode != 0 && !doc.editable);
    case 460:
        return EnabledIf(doc.requestedMode != 0 && (editorMode || showsViewer));
    case 461: case 462:
        return EnabledIf(doc.requestedMode != 0 && showsViewer);
    case 681:
        return EnabledIf(doc.requestedMode != 0 && editorMode);
    case 463: case 505: case 530: case 531: case 532: case 533: case 680: case 682:
        return EnabledIf(doc.editable);
    case 504:
        return EnabledIf(doc.editable && doc.modified);
    case 503:
        // Offered only with a view open, a read-only document that has a rich-edit window, and
        // none of the mode bits 0x1000000, 0x2000000 or 0x4000000 set.
        return EnabledIf(viewOpen && !doc.editable && doc.richEditWindow &&
                         !(doc.mode & 0x1000000) && !(doc.mode & 0x6000000));
    case ID_DOC_DELETE:
        // Mirrors ExecuteCommand: with the tree focused the delete is disabled, inside the table
        // pane it takes that pane's state for its id 507, and otherwise it is enabled.
        if (m_pWorkspace && m_pWorkspace->IsTreeFocused())
            return kDisabled;
        if (m_wndTablePane && m_wndTablePane->isAncestorOf(FocusedWindow()))
            return GetTablePaneCommandState(507);
        return 0;
    case 465: case 466:
        // Needs a current tree node that the workspace also accepts as a valid item.
        return EnabledIf(current && m_pWorkspace && m_pWorkspace->IsValidItem(current));
    case 481: case 482: case 483:
        return EnabledIf(viewOpen || table.hasRowBrowser);
    case 485:
        return EnabledIf(table.hasSnapshot && hasColumns);
    case 433: case 434: case 468: case 469: case 487: case 489:
        return EnabledIf((table.hasRowBrowser || table.hasSnapshot) && hasColumns);
    case 439: case 467: case 486: case 488:
        return EnabledIf(table.hasSnapshot && hasColumns);
    case 509:
        return EnabledIf(table.hasSnapshot);
    case ID_TREE_REFRESH_NODE:
        return EnabledIf(current != nullptr);
    case ID_DOC_SHOW_RECORD_LIST:
        return MarkedIf(doc.htmlShown);
    case ID_DOC_SHOW_VIEWER:
        return MarkedIf(doc.viewerChosen);
    case 495: case 496:
        return GetDocPaneCommandState(id);
    case 497: case 498: case 499: case 502: case 507: case 512: case 513: case 514:
    case 581: case 582: case 583: case 584:
        return GetTablePaneCommandState(id);
    case 501: {
        const HTREEITEM selected = m_pWorkspace ? m_pWorkspace->GetSelectedItem() : nullptr;
        // Enabled only when the workspace's selected item is a root folder and the first workspace
        // entry's viewKind is exactly 0x2000. Ids 506 and 508 below drop the viewKind test.
        return EnabledIf(m_pWorkspace && m_pWorkspace->IsRootFolder(selected) &&
                         m_pWorkspace->m_Workspace[0].viewKind == 0x2000);
    }
    case 506: case 508: {
        const HTREEITEM selected = m_pWorkspace ? m_pWorkspace->GetSelectedItem() : nullptr;
        return EnabledIf(m_pWorkspace && m_pWorkspace->IsRootFolder(selected));
    }
    case ID_SEARCH_COPY_VERSE:
    case ID_SEARCH_COPY_ALL:
    case ID_SEARCH_EXPORT_HTML:
        return EnabledIf(SearchPaneHasSelectedHit());
    default:
        // Theme ids that no case above names are enabled and unmarked. Any other id falls through
        // to the document pane.
        if (IsThemeCommand(id))
            return 0;
        return GetDocPaneCommandState(id);
    }
}

// Turns the state bits into calls on a command UI object: the mark becomes a check of 1 or 0, and
// the disabled bit is inverted for Enable, so state 9 gives a check of 1 and Enable(0). A null
// object is ignored.
void CQuorvaneCtrl::UpdateCommandUI(CCmdUI* ui)
{
    if (!ui)
        return;
    const UINT state = GetCommandState(ui->m_nID);
    ui->SetCheck((state & kMarked) ? 1 : 0);
    ui->Enable(1 - BOOL(state & kDisabled));
}

// Loads the string stored under the command id itself. An empty or missing string becomes a single
// space, so callers always get non-empty text.
QString CQuorvaneCtrl::GetPromptString(UINT id) const
{
    QString text;
    LoadResString(id, text);
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

// Menu text is stored 500 ids above the command, so command 450 reads string 950. As with the
// prompt, an empty result becomes a single space.
QString CQuorvaneCtrl::GetMenuItemText(UINT id) const
{
    QString text;
    LoadResString(id + 500, text);
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

// Acts only when the tree pane flag is off. It sets the flag to 1 so that ToggleTreePane flips it
// back to 0 and runs its hiding path, which applies the hidden-slot bit and the collapsed splitter
// to a pane recorded as hidden. A shown pane is left untouched.
void CQuorvaneCtrl::RestoreTreePaneState()
{
    if (m_bTreePaneShown)
        return;
    m_bTreePaneShown = 1;
    ToggleTreePane();
}

void CQuorvaneCtrl::ApplyWorkspaceColorTheme(UINT id)
{
    if (m_pWorkspace)
        m_pWorkspace->ApplyColorTheme(id);
}

// Only stores the page name without showing it, whereas ShowWorkspacePage below also shows it at
// once. Without a workspace both do nothing.
void CQuorvaneCtrl::SetWorkspaceCurrentPage(const QString& page)
{
    if (m_pWorkspace)
        m_pWorkspace->m_strCurrentPage = page;
}

void CQuorvaneCtrl::ShowWorkspacePage(const QString& page)
{
    if (!m_pWorkspace)
        return;
    m_pWorkspace->m_strCurrentPage = page;
    m_pWorkspace->ShowCurrentPage(FALSE);
}
