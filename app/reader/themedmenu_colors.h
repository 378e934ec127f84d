// The system colours themed menus paint with, from the application's palette, and the small
// drawing steps both looks share (fills, frames, 3-D edges, split item texts).
#pragma once

#include "platform/types.h"

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;

namespace menucolors {

enum : int {
    COLOR_MENU = 4,
    COLOR_WINDOWTEXT = 8,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_3DFACE = 15,
    COLOR_3DSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_3DHILIGHT = 20,
};

// The colour of a system colour index; unknown indexes give the menu colour.
COLORREF SysColor(int index);
inline QColor ToQ(COLORREF c) { return QColor(int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))); }
// The system's menu font (the menu text of every non-themed menu).
QFont SystemMenuFont();

// Fills the rectangle (right and bottom outside).
void FillRect(QPainter* p, const RECT& r, COLORREF colour);
// A one-pixel frame just inside the rectangle.
void FrameRect(QPainter* p, const RECT& r, COLORREF colour);
// Top and left lines in topLeft, bottom and right lines in bottomRight.
void Draw3dRect(QPainter* p, const RECT& r, COLORREF topLeft, COLORREF bottomRight);
// An etched line along the top of the rectangle: shadow, then highlight one row lower.
void DrawEtchedTop(QPainter* p, const RECT& r);

}  // namespace menucolors
