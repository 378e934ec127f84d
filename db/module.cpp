// The module's start and stop, the ODBC environment, per-thread contexts, the table of connection
// ids and the query status that a progress thread reads and writes.
#include "db/context.h"

#include "db/connection.h"

#include "db/odbc.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Everything the module holds between start and stop, guarded by g_moduleLock. Contexts are
// listed so that freeing the environment can make every thread forget it.
struct ModuleState {
    SQLHENV environment = nullptr;
    std::vector<SQLThreadContext*> contexts;
    std::map<int32_t, SQLHDBC> connections;  // connection id -> ODBC handle
};

std::mutex g_moduleLock;
ModuleState* g_module = nullptr;
// The last connection id handed out. It outlives a stop and start of the module, so that an id
// kept from before never names a connection made after.
int32_t g_lastConnectionId = 0;

// The query status is written by the user-interface thread and the progress thread; a stop request
// must not replace DONE, so the test and the store happen under one lock.
std::mutex g_statusLock;
int32_t g_queryStatus = QUERYSTATUS_IDLE;
std::atomic<int32_t> g_rowsFetched{-1};
std::atomic<int32_t> g_sql92Unicode{0};

void destroyContext(SQLThreadContext* context);

// Releases the thread's context when the thread ends.
struct ContextHolder {
    SQLThreadContext* context = nullptr;
    ~ContextHolder()
    {
        if (context)
            destroyContext(context);
        context = nullptr;
    }
};

thread_local ContextHolder t_context;

struct ProgressHook {
    QV_SQLPROGRESSHOOK hook = nullptr;
    void* user = nullptr;
    std::chrono::steady_clock::time_point last{};
};

thread_local ProgressHook t_progress;

SQLThreadContext* makeContext()
{
    std::lock_guard<std::mutex> guard(g_moduleLock);
    if (!g_module)
        return nullptr;
    auto* context = static_cast<SQLThreadContext*>(std::calloc(1, sizeof(SQLThreadContext)));
    if (!context)
        return nullptr;
    context->environment = g_module->environment;
    try {
        g_module->contexts.push_back(context);
    } catch (...) {
        std::free(context);
        return nullptr;
    }
    return context;
}

void destroyContext(SQLThreadContext* context)
{
    qvdb::releaseContextContents(context);
    {
        std::lock_guard<std::mutex> guard(g_moduleLock);
        if (g_module) {
            auto& list = g_module->contexts;
            list.erase(std::remove(list.begin(), list.end(), context), list.end());
        }
    }
    std::free(context);
}

// Frees the environment and makes every context forget it; the module lock is held.
SQLRETURN freeEnvironmentLocked()
{
    SQLRETURN rc = SQL_SUCCESS;
    if (g_module->environment)
        rc = SQLFreeEnv(g_module->environment);
    g_module->environment = nullptr;
    for (SQLThreadContext* context : g_module->contexts)
        context->environment = nullptr;
    return rc;
}

}  // namespace

namespace qvdb {

SQLThreadContext* plainContext()
{
    if (!t_context.context)
        t_context.context = makeContext();
    return t_context.context;
}

SQLThreadContext* cleanContext()
{
    SQLThreadContext* context = plainContext();
    if (context)
        freeErrorList(context);
    return context;
}

SQLHENV moduleEnvironment()
{
    std::lock_guard<std::mutex> guard(g_moduleLock);
    return g_module ? g_module->environment : nullptr;
}

int32_t addConnectionId(SQLHDBC handle)
{
    std::lock_guard<std::mutex> guard(g_moduleLock);
    if (!g_module || g_lastConnectionId == INT32_MAX)
        return 0;
    try {
        const int32_t id = g_lastConnectionId + 1;
        g_module->connections.emplace(id, handle);
        g_lastConnectionId = id;
        return id;
    } catch (...) {
        return 0;
    }
}

SQLHDBC connectionHandle(int32_t id)
{
    std::lock_guard<std::mutex> guard(g_moduleLock);
    if (!g_module)
        return nullptr;
    auto it = g_module->connections.find(id);
    return it == g_module->connections.end() ? nullptr : it->second;
}

void removeConnectionId(int32_t id)
{
    std::lock_guard<std::mutex> guard(g_moduleLock);
    if (g_module)
        g_module->connections.erase(id);
}

void startProgressClock()
{
    t_progress.last = std::chrono::steady_clock::now();
}

void tickProgress()
{
    if (!t_progress.hook)
        return;
    auto now = std::chrono::steady_clock::now();
    if (now - t_progress.last < std::chrono::milliseconds(50))
        return;
    t_progress.last = now;
    t_progress.hook(t_progress.user);
}

}  // namespace qvdb

int32_t qv_SQLLibStart()
{
    std::lock_guard<std::mutex> guard(g_moduleLock);
    if (g_module)
        return 1;
    g_rowsFetched = -1;
    {
        std::lock_guard<std::mutex> status(g_statusLock);
        g_queryStatus = QUERYSTATUS_IDLE;
    }
    SQLHENV environment = nullptr;
    if (SQLAllocEnv(&environment) != SQL_SUCCESS)
        return 0;
    g_module = new (std::nothrow) ModuleState;
    if (!g_module) {
        SQLFreeEnv(environment);
        return 0;
    }
    g_module->environment = environment;
    return 1;
}

void qv_SQLLibStop()
{
    if (t_context.context) {
        destroyContext(t_context.context);
        t_context.context = nullptr;
    }
    std::lock_guard<std::mutex> guard(g_moduleLock);
    if (!g_module)
        return;
    freeEnvironmentLocked();
    // Contexts of threads that are still running stay theirs; they only lose the environment and
    // the ids, so their later calls fail as calls on unknown connections.
    delete g_module;
    g_module = nullptr;
}

int32_t qv_SQLInit(int32_t connection, int32_t queryTimeout)
{
    SQLThreadContext* context = qvdb::plainContext();
    if (!context)
        return 0;
    if (connection == 0)
        return 1;
    return qvdb::registerConnection(context, connection, queryTimeout) ? 1 : 0;
}

int32_t qv_SQLTerminate()
{
    {
        std::lock_guard<std::mutex> guard(g_moduleLock);
        if (!g_module)
            return -1;
    }
    SQLThreadContext* context = t_context.context;
    if (!context)
        return 0;
    qvdb::releaseContextContents(context);
    std::lock_guard<std::mutex> guard(g_moduleLock);
    if (!g_module)
        return -1;
    bool had = g_module->environment != nullptr;
    SQLRETURN rc = freeEnvironmentLocked();
    return had ? rc : 0;
}

void* qv_SQLGetHENV()
{
    return qvdb::moduleEnvironment();
}

int32_t qv_SQLGetQueryStatus()
{
    std::lock_guard<std::mutex> guard(g_statusLock);
    return g_queryStatus;
}

int32_t qv_SQLSetQueryStatus(int32_t status)
{
    std::lock_guard<std::mutex> guard(g_statusLock);
    if (status == QUERYSTATUS_STOP && g_queryStatus == QUERYSTATUS_DONE)
        status = QUERYSTATUS_DONE;
    g_queryStatus = status;
    return status;
}

int32_t qv_SQLGetRowFetched()
{
    return g_rowsFetched.load(std::memory_order_relaxed);
}

int32_t qv_SQLSetRowFetched(int32_t count)
{
    g_rowsFetched.store(count, std::memory_order_relaxed);
    return count;
}

int32_t qv_SQLGetSQL92UnicodeStringFlag()
{
    return g_sql92Unicode.load(std::memory_order_relaxed);
}

int32_t qv_SQLSetSQL92UnicodeStringFlag(int32_t flag)
{
    g_sql92Unicode.store(flag, std::memory_order_relaxed);
    return flag;
}

int32_t SQLSynchronize(int32_t flag)
{
    SQLThreadContext* context = qvdb::plainContext();
    if (!context)
        return -3;
    if (flag == 0) {
        context->asynchronous = 1;
        return 1;
    }
    if (context->asynchronous) {
        for (SQLConnection* record = context->connections; record; record = record->next) {
            if (record->pendingState != PENDING_NONE)
                return -4;
        }
    }
    return 1;
}

QV_SQLPROGRESSHOOK qv_SQLSetProgressHook(QV_SQLPROGRESSHOOK hook, void* user)
{
    QV_SQLPROGRESSHOOK previous = t_progress.hook;
    t_progress.hook = hook;
    t_progress.user = user;
    t_progress.last = std::chrono::steady_clock::now();
    return previous;
}
