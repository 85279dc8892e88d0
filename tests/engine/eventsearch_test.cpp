// The first-event search on waveforms whose first crossing is known in
// closed form or found by dense sampling here.
#include "eventsearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace srccalc;

namespace {

constexpr Extended kPi = std::numbers::pi_v<Extended>;

// h(t) of a wave, evaluated with the library's functions.
Extended Evaluate(const TEventWave& h, Extended alpha, Extended sigma, Extended omega, Extended t)
{
    return h.Offset + h.E * std::exp(alpha * t) +
           std::exp(sigma * t) * (h.S * std::sin(omega * t) + h.C * std::cos(omega * t));
}

// The first sign change from below of h on a fine grid, refined by bisection.
Extended DenseFirstCrossing(const TEventWave& h, Extended alpha, Extended sigma, Extended omega,
                            Extended horizon, int steps)
{
    Extended prev = 0;
    for (int k = 1; k <= steps; ++k) {
        const Extended t = horizon * k / steps;
        if (Evaluate(h, alpha, sigma, omega, t) >= 0) {
            Extended lo = prev, hi = t;
            for (int i = 0; i < 200; ++i) {
                const Extended mid = (lo + hi) / 2;
                (Evaluate(h, alpha, sigma, omega, mid) >= 0 ? hi : lo) = mid;
            }
            return hi;
        }
        prev = t;
    }
    return TEventSearch::kNone;
}

struct Case {
    const char* what;
    Extended alpha, sigma, omega;
    TEventWave h;
    Extended horizon;
    Extended expected;  // NaN: from dense sampling
};

TEST(EventSearch, FindsTheFirstCrossingAnywhereInTheInterval)
{
    const Extended w = 1e6L;  // rad/s
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    const Case cases[] = {
        // Start on the level: the direction decides.
        {"sin, rising at once", 0, 0, w, {0, 0, 1, 0, 1}, 10 / w, 0},
        {"-sin, falls first, back at pi", 0, 0, w, {0, 0, -1, 0, 1}, 10 / w, kPi / w},
        {"past at the start", 0, 0, w, {0.5L, 0, 1, 0, 1}, 10 / w, 0},
        // A sinusoid that never gets there: one period suffices to know.
        {"out of reach", 0, 0, w, {-1.5L, 0, 1, 0, 1}, 1e3L, TEventSearch::kNone},
        // A damped wave that reaches the level only some ten periods on, as
        // the slow exponential mode lifts it.
        {"a later period", -2e4L, -1e3L, w, {0.3L, -1.4L, 0.05L, 0.02L, 1}, 1e-3L, nan},
        // Far beyond the oscillation's decay: the rest is one rising tail.
        {"after the decay", -1e3L, -2e5L, w, {0.5L, -2, 0.3L, -0.1L, 1}, 1.0L,
         std::log(Extended(4)) / 1e3L},
        // Crossing in the last sliver before the horizon.
        {"at the horizon", 0, 0, w, {0, 0, -1, 0, 1}, kPi / w * (1 + 1e-12L), kPi / w},
        {"just beyond the horizon", 0, 0, w, {0, 0, -1, 0, 1}, kPi / w * (1 - 1e-9L),
         TEventSearch::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TEventSearch search(c.alpha, c.sigma, c.omega);
        const Extended t = search.FirstReach(c.h, c.horizon);
        EXPECT_TRUE(search.Complete());
        Extended expected = c.expected;
        if (std::isnan(expected))
            expected = DenseFirstCrossing(c.h, c.alpha, c.sigma, c.omega, c.horizon, 200000);
        if (expected == 0 || expected == TEventSearch::kNone) {
            EXPECT_EQ(t, expected);
        } else {
            // Full precision: a few units in the last place of the instant.
            EXPECT_NEAR(static_cast<double>(t / expected), 1.0, 1e-15) << static_cast<double>(t);
        }
    }
}

// A midpoint that touches its rail with a current of rounding size: the
// slope the wrong way is turned round by the curvature within a negligible
// height, which is no event; a slope that is turned round only above the
// tolerance is one.
TEST(EventSearch, AWrongWaySlopeTurnedRoundAtOnceIsNoEvent)
{
    const Extended w = 4e6L;
    // h = eps sin(wt) - (1 - cos(wt)): rises by about eps^2/2 above 0.
    const TEventWave touching{-1, 0, 1e-9L, 1, 1};
    TEventSearch search(0, 0, w);
    EXPECT_NE(search.FirstReach(touching, 1 / w), 0);
    const TEventWave rising{-1, 0, 1e-3L, 1, 1};  // rises by 5e-7: beyond the tolerance
    EXPECT_EQ(TEventSearch(0, 0, w).FirstReach(rising, 1 / w), 0);
}

// The floating midpoint of an undamped tank returns to its rail with no
// current, tangentially, once per cycle: touching the level, or passing it
// by less than the tolerance, and turning back is no event, wherever it
// falls on the search's windows; passing it by more is one, at the first
// crossing. h = lift - (1 + cos(w t)) peaks at lift at every odd multiple
// of half the period, on the windows' ends.
TEST(EventSearch, AWaveThatGrazesTheLevelHasNoEventThere)
{
    const Extended w = 4e6L;
    const Extended period = 2 * kPi / w;
    struct TouchCase {
        const char* what;
        Extended alpha, sigma;  // a decaying real mode keeps the search off the one-period shortcut
        Extended lift;
        bool event;
    };
    const TouchCase cases[] = {
        {"touching, undamped", 0, 0, 0, false},
        {"within the tolerance, undamped", 0, 0, 5e-11L, false},
        {"beyond the tolerance, undamped", 0, 0, 1e-8L, true},
        {"touching, beside a decaying mode", -1e3L, 0, 0, false},
        {"within the tolerance, beside a decaying mode", -1e3L, 0, 5e-11L, false},
        {"beyond the tolerance, beside a decaying mode", -1e3L, 0, 1e-8L, true},
    };
    for (const TouchCase& c : cases) {
        SCOPED_TRACE(c.what);
        // With the decaying mode: E exp(alpha t), E of rounding size against
        // the level's scale of 1, so that the wave still touches.
        const TEventWave h{c.lift - 1, c.alpha != 0 ? Extended(1e-30L) : Extended(0), 0, -1, 1};
        TEventSearch search(c.alpha, c.sigma, w);
        const Extended t = search.FirstReach(h, 3.5L * period);
        EXPECT_TRUE(search.Complete());
        if (c.event) {
            // cos(w t) = lift - 1 just before the first crest.
            const Extended expected = std::acos(c.lift - 1) / w;
            EXPECT_NEAR(static_cast<double>(t / expected), 1.0, 1e-9) << static_cast<double>(t);
        } else {
            EXPECT_EQ(t, TEventSearch::kNone) << static_cast<double>(t);
        }
    }
}

// A crossing in the second quarter period: a search allowed one window
// says that it gave up instead of claiming that nothing follows.
TEST(EventSearch, GivesUpOnTooManyWindows)
{
    const Extended w = 1e9L;
    const TEventWave h{-0.9L, 0, 0, -1, 1};  // -0.9 - cos(wt)
    TEventSearch capped(-1, 0, w, 1);
    EXPECT_EQ(capped.FirstReach(h, 1), TEventSearch::kNone);
    EXPECT_FALSE(capped.Complete());
    TEventSearch search(-1, 0, w);
    EXPECT_NEAR(static_cast<double>(search.FirstReach(h, 1) * w / std::acos(-0.9L)), 1.0, 1e-15);
    EXPECT_TRUE(search.Complete());
}

}  // namespace
