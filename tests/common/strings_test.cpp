/*
 * Exercises the library's wide (char16_t) and narrow (char) string helpers through table-driven
 * gtest cases: comparison and case folding, bounded copies, character and word search, trimming,
 * distinguished-name edits and heap concatenation. Each table row pairs an input with its expected
 * outputs, and the loops run the rows through the plain and the qv_-prefixed names alike. Most
 * helpers work in place, so each check gets its own copy of the input. Strings the library
 * allocates are held by a unique_ptr whose deleter calls qv_Free, or are freed by hand with
 * qv_Free.
 */
#include "common/qvs_common.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Deleter that hands memory back through qv_Free, so strings allocated by qv_ConcatStr and its kin
// go back to the allocator that made them.
struct HeapFree {
    void operator()(void* p) const { qv_Free(p); }
};
// Owning pointer for a library-allocated buffer; release() hands ownership on, as the narrow
// concatenation below does.
template <typename T>
using Heap = std::unique_ptr<T, HeapFree>;

}  // namespace

// Each pair of export names is one function.
TEST(Strings, BothExportNamesAreOneFunction)
{
    // Comparing the two addresses shows that both names reach one entry point, not merely two
    // functions that behave alike.
    EXPECT_EQ(reinterpret_cast<void*>(&StrLen), reinterpret_cast<void*>(&qv_StrLen));
    EXPECT_EQ(reinterpret_cast<void*>(&StrICompareA), reinterpret_cast<void*>(&qv_StrICompareA));
    EXPECT_EQ(reinterpret_cast<void*>(&StrGetWord), reinterpret_cast<void*>(&qv_StrGetWord));
    EXPECT_EQ(reinterpret_cast<void*>(&StrRmLeadEndSpacesA),
              reinterpret_cast<void*>(&qv_StrRmLeadEndSpacesA));
}

// The comparisons return exactly -1, 0 or 1. A null pointer orders before every string, even the
// empty one, and two nulls are equal.
TEST(Strings, ComparisonsOrderNullAndUnits)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        // Expected result of StrCompare, which is case-sensitive.
        int32_t cmp;
        // Expected result of qv_StrICompare, which folds case.
        int32_t icmp;
    } wide[] = {
        {nullptr, nullptr, 0, 0},
        {nullptr, u"", -1, -1},
        {u"", nullptr, 1, 1},
        {u"a", u"\u00E9", -1, -1},    // units compare unsigned: 0xE9 after 'a'
        {u"abc", u"ABC", 1, 0},
        {u"ab", u"abc", -1, -1},
        {u"\u00C9t\u00C9", u"\u00E9t\u00E9", -1, 0},  // Latin-1 letters fold
        {u"\u03A3\u039F\u03A6", u"\u03C3\u03BF\u03C6", -1, 0},  // so do Greek ones
        {u"\u03C2", u"\u03C3", -1, 0},  // final sigma folds to sigma
        {u"\uFF21", u"\uFF41", -1, -1},  // full-width letters are outside the fold
        {u"[", u"a", -1, -1},  // '[' sorts before 'a' also folded (no upper-casing)
    };
    for (const Case& c : wide) {
        EXPECT_EQ(StrCompare(c.a, c.b), c.cmp);
        EXPECT_EQ(qv_StrICompare(c.a, c.b), c.icmp);
    }

    // The narrow table shows the opposite sign convention: chars compare as signed, so the byte
    // 0xE9 is negative and sorts before 'a'.
    struct CaseA {
        const char* a;
        const char* b;
        int32_t cmp;
        int32_t icmp;
    } narrow[] = {
        {nullptr, nullptr, 0, 0},
        {nullptr, "", -1, -1},
        {"a", "\xE9", 1, 1},  // bytes compare signed: 0xE9 before 'a'
        {"ABC", "abc", -1, 0},
        {"\xC3\x89", "\xC3\xA9", -1, -1},  // 8-bit text folds ASCII letters only
    };
    for (const CaseA& c : narrow) {
        EXPECT_EQ(StrCompareA(c.a, c.b), c.cmp) << c.a;
        EXPECT_EQ(StrICompareA(c.a, c.b), c.icmp) << c.a;
    }
}

// The wide functions map Latin-1 and Cyrillic letters, including ÿ (U+00FF) to Ÿ (U+0178), which
// lies outside Latin-1. The narrow functions change ASCII letters only and leave the UTF-8 bytes
// of ä as they were.
TEST(Strings, CaseChangesInPlace)
{
    char16_t w[] = u"Ab\u00C4\u00F6\u0178\u0416z";
    StrLower(w);
    EXPECT_EQ(std::u16string(w), u"ab\u00E4\u00F6\u00FF\u0436z");
    StrUpper(w);
    EXPECT_EQ(std::u16string(w), u"AB\u00C4\u00D6\u0178\u0416Z");
    char a[] = "Ab\xC3\xA4z";
    StrUpperA(a);
    EXPECT_STREQ(a, "AB\xC3\xA4Z");
    StrLowerA(a);
    EXPECT_STREQ(a, "ab\xC3\xA4z");
    // A null pointer is accepted, and the call simply returns.
    StrLower(nullptr);
    StrUpperA(nullptr);
}

// StrNCopy behaves like strncpy. It writes exactly n units with no terminator when the source is
// at least n long, and pads with zeros when n is larger: "abcde" with n = 8 leaves dst[8] as '#'.
// A null source returns dst, and a null destination returns null.
TEST(Strings, CopiesAndBoundedCopies)
{
    char16_t dst[10];
    std::fill(std::begin(dst), std::end(dst), u'#');
    EXPECT_EQ(StrNCopy(dst, u"abcde", 5), dst);
    EXPECT_EQ(std::u16string(dst, 6), u"abcde#");  // exactly five, no terminator
    StrNCopy(dst, u"abcde", 8);
    EXPECT_EQ(std::u16string(dst, 9), std::u16string(u"abcde\0\0\0#", 9));
    EXPECT_EQ(StrNCopy(dst, nullptr, 3), dst);
    EXPECT_EQ(StrCopy(nullptr, u"x"), nullptr);

    // StrSetText treats size as the buffer's capacity including the terminator. It copies at most
    // size - 1 units and returns the source position where copying stopped. For example, size 4 on
    // "abcdef" writes "abc" and returns src + 3, while size 7 copies everything and returns src +
    // 7, one past the terminator. A size of 0 or less leaves dst untouched and returns src.
    struct Case {
        int32_t size;
        const char16_t* src;
        std::u16string written;   // what dst holds afterwards ("#" = untouched)
        int returned;             // offset into src; -1 NULL, -2 src itself
    } cases[] = {
        {4, u"abcdef", u"abc", 3},
        {7, u"abcdef", u"abcdef", 7},
        {6, u"abcdef", u"abcde", 5},
        {0, u"abcdef", u"#", -2},
        {-3, u"abcdef", u"#", -2},
        {4, nullptr, u"#", -1},
        {1, u"abc", u"", 0},
    };
    for (const Case& c : cases) {
        // The buffer starts as "#", so an untouched buffer reads back as "#".
        char16_t out[8] = {u'#', 0};
        const char16_t* r = StrSetText(out, c.src, c.size);
        EXPECT_EQ(std::u16string(out), c.written) << c.size;
        if (c.returned == -1)
            EXPECT_EQ(r, nullptr);
        else if (c.returned == -2)
            EXPECT_EQ(r, c.src);
        else
            EXPECT_EQ(r, c.src + c.returned) << c.size;
    }
    char out8[4];
    // The comma operator makes the call first and then hands out8 to the check.
    EXPECT_STREQ((StrSetTextA(out8, "abcdef", 4), out8), "abc");

    char16_t app[12] = u"ab";
    // qv_StrAppend returns its destination, and a null source leaves the destination unchanged.
    EXPECT_EQ(qv_StrAppend(app, u"cd"), app);
    EXPECT_EQ(std::u16string(app), u"abcd");
    qv_StrAppend(app, nullptr);
    EXPECT_EQ(std::u16string(app), u"abcd");
}

// Searching for the terminator itself differs between the two directions: the forward search
// returns null, while the backward search returns the terminator's address.
TEST(Strings, CharacterSearch)
{
    const char16_t* s = u"a,b,c";
    EXPECT_EQ(StrGetChar(s, u','), s + 1);
    EXPECT_EQ(StrGetLastChar(s, u','), s + 3);
    EXPECT_EQ(StrGetChar(s, 0), nullptr);
    EXPECT_EQ(StrGetLastChar(s, 0), s + 5);  // the terminator takes part
    EXPECT_EQ(StrGetChar(u"", u'a'), nullptr);
    EXPECT_EQ(StrGetLastChar(nullptr, u'a'), nullptr);
    const char* a = "x.y.z";
    EXPECT_EQ(StrGetCharA(a, '.'), a + 1);
    EXPECT_EQ(StrGetLastCharA(a, '.'), a + 3);
    EXPECT_EQ(StrGetCharA(a, '?'), nullptr);
}

// White space here covers tab, CR, LF, space and the ideographic space U+3000, but not the
// no-break space U+00A0. Quote removal drops a leading quote and a trailing quote, so a lone quote
// becomes empty and inner quotes stay. qv_StrRmSpaces removes white space anywhere in the text.
TEST(Strings, TrimmingAndRemoving)
{
    struct Case {
        std::u16string in;
        std::u16string trimmed;
        std::u16string unquoted;
        std::u16string noSpaces;
    } cases[] = {
        {u"  a b  ", u"a b", u"  a b  ", u"ab"},
        {u"   ", u"", u"   ", u""},
        {u"\t\r\n x\u3000", u"x", u"\t\r\n x\u3000", u"x"},
        {u"\"\"", u"\"\"", u"", u"\"\""},
        {u"\"a\"b\"", u"\"a\"b\"", u"a\"b", u"\"a\"b\""},
        {u"\"", u"\"", u"", u"\""},
        {u"\u00A0a\u00A0", u"\u00A0a\u00A0", u"\u00A0a\u00A0", u"\u00A0a\u00A0"},  // no-break space is not white space
        {u"", u"", u"", u""},
    };
    // Each function gets its own copy of the input. Reading back through c_str() stops at the new
    // terminator, because the std::u16string keeps its old length.
    for (const Case& c : cases) {
        std::u16string t = c.in;
        StrRmLeadEndSpaces(t.data());
        EXPECT_EQ(std::u16string(t.c_str()), c.trimmed);
        std::u16string q = c.in;
        EXPECT_EQ(qv_StrRmLeadEndQuote(q.data()), q.data());
        EXPECT_EQ(std::u16string(q.c_str()), c.unquoted);
        std::u16string r = c.in;
        qv_StrRmSpaces(r.data());
        EXPECT_EQ(std::u16string(r.c_str()), c.noSpaces);
    }
    char a[] = " \t x y \n";
    StrRmLeadEndSpacesA(a);
    EXPECT_STREQ(a, "x y");
    char b[] = "\"\"";
    EXPECT_STREQ(qv_StrRmLeadEndQuoteA(b), "");
    EXPECT_EQ(qv_StrRmLeadEndQuote(nullptr), nullptr);
}

// StrGetWord skips leading delimiters and copies at most max units of the word, so a limit of 2
// gives "ab" from "abc". It returns the delimiter or terminator that ends the whole word, not the
// point where copying stopped. When no word is left, it returns null and empties the output. A max
// of 0 copies the whole word, and null delimiters take the whole text as the word.
TEST(Strings, WordExtraction)
{
    const char16_t* src = u" , abc,def";
    char16_t word[8];
    const char16_t* end = StrGetWord(src, word, 2, u", ");
    EXPECT_EQ(std::u16string(word), u"ab");
    EXPECT_EQ(end, src + 6);  // the comma after abc
    end = StrGetWord(end, word, 2, u", ");
    EXPECT_EQ(std::u16string(word), u"de");
    EXPECT_EQ(end, src + 10);  // the terminator
    EXPECT_EQ(StrGetWord(end, word, 2, u", "), nullptr);
    EXPECT_EQ(std::u16string(word), u"");

    char16_t whole[16];
    EXPECT_EQ(*StrGetWord(u"  hello world", whole, 0, u" "), u' ');
    EXPECT_EQ(std::u16string(whole), u"hello");
    const char16_t* abc = u"abc";
    EXPECT_EQ(StrGetWord(abc, whole, 0, nullptr), abc + 3);  // no delimiters: the whole text
    EXPECT_EQ(std::u16string(whole), u"abc");
    EXPECT_EQ(StrGetWord(nullptr, whole, 0, u" "), nullptr);
    EXPECT_EQ(std::u16string(whole), u"");

    char w8[4];
    const char* s8 = ";;xy;z";
    // Trace: the two ';' are skipped, "xy" ends at index 4, and the limit of 3 is not reached.
    EXPECT_EQ(StrGetWordA(s8, w8, 3, ";"), s8 + 4);
    EXPECT_STREQ(w8, "xy");
}

// The reverse search ignores case and returns the last match: "BC" in "abcabc" is found at index
// 4. An empty or longer pattern gives null.
TEST(Strings, ReverseFindAndReverseCopies)
{
    const char16_t* s = u"abcabc";
    EXPECT_EQ(qv_StrReverseFindSubStr(s, u"BC"), s + 4);
    EXPECT_EQ(qv_StrReverseFindSubStr(s, u"CA"), s + 2);
    EXPECT_EQ(qv_StrReverseFindSubStr(s, u"abcabc"), s);
    EXPECT_EQ(qv_StrReverseFindSubStr(s, u"abcabcd"), nullptr);
    EXPECT_EQ(qv_StrReverseFindSubStr(s, u""), nullptr);
    EXPECT_EQ(qv_StrReverseFindSubStr(nullptr, u"a"), nullptr);
    const char* a = "abcabc";
    EXPECT_EQ(qv_StrReverseFindSubStrA(a, "BC"), a + 4);
    EXPECT_EQ(qv_StrReverseFindSubStrA(a, "Ab"), a + 3);

    char16_t rev[8];
    StrReverse(u"abc", rev);
    EXPECT_EQ(std::u16string(rev), u"cba");
    StrReverse(u"", rev);
    EXPECT_EQ(std::u16string(rev), u"");

    // Shifting a text right inside its own buffer.
    char16_t buf[12] = u"abcdef";
    // The copy runs from the terminator backwards, so a destination that overlaps the source to
    // its right still receives the whole text: "abcdef" copied to buf + 2 gives "ababcdef".
    qv_StrReverseCopy(buf + 2, buf);
    EXPECT_EQ(std::u16string(buf), u"ababcdef");
    char buf8[12] = "xyz";
    qv_StrReverseCopyA(buf8 + 1, buf8);
    EXPECT_STREQ(buf8, "xxyz");

    unsigned char bytes[6] = {1, 2, 0, 0, 0, 0};
    // Copying front to back with the destination two bytes ahead re-reads bytes just written, so
    // the pair 1, 2 repeats; the call with 0 as its third argument returns null.
    EXPECT_EQ(qv_CopyBuffer(bytes + 2, bytes, 2, 2), bytes + 2);  // forward copy repeats the pattern
    EXPECT_EQ(std::vector<int>(bytes, bytes + 6), (std::vector<int>{1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(qv_CopyBuffer(bytes, bytes + 1, 0, 5), nullptr);
}

// Separator removal maps ',' and ';' to spaces and '+' to '-' without changing the length, so the
// whole string is compared. White-space removal trims the ends and the spaces around '=' and the
// separators, but keeps spaces inside values such as "John Smith".
TEST(Strings, DistinguishedNameEdits)
{
    struct Case {
        std::u16string in;
        std::u16string separators;
        std::u16string whiteSpaces;
    } cases[] = {
        {u"cn = John Smith ,  o=Acme+1; c = US ", u"cn = John Smith    o=Acme-1  c = US ",
         u"cn=John Smith,o=Acme+1;c=US"},
        {u"   ", u"   ", u""},
        {u"a b", u"a b", u"a b"},
    };
    for (const Case& c : cases) {
        std::u16string s = c.in;
        qv_RemoveDN_Separators(s.data());
        EXPECT_EQ(s, c.separators);
        std::u16string w = c.in;
        qv_RemoveDN_WhiteSpaces(w.data());
        EXPECT_EQ(std::u16string(w.c_str()), c.whiteSpaces);
    }
    char a[] = " o = x , c = y ";
    qv_RemoveDN_WhiteSpacesA(a);
    EXPECT_STREQ(a, "o=x,c=y");
}

// qv_ConcatStr allocates the joined text plus the given number of spare units, and null inputs
// give an allocated empty string. "ab" + "cd" with 3 spare units needs 4 + 3 + 1 units, exactly
// enough for the append of "efg". qv_ReConcatStr starts from null or extends an existing heap
// string, and a negative spare count still yields the joined text.
TEST(Strings, NewHeapStrings)
{
    Heap<char16_t> empty(qv_ConcatStr(nullptr, nullptr, 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(std::u16string(empty.get()), u"");

    Heap<char16_t> ab(qv_ConcatStr(u"ab", u"cd", 3));
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(std::u16string(ab.get()), u"abcd");
    StrAppend(ab.get(), u"efg");  // the extra room is there
    EXPECT_EQ(std::u16string(ab.get()), u"abcdefg");

    char16_t* grown = qv_ReConcatStr(nullptr, u"x", 0);
    ASSERT_NE(grown, nullptr);
    grown = qv_ReConcatStr(grown, u"yz", -5);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::u16string(grown), u"xyz");
    qv_Free(grown);

    Heap<char> a(qv_ConcatStrA("a", nullptr, -1));
    EXPECT_STREQ(a.get(), "a");
    // release() keeps the unique_ptr from freeing the buffer that qv_ReConcatStrA now owns; its
    // result is freed by hand below.
    char* b = qv_ReConcatStrA(a.release(), "bc", 0);
    EXPECT_STREQ(b, "abc");
    qv_Free(b);
}

// Lengths count code units: the UTF-8 é counts as 2 bytes, and an emoji outside the BMP counts as
// 2 UTF-16 units.
TEST(Strings, LengthsAndNull)
{
    EXPECT_EQ(StrLen(nullptr), 0);
    EXPECT_EQ(qv_StrLen(u"abc"), 3);
    EXPECT_EQ(StrLenA("\xC3\xA9"), 2);  // bytes
    EXPECT_EQ(qv_StrLen(u"\U0001F600"), 2);  // code units
}
