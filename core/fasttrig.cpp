#include "fasttrig.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace srccalc {

namespace {
// pi/2 = P1 + P2 + P3 (+ below 2^-150): P1 and P2 carry 44 bits each, so
// k * P1 and k * P2 are exact for |k| < 2^20.
constexpr Extended kHalfPi1 = 0xc90fdaa2216p-43L;
constexpr Extended kHalfPi2 = 0x8c234c4c662p-87L;
constexpr Extended kHalfPi3 = 0x8b80dc1cd129024ep-151L;
constexpr Extended kTwoOverPi = 2 / std::numbers::pi_v<Extended>;
constexpr Extended kQuarterPi = std::numbers::pi_v<Extended> / 4;
constexpr Extended kReducedRange = 0x1p19L;  // |x| below this: |k| < 2^20

// Arguments the library reduces itself: small ones need no reduction, huge
// ones need its exact one.
bool LibraryArgument(Extended x)
{
    return std::fabs(x) <= kQuarterPi || !(std::fabs(x) < kReducedRange);
}

// x = k pi/2 + r with |r| <= pi/4 (up to rounding of k); k mod 4 in quadrant.
Extended Reduce(Extended x, std::int64_t& quadrant)
{
    const Extended k = RoundToInteger(x * kTwoOverPi, quadrant);
    return ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
}
}  // namespace

void SinCos(Extended x, Extended& s, Extended& c)
{
    if (LibraryArgument(x)) {
        s = std::sin(x);
        c = std::cos(x);
        return;
    }
    std::int64_t quadrant;
    const Extended r = Reduce(x, quadrant);
    const Extended sr = std::sin(r);
    const Extended cr = std::cos(r);
    switch (quadrant & 3) {
    case 0:
        s = sr;
        c = cr;
        break;
    case 1:
        s = cr;
        c = -sr;
        break;
    case 2:
        s = -sr;
        c = -cr;
        break;
    default:
        s = -cr;
        c = sr;
        break;
    }
}

// The library's sine of an argument is the sine its sincos gives: both run
// the same reduction and the same kernel.
Extended Sine(Extended x)
{
    if (LibraryArgument(x))
        return std::sin(x);
    std::int64_t quadrant;
    const Extended r = Reduce(x, quadrant);
    switch (quadrant & 3) {
    case 0:
        return std::sin(r);
    case 1:
        return std::cos(r);
    case 2:
        return -std::sin(r);
    default:
        return -std::cos(r);
    }
}

}  // namespace srccalc
