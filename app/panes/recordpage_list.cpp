// The table pane's record list (names and values of the current row), the record commands'
// states and the moves of the current row.
#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/panes/cdocpane.h"
#include "app/panes/ctablelist.h"
#include "app/panes/ctablepane.h"
#include "app/panes/listviewfuncs.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/res/stringtable.h"
#include "db/qvs_db.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>

#include <algorithm>

namespace {

// Floor for the name column's width before BuildFieldIndex adds its 10-pixel margin; names
// measuring 40 px still give a column of 75 + 10 = 85.
constexpr int kMinNameWidth = 75;
// Returned by BuildFieldIndex when the result has no columns, and the smallest width
// SetupRecordColumns gives the value column.
constexpr int kMinValueWidth = 85;

// Virtual keys the record list hands over.
constexpr int kVkTab = 9;
constexpr int kVkSpace = 32;
// Page Up and Page Down step one row back or forward; End and Home jump to the last or first row.
constexpr int kVkPageUp = 33;
constexpr int kVkPageDown = 34;
constexpr int kVkEnd = 35;
constexpr int kVkHome = 36;

// The row list's selected row; -1 when none.
int SelectedRow(QWidget* list)
{
    auto* view = qobject_cast<QAbstractItemView*>(list);
    if (!view || !view->selectionModel())
        return -1;
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    // Only fully selected rows count; with several, the first in the selection model's list wins.
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

int RowCountOf(QWidget* list)
{
    auto* view = qobject_cast<QAbstractItemView*>(list);
    // Zero when the widget is not an item view or has no model, so callers can compare against it
    // without checks.
    return view && view->model() ? view->model()->rowCount() : 0;
}

}  // namespace

// A move of the row list's selection, then the list repainted and the record display brought up
// to date; nothing without a row list.
template <class Move>
static void MoveCurrentRow(CTablePane* pane, Move move)
{
    QWidget* list = pane->RowList();
    if (!list)
        return;
    // The move comes first so that the repaint and UpdateRecordDisplay both see the new selection.
    move(list);
    list->update();
    pane->UpdateRecordDisplay();
}

int32_t CTablePane::GetFieldColumn(int i) const
{
    // An index outside the field index gives 0, which GetRecordItemText treats as no column and
    // shows as an empty line.
    return i >= 0 && i < m_nFieldCount ? m_pnFieldColumns[i] : 0;
}

void CTablePane::SetCurrentRecord(int32_t row, int32_t position)
{
    m_nCurrentRow = row;
    m_nCurrentPosition = position;
}

// ---- The record list ------------------------------------------------------------------------------

int CTablePane::BuildFieldIndex(QWidget* measure)
{
    // Cleared before the count check so an empty result leaves no stale index and m_nFieldCount
    // stays 0.
    m_pnFieldColumns.reset();
    m_nFieldCount = 0;
    const int count = ResultColumnCount();
    if (count <= 0)
        return kMinValueWidth;
    // Sized to the result's column count but filled only with record-visible columns; make_unique
    // value-initializes the array, so unfilled entries stay 0 and FillRecordList does not count
    // them.
    m_pnFieldColumns = std::make_unique<int32_t[]>(size_t(count));
    m_nFieldCount = count;
    int widest = 0;
    int next = 0;
    // Stops at the end of the pane's columns or once every slot of the index is filled, whichever
    // comes first.
    for (int place = 0; place < m_nColumns && next < count; ++place) {
        if (!m_pColumns[place].bRecordVisible)
            continue;
        const int column = m_pColumns[place].nRecordColumn;
        m_pnFieldColumns[next++] = column;
        QString name;
        GetColumnName(column, name);
        widest = std::max(widest, MeasureTextWidth(measure, name));
    }
    // The widest name, at least 75, plus a 10-pixel margin: a widest name of 120 px gives 130.
    return std::max(widest, kMinNameWidth) + 10;
}

int CTablePane::SetupRecordColumns(CRecordView2* list, BOOL buildIndex, int nameWidth)
{
    if (!list)
        return nameWidth;
    // Cleared first, so a pane with neither browser nor snapshot leaves the list without columns
    // or lines.
    ListViewClear(list, TRUE);
    if (!m_hBrowser && !m_pSnapShot)
        return nameWidth;
    // Without buildIndex the caller's width is used and the existing field index is kept.
    if (buildIndex)
        nameWidth = BuildFieldIndex(list);
    QString nameHeader, valueHeader;
    LoadResString(10028, nameHeader);
    LoadResString(10029, valueHeader);
    list->InsertColumn(nameHeader, nameWidth);
    // The value column takes the rest of the viewport but never less than 85: viewport 300 and
    // name 130 give 170, viewport 200 gives 85.
    list->InsertColumn(valueHeader, std::max(kMinValueWidth, list->viewport()->width() - nameWidth));
    // The guarded pointer makes the text source return empty text once the pane is destroyed
    // instead of calling into it.
    QPointer<CTablePane> self(this);
    list->SetTextSource([self](int line, int subItem) {
        return self ? self->GetRecordItemText(line, subItem) : QString();
    });
    // The property marks a list already wired, so repeated setups do not connect the signals again
    // and send each key or click twice.
    if (!list->property("qvRecordListOwner").isValid()) {
        list->setProperty("qvRecordListOwner", true);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // The list's keys, right clicks and focus changes reach the pane as its notifications.
        connect(list, &CRecordView2::keyDown, this, [this, list](int virtualKey, UINT) {
            TablePaneNotify n;
            n.value = virtualKey;
            Notify(list, LVN_KEYDOWN, n);
        });
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list] { Notify(list, platform::NM_RCLICK); });
    }
    list->viewport()->update();
    return nameWidth;
}

void CTablePane::FillRecordList(CRecordView2* list, BOOL recount)
{
    if (recount) {
        m_nRecordLines = 0;
        for (int i = 0; i < m_nFieldCount; ++i)
            m_nRecordLines += m_pnFieldColumns[i] != 0 ? 1 : 0;
    }
    if (!list)
        return;
    // The "[Row]" line stands first whenever the result has fields, even with none of them shown.
    list->SetLineCount(m_nFieldCount > 0 ? m_nRecordLines + 1 : 0);
}

void CTablePane::InvalidateValueColumn(CRecordView2* list, BOOL updateNow)
{
    if (!m_pOwner || !list || m_nFieldCount <= 0 || list->GetColumnCount() < 1)
        return;
    QWidget* viewport = list->viewport();
    const int left = list->columnWidth(0);
    // Only the value column is redrawn, from the name column's right edge to the viewport's right;
    // repaint draws at once, update queues it.
    const QRect area(left, 0, std::max(0, viewport->width() - left), viewport->height());
    if (updateNow)
        viewport->repaint(area);
    else
        viewport->update(area);
}

QString CTablePane::GetRecordItemText(int line, int subItem)
{
    if (line == 0)
        return subItem == 1 ? QStringLiteral("[Row]")
                            : QStringLiteral("%1 of %2").arg(m_nCurrentPosition).arg(m_nRowCount);
    const int column = GetFieldColumn(line - 1);
    if (column < 1)
        return QString();
    if (subItem == 1) {
        QString name;
        GetColumnName(column, name);
        return name;
    }
    // Without a snapshot or a current row, names still show but values stay empty.
    if (!m_pSnapShot || m_nCurrentRow < 1)
        return QString();
    // Binary columns show a fixed text instead of their data.
    if (IsBinaryColumn(m_pSnapShot, column))
        return QStringLiteral("image data");
    const char16_t* text = qv_SnapShotGetItem(m_pSnapShot, m_nCurrentRow, column);
    return text ? QString::fromUtf16(text) : QString();
}

// ---- Command states and row moves -----------------------------------------------------------------

UINT CTablePane::GetCommandState(UINT id)
{
    CBrowserWorkspace* ws = m_pOwner ? m_pOwner->Workspace() : nullptr;
    const bool recordFlag = ws && ws->HasFlag(0x6000);
    // Nothing in this program sets the workspace's query-columns flag: commands 512 to 514 stay
    // disabled.
    const bool queryColumns = false;
    QWidget* rowList = RowList();
    const bool hasRows = rowList && m_nRowCount > 0;
    // Each case answers 0 for enabled and 1 for disabled; this first switch handles the commands
    // that do not need rows.
    switch (id) {
    case 502: return recordFlag ? 0 : 1;
    case 507: return recordFlag && hasRows && m_nCurrentRow > 0 ? 0 : 1;
    case 512: return m_nColumns > 0 && m_pszOutputColumns && queryColumns ? 0 : 1;
    default: break;
    }
    // Every command left over is disabled without a row list or rows.
    if (!hasRows)
        return 1;
    const int selected = SelectedRow(rowList);
    const int count = RowCountOf(rowList);
    switch (id) {
    case 497:
    case 582: return selected > 0 ? 0 : 1;
    case 498:
    case 583:
    // These need a row after the selected one: with 10 rows and row 9 selected, 10 < 10 fails and
    // the command is disabled.
    case 584: return selected >= 0 && selected + 1 < count ? 0 : 1;
    case 499: return 0;
    case 513:
    case 514: return selected >= 0 && m_pszKeyColumns && queryColumns ? 0 : 1;
    case 580: return selected >= 0 ? 0 : 1;
    // Also enabled when nothing is selected (-1); only a selection on the first row disables it.
    case 581: return selected != 0 ? 0 : 1;
    default: return 1;
    }
}

void CTablePane::GoToFirstRow()
{
    MoveCurrentRow(this, [](QWidget* list) { ListViewSelectItem(list, 0); });
}

void CTablePane::GoToPreviousRow()
{
    MoveCurrentRow(this, [this](QWidget*) { StepRow(TRUE); });
}

void CTablePane::GoToNextRow()
{
    MoveCurrentRow(this, [this](QWidget*) { StepRow(FALSE); });
}

void CTablePane::GoToLastRow()
{
    MoveCurrentRow(this, [](QWidget* list) {
        const int count = RowCountOf(list);
        // Lists of fewer than two rows are left as they are.
        if (count >= 2)
            ListViewSelectItem(list, count - 1);
    });
}

void CTablePane::RefreshNavigationButtons()
{
    CDocPane* doc = m_pOwner ? m_pOwner->DocPane() : nullptr;
    if (!doc || m_nRowCount <= 0)
        return;
    for (UINT id : {581u, 497u, 498u, 584u, 499u})
        doc->GetToolbarButtonState(id);
}

int CTablePane::ShowRecordDocument(BOOL, BOOL)
{
    if (m_nCurrentRow > 0 && m_pOwner && m_pOwner->Workspace() && !m_strAuxText.isEmpty())
        m_pOwner->Workspace()->HasFlag(4);
    return 0;
}

void CTablePane::OnRecordListKey(int virtualKey, CRecordView2* list)
{
    // When called from the list's signal without a list, the sending widget is used.
    if (!list)
        list = qobject_cast<CRecordView2*>(sender());
    switch (virtualKey) {
    case kVkTab: {
        if (!m_pOwner)
            return;
        // Control is checked first, so Ctrl+Shift+Tab also selects the next tab; a plain Tab moves
        // to the next child.
        const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
        if (mods & Qt::ControlModifier)
            m_pOwner->SelectNextTab();
        else if (mods & Qt::ShiftModifier)
            m_pOwner->SelectPreviousTab();
        else
            MoveToNextChild(list);
        return;
    }
    case kVkSpace:
        if (list) {
            // Space only scrolls the selected line into view; the current row does not change.
            const int line = SelectedRow(list);
            if (line >= 0)
                list->scrollTo(list->model()->index(line, 0));
        }
        return;
    case kVkPageUp: GoToPreviousRow(); return;
    case kVkPageDown: GoToNextRow(); return;
    case kVkEnd: GoToLastRow(); return;
    case kVkHome: GoToFirstRow(); return;
    default: return;
    }
}

void CTablePane::OnRecordListClick(CRecordView2* list, bool right)
{
    if (!list)
        return;
    const int line = ListViewGetItemAtCursor(list, nullptr, right ? FALSE : TRUE);
    if (line >= 0)
        ListViewSelectItem(list, line);
    // After a right click the viewport is repainted so the new selection shows before popup menu 6
    // opens.
    if (right) {
        list->viewport()->update();
        if (m_pOwner)
            m_pOwner->ShowPopupMenu(6, 0);
    }
}
