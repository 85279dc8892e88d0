#include "conductingrectifier.h"

#include "fasttrig.h"
#include "floattext.h"
#include "simulation.h"
#include "eventsearch.h"

#include <cmath>
#include <numbers>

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
    memo_.Load(cache_, t, solved_, [this](Extended x, TModes& m) {
        m.expAlpha = std::exp(Alpha * x);
        m.expSigma = std::exp(Sigma * x);
        SinCos(Omega * x, m.sin, m.cos);
    });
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
    return EvalExpSinCos(MagnetisingModes(), t) + KDc[1];
}

Extended ConductingRectifierInterval::I2(Extended t) const
{
    return EvalExpSinCos(SecondaryModes(), t) + KDc[0];
}

Extended ConductingRectifierInterval::VLh(Extended t) const
{
    return Sim.Params.Lh * EvalExpSinCos(Derivative(MagnetisingModes()), t);
}

Extended ConductingRectifierInterval::VMid(Extended t) const
{
    if (State.Q1 != smOff)
        return Sim.Params.Vin;
    if (State.Q2 != smOff)
        return 0;
    // Floating midpoint: i_1 discharges Cq1 || Cq2 (the constant parts of
    // i_h and i_2* cancel in i_1).
    const Extended charge = EvalExpSinCos(ChargeI1, t) - (ChargeI1.E + ChargeI1.C);
    return Vq2_0 - charge / (Sim.Params.Cq2 + Sim.Params.Cq1);
}

Extended ConductingRectifierInterval::VCres(Extended t) const
{
    const Extended charge = EvalExpSinCos(ChargeI1, t) - (ChargeI1.E + ChargeI1.C);
    return Vcres0 + charge / Sim.Params.Cres;
}

Extended ConductingRectifierInterval::FindCrossing(const TExpSinCos& K, bool Rising, Extended Level,
                               Extended Horizon) const
{
    // K - Level reaching 0 rising, or Level - K falling.
    const Extended sign = Rising ? 1 : -1;
    const TEventWave h{-sign * Level, sign * K.E, sign * K.S, sign * K.C,
                       std::fabs(Level) + std::fabs(K.E) + std::hypot(K.S, K.C)};
    TEventSearch search(Alpha, Sigma, Omega);
    const Extended period = 2 * kPi / Omega;
    return search.FirstReach(h, Horizon == kNoCrossing ? period : Horizon);
}

void ConductingRectifierInterval::Calculate(const Interval* Prev)
{
    solved_ = false;
    memo_.Clear();
    Interval::Calculate(Prev);
    if (Solve())
        FindEnd();
    else
        ClearSolution();
    solved_ = true;
}

Extended ConductingRectifierInterval::SecondaryCharge(Extended t) const
{
    const TExpSinCos F2 = Antiderivative(SecondaryModes());
    return KDc[0] * t + (EvalExpSinCos(F2, t) - (F2.E + F2.C));
}

bool ConductingRectifierInterval::SolveClosedForm()
{
    memo_.Clear();
    if (Solve())
        return true;
    ClearSolution();
    return false;
}

void ConductingRectifierInterval::ClearSolution()
{
    rootsValid_ = false;
    KExp = KSin = KCos = KDc = {};
    Alpha = Sigma = Omega = 0;
    ChargeI1 = {};
    TEnd = TStart;
}

// Roots of the characteristic cubic. They depend on the parameters and the
// interval's kind only, so a reused object whose polynomial is unchanged
// (every period of a steady-state search) keeps them.
const char* ConductingRectifierInterval::SolveRoots(Extended Ceq)
{
    // Characteristic polynomial of the homogeneous tank.
    const Extended Ls1 = Sim.Params.Ls1, Ls2 = Sim.Params.Ls2, Lh = Sim.Params.Lh, R2 = Sim.Params.R2;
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

bool ConductingRectifierInterval::Solve()
{
    cache_ = {};
    const auto fail = [this](const char* why) {
        Sim.CalcFailure =
            "No closed-form solution in state " + Simulation::StateName(State) + " (" + why + ")";
        return false;
    };
    // The circuit's elements (SI units, primary-referred).
    const Extended Ls1 = Sim.Params.Ls1, Ls2 = Sim.Params.Ls2, Lh = Sim.Params.Lh, R2 = Sim.Params.R2;
    if (!(R2 > 0))
        return fail("secondary resistance not positive");

    // Source and series capacitance. Vq2_0 already holds the clamped rail
    // when a switch or diode conducts.
    Extended Vsrc;
    Extended Ceq;
    if (State.Q1 != smOff) {
        Vsrc = Sim.Params.Vin;
        Ceq = Sim.Params.Cres;
    } else if (State.Q2 != smOff) {
        Vsrc = 0;
        Ceq = Sim.Params.Cres;
    } else {
        Vsrc = Vq2_0;
        Ceq = 1 / (1 / Sim.Params.Cres + 1 / (Sim.Params.Cq2 + Sim.Params.Cq1));
    }
    // The output voltage opposes the secondary current.
    const Extended Vr = RectPositive ? Sim.Params.Vout : -Sim.Params.Vout;

    if (const char* why = SolveRoots(Ceq))
        return fail(why);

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

void ConductingRectifierInterval::FindEnd()
{
    const TSwitchAction action = Sim.NextSwitchAction(TEnd, TStart);

    // Every event is searched over what is left of the interval: (0, d] with
    // d the end so far, so a later row only has to look before an earlier
    // row's event.
    TEventSearch search(Alpha, Sigma, Omega);
    const auto first = [this, &search](const TEventWave& h) { return FirstEvent(search, h); };

    // An event ends the interval only when strictly earlier than the current
    // end; a gate action keeps the rectifier conducting.
    const auto event = [this](Extended tau, TSwitchState next) {
        if (tau < TEnd - TStart) {
            NextState = next;
            TEnd = TStart + tau;
        }
    };
    const auto key = [](TSwitchMode q1, TSwitchMode q2, bool rectifier) {
        return TSwitchState{q1, q2, rectifier};
    };

    // The rectifier stops when i_2* returns to zero: it carries positive
    // current while it clamps at +Vout, negative at -Vout.
    const TExpSinCos i2 = SecondaryModes();
    const auto rectifierOff = [&]() {
        // On the scale of the currents at the start and of the oscillation;
        // the constant and the exponential mode may be far larger and
        // nearly cancel (a small R2).
        const Extended sign = RectPositive ? -1 : 1;
        const Extended scale = std::fabs(I2_0) + std::fabs(Ih0) + std::hypot(i2.S, i2.C);
        // Zero current at the start: the rectifier has just begun to conduct.
        const bool onset = I2_0 == 0;
        return first({sign * KDc[0], sign * i2.E, sign * i2.S, sign * i2.C, scale, onset});
    };
    // A body diode's current i_1 reaching zero: Q1's diode carries negative
    // current (event when i_1 rises to 0), Q2's positive.
    const auto diodeOff = [&](Extended sign) {
        const TExpSinCos i1 = PrimaryModes();
        const Extended scale = std::fabs(I2_0) + std::fabs(Ih0) + std::hypot(i1.S, i1.C);
        return first({0, sign * i1.E, sign * i1.S, sign * i1.C, scale});
    };

    if (State.Q1 == smClosed) {
        if (action == saQ1Open)
            NextState = key(smOff, smOff, true);
        event(rectifierOff(), key(smClosed, smOff, false));
    } else if (State.Q2 == smClosed) {
        if (action == saQ2Open)
            NextState = key(smOff, smOff, true);
        event(rectifierOff(), key(smOff, smClosed, false));
    } else if (State.Q1 == smDiode) {
        if (action == saQ1Open)
            NextState = key(smDiode, smOff, true);
        else if (action == saQ1Close)
            NextState = key(smClosed, smOff, true);
        else if (action == saQ2Close)
            NextState = key(smOff, smClosed, true);
        event(rectifierOff(), key(smDiode, smOff, false));
        event(diodeOff(1), key(smOff, smOff, true));
    } else if (State.Q2 == smDiode) {
        if (action == saQ2Open)
            NextState = key(smOff, smDiode, true);
        else if (action == saQ2Close)
            NextState = key(smOff, smClosed, true);
        else if (action == saQ1Close)
            NextState = key(smClosed, smOff, true);
        event(rectifierOff(), key(smOff, smDiode, false));
        event(diodeOff(-1), key(smOff, smOff, true));
    } else {
        if (action == saQ1Close)
            NextState = key(smClosed, smOff, true);
        else if (action == saQ2Close)
            NextState = key(smOff, smClosed, true);
        event(rectifierOff(), key(smOff, smOff, false));
        // v_mid = Vq2_0 - (J(t) - J0)/Cq with J the antiderivative of i_1,
        // decided in volts against the rails: reaching 0 starts Q2's diode,
        // reaching Vin Q1's.
        const Extended Cq = Sim.Params.Cq1 + Sim.Params.Cq2;
        const Extended vMid0 = Vq2_0 + (ChargeI1.E + ChargeI1.C) / Cq;
        const TExpSinCos vMid{-ChargeI1.E / Cq, -ChargeI1.S / Cq, -ChargeI1.C / Cq};
        const Extended scale = MidpointScale(std::fabs(vMid.E) + std::hypot(vMid.S, vMid.C));
        event(first({-vMid0, -vMid.E, -vMid.S, -vMid.C, scale}), key(smOff, smDiode, true));
        event(first({vMid0 - Sim.Params.Vin, vMid.E, vMid.S, vMid.C, scale}), key(smDiode, smOff, true));
    }

    Finished();

    if (Sim.LogEnabled)
        Sim.AddLog("   next state: " + Simulation::StateName(NextState) + "    d=" +
                   FloatToString(TEnd - TStart));

    // Run sums: magnitude of the secondary charge, signed magnetising charge.
    const Extended d = Duration();
    const TExpSinCos F2 = Antiderivative(i2);
    Sim.QOut += std::fabs(KDc[0] * d + (EvalExpSinCos(F2, d) - (F2.E + F2.C)));
    const TExpSinCos Fh = Antiderivative(MagnetisingModes());
    Sim.QRes += KDc[1] * d + (EvalExpSinCos(Fh, d) - (Fh.E + Fh.C));
}

}  // namespace srccalc
