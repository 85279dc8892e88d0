#include "engnotation.h"

#include <cmath>

namespace srccalc {

namespace {
constexpr double kDecade = 10;

// base^exponent by repeated multiplication; the reciprocal for negative
// exponents. Exact for the powers of ten the ticks use as far as a double
// can hold them.
double IntPower(double base, std::int32_t exponent)
{
    double result = 1;
    const std::int64_t count = exponent < 0 ? -std::int64_t(exponent) : exponent;
    for (std::int64_t i = 0; i < count; ++i)
        result *= base;
    return exponent < 0 ? 1 / result : result;
}

// The next smaller 1-2-5 step: 5 -> 2 -> 1 -> 5 of the decade below.
void NextStep(int& mantissa, std::int32_t& exponent)
{
    if (mantissa == 5) {
        mantissa = 2;
    } else if (mantissa == 2) {
        mantissa = 1;
    } else {
        mantissa = 5;
        --exponent;
    }
}
}  // namespace

void TickSpacing(std::uint16_t n, double Min, double Max, double& Start, double& Step)
{
    // Step 1: the decade of the range. An empty, reversed or infinite range
    // would never end the search below.
    const double range = Max - Min;
    if (!(range > 0) || !std::isfinite(range))
        return;
    const auto d = static_cast<std::int32_t>(
        std::floor(std::log(static_cast<Extended>(range)) / std::log(Extended(kDecade))));

    // Step 2: start one decade above, so the first candidate 10^(d+1)
    // already covers the range with one step.
    std::int32_t exponent = d + 1;
    int mantissa = 2;
    Step = mantissa * IntPower(kDecade, exponent);

    // Step 3: shrink the step while n steps still cover the range.
    for (;;) {
        NextStep(mantissa, exponent);
        const double candidate = mantissa * IntPower(kDecade, exponent);
        if (!(range <= n * candidate))
            break;
        Step = candidate;
        Start = std::ceil(Min / candidate) * candidate;
    }
}

}  // namespace srccalc
