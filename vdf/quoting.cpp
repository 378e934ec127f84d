// Identifier quoting of CViewDefinition: when a table or column name needs quotes, adding them,
// removing them from name lists, and two small list and word utilities.
#include "vdf/qvs_vdf.h"

#include "vdf/sqltext.h"
#include "vdf/textchars.h"

#include "platform/qtstring.h"
#include "platform/u16.h"

namespace {

// The inner text of a quoted identifier: every close quote that is not already written doubled
// gets doubled, so the identifier ends only at its own closing quote.
QString escapeInner(const QString& inner, char16_t close)
{
    // Each close quote adds one more unit, so reserving two extra units over the input covers only
    // one doubled quote; QString grows past that when needed.
    QString out;
    out.reserve(inner.size() + 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        QChar ch = inner.at(i);
        out += ch;
        // With close ']', "a]b" becomes "a]]b", while "a]]b" stays "a]]b": the second ']' of an
        // existing pair is consumed by the ++i below, so pairs are never doubled again.
        if (ch.unicode() != close)
            continue;
        out += ch;
        if (i + 1 < inner.size() && inner.at(i + 1).unicode() == close)
            ++i;
    }
    return out;
}

}  // namespace

QString CViewDefinition::Add_Quotations(const char16_t* text, char16_t open, char16_t close)
{
    // A text of zero or one unit is returned trimmed but without quotes, so a lone open or close
    // quote is never turned into an empty quoted name.
    QString s = vdf::trimmed(platform::toQString(text));
    if (s.size() <= 1)
        return s;
    // A quote already at either end is kept as the identifier's own.
    qsizetype begin = s.at(0).unicode() == open ? 1 : 0;
    qsizetype end = s.size();
    if (end > begin && s.at(end - 1).unicode() == close)
        --end;
    // Example with '[' and ']': "[ab" and "ab]" both give "[ab]", and "[]" gives "[]" with nothing
    // inside.
    return QChar(open) + escapeInner(s.mid(begin, end - begin), close) + QChar(close);
}

QString CViewDefinition::Add_Quotations2(const char16_t* text, char16_t open, char16_t close)
{
    QString s = vdf::trimmed(platform::toQString(text));
    if (s.isEmpty())
        return s;
    // Existing quotes are not stripped: "[ab]" becomes "[[ab]]]", because the inner ']' is doubled
    // and a new pair wraps the whole text.
    return QChar(open) + escapeInner(s, close) + QChar(close);
}

int CViewDefinition::String_IsSQL(const QString& name)
{
    for (QChar ch : name) {
        // A NUL unit ends the check early, so nothing after an embedded NUL can make the name
        // fail.
        if (ch.unicode() == 0)
            break;
        if (!Char_IsSQL(ch.unicode()))
            return 0;
    }
    return 1;
}

int CViewDefinition::String_HasSpecialChar(const QString& name, IdentifierCaseType upper,
                                           IdentifierCaseType lower)
{
    if (!String_IsSQL(name))
        return 1;
    // The upper-case rule takes precedence; the lower-case rule is consulted only when the upper
    // one is not set, and with neither rule a SQL-safe name never needs quotes.
    if (upper == IdentifierCaseUpper)
        return String_IsLower(name);
    if (lower == IdentifierCaseLower)
        return String_IsUpper(name);
    return 0;
}

QString CViewDefinition::Add_TableName_Quotations(QString& name, IdentifierCaseType upper,
                                                  IdentifierCaseType lower, char16_t open,
                                                  char16_t close)
{
    name = vdf::trimmed(name);
    QString owner = vdf::partBefore(name, u'.');
    QString table = vdf::partAfter(name, u'.');
    if (String_HasSpecialChar(table, upper, lower))
        table = vdf::quote(table, open, close);
    // A name without an owner part comes back as the table alone, with no leading '.'.
    if (owner.isEmpty())
        return table;
    if (String_HasSpecialChar(owner, upper, lower))
        owner = vdf::quote(owner, open, close);
    return owner + QLatin1Char('.') + table;
}

QString CViewDefinition::Add_ColumnName_Quotations(QString& name, IdentifierCaseType upper,
                                                   IdentifierCaseType lower, char16_t open,
                                                   char16_t close)
{
    name = vdf::trimmed(name);
    // The prefix is quoted again through Add_TableName_Quotations, so an owner.table prefix gets
    // each of its parts checked and quoted on its own.
    QString prefix = vdf::partBefore(name, u'.', true);
    QString column = vdf::partAfter(name, u'.', true);
    if (String_HasSpecialChar(column, upper, lower))
        column = vdf::quote(column, open, close);
    if (prefix.isEmpty())
        return column;
    return Add_TableName_Quotations(prefix, upper, lower, open, close) + QLatin1Char('.') +
           column;
}

QString CViewDefinition::Remove_QuotationsFromIdentifierList(const char16_t* list, char16_t open,
                                                             char16_t close)
{
    QStringList names;
    // Example with '[' and ']': "[a], b" gives "a, b".
    for (const QString& item : vdf::splitTokens(platform::toQString(list), u',')) {
        QString name = vdf::unquote(item, open, close);
        if (!name.isEmpty())
            names << name;
    }
    return names.join(QStringLiteral(", "));
}

QString CViewDefinition::Remove_QuotationsFromIdentifierList2(const char16_t* list,
                                                              char16_t open, char16_t close)
{
    QStringList names;
    // The item is a non-const copy because Remove_ColumnName_Quotations takes its name by
    // reference and trims it.
    for (QString item : vdf::splitTokens(platform::toQString(list), u',')) {
        QString name = Remove_ColumnName_Quotations(item, open, close);
        if (!name.isEmpty())
            names << name;
    }
    return names.join(QStringLiteral(", "));
}

QString CViewDefinition::JoinTextFirstUpperCase(QString text)
{
    text = vdf::trimmed(text);
    QString out;
    out.reserve(text.size());
    bool wordStart = true;
    for (QChar ch : text) {
        // Only the blank ' ' separates words and is dropped; "first name" gives "FirstName", and
        // other white space stays inside the result.
        if (ch.unicode() == u' ') {
            wordStart = true;
            continue;
        }
        out += wordStart ? QChar(platform::simpleUpper16(ch.unicode())) : ch;
        wordStart = false;
    }
    return vdf::trimmed(out);
}

void CViewDefinition::RemoveDuplicateItems(QString& list, QString separator)
{
    QString result;
    for (const QString& item : vdf::splitTokens(list, separator))
        AddItemToList(result, item, separator);
    list = result;
}
