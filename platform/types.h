// The few Windows-style scalar types and records that the system's interfaces speak of, with the
// natural 64-bit layout: counts and flags are 32-bit, handles and pointers are pointers.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = uint32_t;
using COLORREF = uint32_t;  // 0x00BBGGRR: blue in the high byte

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct POINT {
    int32_t x;
    int32_t y;
};

struct SIZE {
    int32_t cx;
    int32_t cy;
};

struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

struct FILETIME {
    uint32_t dwLowDateTime;   // 100-ns intervals since 1601-01-01 UTC, low half
    uint32_t dwHighDateTime;  // high half
};

// A movable global-memory block: an entry of the process's handle table (platform/globalmem.h).
using HGLOBAL = struct qvs_global_block*;

constexpr COLORREF RGB(uint32_t r, uint32_t g, uint32_t b)
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr uint32_t GetRValue(COLORREF c) { return c & 0xFF; }
constexpr uint32_t GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr uint32_t GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }
