#include "app/reader/cthemedmenu.h"

#include <QAction>

BOOL CThemedMenu::AppendMenu(UINT, UINT id, const QString& text, int)
{
    if (id == 0) {
        addSeparator();
        return TRUE;
    }
    QAction* action = addAction(text);
    action->setData(id);
    return TRUE;
}

BOOL CThemedMenu::DestroyMenu()
{
    const bool had = !actions().isEmpty();
    clear();
    return had ? TRUE : FALSE;
}
