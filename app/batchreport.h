// The batch mode's result: one JSON object with what the engine ran with and
// what the last recompute of the window produced.
#pragma once

#include "batchoptions.h"
#include "gaincurve.h"

#include <QString>
#include <QStringList>

class MainWindow;
class TJsonWriter;

class TBatchReport {
public:
    // Writes the members of the result into the open object of Json:
    // "view", "params", "vout", "vout_estimate", "vout_secondary",
    // "von_max", "ion_max", "ioff_max", "q_out", "q_res", "error",
    // "params_invalid", "input_errors", "operating_point" (null with
    // "operating_point_reason" when there is none), "intervals" and, for the load sweep
    // only, "sweep". Reads the engine's state and Form after a recompute.
    static void WriteMembers(TJsonWriter& Json, const MainWindow& Form, TBatchView View);

    // "gain": frequencies, loads, the series resonance, and per load the
    // exact and FHA V'out, the ZVS flags, the larger turn-on voltage and
    // the reason of every point without a steady state.
    static void WriteGain(TJsonWriter& Json, const TGainCurves& Curves);
    // "solve_ton": the target and Ton, frequency, V'out and "operating_point"
    // of the period found, or "error".
    static void WriteTonSolve(TJsonWriter& Json, const TTonSolve& Solve, Extended Target);

    // The inputs that the last recompute could not read, by their names in
    // the parameter file ("Vin", "Ls2", "Steps", ...), in the file's order.
    static QStringList InputErrors(const MainWindow& Form);
};
