// The compare pages of the books folder: one page per chapter with the three translations side
// by side, verse by verse, shown in the frame "mainFrame" of books/index.htm beside a list of the
// books.
#include "tools/data/setup.h"

#include "app/reader/booknames.h"

#include <array>
#include <map>

namespace setup {
namespace {

// Books 1 to 39 are listed under the Old Testament, and 40 to kBookCount under the New.
constexpr int kLastOldTestamentBook = 39;

// The verses of one chapter: verse number -> the text in each translation (empty where a
// translation has no such verse).
using ChapterVerses = std::map<int, std::array<QString, 3>>;

// Takes the text after the first colon: "3:16" gives indexOf 1, mid(2) gives "16", and the result
// is 16. Without a colon indexOf is -1 and mid(0) keeps the whole string, so "7" gives 7. Text
// that is not a number gives 0.
int verseNumber(const QString& verse)
{
    return verse.mid(verse.indexOf(QLatin1Char(':')) + 1).toInt();
}

// Links every chapter from 1 to chapters, the highest chapter number found, and marks the current
// one with class "current". Book 19 is labelled "Psalm", and every other book "Chapter".
QString chapterIndexHtml(int book, int chapters, int current)
{
    QString html = QStringLiteral("<p class=\"chapters\"><span class=\"label\">%1</span>\r\n")
                       .arg(book == 19 ? QStringLiteral("Psalm") : QStringLiteral("Chapter"));
    for (int chapter = 1; chapter <= chapters; ++chapter) {
        html += QStringLiteral("<a href=\"%1\"%2>%3</a>\r\n")
                    .arg(ChapterPageWriter::ChapterPageName(book, chapter, false),
                         chapter == current ? QStringLiteral(" class=\"current\"") : QString(),
                         QString::number(chapter));
    }
    return html + QStringLiteral("</p>\r\n");
}

struct ChapterRef {
    int book;
    int chapter;
};

// A null ref gives an empty span, so the first and last pages still have an element in that slot.
// The arrow goes after the label for next and before it for previous.
QString navLink(const ChapterRef* ref, bool next)
{
    if (!ref)
        return QStringLiteral("<span></span>");
    const QString label = booknames::BookName(ref->book).toHtmlEscaped() + QLatin1Char(' ')
                          + QString::number(ref->chapter);
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(ChapterPageWriter::ChapterPageName(ref->book, ref->chapter, false),
             next ? label + QStringLiteral(" &rarr;") : QStringLiteral("&larr; ") + label);
}

// Reads the names of bibles[0] to bibles[2], so at least three translations must be passed. Column
// i of the table pairs texts[i] with bibles[i], and the Wuxandi column is tagged as Spanish.
QString comparePageHtml(const std::vector<Bible>& bibles, int book, int chapters, int chapter,
                        const ChapterVerses& verses, const ChapterRef* prev,
                        const ChapterRef* next)
{
    // The book name is escaped once and used in both the title and the heading.
    const QString bookName = booknames::BookName(book).toHtmlEscaped();
    QString html = QStringLiteral(
        "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"UTF-8\">\r\n"
        "<title>%1 %2 · %3 · %4 · %5</title>\r\n"
        "<link href=\"style/bible.css\" rel=\"stylesheet\" type=\"text/css\">\r\n</head>\r\n"
        "<body>\r\n<a name=\"Top\" id=\"Top\"></a>\r\n<div class=\"page\">\r\n"
        "<h1>%1 <span class=\"number\">%2</span></h1>\r\n")
                       .arg(bookName, QString::number(chapter), bibles[0].translation.name,
                            bibles[1].translation.name, bibles[2].translation.name);
    html += chapterIndexHtml(book, chapters, chapter);
    html += QStringLiteral("<table class=\"compare\">\r\n<thead><tr><th class=\"v\"></th>");
    for (const Bible& bible : bibles) {
        html += QStringLiteral("<th>%1<span class=\"edition\">%2</span></th>")
                    .arg(bible.translation.name, bible.translation.edition);
    }
    html += QStringLiteral("</tr></thead>\r\n<tbody>\r\n");
    // The std::map yields verses in ascending number. A verse that one translation lacks keeps
    // that array slot default-constructed, which gives an empty cell.
    for (const auto& [verse, texts] : verses) {
        html += QStringLiteral("<tr><td class=\"v\">%1</td>").arg(verse);
        // texts.size() is always 3, the array size, so bibles[i] relies on there being three
        // bibles.
        for (size_t i = 0; i < texts.size(); ++i) {
            html += QStringLiteral("<td%1>%2</td>")
                        .arg(bibles[i].translation.number == kTranslationWxdb
                                 ? QStringLiteral(" lang=\"es\"")
                                 : QString(),
                             texts[i].toHtmlEscaped());
        }
        html += QStringLiteral("</tr>\r\n");
    }
    html += QStringLiteral("</tbody>\r\n</table>\r\n<p class=\"nav\">%1\r\n"
                           "<a href=\"#Top\">Top</a>\r\n"
                           "<a href=\"index.htm\" target=\"_top\">Table of Contents</a>\r\n"
                           "%2</p>\r\n</div>\r\n</body>\r\n</html>\r\n")
                .arg(navLink(prev, false), navLink(next, true));
    return html;
}

// Each book links to the page of its chapter 1. The relative href resolves inside the books
// folder, and the base target of contents.htm opens it in mainFrame.
QString booksListHtml(int firstBook, int lastBook)
{
    QString html;
    for (int book = firstBook; book <= lastBook; ++book) {
        html += QStringLiteral("<li><a href=\"%1\">%2</a></li>\r\n")
                    .arg(ChapterPageWriter::ChapterPageName(book, 1, false),
                         booknames::BookName(book).toHtmlEscaped());
    }
    return html;
}

// Writes contents.htm, the book list, and index.htm, a frameset that shows that list beside the
// compare page of book 1, chapter 1.
bool writeBooksContents(TreeWriter& tree, const std::vector<Bible>& bibles)
{
    const QString names = QStringLiteral("%1 · %2 · %3")
                              .arg(bibles[0].translation.name, bibles[1].translation.name,
                                   bibles[2].translation.name);
    QString list = QStringLiteral(
        "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"UTF-8\">\r\n"
        "<title>%1</title>\r\n"
        "<link href=\"style/bible.css\" rel=\"stylesheet\" type=\"text/css\">\r\n"
        "<base target=\"mainFrame\">\r\n</head>\r\n<body class=\"frame\">\r\n"
        "<p class=\"frame-title\">%1</p>\r\n<h2>Old Testament</h2>\r\n<ul>\r\n")
                       .arg(names);
    list += booksListHtml(1, kLastOldTestamentBook);
    list += QStringLiteral("</ul>\r\n<h2>New Testament</h2>\r\n<ul>\r\n");
    list += booksListHtml(kLastOldTestamentBook + 1, booknames::kBookCount);
    list += QStringLiteral("</ul>\r\n</body>\r\n</html>\r\n");

    const QString frames = QStringLiteral(
        "<HTML>\r\n<HEAD><META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
        "<TITLE>%1</TITLE></HEAD>\r\n<FRAMESET cols=\"240,*\" frameborder=\"1\" border=\"1\">\r\n"
        "<FRAME name=\"contents\" src=\"contents.htm\">\r\n"
        "<FRAME name=\"mainFrame\" src=\"%2\">\r\n"
        "<NOFRAMES><BODY><a href=\"contents.htm\">Contents</a></BODY></NOFRAMES>\r\n"
        "</FRAMESET>\r\n</HTML>\r\n")
                               .arg(names, ChapterPageWriter::ChapterPageName(1, 1, false));
    // The && stops at the first failed write, so index.htm is not written when contents.htm fails.
    // The reason stays in the tree's error.
    return tree.writePage(QStringLiteral("books/contents.htm"), list)
           && tree.writePage(QStringLiteral("books/index.htm"), frames);
}

}  // namespace

// Works in two passes. The first merges every translation's rows into book, chapter, verse and
// three text slots, and records every chapter in reading order. The second writes one page per
// chapter, with previous and next links that cross book boundaries.
bool writeComparePages(TreeWriter& tree, const std::vector<Bible>& bibles)
{
    // Every chapter of the Bible in order, with its verses in the three translations.
    std::vector<ChapterRef> order;
    // One chapter map per book, at index book - 1, matching Bible::books.
    std::vector<std::map<int, ChapterVerses>> books(booknames::kBookCount);
    for (int book = 1; book <= booknames::kBookCount; ++book) {
        auto& chapters = books[size_t(book - 1)];
        // t is both the translation's index in bibles and its slot in each verse's array.
        for (size_t t = 0; t < bibles.size(); ++t) {
            for (const ChapterPageRow& row : bibles[t].books[size_t(book - 1)].rows) {
                const int chapter = ChapterPageWriter::ChapterOfRow(row.verse);
                // operator[] creates the chapter and verse entries as needed. For example, row
                // "3:16" of bibles[1] lands in chapters[3][16][1]. If a translation repeats a
                // chapter and verse, its later row overwrites the earlier text.
                chapters[chapter][verseNumber(row.verse)][t] = row.text;
            }
        }
        // Map iteration is ascending, so order lists books 1 to kBookCount and, within each book,
        // chapters in increasing number.
        for (const auto& entry : chapters)
            order.push_back({book, entry.first});
    }
    for (size_t i = 0; i < order.size(); ++i) {
        const ChapterRef& ref = order[i];
        const auto& chapters = books[size_t(ref.book - 1)];
        // rbegin() gives the highest chapter number, which is used as the chapter count for the
        // index line. readBible rejects books with no rows, so every map here has at least one
        // chapter.
        const QString html = comparePageHtml(
            bibles, ref.book, chapters.rbegin()->first, ref.chapter, chapters.at(ref.chapter),
            i > 0 ? &order[i - 1] : nullptr, i + 1 < order.size() ? &order[i + 1] : nullptr);
        // The first failed write ends the run. TreeWriter holds the reason.
        if (!tree.writePage(QStringLiteral("books/")
                                + ChapterPageWriter::ChapterPageName(ref.book, ref.chapter, false),
                            html))
            return false;
    }
    // The contents frameset is written only after every chapter page has been written.
    return writeBooksContents(tree, bibles);
}

}  // namespace setup
