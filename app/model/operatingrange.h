// The operating range of the regulated converter: over a grid of input
// voltages × loads, the on-time (the dead time held) at which the exact
// periodic steady state gives the target output voltage, and the operating
// point's figures there — the timing, stresses and soft switching a design
// review asks for at every corner of the range.
//
// The cells of one load form a row, computed one Vin after another: each
// cell's direct solve (Ton an unknown of the periodic Newton solve) starts
// from its neighbour's orbit, and the first cell of every row from the
// scan, so a row gives the same bits whichever worker computes it.
#pragma once

#include "gaincurve.h"
#include "losses.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace srccalc {

struct TRangeRequest {
    Extended Target = 0;          // V'out on the secondary side, behind the rectifier, V, > 0
    std::vector<Extended> Vins;   // input voltages, V, > 0, ascending
    std::vector<Extended> Loads;  // primary-referred output currents I'out, A, > 0, ascending
    Extended FMin = 0, FMax = 0;  // the controller's frequency limits, Hz, 0 < FMin < FMax
    Extended Ratio = 1;           // turns ratio ü
    Extended Vf = 0;              // forward drop of one rectifier diode, V
    // The point the fields give (the map marks it; the corners' middle Vin
    // is the grid's nearest to it).
    Extended NominalVin = 0, NominalLoad = 0;
    // Frequencies the scan takes between FMin and FMax (log-spaced) where
    // the direct solve has no neighbour or fails.
    int ScanPoints = 30;
    // The loss inputs: with any set, every regulated cell carries its loss
    // budget (none set: no cell computes one).
    TLossInputs Losses;
};

// One cell: one Vin, one load.
struct TRangeCell {
    bool Valid = false;    // regulated; else Reason says why
    QString Reason;
    Extended Ton = 0, Frequency = 0;  // s, Hz; NaN when !Valid
    Extended VoutSecondary = 0;       // the regulated V'out, V; NaN when !Valid
    TOperatingPoint Point;            // the period at Ton
    // Another on-time, at a lower frequency, gives the target too (a gain
    // curve that is not monotonic): the cell holds the highest frequency.
    bool TwoOnTimes = false;
    bool Direct = false;  // the direct solve found it; else the scan did
    srccalc::StartValues Orbit;  // the period's start state at Ton
    // V'out between the frequency limits as the scan met it, when it ran
    // (the reach of a cell out of reach); NaN otherwise.
    Extended ReachLow = 0, ReachHigh = 0;
    // The loss budget of the period at Ton, when the request has loss
    // inputs; invalid with its reason otherwise.
    TLossBudget Losses;
};

struct TOperatingRange {
    TRangeRequest Request;
    std::vector<std::vector<TRangeCell>> Cells;  // [load][Vin]
    bool Complete = true;  // false when cancelled: the cells not computed say so
    // Cells the direct solve did not give, and the scan did (or tried).
    int ScanCells = 0;
};

// The figures of a cell that the map and the corners table show. Further
// quantities join by a row in RangeQuantities().
enum class TWorst { Highest, Lowest };
struct TRangeQuantity {
    QString Key;    // JSON and INI name
    QString Name;   // as the list and the table's header show it
    QString Unit;
    TWorst Worst;
    // The figure of a valid cell; NaN where it has none (a margin of a hard
    // turn-on, a loss without loss inputs).
    Extended (*Value)(const TRangeCell&);
    // A valid cell without the figure: what the readout and the table say,
    // and whether that is the worst the figure can be (a hard turn-on is
    // the worst ZVS margin; a loss not computed is no value at all).
    QString Missing;
    bool MissingIsWorst;
    bool NeedsLosses;  // a loss figure: only where the request has loss inputs
};
const std::vector<TRangeQuantity>& RangeQuantities();
// The quantities a range's tables and readout carry: the loss figures only
// where its request has loss inputs, so that a range without them reads as
// it did before they existed.
std::vector<TRangeQuantity> RangeQuantitiesOf(const TRangeRequest& Request);

// The default grid: Vin ± 10 % in 5 points, 10 % to 100 % of FullLoad in
// 10 points; the controller's limits fr/3 and 3·fr.
std::vector<Extended> DefaultRangeVins(Extended Vin);
std::vector<Extended> DefaultRangeLoads(Extended FullLoad);
// Count values from From to To, equally spaced (From alone when Count is 1).
std::vector<Extended> SpacedValues(Extended From, Extended To, int Count);

// Whether a request can be computed; "" or the reason, naming the setting.
QString CheckRangeRequest(const TRangeRequest& Request);

// What a row knows of the orbits at the frequency limits from its cells
// before: the exact solve there starts from them.
struct TRangeEnds {
    struct TEnd {
        bool Known = false;
        srccalc::StartValues Orbit;
        Extended Clamp = 0;  // V'out the engine ran with, primary-referred, V
    };
    TEnd Low, High;  // at FMin, FMax
};

// One cell at Sim's parameters with Vin set: the direct solve from Guess
// (the neighbour's orbit) or, without one, from the orbit at Sim's Ton,
// checked for the highest frequency that gives the target by V'out at the
// limits; the scan where that fails.
TRangeCell RegulatedCell(srccalc::Simulation& Sim, const TRangeRequest& Request, Extended Load,
                         const TRegulatedGuess* Guess, TRangeEnds& Ends);

// Every cell, one row per worker at a time, each row on a simulation of the
// worker's own made from Engine.
TOperatingRange ComputeOperatingRange(const TSimulationInputs& Engine, const TRangeRequest& Request,
                                      const TPointRun& Run = {});

// The corners: Vin lowest / nearest the nominal / highest × load lowest /
// highest, as indices into the grid (a Vin or load the grid has once is one
// corner, not two).
struct TRangeCorner {
    std::size_t Load = 0, Vin = 0;
};
std::vector<TRangeCorner> RangeCorners(const TOperatingRange& Range);

// Per quantity of Quantities, the corner holding its worst value (index into Corners),
// -1 when no corner has one. A valid corner without the figure is the worst
// where the quantity says so (a hard turn-on's ZVS margin), else left out.
std::vector<int> WorstCorners(const TOperatingRange& Range, const std::vector<TRangeCorner>& Corners,
                              const std::vector<TRangeQuantity>& Quantities);

}  // namespace srccalc
