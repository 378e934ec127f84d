// Rectangle and frame functions of the program: deflating a pane area to its window, invalidating
// a frame around it, and drawing the 3-D frames around the panes.
#pragma once

#include "platform/types.h"

#include <array>

class QPainter;
class QWidget;

// out = in deflated by 1 pixel per side, twice, each step only while the rectangle is still at
// least 2 pixels wide and high.
void DeflateRectTwice(const RECT& in, RECT& out);

// The four strips of a frame of width w inside the rectangle, in the order top, bottom, right,
// left; a strip never extends past the opposite edge. count is 0 for a width of 0 or below.
struct BorderStrips {
    int count = 0;
    std::array<RECT, 4> strips{};
};
BorderStrips BorderStripsOf(const RECT& rect, int width);

// Invalidates the four strips of a frame of the width (negative counts as 0) inside the rectangle
// of the window, so they repaint; nothing for a NULL window or a width of 0.
void InvalidateRectBorder(QWidget* window, const RECT& rect, int width);

// Draws a frame of two 1-pixel rings in system colours, raised or sunken (flat: the sunken form
// with a face-coloured light edge); style 2 gives the raised button look. The inner ring is drawn
// only on a rectangle at least 4 pixels wide and high. 0 when left equals right or top equals
// bottom, else 1.
int Draw3DFrame(QPainter* dc, int left, int top, int right, int bottom, BOOL flat, BOOL raised,
                int style);
