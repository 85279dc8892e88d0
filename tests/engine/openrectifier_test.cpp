// Open-rectifier interval: worked example, start values, events, log lines.
#include "engine_support.h"

#include <cmath>
#include <numbers>

namespace enginetest {
namespace {

// Unloaded converter (Vout far above anything v_Lh reaches): one period from
// the window's start values. Reference: the hand calculation published with
// the circuit description (ISin = sqrt(Cres/(Ls1+Lh)) * (380 - 190) etc.),
// each value quoted to the digits given there.
TEST_F(EngineTest, OpenRectifierWorkedExampleWithoutLoad)
{
    SetDefaultPoint(sim, 1000);
    ASSERT_TRUE(sim.RunPeriod());
    EXPECT_EQ(sim.ErrorText, std::string());

    struct Expected {
        TSwitchState key;
        const char* tEnd;  // quoted end time, s
    };
    const Expected chain[] = {
        {Key(Closed, Off, false), "3e-6"},
        {Key(Off, Off, false), "3.04e-6"},  // midpoint reaches 0
        {Key(Off, Diode, false), "3.05e-6"},
        {Key(Off, Closed, false), "6.05e-6"},
        {Key(Off, Off, false), "6.1e-6"},
    };
    ASSERT_EQ(sim.Shown.Intervals.size(), std::size(chain));
    for (std::size_t i = 0; i < std::size(chain); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sim.Shown.Intervals[i]->State, chain[i].key);
        EXPECT_TRUE(MatchesQuoted(sim.Shown.Intervals[i]->TEnd, chain[i].tEnd));
        EXPECT_NE(dynamic_cast<OpenRectifierInterval*>(sim.Shown.Intervals[i].get()), nullptr);
    }

    const auto& first = dynamic_cast<const OpenRectifierInterval&>(*sim.Shown.Intervals[0]);
    EXPECT_TRUE(MatchesQuoted(first.ISin, "2.263"));
    EXPECT_TRUE(MatchesQuoted(first.Omega, "1.191e5"));
    EXPECT_TRUE(MatchesQuoted(first.Ih(first.Duration()), "0.791"));
    EXPECT_EQ(sim.Shown.Intervals[1]->NextState, Key(Off, Diode, false));

    // Last dead time: starts with i = -0.105 A and the midpoint stays below Vin.
    const Interval& last = *sim.Shown.Intervals[4];
    EXPECT_TRUE(MatchesQuoted(last.Ih(0), "-0.105"));
    EXPECT_LT(last.VMid(last.Duration()), sim.Params.Vin);
    EXPECT_EQ(last.TEnd, sim.Params.Ton + sim.Params.Toff + sim.Params.Ton + sim.Params.Toff);
    EXPECT_EQ(last.NextState, Key(Closed, Off, false));
}

TEST_F(EngineTest, OpenRectifierFirstIntervalLogsThreeLines)
{
    SetDefaultPoint(sim, 1000);
    OpenRectifierInterval first(Key(Closed, Off, false));
    first.Calculate(nullptr, RunOf(sim, &sim.Log));

    EXPECT_EQ(first.TEnd, sim.Params.Ton);
    EXPECT_EQ(first.NextState, Key(Off, Off, false));
    const std::vector<std::string> expected = {
        "  state=Qc1 from t=0   Vcres,0=190   Vq2,0=380   Ih,0=0   I2,0=0",
        "   next switch action: Q1_open    t=3E-6",
        "   next state: 0    d=3E-6",
    };
    EXPECT_EQ(sim.Log, expected);
}

TEST_F(EngineTest, OpenRectifierValuesAtStart)
{
    SetDefaultPoint(sim, 1000);
    const auto prev = EndValues(1e-6L, 0.4L, 0, 120, 250, 1);
    for (const TSwitchState key : {Key(Closed, Off, false), Key(Off, Closed, false),
                                   Key(Off, Off, false)}) {
        SCOPED_TRACE(sim.StateName(key));
        OpenRectifierInterval o(key);
        o.Calculate(prev.get(), RunOf(sim));
        EXPECT_EQ(o.Ih(0), o.ICos);
        EXPECT_EQ(o.ICos, 0.4L);
        EXPECT_NEAR(static_cast<double>(o.VLh(0) / (sim.Params.Lh * o.ISin * o.Omega)), 1.0, 1e-15);
        EXPECT_EQ(o.VCres(0), 120);
        EXPECT_EQ(o.I2(0), 0);
    }
}

// Both switches off, midpoint at Vin, positive current: the midpoint
// discharges and Q2's body diode takes over when it reaches 0.
TEST_F(EngineTest, OpenRectifierMidpointDischargesToQ2Diode)
{
    SetDefaultPoint(sim, 1000);
    const auto prev = EndValues(sim.Params.Ton, 0.8L, 0, 200, sim.Params.Vin, 1);
    OpenRectifierInterval o(Key(Off, Off, false));
    o.Calculate(prev.get(), RunOf(sim));
    EXPECT_EQ(o.NextState, Key(Off, Diode, false));
    EXPECT_LT(o.TEnd, sim.Params.Ton + sim.Params.Toff);
    EXPECT_GT(o.Duration(), 0);
    EXPECT_NEAR(static_cast<double>(o.VMid(o.Duration())), 0.0, 1e-9);
}

// With Vout = 0 the rectifier conducts as soon as v_Lh differs from zero by
// more than the tolerance: zero duration, follower with the rectifier on.
TEST_F(EngineTest, OpenRectifierZeroOutputVoltageStartsRectifierAtOnce)
{
    SetDefaultPoint(sim, 0);
    OpenRectifierInterval o(Key(Closed, Off, false));
    o.Calculate(nullptr, RunOf(sim));
    ASSERT_GT(std::fabs(o.VLh(0) / sim.Params.Lh), sim.Params.Vin / 10000);
    EXPECT_EQ(o.Duration(), 0);
    EXPECT_EQ(o.NextState, Key(Closed, Off, true));
}

// Q1's diode conducting while Q2's on-time runs out: TSwitchAction::Q2Open has no row for
// that state and no event comes first, so there is no follower.
TEST_F(EngineTest, OpenRectifierDiodeStateWithUnlistedActionHasNoFollower)
{
    SetDefaultPoint(sim, 1000);
    // Negative current growing more negative (Vcres above Vin): no zero crossing.
    const auto prev = EndValues(4e-6L, -0.5L, 0, 500, sim.Params.Vin, 1);
    OpenRectifierInterval o(Key(Diode, Off, false));
    o.Calculate(prev.get(), RunOf(sim));
    EXPECT_EQ(o.TEnd, sim.Params.Ton + sim.Params.Toff + sim.Params.Ton);
    EXPECT_EQ(o.NextState, Key(Closed, Closed, false));
    EXPECT_EQ(sim.StateName(o.NextState), "i");
}

// The crossing search on a pure sinusoid: rising and falling levels,
// already-past start, unreachable level.
TEST_F(EngineTest, OpenRectifierFindCrossing)
{
    SetDefaultPoint(sim, 1000);
    OpenRectifierInterval o(Key(Closed, Off, false));
    o.Calculate(nullptr, RunOf(sim));
    const Extended w = o.Omega;
    const OpenRectifierInterval::TSinCos sine{1, 0};  // sin(wt)

    const OpenRectifierInterval::TSinCos cosine{0, 1};  // cos(wt)

    // References: the angles at which sin and cos take the level.
    EXPECT_NEAR(static_cast<double>(o.FindCrossing(sine, true, 0.5L) * w), std::numbers::pi / 6,
                1e-12);
    EXPECT_NEAR(static_cast<double>(o.FindCrossing(sine, false, -0.5L) * w),
                7 * std::numbers::pi / 6, 1e-12);
    EXPECT_NEAR(static_cast<double>(o.FindCrossing(cosine, false, 0.5L) * w), std::numbers::pi / 3,
                1e-12);
    const OpenRectifierInterval::TSinCos minusCosine{0, -1};
    EXPECT_NEAR(static_cast<double>(o.FindCrossing(minusCosine, true, 0.5L) * w),
                2 * std::numbers::pi / 3, 1e-12);

    // Already beyond the level in the direction sought: at once.
    EXPECT_EQ(o.FindCrossing(cosine, true, 0.5L), 0);
    EXPECT_EQ(o.FindCrossing(sine, false, 0.5L), 0);
    // Out of reach of the amplitude.
    EXPECT_EQ(o.FindCrossing(sine, true, 1.5L), OpenRectifierInterval::kNoCrossing);
}

TEST_F(EngineTest, OpenRectifierCarriesItsChargeOfIh)
{
    SetDefaultPoint(sim, 1000);
    OpenRectifierInterval o(Key(Closed, Off, false));
    o.Calculate(nullptr, RunOf(sim));
    // Trapezoidal integral of i_h over the interval as the reference.
    const int n = 20000;
    const Extended d = o.Duration();
    Extended integral = (o.Ih(0) + o.Ih(d)) / 2;
    for (int k = 1; k < n; ++k)
        integral += o.Ih(d * k / n);
    integral *= d / n;
    EXPECT_NEAR(static_cast<double>(o.MagnetisingCharge), static_cast<double>(integral), 1e-12);
    EXPECT_EQ(o.OutputCharge, 0);
}

}  // namespace
}  // namespace enginetest
