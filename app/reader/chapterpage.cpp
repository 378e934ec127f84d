// The chapter page writer. The markup is the reader's page format, which the style sheets, the
// theme files and the HTML pane's page capture all rely on; only the database texts are escaped.
#include "app/reader/chapterpage.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/qtstring.h"

#include <map>

namespace {

// A page being built: its file, its own previous and next names, and its text so far.
struct OpenPage {
    QString path;
    QString prevName;
    QString nextName;
    QString text;
};

// Left-pads the decimal number with zeros to width; a longer number is kept whole, so (7, 3) gives
// "007" and (1234, 3) gives "1234".
QString paddedNumber(int n, int width)
{
    QString digits = QString::number(n);
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return digits;
}

// Joins with a single slash: an empty folder yields the name alone, and a folder already ending in
// '/' gets no second one.
QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// The footer of a page followed by another chapter of the book, or of the book's last page.
QString footerHtml(const OpenPage& page, bool lastOfBook)
{
    QString html = QStringLiteral("<tr><td vAlign=top>  </td><td><div align=center>\r\n");
    // The previous and next links appear only when the page has those names; an empty name, as for
    // a book of one chapter, drops the link.
    if (!page.prevName.isEmpty()) {
        html += QStringLiteral("<A href=\"%1\">").arg(page.prevName);
        html += QStringLiteral("<IMG border=0 hspace=4 alt=\"Previous Chapter\" vspace=4 "
                               "src=\"prev.gif\" width=70 height=20></A>\r\n");
    }
    if (lastOfBook) {
        html += QStringLiteral("<A href=\"#Top\"><IMG border=0 hspace=4 alt=\"Back to Top\" "
                               "vspace=4 src=\"up.gif\" width=20 height=20></A>\r\n");
    } else {
        html += QStringLiteral("<A href=\"#Top\"><IMG border=0 hspace=4 alt=\"Back To Top\" "
                               "vspace=4 src=\"up.gif\" width=20 height=20></A>\r\n");
    }
    if (!page.nextName.isEmpty()) {
        html += QStringLiteral("<A href=\"%1\">").arg(page.nextName);
        html += QStringLiteral("<IMG border=0 hspace=4 alt=\"Next Chapter\" vspace=4 "
                               "src=\"next.gif\" width=70 height=20></A>\r\n");
    }
    // The last page of the book links only to index.htm; other pages link to both tables of
    // contents.
    if (lastOfBook) {
        html += QStringLiteral("</div><div align=center><A href=\"index.htm\">Table of Contents"
                               "</A></div></td></tr>\r\n");
    } else {
        html += QStringLiteral("</div><div align=\"center\"><a href=\"index.htm\">Table of "
                               "Contents (1)</a>&nbsp;&nbsp;&nbsp;&nbsp;<a href=\"index2.htm\">"
                               "Table of Contents (2)</a></div></td></tr>\r\n");
    }
    // Closes the BODY and HTML that WriteChapterPages opened.
    html += QStringLiteral("</BODY>\r\n</HTML>");
    return html;
}

}  // namespace

namespace {

// The whole text is encoded before file is touched, so on a failed conversion the output stays as
// it was and false is returned.
bool writeCodePageText(std::string& file, const QString& text, unsigned codePage)
{
    std::string bytes;
    if (!platform::encodeCodePage(platform::toU16(text), codePage, bytes))
        return false;
    file += bytes;
    return true;
}

}  // namespace

// Always succeeds, since UTF-8 can hold any QString.
bool WriteUtf8Text(std::string& file, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    file.append(bytes.constData(), size_t(bytes.size()));
    return true;
}

bool WriteBig5Text(std::string& file, const QString& text)
{
    return writeCodePageText(file, text, platform::CP_BIG5);
}

bool WriteGbText(std::string& file, const QString& text)
{
    return writeCodePageText(file, text, platform::CP_GBK);
}

// Dispatches on m_nPageEncoding; an encoding outside the three kinds writes nothing and returns
// false, which WriteChapterPages reports as a failed page.
bool ChapterPageWriter::WriteEncoded(std::string& out, const QString& text) const
{
    switch (m_nPageEncoding) {
    case kPageUtf8:
        return WriteUtf8Text(out, text);
    case kPageBig5:
        return WriteBig5Text(out, text);
    case kPageGb:
        return WriteGbText(out, text);
    default:
        return false;
    }
}

bool ChapterPageWriter::IsChapterPageName(std::string_view name)
{
    // "B" + two or more digits + "C" + three or more digits + ".htm"
    auto digits = [&name](size_t at) {
        // Counts the run of digits starting at index at, zero if there is none.
        size_t end = at;
        while (end < name.size() && name[end] >= '0' && name[end] <= '9')
            ++end;
        return end - at;
    };
    // Trace of "B01C001.htm": size 11, two book digits, 'C' at index 3, three chapter digits, and
    // 2 + 2 + 3 equals 11 - 4, so it matches. Anything between the digits and ".htm", as in
    // "B01C001x.htm", makes the final sum fall short.
    if (name.size() < 11 || name[0] != 'B' || name.substr(name.size() - 4) != ".htm")
        return false;
    const size_t book = digits(1);
    // The 1 + book check keeps the index inside the name before the 'C' is read.
    if (book < 2 || 1 + book >= name.size() || name[1 + book] != 'C')
        return false;
    const size_t chapter = digits(2 + book);
    return chapter >= 3 && 2 + book + chapter == name.size() - 4;
}

// For example (1, 1, false) gives "B01C001.htm"; the mp3 form names the chapter's audio file with
// the same stem.
QString ChapterPageWriter::ChapterPageName(int book, int chapter, bool mp3)
{
    return QLatin1Char('B') + paddedNumber(book, 2) + QLatin1Char('C') + paddedNumber(chapter, 3)
           + (mp3 ? QStringLiteral(".mp3") : QStringLiteral(".htm"));
}

// A one-chapter book gets no previous link. Otherwise chapter 1 links to chapter 1 of the book
// before, with book 1 wrapping to 66: (5, 34, 1) gives "B04C001.htm" and (5, 34, 10) gives
// "B05C009.htm".
QString ChapterPageWriter::PrevChapterPageName(int book, int last, int chapter)
{
    if (last == 1 && chapter == 1)
        return QString();
    if (chapter > 1)
        return ChapterPageName(book, chapter - 1, false);
    return ChapterPageName(book == 1 ? 66 : book - 1, 1, false);
}

// The last chapter links to chapter 1 of the next book, and book 66 or above wraps to 1: (66, 22,
// 22) gives "B01C001.htm". Here last is the highest chapter number present, as WriteChapterPages
// passes it.
QString ChapterPageWriter::NextChapterPageName(int book, int last, int chapter)
{
    if (last == 1 && chapter == 1)
        return QString();
    if (chapter < last)
        return ChapterPageName(book, chapter + 1, false);
    return ChapterPageName(book >= 66 ? 1 : book + 1, 1, false);
}

// Reads the number before the first ':' of a verse reference, 0 when there is no colon or it comes
// first: " 12 :3" gives 12, "3a:1" gives 3 and "a:1" gives 0. A sign is honoured, so "-2:1" gives
// -2, and a number past 2147483647 gives 0; WriteChapterPages skips any value at or below 0.
int ChapterPageWriter::ChapterOfRow(const QString& verse)
{
    qsizetype colon = verse.indexOf(QLatin1Char(':'));
    if (colon < 1)
        return 0;
    // The number as the C runtime reads it: blanks, a sign, then the digits up to the first
    // other character.
    QStringView head = QStringView(verse).left(colon).trimmed();
    int sign = 1;
    qsizetype i = 0;
    if (i < head.size() && (head[i] == QLatin1Char('-') || head[i] == QLatin1Char('+'))) {
        if (head[i] == QLatin1Char('-'))
            sign = -1;
        ++i;
    }
    long long value = 0;
    for (; i < head.size() && head[i] >= QLatin1Char('0') && head[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (head[i].unicode() - u'0');
        if (value > 0x7fffffff)
            return 0;
    }
    return int(sign * value);
}

// The label is a single space whatever the chapter and book.
QString ChapterPageWriter::ChapterLabel(int, int)
{
    return QStringLiteral(" ");
}

// The audio file is referenced relative to the page, under its mp3 folder, and only when audio is
// true.
QString ChapterPageWriter::AudioEmbedHtml(bool audio, const QString& readingName)
{
    if (!audio)
        return QString();
    return QStringLiteral("<CENTER><EMBED SRC=\"mp3/") + readingName
           + QStringLiteral("\" CONTROLLER=\"true\" type=audio/mpeg AUTOPLAY=\"true\" "
                            "AUTOSTART=\"true\" LOOP=\"false\" HEIGHT=\"45\" WIDTH=\"270\">"
                            "</CENTER><BR>\r\n");
}

// The title form is plain text for <TITLE>: a name chosen by translation (any value but the two
// named constants gets the third) and then the escaped book title in 《》 marks. The body form is
// two styled spans, followed by the audio embed only when audioName is non-empty.
QString ChapterPageWriter::ChapterHeadingHtml(const QString& bookTitle, int book, int chapter,
                                              bool titleForm, int translation,
                                              const QString& audioName)
{
    QString title = bookTitle.toHtmlEscaped();
    QString label = ChapterLabel(chapter, book);
    if (titleForm) {
        QString name = translation == kTranslationWxdb  ? QStringLiteral("《Wuxandi》")
                       : translation == kTranslationZem ? QStringLiteral("《Zemora》")
                                                        : QStringLiteral("《Yolathan》");
        return name + QStringLiteral("《") + title + QStringLiteral("》") + label;
    }
    QString html = QStringLiteral("<span class=\"title\">") + title
                   + QStringLiteral("</span><span class=\"CurrentChapter\">&nbsp;&nbsp;&nbsp;")
                   + label + QStringLiteral("</span>\r\n");
    if (!audioName.isEmpty())
        html += AudioEmbedHtml(true, audioName);
    return html;
}

QString ChapterPageWriter::ChapterLinkHtml(int book, int chapter, bool current)
{
    // The current chapter is shown as a red number with no link; the others link to their pages.
    if (current) {
        return QStringLiteral("<font style=\"font-size:20px;color:#EE0000;font-family:Verdana,"
                              "Arial;\">%1</font>&nbsp;\r\n")
            .arg(chapter);
    }
    return QStringLiteral("<a href=\"%1\">%2</a>&nbsp;\r\n")
        .arg(ChapterPageName(book, chapter, false), QString::number(chapter));
}

// Links run from 1 to last, including numbers that have no rows; book 19 is headed "Psalms", every
// other book "Chapter". The page is left inside an open table that the verse rows fill.
void ChapterPageWriter::WriteChapterIndex(QString& page, int book, int last, int current)
{
    page += QStringLiteral("<table width=100%><tr><td class=\"chapter\">");
    page += book == 19 ? QStringLiteral("Psalms") : QStringLiteral("Chapter");
    page += QStringLiteral("</td><td class=\"chapter_link\">\r\n");
    for (int chapter = 1; chapter <= last; ++chapter)
        page += ChapterLinkHtml(book, chapter, chapter == current);
    page += QStringLiteral("</td></tr></table><p>\r\n<table width=100%>\r\n");
}

// Writes one page per chapter found in rows, in the order of first appearance, through m_pageSink
// when it is set, otherwise into m_pPageBatch or a batch of its own that is committed at the end.
ChapterPageResult ChapterPageWriter::WriteChapterPages(const std::vector<ChapterPageRow>& rows,
                                                       bool rowsComplete, int book,
                                                       const QString& folder, int translation,
                                                       bool audio) const
{
    ChapterPageResult result;
    if (!rowsComplete) {
        // A stopped or failed fetch would otherwise replace whole chapters with their first
        // verses.
        result.ok = false;
        result.error = QStringLiteral("the rows of book %1 are incomplete; no page was written")
                           .arg(book);
        return result;
    }
    // The encoding is checked before any page is built, so an unknown one fails with no page
    // stored.
    if (m_nPageEncoding != kPageUtf8 && m_nPageEncoding != kPageBig5
        && m_nPageEncoding != kPageGb) {
        result.ok = false;
        result.error = QStringLiteral("unknown page encoding %1").arg(m_nPageEncoding);
        return result;
    }
    // No rows, or, below, no row that names a chapter, returns the result as constructed, with no
    // page and no error set.
    if (rows.empty())
        return result;

    // The rows of each chapter, in the order the chapters first come; rows that name no chapter
    // would start a page "000" and then cut the page of the chapter they interrupt.
    std::vector<int> order;
    std::map<int, std::vector<const ChapterPageRow*>> chapters;
    // Skipped rows are recorded 1-based, so a third row with no chapter adds 3. Rows of a chapter
    // met again later join its first list, so a chapter is never split over two pages.
    for (size_t i = 0; i < rows.size(); ++i) {
        const int chapter = ChapterOfRow(rows[i].verse);
        if (chapter <= 0) {
            result.skippedRows.push_back(int(i + 1));
            continue;
        }
        auto& verses = chapters[chapter];
        if (verses.empty())
            order.push_back(chapter);
        verses.push_back(&rows[i]);
    }
    if (order.empty())
        return result;

    platform::FileBatch ownBatch;
    // A batch supplied by the caller is filled but not committed here; committing it is left to
    // its owner.
    platform::FileBatch* batch = m_pPageBatch ? m_pPageBatch : &ownBatch;
    // The filter tells the batch, by base name, which leftover temporary files are chapter pages.
    batch->setStaleTempFilter([](std::string_view base) { return IsChapterPageName(base); });
    // With m_pageSink set, pages go to it instead of to the batch.
    auto store = [&](const QString& path, const std::string& bytes, std::string& error) {
        if (m_pageSink)
            return m_pageSink(path, bytes, error);
        return batch->add(path.toStdString(), bytes, &error);
    };

    // last is the highest chapter number, not the count: chapters 1, 2 and 5 give 5, which sets
    // both the index links and where the next link wraps to the following book.
    const int last = chapters.rbegin()->first;
    // Big5 and GB pages get an empty charset in the meta tag.
    const QString charset = m_nPageEncoding == kPageUtf8 ? QStringLiteral("UTF-8") : QString();
    // The book title is taken from the first row only.
    const QString bookTitle = rows.front().bookTitle;
    for (size_t n = 0; n < order.size(); ++n) {
        const int chapter = order[n];
        OpenPage page{joinPath(folder, ChapterPageName(book, chapter, false)),
                      PrevChapterPageName(book, last, chapter),
                      NextChapterPageName(book, last, chapter), QString()};
        const QString audioName = audio ? ChapterPageName(book, chapter, true) : QString();
        QString& t = page.text;
        t += QStringLiteral("<HTML>\r\n<HEAD><META http-equiv=\"Content-Type\" "
                            "content=\"text/html; charset=%1\"><TITLE>")
                 .arg(charset);
        // The same heading is written twice, first as the plain page title and then as the body's
        // styled heading.
        t += ChapterHeadingHtml(bookTitle, book, chapter, true, translation, audioName);
        t += QStringLiteral("</TITLE>\r\n<link href=\"css.css\" rel=\"stylesheet\" "
                            "type=\"text/css\"></HEAD>\r\n<BODY LEFTMARGIN=\"6\" "
                            "RIGHTMARGIN=\"6\" TOPMARGIN=\"6\" BOTTOMMARGIN=\"6\" "
                            "MARGINWIDTH=\"6\" MARGINHEIGHT=\"6\" BACKGROUND=\"Image1.jpg\">"
                            "<a name=\"Top\"></a>\r\n");
        t += ChapterHeadingHtml(bookTitle, book, chapter, false, translation, audioName);
        WriteChapterIndex(t, book, last, chapter);
        for (const ChapterPageRow* row : chapters[chapter]) {
            t += QStringLiteral("<tr><td class=\"v\">") + row->verse.toHtmlEscaped()
                 + QStringLiteral("</td><td>") + row->text.toHtmlEscaped()
                 + QStringLiteral("</td></tr>\r\n");
        }
        // Only the last page written gets the end-of-book footer.
        t += footerHtml(page, n + 1 == order.size());

        std::string bytes;
        // UTF-8 pages start with a byte order mark before the encoded text.
        if (m_nPageEncoding == kPageUtf8)
            bytes = "\xEF\xBB\xBF";
        // Preset so that a failed encoding has a message; a failing store overwrites it with its
        // own.
        std::string error = "the page cannot be encoded";
        // The first failure stops the loop and leaves later chapters unwritten; pagesWritten
        // counts only the pages stored before it.
        if (!WriteEncoded(bytes, t) || !store(page.path, bytes, error)) {
            result.ok = false;
            result.failedPath = page.path;
            result.error = QString::fromStdString(error);
            break;
        }
        ++result.pagesWritten;
    }
    // Only a batch of its own is committed here; when that commit fails, the failed path and error
    // come from it and pagesWritten is reset to 0.
    if (batch == &ownBatch) {
        std::string error;
        std::string failed;
        if (!ownBatch.commit(&error, &failed)) {
            result.ok = false;
            result.failedPath = QString::fromStdString(failed);
            result.error = QString::fromStdString(error);
            result.pagesWritten = 0;
        }
    }
    return result;
}
