// Window messages between our own widgets. Where the system sends WM_COMMAND, WM_NOTIFY or
// WM_USER + n from one window to another, Versehall delivers a WindowMessage event that keeps the
// numbers; the receiver answers by setting `result`. Header-only and stateless: the event type is
// a fixed number, so every library and the program agree on it without registration.
#pragma once

#include "platform/types.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QVariant>

#include <cstdint>

namespace platform {

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

enum : UINT {
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_SETTEXT = 0x000C,
    WM_GETTEXT = 0x000D,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_ERASEBKGND = 0x0014,
    WM_CTLCOLOR = 0x0019,
    WM_CANCELMODE = 0x001F,
    WM_SETCURSOR = 0x0020,
    WM_GETMINMAXINFO = 0x0024,
    WM_NOTIFY = 0x004E,
    WM_NCDESTROY = 0x0082,
    WM_NCHITTEST = 0x0084,
    WM_NCLBUTTONUP = 0x00A2,
    WM_NCLBUTTONDBLCLK = 0x00A3,
    WM_KEYDOWN = 0x0100,
    WM_COMMAND = 0x0111,
    WM_CTLCOLORMSGBOX = 0x0132,
    WM_CTLCOLORSTATIC = 0x0138,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_USER = 0x0400,
};

enum : UINT { SC_CLOSE = 0xF060 };
enum : int32_t { SIZE_RESTORED = 0, SIZE_MAXIMIZED = 2 };
enum : int32_t { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };

// Hit-test codes of WM_NCHITTEST.
enum : int32_t {
    HTCLIENT = 1,
    HTCAPTION = 2,
    HTLEFT = 10,
    HTRIGHT = 11,
    HTTOP = 12,
    HTTOPLEFT = 13,
    HTTOPRIGHT = 14,
    HTBOTTOM = 15,
    HTBOTTOMLEFT = 16,
    HTBOTTOMRIGHT = 17,
};

constexpr WPARAM makeWParam(uint32_t low, uint32_t high)
{
    return WPARAM((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}
constexpr LPARAM makeLParam(int32_t x, int32_t y)
{
    return LPARAM(uint32_t((uint32_t(x) & 0xFFFF) | ((uint32_t(y) & 0xFFFF) << 16)));
}
// Signed coordinates of a point packed into an LPARAM.
constexpr int32_t lParamX(LPARAM l) { return int16_t(uint32_t(l) & 0xFFFF); }
constexpr int32_t lParamY(LPARAM l) { return int16_t((uint32_t(l) >> 16) & 0xFFFF); }

class WindowMessage : public QEvent {
public:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 0x0111);

    WindowMessage(UINT msg, WPARAM w, LPARAM l) : QEvent(kType), message(msg), wParam(w), lParam(l) {}

    // The message of an event, or NULL when the event is no window message.
    static WindowMessage* from(QEvent* e)
    {
        return e && e->type() == kType ? static_cast<WindowMessage*>(e) : nullptr;
    }

    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;  // set by the receiver; 0 when nobody answers
};

// Delivers a message at once and returns the receiver's answer (0 for a NULL receiver).
inline LRESULT sendMessage(QObject* to, UINT msg, WPARAM w, LPARAM l)
{
    if (!to)
        return 0;
    WindowMessage m(msg, w, l);
    QCoreApplication::sendEvent(to, &m);
    return m.result;
}

// Queues a message for the receiver's event loop; false for a NULL receiver.
inline bool postMessage(QObject* to, UINT msg, WPARAM w, LPARAM l)
{
    if (!to)
        return false;
    QCoreApplication::postEvent(to, new WindowMessage(msg, w, l));
    return true;
}

// The control id of a window (the low word of its WM_COMMAND messages); 0 when none was set.
inline int32_t windowId(const QObject* w)
{
    return w ? w->property("qvWindowId").toInt() : 0;
}
inline void setWindowId(QObject* w, int32_t id)
{
    if (w)
        w->setProperty("qvWindowId", id);
}

}  // namespace platform
