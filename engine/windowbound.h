// Bounds on the interval waveforms over a time window, used to skip windows
// in which the root finder cannot succeed.
#pragma once

#include "settings.h"

// The waveform E*exp(Alpha*t) + exp(Sigma*t)*(S*sin(Omega*t) + C*cos(Omega*t)).
struct TDampedWave {
    Extended E, S, C;
    Extended Alpha, Sigma, Omega;
};

class TWindowBound {
public:
    explicit TWindowBound(const TDampedWave& Wave);

    // True when the wave provably stays farther than FindRoot's acceptance
    // residual from Level for all t in [Lo, Hi] (Lo <= Hi, Omega > 0). Then
    // a search there fails anyway; false means it may succeed. The bound is
    // conservative, widened well beyond the rounding of either computation.
    bool OutOfReach(Extended Level, Extended Lo, Extended Hi) const;

private:
    TDampedWave wave_;
    Extended amplitude_;  // R of R*sin(Omega*t + phase) = S*sin + C*cos
    Extended phase_;
};
