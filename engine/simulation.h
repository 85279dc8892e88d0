// One simulation of the half-bridge: its parameter set and start values, the
// interval objects of its last run (and their spares), the run's results, the
// log and the error text. Simulations share nothing: each may run on its own
// thread.
#pragma once

#include "extended.h"
#include "interval.h"
#include "switchstate.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace srccalc {

class IntervalObserver;

// Scheduled gate command of the fixed switching pattern.
enum TSwitchAction { saQ1Open = 0, saQ1Close = 1, saQ2Open = 2, saQ2Close = 3 };

// The circuit's elements and its switching timing (SI units, all secondary
// quantities referred to the primary).
struct CircuitParameters {
    Extended Vin = 0, Vout = 0;
    Extended Cq1 = 1.0L, Cq2 = 1.0L, Cres = 1.0L, Ls1 = 1.0L, Lh = 1.0L, Ls2 = 1.0L, R2 = 1.0L;
    Extended Ton = 0.1L, Toff = 0.1L;
    Extended Ratio = 1.0L;  // turns ratio ü; never touched by ResetParams
};

// The state a run starts from at t = 0: v_Cres (V), i_h and i_2* (A).
struct StartValues {
    Extended Vcres = 0, Ih = 0, I2 = 0;
};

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

    // --- Told of every interval object made from now on (the window's plot);
    // null runs without. Set it before the first run and clear the intervals
    // (ClearStates) before the observer goes. ---
    IntervalObserver* Observer = nullptr;

    // --- Interval cache: one object per position of the last run ---
    std::vector<std::unique_ptr<Interval>> States;
    const std::vector<std::unique_ptr<Interval>>& Intervals() const { return States; }

    // --- Results of the last run ---
    Extended QRes = 0;  // integral of i_h over the run, with sign
    Extended QOut = 0;  // sum of |integral of i_2*| over conducting intervals
    Extended VOnMax = 0, IOnMax = 0, IOffMax = 0;  // switching stresses
    bool ParamsInvalid = false;                    // a run reset a rejected parameter set
    std::string ErrorText;                         // message of the last failed run, "" if none
    // The start values the last run began with (after its parameter test)
    // and the number of runs since the caller last cleared the count: what
    // a check of the shown period needs to know about it.
    StartValues RunStart;
    long PeriodCount = 0;
    // Intervals the runs may still compute beyond the 100th of a period,
    // each lowering it by one; a run that finds it spent ends with an error.
    // Negative: no bound. (A steady state repeats periods by the hundred,
    // and a period may hold thousands of intervals where the tank rings
    // many times in it: a caller bounds the time such periods take.)
    long IntervalBudget = -1;
    // RunPeriod ends at Ton + Toff instead of the period end: the half-period
    // map of the periodic solve. Off everywhere else.
    bool HalfPeriod = false;
    // Spectral radius of the period map's Jacobian at the last orbit the
    // periodic solve found; NaN before the first solve or after a failed one.
    Extended OrbitContraction = NaNValue();

    // --- Simulation log (UTF-8 lines) ---
    std::vector<std::string> Log;
    bool LogEnabled = false;

    // Tells the user something that is no run's error (the window shows a
    // message box); by default the text goes to standard error.
    std::function<void(const std::string&)> ShowMessage;

    // Set by an interval's Calculate when it cannot produce a solution; the
    // driver checks it after every Calculate and ends the run with it.
    std::string CalcFailure;

    // --- Driver ---
    void EngineInit();
    void ResetParams();
    void ClearStates();
    void AddLog(const std::string& Line);
    TSwitchAction NextSwitchAction(Extended& TNext, Extended T0);
    bool RunPeriod();
    Extended FindSteadyState(Extended QTarget, Extended VoutFixed);

    // --- Interval cache ---
    bool EnsureState(int Index, TSwitchState Key);

    // The intervals on show and their spares, set aside with the observer
    // while other runs use the simulation without it (a check that must leave
    // the plot exactly as it was), and put back; the intervals of the runs in
    // between are destroyed.
    struct TParkedRuns {
        std::vector<std::unique_ptr<Interval>> States, Spares;
        IntervalObserver* Observer = nullptr;
    };
    TParkedRuns ParkRuns();
    void UnparkRuns(TParkedRuns& Parked);
    static std::string StateName(TSwitchState Key);

    // A new interval object of the kind Key, outside the cache and seen by
    // no observer.
    std::unique_ptr<Interval> MakeInterval(TSwitchState Key);

private:
    // Intervals the cache no longer holds, kept for a later position of the
    // same kind instead of being destroyed: a steady-state search shifts its
    // intervals between positions from one period to the next, and a new
    // object would make its observer build its attachment anew.
    std::vector<std::unique_ptr<Interval>> Spares;
    void Release(std::unique_ptr<Interval> Leaving);
    std::unique_ptr<Interval> Acquire(TSwitchState Key);
    void ReleaseStatesFrom(std::size_t Index);

    void TestParams();
    // The last position a run may fill with an interval.
    int MaxStatePosition() const;
    bool CheckFinished(const Interval& Calculated);
    // Takes one interval from IntervalBudget; false with ErrorText when it is spent.
    bool SpendInterval();
};

}  // namespace srccalc
