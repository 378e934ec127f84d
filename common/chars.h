// Character classes and the case rule shared by every function of the library: one fold for all
// case-insensitive work (platform::simpleFold16 for UTF-16, ASCII letters for 8-bit text, which is
// UTF-8 here and must not be folded byte by byte above 0x7F).
#pragma once

#include "platform/u16.h"

namespace qvcommon {

// White space: the C runtime's six ASCII characters, plus for UTF-16 the Unicode spaces that the C
// library's UTF-8 locales class as space (no-break spaces excluded).
inline bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool isSpace(char16_t c)
{
    if (c < 0x80)
        return c == u' ' || (c >= u'\t' && c <= u'\r');
    return c == 0x1680 || (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

inline char fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

inline char16_t fold(char16_t c)
{
    return platform::simpleFold16(c);
}

inline char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}

inline char16_t upper(char16_t c)
{
    return platform::simpleUpper16(c);
}

// Order of two units: UTF-16 units as unsigned numbers, 8-bit units as signed bytes.
inline int order(char a, char b)
{
    auto x = static_cast<signed char>(a);
    auto y = static_cast<signed char>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

inline int order(char16_t a, char16_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace qvcommon
