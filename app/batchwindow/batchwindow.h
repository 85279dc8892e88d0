// The batch mode in an off-screen window, in the window program: for the
// outputs that come from the plot or the fields (the export table, the
// picture, the Export page, "save as") and for a file whose inputs are typed
// on the secondary side, which the window derives. The numbers are the
// model's (TBatchRun), the same as a run without the window gives.
#pragma once

#include "batch.h"

#include <QByteArray>

namespace srccalc {

class MainWindow;

class TBatchWindowRun {
public:
    // As TBatchRun::Main, in an application with widgets on the offscreen
    // platform; whatever would open a message box is printed instead.
    static int Main(int argc, char** argv);

    // Loads Options.File into Form exactly as "open" does, with the --set
    // values in place of the file's, selects the view, applies --steps,
    // --size and --log, and runs one recompute. Throws what the load or the
    // recompute throws. The gain view recomputes the steady state.
    static void Run(MainWindow& Form, const TBatchOptions& Options);

    // After Run: the design views (--view gain, zvs, range) and the Ton
    // solve (--solve-ton) at the window's parameters, then the recompute
    // once more so that the engine holds what the window shows again.
    static TBatchDesign RunDesign(MainWindow& Form, const TBatchOptions& Options);

    // The JSON result of the last Run, ending in a line feed.
    static QByteArray Result(const MainWindow& Form, const TBatchOptions& Options,
                             const TBatchDesign& Design = {});

    // The files that Options asks for, after Run: export table, design
    // table, configured export, log, picture, parameter file. Each failure
    // is reported on stderr and the others are still written. Returns false
    // when one failed.
    static bool WriteOutputs(MainWindow& Form, const TBatchOptions& Options,
                             const TBatchDesign& Design = {});
};

}  // namespace srccalc
