#include "rootfinder.h"

#include <cmath>

namespace srccalc {

namespace {
// Final-phase entry, damping and success thresholds of the Newton search.
constexpr Extended kSufficientDecrease = 0.001L;
constexpr Extended kSuccessResidualSq = 1e-20L;
constexpr int kFinalPhaseSteps = 5;
}  // namespace

Extended IFunction::Value(Extended) const
{
    return NaNValue();
}

bool FindRoot(const IFunction& F, const IFunction& DF, Extended& T,
              Extended Level, Extended Lo, Extended Hi, Extended Sign)
{
    Extended r = F.Value(T) - Level;
    if (std::isnan(r))
        return false;
    const Extended r0sq = r * r;
    // A residual whose square overflows (|r| of about 1e2466 and more) gives
    // no measure of progress: every trial counts as no worse, and the Newton
    // steps may cycle for ever. Where the processor traps overflow this was
    // a fault anyway.
    if (!std::isfinite(r0sq))
        return false;
    Extended s = DF.Value(T);
    int n = 0;

    // Start point on the level but moving the wrong way.
    if (r == 0 && Sign * s <= 0 && Sign != 0)
        return false;

    bool jumped = false;
    // A residual below about 1e-2466 has a square that underflows to 0: no
    // step can lower it, and trials of the same (zero) square would be
    // accepted for ever, swinging across the root. It counts as reached.
    while (n < kFinalPhaseSteps && r * r != 0) {
        s = DF.Value(T);
        if (std::isnan(s))
            return false;

        // Flat or wrong-direction slope: jump once by half the window.
        if (s == 0 || Sign * s < 0) {
            if (jumped || Lo == Hi)
                return false;
            if (T > (Lo + Hi) * 0.5L)
                T = T - (Hi - Lo) * 0.5L;
            else
                T = T + (Hi - Lo) * 0.5L;
            jumped = true;
            continue;
        }

        // Damped Newton step: halve until the squared residual decreases enough.
        const Extended step = -r / s;
        Extended lambda = 2.0L;
        Extended rn;
        for (;;) {
            lambda *= 0.5L;
            if (step * lambda == 0)
                return false;
            const Extended tn = T + step * lambda;
            if ((tn < Lo || tn > Hi) && Lo != Hi) {
                rn = 2 * r;
            } else if (Sign != 0 && DF.Value(tn) * Sign < 0) {
                rn = 2 * r;
            } else {
                rn = F.Value(tn) - Level;
                if (std::isnan(rn))
                    return false;
            }
            if (rn * rn <= r * r * (1 - kSufficientDecrease * lambda))
                break;
            // Once the step no longer moves T, every smaller one gives this
            // same trial: since the decrease factor only tends to 1, a trial
            // that is not even as good as r is refused down to the underflow
            // of step * lambda, some 16000 halvings and evaluations later
            // (after a jump r is stale, so this happens). Decide it now.
            if (tn == T && rn * rn > r * r)
                return false;
        }

        if (rn == r)
            break;
        r = rn;
        T = T + step * lambda;
        if (n > 0)
            ++n;
        else if (r * r < r0sq / 10)
            n = 1;
    }
    return r * r < kSuccessResidualSq;
}

}  // namespace srccalc
