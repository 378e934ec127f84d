// The document pane's commands and command states: the editor's document commands, the HTML
// view's document commands and the pane's own flags.
#include "app/panes/cdocpane.h"

#include "app/control/cquorvanectrl.h"
#include "app/panes/cbrowserhost.h"
#include "app/panes/cprintpreviewdialog.h"
#include "app/panes/editprint.h"
#include "app/panes/findreplace.h"
#include "app/panes/pagesetup.h"
#include "app/panes/rtfeditor.h"
#include "app/panes/ruler.h"
#include "app/res/stringtable.h"
#include "platform/hooks.h"

#include <QApplication>
#include <QPrinter>
#include <QTextEdit>

namespace {

// ExecutePaneCommand handles only ids from 443 through 682; any other id is refused with 0 before
// the switch.
constexpr UINT kFirstDocCommand = 443, kLastDocCommand = 682;
// String resource ids of the titles of the open and save dialogs.
constexpr UINT kOpenTitleId = 10037, kSaveTitleId = 10038;

// The editor state for the default rule: the editor's own answer, enabled without an editor.
UINT EditorState(QTextEdit* edit, UINT id)
{
    return edit ? RtfGetCommandState(edit, id) : 0;
}

}  // namespace

// Returns 1 when the pane claims the command and 0 when it does not. Many ids are claimed even in
// modes where they do nothing, such as undo, cut, paste and delete in HTML mode.
BOOL CDocPane::ExecutePaneCommand(UINT id)
{
    // A pane without an editor accepts every command and does nothing with it.
    if (!m_hRichEdit)
        return 1;
    if (id < kFirstDocCommand || id > kLastDocCommand)
        return 0;
    QTextEdit* edit = m_hRichEdit;
    const bool editor = IsEditorMode();
    const bool html = IsHtmlMode();
    auto htmlCommand = [this](UINT olecmd) { m_htmlPane.ExecDocumentCommand(olecmd); };

    switch (id) {
    case 443:
        if (editor)
            PrintEditor();
        else if (html)
            htmlCommand(CBrowserHost::OLECMDID_PRINT);
        return 1;
    case 444:
        if (editor) {
            // The preview dialog's result is compared with the print command id, so the preview
            // can lead straight into printing. Without a saved printer the result is 0 and nothing
            // is printed.
            if (RunPrintPreview() == 443)
                PrintEditor();
        } else if (html) {
            htmlCommand(CBrowserHost::OLECMDID_PRINTPREVIEW);
            htmlCommand(CBrowserHost::OLECMDID_PRINT);
        }
        return 1;
    case 445:
        if (html)
            htmlCommand(CBrowserHost::OLECMDID_PAGESETUP);
        else
            PrinterSetup();
        return 1;
    case 446:
        if (editor)
            PageSetup();
        else if (html)
            htmlCommand(CBrowserHost::OLECMDID_PAGESETUP);
        return 1;
    case 451:
    case 452:
    case 453:
    case 454:
    case 456:
        if (editor) {
            // Ids 451 to 454 map to QTextEdit's own slots; 456 removes the selection through the
            // text cursor unless the editor is read-only.
            switch (id) {
            case 451: edit->undo(); break;
            case 452: edit->cut(); break;
            case 453: edit->copy(); break;
            case 454: edit->paste(); break;
            default:
                if (!edit->isReadOnly())
                    edit->textCursor().removeSelectedText();
                break;
            }
        } else if (html && id == 453) {
            htmlCommand(CBrowserHost::OLECMDID_COPY);
        }
        return 1;
    case 455:
        // The chooser offers no format, so nothing is pasted.
        if (editor && RtfChoosePasteFormat(edit) != 0)
            edit->paste();
        return 1;
    case 457:
        if (editor)
            edit->selectAll();
        else if (html)
            htmlCommand(CBrowserHost::OLECMDID_SELECTALL);
        return 1;
    case 460:
    case 463:
        // Find and replace both use the owner's shared find-replace state, and the id is passed on
        // to FindReplaceOpen.
        if (editor && m_pOwner)
            FindReplaceOpen(&m_pOwner->m_findReplace, this, id);
        return 1;
    // These ids are claimed and nothing is done with them.
    case 461: case 462: case 504: case 505: case 510: case 511: case 554: case 682:
        return 1;
    case 464:
        if (editor && m_pEditorData)
            RtfInsertObject(static_cast<RtfOleData*>(m_pEditorData));
        return 1;
    case 471:
        // The flag flips only in editor mode; any other mode clears it, so GetPaneCommandState
        // reports it as off there.
        m_bLiveSizeTips = editor ? !m_bLiveSizeTips : 0;
        return 1;
    case 472:
        m_bOption472 = editor ? !m_bOption472 : 0;
        return 1;
    case 495:
    case 496:
        // Only 495 has an effect; see ExecuteToggleCommand.
        return ExecuteToggleCommand(id);
    case 530:
        RtfFontDialog(this, edit);
        // The bold, italic and underline buttons are refreshed from the selection once the dialog
        // has closed.
        UpdateFormatBar();
        return 1;
    case 531:
        // Without an owner, the popup is given 0xFFFFFF as the pane color.
        RtfTextColorPopup(this, edit, m_pOwner ? m_pOwner->GetPaneColor() : 0xFFFFFF);
        return 1;
    case 532:
    case 533:
        // 532 steps by -2 and 533 by +2. With live size tips on, the tooltip under the cursor is
        // rebuilt so it shows the new size.
        RtfStepFontSize(edit, id == 532 ? -2 : 2);
        if (m_bLiveSizeTips)
            RefreshSizeTooltip();
        return 1;
    case 534:
        // Clears bold, italic, underline, strikeout and the offset at once, because all five are
        // in the mask and none is in the value.
        RtfSetCharEffects(edit, CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_OFFSET, 0);
        UpdateFormatBar();
        return 1;
    case 535: case 536: case 537: case 538: {
        static constexpr DWORD kEffects[] = {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT};
        // Ids 535 to 538 index kEffects. For example, 537 gives index 2, CFE_UNDERLINE, which is
        // passed as both the mask and the value.
        const DWORD effect = kEffects[id - 535];
        RtfSetCharEffects(edit, effect, LONG(effect));
        UpdateFormatBar();
        return 1;
    }
    case 539:
    case 540:
        // 539 passes an offset of -1 and 540 an offset of +1, under the offset mask alone.
        RtfSetCharEffects(edit, CFM_OFFSET, id == 539 ? -1 : 1);
        UpdateFormatBar();
        return 1;
    case 551: case 552: case 553: case 555: {
        // 551, 552 and 553 choose left, center and right. 555 passes an alignment of 0 with the
        // last argument set to 1.
        const WORD alignment = id == 551 ? PFA_LEFT : id == 552 ? PFA_CENTER : id == 553 ? PFA_RIGHT : 0;
        RtfSetParaAlignment(edit, m_hRuler, alignment, id == 555 ? 1 : 0);
        // After the change, the alignment buttons and the ruler are redrawn from the editor's
        // paragraph.
        UpdateAlignmentButtons();
        RtfUpdateRuler(edit, m_hRuler);
        return 1;
    }
    case 680:
        OpenDocument();
        return 1;
    case 681:
        SaveDocument();
        return 1;
    default:
        return 0;
    }
}

// Answers a command's state as a set of values: 1 is the bit GetToolbarButtonState tests, and 8
// marks a flag that is on. Ids not listed here fall back to the editor's own answer, or to 0
// without an editor.
UINT CDocPane::GetPaneCommandState(UINT id)
{
    QTextEdit* edit = m_hRichEdit;
    switch (id) {
    case 451: case 452: case 454: case 455: case 456: case 464:
        // The edit commands answer 1, without asking the editor, when the pane is not editable or
        // the viewer is active.
        if (!m_bEditable || IsViewerActive())
            return 1;
        if (IsWindowMode())
            return id == 464 ? 1 : 0;
        return EditorState(edit, id);
    case 453:
        // Copy is handled apart from the other edit commands: it answers 0 in the viewer and in
        // HTML mode, and 1 in window mode.
        if (IsViewerActive() || IsHtmlMode())
            return 0;
        if (IsWindowMode())
            return 1;
        return RtfGetCommandState(edit, 453);
    case 471:
        // Outside editor mode the value includes 1, and the flag adds 8. For example, editor mode
        // with tips on gives 8, and HTML mode gives 1 because the flag is cleared there.
        return (IsEditorMode() ? 0 : 1) | (m_bLiveSizeTips ? 8 : 0);
    case 472:
        return (IsEditorMode() ? 0 : 1) | (m_bOption472 ? 8 : 0);
    case 495:
    case 496:
        // Without a window, both toggles answer 0 whatever m_bToggle495 holds.
        return m_bHasWindow ? GetToggleState(id) : 0;
    default:
        return EditorState(edit, id);
    }
}

UINT CDocPane::GetToolbarButtonState(UINT id)
{
    if (!m_pOwner)
        return 0;
    // An owner state with bit 1 clear maps to 0x40000, and one with bit 1 set maps to 0.
    UINT state = (m_pOwner->GetCommandState(id) & 1) ? 0 : 0x40000;
    // Command 503 in an editable pane adds 0x60000, so the result is 0xA0000 with the owner's bit
    // clear and 0x60000 with it set.
    if (id == 503 && m_bEditable)
        state += 0x60000;
    return state;
}

BOOL CDocPane::IsDocumentModified() const
{
    // Outside editor mode the document never counts as modified.
    if (!IsEditorMode())
        return 0;
    // This is what is asked before the document is given up: an object's copy saved by the
    // desktop's program and not yet reported counts as well.
    RtfOleTakeBackEdits(static_cast<RtfOleData*>(m_pEditorData), TRUE);
    return RtfIsModified(m_hRichEdit);
}

BOOL CDocPane::ExecuteToggleCommand(UINT id)
{
    // Only 495 acts, and only while its flag is set: the flag is cleared and the children are laid
    // out again. Nothing here sets the flag, and 496 always returns 0.
    if (id == 495 && m_bToggle495) {
        m_bToggle495 = 0;
        LayoutChildren(FALSE);
        return 1;
    }
    return 0;
}

UINT CDocPane::GetToggleState(UINT id) const
{
    // Gives 8 only for 495 while its flag is set, the same value GetPaneCommandState uses for a
    // flag that is on.
    return id == 495 && m_bToggle495 ? 8 : 0;
}

// ---- Files --------------------------------------------------------------------------------------

void CDocPane::OpenDocument()
{
    QString title;
    LoadResString(kOpenTitleId, title);
    // Empties the owner's shared tooltip and prompt buffer before the dialog opens.
    if (m_pOwner)
        m_pOwner->m_szText[0] = 0;
    if (IsEditorMode() && m_hRichEdit) {
        // The wait cursor is counted up here and counted down once the open returns, whatever the
        // result.
        if (m_pOwner)
            m_pOwner->DoWaitCursor(1);
        QString path;
        QString error;
        const int result = RtfOpenFile(path, m_hRichEdit, title, nullptr,
                                       static_cast<RtfOleData*>(m_pEditorData), &error);
        // Result 1 refreshes the format bar from the loaded text and marks the editor modified. A
        // negative result shows the error text, and any other result shows nothing.
        if (result == 1) {
            UpdateFormatBar();
            RtfSetModified(m_hRichEdit, TRUE);
        }
        if (m_pOwner) {
            m_pOwner->DoWaitCursor(-1);
            // A file that could not be read must not look as if it were shown.
            if (result < 0)
                m_pOwner->ShowMessageBox(error, QApplication::applicationName(), platform::MB_ICONERROR);
        }
    }
    // Focus returns to the active child in every mode, even when no file dialog ran.
    SetFocusToChild(GetActiveChildWnd());
}

void CDocPane::SaveDocument()
{
    QString title;
    LoadResString(kSaveTitleId, title);
    if (m_pOwner)
        m_pOwner->m_szText[0] = 0;
    if (IsEditorMode() && m_hRichEdit) {
        QString path;
        QString error;
        const int result = RtfSaveFile(this, m_hRichEdit, path, title,
                                       static_cast<RtfOleData*>(m_pEditorData), &error);
        // A save that failed would otherwise look like one that worked, and the text be lost.
        if (result < 0 && m_pOwner)
            m_pOwner->ShowMessageBox(error, QApplication::applicationName(), platform::MB_ICONERROR);
    }
    // Like OpenDocument, but no wait cursor is shown and a successful save leaves the modified
    // flag as RtfSaveFile set it.
    SetFocusToChild(GetActiveChildWnd());
}

// ---- Printing -----------------------------------------------------------------------------------

void CDocPane::PrintEditor()
{
    RtfPrint(this, m_hRichEdit, m_hRuler, QApplication::applicationName());
}

void CDocPane::PrinterSetup()
{
    RtfPrintSetup(this, m_hRichEdit, m_hRuler);
}

void CDocPane::PageSetup()
{
    // The page setup sheet is parented to the owner when there is one, and to the pane otherwise.
    QWidget* owner = m_pOwner ? static_cast<QWidget*>(m_pOwner) : this;
    RtfPageSetupSheet(owner, m_hRichEdit, m_hRuler);
}

int CDocPane::RunPrintPreview()
{
    // Without a saved printer, or when one cannot be created, the preview is skipped and 0 is
    // returned, which never equals the print id.
    if (!RtfHasSavedPrinter())
        return 0;
    // The printer lives in this unique_ptr until the function returns, so the dialog's raw pointer
    // stays valid for the whole modal run.
    std::unique_ptr<QPrinter> printer = RtfCreateSavedPrinter();
    if (!printer)
        return 0;
    CPrintPreviewDialog dialog(m_pOwner);
    dialog.m_strTitle = m_pOwner ? m_pOwner->m_strDocumentTitle : QString();
    dialog.m_hRichEdit = m_hRichEdit;
    dialog.m_hRuler = m_hRuler;
    dialog.m_pPrinterDC = printer.get();
    // The modal result goes back to ExecutePaneCommand, where 443 leads to printing.
    return m_pOwner ? m_pOwner->DoModalDialog(&dialog) : dialog.exec();
}

// ---- Toolbar refresh ----------------------------------------------------------------------------

void CDocPane::UpdateFormatBar()
{
    if (!m_hRichEdit)
        return;
    CHARFORMAT cf;
    // The selection's format is read once, and the three effects are tested against it.
    RtfGetSelCharFormat(m_hRichEdit, &cf);
    const int bold = RtfGetEffectState(m_hRichEdit, &cf, CFM_BOLD, CFE_BOLD);
    const int italic = RtfGetEffectState(m_hRichEdit, &cf, CFM_ITALIC, CFE_ITALIC);
    const int underline = RtfGetEffectState(m_hRichEdit, &cf, CFM_UNDERLINE, CFE_UNDERLINE);
    if (m_hFormatBar) {
        // The button ids are the same as the effect commands 535 to 537.
        m_wndFormatBar.SetButtonState(535, UINT(bold));
        m_wndFormatBar.SetButtonState(536, UINT(italic));
        m_wndFormatBar.SetButtonState(537, UINT(underline));
        m_wndFormatBar.update();
    }
}

void CDocPane::UpdateAlignmentButtons()
{
    if (!m_hRichEdit)
        return;
    const WORD alignment = RtfGetParaAlignment(m_hRichEdit);
    static constexpr WORD kButtons[3] = {PFA_LEFT, PFA_CENTER, PFA_RIGHT};
    for (int i = 0; i < 3; ++i) {
        // Each of the three buttons starts at 0x40002. The button that matches the alignment adds
        // 0x10000, and an alignment of 0 adds 0x100000 to all three. For example, PFA_CENTER gives
        // {0x40002, 0x50002, 0x40002}.
        UINT state = 0x40002;
        if (alignment == kButtons[i])
            state += 0x10000;
        if (alignment == 0)
            state += 0x100000;
        m_anAlignStates[i] = state;
    }
}
