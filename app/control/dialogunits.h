// Dialog units: dialogs are laid out in units of their font (a quarter of its average character
// width, an eighth of its height), so a dialog grows with its font and its texts keep their room.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

// The font's base units in pixels: the average width of the Latin letters (rounded as the system
// rounds it) and the line height. Never below 1.
QSize DialogBaseUnits(const QFont& font);

// A rectangle in dialog units of font, in pixels.
QRect DialogUnitsToPixels(const QRect& units, const QFont& font);

// Places widget at the rectangle in dialog units of font, widened (to the right, or to both sides
// for a centred label) and heightened so that its text is not clipped.
void PlaceInDialogUnits(QWidget* widget, const QRect& units, const QFont& font);
