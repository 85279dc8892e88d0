// Sensitivities of one run of the half bridge (a period, or its first half)
// to its start state, to the output voltage V'out and to the on-time Ton,
// exact from the intervals' closed forms instead of by extra runs.
#pragma once

#include "period.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace srccalc {

// Derivatives of the end state and the output charge of a run with respect
// to what the run starts from. The state is (v_Cres in V, i_h in A, i_2* in
// A); q_out is the run's output charge (C), the sum of |integral of i_2*|
// over its conducting intervals.
struct TRunSensitivity {
    using TState = std::array<Extended, 3>;
    std::array<TState, 3> EndByStart{};  // [row][col]: d end[row] / d start[col]
    TState EndByVout{};                  // d end / d V'out: 1 for v_Cres, A/V for currents
    TState EndByTon{};                   // d end / d Ton: V/s and A/s
    TState ChargeByStart{};              // d q_out / d start: C/V, C/A
    Extended ChargeByVout = 0;           // d q_out / d V'out, C/V
    Extended ChargeByTon = 0;            // d q_out / d Ton, A
};

// The interval objects the derivatives are evaluated on from unit start
// states, one per kind. A solve that takes the derivatives at every Newton
// step keeps them from one step to the next: an object whose parameters did
// not change keeps its characteristic roots, and the modes at the
// interval's end serve every unit start state.
class TSensitivityProbes {
public:
    Interval& Of(TSwitchState Key);

private:
    std::vector<std::unique_ptr<Interval>> probes_;
};

// The derivatives of the run Run (a whole or half period that reached its
// end), at the parameters it ran with. False with
// the reason in Reason where the run has no derivative: an interval that
// ends on an event its state only grazes, an end the intervals do not
// explain, or a closed form that fails from unit start states.
bool RunSensitivity(const Period& Run, TRunSensitivity& Out, std::string& Reason);
// The same over the first Intervals intervals of Run only (the first half
// of a whole period, which a half-period run would hold).
bool RunSensitivity(const Period& Run, TRunSensitivity& Out, std::string& Reason, TSensitivityProbes& Probes,
                    std::size_t Intervals);

}  // namespace srccalc
