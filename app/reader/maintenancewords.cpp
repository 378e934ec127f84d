// The maintenance words of the search box: font packing and installation, and the regeneration
// of every chapter page of the searched translation in UTF-8, Big5 or GB.
#include "app/reader/cbiblesearchdialog.h"

#include "app/control/cbrowserworkspace.h"
#include "app/control/cquorvanectrl.h"
#include "app/control/progress.h"
#include "app/reader/booknames.h"
#include "app/reader/chapterpage.h"
#include "app/reader/searchstatement.h"
#include "platform/files.h"
#include "platform/hooks.h"
#include "platform/qtstring.h"

#include <QStringList>

namespace {

// While the maintenance words write every book, the books' pages gather here and are renamed
// into place with one sync at the end; the rows left out are noted for one message.
struct PageRun {
    platform::FileBatch batch;
    QStringList skipped;  // "book b row r" of each row without a chapter
};
PageRun* g_pageRun = nullptr;

void reportSkippedRows(const QStringList& skipped)
{
    const QString text = QStringLiteral("Verse rows without a chapter were left out of the pages: ")
                         + skipped.join(QStringLiteral(", "));
    platform::showMessage(platform::u16ptr(text), u"Chapter pages", 0);
}

// The rows of one book's snapshot as the page writer takes them.
std::vector<ChapterPageRow> pageRows(SnapShot* rows)
{
    std::vector<ChapterPageRow> out;
    if (!rows)
        return out;
    const int titleColumn = qv_SnapShotGetColNumber(rows, u"BookTitle");
    const int verseColumn = qv_SnapShotGetColNumber(rows, u"Verse");
    const int textColumn = qv_SnapShotGetColNumber(rows, u"TextData");
    const int count = qv_SnapShotGetNbRows(rows);
    out.reserve(size_t(std::max(count, 0)));
    for (int row = 1; row <= count; ++row) {
        out.push_back({platform::toQString(qv_SnapShotGetItem(rows, row, titleColumn)),
                       platform::toQString(qv_SnapShotGetItem(rows, row, verseColumn)),
                       platform::toQString(qv_SnapShotGetItem(rows, row, textColumn))});
    }
    return out;
}

}  // namespace

void CBibleSearchDialog::RunMaintenanceWords(const QString& statement)
{
    if (statement.contains(QLatin1String("SaveFonts")))
        PackFonts();
    if (statement.contains(QLatin1String("InstallFonts"))) {
        InstallBoldFonts();
        InstallMediumFonts();
    }
    if (!statement.contains(QLatin1String("convert")))
        return;
    if (statement.contains(QLatin1String("convert to utf-8")))
        m_nPageEncoding = kPageUtf8;
    else if (statement.contains(QLatin1String("convert to big5")))
        m_nPageEncoding = kPageBig5;
    else if (statement.contains(QLatin1String("convert to gb")))
        m_nPageEncoding = kPageGb;
    else
        return;
    CBrowserWorkspace* workspace = m_pOwner ? m_pOwner->Workspace() : nullptr;
    // The page writer runs queries of its own: never from inside a running one.
    if (!workspace || m_pOwner->IsProgressRunning())
        return;
    const int refused = m_nSearchTranslation == 1 ? kPageBig5 : kPageGb;
    if (m_nPageEncoding == refused)
        return;
    const BOOL audio = m_pOwner->IsReadAloud() ? 1 : 0;
    const QString folder = CBrowserWorkspace::PageFolder(m_nSearchTranslation, audio);
    const int32_t connection = SearchConnection();
    PageRun run;
    g_pageRun = &run;
    // A close request stops the current book's query; the books after it are not begun.
    for (int book = 1; book <= booknames::kBookCount && !m_pOwner->IsWindDownPending(); ++book)
        GenerateBookPages(connection, book, folder, m_nSearchTranslation, audio);
    g_pageRun = nullptr;
    std::string error;
    std::string failed;
    if (!run.batch.commit(&error, &failed) && !failed.empty())
        platform::showMessage(platform::u16ptr(QString::fromStdString(failed)),
                              u"CreateFile failed...", 0);
    if (!run.skipped.isEmpty())
        reportSkippedRows(run.skipped);
}

BOOL CBibleSearchDialog::GenerateBookPages(int32_t connection, int book, const QString& folder,
                                           int translation, BOOL audio)
{
    bool stopped = false;
    SnapShot* rows = RunQueryUnderProtocol(m_pOwner, connection,
                                           searchstatement::BookStatement(book), &stopped);
    if (!rows)
        return FALSE;
    ChapterPageWriter writer(m_nPageEncoding);
    if (g_pageRun)
        writer.SetPageBatch(&g_pageRun->batch);
    // Rows of a stopped query are only part of the book: its pages keep their old text.
    const ChapterPageResult result =
        writer.WriteChapterPages(pageRows(rows), !stopped, book, folder, translation, audio);
    qv_SnapShotRelease(rows);
    QStringList skipped;
    for (int row : result.skippedRows)
        skipped.append(QStringLiteral("book %1 row %2").arg(book).arg(row));
    if (g_pageRun) {
        g_pageRun->skipped += skipped;
    } else if (!skipped.isEmpty()) {
        reportSkippedRows(skipped);
    }
    if (!result.ok && !result.failedPath.isEmpty())
        platform::showMessage(platform::u16ptr(result.failedPath), u"CreateFile failed...", 0);
    return result.ok && !stopped ? TRUE : FALSE;
}
