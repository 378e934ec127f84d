// The editor's ruler: a strip above the text that shows the page width, the paragraph's left,
// right and first-line indents and its tab stops, lets the user drag them and adds tab stops by
// clicking. It talks to its parent (the document pane) with WM_NOTIFY records and answers
// WM_USER messages; the parent turns the notifications into paragraph changes.
#pragma once

#include "app/panes/pagesetup.h"
#include "platform/notify.h"
#include "platform/types.h"
#include "platform/winmsg.h"

#include <QImage>
#include <QWidget>

class QTextEdit;

constexpr int RULER_TAB_SLOTS = 25;

// A ruler's state, kept in its window. Positions are twips from the ruler's origin.
struct RulerData {
    PageSetup page;                    // copied from the printer's page at creation
    int32_t wrapToPage = 0;            // 0: the text wraps at the window; 1: at the page width
    int32_t leftIndent = 1440;         // lines after the first
    int32_t rightIndent = 8640;        // position of the right indent marker
    int32_t firstIndent = 2160;        // the first line
    int32_t pageLeft = 0;
    int32_t pageRight = 10080;
    int32_t tabs[RULER_TAB_SLOTS] = {};  // 0 = empty slot; set slots come first
};

// Notification codes to the parent (WM_NOTIFY with the ruler's control id).
enum : UINT {
    RN_INDENTS = 4242,     // a drag ended: NMRULERINDENTS
    RN_BEGINDRAG = 4243,   // NMRULERTRACK
    RN_DRAGMOVE = 4244,    // NMRULERTRACK
    RN_ENDDRAG = 4245,     // NMRULERTRACK
    RN_QUERYEDIT = 4246,   // NMHDR only; the parent's result: the document may be edited
};

struct NMRULERTRACK {
    platform::NMHDR hdr;
    int32_t x;        // ruler client coordinates, pixels
    int32_t y;
    int32_t offset;   // hot spot of the drag image
    uint32_t flags;   // bit 0: draw the guide line
};

struct NMRULERINDENTS {
    platform::NMHDR hdr;
    int32_t left;       // twips
    int32_t right;      // page right edge minus the right indent position
    int32_t firstLine;
};

// Messages the ruler answers.
enum : UINT {
    RM_GETINDENTS = platform::WM_USER + 1,  // lParam: RULERINDENTS* to fill
    RM_SETINDENTS = platform::WM_USER + 2,  // lParam: const RULERINDENTS*
    RM_GETTABCOUNT = platform::WM_USER + 3,
    RM_GETTABS = platform::WM_USER + 4,     // wParam room, lParam int32_t*; returns set count
    RM_SETTABS = platform::WM_USER + 5,     // wParam count, lParam const int32_t*
};

struct RULERINDENTS {
    int32_t left;
    int32_t right;      // page right edge minus the right indent position
    int32_t firstLine;
    int32_t pageLeft;
    int32_t pageRight;
};

// Dragged items: 0 left indent, 1 right indent, 2 first-line indent, 3 + n tab slot n.
enum : int32_t { RULER_NONE = -1, RULER_LEFT = 0, RULER_RIGHT = 1, RULER_FIRST = 2, RULER_TAB0 = 3 };

// The ruler's window ("QV_RTF_RULER"). Its Qt events reach the window procedure `Ruler`.
class RulerWindow : public QWidget {
    Q_OBJECT

public:
    explicit RulerWindow(QWidget* parent);
    ~RulerWindow() override;

    RulerData* data() const { return m_data; }
    QSize sizeHint() const override;
    // The ruler's data (NULL when its creation could not allocate it).
    RulerData* m_data = nullptr;
    // Where the dragged marker's image is drawn; off the ruler while a tab is dragged away.
    int32_t m_dragImageX = 0;
    bool m_dragImageShown = false;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
};

// Registers the ruler's window class; rulers can be made until it is unregistered. TRUE.
BOOL RulerRegisterClass();
// FALSE when it was not registered.
BOOL RulerUnregisterClass();
// A new ruler, child of parent with the control id (its WM_NOTIFY id); NULL when the class is not
// registered. Parent-owned.
RulerWindow* RulerCreate(QWidget* parent, UINT id);
// The ruler's data; NULL for NULL or a window that is no ruler.
RulerData* RulerGetData(QWidget* ruler);

// The window procedure: WM_CREATE, WM_DESTROY, WM_PAINT (during a paint event), WM_ERASEBKGND,
// WM_SETFOCUS, the three mouse messages (lParam: the point), RM_*. Other messages: 0.
platform::LRESULT Ruler(QWidget* hwnd, UINT msg, platform::WPARAM wParam, platform::LPARAM lParam);

// Adds a tab at pixel x of the ruler into the first empty slot; its index, or -1 when that slot
// would be the 25th (clicking adds at most 24) or there is no ruler.
int RulerAddTab(QWidget* ruler, int x);
// Removes tab slot index; later slots move down.
void RulerRemoveTab(QWidget* ruler, int index);
// Set slots first, in increasing order.
void RulerSortTabs(QWidget* ruler);
// 8 pixels when the ruler is wider than 8 pixels, else 0.
int RulerOrigin(QWidget* ruler);
// Asks the parent (RN_QUERYEDIT) whether the document may be edited.
BOOL RulerQueryEditable(QWidget* ruler);

// Draws or removes (a second call at the same x) the dotted guide line over the editor at x
// (client pixels, 0 when negative). 1, or 0 without an editor.
int RulerGuideLine(QWidget* editor, int x);
// The parent's handler of RN_BEGINDRAG, RN_DRAGMOVE and RN_ENDDRAG: keeps the guide line in the
// editor under the dragged marker.
void RulerTrackNotify(QWidget* ruler, QTextEdit* editor, const NMRULERTRACK* track);

// Editor -> ruler: the selection's indents and tab stops shown on the ruler; the page's right edge
// is the printable width when the text wraps to the page, else the editor's width.
void RtfUpdateRuler(QTextEdit* edit, QWidget* ruler);
// Makes the text wrap at the printable width (wrapToPage, when the editor's parent has the
// "RTFTargetDC" property) or at the window, keeps the flag in the ruler and updates it.
void RtfApplyTargetDevice(QTextEdit* edit, QWidget* ruler, BOOL wrapToPage);
// The editor's scroll bars for the wrap mode: a horizontal bar only when wrapping to the page.
void RtfSetWrapStyle(QTextEdit* edit, BOOL wrapToPage);

// The ruler's marker images (7 by 12): 0 left indent, 1 right indent, 2 first line, 3 tab stop,
// 4..7 the same pressed. Null images outside 0..7.
QImage RulerMarkerImage(int index);
