// The calculator without its window: the inputs as typed, their reading
// into the circuit's parameters with the errors named by field, the derived
// parameters, and the runs of the views from explicit start values. It knows
// no widget; the window and the batch mode both sit on it.
#pragma once

#include "countlimits.h"
#include "lossfields.h"
#include "losses.h"
#include "operatingpoint.h"
#include "numbertype.h"
#include "steadystate.h"
#include "stopwatch.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <limits>
#include <vector>

namespace srccalc {

struct TParameterSet;

// One quantity as the user typed it.
struct TTypedValue {
    QString Text;
    // Typed on the secondary side: read with ü to the primary-referred value
    // (Ls2 and R2 times ü², Vout times ü, Iout over ü).
    bool Secondary = false;
    // A field the program fills: empty, it holds no result, which is no error.
    bool Result = false;
};

// The inputs as the fields and the parameter file hold them: texts as typed
// and the switches that couple them.
struct TCalculatorInputs {
    TTypedValue Vin, Cq1, Cq2, Cres, Ls1, Ratio, Lh, Ls2, R2, Iout, Vout, Vf, Ton, Toff;
    QString Steps;
    bool Cq2FollowsCq1 = true;
    bool Ls2FollowsLs1 = false;
    bool CresFollowsTiming = false;
    std::int32_t Resonance = 50;  // Cres's resonance setting, 0 .. 100
    TLossTexts Losses;            // empty: the term is left out
};

// The values an input may take: above Low (or from Low on, when
// LowIncluded) and up to High. High is never beyond the double range, so a
// value the engine could not hold in a double is out of every range.
struct TInputRange {
    Extended Low = 0;
    bool LowIncluded = false;
    Extended High = std::numeric_limits<double>::max();
    bool WholeNumber = false;

    bool Contains(Extended Value) const;
    // "must be greater than 0", "must be 0 or greater", "must be a whole
    // number from 0 to 10000"; the upper bound is named only where a
    // value met it.
    QString Text(bool NameHigh = false) const;
};

// The valid range of an input by its name in the parameter file ("Vin",
// "u", "Steps", ...), or nullptr for a name without one. One table serves
// the model's check before every run, the fields' tooltips and the notice.
const TInputRange* InputRangeOf(const QString& Name);

// An input that cannot be used: the field by its name in the parameter file
// ("Vin", "u", "Ls2", ...), the side it was typed on, and why. OutOfRange
// marks a value that was read but lies outside its range.
struct TInputError {
    QString Name;
    bool Secondary = false;
    QString Reason;
    bool OutOfRange = false;
    // In a field the program fills (the result of the other given
    // quantity): marked, but no input of a run.
    bool OfResult = false;

    // "Lh: must be greater than 0", "R2 (secondary side): ..."
    QString Text() const;
};

// What the inputs give, primary-referred, SI units. An unreadable value is
// NaNValue(); Steps is 0 then.
struct TCalculatorParams {
    Extended Vin = 0, Cq1 = 0, Cq2 = 0, Cres = 0, Ls1 = 0, Ls2 = 0, Lh = 0, R2 = 0;
    // ü; 1 when unreadable, so that the conversions still work.
    Extended Ratio = 1;
    Extended Iout = 0;       // I'out, A
    Extended VoutGiven = 0;  // V'out behind the rectifier as given, V
    // Forward drop of one rectifier diode, V, secondary side; NaNValue() also
    // for a negative drop, which is no diode's.
    Extended Vf = 0;
    // The engine's clamp of the secondary branch: V'out + ü·2·Vf, V;
    // NaNValue() without a usable Vf.
    Extended VoutClamp = 0;
    Extended Ton = 0, Toff = 0;
    std::int32_t Steps = 0;
    // The loss inputs; an empty, unreadable or out-of-range one leaves its
    // term out (the last two are errors).
    TLossInputs Losses;
    // In the parameter file's order of the fields.
    std::vector<TInputError> Errors;

    // The names of the unusable inputs, in the parameter file's order.
    QStringList ErrorNames() const;
    bool HasError(const QString& Name) const;
    // True when an input the runs take is unusable: no view runs then.
    bool Refused() const;
    // True when a field's text is no number at all (not merely out of its
    // range): the field itself is marked, no notice is needed.
    bool Unreadable() const;
    // The errors of the values out of range, "Lh: must be greater than 0",
    // and of all inputs the runs take, joined by "; ".
    QString RangeNotice() const;
    QString ErrorText() const;
};

// The start of the engine's first interval: Cres's voltage, V, and the
// magnetising and secondary currents, A.
using TStartValues = srccalc::StartValues;

// What a view runs: one period from the start-up state, the steady state,
// or the steady states of a load sweep.
enum class TCalculatorView { Startup, Steady, LossSweep };

struct TViewRequest {
    TCalculatorView View = TCalculatorView::Steady;
    bool CurrentGiven = true;  // I'out given, V'out searched; else V'out given
    bool ExactSteady = true;  // the exact periodic orbit; false: the period runs, checked by it
    // The error of a load that no steady state delivers, in the user's words.
    QString NoSteadyStateText;
};

// One load point of the sweep; NaNValue() for the figures of a refused point.
struct TSweepPoint {
    Extended Iout = 0;        // I'out, A
    Extended Vout = 0;        // V'out behind the rectifier, V
    Extended VOnMax = 0;      // largest switch voltage at turn-on, V
    Extended IOnMax = 0;      // largest switch current at turn-on, A
    Extended IOffMax = 0;     // largest switch current at turn-off, A
    // The point's loss budget when a loss input is set (invalid otherwise).
    TLossBudget Losses;
};

// What a view's runs give besides the engine's intervals and results.
struct TViewResult {
    // The output voltage that the steady view searched for the given current,
    // V (the engine's clamp); NaNValue() when the view searched none or found
    // no steady state, which NoSteadyState tells.
    Extended VoutEstimate = NaNValue();
    Extended VoutBehind = NaNValue();  // the same behind the rectifier, V
    bool NoSteadyState = false;
    // q_out/T of the period shown with the output voltage given, A.
    Extended IoutDelivered = NaNValue();
    // How the steady state of the steady view (the last point of a sweep)
    // was found, and the view's first notice about it.
    TSteadyFigures SteadyFigures;
    bool SteadyShown = false;
    // How the shown period was found where that needs saying (neutral
    // information, not a failure: failures are the engine's error text).
    QString SteadyNotice;
    QString SteadyMethod;         // the same in a few words, with SteadyNotice
    bool SteadyUndamped = false;  // no load: the rectifier blocks the whole period
    std::vector<TSweepPoint> Sweep;
    bool SweepSkipped = false;  // fewer than one step: nothing ran
    // An input unreadable or out of its range: no run, the engine's error
    // text names the inputs.
    bool InputsRefused = false;
    TStopwatch Simulation;      // wall time of the engine runs
};

class TCalculator {
public:

    // Reads the inputs and checks each against its range.
    static TCalculatorParams Read(const TCalculatorInputs& Inputs);
    // The inputs a parameter file holds, primary-referred as it stores them:
    // what the window reads after loading it with the primary-referred
    // fields shown. The resonance setting is held to 0 .. 100 as the
    // window's slider holds it.
    static TCalculatorInputs FromParameterSet(const TParameterSet& Set);
    // ü as Read reads it: 1 when unreadable, so that the conversions still work.
    static Extended ReadRatio(const TTypedValue& Ratio);

    // The bridge's two forward drops referred to the primary, ü·2·Vf, V.
    static Extended RectifierDrop(Extended Ratio, Extended Vf);
    // T = 2·(Ton + Toff), s.
    static Extended SwitchingPeriod(Extended Ton, Extended Toff);

    // Start values of every recompute and of every steady-state point, so
    // that the same inputs give the same point whatever ran before.
    static TStartValues RecomputeStart();
    // Start-up: no current, Cres charged to half the bus voltage.
    static TStartValues StartupStart(Extended Vin);

    // Hands the parameters to the simulation, with RecomputeStart(), and
    // clears its range flag.
    static void ApplyToEngine(srccalc::Simulation& Sim, const TCalculatorParams& Params);
    static void ApplyStartValues(srccalc::Simulation& Sim, const TStartValues& Start);

    // One period of the start-up view from Start.
    static void RunStartup(srccalc::Simulation& Sim, const TStartValues& Start);
    // One steady state from Start: for the output charge QTarget per period
    // (VoutGiven < 0), or at the output voltage VoutGiven (QTarget < 0).
    // ClampFloor >= 0: the lowest clamp that is an answer (the diodes'
    // drop), where a refused load's largest current is sought.
    static TSteadyOutcome RunSteadyPoint(srccalc::Simulation& Sim, const TStartValues& Start, Extended QTarget,
                                         Extended VoutGiven, bool Exact, Extended ClampFloor = -1);

    // The runs of a view at the engine's parameters (ApplyToEngine), each
    // from its explicit start values: the start-up view from StartupStart,
    // every steady state from RecomputeStart. Params gives I'out, Vf and
    // the sweep's steps.
    static TViewResult RunView(srccalc::Simulation& Sim, const TCalculatorParams& Params, const TViewRequest& Request);

    // What the period of the last run does, with the reason when it has no
    // figures: none for the load sweep (TimeView false), none for a parameter
    // set the engine refused or a Vf that is no forward drop.
    static TOperatingPoint OperatingPoint(const srccalc::Simulation& Sim, bool TimeView, Extended Vf);

    // The loss budget of the last run's period with Point its operating
    // point; invalid, with the reason, when no loss input is set.
    static TLossBudget LossBudget(const srccalc::Simulation& Sim, const TCalculatorParams& Params,
                                  const TOperatingPoint& Point);

    // The budget of a sweep point at the load current I'out = I, A; invalid
    // when the period shown does not deliver that current.
    static TLossBudget SweepLossBudget(const srccalc::Simulation& Sim, const TCalculatorParams& Params, Extended I);

    // "no steady state delivers 100 A at this timing", with the current as
    // typed (its prefix letter set apart).
    static QString NoSteadyStateText(const QString& TypedCurrent);

private:
    // A load sweep's exact orbit at one load (its start state and V'out),
    // from which the next load's solve starts.
    struct TNearOrbit {
        srccalc::StartValues Start;
        Extended Vout = 0;
    };
    // Near: the orbit of the sweep's previous load (a charge given, the
    // exact solve); null: from RecomputeStart.
    static TSteadyOutcome RunSteadyFigures(srccalc::Simulation& Sim, TViewResult& Result, Extended QTarget,
                                           Extended VoutGiven, bool Exact, Extended ClampFloor = -1,
                                           const TNearOrbit* Near = nullptr);
};

}  // namespace srccalc
