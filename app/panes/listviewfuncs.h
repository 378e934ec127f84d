// Functions on any report list: selecting with the focus state, finding items by position or
// text, and scrolling a stepped-to row away from the edge of the view. Each does nothing and
// returns its failure value for a null list.
#pragma once

#include "platform/types.h"

#include <QString>

class QAbstractItemView;

// Selects row index (and makes it current when the list has the focus) and scrolls it into view;
// FALSE for a negative or absent row.
BOOL ListViewSelectItem(QAbstractItemView* list, int index);
// The current row, or the selected one when none is current; *isSelected (may be NULL) tells
// whether the current row is also selected; -1 when neither exists.
int ListViewGetFocusedItem(QAbstractItemView* list, BOOL* isSelected);
// The row under the viewport point (x, y); -1 when none.
int ListViewItemFromPoint(QAbstractItemView* list, int x, int y);
// The row under the cursor; flags gets 4 for a hit and 8 more within the row's first 16 pixels,
// 0 when nothing was hit; -1 when none.
int ListViewHitTestCursor(QAbstractItemView* list, UINT* flags);
// Shows or hides the focus of the selected row as the list gains or loses the focus.
void ListViewSyncFocusState(QAbstractItemView* list, BOOL hasFocus);
// The first row after start whose first column's text is text (whole text); -1 when none.
int ListViewFindItem(QAbstractItemView* list, const QString& text, int start);
