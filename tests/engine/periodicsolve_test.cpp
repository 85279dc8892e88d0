// The periodic solve against an independent fixed point: plain periods, each
// started exactly where the previous one ended (no correction of the
// magnetising current, no Newton), repeated until the state stops changing.
// That shares nothing with the solve but RunPeriod, the map both iterate.
#include "engine_support.h"

#include "orbitslope.h"
#include "periodicsolve.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace enginetest {
namespace {

// Every figure of the solve within this share of the reference's scale; the
// reference itself is iterated until a period changes the state by less
// than kReferenceSettled.
constexpr Extended kAgreement = 1e-9L;
constexpr Extended kReferenceSettled = 1e-14L;
constexpr int kReferenceMaxPeriods = 20000;

struct TFigures {
    Extended Vcres, Ih, I2, VOnMax, IOnMax, IOffMax, QOut;
};

TFigures EngineFigures(Simulation& sim)
{
    return {sim.Shown.Start.Vcres, sim.Shown.Start.Ih, sim.Shown.Start.I2, sim.Shown.VOnMax, sim.Shown.IOnMax, sim.Shown.IOffMax, sim.Shown.QOut};
}

// Plain repetition of the period map at the engine's Vout from (190 V, 0, 0).
// Fails the test when it does not settle.
TFigures ReferenceFixedPoint(Simulation& sim)
{
    sim.Start.Vcres = 190;
    sim.Start.Ih = 0;
    sim.Start.I2 = 0;
    for (int period = 0; period < kReferenceMaxPeriods; ++period) {
        const Extended v0 = sim.Start.Vcres, ih0 = sim.Start.Ih, i20 = sim.Start.I2;
        EXPECT_TRUE(sim.RunPeriod());
        const Interval& last = *sim.Shown.Intervals.back();
        const Extended d = last.Duration();
        sim.Start.Vcres = last.VCres(d);
        sim.Start.Ih = last.Ih(d);
        sim.Start.I2 = last.I2(d);
        const Extended currentScale = std::max({std::fabs(ih0), std::fabs(i20), sim.Shown.IOnMax});
        const Extended change = std::max({std::fabs(sim.Start.Vcres - v0) / sim.Params.Vin,
                                          std::fabs(sim.Start.Ih - ih0) / currentScale,
                                          std::fabs(sim.Start.I2 - i20) / currentScale});
        if (change < kReferenceSettled)
            return EngineFigures(sim);
    }
    ADD_FAILURE() << "the reference did not settle in " << kReferenceMaxPeriods << " periods";
    return EngineFigures(sim);
}

void ExpectSameFigures(Simulation& sim, const TFigures& solved, const TFigures& reference)
{
    const Extended currentScale = std::max({reference.IOnMax, reference.IOffMax, std::fabs(reference.Ih)});
    const Extended chargeScale = std::max(reference.QOut, currentScale * PeriodOfDefaultPoint());
    EXPECT_NEAR(solved.Vcres, reference.Vcres, kAgreement * sim.Params.Vin);
    EXPECT_NEAR(solved.Ih, reference.Ih, kAgreement * currentScale);
    EXPECT_NEAR(solved.I2, reference.I2, kAgreement * currentScale);
    EXPECT_NEAR(solved.VOnMax, reference.VOnMax, kAgreement * sim.Params.Vin);
    EXPECT_NEAR(solved.IOnMax, reference.IOnMax, kAgreement * currentScale);
    EXPECT_NEAR(solved.IOffMax, reference.IOffMax, kAgreement * currentScale);
    EXPECT_NEAR(solved.QOut, reference.QOut, kAgreement * chargeScale);
}

class PeriodicSolveTest : public EngineTest {};

// The secondary resistances of the low-loss table: the slower the period map
// contracts, the farther the fixed count of periods stops from the orbit.
constexpr Extended kTableR2[] = {2, 1.5L, 1, 0.5L, 0.1L};

TEST_F(PeriodicSolveTest, OrbitAtGivenOutputVoltageIsTheFixedPointOfPlainPeriods)
{
    for (Extended R2 : kTableR2) {
        SCOPED_TRACE(testing::Message() << "R2 " << static_cast<double>(R2));
        SetDefaultPoint(sim, 180);
        sim.Params.R2 = R2;
        const periodicsolve::TShown solved = periodicsolve::SolveAtVout(sim, 180);
        ASSERT_TRUE(solved.Found) << sim.ErrorText;
        EXPECT_EQ(sim.Params.Vout, 180);
        EXPECT_LE(periodicsolve::ShownResidual(sim), 1e-12L);
        EXPECT_GT(solved.Contraction, 0);
        EXPECT_LT(solved.Contraction, 1);
        EXPECT_GT(solved.Periods, 0);
        const TFigures figures = EngineFigures(sim);
        ExpectSameFigures(sim, figures, ReferenceFixedPoint(sim));
    }
}

// With the output current given, the plain periods run at the output voltage
// the solve found; their fixed point must carry exactly that current.
TEST_F(PeriodicSolveTest, OrbitAtGivenOutputCurrentCarriesThatCurrent)
{
    struct TCase {
        Extended R2;
        Extended Iout;  // A, primary-referred
    };
    const TCase cases[] = {{2, 1}, {1.5L, 1}, {1, 1}, {1, 0.25L}, {1, 2}, {1, 4}, {0.5L, 1}, {0.1L, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "R2 " << static_cast<double>(c.R2) << ", I'out "
                                        << static_cast<double>(c.Iout));
        SetDefaultPoint(sim, 0);
        sim.Params.R2 = c.R2;
        const Extended QTarget = PeriodOfDefaultPoint() * c.Iout;
        ASSERT_TRUE(periodicsolve::SolveAtCharge(sim, QTarget).Found) << sim.ErrorText;
        EXPECT_NEAR(sim.Shown.QOut, QTarget, 1e-12L * QTarget);
        const TFigures solved = EngineFigures(sim);
        const TFigures reference = ReferenceFixedPoint(sim);  // at the Vout found
        EXPECT_NEAR(reference.QOut, QTarget, kAgreement * QTarget);
        ExpectSameFigures(sim, solved, reference);
    }
}

// The start values do not matter: a solve started from another orbit's
// state ends on the same orbit.
TEST_F(PeriodicSolveTest, ResultDoesNotDependOnTheStartValues)
{
    SetDefaultPoint(sim, 0);
    sim.Params.R2 = 0.5L;
    const Extended QTarget = PeriodOfDefaultPoint() * 1;
    ASSERT_TRUE(periodicsolve::SolveAtCharge(sim, QTarget).Found);
    const TFigures first = EngineFigures(sim);
    const Extended firstVout = sim.Params.Vout;

    sim.Start.Vcres = -300;
    sim.Start.Ih = 2;
    sim.Start.I2 = -3;
    ASSERT_TRUE(periodicsolve::SolveAtCharge(sim, QTarget, 120).Found);
    EXPECT_NEAR(sim.Params.Vout, firstVout, kAgreement * sim.Params.Vin);
    ExpectSameFigures(sim, EngineFigures(sim), first);
}

// The same inputs give the same bits whatever the engine computed before
// (the window and the batch's model path run different histories on their
// simulations): a solve on a fresh simulation against one on a simulation
// that has just solved and shown another point.
TEST_F(PeriodicSolveTest, SameInputsGiveTheSameBitsWhateverRanBefore)
{
    struct TCase {
        const char* Name;
        Extended R2;
        Extended Vout;  // V, given; 0: I'out given
        Extended Iout;  // A, when given
    };
    const TCase cases[] = {{"V'out given", 2, 150.35L, 0}, {"V'out given, low loss", 0.1L, 180, 0},
                           {"I'out given", 2, 0, 1}, {"I'out given, low loss", 0.5L, 0, 2}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto solve = [&c](Simulation& s) {
            SetDefaultPoint(s, c.Vout);
            s.Params.R2 = c.R2;
            const periodicsolve::TShown solved = c.Vout > 0 ? periodicsolve::SolveAtVout(s, c.Vout)
                                          : periodicsolve::SolveAtCharge(s, PeriodOfDefaultPoint() * c.Iout);
            EXPECT_TRUE(solved.Found) << s.ErrorText;
            return std::array<Extended, 10>{s.Params.Vout, s.Shown.Start.Vcres, s.Shown.Start.Ih, s.Shown.Start.I2,
                                            s.Shown.VOnMax,      s.Shown.IOnMax,         s.Shown.IOffMax,     s.Shown.QOut,
                                            solved.Contraction, static_cast<Extended>(solved.Periods)};
        };
        const auto fresh = solve(sim);

        Simulation other;
        other.EngineInit();
        other.Params.Ratio = 1;
        SetDefaultPoint(other, 60);
        other.Params.R2 = 0.2L;  // large currents left in the engine's figures
        ASSERT_TRUE(periodicsolve::SolveAtVout(other, 60).Found) << other.ErrorText;
        ASSERT_TRUE(other.RunPeriod());
        const auto after = solve(other);
        for (std::size_t i = 0; i < fresh.size(); ++i)
            EXPECT_EQ(after[i], fresh[i]) << "figure " << i;
    }
}

// Above the tank's peak magnetising voltage the rectifier never conducts;
// with a small Lh far below resonance every switching is soft and nothing
// resistive damps the tank, yet the driven tank has one periodic orbit: the
// solve gives it, marginally stable, carrying no output charge.
TEST_F(PeriodicSolveTest, GivesTheUndampedOrbitOfABlockedRectifier)
{
    SetDefaultPoint(sim, 0);
    sim.Params.Lh = 30e-6L;
    sim.Params.Ton = 9e-6L;
    const Extended blocking = 10 * sim.Params.Vin;
    const periodicsolve::TShown solved = periodicsolve::SolveAtVout(sim, blocking);
    ASSERT_TRUE(solved.Found) << sim.ErrorText;
    EXPECT_EQ(sim.Shown.QOut, 0);
    EXPECT_NEAR(static_cast<double>(solved.Contraction), 1, 1e-6);
}

// An output current beyond what the tank can carry at any output voltage.
TEST_F(PeriodicSolveTest, RefusesAnOutputCurrentNoOrbitCarries)
{
    SetDefaultPoint(sim, 0);
    const Extended QTarget = PeriodOfDefaultPoint() * 1e6L;
    EXPECT_FALSE(periodicsolve::SolveAtCharge(sim, QTarget).Found);
    EXPECT_TRUE(sim.ErrorText.starts_with(std::string("exact periodic solve: "))) << sim.ErrorText;
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// The slope of V'out by Ton at a fixed I'out against the orbits solved at
// Ton - h and Ton + h (central difference, Richardson-extrapolated).
TEST_F(PeriodicSolveTest, VoutSlopeByTonMatchesNeighbouringOrbits)
{
    struct TCase {
        Extended R2, Iout, Ton;
    };
    for (const TCase c : {TCase{2, 1, 3e-6L}, TCase{0.5L, 2, 2e-6L}, TCase{1, 0.5L, 4.5e-6L}}) {
        SCOPED_TRACE(testing::Message() << "R2 " << static_cast<double>(c.R2) << ", Ton "
                                        << static_cast<double>(c.Ton));
        const auto voutAt = [&](Extended ton) {
            SetDefaultPoint(sim, 0);
            sim.Params.R2 = c.R2;
            sim.Params.Ton = ton;
            const Extended QTarget = 2 * (ton + sim.Params.Toff) * c.Iout;
            EXPECT_TRUE(periodicsolve::SolveAtCharge(sim, QTarget).Found) << sim.ErrorText;
            return sim.Params.Vout;
        };
        const Extended h = 1e-4L * c.Ton;
        const Extended coarse = (voutAt(c.Ton + h) - voutAt(c.Ton - h)) / (2 * h);
        const Extended fine = (voutAt(c.Ton + h / 2) - voutAt(c.Ton - h / 2)) / h;
        const Extended reference = (4 * fine - coarse) / 3;

        voutAt(c.Ton);
        Extended slope = 0;
        std::string reason;
        ASSERT_TRUE(VoutSlopeByTon(sim, slope, reason)) << reason;
        EXPECT_NEAR(static_cast<double>(slope), static_cast<double>(reference), 1e-6 * std::fabs(static_cast<double>(reference)));
        EXPECT_LT(std::fabs(fine - coarse), 1e-3L * std::fabs(reference));  // the reference settled
    }
}

}  // namespace
}  // namespace enginetest
