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
    const Extended sinA = Sine(a);
    const Extended sinB = Sine(b);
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

// Equal instants give equal products with Alpha and Sigma and so equal
// exponentials (exp(-0) = exp(+0) = 1).
const TWindowBound::TEnvelope& TWindowBound::EnvelopeAt(Extended t) const
{
    for (std::size_t i = 0; i < endCount_; ++i) {
        if (ends_[i].t == t)
            return ends_[i];
    }
    std::size_t slot = endCount_;
    if (endCount_ < ends_.size()) {
        ++endCount_;
    } else {
        slot = nextEnd_;
        nextEnd_ = (nextEnd_ + 1) % ends_.size();
    }
    TEnvelope& end = ends_[slot];
    end.t = t;
    end.ExpAlpha = wave_.E == 0 ? 0 : std::exp(wave_.Alpha * t);
    end.ExpSigma = wave_.Sigma == 0 ? 1 : std::exp(wave_.Sigma * t);
    return end;
}

bool TWindowBound::OutOfReach(Extended Level, Extended Lo, Extended Hi) const
{
    const TEnvelope start = EnvelopeAt(Lo);
    const TEnvelope end = EnvelopeAt(Hi);

    // Exponential mode: monotonic, so its range is spanned by the window ends.
    const Extended e0 = wave_.E == 0 ? 0 : wave_.E * start.ExpAlpha;
    const Extended e1 = wave_.E == 0 ? 0 : wave_.E * end.ExpAlpha;

    // The oscillation's envelope exp(Sigma t) is positive and monotonic.
    const Extended R = amplitude_;
    const TRange s = SinRange(wave_.Omega * Lo + phase_, wave_.Omega * Hi + phase_);
    const Extended g0 = start.ExpSigma;
    const Extended g1 = end.ExpSigma;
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
