// The menu bars, the accelerator table and the toolbar of the reader as tables.
#pragma once

#include "platform/types.h"

#include <QKeySequence>

#include <span>

// One entry of a menu table: depth 0 for the menu bar's popups, 1 for their items, 2 for the
// items of a nested popup. A popup has id 0 and a text; a separator has id 0 and no text.
struct MenuEntry {
    int depth;
    UINT id;
    const char16_t* text;
};

// The entries of menu resource 127 or 128; empty for any other id.
std::span<const MenuEntry> MenuTable(UINT menuId);

struct AcceleratorEntry {
    QKeyCombination key;
    UINT id;
};

// Accelerator table 128: Esc, Ctrl+W and F10.
std::span<const AcceleratorEntry> AcceleratorTable();

// The frame's toolbar, left to right; 0 is a separator 12 pixels wide.
std::span<const UINT> ToolbarButtons();

// Menu icons: command id and bitmap resource id, in the order the frame assigns them.
struct MenuIconEntry {
    UINT id;
    UINT bitmap;
};
std::span<const MenuIconEntry> MenuIconTable();
