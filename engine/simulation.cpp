// The simulation driver: parameter test, the chain of intervals of one
// switching period, the repetition to the steady state and the search of the
// output voltage for a wanted output charge.
#include "simulation.h"

#include "conductingrectifier.h"
#include "floattext.h"
#include "intervalobserver.h"
#include "openrectifier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>

namespace srccalc {

namespace {
// Intervals a run may hold: at least this many, more when the period holds
// many half cycles of the tank's fastest oscillation.
constexpr int kMinStatePositions = 100;
// Conduction changes per half cycle of the fastest oscillation allowed for:
// the rectifier's start and stop and a body diode's, with room to spare.
constexpr int kChangesPerHalfCycle = 4;
// The bound on a run: never more intervals than this. An interval object
// takes at most 1.3 KiB beside its remembered mode values, but the window
// spends milliseconds on each shown interval (its plot, the operating
// point's integrals and peaks): a period of many thousands would keep it
// busy for a minute.
constexpr int kMaxStatePositions = 1000;
constexpr int kMaxZeroDurationRepeats = 4;  // the fifth zero-length interval in a row ends a run
constexpr int kFixedModeRounds = 30;
constexpr int kSearchModeRounds = 80;
constexpr Extended kFirstStepShare = 0.25L;  // first voltage step: Vin/4
constexpr Extended kStepShrink = 0.8L;       // per counted period

// kStepShrink^count as the library's pow gives it, for the counts a search
// reaches: every period of a search asks for one, and always for the same few.
// A constant table, made once for all simulations.
Extended ShrinkPower(int count)
{
    using TPowers = std::array<Extended, kSearchModeRounds + 2>;
    static const TPowers powers = [] {
        TPowers p{};
        for (std::size_t i = 0; i < p.size(); ++i)
            p[i] = std::pow(kStepShrink, static_cast<Extended>(i));
        return p;
    }();
    if (count < 0 || static_cast<std::size_t>(count) >= powers.size())
        return std::pow(kStepShrink, static_cast<Extended>(count));
    return powers[static_cast<std::size_t>(count)];
}

// Not usable as a parameter: the no-value marker, any other NaN, an infinity.
bool Unusable(Extended v)
{
    return IsNaNValue(v) || !std::isfinite(v);
}

bool NotPositive(Extended v)
{
    return Unusable(v) || v <= 0;
}
}  // namespace

Simulation::Simulation()
    : ShowMessage([](const std::string& Text) { std::fprintf(stderr, "%s\n", Text.c_str()); })
{
}

Simulation::~Simulation()
{
    ClearStates();
}

void Simulation::EngineInit()
{
    States.clear();
    Spares.clear();
    ErrorText.clear();
    Log.clear();
    LogEnabled = false;
    ResetParams();
}

void Simulation::ResetParams()
{
    AddLog("initial values");
    // The defaults of a new set, but the turns ratio.
    const Extended ratio = Params.Ratio;
    Params = CircuitParameters{};
    Params.Ratio = ratio;
    Start = StartValues{};
    ParamsInvalid = true;
    QOut = QRes = VOnMax = IOnMax = IOffMax = 0;
}

void Simulation::AddLog(const std::string& Line)
{
    if (LogEnabled)
        Log.push_back(Line);
}

// Precondition: T0 finite, Ton + Toff > 0. The instants are built by repeated
// addition from 0, so they match the period end the driver sums up.
TSwitchAction Simulation::NextSwitchAction(Extended& TNext, Extended T0)
{
    TNext = 0;
    TSwitchAction action;
    for (;;) {
        if (T0 < TNext) {
            action = saQ1Close;
            break;
        }
        TNext += Params.Ton;
        if (T0 < TNext) {
            action = saQ1Open;
            break;
        }
        TNext += Params.Toff;
        if (T0 < TNext) {
            action = saQ2Close;
            break;
        }
        TNext += Params.Ton;
        if (T0 < TNext) {
            action = saQ2Open;
            break;
        }
        TNext += Params.Toff;
    }

    if (LogEnabled) {
        static const char* const texts[] = {
            "   next switch action: Q1_open    t=",
            "   next switch action: Q1_close    t=",
            "   next switch action: Q2_open    t=",
            "   next switch action: Q2_close    t=",
        };
        AddLog(texts[action] + FloatToString(TNext));
    }
    return action;
}

// Every rejected value resets the whole set at once; later tests then see
// the (valid) defaults.
void Simulation::TestParams()
{
    if (Unusable(Params.Vin) || Params.Vin < 0)
        ResetParams();
    if (Unusable(Params.Vout) || Params.Vout < 0)
        ResetParams();
    if (Unusable(Start.Vcres))
        ResetParams();
    if (Unusable(Start.Ih))
        ResetParams();
    const CircuitParameters& p = Params;
    for (const Extended* v : {&p.Cres, &p.Ls1, &p.Ls2, &p.Lh, &p.Ton, &p.Toff}) {
        if (NotPositive(*v))
            ResetParams();
    }
    // The floating midpoint sees Cq1 + Cq2 only: one of them may be 0.
    if (Unusable(Params.Cq1) || Unusable(Params.Cq2) || Params.Cq1 < 0 || Params.Cq2 < 0 ||
        !(Params.Cq1 + Params.Cq2 > 0))
        ResetParams();
    // R2 = 0 is the ideal transformer.
    if (Unusable(Params.R2) || Params.R2 < 0)
        ResetParams();
}

// The tank oscillates fastest with the smallest inductance it can show
// (Ls1 with Lh || Ls2 while the rectifier conducts) and the smallest
// capacitance (Cres in series with Cq1 + Cq2 while the midpoint floats); a
// run may hold kChangesPerHalfCycle intervals per half cycle of that over
// the whole period, never fewer than kMinStatePositions, never more than
// kMaxStatePositions.
int Simulation::MaxStatePosition() const
{
    const CircuitParameters& p = Params;
    const Extended L = p.Ls1 + p.Lh * p.Ls2 / (p.Lh + p.Ls2);
    const Extended Cq = p.Cq1 + p.Cq2;
    const Extended C = p.Cres * Cq / (p.Cres + Cq);
    const Extended halfCycle = std::numbers::pi_v<Extended> * std::sqrt(L * C);
    const Extended halfCycles = 2 * (p.Ton + p.Toff) / halfCycle;
    if (!(halfCycles * kChangesPerHalfCycle < kMaxStatePositions))
        return kMaxStatePositions;
    return std::max(kMinStatePositions, static_cast<int>(std::ceil(halfCycles)) * kChangesPerHalfCycle);
}

bool Simulation::SpendInterval()
{
    if (IntervalBudget == 0) {
        ErrorText = "Interval budget spent!";
        return false;
    }
    if (IntervalBudget > 0)
        --IntervalBudget;
    return true;
}

// True when the interval just calculated can be continued from: it found a
// solution and its end values are finite. Otherwise ErrorText says why.
bool Simulation::CheckFinished(const Interval& Calculated)
{
    if (!CalcFailure.empty()) {
        ErrorText = CalcFailure;
        return false;
    }
    const Extended d = Calculated.Duration();
    const Extended values[] = {Calculated.TEnd,     Calculated.Ih(d),   Calculated.I2(d),
                               Calculated.VCres(d), Calculated.VMid(d), QRes,
                               QOut};
    for (Extended v : values) {
        if (!std::isfinite(v)) {
            ErrorText = "Values not finite at the end of state " + StateName(Calculated.State) +
                        " from t=" + FloatToString(Calculated.TStart) + " (numeric overflow)";
            return false;
        }
    }
    return true;
}

bool Simulation::RunPeriod()
{
    if (LogEnabled)
        AddLog(" period   Vin=" + FloatToString(Params.Vin) + "   Vout=" + FloatToString(Params.Vout));

    ErrorText.clear();
    bool result = true;
    QOut = QRes = VOnMax = IOnMax = IOffMax = 0;

    TestParams();
    RunStart.Vcres = Start.Vcres;
    RunStart.Ih = Start.Ih;
    RunStart.I2 = Start.I2;
    ++PeriodCount;

    // Every period starts with Q1 closed; the rectifier conducts when the
    // secondary carries current.
    const TSwitchState first{smClosed, smOff, Start.I2 != 0};
    EnsureState(0, first);
    States[0]->Calculate(nullptr);
    if (!CheckFinished(*States[0])) {
        ReleaseStatesFrom(0);
        return false;
    }

    Extended t = States[0]->Duration();
    Extended prevEnd = 0;
    int zeroCount = 0;
    int j = 1;
    const Extended Ton = Params.Ton, Toff = Params.Toff;
    const Extended periodEnd = HalfPeriod ? Toff + Ton : Toff + Ton + Ton + Toff;
    const int maxPosition = MaxStatePosition();
    while (t < periodEnd) {
        Interval& prev = *States[j - 1];
        if (!EnsureState(j, prev.NextState)) {
            result = false;
            ErrorText = "A state (" + StateName(prev.State) + ", @Vcres_0 = " +
                        FloatToString(prev.Vcres0) + ") has no follower (nextState = none)";
            break;
        }

        if (j >= kMinStatePositions && !SpendInterval()) {
            result = false;
            break;
        }
        Interval& current = *States[j];
        current.Calculate(&prev);
        if (!CheckFinished(current)) {
            result = false;
            break;
        }
        t = current.TStart + current.Duration();

        if (t == prevEnd)
            ++zeroCount;
        else
            zeroCount = 0;
        if (zeroCount > kMaxZeroDurationRepeats) {
            result = false;
            ErrorText = "Zero Duration Loop detected!";
            break;
        }

        prevEnd = t;
        ++j;
        if (j > maxPosition) {
            ErrorText = "Too many states!";
            break;
        }
    }

    // The cache holds exactly the intervals of this run.
    ReleaseStatesFrom(static_cast<std::size_t>(j));
    return result;
}

Extended Simulation::FindSteadyState(Extended QTarget, Extended VoutFixed)
{
    AddLog("goto steady state");

    Extended estimate = Params.Vin * 0.5L;
    Extended step = estimate / 5.0L;
    Extended prevStep = step;
    int count = 0;
    int zeroRounds = 0;
    const bool fixedMode = VoutFixed >= 0;
    const int maxRounds = fixedMode ? kFixedModeRounds : kSearchModeRounds;

    if (QTarget >= 0 && fixedMode)
        if (ShowMessage)
            ShowMessage("Not Implemented");

    for (;;) {
        if (fixedMode) {
            Params.Vout = VoutFixed;
            ++count;
            if (!RunPeriod())
                break;
        } else {
            // Move the output voltage towards the wanted output charge by
            // geometrically shrinking steps: up when the period delivered
            // too much, down otherwise.
            Params.Vout = estimate;
            if (!RunPeriod())
                break;
            const Extended q = QOut;
            if (q == 0) {
                step = -std::fabs(prevStep) * 0.5L;
                ++zeroRounds;
            } else if (q > QTarget) {
                step = Params.Vin * kFirstStepShare * ShrinkPower(count);
                prevStep = step;
                ++count;
            } else {
                step = -Params.Vin * kFirstStepShare * ShrinkPower(count);
                prevStep = step;
                ++count;
            }
            estimate = estimate + step;
        }

        // The next period starts where this one ended, with the magnetising
        // current lowered by its mean over the period.
        const Interval& last = *States.back();
        const Extended d = last.Duration();
        Start.I2 = last.I2(d);
        Start.Ih = last.Ih(d) - QRes / ((Params.Toff + Params.Ton) * 2.0L);
        Start.Vcres = last.VCres(d);

        if (estimate < 0)
            break;
        if (zeroRounds > 2 * maxRounds) {
            ErrorText = "Cannot find stationary state!";
            break;
        }
        if (count > maxRounds)
            break;
    }
    return estimate;
}

bool Simulation::EnsureState(int Index, TSwitchState Key)
{
    const auto index = static_cast<std::size_t>(Index);
    if (index >= States.size())
        States.resize(index + 1);
    else if (States[index] && !(States[index]->State == Key))
        Release(std::move(States[index]));

    // Both switches conducting is no real interval (and "i" marks none).
    if (Key.Q1 != smOff && Key.Q2 != smOff)
        return false;

    if (!States[index])
        States[index] = Acquire(Key);
    return true;
}

namespace {
// More than twice the intervals of a switching period.
constexpr std::size_t kMaxSpares = 32;
}  // namespace

void Simulation::Release(std::unique_ptr<Interval> Leaving)
{
    if (!Leaving || Spares.size() >= kMaxSpares)
        return;
    if (Leaving->ObservedBy)
        Leaving->ObservedBy->IntervalReleased(*Leaving);
    Spares.push_back(std::move(Leaving));
}

// A spare of this kind comes back as a new object would be: initial values
// zero, no follower. It keeps its characteristic roots, which belong to the
// parameters alone (and are recomputed when those changed). Spares seen by
// another observer than the present one are not reused.
std::unique_ptr<Interval> Simulation::Acquire(TSwitchState Key)
{
    for (auto it = Spares.rbegin(); it != Spares.rend(); ++it) {
        Interval& spare = **it;
        if (!(spare.State == Key) || spare.ObservedBy != Observer)
            continue;
        std::unique_ptr<Interval> reused = std::move(*it);
        Spares.erase(std::next(it).base());
        reused->TEnd = 0;
        reused->NextState.Init(true);
        reused->Vcres0 = reused->Vq2_0 = reused->Ih0 = reused->I2_0 = 0;
        reused->RectPositive = false;
        reused->TStart = 0;
        if (reused->ObservedBy)
            reused->ObservedBy->IntervalReused(*reused);
        return reused;
    }
    std::unique_ptr<Interval> made = MakeInterval(Key);
    if (Observer) {
        made->ObservedBy = Observer;
        Observer->IntervalCreated(*made);
    }
    return made;
}

std::unique_ptr<Interval> Simulation::MakeInterval(TSwitchState Key)
{
    if (Key.Rectifier)
        return std::make_unique<ConductingRectifierInterval>(*this, Key);
    return std::make_unique<OpenRectifierInterval>(*this, Key);
}

// Entries from Index on leave the cache, which then ends before Index.
void Simulation::ReleaseStatesFrom(std::size_t Index)
{
    for (std::size_t i = Index; i < States.size(); ++i)
        Release(std::move(States[i]));
    if (Index < States.size())
        States.resize(Index);
}

Simulation::TParkedRuns Simulation::ParkRuns()
{
    TParkedRuns parked;
    parked.States = std::move(States);
    parked.Spares = std::move(Spares);
    parked.Observer = Observer;
    States.clear();
    Spares.clear();
    Observer = nullptr;
    return parked;
}

void Simulation::UnparkRuns(TParkedRuns& Parked)
{
    // The runs in between had no observer, so their intervals hold nothing of it.
    States = std::move(Parked.States);
    Spares = std::move(Parked.Spares);
    Observer = Parked.Observer;
}

void Simulation::ClearStates()
{
    Log.clear();
    // Front to back, each object taking its attachment with it.
    for (auto& s : States)
        s.reset();
    States.clear();
    Spares.clear();
}

std::string Simulation::StateName(TSwitchState Key)
{
    if (Key.Q1 != smOff && Key.Q2 != smOff)
        return "i";
    std::string name;
    if (Key.Q1 == smDiode)
        name = "Qd1";
    else if (Key.Q1 != smOff)
        name = "Qc1";
    else if (Key.Q2 == smDiode)
        name = "Qd2";
    else if (Key.Q2 != smOff)
        name = "Qc2";
    else
        name = "0";
    if (Key.Rectifier)
        name += "_D";
    return name;
}

}  // namespace srccalc
