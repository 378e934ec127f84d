// Rectangle and frame functions: deflating a pane area, the strips of an invalidated frame, and
// the rings of a 3-D frame.
#include "app/control/paneframes.h"

#include "app/control/syscolors.h"
#include "tests/control/rectprint.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Each case expects one pixel off every side per step, for at most two steps, while the rectangle
// stays big enough: 100 by 200 loses two per side, 4 by 4 ends as the point {2,2,2,2}, and the
// 3-wide case stops after one step at width 1.
TEST(DeflateRectTwice, StopsWhileTheRectangleIsSmall)
{
    struct Case {
        const char* name;
        RECT in, out;
    };
    const Case cases[] = {
        {"large", RECT{10, 20, 110, 220}, RECT{12, 22, 108, 218}},
        {"4 by 4", RECT{0, 0, 4, 4}, RECT{2, 2, 2, 2}},
        {"3 wide: one step", RECT{0, 0, 3, 10}, RECT{1, 1, 2, 9}},
        {"1 high: untouched", RECT{0, 0, 50, 1}, RECT{0, 0, 50, 1}},
        {"inverted: untouched", RECT{10, 10, 5, 5}, RECT{10, 10, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with -1 so that a result the function leaves unwritten cannot match any expected
        // rectangle.
        RECT out{-1, -1, -1, -1};
        DeflateRectTwice(c.in, out);
        EXPECT_EQ(out, c.out);
    }
}

// The strips come back as top, bottom, right, left, each the given width thick and spanning the
// other side; for this 100-by-40 rectangle and width 2, the bottom strip runs from 60-2=58 to 60.
TEST(BorderStripsOf, StripsInOrderAndNeverPastTheOppositeEdge)
{
    const RECT r{10, 20, 110, 60};
    BorderStrips b = BorderStripsOf(r, 2);
    ASSERT_EQ(b.count, 4);
    EXPECT_EQ(b.strips[0], (RECT{10, 20, 110, 22})) << "top";
    EXPECT_EQ(b.strips[1], (RECT{10, 58, 110, 60})) << "bottom";
    EXPECT_EQ(b.strips[2], (RECT{108, 20, 110, 60})) << "right";
    EXPECT_EQ(b.strips[3], (RECT{10, 20, 12, 60})) << "left";

    // Wider than half the rectangle: overlapping strips, together the whole rectangle.
    b = BorderStripsOf(r, 30);
    // At width 30 the top strip reaches 20+30=50 and the bottom one starts at 60-30=30, so the two
    // overlap in rows 30 to 50.
    EXPECT_EQ(b.strips[0], (RECT{10, 20, 110, 50}));
    EXPECT_EQ(b.strips[1], (RECT{10, 30, 110, 60}));
    EXPECT_EQ(b.strips[2], (RECT{80, 20, 110, 60}));
    EXPECT_EQ(b.strips[3], (RECT{10, 20, 40, 60}));
    b = BorderStripsOf(r, 500);
    EXPECT_EQ(b.strips[0], r);
    EXPECT_EQ(b.strips[3], r);

    // A zero or negative width yields no strips at all.
    EXPECT_EQ(BorderStripsOf(r, 0).count, 0);
    EXPECT_EQ(BorderStripsOf(r, -3).count, 0);
}

// The pixels of a 3-D frame drawn on a white image.
QImage drawFrame(int l, int t, int r, int b, BOOL flat, BOOL raised, int style, int* result)
{
    // Every pixel the frame does not paint stays white, which is how the tests tell drawn from
    // undrawn.
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    *result = Draw3DFrame(&p, l, t, r, b, flat, raised, style);
    p.end();
    return image;
}

// The frame from (2,2) to (12,12) excludes its right and bottom edges: the outer ring lies on rows
// and columns 2 and 11, the inner ring on 3 and 10.
TEST(Draw3DFrame, RingsAndTheirColours)
{
    int result = -1;
    // Sunken, not flat: shadow on top and left, highlight right and bottom; the inner ring dark.
    QImage img = drawFrame(2, 2, 12, 12, FALSE, FALSE, 1, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(img.pixel(5, 2), SysQColor(SysColor::BtnShadow).rgb());
    EXPECT_EQ(img.pixel(2, 5), SysQColor(SysColor::BtnShadow).rgb());
    EXPECT_EQ(img.pixel(11, 5), SysQColor(SysColor::BtnHighlight).rgb());
    EXPECT_EQ(img.pixel(5, 11), SysQColor(SysColor::BtnHighlight).rgb());
    EXPECT_EQ(img.pixel(5, 3), SysQColor(SysColor::WindowFrame).rgb());
    EXPECT_EQ(img.pixel(10, 5), SysQColor(SysColor::BtnFace).rgb());
    EXPECT_EQ(img.pixel(12, 5), QColor(Qt::white).rgb()) << "the right edge is outside";
    EXPECT_EQ(img.pixel(5, 12), QColor(Qt::white).rgb()) << "the bottom edge is outside";
    EXPECT_EQ(img.pixel(6, 6), QColor(Qt::white).rgb()) << "the inside is not filled";

    img = drawFrame(2, 2, 12, 12, TRUE, FALSE, 1, &result);
    EXPECT_EQ(img.pixel(11, 5), SysQColor(SysColor::BtnFace).rgb()) << "flat";

    img = drawFrame(2, 2, 12, 12, FALSE, TRUE, 2, &result);
    EXPECT_EQ(img.pixel(5, 2), SysQColor(SysColor::BtnHighlight).rgb());
    EXPECT_EQ(img.pixel(11, 5), SysQColor(SysColor::WindowFrame).rgb());
    EXPECT_EQ(img.pixel(5, 3), SysQColor(SysColor::BtnFace).rgb());
    EXPECT_EQ(img.pixel(10, 5), SysQColor(SysColor::BtnShadow).rgb());

    // A 3-by-3 frame has its outer ring only.
    img = drawFrame(2, 2, 5, 5, FALSE, TRUE, 1, &result);
    EXPECT_EQ(result, 1);
    // Raised with style 1, the outer ring is face-coloured at the top left and frame-coloured at
    // the bottom right; the centre pixel (3,3), where an inner ring would go, stays white.
    EXPECT_EQ(img.pixel(2, 2), SysQColor(SysColor::BtnFace).rgb());
    EXPECT_EQ(img.pixel(4, 4), SysQColor(SysColor::WindowFrame).rgb());
    EXPECT_EQ(img.pixel(3, 3), QColor(Qt::white).rgb());

    // A frame of zero width or zero height returns 0 and paints nothing.
    img = drawFrame(2, 2, 2, 12, FALSE, FALSE, 1, &result);
    EXPECT_EQ(result, 0);
    img = drawFrame(2, 7, 12, 7, FALSE, FALSE, 1, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(img.pixel(5, 7), QColor(Qt::white).rgb());
}

}  // namespace
