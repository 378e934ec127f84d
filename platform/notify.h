// Notifications between our own widgets: the header that WM_NOTIFY carries in its lParam, and the
// common notification codes, numbered as the system numbers them. Header-only.
#pragma once

#include "platform/types.h"

#include <cstdint>

class QWidget;

namespace platform {

struct NMHDR {
    QWidget* hwndFrom;  // the window that sends the notification
    uintptr_t idFrom;   // its control id
    UINT code;          // one of the codes below, or the sender's own
};

enum : UINT {
    NM_CLICK = UINT(-2),
    NM_DBLCLK = UINT(-3),
    NM_RETURN = UINT(-4),
    NM_RCLICK = UINT(-5),
    NM_SETFOCUS = UINT(-7),
    NM_KILLFOCUS = UINT(-8),
    TVN_SELCHANGINGW = UINT(-450),
    TVN_SELCHANGEDW = UINT(-451),
    TVN_ITEMEXPANDINGW = UINT(-454),
    TVN_ITEMEXPANDEDW = UINT(-455),
    TTN_NEEDTEXTW = UINT(-530),
    TCN_SELCHANGE = UINT(-551),
    TCN_SELCHANGING = UINT(-552),
};

// Codes of WM_COMMAND from edit controls (the high word of wParam).
enum : UINT { EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200 };

// The frame's status text request: wParam a string id or 0, lParam the text (const char16_t*,
// NUL-terminated; 0 for none).
enum : UINT { WM_SETMESSAGESTRING = 0x0362 };

}  // namespace platform
