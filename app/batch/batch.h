// The batch mode: the window's own load, recompute and export, run without a
// display for scripts; here on the calculator model alone when only numbers
// are asked for. When the plot or the fields are needed the window program
// runs it in an off-screen window (TBatchWindowRun), so that a run for
// numbers loads no GUI library at all. The result goes to stdout as one JSON
// object, messages go to stderr, and no dialog is ever shown.
#pragma once

#include "batchoptions.h"
#include "batchreport.h"
#include "gaincurve.h"
#include "operatingrange.h"
#include "paramset.h"
#include "zvsmap.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace srccalc {

// Writes one output after another: a failure is reported on stderr and the
// others are still written.
struct TOutputAttempts {
    bool AllWritten = true;

    template <class TOutput>
    void operator()(TOutput&& Output)
    {
        try {
            std::forward<TOutput>(Output)();
        } catch (...) {
            Failed(std::current_exception());
        }
    }

private:
    void Failed(const std::exception_ptr& Error);
};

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
    // Reads the command line and the parameter file; runs the numbers on the
    // model in a QCoreApplication, prints, and returns the exit code. A run
    // whose outputs need the window becomes the window program's (this
    // process is replaced by it).
    static int Main(int argc, char** argv);
    // What both Mains do first: --help, the options, the file's presence and
    // its load, with their messages. Returns the exit code when the run ends
    // there, nothing when Options and Set are ready to run.
    static std::optional<int> Start(int argc, char** argv, TBatchOptions& Options, TParameterSet& Set);
    // Prints the result and the input errors and the Ton solve's failure
    // that come with it; the exit code of the run.
    static int Finish(const QByteArray& Json, const QString& InputErrorText, const TBatchDesign& Design,
                      bool Written);
    // "srccalc: Text" on stderr.
    static void PrintError(const QString& Text);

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

    // After RunModel: the gain curves (--view gain), the ZVS map, the
    // operating range and the Ton solve (--solve-ton) at the model's
    // parameters, then the recompute once more; State is the model's state
    // again afterwards.
    static TBatchDesign RunDesign(srccalc::Simulation& Sim, TBatchState& State, const TParameterSet& Set,
                                  const TBatchOptions& Options);
    // The same at Params, for the model and the window alike: Recompute puts
    // the engine back to what the run shows, Operating gives its operating
    // point.
    static TBatchDesign RunDesignAt(srccalc::Simulation& Sim, const TCalculatorParams& Params,
                                    bool CresFollowsTiming, const TBatchOptions& Options,
                                    const std::function<void()>& Recompute,
                                    const std::function<TOperatingPoint()>& Operating);

    // The JSON result of RunModel's state, ending in a line feed; nothing
    // was drawn.
    static QByteArray Result(const TBatchState& State, const TBatchOptions& Options,
                             const TBatchDesign& Design = {});
    // The same of any state, with the wall times of its recompute, ms.
    static QByteArray Result(const TBatchState& State, const TBatchOptions& Options,
                             const TBatchDesign& Design, double SimulateMs, double DrawMs);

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

    // The outputs that need no window (the design's table, the log), after
    // RunModel. Each failure is reported on stderr and the others are still
    // written. Returns false when one failed.
    static bool WriteOutputs(const srccalc::Simulation& Sim, const TBatchOptions& Options,
                             const TBatchDesign& Design);
    // The design's table (--table) as CSV, when a design view ran.
    static void WriteDesignTable(TOutputAttempts& Attempt, const TBatchOptions& Options,
                                 const TBatchDesign& Design);
    // The engine's log of the run, one line each.
    static QByteArray LogText(const srccalc::Simulation& Sim);
};

}  // namespace srccalc
