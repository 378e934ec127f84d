// unixODBC's headers, included the one way that agrees with the platform layer's types: the
// common header first (unixODBC defines BOOL as a macro, which must not reach the platform's own
// declaration of it), and _WINDOWS_ set so that unixODBC does not declare a second HWND (the
// common library's is the widget pointer; the installer only passes it through).
#pragma once

#include "common/qvs_common.h"

#ifndef _WINDOWS_
#define _WINDOWS_
#define QVS_ODBC_DEFINED_WINDOWS
#endif
#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>
#ifdef QVS_ODBC_DEFINED_WINDOWS
#undef _WINDOWS_
#undef QVS_ODBC_DEFINED_WINDOWS
#endif
