// Term marks and the verse layout. The marks are kept apart from the text, so a '*' or '@' that a
// verse itself contains is drawn like any other character.
#include "app/reader/hitlistmask.h"

#include "sqlitelike/foldlike.h"

#include <QTextBoundaryFinder>

namespace hitlist {

// Returns the UTF-16 offsets where grapheme clusters start, plus the text's length at the end. For
// example, "ab" gives {0, 1, 2}; an empty text gives {0}.
std::vector<int> CharacterBounds(const QString& text)
{
    std::vector<int> bounds;
    bounds.reserve(size_t(text.size()) + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    bounds.push_back(0);
    while (true) {
        const qsizetype next = finder.toNextBoundary();
        // Stops at the end boundary or on failure. The text's length is pushed once below, so it
        // is not added twice.
        if (next < 0 || next >= text.size())
            break;
        bounds.push_back(int(next));
    }
    // For an empty text only 0 is returned, so callers that loop over pairs do nothing.
    if (text.isEmpty())
        return bounds;
    bounds.push_back(int(text.size()));
    return bounds;
}

// Builds the text used for comparing, case-folded when asked. For each of its UTF-16 units, start
// and end hold the span of the source code point it came from. This lets a match in the copy be
// mapped back, even when folding changes a character's unit count.
ComparedText CompareCopy(const QString& text, bool ignoreCase)
{
    ComparedText copy;
    copy.text.reserve(text.size());
    copy.start.reserve(size_t(text.size()));
    copy.end.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size();) {
        char32_t code = text.at(i).unicode();
        qsizetype next = i + 1;
        // Joins a valid surrogate pair into one code point, so folding sees the whole character.
        if (QChar::isHighSurrogate(code) && next < text.size() && text.at(next).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(next));
            ++next;
        }
        // A lone surrogate is no code point and is compared as it stands.
        if (ignoreCase && !QChar::isSurrogate(code))
            code = foldlike::FoldCase(code);
        const qsizetype before = copy.text.size();
        if (QChar::requiresSurrogates(code)) {
            copy.text += QChar(QChar::highSurrogate(code));
            copy.text += QChar(QChar::lowSurrogate(code));
        } else {
            copy.text += QChar(char16_t(code));
        }
        // Every unit added for this code point gets the same source span [i, next).
        for (qsizetype k = before; k < copy.text.size(); ++k) {
            copy.start.push_back(int(i));
            copy.end.push_back(int(next));
        }
        i = next;
    }
    return copy;
}

// Marks each non-overlapping match of the folded word in the haystack. It maps the first unit's
// start and the last unit's end back to source offsets, and reports whether any match was found.
bool MaskWord(const ComparedText& haystack, const QString& word, bool ignoreCase,
              std::vector<bool>& mask)
{
    if (word.isEmpty())
        return false;
    const QString needle = CompareCopy(word, ignoreCase).text;
    bool any = false;
    // The search resumes after the whole match, so overlapping matches are not found.
    for (qsizetype at = haystack.text.indexOf(needle); at >= 0;
         at = haystack.text.indexOf(needle, at + needle.size())) {
        const int first = haystack.start[size_t(at)];
        const int last = haystack.end[size_t(at + needle.size() - 1)];
        std::fill(mask.begin() + first, mask.begin() + last, true);
        any = true;
    }
    return any;
}

// Returns one flag per UTF-16 unit of text. It is all false for an empty text or when no term
// matches.
std::vector<bool> TermMask(const QString& text, const searchstatement::Terms& terms,
                           bool ignoreCase)
{
    std::vector<bool> mask(size_t(text.size()), false);
    if (text.isEmpty())
        return mask;
    const ComparedText haystack = CompareCopy(text, ignoreCase);
    bool any = false;
    for (const QString& term : terms)
        any = MaskWord(haystack, term, ignoreCase, mask) || any;
    if (!any)
        return mask;
    // A term that matched the base letter of an accented character marks the whole character.
    const std::vector<int> bounds = CharacterBounds(text);
    for (size_t k = 0; k + 1 < bounds.size(); ++k) {
        const auto first = mask.begin() + bounds[k];
        const auto last = mask.begin() + bounds[k + 1];
        if (std::find(first, last, true) != last)
            std::fill(first, last, true);
    }
    return mask;
}

namespace {

QString wordAt(const QString& text, int pos, int characterLength)
{
    // Only a position right after a blank counts as a word start. Position 0 and mid-word
    // positions give just the character of the given length.
    if (pos <= 0 || text.at(pos - 1) != QLatin1Char(' '))
        return text.mid(pos, characterLength);
    // Without a later blank, the word runs to the end of the text.
    const qsizetype blank = text.indexOf(QLatin1Char(' '), pos);
    return text.mid(pos, blank < 0 ? -1 : blank - pos);
}

}  // namespace

// Gives an empty string for a position outside the text. Otherwise it measures the first grapheme
// at pos and takes its word.
QString WordAt(const QString& text, int pos)
{
    if (pos < 0 || pos >= text.size())
        return QString();
    const std::vector<int> bounds = CharacterBounds(text.mid(pos));
    return wordAt(text, pos, bounds.size() > 1 ? bounds[1] : 1);
}

// Places grapheme clusters on at most two lines of boxWidth, left to right. Each result holds the
// offset, length, x, line and whether any of its units is marked.
std::vector<PlacedCharacter> LayoutVerse(const QString& text, const std::vector<bool>& mask,
                                         int boxWidth, bool wholeWords,
                                         const std::function<int(const QString&)>& width)
{
    std::vector<PlacedCharacter> placed;
    const std::vector<int> bounds = CharacterBounds(text);
    int x = 0;
    int line = 1;
    for (size_t k = 0; k + 1 < bounds.size(); ++k) {
        const int start = bounds[k];
        const int length = bounds[k + 1] - start;
        const QString character = text.mid(start, length);
        bool marked = false;
        for (int i = start; i < start + length && size_t(i) < mask.size(); ++i)
            marked = marked || mask[size_t(i)];
        const int characterWidth = width(character);
        // With wholeWords, the whole word is measured at each word start, so a word that would
        // overflow moves to the next line. The x step is still the single character's width.
        const int wordWidth = wholeWords ? width(wordAt(text, start, length)) : characterWidth;
        // A line that is still empty keeps its first character, so no line is left blank.
        if (x > 0 && x + wordWidth > boxWidth) {
            ++line;
            x = 0;
        }
        if (line > 2)
            break;
        placed.push_back({start, length, x, line, marked});
        x += characterWidth;
    }
    return placed;
}

// For example, book "1" and verse "3:16" give "B1C003.htm". The chapter before the colon is padded
// to three digits; longer chapters stay as they are.
QString ChapterPageOfHit(const QString& book, const QString& verse)
{
    // An empty book or verse, or a verse with no colon or with the colon first, gives an empty
    // string.
    const qsizetype colon = verse.indexOf(QLatin1Char(':'));
    if (book.isEmpty() || verse.isEmpty() || colon < 1)
        return QString();
    QString chapter = verse.left(colon);
    if (chapter.size() == 1)
        chapter.prepend(QStringLiteral("00"));
    else if (chapter.size() == 2)
        chapter.prepend(QLatin1Char('0'));
    return QLatin1Char('B') + book + QLatin1Char('C') + chapter + QStringLiteral(".htm");
}

}  // namespace hitlist
