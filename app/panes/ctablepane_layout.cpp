// The table pane's children in their places: the row list above the splitter bar, the record list
// (or the third child) below it, the HTML view over the whole pane; the bar's dragging, the
// painting of the bar and of the frames around the children, and the children's notifications.
#include "app/panes/ctablepane.h"

#include "app/control/cquorvanectrl.h"
#include "app/control/panelayout.h"
#include "app/control/paneframes.h"
#include "app/control/splittertracker.h"
#include "app/control/syscolors.h"
#include "app/panes/cdocpane.h"
#include "app/panes/chtmlpane.h"
#include "app/panes/listviewfuncs.h"
#include "platform/winmsg.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kMinValueColumn = 75;
constexpr int kLowestSplit = 4;  // a bar this close to the bottom leaves no room below it

// Converts to a RECT whose right and bottom are exclusive. A QRect at (10,20) sized 30x40 gives
// {10,20,40,60}; QRect::right() would have given 39.
RECT ToRect(const QRect& r)
{
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The inverse of ToRect, with exclusive right and bottom. A reversed pair gives zero width or
// height instead of a negative size, so (0,50,100,30) becomes an empty rect at y 50.
QRect FromEdges(int left, int top, int right, int bottom)
{
    return QRect(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
}

}  // namespace

// ---- Children -------------------------------------------------------------------------------

CRecordView2* CTablePane::CreateRecordList()
{
    // Repeated calls return the existing list, so each pane creates at most one record list.
    if (m_hRecordList)
        return m_hRecordList;
    auto* list = new CRecordView2(this);
    // The window id becomes the idFrom that Notify reports, and the same number is used as the
    // object name.
    platform::setWindowId(list, CRecordView2::kControlId);
    list->setObjectName(QString::number(CRecordView2::kControlId));
    // The list stays hidden until RecalcLayout sets its visibility from the hide mask and its
    // area.
    list->hide();
    m_hRecordList = list;
    // The filter sends the list's focus events into Notify; see eventFilter.
    list->installEventFilter(this);
    // With keepSplit TRUE the bar stays where it is while the new child gets its area.
    RecalcLayout(TRUE);
    return list;
}

void CTablePane::CloseViewerFile()
{
    // The viewer's file is closed only when the owner, its document pane and that pane's viewer
    // window all exist.
    CDocPane* doc = m_pOwner ? m_pOwner->DocPane() : nullptr;
    if (doc && doc->GetViewerWnd())
        doc->m_viewer.CloseFile();
}

CRecordView2* CTablePane::DocPaneRecordList() const
{
    CDocPane* doc = m_pOwner ? m_pOwner->DocPane() : nullptr;
    // Returns the document pane's own record list. It is null when there is no owner or no
    // document pane, or when that list is not a CRecordView2.
    return doc ? qobject_cast<CRecordView2*>(doc->m_hRecordList.data()) : nullptr;
}

void CTablePane::InsertDefaultColumn()
{
    if (!m_rowList || !m_rowModel)
        return;
    // Adds one untitled column as wide as the viewport, and at least 10 pixels, so an empty list
    // still has a column.
    m_rowModel->InsertColumn(0, QString());
    m_rowList->setColumnWidth(0, std::max(m_rowList->viewport()->width(), 10));
}

void CTablePane::FocusShownChild()
{
    if (QWidget* child = ShownChild())
        child->setFocus();
}

void CTablePane::MoveToNextChild(QWidget* from)
{
    // There is nothing to move to without an owner or when all four low hide bits are set.
    if (!m_pOwner || (m_nHiddenMask & 15) == 15)
        return;
    // Asks the owner to show the first sub-view and falls back to the second if that command
    // fails. From the row list it goes to the record list, else the HTML view. From the HTML view
    // it goes to the row list, else the record list. From anything else it goes to the row list,
    // else the HTML view.
    auto show = [this](UINT first, UINT second) {
        if (!m_pOwner->ExecuteCommand(first))
            m_pOwner->ExecuteCommand(second);
    };
    if (from && from == m_rowList)
        show(SubRecordList, SubHtmlView);
    else if (from && from == m_htmlPane)
        show(SubRowList, SubRecordList);
    else
        show(SubRowList, SubHtmlView);
}

// ---- Layout ---------------------------------------------------------------------------------

void CTablePane::RecalcLayout(BOOL keepSplit)
{
    const int top = 0;
    const int bottom = height();
    // keepSplit keeps the bar's current top. Otherwise the bar is placed so the record list keeps
    // its old height: with height 400, record list 150 and sash 4, split is 246.
    int split = m_rcSplitter.top();
    if (!keepSplit)
        split = bottom - m_rcRecordList.height() - m_nSashSize;
    // When the row list is hidden, the bar goes to the top and the row list gets no height.
    if (m_nHiddenMask & HideRowList) {
        split = top;
    } else if (m_nHiddenMask & (HideRecordList | HideThird | HideHtml)) {
        // When any lower child is hidden, the bar goes to the bottom and nothing is left below it.
        split = std::max(top, bottom - m_nSashSize);
    } else {
        // When both halves are shown, the bar stays within [0, bottom-4]. Reaching that limit sets
        // the mask to exactly the record list and third child bits, because the lower half would
        // have no room.
        split = std::clamp(split, top, std::max(top, bottom - kLowestSplit));
        if (split >= bottom - kLowestSplit)
            m_nHiddenMask = HideRecordList | HideThird;
    }
    // The bar's bottom is clipped to the pane, so a bar near the bottom edge is drawn shorter.
    const int barBottom = std::min(split + m_nSashSize, bottom);
    m_rcSplitter = FromEdges(0, split, width(), barBottom);
    m_rcRowList = FromEdges(0, top, width(), std::max(top, split));
    // A hidden record list gets the row list's area, top to split, not an empty rect.
    if (!(m_nHiddenMask & HideRecordList))
        m_rcRecordList = FromEdges(0, std::min(barBottom, bottom), width(), bottom);
    else
        m_rcRecordList = FromEdges(0, top, width(), split);
    // The HTML view always covers the whole pane. Only its hide bit decides whether it shows.
    m_rcHtml = rect();

    struct Place {
        QWidget* child;
        int32_t bit;
        QRect area;
    };
    // The record list and the third child share the lower area; their hide bits decide which of
    // them appears.
    const Place places[] = {
        {m_rowList, HideRowList, m_rcRowList},
        {m_hRecordList, HideRecordList, m_rcRecordList},
        {m_hThirdChild, HideThird, m_rcRecordList},
        {m_htmlPane, HideHtml, m_rcHtml},
    };
    for (const Place& p : places) {
        if (!p.child)
            continue;
        p.child->setGeometry(p.area);
        // A child shows only if its bit is clear and its area is not empty, so a row list with
        // zero height stays hidden even with its bit clear.
        p.child->setVisible(!(m_nHiddenMask & p.bit) && !p.area.isEmpty());
    }
    // The embedded browser is moved and shown apart from the pane widget, with the same rect and
    // the same visibility rule.
    if (m_htmlPane) {
        const bool shown = !(m_nHiddenMask & HideHtml) && !m_rcHtml.isEmpty();
        m_htmlPane->MoveBrowser(nullptr, m_rcHtml.left(), m_rcHtml.top(), m_rcHtml.width(),
                                m_rcHtml.height(), 0);
        m_htmlPane->ShowBrowser(shown ? 1 : 0);
    }
    // The value column fills the width left after column 0, but never less than 75. A width of 300
    // with column 0 at 120 gives 180; a width of 150 gives 75.
    if (m_hRecordList && m_hRecordList->GetColumnCount() >= 2)
        m_hRecordList->setColumnWidth(
            1, std::max(kMinValueColumn, m_rcRecordList.width() - m_hRecordList->columnWidth(0)));
    // Schedules a repaint so paintEvent draws the bar and the frames at their new rects.
    update();
}

// ---- Painting -------------------------------------------------------------------------------

void CTablePane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QBrush brush = m_pOwner ? m_pOwner->GetPaneBrush() : palette().window();
    // The insides of the areas, each deflated twice to leave room for its frame, are filled first,
    // then the bar, then the frames. This order lets the frames draw over the fills.
    for (const QRect& area : {m_rcRowList, m_rcRecordList, m_rcHtml}) {
        RECT inner;
        DeflateRectTwice(ToRect(area), inner);
        painter.fillRect(FromEdges(inner.left, inner.top, inner.right, inner.bottom), brush);
    }
    // A bar with no height is not painted.
    if (m_rcSplitter.height() > 0)
        painter.fillRect(m_rcSplitter, SysQColor(SysColor::BtnFace));
    for (const QRect& area : {m_rcRowList, m_rcRecordList, m_rcHtml}) {
        const RECT r = ToRect(area);
        Draw3DFrame(&painter, r.left, r.top, r.right, r.bottom, FALSE, FALSE, 1);
    }
}

// ---- The splitter bar -------------------------------------------------------------------------

void CTablePane::ShowSplitterCursor()
{
    if (m_pOwner)
        m_pOwner->SetSplitterCursor(TrackRow);
}

void CTablePane::mousePressEvent(QMouseEvent* e)
{
    // On a right click the shown child takes focus, but only outside a drag.
    if (e->button() == Qt::RightButton) {
        // Swallowed during a drag.
        if (m_nTrackState == 0)
            FocusShownChild();
        return;
    }
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    // A left press focuses the shown child even when it misses the bar.
    FocusShownChild();
    const QPoint at = e->position().toPoint();
    m_bOnSplitter = m_rcSplitter.height() > 0 && m_rcSplitter.contains(at);
    // A press off the bar, or one during a drag already in progress, starts nothing.
    if (!m_bOnSplitter || m_nTrackState != 0)
        return;
    update();
    ShowSplitterCursor();
    // Track state 2 marks a drag in progress; the move and release handlers and CancelSplitterDrag
    // all test for this value.
    m_nTrackState = 2;
    // Keeps where the press fell inside the bar so the bar does not jump. A press at y 250 on a
    // bar whose top is 246 gives 4, and a move to y 300 then puts the tracker top at 296.
    m_nTrackOffset = at.y() - m_rcSplitter.top();
    m_rcTracker = m_rcSplitter;
    const RECT tracker = ToRect(m_rcTracker);
    // The tracker is drawn by inverting, and inverting the same rect again erases it, so each draw
    // must be matched by exactly one erase.
    InvertTrackerRect(this, &tracker, 0);
}

void CTablePane::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    // Outside a drag, a move only sets the splitter cursor when it is over the bar.
    if (m_nTrackState != 2) {
        m_bOnSplitter = m_rcSplitter.height() > 0 && m_rcSplitter.contains(at);
        if (m_bOnSplitter)
            ShowSplitterCursor();
        QWidget::mouseMoveEvent(e);
        return;
    }
    // Keeps the tracker inside the pane: with height 400 and a tracker 4 pixels tall, its top
    // stays within [0, 396].
    const int lowest = std::max(0, height() - m_rcTracker.height());
    const int newTop = std::clamp(at.y() - m_nTrackOffset, 0, lowest);
    // An unchanged top draws nothing, which keeps the inversions paired.
    if (newTop == m_rcTracker.top())
        return;
    // The tracker is erased at its old place before it moves, then drawn at the new one.
    RECT old = ToRect(m_rcTracker);
    InvertTrackerRect(this, &old, 0);
    m_rcTracker.moveTop(newTop);
    const RECT now = ToRect(m_rcTracker);
    InvertTrackerRect(this, &now, 0);
}

void CTablePane::CancelSplitterDrag()
{
    // Only a drag in progress has a tracker drawn that needs erasing.
    if (m_nTrackState != 2)
        return;
    const RECT tracker = ToRect(m_rcTracker);
    InvertTrackerRect(this, &tracker, 0);
    // Ends the drag without moving the bar; mouseReleaseEvent applies the position itself.
    m_nTrackState = 0;
}

void CTablePane::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_nTrackState != 2 || e->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    // The tracker is copied before CancelSplitterDrag erases it and ends the drag.
    const QRect tracker = m_rcTracker;
    CancelSplitterDrag();
    // A release at the starting position changes nothing.
    if (tracker.top() == m_rcSplitter.top())
        return;
    // A drop at the bottom edge hides the record list, the third child and the HTML view. A drop
    // at the top hides the row list, and also either the HTML view, if it was hidden, or else the
    // lower children. A drop anywhere between shows everything.
    if (tracker.top() + tracker.height() >= height())
        m_nHiddenMask = HideRecordList | HideThird | HideHtml;
    else if (tracker.top() <= 0)
        m_nHiddenMask = (m_nHiddenMask & HideHtml) ? (HideRowList | HideHtml)
                                                    : (HideRowList | HideRecordList | HideThird);
    else
        m_nHiddenMask = 0;
    // RecalcLayout with keepSplit TRUE reads the bar's top, so the bar has to be moved first.
    m_rcSplitter.moveTop(tracker.top());
    RecalcLayout(TRUE);
    FocusShownChild();
}

bool CTablePane::event(QEvent* e)
{
    // Losing the window or the mouse ends a drag without applying it.
    if (e->type() == QEvent::WindowDeactivate || e->type() == QEvent::UngrabMouse)
        CancelSplitterDrag();
    return QWidget::event(e);
}

// ---- Notifications ----------------------------------------------------------------------------

bool CTablePane::eventFilter(QObject* watched, QEvent* e)
{
    // The record lists tell their focus changes as the lists of the system do.
    if ((e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) &&
        qobject_cast<CRecordView2*>(watched))
        Notify(static_cast<QWidget*>(watched),
               e->type() == QEvent::FocusIn ? platform::NM_SETFOCUS : platform::NM_KILLFOCUS);
    // The event is passed on, so the lists still get their own focus events.
    return QWidget::eventFilter(watched, e);
}

void CTablePane::Notify(QWidget* from, UINT code, TablePaneNotify base)
{
    // The header is filled in from the sender: idFrom is the sender's window id, or 0 for no
    // sender. The caller fills the payload fields of base.
    base.hdr.hwndFrom = from;
    base.hdr.idFrom = from ? uintptr_t(platform::windowId(from)) : 0;
    base.hdr.code = code;
    OnNotify(base);
}

BOOL CTablePane::OnNotify(const TablePaneNotify& notify)
{
    // Without an owner every notification is consumed without being handled.
    if (!m_pOwner)
        return TRUE;
    QWidget* from = notify.hdr.hwndFrom;
    switch (notify.hdr.code) {
    case HDN_ITEMCHANGEDW:
        // Column resize notifications are handled only when they come from the row list's header;
        // any others are dropped.
        if (m_rowList && from == m_rowList->horizontalHeader())
            OnColumnWidthChanged(notify.item, notify.value);
        return TRUE;
    case platform::NM_SETFOCUS:
    // Every child's focus change goes to the owner. The row list also keeps its focus state in
    // step and, when it gains focus, refreshes the record display.
    case platform::NM_KILLFOCUS: {
        const BOOL gained = notify.hdr.code == platform::NM_SETFOCUS;
        m_pOwner->OnChildFocus(from, gained);
        if (from && from == m_rowList) {
            ListViewSyncFocusState(m_rowList, gained);
            if (gained)
                UpdateRecordDisplay();
        }
        return TRUE;
    }
    default:
        break;
    }
    // Other codes are routed by sender: to the row list, or to any CRecordView2, whether this
    // pane's or the document pane's.
    if (from && from == m_rowList)
        OnRowListNotify(notify);
    else if (qobject_cast<CRecordView2*>(from))
        OnRecordListNotify(notify);
    return TRUE;
}

void CTablePane::OnRowListNotify(const TablePaneNotify& notify)
{
    switch (notify.hdr.code) {
    case LVN_KEYDOWN:
        OnRowListKey(notify.value, notify.modifiers);
        break;
    case LVN_COLUMNCLICK:
        SortRows(notify.item, (notify.modifiers & Qt::ControlModifier) ? TRUE : FALSE);
        break;
    case LVN_ITEMCHANGED:
        if (notify.selected)
            OnRowListItemChanged(notify.item);
        break;
    case platform::NM_CLICK:
    case platform::NM_RCLICK:
        OnRowListClick(notify.hdr.code == platform::NM_RCLICK, notify.point);
        break;
    default:
        break;
    }
}

void CTablePane::OnRecordListNotify(const TablePaneNotify& notify)
{
    auto* list = qobject_cast<CRecordView2*>(notify.hdr.hwndFrom);
    switch (notify.hdr.code) {
    case LVN_KEYDOWN:
        OnRecordListKey(notify.value, list);
        break;
    case platform::NM_CLICK:
    case platform::NM_RCLICK:
        OnRecordListClick(list, notify.hdr.code == platform::NM_RCLICK);
        break;
    default:
        break;
    }
}
