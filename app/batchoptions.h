// The command line of the batch mode:
//   srccalc --batch FILE.ini [--view startup|steady|losses] [--steps N]
//           [--export PATH] [--export-configured] [--resolution N]
//           [--log PATH] [--png PATH] [--size WxH] [--save PATH]
#pragma once

#include <QDir>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

enum class TBatchView { Startup, Steady, Losses };

// A command line that the batch mode cannot run; what() says why.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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

    // Largest picture side, px; bounds the memory of a --png run.
    static constexpr int MaxPngSide = 8192;

    // True when the arguments (argv[0] excluded) ask for the batch mode.
    static bool Requested(const QStringList& Arguments);

    // Arguments without argv[0]. Relative paths are taken relative to
    // WorkDir. Throws TUsageError for an unknown option, a missing value, a
    // bad number, a repeated option or a missing FILE.
    static TBatchOptions Parse(const QStringList& Arguments, const QDir& WorkDir);

    static QString Usage();
    static QString ViewName(TBatchView View);
};
