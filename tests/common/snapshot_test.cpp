#include "common/qvs_common.h"

#include "platform/globalmem.h"
#include "platform/u16.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A cell to build: a text, NULL, or binary bytes held in a slot.
struct Cell {
    std::optional<std::u16string> text;
    std::vector<unsigned char> binary;
    bool isBinary = false;
};

Cell T(std::u16string s) { return Cell{std::move(s), {}, false}; }
Cell Null() { return Cell{}; }
Cell B(std::vector<unsigned char> bytes) { return Cell{std::nullopt, std::move(bytes), true}; }

struct Column {
    std::u16string name;
    uint32_t size;
};

// Builds a snapshot the way the database module's fetch loop does: the row appended, the offset
// table reserved and zeroed, then each text reserved and written, offsets relative to the row.
class Builder {
public:
    Builder(const std::vector<Column>& columns, int32_t blockSize) : block_(blockSize)
    {
        s_ = static_cast<SnapShot*>(qv_Calloc(1, sizeof(SnapShot)));
        s_->columnCount = int32_t(columns.size());
        s_->columns = static_cast<ColDesc**>(qv_Calloc(int32_t(columns.size()), sizeof(ColDesc*)));
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].name == u"<none>")
                continue;  // a column without a descriptor
            auto* d = static_cast<ColDesc*>(qv_Calloc(1, int32_t(ColDescSize(columns[i].name.size()))));
            d->sqlType = 12;
            d->columnSize = columns[i].size;
            std::memcpy(d->name, columns[i].name.c_str(), (columns[i].name.size() + 1) * sizeof(char16_t));
            s_->columns[i] = d;
        }
    }

    // Appends a row; returns false when a reservation failed.
    bool row(const std::vector<Cell>& cells)
    {
        SnapShotRow r{};
        r.block = s_->lockedBlock;
        r.rowOffset = -1;
        s_->rows = qv_EntryAdd(s_->rows, &r, sizeof r, 20);
        auto* rec = static_cast<SnapShotRow*>(qv_EntryGet(s_->rows, qv_EntryGetTotalCount(s_->rows) - 1));
        int32_t n = s_->columnCount;
        void* table = qv_GetSpace(s_, rec, 4 * n, block_);
        if (!table)
            return false;
        std::memset(table, 0, size_t(4 * n));
        ++s_->rowCount;
        int32_t slot = 0;
        for (int32_t c = 0; c < n && c < int32_t(cells.size()); ++c) {
            const Cell& cell = cells[size_t(c)];
            std::u16string text;
            if (cell.isBinary) {
                SnapShotBinary& b = rec->binary[slot++];
                b.binaryColumn = c + 1;
                b.binarySize = int32_t(cell.binary.size());
                b.binaryData = qv_Malloc(int32_t(cell.binary.size()));
                std::memcpy(b.binaryData, cell.binary.data(), cell.binary.size());
            } else if (!cell.text) {
                continue;  // NULL: offset stays 0
            } else {
                text = *cell.text;
            }
            int32_t bytes = int32_t((text.size() + 1) * sizeof(char16_t));
            auto* space = static_cast<char*>(qv_GetSpace(s_, rec, bytes, block_));
            if (!space)
                return false;
            std::memcpy(space, text.c_str(), size_t(bytes));
            // The row may have moved: the offset is measured from the row's start in its block.
            auto* base = reinterpret_cast<char*>(s_->lockedBase) + rec->rowOffset;
            int32_t offset = int32_t(space - base);
            std::memcpy(base + 4 * c, &offset, sizeof offset);
        }
        return true;
    }

    // The fetch loop's end: the block being filled is unlocked and forgotten.
    SnapShot* finish()
    {
        if (s_->lockedBlock)
            platform::globalUnlock(s_->lockedBlock);
        s_->lockedBlock = nullptr;
        s_->lockedBase = nullptr;
        SnapShot* s = s_;
        s_ = nullptr;
        return s;
    }

    SnapShot* building() const { return s_; }

    ~Builder()
    {
        if (s_)
            qv_SnapShotRelease(finish());
    }

private:
    SnapShot* s_;
    int32_t block_;
};

std::u16string text(const char16_t* s)
{
    return s ? std::u16string(s) : std::u16string(u"<NULL>");
}

std::set<HGLOBAL> blocksOf(const SnapShot* s)
{
    std::set<HGLOBAL> blocks;
    for (int32_t i = 0; i < qv_EntryGetTotalCount(s->rows); ++i)
        blocks.insert(static_cast<SnapShotRow*>(qv_EntryGet(s->rows, i))->block);
    return blocks;
}

SnapShotRow* rowOf(const SnapShot* s, int32_t row)
{
    return static_cast<SnapShotRow*>(qv_EntryGet(s->rows, row - 1));
}

// A small Bible-like result: ID, Book, Verse, Audio (binary), "TextData" in quotes.
SnapShot* bible(int32_t blockSize = 0)
{
    Builder b({{u"ID", 255}, {u"Book", 4}, {u"Verse", 2}, {u"Audio", 100}, {u"\"TextData\"", 10}}, blockSize);
    b.row({T(u"1"), T(u"01"), T(u"1:1"), B({1, 2, 3}), T(u"In the beginning")});
    b.row({T(u"2"), T(u"01"), T(u"1:2"), Null(), Null()});
    b.row({T(u"3"), T(u"02"), T(u"1:1"), B({9}), T(u"Now these are the names")});
    return b.finish();
}

}  // namespace

class SnapShotTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int module;
        LibMain(&module, 0, 0, nullptr);  // the row-number text needs the thread's scratch block
    }
};

// The rules of qv_SnapShotGetItem, in their order, over one snapshot.
TEST_F(SnapShotTest, ItemRules)
{
    SnapShot* s = bible();
    struct Case {
        const char* name;
        bool nullSnapshot;
        int32_t row;
        int32_t column;
        std::u16string expected;
    } cases[] = {
        {"row 0 column 0", false, 0, 0, u"<NULL>"},
        {"row 0 names the column", false, 0, 2, u"Book"},
        {"row 0 strips the quotes", false, 0, 5, u"TextData"},
        {"row 0 past the columns", false, 0, 6, u"<NULL>"},
        {"column 0 is the row number", false, 5, 0, u"5"},
        {"column 0 even without a snapshot", true, 5, 0, u"5"},
        {"column 0 of a negative row", true, -12, 0, u"-12"},
        {"negative row", false, -1, 1, u"<NULL>"},
        {"negative column", false, 1, -1, u"<NULL>"},
        {"no snapshot", true, 1, 1, u"<NULL>"},
        {"row past the end", false, 4, 1, u""},
        {"column past the end", false, 1, 6, u""},
        {"a text", false, 3, 5, u"Now these are the names"},
        {"a NULL value", false, 2, 5, u""},
        {"a NULL binary value", false, 2, 4, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(qv_SnapShotGetItem(c.nullSnapshot ? nullptr : s, c.row, c.column)), c.expected) << c.name;

    // A binary cell held in a slot gives its bytes and their size; text cells have size 0.
    auto* bytes = reinterpret_cast<const unsigned char*>(qv_SnapShotGetItem(s, 1, 4));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[2], 3);
    struct SizeCase {
        int32_t row, column, size;
    } sizes[] = {{1, 4, 3}, {3, 4, 1}, {2, 4, 0}, {1, 5, 0}, {0, 2, 4}, {0, 9, 0},
                 {123, 0, 3}, {-5, 0, 2}, {4, 4, 0}, {1, 9, 0}};
    for (const SizeCase& c : sizes)
        EXPECT_EQ(qv_SnapShotGetItemSize(s, c.row, c.column), c.size) << c.row << ',' << c.column;
    EXPECT_EQ(qv_SnapShotGetItemSize(nullptr, 7, 0), 1);

    EXPECT_EQ(qv_SnapShotGetNbRows(s), 3);
    EXPECT_EQ(qv_SnapShotGetNbCols(s), 5);
    EXPECT_EQ(qv_SnapShotGetIsAdo(s), 0);
    EXPECT_EQ(qv_SnapShotGetNbRows(nullptr), 0);
    EXPECT_EQ(qv_SnapShotRelease(s), 1);
    EXPECT_EQ(qv_SnapShotRelease(nullptr), 0);
}

TEST_F(SnapShotTest, RowNumbersArePerThread)
{
    const char16_t* mine = qv_SnapShotGetItem(nullptr, 11, 0);
    std::u16string other;
    std::thread t([&] { other = qv_SnapShotGetItem(nullptr, 22, 0); });
    t.join();
    EXPECT_EQ(text(mine), u"11");
    EXPECT_EQ(other, u"22");
}

TEST_F(SnapShotTest, ColumnsByNameAndWidth)
{
    Builder b({{u"ID", 255}, {u"Book", 4}, {u"\"ID2\"", 2}, {u"<none>", 9}, {u"Verse", 7}}, 0);
    SnapShot* s = b.finish();

    // The caller's text is a constant here: the quotes must be taken off a copy.
    static const char16_t quoted[] = u"\"ID\"";
    struct Case {
        const char16_t* name;
        int32_t column;
    } cases[] = {{quoted, 1}, {u"id", 1}, {u"BOOK", 2}, {u"id2", 3}, {u"\"ID2\"", 3},
                 {u"verse", 5}, {u"Nope", 0}, {u"", 0}, {nullptr, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(qv_SnapShotGetColNumber(s, c.name), c.column) << platform::toUtf8(text(c.name));
    EXPECT_EQ(std::u16string(quoted), u"\"ID\"");
    EXPECT_EQ(qv_SnapShotGetColNumber(nullptr, u"ID"), 0);

    EXPECT_EQ(text(qv_SnapShotGetColName(s, 3)), u"ID2");
    EXPECT_EQ(std::u16string(s->columns[2]->name), u"ID2");  // the stored name lost its quotes
    EXPECT_EQ(text(qv_SnapShotGetColName(s, 4)), u"");
    EXPECT_EQ(qv_SnapShotGetColName(s, 0), nullptr);
    EXPECT_EQ(qv_SnapShotGetColName(s, 6), nullptr);
    EXPECT_EQ(qv_SnapShotGetColDesc(s, 4), nullptr);
    EXPECT_EQ(qv_SnapShotGetColDesc(s, 2)->columnSize, 4u);

    struct Width {
        int32_t column, width;
    } widths[] = {{1, 30}, {2, 4}, {3, 3}, {4, 0}, {5, 7}, {0, 0}, {6, 0}};
    for (const Width& w : widths)
        EXPECT_EQ(qv_SnapShotGetColWidth(s, w.column), w.width) << w.column;
    s->columns[0]->columnSize = 2;
    EXPECT_EQ(qv_SnapShotGetColWidth(s, 1), 2);
    qv_SnapShotRelease(s);
}

TEST_F(SnapShotTest, ScanLookUpAndColumnLists)
{
    SnapShot* s = bible();
    EXPECT_EQ(qv_SnapShotScan(s, 0, u"Verse", u"1:1"), 1);  // start 0 begins at row 1
    EXPECT_EQ(qv_SnapShotScan(s, 2, u"Verse", u"1:1"), 3);
    EXPECT_EQ(qv_SnapShotScan(s, 4, u"Verse", u"1:1"), 0);
    EXPECT_EQ(qv_SnapShotScan(s, 1, u"textdata", u"NOW THESE ARE THE NAMES"), 3);
    EXPECT_EQ(qv_SnapShotScan(s, 1, u"Nope", u"1"), 0);
    EXPECT_EQ(qv_SnapShotScan(s, 1, u"Audio", u""), 2);  // binary cells never match; NULL reads ""

    char16_t out[8] = u"junk";
    EXPECT_EQ(qv_SnapShotLookUp(s, 1, u"ID", u"3", u"TextData", out, 8), 3);
    EXPECT_EQ(std::u16string(out), u"Now the");  // cut to the buffer
    EXPECT_EQ(qv_SnapShotLookUp(s, 1, u"ID", u"2", u"TextData", out, 8), 2);
    EXPECT_EQ(std::u16string(out), u"");
    std::u16string(u"junk").copy(out, 5);
    EXPECT_EQ(qv_SnapShotLookUp(s, 1, u"ID", u"9", u"Book", out, 8), 0);
    EXPECT_EQ(std::u16string(out), u"");
    EXPECT_EQ(qv_SnapShotLookUp(s, 1, u"ID", u"1", u"Nope", out, 8), 0);

    int32_t* list = qv_SnapShotGetDispColNumList(s, u"Book, Verse, Nope");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::vector<int32_t>(list, list + 4), (std::vector<int32_t>{2, 3, 0, -1}));
    qv_Free(list);
    list = qv_SnapShotGetDispColNumList(s, u" \"TextData\" ,ID");
    EXPECT_EQ(std::vector<int32_t>(list, list + 3), (std::vector<int32_t>{5, 1, -1}));
    qv_Free(list);
    EXPECT_EQ(qv_SnapShotGetDispColNumList(s, u""), nullptr);
    EXPECT_EQ(qv_SnapShotGetDispColNumList(s, nullptr), nullptr);
    qv_SnapShotRelease(s);
}

// A row that no longer fits moves to a new block with what it has written so far; a row larger
// than the block size gets a block of its own size; every value still reads back.
TEST_F(SnapShotTest, RowsMoveToNewBlocks)
{
    const int32_t blockSize = 96;
    Builder b({{u"A", 10}, {u"B", 10}}, blockSize);
    std::vector<std::pair<std::u16string, std::u16string>> rows = {
        {u"r1a", u"r1b"},
        {u"r2a", u"second row, long enough to cross the block"},  // starts in block 1, moves
        {u"x", u"y"},
        {std::u16string(200, u'w'), u"huge"},  // alone in a block of its own size
        {u"after", u"huge"},
    };
    std::vector<HGLOBAL> blocksWhileBuilding;
    for (auto& r : rows) {
        ASSERT_TRUE(b.row({T(r.first), T(r.second)}));
        blocksWhileBuilding.push_back(b.building()->lockedBlock);
    }
    SnapShot* s = b.finish();

    for (int32_t i = 0; i < int32_t(rows.size()); ++i) {
        EXPECT_EQ(text(qv_SnapShotGetItem(s, i + 1, 1)), rows[size_t(i)].first) << i;
        EXPECT_EQ(text(qv_SnapShotGetItem(s, i + 1, 2)), rows[size_t(i)].second) << i;
    }
    SnapShotRow* r1 = rowOf(s, 1);
    SnapShotRow* r2 = rowOf(s, 2);
    SnapShotRow* r4 = rowOf(s, 4);
    SnapShotRow* r5 = rowOf(s, 5);
    EXPECT_NE(r1->block, r2->block);
    EXPECT_EQ(r2->rowOffset, 0);
    EXPECT_EQ(r4->rowOffset, 0);
    EXPECT_NE(r4->block, rowOf(s, 3)->block);
    EXPECT_NE(r4->block, r5->block);
    size_t hugeBytes = 2 * 4 + (200 + 1) * 2 + (4 + 1) * 2;
    EXPECT_GE(platform::globalSize(r4->block), hugeBytes);
    EXPECT_LT(platform::globalSize(r4->block), hugeBytes + 64);
    EXPECT_EQ(platform::globalSize(r1->block), size_t(blockSize));
    for (int32_t i = 1; i <= 5; ++i)  // every row's offset table is aligned
        EXPECT_EQ(rowOf(s, i)->rowOffset % 4, 0) << i;

    // Reading a later block unlocks the earlier one: only one block is locked at a time.
    qv_SnapShotGetItem(s, 1, 1);
    EXPECT_EQ(platform::globalLockCount(r1->block), 1u);
    qv_SnapShotGetItem(s, 5, 1);
    EXPECT_EQ(platform::globalLockCount(r1->block), 0u);
    EXPECT_EQ(platform::globalLockCount(r5->block), 1u);
    EXPECT_EQ(s->lockedBlock, r5->block);

    // Release frees each block once: afterwards the handle table knows none of them.
    std::set<HGLOBAL> blocks = blocksOf(s);
    EXPECT_GE(blocks.size(), 4u);
    qv_FreeDBList(s);
    for (HGLOBAL h : blocks)
        EXPECT_EQ(platform::globalSize(h), 0u);
    for (HGLOBAL h : blocksWhileBuilding)
        EXPECT_EQ(platform::globalSize(h), 0u);
    qv_FreeDBList(nullptr);
}

// A row that moves takes its written bytes along; the block it leaves is freed when the row was
// all that block held, and kept (unlocked) when earlier rows live in it.
TEST_F(SnapShotTest, MovingRowFreesOrKeepsTheBlockItLeaves)
{
    SnapShot* s = static_cast<SnapShot*>(qv_Calloc(1, sizeof(SnapShot)));
    SnapShotRow rows[2] = {};
    rows[0].rowOffset = rows[1].rowOffset = -1;

    auto* first = static_cast<char*>(qv_GetSpace(s, &rows[0], 6, 48));
    ASSERT_NE(first, nullptr);
    std::memcpy(first, "abcdef", 6);
    HGLOBAL alone = s->lockedBlock;
    EXPECT_EQ(rows[0].block, alone);
    EXPECT_EQ(rows[0].rowOffset, 0);
    auto* more = static_cast<char*>(qv_GetSpace(s, &rows[0], 100, 48));  // does not fit: moves
    ASSERT_NE(more, nullptr);
    EXPECT_NE(s->lockedBlock, alone);
    EXPECT_EQ(platform::globalSize(alone), 0u);  // freed: the row was all it held
    EXPECT_EQ(rows[0].block, s->lockedBlock);
    EXPECT_EQ(more, reinterpret_cast<char*>(s->lockedBase) + 6);
    EXPECT_EQ(std::memcmp(s->lockedBase, "abcdef", 6), 0);
    EXPECT_EQ(s->usedBytes, 106);

    HGLOBAL shared = s->lockedBlock;  // 106 bytes: row 1 fills it
    auto* second = static_cast<char*>(qv_GetSpace(s, &rows[1], 2, 48));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(s->lockedBlock, shared);  // 108 + 2 does not fit 106 either
    std::memcpy(second, "xy", 2);
    HGLOBAL third = s->lockedBlock;
    ASSERT_NE(qv_GetSpace(s, &rows[1], 60, 48), nullptr);  // moves again, from offset 0: freed
    EXPECT_EQ(platform::globalSize(third), 0u);
    EXPECT_EQ(platform::globalSize(shared), 106u);  // row 1 still lives there
    EXPECT_EQ(platform::globalLockCount(shared), 0u);

    platform::globalUnlock(s->lockedBlock);
    platform::globalFree(rows[0].block);
    platform::globalFree(rows[1].block);
    qv_Free(s);
}

TEST_F(SnapShotTest, GetSpaceRefusesBadArguments)
{
    SnapShotRow r{};
    r.rowOffset = -1;
    EXPECT_EQ(qv_GetSpace(nullptr, &r, 4, 0), nullptr);
    Builder b({{u"A", 1}}, 0);
    EXPECT_EQ(qv_GetSpace(b.building(), nullptr, 4, 0), nullptr);
    EXPECT_EQ(qv_GetSpace(b.building(), &r, -1, 0), nullptr);
    // A block size of 2 or less means 32000 bytes.
    ASSERT_TRUE(b.row({T(u"x")}));
    EXPECT_EQ(platform::globalSize(b.building()->lockedBlock), 32000u);
}
