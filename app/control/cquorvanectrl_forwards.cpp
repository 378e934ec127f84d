// The control's links to panes that later parts of the program bring: the table pane's row and
// record lists, the document pane and printing. Until a pane exists its commands find nothing to
// act on.
#include "app/control/cquorvanectrl.h"

CQuorvaneCtrl::TablePaneFacts CQuorvaneCtrl::GetTablePaneFacts() const
{
    return TablePaneFacts{};
}

CQuorvaneCtrl::DocPaneFacts CQuorvaneCtrl::GetDocPaneFacts() const
{
    return DocPaneFacts{};
}

BOOL CQuorvaneCtrl::ExecuteTablePaneCommand(UINT)
{
    return TRUE;
}

UINT CQuorvaneCtrl::GetTablePaneCommandState(UINT)
{
    return 1;
}

BOOL CQuorvaneCtrl::ExecuteDocPaneCommand(UINT)
{
    return TRUE;
}

UINT CQuorvaneCtrl::GetDocPaneCommandState(UINT)
{
    return 1;
}

BOOL CQuorvaneCtrl::RunTableOperation(UINT)
{
    return FALSE;
}

void CQuorvaneCtrl::PrintTreePane(UINT)
{
}
