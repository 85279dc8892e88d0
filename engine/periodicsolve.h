// The exact periodic steady state: Newton (shooting) on the period map that
// RunPeriod is, instead of repeating periods until they look alike. A
// low-loss tank contracts slowly from period to period, so a fixed count of
// periods can end far from the periodic orbit; the orbit found here is
// periodic to 1e-12 whatever the tank's damping, and is checked for
// stability before it is given.
#pragma once

#include "simulation.h"

namespace srccalc {

// How well the period the simulation holds (the last RunPeriod) is periodic, and
// how it was found.
struct TSteadyFigures {
    bool Exact = false;           // found by the periodic solve, not by repeated periods
    Extended Residual = 0;        // largest relative change of the state over the period
    Extended ChargeError = 0;     // (q_out - QTarget)/QTarget; NaN when no current was given
    Extended Contraction = 0;     // spectral radius of the period map's Jacobian; NaN if unknown
    long Periods = 0;             // periods simulated to find it
    Extended Iout = 0;            // output current the period really carries, q_out/T, A
};

class TPeriodicSolve {
public:
    // Periodic orbit at the output voltage VoutGiven (V, >= 0), started from
    // the simulation's start values (after a few ordinary periods where
    // Newton from them finds no stable orbit). True when a
    // stable orbit was found: the simulation then holds its period (intervals,
    // QOut, stresses) and its start values hold the orbit's state. False
    // with ErrorText saying why.
    // WarmUp false skips the ordinary periods: the start values are already
    // the end of a settling search.
    static bool SolveAtVout(Simulation& Sim, Extended VoutGiven, bool WarmUp = true);

    // Periodic orbit and output voltage together, such that the output charge
    // of one period is QTarget (C, > 0); the orbit must be stable and conduct.
    // On success Vout is the output voltage found. VoutStart >= 0 starts the
    // output voltage there (a known estimate); otherwise the warm-up
    // searches it with the procedure's shrinking steps from Vin/2.
    static bool SolveAtCharge(Simulation& Sim, Extended QTarget, Extended VoutStart = -1, bool WarmUp = true);

    // Largest relative change of the state (v_Cres, i_h, i_2*) over the
    // period the simulation holds, from RunStart to the last interval's end.
    static Extended ShownResidual(const Simulation& Sim);

private:
    static bool Solve(Simulation& Sim, Extended QTarget, Extended VoutGiven, Extended VoutStart, bool WarmUp);
    static bool SolveAfter(Simulation& Sim, Extended QTarget, Extended VoutGiven, Extended VoutStart,
                           int WarmUpPeriods);
};

}  // namespace srccalc
