// The tree printer on small trees: the print order, the connector shape of every kind of cell,
// the pixels of the connectors and buttons, and whole lines with and without an image list.
#include "app/control/ctreeprinter.h"

#include "app/control/syscolors.h"
#include "platform/globalmem.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Root "A" (children A1, A2; A2 has A2a) and root "B" with no children.
struct SmallTree {
    SmallTree()
    {
        // Setting the widget size gives the tree a fixed geometry before items are added.
        tree.resize(300, 200);
        a = add(nullptr, u"A");
        a1 = add(a, u"A1");
        a2 = add(a, u"A2");
        a2a = add(a2, u"A2a");
        b = add(nullptr, u"B");
    }
    HTREEITEM add(HTREEITEM parent, const char16_t* text)
    {
        // A nullptr parent makes a top-level item, and TVI_LAST appends after the existing
        // children, which gives the order A, A1, A2, A2a, B.
        return TreeViewInsertNode(&tree, parent, TVI_LAST, 0, text, 0, 0);
    }
    // Only this dynamic property changes between the connector cases, which shows that the printer
    // reads its style flags from "qvTreeStyle".
    void setStyle(DWORD style) { tree.setProperty("qvTreeStyle", uint(style)); }

    QTreeWidget tree;
    HTREEITEM a, a1, a2, a2a, b;
};

constexpr DWORD kButtons = CTreePrinter::TVS_HASBUTTONS;
constexpr DWORD kLines = CTreePrinter::TVS_HASLINES;
constexpr DWORD kRoot = CTreePrinter::TVS_LINESATROOT;

QImage whiteImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // Starting from plain white RGB32 means any pixel that matches the window-text colour was
    // drawn by the printer.
    image.fill(Qt::white);
    return image;
}

bool inked(const QImage& image, int x, int y)
{
    // A pixel counts as inked only if it exactly matches the system window-text colour the
    // connectors are drawn in.
    return image.pixelColor(x, y) == SysQColor(SysColor::WindowText);
}

TEST(TreePrinter, PrintOrderVisitsCollapsedBranches)
{
    SmallTree t;
    t.a->setExpanded(false);
    t.a2->setExpanded(false);
    CTreePrinter printer;
    std::vector<HTREEITEM> order;
    // The walk starts at the first root and asks GetNextPrintItem for the successor until it
    // returns null.
    for (HTREEITEM item = t.tree.topLevelItem(0); item; item = printer.GetNextPrintItem(&t.tree, item))
        order.push_back(item);
    // Pre-order with the collapsed children included: A's children come before B, and A2a comes
    // right after A2.
    EXPECT_EQ(order, (std::vector<HTREEITEM>{t.a, t.a1, t.a2, t.a2a, t.b}));
    // A null item has no successor.
    EXPECT_EQ(printer.GetNextPrintItem(&t.tree, nullptr), nullptr);
    EXPECT_EQ(CTreePrinter::CountTreeItems(&t.tree), 5);
}

TEST(TreePrinter, ConnectorShapesFollowStyleChildrenSiblingsAndExpansion)
{
    SmallTree t;
    CTreePrinter printer;
    // Changing only the style changes the shape. With lines only, A is drawn as 6, like a leaf
    // with a next sibling, because there is no box. With buttons only, leaves and ancestor columns
    // get 0.
    struct Case {
        const char* what;
        DWORD style;
        // Member pointers let a static table pick items of the one SmallTree. column is the item
        // itself for its own cell, or an ancestor for a column to its left.
        HTREEITEM SmallTree::*item;
        HTREEITEM SmallTree::*column;
        bool expanded;  // of the item
        // The numbers, as the pixel test shows: 0 draws nothing; 1 to 4 are boxes (collapsed or
        // expanded, last or with a next sibling); 5 and 6 are leaf elbows; 7 is a vertical line
        // through an ancestor's column.
        int shape;
    } cases[] = {
        {"expanded with next sibling", kButtons | kLines, &SmallTree::a, &SmallTree::a, true, 4},
        {"collapsed with next sibling", kButtons | kLines, &SmallTree::a, &SmallTree::a, false, 2},
        {"expanded last child", kButtons | kLines, &SmallTree::a2, &SmallTree::a2, true, 3},
        {"collapsed last child", kButtons | kLines, &SmallTree::a2, &SmallTree::a2, false, 1},
        {"leaf with next sibling", kButtons | kLines, &SmallTree::a1, &SmallTree::a1, false, 6},
        {"last leaf", kButtons | kLines, &SmallTree::a2a, &SmallTree::a2a, false, 5},
        {"ancestor with next sibling", kButtons | kLines, &SmallTree::a2a, &SmallTree::a, false, 7},
        {"ancestor that is last", kButtons | kLines, &SmallTree::a2a, &SmallTree::a2, false, 0},
        {"buttons only, expanded", kButtons, &SmallTree::a, &SmallTree::a, true, 3},
        {"buttons only, collapsed", kButtons, &SmallTree::a, &SmallTree::a, false, 1},
        {"buttons only, leaf", kButtons, &SmallTree::a1, &SmallTree::a1, false, 0},
        {"buttons only, ancestor", kButtons, &SmallTree::a2a, &SmallTree::a, false, 0},
        {"lines only, item with children", kLines, &SmallTree::a, &SmallTree::a, true, 6},
        {"lines only, last", kLines, &SmallTree::a2, &SmallTree::a2, false, 5},
        {"lines only, ancestor", kLines, &SmallTree::a2a, &SmallTree::a, false, 7},
        {"neither", 0, &SmallTree::a, &SmallTree::a, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tree is shared by all cases, so the style is set anew each time, and the item's
        // expansion right after overrides the previous case.
        t.setStyle(c.style);
        (t.*c.item)->setExpanded(c.expanded);
        // The shape depends on style, children, next sibling and expansion, which is why one item
        // can give 2, 4, 6 or 0.
        EXPECT_EQ(printer.GetConnectorShape(&t.tree, t.*c.item, t.*c.column), c.shape);
    }
}

// A 16-unit cell gives dx = dy = 4: the box runs from 4 to 12, the middle is 8.
TEST(TreePrinter, ConnectorPixelsInASixteenUnitCell)
{
    SmallTree t;
    CTreePrinter printer;
    struct Probe {
        int x, y;
        bool inked;
    };
    struct Case {
        const char* what;
        DWORD style;
        int shape;
        std::vector<Probe> probes;
    } cases[] = {
        {"collapsed, last: box, plus, stub, no line up or down", kButtons | kLines, 1,
         {{4, 4, true}, {12, 12, true}, {4, 12, true}, {12, 6, true}, {8, 6, true}, {6, 8, true},
          {14, 8, true}, {15, 8, true}, {8, 0, false}, {8, 1, false}, {8, 14, false}, {8, 15, false}}},
        {"collapsed with a next sibling: line up", kButtons | kLines, 2,
         {{8, 0, true}, {8, 2, true}, {8, 6, true}, {8, 14, false}}},
        {"expanded, last: minus, line up", kButtons | kLines, 3,
         {{6, 8, true}, {8, 5, false}, {8, 0, true}, {14, 8, true}, {8, 14, false}}},
        {"expanded with a next sibling: line up and down", kButtons | kLines, 4,
         {{8, 0, true}, {8, 13, true}, {8, 15, true}, {8, 5, false}}},
        {"buttons without lines: no stub, no lines", kButtons, 4,
         {{4, 4, true}, {6, 8, true}, {14, 8, false}, {8, 0, false}, {8, 15, false}}},
        {"leaf, last: top to middle, then right", kButtons | kLines, 5,
         {{8, 0, true}, {8, 7, true}, {8, 10, false}, {8, 15, false}, {12, 8, true}, {15, 8, true},
          {4, 4, false}}},
        {"leaf with a next sibling: top to bottom and right", kButtons | kLines, 6,
         {{8, 0, true}, {8, 15, true}, {15, 8, true}, {4, 8, false}}},
        {"ancestor column: top to bottom only", kButtons | kLines, 7,
         {{8, 0, true}, {8, 15, true}, {12, 8, false}, {4, 4, false}}},
        {"nothing", kButtons | kLines, 0, {{8, 0, false}, {8, 8, false}, {4, 4, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.setStyle(c.style);
        // Each shape gets a fresh white cell, so ink left by an earlier case cannot pass a probe.
        QImage image = whiteImage(16, 16);
        {
            QPainter dc(&image);
            // DrawConnector also reads the style. With buttons only, shape 4 gets a box but no
            // stub and no vertical lines.
            printer.DrawConnector(&t.tree, &dc, RECT{0, 0, 16, 16}, c.shape);
        }
        // Probes sit on the box corners (4,4) to (12,12), the plus bars at x 8 and y 8, the right
        // stub at 14 and 15, and the vertical line at x 8 above 4 or below 12.
        for (const Probe& p : c.probes)
            EXPECT_EQ(inked(image, p.x, p.y), p.inked) << "at " << p.x << "," << p.y;
    }
}

// An image list of two solid images, red and blue.
qvs_image_list twoImages()
{
    qvs_image_list list;
    list.imageSize = QSize(16, 16);
    // The red pixmap is added first, so image index 0 is red and index 1 is blue.
    for (Qt::GlobalColor colour : {Qt::red, Qt::blue}) {
        QPixmap pixmap(16, 16);
        pixmap.fill(colour);
        list.icons.push_back(QIcon(pixmap));
    }
    return list;
}

TEST(TreePrinter, LineWithImagesPutsCellsImageAndTextInPlace)
{
    SmallTree t;
    t.setStyle(kButtons | kLines | kRoot);
    qvs_image_list images = twoImages();
    // With the normal image list set, each line gets one more 16-unit cell of indent for the
    // image.
    TreeViewSetImageList(&t.tree, &images, TVSIL_NORMAL);
    CTreePrinter printer;
    // A1 sits at depth 1: indent = depth 1 + root 1 + images 1 = 3 cells of 16, so its image is
    // in 32..47, its own cell in 16..31 and its parent's column in 0..15.
    QImage image = whiteImage(300, 16);
    {
        QPainter dc(&image);
        dc.setPen(Qt::black);
        // Only A1's line is drawn, across the full 300-unit width at height 16.
        printer.PrintItem(&t.tree, t.a1, &dc, RECT{0, 0, 300, 16}, nullptr);
    }
    // A1 uses image 0.
    EXPECT_EQ(image.pixelColor(40, 8), QColor(Qt::red)) << "image 0 stretched into 32..47";
    EXPECT_EQ(image.pixelColor(47, 15), QColor(Qt::red));
    // Own cell 16..31 (dx 3, mx 23): a leaf with a next sibling.
    EXPECT_TRUE(inked(image, 23, 0));
    EXPECT_TRUE(inked(image, 23, 15));
    // At x 29, y 8 lies the arm from the cell's middle to its right edge, which every leaf elbow
    // has.
    EXPECT_TRUE(inked(image, 29, 8));
    // The parent's column 0..15 (mx 7): A has a next sibling, B.
    EXPECT_TRUE(inked(image, 7, 0));
    EXPECT_TRUE(inked(image, 7, 15));
    // Text from 48 + 4 on.
    bool textInk = false;
    // Any non-white pixel from x 52 to 119 shows that text was drawn after the image end at 47
    // plus the 4-unit gap.
    for (int x = 52; x < 120 && !textInk; ++x)
        for (int y = 0; y < 16 && !textInk; ++y)
            textInk = image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(textInk);
    // Column 50 lies between the image end at 47 and the text start at 52, so it must stay white
    // in every row.
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(image.pixelColor(50, y), QColor(Qt::white)) << "the gap before the text, row " << y;
    // The tree is left without an image list again at the end of the test.
    TreeViewSetImageList(&t.tree, nullptr, TVSIL_NORMAL);
}

// Without TVS_LINESATROOT a top-level item gets no connector cell. A's indent is only its image,
// so the image fills 0 to 15 where a cell would be.
TEST(TreePrinter, TopItemWithoutLinesAtRootHasNoCell)
{
    SmallTree t;
    t.setStyle(kButtons | kLines);
    qvs_image_list images = twoImages();
    TreeViewSetImageList(&t.tree, &images, TVSIL_NORMAL);
    CTreePrinter printer;
    QImage image = whiteImage(300, 16);
    {
        QPainter dc(&image);
        printer.PrintItem(&t.tree, t.a, &dc, RECT{0, 0, 300, 16}, nullptr);
    }
    // indent 1 (the image): image in 0..15, nothing drawn as a connector.
    EXPECT_EQ(image.pixelColor(8, 8), QColor(Qt::red));
    TreeViewSetImageList(&t.tree, nullptr, TVSIL_NORMAL);
}

// Without images the item's cell sits right before its text, inside the line.
TEST(TreePrinter, WithoutImagesTheCellIsJustLeftOfTheText)
{
    SmallTree t;
    t.setStyle(kButtons | kLines | kRoot);
    // A collapsed item with children gives shape 2, the box with a plus and a line up.
    t.a->setExpanded(false);
    CTreePrinter printer;
    QImage image = whiteImage(300, 16);
    {
        QPainter dc(&image);
        printer.PrintItem(&t.tree, t.a, &dc, RECT{0, 0, 300, 16}, nullptr);
    }
    // Text at 16 + 4; the cell is 0..15 (dx 3, dy 4): box from x 3 to 12, y 4 to 12.
    EXPECT_TRUE(inked(image, 3, 8));
    EXPECT_TRUE(inked(image, 12, 8));
    EXPECT_TRUE(inked(image, 7, 5)) << "plus sign of a collapsed item";
    EXPECT_TRUE(inked(image, 7, 0)) << "line up: A has a next sibling";
}

TEST(TreePrinter, DibsOfBitmapsAndImages)
{
    SmallTree t;
    CTreePrinter printer;
    QImage bitmap(4, 3, QImage::Format_RGB32);
    bitmap.fill(Qt::green);
    // Compression value 3 is refused with nullptr, so only BI_RGB output is accepted.
    EXPECT_EQ(printer.BitmapToDib(&bitmap, 3 /* BI_BITFIELDS */, nullptr), nullptr);
    EXPECT_EQ(printer.BitmapToDib(nullptr, BI_RGB, nullptr), nullptr);
    // The caller owns the returned handle, and this test releases it with globalFree.
    HGLOBAL dib = printer.BitmapToDib(&bitmap, BI_RGB, nullptr);
    ASSERT_NE(dib, nullptr);
    BITMAPINFOHEADER info{};
    ASSERT_TRUE(Dib_Info(dib, &info));
    EXPECT_EQ(info.biWidth, 4);
    // In a DIB header the sign of biHeight gives the row order, so only its size is checked.
    EXPECT_EQ(std::abs(info.biHeight), 3);
    EXPECT_EQ(info.biCompression, BI_RGB);
    platform::globalFree(dib);

    qvs_image_list images = twoImages();
    // The list holds two images, so index 2 is past its end.
    EXPECT_EQ(printer.ImageToDib(&t.tree, &images, 2, nullptr), nullptr) << "index out of range";
    EXPECT_EQ(printer.ImageToDib(&t.tree, nullptr, 0, nullptr), nullptr);
    // Image 1, the blue one, comes back as a 16-unit-wide DIB, matching the list's imageSize.
    dib = printer.ImageToDib(&t.tree, &images, 1, nullptr);
    ASSERT_NE(dib, nullptr);
    ASSERT_TRUE(Dib_Info(dib, &info));
    EXPECT_EQ(info.biWidth, 16);
    platform::globalFree(dib);
}

}  // namespace
