// The pages of a translation's page folder: the chapter pages (through the reader's own page
// writer), the table of contents with its colour variants, and the index2.htm frameset whose
// frame "bible" shows the chapters beside the contents.
#include "tools/data/setup.h"

#include "app/reader/booknames.h"

#include <cstdio>

namespace setup {
namespace {

// Books 1 to 39 go in the Old Testament list, and the rest in the New.
constexpr int kLastOldTestamentBook = 39;

// The read-aloud pages live in an audio subfolder: "zem" becomes "zem/audio".
QString folderOf(const Bible& bible, bool audio)
{
    return bible.translation.folder + (audio ? QStringLiteral("/audio") : QString());
}

QString editionLine(const Bible& bible, bool audio)
{
    return bible.translation.edition + (audio ? QStringLiteral(" · read aloud") : QString());
}

// The list of one testament's books, each linking to its first chapter.
QString bookList(const Bible& bible, int firstBook, int lastBook, bool withCounts)
{
    QString html;
    for (int book = firstBook; book <= lastBook; ++book) {
        html += QStringLiteral("<li><a href=\"%1\">%2</a>")
                    .arg(ChapterPageWriter::ChapterPageName(book, 1, false),
                         booknames::BookName(book).toHtmlEscaped());
        if (withCounts) {
            // The last row's chapter, as set by readBible. For example, 50 prints "50 chapters",
            // while 1 prints the singular "1 chapter".
            const int chapters = bible.books[size_t(book - 1)].lastChapter;
            html += QStringLiteral(" <span class=\"count\">%1</span>")
                        .arg(chapters == 1 ? QStringLiteral("1 chapter")
                                           : QStringLiteral("%1 chapters").arg(chapters));
        }
        html += QStringLiteral("</li>\r\n");
    }
    return html;
}

// Builds one contents page from a colour variant. The pane colour fills the body, and the accent
// (%3, which arg replaces at all four places) colours headings, links and the hover background.
QString contentsHtml(const Bible& bible, bool audio, const ContentsColours& colours)
{
    const QString accent = cssColour(colours.accent);
    QString html = QStringLiteral(
        "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"UTF-8\">\r\n"
        "<title>%1 · Table of Contents</title>\r\n"
        "<link href=\"main.css\" rel=\"stylesheet\" type=\"text/css\">\r\n"
        "<style type=\"text/css\">\r\n"
        "body { background-color: %2; }\r\n"
        "h1, h2, .books a:link, .books a:visited, .more a { color: %3; }\r\n"
        ".testament h2 { border-bottom-color: %3; }\r\n"
        ".books a:hover, .books a:active { background-color: %3; color: #FFFFFF; }\r\n"
        "</style>\r\n</head>\r\n<body class=\"contents\">\r\n<div class=\"sheet\">\r\n"
        "<h1>%1</h1>\r\n<p class=\"edition\">%4</p>\r\n<div class=\"testaments\">\r\n")
                       .arg(bible.translation.name, cssColour(colours.pane), accent,
                            editionLine(bible, audio));
    html += QStringLiteral("<div class=\"testament\">\r\n<h2>Old Testament</h2>\r\n"
                           "<ol class=\"books old\">\r\n");
    html += bookList(bible, 1, kLastOldTestamentBook, true);
    // start="40" makes the New Testament numbering continue after the 39 Old Testament entries.
    html += QStringLiteral("</ol>\r\n</div>\r\n<div class=\"testament\">\r\n"
                           "<h2>New Testament</h2>\r\n<ol class=\"books new\" start=\"40\">\r\n");
    html += bookList(bible, kLastOldTestamentBook + 1, booknames::kBookCount, true);
    html += QStringLiteral("</ol>\r\n</div>\r\n</div>\r\n"
                           "<p class=\"more\"><a href=\"index2.htm\">Contents beside the "
                           "chapter</a></p>\r\n</div>\r\n</body>\r\n</html>\r\n");
    return html;
}

// The contents frame of index2.htm: every link opens in the frame "bible".
QString contentsFrameHtml(const Bible& bible, bool audio)
{
    // The title link uses target _top, so it leaves the frameset and goes back to index.htm
    // instead of opening inside the frame.
    QString html = QStringLiteral(
        "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"UTF-8\">\r\n"
        "<title>%1</title>\r\n<link href=\"main.css\" rel=\"stylesheet\" type=\"text/css\">\r\n"
        "<base target=\"bible\">\r\n</head>\r\n<body class=\"frame\">\r\n"
        "<p class=\"frame-title\"><a href=\"index.htm\" target=\"_top\">%1</a></p>\r\n"
        "<p class=\"edition\">%2</p>\r\n<h2>Old Testament</h2>\r\n<ul class=\"frame-books\">\r\n")
                       .arg(bible.translation.name, editionLine(bible, audio));
    html += bookList(bible, 1, kLastOldTestamentBook, false);
    html += QStringLiteral("</ul>\r\n<h2>New Testament</h2>\r\n<ul class=\"frame-books\">\r\n");
    html += bookList(bible, kLastOldTestamentBook + 1, booknames::kBookCount, false);
    html += QStringLiteral("</ul>\r\n</body>\r\n</html>\r\n");
    return html;
}

// The frame names must match the links: contents.htm sends its links to "bible" through its base
// target.
QString frameSetHtml(const Bible& bible)
{
    return QStringLiteral(
               "<HTML>\r\n<HEAD><META http-equiv=\"Content-Type\" content=\"text/html; "
               "charset=UTF-8\"><TITLE>%1 · Table of Contents (2)</TITLE></HEAD>\r\n"
               "<FRAMESET cols=\"240,*\" frameborder=\"1\" border=\"1\">\r\n"
               "<FRAME name=\"contents\" src=\"contents.htm\">\r\n"
               "<FRAME name=\"bible\" src=\"%2\">\r\n"
               "<NOFRAMES><BODY><a href=\"index.htm\">Table of Contents</a></BODY></NOFRAMES>\r\n"
               "</FRAMESET>\r\n</HTML>\r\n")
        .arg(bible.translation.name, ChapterPageWriter::ChapterPageName(1, 1, false));
}

}  // namespace

// Hands each book's rows to the reader's ChapterPageWriter and stops at the first book that fails.
// The pages are written by that writer, not by the tree, so each chapter page is then noted for
// the manifest.
bool writeChapterPages(TreeWriter& tree, const Bible& bible, bool audio)
{
    ChapterPageWriter writer(kPageUtf8);
    // The writer stores its pages through storeFile, the same temporary-file-and-rename path the
    // tree uses.
    writer.SetPageSink(storeFile);
    const QString folder = folderOf(bible, audio);
    for (int book = 1; book <= int(bible.books.size()); ++book) {
        const BookRows& rows = bible.books[size_t(book - 1)];
        ChapterPageResult result = writer.WriteChapterPages(
            rows.rows, rows.complete, book, tree.path(folder), bible.translation.number, audio);
        if (!result.ok) {
            // The failing path is put in front of the reason when the writer reports one.
            tree.setError(result.failedPath.isEmpty()
                              ? result.error
                              : QStringLiteral("%1: %2").arg(result.failedPath, result.error));
            return false;
        }
        // Rows the writer skipped only produce a warning on stderr. They do not fail the run.
        for (int row : result.skippedRows)
            std::fprintf(stderr, "versehall_setup: %s book %d row %d names no chapter; left out\n",
                         qPrintable(bible.translation.name), book, row);
        // Rows are in ID order, so consecutive rows of one chapter are noted once: chapters
        // 1,1,2,2 note pages 1 and 2.
        int noted = -1;
        for (const ChapterPageRow& row : rows.rows) {
            const int chapter = ChapterPageWriter::ChapterOfRow(row.verse);
            // A chapter of 0 or less names no page, matching the rows the writer leaves out.
            if (chapter > 0 && chapter != noted) {
                tree.note(folder + QLatin1Char('/')
                          + ChapterPageWriter::ChapterPageName(book, chapter, false));
                noted = chapter;
            }
        }
    }
    return true;
}

// Writes every colour variant, then index.htm in the initial variant's colours, then the contents
// frame and index2.htm. The first failed write stops the rest.
bool writeContentsPages(TreeWriter& tree, const Bible& bible, bool audio)
{
    const QString folder = folderOf(bible, audio) + QLatin1Char('/');
    for (const ContentsColours& variant : contentsVariants()) {
        if (!tree.writePage(folder + QLatin1String(variant.file),
                            contentsHtml(bible, audio, variant)))
            return false;
    }
    return tree.writePage(folder + QStringLiteral("index.htm"),
                          contentsHtml(bible, audio, initialContentsVariant()))
           && tree.writePage(folder + QStringLiteral("contents.htm"),
                             contentsFrameHtml(bible, audio))
           && tree.writePage(folder + QStringLiteral("index2.htm"), frameSetHtml(bible));
}

}  // namespace setup
