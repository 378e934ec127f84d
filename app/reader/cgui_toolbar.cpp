/*
 * Draws the toolbar's button images in code instead of loading them, and keeps them per command in
 * the bar. LoadTrueColorToolBar walks ToolbarButtons(), draws each command's glyph at the button
 * width through DrawToolbarImage and DrawGlyph, and stores a normal pixmap and, for the expected
 * disabled strip, a greyed one in one QIcon per command. ButtonIcon reads those icons back, so it
 * returns only null icons until a load succeeds. SetButtonSize and AddSeparator only shape the
 * bar's layout.
 */
#include "app/reader/cgui_toolbar.h"

#include "app/res/commandids.h"
#include "app/res/menus.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {

// The only normal strip id LoadTrueColorToolBar accepts; any other id makes it fail.
constexpr UINT kNormalStrip = 128;
// Only with this disabled strip id does a loaded icon get a greyed pixmap of its own.
constexpr UINT kDisabledStrip = 209;

// Every shape is laid out on a 22-unit grid and scaled by u, so one drawing serves any size: at s
// = 44, u = 2, a point at 11 units lands at 22 pixels and the pen is 3.2 pixels wide. Ids with no
// case of their own get a rounded square.
void DrawGlyph(QPainter& p, UINT id, int s, const QColor& ink, const QColor& fill)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = s / 22.0;
    QPen pen(ink, 1.6 * u);
    p.setPen(pen);
    switch (id) {
    case ID_VIEW_SEARCH_BIBLE:  // a magnifier
        p.setBrush(fill);
        p.drawEllipse(QRectF(3 * u, 3 * u, 11 * u, 11 * u));
        // The handle uses a wider pen, set after the lens so the circle keeps the thinner stroke.
        pen.setWidthF(3 * u);
        p.setPen(pen);
        p.drawLine(QPointF(12.5 * u, 12.5 * u), QPointF(19 * u, 19 * u));
        break;
    case ID_VIEW_READ_ALOUD: {  // a loudspeaker with sound waves
        QPainterPath speaker;
        speaker.moveTo(3 * u, 8 * u);
        speaker.lineTo(7 * u, 8 * u);
        speaker.lineTo(12 * u, 4 * u);
        speaker.lineTo(12 * u, 18 * u);
        speaker.lineTo(7 * u, 14 * u);
        speaker.lineTo(3 * u, 14 * u);
        speaker.closeSubpath();
        p.setBrush(fill);
        p.drawPath(speaker);
        p.setBrush(Qt::NoBrush);
        // Qt takes arc angles in sixteenths of a degree: each wave starts at -60 degrees and spans
        // 120, an arc opening to the right of the speaker.
        p.drawArc(QRectF(10 * u, 7 * u, 6 * u, 8 * u), -60 * 16, 120 * 16);
        p.drawArc(QRectF(10 * u, 4 * u, 10 * u, 14 * u), -60 * 16, 120 * 16);
        break;
    }
    case ID_VIEW_TREE_PANE:  // a pane with a tree of lines
        p.setBrush(fill);
        p.drawRect(QRectF(2.5 * u, 3.5 * u, 17 * u, 15 * u));
        p.drawLine(QPointF(9 * u, 3.5 * u), QPointF(9 * u, 18.5 * u));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(4 * u, (7 + 4 * i) * u), QPointF(7.5 * u, (7 + 4 * i) * u));
        break;
    case ID_VIEW_MAXIMIZE_WORK_AREA:  // four arrows to the corners
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(6.5 * u, 6.5 * u, 9 * u, 9 * u));
        p.drawLine(QPointF(2 * u, 2 * u), QPointF(6 * u, 6 * u));
        p.drawLine(QPointF(20 * u, 2 * u), QPointF(16 * u, 6 * u));
        p.drawLine(QPointF(2 * u, 20 * u), QPointF(6 * u, 16 * u));
        p.drawLine(QPointF(20 * u, 20 * u), QPointF(16 * u, 16 * u));
        break;
    case ID_HELP_ABOUT: {  // an "i" in a circle
        p.setBrush(fill);
        p.drawEllipse(QRectF(2.5 * u, 2.5 * u, 17 * u, 17 * u));
        // The dot of the "i" is filled with the ink colour instead of the pale fill.
        p.setBrush(ink);
        p.drawEllipse(QRectF(10 * u, 5.5 * u, 2 * u, 2 * u));
        pen.setWidthF(2.2 * u);
        p.setPen(pen);
        p.drawLine(QPointF(11 * u, 9.5 * u), QPointF(11 * u, 16.5 * u));
        break;
    }
    default:
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(4 * u, 4 * u, 14 * u, 14 * u), 3 * u, 3 * u);
        break;
    }
}

}  // namespace

QPixmap DrawToolbarImage(UINT id, int size, bool disabled)
{
    QPixmap pixmap(size, size);
    // The pixmap starts transparent so only the glyph shows over the button face.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (disabled)
        DrawGlyph(painter, id, size, QColor(0x9A, 0x9A, 0x9A), QColor(0xE4, 0xE4, 0xE4));
    else
        DrawGlyph(painter, id, size, QColor(0x1F, 0x3F, 0x7A), QColor(0xFF, 0xE0, 0x8A));
    return pixmap;
}

CTrueColorToolBar::CTrueColorToolBar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
}

// Returns FALSE and leaves the current icons unless normalId is the accepted strip and the width
// is positive; the hot strip id is ignored. Clearing m_icons first makes a reload replace every
// icon rather than add to them.
BOOL CTrueColorToolBar::LoadTrueColorToolBar(int buttonWidth, UINT normalId, UINT, UINT disabledId)
{
    if (normalId != kNormalStrip || buttonWidth <= 0)
        return FALSE;
    m_icons.clear();
    for (UINT id : ToolbarButtons()) {
        // Zero entries in the button list get no icon.
        if (id == 0)
            continue;
        QIcon icon;
        icon.addPixmap(DrawToolbarImage(id, buttonWidth, false), QIcon::Normal);
        // Without this pixmap the icon has only a normal image, and Qt derives its disabled look
        // itself.
        if (disabledId == kDisabledStrip)
            icon.addPixmap(DrawToolbarImage(id, buttonWidth, true), QIcon::Disabled);
        m_icons.insert(id, icon);
    }
    setIconSize(QSize(buttonWidth, buttonWidth));
    return TRUE;
}

void CTrueColorToolBar::SetButtonSize(int cx, int cy, int image)
{
    // The buttons' minimum size is the given size less 8 pixels, so 32 by 30 gives 24 by 22; the
    // bar's height is fixed at 36 whatever cy is.
    setIconSize(QSize(image, image));
    setStyleSheet(QStringLiteral("QToolButton { min-width: %1px; min-height: %2px; }")
                      .arg(cx - 8)
                      .arg(cy - 8));
    setFixedHeight(36);
}

void CTrueColorToolBar::AddSeparator(int width)
{
    // The gap is a blank widget parented to the bar, so the bar owns and deletes it.
    auto* gap = new QWidget(this);
    gap->setFixedWidth(width);
    addWidget(gap);
}
