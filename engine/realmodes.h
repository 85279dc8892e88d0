// The modes of a conducting interval whose characteristic cubic has three
// real roots, distinct or not: the divided differences of exp(s t) over the
// roots (Newton's basis), which stay well conditioned as two or all three
// roots merge, where the plain exponentials cancel.
#pragma once

#include "extended.h"

#include <array>

namespace srccalc {

class TRealModes {
public:
    TRealModes() = default;
    // Roots in 1/s, any order and multiplicity; finite.
    explicit TRealModes(const std::array<Extended, 3>& Roots);

    const std::array<Extended, 3>& Roots() const { return root_; }

    // The basis at t >= 0, with r1, r2, r3 the roots in the order given:
    //   N[k] = [r1 .. r(k+1)] exp(s t), the divided difference in s, so that
    //          N[0] = exp(r1 t), N[1]' = N[0] + r2 N[1], N[2]' = N[1] + r3 N[2];
    //   D[k] = [0, r1 .. r(k+1)] exp(s t), the integral of N[k] from 0 to t.
    struct TValues {
        std::array<Extended, 3> N{}, D{};
    };
    TValues At(Extended t) const;

private:
    // The Taylor series of the divided differences' matrix exponential:
    // right at any spacing of the roots, but a dozen 4x4 products per instant.
    TValues ByMatrixExponential(Extended t) const;

    std::array<Extended, 3> root_{};
    // Where the nodes 0, r1, r2, r3 are distinct: the divided differences
    // as sums of exponentials, [x0 .. xm] exp(s t) = sum_j w_j exp(xj t)
    // with w_j = 1/prod_(i != j) (xj - xi), weights fixed once per set of
    // roots. weightD_[k][j] over the nodes 0..k+1 (node 0 the origin),
    // weightN_[k][j] over the roots r1..r(k+1) (index j a root's).
    std::array<std::array<Extended, 4>, 3> weightD_{}, weightN_{};
    // The smallest distance between two of the nodes, 1/s; 0 where two coincide.
    Extended minGap_ = 0;
};

}  // namespace srccalc
