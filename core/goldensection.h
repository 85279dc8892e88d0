// Golden-section search for the largest value of a function with a single
// hump between two points.
#pragma once

#include "extended.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace srccalc {

// Narrows [a, b] by the inverse golden ratio per evaluation of F, keeping the
// inner point with the larger value (on a tie the upper part), for at most
// MaxSteps evaluations and while b − a > RelativeWidth·b. F must have a single
// hump in [a, b] (where it has no value, it returns −∞). Returns the larger
// of the last two values; a caller that wants the argument records it in F.
template <typename TFunc>
Extended GoldenSectionMaximum(TFunc&& F, Extended a, Extended b, int MaxSteps, Extended RelativeWidth)
{
    const Extended InvPhi = (std::sqrt(Extended(5)) - 1) / 2;
    Extended c = b - InvPhi * (b - a);
    Extended d = a + InvPhi * (b - a);
    Extended Fc = F(c);
    Extended Fd = F(d);
    for (int Step = 0; Step < MaxSteps && b - a > RelativeWidth * b; ++Step) {
        if (Fc > Fd) {
            b = d;
            d = c;
            Fd = Fc;
            c = b - InvPhi * (b - a);
            Fc = F(c);
        } else {
            a = c;
            c = d;
            Fc = Fd;
            d = a + InvPhi * (b - a);
            Fd = F(d);
        }
    }
    return std::max(Fc, Fd);
}

}  // namespace srccalc
