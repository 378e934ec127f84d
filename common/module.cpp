// Start and stop of the library (bitmaps, the rollup window class, cursors), and the per-thread
// scratch block. Nothing runs when the library is loaded: the program's main and the test mains
// call LibMain first and WEP last.
#include "common/qvs_common.h"

#include "common/module.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<bool> g_started{false};
std::atomic<void*> g_module{nullptr};

// The thread's scratch block; freed when the thread ends.
struct ThreadScratch {
    unsigned char* block = nullptr;
    ~ThreadScratch() { std::free(block); }
};

ThreadScratch& scratch()
{
    thread_local ThreadScratch s;
    return s;
}

}  // namespace

namespace qvcommon {

bool started()
{
    return g_started.load();
}

unsigned char* threadScratch()
{
    if (!started())
        return nullptr;
    ThreadScratch& s = scratch();
    if (!s.block)
        s.block = static_cast<unsigned char*>(std::calloc(1, kScratchBytes));
    return s.block;
}

void releaseThreadScratch()
{
    ThreadScratch& s = scratch();
    std::free(s.block);
    s.block = nullptr;
}

}  // namespace qvcommon

int32_t LibMain(void* module, uint32_t, uint32_t, void*)
{
    if (!module)
        return 0;
    g_module = module;
    qvcommon::loadModuleBitmaps();
    RollupRegister(module);
    g_started = true;
    return 1;
}

int32_t WEP(int32_t)
{
    qvcommon::freeCursors();
    qvcommon::freeModuleBitmaps();
    RollupUnRegister(g_module.load());
    qvcommon::releaseThreadScratch();
    g_started = false;
    g_module = nullptr;
    return 1;
}
