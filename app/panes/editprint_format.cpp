// Formatting the editor's text page by page: a copy of the document laid out with the printer's
// fonts at the text rectangle's width, cut into pages at line boundaries, and drawn band by band
// onto a painter whose world unit is twips. The copy is cached on the editor between pages, as
// the rich edit control kept its formatting, and freed by a call without a range.
#include "app/panes/editprint.h"
#include "app/panes/rtfeditor_formats.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr char kCacheName[] = "qv_rtf_page_layout";

// The editor's page layout: the copy and what it was laid out for, and the last measured band.
class PageLayoutCache : public QObject {
public:
    explicit PageLayoutCache(QObject* parent) : QObject(parent) { setObjectName(kCacheName); }

    QTextDocument* doc = nullptr;        // child of the cache
    const QTextDocument* source = nullptr;
    int revision = -1;
    QPaintDevice* target = nullptr;
    int widthTwips = -1;
    // The band measured last, in the copy's device pixels.
    QPainter* painter = nullptr;
    RECT rc{};
    qreal top = 0;
    qreal bottom = 0;
    bool band = false;
};

PageLayoutCache* cacheOf(QTextEdit* edit)
{
    return static_cast<PageLayoutCache*>(
        edit->findChild<QObject*>(kCacheName, Qt::FindDirectChildrenOnly));
}

int dpiX(QPaintDevice* d)
{
    return d ? std::max(1, d->logicalDpiX()) : 96;
}
int dpiY(QPaintDevice* d)
{
    return d ? std::max(1, d->logicalDpiY()) : 96;
}

// The copy laid out for the target at the width, re-made when the text or the target changed.
PageLayoutCache* layoutFor(QTextEdit* edit, QPaintDevice* target, int widthTwips)
{
    PageLayoutCache* cache = cacheOf(edit);
    if (!cache)
        cache = new PageLayoutCache(edit);
    const QTextDocument* source = edit->document();
    if (cache->doc && cache->source == source && cache->revision == source->revision() &&
        cache->target == target && cache->widthTwips == widthTwips)
        return cache;
    delete cache->doc;
    cache->doc = source->clone(cache);
    richedit::registerItemHandlers(cache->doc);
    cache->doc->setDocumentMargin(0);
    cache->doc->documentLayout()->setPaintDevice(target);
    cache->doc->setTextWidth(qreal(widthTwips) * dpiX(target) / 1440.0);
    cache->source = source;
    cache->revision = source->revision();
    cache->target = target;
    cache->widthTwips = widthTwips;
    cache->band = false;
    return cache;
}

struct LineBox {
    int start;    // document position of the line's first character
    qreal top;
    qreal bottom;
};

// The lines of the copy from the one that holds position pos on, in order.
template <typename Visit>
void forLinesFrom(QTextDocument* doc, int pos, Visit visit)
{
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    bool started = false;
    for (QTextBlock block = doc->findBlock(pos); block.isValid(); block = block.next()) {
        const QTextLayout* tl = block.layout();
        if (!tl)
            continue;
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            const int start = block.position() + line.textStart();
            const int end = start + std::max(1, line.textLength());
            if (!started && end <= pos && i + 1 < tl->lineCount())
                continue;
            started = true;
            const qreal top = origin.y() + line.y();
            if (!visit(LineBox{start, top, top + line.height()}))
                return;
        }
    }
}

void drawBand(PageLayoutCache* cache, QPainter* painter, const RECT& rc)
{
    QPaintDevice* target = cache->target;
    const qreal width = cache->doc->textWidth();
    painter->save();
    painter->translate(rc.left, rc.top);
    painter->scale(1440.0 / dpiX(target), 1440.0 / dpiY(target));
    painter->translate(0, -cache->top);
    const QRectF clip(0, cache->top, width, cache->bottom - cache->top);
    painter->setClipRect(clip, Qt::IntersectClip);
    // The layout draws every line that touches its clip; a clip drawn in by half a pixel keeps
    // the neighbouring pages' lines out, also from a PDF file where a clipped line would still
    // be written.
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip.adjusted(0, 0.5, 0, -0.5);
    context.palette.setColor(QPalette::Text, Qt::black);
    cache->doc->documentLayout()->draw(painter, context);
    painter->restore();
}

}  // namespace

LONG RtfFormatRange(QTextEdit* edit, BOOL render, const FORMATRANGE* fr)
{
    if (!edit)
        return 0;
    if (!fr) {
        delete cacheOf(edit);
        return 0;
    }
    QPaintDevice* target = fr->hdcTarget ? fr->hdcTarget : (fr->hdc ? fr->hdc->device() : nullptr);
    if (!target)
        return fr->chrg.cpMin;
    const LONG length = RtfGetTextLength(edit);
    const LONG end = fr->chrg.cpMax < 0 ? length : std::min(fr->chrg.cpMax, length);
    const LONG start = fr->chrg.cpMin;
    if (start < 0 || start > end)
        return start;

    PageLayoutCache* cache = layoutFor(edit, target, std::max(0, int(fr->rc.right - fr->rc.left)));
    const qreal pageHeight = qreal(fr->rc.bottom - fr->rc.top) * dpiY(target) / 1440.0;
    bool first = true;
    qreal top = 0;
    qreal bottom = 0;
    LONG next = end + 1;
    forLinesFrom(cache->doc, start, [&](const LineBox& line) {
        if (!first && line.start >= end) {
            next = end + 1;
            return false;
        }
        if (first)
            top = line.top;
        if (line.bottom - top > pageHeight) {
            next = first ? start : line.start;
            return false;
        }
        bottom = line.bottom;
        first = false;
        return true;
    });

    cache->painter = fr->hdc;
    cache->rc = fr->rc;
    cache->top = top;
    cache->bottom = bottom;
    cache->band = next != start;
    if (render && cache->band && fr->hdc)
        drawBand(cache, fr->hdc, fr->rc);
    return next;
}

BOOL RtfDisplayBand(QTextEdit* edit, const RECT* rect)
{
    PageLayoutCache* cache = edit ? cacheOf(edit) : nullptr;
    if (!cache || !cache->band || !cache->painter || !rect)
        return FALSE;
    drawBand(cache, cache->painter, *rect);
    return TRUE;
}
