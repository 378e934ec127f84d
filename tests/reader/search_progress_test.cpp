// The worker threads and the query watcher: the thread set's limit and stop, suspended starts,
// and what the watcher decides while a query's row count grows and Stop is pressed.
#include "app/control/progress.h"
#include "db/qvs_db.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Polls done every 2 ms and returns true as soon as it holds. It returns false once ms
// milliseconds have passed. done is tested before the clock, so a condition that already holds
// returns true at once.
bool waitUntil(const std::function<bool()>& done, int ms = 3000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Counts the threads that are inside runUntilStopped. Every test thread writes to it, so it is
// atomic.
std::atomic<int> g_running{0};

// The count goes up on entry and down only after StopRequested turns true. A count of 64 therefore
// means all the threads have started, and 0 means all have left.
void runUntilStopped(CBaseThread* thread)
{
    ++g_running;
    while (!thread->StopRequested())
        thread->Pause(1000);
    --g_running;
}

TEST(SearchProgress, ThreadSetHoldsSixtyFourAndStopsThemAll)
{
    {
        CSyncRendevouz set;
        for (int i = 0; i < 64; ++i)
            ASSERT_TRUE(set.AddThread(&runUntilStopped, FALSE, nullptr));
        // The set takes 64 threads, and the 65th AddThread is refused without changing the count.
        EXPECT_FALSE(set.AddThread(&runUntilStopped, FALSE, nullptr));
        EXPECT_EQ(set.ThreadCount(), 64);
        EXPECT_TRUE(waitUntil([] { return g_running.load() == 64; }));
        // Wait(20) is false here because no thread ends before a stop is requested.
        EXPECT_FALSE(set.Wait(20)) << "the threads run until told to stop";
    }
    // The set's destruction woke every thread at once and waited for it.
    EXPECT_EQ(g_running.load(), 0);
}

TEST(SearchProgress, SuspendedThreadRunsAtTheFirstWait)
{
    std::atomic<bool> ran{false};
    CSyncRendevouz set;
    // TRUE starts the thread suspended. Parameter() returns the third argument of AddThread, here
    // the address of ran.
    set.AddThread([](CBaseThread* t) { static_cast<std::atomic<bool>*>(t->Parameter())->store(true); },
                  TRUE, &ran);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(ran.load());
    EXPECT_TRUE(set.Wait(kInfinite));
    EXPECT_TRUE(ran.load());
}

TEST(SearchProgress, WatcherShowsTheDialogCountsInStepsAndTurnsStopIntoAStopRequest)
{
    // The thread later clears stopQuery through an std::atomic_ref, so the test reads and writes
    // it the same way while the watcher runs.
    int32_t stopQuery = 1;  // a request left from an earlier query is cleared at the start
    ProgressWatch watch;
    watch.stopQuery = &stopQuery;
    qv_SQLSetRowFetched(0);
    qv_SQLSetQueryStatus(QUERYSTATUS_RUNNING);
    auto* set = new CSyncRendevouz;
    set->AddThread(&QueryProgressThread, FALSE, &watch);

    qv_SQLSetRowFetched(2400);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // At 2400 rows the count is still at or below 2500, so no dialog is shown.
    EXPECT_FALSE(watch.showDialog.load()) << "not before more than 2500 rows";
    EXPECT_FALSE(watch.waitCursor.load()) << "not before 10 s";

    qv_SQLSetRowFetched(3000);
    ASSERT_TRUE(waitUntil([&] { return watch.showDialog.load(); }));
    EXPECT_TRUE(waitUntil([&] { return watch.rowShown.load() == 3000; }));
    qv_SQLSetRowFetched(3400);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // 3400 is only 400 rows past the shown 3000, below the step of 500. At 3600 the step of 600 is
    // enough for the shown count to move.
    EXPECT_EQ(watch.rowShown.load(), 3000) << "steps of at least 500";
    qv_SQLSetRowFetched(3600);
    EXPECT_TRUE(waitUntil([&] { return watch.rowShown.load() == 3600; }));

    // Setting the plain flag stands for a press of Stop. The watcher turns it into
    // QUERYSTATUS_STOP and sets the flag back to 0.
    std::atomic_ref<int32_t>(stopQuery).store(1);
    EXPECT_TRUE(waitUntil([] { return qv_SQLGetQueryStatus() == QUERYSTATUS_STOP; }));
    EXPECT_EQ(std::atomic_ref<int32_t>(stopQuery).load(), 0);

    // The caller marks the query done; the watcher ends on its own and resets the status.
    qv_SQLSetRowFetched(-1);
    // QUERYSTATUS_DONE ends the watcher's loop. The status checks come after delete, once the
    // thread has finished and reset the status.
    qv_SQLSetQueryStatus(QUERYSTATUS_DONE);
    EXPECT_TRUE(set->Wait(3000));
    delete set;
    EXPECT_EQ(qv_SQLGetQueryStatus(), QUERYSTATUS_IDLE);
    EXPECT_EQ(qv_SQLGetRowFetched(), -1);
    EXPECT_FALSE(watch.showDialog.load());
}

TEST(SearchProgress, QuickQueryShowsNothing)
{
    int32_t stopQuery = 0;
    ProgressWatch watch;
    watch.stopQuery = &stopQuery;
    qv_SQLSetRowFetched(0);
    qv_SQLSetQueryStatus(QUERYSTATUS_RUNNING);
    CSyncRendevouz set;
    set.AddThread(&QueryProgressThread, FALSE, &watch);
    qv_SQLSetRowFetched(100);
    // The query ends at 100 rows, before any threshold. The dialog, the wait cursor and the shown
    // count therefore all stay at their start values.
    qv_SQLSetQueryStatus(QUERYSTATUS_DONE);
    EXPECT_TRUE(set.Wait(3000));
    EXPECT_FALSE(watch.showDialog.load());
    EXPECT_FALSE(watch.waitCursor.load());
    EXPECT_EQ(watch.rowShown.load(), 0);
}

}  // namespace
