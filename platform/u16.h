// UTF-16 text for the plain-function libraries: char16_t helpers, conversions, and a printf-style
// formatter that never follows the locale.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Length in code units of a NUL-terminated text; 0 for NULL.
size_t u16len(const char16_t* s);
// Ordinal comparison (<0, 0, >0); NULL sorts before any text.
int u16cmp(const char16_t* a, const char16_t* b);
// Comparison after folding each code unit with simpleFold16.
int u16icmp(const char16_t* a, const char16_t* b);
int u16nicmp(const char16_t* a, const char16_t* b, size_t n);
// The library-wide case fold of one code unit (lower case), used by every case-insensitive
// comparison of the system: one unit to one unit, no locale, covering ASCII, Latin-1, Latin
// Extended-A, basic Greek (final sigma folds to sigma) and basic Cyrillic; ß is not expanded, and
// İ folds to i while ı stays apart. Every other unit, CJK included, folds to itself.
char16_t simpleFold16(char16_t c);
char16_t simpleUpper16(char16_t c);

// Copies at most n-1 units and terminates; returns dst. n == 0 writes nothing.
char16_t* u16lcpy(char16_t* dst, const char16_t* src, size_t n);

// UTF-8 <-> UTF-16. Invalid input becomes U+FFFD.
std::u16string fromUtf8(std::string_view s);
std::string toUtf8(std::u16string_view s);
std::string toUtf8(const char16_t* s);
// The same for text that must be written back byte for byte (files rewritten in place): a byte
// that is not UTF-8 becomes the lone surrogate U+DC80 + byte, and such a surrogate becomes the
// byte again. Any other lone surrogate is written as U+FFFD.
std::u16string fromUtf8KeepingBytes(std::string_view s);
std::string toUtf8KeepingBytes(std::u16string_view s);

// printf-style formatting of UTF-16 text:
//   %s char16_t* (NULL prints "(null)"), %S char* (UTF-8), %c char16_t (passed as int),
//   %d %i %u %x %X (int / unsigned), with l (long) or ll (long long) length,
//   %f %e %g %G (double), %%; flags - 0 + and blank, width and precision, also as *.
// %g and %G print as the Windows runtime does (e.g. %.15G of 0.1 is "0.1").
std::u16string format16(const char16_t* fmt, ...);
std::u16string vformat16(const char16_t* fmt, va_list args);
// Formats into a caller's buffer of n units, always terminated when n > 0; returns the length
// the whole result has (which may exceed n - 1 when it was cut).
size_t sformat16(char16_t* dst, size_t n, const char16_t* fmt, ...);

}  // namespace platform
