#include "fasttrig.h"

#include <cmath>
#include <numbers>

namespace {
// pi/2 = P1 + P2 + P3 (+ below 2^-150): P1 and P2 carry 44 bits each, so
// k * P1 and k * P2 are exact for |k| < 2^20.
constexpr Extended kHalfPi1 = 0xc90fdaa2216p-43L;
constexpr Extended kHalfPi2 = 0x8c234c4c662p-87L;
constexpr Extended kHalfPi3 = 0x8b80dc1cd129024ep-151L;
constexpr Extended kTwoOverPi = 2 / std::numbers::pi_v<Extended>;
constexpr Extended kQuarterPi = std::numbers::pi_v<Extended> / 4;
constexpr Extended kReducedRange = 0x1p19L;  // |x| below this: |k| < 2^20
}  // namespace

void SinCos(Extended x, Extended& s, Extended& c)
{
    if (std::fabs(x) <= kQuarterPi || !(std::fabs(x) < kReducedRange)) {
        s = std::sin(x);
        c = std::cos(x);
        return;
    }
    // x = k pi/2 + r with |r| <= pi/4 (up to rounding of k). Rounded by
    // truncating conversion: the library's nearbyint switches FPU modes.
    const Extended y = x * kTwoOverPi;
    const long long ki = static_cast<long long>(y < 0 ? y - 0.5L : y + 0.5L);
    const Extended k = static_cast<Extended>(ki);
    const Extended r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
    const Extended sr = std::sin(r);
    const Extended cr = std::cos(r);
    switch (ki & 3) {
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
