#include "common/qvs_common.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

int g_module;

}  // namespace

// Stopping the library takes away what needs the module (row-number texts, cursors); starting it
// again brings them back. The library is left started for the other tests.
TEST(Module, StartAndStop)
{
    EXPECT_EQ(LibMain(nullptr, 0, 0, nullptr), 0);
    ASSERT_EQ(LibMain(&g_module, 0, 0, nullptr), 1);
    EXPECT_NE(qv_SnapShotGetItem(nullptr, 3, 0), nullptr);
    EXPECT_EQ(WEP(0), 1);
    EXPECT_EQ(qv_SnapShotGetItem(nullptr, 3, 0), nullptr);
    EXPECT_EQ(qv_GetCursor(1), nullptr);
    ASSERT_EQ(LibMain(&g_module, 0, 0, nullptr), 1);
    ASSERT_NE(qv_SnapShotGetItem(nullptr, 3, 0), nullptr);
    EXPECT_EQ(std::u16string(qv_SnapShotGetItem(nullptr, 3, 0)), u"3");
}

TEST(Module, CursorsByKind)
{
    ASSERT_EQ(LibMain(&g_module, 0, 0, nullptr), 1);
    ASSERT_NE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
    struct Case {
        uint32_t kind;
        int shape;  // -1: no cursor
    } cases[] = {
        {0, -1},  {18, -1}, {29, -1}, {33, -1}, {1000, -1},
        {7, Qt::IBeamCursor}, {13, Qt::SizeVerCursor}, {14, Qt::SizeHorCursor},
        {15, Qt::SizeFDiagCursor}, {16, Qt::SizeBDiagCursor}, {17, Qt::PointingHandCursor},
        {1, Qt::BitmapCursor}, {6, Qt::BitmapCursor}, {12, Qt::BitmapCursor}, {32, Qt::BitmapCursor},
    };
    for (const Case& c : cases) {
        const QCursor* cursor = qv_GetCursor(c.kind);
        if (c.shape < 0) {
            EXPECT_EQ(cursor, nullptr) << c.kind;
            continue;
        }
        ASSERT_NE(cursor, nullptr) << c.kind;
        EXPECT_EQ(int(cursor->shape()), c.shape) << c.kind;
        EXPECT_EQ(qv_GetCursor(c.kind), cursor) << c.kind;  // made once, owned by the library
        if (c.shape == Qt::BitmapCursor) {
            EXPECT_EQ(cursor->hotSpot(), QPoint(8, 8)) << c.kind;
        }
    }
}

// Nested begin/end pairs keep the hourglass until the outermost ends, and never pop an override
// cursor that someone else set.
TEST(Module, NestedWaitCursor)
{
    auto shown = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c ? int(c->shape()) : -1;
    };
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    EXPECT_EQ(qv_DoWaitCursor(1), int32_t(Qt::CrossCursor));
    EXPECT_EQ(shown(), int(Qt::WaitCursor));
    qv_DoWaitCursor(1);
    EXPECT_EQ(qv_DoWaitCursor(-1), int32_t(Qt::WaitCursor));
    EXPECT_EQ(shown(), int(Qt::WaitCursor));
    qv_DoWaitCursor(-1);
    EXPECT_EQ(shown(), int(Qt::CrossCursor));
    qv_DoWaitCursor(-1);  // one end too many: the count stays at 0
    EXPECT_EQ(shown(), int(Qt::CrossCursor));
    qv_DoWaitCursor(1);
    EXPECT_EQ(shown(), int(Qt::WaitCursor));
    qv_DoWaitCursor(-1);
    EXPECT_EQ(shown(), int(Qt::CrossCursor));
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Module, FixedWindowsVersion)
{
    int32_t nt = -1, win95 = -1, shell = -1;
    uint32_t version = GetWindowsVersion(&nt, &win95, &shell);
    EXPECT_EQ(nt, 1);
    EXPECT_EQ(win95, 0);
    EXPECT_EQ(shell, 1);
    EXPECT_EQ(version & 0xFF, 10u);
    EXPECT_EQ(version & 0x80000000u, 0u);  // the NT line
    EXPECT_EQ(GetWindowsVersion(nullptr, nullptr, nullptr), version);
    EXPECT_TRUE(qv_Get_ILC_COLOR_Flag() == 16 || qv_Get_ILC_COLOR_Flag() == 24);
}
