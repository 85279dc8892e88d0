// The regulated periodic orbit: the on-time that a controller would set so
// that the converter, at a fixed output voltage, carries a given output
// current. Ton joins the period's start state as an unknown of the shooting
// equations, so one Newton iteration finds the orbit and the on-time
// together, instead of a root search on Ton around whole steady states.
#pragma once

#include "simulation.h"

namespace srccalc {

struct TRegulatedGuess {
    StartValues State;  // start of the period, v_Cres (V), i_h and i_2* (A)
    Extended Ton = 0;   // s, > 0
};

// Derivatives of one run of the period map (or its first half) at
// z = (v_Cres, i_h, i_2*, Ton), the clamp held at Sim.Params.Vout: the
// end state and the output charge against each of the four unknowns,
// Slopes[row][col], rows v_Cres, i_h, i_2*, q_out. Forward differences for
// now; a caller needs nothing but this function to take analytic ones.
// False when a run broke (Sim.ErrorText says why).
struct TPeriodMapSlopes {
    Extended Slopes[4][4] = {};
};
bool PeriodMapSlopes(Simulation& Sim, const Extended (&Z)[4], const Extended (&EndOfZ)[4], bool Half,
                     const Extended (&Scale)[4], TPeriodMapSlopes& Out);

class TRegulatedOrbit {
public:
    // Newton's method on
    //   P(x, Ton) − x = 0,   q(x, Ton) − 2·(Ton + Toff)·Iout = 0
    // (over the first half period, mirrored, for a symmetric bridge) with the
    // clamp at Sim.Params.Vout, from Guess. True when it converged to 1e-12
    // with the on-time inside TonMin..TonMax; the simulation then holds
    // Params.Ton at the solution, its start values at the orbit's state and
    // its period. False otherwise, with Sim.ErrorText saying why; the caller
    // falls back to a search then. The orbit's stability is not decided
    // here (the caller's exact solve at that Ton does it).
    static bool Solve(Simulation& Sim, Extended Iout, const TRegulatedGuess& Guess, Extended TonMin,
                      Extended TonMax);
};

}  // namespace srccalc
