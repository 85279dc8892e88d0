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

#include "operatingpoint.h"
#include "pointrunner.h"
#include "regulatedorbit.h"
#include "simulation.h"

#include <QString>

#include <vector>

namespace srccalc {

struct TGainRequest {
    Extended FMin = 0, FMax = 0;  // switching frequency range, Hz, 0 < FMin < FMax
    int Points = 100;             // frequencies per curve, >= 2
    bool Log = true;              // log-spaced frequencies, else equally spaced
    std::vector<Extended> Loads;  // primary-referred output currents I'out, A, >= 0
    Extended Ratio = 1;           // turns ratio ü
    Extended Vf = 0;              // forward drop of one rectifier diode, V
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
};

// The grid a gain family or a ZVS map is computed on, and how far it got.
struct TDesignGrid {
    std::vector<Extended> Frequencies;            // Hz
    std::vector<Extended> Loads;                  // I'out, A
    Extended SeriesResonance = 0;                 // Hz, see SeriesResonance()
    // False when the run was cancelled: the points not computed are NaN
    // with the reason CancelledReason().
    bool Complete = true;
};

struct TGainCurves : TDesignGrid {
    std::vector<std::vector<TGainPoint>> Points;  // [load][frequency]
};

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

// The switching frequencies of a request, FMin and FMax included.
std::vector<Extended> GainFrequencies(const TGainRequest& Request);

// On-time for a switching frequency at the engine's dead time:
// Ton = 1/(2·f) − Toff, s (not positive when f ≥ 1/(2·Toff)).
Extended TonAt(srccalc::Simulation& Sim, Extended Frequency);

// One exact point: Ton from Frequency, the start values reset (v_Cres = Vin/2,
// i_h = i_2* = 0), the exact periodic solve at the charge T·Load. The engine
// then holds its period.
TGainPoint ExactGainPoint(srccalc::Simulation& Sim, Extended Frequency, Extended Load, const TGainRequest& Request);

// First-harmonic approximation of V'out at a constant output current Load
// (formula in gaincurve.cpp); NaN when the tank cannot carry it.
Extended FhaVoutSecondary(srccalc::Simulation& Sim, Extended Frequency, Extended Load, const TGainRequest& Request);

// What every worker's own simulation is made from: the caller's parameters
// and start values, copied on the caller's thread.
struct TSimulationInputs {
    srccalc::CircuitParameters Params;
    srccalc::StartValues Start;
};
TSimulationInputs InputsOf(const srccalc::Simulation& Sim);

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
// found).
TTonSolve SolveTonByScan(srccalc::Simulation& Sim, Extended Target, Extended Load, const TGainRequest& Request,
                         TBracketChoice Choice = TBracketChoice::NearestPresentTon);

// Direct solve: Ton as an unknown of the periodic Newton solve with the
// clamp at the target (TRegulatedOrbit), from Guess, or without one from the
// exact orbit at the engine's present Ton; the orbit found is then checked
// (periodic over the whole period, stable) by the exact solve at that Ton.
// Not found when Newton fails or leaves the request's frequency range; the
// engine's Ton and start values are then as before.
TTonSolve SolveTonDirect(srccalc::Simulation& Sim, Extended Target, Extended Load, const TGainRequest& Request,
                         const TRegulatedGuess* Guess = nullptr);

// Find Ton's and --solve-ton's solve: the direct solve from the engine's
// present Ton, the scan where it finds nothing.
TTonSolve SolveTon(srccalc::Simulation& Sim, Extended Target, Extended Load, const TGainRequest& Request);

}  // namespace srccalc
