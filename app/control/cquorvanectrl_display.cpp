// The control's display switches: tree pane, collapsed panes, caption variant, tree image size,
// node names, read-aloud pages, the search rollup, page reloads and tab stepping.
#include "app/control/cquorvanectrl.h"

#include "app/control/cbrowserworkspace.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/control/screenplacement.h"
#include "app/panes/ctablepane.h"
#include "app/panes/ctabletabwnd.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/res/stringtable.h"
#include "db/qvs_db.h"
#include "platform/qtstring.h"
#include "vdf/qvs_vdf.h"

#include <QApplication>
#include <QTreeWidget>

namespace {

// String table id of the label given to level 1 of the table's tree in UpdateNodeLabel.
constexpr UINT kBrowserRootTitleId = 10024;
constexpr int kColumnNameUnits = 512;  // the browser writes at most 128 units

}  // namespace

// The flag is flipped first and the branch follows the new state; the splitter width is measured
// before any change so hiding keeps it. Showing clears bit 0x1000000 and restores the saved
// splitter rect. Hiding sets that bit, clears 0x2000000 and moves the splitter to the left edge
// with its width kept, so 200–204 becomes 0–4. The layout is recalculated and the control
// repainted at once.
BOOL CQuorvaneCtrl::ToggleTreePane()
{
    m_bTreePaneShown = !m_bTreePaneShown;
    const LONG width = m_rcColumnSplitter.right - m_rcColumnSplitter.left;
    if (m_bTreePaneShown) {
        m_dwHiddenSlots &= ~0x1000000u;
        m_rcColumnSplitter = m_rcSavedColumnSplitter;
    } else {
        m_dwHiddenSlots |= 0x1000000u;
        m_dwHiddenSlots &= ~0x2000000u;
        m_rcColumnSplitter.left = 0;
        m_rcColumnSplitter.right = width;
    }
    RecalcLayout();
    repaint();
    return TRUE;
}

// Maps the pane kind to a style bit (0x4000 to 0x200, 0x8000 to 0x400, 0x10000 to 0x800) and its
// slot to a second bit, then toggles both together: a set style bit clears both, otherwise both
// are set. An unknown kind or slot returns FALSE and changes nothing.
BOOL CQuorvaneCtrl::ToggleCollapsePane(uint32_t kind)
{
    uint32_t paneBit = 0;
    switch (kind) {
    case 0x4000: paneBit = 0x200; break;
    case 0x8000: paneBit = 0x400; break;
    case 0x10000: paneBit = 0x800; break;
    default: return FALSE;
    }
    uint32_t slotBit = 0;
    switch (GetPaneSlot(kind)) {
    case PaneSlotLeft: slotBit = 0x20000; break;
    case PaneSlotSecond: slotBit = 0x40000; break;
    case PaneSlotBottom: slotBit = 0x80000; break;
    default: return FALSE;
    }
    if (m_dwPaneStyle & paneBit)
        m_dwPaneStyle &= ~(paneBit | slotBit);
    else
        m_dwPaneStyle |= paneBit | slotBit;
    RecalcLayout();
    return TRUE;
}

void CQuorvaneCtrl::SetCaptionVariant(BOOL on)
{
    // The caption is invalidated with its present shape; the next paint draws the new one.
    RECT caption{};
    const RECT client = ClientRect();
    m_bTreeImageArea = 0;  // the whole caption, icon area included
    // If no slot rect is found, the partial invalidation is skipped, but the final update() still
    // repaints the whole control.
    if (GetSlotRect(client, &caption, GetPaneSlot(PaneKindTree)))
        update(QRect(caption.left, caption.top, caption.right - caption.left,
                     caption.bottom - caption.top));
    m_bTreeImageArea = on;
    RecalcLayout();
    update();
}

// Measures a row from the first top-level item. On an empty tree a blank item is inserted only to
// be measured, and it is deleted before returning. An invalid or zero-height rect falls back to
// sizeHintForRow(0), and the result is never negative; without a tree it is 0.
int CQuorvaneCtrl::MeasureTreeItemHeight()
{
    if (!m_wndTree)
        return 0;
    QTreeWidgetItem* item = m_wndTree->topLevelItemCount() ? m_wndTree->topLevelItem(0) : nullptr;
    QTreeWidgetItem* temporary = nullptr;
    if (!item) {
        temporary = new QTreeWidgetItem(m_wndTree, QStringList{QString()});
        item = temporary;
    }
    const QRect r = m_wndTree->visualItemRect(item);
    int height = r.isValid() ? r.height() : 0;
    if (height <= 0)
        height = m_wndTree->sizeHintForRow(0);
    delete temporary;
    return std::max(height, 0);
}

BOOL CQuorvaneCtrl::SetShowNodeNames(BOOL show)
{
    if (!m_wndTree)
        return FALSE;
    m_bShowNodeNames = show;
    // Relabels from the open view's root item if there is one, otherwise from the first top-level
    // item.
    UpdateNodeLabel(m_hViewRootItem ? m_hViewRootItem
                                    : (m_wndTree->topLevelItemCount() ? m_wndTree->topLevelItem(0)
                                                                      : nullptr));
    // Clearing and re-setting the current item makes the tree report a current-item change again,
    // so whatever reacts to it sees the relabelled item.
    if (QTreeWidgetItem* selected = m_wndTree->currentItem()) {
        m_wndTree->setCurrentItem(nullptr);
        m_wndTree->setCurrentItem(selected);
    }
    return TRUE;
}

// Labels one node, then recurses depth-first through its children by first child and next sibling.
// The name comes from the view definition entry for items the workspace accepts. With no view open
// and a table browser present, it comes instead from the level number stored as the node's
// parameter.
void CQuorvaneCtrl::UpdateNodeLabel(HTREEITEM item)
{
    if (!item || !m_pWorkspace || !m_wndTree)
        return;
    const BOOL viewOpen = m_pWorkspace->HasOpenView();
    QString name;
    if (m_pWorkspace->IsValidItem(item)) {
        ViewTreeNode* node = m_wndTree->GetNodeParam(item);
        if (node && node->entry)
            name = CViewDefinition::GetEntryProp_Name(node->entry);
    } else if (CTablePane* pane = TablePane(); !viewOpen && pane && pane->m_hBrowser) {
        // A level of the table's tree: its number names the browse column it shows.
        const intptr_t level = reinterpret_cast<intptr_t>(m_wndTree->GetNodeParam(item));
        if (level == 1) {
            name = ResText(kBrowserRootTitleId);
        } else if (level > 1 && pane->Columns() && level - 1 <= pane->ColumnCount()) {
            char16_t column[kColumnNameUnits] = {};
            qv_SQLBrowserGetProperty(pane->m_hBrowser, SQLBROWSER_PROP_COLNAME,
                                     pane->Columns()[level - 2].nPickOrder, column,
                                     m_pWorkspace->m_chQuote);
            name = QString::fromUtf16(column);
        }
    }
    // Adds or strips the name= prefix, reading at most 512 units of current text. With name Book
    // and text Genesis, showing names gives Book=Genesis; hiding them keeps what follows the first
    // Book=.
    if (!name.isEmpty()) {
        char16_t buffer[512] = {};
        m_wndTree->GetNodeText(item, buffer, 512);
        QString text = QString::fromUtf16(buffer);
        const QString prefix = name + QLatin1Char('=');
        if (m_bShowNodeNames && !text.contains(prefix))
            text = prefix + text;
        else if (!m_bShowNodeNames && text.contains(prefix))
            text = text.mid(text.indexOf(prefix) + prefix.size());
        // Without names an open view's items show their nodes' labels as the tree asks for them.
        if (!m_bShowNodeNames && viewOpen)
            m_wndTree->SetNodeText(item, LPSTR_TEXTCALLBACK);
        else
            m_wndTree->SetNodeText(item, platform::u16ptr(text));
    }
    for (HTREEITEM child = m_wndTree->GetFirstChild(item); child;
         child = m_wndTree->GetNextSiblingNode(child))
        UpdateNodeLabel(child);
}

// The current page is re-shown with TRUE after the flag changes, so the new setting takes effect
// on that page.
BOOL CQuorvaneCtrl::ToggleReadAloud()
{
    m_bReadAloud = !m_bReadAloud;
    if (m_pWorkspace)
        m_pWorkspace->ShowCurrentPage(TRUE);
    return TRUE;
}

// Without a search rollup the flag is left unchanged and the call still reports TRUE. Showing
// places the rollup on screen before it and its view are shown.
BOOL CQuorvaneCtrl::ToggleSearchPane()
{
    if (!m_hSearchRollup)
        return TRUE;
    m_bSearchPaneShown = !m_bSearchPaneShown;
    if (m_bSearchPaneShown) {
        PlaceOnScreen(m_hSearchRollup);
        RollupShow(m_hSearchRollup, TRUE);
        RollupShowView(m_hSearchRollup);
    } else {
        RollupShow(m_hSearchRollup, FALSE);
    }
    return TRUE;
}

BOOL CQuorvaneCtrl::ReloadPage()
{
    return ShowPage(theApp.m_nTranslation);
}

// The argument is ignored; the current workspace page is simply re-shown.
BOOL CQuorvaneCtrl::ShowPage(int)
{
    if (m_pWorkspace)
        m_pWorkspace->ShowCurrentPage(FALSE);
    return TRUE;
}

// The workspace is told of the new tab only when the selection really moved to a non-negative
// index. With no tab window nothing happens, and TRUE is still returned.
BOOL CQuorvaneCtrl::SelectNextTab()
{
    auto* tabs = qobject_cast<CTableTabWnd*>(m_wndTableTab);
    if (!tabs)
        return TRUE;
    const int before = tabs->GetCurSel();
    const int after = tabs->SelectNextTab();
    if (after >= 0 && after != before && m_pWorkspace)
        m_pWorkspace->SelectTab(after);
    return TRUE;
}

BOOL CQuorvaneCtrl::SelectPreviousTab()
{
    auto* tabs = qobject_cast<CTableTabWnd*>(m_wndTableTab);
    if (!tabs)
        return TRUE;
    const int before = tabs->GetCurSel();
    const int after = tabs->SelectPreviousTab();
    if (after >= 0 && after != before && m_pWorkspace)
        m_pWorkspace->SelectTab(after);
    return TRUE;
}

// The result is cleared first so every path reports 0, and notifications from any other source are
// ignored. On a selection change, focus moves into the table pane only if it is not already
// inside, so a focused child keeps it; the workspace then selects the tab at the current index.
// Clicks only move focus.
BOOL CQuorvaneCtrl::OnTableTabNotify(platform::WPARAM, platform::NMHDR* header,
                                     platform::LRESULT* result)
{
    if (result)
        *result = 0;
    if (!header || header->hwndFrom != m_wndTableTab || !m_wndTableTab)
        return TRUE;
    QWidget* pane = m_wndTablePane;
    const bool focusInside = pane && pane->isAncestorOf(QApplication::focusWidget());
    switch (header->code) {
    case platform::TCN_SELCHANGE:
        if (pane) {
            if (!focusInside)
                pane->setFocus();
            if (m_pWorkspace)
                m_pWorkspace->SelectTab(m_wndTableTab->currentIndex());
        }
        break;
    case platform::NM_CLICK:
    case platform::NM_RCLICK:
        if (pane && !focusInside)
            pane->setFocus();
        break;
    default:
        break;
    }
    return TRUE;
}
