/*
 * Keeps a tab row and a sibling table pane together. The pane is made with the tab window's parent
 * and is placed in the area below the tabs whenever the tab window is resized. User clicks and
 * user-driven selection changes are reported to the owner control through Notify. Every method
 * that inserts, removes or selects tabs raises m_nProgrammatic for its duration, so the
 * currentChanged signals Qt emits during those calls send no selection notice. Tab icons come from
 * m_himlTabs by index.
 */
#include "app/panes/ctabletabwnd.h"

#include "app/control/cquorvanectrl.h"
#include "app/panes/ctablepane.h"
#include "platform/notify.h"
#include "platform/winmsg.h"

#include <QResizeEvent>

namespace {

// Counts the program's own changes, which notify nobody.
struct ProgrammaticChange {
    // A counter rather than a flag: SetTab calls InsertTab, and the inner guard ending must not
    // clear the outer one.
    explicit ProgrammaticChange(int& n) : count(n) { ++count; }
    ~ProgrammaticChange() { --count; }
    int& count;
};

}  // namespace

CTableTabWnd::CTableTabWnd(QWidget* parent) : QTabBar(parent)
{
    m_tablePane = new CTablePane(parent);
    connect(this, &QTabBar::currentChanged, this, [this](int) {
        if (!m_nProgrammatic)
            Notify(platform::TCN_SELCHANGE);
    });
    connect(this, &QTabBar::tabBarClicked, this, [this](int) { Notify(platform::NM_CLICK); });
}

CTableTabWnd::~CTableTabWnd()
{
    // The pane is a child of the parent, not of this window, so it is deleted here; the QPointer
    // is null if the pane is already gone.
    delete m_tablePane.data();
}

void CTableTabWnd::Notify(UINT code)
{
    if (!m_pOwner)
        return;
    platform::NMHDR header{this, uintptr_t(platform::windowId(this)), code};
    platform::LRESULT result = 0;
    m_pOwner->OnNotify(header.idFrom, &header, &result);
}

BOOL CTableTabWnd::GetTabText(int index, QString& text) const
{
    text.clear();
    if (index < 0 || index >= count())
        return FALSE;
    text = tabText(index);
    return TRUE;
}

void CTableTabWnd::SetImage(int index, int image)
{
    // Any index outside the list, such as -1, clears the icon.
    const bool valid = image >= 0 && image < int(m_himlTabs.size());
    setTabIcon(index, valid ? m_himlTabs[size_t(image)] : QIcon());
}

int CTableTabWnd::InsertTab(int index, const QString& text)
{
    if (index < 0)
        return -1;
    ProgrammaticChange change(m_nProgrammatic);
    const int at = insertTab(index, text);
    SetImage(at, text.isEmpty() ? -1 : 0);
    return at;
}

void CTableTabWnd::SetTab(int index, int image, const QString& text)
{
    if (index < 0)
        return;
    ProgrammaticChange change(m_nProgrammatic);
    // Appending: with 3 tabs, SetTab(3, 2, "x") inserts at 3 and then sets image 2.
    if (index == count()) {
        const int at = InsertTab(index, text);
        if (at >= 0 && !text.isEmpty())
            SetImage(at, image);
        update();
        return;
    }
    if (index > count())
        return;
    QString present;
    // Unchanged text returns early, so a new image alone is not applied.
    if (GetTabText(index, present) && present == text)
        return;
    setTabText(index, text);
    SetImage(index, text.isEmpty() ? -1 : image);
    if (text.isEmpty())
        repaint();
}

BOOL CTableTabWnd::DeleteTab(int index)
{
    if (index < 0 || index >= count())
        return FALSE;
    ProgrammaticChange change(m_nProgrammatic);
    removeTab(index);
    return TRUE;
}

int CTableTabWnd::SetCurSel(int index)
{
    if (index < 0 || index >= count())
        return 0;
    if (currentIndex() == index)
        return index;
    ProgrammaticChange change(m_nProgrammatic);
    setCurrentIndex(index);
    return 1;
}

int CTableTabWnd::SelectNextTab()
{
    if (count() < 2)
        return currentIndex();
    const int cur = currentIndex();
    // The last tab wraps to the first: with 4 tabs and 3 selected, 0 is chosen.
    SetCurSel(cur < 0 || cur >= count() - 1 ? 0 : cur + 1);
    return currentIndex();
}

int CTableTabWnd::SelectPreviousTab()
{
    if (count() < 2)
        return currentIndex();
    const int cur = currentIndex();
    // The first tab wraps to the last.
    SetCurSel(cur < 0 ? 0 : (cur == 0 ? count() - 1 : cur - 1));
    return currentIndex();
}

void CTableTabWnd::SetTabCount(int n)
{
    if (n < 0)
        return;
    ProgrammaticChange change(m_nProgrammatic);
    // Removing at index n each time drops the tail: with 5 tabs and n = 3, index 3 is removed
    // twice.
    while (count() > n)
        removeTab(n);
    while (count() < n)
        SetImage(insertTab(count(), QString()), -1);
    repaint();
}

void CTableTabWnd::ResetImageList()
{
    m_himlTabs.clear();
}

int CTableTabWnd::AddImage(const QIcon& icon)
{
    if (icon.isNull())
        return -1;
    m_himlTabs.push_back(icon);
    return int(m_himlTabs.size()) - 1;
}

void CTableTabWnd::FitTablePane(uint32_t slot, uint32_t layoutFlags)
{
    if (!m_tablePane || !parentWidget())
        return;
    // The display area lies below the row of tabs, within the slot the control gave the window.
    QRect area = geometry();
    // The tab row's height is capped at the window's height, so the area cannot start below the
    // window.
    area.setTop(area.top() + std::min(sizeHint().height(), area.height()));
    if (area.width() > 6 && area.height() > 6) {
        // The insets are applied only when the area is larger than 6 pixels each way, so they
        // cannot turn it inside out.
        area.adjust(2, 3, -2, -3);
        if (slot == 0x1000000 && (layoutFlags & 0x2000000))
            area.adjust(0, 0, 4, 0);
    }
    if (m_tablePane->parentWidget() != parentWidget())
        area.moveTopLeft(m_tablePane->parentWidget()->mapFrom(parentWidget(), area.topLeft()));
    m_tablePane->setGeometry(area);
    // The pane is hidden when the tab window is hidden or no area is left.
    m_tablePane->setVisible(isVisibleTo(parentWidget()) && !area.isEmpty());
}

void CTableTabWnd::resizeEvent(QResizeEvent* e)
{
    QTabBar::resizeEvent(e);
    if (m_pOwner)
        FitTablePane(m_pOwner->GetPaneSlot(0x8000), m_pOwner->HiddenSlots());
}
