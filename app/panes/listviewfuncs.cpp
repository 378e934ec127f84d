// The list-view functions over Qt's item views.
#include "app/panes/listviewfuncs.h"

#include <QAbstractItemView>
#include <QBitmap>
#include <QCursor>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>

// The list images live in a library, where their resource is not registered by itself.
static void InitListImages()
{
    // The initialiser of a static local runs only once, so the resource is registered a single
    // time, however many lists load images.
    static const bool done = [] {
        Q_INIT_RESOURCE(listimages);
        return true;
    }();
    (void)done;
}

namespace {

constexpr int kImageSize = 16;

// A list with a model to work on, or NULL.
QAbstractItemView* AsList(QWidget* list)
{
    auto* view = qobject_cast<QAbstractItemView*>(list);
    // A view without a model counts as no list, so the functions below can call model() without
    // checking it.
    return view && view->model() ? view : nullptr;
}

const char* ImageListProperty(int type)
{
    switch (type) {
    case LVSIL_NORMAL: return "qvsListImagesNormal";
    case LVSIL_SMALL: return "qvsListImagesSmall";
    case LVSIL_STATE: return "qvsListImagesState";
    // Any other type has no property, and the callers return NULL for it.
    default: return nullptr;
    }
}

QPixmap BitmapResource(UINT id)
{
    InitListImages();
    // Id 0 gives a null pixmap, which makes ListViewLoadImageList fail.
    return id == 0 ? QPixmap() : QPixmap(QStringLiteral(":/res/bitmap/%1").arg(id));
}

// The row at the top of the view; -1 for an empty view.
int TopIndex(QAbstractItemView* view)
{
    // The point (0, 0) of the viewport is the top-left row on screen.
    const QModelIndex top = view->indexAt(QPoint(0, 0));
    return top.isValid() ? top.row() : -1;
}

}  // namespace

BOOL ListViewSelectItem(QWidget* list, int index)
{
    QAbstractItemView* view = AsList(list);
    if (!view || index < 0 || index >= view->model()->rowCount())
        return FALSE;
    const QModelIndex item = view->model()->index(index, 0);
    view->scrollTo(item);
    auto flags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    // Only a focused view also moves its current index. An unfocused one changes just the
    // selection of whole rows.
    if (view->hasFocus())
        view->selectionModel()->setCurrentIndex(item, flags);
    else
        view->selectionModel()->select(item, flags);
    return TRUE;
}

int ListViewGetFocusedItem(QWidget* list, BOOL* isSelected)
{
    if (isSelected)
        *isSelected = FALSE;
    QAbstractItemView* view = AsList(list);
    if (!view || !view->selectionModel())
        return -1;
    // The current index wins. If there is none, the first selected row is used, and isSelected is
    // then left FALSE.
    const QModelIndex current = view->selectionModel()->currentIndex();
    if (current.isValid()) {
        if (isSelected)
            *isSelected = view->selectionModel()->isRowSelected(current.row(), QModelIndex());
        return current.row();
    }
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

int ListViewItemFromPoint(QWidget* list, int x, int y)
{
    QAbstractItemView* view = AsList(list);
    if (!view)
        return -1;
    const QModelIndex index = view->indexAt(QPoint(x, y));
    return index.isValid() ? index.row() : -1;
}

int ListViewHitTestCursor(QWidget* list, UINT* flags)
{
    if (flags)
        *flags = 0;
    QAbstractItemView* view = AsList(list);
    if (!view)
        return -1;
    // The global cursor position is mapped into the viewport, where indexAt works.
    const QPoint at = view->viewport()->mapFromGlobal(QCursor::pos());
    const QModelIndex index = view->indexAt(at);
    if (!index.isValid())
        return -1;
    if (flags) {
        // The first 16 pixels of the row's first column count as the state icon. Example: a row
        // starting at x 0 gives the state icon flag at x 10, and only the label flag at x 20.
        const QRect rowRect = view->visualRect(view->model()->index(index.row(), 0));
        *flags = LVHT_ONITEMLABEL | (at.x() - rowRect.left() < kImageSize ? UINT(LVHT_ONITEMSTATEICON) : 0u);
    }
    return index.row();
}

int ListViewGetItemAtCursor(QWidget* list, UINT* flags, BOOL strict)
{
    UINT hitFlags = 0;
    const int hit = ListViewHitTestCursor(list, &hitFlags);
    if (flags)
        *flags = hitFlags;
    if (!AsList(list))
        return -1;
    // A hit on an icon always names the row under the cursor.
    if (hit >= 0 && (hitFlags & (LVHT_ONITEMICON | LVHT_ONITEMSTATEICON)))
        return hit;
    BOOL focusedSelected = FALSE;
    const int focused = ListViewGetFocusedItem(list, &focusedSelected);
    if (hit < 0)
        return focused;
    // A click on a label moves the selection by itself; the owner has nothing left to do.
    if ((hitFlags & LVHT_ONITEMLABEL) && focused >= 0 && focusedSelected)
        return -1;
    // When not strict, a hit outside the item proper falls back to the focused row.
    if (!strict && focused >= 0 && !(hitFlags & LVHT_ONITEM))
        return focused;
    return hit;
}

void ListViewSyncFocusState(QWidget* list, BOOL hasFocus)
{
    QAbstractItemView* view = AsList(list);
    // The repaint happens only when the reported state matches the view's real focus.
    if (!view || bool(hasFocus) != view->hasFocus())
        return;
    view->viewport()->update();
}

int ListViewFindItem(QWidget* list, const QString& text, int start)
{
    QAbstractItemView* view = AsList(list);
    if (!view)
        return -1;
    QAbstractItemModel* model = view->model();
    // The search starts after start, so -1 searches from row 0. Only exact matches of column 0's
    // display text count.
    for (int row = std::max(start + 1, 0); row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(Qt::DisplayRole).toString() == text)
            return row;
    }
    return -1;
}

void ListViewClear(QWidget* list, BOOL deleteColumns)
{
    QAbstractItemView* view = AsList(list);
    if (!view)
        return;
    QAbstractItemModel* model = view->model();
    if (model->rowCount() > 0)
        model->removeRows(0, model->rowCount());
    if (deleteColumns && model->columnCount() > 0)
        model->removeColumns(0, model->columnCount());
}

BOOL ListViewScrollAhead(QWidget* list, int index, BOOL forward)
{
    QAbstractItemView* view = AsList(list);
    if (!view)
        return FALSE;
    QAbstractItemModel* model = view->model();
    const int count = model->rowCount();
    // A negative index means the first selected row.
    if (index < 0) {
        const QModelIndexList selected = view->selectionModel() ? view->selectionModel()->selectedRows()
                                                                : QModelIndexList();
        index = selected.isEmpty() ? -1 : selected.constFirst().row();
    }
    const int top = TopIndex(view);
    if (index < 0 || index >= count || top < 0)
        return FALSE;
    const QRect item = view->visualRect(model->index(index, 0));
    if (item.height() <= 0)
        return FALSE;
    const int clientHeight = view->viewport()->height();
    const int visible = clientHeight / item.height();
    // Example: a viewport 200 high with rows 20 high gives 10 rows, of which 8 make a page step.
    // Up from top 30 targets row 22. Down from a row within 8 pixels of the bottom edge targets
    // index + 8, capped at the last row.
    if (visible <= 2)
        return FALSE;
    int target = -1;
    if (!forward) {
        if (index == top && top > 0)
            target = std::max(0, top - visible + 2);
    } else if (clientHeight - item.height() <= item.top() + 8 && count > 1) {
        target = std::min(index + visible - 2, count - 1);
    }
    if (target < 0)
        return FALSE;
    const int before = view->verticalScrollBar()->value();
    view->scrollTo(model->index(target, 0), QAbstractItemView::EnsureVisible);
    // TRUE only when the view really scrolled.
    return view->verticalScrollBar()->value() != before ? TRUE : FALSE;
}

HIMAGELIST ListViewLoadImageList(QWidget* list, UINT bitmapId, UINT maskId, int type, int count)
{
    QAbstractItemView* view = AsList(list);
    const char* property = ImageListProperty(type);
    if (!view || !property)
        return nullptr;
    const QPixmap bitmap = BitmapResource(bitmapId);
    const QPixmap mask = BitmapResource(maskId);
    if (bitmap.isNull() || mask.isNull())
        return nullptr;
    auto* images = new qvs_image_list;
    images->imageSize = QSize(kImageSize, kImageSize);
    images->icons.reserve(std::max(count, 1));
    // The strip is cut into 16-pixel squares from the left, and a partial square at the end is
    // dropped. A bitmap 80 wide gives 5 images, and count only reserves room.
    for (int x = 0; x + kImageSize <= bitmap.width(); x += kImageSize) {
        QPixmap image = bitmap.copy(x, 0, kImageSize, kImageSize);
        // White pixels of the mask are transparent.
        const QImage maskPart = mask.copy(x, 0, kImageSize, kImageSize).toImage();
        image.setMask(QBitmap::fromImage(maskPart.convertToFormat(QImage::Format_Mono)));
        images->icons.append(QIcon(image));
    }
    // The list is kept as an integer property on the view, and ListViewGetImageList reads it back.
    view->setProperty(property, QVariant::fromValue(reinterpret_cast<quintptr>(images)));
    if (type == LVSIL_SMALL)
        view->setIconSize(images->imageSize);
    view->viewport()->update();
    return images;
}

HIMAGELIST ListViewGetImageList(QWidget* list, int type)
{
    QAbstractItemView* view = AsList(list);
    const char* property = ImageListProperty(type);
    if (!view || !property)
        return nullptr;
    // An unset property reads as 0, so a type never loaded returns NULL.
    return reinterpret_cast<HIMAGELIST>(view->property(property).value<quintptr>());
}
