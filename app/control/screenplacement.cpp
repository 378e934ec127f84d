/*
 * Keeps top-level windows inside the available geometry of a screen. frameMargins estimates the
 * window manager's frame. PlaceOnScreen adds that frame to the client geometry, fits the result
 * with FitInside and takes the frame off again. CentreOverOwner centres the framed rectangle
 * first, then hands on to PlaceOnScreen.
 */
#include "app/control/screenplacement.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The window manager's frame around window: its own once it is shown, else its owner's.
QMargins frameMargins(const QWidget* window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    const QWindow* handle = window->windowHandle();
    // An exposed window reports its real frame. Before that the owner's frame stands in, and a
    // hidden owner, or none, gives zero margins.
    if (handle && handle->isExposed())
        return handle->frameMargins();
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    handle = owner ? owner->windowHandle() : nullptr;
    return handle && owner->isVisible() ? handle->frameMargins() : QMargins();
}

}  // namespace

QRect FitInside(QRect frame, const QRect& area)
{
    frame.setWidth(std::min(frame.width(), area.width()));
    frame.setHeight(std::min(frame.height(), area.height()));
    // The upper bound is the last left edge at which the frame still fits. Since the width was cut
    // first, it is never below area.left(), as std::clamp requires. Example: with an area 1920
    // wide from 0, a frame 400 wide at left 1700 moves to 1520.
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.left() + area.width() - frame.width()));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.top() + area.height() - frame.height()));
    return frame;
}

void PlaceOnScreen(QWidget* window)
{
    if (!window || !window->isWindow())
        return;
    const QMargins margins = frameMargins(window);
    const QRect client = window->geometry();
    const QRect frame = client.marginsAdded(margins);
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // The screen under the frame's centre is chosen; when the centre lies off every screen, the
    // owner's screen is used, else the window's own.
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = owner ? owner->screen() : window->screen();
    if (!screen)
        return;
    const QRect placed = FitInside(frame, screen->availableGeometry()).marginsRemoved(margins);
    // setGeometry is skipped when nothing moved, so an unchanged window gets no move or resize
    // events.
    if (placed != client)
        window->setGeometry(placed);
}

void CentreOverOwner(QWidget* window)
{
    if (!window || !window->isWindow())
        return;
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QRect over;
    if (owner && owner->isVisible())
        over = owner->frameGeometry();
    else if (const QScreen* screen = owner ? owner->screen() : window->screen())
        over = screen->availableGeometry();
    else
        return;
    const QMargins margins = frameMargins(window);
    QRect frame = window->geometry().marginsAdded(margins);
    frame.moveCenter(over.center());
    window->setGeometry(frame.marginsRemoved(margins));
    PlaceOnScreen(window);
}
