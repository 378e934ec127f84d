#include "tests/support/libraries.h"

#include <gtest/gtest.h>

#include <cstdint>

// The start and stop functions are referenced weakly: a test binary that does not link a library
// sees a null address and leaves that library alone.
int32_t LibMain(void* module, uint32_t reserved1, uint32_t reserved2, void* reserved3)
    __attribute__((weak));
int32_t WEP(int32_t reserved) __attribute__((weak));
int32_t qv_SQLLibStart() __attribute__((weak));
void qv_SQLLibStop() __attribute__((weak));
void* qv_SQLGetHENV() __attribute__((weak));

namespace testsupport {
namespace {
int g_moduleToken;
}

namespace {

class EnvironmentKeeper : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { restoreOdbcEnvironment(); }
};

}  // namespace

void startLibraries()
{
    static bool listening = false;
    if (!listening) {
        testing::UnitTest::GetInstance()->listeners().Append(new EnvironmentKeeper);
        listening = true;
    }
    if (&LibMain)
        LibMain(&g_moduleToken, 0, 0, nullptr);
    if (&qv_SQLLibStart)
        qv_SQLLibStart();
}

void restoreOdbcEnvironment()
{
    // Destroying a control ends the process's ODBC environment, as the program does at exit;
    // the next test starts with a fresh one.
    if (&qv_SQLGetHENV && &qv_SQLLibStart && &qv_SQLLibStop && !qv_SQLGetHENV()) {
        qv_SQLLibStop();
        qv_SQLLibStart();
    }
}

void stopLibraries()
{
    if (&qv_SQLLibStop)
        qv_SQLLibStop();
    if (&WEP)
        WEP(0);
}

}  // namespace testsupport
