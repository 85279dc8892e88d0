#include "gaincurve.h"

#include "goldensection.h"
#include "numbertext.h"
#include "periodicsolve.h"
#include "steadystate.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <complex>
#include <memory>
#include <numbers>

namespace srccalc {

namespace {

using TComplex = std::complex<Extended>;

constexpr Extended Pi = std::numbers::pi_v<Extended>;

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

std::vector<Extended> DefaultVins(Extended Vin)
{
    return {0.9L * Vin, Vin, 1.1L * Vin};
}

std::vector<Extended> DefaultResistances(Extended Vout, Extended FullLoad)
{
    std::vector<Extended> Resistances;
    for (const Extended Load : DefaultLoads(FullLoad))
        Resistances.push_back(Vout / Load);
    return Resistances;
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

std::size_t TGainRequest::CurveCount() const
{
    switch (Family) {
    case TGainFamily::Resistance: return Resistances.size();
    case TGainFamily::Vin: return Vins.size();
    case TGainFamily::Current: break;
    }
    return Loads.size();
}

Extended NormalisedGain(Extended VoutSecondary, Extended Ratio, Extended Vin)
{
    return 2 * Ratio * VoutSecondary / Vin;
}

Extended LoadQuality(const srccalc::CircuitParameters& Params, Extended Resistance)
{
    const Extended Rac = 8 * Params.Ratio * Params.Ratio * Resistance / (Pi * Pi);
    return std::sqrt(Params.Ls1 / Params.Cres) / Rac;
}

namespace {

// Every point from the same start, so that none depends on the one before.
void ResetStart(srccalc::Simulation& Sim)
{
    Sim.Start.Vcres = Sim.Params.Vin / 2;
    Sim.Start.Ih = 0;
    Sim.Start.I2 = 0;
}

// A figure of a message: three significant digits, the user's separator.
QString Rounded(Extended Value)
{
    if (!std::isfinite(Value) || Value == 0)
        return FloatToText(Value);
    const Extended Scale = std::pow(Extended(10), 2 - std::floor(std::log10(std::fabs(Value))));
    return FloatToText(std::round(Value * Scale) / Scale);
}

QString FrequencyText(Extended Frequency)
{
    return Frequency >= 1e6L   ? Rounded(Frequency / 1e6L) + QStringLiteral(" MHz")
           : Frequency >= 1e3L ? Rounded(Frequency / 1e3L) + QStringLiteral(" kHz")
                               : Rounded(Frequency) + QStringLiteral(" Hz");
}

// The current of the periodic orbit at the clamp Clamp (primary side, V),
// q_out/T, A; NaN where there is no stable orbit. Resets the start values.
Extended CurrentAtClamp(srccalc::Simulation& Sim, Extended Ton, Extended Clamp)
{
    Sim.Params.Ton = Ton;
    ResetStart(Sim);
    const TSteadyOutcome Outcome = RunSteadyState(Sim, -1, Clamp, true);
    return std::isfinite(Outcome.Vout) && Sim.ErrorText.empty() ? Outcome.Figures.Iout : NaNValue();
}

}  // namespace

Extended LargestDeliveredCurrent(srccalc::Simulation& Sim, Extended Ton, Extended Vf)
{
    // The lower the voltage the tank drives, the more current it delivers:
    // the most at 0 V behind the diodes, the clamp then being their drops.
    return CurrentAtClamp(Sim, Ton, RectifierDrop(Sim.Params.Ratio, Vf));
}

TGainPoint ExactPointAtTon(srccalc::Simulation& Sim, Extended Ton, Extended Load, const TGainRequest& Request)
{
    TGainPoint Point;
    Point.VoutSecondary = Point.VTurnOnMax = Point.ZvsTimeMargin = Point.ITurnOff = NaNValue();
    Point.Iout = Load;
    if (!(Ton > 0)) {
        Point.Reason = QStringLiteral("Ton = 1/(2f) - Toff is not positive");
        return Point;
    }
    Sim.Params.Ton = Ton;
    ResetStart(Sim);
    const Extended QTarget = srccalc::SwitchingPeriod(Ton, Sim.Params.Toff) * Load;
    // The exact solve, and where Newton from this start finds no orbit, the
    // steady view's checked search from the same start: a result either
    // way is checked, and a refusal says why.
    const TSteadyOutcome Outcome = RunSteadyState(Sim, QTarget, -1, true);
    if (!std::isfinite(Outcome.Vout) || !Sim.ErrorText.empty()) {
        Point.Reason =
            Sim.ErrorText.empty() ? QStringLiteral("no stable steady state") : QString::fromStdString(Sim.ErrorText);
        // A load beyond what the tank can drive at this timing has no orbit
        // at all: say so, with how much it can drive; any other failure is
        // the solver's, and says so itself.
        const Extended Largest = LargestDeliveredCurrent(Sim, Ton, Request.Vf);
        if (std::isfinite(Largest) && Load > Largest)
            Point.Reason = QStringLiteral("I'out = %1 A is out of reach: the tank delivers at most %2 A at %3, %4 V")
                               .arg(Rounded(Load), Rounded(Largest), FrequencyText(1 / srccalc::SwitchingPeriod(Ton, Sim.Params.Toff)),
                                    Rounded(Sim.Params.Vin));
        return Point;
    }
    Point.VoutSecondary = Request.OutputBehindRectifier(Outcome.Vout);

    // ZVS as the operating point decides it, without its integrals.
    TSwitchFigures Q1, Q2;
    if (ComputeSwitchFigures(Sim.Shown.Intervals, Sim.Params.Vin, Sim.Params.Toff, Q1, Q2)) {
        Point.Zvs = Q1.ZeroVoltageTurnOn && Q2.ZeroVoltageTurnOn;
        Point.VTurnOnMax = std::max(Q1.VoltageAtTurnOn, Q2.VoltageAtTurnOn);
        Point.ZvsTimeMargin = std::isfinite(Q1.ZvsMargin) && std::isfinite(Q2.ZvsMargin)
                                  ? std::min(Q1.ZvsMargin, Q2.ZvsMargin)
                                  : NaNValue();
        Point.ITurnOff = std::min(Q1.CurrentAtTurnOff, Q2.CurrentAtTurnOff);
    }
    return Point;
}

namespace {

// Regula falsi in its Illinois form on a bracket [a, b] of F (F(a), F(b) of
// opposite signs): halves the weight of an end kept twice, so that neither
// end sticks. Stops when the bracket is narrower than Width or F is within
// FTolerance of 0; gives the last estimate.
template <class TFunction>
Extended IllinoisRoot(TFunction&& F, Extended a, Extended b, Extended Fa, Extended Fb, Extended Width,
                      Extended FTolerance)
{
    Extended x = a;
    int Side = 0;
    for (int Step = 0; Step < 200; ++Step) {
        x = (a * Fb - b * Fa) / (Fb - Fa);
        if (!(x > std::min(a, b) && x < std::max(a, b)))
            x = (a + b) / 2;
        const Extended Fx = F(x);
        if (!std::isfinite(Fx) || std::fabs(Fx) <= FTolerance)
            break;
        if ((Fx > 0) == (Fb > 0)) {
            b = x;
            Fb = Fx;
            if (Side == -1)
                Fa /= 2;
            Side = -1;
        } else {
            a = x;
            Fa = Fx;
            if (Side == 1)
                Fb /= 2;
            Side = 1;
        }
        if (std::fabs(b - a) <= Width)
            break;
    }
    return x;
}

}  // namespace

TGainPoint ResistanceGainPoint(srccalc::Simulation& Sim, Extended Frequency, Extended Resistance,
                               const TGainRequest& Request)
{
    const Extended Ton = TonAt(Sim, Frequency);
    if (!(Ton > 0) || !(Resistance > 0))
        return ExactPointAtTon(Sim, Ton, 0, Request);
    // The clamp Vc and the current the orbit at it carries solve
    //     I(Vc) = Vout/(ü·R),  Vout = Vc/ü − 2·Vf,
    // where I falls and the right side rises with Vc: one root, between the
    // clamp of 0 V behind the diodes and one high enough to carry less.
    const Extended Ratio = Request.Ratio;
    const auto Miss = [&](Extended Clamp) {
        return CurrentAtClamp(Sim, Ton, Clamp) - Request.OutputBehindRectifier(Clamp) / (Ratio * Resistance);
    };
    const Extended Low = Request.RectifierClamp(0);
    const Extended MissLow = Miss(Low);
    Extended High = Low + Sim.Params.Vin / 2, MissHigh = Miss(High);
    for (int Step = 0; Step < 40 && std::isfinite(MissHigh) && MissHigh > 0; ++Step) {
        High = Low + 2 * (High - Low);
        MissHigh = Miss(High);
    }
    if (!std::isfinite(MissLow) || !std::isfinite(MissHigh) || MissLow < 0 || MissHigh > 0) {
        TGainPoint Point = ExactPointAtTon(Sim, Ton, 0, Request);
        Point.VoutSecondary = Point.VTurnOnMax = Point.ZvsTimeMargin = Point.ITurnOff = Point.Iout = NaNValue();
        Point.Reason = QStringLiteral("no stable steady state carries the load R = %1 Ω at %2")
                           .arg(Rounded(Resistance), FrequencyText(Frequency));
        return Point;
    }
    const Extended Clamp = IllinoisRoot(Miss, Low, High, MissLow, MissHigh, 1e-14L * High, 0);
    // The point at the current found, as every other point is computed.
    return ExactPointAtTon(Sim, Ton, Request.OutputBehindRectifier(Clamp) / (Ratio * Resistance), Request);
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
namespace {

// The largest root Vc of the first-harmonic balance, LoadAt(Vc) the output
// current I'out at the clamp Vc (A; not above 0: no load), as V'out; NaN
// when there is none.
template <class TLoadAt>
Extended FhaAtLoad(const srccalc::Simulation& Sim, Extended Frequency, TLoadAt&& LoadAt,
                   const TGainRequest& Request)
{
    const Extended Omega = 2 * Pi * Frequency;
    const TComplex j(0, 1);
    const TComplex Zs = j * Omega * Sim.Params.Ls1 + Extended(1) / (j * Omega * Sim.Params.Cres);
    const TComplex Zh = j * Omega * Sim.Params.Lh;
    const Extended NoLoad = std::abs(Zh / (Zs + Zh)) * Sim.Params.Vin / 2;

    // The sign of g(Vc), from |H|²·Vin²/4 − Vc² (both sides positive).
    const auto AboveRoot = [&](Extended Vc) {
        const Extended Load = LoadAt(Vc);
        if (!(Load > 0))
            return NoLoad > Vc;
        const Extended Rac = 8 / (Pi * Pi) * Vc / Load;
        const TComplex Zo = j * Omega * Sim.Params.Ls2 + Sim.Params.R2 + Rac;
        const TComplex Zp = Zh * Zo / (Zh + Zo);
        const TComplex H = Zp / (Zs + Zp) * Rac / Zo;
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
    return Request.OutputBehindRectifier((Low + High) / 2);
}

}  // namespace

Extended FhaVoutSecondary(srccalc::Simulation& Sim, Extended Frequency, Extended Load, const TGainRequest& Request)
{
    if (Load == 0) {
        const Extended Omega = 2 * Pi * Frequency;
        const TComplex j(0, 1);
        const TComplex Zs = j * Omega * Sim.Params.Ls1 + Extended(1) / (j * Omega * Sim.Params.Cres);
        const TComplex Zh = j * Omega * Sim.Params.Lh;
        return Request.OutputBehindRectifier(std::abs(Zh / (Zs + Zh)) * Sim.Params.Vin / 2);
    }
    return FhaAtLoad(Sim, Frequency, [Load](Extended) { return Load; }, Request);
}

Extended FhaVoutAtResistance(srccalc::Simulation& Sim, Extended Frequency, Extended Resistance,
                             const TGainRequest& Request)
{
    return FhaAtLoad(
        Sim, Frequency,
        [&](Extended Clamp) { return Request.OutputBehindRectifier(Clamp) / (Request.Ratio * Resistance); }, Request);
}

QString CancelledReason()
{
    return QStringLiteral("not computed: cancelled");
}

TSimulationInputs InputsOf(const srccalc::Simulation& Sim)
{
    return {Sim.Params, Sim.Start};
}

std::unique_ptr<srccalc::Simulation> WorkerSimulation(const TSimulationInputs& Engine)
{
    auto Sim = std::make_unique<srccalc::Simulation>();
    Sim->EngineInit();
    Sim->Params = Engine.Params;
    Sim->Start = Engine.Start;
    return Sim;
}

namespace {

// The point of curve Curve of Request's family at Frequency, on Sim (made
// from Engine; its Vin set for the curve).
TGainPoint CurvePoint(srccalc::Simulation& Sim, const TSimulationInputs& Engine, const TGainRequest& Request,
                      std::size_t Curve, Extended Frequency)
{
    Sim.Params.Vin = Request.Family == TGainFamily::Vin ? Request.Vins[Curve] : Engine.Params.Vin;
    switch (Request.Family) {
    case TGainFamily::Resistance:
        return ResistanceGainPoint(Sim, Frequency, Request.Resistances[Curve], Request);
    case TGainFamily::Vin:
        return ExactGainPoint(Sim, Frequency, Request.Loads.front(), Request);
    case TGainFamily::Current: break;
    }
    return ExactGainPoint(Sim, Frequency, Request.Loads[Curve], Request);
}

// The peak and the capacitive boundary of one curve.
TCurveMarks MarksOf(const TSimulationInputs& Engine, const TGainRequest& Request, std::size_t Curve,
                    const std::vector<Extended>& Frequencies, const std::vector<TGainPoint>& Points)
{
    TCurveMarks Marks;
    Marks.PeakFrequency = Marks.PeakVout = Marks.CapacitiveFrequency = Marks.CapacitiveVout = NaNValue();
    std::size_t Peak = Points.size();
    for (std::size_t k = 0; k < Points.size(); ++k)
        if (std::isfinite(Points[k].VoutSecondary) &&
            !(Points[k].VoutSecondary <= Marks.PeakVout)) {
            Marks.PeakVout = Points[k].VoutSecondary;
            Marks.PeakFrequency = Frequencies[k];
            Peak = k;
        }
    // A largest value at an end of the range is no peak: the curve may rise
    // beyond it.
    if (Peak == 0 || Peak + 1 >= Points.size() || !std::isfinite(Points[Peak - 1].VoutSecondary) ||
        !std::isfinite(Points[Peak + 1].VoutSecondary))
        Marks.PeakFrequency = Marks.PeakVout = NaNValue();
    const auto Sim = WorkerSimulation(Engine);
    TGainPoint Last;
    // A sharp peak falls between the grid's points: a golden-section search
    // between the neighbours of the largest one closes in on it (a point
    // without a steady state counts as below every other).
    if (std::isfinite(Marks.PeakVout)) {
        const auto Vout = [&](Extended Frequency) {
            const Extended V = CurvePoint(*Sim, Engine, Request, Curve, Frequency).VoutSecondary;
            if (std::isfinite(V) && V > Marks.PeakVout) {
                Marks.PeakVout = V;
                Marks.PeakFrequency = Frequency;
            }
            return std::isfinite(V) ? V : -std::numeric_limits<Extended>::infinity();
        };
        GoldenSectionMaximum(Vout, Frequencies[Peak - 1], Frequencies[Peak + 1],
                             std::numeric_limits<int>::max(), 1e-7L);
    }

    // From the top of the range down, the first pair of neighbours whose
    // turn-off current changes from above 0 to at or below it.
    std::size_t Upper = Points.size();
    for (std::size_t k = Points.size(); k-- > 1;) {
        const Extended Below = Points[k - 1].ITurnOff, Above = Points[k].ITurnOff;
        if (std::isfinite(Below) && std::isfinite(Above) && Above > 0 && Below <= 0) {
            Upper = k;
            break;
        }
    }
    if (Upper == Points.size())
        return Marks;
    const auto TurnOff = [&](Extended Frequency) {
        Last = CurvePoint(*Sim, Engine, Request, Curve, Frequency);
        return Last.ITurnOff;
    };
    const Extended Low = Frequencies[Upper - 1], High = Frequencies[Upper];
    Marks.CapacitiveFrequency = IllinoisRoot(TurnOff, Low, High, Points[Upper - 1].ITurnOff,
                                             Points[Upper].ITurnOff, 1e-10L * High, 0);
    if (!std::isfinite(Last.ITurnOff)) {
        Marks.CapacitiveFrequency = NaNValue();
        return Marks;
    }
    Marks.CapacitiveVout = Last.VoutSecondary;
    return Marks;
}

}  // namespace

std::vector<TGainPoint> ComputeGrid(const TSimulationInputs& Engine, const TGainRequest& Request,
                                    bool WithFha, const TPointRun& Run, TDesignGrid& Grid)
{
    Grid.Frequencies = GainFrequencies(Request);
    Grid.Loads = Request.Loads;
    Grid.SeriesResonance = SeriesResonance(Engine.Params);
    Grid.Toff = Engine.Params.Toff;
    const std::vector<Extended>& Frequencies = Grid.Frequencies;
    const std::size_t Count = Request.CurveCount() * Frequencies.size();
    std::vector<TGainPoint> Points;
    std::vector<char> Done;
    Grid.Complete = RunPoints(
        Count, Run, [&Engine] { return WorkerSimulation(Engine); },
        [&](std::unique_ptr<srccalc::Simulation>& Sim, std::size_t Index) {
            const std::size_t Curve = Index / Frequencies.size();
            const Extended Frequency = Frequencies[Index % Frequencies.size()];
            TGainPoint Point = CurvePoint(*Sim, Engine, Request, Curve, Frequency);
            Point.FhaSecondary =
                !WithFha ? NaNValue()
                : Request.Family == TGainFamily::Resistance
                    ? FhaVoutAtResistance(*Sim, Frequency, Request.Resistances[Curve], Request)
                    : FhaVoutSecondary(*Sim, Frequency, Point.Iout, Request);
            return Point;
        },
        Points, Done);
    for (std::size_t k = 0; k < Count; ++k)
        if (!Done[k]) {
            Points[k].VoutSecondary = Points[k].VTurnOnMax = Points[k].ZvsTimeMargin = NaNValue();
            Points[k].FhaSecondary = Points[k].ITurnOff = Points[k].Iout = NaNValue();
            Points[k].Reason = CancelledReason();
        }
    return Points;
}

TGainCurves ComputeGainCurves(const TSimulationInputs& Engine, const TGainRequest& Request,
                              const TPointRun& Run)
{
    TGainCurves Curves;
    const std::vector<TGainPoint> Points = ComputeGrid(Engine, Request, true, Run, Curves);
    Curves.Family = Request.Family;
    Curves.Resistances = Request.Resistances;
    Curves.Ratio = Request.Ratio;
    const std::size_t Width = Curves.Frequencies.size();
    for (std::size_t c = 0; c < Request.CurveCount(); ++c) {
        Curves.Points.emplace_back(Points.begin() + static_cast<std::ptrdiff_t>(c * Width),
                                   Points.begin() + static_cast<std::ptrdiff_t>((c + 1) * Width));
        Curves.Vins.push_back(Request.Family == TGainFamily::Vin ? Request.Vins[c] : Engine.Params.Vin);
        if (Request.Family == TGainFamily::Resistance)
            Curves.Qualities.push_back(LoadQuality(Engine.Params, Request.Resistances[c]));
    }
    // The marks need every point; a cancelled run has no curve to mark.
    if (Curves.Complete)
        for (std::size_t c = 0; c < Curves.Points.size(); ++c)
            Curves.Marks.push_back(MarksOf(Engine, Request, c, Curves.Frequencies, Curves.Points[c]));
    return Curves;
}

TGainCurves ComputeGainCurves(const srccalc::Simulation& Sim, const TGainRequest& Request,
                              const TPointRun& Run)
{
    return ComputeGainCurves(InputsOf(Sim), Request, Run);
}

namespace {

// Messages write numbers as the engine's messages do.
QString PlainQuantity(Extended Value, const QString& Unit)
{
    return FloatToText(Value) + QLatin1Char(' ') + Unit;
}

}  // namespace

namespace {

// The figures of the period the engine holds, found at Ton.
void FillSolved(srccalc::Simulation& Sim, const TGainRequest& Request, TTonSolve& Result)
{
    Result.Found = true;
    Result.Ton = Sim.Params.Ton;
    Result.Frequency = Sim.Params.SwitchingFrequency();
    Result.VoutSecondary = Request.OutputBehindRectifier(Sim.Params.Vout);
    Result.Orbit = Sim.Shown.Start;
    TOperatingInputs Inputs = EngineOperatingInputs(Sim, Request.Vf);
    Inputs.Ratio = Request.Ratio;
    Result.Point = ComputeOperatingPoint(Sim.Shown.Intervals, Inputs);
}

}  // namespace

TTonSolve SolveTonByScan(srccalc::Simulation& Sim, Extended Target, Extended Load, const TGainRequest& Request,
                         TBracketChoice Choice, const TQuantityText& Quantity)
{
    const TQuantityText& Q = Quantity ? Quantity : TQuantityText(PlainQuantity);
    const QString Volt = QStringLiteral("V"), Second = QStringLiteral("s"), Hertz = QStringLiteral("Hz");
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
                ? QStringLiteral("V'out = %1 is out of reach at Toff = %2: from %3 to %4 "
                                 "the exact steady state gives V'out from %5 to %6")
                      .arg(Q(Target, Volt), Q(Sim.Params.Toff, Second), Q(Request.FMin, Hertz),
                           Q(Request.FMax, Hertz), Q(Lowest, Volt), Q(Highest, Volt))
                : QStringLiteral("V'out = %1 is out of reach at Toff = %2: from %3 to %4 "
                                 "there is no stable steady state")
                      .arg(Q(Target, Volt), Q(Sim.Params.Toff, Second), Q(Request.FMin, Hertz), Q(Request.FMax, Hertz));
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
            Result.Error = QStringLiteral("no stable steady state at Ton = %1 inside the bracket "
                                          "%2 .. %3 of V'out = %4")
                               .arg(Q(Ton, Second), Q(a, Second), Q(b, Second), Q(Target, Volt));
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

    const Extended Clamp = Request.RectifierClamp(Target);
    Sim.Params.Vout = Clamp;
    const Extended TonMin = TonAt(Sim, Request.FMax), TonMax = TonAt(Sim, Request.FMin);
    if (!regulatedorbit::Solve(Sim, Load, Start, std::max(TonMin, Extended(0)), TonMax))
        return Fail(QString::fromStdString(Sim.ErrorText));

    // The check: the exact solve at that Ton, from the orbit found, decides
    // whether it is periodic over the whole period and stable.
    const Extended Ton = Sim.Params.Ton;
    const Extended QTarget = srccalc::SwitchingPeriod(Ton, Sim.Params.Toff) * Load;
    if (!periodicsolve::SolveAtCharge(Sim, QTarget, Clamp, false).Found)
        return Fail(QString::fromStdString(Sim.ErrorText));
    // The check re-runs the solve with V'out free: it must stay at the target.
    constexpr Extended TargetTolerance = 1e-10L;
    if (!(std::fabs(Request.OutputBehindRectifier(Sim.Params.Vout) - Target) <= TargetTolerance * std::max(Extended(1), Target)))
        return Fail(QStringLiteral("the orbit found does not hold V'out at the target"));
    FillSolved(Sim, Request, Result);
    Result.Direct = true;
    return Result;
}

TTonSolve SolveTon(srccalc::Simulation& Sim, Extended Target, Extended Load, const TGainRequest& Request,
                   const TQuantityText& Quantity)
{
    TTonSolve Direct = SolveTonDirect(Sim, Target, Load, Request);
    if (Direct.Found)
        return Direct;
    return SolveTonByScan(Sim, Target, Load, Request, TBracketChoice::NearestPresentTon, Quantity);
}

}  // namespace srccalc
