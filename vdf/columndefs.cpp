// Column definitions ("[Book Title : text]"), variables ("@id", "@[Book ID : integer]") and link
// parameters ("(Books.BookID = @[BookID : integer] )") of CViewDefinition.
#include "vdf/qvs_vdf.h"

#include "vdf/sqltext.h"
#include "vdf/textchars.h"

#include "platform/qtstring.h"

namespace {

// The variables of a text in order: "@" + a bracketed definition (up to its close, or to the
// end when unclosed) or "@" + a run of letters, digits and '_'. Kept as a list so that a
// definition holding a comma is never cut apart.
QStringList variablesOf(const QString& text, char16_t open, char16_t close)
{
    QStringList variables;
    QString rest = vdf::trimmed(text);
    // Each pass cuts `rest` just past the '@' it found, so the loop always moves forward and ends;
    // for "a = @id and @[Book ID : integer]" it yields "@id" then "@[Book ID : integer]".
    for (qsizetype at = rest.indexOf(u'@'); at >= 0; at = rest.indexOf(u'@')) {
        rest = rest.mid(at + 1);
        qsizetype length = 0;
        // A bracketed definition runs through its close character (end + 1 keeps the close); when
        // the close is missing, everything left is taken.
        if (!rest.isEmpty() && rest.at(0).unicode() == open) {
            qsizetype end = rest.indexOf(QChar(close), 1);
            length = end < 0 ? rest.size() : end + 1;
        } else {
            while (length < rest.size() &&
                   (rest.at(length).isLetterOrNumber() || rest.at(length) == u'_'))
                ++length;
        }
        // An '@' followed by neither the open character nor a name character, as in "@ " or the
        // first '@' of "@@x", yields nothing; the '@' is already cut off, so the next pass finds
        // "@x".
        if (length == 0)
            continue;
        variables << QLatin1Char('@') + rest.left(length);
        rest = rest.mid(length);
    }
    return variables;
}

// Drops empty strings so that items which gave no name leave no empty entries in the joined lists.
QStringList nonEmpty(const QStringList& items)
{
    QStringList kept;
    for (const QString& item : items)
        if (!item.isEmpty())
            kept << item;
    return kept;
}

// Each variable is read with ':' as the type separator and brackets as quotes, so names come back
// bracketed unless String_IsSQL accepts them; variables without a name are dropped.
QStringList variableNames(const QString& text)
{
    QStringList names;
    for (const QString& variable : variablesOf(text, u'[', u']'))
        names << CViewDefinition::ExtractVariableName(variable, u':', u'[', u']');
    return nonEmpty(names);
}

// The first item of a link parameter definition split into its left table and left columns.
bool firstItemLeftSide(const QString& definition, char16_t tableColumnSeparator,
                       char16_t sideSeparator, char16_t itemSeparator, QString& table,
                       QString& columns)
{
    QString rest = definition;
    QString item = CViewDefinition::ParseTokens(rest, itemSeparator, 1);
    if (item.isEmpty())
        return false;
    // The left side is the part of the item before sideSeparator; its table is the part before
    // tableColumnSeparator and its columns the part after, so "Books.BookID = @[BookID : integer]"
    // gives table "Books" and column "BookID" around the spaces.
    QString left = vdf::partBefore(item, sideSeparator);
    table = vdf::partBefore(left, tableColumnSeparator);
    columns = vdf::partAfter(left, tableColumnSeparator);
    return true;
}

}  // namespace

// Trims both arguments in place, so the caller sees the trimmed values; an empty name gives an
// empty result. A leading '@' and old quotes are stripped, " : type" is added only when a type is
// given, and the whole is quoted once, so "@Book ID" with "text" gives "Book ID : text" inside
// open and close.
QString CViewDefinition::FormatColumnType(QString& name, QString& type, char16_t sep,
                                          char16_t open, char16_t close)
{
    name = vdf::trimmed(name);
    type = vdf::trimmed(type);
    if (name.isEmpty())
        return QString();
    QString text = name.startsWith(u'@') ? name.mid(1) : name;
    text = vdf::unquote(text, open, close);
    if (!type.isEmpty())
        text += QLatin1Char(' ') + QChar(sep) + QLatin1Char(' ') + type;
    return vdf::quote(text, open, close);
}

QString CViewDefinition::FormatVariable(QString& name, QString& type, char16_t sep,
                                        char16_t open, char16_t close)
{
    QString definition = FormatColumnType(name, type, sep, open, close);
    // An empty definition stays empty rather than becoming a lone "@".
    return definition.isEmpty() ? QString() : QLatin1Char('@') + definition;
}

int CViewDefinition::ExtractColumnType(const QString& text, QString& name, QString& type,
                                       char16_t sep, char16_t open, char16_t close)
{
    // Cleared first so that a result of 0 leaves both outputs empty.
    name.clear();
    type.clear();
    QString body = vdf::trimmed(text);
    if (body.isEmpty())
        return 0;
    // Stored definitions are always bracketed, whatever quotes the names get.
    body = vdf::unquote(body, u'[', u']');
    name = vdf::partBefore(body, sep);
    type = vdf::partAfter(body, sep);
    // When nothing is found before the separator, the text after it is taken as the name and no
    // type is kept.
    if (name.isEmpty()) {
        name = type;
        type.clear();
    }
    // The name is quoted with the caller's characters unless String_IsSQL accepts it; any
    // non-empty text returns 1.
    if (!String_IsSQL(name))
        name = vdf::quote(name, open, close);
    return 1;
}

int CViewDefinition::ExtractVariable(const QString& text, QString& name, QString& type,
                                     char16_t sep, char16_t open, char16_t close)
{
    QString body = vdf::trimmed(text);
    // Only text that starts with '@' after trimming counts as a variable; both outputs are cleared
    // on either path, here or inside ExtractColumnType.
    if (!body.startsWith(u'@')) {
        name.clear();
        type.clear();
        return 0;
    }
    return ExtractColumnType(body.mid(1), name, type, sep, open, close);
}

QString CViewDefinition::ExtractColumnName(const QString& text, char16_t sep, char16_t open,
                                           char16_t close)
{
    QString name;
    QString type;
    // The result code is not needed: on empty text the name is already cleared.
    ExtractColumnType(text, name, type, sep, open, close);
    return name;
}

QString CViewDefinition::ExtractVariableName(const QString& text, char16_t sep, char16_t open,
                                             char16_t close)
{
    QString name;
    QString type;
    ExtractVariable(text, name, type, sep, open, close);
    return name;
}

QString CViewDefinition::ExtractColumnName_Unquoted(const QString& text, char16_t sep,
                                                    char16_t open, char16_t close)
{
    // Unquotes with the same characters ExtractColumnType quoted with, so the bare name comes
    // back.
    return vdf::unquote(ExtractColumnName(text, sep, open, close), open, close);
}

QString CViewDefinition::ExtractVariableName_Unquoted(const QString& text, char16_t sep,
                                                      char16_t open, char16_t close)
{
    return vdf::unquote(ExtractVariableName(text, sep, open, close), open, close);
}

// Drops the type and turns spaces into underscores, so "@[Book ID : integer]" becomes "@Book_ID".
QString CViewDefinition::ConvertToRegularVariable(const QString& text, char16_t sep,
                                                  char16_t open, char16_t close)
{
    QString name = ExtractVariableName_Unquoted(text, sep, open, close);
    if (name.isEmpty())
        return QString();
    ReplaceChar(name, u' ', u'_');
    return QLatin1Char('@') + name;
}

QString CViewDefinition::ConvertToParameter(const QString& text, char16_t sep, char16_t open,
                                            char16_t close)
{
    QString variable = ConvertToRegularVariable(text, sep, open, close);
    if (variable.isEmpty())
        return variable;
    QString name;
    QString type;
    // The text is parsed again because ConvertToRegularVariable drops the type; the result is the
    // regular variable, then a space and the type when there is one.
    ExtractVariable(text, name, type, sep, open, close);
    return type.isEmpty() ? variable : variable + QLatin1Char(' ') + type;
}

QString CViewDefinition::ExtractVariableList(const QString& text, char16_t open, char16_t close)
{
    // Joined as a list of whole variables, so a bracketed definition holding a comma stays in one
    // item.
    return variablesOf(text, open, close).join(vdf::kListSeparator());
}

QString CViewDefinition::ConvertSelectStmtWithRegularVariable(const QString& statement,
                                                              char16_t sep, char16_t open,
                                                              char16_t close)
{
    QString result = statement;
    // Each variable found in the original statement is replaced in the copy by its regular form.
    for (const QString& variable : variablesOf(statement, open, close))
        SetVariable(result, variable, ConvertToRegularVariable(variable, sep, open, close));
    return result;
}

QString CViewDefinition::ExtractParameterList(const QString& text, char16_t sep, char16_t open,
                                              char16_t close)
{
    QStringList parameters;
    for (const QString& variable : variablesOf(text, open, close))
        parameters << ConvertToParameter(variable, sep, open, close);
    // Variables without a name give empty parameters, which are dropped before joining.
    return nonEmpty(parameters).join(vdf::kListSeparator());
}

QString CViewDefinition::ExtractColumnNameList(const QString& list)
{
    QStringList names;
    // Items are split on ',' and read with ':' and brackets, whatever quotes the caller uses
    // elsewhere.
    for (const QString& item : vdf::splitTokens(list, u','))
        names << ExtractColumnName(item, u':', u'[', u']');
    return nonEmpty(names).join(vdf::kListSeparator());
}

QString CViewDefinition::ExtractVariableNameList(const QString& text)
{
    return variableNames(text).join(vdf::kListSeparator());
}

QString CViewDefinition::ExtractColumnNameList_Unquoted(const QString& list, char16_t open,
                                                        char16_t close)
{
    return Remove_QuotationsFromIdentifierList(platform::u16ptr(ExtractColumnNameList(list)),
                                               open, close);
}

QString CViewDefinition::ExtractVariableNameList_Unquoted(const QString& text, char16_t open,
                                                          char16_t close)
{
    return Remove_QuotationsFromIdentifierList(platform::u16ptr(ExtractVariableNameList(text)),
                                               open, close);
}

QString CViewDefinition::FormatADOType(int adoType, const QString& typeName, const QString& size)
{
    // The size text is parsed as a decimal number and passed to the overload taking a long.
    return FormatADOType(adoType, typeName, long(vdf::parseDecimal(platform::u16ptr(size))));
}

QString CViewDefinition::FormatODBCType(int sqlType, const QString& typeName, const QString& size)
{
    return FormatODBCType(sqlType, typeName, long(vdf::parseDecimal(platform::u16ptr(size))));
}

QString CViewDefinition::ExtractParameterFromLinkParameter(QString& parameter, QString& table,
                                                           char16_t quote)
{
    // Clears the table and trims the parameter in place; the caller sees both changes.
    table.clear();
    parameter = vdf::trimmed(parameter);
    if (parameter.isEmpty())
        return QString();
    QString left = vdf::partBefore(parameter, u'=');
    QString right = vdf::partAfter(parameter, u'=');
    // The variable may sit on either side of '='; if only the left side holds an '@' the sides are
    // swapped, and with no '@' at all the result is empty.
    if (!right.contains(u'@')) {
        if (!left.contains(u'@'))
            return QString();
        std::swap(left, right);
    }
    QStringList names = variableNames(right);
    // Only the first variable counts, with its brackets removed.
    QString name = names.isEmpty() ? QString() : vdf::unquote(names.front(), u'[', u']');
    if (name.isEmpty())
        return QString();
    table = vdf::partBefore(left, u'.', true);
    // Cuts off an opening parenthesis, so "(Books.BookID = @[BookID : integer] )" gives table
    // "Books" and returns "BookID".
    qsizetype paren = table.indexOf(u'(');
    if (paren >= 0)
        table = table.mid(paren + 1);
    table = Remove_TableName_Quotations(table, quote, vdf::closingQuote(quote));
    return name;
}

QString CViewDefinition::ExtractParameterFieldsFromLinkParameter(const QString& parameters,
                                                                 char16_t quote)
{
    QStringList names;
    // Each item is a copy because ExtractParameterFromLinkParameter trims it in place; the table
    // it finds is not used here.
    for (QString item : vdf::splitTokens(parameters, vdf::kAnd())) {
        QString table;
        names << ExtractParameterFromLinkParameter(item, table, quote);
    }
    return nonEmpty(names).join(vdf::kListSeparator());
}

QString CViewDefinition::ExtractTableListFromLinkParameter(const QString& parameters)
{
    QString tables;
    for (QString item : vdf::splitTokens(parameters, vdf::kAnd()))
        if (!item.isEmpty())
            vdf::addUnique(tables, ExtractTableFromLinkParameter(item));
    return tables;
}

int CViewDefinition::GetLinkParameterAttribute(const QString& definition, QString& table,
                                               QString& column, char16_t /*quote*/,
                                               IdentifierCaseType /*upper*/,
                                               IdentifierCaseType /*lower*/,
                                               char16_t tableColumnSeparator,
                                               char16_t sideSeparator, char16_t itemSeparator)
{
    table.clear();
    column.clear();
    QString leftTable;
    QString leftColumns;
    if (!firstItemLeftSide(definition, tableColumnSeparator, sideSeparator, itemSeparator,
                           leftTable, leftColumns))
        return 0;
    // The quote and case arguments are ignored; unquoteAny strips whatever quotes the table and
    // columns carry.
    table = vdf::unquoteAny(leftTable);
    column = vdf::unquoteAny(leftColumns);
    return 1;
}

QString CViewDefinition::GenerateLinkParameter(const QString& definition, QString& type,
                                               QString& column, char16_t quote,
                                               IdentifierCaseType upper, IdentifierCaseType lower,
                                               char16_t tableColumnSeparator,
                                               char16_t sideSeparator, char16_t itemSeparator)
{
    // Trimmed in place, so the caller's type and column change too.
    type = vdf::trimmed(type);
    column = vdf::trimmed(column);
    QString leftTable;
    QString leftColumns;
    if (!firstItemLeftSide(definition, tableColumnSeparator, sideSeparator, itemSeparator,
                           leftTable, leftColumns))
        return QString();
    // Of several left columns only the first is used, unquoted, to name the variable.
    QString firstColumn = vdf::unquoteAny(ParseTokens(leftColumns, u',', 1));

    char16_t close = vdf::closingQuote(quote);
    // The table and the given column are quoted again with the caller's quote and case rules,
    // while the variable is always written with ':' and brackets.
    QString qualified = Add_TableName_Quotations(leftTable, upper, lower, quote, close) +
                        QLatin1Char('.') +
                        Add_ColumnName_Quotations(column, upper, lower, quote, close);
    QString variable = FormatVariable(firstColumn, type, u':', u'[', u']');
    // Gives the stored form, e.g. "(Books.BookID = @[BookID : integer] )" with the table and
    // column quoted by the caller's quote.
    return QLatin1Char('(') + qualified + QStringLiteral(" = ") + variable + QStringLiteral(" )");
}
