// The exact periodic steady state: Newton (shooting) on the period map that
// RunPeriod is, instead of repeating periods until they look alike. A
// low-loss tank contracts slowly from period to period, so a fixed count of
// periods can end far from the periodic orbit; the orbit found here is
// periodic to 1e-12 whatever the tank's damping, and is checked for
// stability before it is given.
#pragma once

#include "period.h"
#include "simulation.h"

#include <string>

namespace srccalc {

// How well a period on show is periodic, and how it was found.
struct TSteadyFigures {
    bool Exact = false;           // found by the periodic solve, not by repeated periods
    Extended Residual = 0;        // largest relative change of the state over the period
    Extended ChargeError = 0;     // (q_out - QTarget)/QTarget; NaN when no current was given
    Extended Contraction = 0;     // spectral radius of the period map's Jacobian; NaN if unknown
    long Periods = 0;             // periods simulated to find it
    Extended Iout = 0;            // output current the period really carries, q_out/T, A
};

// What a periodic solve found: on success the orbit's whole period, else
// the last period it ran and why it found none.
struct TPeriodicOrbit {
    bool Found = false;
    Period Run;                            // its last run; the orbit's period when Found
    Extended Contraction = NaNValue();     // spectral radius at the orbit; NaN when not taken
    long Periods = 0;                      // periods it ran
    std::string ErrorText;                 // why it found none, "" when Found
    // The output voltage of its last run: the orbit's when Found.
    Extended Vout() const { return Run.Params.Vout; }
};

namespace periodicsolve {

// Periodic orbit of the circuit Params at the output voltage VoutGiven
// (V, >= 0), started from Start (after a few ordinary periods where
// Newton from there finds no stable orbit). Found when a stable orbit
// was found: Run is then its period, Run.Start its state.
// WarmUp false skips the ordinary periods: Start is already the end of
// a settling search. Options bound and log the runs (an observer there
// sees every run's intervals). Storage lends its interval objects to the
// runs (it comes back as Run, unchanged where the solve ran nothing).
TPeriodicOrbit AtVout(const CircuitParameters& Params, const StartValues& Start, Extended VoutGiven,
                      bool WarmUp = true, const TRunOptions& Options = {}, Period Storage = {});

// Periodic orbit and output voltage together, such that the output charge
// of one period is QTarget (C, > 0); the orbit must be stable and conduct.
// VoutStart >= 0 starts the output voltage there (a known estimate);
// otherwise the warm-up searches it with the procedure's shrinking steps
// from Vin/2.
TPeriodicOrbit AtCharge(const CircuitParameters& Params, const StartValues& Start, Extended QTarget,
                        Extended VoutStart = -1, bool WarmUp = true, const TRunOptions& Options = {},
                        Period Storage = {});

// What a solve on a simulation found; its last run went on show.
struct TShown {
    bool Found = false;
    Extended Contraction = NaNValue();  // as TPeriodicOrbit's
    long Periods = 0;                   // periods it ran
};
// The same on a simulation's parameters and start values, the result put
// into it: its period on show is the solve's last run, its start values
// and V'out that run's, its ErrorText the solve's.
TShown SolveAtVout(Simulation& Sim, Extended VoutGiven, bool WarmUp = true);
TShown SolveAtCharge(Simulation& Sim, Extended QTarget, Extended VoutStart = -1, bool WarmUp = true);

// Largest relative change of the state (v_Cres, i_h, i_2*) over the
// period, from its start to its last interval's end; NaN without one.
Extended ShownResidual(const Period& Run);
inline Extended ShownResidual(const Simulation& Sim) { return ShownResidual(Sim.Shown); }

}  // namespace periodicsolve

}  // namespace srccalc
