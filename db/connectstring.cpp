// Values picked out of ODBC connection strings.
#include "db/qvs_db.h"

#include <cwctype>
#include <string_view>

namespace {

// Treats space and the ASCII controls tab through carriage return as white space; other ASCII
// characters never count, while characters from 0x80 up are left to iswspace and so to the current
// locale.
bool isWhite(char16_t c)
{
    return c < 0x80 ? (c == u' ' || (c >= u'\t' && c <= u'\r')) : std::iswspace(wint_t(c)) != 0;
}

std::u16string_view trimmed(std::u16string_view text)
{
    while (!text.empty() && isWhite(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isWhite(text.back()))
        text.remove_suffix(1);
    return text;
}

// Returns a NUL-terminated qv_Malloc copy that the caller owns, or NULL when the allocation fails.
char16_t* heapCopy(std::u16string_view text)
{
    auto* copy = static_cast<char16_t*>(qv_Malloc(int32_t((text.size() + 1) * sizeof(char16_t))));
    if (!copy)
        return nullptr;
    text.copy(copy, text.size());
    copy[text.size()] = 0;
    return copy;
}

}  // namespace

// Finds the key case-sensitively as its first occurrence anywhere in the trimmed text, then takes
// the value up to the next ';' or the end, trimmed. For example, "DSN=Sales;UID= x ;" with "UID="
// gives " x ;", then " x ", then "x". NULL when an argument is missing, the key is absent or
// nothing follows it; an empty value gives an empty copy.
char16_t* qv_ConnectionStrExtract(const char16_t* connect, const char16_t* key)
{
    if (!connect || !key || !*key)
        return nullptr;
    // Works on a view of the caller's text: callers pass literals and texts they keep.
    std::u16string_view text = trimmed(connect);
    if (text.empty())
        return nullptr;
    size_t at = text.find(key);
    if (at == std::u16string_view::npos)
        return nullptr;
    std::u16string_view rest = text.substr(at + std::char_traits<char16_t>::length(key));
    if (rest.empty())
        return nullptr;
    rest = rest.substr(0, rest.find(u';'));
    return heapCopy(trimmed(rest));
}

char16_t* qv_ConnectionStrExtractSourceName(const char16_t* connect)
{
    return qv_ConnectionStrExtract(connect, u"DSN=");
}

char16_t* qv_ConnectionStrExtractUsedID(const char16_t* connect)
{
    return qv_ConnectionStrExtract(connect, u"UID=");
}

char16_t* qv_ConnectionStrExtractPassword(const char16_t* connect)
{
    return qv_ConnectionStrExtract(connect, u"PWD=");
}

char16_t* qv_ConnectionStrExtractDriver(const char16_t* connect)
{
    return qv_ConnectionStrExtract(connect, u"DRIVER=");
}
