// SQL identifier texts: splitting at separators, adding and removing identifier quotes on names
// and qualified names, and testing whether a name needs quotes. Work is done on copies; only the
// functions documented as "in place" write into the caller's text.
#include "common/qvs_common.h"

#include "common/identifiers.h"
#include "common/strbase.h"

#include <string>

namespace qvcommon {

// Drops leading and trailing characters that isSpace accepts and keeps inner ones. A text made
// only of such characters gives an empty string.
std::u16string trimmed(std::u16string_view s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return std::u16string(s.substr(b, e - b));
}

// Copies the text into a block from qv_Malloc with a 0 terminator; the caller frees it with
// qv_Free. Three characters take (3 + 1) * 2 = 8 bytes. Gives NULL when the byte count passes
// INT32_MAX or the allocation fails.
char16_t* heapText(std::u16string_view s)
{
    int64_t bytes = int64_t(s.size() + 1) * int64_t(sizeof(char16_t));
    auto* r = static_cast<char16_t*>(bytes > INT32_MAX ? nullptr : qv_Malloc(int32_t(bytes)));
    if (!r)
        return nullptr;
    std::char_traits<char16_t>::copy(r, s.data(), s.size());
    r[s.size()] = 0;
    return r;
}

// Works on the trimmed text and removes at most one opening and one closing mark, each on its own.
// So "[abc]" and "[abc" both give "abc". A trimmed text of one character, such as "[", is returned
// as it is.
std::u16string unquoted(std::u16string_view text, char16_t open, char16_t close)
{
    std::u16string t = trimmed(text);
    if (t.size() > 1) {
        if (t.front() == open)
            t.erase(0, 1);
        if (!t.empty() && t.back() == close)
            t.pop_back();
    }
    return t;
}

// Adds each missing end mark on its own, so "[ab" becomes "[ab]". A trimmed text of one character,
// such as "x", gets no marks at all.
std::u16string quoted(std::u16string_view text, char16_t open, char16_t close)
{
    std::u16string t = trimmed(text);
    if (t.size() > 1) {
        if (t.front() != open)
            t.insert(t.begin(), open);
        if (t.back() != close)
            t.push_back(close);
    }
    return t;
}

// Gives true for an empty text, because no character fails Char_IsSQL.
bool isPlain(std::u16string_view text)
{
    for (char16_t c : text)
        if (!Char_IsSQL(c))
            return false;
    return true;
}

// Each piece is trimmed, and empty pieces stay in the list. With ',' as separator, "a,,b" gives
// three items and an empty list gives one empty item.
std::vector<std::u16string> splitList(std::u16string_view list, char16_t separator)
{
    std::vector<std::u16string> items;
    for (;;) {
        size_t at = list.find(separator);
        items.push_back(trimmed(list.substr(0, at)));
        if (at == list.npos)
            return items;
        list.remove_prefix(at + 1);
    }
}

// Skips empty items, so the output never has a leading, trailing or doubled ", ".
std::u16string joinNonEmpty(const std::vector<std::u16string>& items)
{
    std::u16string out;
    for (const std::u16string& item : items) {
        if (item.empty())
            continue;
        if (!out.empty())
            out += u", ";
        out += item;
    }
    return out;
}

}  // namespace qvcommon

namespace q = qvcommon;

namespace {

bool empty(const char16_t* s)
{
    return !s || !*s;
}

// Splits a trimmed name at its first or last '.'; the owner part is empty without a '.'.
void splitQualified(std::u16string_view name, bool last, std::u16string& owner, std::u16string& rest)
{
    // For "db.own.tbl", the last '.' gives owner "db.own" and rest "tbl". The first '.' gives
    // owner "db" and rest "own.tbl".
    size_t at = last ? name.rfind(u'.') : name.find(u'.');
    if (at == name.npos) {
        owner.clear();
        rest = q::trimmed(name);
        return;
    }
    owner = q::trimmed(name.substr(0, at));
    rest = q::trimmed(name.substr(at + 1));
}

// When one side is empty, the other side is returned with no '.' added.
std::u16string joinQualified(const std::u16string& owner, const std::u16string& name)
{
    if (owner.empty())
        return name;
    if (name.empty())
        return owner;
    return owner + u'.' + name;
}

// Splits at the first '.' and quotes only what follows it. With [ and ], "dbo.tab" gives
// "dbo.[tab]" and "a.bc.de" gives "a.[bc.de]".
std::u16string addTableQuotes(std::u16string_view name, char16_t open, char16_t close)
{
    std::u16string owner, rest;
    splitQualified(name, false, owner, rest);
    return joinQualified(owner, q::quoted(rest, open, close));
}

// Splits at the last '.' and unquotes only the final part, so "[a].[bc]" gives "[a].bc".
std::u16string removeTableQuotes(std::u16string_view name, char16_t open, char16_t close)
{
    std::u16string owner, rest;
    splitQualified(name, true, owner, rest);
    return joinQualified(owner, q::unquoted(rest, open, close));
}

// The part before (type = false) or after the first or last separator, trimmed.
bool splitAttr(std::u16string_view text, char16_t separator, bool last, std::u16string& before,
               std::u16string& after)
{
    // When the separator is absent, gives false and leaves before and after as they were.
    size_t at = last ? text.rfind(separator) : text.find(separator);
    if (at == text.npos)
        return false;
    before = q::trimmed(text.substr(0, at));
    after = q::trimmed(text.substr(at + 1));
    return true;
}

}  // namespace

// A nonzero first takes the token before the first separator; zero takes the token after the last
// one. With ',', "a, b, c" gives "a" and leaves "b, c" for first, or gives "c" and leaves "a, b"
// otherwise. The rest is written back into text.
char16_t* ParseTokens(char16_t* text, int32_t separator, int32_t first)
{
    if (empty(text))
        return nullptr;
    std::u16string all(text);
    char16_t sep = char16_t(separator);
    size_t at = first ? all.find(sep) : all.rfind(sep);
    std::u16string token;
    std::u16string rest;
    if (at == all.npos) {
        token = q::trimmed(all);
    } else if (first) {
        token = q::trimmed(std::u16string_view(all).substr(0, at));
        rest = q::trimmed(std::u16string_view(all).substr(at + 1));
    } else {
        token = q::trimmed(std::u16string_view(all).substr(at + 1));
        rest = q::trimmed(std::u16string_view(all).substr(0, at));
    }
    // The rest is never longer than the text it came from. An empty token is consumed too, so a
    // caller looping until the text is empty always gets there.
    qv_StrCopy(text, rest.c_str());
    // Only the first direction gives NULL for an empty token; the other direction returns an empty
    // heap text.
    if (first && token.empty())
        return nullptr;
    return q::heapText(token);
}

// With ':' as separator, "a : b" gives "a". Gives NULL when the separator is absent.
char16_t* Extract_AttrType(const char16_t* text, int32_t separator, int32_t last)
{
    std::u16string before, after;
    if (empty(text) || !splitAttr(text, char16_t(separator), last != 0, before, after))
        return nullptr;
    return q::heapText(before);
}

// When the separator is absent, the whole trimmed text is taken as the name.
char16_t* Extract_AttrName(const char16_t* text, int32_t separator, int32_t last)
{
    if (empty(text))
        return nullptr;
    std::u16string before, after;
    if (!splitAttr(text, char16_t(separator), last != 0, before, after))
        after = q::trimmed(text);
    return q::heapText(after);
}

char16_t* Remove_Quotations(const char16_t* text, int32_t open, int32_t close)
{
    return empty(text) ? nullptr : q::heapText(q::unquoted(text, char16_t(open), char16_t(close)));
}

// Same result as Remove_Quotations.
char16_t* RemoveQuotations(const char16_t* text, int32_t open, int32_t close)
{
    return Remove_Quotations(text, open, close);
}

char16_t* Add_Quotations(const char16_t* text, int32_t open, int32_t close)
{
    return empty(text) ? nullptr : q::heapText(q::quoted(text, char16_t(open), char16_t(close)));
}

// The value is cut to 16 bits. A 0 character gives a block that reads as an empty text.
char16_t* ConvertToString(int32_t character)
{
    char16_t text[2] = {char16_t(character), 0};
    return q::heapText(std::u16string_view(text, 1));
}

char16_t* Add_TableName_Quotations(const char16_t* name, int32_t open, int32_t close)
{
    if (empty(name))
        return nullptr;
    return q::heapText(addTableQuotes(name, char16_t(open), char16_t(close)));
}

char16_t* Remove_TableName_Quotations(const char16_t* name, int32_t open, int32_t close)
{
    if (empty(name))
        return nullptr;
    return q::heapText(removeTableQuotes(name, char16_t(open), char16_t(close)));
}

// The split is at the last '.'. The table part then goes through addTableQuotes, which splits at
// its first '.'. So "sch.tab.col" gives "sch.[tab].[col]".
char16_t* Add_ColumnName_Quotations(const char16_t* name, int32_t open, int32_t close)
{
    if (empty(name))
        return nullptr;
    std::u16string table, column;
    splitQualified(name, true, table, column);
    char16_t o = char16_t(open), c = char16_t(close);
    return q::heapText(joinQualified(addTableQuotes(table, o, c), q::quoted(column, o, c)));
}

// "[sch].[tab].[col]" splits into "[sch].[tab]" and "[col]". removeTableQuotes turns the first
// into "[sch].tab", so the result is "[sch].tab.col".
char16_t* Remove_ColumnName_Quotations(const char16_t* name, int32_t open, int32_t close)
{
    if (empty(name))
        return nullptr;
    std::u16string table, column;
    splitQualified(name, true, table, column);
    char16_t o = char16_t(open), c = char16_t(close);
    return q::heapText(joinQualified(removeTableQuotes(table, o, c), q::unquoted(column, o, c)));
}

// Each item that mapList passes in is trimmed and has at most one mark removed from each end.
char16_t* Remove_QuotationsFromIdentifierList(const char16_t* list, int32_t open, int32_t close)
{
    return q::mapList(list, [open, close](const std::u16string& item) {
        return q::unquoted(item, char16_t(open), char16_t(close));
    });
}

// Accepts ASCII letters and digits, '#', '$', '_', and the Latin-1 letters. The multiplication
// sign 0xD7 and the division sign 0xF7 are left out.
int32_t Char_IsSQL(int32_t character)
{
    char16_t c = char16_t(character);
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return 1;
    if (c == u'#' || c == u'$' || c == u'_')
        return 1;
    // The Latin-1 letters, which the runtime classes as letters too.
    return (c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7))
               ? 1
               : 0;
}

// A NULL or empty text counts as plain and gives 1.
int32_t String_IsSQL(const char16_t* text)
{
    return !text || q::isPlain(text) ? 1 : 0;
}

// Gives 0 for NULL or empty text, as the inverse of String_IsSQL.
int32_t String_HasSpecialChar(const char16_t* text)
{
    return String_IsSQL(text) ? 0 : 1;
}

// Only the space character counts; tabs and other whitespace do not.
int32_t String_HasSpace(const char16_t* text)
{
    return qv_StrGetChar(text, u' ') ? 1 : 0;
}

// Writes into the caller's text. The '.' that qv_StrGetChar finds becomes a space, so each call
// that returns 1 removes one dot.
int32_t String_HasDotChar(char16_t* text)
{
    char16_t* dot = qv_StrGetChar(text, u'.');
    if (!dot)
        return 0;
    *dot = u' ';
    return 1;
}
