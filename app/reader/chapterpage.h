// The chapter page writer: one static HTML page per chapter of a book, in a translation's page
// folder (or its read-aloud folder, whose pages embed the chapter's recorded reading), in UTF-8,
// Big5 or GB. The search pane's maintenance words and the set-up tool both write pages with it.
#pragma once

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class FileBatch;
}

// One verse row of a book, as the book's page query returns it (rows in ID order).
struct ChapterPageRow {
    QString bookTitle;  // the BookTitle column
    QString verse;      // the Verse column: chapter, ":" and verse number, such as "3:16"
    QString text;       // the TextData column, plain text (escaped when written)
};

// Encodings of the written pages; the values of the search pane's page encoding.
enum ChapterPageEncoding : int { kPageUtf8 = 1, kPageBig5 = 2, kPageGb = 3 };

// Translation numbers as the reader counts them.
enum ChapterPageTranslation : int { kTranslationYln = 1, kTranslationZem = 2, kTranslationWxdb = 3 };

// What writing one book's pages came to.
struct ChapterPageResult {
    bool ok = true;       // false when a page could not be written or the book was refused
    int pagesWritten = 0; // pages renamed into place (with a batch of the caller: added to it)
    QString failedPath;   // the page that could not be written; empty when none
    QString error;        // why the book stopped; empty when ok
    std::vector<int> skippedRows;  // rows (1-based) left out: their Verse names no chapter
};

// The text writers of the pages: each appends the whole text, converted to UTF-8, Big5 or GB,
// to the bytes of an open page, without a terminator. A character that Big5 or GB cannot hold
// becomes "?". False (nothing appended) only when the conversion is not available.
bool WriteUtf8Text(std::string& file, const QString& text);
bool WriteBig5Text(std::string& file, const QString& text);
bool WriteGbText(std::string& file, const QString& text);

// Stores one finished page's bytes at its path; false with the reason in error. The old page
// must stay whole when storing fails.
using ChapterPageSink =
    std::function<bool(const QString& path, const std::string& bytes, std::string& error)>;

class ChapterPageWriter {
public:
    explicit ChapterPageWriter(int pageEncoding = kPageUtf8) : m_nPageEncoding(pageEncoding) {}

    int PageEncoding() const { return m_nPageEncoding; }
    // Replaces the way pages are stored. By default a page goes to a temporary file beside it,
    // is flushed to disk and renamed over the old page; a tool that fills a fresh tree can skip
    // the flushing.
    void SetPageSink(ChapterPageSink sink) { m_pageSink = std::move(sink); }
    // Adds the pages to the caller's batch, which renames them into place with one sync when it
    // commits (writing many books); without a batch each book's pages are committed together
    // when the book is done. Not owned; may be null.
    void SetPageBatch(platform::FileBatch* batch) { m_pPageBatch = batch; }
    // True for the file name of a chapter page (the stale temporary files of the writer are
    // those of such names).
    static bool IsChapterPageName(std::string_view name);

    // Writes one page per chapter of the book's rows into the folder; audio adds the player of
    // each chapter's reading. Each page replaces its old file only once it is complete, so a
    // failure leaves the old page; the first failure ends the book (the result names the page).
    // Rows that are known to be cut short (rowsComplete false) are refused and nothing is written.
    // A row whose Verse names no chapter (NULL, empty, no "c:" before the verse) is skipped and
    // listed in the result; a chapter's rows all go to its one page, also when other rows come
    // between them.
    ChapterPageResult WriteChapterPages(const std::vector<ChapterPageRow>& rows, bool rowsComplete,
                                        int book, const QString& folder, int translation,
                                        bool audio) const;

    // Appends the text in the page encoding to out; false (and nothing appended) for an
    // encoding other than UTF-8, Big5 and GB.
    bool WriteEncoded(std::string& out, const QString& text) const;

    // "B" + two-digit book + "C" + three-digit chapter + ".htm" (".mp3" for the reading);
    // longer numbers are not padded.
    static QString ChapterPageName(int book, int chapter, bool mp3);
    // The page before and after a chapter of a book whose last chapter is last; empty for the
    // chapter of a one-chapter book. A book's chapter 1 goes back to chapter 1 of the book before
    // (book 66 before book 1), its last chapter on to chapter 1 of the next (book 1 after 66).
    static QString PrevChapterPageName(int book, int last, int chapter);
    static QString NextChapterPageName(int book, int last, int chapter);

    // The chapter number of a Verse text: the number before its first ":", 0 when there is no
    // ":" after the first character.
    static int ChapterOfRow(const QString& verse);

    // The page's <TITLE> text (title form) or the heading at the top of its body.
    static QString ChapterHeadingHtml(const QString& bookTitle, int book, int chapter,
                                      bool titleForm, int translation, const QString& audioName);
    // The player of the reading, or an empty text when audio is false.
    static QString AudioEmbedHtml(bool audio, const QString& readingName);
    // The label after the book title: always one blank.
    static QString ChapterLabel(int chapter, int book);

    // Appends the chapter index (links to every chapter of the book, the current one marked)
    // and opens the verse table.
    static void WriteChapterIndex(QString& page, int book, int last, int current);
    static QString ChapterLinkHtml(int book, int chapter, bool current);

private:
    int m_nPageEncoding;          // kPageUtf8, kPageBig5 or kPageGb
    ChapterPageSink m_pageSink;   // empty: a batch of temporary files renamed into place
    platform::FileBatch* m_pPageBatch = nullptr;  // the caller's batch; null: one per book
};
