// Link paths and join paths of CViewDefinition: chains of tables written "A => B => C", taken
// apart table by table and compared with each other and with table lists.
#include "vdf/qvs_vdf.h"

#include "vdf/sqltext.h"
#include "vdf/textchars.h"

namespace {

QString kArrow() { return QStringLiteral("=>"); }

// Each call removes one table from path, from its front (1) or its back (0), and returns it.
QString takeFront(QString& path) { return CViewDefinition::ExtractTableFromLinkPath(path, 1); }
QString takeBack(QString& path) { return CViewDefinition::ExtractTableFromLinkPath(path, 0); }

bool inTableList(const QString& tables, const QString& table)
{
    return CViewDefinition::IsItemInList(tables, table, QStringLiteral(","));
}

// The non-empty tables of a path, front to back.
QStringList pathTables(QString path)
{
    // Empty tables between arrows, as in "A => => B", are dropped; the loop relies on ParseTokens
    // shortening path on every call.
    QStringList tables;
    while (!path.isEmpty()) {
        QString table = takeFront(path);
        if (!table.isEmpty())
            tables << table;
    }
    return tables;
}

}  // namespace

QString CViewDefinition::ExtractTableFromLinkPath(QString& path, int fromFront)
{
    return ParseTokens(path, kArrow(), fromFront);
}

int CViewDefinition::CountTablesInJoinPath(QString path)
{
    return int(pathTables(path).size());
}

int CViewDefinition::IsLinkPathInOutputTables(QString path, const QString& tables)
{
    // Gives 1 only when the path names at least one table and each is in the comma list: "A => B"
    // against "A,B,C" gives 1, against "A,C" 0, and an empty path 0.
    bool seen = false;
    while (!path.isEmpty()) {
        QString table = takeFront(path);
        if (table.isEmpty())
            continue;
        if (!inTableList(tables, table))
            return 0;
        seen = true;
    }
    return seen;
}

int CViewDefinition::IsJoinPathInLinkPathTables(QString joinPath, const QString& tables)
{
    // The first table and its repeats are skipped: "A => B" gives 1 for the list "B" and 0 for the
    // list "A".
    QStringList chain = pathTables(joinPath);
    for (qsizetype i = 1; i < chain.size(); ++i)
        if (chain.at(i) != chain.front() && inTableList(tables, chain.at(i)))
            return 1;
    return 0;
}

int CViewDefinition::IsTableInLinkPath(const QString& table, QString path)
{
    // A case-sensitive match of the whole table name.
    return pathTables(path).contains(table);
}

void CViewDefinition::AppendJoinPathToTableList(QString joinPath, QString& tables)
{
    for (const QString& table : pathTables(joinPath))
        vdf::addUnique(tables, table);
}

int CViewDefinition::IsLinkTablesInLinkPath(const QString& tableA, const QString& tableB,
                                            QString path)
{
    // Adjacent pairs are checked from the back, in either order: in "A => B => C" the pair C, B
    // gives 1, the pair A, C gives 0; a one-table path gives 0.
    QString last = takeBack(path);
    QString secondLast = takeBack(path);
    while (!last.isEmpty() && !secondLast.isEmpty()) {
        if ((last == tableA && secondLast == tableB) || (last == tableB && secondLast == tableA))
            return 1;
        last = secondLast;
        secondLast = takeBack(path);
    }
    return 0;
}

int CViewDefinition::IsJoinPathSupersetOfLinkPath(QString joinPath, QString linkPath)
{
    // Gives 1 when the link path, read back to front, is a prefix of the join path: join "A => B
    // => C" with link "B => A" gives 1; a link path longer than the join path runs out of join
    // tables first and gives 0.
    QString j1 = takeFront(joinPath);
    QString j2 = takeFront(joinPath);
    QString l1 = takeBack(linkPath);
    QString l2 = takeBack(linkPath);
    if (j1.isEmpty() || j2.isEmpty() || l1.isEmpty() || l2.isEmpty())
        return 0;
    while (j1 == l1 && j2 == l2) {
        j1 = j2;
        j2 = takeFront(joinPath);
        l1 = l2;
        l2 = takeBack(linkPath);
        if (l2.isEmpty())
            return 1;
        if (j2.isEmpty())
            return 0;
    }
    return 0;
}

int CViewDefinition::IsJoinPathOverlapLinkPath(QString joinPath, QString linkPath)
{
    QString t1 = takeFront(joinPath);
    QString t2 = takeFront(joinPath);
    // A join path of fewer than two tables counts as overlapping.
    if (t1.isEmpty() || t2.isEmpty())
        return 1;
    for (;;) {
        // Otherwise 1 at the first adjacent pair of the join path that is also adjacent in the
        // link path.
        if (IsLinkTablesInLinkPath(t1, t2, linkPath))
            return 1;
        t1 = t2;
        t2 = takeFront(joinPath);
        if (t2.isEmpty())
            return 0;
    }
}

QString CViewDefinition::GenerateTablesFromLinkPath(QString path)
{
    return pathTables(path).join(QLatin1Char(','));
}

QString CViewDefinition::RemoveJoinPathFromLinkPath(QString path, QString other)
{
    // Only leading tables found in other are dropped; from the first one kept, the rest of path
    // stays as ParseTokens left it: "A => B => C" minus "A => X" gives "B => C".
    while (!path.isEmpty()) {
        QString table = takeFront(path);
        if (table.isEmpty() || IsTableInLinkPath(table, other))
            continue;
        return path.isEmpty() ? table : table + QStringLiteral(" => ") + path;
    }
    return QString();
}

QString CViewDefinition::GenerateLinkPathFromAnsiJoin(QString ansiJoin)
{
    // Keywords are tried in this order and the first found after position 0 cuts the segment, so
    // "A INNER JOIN B ON c" gives "A => B".
    static const char* const keywords[] = {" INNER", " LEFT", " RIGHT", " FULL", " CROSS"};
    if (!ansiJoin.contains(vdf::kJoin()))
        return QString();
    QStringList tables;
    while (!ansiJoin.isEmpty()) {
        QString segment = ParseTokens(ansiJoin, vdf::kJoin(), 1);
        if (segment.isEmpty())
            break;
        for (const char* keyword : keywords) {
            qsizetype at = segment.indexOf(QLatin1String(keyword));
            if (at > 0) {
                segment.truncate(at);
                break;
            }
        }
        qsizetype on = segment.indexOf(vdf::kOn());
        if (on > 0)
            segment.truncate(on);
        segment = vdf::trimmed(segment);
        if (!segment.isEmpty())
            tables << segment;
    }
    return tables.join(QStringLiteral(" => "));
}

QString CViewDefinition::GetFriendlyLinkPathName(const QString& definitions, QString separator,
                                                 char16_t tableColumnSeparator,
                                                 char16_t sideSeparator, char16_t itemSeparator)
{
    QString result;
    bool first = true;
    // With separator " => ", '.', '=' and ';', "A.x=B.y;B.z=C.w" gives "A => B => C": later items
    // add only their right table.
    for (const QString& item : vdf::splitTokens(definitions, itemSeparator)) {
        if (item.isEmpty())
            continue;
        QString leftTable = vdf::partBefore(vdf::partBefore(item, sideSeparator),
                                            tableColumnSeparator);
        QString rightTable = vdf::partBefore(vdf::partAfter(item, sideSeparator),
                                             tableColumnSeparator);
        if (first)
            result = leftTable + separator + rightTable;
        else if (!rightTable.isEmpty())
            result += separator + rightTable;
        first = false;
    }
    return result;
}
