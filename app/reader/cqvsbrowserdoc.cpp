/*
 * Holds only a title, a path name, a modified flag and its single view; the pages live in the
 * view's pane control. Opening just resets the document, saving never writes, and DoSave fails.
 * Closing and the modified check reach the control only when it has a window.
 */
#include "app/reader/cqvsbrowserdoc.h"

#include "app/control/cquorvanectrl.h"
#include "app/reader/cmainframe.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/cqvsbrowsercview.h"
#include "app/res/commandids.h"
#include "app/res/stringtable.h"

#include <QDir>

void CQvsBrowserDoc::RemoveView(CQvsBrowserCView* view)
{
    if (m_pView == view)
        m_pView = nullptr;
}

void CQvsBrowserDoc::GetControlDocumentPath(QString& out) const
{
    out.clear();
    if (m_pView && m_pView->Control().HasWindow())
        out = m_pView->Control().GetDocumentPath();
}

void CQvsBrowserDoc::SetCurrentFolder(const QString& path)
{
    // A named document leaves the current directory alone; only an unnamed one follows the
    // control's document.
    if (!path.isEmpty())
        return;
    QString folder;
    GetControlDocumentPath(folder);
    if (folder.isEmpty())
        return;
    // The folder ends before the last slash or backslash: "docs/views/a.qvs" gives "docs/views".
    const qsizetype cut = std::max(folder.lastIndexOf(u'/'), folder.lastIndexOf(u'\\'));
    if (cut > 0)
        folder.truncate(cut);
    QDir::setCurrent(folder);
}

void CQvsBrowserDoc::ResetTitle()
{
    m_strPathName.clear();
    QString untitled;
    LoadResString(10039, untitled);
    SetTitle(untitled);
}

BOOL CQvsBrowserDoc::SetMainWindowTitle()
{
    if (theApp.m_pMainWnd) {
        QString name;
        LoadResString(57344, name);
        theApp.m_pMainWnd->setWindowTitle(name);
    }
    return TRUE;
}

BOOL CQvsBrowserDoc::OnNewDocument()
{
    m_strPathName.clear();
    m_bModified = 0;
    return TRUE;
}

BOOL CQvsBrowserDoc::OnOpenDocument(const QString&)
{
    SetModifiedFlag(FALSE);
    return OnNewDocument();
}

BOOL CQvsBrowserDoc::OnSaveDocument(const QString&)
{
    SetModifiedFlag(FALSE);
    return FALSE;
}

void CQvsBrowserDoc::OnCloseDocument()
{
    if (m_pView && m_pView->Control().HasWindow())
        m_pView->ForwardCommand(ID_FILE_CLOSE_ALL);
}

BOOL CQvsBrowserDoc::SaveModified()
{
    SetCurrentFolder(m_strPathName);
    // The control's modified state can set the document's flag here but never clears it.
    if (m_pView && m_pView->Control().HasWindow() && m_pView->Control().IsModified())
        SetModifiedFlag(TRUE);
    // Nothing can be saved, so there is nothing to ask: closing goes on.
    return TRUE;
}

BOOL CQvsBrowserDoc::DoSave(const QString&, BOOL)
{
    return FALSE;
}
