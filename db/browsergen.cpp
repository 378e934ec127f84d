// The statements a row browser writes from the state of its columns: SELECT of the rows, SELECT
// of one level's values, the conditions, INSERT, UPDATE and DELETE.
#include "db/browser.h"

#include "db/keywords.h"

#include <string>

using namespace qvdb;

namespace {

const char16_t* aliasOf(const SQLBrowser* browser)
{
    return browser->columns[0].name;
}

// The full quoted table name when it differs from the alias, else NULL.
const char16_t* fullNameOf(const SQLBrowser* browser)
{
    const char16_t* full = browser->columns[0].value;
    return full && *full ? full : nullptr;
}

// [full name + " "] + alias.
std::u16string tableWithAlias(const SQLBrowser* browser)
{
    std::u16string text;
    if (const char16_t* full = fullNameOf(browser)) {
        text += full;
        text += u' ';
    }
    text += aliasOf(browser);
    return text;
}

std::u16string fromClause(const SQLBrowser* browser)
{
    return keyword(KW_FROM) + tableWithAlias(browser);
}

std::u16string qualified(const SQLBrowser* browser, const char16_t* column, char16_t quote)
{
    std::u16string text;
    qv_SQLGenColumnName(text, aliasOf(browser), column, quote);
    return text;
}

// The conditions of the columns with an operator; false (out empty) when one of their values is
// not of its type's form, so that no statement goes out without one of its conditions.
bool conditions(const SQLBrowser* browser, std::u16string& out, char16_t quote)
{
    out.clear();
    bool first = true;
    for (int32_t i = 1; i <= browser->columnCount; ++i) {
        const SQLBrowserColumn& column = browser->columns[i];
        if (column.op == 0)
            continue;
        std::u16string condition;
        if (qv_SQLTableWhere(condition, aliasOf(browser), column.name, column.sqlType,
                             column.value, column.op, first ? 1 : 0, quote) < 0) {
            out.clear();
            return false;
        }
        out += condition;
        first = false;
    }
    return true;
}

int32_t fail(std::u16string& out)
{
    out.clear();
    return 0;
}

int32_t done(const std::u16string& out)
{
    return int32_t(out.size());
}

// Columns that INSERT and UPDATE write: those with a non-empty new value. A long binary value
// cannot be written as text, so such a column is left out rather than overwritten with a filler.
bool writesColumn(const SQLBrowserColumn& column)
{
    return column.newValue && *column.newValue && column.sqlType != SQL_LONGVARBINARY;
}

}  // namespace

int32_t qv_SQLBrowserGenWhere(SQLBrowser* browser, std::u16string& out, char16_t quote)
{
    if (!browser)
        return fail(out);
    if (!conditions(browser, out, quote))
        return -1;
    return done(out);
}

int32_t qv_SQLBrowserGenSelect(SQLBrowser* browser, std::u16string& out, char16_t quote)
{
    if (!browser || browser->columnCount <= 0)
        return fail(out);
    int32_t n = browser->columnCount;
    std::u16string text = keyword(KW_SELECT);
    bool any = false;
    for (int32_t position = 1; position <= n; ++position) {
        for (int32_t i = 1; i <= n; ++i) {
            const SQLBrowserColumn& column = browser->columns[i];
            if (column.selectPosition != position)
                continue;
            if (any)
                text += keyword(KW_LIST_SEPARATOR);
            text += qualified(browser, column.name, quote);
            any = true;
            break;
        }
    }
    text += fromClause(browser);
    std::u16string where;
    if (!conditions(browser, where, quote))
        return fail(out);
    out = text + where;
    return done(out);
}

int32_t qv_SQLBrowserGenLevelSelect(SQLBrowser* browser, int32_t level, std::u16string& out,
                                    char16_t quote)
{
    if (!browser || browser->columnCount <= 0)
        return fail(out);
    if (level > browser->maxLevel)
        level = browser->maxLevel;
    if (level <= 0)
        return fail(out);
    // The values of a level are listed under the choices made above it only.
    int32_t chosen = 0;
    for (int32_t i = 1; i <= browser->columnCount; ++i) {
        SQLBrowserColumn& column = browser->columns[i];
        if (column.level > level) {
            if (column.value)
                column.value[0] = 0;
            column.op = 0;
        }
        if (column.level == level)
            chosen = i;
    }
    std::u16string column = qualified(browser, browser->columns[chosen].name, quote);
    std::u16string where;
    if (!conditions(browser, where, quote))
        return fail(out);
    std::u16string groupBy, orderBy;
    qv_SQLTableGroupBy(groupBy, aliasOf(browser), browser->columns[chosen].name, quote);
    qv_SQLTableOrderBy(orderBy, aliasOf(browser), browser->columns[chosen].name, quote);
    out = keyword(KW_SELECT) + column + fromClause(browser) + where + groupBy + orderBy;
    return done(out);
}

int32_t qv_SQLBrowserGenInsert(SQLBrowser* browser, std::u16string& out, char16_t)
{
    if (!browser)
        return fail(out);
    std::u16string names, values;
    for (int32_t i = 1; i <= browser->columnCount; ++i) {
        const SQLBrowserColumn& column = browser->columns[i];
        if (!writesColumn(column))
            continue;
        bool first = names.empty();
        names += keyword(first ? KW_LIST_OPEN : KW_LIST_SEPARATOR);
        names += column.name;
        std::u16string value;
        if (qv_SQLGenValue(value, column.newValue, column.sqlType,
                           first ? SQLOP_VALUE : SQLOP_LISTITEM) < 0)
            return fail(out);
        values += value;
    }
    if (names.empty())
        return fail(out);
    const char16_t* full = fullNameOf(browser);
    out = keyword(KW_INSERT_INTO);
    out += full ? full : aliasOf(browser);
    out += names + keyword(KW_LIST_CLOSE) + keyword(KW_VALUES) + values + keyword(KW_LIST_CLOSE);
    return done(out);
}

int32_t qv_SQLBrowserGenUpdate(SQLBrowser* browser, std::u16string& out, char16_t quote)
{
    if (!browser)
        return fail(out);
    std::u16string assignments;
    for (int32_t i = 1; i <= browser->columnCount; ++i) {
        const SQLBrowserColumn& column = browser->columns[i];
        if (!writesColumn(column))
            continue;
        if (!assignments.empty())
            assignments += keyword(KW_LIST_SEPARATOR);
        assignments += column.name;
        std::u16string value;
        if (qv_SQLGenValue(value, column.newValue, column.sqlType, SQLOP_EQUAL) < 0)
            return fail(out);
        assignments += value;
    }
    std::u16string where;
    // Without a condition an UPDATE would change every row of the table.
    if (assignments.empty() || !conditions(browser, where, quote) || where.empty())
        return fail(out);
    out = keyword(KW_UPDATE) + tableWithAlias(browser) + keyword(KW_SET) + assignments + where;
    return done(out);
}

int32_t qv_SQLBrowserGenDelete(SQLBrowser* browser, std::u16string& out, char16_t quote)
{
    if (!browser)
        return fail(out);
    std::u16string where;
    if (!conditions(browser, where, quote) || where.empty())
        return fail(out);
    out = keyword(KW_DELETE_FROM) + tableWithAlias(browser) + where;
    return done(out);
}
