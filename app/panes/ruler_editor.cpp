// The ruler and its editor: the guide line drawn over the text while a marker is dragged, the
// selection's paragraph shown on the ruler, and where the text wraps (window or page width).
#include "app/panes/ruler.h"

#include "app/panes/rtfeditor.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPointer>
#include <QTextEdit>

#include <algorithm>

namespace {

// Marks guide overlays among the client's children so RulerGuideLine can find them again.
constexpr char kGuideName[] = "qv_ruler_guide";

// A dotted vertical line over the editor's text; on Linux an overlay stands where the system drew
// with an inverting pen.
class GuideLine : public QWidget {
public:
    GuideLine(QWidget* parent, int x) : QWidget(parent), m_x(x)
    {
        setObjectName(kGuideName);
        // Clicks pass through the line to the text underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        // One pixel wide and as tall as the client is at creation; it does not follow later
        // resizes.
        setGeometry(x, 0, 1, parent->height());
        show();
    }
    int x() const { return m_x; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawLine(0, 0, 0, height());
    }

private:
    int m_x;
};

// The remembered guide line of the running drag.
struct Guide {
    // A QPointer, so an editor destroyed during the drag reads as null.
    QPointer<QWidget> editor;
    int x = 0;
    bool shown = false;
};
Guide g_guide;

// For a scroll area the line goes on its viewport, so it lies over the text rather than the frame.
QWidget* clientOf(QWidget* editor)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(editor);
    return area ? area->viewport() : editor;
}

// Calling RulerGuideLine again at the remembered x deletes the overlay drawn there.
void removeRemembered()
{
    if (g_guide.shown && g_guide.editor)
        RulerGuideLine(g_guide.editor, g_guide.x);
    g_guide.shown = false;
}

}  // namespace

int RulerGuideLine(QWidget* editor, int x)
{
    if (!editor)
        return 0;
    QWidget* client = clientOf(editor);
    x = std::max(x, 0);
    // An overlay already at this x is deleted instead, so two calls at the same x draw and then
    // remove.
    for (QObject* child : client->children()) {
        if (child->objectName() == QLatin1String(kGuideName) &&
            static_cast<GuideLine*>(child)->x() == x) {
            delete child;
            return 1;
        }
    }
    new GuideLine(client, x);
    return 1;
}

void RulerTrackNotify(QWidget* ruler, QTextEdit* editor, const NMRULERTRACK* track)
{
    if (!ruler || !editor || !track)
        return;
    QWidget* client = clientOf(editor);
    // The ruler x, less the image's hot spot, is mapped through global coordinates into the
    // editor's client.
    const QPoint at =
        client->mapFromGlobal(ruler->mapToGlobal(QPoint(track->x - track->offset, track->y)));
    switch (track->hdr.code) {
    case RN_BEGINDRAG:
    case RN_DRAGMOVE:
        // The previous line goes before each new one; when flags bit 0 is clear no line is left.
        removeRemembered();
        if (track->flags & 1) {
            RulerGuideLine(editor, at.x());
            // Clamped as RulerGuideLine clamps it, so a later removal finds the same overlay.
            g_guide = Guide{editor, std::max(at.x(), 0), true};
        }
        break;
    case RN_ENDDRAG:
        removeRemembered();
        break;
    default:
        break;
    }
}

void RtfUpdateRuler(QTextEdit* edit, QWidget* ruler)
{
    RulerData* d = RulerGetData(ruler);
    if (!edit || !d)
        return;
    PARAFORMAT pf;
    const DWORD mask = RtfGetSelParaFormat(edit, &pf);
    constexpr DWORD kIndents = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET;
    // Indents are sent only when all three fields are valid for the selection.
    if ((mask & kIndents) == kIndents) {
        RULERINDENTS r{};
        // Example: start 720 and offset -360 give left 360 for the later lines and firstLine 720.
        r.left = pf.dxStartIndent + pf.dxOffset;
        r.right = pf.dxRightIndent;
        r.firstLine = pf.dxStartIndent;
        r.pageLeft = 0;
        if (d->wrapToPage) {
            SIZE printable;
            PageGetPrintableSize(&d->page, &printable);
            r.pageRight = printable.cx;
        } else {
            // Without page wrapping the page ends at the editor's width in twips, never below 720.
            r.pageRight = std::max(720, PixelsToTwips(edit, clientOf(edit)->width(), TRUE));
        }
        platform::sendMessage(ruler, RM_SETINDENTS, 0, reinterpret_cast<platform::LPARAM>(&r));
    }
    // Tabs are sent even when the mask lacks them; a count of 0 clears the ruler's tabs.
    int32_t tabs[RULER_TAB_SLOTS] = {};
    int count = 0;
    if (mask & PFM_TABSTOPS) {
        count = std::clamp<int>(pf.cTabCount, 0, RULER_TAB_SLOTS);
        for (int i = 0; i < count; ++i)
            tabs[i] = TabPosition(pf.rgxTabs[i]);
    }
    platform::sendMessage(ruler, RM_SETTABS, platform::WPARAM(count),
                          reinterpret_cast<platform::LPARAM>(tabs));
}

void RtfApplyTargetDevice(QTextEdit* edit, QWidget* ruler, BOOL wrapToPage)
{
    RulerData* d = RulerGetData(ruler);
    if (d)
        d->wrapToPage = wrapToPage ? 1 : 0;
    if (!edit)
        return;
    QWidget* parent = edit->parentWidget();
    const bool hasTarget = parent && parent->property("RTFTargetDC").isValid();
    if (wrapToPage && hasTarget) {
        SIZE printable;
        // Without a ruler the global page gives the printable width.
        PageGetPrintableSize(d ? &d->page : PageGetGlobal(), &printable);
        edit->setLineWrapMode(QTextEdit::FixedPixelWidth);
        edit->setLineWrapColumnOrWidth(TwipsToPixels(edit, printable.cx, TRUE));
    } else {
        // Without a target the flag is cleared, so the ruler measures the page from the window.
        if (!hasTarget && d)
            d->wrapToPage = 0;
        edit->setLineWrapMode(QTextEdit::WidgetWidth);
    }
    // Runs last because the ruler's page right edge depends on the wrap flag just set.
    RtfUpdateRuler(edit, ruler);
}

void RtfSetWrapStyle(QTextEdit* edit, BOOL wrapToPage)
{
    if (!edit)
        return;
    // Scroll bars that cannot scroll stay visible (disabled) rather than appear and go.
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Only page wrapping can make lines wider than the window, so only then is a horizontal bar
    // needed.
    edit->setHorizontalScrollBarPolicy(wrapToPage ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->updateGeometry();
}
