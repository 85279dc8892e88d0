// The first instant at which an interval's waveform reaches the level that
// ends the interval, found for sure over the whole interval.
#pragma once

#include "extended.h"
#include "realmodes.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace srccalc {

// sqrt(S^2 + C^2), the amplitude of S*sin + C*cos. The library's hypot
// scales its arguments against overflow and underflow and costs as much as
// an exponential; the squares of the extended format leave its range only
// beyond 1e2466 or below 1e-2466, where it is used instead.
inline Extended Amplitude(Extended S, Extended C)
{
    const Extended r = std::sqrt(S * S + C * C);
    return r > 1e-2400L && r < 1e2400L ? r : std::hypot(S, C);
}

// h(t) = Offset + E*exp(Alpha*t) + exp(Sigma*t)*(S*sin(Omega*t) + C*cos(Omega*t))
// with the Alpha, Sigma, Omega of a TEventSearch; in a search on the
// integrated real mode, E multiplies (exp(Alpha*t) - 1)/Alpha instead (t when
// Alpha is 0), which stays finite as Alpha goes to 0. The event is h reaching 0
// from below: the waveform is written so that h < 0 is the side on which the
// interval's conduction state holds (a rectifier current that must not
// reverse, a midpoint voltage that must not pass a rail, ...).
struct TEventWave {
    Extended Offset = 0;
    Extended E = 0;
    Extended S = 0;
    Extended C = 0;
    // Size of the quantity the event is decided on (its unit): the tolerance
    // at the start and the "no crossing" margin are relative to it.
    Extended Scale = 0;
    // The interval starts on the level because its predecessor's event
    // brought the circuit there (a rectifier that has just begun to conduct
    // at zero current): h leaves the level the allowed way, however the
    // rounding of the new closed form makes it look at the start.
    bool EnteredAtLevel = false;
};

// One interval's modes exp(Alpha t), exp(Sigma t), sin(Omega t), cos(Omega t),
// and the search for the first event on waveforms made of them.
class TEventSearch {
public:
    // Omega > 0. Alpha or Sigma zero: that exponential is the constant 1.
    // MaxWindows: quarter-period windows a search may walk before it gives up.
    // IntegratedRealMode: E multiplies (exp(Alpha*t) - 1)/Alpha, see TEventWave.
    TEventSearch(Extended Alpha, Extended Sigma, Extended Omega, long MaxWindows = kMaxWindows,
                 bool IntegratedRealMode = false);

    // The first t in (0, Horizon] with h(t) >= 0; 0 when the event is due at
    // the start; kNone when h stays below 0 all the way to Horizon.
    //
    // At the start: h(0) above 0 by more than kOnLevel of the scale is an
    // event already past; within kOnLevel of 0 the interval starts on the
    // level, and the first derivative of h at 0 that is not negligible
    // decides whether h goes the wrong way at once (event at 0) or first
    // moves away from the level.
    Extended FirstReach(const TEventWave& h, Extended Horizon);

    static constexpr Extended kNone = 1.0e7L;  // longer than any interval

    // False when a search gave up: the interval holds more windows (quarter
    // periods with the oscillation not yet negligible) than MaxWindows.
    // Its result is then kNone, which is not known to be right.
    bool Complete() const { return complete_; }
    static constexpr long kMaxWindows = 100000;
    // Windows and halves of windows one search may judge.
    static constexpr long kMaxSplits = 1000000;
    // Share of a quantity's scale within which it counts as on the level.
    static constexpr Extended kOnLevel = 1e-10L;

private:
    struct TSample {
        Extended t;
        Extended expAlpha, expSigma, sin, cos;
    };
    // h or one of its derivatives: the coefficients and their magnitudes.
    struct TTerms {
        Extended Offset, E, S, C;
        Extended R;  // amplitude of S*sin + C*cos
    };
    struct TRange {
        Extended Min, Max;
    };
    // The value and the first two derivatives of h, with the same slack.
    struct TWave {
        std::array<TTerms, 3> d;
        // Height above the level that an excursion may reach and turn back
        // from without being an event: the tolerance of the start's level.
        Extended Graze = 0;
    };

    TSample Sample(Extended t) const;
    // The sample at a window end, kept for the next windows and searches.
    const TSample& SampleAt(Extended t);
    static Extended Value(const TTerms& w, const TSample& x);
    // Range of w over [a, b] from the samples at both ends; b - a at most a
    // quarter period. Widened by the rounding of the terms.
    static TRange Bound(const TTerms& w, const TSample& a, const TSample& b);
    TTerms Derivative(const TTerms& w) const;

    // First event in (a, b] or kNone. ha, dha: h and h' at a, already known
    // to be <= 0 (the caller's window to the left had no event).
    Extended Window(const TWave& h, const TSample& a, const TSample& b, Extended ha, Extended dha,
                    int depth);
    // The root of h in (a, b], h(a) < 0 <= h(b), h with one crossing there:
    // Halley's steps (h, h' and h'' of one sample) kept inside a shrinking
    // bracket, bisection where a step would leave it or stalls.
    Extended Polish(const TWave& h, Extended a, Extended b, Extended ha, Extended hb) const;

    // True when h at x (hx >= 0) only grazes the level and turns back below it.
    bool TurnsBackBelow(const TWave& h, const TSample& x, Extended hx) const;

    // True when w provably stays below 0 on [a, End], judged with the
    // oscillation's whole range (no trigonometry at End).
    bool TailBelow(const TTerms& w, const TSample& a, Extended End);

    // exp(Alpha t), or (exp(Alpha t) - 1)/Alpha on the integrated real mode.
    Extended RealMode(Extended t) const;

    Extended alpha_, sigma_, omega_;
    long maxWindows_;
    bool integrated_;
    bool complete_ = true;
    long splits_ = 0;
    // exp(Alpha t), exp(Sigma t) at the end of the last tail test.
    Extended tailT_ = -1, tailExpAlpha_ = 0, tailExpSigma_ = 0;
    Extended quarter_;  // a quarter period, the widest window
    // Window ends of the last searches: the searches of one interval walk the
    // same grid. A small ring: the long dead times have many windows, but
    // each search walks them once, left to right.
    std::array<TSample, 16> ends_{};
    std::size_t endCount_ = 0;
    std::size_t nextEnd_ = 0;
};

// h(t) = Offset + G[0]*D[0](t) + G[1]*D[1](t) + G[2]*D[2](t) over the
// D of a TRealModes (Offset is h(0)); Scale and EnteredAtLevel as in
// TEventWave.
struct TRealEventWave {
    Extended Offset = 0;
    std::array<Extended, 3> G{};
    Extended Scale = 0;
    bool EnteredAtLevel = false;
};

// The first event on the waveforms of an interval without oscillation
// (three real roots). Nothing of a window grid is needed: such a waveform
// turns round at most twice, at instants found for sure first.
class TRealEventSearch {
public:
    explicit TRealEventSearch(const TRealModes& Modes) : modes_(Modes) {}

    // As TEventSearch::FirstReach.
    Extended FirstReach(const TRealEventWave& h, Extended Horizon) const;

    static constexpr Extended kNone = TEventSearch::kNone;

private:
    const TRealModes& modes_;
};

}  // namespace srccalc
