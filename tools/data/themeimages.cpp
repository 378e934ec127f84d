// The background images of the colour themes, drawn here: soft, seamless tiles in each theme's
// pane colour (the pages tile them behind the text), some with a faint pattern of the theme's
// motif. They stay pale so that text on them reads as on paper.
#include "tools/data/setup.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <random>

namespace setup {
namespace {

// The tile's side in pixels. The fields sample x/kTile and y/kTile, and paintWrapped shifts by
// kTile, so all of these must agree for the tile to repeat without seams.
constexpr int kTile = 480;
constexpr double kPi = 3.14159265358979323846;

// Paper, Aero and Stripes each choose their own fill in drawTile. Every other motif uses the cloud
// field, and only Leaves, Feathers, Rings, Grapes and Grains paint shapes over it.
enum class Motif { Paper, Clouds, Aero, Leaves, Feathers, Rings, Grapes, Stripes, Grains };

// A pale of 0 keeps the pane colour unchanged. Entries whose motif draws no pattern, such as
// Clouds and Aero, leave accent empty.
struct ImageTheme {
    const char* file;
    Rgb pane;       // the theme's pane colour
    double pale;    // how far the tile is lightened towards white
    Motif motif;
    Rgb accent;     // the pattern's colour
    unsigned seed;  // varies the field and the pattern between images of one motif
};

// drawThemeImages returns the images in this table's order. Each seed is distinct, so two images
// with the same motif differ.
const ImageTheme kImages[] = {
    {"ImageDefault.jpg", {247, 246, 241}, 0.0, Motif::Paper, {200, 196, 186}, 1},
    {"ImageBlue.jpg", {200, 232, 255}, 0.3, Motif::Clouds, {}, 2},
    {"ImageGreen.jpg", {227, 250, 185}, 0.3, Motif::Clouds, {}, 3},
    {"ImagePurple.jpg", {221, 221, 255}, 0.3, Motif::Clouds, {}, 4},
    {"ImageYellow.jpg", {245, 246, 215}, 0.2, Motif::Clouds, {}, 5},
    {"ImagePink.jpg", {255, 201, 248}, 0.45, Motif::Clouds, {}, 6},
    {"ImageOrange.jpg", {255, 222, 173}, 0.35, Motif::Clouds, {}, 7},
    {"ImageSilver.jpg", {241, 241, 241}, 0.0, Motif::Clouds, {}, 8},
    {"Image-green-bird-1.jpg", {227, 250, 185}, 0.3, Motif::Leaves, {70, 130, 40}, 9},
    {"Image-green-bird-2.jpg", {227, 250, 185}, 0.3, Motif::Feathers, {70, 130, 40}, 10},
    {"Image-blue1-win7.jpg", {189, 228, 255}, 0.3, Motif::Aero, {}, 11},
    {"Image-blue2-win7.jpg", {189, 228, 255}, 0.15, Motif::Aero, {}, 12},
    {"Image-purple1-win7.jpg", {201, 201, 255}, 0.3, Motif::Aero, {}, 13},
    {"Image-purple2-win7.jpg", {201, 201, 255}, 0.15, Motif::Aero, {}, 14},
    {"Image-fruits-glassware.jpg", {227, 250, 185}, 0.35, Motif::Rings, {0x00, 0x88, 0x00}, 15},
    {"Image-milky-yellow.jpg", {255, 255, 103}, 0.62, Motif::Clouds, {}, 16},
    {"Image-milky-pink.jpg", {255, 201, 248}, 0.55, Motif::Clouds, {}, 17},
    {"Image-purple-grape.jpg", {201, 201, 255}, 0.3, Motif::Grapes, {90, 50, 150}, 18},
    {"Image-watermelon-yellow.jpg", {255, 255, 103}, 0.6, Motif::Stripes, {0x45, 0x7A, 0x00}, 19},
    {"Image-rice-white.jpg", {250, 250, 250}, 0.0, Motif::Grains, {0x85, 0x87, 0x87}, 20},
};

// The image of the initial theme, shipped as Image1.jpg.
const char* const kInitialImage = "Image-blue1-win7.jpg";

// A smooth field in [-1, 1] that repeats every tile in both directions: sums of waves with
// whole numbers of periods across the tile.
using Field = std::function<double(double x, double y)>;

// The frequency pairs (1,1), (2,1) and (1,-2) are whole numbers, so the value at x or y = 1 equals
// the value at 0. The amplitudes 0.5, 0.3 and 0.2 add up to 1, which keeps the sum in [-1, 1]. The
// four phases advance the shared generator.
Field cloudField(std::mt19937& random)
{
    std::uniform_real_distribution<double> phase(0, 2 * kPi);
    const double p1 = phase(random), p2 = phase(random), p3 = phase(random), p4 = phase(random);
    return [=](double x, double y) {
        return 0.5 * std::sin(2 * kPi * x + p1) * std::cos(2 * kPi * y + p2)
               + 0.3 * std::sin(2 * kPi * (2 * x + y) + p3)
               + 0.2 * std::cos(2 * kPi * (x - 2 * y) + p4);
    };
}

// Diagonal light streaks, as the glass of a window.
Field aeroField(std::mt19937& random)
{
    std::uniform_real_distribution<double> phase(0, 2 * kPi);
    const double p1 = phase(random), p2 = phase(random), p3 = phase(random);
    return [=](double x, double y) {
        // Along t = x + y, raising the positive half of the sine to the 12th power leaves only
        // narrow peaks, so the streaks are thin. The band, on 2x + y, uses the 6th power and is
        // wider. Every wave has whole periods across the tile.
        const double t = x + y;
        const double streak = std::pow(std::max(0.0, std::sin(2 * kPi * t + p1)), 12.0);
        const double band = std::pow(std::max(0.0, std::sin(2 * kPi * 2 * (t - 0.5 * y) + p2)), 6.0);
        // The -0.3 moves most of the tile slightly darker, so the streaks and bands stand out as
        // light.
        return 0.45 * std::sin(2 * kPi * (x - y) + p3) + 0.9 * streak + 0.4 * band - 0.3;
    };
}

Field stripeField()
{
    // Six periods across x and none in y give vertical stripes. Cubing the [0, 1] cosine keeps the
    // value near 0 between narrow bright bands.
    return [](double x, double) { return std::pow(0.5 + 0.5 * std::cos(2 * kPi * 6 * x), 3.0); };
}

// A positive f lightens by 8% per unit and a negative f darkens by 2.5% per unit. So f = 1 gives
// lighten(base, 0.08) and f = -1 gives darken(base, 0.025), which keeps the dark side fainter. The
// clamp at 1.0 matters only past f = 12.5 or f = -40.
QRgb shade(Rgb base, double f)
{
    Rgb c = f >= 0 ? lighten(base, std::min(1.0, f * 0.08)) : darken(base, std::min(1.0, -f * 0.025));
    return qRgb(c.r, c.g, c.b);
}

// The image must be 32-bit (drawTile uses Format_RGB32) for scanLine to be read as QRgb. The
// samples run over [0, 1) and never reach 1, so the last column sits one step before the first
// column of the next tile.
void fillField(QImage& image, Rgb base, const Field& field)
{
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = shade(base, field(double(x) / image.width(), double(y) / image.height()));
    }
}

// Paints a shape at its place and at the places where it shows again across the tile's edges.
void paintWrapped(QPainter& painter, const std::function<void(QPainter&)>& paint)
{
    // Nine placements: a shape crossing the right edge is drawn again one tile to the left, so its
    // cut-off part appears on the left side. Copies that fall outside the image are clipped. save
    // and restore keep the shifts from adding up.
    for (int dx : {-kTile, 0, kTile}) {
        for (int dy : {-kTile, 0, kTile}) {
            painter.save();
            painter.translate(dx, dy);
            paint(painter);
            painter.restore();
        }
    }
}

QColor withAlpha(Rgb c, int alpha)
{
    return QColor(c.r, c.g, c.b, alpha);
}

// The random values are drawn before paintWrapped, so all nine copies of a leaf match. The leaf is
// a lens of two mirrored cubic curves from (0,0) to (s,0), with a midrib along its axis. The
// alphas of 20 and 30 keep it faint.
void paintLeaves(QPainter& painter, Rgb accent, std::mt19937& random)
{
    std::uniform_real_distribution<double> pos(0, kTile), angle(0, 360), size(26, 46);
    for (int i = 0; i < 16; ++i) {
        const double x = pos(random), y = pos(random), a = angle(random), s = size(random);
        paintWrapped(painter, [&](QPainter& p) {
            p.translate(x, y);
            p.rotate(a);
            QPainterPath leaf;
            leaf.moveTo(0, 0);
            leaf.cubicTo(s * 0.3, -s * 0.35, s * 0.75, -s * 0.3, s, 0);
            leaf.cubicTo(s * 0.75, s * 0.3, s * 0.3, s * 0.35, 0, 0);
            p.fillPath(leaf, withAlpha(accent, 20));
            p.setPen(QPen(withAlpha(accent, 30), 1.0));
            p.drawLine(QPointF(0, 0), QPointF(s * 0.95, 0));
        });
    }
}

// Nine groups of four quadratic arcs. Each arc starts 5 px and ends 7 px lower than the one
// before, and its control point sits above the line, so the strokes bow upward and fan out
// slightly.
void paintFeathers(QPainter& painter, Rgb accent, std::mt19937& random)
{
    std::uniform_real_distribution<double> pos(0, kTile), angle(-30, 30), span(60, 110);
    for (int i = 0; i < 9; ++i) {
        const double x = pos(random), y = pos(random), a = angle(random), w = span(random);
        paintWrapped(painter, [&](QPainter& p) {
            p.translate(x, y);
            p.rotate(a);
            p.setPen(QPen(withAlpha(accent, 34), 1.6, Qt::SolidLine, Qt::RoundCap));
            for (int k = 0; k < 4; ++k) {
                QPainterPath wing;
                wing.moveTo(0, k * 5.0);
                wing.quadTo(w * 0.45, -w * 0.35 + k * 6.0, w, k * 7.0);
                p.drawPath(wing);
            }
        });
    }
}

void paintRings(QPainter& painter, Rgb accent, std::mt19937& random)
{
    std::uniform_real_distribution<double> pos(0, kTile), radius(14, 34);
    for (int i = 0; i < 14; ++i) {
        const double x = pos(random), y = pos(random), r = radius(random);
        // Odd indices draw a glass and even ones a fruit, so each kind gets 7 of the 14 shapes.
        const bool glass = i % 2 == 1;
        paintWrapped(painter, [&](QPainter& p) {
            if (glass) {
                p.setPen(QPen(withAlpha(accent, 34), 1.4));
                p.setBrush(Qt::NoBrush);
                // The glass is a narrowed outline ellipse (0.8 r wide, r tall) with a stem from
                // its bottom down to 1.5 r.
                p.drawEllipse(QPointF(x, y), r * 0.8, r);
                p.drawLine(QPointF(x, y + r), QPointF(x, y + r * 1.5));
            } else {
                // The gradient is centred 0.3 r up and to the left, with radius 1.2 r. Its alpha
                // rises from 6 at that point to 26 at the rim, so each fruit shows a pale
                // highlight.
                QRadialGradient fruit(QPointF(x - r * 0.3, y - r * 0.3), r * 1.2);
                fruit.setColorAt(0, withAlpha(accent, 6));
                fruit.setColorAt(1, withAlpha(accent, 26));
                p.setPen(Qt::NoPen);
                p.setBrush(fruit);
                p.drawEllipse(QPointF(x, y), r, r);
            }
        });
    }
}

void paintGrapes(QPainter& painter, Rgb accent, std::mt19937& random)
{
    std::uniform_real_distribution<double> pos(0, kTile), angle(-25, 25);
    for (int i = 0; i < 7; ++i) {
        // Seven bunches with rows of 4, 3, 2 and 1 grapes. (k - (3 - row) / 2) * 2r centres each
        // row: row 0 sits at -22.5, -7.5, 7.5 and 22.5, and row 3 at 0. Each row is 1.75 r below
        // the last, so neighbouring grapes overlap.
        const double x = pos(random), y = pos(random), a = angle(random);
        paintWrapped(painter, [&](QPainter& p) {
            p.translate(x, y);
            p.rotate(a);
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(accent, 22));
            const double r = 7.5;
            for (int row = 0; row < 4; ++row) {
                for (int k = 0; k < 4 - row; ++k)
                    p.drawEllipse(QPointF((k - (3 - row) / 2.0) * 2 * r, row * 1.75 * r), r, r);
            }
            p.setPen(QPen(withAlpha(accent, 36), 1.6));
            // A short stem from the top of the bunch, leaning slightly to the right.
            p.drawLine(QPointF(0, -r), QPointF(4, -3 * r));
        });
    }
}

void paintGrains(QPainter& painter, Rgb accent, std::mt19937& random)
{
    std::uniform_real_distribution<double> pos(0, kTile), angle(0, 180);
    // The pen is set once on the outer painter; paintWrapped's save and restore carry it into
    // every copy unchanged.
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 180; ++i) {
        const double x = pos(random), y = pos(random), a = angle(random);
        paintWrapped(painter, [&](QPainter& p) {
            p.translate(x, y);
            p.rotate(a);
            p.setBrush(withAlpha(accent, 26));
            p.drawEllipse(QPointF(0, 0), 4.0, 1.8);
        });
    }
}

QImage drawTile(const ImageTheme& theme)
{
    // Seeded from the theme, so every run draws identical images. One generator feeds the field
    // first and then the shapes, so changing how many values a field draws moves every shape that
    // follows.
    std::mt19937 random(theme.seed);
    const Rgb base = lighten(theme.pane, theme.pale);
    // Every branch of the first switch writes every pixel, so the buffer's initial contents never
    // show.
    QImage image(kTile, kTile, QImage::Format_RGB32);
    switch (theme.motif) {
    case Motif::Aero:
        fillField(image, base, aeroField(random));
        break;
    case Motif::Stripes: {
        const Field stripes = stripeField();
        const Rgb tint = lighten(theme.accent, 0.8);
        for (int y = 0; y < kTile; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < kTile; ++x) {
                // s lies in [0, 0.22], so a pixel moves at most 22% of the way from base to tint.
                // For example, base 200 and tint 250 at s = 0.22 give 211.
                const double s = 0.22 * stripes(double(x) / kTile, 0);
                line[x] = qRgb(int(base.r + (tint.r - base.r) * s), int(base.g + (tint.g - base.g) * s),
                               int(base.b + (tint.b - base.b) * s));
            }
        }
        break;
    }
    case Motif::Paper: {
        // Paper: the faintest grain, no larger shapes.
        std::uniform_int_distribution<int> grain(-2, 2);
        for (int y = 0; y < kTile; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < kTile; ++x) {
                // The same offset on all three channels changes brightness without changing hue.
                // On the default base (247, 246, 241), ±2 stays within 0 to 255.
                const int g = grain(random);
                line[x] = qRgb(base.r + g, base.g + g, base.b + g);
            }
        }
        break;
    }
    default:
        fillField(image, base, cloudField(random));
        break;
    }
    // The painter is bound only after the pixel loops have finished writing through scanLine.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (theme.motif) {
    case Motif::Leaves:
        paintLeaves(painter, theme.accent, random);
        break;
    case Motif::Feathers:
        paintFeathers(painter, theme.accent, random);
        break;
    case Motif::Rings:
        paintRings(painter, theme.accent, random);
        break;
    case Motif::Grapes:
        paintGrapes(painter, theme.accent, random);
        break;
    case Motif::Grains:
        paintGrains(painter, theme.accent, random);
        break;
    default:
        break;
    }
    return image;
}

// Returns an empty array if the writer fails, for example when no JPEG plugin is available;
// fillTree treats an empty array as a failure.
QByteArray jpegBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(88);
    writer.setOptimizedWrite(true);
    if (!writer.write(image))
        return QByteArray();
    return bytes;
}

}  // namespace

// Returns one entry per kImages entry, in table order; an entry is empty if its JPEG could not be
// encoded.
std::vector<NamedFile> drawThemeImages()
{
    std::vector<NamedFile> images;
    for (const ImageTheme& theme : kImages)
        images.push_back({QLatin1String(theme.file), jpegBytes(drawTile(theme))});
    return images;
}

QString initialThemeImage()
{
    return QLatin1String(kInitialImage);
}

}  // namespace setup
