// The tracker of a splitter drag: an inverted bar over a window that shows where the band will go
// while the panes stay in place. Drawing the same bar twice erases it, as an XOR drawing would.
#pragma once

#include "platform/types.h"

#include <QList>
#include <QRect>

class QWidget;

// Inverts the rectangle (in the window's client coordinates) over the window and all its children;
// a second call with the same rectangle erases it. Nothing for a NULL window or rectangle, or one
// of zero width or height. The third argument has no effect.
void InvertTrackerRect(QWidget* window, const RECT* rect, int unused);

// The rectangles that are inverted over the window now, in the order they were drawn.
QList<QRect> InvertedTrackerRects(const QWidget* window);
