// Text helpers shared by the identifier and column-list families (internal).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvcommon {

// s without white space at both ends.
std::u16string trimmed(std::u16string_view s);
// A qv_Malloc copy of s (empty too); NULL when out of memory.
char16_t* heapText(std::u16string_view s);
// The trimmed text without a leading open and a trailing close quote (texts of two units or more).
std::u16string unquoted(std::u16string_view text, char16_t open, char16_t close);
// The trimmed text enclosed in the quote pair where not already there; one unit stays bare.
std::u16string quoted(std::u16string_view text, char16_t open, char16_t close);
// True when every unit passes Char_IsSQL (also for an empty text).
bool isPlain(std::u16string_view text);
// The trimmed items of a list, empty ones included.
std::vector<std::u16string> splitList(std::u16string_view list, char16_t separator);
// The non-empty items joined by ", ".
std::u16string joinNonEmpty(const std::vector<std::u16string>& items);

// Each item of a comma list mapped, the non-empty results joined by ", " in a new qv_Malloc text;
// NULL for a NULL or empty list, when nothing is left, or when out of memory.
template <typename Map>
char16_t* mapList(const char16_t* list, Map map)
{
    if (!list || !*list)
        return nullptr;
    std::vector<std::u16string> items = splitList(list, u',');
    for (std::u16string& item : items)
        item = map(item);
    std::u16string joined = joinNonEmpty(items);
    return joined.empty() ? nullptr : heapText(joined);
}

}  // namespace qvcommon
