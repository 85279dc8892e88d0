#include "tdopen.h"

#include "fasttrig.h"
#include "numbertext.h"
#include "windowbound.h"

#include <cmath>
#include <numbers>

namespace {
constexpr Extended kPi = std::numbers::pi_v<Extended>;
constexpr Extended kWindowStartOffset = 1e-20L;  // start just inside each window
constexpr int kQuarterWindows = 4;
}  // namespace

Extended TDOpen::EvalSinCos(const TSinCos& Pair, Extended t) const
{
    if (!(t == cache_.t))
        LoadModes(t);
    return Pair.S * cache_.sin + Pair.C * cache_.cos;
}

// While Calculate searches its end, the instants are the root finder's and
// are not kept; afterwards they are mostly the plot's columns.
void TDOpen::LoadModes(Extended t) const
{
    memo_.Load(cache_, t, solved_,
               [this](Extended x, TModes& m) { SinCos(Omega * x, m.sin, m.cos); });
}

TDOpen::TSinCos TDOpen::Derivative(const TSinCos& Pair) const
{
    return {-Pair.C * Omega, Pair.S * Omega};
}

TDOpen::TSinCos TDOpen::Antiderivative(const TSinCos& Pair) const
{
    return {Pair.C / Omega, -Pair.S / Omega};
}

Extended TDOpen::Charge(Extended t) const
{
    const TSinCos q = Antiderivative({ISin, ICos});
    return EvalSinCos(q, t) - q.C;
}

Extended TDOpen::Ih(Extended t) const
{
    return EvalSinCos({ISin, ICos}, t);
}

Extended TDOpen::I2(Extended) const
{
    return 0;
}

Extended TDOpen::VLh(Extended t) const
{
    return Lh * EvalSinCos(Derivative({ISin, ICos}), t);
}

Extended TDOpen::VMid(Extended t) const
{
    if (State.Q1 != smOff)
        return Vin;
    if (State.Q2 != smOff)
        return 0;
    // Floating midpoint: the tank current discharges Cq1 || Cq2.
    return Vq2_0 - Charge(t) / (Cq2 + Cq1);
}

Extended TDOpen::VCres(Extended t) const
{
    return Vcres0 + Charge(t) / Cres;
}

Extended TDOpen::FindCrossing(const TSinCos& Pair, bool Rising, Extended Level,
                              Extended Horizon) const
{
    std::optional<TWindowBound> bound;
    return FindCrossing(Pair, Rising, Level, Horizon, bound);
}

Extended TDOpen::FindCrossing(const TSinCos& Pair, bool Rising, Extended Level, Extended Horizon,
                              std::optional<TWindowBound>& Bound) const
{
    const Extended tol = CrossingTolerance();

    // Already beyond the level, in the direction sought, at the start.
    if ((Rising && Pair.C > Level + tol) || (!Rising && Pair.C < Level - tol))
        return 0;

    const Extended amplitude = std::sqrt(Pair.S * Pair.S + Pair.C * Pair.C);
    if (std::fabs(Level) > amplitude)
        return kNoCrossing;

    const TApproxFkt f(Pair, *this);
    const TApproxFkt df(Derivative(Pair), *this);
    const Extended sign = Rising ? 1 : -1;
    const Extended quarter = kPi / (2 * Omega);

    // One quarter period at a time. A window whose values provably miss the
    // level is skipped: the search there could not succeed.
    if (!Bound)
        Bound.emplace(TDampedWave{0, Pair.S, Pair.C, 0, 0, Omega});
    for (int i = 0; i < kQuarterWindows && i * quarter < Horizon; ++i) {
        const Extended lo = i * quarter;
        const Extended hi = (i + 1) * quarter;
        if (Bound->OutOfReach(Level, lo, hi))
            continue;
        Extended t = lo + kWindowStartOffset;
        if (FindRoot(f, df, t, Level, lo, hi, sign))
            return t;
    }
    return kNoCrossing;
}

void TDOpen::Calculate(const TSRCValues* Prev)
{
    solved_ = false;
    memo_.Clear();
    TSRCValues::Calculate(Prev);

    // Driving voltage Vsrc and series capacitance Ceq: a conducting switch or
    // diode ties the tank to its rail; with both off the midpoint capacitances
    // Cq1 || Cq2 are in series with Cres.
    Extended Vsrc;
    Extended Ceq;
    if (State.Q1 != smOff) {
        Vsrc = Vin;
        Ceq = Cres;
    } else if (State.Q2 != smOff) {
        Vsrc = 0;
        Ceq = Cres;
    } else {
        Vsrc = Vq2_0;
        Ceq = 1 / (1 / Cres + 1 / (Cq2 + Cq1));
    }

    // Series resonance of (Ls1 + Lh) and Ceq from i(0) = Ih0 and
    // (Ls1 + Lh) di/dt(0) = Vsrc - Vcres0.
    const Extended L = Ls1 + Lh;
    ICos = Ih0;
    ISin = std::sqrt(Ceq / L) * (Vsrc - Vcres0);
    Omega = 1 / std::sqrt(L * Ceq);
    cache_ = {};
    const TSinCos cur{ISin, ICos};

    const TSwitchAction action = NextSwitchAction(TEnd, TStart);

    // Only crossings before the scheduled end can end the interval.
    const Extended horizon = TEnd - TStart;

    // Rectifier onset: v_Lh = Lh di/dt reaches +Vout rising or -Vout falling.
    const TSinCos der = Derivative(cur);
    std::optional<TWindowBound> derBound;
    const Extended tRise = FindCrossing(der, true, Vout / Lh, horizon, derBound);
    const Extended tFall = FindCrossing(der, false, -Vout / Lh, horizon, derBound);
    const Extended tR = tFall < tRise ? tFall : tRise;

    // An event ends the interval only when strictly earlier than the current
    // end, so the earliest wins and, on a tie, the one tested first.
    const auto event = [this](Extended tau, TSwitchState next) {
        if (tau < TEnd - TStart) {
            NextState = next;
            TEnd = TStart + tau;
        }
    };
    const auto key = [](TSwitchMode q1, TSwitchMode q2, bool rectifier) {
        return TSwitchState{q1, q2, rectifier};
    };

    if (State.Q1 == smClosed) {
        if (action == saQ1Open)
            NextState = key(smOff, smOff, false);
        event(tR, key(smClosed, smOff, true));
    } else if (State.Q2 == smClosed) {
        if (action == saQ2Open)
            NextState = key(smOff, smOff, false);
        event(tR, key(smOff, smClosed, true));
    } else if (State.Q1 == smDiode) {
        if (action == saQ1Open)
            NextState = key(smDiode, smOff, false);
        else if (action == saQ1Close)
            NextState = key(smClosed, smOff, false);
        else if (action == saQ2Close)
            NextState = key(smOff, smClosed, false);
        // The diode's negative current rising through zero ends its conduction.
        event(FindCrossing(cur, true, 0, horizon), key(smOff, smOff, false));
        event(tR, key(smDiode, smOff, true));
    } else if (State.Q2 == smDiode) {
        if (action == saQ2Open)
            NextState = key(smOff, smDiode, false);
        else if (action == saQ2Close)
            NextState = key(smOff, smClosed, false);
        else if (action == saQ1Close)
            NextState = key(smClosed, smOff, false);
        event(FindCrossing(cur, false, 0, horizon), key(smOff, smOff, false));
        event(tR, key(smOff, smDiode, true));
    } else {
        if (action == saQ1Close)
            NextState = key(smClosed, smOff, false);
        else if (action == saQ2Close)
            NextState = key(smOff, smClosed, false);
        // q(t) - q.C is the charge taken from the midpoint: v_mid reaches 0
        // (Q2's diode starts) or Vin (Q1's diode starts).
        const TSinCos q = Antiderivative(cur);
        const Extended Cq = Cq1 + Cq2;
        std::optional<TWindowBound> qBound;
        const Extended tLow = FindCrossing(q, true, Vq2_0 * Cq + q.C, horizon, qBound);
        const Extended tHigh = FindCrossing(q, false, (Vq2_0 - Vin) * Cq + q.C, horizon, qBound);
        event(tLow, key(smOff, smDiode, false));
        event(tHigh, key(smDiode, smOff, false));
        event(tR, key(smOff, smOff, true));
    }

    PlaceEndMarker();

    if (LogEnabled)
        AddLog(QStringLiteral("   next state: ") + StateName(NextState) + QStringLiteral("    d=") +
               FloatToText(TEnd - TStart));

    // Charge of i_h (= i_1 here) over the interval.
    QRes += Charge(Duration());
    solved_ = true;
}
