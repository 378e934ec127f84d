// Searching and replacing in the editor's text. The text is read with the editor's positions
// (paragraph marks as CR), so a match found in it selects the same characters in the editor.
#include "app/panes/findreplace.h"

#include "app/panes/findreplacedialog.h"
#include "app/panes/rtfeditor.h"
#include "app/res/stringtable.h"
#include "platform/u16.h"

#include <QMessageBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <vector>

// Set once by RegisterFindReplaceMessage and kept for the rest of the run, so each dialog and its
// owner compare against the same number.
UINT g_nFindReplaceMessage = 0;

namespace {

// The editor's text, fetched afresh when the caller has none; freed with the holder.
class TextHolder {
public:
    // A text passed in is only borrowed. Otherwise the editor's text is fetched into m_owned, and
    // the destructor frees it. If that fetch fails, text() stays null and length() stays 0, which
    // callers treat as nothing to search.
    TextHolder(QTextEdit* edit, const char16_t* given)
    {
        if (given) {
            m_text = given;
            m_length = platform::u16len(given);
        } else if (RtfGetText(edit, &m_owned)) {
            m_text = m_owned;
            m_length = platform::u16len(m_owned);
        }
    }
    ~TextHolder() { FreeGlobalPointer(m_owned); }
    // Copying is deleted so the owned buffer can only be freed once.
    TextHolder(const TextHolder&) = delete;
    TextHolder& operator=(const TextHolder&) = delete;

    const char16_t* text() const { return m_text; }
    size_t length() const { return m_length; }

private:
    char16_t* m_owned = nullptr;
    const char16_t* m_text = nullptr;
    size_t m_length = 0;
};

bool isWordDelimiter(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u',' || c == u'.' || c == u'\n' || c == u'\r';
}

// Compares len characters, exactly when matchCase is set and through simple case folding
// otherwise. The caller must make sure len characters exist at both pointers.
bool equalAt(const char16_t* at, const char16_t* find, size_t len, bool matchCase)
{
    for (size_t i = 0; i < len; ++i) {
        if (matchCase ? at[i] != find[i]
                      : platform::simpleFold16(at[i]) != platform::simpleFold16(find[i]))
            return false;
    }
    return true;
}

bool matchAt(const char16_t* text, size_t length, size_t pos, const char16_t* find, size_t len,
             bool matchCase, bool wholeWord)
{
    // This cheap check of the first character, folded either way, rejects most positions before
    // the full comparison runs.
    if (platform::simpleFold16(text[pos]) != platform::simpleFold16(find[0]))
        return false;
    if (!equalAt(text + pos, find, len, matchCase))
        return false;
    // The whole-word test looks at the characters on either side of the match within the whole
    // text, so a match at either end of the text still counts.
    return !wholeWord || IsWholeWordAt(text + pos, text, text + length, len);
}

// The anchor is placed at from and the cursor at to, so a later search starts from the selection's
// start.
void select(QTextEdit* edit, int from, int to, bool scroll)
{
    QTextCursor c = edit->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    if (scroll)
        edit->ensureCursorVisible();
}

void showNotFound(QWidget* owner, const char16_t* find)
{
    QString caption;
    LoadResString(4, caption);
    QMessageBox box(QMessageBox::NoIcon, caption,
                    QStringLiteral("'%1' not found.").arg(QString::fromUtf16(find)),
                    QMessageBox::Ok, owner);
    box.exec();
    if (owner)
        owner->activateWindow(), owner->setFocus();
}

}  // namespace

UINT RegisterFindReplaceMessage()
{
    // A number of the registered-message range, the same for the whole run.
    if (!g_nFindReplaceMessage)
        g_nFindReplaceMessage = 0xC0F1;
    return g_nFindReplaceMessage;
}

void FindReplaceStateInit(FindReplaceState* state)
{
    if (!state)
        return;
    state->hDlg = nullptr;
    state->wKind = 0;
    state->szFind[0] = 0;
    std::fill(std::begin(state->szReplace), std::end(state->szReplace), u'\0');
    state->fr = FINDREPLACE();
    state->fr.Flags = FR_DOWN | FR_MATCHCASE;
}

QWidget* FindReplaceOpen(FindReplaceState* state, QWidget* owner, UINT id)
{
    // Only the Find (460) and Replace (463) ids open a dialog. Any other id, or a missing owner,
    // returns NULL and leaves the state untouched.
    if (!state || !owner || (id != 460 && id != 463))
        return nullptr;
    if (state->hDlg) {
        if (state->wKind == id) {
            state->hDlg->raise();
            state->hDlg->activateWindow();
            return state->hDlg;
        }
        // A dialog of the other kind is destroyed at once, before the new one is made, so at most
        // one dialog exists per state.
        FindReplaceClose(&state->hDlg);
    }
    state->wKind = WORD(id);
    FINDREPLACE& fr = state->fr;
    fr.lStructSize = sizeof(FINDREPLACE);
    fr.hwndOwner = owner;
    fr.lpstrFindWhat = state->szFind;
    fr.lpstrReplaceWith = state->szReplace;
    // These sizes are in bytes, as the record defines them, so each is twice the character count.
    fr.wFindWhatLen = sizeof(state->szFind);
    fr.wReplaceWithLen = sizeof(state->szReplace);
    RegisterFindReplaceMessage();
    auto* dialog = new FindReplaceDialog(state, owner, id == 463);
    dialog->show();
    state->hDlg = dialog;
    return dialog;
}

int FindReplaceOnMessage(FindReplaceState* state, QTextEdit* edit, const char16_t* text,
                         FINDREPLACE* fr)
{
    if (!state || !fr)
        return 0;
    // The termination bit is cleared after it is handled, so the same record cannot end the dialog
    // a second time when it is sent again.
    if (fr->Flags & FR_DIALOGTERM) {
        state->hDlg = nullptr;
        fr->Flags &= ~FR_DIALOGTERM;
        if (edit)
            edit->setFocus();
        return 0;
    }
    if (fr->Flags & (FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL))
        FindReplaceRun(edit, state->hDlg, text, fr->Flags, fr->lpstrFindWhat,
                       fr->lpstrReplaceWith);
    return 0;
}

void FindReplaceClose(QPointer<QWidget>* slot)
{
    if (!slot || !*slot)
        return;
    // The pointer is copied and the slot cleared before deleting. That way no one reading the slot
    // while the dialog is destroyed sees a dialog that is half gone.
    QWidget* dialog = *slot;
    *slot = nullptr;
    // Gone at once: its pointer must not reach the owner again.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->hide();
    delete dialog;
}

int FindReplaceRun(QTextEdit* edit, QWidget* dialog, const char16_t* text, DWORD flags,
                   const char16_t* find, const char16_t* replace)
{
    if (!edit || !find || !find[0])
        return 0;
    // Replace all is checked first. A Replace with no selection falls through to find next, so the
    // first click on Replace only finds the first match.
    const BOOL down = (flags & FR_DOWN) != 0;
    const BOOL matchCase = (flags & FR_MATCHCASE) != 0;
    const BOOL wholeWord = (flags & FR_WHOLEWORD) != 0;
    const char16_t* replacement = replace ? replace : u"";
    if (flags & FR_REPLACEALL)
        return RtfReplaceAll(edit, text, find, replacement, matchCase, wholeWord);
    if ((flags & FR_REPLACE) && RtfHasSelection(edit, nullptr)) {
        // Whatever is selected is replaced, whether or not it equals the find text.
        RtfReplaceSelection(edit, replacement);
        // The text changed: the next match is searched in the editor's new text.
        RtfFindNext(edit, nullptr, find, down, matchCase, wholeWord, FALSE);
        return 1;
    }
    if (flags & (FR_FINDNEXT | FR_REPLACE)) {
        if (RtfFindNext(edit, text, find, down, matchCase, wholeWord, FALSE))
            return 1;
        // The message box is owned by the dialog when there is one, so it opens over the dialog
        // rather than behind it.
        showNotFound(dialog ? dialog : edit, find);
    }
    return 0;
}

BOOL RtfFindNext(QTextEdit* edit, const char16_t* text, const char16_t* find, BOOL down,
                 BOOL matchCase, BOOL wholeWord, BOOL quiet)
{
    if (!edit || !find || !find[0])
        return FALSE;
    const TextHolder holder(edit, text);
    const char16_t* t = holder.text();
    if (!t)
        return FALSE;
    const size_t length = holder.length();
    const size_t len = platform::u16len(find);
    if (len > length)
        return FALSE;
    CHARRANGE sel;
    RtfHasSelection(edit, &sel);
    // Selection positions are clamped to the text. A negative start counts as 0, and a reversed
    // range counts as an empty selection.
    const size_t selStart = std::min<size_t>(size_t(std::max<LONG>(sel.cpMin, 0)), length);
    const size_t selLength = size_t(std::max<LONG>(sel.cpMax - sel.cpMin, 0));
    // A selection that is the find text already counts as the current match.
    const bool current = selLength == len && selStart + len <= length &&
                         equalAt(t + selStart, find, len, false);
    const size_t last = length - len;  // the last position a match can start at
    long long found = -1;
    if (down) {
        // Going down past a current match starts one character after its start, not after its end.
        // In "aaa", with "aa" selected at 0, the next match is at 1.
        for (size_t p = selStart + (current ? 1 : 0); p <= last; ++p) {
            if (matchAt(t, length, p, find, len, matchCase, wholeWord)) {
                found = (long long)p;
                break;
            }
        }
    } else {
        // Going up past a current match starts one position before it. From selStart 0 that is -1,
        // so the loop does not run and nothing is found.
        long long p = (long long)selStart - (current ? 1 : 0);
        for (p = std::min<long long>(p, (long long)last); p >= 0; --p) {
            if (matchAt(t, length, size_t(p), find, len, matchCase, wholeWord)) {
                found = p;
                break;
            }
        }
    }
    if (found < 0)
        return FALSE;
    // The int conversion assumes the text's positions fit in int, as the editor's do.
    select(edit, int(found), int(found + (long long)len), !quiet);
    return TRUE;
}

int RtfReplaceSelection(QTextEdit* edit, const char16_t* replacement)
{
    // The text cursor writes past the editor's read-only state: a read-only document is left as
    // it is.
    if (!edit || edit->isReadOnly() || !edit->textCursor().hasSelection())
        return 0;
    QTextCursor c = edit->textCursor();
    c.insertText(QString::fromUtf16(replacement ? replacement : u""));
    edit->setTextCursor(c);
    return 1;
}

int RtfReplaceAll(QTextEdit* edit, const char16_t* text, const char16_t* find,
                  const char16_t* replacement, BOOL matchCase, BOOL wholeWord)
{
    if (!edit || edit->isReadOnly() || !find || !find[0])
        return 0;
    CHARRANGE saved;
    RtfHasSelection(edit, &saved);
    std::vector<int> matches;
    size_t len = platform::u16len(find);
    {
        const TextHolder holder(edit, text);
        const char16_t* t = holder.text();
        const size_t length = holder.length();
        if (!t || len > length)
            return 0;
        // Matches are taken left to right and never overlap; the scan goes on after each, so a
        // replacement that holds the find text is not searched again.
        for (size_t p = 0; p + len <= length;) {
            if (matchAt(t, length, p, find, len, matchCase, wholeWord)) {
                matches.push_back(int(p));
                p += len;
            } else {
                ++p;
            }
        }
    }
    // With no match the document is left untouched, and no empty undo step is added.
    if (matches.empty())
        return 0;
    const QString with = QString::fromUtf16(replacement ? replacement : u"");
    QTextCursor c(edit->document());
    // The edit block makes all the replacements a single undo step.
    c.beginEditBlock();
    // Matches are replaced from last to first. A replacement of a different length then only
    // shifts text after it, so the stored earlier positions stay valid.
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        c.setPosition(*it);
        c.setPosition(*it + int(len), QTextCursor::KeepAnchor);
        c.insertText(with);
    }
    c.endEditBlock();
    const int end = RtfGetTextLength(edit);
    // The saved selection is in positions from before the replacements. It is clamped to the new
    // length but not shifted.
    select(edit, std::clamp<int>(saved.cpMin, 0, end), std::clamp<int>(saved.cpMax, 0, end), false);
    return int(matches.size());
}

BOOL IsWholeWordAt(const char16_t* match, const char16_t* start, const char16_t* end, size_t len)
{
    // Returns FALSE when the match would run past end or start before start, so the neighbouring
    // characters read below are always inside the text.
    if (!match || !start || !end || match < start || match + len > end)
        return FALSE;
    const bool before = match == start || isWordDelimiter(match[-1]);
    const bool after = match + len >= end || isWordDelimiter(match[len]);
    return before && after;
}
