// Functions on any report list: selecting with the focus state, finding items by position or
// text, clearing, image lists, and scrolling a stepped-to row away from the edge of the view.
// A list is the QWidget of an item view (QTableView, QTreeView, QListWidget...). Each function
// does nothing and returns its failure value for a null list or a window that is not a list.
#pragma once

#include "common/qvs_common.h"
#include "platform/types.h"

#include <QString>

class QWidget;

enum : UINT {
    LVHT_NOWHERE = 0x1,  // hit-test flags
    LVHT_ONITEMICON = 0x2,
    LVHT_ONITEMLABEL = 0x4,
    LVHT_ONITEMSTATEICON = 0x8,
    LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON,
};
enum : int {
    LVSIL_NORMAL = 0,  // image list kinds
    LVSIL_SMALL = 1,
    LVSIL_STATE = 2,
};

// Selects row index (and makes it current when the list has the focus) and scrolls it into view;
// FALSE for a negative or absent row.
BOOL ListViewSelectItem(QWidget* list, int index);
// The current row, or the selected one when none is current; *isSelected (may be NULL) tells
// whether the current row is also selected; -1 when neither exists.
int ListViewGetFocusedItem(QWidget* list, BOOL* isSelected);
// The row under the viewport point (x, y); -1 when none.
int ListViewItemFromPoint(QWidget* list, int x, int y);
// The row under the cursor; flags gets LVHT_ONITEMLABEL for a hit, plus LVHT_ONITEMSTATEICON
// within the row's first 16 pixels, 0 when nothing was hit; -1 when none.
int ListViewHitTestCursor(QWidget* list, UINT* flags);
// The row a click at the cursor is about (strict: a click beside the rows means none); -1 when
// the list has already dealt with the click itself or there is no such row. flags may be NULL.
int ListViewGetItemAtCursor(QWidget* list, UINT* flags, BOOL strict);
// Shows or hides the focus of the selected row as the list gains or loses the focus.
void ListViewSyncFocusState(QWidget* list, BOOL hasFocus);
// The first row after start whose first column's text is text (whole text); -1 when none.
int ListViewFindItem(QWidget* list, const QString& text, int start);
// Deletes all rows, and all columns too with deleteColumns.
void ListViewClear(QWidget* list, BOOL deleteColumns);
// Steps the view a page ahead when row index (-1: the selected row) sits at the edge the user is
// moving towards; TRUE when the view scrolled.
BOOL ListViewScrollAhead(QWidget* list, int index, BOOL forward);
// A new image list of 16 x 16 images cut from bitmap resource bitmapId (white pixels of maskId
// transparent), given to the list as its list of kind type (LVSIL_*). The caller owns it (delete
// after the list is gone); NULL when either bitmap is missing, the kind is unknown or list is not
// a list.
HIMAGELIST ListViewLoadImageList(QWidget* list, UINT bitmapId, UINT maskId, int type, int count);
// The image list of that kind the list was given; NULL when none.
HIMAGELIST ListViewGetImageList(QWidget* list, int type);
