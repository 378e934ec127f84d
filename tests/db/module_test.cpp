// The module's start and stop, thread contexts, the end of ODBC use, the query status and the
// module's window class.
#include "tests/db/db_fixture.h"

#include <QWidget>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using dbtest::u16;

class ModuleTest : public dbtest::DbTest {};

TEST_F(ModuleTest, StopRequestNeverReplacesDone)
{
    struct Case {
        int32_t before;
        int32_t set;
        int32_t stored;
    } cases[] = {
        {QUERYSTATUS_DONE, QUERYSTATUS_STOP, QUERYSTATUS_DONE},
        {QUERYSTATUS_RUNNING, QUERYSTATUS_STOP, QUERYSTATUS_STOP},
        {QUERYSTATUS_IDLE, QUERYSTATUS_STOP, QUERYSTATUS_STOP},
        {QUERYSTATUS_STOP, QUERYSTATUS_DONE, QUERYSTATUS_DONE},
        {QUERYSTATUS_DONE, QUERYSTATUS_RUNNING, QUERYSTATUS_RUNNING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " <- " + std::to_string(c.set));
        qv_SQLSetQueryStatus(c.before);
        EXPECT_EQ(qv_SQLSetQueryStatus(c.set), c.stored);
        EXPECT_EQ(qv_SQLGetQueryStatus(), c.stored);
    }
}

TEST_F(ModuleTest, StartResetsTheCountersAndStopForgetsTheEnvironment)
{
    qv_SQLSetRowFetched(77);
    qv_SQLSetQueryStatus(QUERYSTATUS_DONE);
    qv_SQLLibStop();
    EXPECT_EQ(qv_SQLGetHENV(), nullptr);
    EXPECT_EQ(qv_SQLTerminate(), -1) << "no module";
    EXPECT_EQ(qv_SQLInit(0, 0), 0) << "no context without the module";
    EXPECT_EQ(qv_SQLGetError(), -3);
    EXPECT_EQ(qv_SQLGetKeyword(502), nullptr);
    ASSERT_EQ(qv_SQLLibStart(), 1);
    EXPECT_EQ(qv_SQLLibStart(), 1);
    EXPECT_NE(qv_SQLGetHENV(), nullptr);
    EXPECT_EQ(qv_SQLGetRowFetched(), -1);
    EXPECT_EQ(qv_SQLGetQueryStatus(), QUERYSTATUS_IDLE);
    EXPECT_EQ(qv_SQLSetRowFetched(5), 5);
    EXPECT_EQ(qv_SQLGetRowFetched(), 5);
    EXPECT_EQ(qv_SQLSetSQL92UnicodeStringFlag(1), 1);
    EXPECT_EQ(qv_SQLGetSQL92UnicodeStringFlag(), 1);
    qv_SQLSetSQL92UnicodeStringFlag(0);
}

TEST_F(ModuleTest, InitMakesTheContextOnceAndAdoptsOnlyKnownIds)
{
    int32_t results[3] = {};
    std::thread worker([&] {
        results[0] = qv_SQLInit(0, 0);
        results[1] = qv_SQLInit(0, 0);
        results[2] = qv_SQLInit(424242, -1);  // never handed out: not taken for a handle
    });
    worker.join();
    EXPECT_EQ(results[0], 1);
    EXPECT_EQ(results[1], 1);
    EXPECT_EQ(results[2], 0);
}

// qv_SQLTerminate ends ODBC use for the process: later calls on every thread fail cleanly, also
// on a thread whose context was made while the environment was alive.
TEST_F(ModuleTest, TerminateLeavesNoThreadWithAFreedEnvironment)
{
    const auto& sqlite = dbtest::backend(dbtest::Kind::Sqlite);
    std::u16string connect = u16(sqlite.connect);

    // A thread that has used the module, waiting for the end of ODBC use.
    std::mutex lock;
    std::condition_variable changed;
    int step = 0;
    int32_t lateConnect = -99;
    std::thread earlier([&] {
        qv_SQLInit(0, 0);
        std::unique_lock<std::mutex> guard(lock);
        step = 1;
        changed.notify_all();
        changed.wait(guard, [&] { return step == 2; });
        lateConnect = qv_SQLConnect(nullptr, connect.c_str(), nullptr, 0, 0, 0);
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return step == 1; });
    }

    int32_t id = qv_SQLConnect(nullptr, connect.c_str(), nullptr, 0, 0, 0);
    ASSERT_NE(id, 0);
    ASSERT_EQ(qv_SQLDisconnect(id), 0);
    EXPECT_EQ(qv_SQLTerminate(), 0);
    EXPECT_EQ(qv_SQLGetHENV(), nullptr);
    EXPECT_EQ(qv_SQLTerminate(), 0) << "a second end frees nothing";
    EXPECT_EQ(qv_SQLConnect(nullptr, connect.c_str(), nullptr, 0, 0, 0), 0);
    EXPECT_EQ(qv_DataSourceVerifyName(u"anything"), -1);

    {
        std::lock_guard<std::mutex> guard(lock);
        step = 2;
    }
    changed.notify_all();
    earlier.join();
    EXPECT_EQ(lateConnect, 0);

    int32_t newThread = -99;
    std::thread later([&] { newThread = qv_SQLConnect(nullptr, connect.c_str(), nullptr, 0, 0, 0); });
    later.join();
    EXPECT_EQ(newThread, 0);

    // A new start brings ODBC back.
    qv_SQLLibStop();
    ASSERT_EQ(qv_SQLLibStart(), 1);
    id = qv_SQLConnect(nullptr, connect.c_str(), nullptr, 0, 0, 0);
    EXPECT_NE(id, 0);
    EXPECT_EQ(qv_SQLDisconnect(id), 0);
}

// An id kept across a stop and start of the module names no connection made afterwards: a
// caller holding it gets a failure, never another database's rows.
TEST_F(ModuleTest, IdsOfAnEarlierStartAreNeverHandedOutAgain)
{
    const std::u16string connect = u16(dbtest::backend(dbtest::Kind::Sqlite).connect);
    qv_SQLInit(0, 0);
    const int32_t kept = qv_SQLConnect(nullptr, connect.c_str(), nullptr, 0, 0, 0);
    ASSERT_NE(kept, 0);
    qv_SQLLibStop();
    ASSERT_EQ(qv_SQLLibStart(), 1);
    qv_SQLInit(0, 0);
    EXPECT_EQ(qv_SQLInit(kept, 0), 0) << "the kept id is unknown now";
    // New connections until one passes the kept id: ids counted again from the bottom would meet
    // it on the way.
    for (int32_t i = 0; i <= kept; ++i) {
        const int32_t fresh = qv_SQLConnect(nullptr, connect.c_str(), nullptr, 0, 0, 0);
        ASSERT_NE(fresh, 0);
        ASSERT_NE(fresh, kept);
        EXPECT_EQ(qv_SQLDisconnect(fresh), 0);
        if (fresh > kept)
            break;
    }
    EXPECT_EQ(qv_SnapShotBuildFromQuery(kept, u"SELECT 1", 0, 0, 0), nullptr);
}

TEST_F(ModuleTest, SynchronizeSwitchesTheThreadsModeOn)
{
    int32_t results[3] = {};
    std::thread worker([&] {
        results[0] = SQLSynchronize(1);  // mode off: nothing to wait for
        results[1] = SQLSynchronize(0);
        results[2] = SQLSynchronize(1);  // mode on, nothing pending
    });
    worker.join();
    EXPECT_EQ(results[0], 1);
    EXPECT_EQ(results[1], 1);
    EXPECT_EQ(results[2], 1);
}

TEST_F(ModuleTest, WindowOfTheModulesClass)
{
    EXPECT_EQ(qv_SQLCreateWindow(nullptr, u"x"), nullptr);
    QWidget parent;
    QWidget* window = qv_SQLCreateWindow(&parent, u"Result Set");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), &parent);
    EXPECT_EQ(window->objectName(), QStringLiteral("QuorvaneSQL"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Result Set"));
    EXPECT_EQ(window->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(window->width(), 100);
    EXPECT_GT(window->height(), 0);
    EXPECT_EQ(qv_SQLWndProc(window, 0x0010, 0, 0), 0);
}

}  // namespace
