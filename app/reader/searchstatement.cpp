// The search statement. Terms reach SQL only inside string literals with their apostrophes
// doubled, so no text of the query box can change what the statement does.
#include "app/reader/searchstatement.h"

namespace searchstatement {
namespace {

const QString kSelect = QStringLiteral(
    "SELECT Bible.ID, Bible.Book, Bible.BookTitle, Bible.Verse, Bible.TextData FROM Bible WHERE ");
const QString kOrder = QStringLiteral(" ORDER BY Bible.ID");

}  // namespace

QString BookNumberText(int book)
{
    QString text = QString::number(book);
    if (text.size() == 1)
        text.prepend(QLatin1Char('0'));
    return text;
}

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

QString ExtractQuotedPhrase(const QString& text, QString& phrase)
{
    const QString trimmed = text.trimmed();
    const qsizetype open = trimmed.indexOf(QLatin1Char('"'));
    if (open < 0) {
        phrase.clear();
        return trimmed;
    }
    const QString rest = trimmed.mid(open + 1);
    const qsizetype close = rest.indexOf(QLatin1Char('"'));
    if (close < 0) {
        phrase = rest;
        return QString();
    }
    phrase = rest.left(close);
    return rest.mid(close + 1);
}

QString ExtractWord(const QString& text, QString& word)
{
    const QString trimmed = text.trimmed();
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        word = trimmed;
        return QString();
    }
    word = trimmed.left(blank);
    return trimmed.mid(blank + 1);
}

QString MakeLikeCondition(const QString& term)
{
    if (term.isEmpty())
        return QString();
    QString literal = term;
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("(Bible.TextData LIKE '%") + literal + QStringLiteral("%' )");
}

bool SplitTerms(const QString& query, Terms& terms)
{
    QString text = query.trimmed();
    if (text.isEmpty())
        return false;
    Terms found;
    text = ExtractQuotedPhrase(text, found[0]);
    if (found[0].isEmpty()) {
        for (QString& term : found)
            text = ExtractWord(text, term);
    } else {
        for (int i = 1; i < kTermCount; ++i) {
            text = ExtractQuotedPhrase(text, found[i]);
            if (found[i].isEmpty())
                text = ExtractWord(text, found[i]);
        }
    }
    terms = found;
    return true;
}

QString TermsClause(const Terms& terms, bool andMode)
{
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
    return kSelect + QLatin1Char('(') + rangeClause + QStringLiteral(" AND ") + termsClause +
           QStringLiteral(") ") + kOrder;
}

QString BookStatement(int book)
{
    return kSelect + QStringLiteral("((Bible.Book = '") + BookNumberText(book) +
           QStringLiteral("')) ") + kOrder;
}

}  // namespace searchstatement
