// The list-view functions over Qt's item views.
#include "app/panes/listviewfuncs.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QItemSelectionModel>

BOOL ListViewSelectItem(QAbstractItemView* list, int index)
{
    if (!list || !list->model() || index < 0 || index >= list->model()->rowCount())
        return FALSE;
    const QModelIndex item = list->model()->index(index, 0);
    list->scrollTo(item);
    auto flags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    if (list->hasFocus())
        list->selectionModel()->setCurrentIndex(item, flags);
    else
        list->selectionModel()->select(item, flags);
    return TRUE;
}

int ListViewGetFocusedItem(QAbstractItemView* list, BOOL* isSelected)
{
    if (isSelected)
        *isSelected = FALSE;
    if (!list || !list->selectionModel())
        return -1;
    const QModelIndex current = list->selectionModel()->currentIndex();
    if (current.isValid()) {
        if (isSelected)
            *isSelected = list->selectionModel()->isRowSelected(current.row(), QModelIndex());
        return current.row();
    }
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

int ListViewItemFromPoint(QAbstractItemView* list, int x, int y)
{
    if (!list)
        return -1;
    const QModelIndex index = list->indexAt(QPoint(x, y));
    return index.isValid() ? index.row() : -1;
}

int ListViewHitTestCursor(QAbstractItemView* list, UINT* flags)
{
    if (flags)
        *flags = 0;
    if (!list)
        return -1;
    const QPoint at = list->viewport()->mapFromGlobal(QCursor::pos());
    const QModelIndex index = list->indexAt(at);
    if (!index.isValid())
        return -1;
    if (flags) {
        const QRect rowRect = list->visualRect(list->model()->index(index.row(), 0));
        *flags = 4 | (at.x() - rowRect.left() < 16 ? 8 : 0);
    }
    return index.row();
}

void ListViewSyncFocusState(QAbstractItemView* list, BOOL hasFocus)
{
    if (!list || bool(hasFocus) != list->hasFocus())
        return;
    list->viewport()->update();
}

int ListViewFindItem(QAbstractItemView* list, const QString& text, int start)
{
    if (!list || !list->model())
        return -1;
    for (int row = std::max(start + 1, 0); row < list->model()->rowCount(); ++row) {
        if (list->model()->index(row, 0).data(Qt::DisplayRole).toString() == text)
            return row;
    }
    return -1;
}
