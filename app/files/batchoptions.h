// The command line of the batch mode; Usage() lists it.
#pragma once

#include <QDir>
#include <QSize>
#include <QString>
#include <QStringList>

#include "designoptions.h"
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
    // Every path is absolute, resolved against the caller's folder.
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
    // --loads-side secondary: --loads are secondary-side amperes (Iout =
    // ü·I'out), and the JSON gives the loads on that side.
    bool LoadsSecondary = false;
    // --family: what each gain curve holds; --resistances (secondary side,
    // Ω) and --vins (V) its members (empty: the defaults).
    TGainFamily Family = TGainFamily::Current;
    std::vector<Extended> Resistances, Vins;
    // --gain-axis normalised, --frequency-axis ratio: the picture's axes and
    // the JSON's extra arrays.
    bool Normalised = false, RelativeFrequency = false;
    // --map-quantity margin: the map's picture colours the dead-time margin.
    bool MapMargin = false;
    // --target: the V'out (secondary side) marked on the gain view, or the
    // regulated V'out of the operating range, V.
    std::optional<Extended> Target;
    QString TablePath;  // the gain curves or the map as CSV
    // Workers for the points of a curve or map; default all cores. The
    // results are the same for any count.
    std::optional<int> Threads;

    // The operating range (--view range): a span of values and its count,
    // MIN,MAX[,N]; its V'out is --target.
    struct TSpan {
        Extended From = 0, To = 0;
        std::optional<int> Count;
    };
    std::optional<TSpan> RangeVin;    // V
    std::optional<TSpan> RangeLoads;  // primary-referred I'out, A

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
