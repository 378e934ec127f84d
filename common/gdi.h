// Internal helpers of the drawing, tracking, bitmap and rollup families: colour and rectangle
// conversions, the system colours, rounding MulDiv, and the screen geometry of widgets.
#pragma once

#include "platform/types.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <cstdint>

namespace qvgdi {

// System colour indexes, as the drawing functions name them.
enum : int {
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_WINDOWTEXT = 8,
    COLOR_HIGHLIGHT = 13,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_BTNHIGHLIGHT = 20,
};

inline QRgb toQRgb(COLORREF c)
{
    return qRgb(int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c)));
}
inline QColor toQColor(COLORREF c) { return QColor(toQRgb(c)); }
inline COLORREF fromQRgb(QRgb c) { return RGB(uint32_t(qRed(c)), uint32_t(qGreen(c)), uint32_t(qBlue(c))); }

// The colour of a system colour index, taken from the application's palette.
inline QColor sysColor(int index)
{
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case COLOR_WINDOW: return pal.color(QPalette::Base);
    case COLOR_WINDOWFRAME: return pal.color(QPalette::Shadow);
    case COLOR_WINDOWTEXT: return pal.color(QPalette::WindowText);
    case COLOR_HIGHLIGHT: return pal.color(QPalette::Highlight);
    case COLOR_BTNFACE: return pal.color(QPalette::Button);
    case COLOR_BTNSHADOW: return pal.color(QPalette::Dark);
    case COLOR_BTNHIGHLIGHT: return pal.color(QPalette::Light);
    default: return pal.color(QPalette::Window);
    }
}

// a * b / c rounded half away from zero, without overflow; -1 when c is 0 (as the system does).
inline int32_t mulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    int64_t n = int64_t(a) * b;
    bool negative = (n < 0) != (c < 0);
    int64_t an = n < 0 ? -n : n;
    int64_t ac = c < 0 ? -int64_t(c) : int64_t(c);
    int64_t q = (an + ac / 2) / ac;
    return int32_t(negative ? -q : q);
}

// RECT keeps right and bottom outside the rectangle, as QRect's width and height do.
inline QRect toQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
inline RECT fromQRect(const QRect& r) { return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
inline bool isEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The primary screen in screen coordinates; an 800 x 600 stand-in when there is none.
inline QRect screenRect()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 800, 600);
}

inline QPoint toScreen(const QWidget* w, int x, int y) { return w->mapToGlobal(QPoint(x, y)); }
inline QPoint fromScreen(const QWidget* w, int x, int y) { return w->mapFromGlobal(QPoint(x, y)); }

// The client area of a widget in screen coordinates.
inline QRect clientRectOnScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// The whole window in screen coordinates (its frame included for a top-level window).
inline QRect windowRectOnScreen(const QWidget* w)
{
    return w->isWindow() ? w->frameGeometry() : clientRectOnScreen(w);
}

// Places a widget's window rectangle at a screen position.
inline void moveOnScreen(QWidget* w, const QPoint& screenPos)
{
    if (w->isWindow() || !w->parentWidget())
        w->move(screenPos);
    else
        w->move(w->parentWidget()->mapFromGlobal(screenPos));
}

}  // namespace qvgdi
