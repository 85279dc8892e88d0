// Simulations share nothing: two of them on their own threads, at different
// operating points, while a third runs on the main thread, give each the
// same bits as that run alone.
#include "engine_support.h"

#include <string>
#include <thread>
#include <vector>

namespace enginetest {
namespace {

// The shipped operating points (bench/spice/*.ini), primary-referred, with
// the output current given.
struct TPoint {
    const char* Name;
    Extended Ton, Toff, Iout;
};
constexpr TPoint kPoints[] = {
    {"default", 3e-6L, 50e-9L, 1},
    {"below resonance", 9e-6L, 100e-9L, 1},
    {"above resonance", 1.4e-6L, 60e-9L, 1},
};

// Everything a run leaves: each interval's key, times and start values, the
// results, the log and the error text, after the period-by-period search and
// again after the exact periodic solve started where it ended.
struct TRecord {
    std::vector<Extended> Values;
    std::vector<std::string> Texts;
    bool Solved = false;  // the exact solve found the orbit
};

void Record(const Simulation& sim, TRecord& r, Extended contraction, long periods)
{
    for (const auto& s : sim.Intervals()) {
        r.Texts.push_back(Simulation::StateName(s->State) + "->" + Simulation::StateName(s->NextState) +
                          (s->RectPositive ? "+" : "-"));
        r.Values.insert(r.Values.end(), {s->TStart, s->TEnd, s->Vcres0, s->Vq2_0, s->Ih0, s->I2_0});
    }
    r.Values.insert(r.Values.end(), {sim.Params.Vout, sim.Start.Vcres, sim.Start.Ih, sim.Start.I2, sim.Shown.QRes,
                                      sim.Shown.QOut, sim.Shown.VOnMax, sim.Shown.IOnMax, sim.Shown.IOffMax,
                                      contraction, static_cast<Extended>(periods)});
    r.Texts.push_back(sim.ErrorText);
    r.Texts.insert(r.Texts.end(), sim.Log.begin(), sim.Log.end());
}

TRecord RunPoint(const TPoint& p)
{
    Simulation sim;
    SetDefaultPoint(sim, 0);
    sim.Params.Ton = p.Ton;
    sim.Params.Toff = p.Toff;
    sim.LogEnabled = true;
    TRecord r;
    const Extended QTarget = 2 * (p.Ton + p.Toff) * p.Iout;
    const Simulation::TSearch search = sim.FindSteadyState(QTarget, -1);
    const Extended estimate = search.Vout;
    r.Values.push_back(estimate);
    Record(sim, r, NaNValue(), search.Periods);
    const periodicsolve::TShown solved = periodicsolve::SolveAtCharge(sim, QTarget, estimate, false);
    r.Solved = solved.Found;
    Record(sim, r, solved.Contraction, solved.Periods);
    return r;
}

::testing::AssertionResult SameRun(const TRecord& alone, const TRecord& beside)
{
    if (alone.Solved != beside.Solved || alone.Values.size() != beside.Values.size() ||
        alone.Texts != beside.Texts)
        return ::testing::AssertionFailure() << "other intervals, texts or log";
    for (std::size_t i = 0; i < alone.Values.size(); ++i) {
        if (!SameBits(alone.Values[i], beside.Values[i]))
            return ::testing::AssertionFailure()
                   << "value " << i << ": " << FloatToString(beside.Values[i]) << " instead of "
                   << FloatToString(alone.Values[i]);
    }
    return ::testing::AssertionSuccess();
}

TEST(Simulations, OnThreadsGiveTheBitsOfTheSameRunAlone)
{
    SetDecimalSeparatorString(".");
    std::vector<TRecord> alone;
    for (const TPoint& p : kPoints) {
        alone.push_back(RunPoint(p));
        ASSERT_TRUE(alone.back().Solved) << p.Name << ": " << alone.back().Texts.back();
    }
    // The points differ, so a run that read another's state would show it.
    ASSERT_FALSE(SameRun(alone[0], alone[1]));
    ASSERT_FALSE(SameRun(alone[1], alone[2]));

    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        TRecord first, second;
        std::thread a([&first] { first = RunPoint(kPoints[0]); });
        std::thread b([&second] { second = RunPoint(kPoints[1]); });
        const TRecord third = RunPoint(kPoints[2]);
        a.join();
        b.join();
        EXPECT_TRUE(SameRun(alone[0], first)) << kPoints[0].Name << ", round " << round;
        EXPECT_TRUE(SameRun(alone[1], second)) << kPoints[1].Name << ", round " << round;
        EXPECT_TRUE(SameRun(alone[2], third)) << kPoints[2].Name << ", round " << round;
    }
}

}  // namespace
}  // namespace enginetest
