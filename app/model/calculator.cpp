#include "calculator.h"

#include "arithmetic.h"
#include "enginenames.h"
#include "engnotation.h"
#include "floattext.h"
#include "paramset.h"
#include "prefixes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace srccalc {

namespace {

// Start values of every recompute (fixed, not derived from Vin), V and A.
constexpr Extended RecomputeVcresStart = 190;
constexpr Extended RecomputeIhStart = 0;

// A sweep point's period may deliver this share of the full load's current
// more or less than the point asks and still count as that point.
constexpr Extended SweepCurrentSlack = 1e-3L;

// ü of an unreadable turns-ratio field.
constexpr Extended UnreadRatio = 1;

// Cres's resonance setting spans k = 0.5 .. 2.0 of the switching period.
constexpr Extended ResonanceShareMin = 0.5L;
constexpr Extended ResonanceShareSpan = 1.5L;
constexpr Extended ResonanceSettingMax = 100;

// The parameter file's order of the fields, which the errors keep.
const char* const FileOrder[] = {"Vin", "Cq1", "Cq2", "Cres", "Ls1", "u",   "Lh",   "Ls2",
                                 "R2",  "Iout", "Vout", "Vf",  "Ton", "Toff", "Steps", "RdsQ1",
                                 "RdsQ2", "TfQ1", "TfQ2", "R1", "ESR", "Rd", "k", "alpha", "beta",
                                 "Ae", "Ve", "Np"};

// The range of every input, by its key in the parameter file. A zero R2, Cq1
// or Cq2 is a real circuit (no resistance, no switch capacitance); a dead
// time of 0 has no schedule the engine can run.
struct TNamedRange {
    const char* Name;
    TInputRange Range;
};
constexpr TInputRange Positive{};
constexpr TInputRange NotNegative{0, true};
const TNamedRange InputRanges[] = {
    {"Vin", Positive},      {"Cq1", NotNegative},  {"Cq2", NotNegative}, {"Cres", Positive},
    {"Ls1", Positive},      {"u", Positive},       {"Lh", Positive},     {"Ls2", Positive},
    {"R2", NotNegative},    {"Iout", NotNegative}, {"Vout", NotNegative}, {"Vf", NotNegative},
    {"Ton", Positive},      {"Toff", Positive},
    {"Steps", {0, true, MaxSweepSteps, true}},
};

// Numbers in a range text as the fields take them: plain, with the C
// library's formatting of a double (no separator in these).
QString BoundText(Extended Value)
{
    return QString::number(static_cast<double>(Value), 'g', 5);
}

int FileRank(const QString& Name)
{
    const auto* Found = std::find_if(std::begin(FileOrder), std::end(FileOrder),
                                     [&Name](const char* Entry) { return Name == QLatin1String(Entry); });
    return static_cast<int>(Found - std::begin(FileOrder));
}

class TReader {
public:
    explicit TReader(std::vector<TInputError>& Errors) : Errors(Errors) {}

    // The value of Typed as typed, NaNValue() for a result field left
    // empty or a text that is no number. A value that a field the user
    // types in holds outside its range is an error as well.
    Extended Number(const char* Name, const TTypedValue& Typed)
    {
        if (Typed.Result && Typed.Text.trimmed().isEmpty())
            return NaNValue();
        const Extended Value = ParseValue(Typed.Text);
        if (IsNaNValue(Value))
            Fail(Name, Typed.Secondary,
                 Typed.Text.trimmed().isEmpty()
                     ? QStringLiteral("is empty")
                     : QStringLiteral("\"%1\" is not a number").arg(Typed.Text),
                 Typed.Result);
        else if (!Typed.Result)
            CheckRange(Name, Typed.Secondary, Value);
        return Value;
    }

    // Number, referred to the primary with ToPrimary(value, ü) when typed on
    // the secondary side; the referred value must lie in the range too.
    template <class TToPrimary>
    Extended Referred(const char* Name, const TTypedValue& Typed, Extended Ratio, TToPrimary ToPrimary)
    {
        const std::size_t ErrorsBefore = Errors.size();
        const Extended Value = Number(Name, Typed);
        if (!Typed.Secondary || IsNaNValue(Value))
            return Value;
        const Extended Primary = ToPrimary(Value, Ratio);
        if (Errors.size() == ErrorsBefore && !Typed.Result)
            CheckRange(Name, Typed.Secondary, Primary);
        return Primary;
    }

    // A decimal 32-bit integer without prefix letters in its range; 0 when
    // unreadable.
    std::int32_t Count(const char* Name, const QString& Text)
    {
        const std::optional<std::int32_t> Value = ParseInt(Text);
        if (!Value) {
            Fail(Name, false, QStringLiteral("\"%1\" is not a whole number").arg(Text));
            return 0;
        }
        CheckRange(Name, false, *Value);
        return *Value;
    }

    // A loss input: empty is no error but NaNValue(), the term left out;
    // so is a value out of its range, which is an error.
    Extended Loss(const TLossField& Field, const QString& Text)
    {
        if (Text.trimmed().isEmpty())
            return NaNValue();
        const Extended Value = Number(Field.Key, TTypedValue{Text, false, false});
        if (IsNaNValue(Value))
            return Value;
        const bool InRange = Field.Range == TLossRange::Positive ? Value > 0 : Value >= 0;
        if (!InRange || !std::isfinite(Value)) {
            Errors.push_back({QLatin1String(Field.Key), false, LossRangeText(Field.Range), true});
            return NaNValue();
        }
        return Value;
    }

    // True when Value lies in the range of the input Name.
    bool CheckRange(const char* Name, bool Secondary, Extended Value)
    {
        const TInputRange* Range = InputRangeOf(QLatin1String(Name));
        if (!Range || Range->Contains(Value))
            return true;
        const bool High = Value > Range->High;
        Errors.push_back({QLatin1String(Name), Secondary, Range->Text(High), true});
        return false;
    }

private:
    void Fail(const char* Name, bool Secondary, const QString& Reason, bool OfResult = false)
    {
        Errors.push_back({QLatin1String(Name), Secondary, Reason, false, OfResult});
    }

    std::vector<TInputError>& Errors;
};

}  // namespace

bool TInputRange::Contains(Extended Value) const
{
    if (!std::isfinite(Value) || Value > High)
        return false;
    if (WholeNumber && Value != std::trunc(Value))
        return false;
    return LowIncluded ? Value >= Low : Value > Low;
}

QString TInputRange::Text(bool NameHigh) const
{
    if (WholeNumber)
        return QStringLiteral("must be a whole number from %1 to %2").arg(BoundText(Low), BoundText(High));
    QString Text = LowIncluded ? QStringLiteral("must be %1 or greater").arg(BoundText(Low))
                               : QStringLiteral("must be greater than %1").arg(BoundText(Low));
    if (NameHigh)
        Text += QStringLiteral(" and at most %1").arg(BoundText(High));
    return Text;
}

const TInputRange* InputRangeOf(const QString& Name)
{
    for (const TNamedRange& Entry : InputRanges)
        if (Name == QLatin1String(Entry.Name))
            return &Entry.Range;
    return nullptr;
}

QString TInputError::Text() const
{
    const QString Side = Secondary ? QStringLiteral(" (secondary side)") : QString();
    return Name + Side + QStringLiteral(": ") + Reason;
}

QString TCalculatorParams::RangeNotice() const
{
    QStringList Texts;
    for (const TInputError& Error : Errors)
        if (Error.OutOfRange)
            Texts << Error.Text();
    return Texts.join(QStringLiteral("; "));
}

bool TCalculatorParams::Refused() const
{
    return std::any_of(Errors.begin(), Errors.end(), [](const TInputError& Error) { return !Error.OfResult; });
}

bool TCalculatorParams::Unreadable() const
{
    return std::any_of(Errors.begin(), Errors.end(), [](const TInputError& Error) { return !Error.OutOfRange; });
}

QString TCalculatorParams::ErrorText() const
{
    QStringList Texts;
    for (const TInputError& Error : Errors)
        if (!Error.OfResult)
            Texts << Error.Text();
    return Texts.join(QStringLiteral("; "));
}

QStringList TCalculatorParams::ErrorNames() const
{
    QStringList Names;
    for (const TInputError& Error : Errors)
        Names << Error.Name;
    return Names;
}

bool TCalculatorParams::HasError(const QString& Name) const
{
    return std::any_of(Errors.begin(), Errors.end(),
                       [&Name](const TInputError& Error) { return Error.Name == Name; });
}

Extended calculator::RectifierDrop(Extended Ratio, Extended Vf)
{
    // The drop's relation, with the fields' overflow check.
    return Checked(srccalc::RectifierDrop(Ratio, Vf), Ratio, Vf);
}

Extended calculator::SwitchingPeriod(Extended Ton, Extended Toff)
{
    return Checked(srccalc::SwitchingPeriod(Ton, Toff), Ton, Toff);
}

TCalculatorParams calculator::Read(const TCalculatorInputs& Inputs)
{
    TCalculatorParams P;
    TReader Reader(P.Errors);

    P.Vin = Reader.Number("Vin", Inputs.Vin);
    P.Cq1 = Reader.Number("Cq1", Inputs.Cq1);
    P.Cq2 = Inputs.Cq2FollowsCq1 ? P.Cq1 : Reader.Number("Cq2", Inputs.Cq2);
    const Extended CresTyped = Inputs.CresFollowsTiming ? NaNValue() : Reader.Number("Cres", Inputs.Cres);
    P.Ls1 = Reader.Number("Ls1", Inputs.Ls1);
    P.Ratio = Reader.Number("u", Inputs.Ratio);
    if (IsNaNValue(P.Ratio) || P.HasError(QStringLiteral("u")))
        P.Ratio = UnreadRatio;  // the field stays marked; the conversions still work
    const Extended u = P.Ratio;
    P.Lh = Reader.Number("Lh", Inputs.Lh);

    // Secondary-side values: Ls2 and R2 scale with ü², Vout with ü, Iout with 1/ü.
    const auto TimesSquare = [](Extended x, Extended Ratio) { return Multiply(x, Multiply(Ratio, Ratio)); };
    P.Ls2 = Inputs.Ls2FollowsLs1 ? P.Ls1 : Reader.Referred("Ls2", Inputs.Ls2, u, TimesSquare);
    P.R2 = Reader.Referred("R2", Inputs.R2, u, TimesSquare);
    P.Iout = Reader.Referred("Iout", Inputs.Iout, u, Divide);
    P.VoutGiven = Reader.Referred("Vout", Inputs.Vout, u, Multiply);

    // The fields hold the output behind the diodes; the engine clamps the
    // secondary branch at that plus the bridge's two forward drops. An
    // unreadable or negative drop leaves the engine no clamp to run with.
    P.Vf = Reader.Number("Vf", Inputs.Vf);
    if (!IsNaNValue(P.Vf) && P.Vf < 0)
        P.Vf = NaNValue();
    if (IsNaNValue(P.Vf))
        P.VoutClamp = NaNValue();
    else if (P.Vf != 0)
        P.VoutClamp = Add(P.VoutGiven, RectifierDrop(u, P.Vf));
    else
        P.VoutClamp = P.VoutGiven;

    P.Ton = Reader.Number("Ton", Inputs.Ton);
    P.Toff = Reader.Number("Toff", Inputs.Toff);

    if (!Inputs.CresFollowsTiming) {
        P.Cres = CresTyped;
    } else if (!P.HasError(QStringLiteral("Ton")) && !P.HasError(QStringLiteral("Toff")) &&
               !P.HasError(QStringLiteral("Ls1")) && !P.HasError(QStringLiteral("Ls2")) &&
               !IsNaNValue(P.Ton) && !IsNaNValue(P.Toff) && !IsNaNValue(P.Ls1) && !IsNaNValue(P.Ls2)) {
        // Cres resonates with Ls1 + Ls2 at the k-fold switching period:
        //   Cres = (k·T)² / (4π²·(Ls1 + Ls2)),  T = 2·(Ton + Toff),
        //   k = 0.5 .. 2.0 over the resonance setting (p = 0 .. 100).
        const Extended p = Inputs.Resonance;
        const Extended k = ResonanceShareMin + ResonanceShareSpan * p / ResonanceSettingMax;
        const Extended kT = Multiply(k, SwitchingPeriod(P.Ton, P.Toff));
        const Extended FourPiSquared = 4 * std::numbers::pi_v<Extended> * std::numbers::pi_v<Extended>;
        P.Cres = Divide(Multiply(kT, kT), Multiply(FourPiSquared, Add(P.Ls1, P.Ls2)));
    } else {
        P.Cres = NaNValue();
    }

    P.Steps = Reader.Count("Steps", Inputs.Steps);

    // Q2's Rds(on) and fall time follow Q1's while their fields are empty.
    Extended TLossInputs::*const LossMembers[] = {
        &TLossInputs::RdsQ1,      &TLossInputs::RdsQ2,     &TLossInputs::FallQ1, &TLossInputs::FallQ2,
        &TLossInputs::R1,         &TLossInputs::Esr,       &TLossInputs::RectifierR, &TLossInputs::CoreK,
        &TLossInputs::CoreAlpha,  &TLossInputs::CoreBeta,  &TLossInputs::Ae,     &TLossInputs::Ve,
        &TLossInputs::Np};
    static_assert(std::size(LossMembers) == kLossFieldCount);
    for (std::size_t i = 0; i < kLossFieldCount; ++i)
        P.Losses.*LossMembers[i] = Reader.Loss(LossFields[i], Inputs.Losses[i]);
    if (Inputs.Losses[TLossKey::RdsQ2].trimmed().isEmpty())
        P.Losses.RdsQ2 = P.Losses.RdsQ1;
    if (Inputs.Losses[TLossKey::FallQ2].trimmed().isEmpty())
        P.Losses.FallQ2 = P.Losses.FallQ1;

    std::stable_sort(P.Errors.begin(), P.Errors.end(), [](const TInputError& a, const TInputError& b) {
        return FileRank(a.Name) < FileRank(b.Name);
    });
    return P;
}

TCalculatorInputs calculator::FromParameterSet(const TParameterSet& Set)
{
    TCalculatorInputs In;
    In.Vin.Text = Set.Vin;
    In.Cq1.Text = Set.Cq1;
    In.Cq2.Text = Set.Cq2;
    In.Cres.Text = Set.Cres;
    In.Ls1.Text = Set.Ls1;
    In.Ratio.Text = Set.u;
    In.Lh.Text = Set.Lh;
    In.Ls2.Text = Set.Ls2;
    In.R2.Text = Set.R2;
    // The current given, the voltage is the result field, and the other way round.
    In.Iout = {Set.Iout, false, !Set.CalcI};
    In.Vout = {Set.Vout, false, Set.CalcI};
    In.Vf.Text = Set.Vf;
    In.Ton.Text = Set.Ton;
    In.Toff.Text = Set.Toff;
    In.Steps = Set.Steps;
    In.Cq2FollowsCq1 = Set.Cq1Cq2;
    In.Ls2FollowsLs1 = Set.Ls1Ls2;
    In.CresFollowsTiming = Set.CresAuto;
    In.Resonance = std::clamp(Set.Resonance, 0, static_cast<int>(ResonanceSettingMax));
    In.Losses = Set.Losses;
    return In;
}

Extended calculator::ReadRatio(const TTypedValue& Ratio)
{
    const Extended u = ParseValue(Ratio.Text);
    return IsNaNValue(u) || !InputRangeOf(QStringLiteral("u"))->Contains(u) ? UnreadRatio : u;
}

TStartValues calculator::RecomputeStart()
{
    return {RecomputeVcresStart, RecomputeIhStart, 0};
}

TStartValues calculator::StartupStart(Extended Vin)
{
    return {Multiply(0.5L, Vin), 0, 0};
}

void calculator::ApplyToEngine(srccalc::Simulation& Sim, const TCalculatorParams& Params)
{
    Sim.Params.Vin = Params.Vin;
    Sim.Params.Cq1 = Params.Cq1;
    Sim.Params.Cq2 = Params.Cq2;
    Sim.Params.Ls1 = Params.Ls1;
    Sim.Params.Lh = Params.Lh;
    Sim.Params.Ratio = Params.Ratio;
    Sim.Params.Ls2 = Params.Ls2;
    Sim.Params.R2 = Params.R2;
    Sim.Params.Vout = Params.VoutClamp;
    Sim.Params.Ton = Params.Ton;
    Sim.Params.Toff = Params.Toff;
    Sim.Params.Cres = Params.Cres;
    // No run takes a set with an unusable input (RunView refuses it).
    Sim.ParamsInvalid = Params.Refused();
    const TStartValues Start = RecomputeStart();
    Sim.Start.Ih = Start.Ih;
    Sim.Start.Vcres = Start.Vcres;
}

void calculator::ApplyStartValues(srccalc::Simulation& Sim, const TStartValues& Start)
{
    Sim.Start = Start;
}

void calculator::RunStartup(srccalc::Simulation& Sim, const TStartValues& Start)
{
    ApplyStartValues(Sim, Start);
    Sim.RunPeriod();
}

TSteadyOutcome calculator::RunSteadyPoint(srccalc::Simulation& Sim, const TStartValues& Start, Extended QTarget,
                                           Extended VoutGiven, bool Exact, Extended ClampFloor)
{
    ApplyStartValues(Sim, Start);
    return RunSteadyState(Sim, QTarget, VoutGiven, Exact, ClampFloor);
}

namespace {

// A load sweep's exact orbit at one load (its start state and V'out), from
// which the next load's solve starts.
struct TNearOrbit {
    srccalc::StartValues Start;
    Extended Vout = 0;
};

// One steady-state point of a view, its figures and first notice kept in
// Result. Near: the orbit of the sweep's previous load (a charge given, the
// exact solve); null: from RecomputeStart.
TSteadyOutcome RunSteadyFigures(srccalc::Simulation& Sim, TViewResult& Result, Extended QTarget,
                                Extended VoutGiven, bool Exact, Extended ClampFloor = -1,
                                const TNearOrbit* Near = nullptr)
{
    // Every steady-state point starts from the recompute's start values, or
    // a sweep's from the orbit of its previous load, so the same inputs give
    // the same point whatever ran before.
    const TSteadyOutcome Outcome = Result.Simulation.Time([&] {
        return Near ? RunSteadyStateNear(Sim, QTarget, Near->Start, Near->Vout, calculator::RecomputeStart())
                    : calculator::RunSteadyPoint(Sim, calculator::RecomputeStart(), QTarget, VoutGiven, Exact,
                                                 ClampFloor);
    });
    Result.SteadyFigures = Outcome.Figures;
    Result.SteadyShown = true;
    Result.SteadyUndamped = Outcome.Undamped;
    // A failed point of a sweep is followed by others that clear the error text.
    const QString Notice = !Outcome.Notice.isEmpty() ? Outcome.Notice
                           : std::isfinite(Outcome.Vout) ? QString()
                                                         : QString::fromStdString(Sim.ErrorText);
    if (Result.SteadyNotice.isEmpty()) {
        Result.SteadyNotice = Notice;
        Result.SteadyMethod = Outcome.Notice.isEmpty() ? QString() : Outcome.Method;
    }
    return Outcome;
}

}  // namespace

TViewResult calculator::RunView(srccalc::Simulation& Sim, const TCalculatorParams& Params, const TViewRequest& Request)
{
    TViewResult Result;
    if (Params.Refused()) {
        // Checked once here, before any run: the model's own ranges, wider
        // than the engine's refusal (Vf, the load), name the field.
        Sim.ClearStates();
        Sim.ParamsInvalid = true;
        Sim.Shown.QOut = Sim.Shown.QRes = Sim.Shown.VOnMax = Sim.Shown.IOnMax = Sim.Shown.IOffMax = 0;
        Sim.ErrorText = Params.ErrorText().toStdString();
        Result.InputsRefused = true;
        Result.NoSteadyState = Request.View == TCalculatorView::Steady && Request.CurrentGiven;
        Result.SweepSkipped = Request.View == TCalculatorView::LossSweep;
        return Result;
    }
    const Extended Vf = Params.Vf;
    const Extended Period = SwitchingPeriod(Sim.Params.Ton, Sim.Params.Toff);
    // Below the diodes' drop the load would see a negative voltage, which is
    // no answer at that load.
    const Extended Drop = Vf != 0 && std::isfinite(Vf) ? RectifierDrop(Sim.Params.Ratio, Vf) : Extended(0);
    const auto NegativeBehindDiodes = [&](Extended Clamp) {
        return "the output behind the diodes would be " + FloatToString(Divide(Add(Clamp, -Drop), Sim.Params.Ratio)) +
               " V, below zero: no load voltage delivers the current";
    };
    switch (Request.View) {
    case TCalculatorView::Startup:
        Result.Simulation.Time([&] { RunStartup(Sim, StartupStart(Sim.Params.Vin)); });
        if (!Request.CurrentGiven)
            Result.IoutDelivered = Divide(Sim.Shown.QOut, SwitchingPeriod(Sim.Params.Ton, Sim.Params.Toff));
        break;
    case TCalculatorView::Steady:
        if (Request.CurrentGiven) {
            // The output charge per period is T·I'out.
            const Extended QTarget = Multiply(Period, Params.Iout);
            const TSteadyOutcome Outcome = RunSteadyFigures(Sim, Result, QTarget, -1, Request.ExactSteady, Drop);
            const Extended V = Outcome.Vout;
            if (std::isfinite(V) && V >= 0 && V < Drop) {
                // No waveform that could pass for the answer; the log stays.
                const std::vector<std::string> Log = Sim.Log;
                Sim.ClearStates();
                Sim.Log = Log;
                Sim.Shown.QRes = Sim.Shown.QOut = Sim.Shown.VOnMax = Sim.Shown.IOnMax = Sim.Shown.IOffMax = NaNValue();
                Sim.ErrorText = NegativeBehindDiodes(V);
                Result.SteadyNotice.clear();
                Result.SteadyMethod.clear();
                Result.SteadyUndamped = false;
            }
            if (std::isfinite(V) && V >= Drop) {
                Result.VoutEstimate = V;
                Result.VoutBehind = Vf != 0 ? Add(V, -RectifierDrop(Sim.Params.Ratio, Vf)) : V;
            } else {
                // A refused point, or a search that ran below zero volts: no
                // output voltage makes this timing deliver the current, and a
                // negative V'out is no answer.
                Result.NoSteadyState = true;
                Sim.Params.Vout = NaNValue();
                if (Sim.ErrorText.empty())
                    Sim.ErrorText = Request.NoSteadyStateText.toStdString();
                else if (Outcome.LargestIout < Params.Iout)
                    Sim.ErrorText = (Request.NoSteadyStateText + QStringLiteral(": the most it delivers is I'out = ") +
                                     FormatWithUnit(static_cast<double>(Outcome.LargestIout), 4,
                                                              QStringLiteral("A")) +
                                     QStringLiteral(", at the lowest output voltage"))
                                        .toStdString();
            }
        } else {
            RunSteadyFigures(Sim, Result, -1, Sim.Params.Vout, Request.ExactSteady);
            Result.IoutDelivered = Divide(Sim.Shown.QOut, SwitchingPeriod(Sim.Params.Ton, Sim.Params.Toff));
        }
        break;
    case TCalculatorView::LossSweep: {
        Sim.ClearStates();
        const std::int32_t Steps = Params.Steps;
        if (Steps < 1) {
            Result.SweepSkipped = true;
            break;
        }
        Result.Sweep.resize(static_cast<std::size_t>(Steps));
        // Load currents 0 .. I'out in Steps - 1 equal steps; a single step
        // is the no-load point. With the exact solve, a load's orbit starts
        // Newton at the next load: its orbit lies close by, and no warm-up
        // has to find V'out first.
        std::optional<TNearOrbit> Near;
        for (std::int32_t i = 0; i < Steps; ++i) {
            const Extended I = Steps == 1 ? 0 : Multiply(Divide(i, Steps - 1), Params.Iout);
            const Extended QTarget = Multiply(SwitchingPeriod(Sim.Params.Ton, Sim.Params.Toff), I);
            const TSteadyOutcome Outcome = RunSteadyFigures(Sim, Result, QTarget, -1, Request.ExactSteady, -1,
                                                            Near && QTarget > 0 ? &*Near : nullptr);
            const Extended V = Outcome.Vout;
            Near.reset();
            if (Request.ExactSteady && Outcome.Figures.Exact && !Outcome.Undamped && QTarget > 0 &&
                std::isfinite(V) && Sim.ErrorText.empty())
                Near = TNearOrbit{Sim.Shown.Start, V};
            // A refused point is a gap in every curve, and so is one whose
            // load voltage would be negative.
            const bool Given = std::isfinite(V) && V >= Drop;
            TSweepPoint& Point = Result.Sweep[static_cast<std::size_t>(i)];
            Point.Iout = I;
            Point.Vout = !Given ? NaNValue() : Vf != 0 ? Add(V, -RectifierDrop(Sim.Params.Ratio, Vf)) : V;
            Point.VOnMax = Given ? Sim.Shown.VOnMax : NaNValue();
            Point.IOnMax = Given ? Sim.Shown.IOnMax : NaNValue();
            Point.IOffMax = Given ? Sim.Shown.IOffMax : NaNValue();
            if (Given && Params.Losses.Any())
                Point.Losses = SweepLossBudget(Sim, Params, I);
        }
        // A gap in the curves says why, though the last point stood.
        const auto Gaps = std::count_if(Result.Sweep.begin(), Result.Sweep.end(),
                                        [](const TSweepPoint& Point) { return !std::isfinite(Point.Vout); });
        if (Gaps > 0 && Sim.ErrorText.empty())
            Sim.ErrorText = std::to_string(Gaps) + " of " + std::to_string(Steps) +
                            " load points have no steady state: gaps in the curves";
        break;
    }
    }
    if (Sim.ParamsInvalid) {
        // In the inputs' ranges but not in the engine's: a run was refused,
        // and what ran before it is no answer for these inputs.
        // V'out is the view's unknown where the load current is given: a
        // refused point leaves it without a value, which is not the reason.
        srccalc::CircuitParameters Asked = Sim.Params;
        if (std::isnan(Asked.Vout))
            Asked.Vout = 0;
        const std::string Fault = srccalc::ParameterFault(Asked, Sim.Start);
        Sim.ClearStates();
        Sim.Shown.QOut = Sim.Shown.QRes = Sim.Shown.VOnMax = Sim.Shown.IOnMax = Sim.Shown.IOffMax = 0;
        Sim.ErrorText = "the simulation cannot run this parameter set" +
                        (Fault.empty() ? std::string(" (an input the engine does not take)") : ": " + Fault);
        Result.NoSteadyState = Request.View == TCalculatorView::Steady && Request.CurrentGiven;
        Result.VoutEstimate = Result.VoutBehind = NaNValue();
        Result.Sweep.clear();
    }
    return Result;
}

TOperatingPoint calculator::OperatingPoint(const srccalc::Simulation& Sim, bool TimeView, Extended Vf)
{
    TOperatingPoint Point;
    if (!TimeView) {
        Point.Reason = QStringLiteral("the load sweep shows no single period");
        return Point;
    }
    TOperatingInputs Inputs = EngineOperatingInputs(Sim, Vf);
    if (Sim.ParamsInvalid)
        Inputs.ErrorText = QStringLiteral("an input is unreadable or out of its range");
    else if (IsNaNValue(Vf))
        Inputs.ErrorText = QStringLiteral("Vf is not a forward drop of 0 V or more");
    return ComputeOperatingPoint(Sim.Shown.Intervals, Inputs);
}

TLossBudget calculator::SweepLossBudget(const srccalc::Simulation& Sim, const TCalculatorParams& Params, Extended I)
{
    // The no-load point ends at the search's limit with a period that still
    // delivers charge: its budget would be that of another load.
    const TOperatingPoint Point = OperatingPoint(Sim, true, Params.Vf);
    const Extended Slack = SweepCurrentSlack * std::fabs(Params.Iout);
    if (Point.Valid && !(std::fabs(Point.IoutPrimary - I) <= Slack)) {
        TLossBudget Budget;
        Budget.Reason = QStringLiteral("the period shown delivers I'out = %1 A, not the point's %2 A")
                            .arg(static_cast<double>(Point.IoutPrimary))
                            .arg(static_cast<double>(I));
        return Budget;
    }
    return LossBudget(Sim, Params, Point);
}

TLossBudget calculator::LossBudget(const srccalc::Simulation& Sim, const TCalculatorParams& Params,
                                    const TOperatingPoint& Point)
{
    TLossCircuit Circuit;
    Circuit.Vin = Sim.Params.Vin;
    Circuit.Cq1 = Sim.Params.Cq1;
    Circuit.Cq2 = Sim.Params.Cq2;
    Circuit.Lh = Sim.Params.Lh;
    Circuit.R2 = Sim.Params.R2;
    Circuit.Vf = Params.Vf;
    return ComputeLossBudget(Circuit, Params.Losses, Sim.Shown.Intervals, Point);
}

QString calculator::NoSteadyStateText(const QString& TypedCurrent)
{
    QString Current = TypedCurrent.trimmed();
    QString Prefix;
    for (std::size_t i = 0; i < PrefixCount; ++i) {
        if (i != NoPrefixIndex && Current.endsWith(PrefixChars[i])) {
            Prefix = Current.right(1);
            Current.chop(1);
            break;
        }
    }
    return QStringLiteral("no steady state delivers ") + Current + QLatin1Char(' ') + Prefix +
           QStringLiteral("A at this timing");
}

}  // namespace srccalc
