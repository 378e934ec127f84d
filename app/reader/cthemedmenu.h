// The program's popup and menu-bar menu class. Its items are plain menu actions carrying their
// command ids; the owner-drawn themed look comes later.
#pragma once

#include "platform/types.h"

#include <QMenu>

class CThemedMenu : public QMenu {
    Q_OBJECT

public:
    explicit CThemedMenu(QWidget* parent = nullptr) : QMenu(parent) {}
    ~CThemedMenu() override = default;

    // Appends a command item (id 0: a separator); the icon resource is not drawn yet. TRUE.
    BOOL AppendMenu(UINT flags, UINT id, const QString& text, int iconResource);
    // Removes every item; FALSE when the menu had none.
    BOOL DestroyMenu();

    // The layout switches that the frame and the control set before building a menu.
    static inline BOOL s_bXpStyleClassic = 1;
    static inline BOOL s_bXpStyleThemed = 1;
};
