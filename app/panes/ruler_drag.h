// The ruler's mouse handling: clicking markers and tab stops, dragging them, adding tab stops.
#pragma once

#include "app/panes/ruler.h"

// The three mouse messages of the window procedure; x and y are client pixels. 0.
platform::LRESULT RulerOnLButtonDown(RulerWindow* ruler, int x, int y);
platform::LRESULT RulerOnMouseMove(RulerWindow* ruler, int x, int y);
platform::LRESULT RulerOnLButtonUp(RulerWindow* ruler, int x, int y);
// The item the running drag moves on this ruler; RULER_NONE when none.
int RulerDraggedItem(const QWidget* ruler);
