// What the library answers about the screen and the system it runs on.
#include "common/qvs_common.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The version the system reports: 10.0 build 19045, packed as minor << 8 | major with the build in
// the high word; the high bit clear marks the NT line.
constexpr uint32_t kMajor = 10;
constexpr uint32_t kMinor = 0;
constexpr uint32_t kBuild = 19045;

}  // namespace

int32_t qv_GetNumberOfSysColors()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0;
    QScreen* screen = QGuiApplication::primaryScreen();
    switch (screen ? screen->depth() : 0) {
    case 1: return 2;  // one plane
    case 2: return 4;
    case 4: return 16;
    case 8: return 256;
    case 16: return 65535;
    case 24: return 24;
    case 32: return 32;
    default: return 0;
    }
}

uint32_t qv_Get_ILC_COLOR_Flag()
{
    constexpr uint32_t ILC_COLOR16 = 16;
    constexpr uint32_t ILC_COLOR24 = 24;
    return qv_GetNumberOfSysColors() == 24 ? ILC_COLOR24 : ILC_COLOR16;
}

uint32_t GetWindowsVersion(int32_t* isNT, int32_t* isWin95, int32_t* isNewShell)
{
    if (isNT)
        *isNT = 1;
    if (isWin95)
        *isWin95 = 0;
    if (isNewShell)
        *isNewShell = (kMajor > 3 || (kMajor == 3 && kMinor > 51)) ? 1 : 0;
    return (kBuild << 16) | (kMinor << 8) | kMajor;
}
