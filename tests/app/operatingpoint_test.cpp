// The operating-point figures against the exported waveform table: the table
// is sampled on a uniform grid, independently of the intervals, and the
// figures are recomputed from it by the trapezoidal rule, plain maxima and
// linear interpolation. Nothing here uses the integration or search of the
// figures themselves.
#include "operatingpoint.h"

#include "Graph2D.h"
#include "enginenames.h"
#include "intervalplot.h"
#include "numbertext.h"
#include "reference_start.h"
#include "steadystate.h"

#include <QBuffer>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace srccalc;

namespace {


// Rows of the reference table per period. The trapezoidal rule and the
// sampled maxima err by O(h²) relative to the smooth waveforms' scale (h =
// T/Rows, 70 to 460 ps here), about (2π·h/T)² ≈ 1e-7 for the half-sine
// currents; the interval ends, where the slopes break, add a term of the
// same order.
constexpr int Rows = 20000;
constexpr double Tolerance = 1e-6;  // relative, of the figure's own scale

struct TTable {
    std::vector<double> t;
    std::map<std::string, std::vector<double>> Column;

    // Integral of f(column value) over the period, trapezoidal rule.
    template <typename TF>
    double Integral(const std::string& Name, TF f) const
    {
        const auto& y = Column.at(Name);
        double Sum = 0;
        for (std::size_t k = 1; k < t.size(); ++k)
            Sum += (t[k] - t[k - 1]) * (f(y[k]) + f(y[k - 1])) / 2;
        return Sum;
    }
    double Rms(const std::string& Name) const
    {
        return std::sqrt(Integral(Name, [](double v) { return v * v; }) / (t.back() - t.front()));
    }
    // Largest |value| and the bound on how far the rows may miss the true
    // top: the change to its neighbouring rows (a peak at a corner, where
    // the slope breaks at an interval end, lies between two rows). A single
    // row far above both neighbours is a state held for no time (a
    // zero-length interval at a gate instant, which the table reports when a
    // row falls exactly on it) and is left out.
    struct TPeak {
        double Value = 0;
        double Slack = 0;
    };
    TPeak Peak(const std::string& Name) const
    {
        const auto& y = Column.at(Name);
        std::vector<double> m(y.size());
        for (std::size_t k = 0; k < y.size(); ++k)
            m[k] = std::fabs(y[k]);
        TPeak Best;
        for (std::size_t k = 0; k < m.size(); ++k) {
            const double Left = k > 0 ? m[k - 1] : m[k + 1];
            const double Right = k + 1 < m.size() ? m[k + 1] : m[k - 1];
            const double Step = std::max(std::fabs(m[k] - Left), std::fabs(m[k] - Right));
            if (m[k] - std::max(Left, Right) > SpikeShare * m[k])
                continue;
            if (m[k] > Best.Value)
                Best = {m[k], Step};
        }
        return Best;
    }
    static constexpr double SpikeShare = 0.01;
    // The value just before x, extrapolated from the two rows before it
    // (the waveforms' slopes break at the gate instants), and its error
    // bound: the rows' second difference, h²·|y''|, the term a straight
    // line leaves out.
    TPeak LeftLimit(const std::string& Name, double x) const
    {
        const auto& y = Column.at(Name);
        const auto it = std::lower_bound(t.begin(), t.end(), x);
        const std::size_t k = static_cast<std::size_t>(it - t.begin());
        const double w = (x - t[k - 2]) / (t[k - 1] - t[k - 2]);
        return {y[k - 2] + w * (y[k - 1] - y[k - 2]),
                std::fabs(y[k - 1] - 2 * y[k - 2] + y[k - 3])};
    }
};

struct TCase {
    const char* Name;
    Extended Ton, Toff, Cq, IoutPrimary, Ratio;
    bool Zvs;  // both switches turn on at zero voltage (read off the table)
};

// The default point, where the current at the gate edge is too small to
// swing the midpoint within the dead time; a dead time far too short for
// large output capacitances; below resonance with a longer dead time and a
// large magnetising current at the edge; above resonance, where the load
// current swings the midpoint rail to rail.
const TCase Cases[] = {
    {"default", 3e-6L, 50e-9L, 40e-12L, 1, 10, false},
    {"short_dead_time", 3e-6L, 5e-9L, 1e-9L, 1, 10, false},
    {"below_resonance", 9e-6L, 100e-9L, 40e-12L, 2, 4, true},
    {"above_resonance", 1.4e-6L, 50e-9L, 40e-12L, 1, 10, true},
};

class OperatingPointTest : public ::testing::TestWithParam<TCase> {
protected:
    void SetUp() override
    {
        Sim.ClearStates();
        Sim.EngineInit();
        SetDecimalSeparator(QLatin1Char('.'));
        Plot = std::make_unique<TGraph2D>(nullptr);
        Plot->resize(800, 400);
        new TGraph2D::TAxis(1, Plot.get());  // the voltages' axis, owned by Plot
        IntervalPlot = std::make_unique<TIntervalPlot>(Plot.get());
        Sim.Observer = IntervalPlot.get();

        const TCase& c = GetParam();
        Sim.Params.Vin = 380;
        Sim.Params.Cq1 = Sim.Params.Cq2 = c.Cq;
        Sim.Params.Cres = 100e-9L;
        Sim.Params.Ls1 = Sim.Params.Ls2 = 5e-6L;
        Sim.Params.Lh = 700e-6L;
        Sim.Params.R2 = 2;
        Sim.Params.Ratio = c.Ratio;
        Sim.Params.Ton = c.Ton;
        Sim.Params.Toff = c.Toff;
        Sim.Start.Ih = 0;
        Sim.Start.Vcres = 190;
        Sim.Start.I2 = 0;
        Sim.ParamsInvalid = false;
        const Extended T = 2 * (c.Ton + c.Toff);
        Sim.FindSteadyState(T * c.IoutPrimary, -1);
        ASSERT_TRUE(Sim.ErrorText.empty()) << Sim.ErrorText;
        ASSERT_FALSE(Sim.ParamsInvalid);
    }

    void TearDown() override
    {
        Sim.ClearStates();
        Sim.Observer = nullptr;
        IntervalPlot.reset();
        Plot.reset();
    }

    // Exported once per operating point; both tests of a point read it.
    const TTable& ExportedTable()
    {
        static std::map<std::string, TTable> Exported;
        const auto Known = Exported.find(GetParam().Name);
        if (Known != Exported.end())
            return Known->second;
        Plot->XAxes[0]->Min = 0;
        Plot->XAxes[0]->Max = Sim.Shown.Intervals.back()->TEnd;
        QBuffer Buffer;
        Buffer.open(QIODevice::WriteOnly);
        Plot->ExportTable(Buffer, Rows);
        const QStringList Lines = QString::fromUtf8(Buffer.data()).split(QStringLiteral("\r\n"),
                                                                         Qt::SkipEmptyParts);
        TTable Table;
        const QStringList Heads = Lines.front().split(QLatin1Char('\t'));
        for (qsizetype r = 1; r < Lines.size(); ++r) {
            const QStringList Cells = Lines[r].split(QLatin1Char('\t'));
            Table.t.push_back(Cells[0].toDouble());
            for (qsizetype c = 1; c < Cells.size(); ++c)
                Table.Column[Heads[c].toStdString()].push_back(Cells[c].toDouble());
        }
        return Exported[GetParam().Name] = std::move(Table);
    }

    TOperatingPoint Figures(Extended Vf = 0) const
    {
        return ComputeOperatingPoint(Sim.Shown.Intervals, EngineOperatingInputs(Sim, Vf));
    }

    std::unique_ptr<TGraph2D> Plot;
    std::unique_ptr<TIntervalPlot> IntervalPlot;
    srccalc::Simulation Sim;
};

void ExpectRelative(double Actual, double Reference, double Scale, const char* What)
{
    EXPECT_NEAR(Actual, Reference, Tolerance * Scale) << What;
}

TEST_P(OperatingPointTest, FiguresMatchTheExportedTable)
{
    const TTable& Table = ExportedTable();
    const TOperatingPoint Point = Figures();
    ASSERT_TRUE(Point.Valid) << Point.Reason.toStdString();
    const double T = Table.t.back();
    const double u = static_cast<double>(Sim.Params.Ratio);

    EXPECT_DOUBLE_EQ(static_cast<double>(Point.Frequency), 1 / T);
    EXPECT_DOUBLE_EQ(static_cast<double>(Point.VoutPrimary), static_cast<double>(Sim.Params.Vout));

    const auto ExpectPeak = [&](Extended Actual, const char* Column) {
        const TTable::TPeak Peak = Table.Peak(Column);
        EXPECT_NEAR(Actual, Peak.Value, Tolerance * Peak.Value + Peak.Slack) << "peak " << Column;
        return Peak.Value;
    };
    const double I1Peak = ExpectPeak(Point.I1Peak, "i_1");
    const double ISecPeak = ExpectPeak(Point.ISecPeak, "i_sec");
    ExpectPeak(Point.VCresPeak, "v_Cres");
    ExpectPeak(Point.VLhPeak, "v_Lh");
    ExpectRelative(Point.I1Rms, Table.Rms("i_1"), I1Peak, "rms i_1");
    ExpectRelative(Point.ISecRms, Table.Rms("i_sec"), ISecPeak, "rms i_sec");

    // The delivered current is the period's mean of |i_2*|; the engine's own
    // charge sum must agree with it.
    const double Iout = Table.Integral("i_2*", [](double v) { return std::fabs(v); }) / T;
    ExpectRelative(Point.IoutPrimary, Iout, ISecPeak / u, "I'out");
    ExpectRelative(Point.IoutSecondary, u * Iout, ISecPeak, "Iout");
    ExpectRelative(Point.IoutPrimary, Sim.Shown.QOut / T, ISecPeak / u, "I'out against q_out/T");

    // Each diode pair carries i_sec while i_2* has its sign; together they
    // carry the whole output current.
    const double DiodePlus =
        Table.Integral("i_2*", [u](double v) { return std::max(0.0, v) * u; }) / T;
    const double DiodeMinus =
        Table.Integral("i_2*", [u](double v) { return std::max(0.0, -v) * u; }) / T;
    ExpectRelative(Point.DiodeMean[0], DiodePlus, ISecPeak, "mean of the + pair");
    ExpectRelative(Point.DiodeMean[1], DiodeMinus, ISecPeak, "mean of the - pair");
    const double RmsPlus = std::sqrt(
        Table.Integral("i_2*", [u](double v) { return std::pow(std::max(0.0, v) * u, 2); }) / T);
    ExpectRelative(Point.DiodeRms[0], RmsPlus, ISecPeak, "rms of the + pair");

    // Switch edges at the scheduled gate instants, i_1 continuous there.
    const double Ton = static_cast<double>(Sim.Params.Ton);
    const double Toff = static_cast<double>(Sim.Params.Toff);
    const auto ExpectCurrentAt = [&](Extended Actual, double x, double Sign, const char* What) {
        const TTable::TPeak Before = Table.LeftLimit("i_1", x);
        EXPECT_NEAR(Actual, Sign * Before.Value, Tolerance * I1Peak + Before.Slack) << What;
    };
    ExpectCurrentAt(Point.Q1.CurrentAtTurnOff, Ton, 1, "Q1 off");
    ExpectCurrentAt(Point.Q2.CurrentAtTurnOn, Ton + Toff, -1, "Q2 on");
    ExpectCurrentAt(Point.Q2.CurrentAtTurnOff, 2 * Ton + Toff, -1, "Q2 off");
    ExpectCurrentAt(Point.Q1.CurrentAtTurnOn, T, 1, "Q1 on");
}

// ZVS: the midpoint sits on the switch's rail in the last row before the
// gate closes, and the transition time is when the table's v_mid first
// reaches that rail; hard switching leaves a voltage the table shows.
TEST_P(OperatingPointTest, ZeroVoltageDecisionAgreesWithTheTable)
{
    const TTable& Table = ExportedTable();
    const TOperatingPoint Point = Figures();
    ASSERT_TRUE(Point.Valid);
    const double Vin = static_cast<double>(Sim.Params.Vin);
    const double Ton = static_cast<double>(Sim.Params.Ton);
    const double Toff = static_cast<double>(Sim.Params.Toff);
    const double T = Table.t.back();
    const double h = T / Rows;
    // The engine ends a swing within its crossing tolerance of the rail.
    const double RailBand = Vin / 1000;

    const auto& VMid = Table.Column.at("v_mid");
    const auto RowBefore = [&](double x) {
        return static_cast<std::size_t>(std::floor(x / h - 0.5));
    };
    const double VQ2AtOn = VMid[RowBefore(Ton + Toff)];
    const double VQ1AtOn = Vin - VMid[RowBefore(T)];
    EXPECT_EQ(Point.Q2.ZeroVoltageTurnOn, GetParam().Zvs);
    EXPECT_EQ(Point.Q1.ZeroVoltageTurnOn, GetParam().Zvs);
    EXPECT_EQ(Point.Q2.ZeroVoltageTurnOn, std::fabs(VQ2AtOn) < RailBand) << VQ2AtOn;
    EXPECT_EQ(Point.Q1.ZeroVoltageTurnOn, std::fabs(VQ1AtOn) < RailBand) << VQ1AtOn;
    // The turn-on voltage itself, up to the two rows' slope.
    EXPECT_NEAR(Point.Q2.VoltageAtTurnOn, VQ2AtOn, RailBand + std::fabs(VMid[RowBefore(Ton + Toff)] - VMid[RowBefore(Ton + Toff) - 1]));
    EXPECT_NEAR(Point.Q1.VoltageAtTurnOn, VQ1AtOn, RailBand + std::fabs(VMid[RowBefore(T)] - VMid[RowBefore(T) - 1]));

    // First row after Q1 opens where the midpoint is at ground.
    if (Point.Q2.ZeroVoltageTurnOn) {
        std::size_t k = RowBefore(Ton) + 1;
        while (k < VMid.size() && VMid[k] > RailBand)
            ++k;
        const double Arrival = Table.t[k] - Ton;
        EXPECT_NEAR(Point.Q2.TransitionTime, Arrival, 2 * h);
        // The margin is the smaller of the time since the midpoint arrived
        // and the time from the gate edge until Q2's drain current -i_1
        // turns positive in its on-time, where the diode would have let go.
        const auto& I1 = Table.Column.at("i_1");
        std::size_t m = RowBefore(Ton + Toff) + 1;
        while (m < I1.size() && Table.t[m] < 2 * Ton + Toff && -I1[m] < 0)
            ++m;
        const double Leaving = Table.t[m] < 2 * Ton + Toff ? Table.t[m] - (Ton + Toff) : INFINITY;
        EXPECT_NEAR(Point.Q2.ZvsMargin, std::min(Toff - Arrival, Leaving), 2 * h);
        EXPECT_GT(Point.Q2.ZvsMargin, 0);
    } else {
        EXPECT_TRUE(IsNaNValue(Point.Q2.TransitionTime));
        EXPECT_GT(std::fabs(Point.Q2.VoltageAtTurnOn), RailBand);
    }
}

// Fine composite Simpson integral of f over one interval of the engine:
// the waveforms' closed forms on a dense uniform grid, nothing of the
// figures' quadrature.
template <typename TF>
double SimpsonOver(const srccalc::Interval& I, TF f)
{
    constexpr int kNodes = 40000;  // even
    const double d = static_cast<double>(I.Duration());
    if (!(d > 0))
        return 0;
    const double h = d / kNodes;
    double Sum = f(I, 0) + f(I, d);
    for (int k = 1; k < kNodes; ++k)
        Sum += (k % 2 ? 4 : 2) * f(I, k * h);
    return Sum * h / 3;
}

// A floating midpoint that rings many times in a long dead time (Cq
// 1.39 pF, Toff 1.92 µs): the rms and mean figures agree with a fine
// integration of the same closed forms to 1e-9, where 4 panels of 8 nodes
// per interval were off by far more.
TEST(OperatingPointIntegrals, RingingDeadTimeIntegratesToTheStatedTolerance)
{
    srccalc::Simulation Sim;
    Sim.EngineInit();
    Sim.Params.Vin = 380;
    Sim.Params.Cq1 = Sim.Params.Cq2 = 1.39e-12L;
    Sim.Params.Cres = 100e-9L;
    Sim.Params.Ls1 = Sim.Params.Ls2 = 5e-6L;
    Sim.Params.Lh = 700e-6L;
    Sim.Params.R2 = 2;
    Sim.Params.Ratio = 10;
    Sim.Params.Ton = 3e-6L;
    Sim.Params.Toff = 1.92e-6L;
    Sim.Start.Vcres = 190;
    Sim.ParamsInvalid = false;
    const Extended T = 2 * (Sim.Params.Ton + Sim.Params.Toff);
    Sim.FindSteadyState(T * 0.5L, -1);
    ASSERT_TRUE(Sim.ErrorText.empty()) << Sim.ErrorText;
    TOperatingInputs Inputs = EngineOperatingInputs(Sim, 0);
    const TOperatingPoint Point = ComputeOperatingPoint(Sim.Shown.Intervals, Inputs);
    ASSERT_TRUE(Point.Valid);

    double I1Square = 0, ISecSquare = 0, I2Magnitude = 0;
    const double u = 10;
    for (const auto& I : Sim.Shown.Intervals) {
        I1Square += SimpsonOver(*I, [](const srccalc::Interval& J, double t) {
            const double i = static_cast<double>(J.I1(t));
            return i * i;
        });
        ISecSquare += SimpsonOver(*I, [u](const srccalc::Interval& J, double t) {
            const double i = static_cast<double>(J.I2(t)) * u;
            return i * i;
        });
        I2Magnitude += SimpsonOver(*I, [](const srccalc::Interval& J, double t) {
            return std::fabs(static_cast<double>(J.I2(t)));
        });
    }
    const double Td = static_cast<double>(T);
    const double I1Rms = std::sqrt(I1Square / Td), ISecRms = std::sqrt(ISecSquare / Td);
    EXPECT_NEAR(static_cast<double>(Point.I1Rms), I1Rms, 1e-9 * I1Rms);
    EXPECT_NEAR(static_cast<double>(Point.ISecRms), ISecRms, 1e-9 * ISecRms);
    EXPECT_NEAR(static_cast<double>(Point.IoutPrimary), I2Magnitude / Td, 1e-9 * I2Magnitude / Td);
    Sim.ClearStates();
}

// The 400 V -> 48 V / 1 kW LLC of the shipped designs near half load.
CircuitParameters Llc48V()
{
    CircuitParameters p;
    p.Vin = 400;
    p.Cq1 = p.Cq2 = 220e-12L;
    p.Cres = 120e-9L;
    p.Ls1 = 20.5e-6L;
    p.Lh = 126e-6L;
    p.Ls2 = 0.5e-6L;
    p.R2 = 0.2L;
    p.Ratio = 4.1667L;
    p.Ton = 4.6e-6L;
    p.Toff = 150e-9L;
    return p;
}

// A margin is only shown where the switch turns on at zero voltage: with a
// long dead time on the 400 V -> 48 V LLC the midpoint reaches the rail,
// leaves it again before the gate closes, and the switch turns on hard.
TEST(OperatingPointZvs, NoMarginWhereTheSwitchTurnsOnHard)
{
    for (const Extended Toff : {1e-6L, 5e-6L}) {
        SCOPED_TRACE(static_cast<double>(Toff));
        srccalc::Simulation Sim;
        Sim.EngineInit();
        Sim.Params = Llc48V();
        Sim.Params.Toff = Toff;
        Sim.Start.Vcres = 200;
        Sim.ParamsInvalid = false;
        const Extended T = 2 * (Sim.Params.Ton + Sim.Params.Toff);
        const TSteadyOutcome Outcome = RunSteadyState(Sim, T * 4.992L, -1, true);
        ASSERT_TRUE(std::isfinite(Outcome.Vout)) << Sim.ErrorText;
        const TOperatingPoint Point = ComputeOperatingPoint(Sim.Shown.Intervals, EngineOperatingInputs(Sim, 0));
        ASSERT_TRUE(Point.Valid);
        EXPECT_FALSE(Point.Q1.ZeroVoltageTurnOn && Point.Q2.ZeroVoltageTurnOn);
        for (const TSwitchFigures* Q : {&Point.Q1, &Point.Q2}) {
            if (!Q->ZeroVoltageTurnOn) {
                EXPECT_TRUE(IsNaNValue(Q->ZvsMargin)) << static_cast<double>(Q->ZvsMargin);
                EXPECT_GT(std::fabs(Q->VoltageAtTurnOn), 1);
            } else {
                EXPECT_LE(Q->ZvsMargin, Toff - Q->TransitionTime);
                EXPECT_GT(Q->ZvsMargin, 0);
            }
        }
        Sim.ClearStates();
    }
}

INSTANTIATE_TEST_SUITE_P(Points, OperatingPointTest, ::testing::ValuesIn(Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The figures against the step-by-step reference circuit (RK4 from the
// circuit's equations, tests/engine/reference_circuit.h), run one period from
// the engine's periodic start and sampled on a uniform grid: rms by
// Simpson's rule, whose error (ω·h)^4/180 stays below 1e-8 for the fastest
// ringing here (ω·h = 0.02), the output charge by the reference's own
// integral, peaks as the largest sample with the step to its neighbours as
// the slack.
struct TReferencePoint {
    const char* Name;
    CircuitParameters Params;
    Extended IoutPrimary;
    // The engine's intervals hold a mode that fades (or turns) by at least
    // this many time constants (radians) within one interval.
    Extended FastestFade, FastestTurn;
};

CircuitParameters SmallTank(Extended Vin, Extended Cq, Extended Ls2, Extended R2, Extended Ton, Extended Toff)
{
    CircuitParameters p;
    p.Vin = Vin;
    p.Cq1 = p.Cq2 = Cq;
    p.Cres = 100e-9L;
    p.Ls1 = 5e-6L;
    p.Ls2 = Ls2;
    p.Lh = 700e-6L;
    p.R2 = R2;
    p.Ratio = 10;
    p.Ton = Ton;
    p.Toff = Toff;
    return p;
}

// The 48 V LLC below resonance at half load; a secondary damped far beyond
// its leakage's reactance (R2 40 Ω on 0.2 µH: three real modes, one fading
// within nanoseconds); output capacitances of 0.5 pF with a dead time of
// 8 µs, where the floating midpoint rings some hundred times while the
// rectifier conducts (the peak of i_sec there was 0.27 % low when 64
// samples per interval looked for it).
const TReferencePoint ReferencePoints[] = {
    {"llc_48v", Llc48V(), 2.5L, 0, 0},
    {"damped_secondary", SmallTank(380, 40e-12L, 0.2e-6L, 40, 3e-6L, 50e-9L), 1, 10, 0},
    {"ringing_dead_time", SmallTank(400, 0.5e-12L, 5e-6L, 2, 3.6e-6L, 8e-6L), 0.2L, 0, 500},
};

class OperatingPointReference : public ::testing::TestWithParam<TReferencePoint> {};

TEST_P(OperatingPointReference, FiguresMatchTheReferenceCircuit)
{
    const TReferencePoint& Case = GetParam();
    srccalc::Simulation Sim;
    Sim.EngineInit();
    Sim.Params = Case.Params;
    Sim.Start.Vcres = Case.Params.Vin / 2;
    Sim.ParamsInvalid = false;
    const TSteadyOutcome Outcome =
        RunSteadyState(Sim, Sim.Params.SwitchingPeriod() * Case.IoutPrimary, -1, true);
    ASSERT_TRUE(std::isfinite(Outcome.Vout)) << Sim.ErrorText;
    const TOperatingPoint Point = ComputeOperatingPoint(Sim.Shown.Intervals, EngineOperatingInputs(Sim, 0));
    ASSERT_TRUE(Point.Valid) << Point.Reason.toStdString();

    // The fixture holds what it is meant to.
    Extended Fade = 0, Turn = 0;
    for (const auto& I : Sim.Shown.Intervals) {
        for (const srccalc::TModeRate& Mode : I->ModeRates()) {
            Fade = std::max(Fade, -Mode.Real * I->Duration());
            Turn = std::max(Turn, Mode.Imag * I->Duration());
        }
    }
    EXPECT_GE(Fade, Case.FastestFade);
    EXPECT_GE(Turn, Case.FastestTurn);

    constexpr int N = 400000;  // even, for Simpson's rule
    const reference::Circuit c = reference::CircuitOf(Sim.Params);
    const double T = 2 * (c.Ton + c.Toff);
    const double h = T / N;
    std::vector<double> At;
    for (int k = 1; k < N; ++k)
        At.push_back(h * k);
    const reference::Start From = reference::StartOf(Sim);
    reference::Simulation Circuit(c);
    std::vector<reference::Sample> Samples =
        Circuit.RunPeriod(From.At, From.Rectifier, At, From.CurrentScale, From.VoltageScale);
    ASSERT_EQ(Samples.size(), At.size());
    const reference::State& End = Circuit.End();
    const reference::State& Start = From.At;
    // The same period: the reference closes the engine's orbit.
    EXPECT_NEAR(End.vCres, Start.vCres, 1e-6 * From.VoltageScale);
    EXPECT_NEAR(End.ih, Start.ih, 1e-6 * From.CurrentScale);
    EXPECT_NEAR(End.i2, Start.i2, 1e-6 * From.CurrentScale);
    // Both ends of the period: the start state, and the end state at T.
    Samples.insert(Samples.begin(), reference::Sample{0, Start.i1, Start.ih, Start.i2, 0, c.Vin, Start.vCres});
    Samples.push_back({T, End.i1, End.ih, End.i2, 0, End.vMid, End.vCres});

    const double u = static_cast<double>(Sim.Params.Ratio);
    const auto Integral = [&](auto f) {
        double Sum = f(Samples.front()) + f(Samples.back());
        for (int k = 1; k < N; ++k)
            Sum += (k % 2 ? 4 : 2) * f(Samples[static_cast<std::size_t>(k)]);
        return Sum * h / 3;
    };
    const auto Peak = [&](auto f) {
        TTable::TPeak Best;
        for (std::size_t k = 1; k + 1 < Samples.size(); ++k) {
            const double m = std::fabs(f(Samples[k]));
            if (m > Best.Value)
                Best = {m, std::max(std::fabs(m - std::fabs(f(Samples[k - 1]))),
                                    std::fabs(m - std::fabs(f(Samples[k + 1]))))};
        }
        return Best;
    };
    const auto ExpectPeak = [&](Extended Actual, auto f, const char* What) {
        const TTable::TPeak Ref = Peak(f);
        EXPECT_NEAR(static_cast<double>(Actual), Ref.Value, 1e-6 * Ref.Value + Ref.Slack) << "peak " << What;
        return Ref.Value;
    };
    const double I1Peak = ExpectPeak(Point.I1Peak, [](const auto& S) { return S.i1; }, "i_1");
    const double ISecPeak = ExpectPeak(Point.ISecPeak, [u](const auto& S) { return S.i2 * u; }, "i_sec");
    ExpectPeak(Point.VCresPeak, [](const auto& S) { return S.vCres; }, "v_Cres");
    ExpectPeak(Point.IhPeak, [](const auto& S) { return S.ih; }, "i_h");
    // The reference's v_N is the transformer's node voltage, v_Lh.
    ExpectPeak(Point.VLhPeak, [](const auto& S) { return S.vLh; }, "v_Lh");

    const double Tolerance = 1e-6;
    const double I1Rms = std::sqrt(Integral([](const auto& S) { return S.i1 * S.i1; }) / T);
    EXPECT_NEAR(static_cast<double>(Point.I1Rms), I1Rms, Tolerance * I1Peak);
    const double ISecRms = std::sqrt(Integral([u](const auto& S) { return S.i2 * S.i2 * u * u; }) / T);
    EXPECT_NEAR(static_cast<double>(Point.ISecRms), ISecRms, Tolerance * ISecPeak);
    EXPECT_NEAR(static_cast<double>(Point.IoutPrimary), End.qOut / T, Tolerance * ISecPeak / u);
    for (const int Sign : {1, -1}) {
        const auto Carried = [u, Sign](const auto& S) { return std::max(0.0, Sign * S.i2) * u; };
        const std::size_t Pair = Sign > 0 ? 0 : 1;
        EXPECT_NEAR(static_cast<double>(Point.DiodeMean[Pair]), Integral(Carried) / T, Tolerance * ISecPeak)
            << "mean of pair " << Pair;
        const double Rms = std::sqrt(Integral([&](const auto& S) { return Carried(S) * Carried(S); }) / T);
        EXPECT_NEAR(static_cast<double>(Point.DiodeRms[Pair]), Rms, Tolerance * ISecPeak) << "rms of pair " << Pair;
    }
    Sim.ClearStates();
}

INSTANTIATE_TEST_SUITE_P(Points, OperatingPointReference, ::testing::ValuesIn(ReferencePoints),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The bridge's forward drops come off the clamp: ü·2·Vf on the primary.
TEST(OperatingPointOutput, ForwardDropsComeOffTheClamp)
{
    srccalc::Simulation Sim;
    Sim.EngineInit();
    Sim.Params.Vin = 380;
    Sim.Params.Cq1 = Sim.Params.Cq2 = 40e-12L;
    Sim.Params.Cres = 100e-9L;
    Sim.Params.Ls1 = Sim.Params.Ls2 = 5e-6L;
    Sim.Params.Lh = 700e-6L;
    Sim.Params.R2 = 2;
    Sim.Params.Ratio = 10;
    Sim.Params.Ton = 3e-6L;
    Sim.Params.Toff = 50e-9L;
    Sim.Start.Vcres = 190;
    Sim.ParamsInvalid = false;
    Sim.FindSteadyState(-1, 180);
    TOperatingInputs Inputs;
    Inputs.Vin = Sim.Params.Vin;
    Inputs.Toff = Sim.Params.Toff;
    Inputs.Clamp = Sim.Params.Vout;
    Inputs.Ratio = 10;
    Inputs.Vf = 0.7L;
    const TOperatingPoint Point = ComputeOperatingPoint(Sim.Shown.Intervals, Inputs);
    ASSERT_TRUE(Point.Valid);
    EXPECT_DOUBLE_EQ(static_cast<double>(Point.VoutPrimary), 180 - 14.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(Point.VoutSecondary), 16.6);
    Sim.ClearStates();
}

TEST(OperatingPointOutput, ARunWithAnErrorHasNoFigures)
{
    srccalc::Simulation Sim;
    TOperatingInputs Inputs;
    Inputs.ErrorText = QStringLiteral("Too many states!");
    const TOperatingPoint Point = ComputeOperatingPoint(Sim.Shown.Intervals, Inputs);
    EXPECT_FALSE(Point.Valid);
    EXPECT_EQ(Point.Reason, Inputs.ErrorText);
    Inputs.ErrorText.clear();
    EXPECT_FALSE(ComputeOperatingPoint(Sim.Shown.Intervals, Inputs).Valid);
}

}  // namespace
