/*
 * Hosts a document viewer whose message procedure is registered once for the process through
 * RegisterViewerClass. Create binds the procedure registered at that moment, and every later
 * request goes through SendViewerMessage as a message with a record; without a window the answer
 * is -1. ViewFile closes any open file and then asks the viewer to open the path, and an answer of
 * 0 marks the file open. Status text reaches the owner's status bar only while the document pane
 * is showing this viewer.
 */
#include "app/panes/cdocviewer.h"

#include "app/control/cquorvanectrl.h"
#include "app/panes/cdocpane.h"

#include "platform/winmsg.h"

#include <QByteArray>

#include <cstring>
#include <dlfcn.h>

namespace {

// The procedure of the registered window class "SCCVIEWER"; NULL while none is registered.
ViewerWndProc g_viewerClass = nullptr;

}  // namespace

ViewerWndProc RegisterViewerClass(ViewerWndProc proc)
{
    // Returns the procedure it replaces; registering nullptr makes later Create calls fail.
    ViewerWndProc previous = g_viewerClass;
    g_viewerClass = proc;
    return previous;
}

CDocViewer::CDocViewer() = default;

CDocViewer::~CDocViewer()
{
    if (m_bHasWindow)
        DestroyWindow();
    if (m_hViewerModule)
        dlclose(m_hViewerModule);
}

BOOL CDocViewer::Create(QWidget* parent, UINT id)
{
    if (m_bHasWindow)
        return FALSE;
    if (!g_viewerClass)
        return FALSE;
    setParent(parent);
    platform::setWindowId(this, int32_t(id));
    hide();
    // The procedure is captured at creation, so a later registration does not change an existing
    // viewer.
    m_pfnWndProc = g_viewerClass;
    m_bHasWindow = true;
    return TRUE;
}

BOOL CDocViewer::DestroyWindow()
{
    if (!m_bHasWindow)
        return FALSE;
    // The file is closed while the window still exists, because CloseFile sends VIEWER_CLOSEFILE
    // only then.
    CloseFile();
    m_bHasWindow = false;
    m_pfnWndProc = nullptr;
    hide();
    return TRUE;
}

intptr_t CDocViewer::SendViewerMessage(UINT message, void* record)
{
    return m_bHasWindow && m_pfnWndProc ? m_pfnWndProc(this, message, record) : -1;
}

bool CDocViewer::IsShownByDocPane() const
{
    if (!m_pOwner || !m_bHasWindow)
        return false;
    const CDocPane* pane = m_pOwner->DocPane();
    return pane && pane->IsViewerActive() && pane->GetViewerWnd() == this;
}

void CDocViewer::FetchAndShowStatus()
{
    ViewerStatusRecord status;
    if (SendViewerMessage(VIEWER_GETSTATUS, &status) != 0)
        return;
    // The viewer's text need not be terminated inside the record.
    const size_t length = strnlen(status.text, sizeof(status.text));
    m_pOwner->ShowStatusText(0, QString::fromUtf8(status.text, qsizetype(length)));
}

BOOL CDocViewer::ViewFile(const QString& path)
{
    CloseFile();
    if (!m_bHasWindow || path.isEmpty())
        return FALSE;
    const QByteArray bytes = path.toUtf8();
    // A path cut to fit would name another file.
    if (bytes.size() >= kMaxPathBytes)
        return FALSE;
    ViewerViewRecord view;
    view.path = bytes.constData();
    if (SendViewerMessage(VIEWER_VIEWFILE, &view) == 0)
        m_bFileOpen = 1;
    if (m_bFileOpen && IsShownByDocPane())
        FetchAndShowStatus();
    return m_bFileOpen;
}

void CDocViewer::ShowStatus()
{
    if (m_bHasWindow && m_bFileOpen && IsShownByDocPane())
        FetchAndShowStatus();
}

BOOL CDocViewer::CloseFile()
{
    if (!m_bFileOpen)
        return FALSE;
    // The flag is cleared before the window check, so a viewer without a window also ends with no
    // file open.
    m_bFileOpen = 0;
    if (!m_bHasWindow)
        return FALSE;
    if (IsShownByDocPane())
        m_pOwner->ShowStatusText(0, QString());
    SendViewerMessage(VIEWER_CLOSEFILE, nullptr);
    update();
    return TRUE;
}
