// One interval of a simulation run: a fixed conduction state of Q1, Q2 and
// the output rectifier, solved in closed form from the end values of its
// predecessor.
#pragma once

#include "circuit.h"
#include "extended.h"
#include "switchstate.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace srccalc {

class IntervalObserver;
class IntervalAttachment;
class TEventSearch;
class TRealEventSearch;
struct TEventWave;
struct TRealEventWave;

// Times passed to the waveform operations are measured from TStart.
//
// Circuit (all secondary quantities referred to the primary): the midpoint
// drives Ls1 and Cres into the transformer, Lh in parallel with the branch
// Ls2 - R2 - rectifier (clamped to +-Vout while it conducts).
// i_1 = i_h + i_2*; positive i_1 leaves the midpoint and charges Cres.
//
// What a run hands every interval it calculates.
struct TIntervalRun {
    const CircuitParameters& Params;
    const StartValues& Start;       // the run's start, taken by its first interval
    std::vector<std::string>* Log;  // null: no log
};

// One mode exp(s·t) of an interval's solution, s = Real + i·Imag (1/s); a
// complex pair is given once, with Imag > 0.
struct TModeRate {
    Extended Real = 0;
    Extended Imag = 0;
};
// The modes every waveform of an interval is made of, besides a constant
// and, where a rate is zero, a ramp; unused entries are zero.
using TModeRates = std::array<TModeRate, 3>;

// An interval holds a copy of the parameters it was calculated with, and its
// own shares of the run sums; the run adds them up.
class Interval {
public:
    virtual ~Interval();
    Interval(const Interval&) = delete;
    Interval& operator=(const Interval&) = delete;

    Extended TEnd = 0;         // absolute end time
    TSwitchState NextState;    // key of the follower; "i" = none
    const TSwitchState State;  // own key, fixed for life
    Extended Vcres0 = 0;       // v_Cres at TStart
    Extended Vq2_0 = 0;        // v_mid (voltage across Q2) at TStart
    Extended Ih0 = 0;          // i_h at TStart
    Extended I2_0 = 0;         // i_2* at TStart
    bool RectPositive = false; // rectifier clamps the branch at +Vout (else -Vout)
    Extended TStart = 0;       // absolute start time

    // The parameters of the run that calculated it (or, for a closed form
    // alone, set by the caller).
    CircuitParameters Params;

    // Its shares of the run sums: the magnitude of the integral of i_2*
    // (conducting rectifier only) and the integral of i_h with sign (A·s).
    Extended OutputCharge = 0;
    Extended MagnetisingCharge = 0;
    // A switch turning on at its start (midpoint voltage TurnOnVoltage from
    // the closing switch's rail) or off, with the switch current then.
    bool TurnsOn = false, TurnsOff = false;
    Extended TurnOnVoltage = 0, SwitchCurrent = 0;
    // Why Calculate or SolveClosedForm found no solution; "" when it did.
    std::string Failure;

    // What the observer that saw this interval made keeps with it (the plot
    // pieces), destroyed with the interval; null without one.
    std::unique_ptr<IntervalAttachment> Attachment;
    // The observer told of this interval's life; null when it had none.
    IntervalObserver* ObservedBy = nullptr;

    Extended Duration() const { return TEnd - TStart; }

    // Takes the run's parameters and the initial values from Prev (null:
    // the run's start values), notes the switching stresses and logs the
    // interval. Subclasses call it first, then solve their interval, set
    // TEnd, NextState and their charges, and let go of the log.
    virtual void Calculate(const Interval* Prev, const TIntervalRun& Run);

    virtual Extended Ih(Extended t) const = 0;
    virtual Extended I2(Extended t) const = 0;
    virtual Extended VLh(Extended t) const = 0;
    virtual Extended VMid(Extended t) const = 0;
    virtual Extended VCres(Extended t) const = 0;

    // Integral of i_2* from TStart to TStart + t, with its sign (A·s).
    virtual Extended SecondaryCharge(Extended t) const = 0;

    // The closed form alone from the start values as they stand (Vcres0,
    // Vq2_0 with the rail where a switch or diode clamps, Ih0, I2_0,
    // RectPositive) and Params as they stand: no end search, no run sums,
    // TStart and TEnd kept. The interval is affine in its start values and
    // in Vin and V'out, so its state-transition matrix is this form
    // evaluated from unit start states. False (Failure set) when the
    // parameters give no solution.
    virtual bool SolveClosedForm() = 0;

    // The rates of the modes of the solution as it stands: how fast its
    // waveforms may turn or fade, for a caller that samples or integrates
    // them.
    virtual TModeRates ModeRates() const = 0;

    Extended I1(Extended t) const { return Ih(t) + I2(t); }
    Extended ISec(Extended t) const;

    // While one exists, the interval computes its waveforms without keeping
    // the instants asked for: for a caller that asks for each instant once
    // (the operating point's integrals, up to some 260,000 instants in an
    // interval of thousands of panels), where keeping them cost more than
    // computing them. The plot's instants are kept as before.
    class TInstantsAskedOnce {
    public:
        explicit TInstantsAskedOnce(const Interval& Of) : of_(Of), was_(Of.keepInstants_) { of_.keepInstants_ = false; }
        ~TInstantsAskedOnce() { of_.keepInstants_ = was_; }
        TInstantsAskedOnce(const TInstantsAskedOnce&) = delete;
        TInstantsAskedOnce& operator=(const TInstantsAskedOnce&) = delete;

    private:
        const Interval& of_;
        const bool was_;
    };

protected:
    explicit Interval(TSwitchState Key);

    // The run's log while Calculate runs; null otherwise or without a log.
    std::vector<std::string>* Log = nullptr;

    // TEnd and NextState are final: the observer may show the end.
    void Finished();

    // Size of the floating midpoint's voltage, against which its reaching a
    // rail is decided: the bus voltage, or the swing Swing of v_mid where
    // there is no bus voltage and no start voltage.
    Extended MidpointScale(Extended Swing) const;

    // The first instant in what is left of the interval, (0, TEnd - TStart],
    // at which h reaches its level; a search that gives up sets Failure,
    // which ends the run.
    Extended FirstEvent(TEventSearch& Search, const TEventWave& h);
    Extended FirstEvent(const TRealEventSearch& Search, const TRealEventWave& h) const;

    // Whether the instants asked for now may be kept (see TInstantsAskedOnce).
    bool KeepsInstants() const { return keepInstants_; }

private:
    mutable bool keepInstants_ = true;
};

}  // namespace srccalc
