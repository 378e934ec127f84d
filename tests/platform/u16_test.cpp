/*
 * Checks the UTF-16 string helpers: case-insensitive comparison and the simple one-to-one case
 * mapping behind it, bounded copy and length with null inputs, and UTF-8 conversion, both lossy
 * (invalid input becomes U+FFFD) and byte-preserving for files rewritten in place.
 */
#include "platform/u16.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

struct FoldCase {
    const char* name;
    const char16_t* a;
    const char16_t* b;
    int sign;  // expected sign of u16icmp(a, b)
};

// Collapses a comparison result to -1, 0 or 1, since only its sign is checked.
int sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

// Each case is checked both ways round, so swapping the arguments must flip the sign. "Straße"
// sorts after "STRASSE" because ß is compared as one unit against s, not as ss.
TEST(U16, CaseInsensitiveComparisonFoldsTheDocumentedRanges)
{
    const FoldCase cases[] = {
        {"ascii", u"Genesis", u"GENESIS", 0},
        {"latin1", u"ÄÖÜÉÀÇÑØÞ", u"äöüéàçñøþ", 0},
        {"multiplication sign is no letter", u"×", u"÷", -1},
        {"latin extended-a even pairs", u"ĀĒĪŌŪŠŒ", u"āēīōūšœ", 0},
        {"latin extended-a odd pairs", u"ŁÓDŹ ĽŇŽ", u"łódź ľňž", 0},
        {"y diaeresis pairs across blocks", u"Ÿ", u"ÿ", 0},
        {"dotted capital I folds to i", u"İ", u"i", 0},
        {"dotless i stays apart", u"ı", u"i", 1},
        {"sharp s is not expanded", u"Straße", u"STRASSE", 1},
        {"greek with accents", u"ΆΈΉΊΌΎΏ ΣΟΦΙΑ", u"άέήίόύώ σοφια", 0},
        {"greek final sigma", u"ΛΟΓΟΣ", u"λογος", 0},
        {"cyrillic", u"ЁЛКА ЖИЗНЬ Ђ", u"ёлка жизнь ђ", 0},
        {"cjk unchanged", u"神造天地", u"神造天地", 0},
        {"orders by folded units", u"a", u"B", -1},
        {"shorter first", u"abc", u"ABCD", -1},
        {"null before text", nullptr, u"", -1},
        {"null equals null", nullptr, nullptr, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(u16icmp(c.a, c.b)), c.sign) << c.name;
        EXPECT_EQ(sign(u16icmp(c.b, c.a)), -c.sign) << c.name;
    }
    // Ordinal comparison sees 'a' (0x61) above 'B' (0x42).
    EXPECT_GT(u16cmp(u"a", u"B"), 0) << "the ordinal comparison must not fold";
    // The first 8 units, "VIEW(Gen" and "view(gen", fold equal; with 9 the longer string's 'e'
    // meets the other's end.
    EXPECT_EQ(u16nicmp(u"VIEW(Genesis)", u"view(gen", 8), 0);
    EXPECT_NE(u16nicmp(u"VIEW(Genesis)", u"view(gen", 9), 0);
}

// Walks every code unit below 0x500. Folding must be idempotent, and upper-casing a folded unit
// and folding it again must give back the same fold.
TEST(U16, UpperAndFoldAgreeOnEveryCodeUnitOfTheCoveredBlocks)
{
    for (unsigned u = 0; u < 0x500; ++u) {
        char16_t c = char16_t(u);
        char16_t f = simpleFold16(c);
        EXPECT_EQ(simpleFold16(simpleUpper16(f)), f) << std::hex << u;
        EXPECT_EQ(simpleFold16(f), f) << "fold is not idempotent at " << std::hex << u;
    }
    EXPECT_EQ(simpleUpper16(u'ÿ'), u'Ÿ');
    EXPECT_EQ(simpleUpper16(u'ς'), u'Σ');
    EXPECT_EQ(simpleUpper16(u'ň'), u'Ň');
    EXPECT_EQ(simpleUpper16(u'ŋ'), u'Ŋ');
}

// With n = 3, two units and a NUL are written and buf[3] keeps its 'x'.
TEST(U16, BoundedCopyAlwaysTerminates)
{
    char16_t buf[4] = {u'x', u'x', u'x', u'x'};
    u16lcpy(buf, u"abcdef", 3);
    EXPECT_EQ(std::u16string(buf), u"ab");
    EXPECT_EQ(buf[3], u'x');
    u16lcpy(buf, u"abcdef", 0);
    EXPECT_EQ(buf[0], u'a') << "n == 0 must write nothing";
    // A null source still writes an empty, terminated string.
    u16lcpy(buf, nullptr, 4);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(u16len(nullptr), 0u);
    EXPECT_EQ(u16len(u"神造"), 2u);
}

TEST(U16, Utf8Conversion)
{
    struct {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    } const valid[] = {
        {"ascii", "In the beginning", u"In the beginning"},
        {"cjk", "神造天地", u"神造天地"},
        {"emoji as surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"embedded nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : valid) {
        EXPECT_EQ(fromUtf8(c.utf8), c.utf16) << c.name;
        EXPECT_EQ(toUtf8(c.utf16), c.utf8) << c.name;
    }

    struct {
        const char* name;
        std::string bytes;
        std::u16string expected;
    } const invalid[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"cut at the end", "\xE7\xA5", u"\uFFFD"},
        {"cut before ascii", "\xE7\xA5x", u"\uFFFDx"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
        {"latin-1 byte", "caf\xE9", u"caf\uFFFD"},
    };
    for (const auto& c : invalid)
        EXPECT_EQ(fromUtf8(c.bytes), c.expected) << c.name;

    // A lone surrogate is written as the UTF-8 form of U+FFFD, and the following x is kept.
    EXPECT_EQ(toUtf8(std::u16string(u"\xD800x", 2)), "\xEF\xBF\xBDx") << "lone surrogate";
    EXPECT_EQ(toUtf8(static_cast<const char16_t*>(nullptr)), "");

    // Files rewritten in place keep every byte, UTF-8 or not.
    const std::string mixed = "caf\xE9 \xC0\xAF \xE7\xA5 神 \xED\xA0\x80 end\xF0";
    // Every byte, valid or not, must survive decoding and re-encoding with the byte-keeping pair.
    EXPECT_EQ(toUtf8KeepingBytes(fromUtf8KeepingBytes(mixed)), mixed);
    // The lone byte 0xE9 is carried as the low-surrogate unit 0xDCE9, which the byte-keeping
    // encoder turns back into that byte.
    EXPECT_EQ(fromUtf8KeepingBytes("\xE9"), std::u16string(1, char16_t(0xDCE9)));
}
