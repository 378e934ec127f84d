// HTML that is pasted into the editor, looked at before Qt's reader takes it: whether the editor
// can take it as rich text, and its plain text when it cannot.
#pragma once

#include <QString>
#include <QStringView>

namespace richedit {

// Whether Qt's HTML reader and the editor's layout take the HTML (or the HTML inside Markdown)
// safely and within a few seconds: FALSE when its elements nest too deep or when it holds too
// much to lay out. A quick scan of the tags; nothing is read or loaded.
bool htmlFitsEditor(QStringView html);

// The text of HTML without its markup: entities decoded, spaces run together, a line break where
// a block (a paragraph, a list item, a table row) ends, a tab between table cells. Scripts, style
// sheets and the title are left out.
QString plainTextOfHtml(QStringView html);

}  // namespace richedit
