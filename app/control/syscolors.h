// The system colours the control paints with, taken from the application's palette, and the
// conversions between COLORREF (blue in the high byte) and QColor.
#pragma once

#include "platform/types.h"

#include <QColor>

enum class SysColor {
    Window,        // background of windows and lists
    WindowText,    // text of windows and lists
    BtnFace,       // captions, margins and frames
    BtnText,       // caption text
    BtnShadow,     // the darker edge of a 3-D frame
    BtnHighlight,  // the lighter edge of a 3-D frame
    WindowFrame,   // the darkest edge of a 3-D frame
};

QColor SysQColor(SysColor index);
COLORREF SysColorRef(SysColor index);

inline QColor ToQColor(COLORREF c)
{
    return QColor(int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c)));
}

inline COLORREF ToColorRef(const QColor& c)
{
    return RGB(uint32_t(c.red()), uint32_t(c.green()), uint32_t(c.blue()));
}
