/*
 * Draws splitter tracker bars as rectangles on a transparent overlay child that covers the window.
 * The overlay paints with difference composition, so white inverts whatever lies beneath. Each
 * window has at most one overlay, found again by object name. Toggling the same rectangle removes
 * it, and the overlay hides once its list is empty.
 */
#include "app/control/splittertracker.h"

#include "app/control/panelayout.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace {

constexpr const char* kOverlayName = "qvs_splitter_tracker";

// A transparent child that covers the window and paints the inverted bars above every sibling.
class TrackerOverlay : public QWidget {
public:
    explicit TrackerOverlay(QWidget* window) : QWidget(window)
    {
        setObjectName(QString::fromLatin1(kOverlayName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
    }

    void toggle(const QRect& r)
    {
        // removeOne takes out only the first equal rectangle; a rectangle not found is added, so
        // drawing it twice erases it.
        if (!m_rects.removeOne(r))
            m_rects.append(r);
        // The overlay is resized to the parent on each toggle because the window may have changed
        // size since the overlay was made.
        setGeometry(parentWidget()->rect());
        if (m_rects.isEmpty()) {
            hide();
        } else {
            raise();
            show();
        }
        // Synchronous, as the drawing on the screen was: a drag shows each step at once.
        repaint(r);
    }

    const QList<QRect>& rects() const { return m_rects; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        for (const QRect& r : m_rects)
            p.fillRect(r, Qt::white);
    }

private:
    QList<QRect> m_rects;
};

TrackerOverlay* findOverlay(const QWidget* window)
{
    // Only direct children are searched, so an overlay belonging to a child window is not taken
    // for this window's.
    return window->findChild<TrackerOverlay*>(QString::fromLatin1(kOverlayName),
                                              Qt::FindDirectChildrenOnly);
}

}  // namespace

void InvertTrackerRect(QWidget* window, const RECT* rect, int)
{
    if (!window || !rect || RectWidth(*rect) <= 0 || RectHeight(*rect) <= 0)
        return;
    TrackerOverlay* overlay = findOverlay(window);
    if (!overlay)
        overlay = new TrackerOverlay(window);
    overlay->toggle(QRect(rect->left, rect->top, RectWidth(*rect), RectHeight(*rect)));
}

QList<QRect> InvertedTrackerRects(const QWidget* window)
{
    if (!window)
        return {};
    const TrackerOverlay* overlay = findOverlay(window);
    return overlay ? overlay->rects() : QList<QRect>{};
}
