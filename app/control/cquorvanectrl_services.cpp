// Operations of the control that its commands, tables, popups and the document pane bring.
#include "app/control/cquorvanectrl.h"

void CQuorvaneCtrl::ShowPopupMenu(int, UINT)
{
}

BOOL CQuorvaneCtrl::CloseTable()
{
    return FALSE;
}

BOOL CQuorvaneCtrl::CanDocPaneFloat()
{
    if ((m_dwPaneStyle & PaneSlotSecond) && GetPaneSlot(PaneKindDocument) == PaneSlotBottom)
        return TRUE;
    m_bDocPaneFloat = 0;
    return FALSE;
}

BOOL CQuorvaneCtrl::IsDocPaneFloating()
{
    return CanDocPaneFloat() && m_bDocPaneFloat && m_hSearchRollup;
}

void CQuorvaneCtrl::ExecuteDocPaneWindowCommand(UINT)
{
}
