// The batch mode: the window's own load, recompute and export, run without a
// display for scripts. The result goes to stdout as one JSON object, messages
// go to stderr, and no dialog is ever shown.
#pragma once

#include "batchoptions.h"

#include <QByteArray>
#include <QString>

class TForm1;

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

    // Loads Options.File into Form exactly as "open" does, selects the view,
    // applies --steps, --size and --log, and runs one recompute. Throws what
    // the load or the recompute throws.
    static void Run(TForm1& Form, const TBatchOptions& Options);

    // The JSON result of the last Run, ending in a line feed.
    static QByteArray Result(const TForm1& Form, const TBatchOptions& Options);

    // The files that Options asks for, after Run: table, configured export,
    // log, picture, parameter file. Each failure is reported on stderr and
    // the others are still written. Returns false when one failed.
    static bool WriteOutputs(TForm1& Form, const TBatchOptions& Options);
};
