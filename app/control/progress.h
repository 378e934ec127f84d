// Worker threads of the control and the query protocol. A watcher thread decides when the wait
// cursor and a progress dialog are due and turns a Stop click into a stop request for the fetch;
// the widgets themselves live on the user-interface thread, where the database module's progress
// hook shows them while a query runs.
#pragma once

#include "common/qvs_common.h"
#include "platform/types.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class CQuorvaneCtrl;

constexpr DWORD kInfinite = 0xFFFFFFFFu;

// A manual-reset event: set once, every wait returns at once afterwards.
class CStopEvent {
public:
    void Set();
    // TRUE when the event was set within ms (kInfinite: no limit).
    bool WaitFor(DWORD ms);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bSet = false;
};

class CBaseThread;
using ThreadProc = void (*)(CBaseThread* thread);

// One worker thread. It starts at once, or waits for the first Wait when started suspended.
class CBaseThread {
public:
    CBaseThread(CStopEvent* stopEvent, std::atomic<int32_t>* stopFlag, ThreadProc proc,
                BOOL startSuspended, void* parameter);
    // Waits for the thread without a time limit.
    ~CBaseThread();
    CBaseThread(const CBaseThread&) = delete;
    CBaseThread& operator=(const CBaseThread&) = delete;

    // Lets a suspended thread run and waits up to ms for its end; FALSE when the wait timed out.
    BOOL Wait(DWORD ms);
    void* Parameter() const { return m_pParameter; }
    bool StopRequested() const { return m_pStopFlag->load() != 0; }
    // Sleeps up to ms, waking early when the set is told to stop.
    void Pause(DWORD ms) { m_pStopEvent->WaitFor(ms); }

private:
    void Resume();

    void* m_pParameter;
    CStopEvent* m_pStopEvent;
    std::atomic<int32_t>* m_pStopFlag;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bResumed;
    bool m_bFinished = false;
    std::thread m_thread;
};

// Up to 64 worker threads sharing one stop flag and one stop event.
class CSyncRendevouz {
public:
    CSyncRendevouz() = default;
    // Sets the stop flag, signals the event and waits for every thread.
    ~CSyncRendevouz();
    CSyncRendevouz(const CSyncRendevouz&) = delete;
    CSyncRendevouz& operator=(const CSyncRendevouz&) = delete;

    // FALSE without any effect when the set holds 64 threads already.
    BOOL AddThread(ThreadProc proc, BOOL startSuspended, void* parameter);
    // Resumes suspended threads and waits up to ms for all; FALSE when the wait timed out.
    BOOL Wait(DWORD ms);
    void RequestStop();
    int ThreadCount() const { return int(m_threads.size()); }

private:
    std::vector<CBaseThread*> m_threads;
    CStopEvent m_stopEvent;
    std::atomic<int32_t> m_nStop{0};
};

// What the watcher has decided, for the user-interface thread to show.
struct ProgressWatch {
    CQuorvaneCtrl* owner = nullptr;
    bool expand = false;                     // the tree-expansion watcher, else the query watcher
    std::atomic<bool> waitCursor{false};     // the wait cursor is due
    std::atomic<bool> showDialog{false};     // the progress dialog is due
    std::atomic<int32_t> rowShown{0};        // the row count the dialog shows
    int32_t* stopQuery = nullptr;  // the control's stop request: set by the dialog, read and
                                   // cleared by the watcher (always through std::atomic_ref)
};

// The watchers; their parameter is the ProgressWatch.
void QueryProgressThread(CBaseThread* thread);
void ExpandProgressThread(CBaseThread* thread);

// Runs sql on the connection inside the query protocol of owner (rows fetched 0, status running,
// progress started; then rows -1, status done, progress stopped). Without an owner the status
// and row count are set all the same but no progress is shown. *stopped (may be NULL) tells
// whether a stop request cut the rows short. The snapshot is the caller's (qv_SnapShotRelease);
// NULL when the query failed, the connection is 0 or sql is empty.
SnapShot* RunQueryUnderProtocol(CQuorvaneCtrl* owner, int32_t connection, const QString& sql,
                                bool* stopped);

// The diagnostics the data source left for the thread's last failed statement, one message a
// line without repeats; *caption becomes "Error <state> - <code>" of the last one. Empty (and
// the caption untouched) when there are none.
QString DataSourceMessage(QString* caption);
