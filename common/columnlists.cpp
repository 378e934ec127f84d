// Column lists of view definition entries ("name:type" items), the select list with aliases and
// the parameter markers of filter conditions.
#include "common/qvs_common.h"

#include "common/identifiers.h"

#include <memory>
#include <string>

namespace q = qvcommon;

namespace {

constexpr char16_t kTypeSeparator = u':';

struct HeapFree {
    void operator()(char16_t* p) const { qv_Free(p); }
};
using HeapText = std::unique_ptr<char16_t, HeapFree>;

// Name and type of an item: the item trimmed and unquoted as a whole, split at the first separator.
void splitItem(std::u16string_view item, char16_t separator, char16_t open, char16_t close,
               std::u16string& name, std::u16string& type, bool& hasType)
{
    std::u16string t = q::unquoted(item, open, close);
    size_t at = t.find(separator);
    hasType = at != t.npos;
    name = q::trimmed(std::u16string_view(t).substr(0, at));
    type = hasType ? q::trimmed(std::u16string_view(t).substr(at + 1)) : std::u16string();
}

std::u16string columnName(std::u16string_view item, char16_t separator, char16_t open, char16_t close)
{
    std::u16string name, type;
    bool hasType;
    splitItem(item, separator, open, close, name, type, hasType);
    return q::isPlain(name) ? name : q::quoted(name, open, close);
}

std::u16string dataType(std::u16string_view item, char16_t separator, char16_t open, char16_t close)
{
    std::u16string name, type;
    bool hasType;
    splitItem(item, separator, open, close, name, type, hasType);
    return hasType && !name.empty() ? type : std::u16string();
}

char16_t* nameList(const char16_t* list)
{
    return q::mapList(list, [](const std::u16string& item) {
        return columnName(item, kTypeSeparator, u'[', u']');
    });
}

// The column of a field or name: the part after its last '.', without bracket, double-quote and
// back-quote pairs, in that order.
std::u16string bareColumn(std::u16string_view text)
{
    size_t dot = text.rfind(u'.');
    std::u16string bare(dot == text.npos ? text : text.substr(dot + 1));
    bare = q::unquoted(bare, u'[', u']');
    bare = q::unquoted(bare, u'"', u'"');
    return q::unquoted(bare, u'`', u'`');
}

}  // namespace

char16_t* ExtractDataType(const char16_t* item, int32_t separator, int32_t open, int32_t close)
{
    if (!item || !*item)
        return nullptr;
    std::u16string type = dataType(item, char16_t(separator), char16_t(open), char16_t(close));
    return type.empty() ? nullptr : q::heapText(type);
}

char16_t* ExtractColumnType(const char16_t* item, int32_t separator, int32_t open, int32_t close)
{
    if (!item || !*item)
        return nullptr;
    return q::heapText(columnName(item, char16_t(separator), char16_t(open), char16_t(close)));
}

char16_t* ExtractColumnName(const char16_t* item, int32_t separator, int32_t open, int32_t close)
{
    return ExtractColumnType(item, separator, open, close);
}

char16_t* ExtractColumnNameList(const char16_t* list)
{
    return nameList(list);
}

char16_t* ExtractColumnTypeList(const char16_t* list)
{
    return q::mapList(list, [](const std::u16string& item) {
        return dataType(item, kTypeSeparator, u'[', u']');
    });
}

char16_t* GetNames_DisplayColumns(const tagDEF_ENTRY* entry)
{
    return entry ? nameList(entry->DisplayColumns) : nullptr;
}

char16_t* GetNames_KeyColumns(const tagDEF_ENTRY* entry)
{
    return entry ? nameList(entry->KeyColumns) : nullptr;
}

char16_t* GetNames_OutputColumns(const tagDEF_ENTRY* entry)
{
    return entry ? nameList(entry->OutputColumns) : nullptr;
}

char16_t* GetTypes_OutputColumns(const tagDEF_ENTRY* entry)
{
    return entry ? ExtractColumnTypeList(entry->OutputColumns) : nullptr;
}

char16_t* GenerateAliasOutputFields(const tagDEF_ENTRY* entry, int32_t quote)
{
    if (!entry || !entry->OutputFields || !*entry->OutputFields)
        return nullptr;
    HeapText names(GetNames_OutputColumns(entry));
    std::u16string fields(entry->OutputFields);
    char16_t open = char16_t(quote);
    char16_t close = open == u'[' ? u']' : open;
    bool takeNames = names != nullptr;

    // The list grows as needed: no select list is too long for it.
    std::u16string result;
    while (!fields.empty()) {
        HeapText field(ParseTokens(fields.data(), u',', 1));
        fields.resize(std::char_traits<char16_t>::length(fields.c_str()));
        HeapText name;
        if (takeNames) {
            name.reset(ParseTokens(names.get(), u',', 1));
            takeNames = name != nullptr;
        }
        if (!field)
            continue;
        std::u16string text(field.get());
        if (name) {
            std::u16string bareField = bareColumn(text);
            std::u16string bareName = bareColumn(name.get());
            if (!bareField.empty() && bareField != bareName) {
                // Without a quote character the alias goes bare rather than behind a NUL.
                text += u" AS ";
                text += open ? q::quoted(bareName, open, close) : bareName;
            }
        }
        if (!result.empty())
            result += u", ";
        result += text;
    }
    return result.empty() ? nullptr : q::heapText(result);
}

int32_t ReplaceParam(char16_t* text)
{
    if (!text || !*text)
        return 0;
    std::u16string s(text);
    bool found = false;
    size_t pos = 0;
    for (size_t at; (at = s.find(u'@', pos)) != s.npos;) {
        pos = at + 1;
        // A marker runs from '@' to its ']'; one without a ']' before the next '@' (also an '@' at
        // the very end) is not of the written form and stays as it is.
        size_t close = s.find(u']', at + 1);
        size_t nextAt = s.find(u'@', at + 1);
        if (close == s.npos || close < at + 2 || (nextAt != s.npos && nextAt < close))
            continue;
        s[at] = u'{';
        s[at + 1] = u'?';
        size_t colon = s.find(u':', at + 2);
        size_t brace;
        if (colon != s.npos && colon < close) {
            if (colon > at + 2 && s[colon - 1] == u' ') {
                brace = colon - 1;
            } else {
                brace = colon;
            }
            s[brace] = u'}';
            // The type and the closing bracket go; what followed the marker now follows the brace.
            s.erase(brace + 1, close - brace);
        } else {
            brace = close;  // "@[Name]" without a type
            s[brace] = u'}';
        }
        found = true;
        pos = brace + 1;
    }
    if (!found)
        return 0;
    std::u16string result = q::trimmed(s);
    qv_StrCopy(text, result.c_str());
    return 1;
}
