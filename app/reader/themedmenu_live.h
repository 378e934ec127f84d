// The menu functions the themed menu keeps its records in step with, over Qt's menus: an item is
// a QAction of the menu widget (a QMenu or a QMenuBar), addressed by position or by command id.
// An owner-drawn item's data (its record) rides on the action as a property; like a Windows
// owner-drawn item it has no menu string of its own until someone changes the action's text.
#pragma once

#include "app/reader/cthemedmenu.h"

#include <QString>

class QAction;

namespace menulive {

// The number of items; 0 for a null menu.
int ItemCount(HMENU menu);
// The action at a position, null when out of range.
QAction* ItemAt(HMENU menu, int pos);
// MF_ flags of the item at a position (MF_POPUP, MF_SEPARATOR, MF_CHECKED, MF_GRAYED |
// MF_DISABLED, MF_OWNERDRAW); 0xFFFFFFFF when out of range.
UINT ItemState(HMENU menu, int pos);
// The command id of the item at a position; 0 for a separator, 0xFFFFFFFF for a popup or none.
UINT ItemId(HMENU menu, int pos);
// The popup of the item at a position, null when it holds none.
HMENU SubMenu(HMENU menu, int pos);
// The item's string: empty for an owner-drawn item whose text nobody changed since.
QString ItemString(HMENU menu, int pos);
// The record an action carries, null for none.
ThemedMenuItem* ItemData(const QAction* action);
// Appends an item: MF_POPUP takes idOrPopup as the popup's handle, MF_OWNERDRAW attaches the
// record and shows text only to Qt (accessibility); FALSE for a null menu or popup.
BOOL Append(HMENU menu, UINT flags, UINT_PTR idOrPopup, const QString& text, ThemedMenuItem* data);
// Changes an item found by position (MF_BYPOSITION) or by command id in the menu tree; FALSE
// when there is no such item.
BOOL Modify(HMENU menu, UINT item, UINT flags, UINT_PTR idOrPopup, const QString& text, ThemedMenuItem* data);
// Removes every item (actions the menu owns are deleted).
void Clear(HMENU menu);

}  // namespace menulive
