// The command line of the batch mode; Usage() lists it.
#pragma once

#include <QDir>
#include <QSize>
#include <QString>
#include <QStringList>

#include "numbertype.h"

#include <optional>
#include <stdexcept>
#include <vector>

namespace srccalc {

enum class TBatchView { Startup, Steady, Losses, Gain, Zvs, Range };

// A command line that the batch mode cannot run; what() says why.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One --set: a key of the parameter file and the text it is given, applied
// after the file is read as if the file held it.
struct TBatchSetting {
    QString Section;
    QString Key;
    QString Value;
};

struct TBatchOptions {
    // Every path is absolute: the window makes the program's folder the
    // current one, so names are resolved against the caller's folder first.
    QString File;
    TBatchView View = TBatchView::Steady;
    std::optional<int> Steps;       // overrides the file's sweep steps
    QString ExportPath;             // empty: no table
    bool ExportConfigured = false;  // the Export button with the file's settings
    std::optional<int> Resolution;  // table steps; default: the file's
    QString LogPath;
    QString PngPath;
    QSize PngSize{1200, 700};
    QString SavePath;
    std::vector<TBatchSetting> Settings;  // in the order given

    // The gain curves (--view gain) and the ZVS map (--view zvs): switching
    // frequencies in Hz, loads as primary-referred output currents in A
    // (empty: the default five of the gain view, ten of the map).
    std::optional<Extended> FMin, FMax;
    int GainPoints = 100;
    bool GainLog = true;
    std::vector<Extended> Loads;
    QString TablePath;  // the gain curves or the map as CSV
    // Workers for the points of a curve or map; default all cores. The
    // results are the same for any count.
    std::optional<int> Threads;

    // The operating range (--view range): a span of values and its count,
    // MIN,MAX[,N]; --target the regulated V'out on the secondary side, V.
    struct TSpan {
        Extended From = 0, To = 0;
        std::optional<int> Count;
    };
    std::optional<TSpan> RangeVin;    // V
    std::optional<TSpan> RangeLoads;  // primary-referred I'out, A
    std::optional<Extended> Target;

    // --solve-ton: the secondary-side output voltage to find Ton for, V.
    std::optional<Extended> SolveTonTarget;

    // Largest picture side, px; bounds the memory of a --png run.
    static constexpr int MaxPngSide = 8192;

    // True when the arguments (argv[0] excluded) ask for the batch mode or
    // its usage.
    static bool Requested(const QStringList& Arguments);
    // True when they ask for the usage (--help, -h): printed to stdout
    // before anything else is done, with no display needed.
    static bool HelpRequested(const QStringList& Arguments);

    // Arguments without argv[0]. Relative paths are taken relative to
    // WorkDir. Throws TUsageError for an unknown option, a missing value, a
    // bad number, a repeated option (--set excepted), a --set key that no
    // parameter file has or names ambiguously, or a missing FILE.
    static TBatchOptions Parse(const QStringList& Arguments, const QDir& WorkDir);

    static QString Usage();
    static QString ViewName(TBatchView View);
};

}  // namespace srccalc
