// The workspace's road from a selected tree node to the page the reader shows: the folder of the
// shown translation (or its read-aloud folder), the compare pages, and the tabs of a node.
#include "app/control/cbrowserworkspace.h"

#include "app/control/cquorvanectrl.h"
#include "app/control/cworkspacetreectrl.h"
#include "app/control/entryicon.h"
#include "app/panes/chtmlpane.h"
#include "app/panes/ctablepane.h"
#include "app/panes/ctabletabwnd.h"
#include "app/reader/cqvsbrowserapp.h"
#include "vdf/qvs_vdf.h"

#include <QIcon>

namespace {

QString WithSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

tagDEF_ENTRY* FirstChildEntry(tagDEF_ENTRY* entry)
{
    return entry ? static_cast<tagDEF_ENTRY*>(entry->firstChild) : nullptr;
}

tagDEF_ENTRY* NextEntry(tagDEF_ENTRY* entry)
{
    return static_cast<tagDEF_ENTRY*>(entry->next);
}

}  // namespace

CTableTabWnd* CBrowserWorkspace::TabWnd() const
{
    return m_pCtrl ? qobject_cast<CTableTabWnd*>(m_pCtrl->TabWindow()) : nullptr;
}

CTablePane* CBrowserWorkspace::TablePane() const
{
    CTableTabWnd* tabs = TabWnd();
    return tabs ? tabs->TablePane() : nullptr;
}

CHtmlPane* CBrowserWorkspace::HtmlView() const
{
    CTablePane* pane = TablePane();
    return pane ? pane->HtmlPane() : nullptr;
}

QString CBrowserWorkspace::PageFolder(int translation, BOOL readAloud)
{
    switch (translation) {
    case 4:
        return WithSlash(theApp.m_strBooksFolder);
    case 3:
        return WithSlash(readAloud ? theApp.m_strWxdbAudioFolder : theApp.m_strWxdbFolder);
    case 2:
        return WithSlash(readAloud ? theApp.m_strZemAudioFolder : theApp.m_strZemFolder);
    default:
        return WithSlash(readAloud ? theApp.m_strYlnAudioFolder : theApp.m_strYlnFolder);
    }
}

void CBrowserWorkspace::ShowCurrentPage(BOOL)
{
    const QString page = m_strCurrentPage;
    if (theApp.m_nTranslation == 4) {
        ShowComparePage(FALSE);
        return;
    }
    // Names from the settings and the links are shown only in the system's own forms.
    if (!CHtmlPane::IsSystemPageName(page))
        return;
    const BOOL readAloud = m_pCtrl ? m_pCtrl->IsReadAloud() : FALSE;
    if (CHtmlPane* view = HtmlView())
        view->Navigate(PageFolder(theApp.m_nTranslation, readAloud) + page, 0);
}

void CBrowserWorkspace::ShowComparePage(BOOL)
{
    if (!CHtmlPane::IsSystemPageName(m_strCurrentPage))
        return;
    if (CHtmlPane* view = HtmlView())
        view->Navigate(PageFolder(4, FALSE) + m_strCurrentPage, 0);
}

void CBrowserWorkspace::ShowChapterPage(QString page, int translation)
{
    if (!CHtmlPane::IsSystemPageName(page))
        return;
    if (theApp.m_nTranslation != 4)
        theApp.m_nTranslation = translation;
    m_strCurrentPage = page;
    if (m_pCtrl)
        m_pCtrl->NoteReaderPageShown();
    ShowCurrentPage(FALSE);
}

BOOL CBrowserWorkspace::OnNodeSelected(HTREEITEM item)
{
    if (!IsValidItem(item) || !m_pTreeCtrl)
        return FALSE;
    ViewTreeNode* node = m_pTreeCtrl->GetNodeParam(item);
    if (!node || !node->entry)
        return FALSE;
    tagDEF_ENTRY* entry = node->entry;
    m_Workspace[0].resultFlags = 0;
    node->displayItem = item;

    if (m_pCtrl)
        m_pCtrl->SetTreeCaptionTitle(CViewDefinition::GetEntryProp_Name(entry));
    CTableTabWnd* tabs = TabWnd();
    CTablePane* pane = TablePane();
    const int remembered = tabs ? tabs->GetCurSel() : -1;
    int defaultTab = -1;
    if (pane) {
        pane->CloseTable();
        pane->FreeColumnArrays();
    }
    if (m_pCtrl) {
        // An entry without its own icon shows the plain image of its level.
        int image = entry->Reserved1;
        if (image < 0)
            image = TreeViewLevelToImageIndex(qvw_GetLevel(&m_Workspace[0], node), FALSE, 12,
                                              m_Workspace[0].levelImageBase);
        m_pCtrl->SetCaptionIcon(image);
    }
    if (tabs)
        tabs->ResetImageList();

    int count = 0;
    const QString url = CViewDefinition::GetEntryProp_URL(entry).trimmed();
    entry->Reserved5 = -1;
    const QString flag = CViewDefinition::GetEntryProp_UserDefinedSQLFlag(entry).trimmed();
    const QString sql = CViewDefinition::GetEntryProp_UserDefinedSQL(entry).trimmed();
    const bool hasHtml = pane && pane->HasSubPane(CTablePane::SubHtmlView);

    if (pane && (remembered >= 2 || (url.isEmpty() && remembered == 1) || !hasHtml) &&
        pane->m_bHtmlViewShown)
        pane->ShowSubPane(CTablePane::SubRowList);
    if (!url.isEmpty() && hasHtml) {
        count = 1;
        // ---- usersql: the page's tab exists before the tabs after it ----
        // The tab window appends only at its end: without tab 0 every later label would be lost.
        // The page's tab names what the pane below shows: the selected node's text (its view
        // label, which the tree shows as callback text).
        if (tabs) {
            const char16_t* label = qvwt_GetLabel(node);
            tabs->SetTab(0, 0, label ? QString::fromUtf16(label) : item->text(0));
        }
        // ---- end usersql ----
    }
    if (!sql.isEmpty() && flag == QLatin1String("ON")) {
        entry->Reserved5 = count;
        if (tabs)
            tabs->SetTab(count, -1, QStringLiteral("User-Defined SQL"));
        ++count;
    }
    for (tagDEF_ENTRY* child = FirstChildEntry(entry); child; child = NextEntry(child)) {
        if (!child->LeafNode || !child->DisplayColumns || !*child->DisplayColumns)
            continue;
        if (child->LeafNode & 0x10)
            defaultTab = count;
        int image = -1;
        if (tabs)
            image = tabs->AddImage(LoadEntryIcon(CViewDefinition::GetEntryProp_Icon(child)));
        if (tabs)
            tabs->SetTab(count, image, CViewDefinition::GetEntryProp_Name(child));
        ++count;
    }

    int selection = 0;
    if (count > 0) {
        selection = std::min(count - 1, int(entry->Reserved4));
        if (selection == 0 && defaultTab >= 0)
            selection = defaultTab;
        selection = std::max(selection, 0);
    }
    if (tabs) {
        tabs->SetTabCount(count);
        if (count >= 1)
            tabs->SetCurSel(selection);
    }

    if (!url.isEmpty() || selection == 0) {
        if (pane) {
            if (!pane->m_bHtmlViewShown) {
                pane->m_bHtmlViewShown = 1;
                pane->ShowSubPane(CTablePane::SubHtmlView);
            } else if (pane->GetHiddenMask() & CTablePane::HideHtml) {
                pane->ShowSubPane(CTablePane::SubHtmlView);
            }
        }
        if (!url.isEmpty()) {
            m_strCurrentPage = url;
            ShowCurrentPage(FALSE);
        }
    } else if (pane && !pane->m_bHtmlViewShown) {
        pane->m_bHtmlViewShown = 1;
    }
    if (count == 0 && pane)
        pane->SyncRowWithTreeNode(TRUE);
    return TRUE;
}

BOOL CBrowserWorkspace::OpenNode(HTREEITEM item, int tab)
{
    if (!IsValidItem(item) || !m_pTreeCtrl)
        return FALSE;
    ViewTreeNode* node = m_pTreeCtrl->GetNodeParam(item);
    tagDEF_ENTRY* entry = node ? node->entry : nullptr;
    const QString url = entry ? CViewDefinition::GetEntryProp_URL(entry).trimmed() : QString();
    CTablePane* pane = TablePane();
    // ---- usersql: a tab runs what it was built for at selection ----
    // Tabs are counted as OnNodeSelected laid them out: the page's tab 0 when the entry has a URL
    // and the pane its HTML view, then the "User-Defined SQL" tab, then the query children.
    const bool pageTab = !url.isEmpty() && pane && pane->HasSubPane(CTablePane::SubHtmlView);
    if (tab >= 0 && entry)
        entry->Reserved4 = tab;
    if (pageTab && tab == 0) {
        pane->ShowSubPane(CTablePane::SubHtmlView);
        m_strCurrentPage = url;
        ShowCurrentPage(FALSE);
        return TRUE;
    }
    if (pane && pane->m_bHtmlViewShown)
        pane->ShowSubPane(CTablePane::SubRowList);
    int index = pageTab ? tab - 1 : tab;
    if (entry && entry->Reserved5 >= 0) {
        if (entry->Reserved5 == tab)
            return RunUserDefinedSql(item);
        if (tab > entry->Reserved5)
            --index;
    }
    return RunNodeCommand(item, index >= 0 ? GetViewNode(item, index) : nullptr);
    // ---- end usersql ----
}
