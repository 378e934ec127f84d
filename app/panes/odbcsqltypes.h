// unixODBC's SQL type codes and calls for the program's code: included so that unixODBC does not
// declare a second HWND (the platform layer's is the one in force).
#pragma once

#include "platform/types.h"

#ifndef _WINDOWS_
#define _WINDOWS_
#define QVS_APP_DEFINED_WINDOWS
#endif
#include <sql.h>
#include <sqlext.h>
#ifdef QVS_APP_DEFINED_WINDOWS
#undef _WINDOWS_
#undef QVS_APP_DEFINED_WINDOWS
#endif
