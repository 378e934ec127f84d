/*
 * Checks encodeCodePage and decodeCodePage between UTF-16 text and the Big5, GBK and UTF-8 code
 * pages named by the CP_ constants. When encoding, each character the page cannot hold becomes one
 * '?' (in UTF-8, the replacement character's bytes) and is counted in the optional unmapped total.
 * When decoding, a bad or cut-off byte sequence becomes U+FFFD. A code page outside these makes
 * both calls return false and empties their output.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

TEST(CodePage, EncodesBig5AndGbkAndMarksWhatTheyCannotHold)
{
    struct {
        const char* name;
        std::u16string text;
        unsigned codePage;
        std::string bytes;
        size_t unmapped;
    } const cases[] = {
        {"big5", u"神造天地", CP_BIG5, "\xAF\xAB\xB3\x79\xA4\xD1\xA6\x61", 0},
        {"gb", u"神造天地", CP_GBK, "\xC9\xF1\xD4\xEC\xCC\xEC\xB5\xD8", 0},
        // 936 is GBK, not GB2312: the traditional form is in its extension area.
        {"gbk traditional", u"創", CP_GBK, "\x84\x93", 0},
        {"big5 traditional", u"創", CP_BIG5, "\xB3\xD0", 0},
        {"emoji in big5 is one '?'", u"A\U0001F600B", CP_BIG5, "A?B", 1},
        {"emoji in gb", u"\U0001F600\U0001F600", CP_GBK, "??", 2},
        {"lone surrogate", std::u16string(u"x\xDC00y", 3), CP_BIG5, "x?y", 1},
        {"high surrogate at the end", std::u16string(u"x\xD800", 2), CP_GBK, "x?", 1},
        {"ascii passes", u"Genesis 1:1", CP_BIG5, "Genesis 1:1", 0},
        {"utf-8", u"神\U0001F600", CP_UTF8, "\xE7\xA5\x9E\xF0\x9F\x98\x80", 0},
        {"utf-8 lone surrogate", std::u16string(u"\xD800", 1), CP_UTF8, "\xEF\xBF\xBD", 1},
        {"empty", u"", CP_GBK, "", 0},
    };
    for (const auto& c : cases) {
        // The output string and the count start with junk, so the checks show that encodeCodePage
        // overwrites both rather than appending to them.
        std::string out = "stale";
        size_t unmapped = 99;
        ASSERT_TRUE(encodeCodePage(c.text, c.codePage, out, &unmapped)) << c.name;
        EXPECT_EQ(out, c.bytes) << c.name;
        EXPECT_EQ(unmapped, c.unmapped) << c.name;
    }

    // Long text with many unmapped characters exercises the growing output buffer.
    std::u16string longText;
    // Each repeat adds one character Big5 holds, which is two bytes, and one emoji, which is a
    // surrogate pair that becomes a single '?'. So 2000 repeats give 2000 × 3 bytes and 2000
    // unmapped characters.
    for (int i = 0; i < 2000; ++i)
        longText += u"神\U0001F600";
    std::string out;
    size_t unmapped = 0;
    ASSERT_TRUE(encodeCodePage(longText, CP_BIG5, out, &unmapped));
    EXPECT_EQ(unmapped, 2000u);
    EXPECT_EQ(out.size(), 2000u * 3);
    EXPECT_EQ(out.substr(0, 6), "\xAF\xAB?\xAF\xAB?");
}

// The decode cases use the same bytes as the encode table where they overlap. The cases show that
// a lead byte with no trail byte, an invalid lead byte and a stray UTF-8 continuation byte each
// turn into U+FFFD.
TEST(CodePage, DecodesAndMarksBadBytes)
{
    struct {
        const char* name;
        std::string bytes;
        unsigned codePage;
        std::u16string text;
    } const cases[] = {
        {"big5", "\xAF\xAB\xB3\x79\xA4\xD1\xA6\x61", CP_BIG5, u"神造天地"},
        {"gbk", "\xC9\xF1\xD4\xEC\x84\x93", CP_GBK, u"神造創"},
        {"lead byte cut off", "A\xAF", CP_BIG5, u"A\uFFFD"},
        {"invalid lead byte", "\xFF" "B", CP_GBK, u"\uFFFDB"},
        {"utf-8", "\xE7\xA5\x9E\x80", CP_UTF8, u"神\uFFFD"},
    };
    for (const auto& c : cases) {
        std::u16string out;
        ASSERT_TRUE(decodeCodePage(c.bytes, c.codePage, out)) << c.name;
        EXPECT_EQ(out, c.text) << c.name;
    }
}

TEST(CodePage, UnknownCodePageFails)
{
    // Both outputs start non-empty, so the checks show that a failed call clears them.
    std::string out = "x";
    std::u16string text = u"x";
    // Neither 1252 nor 437 is a page these functions handle, so both calls fail.
    EXPECT_FALSE(encodeCodePage(u"abc", 1252, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(decodeCodePage("abc", 437, text));
    EXPECT_TRUE(text.empty());
}
