#include "app/reader/cthemedmenu.h"
#include "app/res/commandids.h"
#include "tests/menus/themedmenu_fixture.h"

#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

using namespace themedmenutest;

QImage Filled(int w, int h, COLORREF colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Q(colour));
    return image;
}

TEST(ThemedMenuColours, LightenColor)
{
    struct Case {
        const char* name;
        COLORREF colour;
        double f;
        COLORREF expected;
    } cases[] = {
        {"blue medium by 0.85", RGB(52, 153, 255), 0.85, RGB(224, 239, 255)},
        {"blue medium by 0.55", RGB(52, 153, 255), 0.55, RGB(163, 209, 255)},
        {"black by 0.5 truncates", RGB(0, 0, 0), 0.5, RGB(127, 127, 127)},
        {"f of 1 is white", RGB(10, 20, 30), 1.0, RGB(255, 255, 255)},
        {"f of 0 unchanged", RGB(10, 20, 30), 0.0, RGB(10, 20, 30)},
        {"negative f unchanged", RGB(10, 20, 30), -0.5, RGB(10, 20, 30)},
        {"f above 1 unchanged", RGB(10, 20, 30), 1.5, RGB(10, 20, 30)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CThemedMenu::LightenColor(c.colour, c.f), c.expected) << c.name;
}

TEST(ThemedMenuColours, BitmapColourCount)
{
    struct Case {
        const char* name;
        uint16_t bits;
        uint32_t used;
        WORD expected;
    } cases[] = {
        {"colours used win", 8, 16, 16},   {"only the low 16 bits", 8, 0x10010, 16},
        {"1 bit", 1, 0, 2},                {"4 bits", 4, 0, 16},
        {"8 bits", 8, 0, 256},             {"24 bits", 24, 0, 0},
    };
    for (const Case& c : cases) {
        BITMAPINFOHEADER header{};
        header.biBitCount = c.bits;
        header.biClrUsed = c.used;
        EXPECT_EQ(CThemedMenu::BitmapColourCount(&header), c.expected) << c.name;
    }
    EXPECT_EQ(CThemedMenu::BitmapColourCount(nullptr), 0);
}

TEST_F(ThemedMenuTest, PixelOperationsKeepTheFace)
{
    // One row: face, black, white, mid grey, the classic light grey.
    QImage source = Filled(5, 2, kFace);
    source.setPixel(1, 0, qRgb(0, 0, 0));
    source.setPixel(2, 0, qRgb(255, 255, 255));
    source.setPixel(3, 0, qRgb(90, 90, 90));
    source.setPixel(4, 0, qRgb(192, 192, 192));

    QImage faded = source;
    CThemedMenu::FadeBitmap(&faded);
    EXPECT_EQ(PixelAt(faded, 0, 0), kFace);
    EXPECT_EQ(PixelAt(faded, 1, 0), RGB(76, 76, 76));
    EXPECT_EQ(PixelAt(faded, 3, 0), CThemedMenu::LightenColor(RGB(90, 90, 90), 0.3));

    // Without the XP visual style the silhouette is the shadow colour lightened by 0.49.
    QImage shadow = source;
    CThemedMenu::ShadowBitmap(&shadow);
    const COLORREF silhouette = CThemedMenu::LightenColor(kShadow, 0.49);
    EXPECT_EQ(PixelAt(shadow, 0, 0), kFace);
    for (int x = 1; x < 5; ++x)
        EXPECT_EQ(PixelAt(shadow, x, 0), silhouette) << x;
    CThemedMenu::s_nShellType = 7;
    shadow = source;
    CThemedMenu::ShadowBitmap(&shadow);
    EXPECT_EQ(PixelAt(shadow, 1, 0), kShadow);

    // Grey: black is the shadow colour itself, white stays white, the face may be replaced.
    QImage grey = source;
    CThemedMenu::GreyBitmap(&grey, 0);
    EXPECT_EQ(PixelAt(grey, 0, 0), kFace);
    EXPECT_EQ(PixelAt(grey, 1, 0), kShadow);
    EXPECT_EQ(PixelAt(grey, 2, 0), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(grey, 3, 0), RGB(172, 172, 172));
    grey = source;
    CThemedMenu::GreyBitmap(&grey, RGB(1, 100, 200));
    EXPECT_EQ(PixelAt(grey, 0, 0), RGB(1, 100, 200));

    // The light grey of plainly loaded bitmaps becomes the face colour, nothing else changes.
    QImage plain = source;
    CThemedMenu::ReplaceGreyWithFace(&plain);
    EXPECT_EQ(PixelAt(plain, 4, 0), kFace);
    EXPECT_EQ(PixelAt(plain, 3, 0), RGB(90, 90, 90));
}

TEST_F(ThemedMenuTest, DisabledIconPainting)
{
    // A 4 x 4 icon over the face with one dark pixel at (1, 1).
    QImage icon = Filled(4, 4, kFace);
    icon.setPixel(1, 1, qRgb(0, 0, 0));
    const COLORREF bg = RGB(50, 60, 70);

    {  // Embossed: the shape in shadow, its light edge one pixel right and down.
        QImage target = Filled(8, 8, RGB(9, 9, 9));
        QImage bitmap = icon;
        QPainter p(&target);
        CThemedMenu::DrawDisabledEmbossed(&p, 2, 2, 4, 4, &bitmap, 0, 0, bg);
        p.end();
        EXPECT_EQ(PixelAt(target, 3, 3), kShadow);
        EXPECT_EQ(PixelAt(target, 4, 4), kHilight);
        EXPECT_EQ(PixelAt(target, 2, 2), bg);
        EXPECT_EQ(PixelAt(target, 6, 6), bg);   // the first copy, one pixel further
        EXPECT_EQ(PixelAt(target, 7, 7), RGB(9, 9, 9));
    }
    {  // Monochrome embossing: the same picture from the 1-bit copy, the target filled first.
        QImage target = Filled(8, 8, RGB(9, 9, 9));
        QPainter p(&target);
        CThemedMenu::DrawEmbossedMono(&p, 2, 2, 4, 4, &icon, 0, 0, bg);
        p.end();
        EXPECT_EQ(PixelAt(target, 3, 3), kShadow);
        EXPECT_EQ(PixelAt(target, 4, 4), kHilight);
        EXPECT_EQ(PixelAt(target, 5, 5), bg);
        EXPECT_EQ(PixelAt(target, 6, 6), RGB(9, 9, 9));
    }
    {  // Greyed: the face becomes the background, the dark pixel the shadow colour.
        QImage target = Filled(8, 8, RGB(9, 9, 9));
        QImage bitmap = icon;
        QPainter p(&target);
        CThemedMenu::DrawDisabledGreyed(&p, 1, 1, 4, 4, &bitmap, bg);
        p.end();
        EXPECT_EQ(PixelAt(target, 2, 2), kShadow);
        EXPECT_EQ(PixelAt(target, 1, 1), bg);
        EXPECT_EQ(PixelAt(target, 5, 5), RGB(9, 9, 9));
    }
}

TEST_F(ThemedMenuTest, SharedIconListKeepsFourImagesPerCommand)
{
    // A source image: light grey around a red square, as plainly loaded bitmaps come.
    QImage strip = Filled(32, 16, RGB(192, 192, 192));
    for (int x = 4; x < 12; ++x)
        for (int y = 4; y < 12; ++y)
            strip.setPixel(16 + x, y, qRgb(200, 0, 0));
    CImageListEx source(16, 16);
    source.Create(1);
    CThemedMenu::ReplaceGreyWithFace(&strip);
    ASSERT_EQ(source.AddBitmap(QPixmap::fromImage(strip), 2, kFace, nullptr), 0);

    // A command new to the list on every run of the case.
    static UINT nextId = 65100;
    const UINT id = nextId++;
    EXPECT_EQ(CThemedMenu::FindIconIndex(id), -1);
    EXPECT_EQ(CThemedMenu::AddCommandIcon(&source, 7, id), -1);
    const int index = CThemedMenu::AddCommandIcon(&source, 1, id);
    ASSERT_GE(index, 0);
    EXPECT_EQ(CThemedMenu::FindIconIndex(id), index);
    EXPECT_TRUE(CThemedMenu::HasDerivedImages(index));
    EXPECT_FALSE(CThemedMenu::HasDerivedImages(index + 2));
    ASSERT_GE(CThemedMenu::s_arrIconCommandIds.size(), index + 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(CThemedMenu::s_arrIconCommandIds[index + i], id);

    // Normal, faded, shadow, greyed: the face around the square is transparent in each.
    const QList<QPixmap>& images = CThemedMenu::s_imageListIcons->GetHandle()->images;
    const QImage normal = images[index].toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage faded = images[index + 1].toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage shadow = images[index + 2].toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage greyed = images[index + 3].toImage().convertToFormat(QImage::Format_ARGB32);
    for (const QImage* image : {&normal, &faded, &shadow, &greyed})
        EXPECT_EQ(qAlpha(image->pixel(0, 0)), 0);
    EXPECT_EQ(PixelAt(normal, 6, 6), RGB(200, 0, 0));
    EXPECT_EQ(PixelAt(faded, 6, 6), CThemedMenu::LightenColor(RGB(200, 0, 0), 0.3));
    EXPECT_EQ(PixelAt(shadow, 6, 6), CThemedMenu::LightenColor(kShadow, 0.49));
    EXPECT_EQ(PixelAt(greyed, 6, 6), CThemedMenu::LightenColor(kShadow, 66 / 255.0));

    // Again for the same command: replaced in place, same index, no new images.
    const qsizetype count = CThemedMenu::s_arrIconCommandIds.size();
    EXPECT_EQ(CThemedMenu::AddCommandIcon(&source, 1, id), index);
    EXPECT_EQ(CThemedMenu::s_arrIconCommandIds.size(), count);
}

TEST_F(ThemedMenuTest, MenuBitmapsLoadPlainlyWithTheGreyTransparent)
{
    // The program's menu bitmaps have 256 colours: no system-colour mapping.
    EXPECT_TRUE(CThemedMenu::LoadMappedBitmap(156).isNull());
    EXPECT_TRUE(CThemedMenu::LoadMappedBitmap(9999).isNull());

    CImageListEx list(16, 16);
    list.Create(1);
    EXPECT_FALSE(CThemedMenu::AddBitmapToList(&list, 9999));
    EXPECT_FALSE(CThemedMenu::s_bPlainBitmapsLoaded);
    EXPECT_TRUE(CThemedMenu::AddBitmapToList(&list, 431));
    EXPECT_TRUE(CThemedMenu::s_bPlainBitmapsLoaded);
    ASSERT_EQ(list.GetHandle()->images.size(), 1);
    const QImage image = list.GetHandle()->images[0].toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);    // the light grey around the swatch
    EXPECT_EQ(qAlpha(image.pixel(8, 8)), 255);  // the swatch itself
}

}  // namespace
