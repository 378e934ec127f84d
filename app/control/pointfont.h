// Fonts of the program given in points, as the system sizes them on the screen.
#pragma once

#include "platform/types.h"

#include <QFont>
#include <QString>

// Style bits of CreatePointFont.
enum : UINT { PointFontItalic = 0x2, PointFontUnderline = 0x4 };

// The pixel height of a font of p points at dpiY dots per inch: |p| * dpiY / 72 rounded half away
// from zero; 0 points count as 8.
int PointFontPixelHeight(int points, int dpiY);

// The screen's vertical dots per inch (96 without a screen).
int ScreenDpiY();

// A font of the points (0 counts as 8, the sign is ignored), the weight (100 to 900) and the style
// bits. The face: the string of faceId when it is not 0, else face, else string 10004 ("MS Sans
// Serif") when face is null; cut to 31 characters.
QFont CreatePointFont(int points, const QString& face, UINT faceId, int weight, UINT style);
