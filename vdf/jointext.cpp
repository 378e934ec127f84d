// Join texts of CViewDefinition: inner and cross joins along an entry's link and join paths, the
// nested form of ANSI join texts, and join conditions from column lists.
#include "vdf/qvs_vdf.h"

#include "vdf/sqltext.h"
#include "vdf/textchars.h"

#include "platform/qtstring.h"

#include <vector>

namespace {

// One table of an ANSI join text with the keyword that joins it and its ON part.
struct JoinItem {
    // The table name, trimmed, with the ON part cut off.
    QString table;
    QString joinType;  // "INNER JOIN" ... "CROSS JOIN"; empty for a bare JOIN or the first table
    QString onText;    // " ON " + condition, or empty
};

struct JoinKeyword {
    const char* cut;   // how the keyword ends the segment before " JOIN "
    const char* type;  // the join type it gives the next table
};

// Tried in this order; the first keyword found after position 0 wins, not the first one in the
// text.
constexpr JoinKeyword kJoinKeywords[] = {
    {" INNER", "INNER JOIN"}, {" LEFT", "LEFT JOIN"},   {" RIGHT", "RIGHT JOIN"},
    {" FULL", "FULL JOIN"},   {" CROSS", "CROSS JOIN"},
};

// Cuts an ANSI join text into its tables. A join keyword ending a segment gives its type to
// the next table; in the last segment nothing follows it, so it is left in that segment's text.
std::vector<JoinItem> parseAnsiJoin(QString text)
{
    std::vector<JoinItem> items;
    QString pendingType;
    // Example: "A LEFT JOIN B ON c1 INNER JOIN C ON c2" gives A; B with LEFT JOIN and " ON c1"; C
    // with INNER JOIN and " ON c2". The keyword at a segment's end is cut before ON is looked for,
    // so it never lands in onText.
    while (!text.isEmpty()) {
        QString segment = CViewDefinition::ParseTokens(text, vdf::kJoin(), 1);
        if (segment.isEmpty())
            break;
        JoinItem item;
        item.joinType = pendingType;
        pendingType.clear();
        if (!text.isEmpty()) {
            for (const JoinKeyword& keyword : kJoinKeywords) {
                qsizetype at = segment.indexOf(QLatin1String(keyword.cut));
                if (at > 0) {
                    segment.truncate(at);
                    pendingType = QLatin1String(keyword.type);
                    break;
                }
            }
        }
        // An ON at position 0 is not taken; the whole segment then becomes the table.
        qsizetype on = segment.indexOf(vdf::kOn());
        if (on > 0) {
            item.table = vdf::trimmed(segment.left(on));
            item.onText = segment.mid(on);
        } else {
            item.table = vdf::trimmed(segment);
        }
        items.push_back(item);
    }
    return items;
}

// The nested text of the items: T0 KW (T1 KW (T2 ... KW Tn ON cn) ON c2) ON c1. A table joined
// by a bare JOIN keeps the bare keyword. Sets cross when a CROSS JOIN occurs.
QString nestJoinItems(const std::vector<JoinItem>& items, bool& cross)
{
    cross = false;
    QString text;
    // Each table but the first and the last opens a parenthesis after its keyword; only the last
    // table is appended bare.
    for (size_t i = 0; i < items.size(); ++i) {
        const JoinItem& item = items[i];
        QString keyword;
        if (!item.joinType.isEmpty())
            keyword = QLatin1Char(' ') + item.joinType + QLatin1Char(' ');
        else if (i > 0)
            keyword = vdf::kJoin();
        if (item.joinType == QLatin1String("CROSS JOIN"))
            cross = true;
        if (text.isEmpty())
            text = item.table;
        else if (i + 1 == items.size())
            text += keyword + item.table;
        else
            text += keyword + QLatin1Char('(') + item.table;
    }
    // ON parts are appended from the last table back to the second, each but the second's closing
    // a parenthesis. For A, B (LEFT, c1), C (INNER, c2) this gives "A LEFT JOIN (B INNER JOIN C ON
    // c2) ON c1". The i-- > 1 test also ends at once for an empty list.
    for (size_t i = items.size(); i-- > 1;) {
        if (items[i].onText.isEmpty())
            continue;
        text += items[i].onText;
        if (i != 1)
            text += QLatin1Char(')');
    }
    return text;
}

// Takes the table off the list (every occurrence); the list is rebuilt with ", ".
void removeTable(QString& tables, const QString& table)
{
    CViewDefinition::RemoveItemFromList(tables, table, u',');
}

// A list holding only blanks counts as empty.
bool tablesLeft(const QString& tables) { return !vdf::trimmed(tables).isEmpty(); }

}  // namespace

QString CViewDefinition::GetJoinTableConditions(const QString& conditions, const QString& tableA,
                                                const QString& tableB)
{
    QStringList kept;
    // A condition is kept when its two tables are tableA and tableB in either order; one whose
    // tables cannot be extracted is dropped. A copy is handed over since
    // ExtractTablesFromJoinCondition takes the condition by non-const reference.
    for (QString condition : vdf::splitTokens(conditions, vdf::kAnd())) {
        if (condition.isEmpty())
            continue;
        QString table1;
        QString table2;
        QString copy = condition;
        if (!ExtractTablesFromJoinCondition(copy, table1, table2))
            continue;
        if ((tableA == table1 || tableA == table2) && (tableB == table1 || tableB == table2))
            kept << condition;
    }
    return kept.join(vdf::kAnd());
}

QString CViewDefinition::ReverseJoinCondition(const QString& condition)
{
    // Example: "(A.x = B.y)" splits into "(A.x " and " B.y)", loses the outer parentheses and
    // comes back as "(B.y = A.x)". An empty side returns the condition unchanged.
    QString left = vdf::partBefore(condition, u'=');
    QString right = vdf::partAfter(condition, u'=');
    if (left.isEmpty() || right.isEmpty())
        return condition;
    qsizetype open = left.indexOf(u'(');
    if (open >= 0)
        left = vdf::trimmed(left.mid(open + 1));
    // A side without its closing parenthesis is taken whole rather than cut to nothing.
    qsizetype close = right.lastIndexOf(u')');
    if (close >= 0)
        right = vdf::trimmed(right.left(close));
    return QLatin1Char('(') + right + QStringLiteral(" = ") + left + QLatin1Char(')');
}

int CViewDefinition::GetInnerJoinTableCondition(QString& tables, QString& conditions,
                                                const QString& tableA, const QString& tableB,
                                                QString& result)
{
    result.clear();
    QString found = GetJoinTableConditions(conditions, tableA, tableB);
    if (found.isEmpty())
        return 0;
    // Both tables leave the list only when some condition joins them; each matched condition is
    // also taken out of conditions, so a later call cannot use it again.
    removeTable(tables, tableA);
    removeTable(tables, tableB);
    QStringList oriented;
    for (QString condition : vdf::splitTokens(found, vdf::kAnd())) {
        if (condition.isEmpty())
            continue;
        RemoveItemFromList(conditions, condition, vdf::kAnd());
        QString table1;
        QString table2;
        QString copy = condition;
        ExtractTablesFromJoinCondition(copy, table1, table2);
        // A condition written with tableB's column first is reversed so that tableA's side comes
        // first.
        oriented << (table2 == tableA && table1 == tableB ? ReverseJoinCondition(condition)
                                                          : condition);
    }
    result = oriented.join(vdf::kAnd());
    return !result.isEmpty();
}

int CViewDefinition::GenerateInnerJoinTables(QString& tables, QString& conditions, QString path,
                                             QString& result, int fromFront)
{
    result.clear();
    // fromFront 1 walks the path front to back, 0 back to front.
    QString t1 = ExtractTableFromLinkPath(path, fromFront);
    QString t2 = ExtractTableFromLinkPath(path, fromFront);
    if (t1.isEmpty() || t2.isEmpty())
        return 0;
    QString condition;
    GetInnerJoinTableCondition(tables, conditions, t1, t2, condition);
    for (;;) {
        if (result.isEmpty())
            result = t1;
        // Example: path "A => B => C" with a condition only for A and B gives "A INNER JOIN B ON c
        // CROSS JOIN C". A cross-joined table stays in tables, since only found conditions take
        // tables off.
        if (condition.isEmpty())
            result += QStringLiteral(" CROSS JOIN ") + t2;
        else
            result += QStringLiteral(" INNER JOIN ") + t2 + vdf::kOn() + condition;
        t1 = t2;
        t2 = ExtractTableFromLinkPath(path, fromFront);
        // The walk stops once the path or the table list runs out; path tables left at that point
        // are not joined.
        if (t2.isEmpty() || !tablesLeft(tables))
            break;
        GetInnerJoinTableCondition(tables, conditions, t1, t2, condition);
    }
    return !result.isEmpty();
}

QString CViewDefinition::GenerateJoinTables(tagDEF_ENTRY* entry)
{
    // An entry of type ID 1, or one without a primary table, gets no join text.
    if (!entry || GetEntryTypeID(entry) == 1)
        return QString();
    QString primary = vdf::trimmed(GetEntryProp_PrimaryTable(entry));
    QString tables = vdf::trimmed(GetEntryProp_Tables(entry));
    QString joinConditions = vdf::trimmed(GetEntryProp_JoinConditions(entry));
    QString linkConditions = vdf::trimmed(GetEntryProp_LinkConditions(entry));
    QString linkPath = GetEntryProp_LinkPath(entry);
    QString joinPaths = GetEntryProp_JoinPaths(entry);
    QString ansiJoin = GetEntryProp_AnsiJoin(entry);
    QString conditions = joinConditions;
    if (!linkConditions.isEmpty())
        conditions = conditions.isEmpty() ? linkConditions : conditions + vdf::kAnd() + linkConditions;
    if (primary.isEmpty())
        return QString();

    // A stored ANSI join that reaches every table stands as it is.
    if (!ansiJoin.isEmpty()) {
        // The trial works on copies, so a refused ANSI text consumes no tables or conditions; the
        // stored text stands only when the trial leaves no table in the list.
        QString ansiPath = GenerateLinkPathFromAnsiJoin(ansiJoin);
        if (!ansiPath.isEmpty() && IsLinkPathInOutputTables(ansiPath, tables)) {
            QString tablesLeftOver = tables;
            QString conditionsLeftOver = conditions;
            QString joined;
            GenerateInnerJoinTables(tablesLeftOver, conditionsLeftOver, ansiPath, joined, 1);
            if (!tablesLeft(tablesLeftOver))
                return ansiJoin;
        }
    }

    // The longer of the first two join paths; the first on a tie.
    QString rest = joinPaths;
    // Only the first two comma-separated join paths are considered.
    QString joinPath = ParseTokens(rest, u',', 1);
    QString second = ParseTokens(rest, u',', 1);
    if (CountTablesInJoinPath(second) > CountTablesInJoinPath(joinPath))
        joinPath = second;

    // A link path that the join path covers, read in reverse, is dropped, leaving those tables to
    // the join path.
    if (!joinConditions.isEmpty() && IsJoinPathSupersetOfLinkPath(joinPath, linkPath))
        linkPath.clear();

    QString result;
    // This consumes tables and conditions; the join-path step below sees only what is left.
    if (!linkPath.isEmpty() && IsLinkPathInOutputTables(linkPath, tables))
        GenerateInnerJoinTables(tables, conditions, linkPath, result, 1);

    QString extra;
    bool appended = false;
    if (!joinPath.isEmpty() && !joinConditions.isEmpty()) {
        if (!linkPath.isEmpty() && !tables.isEmpty()) {
            // An overlapping join path loses its leading tables already in the link path;
            // otherwise its tables are added to the list so it must be joined whole, and appended
            // records that.
            if (IsJoinPathOverlapLinkPath(joinPath, linkPath) ||
                IsJoinPathInLinkPathTables(joinPath, GenerateTablesFromLinkPath(linkPath))) {
                joinPath = RemoveJoinPathFromLinkPath(joinPath, linkPath);
            } else {
                AppendJoinPathToTableList(joinPath, tables);
                appended = true;
            }
        }
        if (IsLinkPathInOutputTables(joinPath, tables)) {
            // A join path without an arrow is a single table: it is taken as it is and taken off
            // the list.
            if (!joinPath.contains(QStringLiteral("=>"))) {
                extra = vdf::trimmed(joinPath);
                removeTable(tables, extra);
            } else {
                GenerateInnerJoinTables(tables, conditions, joinPath, extra, 1);
            }
        }
    }

    if (result.isEmpty()) {
        result = extra;
    } else if (!extra.isEmpty()) {
        // Only an appended join path is chained: its first table and keyword give way to INNER or
        // CROSS JOIN, chosen from the text before its first " JOIN"; otherwise extra is
        // cross-joined whole.
        qsizetype at = appended ? extra.indexOf(QStringLiteral(" JOIN")) : -1;
        if (at <= 0) {
            result += QStringLiteral(" CROSS JOIN ") + extra;
        } else {
            // The join path starts at a table the link path already joined: continue the chain.
            QString keyword = extra.left(at).contains(QStringLiteral("CROSS"))
                                  ? QStringLiteral(" CROSS JOIN ")
                                  : QStringLiteral(" INNER JOIN ");
            result += keyword + extra.mid(at + 5);
        }
    }
    // A table still listed could not be joined, and the empty string then stands for failure.
    return tablesLeft(tables) ? QString() : result;
}

QString CViewDefinition::GenerateANSIJoinTables(QString ansiJoin)
{
    if (!ansiJoin.contains(vdf::kJoin()))
        return QString();
    bool cross = false;
    QString nested = nestJoinItems(parseAnsiJoin(ansiJoin), cross);
    // A text with a CROSS JOIN comes back unchanged; any other is returned in the nested form.
    return cross ? ansiJoin : nested;
}

QString CViewDefinition::GenerateJoinConditions(QString tableA, QString tableB, QString columnsA,
                                                QString columnsB, char16_t quote,
                                                IdentifierCaseType upper,
                                                IdentifierCaseType lower)
{
    // This form needs a comma in both column lists; otherwise it returns empty and the other
    // overload falls back to a single column pair.
    if (!columnsA.contains(u',') || !columnsB.contains(u','))
        return QString();
    char16_t close = vdf::closingQuote(quote);
    tableA = Add_TableName_Quotations(tableA, upper, lower, quote, close);
    tableB = Add_TableName_Quotations(tableB, upper, lower, quote, close);
    QStringList out;
    // Columns are paired by position until either list runs out: columns "x,y" and "u,v" give (A.x
    // = B.u) and (A.y = B.v), quoted and cased, joined with kAnd.
    for (;;) {
        QString a = ParseTokens(columnsA, u',', 1);
        QString b = ParseTokens(columnsB, u',', 1);
        if (a.isEmpty() || b.isEmpty())
            break;
        a = Add_ColumnName_Quotations(a, upper, lower, quote, close);
        b = Add_ColumnName_Quotations(b, upper, lower, quote, close);
        out << QLatin1Char('(') + tableA + QLatin1Char('.') + a + QStringLiteral(" = ") + tableB +
                   QLatin1Char('.') + b + QLatin1Char(')');
        if (columnsA.isEmpty())
            break;
    }
    return out.join(vdf::kAnd());
}

QString CViewDefinition::GenerateJoinConditions(const QString& definitions, char16_t quote,
                                                IdentifierCaseType upper,
                                                IdentifierCaseType lower,
                                                char16_t tableColumnSeparator,
                                                char16_t sideSeparator, char16_t itemSeparator)
{
    char16_t close = vdf::closingQuote(quote);
    QStringList out;
    // Each definition reads table, tableColumnSeparator, columns, sideSeparator, then the same for
    // the other side.
    for (const QString& definition : vdf::splitTokens(definitions, itemSeparator)) {
        if (definition.isEmpty())
            continue;
        QString left = vdf::partBefore(definition, sideSeparator);
        QString right = vdf::partAfter(definition, sideSeparator);
        QString tableA = vdf::partBefore(left, tableColumnSeparator);
        QString columnsA = vdf::partAfter(left, tableColumnSeparator);
        QString tableB = vdf::partBefore(right, tableColumnSeparator);
        QString columnsB = vdf::partAfter(right, tableColumnSeparator);
        QString several =
            GenerateJoinConditions(tableA, tableB, columnsA, columnsB, quote, upper, lower);
        if (!several.isEmpty()) {
            out << several;
            continue;
        }
        out << QLatin1Char('(') + Add_TableName_Quotations(tableA, upper, lower, quote, close) +
                   QLatin1Char('.') +
                   Add_ColumnName_Quotations(columnsA, upper, lower, quote, close) +
                   QStringLiteral(" = ") +
                   Add_TableName_Quotations(tableB, upper, lower, quote, close) +
                   QLatin1Char('.') +
                   Add_ColumnName_Quotations(columnsB, upper, lower, quote, close) +
                   QLatin1Char(')');
    }
    return out.join(vdf::kAnd());
}

int CViewDefinition::IsJoinConditionInList(const QString& list, QString& condition)
{
    // A blank list gives 0 before the condition is parsed at all.
    if (vdf::trimmed(list).isEmpty())
        return 0;
    QString table1, table2, column1, column2;
    // Conditions are compared by their tables and columns, not by text, through SameJoinTables and
    // SameJoinColumns.
    ExtractTableColumnsFromJoinCondition(condition, table1, table2, column1, column2);
    for (QString item : vdf::splitTokens(list, vdf::kAnd())) {
        if (item.isEmpty())
            continue;
        QString itemTable1, itemTable2, itemColumn1, itemColumn2;
        ExtractTableColumnsFromJoinCondition(item, itemTable1, itemTable2, itemColumn1,
                                             itemColumn2);
        if (SameJoinTables(table1, table2, itemTable1, itemTable2) &&
            SameJoinColumns(column1, column2, itemColumn1, itemColumn2))
            return 1;
    }
    return 0;
}

QString CViewDefinition::GetSubJoinConditions(const QString& list, const QString& conditions)
{
    // A blank list returns conditions untouched; otherwise the kept conditions are rejoined and
    // empty items dropped.
    if (vdf::trimmed(list).isEmpty())
        return conditions;
    QStringList kept;
    for (QString condition : vdf::splitTokens(conditions, vdf::kAnd()))
        if (!condition.isEmpty() && !IsJoinConditionInList(list, condition))
            kept << condition;
    return kept.join(vdf::kAnd());
}

QString CViewDefinition::ExtractTablesFromJoinCondition(QString& conditions)
{
    // The trimmed text is written back to the caller's conditions.
    conditions = vdf::trimmed(conditions);
    QString tables;
    for (QString condition : vdf::splitTokens(conditions, vdf::kAnd())) {
        if (condition.isEmpty())
            continue;
        QString table1;
        QString table2;
        // A condition on one table (or missing one) names no tables.
        if (!ExtractTablesFromJoinCondition(condition, table1, table2))
            continue;
        // Tables are gathered in order of first appearance, each added through addUnique.
        vdf::addUnique(tables, table1);
        vdf::addUnique(tables, table2);
    }
    return tables;
}
