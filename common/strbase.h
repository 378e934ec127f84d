// The string toolkit written once for both unit types; strings.cpp (UTF-16) and strings8.cpp
// (8-bit) export it under the system's names.
#pragma once

#include "common/chars.h"
#include "common/qvs_common.h"

#include <cstdint>
#include <cstring>

// Declares `name` as a second export name of `target` (both have C linkage).
#define QV_SECOND_NAME(ret, name, params, target) ret name params __attribute__((alias(#target)))

namespace qvcommon {

// Counts units up to the terminating zero; a null pointer counts as an empty string and gives 0.
template <typename C>
int32_t len(const C* s)
{
    if (!s)
        return 0;
    const C* p = s;
    while (*p)
        ++p;
    return int32_t(p - s);
}

// Copies src up to and including its terminator and returns dst. When either pointer is null
// nothing is written; dst needs room for len(src) + 1 units.
template <typename C>
C* copy(C* dst, const C* src)
{
    if (!dst || !src)
        return dst;
    C* d = dst;
    while ((*d++ = *src++) != 0) {
    }
    return dst;
}

// Always writes exactly n units. A shorter src is padded with zeros, so "ab" with n 4 gives a, b,
// 0, 0. When src has n or more units, no terminator is written.
template <typename C>
C* ncopy(C* dst, const C* src, uint32_t n)
{
    if (!dst || !src || n == 0)
        return dst;
    uint32_t i = 0;
    for (; i < n && src[i]; ++i)
        dst[i] = src[i];
    for (; i < n; ++i)
        dst[i] = 0;
    return dst;
}

// dst must have room for len(dst) + len(src) + 1 units, because src is copied over dst's
// terminator.
template <typename C>
C* append(C* dst, const C* src)
{
    if (!dst || !src)
        return dst;
    copy(dst + len(dst), src);
    return dst;
}

// Orders a null pointer before any string and treats two nulls as equal. Otherwise it walks both
// strings until the first mapped pair that differs, which it hands to order. A shorter string
// therefore meets order as a zero against the longer one's unit.
template <typename C, typename Map>
int32_t compareWith(const C* a, const C* b, Map map)
{
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    for (;; ++a, ++b) {
        C x = map(*a);
        C y = map(*b);
        if (x != y)
            return order(x, y);
        // x equals y here, so both strings end at the same place and are equal.
        if (!x)
            return 0;
    }
}

template <typename C>
int32_t compare(const C* a, const C* b)
{
    return compareWith(a, b, [](C c) { return c; });
}

// Both sides pass through fold before the comparison, so any units that fold alike compare as
// equal.
template <typename C>
int32_t icompare(const C* a, const C* b)
{
    return compareWith(a, b, [](C c) { return fold(c); });
}

// Compares n units without regard to case; true when equal.
template <typename C>
bool iequalN(const C* a, const C* b, int32_t n)
{
    // Reads exactly n units from both pointers and does not stop at a terminator. Both pointers
    // must be valid and hold at least n units.
    for (int32_t i = 0; i < n; ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

template <typename C>
void lower(C* s)
{
    for (; s && *s; ++s)
        *s = fold(*s);
}

template <typename C>
void upperAll(C* s)
{
    for (; s && *s; ++s)
        *s = upper(*s);
}

// Returns null for a null or empty string and for c == 0. The terminator is never matched, and c
// is compared after conversion to C.
template <typename C>
C* getChar(const C* s, int32_t c)
{
    if (!s || !*s || c == 0)
        return nullptr;
    for (; *s; ++s)
        if (*s == C(c))
            return const_cast<C*>(s);
    return nullptr;
}

template <typename C>
C* getLastChar(const C* s, int32_t c)
{
    if (!s)
        return nullptr;
    const C* found = nullptr;
    // The loop tests each unit before stepping past it, the terminator included, so c == 0 returns
    // the address of the terminator. In "a/b/c" with '/', found ends at the second slash.
    do {
        if (*s == C(c))
            found = s;
    } while (*s++);
    return const_cast<C*>(found);
}

// Copies at most size - 1 units plus a terminator and returns the point in src where reading
// stopped. A whole fit returns the address just past src's terminator, so repeated calls walk
// strings packed back to back. A truncated copy returns the first unit not copied: "hello" with
// size 3 gives "he" and returns src + 2. A size of 0 or less, or a null dst, returns src
// untouched.
template <typename C>
const C* setText(C* dst, const C* src, int32_t size)
{
    if (size <= 0 || !dst)
        return src;
    int32_t n = len(src);
    if (n < size) {
        // len(null) is 0, which is below any positive size, so a null src lands here and leaves
        // dst unwritten.
        if (!src)
            return nullptr;
        std::memcpy(dst, src, size_t(n + 1) * sizeof(C));
        return src + n + 1;
    }
    std::memcpy(dst, src, size_t(size - 1) * sizeof(C));
    dst[size - 1] = 0;
    return src + (size - 1);
}

// Cuts units of a class at the end (never the first unit), then skips them at the front and moves
// the rest down: a text of such units alone becomes empty.
template <typename C, typename Pred>
void trimWith(C* s, Pred cut)
{
    if (!s || !*s)
        return;
    int32_t i = len(s) - 1;
    // i > 0 leaves s[0] for the front pass. For "  ", the tail loop clears s[1], the front loop
    // skips s[0], and the move carries only the terminator, so the text becomes empty.
    while (i > 0 && cut(s[i]))
        s[i--] = 0;
    const C* p = s;
    while (*p && cut(*p))
        ++p;
    if (p != s)
        std::memmove(s, p, size_t(len(p) + 1) * sizeof(C));
}

template <typename C>
void trim(C* s)
{
    trimWith(s, [](C c) { return isSpace(c); });
}

template <typename C>
C* trimQuotes(C* s)
{
    // Strips every leading and trailing double quote, not just one pair: the text ""a"" becomes a.
    trimWith(s, [](C c) { return c == C('"'); });
    return s;
}

// dst must be a separate buffer with len(src) + 1 units. Units are reversed one by one.
template <typename C>
void reverse(const C* src, C* dst)
{
    if (!src || !dst)
        return;
    int32_t n = len(src);
    for (int32_t i = 0; i < n; ++i)
        dst[i] = src[n - 1 - i];
    dst[n] = 0;
}

// Skips leading delimiters and copies the next word into dst, keeping at most max units when max
// is nonzero. The rest of the word is still consumed. Returns the delimiter or terminator after
// the word, or null when no word is left. With delimiters " ," and src "  ab,cd", dst gets "ab"
// and the result points at ",cd", so the next call yields "cd".
template <typename C>
const C* getWord(const C* src, C* dst, uint32_t max, const C* delimiters)
{
    if (!dst)
        return nullptr;
    *dst = 0;
    if (!src)
        return nullptr;
    // The zero unit is excluded so that the terminator never counts as a delimiter. A null
    // delimiter set makes getChar return null, so nothing is a delimiter.
    auto isDelimiter = [delimiters](C c) { return c && getChar(delimiters, c) != nullptr; };
    while (isDelimiter(*src))
        ++src;
    uint32_t copied = 0;
    for (; *src && !isDelimiter(*src); ++src) {
        if (max == 0 || copied < max)
            dst[copied++] = *src;
    }
    dst[copied] = 0;
    return copied ? src : nullptr;
}

// Units of a + b + extra + 1 as a byte count for qv_Malloc; -1 when it does not fit.
template <typename C>
int32_t concatBytes(int32_t la, int32_t lb, int32_t extra)
{
    // The sum is done in 64 bits so it cannot overflow, and a negative extra counts as zero. For
    // char16_t with la 3, lb 4 and extra 2, this gives (3 + 4 + 2 + 1) * 2 = 20 bytes.
    int64_t bytes = (int64_t(la) + lb + (extra > 0 ? extra : 0) + 1) * int64_t(sizeof(C));
    return bytes > INT32_MAX ? -1 : int32_t(bytes);
}

template <typename C>
C* concat(const C* a, const C* b, int32_t extra)
{
    // Builds a new buffer holding a followed by b, with extra spare units after the terminator for
    // later appends. A null a or b counts as empty.
    int32_t bytes = concatBytes<C>(len(a), len(b), extra);
    C* r = bytes < 0 ? nullptr : static_cast<C*>(qv_Malloc(bytes));
    if (!r)
        return nullptr;
    *r = 0;
    copy(r, a);
    append(r, b);
    return r;
}

template <typename C>
C* reconcat(C* a, const C* b, int32_t extra)
{
    int32_t bytes = concatBytes<C>(len(a), len(b), extra);
    // Grows a in place through qv_Realloc and appends b. A null a gets a fresh block that is set
    // to empty first.
    C* r = bytes < 0 ? nullptr : static_cast<C*>(qv_Realloc(a, bytes));
    if (!r)
        return nullptr;
    if (!a)
        *r = 0;
    append(r, b);
    return r;
}

template <typename C>
void removeSpaces(C* s)
{
    if (!s)
        return;
    // w trails r, so the unspaced units are packed down in place in their original order.
    C* w = s;
    for (const C* r = s; *r; ++r)
        if (!isSpace(*r))
            *w++ = *r;
    *w = 0;
}

template <typename C>
void removeDNSeparators(C* s)
{
    // Rewrites in place without changing the length: '+' becomes '-', and ',' or ';' becomes a
    // space.
    for (; s && *s; ++s) {
        if (*s == C('+'))
            *s = C('-');
        else if (*s == C(',') || *s == C(';'))
            *s = C(' ');
    }
}

template <typename C>
void removeDNWhiteSpaces(C* s)
{
    if (!s)
        return;
    auto isSeparator = [](C c) { return c == C(',') || c == C(';') || c == C('='); };
    // Each segment between ',', ';' or '=' loses its leading and trailing spaces, and the
    // separators are kept. For example, " cn = a , o=b" becomes "cn=a,o=b". Only ' ' counts here,
    // not other white space.
    const C* r = s;
    C* w = s;
    while (*r) {
        while (*r == C(' '))
            ++r;
        C* start = w;
        while (*r && !isSeparator(*r))
            *w++ = *r++;
        // Trimming stops at start, so it never eats back into the previous segment or its
        // separator.
        while (w > start && w[-1] == C(' '))
            --w;
        if (!*r)
            break;
        *w++ = *r++;
    }
    *w = 0;
}

template <typename C>
C* reverseFind(const C* s, const C* sub)
{
    // Scans from the last possible position toward the front and compares without regard to case
    // through iequalN. In "abcABC", searching for "bc" returns s + 4. A null or empty s or sub, or
    // a sub longer than s, gives null.
    int32_t ls = len(s);
    int32_t lsub = len(sub);
    if (ls == 0 || lsub == 0 || lsub > ls)
        return nullptr;
    for (int32_t pos = ls - lsub; pos >= 0; --pos)
        if (iequalN(s + pos, sub, lsub))
            return const_cast<C*>(s + pos);
    return nullptr;
}

template <typename C>
void reverseCopy(C* dst, const C* src)
{
    if (!dst || !src)
        return;
    // Copies from the terminator backwards. This is correct when dst overlaps src at a higher
    // address, as when a string is shifted right within its buffer.
    for (int32_t i = len(src); i >= 0; --i)
        dst[i] = src[i];
}

}  // namespace qvcommon
