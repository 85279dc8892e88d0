// The view's engine object: its runs of one period, the repetition to the
// steady state and the search of the output voltage for a wanted output
// charge.
#include "simulation.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace srccalc {

namespace {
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
    Shown = Period{};
    ErrorText.clear();
    Log.clear();
    LogEnabled = false;
    // No set until a caller gives its own (the turns ratio stays): every
    // value the no-value marker, so a run before then is refused with the
    // field it lacks instead of running some stand-in set.
    const Extended ratio = Params.Ratio;
    const Extended none = NaNValue();
    Params = CircuitParameters{none, none, none, none, none, none, none, none, none, none, none, ratio};
    Start = StartValues{};
    ParamsInvalid = true;
}

void Simulation::AddLog(const std::string& Line)
{
    if (LogEnabled)
        Log.push_back(Line);
}

TRunOptions Simulation::RunOptions(long* IntervalBudget)
{
    TRunOptions options;
    options.IntervalBudget = IntervalBudget;
    options.Log = LogEnabled ? &Log : nullptr;
    options.Observer = Observer;
    return options;
}

bool Simulation::RunPeriod(long* IntervalBudget)
{
    const bool ran = srccalc::RunPeriod(Params, Start, Shown, RunOptions(IntervalBudget));
    ErrorText = Shown.ErrorText;
    if (Shown.Refused)
        ParamsInvalid = true;
    return ran;
}

void Simulation::Show(Period&& Computed)
{
    Shown = std::move(Computed);
    ErrorText = Shown.ErrorText;
}

Simulation::TSearch Simulation::FindSteadyState(Extended QTarget, Extended VoutFixed, long* IntervalBudget)
{
    TSearch search;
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
            ++search.Periods;
            if (!RunPeriod(IntervalBudget) && !Shown.CutAtLimit)
                break;
        } else {
            // Move the output voltage towards the wanted output charge by
            // geometrically shrinking steps: up when the period delivered
            // too much, down otherwise.
            Params.Vout = estimate;
            ++search.Periods;
            if (!RunPeriod(IntervalBudget) && !Shown.CutAtLimit)
                break;
            const Extended q = Shown.QOut;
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
        // current lowered by its mean over the period. (A period cut at the
        // interval limit carries the search on from where it stopped.)
        const Interval& last = *Shown.Intervals.back();
        const Extended d = last.Duration();
        Start.I2 = last.I2(d);
        Start.Ih = last.Ih(d) - Shown.QRes / Params.SwitchingPeriod();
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
    // A search that broke off has no estimate: the text says why.
    if (ErrorText.empty())
        search.Vout = estimate;
    return search;
}

void Simulation::ClearStates()
{
    Log.clear();
    Shown = Period{};
}

}  // namespace srccalc
