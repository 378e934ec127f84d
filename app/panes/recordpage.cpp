// The HTML record page of the table pane's current row, and the files of its binary columns.
#include "app/panes/recordpage.h"

#include "app/control/cquorvanectrl.h"
#include "app/panes/cdocpane.h"
#include "app/panes/ctablepane.h"
#include "app/reader/cqvsbrowserapp.h"
#include "db/qvs_db.h"
#include "platform/files.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Binary values this small are thumbnails or keys rather than documents: they are not saved.
constexpr int32_t kMinSavedBlobBytes = 3000;

// ODBC SQL types of binary columns.
constexpr int kSqlBinary = -2;
// Only LONGVARBINARY columns are saved as files. VARBINARY and BINARY values are shown as text
// behind a "(base64Binary)" mark.
constexpr int kSqlVarBinary = -3;
constexpr int kSqlLongVarBinary = -4;

// The style sheet for the record table. It also closes HEAD; %1 is the font size in points, filled
// in by BuildRecordPageHtml.
const QString kStyle = QStringLiteral(
    "<STYLE type=text/css>\r\n<!-- \r\n.tableStyle {\tfont-family: \"Arial Unicode MS\", Verdana, "
    "Arial;\tfont-size: %1 pt;\tBORDER-RIGHT: #013da4 1px solid; BORDER-TOP: #013da4 1px solid; "
    "BORDER-LEFT: #013da4 1px solid; BORDER-BOTTOM: #013da4 1px solid; BACKGROUND-COLOR: "
    "#ffffff}\r\nTD.NameText {\tFONT-WEIGHT: bold; COLOR: white; BACKGROUND-COLOR: #013da4} "
    "\r\nTD.ValueText {\tBACKGROUND-COLOR: #dae7fd}\r\n// --></STYLE></HEAD>\r\n");

QString SpacerImage(int width)
{
    // A one-pixel-high image of the given width, placed only in the first row's cells, holds that
    // column at its width.
    return QStringLiteral("<IMG SRC=\"blank.gif\" BORDER=0 WIDTH=\"%1\" HEIGHT=1 HSPACE=\"0\" "
                          "VSPACE=\"0\"><BR>")
        .arg(width);
}

// Outside text in the page: escaped, and "&nbsp" for an empty one.
QString CellText(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("&nbsp") : text.toHtmlEscaped();
}

QString SnapshotText(SnapShot* snapshot, int row, int column)
{
    // A null item becomes an empty string, which CellText shows as &nbsp.
    const char16_t* text = qv_SnapShotGetItem(snapshot, row, column);
    return text ? QString::fromUtf16(text) : QString();
}

}  // namespace

// ---- The page ---------------------------------------------------------------------------------------

QString BuildRecordPageHtml(int fontPointSize, int tableWidth, const std::vector<RecordPageLine>& lines)
{
    QString html = QStringLiteral(
        "<HTML>\r\n<HEAD><META HTTP-EQUIV=\"Content-Type\" content=\"text/html; "
        "charset=UTF-16\"><TITLE>\r\n</TITLE>\r\n");
    // The page's font size is 11 for sizes above 10 points, otherwise 10.
    html += kStyle.arg(fontPointSize > 10 ? 11 : 10);
    html += QStringLiteral(
        "<BODY LEFTMARGIN=10 TOPMARGIN=10 BGCOLOR=\"#EEEEEE\" TEXT=\"#000000\" LINK=\"#334AD4\" "
        "VLINK=\"#334AD4\">\r\n<BASEFONT FACE=\"Arial Unicode MS, Verdana, Arial\" size=2>\r\n");
    html += QStringLiteral(
                "<TABLE class=tableStyle BORDER=0 CELLSPACING=1 CELLPADDING=3 WIDTH=\"%1\">\r\n")
                .arg(tableWidth);
    // The value column gets the table width less the fixed name width, but at least 10.
    const int valueWidth = std::max(10, tableWidth - kRecordPageNameWidth);
    // Names and values are inserted as given, so callers pass HTML; RenderRecordHtml escapes them
    // through CellText and RecordPageValue. An empty list gives a table with no rows.
    for (size_t i = 0; i < lines.size(); ++i) {
        html += QStringLiteral("<TR>\r\n");
        if (i == 0) {
            html += QStringLiteral("<TD class=NameText COLSPAN=1 ALIGN=LEFT VALIGN=TOP WIDTH=\"%1\">")
                        .arg(kRecordPageNameWidth);
            html += SpacerImage(kRecordPageNameWidth) + lines[i].name + QStringLiteral("</TD>\r\n");
            html += QStringLiteral("<TD class=ValueText COLSPAN=1 ALIGN=LEFT VALIGN=TOP WIDTH=\"%1\">")
                        .arg(valueWidth);
            html += SpacerImage(valueWidth) + lines[i].value + QStringLiteral("</TD>\r\n");
        } else {
            html += QStringLiteral("<TD class=NameText ALIGN=LEFT VALIGN=TOP>") + lines[i].name +
                    QStringLiteral("</TD>\r\n");
            html += QStringLiteral("<TD class=ValueText ALIGN=LEFT VALIGN=TOP>") + lines[i].value +
                    QStringLiteral("</TD>\r\n");
        }
        html += QStringLiteral("</TR>\r\n");
    }
    html += QStringLiteral("</TABLE>\r\n</BODY></HTML>");
    return html;
}

BOOL WriteRecordPageFile(const QString& path, const QString& html)
{
    if (path.isEmpty())
        return FALSE;
    // Writes UTF-16 little-endian behind a byte order mark, matching the charset the page
    // declares. Each QChar is one UTF-16 code unit, written low byte first.
    std::string bytes("\xFF\xFE", 2);
    bytes.reserve(2 + size_t(html.size()) * 2);
    for (QChar c : html) {
        bytes.push_back(char(c.unicode() & 0xFF));
        bytes.push_back(char(c.unicode() >> 8));
    }
    return platform::replaceFile(QFile::encodeName(path).toStdString(), bytes) ? TRUE : FALSE;
}

QString RecordPageBinaryValue(const QString& fileName, bool isMp3, bool withViewer)
{
    // An empty name, for a blob too small or not saved, shows a placeholder. The name is escaped
    // before going into the link and the embed.
    if (fileName.isEmpty())
        return QStringLiteral("image data");
    const QString name = fileName.toHtmlEscaped();
    const QString link = QStringLiteral("<A href=\"%1\">Right click to save a copy.</A>").arg(name);
    if (isMp3)
        return QStringLiteral("<embed src=\"%1\" controller=\"true\" autoplay=\"false\" "
                              "loop=\"false\" height=\"45\" width=\"170\"><BR>")
                   .arg(name) +
               link;
    if (withViewer)
        return link + QStringLiteral(" Click <IMG SRC=\"viewer.gif\" BORDER=0 WIDTH=\"15\" "
                                     "HEIGHT=\"16\"> to view the document.");
    return link;
}

bool IsPlainFilePrefix(const QString& prefix)
{
    // Only ASCII letters, digits and underscore, at least one of them, so the prefix cannot bring
    // path separators into the file names built from it.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plain.match(prefix).hasMatch();
}

// ---- The table pane's record page -------------------------------------------------------------------

BOOL CTablePane::IsBinaryColumn(SnapShot* snapshot, int column)
{
    const ColDesc* desc = snapshot ? qv_SnapShotGetColDesc(snapshot, column) : nullptr;
    return desc && desc->sqlType == kSqlLongVarBinary;
}

BOOL CTablePane::IsBase64Column(SnapShot* snapshot, int column)
{
    const ColDesc* desc = snapshot ? qv_SnapShotGetColDesc(snapshot, column) : nullptr;
    return desc && (desc->sqlType == kSqlVarBinary || desc->sqlType == kSqlBinary);
}

BOOL CTablePane::GetColumnName(int column, QString& name)
{
    name.clear();
    // The browser handle takes precedence over the snapshot. The zero-filled buffer ends the name
    // at its terminator, and an empty name returns FALSE.
    if (m_hBrowser) {
        char16_t buffer[512] = {};
        qv_SQLBrowserGetProperty(m_hBrowser, SQLBROWSER_PROP_COLNAME, column, buffer, u'"');
        name = QString::fromUtf16(buffer);
    } else if (m_pSnapShot) {
        if (const char16_t* text = qv_SnapShotGetColName(m_pSnapShot, column))
            name = QString::fromUtf16(text);
    }
    return name.isEmpty() ? FALSE : TRUE;
}

int CTablePane::GetColumnType(int column) const
{
    const ColDesc* desc = m_pSnapShot ? qv_SnapShotGetColDesc(m_pSnapShot, column) : nullptr;
    // Returns 0 when there is no snapshot or no column description.
    return desc ? desc->sqlType : 0;
}

QString CTablePane::SaveBlobToTempFile(BOOL* isMp3, const QString& prefix, int index,
                                       SnapShot* snapshot, int row, int column)
{
    if (isMp3)
        *isMp3 = FALSE;
    CDocPane* doc = m_pOwner ? m_pOwner->DocPane() : nullptr;
    QWidget* viewer = doc ? doc->GetViewerWnd() : nullptr;
    const int32_t size = snapshot ? qv_SnapShotGetItemSize(snapshot, row, column) : 0;
    // Only values over 3000 bytes are fetched; the item is then written as size raw bytes.
    const char16_t* data = size > kMinSavedBlobBytes ? qv_SnapShotGetItem(snapshot, row, column)
                                                     : nullptr;
    if (!data || !IsPlainFilePrefix(prefix) || index < 0 || theApp.m_strConfigFolder.isEmpty()) {
        // The viewer is closed for a record's first binary column even when that column has
        // nothing to save.
        if (index == 1 && viewer)
            doc->m_viewer.CloseFile();
        return QString();
    }

    const QString folder = theApp.m_strConfigFolder;
    // The blob is written under a temporary name first: prefix tmp1 with index 2 gives
    // tmp1_image2.tmp. The final extension can then depend on the MP3 check of the written file.
    const QString tempPath = folder + QStringLiteral("%1_image%2.tmp").arg(prefix).arg(index);
    {
        QFile file(tempPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        const qint64 written = file.write(reinterpret_cast<const char*>(data), size);
        // A short write or a failed flush removes the partial file.
        if (written != size || !file.flush()) {
            file.close();
            QFile::remove(tempPath);
            return QString();
        }
    }
    if (index == 1 && viewer)
        doc->m_viewer.CloseFile();

    const BOOL mp3 = theApp.IsAcceptableMp3File(tempPath);
    const QString fileName = QStringLiteral("%1_document%2.%3")
                                 .arg(prefix)
                                 .arg(index)
                                 .arg(mp3 ? QStringLiteral("mp3") : QStringLiteral("tmp"));
    const QString path = folder + fileName;
    // Any older file with the final name is removed first, because QFile::rename does not
    // overwrite an existing file.
    QFile::remove(path);
    if (!QFile::rename(tempPath, path)) {
        QFile::remove(tempPath);
        return QString();
    }
    if (isMp3)
        *isMp3 = mp3;
    // Only the first binary column is opened in the viewer. The full path is returned when a
    // viewer exists and the file is not MP3; otherwise only the file name is returned.
    if (viewer && !mp3) {
        if (index == 1)
            doc->m_viewer.ViewFile(path);
        return path;
    }
    return fileName;
}

void CTablePane::SaveRecordBlobs()
{
    if (m_nFieldCount <= 0 || m_nRowCount <= 0 || m_nCurrentRow <= 0 || !m_pSnapShot)
        return;
    // Odd rows use prefix tmp1 and even rows tmp, so two consecutive records write different file
    // names; row 3, for example, uses tmp1.
    const QString prefix = (m_nCurrentRow % 2) ? QStringLiteral("tmp1") : QStringLiteral("tmp");
    int binaryCount = 0;
    // Binary columns are counted from 1 in field order, as RecordPageValue counts them, so the
    // same file names result.
    for (int i = 0; i < m_nFieldCount; ++i) {
        const int column = m_pnFieldColumns[i];
        if (column < 1 || !IsBinaryColumn(m_pSnapShot, column))
            continue;
        ++binaryCount;
        BOOL mp3 = FALSE;
        SaveBlobToTempFile(&mp3, prefix, binaryCount, m_pSnapShot, m_nCurrentRow, column);
    }
}

QString CTablePane::RecordPageValue(int field, int& binaryCount, bool& viewerLineShown)
{
    const int column = GetFieldColumn(field);
    if (column < 1)
        return QStringLiteral("&nbsp");
    if (IsBinaryColumn(m_pSnapShot, column)) {
        ++binaryCount;
        const QString prefix = (m_nCurrentRow % 2) ? QStringLiteral("tmp1") : QStringLiteral("tmp");
        BOOL mp3 = FALSE;
        const QString file =
            SaveBlobToTempFile(&mp3, prefix, binaryCount, m_pSnapShot, m_nCurrentRow, column);
        CDocPane* doc = m_pOwner ? m_pOwner->DocPane() : nullptr;
        // binaryCount and viewerLineShown carry across all fields of one page. The viewer hint
        // appears only on the first binary column, and only when a viewer window exists.
        const bool withViewer = !viewerLineShown && doc && doc->GetViewerWnd() && binaryCount == 1;
        viewerLineShown = viewerLineShown || withViewer;
        return RecordPageBinaryValue(file, mp3, withViewer);
    }
    const QString text = SnapshotText(m_pSnapShot, m_nCurrentRow, column);
    if (IsBase64Column(m_pSnapShot, column))
        return text.isEmpty() ? QStringLiteral("&nbsp")
                              : QStringLiteral("(base64Binary)") + text.toHtmlEscaped();
    return CellText(text);
}

void CTablePane::RenderRecordHtml()
{
    CDocPane* doc = m_pOwner ? m_pOwner->DocPane() : nullptr;
    if (!doc || !doc->m_bHtmlShown) {
        // Without a shown HTML page, the files are still saved, and the first one still reaches
        // the viewer.
        SaveRecordBlobs();
        return;
    }

    QWidget* measured = doc->m_hHtmlView ? doc->m_hHtmlView.data() : doc->m_hRecordList.data();
    // The table is the view's width less 60, but at least 300; an 800-pixel view gives 740.
    const int tableWidth = std::max(300, (measured ? measured->width() : 0) - 60);
    const bool hasRecord = m_nFieldCount > 0 && m_nRowCount > 0 && m_nCurrentRow > 0 && m_pSnapShot;

    std::vector<RecordPageLine> lines;
    if (hasRecord) {
        lines.push_back({QStringLiteral("[Row]"),
                         QStringLiteral("%1 of %2").arg(m_nCurrentPosition).arg(m_nRowCount)});
        int binaryCount = 0;
        bool viewerLineShown = false;
        // Fields end at the first column number 0.
        for (int i = 0; i < m_nFieldCount && m_pnFieldColumns[i] != 0; ++i) {
            QString name;
            GetColumnName(m_pnFieldColumns[i], name);
            lines.push_back({CellText(name), RecordPageValue(i, binaryCount, viewerLineShown)});
        }
    }
    const QString html = BuildRecordPageHtml(theApp.m_nFontPointSize, tableWidth, lines);
    // A failed write leaves the view showing what it showed before.
    if (!WriteRecordPageFile(theApp.m_strRecordPagePath, html))
        return;
    // With no record, the view is sent to the blank page, even though the written file holds an
    // empty table.
    if (doc->m_hHtmlView)
        doc->m_htmlPane.Navigate(hasRecord ? theApp.m_strRecordPagePath : theApp.m_strBlankPagePath, 0);
}
