// The closed-form waveforms against the circuit itself: the differential
// equations of the tank, checked with numerical derivatives at sampled
// times, and the continuity of the state from one interval to the next.
#include "engine_support.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <numbers>

namespace enginetest {
namespace {

// Every circuit equation, written as a sum of terms that must vanish, holds
// to this share of the sum of the terms' magnitudes. Derivatives are central
// differences with a step of 1e-4 of the interval's fastest time constant,
// whose own error is about 1e-9.
constexpr Extended kRelTol = 1e-7L;
constexpr Extended kStepShare = 1e-4L;
constexpr int kSamples = 16;

using Waveform = std::function<Extended(Extended)>;

Extended Slope(const Waveform& f, Extended t, Extended h)
{
    return (f(t + h) - f(t - h)) / (2 * h);
}

::testing::AssertionResult Balanced(const char* equation, Extended t,
                                    std::initializer_list<Extended> terms)
{
    Extended sum = 0;
    Extended scale = 0;
    for (Extended x : terms) {
        sum += x;
        scale += std::fabs(x);
    }
    if (std::fabs(sum) <= kRelTol * scale)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << equation << " at t=" << static_cast<double>(t)
                                         << ": residual " << static_cast<double>(sum)
                                         << " against terms of " << static_cast<double>(scale);
}

bool Floating(const Interval& s)
{
    return s.State.Q1 == Off && s.State.Q2 == Off;
}

// Open rectifier: i_2* = 0 and (Ls1 + Lh) di/dt = v_mid - v_Cres, where
// v_mid is a rail or, floating, falls by the charge over Cq1 + Cq2.
void CheckOpenCircuit(Simulation& sim, const OpenRectifierInterval& o)
{
    const Extended h = kStepShare / o.Omega;
    const Extended span = 2 * std::numbers::pi_v<Extended> / o.Omega;
    const Waveform ih = [&o](Extended t) { return o.Ih(t); };
    const Waveform vcres = [&o](Extended t) { return o.VCres(t); };
    const Waveform vmid = [&o](Extended t) { return o.VMid(t); };
    const Extended Cq = sim.Params.Cq1 + sim.Params.Cq2;
    for (int k = 0; k <= kSamples; ++k) {
        const Extended t = span * k / kSamples;
        const Extended di = Slope(ih, t, h);
        EXPECT_EQ(o.I2(t), 0);
        EXPECT_TRUE(Balanced("series L", t, {(sim.Params.Ls1 + sim.Params.Lh) * di, -o.VMid(t), o.VCres(t)}));
        EXPECT_TRUE(Balanced("v_Lh = Lh di/dt", t, {o.VLh(t), -sim.Params.Lh * di}));
        EXPECT_TRUE(Balanced("Cres", t, {sim.Params.Cres * Slope(vcres, t, h), -o.Ih(t)}));
        if (Floating(o)) {
            EXPECT_TRUE(Balanced("Cq1 || Cq2", t, {Cq * Slope(vmid, t, h), o.Ih(t)}));
        } else {
            EXPECT_EQ(o.VMid(t), o.State.Q1 != Off ? sim.Params.Vin : 0);
        }
    }
}

// Conducting rectifier, node N between Ls1 and the transformer:
//   Ls1 di_1/dt + v_N = v_mid - v_Cres
//   Lh di_h/dt = v_N = v_Lh
//   Ls2 di_2/dt + R2 i_2 + Vr = v_N
void CheckConductingCircuit(Simulation& sim, const ConductingRectifierInterval& d)
{
    const Extended rate = std::max({std::fabs(d.Alpha), std::fabs(d.Sigma), d.Omega});
    const Extended h = kStepShare / rate;
    const Extended span = 2 * std::numbers::pi_v<Extended> / d.Omega;
    const Extended Vr = d.RectPositive ? sim.Params.Vout : -sim.Params.Vout;
    const Waveform i1 = [&d](Extended t) { return d.I1(t); };
    const Waveform ih = [&d](Extended t) { return d.Ih(t); };
    const Waveform i2 = [&d](Extended t) { return d.I2(t); };
    const Waveform vcres = [&d](Extended t) { return d.VCres(t); };
    const Waveform vmid = [&d](Extended t) { return d.VMid(t); };
    const Extended Cq = sim.Params.Cq1 + sim.Params.Cq2;
    for (int k = 0; k <= kSamples; ++k) {
        const Extended t = span * k / kSamples;
        const Extended vN = d.VLh(t);
        EXPECT_TRUE(Balanced("primary loop", t,
                             {sim.Params.Ls1 * Slope(i1, t, h), vN, -d.VMid(t), d.VCres(t)}));
        EXPECT_TRUE(Balanced("magnetising", t, {sim.Params.Lh * Slope(ih, t, h), -vN}));
        EXPECT_TRUE(Balanced("secondary loop", t,
                             {sim.Params.Ls2 * Slope(i2, t, h), sim.Params.R2 * d.I2(t), Vr, -vN}));
        EXPECT_TRUE(Balanced("Cres", t, {sim.Params.Cres * Slope(vcres, t, h), -d.I1(t)}));
        if (Floating(d)) {
            EXPECT_TRUE(Balanced("Cq1 || Cq2", t, {Cq * Slope(vmid, t, h), d.I1(t)}));
        } else {
            EXPECT_EQ(d.VMid(t), d.State.Q1 != Off ? sim.Params.Vin : 0);
        }
    }
}

// Start values of an interval against its predecessor's end values.
void CheckStartsWhereItTookOver(const Interval& s, Extended ih, Extended i2, Extended vcres)
{
    const Extended tol = 1e-12L;
    EXPECT_NEAR(static_cast<double>(s.Ih(0)), static_cast<double>(ih), tol);
    EXPECT_NEAR(static_cast<double>(s.I2(0)), static_cast<double>(i2), tol);
    EXPECT_NEAR(static_cast<double>(s.VCres(0)), static_cast<double>(vcres), tol * 1000);
}

const TSwitchMode kSwitchStates[][2] = {
    {Closed, Off}, {Off, Closed}, {Diode, Off}, {Off, Diode}, {Off, Off},
};

TEST_F(EngineTest, OpenIntervalSatisfiesCircuitEquations)
{
    SetDefaultPoint(sim, 1000);
    const auto prev = EndValues(1e-6L, 0.3L, 0, 150, 200, 1);
    for (const auto& q : kSwitchStates) {
        const TSwitchState key = Key(q[0], q[1], false);
        SCOPED_TRACE(sim.StateName(key));
        OpenRectifierInterval o(key);
        o.Calculate(prev.get(), RunOf(sim));
        CheckStartsWhereItTookOver(o, 0.3L, 0, 150);
        if (Floating(o)) {
            EXPECT_EQ(o.VMid(0), 200);
        }
        CheckOpenCircuit(sim, o);
    }
}

TEST_F(EngineTest, ConductingIntervalSatisfiesCircuitEquations)
{
    SetDefaultPoint(sim, 180);
    for (const bool positive : {true, false}) {
        // An open predecessor hands over the polarity by the sign of v_Lh.
        const Extended i2 = positive ? 0.8L : -0.8L;
        const auto prev = EndValues(1e-6L, 0.3L, i2, 150, 200, positive ? 1 : -1);
        for (const auto& q : kSwitchStates) {
            const TSwitchState key = Key(q[0], q[1], true);
            SCOPED_TRACE(sim.StateName(key) + (positive ? " +Vout" : " -Vout"));
            ConductingRectifierInterval d(key);
            d.Calculate(prev.get(), RunOf(sim));
            ASSERT_TRUE(d.Failure.empty());
            EXPECT_EQ(d.RectPositive, positive);
            CheckStartsWhereItTookOver(d, 0.3L, i2, 150);
            if (Floating(d)) {
                EXPECT_NEAR(static_cast<double>(d.VMid(0)), 200.0, 1e-9);
            }
            CheckConductingCircuit(sim, d);
        }
    }
}

// A conducting predecessor hands over its own polarity, whatever v_Lh does.
TEST_F(EngineTest, ConductingPolarityFollowsConductingPredecessor)
{
    SetDefaultPoint(sim, 180);
    const auto open = EndValues(1e-6L, 0.3L, -0.8L, 150, 200, -1);
    ConductingRectifierInterval first(Key(Off, Closed, true));
    first.Calculate(open.get(), RunOf(sim));
    ASSERT_FALSE(first.RectPositive);
    ConductingRectifierInterval second(Key(Off, Off, true));
    second.Calculate(&first, RunOf(sim));
    EXPECT_FALSE(second.RectPositive);
    CheckConductingCircuit(sim, second);

    // An open predecessor whose v_Lh ends at exactly 0 counts as positive.
    const auto flat = EndValues(1e-6L, 0.3L, 0, 150, 200, 0);
    ConductingRectifierInterval third(Key(Off, Off, true));
    third.Calculate(flat.get(), RunOf(sim));
    EXPECT_TRUE(third.RectPositive);
}

// A run that starts with a negative secondary current (the previous period
// ended with the rectifier conducting negatively) keeps that current flowing
// instead of cutting it to zero at t = 0.
TEST_F(EngineTest, NegativeStartCurrentKeepsTheRectifierConductingNegatively)
{
    SetDefaultPoint(sim, 180);
    sim.Start.I2 = -0.7L;
    ASSERT_TRUE(sim.RunPeriod());
    const Interval& first = *sim.Shown.Intervals[0];
    EXPECT_TRUE(first.State.Rectifier);
    EXPECT_FALSE(first.RectPositive);
    EXPECT_GT(first.Duration(), 0);
    EXPECT_EQ(first.I2_0, -0.7L);
    // The current decays through zero and only then hands over to the open
    // rectifier: continuity at the hand-over.
    ASSERT_GT(sim.Shown.Intervals.size(), 1u);
    EXPECT_NEAR(static_cast<double>(sim.Shown.Intervals[1]->I2_0), 0.0, 1e-9);
    CheckConductingCircuit(sim, dynamic_cast<const ConductingRectifierInterval&>(first));

    // Positive and zero start currents keep the positive polarity.
    for (const Extended i2 : {0.0L, 0.7L}) {
        sim.ClearStates();
        SetDefaultPoint(sim, 180);
        sim.Start.I2 = i2;
        ASSERT_TRUE(sim.RunPeriod());
        EXPECT_TRUE(sim.Shown.Intervals[0]->RectPositive) << static_cast<double>(i2);
    }
}

// A real run: every interval starts with the state its predecessor ended in,
// and the midpoint is continuous wherever no switch or diode clamps it.
TEST_F(EngineTest, RunIntervalsAreContinuous)
{
    SetDefaultPoint(sim, 0);
    const Extended VoutSteady = sim.FindSteadyState(PeriodOfDefaultPoint(), -1).Vout;
    ASSERT_EQ(sim.ErrorText, std::string());
    sim.Params.Vout = VoutSteady;
    ASSERT_TRUE(sim.RunPeriod());
    ASSERT_GE(sim.Shown.Intervals.size(), 4u);

    bool sawConducting = false;
    bool sawOpen = false;
    for (std::size_t j = 1; j < sim.Shown.Intervals.size(); ++j) {
        const Interval& prev = *sim.Shown.Intervals[j - 1];
        const Interval& cur = *sim.Shown.Intervals[j];
        SCOPED_TRACE(sim.StateName(prev.State) + " -> " +
                     sim.StateName(cur.State));
        const Extended d = prev.Duration();
        EXPECT_EQ(cur.TStart, prev.TEnd);
        CheckStartsWhereItTookOver(cur, prev.Ih(d), prev.I2(d), prev.VCres(d));
        if (Floating(cur)) {
            EXPECT_NEAR(static_cast<double>(cur.VMid(0)), static_cast<double>(prev.VMid(d)), 1e-9);
        }
        // A body diode starts exactly when the midpoint reaches its rail.
        const bool diodeStarts = (cur.State.Q1 == Diode || cur.State.Q2 == Diode) &&
                                 Floating(prev);
        if (diodeStarts) {
            EXPECT_NEAR(static_cast<double>(prev.VMid(d)),
                        static_cast<double>(cur.State.Q1 == Diode ? sim.Params.Vin : 0), 1e-6);
        }
        sawConducting |= cur.State.Rectifier;
        sawOpen |= !cur.State.Rectifier;
    }
    EXPECT_TRUE(sawConducting);
    EXPECT_TRUE(sawOpen);
    const Interval& last = *sim.Shown.Intervals.back();
    EXPECT_EQ(last.TEnd, sim.Params.Toff + sim.Params.Ton + sim.Params.Ton + sim.Params.Toff);

    // Every interval of the steady state also satisfies its circuit.
    for (const auto& s : sim.Shown.Intervals) {
        if (auto* d = dynamic_cast<const ConductingRectifierInterval*>(s.get()))
            CheckConductingCircuit(sim, *d);
        else
            CheckOpenCircuit(sim, dynamic_cast<const OpenRectifierInterval&>(*s));
    }
}

// In the steady state the period delivers the wanted output charge and ends
// in the state it started from.
TEST_F(EngineTest, SteadyStateIsPeriodicAndDeliversTheCharge)
{
    SetDefaultPoint(sim, 0);
    const Extended QTarget = PeriodOfDefaultPoint() * (1.0L * 2);  // I'out 1 A
    sim.Params.Vout = sim.FindSteadyState(QTarget, -1).Vout;
    ASSERT_EQ(sim.ErrorText, std::string());
    const Extended ih0 = sim.Start.Ih, i20 = sim.Start.I2, vc0 = sim.Start.Vcres;
    ASSERT_TRUE(sim.RunPeriod());
    EXPECT_NEAR(static_cast<double>(sim.Shown.QOut / QTarget), 1.0, 1e-3);

    const Interval& last = *sim.Shown.Intervals.back();
    const Extended d = last.Duration();
    EXPECT_NEAR(static_cast<double>(last.I2(d)), static_cast<double>(i20), 1e-3);
    EXPECT_NEAR(static_cast<double>(last.Ih(d) - sim.Shown.QRes / PeriodOfDefaultPoint()),
                static_cast<double>(ih0), 1e-3);
    EXPECT_NEAR(static_cast<double>(last.VCres(d)), static_cast<double>(vc0), 1e-2);
}

}  // namespace
}  // namespace enginetest
