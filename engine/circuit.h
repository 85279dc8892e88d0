// What one run of the half bridge is made of: the circuit's elements and
// timing, and the state a period starts from.
#pragma once

#include "extended.h"
#include "switchstate.h"

#include <string>
#include <vector>

namespace srccalc {

// Scheduled gate command of the fixed switching pattern.
enum class TSwitchAction { Q1Open, Q1Close, Q2Open, Q2Close };

// The circuit's elements and its switching timing (SI units, all secondary
// quantities referred to the primary).
struct CircuitParameters {
    Extended Vin = 0, Vout = 0;
    Extended Cq1 = 1.0L, Cq2 = 1.0L, Cres = 1.0L, Ls1 = 1.0L, Lh = 1.0L, Ls2 = 1.0L, R2 = 1.0L;
    Extended Ton = 0.1L, Toff = 0.1L;
    Extended Ratio = 1.0L;  // turns ratio ü

    // T = 2·(Ton + Toff), s: Q1's on-time and dead time, then Q2's.
    Extended SwitchingPeriod() const;
    // f = 1/T, Hz.
    Extended SwitchingFrequency() const { return 1 / SwitchingPeriod(); }
};

// T = 2·(Ton + Toff), s, for an on-time that is not (yet) the parameters'
// own, as a solve for the on-time tries them.
inline Extended SwitchingPeriod(Extended Ton, Extended Toff) { return 2 * (Ton + Toff); }

inline Extended CircuitParameters::SwitchingPeriod() const { return srccalc::SwitchingPeriod(Ton, Toff); }

// The state a run starts from at t = 0: v_Cres (V), i_h and i_2* (A).
struct StartValues {
    Extended Vcres = 0, Ih = 0, I2 = 0;
};

// The gate command that follows the instant T0 and, in TNext, its instant.
// Precondition: T0 finite, Ton + Toff > 0. The instants are built by repeated
// addition from 0, so they match the period end the driver sums up. Log,
// when not null, takes a line naming the command.
TSwitchAction NextSwitchAction(const CircuitParameters& Params, Extended& TNext, Extended T0,
                               std::vector<std::string>* Log);

// The interval's name in the circuit's words ("Qc1_D"); "i" for no follower.
std::string StateName(TSwitchState Key);

}  // namespace srccalc
