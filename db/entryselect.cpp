// The SELECT of a view-definition entry filled by SQL, and the node commands built from it: the
// key values of the row nodes above a node filled into the statement's parameter markers.
#include "db/qvs_db.h"

#include "db/keywords.h"
#include "db/odbc.h"

#include "platform/u16.h"

#include <string>
#include <string_view>
#include <vector>

using qvdb::keyword;

namespace {

// The longest statement GenerateSelectStmt writes.
constexpr size_t kMaxStatementUnits = 8191;

std::u16string take(char16_t* text)
{
    std::u16string result(text ? text : u"");
    qv_Free(text);
    return result;
}

std::u16string trimmed(const char16_t* text)
{
    std::u16string result(text ? text : u"");
    qv_StrRmLeadEndSpaces(result.data());
    result.resize(platform::u16len(result.c_str()));
    return result;
}

char16_t* heapText(const std::u16string& text)
{
    return qv_ConcatStr(text.c_str(), nullptr, 0);
}

// A filter 2 to 8 that starts with a [tag]: the rest after the tag, trimmed, unless that is empty
// (the filter is then used with its tag).
std::u16string withoutTag(const std::u16string& filter)
{
    if (filter.empty() || filter.front() != u'[')
        return filter;
    size_t close = filter.find(u']');
    if (close == std::u16string::npos)
        return filter;
    std::u16string rest = trimmed(filter.substr(close + 1).c_str());
    return rest.empty() ? filter : rest;
}

// The filter markers _AND_, $AND$, _OR_ and $OR$ become AND and OR between blanks.
std::u16string withOperators(const std::u16string& filter)
{
    static const std::u16string_view kMarkers[] = {u"_AND_", u"$AND$", u"_OR_", u"$OR$"};
    std::u16string out;
    for (size_t i = 0; i < filter.size();) {
        bool replaced = false;
        for (std::u16string_view marker : kMarkers) {
            if (std::u16string_view(filter).substr(i, marker.size()) == marker) {
                out += u' ';
                out += marker.substr(1, marker.size() - 2);
                out += u' ';
                i += marker.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += filter[i++];
    }
    return out;
}

// A copy of text with its parameter markers in the sent form {?Name}.
std::u16string withSentParameters(const char16_t* text)
{
    std::u16string copy(text ? text : u"");
    ReplaceParam(copy.data());
    copy.resize(platform::u16len(copy.c_str()));
    return copy;
}

bool equals(const char16_t* text, const char16_t* expected)
{
    return text && qv_StrCompare(text, expected) == 0;
}

// One value to put into the markers of a column.
struct Substitution {
    std::u16string marker;  // {?Name}
    std::u16string value;
    bool isNull;
};

// With a NULL value, an "=" that stands right before the marker (blanks between) becomes "IS";
// a comparison such as ">=" is left alone.
void rewriteEquality(std::u16string& out)
{
    size_t last = out.find_last_not_of(u' ');
    if (last == std::u16string::npos || out[last] != u'=')
        return;
    if (last > 0 && (out[last - 1] == u'<' || out[last - 1] == u'>' || out[last - 1] == u'!'))
        return;
    bool blankBefore = last > 0 && out[last - 1] == u' ';
    out.erase(last);
    out += blankBefore ? u"IS" : u" IS";
}

// One pass over the command: each marker found is replaced by its value, and the inserted text is
// never searched again, so a value that looks like a marker stays as it is.
std::u16string substitute(std::u16string_view command, const std::vector<Substitution>& values)
{
    std::u16string out;
    for (size_t i = 0; i < command.size();) {
        const Substitution* match = nullptr;
        if (command.substr(i, 2) == u"{?") {
            for (const Substitution& candidate : values) {
                if (command.substr(i, candidate.marker.size()) == candidate.marker) {
                    match = &candidate;
                    break;
                }
            }
        }
        if (!match) {
            out += command[i++];
            continue;
        }
        if (match->isNull)
            rewriteEquality(out);
        out += match->value;
        i += match->marker.size();
    }
    return out;
}

void addSubstitution(std::vector<Substitution>& values, const char16_t* name,
                     std::u16string value, bool isNull)
{
    std::u16string marker;
    qv_SQLQuoteString(marker, name, 4);
    for (const Substitution& known : values) {
        if (known.marker == marker)
            return;  // the node nearest to the command gives the value
    }
    values.push_back({marker, std::move(value), isNull});
}

// The key values of a row of the node's snapshot.
void collectRow(ViewTreeNode* node, int32_t row, std::vector<Substitution>& values)
{
    SnapShot* snapshot = qvwt_GetNodeSnapShot(node);
    if (!snapshot || row <= 0 || !node->entry)
        return;
    std::u16string keys = take(GetNames_KeyColumns(node->entry));
    std::u16string names = take(Remove_QuotationsFromIdentifierList(keys.c_str(), u'[', u']'));
    size_t start = 0;
    while (start <= names.size() && !names.empty()) {
        size_t comma = names.find(u',', start);
        std::u16string name = trimmed(names.substr(start, comma - start).c_str());
        start = comma == std::u16string::npos ? names.size() + 1 : comma + 1;
        int32_t column = name.empty() ? 0 : qvwt_GetColumnIDFromName(node, name.c_str());
        if (column <= 0)
            continue;
        const char16_t* cell = qv_SnapShotGetItem(snapshot, row, column);
        if (!cell || !*cell) {
            addSubstitution(values, name.c_str(), u"  NULL", true);
            continue;
        }
        ColDesc* desc = qv_SnapShotGetColDesc(snapshot, column);
        std::u16string literal;
        // A value that is not of its column type's form leaves the marker, and so the command
        // fails, rather than going into it as it is.
        if (qv_SQLGenValue(literal, cell, desc ? desc->sqlType : SQL_VARCHAR, SQLOP_VALUE) < 0)
            continue;
        addSubstitution(values, name.c_str(), std::move(literal), false);
    }
}

char16_t* applySubstitutions(char16_t* command, const std::vector<Substitution>& values)
{
    if (values.empty())
        return command;
    char16_t* result = heapText(substitute(command, values));
    if (!result)
        return command;
    qv_Free(command);
    return result;
}

}  // namespace

char16_t* GenerateSelectStmt(const tagDEF_ENTRY* entry, char16_t quote)
{
    if (!entry || GetEntryTypeID(entry) == 1)
        return nullptr;
    // Every piece is a copy: the entry the caller holds is left as it was.
    std::u16string select = trimmed(take(GenerateAliasOutputFields(entry, quote)).c_str());
    for (char16_t& c : select) {
        if (c == u'\u00B6')
            c = u',';
    }
    std::u16string tables = trimmed(entry->Tables);
    if (select.empty() || tables.empty())
        return nullptr;
    std::u16string joins = trimmed(entry->JoinConditions);
    std::u16string links = trimmed(entry->LinkConditions);
    std::u16string parameters = trimmed(withSentParameters(entry->LinkParameters).c_str());
    std::u16string additional = trimmed(withSentParameters(entry->AdditionalClauses).c_str());

    const char16_t* ansi = equals(entry->NestedJoin, u"OFF") ? entry->AnsiJoin
                                                              : entry->AnsiJoinTables;
    if (equals(entry->UseAnsiJoin, u"ON") && ansi && *ansi) {
        tables = ansi;
        joins.clear();
        links.clear();
    }

    std::vector<std::u16string> conditions = {joins, links, parameters,
                                              withOperators(trimmed(entry->WhereClauseFilter))};
    for (const char16_t* filter : {entry->WhereClauseFilter2, entry->WhereClauseFilter3,
                                   entry->WhereClauseFilter4, entry->WhereClauseFilter5,
                                   entry->WhereClauseFilter6, entry->WhereClauseFilter7,
                                   entry->WhereClauseFilter8})
        conditions.push_back(withOperators(withoutTag(trimmed(filter))));

    std::u16string sql = keyword(qvdb::KW_SELECT);
    if (entry->Distinct && *entry->Distinct) {
        sql += entry->Distinct;
        sql += u' ';
    }
    sql += select + keyword(qvdb::KW_FROM) + tables;
    bool first = true;
    for (const std::u16string& condition : conditions) {
        if (condition.empty())
            continue;
        sql += keyword(first ? qvdb::KW_WHERE : qvdb::KW_AND);
        sql += condition;
        first = false;
    }
    if (!additional.empty())
        sql += u' ' + additional;
    if (sql.size() > kMaxStatementUnits)
        return nullptr;
    return heapText(sql);
}

char16_t* qvwn_BuildCommand(void*, char16_t* command, const char16_t* name, const char16_t* value,
                            int32_t isNull)
{
    if (!command || !*command || !name || !*name)
        return command;
    std::vector<Substitution> values;
    addSubstitution(values, name, value ? value : u"", isNull != 0);
    char16_t* result = heapText(substitute(command, values));
    if (!result)
        return command;
    qv_Free(command);
    return result;
}

char16_t* qvwt_BuildCommandWithRow(ViewTreeNode* node, char16_t* command, int32_t row)
{
    if (!node || !command || !*command)
        return command;
    std::vector<Substitution> values;
    collectRow(node, row, values);
    return applySubstitutions(command, values);
}

char16_t* qvwt_BuildCommand(ViewTreeNode* node, char16_t* command)
{
    if (!command || !*command)
        return command;
    // All key values of the path are gathered first and filled in together, so that a value
    // inserted for one node is never taken for a marker of a node above it.
    std::vector<Substitution> values;
    for (ViewTreeNode* current = node; current && current->row >= 0;
         current = static_cast<ViewTreeNode*>(current->parent)) {
        if (current->entry)
            collectRow(current, current->row, values);
    }
    return applySubstitutions(command, values);
}

char16_t* qvwn_BuildCommand_NodeID(const tagDEF_ENTRY*, char16_t* command)
{
    return command;
}

SnapShot* qvwn_GetLeafNode_SnapShot(Workspace* record, ViewTreeNode* node, tagDEF_ENTRY* entry,
                                    int32_t* out, int32_t growth, char16_t quote)
{
    if (!record || !node || !entry)
        return nullptr;
    if (out)
        *out = 0;
    char16_t* statement = GenerateSelectStmt(entry, quote);
    if (!statement)
        return nullptr;
    qv_StrRmLeadEndSpaces(statement);
    char16_t* command = qvwt_BuildCommand(node, statement);
    SnapShot* snapshot = nullptr;
    if (int32_t connection = record->userConnection) {
        if (qv_SQLQuery(connection, command, growth, 0) > 0)
            snapshot = qv_SnapShotGet(connection);
        qv_SQLDropQuery(connection);
    }
    qv_Free(command);
    return snapshot;
}

ViewNode* qvwn_SetNewViewNode(void*, void*)
{
    return qvwn_NewNode();
}
