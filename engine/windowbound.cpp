#include "windowbound.h"

#include "fasttrig.h"

#include <algorithm>
#include <cstdint>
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
    Extended sinA, sinB, cosUnused;
    SinCos(a, sinA, cosUnused);
    SinCos(b, sinB, cosUnused);
    TRange r{std::min(sinA, sinB) - kPhaseSlack, std::max(sinA, sinB) + kPhaseSlack};
    // A crest pi/2 + 2k pi or a trough -pi/2 + 2k pi inside [a, b]. Shorter
    // than pi, [a, b] can only hold the one nearest to its middle.
    const Extended period = 2 * kPi;
    if (b - a < kPi) {
        const Extended middle = (a + b) / 2;
        std::int64_t unused;
        const Extended crest = kPi / 2 + period * RoundToInteger((middle - kPi / 2) / period, unused);
        const Extended trough = -kPi / 2 + period * RoundToInteger((middle + kPi / 2) / period, unused);
        if (a <= crest && crest <= b)
            r.Max = 1;
        if (a <= trough && trough <= b)
            r.Min = -1;
        return r;
    }
    if (std::floor((b - kPi / 2) / period) >= std::ceil((a - kPi / 2) / period))
        r.Max = 1;
    if (std::floor((b + kPi / 2) / period) >= std::ceil((a + kPi / 2) / period))
        r.Min = -1;
    return r;
}
}  // namespace

// Oscillation: R sin(Omega t + phi) with S = R cos(phi), C = R sin(phi).
TWindowBound::TWindowBound(const TDampedWave& Wave)
    : wave_(Wave), amplitude_(std::hypot(Wave.S, Wave.C)), phase_(std::atan2(Wave.C, Wave.S))
{
}

bool TWindowBound::OutOfReach(Extended Level, Extended Lo, Extended Hi) const
{
    // Exponential mode: monotonic, so its range is spanned by the window ends.
    const Extended e0 = wave_.E == 0 ? 0 : wave_.E * std::exp(wave_.Alpha * Lo);
    const Extended e1 = wave_.E == 0 ? 0 : wave_.E * std::exp(wave_.Alpha * Hi);

    // The oscillation's envelope exp(Sigma t) is positive and monotonic.
    const Extended R = amplitude_;
    const TRange s = SinRange(wave_.Omega * Lo + phase_, wave_.Omega * Hi + phase_);
    const Extended g0 = wave_.Sigma == 0 ? 1 : std::exp(wave_.Sigma * Lo);
    const Extended g1 = wave_.Sigma == 0 ? 1 : std::exp(wave_.Sigma * Hi);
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
