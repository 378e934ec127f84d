// The search statement. Terms reach SQL only inside string literals with their apostrophes
// doubled, so no text of the query box can change what the statement does.
#include "app/reader/searchstatement.h"

namespace searchstatement {
namespace {

// Ends in "WHERE ", and every statement built from it appends a parenthesised condition and then
// kOrder.
const QString kSelect = QStringLiteral(
    "SELECT Bible.ID, Bible.Book, Bible.BookTitle, Bible.Verse, Bible.TextData FROM Bible WHERE ");
const QString kOrder = QStringLiteral(" ORDER BY Bible.ID");

}  // namespace

// 7 gives "07", 66 gives "66" and 100 gives "100". As text the padding keeps "09" below "10", so
// the range clause's string comparisons follow book order from 1 to 99.
QString BookNumberText(int book)
{
    QString text = QString::number(book);
    if (text.size() == 1)
        text.prepend(QLatin1Char('0'));
    return text;
}

// Combo indices are zero-based. From 4 to 1 is swapped to 1 and 4, which gives books "02" to "05".
// One book gives an equality test, and the range form ends with a blank.
QString BookRangeClause(int fromIndex, int toIndex)
{
    if (fromIndex < 0 || toIndex < 0)
        return QString();
    if (toIndex < fromIndex)
        std::swap(fromIndex, toIndex);
    const QString first = BookNumberText(fromIndex + 1);
    const QString last = BookNumberText(toIndex + 1);
    if (first == last)
        return QStringLiteral("(Bible.Book = '") + first + QStringLiteral("')");
    return QStringLiteral("((Bible.Book >= '") + first + QStringLiteral("') AND (Bible.Book <= '") +
           last + QStringLiteral("')) ");
}

// "\"in the\" beginning" gives the phrase "in the" and returns " beginning". An unclosed quote
// makes the rest of the text the phrase and returns an empty string.
QString ExtractQuotedPhrase(const QString& text, QString& phrase)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('"'))) {
        phrase.clear();
        return trimmed;
    }
    const qsizetype close = trimmed.indexOf(QLatin1Char('"'), 1);
    if (close < 0) {
        phrase = trimmed.mid(1);
        return QString();
    }
    phrase = trimmed.mid(1, close - 1);
    return trimmed.mid(close + 1);
}

// "love\"God\"" gives the word "love" and returns "\"God\"", so the next split sees the quote.
// Only one blank after the word is skipped, and the caller trims the rest.
QString ExtractWord(const QString& text, QString& word)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    while (end < trimmed.size() && trimmed.at(end) != QLatin1Char(' ') &&
           trimmed.at(end) != QLatin1Char('"'))
        ++end;
    word = trimmed.left(end);
    if (end < trimmed.size() && trimmed.at(end) == QLatin1Char(' '))
        ++end;
    return trimmed.mid(end);
}

QString MakeLikeCondition(const QString& term)
{
    if (term.isEmpty())
        return QString();
    QString literal;
    literal.reserve(term.size() + 8);
    for (const QChar c : term) {
        // The escape character itself is escaped too, so "!" becomes "!!" and "50%_" becomes
        // "50!%!_".
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QChar(kLikeEscape))
            literal += QChar(kLikeEscape);
        literal += c;
        // Each apostrophe is doubled after it is appended, so "it's" becomes "it''s" inside the
        // literal.
        if (c == QLatin1Char('\''))
            literal += c;
    }
    return QStringLiteral("(Bible.TextData LIKE '%") + literal + QStringLiteral("%' ESCAPE '") +
           QChar(kLikeEscape) + QStringLiteral("' )");
}

QString NormalizeQuery(const QString& query)
{
    QString text = query;
    // The replace calls are chained: each returns the same string.
    text.replace(QChar(0x2018), QLatin1Char('\'')).replace(QChar(0x2019), QLatin1Char('\''));
    return text;
}

bool SplitTerms(const QString& query, Terms& terms, bool* dropped)
{
    QString text = NormalizeQuery(query).trimmed();
    if (text.isEmpty())
        return false;
    Terms found;
    int count = 0;
    bool more = false;
    // Every pass shortens the text. A word is at least one character, because trimmed text that
    // does not start with a quote cannot start with a blank. A quoted phrase consumes at least its
    // opening quote.
    while (!text.isEmpty()) {
        QString term;
        if (text.startsWith(QLatin1Char('"')))
            text = ExtractQuotedPhrase(text, term);
        else
            text = ExtractWord(text, term);
        text = text.trimmed();
        // An empty pair of quotes gives an empty term, which is skipped without counting.
        if (term.isEmpty())
            continue;
        // The limit is checked only when a thirteenth non-empty term turns up, so dropped is set
        // only when terms were really left out.
        if (count == kTermCount) {
            more = true;
            break;
        }
        found[size_t(count++)] = term;
    }
    // The fresh array replaces every slot, so slots a previous query filled are cleared.
    // TermsClause relies on this, since it stops at the first empty slot.
    terms = found;
    if (dropped)
        *dropped = more;
    return true;
}

QString TermsClause(const Terms& terms, bool andMode)
{
    // Three terms in AND mode give "(c1 AND c2 AND c3) ". One term gives its bare condition with
    // no parentheses.
    const QString first = MakeLikeCondition(terms[0]);
    if (first.isEmpty())
        return QString();
    const QString second = MakeLikeCondition(terms[1]);
    if (second.isEmpty())
        return first;
    const QString joiner = andMode ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
    QString clause = QLatin1Char('(') + first + joiner + second;
    for (int k = 2; k < kTermCount; ++k) {
        const QString condition = MakeLikeCondition(terms[k]);
        if (condition.isEmpty())
            break;
        clause += joiner + condition;
    }
    return clause + QStringLiteral(") ");
}

QString SearchStatement(const QString& rangeClause, const QString& termsClause)
{
    if (rangeClause.isEmpty() || termsClause.isEmpty())
        return QString();
    // This gives "... WHERE (" + range + " AND " + terms + ") ORDER BY Bible.ID".
    return kSelect + QLatin1Char('(') + rangeClause + QStringLiteral(" AND ") + termsClause +
           QStringLiteral(") ") + kOrder;
}

QString BookStatement(int book)
{
    // Same two-digit book text as the range clause, ordered by Bible.ID.
    return kSelect + QStringLiteral("((Bible.Book = '") + BookNumberText(book) +
           QStringLiteral("')) ") + kOrder;
}

}  // namespace searchstatement
