#include "nextstate.h"

namespace srccalc {

namespace {

// The conduction of the switches, by which the table is read; a switch that
// conducts ties the midpoint to its rail, so the other one is off.
enum class TBridge { Q1Closed, Q2Closed, Q1Diode, Q2Diode, Floating };

TBridge BridgeOf(TSwitchState State)
{
    if (State.Q1 == smClosed)
        return TBridge::Q1Closed;
    if (State.Q2 == smClosed)
        return TBridge::Q2Closed;
    if (State.Q1 == smDiode)
        return TBridge::Q1Diode;
    if (State.Q2 == smDiode)
        return TBridge::Q2Diode;
    return TBridge::Floating;
}

}  // namespace

std::optional<TSwitchState> AfterGateCommand(TSwitchState State, TSwitchAction Action)
{
    const bool rectifier = State.Rectifier;
    const auto to = [rectifier](TSwitchMode Q1, TSwitchMode Q2) {
        return std::optional<TSwitchState>(TSwitchState{Q1, Q2, rectifier});
    };
    // A closed switch opens into the dead time; a body diode that conducts
    // keeps conducting when its own gate opens, and gives way when either
    // gate closes.
    switch (BridgeOf(State)) {
    case TBridge::Q1Closed:
        if (Action == saQ1Open)
            return to(smOff, smOff);
        break;
    case TBridge::Q2Closed:
        if (Action == saQ2Open)
            return to(smOff, smOff);
        break;
    case TBridge::Q1Diode:
        if (Action == saQ1Open)
            return to(smDiode, smOff);
        if (Action == saQ1Close)
            return to(smClosed, smOff);
        if (Action == saQ2Close)
            return to(smOff, smClosed);
        break;
    case TBridge::Q2Diode:
        if (Action == saQ2Open)
            return to(smOff, smDiode);
        if (Action == saQ2Close)
            return to(smOff, smClosed);
        if (Action == saQ1Close)
            return to(smClosed, smOff);
        break;
    case TBridge::Floating:
        if (Action == saQ1Close)
            return to(smClosed, smOff);
        if (Action == saQ2Close)
            return to(smOff, smClosed);
        break;
    }
    return std::nullopt;
}

TSwitchState AfterEvent(TSwitchState State, TEndEvent Event)
{
    const bool rectifier = State.Rectifier;
    switch (Event) {
    case TEndEvent::RectifierChange:
        return {State.Q1, State.Q2, !rectifier};
    case TEndEvent::Q1DiodeOff:
    case TEndEvent::Q2DiodeOff:
        return {smOff, smOff, rectifier};
    case TEndEvent::MidpointAtZero:
        return {smOff, smDiode, rectifier};
    case TEndEvent::MidpointAtVin:
        return {smDiode, smOff, rectifier};
    }
    return State;
}

TEndEvents EndEventsOf(TSwitchState State)
{
    TEndEvents events;
    const auto add = [&events](TEndEvent Event) { events.Events[events.Count++] = Event; };
    if (State.Rectifier)
        add(TEndEvent::RectifierChange);
    switch (BridgeOf(State)) {
    case TBridge::Q1Closed:
    case TBridge::Q2Closed:
        break;
    case TBridge::Q1Diode:
        add(TEndEvent::Q1DiodeOff);
        break;
    case TBridge::Q2Diode:
        add(TEndEvent::Q2DiodeOff);
        break;
    case TBridge::Floating:
        add(TEndEvent::MidpointAtZero);
        add(TEndEvent::MidpointAtVin);
        break;
    }
    if (!State.Rectifier)
        add(TEndEvent::RectifierChange);
    return events;
}

}  // namespace srccalc
