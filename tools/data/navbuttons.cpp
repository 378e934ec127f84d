// The navigation buttons of the chapter pages (prev.gif, up.gif, next.gif at the sizes the pages
// give them) and the small GIF writer they need: Qt reads GIF but does not write it.
#include "tools/data/setup.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <map>

namespace setup {
namespace {

// LZW data whose codes all stay 9 bits wide: every pixel is its own code, and a clear code
// comes before the decoder's table could outgrow 9 bits (larger files, but no compressor).
QByteArray lzwUncompressed(const std::vector<unsigned char>& pixels)
{
    constexpr int kClear = 256, kEnd = 257, kRun = 250;
    QByteArray data;
    unsigned long bits = 0;
    int bitCount = 0;
    auto put = [&](int code) {
        bits |= static_cast<unsigned long>(code) << bitCount;
        bitCount += 9;
        while (bitCount >= 8) {
            data.append(char(bits & 0xff));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % kRun == 0)
            put(kClear);
        put(pixels[i]);
    }
    put(kEnd);
    if (bitCount > 0)
        data.append(char(bits & 0xff));
    return data;
}

void putWord(QByteArray& out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

}  // namespace

QByteArray encodeGif(int width, int height, const std::vector<unsigned char>& pixels,
                     const std::vector<Rgb>& palette, int transparent)
{
    QByteArray out("GIF89a");
    putWord(out, width);
    putWord(out, height);
    out.append(char(0xF7));  // a global table of 256 colours, 8 bits per primary
    out.append(char(0));     // background colour index
    out.append(char(0));     // no aspect ratio
    for (int i = 0; i < 256; ++i) {
        const Rgb c = i < int(palette.size()) ? palette[size_t(i)] : Rgb{0, 0, 0};
        out.append(char(c.r));
        out.append(char(c.g));
        out.append(char(c.b));
    }
    if (transparent >= 0) {
        out.append("\x21\xF9\x04\x01\x00\x00", 6);  // graphic control: transparency on
        out.append(char(transparent));
        out.append(char(0));
    }
    out.append(char(0x2C));
    putWord(out, 0);
    putWord(out, 0);
    putWord(out, width);
    putWord(out, height);
    out.append(char(0));  // no local table, not interlaced
    out.append(char(8));  // LZW minimum code size
    const QByteArray data = lzwUncompressed(pixels);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - at);
        out.append(char(n));
        out.append(data.constData() + at, n);
    }
    out.append(char(0));
    out.append(char(0x3B));
    return out;
}

namespace {

const Rgb kPaper{240, 245, 250};  // what half-covered edge pixels are blended with

// Reduces the drawn button to a palette: pixels under half covered become the transparent
// index 0, the others their colour over a pale page.
QByteArray toGif(const QImage& drawn)
{
    const QImage image = drawn.convertToFormat(QImage::Format_ARGB32);
    for (int shift = 0; shift <= 6; ++shift) {
        std::map<QRgb, int> index;
        std::vector<Rgb> palette = {{255, 255, 255}};
        std::vector<unsigned char> pixels;
        bool full = false;
        for (int y = 0; y < image.height() && !full; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int a = qAlpha(line[x]);
                if (a < 128) {
                    pixels.push_back(0);
                    continue;
                }
                auto blend = [a, shift](int c, int paper) {
                    const int v = (c * a + paper * (255 - a)) / 255;
                    return (v >> shift) << shift;
                };
                const Rgb c{blend(qRed(line[x]), kPaper.r), blend(qGreen(line[x]), kPaper.g),
                            blend(qBlue(line[x]), kPaper.b)};
                const QRgb key = qRgb(c.r, c.g, c.b);
                auto found = index.find(key);
                if (found == index.end()) {
                    if (palette.size() == 256) {
                        full = true;
                        break;
                    }
                    found = index.emplace(key, int(palette.size())).first;
                    palette.push_back(c);
                }
                pixels.push_back(static_cast<unsigned char>(found->second));
            }
        }
        if (!full)
            return encodeGif(image.width(), image.height(), pixels, palette, 0);
    }
    return QByteArray();
}

void paintButtonFace(QPainter& p, const QRectF& rect, qreal radius)
{
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, QColor(96, 126, 158));
    fill.setColorAt(1, QColor(52, 80, 110));
    QPainterPath face;
    face.addRoundedRect(rect, radius, radius);
    p.fillPath(face, fill);
    p.setPen(QPen(QColor(40, 62, 88), 1.0));
    p.drawPath(face);
}

QPolygonF arrow(QPointF tip, qreal size, int direction)
{
    // direction: -1 left, +1 right, 0 up
    if (direction == 0)
        return QPolygonF({tip, tip + QPointF(size * 0.6, size), tip + QPointF(-size * 0.6, size)});
    return QPolygonF({tip, tip + QPointF(-direction * size, -size * 0.6),
                      tip + QPointF(-direction * size, size * 0.6)});
}

}  // namespace

QByteArray drawNavigationGif(const QString& file)
{
    const bool up = file == QLatin1String("up.gif");
    const bool prev = file == QLatin1String("prev.gif");
    if (!up && !prev && file != QLatin1String("next.gif"))
        return QByteArray();
    QImage image(up ? 20 : 70, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (up) {
        paintButtonFace(p, QRectF(1.5, 1.5, 17, 17), 8.5);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(arrow(QPointF(10, 5.5), 7.5, 0));
        return toGif(image);
    }
    paintButtonFace(p, QRectF(0.5, 1.5, 69, 17), 8.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(prev ? arrow(QPointF(8, 10), 5.5, -1) : arrow(QPointF(62, 10), 5.5, 1));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(prev ? QRectF(15, 1, 52, 18) : QRectF(3, 1, 52, 18), Qt::AlignCenter,
               prev ? QStringLiteral("Previous") : QStringLiteral("Next"));
    return toGif(image);
}

}  // namespace setup
