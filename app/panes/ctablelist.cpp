// The report list that leaves selecting to its owner, and the item store of the row list.
#include "app/panes/ctablelist.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {

// The Windows virtual-key code of the keys the owner of a list reacts to; 0 for others.
int VirtualKey(int qtKey)
{
    // Backtab reports Tab as well; the owner tells the two apart by the Shift modifier.
    switch (qtKey) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Down: return 0x28;
    default: return 0;
    }
}

}  // namespace

CTableList::CTableList(QWidget* parent) : CListViewEx(parent)
{
    // Rows keep the model's order; only SortItems reorders them.
    setSortingEnabled(false);
    setWordWrap(true);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    // Dragging a column divider gives the list the focus if it did not have it.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int) {
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
    });
}

void CTableList::mousePressEvent(QMouseEvent* event)
{
    // The view's own handling is never called, so it changes neither selection nor current item;
    // the owner does that on clicked. Other buttons are accepted silently.
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        emit clicked(event->button() == Qt::RightButton, event->position().toPoint());
    event->accept();
}

void CTableList::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void CTableList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click is reported as one more press.
    mousePressEvent(event);
}

void CTableList::keyPressEvent(QKeyEvent* event)
{
    // keyDown fires for every key before the list acts on it, with code 0 for keys VirtualKey does
    // not map.
    emit keyDown(VirtualKey(event->key()), event->modifiers());
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    // With owner keys, Tab and Backtab stop here; all other keys still reach the list's own
    // navigation.
    if (m_bOwnerKeys && tab) {
        event->accept();
        return;
    }
    CListViewEx::keyPressEvent(event);
}

// Tab is taken by the focus chain before keyPressEvent sees it; with owner keys the owner gets it.
bool CTableList::focusNextPrevChild(bool next)
{
    if (!m_bOwnerKeys)
        return CListViewEx::focusNextPrevChild(next);
    // Moving backward in the focus chain is reported as Tab with Shift.
    const Qt::KeyboardModifiers modifiers =
        next ? Qt::KeyboardModifiers() : Qt::KeyboardModifiers(Qt::ShiftModifier);
    emit keyDown(0x09, modifiers);
    return true;
}

void CTableList::focusInEvent(QFocusEvent* event)
{
    CListViewEx::focusInEvent(event);
    emit focusChanged(true);
}

void CTableList::focusOutEvent(QFocusEvent* event)
{
    CListViewEx::focusOutEvent(event);
    emit focusChanged(false);
}

// ---- CTableListModel ---------------------------------------------------------------------------

CTableListModel::CTableListModel(QObject* parent) : QAbstractTableModel(parent) {}

int CTableListModel::InsertColumn(int index, const QString& text)
{
    // Out-of-range positions are clamped: with three headers, 10 appends at 3 and -2 inserts at 0;
    // the position actually used is returned.
    index = std::clamp(index, 0, int(m_headers.size()));
    beginInsertColumns(QModelIndex(), index, index);
    m_headers.insert(m_headers.begin() + index, text);
    endInsertColumns();
    return index;
}

QString CTableListModel::GetColumnText(int index) const
{
    return index >= 0 && index < int(m_headers.size()) ? m_headers[size_t(index)] : QString();
}

void CTableListModel::SetItemCount(int count)
{
    // Only capacity is reserved; no rows are added.
    if (count > 0)
        m_items.reserve(size_t(count));
}

int CTableListModel::InsertItem(int index, uint32_t itemData, int stateImage)
{
    index = std::clamp(index, 0, int(m_items.size()));
    beginInsertRows(QModelIndex(), index, index);
    m_items.insert(m_items.begin() + index, Item{itemData, stateImage});
    endInsertRows();
    return index;
}

void CTableListModel::AppendItems(int count, uint32_t firstData, int stateImage)
{
    if (count <= 0)
        return;
    const int first = int(m_items.size());
    beginInsertRows(QModelIndex(), first, first + count - 1);
    m_items.reserve(m_items.size() + size_t(count));
    // Item data run up from firstData: firstData 100 with count 3 gives 100, 101 and 102.
    for (int i = 0; i < count; ++i)
        m_items.push_back(Item{firstData + uint32_t(i), stateImage});
    endInsertRows();
}

uint32_t CTableListModel::GetItemData(int row) const
{
    // Out of range gives 0, which cannot be told apart from item data 0.
    return row >= 0 && row < int(m_items.size()) ? m_items[size_t(row)].data : 0;
}

BOOL CTableListModel::SetItemData(int row, uint32_t itemData)
{
    if (row < 0 || row >= int(m_items.size()))
        return FALSE;
    m_items[size_t(row)].data = itemData;
    // The whole row is announced because every displayed text is derived from the item data.
    emit dataChanged(index(row, 0), index(row, std::max(columnCount() - 1, 0)));
    return TRUE;
}

int CTableListModel::GetStateImage(int row) const
{
    return row >= 0 && row < int(m_items.size()) ? m_items[size_t(row)].stateImage : 0;
}

BOOL CTableListModel::SetStateImage(int row, int stateImage)
{
    if (row < 0 || row >= int(m_items.size()))
        return FALSE;
    m_items[size_t(row)].stateImage = stateImage;
    // The state image belongs to the first column only.
    emit dataChanged(index(row, 0), index(row, 0));
    return TRUE;
}

void CTableListModel::DeleteAllItems()
{
    if (m_items.empty())
        return;
    beginResetModel();
    m_items.clear();
    endResetModel();
}

void CTableListModel::SortItems(const Compare& compare, intptr_t value)
{
    if (m_items.size() < 2 || !compare)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes such as the selection and current row are remembered by their item data
    // before the sort.
    const QModelIndexList before = persistentIndexList();
    std::vector<uint32_t> oldData;
    oldData.reserve(size_t(before.size()));
    for (const QModelIndex& i : before)
        oldData.push_back(m_items[size_t(i.row())].data);
    // The stable sort keeps items that compare equal in their previous order; a negative result
    // puts a before b.
    std::stable_sort(m_items.begin(), m_items.end(), [&](const Item& a, const Item& b) {
        return compare(a.data, b.data, value) < 0;
    });
    // Persistent indexes (selection, current row) follow their rows by item data.
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype k = 0; k < before.size(); ++k) {
        // Each index moves to the first row whose data matches, so items sharing data all map to
        // the first of them.
        const auto it = std::find_if(m_items.begin(), m_items.end(),
                                     [&](const Item& item) { return item.data == oldData[size_t(k)]; });
        after.append(it == m_items.end() ? QModelIndex()
                                         : index(int(it - m_items.begin()), before[k].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CTableListModel::RefreshAll()
{
    // Texts come from the text provider, so one dataChanged over the whole table makes views ask
    // again; an empty table would give invalid corner indexes.
    if (m_items.empty() || m_headers.empty())
        return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int CTableListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int CTableListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant CTableListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_items.size()))
        return {};
    const Item& item = m_items[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        // Display text is asked of the provider with the item data and the column; without a
        // provider the text is empty.
        return m_textProvider ? m_textProvider(item.data, index.column()) : QString();
    case Qt::UserRole:
        return QVariant::fromValue(item.data);
    case Qt::UserRole + 1:
        return item.stateImage;
    default:
        return {};
    }
}

QVariant CTableListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return GetColumnText(section);
    return {};
}

bool CTableListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // The removal must lie inside the items: with 5 items, row 3 and count 3 reach 6 and are
    // refused.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > int(m_items.size()))
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_items.erase(m_items.begin() + row, m_items.begin() + row + count);
    endRemoveRows();
    return true;
}

bool CTableListModel::removeColumns(int column, int count, const QModelIndex& parent)
{
    // Columns are checked against the headers in the same way.
    if (parent.isValid() || column < 0 || count <= 0 || column + count > int(m_headers.size()))
        return false;
    beginRemoveColumns(QModelIndex(), column, column + count - 1);
    m_headers.erase(m_headers.begin() + column, m_headers.begin() + column + count);
    endRemoveColumns();
    return true;
}
