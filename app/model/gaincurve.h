// Design curves: the output voltage against switching frequency for several
// loads (the gain curves), each point an exact periodic steady state with the
// dead time held, beside the first-harmonic approximation of the same tank;
// and the on-time that gives a wanted output voltage.
//
// Everything here runs a simulation with the caller's parameter set (Vin,
// the tank, Toff) and changes only Ton. Cres stays as it is even where the
// window computes it from Ton. The points of a family are independent steady
// states: they run on the point runner's workers, each on a simulation of
// its own made from the caller's parameters, so the caller's simulation is
// not touched; the Ton solve runs on the caller's and puts its Ton back.
#pragma once

#include "designoptions.h"
#include "operatingpoint.h"
#include "pointrunner.h"
#include "regulatedorbit.h"
#include "simulation.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace srccalc {

struct TGainRequest {
    Extended FMin = 0, FMax = 0;  // switching frequency range, Hz, 0 < FMin < FMax
    int Points = 100;             // frequencies per curve, >= 2
    bool Log = true;              // log-spaced frequencies, else equally spaced
    // Family Current: one curve per primary-referred output current I'out,
    // A, >= 0; family Vin: Loads.front() is every curve's I'out.
    std::vector<Extended> Loads;
    Extended Ratio = 1;           // turns ratio ü
    Extended Vf = 0;              // forward drop of one rectifier diode, V
    TGainFamily Family = TGainFamily::Current;

    // The rectifier bridge between the secondary and the load: the engine
    // clamps the primary-referred branch at V_clamp = (V'out + 2·Vf)·ü for a
    // secondary-side output V'out behind the diodes, and back.
    Extended RectifierClamp(Extended VoutSecondary) const { return (VoutSecondary + 2 * Vf) * Ratio; }
    Extended OutputBehindRectifier(Extended Clamp) const { return Clamp / Ratio - 2 * Vf; }
    // Family Resistance: the load resistors on the secondary side, Ω, > 0;
    // a point carries Iout = Vout/R there, I'out = Vout/(ü·R).
    std::vector<Extended> Resistances;
    // Family Vin: the bus voltages, V, > 0.
    std::vector<Extended> Vins;

    // Curves of the family.
    std::size_t CurveCount() const;
};

// One point of a curve. V'out is the secondary-side output voltage behind
// the rectifier, V'out = V_clamp/ü − 2·Vf, as the window's secondary field.
struct TGainPoint {
    Extended VoutSecondary = 0;  // exact; NaN when there is no stable steady state
    QString Reason;              // why VoutSecondary is NaN, else ""
    // Both switches turn on at zero voltage; false also where there is no point.
    bool Zvs = false;
    Extended VTurnOnMax = 0;     // larger turn-on voltage of Q1 and Q2, V; NaN without a point
    // Smaller of Q1's and Q2's dead-time surplus (Toff less the time the
    // midpoint took to reach the rail), s; NaN where a switch's midpoint did
    // not reach its rail in the dead time, or without a point.
    Extended ZvsTimeMargin = 0;
    Extended FhaSecondary = 0;   // first-harmonic approximation; NaN when it has no solution
    // The primary-referred output current the point carries, A: the load
    // asked for, or for a resistance the current solved with the voltage.
    Extended Iout = 0;
    // The smaller of the currents Q1 and Q2 turn off, each counted in the
    // direction that swings the midpoint towards the other rail, A; at or
    // below 0 the tank is capacitive and the swing is lost. NaN without a
    // point.
    Extended ITurnOff = 0;
};

// The grid a gain family or a ZVS map is computed on, and how far it got.
struct TDesignGrid {
    std::vector<Extended> Frequencies;            // Hz
    std::vector<Extended> Loads;                  // I'out, A
    Extended SeriesResonance = 0;                 // Hz, see SeriesResonance()
    Extended Toff = 0;                            // the dead time held, s
    // False when the run was cancelled: the points not computed are NaN
    // with the reason CancelledReason().
    bool Complete = true;
};

// Where a curve peaks, and where it turns capacitive (the turn-off current
// reaches 0; below that frequency the switches lose ZVS).
struct TCurveMarks {
    // The largest exact V'out of the curve and its frequency: the largest
    // of the grid's points, refined by a golden-section search between its
    // neighbours to 1e-7 of the frequency; NaN when the largest grid point
    // lies at an end of the range or beside a gap (no peak seen).
    Extended PeakFrequency = 0, PeakVout = 0;
    // The highest frequency at which the turn-off current crosses 0 from
    // above, found by regula falsi between the grid's points to 1e-10 of the
    // frequency, and V'out there; NaN where the curve does not cross.
    Extended CapacitiveFrequency = 0, CapacitiveVout = 0;
};

struct TGainCurves : TDesignGrid {
    TGainFamily Family = TGainFamily::Current;
    // Per curve: the family's values (Loads for Current, as in TDesignGrid),
    // the load resistors, Ω (Resistance), and every curve's bus voltage, V.
    std::vector<Extended> Resistances, Vins;
    std::vector<Extended> Qualities;  // Resistance: each R's LoadQuality
    Extended Ratio = 1;  // ü of the request, for the normalised gain
    std::vector<std::vector<TGainPoint>> Points;  // [curve][frequency]
    std::vector<TCurveMarks> Marks;               // [curve]
};

// The half bridge's normalised gain M = 2·ü·Vout/Vin of a secondary-side
// output voltage Vout.
Extended NormalisedGain(Extended VoutSecondary, Extended Ratio, Extended Vin);

// The quality factor the first-harmonic design notes give a resistance R on
// the secondary side: Q = √(Ls1/Cres)/Rac, Rac = 8·ü²·R/π².
Extended LoadQuality(const srccalc::CircuitParameters& Params, Extended Resistance);

// The largest primary-referred output current the tank delivers at an
// on-time (the dead time, Vin and the tank as Sim has them, Vf the drop of
// one rectifier diode): the current of the periodic orbit whose output
// behind the diodes is 0 V, A; NaN when there is none. Resets Sim's start
// values.
Extended LargestDeliveredCurrent(srccalc::Simulation& Sim, Extended Ton, Extended Vf);

// The reason of a point that a cancelled run did not compute.
QString CancelledReason();

// 1/(2π·√((Ls1 + Ls2)·Cres)), Hz: the series resonance of the tank while the
// rectifier conducts and Lh is taken as open (the window's resonance setting
// uses the same inductance). With Lh in parallel with Ls2 it would be lower
// by about Ls2/(2·Lh) relative, 0.4 % at the default tank.
Extended SeriesResonance(const srccalc::Simulation& Sim);
Extended SeriesResonance(const srccalc::CircuitParameters& Params);

// The default loads: five from 10 % to 100 % of FullLoad, equally spaced.
std::vector<Extended> DefaultLoads(Extended FullLoad);

// The default bus voltages of a Vin family: 90 %, 100 % and 110 % of Vin.
std::vector<Extended> DefaultVins(Extended Vin);

// The default load resistors (secondary side, Ω): those that draw the
// default loads' shares of FullLoad (secondary amperes) at Vout (V).
std::vector<Extended> DefaultResistances(Extended Vout, Extended FullLoad);

// The switching frequencies of a request, FMin and FMax included.
std::vector<Extended> GainFrequencies(const TGainRequest& Request);

// On-time for a switching frequency at the engine's dead time:
// Ton = 1/(2·f) − Toff, s (not positive when f ≥ 1/(2·Toff)).
Extended TonAt(srccalc::Simulation& Sim, Extended Frequency);

// One exact point: Ton from Frequency, the start values reset (v_Cres = Vin/2,
// i_h = i_2* = 0), the exact periodic solve at the charge T·Load. The engine
// then holds its period.
TGainPoint ExactGainPoint(srccalc::Simulation& Sim, Extended Frequency, Extended Load, const TGainRequest& Request);

// One exact point at the secondary-side load resistor Resistance (Ω): the
// output voltage V and the current V/(ü·R) solved together, then the point
// at that current as ExactGainPoint gives it.
TGainPoint ResistanceGainPoint(srccalc::Simulation& Sim, Extended Frequency, Extended Resistance,
                               const TGainRequest& Request);

// First-harmonic approximation of V'out at a constant output current Load
// (formula in gaincurve.cpp); NaN when the tank cannot carry it.
Extended FhaVoutSecondary(srccalc::Simulation& Sim, Extended Frequency, Extended Load, const TGainRequest& Request);
// The same at the secondary-side load resistor Resistance (Ω): the current
// follows the voltage, I'out = V'out/(ü·R).
Extended FhaVoutAtResistance(srccalc::Simulation& Sim, Extended Frequency, Extended Resistance,
                             const TGainRequest& Request);

// What every worker's own simulation is made from: the caller's parameters
// and start values, copied on the caller's thread.
struct TSimulationInputs {
    srccalc::CircuitParameters Params;
    srccalc::StartValues Start;
};
TSimulationInputs InputsOf(const srccalc::Simulation& Sim);
// A worker's own simulation: no plot, no log, the caller's parameters.
std::unique_ptr<srccalc::Simulation> WorkerSimulation(const TSimulationInputs& Engine);

// Every point of the request, each worker on a simulation of its own made
// from Engine (progress and cancel through Run.Progress). Sim itself is not
// run.
TGainCurves ComputeGainCurves(const TSimulationInputs& Engine, const TGainRequest& Request,
                              const TPointRun& Run = {});
TGainCurves ComputeGainCurves(const srccalc::Simulation& Sim, const TGainRequest& Request,
                              const TPointRun& Run = {});

// The points of every load at every frequency of Request, as ExactGainPoint
// gives them, with the FHA value when WithFha, on Run's workers, each on a
// simulation of its own made from Engine; row by row (one load after
// another). Grid gets the frequencies, loads, series resonance and whether
// every point was computed.
std::vector<TGainPoint> ComputeGrid(const TSimulationInputs& Engine, const TGainRequest& Request,
                                    bool WithFha, const TPointRun& Run, TDesignGrid& Grid);

// The on-time at the engine's dead time that gives V'out = Target at Load.
struct TTonSolve {
    bool Found = false;
    QString Error;               // why not, when !Found
    Extended Ton = 0, Frequency = 0, VoutSecondary = 0;
    TOperatingPoint Point;       // of the period at Ton
    bool Direct = false;         // found by the direct solve, not by the scan
    srccalc::StartValues Orbit;  // the period's start state at Ton
    // The scan's findings (when it ran): how many on-times between its
    // neighbouring frequencies give the target, and the range of V'out it
    // met (NaN when no point had a steady state).
    int Brackets = 0;
    Extended ReachLow = 0, ReachHigh = 0;
};

// One exact point at an on-time: the start values reset (v_Cres = Vin/2,
// i_h = i_2* = 0), the exact periodic solve at the charge 2·(Ton + Toff)·Load.
// The engine then holds its period.
TGainPoint ExactPointAtTon(srccalc::Simulation& Sim, Extended Ton, Extended Load, const TGainRequest& Request);

// Which of several on-times that give the target a scan takes.
enum class TBracketChoice {
    NearestPresentTon,  // nearest the engine's Ton, in log Ton (Find Ton)
    HighestFrequency,   // the inductive side of a gain curve that is not monotonic
};

// Bracketed root search: a scan of the request's frequency range
// (Request.Points frequencies) for a change of sign of V'out − Target, one
// bracket chosen, then the Illinois variant of regula falsi on Ton. Leaves
// the engine at the found Ton (or at the one it had before when none is
// found). Quantity writes the figures of the error text with their units;
// by default as the engine's messages write numbers ("2E-7 s").
using TQuantityText = std::function<QString(Extended Value, const QString& Unit)>;
TTonSolve SolveTonByScan(srccalc::Simulation& Sim, Extended Target, Extended Load, const TGainRequest& Request,
                         TBracketChoice Choice = TBracketChoice::NearestPresentTon,
                         const TQuantityText& Quantity = {});

// Direct solve: Ton as an unknown of the periodic Newton solve with the
// clamp at the target (regulatedorbit::Solve), from Guess, or without one from the
// exact orbit at the engine's present Ton; the orbit found is then checked
// (periodic over the whole period, stable) by the exact solve at that Ton.
// Not found when Newton fails or leaves the request's frequency range; the
// engine's Ton and start values are then as before.
TTonSolve SolveTonDirect(srccalc::Simulation& Sim, Extended Target, Extended Load, const TGainRequest& Request,
                         const TRegulatedGuess* Guess = nullptr);

// Find Ton's and --solve-ton's solve: the direct solve from the engine's
// present Ton, the scan where it finds nothing (its error text written by
// Quantity).
TTonSolve SolveTon(srccalc::Simulation& Sim, Extended Target, Extended Load, const TGainRequest& Request,
                   const TQuantityText& Quantity = {});

}  // namespace srccalc
