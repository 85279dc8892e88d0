#include "conductingrectifier.h"

#include "fasttrig.h"
#include "floattext.h"
#include "eventsearch.h"
#include "nextstate.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

namespace srccalc {

namespace {
constexpr Extended kPi = std::numbers::pi_v<Extended>;
constexpr Extended kOneThird = 1.0L / 3.0L;
constexpr Extended kHalfSqrt3 = 0.8660254037844386468L;

// Real cube root, sign(x) * |x|^(1/3).
Extended Cbrt(Extended x)
{
    const Extended magnitude = std::pow(std::fabs(x), kOneThird);
    return x >= 0 ? magnitude : -magnitude;
}

Extended Square(Extended x)
{
    return x * x;
}

// (exp(a t) - 1)/a, the integral of exp(a s) from 0 to t; t at a = 0.
Extended IntegratedExp(Extended a, Extended t)
{
    return a == 0 ? t : std::expm1(a * t) / a;
}

// (exp(a t) - 1 - a t)/a^2, the integral of IntegratedExp; t^2/2 at a = 0.
// By its series where the difference would cancel.
Extended TwiceIntegratedExp(Extended a, Extended t)
{
    const Extended z = a * t;
    if (std::fabs(z) > 0.5L)
        return (std::expm1(z) - z) / (a * a);
    Extended term = 0.5L;  // z^k/(k+2)!
    Extended sum = term;
    for (int k = 1; k < 40 && std::fabs(term) > 1e-22L * std::fabs(sum); ++k) {
        term *= z / (k + 2);
        sum += term;
    }
    return sum * t * t;
}

// R2 below this share of the tank's impedance sqrt((Ls1 + Lh)/Cres): the
// oscillating form's final values -Vr/R2 and its real mode nearly cancel,
// which costs about 1e-19 (Z/R2)^2 of the currents, so the integrated form
// takes over (about 1e-13 at the threshold).
constexpr Extended kSmallR2 = 1e-3L;
// Omega below this share of the damping rates: the oscillating form's
// coefficients grow as 1/Omega and cancel (two roots merging).
constexpr Extended kSlowOscillation = 1e-3L;
// Omega below this share: the pair is a double root within the cubic's
// rounding (a triple root moves its roots by about 1e-19^(1/3)). Taken as
// one, the modes change by at most (Omega t)^2 exp(Sigma t) / 2, below 1e-10
// of their size.
constexpr Extended kDoubleRoot = 1e-5L;
// Near a triple root (the pair's real part within this share of the real
// root as well), the integrated form's coefficients cancel too: below
// kSlowOscillation the pair is taken as a double root, which changes the
// modes by less than 6e-7 of their size.
constexpr Extended kNearTriple = 0.05L;
}  // namespace

Extended ConductingRectifierInterval::EvalExpSinCos(const TExpSinCos& K, Extended t) const
{
    if (!(t == cache_.t))
        LoadModes(t);
    return K.E * cache_.expAlpha + cache_.expSigma * (K.S * cache_.sin + K.C * cache_.cos);
}

// While Calculate searches its end, the instants are the root finder's and
// are not kept; afterwards they are mostly the plot's columns.
void ConductingRectifierInterval::LoadModes(Extended t) const
{
    memo_.Load(cache_, t, solved_ && KeepsInstants(), [this](Extended x, TModes& m) {
        switch (Form) {
        case TForm::Oscillating:
            m.expAlpha = std::exp(Alpha * x);
            m.expSigma = std::exp(Sigma * x);
            SinCos(Omega * x, m.sin, m.cos);
            break;
        case TForm::IntegratedOscillating:
            m.expAlpha = IntegratedExp(Alpha, x);
            m.expSigma = std::exp(Sigma * x);
            SinCos(Omega * x, m.sin, m.cos);
            break;
        case TForm::Real:
            m.real = RealModes.At(x);
            break;
        }
    });
}

Extended ConductingRectifierInterval::WaveAt(const TStateWave& W, Extended t, bool OfRate) const
{
    if (!(t == cache_.t))
        LoadModes(t);
    if (Form == TForm::Real) {
        const std::array<Extended, 3>& m = OfRate ? cache_.real.N : cache_.real.D;
        return W.Offset + W.K[0] * m[0] + W.K[1] * m[1] + W.K[2] * m[2];
    }
    return W.Offset + W.K[0] * cache_.expAlpha + cache_.expSigma * (W.K[1] * cache_.sin + W.K[2] * cache_.cos);
}

ConductingRectifierInterval::TExpSinCos ConductingRectifierInterval::Derivative(const TExpSinCos& K) const
{
    return {K.E * Alpha, K.S * Sigma - K.C * Omega, K.S * Omega + K.C * Sigma};
}

ConductingRectifierInterval::TExpSinCos ConductingRectifierInterval::Antiderivative(const TExpSinCos& K) const
{
    const Extended m = Sigma * Sigma + Omega * Omega;
    return {K.E / Alpha, (K.S * Sigma + K.C * Omega) / m, (K.C * Sigma - K.S * Omega) / m};
}

ConductingRectifierInterval::TExpSinCos ConductingRectifierInterval::PrimaryModes() const
{
    return {KExp[0] + KExp[1], KSin[0] + KSin[1], KCos[0] + KCos[1]};
}

Extended ConductingRectifierInterval::Ih(Extended t) const
{
    if (Form != TForm::Oscillating)
        return WaveAt(Wave[1], t, false);
    return EvalExpSinCos(MagnetisingModes(), t) + KDc[1];
}

Extended ConductingRectifierInterval::I2(Extended t) const
{
    if (Form != TForm::Oscillating)
        return WaveAt(Wave[2], t, false);
    return EvalExpSinCos(SecondaryModes(), t) + KDc[0];
}

Extended ConductingRectifierInterval::VLh(Extended t) const
{
    if (Form != TForm::Oscillating)
        return Params.Lh * WaveAt(Rate[1], t, true);
    return Params.Lh * EvalExpSinCos(Derivative(MagnetisingModes()), t);
}

Extended ConductingRectifierInterval::VMid(Extended t) const
{
    if (State.Q1 != TSwitchMode::Off)
        return Params.Vin;
    if (State.Q2 != TSwitchMode::Off)
        return 0;
    // Floating midpoint: i_1 discharges Cq1 || Cq2 (the constant parts of
    // i_h and i_2* cancel in i_1).
    if (Form != TForm::Oscillating)
        return Vq2_0 - WaveAt(Wave[0], t, false) / (Params.Cq2 + Params.Cq1);
    const Extended charge = EvalExpSinCos(ChargeI1, t) - (ChargeI1.E + ChargeI1.C);
    return Vq2_0 - charge / (Params.Cq2 + Params.Cq1);
}

Extended ConductingRectifierInterval::VCres(Extended t) const
{
    if (Form != TForm::Oscillating)
        return Vcres0 + WaveAt(Wave[0], t, false) / Params.Cres;
    const Extended charge = EvalExpSinCos(ChargeI1, t) - (ChargeI1.E + ChargeI1.C);
    return Vcres0 + charge / Params.Cres;
}

Extended ConductingRectifierInterval::FindCrossing(const TExpSinCos& K, bool Rising, Extended Level,
                               Extended Horizon) const
{
    // K - Level reaching 0 rising, or Level - K falling.
    const Extended sign = Rising ? 1 : -1;
    const TEventWave h{-sign * Level, sign * K.E, sign * K.S, sign * K.C,
                       std::fabs(Level) + std::fabs(K.E) + Amplitude(K.S, K.C)};
    TEventSearch search(Alpha, Sigma, Omega);
    const Extended period = 2 * kPi / Omega;
    return search.FirstReach(h, Horizon == kNoCrossing ? period : Horizon);
}

void ConductingRectifierInterval::Calculate(const Interval* Prev, const TIntervalRun& Run)
{
    solved_ = false;
    memo_.Clear();
    Interval::Calculate(Prev, Run);
    if (Solve())
        FindEnd();
    else
        ClearSolution();
    solved_ = true;
    Log = nullptr;
}

Extended ConductingRectifierInterval::SecondaryCharge(Extended t) const
{
    switch (Form) {
    case TForm::Oscillating:
        break;
    case TForm::IntegratedOscillating:
        return IntegralOf(Wave[2], t);
    case TForm::Real: {
        // From the secondary loop, Lh i_h' = Ls2 i_2*' + R2 i_2* + Vr (R2 > 0
        // where the roots are real).
        const Extended Vr = RectPositive ? Params.Vout : -Params.Vout;
        return (Params.Lh * (Ih(t) - Ih0) - Params.Ls2 * (I2(t) - I2_0) - Vr * t) / Params.R2;
    }
    }
    const TExpSinCos F2 = Antiderivative(SecondaryModes());
    return KDc[0] * t + (EvalExpSinCos(F2, t) - (F2.E + F2.C));
}

Extended ConductingRectifierInterval::IntegralOf(const TStateWave& W, Extended t) const
{
    const Extended psi = TwiceIntegratedExp(Alpha, t);
    const Extended m = Sigma * Sigma + Omega * Omega;
    if (!(t == cache_.t))
        LoadModes(t);
    const Extended S = (W.K[1] * Sigma + W.K[2] * Omega) / m;
    const Extended C = (W.K[2] * Sigma - W.K[1] * Omega) / m;
    return W.Offset * t + W.K[0] * psi + cache_.expSigma * (S * cache_.sin + C * cache_.cos) - C;
}

bool ConductingRectifierInterval::SolveClosedForm()
{
    memo_.Clear();
    if (Solve())
        return true;
    ClearSolution();
    return false;
}

TModeRates ConductingRectifierInterval::ModeRates() const
{
    if (Form == TForm::Real) {
        const std::array<Extended, 3>& r = RealModes.Roots();
        return {TModeRate{r[0], 0}, TModeRate{r[1], 0}, TModeRate{r[2], 0}};
    }
    return {TModeRate{Alpha, 0}, TModeRate{Sigma, Omega}};
}

void ConductingRectifierInterval::ClearSolution()
{
    rootsValid_ = false;
    Form = TForm::Oscillating;
    KExp = KSin = KCos = KDc = {};
    Alpha = Sigma = Omega = 0;
    ChargeI1 = {};
    Wave = Rate = {};
    TEnd = TStart;
}

// Roots of the characteristic cubic. They depend on the parameters and the
// interval's kind only, so a reused object whose polynomial is unchanged
// (every period of a steady-state search) keeps them.
const char* ConductingRectifierInterval::SolveRoots(Extended Ceq)
{
    // Characteristic polynomial of the homogeneous tank.
    const Extended Ls1 = Params.Ls1, Ls2 = Params.Ls2, Lh = Params.Lh, R2 = Params.R2;
    const Extended a3 = Ceq * (Ls1 * Ls2 + Lh * Ls2 + Lh * Ls1);
    const Extended a2 = (Lh + Ls1) * Ceq * R2;
    const Extended a1 = Lh + Ls2;
    const Extended a0 = R2;
    if (rootsValid_ && a3 == A3 && a2 == A2 && a1 == A1 && a0 == A0)
        return nullptr;
    rootsValid_ = false;
    A3 = a3;
    A2 = a2;
    A1 = a1;
    A0 = a0;

    // Cardano: one real root and a complex pair while D > 0.
    P = (9 * A1 * A3 - 3 * A2 * A2) / (9 * A3 * A3);
    Q = (2 * A2 * A2 * A2 - 9 * A1 * A2 * A3 + 27 * A0 * A3 * A3) / (27 * A3 * A3 * A3);
    const Extended D = Square(Q / 2) + (P / 3) * (P / 3) * (P / 3);
    if (!std::isfinite(D))
        return "coefficients not finite";
    if (!(D > 0))
        return "overdamped, three real roots";
    const Extended rootD = std::sqrt(D);
    U = Cbrt(-Q / 2 + rootD);
    V = Cbrt(-Q / 2 - rootD);
    const Extended shift = A2 / (3 * A3);
    Alpha = U + V - shift;
    Sigma = -0.5L * (U + V) - shift;
    Omega = kHalfSqrt3 * (U - V);
    if (!(Omega > 0))
        return "overdamped, three real roots";
    if (!std::isfinite(Alpha) || !std::isfinite(Sigma) || !std::isfinite(Omega))
        return "coefficients not finite";
    rootsValid_ = true;
    return nullptr;
}

namespace {
// The same value, zeros of either sign told apart; never a NaN.
bool SameValue(Extended a, Extended b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}
}  // namespace

bool ConductingRectifierInterval::Solve()
{
    // The modes at the instant last evaluated belong to the form and its
    // roots alone: a solution from another start state with the same ones
    // (the derivatives' unit start states, one after the other) keeps them.
    const TForm form = Form;
    const Extended alpha = Alpha, sigma = Sigma, omega = Omega;
    const std::array<Extended, 3> realRoots = RealModes.Roots();
    const bool solved = SolveCoefficients();
    const bool sameModes = solved && Form == form && SameValue(Alpha, alpha) && SameValue(Sigma, sigma) &&
                           SameValue(Omega, omega) &&
                           (Form != TForm::Real || std::equal(realRoots.begin(), realRoots.end(),
                                                              RealModes.Roots().begin(), SameValue));
    if (!sameModes)
        cache_ = {};
    return solved;
}

bool ConductingRectifierInterval::SolveCoefficients()
{
    const auto fail = [this](const char* why) {
        Failure =
            "No closed-form solution in state " + StateName(State) + " (" + why + ")";
        return false;
    };
    // The circuit's elements (SI units, primary-referred).
    const Extended Ls1 = Params.Ls1, Ls2 = Params.Ls2, Lh = Params.Lh, R2 = Params.R2;
    if (!(R2 >= 0))
        return fail("secondary resistance negative");

    // Source and series capacitance. Vq2_0 already holds the clamped rail
    // when a switch or diode conducts.
    Extended Vsrc;
    Extended Ceq;
    if (State.Q1 != TSwitchMode::Off) {
        Vsrc = Params.Vin;
        Ceq = Params.Cres;
    } else if (State.Q2 != TSwitchMode::Off) {
        Vsrc = 0;
        Ceq = Params.Cres;
    } else {
        Vsrc = Vq2_0;
        Ceq = 1 / (1 / Params.Cres + 1 / (Params.Cq2 + Params.Cq1));
    }
    // The output voltage opposes the secondary current.
    const Extended Vr = RectPositive ? Params.Vout : -Params.Vout;

    Form = TForm::Oscillating;
    const char* why = SolveRoots(Ceq);
    const bool threeRealRoots = why && !rootsValid_ && std::isfinite(A3 + A2 + A1 + A0) &&
                                std::string_view(why).starts_with("overdamped");
    if (why && !threeRealRoots)
        return fail(why);
    const Extended impedance = std::sqrt((Ls1 + Lh) / Params.Cres);
    const Extended damping = std::max(std::fabs(Sigma), std::fabs(Alpha));
    const bool nearlyReal = Omega < kDoubleRoot * damping ||
                            (Omega < kSlowOscillation * damping && std::fabs(Sigma - Alpha) < kNearTriple * damping);
    if (!threeRealRoots && nearlyReal) {
        if (!SolveIntegrated(Ceq, Vsrc, Vr, true))
            return fail("coefficients not finite");
        return true;
    }
    if (threeRealRoots || R2 < kSmallR2 * impedance ||
        Omega < kSlowOscillation * damping) {
        if (!SolveIntegrated(Ceq, Vsrc, Vr, threeRealRoots))
            return fail("coefficients not finite");
        return true;
    }

    // Final values: i_2* ends at -Vr/R2, i_h at +Vr/R2, i_1 at 0.
    KDc[0] = -Vr / R2;

    // Coefficients of i_2* from i_2*(0), i_h(0) and the loop voltage at t = 0.
    const Extended m = Sigma * Sigma + Omega * Omega;
    const Extended g = Alpha * Alpha - Sigma * Sigma - Omega * Omega;
    const Extended h = Alpha * Sigma - Sigma * Sigma - Omega * Omega;
    const Extended e = -R2 * I2_0 - Vr;
    const Extended w = Vsrc - Vcres0 - R2 * I2_0 - Vr;
    const Extended X1 = e * Sigma * R2 * g;
    const Extended X2 =
        Ls1 * (X1 + (R2 * (Ih0 - I2_0) - 2 * Vr) * (Alpha - Sigma) * Alpha * Ls2 * m);
    const Extended X3 = X2 + e * (Alpha - Sigma) * Ls2 * Ls2 * Alpha * m;
    const Extended X4 = X3 + e * Sigma * Ls2 * R2 * g;
    const Extended X5 = Lh * (X4 + h * R2 * R2 * w);
    const Extended X6 = X5 + (Ih0 * R2 - Vr) * (Alpha - Sigma) * (Ls1 + Ls2) * Lh * Lh * Alpha * m;
    const Extended X7 =
        -(X6 + e * Ls1 * (R2 + Alpha * Ls2) * (R2 * h + Ls2 * (Alpha - Sigma) * m));
    KSin[0] = X7 / ((Ls1 * Ls2 + Lh * (Ls1 + Ls2)) * (Square(Alpha - Sigma) + Omega * Omega) *
                    R2 * R2 * Omega);
    KCos[0] = (Lh * Ih0 - (Vr / R2) * (Lh + Ls2 + R2 / Alpha) + R2 * Omega * KSin[0] / m -
               I2_0 * (Ls2 + R2 / Alpha)) /
              (R2 * Sigma / m - R2 / Alpha);
    KExp[0] = I2_0 - KCos[0] - KDc[0];

    // Each mode s of i_h is the mode of i_2* times (Ls2 + R2/s)/Lh.
    KExp[1] = KExp[0] * (Ls2 + R2 / Alpha) / Lh;
    KSin[1] = (KSin[0] * Ls2 + R2 * (Sigma * KSin[0] + Omega * KCos[0]) / m) / Lh;
    KCos[1] = (KCos[0] * Ls2 + R2 * (Sigma * KCos[0] - Omega * KSin[0]) / m) / Lh;
    KDc[1] = -KDc[0];

    ChargeI1 = Antiderivative(PrimaryModes());

    const Extended solution[] = {Alpha,   Sigma,   Omega,   KExp[0],    KExp[1],
                                 KSin[0], KSin[1], KCos[0], KCos[1],    KDc[0],
                                 KDc[1],  ChargeI1.E, ChargeI1.S, ChargeI1.C};
    for (Extended v : solution) {
        if (!std::isfinite(v))
            return fail("coefficients not finite");
    }
    return true;
}

std::array<Extended, 3> ConductingRectifierInterval::RealRoots() const
{
    // Trigonometric form of the three real roots of the depressed cubic
    // y^3 + P y + Q (s = y - A2/(3 A3)), then Newton steps on the cubic
    // itself where they bring its value down.
    const Extended shift = A2 / (3 * A3);
    std::array<Extended, 3> r{};
    if (!(P < 0)) {
        r.fill(-shift);
    } else {
        const Extended rho = 2 * std::sqrt(-P / 3);
        const Extended c = std::clamp((3 * Q / (2 * P)) * std::sqrt(-3 / P), Extended(-1), Extended(1));
        const Extended theta = std::acos(c) / 3;
        for (int k = 0; k < 3; ++k)
            r[static_cast<std::size_t>(k)] = rho * std::cos(theta - 2 * kPi * k / 3) - shift;
    }
    const auto cubic = [this](Extended s) { return ((A3 * s + A2) * s + A1) * s + A0; };
    const auto slope = [this](Extended s) { return (3 * A3 * s + 2 * A2) * s + A1; };
    for (Extended& root : r) {
        for (int i = 0; i < 4; ++i) {
            const Extended d = slope(root);
            if (d == 0)
                break;
            const Extended next = root - cubic(root) / d;
            if (!(std::fabs(cubic(next)) < std::fabs(cubic(root))))
                break;
            root = next;
        }
    }
    std::sort(r.begin(), r.end(), [](Extended a, Extended b) { return a > b; });
    return r;
}

// Method: the state x = (q, i_h, i_2*) obeys x' = A x + b, so its rate y = x'
// obeys y' = A y: y is a sum of the homogeneous modes, fixed by y(0), y'(0),
// y''(0), and x(t) = x(0) + the integral of y from 0. Every coefficient is a
// rate of the circuit at the start, nothing is divided by R2, and the
// integrals of the modes are taken in forms that stay finite as a root goes
// to 0 or two roots merge.
bool ConductingRectifierInterval::SolveIntegrated(Extended Ceq, Extended Vsrc, Extended Vr, bool ThreeRealRoots)
{
    const Extended Ls1 = Params.Ls1, Ls2 = Params.Ls2, Lh = Params.Lh, R2 = Params.R2;
    const Extended delta = Ls1 * Ls2 + Lh * Ls2 + Lh * Ls1;
    using TState = std::array<Extended, 3>;
    // Loop equations: (Ls1 + Lh) i_h' + Ls1 i_2*' = u (the drive across Ls1
    // and Lh), Lh i_h' - Ls2 i_2*' = R2 i_2* + Vr; q' = i_1, u = Vsrc - Vcres0 - q/Ceq.
    const auto rate = [&](const TState& x, bool homogeneous) {
        const Extended u = (homogeneous ? 0 : Vsrc - Vcres0) - x[0] / Ceq;
        const Extended w = R2 * x[2] + (homogeneous ? 0 : Vr);
        return TState{x[1] + x[2], (Ls2 * u + Ls1 * w) / delta, (Lh * u - (Ls1 + Lh) * w) / delta};
    };
    const TState x0{0, Ih0, I2_0};
    const TState y0 = rate(x0, false);
    const TState y1 = rate(y0, true);
    const TState y2 = rate(y1, true);

    KExp = KSin = KCos = KDc = {};
    ChargeI1 = {};
    if (ThreeRealRoots) {
        Form = TForm::Real;
        std::array<Extended, 3> r = RealRoots();
        if (rootsValid_) {
            // A pair within rounding of a double root.
            r = {Alpha, Sigma, Sigma};
            std::sort(r.begin(), r.end(), [](Extended a, Extended b) { return a > b; });
        }
        RealModes = TRealModes(r);
        Alpha = Sigma = Omega = 0;
        // Newton's coefficients: (D - r1) y and (D - r1)(D - r2) y at 0.
        for (std::size_t j = 0; j < 3; ++j) {
            const Extended c0 = y0[j];
            const Extended c1 = y1[j] - r[0] * y0[j];
            const Extended c2 = y2[j] - (r[0] + r[1]) * y1[j] + r[0] * r[1] * y0[j];
            Wave[j] = {x0[j], {c0, c1, c2}};
            Rate[j] = {0, {c0, c1, c2}};
        }
        rootsValid_ = false;  // the roots are recomputed at every solve
    } else {
        rootsValid_ = false;
        Form = TForm::IntegratedOscillating;
        // The real root to full precision (it may be far smaller than the
        // complex pair, where Cardano's sum loses it), the pair from the sum
        // of the roots and of their products in pairs.
        const auto cubic = [this](Extended s) { return ((A3 * s + A2) * s + A1) * s + A0; };
        for (int i = 0; i < 4; ++i) {
            const Extended d = (3 * A3 * Alpha + 2 * A2) * Alpha + A1;
            if (d == 0)
                break;
            const Extended next = Alpha - cubic(Alpha) / d;
            if (!(std::fabs(cubic(next)) < std::fabs(cubic(Alpha))))
                break;
            Alpha = next;
        }
        Sigma = -(A2 / A3 + Alpha) / 2;
        const Extended omega2 = A1 / A3 - 2 * Alpha * Sigma - Sigma * Sigma;
        if (omega2 > 0)
            Omega = std::sqrt(omega2);
        const Extended m = Sigma * Sigma + Omega * Omega;
        const Extended gap = Square(Sigma - Alpha) + Omega * Omega;
        for (std::size_t j = 0; j < 3; ++j) {
            // y = a exp(Alpha t) + exp(Sigma t)(s sin + c cos); z = (D - Alpha) y
            // holds the oscillation alone.
            const Extended z0 = y1[j] - Alpha * y0[j];
            const Extended z1 = y2[j] - Alpha * y1[j];
            const Extended c = (z0 * (2 * Sigma - Alpha) - z1) / gap;
            const Extended sn =
                ((Sigma - Alpha) * z1 - (Sigma * Sigma - Omega * Omega - Alpha * Sigma) * z0) / (Omega * gap);
            const Extended a = y0[j] - c;
            // exp(Sigma t)(S sin + C cos), the oscillation's antiderivative.
            const Extended S = (sn * Sigma + c * Omega) / m;
            const Extended C = (c * Sigma - sn * Omega) / m;
            Wave[j] = {x0[j] - C, {a, S, C}};
            Rate[j] = {a, {a * Alpha, sn, c}};
        }
    }
    // Size of the currents, for the tolerance of the events decided on them.
    currentScale_ = std::fabs(I2_0) + std::fabs(Ih0) +
                    (std::fabs(Vsrc - Vcres0) + std::fabs(Vr)) / std::sqrt((Ls1 + Lh) / Ceq);
    for (const TStateWave& w : Wave) {
        for (Extended v : {w.Offset, w.K[0], w.K[1], w.K[2]}) {
            if (!std::isfinite(v))
                return false;
        }
    }
    for (Extended v : {Alpha, Sigma, Omega}) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

void ConductingRectifierInterval::AddRunSums(Extended d)
{
    const Extended charge2 = SecondaryCharge(d);
    const Extended chargeH = Form == TForm::Real ? WaveAt(Wave[0], d, false) - charge2 : IntegralOf(Wave[1], d);
    OutputCharge = std::fabs(charge2);
    MagnetisingCharge = chargeH;
}

void ConductingRectifierInterval::FindEnd()
{
    const TSwitchAction action = NextSwitchAction(Params, TEnd, TStart, Log);
    const Extended Cq = Params.Cq1 + Params.Cq2;
    // The rectifier stops when i_2* returns to zero: it carries positive
    // current while it clamps at +Vout, negative at -Vout.
    const Extended rectifierSign = RectPositive ? -1 : 1;
    // Zero current at the start: the rectifier has just begun to conduct.
    const bool onset = I2_0 == 0;

    if (Form == TForm::Oscillating) {
        TEventSearch search(Alpha, Sigma, Omega);
        const auto first = [this, &search](const TEventWave& h) { return FirstEvent(search, h); };
        const TExpSinCos i2 = SecondaryModes();
        const auto rectifierOff = [&]() {
            // On the scale of the currents at the start and of the oscillation;
            // the constant and the exponential mode may be far larger and
            // nearly cancel (a small R2).
            const Extended sign = rectifierSign;
            const Extended scale = std::fabs(I2_0) + std::fabs(Ih0) + Amplitude(i2.S, i2.C);
            return first({sign * KDc[0], sign * i2.E, sign * i2.S, sign * i2.C, scale, onset});
        };
        // A body diode's current i_1 reaching zero: Q1's diode carries negative
        // current (event when i_1 rises to 0), Q2's positive.
        const auto diodeOff = [&](Extended sign) {
            const TExpSinCos i1 = PrimaryModes();
            const Extended scale = std::fabs(I2_0) + std::fabs(Ih0) + Amplitude(i1.S, i1.C);
            return first({0, sign * i1.E, sign * i1.S, sign * i1.C, scale});
        };
        // v_mid = Vq2_0 - (J(t) - J0)/Cq with J the antiderivative of i_1,
        // decided in volts against the rails.
        const Extended vMid0 = Vq2_0 + (ChargeI1.E + ChargeI1.C) / Cq;
        const TExpSinCos vMid{-ChargeI1.E / Cq, -ChargeI1.S / Cq, -ChargeI1.C / Cq};
        const auto midScale = [&]() { return MidpointScale(std::fabs(vMid.E) + Amplitude(vMid.S, vMid.C)); };
        const auto midLow = [&]() { return first({-vMid0, -vMid.E, -vMid.S, -vMid.C, midScale()}); };
        const auto midHigh = [&]() {
            return first({vMid0 - Params.Vin, vMid.E, vMid.S, vMid.C, midScale()});
        };
        EndAtFirstEvent(*this, action, [&](TEndEvent event) {
            switch (event) {
            case TEndEvent::RectifierChange: return rectifierOff();
            case TEndEvent::Q1DiodeOff: return diodeOff(1);
            case TEndEvent::Q2DiodeOff: return diodeOff(-1);
            case TEndEvent::MidpointAtZero: return midLow();
            case TEndEvent::MidpointAtVin: return midHigh();
            }
            return Duration();
        });
    } else {
        // The same events on the state quantities: i_2*, i_1 = i_h + i_2*, and
        // v_mid = Vq2_0 - q/Cq.
        const auto scaled = [](const TStateWave& w, Extended f, Extended offset) {
            return TStateWave{offset + f * w.Offset, {f * w.K[0], f * w.K[1], f * w.K[2]}};
        };
        TStateWave i1 = Wave[1];
        i1.Offset += Wave[2].Offset;
        for (std::size_t k = 0; k < 3; ++k)
            i1.K[k] += Wave[2].K[k];
        const TStateWave low = scaled(Wave[0], 1 / Cq, -Vq2_0);             // -v_mid
        const TStateWave high = scaled(Wave[0], -1 / Cq, Vq2_0 - Params.Vin);  // v_mid - Vin
        const Extended midScale = MidpointScale(
            Form == TForm::Real ? currentScale_ * Duration() / Cq : Amplitude(low.K[1], low.K[2]));
        std::array<TStateWave, 4> waves{scaled(Wave[2], rectifierSign, 0), i1, low, high};
        std::array<Extended, 4> scales{currentScale_, currentScale_, midScale, midScale};
        if (Form == TForm::IntegratedOscillating) {
            scales[0] = std::fabs(I2_0) + std::fabs(Ih0) + Amplitude(Wave[2].K[1], Wave[2].K[2]);
            scales[1] = std::fabs(I2_0) + std::fabs(Ih0) + Amplitude(i1.K[1], i1.K[2]);
        }
        TEventSearch search(Alpha, Sigma, Omega > 0 ? Omega : 1, TEventSearch::kMaxWindows, true);
        const TRealEventSearch realSearch(RealModes);
        const auto first = [&](std::size_t k, Extended sign, bool enteredAtLevel) {
            const TStateWave& w = waves[k];
            if (Form == TForm::Real)
                return FirstEvent(realSearch, {sign * w.Offset, {sign * w.K[0], sign * w.K[1], sign * w.K[2]},
                                               scales[k], enteredAtLevel});
            return FirstEvent(search, {sign * w.Offset, sign * w.K[0], sign * w.K[1], sign * w.K[2], scales[k],
                                       enteredAtLevel});
        };
        EndAtFirstEvent(*this, action, [&](TEndEvent event) {
            switch (event) {
            case TEndEvent::RectifierChange: return first(0, 1, onset);
            case TEndEvent::Q1DiodeOff: return first(1, 1, false);
            case TEndEvent::Q2DiodeOff: return first(1, -1, false);
            case TEndEvent::MidpointAtZero: return first(2, 1, false);
            case TEndEvent::MidpointAtVin: return first(3, 1, false);
            }
            return Duration();
        });
    }

    Finished();

    if (Log)
        Log->push_back("   next state: " + StateName(NextState) + "    d=" +
                   FloatToString(TEnd - TStart));

    // Run sums: magnitude of the secondary charge, signed magnetising charge.
    const Extended d = Duration();
    if (Form != TForm::Oscillating) {
        AddRunSums(d);
        return;
    }
    const TExpSinCos i2 = SecondaryModes();
    const TExpSinCos F2 = Antiderivative(i2);
    OutputCharge = std::fabs(KDc[0] * d + (EvalExpSinCos(F2, d) - (F2.E + F2.C)));
    const TExpSinCos Fh = Antiderivative(MagnetisingModes());
    MagnetisingCharge = KDc[1] * d + (EvalExpSinCos(Fh, d) - (Fh.E + Fh.C));
}

}  // namespace srccalc
