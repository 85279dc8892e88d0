// Rounding to integers without the library's rounding-mode handling on the
// x87, which costs more than the arithmetic around it.
#pragma once

#include "extended.h"

#include <cstdint>
#include <cstring>

namespace srccalc {

// y rounded to the nearest integer (ties to even), also as an integer in k.
// Precondition: |y| < 2^62.
inline Extended RoundToInteger(Extended y, std::int64_t& k)
{
    // Adding 1.5 * 2^63 leaves no fraction bits in the 64-bit significand, so
    // the sum is y rounded to the nearest integer, which then sits in the low
    // significand bits, offset by 0xC000000000000000.
    constexpr Extended kShifter = 0x1.8p63L;
    const Extended sum = y + kShifter;
    std::uint64_t significand;
    std::memcpy(&significand, &sum, sizeof significand);
    k = static_cast<std::int64_t>(significand - 0xC000000000000000ULL);
    return sum - kShifter;
}

// v rounded to the nearest integer, ties to even: what llrint gives in the
// default rounding mode. Precondition: |v| < 2^62.
inline std::int64_t RoundToNearest(Extended v)
{
    std::int64_t k;
    RoundToInteger(v, k);
    return k;
}

}  // namespace srccalc
