/*
 * Finds a menu bitmap by id, first as a Qt resource and then in the table of drawn pictures. A
 * resource keeps its own bit depth and palette size in the header before the image is turned into
 * RGB32. A drawn picture is painted by a helper chosen by its command and described as 8 bits per
 * pixel. Both paths fill in width, height, planes and header size the same way, and the header is
 * written only when the caller passes one.
 */
#include "app/reader/menubitmaps.h"

#include "app/control/cquorvanectrl.h"
#include "app/reader/cgui_toolbar.h"
#include "app/res/commandids.h"

#include <QPainter>

namespace {

constexpr int kCell = 16;
const QColor kLightGrey(192, 192, 192);

// Ties a bitmap id to the command whose picture is drawn for it; the lookup matches on bitmap
// alone.
struct DrawnBitmap {
    UINT bitmap;
    UINT command;  // the command whose picture it shows
};

// The drawn menu bitmaps and the command each one pictures.
constexpr DrawnBitmap kDrawn[] = {
    {156, ID_HELP_ABOUT}, {157, ID_APP_EXIT}, {204, ID_VIEW_READ_ALOUD}, {205, ID_VIEW_SEARCH_BIBLE},
    {210, ID_VIEW_MAXIMIZE_WORK_AREA}, {207, ID_WEB_PAGE_1}, {220, ID_WEB_PAGE_5},
    {430, ID_VIEW_COLOR_SYSTEM}, {431, ID_VIEW_COLOR_BLUE}, {432, ID_VIEW_COLOR_GREEN},
    {433, ID_VIEW_COLOR_PURPLE}, {434, ID_VIEW_COLOR_YELLOW}, {435, ID_VIEW_COLOR_PINK},
    {436, ID_VIEW_COLOR_ORANGE}, {437, ID_VIEW_COLOR_SILVER}, {438, ID_VIEW_COLOR_DEEP_BLUE1},
    {439, ID_VIEW_COLOR_DEEP_BLUE2}, {440, ID_VIEW_COLOR_DEEP_BLUE3}, {441, ID_VIEW_COLOR_DEEP_PURPLE1},
    {442, ID_VIEW_COLOR_DEEP_PURPLE2}, {443, ID_VIEW_COLOR_DEEP_PURPLE_GRAPE},
    {444, ID_VIEW_COLOR_APPLE_GREEN}, {445, ID_VIEW_COLOR_MILKY_PINK}, {446, ID_VIEW_COLOR_MILKY_YELLOW},
    {449, ID_VIEW_COLOR_RICE_WHITE}, {450, ID_VIEW_COLOR_DEEP_GREEN1}, {451, ID_VIEW_COLOR_DEEP_GREEN2},
    {452, ID_VIEW_COLOR_DEEP_GREEN3},
};

// The picture for the Exit command: a wooden door with a knob and a red arrow pointing out to the
// right.
void DrawDoor(QPainter& p)
{
    p.setPen(QColor(0x5A, 0x32, 0x14));
    p.setBrush(QColor(0xB0, 0x70, 0x30));
    p.drawRect(3, 1, 8, 13);
    p.setBrush(QColor(0xF0, 0xD0, 0x40));
    p.drawRect(9, 7, 1, 1);
    p.setPen(QPen(QColor(0xC0, 0x10, 0x10), 2));
    p.drawLine(11, 8, 15, 8);
    p.drawLine(13, 6, 15, 8);
    p.drawLine(13, 10, 15, 8);
}

// With letter set, an envelope is drawn and the function returns before the globe. Otherwise a
// filled circle is drawn with an open inner ellipse and an equator line. Antialiasing and the
// half-pixel coordinates keep the one-pixel outlines sharp.
void DrawGlobe(QPainter& p, bool letter)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x10, 0x40, 0x90));
    p.setBrush(letter ? QColor(0xF0, 0xF0, 0xF0) : QColor(0x60, 0xA8, 0xF0));
    if (letter) {  // an envelope
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.drawLine(QPointF(1.5, 3.5), QPointF(8, 9));
        p.drawLine(QPointF(14.5, 3.5), QPointF(8, 9));
        return;
    }
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
}

// Reads the theme's pane colour for this command from CQuorvaneCtrl, so the swatch shows the
// colour that command applies.
void DrawSwatch(QPainter& p, UINT command)
{
    const COLORREF c = CQuorvaneCtrl::ThemePaneColor(command);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.setBrush(QColor(int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))));
    p.drawRect(2, 2, 11, 11);
}

}  // namespace

QImage MenuBitmapResource(UINT id, BITMAPINFOHEADER* header)
{
    BITMAPINFOHEADER info{};
    // 40 is the byte size of a BITMAPINFOHEADER.
    info.biSize = 40;
    info.biPlanes = 1;
    QImage image(QStringLiteral(":/res/bitmap/%1").arg(id));
    if (!image.isNull()) {
        info.biBitCount = uint16_t(image.depth());
        info.biClrUsed = image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono
                             ? uint32_t(image.colorCount())
                             : 0;
        // Converted only after depth and colour count are read, so the header describes the
        // resource file rather than the returned image.
        image = image.convertToFormat(QImage::Format_RGB32);
    } else {
        const DrawnBitmap* drawn = nullptr;
        // Ids not in the table get a null image, and the header is left untouched.
        for (const DrawnBitmap& entry : kDrawn) {
            if (entry.bitmap == id)
                drawn = &entry;
        }
        if (!drawn)
            return QImage();
        image = QImage(kCell, kCell, QImage::Format_RGB32);
        image.fill(kLightGrey);
        QPainter p(&image);
        const UINT command = drawn->command;
        if (command == ID_APP_EXIT) {
            DrawDoor(p);
        } else if (command == ID_WEB_PAGE_1 || command == ID_WEB_PAGE_5) {
            DrawGlobe(p, command == ID_WEB_PAGE_5);
        } else if (command >= ID_VIEW_COLOR_SYSTEM) {
            DrawSwatch(p, command);
        } else {
            // Every other command reuses its toolbar picture, drawn at the cell size.
            p.drawPixmap(0, 0, DrawToolbarImage(command, kCell, false));
        }
        p.end();
        // Drawn at 8 bits per pixel with a full colour table: loaded without colour mapping.
        info.biBitCount = 8;
        info.biClrUsed = 0;
    }
    info.biWidth = image.width();
    info.biHeight = image.height();
    if (header)
        *header = info;
    return image;
}
