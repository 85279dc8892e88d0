// The number type of every layer: the x87 extended format, its no-value
// marker and a comparison of its bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace srccalc {

// Every voltage, current, time, charge and component value, in SI units.
// On x86-64 this is the x87 80-bit format, which the engine relies on.
using Extended = long double;

// A 64-bit significand is the x87 format's alone (the 64-bit double has 53,
// binary128 has 113); the engine's tolerances and SameBits assume it.
static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must be the x87 80-bit format (64-bit significand)");

// The one marker for "no value": all 80 bits set (a quiet NaN with the sign
// bit). Only its bit pattern identifies it; any other NaN is not the marker.
Extended NaNValue();
bool IsNaNValue(Extended x);

// Bytes of the x87 format that carry the value; the rest is padding.
inline constexpr std::size_t kExtendedBytes = 10;

// a and b have the same 80 bits. Unlike ==, tells -0 from +0 and matches a
// NaN with itself; also cheaper than an x87 comparison in hot loops.
inline bool SameBits(const Extended& a, const Extended& b)
{
    return std::memcmp(&a, &b, kExtendedBytes) == 0;
}

}  // namespace srccalc
