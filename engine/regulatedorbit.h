// The regulated periodic orbit: the on-time that a controller would set so
// that the converter, at a fixed output voltage, carries a given output
// current. Ton joins the period's start state as an unknown of the shooting
// equations, so one Newton iteration finds the orbit and the on-time
// together, instead of a root search on Ton around whole steady states.
#pragma once

#include "period.h"
#include "simulation.h"

#include <string>

namespace srccalc {

struct TRegulatedGuess {
    StartValues State;  // start of the period, v_Cres (V), i_h and i_2* (A)
    Extended Ton = 0;   // s, > 0
};

// Derivatives of one run of the period map (or its first half) at
// z = (v_Cres, i_h, i_2*, Ton): the end state and the output charge against
// each of the four unknowns, Slopes[row][col], rows v_Cres, i_h, i_2*,
// q_out. Forward differences for now.
struct TPeriodMapSlopes {
    Extended Slopes[4][4] = {};
};

// What the regulated solve found: on success the on-time and the orbit's
// start state; Run is its last run (a half period for a symmetric bridge).
struct TRegulatedResult {
    bool Found = false;
    Extended Ton = 0;   // s
    StartValues State;  // the orbit's start
    Period Run;
    long Periods = 0;       // runs it took
    std::string ErrorText;  // why it found none
};

namespace regulatedorbit {

// Newton's method on
//   P(x, Ton) − x = 0,   q(x, Ton) − 2·(Ton + Toff)·Iout = 0
// (over the first half period, mirrored, for a symmetric bridge) with the
// clamp at Params.Vout, from Guess. Found when it converged to 1e-12
// with the on-time inside TonMin..TonMax; otherwise ErrorText says why,
// and the caller falls back to a search. The orbit's stability is not
// decided here (the caller's exact solve at that Ton does it).
// Storage lends its interval objects to the runs.
TRegulatedResult Solve(const CircuitParameters& Params, Extended Iout, const TRegulatedGuess& Guess,
                       Extended TonMin, Extended TonMax, const TRunOptions& Options = {},
                       Period Storage = {});
// The same on a simulation's parameters, the result put into it: its
// Ton and start values at the solution (or at the last run), its period
// on show the last run. False with Sim.ErrorText saying why.
bool Solve(Simulation& Sim, Extended Iout, const TRegulatedGuess& Guess, Extended TonMin,
           Extended TonMax);

}  // namespace regulatedorbit

}  // namespace srccalc
