/*
 * Carries Windows-style menu item operations over Qt menu widgets, where the menu handle is used
 * directly as the widget and each item is one of its actions. ApplyFlags writes MF_ flags onto an
 * action's state, and ItemState reads them back. Command ids sit in the action's data, while the
 * owner-draw record pointer and the text shown for it sit in dynamic properties. Popup handles
 * arriving as integers are resolved only against widgets that exist. Modify finds an item by
 * position or by a depth-first id search, then reuses the action or swaps in a different one at
 * the same position.
 */
#include "app/reader/themedmenu_live.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>

namespace {

constexpr char kItemData[] = "qvsMenuItemData";
constexpr char kOwnerDraw[] = "qvsMenuOwnerDraw";
// Records the text set when the item was made owner-drawn, so ItemString can tell whether anyone
// changed it since.
constexpr char kOwnerText[] = "qvsMenuOwnerText";

// Handles come in as integers; only a popup that really exists may be looked at.
QMenu* LivePopup(UINT_PTR handle)
{
    if (handle == 0)
        return nullptr;
    // Matches by address against every live widget, so an unknown handle, or one that is not a
    // QMenu, yields null.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (reinterpret_cast<UINT_PTR>(widget) == handle)
            return qobject_cast<QMenu*>(widget);
    }
    return nullptr;
}

// What Qt shows of an owner-drawn item: the part before the accelerator, without its padding.
QString DisplayText(const QString& text)
{
    // "Open  \tCtrl+O" becomes "Open": the text before the tab, with trailing spaces removed.
    const qsizetype tab = text.indexOf(u'\t');
    QString shown = tab >= 0 ? text.left(tab) : text;
    while (shown.endsWith(u' '))
        shown.chop(1);
    return shown;
}

void ApplyFlags(QAction* action, UINT flags, UINT_PTR id, const QString& text, ThemedMenuItem* data)
{
    action->setSeparator((flags & MF_SEPARATOR) != 0);
    action->setEnabled((flags & (MF_GRAYED | MF_DISABLED)) == 0);
    // Checking makes the action checkable, but clearing the check leaves it checkable.
    if (flags & MF_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
    } else if (action->isChecked()) {
        action->setChecked(false);
    }
    // Only plain command items get the id as data; popups and separators keep whatever data they
    // already had.
    if (!(flags & (MF_POPUP | MF_SEPARATOR)))
        action->setData(QVariant::fromValue(UINT(id)));
    if (flags & MF_OWNERDRAW) {
        // The record's own text is preferred over the passed text.
        const QString shown = DisplayText(data ? data->m_pszText : text);
        action->setProperty(kOwnerDraw, true);
        action->setProperty(kItemData, QVariant::fromValue(quintptr(data)));
        action->setText(shown);
        action->setProperty(kOwnerText, shown);
    } else {
        action->setProperty(kOwnerDraw, QVariant());
        action->setProperty(kItemData, QVariant());
        action->setText(text);
        action->setProperty(kOwnerText, QVariant());
    }
}

// The action an item of these flags is: a popup's own menu action, the current command action,
// or a new one; null for a popup handle that does not exist.
QAction* ActionFor(HMENU menu, UINT flags, UINT_PTR idOrPopup, QAction* current)
{
    if (flags & MF_POPUP) {
        QMenu* popup = LivePopup(idOrPopup);
        return popup ? popup->menuAction() : nullptr;
    }
    // A popup's menu action is never reused as a command item; a new action parented to the menu
    // is made instead.
    return current && !current->menu() ? current : new QAction(menu);
}

// Depth first: each popup is searched before moving on, and the first match wins. owner and pos
// then name the submenu that holds the item.
bool FindByCommand(HMENU menu, UINT id, HMENU* owner, int* pos)
{
    const QList<QAction*> actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        QAction* action = actions[i];
        if (QMenu* popup = action->menu()) {
            if (FindByCommand(popup, id, owner, pos))
                return true;
            continue;
        }
        if (!action->isSeparator() && action->data().toUInt() == id) {
            *owner = menu;
            *pos = i;
            return true;
        }
    }
    return false;
}

}  // namespace

namespace menulive {

int ItemCount(HMENU menu)
{
    return menu ? int(menu->actions().size()) : 0;
}

QAction* ItemAt(HMENU menu, int pos)
{
    if (!menu || pos < 0)
        return nullptr;
    const QList<QAction*> actions = menu->actions();
    return pos < actions.size() ? actions[pos] : nullptr;
}

UINT ItemState(HMENU menu, int pos)
{
    const QAction* action = ItemAt(menu, pos);
    if (!action)
        return 0xFFFFFFFFu;
    UINT flags = 0;
    if (action->isSeparator())
        flags |= MF_SEPARATOR;
    if (action->isChecked())
        flags |= MF_CHECKED;
    if (!action->isEnabled())
        flags |= MF_GRAYED | MF_DISABLED;
    if (action->property(kOwnerDraw).toBool())
        flags |= MF_OWNERDRAW;
    if (QMenu* popup = action->menu()) {
        // A popup's state carries its item count in the high byte, as the system reports it.
        flags = (UINT(ItemCount(popup)) << 8) | ((flags | MF_POPUP) & 0xFF);
    }
    return flags;
}

UINT ItemId(HMENU menu, int pos)
{
    const QAction* action = ItemAt(menu, pos);
    if (!action || action->menu())
        return 0xFFFFFFFFu;
    return action->isSeparator() ? 0 : action->data().toUInt();
}

HMENU SubMenu(HMENU menu, int pos)
{
    const QAction* action = ItemAt(menu, pos);
    return action ? action->menu() : nullptr;
}

QString ItemString(HMENU menu, int pos)
{
    const QAction* action = ItemAt(menu, pos);
    if (!action || action->isSeparator())
        return QString();
    // An owner-drawn item reports no string while its text is still the one ApplyFlags set; text
    // changed since then is returned.
    if (action->property(kOwnerDraw).toBool() &&
        action->text() == action->property(kOwnerText).toString())
        return QString();
    return action->text();
}

ThemedMenuItem* ItemData(const QAction* action)
{
    if (!action || !action->property(kOwnerDraw).toBool())
        return nullptr;
    // The record pointer is stored as an integer; reading it back does not transfer ownership.
    return reinterpret_cast<ThemedMenuItem*>(action->property(kItemData).value<quintptr>());
}

BOOL Append(HMENU menu, UINT flags, UINT_PTR idOrPopup, const QString& text, ThemedMenuItem* data)
{
    if (!menu)
        return FALSE;
    QAction* action = ActionFor(menu, flags, idOrPopup, nullptr);
    if (!action)
        return FALSE;
    ApplyFlags(action, flags, idOrPopup, text, data);
    menu->addAction(action);
    return TRUE;
}

BOOL Modify(HMENU menu, UINT item, UINT flags, UINT_PTR idOrPopup, const QString& text, ThemedMenuItem* data)
{
    if (!menu)
        return FALSE;
    HMENU owner = menu;
    int pos = int(item);
    // By position, item indexes the given menu itself; by id, the search may land in a submenu.
    if (!(flags & MF_BYPOSITION) && !FindByCommand(menu, item, &owner, &pos))
        return FALSE;
    QAction* current = ItemAt(owner, pos);
    if (!current)
        return FALSE;
    QAction* next = ActionFor(owner, flags, idOrPopup, current);
    if (!next)
        return FALSE;
    if (next != current) {
        // Inserting before and then removing keeps the item's position. The old action is deleted
        // only when it is a plain action parented to this menu.
        owner->insertAction(current, next);
        owner->removeAction(current);
        if (!current->menu() && current->parent() == owner)
            delete current;
    }
    // Flags are applied even when the existing action is reused, so every call replaces the item's
    // state.
    ApplyFlags(next, flags, idOrPopup, text, data);
    return TRUE;
}

void Clear(HMENU menu)
{
    // Only QMenu and QMenuBar widgets are cleared; any other handle is ignored.
    if (auto* popup = qobject_cast<QMenu*>(menu))
        popup->clear();
    else if (auto* bar = qobject_cast<QMenuBar*>(menu))
        bar->clear();
}

}  // namespace menulive
