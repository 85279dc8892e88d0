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
    explicit TRealModes(const std::array<Extended, 3>& Roots) : root_(Roots) {}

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
    std::array<Extended, 3> root_{};
};

}  // namespace srccalc
