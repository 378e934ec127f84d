// Drawing functions on QImages checked pixel by pixel, the window overlay through widget grabs,
// and the window and rectangle helpers on offscreen widgets.
#include "common/qvs_common.h"

#include <QApplication>
#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Opaque Format_RGB32 pixel values. rows() and the tests compare pixels with these exactly, so any
// other shade counts as a different colour.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kGrey = 0xFF808080;

// Format_RGB32 makes pixel() return opaque values that compare equal to kWhite, kBlack and kGrey,
// whatever the paint device's native format.
QImage canvas(int w, int h, QRgb fill = kWhite)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Runs a drawing call on a painter over the image.
void paint(QImage& image, const std::function<void(QPainter*)>& draw)
{
    // The painter is a local, so painting ends when this function returns, and the caller reads
    // the image only after every drawing call is finished.
    QPainter p(&image);
    draw(&p);
}

// Rows of the image as text: '#' black, '.' white, ' ' anything else.
std::vector<std::string> rows(const QImage& image)
{
    // Exact matches only: a grey canvas pixel or any palette colour becomes a space. This lets one
    // string show both what was drawn and what was left alone.
    std::vector<std::string> out;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            row += c == kBlack ? '#' : c == kWhite ? '.' : ' ';
        }
        out.push_back(row);
    }
    return out;
}

// A palette whose system colours are all different, so that a pixel names its colour.
class SystemColours : public ::testing::Test {
protected:
    // Saves the application palette and installs four distinct colours, so each border pixel shows
    // which palette role painted it. TearDown puts the saved palette back, so later tests see the
    // original colours.
    void SetUp() override
    {
        m_saved = QApplication::palette();
        QPalette p = m_saved;
        p.setColor(QPalette::Button, QColor(0x10, 0x20, 0x30));   // button face
        p.setColor(QPalette::Light, QColor(0xF0, 0xF0, 0x01));    // highlight
        p.setColor(QPalette::Dark, QColor(0x40, 0x40, 0x02));     // shadow
        p.setColor(QPalette::Shadow, QColor(0x03, 0x03, 0x03));   // window frame
        QApplication::setPalette(p);
    }
    void TearDown() override { QApplication::setPalette(m_saved); }

    // These return the same values SetUp installs, as QRgb for pixel comparisons. Any change to
    // SetUp has to be made here too.
    static QRgb face() { return qRgb(0x10, 0x20, 0x30); }
    static QRgb light() { return qRgb(0xF0, 0xF0, 0x01); }
    static QRgb shadow() { return qRgb(0x40, 0x40, 0x02); }
    static QRgb frame() { return qRgb(0x03, 0x03, 0x03); }

private:
    // The palette in force before SetUp, restored in TearDown.
    QPalette m_saved;
};

// Returns the x positions of black pixels on row y, in ascending order, so the result can be
// compared directly with an expected list.
std::vector<int> setPixelsAlongX(const QImage& image, int y)
{
    std::vector<int> xs;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == kBlack)
            xs.push_back(x);
    return xs;
}

// Each case is drawn twice, once along row 1 and once along column 1, and both must give the same
// dots. The calls differ only in the order of their coordinates and in their seventh argument (1
// for the row, 0 for the column). Dots fall on every second pixel from the start. For 0 to 7 with
// skip ends, the dots would be 0, 2, 4 and 6. Skipping removes 0 because it is the start, but
// keeps 6 because 7 is the end and carries no dot.
TEST(DrawDottedLine, SetsEverySecondPixelAndSkipsOnlyTheEndCoordinates)
{
    struct Case {
        const char* name;
        int x1, x2;
        bool skipEnds;
        std::vector<int> expected;
    } cases[] = {
        {"0 to 6", 0, 6, false, {0, 2, 4, 6}},
        {"0 to 6 skip ends", 0, 6, true, {2, 4}},
        {"0 to 7 skip ends keeps the pixel before the end", 0, 7, true, {2, 4, 6}},
        {"end below start is raised to it", 5, 1, false, {5}},
        {"end below start with skip ends sets nothing", 5, 1, true, {}},
    };
    for (const Case& c : cases) {
        // Names the failing case in gtest output, because every case shares the same assertions.
        SCOPED_TRACE(c.name);
        QImage h = canvas(10, 3), v = canvas(3, 10);
        int startH = 0, startV = 0;
        // Both calls are expected to return the start coordinate x1, including when the end lies
        // below the start.
        paint(h, [&](QPainter* p) { startH = DrawDottedLine(p, RGB(0, 0, 0), c.x1, 1, c.x2, 9, 1, c.skipEnds); });
        paint(v, [&](QPainter* p) { startV = DrawDottedLine(p, RGB(0, 0, 0), 1, c.x1, 9, c.x2, 0, c.skipEnds); });
        EXPECT_EQ(startH, c.x1);
        EXPECT_EQ(startV, c.x1);
        EXPECT_EQ(setPixelsAlongX(h, 1), c.expected);
        // QTransform(0, 1, 1, 0, 0, 0) swaps x and y. The vertical line at column 1 becomes row 1,
        // so the same expected list checks both orientations.
        EXPECT_EQ(setPixelsAlongX(v.transformed(QTransform(0, 1, 1, 0, 0, 0)), 1), c.expected);
        // The row above the line must stay white, so the line may not be thicker than one pixel.
        EXPECT_EQ(h.pixel(c.x1, 0), kWhite) << "only the line's own row";
    }
}

// With r = {0, 0, 4, 4}, the expected dots lie on rows 0 and 4 and on columns 0 and 4. The right
// and bottom coordinates are therefore drawn, while column 5 and row 5 stay white.
TEST(DrawDottedRect, IncludesTheRightAndBottomEdges)
{
    QImage image = canvas(6, 6);
    const RECT r{0, 0, 4, 4};
    paint(image, [&](QPainter* p) { DrawDottedRect(p, RGB(0, 0, 0), &r, 0); });
    EXPECT_EQ(rows(image), (std::vector<std::string>{"#.#.#.", "......", "#...#.", "......", "#.#.#.", "......"}));
}

// Each case gives a bit count, the QImage format expected for it, and the expected colour table
// size. The counts 12 and 0 are expected to fall back to the same 16-colour Indexed8 image as 4
// bits.
TEST(CreateSolidBitmap, FormatsByBitCount)
{
    struct Case {
        int bits;
        QImage::Format format;
        int colours;
    } cases[] = {
        {1, QImage::Format_Mono, 2},     {4, QImage::Format_Indexed8, 16}, {8, QImage::Format_Indexed8, 256},
        {16, QImage::Format_RGB555, 0},  {24, QImage::Format_RGB888, 0},   {32, QImage::Format_RGB32, 0},
        {12, QImage::Format_Indexed8, 16}, {0, QImage::Format_Indexed8, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // The test takes ownership of the returned image and deletes it.
        std::unique_ptr<QImage> image(CreateSolidBitmap(nullptr, 3, 2, RGB(200, 16, 8), c.bits));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->format(), c.format);
        EXPECT_EQ(image->colorCount(), c.colours);
        EXPECT_EQ(image->size(), QSize(3, 2));
        // Only checked where the format can hold the colour exactly. RGB555 keeps five bits per
        // channel and mono has two colours, so (200, 16, 8) need not come back unchanged.
        if (c.bits >= 24 || c.format == QImage::Format_Indexed8) {
            EXPECT_EQ(image->pixel(2, 1), qRgb(200, 16, 8));
        }
    }
    std::unique_ptr<QImage> mono(CreateSolidBitmap(nullptr, 2, 2, RGB(250, 250, 250), 1));
    EXPECT_EQ(mono->pixel(1, 1), kWhite) << "a light colour is white in one bit";
    // A zero width or a negative height gives a null image.
    EXPECT_EQ(CreateSolidBitmap(nullptr, 0, 5, 0, 32), nullptr);
    EXPECT_EQ(CreateSolidBitmap(nullptr, 5, -1, 0, 32), nullptr);
}

// A 10 x 10 source on a 20 x 20 destination lands at offset (20 - 10) / 2 = 5. Pixels 5 to 14 are
// red, and columns 4 and 15 stay white.
TEST(CenterBitmapOnAnother, CopiesIntoTheMiddleOrRefusesALargerSource)
{
    std::unique_ptr<QImage> dest(CreateSolidBitmap(nullptr, 20, 20, RGB(255, 255, 255), 32));
    std::unique_ptr<QImage> src(CreateSolidBitmap(nullptr, 10, 10, RGB(255, 0, 0), 32));
    ASSERT_EQ(CenterBitmapOnAnother(dest.get(), src.get()), 1);
    EXPECT_EQ(dest->pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(dest->pixel(14, 14), qRgb(255, 0, 0));
    EXPECT_EQ(dest->pixel(4, 5), kWhite);
    EXPECT_EQ(dest->pixel(15, 14), kWhite);

    // A source 30 wide does not fit in 20. The call returns 0 and leaves the destination
    // untouched.
    std::unique_ptr<QImage> wide(CreateSolidBitmap(nullptr, 30, 10, RGB(0, 0, 255), 32));
    EXPECT_EQ(CenterBitmapOnAnother(dest.get(), wide.get()), 0);
    EXPECT_EQ(dest->pixel(0, 5), kWhite);

    // An indexed destination takes the source through its colour table.
    std::unique_ptr<QImage> indexed(CreateSolidBitmap(nullptr, 4, 4, RGB(0, 0, 0), 8));
    // Entry 1 of the destination's table becomes red. The source colour (250, 0, 0) is not in the
    // table, yet the centred 2 x 2 block is expected to read back as the table's red, while the
    // corner keeps the black fill.
    QList<QRgb> table = indexed->colorTable();
    table[1] = qRgb(255, 0, 0);
    indexed->setColorTable(table);
    std::unique_ptr<QImage> dot(CreateSolidBitmap(nullptr, 2, 2, RGB(250, 0, 0), 32));
    ASSERT_EQ(CenterBitmapOnAnother(indexed.get(), dot.get()), 1);
    EXPECT_EQ(indexed->pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(indexed->pixel(0, 0), qRgb(0, 0, 0));
}

// In each format, pixel 3 is given a second colour, blue. Only the green pixels may become red;
// pixel 3 must stay blue.
TEST(ChangeBitmapColor, ReplacesOnlyTheOldColourInEveryFormat)
{
    for (int bits : {8, 16, 32}) {
        SCOPED_TRACE(bits);
        std::unique_ptr<QImage> image(CreateSolidBitmap(nullptr, 4, 1, RGB(0, 255, 0), bits));
        if (bits == 8) {
            // An indexed image gets its blue through the table: entry 1 becomes blue and pixel 3
            // is set to index 1.
            QList<QRgb> table = image->colorTable();
            table[1] = qRgb(0, 0, 255);
            image->setColorTable(table);
            image->setPixel(3, 0, 1);
        } else {
            image->setPixelColor(3, 0, QColor(0, 0, 255));
        }
        ASSERT_EQ(ChangeBitmapColor(image.get(), RGB(0, 255, 0), RGB(255, 0, 0)), 1);
        EXPECT_EQ(image->pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(image->pixel(3, 0), qRgb(0, 0, 255));
    }
    std::unique_ptr<QImage> same(CreateSolidBitmap(nullptr, 2, 2, RGB(1, 2, 3), 32));
    // Replacing a colour with itself still reports 1 and changes nothing. A null image reports 0.
    EXPECT_EQ(ChangeBitmapColor(same.get(), RGB(1, 2, 3), RGB(1, 2, 3)), 1);
    EXPECT_EQ(same->pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(ChangeBitmapColor(nullptr, 0, 1), 0);
}

// A strip of three 2 x 2 cells: red, green (with a magenta key pixel), blue.
QImage strip()
{
    // Cells are 2 pixels wide, so cell n covers columns 2n and 2n + 1.
    QImage s = canvas(6, 2, qRgb(255, 0, 0));
    for (int y = 0; y < 2; ++y) {
        s.setPixel(2, y, qRgb(0, 255, 0));
        s.setPixel(3, y, qRgb(0, 255, 0));
        s.setPixel(4, y, qRgb(0, 0, 255));
        s.setPixel(5, y, qRgb(0, 0, 255));
    }
    s.setPixel(3, 1, qRgb(255, 0, 255));
    return s;
}

TEST(CellBitmaps, DuplicateAndDrawTheCellOfAnIndex)
{
    const QImage s = strip();
    // Index 1 with cell width 2 copies columns 2 and 3, which are green. Index 0 with width 0 is
    // expected to copy the whole strip.
    std::unique_ptr<QImage> cell(DuplicateBitmap(&s, 1, 2));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->size(), QSize(2, 2));
    EXPECT_EQ(cell->pixel(0, 0), qRgb(0, 255, 0));
    std::unique_ptr<QImage> whole(DuplicateBitmap(&s, 0, 0));
    EXPECT_EQ(whole->size(), s.size());
    EXPECT_EQ(DuplicateBitmap(nullptr, 0, 0), nullptr);

    QImage target = canvas(4, 4, kGrey);
    paint(target, [&](QPainter* p) {
        // Cell 1 is drawn at (1, 1). Target (2, 2) corresponds to strip pixel (3, 1), which holds
        // the magenta key, so that pixel keeps the grey.
        EXPECT_EQ(DrawTransparentBitmap(p, &s, 1, 2, 1, 1, RGB(255, 0, 255)), 1);
    });
    EXPECT_EQ(target.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(target.pixel(2, 2), kGrey) << "the transparent pixel leaves the target";
    EXPECT_EQ(target.pixel(0, 0), kGrey);

    QImage changed = canvas(2, 2, kGrey);
    paint(changed, [&](QPainter* p) {
        // Cell 2, the blue one, is drawn at (0, 0) with blue replaced by (1, 1, 1). The
        // replacement happens on the way to the target.
        EXPECT_EQ(DrawBitmapWithColorChanged(p, &s, 2, 2, 0, 0, RGB(0, 0, 255), RGB(1, 1, 1)), 1);
    });
    EXPECT_EQ(changed.pixel(0, 0), qRgb(1, 1, 1));
    EXPECT_EQ(s.pixel(4, 0), qRgb(0, 0, 255)) << "the source bitmap is not changed";
}

// The clip is the top-left 2 x 2. A cell at (2, 2) and one at (3, 0) both lie wholly outside it,
// and each call returns 0. With clipping off, a cell at (10, 10) lies beyond the 4 x 4 image and
// is also expected to return 0.
TEST(CellBitmaps, NothingIsDrawnOutsideTheClipBox)
{
    const QImage s = strip();
    QImage target = canvas(4, 4, kGrey);
    paint(target, [&](QPainter* p) {
        p->setClipRect(QRect(0, 0, 2, 2));
        EXPECT_EQ(DrawTransparentBitmap(p, &s, 0, 2, 2, 2, RGB(255, 0, 255)), 0);
        EXPECT_EQ(DrawBitmapWithColorChanged(p, &s, 0, 2, 3, 0, 0, 1), 0);
        p->setClipping(false);
        EXPECT_EQ(DrawTransparentBitmap(p, &s, 0, 2, 10, 10, RGB(255, 0, 255)), 0);
    });
    // Comparing whole images shows that no pixel was touched by any of the three calls.
    EXPECT_EQ(target, canvas(4, 4, kGrey));
}

// The rectangle (1, 1, 9, 7) puts the outer line on row 1 and column 1, the bottom line on row 6
// and the right line on column 8. Right and bottom are exclusive here, unlike DrawDottedRect. The
// inner line lies one pixel in, on rows 2 and 5. Style 2 swaps the top-left colours of the outer
// and inner lines only when raised; the sunken cases are identical.
TEST_F(SystemColours, Frame3DBorderColoursByRaisedAndStyle)
{
    struct Case {
        const char* name;
        bool raised;
        int style;
        QRgb outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
    } cases[] = {
        {"sunken", false, 0, shadow(), light(), frame(), face()},
        {"raised", true, 0, face(), frame(), light(), shadow()},
        {"raised button", true, 2, light(), frame(), face(), shadow()},
        {"sunken button", false, 2, shadow(), light(), frame(), face()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = canvas(10, 8, kGrey);
        paint(image, [&](QPainter* p) { EXPECT_EQ(Frame3DBorder(p, 1, 1, 9, 7, c.raised, c.style), 1); });
        EXPECT_EQ(image.pixel(4, 1), c.outerTopLeft);
        EXPECT_EQ(image.pixel(1, 4), c.outerTopLeft);
        EXPECT_EQ(image.pixel(4, 6), c.outerBottomRight);
        EXPECT_EQ(image.pixel(8, 4), c.outerBottomRight);
        EXPECT_EQ(image.pixel(8, 1), c.outerBottomRight) << "the bottom-right colour owns the top-right corner";
        EXPECT_EQ(image.pixel(4, 2), c.innerTopLeft);
        EXPECT_EQ(image.pixel(4, 5), c.innerBottomRight);
        EXPECT_EQ(image.pixel(4, 3), kGrey) << "the inside is not painted";
        EXPECT_EQ(image.pixel(0, 0), kGrey);
    }
}

// A frame of zero width, and a 2D frame whose right and bottom lie before its left and top, both
// return 0 and draw nothing.
TEST_F(SystemColours, BordersOfEmptyAndSmallRectangles)
{
    QImage image = canvas(6, 6, kGrey);
    paint(image, [&](QPainter* p) {
        EXPECT_EQ(Frame3DBorder(p, 3, 3, 3, 5, 1, 0), 0);
        EXPECT_EQ(Frame2DBorder(p, 4, 4, 2, 2, 1), 0);
    });
    EXPECT_EQ(image, canvas(6, 6, kGrey));

    // A 3 x 3 frame gets no inner line.
    paint(image, [&](QPainter* p) { Frame3DBorder(p, 0, 0, 3, 3, 1, 0); });
    EXPECT_EQ(image.pixel(1, 1), kGrey);

    // In a flat 4 x 4 border, the light colour takes the top-left corner and the shadow takes the
    // bottom-left and bottom-right corners.
    QImage flat = canvas(4, 4, kGrey);
    paint(flat, [&](QPainter* p) { EXPECT_EQ(Frame2DBorder(p, 0, 0, 4, 4, 1), 1); });
    EXPECT_EQ(flat.pixel(0, 0), light());
    EXPECT_EQ(flat.pixel(0, 3), shadow());
    EXPECT_EQ(flat.pixel(3, 3), shadow());
}

TEST(Fills, BordersMarginsAndPageMarginsStayInsideTheirRectangles)
{
    QImage border = canvas(8, 8);
    // The rectangle covers columns and rows 1 to 6. A thickness of 2 gives the bands at columns
    // 1–2 and 5–6 on every row from 1 to 6. The negative second thickness adds no top or bottom
    // band in the expected picture.
    paint(border, [&](QPainter* p) { FillBorder(p, 1, 1, 7, 7, 2, -3, RGB(0, 0, 0)); });
    EXPECT_EQ(rows(border), (std::vector<std::string>{"........", ".##..##.", ".##..##.", ".##..##.",
                                                      ".##..##.", ".##..##.", ".##..##.", "........"}));

    QImage page = canvas(6, 5);
    const RECT outer{0, 0, 6, 5}, inner{2, 1, 4, 3};
    // Everything in outer but outside inner is filled. The inner columns 2–3 on rows 1–2 stay
    // white.
    paint(page, [&](QPainter* p) { PaintPageMargin(p, &outer, &inner, QBrush(Qt::black)); });
    EXPECT_EQ(rows(page), (std::vector<std::string>{"######", "##..##", "##..##", "######", "######"}));

    QImage margin = canvas(6, 6, kGrey);
    const RECT whole{0, 0, 6, 6}, clip{0, 0, 6, 3};
    // Margins of 2 round a 6 x 6 rectangle, clipped to rows 0–2. Rows 3 and 4 keep the grey, and
    // the inner columns 2–3 on row 2 are untouched. The black frame is drawn on all four sides,
    // including below the clip.
    paint(margin, [&](QPainter* p) { EXPECT_EQ(DrawMargin(p, &whole, &clip, RGB(255, 255, 255), 2, 2, 2, 2, 1), 1); });
    EXPECT_EQ(rows(margin), (std::vector<std::string>{"######", "#....#", "#.  .#", "#    #", "#    #", "######"}))
        << "white margins inside the clip, a black frame round the rectangle";

    QImage full = canvas(4, 4, kGrey);
    const RECT small{0, 0, 4, 4};
    // The margins cover the whole 4 x 4 rectangle, so it is filled black, yet the call is expected
    // to return 0.
    paint(full, [&](QPainter* p) { EXPECT_EQ(DrawMargin(p, &small, nullptr, RGB(0, 0, 0), 2, 0, 2, 0, 0), 0); });
    EXPECT_EQ(full, canvas(4, 4, kBlack));
}

// The arrow uses the painter's background colour, set to black, and not its pen. Each expected
// picture shows where the tip points: up for 0, down for 1, left for 3 and right for 4.
TEST(DrawArrow, TrianglesOfOnePixelLinesInTheBackgroundColour)
{
    struct Case {
        int direction;
        std::vector<std::string> expected;
    } cases[] = {
        {0, {"       ", "   #   ", "  ###  ", " ##### ", "#######", "       ", "       "}},
        {1, {"       ", "#######", " ##### ", "  ###  ", "   #   ", "       ", "       "}},
        {3, {"    #  ", "   ##  ", "  ###  ", " ####  ", "  ###  ", "   ##  ", "    #  "}},
        {4, {" #     ", " ##    ", " ###   ", " ####  ", " ###   ", " ##    ", " #     "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        QImage image = canvas(7, 7, kGrey);
        const RECT r{0, 0, 7, 7};
        paint(image, [&](QPainter* p) {
            p->setBackground(Qt::black);
            DrawArrow(p, &r, c.direction);
        });
        EXPECT_EQ(rows(image), c.expected);
    }
}

// The outline covers columns 1–4 and rows 1–3. Under XOR, a pixel drawn twice would cancel back to
// white, so the solid first picture proves each pixel is drawn once, and the second call restores
// the canvas.
TEST(DrawSolidFrame, XorOutlineTouchesEachPixelOnceAndErasesItself)
{
    QImage image = canvas(6, 5);
    const RECT r{1, 1, 5, 4};
    paint(image, [&](QPainter* p) { DrawSolidFrame(p, nullptr, &r, RGB(0, 0, 0), 1); });
    EXPECT_EQ(rows(image), (std::vector<std::string>{"......", ".####.", ".#..#.", ".####.", "......"}));
    paint(image, [&](QPainter* p) { DrawSolidFrame(p, nullptr, &r, RGB(0, 0, 0), 1); });
    EXPECT_EQ(image, canvas(6, 5));
}

// The 4 x 3 outline has 10 pixels. Each direction starts the dash pattern at a different corner
// and walks a different way, so the colour runs fall on different pixels.
TEST(DrawRollingFrame, DashesRunRoundTheCornersAlongEachDirection)
{
    // A 4 x 3 frame, dash length 2 starting with a colour run of 2.
    struct Case {
        int direction;
        std::vector<std::string> expected;
    } cases[] = {
        {1, {"##..", ".  #", ".###"}},  // one train counter-clockwise from the bottom right
        {2, {"#..#", "#  #", "..##"}},  // two trains from the bottom right
        {0, {"##..", "#  #", "#..#"}},  // one train clockwise from the top left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        QImage image = canvas(4, 3, kGrey);
        const RECT r{0, 0, 4, 3};
        paint(image, [&](QPainter* p) { DrawRollingFrame(p, nullptr, &r, 0, 2, 0, 2, c.direction, 0); });
        EXPECT_EQ(rows(image), c.expected);
    }
}

TEST(DrawRollingFrame, EveryDirectionCoversTheOutlineExactlyOnce)
{
    const RECT r{0, 0, 7, 5};
    for (int direction = 0; direction <= 6; ++direction) {
        SCOPED_TRACE(direction);
        // Copy mode paints every outline pixel black or white and leaves the inside alone.
        QImage copy = canvas(7, 5, kGrey);
        // The final argument 0 is copy mode: each outline pixel becomes black or white, so only
        // the border should differ from grey.
        paint(copy, [&](QPainter* p) { DrawRollingFrame(p, nullptr, &r, 0, 3, 0, 2, direction, 0); });
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool outline = x == 0 || y == 0 || x == 6 || y == 4;
                EXPECT_EQ(copy.pixel(x, y) != kGrey, outline) << x << "," << y;
            }
        // XOR shows the same dashes only when no pixel is drawn twice, and erases them again.
        QImage xored = canvas(7, 5), copyOnWhite = canvas(7, 5);
        // On white, an XOR draw equals a copy draw only when no pixel is touched twice, because a
        // repeat would flip it back. The second XOR must then restore the blank canvas.
        paint(xored, [&](QPainter* p) { DrawRollingFrame(p, nullptr, &r, 0, 3, 0, 2, direction, 1); });
        paint(copyOnWhite, [&](QPainter* p) { DrawRollingFrame(p, nullptr, &r, 0, 3, 0, 2, direction, 0); });
        EXPECT_EQ(xored, copyOnWhite);
        paint(xored, [&](QPainter* p) { DrawRollingFrame(p, nullptr, &r, 0, 3, 0, 2, direction, 1); });
        EXPECT_EQ(xored, canvas(7, 5));
    }
}

TEST(DrawRollingFrame2, RunsCycleAndXorMovesTheDashesOnePixel)
{
    // These are the (white, colour) run pairs expected after each _2 call, starting from (0, 1).
    // Colour grows to 3, then white grows to 3, and the sequence then returns to (0, 1).
    const std::pair<int, int> cycle[] = {{0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 1}};
    int white = 0, colour = 1;
    QImage image = canvas(6, 6);
    const RECT r{0, 0, 6, 6};
    paint(image, [&](QPainter* p) { DrawRollingFrame(p, nullptr, &r, 0, 3, white, colour, 1, 1); });
    // Starts at 1 because cycle[0] is the state drawn before the loop.
    for (size_t i = 1; i < std::size(cycle); ++i) {
        SCOPED_TRACE(i);
        paint(image, [&](QPainter* p) { DrawRollingFrame_2(p, nullptr, &r, 0, 3, &white, &colour, 1, 1); });
        EXPECT_EQ(std::make_pair(white, colour), cycle[i]);
        QImage fresh = canvas(6, 6);
        // Each _2 call must leave exactly what a single fresh draw of the new run pair would show
        // on white. The earlier dashes must be fully erased by the XOR.
        paint(fresh, [&](QPainter* p) { DrawRollingFrame(p, nullptr, &r, 0, 3, white, colour, 1, 1); });
        EXPECT_EQ(image, fresh) << "the old dashes are erased and the new ones shown";
    }
}

TEST(ScrollGrid, CellUnderAPoint)
{
    // Each cell is 20 wide and 10 tall. For (30, 30): column (30 - 10) / 20 + 1 = 2 and row (30 -
    // 20) / 10 + 1 = 2, so the counts come back 1-based.
    const RECT grid{10, 20, 70, 50};  // 3 x 3 cells of 20 x 10
    struct Case {
        int x, y;
        BOOL ok;
        int column, row;
    } cases[] = {
        {10, 20, 1, 1, 1}, {29, 29, 1, 1, 1}, {30, 30, 1, 2, 2}, {69, 49, 1, 3, 3},
        {70, 30, 0, 3, 3}, {9, 30, 0, 3, 3},  {40, 19, 0, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // The counts go in as the grid size and come back as the cell. For a point outside the
        // grid, they are left at 3.
        int columns = 3, rows = 3;
        EXPECT_EQ(ScrollGrid_GetCell(&grid, c.x, c.y, &columns, &rows), c.ok);
        EXPECT_EQ(columns, c.column);
        EXPECT_EQ(rows, c.row);
    }
    // A grid with no columns finds no cell.
    int none = 0, rows = 3;
    EXPECT_EQ(ScrollGrid_GetCell(&grid, 20, 25, &none, &rows), 0);
}

TEST(UnionOfRects, SmallestRectangleHoldingBoth)
{
    const RECT a{0, 5, 10, 8}, b{-3, 6, 4, 20};
    RECT out{};
    UnionOfRects(&out, &a, &b);
    EXPECT_EQ(std::vector<int>({out.left, out.top, out.right, out.bottom}), std::vector<int>({-3, 5, 10, 20}));
}

class Windows : public ::testing::Test {
protected:
    // The CenterWindow expectations use this size with the origin at 0, 0.
    QRect screen() const { return QGuiApplication::primaryScreen()->geometry(); }
};

TEST_F(Windows, CenterWindowKeepsTheWindowOnTheScreen)
{
    const QRect s = screen();
    struct Case {
        const char* name;
        QRect other;  // empty: the screen
        QPoint expected;
    } cases[] = {
        {"on the screen", QRect(), QPoint(s.width() / 2 - 100, s.height() / 2 - 50)},
        {"on a window", QRect(100, 100, 400, 300), QPoint(200, 200)},
        {"over a window at the right edge", QRect(s.width() - 100, 100, 100, 100),
         QPoint(s.width() - 200, 100)},
        {"over a window at the bottom edge", QRect(100, s.height() - 40, 400, 40), QPoint(200, s.height() - 100)},
        {"over a window above the top left", QRect(-300, -300, 100, 100), QPoint(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window, other;
        window.resize(200, 100);
        other.setGeometry(c.other);
        // A null QRect stands for centring on the screen, so no other widget is passed.
        EXPECT_EQ(CenterWindow(&window, c.other.isNull() ? nullptr : &other), 1);
        EXPECT_EQ(window.pos(), c.expected);
    }
    EXPECT_EQ(CenterWindow(nullptr, nullptr), 0);
}

TEST_F(Windows, RectanglesConvertBetweenClientAndScreen)
{
    QWidget top;
    top.setGeometry(50, 60, 300, 200);
    QWidget child(&top);
    child.setGeometry(10, 20, 100, 100);
    // The child lies at (10, 20) inside a window at (50, 60), giving an offset of (60, 80): 1
    // becomes 61, 2 becomes 82, 30 becomes 90 and 40 becomes 120. ScreenToClientRect must undo
    // this exactly.
    RECT r{1, 2, 30, 40};
    ClientToScreenRect(&child, &r);
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}), std::vector<int>({61, 82, 90, 120}));
    ScreenToClientRect(&child, &r);
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}), std::vector<int>({1, 2, 30, 40}));
}

// Records the window messages it receives and answers them with `answer`.
class Receiver : public QWidget {
public:
    using QWidget::QWidget;
    struct Message {
        uint32_t message;
        platform::WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> received;
    // Handed back as the result of every recorded message.
    platform::LRESULT answer = 0;

protected:
    bool event(QEvent* e) override
    {
        // Only events that carry a window message are recorded and consumed. Everything else goes
        // to the normal QWidget handling.
        if (auto* m = platform::WindowMessage::from(e)) {
            received.push_back({m->message, m->wParam, m->lParam});
            m->result = answer;
            return true;
        }
        return QWidget::event(e);
    }
};

TEST_F(Windows, InformParentPostsTheCommandToTheParent)
{
    Receiver parent;
    QWidget child(&parent);
    platform::setWindowId(&child, 42);
    // The child's id 42 and command 7 are packed into wParam, and the child's own address goes in
    // lParam.
    EXPECT_EQ(InformParent(&child, 7), 1);
    EXPECT_TRUE(parent.received.empty()) << "posted, not sent";
    // The message is queued, so it only arrives once pending events are processed.
    QCoreApplication::processEvents();
    ASSERT_EQ(parent.received.size(), 1u);
    EXPECT_EQ(parent.received[0].message, platform::WM_COMMAND);
    EXPECT_EQ(parent.received[0].wParam, platform::makeWParam(42, 7));
    EXPECT_EQ(parent.received[0].lParam, reinterpret_cast<LPARAM>(&child));
    QWidget orphan;
    // A widget without a parent has no one to tell, and the call returns 0.
    EXPECT_EQ(InformParent(&orphan, 7), 0);
}

TEST_F(Windows, IsSameGroupWalksTheSiblingsBetweenGroupMarks)
{
    QWidget dialog;
    QWidget a(&dialog), b(&dialog), c(&dialog), d(&dialog);
    // Setting qvGroup on c starts a new group at c. a and b share one group, c and d share the
    // next, and b and c are in different groups.
    c.setProperty("qvGroup", true);
    QWidget elsewhere;
    QWidget stranger(&elsewhere);
    EXPECT_EQ(IsSameGroup(&a, &b), 1);
    EXPECT_EQ(IsSameGroup(&b, &a), 1);
    EXPECT_EQ(IsSameGroup(&c, &d), 1);
    EXPECT_EQ(IsSameGroup(&b, &c), 0);
    EXPECT_EQ(IsSameGroup(&a, &stranger), 0);
    // Widgets under different parents give 0. The dialog and its own child give -1.
    EXPECT_EQ(IsSameGroup(&dialog, &a), -1);
}

// The window's look as the screen would show it, overlay included.
QImage look(QWidget& w)
{
    // grab() renders the widget including the overlay. Converting to RGB32 makes the pixels
    // comparable with QRgb values.
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class Painted : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // A single uniform colour makes an inverted pixel easy to predict.
        p.fillRect(rect(), QColor(0x20, 0x60, 0xA0));
    }
};

TEST_F(Windows, MovingFrameOnTheOverlayInvertsAndErasesItself)
{
    Painted window;
    window.setGeometry(100, 100, 40, 30);
    window.show();
    const QImage before = look(window);
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    // DrawMovingFrame takes screen coordinates, so the frame at widget offsets 2–12 and 2–8 is
    // mapped through mapToGlobal.
    const RECT r{origin.x() + 2, origin.y() + 2, origin.x() + 12, origin.y() + 8};
    DrawMovingFrame(&window, &r);
    const QImage drawn = look(window);
    // Inverting the RGB bits while keeping alpha at 0xFF is the expected XOR result. Pixel (3, 2)
    // is the next outline pixel and must keep its colour.
    EXPECT_EQ(drawn.pixel(2, 2), ~before.pixel(2, 2) | 0xFF000000) << "every second outline pixel inverted";
    EXPECT_EQ(drawn.pixel(3, 2), before.pixel(3, 2));
    EXPECT_EQ(drawn.pixel(5, 5), before.pixel(5, 5)) << "the inside is left alone";
    // A second identical call erases the frame, leaving the grab equal to the one taken before
    // drawing.
    DrawMovingFrame(&window, &r);
    EXPECT_EQ(look(window), before);
}

TEST_F(Windows, ZoomEffectLeavesTheOwnerAsItWasEvenForAVerticalCorner)
{
    Painted owner;
    owner.setGeometry(100, 100, 80, 60);
    owner.show();
    const QImage before = look(owner);
    const QPoint o = owner.mapToGlobal(QPoint(0, 0));
    // The start rectangle's left edge lies straight above the target's.
    const RECT start{o.x() + 10, o.y() + 5, o.x() + 20, o.y() + 10};
    const RECT target{o.x() + 10, o.y() + 30, o.x() + 60, o.y() + 50};
    PlayZoomEffect(POINT{0, 0}, &start, &target, 3, 0, 1, &owner);
    // With no start rectangle, the effect starts from the given point.
    PlayZoomEffect(POINT{o.x() + 10, o.y() + 2}, nullptr, &target, 2, 1, 1, &owner);
    EXPECT_EQ(look(owner), before);
    PlayZoomEffect(POINT{0, 0}, &start, nullptr, 3, 0, 1, &owner);  // no target: nothing
}

TEST(CheckRect, PatternXorDestinationInverted)
{
    int module = 0;
    // CheckRect draws with the library's bitmaps, which this call loads first.
    ASSERT_EQ(LibMain(&module, 0, 0, nullptr), 1);  // the library's bitmaps
    QPalette saved = QApplication::palette();
    QPalette p = saved;
    p.setColor(QPalette::Button, QColor(0x30, 0x60, 0x90));
    QApplication::setPalette(p);
    QImage image = canvas(4, 2);
    const RECT r{0, 0, 4, 2};
    paint(image, [&](QPainter* dc) { CheckRect(dc, &r); });
    // Restored before the assertions, so a failing check cannot leave the changed palette in place
    // for later tests.
    QApplication::setPalette(saved);
    // On white the inverted XOR shows the pattern itself: button face and white in turn.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0x30, 0x60, 0x90));
    EXPECT_EQ(image.pixel(1, 0), kWhite);
    EXPECT_EQ(image.pixel(0, 1), kWhite);
    EXPECT_EQ(image.pixel(1, 1), qRgb(0x30, 0x60, 0x90));
}

}  // namespace
