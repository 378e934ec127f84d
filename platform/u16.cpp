// char16_t helpers and UTF-8 conversion.
//
// The system has one case-fold rule, used by every case-insensitive comparison (profile names,
// keys, user input): simpleFold16 maps one UTF-16 code unit to one code unit, no locale, no
// special casing (no ß -> ss, no final-sigma context, no Turkish dotless i). It covers
//   - ASCII A-Z;
//   - Latin-1 À-Þ (except ×) -> à-þ; ÿ upper-cases to Ÿ (U+0178);
//   - Latin Extended-A U+0100-U+017F: the pairs where the upper case is the even (or, in the
//     U+0139-U+0148 and U+0179-U+017E runs, the odd) code point; U+0130 İ folds to i, U+0131 ı
//     and U+017F ſ are left alone, ÿ/Ÿ as above;
//   - Greek basic U+0386-U+03AB -> U+03AC-U+03CB (with the accented capitals Ά Έ Ή Ί Ό Ύ Ώ), and
//     ς folds to σ so that words compare equal whatever the final sigma;
//   - Cyrillic basic U+0400-U+042F -> U+0430-U+045F.
// Everything else, CJK above all, folds to itself.
#include "platform/u16.h"

#include <cstring>

namespace platform {

size_t u16len(const char16_t* s)
{
    if (!s)
        return 0;
    const char16_t* p = s;
    while (*p)
        ++p;
    return size_t(p - s);
}

int u16cmp(const char16_t* a, const char16_t* b)
{
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return int(*a) - int(*b);
}

namespace {

// Latin Extended-A: true when c (in U+0100..U+017F) is the upper-case member of a pair.
bool isLatinExtAUpper(char16_t c)
{
    if ((c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E))
        return (c & 1) != 0;
    if (c == 0x0130 || c == 0x0131 || c == 0x0138 || c == 0x0149 || c == 0x017F || c == 0x0178)
        return false;
    return (c & 1) == 0;
}

}  // namespace

char16_t simpleFold16(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    if (c < 0x100)
        return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? char16_t(c + 32) : c;
    if (c <= 0x017F) {
        if (c == 0x0178)
            return 0x00FF;
        if (c == 0x0130)
            return u'i';
        return isLatinExtAUpper(c) ? char16_t(c + 1) : c;
    }
    if (c >= 0x0386 && c <= 0x03AB) {
        switch (c) {
        case 0x0386: return 0x03AC;
        case 0x0388: return 0x03AD;
        case 0x0389: return 0x03AE;
        case 0x038A: return 0x03AF;
        case 0x038C: return 0x03CC;
        case 0x038E: return 0x03CD;
        case 0x038F: return 0x03CE;
        default: break;
        }
        if (c >= 0x0391 && c != 0x03A2)
            return char16_t(c + 32);
        return c;
    }
    if (c == 0x03C2)
        return 0x03C3;
    if (c >= 0x0400 && c <= 0x040F)
        return char16_t(c + 80);
    if (c >= 0x0410 && c <= 0x042F)
        return char16_t(c + 32);
    return c;
}

char16_t simpleUpper16(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    if (c < 0x100) {
        if (c == 0xFF)
            return 0x0178;
        return (c >= 0xE0 && c <= 0xFE && c != 0xF7) ? char16_t(c - 32) : c;
    }
    if (c <= 0x017F) {
        if (c == 0x0131 || c == 0x0138 || c == 0x0149 || c == 0x017F || c == 0x0130 || c == 0x0178)
            return c;
        char16_t up = char16_t(c - 1);
        return (up >= 0x0100 && isLatinExtAUpper(up) && !isLatinExtAUpper(c)) ? up : c;
    }
    if (c >= 0x03AC && c <= 0x03CE) {
        switch (c) {
        case 0x03AC: return 0x0386;
        case 0x03AD: return 0x0388;
        case 0x03AE: return 0x0389;
        case 0x03AF: return 0x038A;
        case 0x03CC: return 0x038C;
        case 0x03CD: return 0x038E;
        case 0x03CE: return 0x038F;
        case 0x03C2: return 0x03A3;
        default: break;
        }
        if (c >= 0x03B1 && c <= 0x03CB)
            return char16_t(c - 32);
        return c;
    }
    if (c >= 0x0430 && c <= 0x044F)
        return char16_t(c - 32);
    if (c >= 0x0450 && c <= 0x045F)
        return char16_t(c - 80);
    return c;
}

int u16icmp(const char16_t* a, const char16_t* b)
{
    return u16nicmp(a, b, size_t(-1));
}

int u16nicmp(const char16_t* a, const char16_t* b, size_t n)
{
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    for (size_t i = 0; i < n; ++i) {
        char16_t ca = simpleFold16(a[i]);
        char16_t cb = simpleFold16(b[i]);
        if (ca != cb)
            return int(ca) - int(cb);
        if (!ca)
            break;
    }
    return 0;
}

char16_t* u16lcpy(char16_t* dst, const char16_t* src, size_t n)
{
    if (n == 0 || !dst)
        return dst;
    size_t i = 0;
    if (src)
        for (; i + 1 < n && src[i]; ++i)
            dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

namespace {

// A byte that is not part of a UTF-8 character: U+FFFD, or, when the text must be written back
// unchanged, the lone surrogate U+DC80 + byte (which no valid text produces).
void appendInvalid(std::u16string& out, const unsigned char* from, const unsigned char* to,
                   bool keepBytes)
{
    if (!keepBytes) {
        out.push_back(0xFFFD);
        return;
    }
    for (; from < to; ++from)
        out.push_back(char16_t(0xDC00 + *from));
}

std::u16string decodeUtf8(std::string_view s, bool keepBytes)
{
    std::u16string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            out.push_back(c);
            ++p;
            continue;
        }
        int len;
        char32_t cp;
        char32_t min;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
            min = 0x10000;
        } else {
            appendInvalid(out, p, p + 1, keepBytes);
            ++p;
            continue;
        }
        // A truncated or broken sequence counts as one bad character for its valid prefix; the
        // text resumes at the first byte that is not a continuation.
        int i = 1;
        for (; i < len && p + i < end && (p[i] & 0xC0) == 0x80; ++i)
            cp = (cp << 6) | (p[i] & 0x3F);
        if (i < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            appendInvalid(out, p, p + i, keepBytes);
            p += i;
            continue;
        }
        p += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string encodeUtf8(std::u16string_view s, bool keepBytes)
{
    std::string out;
    out.reserve(s.size() * 3);
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (keepBytes && cp >= 0xDC80 && cp <= 0xDCFF) {
            out.push_back(char(cp - 0xDC00));
            continue;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace

std::u16string fromUtf8(std::string_view s) { return decodeUtf8(s, false); }

std::string toUtf8(std::u16string_view s) { return encodeUtf8(s, false); }

std::u16string fromUtf8KeepingBytes(std::string_view s) { return decodeUtf8(s, true); }

std::string toUtf8KeepingBytes(std::u16string_view s) { return encodeUtf8(s, true); }

std::string toUtf8(const char16_t* s)
{
    return s ? toUtf8(std::u16string_view(s)) : std::string();
}

}  // namespace platform
