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
    // Neutral information on how the shown period was found where that is
    // not the plain search or solve asked for; never a failure (those are
    // the simulation's ErrorText with Vout NaN).
    QString Notice;
    // The same in a few words for the operating-point panel ("exact
    // solve", "undamped orbit"); "" where Notice is.
    QString Method;
    // The rectifier blocks the whole shown period: the tank has no
    // resistance, the orbit is undamped, and V'out is its peak rectifier
    // voltage (the limit of the loaded answers as the load goes to zero).
    bool Undamped = false;
    // With the current given and no steady state: q_out/T of the orbit at
    // the lowest clamp ClampFloor, A, the most the tank delivers at this
    // timing (the delivered current falls as the clamp rises); NaN when
    // not sought or not found.
    Extended LargestIout = NaNValue();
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

// The notice of a period-by-period result that the exact solve could not
// check, but whose own period closes and carries the charge.
QString SelfCheckedNotice(const std::string& ExactError);

// The notice of the no-load orbit.
QString NoLoadNotice();

// QTarget >= 0: the output charge per period is given (the output voltage
// is searched); QTarget < 0: the output voltage VoutGiven is. Runs from the
// simulation's start values; Exact runs the exact solve first, the search
// only where it finds no orbit. A result is either checked (by the exact
// orbit or, failing that, by the closure and charge of its own period to
// SettledTolerance) or refused: Sim holds the shown period afterwards, and
// ErrorText says why a point failed (Vout is NaN then). ClampFloor >= 0:
// the lowest clamp that is an answer (the diodes' drop, V), where a refused
// point's LargestIout is sought; < 0: not sought.
TSteadyOutcome RunSteadyState(srccalc::Simulation& Sim, Extended QTarget, Extended VoutGiven, bool Exact,
                              Extended ClampFloor = -1);

// The exact steady state at the output charge QTarget > 0 from a known orbit
// nearby (a load sweep's previous point: its start state Orbit and its
// V'out), by Newton at once, without the warm-up a start from the start
// values takes. Where that finds no orbit, RunSteadyState(Sim, QTarget, -1,
// true) from ColdStart, as a point without a neighbour; the periods of both
// are counted.
TSteadyOutcome RunSteadyStateNear(srccalc::Simulation& Sim, Extended QTarget, const srccalc::StartValues& Orbit,
                                  Extended OrbitVout, const srccalc::StartValues& ColdStart);

}  // namespace srccalc
