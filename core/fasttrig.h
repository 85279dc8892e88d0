// Sine and cosine of the same argument for the interval waveforms.
#pragma once

#include "rounding.h"
#include "extended.h"

#include <cstdint>

namespace srccalc {

// s = sin(x), c = cos(x). Arguments up to a few hundred thousand radians are
// reduced to [-pi/4, pi/4] here with a three-part pi/2 (the library's own
// reduction for long double is a general, much slower one); the result
// agrees with std::sin/std::cos to a few units in the last place.
void SinCos(Extended x, Extended& s, Extended& c);

// sin(x) alone: the s of SinCos, bit for bit, for half the work.
Extended Sine(Extended x);

}  // namespace srccalc
