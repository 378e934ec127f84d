// The control's search pane: made inside the rollup, refreshed after a search, and the hit
// commands of the control's menus.
#include "app/control/cquorvanectrl.h"

#include "app/panes/ctablelist.h"
#include "app/reader/cbiblesearchdialog.h"
#include "app/res/commandids.h"

// The pane is held in m_dlgSearch, and every other method in this file gets it through here and
// treats a null result as "no search pane".
CBibleSearchDialog* CQuorvaneCtrl::SearchDialog() const
{
    return m_dlgSearch.data();
}

void CQuorvaneCtrl::CreateSearchPane()
{
    // Creates the pane at most once, and only after the search rollup exists; the rollup's own
    // view hosts it when there is one, else the rollup widget itself.
    if (m_dlgSearch || !m_hSearchRollup)
        return;
    RollupInfo* info = RollupGetInfo(m_hSearchRollup);
    QWidget* host = info && info->view ? info->view : m_hSearchRollup.data();
    auto* pane = new CBibleSearchDialog(host);
    pane->SetOwner(this);
    m_dlgSearch = pane;
    RollupSetListView(m_hSearchRollup, pane->HitList(), 10, 218);
    pane->UpdateListColors();
    pane->show();
}

void CQuorvaneCtrl::RefreshSearchResults()
{
    if (CBibleSearchDialog* pane = SearchDialog()) {
        pane->InsertHitListColumns();
        pane->FillHitList();
    }
}

BOOL CQuorvaneCtrl::ExecuteSearchPaneCommand(UINT id)
{
    CBibleSearchDialog* pane = SearchDialog();
    // With no pane, every command is reported as handled, so the caller does not route it further;
    // unknown ids are also reported handled without any action.
    if (!pane)
        return TRUE;
    if (id == ID_SEARCH_COPY_VERSE)
        pane->CopyCurrentHit();
    else if (id == ID_SEARCH_COPY_ALL)
        pane->CopyAllHits();
    else if (id == ID_SEARCH_EXPORT_HTML)
        pane->OnExportHits();
    return TRUE;
}

BOOL CQuorvaneCtrl::SearchPaneHasSelectedHit()
{
    CBibleSearchDialog* pane = SearchDialog();
    // FALSE when no pane exists.
    return pane && pane->HasSelectedHit();
}
