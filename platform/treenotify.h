// Notification records of a tree pane, numbered and laid out as the system's tree control sends
// them, so that a tree widget can report selection, display requests and keys to its parent
// through WM_NOTIFY. Header-only.
#pragma once

#include "platform/notify.h"
#include "platform/types.h"

#include <cstdint>

class QTreeWidgetItem;

namespace platform {

enum : UINT {
    TVN_KEYDOWN = UINT(-412),
    TVN_GETDISPINFOW = UINT(-452),
    TVN_BEGINDRAGW = UINT(-456),
    TVN_DROP = UINT(-500),  // the tree pane's own drop notification
};

enum : uint16_t {
    VK_RETURN = 0x0D,
    VK_SPACE = 0x20,
    VK_DELETE = 0x2E,
};

// One item as a notification describes it.
struct TVITEMW {
    UINT mask;                // TVIF_* bits that are valid or asked for
    QTreeWidgetItem* hItem;   // the item
    UINT state;               // TVIS_* bits
    UINT stateMask;
    const char16_t* pszText;  // text answered to a display request; may be NULL
    int32_t cchTextMax;
    int32_t iImage;
    int32_t iSelectedImage;
    int32_t cChildren;
    intptr_t lParam;          // the item's application value
};

// TVN_SELCHANGEDW, NM_* of the tree and the drop notification.
struct NMTREEVIEWW {
    NMHDR hdr;
    UINT action;
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
};

// TVN_GETDISPINFOW: the receiver fills item.pszText / iImage / iSelectedImage.
struct NMTVDISPINFOW {
    NMHDR hdr;
    TVITEMW item;
};

// TVN_KEYDOWN.
struct NMTVKEYDOWN {
    NMHDR hdr;
    uint16_t wVKey;
    UINT flags;
};

}  // namespace platform
