// Conducting-rectifier interval: closed-form solution, end events, charges
// and the failure of parameter sets without an oscillating solution.
#include "engine_support.h"

#include <cmath>

namespace enginetest {
namespace {

// Q1 closed, rectifier conducting, everything at rest, Vout = 180 V.
void SetConductingExample()
{
    SetDefaultPoint(180);
    S::VcresStart = 0;
    S::IhStart = 0;
    S::I2Start = 0;
}

// Reference: the hand calculation published with the circuit description
// for this interval; every value quoted to the digits given there.
TEST_F(EngineTest, ConductingWorkedExampleQ1Closed)
{
    SetConductingExample();
    TDShort d(Key(smClosed, smOff, true));
    d.Calculate(nullptr);
    ASSERT_TRUE(S::CalcFailure.isEmpty());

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
    SetConductingExample();
    TDShort d(Key(smOff, smOff, true));
    d.Calculate(nullptr);
    EXPECT_TRUE(MatchesQuoted(d.Alpha, "-2.837e3"));
    EXPECT_TRUE(MatchesQuoted(d.Sigma, "-9.894e4"));
    EXPECT_TRUE(MatchesQuoted(d.Omega, "3.543e7"));
}

// The same interval's end: I2 falls through zero only at about 3.098 us
// (second quarter window), after Q1's turn-off at 3 us.
TEST_F(EngineTest, ConductingWorkedExampleEnd)
{
    SetConductingExample();
    S::LogEnabled = true;
    TDShort d(Key(smClosed, smOff, true));
    d.Calculate(nullptr);
    EXPECT_EQ(d.TEnd, 3e-6L);
    EXPECT_EQ(d.NextState, Key(smOff, smOff, true));
    const Extended tI2 = d.FindCrossing({d.KExp[0], d.KSin[0], d.KCos[0]}, false, -d.KDc[0]);
    EXPECT_TRUE(MatchesQuoted(tI2, "3.098e-6"));
    EXPECT_GT(tI2, 3.1415926535L / (2 * d.Omega));  // beyond the first quarter window
    EXPECT_NEAR(static_cast<double>(d.I2(tI2)), 0.0, 1e-9);
    ASSERT_FALSE(S::Log.isEmpty());
    EXPECT_EQ(S::Log.back(), "   next state: 0_D    d=3E-6");
}

// The closed form against the three conditions that define it, and the
// invariants of the constant parts, for both polarities and all sources.
TEST_F(EngineTest, ConductingSolutionMeetsItsStartConditions)
{
    SetConductingExample();
    const Extended kRel = 1e-12L;  // relative to the largest term of each condition
    for (const bool positive : {true, false}) {
        for (const TSwitchState key : {Key(smClosed, smOff, true), Key(smOff, smClosed, true),
                                       Key(smOff, smOff, true)}) {
            SCOPED_TRACE(S::StateName(key).toStdString() + (positive ? " +" : " -"));
            const Extended i2 = positive ? 0.7L : -0.7L;
            const auto prev = EndValues(1e-6L, -0.3L, i2, 95, 240, positive ? 1 : -1);
            TDShort d(key);
            d.Calculate(prev.get());
            ASSERT_TRUE(S::CalcFailure.isEmpty());
            EXPECT_EQ(d.RectPositive, positive);
            const Extended Vr = positive ? S::Vout : -S::Vout;

            // (a), (b): start currents.
            EXPECT_NEAR(static_cast<double>(d.KExp[0] + d.KCos[0] + d.KDc[0]),
                        static_cast<double>(i2), 1e-12);
            EXPECT_NEAR(static_cast<double>(d.KExp[1] + d.KCos[1] + d.KDc[1]), -0.3, 1e-12);
            // (c): loop voltage at t = 0.
            const auto slope = [&d](int i) {
                return d.Alpha * d.KExp[i] + d.Omega * d.KSin[i] + d.Sigma * d.KCos[i];
            };
            const Extended Vsrc = key.Q1 != smOff ? S::Vin : key.Q2 != smOff ? 0 : 240;
            const Extended lhs = S::Ls1 * (slope(0) + slope(1)) + S::Ls2 * slope(0);
            const Extended rhs = Vsrc - 95 - S::R2 * i2 - Vr;
            EXPECT_LE(std::fabs(lhs - rhs), kRel * std::fabs(S::Ls1 * slope(1)) + 1e-9L);

            // Constant parts: i_2* -> -Vr/R2, i_h -> +Vr/R2, i_1 -> 0.
            EXPECT_EQ(d.KDc[0], -Vr / S::R2);
            EXPECT_EQ(d.KDc[1], -d.KDc[0]);
            EXPECT_GT(d.Omega, 0);
            const Extended late = 50 / -d.Alpha;  // fifty time constants
            EXPECT_NEAR(static_cast<double>(d.I2(late)), static_cast<double>(-Vr / S::R2), 1e-9);
            EXPECT_NEAR(static_cast<double>(d.Ih(late)), static_cast<double>(Vr / S::R2), 1e-9);
            EXPECT_NEAR(static_cast<double>(d.I1(late)), 0.0, 1e-9);
        }
    }
}

// A secondary current already flowing against the rectifier's polarity by
// more than the tolerance ends the interval at once, rectifier open next.
TEST_F(EngineTest, ConductingReversedSecondaryCurrentEndsAtOnce)
{
    SetConductingExample();
    const Extended tol = S::Vin / 10000;
    struct Case {
        TSwitchState key;
        TSwitchState next;
    };
    const Case cases[] = {
        {Key(smClosed, smOff, true), Key(smClosed, smOff, false)},
        {Key(smOff, smClosed, true), Key(smOff, smClosed, false)},
        {Key(smDiode, smOff, true), Key(smDiode, smOff, false)},
        {Key(smOff, smDiode, true), Key(smOff, smDiode, false)},
        {Key(smOff, smOff, true), Key(smOff, smOff, false)},
    };
    for (const bool positive : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(S::StateName(c.key).toStdString() + (positive ? " +" : " -"));
            // The predecessor is an open interval: polarity from the sign of v_Lh.
            const Extended i2 = positive ? -2 * tol : 2 * tol;
            const auto prev = EndValues(1e-6L, 0.5L, i2, 150, 200, positive ? 1 : -1);
            TDShort d(c.key);
            d.Calculate(prev.get());
            EXPECT_EQ(d.Duration(), 0);
            EXPECT_EQ(d.NextState, c.next);
        }
    }
}

// A diode state in which I2 and I1 would reach zero at the same instant:
// the rectifier event is tested first and keeps the diode conducting.
TEST_F(EngineTest, ConductingDiodeStateRectifierEventBeforeDiodeEvent)
{
    SetConductingExample();
    // I1 = I2 = 0 at the start, both already past zero in their direction.
    const Extended tol = S::Vin / 10000;
    const auto prev = EndValues(4e-6L, 0, -2 * tol, 150, 200, 1);
    TDShort d(Key(smOff, smDiode, true));
    d.Calculate(prev.get());
    EXPECT_EQ(d.Duration(), 0);
    EXPECT_EQ(d.NextState, Key(smOff, smDiode, false));
}

TEST_F(EngineTest, ConductingChargeSums)
{
    SetConductingExample();
    TDShort d(Key(smClosed, smOff, true));
    d.Calculate(nullptr);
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
    EXPECT_NEAR(static_cast<double>(S::QOut), static_cast<double>(std::fabs(q2)), 1e-11);
    EXPECT_NEAR(static_cast<double>(S::QRes), static_cast<double>(qh), 1e-11);

    // A second interval adds the magnitude of its secondary charge.
    const Extended before = S::QOut;
    const auto prev = EndValues(1e-6L, 0.2L, -3, 150, 200, -1);
    TDShort neg(Key(smClosed, smOff, true));
    neg.Calculate(prev.get());
    EXPECT_GT(S::QOut, before);
}

// An overdamped tank (R2 = 20 ohm against sqrt(L/C) = 10 ohm) has three
// real roots: no closed form here, a failure text instead of NaN.
TEST_F(EngineTest, ConductingOverdampedTankFailsWithText)
{
    SetConductingExample();
    S::R2 = 20;
    TDShort d(Key(smClosed, smOff, true));
    d.Calculate(nullptr);
    EXPECT_EQ(S::CalcFailure,
              "No closed-form solution in state Qc1_D (overdamped, three real roots)");
    // The object is left finite: no NaN reaches a waveform or the next interval.
    for (const Extended t : {0.0L, 1e-6L}) {
        EXPECT_TRUE(std::isfinite(d.Ih(t)));
        EXPECT_TRUE(std::isfinite(d.I2(t)));
        EXPECT_TRUE(std::isfinite(d.VLh(t)));
        EXPECT_TRUE(std::isfinite(d.VMid(t)));
        EXPECT_TRUE(std::isfinite(d.VCres(t)));
    }
    EXPECT_EQ(d.Duration(), 0);

    // Through the driver: the run ends with that text and keeps only the
    // intervals that were solved.
    S::I2Start = 0.5L;  // first interval conducts
    EXPECT_FALSE(S::RunPeriod());
    EXPECT_EQ(S::ErrorText,
              "No closed-form solution in state Qc1_D (overdamped, three real roots)");
    EXPECT_TRUE(S::States.empty());

    // Floating midpoint: much smaller Ceq, overdamped only at a larger R2.
    S::R2 = 1000;
    S::I2Start = 0.5L;
    EXPECT_FALSE(S::RunPeriod());
    EXPECT_EQ(S::ErrorText,
              "No closed-form solution in state 0_D (overdamped, three real roots)");
    for (const auto& s : S::States)
        EXPECT_TRUE(std::isfinite(s->VCres(s->Duration())));
}

TEST_F(EngineTest, ConductingNonFiniteCoefficientsFailWithText)
{
    SetConductingExample();
    S::R2 = 1e-4000L;  // valid (> 0) but Vout/R2 overflows
    S::I2Start = 0.5L;
    EXPECT_FALSE(S::RunPeriod());
    EXPECT_EQ(S::ErrorText, "No closed-form solution in state Qc1_D (coefficients not finite)");
    EXPECT_TRUE(S::States.empty());
    EXPECT_FALSE(S::ParamsInvalid);

    // The secondary start current is not among the tested parameters; a NaN
    // there ends the run the same way instead of spreading.
    SetConductingExample();
    S::I2Start = NaNValue();
    EXPECT_FALSE(S::RunPeriod());
    EXPECT_EQ(S::ErrorText, "No closed-form solution in state Qc1_D (coefficients not finite)");
}

TEST_F(EngineTest, ConductingNonPositiveResistanceFailsWithText)
{
    SetConductingExample();
    S::R2 = 0;  // the driver's parameter test never lets this through
    TDShort d(Key(smOff, smClosed, true));
    d.Calculate(nullptr);
    EXPECT_EQ(S::CalcFailure,
              "No closed-form solution in state Qc2_D (secondary resistance not positive)");
    EXPECT_TRUE(std::isfinite(d.VCres(0)));
}

// Values that overflow inside an open interval (a voltage difference beyond
// the extended range) end the run with their own text.
TEST_F(EngineTest, NonFiniteEndValuesEndTheRun)
{
    SetDefaultPoint(1.1e4932L);
    S::Vin = 1.0e4932L;
    S::VcresStart = -1.0e4932L;
    EXPECT_FALSE(S::RunPeriod());
    EXPECT_EQ(S::ErrorText, "Values not finite at the end of state Qc1 from t=0 (numeric overflow)");
    EXPECT_TRUE(S::States.empty());
    EXPECT_FALSE(S::ParamsInvalid);
}

}  // namespace
}  // namespace enginetest
