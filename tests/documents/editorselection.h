// Selecting in the editor widget from tests.
#pragma once

#include <QTextCursor>
#include <QTextEdit>

#include <utility>

// Sets the anchor at from and the cursor at to, so to may be less than from for a backward
// selection.
inline void selectRange(QTextEdit& edit, int from, int to)
{
    QTextCursor c = edit.textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
}

// Returns the ordered start and end, whichever way the selection was made.
inline std::pair<int, int> selection(QTextEdit& edit)
{
    return {edit.textCursor().selectionStart(), edit.textCursor().selectionEnd()};
}
