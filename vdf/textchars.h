// Character classes and small text helpers of the view definition module. They are fixed tables,
// not the C library's classes, so results do not change with the locale the process runs under.
#pragma once

#include "platform/qtstring.h"
#include "platform/u16.h"

#include <QString>

#include <cstdint>

namespace vdf {

// White space as the wide-character runtime classifies it: the ASCII controls tab to carriage
// return, the blank, and the Unicode space separators and line/paragraph separators.
inline bool isWideSpace(char16_t c)
{
    if (c <= 0x20)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    if (c < 0x85)
        return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

inline bool isAsciiUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
inline bool isAsciiLower(char16_t c) { return c >= u'a' && c <= u'z'; }
inline bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
inline bool isAsciiAlpha(char16_t c) { return isAsciiUpper(c) || isAsciiLower(c); }

// The text without white space at either end.
inline QString trimmed(const QString& text)
{
    const QChar* p = text.constData();
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWideSpace(p[begin].unicode()))
        ++begin;
    while (end > begin && isWideSpace(p[end - 1].unicode()))
        --end;
    if (begin == 0 && end == text.size())
        return text;
    return text.mid(begin, end - begin);
}

// The text without white space at its start.
inline QString trimmedLeft(const QString& text)
{
    qsizetype begin = 0;
    while (begin < text.size() && isWideSpace(text.at(begin).unicode()))
        ++begin;
    return begin == 0 ? text : text.mid(begin);
}

// Comparison ignoring case with the system's one case fold.
inline bool equalsIgnoringCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (platform::simpleFold16(a.at(i).unicode()) != platform::simpleFold16(b.at(i).unicode()))
            return false;
    return true;
}

// A decimal number as the runtime's string-to-integer conversion reads it: leading white space,
// an optional sign, then digits; no digits give 0; the value saturates at the 32-bit limits.
inline int32_t parseDecimal(const char16_t* text)
{
    if (!text)
        return 0;
    while (isWideSpace(*text))
        ++text;
    bool negative = false;
    if (*text == u'-' || *text == u'+')
        negative = *text++ == u'-';
    int64_t value = 0;
    for (; isAsciiDigit(*text); ++text) {
        value = value * 10 + (*text - u'0');
        if (value > INT32_MAX)
            value = int64_t(INT32_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return int32_t(value);
}

// A copy of the text on the shared heap (qv_Malloc), or NULL when empty or out of memory.
char16_t* heapCopy(const QString& text);

// Frees the field's string (qv_Free) and takes value, which must be a qv_Malloc block or NULL.
void replaceOwned(char16_t*& field, char16_t* value);

}  // namespace vdf
