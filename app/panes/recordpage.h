// The HTML record page: the current row of the table pane as a two-column table, written as a
// UTF-16 page into the program's config folder for the document pane's HTML view. The table
// pane's record operations (ctablepane.h, records block) fill it; these functions only shape and
// write the page.
#pragma once

#include "platform/types.h"

#include <QString>

#include <vector>

// One line of the page: the field's name and value as HTML (outside text already escaped).
struct RecordPageLine {
    QString name;
    QString value;
};

// Width of the page's name column in pixels.
constexpr int kRecordPageNameWidth = 160;

// The page's whole text (without the byte order mark). lines empty: a page without rows; else
// line 0 is the "[Row]" line, which carries the column widths.
QString BuildRecordPageHtml(int fontPointSize, int tableWidth, const std::vector<RecordPageLine>& lines);

// Writes html as UTF-16 little-endian with a byte order mark to path, through a temporary file
// renamed over the old page; FALSE when it cannot be written (the old page then stays).
BOOL WriteRecordPageFile(const QString& path, const QString& html);

// The value text of a binary field saved as fileName (empty: not saved): a player for mp3 files,
// else a link; withViewer adds the viewer's line (the first binary field while a viewer exists).
QString RecordPageBinaryValue(const QString& fileName, bool isMp3, bool withViewer);

// True for the prefixes the page gives saved binary files: letters, digits and "_" only, so a
// saved file can only ever land in the config folder.
bool IsPlainFilePrefix(const QString& prefix);
