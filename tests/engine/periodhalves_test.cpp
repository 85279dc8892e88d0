// A period in halves: the first half read off a whole period, and a
// half-period run carried on to the whole period, against the runs made from
// the start (RunPeriod with and without HalfPeriod), bit for bit. The
// periodic solve takes both shortcuts unless it logs, so its orbit with a
// log (every run from its start) is the reference for the one without.
#include "engine_support.h"

#include "periodicsolve.h"

#include <cmath>

namespace enginetest {
namespace {

// The same bits: values compared with == would take -0 for 0.
bool SameBits(Extended a, Extended b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

struct TCase {
    const char* Name;
    Extended Vout, Ton, Cq2, Vcres, Ih, I2;
};

// The default point from the window's start values and near its orbit; above
// resonance (Ton 1 us: the rectifier still conducts at the half period's
// end); with a secondary current at the start; an asymmetric bridge.
const TCase kCases[] = {
    {"default, cold", 180, 3e-6L, 40e-12L, 190, 0, 0},
    {"default, near the orbit", 180, 3e-6L, 40e-12L, 119.6L, -0.406L, 0.1388L},
    {"above resonance", 150, 1e-6L, 40e-12L, 190, -0.2L, 0.5L},
    {"negative secondary current", 170, 2.5e-6L, 40e-12L, 250, 0.3L, -0.4L},
    {"asymmetric bridge", 180, 3e-6L, 120e-12L, 190, 0, 0},
};

void SetCase(Simulation& sim, const TCase& c)
{
    SetDefaultPoint(sim, c.Vout);
    sim.Params.Ton = c.Ton;
    sim.Params.Cq2 = c.Cq2;
    sim.Start = StartValues{c.Vcres, c.Ih, c.I2};
}

void ExpectSameRun(const Period& a, const Period& b, const char* name)
{
    ASSERT_EQ(a.Intervals.size(), b.Intervals.size()) << name;
    for (std::size_t k = 0; k < a.Intervals.size(); ++k) {
        const Interval& x = *a.Intervals[k];
        const Interval& y = *b.Intervals[k];
        EXPECT_TRUE(x.State == y.State) << name << " #" << k;
        EXPECT_TRUE(SameBits(x.TStart, y.TStart) && SameBits(x.TEnd, y.TEnd)) << name << " #" << k;
        EXPECT_TRUE(SameBits(x.Vcres0, y.Vcres0) && SameBits(x.Vq2_0, y.Vq2_0) && SameBits(x.Ih0, y.Ih0) &&
                    SameBits(x.I2_0, y.I2_0))
            << name << " #" << k;
    }
    EXPECT_TRUE(SameBits(a.QOut, b.QOut) && SameBits(a.QRes, b.QRes)) << name;
    EXPECT_TRUE(SameBits(a.VOnMax, b.VOnMax) && SameBits(a.IOnMax, b.IOnMax) && SameBits(a.IOffMax, b.IOffMax))
        << name;
    EXPECT_EQ(a.ErrorText, b.ErrorText) << name;
}

TEST_F(EngineTest, HalfPeriodCarriedOnIsTheWholePeriodRunFromItsStart)
{
    for (const TCase& c : kCases) {
        SetCase(sim, c);
        const Period whole = RunPeriod(sim.Params, sim.Start);
        ASSERT_TRUE(whole.Ok()) << c.Name << ": " << whole.ErrorText;
        TRunOptions half;
        half.HalfPeriod = true;
        Period carried = RunPeriod(sim.Params, sim.Start, half);
        ASSERT_TRUE(carried.Ok()) << c.Name;
        ASSERT_LT(carried.Intervals.size(), whole.Intervals.size()) << c.Name;
        ASSERT_TRUE(CompletePeriod(carried)) << c.Name << ": " << carried.ErrorText;
        ExpectSameRun(carried, whole, c.Name);
        // A whole period has nothing left to carry on.
        const std::size_t count = carried.Intervals.size();
        EXPECT_TRUE(CompletePeriod(carried)) << c.Name;
        EXPECT_EQ(carried.Intervals.size(), count) << c.Name;
    }
}

TEST_F(EngineTest, FirstHalfReadOffAWholePeriodIsTheHalfPeriodRun)
{
    for (const TCase& c : kCases) {
        SetCase(sim, c);
        const Period whole = RunPeriod(sim.Params, sim.Start);
        TRunOptions halfOptions;
        halfOptions.HalfPeriod = true;
        const Period half = RunPeriod(sim.Params, sim.Start, halfOptions);
        ASSERT_TRUE(whole.Ok() && half.Ok()) << c.Name;
        THalfOfPeriod read;
        ASSERT_TRUE(FirstHalf(whole, read)) << c.Name;
        EXPECT_EQ(read.Intervals, half.Intervals.size()) << c.Name;
        const StartValues end = half.EndState();
        EXPECT_TRUE(SameBits(read.End.Vcres, end.Vcres) && SameBits(read.End.Ih, end.Ih) &&
                    SameBits(read.End.I2, end.I2))
            << c.Name;
        EXPECT_TRUE(SameBits(read.QOut, half.QOut)) << c.Name;
    }
    // A period that broke has no half to read.
    Period broken;
    broken.ErrorText = "Too many states!";
    THalfOfPeriod read;
    EXPECT_FALSE(FirstHalf(broken, read));
}

// With a log the solve runs every period from its start; without, it reads
// the first half off the whole period it ran from the same point and carries
// its last half period on to the whole: the orbit is the same to the bit,
// and one run fewer.
TEST_F(EngineTest, PeriodicSolveGivesTheSameBitsWithItsShortcutsAsWithout)
{
    for (const TCase& c : kCases) {
        for (const bool chargeGiven : {false, true}) {
            Simulation plain, logged;
            for (Simulation* s : {&plain, &logged}) {
                s->EngineInit();
                s->Params.Ratio = 1;
                SetCase(*s, c);
            }
            logged.LogEnabled = true;
            const Extended q = 1.0L * 2 * (c.Ton + 50e-9L);
            const periodicsolve::TShown a = chargeGiven ? periodicsolve::SolveAtCharge(plain, q)
                                                        : periodicsolve::SolveAtVout(plain, c.Vout);
            const periodicsolve::TShown b = chargeGiven ? periodicsolve::SolveAtCharge(logged, q)
                                                        : periodicsolve::SolveAtVout(logged, c.Vout);
            ASSERT_EQ(a.Found, b.Found) << c.Name << " " << plain.ErrorText << " / " << logged.ErrorText;
            EXPECT_EQ(plain.ErrorText, logged.ErrorText) << c.Name;
            if (!a.Found)
                continue;
            EXPECT_TRUE(SameBits(plain.Params.Vout, logged.Params.Vout)) << c.Name;
            EXPECT_TRUE(SameBits(a.Contraction, b.Contraction)) << c.Name;
            ExpectSameRun(plain.Shown, logged.Shown, c.Name);
            EXPECT_LT(a.Periods, b.Periods) << c.Name;
        }
    }
}

}  // namespace
}  // namespace enginetest
