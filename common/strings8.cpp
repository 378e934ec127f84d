// The 8-bit string functions (UTF-8 text). The plain names are aliases of the qv_ names: one
// function, two export names.
#include "common/qvs_common.h"

#include "common/strbase.h"

namespace q = qvcommon;

extern "C" {

// Units are bytes, so lengths and limits count bytes, not UTF-8 characters.
int32_t qv_StrLenA(const char* s) { return q::len(s); }
char* qv_StrCopyA(char* dst, const char* src) { return q::copy(dst, src); }
char* qv_StrNCopyA(char* dst, const char* src, uint32_t n) { return q::ncopy(dst, src, n); }
char* qv_StrAppendA(char* dst, const char* src) { return q::append(dst, src); }
int32_t qv_StrCompareA(const char* a, const char* b) { return q::compare(a, b); }
// fold is applied to each byte, so a character encoded in several bytes is compared byte by byte.
int32_t qv_StrICompareA(const char* a, const char* b) { return q::icompare(a, b); }
void qv_StrLowerA(char* s) { q::lower(s); }
void qv_StrUpperA(char* s) { q::upperAll(s); }
// c is compared after conversion to char, so it matches one byte, never a sequence of several
// bytes.
char* qv_StrGetCharA(const char* s, int32_t c) { return q::getChar(s, c); }
char* qv_StrGetLastCharA(const char* s, int32_t c) { return q::getLastChar(s, c); }
// size counts bytes. A cut can fall inside a character encoded in several bytes.
const char* qv_StrSetTextA(char* dst, const char* src, int32_t size)
{
    return q::setText(dst, src, size);
}
void qv_StrRmLeadEndSpacesA(char* s) { q::trim(s); }
// Reverses byte by byte, so a character encoded in several bytes also has its bytes reversed.
void qv_StrReverseA(const char* src, char* dst) { q::reverse(src, dst); }
// max counts bytes, and delimiters are single bytes.
const char* qv_StrGetWordA(const char* src, char* dst, uint32_t max,
                              const char* delimiters)
{
    return q::getWord(src, dst, max, delimiters);
}

// As in the UTF-16 file, each plain name is an alias of the qv_ function, with one body.
QV_SECOND_NAME(int32_t, StrLenA, (const char*), qv_StrLenA);
QV_SECOND_NAME(char*, StrCopyA, (char*, const char*), qv_StrCopyA);
QV_SECOND_NAME(char*, StrNCopyA, (char*, const char*, uint32_t), qv_StrNCopyA);
QV_SECOND_NAME(char*, StrAppendA, (char*, const char*), qv_StrAppendA);
QV_SECOND_NAME(int32_t, StrCompareA, (const char*, const char*), qv_StrCompareA);
QV_SECOND_NAME(int32_t, StrICompareA, (const char*, const char*), qv_StrICompareA);
QV_SECOND_NAME(void, StrLowerA, (char*), qv_StrLowerA);
QV_SECOND_NAME(void, StrUpperA, (char*), qv_StrUpperA);
QV_SECOND_NAME(char*, StrGetCharA, (const char*, int32_t), qv_StrGetCharA);
QV_SECOND_NAME(char*, StrGetLastCharA, (const char*, int32_t), qv_StrGetLastCharA);
QV_SECOND_NAME(const char*, StrSetTextA, (char*, const char*, int32_t), qv_StrSetTextA);
QV_SECOND_NAME(void, StrRmLeadEndSpacesA, (char*), qv_StrRmLeadEndSpacesA);
QV_SECOND_NAME(void, StrReverseA, (const char*, char*), qv_StrReverseA);
QV_SECOND_NAME(const char*, StrGetWordA, (const char*, char*, uint32_t, const char*),
               qv_StrGetWordA);

}  // extern "C"

// Byte counts are the unit counts here, since sizeof(char) is 1. The result is a new qv_Malloc
// block.
char* qv_ConcatStrA(const char* a, const char* b, int32_t extra)
{
    return q::concat(a, b, extra);
}

// The returned pointer replaces a on success.
char* qv_ReConcatStrA(char* a, const char* b, int32_t extra)
{
    return q::reconcat(a, b, extra);
}

void qv_StrRmSpacesA(char* s) { q::removeSpaces(s); }
// Strips every leading and trailing '"' byte.
char* qv_StrRmLeadEndQuoteA(char* s) { return q::trimQuotes(s); }
void qv_RemoveDN_SeparatorsA(char* s) { q::removeDNSeparators(s); }
void qv_RemoveDN_WhiteSpacesA(char* s) { q::removeDNWhiteSpaces(s); }
// The search runs from the end and folds each byte.
char* qv_StrReverseFindSubStrA(const char* s, const char* sub)
{
    return q::reverseFind(s, sub);
}
void qv_StrReverseCopyA(char* dst, const char* src) { q::reverseCopy(dst, src); }
