// The search statement of the search pane: the book range, the words and quoted phrases of the
// query box, their LIKE conditions joined with AND or OR, and the SELECT on table Bible.
#pragma once

#include <QString>

#include <array>

namespace searchstatement {

constexpr int kTermCount = 12;
using Terms = std::array<QString, kTermCount>;

// The range clause of two combo indices (0 is book 1); from and to may be swapped. Empty when
// either index is negative.
QString BookRangeClause(int fromIndex, int toIndex);

// Trims text; without a double quote the phrase is empty and the trimmed text returned. Else the
// text up to the first quote is dropped and the phrase runs to the second quote (or to the end,
// leaving nothing); the text after the phrase is returned.
QString ExtractQuotedPhrase(const QString& text, QString& phrase);

// Trims text; the word runs to the first blank (only U+0020 separates words) and the text after
// that blank is returned, or the whole text is the word and nothing is returned.
QString ExtractWord(const QString& text, QString& word);

// "(Bible.TextData LIKE '%term%' )" with every apostrophe of the term doubled; empty for an
// empty term. Percent signs and underscores of the term stay wildcards.
QString MakeLikeCondition(const QString& term);

// Splits the query box's text into the twelve terms (word mode, or phrase mode when the text
// starts a non-empty quoted phrase). False and terms untouched when the trimmed text is empty.
bool SplitTerms(const QString& query, Terms& terms);

// The conditions of the terms joined with " AND " or " OR ": empty without a first term, the
// bare condition for one term, else the conditions up to the first empty term in parentheses
// followed by one blank.
QString TermsClause(const Terms& terms, bool andMode);

// The whole statement of a range clause and a terms clause; empty when either is empty.
QString SearchStatement(const QString& rangeClause, const QString& termsClause);

// The statement of one book's rows (book 1 to 66), as the page generator runs it.
QString BookStatement(int book);

// The two-digit text of a book number ("01" ... "66"); longer numbers unpadded.
QString BookNumberText(int book);

}  // namespace searchstatement
