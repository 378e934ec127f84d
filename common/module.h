// The library's module state shared by its families (internal).
#pragma once

#include <QImage>

#include <cstddef>

namespace qvcommon {

// Size of a thread's scratch block and where the row-number text of the snapshot readers lives.
constexpr size_t kScratchBytes = 1100;
constexpr size_t kRowNumberOffset = 512;

// The calling thread's zero-filled scratch block, made on first use; NULL while the library is not
// started or when it cannot be allocated.
unsigned char* threadScratch();
// Frees the calling thread's scratch block.
void releaseThreadScratch();

// True between LibMain and WEP.
bool started();

// The library's bitmaps "BAR" (drawn over rollup captions) and "CHECKED_PATTERN" (the pattern of
// CheckRect); NULL while not loaded. The library owns them.
const QImage* moduleBitmap(const char* name);
void loadModuleBitmaps();
void freeModuleBitmaps();

// The library's cursors are made on first use once a QApplication exists; freed by WEP.
void freeCursors();

}  // namespace qvcommon
