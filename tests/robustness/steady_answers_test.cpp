// The steady state's answers against the independent step-by-step
// integration of the circuit (tests/engine/reference_circuit.h): every
// answer given, with the exact solve on and off, is a period that the
// reference, started from the answer's own start state, closes and that
// carries the output charge asked for; every refusal says why. Random
// points over wide ranges of every element, plus the regions where the
// tank is strongly damped, the on-time long or R2 small, plus the cases
// that once came out wrong.
//
// SRCCALC_STEADY_POINTS and SRCCALC_STEADY_SEED make longer runs by hand
// (the audit's 390 points: SRCCALC_STEADY_POINTS=390; the table of
// outcomes is printed); the defaults are what CI runs. With
// SRCCALC_STEADY_ORBITS=1 every refusal is checked against an orbit the
// reference finds on its own (its period map iterated, the clamp searched
// for I'out): a refusal where the reference has a stable orbit fails.
#include "calculator.h"
#include "operatingpoint.h"
#include "reference_start.h"

#include "enginenames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace srccalc;

namespace {

constexpr int kDefaultPoints = 8;
constexpr std::uint64_t kDefaultSeed = 21;
// An answer's period must close, and carry its charge, to this share of
// its scale in the reference.
constexpr double kAnswerTolerance = 1e-6;

std::uint64_t EnvironmentNumber(const char* Name, std::uint64_t Default)
{
    const char* Text = std::getenv(Name);
    return Text && *Text ? std::strtoull(Text, nullptr, 10) : Default;
}

struct TCase {
    std::string Name;
    TCalculatorParams P;
    bool CurrentGiven = true;
};

TCalculatorParams Params(double Vin, double Cq, double Cres, double Ls1, double Lh, double Ls2, double R2,
                         double Ratio, double Ton, double Toff, double Iout, double VoutGiven = 0, double Vf = 0)
{
    TCalculatorParams P;
    P.Vin = Vin;
    P.Cq1 = P.Cq2 = Cq;
    P.Cres = Cres;
    P.Ls1 = Ls1;
    P.Lh = Lh;
    P.Ls2 = Ls2;
    P.R2 = R2;
    P.Ratio = Ratio;
    P.Ton = Ton;
    P.Toff = Toff;
    P.Iout = Iout;
    P.Vf = Vf;
    P.VoutGiven = VoutGiven;
    P.VoutClamp = VoutGiven + Ratio * 2 * Vf;
    P.Steps = 1;
    return P;
}

// What came of one point.
enum class TKind { Right, Wrong, Refused };

struct TVerdict {
    TKind Kind = TKind::Refused;
    std::string Why;  // what was wrong, or the refusal's text
    TViewResult View;
};

struct TReferencePeriod {
    double Closure = 0;    // largest change of the state over the period, relative to its scale
    double Charge = 0;     // output charge of the period, C
    double VLhPeak = 0;    // peak |v_Lh|, V
    double I1AtTon = 0;    // i_1 where Q1's gate opens, A
};

// One period of the reference from the shown period's start state, at the
// clamp the engine ran with.
TReferencePeriod ReferencePeriod(const Simulation& Sim)
{
    const reference::Circuit c = reference::CircuitOf(Sim.Params);
    const double T = 2 * (c.Ton + c.Toff);
    std::vector<double> At;
    constexpr int kSamples = 2000;
    for (int k = 1; k < kSamples; ++k)
        At.push_back(T * k / kSamples);
    At.push_back(c.Ton);
    std::sort(At.begin(), At.end());
    // Scales of the dead band: the shown period's own sizes.
    const reference::Start From = reference::StartOf(Sim);
    const reference::State& Start = From.At;
    const int Rectifier = From.Rectifier;
    const double CurrentScale = From.CurrentScale, VoltageScale = From.VoltageScale;
    reference::Simulation Circuit(c, 0.002);
    const std::vector<reference::Sample> Samples = Circuit.RunPeriod(Start, Rectifier, At, CurrentScale, VoltageScale);
    double IPeak = CurrentScale, VPeak = VoltageScale, VLhPeak = 0, I1AtTon = 0;
    for (const reference::Sample& S : Samples) {
        if (S.t == c.Ton)
            I1AtTon = S.i1;
        IPeak = std::max({IPeak, std::fabs(S.i1), std::fabs(S.ih), std::fabs(S.i2)});
        VPeak = std::max(VPeak, std::fabs(S.vCres));
        VLhPeak = std::max(VLhPeak, std::fabs(S.vLh));
    }
    const reference::State& End = Circuit.End();
    TReferencePeriod R;
    R.Closure = std::max({std::fabs(End.vCres - Start.vCres) / VPeak, std::fabs(End.ih - Start.ih) / IPeak,
                          std::fabs(End.i2 - Start.i2) / IPeak});
    R.Charge = End.qOut;
    R.VLhPeak = VLhPeak;
    R.I1AtTon = I1AtTon;
    return R;
}

TVerdict Judge(const TCalculatorParams& P, bool CurrentGiven, bool Exact)
{
    Simulation Sim;
    calculator::ApplyToEngine(Sim, P);
    TViewRequest Request;
    Request.View = TCalculatorView::Steady;
    Request.CurrentGiven = CurrentGiven;
    Request.ExactSteady = Exact;
    Request.NoSteadyStateText = QStringLiteral("no steady state delivers the current at this timing");
    TVerdict Verdict;
    Verdict.View = calculator::RunView(Sim, P, Request);
    const TViewResult& View = Verdict.View;
    const bool Answered = Sim.ErrorText.empty() && !View.NoSteadyState && !Sim.Shown.Intervals.empty();
    if (!Answered) {
        Verdict.Kind = TKind::Refused;
        Verdict.Why = Sim.ErrorText;
        if (Verdict.Why.empty())
            Verdict.Kind = TKind::Wrong, Verdict.Why = "refused without a reason";
        return Verdict;
    }
    Verdict.Kind = TKind::Wrong;
    const TReferencePeriod R = ReferencePeriod(Sim);
    const double T = static_cast<double>(2 * (P.Ton + P.Toff));
    char Text[256];
    if (!(R.Closure <= kAnswerTolerance)) {
        std::snprintf(Text, sizeof Text, "the reference does not close the shown period (%.3g)", R.Closure);
        Verdict.Why = Text;
        return Verdict;
    }
    if (CurrentGiven) {
        const double Asked = static_cast<double>(P.Iout) * T;
        if (!(std::fabs(R.Charge - Asked) <= kAnswerTolerance * Asked)) {
            std::snprintf(Text, sizeof Text, "the reference's period carries %.9g A, %.9g A asked", R.Charge / T,
                          static_cast<double>(P.Iout));
            Verdict.Why = Text;
            return Verdict;
        }
        if (!(View.VoutBehind >= 0)) {
            Verdict.Why = "a negative load voltage given as the answer";
            return Verdict;
        }
    } else {
        const double Shown = static_cast<double>(Sim.Shown.QOut);
        if (!(std::fabs(R.Charge - Shown) <= kAnswerTolerance * std::max(Shown, 1e-12 * T))) {
            std::snprintf(Text, sizeof Text, "the shown period carries %.9g C, the reference's %.9g C", Shown,
                          R.Charge);
            Verdict.Why = Text;
            return Verdict;
        }
    }
    Verdict.Kind = TKind::Right;
    return Verdict;
}

// The reference's own periodic orbit, found without the engine: the period
// map of the step-by-step integration iterated from a start until one
// period closes to kOrbitClosure of its sizes. A map that settles so has a
// stable orbit there; one that does not within kMaxOrbitPeriods decides
// nothing (a contraction slower than 0.993 per period).
constexpr double kOrbitClosure = 1e-9;
constexpr int kMaxOrbitPeriods = 3000;

struct TReferenceOrbit {
    bool Found = false;
    double Current = 0;  // the closed period's output charge over T, A
    reference::State Start;
    int Rectifier = 0;
};

TReferenceOrbit ReferenceOrbit(const reference::Circuit& c, const reference::State& From, int Rectifier)
{
    reference::Simulation Circuit(c, 0.01);
    const double T = 2 * (c.Ton + c.Toff);
    std::vector<double> At;
    constexpr int kSamples = 64;
    for (int k = 1; k < kSamples; ++k)
        At.push_back(T * k / kSamples);
    double IScale = std::max({1e-9, std::fabs(From.ih), std::fabs(From.i2)});
    const double VScale = std::max({c.Vin, c.Vout, 1e-9});
    TReferenceOrbit Orbit;
    reference::State s = From;
    for (int n = 0; n < kMaxOrbitPeriods; ++n) {
        s.qOut = 0;
        const std::vector<reference::Sample> Samples = Circuit.RunPeriod(s, Rectifier, At, IScale, VScale);
        double IPeak = std::max({1e-9, std::fabs(s.ih), std::fabs(s.i2)}), VPeak = VScale;
        for (const reference::Sample& S : Samples) {
            IPeak = std::max({IPeak, std::fabs(S.i1), std::fabs(S.ih), std::fabs(S.i2)});
            VPeak = std::max(VPeak, std::fabs(S.vCres));
        }
        const reference::State& e = Circuit.End();
        const double Closure = std::max({std::fabs(e.vCres - s.vCres) / VPeak, std::fabs(e.ih - s.ih) / IPeak,
                                         std::fabs(e.i2 - s.i2) / IPeak});
        IScale = IPeak;
        s = e;
        Rectifier = Circuit.EndRectifier();
        if (!std::isfinite(Closure))
            break;
        if (Closure <= kOrbitClosure) {
            Orbit.Found = true;
            Orbit.Current = e.qOut / T;
            break;
        }
    }
    Orbit.Start = s;
    Orbit.Rectifier = Rectifier;
    return Orbit;
}

// Whether the reference has a stable orbit for the point: at its clamp where
// V'out is given; where I'out is given, at a clamp (not below the diodes'
// drop) whose orbit carries I'out, found by regula falsi on the clamp (the
// current falls as the clamp rises), each orbit started from the last.
// Text: the orbit's figures, or why none was found.
bool ReferenceHasOrbit(const TCalculatorParams& P, bool CurrentGiven, std::string& Text)
{
    reference::Circuit c{static_cast<double>(P.Vin),  static_cast<double>(P.VoutClamp),
                         static_cast<double>(P.Cq1 + P.Cq2), static_cast<double>(P.Cres),
                         static_cast<double>(P.Ls1),  static_cast<double>(P.Lh),
                         static_cast<double>(P.Ls2),  static_cast<double>(P.R2),
                         static_cast<double>(P.Ton),  static_cast<double>(P.Toff)};
    reference::State Rest;
    Rest.vCres = c.Vin / 2;
    char Buffer[200];
    if (!CurrentGiven) {
        const TReferenceOrbit Orbit = ReferenceOrbit(c, Rest, 0);
        std::snprintf(Buffer, sizeof Buffer, "orbit at V'clamp %.6g V carries %.6g A", c.Vout, Orbit.Current);
        Text = Orbit.Found ? Buffer : "the reference's period map does not settle";
        return Orbit.Found;
    }
    const double Iout = static_cast<double>(P.Iout);
    const auto CurrentAt = [&](double Vclamp, reference::State& From, int& Rectifier, bool& Found) {
        reference::Circuit At = c;
        At.Vout = Vclamp;
        const TReferenceOrbit Orbit = ReferenceOrbit(At, From, Rectifier);
        From = Orbit.Start;
        Rectifier = Orbit.Rectifier;
        Found = Orbit.Found;
        return Orbit.Current - Iout;
    };
    reference::State From = Rest;
    int Rectifier = 0;
    bool Found = false;
    double Low = static_cast<double>(P.Ratio) * 2 * static_cast<double>(P.Vf);
    double fLow = CurrentAt(Low, From, Rectifier, Found);
    if (!Found) {
        Text = "the reference's period map does not settle at the lowest clamp";
        return false;
    }
    if (fLow < 0) {
        std::snprintf(Buffer, sizeof Buffer, "the reference delivers at most %.6g A", fLow + Iout);
        Text = Buffer;
        return false;
    }
    double High = std::max(c.Vin, 2 * Low);
    double fHigh = CurrentAt(High, From, Rectifier, Found);
    for (int k = 0; k < 20 && Found && fHigh >= 0; ++k) {
        Low = High, fLow = fHigh;
        High *= 2;
        fHigh = CurrentAt(High, From, Rectifier, Found);
    }
    if (!Found || fHigh >= 0) {
        Text = "the reference's period map does not settle above the load's clamp";
        return false;
    }
    int Side = 0;
    for (int k = 0; k < 60; ++k) {
        const double V = High - fHigh * (High - Low) / (fHigh - fLow);
        const double f = CurrentAt(V, From, Rectifier, Found);
        if (!Found) {
            Text = "the reference's period map does not settle near the load's clamp";
            return false;
        }
        if (std::fabs(f) <= 1e-7 * Iout) {
            std::snprintf(Buffer, sizeof Buffer, "orbit at V'clamp %.9g V carries %.9g A", V, f + Iout);
            Text = Buffer;
            return true;
        }
        if (f > 0) {
            Low = V, fLow = f;
            if (Side == 1)
                fHigh /= 2;
            Side = 1;
        } else {
            High = V, fHigh = f;
            if (Side == -1)
                fLow /= 2;
            Side = -1;
        }
    }
    Text = "the clamp search did not settle";
    return false;
}

// Log-uniform in [Low, High].
double LogUniform(std::mt19937_64& Random, double Low, double High)
{
    std::uniform_real_distribution<double> U(std::log(Low), std::log(High));
    return std::exp(U(Random));
}

TCase RandomCase(std::mt19937_64& Random, int Index)
{
    std::uniform_real_distribution<double> U(0, 1);
    const double Vin = LogUniform(Random, 50, 800);
    const double Cq = LogUniform(Random, 1e-12, 2e-9);
    const double Cres = LogUniform(Random, 5e-9, 500e-9);
    const double Ls1 = LogUniform(Random, 5e-6, 500e-6);
    const double Lh = LogUniform(Random, 10e-6, 5e-3);
    const double Ls2 = LogUniform(Random, 0.1e-6, 50e-6);
    const double R2 = LogUniform(Random, 0.01, 10);
    const double Ton = LogUniform(Random, 0.5e-6, 20e-6);
    const double Toff = LogUniform(Random, 20e-9, 5e-6);
    const double Iout = LogUniform(Random, 1e-3, 20);
    const double Ratio = LogUniform(Random, 1, 20);
    const bool VoltageGiven = U(Random) < 1.0 / 3;
    const double Vout = U(Random) * 0.9 * Vin;
    const double Vf = U(Random) < 0.25 ? 0.3 + 0.7 * U(Random) : 0;
    TCase Case{"random " + std::to_string(Index),
               Params(Vin, Cq, Cres, Ls1, Lh, Ls2, R2, Ratio, Ton, Toff, Iout, Vout, Vf), !VoltageGiven};
    if (U(Random) < 0.25)
        Case.P.Cq2 = LogUniform(Random, 1e-12, 2e-9);
    return Case;
}

// The regions the random ranges reach rarely, at the window's default tank
// (Ls1 = Ls2 = 5 uH, Lh 700 uH, Cres 100 nF): a strongly damped secondary
// (the tank's cubic with three real roots, R2 about 19.7 to 42.7 ohm), an
// on-time long against the tank's period, and a small or zero R2.
TCalculatorParams DefaultTank(double R2, double Iout, double VoutGiven = 0)
{
    return Params(380, 40e-12, 100e-9, 5e-6, 700e-6, 5e-6, R2, 10, 3e-6, 50e-9, Iout, VoutGiven);
}

TCalculatorParams LongOnTime(double Ton, double Toff)
{
    return Params(380, 40e-12, 5e-9, 5e-6, 1e-3, 1e-6, 2, 10, Ton, Toff, 0.5);
}

std::vector<TCase> RegionCases()
{
    return {
        {"damped secondary R2 19.7", DefaultTank(19.7, 0.5)},
        {"damped secondary R2 25", DefaultTank(25, 0.5)},
        {"damped secondary R2 42.7", DefaultTank(42.7, 0.5)},
        {"damped secondary R2 30, V'out 150 V", DefaultTank(30, 0, 150), false},
        {"long on-time, Ton 20 us", LongOnTime(20e-6, 100e-9)},
        {"long on-time, dead time 38.5 % of the half period", LongOnTime(12.3615e-6, 7.7385e-6)},
        {"R2 0, I'out 1 A", DefaultTank(0, 1)},
        {"R2 0, V'out 188.7 V", DefaultTank(0, 0, 188.7), false},
        {"R2 1e-9", DefaultTank(1e-9, 1)},
        {"R2 1e-6", DefaultTank(1e-6, 1)},
        {"R2 1e-4", DefaultTank(1e-4, 1)},
        {"R2 1e-6, V'out 188.7 V", DefaultTank(1e-6, 0, 188.7), false},
        // The search alone once gave 0.324 A for 1.86 mA here.
        {"light load, slowly contracting",
         Params(201.51679871892622, 1.80702100375049e-11, 5.806408474024605e-09, 0.00010588604804009875,
                3.9351183811684924e-05, 2.6658241013204397e-07, 1.580103629792666, 7.699917432287153,
                1.4379335216450195e-05, 3.8131289950873365e-08, 0.0018581564056898688)},
        {"380 V to 12 V LLC", Params(380, 100e-12, 31.8e-9, 80e-6, 400e-6, 1e-6, 1.28, 16, 5.0262e-6, 200e-9, 1.25)},
        {"400 V to 48 V LLC", Params(400, 220e-12, 120e-9, 20.5e-6, 126e-6, 0.5e-6, 0.2, 4.1667, 4.85e-6, 150e-9, 4.992)},
    };
}

TEST(SteadyAnswers, EveryAnswerIsAPeriodTheReferenceConfirms)
{
    const int Count = static_cast<int>(EnvironmentNumber("SRCCALC_STEADY_POINTS", kDefaultPoints));
    std::mt19937_64 Random(EnvironmentNumber("SRCCALC_STEADY_SEED", kDefaultSeed));
    std::vector<TCase> Cases = RegionCases();
    for (int i = 0; i < Count; ++i)
        Cases.push_back(RandomCase(Random, i));

    // Outcomes per mode: right, wrong, refused (with SRCCALC_STEADY_ORBITS
    // set, each refusal is weighed against the reference's own orbit).
    const bool CheckOrbits = EnvironmentNumber("SRCCALC_STEADY_ORBITS", 0) != 0;
    std::map<std::string, int> Table[2];
    std::map<std::string, int> RefusalReasons[2], NoOrbit[2];
    for (const TCase& Case : Cases) {
        for (int Mode = 0; Mode < 2; ++Mode) {
            const bool Exact = Mode == 1;
            const TVerdict V = Judge(Case.P, Case.CurrentGiven, Exact);
            const std::string Where = Case.Name + (Exact ? " (exact solve)" : " (search)");
            switch (V.Kind) {
            case TKind::Right:
                ++Table[Mode]["answered and right"];
                break;
            case TKind::Wrong:
                ++Table[Mode]["answered wrong"];
                ADD_FAILURE() << Where << ": " << V.Why << " (found by: " << V.View.SteadyMethod.toStdString()
                              << ", residual " << static_cast<double>(V.View.SteadyFigures.Residual) << ")";
                break;
            case TKind::Refused: {
                // The reason's kind, without its numbers.
                std::string Kind = V.Why.substr(0, V.Why.find_first_of("0123456789("));
                ++RefusalReasons[Mode][Kind];
                if (!CheckOrbits) {
                    ++Table[Mode]["refused"];
                    break;
                }
                std::string Orbit;
                if (ReferenceHasOrbit(Case.P, Case.CurrentGiven, Orbit)) {
                    ++Table[Mode]["refused, orbit exists"];
                    ADD_FAILURE() << Where << ": refused (" << V.Why << ") where the reference finds an "
                                  << Orbit;
                } else {
                    ++Table[Mode]["refused, no orbit"];
                    ++NoOrbit[Mode][Orbit.substr(0, Orbit.find_first_of("0123456789("))];
                }
                break;
            }
            }
        }
    }
    if (Count != kDefaultPoints || CheckOrbits) {
        for (int Mode = 0; Mode < 2; ++Mode) {
            std::printf("%s:\n", Mode ? "exact solve on" : "exact solve off");
            for (const auto& [Class, N] : Table[Mode])
                std::printf("  %-20s %d\n", Class.c_str(), N);
            for (const auto& [Reason, N] : RefusalReasons[Mode])
                std::printf("    refused %3d: %s\n", N, Reason.c_str());
            for (const auto& [Reason, N] : NoOrbit[Mode])
                std::printf("    no orbit %3d: %s\n", N, Reason.c_str());
        }
    }
}

// The region cases have a stable orbit: each is answered in both modes.
TEST(SteadyAnswers, RegionCasesWithAnOrbitAreAnswered)
{
    for (const TCase& Case : RegionCases()) {
        for (bool Exact : {false, true}) {
            const TVerdict V = Judge(Case.P, Case.CurrentGiven, Exact);
            EXPECT_EQ(V.Kind, TKind::Right) << Case.Name << (Exact ? " (exact)" : " (search)") << ": " << V.Why;
        }
    }
}

// The orbits the engine's intervals once refused, with the figures quoted
// for them (the clamp V'out where I'out is given, else I'out): each answer
// is also a period the reference confirms (Judge).
TEST(SteadyAnswers, DampedAndIdealTransformerOrbitsHaveTheirFigures)
{
    struct TQuoted {
        TCase Case;
        double Expected, Tolerance;
    };
    const TQuoted Cases[] = {
        {{"R2 25, I'out 0.5 A", DefaultTank(25, 0.5)}, 177.007, 5e-4},
        {{"R2 0, V'out 188.7 V", DefaultTank(0, 0, 188.7), false}, 35.2995, 5e-5},
        {{"R2 0, I'out 1 A", DefaultTank(0, 1)}, 191.122, 5e-4},
        {{"Ton 20 us, I'out 0.5 A", LongOnTime(20e-6, 100e-9)}, 28.809, 5e-4},
    };
    for (const TQuoted& Q : Cases) {
        for (bool Exact : {false, true}) {
            SCOPED_TRACE(Q.Case.Name + (Exact ? " (exact)" : " (search)"));
            const TVerdict V = Judge(Q.Case.P, Q.Case.CurrentGiven, Exact);
            ASSERT_EQ(V.Kind, TKind::Right) << V.Why;
            const double Shown = Q.Case.CurrentGiven ? static_cast<double>(V.View.VoutEstimate)
                                                     : static_cast<double>(V.View.IoutDelivered);
            EXPECT_NEAR(Shown, Q.Expected, Q.Tolerance);
        }
    }
}

// A 900 us dead time in which the tank rings some 640 times, the rectifier
// conducting in every half cycle: periods of some 2,500 intervals, of
// which a steady state would run hundreds (a minute's work). Refused in
// about a second, saying why: more intervals than a run may hold, or the
// bound on long periods spent.
TEST(SteadyAnswers, PeriodsOfThousandsOfIntervalsAreRefusedWithinTheirBound)
{
    const TCalculatorParams P = Params(0.06913, 0.00232373761232261, 2.635e-10, 0.000194628996760365, 7.602e-08,
                                       6e-9, 55.14, 98.5776137393018, 4.30024188193408e-05, 0.0009006, 0.5366);
    for (bool Exact : {false, true}) {
        const TVerdict V = Judge(P, true, Exact);
        EXPECT_EQ(V.Kind, TKind::Refused) << V.Why;
        EXPECT_TRUE(V.Why.find("no steady state found within the bound on long periods") != std::string::npos ||
                    V.Why.find("Too many states!") != std::string::npos)
            << V.Why;
    }
}

// No load on the 380 V -> 12 V LLC: the tank's orbit with the rectifier
// blocking, in both modes and in the sweep's first point. The reference
// closes it, it carries no charge, and V'out is its peak |v_Lh|; Q1 turns on
// with 1.154 A in its diode, turns off where the reference has i_1, and
// i_1 peaks at 1.216 A (an unsettled period showed -3.09 A and 4.68 A at
// 466.9 V).
TEST(SteadyAnswers, NoLoadShowsTheUndampedOrbit)
{
    TCalculatorParams P = Params(380, 100e-12, 31.8e-9, 80e-6, 400e-6, 1e-6, 1.28, 16, 5.0262e-6, 200e-9, 0);
    for (bool Exact : {false, true}) {
        Simulation Sim;
        calculator::ApplyToEngine(Sim, P);
        TViewRequest Request;
        Request.ExactSteady = Exact;
        const TViewResult View = calculator::RunView(Sim, P, Request);
        ASSERT_TRUE(Sim.ErrorText.empty()) << Sim.ErrorText;
        EXPECT_TRUE(View.SteadyUndamped);
        EXPECT_EQ(Sim.Shown.QOut, 0);
        const TReferencePeriod R = ReferencePeriod(Sim);
        EXPECT_LE(R.Closure, kAnswerTolerance);
        EXPECT_EQ(R.Charge, 0);
        EXPECT_NEAR(static_cast<double>(View.VoutEstimate), R.VLhPeak, 1e-6 * R.VLhPeak);
        const TOperatingPoint Point = ComputeOperatingPoint(Sim.Shown.Intervals, EngineOperatingInputs(Sim, 0));
        ASSERT_TRUE(Point.Valid);
        EXPECT_NEAR(static_cast<double>(Point.Q1.CurrentAtTurnOn), -1.154, 5e-4);
        EXPECT_NEAR(static_cast<double>(Point.Q1.CurrentAtTurnOff), R.I1AtTon, 1e-6 * 1.216);
        EXPECT_NEAR(static_cast<double>(Point.I1Peak), 1.216, 5e-4);

        // The sweep's first point is the same orbit.
        TCalculatorParams Sweep = P;
        Sweep.Iout = 1.25;
        Sweep.Steps = 3;
        Simulation SweepSim;
        calculator::ApplyToEngine(SweepSim, Sweep);
        Request.View = TCalculatorView::LossSweep;
        const TViewResult SweepView = calculator::RunView(SweepSim, Sweep, Request);
        ASSERT_EQ(SweepView.Sweep.size(), 3u);
        EXPECT_NEAR(static_cast<double>(SweepView.Sweep[0].Vout), static_cast<double>(View.VoutEstimate),
                    1e-9 * R.VLhPeak);
        EXPECT_NEAR(static_cast<double>(SweepView.Sweep[0].IOffMax), static_cast<double>(Sim.Shown.IOffMax), 1e-6);
    }
}

// With the output voltage given above the no-load peak, the same orbit:
// given, flagged as undamped, not refused as unstable.
TEST(SteadyAnswers, OutputAboveThePeakShowsTheUndampedOrbit)
{
    const TCalculatorParams P = Params(380, 100e-12, 31.8e-9, 80e-6, 400e-6, 1e-6, 1.28, 16, 5.0262e-6, 200e-9, 0, 600);
    for (bool Exact : {false, true}) {
        const TVerdict V = Judge(P, false, Exact);
        EXPECT_EQ(V.Kind, TKind::Right) << (Exact ? "exact: " : "search: ") << V.Why;
        EXPECT_TRUE(V.View.SteadyUndamped);
    }
}

// A clamp below the diodes' drop is a negative load voltage: no answer at
// that load, and the error says why.
TEST(SteadyAnswers, NegativeLoadVoltageIsNoAnswer)
{
    // Default tank at a heavy load: the clamp falls to a few volts, below
    // ü·2·Vf = 100 V.
    const TCalculatorParams P = Params(380, 40e-12, 100e-9, 100e-6, 1e-3, 10e-6, 0.5, 10, 3e-6, 50e-9, 30, 0, 5);
    for (bool Exact : {false, true}) {
        Simulation Sim;
        calculator::ApplyToEngine(Sim, P);
        TViewRequest Request;
        Request.ExactSteady = Exact;
        const TViewResult View = calculator::RunView(Sim, P, Request);
        EXPECT_TRUE(View.NoSteadyState);
        EXPECT_FALSE(Sim.ErrorText.empty());
        EXPECT_FALSE(View.VoutBehind < 0) << static_cast<double>(View.VoutBehind);
    }
}

// A load beyond what the tank delivers at this timing is refused with the
// most it delivers, not with Newton's failure.
TEST(SteadyAnswers, OutOfReachLoadNamesTheLargestCurrent)
{
    const TCalculatorParams P = Params(380, 40e-12, 100e-9, 100e-6, 1e-3, 10e-6, 0.5, 10, 3e-6, 50e-9, 2000);
    Simulation Sim;
    calculator::ApplyToEngine(Sim, P);
    TViewRequest Request;
    Request.ExactSteady = true;
    Request.NoSteadyStateText = QStringLiteral("no steady state delivers 2000 A at this timing");
    const TViewResult View = calculator::RunView(Sim, P, Request);
    EXPECT_TRUE(View.NoSteadyState);
    EXPECT_NE(Sim.ErrorText.find("no steady state delivers 2000 A at this timing: the most it delivers is"),
              std::string::npos)
        << Sim.ErrorText;
}

// A load sweep starts each load's Newton from the orbit of the load before,
// without the warm-up a start from the start values takes: a new way to an
// answer. At each load of four tanks (the default, above resonance, a
// strongly damped secondary, a lightly damped one whose period map contracts
// slowly) it must give the orbit the solve from the start values gives,
// within 1e-12 of the voltages' and currents' scales, and that orbit must be
// a period the reference closes, carrying the charge asked for.
TEST(SteadyAnswers, SweepOrbitFromTheLoadBeforeIsTheOrbitFromTheStartValues)
{
    const TCase Tanks[] = {
        {"default tank", DefaultTank(2, 1)},
        {"above resonance, Ton 1.2 us", Params(380, 40e-12, 100e-9, 5e-6, 700e-6, 5e-6, 2, 10, 1.2e-6, 50e-9, 1)},
        {"damped secondary R2 30", DefaultTank(30, 0.5)},
        {"lightly damped, R2 0.1", DefaultTank(0.1, 1)},
    };
    constexpr int kLoads = 5;
    constexpr double kSameOrbit = 1e-12;
    for (const TCase& Tank : Tanks) {
        Simulation Sim;
        calculator::ApplyToEngine(Sim, Tank.P);
        const StartValues ColdStart = calculator::RecomputeStart();
        const Extended T = Sim.Params.SwitchingPeriod();
        StartValues Before{};
        Extended VoutBefore = -1;
        for (int k = 1; k <= kLoads; ++k) {
            SCOPED_TRACE(Tank.Name + ", load " + std::to_string(k) + " of " + std::to_string(kLoads));
            const Extended QTarget = T * Tank.P.Iout * k / kLoads;
            Sim.Start = ColdStart;
            const TSteadyOutcome Cold = RunSteadyState(Sim, QTarget, -1, true);
            ASSERT_TRUE(std::isfinite(Cold.Vout) && Sim.ErrorText.empty()) << Sim.ErrorText;
            const StartValues ColdOrbit = Sim.Shown.Start;
            const Extended CurrentScale = std::max({Sim.Shown.IOnMax, Sim.Shown.IOffMax, std::fabs(ColdOrbit.Ih),
                                                    std::fabs(ColdOrbit.I2)});
            if (VoutBefore >= 0) {
                const TSteadyOutcome Near = RunSteadyStateNear(Sim, QTarget, Before, VoutBefore, ColdStart);
                ASSERT_TRUE(std::isfinite(Near.Vout) && Sim.ErrorText.empty()) << Sim.ErrorText;
                // Found from the load before, not by the fallback from the
                // start values, which would run the cold solve's periods too.
                EXPECT_TRUE(Near.Figures.Exact);
                EXPECT_LT(Near.Figures.Periods, Cold.Figures.Periods);
                const StartValues& NearOrbit = Sim.Shown.Start;
                const Extended Vin = Sim.Params.Vin;
                EXPECT_NEAR(static_cast<double>(Near.Vout), static_cast<double>(Cold.Vout), kSameOrbit * Vin);
                EXPECT_NEAR(static_cast<double>(NearOrbit.Vcres), static_cast<double>(ColdOrbit.Vcres),
                            kSameOrbit * Vin);
                EXPECT_NEAR(static_cast<double>(NearOrbit.Ih), static_cast<double>(ColdOrbit.Ih),
                            kSameOrbit * CurrentScale);
                EXPECT_NEAR(static_cast<double>(NearOrbit.I2), static_cast<double>(ColdOrbit.I2),
                            kSameOrbit * CurrentScale);
                const TReferencePeriod R = ReferencePeriod(Sim);
                EXPECT_LE(R.Closure, kAnswerTolerance);
                EXPECT_NEAR(R.Charge, static_cast<double>(QTarget), kAnswerTolerance * static_cast<double>(QTarget));
            }
            Before = ColdOrbit;
            VoutBefore = Cold.Vout;
        }
    }
}

}  // namespace
