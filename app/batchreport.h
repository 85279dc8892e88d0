// The batch mode's result: one JSON object with what the engine ran with and
// what the last recompute of the window produced.
#pragma once

#include "batchoptions.h"
#include "calculator.h"
#include "gaincurve.h"
#include "operatingrange.h"
#include "operatingpoint.h"
#include "zvsmap.h"

#include <QString>
#include <QStringList>

namespace srccalc {

class TJsonWriter;
class TRecompute;

// What the result reports of one recompute besides the engine's own state,
// from the window or from the calculator model alone.
struct TBatchState {
    // The simulation whose last run this is: the batch's own, or the window's.
    const srccalc::Simulation* Sim = nullptr;
    TCalculatorParams Params;
    TViewResult View;
    TOperatingPoint OperatingPoint;
    // The loss budget of the period shown, when a loss input is set.
    TLossBudget Losses;
    bool CurrentGiven = true;
    // The given output voltage behind the rectifier, secondary side, as read
    // from the field the user types in, V.
    Extended VoutSecondaryGiven = NaNValue();
};

class TBatchReport {
public:
    // The state of a recompute object's last recompute; VoutSecondaryGiven
    // is the caller's, who knows the field it was typed in.
    static TBatchState StateOf(const TRecompute& Model);

    // Writes the members of the result into the open object of Json:
    // "view", "params", "vout", "vout_estimate", "vout_secondary",
    // "von_max", "ion_max", "ioff_max", "q_out", "q_res", "error",
    // "params_invalid", "input_errors", "operating_point" (null with
    // "operating_point_reason" when there is none), "losses" when a loss
    // input is set (null with "losses_reason" when there are none),
    // "intervals" and, for the load sweep only, "sweep". Reads the engine's state after a recompute.
    static void WriteMembers(TJsonWriter& Json, const TBatchState& State, TBatchView View);

    // "gain": frequencies, loads, the series resonance, and per load the
    // exact and FHA V'out, the ZVS flags, the larger turn-on voltage and
    // the reason of every point without a steady state.
    // With "loads_side" (the loads on the side Display names), "family" and
    // its values, the normalised gain and f/fr when Display asks for them,
    // and "markers": the operating point, the target, each curve's peak and
    // capacitive boundary.
    static void WriteGain(TJsonWriter& Json, const TGainCurves& Curves, const TDesignDisplay& Display = {});
    // "zvs_map": frequencies, loads, the series resonance, and per load the
    // larger turn-on voltage (0 = ZVS), the time margin, the ZVS flags, V'out
    // and the reason of every point without a steady state.
    static void WriteZvsMap(TJsonWriter& Json, const TZvsMap& Map, const TDesignDisplay& Display = {});
    // "range": the target, the limits, the axes (vins, loads), per load and
    // Vin the on-time, frequency, V'out, every figure of RangeQuantitiesOf()
    // by its key (efficiency and total loss where a loss input is set), the ZVS and two-on-time marks and the reason; the scan's
    // reach of the cells out of reach; and the corners with their figures
    // and which corner holds each figure's worst value.
    static void WriteRange(TJsonWriter& Json, const TOperatingRange& Range);
    // "solve_ton": the target and Ton, frequency, V'out and "operating_point"
    // of the period found, or "error".
    static void WriteTonSolve(TJsonWriter& Json, const TTonSolve& Solve, Extended Target);
};

}  // namespace srccalc
