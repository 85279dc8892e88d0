// Conducting-rectifier interval: closed-form solution, end events, charges
// and the failure of parameter sets without a finite solution.
#include "engine_support.h"
#include "reference_circuit.h"

#include <algorithm>
#include <cmath>

namespace enginetest {
namespace {

// Q1 closed, rectifier conducting, everything at rest, Vout = 180 V.
void SetConductingExample(Simulation& sim)
{
    SetDefaultPoint(sim, 180);
    sim.Start.Vcres = 0;
    sim.Start.Ih = 0;
    sim.Start.I2 = 0;
}

// Reference: the hand calculation published with the circuit description
// for this interval; every value quoted to the digits given there.
TEST_F(EngineTest, ConductingWorkedExampleQ1Closed)
{
    SetConductingExample(sim);
    ConductingRectifierInterval d(Key(Closed, Off, true));
    d.Calculate(nullptr, RunOf(sim));
    ASSERT_TRUE(d.Failure.empty());

    struct Row {
        const char* name;
        Extended actual;
        const char* quoted;
    };
    const Row rows[] = {
        {"Alpha", d.Alpha, "-2.838e3"},     {"Sigma", d.Sigma, "-9.894e4"},
        {"Omega", d.Omega, "9.966e5"},      {"KDc[0]", d.KDc[0], "-90"},
        {"KDc[1]", d.KDc[1], "90"},         {"KSin[0]", d.KSin[0], "20.13"},
        {"KCos[0]", d.KCos[0], "6.364e-3"}, {"KExp[0]", d.KExp[0], "89.99"},
        {"KExp[1]", d.KExp[1], "-89.94"},   {"KSin[1]", d.KSin[1], "0.138"},
        {"KCos[1]", d.KCos[1], "-5.709e-2"}, {"I2(1us)", d.I2(1e-6L), "15.05"},
        {"Ih(1us)", d.Ih(1e-6L), "0.389"},
    };
    for (const Row& r : rows)
        EXPECT_TRUE(MatchesQuoted(r.actual, r.quoted)) << r.name;
}

TEST_F(EngineTest, ConductingWorkedExampleFloatingMidpoint)
{
    SetConductingExample(sim);
    ConductingRectifierInterval d(Key(Off, Off, true));
    d.Calculate(nullptr, RunOf(sim));
    EXPECT_TRUE(MatchesQuoted(d.Alpha, "-2.837e3"));
    EXPECT_TRUE(MatchesQuoted(d.Sigma, "-9.894e4"));
    EXPECT_TRUE(MatchesQuoted(d.Omega, "3.543e7"));
}

// The same interval's end: I2 falls through zero only at about 3.098 us
// (second quarter window), after Q1's turn-off at 3 us.
TEST_F(EngineTest, ConductingWorkedExampleEnd)
{
    SetConductingExample(sim);
    ConductingRectifierInterval d(Key(Closed, Off, true));
    d.Calculate(nullptr, RunOf(sim, &sim.Log));
    EXPECT_EQ(d.TEnd, 3e-6L);
    EXPECT_EQ(d.NextState, Key(Off, Off, true));
    const Extended tI2 = d.FindCrossing({d.KExp[0], d.KSin[0], d.KCos[0]}, false, -d.KDc[0]);
    EXPECT_TRUE(MatchesQuoted(tI2, "3.098e-6"));
    EXPECT_GT(tI2, 3.1415926535L / (2 * d.Omega));  // beyond the first quarter window
    EXPECT_NEAR(static_cast<double>(d.I2(tI2)), 0.0, 1e-9);
    ASSERT_FALSE(sim.Log.empty());
    EXPECT_EQ(sim.Log.back(), "   next state: 0_D    d=3E-6");
}

// The closed form against the three conditions that define it, and the
// invariants of the constant parts, for both polarities and all sources.
TEST_F(EngineTest, ConductingSolutionMeetsItsStartConditions)
{
    SetConductingExample(sim);
    const Extended kRel = 1e-12L;  // relative to the largest term of each condition
    for (const bool positive : {true, false}) {
        for (const TSwitchState key : {Key(Closed, Off, true), Key(Off, Closed, true),
                                       Key(Off, Off, true)}) {
            SCOPED_TRACE(sim.StateName(key) + (positive ? " +" : " -"));
            const Extended i2 = positive ? 0.7L : -0.7L;
            const auto prev = EndValues(1e-6L, -0.3L, i2, 95, 240, positive ? 1 : -1);
            ConductingRectifierInterval d(key);
            d.Calculate(prev.get(), RunOf(sim));
            ASSERT_TRUE(d.Failure.empty());
            EXPECT_EQ(d.RectPositive, positive);
            const Extended Vr = positive ? sim.Params.Vout : -sim.Params.Vout;

            // (a), (b): start currents.
            EXPECT_NEAR(static_cast<double>(d.KExp[0] + d.KCos[0] + d.KDc[0]),
                        static_cast<double>(i2), 1e-12);
            EXPECT_NEAR(static_cast<double>(d.KExp[1] + d.KCos[1] + d.KDc[1]), -0.3, 1e-12);
            // (c): loop voltage at t = 0.
            const auto slope = [&d](int i) {
                return d.Alpha * d.KExp[i] + d.Omega * d.KSin[i] + d.Sigma * d.KCos[i];
            };
            const Extended Vsrc = key.Q1 != Off ? sim.Params.Vin : key.Q2 != Off ? 0 : 240;
            const Extended lhs = sim.Params.Ls1 * (slope(0) + slope(1)) + sim.Params.Ls2 * slope(0);
            const Extended rhs = Vsrc - 95 - sim.Params.R2 * i2 - Vr;
            EXPECT_LE(std::fabs(lhs - rhs), kRel * std::fabs(sim.Params.Ls1 * slope(1)) + 1e-9L);

            // Constant parts: i_2* -> -Vr/R2, i_h -> +Vr/R2, i_1 -> 0.
            EXPECT_EQ(d.KDc[0], -Vr / sim.Params.R2);
            EXPECT_EQ(d.KDc[1], -d.KDc[0]);
            EXPECT_GT(d.Omega, 0);
            const Extended late = 50 / -d.Alpha;  // fifty time constants
            EXPECT_NEAR(static_cast<double>(d.I2(late)), static_cast<double>(-Vr / sim.Params.R2), 1e-9);
            EXPECT_NEAR(static_cast<double>(d.Ih(late)), static_cast<double>(Vr / sim.Params.R2), 1e-9);
            EXPECT_NEAR(static_cast<double>(d.I1(late)), 0.0, 1e-9);
        }
    }
}

// A secondary current already flowing against the rectifier's polarity by
// more than the tolerance ends the interval at once, rectifier open next.
TEST_F(EngineTest, ConductingReversedSecondaryCurrentEndsAtOnce)
{
    SetConductingExample(sim);
    const Extended tol = sim.Params.Vin / 10000;
    struct Case {
        TSwitchState key;
        TSwitchState next;
    };
    const Case cases[] = {
        {Key(Closed, Off, true), Key(Closed, Off, false)},
        {Key(Off, Closed, true), Key(Off, Closed, false)},
        {Key(Diode, Off, true), Key(Diode, Off, false)},
        {Key(Off, Diode, true), Key(Off, Diode, false)},
        {Key(Off, Off, true), Key(Off, Off, false)},
    };
    for (const bool positive : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(sim.StateName(c.key) + (positive ? " +" : " -"));
            // The predecessor is an open interval: polarity from the sign of v_Lh.
            const Extended i2 = positive ? -2 * tol : 2 * tol;
            const auto prev = EndValues(1e-6L, 0.5L, i2, 150, 200, positive ? 1 : -1);
            ConductingRectifierInterval d(c.key);
            d.Calculate(prev.get(), RunOf(sim));
            EXPECT_EQ(d.Duration(), 0);
            EXPECT_EQ(d.NextState, c.next);
        }
    }
}

// A diode state in which I2 and I1 would reach zero at the same instant:
// the rectifier event is tested first and keeps the diode conducting.
TEST_F(EngineTest, ConductingDiodeStateRectifierEventBeforeDiodeEvent)
{
    SetConductingExample(sim);
    // I1 = I2 = 0 at the start, both already past zero in their direction.
    const Extended tol = sim.Params.Vin / 10000;
    const auto prev = EndValues(4e-6L, 0, -2 * tol, 150, 200, 1);
    ConductingRectifierInterval d(Key(Off, Diode, true));
    d.Calculate(prev.get(), RunOf(sim));
    EXPECT_EQ(d.Duration(), 0);
    EXPECT_EQ(d.NextState, Key(Off, Diode, false));
}

TEST_F(EngineTest, ConductingChargeSums)
{
    SetConductingExample(sim);
    ConductingRectifierInterval d(Key(Closed, Off, true));
    d.Calculate(nullptr, RunOf(sim));
    // Trapezoidal integrals of |i_2*| (no sign change inside) and of i_h.
    const int n = 200000;
    const Extended len = d.Duration();
    Extended q2 = (d.I2(0) + d.I2(len)) / 2;
    Extended qh = (d.Ih(0) + d.Ih(len)) / 2;
    for (int k = 1; k < n; ++k) {
        q2 += d.I2(len * k / n);
        qh += d.Ih(len * k / n);
    }
    q2 *= len / n;
    qh *= len / n;
    EXPECT_NEAR(static_cast<double>(d.OutputCharge), static_cast<double>(std::fabs(q2)), 1e-11);
    EXPECT_NEAR(static_cast<double>(d.MagnetisingCharge), static_cast<double>(qh), 1e-11);

    // A negative secondary current carries the magnitude of its charge.
    const auto prev = EndValues(1e-6L, 0.2L, -3, 150, 200, -1);
    ConductingRectifierInterval neg(Key(Closed, Off, true));
    neg.Calculate(prev.get(), RunOf(sim));
    EXPECT_LT(neg.SecondaryCharge(neg.Duration()), 0);
    EXPECT_EQ(neg.OutputCharge, std::fabs(neg.SecondaryCharge(neg.Duration())));

    // A run's sums are its intervals' shares, added in their order.
    ASSERT_TRUE(sim.RunPeriod());
    Extended qOut = 0, qRes = 0;
    for (const auto& i : sim.Shown.Intervals) {
        if (i->State.Rectifier)
            qOut += i->OutputCharge;
        qRes += i->MagnetisingCharge;
    }
    EXPECT_GT(qOut, 0);
    EXPECT_EQ(sim.Shown.QOut, qOut);
    EXPECT_EQ(sim.Shown.QRes, qRes);
}

// The interval's state at t against the circuit's equations integrated
// step by step (RK4) from its start, in the same conduction state: the
// largest deviation of v_Cres, i_h and i_2*, relative to their sizes.
double DeviationFromStepByStep(const Simulation& sim, const Interval& d, Extended t)
{
    const CircuitParameters& p = sim.Params;
    const bool floating = d.State.Q1 == Off && d.State.Q2 == Off;
    const reference::Circuit c{static_cast<double>(p.Vin), static_cast<double>(p.Vout),
                               static_cast<double>(p.Cq1 + p.Cq2), static_cast<double>(p.Cres),
                               static_cast<double>(p.Ls1), static_cast<double>(p.Lh),
                               static_cast<double>(p.Ls2), static_cast<double>(p.R2),
                               static_cast<double>(p.Ton), static_cast<double>(p.Toff)};
    reference::Simulation circuit(c);
    reference::Mode m;
    m.gate = d.State.Q1 == Closed ? 1 : d.State.Q2 == Closed ? 2 : 0;
    m.mid = floating ? reference::Mid::Floating : d.State.Q1 != Off ? reference::Mid::High : reference::Mid::Low;
    m.rectifier = d.RectPositive ? 1 : -1;
    reference::State s;
    s.vCres = static_cast<double>(d.Vcres0);
    s.vMid = static_cast<double>(d.Vq2_0);
    s.ih = static_cast<double>(d.Ih0);
    s.i2 = static_cast<double>(d.I2_0);
    s.i1 = s.ih + s.i2;
    const int steps = 20000;
    for (int k = 0; k < steps; ++k)
        s = circuit.Step(s, m, static_cast<double>(t) / steps);
    const double iSize = std::max({std::fabs(s.ih), std::fabs(s.i2), 1e-3});
    const double vSize = std::max(std::fabs(s.vCres), static_cast<double>(p.Vin));
    return std::max({std::fabs(static_cast<double>(d.VCres(t)) - s.vCres) / vSize,
                     std::fabs(static_cast<double>(d.Ih(t)) - s.ih) / iSize,
                     std::fabs(static_cast<double>(d.I2(t)) - s.i2) / iSize,
                     floating ? std::fabs(static_cast<double>(d.VMid(t)) - s.vMid) / vSize : 0.0});
}

// An overdamped tank (R2 = 20 ohm against sqrt(L/C) = 10 ohm) has three
// real roots: solved as three real modes, which agree with the circuit
// integrated step by step, also with the floating midpoint, where the
// much smaller Ceq makes the cubic's roots real only at a larger R2.
TEST_F(EngineTest, ConductingOverdampedTankIsSolved)
{
    SetConductingExample(sim);
    sim.Params.R2 = 20;
    ConductingRectifierInterval d(Key(Closed, Off, true));
    d.Calculate(nullptr, RunOf(sim));
    EXPECT_EQ(d.Failure, "");
    EXPECT_EQ(d.Form, ConductingRectifierInterval::TForm::Real);
    ASSERT_GT(d.Duration(), 0);
    for (const Extended t : {d.Duration() / 7, d.Duration() / 2, d.Duration()})
        EXPECT_LT(DeviationFromStepByStep(sim, d, t), 1e-9) << static_cast<double>(t);

    sim.Start.I2 = 0.5L;  // first interval conducts
    EXPECT_TRUE(sim.RunPeriod()) << sim.ErrorText;

    sim.Params.R2 = 1000;
    sim.Params.Vout = 20;
    sim.Start.I2 = 0.5L;
    EXPECT_TRUE(sim.RunPeriod()) << sim.ErrorText;
    bool floatingReal = false;
    for (const auto& s : sim.Shown.Intervals) {
        const auto* c = dynamic_cast<const ConductingRectifierInterval*>(s.get());
        if (!c || c->Duration() == 0)
            continue;
        floatingReal |= c->State.Q1 == Off && c->State.Q2 == Off &&
                        c->Form == ConductingRectifierInterval::TForm::Real;
        EXPECT_LT(DeviationFromStepByStep(sim, *c, c->Duration()), 1e-9)
            << Simulation::StateName(c->State);
    }
    EXPECT_TRUE(floatingReal);
}

// The integrated form at a vanishing R2 is the ideal transformer's
// solution: R2 = 1e-4000 gives R2 = 0's waveform, and both the circuit's.
TEST_F(EngineTest, ConductingVanishingResistanceIsTheIdealTransformer)
{
    SetConductingExample(sim);
    sim.Params.R2 = 0;
    ConductingRectifierInterval ideal(Key(Closed, Off, true));
    ideal.Calculate(nullptr, RunOf(sim));
    ASSERT_EQ(ideal.Failure, "");
    EXPECT_EQ(ideal.Form, ConductingRectifierInterval::TForm::IntegratedOscillating);
    EXPECT_EQ(ideal.Alpha, 0);
    sim.Params.R2 = 1e-4000L;
    ConductingRectifierInterval tiny(Key(Closed, Off, true));
    tiny.Calculate(nullptr, RunOf(sim));
    ASSERT_EQ(tiny.Failure, "");
    const Extended t = ideal.Duration() * 0.7L;
    EXPECT_NEAR(static_cast<double>(tiny.I2(t)), static_cast<double>(ideal.I2(t)), 1e-15);
    EXPECT_NEAR(static_cast<double>(tiny.VCres(t)), static_cast<double>(ideal.VCres(t)), 1e-12);
    sim.Params.R2 = 0;
    EXPECT_LT(DeviationFromStepByStep(sim, ideal, t), 1e-9);
}

TEST_F(EngineTest, ConductingNonFiniteCoefficientsFailWithText)
{
    SetConductingExample(sim);
    sim.Params.Vout = 1e4930L;  // valid, but the secondary's rate overflows
    sim.Start.I2 = 0.5L;
    EXPECT_FALSE(sim.RunPeriod());
    EXPECT_EQ(sim.ErrorText, "No closed-form solution in state Qc1_D (coefficients not finite)");
    EXPECT_TRUE(sim.Shown.Intervals.empty());
    EXPECT_FALSE(sim.ParamsInvalid);

    // The secondary start current is not among the tested parameters; a NaN
    // there ends the run the same way instead of spreading.
    SetConductingExample(sim);
    sim.Start.I2 = NaNValue();
    EXPECT_FALSE(sim.RunPeriod());
    EXPECT_EQ(sim.ErrorText, "No closed-form solution in state Qc1_D (coefficients not finite)");
}

TEST_F(EngineTest, ConductingNegativeResistanceFailsWithText)
{
    SetConductingExample(sim);
    sim.Params.R2 = -1;  // the driver's parameter test never lets this through
    ConductingRectifierInterval d(Key(Off, Closed, true));
    d.Calculate(nullptr, RunOf(sim));
    EXPECT_EQ(d.Failure,
              "No closed-form solution in state Qc2_D (secondary resistance negative)");
    EXPECT_TRUE(std::isfinite(d.VCres(0)));
}

// Values that overflow inside an open interval (a voltage difference beyond
// the extended range) end the run with their own text.
TEST_F(EngineTest, NonFiniteEndValuesEndTheRun)
{
    SetDefaultPoint(sim, 1.1e4932L);
    sim.Params.Vin = 1.0e4932L;
    sim.Start.Vcres = -1.0e4932L;
    EXPECT_FALSE(sim.RunPeriod());
    EXPECT_EQ(sim.ErrorText, "Values not finite at the end of state Qc1 from t=0 (numeric overflow)");
    EXPECT_TRUE(sim.Shown.Intervals.empty());
    EXPECT_FALSE(sim.ParamsInvalid);
}

}  // namespace
}  // namespace enginetest
