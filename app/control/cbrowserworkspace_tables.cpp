// The workspace's choices through the table chooser: the data source of the first record's user
// connection, and a new name of the open view.
#include "app/control/cbrowserworkspace.h"

#include "app/control/cquorvanectrl.h"
#include "app/control/ctablechooserdialog.h"
#include "platform/hooks.h"
#include "platform/qtstring.h"

namespace {

constexpr UINT kChooseSourceCaptionId = 20023;
constexpr UINT kChooseSourceOkTextId = 10012;

}  // namespace

BOOL CBrowserWorkspace::ChooseDataSource(QString& driverDescription)
{
    if (!m_pCtrl)
        return FALSE;
    QString source = platform::toQString(m_Workspace[0].userSourceName);
    QString connect;
    if (!m_pCtrl->ChooseDataSource(&source, &connect, &driverDescription, kChooseSourceCaptionId,
                                   kChooseSourceOkTextId))
        return FALSE;
    qvw_SetUserSourceName(&m_Workspace[0], platform::u16ptr(source));
    qvw_SetUserConnectionStr(&m_Workspace[0], platform::u16ptr(connect));
    return TRUE;
}

BOOL CBrowserWorkspace::RenameView(int)
{
    if (!m_pCtrl)
        return FALSE;
    CTableChooserDialog chooser(CTableChooserDialog::TemplateDataSource, m_pCtrl);
    if (m_pCtrl->DoModalDialog(&chooser) != platform::IDOK || chooser.m_strViewName.isEmpty())
        return FALSE;
    qvw_SetViewName(&m_Workspace[0], platform::u16ptr(chooser.m_strViewName));
    return TRUE;
}
