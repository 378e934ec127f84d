// The program's image list: images of one size, a count of the images added through it and a
// current image for drawing.
#pragma once

#include "platform/types.h"

#include <QList>
#include <QPixmap>
#include <QSize>
#include <memory>

class QPainter;

// The images themselves; shared so that Reset can hand the list to another owner.
struct ImageListData {
    QSize size;
    QList<QPixmap> images;
};
using ImageListHandle = std::shared_ptr<ImageListData>;

class CImageListEx {
public:
    CImageListEx() { Reset(); }
    // A list whose first Create makes images of cx x cy.
    CImageListEx(int cx, int cy) : m_cx(cx), m_cy(cy) { Reset(); }
    virtual ~CImageListEx() { Destroy(); }
    CImageListEx(const CImageListEx&) = delete;
    CImageListEx& operator=(const CImageListEx&) = delete;

    // Forgets the list without destroying it (another owner may hold it).
    void Reset();
    void Destroy();
    // A new empty list of the stored size; TRUE when it exists.
    BOOL Create(int initial);
    BOOL SetImageSize(int cx, int cy);
    // Accepts -1 or 0 .. count - 1; FALSE leaves the current image unchanged.
    BOOL SetCurrent(int index);
    // Appends images cut from the strip (each m_cx wide), masked by mask or by maskColour;
    // the first new index, or -1.
    int AddBitmap(const QPixmap& bitmap, int images, COLORREF maskColour, const QPixmap* mask);
    // AddBitmap of the program's bitmap resource bitmapId (mask resource maskId when above 0).
    int AddBitmapResource(UINT bitmapId, int images, COLORREF maskColour, UINT maskId);
    // Appends one icon; its index, or -1.
    int AddIcon(const QPixmap& icon);
    // Draws image index at the rectangle's top-left, clipped to it, on the system colour
    // (transparent for -1); without an image fills the rectangle with the colour.
    void Draw(QPainter* dc, const RECT* rect, int index, int sysColour) const;
    void DrawCurrent(QPainter* dc, const RECT* rect, int sysColour) const { Draw(dc, rect, m_nCurrent, sysColour); }

    ImageListHandle GetHandle() const { return m_hImageList; }
    int GetCount() const { return m_nCount; }
    int GetCurrent() const { return m_nCurrent; }
    int Width() const { return m_cx; }
    int Height() const { return m_cy; }

private:
    ImageListHandle m_hImageList;
    int m_cx = 0;
    int m_cy = 0;
    int m_nCount = 0;
    int m_nCurrent = -1;
};
