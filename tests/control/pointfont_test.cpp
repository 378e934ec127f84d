// Fonts in points and the caption font pair.
#include "app/control/cfontpair.h"
#include "app/control/pointfont.h"

#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

// The height is points times dpi over 72, rounded half away from zero, with 0 taken as 8 and a
// negative size as its magnitude: 12 points at 96 dpi is 16 pixels, 3 at 108 is 4.5 and gives 5.
TEST(PointFontPixelHeight, RoundsAsTheSystemDoes)
{
    struct Case {
        int points, dpi, pixels;
    };
    const Case cases[] = {
        {8, 96, 11},    // 10.67
        {0, 96, 11},    // 0 counts as 8
        {10, 96, 13},   // 13.33
        {12, 96, 16},   {-12, 96, 16}, {9, 96, 12},  // 12.0
        {3, 108, 5},    // 4.5 rounds away from zero
        {12, 72, 12},   {8, 120, 13},  // 13.33
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointFontPixelHeight(c.points, c.dpi), c.pixels) << c.points << "pt at " << c.dpi;
}

TEST(CreatePointFont, FaceSizeAndStyle)
{
    // Sizes are checked against the screen's vertical dpi, which CreatePointFont's pixel size is
    // expected to follow.
    const int dpi = ScreenDpiY();
    // Zero points, no face and weight 400 give the default face at 8 points, normal weight and no
    // style flags.
    QFont f = CreatePointFont(0, QString(), 0, 400, 0);
    EXPECT_EQ(f.family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(f.pixelSize(), PointFontPixelHeight(8, dpi));
    EXPECT_EQ(f.weight(), QFont::Normal);
    EXPECT_FALSE(f.italic());
    EXPECT_FALSE(f.underline());

    EXPECT_EQ(CreatePointFont(-12, QString(), 0, 400, 0).pixelSize(),
              CreatePointFont(12, QString(), 0, 400, 0).pixelSize());

    // Weight 600 maps to DemiBold, and the flag bits add italic and underline.
    f = CreatePointFont(10, QStringLiteral("DejaVu Sans"), 0, 600,
                        PointFontItalic | PointFontUnderline);
    EXPECT_EQ(f.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(f.weight(), QFont::DemiBold);
    EXPECT_TRUE(f.italic());
    EXPECT_TRUE(f.underline());

    // A face string id wins over the given face; an id the table lacks gives no face name.
    EXPECT_EQ(CreatePointFont(10, QStringLiteral("DejaVu Sans"), 10004, 400, 0).family(),
              QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(CreatePointFont(10, QString(), 1, 400, 0).family(), QString());
    EXPECT_EQ(CreatePointFont(10, QStringLiteral(""), 0, 400, 0).family(), QString())
        << "an empty face is a face, not the default";

    // A face longer than 31 characters is cut to its first 31.
    const QString longFace = QStringLiteral("A font face name that is much longer than thirty-one");
    EXPECT_EQ(CreatePointFont(10, longFace, 0, 400, 0).family(), longFace.left(31));
}

// GetCaptionHeight(TRUE) is 36 before and after Create, while the FALSE height is 0 until a font
// exists and 20 after; among the values tried only 0x4 gives an underlined font, and GetFont(0) is
// DemiBold in the pair's face.
TEST(CFontPair, CaptionHeightsAndFonts)
{
    CFontPair pair;
    EXPECT_EQ(pair.GetCaptionHeight(FALSE), 0) << "no font yet";
    EXPECT_EQ(pair.GetCaptionHeight(TRUE), 36);

    pair.Create(8, QString(), 10004);
    EXPECT_GT(pair.GetTextHeight(), 0);
    EXPECT_EQ(pair.GetCaptionHeight(FALSE), 20);
    EXPECT_EQ(pair.GetCaptionHeight(TRUE), 36);
    EXPECT_FALSE(pair.GetFont(0).underline());
    EXPECT_TRUE(pair.GetFont(0x4).underline());
    EXPECT_FALSE(pair.GetFont(0x2).underline());
    EXPECT_EQ(pair.GetFont(0).weight(), QFont::DemiBold);
    EXPECT_EQ(pair.GetFont(0).family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(pair.GetFont(0).pixelSize(), PointFontPixelHeight(8, ScreenDpiY()));

    // A second Create replaces the fonts with the new face.
    pair.Create(10, QStringLiteral("DejaVu Sans"), 0);
    EXPECT_EQ(pair.GetFont(0x4).family(), QStringLiteral("DejaVu Sans"));
}

}  // namespace
