// The window's own arithmetic with the faults that a processor with unmasked
// floating-point traps would raise: division by zero, invalid operations and
// overflow end the current handler with an exception, so no infinity and no
// made-up NaN ever reaches a field. A NaN operand (the marker of an
// unreadable input) passes through quietly, as a quiet NaN does on the FPU.
#pragma once

#include "numbertype.h"

#include <stdexcept>

namespace srccalc {

class TArithmeticFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Result, computed from the operands a and b; a result that is not finite
// although neither operand was a NaN is a fault.
Extended Checked(Extended Result, Extended a, Extended b);

Extended Add(Extended a, Extended b);
Extended Multiply(Extended a, Extended b);
// "Division by zero" for a finite non-zero a over 0,
// "Invalid floating point operation" for 0 / 0.
Extended Divide(Extended a, Extended b);
// For display in double precision: "Floating point overflow" when the value
// does not fit.
double ToDouble(Extended x);

}  // namespace srccalc
