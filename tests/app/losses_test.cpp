// The loss budget against references that share no code with it: every
// term recomputed from the exported waveform table (uniform grid, trapezoidal
// rule, linear interpolation at the gate instants), the turn-off energy from
// a step-by-step integration of the snubbed edge, the iGSE against the
// classic Steinmetz formula on a sinusoid, and the power balance of the
// model's circuit.
#include "losses.h"

#include "Graph2D.h"
#include "calculator.h"
#include "enginenames.h"
#include "inifile.h"
#include "intervalplot.h"
#include "numbertext.h"
#include "paramset.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace srccalc;

namespace {

// Rows of the reference table per period. The trapezoidal rule errs by
// O(h²) on the smooth pieces; where a waveform jumps inside a row's step
// (v_mid at a hard turn-on, v_Lh where the rectifier lets go and Ls2's
// voltage vanishes) the step is cut at the instant of the jump, each side
// extrapolated from its own two rows.
constexpr int Rows = 200000;
constexpr double Tolerance = 1e-6;

struct TTable {
    std::vector<double> t;
    std::map<std::string, std::vector<double>> Column;
    // Instants where a waveform may jump: the gate instants, and where i_2*
    // reaches zero or leaves it (the rectifier starting or stopping), found
    // from i_2*'s own rows.
    std::vector<double> Breaks;

    double Period() const { return t.back() - t.front(); }

    void FindBreaks(double Ton, double Toff)
    {
        Breaks = {Ton, Ton + Toff, 2 * Ton + Toff};
        const auto& i2 = Column.at("i_2*");
        for (std::size_t k = 2; k + 2 < t.size(); ++k) {
            const bool Open = i2[k] == 0, NextOpen = i2[k + 1] == 0;
            if (!Open && NextOpen)  // reaches zero: the line through rows k-1, k
                Breaks.push_back(t[k] - i2[k] * (t[k] - t[k - 1]) / (i2[k] - i2[k - 1]));
            if (Open && !NextOpen)  // leaves zero: the line through rows k+1, k+2
                Breaks.push_back(t[k + 1] - i2[k + 1] * (t[k + 2] - t[k + 1]) / (i2[k + 2] - i2[k + 1]));
        }
        std::sort(Breaks.begin(), Breaks.end());
    }

    // ∫ f(column) dt over row step k (t[k-1] .. t[k]), cut to [a, b]: the
    // trapezoidal rule, or with a break inside, each side by the line
    // through its own two rows.
    template <typename TF>
    double Step(const std::vector<double>& y, std::size_t k, TF f, double a, double b) const
    {
        const double Lo = std::max(a, t[k - 1]), Hi = std::min(b, t[k]);
        if (!(Hi > Lo))
            return 0;
        const auto Line = [&](std::size_t i, std::size_t j, double x) {
            return y[i] + (y[j] - y[i]) * (x - t[i]) / (t[j] - t[i]);
        };
        const auto Break = std::upper_bound(Breaks.begin(), Breaks.end(), t[k - 1]);
        if (Break != Breaks.end() && *Break < t[k] && k >= 2 && k + 1 < t.size()) {
            const double Tau = *Break;
            double Sum = 0;
            const double L0 = Lo, L1 = std::min(Hi, Tau);
            if (L1 > L0)
                Sum += (L1 - L0) * (f(Line(k - 2, k - 1, L0)) + f(Line(k - 2, k - 1, L1))) / 2;
            const double R0 = std::max(Lo, Tau), R1 = Hi;
            if (R1 > R0)
                Sum += (R1 - R0) * (f(Line(k, k + 1, R0)) + f(Line(k, k + 1, R1))) / 2;
            return Sum;
        }
        return (Hi - Lo) * (f(Line(k - 1, k, Lo)) + f(Line(k - 1, k, Hi))) / 2;
    }
    template <typename TF>
    double Integral(const std::string& Name, TF f, double a, double b) const
    {
        const auto& y = Column.at(Name);
        double Sum = 0;
        for (std::size_t k = 1; k < t.size(); ++k)
            Sum += Step(y, k, f, a, b);
        return Sum;
    }
    template <typename TF>
    double Integral(const std::string& Name, TF f) const
    {
        return Integral(Name, f, t.front(), t.back());
    }
    // The value just before x, extrapolated from the two rows before it.
    double LeftLimit(const std::string& Name, double x) const
    {
        const auto& y = Column.at(Name);
        const auto k = static_cast<std::size_t>(std::lower_bound(t.begin(), t.end(), x) - t.begin());
        const double w = (x - t[k - 2]) / (t[k - 1] - t[k - 2]);
        return y[k - 2] + w * (y[k - 1] - y[k - 2]);
    }
};

// Energy in the channel of one turn-off, by explicit steps: the channel
// current falls linearly in Fall, the rest charges C until the switch's
// voltage reaches Vin, where the other switch's diode holds it.
double SteppedTurnOffEnergy(double I, double Fall, double C, double Vin, bool& Clamped)
{
    constexpr int Steps = 200000;
    const double h = Fall / Steps;
    const auto Channel = [&](double t) { return I * (1 - t / Fall); };
    // dv/dt = (I - i_ch)/C grows linearly, so each (half) step's rise is exact.
    const auto Rise = [&](double t0, double Width) { return I / (Fall * C) * Width * (t0 + Width / 2); };
    double v = 0, E = 0;
    Clamped = false;
    for (int k = 0; k < Steps; ++k) {
        const double t = k * h;
        const double vMid = std::min(Vin, v + Rise(t, h / 2));
        E += vMid * Channel(t + h / 2) * h;  // midpoint rule
        v = std::min(Vin, v + Rise(t, h));
        Clamped = Clamped || v >= Vin;
    }
    return E;
}

TEST(TurnOffEnergy, MatchesTheSteppedEdgeBelowAndAtTheRail)
{
    struct TEdge {
        double I, Fall, C, Vin;
        bool Clamped;
    };
    // 200 pF snubber at 380 V: the midpoint reaches the rail within t_f once
    // I·t_f/(2·C) > Vin, 152 ns at 1 A.
    const TEdge Edges[] = {
        {1.0, 20e-9, 200e-12, 380, false},
        {1.0, 150e-9, 200e-12, 380, false},
        {1.0, 400e-9, 200e-12, 380, true},
        {5.0, 100e-9, 80e-12, 400, true},
    };
    for (const TEdge& e : Edges) {
        bool SteppedClamp = false;
        const double Reference = SteppedTurnOffEnergy(e.I, e.Fall, e.C, e.Vin, SteppedClamp);
        bool Clamped = false;
        const double E = static_cast<double>(TurnOffEnergy(e.I, e.Fall, e.C, e.Vin, &Clamped));
        EXPECT_NEAR(E, Reference, 1e-6 * Reference) << "I " << e.I << " t_f " << e.Fall;
        EXPECT_EQ(Clamped, e.Clamped);
        EXPECT_EQ(SteppedClamp, e.Clamped);
    }
    // A current the body diode takes at turn-off costs the channel nothing.
    EXPECT_EQ(TurnOffEnergy(-1, 50e-9L, 200e-12L, 380), 0);
}

TEST(Igse, OnASinusoidalFluxEqualsTheClassicSteinmetzFormula)
{
    struct TMaterial {
        double k, Alpha, Beta, f, BPeak;
    };
    const TMaterial Materials[] = {
        {3.0, 1.5, 2.6, 100e3, 0.1},
        {0.5, 1.1, 2.2, 40e3, 0.25},
        {12.0, 1.8, 2.9, 300e3, 0.02},
        {1.0, 2.0, 2.0, 1e3, 1.0},
    };
    for (const TMaterial& m : Materials) {
        const Extended w = 2 * std::numbers::pi_v<Extended> * m.f;
        const Extended T = 1 / Extended(m.f);
        // dB/dt of B = B̂·sin(ωt), two roots in the period; one turned
        // by a phase so that no root sits on a sample.
        const auto Rate = [&](Extended t) { return w * m.BPeak * std::cos(w * t + 0.3L); };
        const Extended MeanRate = IntegralOfAbsPower(Rate, 0, T, m.Alpha) / T;
        const Extended Igse =
            IgseCoefficient(m.k, m.Alpha, m.Beta) * std::pow(Extended(2 * m.BPeak), m.Beta - m.Alpha) * MeanRate;
        const double Steinmetz = m.k * std::pow(m.f, m.Alpha) * std::pow(m.BPeak, m.Beta);
        EXPECT_NEAR(static_cast<double>(Igse), Steinmetz, 1e-9 * Steinmetz) << "alpha " << m.Alpha;
    }
}

struct TCase {
    const char* Name;
    // The circuit: bus, switch capacitance, tank, transformer, diode drop.
    Extended Vin, Cq, Cres, Ls1, Ls2, Lh, R2, Ratio, Vf;
    Extended Ton, Toff, IoutPrimary;
    bool Zvs;  // both switches turn on at zero voltage
};

// The 12 V / 20 A LLC at full and a tenth of its load (its magnetising
// current swings the midpoint: ZVS), and the series-resonant default with
// a short dead time at full and light load (hard-switched).
const TCase Cases[] = {
    {"llc_full", 380, 100e-12L, 31.8e-9L, 80e-6L, 1e-6L, 400e-6L, 1.28L, 16, 0.5L, 5.0262e-6L, 200e-9L, 1.25L, true},
    {"llc_light", 380, 100e-12L, 31.8e-9L, 80e-6L, 1e-6L, 400e-6L, 1.28L, 16, 0.5L, 5.0262e-6L, 200e-9L, 0.125L, true},
    {"src_full", 380, 40e-12L, 100e-9L, 5e-6L, 5e-6L, 700e-6L, 2, 10, 0, 3e-6L, 50e-9L, 1, false},
    {"src_light", 380, 40e-12L, 100e-9L, 5e-6L, 5e-6L, 700e-6L, 2, 10, 0.7L, 3e-6L, 50e-9L, 0.2L, false},
};

// Every term on, Q2's fall time long enough that the midpoint reaches the
// rail within it at the larger currents.
TLossInputs AllTermsOn()
{
    TLossInputs In;
    In.RdsQ1 = 0.3L;
    In.RdsQ2 = 0.25L;
    In.FallQ1 = 20e-9L;
    In.FallQ2 = 400e-9L;
    In.R1 = 0.1L;
    In.Esr = 0.02L;
    In.RectifierR = 0.004L;
    In.CoreK = 3.0L;
    In.CoreAlpha = 1.45L;
    In.CoreBeta = 2.6L;
    In.Ae = 173e-6L;
    In.Ve = 17.3e-6L;
    In.Np = 32;
    return In;
}

class LossBudgetTest : public ::testing::TestWithParam<TCase> {
protected:
    void SetUp() override
    {
        Sim.EngineInit();
        SetDecimalSeparator(QLatin1Char('.'));
        Plot = std::make_unique<TGraph2D>(nullptr);
        Plot->resize(800, 400);
        new TGraph2D::TAxis(1, Plot.get());  // the voltages' axis, owned by Plot
        IntervalPlot = std::make_unique<TIntervalPlot>(Plot.get());
        Sim.Observer = IntervalPlot.get();

        const TCase& c = GetParam();
        Params.Vin = c.Vin;
        Params.Cq1 = Params.Cq2 = c.Cq;
        Params.Cres = c.Cres;
        Params.Ls1 = c.Ls1;
        Params.Ls2 = c.Ls2;
        Params.Lh = c.Lh;
        Params.R2 = c.R2;
        Params.Ratio = c.Ratio;
        Params.Vf = c.Vf;
        Params.Iout = c.IoutPrimary;
        Params.VoutGiven = 0;
        Params.VoutClamp = 0;
        Params.Ton = c.Ton;
        Params.Toff = c.Toff;
        Params.Losses = AllTermsOn();
        calculator::ApplyToEngine(Sim, Params);
        // The exact periodic orbit: the balance holds to its residual.
        const Extended T = calculator::SwitchingPeriod(c.Ton, c.Toff);
        const TSteadyOutcome Outcome =
            calculator::RunSteadyPoint(Sim, calculator::RecomputeStart(), T * c.IoutPrimary, -1, true);
        ASSERT_TRUE(std::isfinite(Outcome.Vout)) << Sim.ErrorText;
        ASSERT_TRUE(Sim.ErrorText.empty()) << Sim.ErrorText;
        Point = calculator::OperatingPoint(Sim, true, c.Vf);
        ASSERT_TRUE(Point.Valid) << Point.Reason.toStdString();
        Budget = calculator::LossBudget(Sim, Params, Point);
        ASSERT_TRUE(Budget.Valid) << Budget.Reason.toStdString();
    }

    void TearDown() override
    {
        Sim.ClearStates();
        Sim.Observer = nullptr;
        IntervalPlot.reset();
        Plot.reset();
    }

    TTable ExportedTable()
    {
        Plot->XAxes[0]->Min = 0;
        Plot->XAxes[0]->Max = Sim.Shown.Intervals.back()->TEnd;
        QBuffer Buffer;
        Buffer.open(QIODevice::WriteOnly);
        Plot->ExportTable(Buffer, Rows);
        const QStringList Lines =
            QString::fromUtf8(Buffer.data()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        TTable Table;
        const QStringList Heads = Lines.front().split(QLatin1Char('\t'));
        for (qsizetype r = 1; r < Lines.size(); ++r) {
            const QStringList Cells = Lines[r].split(QLatin1Char('\t'));
            Table.t.push_back(Cells[0].toDouble());
            for (qsizetype c = 1; c < Cells.size(); ++c)
                Table.Column[Heads[c].toStdString()].push_back(Cells[c].toDouble());
        }
        return Table;
    }

    srccalc::Simulation Sim;
    std::unique_ptr<TGraph2D> Plot;
    std::unique_ptr<TIntervalPlot> IntervalPlot;
    TCalculatorParams Params;
    TOperatingPoint Point;
    TLossBudget Budget;
};

void ExpectTerm(Extended Actual, double Reference, double Scale, const char* What)
{
    EXPECT_NEAR(static_cast<double>(Actual), Reference, Tolerance * std::max(std::fabs(Reference), Scale))
        << What;
}

TEST_P(LossBudgetTest, EachTermMatchesTheExportedTable)
{
    const TCase& c = GetParam();
    EXPECT_EQ(Point.Q1.ZeroVoltageTurnOn, c.Zvs);
    EXPECT_EQ(Point.Q2.ZeroVoltageTurnOn, c.Zvs);
    TTable Table = ExportedTable();
    Table.FindBreaks(static_cast<double>(c.Ton), static_cast<double>(c.Toff));
    const TLossInputs In = AllTermsOn();
    const double T = Table.Period();
    const double Ton = static_cast<double>(c.Ton), Toff = static_cast<double>(c.Toff);
    const double Vin = static_cast<double>(c.Vin), C = static_cast<double>(2 * c.Cq);
    const double u = static_cast<double>(c.Ratio), Vf = static_cast<double>(c.Vf);
    const auto Sq = [](double v) { return v * v; };

    // Gate on: Q1 over [0, Ton], Q2 over [Ton + Toff, 2·Ton + Toff].
    const double Q1Square = Table.Integral("i_1", Sq, 0, Ton) / T;
    const double Q2Square = Table.Integral("i_1", Sq, Ton + Toff, 2 * Ton + Toff) / T;
    ExpectTerm(Budget.ConductionQ1, static_cast<double>(In.RdsQ1) * Q1Square, 0, "conduction Q1");
    ExpectTerm(Budget.ConductionQ2, static_cast<double>(In.RdsQ2) * Q2Square, 0, "conduction Q2");

    // Turn-on at the voltage the midpoint left the switch: ½·C·V²·f, on the
    // scale of a turn-on at the full bus voltage.
    const double FullTurnOn = C * Vin * Vin / 2 / T;
    const double VQ1 = Vin - Table.LeftLimit("v_mid", T);
    const double VQ2 = Table.LeftLimit("v_mid", Ton + Toff);
    ExpectTerm(Budget.TurnOnQ1, C * VQ1 * VQ1 / 2 / T, FullTurnOn, "turn-on Q1");
    ExpectTerm(Budget.TurnOnQ2, C * VQ2 * VQ2 / 2 / T, FullTurnOn, "turn-on Q2");
    if (!c.Zvs) {
        EXPECT_GT(Budget.TurnOnQ1 + Budget.TurnOnQ2, 1e-3 * FullTurnOn);
    }

    // Turn-off from the table's current at the gate instant, the edge
    // integrated step by step.
    bool Clamped = false;
    const double IOff1 = Table.LeftLimit("i_1", Ton);
    const double IOff2 = -Table.LeftLimit("i_1", 2 * Ton + Toff);
    const double E1 = IOff1 > 0 ? SteppedTurnOffEnergy(IOff1, static_cast<double>(In.FallQ1), C, Vin, Clamped) : 0;
    ExpectTerm(Budget.TurnOffQ1, E1 / T, 0, "turn-off Q1");
    const double E2 = IOff2 > 0 ? SteppedTurnOffEnergy(IOff2, static_cast<double>(In.FallQ2), C, Vin, Clamped) : 0;
    ExpectTerm(Budget.TurnOffQ2, E2 / T, 0, "turn-off Q2");
    EXPECT_EQ(Budget.TurnOffClampedQ2, IOff2 > 0 && Clamped);

    const double I1Square = Table.Integral("i_1", Sq) / T;
    ExpectTerm(Budget.R1, static_cast<double>(In.R1) * I1Square, 0, "R1");
    ExpectTerm(Budget.Esr, static_cast<double>(In.Esr) * I1Square, 0, "ESR");
    ExpectTerm(Budget.R2, static_cast<double>(c.R2) * Table.Integral("i_2*", Sq) / T, 0, "R2");

    // Rectifier: each pair's two diodes while i_2* has its sign.
    const double r = static_cast<double>(In.RectifierR);
    for (int Pair = 0; Pair < 2; ++Pair) {
        const double Sign = Pair == 0 ? 1 : -1;
        const auto Current = [&](double v) { return std::max(0.0, Sign * v) * u; };
        const double Mean = Table.Integral("i_2*", Current) / T;
        const double Square = Table.Integral("i_2*", [&](double v) { return Sq(Current(v)); }) / T;
        ExpectTerm(Budget.Rectifier[Pair], 2 * (Vf * Mean + r * Square), 0, Pair == 0 ? "D+" : "D-");
    }

    // Core: B by the running trapezoidal integral of v_Lh, its mean removed.
    const auto& vLh = Table.Column.at("v_Lh");
    const double NpAe = static_cast<double>(In.Np * In.Ae);
    const auto Same = [](double v) { return v; };
    std::vector<double> B(vLh.size(), 0);
    for (std::size_t k = 1; k < B.size(); ++k)
        B[k] = B[k - 1] + Table.Step(vLh, k, Same, Table.t[k - 1], Table.t[k]) / NpAe;
    double BMean = 0;
    for (std::size_t k = 1; k < B.size(); ++k)
        BMean += (Table.t[k] - Table.t[k - 1]) * (B[k] + B[k - 1]) / 2 / T;
    const auto [BMin, BMax] = std::minmax_element(B.begin(), B.end());
    const double DeltaB = *BMax - *BMin;
    ExpectTerm(Budget.DeltaB, DeltaB, 0, "delta B");
    ExpectTerm(Budget.BPeak, std::max(*BMax - BMean, BMean - *BMin), 0, "B peak");
    // k_i with ∫|cos θ|^α dθ by the midpoint rule.
    const double k = static_cast<double>(In.CoreK), a = static_cast<double>(In.CoreAlpha),
                 b = static_cast<double>(In.CoreBeta);
    double CosIntegral = 0;
    constexpr int Slices = 200000;
    for (int s = 0; s < Slices; ++s)
        CosIntegral += std::pow(std::fabs(std::cos((s + 0.5) * 2 * std::numbers::pi / Slices)), a);
    CosIntegral *= 2 * std::numbers::pi / Slices;
    const double ki = k / (std::pow(2 * std::numbers::pi, a - 1) * CosIntegral * std::pow(2.0, b - a));
    const double MeanRate = Table.Integral("v_Lh", [&](double v) { return std::pow(std::fabs(v) / NpAe, a); }) / T;
    ExpectTerm(Budget.Core, static_cast<double>(In.Ve) * ki * std::pow(DeltaB, b - a) * MeanRate, 0, "core");
}

// The model's circuit loses power only in R2 and the diodes' forward drop:
// what the midpoint delivers into the tank over a periodic orbit is the
// output power plus those two.
TEST_P(LossBudgetTest, TankPowerIsOutputPowerPlusTheCircuitsOwnLosses)
{
    const Extended Balance = Budget.OutputPower + Budget.R2 + Budget.RectifierVf;
    EXPECT_NEAR(static_cast<double>(Budget.TankPower), static_cast<double>(Balance),
                1e-9 * static_cast<double>(Budget.TankPower));
    EXPECT_GT(Budget.OutputPower, 0);
    EXPECT_NEAR(static_cast<double>(Budget.InputPower),
                static_cast<double>(Budget.OutputPower + Budget.Total), 1e-12 * static_cast<double>(Budget.InputPower));
    EXPECT_GT(Budget.Efficiency, 0);
    EXPECT_LT(Budget.Efficiency, 1);
}

INSTANTIATE_TEST_SUITE_P(FourPoints, LossBudgetTest, ::testing::ValuesIn(Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TCalculatorInputs DefaultInputs()
{
    return calculator::FromParameterSet(TParameterSet());
}

TEST(LossInputs, EmptyOnesLeaveTheirTermsOutAndQ2FollowsQ1)
{
    TCalculatorInputs In = DefaultInputs();
    TCalculatorParams P = calculator::Read(In);
    EXPECT_FALSE(P.Losses.Any());
    EXPECT_TRUE(P.Errors.empty());

    In.Losses[TLossKey::RdsQ1] = QStringLiteral("300m");
    In.Losses[TLossKey::FallQ1] = QStringLiteral("20n");
    In.Losses[TLossKey::CoreK] = QStringLiteral("3");
    P = calculator::Read(In);
    EXPECT_TRUE(P.Losses.Any());
    EXPECT_EQ(P.Losses.RdsQ2, P.Losses.RdsQ1);
    EXPECT_EQ(P.Losses.FallQ2, P.Losses.FallQ1);
    EXPECT_FALSE(P.Losses.CoreOn());  // α, β, Ae, Ve and Np are missing
    In.Losses[TLossKey::RdsQ2] = QStringLiteral("0.5");
    EXPECT_EQ(calculator::Read(In).Losses.RdsQ2, 0.5L);
}

TEST(LossInputs, ErrorsNameTheField)
{
    struct TBad {
        TLossKey Key;
        const char* Text;
        const char* Reason;
    };
    const TBad Bad[] = {
        {TLossKey::R1, "-0.1", "must be 0 or greater"},
        {TLossKey::Np, "0", "must be greater than 0"},
        {TLossKey::CoreAlpha, "abc", "\"abc\" is not a number"},
        {TLossKey::Ae, "-1m", "must be greater than 0"},
    };
    for (const TBad& b : Bad) {
        TCalculatorInputs In = DefaultInputs();
        In.Losses[b.Key] = QLatin1String(b.Text);
        const TCalculatorParams P = calculator::Read(In);
        ASSERT_EQ(P.Errors.size(), 1u) << b.Text;
        EXPECT_EQ(P.Errors[0].Name, QLatin1String(LossFields[b.Key].Key));
        EXPECT_EQ(P.Errors[0].Reason, QString::fromUtf8(b.Reason));
    }
}

TEST(LossInputs, AFileWithoutThemStaysWithoutThem)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Path = Dir.filePath(QStringLiteral("a.ini"));
    TParameterSet Set;
    Set.Save(Path);
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_FALSE(File.readAll().contains("[Losses]"));
    File.close();

    Set.Losses[TLossKey::R1] = QStringLiteral("100m");
    Set.Losses[TLossKey::Np] = QStringLiteral("32");
    Set.Save(Path);
    const TParameterSet Back = TParameterSet::Load(Path);
    EXPECT_EQ(Back, Set);
    // Emptied again, the key stays empty in the file and reads as off.
    Set.Losses[TLossKey::R1].clear();
    Set.Save(Path);
    EXPECT_TRUE(TParameterSet::Load(Path).Losses[TLossKey::R1].isEmpty());
}

TEST(LossBudget, WithoutLossInputsNothingIsComputed)
{
    TOperatingPoint Point;
    Point.Valid = true;
    const TLossBudget Budget = ComputeLossBudget(TLossCircuit(), TLossInputs(), {}, Point);
    EXPECT_FALSE(Budget.Valid);
    EXPECT_EQ(Budget.Reason, QStringLiteral("no loss input is set"));
}

}  // namespace
