#include "interval.h"

#include "conductingrectifier.h"
#include "eventsearch.h"
#include "floattext.h"
#include "intervalobserver.h"
#include "simulation.h"

#include <cmath>

namespace srccalc {

Interval::Interval(Simulation& Sim, TSwitchState Key) : State(Key), Sim(Sim)
{
    NextState.Init(true);
    TEnd = 0;
}

Interval::~Interval()
{
    // The observer's attachment goes first: it may refer to this object.
    Attachment.reset();
}

void Interval::Finished()
{
    if (ObservedBy)
        ObservedBy->IntervalCalculated(*this);
}

Extended Interval::MidpointScale(Extended Swing) const
{
    const Extended railScale = Sim.Params.Vin + std::fabs(Vq2_0);
    return railScale > 0 ? railScale : Swing;
}

Extended Interval::ISec(Extended t) const
{
    return std::fabs(I2(t)) * Sim.Params.Ratio;
}

void Interval::Calculate(const Interval* Prev)
{
    Sim.CalcFailure.clear();

    // No follower until the subclass decides.
    NextState.Init(true);

    // Initial values: the run's start values or the end of the predecessor.
    if (!Prev) {
        Ih0 = Sim.Start.Ih;
        I2_0 = Sim.Start.I2;
        Vcres0 = Sim.Start.Vcres;
        Vq2_0 = Sim.Params.Vin;
        // A secondary current carried over from the previous period keeps
        // flowing through Ls2, so a conducting rectifier keeps the polarity
        // that current gives it. Taking it as positive regardless would end
        // a negative current at once and drop the energy in Ls2 at every
        // period start (visible above resonance, where a period can end
        // with the rectifier still conducting negatively).
        RectPositive = Sim.Start.I2 >= 0;
        TStart = 0;
    } else {
        const Extended d = Prev->Duration();
        Ih0 = Prev->Ih(d);
        I2_0 = Prev->I2(d);
        Vcres0 = Prev->VCres(d);
        Vq2_0 = Prev->VMid(d);
        TStart = Prev->TEnd;
        // A conducting rectifier keeps its polarity; an open one starts to
        // conduct in the direction the magnetising voltage drives it.
        if (dynamic_cast<const ConductingRectifierInterval*>(Prev))
            RectPositive = Prev->RectPositive;
        else
            RectPositive = Prev->VLh(d) >= 0;
    }

    // Switching stresses, on the midpoint voltage as taken over (before the
    // closed switch clamps it). A maximum only grows by a strictly greater value.
    const Extended switchCurrent = std::fabs(Ih0 + I2_0);
    const auto raise = [](Extended& maximum, Extended value) {
        if (value > maximum)
            maximum = value;
    };
    const bool q1TurnsOn = State.Q1 == smClosed && (!Prev || Prev->State.Q1 != smClosed);
    const bool q2TurnsOn = State.Q2 == smClosed && (!Prev || Prev->State.Q2 != smClosed);
    const bool turnsOff = Prev && ((State.Q1 != smClosed && Prev->State.Q1 == smClosed) ||
                                   (State.Q2 != smClosed && Prev->State.Q2 == smClosed));
    if (q1TurnsOn) {
        raise(Sim.VOnMax, std::fabs(Vq2_0 - Sim.Params.Vin));
        raise(Sim.IOnMax, switchCurrent);
    }
    if (q2TurnsOn) {
        raise(Sim.VOnMax, std::fabs(Vq2_0));
        raise(Sim.IOnMax, switchCurrent);
    }
    if (turnsOff)
        raise(Sim.IOffMax, switchCurrent);

    // A conducting switch or body diode clamps the midpoint to its rail.
    if (State.Q1 != smOff)
        Vq2_0 = Sim.Params.Vin;
    if (State.Q2 != smOff)
        Vq2_0 = 0;

    if (Sim.LogEnabled)
        Sim.AddLog("  state=" + Simulation::StateName(State) + " from t=" + FloatToString(TStart) +
                   "   Vcres,0=" + FloatToString(Vcres0) + "   Vq2,0=" + FloatToString(Vq2_0) +
                   "   Ih,0=" + FloatToString(Ih0) + "   I2,0=" + FloatToString(I2_0));
}

Extended Interval::FirstEvent(TEventSearch& Search, const TEventWave& h) const
{
    const Extended t = Search.FirstReach(h, TEnd - TStart);
    if (!Search.Complete() && Sim.CalcFailure.empty())
        Sim.CalcFailure = "No end found in state " + Simulation::StateName(State) +
                          " (its oscillation is too fast for its length)";
    return t;
}

Extended Interval::FirstEvent(const TRealEventSearch& Search, const TRealEventWave& h) const
{
    return Search.FirstReach(h, TEnd - TStart);
}

}  // namespace srccalc
