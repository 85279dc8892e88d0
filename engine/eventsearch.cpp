#include "eventsearch.h"

#include "fasttrig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace srccalc {

namespace {
constexpr Extended kPi = std::numbers::pi_v<Extended>;

// Rounding of a sum of a few products of the 64-bit significand, relative to
// the magnitude of its terms (about a hundred units in the last place).
constexpr Extended kRounding = 1e-17L;
// The same for the values at the start of an interval, which also carry the
// rounding of the solution's coefficients (the cubic's roots among them).
constexpr Extended kStartRounding = 1e-15L;
// Bisections of one window before its question is decided by its end value:
// 2^-64 of a quarter period is below the resolution of any instant.
constexpr int kMaxDepth = 64;
// Newton steps of the polish; each either converges quadratically or halves
// the bracket, so a 64-bit significand needs far fewer.
constexpr int kMaxPolishSteps = 200;
// The polish stops when a step moves the instant by less than this share of it.
constexpr Extended kPolishStep = 4 * 0x1p-64L;
}  // namespace

TEventSearch::TEventSearch(Extended Alpha, Extended Sigma, Extended Omega, long MaxWindows,
                           bool IntegratedRealMode)
    : alpha_(Alpha),
      sigma_(Sigma),
      omega_(Omega),
      maxWindows_(MaxWindows),
      integrated_(IntegratedRealMode),
      quarter_(kPi / (2 * Omega))
{
}

// Both forms rise monotonically with t (or stay constant), which is all the
// bounds below ask of the real mode.
Extended TEventSearch::RealMode(Extended t) const
{
    if (integrated_)
        return alpha_ == 0 ? t : std::expm1(alpha_ * t) / alpha_;
    return alpha_ == 0 ? 1 : std::exp(alpha_ * t);
}

TEventSearch::TSample TEventSearch::Sample(Extended t) const
{
    TSample x;
    x.t = t;
    x.expAlpha = RealMode(t);
    x.expSigma = sigma_ == 0 ? 1 : std::exp(sigma_ * t);
    SinCos(omega_ * t, x.sin, x.cos);
    return x;
}

const TEventSearch::TSample& TEventSearch::SampleAt(Extended t)
{
    for (std::size_t i = 0; i < endCount_; ++i) {
        if (ends_[i].t == t)
            return ends_[i];
    }
    std::size_t slot = endCount_;
    if (endCount_ < ends_.size()) {
        ++endCount_;
    } else {
        slot = nextEnd_;
        nextEnd_ = (nextEnd_ + 1) % ends_.size();
    }
    ends_[slot] = Sample(t);
    return ends_[slot];
}

Extended TEventSearch::Value(const TTerms& w, const TSample& x)
{
    return w.Offset + w.E * x.expAlpha + x.expSigma * (w.S * x.sin + w.C * x.cos);
}

TEventSearch::TTerms TEventSearch::Derivative(const TTerms& w) const
{
    // d/dt (exp(a t) - 1)/a = 1 + a (exp(a t) - 1)/a.
    TTerms d;
    d.Offset = integrated_ ? w.E : 0;
    d.E = w.E * alpha_;
    d.S = w.S * sigma_ - w.C * omega_;
    d.C = w.S * omega_ + w.C * sigma_;
    d.R = Amplitude(d.S, d.C);
    return d;
}

// Exponential mode: monotonic, so its range is spanned by the window ends.
// Oscillation R sin(theta) times the positive, monotonic envelope
// exp(Sigma t): with theta rising by at most pi/2 over the window, sin
// takes its crest inside exactly when R cos(theta) changes from + to -, its
// trough when it changes from - to +; otherwise its range is that of the ends.
TEventSearch::TRange TEventSearch::Bound(const TTerms& w, const TSample& a, const TSample& b)
{
    const Extended ea = w.E * a.expAlpha;
    const Extended eb = w.E * b.expAlpha;

    const Extended sinA = w.S * a.sin + w.C * a.cos;  // R sin(theta)
    const Extended sinB = w.S * b.sin + w.C * b.cos;
    const Extended cosA = w.S * a.cos - w.C * a.sin;  // R cos(theta)
    const Extended cosB = w.S * b.cos - w.C * b.sin;
    Extended uMin = std::min(sinA, sinB);
    Extended uMax = std::max(sinA, sinB);
    if (cosA > 0 && cosB < 0)
        uMax = w.R;
    if (cosA < 0 && cosB > 0)
        uMin = -w.R;

    const Extended gMin = std::min(a.expSigma, b.expSigma);
    const Extended gMax = std::max(a.expSigma, b.expSigma);
    const Extended oscMin = uMin * (uMin < 0 ? gMax : gMin);
    const Extended oscMax = uMax * (uMax > 0 ? gMax : gMin);

    const Extended slack =
        kRounding * (std::fabs(w.Offset) + std::max(std::fabs(ea), std::fabs(eb)) + w.R * gMax);
    return {w.Offset + std::min(ea, eb) + oscMin - slack, w.Offset + std::max(ea, eb) + oscMax + slack};
}

// Method: branch and bound on the closed form. The interval is cut into
// windows of at most a quarter period; on each, interval bounds of h, h' and
// h'' (from the window ends, see Bound) either prove that h stays below 0
// (below the level, falling from a point below it, or concave with h' <= 0
// at the left end), or prove a single crossing (h rising, or h convex with a
// sign change), which Polish then finds to full precision. A window that
// proves neither is halved, its left half first, so the first crossing is
// the one found.
Extended TEventSearch::FirstReach(const TEventWave& wave, Extended Horizon)
{
    TWave h;
    h.d[0] = {wave.Offset, wave.E, wave.S, wave.C, Amplitude(wave.S, wave.C)};
    h.d[1] = Derivative(h.d[0]);
    h.d[2] = Derivative(h.d[1]);

    const TSample& start = SampleAt(0);
    Extended ha = Value(h.d[0], start);
    Extended dha = Value(h.d[1], start);
    // On the level within kOnLevel of the scale, or within the rounding of
    // the closed form's terms, which may be far larger than the quantity.
    const Extended onLevel =
        kOnLevel * wave.Scale + kStartRounding * (std::fabs(wave.Offset) + std::fabs(wave.E) + h.d[0].R);
    h.Graze = onLevel;
    if (wave.EnteredAtLevel) {
        ha = std::min(ha, Extended(0));
        dha = std::min(dha, Extended(0));
    } else if (ha > onLevel) {
        return 0;
    } else if (ha >= -onLevel) {
        // On the level at the start: the first derivative that is more than
        // rounding and more than kOnLevel of the scale at the interval's
        // fastest rate says which way h goes.
        const Extended rate = std::max(std::fabs(alpha_), Amplitude(sigma_, omega_));
        Extended significant = onLevel;
        TTerms dk = h.d[0];
        bool negligibleSlope = true;
        for (int k = 1; k <= 3; ++k) {
            dk = Derivative(dk);
            significant *= rate;
            const Extended v = Value(dk, start);
            const Extended noise = kStartRounding * (std::fabs(dk.Offset) + std::fabs(dk.E) + dk.R);
            if (std::fabs(v) > significant + noise) {
                if (v > 0) {
                    // A slope the wrong way that the curvature turns round
                    // within kOnLevel of the level: h rises by at most
                    // h'^2/(2|h''|), which is no event. (A floating midpoint
                    // that touches a rail with a current of rounding size
                    // would otherwise hand over to the diode, whose current
                    // is zero on its own scale, and back, for ever.)
                    const Extended curvature = Value(h.d[2], start);
                    if (!(k == 1 && curvature < 0 && ha + v * v / (2 * -curvature) <= onLevel))
                        return 0;
                } else {
                    negligibleSlope = k > 1;
                }
                break;
            }
        }
        // Treat h and a negligible h' as exactly 0 there: the bounds then
        // see h leave the level instead of a rounding error above it.
        ha = std::min(ha, Extended(0));
        if (negligibleSlope)
            dha = std::min(dha, Extended(0));
    }

    if (!(Horizon > 0))
        return kNone;
    // Without damping the waveform repeats itself after a period: a first
    // crossing is in the first one or nowhere (unless it holds the integrated
    // real mode, a ramp at Alpha 0).
    if (alpha_ == 0 && sigma_ == 0 && !(integrated_ && wave.E != 0))
        Horizon = std::min(Horizon, 5 * quarter_);
    // Windows of a quarter period on the grid i * quarter; where the
    // waveform keeps well away from the level, strides of doubling width
    // that are judged as a whole (TailBelow) skip the grid's windows.
    long stride = 2;
    int strideRetry = 0;  // quarter windows to go before a stride is tried again
    long windows = 0;
    for (long i = 0;;) {
        const Extended a = i * quarter_;
        if (!(a < Horizon))
            break;
        if (i > 0) {
            const TSample sa = SampleAt(a);
            // The rest of the interval as one: once the oscillation has
            // died down, it usually shows that nothing follows.
            if (TailBelow(h.d[0], sa, Horizon))
                return kNone;
            // h rising all through the rest: one crossing at most, bracketed
            // by windows that double in width.
            TTerms falling = h.d[1];
            falling.Offset = -falling.Offset;
            falling.E = -falling.E;
            falling.S = -falling.S;
            falling.C = -falling.C;
            if (TailBelow(falling, sa, Horizon)) {
                Extended width = quarter_;
                for (;;) {
                    const Extended b = std::min(a + width, Horizon);
                    const Extended hb = Value(h.d[0], Sample(b));
                    if (!std::isfinite(hb))
                        break;
                    if (hb >= 0)
                        return Polish(h, a, b, ha, hb);
                    if (!(b < Horizon))
                        return kNone;
                    width *= 2;
                }
            }
            if (strideRetry == 0) {
                const Extended b = std::min((i + stride) * quarter_, Horizon);
                if (TailBelow(h.d[0], sa, b)) {
                    const TSample& sb = SampleAt(b);
                    ha = Value(h.d[0], sb);
                    dha = Value(h.d[1], sb);
                    i += stride;
                    stride *= 2;
                    continue;
                }
                stride = 2;
                strideRetry = 8;
            } else {
                --strideRetry;
            }
        }
        if (++windows > maxWindows_) {
            complete_ = false;
            return kNone;
        }
        const Extended b = std::min((i + 1) * quarter_, Horizon);
        // Copies: SampleAt may overwrite the ring's slots during the window.
        const TSample sa = SampleAt(a);
        const TSample sb = SampleAt(b);
        const Extended t = Window(h, sa, sb, ha, dha, 0);
        if (t != kNone)
            return t;
        if (!complete_)
            return kNone;
        ha = Value(h.d[0], sb);
        dha = Value(h.d[1], sb);
        if (ha >= 0) {
            if (!TurnsBackBelow(h, sb, ha))
                return b;
            ha = 0;
            dha = std::min(dha, Extended(0));
        }
        ++i;
    }
    return kNone;
}

// h grazes the level at x: above it by less than the tolerance, and falling
// there or turned round by the curvature before it rises to the tolerance
// (by h'^2/(2|h''|) at most), as at the start of an interval.
bool TEventSearch::TurnsBackBelow(const TWave& h, const TSample& x, Extended hx) const
{
    if (!(hx < h.Graze))
        return false;
    const Extended slope = Value(h.d[1], x);
    if (slope <= 0)
        return true;
    const Extended curvature = Value(h.d[2], x);
    return curvature < 0 && hx + slope * slope / (2 * -curvature) < h.Graze;
}

bool TEventSearch::TailBelow(const TTerms& w, const TSample& a, Extended End)
{
    if (!(tailT_ == End)) {
        tailT_ = End;
        tailExpAlpha_ = RealMode(End);
        tailExpSigma_ = sigma_ == 0 ? 1 : std::exp(sigma_ * End);
    }
    const Extended ea = w.E * a.expAlpha;
    const Extended eb = w.E * tailExpAlpha_;
    const Extended gMax = std::max(a.expSigma, tailExpSigma_);
    const Extended slack =
        kRounding * (std::fabs(w.Offset) + std::max(std::fabs(ea), std::fabs(eb)) + w.R * gMax);
    const Extended highest = w.Offset + std::max(ea, eb) + w.R * gMax + slack;
    return std::isfinite(highest) && highest < 0;
}

Extended TEventSearch::Window(const TWave& h, const TSample& a, const TSample& b, Extended ha,
                              Extended dha, int depth)
{
    // Bounds that decide nothing at any depth (terms that cancel far beyond
    // the rounding's slack) would halve windows for ever: give up instead.
    if (++splits_ > kMaxSplits) {
        complete_ = false;
        return kNone;
    }
    const TRange value = Bound(h.d[0], a, b);
    if (!std::isfinite(value.Min) || !std::isfinite(value.Max))
        return kNone;
    if (value.Max < 0)
        return kNone;  // below the level all through

    const Extended hb = Value(h.d[0], b);
    // Back below the level at the window's end after rising above it by less
    // than its tolerance at most: h grazes the level (a floating midpoint
    // that the undamped tank swings back to its rail with no current, a
    // current that touches zero and turns back), which changes no
    // conduction; taken as a crossing, it would hand over to a diode whose
    // current is of rounding size, and back, once per cycle of the tank.
    if (value.Max < h.Graze && (hb < 0 || TurnsBackBelow(h, b, hb)))
        return kNone;
    const TRange slope = Bound(h.d[1], a, b);
    if (slope.Min > 0)  // rising: one crossing at most
        return hb >= 0 ? Polish(h, a.t, b.t, ha, hb) : kNone;
    if (slope.Max <= 0)
        return kNone;  // falling from h(a) <= 0

    const TRange curvature = Bound(h.d[2], a, b);
    if (curvature.Max <= 0) {
        // Concave: h' falls through the window.
        if (dha <= 0)
            return kNone;
        if (Value(h.d[1], b) >= 0)
            return hb >= 0 ? Polish(h, a.t, b.t, ha, hb) : kNone;
    } else if (curvature.Min >= 0) {
        // Convex: the largest values are at the ends, and a sign change is
        // the one crossing.
        return hb >= 0 ? Polish(h, a.t, b.t, ha, hb) : kNone;
    }

    const Extended mid = a.t + (b.t - a.t) / 2;
    if (depth >= kMaxDepth || !(a.t < mid && mid < b.t))
        return hb >= 0 && !TurnsBackBelow(h, b, hb) ? b.t : kNone;
    const TSample m = SampleAt(mid);
    Extended hm = Value(h.d[0], m);
    Extended dhm = Value(h.d[1], m);
    const Extended left = Window(h, a, m, ha, dha, depth + 1);
    if (left != kNone)
        return left;
    if (hm >= 0) {
        if (!TurnsBackBelow(h, m, hm))
            return mid;
        hm = 0;
        dhm = std::min(dhm, Extended(0));
    }
    return Window(h, m, b, hm, dhm, depth + 1);
}

Extended TEventSearch::Polish(const TWave& h, Extended a, Extended b, Extended ha, Extended hb) const
{
    Extended lo = a;
    Extended hi = b;
    // Start at the secant point, which the Halley steps then refine; not at
    // the very ends, where h(a) may be a rounding error of 0 (an interval
    // starting on the level) whose sign says nothing.
    Extended x = ha < hb ? a - ha * (b - a) / (hb - ha) : a + (b - a) / 2;
    const Extended margin = (hi - lo) / 64;
    if (!(lo + margin <= x && x <= hi - margin))
        x = lo + (hi - lo) / 2;
    Extended stepBefore = hi - lo;
    Extended step = stepBefore;
    for (int i = 0; i < kMaxPolishSteps; ++i) {
        const TSample s = Sample(x);
        const Extended f = Value(h.d[0], s);
        const Extended df = Value(h.d[1], s);
        if (f == 0)
            return x;
        if (f < 0)
            lo = x;
        else
            hi = x;
        // Halley's step, which the second derivative from the same sample
        // makes cubically convergent for the price of Newton's (the sample's
        // exponentials and sine dominate), while it stays in the bracket and
        // at least halves the step before last; bisection otherwise.
        const Extended d2f = Value(h.d[2], s);
        const Extended denominator = 2 * df * df - f * d2f;
        Extended next = denominator != 0 && std::isfinite(denominator) ? x - 2 * f * df / denominator : x - f / df;
        if (df != 0 && lo < next && next < hi && std::fabs(next - x) <= std::fabs(stepBefore) / 2) {
            stepBefore = step;
            step = next - x;
        } else {
            next = lo + (hi - lo) / 2;
            stepBefore = step;
            step = next - x;
        }
        if (std::fabs(step) <= kPolishStep * std::fabs(next) || next == x)
            return next;
        x = next;
    }
    return x;
}

namespace {
// Steps on a bracket: far more than 2^-64 of any bracket needs; the
// search stops when the step is no longer inside.
constexpr int kMaxBisections = 20000;

// The root of f in [a, b] from values of opposite signs: regula falsi in
// its Illinois form (the retained end's value halved when the same end is
// kept twice), with a bisection whenever a step shrinks the bracket by less
// than half, down to adjacent numbers. Returns the end on fb's side.
template <class F>
Extended Bracketed(const F& f, Extended a, Extended b, Extended fa, Extended fb)
{
    int side = 0;
    Extended width = b - a;
    for (int i = 0; i < kMaxBisections; ++i) {
        Extended m = a - fa * (b - a) / (fb - fa);
        if (!(a < m && m < b) || !(b - a < width / 2 || i % 2 == 0)) {
            m = a + (b - a) / 2;
            side = 0;
        }
        if (i % 2 == 0)
            width = b - a;
        if (!(a < m && m < b))
            break;
        const Extended fm = f(m);
        if (fm == 0)
            return m;
        if (std::signbit(fm) == std::signbit(fa)) {
            a = m;
            fa = fm;
            if (side == -1)
                fb /= 2;
            side = -1;
        } else {
            b = m;
            fb = fm;
            if (side == 1)
                fa /= 2;
            side = 1;
        }
    }
    return b;
}

// The instant in [a, b] at which a function with at most one change of sign
// there changes it: kNone when its signs at a and b agree.
template <class F>
Extended SignChange(const F& f, Extended a, Extended b)
{
    Extended fa = f(a);
    const Extended fb = f(b);
    if (fa == 0) {
        // A turning point at a itself: the sign just after it counts.
        a += (b - a) * 1e-12L;
        fa = f(a);
    }
    if (fa == 0 || fb == 0 || std::signbit(fa) == std::signbit(fb))
        return fb == 0 && fa != 0 ? b : TEventSearch::kNone;
    return Bracketed(f, a, b, fa, fb);
}
}  // namespace

// Method: h' = sum G_k N_k lies in the span of the three modes, and so do
// (D - r3) h' = b0 N0 + b1 N1 and (D - r2)(D - r3) h' = c N0 (D = d/dt), the
// last of one sign throughout. Hence exp(-r2 t) (D - r3) h' is monotonic and
// changes sign once at most, at z1; exp(-r3 t) h' is monotonic on each side
// of z1, so h' changes sign at most once on each; between the sign changes
// of h', h is monotonic, and its first crossing of the level is bracketed
// and bisected. Every sign is that of a value computed directly from the
// modes, none that of a difference of two of them.
Extended TRealEventSearch::FirstReach(const TRealEventWave& w, Extended Horizon) const
{
    const std::array<Extended, 3>& r = modes_.Roots();
    const std::array<Extended, 3>& g = w.G;
    const Extended b0 = g[0] * (r[0] - r[2]) + g[1];
    const Extended b1 = g[1] * (r[1] - r[2]) + g[2];
    const auto value = [&](Extended t) {
        const TRealModes::TValues m = modes_.At(t);
        return w.Offset + g[0] * m.D[0] + g[1] * m.D[1] + g[2] * m.D[2];
    };
    const auto slope = [&](Extended t) {
        const TRealModes::TValues m = modes_.At(t);
        return g[0] * m.N[0] + g[1] * m.N[1] + g[2] * m.N[2];
    };
    const auto reduced = [&](Extended t) {
        const TRealModes::TValues m = modes_.At(t);
        return b0 * m.N[0] + b1 * m.N[1];
    };

    const Extended h0 = w.Offset;
    const Extended onLevel = TEventSearch::kOnLevel * w.Scale + kStartRounding * std::fabs(w.Offset);
    if (!w.EnteredAtLevel && h0 > onLevel)
        return 0;
    const bool startsOnLevel = w.EnteredAtLevel || h0 >= -onLevel;
    if (!(Horizon > 0))
        return kNone;

    // The instants at which h turns round, in order, between 0 and Horizon.
    std::array<Extended, 4> cuts{};
    std::size_t n = 0;
    cuts[n++] = 0;
    const Extended z1 = SignChange(reduced, Extended(0), Horizon);
    if (z1 != kNone && z1 < Horizon) {
        const Extended za = SignChange(slope, Extended(0), z1);
        if (za != kNone && za > 0 && za < z1)
            cuts[n++] = za;
        if (slope(z1) == 0) {
            cuts[n++] = z1;
        } else {
            const Extended zb = SignChange(slope, z1, Horizon);
            if (zb != kNone && zb > cuts[n - 1] && zb < Horizon)
                cuts[n++] = zb;
        }
    } else {
        const Extended z = SignChange(slope, Extended(0), Horizon);
        if (z != kNone && z > 0 && z < Horizon)
            cuts[n++] = z;
    }

    Extended ha = startsOnLevel ? std::min(h0, Extended(0)) : h0;
    for (std::size_t k = 0; k < n; ++k) {
        const Extended a = cuts[k];
        const Extended b = k + 1 < n ? cuts[k + 1] : Horizon;
        const Extended hb = value(b);
        if (!std::isfinite(hb))
            return kNone;
        if (k == 0 && startsOnLevel) {
            // Leaving the level the wrong way by more than the tolerance: due now.
            if (hb > onLevel && hb > ha)
                return 0;
        } else if (ha >= 0) {
            // Above the level only within the start's tolerance.
            if (hb > ha)
                return a;
        }
        if (ha < 0 && hb >= 0) {
            // h rises through the level once in (a, b].
            return hb == 0 ? b : Bracketed(value, a, b, ha, hb);
        }
        ha = hb;
    }
    return kNone;
}

}  // namespace srccalc
