// Text and identifier statics of CViewDefinition: attributes, quotes, join conditions, tokens,
// item lists, filters and connect-string pairs.
#include "vdf/qvs_vdf.h"

#include "vdf/textchars.h"

#include "platform/qtstring.h"

namespace {

using vdf::trimmed;

// Returns the index of the first or, with fromEnd, the last occurrence of separator, and -1 when
// the text does not contain it.
qsizetype findSeparator(const QString& text, char16_t separator, bool fromEnd)
{
    return fromEnd ? text.lastIndexOf(QChar(separator)) : text.indexOf(QChar(separator));
}

QString attrType(const QString& text, char16_t separator, bool fromEnd)
{
    qsizetype at = findSeparator(text, separator, fromEnd);
    // A separator missing or at index 0 gives an empty result, so "=x" has no type. Otherwise the
    // trimmed part before it is returned, e.g. "dbo.T = x" at '=' gives "dbo.T".
    return at <= 0 ? QString() : trimmed(text.left(at));
}

QString attrName(const QString& text, char16_t separator, bool fromEnd)
{
    qsizetype at = findSeparator(text, separator, fromEnd);
    // Unlike attrType, a missing separator returns the whole trimmed text, so a bare "col" is its
    // own name. With fromEnd, "a.b.c" at '.' gives "c".
    return at < 0 ? trimmed(text) : trimmed(text.mid(at + 1));
}

// Drops everything up to and including the first '('.
QString afterParenthesis(const QString& text)
{
    qsizetype at = text.indexOf(u'(');
    return at < 0 ? text : text.mid(at + 1);
}

// The last non-overlapping occurrence of separator, searching on from the end of each match.
qsizetype lastMatch(const QString& text, const QString& separator)
{
    // Each search resumes after the end of the previous match, so "aaa" with "aa" gives 0, not 1.
    qsizetype last = -1;
    for (qsizetype at = text.indexOf(separator); at >= 0;
         at = text.indexOf(separator, at + separator.size()))
        last = at;
    return last;
}

// Cuts one token off text at [at, at + length); with fromFront the token is the part before.
QString cutToken(QString& text, qsizetype at, qsizetype length, bool fromFront)
{
    QString token;
    // With no separator the whole text is the token and text is cleared, which is what ends the
    // token loops of the callers.
    if (at < 0) {
        token = text;
        text.clear();
        return token;
    }
    // From the front, "a, b, c" at ',' gives token "a" and leaves "b, c". From the back it gives
    // "c" and leaves "a, b".
    if (fromFront) {
        token = trimmed(text.left(at));
        text = trimmed(text.mid(at + length));
    } else {
        token = trimmed(text.mid(at + length));
        text = trimmed(text.left(at));
    }
    return token;
}

bool inList(const QList<int>& codes, int code) { return codes.contains(code); }

// 1 when a letter of the case occurs before the first NUL.
int hasLetterOfCase(const QString& text, bool (*ofCase)(char16_t))
{
    // Scanning stops at an embedded NUL, so letters after it are not seen.
    for (QChar ch : text) {
        if (ch.unicode() == 0)
            break;
        if (ofCase(ch.unicode()))
            return 1;
    }
    return 0;
}

QString withSize(bool sized, const QString& typeName, long size)
{
    // Only sizes from 1 to 512 are appended, e.g. ("VARCHAR", 40) gives "VARCHAR(40)", while 0 or
    // 1000 leave the bare name.
    if (sized && size > 0 && size <= 512)
        return QStringLiteral("%1(%2)").arg(typeName).arg(size);
    return typeName;
}

// Splits a join condition "t1.c1 = t2.c2" into its tables and columns.
int splitJoinCondition(QString& condition, QString& table1, QString& table2, QString& column1,
                       QString& column2)
{
    condition = trimmed(condition);
    table1.clear();
    table2.clear();
    column1.clear();
    column2.clear();
    if (condition.isEmpty())
        return 0;
    // The columns are taken from table1/table2 before those are overwritten, so this order
    // matters. For "(A.id = B.aid" the columns are "id" and "aid", and afterParenthesis turns "(A"
    // into "A".
    table1 = attrType(condition, u'=', false);
    table2 = attrName(condition, u'=', false);
    column1 = attrName(table1, u'.', true);
    column2 = attrName(table2, u'.', true);
    table1 = trimmed(afterParenthesis(attrType(table1, u'.', true)));
    table2 = trimmed(afterParenthesis(attrType(table2, u'.', true)));
    // Returns 1 only when both tables are present and differ ignoring case. Both "A.x = a.y" and a
    // condition without any '.' give 0.
    return !table1.isEmpty() && !table2.isEmpty() && !vdf::equalsIgnoringCase(table1, table2);
}

}  // namespace

QString CViewDefinition::Extract_AttrType(const char16_t* text, char16_t separator, int fromEnd)
{
    return attrType(platform::toQString(text), separator, fromEnd != 0);
}

QString CViewDefinition::Extract_AttrName(const char16_t* text, char16_t separator, int fromEnd)
{
    return attrName(platform::toQString(text), separator, fromEnd != 0);
}

QString CViewDefinition::ExtractDN_AttrType(const char16_t* text)
{
    return Extract_AttrType(text, u'=', 0);
}

QString CViewDefinition::ExtractDN_AttrValue(const char16_t* text)
{
    return Extract_AttrName(text, u'=', 0);
}

// Only the trimmed text is unquoted, and only when it is longer than one character. The leading
// open is removed if present. A trailing close is removed whether or not an open was, e.g.
// "[Orders]" becomes "Orders".
QString CViewDefinition::Remove_Quotations(const char16_t* text, char16_t open, char16_t close)
{
    QString s = trimmed(platform::toQString(text));
    if (s.size() > 1) {
        char16_t first = s.at(0).unicode();
        if (first == open)
            s.remove(0, 1);
        // A Unicode literal N'...' keeps its closing quote.
        if (!s.isEmpty() && s.back().unicode() == close && first != u'N')
            s.chop(1);
    }
    return s;
}

QString CViewDefinition::Remove_TableName_Quotations(QString& name, char16_t open, char16_t close)
{
    name = trimmed(name);
    // The owner is split at the first '.', so "[dbo].[Orders]" gives "dbo.Orders", while in
    // "a.b.c" the part "b.c" is unquoted as one piece.
    QString owner = attrType(name, u'.', false);
    QString table = attrName(name, u'.', false);
    table = Remove_Quotations(platform::u16ptr(table), open, close);
    if (owner.isEmpty())
        return table;
    return Remove_Quotations(platform::u16ptr(owner), open, close) + QLatin1Char('.') + table;
}

// Name is trimmed in place. The prefix is cut at the last '.' and goes through the table-name
// rule, so "[dbo].[T].[c]" gives "dbo.T.c".
QString CViewDefinition::Remove_ColumnName_Quotations(QString& name, char16_t open, char16_t close)
{
    name = trimmed(name);
    QString prefix = attrType(name, u'.', true);
    QString column = attrName(name, u'.', true);
    column = Remove_Quotations(platform::u16ptr(column), open, close);
    if (prefix.isEmpty())
        return column;
    return Remove_TableName_Quotations(prefix, open, close) + QLatin1Char('.') + column;
}

QString CViewDefinition::FormatODBCType(int sqlType, const QString& typeName, long size)
{
    // Only the type codes in this list get a size suffix; any other code returns typeName
    // unchanged.
    return withSize(inList({1, 12, -9, -8, -3, -2}, sqlType), typeName, size);
}

QString CViewDefinition::FormatADOType(int adoType, const QString& typeName, long size)
{
    return withSize(inList({128, 129, 130, 200, 202, 204}, adoType), typeName, size);
}

// The variable must start with '@', and only its first occurrence is replaced. Returns 0 and
// leaves text alone otherwise.
int CViewDefinition::SetVariable(QString& text, const QString& variable, const QString& value)
{
    if (variable.isEmpty() || variable.at(0) != u'@')
        return 0;
    qsizetype at = text.indexOf(variable);
    if (at < 0)
        return 0;
    text.replace(at, variable.size(), value);
    return 1;
}

// The comparison ignores order but not case, so (A, B) matches (B, A), and any empty name gives 0.
int CViewDefinition::SameJoinTables(const QString& a1, const QString& a2, const QString& b1,
                                    const QString& b2)
{
    if (a1.isEmpty() || a2.isEmpty() || b1.isEmpty() || b2.isEmpty())
        return 0;
    return (a1 == b1 && a2 == b2) || (a1 == b2 && a2 == b1);
}

int CViewDefinition::SameJoinColumns(const QString& a1, const QString& a2, const QString& b1,
                                     const QString& b2)
{
    // Columns follow exactly the pair rule used for tables.
    return SameJoinTables(a1, a2, b1, b2);
}

int CViewDefinition::ExtractTableColumnsFromJoinCondition(QString& condition, QString& table1,
                                                          QString& table2, QString& column1,
                                                          QString& column2)
{
    return splitJoinCondition(condition, table1, table2, column1, column2);
}

// The columns are worked out and then dropped; only the tables and the result reach the caller.
int CViewDefinition::ExtractTablesFromJoinCondition(QString& condition, QString& table1,
                                                    QString& table2)
{
    QString column1;
    QString column2;
    return splitJoinCondition(condition, table1, table2, column1, column2);
}

// The table comes from the side opposite the '@' parameter, with the right side checked first. For
// "T.col = @p" this gives "T". When neither side has '@' the result is empty.
QString CViewDefinition::ExtractTableFromLinkParameter(QString& parameter)
{
    parameter = trimmed(parameter);
    if (parameter.isEmpty())
        return QString();
    QString left = attrType(parameter, u'=', false);
    QString right = attrName(parameter, u'=', false);
    QString table;
    if (right.contains(u'@'))
        table = attrType(left, u'.', true);
    else if (left.contains(u'@'))
        table = attrType(right, u'.', true);
    return afterParenthesis(table);
}

// Text is trimmed, then shrunk by the cut token. From the back (fromFront 0) the last separator is
// used. A separator that is absent returns the rest and empties text.
QString CViewDefinition::ParseTokens(QString& text, char16_t separator, int fromFront)
{
    text = trimmed(text);
    if (text.isEmpty())
        return QString();
    return cutToken(text, findSeparator(text, separator, fromFront == 0), 1, fromFront != 0);
}

// An empty separator returns an empty token without emptying text, so a loop that waits for text
// to empty would not end. IsItemInList and RemoveItemFromList handle that case before looping.
QString CViewDefinition::ParseTokens(QString& text, const QString& separator, int fromFront)
{
    text = trimmed(text);
    if (text.isEmpty() || separator.isEmpty())
        return QString();
    qsizetype at = fromFront ? text.indexOf(separator) : lastMatch(text, separator);
    return cutToken(text, at, separator.size(), fromFront != 0);
}

// List is taken by value, so cutting tokens never changes the caller's list. Tokens are trimmed
// and compared exactly, with case: "a, b" with "," finds "b" but not "B".
int CViewDefinition::IsItemInList(QString list, const QString& item, QString separator)
{
    // Without a separator the list is one item (cutting tokens would never empty it).
    if (separator.isEmpty())
        return !item.isEmpty() && trimmed(list) == item;
    while (!list.isEmpty()) {
        QString token = ParseTokens(list, separator, 1);
        if (!token.isEmpty() && token == item)
            return 1;
    }
    return 0;
}

int CViewDefinition::AddItemToList(QString& list, const QString& item, QString separator)
{
    // The separator is appended exactly as given, with no added blank. Returns 1 only when
    // something was appended.
    if (item.isEmpty() || IsItemInList(list, item, separator))
        return 0;
    list = list.isEmpty() ? item : list + separator + item;
    return 1;
}

// Every token equal to item is dropped, and so is every empty one; the rest is rejoined with
// separator plus a blank. For example "a,b ,c" without "b" becomes "a, c". Dropping only empty
// tokens also returns 1.
int CViewDefinition::RemoveItemFromList(QString& list, const QString& item, char16_t separator)
{
    QString rest = list;
    QStringList kept;
    bool dropped = false;
    while (!rest.isEmpty()) {
        QString token = ParseTokens(rest, separator, 1);
        if (token.isEmpty() || token == item)
            dropped = true;
        else
            kept << token;
    }
    list = kept.join(QString(QChar(separator)) + QLatin1Char(' '));
    return dropped;
}

// The kept tokens are rejoined with separator exactly. An empty separator treats the trimmed list
// as a single item.
int CViewDefinition::RemoveItemFromList(QString& list, const QString& item,
                                        const QString& separator)
{
    QString rest = list;
    QStringList kept;
    bool dropped = false;
    if (separator.isEmpty()) {
        rest = trimmed(rest);
        dropped = rest.isEmpty() || rest == item;
        if (!dropped)
            kept << rest;
        rest.clear();
    }
    while (!rest.isEmpty()) {
        QString token = ParseTokens(rest, separator, 1);
        if (token.isEmpty() || token == item)
            dropped = true;
        else
            kept << token;
    }
    list = kept.join(separator);
    return dropped;
}

// Returns the index of the first match, or -1.
int CViewDefinition::FindString(const QStringList& array, const QString& text, int caseSensitive)
{
    for (qsizetype i = 0; i < array.size(); ++i)
        if (caseSensitive ? array.at(i) == text : vdf::equalsIgnoringCase(array.at(i), text))
            return int(i);
    return -1;
}

int CViewDefinition::Char_IsSQL(char16_t ch)
{
    // Only ASCII letters and digits count; other letters are rejected.
    return vdf::isAsciiAlpha(ch) || vdf::isAsciiDigit(ch) || ch == u'#' || ch == u'$' ||
           ch == u'_';
}

// Returns 1 when any uppercase letter is present, not only when all letters are uppercase.
int CViewDefinition::String_IsUpper(const QString& text)
{
    return hasLetterOfCase(text, vdf::isAsciiUpper);
}

int CViewDefinition::String_IsLower(const QString& text)
{
    return hasLetterOfCase(text, vdf::isAsciiLower);
}

int CViewDefinition::String_HasSpace(const QString& text)
{
    // The search begins at index 1, so a blank at the very start does not count.
    return text.indexOf(u' ', 1) > 0;
}

// Only the first '.' after index 0 is changed to a blank, and text is changed in place.
int CViewDefinition::String_HasDotChar(QString& text)
{
    qsizetype at = text.indexOf(u'.', 1);
    if (at <= 0)
        return 0;
    text[at] = u' ';
    return 1;
}

void CViewDefinition::ReplaceChar(QString& text, char16_t from, char16_t to)
{
    // In this early-return case text is left untrimmed; otherwise it is trimmed before replacing.
    if (from == 0 || to == 0 || from == to)
        return;
    text = trimmed(text);
    text.replace(QChar(from), QChar(to));
}

QString CViewDefinition::ConvertToString(char16_t ch)
{
    return ch == 0 ? QString() : QString(QChar(ch));
}

void CViewDefinition::RemoveTableNameFromFilter(QString& filter)
{
    // A leading "[...]" prefix is dropped, e.g. "[Orders]Qty > 5" gives "Qty > 5". Without a ']',
    // the filter is only trimmed on the left.
    filter = vdf::trimmedLeft(filter);
    if (!filter.startsWith(u'['))
        return;
    qsizetype close = filter.indexOf(u']', 1);
    if (close > 0)
        filter.remove(0, close + 1);
}

QString CViewDefinition::GetWhereClauseFromFilter(const QString& filter)
{
    QString out = filter;
    // The replacements match case exactly; "_and_" stays as it is.
    out.replace(QLatin1String("_AND_"), QLatin1String(" AND "));
    out.replace(QLatin1String("_OR_"), QLatin1String(" OR "));
    out.replace(QLatin1String("$AND$"), QLatin1String(" AND "));
    out.replace(QLatin1String("$OR$"), QLatin1String(" OR "));
    return out;
}

// Returns the key, its value up to the next ';', and a ';'. For example "DSN=a;UID=u" with key
// "UID=" gives "UID=u;". An empty value gives an empty result.
QString CViewDefinition::GetSubString(const QString& text, const QString& key)
{
    if (key.isEmpty())
        return QString();
    qsizetype at = text.indexOf(key);
    if (at < 0)
        return QString();
    qsizetype valueStart = at + key.size();
    qsizetype semicolon = text.indexOf(u';', valueStart);
    QString value = semicolon < 0 ? text.mid(valueStart) : text.mid(valueStart, semicolon - valueStart);
    if (value.isEmpty())
        return QString();
    return key + value + QLatin1Char(';');
}

QString CViewDefinition::RemoveSubString(const QString& text, const QString& key)
{
    if (key.isEmpty())
        return text;
    qsizetype at = text.indexOf(key);
    if (at < 0)
        return text;
    // The key is cut through the next ';' after it, so "DSN=a;UID=u;X=1" without "UID=" gives
    // "DSN=a;X=1". With no ';' everything from the key on is dropped.
    qsizetype semicolon = text.indexOf(u';', at);
    return text.left(at) + (semicolon < 0 ? QString() : text.mid(semicolon + 1));
}
