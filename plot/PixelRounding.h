// Whole pixels from extended-precision coordinates.
#pragma once

#include "numbertype.h"
#include "rounding.h"

#include <cstdint>

namespace srccalc {

// v truncated toward zero. Precondition: |v| < 2^62.
inline std::int64_t TruncateToPixel(Extended v)
{
    std::int64_t r = srccalc::RoundToNearest(v);
    if (v >= 0 ? Extended(r) > v : Extended(r) < v)
        r += v >= 0 ? -1 : 1;
    return r;
}

}  // namespace srccalc
