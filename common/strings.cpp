// The UTF-16 string functions. The plain names are aliases of the qv_ names: one function, two
// export names.
#include "common/qvs_common.h"

#include "common/strbase.h"

namespace q = qvcommon;

extern "C" {

int32_t qv_StrLen(const char16_t* s) { return q::len(s); }
char16_t* qv_StrCopy(char16_t* dst, const char16_t* src) { return q::copy(dst, src); }
// Like strncpy, it leaves dst without a terminator when src has n or more units.
char16_t* qv_StrNCopy(char16_t* dst, const char16_t* src, uint32_t n) { return q::ncopy(dst, src, n); }
char16_t* qv_StrAppend(char16_t* dst, const char16_t* src) { return q::append(dst, src); }
int32_t qv_StrCompare(const char16_t* a, const char16_t* b) { return q::compare(a, b); }
int32_t qv_StrICompare(const char16_t* a, const char16_t* b) { return q::icompare(a, b); }
void qv_StrLower(char16_t* s) { q::lower(s); }
void qv_StrUpper(char16_t* s) { q::upperAll(s); }
char16_t* qv_StrGetChar(const char16_t* s, int32_t c) { return q::getChar(s, c); }
char16_t* qv_StrGetLastChar(const char16_t* s, int32_t c) { return q::getLastChar(s, c); }
// The returned pointer lets a caller step through strings packed one after another in src.
const char16_t* qv_StrSetText(char16_t* dst, const char16_t* src, int32_t size)
{
    return q::setText(dst, src, size);
}
void qv_StrRmLeadEndSpaces(char16_t* s) { q::trim(s); }
void qv_StrReverse(const char16_t* src, char16_t* dst) { q::reverse(src, dst); }
// max caps the units stored, not the units consumed, so dst needs max + 1 units; with max 0 it
// needs room for the whole word.
const char16_t* qv_StrGetWord(const char16_t* src, char16_t* dst, uint32_t max,
                              const char16_t* delimiters)
{
    return q::getWord(src, dst, max, delimiters);
}

// Each second name is an alias of the same function, so both names resolve to one address and one
// body.
QV_SECOND_NAME(int32_t, StrLen, (const char16_t*), qv_StrLen);
QV_SECOND_NAME(char16_t*, StrCopy, (char16_t*, const char16_t*), qv_StrCopy);
QV_SECOND_NAME(char16_t*, StrNCopy, (char16_t*, const char16_t*, uint32_t), qv_StrNCopy);
QV_SECOND_NAME(char16_t*, StrAppend, (char16_t*, const char16_t*), qv_StrAppend);
QV_SECOND_NAME(int32_t, StrCompare, (const char16_t*, const char16_t*), qv_StrCompare);
QV_SECOND_NAME(int32_t, StrICompare, (const char16_t*, const char16_t*), qv_StrICompare);
QV_SECOND_NAME(void, StrLower, (char16_t*), qv_StrLower);
QV_SECOND_NAME(void, StrUpper, (char16_t*), qv_StrUpper);
QV_SECOND_NAME(char16_t*, StrGetChar, (const char16_t*, int32_t), qv_StrGetChar);
QV_SECOND_NAME(char16_t*, StrGetLastChar, (const char16_t*, int32_t), qv_StrGetLastChar);
QV_SECOND_NAME(const char16_t*, StrSetText, (char16_t*, const char16_t*, int32_t), qv_StrSetText);
QV_SECOND_NAME(void, StrRmLeadEndSpaces, (char16_t*), qv_StrRmLeadEndSpaces);
QV_SECOND_NAME(void, StrReverse, (const char16_t*, char16_t*), qv_StrReverse);
QV_SECOND_NAME(const char16_t*, StrGetWord, (const char16_t*, char16_t*, uint32_t, const char16_t*),
               qv_StrGetWord);

}  // extern "C"

// These functions sit outside the extern "C" block, so they keep C++ linkage and have no second
// name. The result is a new block from qv_Malloc, holding a then b, with extra spare units.
char16_t* qv_ConcatStr(const char16_t* a, const char16_t* b, int32_t extra)
{
    return q::concat(a, b, extra);
}

// On success a must no longer be used, because the returned pointer replaces it.
char16_t* qv_ReConcatStr(char16_t* a, const char16_t* b, int32_t extra)
{
    return q::reconcat(a, b, extra);
}

void qv_StrRmSpaces(char16_t* s) { q::removeSpaces(s); }
// Strips every leading and trailing double quote, not only one pair, and returns s.
char16_t* qv_StrRmLeadEndQuote(char16_t* s) { return q::trimQuotes(s); }
void qv_RemoveDN_Separators(char16_t* s) { q::removeDNSeparators(s); }
void qv_RemoveDN_WhiteSpaces(char16_t* s) { q::removeDNWhiteSpaces(s); }
// Finds the last occurrence of sub without regard to case.
char16_t* qv_StrReverseFindSubStr(const char16_t* s, const char16_t* sub)
{
    return q::reverseFind(s, sub);
}
// The copy runs back to front, so it can shift a string to a higher address within the same
// buffer.
void qv_StrReverseCopy(char16_t* dst, const char16_t* src) { q::reverseCopy(dst, src); }

void* qv_CopyBuffer(void* dst, const void* src, int32_t size, int32_t count)
{
    // The product is taken in 64 bits so that size * count cannot wrap. A zero or negative total
    // returns null instead of dst.
    int64_t bytes = int64_t(size) * count;
    if (bytes <= 0 || !dst || !src)
        return nullptr;
    // Forward, one byte at a time: callers rely on this order when the areas overlap.
    auto* d = static_cast<volatile unsigned char*>(dst);
    // volatile makes every byte read and write happen in order, one at a time. With dst one byte
    // above src and three bytes, "abc" spreads its first byte: the buffer ends as "aaaa".
    auto* s = static_cast<const volatile unsigned char*>(src);
    for (int64_t i = 0; i < bytes; ++i)
        d[i] = s[i];
    return dst;
}
