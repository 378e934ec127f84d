// Small helpers shared by the SQL text toolkit of CViewDefinition: QString forms of the
// character-pointer statics, list splitting and the quote pair of a quote character.
#pragma once

#include "vdf/qvs_vdf.h"

#include "platform/qtstring.h"

#include <QString>
#include <QStringList>

namespace vdf {

// Join words written into join texts (QStringLiteral: no allocation, nothing built at load).
inline QString kJoin() { return QStringLiteral(" JOIN "); }
inline QString kOn() { return QStringLiteral(" ON "); }
inline QString kAnd() { return QStringLiteral(" AND "); }
inline QString kListSeparator() { return QStringLiteral(", "); }

// The closing quote of a quote character: ']' for '[', else the character itself.
inline char16_t closingQuote(char16_t quote) { return quote == u'[' ? u']' : quote; }

// The trimmed part before / after the first (or last) separator; see Extract_AttrType/Name.
inline QString partBefore(const QString& text, char16_t separator, bool last = false)
{
    return CViewDefinition::Extract_AttrType(platform::u16ptr(text), separator, last);
}
inline QString partAfter(const QString& text, char16_t separator, bool last = false)
{
    return CViewDefinition::Extract_AttrName(platform::u16ptr(text), separator, last);
}

inline QString unquote(const QString& text, char16_t open, char16_t close)
{
    return CViewDefinition::Remove_Quotations(platform::u16ptr(text), open, close);
}

// One pair each of '[' ']', double quotes and back quotes removed, in that order.
inline QString unquoteAny(const QString& text)
{
    return unquote(unquote(unquote(text, u'[', u']'), u'"', u'"'), u'`', u'`');
}

inline QString quote(const QString& text, char16_t open, char16_t close)
{
    return CViewDefinition::Add_Quotations(platform::u16ptr(text), open, close);
}

// The tokens of text cut from the front at separator (trimmed, empty ones kept). An empty
// separator string gives the whole trimmed text as one token.
inline QStringList splitTokens(QString text, char16_t separator)
{
    QStringList tokens;
    while (!text.isEmpty())
        tokens << CViewDefinition::ParseTokens(text, separator, 1);
    return tokens;
}
inline QStringList splitTokens(QString text, const QString& separator)
{
    if (separator.isEmpty())
        return splitTokens(text, char16_t(0));
    QStringList tokens;
    while (!text.isEmpty())
        tokens << CViewDefinition::ParseTokens(text, separator, 1);
    return tokens;
}

// Appends item to a ", "-joined list unless it is empty or already there (compared exactly).
inline void addUnique(QString& list, const QString& item)
{
    if (item.isEmpty() || CViewDefinition::IsItemInList(list, item, QStringLiteral(",")))
        return;
    list = list.isEmpty() ? item : list + QStringLiteral(", ") + item;
}

}  // namespace vdf
