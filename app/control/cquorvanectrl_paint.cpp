// Painting of the control's own area (margin, captions, splitter bands, pane frames), the caption
// texts, and the mouse: splitter drags, focusing panes through their captions, popup menus.
#include "app/control/cquorvanectrl.h"

#include "app/control/paneframes.h"
#include "app/control/splittertracker.h"
#include "app/control/syscolors.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

QRect toQRect(const RECT& r)
{
    return QRect(r.left, r.top, RectWidth(r), RectHeight(r));
}

// A 1-pixel frame just inside the rectangle, as FrameRect draws it.
void frameRect(QPainter* dc, const RECT& r, const QColor& color)
{
    if (IsRectEmpty(r))
        return;
    dc->fillRect(QRect(r.left, r.top, RectWidth(r), 1), color);
    dc->fillRect(QRect(r.left, r.bottom - 1, RectWidth(r), 1), color);
    dc->fillRect(QRect(r.left, r.top, 1, RectHeight(r)), color);
    dc->fillRect(QRect(r.right - 1, r.top, 1, RectHeight(r)), color);
}

// The caption gradient's colour i (0 to 63) for a pane colour.
QColor gradientColor(COLORREF pane, int i)
{
    switch (pane) {
    case 0xB9FAE3:
        return QColor(0xDF - i, 0xFE - i / 2, 0xEC - i);
    case 0xFFDDDD:
        return QColor(0xEA - i, 0xEA - i, 0xF2 - i);
    case 0xD7F6F5:
        return QColor(0xF6 - i, 0xF6 - i, 0xDB - 2 * i);
    default:
        return QColor(0xDF - i, 0xEC - i, 0xFE - i / 2);
    }
}

POINT toPoint(const QMouseEvent* e)
{
    QPoint p = e->position().toPoint();
    return POINT{p.x(), p.y()};
}

}  // namespace

// ---- Painting -----------------------------------------------------------------------------------

void CQuorvaneCtrl::paintEvent(QPaintEvent*)
{
    // Forwards to OnPaint, which ignores the event's region and always repaints the whole client
    // rectangle.
    OnPaint();
}

void CQuorvaneCtrl::OnPaint()
{
    // Nothing is drawn until m_bHasWindow is set, so a paint that arrives early leaves the widget
    // untouched.
    if (!m_bHasWindow)
        return;
    QPainter dc(this);
    DrawPanes(&dc, ClientRect());
}

// The third argument is ignored, so both overloads draw exactly what DrawPanes draws for the given
// rectangle.
void CQuorvaneCtrl::PaintPanes(QPainter* dc, const RECT& rect, const RECT*)
{
    DrawPanes(dc, rect);
}

void CQuorvaneCtrl::PaintPanes(QPainter* dc, const RECT& rect)
{
    DrawPanes(dc, rect);
}

// Draws up to two nested 1-pixel button-face frames and shrinks rect by one on every side after
// each frame, so the caller gets the inner area back. A rect narrower or shorter than 2 pixels is
// left alone; for example 10x6 becomes 8x4 and then 6x2.
void CQuorvaneCtrl::DrawFaceFrame(QPainter* dc, RECT& rect)
{
    const QColor face = SysQColor(SysColor::BtnFace);
    for (int step = 0; step < 2; ++step) {
        if (RectWidth(rect) >= 2 && RectHeight(rect) >= 2) {
            frameRect(dc, rect, face);
            rect = InflatedRect(rect, -1, -1);
        }
    }
}

void CQuorvaneCtrl::DrawCaptionGradient(QPainter* dc, const RECT& rect)
{
    const int h = RectHeight(rect);
    // In 16- or 256-colour display modes, or when the pane colour is the system window colour, the
    // caption gets a flat button-face fill instead of the gradient.
    if (qv_GetNumberOfSysColors() == 16 || qv_GetNumberOfSysColors() == 256 ||
        m_crPane == SysColorRef(SysColor::Window)) {
        dc->fillRect(toQRect(rect), SysQColor(SysColor::BtnFace));
        return;
    }
    // The 64 ramp colours are computed once here rather than once per row.
    QColor colors[64];
    for (int i = 0; i < 64; ++i)
        colors[i] = gradientColor(m_crPane, i);
    // The row just below the caption is painted too; the pane frame covers it.
    for (int y = rect.top; y <= rect.bottom; ++y) {
        // Rows map onto the ramp in proportion to y over h + 1. std::min caps the index at 63, and
        // std::max below keeps a negative index at colour 0.
        int index = std::min(63, y * 63 / (h + 1));
        dc->fillRect(QRect(rect.left, y, std::max(0, RectWidth(rect)), 1),
                     colors[std::max(0, index)]);
    }
}

void CQuorvaneCtrl::DrawCaptionText(QPainter* dc, const RECT& r, const QString& text, uint32_t,
                                    const QFont& font, BOOL leftAligned)
{
    // Empty text, or a rectangle under 2 pixels tall, draws nothing.
    if (text.isEmpty() || RectHeight(r) < 2)
        return;
    // save and restore keep this call's font, pen and clip changes from leaking into the rest of
    // DrawPanes.
    dc->save();
    dc->setFont(font);
    const QFontMetrics fm(font);
    const int textWidth = fm.horizontalAdvance(text);
    const int textHeight = fm.height();
    int x;
    // Left-aligned text starts 4 pixels in. Centred text sits at half the free width, but never
    // left of that 4-pixel indent and never past r.right. For example, width 100, text 60 and left
    // 0 give x = 20.
    if (leftAligned)
        x = std::min(r.left + 4, r.right);
    else
        x = std::max(r.left + 4, std::min(r.left + (RectWidth(r) - textWidth) / 2, r.right));
    // Text taller than the rectangle is pinned to the top rather than rising above it.
    const int y = std::max(r.top + (RectHeight(r) - textHeight) / 2, r.top);
    // A white copy one pixel down and right gives the text its engraved look.
    dc->setClipRect(toQRect(r).translated(1, 1));
    dc->setPen(Qt::white);
    // drawText places text by its baseline, so the ascent is added to the top-based y.
    dc->drawText(x + 1, y + 1 + fm.ascent(), text);
    dc->setClipRect(toQRect(r));
    dc->setPen(SysQColor(SysColor::BtnText));
    dc->drawText(x, y + fm.ascent(), text);
    dc->restore();
}

// With no second text outside the tree slot, the first text fills the whole rect in the plain
// font. Otherwise the rect is split in half: the first text goes above in font 0x4 and the second
// goes below in the plain font. With no first text outside the tree slot, only the second text is
// drawn, filling the rect.
void CQuorvaneCtrl::DrawSlotCaptions(QPainter* dc, const RECT& textRect, uint32_t slot)
{
    QString first, second;
    GetSlotCaption(slot, first, FALSE);
    GetSlotCaption(slot, second, TRUE);
    const bool treeSlot = slot == GetPaneSlot(PaneKindTree);
    const QFont plain = m_captionFonts.GetFont(0);
    if (second.isEmpty() && !treeSlot) {
        DrawCaptionText(dc, textRect, first, slot, plain, TRUE);
        return;
    }
    const QFont underlined = m_captionFonts.GetFont(0x4);
    if (!first.isEmpty() || treeSlot) {
        RECT upper = textRect, lower = textRect;
        // Both halves share the middle line: top 10 and height 20 give upper 10 to 20 and lower 20
        // to 30.
        upper.bottom = lower.top = textRect.top + RectHeight(textRect) / 2;
        DrawCaptionText(dc, lower, second, slot, plain, TRUE);
        DrawCaptionText(dc, upper, first, slot, underlined, TRUE);
    } else {
        DrawCaptionText(dc, textRect, second, slot, plain, TRUE);
    }
}

// Paints in this order: the outer button-face border, the caption backgrounds and texts, the tree
// image, the document button, the splitter bands, and finally the pane frames drawn over them.
void CQuorvaneCtrl::DrawPanes(QPainter* dc, const RECT& c)
{
    const QColor face = SysQColor(SysColor::BtnFace);
    // Drawn only when the area is more than 6 wide and 2 tall. The second and third frames are
    // each a pixel narrower on both sides at full height, so the sides get 3-pixel borders while
    // the top and bottom rows are drawn over each time.
    if (RectWidth(c) > 6 && RectHeight(c) > 2) {
        frameRect(dc, c, face);
        frameRect(dc, RECT{c.left + 1, c.top, c.right - 1, c.bottom}, face);
        frameRect(dc, RECT{c.left + 2, c.top, c.right - 2, c.bottom}, face);
    }

    const uint32_t docSlot = GetPaneSlot(PaneKindDocument);
    RECT button;
    const bool hasButton = GetDocButtonRect(c, button, TRUE);
    // In the document's slot the caption text starts right of the document button, so the two do
    // not overlap.
    auto textRectOf = [&](RECT r, uint32_t slot) {
        if (hasButton && docSlot == slot)
            r.left = button.right;
        return r;
    };

    RECT caption;
    if (GetCaptionRect(c, &caption, PaneSlotLeft)) {
        // The left caption's gradient runs from m_rcLeftCaption to one pixel into the column
        // splitter. If the splitter lies left of the caption's start, left is pulled to right, so
        // the band has zero width instead of a negative one.
        RECT back = m_rcLeftCaption;
        back.right = m_rcColumnSplitter.left + 1;
        back.left = std::min(back.left, back.right);
        DrawCaptionGradient(dc, back);
        DrawSlotCaptions(dc, textRectOf(caption, PaneSlotLeft), PaneSlotLeft);
    }
    RECT treeImage;
    // The large tree image is drawn only when some slot holds the tree pane and GetTreeImageRect
    // reports a rectangle.
    if (GetPaneSlot(PaneKindTree) && GetTreeImageRect(c, treeImage, TRUE))
        m_imlTreeLarge.DrawCurrent(dc, &treeImage, -1);
    // The second and bottom captions get face frames instead of a gradient. DrawFaceFrame shrinks
    // text, so their captions are drawn inside those frames.
    for (uint32_t slot : {PaneSlotSecond, PaneSlotBottom}) {
        if (GetCaptionRect(c, &caption, slot)) {
            RECT text = textRectOf(caption, slot);
            DrawFaceFrame(dc, text);
            DrawSlotCaptions(dc, text, slot);
        }
    }
    // The button area is framed and then its inside is filled with button face; the copy keeps
    // button intact for textRectOf.
    if (hasButton) {
        RECT r = button;
        DrawFaceFrame(dc, r);
        dc->fillRect(toQRect(r), face);
    }

    // A pane colour equal to the system window colour gives the splitter bands the button face,
    // matching the flat caption case; any other colour uses m_brPane.
    const QBrush band = m_crPane == SysColorRef(SysColor::Window) ? QBrush(face) : m_brPane;
    if (RectWidth(m_rcColumnSplitter) > 0)
        dc->fillRect(toQRect(m_rcColumnSplitter), band);
    if (RectHeight(m_rcRowSplitter) > 0)
        dc->fillRect(toQRect(m_rcRowSplitter), band);

    const uint32_t tableSlot = GetPaneSlot(PaneKindTable);
    auto sunken = [&](const RECT& r, bool flat) {
        Draw3DFrame(dc, r.left, r.top, r.right, r.bottom, flat, FALSE, 1);
    };
    // The pane holding the table gets flat set. For the left slot this applies only when
    // PaneSlotSecond is not in m_dwPaneStyle.
    sunken(m_rcLeftPane, tableSlot == PaneSlotLeft && !(m_dwPaneStyle & PaneSlotSecond));
    sunken(m_rcSecondPane, tableSlot == PaneSlotSecond);
    // A bottom slot holding the document gets button-face frames instead of Draw3DFrame. The local
    // copy keeps m_rcBottomPane from being shrunk.
    if (docSlot == PaneSlotBottom) {
        RECT r = m_rcBottomPane;
        DrawFaceFrame(dc, r);
    } else {
        sunken(m_rcBottomPane, tableSlot == PaneSlotBottom);
    }
}

// ---- Captions -----------------------------------------------------------------------------------

void CQuorvaneCtrl::InvalidateCaption(uint32_t kind)
{
    uint32_t slot = GetPaneSlot(kind);
    RECT r;
    // Invalidates only when the kind has a slot, that slot has a window, and a caption rectangle
    // exists; otherwise the call does nothing.
    if (slot && GetSlotWindow(slot) && GetCaptionRect(ClientRect(), &r, slot))
        InvalidatePaneArea(r);
}

void CQuorvaneCtrl::ClearCaptions()
{
    // Empty text always passes storeCaption, so each caption is invalidated when
    // InvalidateCaption's conditions hold.
    SetTreeCaption(QString());
    SetTreeCaption2(QString());
    SetTablePaneCaption(QString());
    SetDocPaneCaption(QString());
}

namespace {

// Stores the text; false when it equals a non-empty stored text, so that nothing repaints.
bool storeCaption(QString& stored, const QString& text)
{
    // Empty text is always stored and repaints, even when the stored text is already empty. A
    // repeated non-empty text is skipped: "A" then "A" repaints once, while "" then "" repaints
    // twice.
    if (!text.isEmpty() && !stored.isEmpty() && text == stored)
        return false;
    stored = text;
    return true;
}

}  // namespace

void CQuorvaneCtrl::SetTreeCaptionTitle(const QString& text)
{
    SetTreeCaption(text);
}

void CQuorvaneCtrl::SetTreeCaptionText(const QString& text)
{
    SetTreeCaption2(text);
}

void CQuorvaneCtrl::SetDocCaptionText(const QString& text)
{
    SetDocPaneCaption(text);
}

void CQuorvaneCtrl::SetTreeCaption(const QString& text)
{
    if (storeCaption(m_strTreeCaption, text))
        InvalidateCaption(PaneKindTree);
}

void CQuorvaneCtrl::SetTreeCaption2(const QString& text)
{
    // Both tree texts repaint the same caption, the tree pane's.
    if (storeCaption(m_strTreeCaption2, text))
        InvalidateCaption(PaneKindTree);
}

void CQuorvaneCtrl::SetTablePaneCaption(const QString& text)
{
    if (storeCaption(m_strTableCaption, text))
        InvalidateCaption(PaneKindTable);
}

void CQuorvaneCtrl::SetDocPaneCaption(const QString& text)
{
    if (storeCaption(m_strDocCaption, text))
        InvalidateCaption(PaneKindDocument);
}

// ---- Splitters ----------------------------------------------------------------------------------

BOOL CQuorvaneCtrl::SetSplitterCursor(int kind)
{
    // Any kind other than TrackColumn and TrackRow returns FALSE and leaves the cursor unchanged,
    // so callers can fall back to their own cursor.
    if (kind == TrackColumn)
        setCursor(m_hColumnSplitCursor);
    else if (kind == TrackRow)
        setCursor(m_hRowSplitCursor);
    else
        return FALSE;
    return TRUE;
}

int CQuorvaneCtrl::HitTestSplitter(int x, int y) const
{
    const POINT p{x, y};
    // The row band is tested first, so where the bands overlap the row splitter wins. A band with
    // no height is never hit.
    if (RectHeight(m_rcRowSplitter) > 0 && PtInRect(m_rcRowSplitter, p))
        return TrackRow;
    if (RectHeight(m_rcColumnSplitter) > 0 && PtInRect(m_rcColumnSplitter, p))
        return TrackColumn;
    return TrackNone;
}

BOOL CQuorvaneCtrl::OnSetCursor(QWidget* window, int, UINT mouseMessage, const POINT* at)
{
    // Only this widget is handled. Returns TRUE whenever window is this, falling back to the arrow
    // for mouseMessage 0 or a point off both bands.
    if (window != this)
        return FALSE;
    if (mouseMessage != 0) {
        POINT p;
        if (at) {
            p = *at;
        } else {
            // Without a given point, the current cursor position is mapped from screen to client
            // coordinates.
            QPoint q = mapFromGlobal(QCursor::pos());
            p = POINT{q.x(), q.y()};
        }
        if (SetSplitterCursor(HitTestSplitter(p.x, p.y)))
            return TRUE;
    }
    setCursor(Qt::ArrowCursor);
    return TRUE;
}

BOOL CQuorvaneCtrl::BeginSplitterTrack(int kind, const POINT* point)
{
    // A drag starts only for a real kind, with no drag already running, on a band of positive
    // size, and while keyboard focus is on the control or one of its descendants.
    if (kind == TrackNone || m_nTrackMode != TrackNone)
        return FALSE;
    const RECT& band = kind == TrackRow ? m_rcRowSplitter : m_rcColumnSplitter;
    if (RectWidth(band) <= 0 || RectHeight(band) <= 0)
        return FALSE;
    QWidget* focus = FocusedWindow();
    if (focus != this && !isAncestorOf(focus))
        return FALSE;
    POINT p;
    if (point) {
        p = *point;
    } else {
        QPoint q = mapFromGlobal(QCursor::pos());
        p = POINT{q.x(), q.y()};
    }
    m_rcTrack = band;
    // The grab point's distance into the band keeps the band from jumping under the mouse. A press
    // at x 205 on a band starting at 200 stores 5.
    m_nTrackOffset = kind == TrackColumn ? p.x - band.left : p.y - band.top;
    // The repaint runs synchronously before the tracker is inverted, so the inversion lands on
    // up-to-date pixels.
    repaint();
    // Another widget's mouse grab is released, so moves and the release come to this control.
    if (QWidget* grabber = QWidget::mouseGrabber(); grabber && grabber != this)
        grabber->releaseMouse();
    if (isVisible())
        grabMouse();
    // The tracker is drawn by inversion. Inverting the same rect again removes it, so every draw
    // is paired with an erase: on a move, a cancel or the drag's end.
    InvertTrackerRect(this, &m_rcTrack, 0);
    m_nTrackMode = kind;
    SetSplitterCursor(kind);
    return TRUE;
}

BOOL CQuorvaneCtrl::EndSplitterTrack(BOOL apply)
{
    if (m_nTrackMode != TrackColumn && m_nTrackMode != TrackRow)
        return FALSE;
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    // The tracker is erased before anything else changes. Without apply, only the grab and the
    // mode are reset.
    InvertTrackerRect(this, &m_rcTrack, 0);
    if (apply) {
        const bool column = m_nTrackMode == TrackColumn;
        // EndSplitterDragOf computes the new band and hidden-slot mask from the tracked rect. A
        // column drag also updates the tree-shown flag and the saved column splitter; a row drag
        // may first dock the document pane.
        const SplitterDragEnd e = EndSplitterDragOf(
            m_nTrackMode, m_rcTrack, column ? m_rcColumnSplitter : m_rcRowSplitter, ClientRect(),
            m_dwHiddenSlots, IsDocPaneFloating(), m_bTreePaneShown, m_rcSavedColumnSplitter);
        if (column) {
            m_rcColumnSplitter = e.band;
            m_bTreePaneShown = e.treePaneShown;
            m_rcSavedColumnSplitter = e.savedColumnSplitter;
        } else {
            if (e.dockDocPane)
                ExecuteDocPaneWindowCommand(593);
            m_rcRowSplitter = e.band;
        }
        m_dwHiddenSlots = e.hiddenSlots;
        // Layout and repaint happen only when the result reports a change.
        if (e.changed) {
            RecalcLayout();
            repaint();
        }
    }
    // Returns TRUE only when a drag was active, which OnLButtonUp relies on to skip moving focus.
    m_nTrackMode = TrackNone;
    return TRUE;
}

// ---- Mouse --------------------------------------------------------------------------------------

void CQuorvaneCtrl::OnSize(int, int)
{
    RecalcLayout();
}

void CQuorvaneCtrl::resizeEvent(QResizeEvent* e)
{
    // The base handler runs first, then the layout is recomputed for the new size.
    QWidget::resizeEvent(e);
    OnSize(width(), height());
}

void CQuorvaneCtrl::OnLButtonDown(POINT point)
{
    // A left press during a drag abandons it without applying: the tracker is erased, its area
    // invalidated and the grab released.
    if (m_nTrackMode == TrackColumn || m_nTrackMode == TrackRow) {
        InvertTrackerRect(this, &m_rcTrack, 0);
        InvalidatePaneArea(m_rcTrack);
        if (QWidget::mouseGrabber() == this)
            releaseMouse();
        m_nTrackMode = TrackNone;
    }
    // A press on a band starts a new drag; otherwise a press on the tree image opens popup kind
    // 10.
    if (BeginSplitterTrack(HitTestSplitter(point.x, point.y), &point))
        return;
    RECT image;
    GetTreeImageRect(ClientRect(), image, FALSE);
    if (PtInRect(image, point))
        ShowPopupMenu(10, 0);
}

void CQuorvaneCtrl::OnMouseMove(POINT point)
{
    // Without an active drag that owns the mouse, a move only updates the cursor.
    if ((m_nTrackMode != TrackColumn && m_nTrackMode != TrackRow) ||
        QWidget::mouseGrabber() != this) {
        OnSetCursor(this, platform::HTCLIENT, platform::WM_MOUSEMOVE, &point);
        return;
    }
    // TrackBandAt places the band from the point and the stored offset, limited by the client
    // rectangle and the left caption's top. The tracker is redrawn only when the band moved: the
    // old one is erased, then the new one drawn.
    const RECT moved = TrackBandAt(m_nTrackMode, m_rcTrack, m_nTrackOffset, point, ClientRect(),
                                   m_rcLeftCaption.top);
    if (!EqualRect(moved, m_rcTrack)) {
        InvertTrackerRect(this, &m_rcTrack, 0);
        m_rcTrack = moved;
        InvertTrackerRect(this, &m_rcTrack, 0);
    }
}

void CQuorvaneCtrl::OnLButtonUp(POINT point)
{
    // A release that ends a drag, or the release following a handled double-click
    // (TrackSwallowRelease), does not move focus.
    if (!EndSplitterTrack(TRUE) && m_nTrackMode != TrackSwallowRelease) {
        QWidget* focus = FocusedWindow();
        // Focus already on a descendant of the control stays where it is.
        if (!(focus && focus != this && isAncestorOf(focus))) {
            uint32_t kind = 0;
            QWidget* doc = DocPaneWindow();
            // Tested in order: the docked document window's geometry, then the bottom, second and
            // left captions. The first match wins, and kind stays 0 when none matches.
            if (doc && !IsDocPaneFloating() && doc->geometry().contains(point.x, point.y))
                kind = PaneKindDocument;
            else if ((m_dwPaneStyle & PaneSlotBottom) && PtInRect(m_rcBottomCaption, point))
                kind = PaneKindDocument;
            else if ((m_dwPaneStyle & PaneSlotSecond) && PtInRect(m_rcSecondCaption, point))
                kind = PaneKindTable;
            else if ((m_dwPaneStyle & PaneSlotLeft) && PtInRect(m_rcLeftCaption, point))
                kind = PaneKindTree;
            QWidget* target = GetPaneWindow(kind);
            ResolveFocusWindow(target);
            if (target)
                target->setFocus();
        }
    }
    // Reset on every release, so TrackSwallowRelease swallows one release only.
    m_nTrackMode = TrackNone;
}

void CQuorvaneCtrl::OnLButtonDblClk(POINT point)
{
    m_nTrackMode = TrackNone;
    // A double-click on the bottom caption of a non-floating document pane that can float runs
    // command 591 or 590, chosen by whether the row splitter is at or above the left caption's
    // top, and marks the next release to be swallowed.
    if (CanDocPaneFloat() && !IsDocPaneFloating() && PtInRect(m_rcBottomCaption, point)) {
        m_nTrackMode = TrackSwallowRelease;
        ExecuteDocPaneWindowCommand(m_rcRowSplitter.top <= m_rcLeftCaption.top ? 591 : 590);
    }
}

void CQuorvaneCtrl::OnCancelMode()
{
    // Cancelling ends any drag without applying it.
    EndSplitterTrack(FALSE);
}

void CQuorvaneCtrl::OnRButtonDown(POINT point)
{
    // A right press during a drag that owns the mouse is ignored.
    if ((m_nTrackMode == TrackColumn || m_nTrackMode == TrackRow) &&
        QWidget::mouseGrabber() == this)
        return;
    // Popup kinds: 1 by default; 8 on the document button; 9 elsewhere on the document caption; 10
    // on the tree image. The document caption is checked only when PaneStyleDocumentCaption is set
    // and the document pane can float.
    int kind = 1;
    const RECT client = ClientRect();
    if ((m_dwPaneStyle & PaneStyleDocumentCaption) && CanDocPaneFloat()) {
        RECT caption;
        uint32_t docSlot = GetPaneSlot(PaneKindDocument);
        if (docSlot && GetCaptionRect(client, &caption, docSlot) && PtInRect(caption, point)) {
            RECT button;
            kind = GetDocButtonRect(client, button, TRUE) && PtInRect(button, point) ? 8 : 9;
        }
    }
    if (kind == 1) {
        RECT image;
        GetTreeImageRect(client, image, FALSE);
        if (PtInRect(image, point))
            kind = 10;
    }
    ShowPopupMenu(kind, 0);
}

void CQuorvaneCtrl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        OnLButtonDown(toPoint(e));
        // The base handler runs only when no drag started, so a press on a splitter is not passed
        // on.
        if (m_nTrackMode == TrackNone)
            QWidget::mousePressEvent(e);
    } else if (e->button() == Qt::RightButton) {
        OnRButtonDown(toPoint(e));
    } else {
        QWidget::mousePressEvent(e);
    }
}

void CQuorvaneCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    // A right release is consumed here; the right press already opened the popup.
    if (e->button() == Qt::LeftButton)
        OnLButtonUp(toPoint(e));
    else if (e->button() != Qt::RightButton)
        QWidget::mouseReleaseEvent(e);
}

void CQuorvaneCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDblClk(toPoint(e));
    else
        QWidget::mouseDoubleClickEvent(e);
}

void CQuorvaneCtrl::mouseMoveEvent(QMouseEvent* e)
{
    // Every move goes to OnMouseMove, whatever buttons are held.
    OnMouseMove(toPoint(e));
}
