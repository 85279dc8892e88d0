#include "gaincurve.h"

#include "numbertext.h"
#include "periodicsolve.h"
#include "steadystate.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>

namespace srccalc {

namespace {

using Complex = std::complex<Extended>;

constexpr Extended Pi = std::numbers::pi_v<Extended>;

// Clamp voltage the engine runs with for V'out on the secondary side, and back.
Extended SecondaryOf(Extended Clamp, const TGainRequest& Request)
{
    return Clamp / Request.Ratio - 2 * Request.Vf;
}

// Engine state a curve changes; put back once it is done.
struct TSavedEngine {
    explicit TSavedEngine(srccalc::Simulation& Sim) : Sim(Sim) {}
    srccalc::Simulation& Sim;
    Extended Ton = Sim.Params.Ton, Vout = Sim.Params.Vout, VcresStart = Sim.Start.Vcres, IhStart = Sim.Start.Ih,
             I2Start = Sim.Start.I2;
    void Restore() const
    {
        Sim.Params.Ton = Ton;
        Sim.Params.Vout = Vout;
        Sim.Start.Vcres = VcresStart;
        Sim.Start.Ih = IhStart;
        Sim.Start.I2 = I2Start;
    }
};

}  // namespace

Extended SeriesResonance(const srccalc::CircuitParameters& Params)
{
    return 1 / (2 * Pi * std::sqrt((Params.Ls1 + Params.Ls2) * Params.Cres));
}

Extended SeriesResonance(const srccalc::Simulation& Sim)
{
    return SeriesResonance(Sim.Params);
}

std::vector<Extended> DefaultLoads(Extended FullLoad)
{
    constexpr int Count = 5;
    constexpr Extended First = 0.1L;  // share of the full load
    std::vector<Extended> Loads;
    for (int k = 0; k < Count; ++k)
        Loads.push_back(FullLoad * (First + (1 - First) * k / (Count - 1)));
    return Loads;
}

std::vector<Extended> GainFrequencies(const TGainRequest& Request)
{
    std::vector<Extended> Frequencies;
    const int Last = Request.Points - 1;
    for (int k = 0; k <= Last; ++k) {
        const Extended Share = static_cast<Extended>(k) / Last;
        Frequencies.push_back(
            k == Last ? Request.FMax
            : Request.Log
                ? Request.FMin * std::pow(Request.FMax / Request.FMin, Share)
                : Request.FMin + (Request.FMax - Request.FMin) * Share);
    }
    return Frequencies;
}

Extended TonAt(srccalc::Simulation& Sim, Extended Frequency)
{
    return 1 / (2 * Frequency) - Sim.Params.Toff;
}

TGainPoint ExactPointAtTon(srccalc::Simulation& Sim, Extended Ton, Extended Load, const TGainRequest& Request)
{
    TGainPoint Point;
    Point.VoutSecondary = Point.VTurnOnMax = Point.ZvsTimeMargin = NaNValue();
    if (!(Ton > 0)) {
        Point.Reason = QStringLiteral("Ton = 1/(2f) - Toff is not positive");
        return Point;
    }
    Sim.Params.Ton = Ton;
    // Every point from the same start, so that none depends on the one before.
    const auto ResetStart = [&Sim] {
        Sim.Start.Vcres = Sim.Params.Vin / 2;
        Sim.Start.Ih = 0;
        Sim.Start.I2 = 0;
    };
    ResetStart();
    const Extended QTarget = 2 * (Ton + Sim.Params.Toff) * Load;
    TSteadyOutcome Outcome = RunSteadyState(Sim, QTarget, -1, true);
    if (!std::isfinite(Outcome.Vout)) {
        // Newton from a cold start can miss an orbit that the steady view's
        // own way finds: the period-by-period search, checked by the exact
        // solve from where it ended (or replaced by the orbit found there).
        // Unchecked, its result is no steady state.
        const QString ExactError =
            Sim.ErrorText.empty() ? QStringLiteral("no stable steady state") : QString::fromStdString(Sim.ErrorText);
        ResetStart();
        Outcome = RunSteadyState(Sim, QTarget, -1, false);
        const bool Checked = Outcome.Notice.isEmpty() || Outcome.Notice == NotSettledNotice();
        if (!std::isfinite(Outcome.Vout) || !Sim.ErrorText.empty() || !Checked) {
            Point.Reason = ExactError;
            return Point;
        }
    }
    Point.VoutSecondary = SecondaryOf(Outcome.Vout, Request);

    // ZVS as the operating point decides it, without its integrals.
    TSwitchFigures Q1, Q2;
    if (ComputeSwitchFigures(Sim.States, Sim.Params.Vin, Sim.Params.Toff, Q1, Q2)) {
        Point.Zvs = Q1.ZeroVoltageTurnOn && Q2.ZeroVoltageTurnOn;
        Point.VTurnOnMax = std::max(Q1.VoltageAtTurnOn, Q2.VoltageAtTurnOn);
        Point.ZvsTimeMargin = std::isfinite(Q1.ZvsMargin) && std::isfinite(Q2.ZvsMargin)
                                  ? std::min(Q1.ZvsMargin, Q2.ZvsMargin)
                                  : NaNValue();
    }
    return Point;
}

TGainPoint ExactGainPoint(srccalc::Simulation& Sim, Extended Frequency, Extended Load, const TGainRequest& Request)
{
    return ExactPointAtTon(Sim, TonAt(Sim, Frequency), Load, Request);
}

// First-harmonic approximation (FHA) at a constant output current.
//
// The midpoint is a square wave from 0 to Vin: fundamental amplitude 2·Vin/π.
// The rectifier input is a square wave ±Vc in phase with i_2* (Vc the clamp,
// primary-referred, with the diodes' drops): fundamental amplitude 4·Vc/π.
// Its current's rectified mean is I'out = (2/π)·Î_2, so the rectifier loads
// the tank as the resistance
//     Rac = 8/π² · Vc / I'out.
// The tank (switch capacitances and dead time left out), at ω = 2πf:
//     Zs = jωLs1 + 1/(jωCres),  Zh = jωLh,  Zo = jωLs2 + R2 + Rac,
//     H  = (Zh∥Zo)/(Zs + Zh∥Zo) · Rac/Zo          (rectifier input / midpoint)
// and the two fundamentals give Vc = |H|·Vin/2. With the current given, Rac
// depends on Vc: Vc is the largest root of  g(Vc) = |H(Rac(Vc))|·Vin/2 − Vc
// (Vc = 0 is always one). At no load Rac → ∞ and H → Zh/(Zs + Zh).
// V'out = Vc/ü − 2·Vf as for the exact curve.
Extended FhaVoutSecondary(srccalc::Simulation& Sim, Extended Frequency, Extended Load, const TGainRequest& Request)
{
    const Extended Omega = 2 * Pi * Frequency;
    const Complex j(0, 1);
    const Complex Zs = j * Omega * Sim.Params.Ls1 + Extended(1) / (j * Omega * Sim.Params.Cres);
    const Complex Zh = j * Omega * Sim.Params.Lh;
    if (Load == 0)
        return SecondaryOf(std::abs(Zh / (Zs + Zh)) * Sim.Params.Vin / 2, Request);

    // The sign of g(Vc), from |H|²·Vin²/4 − Vc² (both sides positive).
    const auto AboveRoot = [&](Extended Vc) {
        const Extended Rac = 8 / (Pi * Pi) * Vc / Load;
        const Complex Zo = j * Omega * Sim.Params.Ls2 + Sim.Params.R2 + Rac;
        const Complex Zp = Zh * Zo / (Zh + Zo);
        const Complex H = Zp / (Zs + Zp) * Rac / Zo;
        return std::norm(H) * Sim.Params.Vin * Sim.Params.Vin / 4 > Vc * Vc;
    };

    // Scan down from far above any gain the tank can have to the first
    // change of sign: the largest root.
    constexpr int ScanPoints = 60;
    constexpr Extended Top = 1e4L, Bottom = 1e-8L;  // relative to Vin
    const Extended Shrink = std::pow(Bottom / Top, Extended(1) / ScanPoints);
    Extended High = Top * Sim.Params.Vin;
    Extended Low = 0;
    bool Bracketed = false;
    for (int k = 1; k <= ScanPoints && !Bracketed; ++k) {
        const Extended Vc = High * Shrink;
        if (AboveRoot(Vc)) {
            Low = Vc;
            Bracketed = true;
        } else {
            High = Vc;
        }
    }
    if (!Bracketed)
        return NaNValue();

    // Bisection to the last bit of the bracket.
    for (int Step = 0; Step < 200; ++Step) {
        const Extended Middle = (Low + High) / 2;
        if (Middle <= Low || Middle >= High)
            break;
        (AboveRoot(Middle) ? Low : High) = Middle;
    }
    return SecondaryOf((Low + High) / 2, Request);
}

QString CancelledReason()
{
    return QStringLiteral("not computed: cancelled");
}

TSimulationInputs InputsOf(const srccalc::Simulation& Sim)
{
    return {Sim.Params, Sim.Start};
}

namespace {

// A worker's own simulation: no plot, no log, the caller's parameters.
std::unique_ptr<srccalc::Simulation> WorkerSimulation(const TSimulationInputs& Engine)
{
    auto Sim = std::make_unique<srccalc::Simulation>();
    Sim->EngineInit();
    Sim->Params = Engine.Params;
    Sim->Start = Engine.Start;
    return Sim;
}

}  // namespace

std::vector<TGainPoint> ComputeGrid(const TSimulationInputs& Engine, const TGainRequest& Request,
                                    bool WithFha, const TPointRun& Run, TDesignGrid& Grid)
{
    Grid.Frequencies = GainFrequencies(Request);
    Grid.Loads = Request.Loads;
    Grid.SeriesResonance = SeriesResonance(Engine.Params);
    const std::vector<Extended>& Frequencies = Grid.Frequencies;
    const std::size_t Count = Request.Loads.size() * Frequencies.size();
    std::vector<TGainPoint> Points;
    std::vector<char> Done;
    Grid.Complete = RunPoints(
        Count, Run, [&Engine] { return WorkerSimulation(Engine); },
        [&](std::unique_ptr<srccalc::Simulation>& Sim, std::size_t Index) {
            const Extended Load = Request.Loads[Index / Frequencies.size()];
            const Extended Frequency = Frequencies[Index % Frequencies.size()];
            TGainPoint Point = ExactGainPoint(*Sim, Frequency, Load, Request);
            Point.FhaSecondary = WithFha ? FhaVoutSecondary(*Sim, Frequency, Load, Request) : NaNValue();
            return Point;
        },
        Points, Done);
    for (std::size_t k = 0; k < Count; ++k)
        if (!Done[k]) {
            Points[k].VoutSecondary = Points[k].VTurnOnMax = Points[k].ZvsTimeMargin = NaNValue();
            Points[k].FhaSecondary = NaNValue();
            Points[k].Reason = CancelledReason();
        }
    return Points;
}

TGainCurves ComputeGainCurves(const TSimulationInputs& Engine, const TGainRequest& Request,
                              const TPointRun& Run)
{
    TGainCurves Curves;
    const std::vector<TGainPoint> Points = ComputeGrid(Engine, Request, true, Run, Curves);
    const std::size_t Width = Curves.Frequencies.size();
    for (std::size_t l = 0; l < Curves.Loads.size(); ++l)
        Curves.Points.emplace_back(Points.begin() + static_cast<std::ptrdiff_t>(l * Width),
                                   Points.begin() + static_cast<std::ptrdiff_t>((l + 1) * Width));
    return Curves;
}

TGainCurves ComputeGainCurves(const srccalc::Simulation& Sim, const TGainRequest& Request,
                              const TPointRun& Run)
{
    return ComputeGainCurves(InputsOf(Sim), Request, Run);
}

namespace {

// Messages write numbers as the engine's messages do.
QString Number(Extended Value)
{
    return FloatToText(Value);
}

}  // namespace

namespace {

Extended ClampOf(Extended Secondary, const TGainRequest& Request)
{
    return (Secondary + 2 * Request.Vf) * Request.Ratio;
}

// The figures of the period the engine holds, found at Ton.
void FillSolved(srccalc::Simulation& Sim, const TGainRequest& Request, TTonSolve& Result)
{
    Result.Found = true;
    Result.Ton = Sim.Params.Ton;
    Result.Frequency = 1 / (2 * (Result.Ton + Sim.Params.Toff));
    Result.VoutSecondary = SecondaryOf(Sim.Params.Vout, Request);
    Result.Orbit = Sim.RunStart;
    TOperatingInputs Inputs = EngineOperatingInputs(Sim, Request.Vf);
    Inputs.Ratio = Request.Ratio;
    Result.Point = ComputeOperatingPoint(Sim.States, Inputs);
}

}  // namespace

TTonSolve SolveTonByScan(srccalc::Simulation& Sim, Extended Target, Extended Load, const TGainRequest& Request,
                         TBracketChoice Choice)
{
    const TSavedEngine Saved(Sim);
    TTonSolve Result;
    const Extended StartTon = Sim.Params.Ton;

    // V'out − Target at an on-time; NaN where there is no steady state.
    const auto Miss = [&](Extended Ton) {
        return ExactPointAtTon(Sim, Ton, Load, Request).VoutSecondary - Target;
    };

    // The scan, in on-time (descending frequency is ascending Ton).
    std::vector<Extended> Tons, Misses;
    Extended Lowest = NaNValue(), Highest = NaNValue();
    for (const Extended Frequency : GainFrequencies(Request)) {
        const Extended Ton = TonAt(Sim, Frequency);
        if (!(Ton > 0))
            continue;
        const Extended m = Miss(Ton);
        Tons.push_back(Ton);
        Misses.push_back(m);
        if (std::isfinite(m)) {
            Lowest = std::isfinite(Lowest) ? std::min(Lowest, m + Target) : m + Target;
            Highest = std::isfinite(Highest) ? std::max(Highest, m + Target) : m + Target;
        }
    }
    Result.ReachLow = Lowest;
    Result.ReachHigh = Highest;

    // The bracket chosen: nearest the present on-time in log Ton, or the one
    // at the highest frequency (the shortest on-time).
    int Best = -1;
    Extended BestDistance = 0;
    for (std::size_t k = 0; k + 1 < Tons.size(); ++k) {
        const Extended a = Misses[k], b = Misses[k + 1];
        if (!std::isfinite(a) || !std::isfinite(b) || (a > 0) == (b > 0))
            continue;
        ++Result.Brackets;
        const Extended Distance = Choice == TBracketChoice::HighestFrequency
                                      ? std::min(Tons[k], Tons[k + 1])
                                      : std::fabs(std::log(std::sqrt(Tons[k] * Tons[k + 1]) / StartTon));
        if (Best < 0 || Distance < BestDistance) {
            Best = static_cast<int>(k);
            BestDistance = Distance;
        }
    }
    if (Best < 0) {
        Saved.Restore();
        Result.Error =
            std::isfinite(Lowest)
                ? QStringLiteral("V'out = %1 V is out of reach at Toff = %2 s: from %3 Hz to %4 Hz "
                                 "the exact steady state gives V'out from %5 V to %6 V")
                      .arg(Number(Target), Number(Sim.Params.Toff), Number(Request.FMin),
                           Number(Request.FMax), Number(Lowest), Number(Highest))
                : QStringLiteral("V'out = %1 V is out of reach at Toff = %2 s: from %3 Hz to %4 Hz "
                                 "there is no stable steady state")
                      .arg(Number(Target), Number(Sim.Params.Toff), Number(Request.FMin), Number(Request.FMax));
        return Result;
    }

    // Illinois: regula falsi that halves the weight of an end kept twice,
    // so that neither end sticks. Stops at a miss of 1e-12 relative or when
    // the bracket has no representable on-time left inside.
    constexpr Extended MissTolerance = 1e-12L;
    Extended a = Tons[Best], b = Tons[Best + 1];
    Extended Fa = Misses[Best], Fb = Misses[Best + 1];
    Extended Ton = a, Fx = Fa;
    int Side = 0;
    for (int Step = 0; Step < 200; ++Step) {
        Ton = (a * Fb - b * Fa) / (Fb - Fa);
        if (!(Ton > std::min(a, b) && Ton < std::max(a, b)))
            Ton = (a + b) / 2;
        Fx = Miss(Ton);
        if (!std::isfinite(Fx)) {
            Saved.Restore();
            Result.Error = QStringLiteral("no stable steady state at Ton = %1 s inside the bracket "
                                          "%2 s .. %3 s of V'out = %4 V")
                               .arg(Number(Ton), Number(a), Number(b), Number(Target));
            return Result;
        }
        if (std::fabs(Fx) <= MissTolerance * std::max(Extended(1), std::fabs(Target)))
            break;
        if ((Fx > 0) == (Fb > 0)) {
            b = Ton;
            Fb = Fx;
            if (Side == -1)
                Fa /= 2;
            Side = -1;
        } else {
            a = Ton;
            Fa = Fx;
            if (Side == 1)
                Fb /= 2;
            Side = 1;
        }
        const Extended Middle = (a + b) / 2;
        if (Middle <= std::min(a, b) || Middle >= std::max(a, b))
            break;
    }

    // The engine holds the period at Ton (Miss ran it last).
    FillSolved(Sim, Request, Result);
    Result.VoutSecondary = Fx + Target;
    Result.Ton = Ton;
    return Result;
}

TTonSolve SolveTonDirect(srccalc::Simulation& Sim, Extended Target, Extended Load, const TGainRequest& Request,
                         const TRegulatedGuess* Guess)
{
    const TSavedEngine Saved(Sim);
    TTonSolve Result;
    const auto Fail = [&](const QString& Why) {
        Saved.Restore();
        Result.Error = Why;
        return Result;
    };
    if (!(Load > 0))
        return Fail(QStringLiteral("the direct solve needs a load above 0 A"));

    TRegulatedGuess Start;
    if (Guess) {
        Start = *Guess;
    } else {
        // Cold: the exact orbit at the present on-time.
        const TGainPoint Here = ExactPointAtTon(Sim, Saved.Ton, Load, Request);
        if (!std::isfinite(Here.VoutSecondary))
            return Fail(Here.Reason);
        Start.State = Sim.Start;
        Start.Ton = Saved.Ton;
    }

    const Extended Clamp = ClampOf(Target, Request);
    Sim.Params.Vout = Clamp;
    const Extended TonMin = TonAt(Sim, Request.FMax), TonMax = TonAt(Sim, Request.FMin);
    if (!TRegulatedOrbit::Solve(Sim, Load, Start, std::max(TonMin, Extended(0)), TonMax))
        return Fail(QString::fromStdString(Sim.ErrorText));

    // The check: the exact solve at that Ton, from the orbit found, decides
    // whether it is periodic over the whole period and stable.
    const Extended Ton = Sim.Params.Ton;
    const Extended QTarget = 2 * (Ton + Sim.Params.Toff) * Load;
    if (!TPeriodicSolve::SolveAtCharge(Sim, QTarget, Clamp, false))
        return Fail(QString::fromStdString(Sim.ErrorText));
    // The check re-runs the solve with V'out free: it must stay at the target.
    constexpr Extended TargetTolerance = 1e-10L;
    if (!(std::fabs(SecondaryOf(Sim.Params.Vout, Request) - Target) <= TargetTolerance * std::max(Extended(1), Target)))
        return Fail(QStringLiteral("the orbit found does not hold V'out at the target"));
    FillSolved(Sim, Request, Result);
    Result.Direct = true;
    return Result;
}

TTonSolve SolveTon(srccalc::Simulation& Sim, Extended Target, Extended Load, const TGainRequest& Request)
{
    TTonSolve Direct = SolveTonDirect(Sim, Target, Load, Request);
    if (Direct.Found)
        return Direct;
    return SolveTonByScan(Sim, Target, Load, Request, TBracketChoice::NearestPresentTon);
}

}  // namespace srccalc
