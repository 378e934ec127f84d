/*
 * Prints a tree widget line by line, in the look of a classic tree view. A caller walks the items
 * with GetNextPrintItem, which visits every existing child whether or not it is expanded, and
 * hands each item to PrintItem with one line rectangle. PrintItem indents by depth and draws one
 * square connector cell per level, from the item outward; GetConnectorShape picks each cell's
 * shape and DrawConnector draws it. It then draws the elided text and finally the item's image,
 * which ImageToDib and BitmapToDib turn into a packed DIB that is stretched to the line height and
 * freed at once. The style from GetTreeStyle decides whether cells, buttons and lines appear.
 */
#include "app/control/ctreeprinter.h"

#include "app/control/syscolors.h"
#include "platform/globalmem.h"

#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>
#include <QVariant>

#include <cstdlib>

namespace {

// BitmapToDib refuses this compression value and returns NULL for it.
constexpr DWORD kBiBitfields = 3;

// Computes a*b/c in 64 bits, rounding half away from zero; a zero divisor gives -1. Example:
// 4*110/96 is 4.58, and (440+48)/96 gives 5; -10/4 is -2.5, and (-10-2)/4 gives -3.
int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long p = static_cast<long long>(a) * b;
    const long long half = std::llabs(c) / 2;
    return static_cast<int>(((p < 0) != (c < 0)) ? (p - half) / c : (p + half) / c);
}

// An item counts as having children when it has loaded ones or forces the indicator, so an
// unloaded branch still gets a button.
bool hasChildren(const QTreeWidgetItem* item)
{
    return item->childCount() > 0 ||
           item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

bool hasNextSibling(QTreeWidget* tree, const QTreeWidgetItem* item)
{
    // Top-level items have no parent, so their siblings are looked up under the invisible root.
    const QTreeWidgetItem* home = item->parent() ? item->parent() : tree->invisibleRootItem();
    const int row = home->indexOfChild(const_cast<QTreeWidgetItem*>(item));
    return row >= 0 && row + 1 < home->childCount();
}

QTreeWidgetItem* nextSibling(QTreeWidget* tree, QTreeWidgetItem* item)
{
    QTreeWidgetItem* home = item->parent() ? item->parent() : tree->invisibleRootItem();
    const int row = home->indexOfChild(item);
    return row >= 0 && row + 1 < home->childCount() ? home->child(row + 1) : nullptr;
}

int depthOf(const QTreeWidgetItem* item)
{
    // Top-level items have depth 0.
    int depth = 0;
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        ++depth;
    return depth;
}

// A GDI line from (x1, y1) to (x2, y2) with its last pixel left out; only straight lines occur.
void lineTo(QPainter* dc, int x1, int y1, int x2, int y2)
{
    // Without this, sx and sy would both be 0, and drawLine would paint one pixel where a GDI line
    // paints none.
    if (x1 == x2 && y1 == y2)
        return;
    // Stepping back one pixel toward the start drops the end point: (0,5) to (4,5) paints x 0
    // through 3.
    const int sx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
    const int sy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
    dc->drawLine(x1, y1, x2 - sx, y2 - sy);
}

// The index of the image the item shows in the list: its own image number, or for an image the
// owner answers when asked, the list's image that the tree shows for it.
int shownImageIndex(QTreeWidget* tree, HTREEITEM item, HIMAGELIST images)
{
    const int index = TreeViewGetNodeImage(tree, item);
    // A non-negative number from the library wins; without a list there is nothing to match
    // against.
    if (index >= 0 || !images)
        return index;
    const QVariant shown = item->data(0, Qt::DecorationRole);
    if (!shown.canConvert<QIcon>())
        return -1;
    // Icons are matched by cache key, so only an icon that shares a list entry's data is found;
    // otherwise the result is -1.
    const qint64 key = shown.value<QIcon>().cacheKey();
    for (int i = 0; i < images->icons.size(); ++i) {
        if (images->icons.at(i).cacheKey() == key)
            return i;
    }
    return -1;
}

// Draws the packed DIB stretched into the square (x, y, size, size).
void stretchDib(QPainter* dc, HGLOBAL dib, int x, int y, int size)
{
    BITMAPINFOHEADER info{};
    if (!Dib_Info(dib, &info) || info.biWidth <= 0 || info.biHeight == 0 || size <= 0)
        return;
    const int width = info.biWidth;
    // A negative biHeight marks a top-down DIB, so its magnitude is the row count.
    const int height = std::abs(info.biHeight);
    dc->save();
    dc->translate(x, y);
    // Dib_Blt is given the DIB's own size, and this scale maps it onto size by size; a 32x16 image
    // into size 16 scales by 0.5 and 1, squeezing it into the square.
    dc->scale(double(size) / width, double(size) / height);
    Dib_Blt(dc, 0, 0, width, height, dib, 0, 0, SRCCOPY);
    dc->restore();
}

}  // namespace

DWORD CTreePrinter::GetTreeStyle(const QTreeWidget* tree)
{
    if (!tree)
        return 0;
    const QVariant style = tree->property("qvTreeStyle");
    // A set property wins over the default, even when it holds 0.
    if (style.isValid())
        return style.toUInt();
    return TVS_HASBUTTONS | TVS_HASLINES | (tree->rootIsDecorated() ? DWORD(TVS_LINESATROOT) : DWORD(0));
}

int CTreePrinter::CountTreeItems(const QTreeWidget* tree)
{
    if (!tree)
        return 0;
    int count = 0;
    // The iterator visits every item, expanded or not.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        ++count;
    return count;
}

HIMAGELIST CTreePrinter::GetNormalImageList(QTreeWidget* tree)
{
    if (!tree)
        return nullptr;
    // The tree-view functions answer which list a tree has only when it is replaced: take it
    // away and give it back, keeping the size the tree shows its images in.
    const QSize iconSize = tree->iconSize();
    HIMAGELIST list = TreeViewSetImageList(tree, nullptr, TVSIL_NORMAL);
    // Only a non-NULL list is put back, and the icon size is restored after it.
    if (list) {
        TreeViewSetImageList(tree, list, TVSIL_NORMAL);
        tree->setIconSize(iconSize);
    }
    return list;
}

HTREEITEM CTreePrinter::GetNextPrintItem(QTreeWidget* tree, HTREEITEM item)
{
    if (!tree || !item)
        return nullptr;
    // Walks the children that exist: an item may show a button for children not loaded yet.
    if (item->childCount() > 0)
        return item->child(0);
    // Climbs from the item: the first item, itself or an ancestor, that has a later sibling yields
    // that sibling. The last child of the last top-level item ends the walk with NULL.
    for (QTreeWidgetItem* p = item; p; p = p->parent()) {
        if (QTreeWidgetItem* next = nextSibling(tree, p))
            return next;
    }
    return nullptr;
}

int CTreePrinter::GetConnectorShape(QTreeWidget* tree, HTREEITEM item, HTREEITEM column)
{
    if (!tree || !item || !column)
        return ShapeNone;
    // Example: a collapsed item with children and a later sibling, in a tree with buttons and
    // lines, gets ShapeCollapsedNext in its own cell. An ancestor's column gets a through line
    // only when that ancestor has a later sibling.
    const DWORD style = GetTreeStyle(tree);
    const bool buttons = style & TVS_HASBUTTONS;
    const bool lines = style & TVS_HASLINES;
    const bool own = column == item;
    const bool children = hasChildren(item);
    const bool next = hasNextSibling(tree, item);
    const bool expanded = item->isExpanded();
    if (buttons && lines) {
        if (!own)
            return hasNextSibling(tree, column) ? ShapeAncestorNext : ShapeNone;
        if (children) {
            if (next)
                return expanded ? ShapeExpandedNext : ShapeCollapsedNext;
            return expanded ? ShapeExpandedLast : ShapeCollapsedLast;
        }
        return next ? ShapeLeafNext : ShapeLeafLast;
    }
    // With buttons but no lines, only the item's own box is drawn, as a Last shape so that no line
    // leaves it.
    if (buttons) {
        if (own && children)
            return expanded ? ShapeExpandedLast : ShapeCollapsedLast;
        return ShapeNone;
    }
    if (lines) {
        if (own)
            return next ? ShapeLeafNext : ShapeLeafLast;
        return hasNextSibling(tree, column) ? ShapeAncestorNext : ShapeNone;
    }
    return ShapeNone;
}

void CTreePrinter::DrawConnector(QTreeWidget* tree, QPainter* dc, RECT cell, int shape)
{
    if (!dc || shape == ShapeNone)
        return;
    // For a 16-pixel cell (r - l = 15), dx is 3 and mx is l + 7, so the box runs from l+3 to r-3
    // and leaves a 3-pixel margin for the joining lines.
    const int l = cell.left, t = cell.top, r = cell.right, b = cell.bottom;
    const int dx = (r - l) / 4;
    const int dy = (b - t) / 4;
    const int mx = l + (r - l) / 2;
    const int my = t + (b - t) / 2;
    const QColor colour = SysQColor(SysColor::WindowText);
    const bool lines = GetTreeStyle(tree) & TVS_HASLINES;

    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, false);
    dc->setBrush(Qt::NoBrush);
    QPen thin(colour, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    // A non-cosmetic 1-unit pen scales with the painter's transform, so connectors thicken with a
    // printer's scale.
    thin.setCosmetic(false);
    dc->setPen(thin);

    // Shapes 1 through 4 are the buttons.
    if (shape >= ShapeCollapsedLast && shape <= ShapeExpandedNext) {
        lineTo(dc, l + dx, t + dy, r - dx, t + dy);
        lineTo(dc, r - dx, t + dy, r - dx, b - dy);
        lineTo(dc, r - dx, b - dy, l + dx, b - dy);
        lineTo(dc, l + dx, b - dy, l + dx, t + dy);
        if (lines) {
            // The stub to the right joins the image or text column. The line up is drawn for every
            // button shape except CollapsedLast, and the line down only for ExpandedNext.
            lineTo(dc, r - dx, my, r, my);
            if (shape != ShapeCollapsedLast)
                lineTo(dc, mx, t, mx, t + dy);
            if (shape == ShapeExpandedNext)
                lineTo(dc, mx, b - dy, mx, b);
        }
        // The sign uses a 3-unit round pen: the horizontal bar for every button, and the vertical
        // bar only for shapes 1 and 2, which makes a plus.
        dc->setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        lineTo(dc, l + dx, my, r - dx, my);
        if (shape <= ShapeCollapsedNext)
            lineTo(dc, mx, t + dy, mx, b - dy);
    } else if (shape == ShapeLeafLast) {
        lineTo(dc, mx, t, mx, my);
        lineTo(dc, mx, my, r, my);
    } else if (shape == ShapeLeafNext) {
        lineTo(dc, mx, t, mx, b);
        lineTo(dc, mx, my, r, my);
    } else if (shape == ShapeAncestorNext) {
        lineTo(dc, mx, t, mx, b);
    }
    dc->restore();
}

HGLOBAL CTreePrinter::BitmapToDib(const QImage* bitmap, DWORD compression, const QList<QRgb>* palette)
{
    if (!bitmap || bitmap->isNull() || compression == kBiBitfields)
        return nullptr;
    return Dib_FromBitmap(bitmap, compression, 0, palette);
}

HGLOBAL CTreePrinter::ImageToDib(QTreeWidget* tree, HIMAGELIST images, int index, QWidget*)
{
    if (!tree || !images || index < 0 || index >= images->icons.size())
        return nullptr;
    QSize size = images->imageSize.isValid() ? images->imageSize : tree->iconSize();
    if (!size.isValid() || size.isEmpty())
        return nullptr;
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return nullptr;
    image.fill(tree->palette().color(QPalette::Base));
    {
        QPainter painter(&image);
        images->icons.at(index).paint(&painter, QRect(QPoint(0, 0), size));
    }
    return BitmapToDib(&image, BI_RGB, nullptr);
}

void CTreePrinter::PrintItem(QTreeWidget* tree, HTREEITEM item, QPainter* dc, RECT line, QWidget* view)
{
    if (!tree || !item || !dc)
        return;
    HIMAGELIST images = GetNormalImageList(tree);
    const int h = line.bottom - line.top;
    const DWORD style = GetTreeStyle(tree);

    // Example: depth 2, with lines at root and with images, gives indent 4: three connector cells
    // (item, parent, top-level item) plus the image column left of the text.
    int indent = depthOf(item);
    if (style & TVS_LINESATROOT)
        ++indent;
    if (images)
        ++indent;
    line.left += h * indent;

    if (style & (TVS_HASBUTTONS | TVS_HASLINES)) {
        // The item's own cell lies left of its image, or left of its text when the tree has no
        // images.
        const int right = images ? line.left - h - 1 : line.left - 1;
        RECT cell{right - h + 1, line.top, right, line.bottom};
        for (QTreeWidgetItem* p = item; p; p = p->parent()) {
            // Without root lines the top-level ancestor gets no cell, which matches the indent
            // that left it out.
            if (!p->parent() && !(style & TVS_LINESATROOT))
                break;
            DrawConnector(tree, dc, cell, GetConnectorShape(tree, item, p));
            cell.left -= h;
            cell.right -= h;
        }
    }

    // Uses a 4-pixel gap at 96 DPI, scaled to the device: a 600-DPI printer gives 4*600/96 = 25.
    const int gap = mulDiv(4, dc->device() ? dc->device()->logicalDpiX() : 96, 96);
    const QRect textRect(line.left + gap, line.top, line.right - line.left - gap, h);
    if (textRect.width() > 0) {
        const QFontMetrics metrics(dc->font(), dc->device());
        // Text that is too wide is cut with an ellipsis so that it stays inside the line.
        const QString text = metrics.elidedText(item->text(0), Qt::ElideRight, textRect.width(),
                                                Qt::TextSingleLine);
        dc->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }

    if (images) {
        const int index = shownImageIndex(tree, item, images);
        if (index >= 0) {
            if (HGLOBAL dib = ImageToDib(tree, images, index, view)) {
                // The image sits in the column just left of the text's indent, a square of the
                // line height, and its DIB is freed right after drawing.
                stretchDib(dc, dib, line.left - h, line.top, h);
                platform::globalFree(dib);
            }
        }
    }
}
