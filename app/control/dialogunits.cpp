/*
 * Converts rectangles given in a font's dialog units into pixels and places widgets on them.
 * DialogBaseUnits measures the font on every call, DialogUnitsToPixels scales x by a quarter of
 * the base width and y by an eighth of the base height, and PlaceInDialogUnits enlarges that pixel
 * rectangle to the widget's size hint.
 */
#include "app/control/dialogunits.h"

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <algorithm>

QSize DialogBaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // letters / 26 is twice the average letter width, so adding 1 and halving rounds to nearest.
    // For example, a width of 390 gives 15, then (15 + 1) / 2 = 8 for an average of 7.5. The width
    // and height are kept at 1 or more.
    return QSize(std::max(1, (letters / 26 + 1) / 2), std::max(1, metrics.height()));
}

QRect DialogUnitsToPixels(const QRect& units, const QFont& font)
{
    const QSize base = DialogBaseUnits(font);
    // Integer division truncates. For example, 10 units at a base width of 7 give 70 / 4 = 17
    // pixels.
    const int x = units.x() * base.width() / 4;
    const int y = units.y() * base.height() / 8;
    // Right and bottom edges are converted, not the sizes, so neighbours stay apart.
    const int right = (units.x() + units.width()) * base.width() / 4;
    const int bottom = (units.y() + units.height()) * base.height() / 8;
    return QRect(x, y, right - x, bottom - y);
}

void PlaceInDialogUnits(QWidget* widget, const QRect& units, const QFont& font)
{
    QRect rect = DialogUnitsToPixels(units, font);
    const QSize wanted = widget->sizeHint();
    if (wanted.width() > rect.width()) {
        const int extra = wanted.width() - rect.width();
        const auto* label = qobject_cast<const QLabel*>(widget);
        // A centred label grows on both sides, with an odd extra pixel going right. A
        // right-aligned label grows only leftwards, so its right edge stays put. Any other widget
        // grows to the right.
        if (label && (label->alignment() & Qt::AlignHCenter))
            rect.adjust(-extra / 2, 0, extra - extra / 2, 0);
        else if (label && (label->alignment() & Qt::AlignRight))
            rect.adjust(-extra, 0, 0, 0);
        else
            rect.setWidth(wanted.width());
    }
    // Growing leftwards can push the left edge below 0; moveLeft shifts the whole rectangle back
    // and keeps its width.
    if (rect.left() < 0)
        rect.moveLeft(0);
    // Height only ever grows downwards, and the top stays where the dialog units put it.
    if (wanted.height() > rect.height())
        rect.setHeight(wanted.height());
    widget->setGeometry(rect);
}
