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

// Trims text; when it starts with a double quote the phrase runs to the next quote (or to the
// end, leaving nothing) and the text after the phrase is returned. Otherwise the phrase is empty
// and the trimmed text returned.
QString ExtractQuotedPhrase(const QString& text, QString& phrase);

// Trims text; the word runs to the first blank (only U+0020 separates words) or double quote,
// and the text after the blank (from the quote) is returned, or the whole text is the word and
// nothing is returned.
QString ExtractWord(const QString& text, QString& word);

// The escape character of the LIKE patterns: SQLite, PostgreSQL and the SQL standard all take an
// ESCAPE clause, and no dialect gives '!' a meaning inside a string literal.
constexpr char16_t kLikeEscape = u'!';

// "(Bible.TextData LIKE '%term%' ESCAPE '!' )" with every apostrophe of the term doubled and
// every '%', '_' and '!' escaped, so the term matches itself only; empty for an empty term.
QString MakeLikeCondition(const QString& term);

// The query as searched: the typographic apostrophes (U+2018, U+2019) are the keyboard one,
// which is what the verse texts hold.
QString NormalizeQuery(const QString& query);

// Splits the query box's text into terms, in the order typed: every blank-separated word and
// every quoted phrase, up to twelve; an empty pair of quotes is no term. False and terms
// untouched when the trimmed text is empty. dropped, when given, tells whether the text holds
// terms beyond the twelfth, which are left out.
bool SplitTerms(const QString& query, Terms& terms, bool* dropped = nullptr);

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
