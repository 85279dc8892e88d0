#include "openrectifier.h"

#include "fasttrig.h"
#include "floattext.h"
#include "eventsearch.h"
#include "nextstate.h"

#include <cmath>
#include <numbers>

namespace srccalc {

namespace {
constexpr Extended kPi = std::numbers::pi_v<Extended>;
}  // namespace

Extended OpenRectifierInterval::EvalSinCos(const TSinCos& Pair, Extended t) const
{
    if (!(t == cache_.t))
        LoadModes(t);
    return Pair.S * cache_.sin + Pair.C * cache_.cos;
}

// While Calculate searches its end, the instants are the root finder's and
// are not kept; afterwards they are mostly the plot's columns.
void OpenRectifierInterval::LoadModes(Extended t) const
{
    memo_.Load(cache_, t, solved_ && KeepsInstants(),
               [this](Extended x, TModes& m) { SinCos(Omega * x, m.sin, m.cos); });
}

OpenRectifierInterval::TSinCos OpenRectifierInterval::Derivative(const TSinCos& Pair) const
{
    return {-Pair.C * Omega, Pair.S * Omega};
}

OpenRectifierInterval::TSinCos OpenRectifierInterval::Antiderivative(const TSinCos& Pair) const
{
    return {Pair.C / Omega, -Pair.S / Omega};
}

Extended OpenRectifierInterval::Charge(Extended t) const
{
    const TSinCos q = Antiderivative({ISin, ICos});
    return EvalSinCos(q, t) - q.C;
}

Extended OpenRectifierInterval::Ih(Extended t) const
{
    return EvalSinCos({ISin, ICos}, t);
}

Extended OpenRectifierInterval::I2(Extended) const
{
    return 0;
}

Extended OpenRectifierInterval::VLh(Extended t) const
{
    return Params.Lh * EvalSinCos(Derivative({ISin, ICos}), t);
}

Extended OpenRectifierInterval::VMid(Extended t) const
{
    if (State.Q1 != TSwitchMode::Off)
        return Params.Vin;
    if (State.Q2 != TSwitchMode::Off)
        return 0;
    // Floating midpoint: the tank current discharges Cq1 || Cq2.
    return Vq2_0 - Charge(t) / (Params.Cq2 + Params.Cq1);
}

Extended OpenRectifierInterval::VCres(Extended t) const
{
    return Vcres0 + Charge(t) / Params.Cres;
}

Extended OpenRectifierInterval::FindCrossing(const TSinCos& Pair, bool Rising, Extended Level,
                              Extended Horizon) const
{
    // Pair - Level reaching 0 rising, or Level - Pair falling.
    const Extended sign = Rising ? 1 : -1;
    const TEventWave h{-sign * Level, 0, sign * Pair.S, sign * Pair.C,
                       std::fabs(Level) + Amplitude(Pair.S, Pair.C)};
    TEventSearch search(0, 0, Omega);
    const Extended period = 2 * kPi / Omega;
    return search.FirstReach(h, Horizon == kNoCrossing ? period : Horizon);
}

bool OpenRectifierInterval::SolveClosedForm()
{
    // Driving voltage Vsrc and series capacitance Ceq: a conducting switch or
    // diode ties the tank to its rail; with both off the midpoint capacitances
    // Cq1 || Cq2 are in series with Cres.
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

    // Series resonance of (Ls1 + Lh) and Ceq from i(0) = Ih0 and
    // (Ls1 + Lh) di/dt(0) = Vsrc - Vcres0.
    const Extended L = Params.Ls1 + Params.Lh;
    ICos = Ih0;
    ISin = std::sqrt(Ceq / L) * (Vsrc - Vcres0);
    // The sine and cosine at the instant last evaluated belong to Omega
    // alone: a solution from another start state keeps them.
    const Extended omega = 1 / std::sqrt(L * Ceq);
    if (!(omega == Omega && std::signbit(omega) == std::signbit(Omega)))
        cache_ = {};
    Omega = omega;
    return true;
}

void OpenRectifierInterval::Calculate(const Interval* Prev, const TIntervalRun& Run)
{
    solved_ = false;
    memo_.Clear();
    Interval::Calculate(Prev, Run);
    SolveClosedForm();
    const TSinCos cur{ISin, ICos};

    const TSwitchAction action = NextSwitchAction(Params, TEnd, TStart, Log);

    TEventSearch search(0, 0, Omega);
    const auto first = [this, &search](const TEventWave& h) { return FirstEvent(search, h); };

    // Rectifier onset: v_Lh = Lh di/dt reaches +Vout rising or -Vout falling,
    // decided on v_Lh in volts.
    const auto rectifierOnset = [&]() {
        const TSinCos vLh{Params.Lh * Omega * -ICos, Params.Lh * Omega * ISin};
        const Extended scale = Params.Vout + Amplitude(vLh.S, vLh.C);
        const Extended tRise = first({-Params.Vout, 0, vLh.S, vLh.C, scale});
        const Extended tFall = first({-Params.Vout, 0, -vLh.S, -vLh.C, scale});
        return tFall < tRise ? tFall : tRise;
    };
    // A body diode's current i reaching zero: Q1's diode carries negative
    // current (event when i rises to 0), Q2's positive.
    const auto diodeOff = [&](Extended sign) {
        return first({0, 0, sign * ISin, sign * ICos, Amplitude(ISin, ICos)});
    };
    // v_mid = Vq2_0 - (q(t) - q.C)/Cq with q the charge's antiderivative,
    // decided in volts against the rails.
    const auto midpointAt = [&](bool atVin) {
        const TSinCos q = Antiderivative(cur);
        const Extended Cq = Params.Cq1 + Params.Cq2;
        const Extended vMid0 = Vq2_0 + q.C / Cq;
        const TSinCos vMid{-q.S / Cq, -q.C / Cq};
        const Extended scale = MidpointScale(Amplitude(vMid.S, vMid.C));
        if (atVin)
            return first({vMid0 - Params.Vin, 0, vMid.S, vMid.C, scale});
        return first({-vMid0, 0, -vMid.S, -vMid.C, scale});
    };

    EndAtFirstEvent(*this, action, [&](TEndEvent event) {
        switch (event) {
        case TEndEvent::RectifierChange: return rectifierOnset();
        case TEndEvent::Q1DiodeOff: return diodeOff(1);
        case TEndEvent::Q2DiodeOff: return diodeOff(-1);
        case TEndEvent::MidpointAtZero: return midpointAt(false);
        case TEndEvent::MidpointAtVin: return midpointAt(true);
        }
        return Duration();
    });

    Finished();

    if (Log)
        Log->push_back("   next state: " + StateName(NextState) + "    d=" +
                   FloatToString(TEnd - TStart));

    // Charge of i_h (= i_1 here) over the interval.
    MagnetisingCharge = Charge(Duration());
    solved_ = true;
    Log = nullptr;
}

}  // namespace srccalc
