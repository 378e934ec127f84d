// The document pane's routing of its children's commands and notifications: focus changes, the
// editor's message filter and selection changes, the ruler's drags, the record list, and the
// tooltips and status prompts of the toolbars.
#include "app/panes/cdocpane.h"

#include "app/control/cquorvanectrl.h"
#include "app/panes/findreplace.h"
#include "app/panes/rtfeditor.h"
#include "app/panes/ruler.h"
#include "app/res/stringtable.h"
#include "common/qvs_common.h"
#include "platform/qtstring.h"

#include <QAction>
#include <QCursor>
#include <QDropEvent>
#include <QMouseEvent>
#include <QTextEdit>
#include <QToolTip>

namespace {

// The string id used for the prompt of command 503 while the record list is shown.
constexpr UINT kRecordListPromptId = 10064;
// The size assumed for the owner's text buffer, terminator included.
constexpr int kTextBufferChars = 512;

// Copies text into the control's 512-character buffer, cut to fit.
void CopyToBuffer(char16_t* buffer, const QString& text)
{
    // At most 511 characters are copied, followed by a terminator. For example, a 600-character
    // text keeps its first 511, and buffer[511] becomes 0.
    const qsizetype n = std::min<qsizetype>(text.size(), kTextBufferChars - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, buffer);
    buffer[n] = 0;
}

}  // namespace

BOOL CDocPane::OnCommand(platform::WPARAM wParam, platform::LPARAM lParam)
{
    // The low word of wParam is the command id and the high word is the notification code, as
    // makeWParam packs them.
    const UINT id = UINT(wParam & 0xFFFF);
    const UINT code = UINT((wParam >> 16) & 0xFFFF);
    auto* sender = reinterpret_cast<QWidget*>(lParam);
    // Focus changes of the editor are reported to the owner and never run as commands. Gaining
    // focus also refreshes the format bar, the alignment buttons and the ruler from the current
    // selection.
    if (sender && sender == m_hRichEdit.data() &&
        (code == platform::EN_SETFOCUS || code == platform::EN_KILLFOCUS)) {
        if (m_pOwner)
            m_pOwner->OnChildFocus(sender, code == platform::EN_SETFOCUS);
        if (code == platform::EN_SETFOCUS) {
            UpdateFormatBar();
            UpdateAlignmentButtons();
            RtfUpdateRuler(m_hRichEdit, m_hRuler);
        }
        return 1;
    }
    // Every other command with a nonzero id is passed to the owner to run, and the pane always
    // answers 1.
    if (id != 0 && m_pOwner)
        m_pOwner->ExecuteCommand(id);
    return 1;
}

BOOL CDocPane::OnNotify(platform::WPARAM id, platform::NMHDR* header, platform::LRESULT* result)
{
    using namespace platform;
    *result = 0;
    // A notification without a header or a sender is dropped, and its answer stays 0.
    if (!header || !header->hwndFrom)
        return 1;
    const UINT code = header->code;
    QWidget* from = header->hwndFrom;

    if (code == NM_SETFOCUS || code == NM_KILLFOCUS) {
        // Focus changes of the ruler or the format bar are reported as the editor's. While the
        // editor already has focus they are dropped, so the owner sees no change.
        if (m_hRichEdit && (from == m_hRuler.data() || from == m_hFormatBar.data())) {
            if (m_hRichEdit->hasFocus())
                return 1;
            header->hwndFrom = m_hRichEdit;
        }
        if (m_pOwner)
            m_pOwner->OnChildFocus(header->hwndFrom, code == NM_SETFOCUS);
        return 1;
    }
    // Code 5700, and NM_RETURN from control 495, are absorbed with an answer of 0.
    if (code == 5700)
        return 1;
    if (code == NM_RETURN && header->idFrom == 495)
        return 1;

    if (m_hRecordList && from == m_hRecordList.data()) {
        // The table pane answers its record list's notifications.
        if (!m_pOwner)
            return 1;
        // The table pane's answer to the forwarded notification becomes this handler's return
        // value.
        return BOOL(sendMessage(m_pOwner->TablePaneWindow(), WM_NOTIFY, id, LPARAM(header)));
    }

    if (m_hRichEdit && from == m_hRichEdit.data()) {
        switch (code) {
        case EN_MSGFILTER: {
            const auto* filter = reinterpret_cast<const MSGFILTER*>(header);
            // A right-button press asks the owner for popup menu 7. Both the press and the release
            // answer 1, so the editor never sees them.
            if (filter->msg == WM_RBUTTONDOWN) {
                if (m_pOwner)
                    m_pOwner->ShowPopupMenu(7, 0);
                *result = 1;
            } else if (filter->msg == WM_RBUTTONUP) {
                *result = 1;
            } else if (filter->msg == WM_LBUTTONDBLCLK) {
                // A double-click is swallowed in a pane that is not editable. In an editable pane
                // it is swallowed only when an embedded object was opened; otherwise the editor
                // handles it.
                if (!m_bEditable)
                    *result = 1;
                else if (m_pEditorData &&
                         RtfActivateObject(static_cast<RtfOleData*>(m_pEditorData), OLEIVERB_OPEN))
                    *result = 1;
            }
            break;
        }
        // After a selection change, the format bar, the alignment buttons and the ruler are
        // refreshed, as they are on focus.
        case EN_SELCHANGE:
            UpdateFormatBar();
            UpdateAlignmentButtons();
            RtfUpdateRuler(m_hRichEdit, m_hRuler);
            break;
        // A drop is refused, with an answer of 1, only when the pane is not editable.
        case EN_DROPFILES:
            *result = m_bEditable ? 0 : 1;
            break;
        default:
            break;
        }
        return 1;
    }

    // Ruler codes from RN_INDENTS through RN_QUERYEDIT are handled here; other ruler codes fall
    // through to the checks below.
    if (m_hRuler && from == m_hRuler.data() && code >= RN_INDENTS && code <= RN_QUERYEDIT) {
        if (code == RN_INDENTS && m_hRichEdit) {
            const auto* indents = reinterpret_cast<const NMRULERINDENTS*>(header);
            int32_t tabs[RULER_TAB_SLOTS] = {};
            // The ruler's tab stops are read into a fixed array of RULER_TAB_SLOTS entries and
            // copied into the LONG array the editor takes. The count is clamped in case the ruler
            // answers a negative or larger number.
            const int count = int(sendMessage(m_hRuler, RM_GETTABS, RULER_TAB_SLOTS, LPARAM(tabs)));
            LONG tabStops[RULER_TAB_SLOTS] = {};
            for (int i = 0; i < count && i < RULER_TAB_SLOTS; ++i)
                tabStops[i] = tabs[i];
            // The editor takes the left indent relative to the first line. For example, a left
            // indent of 720 with a first line of 360 passes 360.
            RtfSetParaIndents(m_hRichEdit, indents->firstLine, indents->right,
                              indents->left - indents->firstLine, tabStops,
                              std::clamp(count, 0, int(RULER_TAB_SLOTS)));
        } else if (code == RN_QUERYEDIT) {
            *result = m_bEditable;
        } else if (code != RN_INDENTS) {
            // Every other ruler code in the range is a drag, passed on together with the editor.
            RulerTrackNotify(m_hRuler, m_hRichEdit, reinterpret_cast<const NMRULERTRACK*>(header));
        }
        return 1;
    }

    if (code == 7800)
        return 1;

    // Tooltip and prompt requests share the owner's m_szText. The request's text pointer is set to
    // it before it is filled, so the answer stays valid only until the buffer is next written.
    if (m_pOwner && (code == TTN_NEEDTEXTW || code == QVSN_SHOWPROMPT)) {
        auto* tip = reinterpret_cast<TOOLTIPTEXTW*>(header);
        char16_t* buffer = m_pOwner->m_szText;
        tip->lpszText = buffer;
        const UINT commandId = UINT(header->idFrom);
        // A prompt goes straight to the status bar and answers nothing more.
        LoadPromptText(commandId, code == QVSN_SHOWPROMPT);
        if (code == QVSN_SHOWPROMPT) {
            m_pOwner->ShowStatusText(0, toQString(buffer));
            return 1;
        }
        // For the font and size buttons, the tooltip is replaced when the selection reports a face
        // and a size of at least 1.
        if (m_hRichEdit && (commandId == 530 || commandId == 532 || commandId == 533)) {
            QString face;
            int points = 0;
            RtfGetSelFont(m_hRichEdit, &face, &points);
            // For 533 at 11 points the tip reads "11 pts. -> 13 pts.". The target shown is kept
            // between 2 and 128, so 127 shows 128, and 3 under 532 shows 2.
            if (!face.isEmpty() && points >= 1) {
                QString text;
                if (commandId == 530)
                    text = QString::asprintf("%s (%s,%d pts.)", qUtf8Printable(toQString(buffer)),
                                             qUtf8Printable(face), points);
                else
                    text = QString::asprintf("%d pts. -> %d pts.", points,
                                             commandId == 533 ? std::min(points + 2, 128)
                                                              : std::max(points - 2, 2));
                CopyToBuffer(buffer, text);
            }
        }
        return 1;
    }
    return 1;
}

void CDocPane::LoadPromptText(UINT id, bool prompt)
{
    if (!m_pOwner)
        return;
    // Command 503 uses another string while the record list is shown.
    const UINT stringId = id == 503 && IsRecordListMode() ? kRecordListPromptId : id;
    QString text;
    LoadResString(stringId, text);
    // A text split at its last newline gives the part before it to a prompt and the part after it
    // to a tooltip. For example, "Bold text\nBold" gives the prompt "Bold text" and the tooltip
    // "Bold"; a text without a newline serves both whole.
    const qsizetype lf = text.lastIndexOf(QLatin1Char('\n'));
    if (lf >= 0)
        text = prompt ? text.left(lf) : text.mid(lf + 1);
    CopyToBuffer(m_pOwner->m_szText, text);
}

void CDocPane::RefreshSizeTooltip()
{
    if (!m_hFormatBar)
        return;
    // Looks up the button under the cursor and asks for its tooltip through OnNotify as a
    // TTN_NEEDTEXTW request, so the tip follows a size step without the mouse moving.
    const QPoint global = QCursor::pos();
    const UINT id = m_wndFormatBar.CommandAt(m_wndFormatBar.mapFromGlobal(global));
    if (id == 0)
        return;
    TOOLTIPTEXTW tip{};
    tip.hdr = platform::NMHDR{&m_wndFormatBar, id, platform::TTN_NEEDTEXTW};
    platform::LRESULT result = 0;
    OnNotify(id, &tip.hdr, &result);
    const QString text = platform::toQString(tip.lpszText);
    if (!text.isEmpty())
        QToolTip::showText(global, text, &m_wndFormatBar);
}

// ---- Qt events of the editor and the pane -------------------------------------------------------

bool CDocPane::eventFilter(QObject* watched, QEvent* e)
{
    // Events of the editor or of its viewport go to OnEditorEvent; when it returns true, the
    // editor never receives the event.
    if (m_hRichEdit && (watched == m_hRichEdit.data() || watched == m_hRichEdit->viewport()))
        return OnEditorEvent(e);
    return QWidget::eventFilter(watched, e);
}

bool CDocPane::OnEditorEvent(QEvent* e)
{
    using namespace platform;
    // Wraps an editor event as a MSGFILTER notification to OnNotify and reports whether the answer
    // was nonzero, which means the event is consumed.
    auto filter = [this](UINT code, UINT msg) {
        MSGFILTER record;
        record.nmhdr = NMHDR{m_hRichEdit, 0, code};
        record.msg = msg;
        LRESULT result = 0;
        OnNotify(0, &record.nmhdr, &result);
        return result != 0;
    };
    switch (e->type()) {
    case QEvent::Resize:
        // The page's right edge on the ruler is the editor's width while it wraps at the window.
        if (m_hRuler)
            RtfUpdateRuler(m_hRichEdit, m_hRuler);
        return false;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Focus changes become EN_SETFOCUS or EN_KILLFOCUS commands from the editor. Returning
        // false lets the editor still handle them.
        OnCommand(makeWParam(0, e->type() == QEvent::FocusIn ? EN_SETFOCUS : EN_KILLFOCUS),
                  LPARAM(m_hRichEdit.data()));
        return false;
    case QEvent::MouseButtonPress:
        // Only the right button's press and release, and the left button's double-click, go
        // through the filter; other buttons always reach the editor.
        return static_cast<QMouseEvent*>(e)->button() == Qt::RightButton &&
               filter(EN_MSGFILTER, WM_RBUTTONDOWN);
    case QEvent::MouseButtonRelease:
        return static_cast<QMouseEvent*>(e)->button() == Qt::RightButton &&
               filter(EN_MSGFILTER, WM_RBUTTONUP);
    case QEvent::MouseButtonDblClick:
        return static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
               filter(EN_MSGFILTER, WM_LBUTTONDBLCLK);
    case QEvent::ContextMenu:
        // The right button's press already asked for the pane's menu.
        return true;
    case QEvent::DragEnter:
    case QEvent::Drop:
        // Both entering a drag and dropping ask with EN_DROPFILES, so a pane that is not editable
        // refuses the drag before any drop.
        if (filter(EN_DROPFILES, 0)) {
            e->ignore();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool CDocPane::event(QEvent* e)
{
    if (platform::WindowMessage* m = platform::WindowMessage::from(e)) {
        // Find and replace messages are answered only while the pane has both an owner and an
        // editor; otherwise they go to QWidget::event.
        if (m->message == g_nFindReplaceMessage && m_pOwner && m_hRichEdit) {
            m->result = FindReplaceOnMessage(&m_pOwner->m_findReplace, m_hRichEdit, nullptr,
                                             reinterpret_cast<FINDREPLACE*>(m->lParam));
            return true;
        }
        if (m->message == platform::WM_NOTIFY) {
            // The sender reads the notification's answer, not the handler's flag.
            platform::LRESULT result = 0;
            OnNotify(m->wParam, reinterpret_cast<platform::NMHDR*>(m->lParam), &result);
            m->result = result;
            return true;
        }
        if (m->message == platform::WM_COMMAND) {
            // A command's result is OnCommand's return value.
            m->result = OnCommand(m->wParam, m->lParam);
            return true;
        }
    }
    return QWidget::event(e);
}
