// The operating range: every cell is the steady state a fresh simulation
// finds at the cell's Vin, load and on-time, regulated to the target; out of
// reach is said with the reach; workers do not change a bit; the corners'
// worst values are the map's; and the direct solve for the on-time lands
// where the scan does.
#include "operatingrange.h"

#include "calculator.h"
#include "enginenames.h"
#include "operatingpoint.h"
#include "steadystate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

using namespace srccalc;

namespace {

constexpr Extended kSameRun = 1e-9L;  // relative to each figure's scale

// The two shipped LLC designs (primary-referred, as their parameter files).
struct TDesign {
    const char* Name;
    CircuitParameters Params;
    Extended FullLoad;  // I'out, A
    Extended Target;    // V'out on the secondary side, V
};

TDesign Design48V()
{
    TDesign d{"400V-48V", {}, 4.992L, 48};
    d.Params.Vin = 400;
    d.Params.Cq1 = d.Params.Cq2 = 220e-12L;
    d.Params.Cres = 120e-9L;
    d.Params.Ls1 = 20.5e-6L;
    d.Params.Lh = 126e-6L;
    d.Params.Ls2 = 0.5e-6L;
    d.Params.R2 = 0.2L;
    d.Params.Ratio = 4.1667L;
    d.Params.Ton = 4.85e-6L;
    d.Params.Toff = 150e-9L;
    d.Params.Vout = 199.8L;
    return d;
}

TDesign Design12V()
{
    TDesign d{"380V-12V", {}, 1.25L, 12};
    d.Params.Vin = 380;
    d.Params.Cq1 = d.Params.Cq2 = 100e-12L;
    d.Params.Cres = 31.8e-9L;
    d.Params.Ls1 = 80e-6L;
    d.Params.Lh = 400e-6L;
    d.Params.Ls2 = 1e-6L;
    d.Params.R2 = 1.28L;
    d.Params.Ratio = 16;
    d.Params.Ton = 5.0262e-6L;
    d.Params.Toff = 200e-9L;
    d.Params.Vout = 192;
    return d;
}

TSimulationInputs EngineOf(const TDesign& d)
{
    TSimulationInputs Engine;
    Engine.Params = d.Params;
    Engine.Start = {d.Params.Vin / 2, 0, 0};
    return Engine;
}

TRangeRequest RequestOf(const TDesign& d, int VinPoints, int LoadPoints)
{
    TRangeRequest Request;
    Request.Target = d.Target;
    Request.Vins = SpacedValues(d.Params.Vin * 0.92L, d.Params.Vin * 1.03L, VinPoints);
    Request.Loads = SpacedValues(d.FullLoad * 0.1L, d.FullLoad, LoadPoints);
    const Extended fr = SeriesResonance(d.Params);
    Request.FMin = fr / 3;
    Request.FMax = 3 * fr;
    Request.Ratio = d.Params.Ratio;
    Request.NominalVin = d.Params.Vin;
    Request.NominalLoad = d.FullLoad;
    return Request;
}

// Every loss term on: switches, windings, ESR, rectifier and a ferrite core.
TLossInputs SomeLosses()
{
    TLossInputs Losses;
    Losses.RdsQ1 = Losses.RdsQ2 = 0.3L;
    Losses.FallQ1 = Losses.FallQ2 = 20e-9L;
    Losses.R1 = 0.1L;
    Losses.Esr = 0.02L;
    Losses.RectifierR = 0.005L;
    Losses.CoreK = 1.5L;
    Losses.CoreAlpha = 1.4L;
    Losses.CoreBeta = 2.5L;
    Losses.Ae = 173e-6L;
    Losses.Ve = 17.3e-6L;
    Losses.Np = 32;
    return Losses;
}

// A fresh simulation's exact steady state at Vin, Load and Ton, from the
// cold start: what the steady view shows there, with its loss budget for
// the loss inputs given.
struct TSingleRun {
    bool Valid = false;
    Extended VoutSecondary = 0;
    TOperatingPoint Point;
    TLossBudget Losses;
};
TSingleRun SingleRun(const TDesign& d, Extended Vin, Extended Load, Extended Ton, const TLossInputs& Losses = {})
{
    Simulation Sim;
    Sim.EngineInit();
    Sim.Params = d.Params;
    Sim.Params.Vin = Vin;
    Sim.Params.Ton = Ton;
    Sim.Start = {Vin / 2, 0, 0};
    TSingleRun Run;
    const TSteadyOutcome Outcome = RunSteadyState(Sim, 2 * (Ton + Sim.Params.Toff) * Load, -1, true);
    if (!std::isfinite(Outcome.Vout))
        return Run;
    Run.Valid = true;
    Run.VoutSecondary = Outcome.Vout / d.Params.Ratio;
    Run.Point = ComputeOperatingPoint(Sim.Shown.Intervals, EngineOperatingInputs(Sim, 0));
    TCalculatorParams Params;
    Params.Vf = 0;
    Params.Losses = Losses;
    Run.Losses = calculator::LossBudget(Sim, Params, Run.Point);
    return Run;
}

class OperatingRangeTest : public ::testing::TestWithParam<TDesign (*)()> {};

TEST_P(OperatingRangeTest, EveryCellIsTheSingleRunAtItsOnTimeAndHoldsTheTarget)
{
    const TDesign d = GetParam()();
    TRangeRequest Request = RequestOf(d, 3, 3);
    Request.Losses = SomeLosses();
    const TOperatingRange Range = ComputeOperatingRange(EngineOf(d), Request, {2, nullptr});
    ASSERT_TRUE(Range.Complete);
    int Valid = 0;
    for (std::size_t l = 0; l < Request.Loads.size(); ++l)
        for (std::size_t v = 0; v < Request.Vins.size(); ++v) {
            const TRangeCell& Cell = Range.Cells[l][v];
            SCOPED_TRACE(testing::Message() << d.Name << " Vin " << static_cast<double>(Request.Vins[v])
                                            << " load " << static_cast<double>(Request.Loads[l]));
            ASSERT_TRUE(Cell.Valid) << Cell.Reason.toStdString();
            ++Valid;
            EXPECT_NEAR(Cell.VoutSecondary, Request.Target, kSameRun * Request.Target);
            EXPECT_GE(Cell.Frequency, Request.FMin);
            EXPECT_LE(Cell.Frequency, Request.FMax);
            const TSingleRun Run = SingleRun(d, Request.Vins[v], Request.Loads[l], Cell.Ton, Request.Losses);
            ASSERT_TRUE(Run.Valid);
            EXPECT_NEAR(Run.VoutSecondary, Request.Target, kSameRun * Request.Target);
            // The regulated orbit carries the load asked for.
            EXPECT_NEAR(Run.Point.IoutPrimary, Request.Loads[l], kSameRun * Request.Loads[l]);
            // The cell's loss budget is the steady view's there, term by term.
            ASSERT_TRUE(Cell.Losses.Valid) << Cell.Losses.Reason.toStdString();
            ASSERT_TRUE(Run.Losses.Valid) << Run.Losses.Reason.toStdString();
            const Extended Power = Run.Losses.OutputPower;
            for (const auto Term : {&TLossBudget::ConductionQ1, &TLossBudget::ConductionQ2, &TLossBudget::TurnOffQ1,
                                    &TLossBudget::TurnOffQ2, &TLossBudget::R1, &TLossBudget::R2,
                                    &TLossBudget::Esr, &TLossBudget::Core, &TLossBudget::Total,
                                    &TLossBudget::OutputPower})
                EXPECT_NEAR(Cell.Losses.*Term, Run.Losses.*Term, kSameRun * Power);
            EXPECT_NEAR(Cell.Losses.Efficiency, Run.Losses.Efficiency, kSameRun);
            EXPECT_GT(Cell.Losses.Total, 0);
            TRangeCell Single = Cell;
            Single.Point = Run.Point;
            Single.Losses = Run.Losses;
            for (const TRangeQuantity& Quantity : RangeQuantities()) {
                const Extended Mine = Quantity.Value(Cell), Theirs = Quantity.Value(Single);
                SCOPED_TRACE(Quantity.Key.toStdString());
                ASSERT_EQ(std::isfinite(Mine), std::isfinite(Theirs));
                if (std::isfinite(Mine)) {
                    // Voltages against the bus, currents against the peak of i_1, times against Toff.
                    // Losses against the output power, the efficiency against 100 %.
                    const Extended Scale = Quantity.Unit == QStringLiteral("V")    ? Request.Vins[v]
                                           : Quantity.Unit == QStringLiteral("A")  ? Run.Point.I1Peak
                                           : Quantity.Unit == QStringLiteral("s")  ? d.Params.Toff
                                           : Quantity.Unit == QStringLiteral("W")  ? Power
                                           : Quantity.Unit == QStringLiteral("%")  ? 100
                                                                                   : Mine;
                    EXPECT_NEAR(Mine, Theirs, kSameRun * std::fabs(Scale));
                }
            }
        }
    EXPECT_EQ(Valid, 9);
}

TEST_P(OperatingRangeTest, OneAndTwoWorkersGiveTheSameBits)
{
    const TDesign d = GetParam()();
    TRangeRequest Request = RequestOf(d, 3, 4);
    Request.Losses = SomeLosses();
    const TOperatingRange One = ComputeOperatingRange(EngineOf(d), Request, {1, nullptr});
    const TOperatingRange Two = ComputeOperatingRange(EngineOf(d), Request, {2, nullptr});
    ASSERT_EQ(One.ScanCells, Two.ScanCells);
    for (std::size_t l = 0; l < Request.Loads.size(); ++l)
        for (std::size_t v = 0; v < Request.Vins.size(); ++v) {
            const TRangeCell &a = One.Cells[l][v], &b = Two.Cells[l][v];
            ASSERT_EQ(a.Valid, b.Valid);
            EXPECT_EQ(a.Reason, b.Reason);
            EXPECT_EQ(std::memcmp(&a.Ton, &b.Ton, 10), 0);
            for (const TRangeQuantity& Quantity : RangeQuantities()) {
                const Extended x = Quantity.Value(a), y = Quantity.Value(b);
                EXPECT_EQ(std::memcmp(&x, &y, 10), 0) << Quantity.Key.toStdString();
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Designs, OperatingRangeTest, ::testing::Values(&Design48V, &Design12V));

TEST(OperatingRange, ACellOutOfReachSaysWhatItsLimitsReach)
{
    const TDesign d = Design48V();
    TRangeRequest Request = RequestOf(d, 2, 1);
    Request.Loads = {d.FullLoad};
    // Far above what the tank gives between these limits.
    Request.Target = 90;
    Request.FMin = 80e3L;
    Request.FMax = 300e3L;
    const TOperatingRange Range = ComputeOperatingRange(EngineOf(d), Request);
    for (const TRangeCell& Cell : Range.Cells[0]) {
        EXPECT_FALSE(Cell.Valid);
        EXPECT_TRUE(Cell.Reason.startsWith(QStringLiteral("out of reach: "))) << Cell.Reason.toStdString();
        EXPECT_TRUE(Cell.Reason.contains(QStringLiteral("between 80 KHz and 300 KHz"))) << Cell.Reason.toStdString();
        ASSERT_TRUE(std::isfinite(Cell.ReachLow) && std::isfinite(Cell.ReachHigh));
        EXPECT_LT(Cell.ReachLow, Cell.ReachHigh);
        EXPECT_LT(Cell.ReachHigh, Request.Target);
        // The reach is what the tank gives at the limits' ends.
        for (const Extended f : {Request.FMin, Request.FMax}) {
            const TSingleRun Run = SingleRun(d, Request.Vins[0], d.FullLoad, 1 / (2 * f) - d.Params.Toff);
            if (&Cell == &Range.Cells[0][0] && Run.Valid) {
                EXPECT_GE(Run.VoutSecondary, Cell.ReachLow - 1e-9L);
                EXPECT_LE(Run.VoutSecondary, Cell.ReachHigh + 1e-9L);
            }
        }
    }
    EXPECT_EQ(Range.ScanCells, 2);
}

TEST(OperatingRange, TheCornersWorstValuesAreTheMapsExtremes)
{
    const TDesign d = Design48V();
    TRangeRequest Request = RequestOf(d, 3, 3);
    Request.NominalVin = Request.Vins[1] + 0.1L;  // nearest grid Vin is the middle one
    Request.Losses = SomeLosses();
    const TOperatingRange Range = ComputeOperatingRange(EngineOf(d), Request, {2, nullptr});
    const std::vector<TRangeCorner> Corners = RangeCorners(Range);
    ASSERT_EQ(Corners.size(), 6u);
    EXPECT_EQ(Corners[2].Vin, 1u);
    const std::vector<int> Worst = WorstCorners(Range, Corners, RangeQuantities());
    for (std::size_t q = 0; q < RangeQuantities().size(); ++q) {
        const TRangeQuantity& Quantity = RangeQuantities()[q];
        SCOPED_TRACE(Quantity.Key.toStdString());
        ASSERT_GE(Worst[q], 0);
        const TRangeCorner& At = Corners[static_cast<std::size_t>(Worst[q])];
        const Extended WorstValue = Quantity.Value(Range.Cells[At.Load][At.Vin]);
        for (const TRangeCorner& Corner : Corners) {
            const Extended Value = Quantity.Value(Range.Cells[Corner.Load][Corner.Vin]);
            if (!std::isfinite(WorstValue))
                continue;  // a hard turn-on: nothing is worse
            ASSERT_TRUE(std::isfinite(Value));
            if (Quantity.Worst == TWorst::Highest)
                EXPECT_LE(Value, WorstValue);
            else
                EXPECT_GE(Value, WorstValue);
        }
    }
    // Without loss inputs the loss figures have no worst corner (a missing
    // budget is no value), and every other figure keeps its own.
    TOperatingRange Lossless = Range;
    for (std::vector<TRangeCell>& Row : Lossless.Cells)
        for (TRangeCell& Cell : Row)
            Cell.Losses = TLossBudget{};
    const std::vector<int> WorstLossless = WorstCorners(Lossless, Corners, RangeQuantities());
    for (std::size_t q = 0; q < RangeQuantities().size(); ++q) {
        const QString& Key = RangeQuantities()[q].Key;
        const bool LossFigure = Key == QStringLiteral("efficiency") || Key == QStringLiteral("loss_total");
        EXPECT_EQ(WorstLossless[q], LossFigure ? -1 : Worst[q]) << Key.toStdString();
    }
}

// At random regulated points (the target being the V'out of a random
// on-time), the direct solve from the design's own on-time gives the
// on-time that the scan and regula falsi give.
TEST(OperatingRange, TheDirectSolveLandsWhereTheScanDoes)
{
    const char* Env = std::getenv("SRCCALC_RANGE_POINTS");
    const int Points = Env ? std::atoi(Env) : 30;
    std::mt19937 Random(24);
    int Fallbacks = 0, Compared = 0;
    for (int k = 0; k < Points; ++k) {
        const TDesign d = k % 2 ? Design12V() : Design48V();
        const Extended fr = SeriesResonance(d.Params);
        std::uniform_real_distribution<double> Share(0, 1);
        const Extended Vin = d.Params.Vin * (0.9L + 0.2L * Share(Random));
        const Extended Load = d.FullLoad * (0.1L + 0.9L * Share(Random));
        const Extended f = fr * std::pow(Extended(0.6L), 1 - 2 * Share(Random));  // 0.6·fr .. fr/0.6
        const TSingleRun At = SingleRun(d, Vin, Load, 1 / (2 * f) - d.Params.Toff);
        if (!At.Valid)
            continue;
        SCOPED_TRACE(testing::Message() << d.Name << " Vin " << static_cast<double>(Vin) << " load "
                                        << static_cast<double>(Load) << " f " << static_cast<double>(f));
        Simulation Sim;
        Sim.EngineInit();
        Sim.Params = d.Params;
        Sim.Params.Vin = Vin;
        Sim.Start = {Vin / 2, 0, 0};
        TGainRequest Request;
        Request.FMin = fr / 2;
        Request.FMax = 2 * fr;
        Request.Points = 40;
        Request.Ratio = d.Params.Ratio;
        const TTonSolve Direct = SolveTon(Sim, At.VoutSecondary, Load, Request);
        Sim.Params.Ton = d.Params.Ton;
        const TTonSolve Scan = SolveTonByScan(Sim, At.VoutSecondary, Load, Request);
        ASSERT_TRUE(Scan.Found) << Scan.Error.toStdString();
        ASSERT_TRUE(Direct.Found) << Direct.Error.toStdString();
        Fallbacks += Direct.Direct ? 0 : 1;
        ++Compared;
        EXPECT_NEAR(Direct.Ton, Scan.Ton, 1e-9L * Scan.Ton);
        EXPECT_NEAR(Direct.VoutSecondary, At.VoutSecondary, 1e-9L * At.VoutSecondary);
    }
    std::printf("direct solve: %d points compared, %d fell back to the scan\n", Compared, Fallbacks);
    EXPECT_GT(Compared, Points / 2);
}

// The 48 V design at 30 % load regulates at several Vin to a period whose
// rectifier interval ends as i_2* reaches zero: nanoseconds or picoseconds
// long, with i_2* a remainder of currents of amperes. Its integrals take a
// panel count well below the limit (while the panels were doubled until two
// counts agreed, they once doubled to it, as a rounding error moved their
// charge from one diode pair to the other).
TEST(OperatingRange, ARectifierIntervalEndingAtZeroCurrentSettlesItsIntegrals)
{
    const TDesign d = Design48V();
    TRangeRequest Request = RequestOf(d, 1, 1);
    Request.Vins = SpacedValues(370, 410, 10);
    Request.Loads = {0.3L * d.FullLoad};
    const TOperatingRange Range = ComputeOperatingRange(EngineOf(d), Request, {1, nullptr});
    Simulation Sim;
    Sim.EngineInit();
    Sim.Params = d.Params;
    int Intervals = 0, ShortestPs = 1000000;
    for (std::size_t v = 0; v < Request.Vins.size(); ++v) {
        const TRangeCell& Cell = Range.Cells[0][v];
        ASSERT_TRUE(Cell.Valid) << Cell.Reason.toStdString();
        Sim.Params.Vin = Request.Vins[v];
        Sim.Params.Ton = Cell.Ton;
        Sim.Params.Vout = Cell.VoutSecondary * Request.Ratio;
        Sim.Start = Cell.Orbit;
        ASSERT_TRUE(Sim.RunPeriod()) << Sim.ErrorText;
        for (const auto& Interval : Sim.Shown.Intervals) {
            if (!Interval->State.Rectifier || !(Interval->Duration() > 0))
                continue;
            ++Intervals;
            ShortestPs = std::min(ShortestPs, static_cast<int>(Interval->Duration() * 1e12L));
            EXPECT_LT(IntegrationPanels(*Interval), 256)
                << "Vin " << static_cast<double>(Sim.Params.Vin) << " V, interval of "
                << static_cast<double>(Interval->Duration()) << " s";
        }
    }
    EXPECT_GT(Intervals, 0);
    EXPECT_LT(ShortestPs, 100);  // the fixture holds such an interval
}

}  // namespace
