// Catalogue snapshots: the result sets of the ODBC catalogue functions fetched into snapshots
// that the caller owns, and the readers of their columns.
#include "db/connection.h"

#include "db/catalog.h"
#include "db/query.h"

#include "platform/u16.h"

#include <string>
#include <string_view>

using namespace qvdb;

namespace {

// Work buffers of the catalogue call: name parts of 511 characters, a second text of 255.
constexpr size_t kMaxPart = 511;
// Texts longer than these are refused by qv_SysSnapShotBuild.
constexpr size_t kMaxSecond = 255;

// Splits as qv_SplitTableName does; false for a part too long for its work buffer.
bool split(const char16_t* name, NameParts& parts)
{
    // Example: a table name of 512 units gives false.
    parts = splitName(name ? name : u"");
    return parts.qualifier.size() <= kMaxPart && parts.owner.size() <= kMaxPart &&
           parts.table.size() <= kMaxPart;
}

SQLWCHAR* arg(const std::u16string& text)
{
    return text.empty() ? nullptr
                        : reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str()));
}

SQLSMALLINT len(const std::u16string& text)
{
    return text.empty() ? 0 : SQL_NTS;
}

// Kind 1 lists tables with second as the type filter, 2 columns with second as the column pattern,
// 3 procedures, 4 the best row id columns, 5 primary keys, 6 foreign keys. An empty text passes
// null, so that part is not filtered.
SQLRETURN callCatalogue(SQLHSTMT statement, int32_t kind, const NameParts& name,
                        const std::u16string& second)
{
    switch (kind) {
    case 1:
        return SQLTablesW(statement, arg(name.qualifier), len(name.qualifier), arg(name.owner),
                          len(name.owner), arg(name.table), len(name.table), arg(second),
                          len(second));
    case 2:
        return SQLColumnsW(statement, arg(name.qualifier), len(name.qualifier), arg(name.owner),
                           len(name.owner), arg(name.table), len(name.table), arg(second),
                           len(second));
    case 3:
        return SQLProceduresW(statement, arg(name.qualifier), len(name.qualifier),
                              arg(name.owner), len(name.owner), arg(name.table), len(name.table));
    case 4:
        // Best row id columns that stay valid for the transaction, nullable ones included.
        return SQLSpecialColumnsW(statement, SQL_BEST_ROWID, arg(name.qualifier),
                                  len(name.qualifier), arg(name.owner), len(name.owner),
                                  arg(name.table), len(name.table), SQL_SCOPE_TRANSACTION,
                                  SQL_NULLABLE);
    case 5:
        return SQLPrimaryKeysW(statement, arg(name.qualifier), len(name.qualifier),
                               arg(name.owner), len(name.owner), arg(name.table), len(name.table));
    // name is the primary-key table, and second, split the same way, is the foreign-key table.
    default: {
        NameParts foreign;
        // The result can be ignored: the caller has capped second at 255 units, so no part can
        // exceed 511.
        split(second.c_str(), foreign);
        return SQLForeignKeysW(statement, arg(name.qualifier), len(name.qualifier),
                               arg(name.owner), len(name.owner), arg(name.table), len(name.table),
                               arg(foreign.qualifier), len(foreign.qualifier),
                               arg(foreign.owner), len(foreign.owner), arg(foreign.table),
                               len(foreign.table));
    }
    }
}

// The cell of a column in the row whose key column holds the text; NULL when no row has it.
const char16_t* lookUp(SnapShot* snapshot, const char16_t* keyColumn, const char16_t* text,
                       int32_t column)
{
    // A row number above 0 counts as a match; the cell is then read from that row.
    int32_t row = qv_SnapShotScan(snapshot, 1, keyColumn, text);
    return row > 0 ? qv_SnapShotGetItem(snapshot, row, column) : nullptr;
}

// Column 4 of an SQLTables row is TABLE_TYPE, compared without case; a missing cell gives 0.
int32_t columnFourIs(SnapShot* snapshot, int32_t row, const char16_t* text)
{
    const char16_t* cell = qv_SnapShotGetItem(snapshot, row, 4);
    return cell && qv_StrICompare(cell, text) == 0 ? 1 : 0;
}

const char16_t* cellOfRow(SnapShot* snapshot, int32_t row, int32_t column)
{
    // Rows of 0 or less give null without asking the snapshot.
    return row > 0 ? qv_SnapShotGetItem(snapshot, row, column) : nullptr;
}

}  // namespace

SnapShot* qv_SysSnapShotBuild(int32_t connection, int32_t kind, const char16_t* name,
                              const char16_t* second)
{
    // qv_SQLDropQuery runs first, even when the request is then refused.
    qv_SQLDropQuery(connection);
    if (kind < 1 || kind > 6)
        return nullptr;
    SQLThreadContext* context = cleanContext();
    if (!context)
        return nullptr;
    SQLConnection* record = findOrRegisterConnection(context, connection);
    if (!record)
        return nullptr;
    // Texts too long for the work buffers are refused rather than cut: a cut name would list
    // another object.
    std::u16string secondText(second ? second : u"");
    NameParts parts;
    if (secondText.size() > kMaxSecond || !split(name, parts))
        return nullptr;
    // The record's one statement is reused; SQL_CLOSE ends its open cursor so the new call can run
    // on it.
    if (!record->statement) {
        if (SQLAllocStmt(record->handle, &record->statement) != SQL_SUCCESS) {
            record->statement = nullptr;
            collectErrors(context->environment, record->handle, nullptr);
            return nullptr;
        }
    } else if (SQLFreeStmt(record->statement, SQL_CLOSE) != SQL_SUCCESS) {
        collectErrors(context->environment, record->handle, record->statement);
        return nullptr;
    }
    // Only SQL_SUCCESS counts, so a call that returns warnings also ends with null.
    if (callCatalogue(record->statement, kind, parts, secondText) != SQL_SUCCESS) {
        collectErrors(context->environment, record->handle, record->statement);
        return nullptr;
    }
    // Asynchronous mode is switched off before fetchRows and not restored, so the thread stays
    // synchronous afterwards.
    context->asynchronous = 0;
    SQLSMALLINT columns = 0;
    SQLNumResultCols(record->statement, &columns);
    record->columnCount = columns;
    fetchRows(context, record, 0, 0, 0);
    // The snapshot is the caller's, to be released with qv_FreeTablesSnapShot,
    // qv_FreeColumnsSnapShot or qv_SnapShotRelease.
    return qv_SnapShotGet(connection);
}

SnapShot* qv_BuildTablesSnapShot(int32_t connection)
{
    // No name and no second text: every table of every type.
    return qv_SysSnapShotBuild(connection, 1, nullptr, nullptr);
}

SnapShot* qv_BuildColumnsSnapShot(int32_t connection, const char16_t* table)
{
    return qv_SysSnapShotBuild(connection, 2, table, nullptr);
}

SnapShot* qv_BuildProceduresSnapShot(int32_t connection)
{
    return qv_SysSnapShotBuild(connection, 3, nullptr, nullptr);
}

SnapShot* qv_BuildIndexesSnapShot(int32_t connection, const char16_t* table)
{
    // Kind 4 reads SQLSpecialColumns, the best row id columns of the table, not its statistics.
    return qv_SysSnapShotBuild(connection, 4, table, nullptr);
}

int32_t qv_GetNumberOfTables(const SnapShot* snapshot)
{
    // These four counts all return the same row count of whatever snapshot is passed.
    return qv_SnapShotGetNbRows(snapshot);
}

int32_t qv_GetNumberOfColumns(const SnapShot* snapshot)
{
    return qv_SnapShotGetNbRows(snapshot);
}

int32_t qv_GetNumberOfProcedures(const SnapShot* snapshot)
{
    return qv_SnapShotGetNbRows(snapshot);
}

int32_t qv_GetNumberOfIndexes(const SnapShot* snapshot)
{
    return qv_SnapShotGetNbRows(snapshot);
}

const char16_t* qv_GetTableName(SnapShot* snapshot, int32_t row)
{
    // Column 3 is TABLE_NAME in an SQLTables row.
    return qv_SnapShotGetItem(snapshot, row, 3);
}

const char16_t* qv_GetTableType(SnapShot* snapshot, int32_t row)
{
    return qv_SnapShotGetItem(snapshot, row, 4);
}

const char16_t* qv_GetColumnName(SnapShot* snapshot, int32_t row)
{
    // Column 4 is COLUMN_NAME in an SQLColumns row, the same number as TABLE_TYPE.
    return qv_GetTableType(snapshot, row);
}

const char16_t* qv_GetTableQualifier(SnapShot* snapshot, int32_t row)
{
    // cellOfRow turns rows of 0 or less into null; the other row readers pass such rows on to the
    // snapshot.
    return cellOfRow(snapshot, row, 1);
}

const char16_t* qv_GetTableOwner(SnapShot* snapshot, int32_t row)
{
    return cellOfRow(snapshot, row, 2);
}

const char16_t* qv_GetTableRemarks(SnapShot* snapshot, int32_t row)
{
    return cellOfRow(snapshot, row, 5);
}

int32_t qv_IsTable(SnapShot* snapshot, int32_t row)
{
    return columnFourIs(snapshot, row, u"TABLE");
}

int32_t qv_IsView(SnapShot* snapshot, int32_t row)
{
    return columnFourIs(snapshot, row, u"VIEW");
}

int32_t qv_IsSystemTable(SnapShot* snapshot, int32_t row)
{
    return columnFourIs(snapshot, row, u"SYSTEM TABLE");
}

const char16_t* qv_GetColumnType(SnapShot* snapshot, const char16_t* column)
{
    // Reads from the first row whose COLUMN_NAME matches; null when none does.
    return lookUp(snapshot, u"COLUMN_NAME", column, 6);
}

const char16_t* qv_GetColumnPrecision(SnapShot* snapshot, const char16_t* column)
{
    return lookUp(snapshot, u"COLUMN_NAME", column, 7);
}

const char16_t* qv_GetColumnSize(SnapShot* snapshot, const char16_t* column)
{
    return lookUp(snapshot, u"COLUMN_NAME", column, 8);
}

const char16_t* qv_GetColumnRequired(SnapShot* snapshot, const char16_t* column)
{
    return lookUp(snapshot, u"COLUMN_NAME", column, 11);
}

const char16_t* qv_GetColumnRemarks(SnapShot* snapshot, const char16_t* column)
{
    return lookUp(snapshot, u"COLUMN_NAME", column, 12);
}

const char16_t* qv_GetProcedureName(SnapShot* snapshot, int32_t row)
{
    // The cell lives in the snapshot's locked row block, which the cut changes in place.
    auto* cell = const_cast<char16_t*>(qv_SnapShotGetItem(snapshot, row, 3));
    if (!cell)
        return nullptr;
    // Cuts at the first ';', or else at "(Para": "proc;1" becomes "proc". A later lookUp by
    // PROCEDURE_NAME sees the cut text.
    std::u16string_view text(cell);
    size_t cut = text.find(u';');
    if (cut == std::u16string_view::npos)
        cut = text.find(u"(Para");
    if (cut != std::u16string_view::npos)
        cell[cut] = 0;
    return cell;
}

const char16_t* qv_GetProcedureQualifier(SnapShot* snapshot, const char16_t* procedure)
{
    // Columns 1 and 2 of an SQLProcedures row are its qualifier and owner, 7 is REMARKS and 8 is
    // PROCEDURE_TYPE.
    return lookUp(snapshot, u"PROCEDURE_NAME", procedure, 1);
}

const char16_t* qv_GetProcedureOwner(SnapShot* snapshot, const char16_t* procedure)
{
    return lookUp(snapshot, u"PROCEDURE_NAME", procedure, 2);
}

const char16_t* qv_GetProcedureRemarks(SnapShot* snapshot, const char16_t* procedure)
{
    return lookUp(snapshot, u"PROCEDURE_NAME", procedure, 7);
}

const char16_t* qv_GetProcedureType(SnapShot* snapshot, const char16_t* procedure)
{
    return lookUp(snapshot, u"PROCEDURE_NAME", procedure, 8);
}

const char16_t* qv_GetIndexName(SnapShot* snapshot, int32_t row)
{
    // Column 2 of an SQLSpecialColumns row is COLUMN_NAME.
    return qv_SnapShotGetItem(snapshot, row, 2);
}

int32_t qv_FreeTablesSnapShot(SnapShot* snapshot)
{
    // A null snapshot gives 0.
    return snapshot ? qv_SnapShotRelease(snapshot) : 0;
}

int32_t qv_FreeColumnsSnapShot(SnapShot* snapshot)
{
    return snapshot ? qv_SnapShotRelease(snapshot) : 0;
}
