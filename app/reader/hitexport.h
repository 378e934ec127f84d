// The search hits as an HTML page and as clipboard text. Columns 3, 4 and 5 of the hit snapshot
// (BookTitle, Verse, TextData) are read by position.
#pragma once

#include "app/reader/searchstatement.h"
#include "common/qvs_common.h"

#include <QString>
#include <QUrl>

#include <string>
#include <vector>

namespace hitexport {

// Radio ids of the row colours and styles of the exported page.
enum RowColorId : int {
    IDC_ROW_BLUE = 1230,
    IDC_ROW_GREEN = 1231,
    IDC_ROW_GRAY = 1232,
    IDC_ROW_ORANGE = 1233,
    IDC_ROW_PINK = 1234,
    IDC_ROW_PURPLE = 1235,
    IDC_ROW_ONE_COLOR = 1236,
    IDC_ROW_TWO_COLORS = 1237,
};

// The colours of one row scheme as CSS texts.
struct RowScheme {
    const char* header;  // TD.NameText
    const char* row;     // TD.Row
    const char* row1;    // TD.Row1 (odd rows in two colours)
    const char* row2;    // TD.Row2 (even rows)
};

// The scheme of a radio id; Blue for any id outside 1230 to 1235.
const RowScheme& SchemeOf(int rowColor);

// text with &, <, > and " written as entities.
QString HtmlEscape(const QString& text);

// The verse text escaped, every run of marked characters inside "<font color=red>...</font>".
QString HighlightTerms(const QString& text, const std::vector<bool>& mask);

// The whole export page for the snapshot's rows (none without a snapshot), terms marked.
QString HitsPageHtml(SnapShot* hits, const searchstatement::Terms& terms, bool ignoreCase,
                     int rowColor, bool twoColors);

// The page's bytes: the UTF-8 byte order mark and the page in UTF-8.
std::string HitsPageBytes(const QString& page);

// "【" + BookTitle + " " + Verse + "】 " + TextData of a row; empty outside the snapshot.
QString HitLine(SnapShot* hits, int row);

// Every row's line followed by CR LF; empty without rows.
QString AllHitsText(SnapShot* hits);

// The folder an export is offered in: programExport when it exists or can be made and accepts
// files, else documents (the user's documents folder, made when missing; the home folder when
// empty). An absolute path ending with '/'.
QString ChooseExportFolder(const QString& programExport, const QString& documents);

// Opens a written page (or tells that it could not be written); when no browser opens it, a
// message tells the reader where it was saved. open is the desktop's opener but for tests.
using PageOpener = bool (*)(const QUrl& url);
void ShowExportedPage(const QString& path, bool written, PageOpener open);

}  // namespace hitexport
