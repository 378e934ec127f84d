/*
 * Turns a size in points, a face and style bits into a QFont whose pixel height follows the
 * primary screen's vertical resolution.
 */
#include "app/control/pointfont.h"

#include "app/res/stringtable.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>

namespace {

constexpr UINT kDefaultFaceId = 10004;
// A font description holds a face name of at most 31 characters.
constexpr qsizetype kMaxFaceLength = 31;
// Face names loaded by id come through a buffer of 256 characters.
constexpr qsizetype kMaxLoadedFace = 255;

}  // namespace

int PointFontPixelHeight(int points, int dpiY)
{
    const long long p = points == 0 ? 8 : std::llabs(points);
    const long long product = p * dpiY;
    // Adding half of 72 before the integer division rounds half away from zero, and a negative
    // product (negative dpiY) is rounded on its magnitude. Example: 10 points at 96 dpi gives 960,
    // then (960 + 36) / 72 = 13 pixels.
    const long long rounded = product >= 0 ? (product + 36) / 72 : -((-product + 36) / 72);
    return int(rounded);
}

int ScreenDpiY()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 96;
}

QFont CreatePointFont(int points, const QString& face, UINT faceId, int weight, UINT style)
{
    QString family;
    if (faceId != 0) {
        // A non-zero face id wins over face. The loaded string is cut to the loaded-buffer length
        // first, then to the description length below.
        LoadResString(faceId, family);
        family = family.left(kMaxLoadedFace);
    } else if (face.isNull()) {
        LoadResString(kDefaultFaceId, family);
    } else {
        family = face;
    }
    QFont font(family.left(kMaxFaceLength));
    font.setPixelSize(PointFontPixelHeight(points, ScreenDpiY()));
    // Weights outside 1 to 1000 are clamped into the range that QFont::Weight accepts.
    font.setWeight(QFont::Weight(qBound(1, weight, 1000)));
    font.setItalic(style & PointFontItalic);
    font.setUnderline(style & PointFontUnderline);
    font.setStrikeOut(false);
    return font;
}
