/*
 * Keeps a list of equally sized pixmaps behind a shared handle, cut from bitmap strips or scaled
 * from icons, and draws one of them at a time. The Add methods call Create on first use, so the
 * size must be set first through the constructor or SetImageSize; otherwise Create fails and they
 * return -1. Masks are applied before an image is stored, so Draw only paints a background and the
 * pixmap. The count and the current index live in the object, not in the shared data.
 */
#include "app/reader/cimagelistex.h"

#include "app/control/syscolors.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

// The system colour indices the program draws image backgrounds with.
QColor SystemColor(int index)
{
    switch (index) {
    case 8: return SysQColor(SysColor::WindowText);
    case 15: return SysQColor(SysColor::BtnFace);
    case 16: return SysQColor(SysColor::BtnShadow);
    case 18: return SysQColor(SysColor::BtnText);
    case 20: return SysQColor(SysColor::BtnHighlight);
    case 6: return SysQColor(SysColor::WindowFrame);
    default: return SysQColor(SysColor::Window);
    }
}

QPixmap Masked(const QPixmap& image, COLORREF maskColour, const QPixmap* mask)
{
    QPixmap out = image;
    if (mask && !mask->isNull()) {
        // A mask bitmap: its white pixels are transparent.
        out.setMask(QBitmap::fromImage(mask->toImage().convertToFormat(QImage::Format_Mono)));
        return out;
    }
    const QColor key(int(GetRValue(maskColour)), int(GetGValue(maskColour)), int(GetBValue(maskColour)));
    // MaskInColor makes every pixel equal to the key transparent; the key is built from the red,
    // green and blue of the COLORREF.
    out.setMask(image.createMaskFromColor(key, Qt::MaskInColor));
    return out;
}

}  // namespace

void CImageListEx::Reset()
{
    m_hImageList.reset();
    m_nCount = 0;
    m_nCurrent = -1;
}

void CImageListEx::Destroy()
{
    // Clearing the shared images first empties the list for any other holder of the handle too;
    // Reset alone would leave the images to them.
    if (m_hImageList)
        m_hImageList->images.clear();
    Reset();
}

BOOL CImageListEx::Create(int initial)
{
    Destroy();
    // A list with no size could not cut strips, since AddBitmap divides the strip width by m_cx.
    if (m_cx <= 0 || m_cy <= 0)
        return FALSE;
    m_hImageList = std::make_shared<ImageListData>();
    m_hImageList->size = QSize(m_cx, m_cy);
    m_hImageList->images.reserve(std::max(initial, 0));
    return TRUE;
}

BOOL CImageListEx::SetImageSize(int cx, int cy)
{
    m_cx = cx;
    m_cy = cy;
    return TRUE;
}

BOOL CImageListEx::SetCurrent(int index)
{
    if (index < -1 || index >= m_nCount)
        return FALSE;
    m_nCurrent = index;
    return TRUE;
}

int CImageListEx::AddBitmap(const QPixmap& bitmap, int images, COLORREF maskColour, const QPixmap* mask)
{
    if (!m_hImageList)
        Create(1);
    if (images <= 0 || bitmap.isNull() || !m_hImageList)
        return -1;
    // The first new index is the list's size before appending. With m_cx 22, an 88-pixel strip
    // gives four images cut at x 0, 22, 44 and 66; a strip narrower than 22 gives none and returns
    // -1.
    const int first = int(m_hImageList->images.size());
    const int available = bitmap.width() / m_cx;
    if (available <= 0)
        return -1;
    for (int i = 0; i < available; ++i) {
        const QPixmap image = bitmap.copy(i * m_cx, 0, m_cx, m_cy);
        // The mask strip is cut at the same offset, so each image keeps its own part of the mask.
        const QPixmap imageMask = mask ? mask->copy(i * m_cx, 0, m_cx, m_cy) : QPixmap();
        m_hImageList->images.append(Masked(image, maskColour, mask ? &imageMask : nullptr));
    }
    m_nCount += images;
    return first;
}

int CImageListEx::AddBitmapResource(UINT bitmapId, int images, COLORREF maskColour, UINT maskId)
{
    if (bitmapId == 0)
        return -1;
    const QPixmap bitmap(QStringLiteral(":/res/bitmap/%1").arg(bitmapId));
    if (bitmap.isNull())
        return -1;
    QPixmap mask;
    if (maskId > 0)
        mask = QPixmap(QStringLiteral(":/res/bitmap/%1").arg(maskId));
    // A mask resource that fails to load falls back to the colour key.
    return AddBitmap(bitmap, images, maskColour, mask.isNull() ? nullptr : &mask);
}

int CImageListEx::AddIcon(const QPixmap& icon)
{
    if (!m_hImageList)
        Create(1);
    if (icon.isNull() || !m_hImageList)
        return -1;
    // KeepAspectRatio can leave a non-square icon smaller than cx by cy in one direction.
    m_hImageList->images.append(icon.scaled(m_cx, m_cy, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ++m_nCount;
    return int(m_hImageList->images.size()) - 1;
}

void CImageListEx::Draw(QPainter* dc, const RECT* rect, int index, int sysColour) const
{
    if (!dc || !rect)
        return;
    // The width and height here only test that the rectangle is non-empty; the image is drawn
    // whole and clipped to the rectangle.
    const int width = std::min(rect->right - rect->left, m_cx);
    const int height = std::min(rect->bottom - rect->top, m_cy);
    if (width > 0 && height > 0 && index >= 0 && m_hImageList &&
        index < int(m_hImageList->images.size())) {
        dc->save();
        dc->setClipRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        if (sysColour != -1)
            dc->fillRect(rect->left, rect->top, m_cx, m_cy, SystemColor(sysColour));
        dc->drawPixmap(rect->left, rect->top, m_hImageList->images[index]);
        dc->restore();
        return;
    }
    // An index outside the list still paints the background, so a missing image leaves a filled
    // cell.
    if (sysColour != -1)
        dc->fillRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                     SystemColor(sysColour));
}
