// The batch mode: the window's own load, recompute and export, run without a
// display for scripts; on the calculator model alone when only numbers are
// asked for, in an off-screen window when the plot or the fields are needed.
// The result goes to stdout as one JSON object, messages go to stderr, and no
// dialog is ever shown.
#pragma once

#include "batchoptions.h"
#include "batchreport.h"
#include "gaincurve.h"
#include "operatingrange.h"
#include "paramset.h"
#include "zvsmap.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace srccalc {

class TMainWindow;

// What --view gain, --view zvs and --solve-ton computed beside the recompute.
struct TBatchDesign {
    std::optional<TGainCurves> Gain;
    std::optional<TZvsMap> Zvs;
    std::optional<TOperatingRange> Range;
    std::optional<TTonSolve> Solve;
    Extended SolveTarget = 0;  // V'out asked of the solve, V
    TDesignDisplay Display;    // the options' axes and sides, and the markers
    double Milliseconds = 0;   // wall time of both
};

class TBatchRun {
public:
    // Exit codes.
    static constexpr int ExitResults = 0;       // results printed (a simulation error is one)
    static constexpr int ExitFailed = 1;        // the recompute or an output file failed
    static constexpr int ExitUsage = 2;         // bad command line, unreadable FILE.ini

    // True when argv asks for the batch mode; then main() hands over to Main
    // before any application object exists.
    static bool Requested(int argc, char** argv);
    // Chooses the offscreen platform, creates the application and the
    // window, runs, prints, and returns the exit code.
    static int Main(int argc, char** argv);

    // Loads Options.File into Form exactly as "open" does, with the --set
    // values in place of the file's, selects the view, applies --steps,
    // --size and --log, and runs one recompute. Throws what the load or the
    // recompute throws. The gain view recomputes the steady state.
    static void Run(TMainWindow& Form, const TBatchOptions& Options);

    // The parameter set a run loads: the file as "open" reads it, with the
    // --set values in place of the file's. Throws what the load throws.
    static TParameterSet LoadSet(const TBatchOptions& Options);
    // Whether the outputs asked for need the window: the export table and
    // the picture come from the plot, the parameter file from the fields,
    // and the secondary-side fields read what the window derived for them.
    static bool NeedsWindow(const TBatchOptions& Options, const TParameterSet& Set);
    // Run without a window, on the calculator model: Set read with --steps,
    // the view run, and what the result reports of it. Creates no widget.
    static TBatchState RunModel(srccalc::Simulation& Sim, const TBatchOptions& Options,
                                const TParameterSet& Set);

    // After Run: the gain curves (--view gain) and the Ton solve
    // (--solve-ton) at the window's parameters, then the recompute once more
    // so that the engine holds what the window shows again.
    static TBatchDesign RunDesign(TMainWindow& Form, const TBatchOptions& Options);
    // The same after RunModel; State is the model's state again afterwards.
    static TBatchDesign RunDesign(srccalc::Simulation& Sim, TBatchState& State, const TParameterSet& Set,
                                  const TBatchOptions& Options);

    // The JSON result of the last Run, ending in a line feed.
    static QByteArray Result(const TMainWindow& Form, const TBatchOptions& Options,
                             const TBatchDesign& Design = {});
    // The same of RunModel's state; nothing was drawn.
    static QByteArray Result(const TBatchState& State, const TBatchOptions& Options,
                             const TBatchDesign& Design = {});

    // The gain curves as CSV: one row per frequency, per load the exact and
    // the FHA V'out and the ZVS flag; a header of quantities and units.
    static QByteArray GainTable(const TGainCurves& Curves);
    // The ZVS map as CSV: one row per load and frequency, a header of
    // quantities and units; the cells of a point without a steady state are
    // empty but for its reason.
    static QByteArray ZvsTable(const TZvsMap& Map);
    // The operating range as CSV: one row per load and Vin, the on-time,
    // frequency, V'out and every figure of the map, the marks and the reason.
    static QByteArray RangeTable(const TOperatingRange& Range);

    // The files that Options asks for, after Run: table, configured export,
    // log, picture, parameter file. Each failure is reported on stderr and
    // the others are still written. Returns false when one failed.
    static bool WriteOutputs(TMainWindow& Form, const TBatchOptions& Options,
                             const TBatchDesign& Design = {});
    // The outputs that need no window (gain table, log), after RunModel.
    static bool WriteOutputs(const srccalc::Simulation& Sim, const TBatchOptions& Options,
                             const TBatchDesign& Design);
};

}  // namespace srccalc
