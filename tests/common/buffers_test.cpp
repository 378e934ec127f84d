// Global-memory buffers: allocation through the handle table, resizing across the 65,535-byte
// bound, forward copies, and the two small text functions.
#include "common/qvs_common.h"

#include "platform/globalmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// True when every byte in [from, to) is zero; an empty range counts as all zero.
bool allZero(const unsigned char* p, size_t from, size_t to)
{
    return std::all_of(p + from, p + to, [](unsigned char c) { return c == 0; });
}

// A buffer of n bytes holding 1, 2, 3 ... (mod 251).
unsigned char* filled(uint32_t n)
{
    // Values start at 1, so no filled byte is zero and allZero can tell kept bytes from the zeroed
    // rest; mod 251 keeps each value within a byte.
    auto* p = static_cast<unsigned char*>(AllocateMemory(n));
    for (uint32_t i = 0; i < n; ++i)
        p[i] = static_cast<unsigned char>(i % 251 + 1);
    return p;
}

TEST(Buffers, AllocateGivesZeroFilledBlocksOfTheHandleTable)
{
    // Both allocators face the same checks: zeroed contents, a handle found from the address, the
    // requested size, no handle after FreeMemory, and NULL for a size of zero.
    for (void* (*allocate)(uint32_t) : {AllocateMemory, AllocateSharedMemory}) {
        auto* p = static_cast<unsigned char*>(allocate(300));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(allZero(p, 0, 300));
        HGLOBAL h = platform::globalHandle(p);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(platform::globalSize(h), 300u);
        FreeMemory(p);
        EXPECT_EQ(platform::globalHandle(p), nullptr);
        EXPECT_EQ(allocate(0), nullptr);
    }
}

TEST(Buffers, ForeignAddressesAreIgnored)
{
    // Only the first byte is set to 7, which lets the next checks show that FreeMemory left stack
    // memory untouched.
    unsigned char stack[16] = {7};
    FreeMemory(stack);
    FreeMemory(nullptr);
    EXPECT_EQ(stack[0], 7);
    EXPECT_EQ(ReAllocateMemory(stack, 16, 32), nullptr);
    EXPECT_EQ(ReAllocateMemory(stack, 16, 70000), nullptr);
    EXPECT_EQ(ReAllocateMemory(nullptr, 0, 32), nullptr);
    auto* p = static_cast<unsigned char*>(AllocateMemory(32));
    EXPECT_EQ(ReAllocateMemory(p + 1, 16, 32), nullptr) << "an address inside a block is not a buffer";
    FreeMemory(p + 1);
    // Freeing an address inside a block does nothing: the block keeps its handle until it is freed
    // through its own start.
    EXPECT_NE(platform::globalHandle(p), nullptr);
    FreeMemory(p);
}

TEST(Buffers, ReAllocateAcrossThe65535ByteBound)
{
    struct Case {
        const char* name;
        uint32_t oldSize, oldLength, newLength;
        bool movesToANewBuffer;
    } cases[] = {
        {"small grows in place", 100, 100, 200, false},
        {"small shrinks", 300, 300, 100, false},
        {"just below the bound", 100, 100, 65534, false},
        {"at the bound", 100, 100, 65535, true},
        {"above the bound", 100, 100, 70000, true},
        {"huge shrinks into a new buffer", 70000, 70000, 66000, true},
        {"old length beyond the old buffer", 100, 5000, 70000, true},
        {"old length beyond the new length", 80000, 80000, 66000, true},
    };
    // Each result must have a handle sized newLength that is locked exactly once. When
    // movesToANewBuffer is set, it must also be a new address, and the old address must have lost
    // its handle.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char* old = filled(c.oldSize);
        auto* p = static_cast<unsigned char*>(ReAllocateMemory(old, c.oldLength, c.newLength));
        ASSERT_NE(p, nullptr);
        HGLOBAL h = platform::globalHandle(p);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(platform::globalSize(h), c.newLength);
        EXPECT_EQ(platform::globalLockCount(h), 1u) << "the buffer stays locked once";
        if (c.movesToANewBuffer) {
            EXPECT_NE(p, old);
            EXPECT_EQ(platform::globalHandle(old), nullptr) << "the old buffer is freed";
        }
        // For "old length beyond the old buffer", min(100, 5000, 70000) = 100, so only the bytes
        // the old buffer really held are expected back.
        const uint32_t kept = std::min({c.oldSize, c.oldLength, c.newLength});
        for (uint32_t i = 0; i < kept; ++i)
            ASSERT_EQ(p[i], i % 251 + 1) << i;
        EXPECT_TRUE(allZero(p, kept, c.newLength)) << "the rest is zero";
        FreeMemory(p);
    }
}

TEST(Buffers, ReAllocateToZeroKeepsTheOldBuffer)
{
    unsigned char* p = filled(10);
    // A new length of zero returns NULL and leaves the old buffer filled and still locked once.
    EXPECT_EQ(ReAllocateMemory(p, 10, 0), nullptr);
    EXPECT_EQ(p[9], 10);
    EXPECT_EQ(platform::globalLockCount(platform::globalHandle(p)), 1u);
    FreeMemory(p);
}

TEST(Buffers, CopiesRunForwardAndRefuseEmptyCounts)
{
    unsigned char src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char dst[8] = {};
    // The two counts multiply into bytes: 2 and 3 copy six bytes below, and a zero in either one
    // copies nothing and returns NULL.
    EXPECT_EQ(CopyBuffer(dst, src, 4, 0), nullptr);
    EXPECT_EQ(CopyBuffer(dst, src, 0, 4), nullptr);
    EXPECT_EQ(dst[0], 0) << "nothing copied";
    EXPECT_EQ(CopyBuffer(dst, src, 2, 3), dst);
    EXPECT_EQ(std::vector<int>(dst, dst + 8), std::vector<int>({1, 2, 3, 4, 5, 6, 0, 0}));
    EXPECT_EQ(CopyHugeBuffer(dst, src, 0), nullptr);
    EXPECT_EQ(CopySmallBuffer(dst + 6, src + 6, 2), dst + 6);
    EXPECT_EQ(dst[7], 8);

    // Byte by byte from the front: a destination one byte above the source repeats its first byte.
    unsigned char run[6] = {9, 1, 2, 3, 4, 5};
    // The copy runs from the front, so each written byte is read again as the next source, and 9
    // ends up filling the array.
    CopyHugeBuffer(run + 1, run, 5);
    EXPECT_EQ(std::vector<int>(run, run + 6), std::vector<int>({9, 9, 9, 9, 9, 9}));

    // InitBuffer zeroes exactly its count; a NULL address or a zero count leaves memory untouched.
    InitBuffer(dst, 3);
    EXPECT_EQ(std::vector<int>(dst, dst + 4), std::vector<int>({0, 0, 0, 4}));
    InitBuffer(nullptr, 3);
    InitBuffer(dst + 3, 0);
    EXPECT_EQ(dst[3], 4);
}

TEST(BufferText, StrToWordCountsOtherCharactersAsZeroAndWraps)
{
    struct Case {
        const char16_t* text;
        uint16_t expected;
    } cases[] = {
        {u"1a2", 102}, {u"65535", 65535}, {u"65536", 0}, {u"65537", 1}, {u"123456", 57920},
        {u"", 0},      {nullptr, 0},      {u"x", 0},     {u"007", 7},
    };
    // Digits accumulate in 16 bits, so 65536 wraps to 0 and 123456 to 123456 - 65536 = 57920. In
    // "1a2" the letter counts as the digit 0, giving 102.
    for (const Case& c : cases)
        EXPECT_EQ(StrToWord(c.text), c.expected) << (c.text ? std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) : "NULL");
}

TEST(BufferText, LstrchrcutLeavesOutEveryOccurrence)
{
    struct Case {
        const char16_t* source;
        char16_t cut;
        std::u16string expected;
    } cases[] = {
        {u"a,b,,c", u',', u"abc"}, {u",,,", u',', u""}, {u"abc", u'x', u"abc"}, {u"", u'a', u""}, {nullptr, u'a', u""},
    };
    for (const Case& c : cases) {
        // out starts with '#' marks, so an empty result shows that a terminator was written for
        // empty and NULL sources.
        char16_t out[16] = {u'#', u'#'};
        lstrchrcut(out, c.source, c.cut);
        EXPECT_EQ(std::u16string(out), c.expected);
    }
    char16_t inPlace[] = u"x-y-z";
    // The same buffer serves as source and destination, and the cut still gives the expected text.
    lstrchrcut(inPlace, inPlace, u'-');
    EXPECT_EQ(std::u16string(inPlace), u"xyz");
}

}  // namespace
