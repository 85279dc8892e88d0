// One steady-state point of a view: the period-by-period procedure with a
// check whether it settled, replaced by the exact periodic solve when it did
// not; or the exact solve directly.
#pragma once

#include "enginenames.h"

#include <QString>

namespace srccalc {

// What the view shows of one steady-state point besides the engine's period.
struct TSteadyOutcome {
    Extended Vout = 0;       // output voltage to show (the search's estimate, or the orbit's)
    TSteadyFigures Figures;  // how the period was found and how periodic it is
    QString Notice;          // "" or why the exact solve replaced the search's result
};

// The shown figures of a period that the check compares, SI units.
struct TSteadyPoint {
    Extended Vout, VcresStart, IhStart, I2Start, VOnMax, IOnMax, IOffMax;
};

// Shown and exact agree: every voltage within Tolerance of the larger of
// itself and the input voltage, every current within Tolerance of the
// largest current figure.
bool SameSteadyPoint(const TSteadyPoint& Shown, const TSteadyPoint& Exact, Extended Vin, Extended Tolerance);

// Share by which the settled search may differ from the exact orbit, and
// the shown period's charge from T·I'out.
inline constexpr Extended SettledTolerance = 1e-6L;

// The notice when the exact solve replaced the search's result.
QString NotSettledNotice();

// QTarget >= 0: the output charge per period is given (the output voltage
// is searched); QTarget < 0: the output voltage VoutGiven is. Runs from the
// simulation's start values; Exact runs the exact solve directly. Sim
// holds the shown period afterwards; ErrorText says why a point failed.
TSteadyOutcome RunSteadyState(srccalc::Simulation& Sim, Extended QTarget, Extended VoutGiven, bool Exact);

}  // namespace srccalc
