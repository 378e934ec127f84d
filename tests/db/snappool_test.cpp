// The snapshot pool of a workspace record on a SQLite database: loading by node command, counting
// uses, eviction by order of use (21 loads within one second), the row-name index, reloading and
// releasing everything.
#include "tests/db/browse_fixture.h"

#include <vector>

namespace {

using browsetest::EntryPtr;
using browsetest::FreshDb;
using browsetest::Kind;
using browsetest::setField;
using dbtest::u8;

class SnapPoolTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        // The function-local static builds the database once per test process, so every test in
        // this suite shares it. The recursive query stops when x reaches 30, so numbers holds 1 to
        // 30.
        static FreshDb db = [] {
            FreshDb made = browsetest::freshDb(Kind::Sqlite, "dbbrowse_pool");
            made.exec("CREATE TABLE numbers(n INTEGER);\n"
                      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 30)"
                      " INSERT INTO numbers SELECT x FROM c;\n");
            return made;
        }();
        // The record gets no host, and only its user connection is set, so the pool runs with
        // whatever limits qvw_Init gives a record without a host.
        qvw_Init(&record, nullptr);
        record.userConnection = browsetest::connect(db);
        ASSERT_NE(record.userConnection, 0);
        node = qvwt_NewNode(nullptr, 0, -1, sizeof(ViewTreeNode));
        // Entry k lists the numbers up to k.
        for (int32_t k = 1; k <= 22; ++k) {
            EntryPtr entry = browsetest::sqlEntry(k);
            setField(entry->Name, u"Num");
            setField(entry->OutputFields, u"n");
            setField(entry->Tables, u"numbers");
            setField(entry->DisplayColumns, u"n");
            setField(entry->KeyColumns, u"n");
            // The filter makes entry k return exactly k rows. For example, entry 21 gives n <= 21
            // and so 21 rows, which is how the tests tell snapshots apart by their row count.
            std::u16string filter = u"n <= " + dbtest::u16(std::to_string(k));
            setField(entry->WhereClauseFilter, filter.c_str());
            setField(entry->AdditionalClauses, u"ORDER BY n");
            entries.push_back(std::move(entry));
        }
    }
    void TearDown() override
    {
        qvw_Release(&record);
        qvwt_ReleaseNode(node);
        DbTest::TearDown();
    }
    // k is 1-based, so get(3) uses entries[2]. Every call goes through the one shared node with
    // '"' as the quote character, and each successful call counts as one more use of that
    // snapshot.
    SnapShot* get(int32_t k, int32_t* leaf = nullptr)
    {
        return qv_SnapPoolGetSnapShot(pool(), &record, node, entries[size_t(k - 1)].get(), leaf, 0,
                                      u'"');
    }
    SnapShot* release(int32_t k)
    {
        // This returns the entry's pooled snapshot while one is loaded and nullptr otherwise,
        // whatever its use count, as the checks below rely on.
        return qv_SnapPoolReleaseSnapShot(pool(), node, entries[size_t(k - 1)].get());
    }
    SnapPoolInfo* pool() { return &record.snapPool; }

    Workspace record{};
    ViewTreeNode* node = nullptr;
    std::vector<EntryPtr> entries;
};

TEST_F(SnapPoolTest, LoadsOnceAndCountsItsUsers)
{
    int32_t leaf = 7;
    SnapShot* first = get(3, &leaf);
    ASSERT_NE(first, nullptr) << u8(qv_SQLErrorText(1));
    // The leaf value goes in as 7 and comes back as 0, so the call writes it on a first load.
    EXPECT_EQ(leaf, 0);
    EXPECT_EQ(qv_SnapShotGetNbRows(first), 3);
    // The second request returns the same pointer and raises the use count to two. It loads
    // nothing new, so both counts stay at 1.
    EXPECT_EQ(get(3), first) << "the pooled snapshot is handed out again";
    EXPECT_EQ(pool()->loadedCount, 1);
    EXPECT_EQ(pool()->entryCount, 1);

    // Released twice, the snapshot is unused; a reload then unloads it at once.
    EXPECT_EQ(release(3), first);
    // One of the two uses is still held, so the reload leaves the snapshot in place and reports 0.
    EXPECT_EQ(qv_SnapPoolReloadSnapShot(pool(), node, entries[2].get(), 0), 0) << "still in use";
    EXPECT_EQ(release(3), first);
    EXPECT_EQ(release(3), first) << "the count does not go below 0";
    // The use count is now at zero, so the reload unloads the snapshot and returns 1.
    EXPECT_EQ(qv_SnapPoolReloadSnapShot(pool(), node, entries[2].get(), 0), 1);
    EXPECT_EQ(pool()->loadedCount, 0);
    EXPECT_EQ(release(3), nullptr) << "not loaded";
    // Reloading an entry that is not loaded also returns 1, whether the flag is 5 or the entry was
    // never requested.
    EXPECT_EQ(qv_SnapPoolReloadSnapShot(pool(), node, entries[2].get(), 5), 1);
    EXPECT_EQ(release(9), nullptr) << "no such element";
    EXPECT_EQ(qv_SnapPoolReloadSnapShot(pool(), node, entries[8].get(), 0), 1);

    ASSERT_NE(get(3), nullptr) << "loaded again on the next request";
    EXPECT_EQ(pool()->loadedCount, 1);

    // An entry without a statement gives nothing and leaves nothing loaded.
    EntryPtr empty = browsetest::sqlEntry(99);
    EXPECT_EQ(qv_SnapPoolGetSnapShot(pool(), &record, node, empty.get(), nullptr, 0, u'"'),
              nullptr);
    // The failed request did not disturb the snapshot already loaded for entry 3.
    EXPECT_EQ(pool()->loadedCount, 1);
}

TEST_F(SnapPoolTest, TheTwentyFirstLoadEvictsTheOldestUnusedOnes)
{
    for (int32_t k = 1; k <= 20; ++k) {
        ASSERT_NE(get(k), nullptr) << k;
        release(k);
    }
    EXPECT_EQ(pool()->loadedCount, 20);
    // All 21 loads fall within a second or two: only the order of use can tell them apart.
    SnapShot* newest = get(21);
    ASSERT_NE(newest, nullptr);
    // Loading entry 21 took the pool past twenty loaded snapshots, and it dropped the least
    // recently used ones. Entries 1 to 12 went, which leaves 13 to 20 plus the new 21: nine in
    // all.
    EXPECT_EQ(pool()->loadedCount, 9);
    EXPECT_EQ(pool()->entryCount, 9);
    for (int32_t k = 1; k <= 12; ++k)
        EXPECT_EQ(release(k), nullptr) << k << " was evicted";
    for (int32_t k = 13; k <= 20; ++k)
        EXPECT_NE(release(k), nullptr) << k << " stays";
    EXPECT_EQ(release(21), newest);
    // Entry 21 filters on n <= 21, so its snapshot has 21 rows.
    EXPECT_EQ(qv_SnapShotGetNbRows(newest), 21);
}

TEST_F(SnapPoolTest, ASnapshotInUseStopsEviction)
{
    // Entry 1 is the first snapshot used and is held until after the loop.
    ASSERT_NE(get(1), nullptr);  // kept in use: the oldest of all
    for (int32_t k = 2; k <= 21; ++k) {
        ASSERT_NE(get(k), nullptr) << k;
        release(k);
    }
    // With the oldest snapshot still in use, no eviction happens, so all 21 stay loaded, one more
    // than the twenty that set off eviction in the previous test.
    EXPECT_EQ(pool()->loadedCount, 21);
    // Once it is released, the next load evicts down to nine.
    release(1);
    ASSERT_NE(get(22), nullptr);
    // Entry 1 is now unused, so this load evicts just as in the previous test and leaves nine
    // snapshots.
    EXPECT_EQ(pool()->loadedCount, 9);
}

TEST_F(SnapPoolTest, RowsAreFoundByTheirRelativeNames)
{
    SnapShot* snapshot = get(5);
    ASSERT_NE(snapshot, nullptr);
    // The name is built from row 4 of entry 5's five-row snapshot, and the pool's index must map
    // it back to that row.
    browsetest::HeapText rdn(qv_BuildRdnFromSnapShot(entries[4].get(), snapshot, 4));
    ASSERT_NE(rdn, nullptr);
    SnapPoolRdn* pair = qv_SnapPoolGetSnapShotRdnEntry(pool(), node, entries[4].get(), rdn.get());
    ASSERT_NE(pair, nullptr) << u8(rdn.get());
    EXPECT_EQ(pair->row, 4);
    EXPECT_EQ(qv_SnapPoolGetSnapShotRdnEntry(pool(), node, entries[4].get(), u"Num=77"), nullptr);
    // Entry 6 was never loaded, so even a valid row name finds nothing under it.
    EXPECT_EQ(qv_SnapPoolGetSnapShotRdnEntry(pool(), node, entries[5].get(), rdn.get()), nullptr);

    // Releasing everything clears both counts and frees the entry list, and after that a request
    // with no pool gets nullptr.
    qv_SnapPoolReleaseAllSnapShots(pool());
    EXPECT_EQ(pool()->loadedCount, 0);
    EXPECT_EQ(pool()->entryCount, 0);
    EXPECT_EQ(pool()->entries, nullptr);
    EXPECT_EQ(qv_SnapPoolGetSnapShot(nullptr, &record, node, entries[0].get(), nullptr, 0, u'"'),
              nullptr);
}

}  // namespace
