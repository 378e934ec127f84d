// SELECT statements of CViewDefinition from the query pieces that an entry stores: select list
// with aliases, FROM list or ANSI join, conditions and filters, trailing clauses.
#include "vdf/qvs_vdf.h"

#include "vdf/sqltext.h"
#include "vdf/textchars.h"

#include "platform/qtstring.h"

#include <array>

namespace {

// Label entries and static tree entries have no statement; tables and entries filled by SQL,
// OLE DB, stored procedure or method do.
bool isStatementEntry(tagDEF_ENTRY* entry)
{
    return entry && CViewDefinition::GetEntryTypeID(entry) != 1;
}

// The eight filters, tags of filters 2 to 8 stripped and word-coded operators opened.
std::array<QString, 8> readFilters(tagDEF_ENTRY* entry)
{
    std::array<QString, 8> filters = {
        CViewDefinition::GetEntryProp_WhereClauseFilter(entry),
        CViewDefinition::GetEntryProp_WhereClauseFilter2(entry),
        CViewDefinition::GetEntryProp_WhereClauseFilter3(entry),
        CViewDefinition::GetEntryProp_WhereClauseFilter4(entry),
        CViewDefinition::GetEntryProp_WhereClauseFilter5(entry),
        CViewDefinition::GetEntryProp_WhereClauseFilter6(entry),
        CViewDefinition::GetEntryProp_WhereClauseFilter7(entry),
        CViewDefinition::GetEntryProp_WhereClauseFilter8(entry),
    };
    for (size_t i = 0; i < filters.size(); ++i) {
        // Only filters 2 to 8 carry a "[table]" tag; a bracket opening filter 1 is SQL.
        if (i > 0)
            CViewDefinition::RemoveTableNameFromFilter(filters[i]);
        filters[i] = vdf::trimmed(CViewDefinition::GetWhereClauseFromFilter(filters[i]));
    }
    return filters;
}

// The alias of a display name: quoted, and a dotted name that stayed bare quoted with its
// first dot turned into a blank.
QString aliasOf(const QString& name, char16_t quote)
{
    char16_t close = vdf::closingQuote(quote);
    QString alias = vdf::quote(name, quote, close);
    if (!alias.contains(u'[') && !alias.contains(u'"') && !alias.contains(u'`') &&
        CViewDefinition::String_HasDotChar(alias))
        alias = vdf::quote(alias, quote, close);
    return alias;
}

QString columnNames(const QString& definitions)
{
    return CViewDefinition::ExtractColumnNameList(definitions);
}

}  // namespace

QString CViewDefinition::GetNames_OutputColumns(tagDEF_ENTRY* entry)
{
    return columnNames(GetEntryProp_OutputColumns(entry));
}

QString CViewDefinition::GetNames_KeyColumns(tagDEF_ENTRY* entry)
{
    return columnNames(GetEntryProp_KeyColumns(entry));
}

QString CViewDefinition::GetNames_DisplayColumns(tagDEF_ENTRY* entry)
{
    return columnNames(GetEntryProp_DisplayColumns(entry));
}

QString CViewDefinition::GenerateAliasOutputFields(tagDEF_ENTRY* entry, char16_t quote)
{
    if (!entry)
        return QString();
    QString fields = GetEntryProp_OutputFields(entry);
    QString names = GetNames_OutputColumns(entry);
    QStringList out;
    while (!fields.isEmpty()) {
        QString field = ParseTokens(fields, u',', 1);
        QString name = ParseTokens(names, u',', 1);
        if (field.isEmpty())
            continue;
        // An empty display name ends aliasing for the rest of the list.
        if (name.isEmpty())
            names.clear();
        QString bareName = vdf::unquoteAny(name);
        QString bareColumn = vdf::unquoteAny(vdf::partAfter(field, u'.', true));
        if (!name.isEmpty() && !bareColumn.isEmpty() && bareColumn != bareName)
            field += QStringLiteral(" AS ") + aliasOf(bareName, quote);
        out << field;
    }
    return out.join(vdf::kListSeparator());
}

QString CViewDefinition::GenerateSelectStmt(tagDEF_ENTRY* entry, char16_t quote,
                                            int convertParameters)
{
    if (!isStatementEntry(entry))
        return QString();

    QString selectList = GenerateAliasOutputFields(entry, quote);
    std::array<QString, 8> filters = readFilters(entry);
    QString linkParameters = GetEntryProp_LinkParameters(entry);
    if (convertParameters)
        linkParameters = ConvertSelectStmtWithRegularVariable(linkParameters, u':', u'[', u']');

    // A pilcrow stands for a comma inside one field expression.
    selectList = vdf::trimmed(selectList).replace(QChar(0x00B6), QLatin1Char(','));
    QString tables = vdf::trimmed(GetEntryProp_Tables(entry));
    QString joinConditions = vdf::trimmed(GetEntryProp_JoinConditions(entry));
    QString linkConditions = vdf::trimmed(GetEntryProp_LinkConditions(entry));
    linkParameters = vdf::trimmed(linkParameters);
    QString additional = vdf::trimmed(GetEntryProp_AdditionalClauses(entry));
    if (selectList.isEmpty() || tables.isEmpty())
        return QString();

    QString sql = QStringLiteral("SELECT ");
    QString distinct = GetEntryProp_Distinct(entry);
    if (!distinct.isEmpty())
        sql += distinct + QLatin1Char(' ');

    // The ANSI join text carries its own ON conditions.
    QString ansi = GetEntryProp_NestedJoin(entry) == QLatin1String("OFF")
                       ? GetEntryProp_AnsiJoin(entry)
                       : GetEntryProp_AnsiJoinTables(entry);
    if (GetEntryProp_UseAnsiJoin(entry) != QLatin1String("ON"))
        ansi.clear();
    ansi = vdf::trimmed(ansi);
    if (!ansi.isEmpty()) {
        tables = ansi;
        joinConditions.clear();
        linkConditions.clear();
    }
    sql += selectList + QStringLiteral(" FROM ") + tables;

    QStringList conditions;
    for (const QString& condition : {joinConditions, linkConditions, linkParameters})
        if (!condition.isEmpty())
            conditions << condition;
    for (const QString& filter : filters)
        if (!filter.isEmpty())
            conditions << filter;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(vdf::kAnd());
    if (!additional.isEmpty())
        sql += QLatin1Char(' ') + additional;
    return sql;
}

QString CViewDefinition::UpdateAdditionalClauses(tagDEF_ENTRY* entry, const QString& clauses,
                                                 char16_t quote)
{
    SetEntryProp_AdditionalClauses(entry, platform::u16ptr(clauses));
    return GenerateSelectStmt(entry, quote, 0);
}

QString CViewDefinition::UpdateWhereClauseFilter(tagDEF_ENTRY* entry, const QString& filter1,
                                                 const QString& filter2, const QString& filter3,
                                                 const QString& filter4, const QString& filter5,
                                                 const QString& filter6, const QString& filter7,
                                                 const QString& filter8, char16_t quote)
{
    SetEntryProp_WhereClauseFilter(entry, platform::u16ptr(filter1));
    SetEntryProp_WhereClauseFilter2(entry, platform::u16ptr(filter2));
    SetEntryProp_WhereClauseFilter3(entry, platform::u16ptr(filter3));
    SetEntryProp_WhereClauseFilter4(entry, platform::u16ptr(filter4));
    SetEntryProp_WhereClauseFilter5(entry, platform::u16ptr(filter5));
    SetEntryProp_WhereClauseFilter6(entry, platform::u16ptr(filter6));
    SetEntryProp_WhereClauseFilter7(entry, platform::u16ptr(filter7));
    SetEntryProp_WhereClauseFilter8(entry, platform::u16ptr(filter8));
    return GenerateSelectStmt(entry, quote, 0);
}
