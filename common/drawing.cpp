// Drawing functions over QPainter and QImage: bitmap copies and colour replacement, solid bitmaps,
// dotted lines, frames in system colours, marching ants, margins, arrows, a button grid, window
// centring and rectangle conversions. What the system draws straight onto a window outside
// painting goes to a FrameOverlay, a transparent child that keeps it and paints it over the window.
#include "common/qvs_common.h"

#include "common/gdi.h"
#include "common/module.h"

#include <QBrush>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace qvgdi;

namespace {

// ---- The overlay of a window ------------------------------------------------------------------

// Keeps two layers as large as its window: XOR masks (0: untouched) that it XORs onto what the
// window painted, and plain pixels painted before them. Created on first use, deleted with the
// window; a resize of the window keeps what fits.
class FrameOverlay : public QWidget {
public:
    // Object name that of() looks up among the window's direct children, and that IsSameGroup uses
    // to leave the overlay out of sibling groups.
    static constexpr const char* kName = "qvFrameOverlay";

    // Returns the window's existing overlay, else a new one parented to the window; null only for
    // a null window. The static_cast holds only while no other direct child carries kName.
    static FrameOverlay* of(QWidget* window)
    {
        if (!window)
            return nullptr;
        auto* o = static_cast<FrameOverlay*>(window->findChild<QWidget*>(kName, Qt::FindDirectChildrenOnly));
        return o ? o : new FrameOverlay(window);
    }

    // Only pixels inside the layer are touched. The top byte is cleared so the mask stays pure
    // RGB. Applying the same mask twice cancels out: 0x00FFFFFF XOR 0x00FFFFFF returns a pixel to
    // 0, i.e. untouched. That is why inverted outlines erase themselves when drawn again.
    void xorPixels(const QRect& r, QRgb mask)
    {
        const QRect c = r.intersected(m_xor.rect());
        for (int y = c.top(); y <= c.bottom(); ++y) {
            auto* xorLine = reinterpret_cast<QRgb*>(m_xor.scanLine(y));
            for (int x = c.left(); x <= c.right(); ++x)
                xorLine[x] = (xorLine[x] ^ mask) & 0x00FFFFFF;
        }
    }

    // Clears the XOR mask under the rectangle so the copied colour shows unaltered and later XORs
    // start from it. Forcing alpha to 0xFF keeps the premultiplied layer valid, since an opaque
    // premultiplied pixel equals its plain value.
    void copyPixels(const QRect& r, QRgb colour)
    {
        const QRect c = r.intersected(m_xor.rect());
        for (int y = c.top(); y <= c.bottom(); ++y) {
            auto* xorLine = reinterpret_cast<QRgb*>(m_xor.scanLine(y));
            auto* copyLine = reinterpret_cast<QRgb*>(m_copy.scanLine(y));
            for (int x = c.left(); x <= c.right(); ++x) {
                xorLine[x] = 0;
                copyLine[x] = colour | 0xFF000000;
            }
        }
    }

    // Shows what was drawn: at once, or with the next paint.
    void present(bool now)
    {
        // raise() keeps the overlay above siblings created after it. show() is needed because the
        // overlay is created hidden and nothing else shows it. repaint() paints synchronously;
        // update() waits for the event loop.
        raise();
        QWidget::show();
        if (now)
            repaint();
        else
            update();
    }

protected:
    // Installed on the window by the constructor. It returns false so the window still handles its
    // own resize.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == parent() && e->type() == QEvent::Resize)
            fitWindow();
        return false;
    }

    // The copy layer is drawn normally and is transparent where nothing was copied. The XOR layer
    // is then XORed onto what lies beneath, the window's pixels plus the copy layer, so a 0 mask
    // leaves a pixel as it is.
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        p.setClipRegion(e->region());
        p.drawImage(0, 0, m_copy);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.drawImage(0, 0, m_xor);
    }

private:
    // The object name lets of() find the overlay again. Mouse transparency and no focus keep input
    // going to the window. Without a system background, the window's own pixels stay under the
    // overlay for the XOR to act on.
    explicit FrameOverlay(QWidget* window) : QWidget(window)
    {
        setObjectName(kName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        window->installEventFilter(this);
        fitWindow();
    }

    // The size is at least 1x1, so the layers are never null images. New layers start cleared, and
    // the old ones are drawn in at the origin, so content that still fits is kept and the rest is
    // dropped. The isNull test skips the copy on the first call from the constructor.
    void fitWindow()
    {
        const QSize size = parentWidget()->size().expandedTo(QSize(1, 1));
        setGeometry(QRect(QPoint(0, 0), size));
        QImage x(size, QImage::Format_RGB32);
        QImage c(size, QImage::Format_ARGB32_Premultiplied);
        x.fill(0);
        c.fill(Qt::transparent);
        if (!m_xor.isNull()) {
            QPainter px(&x);
            px.drawImage(0, 0, m_xor);
            QPainter pc(&c);
            pc.drawImage(0, 0, m_copy);
        }
        m_xor = x;
        m_copy = c;
    }

    // XOR masks per pixel, Format_RGB32; 0 means untouched.
    QImage m_xor;
    // Plain pixels, premultiplied ARGB; transparent where nothing was copied.
    QImage m_copy;
};

// ---- Pixel targets ------------------------------------------------------------------------------

// How a pen meets the destination: copy, NOT(pen XOR destination), or inversion.
enum class Mix { Copy, NotXorPen, Invert };

// Where the frame functions put their pixels: a painter or a window's overlay.
class PixelSink {
public:
    virtual ~PixelSink() = default;
    // The one primitive a sink must supply; pixel() is just a 1x1 fill.
    virtual void fill(const QRect& r, QRgb colour) = 0;
    void pixel(int x, int y, QRgb colour) { fill(QRect(x, y, 1, 1), colour); }
};

// Saves the painter's state on construction and restores it on destruction. The composition mode
// chosen here therefore lasts only as long as the sink, which must be destroyed before the painter
// ends. Copy maps to Source, NotXorPen to NOT(source XOR destination), and Invert to NOT
// destination, where the fill colour does not matter.
class PainterSink : public PixelSink {
public:
    PainterSink(QPainter* p, Mix mix) : m_p(p)
    {
        m_p->save();
        m_p->setPen(Qt::NoPen);
        m_p->setCompositionMode(mix == Mix::Copy ? QPainter::CompositionMode_Source
                                : mix == Mix::NotXorPen ? QPainter::RasterOp_NotSourceXorDestination
                                                        : QPainter::RasterOp_NotDestination);
    }
    ~PainterSink() override { m_p->restore(); }
    void fill(const QRect& r, QRgb colour) override { m_p->fillRect(r, QColor(colour)); }

private:
    QPainter* m_p;
};

// The destructor presents the overlay, so all fills made through one sink show up together when
// the sink goes out of scope.
class OverlaySink : public PixelSink {
public:
    OverlaySink(FrameOverlay* o, Mix mix, bool now = false) : m_o(o), m_mix(mix), m_now(now) {}
    ~OverlaySink() override { m_o->present(m_now); }
    void fill(const QRect& r, QRgb colour) override
    {
        switch (m_mix) {
        case Mix::Copy: m_o->copyPixels(r, colour); break;
        // NOT(pen XOR d) equals d XOR (NOT pen), so the mask is the inverted pen colour. A black
        // pen gives 0x00FFFFFF, which inverts; a white pen gives 0, which leaves the pixel
        // unchanged.
        case Mix::NotXorPen: m_o->xorPixels(r, ~colour & 0x00FFFFFF); break;
        // Inversion ignores the colour and XORs all 24 bits.
        case Mix::Invert: m_o->xorPixels(r, 0x00FFFFFF); break;
        }
    }

private:
    FrameOverlay* m_o;
    Mix m_mix;
    bool m_now;
};

// The sink of a DC, or of the window's overlay when there is no DC; NULL when there is neither.
std::unique_ptr<PixelSink> sinkFor(QPainter* dc, QWidget* window, Mix mix)
{
    if (dc)
        return std::make_unique<PainterSink>(dc, mix);
    if (window)
        return std::make_unique<OverlaySink>(FrameOverlay::of(window), mix);
    return nullptr;
}

// A screen rectangle in the window's client coordinates (unchanged without a window).
QRect screenToClient(QWidget* window, const RECT& r)
{
    QRect q = toQRect(r);
    if (window)
        q.moveTopLeft(window->mapFromGlobal(q.topLeft()));
    return q;
}

// Every pixel of a rectangle's one-pixel outline exactly once (right and bottom edges on the
// last pixels inside it), so that XOR outlines erase cleanly.
template <typename F>
void forEachOutlinePixel(const QRect& r, F&& f)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    for (int x = l; x <= rr; ++x)
        f(x, t);
    if (b > t)
        for (int x = l; x <= rr; ++x)
            f(x, b);
    for (int y = t + 1; y < b; ++y) {
        f(l, y);
        if (rr > l)
            f(rr, y);
    }
}

// Straight line between two points, both ends included (Bresenham).
template <typename F>
void forEachLinePixel(QPoint a, QPoint b, F&& f)
{
    int dx = std::abs(b.x() - a.x()), sx = a.x() < b.x() ? 1 : -1;
    int dy = -std::abs(b.y() - a.y()), sy = a.y() < b.y() ? 1 : -1;
    int err = dx + dy;
    for (int x = a.x(), y = a.y();;) {
        f(x, y);
        if (x == b.x() && y == b.y())
            break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Takes edges with right and bottom exclusive; an empty or inverted range draws nothing.
void fillRect(QPainter* dc, int l, int t, int r, int b, const QColor& c)
{
    if (r > l && b > t)
        dc->fillRect(QRect(l, t, r - l, b - t), c);
}

// ---- Bitmaps ----------------------------------------------------------------------------------

// A colour as the image's format stores it, so that comparisons find the pixels it was drawn with.
QRgb storedColour(const QImage& image, QRgb c)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB888:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Invalid:
        return c | 0xFF000000;
    default: {
        QImage one(1, 1, image.format());
        one.setPixelColor(0, 0, QColor(c));
        return one.pixelColor(0, 0).rgb();
    }
    }
}

// Alpha is ignored in the comparison and kept in the result. Indexed images change every matching
// table entry and leave pixel indices alone. 32-bit RGB and ARGB images are scanned directly. Any
// other format goes pixel by pixel through QColor, compared against the colour as that format
// stores it.
void replaceColour(QImage& image, QRgb from, QRgb to)
{
    from &= 0x00FFFFFF;
    to &= 0x00FFFFFF;
    if (image.colorCount() > 0) {
        QList<QRgb> table = image.colorTable();
        for (QRgb& c : table)
            if ((c & 0x00FFFFFF) == from)
                c = (c & 0xFF000000) | to;
        image.setColorTable(table);
        return;
    }
    const QRgb stored = storedColour(image, from) & 0x00FFFFFF;
    const QImage::Format f = image.format();
    if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32) {
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0x00FFFFFF) == stored)
                    line[x] = (line[x] & 0xFF000000) | to;
        }
        return;
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            if ((c.rgb() & 0x00FFFFFF) == stored) {
                QColor n(to);
                n.setAlpha(c.alpha());
                image.setPixelColor(x, y, n);
            }
        }
}

// Cell index of width cellWidth (0: the whole bitmap), full height.
QImage cellOf(const QImage& bitmap, int index, int cellWidth)
{
    if (cellWidth <= 0)
        return bitmap;
    return bitmap.copy(index * cellWidth, 0, cellWidth, bitmap.height());
}

// The DC's clip box in logical coordinates: its clip region, else the whole device.
QRect clipBox(QPainter* dc)
{
    if (dc->hasClipping())
        return dc->clipBoundingRect().toAlignedRect();
    QPaintDevice* dev = dc->device();
    const QRect device(0, 0, dev ? dev->width() : 0, dev ? dev->height() : 0);
    return dc->deviceTransform().inverted().mapRect(device);
}

// Callers use this to skip drawing, and report 0, when the target misses the clip box entirely.
bool outsideClip(QPainter* dc, const QRect& target)
{
    return !clipBox(dc).intersects(target);
}

}  // namespace

BOOL ChangeBitmapColor(HBITMAP bitmap, COLORREF oldColor, COLORREF newColor)
{
    // HBITMAP is used here as a QImage pointer. Equal colours skip the scan but still report
    // success.
    if (!bitmap || bitmap->isNull())
        return 0;
    if (oldColor != newColor)
        replaceColour(*bitmap, toQRgb(oldColor), toQRgb(newColor));
    return 1;
}

HBITMAP DuplicateBitmap(const QImage* bitmap, int32_t index, int32_t cellWidth)
{
    if (!bitmap || bitmap->isNull())
        return nullptr;
    // The copy is allocated with new and the caller owns it.
    return new QImage(cellOf(*bitmap, index, cellWidth));
}

BOOL DrawBitmap(HDC dc, const QImage* bitmap, int32_t x, int32_t y)
{
    if (!dc || !bitmap)
        return 0;
    // Draws with whatever composition mode and transform the painter currently has.
    dc->drawImage(x, y, *bitmap);
    return 1;
}

BOOL DrawBitmapX(HDC dc, const QImage* bitmap, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!dc || !bitmap)
        return 0;
    // Draws only the top-left width x height part of the image, unscaled.
    dc->drawImage(QPoint(x, y), *bitmap, QRect(0, 0, width, height));
    return 1;
}

BOOL DrawTransparentBitmap(HDC dc, const QImage* bitmap, int32_t index, int32_t cellWidth, int32_t x,
                           int32_t y, COLORREF transparent)
{
    if (!dc || !bitmap || bitmap->isNull())
        return 0;
    // The key is compared in the cell's stored form, and only on its 24 colour bits. Matching
    // pixels become fully transparent in an ARGB32 copy. All other pixels keep the alpha that the
    // conversion gave them.
    QImage cell = cellOf(*bitmap, index, cellWidth);
    if (outsideClip(dc, QRect(QPoint(x, y), cell.size())))
        return 0;
    const QRgb key = storedColour(cell, toQRgb(transparent)) & 0x00FFFFFF;
    QImage masked = cell.convertToFormat(QImage::Format_ARGB32);
    if (cell.colorCount() > 0) {
        // Indexed cells compare their table colours, which are exact.
        for (int row = 0; row < cell.height(); ++row)
            for (int col = 0; col < cell.width(); ++col)
                if ((cell.pixel(col, row) & 0x00FFFFFF) == key)
                    masked.setPixel(col, row, 0);
    } else {
        // Direct formats read each pixel back from the original cell, so the comparison sees the
        // same quantised value that storedColour produced.
        for (int row = 0; row < cell.height(); ++row) {
            auto* line = reinterpret_cast<QRgb*>(masked.scanLine(row));
            for (int col = 0; col < cell.width(); ++col)
                if ((cell.pixelColor(col, row).rgb() & 0x00FFFFFF) == key)
                    line[col] = 0;
        }
    }
    dc->drawImage(x, y, masked);
    return 1;
}

BOOL DrawBitmapWithColorChanged(HDC dc, const QImage* bitmap, int32_t index, int32_t cellWidth,
                                int32_t x, int32_t y, COLORREF oldColor, COLORREF newColor)
{
    if (!dc || !bitmap || bitmap->isNull())
        return 0;
    // The cell is a separate QImage, so recolouring it detaches it and leaves *bitmap unchanged.
    QImage cell = cellOf(*bitmap, index, cellWidth);
    if (outsideClip(dc, QRect(QPoint(x, y), cell.size())))
        return 0;
    ChangeBitmapColor(&cell, oldColor, newColor);
    dc->drawImage(x, y, cell);
    return 1;
}

// The device context is not used. Unsupported bit counts fall back to 4. A zero or negative size,
// or an image that fails to allocate, gives null; otherwise the caller owns the new image.
HBITMAP CreateSolidBitmap(HDC, int32_t width, int32_t height, COLORREF color, int32_t bitCount)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    switch (bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: bitCount = 4;
    }
    const QRgb rgb = toQRgb(color);
    QImage* image = nullptr;
    switch (bitCount) {
    case 1:
        image = new QImage(width, height, QImage::Format_Mono);
        image->setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        // One-bit images pick black or white by grey level. Pure red gives qGray 87, below 128, so
        // it becomes index 0, black.
        image->fill(qGray(rgb) >= 128 ? 1 : 0);
        break;
    case 4:
    case 8: {
        image = new QImage(width, height, QImage::Format_Indexed8);
        // Both 4 and 8 bits become Format_Indexed8, with 16 or 256 table entries. Entry 0 holds
        // the colour and every pixel uses index 0.
        QList<QRgb> table(bitCount == 4 ? 16 : 256, qRgb(0, 0, 0));
        table[0] = rgb;
        image->setColorTable(table);
        image->fill(0);
        break;
    }
    case 16:
        image = new QImage(width, height, QImage::Format_RGB555);
        image->fill(QColor(rgb));
        break;
    case 24:
        image = new QImage(width, height, QImage::Format_RGB888);
        image->fill(QColor(rgb));
        break;
    default:
        image = new QImage(width, height, QImage::Format_RGB32);
        image->fill(QColor(rgb));
        break;
    }
    if (image->isNull()) {
        delete image;
        return nullptr;
    }
    return image;
}

// The source must fit inside the destination. Offsets round down: a 5-pixel source in a 10-pixel
// destination gets dx = 2.
BOOL CenterBitmapOnAnother(HBITMAP destination, const QImage* source)
{
    if (!destination || !source || destination->isNull() || source->isNull())
        return 0;
    if (source->width() > destination->width() || source->height() > destination->height())
        return 0;
    const int dx = (destination->width() - source->width()) / 2;
    const int dy = (destination->height() - source->height()) / 2;
    if (destination->colorCount() > 0) {
        // An indexed destination cannot be painted on: map the source onto its table.
        const QImage mapped = source->convertToFormat(destination->format(), destination->colorTable());
        for (int y = 0; y < mapped.height(); ++y)
            for (int x = 0; x < mapped.width(); ++x)
                destination->setPixel(dx + x, dy + y, uint(mapped.pixelIndex(x, y)));
        return 1;
    }
    QPainter p(destination);
    // Source mode replaces destination pixels, alpha included, instead of blending the source over
    // them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(dx, dy, *source);
    return 1;
}

void CheckRect(HDC dc, const RECT* rect)
{
    // Nothing is drawn when the module has no such bitmap.
    const QImage* pattern = qvcommon::moduleBitmap("CHECKED_PATTERN");
    if (!dc || !rect || !pattern)
        return;
    // A copy is recoloured, so the module's bitmap keeps its light grey. The copy is then tiled as
    // a brush under NOT(source XOR destination), and save/restore hands the painter back in its
    // previous mode.
    QImage face = *pattern;
    replaceColour(face, qRgb(192, 192, 192), sysColor(COLOR_BTNFACE).rgb());
    dc->save();
    dc->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    dc->fillRect(toQRect(*rect), QBrush(face));
    dc->restore();
}

// ---- Lines, frames and fills ------------------------------------------------------------------

int32_t DrawDottedLine(HDC dc, COLORREF color, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       BOOL horizontal, BOOL skipEnds)
{
    // Only x1 and y1 give the fixed coordinate; x2 or y2 gives the end. The start is returned in
    // every case. An end before the start is raised to it, giving a single dot.
    const int32_t start = horizontal ? x1 : y1;
    int32_t end = horizontal ? x2 : y2;
    if (!dc)
        return start;
    end = std::max(end, start);
    const QColor c = toQColor(color);
    // Every second pixel from the start. For start 0 and end 5 this gives 0, 2 and 4; with
    // skipEnds it gives 2 and 4. The end is skipped only when end minus start is even, because
    // only then is it reached.
    for (int32_t i = start; i <= end; i += 2) {
        if (skipEnds && (i == start || i == end))
            continue;
        if (horizontal)
            dc->fillRect(QRect(i, y1, 1, 1), c);
        else
            dc->fillRect(QRect(x1, i, 1, 1), c);
    }
    return start;
}

void DrawDottedRect(HDC dc, COLORREF color, const RECT* rect, BOOL skipEnds)
{
    if (!dc || !rect)
        return;
    const RECT& r = *rect;
    // Unlike fillRect, these lines include the right and bottom coordinates. Each corner is hit by
    // two lines.
    DrawDottedLine(dc, color, r.left, r.top, r.right, r.top, 1, skipEnds);
    DrawDottedLine(dc, color, r.left, r.bottom, r.right, r.bottom, 1, skipEnds);
    DrawDottedLine(dc, color, r.left, r.top, r.left, r.bottom, 0, skipEnds);
    DrawDottedLine(dc, color, r.right, r.top, r.right, r.bottom, 0, skipEnds);
}

void DrawSolidFrame(HDC dc, HWND window, const RECT* rect, COLORREF color, BOOL xorMode)
{
    if (!rect)
        return;
    // In XOR mode a second identical call restores the pixels, since NOT(c XOR NOT(c XOR d)) = d.
    auto sink = sinkFor(dc, window, xorMode ? Mix::NotXorPen : Mix::Copy);
    if (!sink)
        return;
    const QRgb c = toQRgb(color);
    // With a window the rectangle is taken in screen coordinates and mapped to client coordinates,
    // even when a painter is given.
    forEachOutlinePixel(screenToClient(window, *rect), [&](int x, int y) { sink->pixel(x, y, c); });
}

void DrawMovingFrame(HWND window, const RECT* rect)
{
    if (!window || !rect)
        return;
    // Always draws on the overlay. Inversion ignores the colour, hence the 0 below. Drawing the
    // same frame again cancels it.
    OverlaySink sink(FrameOverlay::of(window), Mix::Invert);
    // The focus frame inverts every second pixel of the outline, on the device's checkerboard.
    forEachOutlinePixel(screenToClient(window, *rect), [&](int x, int y) {
        if (((x + y) & 1) == 0)
            sink.pixel(x, y, 0);
    });
}

namespace {

// The dash pattern of a rolling frame: alternating white and colour dashes of the dash length,
// the first one shortened to the given run.
class DashTrain {
public:
    // A positive white run starts the pattern in white; otherwise it starts with the colour run.
    // Example: dash 3 and white run 1 give W, C, C, C, W, W, W, and so on.
    DashTrain(int dash, int whiteRun, int colourRun) : m_dash(dash)
    {
        if (whiteRun > 0) {
            m_white = true;
            m_left = whiteRun;
        } else {
            m_white = false;
            m_left = colourRun;
        }
    }
    // Whether the next pixel is white; advances the pattern.
    bool next()
    {
        // Once a run is used up, the colour flips and a full dash length is loaded.
        if (m_left == 0) {
            m_white = !m_white;
            m_left = m_dash;
        }
        --m_left;
        return m_white;
    }

private:
    int m_dash;
    bool m_white;
    int m_left;
};

// count pixels, starting at from and stepping by step; the last one is from + step*(count-1).
struct Edge {
    QPoint from;
    QPoint step;
    int count;
};

// The edges of each train of a direction, pixel by pixel: every outline pixel once.
std::vector<std::vector<Edge>> rollingPath(const QRect& q, int direction)
{
    // Direction 1 runs one train anticlockwise from the bottom-right corner. Any other value
    // outside 1 to 5 runs one train clockwise from the top-left. Directions 2 to 5 run two trains
    // between opposite corners: bottom-right to top-left, top-right to bottom-left, bottom-left to
    // top-right and top-left to bottom-right.
    const int l = q.left(), t = q.top(), r = q.right(), b = q.bottom();
    const int w = q.width(), h = q.height();
    const QPoint up(0, -1), down(0, 1), left(-1, 0), right(1, 0);
    // Runs along an edge that start at a corner and stop before the next one.
    const Edge upRight{{r, b}, up, h - 1}, leftTop{{r, t}, left, w - 1}, downLeft{{l, t}, down, h - 1},
        rightBottom{{l, b}, right, w - 1};
    const Edge downRight{{r, t}, down, h - 1}, leftBottom{{r, b}, left, w - 1}, upLeft{{l, b}, up, h - 1},
        rightTop{{l, t}, right, w - 1};
    // Two trains from one corner to the opposite one: the second starts one pixel along and ends
    // on the far corner, so the trains share no pixel.
    auto tail = [](Edge e) {
        e.count += 1;
        return e;
    };
    auto skipFirst = [](Edge e, int n = 1) {
        e.from += e.step * n;
        e.count -= n;
        return e;
    };
    // A one-pixel-thin rectangle is a single run along its only row or column; a 1x1 rectangle is
    // one pixel.
    if (w < 2 || h < 2)
        return {{Edge{{l, t}, w < 2 ? down : right, std::max(w, h)}}};
    switch (direction) {
    case 1: return {{upRight, leftTop, downLeft, rightBottom}};
    case 2: return {{leftBottom, tail(upLeft)}, {skipFirst(upRight), leftTop}};
    case 3: return {{downRight, leftBottom}, {skipFirst(leftTop), tail(downLeft)}};
    case 4: return {{upLeft, tail(rightTop)}, {skipFirst(rightBottom), upRight}};
    case 5: return {{rightTop, downRight}, {skipFirst(downLeft), tail(rightBottom)}};
    default: return {{rightTop, downRight, leftBottom, upLeft}};
    }
}

// Dash lengths outside 1 to 8 are pulled into that range.
int clampDash(int dash) { return std::clamp(dash, 1, 8); }

// Draws the frame; with two sets of runs each pixel twice, first with the old pattern.
void drawRolling(PixelSink& sink, const QRect& q, QRgb colour, int dash, int direction,
                 const std::array<int, 2>& runsA, const std::array<int, 2>* runsB)
{
    // Each train restarts both patterns, so the dashes of two trains line up from their shared
    // start corner. Without a second run set, b is built but never used.
    if (q.width() <= 0 || q.height() <= 0)
        return;
    const QRgb white = qRgb(255, 255, 255);
    for (const auto& train : rollingPath(q, direction)) {
        DashTrain a(dash, runsA[0], runsA[1]);
        DashTrain b(dash, runsB ? (*runsB)[0] : 0, runsB ? (*runsB)[1] : 1);
        for (const Edge& e : train)
            for (int i = 0; i < e.count; ++i) {
                const QPoint p = e.from + e.step * i;
                // In XOR mode white dashes leave the destination unchanged, since NOT(white XOR d)
                // = d. Only the coloured dashes show. The second write, with the new runs, draws
                // over what the first restored; in copy mode the second write simply wins.
                sink.pixel(p.x(), p.y(), a.next() ? white : colour);
                if (runsB)
                    sink.pixel(p.x(), p.y(), b.next() ? white : colour);
            }
    }
}

std::array<int, 2> clampRuns(int dash, int whiteRun, int colourRun)
{
    // The white run may be 0, meaning the pattern starts with colour. The colour run is at least
    // 1, so the pattern never starts empty.
    return {std::clamp(whiteRun, 0, dash), std::clamp(colourRun, 1, dash)};
}

int32_t rollingFrame(HDC dc, HWND window, const RECT* rect, COLORREF color, int dashLength,
                     const std::array<int, 2>& runs, const std::array<int, 2>* next, int direction,
                     BOOL xorMode)
{
    if (!rect)
        return 0;
    auto sink = sinkFor(dc, window, xorMode ? Mix::NotXorPen : Mix::Copy);
    if (!sink)
        return 0;
    drawRolling(*sink, screenToClient(window, *rect), toQRgb(color ? color : RGB(0, 0, 0)),
                clampDash(dashLength), direction, runs, next);
    // Returns 1 only when the frame went to the window's overlay, and 0 after drawing with a
    // painter or when nothing was drawn.
    return dc ? 0 : 1;
}

}  // namespace

int32_t DrawRollingFrame(HDC dc, HWND window, const RECT* rect, COLORREF color, int32_t dashLength,
                         int32_t whiteRun, int32_t colorRun, int32_t direction, BOOL xorMode)
{
    const int dash = clampDash(dashLength);
    return rollingFrame(dc, window, rect, color, dash, clampRuns(dash, whiteRun, colorRun), nullptr,
                        direction, xorMode);
}

// Each call shifts the pattern one pixel, writes the new runs back and redraws old and new in one
// pass. With dash 3 the pair cycles (0,1), (0,2), (0,3), (1,3), (2,3), (3,3) and back to (0,1), a
// period of twice the dash length.
int32_t DrawRollingFrame_2(HDC dc, HWND window, const RECT* rect, COLORREF color, int32_t dashLength,
                           int32_t* whiteRun, int32_t* colorRun, int32_t direction, BOOL xorMode)
{
    if (!whiteRun || !colorRun)
        return 0;
    const int n = clampDash(dashLength);
    const std::array<int, 2> before = clampRuns(n, *whiteRun, *colorRun);
    int w = before[0], c = before[1];
    // A pattern that starts with colour grows its first colour run. At full length it turns into a
    // one-pixel white start.
    if (w == 0) {
        if (c + 1 > n) {
            c = n;
            w = 1;
        } else {
            ++c;
        }
    } else {
        // A pattern that starts with white grows its white run, and the colour dash after it is
        // full length. Past full length it returns to a one-pixel colour start.
        c = n;
        if (w + 1 > n) {
            w = 0;
            c = 1;
        } else {
            ++w;
        }
    }
    *whiteRun = w;
    *colorRun = c;
    const std::array<int, 2> after{w, c};
    return rollingFrame(dc, window, rect, color, n, before, &after, direction, xorMode);
}

namespace {

// The two-colour one-pixel frame: the bottom-right colour owns the off-diagonal corners.
void frame2(QPainter* dc, int l, int t, int r, int b, const QColor& topLeft, const QColor& bottomRight)
{
    // Right and bottom are exclusive. The top row stops one pixel short, and so does the left
    // column. The top-right and bottom-left corners therefore fall to bottomRight.
    fillRect(dc, l, t, r - 1, t + 1, topLeft);
    fillRect(dc, l, t, l + 1, b - 1, topLeft);
    fillRect(dc, l, b - 1, r, b, bottomRight);
    fillRect(dc, r - 1, t, r, b - 1, bottomRight);
}

}  // namespace

BOOL Frame2DBorder(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, BOOL raised)
{
    if (!dc || right <= left || bottom <= top)
        return 0;
    const QColor light = sysColor(COLOR_BTNHIGHLIGHT), shadow = sysColor(COLOR_BTNSHADOW);
    // Raised puts the highlight at the top and left and the shadow at the bottom and right; sunken
    // swaps them.
    frame2(dc, left, top, right, bottom, raised ? light : shadow, raised ? shadow : light);
    return 1;
}

BOOL Frame3DBorder(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, BOOL raised,
                   int32_t style)
{
    if (!dc || right <= left || bottom <= top)
        return 0;
    // Style 2 is a button. Raised, it gets a highlight outer top-left and a face inner top-left;
    // other styles swap those two. Sunken is the same for every style: shadow then window frame at
    // the top-left, highlight then face at the bottom-right.
    const bool button = style == 2;
    const int outerTL = !raised ? COLOR_BTNSHADOW : button ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE;
    const int outerBR = raised ? COLOR_WINDOWFRAME : COLOR_BTNHIGHLIGHT;
    frame2(dc, left, top, right, bottom, sysColor(outerTL), sysColor(outerBR));
    // The inner ring is drawn only when both sides exceed 3 pixels.
    if (right - left > 3 && bottom - top > 3) {
        const int innerTL = !raised ? COLOR_WINDOWFRAME : button ? COLOR_BTNFACE : COLOR_BTNHIGHLIGHT;
        const int innerBR = raised ? COLOR_BTNSHADOW : COLOR_BTNFACE;
        frame2(dc, left + 1, top + 1, right - 1, bottom - 1, sysColor(innerTL), sysColor(innerBR));
    }
    return 1;
}

void FillRectWithColor(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF color)
{
    if (dc)
        fillRect(dc, left, top, right, bottom, toQColor(color));
}

void FillBorder(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t borderWidth,
                int32_t borderHeight, COLORREF color)
{
    if (!dc || right <= left || bottom <= top)
        return;
    // Borders are clamped to the rectangle. Example: left 0, right 10 and border width 3 fill
    // columns 0 to 2 and 7 to 9. Corners are filled twice.
    const int bw = std::clamp(borderWidth, 0, right - left);
    const int bh = std::clamp(borderHeight, 0, bottom - top);
    const QColor c = toQColor(color);
    fillRect(dc, left, top, left + bw, bottom, c);
    fillRect(dc, right - bw, top, right, bottom, c);
    fillRect(dc, left, top, right, top + bh, c);
    fillRect(dc, left, bottom - bh, right, bottom, c);
}

void PaintPageMargin(HDC dc, const RECT* outer, const RECT* page, const QBrush& brush)
{
    if (!dc || !outer || !page)
        return;
    const QRect o = toQRect(*outer);
    const RECT& p = *page;
    // The left and right bands span the full outer height; the top and bottom bands span only the
    // page's width. A band of zero width, where the page touches an outer edge, comes out empty
    // and is skipped.
    const QRect bands[] = {
        QRect(QPoint(outer->left, outer->top), QPoint(p.left - 1, outer->bottom - 1)),
        QRect(QPoint(p.left, outer->top), QPoint(p.right - 1, p.top - 1)),
        QRect(QPoint(p.right, outer->top), QPoint(outer->right - 1, outer->bottom - 1)),
        QRect(QPoint(p.left, p.bottom), QPoint(p.right - 1, outer->bottom - 1)),
    };
    for (const QRect& band : bands) {
        const QRect r = band.intersected(o);
        if (!r.isEmpty())
            dc->fillRect(r, brush);
    }
}

BOOL DrawMargin(HDC dc, const RECT* rect, const RECT* clip, COLORREF color, int32_t left, int32_t top,
                int32_t right, int32_t bottom, BOOL framed)
{
    if (!dc || !rect)
        return 0;
    const QRect whole = toQRect(*rect);
    // Fills stay inside both the clip and the rectangle. A missing clip means the whole rectangle.
    const QRect limit = clip ? toQRect(*clip).intersected(whole) : whole;
    const QColor c = toQColor(color);
    const RECT in{rect->left + left, rect->top + top, rect->right - right, rect->bottom - bottom};
    // When the margins leave no inner area, the whole limited rectangle is filled and 0 is
    // returned.
    if (isEmpty(in)) {
        if (!limit.isEmpty())
            dc->fillRect(limit, c);
        return 0;
    }
    // Example: rect (0,0,100,50) with a left margin of 10 gives a left band over columns 0 to 9 at
    // full height. The top and bottom bands cover only the width between the side margins.
    const QRect bands[] = {
        QRect(QPoint(rect->left, rect->top), QPoint(in.left - 1, rect->bottom - 1)),
        QRect(QPoint(in.right, rect->top), QPoint(rect->right - 1, rect->bottom - 1)),
        QRect(QPoint(in.left, rect->top), QPoint(in.right - 1, in.top - 1)),
        QRect(QPoint(in.left, in.bottom), QPoint(in.right - 1, rect->bottom - 1)),
    };
    for (const QRect& band : bands) {
        const QRect r = band.intersected(limit);
        if (!r.isEmpty())
            dc->fillRect(r, c);
    }
    // The black frame outlines the whole rectangle and is not limited by the clip.
    if (framed) {
        PainterSink sink(dc, Mix::Copy);
        forEachOutlinePixel(whole, [&](int x, int y) { sink.pixel(x, y, qRgb(0, 0, 0)); });
    }
    return 1;
}

void InvalidateFrame(HWND window, const RECT* rect, BOOL updateNow)
{
    if (!window || !rect || isEmpty(*rect))
        return;
    // Only the four one-pixel edges, in window coordinates, are invalidated, not the inside.
    // repaint() paints them at once; update() waits for the event loop.
    const QRect q = toQRect(*rect);
    QRegion edges;
    edges += QRect(q.left(), q.top(), q.width(), 1);
    edges += QRect(q.left(), q.bottom(), q.width(), 1);
    edges += QRect(q.left(), q.top(), 1, q.height());
    edges += QRect(q.right(), q.top(), 1, q.height());
    if (updateNow)
        window->repaint(edges);
    else
        window->update(edges);
}

namespace {

// A filled triangle of one-pixel lines: rows (or columns) widening by two pixels from the tip.
void arrow(QPainter* dc, const QRect& r, int direction, const QColor& c)
{
    // Directions 0 and 1 build rows and point up and down; any other value builds columns.
    // Directions 0 and 3 put the tip first: up for 0, left for 3. Example: 9 wide, 7 tall,
    // direction 0 gives n = min(7, 5) = 5 rows of widths 1, 3, 5, 7 and 9, centred on column
    // left+4 and starting at top+1.
    const bool vertical = direction == 0 || direction == 1;
    const int along = vertical ? r.height() : r.width();
    const int across = vertical ? r.width() : r.height();
    const int n = std::min(along, (across + 1) / 2);
    if (n <= 0)
        return;
    const int centre = (vertical ? r.left() : r.top()) + (across - 1) / 2;
    const int first = (vertical ? r.top() : r.left()) + (along - n) / 2;
    const bool tipFirst = direction == 0 || direction == 3;
    for (int i = 0; i < n; ++i) {
        const int half = tipFirst ? i : n - 1 - i;
        if (vertical)
            dc->fillRect(QRect(centre - half, first + i, 2 * half + 1, 1), c);
        else
            dc->fillRect(QRect(first + i, centre - half, 1, 2 * half + 1), c);
    }
}

}  // namespace

void DrawArrow(HDC dc, const RECT* rect, int32_t direction)
{
    if (!dc || !rect || isEmpty(*rect))
        return;
    const QRect r = toQRect(*rect);
    // The arrow takes the colour of the painter's background brush.
    const QColor c = dc->background().color();
    switch (direction) {
    case 0: case 1: case 3: case 4:
        arrow(dc, r, direction, c);
        break;
    default: {
        // Any other direction draws a double arrow: up in the top half, down in the bottom half. A
        // height of 9 splits into 4 and 5.
        const int upper = r.height() / 2;
        arrow(dc, QRect(r.left(), r.top(), r.width(), upper), 0, c);
        arrow(dc, QRect(r.left(), r.top() + upper, r.width(), r.height() - upper), 1, c);
    }
    }
}

void DrawArrowButton(HDC dc, const RECT* rect, int32_t direction, BOOL pressed)
{
    if (!dc || !rect || isEmpty(*rect))
        return;
    const QRect r = toQRect(*rect);
    dc->fillRect(r, sysColor(COLOR_BTNFACE));
    // Small buttons get a smaller arrow: a quarter of the shorter side stays free all round.
    const int inset = std::max(2, std::min(r.width(), r.height()) / 4);
    // Example: a 16x16 button has an inset of max(2, 4) = 4, leaving an 8x8 arrow area.
    RECT a{r.left() + inset, r.top() + inset, r.left() + r.width() - inset, r.top() + r.height() - inset};
    if (pressed) {
        // A pressed button shifts the arrow one pixel right and down and gets a sunken frame.
        a.left += 1; a.right += 1; a.top += 1; a.bottom += 1;
    }
    dc->save();
    // DrawArrow uses the background colour, so it is set to black here and restored afterwards.
    // The frame is drawn last, over the face.
    dc->setBackground(QColor(0, 0, 0));
    DrawArrow(dc, &a, direction);
    dc->restore();
    Frame3DBorder(dc, rect->left, rect->top, rect->right, rect->bottom, !pressed, 2);
}

namespace {

struct Grid {
    int cellWidth;
    int cellHeight;
};

Grid gridOf(int l, int t, int r, int b, int columns, int rows)
{
    // Integer division leaves any remainder past the last cell: 100 pixels in 3 columns gives
    // cells 33 wide and one spare pixel. Callers ensure columns and rows are positive.
    return {std::max(1, (r - l) / columns), std::max(1, (b - t) / rows)};
}

}  // namespace

void ScrollGrid_Draw(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t columns,
                     int32_t rows)
{
    if (!dc || columns <= 0 || rows <= 0 || right <= left || bottom <= top)
        return;
    const Grid g = gridOf(left, top, right, bottom, columns, rows);
    const QColor white(255, 255, 255), shadow = sysColor(COLOR_BTNSHADOW);
    // Each inner row boundary y gets a white line at y-1 and a shadow line at y. Column boundaries
    // get only a shadow line. No outer border is drawn.
    for (int i = 1; i < rows; ++i) {
        const int y = top + i * g.cellHeight;
        fillRect(dc, left, y - 1, right, y, white);
        fillRect(dc, left, y, right, y + 1, shadow);
    }
    for (int j = 1; j < columns; ++j) {
        const int x = left + j * g.cellWidth;
        fillRect(dc, x, top, x + 1, bottom, shadow);
    }
}

// columns and rows go in as the grid's size and come out as the 1-based cell under the point.
BOOL ScrollGrid_GetCell(const RECT* rect, int32_t x, int32_t y, int32_t* columns, int32_t* rows)
{
    if (!rect || !columns || !rows || *columns <= 0 || *rows <= 0)
        return 0;
    if (x < rect->left || x >= rect->right || y < rect->top || y >= rect->bottom)
        return 0;
    // Clamping catches the spare pixels past the last cell. With width 100, 3 columns and x = 99:
    // 99/33 + 1 = 4, clamped to 3.
    const Grid g = gridOf(rect->left, rect->top, rect->right, rect->bottom, *columns, *rows);
    *columns = std::min(*columns, (x - rect->left) / g.cellWidth + 1);
    *rows = std::min(*rows, (y - rect->top) / g.cellHeight + 1);
    return 1;
}

void ScrollGrid_SetCell(BOOL selected, HWND window, int32_t left, int32_t top, int32_t right,
                        int32_t bottom, int32_t columns, int32_t rows, int32_t column, int32_t row)
{
    if (!window || columns <= 0 || rows <= 0 || column < 1 || column > columns || row < 1 || row > rows)
        return;
    const Grid g = gridOf(left, top, right, bottom, columns, rows);
    // Columns after the first skip their left shadow line. The fill stops before the next column's
    // line. Rows before the last stop above the next row's white line, so the grid lines survive.
    const int l = left + (column - 1) * g.cellWidth + (column > 1 ? 1 : 0);
    const int r = left + column * g.cellWidth;
    const int t = top + (row - 1) * g.cellHeight;
    const int b = top + row * g.cellHeight - (row < rows ? 1 : 0);
    // Draws on the window's overlay in client coordinates; the sink presents when it goes out of
    // scope on either branch. The spare pixels past the last cell are never painted.
    OverlaySink sink(FrameOverlay::of(window), Mix::Copy);
    if (selected) {
        sink.fill(QRect(QPoint(l, t), QPoint(r - 1, b - 1)), qRgb(0, 0, 0));
        return;
    }
    sink.fill(QRect(QPoint(l, t), QPoint(r - 1, b - 1)), sysColor(COLOR_BTNFACE).rgb());
    // Row cells after the first cover their top shadow line with the fill, so it is drawn again.
    if (row > 1)
        sink.fill(QRect(l, t, r - l, 1), sysColor(COLOR_BTNSHADOW).rgb());
}

namespace {

// One corner of a zoom step: k/n of the horizontal way, y on the line through the two corners.
// A corner straight above or below its target moves k/n of the vertical way instead.
QPoint zoomCorner(QPoint from, QPoint to, int k, int n)
{
    const int x = from.x() + mulDiv(to.x() - from.x(), k, n);
    if (to.x() == from.x())
        return QPoint(x, from.y() + mulDiv(to.y() - from.y(), k, n));
    // y comes from the x already computed, so the corner stays on the straight path from its start
    // to its target.
    return QPoint(x, from.y() + mulDiv(to.y() - from.y(), x - from.x(), to.x() - from.x()));
}

std::array<QPoint, 4> cornersOf(const QRect& r)
{
    // The right and bottom corners lie one pixel outside the rectangle's last pixels. The order is
    // clockwise from top-left, matching the segments that join each corner to the next.
    return {r.topLeft(), QPoint(r.right() + 1, r.top()), QPoint(r.right() + 1, r.bottom() + 1),
            QPoint(r.left(), r.bottom() + 1)};
}

}  // namespace

void PlayZoomEffect(POINT start, const RECT* startRect, const RECT* target, int32_t steps, BOOL reverse,
                    int32_t delay, HWND owner)
{
    if (!target || !owner)
        return;
    // At least two steps, each held at least 1 ms. The calling thread sleeps for every step, so
    // each inversion repaints at once instead of waiting for the event loop.
    const int n = std::max(2, steps);
    const int hold = std::max(1, delay);
    FrameOverlay* overlay = FrameOverlay::of(owner);
    // Adding this offset maps a screen point into the owner's client coordinates.
    const QPoint origin = owner->mapFromGlobal(QPoint(0, 0));
    auto local = [&](QPoint p) { return p + origin; };
    std::array<QPoint, 4> from;
    if (startRect)
        from = cornersOf(toQRect(*startRect));
    else
        from.fill(QPoint(start.x, start.y));
    const std::array<QPoint, 4> to = cornersOf(toQRect(*target));

    // Inverted outline of four corners, optionally joined to the previous step's corners.
    auto invert = [&](const std::array<QPoint, 4>& c, const std::array<QPoint, 4>* previous) {
        // A sink per call presents, and repaints immediately, when the call ends.
        OverlaySink sink(overlay, Mix::Invert, true);
        // Each segment leaves out its end point, so that the corners are inverted only once.
        auto segment = [&](QPoint a, QPoint b) {
            forEachLinePixel(local(a), local(b), [&](int x, int y) {
                if (QPoint(x, y) != local(b))
                    sink.pixel(x, y, 0);
            });
        };
        for (int i = 0; i < 4; ++i)
            segment(c[size_t(i)], c[size_t((i + 1) % 4)]);
        // Only corners that moved get a joining line from their previous position.
        if (previous)
            for (int i = 0; i < 4; ++i)
                if ((*previous)[size_t(i)] != c[size_t(i)])
                    segment((*previous)[size_t(i)], c[size_t(i)]);
    };

    // The start outline stays inverted during the whole effect and is inverted back at the end.
    if (startRect)
        invert(from, nullptr);
    std::array<QPoint, 4> previous = from;
    for (int i = 1; i <= n; ++i) {
        // Reverse runs k from n down to 1, from the target back toward the start. The joining
        // lines of the first step still come from the start corners.
        const int k = reverse ? n + 1 - i : i;
        std::array<QPoint, 4> step;
        for (size_t c = 0; c < 4; ++c)
            step[c] = zoomCorner(from[c], to[c], k, n);
        invert(step, &previous);
        QThread::msleep(ulong(hold));
        // Inverting the same step again erases it before the next one.
        invert(step, &previous);
        previous = step;
    }
    if (startRect)
        invert(from, nullptr);
}

// ---- Windows and rectangles -------------------------------------------------------------------

BOOL CenterWindow(HWND window, HWND other)
{
    if (!window)
        return 0;
    const QRect screen = screenRect();
    // Centres on the other window, or on the screen without one.
    const QRect around = other ? windowRectOnScreen(other) : screen;
    const QSize size = windowRectOnScreen(window).size();
    int x = around.left() + (around.width() - size.width()) / 2;
    int y = around.top() + (around.height() - size.height()) / 2;
    // The window is pushed back inside the right and bottom edges of the screen. Example: a
    // 400-wide window centred over x = 1700 to 2000 lands at 1650 and is moved to 1520 on a
    // 1920-wide screen.
    if (x + size.width() > screen.left() + screen.width())
        x = screen.left() + screen.width() - size.width();
    if (y + size.height() > screen.top() + screen.height())
        y = screen.top() + screen.height() - size.height();
    // The floor is absolute 0, not the screen's origin. It wins over the edge clamp when the
    // window is larger than the screen.
    x = std::max(x, 0);
    y = std::max(y, 0);
    moveOnScreen(window, QPoint(x, y));
    return 1;
}

void UnionOfRects(RECT* out, const RECT* a, const RECT* b)
{
    if (!out || !a || !b)
        return;
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
}

void ClientToScreenRect(HWND window, RECT* rect)
{
    if (!window || !rect)
        return;
    // Both corners are mapped separately.
    const QPoint tl = window->mapToGlobal(QPoint(rect->left, rect->top));
    const QPoint br = window->mapToGlobal(QPoint(rect->right, rect->bottom));
    *rect = RECT{tl.x(), tl.y(), br.x(), br.y()};
}

void ScreenToClientRect(HWND window, RECT* rect)
{
    if (!window || !rect)
        return;
    // Both corners are mapped separately.
    const QPoint tl = window->mapFromGlobal(QPoint(rect->left, rect->top));
    const QPoint br = window->mapFromGlobal(QPoint(rect->right, rect->bottom));
    *rect = RECT{tl.x(), tl.y(), br.x(), br.y()};
}

BOOL InformParent(HWND window, int32_t code)
{
    QWidget* parent = window ? window->parentWidget() : nullptr;
    if (!parent)
        return 0;
    // Posts WM_COMMAND to the parent with the window's id and the code in wParam and the window
    // itself as lParam. The post's result is returned.
    return platform::postMessage(parent, platform::WM_COMMAND,
                                 platform::makeWParam(uint32_t(platform::windowId(window)), uint32_t(code)),
                                 reinterpret_cast<LPARAM>(window));
}

int32_t IsSameGroup(HWND control, HWND other)
{
    // Returns -1 when the control has no parent, 1 for the control itself, and 0 for a null window
    // or one with a different parent.
    QWidget* parent = control ? control->parentWidget() : nullptr;
    if (!parent)
        return -1;
    if (other == control)
        return 1;
    if (!other || other->parentWidget() != parent)
        return 0;
    // Walk the siblings in creation order; a sibling marked "qvGroup" opens a new group.
    int group = 0, controlGroup = -1, otherGroup = -1;
    bool first = true;
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || w->objectName() == QLatin1String(FrameOverlay::kName))
            continue;
        // The first sibling counted never opens a new group. Example: A, B marked qvGroup, C gives
        // A group 0, and B and C group 1.
        if (!first && w->property("qvGroup").toBool())
            ++group;
        first = false;
        if (w == control)
            controlGroup = group;
        if (w == other)
            otherGroup = group;
    }
    return controlGroup >= 0 && controlGroup == otherGroup ? 1 : 0;
}
