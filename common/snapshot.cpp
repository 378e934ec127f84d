// Snapshot readers and the builder's space reservation. Row data lives in movable global-memory
// blocks; only one block of a snapshot is locked at a time, and readers move that lock on demand.
#include "common/qvs_common.h"

#include "common/module.h"
#include "common/strbase.h"
#include "platform/globalmem.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Block size used by qv_GetSpace whenever the caller passes 2 or less.
constexpr int32_t kDefaultBlockSize = 32000;
constexpr int32_t kMaxColumnWidth = 30;
const char16_t kEmpty[] = u"";

// Columns are numbered from 1 and the descriptor array from 0. Gives null for a null snapshot, a
// column outside 1..columnCount, or a snapshot without a descriptor array.
ColDesc* descriptor(const SnapShot* s, int32_t column)
{
    if (!s || column < 1 || column > s->columnCount || !s->columns)
        return nullptr;
    return s->columns[column - 1];
}

// Rows are numbered from 1, entries of the row list from 0, so row 1 is entry 0.
SnapShotRow* rowRecord(const SnapShot* s, int32_t row)
{
    if (!s || row < 1 || row > s->rowCount || !s->rows)
        return nullptr;
    return static_cast<SnapShotRow*>(qv_EntryGet(s->rows, row - 1));
}

// Linear search of the row's binary slots; the first slot with this column wins.
const SnapShotBinary* binarySlot(const SnapShotRow* r, int32_t column)
{
    for (const SnapShotBinary& slot : r->binary)
        if (slot.binaryColumn == column)
            return &slot;
    return nullptr;
}

// Decimal text of n; returns its length.
int32_t formatNumber(int32_t n, char16_t* out)
{
    // Twelve places hold a sign, ten digits and the terminator; callers' buffers need the same
    // room.
    char16_t digits[12];
    int32_t k = 0;
    // Widened to 64 bits because negating INT32_MIN overflows int32: -2147483648 gives v =
    // 2147483648.
    int64_t v = n < 0 ? -int64_t(n) : n;
    // Digits come out lowest first and are copied back reversed; do-while makes 0 give "0".
    // Example: -305 collects 5,0,3 and writes "-305", returning 4.
    do {
        digits[k++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    int32_t len = 0;
    if (n < 0)
        out[len++] = u'-';
    while (k)
        out[len++] = digits[--k];
    out[len] = 0;
    return len;
}

// The block that qv_GetSpace allocated last on this thread and its size. Every value stored asks
// whether it fits the block being filled; the handle table would answer each time under its lock.
// Handles are never reused and the builder never resizes its blocks, so the size stays true.
struct FilledBlock {
    HGLOBAL block = nullptr;
    size_t bytes = 0;
};
thread_local FilledBlock t_filled;

size_t blockBytes(HGLOBAL block)
{
    // Only the last block this thread allocated is answered from the cache; any other block asks
    // the handle table.
    return block == t_filled.block ? t_filled.bytes : platform::globalSize(block);
}

enum class Cell { Missing, Text, Binary };

// The cell of a data row (row and column >= 1) and what kind it is; the block lock moves here.
const char16_t* dataCell(SnapShot* s, int32_t row, int32_t column, Cell& kind)
{
    // Every early return leaves kind Missing with the shared empty text, so callers always get a
    // readable string.
    kind = Cell::Missing;
    if (column > s->columnCount)
        return kEmpty;
    SnapShotRow* r = rowRecord(s, row);
    if (!r)
        return kEmpty;
    // A binary slot takes precedence over the row's text data; its raw bytes are returned as they
    // are.
    if (const SnapShotBinary* slot = binarySlot(r, column)) {
        kind = Cell::Binary;
        return static_cast<const char16_t*>(slot->binaryData);
    }
    // A row that never reserved space (negative offset) or has no block has no text cells.
    if (!r->block || r->rowOffset < 0)
        return kEmpty;
    if (r->block != s->lockedBlock) {
        if (s->lockedBlock)
            platform::globalUnlock(s->lockedBlock);
        // Cleared before locking so that a failed lock leaves no stale block or base in the
        // snapshot.
        s->lockedBlock = nullptr;
        s->lockedBase = nullptr;
        auto* base = static_cast<BYTE*>(platform::globalLock(r->block));
        if (!base)
            return kEmpty;
        s->lockedBlock = r->block;
        s->lockedBase = base;
    }
    // A row begins with one int32 offset per column, measured from the row start; memcpy reads it
    // without assuming alignment. Column 3 reads bytes 8..11, and an offset of 0 means an empty
    // cell.
    const BYTE* rowData = s->lockedBase + r->rowOffset;
    int32_t offset;
    std::memcpy(&offset, rowData + size_t(column - 1) * sizeof(int32_t), sizeof offset);
    if (offset == 0)
        return kEmpty;
    kind = Cell::Text;
    return reinterpret_cast<const char16_t*>(rowData + offset);
}

// The row whose text cell in column equals text without regard to case; binary cells never match.
int32_t scanColumn(SnapShot* s, int32_t start, int32_t column, const char16_t* text)
{
    // A start below 1 begins at row 1. Each row read may move the block lock.
    for (int32_t row = std::max(start, 1); row <= s->rowCount; ++row) {
        Cell kind;
        const char16_t* cell = dataCell(s, row, column, kind);
        // Missing cells read as empty text, so an empty search text matches them.
        if (kind != Cell::Binary && qv_StrICompare(cell, text) == 0)
            return row;
    }
    return 0;
}

}  // namespace

int32_t qv_SnapShotGetNbRows(const SnapShot* snapshot)
{
    return snapshot ? snapshot->rowCount : 0;
}

int32_t qv_SnapShotGetNbCols(const SnapShot* snapshot)
{
    return snapshot ? snapshot->columnCount : 0;
}

int32_t qv_SnapShotGetIsAdo(const SnapShot* snapshot)
{
    return snapshot ? snapshot->isAdo : 0;
}

const char16_t* qv_SnapShotGetColName(SnapShot* snapshot, int32_t column)
{
    if (!snapshot || column < 1 || column > snapshot->columnCount)
        return nullptr;
    ColDesc* d = descriptor(snapshot, column);
    // Columns in range but without a descriptor read as empty text rather than null.
    return d ? qv_StrRmLeadEndQuote(d->name) : kEmpty;
}

int32_t qv_SnapShotGetColNumber(SnapShot* snapshot, const char16_t* name)
{
    if (!snapshot || !name || !*name)
        return 0;
    // The caller's text may be a constant: its quotes are removed from a copy.
    std::u16string wanted(name);
    qvcommon::trimQuotes(wanted.data());
    // Names are compared case-insensitively with quotes removed on both sides; with duplicate
    // names the lowest column wins.
    for (int32_t column = 1; column <= snapshot->columnCount; ++column) {
        ColDesc* d = descriptor(snapshot, column);
        if (d && qv_StrICompare(qv_StrRmLeadEndQuote(d->name), wanted.c_str()) == 0)
            return column;
    }
    return 0;
}

ColDesc* qv_SnapShotGetColDesc(const SnapShot* snapshot, int32_t column)
{
    return descriptor(snapshot, column);
}

int32_t qv_SnapShotGetColWidth(SnapShot* snapshot, int32_t column)
{
    ColDesc* d = descriptor(snapshot, column);
    if (!d)
        return 0;
    // Example: size 8 and a 12-character name give 12; size 50 gives the cap of 30.
    int32_t width = std::max(int32_t(d->columnSize), qv_StrLen(qv_SnapShotGetColName(snapshot, column)));
    return std::min(width, kMaxColumnWidth);
}

const char16_t* qv_SnapShotGetItem(SnapShot* snapshot, int32_t row, int32_t column)
{
    // Row 0 holds the column names; column 0 with row 0 therefore yields null, since column 0 is
    // out of range.
    if (row == 0)
        return qv_SnapShotGetColName(snapshot, column);
    if (column == 0) {
        unsigned char* scratch = qvcommon::threadScratch();
        if (!scratch)
            return nullptr;
        // The row number is written into this thread's scratch memory, not into the snapshot.
        auto* text = reinterpret_cast<char16_t*>(scratch + qvcommon::kRowNumberOffset);
        formatNumber(row, text);
        return text;
    }
    if (row < 0 || column < 0 || !snapshot)
        return nullptr;
    Cell kind;
    return dataCell(snapshot, row, column, kind);
}

int32_t qv_SnapShotGetItemSize(SnapShot* snapshot, int32_t row, int32_t column)
{
    if (row == 0)
        return qv_StrLen(qv_SnapShotGetColName(snapshot, column));
    if (column == 0) {
        char16_t digits[12];
        return formatNumber(row, digits);
    }
    if (!snapshot || row < 0 || column < 0 || column > snapshot->columnCount)
        return 0;
    SnapShotRow* r = rowRecord(snapshot, row);
    const SnapShotBinary* slot = r ? binarySlot(r, column) : nullptr;
    // Only binary cells report a size; text cells give 0.
    return slot ? slot->binarySize : 0;
}

int32_t qv_SnapShotScan(SnapShot* snapshot, int32_t start, const char16_t* column,
                        const char16_t* text)
{
    int32_t number = qv_SnapShotGetColNumber(snapshot, column);
    return number ? scanColumn(snapshot, start, number, text) : 0;
}

int32_t qv_SnapShotLookUp(SnapShot* snapshot, int32_t start, const char16_t* keyColumn,
                          const char16_t* keyText, const char16_t* resultColumn, char16_t* output,
                          int32_t outputSize)
{
    // The output is emptied first so every failure leaves empty text.
    if (output && outputSize > 0)
        *output = 0;
    int32_t result = qv_SnapShotGetColNumber(snapshot, resultColumn);
    if (!result)
        return 0;
    int32_t row = qv_SnapShotScan(snapshot, start, keyColumn, keyText);
    if (!row)
        return 0;
    Cell kind;
    const char16_t* cell = dataCell(snapshot, row, result, kind);
    // A binary result cell is copied as empty text.
    qv_StrSetText(output, kind == Cell::Binary ? kEmpty : cell, outputSize);
    return row;
}

int32_t* qv_SnapShotGetDispColNumList(SnapShot* snapshot, const char16_t* list)
{
    if (!list || !*list)
        return nullptr;
    // Items are commas plus one; one extra int holds the -1 terminator. Example: "A, B,C"
    // allocates 4 ints. Unknown names become 0.
    int32_t items = 1;
    for (const char16_t* p = list; *p; ++p)
        items += *p == u',';
    auto* numbers = static_cast<int32_t*>(qv_Malloc(int32_t((items + 1) * sizeof(int32_t))));
    if (!numbers)
        return nullptr;
    std::u16string copy(list);
    int32_t k = 0;
    for (char16_t* item = copy.data();;) {
        char16_t* comma = qv_StrGetChar(item, u',');
        if (comma)
            *comma = 0;
        qv_StrRmLeadEndSpaces(item);
        numbers[k++] = qv_SnapShotGetColNumber(snapshot, item);
        if (!comma)
            break;
        item = comma + 1;
    }
    numbers[k] = -1;
    return numbers;
}

void* qv_GetSpace(SnapShot* snapshot, SnapShotRow* row, int32_t n, int32_t blockSize)
{
    if (!snapshot || !row || n < 0)
        return nullptr;
    if (blockSize <= 2)
        blockSize = kDefaultBlockSize;
    // A negative row offset marks a row that has not reserved space yet.
    bool started = row->rowOffset >= 0;
    if (snapshot->lockedBlock) {
        // A new row starts on a 4-byte boundary so that its offset table reads aligned.
        int32_t at = started ? snapshot->usedBytes : (snapshot->usedBytes + 3) & ~3;
        // Strictly less than the block size, so a reservation never reaches the block's last byte.
        if (int64_t(at) + n < int64_t(blockBytes(snapshot->lockedBlock))) {
            if (!started) {
                row->block = snapshot->lockedBlock;
                row->rowOffset = at;
                // The alignment padding counts as used only when the row really starts here.
                snapshot->usedBytes = at;
            }
            void* space = snapshot->lockedBase + snapshot->usedBytes;
            snapshot->usedBytes += n;
            return space;
        }
    }

    // The row moves to a new block of its own: what it has written so far comes along.
    bool inCurrent = started && snapshot->lockedBlock && row->block == snapshot->lockedBlock;
    // Only bytes of a row already in the locked block are carried over; a new row carries none.
    int32_t written = inCurrent ? snapshot->usedBytes - row->rowOffset : 0;
    // Example: blockSize 32000, 100 bytes written and n = 40000 give a block of 40100 bytes.
    size_t bytes = std::max<size_t>(size_t(blockSize), size_t(n) + size_t(written));
    HGLOBAL block = platform::globalAlloc(platform::GMEM_MOVEABLE, bytes);
    if (!block)
        return nullptr;
    auto* base = static_cast<BYTE*>(platform::globalLock(block));
    if (!base) {
        platform::globalFree(block);
        return nullptr;
    }
    // Recorded before anything can fail, so later size checks on this block skip the handle table.
    t_filled = {block, bytes};
    if (HGLOBAL old = snapshot->lockedBlock) {
        if (written > 0)
            std::memcpy(base, snapshot->lockedBase + row->rowOffset, size_t(written));
        platform::globalUnlock(old);
        // A row at offset 0 of the current block was the block's only content, so the old block
        // can go.
        if (inCurrent && row->rowOffset == 0)
            platform::globalFree(old);  // the row was all the old block held
    }
    row->block = block;
    row->rowOffset = 0;
    snapshot->lockedBlock = block;
    snapshot->lockedBase = base;
    // The row now starts at 0, so the new space follows its copied bytes.
    snapshot->usedBytes = written + n;
    return base + written;
}

int32_t qv_SnapShotRelease(SnapShot* snapshot)
{
    if (!snapshot)
        return 0;
    qv_FreeDBList(snapshot);
    return 1;
}

void qv_FreeDBList(DBList* snapshot)
{
    if (!snapshot)
        return;
    // The held lock is released before any block is freed.
    if (snapshot->lockedBlock)
        platform::globalUnlock(snapshot->lockedBlock);
    snapshot->lockedBlock = nullptr;
    snapshot->lockedBase = nullptr;
    if (snapshot->columns) {
        for (int32_t i = 0; i < snapshot->columnCount; ++i)
            qv_Free(snapshot->columns[i]);
        qv_Free(snapshot->columns);
    }
    // Rows share blocks in sequence, so each block is freed when the sequence leaves it.
    HGLOBAL lastFreed = nullptr;
    int32_t total = qv_EntryGetTotalCount(snapshot->rows);
    for (int32_t i = 0; i < total; ++i) {
        auto* r = static_cast<SnapShotRow*>(qv_EntryGet(snapshot->rows, i));
        // A missing entry ends the walk; later rows are not visited.
        if (!r)
            break;
        for (SnapShotBinary& slot : r->binary)
            qv_Free(slot.binaryData);
        if (r->block && r->block != lastFreed) {
            platform::globalFree(r->block);
            lastFreed = r->block;
        }
    }
    qv_EntryFree(snapshot->rows);
    qv_Free(snapshot);
}
