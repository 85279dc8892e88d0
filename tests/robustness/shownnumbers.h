// What the calculator window shows after a recompute: the numbers it wrote
// itself (fields it fills, the frequency, the plot's axis limits, the load
// sweep's points), and whether it tells the user that something is wrong.
#pragma once

#include <QString>
#include <QStringList>

namespace srccalc {
class TMainWindow;
}  // namespace srccalc

using namespace srccalc;

struct TShownNumbers {
    // "EditVout: NaN", "YAxes[1].Max: inf", ... for every number shown that
    // is not finite.
    QStringList NotFinite;
    // Why the window says the result is unusable: "error line", "red field",
    // "alert", or empty when it says nothing.
    QStringList Reasons;

    // The window has shown something that is not a number and said nothing.
    bool Unexplained() const { return !NotFinite.isEmpty() && Reasons.isEmpty(); }
};

// Inspects Form after a recompute. ErrorReported tells whether the error
// report showed something during it.
TShownNumbers InspectWindow(const TMainWindow& Form, bool ErrorReported);
