// Bounds on the interval waveforms over a time window, used to skip windows
// in which the root finder cannot succeed.
#pragma once

#include "settings.h"

#include <array>
#include <cstddef>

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
    // exp(Alpha*t) and exp(Sigma*t) at a window end; 0 and 1 where E or
    // Sigma is zero. The searches step through adjacent windows, and two
    // searches on one wave through the same ones, so each end is computed
    // once.
    struct TEnvelope {
        Extended t;
        Extended ExpAlpha;
        Extended ExpSigma;
    };
    const TEnvelope& EnvelopeAt(Extended t) const;

    TDampedWave wave_;
    Extended amplitude_;  // R of R*sin(Omega*t + phase) = S*sin + C*cos
    Extended phase_;
    mutable std::array<TEnvelope, 5> ends_{};  // four quarter windows have five ends
    mutable std::size_t endCount_ = 0;
    mutable std::size_t nextEnd_ = 0;  // the slot to overwrite when all are used
};
