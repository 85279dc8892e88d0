// Remembered mode values must be the computed ones: the memo itself, and the
// waveforms of a finished interval read the way the plot reads them.
#include "engine_support.h"
#include "modememo.h"

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace enginetest {
namespace {

struct TEntry {
    Extended t = NaNValue();
    Extended value = 0;
};

TEST(ModeMemo, FindsWhatWasAddedInAnyOrderAndNothingElse)
{
    TModeMemo<TEntry> memo;
    EXPECT_EQ(memo.Find(0), nullptr);

    // Added out of order, asked in order, backwards and at random.
    std::vector<Extended> instants;
    for (int k = 1; k <= 300; ++k)
        instants.push_back(k * 1e-8L / 3);
    std::mt19937 rng(11);
    std::vector<Extended> shuffled = instants;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    for (Extended t : shuffled)
        memo.Add({t, t * 7});
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<Extended> order = instants;
        if (pass == 1)
            std::reverse(order.begin(), order.end());
        if (pass == 2)
            std::shuffle(order.begin(), order.end(), rng);
        for (Extended t : order) {
            const TEntry* e = memo.Find(t);
            ASSERT_NE(e, nullptr) << static_cast<double>(t);
            EXPECT_TRUE(SameBits(e->t, t));
            EXPECT_EQ(e->value, t * 7);
        }
    }

    // Neighbours and instants never kept: zero of either sign (their sines
    // differ in sign though they compare equal), NaNs, infinities.
    EXPECT_EQ(memo.Find(std::nextafter(instants[5], 1.0L)), nullptr);
    EXPECT_EQ(memo.Find(-1e-9L), nullptr);
    EXPECT_EQ(memo.Find(1), nullptr);
    EXPECT_EQ(memo.Find(0.0L), nullptr);
    EXPECT_EQ(memo.Find(-0.0L), nullptr);
    const Extended inf = std::numeric_limits<Extended>::infinity();
    for (Extended t : {NaNValue(), std::numeric_limits<Extended>::quiet_NaN(), inf, -inf}) {
        memo.Add({t, 1});
        EXPECT_EQ(memo.Find(t), nullptr);
    }

    memo.Clear();
    for (Extended t : instants)
        EXPECT_EQ(memo.Find(t), nullptr);
}

TEST(ModeMemo, StaysCorrectWhenItOverflowsItsBound)
{
    // Far more instants than one view has columns: the memo starts over but
    // never answers wrongly, and keeps what came last.
    TModeMemo<TEntry> memo;
    constexpr int kCount = 50000;
    for (int k = 1; k <= kCount; ++k)
        memo.Add({static_cast<Extended>(k), static_cast<Extended>(k) * 3});
    int found = 0;
    for (int k = 1; k <= kCount; ++k) {
        if (const TEntry* e = memo.Find(k)) {
            ++found;
            EXPECT_EQ(e->value, static_cast<Extended>(k) * 3);
        }
    }
    EXPECT_GT(found, 0);
    EXPECT_LT(found, kCount);
    EXPECT_NE(memo.Find(kCount), nullptr);
}

// The seven waveforms at instant t, from an object that has evaluated
// nothing since its calculation (so every mode value is computed).
template <class TKind>
std::vector<Extended> FreshSample(Simulation& sim, TSwitchState key, Extended t)
{
    TKind fresh(key);
    fresh.Calculate(nullptr, RunOf(sim));
    return {fresh.I1(t), fresh.Ih(t), fresh.I2(t), fresh.VLh(t), fresh.VMid(t), fresh.VCres(t),
            fresh.ISec(t)};
}

// Reads all seven waveforms of `interval` the way the plot does: one
// waveform over all instants, then the next; twice, as a recompute redraws.
// Every value must be the one computed without the memo, bit for bit.
template <class TKind>
void ExpectPlotReadsAreComputedValues(Simulation& sim, TSwitchState key)
{
    TKind interval(key);
    interval.Calculate(nullptr, RunOf(sim));
    ASSERT_TRUE(interval.Failure.empty());
    const Extended d = interval.Duration();
    ASSERT_GT(d, 0);

    constexpr int kColumns = 150;
    std::vector<Extended> instants;
    for (int j = 0; j <= kColumns; ++j)
        instants.push_back(d * j / kColumns);
    std::vector<std::vector<Extended>> expected;
    for (Extended t : instants)
        expected.push_back(FreshSample<TKind>(sim, key, t));

    // Plain functions, not member pointers: in this loop GCC's alignment
    // check tests the load of a virtual call also for the non-virtual I1 and
    // ISec, and the sanitizer build stops on it.
    using Eval = Extended (*)(const TKind&, Extended);
    const Eval waveforms[] = {
        [](const TKind& s, Extended t) { return s.I1(t); },
        [](const TKind& s, Extended t) { return s.Ih(t); },
        [](const TKind& s, Extended t) { return s.I2(t); },
        [](const TKind& s, Extended t) { return s.VLh(t); },
        [](const TKind& s, Extended t) { return s.VMid(t); },
        [](const TKind& s, Extended t) { return s.VCres(t); },
        [](const TKind& s, Extended t) { return s.ISec(t); },
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t w = 0; w < std::size(waveforms); ++w) {
            for (std::size_t j = 0; j < instants.size(); ++j) {
                const Extended v = waveforms[w](interval, instants[j]);
                ASSERT_TRUE(SameBits(v, expected[j][w]))
                    << "pass " << pass << " waveform " << w << " column " << j;
            }
        }
    }

    // A recalculation with other parameters forgets every remembered value.
    sim.Params.Ls1 = 7e-6L;
    interval.Calculate(nullptr, RunOf(sim));
    for (std::size_t j = 0; j < instants.size(); j += 10) {
        const std::vector<Extended> now = FreshSample<TKind>(sim, key, instants[j]);
        for (std::size_t w = 0; w < std::size(waveforms); ++w)
            ASSERT_TRUE(SameBits(waveforms[w](interval, instants[j]), now[w])) << w << " " << j;
    }
}

TEST_F(EngineTest, ConductingIntervalReadLikeThePlotGivesTheComputedValues)
{
    SetDefaultPoint(sim, 180);
    sim.Start.I2 = 0.3L;
    sim.Start.Ih = -0.2L;
    ExpectPlotReadsAreComputedValues<ConductingRectifierInterval>(sim, Key(Closed, Off, true));
    SetDefaultPoint(sim, 180);
    ExpectPlotReadsAreComputedValues<ConductingRectifierInterval>(sim, Key(Off, Off, true));
}

TEST_F(EngineTest, OpenIntervalReadLikeThePlotGivesTheComputedValues)
{
    SetDefaultPoint(sim, 1000);
    sim.Start.Ih = -0.4L;
    ExpectPlotReadsAreComputedValues<OpenRectifierInterval>(sim, Key(Closed, Off, false));
    SetDefaultPoint(sim, 1000);
    sim.Start.Ih = 0.4L;
    ExpectPlotReadsAreComputedValues<OpenRectifierInterval>(sim, Key(Off, Off, false));
}

}  // namespace
}  // namespace enginetest
