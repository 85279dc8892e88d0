// Bounds on the interval waveforms over a time window, used to skip windows
// in which the root finder cannot succeed.
#pragma once

#include "settings.h"

// The waveform E*exp(Alpha*t) + exp(Sigma*t)*(S*sin(Omega*t) + C*cos(Omega*t)).
struct TDampedWave {
    Extended E, S, C;
    Extended Alpha, Sigma, Omega;
};

// True when the wave provably stays farther than FindRoot's acceptance
// residual from Level for all t in [Lo, Hi] (Lo <= Hi, Omega > 0). Then a
// search there fails anyway; false means it may succeed. The bound is
// conservative, widened well beyond the rounding of either computation.
bool LevelOutOfReach(const TDampedWave& Wave, Extended Level, Extended Lo, Extended Hi);
