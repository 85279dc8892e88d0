#include "windowbound.h"

#include "fasttrig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr Extended kPi = std::numbers::pi_v<Extended>;

// FindRoot accepts a point when the residual r has r^2 < 1e-20.
constexpr Extended kAcceptedResidual = 1e-10L;
// Widening for rounding: of phases (rad) and relative to the magnitudes.
constexpr Extended kPhaseSlack = 1e-9L;
constexpr Extended kRelativeSlack = 1e-12L;

struct TRange {
    Extended Min;
    Extended Max;
};

// Range of sin over the phases [a, b], widened by the phase slack.
TRange SinRange(Extended a, Extended b)
{
    a -= kPhaseSlack;
    b += kPhaseSlack;
    Extended sinA, sinB, unused;
    SinCos(a, sinA, unused);
    SinCos(b, sinB, unused);
    TRange r{std::min(sinA, sinB) - kPhaseSlack, std::max(sinA, sinB) + kPhaseSlack};
    // A crest pi/2 + 2k pi or a trough -pi/2 + 2k pi inside [a, b].
    const Extended period = 2 * kPi;
    if (std::floor((b - kPi / 2) / period) >= std::ceil((a - kPi / 2) / period))
        r.Max = 1;
    if (std::floor((b + kPi / 2) / period) >= std::ceil((a + kPi / 2) / period))
        r.Min = -1;
    return r;
}
}  // namespace

bool LevelOutOfReach(const TDampedWave& Wave, Extended Level, Extended Lo, Extended Hi)
{
    // Exponential mode: monotonic, so its range is spanned by the window ends.
    const Extended e0 = Wave.E * std::exp(Wave.Alpha * Lo);
    const Extended e1 = Wave.E * std::exp(Wave.Alpha * Hi);

    // Oscillation: R sin(Omega t + phi) with S = R cos(phi), C = R sin(phi),
    // scaled by the positive, monotonic envelope exp(Sigma t).
    const Extended R = std::hypot(Wave.S, Wave.C);
    const Extended phi = std::atan2(Wave.C, Wave.S);
    const TRange s = SinRange(Wave.Omega * Lo + phi, Wave.Omega * Hi + phi);
    const Extended g0 = std::exp(Wave.Sigma * Lo);
    const Extended g1 = std::exp(Wave.Sigma * Hi);
    const Extended oscMin = R * std::min(s.Min * g0, s.Min * g1);
    const Extended oscMax = R * std::max(s.Max * g0, s.Max * g1);

    const Extended low = std::min(e0, e1) + oscMin;
    const Extended high = std::max(e0, e1) + oscMax;
    if (!std::isfinite(low) || !std::isfinite(high))
        return false;

    const Extended scale = std::fabs(e0) + std::fabs(e1) + R * std::max(g0, g1) + std::fabs(Level);
    const Extended margin = kAcceptedResidual + kRelativeSlack * scale;
    return Level > high + margin || Level < low - margin;
}
