// CTreePrinter: draws a tree pane onto a painter one item per line, as the tree shows it: a
// square cell per level with connector lines and expand buttons drawn as vectors, the item's
// image scaled to the line height, then its text. The main view prints the tree with it.
#pragma once

#include "common/qvs_common.h"
#include "platform/types.h"

#include <QList>
#include <QRgb>

class QImage;
class QPainter;
class QTreeWidget;
class QWidget;

class CTreePrinter {
public:
    CTreePrinter() = default;
    virtual ~CTreePrinter() = default;

    // The tree styles the drawing follows. A tree carries them in its "qvTreeStyle" property;
    // without it a tree has buttons and lines, and lines at the root while it decorates the root.
    enum : DWORD { TVS_HASBUTTONS = 0x1, TVS_HASLINES = 0x2, TVS_LINESATROOT = 0x4 };
    static DWORD GetTreeStyle(const QTreeWidget* tree);

    // Connector shapes of one cell (see DrawConnector).
    enum : int {
        ShapeNone = 0,
        ShapeCollapsedLast = 1,   // box with plus; stub to the right
        ShapeCollapsedNext = 2,   // box with plus; stub, line up
        ShapeExpandedLast = 3,    // box with minus; stub, line up
        ShapeExpandedNext = 4,    // box with minus; stub, line up, line down
        ShapeLeafLast = 5,        // line from the top to the middle and on to the right edge
        ShapeLeafNext = 6,        // line from the top to the bottom, and middle to right edge
        ShapeAncestorNext = 7,    // line from the top to the bottom
    };

    // The item after item in pre-order, collapsed branches included; NULL at the end or for NULL.
    HTREEITEM GetNextPrintItem(QTreeWidget* tree, HTREEITEM item);
    // Draws the item into the line rectangle: connector cells, image, text (the painter's font,
    // pen colour and background mode). view is the window the image is converted for.
    void PrintItem(QTreeWidget* tree, HTREEITEM item, QPainter* dc, RECT line, QWidget* view);
    // The shape of column's cell on item's line; column is the item itself or one of its
    // ancestors.
    int GetConnectorShape(QTreeWidget* tree, HTREEITEM item, HTREEITEM column);
    // Draws the shape into the cell in the window text colour; the lines around the buttons
    // only while the tree has lines.
    void DrawConnector(QTreeWidget* tree, QPainter* dc, RECT cell, int shape);
    // Image index of the list drawn on the tree's background as a packed DIB (header, bits) in a
    // global block the caller frees with platform::globalFree; NULL on failure.
    HGLOBAL ImageToDib(QTreeWidget* tree, HIMAGELIST images, int index, QWidget* view);
    // A packed BI_RGB DIB of the bitmap (palette used for indexed depths, NULL: a default one);
    // NULL for BI_BITFIELDS, another compression or no bitmap. The caller frees it.
    HGLOBAL BitmapToDib(const QImage* bitmap, DWORD compression, const QList<QRgb>* palette);

    // The number of items of the tree, collapsed branches included.
    static int CountTreeItems(const QTreeWidget* tree);
    // The tree's normal image list; NULL when it has none.
    static HIMAGELIST GetNormalImageList(QTreeWidget* tree);
};
