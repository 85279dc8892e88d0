// One switching period of the half bridge as a value: the parameters and the
// start state it ran from, its intervals' solutions, its run sums and, where
// it broke, why. A period is a function of (parameters, start state) alone;
// nothing of one run leaks into the next but the interval objects a reused
// Period lends it as storage.
#pragma once

#include "circuit.h"
#include "interval.h"

#include <memory>
#include <string>
#include <vector>

namespace srccalc {

class IntervalObserver;

// How one run is bounded and whom it tells.
struct TRunOptions {
    // End at Ton + Toff instead of the period end: the half-period map of
    // the periodic solve.
    bool HalfPeriod = false;
    // Intervals the runs sharing it may still compute beyond the 100th of a
    // period, each lowering it by one; a run that finds it spent ends with
    // an error. Null: no bound. (A steady state repeats periods by the
    // hundred, and a period may hold thousands of intervals where the tank
    // rings many times in it: a caller bounds the time such periods take.)
    long* IntervalBudget = nullptr;
    // Takes the run's log lines; null: no log.
    std::vector<std::string>* Log = nullptr;
    // Told of every interval object the run makes or takes from storage
    // (the window's plot); null runs without.
    IntervalObserver* Observer = nullptr;
};

class Period {
public:
    Period() = default;
    ~Period();
    Period(Period&&) noexcept = default;
    Period& operator=(Period&&) noexcept = default;
    Period(const Period&) = delete;
    Period& operator=(const Period&) = delete;

    CircuitParameters Params;  // what it ran with
    StartValues Start;         // the state at t = 0
    std::vector<std::unique_ptr<Interval>> Intervals;

    // Run sums.
    Extended QRes = 0;  // integral of i_h over the run, with sign (A·s)
    Extended QOut = 0;  // sum of |integral of i_2*| over conducting intervals (C)
    Extended VOnMax = 0, IOnMax = 0, IOffMax = 0;  // switching stresses

    // Why the run broke, "" when it reached its end. Its intervals are those
    // computed up to there.
    std::string ErrorText;
    // The parameters or the start state are no set the circuit can run (no
    // interval was computed).
    bool Refused = false;
    // The run held as many intervals as a period may and stopped short of
    // its end ("Too many states!").
    bool CutAtLimit = false;

    bool Ok() const { return ErrorText.empty(); }
    // The state at the end of its last interval. Precondition: an interval.
    StartValues EndState() const;

    // Intervals of earlier runs, kept as storage for later positions of the
    // same kind instead of being destroyed: a search shifts its intervals
    // between positions from one period to the next, and a new object would
    // make an observer build its attachment anew.
    std::vector<std::unique_ptr<Interval>> Spares;
};

// Why the circuit cannot run the set Params from Start ("Lh: must be
// greater than 0 (is -0.001)"), "" when it can: what a run refuses.
std::string ParameterFault(const CircuitParameters& Params, const StartValues& Start);

// One period (or, with Options.HalfPeriod, its first half) of the circuit
// Params from the state Start, written into Into, whose interval objects the
// run reuses. True when it reached its end; false with Into.ErrorText set.
bool RunPeriod(const CircuitParameters& Params, const StartValues& Start, Period& Into,
               const TRunOptions& Options = {});
Period RunPeriod(const CircuitParameters& Params, const StartValues& Start, const TRunOptions& Options = {});

// Carries a run of the first half period (Into, which reached its end) on to
// the end of the whole period: the same intervals and run sums, bit for bit,
// as a whole-period run from its start, without computing the first half
// again. False with Into.ErrorText set where the whole run breaks (or, with
// Into unchanged, where Into is no first half that reached its end).
// Options.HalfPeriod is not read.
bool CompletePeriod(Period& Into, const TRunOptions& Options = {});

// The run of the first half period from a whole period's parameters and
// start state, read off the whole period, whose first intervals are that
// run's bit for bit: how many they are, the state at their end and their
// output charge.
struct THalfOfPeriod {
    std::size_t Intervals = 0;
    StartValues End;
    Extended QOut = 0;
};
// False where Whole broke before its half.
bool FirstHalf(const Period& Whole, THalfOfPeriod& Out);

// Makes position Index of Into hold an interval of the kind Key, as a run
// does: the one there stays if it is of that kind, else it waits as a spare
// and a spare of that kind seen by Observer (or a new object) takes its
// place. False when Key is no real interval (both switches conducting, or
// the "i" marker).
bool PlaceInterval(Period& Into, std::size_t Index, TSwitchState Key, IntervalObserver* Observer);

// A new interval object of the kind Key, seen by no observer.
std::unique_ptr<Interval> MakeInterval(TSwitchState Key);

}  // namespace srccalc
