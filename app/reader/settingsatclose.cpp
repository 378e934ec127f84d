// The settings the reader keeps between runs, saved when the pane control's window goes.
#include "app/reader/cbiblesearchdialog.h"

#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/reader/cqvsbrowserapp.h"
#include "platform/qtstring.h"

namespace {

const char16_t* onOff(BOOL flag)
{
    return flag ? u"on" : u"off";
}

}  // namespace

void CBibleSearchDialog::SaveSettings()
{
    if (!m_pOwner)
        return;
    // One write of the whole settings file: a crash or a full disk during the close leaves the
    // old settings or the new ones.
    qv_BeginSettings();
    const QString color =
        theApp.m_strColorName.isEmpty() ? QStringLiteral("  ") : theApp.m_strColorName;
    qv_SetColorName(platform::u16ptr(color));
    theApp.m_strLanguage = QStringLiteral("zem");
    qv_SetLanguage(platform::u16ptr(theApp.m_strLanguage));
    qv_SetTreeViewPaneStatus(onOff(m_pOwner->IsTreePaneShown()));
    // Until the start page has been shown or the reader has moved on, the page shown is only
    // what the start put up (the contents, or nothing after a failed start): the reader's place
    // is the saved one still.
    CBrowserWorkspace* workspace = m_pOwner->Workspace();
    if (workspace && m_pOwner->HasShownReaderPage())
        qv_SetCurrentURL(platform::u16ptr(workspace->m_strCurrentPage));
    qv_SetAudioState(onOff(m_pOwner->IsReadAloud()));
    qv_SetIndex2(onOff(theApp.m_bIndex2));
    theApp.m_strBigFont = theApp.m_bSmallFont ? QStringLiteral("small") : QStringLiteral("big");
    qv_SetBigFont(platform::u16ptr(theApp.m_strBigFont));
    qv_EndSettings();
    RemovePrivateFonts();
}
