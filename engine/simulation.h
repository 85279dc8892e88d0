// The engine object of a view: a parameter set, the start values of its next
// run, the period on show (the last run's value) with its log and error
// text, and the period-by-period search on them. The periodic solves and
// every figure work on Period values (period.h); this object only holds
// what a view shows. Simulations share nothing: each may run on its own
// thread.
#pragma once

#include "circuit.h"
#include "extended.h"
#include "interval.h"
#include "period.h"
#include "switchstate.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace srccalc {

class IntervalObserver;

class Simulation {
public:
    Simulation();
    ~Simulation();
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    // --- Parameter set and the start values of the next run; FindSteadyState
    // carries a period's end values over into Start ---
    CircuitParameters Params;
    StartValues Start;

    // --- Told of every interval object its runs make (the window's plot);
    // null runs without. Set it before the first run and clear the intervals
    // (ClearStates) before the observer goes. ---
    IntervalObserver* Observer = nullptr;

    // --- The period on show: the last run's, or one a caller put here ---
    Period Shown;
    const std::vector<std::unique_ptr<Interval>>& Intervals() const { return Shown.Intervals; }

    // The parameter set is no set the engine runs (its last run was refused
    // for it, or a caller found it so).
    bool ParamsInvalid = false;
    std::string ErrorText;  // message of the last failed operation, "" if none

    // --- Simulation log (UTF-8 lines) ---
    std::vector<std::string> Log;
    bool LogEnabled = false;

    // Tells the user something that is no run's error (the window shows a
    // message box); by default the text goes to standard error.
    std::function<void(const std::string&)> ShowMessage;

    // --- Driver ---
    void EngineInit();
    void ClearStates();
    void AddLog(const std::string& Line);
    // The options of this object's runs: its log and observer, and the
    // caller's bound on their intervals (TRunOptions::IntervalBudget; null:
    // none).
    TRunOptions RunOptions(long* IntervalBudget = nullptr);
    // One period of Params from Start into Shown; false with ErrorText.
    bool RunPeriod(long* IntervalBudget = nullptr);
    // Shows a period computed elsewhere (its intervals become Shown's).
    void Show(Period&& Computed);

    // What the period-by-period search ended with.
    struct TSearch {
        // The output voltage it ended at; NaN where it broke off (ErrorText
        // says why).
        Extended Vout = NaNValue();
        long Periods = 0;  // periods it ran
    };
    // The search from Start: with QTarget >= 0 the output voltage that
    // carries that output charge per period, else periods at VoutFixed.
    // Its runs spend IntervalBudget (null: no bound).
    TSearch FindSteadyState(Extended QTarget, Extended VoutFixed, long* IntervalBudget = nullptr);
    // Position Index of the period on show holds an interval of the kind
    // Key (PlaceInterval with this object's observer).
    bool EnsureState(int Index, TSwitchState Key)
    {
        return PlaceInterval(Shown, static_cast<std::size_t>(Index), Key, Observer);
    }

    static std::string StateName(TSwitchState Key) { return srccalc::StateName(Key); }
};

}  // namespace srccalc
