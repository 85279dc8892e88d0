// The driver of one period: the parameter test, then the chain of intervals
// from the start state to the period end, each started from its
// predecessor's end.
#include "period.h"

#include "conductingrectifier.h"
#include "floattext.h"
#include "intervalobserver.h"
#include "openrectifier.h"

#include <algorithm>
#include <cmath>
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
// More than twice the intervals of a switching period.
constexpr std::size_t kMaxSpares = 32;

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

// The floating midpoint sees Cq1 + Cq2 only, so one of them may be 0;
// R2 = 0 is the ideal transformer.
std::string ParameterFault(const CircuitParameters& p, const StartValues& Start)
{
    const auto fault = [](const char* Name, Extended v, const char* Rule) {
        return std::string(Name) + ": " + Rule + " (is " + FloatToString(v) + ")";
    };
    if (Unusable(p.Vin) || p.Vin < 0)
        return fault("Vin", p.Vin, "must be a number of 0 or more");
    if (Unusable(p.Vout) || p.Vout < 0)
        return fault("Vout", p.Vout, "must be a number of 0 or more");
    if (Unusable(Start.Vcres))
        return fault("start v_Cres", Start.Vcres, "must be a number");
    if (Unusable(Start.Ih))
        return fault("start i_h", Start.Ih, "must be a number");
    const struct {
        const char* Name;
        Extended Value;
    } positive[] = {{"Cres", p.Cres}, {"Ls1", p.Ls1}, {"Ls2", p.Ls2}, {"Lh", p.Lh}, {"Ton", p.Ton}, {"Toff", p.Toff}};
    for (const auto& v : positive)
        if (NotPositive(v.Value))
            return fault(v.Name, v.Value, "must be greater than 0");
    if (Unusable(p.Cq1) || p.Cq1 < 0)
        return fault("Cq1", p.Cq1, "must be a number of 0 or more");
    if (Unusable(p.Cq2) || p.Cq2 < 0)
        return fault("Cq2", p.Cq2, "must be a number of 0 or more");
    if (!(p.Cq1 + p.Cq2 > 0))
        return "Cq1 + Cq2: must be greater than 0";
    if (Unusable(p.R2) || p.R2 < 0)
        return fault("R2", p.R2, "must be a number of 0 or more");
    return {};
}

namespace {

// The tank oscillates fastest with the smallest inductance it can show
// (Ls1 with Lh || Ls2 while the rectifier conducts) and the smallest
// capacitance (Cres in series with Cq1 + Cq2 while the midpoint floats); a
// run may hold kChangesPerHalfCycle intervals per half cycle of that over
// the whole period, never fewer than kMinStatePositions, never more than
// kMaxStatePositions.
int MaxStatePosition(const CircuitParameters& p)
{
    const Extended L = p.Ls1 + p.Lh * p.Ls2 / (p.Lh + p.Ls2);
    const Extended Cq = p.Cq1 + p.Cq2;
    const Extended C = p.Cres * Cq / (p.Cres + Cq);
    const Extended halfCycle = std::numbers::pi_v<Extended> * std::sqrt(L * C);
    const Extended halfCycles = 2 * (p.Ton + p.Toff) / halfCycle;
    if (!(halfCycles * kChangesPerHalfCycle < kMaxStatePositions))
        return kMaxStatePositions;
    return std::max(kMinStatePositions, static_cast<int>(std::ceil(halfCycles)) * kChangesPerHalfCycle);
}

// The interval objects of one run in Into: those of the last run stay where
// their kind comes again at their position, the others wait as spares.
class TIntervalStore {
public:
    TIntervalStore(Period& Into, IntervalObserver* Observer) : Into(Into), Observer(Observer) {}

    // Makes position Index hold an interval of the kind Key; false when Key
    // is no real interval (both switches conducting, or the "i" marker).
    bool Ensure(std::size_t Index, TSwitchState Key)
    {
        auto& held = Into.Intervals;
        if (Index >= held.size())
            held.resize(Index + 1);
        else if (held[Index] && !(held[Index]->State == Key))
            Release(std::move(held[Index]));
        if (Key.Q1 != TSwitchMode::Off && Key.Q2 != TSwitchMode::Off)
            return false;
        if (!held[Index])
            held[Index] = Acquire(Key);
        return true;
    }

    // Positions from Index on leave the run, which then ends before Index.
    void ReleaseFrom(std::size_t Index)
    {
        auto& held = Into.Intervals;
        for (std::size_t i = Index; i < held.size(); ++i)
            Release(std::move(held[i]));
        if (Index < held.size())
            held.resize(Index);
    }

private:
    void Release(std::unique_ptr<Interval> Leaving)
    {
        if (!Leaving || Into.Spares.size() >= kMaxSpares)
            return;
        if (Leaving->ObservedBy)
            Leaving->ObservedBy->IntervalReleased(*Leaving);
        Into.Spares.push_back(std::move(Leaving));
    }

    // A spare of this kind comes back as a new object would be: initial
    // values zero, no follower. It keeps its characteristic roots, which
    // belong to the parameters alone (and are recomputed when those
    // changed). Spares seen by another observer than the present one are
    // not reused.
    std::unique_ptr<Interval> Acquire(TSwitchState Key)
    {
        auto& spares = Into.Spares;
        for (auto it = spares.rbegin(); it != spares.rend(); ++it) {
            Interval& spare = **it;
            if (!(spare.State == Key) || spare.ObservedBy != Observer)
                continue;
            std::unique_ptr<Interval> reused = std::move(*it);
            spares.erase(std::next(it).base());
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

    Period& Into;
    IntervalObserver* const Observer;
};

// Adds the interval's shares to the run sums; a maximum only grows by a
// strictly greater value.
void AddShares(Period& Into, const Interval& Calculated)
{
    const auto raise = [](Extended& maximum, Extended value) {
        if (value > maximum)
            maximum = value;
    };
    if (Calculated.TurnsOn) {
        raise(Into.VOnMax, Calculated.TurnOnVoltage);
        raise(Into.IOnMax, Calculated.SwitchCurrent);
    }
    if (Calculated.TurnsOff)
        raise(Into.IOffMax, Calculated.SwitchCurrent);
    if (Calculated.State.Rectifier)
        Into.QOut += Calculated.OutputCharge;
    Into.QRes += Calculated.MagnetisingCharge;
}

// True when the interval just calculated can be continued from: it found a
// solution and its end values are finite. Otherwise ErrorText says why.
bool CheckFinished(Period& Into, const Interval& Calculated)
{
    if (!Calculated.Failure.empty()) {
        Into.ErrorText = Calculated.Failure;
        return false;
    }
    const Extended d = Calculated.Duration();
    const Extended values[] = {Calculated.TEnd,     Calculated.Ih(d),   Calculated.I2(d),
                               Calculated.VCres(d), Calculated.VMid(d), Into.QRes,
                               Into.QOut};
    for (Extended v : values) {
        if (!std::isfinite(v)) {
            Into.ErrorText = "Values not finite at the end of state " + StateName(Calculated.State) +
                             " from t=" + FloatToString(Calculated.TStart) + " (numeric overflow)";
            return false;
        }
    }
    return true;
}

// Takes one interval from the budget; false when it is spent.
bool SpendInterval(const TRunOptions& Options)
{
    if (!Options.IntervalBudget)
        return true;
    long& budget = *Options.IntervalBudget;
    if (budget == 0)
        return false;
    if (budget > 0)
        --budget;
    return true;
}

}  // namespace

Period::~Period()
{
    // Front to back, each object taking its attachment with it.
    for (auto& i : Intervals)
        i.reset();
}

StartValues Period::EndState() const
{
    const Interval& last = *Intervals.back();
    const Extended d = last.Duration();
    return {last.VCres(d), last.Ih(d), last.I2(d)};
}

bool PlaceInterval(Period& Into, std::size_t Index, TSwitchState Key, IntervalObserver* Observer)
{
    return TIntervalStore(Into, Observer).Ensure(Index, Key);
}

std::unique_ptr<Interval> MakeInterval(TSwitchState Key)
{
    if (Key.Rectifier)
        return std::make_unique<ConductingRectifierInterval>(Key);
    return std::make_unique<OpenRectifierInterval>(Key);
}

namespace {

// The instant a run has reached once it computed the interval I.
Extended ReachedTime(const Interval& I)
{
    return I.TStart + I.Duration();
}

// The end of a run: Ton + Toff for the half period.
Extended RunEnd(const CircuitParameters& p, bool HalfPeriod)
{
    return HalfPeriod ? p.Toff + p.Ton : p.Toff + p.Ton + p.Ton + p.Toff;
}

// The loop's state after the intervals before position j: the instant they
// reached, the one it is compared with to find intervals of no duration, and
// how many of those came in a row.
struct TRunState {
    std::size_t j = 1;
    Extended t = 0;
    Extended prevEnd = 0;
    int zeroCount = 0;
};

// The intervals from position j >= 1 on, each from its predecessor's end,
// until the run reaches its end.
void RunOn(Period& Into, TIntervalStore& store, const TIntervalRun& run, const TRunOptions& Options, TRunState s)
{
    const CircuitParameters& Params = Into.Params;
    std::size_t j = s.j;
    Extended t = s.t;
    Extended prevEnd = s.prevEnd;
    int zeroCount = s.zeroCount;
    const Extended periodEnd = RunEnd(Params, Options.HalfPeriod);
    const auto maxPosition = static_cast<std::size_t>(MaxStatePosition(Params));
    while (t < periodEnd) {
        const Interval& prev = *Into.Intervals[j - 1];
        if (!store.Ensure(j, prev.NextState)) {
            Into.ErrorText = "A state (" + StateName(prev.State) + ", @Vcres_0 = " + FloatToString(prev.Vcres0) +
                             ") has no follower (nextState = none)";
            break;
        }
        if (j >= kMinStatePositions && !SpendInterval(Options)) {
            Into.ErrorText = "Interval budget spent!";
            break;
        }
        Interval& current = *Into.Intervals[j];
        current.Calculate(&prev, run);
        AddShares(Into, current);
        if (!CheckFinished(Into, current))
            break;
        t = ReachedTime(current);

        if (t == prevEnd)
            ++zeroCount;
        else
            zeroCount = 0;
        if (zeroCount > kMaxZeroDurationRepeats) {
            Into.ErrorText = "Zero Duration Loop detected!";
            break;
        }

        prevEnd = t;
        ++j;
        if (j > maxPosition) {
            Into.ErrorText = "Too many states!";
            Into.CutAtLimit = true;
            break;
        }
    }

    // The storage holds exactly the intervals of this run.
    store.ReleaseFrom(j);
}

}  // namespace

bool RunPeriod(const CircuitParameters& Params, const StartValues& Start, Period& Into, const TRunOptions& Options)
{
    if (Options.Log)
        Options.Log->push_back(" period   Vin=" + FloatToString(Params.Vin) + "   Vout=" + FloatToString(Params.Vout));

    Into.Params = Params;
    Into.Start = Start;
    Into.ErrorText.clear();
    Into.Refused = Into.CutAtLimit = false;
    Into.QOut = Into.QRes = Into.VOnMax = Into.IOnMax = Into.IOffMax = 0;
    TIntervalStore store(Into, Options.Observer);

    Into.ErrorText = ParameterFault(Params, Start);
    if (!Into.ErrorText.empty()) {
        Into.Refused = true;
        store.ReleaseFrom(0);
        return false;
    }

    const TIntervalRun run{Into.Params, Into.Start, Options.Log};
    // Every period starts with Q1 closed; the rectifier conducts when the
    // secondary carries current.
    const TSwitchState first{TSwitchMode::Closed, TSwitchMode::Off, Start.I2 != 0};
    store.Ensure(0, first);
    Into.Intervals[0]->Calculate(nullptr, run);
    AddShares(Into, *Into.Intervals[0]);
    if (!CheckFinished(Into, *Into.Intervals[0])) {
        store.ReleaseFrom(0);
        return false;
    }

    RunOn(Into, store, run, Options, {1, ReachedTime(*Into.Intervals[0]), 0, 0});
    return Into.Ok();
}

bool CompletePeriod(Period& Into, const TRunOptions& Options)
{
    const std::size_t n = Into.Intervals.size();
    if (!Into.Ok() || n == 0 || !(ReachedTime(*Into.Intervals[n - 1]) >= RunEnd(Into.Params, true)))
        return false;
    // The loop's state at the run's end, as the loop left it.
    TRunState state{n, ReachedTime(*Into.Intervals[0]), 0, 0};
    for (std::size_t j = 1; j < n; ++j) {
        state.prevEnd = j == 1 ? 0 : state.t;
        state.t = ReachedTime(*Into.Intervals[j]);
        state.zeroCount = state.t == state.prevEnd ? state.zeroCount + 1 : 0;
    }
    state.prevEnd = n == 1 ? 0 : state.t;
    TIntervalStore store(Into, Options.Observer);
    TRunOptions whole = Options;
    whole.HalfPeriod = false;
    const TIntervalRun run{Into.Params, Into.Start, Options.Log};
    RunOn(Into, store, run, whole, state);
    return Into.Ok();
}

bool FirstHalf(const Period& Whole, THalfOfPeriod& Out)
{
    if (!Whole.Ok())
        return false;
    const Extended halfEnd = RunEnd(Whole.Params, true);
    Extended qOut = 0;
    for (std::size_t j = 0; j < Whole.Intervals.size(); ++j) {
        const Interval& I = *Whole.Intervals[j];
        if (I.State.Rectifier)
            qOut += I.OutputCharge;
        if (ReachedTime(I) >= halfEnd) {
            const Extended d = I.Duration();
            Out.Intervals = j + 1;
            Out.End = {I.VCres(d), I.Ih(d), I.I2(d)};
            Out.QOut = qOut;
            return true;
        }
    }
    return false;
}

Period RunPeriod(const CircuitParameters& Params, const StartValues& Start, const TRunOptions& Options)
{
    Period run;
    RunPeriod(Params, Start, run, Options);
    return run;
}

}  // namespace srccalc
