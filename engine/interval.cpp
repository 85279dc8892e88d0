#include "interval.h"

#include "conductingrectifier.h"
#include "eventsearch.h"
#include "floattext.h"
#include "intervalobserver.h"

#include <cmath>

namespace srccalc {

TSwitchAction NextSwitchAction(const CircuitParameters& Params, Extended& TNext, Extended T0,
                               std::vector<std::string>* Log)
{
    TNext = 0;
    TSwitchAction action;
    for (;;) {
        if (T0 < TNext) {
            action = TSwitchAction::Q1Close;
            break;
        }
        TNext += Params.Ton;
        if (T0 < TNext) {
            action = TSwitchAction::Q1Open;
            break;
        }
        TNext += Params.Toff;
        if (T0 < TNext) {
            action = TSwitchAction::Q2Close;
            break;
        }
        TNext += Params.Ton;
        if (T0 < TNext) {
            action = TSwitchAction::Q2Open;
            break;
        }
        TNext += Params.Toff;
    }

    if (Log) {
        const char* text = "";
        switch (action) {
        case TSwitchAction::Q1Open: text = "   next switch action: Q1_open    t="; break;
        case TSwitchAction::Q1Close: text = "   next switch action: Q1_close    t="; break;
        case TSwitchAction::Q2Open: text = "   next switch action: Q2_open    t="; break;
        case TSwitchAction::Q2Close: text = "   next switch action: Q2_close    t="; break;
        }
        Log->push_back(text + FloatToString(TNext));
    }
    return action;
}

std::string StateName(TSwitchState Key)
{
    if (Key.Q1 != TSwitchMode::Off && Key.Q2 != TSwitchMode::Off)
        return "i";
    std::string name;
    if (Key.Q1 == TSwitchMode::Diode)
        name = "Qd1";
    else if (Key.Q1 != TSwitchMode::Off)
        name = "Qc1";
    else if (Key.Q2 == TSwitchMode::Diode)
        name = "Qd2";
    else if (Key.Q2 != TSwitchMode::Off)
        name = "Qc2";
    else
        name = "0";
    if (Key.Rectifier)
        name += "_D";
    return name;
}

Interval::Interval(TSwitchState Key) : State(Key)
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
    const Extended railScale = Params.Vin + std::fabs(Vq2_0);
    return railScale > 0 ? railScale : Swing;
}

Extended Interval::ISec(Extended t) const
{
    return std::fabs(I2(t)) * Params.Ratio;
}

void Interval::Calculate(const Interval* Prev, const TIntervalRun& Run)
{
    Params = Run.Params;
    Log = Run.Log;
    Failure.clear();
    OutputCharge = MagnetisingCharge = 0;

    // No follower until the subclass decides.
    NextState.Init(true);

    // Initial values: the run's start values or the end of the predecessor.
    if (!Prev) {
        Ih0 = Run.Start.Ih;
        I2_0 = Run.Start.I2;
        Vcres0 = Run.Start.Vcres;
        Vq2_0 = Params.Vin;
        // A secondary current carried over from the previous period keeps
        // flowing through Ls2, so a conducting rectifier keeps the polarity
        // that current gives it. Taking it as positive regardless would end
        // a negative current at once and drop the energy in Ls2 at every
        // period start (visible above resonance, where a period can end
        // with the rectifier still conducting negatively).
        RectPositive = Run.Start.I2 >= 0;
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
    const bool q1TurnsOn = State.Q1 == TSwitchMode::Closed && (!Prev || Prev->State.Q1 != TSwitchMode::Closed);
    const bool q2TurnsOn = State.Q2 == TSwitchMode::Closed && (!Prev || Prev->State.Q2 != TSwitchMode::Closed);
    TurnsOff = Prev && ((State.Q1 != TSwitchMode::Closed && Prev->State.Q1 == TSwitchMode::Closed) ||
                        (State.Q2 != TSwitchMode::Closed && Prev->State.Q2 == TSwitchMode::Closed));
    TurnsOn = q1TurnsOn || q2TurnsOn;
    TurnOnVoltage = q1TurnsOn ? std::fabs(Vq2_0 - Params.Vin) : q2TurnsOn ? std::fabs(Vq2_0) : 0;
    SwitchCurrent = switchCurrent;

    // A conducting switch or body diode clamps the midpoint to its rail.
    if (State.Q1 != TSwitchMode::Off)
        Vq2_0 = Params.Vin;
    if (State.Q2 != TSwitchMode::Off)
        Vq2_0 = 0;

    if (Log)
        Log->push_back("  state=" + StateName(State) + " from t=" + FloatToString(TStart) +
                   "   Vcres,0=" + FloatToString(Vcres0) + "   Vq2,0=" + FloatToString(Vq2_0) +
                   "   Ih,0=" + FloatToString(Ih0) + "   I2,0=" + FloatToString(I2_0));
}

Extended Interval::FirstEvent(TEventSearch& Search, const TEventWave& h)
{
    const Extended t = Search.FirstReach(h, TEnd - TStart);
    if (!Search.Complete() && Failure.empty())
        Failure = "No end found in state " + StateName(State) +
                          " (its oscillation is too fast for its length)";
    return t;
}

Extended Interval::FirstEvent(const TRealEventSearch& Search, const TRealEventWave& h) const
{
    return Search.FirstReach(h, TEnd - TStart);
}

}  // namespace srccalc
