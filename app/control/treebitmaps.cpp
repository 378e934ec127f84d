#include "app/control/treebitmaps.h"

#include <QPainter>

#include <algorithm>

namespace {

// One colour per tree level; none of them is the red or black used as mask colours.
const QColor kLevelColours[12] = {
    QColor(40, 90, 170),  QColor(150, 100, 30), QColor(30, 130, 60),  QColor(120, 60, 150),
    QColor(0, 130, 140),  QColor(170, 120, 0),  QColor(90, 90, 90),   QColor(180, 70, 110),
    QColor(70, 110, 40),  QColor(60, 60, 160),  QColor(140, 80, 50),  QColor(20, 100, 120),
};

// A closed book for a plain item, an open one for the selected item, in the level's colour.
void DrawLevelImage(QPainter& p, const QRect& cell, int level, bool selected)
{
    const int s = cell.width();
    const int m = s / 8;
    const QColor colour = kLevelColours[level % 12];
    const QRect body = cell.adjusted(m, m, -m, -m);
    if (!selected) {
        p.fillRect(body, colour);
        p.fillRect(QRect(body.left(), body.top(), std::max(s / 8, 1), body.height()), colour.darker(150));
        p.fillRect(QRect(body.right() - s / 8 + 1, body.top() + 1, std::max(s / 8 - 1, 1), body.height() - 2),
                   Qt::white);
    } else {
        const int half = body.width() / 2;
        p.fillRect(QRect(body.left(), body.top(), half, body.height()), colour.lighter(170));
        p.fillRect(QRect(body.left() + half, body.top(), body.width() - half, body.height()),
                   colour.lighter(140));
        p.fillRect(QRect(body.left() + half, body.top(), 1, body.height()), colour.darker(160));
        p.setPen(colour.darker(160));
        p.drawRect(body.adjusted(0, 0, -1, -1));
    }
    p.setPen(Qt::NoPen);
}

QPixmap LevelStrip(int size)
{
    QPixmap strip(size * 24, size);
    strip.fill(QColor(255, 0, 0));
    QPainter p(&strip);
    for (int i = 0; i < 24; ++i)
        DrawLevelImage(p, QRect(i * size, 0, size, size), i / 2, i % 2 == 1);
    return strip;
}

// Four state marks 4 pixels wide: none, a grey bar (a plain node), a blue bar (a container) and
// a green bar.
QPixmap StateStrip(int height)
{
    QPixmap strip(16, height);
    strip.fill(Qt::black);
    QPainter p(&strip);
    const QColor marks[4] = {Qt::black, QColor(128, 128, 128), QColor(40, 90, 200), QColor(40, 160, 60)};
    const int top = height / 4;
    for (int i = 1; i < 4; ++i)
        p.fillRect(QRect(i * 4 + 1, top, 2, height - 2 * top), marks[i]);
    return strip;
}

QPixmap ExtraStrip()
{
    QPixmap strip(32, 16);
    strip.fill(QColor(255, 0, 0));
    QPainter p(&strip);
    // A plus and a minus in small boxes.
    for (int i = 0; i < 2; ++i) {
        const QRect box(i * 16 + 3, 3, 10, 10);
        p.fillRect(box, Qt::white);
        p.setPen(QColor(64, 64, 64));
        p.drawRect(box.adjusted(0, 0, -1, -1));
        p.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
        if (i == 0)
            p.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
    }
    return strip;
}

}  // namespace

QPixmap DrawTreeBitmap(UINT id)
{
    switch (id) {
    case TreeBitmapLevelsSmall: return LevelStrip(16);
    case TreeBitmapLevelsLarge: return LevelStrip(32);
    case TreeBitmapStateSmall: return StateStrip(16);
    case TreeBitmapStateLarge: return StateStrip(32);
    case TreeBitmapExtra: return ExtraStrip();
    default: return QPixmap();
    }
}

QPixmap DrawFittedStateBitmap(int height)
{
    if (height < 1)
        return QPixmap();
    QPixmap fitted(16, height);
    fitted.fill(Qt::black);
    QPainter p(&fitted);
    p.drawPixmap(0, (height - 16) / 2, DrawTreeBitmap(TreeBitmapStateSmall));
    return fitted;
}
