// Where floating panes and dialogs open: wholly inside the part of a screen that windows may use.
#pragma once

#include <QRect>

class QWidget;

// frame moved, and cut to the size of area where it is larger, so that it lies inside area.
QRect FitInside(QRect frame, const QRect& area);

// Places a top-level pane or dialog so that its frame, caption included, lies inside the available
// area (the screen less its panels) of the screen it opens on, making it smaller where it does not
// fit. Before the window manager has framed it, its frame is taken to be that of its owner's
// window. Call it before the window is shown (showEvent) or after it was moved or resized.
void PlaceOnScreen(QWidget* window);

// Moves a top-level dialog so that its frame is centred over its owner's window, frame included
// (over the available area of its screen when it has no shown owner), then places it with
// PlaceOnScreen. Call it before the window is shown (showEvent).
void CentreOverOwner(QWidget* window);
