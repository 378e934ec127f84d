// The marks of the search terms in a verse and the two-line layout of the verse cell. Both work
// on whole characters as the reader sees them: a surrogate pair or a letter with its combining
// marks is never split.
#pragma once

#include "app/reader/searchstatement.h"

#include <QString>

#include <functional>
#include <vector>

namespace hitlist {

// Start offsets of the text's characters (grapheme clusters), followed by the text's length.
std::vector<int> CharacterBounds(const QString& text);

// A text as the search compares it. With ignoreCase every code point is folded with the search's
// own folding (foldlike::FoldCase), which may change its length in UTF-16 units; start and end
// give, for each unit of the copy, the span of the text's code point it comes from.
struct ComparedText {
    QString text;            // the copy that is compared
    std::vector<int> start;  // per unit of text: offset of its code point in the original
    std::vector<int> end;    // per unit of text: offset just past that code point
};
ComparedText CompareCopy(const QString& text, bool ignoreCase);

// Sets mask (one flag per UTF-16 unit of the original text) inside every occurrence of word in
// haystack, the text as compared; the word is compared the same way. Occurrences do not overlap.
// False when word is empty or not found.
bool MaskWord(const ComparedText& haystack, const QString& word, bool ignoreCase,
              std::vector<bool>& mask);

// One flag per UTF-16 unit of text: set inside every occurrence of any non-empty term (compared
// folded as the search folds when ignoreCase is set), widened to whole characters. Occurrences
// of one term do not overlap; occurrences of different terms may.
std::vector<bool> TermMask(const QString& text, const searchstatement::Terms& terms,
                           bool ignoreCase);

// The text measured for wrapping at offset pos (a character start): the character alone at the
// text's start or when no blank stands before it; else the run up to the next blank.
QString WordAt(const QString& text, int pos);

// One character placed in the verse cell.
struct PlacedCharacter {
    int start;    // offset in the text, UTF-16 units
    int length;   // units of the character
    int x;        // left edge from the cell's text box, pixels
    int line;     // 1 or 2
    bool marked;  // part of a search term: drawn in red
};

// Lays the verse out over at most two lines of a box width pixels wide; characters of a third
// line are left out. With wholeWords a word that starts after a blank moves to the next line as
// a whole when it does not fit; otherwise (and for the first word) the line breaks at the
// character that overflows. width measures a piece of text in pixels.
std::vector<PlacedCharacter> LayoutVerse(const QString& text, const std::vector<bool>& mask,
                                         int boxWidth, bool wholeWords,
                                         const std::function<int(const QString&)>& width);

// The chapter page of a hit: "B" + book + "C" + chapter padded to three digits + ".htm"; empty
// when the book or verse text is empty or no chapter stands before a ':'.
QString ChapterPageOfHit(const QString& book, const QString& verse);

}  // namespace hitlist
