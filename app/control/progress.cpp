// Worker threads, their sets and the watchers of a running query or tree expansion. The watchers
// sleep between looks and only set flags; the widgets are the user-interface thread's.
#include "app/control/progress.h"

#include "app/control/cquorvanectrl.h"
#include "db/qvs_db.h"
#include "platform/qtstring.h"

#include <QStringList>

#include <chrono>

namespace {

constexpr DWORD kPollMs = 10;
constexpr int32_t kDialogRows = 2500;
constexpr int32_t kRowStep = 500;
constexpr auto kWaitCursorAfter = std::chrono::milliseconds(10000);

}  // namespace

void CStopEvent::Set()
{
    // The flag is set under the mutex before notifying, so a waiter cannot miss it between its
    // check and its sleep. m_bSet is never cleared, so every later WaitFor returns true at once.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bSet = true;
    m_cv.notify_all();
}

bool CStopEvent::WaitFor(DWORD ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (ms == kInfinite) {
        m_cv.wait(lock, [this] { return m_bSet; });
        return true;
    }
    // wait_for returns the predicate's value, so false means ms passed without Set.
    return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_bSet; });
}

CBaseThread::CBaseThread(CStopEvent* stopEvent, std::atomic<int32_t>* stopFlag, ThreadProc proc,
                         BOOL startSuspended, void* parameter)
    : m_pParameter(parameter), m_pStopEvent(stopEvent), m_pStopFlag(stopFlag),
      m_bResumed(!startSuspended)
{
    // m_thread is declared last, so every member the lambda reads is initialised before the thread
    // starts. The thread holds until m_bResumed; when started suspended, that happens on the first
    // Wait or in the destructor. m_bFinished is set under the mutex after proc returns, for Wait
    // to see.
    m_thread = std::thread([this, proc] {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] { return m_bResumed; });
        }
        proc(this);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bFinished = true;
        m_cv.notify_all();
    });
}

CBaseThread::~CBaseThread()
{
    // Resuming first lets a thread that was never resumed run its proc and end. Joining a thread
    // still blocked on m_bResumed would never return.
    Resume();
    if (m_thread.joinable())
        m_thread.join();
}

void CBaseThread::Resume()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bResumed = true;
    m_cv.notify_all();
}

BOOL CBaseThread::Wait(DWORD ms)
{
    Resume();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (ms == kInfinite) {
        m_cv.wait(lock, [this] { return m_bFinished; });
        return TRUE;
    }
    return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_bFinished; })
               ? TRUE
               : FALSE;
}

CSyncRendevouz::~CSyncRendevouz()
{
    // Stopping before waiting ends threads that loop on StopRequested or sleep in Pause. After the
    // infinite wait, each delete only joins a thread that has already finished.
    RequestStop();
    Wait(kInfinite);
    for (CBaseThread* thread : m_threads)
        delete thread;
}

BOOL CSyncRendevouz::AddThread(ThreadProc proc, BOOL startSuspended, void* parameter)
{
    if (m_threads.size() >= 64)
        return FALSE;
    m_threads.push_back(new CBaseThread(&m_stopEvent, &m_nStop, proc, startSuspended, parameter));
    return TRUE;
}

BOOL CSyncRendevouz::Wait(DWORD ms)
{
    // One deadline covers the whole set: each thread gets only what is left, clamped to 0, so ms
    // bounds the total wait rather than each thread's wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (CBaseThread* thread : m_threads) {
        DWORD left = kInfinite;
        if (ms != kInfinite) {
            const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            left = DWORD(std::max<int64_t>(remaining.count(), 0));
        }
        // The loop returns at the first thread still running after its share; later threads are
        // not waited for.
        if (!thread->Wait(left))
            return FALSE;
    }
    return TRUE;
}

void CSyncRendevouz::RequestStop()
{
    // The flag is stored before the event is set, so a thread woken from Pause already sees
    // StopRequested.
    m_nStop.store(1);
    m_stopEvent.Set();
}

void QueryProgressThread(CBaseThread* thread)
{
    auto* watch = static_cast<ProgressWatch*>(thread->Parameter());
    // The control's plain int32_t is accessed only through atomic_ref. Clearing it first drops a
    // Stop left over from an earlier query.
    std::atomic_ref<int32_t> stopQuery(*watch->stopQuery);
    stopQuery.store(0);
    const auto start = std::chrono::steady_clock::now();
    int32_t lastShown = 0;
    bool finished = false;

    // Waiting: the cursor after 10 s, the dialog once more than 2500 rows have come.
    while (true) {
        if (qv_SQLGetQueryStatus() == QUERYSTATUS_DONE)
            break;
        // A stop of the set marks the watch finished, so the fetch loop below is skipped. A query
        // that is already done leaves without showing anything.
        if (thread->StopRequested()) {
            finished = true;
            break;
        }
        if (!watch->waitCursor.load() && std::chrono::steady_clock::now() - start > kWaitCursorAfter)
            watch->waitCursor.store(true);
        if (qv_SQLGetRowFetched() > kDialogRows) {
            watch->waitCursor.store(false);
            watch->showDialog.store(true);
            break;
        }
        thread->Pause(kPollMs);
    }
    // The wait cursor is cleared on every way out of the first loop. Once the dialog is due, the
    // row count takes over.
    watch->waitCursor.store(false);

    while (!finished) {
        if (qv_SQLGetQueryStatus() == QUERYSTATUS_DONE || thread->StopRequested())
            break;
        const int32_t rows = qv_SQLGetRowFetched();
        // A new count is published only when it moved at least kRowStep from the last one shown.
        // Example: 2600 is shown first (lastShown is 0), then nothing until 3100.
        if (rows > 0 && std::abs(rows - lastShown) >= kRowStep) {
            lastShown = rows;
            watch->rowShown.store(rows);
        }
        // exchange reads and clears the Stop request in one step, so each click sets the STOP
        // status once.
        if (stopQuery.exchange(0))
            qv_SQLSetQueryStatus(QUERYSTATUS_STOP);
        thread->Pause(kPollMs);
    }

    // This resets the shared state for the next query: no pending stop, row count -1, status idle,
    // no dialog.
    stopQuery.store(0);
    qv_SQLSetRowFetched(-1);
    qv_SQLSetQueryStatus(QUERYSTATUS_IDLE);
    watch->showDialog.store(false);
}

void ExpandProgressThread(CBaseThread* thread)
{
    auto* watch = static_cast<ProgressWatch*>(thread->Parameter());
    // The dialog is due at once, and the watcher polls every 200 ms until the set stops or the
    // owner reports an expansion stop.
    watch->showDialog.store(true);
    while (!thread->StopRequested() && !watch->owner->IsExpandStopRequested())
        thread->Pause(200);
    watch->showDialog.store(false);
}

SnapShot* RunQueryUnderProtocol(CQuorvaneCtrl* owner, int32_t connection, const QString& sql,
                                bool* stopped)
{
    // With an owner, the control's setters also start and stop its progress watching; without one,
    // only the database module's status and row count change.
    if (owner) {
        owner->SetRowFetched(0);
        owner->SetQueryStatus(QUERYSTATUS_RUNNING);
        owner->StartQueryProgress();
    } else {
        qv_SQLSetRowFetched(0);
        qv_SQLSetQueryStatus(QUERYSTATUS_RUNNING);
    }
    SnapShot* rows = nullptr;
    // With connection 0 or empty sql nothing runs and rows stays null, but the status still goes
    // from running to done.
    if (connection && !sql.isEmpty())
        rows = qv_SnapShotBuildFromQuery(connection, platform::u16ptr(sql), 500, 0, 0);
    // A stop request stays in the status until the caller marks the query done.
    const bool wasStopped = qv_SQLGetQueryStatus() == QUERYSTATUS_STOP;
    if (owner) {
        owner->SetRowFetched(-1);
        owner->SetQueryStatus(QUERYSTATUS_DONE);
        owner->StopProgress();
    } else {
        qv_SQLSetRowFetched(-1);
        qv_SQLSetQueryStatus(QUERYSTATUS_DONE);
    }
    if (stopped)
        *stopped = wasStopped;
    return rows;
}

// The diagnostics the data source left for the failed statement, one message a line.
QString DataSourceMessage(QString* caption)
{
    // The count gives the diagnostics, read by 1-based index. Blank lines and exact repeats after
    // trimming are dropped, and the first-seen order is kept.
    const int32_t count = qv_SQLGetError();
    QStringList lines;
    for (int32_t i = 1; i <= count; ++i) {
        const QString line = platform::toQString(qv_SQLErrorText(i)).trimmed();
        if (!line.isEmpty() && !lines.contains(line))
            lines << line;
    }
    // The caption takes the class and code of the last diagnostic only; caption must not be null
    // when count is above 0.
    if (count > 0)
        *caption = QStringLiteral("Error %1 - %2")
                       .arg(platform::toQString(qv_SQLErrorClass(count)))
                       .arg(qv_SQLErrorCode(count));
    return lines.join(QLatin1Char('\n'));
}
