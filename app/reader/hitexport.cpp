// Export and copy of the search hits. The page is written whole to a temporary file and renamed
// into place; verse texts are escaped, so a text from the database cannot add markup.
#include "app/reader/hitexport.h"

#include "app/control/cquorvanectrl.h"
#include "app/control/ctablechooserdialog.h"
#include "app/reader/cbiblesearchdialog.h"
#include "app/reader/cqvsbrowserapp.h"
#include "app/reader/hitlistmask.h"
#include "app/reader/rowcolordialog.h"
#include "platform/files.h"
#include "platform/hooks.h"
#include "platform/qtstring.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace hitexport {
namespace {

// One scheme for each of the six colour radio ids, in the order IDC_ROW_BLUE to IDC_ROW_PURPLE,
// because SchemeOf picks an entry by its offset from IDC_ROW_BLUE.
constexpr RowScheme kSchemes[] = {
    {"#013DA4", "#C8E8FF", "#B8E8FF", "#C8E8FF"},  // Blue
    {"#7EA046", "#D3FAB9", "#D3FAB9", "#E3FAB9"},  // Green
    {"#979797", "#E7E7E7", "#E7E7E7", "#F1F1F1"},  // Gray
    {"#FF9900", "#FFDFAD", "#FFD8AD", "#FFDFAD"},  // Orange
    {"#C86FA2", "#FAE1F5", "#FAD3F5", "#FAE1F5"},  // Pink
    {"#9898FF", "#DDDDFF", "#DDDDFF", "#EAEAFF"},  // Purple
};

// Reads one cell of the snapshot and converts it to a QString. Rows start at 1, as the callers'
// loops show.
QString itemText(SnapShot* hits, int row, int column)
{
    return platform::toQString(qv_SnapShotGetItem(hits, row, column));
}

// Builds one CSS rule for a link state in the page's style sheet, using CR LF line ends like the
// rest of the page.
QString linkBlock(const char* selector, const char* color, const char* background)
{
    QString block = QString::fromLatin1(selector) +
                    QStringLiteral(" {\r\n\tfont-family: Verdana, Arial, Helvetica, sans-serif;"
                                   "\r\n\tfont-size: 14px;\r\n\tcolor: ") +
                    QString::fromLatin1(color) + QStringLiteral(";\r\n");
    // A null background leaves the declaration out, so the link keeps the table's background.
    if (background)
        block += QStringLiteral("\tbackground-color: ") + QString::fromLatin1(background) +
                 QStringLiteral(";\r\n");
    return block + QStringLiteral("}\r\n");
}

// Builds the background rule for one TD class; HitsPageHtml passes "Row", "Row1" or "Row2".
QString rowBlock(const char* cls, const char* color)
{
    return QStringLiteral("TD.") + QString::fromLatin1(cls) +
           QStringLiteral(" {\r\n BACKGROUND-COLOR: ") + QString::fromLatin1(color) +
           QStringLiteral(";\r\n}\r\n");
}

}  // namespace

// Maps a radio id to its colours. For example, IDC_ROW_ORANGE (1233) minus IDC_ROW_BLUE (1230)
// gives index 3, the orange entry.
const RowScheme& SchemeOf(int rowColor)
{
    // The two colour-count ids and any other value fall back to Blue, so an index outside the
    // array is never taken.
    if (rowColor < IDC_ROW_BLUE || rowColor > IDC_ROW_PURPLE)
        return kSchemes[0];
    return kSchemes[rowColor - IDC_ROW_BLUE];
}

QString HtmlEscape(const QString& text)
{
    QString out;
    // Only reserves the input's length, because each entity makes the output longer than the
    // input.
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

// Walks the text in runs of units that are all marked or all unmarked. Each run is escaped on its
// own, so the font tags are never placed inside an entity.
QString HighlightTerms(const QString& text, const std::vector<bool>& mask)
{
    QString out;
    bool inRun = false;
    qsizetype i = 0;
    while (i < text.size()) {
        // Units past the end of a mask that is too short count as unmarked.
        const bool marked = size_t(i) < mask.size() && mask[size_t(i)];
        qsizetype end = i + 1;
        // Extends the run while each next unit has the same mark. For example, "abcd" with mask
        // 0110 gives the runs "a", "bc" and "d".
        while (end < text.size() && (size_t(end) < mask.size() && mask[size_t(end)]) == marked)
            ++end;
        // A tag is written only when the mark changes, so neighbouring marked units share one font
        // element.
        if (marked && !inRun)
            out += QStringLiteral("<font color=red>");
        else if (!marked && inRun)
            out += QStringLiteral("</font>");
        inRun = marked;
        out += HtmlEscape(text.mid(i, end - i));
        i = end;
    }
    // Closes a run that reaches the end of the text.
    if (inRun)
        out += QStringLiteral("</font>");
    return out;
}

// Builds the page in this order: style sheet, header row, then one table row per hit. The scheme
// and the one- or two-colour choice only affect which TD classes are defined and used.
QString HitsPageHtml(SnapShot* hits, const searchstatement::Terms& terms, bool ignoreCase,
                     int rowColor, bool twoColors)
{
    const RowScheme& scheme = SchemeOf(rowColor);
    QString page = QStringLiteral(
        "<HTML>\r\n<HEAD><META HTTP-EQUIV=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
        "<TITLE>\r\n</TITLE>\r\n<STYLE type=text/css>\r\n<!--\r\n");
    page += linkBlock("a:link", "#000000", nullptr);
    page += linkBlock("a:visited", "#000000", nullptr);
    page += linkBlock("a:hover", "#FFFFFF", "#000000");
    page += linkBlock("a:active", "#FFFFFF", "#000000");
    page += QStringLiteral(
        ".DefaultTableStyle {\r\n\tfont-family: Georgia,Verdana,Arial;\r\n\tfont-size: 16px;\r\n"
        "\tBORDER-RIGHT: #000000 1px solid; BORDER-TOP: #000000 1px solid; BORDER-LEFT: #000000 "
        "1px solid; BORDER-BOTTOM: #000000 1px solid; BACKGROUND-COLOR: #ffffff;\r\n}\r\n");
    page += QStringLiteral("TD.NameText {\r\n\tFONT-WEIGHT: bold; COLOR: white; BACKGROUND-COLOR: ") +
            QString::fromLatin1(scheme.header) + QStringLiteral(";\r\n}\r\n");
    page += rowBlock("Row", scheme.row);
    if (twoColors) {
        page += rowBlock("Row1", scheme.row1);
        page += rowBlock("Row2", scheme.row2);
    }
    page += QStringLiteral(
        "// -->\r\n</STYLE></HEAD>\r\n<BODY LEFTMARGIN=6 RIGHTMARGIN=6 TOPMARGIN=6 BOTTOMMARGIN=6 "
        "MARGINWIDTH=6 MARGINHEIGHT=6 BGCOLOR=\"#EEEEEE\" TEXT=\"#000000\" >\r\n"
        "<TABLE class=DefaultTableStyle BORDER=0 CELLSPACING=1 CELLPADDING=3 WIDTH=\"900\">\r\n"
        "<TR>\r\n");
    // The header cells' widths add up to 900, the table's width. Each cell holds a blank.gif
    // stretched to that width, which keeps the column from shrinking.
    const struct {
        int width;
        const char* name;
    } header[] = {{130, "BookTitle"}, {70, "Verse"}, {700, "TextData"}};
    for (const auto& h : header) {
        const QString width = QString::number(h.width);
        page += QStringLiteral("<TD class=NameText COLSPAN=1 ALIGN=LEFT VALIGN=TOP WIDTH=\"") + width +
                QStringLiteral("\"><IMG SRC=\"blank.gif\" BORDER=0 WIDTH=\"") + width +
                QStringLiteral("\" HEIGHT=1 HSPACE=\"0\" VSPACE=\"0\"><BR>") +
                QString::fromLatin1(h.name) + QStringLiteral("</TD>\r\n");
    }
    page += QStringLiteral("</TR>\r\n");
    // A null snapshot gives a page with a header and no hit rows.
    const int rows = hits ? qv_SnapShotGetNbRows(hits) : 0;
    for (int row = 1; row <= rows; ++row) {
        // In two-colour mode, odd rows (the first is row 1) use Row1 and even rows use Row2. Only
        // the classes defined above are used.
        const QString open = !twoColors ? QStringLiteral("<TD class=Row ALIGN=LEFT VALIGN=TOP>")
                             : (row % 2) ? QStringLiteral("<TD class=Row1 ALIGN=LEFT VALIGN=TOP>")
                                         : QStringLiteral("<TD class=Row2 ALIGN=LEFT VALIGN=TOP>");
        // Column 5 is read once, because both the mask and the highlighted text need it.
        const QString text = itemText(hits, row, 5);
        page += QStringLiteral("<TR>\r\n");
        page += open + HtmlEscape(itemText(hits, row, 3)) + QStringLiteral("</TD>\r\n");
        page += open + HtmlEscape(itemText(hits, row, 4)) + QStringLiteral("</TD>\r\n");
        page += open + HighlightTerms(text, hitlist::TermMask(text, terms, ignoreCase)) +
                QStringLiteral("</TD>\r\n");
        page += QStringLiteral("</TR>\r\n");
    }
    page += QStringLiteral("</TABLE>\r\n</BODY>\r\n</HTML>");
    return page;
}

// Prepends the UTF-8 byte order mark so a browser reads the file as UTF-8 even without the META
// tag.
std::string HitsPageBytes(const QString& page)
{
    return std::string("\xEF\xBB\xBF") + page.toUtf8().toStdString();
}

// Gives an empty string for a null snapshot or a row outside 1 to the row count. This covers a
// selection index with no hit.
QString HitLine(SnapShot* hits, int row)
{
    if (!hits || row < 1 || row > qv_SnapShotGetNbRows(hits))
        return QString();
    // For example, book "John", verse "3:16" and text "For God…" give "【John 3:16】 For God…".
    return QStringLiteral("【") + itemText(hits, row, 3) + QLatin1Char(' ') +
           itemText(hits, row, 4) + QStringLiteral("】 ") + itemText(hits, row, 5);
}

// Every line ends with CR LF, the last one included.
QString AllHitsText(SnapShot* hits)
{
    QString text;
    const int rows = hits ? qv_SnapShotGetNbRows(hits) : 0;
    for (int row = 1; row <= rows; ++row)
        text += HitLine(hits, row) + QStringLiteral("\r\n");
    return text;
}

QString ChooseExportFolder(const QString& programExport, const QString& documents)
{
    auto withSlash = [](QString folder) {
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        return folder;
    };
    // Probed by making a file: the mode bits alone do not tell (root, read-only mounts, ACLs).
    if (QDir().mkpath(programExport)) {
        // An empty name from makeTempFile is taken to mean the folder accepts no files. The probe
        // file is removed again straight away.
        const std::string probe = platform::makeTempFile(programExport.toStdString(), ".probe");
        if (!probe.empty()) {
            QFile::remove(QString::fromStdString(probe));
            return withSlash(programExport);
        }
    }
    // Made when missing: the file dialog shows a file in a folder that does not exist by a path
    // relative to wherever it opened instead.
    const QString fallback =
        QDir(documents.isEmpty() ? QDir::homePath() : documents).absolutePath();
    QDir().mkpath(fallback);
    return withSlash(fallback);
}

// Shows an error when the write failed. Otherwise it tries the opener and, if that is null or
// returns false, shows an information message with the saved path.
void ShowExportedPage(const QString& path, bool written, PageOpener open)
{
    if (!written) {
        const QString text = QStringLiteral("The search results could not be written to %1.")
                                 .arg(QDir::toNativeSeparators(path));
        platform::showMessage(platform::u16ptr(text), u"Versehall",
                              platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    // The opener is called only for a page that was written.
    if (open && open(QUrl::fromLocalFile(path)))
        return;
    const QString text =
        QStringLiteral("The search results were saved in %1, but no browser could be started to "
                       "show them.")
            .arg(QDir::toNativeSeparators(path));
    platform::showMessage(platform::u16ptr(text), u"Versehall",
                          platform::MB_OK | platform::MB_ICONINFORMATION);
}

}  // namespace hitexport

// ---- The pane's copy and export commands --------------------------------------------------------

namespace {

// Copies the pane's kSearchTermCount terms into the fixed-size Terms, index by index.
searchstatement::Terms termsOf(const CBibleSearchDialog& pane)
{
    searchstatement::Terms terms;
    for (int i = 0; i < kSearchTermCount; ++i)
        terms[size_t(i)] = pane.Term(i);
    return terms;
}

}  // namespace

// Uses the pane's own term mask, so the highlighting follows the pane's terms and case setting.
QString CBibleSearchDialog::HighlightTerms(const QString& text) const
{
    return hitexport::HighlightTerms(text, MaskTerms(text));
}

// When all is false, only the selected row is used; with no valid selection that gives an empty
// string.
QString CBibleSearchDialog::HitClipboardText(bool all) const
{
    if (all)
        return hitexport::AllHitsText(m_pSnapShot);
    return hitexport::HitLine(m_pSnapShot, m_nSelectedRow);
}

// Without an owner the clipboard is left unchanged.
void CBibleSearchDialog::CopyAllHits()
{
    if (!m_pOwner)
        return;
    QApplication::clipboard()->setText(HitClipboardText(true));
}

// Returns FALSE and leaves the clipboard unchanged when no hit is selected.
BOOL CBibleSearchDialog::CopyCurrentHit()
{
    if (!HasSelectedHit())
        return FALSE;
    QApplication::clipboard()->setText(HitClipboardText(false));
    return TRUE;
}

// The preferred folder is the one holding the configured blank.gif, or the program's "export/"
// folder when no path is set. ChooseExportFolder then checks that it can be written to.
QString CBibleSearchDialog::GetExportFolder()
{
    const QString programExport = theApp.m_strBlankGifPath.isEmpty()
        ? QString::fromStdString(platform::programFolder()) + QStringLiteral("export/")
        : QFileInfo(theApp.m_strBlankGifPath).path() + QLatin1Char('/');
    return hitexport::ChooseExportFolder(
        programExport, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

// Returns an empty string when the dialog is cancelled or no file is chosen. The default file is
// search_results.htm in the export folder.
QString CBibleSearchDialog::AskExportFile(const QString& title)
{
    const QString defaultFile = GetExportFolder() + QStringLiteral("search_results.htm");
    CSaveXMLDialog dialog(FALSE, QStringLiteral("htm"), defaultFile, OFN_HIDEREADONLY,
                          QStringLiteral("HTML Files (*.htm)||"), window());
    dialog.setWindowTitle(title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("htm"));
    dialog.selectFile(defaultFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString path = dialog.selectedFiles().constFirst();
    // The page's header cells load blank.gif by relative path, so a copy is placed beside the
    // chosen file.
    CopyBlankGif(path);
    return path;
}

// A blank.gif already in the target folder is kept. Nothing is copied when no source path is
// configured.
void CBibleSearchDialog::CopyBlankGif(const QString& pagePath)
{
    const QString target = QFileInfo(pagePath).absolutePath() + QStringLiteral("/blank.gif");
    if (!QFileInfo::exists(target) && !theApp.m_strBlankGifPath.isEmpty())
        QFile::copy(theApp.m_strBlankGifPath, target);
}

// Returns FALSE without an owner. Otherwise it builds the page from the pane's current terms, case
// setting and row colours, and writes its bytes.
BOOL CBibleSearchDialog::WriteHitsHtml(const QString& path) const
{
    if (!m_pOwner)
        return FALSE;
    const QString page = hitexport::HitsPageHtml(m_pSnapShot, termsOf(*this), m_bIgnoreCase,
                                                 m_nRowColor, m_bTwoColorRows);
    return platform::replaceFile(path.toStdString(), hitexport::HitsPageBytes(page)) ? TRUE : FALSE;
}

// Cancelling either the file dialog or the colour dialog ends the command before anything is
// written.
void CBibleSearchDialog::OnExportHits()
{
    const QString path = AskExportFile(QStringLiteral("Export search results to a HTML file"));
    if (path.isEmpty())
        return;
    // The dialog opens with the pane's current colour choice.
    CRowColorDialog colors(window());
    colors.m_nRowColor = m_nRowColor;
    colors.m_bTwoColors = m_bTwoColorRows;
    if (colors.exec() != QDialog::Accepted)
        return;
    // The choice is kept in the pane only when accepted, so the next export offers it again.
    m_nRowColor = colors.m_nRowColor;
    m_bTwoColorRows = colors.m_bTwoColors;
    // The page is opened only once it exists, so a failed write opens nothing stale.
    hitexport::ShowExportedPage(path, WriteHitsHtml(path) != FALSE,
                                [](const QUrl& url) { return QDesktopServices::openUrl(url); });
}
