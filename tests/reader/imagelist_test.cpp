// The image list wrapper: counting, the current image, forgetting a list, and drawing.
#include "app/reader/cimagelistex.h"

#include "app/control/syscolors.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QPixmap Strip(int images, int size, const QColor& color)
{
    QPixmap strip(images * size, size);
    strip.fill(color);
    return strip;
}

TEST(ImageList, CountsAndCurrentImage)
{
    CImageListEx list;
    list.SetImageSize(16, 16);
    EXPECT_TRUE(list.SetCurrent(-1));
    EXPECT_FALSE(list.SetCurrent(0));

    // No images asked for: -1 even though the list was made for the call.
    EXPECT_EQ(list.AddBitmap(Strip(2, 16, Qt::red), 0, 0, nullptr), -1);
    EXPECT_NE(list.GetHandle(), nullptr);

    EXPECT_EQ(list.AddBitmap(Strip(3, 16, Qt::red), 3, 0, nullptr), 0);
    EXPECT_EQ(list.AddIcon(Strip(1, 16, Qt::blue)), 3);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_TRUE(list.SetCurrent(3));
    EXPECT_FALSE(list.SetCurrent(4));
    EXPECT_EQ(list.GetCurrent(), 3);
    EXPECT_EQ(list.AddBitmapResource(0, 1, 0, 0), -1);
    EXPECT_EQ(list.AddBitmapResource(99999, 1, 0, 0), -1);
}

TEST(ImageList, ResetForgetsWithoutDestroying)
{
    ImageListHandle kept;
    {
        CImageListEx list;
        list.SetImageSize(16, 16);
        list.AddBitmap(Strip(2, 16, Qt::red), 2, 0, nullptr);
        kept = list.GetHandle();
        list.Reset();
        EXPECT_EQ(list.GetHandle(), nullptr);
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(list.GetCurrent(), -1);
        EXPECT_EQ(list.Width(), 16);
    }
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->images.size(), 2);
}

TEST(ImageList, DrawFillsClipsAndMasks)
{
    CImageListEx list;
    list.SetImageSize(16, 16);
    // Magenta is the mask colour: those pixels stay transparent.
    QPixmap strip = Strip(1, 16, Qt::green);
    {
        QPainter p(&strip);
        p.fillRect(0, 0, 4, 4, QColor(255, 0, 255));
    }
    list.AddBitmap(strip, 1, RGB(255, 0, 255), nullptr);

    QImage canvas(40, 40, QImage::Format_ARGB32);
    const QRgb white = qRgb(255, 255, 255);
    auto draw = [&](RECT r, int index, int sysColour) {
        canvas.fill(white);
        QPainter p(&canvas);
        list.Draw(&p, &r, index, sysColour);
    };

    draw({10, 10, 30, 30}, -1, -1);
    EXPECT_EQ(canvas.pixel(15, 15), white);

    draw({10, 10, 30, 30}, -1, 5);
    EXPECT_EQ(QColor(canvas.pixel(29, 29)), SysQColor(SysColor::Window));

    // Smaller than the image: drawn from the top-left corner and clipped.
    draw({10, 10, 18, 18}, 0, -1);
    EXPECT_EQ(canvas.pixel(17, 17), qRgb(0, 255, 0));
    EXPECT_EQ(canvas.pixel(19, 19), white);
    EXPECT_EQ(canvas.pixel(11, 11), white);  // masked corner
}

}  // namespace
