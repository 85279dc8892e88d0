// Shared vocabulary of the engine: the extended number type, the no-value
// marker, function objects and the safeguarded Newton search on them, and the
// key of an interval.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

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

// A real function of one real argument, evaluated by the root finder, the
// plot and the table export. The base has no value anywhere.
class IFunction {
public:
    virtual ~IFunction() = default;
    virtual Extended Value(Extended x) const;
};

// Safeguarded Newton search for F(T) = Level inside [Lo, Hi], crossing in the
// direction Sign (+1 rising, -1 falling, 0 either). T is the start point in
// and the last accepted point out. True when the final residual r has
// r^2 < 1e-20. Terminates on a NaN of F or DF (returns false).
bool FindRoot(const IFunction& F, const IFunction& DF, Extended& T,
              Extended Level, Extended Lo, Extended Hi, Extended Sign);

// Conduction state of one half-bridge switch.
enum TSwitchMode : std::int32_t {
    smOff = 0,     // open, body diode blocking
    smDiode = 1,   // open, body diode conducting
    smClosed = 2,  // channel conducting
};

// The key of an interval. (smClosed, smClosed, false), named "i", is the
// marker for "no follower".
struct TSwitchState {
    TSwitchMode Q1 = smOff;
    TSwitchMode Q2 = smOff;
    bool Rectifier = false;

    void Init(bool AllClosed)
    {
        Q1 = Q2 = AllClosed ? smClosed : smOff;
        Rectifier = false;
    }
    friend bool operator==(const TSwitchState&, const TSwitchState&) = default;
};
