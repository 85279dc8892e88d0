// How the periodic orbit moves with the on-time: the slope a solve of Ton by
// Newton's method needs, from the closed-form sensitivities of one period
// (runsensitivity.h) instead of two further orbits.
#pragma once

#include "simulation.h"

#include <string>

namespace srccalc {

// Slope dV'out/dTon (V/s) of the periodic orbit at a fixed output current
// I'out = q_out/T, T = 2 (Ton + Toff), at the orbit the simulation's start
// values and V'out hold (after periodicsolve::SolveAtCharge): the
// implicit-function derivative of the shooting equations. Runs one period
// from the orbit. False with the reason in Reason where the period has no
// derivative or the equations are singular there.
bool VoutSlopeByTon(Simulation& Sim, Extended& Slope, std::string& Reason);

}  // namespace srccalc
