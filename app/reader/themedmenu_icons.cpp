/*
 * Builds and draws the menu's command icons as Qt images while doing colour arithmetic on COLORREF
 * values. AddCommandIcon creates one shared 16×16 image list the first time it runs. For each
 * command it stores the icon plus a faded, a shadow and a greyed copy, each made by painting the
 * icon on a face-coloured square and recolouring the pixels that are not the face colour.
 * s_arrIconCommandIds gets the command id once for each stored image, so id positions follow image
 * positions. Bitmap resources have their standard greys mapped to the system 3-D colours, and
 * disabled items are drawn embossed or greyed.
 */
#include "app/reader/cthemedmenu.h"

#include "app/reader/menubitmaps.h"
#include "app/reader/themedmenu_colors.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>

using namespace menucolors;

namespace {

// Pixel size of every icon and derived bitmap; icons are scaled into a square of this size.
constexpr int kIcon = 16;

QRgb ToRgb(COLORREF c)
{
    return qRgb(int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c)));
}

COLORREF FromRgb(QRgb c)
{
    return RGB(uint32_t(qRed(c)), uint32_t(qGreen(c)), uint32_t(qBlue(c)));
}

// A colour as a bitmap of the image's kind shows it: filled and read back at (1, 1).
COLORREF Realised(COLORREF colour, QSize size)
{
    // At least 2×2, so pixel (1, 1) exists even when the image is 0 or 1 pixel wide.
    QImage probe(std::max(size.width(), 2), std::max(size.height(), 2), QImage::Format_RGB32);
    probe.fill(ToQ(colour));
    return FromRgb(probe.pixel(1, 1));
}

void EnsureRgb32(QImage* image)
{
    if (image->format() != QImage::Format_RGB32)
        *image = image->convertToFormat(QImage::Format_RGB32);
}

// Every pixel that differs from the face colour goes through change.
template <typename Change>
void MapNonFacePixels(QImage* image, Change change)
{
    EnsureRgb32(image);
    // The face colour is compared after passing it through the image format, so that an exact
    // pixel comparison still matches when the format rounds colours.
    const COLORREF face = Realised(SysColor(COLOR_3DFACE), image->size());
    for (int x = 0; x < image->width(); ++x) {
        for (int y = 0; y < image->height(); ++y) {
            const COLORREF pixel = FromRgb(image->pixel(x, y));
            if (pixel != face)
                image->setPixel(x, y, ToRgb(change(pixel)));
        }
    }
}

QPixmap MaskedByFace(const QImage& bitmap)
{
    QPixmap pixmap = QPixmap::fromImage(bitmap);
    pixmap.setMask(pixmap.createMaskFromColor(ToQ(SysColor(COLOR_3DFACE)), Qt::MaskInColor));
    return pixmap;
}

}  // namespace

COLORREF CThemedMenu::LightenColor(COLORREF colour, double f)
{
    // An f outside (0, 1], including NaN, returns the colour unchanged.
    if (!(f > 0.0 && f <= 1.0))
        return colour;
    // Each channel moves the fraction f of the way to 255, then truncates: 100 with f = 0.3 gives
    // 100 + 155 × 0.3 = 146.5, which becomes 146.
    auto channel = [f](uint32_t c) { return uint32_t(c + (255 - c) * f); };
    return RGB(channel(GetRValue(colour)), channel(GetGValue(colour)), channel(GetBValue(colour)));
}

int CThemedMenu::FindIconIndex(UINT nID)
{
    // Position of the first entry for the id, or -1 when the id is absent.
    return int(s_arrIconCommandIds.indexOf(nID));
}

BOOL CThemedMenu::HasDerivedImages(int nIndex)
{
    // Needs the two following entries to exist and to carry the same id as this one.
    if (nIndex < 0 || nIndex + 2 >= s_arrIconCommandIds.size())
        return FALSE;
    const UINT id = s_arrIconCommandIds[nIndex];
    return s_arrIconCommandIds[nIndex + 1] == id && s_arrIconCommandIds[nIndex + 2] == id ? TRUE : FALSE;
}

void CThemedMenu::FreeSharedIcons()
{
    // Registered as a post routine, so it runs when the application object goes away; the next
    // AddCommandIcon then builds a fresh list.
    delete s_imageListIcons;
    s_imageListIcons = nullptr;
    s_arrIconCommandIds.clear();
}

int CThemedMenu::AddCommandIcon(CImageListEx* pSource, int nImage, UINT nID)
{
    // The shared list is created even when the arguments below turn out to be invalid.
    if (!s_imageListIcons) {
        s_imageListIcons = new CImageListEx(kIcon, kIcon);
        s_imageListIcons->Create(1);
        qAddPostRoutine(&CThemedMenu::FreeSharedIcons);
    }
    // A missing source or an out-of-range image adds nothing and returns -1.
    if (!pSource || !pSource->GetHandle() || nImage < 0 || nImage >= pSource->GetHandle()->images.size())
        return -1;
    const QPixmap icon = pSource->GetHandle()->images[nImage];

    // All three copies start from the same face-filled rendering of the icon, and each filter
    // changes only the pixels that differ from the face colour.
    QImage faded, shadow, greyed;
    IconToBitmap(nullptr, pSource, nImage, &faded);
    IconToBitmap(nullptr, pSource, nImage, &shadow);
    IconToBitmap(nullptr, pSource, nImage, &greyed);
    FadeBitmap(&faded);
    ShadowBitmap(&shadow);
    GreyBitmap(&greyed, 0);

    QList<QPixmap>& images = s_imageListIcons->GetHandle()->images;
    const int existing = FindIconIndex(nID);
    // A command that is already known keeps its index; its images are overwritten in place rather
    // than appended again.
    if (existing >= 0) {
        images[existing] = icon;
        // Derived images are replaced only when the entry is followed by two more with the same
        // id. Each is stored as a pixmap masked by the face colour, matching how AddBitmap adds
        // them.
        if (HasDerivedImages(existing)) {
            const QImage* derived[3] = {&faded, &shadow, &greyed};
            for (int i = 0; i < 3; ++i) {
                if (existing + 1 + i < images.size())
                    images[existing + 1 + i] = MaskedByFace(*derived[i]);
            }
        }
        return existing;
    }
    // For a new command, the icon and then its three derived bitmaps are appended, all with the
    // face colour as mask colour. The id is appended four times to match.
    const int index = s_imageListIcons->AddIcon(icon);
    for (const QImage* derived : {&faded, &shadow, &greyed})
        s_imageListIcons->AddBitmap(QPixmap::fromImage(*derived), 1, SysColor(COLOR_3DFACE), nullptr);
    for (int i = 0; i < 4; ++i)
        s_arrIconCommandIds.append(nID);
    return index;
}

WORD CThemedMenu::BitmapColourCount(const BITMAPINFOHEADER* pHeader)
{
    if (!pHeader)
        return 0;
    // A non-zero biClrUsed wins, cut to 16 bits. Otherwise the count follows from the bit depth: 1
    // bit gives 2, 4 bits give 16, 8 bits give 256, and any other depth, such as 24, gives 0.
    if (pHeader->biClrUsed != 0)
        return WORD(pHeader->biClrUsed & 0xFFFF);
    switch (pHeader->biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

QImage CThemedMenu::LoadMappedBitmap(UINT nBitmapResource)
{
    BITMAPINFOHEADER header{};
    QImage image = MenuBitmapResource(nBitmapResource, &header);
    // Only 16-colour bitmaps are remapped; anything else yields a null image, so the caller falls
    // back to the plain load.
    if (image.isNull() || BitmapColourCount(&header) != 16)
        return QImage();
    // The four greys of a 16-colour bitmap take the system colours of the 3-D look.
    struct Mapping {
        QRgb from;
        int to;
    };
    const Mapping mappings[] = {{qRgb(0, 0, 0), COLOR_BTNTEXT},
                                {qRgb(128, 128, 128), COLOR_3DSHADOW},
                                {qRgb(192, 192, 192), COLOR_3DFACE},
                                {qRgb(255, 255, 255), COLOR_3DHILIGHT}};
    EnsureRgb32(&image);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is forced to opaque because qRgb values carry full alpha, and the equality
            // test below compares all four bytes.
            const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
            // At most one mapping applies per pixel; the first match wins.
            for (const Mapping& m : mappings) {
                if (pixel == m.from) {
                    image.setPixel(x, y, ToRgb(SysColor(m.to)));
                    break;
                }
            }
        }
    }
    return image;
}

BOOL CThemedMenu::AddBitmapToList(CImageListEx* pList, UINT nBitmapResource)
{
    if (!pList)
        return FALSE;
    QImage bitmap = LoadMappedBitmap(nBitmapResource);
    // Fallback: the bitmap is loaded unmapped, s_bPlainBitmapsLoaded is set, and only the 192 grey
    // is turned into the face colour.
    if (bitmap.isNull()) {
        bitmap = MenuBitmapResource(nBitmapResource, nullptr);
        if (bitmap.isNull())
            return FALSE;
        s_bPlainBitmapsLoaded = TRUE;
        ReplaceGreyWithFace(&bitmap);
    }
    // Image count is the bitmap width divided by the list's image width, never below 1. A
    // 160-pixel strip in a 16-wide list gives 10, and a 10-pixel strip gives 0, which is raised to
    // 1.
    const int images = std::max(bitmap.width() / std::max(pList->Width(), 1), 1);
    return pList->AddBitmap(QPixmap::fromImage(bitmap), images, SysColor(COLOR_3DFACE), nullptr) >= 0 ? TRUE
                                                                                                       : FALSE;
}

// Always produces a 16×16 face-filled image, with the icon drawn scaled into it only when the list
// and index are valid. It fails only when pBitmap is null.
BOOL CThemedMenu::IconToBitmap(QPainter*, CImageListEx* pList, int nImage, QImage* pBitmap)
{
    if (!pBitmap)
        return FALSE;
    *pBitmap = QImage(kIcon, kIcon, QImage::Format_RGB32);
    pBitmap->fill(ToQ(SysColor(COLOR_3DFACE)));
    if (pList && pList->GetHandle() && nImage >= 0 && nImage < pList->GetHandle()->images.size()) {
        QPainter painter(pBitmap);
        painter.drawPixmap(QRect(0, 0, kIcon, kIcon), pList->GetHandle()->images[nImage]);
    }
    return TRUE;
}

void CThemedMenu::FadeBitmap(QImage* pBitmap)
{
    // Every pixel other than the face colour is lightened by 30%.
    if (pBitmap && !pBitmap->isNull())
        MapNonFacePixels(pBitmap, [](COLORREF pixel) { return LightenColor(pixel, 0.3); });
}

void CThemedMenu::ShadowBitmap(QImage* pBitmap)
{
    if (!pBitmap || pBitmap->isNull())
        return;
    COLORREF shadow = SysColor(COLOR_3DSHADOW);
    // Without the XP visual style, the shadow colour is lightened by 49% first.
    if (!IsXpVisualStyle())
        shadow = LightenColor(shadow, 0.49);
    // Turns the icon's shape into a single flat shadow-coloured silhouette.
    MapNonFacePixels(pBitmap, [shadow](COLORREF) { return shadow; });
}

void CThemedMenu::GreyBitmap(QImage* pBitmap, COLORREF replacement)
{
    if (!pBitmap || pBitmap->isNull())
        return;
    EnsureRgb32(pBitmap);
    const COLORREF face = Realised(SysColor(COLOR_3DFACE), pBitmap->size());
    const COLORREF shadow = SysColor(COLOR_3DSHADOW);
    for (int x = 0; x < pBitmap->width(); ++x) {
        for (int y = 0; y < pBitmap->height(); ++y) {
            const COLORREF pixel = FromRgb(pBitmap->pixel(x, y));
            if (pixel == face) {
                // A replacement of 0 (black) means face pixels are left as they are.
                if (replacement != 0)
                    pBitmap->setPixel(x, y, ToRgb(replacement));
                continue;
            }
            // Pixels become the shadow colour lightened by their average brightness. (30, 60, 90)
            // gives g = 60, a lightening of about 0.235. Black gives 0, which LightenColor treats
            // as no change, leaving plain shadow, and white gives 1.0, which yields white.
            const int g = int((GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel)) / 3);
            pBitmap->setPixel(x, y, ToRgb(LightenColor(shadow, g / 255.0)));
        }
    }
}

void CThemedMenu::ReplaceGreyWithFace(QImage* pBitmap)
{
    if (!pBitmap || pBitmap->isNull())
        return;
    EnsureRgb32(pBitmap);
    // The 192 grey goes through the image format like the face colour does, so the exact
    // comparison matches stored pixels.
    const COLORREF grey = Realised(RGB(192, 192, 192), pBitmap->size());
    const QRgb face = ToRgb(SysColor(COLOR_3DFACE));
    for (int x = 0; x < pBitmap->width(); ++x) {
        for (int y = 0; y < pBitmap->height(); ++y) {
            if (FromRgb(pBitmap->pixel(x, y)) == grey)
                pBitmap->setPixel(x, y, face);
        }
    }
}

void CThemedMenu::DrawDisabledEmbossed(QPainter* pDC, int x, int y, int cx, int cy, QImage* pBitmap, int srcX,
                                       int srcY, COLORREF background)
{
    if (!pDC || !pBitmap || pBitmap->isNull() || cx <= 0 || cy <= 0)
        return;
    EnsureRgb32(pBitmap);
    const COLORREF face = Realised(SysColor(COLOR_3DFACE), pBitmap->size());
    const COLORREF hilight = SysColor(COLOR_3DHILIGHT);
    const COLORREF realisedHilight = Realised(hilight, pBitmap->size());
    // The shape: pixels that are neither the face nor the highlight colour.
    auto inShape = [&](int px, int py) {
        const int sx = srcX + px, sy = srcY + py;
        if (sx < 0 || sy < 0 || sx >= pBitmap->width() || sy >= pBitmap->height())
            return false;
        const COLORREF pixel = FromRgb(pBitmap->pixel(sx, sy));
        return pixel != face && pixel != realisedHilight;
    };
    // An opaque background canvas of the highlight shape is drawn first, offset one pixel down and
    // right.
    QImage canvas(cx, cy, QImage::Format_RGB32);
    canvas.fill(ToQ(background));
    for (int px = 0; px < cx; ++px)
        for (int py = 0; py < cy; ++py)
            if (inShape(px, py))
                canvas.setPixel(px, py, ToRgb(hilight));
    pDC->drawImage(x + 1, y + 1, canvas);
    // The same offset highlight is copied into the canvas, clipped at cx and cy, so it survives
    // when the canvas is drawn again over the first pass at (x, y).
    for (int px = 0; px < cx; ++px)
        for (int py = 0; py < cy; ++py)
            if (inShape(px, py) && px + 1 < cx && py + 1 < cy)
                canvas.setPixel(px + 1, py + 1, ToRgb(hilight));
    // The shadow is painted over the unshifted shape last, so shadow wins wherever the two
    // overlap.
    const QRgb shadow = ToRgb(SysColor(COLOR_3DSHADOW));
    for (int px = 0; px < cx; ++px)
        for (int py = 0; py < cy; ++py)
            if (inShape(px, py))
                canvas.setPixel(px, py, shadow);
    pDC->drawImage(x, y, canvas);
}

void CThemedMenu::DrawDisabledGreyed(QPainter* pDC, int x, int y, int cx, int cy, QImage* pBitmap,
                                     COLORREF background)
{
    if (!pDC || !pBitmap || pBitmap->isNull())
        return;
    // Changes the caller's bitmap in place: shape pixels become shades of the shadow colour and
    // face pixels become the background.
    GreyBitmap(pBitmap, background);
    pDC->drawImage(x, y, *pBitmap, 0, 0, cx, cy);
}

void CThemedMenu::DrawEmbossedMono(QPainter* hDC, int x, int y, int cx, int cy, const QImage* hBitmap, int srcX,
                                   int srcY, COLORREF background)
{
    if (!hDC || !hBitmap || hBitmap->isNull() || cx <= 0 || cy <= 0)
        return;
    // The 1-bit copy: each pixel takes the nearer of black and white.
    auto dark = [&](int px, int py) {
        const int sx = srcX + px, sy = srcY + py;
        if (sx < 0 || sy < 0 || sx >= hBitmap->width() || sy >= hBitmap->height())
            return false;
        const QRgb c = hBitmap->pixel(sx, sy);
        const int r = qRed(c), g = qGreen(c), b = qBlue(c);
        // Squared distances to black and white. (128, 128, 128) gives 49152 to black and 48387 to
        // white, so it counts as light.
        const int toBlack = r * r + g * g + b * b;
        const int toWhite = (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b);
        return toBlack < toWhite;
    };
    // The background covers only cx by cy; a highlight pixel at the right or bottom edge lands one
    // pixel outside it.
    FillRect(hDC, RECT{x, y, x + cx, y + cy}, background);
    const COLORREF hilight = SysColor(COLOR_3DHILIGHT);
    const COLORREF shadow = SysColor(COLOR_3DSHADOW);
    for (int px = 0; px < cx; ++px)
        for (int py = 0; py < cy; ++py)
            if (dark(px, py))
                FillRect(hDC, RECT{x + 1 + px, y + 1 + py, x + 2 + px, y + 2 + py}, hilight);
    // The shadow pass runs after the highlight pass so that it covers the highlight where both
    // fall.
    for (int px = 0; px < cx; ++px)
        for (int py = 0; py < cy; ++py)
            if (dark(px, py))
                FillRect(hDC, RECT{x + px, y + py, x + px + 1, y + py + 1}, shadow);
}
