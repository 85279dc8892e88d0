/*
 * Wraps addition, multiplication, division and narrowing to double so that a non-finite result
 * coming from operands that are not NaN throws TArithmeticFault with one of three fixed messages.
 * Checked is the shared test, and Divide tests for a zero divisor before it divides.
 */
#include "arithmetic.h"

#include <cmath>

namespace srccalc {

namespace {

const char* const ZeroDivideText = "Division by zero";
const char* const InvalidText = "Invalid floating point operation";
const char* const OverflowText = "Floating point overflow";

bool AnyNaN(Extended a, Extended b)
{
    return std::isnan(a) || std::isnan(b);
}

}  // namespace

Extended Checked(Extended Result, Extended a, Extended b)
{
    if (!std::isfinite(Result) && !AnyNaN(a, b))
        throw TArithmeticFault(std::isnan(Result) ? InvalidText : OverflowText);
    return Result;
}

Extended Add(Extended a, Extended b)
{
    return Checked(a + b, a, b);
}

Extended Multiply(Extended a, Extended b)
{
    return Checked(a * b, a, b);
}

Extended Divide(Extended a, Extended b)
{
    // A zero divisor is tested before dividing: 0 / 0 gives "Invalid floating point operation" and
    // 5 / 0 gives "Division by zero". A NaN dividend skips both, and Checked then lets its NaN
    // through.
    if (b == 0 && !std::isnan(a))
        throw TArithmeticFault(a == 0 ? InvalidText : ZeroDivideText);
    return Checked(a / b, a, b);
}

double ToDouble(Extended x)
{
    const double Narrow = static_cast<double>(x);
    if (std::isinf(Narrow) && std::isfinite(x))
        throw TArithmeticFault(OverflowText);
    return Narrow;
}

}  // namespace srccalc
