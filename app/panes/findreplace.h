// Find and replace in the document editor: the control's state, our own modeless Find and
// Replace dialogs, and the searches over the editor's text.
#pragma once

#include "platform/types.h"

#include <QPointer>
#include <QWidget>

class QTextEdit;

// Flags of the find/replace record, numbered as the system numbers them.
enum : DWORD {
    FR_DOWN = 0x00000001,
    FR_WHOLEWORD = 0x00000002,
    FR_MATCHCASE = 0x00000004,
    FR_FINDNEXT = 0x00000008,
    FR_REPLACE = 0x00000010,
    FR_REPLACEALL = 0x00000020,
    FR_DIALOGTERM = 0x00000040,
};

constexpr int FINDREPLACE_TEXT_CHARS = 80;

// What a dialog reports to its owner: its flags and the two text buffers (the state's own).
struct FINDREPLACE {
    DWORD lStructSize = sizeof(FINDREPLACE);
    QWidget* hwndOwner = nullptr;    // receives the dialog's messages; NULL when none
    DWORD Flags = 0;                 // FR_* bits
    char16_t* lpstrFindWhat = nullptr;
    char16_t* lpstrReplaceWith = nullptr;
    WORD wFindWhatLen = 0;           // buffer sizes in bytes
    WORD wReplaceWithLen = 0;
};

// The control's one find/replace state for its document pane.
struct FindReplaceState {
    QPointer<QWidget> hDlg;          // the open dialog; null when none
    WORD wKind = 0;                  // 460 Find, 463 Replace
    char16_t szFind[FINDREPLACE_TEXT_CHARS] = {};
    char16_t szReplace[FINDREPLACE_TEXT_CHARS] = {};
    FINDREPLACE fr;
};

// The number of the window message "commdlg_FindReplace" that the dialogs send to their owner
// (a platform::WindowMessage whose lParam is the FINDREPLACE record). Registered on first use.
UINT RegisterFindReplaceMessage();
extern UINT g_nFindReplaceMessage;

// Clears the dialog slot and kind and both texts; flags FR_DOWN | FR_MATCHCASE, no owner.
void FindReplaceStateInit(FindReplaceState* state);
// Opens the Find (460) or Replace (463) dialog owned by owner; an open dialog of the same kind is
// raised, one of the other kind closed first. Returns the dialog, NULL for another id or no owner.
QWidget* FindReplaceOpen(FindReplaceState* state, QWidget* owner, UINT id);
// Handles a dialog message: forgets the dialog on FR_DIALOGTERM (focus to the editor), else runs
// the find, replace or replace-all it asks for. text NULL: the editor's text is read afresh.
// Returns 0.
int FindReplaceOnMessage(FindReplaceState* state, QTextEdit* edit, const char16_t* text,
                         FINDREPLACE* fr);
// Destroys the dialog in the slot when there is one and clears the slot.
void FindReplaceClose(QPointer<QWidget>* slot);
// Runs one operation of the flags (FR_FINDNEXT, FR_REPLACE or FR_REPLACEALL) with the texts.
// "'%s' not found." is shown (owned by dialog, else the editor) when find next finds nothing.
// Returns 1 when a match was found or replaced, else 0; replace all returns its count.
int FindReplaceRun(QTextEdit* edit, QWidget* dialog, const char16_t* text, DWORD flags,
                   const char16_t* find, const char16_t* replace);

// Finds the next match from the selection and selects it; unless quiet it is scrolled into view.
// text NULL: the editor's text is read afresh. 1 when found, else 0.
BOOL RtfFindNext(QTextEdit* edit, const char16_t* text, const char16_t* find, BOOL down,
                 BOOL matchCase, BOOL wholeWord, BOOL quiet);
// Replaces a non-empty selection (one undo step); 1 when replaced, 0 when nothing is selected.
int RtfReplaceSelection(QTextEdit* edit, const char16_t* replacement);
// Replaces every match from the start of the text and restores the selection; returns the count.
int RtfReplaceAll(QTextEdit* edit, const char16_t* text, const char16_t* find,
                  const char16_t* replacement, BOOL matchCase, BOOL wholeWord);
// TRUE when a match of length len at match, in the text [start, end), is bounded on both sides
// by the text's edge or one of space, tab, comma, full stop, line feed, carriage return.
BOOL IsWholeWordAt(const char16_t* match, const char16_t* start, const char16_t* end, size_t len);
