// The table pane's row list: one owner-drawn row per snapshot row with a check mark in its first
// 16 pixels, sorting by a header click, stepping, and keeping the current row in step with the
// record list and the document pane.
#include "app/panes/ctablepane.h"

#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/control/syscolors.h"
#include "app/panes/cdocpane.h"
#include "app/panes/columndialogs.h"
#include "app/panes/listviewfuncs.h"
#include "app/panes/odbcsqltypes.h"
#include "db/qvs_db.h"
#include "platform/qtstring.h"
#include "platform/u16.h"
#include "platform/winmsg.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cstdlib>

namespace {

// Item data holds a checked mark in its high bit and the 1-based snapshot row in its low 31 bits;
// 0x80000005 is row 5, checked.
constexpr uint32_t kMarkBit = 0x80000000u;
constexpr uint32_t kRowMask = 0x7FFFFFFFu;
constexpr int kCheckArea = 16;
constexpr int kTextIndent = 7;
constexpr int kDefaultWidth = 100;
// The size of m_anWidths; list columns at or beyond this index have no stored width.
constexpr int kMaxStoredWidths = 256;
// Filling this many rows or more shows a wait cursor.
constexpr int kWaitCursorRows = 500;

// The one sort of the process: the list column sorted last, its order and what the comparison
// reads.
struct SortState {
    // -1 means no column is sorted. descending starts true so that the first click on a column
    // flips it to ascending.
    int lastColumn = -1;
    bool descending = true;
    bool group = false;
    // The snapshot CompareRows reads. SortRows sets it and FillRowList clears it.
    SnapShot* snapshot = nullptr;
    int sqlType = 0;
};
SortState g_sort;

int RowOf(uint32_t data)
{
    return int(data & kRowMask);
}

bool IsIntegerType(int type)
{
    switch (type) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case -28:
    case -26:
    case -17:
    case -16:
    case -15:
        return true;
    default:
        return false;
    }
}

bool IsRealType(int type)
{
    switch (type) {
    case SQL_BIGINT:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_REAL:
    case SQL_DOUBLE:
    case SQL_FLOAT:
    case -27:
    case -18:
        return true;
    default:
        return false;
    }
}

int CompareTexts(const char16_t* a, const char16_t* b, int type)
{
    // Integer types compare as the leading decimal number of each text, and text without one reads
    // as 0, so "abc" and "0" compare equal.
    if (IsIntegerType(type)) {
        const long x = std::strtol(platform::toUtf8(a).c_str(), nullptr, 10);
        const long y = std::strtol(platform::toUtf8(b).c_str(), nullptr, 10);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (IsRealType(type)) {
        // The leading number of each text, as the runtime's conversion reads it.
        const double x = std::strtod(platform::toUtf8(a).c_str(), nullptr);
        const double y = std::strtod(platform::toUtf8(b).c_str(), nullptr);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    switch (type) {
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return qv_StrCompare(a, b);
    // Long binary values are shown as "image data", and they all compare equal.
    case SQL_LONGVARBINARY:
        return 0;
    case SQL_BINARY:
    case SQL_VARBINARY:
        // The snapshot holds these values as their base64 text, compared whole.
        return StrICompare(a, b);
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
        return qv_StrICompare(a, b);
    // Any other type, including 0 for an unknown column, falls back to StrICompare.
    default:
        return StrICompare(a, b);
    }
}

int SqlTypeOf(SnapShot* snapshot, int column)
{
    // Type 0 results from a null snapshot, a column below 1 or a missing descriptor.
    const ColDesc* desc = snapshot && column >= 1 ? qv_SnapShotGetColDesc(snapshot, column) : nullptr;
    return desc ? desc->sqlType : 0;
}

// Draws the row list's cells as the owner: the check mark area of the first column, the fill of
// a selected or focused row, and each text 7 pixels in, one line, vertically centred, elided.
class RowListDelegate : public QStyledItemDelegate {
public:
    explicit RowListDelegate(CTablePane* pane, QObject* parent)
        : QStyledItemDelegate(parent), m_pane(pane)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const auto data = index.data(Qt::UserRole).value<uint32_t>();
        // Zero item data carries no snapshot row, and the cell is left unpainted.
        if (!data)
            return;
        auto* list = qobject_cast<const CTableList*>(option.widget);
        CQuorvaneCtrl* owner = m_pane->m_pOwner;
        const QBrush paneBrush = owner ? owner->GetPaneBrush() : QBrush(Qt::white);
        const bool selected = option.state & QStyle::State_Selected;
        // Focus is drawn only on the list's current row, and only while the list has keyboard
        // focus.
        const bool focused = list && list->hasFocus() &&
                             list->currentIndex().row() == index.row();
        QRect cell = option.rect;
        painter->save();
        if (index.column() == 0) {
            // The first column keeps up to 16 pixels on its left for the mark. Icon 1 shows a
            // checked row and icon 0 an unchecked one, drawn only if the cell is at least 16 wide
            // and the state list holds two icons.
            const int check = std::min(kCheckArea, cell.width());
            const QRect area(cell.left(), cell.top(), check, cell.height());
            painter->fillRect(area, paneBrush);
            const HIMAGELIST images = list ? ListViewGetImageList(const_cast<CTableList*>(list),
                                                                  LVSIL_STATE)
                                           : nullptr;
            if (cell.width() >= kCheckArea && images && images->icons.size() >= 2) {
                const QIcon& icon = images->icons[(data & kMarkBit) ? 1 : 0];
                icon.paint(painter, QRect(area.left(), area.top() + (area.height() - 16) / 2, 16, 16));
            }
            cell.setLeft(cell.left() + check);
        }
        const QColor highlight = option.palette.color(QPalette::Active, QPalette::Highlight);
        // A focused row is filled with the highlight when it is also selected, and with the pane
        // brush otherwise, and is outlined with dots.
        if (focused) {
            painter->fillRect(cell, selected ? QBrush(highlight) : paneBrush);
            QPen dotted(SysQColor(SysColor::Window));
            dotted.setStyle(Qt::DotLine);
            painter->setPen(dotted);
            painter->drawRect(cell.adjusted(0, 0, -1, -1));
        } else {
            painter->fillRect(cell, paneBrush);
            if (selected) {
                painter->setPen(highlight);
                painter->drawLine(cell.topLeft(), cell.topRight());
                painter->drawLine(cell.bottomLeft(), cell.bottomRight());
                if (index.column() == 0)
                    painter->drawLine(cell.topLeft(), cell.bottomLeft());
                if (index.column() == index.model()->columnCount() - 1)
                    painter->drawLine(cell.topRight(), cell.bottomRight());
            }
        }
        // The highlighted text colour is used only on the highlight fill of a row that is both
        // focused and selected.
        painter->setPen(focused && selected
                            ? option.palette.color(QPalette::Active, QPalette::HighlightedText)
                            : SysQColor(SysColor::WindowText));
        // First-column text starts right after the check area; other columns start 7 pixels in.
        const QRect textRect = cell.adjusted(index.column() == 0 ? 0 : kTextIndent, 0, 0, 0);
        const QString text = painter->fontMetrics().elidedText(
            m_pane->GetRowListText(data, index.column()), Qt::ElideRight, textRect.width());
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // A fixed height of 18 matches the vertical header's section size set in CreateRowList.
        size.setHeight(18);
        return size;
    }

private:
    CTablePane* m_pane;
};

}  // namespace

// ---- The window -------------------------------------------------------------------------------

CTableList* CTablePane::CreateRowList()
{
    // Each pane creates at most one row list; later calls return it.
    if (m_rowList)
        return m_rowList;
    auto* list = new CTableList(this);
    platform::setWindowId(list, CTableList::kControlId);
    list->setObjectName(QString::number(CTableList::kControlId));
    m_rowModel = new CTableListModel(list);
    // The model asks the pane for each cell's text by its item data and list column.
    m_rowModel->SetTextProvider(
        [this](uint32_t data, int subItem) { return GetRowListText(data, subItem); });
    list->setModel(m_rowModel);
    list->setItemDelegate(new RowListDelegate(this, list));
    list->setWordWrap(false);
    list->SetOwnerKeys(true);
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->verticalHeader()->setDefaultSectionSize(18);
    list->horizontalHeader()->setSectionsClickable(true);
    list->setGeometry(rect());
    // These are the state images the delegate draws as the check mark.
    m_hImageList = ListViewLoadImageList(list, 6, 7, LVSIL_STATE, 2);
    m_rowList = list;

    // The list's events reach the pane as the list's notifications.
    connect(list, &CTableList::clicked, this, [this, list](bool right, QPoint pos) {
        TablePaneNotify n;
        n.point = pos;
        Notify(list, right ? platform::NM_RCLICK : platform::NM_CLICK, n);
    });
    connect(list, &CTableList::keyDown, this,
            [this, list](int virtualKey, Qt::KeyboardModifiers modifiers) {
                TablePaneNotify n;
                n.value = virtualKey;
                n.modifiers = modifiers;
                Notify(list, LVN_KEYDOWN, n);
            });
    connect(list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, list](int column) {
        TablePaneNotify n;
        n.item = column;
        n.modifiers = QApplication::keyboardModifiers();
        Notify(list, LVN_COLUMNCLICK, n);
    });
    connect(list->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this, list](int column, int, int width) {
                // Width changes made while filling are not reported, so the widths
                // InsertRowListColumns sets do not reach OnColumnWidthChanged.
                if (m_bFillingRows)
                    return;
                TablePaneNotify n;
                n.item = column;
                n.value = width;
                Notify(list->horizontalHeader(), HDN_ITEMCHANGEDW, n);
            });
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, list](const QItemSelection& selected) {
                // Only the row of the first newly selected index is reported, and nothing while
                // filling or when no index was selected.
                if (m_bFillingRows || selected.indexes().isEmpty())
                    return;
                TablePaneNotify n;
                n.item = selected.indexes().constFirst().row();
                n.selected = true;
                Notify(list, LVN_ITEMCHANGED, n);
            });
    // The images go with the list.
    auto* holder = new QObject(list);
    const HIMAGELIST images = m_hImageList;
    connect(holder, &QObject::destroyed, [images] { delete images; });
    connect(list, &CTableList::focusChanged, this, [this, list](bool gained) {
        Notify(list, gained ? platform::NM_SETFOCUS : platform::NM_KILLFOCUS);
    });
    return list;
}

// ---- Texts and columns ------------------------------------------------------------------------

QString CTablePane::GetRowListText(uint32_t itemData, int subItem) const
{
    const int row = RowOf(itemData);
    const int column = GetListColumnNumber(subItem);
    // Rows and columns are 1-based, and a 0 from masking or mapping gives empty text.
    if (!m_pSnapShot || row < 1 || column < 1)
        return {};
    if (SqlTypeOf(m_pSnapShot, column) == SQL_LONGVARBINARY)
        return QStringLiteral("image data");
    const char16_t* text = qv_SnapShotGetItem(m_pSnapShot, row, column);
    if (!text)
        return {};
    // Binary values (SQL_BINARY, SQL_VARBINARY) are in the snapshot as their base64 text and are
    // shown as that text, like every other value.
    return platform::toQString(text);
}

int CTablePane::GetListColumnNumber(int listColumn) const
{
    if (listColumn < 0)
        return 0;
    // Uses the map InsertRowListColumns builds. Without it, the visible columns of m_pColumns are
    // counted: if only entries 0 and 2 are visible, list column 1 maps to
    // m_pColumns[2].nListColumn. A column past all of them gives 0.
    if (listColumn < int(m_listColumns.size()))
        return m_listColumns[size_t(listColumn)];
    int n = 0;
    for (int i = 0; i < m_nColumns; ++i) {
        if (!m_pColumns[i].bListVisible)
            continue;
        if (n++ == listColumn)
            return m_pColumns[i].nListColumn;
    }
    return 0;
}

int CTablePane::GetWidth(int listColumn) const
{
    // 0 for a column with no stored width.
    return listColumn >= 0 && listColumn < m_nWidths ? m_anWidths[listColumn] : 0;
}

void CTablePane::InsertRowListColumns()
{
    // The map and the widths are cleared first, so without a list both stay empty.
    m_listColumns.clear();
    m_nWidths = 0;
    if (!m_rowList || !m_rowModel)
        return;
    // The filling flag silences the header and selection notifications while the columns are
    // removed and re-added.
    m_bFillingRows = true;
    ListViewClear(m_rowList, TRUE);
    QString name;
    for (int i = 0; i < m_nColumns; ++i) {
        const tagCOLUMN_SETTING& place = m_pColumns[i];
        if (!place.bListVisible)
            continue;
        GetColumnName(place.nListColumn, name);
        const int at = m_rowModel->InsertColumn(int(m_listColumns.size()), name);
        // A setting without a positive width gets 100 pixels.
        const int width = place.nWidth > 0 ? place.nWidth : kDefaultWidth;
        m_rowList->setColumnWidth(at, width);
        if (at < kMaxStoredWidths)
            m_anWidths[at] = width;
        m_listColumns.push_back(place.nListColumn);
    }
    // The stored count is capped at 256 even when more columns are listed.
    m_nWidths = std::min(int(m_listColumns.size()), kMaxStoredWidths);
    m_bFillingRows = false;
}

void CTablePane::ClearRowList(BOOL reset)
{
    if (!m_rowList || !m_rowModel)
        return;
    m_bFillingRows = true;
    m_rowModel->DeleteAllItems();
    // A reset also removes the columns, empties the map so GetListColumnNumber falls back to
    // m_pColumns, and puts back the single default column.
    if (reset) {
        ListViewClear(m_rowList, TRUE);
        m_listColumns.clear();
        InsertDefaultColumn();
    }
    m_bFillingRows = false;
}

// ---- Filling, sorting and the current row ---------------------------------------------------

void CTablePane::FillRowList()
{
    if (!m_rowList || !m_rowModel)
        return;
    // The current row is reset and all items are dropped before the list is refilled.
    m_nRowCount = m_pSnapShot ? qv_SnapShotGetNbRows(m_pSnapShot) : 0;
    m_nCurrentRow = 0;
    m_bFillingRows = true;
    m_rowModel->DeleteAllItems();
    m_bFillingRows = false;
    CloseViewerFile();
    // Zeroing the node row number makes SyncRowWithTreeNode read it from the tree again.
    m_nNodeRowNumber = 0;
    m_nCurrentListRow = -1;
    SyncRowWithTreeNode(TRUE);
    // The record list is refilled for the new snapshot before the row list gets its rows.
    if (m_pSnapShot && m_hRecordList)
        FillRecordList(m_hRecordList, TRUE);
    // An empty snapshot only refreshes the navigation buttons; no columns or items are added.
    if (m_nRowCount <= 0) {
        RefreshNavigationButtons();
        return;
    }
    // New data forgets the previous sort, so the next header click starts ascending.
    g_sort.descending = true;
    g_sort.snapshot = nullptr;
    g_sort.lastColumn = -1;
    // Columns are inserted only when none exist, so their widths survive a refill.
    if (m_listColumns.empty() || m_rowModel->GetColumnCount() == 0)
        InsertRowListColumns();
    m_rowModel->SetItemCount(m_nRowCount);
    const bool wait = m_nRowCount >= kWaitCursorRows && m_pOwner;
    if (wait)
        m_pOwner->DoWaitCursor(1);
    // Rows are added only when at least one column is visible, and with notifications silenced.
    if (!m_listColumns.empty()) {
        m_bFillingRows = true;
        m_rowModel->AppendItems(m_nRowCount, 1, 1);
        m_bFillingRows = false;
    }
    ListViewSelectItem(m_rowList, 0);
    m_nSelectedColumn = GetListColumnNumber(0);
    // The record display is updated here only if the list has focus; otherwise the focus gain in
    // OnNotify does it.
    if (m_rowList->hasFocus())
        UpdateRecordDisplay();
    if (wait)
        m_pOwner->DoWaitCursor(-1);
}

void CTablePane::SortRows(int listColumn, BOOL group)
{
    if (!m_pSnapShot || !m_rowList || !m_rowModel || listColumn < 0)
        return;
    // A click on the same column toggles the order, and a new column starts ascending. Clicking
    // column 2 gives ascending, clicking it again gives descending, and column 3 then gives
    // ascending.
    if (listColumn != g_sort.lastColumn)
        g_sort.descending = true;
    g_sort.descending = !g_sort.descending;
    g_sort.lastColumn = listColumn;
    g_sort.group = group != FALSE;
    // The comparison reads g_sort, so every field is set before SortItems runs. The snapshot
    // column goes to it as the value.
    g_sort.snapshot = m_pSnapShot;
    const int column = GetListColumnNumber(listColumn);
    m_nSortColumn = column;
    g_sort.sqlType = SqlTypeOf(m_pSnapShot, column);
    if (m_pOwner)
        m_pOwner->DoWaitCursor(1);
    m_rowModel->SortItems(
        [this](uint32_t a, uint32_t b, intptr_t value) { return CompareRows(a, b, int(value)); },
        column);
    // After sorting, the selected row's new position is only recorded, because onlyRecord is TRUE.
    const QModelIndexList selected = m_rowList->selectionModel()->selectedRows();
    if (!selected.isEmpty())
        SetCurrentRow(selected.constFirst().row(), TRUE);
    if (m_pOwner)
        m_pOwner->DoWaitCursor(-1);
}

int CTablePane::CompareRows(uint32_t a, uint32_t b, int column) const
{
    // With grouping, checked rows come before unchecked ones in either order, because this test
    // comes before the swap.
    if (g_sort.group && ((a ^ b) & kMarkBit))
        return (a & kMarkBit) ? -1 : 1;
    SnapShot* snapshot = g_sort.snapshot;
    if (!snapshot)
        return 0;
    const int rowA = RowOf(a);
    const int rowB = RowOf(b);
    const char16_t* x = rowA >= 1 && column >= 1 ? qv_SnapShotGetItem(snapshot, rowA, column) : nullptr;
    const char16_t* y = rowB >= 1 && column >= 1 ? qv_SnapShotGetItem(snapshot, rowB, column) : nullptr;
    // The snapshot holds a NULL value as an empty text; it sorts as a missing one.
    if (x && !*x)
        x = nullptr;
    if (y && !*y)
        y = nullptr;
    // Descending swaps the operands, so missing values sort first when ascending and last when
    // descending.
    if (g_sort.descending)
        std::swap(x, y);
    if (!x && !y)
        return 0;
    if (!x)
        return -1;
    if (!y)
        return 1;
    return CompareTexts(x, y, g_sort.sqlType);
}

void CTablePane::UpdateRecordDisplay()
{
    CBrowserWorkspace* ws = m_pOwner ? m_pOwner->Workspace() : nullptr;
    if (!ws)
        return;
    CDocPane* doc = m_pOwner->DocPane();
    // The document pane is updated only while its busy count is zero or there is no document pane.
    const bool idle = !doc || doc->m_nBusy == 0;
    if (idle && m_nCurrentRow > 0) {
        const int last = doc ? doc->m_nLastRow : -1;
        const int pending = doc ? doc->m_nPendingRow : -1;
        // A display is due when the last and pending rows match, when no view is open, or when
        // there is no pending row and the flag is set.
        const bool due = last == pending || !ws->HasOpenView() ||
                         (pending < 1 && ws->HasFlag(0x6000));
        if (due && doc) {
            // The busy count is raised around the flag check and lowered again, never below zero.
            ++doc->m_nBusy;
            const BOOL held = ws->HasFlag(0x6000);
            doc->m_nBusy = std::max(doc->m_nBusy - 1, 0);
            // With the flag clear, either the record document is shown or the document pane
            // switches to record list mode, and then the pending row is reset to -1.
            if (!held) {
                if (ws->HasFlag(4))
                    ShowRecordDocument(FALSE, FALSE);
                else
                    doc->SetMode(DocModeRecordList);
                doc->m_nPendingRow = -1;
            }
        }
    } else if (idle) {
        m_pOwner->SyncRecordWithTree();
        return;
    }
    // The selected row is recorded offset by the node row number. A busy document pane also
    // reaches this point.
    if (m_nCurrentRow > 0 && m_rowList) {
        const QModelIndexList selected = m_rowList->selectionModel()->selectedRows();
        if (!selected.isEmpty())
            SetCurrentRow(m_nNodeRowNumber + selected.constFirst().row(), TRUE);
    }
}

int CTablePane::SetCurrentRow(int listRow, BOOL onlyRecord)
{
    // With onlyRecord, or for the row already current, the row is only stored.
    // UpdateRecordDisplay's own calls take this path, so they do not loop back.
    if (onlyRecord || listRow == m_nCurrentListRow) {
        m_nCurrentListRow = listRow;
        return listRow;
    }
    m_nCurrentListRow = listRow;
    // List row listRow minus the node row number is selected when that is not negative: node row 3
    // and listRow 5 select list row 2.
    if (listRow + 1 > m_nNodeRowNumber && m_rowList) {
        ListViewSelectItem(m_rowList, listRow - m_nNodeRowNumber);
        m_rowList->viewport()->update();
        UpdateRecordDisplay();
    }
    return listRow;
}

void CTablePane::SyncRowWithTreeNode(BOOL select)
{
    // The node row number is read from the tree's level only while it is unset, and it stays 0
    // without a tree or a current node.
    if (m_nNodeRowNumber < 1) {
        CWorkspaceTreeCtrl* tree = m_pOwner ? m_pOwner->TreeCtrl() : nullptr;
        HTREEITEM node = tree ? tree->GetCurrentNode() : nullptr;
        m_nNodeRowNumber = node ? tree->GetItemLevel(node) : 0;
    }
    // Row node-1 is recorded but not selected, because onlyRecord is TRUE.
    if (select && m_nNodeRowNumber >= 1)
        SetCurrentRow(m_nNodeRowNumber - 1, TRUE);
}

int CTablePane::StepRow(BOOL previous)
{
    if (!m_rowList || !m_rowModel)
        return -1;
    ListViewScrollAhead(m_rowList, -1, previous ? FALSE : TRUE);
    const QModelIndexList selected = m_rowList->selectionModel()->selectedRows();
    const int sel = selected.isEmpty() ? -1 : selected.constFirst().row();
    const int count = m_rowModel->GetItemCount();
    // At either end the target stays at the selection and is returned unchanged: stepping forward
    // from the last of 10 rows returns 9. With no selection it goes to the first row, or returns
    // -1 for an empty list.
    int target = sel;
    if (sel < 0)
        target = count > 0 ? 0 : -1;
    else if (previous && sel > 0)
        target = sel - 1;
    else if (!previous && sel < count - 1)
        target = sel + 1;
    if (target != sel && target >= 0) {
        ListViewSelectItem(m_rowList, target);
        m_rowList->viewport()->update();
    }
    return target;
}

void CTablePane::ToggleRowCheck(int listRow, BOOL alsoSelect)
{
    if (!m_rowList || !m_rowModel || listRow < 0 || listRow >= m_rowModel->GetItemCount())
        return;
    // State image 2 means checked. Any other value counts as unchecked and becomes 2, and a
    // checked row goes back to 1.
    const bool marked = m_rowModel->GetStateImage(listRow) != 2;
    m_rowModel->SetStateImage(listRow, marked ? 2 : 1);
    const uint32_t data = m_rowModel->GetItemData(listRow);
    // The mark bit in the item data follows the state, so the delegate and the grouped sort see
    // the check.
    m_rowModel->SetItemData(listRow, marked ? (data | kMarkBit) : (data & kRowMask));
    if (alsoSelect) {
        ListViewSelectItem(m_rowList, listRow);
        // NoUpdate moves the current index without changing the selection again.
        m_rowList->selectionModel()->setCurrentIndex(m_rowModel->index(listRow, 0),
                                                     QItemSelectionModel::NoUpdate);
    }
}

// ---- Notifications of the row list ----------------------------------------------------------

void CTablePane::OnRowListItemChanged(int listRow)
{
    if (!m_rowList || !m_rowModel)
        return;
    // The position is 1-based.
    m_nCurrentPosition = listRow + 1;
    const int row = RowOf(m_rowModel->GetItemData(listRow));
    // Only a change of snapshot row invalidates both record lists' value columns, renders the HTML
    // again and repaints at once.
    if (row >= 1 && row != m_nCurrentRow) {
        m_nCurrentRow = row;
        InvalidateValueColumn(m_hRecordList, FALSE);
        InvalidateValueColumn(DocPaneRecordList(), FALSE);
        RenderRecordHtml();
        m_rowList->viewport()->repaint();
        CDocPane* doc = m_pOwner ? m_pOwner->DocPane() : nullptr;
        // The row is recorded unless the document pane is busy.
        if (!doc || doc->m_nBusy == 0)
            SetCurrentRow(m_nNodeRowNumber + listRow, TRUE);
    }
    // The navigation buttons are refreshed every time, even when the row is unchanged.
    RefreshNavigationButtons();
}

void CTablePane::OnRowListKey(int virtualKey, Qt::KeyboardModifiers modifiers)
{
    if (!m_rowList)
        return;
    if (virtualKey == 0x09) {
        // With Ctrl or Shift this key switches the owner's tabs; on its own it moves to the next
        // child.
        if (modifiers & Qt::ControlModifier) {
            if (m_pOwner)
                m_pOwner->SelectNextTab();
        } else if (modifiers & Qt::ShiftModifier) {
            if (m_pOwner)
                m_pOwner->SelectPreviousTab();
        } else {
            MoveToNextChild(m_rowList);
        }
    } else if (virtualKey == 0x20) {
        const QModelIndexList selected = m_rowList->selectionModel()->selectedRows();
        if (!selected.isEmpty())
            m_rowList->scrollTo(selected.constFirst());
    }
}

void CTablePane::OnRowListClick(bool right, QPoint pos)
{
    if (!m_rowList || !m_rowModel)
        return;
    const QModelIndex hit = m_rowList->indexAt(pos);
    int row = hit.isValid() ? hit.row() : -1;
    if (row >= 0 && !right) {
        const QRect first = m_rowList->visualRect(m_rowModel->index(row, 0));
        // A left click in the first 16 pixels of the row's first cell toggles the check without
        // moving focus or the selection.
        if (pos.x() >= first.left() && pos.x() < first.left() + kCheckArea) {
            ToggleRowCheck(row, FALSE);
            return;
        }
    }
    // A right click on no row uses the focused item instead.
    if (row < 0 && right)
        row = ListViewGetFocusedItem(m_rowList, nullptr);
    if (row >= 0) {
        m_rowList->setFocus(Qt::MouseFocusReason);
        ListViewSelectItem(m_rowList, row);
        m_rowList->viewport()->update();
    }
    // A right click shows the menu even when no row was found.
    if (right && m_pOwner)
        m_pOwner->ShowPopupMenu(5, 0);
}

void CTablePane::OnColumnWidthChanged(int listColumn, int newWidth)
{
    // Ignored until columns have been inserted. Widths are kept for columns below 256, with a
    // negative width kept as 0.
    if (m_nWidths <= 0 || listColumn < 0)
        return;
    if (listColumn < kMaxStoredWidths)
        m_anWidths[listColumn] = std::max(newWidth, 0);
    if (m_rowList && m_nRowCount > 0)
        m_rowList->viewport()->update();
}

// ---- The column order dialog ------------------------------------------------------------------

void CTablePane::RunColumnOrderDialog(QWidget* list)
{
    if ((!m_hBrowser && !m_pSnapShot) || !list || !m_pColumns || !m_pOwner)
        return;
    const bool rowList = list == m_rowList;
    int picked = 0, count = 0;
    CColumnOrderDialog dialog(m_pOwner);
    // The dialog edits a copy, and m_pColumns stays untouched until the dialog is accepted.
    dialog.m_pColumns = CopyColumnArray(&picked, &count);
    dialog.m_nPickedColumns = picked;
    dialog.m_nColumns = count;
    dialog.m_hBrowser = m_hBrowser;
    dialog.m_pSnapShot = m_pSnapShot;
    dialog.m_pOwner = m_pOwner;
    dialog.m_nMode = rowList ? 1 : 0;
    CDocPane* doc = m_pOwner->DocPane();
    // The document pane's busy count is raised for the time of the dialog; the row handlers hold
    // back their updates while it is above zero.
    if (doc)
        ++doc->m_nBusy;
    const int result = m_pOwner->DoModalDialog(&dialog);
    if (doc)
        doc->m_nBusy = std::max(doc->m_nBusy - 1, 0);
    if (rowList && m_nRowCount > 0)
        list->setFocus();
    m_pOwner->UpdateTopLevelWindow();
    // The changes apply only when the result is 1 and the column count is unchanged.
    if (result != 1 || count != m_nColumns || !dialog.m_pColumns)
        return;
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        const tagCOLUMN_SETTING& n = dialog.m_pColumns[i];
        const tagCOLUMN_SETTING& o = m_pColumns[i];
        // Only the fields of the edited list are compared, list or record visibility and column,
        // so a width change alone counts as no change.
        changed = changed || (rowList ? n.bListVisible != o.bListVisible || n.nListColumn != o.nListColumn
                                      : n.bRecordVisible != o.bRecordVisible ||
                                            n.nRecordColumn != o.nRecordColumn);
    }
    if (!changed)
        return;
    // Only those fields are copied; for the row list the width is copied too.
    for (int i = 0; i < count; ++i) {
        const tagCOLUMN_SETTING& n = dialog.m_pColumns[i];
        if (rowList) {
            m_pColumns[i].bListVisible = n.bListVisible;
            m_pColumns[i].nListColumn = n.nListColumn;
            m_pColumns[i].nWidth = n.nWidth;
        } else {
            m_pColumns[i].bRecordVisible = n.bRecordVisible;
            m_pColumns[i].nRecordColumn = n.nRecordColumn;
        }
    }
    if (rowList) {
        // The list is rebuilt with its new columns and its rows.
        InsertRowListColumns();
        FillRowList();
        m_pOwner->RefreshSearchResults();
    } else if (auto* records = qobject_cast<CRecordView2*>(list)) {
        SetupRecordColumns(records, TRUE, 0);
        FillRecordList(records, TRUE);
        RenderRecordHtml();
    }
}
