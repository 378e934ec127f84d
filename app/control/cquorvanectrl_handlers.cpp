// The control's remaining handlers: routing of commands and notifications from its children,
// focus handling, status-bar messages with the wait cursor, and boxes and dialogs that give the
// focus back.
#include "app/control/cquorvanectrl.h"

#include "app/control/odbcinstaller.h"
#include "app/panes/cdocpane.h"
#include "app/panes/ctablepane.h"
#include "app/res/stringtable.h"
#include "db/qvs_db.h"
#include "platform/hooks.h"
#include "platform/qtstring.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTreeWidget>

namespace {

// The application's wait cursor count: the hourglass shows while it is above 0.
int g_waitCursorCount = 0;

constexpr UINT kProgramCaptionId = 4;
// Modes of the document pane in which a focused tree must not move the record.
constexpr DWORD kNoRecordSyncModes = 0x1000000 | 0x2000000 | 0x4000000;

}  // namespace

// ---- Window messages ----------------------------------------------------------------------------

bool CQuorvaneCtrl::event(QEvent* e)
{
    // Messages wrapped as platform::WindowMessage are handed to the Win32-style handlers. The four
    // handled here return true, so QWidget::event never sees them, and each handler's answer goes
    // back in m->result.
    if (platform::WindowMessage* m = platform::WindowMessage::from(e)) {
        switch (m->message) {
        case platform::WM_COMMAND:
            m->result = OnCommand(m->wParam, m->lParam);
            return true;
        case platform::WM_NOTIFY: {
            platform::LRESULT result = 0;
            // The lParam carries the NMHDR pointer. The value OnNotify writes through result
            // becomes the message result, not OnNotify's return value.
            OnNotify(m->wParam, reinterpret_cast<platform::NMHDR*>(m->lParam), &result);
            m->result = result;
            return true;
        }
        case platform::WM_SETMESSAGESTRING:
            m->result = platform::LRESULT(
                OnSetMessageString(m->wParam, reinterpret_cast<const char16_t*>(m->lParam)));
            return true;
        case platform::WM_CANCELMODE:
            OnCancelMode();
            return true;
        default:
            break;
        }
    } else if (e->type() == QEvent::WindowDeactivate) {
        // A window deactivation runs the same handler as WM_CANCELMODE, but unlike that message it
        // still reaches QWidget::event.
        OnCancelMode();
    }
    return QWidget::event(e);
}

BOOL CQuorvaneCtrl::OnCommand(platform::WPARAM wParam, platform::LPARAM lParam)
{
    // The high word of wParam is the notification code, the low word the command id, and lParam
    // the sending widget. For example, wParam 0x00010007 gives code 1 and id 7.
    const UINT code = UINT(wParam >> 16) & 0xFFFF;
    QWidget* sender = reinterpret_cast<QWidget*>(lParam);
    if (sender && (code == platform::EN_SETFOCUS || code == platform::EN_KILLFOCUS)) {
        OnChildFocus(sender, code == platform::EN_SETFOCUS);
    } else if (!sender) {
        // A command with no sender is run by its id alone.
        ExecuteCommand(UINT(wParam & 0xFFFF));
    } else if (sender == m_hSearchRollup && code == platform::SC_CLOSE) {
        // Any other code from any other sender is ignored, and the message answers TRUE in every
        // case.
        m_bSearchPaneShown = 0;
        RollupShow(m_hSearchRollup, FALSE);
    }
    return TRUE;
}

BOOL CQuorvaneCtrl::OnNotify(platform::WPARAM id, platform::NMHDR* header,
                             platform::LRESULT* result)
{
    // The result is zeroed first, so every return below reports 0 unless the tree or tab handler
    // sets it.
    if (result)
        *result = 0;
    if (!header)
        return TRUE;
    switch (header->code) {
    case platform::TTN_NEEDTEXTW:
        return TRUE;
    case platform::NM_SETFOCUS:
    case platform::NM_KILLFOCUS:
        // Focus notifications are handled here and never reach the tree or tab handlers. When the
        // tree gains focus, the record follows it unless the document pane's mode has a
        // kNoRecordSyncModes bit. With no document pane the mode counts as 0, so the sync always
        // runs.
        if (header->hwndFrom) {
            const bool gained = header->code == platform::NM_SETFOCUS;
            OnChildFocus(header->hwndFrom, gained);
            const CDocPane* doc = DocPane();
            const DWORD mode = doc ? doc->GetMode() : 0;
            if (gained && header->hwndFrom == m_wndTree && !(mode & kNoRecordSyncModes))
                SyncRecordWithTree();
        }
        return TRUE;
    default:
        break;
    }
    // Other notifications are routed by source window, the tree before the tab window. Any other
    // source gets TRUE with a zero result.
    if (header->hwndFrom && header->hwndFrom == m_wndTree)
        return OnTreeNotify(id, header, result);
    if (header->hwndFrom && header->hwndFrom == m_wndTableTab)
        return OnTableTabNotify(id, header, result);
    return TRUE;
}

// ---- Focus --------------------------------------------------------------------------------------

void CQuorvaneCtrl::OnChildFocus(QWidget* window, BOOL gotFocus)
{
    // Only gains of focus matter; a loss leaves m_hLastFocus as it was.
    if (!window || !gotFocus)
        return;
    // While a box or modal dialog of the control runs the focus stays with the window it saved.
    if (m_hFocusBeforeModal && isAncestorOf(m_hFocusBeforeModal))
        window = m_hFocusBeforeModal;
    // The window is mapped to the widget that stands for its pane before it is remembered and
    // focused.
    ResolveFocusWindow(window);
    m_hLastFocus = window;
    if (window)
        window->setFocus();
}

void CQuorvaneCtrl::SyncRecordWithTree()
{
    // An idle pane that shows no record forgets the row it waited for; the tree's node then
    // decides the table pane's row.
    if (CDocPane* doc = DocPane(); doc && doc->m_nBusy < 1 && !(doc->GetMode() & 0x3))
        doc->m_nPendingRow = 0;
    if (CTablePane* pane = TablePane())
        pane->SyncRowWithTreeNode(TRUE);
}

void CQuorvaneCtrl::OnSetFocus(QWidget*)
{
    // A table pane with at least one row and a row list takes the focus in its row list.
    // Otherwise, for example with 0 rows, the tree takes it. m_hLastFocus is set even when the
    // target is null.
    CTablePane* pane = TablePane();
    QWidget* target = pane && pane->GetRowCount() >= 1 && pane->RowList()
                          ? static_cast<QWidget*>(pane->RowList())
                          : static_cast<QWidget*>(m_wndTree);
    m_hLastFocus = target;
    if (target) {
        ResolveFocusWindow(target);
        target->setFocus();
    }
}

void CQuorvaneCtrl::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    // Focus given to the control itself is passed on to a child.
    OnSetFocus(nullptr);
}

// ---- Repainting ---------------------------------------------------------------------------------

void CQuorvaneCtrl::UpdateWindowTree(QWidget* window)
{
    // The children of a widget share its backing store: repainting it repaints them all.
    if (window)
        window->repaint();
}

void CQuorvaneCtrl::UpdateTopLevelWindow()
{
    QWidget* top = window();
    // For a top-level control, window() returns the control itself, so its parent is repainted
    // instead; a null parent is ignored.
    if (top == this)
        top = parentWidget();
    UpdateWindowTree(top);
}

// ---- Status texts and the wait cursor -----------------------------------------------------------

void CQuorvaneCtrl::ShowStatusText(UINT formatId, const QString& argument)
{
    QString text = argument;
    // With format id 0 the argument is shown as it is. A non-zero id with an empty argument shows
    // the format string alone; otherwise the argument is formatted into it.
    if (formatId != 0) {
        QString format;
        LoadResString(formatId, format);
        text = text.isEmpty() ? format : FormatResString(format, text);
    }
    QWidget* top = window();
    // A top-level control has no frame status bar, so the text goes nowhere. Otherwise only a
    // status bar that is a direct child of the top window is used, and repaint draws it at once.
    if (top == this)
        return;
    if (QStatusBar* bar = top->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (text.isEmpty())
            bar->clearMessage();
        else
            bar->showMessage(text);
        bar->repaint();
    }
}

void CQuorvaneCtrl::BeginStatusMessage(UINT formatId, const QString& text)
{
    m_strStatusText = text;
    m_nStatusFormatId = formatId;
    // The wait cursor is raised even without text, so each call needs exactly one
    // EndStatusMessage. m_bStatusShown tells EndStatusMessage whether to clear the bar.
    DoWaitCursor(1);
    if (formatId == 0 && text.isEmpty())
        return;
    m_bStatusShown = 1;
    ShowStatusText(formatId, text);
}

void CQuorvaneCtrl::EndStatusMessage()
{
    m_strStatusText.clear();
    m_nStatusFormatId = 0;
    if (m_bStatusShown) {
        m_bStatusShown = 0;
        ShowStatusText(0, QString());
    }
    DoWaitCursor(-1);
}

void CQuorvaneCtrl::DoWaitCursor(int code)
{
    // Qt override cursors form a stack. A positive code pushes one and counts it, a negative code
    // pops one only while the count is above 0, and 0 re-sets the top cursor without changing the
    // count. Two begins and three ends give counts 1, 2, 1, 0, 0.
    if (code > 0) {
        ++g_waitCursorCount;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (code < 0) {
        // An end without a begin must not take away a cursor that someone else set.
        if (g_waitCursorCount > 0) {
            --g_waitCursorCount;
            QApplication::restoreOverrideCursor();
        }
    } else if (g_waitCursorCount > 0) {
        QApplication::changeOverrideCursor(Qt::WaitCursor);
    }
}

UINT CQuorvaneCtrl::OnSetMessageString(platform::WPARAM messageId, const char16_t* text)
{
    ShowStatusText(0, platform::toQString(text));
    // The old stored id is returned and the id of this message replaces it.
    UINT previous = m_nLastMessageId;
    m_nLastMessageId = UINT(messageId);
    return previous;
}

// ---- Boxes and dialogs --------------------------------------------------------------------------

int CQuorvaneCtrl::DoModalDialog(QDialog* dialog)
{
    if (!dialog)
        return 0;
    // A null dialog returns 0 without touching the focus state. The QPointer drops a window that
    // is deleted while exec runs. While exec runs, OnChildFocus redirects focus to the saved
    // window when it lies inside the control.
    QPointer<QWidget> saved = FocusedWindow();
    m_hFocusBeforeModal = saved;
    int result = dialog->exec();
    // The redirect is cleared before focus goes back, so OnChildFocus follows the real focus
    // again.
    m_hFocusBeforeModal = nullptr;
    if (saved)
        saved->setFocus();
    return result;
}

int CQuorvaneCtrl::ShowMessageBox(const QString& text, const QString& caption, UINT type)
{
    // The outer saved window is put back at the end, so a box shown during a dialog leaves that
    // dialog's redirect in force.
    QPointer<QWidget> previous = m_hFocusBeforeModal;
    QPointer<QWidget> saved = FocusedWindow();
    m_hFocusBeforeModal = saved;

    // The box is owned by the top window, or by the control when it is top-level.
    QWidget* owner = window() != this ? window() : this;
    QMessageBox box(owner);
    box.setWindowTitle(caption);
    box.setText(text);
    // Bits 0xF0 pick the icon and bits 0xF the buttons; unknown values give no icon and a lone OK
    // button. Each Choice pairs a Qt button with the platform id returned for it.
    switch (type & 0xF0) {
    case platform::MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case platform::MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case platform::MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case platform::MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int id;
    };
    QList<Choice> choices;
    switch (type & 0xF) {
    case platform::MB_OKCANCEL:
        choices = {{QMessageBox::Ok, platform::IDOK}, {QMessageBox::Cancel, platform::IDCANCEL}};
        break;
    case platform::MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, platform::IDYES},
                   {QMessageBox::No, platform::IDNO},
                   {QMessageBox::Cancel, platform::IDCANCEL}};
        break;
    case platform::MB_YESNO:
        choices = {{QMessageBox::Yes, platform::IDYES}, {QMessageBox::No, platform::IDNO}};
        break;
    default:
        choices = {{QMessageBox::Ok, platform::IDOK}};
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    box.exec();
    // A box closed without a button answers as its Cancel button, or its only button.
    int answer = choices.back().button == QMessageBox::Cancel ? int(platform::IDCANCEL)
                                                              : choices.front().id;
    for (const Choice& c : choices) {
        if (box.clickedButton() && box.button(c.button) == box.clickedButton())
            answer = c.id;
    }

    m_hFocusBeforeModal = nullptr;
    if (saved)
        saved->setFocus();
    m_hFocusBeforeModal = previous;
    return answer;
}

int CQuorvaneCtrl::ShowResMessageBox(UINT formatId, const QString& argument, UINT captionId,
                                     UINT type)
{
    QString caption;
    LoadResString(captionId, caption);
    QString text = argument;
    // Unlike ShowStatusText, a non-zero format id formats the argument even when it is empty.
    if (formatId != 0) {
        QString format;
        LoadResString(formatId, format);
        text = FormatResString(format, argument);
    }
    return ShowMessageBox(text, caption, type);
}

BOOL CQuorvaneCtrl::RunOdbcAdministrator()
{
    if (ManageDataSources(this))
        return TRUE;
    // unixODBC shows its administrator only through a graphical front-end library; without one
    // the command would otherwise do nothing at all.
    ShowMessageBox(QStringLiteral("The ODBC data source administrator cannot be opened: the ODBC "
                                  "driver manager has no graphical front end installed."),
                   ResText(kProgramCaptionId), platform::MB_ICONINFORMATION);
    return FALSE;
}

// ---- The query protocol -------------------------------------------------------------------------

int32_t CQuorvaneCtrl::SetRowFetched(int32_t rows)
{
    // These calls pass straight to the qv_SQL functions and return their values.
    return qv_SQLSetRowFetched(rows);
}

int32_t CQuorvaneCtrl::GetRowFetched() const
{
    return qv_SQLGetRowFetched();
}

int32_t CQuorvaneCtrl::GetQueryStatus() const
{
    return qv_SQLGetQueryStatus();
}

int32_t CQuorvaneCtrl::SetQueryStatus(int32_t status)
{
    return qv_SQLSetQueryStatus(status);
}
