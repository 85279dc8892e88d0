// Whole pixels from extended-precision coordinates.
#pragma once

#include "settings.h"

#include <cstdint>
#include <cstring>

// v rounded to the nearest integer, ties to even: what llrint gives in the
// default rounding mode, without a library call and its rounding-mode
// handling on the x87, which cost more than the rest of a pixel step.
// Precondition: |v| < 2^62.
inline std::int64_t RoundToNearest(Extended v)
{
    // Adding 1.5 * 2^63 leaves no fraction bits in the 64-bit significand:
    // the sum is v rounded, offset by 0xC000000000000000 in the significand.
    constexpr Extended kShifter = 0x1.8p63L;
    const Extended sum = v + kShifter;
    std::uint64_t significand;
    std::memcpy(&significand, &sum, sizeof significand);
    return static_cast<std::int64_t>(significand - 0xC000000000000000ULL);
}

// v truncated toward zero. Precondition: |v| < 2^62.
inline std::int64_t TruncateToPixel(Extended v)
{
    std::int64_t r = RoundToNearest(v);
    if (v >= 0 ? Extended(r) > v : Extended(r) < v)
        r += v >= 0 ? -1 : 1;
    return r;
}
