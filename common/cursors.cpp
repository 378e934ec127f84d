// The library's cursors and the nested wait cursor. Cursors are Qt shapes or drawn here, made on
// first use once a QGuiApplication exists (a pixmap needs one) and destroyed by WEP.
#include "common/qvs_common.h"

#include "common/module.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <memory>

namespace {

constexpr uint32_t kKinds = 33;
std::array<std::unique_ptr<QCursor>, kKinds> g_cursors;

// The tool cursors are a crosshair with the hot spot at its centre and a glyph of the tool below
// and to the right of it.
constexpr int kSize = 32;
constexpr int kHot = 8;

void drawGlyph(QPainter& p, uint32_t kind)
{
    const QRectF box(13, 13, 16, 16);
    switch (kind) {
    case 1:  // point
        p.setBrush(Qt::black);
        p.drawEllipse(box.center(), 2.5, 2.5);
        break;
    case 2:  // line
        p.drawLine(box.bottomLeft(), box.topRight());
        break;
    case 3:  // rectangle
        p.drawRect(box.adjusted(1, 3, -1, -3));
        break;
    case 4:  // rounded rectangle
        p.drawRoundedRect(box.adjusted(1, 3, -1, -3), 4, 4);
        break;
    case 5:  // ellipse
        p.drawEllipse(box.adjusted(1, 3, -1, -3));
        break;
    case 6: {  // freehand
        QPainterPath path(QPointF(box.left(), box.bottom() - 4));
        path.cubicTo(box.left() + 5, box.top(), box.right() - 5, box.bottom(), box.right(), box.top() + 3);
        p.drawPath(path);
        break;
    }
    case 8:   // note
    case 9: {  // post-it
        QRectF page = box.adjusted(2, 1, -2, -1);
        p.setBrush(kind == 9 ? QColor(255, 255, 128) : QColor(Qt::white));
        p.drawRect(page);
        for (int y = 4; y <= 10; y += 3)
            p.drawLine(QPointF(page.left() + 2, page.top() + y), QPointF(page.right() - 2, page.top() + y));
        break;
    }
    case 10: {  // sound: a speaker
        p.setBrush(Qt::black);
        const QPointF cone[] = {{box.left() + 2, box.top() + 6}, {box.left() + 5, box.top() + 6},
                                {box.left() + 9, box.top() + 2}, {box.left() + 9, box.bottom() - 2},
                                {box.left() + 5, box.bottom() - 6}, {box.left() + 2, box.bottom() - 6}};
        p.drawPolygon(cone, 6);
        p.setBrush(Qt::NoBrush);
        p.drawArc(box.adjusted(6, 4, -1, -4), -60 * 16, 120 * 16);
        break;
    }
    case 11:  // picture
        p.setBrush(Qt::white);
        p.drawRect(box.adjusted(1, 2, -1, -2));
        p.drawLine(QPointF(box.left() + 2, box.bottom() - 3), QPointF(box.center().x(), box.top() + 6));
        p.drawLine(QPointF(box.center().x(), box.top() + 6), QPointF(box.right() - 2, box.bottom() - 3));
        break;
    case 12:  // highlighter
        p.setBrush(QColor(255, 255, 0));
        p.drawRect(box.adjusted(1, 5, -1, -5));
        break;
    case 32: {  // file
        QRectF page = box.adjusted(3, 0, -3, 0);
        p.setBrush(Qt::white);
        p.drawRect(page);
        p.drawLine(QPointF(page.right() - 4, page.top()), QPointF(page.right(), page.top() + 4));
        break;
    }
    default:
        break;
    }
}

std::unique_ptr<QCursor> drawnCursor(uint32_t kind)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A white halo keeps the crosshair visible on dark backgrounds.
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(kHot, 1, kHot, 2 * kHot - 1);
    p.drawLine(1, kHot, 2 * kHot - 1, kHot);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(kHot, 1, kHot, 2 * kHot - 1);
    p.drawLine(1, kHot, 2 * kHot - 1, kHot);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    drawGlyph(p, kind);
    p.end();
    return std::make_unique<QCursor>(pixmap, kHot, kHot);
}

std::unique_ptr<QCursor> makeCursor(uint32_t kind)
{
    switch (kind) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 9: case 10: case 11: case 12:
    case 32:
        return drawnCursor(kind);
    case 7: return std::make_unique<QCursor>(Qt::IBeamCursor);
    case 13: return std::make_unique<QCursor>(Qt::SizeVerCursor);
    case 14: return std::make_unique<QCursor>(Qt::SizeHorCursor);
    case 15: return std::make_unique<QCursor>(Qt::SizeFDiagCursor);
    case 16: return std::make_unique<QCursor>(Qt::SizeBDiagCursor);
    case 17: return std::make_unique<QCursor>(Qt::PointingHandCursor);
    case 30: return std::make_unique<QCursor>(Qt::DragCopyCursor);
    case 31: return std::make_unique<QCursor>(Qt::ArrowCursor);
    default: return nullptr;
    }
}

// The wait cursor's nesting count and whether our override cursor is on Qt's stack. Used from
// the user-interface thread only.
int g_waitCount = 0;
bool g_waitShown = false;

}  // namespace

namespace qvcommon {

void freeCursors()
{
    for (auto& cursor : g_cursors)
        cursor.reset();
}

}  // namespace qvcommon

const QCursor* qv_GetCursor(uint32_t kind)
{
    if (kind >= kKinds || !qvcommon::started() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    if (!g_cursors[kind])
        g_cursors[kind] = makeCursor(kind);
    return g_cursors[kind].get();
}

int32_t qv_DoWaitCursor(int32_t step)
{
    bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    const QCursor* before = gui ? QGuiApplication::overrideCursor() : nullptr;
    int32_t shape = before ? int32_t(before->shape()) : int32_t(Qt::ArrowCursor);

    g_waitCount += step;
    if (g_waitCount <= 0) {
        g_waitCount = 0;
        // Popping only our own override keeps Qt's stack balanced for every other user.
        if (g_waitShown && gui)
            QGuiApplication::restoreOverrideCursor();
        g_waitShown = false;
    } else if (gui) {
        if (!g_waitShown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
        g_waitShown = true;
    }
    return shape;
}
