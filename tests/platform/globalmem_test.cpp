/*
 * Tests the handle-based block allocator. globalAlloc gives a handle, and globalLock maps it to
 * the block's address under a nested lock count. globalReAlloc resizes a block, keeping its
 * content and zeroing the new tail on GMEM_ZEROINIT, and globalHandle maps an address back to its
 * handle. globalFree returns nullptr on success and the handle itself on failure, and every call
 * refuses a freed, unknown or null handle.
 */
#include "platform/globalmem.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform;

TEST(GlobalMem, AllocZeroesOnRequestAndReallocKeepsContent)
{
    HGLOBAL h = globalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(globalSize(h), 100u);
    auto* p = static_cast<unsigned char*>(globalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(p[i], 0) << i;
    std::memset(p, 0xAB, 100);
    // Unlock returns false once the count drops to zero, which means the block is no longer
    // locked.
    EXPECT_FALSE(globalUnlock(h));

    // The handle stays the same while the block's address may change.
    ASSERT_EQ(globalReAlloc(h, 100000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(globalSize(h), 100000u);
    p = static_cast<unsigned char*>(globalLock(h));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(p[i], 0xAB) << i;
    for (int i = 100; i < 100000; ++i)
        ASSERT_EQ(p[i], 0) << i;
    EXPECT_EQ(globalHandle(p), h) << "the handle is found again from the moved address";

    // Shrinking to 10 bytes with flags 0 keeps the first bytes.
    ASSERT_EQ(globalReAlloc(h, 10, 0), h);
    EXPECT_EQ(globalSize(h), 10u);
    EXPECT_EQ(static_cast<unsigned char*>(globalLock(h))[9], 0xAB);
    EXPECT_EQ(globalFree(h), nullptr);

    HGLOBAL plain = globalAlloc(GMEM_FIXED, 16);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(globalSize(plain), 16u);
    EXPECT_NE(globalLock(plain), nullptr);
    EXPECT_EQ(globalFree(plain), nullptr);
}

TEST(GlobalMem, LockCountsNest)
{
    HGLOBAL h = globalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_NE(h, nullptr);
    void* a = globalLock(h);
    void* b = globalLock(h);
    EXPECT_EQ(a, b);
    EXPECT_EQ(globalLockCount(h), 2u);
    EXPECT_TRUE(globalUnlock(h)) << "still locked once";
    EXPECT_FALSE(globalUnlock(h)) << "now unlocked";
    EXPECT_FALSE(globalUnlock(h)) << "unlocking an unlocked block";
    EXPECT_EQ(globalLockCount(h), 0u);
    EXPECT_EQ(globalFree(h), nullptr);
}

TEST(GlobalMem, UnknownAndFreedHandlesAreRefused)
{
    HGLOBAL h = globalAlloc(GMEM_ZEROINIT, 4);
    // p is kept after the free to show that globalHandle forgets a freed block.
    void* p = globalLock(h);
    ASSERT_EQ(globalFree(h), nullptr);

    // This is a handle value that globalAlloc never returned.
    HGLOBAL forged = reinterpret_cast<HGLOBAL>(uintptr_t(0x7));
    for (HGLOBAL bad : {h, forged, HGLOBAL(nullptr)}) {
        EXPECT_EQ(globalLock(bad), nullptr);
        EXPECT_FALSE(globalUnlock(bad));
        EXPECT_EQ(globalSize(bad), 0u);
        EXPECT_EQ(globalLockCount(bad), 0u);
        EXPECT_EQ(globalReAlloc(bad, 10, 0), nullptr);
        EXPECT_EQ(globalFree(bad), bad) << "freeing twice or freeing a stranger must fail";
    }
    EXPECT_EQ(globalHandle(p), nullptr);
    int onStack = 0;
    EXPECT_EQ(globalHandle(&onStack), nullptr);
}
