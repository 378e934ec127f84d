// Comparing and printing RECT values in the control's tests.
#pragma once

#include "app/control/panelayout.h"

#include <ostream>

inline bool operator==(const RECT& a, const RECT& b)
{
    return EqualRect(a, b);
}

inline void PrintTo(const RECT& r, std::ostream* os)
{
    *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
